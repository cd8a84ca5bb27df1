// The vegetation timeline of a management on a slope segment or a combination. Each walked
// day takes the day's operations (biomass removal, begin growth, kill), the start of a chart
// vegetation (the old one handed to the perennial state to die and decay), the day's chart
// growth or the decay of earlier stands, the perennial bookkeeping of the archived entries, and
// the day's combined values. Operations are walked in the order of an ascending copy of their
// dates; the management's stored dates are left as they are. A combination's walk reads its
// own yield inputs, climate and decomposition limits, kills every perennial entry without
// resuming one, and combines its day without roughness, ridge height or names.
#include "science/vegetation/daily/veg_timeline.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string_view>
#include <typeinfo>
#include <unordered_map>

#include "framework/catalog/attr.h"
#include "framework/catalog/attr_checks.h"
#include "framework/catalog/float_array.h"
#include "framework/catalog/param_access.h"
#include "framework/catalog/str_attr.h"
#include "framework/catalog/units.h"
#include "framework/core/file_obj.h"
#include "framework/core/file_sys.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/model_date.h"
#include "framework/util/text_helpers.h"
#include "science/common/constants.h"
#include "science/common/day_columns.h"
#include "science/common/layer_controls.h"
#include "science/common/seg_day_helpers.h"
#include "science/common/slope_params.h"
#include "science/common/values.h"
#include "science/common/veg_rows.h"
#include "science/vegetation/daily/perennial_start.h"
#include "science/vegetation/daily/veg_forage_removal.h"
#include "science/vegetation/daily/veg_instance.h"
#include "science/vegetation/daily/veg_instance_perennial.h"
#include "science/vegetation/daily/veg_ridge_vals.h"
#include "science/vegetation/daily/yield_input_rows.h"
#include "science/vegetation/perennial/modveg.h"
#include "science/vegetation/perennial/modveg_growth.h"
#include "science/vegetation/perennial/modveg_load.h"
#include "science/vegetation/veg_helpers.h"
#include "science/vegetation/veg_state.h"

