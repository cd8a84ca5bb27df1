// The daily curve numbers, water depths, irrigation, decomposition limits, runoff values and
// adjusted event runoff of a slope calculated by cells, on the slope fragment and a small
// catalog of a simulation with two cells: each segment's days copied from its cell's
// combination (a management-day series from the combination's own offset), the outputs of an
// earlier approach overwritten.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn.h"
#include "framework/core/sub_obj.h"
#include "science/common/constants.h"
#include "tests/science/slope/cell_catalog.h"
#include "tests/support/message_capture.h"

namespace {

CAttr* Param(CSubObj* object, const char* name) { return object->GetAttr(name, GA_CREATE | GA_BOUND); }

/// A copy of a combination series into a segment output.
struct Copy {
    // Attribute of the combination that is read; Catalog declares it with 4 days for a
    // management-day series and 6 for a simulation-day one.
    const char* source;
    // Attribute of the slope that is written, by day and segment.
    const char* output;
    // Used for both the source and the output, so the copied number is compared without a change
    // of unit.
    const char* unit;
    bool managementDays;  ///< a series by management day, copied from each combination's own offset
    // Name of the function that fills the output; it has to match an entry of the CalcFns list in
    // Catalog.
    const char* fn;
};
// One table drives the catalog text, the filling of the combinations and the checks, so a new row
// is covered by all three. A row with a new function also needs that function in the CalcFns list
// and one of its outputs in the list of functions the test runs.
const Copy kCopies[] = {
    {"MAN_DAY_MANNINGS_N", "SEG_SIM_DAY_MANNINGS_N", "U_NONE", true, "FN_SEG_SIM_DAY_CN"},
    {"MAN_DAY_COVER_ROUGH_N", "SEG_SIM_DAY_COVER_ROUGH_N", "U_NONE", true, "FN_SEG_SIM_DAY_CN"},
    {"MAN_DAY_TRANSPORT_FACTOR", "SEG_SIM_DAY_TRANSPORT_FACTOR", "U_NONE", true, "FN_SEG_SIM_DAY_CN"},
    {"SIM_DAY_CN", "SEG_SIM_DAY_CN", "U_NONE", false, "FN_SEG_SIM_DAY_CN"},
    {"SIM_DAY_ADJUSTED_CN", "SEG_SIM_DAY_ADJUSTED_CN", "U_NONE", false, "FN_SEG_SIM_DAY_CN"},
    {"SIM_DAY_WB_PRE_ADJUSTED_CN", "SEG_SIM_DAY_PRE_WB_ADJUSTED_CN", "U_NONE", false, "FN_SEG_SIM_DAY_CN"},
    {"SIM_DAY_WB_POT_ET", "SEG_SIM_DAY_WB_POT_ET", "U_MM", false, "FN_SEG_SIM_DAY_CN"},
    {"SIM_DAY_WB_ADJ_ET", "SEG_SIM_DAY_WB_ADJ_ET", "U_MM", false, "FN_SEG_SIM_DAY_CN"},
    {"SIM_DAY_WB_WATER_BALANCE", "SEG_SIM_DAY_WATER_BALANCE", "U_MM", false, "FN_SEG_SIM_DAY_CN"},
    {"MAN_DAY_TOTAL_WATER_DEPTH", "SEG_SIM_DAY_TOTAL_WATER_DEPTH", "U_INCH", true, "FN_SEG_SIM_DAY_TOTAL_WATER_DEPTH"},
    {"MAN_DAY_TOTAL_SNOW_ADJUSTED_WATER_DEPTH", "SEG_SIM_DAY_TOTAL_SNOW_ADJUSTED_WATER_DEPTH", "U_INCH", true,
     "FN_SEG_SIM_DAY_TOTAL_WATER_DEPTH"},
    {"MAN_DAY_IRRIG_DEPTH", "SEG_SIM_DAY_IRRIG_DEPTH", "U_INCH", true, "FN_SEG_SIM_DAY_IRRIG_DEPTH"},
    {"MAN_DAY_DECOMP_LIMIT", "SEG_SIM_DAY_DECOMP_LIMIT", "U_FRACTION", true, "FN_SEG_SIM_DAY_DECOMP_LIMIT"},
    {"MAN_DAY_DECOMP_LIMIT_TEMP", "SEG_SIM_DAY_DECOMP_LIMIT_TEMP", "U_FRACTION", true, "FN_SEG_SIM_DAY_DECOMP_LIMIT"},
    {"MAN_DAY_DECOMP_LIMIT_PPT", "SEG_SIM_DAY_DECOMP_LIMIT_PPT", "U_FRACTION", true, "FN_SEG_SIM_DAY_DECOMP_LIMIT"},
    {"MAN_DAY_RUNOFF_ADJUSTMENT", "SEG_SIM_DAY_RUNOFF_ADJUSTMENT", "U_NONE", true, "FN_SEG_SIM_DAY_DECOMP_LIMIT"},
    {"SIM_DAY_RUNOFF", "SEG_SIM_DAY_RUNOFF", "U_INCH", false, "FN_SEG_SIM_DAY_RUNOFF_VALUES"},
    {"SIM_DAY_RAINFALL_EXCESS", "SEG_SIM_DAY_RAINFALL_EXCESS", "U_RATE_FT_P_SEC", false, "FN_SEG_SIM_DAY_RUNOFF_VALUES"},
    {"SIM_DAY_VARIED_RAINFALL_EXCESS", "SEG_SIM_DAY_VARIED_RAINFALL_EXCESS", "U_RATE_FT_P_SEC", false,
     "FN_SEG_SIM_DAY_RUNOFF_VALUES"},
    {"SIM_DAY_DESIGN_STORM_RAINFALL_EXCESS", "SEG_SIM_DAY_DESIGN_STORM_RAINFALL_EXCESS", "U_RATE_FT_P_SEC", false,
     "FN_SEG_SIM_DAY_RUNOFF_VALUES"},
    {"SIM_DAY_DISCHARGE", "SEG_SIM_DAY_DISCHARGE", "U_FT3_P_FT_P_SEC", false, "FN_SEG_SIM_DAY_RUNOFF_VALUES"},
    {"SIM_DAY_VARIED_DISCHARGE", "SEG_SIM_DAY_VARIED_DISCHARGE", "U_FT3_P_FT_P_SEC", false, "FN_SEG_SIM_DAY_RUNOFF_VALUES"},
    {"SIM_DAY_DESIGN_STORM_DISCHARGE_BOTTOM", "SEG_SIM_DAY_DESIGN_STORM_DISCHARGE", "U_FT3_P_FT_P_SEC", false,
     "FN_SEG_SIM_DAY_RUNOFF_VALUES"},
    {"SIM_DAY_EROSION_LENGTH_TO_BOTTOM", "SEG_SIM_DAY_EROSION_LENGTH_TO_BOTTOM", "U_FOOT", false,
     "FN_SEG_SIM_DAY_RUNOFF_VALUES"},
    {"SIM_DAY_STRIP_ADD_WIDTH", "SEG_SIM_DAY_STRIP_ADD_WIDTH", "U_FOOT", false, "FN_SEG_SIM_DAY_RUNOFF_VALUES"},
    {"SIM_DAY_STRIP_FLOW_DEPTH", "SEG_SIM_DAY_STRIP_FLOW_DEPTH", "U_FOOT", false, "FN_SEG_SIM_DAY_RUNOFF_VALUES"},
    {"SIM_DAY_DESIGN_STORM_TRANSPORT_TOP", "SEG_SIM_DAY_DESIGN_STORM_TRANSPORT_TOP", "U_POUND_P_FT", false,
     "FN_SEG_SIM_DAY_RUNOFF_VALUES"},
    {"SIM_DAY_DESIGN_STORM_TRANSPORT_BOTTOM", "SEG_SIM_DAY_DESIGN_STORM_TRANSPORT_BOTTOM", "U_POUND_P_FT", false,
     "FN_SEG_SIM_DAY_RUNOFF_VALUES"},
    {"SIM_DAY_DESIGN_STORM_TRANSPORT_UNIT_PLOT", "SEG_SIM_DAY_DESIGN_STORM_TRANSPORT_UNIT_PLOT", "U_POUND_P_FT", false,
     "FN_SEG_SIM_DAY_RUNOFF_VALUES"},
    {"SIM_DAY_DESIGN_STORM_DTCDX", "SEG_SIM_DAY_DESIGN_STORM_DTCDX", "U_LB_P_FT2", false, "FN_SEG_SIM_DAY_RUNOFF_VALUES"},
    {"COMBO_RUNOFF_EVENT_ADJUST_RUNOFF_DEPTH", "SEG_EVENT_ADJUST_RUNOFF_DEPTH", "U_MM", false, "FN_SEG_EVENT_ADJUSTED_RUNOFF"},
    {"COMBO_RUNOFF_EVENT_ADJUST_NET_RUNOFF_DEPTH", "SEG_EVENT_ADJUST_NET_RUNOFF_DEPTH", "U_MM", false,
     "FN_SEG_EVENT_ADJUSTED_RUNOFF"},
    {"COMBO_RUNOFF_EVENT_ADJUST_DISCHARGE", "SEG_EVENT_ADJUST_DISCHARGE", "U_FT3_P_FT", false, "FN_SEG_EVENT_ADJUSTED_RUNOFF"},
};
/// Outputs of the runoff values that no combination gives: the no value in place of an
/// earlier approach's.
constexpr const char* kNoCopy[] = {"SEG_SIM_DAY_UNRESTRICT_STRIP_ADD_WIDTH", "SEG_SIM_DAY_WEDGE_DEPOS_MASS"};
// The row number is also an input of Source, so filling and checking must index the table alike.
constexpr int kCopyCount = sizeof kCopies / sizeof kCopies[0];

// Builds the attribute definitions from the table: the sources for the combination and the outputs
// for the slope. Every output, the event ones included, is sized by simulation day and segment,
// which lets one loop check all rows.
std::string Catalog() {
    std::string combo, slope;
    for (const Copy& c : kCopies) {
        combo += std::string(R"(    <Flt Name=")") + c.source + R"(" Unit=")" + c.unit + R"(" Min="-1000" Default="0" Max="1000000" d0=")" +
                 (c.managementDays ? "4" : "6") + "\"/>\n";
        slope += std::string(R"(    <Flt Name=")") + c.output + R"(" Unit=")" + c.unit +
                 R"(" Min="-1000" Default="0" Max="1000000" d0="DAY_IN_SIM" d1="SEGMENT" Fn=")" + c.fn + "\"/>\n";
    }
    for (const char* name : kNoCopy)
        slope += std::string(R"(    <Flt Name=")") + name +
                 R"(" Unit="U_FOOT" Min="-1000" Default="0" Max="1000000" d0="DAY_IN_SIM" d1="SEGMENT" Fn="FN_SEG_SIM_DAY_RUNOFF_VALUES"/>
)";
    // The text closes the object it is placed in, adds the functions, and opens a SLOPE object
    // again for the surrounding catalog text to close. It must therefore come last in the slope
    // string, after all attribute definitions.
    slope += R"(    <Flt Name="SLOPE_SIM_DAY_VARIED_RUNOFF" Unit="U_INCH" Min="-1000" Default="0" Max="1000000" d0="DAY_IN_SIM" Fn="FN_SEG_SIM_DAY_RUNOFF_VALUES"/>
  </Obj>
  <CalcFns>
    <Fn Name="FN_SEG_SIM_DAY_RUNOFF_VALUES" Code="FnSegSimDayRunoffValues"/>
    <Fn Name="FN_SEG_SIM_DAY_IRRIG_DEPTH" Code="FnSegSimDayIrrigDepth"/>
    <Fn Name="FN_SEG_SIM_DAY_DECOMP_LIMIT" Code="FnSegSimDayDecompLimit"/>
    <Fn Name="FN_SEG_SIM_DAY_CN" Code="FnSegSimDayCN"/>
    <Fn Name="FN_SEG_SIM_DAY_TOTAL_WATER_DEPTH" Code="FnSegSimDayTotalWaterDepth"/>
    <Fn Name="FN_SEG_EVENT_ADJUSTED_RUNOFF" Code="FnSegEventAdjustedRunoffValues"/>
  </CalcFns>
  <Obj Name="SLOPE">
)";
    return testenv::SlopeCellCatalog({"", combo, slope});
}

