// The runoff events of a slope calculated by cells, on the slope fragment and a small catalog of
// a simulation with two cells: the dates are those of its first segment's cell's combination,
// the dimension brought to their count, the slope's own event values hold the no value, and
// each segment takes its cell's combination's event values, yearly values and event depths.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "science/common/constants.h"
#include "science/common/seg_state.h"
#include "tests/science/slope/cell_catalog.h"
#include "tests/support/message_capture.h"

namespace {

// Fetches an attribute, creating it on first use. Callers use the result at once, so the name has
// to be one that the test's catalog declares.
CAttr* Param(CSubObj* object, const char* name) { return object->GetAttr(name, GA_CREATE | GA_BOUND); }

// The slope text closes the object it is inserted into, declares the functions and opens SLOPE
// again, so that the text following it still lies inside an object. The depth takes the event date
// as its dimension, which is why its count follows the number of dates.
std::string Catalog() {
    const std::string combo = R"(    <Dte Name="COMBO_RUNOFF_EVENT_DATE" Unit="U_MMDDYY" Min="0" Default="0" Max="200000000"/>
)";
    const std::string slope = R"(    <Dte Name="SLOPE_RUNOFF_EVENT_DATE" Fn="FN_SLOPE_RUNOFF_EVENT_DATE" Unit="U_MMDDYY" Min="0" Default="1" Max="200000000"/>
    <Flt Name="SLOPE_RUNOFF_EVENT_PPT_DEPTH" Fn="FN_SLOPE_RUNOFF_EVENT_VALS" Unit="U_MM" Min="0" Default="0" Max="100000" d0="SLOPE_RUNOFF_EVENT_DATE"/>
  </Obj>
  <CalcFns>
    <Fn Name="FN_SLOPE_RUNOFF_EVENT_DATE" Code="FnSlopeRunoffEventDate"/>
    <Fn Name="FN_SLOPE_RUNOFF_EVENT_VALS" Code="FnSlopeRunoffEventVals"/>
  </CalcFns>
  <Obj Name="SLOPE">
)";
    return testenv::SlopeCellCatalog({"", combo, slope});
}

// Runs the function attached to an output directly and returns its result. An output without a
// function gives -2, so the callers' check for at least 0 fails in that case as well.
int RunFnOf(CSubObj* slope, const char* output) {
    CFn* fn = Param(slope, output)->GetFn();
    return fn ? fn->Calc(nullptr, 0) : -2;
}

