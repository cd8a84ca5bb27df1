// The design storm through the engine on the stormwater fixture: the controls' type II storm and
// the designs' series, edits of the time step and the depth through the edit road, storms that
// cannot be built (a step of 0, a uniform storm without event, measured storms without
// records, a design without controls) giving the no value and one message, measured records
// read in the construction's units, and the depths and return periods that designs and sites
// copy.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <set>
#include <utility>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"
#include "science/stormwater/zt_hyetograph.h"
#include "science/stormwater/zt_storm.h"
#include "tests/science/stormwater/stormwater_core.h"
#include "tests/support/message_capture.h"

namespace {

using testenv::MessageCapture;
using testenv::StormwaterCore;

// The first five names are outputs of the storm and the last four are series of a design. The
// helpers below loop over these two groups, so a new output has to be added to their lists as
// well.
constexpr const char* kEventTime = "ZT_RRAT_EVENT_CUM_TIME";
constexpr const char* kEventInc = "ZT_RRAT_EVENT_INC_PPT";
constexpr const char* kEventIntensity = "ZT_RRAT_EVENT_INC_INTENSITY";
constexpr const char* kRepDepth = "ZT_RRAT_STORM_REP_RAIN_DEPTH";
constexpr const char* kRepDuration = "ZT_RRAT_STORM_REP_RAIN_DURATION";
constexpr const char* kSingleTime = "ZT_DESIGN_SINGLE_RUN_CUM_TIME";
constexpr const char* kSingleInc = "ZT_DESIGN_SINGLE_RUN_INC_PPT";
constexpr const char* kFullTime = "ZT_DESIGN_FULL_STORM_CUM_TIME";
constexpr const char* kFullInc = "ZT_DESIGN_FULL_STORM_INC_PPT";

// Counts every entry with the key, repeated ones included, unlike Shown, which counts distinct
// arguments.
int Count(const std::vector<std::string>& keys, const char* key) {
    return static_cast<int>(std::count(keys.begin(), keys.end(), key));
}

/// How often the message routine shows the key: once for each set of arguments it was asked
/// with, every ask being shown once per arguments.
int Shown(const char* key) {
    // Asks with the same pair of arguments collapse into one entry: three functions complaining
    // about one object give 1, and complaints about two objects give 2.
    std::set<std::pair<std::string, std::string>> arguments;
    for (const auto& asked : MessageCapture::asked) {
        if (asked.text != key) continue;
        // Counting distinct arguments matches what the user sees only if each ask carries this
        // flag, so an ask without it fails here.
        EXPECT_NE(asked.options & MSG_ONCE_PER_ARGS, 0) << key;
        arguments.emplace(asked.arg1, asked.arg2);
    }
    return static_cast<int>(arguments.size());
}

// The start value must be 0.0: with an integer 0 the sum would be kept as an int and every
// fraction of an inch would be lost.
double Sum(const std::vector<double>& values) { return std::accumulate(values.begin(), values.end(), 0.0); }

// Each test starts from a catalog that has been run once, edits parameters, runs again and
// compares the stored outputs with a direct call of the construction functions. The messages
// member exists before SetUp, so it also holds what the first run asks.
class ZtStorm : public ::testing::Test {
protected:
    StormwaterCore catalog;
    MessageCapture messages;
    CFileObj* controls = nullptr;
    CSubObj* storm = nullptr;
    CFileObj* design = nullptr;

    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        ASSERT_TRUE(catalog.imported);
        controls = catalog.Open("zt-rrat-controls\\fixture");
        storm = StormwaterCore::Sub(controls, "ZT_RRAT_STORM_OBJ_PTR");
        design = catalog.StandAloneDesign();
        ASSERT_TRUE(controls && storm && design);
        // Calculates the starting outputs, so that a later check for the no value proves that
        // earlier results were overwritten and not merely that they were never filled.
        catalog.Run();
    }
    /// An edit through the edit road, as the interface makes it.
    static void Edit(CSubObj* object, const char* name, const char* text, const char* unit = nullptr) {
        // A result of 1 means the edit was accepted. A failed ASSERT leaves only this helper, so
        // the test itself goes on. A changed input reaches the outputs at the next catalog.Run().
        ASSERT_EQ(StormwaterCore::Param(object, name)->DoCmdSetStr(text, 0, 0, -2, unit), 1) << name << " " << text;
    }
    static std::vector<double> Values(CSubObj* object, const char* name) { return StormwaterCore::Values(object, name); }
    // at(0) throws on an empty series, where plain indexing would read past the end.
    static double Value(CSubObj* object, const char* name) { return Values(object, name).at(0); }
    /// An integer parameter's first number (integers hold their numbers as floats).
    static double Int(CSubObj* object, const char* name) { return Value(object, name); }
    // Finds the sub-object of one storm type by its pointer parameter, whether or not that type is
    // the chosen one.
    CSubObj* TypeSub(const char* pointer) { return StormwaterCore::Sub(storm, pointer); }

