// VegInstancePerennialStart and the walk's start of a perennial stand. The vegetation's hash
// text is computed here, not read after an engine run: its reads are recorded inputs, so the
// engine orders the walk after whatever they depend on. The production search stores each
// trial and runs the production interlock at once, and the daily net production rates that the
// calibration reads are recomputed from the searched production before it runs, so the
// calibration never reads rates of the production before.
#include "science/vegetation/daily/veg_instance_perennial.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "framework/catalog/attr.h"
#include "framework/catalog/float_array.h"
#include "framework/catalog/param_access.h"
#include "framework/core/engine.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"
#include "science/common/seg_day_helpers.h"
#include "science/common/slope_params.h"
#include "science/common/values.h"
#include "science/vegetation/daily/veg_instance.h"
#include "science/vegetation/daily/yield_input_rows.h"
#include "science/vegetation/perennial/modveg.h"
#include "science/vegetation/perennial/modveg_calib.h"
#include "science/vegetation/perennial/modveg_growth.h"
#include "science/vegetation/perennial/modveg_load.h"
#include "science/vegetation/perennial/perenn_days.h"
#include "science/vegetation/perennial/perenn_object.h"
#include "science/vegetation/veg_state.h"

namespace {

constexpr const char* kIdealRun = "MODVEG_IDEAL_RUN";
constexpr const char* kAnnualUnit = "U_LB_P_AC_YR";
constexpr const char* kHeldHash = "YIELD_INPUTS_HOLD_VEG_PERENN_HASH_STR";
/// Two yields within this per cent are the same yield.
constexpr double kSameYield = -0.01;

/// A parameter of the object that this routine writes, found or created without recording it;
/// reported and null when neither.
CAttr* Written(CSubObj* object, const char* name) {
    CAttr* attr = UnrecordedParam(object, name);
    if (!attr) AppMessageBox(kParamNotFoundMessage, name);
    return attr;
}

/// The row of the key, the rows rebuilt once and then once more by force when it is missing.
int FindRow(CSubObj* object, CSubObj* yieldInputs, const std::string& key) {
    int row = YieldInputsFindRow(object, key);
    if (row >= 0 || !yieldInputs) return row;
    YieldInputsRowsSync(yieldInputs, object, false);
    row = YieldInputsFindRow(object, key);
    if (row >= 0) return row;
    YieldInputsRowsSync(yieldInputs, object, true);
    return YieldInputsFindRow(object, key);
}

/// The row's VEG_PERENNIAL sub-object, a new one when the row holds none.
CSubObj* RowPerennial(CSubObj* yieldInputs, int row) {
    CAttr* holder = UnrecordedParam(yieldInputs, "YIELD_INPUTS_PERREN_VEG_SUB_OBJ_PTR");
    if (!holder || row >= holder->GetCount()) return nullptr;
    CSubObj* held = holder->GetObj(row);
    if (CSubObj::IsType(held, "VEG_PERENNIAL")) return held;
    holder->SetStr("VEG_PERENNIAL", row, 0, kVariantInterval, nullptr);
    return holder->GetObj(row);
}

/// Step 6.5: the canopy limits of the perennial for the yield against its former potential
/// forage production.
void CanopyLimits(CSubObj* perennial, double yield, double formerForage) {
    CSubObj* values = GetParamPtr("VEG_PERENN_CANOPY_MASS_VALUES_PTR", perennial);
    const double atMax =
        ValueOr(GetParam("VEG_CANOPY_MASS_OVERALL_BIOMASS_AT_MAX_CANOPY", values), 0, "U_POUND_P_AC", 0);
    const double maxCanopy =
        ValueOr(GetParam("VEG_CANOPY_MASS_OVERALL_MAX_CANOPY", values), 0, "U_FRACTION", 0);
    const double senesMax = ValueOr(GetParam("VEG_CANOPY_MASS_SENES_MAX_CANOPY", values), 0, "U_FRACTION", 0);
    double upper = 0, lower = 0;
    if (atMax > 0) {
        const double f = std::pow(formerForage > 0 ? yield / formerForage : 1.0, 2.0 / 3.0);
        upper = f * maxCanopy;
        lower = f * senesMax;
    }
    CEngineUpdateLock lock(perennial->CoreEngine());
    if (CAttr* attr = Written(perennial, "VEG_PERENN_MAX_CANOPY"))
        attr->SetFloat(upper, 0, 0, kVariantInterval, "U_FRACTION");
    if (CAttr* attr = Written(perennial, "VEG_PERENN_MIN_CANOPY"))
        attr->SetFloat(lower, 0, 0, kVariantInterval, "U_FRACTION");
}

/// Step 6: the production searched for the yield, the ideal production recalibrated on a
/// separate state and the canopy limits; the state takes the new largest net production.
void Recalibrate(CSubObj* perennial, CSubObj* vegetation, double yield, CModVegObj& state) {
    const double formerForage =
        ValueOr(GetParam("VEG_PERENN_ANNUAL_POT_FORAGE_PROD", perennial), 0, kAnnualUnit, 0);
    CModVegObj separate;
    separate.Load(perennial, kIdealRun, 1);
    VegPerennProductionSearch(perennial, yield);
    separate.Load(perennial, kIdealRun, 0);
    if (!vegetation) return;
    {
        CEngineUpdateLock lock(perennial->CoreEngine());
        // The rates of the searched production, as FN_VEG_PERENN_NET_PROD_POT will find them.
        VegPerennDailyInputsStore(perennial, Written(perennial, "VEG_PERENN_NET_PROD_RATE"), nullptr, nullptr,
                                  nullptr, nullptr);
        ModVegNetProdPotCalc(perennial, separate, Written(perennial, "MODVEG_IDEAL_NET_PROD_POT"),
                             Written(perennial, "MODVEG_IDEAL_PROD_MAX_BIOMASS"));
    }
    CanopyLimits(perennial, yield, formerForage);
    ModVegRayChangePerMass(perennial, state);
    const double largest = CAttr::GetMaxFloat(GetParam("MODVEG_IDEAL_NET_PROD_POT", perennial), kVariantInterval,
                                              "U_LB_P_AC_DAY");
    state.maxIdealNetProd = largest == kNoValueFloat ? 0 : largest;
}

/// Steps 4 and 7: the state loaded from the perennial and sized to the walk; false when no
/// vegetation is behind it.
bool LoadForWalk(CVegInstance& instance, CSubObj* perennial, int restart, int years, int days) {
    CModVegObj& state = *instance.perennState;
    state.Load(perennial, kIdealRun, restart);
    if (!state.vegetationObj) return false;
    // A restarted state starts its entry without references.
    if (!restart) state.LoadWalkReferences();
    state.yearsToModel = years;
    state.runLength = days;
    instance.perennOutput->SetSize(days);
    instance.perennOutput->written = 1;
    return true;
}

/// What step 5 keeps of the dead material of stands that grew before.
struct DeadMaterial {
    double standing = 0;
    double protectedStanding = 0;
    double protectedHeight = 0;
    double height = 0;
};

/// Step 12: the kept dead material joined with entry 0's standing mass.
void CarryOver(CModVegObj& state, const DeadMaterial& kept) {
    const double q = kept.standing, r = kept.protectedStanding;
    if (!(q + r > 0)) return;
    const CModVegEntry& current = state.entries[0];
    const double v0 = current.standingMass;
    const double w = r / (q + r) * v0;
    state.protectedStanding = w + r;
    state.protectedStandingHeight =
        w + r > 0 ? (current.heightPerMass * w * w + r * kept.protectedHeight) / (w + r) : 0;
    const double x = v0 - w + q;
    state.standingTotal = x;
    state.standingHeight = x > 0 ? kept.height : 0;
}

/// Step 7 of the walk's start: entry 0's height per mass and canopy height from the ideal
/// largest biomass.
void HeightReference(CModVegObj& state) {
    CModVegEntry& current = state.entries[0];
    current.heightPerMass = 0;
    const double largest =
        ValueOr(GetParam("MODVEG_IDEAL_PROD_MAX_BIOMASS", state.perennialObj), 0, "U_POUND_P_AC", 0);
    if (!(largest > 0)) return;
    current.heightPerMass = state.maxBiomassHeight / largest;
    current.canopyHeight = current.heightPerMass * current.liveMass;
    if (current.canopyHeight > state.maxBiomassHeight) {
        current.canopyHeight = state.maxBiomassHeight;
        current.heightPerMass = current.liveMass > 0 ? state.maxBiomassHeight / current.liveMass : 0;
    }
}

/// The start masses put into the cohorts and pools, then the totals and the height reference.
void PlaceStartMasses(CVegInstance& instance, const CPerennStartMasses& masses) {
    CModVegObj& state = *instance.perennState;
    state.treatAsMature = 0;
    ModVegSeedStartValues(state.perennialObj, masses.storage, masses.root, masses.oldRoot, state,
                          instance.forageRemoval, masses.live);
    state.DailyTotals();
    HeightReference(state);
}

/// The last entry of the name, the last one whose yield is also the yield preferred; -1 when
/// none.
int ArchivedEntry(const CModVegObj& state, const std::string& name, double yield) {
    int byName = -1, byYield = -1;
    for (int i = 0; i < state.EntryCount(); ++i) {
        const CModVegEntry& entry = state.entries[i];
        if (entry.entryName != name) continue;
        byName = i;
        if (FloatEqualTol(yield, entry.entryDate, kSameYield)) byYield = i;
    }
    return byYield >= 0 ? byYield : byName;
}

/// The archived entry taken back into entry 0, a share of its growing mass moved to storage.
void Revive(CModVegObj& state, int index) {
    state.ReviveEntry(index);
    state.RemoveEntry(index);
    state.RescaleCurrentCohorts();
    for (const char* pool : {"LIVE", "ACTIVE", "WOODY"}) state.GrowingToStorage(pool);
    state.storageMass = std::max(state.storageMass, state.minStorageMass);
    state.liveAbovegroundMass = std::max(state.liveAbovegroundMass, state.minStructureMass);
    HeightReference(state);
}

/// The climate's decomposition-limit series that the state's flags choose, read as an input
/// once the catalog declares it; the climate is a slope's or a combination's.
void ReadClimateLimit(const CModVegObj& state, CSubObj* object) {
    CSubObj* climate = CSubObj::IsType(object, "SLOPE")       ? GetParamPtr("CLIMATE_PTR", object)
                       : CSubObj::IsType(object, "COMBO_OBJ") ? GetParamPtr("COMBO_CLIMATE_PTR", object)
                                                              : nullptr;
    if (!climate) return;
    const char* name = state.useDecompTempLimit && state.useDecompPptLimit ? "DAILY_DECOMP_LIMIT"
                       : state.useDecompTempLimit                          ? "DAILY_DECOMP_LIMIT_TEMP"
                       : state.useDecompPptLimit                           ? "DAILY_DECOMP_LIMIT_PPT"
                                                                           : nullptr;
    if (name && climate->CatalogListing(name)) GetParam(name, climate);
}

/// The ideal masses of the perennial on the day of the year, placed when there are any.
void PlaceIdealMasses(CVegInstance& instance, CSubObj* object) {
    CModVegObj& state = *instance.perennState;
    const int day = PositiveMod(static_cast<long long>(state.startDay) + instance.tableDay, kModVegDaysInYear);
    ReadClimateLimit(state, object);
    CSubObj* perennial = state.perennialObj;
    const double live =
        ValueOr(GetParam("MODVEG_IDEAL_LIVE_ABOVEGROUND_BIOMASS", perennial), day, "U_POUND_P_AC", 0);
    const double active = ValueOr(GetParam("MODVEG_IDEAL_ACTIVE_ROOTS", perennial), day, "U_POUND_P_AC", 0);
    const double woody = ValueOr(GetParam("MODVEG_IDEAL_WOODY_ROOTS", perennial), day, "U_POUND_P_AC", 0);
    if (!(live + active + woody > 0)) return;
    CPerennStartMasses ideal;
    ideal.live = live;
    ideal.root = active + woody;
    PlaceStartMasses(instance, ideal);
}

}  // namespace

