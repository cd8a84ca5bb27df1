// The daily sums of standing mass and biomass removal of slopes and combinations, their slope
// averages by segment length, and the duration of a new-biomass removal.
#include "science/vegetation/daily/biomass_sums.h"
#include "science/common/constants.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/text_helpers.h"
#include "science/common/day_columns.h"
#include "science/common/seg_day_helpers.h"
#include "science/common/seg_state.h"

namespace {

constexpr const char* kMass = "U_POUND_P_AC";
constexpr const char* kRate = "U_LB_P_AC_DAY";
/// The longest removal counted day by day without a season or an on-duration.
constexpr int kMaxRemovalDays = 1000;

/// A value that adds to a sum: the no value and non-finite values count 0.
double Addend(double value) {
    return value == kNoValueFloat || !std::isfinite(value) ? 0 : value;
}

/// The days and columns of the owner: a slope's simulation days by segment, or a
/// combination's management days in one column.
struct DayAxis {
    int days = 0;
    int columns = 0;
};

DayAxis SlopeAxis(CSubObj* slope) {
    CAttr* segments = GetParam("SEGMENT", slope);
    CAttr* days = GetParam("DAY_IN_SIM", slope);
    return {days ? days->GetSize() : 0, segments ? segments->GetSize() : 0};
}

DayAxis ComboAxis(CSubObj* combo) {
    CAttr* days = GetParam("COMBO_MAN_INSTANCE_DAY_IN_MAN", combo);
    return {days ? days->GetSize() : 0, 1};
}

/// Writes into every column of the output the day-by-day sum of the inputs (read in unit, as
/// the output is written); nothing without days or columns. Each column's sum over the days
/// goes to columnTotals when given. The OR of the stores.
int WriteDailySums(const DayAxis& axis, const char* output, const std::vector<const char*>& inputs,
                   CSubObj* owner, const char* unit, std::vector<double>* columnTotals = nullptr) {
    std::vector<CAttr*> attrs;
    for (const char* name : inputs) attrs.push_back(GetParam(name, owner));
    CAttr* out = SizedOutput(output);
    if (!out || axis.days < 1) return 0;
    CBulkWrite write(out, unit);
    for (int c = 0; c < axis.columns; ++c) {
        std::vector<double> total(axis.days, 0.0);
        for (CAttr* attr : attrs) {
            const std::vector<double> values = DayColumn(attr, c, axis.days, unit);
            for (int d = 0; d < axis.days; ++d) total[d] += Addend(values[d]);
        }
        if (columnTotals)
            for (const double value : total) (*columnTotals)[c] += value;
        write.Column(c, total);
    }
    return write.Done();
}

/// The horizontal length of each segment (ft); a missing one is 0.
std::vector<double> SegmentLengths(CSubObj* slope, int segments) {
    const std::vector<double> stored = DayColumn(GetParam("SEG_HORIZ", slope), 0, segments, "U_FOOT");
    std::vector<double> lengths(segments, 0.0);
    for (int s = 0; s < segments; ++s) lengths[s] = std::max(0.0, Addend(stored[s]));
    return lengths;
}

/// Σ value × length / Σ length; 0 when the lengths add up to nothing.
double LengthWeighted(const std::vector<double>& values, const std::vector<double>& lengths) {
    double weighted = 0, total = 0;
    for (size_t s = 0; s < values.size(); ++s) {
        weighted += values[s] * lengths[s];
        total += lengths[s];
    }
    return total > kZeroBelow ? weighted / total : 0;
}

/// The sum over the days of a segment's column (read in unit).
double ColumnTotal(CAttr* attr, int column, int days, const char* unit) {
    double sum = 0;
    for (const double value : DayColumn(attr, column, days, unit)) sum += Addend(value);
    return sum;
}

int StoreValue(const char* output, double value, const char* unit) {
    CAttr* out = SizedOutput(output);
    return out ? out->SetFloat(value, 0, 0, kVariantInterval, unit) > 0 : 0;
}

/// The value of a management row as a number; the no value when missing.
double RowValue(CSubObj* management, const char* name, int row) {
    CAttr* attr = management ? GetParam(name, management) : nullptr;
    return attr && row >= 0 && row < attr->GetCount() ? attr->GetFloat(row, 0, kVariantInterval, nullptr)
                                                        : kNoValueFloat;
}

bool Removing(CAttr* series, int day, int column, int period) {
    return series->GetFloat(PositiveMod(day, period), column, kVariantInterval, nullptr) > kZeroBelow;
}

}  // namespace

int FnSegSimDayTotalStandMassSum(CAttr* /*trigger*/, CSubObj* slope) {
    if (!slope) return 0;
    return WriteDailySums(SlopeAxis(slope), "SEG_SIM_DAY_TOTAL_STAND_MASS_SUM",
                          {"SEG_SIM_DAY_STAND_MASS_SUM", "SEG_SIM_DAY_LIVE_BIOMASS"}, slope, kMass);
}