    /// The storm's event equals the construction's, increments and intensities included.
    void ExpectEvent(const ZtHyetograph& expected) {
        // The construction gives running totals of time and depth, while the storm stores the
        // running time with the depth and the intensity of each step, so the differences are
        // formed here.
        const std::vector<double> times = Values(storm, kEventTime), increments = Values(storm, kEventInc),
                                  intensities = Values(storm, kEventIntensity);
        // The sizes are asserted before the loop because it indexes all three series by the
        // expected length.
        ASSERT_EQ(static_cast<int>(times.size()), expected.Size());
        ASSERT_EQ(increments.size(), times.size());
        ASSERT_EQ(intensities.size(), times.size());
        for (int k = 0; k < expected.Size(); ++k) {
            // The row before the first one counts as time 0 and depth 0. With times 0.25 and 0.5 h
            // and depths 0.1 and 0.3 in, the second row must hold an increment of 0.2 in and an
            // intensity of 0.2 / 0.25 = 0.8 in/h.
            const double t0 = k > 0 ? expected.time[k - 1] : 0, p0 = k > 0 ? expected.depth[k - 1] : 0;
            EXPECT_NEAR(times[k], expected.time[k], 1e-9) << k;
            EXPECT_NEAR(increments[k], expected.depth[k] - p0, 1e-9) << k;
            EXPECT_NEAR(intensities[k], (expected.depth[k] - p0) / (expected.time[k] - t0), 1e-9) << k;
        }
        // The reported depth and duration are the last running totals, so the duration is the end
        // of the last row.
        EXPECT_NEAR(Value(storm, kRepDepth), expected.depth.back(), 1e-9);
        EXPECT_NEAR(Value(storm, kRepDuration), expected.time.back(), 1e-9);
    }
    /// The design's series equal the construction's for the storm's event; the full storm is the
    /// single run with the final event from 0.
    void ExpectDesignSeries(CSubObj* of, const ZtHyetograph& event, double maxRetention, double dt) {
        // The expected series is built from the event the caller expects and not from the stored
        // one, so an error in the storm cannot hide in the design. The retention time is in hours
        // and sets the length: 72 h at 0.25 h gives 288 rows.
        ZtDesignSeries expected;
        ASSERT_EQ(ZtBuildDesignSeries(event, maxRetention, dt, expected), ZtStormBuild::Built);
        const std::vector<double> times = Values(of, kSingleTime), increments = Values(of, kSingleInc);
        ASSERT_EQ(times.size(), expected.time.size());
        ASSERT_EQ(increments.size(), expected.time.size());
        for (size_t k = 0; k < times.size(); ++k) {
            EXPECT_NEAR(times[k], expected.time[k], 1e-9) << k;
            EXPECT_NEAR(increments[k], expected.increment[k], 1e-9) << k;
        }
        EXPECT_EQ(Int(of, "ZT_DESIGN_SINGLE_RUN_NUM_PPT_INC"), ZtCountIncrements(expected.increment));
        // The full storm is compared exactly with the single run, without a tolerance, because
        // both must hold the same numbers.
        EXPECT_EQ(Values(of, kFullTime), times);
        EXPECT_EQ(Values(of, kFullInc), increments);
        EXPECT_EQ(Int(of, "ZT_DESIGN_INDEX_BEGIN_FINAL_EVENT"), 0);
    }
    /// Every storm output of the storm holds one no value.
    void ExpectNoEvent() {
        // Comparing with a vector of one element checks the length too: a series that kept its old
        // rows would fail even if its first row held the no value.
        for (const char* name : {kEventTime, kEventInc, kEventIntensity, kRepDepth, kRepDuration})
            EXPECT_EQ(Values(storm, name), std::vector<double>{kNoValueFloat}) << name;
    }
    /// Every series output of the design holds one no value, the count the integer no value.
    static void ExpectNoDesignSeries(CSubObj* of) {
        for (const char* name : {kSingleTime, kSingleInc, kFullTime, kFullInc})
            EXPECT_EQ(Values(of, name), std::vector<double>{kNoValueFloat}) << name;
        EXPECT_EQ(Int(of, "ZT_DESIGN_SINGLE_RUN_NUM_PPT_INC"), kNoValueFloat);
        // The index stays 0 without a series and does not become the no value, unlike the count
        // above it.
        EXPECT_EQ(Int(of, "ZT_DESIGN_INDEX_BEGIN_FINAL_EVENT"), 0);
    }
    // Guards against an infinity or a NaN, such as a division by a step of 0 would leave. The no
    // value itself is a finite number and passes.
    static void ExpectAllFinite(CSubObj* of, std::initializer_list<const char*> names) {
        for (const char* name : names)
            for (double value : Values(of, name)) EXPECT_TRUE(std::isfinite(value)) << name;
    }
};

