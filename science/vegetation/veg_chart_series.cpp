// The biomass, residue and root columns of a growth chart entered directly. The residue
// columns decompose a day at a time between chart rows, with the stem curve moving standing
// residue to the flat residue as the stems decay.
#include "science/vegetation/veg_chart_series.h"
#include "science/common/constants.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <deque>
#include <limits>
#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/listing.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"
#include "science/common/values.h"
#include "science/management/management.h"
#include "science/vegetation/perennial/modveg_curves.h"
#include "science/vegetation/veg_params.h"

namespace {

// This choice gates FnVegBiomass and FnVegRootmass. The standing and flat residue columns are
// computed whatever the choice is.
constexpr const char* kEnterDirect = "VEG_CHOICE_WHERE_GET_VALUES_ENTER_DIRECT";
constexpr int kMaxFitPasses = 50;
/// Live plus standing at the peak within this share of the peak biomass ends the fit.
constexpr double kFitTolerance = 1e-4;
/// The largest factor one scale step raises the births by.
constexpr double kMaxScaleStep = 1.05;
/// Below this share of the largest canopy a modeled annual's first canopy counts as none.
constexpr double kNoStartCanopyShare = 0.05;

bool EntersChartDirectly(CSubObj* vegetation) {
    return GetParamStr("VEG_CHOICE_WHERE_GET_VALUES", vegetation, 0) == kEnterDirect;
}

// One day count per chart row, and the length of this vector sets the row count of the columns
// worked on here. Without a VEG_DATE parameter it is empty, and the callers then walk no rows.
std::vector<int> ChartDays(CSubObj* vegetation) {
    CAttr* dates = GetParam("VEG_DATE", vegetation);
    std::vector<int> days(dates ? dates->GetCount() : 0);
    for (size_t i = 0; i < days.size(); ++i) days[i] = dates->GetIntAt(static_cast<int>(i), 0);
    return days;
}

/// The first n rows of a chart column in unit; 0 on rows it lacks.
std::vector<double> ChartColumn(CSubObj* vegetation, const char* name, size_t n, const char* unit) {
    CAttr* attr = GetParam(name, vegetation);
    std::vector<double> values(n, 0.0);
    for (int i = 0, count = attr ? std::min(attr->GetCount(), static_cast<int>(n)) : 0; i < count; ++i)
        values[i] = attr->GetFloat(i, 0, kVariantInterval, unit);
    return values;
}

// The output's own row count limits what is written, so rows must exist before a value can land in
// them. Returns 0 when the output can't be had.
int WriteColumn(const char* name, CSubObj* vegetation, const std::vector<double>& values, const char* unit) {
    CAttr* output = FnOutput(name, vegetation);
    if (!output) return 0;
    const int n = std::min(output->GetCount(), static_cast<int>(values.size()));
    CFloatArray column(n);
    for (int i = 0; i < n; ++i) column[i] = values[i];
    return column.WriteAttr(n, output, 0, kVariantInterval, unit);
}

/// Each row's rate: the mean of the interval rates ending at it and starting at it.
std::vector<double> RowMeans(const std::vector<double>& intervalRates) {
    // intervalRates[i] belongs to the interval that ends at row i, so row i averages entries i and
    // i + 1. The last row has no following interval and averages with 0: rates 0, 4, 2 become 2,
    // 3, 1.
    const size_t n = intervalRates.size();
    std::vector<double> means(n);
    for (size_t i = 0; i < n; ++i) means[i] = (intervalRates[i] + (i + 1 < n ? intervalRates[i + 1] : 0)) / 2;
    return means;
}

double StemCurve(double stemFraction) {
    return PerennCurveValue(0, 0.5, 1, 0, 0.34, 1, stemFraction);
}

/// The chart rows of a modeled annual with the fit's fixed inputs.
struct CohortChart {
    // The references are not copies, so both vectors must outlive the struct. They must also be
    // the same length, because peakRow is found in biomass and then used to index days.
    const std::vector<int>& days;
    const std::vector<double>& biomass;
    const VegDecompInputs& decomp;
    // Share of the dying mass that goes straight to flat residue; the rest joins the standing
    // residue.
    double deathToFlat;
    double peakBiomass = 0;
    size_t peakRow = 0;
};

/// One walk of daily cohorts of the lifespan and birth scale. With fitting it stops at the peak
/// row, before storing it, unless live plus standing there meets the peak biomass. The rows it
/// does not reach keep biomass 0 and rates 0.
VegCohortGrowth WalkCohorts(const CohortChart& chart, int lifespan, double scale, bool fitting) {
    const std::vector<int>& days = chart.days;
    const size_t n = days.size();
    const VegDecompInputs& decomp = chart.decomp;
    VegCohortGrowth growth;
    growth.live.assign(n, 0.0);
    growth.toStanding.assign(n, 0.0);
    growth.toFlat.assign(n, 0.0);
    // Days from the first row to the peak row, over which the death ramp climbs.
    const int peakDays = days[chart.peakRow] - days[0];
    // One entry per day, newest at the front and oldest at the back, so the size of the queue is
    // the age of its oldest cohort in days, counting today.
    std::deque<double> cohorts;
    double standing = 0, stems = 1, previousBiomass = 0;
    int previousDay = days[0];
    for (size_t r = 0; r < n; ++r) {
        const int span = days[r] - previousDay;
        // The entered rise since the last row is spread evenly over the days between: 100 to 400
        // over 10 days at scale 1 is 30 a day. A decline gives zero births. The first row has span
        // 0, so its starting biomass is never born as a cohort.
        const double births = span > 0 ? std::max(0.0, (chart.biomass[r] - previousBiomass) * scale / span) : 0;
        double toStanding = 0, toFlat = 0, ramp = 1;
        for (int t = previousDay; t < days[r]; ++t) {
            // Before the peak only part of a dying cohort becomes residue, growing with the days
            // since the first row: with the peak 50 days in, day 25 gives 0.5. Rows after the peak
            // keep the 1 set at the start of the row.
            if (peakDays > 0 && t - days[0] < peakDays) ramp = static_cast<double>(t - days[0]) / peakDays;
            // A day with zero births still pushes an entry, since a cohort's age is its place in
            // the queue.
            cohorts.push_front(births);
            const double factor = decomp.Factor(t);
            const double decayed = standing * (1 - (1 - factor) * decomp.standingDecompFrac);
            // VegStemFallStep also ages stems, so it must run exactly once a day, and before
            // today's dead mass joins the standing residue. The fallen mass is not added to
            // toFlat; FnVegFlatRes works out that transfer itself.
            const double fallen = VegStemFallStep(stems, factor, decomp.stemDecompMult) * standing;
            standing = std::max(0.0, decayed - fallen);
            // Today's cohort is counted, so with a lifespan of 30 the 31st push removes the first
            // cohort and 30 stay alive. One push and at most one pop a day keep the queue from
            // outgrowing the lifespan.
            if (static_cast<int>(cohorts.size()) >= lifespan + 1) {
                const double dying = cohorts.back() * ramp;
                cohorts.pop_back();
                const double st = (1 - chart.deathToFlat) * dying;
                toStanding += st;
                toFlat += dying - st;
                // Newly dead mass has whole stems, so the stem fraction becomes a mass-weighted
                // mean: 10 new with 30 standing at 0.6 gives (10 + 18) / 40 = 0.7. This must come
                // before standing grows by st, and the guard avoids dividing by almost nothing.
                if (st + standing > kZeroBelow) stems = (st + standing * stems) / (st + standing);
                standing += st;
            }
        }
        double live = 0;
        for (double mass : cohorts)
            if (mass != kNoValueFloat) live += mass;
        if (r == chart.peakRow) {
            growth.peakTotal = live + standing;
            // The tolerance is relative to the modeled total, so a total of 10000 must come within
            // 1 of the entered peak. A fitting walk that passes here carries on through the
            // remaining rows, and its result is final.
            growth.converged = std::fabs(growth.peakTotal - chart.peakBiomass) <= std::fabs(growth.peakTotal) * kFitTolerance;
            if (fitting && !growth.converged) return growth;
        }
        // Births follow the entered biomass curve, not the modeled live mass.
        previousBiomass = chart.biomass[r];
        previousDay = days[r];
        growth.live[r] = live;
        if (span > 0) {
            growth.toStanding[r] = toStanding / span;
            growth.toFlat[r] = toFlat / span;
        }
    }
    return growth;
}

/// The simple path: biomass from canopy, every decline of it to the flat residue.
void SimpleGrowth(const std::vector<int>& days, const std::vector<double>& biomass, std::vector<double>& toFlat) {
    // Each decline becomes a daily rate on the row where it ends: 500 to 300 over 20 days puts 10
    // on the later row. Rises, and rows that share a day, leave 0.
    for (size_t i = 1; i < days.size(); ++i)
        if (biomass[i - 1] > biomass[i] && days[i] > days[i - 1])
            toFlat[i] = (biomass[i - 1] - biomass[i]) / (days[i] - days[i - 1]);
}

}  // namespace

