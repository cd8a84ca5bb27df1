// The reports by operation and by period on a core of the test's own catalog bound to the
// residue's functions: the day texts of a slope's segments (placement, rotation copies, reuse,
// starts), the rows by operation, the subfactors over each operation's period, the layers
// before and on each operation, the surface cover table and the harvest periods of each
// management layer.
#include "science/residue/by_op_reports.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include <string>
#include <vector>

#include "framework/api/orvix.h"
#include "framework/catalog/attr.h"
#include "framework/core/engine.h"
#include "framework/core/sub_obj.h"
#include "framework/util/text_helpers.h"
#include "science/management/sized_labels.h"
#include "tests/framework/catalog/ptr_core.h"
#include "tests/support/catalog_core.h"
#include "tests/support/message_capture.h"

namespace {

using testenv::CatalogCore;
using testenv::MessageCapture;

// Parameters without an Fn are inputs that a test stores itself; those with one are worked out by
// the calculation functions bound under CalcFns. Some inputs are left at their defaults and the
// expected numbers rely on them: surface cover 0.3 shows as 30 %, roughness 25.4 mm as 1 inch, and
// C factor 0.2 as 0.2. MAN_SIM_DAY_THIS_OP starts at -1, a row without a day.
const char kCatalog[] = R"(
  <Obj Name="OPERATION">
    <Str Name="OP_PROCESS_PTR" Default=""/>
  </Obj>
  <Obj Name="MANAGEMENT">
    <Dte Name="OP_DATE" Unit="U_MMDDYY" Default="1"/>
    <ObR Name="OP_PTR" Obj="OPERATION" d0="OP_DATE"/>
    <Flags>ACF_ALLOW_NONE</Flags>
    <ObR Name="VEG_PTR" Obj="VEGETATION" d0="OP_DATE"/>
    <Flags>ACF_ALLOW_NONE</Flags>
  </Obj>
  <Obj Name="SLOPE">
    <Dte Name="DAY_IN_SIM" Unit="U_MMDDYY" Min="0" Default="0" Max="200000000"/>
    <Int Name="SEGMENT" Min="0" Default="1" Max="1000"/>
    <Int Name="MAN_LAYER" Min="0" Default="1" Max="1000"/>
    <ObR Name="SEG_MAN" Obj="MANAGEMENT" d0="SEGMENT"/>
    <Flags>ACF_ALLOW_NONE</Flags>
    <Int Name="SEG_MAN_LAYER" Min="0" Default="0" Max="100" d0="SEGMENT"/>
    <Int Name="SLOPE_MAN_YRS_OFFSET" Min="-100" Default="0" Max="100" d0="MAN_LAYER"/>
    <Lst Name="MAN_ROTATION_CHOICE" Default="YES" d0="MAN_LAYER"/>
    <Choices Attr="MAN_ROTATION_CHOICE">"YES", "NO", "NO_WITH_MERGE"</Choices>
    <Int Name="DAY_IN_THIS_MAN" Min="0" Default="0" Max="1000000" d0="MAN_LAYER"/>
    <Int Name="MAN_JULIAN_DAY_FIRST_OP" Min="-100000" Default="0" Max="100000" d0="MAN_LAYER"/>
    <Int Name="JULIAN_DAY_FIRST_OP_FIRST_MAN" Min="-100000" Default="0" Max="100000"/>
    <ObR Name="MERGE_MAN_PTR" Obj="MANAGEMENT" d0="MAN_LAYER"/>
    <Flags>ACF_ALLOW_NONE</Flags>
    <Int Name="SIM_DAY_START_MAN" Min="-100000" Default="0" Max="100000" d0="MAN_LAYER"/>
    <Str Name="SIM_DAY_DATE_STRING" Default="" d0="DAY_IN_SIM"/>
    <Int Name="MAN_MAX_NUM_OPS" Min="0" Default="1" Max="2000"/>
    <Int Name="MAN_SIM_DAY_THIS_OP" Min="-1" Default="-1" Max="20000000" d0="MAN_MAX_NUM_OPS" d1="MAN_LAYER"/>
    <Str Name="SEG_SIM_DAY_OP_NAMES" Default="" d0="DAY_IN_SIM" d1="SEGMENT" Fn="FN_SEG_SIM_DAY_OP_NAMES"/>
    <Str Name="SEG_SIM_DAY_VEG_NAMES" Default="" d0="DAY_IN_SIM" d1="SEGMENT" Fn="FN_SEG_SIM_DAY_OP_NAMES"/>
    <Str Name="SEG_BY_OP_DATE_STRINGS" Default="" d0="MAN_MAX_NUM_OPS" d1="SEGMENT" Fn="FN_SEG_BY_OP_STRS"/>
    <Str Name="SEG_BY_OP_OP_NAME" Default="" d0="MAN_MAX_NUM_OPS" d1="SEGMENT" Fn="FN_SEG_BY_OP_STRS"/>
    <Str Name="SEG_BY_OP_VEG_NAME" Default="" d0="MAN_MAX_NUM_OPS" d1="SEGMENT" Fn="FN_SEG_BY_OP_STRS"/>
    <Flt Name="SIM_DAY_EI" Unit="U_PERCENT" Min="0" Default="0" Max="100" d0="DAY_IN_SIM"/>
    <Flt Name="SEG_SIM_DAY_PLU" Unit="U_FRACTION" Min="0" Default="0.5" Max="1" d0="DAY_IN_SIM" d1="SEGMENT"/>
    <Flt Name="SEG_SIM_DAY_FRAC_SURF_COVER" Unit="U_FRACTION" Min="0" Default="0.3" Max="1" d0="DAY_IN_SIM" d1="SEGMENT"/>
    <Flt Name="SEG_SIM_DAY_SC" Unit="U_FRACTION" Min="0" Default="0.8" Max="1" d0="DAY_IN_SIM" d1="SEGMENT"/>
    <Flt Name="SEG_SIM_DAY_CC" Unit="U_FRACTION" Min="0" Default="1" Max="1" d0="DAY_IN_SIM" d1="SEGMENT"/>
    <Flt Name="SEG_SIM_DAY_ROUGHNESS" Unit="U_MM" Min="0" Default="25.4" Max="1000" d0="DAY_IN_SIM" d1="SEGMENT"/>
    <Flt Name="SEG_SIM_DAY_SR" Unit="U_FRACTION" Min="0" Default="1" Max="1.5" d0="DAY_IN_SIM" d1="SEGMENT"/>
    <Flt Name="SEG_SIM_DAY_SOIL_MOISTURE" Unit="U_FRACTION" Min="0" Default="1" Max="1" d0="DAY_IN_SIM" d1="SEGMENT"/>
    <Flt Name="SEG_SIM_DAY_CONTOUR_FACTOR" Unit="U_FRACTION" Min="0" Default="1" Max="1" d0="DAY_IN_SIM" d1="SEGMENT"/>
    <Flt Name="SEG_SIM_DAY_C_FACTOR" Unit="U_FRACTION" Min="0" Default="0.2" Max="1.2" d0="DAY_IN_SIM" d1="SEGMENT"/>
    <Flt Name="SEG_BY_OP_PLU" Unit="U_FRACTION" Min="0" Default="0.5" Max="1" d0="MAN_MAX_NUM_OPS" d1="SEGMENT" Fn="FN_BY_OP_C_SUBFACTORS"/>
    <Flt Name="SEG_BY_OP_SURF_COVER" Unit="U_PERCENT" Min="0" Default="50" Max="100" d0="MAN_MAX_NUM_OPS" d1="SEGMENT" Fn="FN_BY_OP_C_SUBFACTORS"/>
    <Flt Name="SEG_BY_OP_SURF_COV_AT_OP" Unit="U_PERCENT" Min="0" Default="50" Max="100" d0="MAN_MAX_NUM_OPS" d1="SEGMENT" Fn="FN_BY_OP_C_SUBFACTORS"/>
    <Flt Name="SEG_BY_OP_SC" Unit="U_FRACTION" Min="0" Default="0.5" Max="1" d0="MAN_MAX_NUM_OPS" d1="SEGMENT" Fn="FN_BY_OP_C_SUBFACTORS"/>
    <Flt Name="SEG_BY_OP_CC" Unit="U_FRACTION" Min="0" Default="0.5" Max="1" d0="MAN_MAX_NUM_OPS" d1="SEGMENT" Fn="FN_BY_OP_C_SUBFACTORS"/>
    <Flt Name="SEG_BY_OP_ROUGH" Unit="U_INCH" Min="0" Default="0.5" Max="10" d0="MAN_MAX_NUM_OPS" d1="SEGMENT" Fn="FN_BY_OP_C_SUBFACTORS"/>
    <Flt Name="SEG_BY_OP_SR" Unit="U_FRACTION" Min="0" Default="0.5" Max="1.5" d0="MAN_MAX_NUM_OPS" d1="SEGMENT" Fn="FN_BY_OP_C_SUBFACTORS"/>
    <Flt Name="SEG_BY_OP_SM" Unit="U_FRACTION" Min="0" Default="0.5" Max="1.5" d0="MAN_MAX_NUM_OPS" d1="SEGMENT" Fn="FN_BY_OP_C_SUBFACTORS"/>
    <Flt Name="SEG_BY_OP_C_FACTOR" Unit="U_FRACTION" Min="0" Default="0.5" Max="1.5" d0="MAN_MAX_NUM_OPS" d1="SEGMENT" Fn="FN_BY_OP_C_SUBFACTORS"/>
    <Flt Name="SEG_BY_OP_EI" Unit="U_PERCENT" Min="0" Default="5" Max="100" d0="MAN_MAX_NUM_OPS" d1="SEGMENT" Fn="FN_BY_OP_C_SUBFACTORS"/>
    <Int Name="SEG0_RES_LAYER" Min="0" Default="1" Max="48"/>
    <Flt Name="RES_LAYER_SIM_DAY_BURIED" Unit="U_LB_P_AC_P_IN" Min="0" Default="0" Max="10000000" d0="DAY_IN_SIM" d1="SEG0_RES_LAYER"/>
    <Flt Name="RES_LAYER_OP_DATE_BURIED_BEFORE" Unit="U_LB_P_AC_P_IN" Min="0" Default="0" Max="2000000" d0="SEG0_RES_LAYER" d1="MAN_MAX_NUM_OPS" Fn="FN_RES_LAYER_OP_DATE"/>
    <Flt Name="RES_LAYER_OP_DATE_BURIED_AFTER" Unit="U_LB_P_AC_P_IN" Min="0" Default="0" Max="2000000" d0="SEG0_RES_LAYER" d1="MAN_MAX_NUM_OPS" Fn="FN_RES_LAYER_OP_DATE"/>
    <SbR Name="SURF_COVER_OUTPUT_PTR" Default="SURF_RES_OUTPUTS"/>
    <Choices Attr="SURF_COVER_OUTPUT_PTR">"SURF_RES_OUTPUTS"</Choices>
    <SbR Name="SLOPE_MAN_HARV_PERIOD_OUTPUTS_PTR" Default="SLOPE_MAN_HARV_PERIOD_OUTPUTS_OBJ" d0="MAN_LAYER"/>
    <Choices Attr="SLOPE_MAN_HARV_PERIOD_OUTPUTS_PTR">"SLOPE_MAN_HARV_PERIOD_OUTPUTS_OBJ"</Choices>
    <Int Name="SEG_SIM_DAY_PERENN_VEG_HARV_ON_OR_OFF" Min="0" Default="0" Max="331" d0="DAY_IN_SIM" d1="SEGMENT"/>
    <Flt Name="SEG_SIM_DAY_PERENN_VEG_LIVE_HARVEST_RATE" Unit="U_LB_P_AC_DAY" Min="0" Default="0" Max="100000" d0="DAY_IN_SIM" d1="SEGMENT"/>
    <Flt Name="SEG_SIM_DAY_PERENN_VEG_RES_HARVEST_RATE" Unit="U_LB_P_AC_DAY" Min="0" Default="0" Max="100000" d0="DAY_IN_SIM" d1="SEGMENT"/>
    <Flt Name="SEG_SIM_DAY_PERENN_VEG_FORAGE_REMOVAL_AGE" Unit="U_DAYS" Min="0" Default="0" Max="100000" d0="DAY_IN_SIM" d1="SEGMENT"/>
    <Flt Name="SEG_SIM_DAY_PERENN_VEG_FORAGE_REMOVAL_SHORTFALL" Unit="U_LB_P_AC_DAY" Min="0" Default="0" Max="100000" d0="DAY_IN_SIM" d1="SEGMENT"/>
  </Obj>
  <Sub Name="SURF_RES_OUTPUTS">
    <Int Name="SURF_RES_OUTPUTS_SEGMENT" Min="0" Default="1" Max="1000" Fn="FN_SURF_RES_OUTPUTS"/>
    <Int Name="SURF_RES_MAX_NUM_OPS" Min="0" Default="1" Max="2000" Fn="FN_SURF_RES_OUTPUTS"/>
    <Str Name="SURF_RES_OUTPUTS_OP_NAME" Default="" d0="SURF_RES_MAX_NUM_OPS" d1="SURF_RES_OUTPUTS_SEGMENT" Fn="FN_SURF_RES_OUTPUTS"/>
    <Flt Name="SURF_RES_OUTPUTS_SURF_COV_AT_OP" Unit="U_PERCENT" Min="0" Default="50" Max="100" d0="SURF_RES_MAX_NUM_OPS" d1="SURF_RES_OUTPUTS_SEGMENT" Fn="FN_SURF_RES_OUTPUTS"/>
  </Sub>
  <Sub Name="SLOPE_MAN_HARV_PERIOD_OUTPUTS_OBJ">
    <Int Name="SLOPE_MAN_PERENNN_NUM_HARV_PERIODS" Unit="U_NONE" Min="0" Default="1" Max="1000" Fn="FN_SLOPE_MAN_HARV_PERIOD"/>
    <Dte Name="SLOPE_MAN_PERENNN_HARV_PERIOD_START_DATE" Unit="U_MMDDYY" Min="0" Default="NaN" Max="200000000" d0="SLOPE_MAN_PERENNN_NUM_HARV_PERIODS" Fn="FN_SLOPE_MAN_HARV_PERIOD"/>
    <Int Name="SLOPE_MAN_PERENNN_HARV_PERIOD_LENGTH" Unit="U_DAYS" Min="0" Default="NaN" Max="100000" d0="SLOPE_MAN_PERENNN_NUM_HARV_PERIODS" Fn="FN_SLOPE_MAN_HARV_PERIOD"/>
    <Flt Name="SLOPE_MAN_PERENNN_HARV_PERIOD_MASS" Unit="U_POUND_P_AC" Min="0" Default="NaN" Max="100000" d0="SLOPE_MAN_PERENNN_NUM_HARV_PERIODS" Fn="FN_SLOPE_MAN_HARV_PERIOD"/>
  </Sub>
  <CalcFns>
    <Fn Name="FN_BY_OP_C_SUBFACTORS" Code="FnByOpCSubfactors"/>
    <Fn Name="FN_RES_LAYER_OP_DATE" Code="FnResLayerOpDate"/>
    <Fn Name="FN_SURF_RES_OUTPUTS" Code="FnSurfResOutputs"/>
    <Fn Name="FN_SLOPE_MAN_HARV_PERIOD" Code="FnSlopeManHarvPeriod"/>
    <Fn Name="FN_SEG_SIM_DAY_OP_NAMES" Code="FnSegSimDayOpNames"/>
    <Fn Name="FN_SEG_BY_OP_STRS" Code="FnSegByOpStrs"/>
  </CalcFns>
)";