TEST_F(ZtStorm, TheControlsTypeIIStormAndTheDesignsSeries) {
    ZtHyetograph event;
    // The arguments are a depth of 1 in, a duration of 10 h and a step of 0.25 h, the values the
    // fixture's controls hold.
    ASSERT_EQ(ZtBuildTypeII(1, 10, 0.25, event), ZtStormBuild::Built);
    ExpectEvent(event);
    // Two rows more than 10 / 0.25 = 40; the same holds at a step of 0.5 h, where 20 steps give 22
    // rows.
    EXPECT_EQ(Values(storm, kEventTime).size(), 42u);
    ExpectDesignSeries(design, event, 72, 0.25);
    EXPECT_EQ(Values(design, kSingleTime).size(), 288u);
    // The rows that fill the series up to 72 h must add no rain, so the sum is still the storm's 1
    // in.
    EXPECT_NEAR(Sum(Values(design, kSingleInc)), 1, 1e-9);
    EXPECT_EQ(Value(design, "ZT_INFIL_STORM_DEPTH"), 1);
    EXPECT_EQ(Value(design, "ZT_INFIL_STORM_DURATION"), 10);
    // The text after << is evaluated only when the check fails, and then the list has a first
    // entry, so front() is never called on an empty list.
    EXPECT_TRUE(messages.Keys().empty()) << messages.Keys().front();
}

