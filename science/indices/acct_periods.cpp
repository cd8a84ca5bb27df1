// Accounting periods of a slope: the management periods under the canopy rule, their join
// into sub-periods on the simulation calendar, the erosion over the sub-periods, and the
// warm-day rule's years of the first management.
#include "science/indices/acct_periods.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/float_array.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/model_date.h"
#include "framework/util/text_helpers.h"
#include "science/common/constants.h"
#include "science/common/day_columns.h"
#include "science/common/outputs.h"
#include "science/common/seg_day_helpers.h"
#include "science/common/values.h"
#include "science/indices/index_params.h"

namespace {

// These process texts are matched by exact equality with the texts an operation lists in
// OP_PROCESS_PTR.
constexpr const char* kDisturb = "OP_PROCESS_DISTURB_SURF";
constexpr const char* kBeginGrowth = "OP_PROCESS_BEGIN_GROWTH";
constexpr const char* kAddNonErod = "OP_PROCESS_ADD_NON_EROD";
constexpr const char* kRemoveNonErod = "OP_PROCESS_REMOVE_NON_EROD";
constexpr const char* kKillCrop = "OP_PROCESS_KILL_CROP";
// The limits type selects the rule: the DALMO type gets its management periods from the canopy
// walk in FnManAcctPeriodDates, the WI type gets its simulation years from the warm-day walk in
// WiAcctPeriodSimYears.
constexpr const char* kWiType = "LIMITS_EROVAN_WI_CONST";
constexpr const char* kDalmoType = "LIMITS_EROVAN_DALMO_CONST";
/// The end of a warm-day period that no temperature ended.
constexpr int kNoEnd = 999999999;

/// The owner slope, its management pointers read as inputs; null without a slope owner.
CSubObj* SlopeWithManagements(CSubObj* periods) {
    CSubObj* slope = OwnerSlope(periods);
    if (slope) {
        GetParam("MAN_PTR", slope);
        GetParam("MERGE_MAN_PTR", slope);
    }
    return slope;
}

/// The management of a layer: the merged one when it is a management, else the layer's own.
CSubObj* LayerManagement(CSubObj* slope, int layer) {
    CSubObj* merged = ObjectAt(GetParam("MERGE_MAN_PTR", slope), layer);
    if (CSubObj::IsType(merged, "MANAGEMENT")) return merged;
    CSubObj* own = ObjectAt(GetParam("MAN_PTR", slope), layer);
    return CSubObj::IsType(own, "MANAGEMENT") ? own : nullptr;
}

int LayerCount(CSubObj* slope) {
    CAttr* managements = GetParam("MAN_PTR", slope);
    return managements ? managements->Dims().GetSize(0) : 0;
}

/// A layer's days: its whole years x 365, one year when missing or shorter.
int LayerDays(CSubObj* slope, int layer) {
    const int years = WholeOr(GetParam("MAN_DURATION", slope), layer, "U_YEARS", 0);
    // The product is taken in 64 bits so that a huge duration cannot overflow. Three years give
    // 1095 days; 0 years, or more than INT_MAX / 2 days, fall back to one year, which leaves the
    // walks room to add 366 to the result.
    const long long days = static_cast<long long>(years) * kYearDays;
    return days < 1 || days > INT_MAX / 2 ? kYearDays : static_cast<int>(days);
}

/// The first simulation day of a layer relative to the slope's first operation day.
long long LayerLead(CSubObj* slope, int layer, int firstOpDay) {
    // A negative or missing offset counts as 0. With offset 1, first operation on day 100 and
    // firstOpDay 90 the lead is 365 + 100 - 90 = 375. The result is negative when the layer's
    // first operation comes before firstOpDay, so callers reduce it themselves.
    const int offset = std::max(0, WholeOr(GetParam("SLOPE_MAN_YRS_OFFSET", slope), layer, "U_YEARS", 0));
    const int julian = WholeOr(GetParam("MAN_JULIAN_DAY_FIRST_OP", slope), layer, nullptr, 0);
    return static_cast<long long>(offset) * kYearDays + julian - firstOpDay;
}

/// The rows of a management as the period walks meet them.
struct ManRows {
    // One entry for each row of OP_DATE, parallel to processes. The walks match a row when the
    // walk day equals its offset, so the dates must not decrease: a row dated before its
    // predecessor would never be met and would hold back the rows after it.
    std::vector<int> dates;
    std::vector<std::vector<std::string>> processes;
    CAttr* vegetations = nullptr;
    int julian = 0;  ///< whole part of JULIAN_DAY_FIRST_OP
    std::string name;

