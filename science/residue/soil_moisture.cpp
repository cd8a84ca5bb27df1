// The soil moisture subfactor of a slope's segments and of a combination's management days.
#include "science/residue/soil_moisture.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/text_helpers.h"
#include "science/residue/seg_cover_frame.h"
#include "science/common/day_columns.h"
#include "science/common/seg_day_helpers.h"
#include "science/common/veg_rows.h"
#include "science/common/outputs.h"
#include "science/simulation/sim_cells.h"
#include "framework/catalog/fn_registry.h"

namespace {

// Tracks soil moisture as a running daily value within 0 to 1 that starts at 0.5, gains the
// recharge on cool-season days and loses the crop's depletion in summer. ReadEvents turns a
// management's operation rows into dated depletion rates; both daily functions then step through
// the days, taking up that day's events before SoilMoistureDay updates the value. The slope
// function may instead fill from cells or take over another segment's column. The events must stay
// sorted by offset, because both walks pass over them with one forward index.
constexpr double kStartMoisture = 0.5;

/// An operation row's effect on the depletion: a begin growth sets it, a kill ends it.
struct MoistureEvent {
    // Days since the date of the management's first row, so that row lies at 0.
    int offset = 0;
    double depletion = 0;  ///< per day
};

/// The begin-growth and kill processes of the management's rows, in date order.
std::vector<MoistureEvent> ReadEvents(CSubObj* management) {
    std::vector<MoistureEvent> events;
    CAttr* dates = management ? GetParam("OP_DATE", management) : nullptr;
    CAttr* ops = management ? GetParam("OP_PTR", management) : nullptr;
    CAttr* vegs = management ? GetParam("VEG_PTR", management) : nullptr;
    // Only rows with both a date and an operation count; if either column is missing, there are no
    // events and the depletion stays 0.
    const int rows = dates && ops ? std::min(dates->GetCount(), ops->GetCount()) : 0;
    for (int row = 0; row < rows; ++row) {
        CSubObj* operation = ops->GetObj(row);
        CAttr* processes = operation ? GetParam("OP_PROCESS_PTR", operation) : nullptr;
        for (int p = 0, n = processes ? processes->GetCount() : 0; p < n; ++p) {
            const std::string kind = processes->GetStr(p);
            MoistureEvent event;
            event.offset = dates->GetIntAt(row, 0) - dates->GetIntAt(0, 0);
            if (kind == "OP_PROCESS_BEGIN_GROWTH") {
                // A begin growth without a named vegetation still makes an event, with depletion
                // 0, and so ends the depletion of an earlier crop.
                const bool named = vegs && row < vegs->GetCount() && !VegTextIsNone(vegs->GetStr(row));
                CSubObj* vegetation = named ? vegs->GetObj(row) : nullptr;
                CAttr* rate = vegetation ? GetParam("MOISTURE_DEPLETION_RATE", vegetation) : nullptr;
                const double value = rate && rate->GetCount() > 0 ? rate->GetFloat(0, 0, kVariantInterval, "U_NONE") : 0;
                // The 92 matches the depletion days 122 to 213, so a rate of 1 takes 1/92 a day
                // and could empty a full soil over one summer.
                event.depletion = value == kNoValueFloat ? 0 : value / 92;
            } else if (kind != "OP_PROCESS_KILL_CROP") {
                // A kill passes this test and keeps the event's default depletion of 0; other
                // processes leave no event.
                continue;
            }
            events.push_back(event);
        }
    }
    // Stability matters for events on one day: the last in row order wins, so a kill followed by a
    // begin growth leaves the new crop's rate in force.
    std::stable_sort(events.begin(), events.end(),
                     [](const MoistureEvent& a, const MoistureEvent& b) { return a.offset < b.offset; });
    return events;
}

}  // namespace

// The 182 is the number of recharge days, 1 to 91 and 275 to 365, so the top rate fills an empty
// soil in one year without depletion. The steps join without a jump: 14 inches gives 0.75 / 182,
// 18 gives 1 / 182 and 10 gives 0.5 / 182.
double SoilMoistureRecharge(double annualPrecip) {
    if (annualPrecip > 18) return 1.0 / 182;
    if (annualPrecip > 10) return ((annualPrecip - 10) * 0.0625 + 0.5) / 182;
    return 0.5 / 182;
}

// Days 92 to 121 and 214 to 274 leave w as it is. The clamp acts daily, so surplus water or unmet
// depletion is not carried to the next day.
double SoilMoistureDay(double w, int k, double recharge, double depletion) {
    if (k < 92 || k > 274)
        w += recharge;
    else if (k >= 122 && k <= 213)
        w -= depletion;
    return std::clamp(w, 0.0, 1.0);
}

