// The three run functions of the perennial sub-object: each loads its own growth state, runs the
// core and turns the run's daily record into its daily outputs, derived series and averages.
#include <algorithm>
#include "science/common/constants.h"
#include <cfloat>
#include <cmath>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/float_array.h"
#include "framework/catalog/fn.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"
#include "science/common/day_columns.h"
#include "science/common/slope_params.h"
#include "science/vegetation/perennial/modveg.h"
#include "science/vegetation/perennial/modveg_growth.h"
#include "science/vegetation/perennial/modveg_run.h"
#include "science/vegetation/perennial/perenn_output.h"

namespace {

// The three names must match the texts in the core's RunKindOf exactly. A name that differs is not
// refused there: it runs without any of the steps special to a kind.
constexpr const char* kIdealRun = "MODVEG_IDEAL_RUN";
constexpr const char* kPotentialRun = "MODVEG_POT_FORAGE_RUN";
constexpr const char* kActualRun = "MODVEG_ACTUAL_RUN";

// The unit names say what unit the run's numbers are in when they are handed to the stores.
constexpr const char* kMass = "U_POUND_P_AC";
constexpr const char* kRate = "U_LB_P_AC_DAY";
constexpr const char* kHeight = "U_INCH";
constexpr const char* kFraction = "U_FRACTION";
constexpr const char* kDays = "U_DAYS";
/// Values stored as the series holds them, in the output's catalog unit.
constexpr const char* kPlain = nullptr;

/// The ratio of all the roots to those in the top four inches.
constexpr double kRootsPerTop4In = 1.65;

using CDoubleSeries = CModVegSeries<double> CModVegOutputObj::*;
using CIntSeries = CModVegSeries<int> CModVegOutputObj::*;

// The series is held as a pointer to a member, so one constant table serves whatever record a run
// fills: record.*series picks the data when it is stored.
struct CSeriesOutput {
    const char* name;
    CDoubleSeries series;
    const char* unit;
};

// Separate from CSeriesOutput only because a pointer to an int series is a different type; both
// kinds go through the same Series template.
struct CIntOutput {
    const char* name;
    CIntSeries series;
    const char* unit;
};

// One table drives both the search for the outputs and their storing, so a plain daily series
// needs no more than a row here. Outputs that are derived, single or of whole numbers are named in
// the run function instead.
constexpr CSeriesOutput kIdealSeries[] = {
    {"MODVEG_IDEAL_LAMBDA_S", &CModVegOutputObj::lambdaS, kPlain},
    {"MODVEG_IDEAL_SHOOT_PORTION", &CModVegOutputObj::shootPortion, kPlain},
    {"MODVEG_IDEAL_BIRTH_RATE", &CModVegOutputObj::birthRate, kRate},
    {"MODVEG_IDEAL_DEATH_RATE", &CModVegOutputObj::deathRate, kRate},
    {"MODVEG_IDEAL_SHOOT_ROOT_RATIO", &CModVegOutputObj::shootRootRatio, kPlain},
    {"MODVEG_IDEAL_ROOT_BIRTH_RATE", &CModVegOutputObj::rootBirthRate, kRate},
    {"MODVEG_IDEAL_ROOT_DEATH_RATE", &CModVegOutputObj::rootDeathRate, kRate},
    {"MODVEG_IDEAL_RAY_END_HEIGHT", &CModVegOutputObj::rayEndHtSeries, kPlain},
    {"MODVEG_IDEAL_FRAC_STEM_REMAINING", &CModVegOutputObj::stemRemaining, kPlain},
    {"MODVEG_IDEAL_DECOMP_LIMIT", &CModVegOutputObj::decompLimitSeries, kPlain},
    {"MODVEG_IDEAL_BIRTH_SHADING_ADJUST", &CModVegOutputObj::birthShadingAdjust, kFraction},
    {"MODVEG_IDEAL_LIFESPAN_SHADING_ADJUST", &CModVegOutputObj::lifespanShadingAdjust, kFraction},
    {"MODVEG_IDEAL_STORAGE_BIOMASS", &CModVegOutputObj::storageBiomass, kMass},
    {"MODVEG_IDEAL_LIVE_ABOVEGROUND_BIOMASS", &CModVegOutputObj::liveAbovegroundBiomass, kMass},
    {"MODVEG_IDEAL_STANDING_RESIDUE_MASS", &CModVegOutputObj::standingResidue, kMass},
    {"MODVEG_IDEAL_FLAT_RESIDUE_MASS", &CModVegOutputObj::flatResidue, kMass},
    {"MODVEG_IDEAL_ACTIVE_ROOTS", &CModVegOutputObj::activeRoots, kMass},
    {"MODVEG_IDEAL_WOODY_ROOTS", &CModVegOutputObj::woodyRoots, kMass},
    {"MODVEG_IDEAL_AVG_LIVE_AGE", &CModVegOutputObj::avgLiveAge, kPlain},
};

// Stored for at most one year. The forage rate here is the live forage alone; the standing residue
// that a cut takes is not part of it.
constexpr CSeriesOutput kPotentialSeries[] = {
    {"MODVEG_POT_LIVE_ABOVEGROUND_BIOMASS", &CModVegOutputObj::liveAbovegroundBiomass, kMass},
    {"MODVEG_POT_STORAGE_BIOMASS", &CModVegOutputObj::storageBiomass, kMass},
    {"MODVEG_POT_BIRTH_RATE", &CModVegOutputObj::birthRate, kRate},
    {"MODVEG_POT_FORAGE_RATE", &CModVegOutputObj::liveForageRate, kRate},
    {"MODVEG_POT_STANDING_RESIDUE_MASS", &CModVegOutputObj::standingResidue, kMass},
    {"MODVEG_POT_FLAT_RESIDUE_MASS", &CModVegOutputObj::flatResidue, kMass},
    {"MODVEG_POT_HEIGHT", &CModVegOutputObj::height, kHeight},
    {"MODVEG_POT_RAY_END_HEIGHT", &CModVegOutputObj::rayEndHtSeries, kPlain},
    {"MODVEG_POT_TARGET_RAY_END_HEIGHT", &CModVegOutputObj::targetRayEndHtSeries, kPlain},
};

// Unlike the ideal and potential tables, these series are stored for every day of the run and not
// just for a first year.
constexpr CSeriesOutput kActualSeries[] = {
    {"MODVEG_ACTUAL_LAMBDA_S", &CModVegOutputObj::lambdaS, kPlain},
    {"MODVEG_ACTUAL_BIRTH_RATE", &CModVegOutputObj::birthRate, kRate},
    {"MODVEG_ACTUAL_DEATH_RATE", &CModVegOutputObj::deathRate, kRate},
    {"MODVEG_ROOT_DEATH_RATE", &CModVegOutputObj::rootDeathRate, kRate},
    {"MODVEG_ACTUAL_RAY_END_HEIGHT", &CModVegOutputObj::rayEndHtSeries, kPlain},
    {"MODVEG_ACTUAL_TARGET_RAY_END_HEIGHT", &CModVegOutputObj::targetRayEndHtSeries, kPlain},
    {"MODVEG_BIRTH_SHADING_ADJUST", &CModVegOutputObj::birthShadingAdjust, kFraction},
    {"MODVEG_LIFESPAN_SHADING_ADJUST", &CModVegOutputObj::lifespanShadingAdjust, kFraction},
    {"MODVEG_LIVE_FORAGE_RATE", &CModVegOutputObj::liveForageRate, kRate},
    {"MODVEG_RES_FORAGE_RATE", &CModVegOutputObj::residueForageRate, kRate},
    {"MODVEG_FORAGE_LOSS_RATE", &CModVegOutputObj::forageLossRate, kRate},
    {"MODVEG_STORAGE_BIOMASS", &CModVegOutputObj::storageBiomass, kMass},
    {"MODVEG_LIVE_ABOVEGROUND_BIOMASS", &CModVegOutputObj::liveAbovegroundBiomass, kMass},
    {"MODVEG_AFFECTED_LIVE_ABOVEGROUND_BIOMASS", &CModVegOutputObj::affectedLive, kMass},
    {"MODVEG_HEIGHT", &CModVegOutputObj::height, kHeight},
    {"MODVEG_AFFECTED_LIVE_HEIGHT", &CModVegOutputObj::affectedLiveHeight, kHeight},
    {"MODVEG_TOTAL_STANDING_RES_HEIGHT", &CModVegOutputObj::totalStandingResHeight, kHeight},
    {"MODVEG_STANDING_RES_HEIGHT", &CModVegOutputObj::standingResHeight, kHeight},
    {"MODVEG_STANDING_RESIDUE_MASS", &CModVegOutputObj::standingResidue, kMass},
    {"MODVEG_AFFRECTED_STANDING_RESIDUE_MASS", &CModVegOutputObj::affectedStandingResidue, kMass},
    {"MODVEG_FLAT_RESIDUE_MASS", &CModVegOutputObj::flatResidue, kMass},
    {"MODVEG_ROOT_RESIDUE_MASS", &CModVegOutputObj::rootResidue, kMass},
    {"MODVEG_ACTIVE_ROOT_RESIDUE_MASS", &CModVegOutputObj::activeRootResidueSeries, kMass},
    {"MODVEG_WOODY_ROOT_RESIDUE_MASS", &CModVegOutputObj::woodyRootResidueSeries, kMass},
    {"MODVEG_SURF_RES_ADD_RATE", &CModVegOutputObj::surfResAddRate, kRate},
    {"MODVEG_ACTIVE_ROOTMASS", &CModVegOutputObj::activeRoots, kMass},
    {"MODVEG_WOODY_ROOTMASS", &CModVegOutputObj::woodyRoots, kMass},
    {"MODVEG_ACTUAL_AVG_LIVE_AGE", &CModVegOutputObj::avgLiveAge, kPlain},
    {"MODVEG_ACTUAL_DAILY_FORAGE_SHORTFALL", &CModVegOutputObj::forageShortfall, kRate},
    {"MODVEG_ACTUAL_DAILY_FORAGE_AGE", &CModVegOutputObj::forageAge, kPlain},
    {"MODVEG_ACTUAL_STAND_RES_TRAMPLED", &CModVegOutputObj::standTrampledSeries, kRate},
};

constexpr CIntOutput kActualIntSeries[] = {
    {"MODVEG_ADJUSTED_LIFESPAN", &CModVegOutputObj::adjustedLifespan, kDays},
    {"MODVEG_HARV_PERIOD_ON_OFF", &CModVegOutputObj::harvestOn, kPlain},
};

/// The inputs of the actual run's forage operations and start values: read here so that a change
/// of any of them runs the function again (the core reads them unrecorded).
constexpr const char* kActualInputs[] = {
    "VEG_PERENN_FORAGE_OP_DATE", "VEG_PERENN_FORAGE_CHOICE", "VEG_PERENN_OP_FORAGE_RATE",
    "VEG_PERENN_FORAGE_SEASON", "VEG_PERENN_FORAGE_STARTHT", "VEG_PERENN_FORAGE_ENDHT",
    "VEG_PERENN_FORAGE_DURON", "VEG_PERENN_FORAGE_DUROFF", "VEG_PERENN_PORTION_LIVE_REQUIRED",
    "VEG_PERENN_POST_FORAGE_CLIP_HT", "MODVEG_HAYING_ENERGY_USE", "MODVEG_CLIPPING_ENERGY_USE",
    "VEG_PERENN_PORTION_AVAIL_UNAFFECTED", "VEG_PERENN_PORTION_AFFECTED_TO_SURF_RES",
    "VEG_PERENN_PORTION_STAND_TO_SURF_RES", "VEG_PERENN_PORTION_AFFECTED_TO_STAND_RES",
    "VEG_PERENN_PORTION_FORAGE_TO_SURF_RES", "VEG_PERENN_PORTION_AFFECTED_TO_EXTERNAL",
    "VEG_PERENN_FORAGE_PORTION_FLAT_RES_LEFT", "VEG_PERENN_STARTMASS", "VEG_PERENN_USEPORTION",
    "VEG_PERENN_MIN_HT_FULL_REMOVAL", "MODVEG_START_LIVE_ABOVEGROUND_BIOMASS", "MODVEG_START_STORAGE_BIOMASS",
    "MODVEG_START_ROOTMASS", "MODVEG_START_OLD_ROOTMASS"};

/// Stores a run's outputs, found or created before the run reads its first input (creating one
/// binds it, and a binding from inside the run would forget what the run had read), each value
/// checked.
class CRunOutputs {
public:
    // The order of use is to find every output, then store, then call Finish once at the end. Only
    // the pointers are kept, so the sub-object and the name must outlive this object.
    CRunOutputs(CSubObj* perennial, const char* runName) : m_perennial(perennial), m_runName(runName) {}