    explicit ManRows(CSubObj* management) {
        CAttr* days = GetParam("OP_DATE", management);
        CAttr* operations = GetParam("OP_PTR", management);
        vegetations = GetParam("VEG_PTR", management);
        julian = WholeOr(GetParam("JULIAN_DAY_FIRST_OP", management), 0, nullptr, 0);
        name = management->GetFilename();
        const int rows = days ? days->Dims().GetSize(0) : 0;
        for (int r = 0; r < rows; ++r) {
            dates.push_back(IntAt(days, r, 0));
            std::vector<std::string> texts;
            if (CSubObj* operation = ObjectAt(operations, r)) {
                CAttr* list = GetParam("OP_PROCESS_PTR", operation);
                for (int p = 0, count = list ? list->GetCount() : 0; p < count; ++p) texts.push_back(list->GetStr(p));
            }
            // Pushed for a row without an operation too, as an empty list, so that row r means the
            // same row in dates, processes and VEG_PTR.
            processes.push_back(std::move(texts));
        }
    }
    int First() const { return dates.empty() ? -1 : dates[0]; }
    bool Disturbs() const {
        for (const auto& texts : processes)
            if (std::find(texts.begin(), texts.end(), kDisturb) != texts.end()) return true;
        return false;
    }
    /// The walk offset of a row: its date less the first row's; past the walk after the last.
    int Offset(size_t row, int days) const {
        // Both walks stop at days + 364, so days + 366 can never equal the walk day. That ends
        // their inner row loops after the last row without a separate bounds test.
        return row < dates.size() ? dates[row] - dates[0] : days + 366;
    }
};

// The flag says whether an established perennial counts here. The canopy walk passes true; the
// warm-day walk passes false because it treats that type in a branch of its own.
bool IsPerennialWatch(CSubObj* vegetation, bool established) {
    const std::string source = GetParamStr("VEG_CHOICE_WHERE_GET_VALUES", vegetation, 0);
    const std::string type = GetParamStr("VEG_TYPE", vegetation, 0);
    return source == "VEG_CHOICE_WHERE_GET_VALUES_PERENNIAL_APPLY_WO_OPS" || type == "VEG_TYPE_PERRENIAL" ||
           (established && type == "VEG_TYPE_PERENNIAL_ESTABLISHED");
}

/// Whether a perennial planted on walk day d lies within its allowed days of its planting
/// date; the message when it does not.
bool PlantingDateFits(const ManRows& rows, CSubObj* vegetation, int d) {
    const int plant = WholeOr(GetParam("PLANT_DATE", vegetation), 0, "U_JULIAN", 0);
    const int allowed = WholeOr(GetParam("ALLOWABLE_DAYS_OFF_FROM_PLANT_DATE", vegetation), 0, nullptr, 0);
    // Without a real first operation day or planting date there is nothing to compare, so the
    // planting is accepted without a message.
    if (rows.julian <= 1 || plant <= 0) return true;
    // The walk day becomes a day of the year before the comparison. With a first operation on day
    // 100, walk day 10 is day 110; a planting date of 120 with 15 days allowed differs by 10 and
    // fits.
    if (std::abs(plant - PositiveMod(static_cast<long long>(d) + rows.julian, kYearDays)) <= allowed) return true;
    std::string from = JulianIntToStr(plant - allowed);
    std::string to = JulianIntToStr(plant + allowed);
    const std::string detail = vegetation->GetFilename() + ": " + from + " - " + to;
    const std::string name = rows.name.empty() ? "internal management" : rows.name;
    AppMessageBox("MB_WI_CONST_ACCT_PER_BAD_PLANTING_DATE", name.c_str(), detail.c_str(), MSG_ONCE_PER_ARGS);
    return false;
}

// A negative status is raised to 0 because callers join the results with |, where one negative
// value would make the whole result negative. A missing output counts as no change.
int StoreInt(CAttr* attr, int value, int index) { return attr ? std::max(0, CAttr::SetIntAt(attr, value, index, 0)) : 0; }

/// A whole number into an integer output.
int StoreCount(CAttr* attr, int value) {
    return attr ? std::max(0, attr->SetFloat(value, 0, 0, kVariantInterval, nullptr)) : 0;
}

int StoreFloat(CAttr* attr, double value, const char* unit) { return attr ? WriteValues(attr, {value}, unit) : 0; }

/// The canopy test of the walk: c above the target, or equal within 0.01 percent of c.
bool CanopyReached(const std::vector<double>& canopy, int day, double target) {
    // An empty column, as the canopy walk has for a layer without a segment, fails here for every
    // day.
    if (day < 0 || day >= static_cast<int>(canopy.size())) return false;
    const double c = canopy[day];
    return target < c || FloatEqualTol(c, target, -0.01);
}

}  // namespace

// Shifting by one before and after the modulo keeps the result in 1 to 365: day 365 stays 365
// instead of becoming 0, day 366 gives 1, and day 0 gives 365.
int ModelDayOfYear(int day) { return PositiveMod(static_cast<long long>(day) - 1, kYearDays) + 1; }

// Goes from the slope's limits object to the object it points to and accepts three types. Any
// other type gives null, which the callers handle like a slope without limits.
CSubObj* SlopeAcctLimitsObj(CSubObj* slope) {
    CSubObj* limits = slope ? GetParamPtr("SLOPE_LIMITS_OBJ_PTR", slope) : nullptr;
    CSubObj* sub = limits ? GetParamPtr("LIMITS_PTR", limits) : nullptr;
    for (const char* type : {kWiType, kDalmoType, "LIMITS_EROVAN_VOSK_BREAKPOINT_VALS"})
        if (CSubObj::IsType(sub, type)) return sub;
    return nullptr;
}

