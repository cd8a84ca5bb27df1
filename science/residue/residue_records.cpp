// Residue records and the operation processes that change them. Record making reads the
// RESIDUE object and the owner's model coefficients; the processes read the state's
// management row, operation and process.
#include "science/residue/residue_records.h"
#include "science/common/constants.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>

#include "framework/catalog/attr.h"
#include "framework/catalog/listing.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "science/management/operation.h"
#include "science/residue/buried_effect.h"
#include "science/residue/residue_inputs.h"
#include "science/residue/soil_pools.h"
#include "science/vegetation/daily/veg_instance.h"

namespace {

constexpr const char* kPerennialWithoutOps = "VEG_CHOICE_WHERE_GET_VALUES_PERENNIAL_APPLY_WO_OPS";
constexpr double kTinyAmount = 1e-4;

double ResidueValue(CSubObj* residue, const char* name, const char* unit = nullptr) {
    return residue ? GetParamFloat(name, residue, 0, 0, kVariantInterval, unit) : 0;
}
std::string ResidueText(CSubObj* residue, const char* name) {
    return residue ? GetParamStr(name, residue, 0) : std::string();
}

/// The position of a text among the choices of the attribute's listing; 0 when it is none.
int ChoiceIndex(CAttr* attr, const std::string& text) {
    CListing* listing = attr ? attr->GetListing() : nullptr;
    for (int i = 0, n = listing ? listing->GetChoiceCount() : 0; i < n; ++i)
        if (listing->GetChoice(i) == text) return i;
    return 0;
}

/// The fields every record takes from its residue: class, decomposition and stem values.
void FillFromResidue(CResidue& record, CSubObj* residue) {
    record.residue = residue;
    record.residueClass = ResidueText(residue, "RES_CLASS");
    record.classIndex = ChoiceIndex(residue ? GetParam("RES_CLASS", residue) : nullptr, record.residueClass);
    record.coverMassCoeff = ResidueValue(residue, "RES_COVER_MASS_COEFF");
    record.surfaceDecomp = ResidueValue(residue, "RES_SURF_DECOMP_COEFF");
    record.standingDecompFraction = ResidueValue(residue, "STANDING_DECOMP_FRAC");
    record.stemDecompMult = ResidueValue(residue, "STEM_DECOMP_MULT");
    record.useTempLimit = residue ? GetParamBool("USE_DECOMP_TEMP_LIMIT", residue, 0) : -1;
    record.useMoistureLimit = residue ? GetParamBool("USE_DECOMP_PPT_LIMIT", residue, 0) : -1;
}

/// The buried-residue effect multiplier of the climate: applied when CHOOSE_FROZEN_EI is 1
/// (crop records), or unless it exists and is 0 (root records).
bool FrozenMultiplies(const CSegStateVars& state, bool rootRule) {
    const int frozen = state.climate ? GetParamBool("CHOOSE_FROZEN_EI", state.climate, 0) : -1;
    return rootRule ? frozen != 0 : frozen == 1;
}

CResidue* AppendRecord(CSegStateVars& state, CResiduePtrArray& residues, const char* kind) {
    auto made = std::make_unique<CResidue>(kind, state.layerCount);
    CResidue* record = made.get();
    residues.Add(std::move(made));
    return record;
}

/// A CQESTR twin of the record: a record of the same residue, set up by the soil-carbon science.
CResidue* MakeTwin(CSegStateVars& state, CResiduePtrArray& residues, CResidue& record, bool root,
                   const std::string& rootKind) {
    CResidue* twin = root ? RootResidueRecordNew(state, residues, record.residue, rootKind)
                          : ResidueRecordNew(state, residues, record.residue);
    twin->name = "CQESTR";
    twin->vegetation = record.vegetation;
    twin->vegetationRow = record.vegetationRow;
    if (auto init = ResCqestrCallsGet().initCqestr) init(record, state, *twin);
    return twin;
}

/// The CQESTR root-distribution number of a vegetation's root type.
double RootDistributionNumber(CSubObj* vegetation) {
    static const struct {
        const char* type;
        double number;
    } kTypes[] = {
        {"CQESTR_VEG_ROOT_DIST_TYPE_LEGUME", 12}, {"CQESTR_VEG_ROOT_DIST_TYPE_TEST", 11},
        {"CQESTR_VEG_ROOT_DIST_TYPE_CEREAL", 10}, {"CQESTR_VEG_ROOT_DIST_TYPE_MAIZE", 8},
        {"CQESTR_VEG_ROOT_DIST_TYPE_ALFALFA", 3},
    };
    const std::string type = GetParamStr("CQESTR_VEG_ROOT_DIST_TYPE", vegetation, 0);
    for (const auto& row : kTypes)
        if (type == row.type) return row.number;
    return 0;
}

/// -ln(0.5) / half life, or the rate as it was for a half life under one day.
double RateOfHalfLife(double rate, double halfLife) { return halfLife >= 1 ? -std::log(0.5) / halfLife : rate; }

/// The perennial model of the instance, set up for the vegetation when not yet bound: reset
/// when it has no entry, its two root rates from their half lives.
void BindPerennialRoots(CVegInstance& instance, CSubObj* vegetation, CSubObj* residue) {
    CModVegObj& model = *instance.perennState;
    if (model.loaded || !residue) return;
    if (model.EntryCount() == 0) model.Reset(vegetation);
    if (model.EntryCount() == 0) return;
    CSubObj* perennial = GetParamPtr("VEG_PERENNIAL_PTR", vegetation);
    const double start = ResidueValue(residue, "RES_SURF_DECOMP_COEFF");
    const double active =
        perennial ? GetParamFloat("RES_ACTIVE_ROOTS_RES_DECOMP_HALF_LIFE", perennial, 0, 0, kVariantInterval, "U_DAYS")
                  : 0;
    const double woody =
        perennial ? GetParamFloat("RES_WOODY_ROOTS_RES_DECOMP_HALF_LIFE", perennial, 0, 0, kVariantInterval, "U_DAYS")
                  : 0;
    model.entries[0].activeRootDecompCoeff = RateOfHalfLife(start, active);
    model.entries[0].woodyRootDecompCoeff = RateOfHalfLife(start, woody);
}

/// The root record of the kind with its CQESTR twin when CQESTR is on.
void MakeRootRecords(CSegStateVars& state, CResiduePtrArray& residues, CSubObj* residue, const char* kind,
                     CResidue*& record, CResidue*& twin) {
    record = RootResidueRecordNew(state, residues, residue, kind);
    twin = state.cqestr ? MakeTwin(state, residues, *record, true, kind) : nullptr;
}

// ----- Add other residue

/// Where an operation places added residue: its disturbing process (none: all on the surface),
/// the working depth in inches and the disturbed fraction.
struct Placement {
    bool hasProcesses = false;
    CSubObj* disturbance = nullptr;
    double depth = 0;
    double disturbed = 0;
};

/// The working depth of the state's management row, or the process's incorporation depth when
/// the row's value is the no value or outside the catalog's range.
double WorkingDepth(const CSegStateVars& state, CSubObj* process) {
    CAttr* depths = state.management ? GetParam("MAN_OP_DEPTH", state.management) : nullptr;
    if (depths && state.operationRow >= 0 && state.operationRow < depths->GetCount()) {
        const double depth = depths->GetFloat(state.operationRow, 0, kVariantInterval, nullptr);
        double low = kNoValueFloat, high = kNoValueFloat;
        if (CListing* listing = depths->GetListing()) listing->Limits(low, high);
        if (depth != kNoValueFloat && depth >= low && depth <= high) return depth;
    }
    return GetParamFloat("OP_INCORP_DEPTH", process, 0, 0, kVariantInterval, "U_INCH");
}

/// The placement of the state's operation; residue is placed once, with the first disturbing
/// process, however many the operation holds.
Placement PlacementOfOperation(const CSegStateVars& state) {
    Placement placement;
    CAttr* processes = state.operation ? GetParam(kOpProcessPtr, state.operation) : nullptr;
    const int count = processes ? processes->GetCount() : 0;
    placement.hasProcesses = count > 0;
    for (int i = 0; i < count && !placement.disturbance; ++i)
        if (processes->GetStr(i) == kProcessDisturbSurf) placement.disturbance = processes->GetObj(i);
    if (!placement.disturbance) return placement;
    placement.depth = WorkingDepth(state, placement.disturbance);
    placement.disturbed =
        GetParamFloat("OP_PERC_SURF_DIST", placement.disturbance, 0, 0, kVariantInterval, "U_FRACTION");
    return placement;
}

/// Raises the record's flat mass to value; when it changes by more than 0.01 % the whole area
/// takes the new cover in the flat cover factor.
void ReplaceFlat(CResidue& record, double value, double aggregation) {
    if (FloatEqualTol(value, record.mass[1], -0.01)) return;
    const double cover = 1 - std::exp(-record.coverMassCoeff * value);
    ResFlatFactorUpdate(record, value, std::exp(-aggregation * cover), aggregation);
}

/// Adds amount to the record: the share e on the surface, the rest by the parabolic profile into
/// the disturbed layers, mixed over the disturbed fraction. A working depth of an inch or less
/// places the buried part in the first inch; a disturbed fraction of 0 places none.
void PlaceInRecord(CSegStateVars& state, CResidue& record, double amount, double surfaceShare,
                   const Placement& placement) {
    const int layers = state.layerCount;
    const int count = std::max(std::min(3, layers), std::min(layers, static_cast<int>(std::floor(placement.depth + 0.5)) + 2));
    CFloatArray copy(count);
    for (int i = 0; i < count; ++i) copy[i] = record.mass[i];

    const double surface = amount * surfaceShare;
    ReplaceFlat(record, copy[1] + surface, state.coverAggregation);

    const double buried = amount - surface;
    const double x = placement.disturbed;
    if (!(buried > kTinyAmount) || !(x > kZeroBelow) || count < 3) return;
    const int start = std::min(count - 1, 2 + static_cast<int>(std::floor(placement.depth / 2)));
    const int steps = count - start;
    for (int i = start; i < count; ++i) {
        const double top = static_cast<double>(i - start) / steps, bottom = static_cast<double>(i - start + 1) / steps;
        const double share = 3 * (bottom * bottom - top * top) - 2 * (bottom * bottom * bottom - top * top * top);
        copy[i] += buried / x * share;
    }
    ResLayersMixPartial(count, record, state, x, copy);
}

/// Step 4 for one record: the amount on the flat position without a disturbing process, else
/// placed by it; the RothC share h goes with it into the RothC humus pool.
void AddToRecord(CSegStateVars& state, CResidue& record, double amount, double rothcShare, double surfaceShare,
                 const Placement& placement) {
    if (!placement.hasProcesses) return;
    const bool cqestrRecord = record.name == "CQESTR";
    CResidue* humus = rothcShare > kZeroBelow ? state.rothcHumusRecord : nullptr;
    if (!placement.disturbance) {
        record.mass[1] += amount;
        if (humus) humus->mass[1] += rothcShare;
        if (cqestrRecord) ResCqestrCohortAppend(state, record, amount);
        return;
    }
    if (cqestrRecord) ResCqestrCohortAppend(state, record, amount);
    PlaceInRecord(state, record, amount, surfaceShare, placement);
    if (humus) PlaceInRecord(state, *humus, rothcShare, surfaceShare, placement);
}

/// The amount t (lb/ac) that the residue's mass-cover choice gives; 0 when nothing is added.
double AddedAmount(CSubObj* residue, double enteredMass) {
    const std::string choice = ResidueText(residue, "RES_MASS_COVER_CHOICE");
    if (choice == "RES_MASS_COVER_CHOICE_BY_MASS") return enteredMass;
    CAttr* coeffAttr = GetParam("RES_COVER_MASS_COEFF", residue);
    const double a = coeffAttr ? coeffAttr->GetFloat(0, 0, kVariantInterval, nullptr) : 0;
    if (!coeffAttr || !(a > kZeroBelow)) return 0;
    if (choice == "RES_MASS_COVER_CHOICE_BY_COVER") {
        const double f = ResidueValue(residue, "RES_COVER_MASS_COVER_VAL", "U_FRACTION");
        return 1 - f > kZeroBelow ? -std::log(1 - f) / a : 0;
    }
    if (choice == "RES_MASS_COVER_CHOICE_BY_EFFECT") {
        const double s = ResidueValue(residue, "RES_COVER_MASS_EFFECT_VAL", "U_FRACTION");
        const double u = std::clamp(1 - s > kZeroBelow ? -std::log(1 - s) / 3.5 : 0.0, 0.0, 0.9999);
        return -std::log(1 - u) / a;
    }
    return 0;
}

}  // namespace