    // The name is kept as a view of the caller's text, not as a copy; the run functions pass
    // string literals, which last long enough.
    void Find(const char* name) { m_outputs.emplace_back(name, FnOutput(name, m_perennial)); }
    template <class Table>
    void FindAll(const Table& table) {
        // Needs only a name member in the rows, so it takes both the double and the int tables.
        for (const auto& output : table) Find(output.name);
    }
    /// The first days values of a series.
    template <class T>
    void Series(const char* name, const CModVegSeries<T>& series, int days, const char* unit) {
        // The caller must keep days within the length of the series; there is no check here.
        CFloatArray values(days);
        for (int d = 0; d < days; ++d) values[d] = static_cast<double>(series[d]);
        Store(name, values, unit);
    }
    void Store(const char* name, CFloatArray& values, const char* unit) {
        CAttr* attr = Output(name);
        // A name that was never passed to Find is skipped without a message, so a new output needs
        // its Find as well as its store.
        if (!attr) return;
        // The checked values are written back into the caller's array, so the array may differ
        // after the call.
        for (double& value : values) value = m_check(value);
        // Stores no more than the shorter of the two: 365 values for an attribute of 100 rows fill
        // just those 100.
        m_result |= WriteValues(attr, values.GetData(), std::min(values.GetSize(), attr->GetCount()), unit);
    }
    /// Entry 0 of an output; held marks it as holding a stored value.
    void Single(const char* name, double value, const char* unit, bool held = false) {
        CAttr* attr = Output(name);
        // An entry of a series of the run's days exists only with the days.
        if (!attr || attr->GetCount() < 1) return;
        m_result |= attr->SetFloat(m_check(value), 0, 0, kVariantInterval, unit);
        if (held) attr->SetStoredData(true);
    }
    /// The OR of the stores, after reporting any value that was not a number.
    int Finish() {
        // Has to come after the last store, as a value checked later would be missing from the
        // report.
        m_check.Report("MB_MODVEG_RUN_NOT_FINITE", m_runName, CSubObj::GetFilename(m_perennial).c_str());
        return m_result;
    }

private:
    CAttr* Output(const char* name) const {
        // Compares the text of the names and not their addresses, so the same name written in two
        // places is found.
        for (const auto& [found, attr] : m_outputs)
            if (found == name) return attr;
        return nullptr;
    }
    CSubObj* m_perennial;
    const char* m_runName;
    std::vector<std::pair<std::string_view, CAttr*>> m_outputs;
    // Gathers the return values of all stores bit by bit; it stays 0 as long as each of them
    // returns 0.
    int m_result = 0;
    CFiniteGuard m_check;
};

double Sum(const CModVegSeries<double>& series, int days) {
    // Covers only the first days entries, so a caller can limit a longer series to one year. Days
    // that hold the no-value marker add nothing.
    double sum = 0;
    for (int d = 0; d < days; ++d)
        if (series[d] != kNoValueFloat) sum += series[d];
    return sum;
}

/// Sum over length; 0 for an empty series.
double Mean(const CModVegSeries<double>& series, int days) {
    // Divides by all the days, so a day without a value counts as 0: 10, no value and 20 give 30 /
    // 3 = 10.
    return days > 0 ? Sum(series, days) / days : 0;
}

/// An annual average: the run's total over its years, 0 without years to divide by.
double PerYear(double total, int years) {
    // For example, 9000 lb/ac over 3 years gives 3000.
    return years > 0 ? total / years : 0;
}

/// A fresh growth state of the run; false when no vegetation is behind the sub-object.
bool LoadRun(CSubObj* perennial, const char* runName, CModVegObj& state, CModVegOutputObj& record) {
    // The load has to come first: the test for vegetation and the length of the record both read
    // what it leaves in the state.
    state.Load(perennial, runName, 1);
    if (!state.vegetationObj) return false;
    record.SetSize(state.runLength);
    // Without this flag the core would step through the days but record none of them, and the
    // outputs would have nothing to show.
    record.written = 1;
    CFloatArray netProd;
    if (CAttr* attr = GetParam("MODVEG_IDEAL_NET_PROD_POT", perennial)) netProd.ReadAttr(attr, kRate);
    for (int day = 0; day < kModVegDaysInYear; ++day) {
        // A missing parameter or a day past its end gives no production. The no-value marker is
        // also turned into 0, so that it cannot enter the growth as a huge number.
        const double value = day < netProd.GetSize() ? netProd[day] : 0;
        state.netProdSeries[day] = value == kNoValueFloat ? 0 : value;
    }
    return true;
}

}  // namespace