// Walks the days from the layer's first operation. On each day the operations are applied first
// and the canopy is tested afterwards. With first operation date 100 and a disturbance that day, a
// perennial planted on walk day 20 that reaches the target on day 60 gives the period 100 to 160.
// If it is killed on day 300, with no cover added, a new period starts at 400.
void ManAcctPeriodsByCanopy(int layer, CSubObj* slope, int segment, int firstDay, std::vector<int>& starts,
                            std::vector<int>& ends) {
    starts.clear();
    ends.clear();
    CSubObj* management = slope ? LayerManagement(slope, layer) : nullptr;
    if (!management) return;
    CSubObj* limits = SlopeAcctLimitsObj(slope);
    const ManRows rows(management);
    // Without limits or any disturbing operation, one pair without values is returned, which still
    // gives the layer a row. A missing management returns empty lists instead.
    if (!limits || !rows.Disturbs()) {
        starts = {kNoValueInt};
        ends = {kNoValueInt};
        return;
    }
    const int days = LayerDays(slope, layer);
    const int first = rows.First();
    const double target = ValueOr(GetParam("DALMO_CONST_ACCT_TARGET_CANOPY_COVER", limits), 0, "U_PERCENT", 0);
    const int simDays = GetParamSize("DAY_IN_SIM", slope);
    const int segments = GetParamSize("SEGMENT", slope);
    // No segment on the layer: the canopy is never read and the test never succeeds.
    std::vector<double> canopy;
    if (segment >= 0 && segment < segments)
        canopy = DayColumn(GetParam("SEG_SIM_DAY_NET_CANOPY_COVER", slope), segment, simDays, "U_PERCENT",
                           kNoValueFloat);
    // A period is open while a start has no matching end; the lists themselves hold this state, so
    // every push changes it.
    auto open = [&] { return starts.size() > ends.size(); };
    bool armed = false, reached = false, covered = false;
    size_t row = 0;
    // The index into the simulated days starts on the layer's own first day and runs round the
    // simulation. The test for zero days prevents a modulo by zero here and in nextDay.
    int b = simDays > 0 ? PositiveMod(firstDay, simDays) : 0;
    auto nextDay = [&] {
        if (simDays > 0) b = (b + 1) % simDays;
    };
    int d = 0;
    // The walk covers the management's days plus one more year, so that a crop planted late still
    // has time to reach the target. Operations are not repeated in the added year: for 365 days d
    // runs to 729, while the row offset after the last row is 731.
    for (; d <= days + 364; ++d) {
        // A loop rather than a single test, because several rows may share a date and must all be
        // applied before the canopy is looked at.
        while (d == rows.Offset(row, days)) {
            for (const std::string& process : rows.processes[row]) {
                // Removing a cover opens a period only if this walk has already met the adding of
                // one. While a period is open, a further disturbance leaves its earlier start in
                // place.
                if (process == kDisturb || (process == kRemoveNonErod && covered)) {
                    if (!open()) starts.push_back(first + d);
                } else if (process == kBeginGrowth) {
                    CSubObj* vegetation = ObjectAt(rows.vegetations, static_cast<int>(row));
                    // Ends the whole walk, not just this row. A period still open gets no end
                    // entry, and the pairing in FnManAcctPeriodDates then leaves it out.
                    if (!vegetation) return;
                    // The planting date is checked second, so its message can appear only for a
                    // perennial. Any other crop disarms the canopy test.
                    armed = IsPerennialWatch(vegetation, true) && PlantingDateFits(rows, vegetation, d);
                } else if (process == kAddNonErod) {
                    if (open()) ends.push_back(first + d);
                    covered = true;
                } else if (process == kKillCrop) {
                    // Killing a crop that had reached the target exposes the ground again and
                    // opens a period, unless a cover has been added. Both flags are cleared, so
                    // the next perennial must be planted and reach the target anew.
                    if (!open() && reached && !covered) starts.push_back(first + d);
                    armed = reached = false;
                }
            }
            ++row;
        }
        if (armed && !reached && CanopyReached(canopy, b, target)) {
            ends.push_back(first + d);
            reached = true;
        }
        nextDay();
    }
    // The canopy test goes on past the walk until n days in all have been walked.
    for (; open() && armed && !reached && d < simDays; ++d) {
        if (CanopyReached(canopy, b, target)) {
            ends.push_back(first + d);
            reached = true;
        }
        nextDay();
    }
    // The no-value end keeps the start paired. FnSlopeAcctPeriodDates later takes a sub-period
    // without an end as a requirement not met.
    if (open()) ends.push_back(kNoValueInt);
}

