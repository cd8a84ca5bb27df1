// Harvest periods: the scan of the on/off codes, the sums of each period and the perennial
// sub-object's calculation function over its actual run.
#include "science/vegetation/perennial/harv_periods.h"
#include "science/common/constants.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/date_attr.h"
#include "framework/catalog/fn_catalog.h"
#include "framework/catalog/param_access.h"
#include "framework/core/engine.h"
#include "framework/core/sub_obj.h"
#include "framework/util/text_helpers.h"
#include "science/common/day_columns.h"
#include "science/common/seg_day_helpers.h"
#include "science/vegetation/perennial/perenn_output.h"

namespace {

constexpr const char* kRateUnit = "U_LB_P_AC_DAY";

/// The events of a day's code, its decimal digits from the left; none for a code of 0 or less.
std::string Events(int code) {
    return code > 0 ? std::to_string(code) : std::string();
}

/// The scan over the day numbers, each day's events handled in order.
class CPeriodScan {
public:
    explicit CPeriodScan(int days) : m_days(days) {}

    std::vector<HarvPeriod> Run(const std::vector<int>& codes) {
        for (int day = 0; !Done(day); ++day) Day(day, codes[day % m_days]);
        // Still open: the period ends on the day before the first period starts again.
        if (m_open) m_ends.push_back(m_starts.front() + m_days - 1);
        std::vector<HarvPeriod> periods;
        for (size_t k = 0; k < m_starts.size(); ++k) periods.push_back({m_starts[k], m_ends[k]});
        return periods;
    }

private:
    /// Past the record's end the scan only finishes the open period, at the latest on reaching
    /// the first period's start again, so that no day counts in two periods.
    bool Done(int day) const {
        return day >= m_days && (!m_open || day >= m_starts.front() + m_days);
    }

    void Day(int day, int code) {
        const std::string events = Events(code);
        if (events.empty()) m_endedBy2 = false;
        for (size_t k = 0; k < events.size(); ++k) {
            const bool laterStart = events.find('1', k + 1) != std::string::npos;
            if (events[k] == '1') Start(day);
            else if (events[k] == '2') Interrupt(day, laterStart);
            else if (events[k] == '3') Stop(day, laterStart);
        }
    }

    void Start(int day) {
        if (m_open) return;
        if (m_endedBy2)
            m_ends.pop_back();  // the interrupted period goes on
        else
            m_starts.push_back(day);
        m_open = true;
    }

    void Interrupt(int day, bool laterStart) {
        if (laterStart || !m_open) return;
        m_ends.push_back(day);
        m_open = false;
        m_endedBy2 = true;
    }

    void Stop(int day, bool laterStart) {
        if (m_open) {
            m_ends.push_back(!laterStart ? day : day == 0 ? m_days - 1 : day - 1);
            m_open = false;
        }
        m_endedBy2 = false;
    }

    int m_days;
    bool m_open = false;
    bool m_endedBy2 = false;
    std::vector<int> m_starts;
    std::vector<int> m_ends;
};

/// A value that adds to a sum: the no value and non-finite values count 0.
double Addend(double value) {
    return value == kNoValueFloat || !std::isfinite(value) ? 0 : value;
}

/// The sums of one period over its days.
struct PeriodSums {
    double live = 0, residue = 0, ageMass = 0, shortfall = 0;
};

/// The daily series of the calculation, one column each.
struct DailySeries {
    std::vector<double> live, residue, age, shortfall;
};

PeriodSums SumPeriod(const DailySeries& in, int start, int length, int days) {
    PeriodSums sums;
    for (int j = 0; j < length; ++j) {
        const int d = (start + j) % days;
        const double live = Addend(in.live[d]), residue = Addend(in.residue[d]);
        sums.live += live;
        sums.residue += residue;
        sums.ageMass += (live + residue) * Addend(in.age[d]);
        sums.shortfall += Addend(in.shortfall[d]);
    }
    return sums;
}

/// The days of a period from its first to its last day number, brought into 1 to F.
int PeriodLength(const HarvPeriod& period, int days) {
    int length = period.end - period.start + 1;
    if (length < 0)
        length = PositiveMod(length, days);
    else if (length > days)
        length = (length - 1) % days + 1;
    return length == 0 ? 1 : length;
}

/// The whole-number values of the first column of a series, as many as days; 0 where missing.
std::vector<int> Codes(CAttr* attr, int column, int days) {
    std::vector<int> codes;
    for (const double value : DayColumn(attr, column, days, nullptr))
        codes.push_back(value == kNoValueFloat || !std::isfinite(value) ? 0 : static_cast<int>(value));
    return codes;
}

/// The day counts of the dates.
std::vector<int> DateValues(CAttr* dates, int days) {
    std::vector<int> values(days, 0);
    for (int d = 0; d < days; ++d) values[d] = dates->GetIntAt(d, 0);
    return values;
}

/// An output sized to its root's rows.
CAttr* Sized(CAttr* attr) {
    if (attr && attr->GetCount() != attr->GetSize()) attr->OnSizeChanged(4);
    return attr;
}

int WriteDates(CAttr* attr, const std::vector<int>& values) {
    if (!Sized(attr) || values.empty()) return 0;
    auto* dates = dynamic_cast<CDate*>(attr);
    const int count = std::min(static_cast<int>(values.size()), attr->GetSize());
    if (dates) return dates->SetDates(values.data(), count, 0, kVariantInterval, nullptr) > 0;
    return WriteValues(attr, std::vector<double>(values.begin(), values.end()), nullptr);
}

int WriteSeries(CAttr* attr, const std::vector<double>& values, const char* unit) {
    return Sized(attr) ? WriteValues(attr, values, unit) : 0;
}

/// The period index sized to count rows (1 for none), under the update lock, and numbered.
int SizeIndex(CAttr* index, int count) {
    if (!index) return 0;
    int result = 0;
    {
        CEngineUpdateLock lock(index->CoreEngine());
        if (index->GetSize() != count) {
            index->SetDimSize(count);
            result = 1;
        }
    }
    return result | (FnIndexFromOne(index) > 0);
}

}  // namespace

