// Test support of a profile's runoff events: a profile of three segments (or another count) over four model years
// on the built-in catalogs whose daily curve numbers, irrigation, section bottoms and
// storm-sequence day values are held as inputs, its single-storm choice typed.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/core/sub_obj.h"
#include "framework/util/model_date.h"
#include "framework/util/text_helpers.h"
#include "science/common/outputs.h"
#include "tests/science/soil/layer_core.h"
#include "tests/support/message_capture.h"

namespace testenv {

namespace runoff_events {
inline constexpr const char* kNormal = "SINGLE_STORM_MODEL_CHOICE_NORMAL";
inline constexpr const char* kSequence = "SINGLE_STORM_MODEL_CHOICE_STORM_SEQUENCE";
inline constexpr const char* kUserEntered = "SINGLE_STORM_MODEL_CHOICE_USER_ENTERED";
// The tests subtract this from a ModelDate() result to get a zero-based day index: 10 July 2001
// minus it is 190.
inline constexpr int kFirstDay = 730486;  // model 1 January 2001
inline constexpr double NV = kNoValueFloat;

inline int ModelDate(int month, int day, int year) { return MonthDayYearToDay(month, day, year, false); }
}  // namespace runoff_events

using namespace runoff_events;

/// A profile of three segments over four model years whose daily curve numbers, irrigation and
/// storm-sequence day values are held as inputs, its single-storm choice typed.
struct RunoffEventsEngine : ::testing::Test {
    LayerCore catalog;
    MessageCapture messages;
    // These three pointers are filled in by SetUp() and not deleted here; storm and day are
    // reached through pointer parameters of the slope.
    CFileObj* slope = nullptr;
    CSubObj* storm = nullptr;
    CSubObj* day = nullptr;
    // 1460 days, indices 0 to 1459. No leap day is counted, so the tests reach the same day of the
    // next year by adding 365.
    int days = 4 * 365;
    int segments = 3;  ///< a fixture may set another count before SetUp

    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        // Built from the bottom up: the management names the operation, and the slope names the
        // management once for each segment.
        catalog.Operation("disk", {3});
        catalog.Management("beans", {"disk"});
        slope = catalog.Slope("events", std::vector<std::string>(static_cast<size_t>(segments), "beans"), days);
        ASSERT_NE(slope, nullptr);
        storm = LayerCore::Sub(slope, "SINGLE_STORM_EROSIVITY_PTR");
        day = LayerCore::Sub(slope, "STORM_SEQ_SIM_DAY_PTR");
        ASSERT_TRUE(storm && day);
        // The cast gives both list elements one type, without which the braced list would not
        // compile. Slope and day object get the same run of dates, so one day index means the same
        // date on both.
        for (CSubObj* object : {static_cast<CSubObj*>(slope), day}) {
            CAttr* dates = Hold(object, object == day ? "STORM_SEQ_EROS_DAY_IN_SIM" : "DAY_IN_SIM");
            // The list is sized before its entries are written, and the change is announced once,
            // after the last of them.
            dates->SetDimSize(days);
            for (int i = 0; i < days; ++i) CAttr::SetIntAt(dates, kFirstDay + i, i, 0);
            AnnounceChange(dates);
        }
        Fill(slope, "SEG_SIM_DAY_CN", [](int, int) { return 90.0; });
        Fill(slope, "SEG_SIM_DAY_ADJUSTED_CN", [](int, int) { return 90.0; });
        Fill(slope, "SEG_SIM_DAY_IRRIG_DEPTH", [](int, int) { return 0.0; }, "U_INCH");
        // Zero on all days is the starting point. Storms() later rewrites these columns except the
        // rain data duration, which stays at zero.
        for (const char* name : {"STORM_SEQ_SIM_DAY_STORM_DEPTH", "STORM_SEQ_SIM_DAY_OVERALL_EROSIVITY",
                                 "STORM_SEQ_SIM_DAY_DURATION",
                                 "STORM_SEQ_SIM_DAY_RAIN_DATA_DURATION", "STORM_SEQ_SIM_DAY_NUM_EVENTS"})
            Fill(day, name, [](int, int) { return 0.0; });
        // One section whose bottom is the last segment, index 2 of three. The slope-level event
        // values are expected to equal that segment's.
        CAttr* bottoms = Hold(slope, "BOTTOM_SEG_IN_SECTION");
        bottoms->SetFloat(segments - 1, 0, 0, kVariantInterval, nullptr);
        CAttr* isBottom = Hold(slope, "SEG_IS_SECTION_BOTTOM");
        for (int s = 0; s < segments; ++s) CAttr::SetIntAt(isBottom, s == segments - 1, s, 0);
    }
    // Replaces the calc function and marks the attribute custom, so that what the caller writes
    // next stands as an input. The name must be a parameter of the object, since the result is
    // used at once.
    static CAttr* Hold(CSubObj* object, const char* name) {
        CAttr* attr = LayerCore::Param(object, name);
        attr->SetCalcFn("");
        attr->SetCustom(true);
        return attr;
    }
    /// Holds every (day, segment) value of a daily input.
    template <typename F>
    void Fill(CSubObj* object, const char* name, F value, const char* unit = nullptr) {
        CAttr* attr = Hold(object, name);
        // An attribute without a second dimension still gets one column, written at index 0; a
        // slope's daily input gets one column per segment.
        const int columns = attr->Dims().GetSize(1) > 0 ? attr->Dims().GetSize(1) : 1;
        for (int s = 0; s < columns; ++s)
            for (int d = 0; d < days; ++d) attr->SetFloat(value(d, s), d, s, kVariantInterval, unit);
        AnnounceChange(attr);
    }
    /// The day object's storms: depth (mm), erosivity and true-event flag on the days given.
    struct Storm {
        // A zero-based index below days, not a model date: it subscripts the vectors in Storms()
        // directly.
        int day;
        double depthMm, erosivity;
        bool trueEvent;
    };
    void Storms(const std::vector<Storm>& storms) {
        // The other three vectors copy depth while it is still all zeros. Days not listed
        // therefore end at zero, and a second call wipes out the storms of the first.
        std::vector<double> depth(static_cast<size_t>(days), 0), erosivity(depth), flag(depth), count(depth);
        for (const Storm& s : storms) {
            // Two storms on one day do not add up: the later entry replaces the earlier, and the
            // day's count stays 1.
            depth[static_cast<size_t>(s.day)] = s.depthMm;
            erosivity[static_cast<size_t>(s.day)] = s.erosivity;
            flag[static_cast<size_t>(s.day)] = s.trueEvent;
            count[static_cast<size_t>(s.day)] = 1;
        }
        Fill(day, "STORM_SEQ_SIM_DAY_STORM_DEPTH", [&](int d, int) { return depth[static_cast<size_t>(d)]; }, "U_MM");
        Fill(day, "STORM_SEQ_SIM_DAY_OVERALL_EROSIVITY", [&](int d, int) { return erosivity[static_cast<size_t>(d)]; },
             "U_METRIC_EROS_STORM");
        // Written as integers, so it cannot go through Fill(), which stores floats.
        CAttr* trueEvent = Hold(day, "STORM_SEQ_SIM_DAY_SEQ_TRUE_EVENT");
        for (int d = 0; d < days; ++d) CAttr::SetIntAt(trueEvent, flag[static_cast<size_t>(d)] > 0, d, 0);
        AnnounceChange(trueEvent);
        Fill(day, "STORM_SEQ_SIM_DAY_NUM_EVENTS", [&](int d, int) { return count[static_cast<size_t>(d)]; });
        // A day with a storm lasts 3 hours, any other day 0.
        Fill(day, "STORM_SEQ_SIM_DAY_DURATION", [&](int d, int) { return count[static_cast<size_t>(d)] * 3; }, "U_HOURS");
    }
    /// The model's events of the sequence, held on the single-storm object.
    void SequenceEvents(const std::vector<int>& dates) {
        CAttr* events = Hold(storm, "SS_OUTPUT_EVENT_SIM_DAY");
        // Sized to the list given, so a shorter list in a later call leaves no old events behind.
        events->SetDimSize(static_cast<int>(dates.size()));
        for (size_t e = 0; e < dates.size(); ++e) CAttr::SetIntAt(events, dates[e], static_cast<int>(e), 0);
        AnnounceChange(events);
        CAttr* ratio = Hold(storm, "SS_YEARLY_RUNOFF_RATIO");
        // Set to 2 so that it can be told from 1, the ratio the sequence test expects when the
        // climate's adjustment is switched off.
        ratio->SetFloat(2, 0, 0, kVariantInterval, nullptr);
        AnnounceChange(ratio);
    }
    void Choose(const char* choice) {
        // A negative result fails the test, but the assertion returns only from this helper, so
        // the calling test runs on.
        ASSERT_GE(LayerCore::Param(storm, "SINGLE_STORM_MODEL_CHOICE")->DoCmdSetStr(choice, 0, 0, kVariantOwn, nullptr), 0);
    }
    // Reads as many dates as the engine produced; under the normal choice that is a single entry
    // without a value.
    std::vector<int> Dates() {
        CAttr* dates = LayerCore::Param(slope, "SLOPE_RUNOFF_EVENT_DATE");
        std::vector<int> out;
        for (int j = 0; j < dates->GetCount(); ++j) out.push_back(dates->GetIntAt(j, 0));
        return out;
    }
    // Event is the row and segment the column; slope-level outputs are read with segment left at
    // 0.
    double At(const char* name, int event, int segment = 0, const char* unit = nullptr) {
        return LayerCore::Param(slope, name)->GetFloat(event, segment, kVariantInterval, unit);
    }
    void Calculate() {
        // The outputs are looked up before the run and the results dropped. Inputs must be held
        // before this call, and a test that changes them afterwards calls it again before reading.
        for (const char* name : {"SLOPE_RUNOFF_EVENT_DATE", "SEG_RUNOFF_EVENT_NORMAL_RUNOFF_DEPTH", "SEG_RUNOFF_EVENT_PPT_DEPTH",
                                 "SEG_RUNOFF_EVENT_SIM_DAY_INDEX", "SEG_RUNOFF_EVENT_YEARLY_RUNOFF_ADJUST_RATIO",
                                 "SEG_RUNOFF_EVENT_YEARLY_SR", "SLOPE_RUNOFF_EVENT_NORMAL_RUNOFF_DEPTH",
                                 "SLOPE_RUNOFF_EVENT_PPT_DEPTH", "SEG_RUNOFF_EVENT_NUM_EVENTS"})
            LayerCore::Param(slope, name);
        catalog.Run();
    }
};

}  // namespace testenv