// The four results are also inputs: the early returns leave them as they were, and disturbed
// serves as a flag during the walk. The caller must therefore pass them as 0, otherwise a planting
// before the first disturbance would be counted.
void ManAcctPeriodByWarmDays(CSubObj* slope, int layer, int& start, int& end, int& disturbed, int& met) {
    CSubObj* management = slope ? LayerManagement(slope, layer) : nullptr;
    if (!management) return;
    const int days = LayerDays(slope, layer);
    CSubObj* limits = SlopeAcctLimitsObj(slope);
    CSubObj* climate = GetParamPtr("CLIMATE_PTR", slope);
    if (!CSubObj::IsType(limits, kWiType) || !climate) return;
    const ManRows rows(management);
    const int first = rows.First();
    const double cutoff = ValueOr(GetParam("WI_CONST_ACCT_PERIOD_LOW_TEMP_CUTOFF", limits), 0, "U_DEGREE_F", 0);
    const int needed = WholeOr(GetParam("WI_CONST_ACCT_PERIOD_CUTOFF_NUM_DAYS", limits), 0, nullptr, 0);
    CAttr* temps = GetParam("DAILY_TEMP", climate);
    const std::vector<double> temp = temps ? AttrSeries(temps, "U_DEGREE_F") : std::vector<double>();
    // The value -999 means not set yet, and the code below tests for it with < 0. The first value
    // found for s0 and tend is kept, while cov is cleared again when the cover is removed.
    int s0 = -999, cov = -999, tend = -999, warm = 0;
    bool armed = false;
    size_t row = 0;
    for (int d = 0; d <= days + 364;) {
        while (d == rows.Offset(row, days)) {
            for (const std::string& process : rows.processes[row]) {
                if (process == kDisturb) {
                    if (s0 < 0) {
                        s0 = first + d;
                        disturbed = 1;
                    }
                } else if (disturbed && process == kBeginGrowth) {
                    CSubObj* vegetation = ObjectAt(rows.vegetations, static_cast<int>(row));
                    // Leaves with disturbed already set but start, end and met as the caller
                    // passed them.
                    if (!vegetation) return;
                    if (IsPerennialWatch(vegetation, false)) armed = true;
                    if (GetParamStr("VEG_TYPE", vegetation, 0) == "VEG_TYPE_PERENNIAL_ESTABLISHED") {
                        armed = true;
                        // An established perennial is credited with all the warm days needed, so
                        // the test at the foot of the loop can set the end on this same pass.
                        warm = needed;
                    }
                    if (armed && !PlantingDateFits(rows, vegetation, d)) armed = false;
                } else if (process == kAddNonErod) {
                    if (cov < 0) cov = first + d;
                } else if (process == kRemoveNonErod) {
                    cov = -999;
                } else if (process == kKillCrop) {
                    armed = false;
                    // A killed crop loses its warm days and the next one counts from 0; an end
                    // date already found stays.
                    warm = 0;
                }
            }
            ++row;
        }
        // The day is advanced before the temperature is read, so counting starts after the
        // planting day. With a first operation on day 100 and a planting on walk day 0, the first
        // index read is 1 + 100 - 1 = 100, the 101st value of the series.
        ++d;
        if (disturbed && armed) {
            const int day = PositiveMod(static_cast<long long>(d) + rows.julian - 1, kYearDays);
            // Warm days need not follow one another, since a cold day does not reset the count.
            // Days beyond the series, or a climate without temperatures, add nothing.
            if (day < static_cast<int>(temp.size()) && cutoff <= temp[day]) ++warm;
        }
        // With first operation date 100, planting on walk day 0, 30 days needed and all of them
        // warm, the count reaches 30 at d = 30 and the end is 130.
        if (warm >= needed && tend < 0) tend = first + d;
    }
    // A management that never disturbs the surface gives a period of no length on its first
    // operation date.
    if (s0 < 0) {
        met = 0;
        disturbed = 0;
        start = end = first;
        return;
    }
    start = s0;
    // Nothing ended the period, so it takes the whole management length: a start of 100 with 365
    // days ends at 464, with the requirement not met.
    if (cov < 0 && tend < 0) {
        end = s0 + days - 1;
        met = 0;
        return;
    }
    // The earlier of the two ends wins. When only a cover ended the period, kNoEnd stands in for
    // the warm-day end so that the comparison picks the cover date.
    end = tend < 0 ? kNoEnd : std::min(tend, kNoEnd);
    if (cov >= 0 && cov < end) end = cov;
    met = 1;
}

// Adds to the caller's sums and raises its largest value, rather than setting them. A return of 0,
// for bad arguments or when no simulated day matches, leaves all four untouched.
int SubPeriodErosionSums(CSubObj* slope, int dayOfYear, int count, double& detach, double& delivery,
                         double& largest, double& erosivity) {
    if (!slope || dayOfYear < 0 || count <= 0) return 0;
    const std::vector<double> detachRates = AttrSeries(GetParam("SLOPE_SIM_DAY_DETACH_RATE", slope), "U_TON_P_AC");
    const std::vector<double> delRates = AttrSeries(GetParam("SLOPE_SIM_DAY_DEL_RATE", slope), "U_TON_P_AC");
    const std::vector<double> eis = AttrSeries(GetParam("SIM_DAY_EROSIVITY", slope), "U_ENGLISH_EROS_STORM");
    CAttr* dates = GetParam("DAY_IN_SIM", slope);
    GetParam("SEG_SIM_DAY_EROSIVITY", slope);
    const int n = dates ? dates->Dims().GetSize(0) : 0;
    const int wanted = ModelDayOfYear(dayOfYear);
    int j = 0;
    // Finds the first simulated day with the wanted day of the year, whatever its year; a date
    // without value is skipped.
    for (; j < n; ++j) {
        const int date = IntAt(dates, j, kNoValueInt);
        if (date != kNoValueInt && ModelDayOfYear(date) == wanted) break;
    }
    if (j >= n) return 0;
    // A rate series shorter than the simulation counts as 0 for its missing days.
    auto at = [](const std::vector<double>& values, int i) { return i < static_cast<int>(values.size()) ? values[i] : 0.0; };
    double sumDetach = 0, sumDelivery = 0, most = 0, sumEi = 0;
    // The index wraps at the end of the simulation: with 365 days, a start index of 360 and a
    // count of 10, it reads 360 to 364 and then 0 to 4. A count above n reads days again.
    for (int k = 0; k < count; ++k, j = (j + 1) % n) {
        sumDetach += at(detachRates, j);
        sumDelivery += at(delRates, j);
        most = std::max(most, at(delRates, j));
        sumEi += at(eis, j);
    }
    detach += sumDetach;
    delivery += sumDelivery;
    largest = std::max(largest, most);
    erosivity += sumEi;
    return 1;
}