TEST(RunoffEventsByCell, TheSlopeTakesTheEventDatesOfItsFirstCellsCombinationAndNoValuesOfItsOwn) {
    testenv::PtrCore catalog{Catalog()};
    ASSERT_TRUE(catalog.Started());
    catalog.core.SetState(DLLSTATE_APPRUNNING);
    testenv::MessageCapture messages;
    CSubObj* slope = catalog.Obj("SLOPE", "profiles\\s");
    // The two combinations differ in both count and values, so the result shows which one was
    // read: one date for cell 0, three for cell 1.
    const std::vector<std::vector<int>> dates = {{2000}, {1001, 1003, 1005}};
    CAttr* cells = testenv::SetTwoCellSlope(catalog, slope, [&](CSubObj* combo, int c) {
        CAttr* events = Param(combo, "COMBO_RUNOFF_EVENT_DATE");
        // The dimension is brought to the number of dates before they are stored by index.
        events->SetDimSize(static_cast<int>(dates[c].size()));
        for (size_t j = 0; j < dates[c].size(); ++j) CAttr::SetIntAt(events, dates[c][j], static_cast<int>(j), 0);
    });
    // An earlier approach's single event.
    Param(slope, "SLOPE_RUNOFF_EVENT_DATE")->SetFloat(7, 0, 0, kVariantInterval, nullptr);
    // The 7 is a leftover that must not survive: the depth has to end as the no value, not as 7 or
    // 0.
    Param(slope, "SLOPE_RUNOFF_EVENT_PPT_DEPTH")->SetFloat(7, 0, 0, kVariantInterval, nullptr);

    // The dates are calculated before the depths, because they set how many depths there are.
    EXPECT_GE(RunFnOf(slope, "SLOPE_RUNOFF_EVENT_DATE"), 0);
    CAttr* slopeDates = Param(slope, "SLOPE_RUNOFF_EVENT_DATE");
    // The count has to grow from the one earlier event to three. The assertion stops the test here
    // if it did not, before the loop reads entries by index.
    ASSERT_EQ(slopeDates->GetCount(), 3) << "segment 0 is on cell c1";
    for (int j = 0; j < 3; ++j)
        EXPECT_EQ(slopeDates->GetFloat(j, 0, kVariantInterval, nullptr), dates[1][static_cast<size_t>(j)]) << j;
    EXPECT_GE(RunFnOf(slope, "SLOPE_RUNOFF_EVENT_PPT_DEPTH"), 0);
    CAttr* depth = Param(slope, "SLOPE_RUNOFF_EVENT_PPT_DEPTH");
    ASSERT_EQ(depth->GetCount(), 3);
    // The no value is expected on every event, since with cells the event values are held per
    // segment and not by the slope. It is a marker, so the comparison is exact.
    for (int j = 0; j < 3; ++j) EXPECT_EQ(depth->GetFloatAt(j, kVariantInterval, nullptr), kNoValueFloat) << j;

    // The pointers to the simulation and the combinations are emptied while the catalog, a local
    // of this test, still exists; it is destroyed when the test returns.
    Param(slope, "SLOPE_SIMULATION_OBJ_PTR")->SetEntryObj(0, nullptr);
    for (int c = 0; c < 2; ++c) Param(cells->GetObj(c), "CELL_COMBO_PTR")->SetEntryObj(0, nullptr);
}

/// An event series of a combination and the segment output it fills.
struct EventCopy {
    // The element name in the catalog text, Int or Flt, which decides the type of both source and
    // output.
    const char* kind;
    const char* source;
    const char* output;
    // Used in both declarations, for storing the source and for reading the output, so no
    // conversion enters the expected numbers.
    const char* unit;
    // The catalog function that calculates the output; several rows share one.
    const char* fn;
};
// This table drives the catalog text, the stored sources, the leftovers and the checks, so a new
// row is covered by all of them. The pairs are written out because the names do not always match:
// COMBO_RUNOFF_EVENT_PPT_DURATION fills SEG_RUNOFF_EVENT_DURATION. The order matters, since the
// slope check at the end of the test picks the last two rows by their positions 8 and 9.
const EventCopy kEventCopies[] = {
    {"Int", "COMBO_RUNOFF_EVENT_SIM_DAY_INDEX", "SEG_RUNOFF_EVENT_SIM_DAY_INDEX", "U_NONE", "FN_SEG_RUNOFF_EVENT_VALS"},
    {"Flt", "COMBO_RUNOFF_EVENT_PPT_DEPTH", "SEG_RUNOFF_EVENT_PPT_DEPTH", "U_MM", "FN_SEG_RUNOFF_EVENT_VALS"},
    {"Flt", "COMBO_RUNOFF_EVENT_PPT_DURATION", "SEG_RUNOFF_EVENT_DURATION", "U_HOURS", "FN_SEG_RUNOFF_EVENT_VALS"},
    {"Flt", "COMBO_RUNOFF_EVENT_RAIN_DATA_DURATION", "SEG_RUNOFF_EVENT_RAIN_DATA_DURATION", "U_HOURS", "FN_SEG_RUNOFF_EVENT_VALS"},
    {"Flt", "COMBO_RUNOFF_EVENT_NORMAL_RUNOFF_DEPTH", "SEG_RUNOFF_EVENT_NORMAL_RUNOFF_DEPTH", "U_MM", "FN_SEG_RUNOFF_EVENT_VALS"},
    {"Flt", "COMBO_RUNOFF_EVENT_START_TIME_HRS", "SEG_RUNOFF_EVENT_PPT_START_TIME_HRS", "U_HOURS", "FN_SEG_RUNOFF_EVENT_VALS"},
    {"Flt", "COMBO_RUNOFF_EVENT_TIME_TO_PEAK", "SEG_RUNOFF_EVENT_PPT_TIME_TO_PEAK", "U_HOURS", "FN_SEG_RUNOFF_EVENT_VALS"},
    {"Int", "COMBO_RUNOFF_EVENT_NUM_EVENTS", "SEG_RUNOFF_EVENT_NUM_EVENTS", "U_NONE", "FN_SEG_RUNOFF_EVENT_VALS"},
    {"Flt", "COMBO_RUNOFF_EVENT_RUNOFF_DEPTH", "SEG_RUNOFF_EVENT_RUNOFF_DEPTH", "U_MM", "FN_SEG_RUNOFF_EVENT_COMB_RUNOFF_DEPTH"},
    {"Flt", "COMBO_EVENT_ADJUST_NET_INFIL_DEPTH", "SEG_EVENT_ADJUST_NET_INFIL_DEPTH", "U_MM", "FN_SEG_RUNOFF_EVENT_COMB_RUNOFF_DEPTH"},
};
constexpr int kEventCopyCount = sizeof kEventCopies / sizeof kEventCopies[0];
// Has to agree with the dimension 3 written into the combination's catalog text below.
constexpr int kEvents = 3;