int FnModVegIdealRun(CAttr*, CSubObj* perennial) {
    const CPerennRunScope scope(reinterpret_cast<const void*>(&FnModVegIdealRun), perennial);
    // A nested call ends here with 0, before it finds an output or loads a state.
    if (scope.Nested()) return 0;
    CRunOutputs out(perennial, kIdealRun);
    out.FindAll(kIdealSeries);
    // These outputs are not plain series of doubles from the record: they are worked out below,
    // hold a single value or come from a series of whole numbers. Each name must match its store
    // below.
    for (const char* name : {"MODVEG_IDEAL_ADJUSTED_LIFESPAN", "MODVEG_IDEAL_HEIGHT", "MODVEG_IDEAL_ROOTS",
                             "MODVEG_IDEAL_ROOTS_TOP_4IN", "MODVEG_IDEAL_BIOMASS_AT_POT_HT",
                             "MODVEG_AVG_ANN_IDEAL_BIOMASS_PROD", "MODVEG_AVG_IDEAL_RESIDUE_MASS"})
        out.Find(name);
    CModVegObj state;
    CModVegOutputObj record;
    if (!LoadRun(perennial, kIdealRun, state, record)) return 0;
    // With no removal object, RecordDay takes its short path: the surface additions are the day's
    // shoot death alone, and shortfall and trampling are 0.
    ModVegRunCore(perennial, state, nullptr, record, kIdealRun);

    // At most one year is stored. The length of birthRate stands for that of all the series, which
    // are read up to the same day.
    const int days = std::min(kModVegDaysInYear, record.birthRate.GetSize());
    out.Single("MODVEG_IDEAL_BIOMASS_AT_POT_HT", state.MassBelowHeight(state.potCutHeight, 0), kMass);
    for (const CSeriesOutput& output : kIdealSeries) out.Series(output.name, record.*output.series, days, output.unit);
    out.Series("MODVEG_IDEAL_ADJUSTED_LIFESPAN", record.adjustedLifespan, days, kDays);
    CFloatArray height(days), roots(days), top(days);
    for (int d = 0; d < days; ++d) {
        // Worked out from the recorded masses with the state as the run leaves it, whereas
        // record.height was worked out day by day during the run.
        height[d] = ModVegHeightForMass(state, record.liveAbovegroundBiomass[d], 0);
        roots[d] = record.activeRoots[d] + record.woodyRoots[d];
        // For example, 3300 lb/ac of roots in all give 2000 in the top four inches.
        top[d] = roots[d] / kRootsPerTop4In;
    }
    out.Store("MODVEG_IDEAL_HEIGHT", height, kHeight);
    out.Store("MODVEG_IDEAL_ROOTS", roots, kMass);
    out.Store("MODVEG_IDEAL_ROOTS_TOP_4IN", top, kMass);
    // Each birth rate is a mass per day and each entry is one day, so the plain sum is already a
    // mass per acre.
    out.Single("MODVEG_AVG_ANN_IDEAL_BIOMASS_PROD", PerYear(Sum(record.birthRate, days), state.yearsToModel), kMass);
    // Standing and flat residue are averaged over the same days, so the sum of the two means is
    // the mean of the total: 1200 and 800 give 2000.
    out.Single("MODVEG_AVG_IDEAL_RESIDUE_MASS", Mean(record.standingResidue, days) + Mean(record.flatResidue, days),
               kMass);
    return out.Finish();
}