TEST_F(ZtStorm, EditsOfTheTimeStepAndTheDepthRebuildTheEventAndTheSeries) {
    // Only the step changes here, so the event keeps its depth and duration while its rows are
    // laid out anew.
    Edit(controls, "ZT_INFIL_CNTRL_TIME_INC", "0.5", "U_HOURS");
    catalog.Run();
    ZtHyetograph event;
    ASSERT_EQ(ZtBuildTypeII(1, 10, 0.5, event), ZtStormBuild::Built);
    ExpectEvent(event);
    EXPECT_EQ(Values(storm, kEventTime).size(), 22u);
    ExpectDesignSeries(design, event, 72, 0.5);
    // 72 h / 0.5 h: the design's series follows the step of the controls and not just the storm's
    // depth.
    EXPECT_EQ(Values(design, kSingleTime).size(), 144u);

    // The step stays at 0.5 h from the edit above, so this expects both edits to hold together.
    Edit(TypeSub("ZT_RRAT_STORM_TYPE_II_PTR"), "ZT_RRAT_STORM_TYPE2_DEPTH", "2", "U_INCH");
    catalog.Run();
    ASSERT_EQ(ZtBuildTypeII(2, 10, 0.5, event), ZtStormBuild::Built);
    ExpectEvent(event);
    ExpectDesignSeries(design, event, 72, 0.5);
    EXPECT_NEAR(Sum(Values(design, kSingleInc)), 2, 1e-9);
    EXPECT_EQ(Value(design, "ZT_INFIL_STORM_DEPTH"), 2);

    // The same controls stored with the edited values and opened fresh give the same outputs.
    CFileObj* fresh = catalog.File(
        "zt-rrat-controls\\edited",
        "<Obj><SbR><Name>ZT_RRAT_STORM_OBJ_PTR</Name><Data>'ZT_RRAT_STORM_OBJ'</Data><Sub>"
        "<SbR><Name>ZT_RRAT_STORM_TYPE_II_PTR</Name><Data>'ZT_RRAT_STORM_TYPE_TYPE2_OBJ'</Data><Sub>"
        "<Flt><Name>ZT_RRAT_STORM_TYPE2_DEPTH</Name><Data>2</Data><Unit>U_INCH</Unit></Flt></Sub></SbR>"
        "</Sub></SbR><Flt><Name>ZT_INFIL_CNTRL_TIME_INC</Name><Data>0.5</Data><Unit>U_HOURS</Unit></Flt></Obj>\n");
    catalog.Run();
    CSubObj* freshStorm = StormwaterCore::Sub(fresh, "ZT_RRAT_STORM_OBJ_PTR");
    // Compared without a tolerance: equal inputs must give the same numbers whether they were
    // edited in or read from a file.
    for (const char* name : {kEventTime, kEventInc, kEventIntensity, kRepDepth, kRepDuration})
        EXPECT_EQ(Values(freshStorm, name), Values(storm, name)) << name;

    // Saved and opened again, the edited controls and the design give the same outputs.
    std::string controlsXml, designXml;
    // Both objects are written out before either is opened again, so the two texts describe the
    // same calculated state.
    controls->GetXMLString(controlsXml);
    design->GetXMLString(designXml);
    CFileObj* reopened = catalog.File("zt-rrat-controls\\reopened", controlsXml.c_str());
    CFileObj* reopenedDesign = catalog.File("zt-rrat-runs\\reopened", designXml.c_str());
    ASSERT_TRUE(reopened && reopenedDesign);
    catalog.Run();
    CSubObj* reopenedStorm = StormwaterCore::Sub(reopened, "ZT_RRAT_STORM_OBJ_PTR");
    for (const char* name : {kEventTime, kEventInc, kEventIntensity, kRepDepth, kRepDuration})
        EXPECT_EQ(Values(reopenedStorm, name), Values(storm, name)) << name;
    for (const char* name : {kSingleTime, kSingleInc, kFullTime, kFullInc, "ZT_DESIGN_SINGLE_RUN_NUM_PPT_INC",
                             "ZT_INFIL_STORM_DEPTH", "ZT_INFIL_STORM_DURATION"})
        EXPECT_EQ(Values(reopenedDesign, name), Values(design, name)) << name;
}

TEST_F(ZtStorm, AStepOf0GivesTheNoValueAndOneMessage) {
    // A step of 0 can be entered: the edit succeeds, and it is the calculation that has to refuse
    // it.
    Edit(controls, "ZT_INFIL_CNTRL_TIME_INC", "0", "U_HOURS");
    catalog.Run();
    ExpectNoEvent();
    ExpectNoDesignSeries(design);
    ExpectAllFinite(storm, {kEventTime, kEventInc, kEventIntensity, kRepDepth, kRepDuration});
    ExpectAllFinite(design, {kSingleTime, kSingleInc, kFullTime, kFullInc});
    EXPECT_EQ(Value(design, "ZT_INFIL_STORM_DEPTH"), kNoValueFloat) << "no old depth copied";
    // A second edit makes the storm calculate again while the step is still 0. The repeated
    // complaint has the same arguments and must therefore count once.
    Edit(TypeSub("ZT_RRAT_STORM_TYPE_II_PTR"), "ZT_RRAT_STORM_TYPE2_DEPTH", "2", "U_INCH");
    catalog.Run();
    EXPECT_EQ(Shown("MB_ZT_BAD_TIME_INC"), 1);
    EXPECT_EQ(Count(messages.Keys(), "ERR_ENGINE_EXCEPTION"), 0);
    ASSERT_FALSE(messages.asked.empty());
    // The first argument names the controls that hold the bad step, so the user can find them.
    EXPECT_EQ(messages.asked.front().arg1, "zt-rrat-controls\\fixture");

    // A valid step must bring everything back. The depth is now 2 in, because the edit made while
    // the storm could not be built was kept.
    Edit(controls, "ZT_INFIL_CNTRL_TIME_INC", "0.25", "U_HOURS");
    catalog.Run();
    ZtHyetograph event;
    ASSERT_EQ(ZtBuildTypeII(2, 10, 0.25, event), ZtStormBuild::Built);
    ExpectEvent(event);
    ExpectDesignSeries(design, event, 72, 0.25);
}