ResCqestrCalls& ResCqestrCallsGet() {
    static ResCqestrCalls calls;
    return calls;
}

void ResCqestrCallsReset() { ResCqestrCallsGet() = ResCqestrCalls(); }

void ResCqestrCohortAppend(CSegStateVars& state, CResidue& record, double mass) {
    record.cqestrMass.Add(mass);
    record.cqestrAge.Add(0);
    if (auto dateStart = ResCqestrCallsGet().degreeDaysOverPrecip) dateStart(state, record);
}

CResidue* ResidueRecordNew(CSegStateVars& state, CResiduePtrArray& residues, CSubObj* residue) {
    CResidue* record = AppendRecord(state, residues, "NORMAL");
    FillFromResidue(*record, residue);
    record->densityClass = ResidueText(residue, "RES_DENSITY");
    if (record->densityClass == "RES_DEN_FIBROUS") record->densityClass = "RES_DEN_ROOTS_ACTIVE";
    const double sub = ResidueValue(residue, "RES_SUB_DECOMP_COEFF");
    record->subsurfaceDecomp = sub < kZeroBelow ? record->surfaceDecomp : sub;
    record->decompInUse = record->surfaceDecomp;
    if (state.rothc) {
        record->rothcCarbonPortion = ResidueValue(residue, "ROTHC_PORTION_EROVAN_RES_CARBON", "U_FRACTION");
        record->rothcPortionToHumus = ResidueValue(residue, "ROTHC_PORTION_EROVAN_RES_TO_HUM", "U_FRACTION");
    }
    const std::string& density = record->densityClass;
    if (density == "RES_DEN_ROOTS_ACTIVE" || density == "RES_DEN_ROOTS_WOODY")
        record->buriedEffectCoeff = ResCoeff(state.owner, "ERV_COEFF_SLOPE_ROOT_RES_EFF_COEFF");
    else if (density == "RES_DEN_NORMAL" || density == "RES_DEN_HUMUS")
        record->buriedEffectCoeff =
            ResCoeff(state.owner, ResRedistMethod(state) == "ERV_COEFF_TILLAGE_BIOMASS_REDIST_METHOD_NEW"
                                      ? "ERV_COEFF_SLOPE_BUR_RES_EFF_COEFF_NEW"
                                      : "ERV_COEFF_SLOPE_BUR_RES_EFF_COEFF");
    if (FrozenMultiplies(state, false))
        record->buriedEffectCoeff *= ResCoeff(state.owner, "ERV_COEFF_NWRR_BURIED_RES_EFF_MULT");
    record->densityCoeff = ResCoeff(state.owner, "ERV_COEFF_RES_DEN_COEFF");
    return record;
}