// The fixture holds one slope whose segments use the corn management until a test says otherwise.
// A test sizes the days first, then fills the management's rows and the daily inputs, calls Run()
// and reads the results by row and segment. The object pointers are plain ones into the catalog,
// which lives as long as the fixture.
class ByOpNamesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        slope = catalog.File("profiles\\by op");
        corn = catalog.File("managements\\corn");
        // The management rows name this vegetation by its file name, so the object is created
        // before a test stores such a reference.
        ASSERT_NE(catalog.File("vegetations\\corn"), nullptr);
        disk = Operation("disk", {"OP_PROCESS_DISTURB_SURF"});
        plant = Operation("plant", {"OP_PROCESS_DISTURB_SURF", "OP_PROCESS_BEGIN_GROWTH"});
        harvest = Operation("harvest", {"OP_PROCESS_KILL_CROP"});
        Attr("MAN_LAYER")->SetDimSize(1);
        // This points segment 0 at the corn management, so it has to follow the creation of that
        // object.
        Segments(1);
    }
    // The kinds decide how an operation's vegetation is reported: only one with
    // OP_PROCESS_BEGIN_GROWTH, here the plant operation, brings the vegetation of its management
    // row into the texts.
    CSubObj* Operation(const char* name, const std::vector<const char*>& kinds) {
        CSubObj* op = catalog.File(std::string("operations\\") + name);
        CAttr* processes = CatalogCore::Attr(op, "OP_PROCESS_PTR");
        processes->SetDimSize(static_cast<int>(kinds.size()));
        for (size_t i = 0; i < kinds.size(); ++i) processes->StoreStr(kinds[i], static_cast<int>(i));
        return op;
    }
    /// The management's rows: day numbers, operations and the vegetation each names.
    void Rows(CSubObj* management, const std::vector<int>& days, const std::vector<CSubObj*>& ops,
              const std::vector<std::string>& vegetations) {
        CAttr* dates = CatalogCore::Attr(management, "OP_DATE");
        // OP_PTR and VEG_PTR take their size from OP_DATE, so setting this one size makes room in
        // all three lists and has to come before values are stored.
        dates->SetDimSize(static_cast<int>(days.size()));
        CAttr* opPtr = CatalogCore::Attr(management, "OP_PTR");
        CAttr* vegPtr = CatalogCore::Attr(management, "VEG_PTR");
        for (size_t i = 0; i < days.size(); ++i) {
            const int k = static_cast<int>(i);
            CAttr::SetIntAt(dates, days[i], k, 0);
            ASSERT_GE(AttrSetStr(opPtr, CSubObj::GetFilename(ops[i]).c_str(), k, 0, ""), 0);
            // An empty name is skipped rather than stored, so the row keeps the vegetation it had,
            // which is none on freshly sized rows.
            if (!vegetations[i].empty()) ASSERT_GE(AttrSetStr(vegPtr, vegetations[i].c_str(), k, 0, ""), 0);
        }
    }
    // The segments all get the corn management. A test that wants another one for a segment has to
    // store it after this call.
    void Segments(int n) {
        Attr("SEGMENT")->SetDimSize(n);
        for (int s = 0; s < n; ++s) ASSERT_GE(AttrSetStr(Attr("SEG_MAN"), "managements\\corn", s, 0, ""), 0);
    }
    void Days(int n) {
        Attr("DAY_IN_SIM")->SetDimSize(n);
        // Day numbers start at 2000 and the date texts at d0, so a result shows whether it holds a
        // day index, a day number or a date text: day 100 is 2100 and "d100".
        for (int d = 0; d < n; ++d) CAttr::SetIntAt(Attr("DAY_IN_SIM"), 2000 + d, d, 0);
        for (int d = 0; d < n; ++d) Attr("SIM_DAY_DATE_STRING")->SetStr(("d" + std::to_string(d)).c_str(), d, 0,
                                                                       kVariantInterval, nullptr);
    }
    void Set(const char* name, int index, double number) {
        Attr(name)->SetFloat(number, index, 0, kVariantInterval, nullptr);
    }
    CAttr* Attr(const char* name) { return CatalogCore::Attr(slope, name); }
    /// A change through the edit road, as a user makes it.
    void Edit(const char* name, int index, const char* text) {
        // Tests use this between two runs, where results of the first run exist and have to be
        // worked out again from the changed input.
        ASSERT_GE(Attr(name)->DoCmdSetStr(text, index, 0, -2, nullptr), 0) << name;
    }
    /// Stores a value at (row, column) of a slope parameter in its catalog unit.
    void SetAt(const char* name, int row, int column, double value) {
        Attr(name)->SetFloat(value, row, column, kVariantInterval, nullptr);
    }
    double At(const char* name, int row, int column, const char* unit = nullptr) {
        return Attr(name)->GetFloat(row, column, kVariantInterval, unit);
    }
    std::string Text(const char* name, int row, int s) {
        CAttr* attr = Attr(name);
        // Texts are read by one flat index in which the first dimension runs fastest: with 365
        // days, day 150 of segment 1 is entry 150 + 365 = 515.
        return attr->GetStr(row + s * attr->Dims().GetSize(0));
    }
    /// The days of a segment whose operation text is not empty.
    std::vector<int> OpDays(int s) {
        std::vector<int> days;
        for (int d = 0; d < Attr("DAY_IN_SIM")->GetSize(); ++d)
            if (!Text("SEG_SIM_DAY_OP_NAMES", d, s).empty()) days.push_back(d);
        return days;
    }
    void Run() { catalog.Engine().Run(); }

    testenv::PtrCore catalog{kCatalog};
    CSubObj* slope = nullptr;
    CSubObj* corn = nullptr;
    CSubObj* disk = nullptr;
    CSubObj* plant = nullptr;
    CSubObj* harvest = nullptr;
};