/// Combination c's value of day k of copy p: distinct for every copy, day and cell.
double Source(int p, int c, int k) { return 0.01 * (p + 1) + 0.1 * c + 0.001 * k; }

// Calls the output's function directly instead of running the engine. An output without a function
// gives -2, which fails the test's check for a result of at least 0.
int RunFnOf(CSubObj* slope, const char* output) {
    CFn* fn = Param(slope, output)->GetFn();
    return fn ? fn->Calc(nullptr, 0) : -2;
}

TEST(HydrologyByCell, EachSegmentTakesItsCombinationsDaysInPlaceOfAnEarlierApproachs) {
    testenv::PtrCore catalog{Catalog()};
    ASSERT_TRUE(catalog.Started());
    catalog.core.SetState(DLLSTATE_APPRUNNING);
    testenv::MessageCapture messages;
    CSubObj* slope = catalog.Obj("SLOPE", "profiles\\s");
    CAttr* cells = testenv::SetTwoCellSlope(catalog, slope, [&](CSubObj* combo, int c) {
        for (int p = 0; p < kCopyCount; ++p) {
            const int days = kCopies[p].managementDays ? 4 : 6;
            for (int k = 0; k < days; ++k)
                Param(combo, kCopies[p].source)->SetFloat(Source(p, c, k), k, 0, kVariantInterval, kCopies[p].unit);
        }
    });
    // The outputs first hold values of an earlier approach.
    for (const Copy& copy : kCopies)
        for (int i = 0; i < 12; ++i) Param(slope, copy.output)->SetFloat(7, i % 6, i / 6, kVariantInterval, copy.unit);
    // Index i covers 6 days of 2 segments, the day being i % 6 and the segment i / 6, so i = 7 is
    // day 1 of segment 1. The value 7 is far above anything Source gives here (at most 0.435), so
    // a place left unwritten shows up at once.
    for (const char* name : kNoCopy)
        for (int i = 0; i < 12; ++i) Param(slope, name)->SetFloat(7, i % 6, i / 6, kVariantInterval, nullptr);
    // Just day 0 is filled, and that is the one place checked at the end.
    Param(slope, "SLOPE_SIM_DAY_VARIED_RUNOFF")->SetFloat(7, 0, 0, kVariantInterval, nullptr);

    // One output for each of the six functions is enough, since a function is expected to write
    // all of its rows in the table. They have to run after the combinations and the old values are
    // set, or there would be nothing to copy or overwrite.
    for (const char* output : {"SEG_SIM_DAY_CN", "SEG_SIM_DAY_TOTAL_WATER_DEPTH", "SEG_SIM_DAY_RUNOFF", "SEG_SIM_DAY_IRRIG_DEPTH",
                               "SEG_SIM_DAY_DECOMP_LIMIT", "SEG_EVENT_ADJUST_DISCHARGE"})
        EXPECT_GE(RunFnOf(slope, output), 0) << output;
    for (int p = 0; p < kCopyCount; ++p) {
        CAttr* output = Param(slope, kCopies[p].output);
        for (int day = 0; day < 6; ++day) {
            // Segment 0 is on cell c1, whose combination starts at its management day 2;
            // segment 1 on c0, from management day 1; a simulation-day series from day 0.
            const int k0 = kCopies[p].managementDays ? (2 + day) % 4 : day;
            // Six simulation days run past the four management days, so the index wraps round: on
            // day 3 segment 0 reads management day (2 + 3) % 4 = 1 and segment 1 reads (1 + 3) % 4
            // = 0.
            const int k1 = kCopies[p].managementDays ? (1 + day) % 4 : day;
            // Segments and cells are crossed on purpose of the check: segment 0 must show cell 1's
            // numbers, so a copy that took the segment number for the cell number would miss. The
            // tolerance of 1e-6 is far below the 0.001 between two days, so a series shifted by
            // one day fails as well.
            EXPECT_NEAR(output->GetFloat(day, 0, kVariantInterval, kCopies[p].unit), Source(p, 1, k0), 1e-6)
                << kCopies[p].output << " day " << day;
            EXPECT_NEAR(output->GetFloat(day, 1, kVariantInterval, kCopies[p].unit), Source(p, 0, k1), 1e-6)
                << kCopies[p].output << " day " << day;
        }
    }

    for (const char* name : kNoCopy) {
        CAttr* output = Param(slope, name);
        // The outputs must keep their full 6 x 2 size, and the count is asserted before the loop
        // reads by flat index.
        ASSERT_EQ(output->GetCount(), 12) << name;
        for (int i = 0; i < 12; ++i) EXPECT_EQ(output->GetFloatAt(i, kVariantInterval, nullptr), kNoValueFloat) << name;
    }
    // No combination in this catalog has a source for this slope-wide output, so the run has to
    // replace the old 7 with the no value.
    EXPECT_EQ(Param(slope, "SLOPE_SIM_DAY_VARIED_RUNOFF")->GetFloat(0, 0, kVariantInterval, nullptr), kNoValueFloat);

    // The links to the simulation and from the cells to their combinations are cleared while the
    // catalog still exists; it is a local of this test and goes away at the closing brace, so this
    // has to stay the last step, after every check that reads through them.
    Param(slope, "SLOPE_SIMULATION_OBJ_PTR")->SetEntryObj(0, nullptr);
    for (int c = 0; c < 2; ++c) Param(cells->GetObj(c), "CELL_COMBO_PTR")->SetEntryObj(0, nullptr);
}

}  // namespace