CResidue* RootResidueRecordNew(CSegStateVars& state, CResiduePtrArray& residues, CSubObj* residue,
                               const std::string& rootKind) {
    CResidue* record = AppendRecord(state, residues, "NORMAL");
    FillFromResidue(*record, residue);
    record->subsurfaceDecomp = record->surfaceDecomp;
    record->vegetation = state.vegetationAttr;
    record->vegetationRow = state.vegetationRow;
    const CModVegObj* model = state.vegInstance ? state.vegInstance->perennState : nullptr;
    const CModVegEntry* entry = model && model->EntryCount() > 0 ? &model->entries[0] : nullptr;
    if (rootKind == "NORMAL") {
        record->densityClass = "RES_DEN_ROOTS_ACTIVE";
        record->decompInUse = record->surfaceDecomp;
    } else if (rootKind == "ACTIVE") {
        record->densityClass = "RES_DEN_ROOTS_ACTIVE";
        record->decompInUse = entry ? entry->activeRootDecompCoeff : 0;
    } else if (rootKind == "WOODY") {
        record->densityClass = "RES_DEN_ROOTS_WOODY";
        record->decompInUse = entry ? entry->woodyRootDecompCoeff : 0;
    }
    record->buriedEffectCoeff = ResCoeff(state.owner, "ERV_COEFF_SLOPE_ROOT_RES_EFF_COEFF");
    record->densityCoeff = ResCoeff(state.owner, "ERV_COEFF_RES_DEN_COEFF");
    if (FrozenMultiplies(state, true))
        record->buriedEffectCoeff *= ResCoeff(state.owner, "ERV_COEFF_NWRR_BURIED_RES_EFF_MULT");
    return record;
}

