// Services of the simulation science used by the slope: short names, cells by name, the
// management day of a combination, and the scaled copy by the kind of the source.
#include "science/simulation/sim_cells.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/core/sub_obj.h"
#include "framework/util/text_helpers.h"
#include "tests/support/catalog_core.h"
#include "science/common/seg_day_helpers.h"

namespace {

using testenv::CatalogCore;

// Checks four helpers of the simulation science against the small catalog in this text: shortening
// an object's name, finding a cell by name, looking up a combination's management day and copying
// one attribute into another with a factor. The tests that need objects take them from the
// fixture's catalog by type and path, fill their entries and compare what the helper returns or
// leaves in the target. Entry counts matter here: three source entries against seven target
// entries make the copy wrap round, and one source has none.
const char kCatalog[] = R"(
  <Objects>
    <Obj Name="SIMULATION_OBJ" Ext="sim" Table="simulations"/>
    <Obj Name="COMBO_OBJ" Ext="cmb" Table="combos"/>
    <Obj Name="MAN_SET_OBJ" Ext="mso" Table="management-sets"/>
    <Sub Name="CELL_OBJ" Flags="OBJT_NONE"/>
  </Objects>
  <Obj Name="SIMULATION_OBJ">
    <Str Name="SIM_CELL_NAME" d0="3"/>
    <SbR Name="SIM_CELL_PTR" Default="CELL_OBJ" d0="3"/>
    <Choices Attr="SIM_CELL_PTR">"CELL_OBJ"</Choices>
  </Obj>
  <Obj Name="COMBO_OBJ">
    <ObR Name="COMBO_MAN_SET_PTR" Obj="MAN_SET_OBJ"/>
    <Flags>ACF_ALLOW_NONE</Flags>
    <Int Name="COMBO_MAN_SET_INDEX" Min="0" Default="0" Max="100"/>
    <Flt Name="SRC_FLT" Unit="U_FOOT" Min="-1000" Default="0" Max="1000" d0="3"/>
    <Int Name="SRC_INT" Min="-1000" Default="0" Max="1000" d0="3"/>
    <Str Name="SRC_STR" d0="3"/>
    <Lst Name="SRC_LST" Default="A" d0="3"/>
    <Choices Attr="SRC_LST">"A", "B"</Choices>
    <Bol Name="SRC_BOL" Default="FALSE" d0="3"/>
    <Dte Name="SRC_DTE" Unit="U_DAYS" d0="3"/>
    <Flt Name="SRC_NONE" Unit="U_FOOT" Min="-1000" Default="0" Max="1000" d0="0"/>
    <Flt Name="DST_FLT" Unit="U_INCH" Min="-100000" Default="0" Max="100000" d0="7"/>
    <Int Name="DST_INT" Min="-1000" Default="0" Max="1000" d0="7"/>
    <Str Name="DST_STR" d0="7"/>
    <Bol Name="DST_BOL" Default="FALSE" d0="7"/>
  </Obj>
  <Obj Name="MAN_SET_OBJ">
    <Int Name="MAN_SET_MAN_DAY_INDEX_IN_SIM" Min="-1" Default="0" Max="100000" d0="3" d1="2"/>
  </Obj>
)";

class SimCellsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(catalog.Started()); }
    // gtest constructs a new fixture for each test, so the tests that use the path combos\c each
    // begin with a newly built catalog.
    CatalogCore catalog{kCatalog};
};

TEST(ObjShortName, ExtensionGoesThenTheFirstFolder) {
    // What stands before the first backslash goes, and deeper folders stay: profiles\a\x gives
    // a\x. A name with no folder or extension comes back unchanged, as does an empty one.
    const std::pair<const char*, const char*> cases[] = {
        {"profiles\\a\\x", "a\\x"}, {"profiles\\x", "x"}, {"x", "x"}, {"profiles\\x.pro", "x"}, {"", ""}};
    for (const auto& [name, expected] : cases) EXPECT_EQ(ObjShortName(name), expected) << name;
}