double VegDecompInputs::Factor(int counter) const {
    // Only a full year of daily limits is used; an empty series falls back to the flat limit. The
    // result is the share of residue left after one day, so a limit of 0 gives 1 and nothing
    // decays.
    const double limit = dailyLimits.GetSize() == 365 ? dailyLimits[VegDecompLimitRow(counter, plantDate)] : flatLimit;
    return std::exp(-limit * decompCoeff);
}

int VegDecompLimitRow(int counter, int plantDate) {
    // Row 0 holds day 1 of the year, and remainder 0 is the last day, row 364. Counter 10 with
    // plant date 360 gives 370, day 5, row 4. Adding 365 before the second remainder keeps
    // negative sums in range.
    const int day = ((counter + plantDate) % 365 + 365) % 365;
    return day == 0 ? 364 : day - 1;
}

CFloatArray VegClimateDecompLimits(CSubObj* vegetation, bool useTempLimit, bool usePptLimit) {
    CFloatArray limits;
    CSubObj* climate = GetParamPtr("VEG_ASSUMED_CLIMATE_PTR", vegetation);
    const std::string climateName = CSubObj::GetFilename(climate);
    if (!climate || climateName.empty() || StrCompareNoCase(climateName, "#ENTRY_NONE") == 0 ||
        GetParamDate("PLANT_DATE", vegetation) <= 0)
        return limits;
    // With both limits switched off no series is chosen, the result stays empty and
    // VegDecompInputs::Factor uses the flat limit.
    const char* name = useTempLimit && usePptLimit ? "DAILY_DECOMP_LIMIT"
                       : useTempLimit              ? "DAILY_DECOMP_LIMIT_TEMP"
                       : usePptLimit               ? "DAILY_DECOMP_LIMIT_PPT"
                                                   : nullptr;
    // Until the climate declares the series, a climate holds none.
    CAttr* daily = name && climate->CatalogListing(name) ? GetParam(name, climate) : nullptr;
    if (daily && daily->GetCount() == 365) limits.ReadAttr(daily, "U_FRACTION");
    return limits;
}