int WiAcctPeriodSimYears(CSubObj* slope) {
    if (!slope) return 0;
    CSubObj* base = ObjectAt(GetParam("MAN_BASE_PTR", slope), 0);
    CSubObj* barriers = ObjectAt(GetParam("SLOPE_BARRIER_MAN_SET_BUILD_PTR", slope), 0);
    GetParam("STRIP_BARRIER_SYSTEM_PTR", slope);
    if (barriers)
        for (const char* name : {"BARRIER_MAN_SET_BARRIER_PTR", "NUM_BARRIER_SET_BUILD_MANS", "BARRIER_MAN_SET_WIDTH",
                                 "BARRIER_MAN_SET_WHERE_CHOICE", "BARRIER_MAN_SET_DIST_FROM_TOP",
                                 "BARRIER_MAN_SET_ON_DATE", "BARRIER_MAN_SET_ON_OP_PTR", "BARRIER_MAN_SET_OFF_DATE",
                                 "BARRIER_MAN_SET_OFF_OP_PTR"})
            if (ParamIsListed(name, nullptr)) GetParam(name, barriers);
    if (!base) return 0;
    int years = 0;
    CSubObj* periods = GetParamPtr("SLOPE_ACCT_PERIOD_SUB_OBJ_PTR", slope);
    CSubObj* limits = SlopeAcctLimitsObj(slope);
    bool shown = false;
    if (periods)
        for (const char* name : {"SLOPE_ACCT_PERIOD_DETACH", "SLOPE_ACCT_PERIOD_SED_DEL",
                                 "SLOPE_ACCT_PERIOD_ANNUAL_SED_DEL_RATE", "SLOPE_ACCT_PERIOD_DAILY_SED_DEL_RATE",
                                 "SLOPE_ACCT_PERIOD_MAX_DAILY_SED_DEL_RATE"}) {
            // Found without binding: a bound output would calculate, and its calculation reads
            // the simulation days that the caller is computing.
            CAttr* output = GetParamEx(name, periods, GA_QUIET);
            if (output && output->IsShown()) shown = true;
        }
    // The warm-day walk, which can put up planting date messages, runs only for WI limits and when
    // at least one of the five results is shown; otherwise the answer is 0.
    if (periods && CSubObj::IsType(limits, kWiType) && shown) {
        for (int i = 0, layers = LayerCount(slope); i < layers; ++i) {
            int start = 0, end = 0, disturbed = 0, met = 0;
            ManAcctPeriodByWarmDays(slope, i, start, end, disturbed, met);
            // Rounds the span up to whole years. The added part is just under 1, so an exact year
            // is not raised: 364 and 365 days both give 1, 366 gives 2, and a period of no length
            // gives 0.
            const int layerYears = static_cast<int>((end - start) / static_cast<double>(kYearDays) + 0.9999999999999);
            years = std::max(years, layerYears);
        }
        if (years < 1) years = 0;
    }
    // The message is a notice; the larger number of years is returned all the same.
    if (years > WholeOr(GetParam("MAN_DURATION", slope), 0, "U_YEARS", 0))
        AppMessageBox("MB_WI_CONST_ACCT_PER_REQUIRES_ADDING_YEAR", "", "", MSG_ONCE_PER_ARGS);
    return years;
}

