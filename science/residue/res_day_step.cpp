// The residue day step of a segment. The management's rows are read once per call; every
// daily value comes from the driver's columns, and everything the step works with per day is
// held in the day state, so the day loop allocates nothing.
#include "science/residue/res_day_step.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "framework/catalog/attr.h"
#include "framework/catalog/listing.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/model_date.h"
#include "framework/util/text_helpers.h"
#include "science/indices/stir.h"
#include "science/management/operation.h"
#include "science/residue/buried_effect.h"
#include "science/residue/res_masc.h"
#include "science/residue/res_pool_sums.h"
#include "science/residue/residue_records.h"
#include "science/residue/soil_pools.h"
#include "science/residue/tillage_burial.h"
#include "science/residue/veg_pools.h"
#include "science/vegetation/daily/biomass_sums.h"
#include "science/vegetation/daily/veg_instance.h"
#include "science/vegetation/daily/yield_input_rows.h"
#include "science/common/veg_rows.h"
#include "science/common/values.h"
#include "science/residue/residue_state.h"
#include "science/common/constants.h"

namespace {

constexpr const char* kEnterDirect = "VEG_CHOICE_WHERE_GET_VALUES_ENTER_DIRECT";
constexpr const char* kPerennialWithoutOps = "VEG_CHOICE_WHERE_GET_VALUES_PERENNIAL_APPLY_WO_OPS";
constexpr const char* kPoolNames[kPoolTextCount] = {"STANDING", "FLAT", "ACTIVE_ROOTS", "WOODY_ROOTS"};
// Applied where ReadDay takes the live root mass for the models; the live root values that
// WriteDay hands to the pool sums stay unscaled.
constexpr double kLiveRootScale = 1.65;

// A column that is not supplied reads as 0. The day is not checked against the column's length, so
// callers pass an index already within it.
double At(const double* column, int day) { return column ? column[day] : 0; }

/// The values of one call that do not change from day to day.
struct StepContext {
    CSegStateVars& state;
    CResiduePtrArray& residues;
    const ResDayInputs& in;
    ResDayOutputs& out;
    // The last step index, counted from the start of the call. The operations of this step still
    // run, but its decomposition, sums and outputs do not.
    int lastDay;
    int firstDate = 0;       ///< OP_DATE[0]
    int rows = 0;            ///< management rows
    double defaultCoverCoeff = 0;
    // The day in hand.
    int addCount = 0;
    double removedResidue = 0;
    double biomassRemoval = 0;
    // One flag per pool text, cleared at the start of each day. Operations and the closing loop
    // over the pools share the flags, so a pool put on the residue by a kill is not added again
    // later that day.
    bool applied[kPoolTextCount] = {};
};

/// The model name of the first soil-carbon model that is on without the calls its science
/// installs; null when every model that is on can run.
const char* MissingCarbonModel(const CSegStateVars& state) {
    const ResCarbonCalls& calls = ResCarbonCallsGet();
    if (state.rothc && !(calls.rothcTurnover && calls.rothcPoolSums)) return "RothC";
    if (state.cqestr && !(calls.cqestrCohorts && calls.cqestrRecordSums)) return "CQESTR";
    if (state.mascDo && !(calls.mascTurnover && calls.mascPoolSums)) return "MASC";
    // ResDailyDecomp calls the live-root part with MASC off, so with MASC on the missing call does
    // not matter.
    if (state.resDay.bulkDensity && !state.mascDo && !calls.bulkDensityRoots) return "bulk density accounting";
    return nullptr;
}

/// Applies a pool text of the day unless it was applied today; what ResApplyVegPoolText gave
/// (0 when it was applied before).
int ApplyPoolOnce(StepContext& c, int pool) {
    if (c.applied[pool]) return 0;
    // Set before the day table is looked at, so a day without the text also counts as handled and
    // later calls that day return 0 at once.
    c.applied[pool] = true;
    // A day without the pool's text applies nothing.
    if (const unsigned char* set = c.in.poolTextDays[pool]; set && !set[c.state.dayIndex]) return 0;
    return ResApplyVegPoolText(c.in.poolTexts[pool], kPoolNames[pool], c.state, c.residues);
}

/// A float of the management at the row in the unit; fallback when the attribute is missing
/// or holds the no value there.
double ManRowValue(CSubObj* management, const char* name, int row, const char* unit, double fallback) {
    CAttr* attr = management ? GetParam(name, management) : nullptr;
    // A row past the attribute's end gives the fallback too, as does a value below that is not
    // finite.
    if (!attr || row >= attr->GetCount()) return fallback;
    const double value = attr->GetFloat(row, 0, kVariantInterval, unit);
    return value == kNoValueFloat || !std::isfinite(value) ? fallback : value;
}

/// The part of a name after its last backslash.
std::string ShortName(const std::string& name) {
    const size_t cut = name.rfind('\\');
    return cut == std::string::npos ? name : name.substr(cut + 1);
}

// Mixes the surface at the depth of the operation row, then leaves the depth and the STIR value in
// the day state. A failed mix returns -1 before either is set, and the whole step then ends with
// -1.
int DisturbSurface(StepContext& c, int day) {
    CSegStateVars& state = c.state;
    const int row = state.operationRow;
    CAttr* depths = state.management ? GetParam("MAN_OP_DEPTH", state.management) : nullptr;
    double depth = 0;
    if (depths && row < depths->GetCount()) {
        depth = depths->GetFloat(row, 0, kVariantInterval, "U_INCH");
        // The operation's own incorporation depth stands in when the management row holds the no
        // value. A missing attribute or one with too few rows leaves the depth at 0.
        if (depth == kNoValueFloat)
            depth = state.process ? GetParamFloat("OP_INCORP_DEPTH", state.process, 0, 0, kVariantInterval, "U_INCH")
                                  : 0;
    }
    if (ResDisturbSurface(state, c.residues, depth) < 0) return -1;
    // Written here and not in WriteDay, so it appears even when the call writes no other outputs.
    // It is taken after the mixing, and a second disturbance on the same day overwrites it.
    if (double* till = c.out.day[kOutTillDepthBiomassSum]) till[day] = ResTillDepthBiomassPerInch(state, c.residues, depth);
    // The day's reset clears both values, so after several disturbances in one day those of the
    // last one stand.
    state.resDay.stir = OpStirValue(state.operation, state.management, row);
    state.resDay.depth = depth;
    return 1;
}

// Without a growing crop this does nothing. For vegetation that takes its values in the usual way,
// the standard rate is added and the standing and flat pool texts are applied. A perennial set to
// work without operations gets neither, just a message.
void BiomassRemoval(StepContext& c, int p, int day) {
    CSegStateVars& state = c.state;
    if (!state.cropGrowing) return;
    const std::string where =
        state.vegetation ? GetParamStr("VEG_CHOICE_WHERE_GET_VALUES", state.vegetation, 0) : std::string();
    if (where != kPerennialWithoutOps) {
        c.biomassRemoval += At(c.in.standardRemovalRate, day);
        ApplyPoolOnce(c, kPoolStanding);
        ApplyPoolOnce(c, kPoolFlat);
        return;
    }
    const std::string operation = ShortName(CSubObj::GetFilename(state.operation));
    const std::string vegetation = ShortName(CSubObj::GetFilename(state.vegetation));
    // The key joins the process position, operation and vegetation, so the same combination is
    // reported once however many days or years it recurs while the memory lasts.
    if (ResidueState::Get().messages.FirstTime(std::to_string(p) + operation + vegetation))
        AppMessageBox("MB_NORMAL_PROCESS_FOR_FORAGE_VEG", operation.c_str(), vegetation.c_str(), 0, 0);
}

/// The flat residue's mean cover-mass coefficient, the catalog default when it has none.
double CoverCoeff(const StepContext& c, double mean) { return mean < kZeroBelow ? c.defaultCoverCoeff : mean; }

// Opens a period over which NewBiomassRemovalDay lowers the flat residue to the mass that gives
// the wanted cover. It sets the length, starting mass and daily rate that the daily part reads.
void NewBiomassRemovalStart(StepContext& c, int day) {
    CSegStateVars& state = c.state;
    CResDayState& r = state.resDay;
    // Without a process the value is -1, which lets the start go ahead; an explicit no, 0, stops
    // it.
    const int disturbs = state.process ? GetParamBool("OP_BIOMASS_NEW_REM_DISTURBS_SURFACE", state.process, 0) : -1;
    if (disturbs == 0) return;
    r.coverLeft = ManRowValue(state.management, "MAN_OP_VEG_NEW_BIOMASS_SURF_COVER_LEFT", state.operationRow,
                              "U_FRACTION", 0);
    // A period already running keeps its length, starting mass and rate; just the cover to be left
    // is renewed above.
    if (r.daysLeft > 0) return;
    r.duration = NewBiomassRemDuration(state, state.operationRow, day, state.segment, c.in.days,
                                       c.in.perennRemovalRateAttr);
    r.daysLeft = r.duration;
    double flatMass = 0, mean = 0;
    ResFlatCoverSum(c.residues, flatMass, mean);
    const double a = CoverCoeff(c, mean);
    // Inverts cover = 1 - exp(-a * mass). With a cover of 0.3 to be left and a = 0.0005 the target
    // is -ln(0.7) / 0.0005, about 713. A cover of 1 would need the logarithm of 0, so the target
    // is 0 there, and the rate below becomes 0 too.
    const double target = 1 - r.coverLeft > kZeroBelow ? -std::log(1 - r.coverLeft) / a : 0;
    // The flat mass at the start of the period, which the rate brings down to the target.
    r.referenceFlatMass = flatMass;
    const double ratio = r.referenceFlatMass > kZeroBelow ? target / r.referenceFlatMass : 0;
    // The constant daily rate of an exponential fall from the starting mass to the target. From
    // 2000 to 500 in 10 days the ratio is 0.25 and the rate -ln(0.25) / 10, about 0.139 a day. The
    // guards keep a zero mass or target out of the division and the logarithm.
    r.rate = r.referenceFlatMass > kZeroBelow && ratio > kZeroBelow && r.daysLeft > kZeroBelow ? -std::log(ratio) / r.duration
                                                                                       : 0;
}

void BeginGrowth(StepContext& c, int row) {
    CSegStateVars& state = c.state;
    // Read before ResBeginGrowth is called, since the comparison below needs the crop that was
    // growing until now.
    const std::string current = state.cropGrowing ? TextAt(state.vegetationAttr, state.vegetationRow) : std::string();
    const std::string next = TextAt(c.in.vegPtr, row);
    // The outgoing crop's new record and twin are handed on before ResBeginGrowth runs for the
    // next crop.
    if (state.newCropRecord) {
        state.cropRecord = state.newCropRecord;
        state.cropTwin = state.newCropTwin;
    }
    const std::string where = state.vegInstance ? state.vegInstance->whereGetValues : std::string();
    // The same vegetation named again while it grows carries on as one crop, unless its values are
    // entered directly. It keeps its records, yield values and day count since the beginning of
    // growth.
    const bool continues = where != kEnterDirect && state.cropGrowing && StrEqualNoCase(current, next);
    if (!continues) {
        ResBeginGrowth(state, row, c.residues, c.in.vegPtr);
        CSubObj* vegetation = ObjectAt(c.in.vegPtr, row);
        std::string management = CSubObj::GetFilename(state.management);
        if (management.empty() && state.owner) management = GetParamStr("MAN_PTR", state.owner, state.manLayer);
        const std::string date = c.in.opDate ? DateIntToStr(c.in.opDate->GetIntAt(row, 0), "U_MMDDYY") : "";
        // The yield lookup is keyed by management, date, operation and vegetation together, so the
        // same vegetation started on two dates has two keys.
        const std::string key = management + date + TextAt(c.in.opPtr, row) + next;
        const double yield = YieldInputsYieldForOp(vegetation, state.owner, key);
        VegInstanceSetYieldValues(vegetation, state.vegInstance, yield);
        state.resDay.daysSinceBeginGrowth = 0;
        if (state.cqestr) state.resDay.cqestrAccumDegreeDays = 0;
    }
    state.cropGrowing = 1;
    // Restarted for a continuing crop as well. DeepDecompAllowed compares this count with the
    // crop's annual days, whereas daysSinceBeginGrowth above restarts with a new growth alone.
    state.daysSinceGrowth = 0;
}

// Turns the crop into residue. The pool texts go first because the crop's record pointers are
// cleared afterwards.
void KillCrop(StepContext& c) {
    CSegStateVars& state = c.state;
    ApplyPoolOnce(c, kPoolStanding);
    ApplyPoolOnce(c, kPoolFlat);
    // Woody roots are tried when the active roots gave 0, which includes the case that they were
    // already applied today.
    if (!ApplyPoolOnce(c, kPoolRoots)) ApplyPoolOnce(c, kPoolWoodyRoots);
    // With these pointers cleared the records count as ordinary residue in ResDailyDecomp: they
    // decay at depth without the annual-days protection and may be deleted when little is left.
    // The record still held in cropRecord is kept from deletion.
    state.newCropRecord = nullptr;
    state.rootRecord = nullptr;
    state.woodyRootRecord = nullptr;
    state.cropGrowing = 0;
    state.resDay.cropAnnualDays = 0;
}

/// The processes of the state's operation; -1 when a disturbance fails.
int RunProcesses(StepContext& c, CAttr* processes, int day) {
    CSegStateVars& state = c.state;
    const int row = state.operationRow;
    // Processes run in their listed order, and each works on the residue the earlier ones left.
    // The state's process is set first because the handlers read their parameters from it.
    for (int p = 0; processes && p < processes->GetCount(); ++p) {
        state.process = processes->GetObj(p);
        const std::string kind = processes->GetStr(p);
        if (kind == kProcessDisturbSurf) {
            if (DisturbSurface(c, day) < 0) return -1;
        } else if (kind == kProcessBiomassRemoval) {
            BiomassRemoval(c, p, day);
        } else if (kind == "OP_PROCESS_NEW_BIOMASS_REMOVAL") {
            NewBiomassRemovalStart(c, day);
        } else if (kind == kProcessAddOtherRes) {
            // Counts the additions of one day from 1, so that two on the same date reach
            // ResAddOther with different numbers.
            ++c.addCount;
            const char* date = c.in.opDate ? DateIntToStr(c.in.opDate->GetIntAt(row, 0), "U_MMDDYY") : "";
            ResAddOther(state, c.residues, date, c.addCount);
        } else if (kind == kProcessRemoveRes) {
            c.removedResidue = ResRemove(state, c.residues);
        } else if (kind == kProcessBeginGrowth) {
            BeginGrowth(c, row);
        } else if (kind == kProcessKillCrop) {
            KillCrop(c);
        } else if (kind == kProcessFlattenRes) {
            ResFlatten(state, c.residues);
        }
    }
    return 1;
}

/// The crop values a vegetation row sets after its processes.
void VegetationRow(StepContext& c, int row) {
    CSegStateVars& state = c.state;
    if (!c.in.vegPtr || row >= c.in.vegPtr->GetCount() || VegTextIsNone(c.in.vegPtr->GetStr(row))) return;
    CSubObj* vegetation = c.in.vegPtr->GetObj(row);
    if (!vegetation) return;
    // Runs after the row's processes, so a crop begun or killed by this very row is already
    // reflected here.
    if (state.cropGrowing && state.vegetation &&
        GetParamStr("VEG_TYPE", state.vegetation, 0) == "VEG_TYPE_ANNUAL") {
        CAttr* dates = GetParam("VEG_DATE", vegetation);
        const int n = dates ? dates->GetCount() : 0;
        // Both end dates count: dates 100 and 220 give 121 days. Without dates the length is 0.
        // DeepDecompAllowed uses it as the length of the protected period.
        state.resDay.cropAnnualDays = n > 0 ? dates->GetIntAt(n - 1, 0) - dates->GetIntAt(0, 0) + 1 : 0;
    }
    state.resDay.valuesNotEnteredDirectly = GetParamStr("VEG_CHOICE_WHERE_GET_VALUES", vegetation, 0) != kEnterDirect;
}

/// Step 2: the rows of day k, from the next row on; -1 when a disturbance fails.
int Operations(StepContext& c, int k, int& nextRow, int& nextDay) {
    CSegStateVars& state = c.state;
    const int day = state.dayIndex;
    // Every row whose offset equals k runs, so several operations on one date all run in row
    // order. The rows must be in date order: an offset behind k would never match again, and the
    // remaining rows would not run.
    while (nextDay == k && nextRow < c.rows) {
        const int row = nextRow++;
        state.operationRow = row;
        state.operation = ObjectAt(c.in.opPtr, row);
        CAttr* processes = state.operation ? GetParam(kOpProcessPtr, state.operation) : nullptr;
        if (RunProcesses(c, processes, day) < 0) return -1;
        if (processes && processes->GetCount() > 0 && state.rothc)
            state.resDay.rothcStirMemory += OpStirValue(state.operation, state.management, row);
        VegetationRow(c, row);
        // The offset is in days from the first row's date: a first date of 1000 and a next date of
        // 1030 give 30. After the last row the offset is put beyond the loop's end, so no further
        // day matches.
        nextDay = nextRow >= c.rows ? c.lastDay + 1 : c.in.opDate->GetIntAt(nextRow, 0) - c.firstDate;
    }
    return 1;
}

/// A decomposition limit of the day taken into 0 to 1, a no value as the series' catalog
/// default; reported once per run for the series, naming the first day it happens.
double DayLimit(const double* column, int series, int day) {
    const double value = At(column, day);
    // NaN fails both comparisons and falls through to the message. A column that is not supplied
    // reads as 0, which is in range and stops the decay under this limit.
    if (value >= 0 && value <= 1) return value;
    const char* name = kResDecompLimitNames[series];
    if (ResidueRunFirstNote(std::string("MB_RES_DECOMP_LIMIT_OUT_OF_RANGE:") + name))
        AppMessageBox("MB_RES_DECOMP_LIMIT_OUT_OF_RANGE", name, std::to_string(day + 1).c_str(), 0, 0);
    if (value == kNoValueFloat || std::isnan(value)) return CatalogDefaultOf(name, "U_FRACTION");
    // For example, -0.2 becomes 0 and 1.3 becomes 1.
    return std::clamp(value, 0.0, 1.0);
}

/// Step 3.1 and 3.2: the day's climate, limits, moisture balance and RothC adjustment.
void ReadDay(StepContext& c, int k, int day, ResDecompDay& values) {
    CSegStateVars& state = c.state;
    CResDayState& r = state.resDay;
    values.limit = DayLimit(c.in.decompLimit, 0, day);
    values.temperatureLimit = DayLimit(c.in.decompLimitTemp, 1, day);
    values.moistureLimit = DayLimit(c.in.decompLimitPpt, 2, day);
    values.density = At(c.in.density, day);
    values.masc = c.in.masc;
    // Climate columns are indexed by day of the year, and date number 1 is index 0. The second
    // modulo keeps the index from being negative: date number 0 gives -1, which becomes kYearDays
    // - 1.
    r.climateDay = ((c.firstDate + k - 1) % kYearDays + kYearDays) % kYearDays;
    r.precipitation = At(c.in.precipitation, r.climateDay);
    r.et = std::max(0.0, At(c.in.et, r.climateDay));
    const double before = r.soilWaterSum;
    // A running store of rain less scaled evapotranspiration that cannot go below 0. The change is
    // taken after that floor: a store of 0.2 with a loss of 0.5 ends at 0 with a change of -0.2.
    r.soilWaterSum += r.precipitation - state.etMultiplier * r.et;
    if (r.soilWaterSum < 0) r.soilWaterSum = 0;
    r.soilWaterChange = r.soilWaterSum - before;
    if (state.rothc) {
        values.rothcA = At(c.in.rothcDecompA, r.climateDay);
        r.rothcDecompA = values.rothcA;
        // The operations of the day have already added their STIR values, so these too are reduced
        // once on their own day.
        r.rothcStirMemory *= r.rothcStirDecay;
        const double low = r.rothcBiomassLow, high = r.rothcBiomassHigh;
        // The live biomass is held between the two bounds and the adjustment interpolated between
        // its end values. With bounds 0 and 1000 and end values 1 and 0.6, a biomass of 250 gives
        // 0.25 * -0.4 + 1 = 0.9. Bounds that coincide give the low value, which avoids a division
        // by 0.
        const double biomass = std::min(high, std::max(low, At(c.in.liveAboveground, day)));
        r.rothcBareSoilAdjust = high - low > kZeroBelow ? (biomass - low) / (high - low) * (r.rothcAdjustHigh - r.rothcAdjustLow) +
                                                           r.rothcAdjustLow
                                                     : r.rothcAdjustLow;
    }
    if (state.cqestr) r.cqestrDegreeDays = At(c.in.cqestrDegreeDays, r.climateDay);
    if (state.mascDo || r.bulkDensity) r.mascLiveRootInput = At(c.in.liveRootMass, day) * kLiveRootScale;
}

/// Step 3.8: a day of a running new-biomass removal; -1 when the mixing fails.
int NewBiomassRemovalDay(StepContext& c, int day, double density, double meanCoeff) {
    CSegStateVars& state = c.state;
    CResDayState& r = state.resDay;
    if (!(r.daysLeft > 0)) return 1;
    const double removal = At(c.in.perennRemovalRate, day);
    // While a period runs, the day's rate replaces whatever BiomassRemoval summed earlier that
    // day.
    c.biomassRemoval = removal;
    // A day without removal mixes nothing and does not use up one of the days left.
    if (!(removal > kZeroBelow)) return 1;
    if (1 - r.coverLeft > kZeroBelow) {
        // The mass must come from ResFlatCoverSum of the same day, after decomposition and added
        // residue; the mixed share below is a fraction of it.
        const double mass = state.flatMass;
        const double a = CoverCoeff(c, meanCoeff);
        const double target = a > kZeroBelow ? -std::log(1 - r.coverLeft) / a : mass;
        const double excess = mass - target;
        if (excess > kZeroBelow) {
            // An even share of the excess is the least taken. On the last day one day is left, so
            // the share is the whole excess and the target is reached.
            const double share = excess / r.daysLeft;
            // What must go to be on the exponential curve today, at most the excess. From 2000 to
            // 500 in 10 days, with no other change, the first day has path 0 and share 150, so 150
            // / 2000 = 0.075 is mixed in. On the third day the curve stands at about 1516 against
            // a mass of 1700, and the path of 184 exceeds the share of 150.
            const double path =
                std::min(excess, mass - std::exp(-r.rate * (r.duration - r.daysLeft)) * r.referenceFlatMass);
            if (mass > kZeroBelow && ResLoosenedDepthMix(state, c.residues, std::max(share, path) / mass, density) < 0)
                return -1;
        }
    }
    r.daysLeft -= 1;
    return 1;
}

// A slot whose column is null was not asked for and is skipped.
void Put(ResDayOutputs& out, int slot, int day, double value) {
    if (double* column = out.day[slot]) column[day] = value;
}

/// Step 3.10: the day's sums and every daily output at the day.
void WriteDay(StepContext& c, int day, double density, const ResDecompTotals& totals, ResInitialValues& initial) {
    CSegStateVars& state = c.state;
    const CResDayState& r = state.resDay;
    ResDayOutputs& out = c.out;
    // Each slot starts at 0, so a model that is off and fills nothing is written as 0.
    double slots[kOutCount] = {};
    double exponent = 0;
    ResSubsurfaceSums(slots[kOutSubBiomassSum], slots[kOutSubRootsSum], slots[kOutSubBuriedResSum], exponent, density,
                      state, c.residues);
    slots[kOutSubBiomassEff] = exponent;
    ResPoolSumsDay live;
    live.liveVegetation = state.liveVegetation;
    live.liveRoots = live.liveRootsSimDay = At(c.in.liveRootMass, day);
    live.masc = c.in.masc;
    // Fills the root and pool slots that the full-depth sums further down read, so it has to come
    // before them.
    ResDailyPoolSums(state, c.residues, out.layers, live, slots);
    ResStandingCanopy(state, c.residues, slots[kOutStandingResN], slots[kOutResRidgeHeight],
                      slots[kOutStandResCanCov], slots[kOutStandResCanHt]);
    slots[kOutSurfCovLengthVal] = CalcSurfCovLengthVal(c.residues);
    const double fullDepthBuried = r.buriedNormalSum;
    // In a rotation the last day of the cycle supplies the initial values handed back to the
    // caller.
    if (state.rotation && state.dayIndex == c.in.days - 1) {
        initial.subBiomass = slots[kOutSubBiomassSum];
        initial.flatCover = state.flatCover;
        initial.buriedPlusRoots = slots[kOutFullDepthDeadRoots] + fullDepthBuried + slots[kOutFullDepthLiveRoots];
    }
    slots[kOutFracSurfCover] = state.flatCover;
    slots[kOutCoverMassSum] = state.flatMass;
    slots[kOutFullDepthTotalRoots] = slots[kOutFullDepthDeadRoots] + slots[kOutFullDepthLiveRoots];
    slots[kOutFullDepthBuriedRes] = fullDepthBuried;
    slots[kOutDensityEffect] = density;
    slots[kOutPluNoMasc] = BuriedResEffect(exponent) * density;
    slots[kOutManBiomassRemovalRate] = c.removedResidue + c.biomassRemoval;
    slots[kOutManResRemovalRate] = c.removedResidue;
    // With no crop record all stems count as remaining.
    slots[kOutFracStemRemain] = state.cropRecord ? state.cropRecord->stemFractionRemaining : 1;
    slots[kOutStandResFall] = totals.standingFall;
    slots[kOutDecompFlatToSub] = totals.flatToBuried;
    slots[kOutRothcAccumSmd] = std::fabs(r.rothcAccumDeficit);
    slots[kOutRothcCo2Loss] = r.rothcDayCo2;
    slots[kOutRothcBVal] = r.rothcMoistureMod;
    slots[kOutRothcCVal] = r.rothcTillageMod;
    slots[kOutCqestrSomMassAdd] = totals.cqestrSomAdd;
    slots[kOutCqestrAcctDepthSomMassAdd] = totals.cqestrSomAddInDepth;
    slots[kOutCqestrDegreeDays] = r.cqestrDegreeDays;
    slots[kOutSoilMoistureAdd] = r.soilWaterChange;
    slots[kOutNetSoilMoisture] = r.soilWaterSum;
    // The tillage-depth slot is left out because DisturbSurface has already written it; its 0 here
    // would erase that value.
    for (int slot = 0; slot < kOutCount; ++slot)
        if (slot != kOutTillDepthBiomassSum) Put(out, slot, day, slots[slot]);

    // The bulk-density terms of the day: the state's with MASC or bulk-density accounting.
    bool mascRecord = false;
    if (state.mascDo)
        for (int i = 0; i < c.residues.GetSize() && !mascRecord; ++i)
            mascRecord = c.residues[i]->name.find("MASC") != std::string::npos;
    const bool terms = (state.mascDo && mascRecord) || (r.bulkDensity && !state.mascDo);
    const ResLayerColumn& biomass = out.layers[kLayerBdAdjBiomass];
    const ResLayerColumn& fraction = out.layers[kLayerBdAdjLaFrac];
    for (int j = 2; j < state.layerCount; ++j) {
        // The array sizes are checked as well, so a layer without a term or fraction gets the no
        // value and not a read past the end.
        const bool have = terms && j < state.bulkDensityTerms.GetSize() && j < state.largeFractions.GetSize();
        if (biomass.data) biomass.At(day, j) = have ? state.bulkDensityTerms[j] : kNoValueFloat;
        if (fraction.data) fraction.At(day, j) = have ? state.largeFractions[j] : kNoValueFloat;
    }
}

/// Before the days: the per-layer and per-day model arrays, and the no-value bulk-density
/// columns when neither MASC nor bulk-density accounting is on.
void PrepareModelArrays(StepContext& c) {
    CSegStateVars& state = c.state;
    const int layers = state.layerCount;
    // Sizes and clears at the start of each call, so nothing from an earlier call is carried over.
    auto zero = [](CFloatArray& array, int n) {
        array.SetSize(n);
        for (int i = 0; i < n; ++i) array[i] = 0;
    };
    // ResDailyDecomp takes up the bulk-density terms without MASC when the array covers every
    // layer, so it must be sized before the first day.
    if (state.mascDo || state.resDay.bulkDensity) {
        zero(state.bulkDensityTerms, layers);
        zero(state.largeFractions, layers);
    }
    if (state.mascDo) {
        // These hold one value per day of the columns, not per layer.
        for (CFloatArray* array : {&state.largeBirth, &state.largeDeath, &state.largeNetDeathInTillage,
                                   &state.largeDestruction, &state.smallBirth, &state.smallDestruction})
            zero(*array, c.in.days);
        return;
    }
    if (state.resDay.bulkDensity) {
        // Without MASC the fraction keeps the value its method starts from.
        const double initial = c.in.masc ? c.in.masc->initialLargeFraction : 0;
        for (int i = 2; i < layers; ++i) state.largeFractions[i] = initial;
        return;
    }
    // Filled for all days at once, because WriteDay covers just the days that are stepped through
    // and written.
    for (int slot : {kLayerBdAdjBiomass, kLayerBdAdjLaFrac}) {
        const ResLayerColumn& column = c.out.layers[slot];
        if (column.data) std::fill(column.data, column.data + static_cast<long>(column.days) * layers, kNoValueFloat);
    }
}

/// Inputs of the step read once so that the running calculation reruns when they change.
void RecordInputs(CSegStateVars& state) {
    CSubObj* owner = state.owner;
    if (!CSubObj::IsType(owner, "SLOPE")) return;
    // The results are dropped on purpose: the reads themselves are what matters here, so these
    // calls are not dead code.
    GetParam("#RD:SLOPE_YIELD_INPUTS_PTR:YIELD_INPUTS_YIELD", owner);
    GetParam("#RD:SLOPE_RES_INPUTS_PTR:SLOPE_RES_INPUTS_RES_AMT", owner);
}

}  // namespace