VegDecompInputs VegReadDecompInputs(CSubObj* vegetation) {
    VegDecompInputs decomp;
    // Without a residue record both climate limits stay on and the coefficients keep the defaults
    // of the struct.
    bool useTemp = true, usePpt = true;
    if (CSubObj* residue = GetParamPtr("VEG_RES", vegetation)) {
        decomp.decompCoeff = GetParamFloat("RES_SURF_DECOMP_COEFF", residue, 0, 0, kVariantInterval, "U_P_DAY");
        decomp.standingDecompFrac = GetParamFloat("STANDING_DECOMP_FRAC", residue, 0, 0, kVariantInterval, "U_FRACTION");
        decomp.stemDecompMult = GetParamFloat("STEM_DECOMP_MULT", residue, 0, 0, kVariantInterval, "U_FRACTION");
        useTemp = GetParamBool("USE_DECOMP_TEMP_LIMIT", residue, 0) != 0;
        usePpt = GetParamBool("USE_DECOMP_PPT_LIMIT", residue, 0) != 0;
    }
    if (CAttr* limit = GetParam("VEG_DECOMP_LIMIT", vegetation)) {
        // The -1 stands for a missing value. Any negative limit is replaced by the catalog
        // default, or by 0, which stops decay, when there is no listing.
        decomp.flatLimit = ValueAt(limit, 0, "U_FRACTION", -1);
        if (decomp.flatLimit < 0) {
            const CListing* listing = vegetation->CatalogListing("VEG_DECOMP_LIMIT");
            decomp.flatLimit = listing ? listing->GetDefaultFloat("U_FRACTION") : 0;
        }
    }
    decomp.plantDate = GetParamDate("PLANT_DATE", vegetation);
    decomp.dailyLimits = VegClimateDecompLimits(vegetation, useTemp, usePpt);
    return decomp;
}