int FnSegSimDaySoilMoisture(CAttr* /*trigger*/, CSubObj* slope) {
    if (!slope) return 0;
    const SegFrameInputs in = SegFrameRead(slope);
    if (in.byCell)
        return SegFrameFromCells(in, {{"SEG_SIM_DAY_SOIL_MOISTURE", "MAN_DAY_SOIL_MOISTURE", "U_FRACTION", -1}}, {});
    CSubObj* climate = GetParamPtr("CLIMATE_PTR", slope);
    CAttr* frozen = climate ? GetParam("CHOOSE_FROZEN_EI", climate) : nullptr;
    CAttr* ppt = climate ? GetParam("ANNUAL_PPT", climate) : nullptr;
    CAttr* output = SizedOutput("SEG_SIM_DAY_SOIL_MOISTURE");
    if (!output) return 0;
    // Only a stored 0 switches the model off; a missing or empty setting goes on to the
    // calculation.
    if (frozen && frozen->GetCount() > 0 && frozen->GetInt(0, 0) == 0) {
        CAttr::SetAllFloat(output, 1.0, nullptr);
        return 1;
    }
    const int days = in.days;
    if (days < 1 || in.segments < 1) return 0;
    const double p = ppt && ppt->GetCount() > 0 ? ppt->GetFloat(0, 0, kVariantInterval, "U_INCH") : 0;
    // A missing precipitation counts as 0 inches and so gets the lowest recharge, 0.5 / 182.
    const double recharge = SoilMoistureRecharge(p == kNoValueFloat ? 0 : p);
    // Segments that share a management read its operation rows once.
    std::map<CSubObj*, std::vector<MoistureEvent>> eventsOf;
    std::vector<double> values(days);
    int result = 0;
    for (int s = 0; s < in.segments; ++s) {
        const SegFrameSegment seg = SegFrameSegmentOf(in, s);
        if (SegFrameOfferCopy(in, seg, output, days, result)) continue;
        auto known = eventsOf.find(seg.management);
        if (known == eventsOf.end()) known = eventsOf.emplace(seg.management, ReadEvents(seg.management)).first;
        const std::vector<MoistureEvent>& events = known->second;
        double w = kStartMoisture, depletion = 0;
        // The event index restarts with each pass, but w and depletion live outside the lambda, so
        // a further pass starts from the moisture and crop the previous one left.
        auto pass = [&](bool wrap, bool store) {
            size_t next = 0;
            SegFrameWalk(
                seg.start, seg.blockDays, days, wrap,
                [&](int k) {
                    // Events before day k are stepped over without effect; only one dated exactly
                    // k changes the depletion.
                    for (; next < events.size() && events[next].offset <= k; ++next)
                        if (events[next].offset == k) depletion = events[next].depletion;
                },
                [&](int, int day) {
                    const int k = PositiveMod(static_cast<long long>(in.firstOpFirstMan) + day, 365);
                    // The remainder runs from 0 to 364 while SoilMoistureDay counts from 1 to 365:
                    // a first operation day of 100 plus day 265 gives 0, which stands for day 365.
                    w = SoilMoistureDay(w, k == 0 ? 365 : k, recharge, depletion);
                    if (store) values[day] = w;
                });
        };
        if (seg.rotating) {
            SegFrameBlock block;
            // A pass without store writes no column and only moves w and depletion on.
            block.pass = [&](bool store) {
                pass(true, store);
                return store ? SegFrameWriteColumn(in, output, values, s, nullptr) : 0;
            };
            block.settled = [](int) { return true; };
            // The vector is shared by the segments, so without the reset, days this block does not
            // store would show the previous segment's values.
            std::fill(values.begin(), values.end(), 0.0);
            const int stored = SegFrameRotation(in, seg, block, {output});
            // A failed rotation ends the whole run; columns written for earlier segments stay as
            // they are.
            if (stored < 0) return -1;
            result |= stored;
        } else {
            // Clears just the days before the start, which the single stored pass does not reach.
            std::fill(values.begin(), values.begin() + seg.start, 0.0);
            pass(false, true);
            result |= SegFrameWriteColumn(in, output, values, s, nullptr);
        }
    }
    return result;
}

int FnManDaySoilMoisture(CAttr* /*trigger*/, CSubObj* combo) {
    if (!combo) return 0;
    CSubObj* climate = GetParamPtr("COMBO_CLIMATE_PTR", combo);
    CAttr* frozen = climate ? GetParam("CHOOSE_FROZEN_EI", climate) : nullptr;
    CAttr* ppt = climate ? GetParam("ANNUAL_PPT", climate) : nullptr;
    CAttr* output = SizedOutput("MAN_DAY_SOIL_MOISTURE");
    if (!output) return 0;
    // Comes before the frozen-soil test, so a combination that is not ready never gets the
    // constant 1.
    if (!SimObjReadyToCalc(combo, 0, 0)) {
        const int result = SimNotReadyStore(output) > 0;
        SimNotReadyReport(combo);
        return result;
    }
    if (frozen && frozen->GetCount() > 0 && frozen->GetInt(0, 0) == 0) {
        CAttr::SetAllFloat(output, 1.0, nullptr);
        return 1;
    }
    CAttr* dayIndex = GetParam("COMBO_MAN_INSTANCE_DAY_IN_MAN", combo);
    const int days = dayIndex ? dayIndex->GetSize() : 0;
    if (days < 1) return 0;
    CSubObj* instance = GetParamPtr("COMBO_MAN_INSTANCE_OBJ_PTR", combo);
    CSubObj* management = instance ? GetParamPtr("MAN_INSTANCE_MAN_PTR", instance) : nullptr;
    const std::vector<MoistureEvent> events = ReadEvents(management);
    const double p = ppt && ppt->GetCount() > 0 ? ppt->GetFloat(0, 0, kVariantInterval, "U_INCH") : 0;
    const double recharge = SoilMoistureRecharge(p == kNoValueFloat ? 0 : p);
    // One pass from the first management day; the day of the year counts from 0.
    std::vector<double> values(days);
    // There is no run-in here: the first management day always starts from 0.5 with no crop
    // depleting.
    double w = kStartMoisture, depletion = 0;
    size_t next = 0;
    for (int j = 0; j < days; ++j) {
        for (; next < events.size() && events[next].offset <= j; ++next)
            if (events[next].offset == j) depletion = events[next].depletion;
        // Day 0 needs no change to 365 as in the segment walk, since both lie in the recharge
        // range.
        w = SoilMoistureDay(w, ComboManDayOfYear(combo, j), recharge, depletion);
        values[j] = w;
    }
    return WriteValues(output, values, "U_FRACTION");
}

ORVIX_REGISTER_FN(FnManDaySoilMoisture);