std::vector<HarvPeriod> HarvPeriodsFind(const std::vector<int>& codes) {
    if (codes.empty()) return {};
    return CPeriodScan(static_cast<int>(codes.size())).Run(codes);
}

int ModVegHarvPeriodsCalc(int column, CAttr* dates, CAttr* onOff, CAttr* liveRate, CAttr* resRate, CAttr* age,
                          CAttr* shortfall, CAttr* numPeriods, CAttr* startDate, CAttr* length, CAttr* daysOff,
                          CAttr* mass, CAttr* quality, CAttr* ageOut, CAttr* rate, CAttr* shortfallOut) {
    const int days = dates ? dates->GetCount() : 0;
    const std::vector<HarvPeriod> periods = HarvPeriodsFind(Codes(onOff, column, days));
    const int n = static_cast<int>(periods.size());
    int result = SizeIndex(numPeriods, n > 0 ? n : 1);
    CAttr* values[] = {startDate, length, daysOff, mass, quality, ageOut, rate, shortfallOut};
    if (n == 0) {
        for (CAttr* attr : values)
            if (Sized(attr) && attr->GetCount() > 0)
                result |= attr->SetFloat(kNoValueFloat, 0, 0, kVariantInterval, nullptr) > 0;
        return result;
    }

    const DailySeries in{DayColumn(liveRate, column, days, kRateUnit), DayColumn(resRate, column, days, kRateUnit),
                         DayColumn(age, column, days, nullptr), DayColumn(shortfall, column, days, kRateUnit)};
    const std::vector<int> dayValues = DateValues(dates, days);
    std::vector<int> starts(n);
    std::vector<double> lengths(n), offs(n), masses(n), qualities(n), ages(n), rates(n), shortfalls(n);
    for (int k = 0; k < n; ++k) {
        const HarvPeriod& period = periods[k];
        starts[k] = dayValues[period.start % days];
        const int l = PeriodLength(period, days);
        lengths[k] = l;
        const int next = k + 1 < n ? periods[k + 1].start : days + periods[0].start;
        offs[k] = period.end < next ? next - period.end - 1 : 0;
        const PeriodSums sums = SumPeriod(in, period.start, l, days);
        masses[k] = sums.live + sums.residue;
        shortfalls[k] = sums.shortfall;
        rates[k] = masses[k] / l;
        const bool removed = masses[k] > kZeroBelow;
        qualities[k] = removed ? sums.live / masses[k] : 1;
        ages[k] = removed ? sums.ageMass / masses[k] : 0;
    }
    result |= WriteDates(startDate, starts);
    result |= WriteSeries(length, lengths, nullptr);
    result |= WriteSeries(daysOff, offs, nullptr);
    result |= WriteSeries(mass, masses, "U_POUND_P_AC");
    result |= WriteSeries(quality, qualities, "U_FRACTION");
    result |= WriteSeries(ageOut, ages, "U_DAYS");
    result |= WriteSeries(rate, rates, kRateUnit);
    result |= WriteSeries(shortfallOut, shortfalls, "U_POUND_P_AC");
    return result;
}

int FnModVegHarvPeriods(CAttr* /*trigger*/, CSubObj* perennial) {
    if (!perennial) return 0;
    CPerennRunScope scope(reinterpret_cast<const void*>(&FnModVegHarvPeriods), perennial);
    if (scope.Nested()) return 0;
    // Outputs first: creating one binds it, which would drop the inputs recorded before.
    const char* names[] = {"VEG_PERENN_NUM_HARV_PERIODS",     "VEG_PERENN_HARV_PERIOD_START_DATE",
                           "VEG_PERENN_HARV_PERIOD_LENGTH",    "VEG_PERENN_HARV_PERIOD_DAYS_OFF",
                           "VEG_PERENN_HARV_PERIOD_MASS",      "VEG_PERENN_HARV_PERIOD_QUALITY",
                           "VEG_PERENN_HARV_PERIOD_AGE",       "VEG_PERENN_HARV_PERIOD_RATE",
                           "VEG_PERENN_HARV_PERIOD_SHORTFALL"};
    CAttr* out[9];
    for (int k = 0; k < 9; ++k) out[k] = FnOutput(names[k], perennial);
    CAttr* dates = GetParam("VEG_PERENN_DATE", perennial);
    CAttr* onOff = GetParam("MODVEG_HARV_PERIOD_ON_OFF", perennial);
    CAttr* live = GetParam("MODVEG_LIVE_FORAGE_RATE", perennial);
    CAttr* residue = GetParam("MODVEG_RES_FORAGE_RATE", perennial);
    CAttr* age = GetParam("MODVEG_ACTUAL_DAILY_FORAGE_AGE", perennial);
    CAttr* shortfall = GetParam("MODVEG_ACTUAL_DAILY_FORAGE_SHORTFALL", perennial);
    return ModVegHarvPeriodsCalc(0, dates, onOff, live, residue, age, shortfall, out[0], out[1], out[2], out[3],
                                 out[4], out[5], out[6], out[7], out[8]);
}
