// The reports by operation and by period on a core of the test's own catalog bound to the
// residue's functions: the day texts of a slope's segments (placement, rotation copies, reuse,
// starts), the rows by operation, the list-text reader, the subfactors over each operation's
// period, the layers before and on each operation, the surface cover table and the harvest
// periods of each management layer.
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
#include "science/common/op_names.h"
#include "tests/framework/catalog/ptr_core.h"
#include "tests/support/catalog_core.h"
#include "tests/support/message_capture.h"

namespace {

using testenv::CatalogCore;
using testenv::MessageCapture;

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
    <Int Name="DAY_IN_SIM" Min="0" Default="0" Max="1000000"/>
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
  </Obj>
  <CalcFns>
    <Fn Name="FN_SEG_SIM_DAY_OP_NAMES" Code="FnSegSimDayOpNames"/>
    <Fn Name="FN_SEG_BY_OP_STRS" Code="FnSegByOpStrs"/>
  </CalcFns>
)";

class ByOpNamesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        slope = catalog.File("profiles\\by op");
        corn = catalog.File("managements\\corn");
        ASSERT_NE(catalog.File("vegetations\\corn"), nullptr);
        disk = Operation("disk", {"OP_PROCESS_DISTURB_SURF"});
        plant = Operation("plant", {"OP_PROCESS_DISTURB_SURF", "OP_PROCESS_BEGIN_GROWTH"});
        harvest = Operation("harvest", {"OP_PROCESS_KILL_CROP"});
        Attr("MAN_LAYER")->SetDimSize(1);
        Segments(1);
    }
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
        dates->SetDimSize(static_cast<int>(days.size()));
        CAttr* opPtr = CatalogCore::Attr(management, "OP_PTR");
        CAttr* vegPtr = CatalogCore::Attr(management, "VEG_PTR");
        for (size_t i = 0; i < days.size(); ++i) {
            const int k = static_cast<int>(i);
            CAttr::SetIntAt(dates, days[i], k, 0);
            ASSERT_GE(AttrSetStr(opPtr, CSubObj::GetFilename(ops[i]).c_str(), k, 0, ""), 0);
            if (!vegetations[i].empty()) ASSERT_GE(AttrSetStr(vegPtr, vegetations[i].c_str(), k, 0, ""), 0);
        }
    }
    void Segments(int n) {
        Attr("SEGMENT")->SetDimSize(n);
        for (int s = 0; s < n; ++s) Attr("SEG_MAN")->SetEntryObj(s, corn);
    }
    void Days(int n) {
        Attr("DAY_IN_SIM")->SetDimSize(n);
        for (int d = 0; d < n; ++d) Attr("SIM_DAY_DATE_STRING")->SetStr(("d" + std::to_string(d)).c_str(), d, 0,
                                                                       kVariantInterval, nullptr);
    }
    void Set(const char* name, int index, double number) {
        Attr(name)->SetFloat(number, index, 0, kVariantInterval, nullptr);
    }
    CAttr* Attr(const char* name) { return CatalogCore::Attr(slope, name); }
    std::string Text(const char* name, int row, int s) {
        CAttr* attr = Attr(name);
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

TEST(StrPopBarField, TakesTheFieldsOfADayTextApart) {
    struct Case {
        const char* text;
        std::vector<std::string> fields;
    };
    const Case cases[] = {
        {"2||operations\\disk|operations\\plant", {"disk", "plant"}},
        {"2|||vegetations\\corn", {"", "corn"}},
        {"abc", {"abc"}},
        // A short field keeps its folder; a name in a subfolder loses only the first folder.
        {"1||operations", {"operations"}},
        {"1||operations\\tillage\\disk", {"tillage\\disk"}},
        {"12||x", {"x"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string text = c.text;
        for (const std::string& field : c.fields) EXPECT_EQ(StrPopBarField(text), field);
        EXPECT_EQ(text, "");
        EXPECT_EQ(StrPopBarField(text), "");
    }
    std::string counted = "3||a|b";
    EXPECT_EQ(StrPopCount(counted), 3);
    EXPECT_EQ(counted, "a|b");
    std::string bare = "||a";
    EXPECT_EQ(StrPopCount(bare), 0);
    EXPECT_EQ(bare, "||a");
}

TEST_F(ByOpNamesTest, ADayOfTwoOperationsGivesTwoRowsWithTheDayDate) {
    Days(365);
    Set("DAY_IN_THIS_MAN", 0, 365);
    Rows(corn, {100, 100, 250}, {disk, plant, harvest}, {"", "vegetations\\corn", "vegetations\\corn"});
    Attr("MAN_MAX_NUM_OPS")->SetDimSize(3);
    Run();
    EXPECT_EQ(Text("SEG_SIM_DAY_OP_NAMES", 0, 0), "2||operations\\disk|operations\\plant");
    EXPECT_EQ(Text("SEG_SIM_DAY_VEG_NAMES", 0, 0), "2|||vegetations\\corn");
    // The harvest names no vegetation in the day text: it begins no growth.
    EXPECT_EQ(Text("SEG_SIM_DAY_OP_NAMES", 150, 0), "1||operations\\harvest");
    EXPECT_EQ(Text("SEG_SIM_DAY_VEG_NAMES", 150, 0), "1||");
    EXPECT_EQ(OpDays(0), (std::vector<int>{0, 150}));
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
    Set("SEG_MAN_LAYER", 1, 1);
    for (int layer = 0; layer < 2; ++layer) Set("DAY_IN_THIS_MAN", layer, 730);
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
    Rows(corn, {1, 300, 301}, {disk, plant, harvest}, {"", "vegetations\\corn", ""});
    Run();
    // Days 0 to 99 empty; the management runs from day 100 without wrapping.
    EXPECT_EQ(OpDays(0), (std::vector<int>{100, 399}));

    Attr("MAN_ROTATION_CHOICE")->SetStr("YES", 0, 0, kVariantInterval, nullptr);
    Set("DAY_IN_THIS_MAN", 0, 0);
    Run();
    EXPECT_TRUE(OpDays(0).empty());
}

TEST_F(ByOpNamesTest, OperationsBeyondTheRowsAreLeftOutAndReportedOnce) {
    MessageCapture messages;
    Days(365);
    Set("DAY_IN_THIS_MAN", 0, 365);
    Rows(corn, {1, 2, 3}, {disk, plant, harvest}, {"", "vegetations\\corn", ""});
    Attr("MAN_MAX_NUM_OPS")->SetDimSize(2);
    Run();
    EXPECT_EQ(Text("SEG_BY_OP_OP_NAME", 0, 0), "disk");
    EXPECT_EQ(Text("SEG_BY_OP_OP_NAME", 1, 0), "plant");
    const std::vector<std::string> keys = MessageCapture::Keys();
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "MB_BY_OP_ROWS_BEYOND_OPS"), 1);
}

}  // namespace