// Forms the union of the layers' periods by walking the simulated days with a count of open
// periods. A sub-period starts when the count leaves 0 and ends when it returns to 0. Periods that
// run over walk days 0 to 100 and 50 to 150 therefore give one sub-period, from first to first +
// 150.
SubPeriods JoinSubPeriods(const std::vector<CalendarLayer>& layers, const std::vector<ManPeriod>& periods, int n,
                          int first) {
    SubPeriods joined;
    if (n <= 0) return joined;
    const int count = static_cast<int>(layers.size());
    std::vector<long long> counter(count), wrap(count);
    for (int i = 0; i < count; ++i) {
        long long lead = layers[i].lead;
        // Brings the lead to zero or above: a lead beyond the simulation is reduced by its length,
        // and a negative one moves into the year, so -10 becomes 355.
        if (lead >= n) lead %= n;
        if (lead < 0) lead = PositiveMod(lead, kYearDays);
        // A rotation wraps at its length (LayerDays gives a year to one shorter than that).
        const int rotation = layers[i].days >= 1 ? layers[i].days : kYearDays;
        // The counter is the layer's own day on the first simulated day. With a lead of 30 and a
        // rotation of 365 days, a rotating layer starts at 335, inside its previous round. One
        // that does not rotate starts at -30 and is passed over until it reaches 0.
        counter[i] = layers[i].rotates ? PositiveMod(-lead, rotation) : -lead;
        wrap[i] = layers[i].rotates ? rotation : INT_MAX;
    }
    // Layer -1 comes from a row that stands for no layer, and must not be used as an index.
    auto valid = [&](const ManPeriod& period) { return period.layer >= 0 && period.layer < count; };
    // Puts the counter on the date scale of the layer's periods, which count from its first
    // operation date: counter 335 with first date 100 is 435.
    auto dateOf = [&](int layer) { return counter[layer] + layers[layer].firstDate; };
    int open = 0;
    bool atStart = false;
    // A period that begins on the first day itself is opened by the day walk below, so that
    // it is counted once.
    for (int c = 0; c < count; ++c) {
        // A layer that does not rotate has no earlier round, so none of its periods can be under
        // way on the first day.
        if (!layers[c].rotates) continue;
        for (const ManPeriod& period : periods)
            if (period.layer == c && period.start >= 0 && period.end >= 0 && period.start < dateOf(c) &&
                dateOf(c) <= period.end) {
                ++open;
                atStart = true;
                // One period under way is enough for a layer; a second would raise the count
                // without an end to lower it.
                break;
            }
    }
    if (open >= 1) joined.starts.push_back(first);
    for (int q = 0; q < n; ++q) {
        for (const ManPeriod& period : periods) {
            if (!valid(period) || counter[period.layer] < 0) continue;
            const long long p = dateOf(period.layer);
            // The end is handled before the start, and the count never drops below 0, so an end
            // whose start was not seen in this walk is ignored.
            if (period.end == p) {
                if (open == 1) joined.ends.push_back(first + q);
                if (open > 0) --open;
            }
            if (period.start == p) {
                if (open == 0) joined.starts.push_back(first + q);
                ++open;
            }
        }
        for (int i = 0; i < count; ++i)
            if (++counter[i] == wrap[i]) counter[i] = 0;
    }
    // The sizes can differ by one at most, for a sub-period still open after the last day. It ends
    // at first + n if some period was already under way on the first day; otherwise its end has no
    // value.
    if (joined.starts.size() != joined.ends.size()) joined.ends.push_back(atStart ? first + n : kNoValueInt);
    return joined;
}

int FnSlopeAcctPeriodSubObj(CAttr*, CSubObj*) { return 0; }

// Runs the canopy walk for each layer and stores its periods as rows, from which
// FnSlopeAcctPeriodDates later builds the sub-periods. Rows are collected first and stored
// afterwards, because the list must be sized before it is filled.
int FnManAcctPeriodDates(CAttr*, CSubObj* periods) {
    CAttr* indexes = FnOutput("MAN_ACCT_PERIOD_INDEX");
    CAttr* names = FnOutput("MAN_ACCT_PERIOD_MAN_NAME");
    CAttr* starts = FnOutput("MAN_ACCT_PERIOD_DATE_START");
    CAttr* ends = FnOutput("MAN_ACCT_PERIOD_DATE_END");
    CSubObj* slope = OwnerSlope(periods);
    if (!slope) return -1;
    CAttr* segLayers = GetParam("SEG_MAN_LAYER", slope);
    const int segments = GetParamSize("SEGMENT", slope);
    CAttr* managements = GetParam("MAN_PTR", slope);
    CAttr* merged = GetParam("MERGE_MAN_PTR", slope);
    const int n = GetParamSize("DAY_IN_SIM", slope);
    CSubObj* limits = SlopeAcctLimitsObj(slope);
    int result = 0;
    // Without limits, or without simulated days, the rows stay and lose their values.
    if (!limits || n == 0) {
        if (starts) result |= std::max(0, CAttr::SetAllInt(starts, kNoValueInt));
        if (ends) result |= std::max(0, CAttr::SetAllInt(ends, kNoValueInt));
        if (names) result |= std::max(0, CAttr::SetAllStr(names, "", kVariantInterval, nullptr));
        return result;
    }
    struct Row {
        int layer;
        std::string name;
        int start, end;
    };
    std::vector<Row> rows;
    const int firstOpDay = WholeOr(GetParam("JULIAN_DAY_FIRST_OP_FIRST_MAN", slope), 0, nullptr, 0);
    for (int i = 0, layers = LayerCount(slope); i < layers; ++i) {
        std::string name = TextAt(merged, i);
        if (name.empty() || name == "#ENTRY_NONE") name = TextAt(managements, i);
        // Turns the lead into an index of the simulated days: with 730 days, a lead of 375 stays
        // 375 and -10 becomes 720. The return above for n == 0 keeps the modulus valid.
        const int firstDay = PositiveMod(LayerLead(slope, i, firstOpDay), n);
        // Other limits types add no rows here, so they end with the single row of no layer.
        if (!CSubObj::IsType(limits, kDalmoType)) continue;
        // Takes the first segment that lies on the layer. If there is none, segment ends equal to
        // segments, which the canopy walk reads as a layer without canopy values.
        int segment = 0;
        while (segment < segments && WholeOr(segLayers, segment, nullptr, -1) != i) ++segment;
        std::vector<int> layerStarts, layerEnds;
        ManAcctPeriodsByCanopy(i, slope, segment, firstDay, layerStarts, layerEnds);
        for (size_t k = 0; k < layerStarts.size() && k < layerEnds.size(); ++k)
            rows.push_back({i, name, layerStarts[k], layerEnds[k]});
    }
    if (!indexes) return -1;
    // A list keeps one row at least: an empty one is a row of no layer without values.
    if (rows.empty()) rows.push_back({-1, "", kNoValueInt, kNoValueInt});
    indexes->SetDimSize(static_cast<int>(rows.size()));
    for (int k = 0; k < static_cast<int>(rows.size()); ++k) {
        // Stored counting from 1, so the row of no layer becomes 0 and FnSlopeAcctPeriodDates can
        // tell it from a real one.
        const std::string layer = std::to_string(rows[k].layer + 1);
        result |= std::max(0, indexes->SetStr(layer.c_str(), k, 0, kVariantInterval, nullptr));
        if (names) result |= std::max(0, names->SetStr(rows[k].name.c_str(), k, 0, kVariantInterval, nullptr));
        result |= StoreInt(starts, rows[k].start, k);
        result |= StoreInt(ends, rows[k].end, k);
    }
    return result;
}