int FnModVegPotentialRun(CAttr*, CSubObj* perennial) {
    const CPerennRunScope scope(reinterpret_cast<const void*>(&FnModVegPotentialRun), perennial);
    if (scope.Nested()) return 0;
    CRunOutputs out(perennial, kPotentialRun);
    out.FindAll(kPotentialSeries);
    for (const char* name : {"MODVEG_POT_TOTAL_ABOVEGROUND_MASS", "MODVEG_AVG_ANN_POT_BIOMASS_PROD",
                             "MODVEG_AVG_ANN_POT_FORAGE_PROD", "MODVEG_AVG_POT_RESIDUE_MASS",
                             "MODVEG_PLATEAU_POT_LIVE_BIOMASS"})
        out.Find(name);
    CModVegObj state;
    CModVegOutputObj record;
    if (!LoadRun(perennial, kPotentialRun, state, record)) return 0;
    CModVegForageRemObj removal;
    // The potential run starts no forage operation, so the removal has to begin from cleared
    // settings; the core does not clear them itself.
    removal.ClearSettings();
    ModVegRunCore(perennial, state, &removal, record, kPotentialRun);

    const int days = std::min(kModVegDaysInYear, record.birthRate.GetSize());
    for (const CSeriesOutput& output : kPotentialSeries)
        out.Series(output.name, record.*output.series, days, output.unit);
    CFloatArray total(days);
    double cutLive = 0;
    int cuttingDays = 0;
    for (int d = 0; d < days; ++d) {
        total[d] = record.standingResidue[d] + record.liveAbovegroundBiomass[d];
        // A day with live forage is a day on which the stand was cut. Its live mass was recorded
        // after the cut, so cutLive adds up what the cuts left standing.
        if (record.liveForageRate[d] > kZeroBelow) {
            ++cuttingDays;
            cutLive += record.liveAbovegroundBiomass[d];
        }
    }
    out.Store("MODVEG_POT_TOTAL_ABOVEGROUND_MASS", total, kMass);
    const int years = state.yearsToModel;
    out.Single("MODVEG_AVG_ANN_POT_BIOMASS_PROD", PerYear(Sum(record.birthRate, days), years), kMass, true);
    // The yearly sum of the live mass that the cuts took; a year in which the stand never grows
    // above the cut height gives 0.
    out.Single("MODVEG_AVG_ANN_POT_FORAGE_PROD", PerYear(Sum(record.liveForageRate, days), years), kMass, true);
    out.Single("MODVEG_AVG_POT_RESIDUE_MASS", Mean(record.standingResidue, days) + Mean(record.flatResidue, days),
               kMass, true);
    // The mean live mass over the cutting days alone: 1500, 1600 and 1400 left on three such days
    // give 1500. If the stand was never cut the result is 0 and nothing is divided.
    out.Single("MODVEG_PLATEAU_POT_LIVE_BIOMASS", cuttingDays > 0 ? cutLive / cuttingDays : 0, kMass);
    return out.Finish();
}