// Writes the catalog from the copy table, adding by hand what does not fit its pattern: the yearly
// values, which have no event dimension, and the slope's own depths, which have no segment
// dimension. The event dates carry no function here, so the test stores them itself.
std::string EventValuesCatalog() {
    std::string combo, slope = R"(    <Dte Name="SLOPE_RUNOFF_EVENT_DATE" Unit="U_MMDDYY" Min="0" Default="1" Max="200000000"/>
    <Flt Name="SEG_RUNOFF_EVENT_YEARLY_SR" Fn="FN_SEG_RUNOFF_EVENT_VALS" Unit="U_NONE" Min="0" Default="0" Max="10000" d0="SEGMENT"/>
    <Flt Name="SEG_RUNOFF_EVENT_YEARLY_RUNOFF_ADJUST_RATIO" Fn="FN_SEG_RUNOFF_EVENT_VALS" Unit="U_NONE" Min="0" Default="0" Max="10000" d0="SEGMENT"/>
    <Flt Name="SLOPE_RUNOFF_EVENT_RUNOFF_DEPTH" Fn="FN_SLOPE_RUNOFF_EVENT_COMB_RUNOFF_DEPTH" Unit="U_MM" Min="-100" Default="0" Max="200000" d0="SLOPE_RUNOFF_EVENT_DATE"/>
    <Flt Name="SLOPE_EVENT_ADJUST_NET_INFIL_DEPTH" Fn="FN_SLOPE_RUNOFF_EVENT_COMB_RUNOFF_DEPTH" Unit="U_MM" Min="-100" Default="0" Max="200000" d0="SLOPE_RUNOFF_EVENT_DATE"/>
)";
    // A combination has a single yearly value, while the slope holds one for each segment.
    combo = R"(    <Flt Name="COMBO_RUNOFF_EVENT_YEARLY_SR" Unit="U_NONE" Min="0" Default="0" Max="10000"/>
    <Flt Name="COMBO_RUNOFF_EVENT_YEARLY_RUNOFF_ADJUST_RATIO" Unit="U_NONE" Min="0" Default="0" Max="10000"/>
)";
    for (const EventCopy& c : kEventCopies) {
        combo += std::string("    <") + c.kind + " Name=\"" + c.source + "\" Unit=\"" + c.unit +
                 "\" Min=\"-1000\" Default=\"0\" Max=\"1000000\" d0=\"3\"/>\n";
        // The event is the first dimension and the segment the second, which fixes the index order
        // of every read and write of these outputs.
        slope += std::string("    <") + c.kind + " Name=\"" + c.output + "\" Unit=\"" + c.unit +
                 "\" Min=\"-1000\" Default=\"0\" Max=\"1000000\" d0=\"SLOPE_RUNOFF_EVENT_DATE\" d1=\"SEGMENT\" Fn=\"" + c.fn + "\"/>\n";
    }
    slope += R"(  </Obj>
  <CalcFns>
    <Fn Name="FN_SEG_RUNOFF_EVENT_VALS" Code="FnSegRunoffEventVals"/>
    <Fn Name="FN_SEG_RUNOFF_EVENT_COMB_RUNOFF_DEPTH" Code="FnSegRunoffEventCombRunoffDepth"/>
    <Fn Name="FN_SLOPE_RUNOFF_EVENT_COMB_RUNOFF_DEPTH" Code="FnSlopeRunoffEventCombRunoffDepth"/>
  </CalcFns>
  <Obj Name="SLOPE">
)";
    return testenv::SlopeCellCatalog({"", combo, slope});
}