TEST_F(ByOpNamesTest, ADayOfTwoOperationsGivesTwoRowsWithTheDayDate) {
    Days(365);
    Set("DAY_IN_THIS_MAN", 0, 365);
    // Only the distances between the dates count, since the first operation falls on simulation
    // day 0: date 250 lies 150 days after date 100 and lands on day 150.
    Rows(corn, {100, 100, 250}, {disk, plant, harvest}, {"", "vegetations\\corn", "vegetations\\corn"});
    Attr("MAN_MAX_NUM_OPS")->SetDimSize(3);
    Run();
    // A day text is the number of operations, two bars, then the names parted by one bar. The
    // vegetation text has a place for each operation too, so the empty one of the disk gives three
    // bars in a row.
    EXPECT_EQ(Text("SEG_SIM_DAY_OP_NAMES", 0, 0), "2||operations\\disk|operations\\plant");
    EXPECT_EQ(Text("SEG_SIM_DAY_VEG_NAMES", 0, 0), "2|||vegetations\\corn");
    // The harvest names no vegetation in the day text: it begins no growth.
    EXPECT_EQ(Text("SEG_SIM_DAY_OP_NAMES", 150, 0), "1||operations\\harvest");
    EXPECT_EQ(Text("SEG_SIM_DAY_VEG_NAMES", 150, 0), "1||");
    EXPECT_EQ(OpDays(0), (std::vector<int>{0, 150}));
    // The rows drop the folder from the names, and both operations of day 0 have the date d0.
    const char* rows[][3] = {{"d0", "disk", ""}, {"d0", "plant", "corn"}, {"d150", "harvest", ""}};
    for (int j = 0; j < 3; ++j) {
        SCOPED_TRACE(j);
        EXPECT_EQ(Text("SEG_BY_OP_DATE_STRINGS", j, 0), rows[j][0]);
        EXPECT_EQ(Text("SEG_BY_OP_OP_NAME", j, 0), rows[j][1]);
        EXPECT_EQ(Text("SEG_BY_OP_VEG_NAME", j, 0), rows[j][2]);
    }
}