namespace {

// These texts decide how the walk treats a stand: the first reads its day from the chart series,
// the second grows it in the perennial state. A growing vegetation with another choice gets
// neither ChartGrowth nor PerennialGrowth.
constexpr const char* kEnterDirect = "VEG_CHOICE_WHERE_GET_VALUES_ENTER_DIRECT";
constexpr const char* kPerennialApplied = "VEG_CHOICE_WHERE_GET_VALUES_PERENNIAL_APPLY_WO_OPS";
constexpr const char* kKillAll = "OP_KILL_WHICH_VEG_ALL";
constexpr const char* kKillCurrent = "OP_KILL_WHICH_VEG_CURRENT";
/// Archived entries that carry less than this (lb/ac) and are not alive are dropped.
constexpr double kPruneMass = 10;
/// Root mass per unit of root biomass in the total biomass of the phosphorus uptake.
constexpr double kRootBiomassFactor = 1.65;

/// The part of an object name after its last folder separator.
std::string WithoutFolder(const std::string& name) {
    // A name without a separator comes back whole, and one that ends in a separator comes back
    // empty.
    const size_t slash = name.rfind('\\');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

/// The chart series of the walk's vegetations, each read once per walk.
class CChartTables {
public:
    /// TableInterpolate over the days of dates and the values (catalog units); 0 when either
    /// is missing or empty.
    double At(CAttr* dates, CAttr* values, int day, bool interpolate = true, bool hold = true) {
        // The dates and values are cached by attribute pointer, so an attribute must stay alive
        // and unchanged while the walk runs. The 0 for a null series matters: SetKilled nulls the
        // yield series, and ChartLive then reads 0 instead of failing.
        if (!dates || !values) return 0;
        const CIntArray& xs = Days(dates);
        const CFloatArray& ys = Values(values);
        if (xs.IsEmpty() || ys.IsEmpty()) return 0;
        return TableInterpolate(xs, day, ys, interpolate, hold);
    }
    /// The largest value of a series in unit (null: the catalog unit), at least 0.
    static double Largest(CAttr* series, const char* unit) {
        int row = 0;
        return AttrMaxIndex(series, row, unit);
    }

private:
    const CIntArray& Days(CAttr* attr) {
        auto found = m_days.find(attr);
        // References to elements of an unordered_map stay valid when it grows, so handing out a
        // reference to the cached array holds even when later charts are added.
        if (found != m_days.end()) return found->second;
        CIntArray& days = m_days[attr];
        days.SetSize(attr->Dims().GetSize(0));
        for (int i = 0; i < days.GetSize(); ++i)
            days[i] = static_cast<int>(attr->GetFloat(i, 0, kVariantInterval, nullptr));
        return days;
    }
    const CFloatArray& Values(CAttr* attr) {
        auto found = m_values.find(attr);
        if (found != m_values.end()) return found->second;
        CFloatArray& values = m_values[attr];
        values.SetSize(attr->Dims().GetSize(0));
        bool noValue = false;
        for (int i = 0; i < values.GetSize(); ++i) {
            values[i] = attr->GetFloat(i, 0, kVariantInterval, nullptr);
            if (values[i] == kNoValueFloat) {
                values[i] = 0;
                noValue = true;
            }
        }
        // A chart row without a value counts as 0, and the run says so once per vegetation.
        const std::string vegetation = CSubObj::GetFilename(attr->GetOwnerObj());
        // The test of noValue comes first so that a chart with complete values doesn't use up the
        // vegetation's one report of the run.
        if (noValue && VegFirstInRun("MB_VEG_CHART_NO_VALUE " + vegetation))
            AppMessageBox("MB_VEG_CHART_NO_VALUE", vegetation.c_str(), attr->GetName().c_str());
        return values;
    }

    std::unordered_map<CAttr*, CIntArray> m_days;
    std::unordered_map<CAttr*, CFloatArray> m_values;
};

/// One operation of the management in walking order.
struct WalkOp {
    int day = 0;  ///< days after the first operation
    int row = 0;  ///< row in the management's series
};

/// A vegetation that an operation leaves to start.
struct StartRequest {
    // Null means that nothing is to start; RunOperation calls StartVegetation only when this is
    // set.
    CSubObj* vegetation = nullptr;
    double yield = 0;
    std::string key;
    double retardSlope = 0;
    double retardYInt = 0;
    CPerennStartMasses masses;
};

/// The combined values of one day, in the catalog units of the outputs.
struct DayValues {
    double canopy = 0, liveSurf = 0, height = 0, roots = 0, total = 0;
    double harvestState = 0, liveHeight = 0, deadHeight = 0, pUptake = 0;
    double ridge = 0, roughness = 0, retardClass = 0;
    std::string names;
};

/// The chart references of a vegetation that a combination's day heights and covers scale by.
struct ChartReferences {
    double largestBiomass = 0, peakBiomass = 0;  ///< lb/ac
    double largestHeight = 0, peakHeight = 0;    ///< ft
    double peakRootMass = 0;                      ///< lb/ac
};

/// The residue texts and removal values of one day.
struct DayWork {
    std::string texts[kVegTextCount];
    double standardRemoval = 0;
    double perennRemoval = 0;
    double liveHarvest = 0;
    double resHarvest = 0;
    double removalAge = 0;
    double shortfall = 0;
    double preForage = 0;
    // The two ray heights keep 1 on days without a growing perennial, and Store writes them as
    // they are.
    double ray = 1;
    double targetRay = 1;
    // Set by RunOperation but applied later in the day by PerennialBookkeeping, after the growth.
    // A second such process on the same day replaces the first.
    CSubObj* forageProcess = nullptr;  ///< the day's new-biomass removal
    int forageRow = -1;
    // Set once PerennialGrowth has put the pool texts into the day's residue, so that
    // PerennialBookkeeping doesn't list them a second time.
    bool poolsListed = false;
};

/// A canopy-mass values object as the combined values read it: its rows of the two-thirds power
/// curve and its maxima, read once per walk (the daily reads would each look the values up).
struct CanopyCurve {
    std::vector<int> startDays;
    std::vector<double> c0, b0, c1, b1;  ///< %, lb/ac
    double senesMax = 0, massAtSenesMax = 0;
    double overallMax = 0, massAtMax = 0;  ///< %, lb/ac
    /// The canopy cover (%) of a mass (lb/ac) on a day of growth, at the scales 1.
    double Cover(int day, double mass) const {
        size_t row = 0;
        // Picks the last row whose start day has been reached, which needs ascending start days.
        // With starts 0, 60 and 120, day 75 uses row 1; a day before the first start uses row 0.
        for (size_t i = 0; i < startDays.size() && startDays[i] <= day; ++i) row = i;
        // The coefficient lists may be shorter than the list of start days; a missing coefficient
        // counts as 0.
        auto at = [&](const std::vector<double>& values) { return row < values.size() ? values[row] : 0; };
        return CurveTwoThirdsPower(massAtMax, massAtSenesMax, at(c0), at(c1), senesMax, overallMax, 0, mass, at(b0),
                                   at(b1));
    }
};

class CVegWalk {
public:
    // The walk keeps references to the source, the instance and the carry, so all three must
    // outlive it, and instance.perennState must not be null. ReadInputs has to run before Walk,
    // since it fills the operations and attributes that Walk uses.
    CVegWalk(const CVegWalkSource& source, CVegInstance& instance, CVegWalkCarry& carry, int simDays)
        : m_source(source), m_instance(instance), m_state(*instance.perennState), m_carry(carry), m_simDays(simDays) {}

    void ReadInputs();
    int Walk(int days, int& simDay, bool write, bool rotation, CVegDaySeries* out);

private:
    bool ForCombo() const { return m_source.combo != nullptr; }
    /// The owner of the yield inputs and the climate: the combination, else the slope.
    CSubObj* Owner() const { return ForCombo() ? m_source.combo : m_source.slope; }

private:
    // Operations.
    bool RunOperation(const WalkOp& op, int d, DayWork& work);
    void BiomassRemoval(CSubObj* process, DayWork& work);
    void BeginGrowth(int row, StartRequest& start);
    void KillCrop(CSubObj* process, DayWork& work, StartRequest& start);
    void ChartKillResidue(DayWork& work);
    void SetKilled();
    void ResumeSearch(StartRequest& start);
    void Report(const char* key, int processIndex, int row, CSubObj* vegetation);
    // The start of a vegetation.
    bool StartVegetation(const StartRequest& start, int d);
    void HandOverOldVegetation(CSubObj* newVegetation);
    // Days.
    double ChartLive();
    double ChartAt(CAttr* dates, CAttr* series, int day, double scale);
    void ChartGrowth(DayWork& work, double& chartLive, int dayOfYear);
    void PerennialGrowth(DayWork& work, int simDay);
    double DecompLimit(int simDay);
    void PerennialBookkeeping(DayWork& work, int d, int simDay);
    void PerennialValues(double& gap, double& liveGap, double& heightSum, double& ridgeSum, double& nSum,
                         double& liveHeightSum, double& roots, double& total, std::vector<std::string>& names);
    const CanopyCurve& Curve(CSubObj* values);
    double PUptake(double roots);
    void Combine(const DayWork& work, bool startValues, int simDay, CVegDaySeries& out);
    bool CombineCombo(const DayWork& work, int d, CVegDaySeries& out);
    double MaxCanopyOf(CSubObj* values);
    void Store(const DayWork& work, const DayValues& values, int row, CVegDaySeries& out);
    static ChartReferences ReferencesOf(CSubObj* vegetation);
    void CheckDateOrder(CAttr* dates);

    bool IsChart() const { return m_instance.whereGetValues == kEnterDirect; }
    bool IsPerennial() const { return m_instance.whereGetValues == kPerennialApplied; }
    std::string OperationName(int row) const { return m_opPtr ? m_opPtr->GetStr(row) : std::string(); }

    const CVegWalkSource& m_source;
    CVegInstance& m_instance;
    CModVegObj& m_state;
    CVegWalkCarry& m_carry;
    int m_simDays;

    std::vector<WalkOp> m_ops;
    // Day 0 of the walk as a date number; -1 when the management has no operation dates.
    int m_firstOpDate = -1;
    CAttr* m_opDate = nullptr;
    CAttr* m_opPtr = nullptr;
    CAttr* m_vegPtr = nullptr;
    CAttr* m_retardSlope = nullptr;
    CAttr* m_retardYInt = nullptr;
    // Holds -1 when the slope has no such setting and in a combination's walk. BeginGrowth sets
    // the root distribution code only when this is 1.
    int m_cqestr = -1;
    // The exponent with which Combine and PerennialValues add up roughness.
    double m_nExponent = 1;
    // The order is both limits, temperature only, precipitation only; DecompLimit picks by these
    // positions.
    CAttr* m_decompLimit[3] = {nullptr, nullptr, nullptr};
    // Live, storage, root and old root mass, in the order in which BeginGrowth reads them.
    CAttr* m_startMass[4] = {nullptr, nullptr, nullptr, nullptr};
    CChartTables m_charts;
    std::unordered_map<CSubObj*, CanopyCurve> m_curves;
    std::unordered_map<CSubObj*, double> m_maxCanopies;  ///< %, by canopy-mass values object
    ChartReferences m_references;                         ///< a combination's walk only
    int m_days = 0;  ///< days of the current walk
};

// Looks up the attributes once so that the daily steps needn't search by name, and turns the
// operation dates into day offsets. It must run before Walk.
void CVegWalk::ReadInputs() {
    CSubObj* man = m_source.management;
    m_opDate = man ? GetParam("OP_DATE", man) : nullptr;
    m_opPtr = man ? GetParam("OP_PTR", man) : nullptr;
    m_vegPtr = man ? GetParam("VEG_PTR", man) : nullptr;
    // A combination has no retardance, CQESTR or roughness method.
    m_retardSlope = man && !ForCombo() ? GetParam("MAN_OP_VEG_RETARD_SLOPE", man) : nullptr;
    m_retardYInt = man && !ForCombo() ? GetParam("MAN_OP_VEG_RETARD_Y_INT", man) : nullptr;
    const char* masses[] = {"MAN_OP_VEG_PERENN_START_LIVE_ABOVEGROUND_MASS", "MAN_OP_VEG_PERENN_START_STORAGE_BIOMASS",
                            "MAN_OP_VEG_PERENN_START_ROOTMASS", "MAN_OP_VEG_PERENN_START_OLD_ROOTMASS"};
    for (int k = 0; k < 4; ++k) m_startMass[k] = man ? GetParam(masses[k], man) : nullptr;
    // The walk needs the dates in order only: it walks an ascending copy.
    const std::vector<int> dates = DatesAscending(m_opDate);
    m_ops.clear();
    // Offsets count from the earliest date: dates 100, 130 and 465 become days 0, 30 and 365. Walk
    // relies on the ascending order, since it looks only at the next operation in the list.
    m_firstOpDate = dates.empty() ? -1 : dates[0];
    for (int row = 0; row < static_cast<int>(dates.size()); ++row)
        m_ops.push_back({dates[row] - m_firstOpDate, row});

    if (ForCombo()) {
        const char* limits[] = {"MAN_DAY_DECOMP_LIMIT", "MAN_DAY_DECOMP_LIMIT_TEMP", "MAN_DAY_DECOMP_LIMIT_PPT"};
        for (int k = 0; k < 3; ++k) m_decompLimit[k] = GetParam(limits[k], m_source.combo);
        m_cqestr = -1;
        m_nExponent = 1;
        // Seeds the references from the vegetation the instance already holds, so that days before
        // the first start of this walk can be combined. Without a vegetation they are all 0.
        m_references = ReferencesOf(m_instance.vegetation);
        return;
    }
    CSubObj* slope = m_source.slope;
    CAttr* cqestrPtr = GetParamIfListed("SLOPE_CQESTR_OBJ_PTR", slope);
    CSubObj* cqestr = cqestrPtr && cqestrPtr->GetCount() > 0 ? cqestrPtr->GetObj(0) : nullptr;
    CAttr* doCalc = cqestr ? GetParamIfListed("CQESTR_DO_CALC", cqestr) : nullptr;
    // An integer parameter: GetInt answers only for yes/no parameters.
    const double calc = ValueAt(doCalc, 0, nullptr, kNoValueFloat);
    m_cqestr = calc == kNoValueFloat ? -1 : static_cast<int>(calc);
    // With 1.5, two stands of roughness 0.1 combine to (2 * 0.1^1.5)^(1/1.5), about 0.159; with 1
    // they simply add up to 0.2.
    m_nExponent = GetParamStr("#RD:SLOPE_COEFF_OBJ_PTR:#RD:COEFF_EROVAN_MODEL_PTR:ERV_COEFF_HOW_CALC_N_TOTAL", slope,
                              0) == "ERV_COEFF_HOW_CALC_N_TOTAL_POWER"
                      ? 1.5
                      : 1.0;
    const char* limits[] = {"SEG_SIM_DAY_DECOMP_LIMIT", "SEG_SIM_DAY_DECOMP_LIMIT_TEMP", "SEG_SIM_DAY_DECOMP_LIMIT_PPT"};
    for (int k = 0; k < 3; ++k) m_decompLimit[k] = GetParam(limits[k], slope);
}

// Shows a message once for each combination of process position, operation and vegetation. The
// shown keys live in the shared VegetationState, in separate sets for each message and for slope
// and combination walks, so they outlast this walk object.
void CVegWalk::Report(const char* key, int processIndex, int row, CSubObj* vegetation) {
    const std::string operation = OperationName(row);
    const std::string name = CSubObj::GetFilename(vegetation);
    const std::string shown = std::to_string(processIndex + 1) + WithoutFolder(operation) + WithoutFolder(name);
    VegetationState& state = VegetationState::Get();
    const bool forage = std::string_view(key) == "MB_FORAGE_PROCESS_FOR_NORMAL_VEG";
    auto& keys = ForCombo() ? (forage ? state.comboForageForNormalShown : state.comboNormalForForageShown)
                            : (forage ? state.forageForNormalShown : state.normalForForageShown);
    // insert reports false for a key that is already in the set, which ends the repeat here.
    if (!keys.insert(shown).second) return;
    AppMessageBox(key, operation.c_str(), name.c_str());
}

double CVegWalk::ChartAt(CAttr* dates, CAttr* series, int day, double scale) {
    return scale * m_charts.At(dates, series, day);
}

// The chart's live mass at the table day before the removed biomass is taken off; callers subtract
// biomassRemoved themselves. It is 0 after SetKilled.
double CVegWalk::ChartLive() {
    return ChartAt(m_instance.dateAttr, m_instance.yieldBiomassAttr, m_instance.tableDay, m_instance.biomassScale);
}

void CVegWalk::BiomassRemoval(CSubObj* process, DayWork& work) {
    if (!m_instance.yieldBiomassAttr) return;
    const double live = ChartLive();
    // Standing and lost parts are fractions of the removed amount, not of the live mass. With 4000
    // live, an amount of 0.5, standing 0.1 and losses 0.05, 2000 is cut, 200 stays standing, 100
    // falls flat and 1700 is the removal rate.
    const double amount = ValueOr(GetParam("OP_BIOMASS_REM_AMOUNT", process), 0, "U_FRACTION", 0) * live;
    const double standing =
        ValueOr(GetParam("OP_BIOMASS_REM_STANDING", process), 0, "U_FRACTION", 0) * amount;
    const double lost = ValueOr(GetParam("OP_BIOMASS_REM_LOSSES", process), 0, "U_FRACTION", 0) * amount;
    // Kept on the instance because the chart goes on as if nothing had been cut: ChartGrowth,
    // ChartKillResidue and HandOverOldVegetation each subtract this amount from the chart's mass.
    m_instance.biomassRemoved = amount;
    work.standardRemoval = amount - standing - lost;
    const std::string name = CSubObj::GetFilename(m_instance.vegetation);
    KeyValueTextAppend(work.texts[kVegResStanding], name, standing);
    KeyValueTextAppend(work.texts[kVegResFlat], name, lost);
}

// Fills the request from the operation's row without touching the growing stand; RunOperation
// starts it after the last process. A request left by an earlier process of the same operation is
// discarded first.
void CVegWalk::BeginGrowth(int row, StartRequest& start) {
    start = StartRequest();
    const bool named = m_vegPtr && row < m_vegPtr->GetCount() && !VegTextIsNone(m_vegPtr->GetStr(row));
    start.vegetation = named ? m_vegPtr->GetObj(row) : nullptr;
    if (start.vegetation) {
        const std::string date = m_opDate ? DateIntToStr(m_opDate->GetIntAt(row, 0), "U_MMDDYY") : std::string();
        // The key joins management, date, operation and vegetation, so the same vegetation started
        // on two dates has two yields. A resumed stand reuses this text from its entry.
        start.key = m_source.managementName + date + OperationName(row) + CSubObj::GetFilename(start.vegetation);
        start.yield = YieldInputsYieldForOp(start.vegetation, Owner(), start.key);
    }
    start.retardSlope = ValueOr(m_retardSlope, row, nullptr, 0);
    start.retardYInt = ValueOr(m_retardYInt, row, nullptr, 0);
    CPerennStartMasses& masses = start.masses;
    masses.live = ValueOr(m_startMass[0], row, "U_POUND_P_AC", 0);
    masses.storage = ValueOr(m_startMass[1], row, "U_POUND_P_AC", 0);
    masses.root = ValueOr(m_startMass[2], row, "U_POUND_P_AC", 0);
    masses.oldRoot = ValueOr(m_startMass[3], row, "U_POUND_P_AC", 0);
    if (start.vegetation && GetParamStr("VEG_CHOICE_WHERE_GET_VALUES", start.vegetation, 0) == kPerennialApplied) {
        bool dropped = false;
        // A modeled annual needs live, storage or root mass to start; old root mass alone isn't
        // enough.
        if (GetParamStr("VEG_TYPE", start.vegetation, 0) == "VEG_TYPE_ANNUAL_MODELED")
            dropped = !(masses.live + masses.storage + masses.root > 0);
        else
            // The same stand simply goes on.
            dropped = m_instance.growing && IsPerennial() && m_state.EntryCount() > 0 &&
                      CSubObj::GetFilename(m_instance.vegetation) == CSubObj::GetFilename(start.vegetation) &&
                      FloatEqualTol(start.yield, m_state.entries[0].entryDate, -0.01);
        // Clearing the whole request, not just the masses, is what keeps RunOperation from calling
        // StartVegetation.
        if (dropped) start = StartRequest();
    }
    if (m_cqestr != 1) return;
    static const std::pair<const char*, int> kCodes[] = {{"CQESTR_VEG_ROOT_DIST_TYPE_LEGUME", 12},
                                                         {"CQESTR_VEG_ROOT_DIST_TYPE_TEST", 11},
                                                         {"CQESTR_VEG_ROOT_DIST_TYPE_CEREAL", 10},
                                                         {"CQESTR_VEG_ROOT_DIST_TYPE_MAIZE", 8},
                                                         {"CQESTR_VEG_ROOT_DIST_TYPE_ALFALFA", 3}};
    const std::string type =
        start.vegetation ? GetParamStr("CQESTR_VEG_ROOT_DIST_TYPE", start.vegetation, 0) : std::string();
    // A type that is not in the table leaves the code at 0.
    m_instance.rootDistCode = 0;
    for (const auto& [name, code] : kCodes)
        if (type == name) m_instance.rootDistCode = code;
}

// Nulling the yield series makes ChartLive and the root lookup return 0 from here on, so the
// residue must be taken before this call. The vegetation and whereGetValues stay set, which is why
// IsChart and IsPerennial are tested together with growing.
void CVegWalk::SetKilled() {
    m_instance.growing = 0;
    m_instance.yieldBiomassAttr = m_instance.yieldRootMassAttr = nullptr;
    m_instance.liveBiomass = 0;
}

// Looks for an earlier perennial to grow again after a kill, from the highest entry index down to
// 0, and takes the first that qualifies: its file is open, it is still perennial-applied and it is
// not a modeled annual. If none does, the request stays empty.
void CVegWalk::ResumeSearch(StartRequest& start) {
    start = StartRequest();
    CFileSys* files = m_source.slope ? m_source.slope->CoreFiles() : nullptr;
    for (int i = m_state.EntryCount() - 1; i >= 0 && files; --i) {
        const CModVegEntry& entry = m_state.entries[i];
        CSubObj* vegetation = files->FindOpenFile(entry.entryName.c_str());
        if (!vegetation || GetParamStr("VEG_CHOICE_WHERE_GET_VALUES", vegetation, 0) != kPerennialApplied ||
            GetParamStr("VEG_TYPE", vegetation, 0) == "VEG_TYPE_ANNUAL_MODELED")
            continue;
        start.vegetation = vegetation;
        // These entry fields hold the start request under other names: entryDate the yield,
        // entryHash the operation key, and entryValueA and entryValueB the retardance slope and
        // intercept. The start masses stay 0, so the state's own masses decide how the stand
        // resumes.
        start.yield = entry.entryDate;
        start.key = entry.entryHash;
        start.retardSlope = entry.entryValueA;
        start.retardYInt = entry.entryValueB;
        return;
    }
}

// Turns the chart stand into standing and root residue. It must run before SetKilled, which drops
// the series read here. Biomass already removed is not counted again: 3000 on the chart less 1000
// removed leaves 2000 standing.
void CVegWalk::ChartKillResidue(DayWork& work) {
    const std::string name = CSubObj::GetFilename(m_instance.vegetation);
    const double standing = std::max(0.0, ChartLive() - m_instance.biomassRemoved);
    const double roots =
        ChartAt(m_instance.dateAttr, m_instance.yieldRootMassAttr, m_instance.tableDay, m_instance.biomassScale);
    KeyValueTextAppend(work.texts[kVegResStanding], name, standing);
    KeyValueTextAppend(work.texts[kVegResRoots], name, roots);
}

// Passes the dying masses to the day's residue texts, stops the instance, and on a slope may ask
// for an earlier perennial to resume. The request is only filled here; the start itself follows in
// RunOperation.
void CVegWalk::KillCrop(CSubObj* process, DayWork& work, StartRequest& start) {
    if (ForCombo()) {
        // Every stand dies: the chart vegetation's masses go to the residue, every perennial
        // entry is killed and none resumes.
        if (m_instance.growing && IsChart()) ChartKillResidue(work);
        if (m_state.EntryCount() > 0)
            m_state.KillEntries(kKillAll, work.texts[kVegResStanding], work.texts[kVegResFlat],
                                work.texts[kVegResRoots], work.texts[kVegResWoodyRoots]);
        SetKilled();
        return;
    }
    std::string which = GetParamStr("OP_KILL_WHICH_VEG", process, 0);
    if (m_instance.growing) {
        // The current vegetation is turned into its name because KillEntries selects by name. This
        // needs a growing instance; otherwise the text stays as it was read.
        if (which == kKillCurrent) which = CSubObj::GetFilename(m_instance.vegetation);
        if (IsChart()) {
            ChartKillResidue(work);
        } else if (IsPerennial()) {
            m_state.KillEntries(which.c_str(), work.texts[kVegResStanding], work.texts[kVegResFlat],
                                work.texts[kVegResRoots], work.texts[kVegResWoodyRoots]);
        }
        // Clearing growing before a resume makes StartVegetation see no old stand: it resets the
        // instance and doesn't treat the resumed stand as one that goes on.
        SetKilled();
    }
    if (m_state.EntryCount() > 0) {
        // Killing everything also reaches entries left beneath a chart vegetation. Any other
        // choice that isn't empty spares the remaining entries and lets one of them resume.
        if (which == kKillAll) {
            m_state.KillEntries(kKillAll, work.texts[kVegResStanding], work.texts[kVegResFlat],
                                work.texts[kVegResRoots], work.texts[kVegResWoodyRoots]);
        } else if (!which.empty()) {
            ResumeSearch(start);
        }
    }
    // With a request pending, StartVegetation sets growing again after the last process, so there
    // is nothing to stop here.
    if (!start.vegetation) SetKilled();
}

// Runs the processes in their listed order but holds back the start until the end, so a kill in
// the same operation acts on the old stand even when begin growth is listed first. Returns false
// only when StartVegetation refuses the vegetation.
bool CVegWalk::RunOperation(const WalkOp& op, int d, DayWork& work) {
    CSubObj* operation = m_opPtr && op.row < m_opPtr->GetCount() ? m_opPtr->GetObj(op.row) : nullptr;
    CAttr* processes = operation ? GetParam("OP_PROCESS_PTR", operation) : nullptr;
    StartRequest start;
    for (int p = 0, n = processes ? processes->GetCount() : 0; p < n; ++p) {
        const std::string name = processes->GetStr(p);
        CSubObj* process = processes->GetObj(p);
        if (name == "OP_PROCESS_NEW_BIOMASS_REMOVAL") {
            // Without a growing stand or a pending start there is nothing to remove from, and no
            // report is made.
            if (!m_instance.growing && !start.vegetation) continue;
            if (IsPerennial()) {
                work.forageProcess = process;
                work.forageRow = op.row;
            } else {
                Report("MB_FORAGE_PROCESS_FOR_NORMAL_VEG", p, op.row,
                       m_instance.growing ? m_instance.vegetation : start.vegetation);
            }
        } else if (name == "OP_PROCESS_BIOMASS_REMOVAL") {
            if (!m_instance.growing) continue;
            if (m_instance.whereGetValues == kPerennialApplied)
                Report("MB_NORMAL_PROCESS_FOR_FORAGE_VEG", p, op.row, m_instance.vegetation);
            else
                BiomassRemoval(process, work);
        } else if (name == "OP_PROCESS_BEGIN_GROWTH") {
            BeginGrowth(op.row, start);
        } else if (name == "OP_PROCESS_KILL_CROP") {
            KillCrop(process, work, start);
        }
    }
    return !start.vegetation || StartVegetation(start, d);
}

// Moves what remains of a chart stand into the perennial state, where it can decay beneath its
// successor. It reads the old series, scale and table day from the instance, so StartVegetation
// must call it before it resets or overwrites them.
void CVegWalk::HandOverOldVegetation(CSubObj* newVegetation) {
    CSubObj* old = m_instance.vegetation;
    // The standing depth of the dying stand is bounded in inches.
    m_state.maxBiomassHeight = 3 * CChartTables::Largest(GetParam("FALL_HEIGHT", old), "U_INCH");
    const double scale = m_instance.biomassScale;
    double standing = m_instance.yieldBiomassAttr ? ChartLive() - m_instance.biomassRemoved : 0;
    double roots = ChartAt(m_instance.dateAttr, m_instance.yieldRootMassAttr, m_instance.tableDay, scale);
    // When a chart follows a chart, the mass that the new one already shows on its day 0 is
    // treated as carried on, not as dying. An old stand of 3000 followed by a chart starting at
    // 500 hands over 2500. The new chart's values are scaled by the old scale.
    if (GetParamStr("VEG_CHOICE_WHERE_GET_VALUES", newVegetation, 0) == kEnterDirect) {
        CAttr* dates = GetParam("VEG_DATE", newVegetation);
        standing = std::max(0.0, standing - ChartAt(dates, GetParam("VEG_BIOMASS", newVegetation), 0, scale));
        roots = std::max(0.0, roots - ChartAt(dates, GetParam("ROOT_MASS", newVegetation), 0, scale));
    }
    // Creates no entry when practically nothing is left to decay.
    if (standing + roots > kZeroBelow) ModVegStartVegetation(old, &m_instance, standing, roots);
}

// Replaces the instance's vegetation. The order matters: refuse, remember the old stand, hand it
// over, reset, take the new values, then load the chart or perennial data that depends on them.
bool CVegWalk::StartVegetation(const StartRequest& start, int d) {
    CSubObj* vegetation = start.vegetation;
    const std::string where = GetParamStr("VEG_CHOICE_WHERE_GET_VALUES", vegetation, 0);
    const bool chart = where == kEnterDirect;
    const bool perennial = where == kPerennialApplied;
    CSubObj* senescence = chart ? GetParamPtr("VEG_SENESCE_PTR", vegetation) : nullptr;
    // A combination's chart vegetation fails on its first growing day instead.
    if (chart && !senescence && !ForCombo()) {
        AppMessageBox("MB_VEG_NO_SENESCENCE", CSubObj::GetFilename(vegetation).c_str(), nullptr, MSG_ONCE_PER_ARGS, 0);
        return false;
    }
    CVegInstance& v = m_instance;
    // Taken now because the fields they are read from are overwritten below, while the reset rule
    // and the perennial start still need to know what grew before.
    const bool wasGrowing = v.growing != 0;
    const bool oldChart = wasGrowing && IsChart();
    const bool oldPerennial = wasGrowing && IsPerennial();
    const std::string oldName = wasGrowing ? CSubObj::GetFilename(v.vegetation) : std::string();
    const std::string name = CSubObj::GetFilename(vegetation);
    if (oldChart) HandOverOldVegetation(vegetation);

    // A chart start resets the instance in every case. A perennial start keeps it only when a
    // stand was growing, the state is loaded with entries, the old stand wasn't a chart, and an
    // old perennial has the name of entry 0.
    bool reset = !wasGrowing || chart;
    if (perennial)
        reset = reset || !m_state.loaded || m_state.EntryCount() == 0 || oldChart ||
                (oldPerennial && oldName != m_state.entries[0].entryName);
    if (reset) v.Reset();
    // Store writes these two each day, so values left by an earlier perennial would otherwise show
    // up on the chart's days.
    if (chart) m_state.todayShootBirth = m_state.shadingFactor = 0;

    v.vegetation = vegetation;
    v.whereGetValues = where;
    v.yieldMass = start.yield;
    v.opKey = start.key;
    v.retardSlope = start.retardSlope;
    v.retardYInt = start.retardYInt;
    v.tableDay = v.daysGrowing = 0;
    // A date number, not a day of the walk: an operation 30 days after a first date of 100 starts
    // at 130.
    v.startDay = m_firstOpDate + d;
    v.dateAttr = GetParam("VEG_DATE", vegetation);
    CheckDateOrder(v.dateAttr);
    v.canopyCoverAttr = GetParam("CANOPY_COVER", vegetation);
    v.liveSurfCoverAttr = GetParam("LIVE_SURF_COVER", vegetation);
    v.fallHeightAttr = GetParam("FALL_HEIGHT", vegetation);
    v.rootMassAttr = GetParam("ROOT_MASS", vegetation);
    v.biomassAttr = GetParam("VEG_BIOMASS", vegetation);
    // A yield of practically 0 skips the scaling to the yield.
    if (v.yieldMass > kZeroBelow) VegInstanceSetYieldValues(vegetation, &v, v.yieldMass);
    if (chart) {
        v.rootMassAddAttr = GetParam("ROOTMASS_ADD_BY_DEATH_RATE", vegetation);
        v.standResAddAttr = GetParam("STAND_RES_ADD_RATE", vegetation);
        v.surfResAddByDeathAttr = GetParam("SURF_RES_ADD_BY_DEATH_RATE", vegetation);
        v.surfResAddByMechAttr = GetParam("SURF_RES_ADD_BY_MECH_RATE", vegetation);
        v.deathToFlatPortion = ValueOr(GetParam("VEG_DEATH_TO_FLAT_PORTION", vegetation), 0, "U_FRACTION", 0);
    } else if (perennial) {
        // Counts the days of the year from 0, so date 1 is day 0; PositiveMod keeps the result in
        // range even when there is no first date and the sum is negative.
        const int dayOfYear = PositiveMod(static_cast<long long>(m_firstOpDate) + d - 1, kYearDays);
        // The half day keeps whole years from being cut one short by rounding: with 365-day years,
        // 730 days give 2.
        const int years = static_cast<int>((m_days + 0.5) / kYearDays);
        // Must come after the fields above, as it works from the instance's new vegetation, yield
        // and key. An interrupted stand of the same name is not passed as going on, because
        // wasGrowing is then false.
        VegWalkPerennialStart(v, Owner(), start.masses, dayOfYear, wasGrowing && oldName == name, years, m_days);
    }
    v.growing = 1;
    if (ForCombo()) {
        // The instance keeps its canopy values and maxima; the day values scale by the
        // vegetation's chart references.
        const double peakRootMass = m_references.peakRootMass;
        m_references = ReferencesOf(vegetation);
        m_references.peakRootMass = peakRootMass;
        return true;
    }
    // Stored in the carry, since these stay fixed until the next start while the daily values are
    // worked out from them.
    CalcVegContourRidgeVals(m_source.slope, v, m_source.segment, &m_carry.retardClass, &m_carry.nBase,
                            &m_carry.ridgeMax);

    if (chart) {
        v.canopyMassValues = GetParamPtr("VEG_SENES_CANOPY_MASS_VALUES_PTR", senescence);
        v.maxCanopy = v.canopyMassValues
                          ? ValueOr(GetParam("VEG_CANOPY_MASS_OVERALL_MAX_CANOPY", v.canopyMassValues), 0,
                                    "U_PERCENT", 0)
                          : 0;
        v.peakBiomass = CChartTables::Largest(v.biomassAttr, nullptr);
        v.peakFallHeight = v.maxFallHeight = CChartTables::Largest(v.fallHeightAttr, nullptr);
        v.peakRootMass = CChartTables::Largest(v.rootMassAttr, nullptr);
        // The chart holds the cover in percent; maxLiveCover is a fraction, like the perennial
        // value set below.
        v.maxLiveCover = CChartTables::Largest(v.liveSurfCoverAttr, nullptr) / 100;
    } else if (perennial && m_state.EntryCount() > 0) {
        // May be null even when there are entries; the canopy values then stay null and the
        // maximum canopy and live cover are 0.
        CSubObj* model = m_state.perennialObj;
        auto stored = [&](const char* series) { return ModVegWalkSeries(model, series); };
        v.canopyMassValues = model ? GetParamPtr("VEG_PERENN_CANOPY_MASS_VALUES_PTR", model) : nullptr;
        v.maxCanopy = v.canopyMassValues
                          ? ValueOr(GetParam("VEG_CANOPY_MASS_OVERALL_MAX_CANOPY", v.canopyMassValues), 0,
                                    "U_PERCENT", 0)
                          : 0;
        v.peakBiomass = CChartTables::Largest(stored("MODVEG_LIVE_ABOVEGROUND_BIOMASS"), nullptr);
        v.peakFallHeight = v.maxFallHeight = CChartTables::Largest(stored("MODVEG_HEIGHT"), "U_FOOT");
        v.peakRootMass = CChartTables::Largest(stored("MODVEG_ACTIVE_ROOTMASS"), nullptr);
        v.maxLiveCover =
            model ? ValueOr(GetParam("VEG_PERENN_MAX_LIVE_SURF_COVER", model), 0, "U_FRACTION", 0) : 0;
        // PerennialValues reads this as the biomass at which the height line of the entry changes
        // slope. It is set after the state is loaded because entry 0 must already be the stand
        // that is starting.
        m_state.entries[0].entryValueC = v.peakBiomass;
    }
    return true;
}

// Gives the chart's live mass to Walk through chartLive and adds the day's dead material to the
// residue texts. Earlier stands in the perennial state decay on the same day, here with a limit
// factor of 1 instead of DecompLimit.
void CVegWalk::ChartGrowth(DayWork& work, double& chartLive, int dayOfYear) {
    CVegInstance& v = m_instance;
    const double scale = v.biomassScale;
    chartLive = std::max(0.0, ChartLive() - v.biomassRemoved);
    // The residue rates normally hold their last value past the end of the chart. An annual at
    // table day 15 or later with no live mass left is finished, so its rates stop there; the first
    // 15 days are exempt because a young stand may also show no mass.
    const bool hold =
        !(v.tableDay >= 15 && !(chartLive > kZeroBelow) && GetParamStr("VEG_TYPE", v.vegetation, 0) == "VEG_TYPE_ANNUAL");
    auto rate = [&](CAttr* series, bool interpolate, bool beyondEnd) {
        return series ? scale * m_charts.At(v.dateAttr, series, v.tableDay, interpolate, beyondEnd) : 0;
    };
    const std::string name = CSubObj::GetFilename(v.vegetation);
    KeyValueTextAppend(work.texts[kVegResStanding], name, rate(v.standResAddAttr, true, hold));
    KeyValueTextAppend(work.texts[kVegResFlat], name,
                       rate(v.surfResAddByDeathAttr, true, hold) + rate(v.surfResAddByMechAttr, true, hold));
    // Root additions are read without interpolation and without holding, whatever the stand's
    // state.
    KeyValueTextAppend(work.texts[kVegResRoots], name, rate(v.rootMassAddAttr, false, false));
    if (m_state.EntryCount() > 0) m_state.DecayDay(1.0, dayOfYear);
}

// The factor that slows the day's decay: 1 when the state uses neither limit, and 0 when the
// needed series is missing, too short or has no value for the day.
double CVegWalk::DecompLimit(int simDay) {
    CAttr* limit = nullptr;
    if (m_state.useDecompTempLimit && m_state.useDecompPptLimit)
        limit = m_decompLimit[0];
    else if (m_state.useDecompTempLimit)
        limit = m_decompLimit[1];
    else if (m_state.useDecompPptLimit)
        limit = m_decompLimit[2];
    else
        return 1.0;
    // A combination's limits are one value per management day, the walk's day.
    const int column = ForCombo() ? 0 : m_source.segment;
    if (!limit || simDay >= limit->Dims().GetSize(0) || (!ForCombo() && column >= limit->Dims().GetSize(1)))
        return 0;
    const double value = limit->GetFloat(simDay, column, kVariantInterval, nullptr);
    return value == kNoValueFloat ? 0 : value;
}

// Grows the stand by one day, then updates the ray height from the result, and last collects the
// pools for the residue texts. It runs before PerennialBookkeeping, which applies a removal to the
// grown stand.
void CVegWalk::PerennialGrowth(DayWork& work, int simDay) {
    CVegInstance& v = m_instance;
    const double limit = DecompLimit(simDay);
    // Cleared each growing day so that the harvest state written by Combine or CombineCombo shows
    // this day and not an earlier one.
    v.forageRemoval->onOffCode = 0;
    ModVegGrowthDay(v.perennOutput, m_state.startDay - 1, v.tableDay, v.tableDay, limit, 1.0, m_state,
                    v.forageRemoval);
    ModVegRayHeightUpdate(m_state, v.forageRemoval);
    m_state.TakePoolText(work.texts[kVegResStanding], "STANDING");
    m_state.TakePoolText(work.texts[kVegResFlat], "FLAT");
    m_state.TakePoolText(work.texts[kVegResRoots], "ACTIVE_ROOTS");
    m_state.TakePoolText(work.texts[kVegResWoodyRoots], "WOODY_ROOTS");
    work.poolsListed = true;
}

// Runs on each day with entries, growing or not, after growth or decay. It records the stand
// before the removal, applies the removal, refreshes the totals and then drops entries that have
// nearly vanished.
void CVegWalk::PerennialBookkeeping(DayWork& work, int d, int simDay) {
    CVegInstance& v = m_instance;
    if (m_state.LiveCohortSum("TOTAL_ALL_LIVE", nullptr) > kZeroBelow) m_state.DailyTotals();
    if (v.growing && IsPerennial()) {
        // Taken before the removal below, which may change the state.
        work.ray = m_state.rayEndHt;
        work.targetRay = m_state.targetRayEndHt;
    }
    // The height before the removal counts only mass that is not protected: 2500 live with 500
    // protected is measured at 2000. It has to be worked out before the removal calls change the
    // cohorts.
    double protectedMass = 0;
    for (const auto& cohort : m_state.liveCohorts) protectedMass += cohort.protectedMass;
    work.preForage =
        ModVegHeightForMass(m_state, m_state.LiveCohortSum("TOTAL_ALL_LIVE", nullptr) - protectedMass, 1.0);
    // The removal is set up only on the day of its operation, but the daily call below runs each
    // day, so a removal can extend over several days.
    if (work.forageProcess)
        VegInstanceForageRemovalStart(&v, work.forageProcess, m_source.management, work.forageRow);
    m_state.simDay = simDay;
    VegInstanceForageRemovalDay(&v, d, m_firstOpDate, &work.liveHarvest, &work.resHarvest, &work.perennRemoval,
                                &work.removalAge, &work.shortfall);
    // Refreshes the totals after the removal, so that the pruning below tests current masses.
    m_state.DailyTotals();
    if (!work.poolsListed) {
        m_state.TakePoolText(work.texts[kVegResStanding], "STANDING");
        m_state.TakePoolText(work.texts[kVegResFlat], "FLAT");
        m_state.TakePoolText(work.texts[kVegResRoots], "ACTIVE_ROOTS");
        m_state.TakePoolText(work.texts[kVegResWoodyRoots], "WOODY_ROOTS");
    }
    // Walks backwards so that removing an entry doesn't shift one still to be tested. Entry 0 is
    // kept whatever its mass, because the instance works with it as the current stand. A dead
    // entry with pools of 4, 3, 1 and 1 sums to 9 and is dropped.
    for (int i = m_state.EntryCount() - 1; i >= 1; --i) {
        const CModVegEntry& entry = m_state.entries[i];
        if (!entry.entryAlive &&
            entry.standingMass + entry.flatMass + entry.activeRootMass + entry.woodyRootMass < kPruneMass)
            m_state.RemoveEntry(i);
    }
}

const CanopyCurve& CVegWalk::Curve(CSubObj* values) {
    auto found = m_curves.find(values);
    if (found != m_curves.end()) return found->second;
    // The empty curve is stored before the null test, so a null object is cached too and yields a
    // curve of zeros.
    CanopyCurve& curve = m_curves[values];
    if (!values) return curve;
    auto rows = [&](const char* name, const char* unit) {
        std::vector<double> out;
        CAttr* attr = GetParam(name, values);
        for (int i = 0, n = attr ? attr->GetCount() : 0; i < n; ++i) out.push_back(ValueOr(attr, i, unit, 0));
        return out;
    };
    for (double day : rows("VEG_CANOPY_MASS_STARTING_DAYS", nullptr)) curve.startDays.push_back(static_cast<int>(day));
    curve.c0 = rows("VEG_CANOPY_MASS_C0_VALS", "U_PERCENT");
    curve.b0 = rows("VEG_CANOPY_MASS_B0_VALS", "U_POUND_P_AC");
    curve.c1 = rows("VEG_CANOPY_MASS_C1_VALS", "U_PERCENT");
    curve.b1 = rows("VEG_CANOPY_MASS_B1_VALS", "U_POUND_P_AC");
    curve.senesMax = ValueOr(GetParam("VEG_CANOPY_MASS_SENES_MAX_CANOPY", values), 0, "U_PERCENT", 0);
    curve.massAtSenesMax =
        ValueOr(GetParam("VEG_CANOPY_MASS_MASS_AT_SENES_MAX_CANOPY", values), 0, "U_POUND_P_AC", 0);
    curve.overallMax = ValueOr(GetParam("VEG_CANOPY_MASS_OVERALL_MAX_CANOPY", values), 0, "U_PERCENT", 0);
    curve.massAtMax =
        ValueOr(GetParam("VEG_CANOPY_MASS_OVERALL_BIOMASS_AT_MAX_CANOPY", values), 0, "U_POUND_P_AC", 0);
    return curve;
}

// Adds the perennial entries to sums that Combine has already started with the chart stand, so the
// gaps must come in as 1 or as the chart's gap, and the sums as 0 or as the chart's part. Combine
// divides by the live mass afterwards.
void CVegWalk::PerennialValues(double& gap, double& liveGap, double& heightSum, double& ridgeSum, double& nSum,
                               double& liveHeightSum, double& roots, double& total, std::vector<std::string>& names) {
    CModVegObj& s = m_state;
    s.DailyTotals();
    total += s.storageMass;
    double rootMass = 0;
    for (const auto& cohort : s.activeRootCohorts) rootMass += cohort.mass;
    for (const auto& cohort : s.woodyRootCohorts) rootMass += cohort.mass;
    for (const auto& slice : s.oldRootSlices) rootMass += slice.mass;
    // Root mass is turned into root biomass: 3300 becomes 2000. PUptake multiplies by the same
    // factor to get back to mass.
    roots += rootMass / kRootBiomassFactor;

    // The entries grouped by name in the order of first appearance.
    struct Group {
        int first;
        double live, protectedLive;
    };
    std::vector<Group> groups;
    for (int i = 0; i < s.EntryCount(); ++i) {
        const CModVegEntry& entry = s.entries[i];
        // Entries of one name count as one stand, because cover and height don't grow linearly
        // with mass: two halves worked out apart would give another result than the whole. The
        // first entry of the name supplies the group's curve and maxima.
        auto same = std::find_if(groups.begin(), groups.end(),
                                 [&](const Group& g) { return s.entries[g.first].entryName == entry.entryName; });
        if (same == groups.end()) {
            groups.push_back({i, entry.liveMass, entry.protectedLiveMass});
        } else {
            same->live += entry.liveMass;
            same->protectedLive += entry.protectedLiveMass;
        }
        if (entry.liveMass + roots > 0 && std::find(names.begin(), names.end(), entry.entryName) == names.end())
            names.push_back(entry.entryName);
    }
    const double e = m_nExponent;
    for (const Group& group : groups) {
        const CModVegEntry& entry = s.entries[group.first];
        const double m = group.live;
        const CanopyCurve& curve = Curve(entry.canopyMassValues);
        const double cm = curve.overallMax / 100;
        double cc = entry.canopyMassValues ? std::clamp(curve.Cover(m_instance.daysGrowing, m) / 100, 0.0, 1.0) : 0;
        cc = std::min(cc, cm);
        // Covers overlap rather than add: 0.4 and 0.5 leave a gap of 0.6 * 0.5 = 0.3, a cover of
        // 70 percent.
        gap *= 1 - cc;
        const double b = curve.massAtMax;
        const double pB = entry.entryValueC, pH = entry.lowPointHeight, pR = entry.lowPointActiveRootMass;
        double g = 0;
        // Height follows two straight lines, up to pH at mass pB and on to maxHeight at mass b.
        // With pB 1000, pH 10, b 3000 and maxHeight 30, a mass of 500 gives 5 and 2000 gives 20.
        // Without root mass at the low point the first line aims at maxHeight, and 500 gives 15.
        if (m < pB)
            g = pR > 0 && pB > 0 ? m / pB * pH : b > 0 ? m / pB * entry.maxHeight : 0;
        else
            g = b - pB > 0 ? (entry.maxHeight - pH) * (m - pB) / (b - pB) + pH : 0;
        heightSum += g * m;
        if (b > 0) liveGap *= 1 - std::min(1.0, entry.maxLiveSurfCover * m / b);
        if (entry.maxHeight > 0 && g > 0) ridgeSum += std::pow(g / entry.maxHeight, 0.3) * m_carry.ridgeMax * m;
        double nTerm = m_carry.nBase;
        // Up to class 6.5 the roughness falls with the share of the maximum canopy reached: half
        // the canopy gives 0.5^2.5, about 0.18 of the base. Above that class the full base applies
        // at any cover.
        if (m_carry.retardClass <= 6.5)
            nTerm = m_carry.nBase * std::pow(cm > 0 ? std::clamp(cc / cm, 0.0, 1.0) : 1.0, 2.5);
        nSum += std::pow(std::max(0.0, nTerm), e);
        const double affected = m - group.protectedLive;
        // Weighted by the unprotected mass; Combine divides the sum by all live mass, so protected
        // mass lowers the average.
        liveHeightSum += ModVegHeightForMass(s, affected, 1.0) * affected;
    }
}

// Merges the chart stand and the perennial entries into one day's values. Covers multiply as gaps,
// heights and ridges are averaged by live mass, and roughness adds up under the exponent. The
// chart part comes first because PerennialValues continues the same sums.
void CVegWalk::Combine(const DayWork& work, bool startValues, int simDay, CVegDaySeries& out) {
    CVegInstance& v = m_instance;
    const double e = m_nExponent;
    const double live = v.liveBiomass;
    double gap = 1, liveGap = 1, heightSum = 0, ridgeSum = 0, nSum = 0, h = 0, roots = 0, liveHeightSum = 0;
    double total = live;
    std::vector<std::string> names;
    if (v.growing) names.push_back(CSubObj::GetFilename(v.vegetation));
    if (v.growing && IsChart()) {
        // Cover grows with the square root of the biomass scale and height with its power of 0.2:
        // a scale of 1.44 multiplies cover by 1.2 but height only by about 1.08.
        const double s = std::sqrt(v.biomassScale);
        const double cc = std::clamp(m_charts.At(v.dateAttr, v.canopyCoverAttr, v.daysGrowing) * s / 100, 0.0, 1.0);
        gap = 1 - cc;
        // liveBiomass already includes the perennial cohorts, so they are taken off here to leave
        // the chart's own mass; PerennialValues adds theirs with their own heights.
        const double m = live - (m_state.loaded ? m_state.LiveCohortSum("TOTAL_ALL_LIVE", nullptr) : 0);
        liveGap = 1 - m_charts.At(v.dateAttr, v.liveSurfCoverAttr, v.tableDay) * s / 100;
        roots = v.biomassScale * m_charts.At(v.dateAttr, v.rootMassAttr, v.tableDay);
        h = m_charts.At(v.dateAttr, v.fallHeightAttr, v.tableDay) * std::pow(v.biomassScale, 0.2);
        // Summed in inches, the perennial state's unit of height.
        heightSum = m * UnitConvertValue(h, "U_FOOT", "U_INCH");
        if (v.maxFallHeight > kZeroBelow && h > 0) ridgeSum = std::pow(h / v.maxFallHeight, 0.3) * m_carry.ridgeMax * m;
        double nTerm = m_carry.nBase;
        if (m_carry.retardClass <= 6.5) {
            const double ratio = v.maxCanopy / 100 > kZeroBelow ? std::clamp(cc / (v.maxCanopy / 100), 0.0, 1.0) : 1.0;
            nTerm = m_carry.nBase * std::pow(ratio, 2.5);
        }
        nSum = std::pow(std::max(0.0, nTerm), e);
    }
    double harvestState = 0, deadHeight = 0;
    if (m_state.loaded) {
        PerennialValues(gap, liveGap, heightSum, ridgeSum, nSum, liveHeightSum, roots, total, names);
        harvestState = v.forageRemoval->onOffCode;
        deadHeight = m_state.standingHeight;
    }
    std::string namesText;
    for (const std::string& name : names) namesText += name + ";";
    const double liveHeight = live > kZeroBelow ? liveHeightSum / live : 0;
    double canopy = (1 - gap) * 100;
    double liveSurf = (1 - liveGap) * 100;
    double roughness = std::pow(nSum, 1 / e);
    double ridge = 0;
    // Without live mass the average can't be formed: h keeps the chart height, which is already in
    // feet, and the ridge height stays 0.
    if (live > kZeroBelow) {
        h = UnitConvertValue(heightSum / live, "U_INCH", "U_FOOT");
        ridge = ridgeSum / live;
    }
    DayValues values;
    // With neither live mass nor roots there is no uptake, and the biomass remembered by PUptake
    // is left unchanged.
    if (live + roots > kZeroBelow) {
        canopy = std::clamp(canopy, 0.0, 100.0);
        liveSurf = std::clamp(liveSurf, 0.0, 100.0);
        roots = std::max(0.0, roots);
        h = std::max(0.0, h);
        roughness = std::max(0.0, roughness);
        values.pUptake = PUptake(roots);
    }
    // Walk asks for this on one chosen day of a rotation; the values go to the carry as the
    // starting vegetation and are also stored as that day's output.
    if (startValues) {
        m_carry.initCanopyCover = canopy;
        m_carry.initCanopyHeight = h;
        m_carry.initRootMass = roots;
        m_carry.initVegetationN = roughness;
        m_carry.initRidgeHeight = ridge;
    }
    values.canopy = canopy;
    values.liveSurf = liveSurf;
    values.height = h;
    values.roots = roots;
    values.total = total;
    values.harvestState = harvestState;
    values.liveHeight = liveHeight;
    values.deadHeight = deadHeight;
    values.ridge = ridge;
    values.roughness = roughness;
    values.retardClass = m_carry.retardClass;
    values.names = namesText;
    Store(work, values, simDay, out);
}

// Uptake follows the day's gain in live mass plus the root mass in the depth fraction for 15. A
// rise from 2000 to 2300 at 0.003 per pound gives 0.9, and a fall gives 0.
double CVegWalk::PUptake(double roots) {
    const CVegInstance& v = m_instance;
    const double biomass = CumulativeDepthFraction(15) * (roots * kRootBiomassFactor) + v.liveBiomass;
    double uptake = 0;
    if (biomass > m_carry.previousTotalBiomass)
        uptake = ValueOr(v.vegetation ? GetParam("VEG_P_UPTAKE_PER_LB_BIOMASS_GROWTH", v.vegetation) : nullptr, 0,
                         nullptr, 0) *
                 (biomass - m_carry.previousTotalBiomass);
    // Updated on a fall as well, so regrowth after a cut counts as new growth from the lower
    // level.
    m_carry.previousTotalBiomass = biomass;
    return uptake;
}

void CVegWalk::Store(const DayWork& work, const DayValues& values, int row, CVegDaySeries& out) {
    auto put = [&](int output, double value) { out.Numbers(output)[row] = value; };
    put(kVegRidgeHeight, values.ridge);
    put(kVegVegetationN, values.roughness);
    put(kVegRetardClass, values.retardClass);
    put(kVegCanopyCover, values.canopy);
    put(kVegLiveSurfCover, values.liveSurf);
    put(kVegCanopyHeight, values.height);
    put(kVegRootMass, values.roots);
    put(kVegLiveBiomass, m_instance.liveBiomass);
    const double shade = m_state.shadingFactor;
    // A shading factor of practically 0, or one above 1, is written as 1, the value for no
    // shading.
    put(kVegBirthShadeFrac, shade > kZeroBelow && shade < 1.00001 ? shade : 1);
    put(kVegBirthRate, m_state.todayShootBirth > 0 ? m_state.todayShootBirth : 0);
    put(kVegTotalLiveAboveground, values.total);
    put(kVegPerennRemovalRate, work.perennRemoval);
    put(kVegStandardRemovalRate, work.standardRemoval);
    put(kVegLiveHarvestRate, work.liveHarvest);
    put(kVegResHarvestRate, work.resHarvest);
    put(kVegTotalHarvestRate, work.liveHarvest + work.resHarvest);
    put(kVegHarvestOnOff, values.harvestState);
    put(kVegLiveHeight, values.liveHeight);
    put(kVegLiveHeightPreForage, work.preForage);
    put(kVegResHeight, values.deadHeight);
    put(kVegRayHeight, work.ray);
    put(kVegTargetRayHeight, work.targetRay);
    put(kVegForageRemovalAge, work.removalAge);
    put(kVegForageShortfall, work.shortfall < 0.01 ? 0 : work.shortfall);
    put(kVegPUptake, values.pUptake);
    out.Texts(kVegLiveNames)[row] = values.names;
    // The residue texts are the outputs from kVegResStanding to the end of the list, so an output
    // added in that range is filled from work.texts too.
    for (int t = kVegResStanding; t < kVegTextCount; ++t) out.Texts(t)[row] = work.texts[t];
}

// A null vegetation gives zeros, which CombineCombo turns into a height and live cover of 0
// instead of dividing by them.
ChartReferences CVegWalk::ReferencesOf(CSubObj* vegetation) {
    ChartReferences references;
    if (!vegetation) return references;
    CAttr* biomass = GetParam("VEG_BIOMASS", vegetation);
    CAttr* height = GetParam("FALL_HEIGHT", vegetation);
    references.largestBiomass = std::max(0.0, CChartTables::Largest(biomass, nullptr));
    references.peakBiomass = ModVegLowPointMax(vegetation, biomass);
    references.largestHeight = std::max(0.0, CChartTables::Largest(height, nullptr));
    references.peakHeight = ModVegLowPointMax(vegetation, height);
    references.peakRootMass = ModVegLowPointMax(vegetation, GetParam("ROOT_MASS", vegetation));
    return references;
}

void CVegWalk::CheckDateOrder(CAttr* dates) {
    // Started on many days of many passes, a chart is checked once per run.
    if (dates && VegFirstInRun("ERR_DATE_INVALID " + CSubObj::GetFilename(dates->GetOwnerObj())))
        AttrCheckDateOrder(dates);
}

double CVegWalk::MaxCanopyOf(CSubObj* values) {
    auto found = m_maxCanopies.find(values);
    if (found != m_maxCanopies.end()) return found->second;
    // Not an input: a change of the maximum alone does not run the walk again.
    CAttr* max = UnrecordedParam(values, "VEG_CANOPY_MASS_OVERALL_MAX_CANOPY");
    return m_maxCanopies[values] = ValueOr(max, 0, "U_PERCENT", 0);
}

// Works out a combination's day with one set of chart references for all live mass, unlike
// Combine, which treats each named stand on its own. Returns false when a growing chart has no
// senescence object, and Walk then stops with 0.
bool CVegWalk::CombineCombo(const DayWork& work, int d, CVegDaySeries& out) {
    CVegInstance& v = m_instance;
    const double live = v.liveBiomass;
    DayValues values;
    values.total = live;
    double& canopy = values.canopy;
    double& liveSurf = values.liveSurf;
    double& h = values.height;
    double& roots = values.roots;
    CSubObj* canopyValues = nullptr;
    if (v.growing && IsChart()) {
        const double s = v.biomassScale;
        liveSurf = m_charts.At(v.dateAttr, v.liveSurfCoverAttr, v.tableDay) * std::sqrt(s);
        canopy = m_charts.At(v.dateAttr, v.canopyCoverAttr, v.daysGrowing) * std::sqrt(s);
        roots = m_charts.At(v.dateAttr, v.rootMassAttr, v.tableDay) * s;
        h = m_charts.At(v.dateAttr, v.fallHeightAttr, v.tableDay) * std::pow(s, 0.2);
        CSubObj* senescence = GetParamPtr("VEG_SENESCE_PTR", v.vegetation);
        if (!senescence) {
            AppMessageBox("MB_VEG_NO_SENESCENCE", CSubObj::GetFilename(v.vegetation).c_str(), nullptr,
                          MSG_ONCE_PER_ARGS, 0);
            return false;
        }
        canopyValues = GetParamPtr("VEG_SENES_CANOPY_MASS_VALUES_PTR", senescence);
    }
    // With entries present the height and live cover from the chart are replaced by values from
    // the total live mass, which includes the chart's. The canopy is replaced only if a
    // canopy-mass object was found, and the roots are added to the chart's.
    if (m_state.EntryCount() > 0) {
        CModVegObj& state = m_state;
        if (v.growing && IsPerennial()) {
            values.total = state.storageMass + live;
            canopyValues =
                state.perennialObj ? GetParamPtr("VEG_PERENN_CANOPY_MASS_VALUES_PTR", state.perennialObj) : nullptr;
        }
        if (canopyValues)
            canopy = std::min(MaxCanopyOf(canopyValues),
                              VegInstanceCanopyFromMass(canopyValues, v.daysGrowing, live, &v, 0));
        double rootMass = 0;
        for (const auto& cohort : state.activeRootCohorts) rootMass += cohort.mass;
        for (const auto& cohort : state.woodyRootCohorts) rootMass += cohort.mass;
        for (const auto& slice : state.oldRootSlices) rootMass += slice.mass;
        roots += rootMass * v.biomassScale / kRootBiomassFactor;
        const ChartReferences& r = m_references;
        const double m = live;
        // With a peak of 1000 at 2 ft and a largest mass of 3000 at 4 ft, 500 gives 1 ft and 2000
        // gives 3 ft. Without peak roots the first line aims at the largest height instead, so 500
        // gives 2 ft.
        if (m < r.peakBiomass)
            h = r.peakRootMass > kZeroBelow && r.peakBiomass > kZeroBelow ? m / r.peakBiomass * r.peakHeight
                : r.largestBiomass > kZeroBelow                          ? m / r.peakBiomass * r.largestHeight
                                                                         : 0;
        else
            h = r.largestBiomass - r.peakBiomass > kZeroBelow
                    ? (m - r.peakBiomass) * (r.largestHeight - r.peakHeight) / (r.largestBiomass - r.peakBiomass) +
                          r.peakHeight
                    : 0;
        // maxLiveCover is a fraction, hence the 100: a maximum of 0.5 at half the largest biomass
        // gives 25 percent.
        liveSurf = r.largestBiomass > kZeroBelow ? v.maxLiveCover * 100 * m / r.largestBiomass : 0;
        values.harvestState = v.forageRemoval->onOffCode;
        double protectedMass = 0;
        for (const auto& cohort : state.liveCohorts) protectedMass += cohort.protectedMass;
        values.liveHeight = ModVegHeightForMass(state, m - protectedMass, 1.0);
        values.deadHeight = state.standingHeight;
    }
    if (live + roots > kZeroBelow) {
        canopy = std::clamp(canopy, 0.0, 100.0);
        roots = std::max(0.0, roots);
        h = std::max(0.0, h);
        values.pUptake = PUptake(roots);
    }
    Store(work, values, d, out);
    return true;
}

// Walks the days in order and returns 1 when done, 0 when a vegetation can't start or be combined.
// simDay is advanced for the caller, and the instance, its perennial state and the carry keep
// their end state, so a further walk can go on from there.
int CVegWalk::Walk(int days, int& simDay, bool write, bool rotation, CVegDaySeries* out) {
    if (m_state.energyUseTotal > kZeroBelow) m_state.energyUseTotal = 0;
    if (days < 0) return 1;
    m_days = days;
    size_t next = 0;
    // Past the last operation this returns days + 1, a day the loop doesn't reach. Operations
    // later than days are not run in this walk.
    auto nextDay = [&]() { return next < m_ops.size() ? m_ops[next].day : days + 1; };
    for (int d = 0; d <= days; ++d) {
        const int dayOfYear = PositiveMod(static_cast<long long>(m_firstOpDate) + d - 1, kYearDays);
        DayWork work;
        // The day's residue additions are zeroed before the operations, since a kill may already
        // add to them.
        for (auto& entry : m_state.entries) entry.standingAdd = entry.flatAdd = entry.activeRootResAdd = entry.woodyRootResAdd = 0;
        // Takes all operations that share the day, in list order, before any growth of that day.
        while (nextDay() == d) {
            if (!RunOperation(m_ops[next], d, work)) return 0;
            ++next;
        }
        // The extra step at d == days takes only operations. An operation that falls just past the
        // last day still starts or kills a stand for the next walk, but no growth or output
        // follows.
        if (d == days) break;

        double chartLive = 0;
        if (m_instance.growing && IsChart()) {
            // Exactly one of growth by chart, growth by perennial state or decay alone applies.
            // The chart branch includes the decay of earlier stands, so the last branch is only
            // for days without a growing stand.
            ChartGrowth(work, chartLive, dayOfYear);
        } else if (m_instance.growing && IsPerennial()) {
            PerennialGrowth(work, simDay);
        } else if (!m_instance.growing && m_state.EntryCount() > 0) {
            m_state.DecayDay(DecompLimit(simDay), dayOfYear);
            m_state.DailyTotals();
        }
        for (auto& entry : m_state.entries) ++entry.entryKey;

        if (m_state.EntryCount() > 0) PerennialBookkeeping(work, d, simDay);
        // Formed after the bookkeeping so that the day's removal is already taken off the cohorts;
        // the combining steps below read it.
        m_instance.liveBiomass = m_state.LiveCohortSum("TOTAL_ALL_LIVE", nullptr) + chartLive;
        if (ForCombo()) {
            if (out && !CombineCombo(work, d, *out)) return 0;
        } else if (write && out) {
            Combine(work, rotation && d == m_source.startValuesDay, simDay, *out);
        }

        // The table day starts over after the length of the walk: in a walk of 730 days, 729 is
        // followed by 0. daysGrowing has no such wrap and counts only while a stand grows.
        if (++m_instance.tableDay >= days) m_instance.tableDay -= days;
        if (m_instance.growing) ++m_instance.daysGrowing;
        if (++simDay >= m_simDays) {
            // Without a rotation the walk ends at the last simulated day, and operations after it
            // are not taken. In a rotation simDay returns to the start and output rows there are
            // written again.
            if (!rotation) return 1;
            simDay -= m_simDays;
        }
    }
    return 1;
}

}  // namespace

CVegDaySeries::CVegDaySeries(int days) : m_days(std::max(0, days)) {
    for (auto& column : m_numbers) column.assign(m_days, 0.0);
    for (auto& column : m_texts) column.assign(m_days, std::string());
}

// Row numbers wrap at both ends of the copy: in a series of 10, three rows from 8 to 3 copy 8, 9
// and 0 to 3, 4 and 5. Rows are copied one at a time, so overlapping ranges read rows already
// replaced.
void CVegDaySeries::CopyRows(int from, int to, int count) {
    if (m_days < 1) return;
    for (int k = 0; k < count; ++k) {
        const int source = PositiveMod(static_cast<long long>(from) + k, m_days);
        const int target = PositiveMod(static_cast<long long>(to) + k, m_days);
        for (auto& column : m_numbers) column[target] = column[source];
        for (auto& column : m_texts) column[target] = column[source];
    }
}

// Repeats one cycle of rows over the rest of the series. With 1000 days and a cycle of 365, one
// full copy follows the first cycle, then 270 rows fill the remainder. A cycle clearly longer than
// the series gives 0 cycles and copies nothing.
void CVegDaySeries::CopyCycle(int start, int cycle) {
    if (cycle < 1) return;
    const int cycles = (m_days + 1) / cycle;
    for (int k = 1; k < cycles; ++k) CopyRows(start, start + k * cycle, cycle);
    if (cycles >= 1 && m_days > cycles * cycle) CopyRows(start, start + cycles * cycle, m_days - cycles * cycle);
}

int SegSimDaysVegTimeline(const CVegWalkSource& source, CVegInstance& instance, int days, int& simDay,
                          int simDays, CVegWalkCarry& carry, bool write, bool rotation, CVegDaySeries* out) {
    CVegWalk walk(source, instance, carry, simDays);
    walk.ReadInputs();
    return walk.Walk(days, simDay, write, rotation, out);
}

int ManDaysVegTimeline(const CVegWalkSource& source, CVegInstance& instance, CVegWalkCarry& carry,
                       CVegDaySeries& out) {
    const int days = out.Days();
    CVegWalk walk(source, instance, carry, days);
    walk.ReadInputs();
    // Management day d is walked day d; the walk wraps past the last day only to take the
    // operations one step beyond it.
    int day = 0;
    // Passing rotation as true lets the day wrap to 0 after the last one instead of ending the
    // walk, so the step beyond it is still reached. The outputs are stored by the walked day.
    return walk.Walk(days, day, true, true, &out);
}

int WriteDayColumn(CAttr* attr, const CVegDaySeries& out, int output, bool text, int column) {
    if (!attr) return 0;
    if (!text) {
        CBulkWrite write(attr, nullptr);
        write.Column(column, out.Numbers(output));
        return write.Done();
    }
    const std::vector<std::string>& texts = out.Texts(output);
    // Rows beyond the shorter of the two lengths are left untouched.
    const int n = std::min(out.Days(), attr->Dims().GetSize(0));
    // A plain text attribute's texts are compared where they are held.
    const bool held = typeid(*attr) == typeid(CStrAttr) && !attr->GetRefact();
    const CStringArray* stored = held ? &static_cast<CStrAttr*>(attr)->Texts() : nullptr;
    int result = 0;
    for (int d = 0; d < n; ++d) {
        const int index = attr->FlatIndex(d, column);
        const bool same = stored && index >= 0 && index < stored->GetSize() ? (*stored)[index] == texts[d]
                                                                             : attr->GetStr(index) == texts[d];
        // Only texts that differ are written, so an unchanged column returns 0 and counts as no
        // change.
        if (!same) result |= attr->SetStr(texts[d].c_str(), d, column, kVariantInterval, nullptr) > 0;
    }
    return result;
}

CPerennialMeasures PerennialMeasuresOf(const CModVegObj& state) {
    // The order is live mass, live roots, standing and flat residue. PerennialLargestChange
    // compares by position, so both sides must come from this function.
    return {{state.LiveCohortSum("TOTAL_ALL_LIVE", nullptr),
             state.RootCohortSum("ACTIVE_ALL_LIVE", nullptr) + state.RootCohortSum("WOODY_ALL_LIVE", nullptr),
             state.standingTotal, state.flatTotal}};
}

double PerennialLargestChange(const CPerennialMeasures& previous, const CPerennialMeasures& current) {
    double largest = 0;
    for (int k = 0; k < 4; ++k) {
        // The change is in percent of the previous value: 2000 to 1900 gives 5. At previous values
        // of 1 or less the division is skipped so that near-zero pools don't blow up the result;
        // 0.5 to 0.6 gives 10.
        double change = std::fabs(previous.values[k] - current.values[k]) * 100;
        if (previous.values[k] > 1) change /= previous.values[k];
        largest = std::max(largest, change);
    }
    return largest;
}