double VegStemFallStep(double& stemFraction, double factor, double mult) {
    // Returns the share of standing mass that falls today, as the relative drop of the stem curve:
    // from 0.8 to 0.6 gives 0.25. The caller's stemFraction is changed in place. Once the curve
    // reaches 0 the fraction is set to 0 and everything falls; later calls return 0.
    const double before = StemCurve(stemFraction);
    stemFraction *= 1 - (1 - factor) * mult;
    double after = StemCurve(stemFraction);
    if (after <= 0) after = stemFraction = 0;
    return before > kZeroBelow ? (before - after) / before : 0;
}

VegCohortGrowth VegBiomassCohortFit(const std::vector<int>& days, const std::vector<double>& biomass,
                                    const VegDecompInputs& decomp, double deathToFlat) {
    if (days.empty()) return {};
    CohortChart chart{days, biomass, decomp, deathToFlat};
    // The strict comparison keeps the first row when several share the peak value. With no
    // positive biomass the peak stays 0 at row 0.
    for (size_t i = 0; i < biomass.size(); ++i)
        if (biomass[i] > chart.peakBiomass) {
            chart.peakBiomass = biomass[i];
            chart.peakRow = i;
        }
    const int lastDay = days.back();
    double scale = 1;
    // Bisection bounds on the lifespan: a longer life leaves more mass at the peak, so low marks
    // lifespans that gave too little and high those that gave too much.
    int low = 0, high = lastDay;
    int lifespan = static_cast<int>(lastDay * 0.5 + 0.5);
    int bestLifespan = lifespan;
    double bestScale = scale, bestMiss = std::numeric_limits<double>::infinity();
    for (int pass = 0; pass < kMaxFitPasses; ++pass) {
        VegCohortGrowth growth = WalkCohorts(chart, lifespan, scale, true);
        if (growth.converged) return growth;
        const double total = growth.peakTotal;
        // The closest pass is remembered because the last one tried need not be the best, above
        // all after the scale changes and the search restarts.
        if (std::fabs(total - chart.peakBiomass) < bestMiss) {
            bestMiss = std::fabs(total - chart.peakBiomass);
            bestLifespan = lifespan;
            bestScale = scale;
        }
        const bool over = total > chart.peakBiomass;
        (over ? high : low) = lifespan;
        // Steps halfway toward the opposite bound, rounding half up. With a last day of 120 the
        // search starts at 60, then tries 30 if the total was over or 90 if it was under.
        int next = static_cast<int>((lifespan + (over ? low : high)) * 0.5 + 0.5);
        if (next == low) break;
        if (next == high && !over) {
            // No longer lifespan is left to try and the peak is still short, so births are raised
            // and the search restarts from the lower half. A total of 980 against 1000 scales by
            // about 1.02, while 800 would need 1.25 and is held to 1.05.
            scale *= std::min(total > kZeroBelow ? chart.peakBiomass / total : 1, kMaxScaleStep);
            low = 0;
            high = static_cast<int>(lastDay * 0.5 + 0.5);
            next = static_cast<int>(high * 0.5 + 0.5);
        }
        lifespan = next;
    }
    // Fitting walks stop at the peak row when they miss, so the best pair is walked again without
    // fitting to fill every row. converged stays false, which makes FnVegBiomass show its message.
    return WalkCohorts(chart, bestLifespan, bestScale, false);
}