// A mature stand goes through the core twice on the same state and removal object: first an ideal
// year to build up its pools, then the real days with their operations. Any other stand goes
// through once and is seeded on its start day. The daily series and the averages are both drawn
// from the second record alone.
int FnModVegActualRun(CAttr*, CSubObj* perennial) {
    const CPerennRunScope scope(reinterpret_cast<const void*>(&FnModVegActualRun), perennial);
    if (scope.Nested()) return 0;
    CRunOutputs out(perennial, kActualRun);
    out.FindAll(kActualSeries);
    out.FindAll(kActualIntSeries);
    for (const char* name :
         {"MODVEG_TOTAL_ROOTMASS", "MODVEG_TOTAL_STANDING", "MODVEG_AFFECTED_STANDING", "MODVEG_TOTAL_FORAGE_RATE",
          "MODVEG_ACTUAL_DAILY_FORAGE_QUALITY", "MODVEG_AVG_ANNUAL_FORAGE_PROD", "MODVEG_AVG_ANNUAL_FORAGE_LOSS",
          "MODVEG_AVG_ANNUAL_BIOMASS_PROD", "MODVEG_AVG_RESIDUE_MASS", "MODVEG_AVG_FORAGE_QUALITY",
          "MODVEG_AVG_FORAGE_AGE", "MODVEG_AVG_NUM_DAYS_FORAGE", "MODVEG_AVG_ANNUAL_FORAGE_SHORTFALL",
          "MODVEG_AVG_ANNUAL_TOTAL_ENERGY_USE"})
        out.Find(name);
    CModVegObj state;
    CModVegOutputObj record;
    if (!LoadRun(perennial, kActualRun, state, record)) return 0;
    // The returned parameters are dropped on purpose. The call is made because it records each one
    // as an input of this function.
    for (const char* name : kActualInputs) GetParam(name, perennial);
    // What the load read as it stood is an input too, recorded without bringing it up to date
    // from inside this run: a change of it runs the actual run again.
    for (const char* name : {"VEG_PERENN_MAX_LIVE_SURF_COVER", "MODVEG_STANDING_DECOMP_FRAC", "MODVEG_STEM_DECOMP_MULT",
                             "MODVEG_IDEAL_NET_PROD_POT"})
        if (CAttr* read = UnrecordedParam(perennial, name)) FnRecordInput(read);
    CModVegForageRemObj removal;
    removal.ClearSettings();
    if (state.isPerennial != 0 && state.treatAsMature != 0) {
        // A mature stand starts from the pools of one ideal year.
        CModVegOutputObj spinUp;
        // The spin-up writes into a record of its own, so that none of its days end up in the
        // actual run's series.
        spinUp.SetSize(kModVegDaysInYear);
        spinUp.written = 1;
        // Run under the ideal name, so the core applies no forage operation although it is given
        // the removal object. What carries over is the state, which is why this must come before
        // the actual run and must use the same object.
        ModVegRunCore(perennial, state, &removal, spinUp, kIdealRun);
    }
    // Set from the standing mass that the spin-up or the load left, and before the actual run,
    // which records its standing residue heights from this value.
    state.standingHeight = ModVegHeightForMass(state, state.standingTotal, 0);
    ModVegRunCore(perennial, state, &removal, record, kActualRun);

    // The whole run, not capped at a year as in the other two functions.
    const int days = record.birthRate.GetSize();
    // Without a date attribute no daily values are stored, but the averages further down still
    // cover all the days of the run.
    const int written = state.dateAttr ? days : 0;
    for (const CSeriesOutput& output : kActualSeries)
        out.Series(output.name, record.*output.series, written, output.unit);
    for (const CIntOutput& output : kActualIntSeries)
        out.Series(output.name, record.*output.series, written, output.unit);
    CFloatArray roots(written), standing(written), affected(written), forage(written), quality(written);
    for (int d = 0; d < written; ++d) {
        roots[d] = record.activeRoots[d] + record.woodyRoots[d];
        standing[d] = record.standingResidue[d] + record.liveAbovegroundBiomass[d];
        // The part of the stand that a removal can reach: standing residue and live mass, each
        // without its protected share.
        affected[d] = record.affectedStandingResidue[d] + record.affectedLive[d];
        forage[d] = record.liveForageRate[d] + record.residueForageRate[d];
        // The live share of the day's forage: 60 live and 20 residue give 0.75. A day without
        // forage gives 0 and no division.
        quality[d] = forage[d] > kZeroBelow ? record.liveForageRate[d] / forage[d] : 0;
    }
    out.Store("MODVEG_TOTAL_ROOTMASS", roots, kMass);
    out.Store("MODVEG_TOTAL_STANDING", standing, kMass);
    out.Store("MODVEG_AFFECTED_STANDING", affected, kMass);
    out.Store("MODVEG_TOTAL_FORAGE_RATE", forage, kRate);
    out.Store("MODVEG_ACTUAL_DAILY_FORAGE_QUALITY", quality, kPlain);

    // Each day's age is weighted by the forage taken that day, so days with large amounts count
    // for more. 100 lb/ac at 20 days and 50 at 35 give (2000 + 1750) / 150 = 25 days.
    double forageAgeMass = 0;
    for (int d = 0; d < days; ++d)
        forageAgeMass += (record.liveForageRate[d] + record.residueForageRate[d]) * record.forageAge[d];
    // Used twice below, as part of the total forage and as the numerator of the quality.
    const double liveForage = Sum(record.liveForageRate, days);
    const double totalForage = liveForage + Sum(record.residueForageRate, days);
    const int years = state.yearsToModel;
    out.Single("MODVEG_AVG_ANNUAL_FORAGE_PROD", PerYear(totalForage, years), kMass);
    out.Single("MODVEG_AVG_ANNUAL_FORAGE_LOSS", PerYear(Sum(record.forageLossRate, days), years), kMass);
    out.Single("MODVEG_AVG_ANNUAL_BIOMASS_PROD", PerYear(Sum(record.birthRate, days), years), kMass);
    out.Single("MODVEG_AVG_RESIDUE_MASS", Mean(record.standingResidue, days) + Mean(record.flatResidue, days), kMass);
    // Taken from the totals of the run and not as a mean of the daily qualities, so days without
    // forage do not pull it down.
    out.Single("MODVEG_AVG_FORAGE_QUALITY", totalForage > kZeroBelow ? liveForage / totalForage : 0, kPlain);
    out.Single("MODVEG_AVG_FORAGE_AGE", totalForage > kZeroBelow ? forageAgeMass / totalForage : 0, kPlain);
    // The next three are the whole run's totals, not divided by its years.
    out.Single("MODVEG_AVG_NUM_DAYS_FORAGE", removal.forageDays, kDays);
    // Shortfalls are daily rates, so their sum over the days is a mass per acre.
    out.Single("MODVEG_AVG_ANNUAL_FORAGE_SHORTFALL", Sum(record.forageShortfall, days), kMass);
    // The core sets this total to 0 at the start of each pass, so the energy of the spin-up or of
    // an earlier pass is not in it.
    out.Single("MODVEG_AVG_ANNUAL_TOTAL_ENERGY_USE", state.energyUseTotal, "U_DIESEL_GALLONS_P_ACRE");
    return out.Finish();
}