void VegPerennProductionSearch(CSubObj* perennial, double yield) {
    const std::string choice = GetParamStr("VEG_PERENN_SPECIFY_PROD_CHOICE", perennial, 0);
    CEngineUpdateLock lock(perennial->CoreEngine());
    if (choice == "VEG_PERENN_SPECIFY_PROD_CHOICE_TOTAL_BIOMASS") {
        CAttr* annual = Written(perennial, "VEG_PERENN_ANNUAL_PROD");
        CAttr* forage = UnrecordedParam(perennial, "VEG_PERENN_ANNUAL_POT_FORAGE_PROD");
        if (!annual || annual->GetCount() < 1) return;
        double trial = ValueOr(annual, 0, kAnnualUnit, 0);
        double low = 0.2 * trial, high = 5 * trial;
        bool met = false;
        for (int k = 0, trials = VegetationState::Get().bounds.productionTrials; !met && k < trials; ++k) {
            annual->SetFloat(trial, 0, 0, kVariantInterval, kAnnualUnit);
            annual->RunInterlockFn();
            const double produced = ValueOr(forage, 0, kAnnualUnit, 0);
            met = FloatEqualTol(produced, yield, kSameYield);
            if (met) break;
            (yield > produced ? low : high) = trial;
            trial = (low + high) * 0.5;
        }
        if (!met) VegLoopBoundReached("perennial production search", perennial);
    } else if (choice == "VEG_PERENN_SPECIFY_PROD_CHOICE_POT_FORAGE_PROD") {
        CAttr* forage = Written(perennial, "VEG_PERENN_ANNUAL_POT_FORAGE_PROD");
        if (!forage || forage->GetCount() < 1) return;
        forage->SetFloat(yield, 0, 0, kVariantInterval, kAnnualUnit);
        forage->RunInterlockFn();
    }
}