namespace {

/// One no-value sub-period and no-value slope dates.
int StoreNoSubPeriods(CAttr* subStarts, CAttr* subEnds, CAttr* start, CAttr* end) {
    if (subStarts) subStarts->SetDimSize(1);
    return StoreInt(subStarts, kNoValueInt, 0) | StoreInt(subEnds, kNoValueInt, 0) | StoreInt(start, kNoValueInt, 0) |
           StoreInt(end, kNoValueInt, 0);
}

}  // namespace

// Takes the rows of FnManAcctPeriodDates, gives JoinSubPeriods a calendar for each layer, and
// stores the joined sub-periods with the outer dates of the whole.
int FnSlopeAcctPeriodDates(CAttr*, CSubObj* periods) {
    CAttr* start = FnOutput("SLOPE_ACCT_PERIOD_DATE_START");
    CAttr* end = FnOutput("SLOPE_ACCT_PERIOD_DATE_END");
    CAttr* subStarts = FnOutput("SLOPE_ACCT_SUB_PERIOD_SIM_DATE_START");
    CAttr* subEnds = FnOutput("SLOPE_ACCT_SUB_PERIOD_SIM_DATE_END");
    CAttr* metOut = FnOutput("SLOPE_ACCT_PERIOD_MET_REQUIREMENTS");
    CSubObj* slope = SlopeWithManagements(periods);
    if (!slope) return -1;
    CAttr* simDays = GetParam("DAY_IN_SIM", slope);
    const int n = simDays ? simDays->Dims().GetSize(0) : 0;
    CSubObj* limits = SlopeAcctLimitsObj(slope);
    CAttr* periodLayers = GetParam("MAN_ACCT_PERIOD_INDEX", periods);
    CAttr* periodStarts = GetParam("MAN_ACCT_PERIOD_DATE_START", periods);
    CAttr* periodEnds = GetParam("MAN_ACCT_PERIOD_DATE_END", periods);
    const int count = periodStarts ? periodStarts->Dims().GetSize(0) : 0;
    bool anyPeriod = false;
    for (int k = 0; k < count; ++k) anyPeriod = anyPeriod || WholeOr(periodLayers, k, nullptr, 0) >= 1;
    if (!limits || !anyPeriod || n == 0)
        return StoreNoSubPeriods(subStarts, subEnds, start, end) | StoreInt(metOut, kNoValueInt, 0);

    const int first = IntAt(simDays, 0, 0);
    const int firstOpDay = WholeOr(GetParam("JULIAN_DAY_FIRST_OP_FIRST_MAN", slope), 0, nullptr, 0);
    CAttr* rotations = GetParam("MAN_ROTATION_CHOICE", slope);
    std::vector<CalendarLayer> layers(LayerCount(slope));
    for (int i = 0; i < static_cast<int>(layers.size()); ++i) {
        CSubObj* management = LayerManagement(slope, i);
        CAttr* opDates = management ? GetParam("OP_DATE", management) : nullptr;
        layers[i].firstDate = opDates && opDates->Dims().GetSize(0) > 0 ? IntAt(opDates, 0, -1) : -1;
        layers[i].lead = LayerLead(slope, i, firstOpDay);
        // Any choice other than YES, or a missing list, makes the layer run once without wrapping.
        layers[i].rotates = rotations && GetParamStr("MAN_ROTATION_CHOICE", slope, i) == "YES";
        layers[i].days = LayerDays(slope, i);
    }
    std::vector<ManPeriod> manPeriods(count);
    for (int k = 0; k < count; ++k)
        manPeriods[k] = {WholeOr(periodLayers, k, nullptr, 0) - 1, IntAt(periodStarts, k, kNoValueInt),
                         IntAt(periodEnds, k, kNoValueInt)};
    const SubPeriods joined = JoinSubPeriods(layers, manPeriods, n, first);
    const std::vector<int>& starts = joined.starts;
    const std::vector<int>& ends = joined.ends;
    // Periods exist but none falls on a simulated day, so the dates have no value while the
    // requirement counts as met.
    if (starts.empty()) return StoreNoSubPeriods(subStarts, subEnds, start, end) | StoreInt(metOut, 1, 0);
    if (subStarts) subStarts->SetDimSize(static_cast<int>(starts.size()));
    int result = 0;
    bool met = true;
    for (int k = 0; k < static_cast<int>(starts.size()); ++k) {
        result |= StoreInt(subStarts, starts[k], k) | StoreInt(subEnds, ends[k], k);
        // One sub-period with a start but no end is enough to fail the requirement for the whole
        // slope.
        if (starts[k] >= 0 && ends[k] < 0) met = false;
    }
    // The slope's dates run from the first start to the last end, and so may span gaps between
    // sub-periods; the erosion is summed over the sub-periods instead.
    return result | StoreInt(metOut, met ? 1 : 0, 0) | StoreInt(start, starts[0], 0) | StoreInt(end, ends.back(), 0);
}