/// Combination c's value of event j of copy p: distinct for every copy, event and cell (whole
/// numbers for the integer series).
double EventSource(int p, int c, int j) { return 10 * (p + 1) + 3 * c + j; }

TEST(RunoffEventsByCell, EachSegmentTakesItsCombinationsEventValuesAndDepths) {
    testenv::PtrCore catalog{EventValuesCatalog()};
    ASSERT_TRUE(catalog.Started());
    catalog.core.SetState(DLLSTATE_APPRUNNING);
    testenv::MessageCapture messages;
    CSubObj* slope = catalog.Obj("SLOPE", "profiles\\s");
    CAttr* cells = testenv::SetTwoCellSlope(catalog, slope, [&](CSubObj* combo, int c) {
        for (int p = 0; p < kEventCopyCount; ++p)
            for (int j = 0; j < kEvents; ++j)
                Param(combo, kEventCopies[p].source)->SetFloat(EventSource(p, c, j), j, 0, kVariantInterval, kEventCopies[p].unit);
        // The yearly values are 40 and 41, and the ratios 0.5 and 1.5, for cells 0 and 1.
        Param(combo, "COMBO_RUNOFF_EVENT_YEARLY_SR")->SetFloat(40 + c, 0, 0, kVariantInterval, nullptr);
        Param(combo, "COMBO_RUNOFF_EVENT_YEARLY_RUNOFF_ADJUST_RATIO")->SetFloat(0.5 + c, 0, 0, kVariantInterval, nullptr);
    });
    CAttr* dates = Param(slope, "SLOPE_RUNOFF_EVENT_DATE");
    // The outputs take their event dimension from the dates, so the dates are sized before the
    // leftovers are stored in three events of both segments.
    dates->SetDimSize(kEvents);
    for (int j = 0; j < kEvents; ++j) CAttr::SetIntAt(dates, 1001 + j, j, 0);
    // The outputs first hold values of an earlier approach.
    for (const EventCopy& copy : kEventCopies)
        for (int i = 0; i < 2 * kEvents; ++i) Param(slope, copy.output)->SetFloat(7, i % kEvents, i / kEvents, kVariantInterval, nullptr);
    for (const char* name : {"SEG_RUNOFF_EVENT_YEARLY_SR", "SEG_RUNOFF_EVENT_YEARLY_RUNOFF_ADJUST_RATIO"})
        for (int s = 0; s < 2; ++s) Param(slope, name)->SetFloat(7, s, 0, kVariantInterval, nullptr);

    // Two runs fill everything checked below. This function serves the first eight rows of the
    // table and both yearly outputs, and the next one the two depth rows, so each is started
    // through just one of its outputs.
    EXPECT_GE(RunFnOf(slope, "SEG_RUNOFF_EVENT_PPT_DEPTH"), 0);
    EXPECT_GE(RunFnOf(slope, "SEG_RUNOFF_EVENT_RUNOFF_DEPTH"), 0);
    for (int p = 0; p < kEventCopyCount; ++p) {
        CAttr* output = Param(slope, kEventCopies[p].output);
        for (int j = 0; j < kEvents; ++j) {
            // Segment 0 is on cell c1, segment 1 on c0; events from the first on.
            EXPECT_NEAR(output->GetFloat(j, 0, kVariantInterval, kEventCopies[p].unit), EventSource(p, 1, j), 1e-6)
                << kEventCopies[p].output << " event " << j;
            // For the precipitation depth, row 1, event 2 is 22 on segment 1, while segment 0 has
            // 25 from the other cell.
            EXPECT_NEAR(output->GetFloat(j, 1, kVariantInterval, kEventCopies[p].unit), EventSource(p, 0, j), 1e-6)
                << kEventCopies[p].output << " event " << j;
        }
    }
    // Each segment takes its own cell's yearly values (segment 0 on c1, segment 1 on c0), not
    // the earlier approach's 7 nor the last cell's for all.
    for (int s = 0; s < 2; ++s) {
        // The segments lie on the cells in reverse order, so segment 0 expects 41 and 1.5, and
        // segment 1 expects 40 and 0.5. A copy by equal index would fail.
        const int c = 1 - s;
        EXPECT_NEAR(Param(slope, "SEG_RUNOFF_EVENT_YEARLY_SR")->GetFloat(s, 0, kVariantInterval, nullptr), 40 + c, 1e-6) << s;
        EXPECT_NEAR(Param(slope, "SEG_RUNOFF_EVENT_YEARLY_RUNOFF_ADJUST_RATIO")->GetFloat(s, 0, kVariantInterval, nullptr),
                    0.5 + c, 1e-6) << s;
    }

    // The slope's twin makes the same copies into its one-dimensional outputs: what the cell
    // copy stores there is the first segment cell's events.
    Param(slope, "SLOPE_RUNOFF_EVENT_RUNOFF_DEPTH")->SetFloat(7, 0, 0, kVariantInterval, nullptr);
    // One run has to fill both slope outputs read below, the runoff and the infiltration depth.
    EXPECT_GE(RunFnOf(slope, "SLOPE_RUNOFF_EVENT_RUNOFF_DEPTH"), 0);
    // Positions of the two depth rows in the copy table; they must move with those rows.
    const int depthCopy = 8, infilCopy = 9;
    for (int j = 0; j < kEvents; ++j) {
        // Segment 0 lies on cell 1, so the runoff depths are 93, 94 and 95 and the infiltration
        // depths 103, 104 and 105. Cell 0 would give 90 and 100 for the first event.
        EXPECT_NEAR(Param(slope, "SLOPE_RUNOFF_EVENT_RUNOFF_DEPTH")->GetFloat(j, 0, kVariantInterval, "U_MM"),
                    EventSource(depthCopy, 1, j), 1e-6) << j;
        EXPECT_NEAR(Param(slope, "SLOPE_EVENT_ADJUST_NET_INFIL_DEPTH")->GetFloat(j, 0, kVariantInterval, "U_MM"),
                    EventSource(infilCopy, 1, j), 1e-6) << j;
    }

    // Without the slope's simulation: -1, nothing stored.
    Param(slope, "SLOPE_SIMULATION_OBJ_PTR")->SetEntryObj(0, nullptr);
    for (int c = 0; c < 2; ++c) Param(cells->GetObj(c), "CELL_COMBO_PTR")->SetEntryObj(0, nullptr);
}

}  // namespace