void ResBeginGrowth(CSegStateVars& state, int row, CResiduePtrArray& residues, CAttr* vegetations) {
    CSubObj* vegetation = vegetations && row >= 0 && row < vegetations->GetCount() ? vegetations->GetObj(row) : nullptr;
    if (!vegetation) return;
    state.vegetation = vegetation;
    state.vegetationAttr = vegetations;
    state.vegetationRow = row;
    CSubObj* residue = GetParamPtr("VEG_RES", vegetation);
    CVegInstance* instance = state.vegInstance;

    CResidue* crop = ResidueRecordNew(state, residues, residue);
    crop->vegetation = vegetations;
    crop->vegetationRow = row;
    state.newCropRecord = crop;
    state.newCropTwin = nullptr;
    if (state.cqestr) {
        state.newCropTwin = MakeTwin(state, residues, *crop, false, std::string());
        if (instance) instance->rootDistCode = RootDistributionNumber(vegetation);
    }

    const std::string where = GetParamStr("VEG_CHOICE_WHERE_GET_VALUES", vegetation, 0);
    if (instance) {
        instance->whereGetValues = where;
        instance->daysGrowing = 0;
    }
    if (where != kPerennialWithoutOps) {
        MakeRootRecords(state, residues, residue, "NORMAL", state.rootRecord, state.rootTwin);
        return;
    }
    if (instance) BindPerennialRoots(*instance, vegetation, residue);
    MakeRootRecords(state, residues, residue, "ACTIVE", state.rootRecord, state.rootTwin);
    MakeRootRecords(state, residues, residue, "WOODY", state.woodyRootRecord, state.woodyRootTwin);
}