TEST_F(ByOpNamesTest, RotationsArePlacedFromTheirStartAndCopiedOverEveryDay) {
    struct Case {
        const char* what;
        int days, cycle, firstOp;
        std::vector<int> opDays;
    };
    // An operation day is the first day plus whole cycles, kept inside the simulation: 300 + 365 =
    // 665 fits in 730 days, and in 1000 days a cycle of 365 gives 0, 365 and 730, with 270 days
    // left for the third copy.
    const Case cases[] = {
        {"730 days in 1460: placed once, copied once", 1460, 730, 10, {10, 740}},
        {"365 days in 1000: the last copy partial", 1000, 365, 0, {0, 365, 730}},
        {"a start late in the year wraps", 730, 365, 300, {300, 665}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Days(c.days);
        Set("DAY_IN_THIS_MAN", 0, c.cycle);
        Set("MAN_JULIAN_DAY_FIRST_OP", 0, c.firstOp);
        Rows(corn, {1}, {disk}, {""});
        Run();
        EXPECT_EQ(OpDays(0), c.opDays);
        // Every day is written: the last day of a partial copy holds the cycle's text.
        EXPECT_EQ(Attr("SEG_SIM_DAY_OP_NAMES")->GetCount(), c.days);
    }
}

TEST_F(ByOpNamesTest, SegmentsOfOneManagementAreShiftedByTheirYearOffsets) {
    Days(730);
    Attr("MAN_LAYER")->SetDimSize(2);
    Segments(2);
    // SEG_MAN_LAYER counts from 0, so segment 1 takes the offset of the second layer while segment
    // 0 keeps layer 0.
    Set("SEG_MAN_LAYER", 1, 1);
    for (int layer = 0; layer < 2; ++layer) Set("DAY_IN_THIS_MAN", layer, 730);
    // One year moves the cycle by 365 days, half of its 730, so the same operation falls on day 0
    // in segment 0 and on day 365 in segment 1.
    Set("SLOPE_MAN_YRS_OFFSET", 1, 1);
    Rows(corn, {5}, {disk}, {""});
    Run();
    EXPECT_EQ(OpDays(0), (std::vector<int>{0}));
    EXPECT_EQ(OpDays(1), (std::vector<int>{365}));
}

TEST_F(ByOpNamesTest, AManagementThatDoesNotRotateStartsOnItsDayAndAZeroCycleWritesNothing) {
    Days(400);
    Set("DAY_IN_THIS_MAN", 0, 365);
    Attr("MAN_ROTATION_CHOICE")->SetStr("NO", 0, 0, kVariantInterval, nullptr);
    Set("SIM_DAY_START_MAN", 0, 100);
    // Offsets from the first date are 0, 299 and 300. Started on day 100 they give days 100, 399
    // and 400; the last is past the end of 400 days and is left out instead of coming back on day
    // 0.
    Rows(corn, {1, 300, 301}, {disk, plant, harvest}, {"", "vegetations\\corn", ""});
    Run();
    // Days 0 to 99 empty; the management runs from day 100 without wrapping.
    EXPECT_EQ(OpDays(0), (std::vector<int>{100, 399}));

    Edit("MAN_ROTATION_CHOICE", 0, "YES");
    // A cycle of 0 days gives nothing to place or copy. The texts of the first run must be gone as
    // well, so an empty list shows both.
    Edit("DAY_IN_THIS_MAN", 0, "0");
    Run();
    EXPECT_TRUE(OpDays(0).empty());
}

TEST_F(ByOpNamesTest, OperationsBeyondTheRowsAreLeftOutAndReportedOnce) {
    MessageCapture messages;
    Days(365);
    Set("DAY_IN_THIS_MAN", 0, 365);
    Rows(corn, {1, 2, 3}, {disk, plant, harvest}, {"", "vegetations\\corn", ""});
    // Three operations meet two rows: the rows keep the first two in day order and the harvest is
    // dropped. The three row texts share one calculation function, and the message still comes
    // once.
    Attr("MAN_MAX_NUM_OPS")->SetDimSize(2);
    Run();
    EXPECT_EQ(Text("SEG_BY_OP_OP_NAME", 0, 0), "disk");
    EXPECT_EQ(Text("SEG_BY_OP_OP_NAME", 1, 0), "plant");
    const std::vector<std::string> keys = MessageCapture::Keys();
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "MB_BY_OP_ROWS_BEYOND_OPS"), 1);
}