void VegInstancePerennialStart(CVegInstance* instance, CSubObj* object, CSubObj* vegetation, const std::string& key,
                               int years, int days, double yield) {
    if (!instance || !vegetation) return;
    CModVegObj& state = *instance->perennState;
    CSubObj* yieldInputs = YieldInputsOf(object);
    const int row = FindRow(object, yieldInputs, key);

    CSubObj* own = GetParamPtr("VEG_PERENNIAL_PTR", vegetation);
    if (!own) return;
    const std::string hash = VegPerennHashText(own);
    CAttr* held = yieldInputs ? Written(yieldInputs, kHeldHash) : nullptr;
    CSubObj* perennial = row >= 0 ? RowPerennial(yieldInputs, row) : nullptr;
    bool changed = false;
    if (perennial) {
        changed = !held || row >= held->GetCount() || held->GetStr(row) != hash ||
                  VegPerennParamsDiffer(own, perennial);
        if (changed) VegPerennParamsCopy(own, perennial);
    } else {
        // Without a row the vegetation's own settings are loaded as they stand: nothing is
        // copied, held or searched, which would write into the user's vegetation.
        AppMessageBox("MB_VEG_PERENN_NO_YIELD_ROW", CSubObj::GetFilename(vegetation).c_str(), key.c_str(),
                      MSG_ONCE_PER_ARGS, 0);
        perennial = own;
    }

    if (!state.loaded && !LoadForWalk(*instance, perennial, 1, years, days)) return;
    DeadMaterial kept;
    kept.standing = state.standingTotal;
    kept.protectedStanding = state.protectedStanding;
    kept.protectedHeight = state.protectedStandingHeight;
    kept.height = state.standingHeight;

    if (perennial != own && yield > 0 &&
        (changed ||
         !FloatEqualTol(ValueOr(GetParam("VEG_PERENN_ANNUAL_POT_FORAGE_PROD", perennial), 0, kAnnualUnit, 0),
                        yield, kSameYield)))
        Recalibrate(perennial, vegetation, yield, state);

    if (!LoadForWalk(*instance, perennial, 0, years, days)) return;
    CAttr* netProd = GetParam("MODVEG_IDEAL_NET_PROD_POT", perennial);
    for (int i = 0; i < kModVegDaysInYear; ++i) {
        const double rate = netProd && i < netProd->GetCount()
                                ? netProd->GetFloat(i, 0, kVariantInterval, "U_LB_P_AC_DAY")
                                : 0;
        state.netProdSeries[i] = rate == kNoValueFloat ? 0 : rate;
    }

    CModVegEntry& current = state.entries[0];
    state.isPerennial = GetParamStr("VEG_TYPE", instance->vegetation, 0) != "VEG_TYPE_ANNUAL_MODELED" ? 1 : 0;
    const double largest =
        ValueOr(GetParam("MODVEG_IDEAL_PROD_MAX_BIOMASS", perennial), 0, "U_POUND_P_AC", 0);
    current.heightPerMass = largest > 0 ? state.maxBiomassHeight / largest : 0;
    if (state.isPerennial) {
        state.growthStarted = state.runFlag = 1;
    } else {
        state.growthStarted = state.runFlag = 0;
        state.daysSinceStart = -1;
    }

    instance->maxLiveCover =
        ValueOr(GetParam("VEG_PERENN_MAX_LIVE_SURF_COVER", perennial), 0, "U_FRACTION", 0);
    instance->biomassScale = 1.0;
    if (perennial != own && held && row < held->GetCount()) held->SetStr(hash.c_str(), row, 0, kVariantInterval, nullptr);

    CSubObj* residue = GetParamPtr("VEG_RES", vegetation);
    current.flatDecompCoeff = ValueOr(GetParam("RES_SURF_DECOMP_COEFF", residue), 0, nullptr, 0);
    current.standingDecompFrac = ValueOr(GetParam("STANDING_DECOMP_FRAC", residue), 0, "U_FRACTION", 0);
    current.stemDecompMult = ValueOr(GetParam("STEM_DECOMP_MULT", residue), 0, nullptr, 0);

    CarryOver(state, kept);
    ModVegRayChangePerMass(perennial, state);
    state.rayEndHt = state.initialRayHt;
}