int FnSlopeAcctPeriodErosion(CAttr*, CSubObj* periods) {
    CAttr* length = FnOutput("SLOPE_ACCT_PERIOD_LENGTH");
    CAttr* cumEi = FnOutput("SLOPE_ACCT_PERIOD_CUM_EI");
    CAttr* detach = FnOutput("SLOPE_ACCT_PERIOD_DETACH");
    CAttr* delivery = FnOutput("SLOPE_ACCT_PERIOD_SED_DEL");
    CAttr* annual = FnOutput("SLOPE_ACCT_PERIOD_ANNUAL_SED_DEL_RATE");
    CAttr* daily = FnOutput("SLOPE_ACCT_PERIOD_DAILY_SED_DEL_RATE");
    CAttr* maxDaily = FnOutput("SLOPE_ACCT_PERIOD_MAX_DAILY_SED_DEL_RATE");
    CSubObj* slope = SlopeWithManagements(periods);
    if (!slope) return -1;
    const int start = IntAt(GetParam("SLOPE_ACCT_PERIOD_DATE_START", periods), 0, kNoValueInt);
    const int end = IntAt(GetParam("SLOPE_ACCT_PERIOD_DATE_END", periods), 0, kNoValueInt);
    const int met = GetParamBool("SLOPE_ACCT_PERIOD_MET_REQUIREMENTS", periods, 0);
    auto storeAll = [&](double value) {
        return StoreCount(length, static_cast<int>(value)) | StoreFloat(cumEi, value, nullptr) |
               StoreFloat(detach, value, nullptr) | StoreFloat(delivery, value, nullptr) |
               StoreFloat(annual, value, nullptr) | StoreFloat(daily, value, nullptr) |
               StoreFloat(maxDaily, value, nullptr);
    };
    if (!SlopeAcctLimitsObj(slope)) return storeAll(kNoValueFloat);
    // Tested before the requirement, and the order matters: two dates without value are equal as
    // well, so a slope with limits but no sub-periods gets zeros here rather than no values.
    if (start == end) return storeAll(0);
    if (met == 0) return storeAll(kNoValueFloat);
    CAttr* subStarts = GetParam("SLOPE_ACCT_SUB_PERIOD_SIM_DATE_START", periods);
    CAttr* subEnds = GetParam("SLOPE_ACCT_SUB_PERIOD_SIM_DATE_END", periods);
    const int count = subStarts ? subStarts->Dims().GetSize(0) : 0;
    long long total = 0;
    double detachSum = 0, deliverySum = 0, largest = 0, eiSum = 0;
    for (int k = 0; k < count; ++k) {
        const int s = IntAt(subStarts, k, kNoValueInt);
        const int e = IntAt(subEnds, k, kNoValueInt);
        // Both end days count: 100 to 120 is 21 days. The sum is taken in 64 bits because a
        // no-value date may lie at an extreme, and a negative length becomes 0.
        const int days = static_cast<int>(std::max(0LL, static_cast<long long>(e) + 1 - s));
        total += days;
        // A missing start is passed on as it is, because ModelDayOfYear would turn it into a valid
        // day of the year and the sums would then be taken from there.
        const int dayOfYear = s == kNoValueInt ? s : ModelDayOfYear(s);
        double subDetach = 0, subDelivery = 0, subLargest = 0, subEi = 0;
        SubPeriodErosionSums(slope, dayOfYear, days, subDetach, subDelivery, subLargest, subEi);
        detachSum += subDetach;
        deliverySum += subDelivery;
        eiSum += subEi;
        largest = std::max(largest, subLargest);
    }
    // Without a single day the division below has no divisor, so both rates are stored without a
    // value while the sums are still written.
    const bool rates = total >= 1 && deliverySum >= 0;
    const double days = static_cast<double>(total);
    // Tons become pounds with 2000 to the ton. A delivery of 3 tons per acre over 30 days gives 3
    // * 2000 / 30 = 200 pounds per acre and day, and 3 * 365 / 30 = 36.5 tons per acre and year.
    return StoreCount(length, static_cast<int>(std::min<long long>(total, INT_MAX))) |
           StoreFloat(detach, detachSum, "U_TON_P_AC") | StoreFloat(delivery, deliverySum, "U_TON_P_AC") |
           StoreFloat(maxDaily, largest * 2000, "U_LB_P_AC_DAY") | StoreFloat(cumEi, eiSum, "U_ENGLISH_EROS_STORM") |
           StoreFloat(daily, rates ? deliverySum * 2000 / days : kNoValueFloat, "U_LB_P_AC_DAY") |
           StoreFloat(annual, rates ? deliverySum * kYearDays / days : kNoValueFloat, "U_TON_P_AC_YR");
}