TEST_F(ZtStorm, AUniformStormShorterThanHalfAStepLeavesNoEarlierEvent) {
    // The uniform storm is first built at its full 10 h, so there is an event that the short
    // duration below must clear away.
    Edit(storm, "ZT_RRAT_STORM_TYPE_CHOICE", "ZT_RRAT_STORM_TYPE_UNIFORM_OBJ");
    catalog.Run();
    ZtHyetograph event;
    ASSERT_EQ(ZtBuildUniform(1, 10, 0.25, event), ZtStormBuild::Built);
    ExpectEvent(event);
    ExpectDesignSeries(design, event, 72, 0.25);

    // 0.1 h is less than half of the 0.25 h step, which is 0.125 h, so no row is left for the
    // event.
    Edit(TypeSub("ZT_RRAT_STORM_TYPE_UNIFORM_PTR"), "ZT_RRAT_STORM_UNIFORM_DURATION", "0.1", "U_HOURS");
    catalog.Run();
    ExpectNoEvent();
    ExpectNoDesignSeries(design);
    EXPECT_EQ(Value(design, "ZT_INFIL_STORM_DEPTH"), kNoValueFloat);
    EXPECT_EQ(Value(design, "ZT_INFIL_STORM_DURATION"), kNoValueFloat);
    // A deeper storm is still too short. This edit only causes another calculation, to show that
    // the message is not shown again.
    Edit(TypeSub("ZT_RRAT_STORM_TYPE_UNIFORM_PTR"), "ZT_RRAT_STORM_UNIFORM_DEPTH", "3", "U_INCH");
    catalog.Run();
    EXPECT_EQ(Shown("MB_ZT_STORM_WITHOUT_EVENT"), 1);
}

TEST_F(ZtStorm, TheStartFunctionOpensOnlyTheChosenTypesPointer) {
    // The two arrays run in parallel: the choice at an index must open the pointer at the same
    // index and close the other two.
    const char* pointers[] = {"ZT_RRAT_STORM_TYPE_II_PTR", "ZT_RRAT_STORM_TYPE_UNIFORM_PTR",
                              "ZT_RRAT_STORM_TYPE_KOLVA_PTR"};
    const char* choices[] = {"ZT_RRAT_STORM_TYPE_TYPE2_OBJ", "ZT_RRAT_STORM_TYPE_UNIFORM_OBJ",
                             "ZT_RRAT_STORM_TYPE_KOLVA_OBJ"};
    for (int chosen = 0; chosen < 3; ++chosen) {
        // The first pass chooses the type II storm that the controls already have, so any result
        // from 0 up is accepted here, where Edit insists on 1.
        ASSERT_GE(StormwaterCore::Param(storm, "ZT_RRAT_STORM_TYPE_CHOICE")->DoCmdSetStr(choices[chosen], 0, 0, -2, nullptr), 0);
        catalog.Run();
        // Clears what the edit and the run have sent, so the repaint checked below can come only
        // from the direct call of the start function.
        catalog.told().clear();
        EXPECT_EQ(FnZtRratStormObj(nullptr, storm), 0);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(StormwaterCore::Param(storm, pointers[k])->IsEditable(), k == chosen) << choices[chosen];
        EXPECT_TRUE(catalog.WasTold(514, storm)) << "the storm's views repainted";
    }
    // A stored choice the listing no longer holds counts as the catalog default, the type II storm.
    CFileObj* retired = catalog.File(
        "zt-rrat-controls\\retired",
        "<Obj><SbR><Name>ZT_RRAT_STORM_OBJ_PTR</Name><Data>'ZT_RRAT_STORM_OBJ'</Data><Sub>"
        "<Lst><Name>ZT_RRAT_STORM_TYPE_CHOICE</Name><Data>'ZT_RRAT_STORM_TYPE_RETIRED'</Data></Lst>"
        "</Sub></SbR></Obj>\n");
    CSubObj* retiredStorm = StormwaterCore::Sub(retired, "ZT_RRAT_STORM_OBJ_PTR");
    // The start function is called without a run before it, so it must cope with the unknown
    // choice by itself. Index 0 is the type II pointer.
    EXPECT_EQ(FnZtRratStormObj(nullptr, retiredStorm), 0);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(StormwaterCore::Param(retiredStorm, pointers[k])->IsEditable(), k == 0) << k;
}