TEST_F(SimCellsTest, CellsAreFoundByTheirExactName) {
    CSubObj* simulation = catalog.Obj("SIMULATION_OBJ", "simulations\\s");
    CAttr* names = CatalogCore::Attr(simulation, "SIM_CELL_NAME");
    CAttr* cells = CatalogCore::Attr(simulation, "SIM_CELL_PTR");
    // The repeated name tests which of two duplicates wins, and the capital in Bottom tests that
    // case counts.
    const char* listed[] = {"top", "Bottom", "top"};
    for (int i = 0; i < 3; ++i) names->SetStr(listed[i], i, 0, 70, nullptr);
    for (bool record : {true, false}) {
        EXPECT_EQ(SimFindCellByName(simulation, "top", record), cells->GetObj(0));  // the first of two
        EXPECT_EQ(SimFindCellByName(simulation, "Bottom", record), cells->GetObj(1));
        EXPECT_EQ(SimFindCellByName(simulation, "bottom", record), nullptr);
        EXPECT_EQ(SimFindCellByName(simulation, "", record), nullptr);
        EXPECT_EQ(SimFindCellByName(nullptr, "top", record), nullptr);
    }
    // Rules out a hollow pass: if entry 0 were null, a search that found nothing would still equal
    // it above.
    EXPECT_NE(cells->GetObj(0), nullptr);
}

TEST_F(SimCellsTest, ManagementDayOfACombination) {
    CSubObj* combo = catalog.Obj("COMBO_OBJ", "combos\\c");
    CSubObj* set = catalog.Obj("MAN_SET_OBJ", "management-sets\\m");
    EXPECT_EQ(ComboManDayIndex(combo, 1), 0);  // no set
    CatalogCore::Attr(combo, "COMBO_MAN_SET_PTR")->SetEntryObj(0, set);
    CatalogCore::Attr(combo, "COMBO_MAN_SET_INDEX")->SetFloat(1, 0, 0, 70, nullptr);
    CAttr* days = CatalogCore::Attr(set, "MAN_SET_MAN_DAY_INDEX_IN_SIM");
    days->SetFloat(40, 2, 1, 70, nullptr);  // simulation day 2 of instance 1
    // The same day in instance 0 holds another value, so a lookup that ignored COMBO_MAN_SET_INDEX
    // would return 7 instead of 40.
    days->SetFloat(7, 2, 0, 70, nullptr);
    EXPECT_EQ(ComboManDayIndex(combo, 2), 40);
    EXPECT_EQ(ComboManDayIndex(nullptr, 2), 0);
}