int FnManDayTotalStandMassSum(CAttr* /*trigger*/, CSubObj* combo) {
    if (!combo) return 0;
    return WriteDailySums(ComboAxis(combo), "MAN_DAY_TOTAL_STAND_MASS_SUM",
                          {"MAN_DAY_STAND_MASS_SUM", "MAN_DAY_LIVE_BIOMASS"}, combo, kMass);
}

int FnSegSimDaysTotalBiomassRemovalRate(CAttr* /*trigger*/, CSubObj* slope) {
    if (!slope) return 0;
    const DayAxis axis = SlopeAxis(slope);
    std::vector<double> removed(axis.columns, 0.0), harvested(axis.columns, 0.0);
    int result = WriteDailySums(axis, "SEG_SIM_DAY_TOTAL_BIOMASS_REMOVAL_RATE",
                                {"SEG_SIM_DAY_MAN_BIOMASS_REMOVAL_RATE", "SEG_SIM_DAY_MAN_RES_REMOVAL_RATE"}, slope,
                                kRate, &removed);
    CAttr* harvest = GetParam("SEG_SIM_DAY_PERENN_VEG_TOTAL_HARVEST_RATE", slope);
    const std::vector<double> lengths = SegmentLengths(slope, axis.columns);
    for (int s = 0; s < axis.columns; ++s) harvested[s] = ColumnTotal(harvest, s, axis.days, kRate);
    // Without days the yearly means have no value to scale: they are 0.
    const double perYear = axis.days > 0 ? 365.0 / axis.days : 0;
    result |= StoreValue("ANNUAL_TOTAL_BIOMASS_REMOVAL", LengthWeighted(removed, lengths) * perYear, kMass);
    result |= StoreValue("ANNUAL_PERENN_TOTAL_HARVEST", LengthWeighted(harvested, lengths) * perYear, kMass);
    return result;
}

int FnManDayTotalBiomassRemovalRate(CAttr* /*trigger*/, CSubObj* combo) {
    if (!combo) return 0;
    return WriteDailySums(ComboAxis(combo), "MAN_DAY_TOTAL_BIOMASS_REMOVAL_RATE",
                          {"MAN_DAY_PERENN_VEG_TOTAL_HARVEST_RATE", "MAN_DAY_MAN_BIOMASS_REMOVAL_RATE",
                           "MAN_DAY_MAN_RES_REMOVAL_RATE"},
                          combo, kRate);
}

int FnAvgTotalForageRemovalShortfall(CAttr* /*trigger*/, CSubObj* slope) {
    if (!slope) return 0;
    const DayAxis axis = SlopeAxis(slope);
    CAttr* shortfall = GetParam("SEG_SIM_DAY_PERENN_VEG_FORAGE_REMOVAL_SHORTFALL", slope);
    std::vector<double> sums(axis.columns, 0.0);
    for (int s = 0; s < axis.columns; ++s) {
        const double sum = ColumnTotal(shortfall, s, axis.days, kRate);
        sums[s] = sum < kZeroBelow ? 0 : sum;
    }
    const double average = LengthWeighted(sums, SegmentLengths(slope, axis.columns));
    return StoreValue("AVG_TOTAL_FORAGE_REMOVAL_SHORTFALL", average < 0.01 ? 0 : average, kMass);
}

int FnAvgTotalForageRemovalAge(CAttr* /*trigger*/, CSubObj* slope) {
    if (!slope) return 0;
    const DayAxis axis = SlopeAxis(slope);
    CAttr* age = GetParam("SEG_SIM_DAY_PERENN_VEG_FORAGE_REMOVAL_AGE", slope);
    CAttr* harvest = GetParam("SEG_SIM_DAY_PERENN_VEG_TOTAL_HARVEST_RATE", slope);
    std::vector<double> means(axis.columns, 0.0);
    for (int s = 0; s < axis.columns; ++s) {
        const std::vector<double> ages = DayColumn(age, s, axis.days, "U_DAYS");
        const std::vector<double> rates = DayColumn(harvest, s, axis.days, kRate);
        double weighted = 0, total = 0;
        for (int d = 0; d < axis.days; ++d) {
            weighted += Addend(ages[d]) * Addend(rates[d]);
            total += Addend(rates[d]);
        }
        means[s] = total > kZeroBelow ? weighted / total : 0;
    }
    return StoreValue("AVG_TOTAL_FORAGE_REMOVAL_AGE", LengthWeighted(means, SegmentLengths(slope, axis.columns)),
                      "U_DAYS");
}

double NewBiomassRemDuration(const CSegStateVars& state, int row, int day, int column, int period, CAttr* series) {
    const double season = RowValue(state.management, "MAN_OP_VEG_NEW_BIOMASS_REM_SEASON", row);
    const bool readable = series && period > 0;
    if (season > 0) {
        const int days = static_cast<int>(season);
        int count = 0;
        for (int k = 0; readable && k < days; ++k) count += Removing(series, day + k, column, period);
        return count;
    }
    const double duration = RowValue(state.management, "MAN_OP_VEG_NEW_BIOMASS_REM_DURON", row);
    if (duration > 0) return duration;
    int count = 0;
    while (readable && count < kMaxRemovalDays && Removing(series, day + count, column, period)) ++count;
    return count;
}