void ResAddOther(CSegStateVars& state, CResiduePtrArray& residues, const std::string& date, int ordinal) {
    if (ordinal <= 0 || !ResHasModelCoeffs(state.owner)) return;
    const ResInputsEntry entry = SlopeResInputsEntryForOp(state, date, ordinal);
    if (!entry.residue) return;
    CResidue* record = ResidueRecordNew(state, residues, entry.residue);
    CResidue* twin = state.cqestr ? MakeTwin(state, residues, *record, false, std::string()) : nullptr;

    const double surfaceShare =
        state.process ? GetParamFloat("OP_PERC_EXT_RES_SURF", state.process, 0, 0, kVariantInterval, "U_FRACTION")
                      : 0;
    const double amount = AddedAmount(entry.residue, entry.amount);
    if (!(amount > kZeroBelow)) return;

    const bool rothcShare = state.rothc && record->rothcPortionToHumus > kZeroBelow;
    const double share = rothcShare ? record->rothcPortionToHumus * amount * record->rothcCarbonPortion : 0;
    const Placement placement = PlacementOfOperation(state);
    AddToRecord(state, *record, amount, share, surfaceShare, placement);
    // The twin tracks the same residue; the RothC pool takes its share once.
    if (twin) AddToRecord(state, *twin, amount, 0, surfaceShare, placement);
}

double ResRemove(CSegStateVars& state, CResiduePtrArray& residues) {
    if (residues.GetSize() == 0) return 0;
    CSubObj* management = state.management;
    const int row = state.operationRow;
    const double flatShare =
        management ? GetParamFloat("MAN_OP_FLAT_RES_REMOVE", management, row, 0, kVariantInterval, "U_FRACTION") : 0;
    const double standingShare =
        management ? GetParamFloat("MAN_OP_STAND_RES_REMOVE", management, row, 0, kVariantInterval, "U_FRACTION") : 0;
    // Reduces one record; returns what it lost and scales its cohorts by what is left.
    auto reduce = [&](CResidue& record) {
        const double flat = record.mass[1], standing = record.mass[0];
        record.mass[1] = flat - flat * flatShare;
        record.mass[0] = standing - standing * standingShare;
        const double before = flat + standing;
        ResCqestrListScale(record, before > kZeroBelow ? (record.mass[1] + record.mass[0]) / before : 1);
        return flat * flatShare + standing * standingShare;
    };

    const int all = state.process ? GetParamBool("OP_ALL_RES_REM", state.process, 0) : -1;
    if (all == 0) {
        if (!state.cropRecord) return 0;
        const double removed = reduce(*state.cropRecord);
        if (state.cqestr && state.cropTwin) reduce(*state.cropTwin);
        return removed;
    }
    double removed = 0;
    for (int i = 0; i < residues.GetSize(); ++i) {
        CResidue& record = *residues[i];
        const double lost = reduce(record);
        if (record.name == "NORMAL") removed += lost;
    }
    return removed;
}

void ResCqestrListScale(CResidue& record, double factor) {
    for (int i = 0; i < record.cqestrMass.GetSize(); ++i) record.cqestrMass[i] *= factor;
}

void ResFlatten(CSegStateVars& state, CResiduePtrArray& residues) {
    CAttr* coefficients = state.process ? GetParam("OP_FLATTEN_RES_FLATTEN_COEFF", state.process) : nullptr;
    for (int i = 0; i < residues.GetSize(); ++i) {
        CResidue& record = *residues[i];
        const std::string& density = record.densityClass;
        if (!(record.mass[0] > 0.01) || density == "RES_DEN_ROOTS_ACTIVE" || density == "RES_DEN_ROOTS_WOODY" ||
            density == "RES_DEN_HUMUS")
            continue;
        const double f = coefficients && record.classIndex < coefficients->GetCount()
                             ? coefficients->GetFloat(record.classIndex, 0, kVariantInterval, "U_FRACTION")
                             : 0;
        const double standing = record.mass[0];
        record.mass[0] = standing - f * standing;
        record.mass[1] += f * standing;
    }
}