/// Stores measured records on the KOLVA sub-object as the import stores them: intervals in
/// minutes, line times in hours and intensities in millimetres per hour, one column per storm.
void StoreRecords(CSubObj* kolva, const std::vector<double>& intervals,
                  const std::vector<std::vector<std::pair<double, double>>>& lines) {
    // The intervals decide the number of storms, so lines must hold at least one entry for each of
    // them. Storms may differ in length; the longest one sets the number of rows.
    const int storms = static_cast<int>(intervals.size());
    size_t rows = 0;
    for (const auto& storm : lines) rows = std::max(rows, storm.size());
    // These two parameters carry the sizes, storms and rows, that the other arrays follow. They
    // must be set before anything is written.
    StormwaterCore::Param(kolva, "ZT_RRAT_STORM_KOLVA_STORM_DATA_INTERVAL")->SetDimSize(storms);
    StormwaterCore::Param(kolva, "ZT_RRAT_STORM_KOLVA_INTERVAL_NUM")->SetDimSize(static_cast<int>(rows));
    // Brings a parameter's stored count into line with its new size before it is filled; otherwise
    // the writes below could address elements that do not exist yet.
    auto sized = [&](const char* name) {
        CAttr* attr = StormwaterCore::Param(kolva, name);
        if (attr->GetCount() != attr->GetSize()) attr->OnSizeChanged(4);
        return attr;
    };
    CAttr* interval = sized("ZT_RRAT_STORM_KOLVA_STORM_DATA_INTERVAL");
    CAttr* count = sized("ZT_RRAT_STORM_KOLVA_NUM_LINES_THIS_STORM");
    CAttr* peak = sized("ZT_RRAT_STORM_KOLVA_INDEX_MAX_INTENSITY");
    CAttr* times = sized("ZT_RRAT_STORM_KOLVA_INTERVAL_CUM_TIME");
    CAttr* intensities = sized("ZT_RRAT_STORM_KOLVA_INTERVAL_INTENSITY");
    for (int s = 0; s < storms; ++s) {
        interval->SetFloat(intervals[s], s, 0, kVariantInterval, "U_MINUTES");
        const auto& storm = lines[s];
        count->SetFloat(static_cast<double>(storm.size()), s, 0, kVariantInterval, "U_NONE");
        int peakLine = 0;
        for (size_t j = 0; j < storm.size(); ++j) {
            // The line is the first index and the storm the second. Swapping them would mix the
            // storms' records.
            times->SetFloat(storm[j].first, static_cast<int>(j), s, kVariantInterval, "U_HOURS");
            intensities->SetFloat(storm[j].second, static_cast<int>(j), s, kVariantInterval, "U_RATE_MM_P_HR");
            if (storm[j].second > storm[peakLine].second) peakLine = static_cast<int>(j);
        }
        peak->SetFloat(peakLine, s, 0, kVariantInterval, "U_NONE");
    }
}

TEST_F(ZtStorm, MeasuredRecordsAreReadInMinutesAndInchesPerHour) {
    // One storm at a 5-min interval: 13 lines at 0, 5, ..., 60 min of 12 mm/h each. The 400
    // points end at 59.7 min, so the depth is 12 / 25.4 x 59.7 / 60 in over 4 steps of 0.25 h;
    // read in the catalog units the times would be 60 times too small and the intensities
    // 25.4 times too large.
    std::vector<std::pair<double, double>> lines;
    // Dividing by 60.0 keeps the minutes' fractions of an hour: j = 1 gives 0.0833 h, where an
    // integer division would give 0.
    for (int j = 0; j <= 12; ++j) lines.emplace_back(j * 5 / 60.0, 12);
    StoreRecords(TypeSub("ZT_RRAT_STORM_TYPE_KOLVA_PTR"), {5}, {lines});
    Edit(storm, "ZT_RRAT_STORM_TYPE_CHOICE", "ZT_RRAT_STORM_TYPE_KOLVA_OBJ");
    catalog.Run();
    const double inchesPerHour = 12 / 25.4;
    // The rain ends at 59.7 min, inside the fourth step, and the event runs to the end of that
    // step, so the duration is a full hour.
    EXPECT_EQ(Values(storm, kEventTime), (std::vector<double>{0.25, 0.5, 0.75, 1}));
    EXPECT_EQ(Value(storm, kRepDuration), 1);
    EXPECT_NEAR(Value(storm, kRepDepth), inchesPerHour * 59.7 / 60, 1e-9);
    // A looser check in plain figures: the depth is about 0.470 in, just under the 0.472 in of 12
    // mm because the last 0.3 min are missing.
    EXPECT_NEAR(Value(storm, kRepDepth), 0.472, 0.003) << "12 mm";
    const std::vector<double> intensities = Values(storm, kEventIntensity);
    ASSERT_EQ(intensities.size(), 4u);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(intensities[k], inchesPerHour, 1e-9) << k;
    // The fourth step starts at 45 min and the rain stops at 59.7 min, so its mean intensity is
    // 14.7 / 15 of the constant rate.
    EXPECT_NEAR(intensities[3], inchesPerHour * 14.7 / 15, 1e-9) << "the last step holds 14.7 min of rain";
    EXPECT_NEAR(Sum(Values(design, kSingleInc)), Value(storm, kRepDepth), 1e-9);
    EXPECT_EQ(Shown("STR_TITLE_NEED_TO_IMPORT_KOLVA_DATA"), 0);
}