TEST_F(ByOpNamesTest, SubfactorsAreErosivityWeightedMeansOverEachOperationsPeriod) {
    Days(365);
    Segments(2);
    Set("DAY_IN_THIS_MAN", 0, 365);
    Set("MAN_JULIAN_DAY_FIRST_OP", 0, 10);
    // With the first operation on day 10 the dates 1 and 191 become days 10 and 200. The second
    // period runs past the end of the cycle to day 9.
    Rows(corn, {1, 191}, {disk, plant}, {"", "vegetations\\corn"});
    // The second segment's management has no operation: its rows keep the no value.
    CSubObj* bare = catalog.File("managements\\bare");
    ASSERT_NE(bare, nullptr);
    SizeRoot(CatalogCore::Attr(bare, "OP_DATE"), 0);
    ASSERT_EQ(AttrSetStr(Attr("SEG_MAN"), "managements\\bare", 1, 0, ""), 1);
    Attr("MAN_MAX_NUM_OPS")->SetDimSize(4);
    // PLU rises by 0.001 a day, so a weighted mean tells which days were used: days 10 to 19 with
    // equal weight give 0.0145, days 200 to 209 give 0.2045. The erosivity sums to 10 * 1 and 10 *
    // 2.
    for (int d = 0; d < 365; ++d) {
        SetAt("SEG_SIM_DAY_PLU", d, 0, d / 1000.0);
        SetAt("SIM_DAY_EI", d, 0, d >= 10 && d < 20 ? 1 : d >= 200 && d < 210 ? 2 : 0);
    }
    // One day of 90 % cover separates the two cover results: the value at the operation is that
    // day's 90, the period mean is (90 + 9 * 30) / 10 = 36.
    SetAt("SEG_SIM_DAY_FRAC_SURF_COVER", 10, 0, 0.9);
    Attr("SEG_BY_OP_PLU");
    Run();
    // Days 10 to 199, weighted by days 10 to 19; days 200 to 9, weighted by days 200 to 209.
    EXPECT_NEAR(At("SEG_BY_OP_PLU", 0, 0), 0.0145, 1e-6);
    EXPECT_NEAR(At("SEG_BY_OP_PLU", 1, 0), 0.2045, 1e-6);
    EXPECT_NEAR(At("SEG_BY_OP_EI", 0, 0), 10, 1e-4);
    EXPECT_NEAR(At("SEG_BY_OP_EI", 1, 0), 20, 1e-4);
    EXPECT_NEAR(At("SEG_BY_OP_SURF_COV_AT_OP", 0, 0), 90, 1e-4);
    EXPECT_NEAR(At("SEG_BY_OP_SURF_COV_AT_OP", 1, 0), 30, 1e-4);
    EXPECT_NEAR(At("SEG_BY_OP_SURF_COVER", 0, 0), 30 + 60 / 10.0, 1e-4);
    EXPECT_NEAR(At("SEG_BY_OP_ROUGH", 0, 0), 1, 1e-6);
    EXPECT_NEAR(At("SEG_BY_OP_C_FACTOR", 1, 0), 0.2, 1e-6);
    // Two operations fill two of the four rows. The rest hold the no-value number, not 0, so that
    // an unused row cannot be taken for a period without erosivity.
    for (int j : {2, 3}) EXPECT_EQ(At("SEG_BY_OP_PLU", j, 0), kNoValueFloat) << j;
    for (int j = 0; j < 4; ++j) EXPECT_EQ(At("SEG_BY_OP_EI", j, 1), kNoValueFloat) << j;
}