int FnVegBiomass(CAttr*, CSubObj* vegetation) {
    if (!vegetation || !EntersChartDirectly(vegetation)) return 0;
    const std::vector<int> days = ChartDays(vegetation);
    const size_t n = days.size();
    const std::vector<double> canopy = ChartColumn(vegetation, "CANOPY_COVER", n, "U_PERCENT");
    CSubObj* senescence = GetParamPtr("VEG_SENESCE_PTR", vegetation);
    CSubObj* values = senescence ? GetParamPtr("VEG_SENES_CANOPY_MASS_VALUES_PTR", senescence) : nullptr;
    std::vector<double> biomass(n, 0.0);
    for (size_t i = 0; i < n; ++i) biomass[i] = CanopyMassValuesCanopyScaled(values, days[i], canopy[i], 1);
    const VegDecompInputs decomp = VegReadDecompInputs(vegetation);

    const double largestCanopy = std::max(0.0, n ? *std::max_element(canopy.begin(), canopy.end()) : 0);
    // The cohort walk drops the first row's biomass, so it is used only when the chart starts
    // nearly bare: canopy 3 of 80 is 0.0375 and is modeled, 5 of 80 is 0.0625 and takes the simple
    // path. The test on largestCanopy also protects canopy[0] and the division when there are no
    // rows.
    const bool modeled = GetParamStr("VEG_TYPE", vegetation, 0) == "VEG_TYPE_ANNUAL_MODELED" &&
                         largestCanopy > kZeroBelow && canopy[0] / largestCanopy < kNoStartCanopyShare;
    std::vector<double> toStanding(n, 0.0), toFlat(n, 0.0);
    if (modeled) {
        const double deathToFlat =
            GetParamFloat("VEG_DEATH_TO_FLAT_PORTION", vegetation, 0, 0, kVariantInterval, "U_FRACTION");
        VegCohortGrowth growth = VegBiomassCohortFit(days, biomass, decomp, deathToFlat);
        if (!growth.converged)
            AppMessageBox("MB_VEG_BIOMASS_FIT_NOT_CONVERGED", CSubObj::GetFilename(vegetation).c_str());
        // For a modeled annual the column receives only the living cohorts, in place of the
        // biomass derived from canopy.
        biomass = std::move(growth.live);
        toStanding = std::move(growth.toStanding);
        toFlat = std::move(growth.toFlat);
    } else {
        SimpleGrowth(days, biomass, toFlat);
    }
    // The results are joined with a bitwise or, so all four columns are written even if one
    // returns 0. The mechanical rate is reset to zeros on each run.
    int result = WriteColumn("VEG_BIOMASS", vegetation, biomass, "U_POUND_P_AC");
    result |= WriteColumn("STAND_RES_ADD_RATE", vegetation, RowMeans(toStanding), "U_LB_P_AC_DAY");
    result |= WriteColumn("SURF_RES_ADD_BY_DEATH_RATE", vegetation, RowMeans(toFlat), "U_LB_P_AC_DAY");
    result |= WriteColumn("SURF_RES_ADD_BY_MECH_RATE", vegetation, std::vector<double>(n, 0.0), "U_LB_P_AC_DAY");
    return result;
}

int FnVegStandingRes(CAttr*, CSubObj* vegetation) {
    if (!vegetation) return 0;
    const std::vector<int> days = ChartDays(vegetation);
    const size_t n = days.size();
    // Starts from the row rates FnVegBiomass writes, so that column must be current before this
    // one is computed.
    const std::vector<double> rates = ChartColumn(vegetation, "STAND_RES_ADD_RATE", n, "U_LB_P_AC_DAY");
    const VegDecompInputs decomp = VegReadDecompInputs(vegetation);
    std::vector<double> standing(n, 0.0);
    double mass = 0, stems = 1, previousRate = 0;
    int previousDay = n ? days[0] : 0;
    for (size_t i = 0; i < n; ++i) {
        const int span = days[i] - previousDay;
        // The addition rate runs in a straight line between rows, and day j = 0 uses the earlier
        // row's rate. The first row has span 0, so it reports no standing residue and only
        // supplies the starting rate.
        const double slope = span > 0 ? (rates[i] - previousRate) / span : 0;
        for (int j = 0; j < span; ++j) {
            const double factor = decomp.Factor(previousDay + j);
            const double added = previousRate + j * slope;
            const double decayed = (1 - (1 - factor) * decomp.standingDecompFrac) * mass;
            // Decay and stem fall are both taken from the mass at the start of the day, before
            // today's addition.
            const double kept = decayed - VegStemFallStep(stems, factor, decomp.stemDecompMult) * mass;
            const double total = added + kept;
            // New standing residue enters with whole stems.
            if (total > kZeroBelow) stems = (stems * kept + added) / total;
            mass = std::max(0.0, total);
        }
        standing[i] = mass;
        previousRate = rates[i];
        previousDay = days[i];
    }
    return WriteColumn("STANDING_RES", vegetation, standing, "U_POUND_P_AC");
}