void VegWalkPerennialStart(CVegInstance& instance, CSubObj* object, const CPerennStartMasses& masses, int dayOfYear,
                           bool standGoesOn, int years, int days) {
    CModVegObj& state = *instance.perennState;
    CSubObj* vegetation = instance.vegetation;
    const std::string name = CSubObj::GetFilename(vegetation);
    // Killing the growing perennial by name removes its entries but leaves the state loaded: a
    // later start loads it afresh.
    if (state.loaded && state.entries.IsEmpty()) state.loaded = state.initialised = 0;
    if (state.loaded) {
        if (state.entries[0].entryName != name ||
            !FloatEqualTol(instance.yieldMass, state.entries[0].entryDate, kSameYield))
            state.Step(vegetation);
    }
    VegInstancePerennialStart(&instance, object, vegetation, instance.opKey, years, days, instance.yieldMass);
    if (!state.vegetationObj || state.entries.IsEmpty()) return;

    CModVegEntry& current = state.entries[0];
    current.entryDate = instance.yieldMass;
    current.entryHash = instance.opKey;
    current.entryValueA = instance.retardSlope;
    current.entryValueB = instance.retardYInt;
    state.startDay = dayOfYear;

    if (masses.live + masses.storage + masses.root > 0) {
        PlaceStartMasses(instance, masses);
        return;
    }
    if (standGoesOn) return;
    state.InitState();
    const int archived = ArchivedEntry(state, name, instance.yieldMass);
    if (archived >= 1)
        Revive(state, archived);
    else
        PlaceIdealMasses(instance, object);
}