// Asking also records the text, so a second call with the same text returns false. The comparison
// is exact, including case.
bool CResidueMessageMemory::FirstTime(const std::string& text) {
    if (std::find(m_shown.begin(), m_shown.end(), text) != m_shown.end()) return false;
    m_shown.push_back(text);
    return true;
}

// Walks the days from the state's current day index, running operations, then decomposition, added
// pools, removal and sums. It returns 1 when done and -1 when a model lacks its calls or a mixing
// fails. After a failure during the days, the state and residues keep the changes made so far.
int SegSimDayResStep(CSegStateVars& state, CResiduePtrArray& residues, const ResDayInputs& in, ResDayOutputs& out,
                     int lastDay, int write, int wrap, ResInitialValues& initial) {
    // Checked before anything in the state changes, so a refused call leaves it as it was.
    if (const char* model = MissingCarbonModel(state)) {
        if (ResidueRunFirstNote(std::string("MB_RES_CARBON_MODEL_NOT_READY:") + model))
            AppMessageBox("MB_RES_CARBON_MODEL_NOT_READY", model, nullptr, 0, 0);
        return -1;
    }
    if (in.days <= 0 || state.dayIndex < 0 || state.dayIndex >= in.days) return 1;
    StepContext c{state, residues, in, out, lastDay};
    // Rows are used as far as both the date and the operation exist.
    c.rows = in.opDate && in.opPtr ? std::min(in.opDate->GetCount(), in.opPtr->GetCount()) : 0;
    c.firstDate = c.rows > 0 ? in.opDate->GetIntAt(0, 0) : 0;
    CListing* coverCoeff = state.owner ? state.owner->CatalogListing("RES_COVER_MASS_COEFF") : nullptr;
    c.defaultCoverCoeff = coverCoeff ? coverCoeff->GetDefaultFloat(nullptr) : 0;
    state.resDay.humusDecayFrac = ResCoeff(state.owner, "ERV_COEFF_RES_HUMUS_DECAY_FRAC");
    ResDailySumsCoeffsRead(state);
    RecordInputs(state);
    PrepareModelArrays(c);

    // The first row defines the first date, so it falls on step 0. Without rows the next day lies
    // beyond the loop.
    int nextRow = 0, nextDay = c.rows > 0 ? 0 : lastDay + 1;
    for (int k = 0; k <= lastDay; ++k) {
        // The row in the daily columns, unlike k, which counts from the call's start. They differ
        // when the call begins at a later day or the index wraps.
        const int day = state.dayIndex;
        // A combination's day is its management day, which its by-day reads take.
        state.comboDay = day;
        CResDayState& r = state.resDay;
        // 1. The day's reset.
        r.mascLiveRootInput = r.stir = r.depth = r.rothcDayCo2 = 0;
        c.addCount = 0;
        c.removedResidue = c.biomassRemoval = 0;
        std::fill(std::begin(c.applied), std::end(c.applied), false);
        state.liveVegetation = in.liveVegetation ? in.liveVegetation[day] != 0 : 0;
        // 2. Operations.
        if (Operations(c, k, nextRow, nextDay) < 0) return -1;
        // 3. The day part.
        if (k < lastDay) {
            ResDecompDay values;
            // Sets the limits, density and live root input, which have to be known before the
            // decomposition and the models it calls.
            ReadDay(c, k, day, values);
            // Comes after the operations but before the remaining pool texts, so residue added by
            // the operations decays today and that added below starts tomorrow.
            const ResDecompTotals totals = ResDailyDecomp(write ? &out.layers[kLayerDecomp] : nullptr, values, state,
                                                          residues);
            if (state.newCropRecord) {
                state.cropRecord = state.newCropRecord;
                state.cropTwin = state.newCropTwin;
            }
            for (int pool = 0; pool < kPoolTextCount; ++pool) ApplyPoolOnce(c, pool);
            double meanCoeff = 0;
            state.flatCover = ResFlatCoverSum(residues, state.flatMass, meanCoeff);
            if (NewBiomassRemovalDay(c, day, values.density, meanCoeff) < 0) return -1;
            // Taken after the removal has mixed flat residue into the soil, so the buried sum
            // includes it.
            r.buriedNormalSum = ResBuriedNormalSum(state, residues);
            if (state.rothc && state.rothcHumusRecord) r.humPoolSum = ResRecordMassTotal(*state.rothcHumusRecord);
            if (write) WriteDay(c, day, values.density, totals, initial);
        }
        // 4. The end of the day.
        if (state.cropGrowing) {
            // Raised after the day's work, so the decomposition on the day growth begins sees a
            // count of 0.
            ++state.daysSinceGrowth;
            ++r.daysSinceBeginGrowth;
            if (state.cqestr) r.cqestrAccumDegreeDays += r.cqestrDegreeDays;
        }
        // The index moves on after the last step too, so the next call starts on the following
        // day. With wrap it returns to 0 after the final column day; without it the loop ends with
        // the index equal to the number of days, and a further call does nothing.
        if (++state.dayIndex >= in.days) {
            if (!wrap) break;
            state.dayIndex = 0;
        }
    }
    return 1;
}