TEST_F(SimCellsTest, ScaledCopyByTheKindOfTheSource) {
    CSubObj* combo = catalog.Obj("COMBO_OBJ", "combos\\c");
    auto attr = [&](const char* name) { return CatalogCore::Attr(combo, name); };
    for (int i = 0; i < 3; ++i) {
        attr("SRC_FLT")->SetFloat(10 + i, i, 0, 70, nullptr);
        attr("SRC_INT")->SetFloat(3 + i, i, 0, 70, nullptr);
        attr("SRC_STR")->SetStr(("s" + std::to_string(i)).c_str(), i, 0, 70, nullptr);
        attr("SRC_LST")->SetStr(i == 1 ? "B" : "A", i, 0, 70, nullptr);
        CAttr::SetIntAt(attr("SRC_BOL"), i == 2 ? 1 : 0, i, 0);
        attr("SRC_DTE")->SetFloat(365 + i, i, 0, 70, nullptr);
    }
    // Target i reads source (i + 2) % 3: target 0 takes entry 2, target 1 takes entry 0, and the
    // count wraps again at target 4.
    const int reads[] = {2, 0, 1, 2, 0, 1, 2};  // 3 source entries, 7 target entries, offset 2
    EXPECT_EQ(AttrCopyScaled(attr("SRC_FLT"), attr("DST_FLT"), "U_FOOT", "U_FOOT", 0, 0, 2, 0.5), 1);
    EXPECT_EQ(AttrCopyScaled(attr("SRC_INT"), attr("DST_INT"), nullptr, nullptr, 0, 0, 2, 0.5), 1);
    EXPECT_EQ(AttrCopyScaled(attr("SRC_STR"), attr("DST_STR"), nullptr, nullptr, 0, 0, 2, 0.5), 1);
    EXPECT_EQ(AttrCopyScaled(attr("SRC_BOL"), attr("DST_BOL"), nullptr, nullptr, 0, 0, 2, 0.5), 1);
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        int f = reads[i];
        EXPECT_NEAR(attr("DST_FLT")->GetFloat(i, 0, 70, "U_FOOT"), (10 + f) * 0.5, 1e-9);
        // The product loses its fraction: source entry 2 holds 5, and 5 x 0.5 = 2.5 is kept as 2.
        EXPECT_EQ(attr("DST_INT")->GetFloat(i, 0, 70, nullptr), static_cast<int>((3 + f) * 0.5));
        EXPECT_EQ(attr("DST_STR")->GetStr(i), "s" + std::to_string(f));
        // The factor must not reach a switch: 1 x 0.5 cut to a whole number would turn it off.
        EXPECT_EQ(attr("DST_BOL")->GetInt(i, 0), f == 2 ? 1 : 0);
    }
    EXPECT_EQ(attr("DST_INT")->GetFloat(1, 0, 70, nullptr), 1);  // 3 x 0.5 cut to 1
    // Target 1 reads source 0: 10 feet x 0.5 is 5 feet, which reads as 60 in the target's own
    // inches.
    EXPECT_NEAR(attr("DST_FLT")->GetFloat(1, 0, 70, "U_INCH"), 60, 1e-9);
    // Offset 0 pairs target 1 with source 1, and the factor 2 has no effect on a list's text.
    EXPECT_EQ(AttrCopyScaled(attr("SRC_LST"), attr("DST_STR"), nullptr, nullptr, 0, 0, 0, 2), 1);
    EXPECT_EQ(attr("DST_STR")->GetStr(1), "B");
    EXPECT_EQ(AttrCopyScaled(attr("SRC_DTE"), attr("DST_INT"), nullptr, nullptr, 0, 0, 0, 0.5), 1);
    EXPECT_EQ(attr("DST_INT")->GetFloat(1, 0, 70, nullptr), 183);  // day 366 x 0.5
    EXPECT_EQ(AttrCopyScaled(nullptr, attr("DST_FLT"), nullptr, nullptr, 0, 0, 0, 1), 0);
}

TEST_F(SimCellsTest, ACopyFromASourceWithoutEntriesLeavesTheNoValueNotAnEarlierCopy) {
    CSubObj* combo = catalog.Obj("COMBO_OBJ", "combos\\c");
    auto attr = [&](const char* name) { return CatalogCore::Attr(combo, name); };
    ASSERT_EQ(attr("SRC_NONE")->GetCount(), 0);
    for (int i = 0; i < 7; ++i) {
        // Old values fill the targets first; without them an untouched target could pass for a
        // cleared one.
        attr("DST_FLT")->SetFloat(4, i, 0, 70, nullptr);
        attr("DST_STR")->SetStr("earlier", i, 0, 70, nullptr);
    }
    // An empty source still counts as a copy and returns 1, unlike the null source of the previous
    // test, which returns 0.
    EXPECT_EQ(AttrCopyScaled(attr("SRC_NONE"), attr("DST_FLT"), "U_FOOT", "U_FOOT", 0, 0, 0, 1), 1);
    EXPECT_EQ(AttrCopyScaled(attr("SRC_NONE"), attr("DST_STR"), nullptr, nullptr, 0, 0, 0, 1), 1);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(attr("DST_FLT")->GetFloat(i, 0, 70, nullptr), kNoValueFloat) << i;
        EXPECT_EQ(attr("DST_STR")->GetStr(i), "") << i;
    }
}

}  // namespace