TEST_F(ByOpNamesTest, OperationsOfOneDayGiveSingleDayRowsAndAZeroErosivityPeriodItsPlainMean) {
    Days(365);
    Set("DAY_IN_THIS_MAN", 0, 365);
    // The dates 1 and 101 become days 0 and 100. A period ends the day before the next operation,
    // but an operation followed by another on its own day still gets that one day.
    Rows(corn, {1, 1, 1, 101}, {disk, disk, plant, harvest}, {"", "", "vegetations\\corn", ""});
    Attr("MAN_MAX_NUM_OPS")->SetDimSize(4);
    // Erosivity stays at its default 0, so there is no weight to divide by and the plain mean is
    // used: days 0 to 99 give 0.0495, days 100 to 364 give 0.232.
    for (int d = 0; d < 365; ++d) SetAt("SEG_SIM_DAY_PLU", d, 0, d / 1000.0);
    Attr("SEG_BY_OP_PLU");
    Run();
    // Three operations on day 0: two rows of that day without erosivity, the third carries
    // days 0 to 99; the last operation closes the cycle on day 364.
    const double plu[] = {0, 0, 0.0495, 0.232};
    for (int j = 0; j < 4; ++j) {
        SCOPED_TRACE(j);
        EXPECT_NEAR(At("SEG_BY_OP_PLU", j, 0), plu[j], 1e-6);
        EXPECT_NEAR(At("SEG_BY_OP_EI", j, 0), 0, 1e-9);
    }
    // Operations of one day keep the order of the management rows, so the long period falls to the
    // plant operation as the last of the three.
    EXPECT_EQ(Text("SEG_BY_OP_OP_NAME", 2, 0), "plant");
}