TEST_F(ZtStorm, MeasuredStormsWithoutRecordsGiveThePlaceholderAndOneMessage) {
    Edit(storm, "ZT_RRAT_STORM_TYPE_CHOICE", "ZT_RRAT_STORM_TYPE_KOLVA_OBJ");
    catalog.Run();
    ZtHyetograph placeholder;
    ZtPlaceholderEvent(0.25, placeholder);
    // The placeholder has 40 rows, of which the first carries no rain. The other 39 hold 0.01 in
    // each, which gives the depth of 0.39 in and, at 0.25 h a row, 9.75 h.
    EXPECT_EQ(Value(storm, kRepDuration), 39 * 0.25);
    EXPECT_NEAR(Value(storm, kRepDepth), 0.39, 1e-9);
    const std::vector<double> increments = Values(storm, kEventInc);
    ASSERT_EQ(increments.size(), 40u);
    EXPECT_EQ(increments[0], 0);
    EXPECT_NEAR(increments[1], 0.01, 1e-12);
    // A design treats the placeholder like a real event and gets a full series from it, not the no
    // value as for a storm that cannot be built.
    ExpectDesignSeries(design, placeholder, 72, 0.25);
    // Any input of the KOLVA storm would do: the edit causes a second calculation without records,
    // and the request to import must still be shown once.
    Edit(TypeSub("ZT_RRAT_STORM_TYPE_KOLVA_PTR"), "ZT_RRAT_STORM_KOLVA_TARGET_TC_VAL", "30", "U_MINUTES");
    catalog.Run();
    EXPECT_EQ(Shown("STR_TITLE_NEED_TO_IMPORT_KOLVA_DATA"), 1);
}

TEST_F(ZtStorm, DesignsCopyTheStormsReturnPeriodsAndDepthsReadOnly) {
    CAttr* periods = StormwaterCore::Param(storm, "ZT_RRAT_STORM_DESIGN_STORM_RET_PERIOD");
    // The number of return periods sets the number of depths, so it is raised to 2 before the
    // depths are sized and filled.
    periods->SetDimSize(2);
    periods->StoreStr("2", 0);
    periods->StoreStr("10", 1);
    CAttr* depths = StormwaterCore::Param(storm, "ZT_RRAT_STORM_DESIGN_STORM_DEPTH");
    if (depths->GetCount() != depths->GetSize()) depths->OnSizeChanged(4);
    Edit(storm, "ZT_RRAT_STORM_DESIGN_STORM_DEPTH", "1.5", "U_INCH");
    // Edit writes the first element only, so the second depth is set by a direct call with index
    // 1.
    ASSERT_EQ(depths->DoCmdSetStr("3", 1, 0, -2, "U_INCH"), 1);
    catalog.Run();

    CAttr* designPeriods = StormwaterCore::Param(design, "ZT_INFIL_DESIGN_STORM_RET_PERIOD");
    ASSERT_EQ(designPeriods->GetCount(), 2);
    EXPECT_EQ(Values(design, "ZT_INFIL_DESIGN_STORM_RET_PERIOD"), (std::vector<double>{2, 10}));
    EXPECT_EQ(Values(design, "ZT_INFIL_DESIGN_STORM_DEPTH"), (std::vector<double>{1.5, 3}));
    EXPECT_FALSE(designPeriods->CanUserEdit()) << "a copy that every run overwrites";
    // The refusal is checked on the edit road as well as on the flag: -1 means nothing was stored,
    // where an accepted edit returns 1.
    EXPECT_EQ(designPeriods->DoCmdSetStr("25", 0, 0, -2, nullptr), -1);
    EXPECT_FALSE(StormwaterCore::Param(design, "ZT_INFIL_DESIGN_STORM_DEPTH")->CanUserEdit());
}