int FnVegFlatRes(CAttr*, CSubObj* vegetation) {
    if (!vegetation) return 0;
    const std::vector<int> days = ChartDays(vegetation);
    const size_t n = days.size();
    const std::vector<double> byDeath = ChartColumn(vegetation, "SURF_RES_ADD_BY_DEATH_RATE", n, "U_LB_P_AC_DAY");
    const std::vector<double> byMech = ChartColumn(vegetation, "SURF_RES_ADD_BY_MECH_RATE", n, "U_LB_P_AC_DAY");
    // Needs the STANDING_RES column already computed by FnVegStandingRes, as the fallen stems are
    // a share of it.
    const std::vector<double> standing = ChartColumn(vegetation, "STANDING_RES", n, "U_POUND_P_AC");
    const VegDecompInputs decomp = VegReadDecompInputs(vegetation);
    std::vector<double> flat(n, 0.0);
    double mass = 0, stems = 1, previousDeath = 0, previousMech = 0, previousStanding = 0;
    int previousDay = n ? days[0] : 0;
    for (size_t i = 0; i < n; ++i) {
        const int span = days[i] - previousDay;
        for (int j = 0; j < span; ++j) {
            // Interpolates from the earlier row toward this one without reaching it: rates 2 and 6
            // over 4 days add 2, 3, 4 and 5. With span 0 the loop doesn't run, so there is no
            // division by zero.
            const double share = static_cast<double>(j) / span;
            const double factor = decomp.Factor(previousDay + j);
            const double standingToday = previousStanding + share * (standing[i] - previousStanding);
            // Today's flat mass is the stems fallen from standing residue, what is left of
            // yesterday's flat mass, and the additions by death and by machinery.
            mass = VegStemFallStep(stems, factor, decomp.stemDecompMult) * standingToday + factor * mass +
                   previousDeath + share * (byDeath[i] - previousDeath) + previousMech +
                   share * (byMech[i] - previousMech);
        }
        flat[i] = mass;
        previousDeath = byDeath[i];
        previousMech = byMech[i];
        previousStanding = standing[i];
        previousDay = days[i];
    }
    return WriteColumn("FLAT_RES", vegetation, flat, "U_POUND_P_AC");
}

int FnVegRootmass(CAttr*, CSubObj* vegetation) {
    if (!vegetation || !EntersChartDirectly(vegetation)) return 0;
    const std::vector<int> days = ChartDays(vegetation);
    const size_t n = days.size();
    const std::vector<double> roots = ChartColumn(vegetation, "ROOT_MASS", n, "U_POUND_P_AC");
    // The daily walk holds a row's rate from that row to the next one.
    std::vector<double> rates(n, 0.0);
    // Unlike SimpleGrowth, the rate goes on the row where the decline begins: 3000 to 2400 over 30
    // days puts 20 on the earlier row. The last row has no next row and keeps 0, as do intervals
    // where roots grow.
    for (size_t i = 0; i + 1 < n; ++i) {
        const double fall = roots[i] - roots[i + 1];
        const int span = days[i + 1] - days[i];
        if (fall > kZeroBelow && span > 0) rates[i] = fall / span;
    }
    return WriteColumn("ROOTMASS_ADD_BY_DEATH_RATE", vegetation, rates, "U_LB_P_AC_DAY");
}