TEST_F(ByOpNamesTest, LayersAreReadTheDayBeforeAndTheDayOfEachOperation) {
    struct Case {
        const char* choice;
        double dayZeroBefore;
    };
    // Under rotation the day before day 0 is the last day; without, day 0 itself.
    const Case cases[] = {{"YES", 99}, {"NO", 0}};
    Days(100);
    Attr("SEG0_RES_LAYER")->SetDimSize(2);
    Attr("MAN_MAX_NUM_OPS")->SetDimSize(3);
    // Each stored value names its source, the day plus 1000 times the layer: 1050 is day 50 in
    // layer 1.
    for (int d = 0; d < 100; ++d)
        for (int j = 0; j < 2; ++j) SetAt("RES_LAYER_SIM_DAY_BURIED", d, j, d + 1000 * j);
    const int opDays[] = {0, 50, -1};
    // MAN_SIM_DAY_THIS_OP has no calculation function here, so the operation days are stored
    // directly and no management rows are needed.
    for (int k = 0; k < 3; ++k) SetAt("MAN_SIM_DAY_THIS_OP", k, 0, opDays[k]);
    Attr("RES_LAYER_OP_DATE_BURIED_BEFORE");
    Attr("RES_LAYER_OP_DATE_BURIED_AFTER");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        Edit("MAN_ROTATION_CHOICE", 0, c.choice);
        Run();
        // The daily input is indexed by day and layer, the result by layer and operation, so the
        // first index here is the layer.
        EXPECT_EQ(At("RES_LAYER_OP_DATE_BURIED_BEFORE", 0, 0), c.dayZeroBefore);
        EXPECT_EQ(At("RES_LAYER_OP_DATE_BURIED_BEFORE", 1, 0), 1000 + c.dayZeroBefore);
        EXPECT_EQ(At("RES_LAYER_OP_DATE_BURIED_AFTER", 1, 0), 1000);
        EXPECT_EQ(At("RES_LAYER_OP_DATE_BURIED_BEFORE", 0, 1), 49);
        EXPECT_EQ(At("RES_LAYER_OP_DATE_BURIED_AFTER", 1, 1), 1050);
        // An operation without a day in the simulation has no values.
        EXPECT_EQ(At("RES_LAYER_OP_DATE_BURIED_BEFORE", 1, 2), kNoValueFloat);
        EXPECT_EQ(At("RES_LAYER_OP_DATE_BURIED_AFTER", 0, 2), kNoValueFloat);
    }
}