TEST_F(ZtStorm, ASitesDesignsTakeTheSitesStormAndTheLimitationsDesignHasNone) {
    CFileObj* site = catalog.Site();
    CSubObj* main = catalog.MainDesign();
    CSubObj* limitations = StormwaterCore::Sub(site, "ZT_SITE_LIMITATIONS_DESIGN_OBJ_PTR");
    ASSERT_TRUE(site && main && limitations);
    Edit(TypeSub("ZT_RRAT_STORM_TYPE_II_PTR"), "ZT_RRAT_STORM_TYPE2_DEPTH", "2.5", "U_INCH");
    catalog.Run();
    // The depth passes from the controls' storm to the site and to its main design, so one edit
    // and one run must be enough to change them all.
    EXPECT_EQ(Value(site, "ZT_SITE_STORM_DEPTH"), 2.5);
    EXPECT_EQ(Value(site, "ZT_SITE_STORM_DURATION"), 10);
    EXPECT_EQ(Value(main, "ZT_INFIL_STORM_DEPTH"), 2.5);
    EXPECT_EQ(Value(main, "ZT_INFIL_STORM_DURATION"), 10);
    EXPECT_FALSE(StormwaterCore::Param(main, "ZT_INFIL_STORM_DEPTH")->IsEditable());

    // The limitations design keeps a single entry holding the no value, not an empty list, so
    // reading its first element still works. The number is finite, but its text is shown as NaN.
    CAttr* limitationPeriods = StormwaterCore::Param(limitations, "ZT_INFIL_DESIGN_STORM_RET_PERIOD");
    ASSERT_EQ(limitationPeriods->GetCount(), 1);
    EXPECT_EQ(Value(limitations, "ZT_INFIL_DESIGN_STORM_RET_PERIOD"), kNoValueFloat);
    EXPECT_EQ(limitationPeriods->GetValueText(0), "NaN");
    EXPECT_EQ(Values(limitations, "ZT_INFIL_DESIGN_STORM_DEPTH"), std::vector<double>{kNoValueFloat});
}

TEST_F(ZtStorm, ADesignWithoutControlsGetsTheNoValueBesideACalculatedOne) {
    // This design is made without any content, so it names no controls and has no storm to take
    // its rain from.
    CFileObj* bare = catalog.File("zt-rrat-runs\\no controls");
    // Changing the step makes the other design calculate again in the same run, so the check
    // further down shows that the failure of the bare design did not stop it.
    Edit(controls, "ZT_INFIL_CNTRL_TIME_INC", "0.5", "U_HOURS");
    catalog.Run();
    ExpectNoDesignSeries(bare);
    EXPECT_EQ(Value(bare, "ZT_INFIL_STORM_DEPTH"), kNoValueFloat);
    EXPECT_EQ(Value(bare, "ZT_INFIL_STORM_DURATION"), kNoValueFloat);
    EXPECT_EQ(Values(bare, "ZT_INFIL_DESIGN_STORM_RET_PERIOD"), std::vector<double>{kNoValueFloat});
    ZtHyetograph event;
    ASSERT_EQ(ZtBuildTypeII(1, 10, 0.5, event), ZtStormBuild::Built);
    ExpectDesignSeries(design, event, 72, 0.5);
    const std::vector<std::string> keys = messages.Keys();
    EXPECT_EQ(Count(keys, "ERR_ENGINE_EXCEPTION"), 0);
    // The asks that come from the four functions carry the same arguments, the design's name among
    // them, and so collapse into one.
    EXPECT_EQ(Shown("MB_ZT_NO_DESIGN_STORM"), 1) << "one message for the design's four functions";
    for (const auto& asked : messages.asked)
        if (asked.text == "MB_ZT_NO_DESIGN_STORM") EXPECT_EQ(asked.arg1, "zt-rrat-runs\\no controls");
}

}  // namespace