TEST_F(ByOpNamesTest, EachManagementLayerTakesItsFirstSegmentsRowsAndHarvestPeriods) {
    Days(365);
    Attr("MAN_LAYER")->SetDimSize(2);
    // Segment 2 keeps layer 0, so each of the two layers has two segments, with segment 0 first in
    // layer 0 and segment 1 first in layer 1.
    Segments(4);
    for (int layer = 0; layer < 2; ++layer) Set("DAY_IN_THIS_MAN", layer, 365);
    // Segments 1 and 3 hold layer 1; segment 3's harvests are not added to segment 1's.
    Set("SEG_MAN_LAYER", 1, 1);
    Set("SEG_MAN_LAYER", 3, 1);
    Rows(corn, {1, 101}, {disk, plant}, {"", "vegetations\\corn"});
    Attr("MAN_MAX_NUM_OPS")->SetDimSize(2);
    SetAt("SEG_SIM_DAY_FRAC_SURF_COVER", 0, 1, 0.8);
    // A harvest period is marked by 1 on its first day and 3 on its last, with a rate of 10 on
    // each day from first to last. Its mass is therefore 10 times its length: days 50 to 59 give
    // 100.
    auto harvest = [&](int s, int first, int last) {
        SetAt("SEG_SIM_DAY_PERENN_VEG_HARV_ON_OR_OFF", first, s, 1);
        SetAt("SEG_SIM_DAY_PERENN_VEG_HARV_ON_OR_OFF", last, s, 3);
        for (int d = first; d <= last; ++d) SetAt("SEG_SIM_DAY_PERENN_VEG_LIVE_HARVEST_RATE", d, s, 10);
    };
    harvest(1, 50, 59);
    // These 30 days would show as a second period or as 300 more mass if the second segment of a
    // layer were counted in.
    harvest(3, 200, 229);
    harvest(0, 100, 104);
    Attr("SEG_BY_OP_SURF_COV_AT_OP");
    CSubObj* table = Attr("SURF_COVER_OUTPUT_PTR")->GetObj(0);
    ASSERT_NE(table, nullptr);
    CAttr* tableNames = CatalogCore::Attr(table, "SURF_RES_OUTPUTS_OP_NAME");
    CAttr* tableCovers = CatalogCore::Attr(table, "SURF_RES_OUTPUTS_SURF_COV_AT_OP");
    CSubObj* periods[2];
    for (int i = 0; i < 2; ++i) {
        periods[i] = Attr("SLOPE_MAN_HARV_PERIOD_OUTPUTS_PTR")->GetObj(i);
        ASSERT_NE(periods[i], nullptr);
        CatalogCore::Attr(periods[i], "SLOPE_MAN_PERENNN_HARV_PERIOD_MASS");
    }
    Run();
    // There are two rows for each of two layers. The names are stored layer after layer, so 1 + 2
    // is row 1 of layer 1.
    ASSERT_EQ(tableNames->GetCount(), 4);
    EXPECT_EQ(tableNames->GetStr(0), "disk");
    EXPECT_EQ(tableNames->GetStr(1 + 2), "plant");
    // The second index is the layer. Layer 1 shows the 0.8 stored for segment 1, layer 0 the
    // default 0.3 of segment 0.
    EXPECT_NEAR(tableCovers->GetFloat(0, 1, kVariantInterval, nullptr), 80, 1e-4);
    EXPECT_NEAR(tableCovers->GetFloat(0, 0, kVariantInterval, nullptr), 30, 1e-4);

    struct Expected {
        int start, length;
        double mass;
    };
    // Start dates are day numbers, 2000 plus the simulation day: segment 0 starts on day 100 and
    // segment 1 on day 50.
    const Expected expected[] = {{2100, 5, 50}, {2050, 10, 100}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(CatalogCore::Attr(periods[i], "SLOPE_MAN_PERENNN_NUM_HARV_PERIODS")->GetCount(), 1);
        EXPECT_EQ(CatalogCore::Attr(periods[i], "SLOPE_MAN_PERENNN_HARV_PERIOD_START_DATE")->GetIntAt(0, 0),
                  expected[i].start);
        EXPECT_EQ(CatalogCore::Attr(periods[i], "SLOPE_MAN_PERENNN_HARV_PERIOD_LENGTH")->GetFloat(0, 0, kVariantInterval,
                                                                                               nullptr),
                  expected[i].length);
        EXPECT_NEAR(CatalogCore::Attr(periods[i], "SLOPE_MAN_PERENNN_HARV_PERIOD_MASS")->GetFloat(0, 0,
                                                                                               kVariantInterval, nullptr),
                    expected[i].mass, 1e-4);
    }

    // A layer no segment uses has the one row of no values of a layer without periods.
    Edit("SEG_MAN_LAYER", 1, "0");
    Edit("SEG_MAN_LAYER", 3, "0");
    Run();
    // A count of one does not by itself mean a harvest, as the count was 1 before the edit too.
    // Only the no-value number in the row tells the two apart.
    EXPECT_EQ(CatalogCore::Attr(periods[1], "SLOPE_MAN_PERENNN_NUM_HARV_PERIODS")->GetCount(), 1);
    EXPECT_EQ(CatalogCore::Attr(periods[1], "SLOPE_MAN_PERENNN_HARV_PERIOD_MASS")->GetFloat(0, 0, kVariantInterval,
                                                                                          nullptr),
              kNoValueFloat);
}

}  // namespace
