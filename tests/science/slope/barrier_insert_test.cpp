// The insertion of a slope's barrier management set through its apply button: the strips and
// their managements (copies of the management crossed with the setting and removing rows on
// their dates), the refusal of a barrier without a setting operation, the soil-disturbance
// warning, clearing, the re-application on a change of the base management, strips paired
// with rows given in any order, the yield inputs' call, and a save and reopen.
#include "science/slope/barrier_insert.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "science/management/barrier_sets.h"
#include "science/slope/yield_inputs.h"
#include "tests/science/management/barrier_core.h"

namespace {

using testenv::BarrierTest;
using testenv::ExpectNearEach;
using testenv::MessageCapture;

// Fills a slope's barrier set, applies it and reads back the strips it leaves among the slope's
// management layers. The fixture adds a count of captured messages by key and a ready two-strip
// layout, while the row filling, button presses, engine runs and list of strips come from
// BarrierTest. A test writes the set first, then applies it, and only then asks for the strips.
// Tests that reapply or clear the set ask for the strips again, because the earlier pointers may
// belong to replaced objects.
struct BarrierInsert : BarrierTest {
    int Count(const char* key) {
        int n = 0;
        // A match adds 1 and a repeated key counts again, which the once-per-strip checks rely on.
        for (const std::string& k : MessageCapture::Keys()) n += k == key;
        return n;
    }
    /// Two grass strips of 2 ft laid out by a 75 ft spacing on the 150 ft slope and applied.
    void TwoStripsBySpacing() {
        Type(set, "BARRIER_SYSTEM_MAN_SPACING", "75", 0, "U_FOOT");
        Type(set, "BARRIER_SYSTEM_MAN_BARRIER_PTR", kGrass);
        Type(set, "BARRIER_SYSTEM_MAN_ON_OP_PTR", kSetOp);
        Type(set, "BARRIER_SYSTEM_MAN_OFF_OP_PTR", kRemoveOp);
        // The dates are marked custom ahead of days 150 and 250, which fall between the base's
        // rows on 100, 200 and 300.
        Param(set, "BARRIER_SYSTEM_MAN_SET_ON_DATE")->SetCustom(true);
        Param(set, "BARRIER_SYSTEM_MAN_SET_OFF_DATE")->SetCustom(true);
        CAttr::SetIntAt(Param(set, "BARRIER_SYSTEM_MAN_SET_ON_DATE"), 150, 0, 0);
        CAttr::SetIntAt(Param(set, "BARRIER_SYSTEM_MAN_SET_OFF_DATE"), 250, 0, 0);
        // The order of the presses matters: the first turns the spacing into rows of the set, the
        // second puts those rows on the slope.
        Press("BARRIER_SYSTEM_MAN_SET_APPLY");
        Press("BARRIER_MAN_SET_APPLY");
    }
};

TEST_F(BarrierInsert, TwoBarriersBySpacingBecomeStripsWhoseManagementsTheManagementInterlockKeeps) {
    TwoStripsBySpacing();
    // Steps of 75 ft down a 150 ft slope give 75 and 150, so the second strip ends at the foot of
    // the slope.
    ASSERT_EQ(Feet(set, "BARRIER_MAN_SET_DIST_FROM_TOP"), (std::vector<double>{75, 150}));
    EXPECT_EQ(Param(slope, "USE_SLOPE_BARRIER_MAN_SET")->GetInt(0, 0), 1);
    EXPECT_EQ(Param(set, "BARRIER_MAN_SET_APPLY")->GetInt(0, 0), 0);
    EXPECT_EQ(Param(set, "BARRIER_MAN_SET_READY_TO_APPLY")->GetInt(0, 0), 0);
    // The layers alternate between base and strip: the base runs to 74 ft, the first strip to 75,
    // the base again to 149 and the second strip to 150.
    ExpectNearEach(Feet(slope, "MAN_HORIZ", kVariantCumulative), {74, 75, 149, 150}, "layer ends");
    const std::vector<CSubObj*> strips = Strips();
    ASSERT_EQ(strips.size(), 2u);
    for (CSubObj* strip : strips) {
        ASSERT_NE(strip, nullptr);
        // The strip keeps the base's three rows and gains the setting row on 150 and the removing
        // row on 250, merged by date.
        EXPECT_EQ(Days(strip, "OP_DATE"), (std::vector<int>{100, 150, 200, 250, 300}));
        EXPECT_EQ(Texts(strip, "OP_PTR"), (std::vector<std::string>{kPlant, kSetOp, kPlant, kRemoveOp, kPlant}));
        // Index 1 is the setting row of day 150, the one that has to name the barrier.
        EXPECT_EQ(Texts(strip, "PERM_BARRIER_PTR")[1], kGrass);
    }
    // Layer 1 points to an object held inside the slope, while layer 0 still names the base file.
    // The whole column is kept for the comparisons after the interlock and the reopen.
    const std::vector<std::string> before = Texts(slope, "MAN_PTR");
    EXPECT_NE(before[1].find("MAN_PTR:INTERNAL"), std::string::npos);
    EXPECT_EQ(before[0], kBase);

    // The management interlock leaves the strips in place.
    Param(slope, "MAN_PTR")->RunInterlockFn();
    Run();
    EXPECT_EQ(Texts(slope, "MAN_PTR"), before);
    EXPECT_EQ(Strips().size(), 2u);

    // A save and reopen keeps the strips and their rows.
    std::string xml;
    ASSERT_TRUE(slope->GetXMLString(xml));
    CFileObj* copy = catalog.File("profiles\\copy", xml.c_str());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Texts(copy, "MAN_PTR"), before);
    // Layer 1 is the first strip, so its copy is compared with strips[0].
    CSubObj* copied = Param(copy, "MAN_PTR")->GetObj(1);
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(Texts(copied, "OP_PTR"), Texts(strips[0], "OP_PTR"));
}

TEST_F(BarrierInsert, TheSettingRowGoesOnItsDateAfterTheRowsOfThatDate) {
    struct Case {
        int on;
        std::vector<int> days;
        int at;
    };
    // Base rows stand on 100, 200 and 300. Day 50 goes in front, day 400 goes last without
    // wrapping into the year, and day 200 ties with index 1 and so lands at index 2. With no
    // removing operation a strip has four rows, not five.
    const Case cases[] = {{50, {50, 100, 200, 300}, 0}, {400, {100, 200, 300, 400}, 3}, {200, {100, 200, 200, 300}, 2}};
    for (const Case& c : cases) {
        Rows({{kGrass, 100, 2, c.on, kSetOp, 0, "#ENTRY_NONE"}});
        Apply();
        const std::vector<CSubObj*> strips = Strips();
        // The cases share one slope, so a count of one also shows that an apply replaces the strip
        // of the case before it.
        ASSERT_EQ(strips.size(), 1u) << c.on;
        EXPECT_EQ(Days(strips[0], "OP_DATE"), c.days) << c.on;
        EXPECT_EQ(Texts(strips[0], "OP_PTR")[c.at], kSetOp) << c.on;
        EXPECT_EQ(Texts(strips[0], "PERM_BARRIER_PTR")[c.at], kGrass) << c.on;
    }
}

TEST_F(BarrierInsert, ABarrierWithoutASettingOperationRefusesTheWholeApply) {
    Rows({{kGrass, 50, 2, 150, "#ENTRY_NONE", 250, kRemoveOp},
          {kGrass, 100, 2, 150, kSetOp, 250, kRemoveOp},
          {kGrass, 140, 2, 150, "", 250, kRemoveOp}});
    // Taken after the rows are filled and before the apply, so that a partial insertion of the
    // complete middle row would show as a difference.
    const std::vector<std::string> layers = Texts(slope, "MAN_PTR");
    MessageCapture::asked.clear();
    Apply();
    EXPECT_EQ(Count("MB_BARRIER_MAN_SET_BARRIER_WO_OP"), 2);
    std::vector<std::string> rows;
    for (const auto& asked : MessageCapture::asked)
        if (asked.text == "MB_BARRIER_MAN_SET_BARRIER_WO_OP") rows.push_back(asked.arg1);
    // The message names the row counted from 1, not its index, and the complete row 2 is not
    // named.
    EXPECT_EQ(rows, (std::vector<std::string>{"1", "3"}));
    EXPECT_EQ(Texts(slope, "MAN_PTR"), layers) << "nothing applied";
    EXPECT_EQ(Param(slope, "USE_SLOPE_BARRIER_MAN_SET")->GetInt(0, 0), 0);
    EXPECT_EQ(Param(set, "BARRIER_MAN_SET_READY_TO_APPLY")->GetInt(0, 0), 1) << "still ready";
}

// The disk operation on day 200 falls between the setting on 150 and the removal on 350. Both
// strips copy that base row, hence two warnings for one operation.
TEST_F(BarrierInsert, ASoilDisturbanceWhileTheBarrierStandsWarnsOncePerStrip) {
    testenv::ManagementCore::Rows(catalog.Open(kBase), {100, 200, 300}, {kPlant, kDisk, kPlant}, {"", "", ""});
    Run();
    Rows({{kGrass, 50, 2, 150, kSetOp, 350, kRemoveOp}, {kGrass, 100, 2, 150, kSetOp, 350, kRemoveOp}});
    MessageCapture::asked.clear();
    Apply();
    EXPECT_EQ(Count("MB_BARRIER_SET_WITH_SOIL_DIST_OPS"), 2);
    EXPECT_EQ(Strips().size(), 2u) << "the set is applied all the same";
}

TEST_F(BarrierInsert, ClearingThenApplyingRemovesEveryStrip) {
    TwoStripsBySpacing();
    ASSERT_EQ(Strips().size(), 2u);
    Press("BARRIER_SYSTEM_MAN_SET_CLEAR");
    // Clearing leaves one row without a barrier and raises the ready flag; the slope's layers are
    // checked only after the apply that follows.
    EXPECT_EQ(Texts(set, "BARRIER_MAN_SET_BARRIER_PTR"), (std::vector<std::string>{"#ENTRY_NONE"}));
    EXPECT_EQ(Param(set, "BARRIER_MAN_SET_READY_TO_APPLY")->GetInt(0, 0), 1);
    Press("BARRIER_MAN_SET_APPLY");
    EXPECT_TRUE(Strips().empty());
    EXPECT_EQ(Param(slope, "USE_SLOPE_BARRIER_MAN_SET")->GetInt(0, 0), 0);
    EXPECT_EQ(Texts(slope, "MAN_PTR"), (std::vector<std::string>{kBase}));
}

TEST_F(BarrierInsert, AChangeOfTheBaseManagementReappliesTheSet) {
    Rows({{kGrass, 100, 2, 150, kSetOp, 0, "#ENTRY_NONE"}});
    Apply();
    ASSERT_EQ(Strips().size(), 1u);
    CSubObj* base = catalog.Open(kBase);
    // The base loses its row on day 300. The strip must lose it too, which shows that its rows are
    // copied anew and not just kept.
    testenv::ManagementCore::Rows(base, {100, 200}, {kPlant, kPlant}, {"", ""});
    Param(base, "OP_DATE")->SetCustom(true);
    // No button is pressed from here on: the announced change and the run alone must bring the set
    // back onto the slope.
    AnnounceChange(Param(base, "OP_DATE"));
    Run();
    ASSERT_EQ(Strips().size(), 1u);
    EXPECT_EQ(Days(Strips()[0], "OP_DATE"), (std::vector<int>{100, 150, 200}));
}

TEST_F(BarrierInsert, RowsInAnyOrderAndRowsWithoutABarrierFillEveryStrip) {
    // The setting days differ, 150 for the row at 120 ft and 160 for the row at 60 ft, so that a
    // strip shows which row it came from.
    Rows({{kGrass, 120, 2, 150, kSetOp, 0, "#ENTRY_NONE"},
          {"#ENTRY_NONE", 90, 2, 150, "", 0, "#ENTRY_NONE"},
          {kGrass, 60, 2, 160, kSetOp, 0, "#ENTRY_NONE"}});
    Apply();
    const std::vector<CSubObj*> strips = Strips();
    ASSERT_EQ(strips.size(), 2u);
    EXPECT_EQ(Days(strips[0], "OP_DATE"), (std::vector<int>{100, 160, 200, 300})) << "the upper strip is row 3's";
    EXPECT_EQ(Days(strips[1], "OP_DATE"), (std::vector<int>{100, 150, 200, 300})) << "the lower strip is row 1's";
    EXPECT_EQ(Texts(set, "BARRIER_MAN_SET_BARRIER_PTR")[0], kGrass) << "the stored rows keep their order";
}

TEST_F(BarrierInsert, OverlappingStripsAreReported) {
    // The distances lie 2 ft apart, less than the 5 ft width of the first row's strip, so the two
    // strips cover common ground.
    Rows({{kGrass, 60, 5, 150, kSetOp, 0, "#ENTRY_NONE"}, {kGrass, 58, 2, 150, kSetOp, 0, "#ENTRY_NONE"}});
    MessageCapture::asked.clear();
    Apply();
    EXPECT_EQ(Count("MB_BARRIER_STRIPS_OVERLAP"), 1);
}

TEST_F(BarrierInsert, TheYieldInputsReapplyTheSetThroughTheInstalledCall) {
    EXPECT_EQ(YieldInputsCallsGet().barrierManSetInsert, &BarrierManSetInsert);
    Rows({{kGrass, 100, 2, 150, kSetOp, 0, "#ENTRY_NONE"}});
    Apply();
    ASSERT_EQ(Strips().size(), 1u);
    CSubObj* strip = Strips()[0];
    // The strip is spoiled with a single row on day 1. Finding the four merged rows again below
    // proves that the sync rebuilt it.
    testenv::ManagementCore::Rows(strip, {1}, {kPlant}, {""});
    SlopeYieldInputsSync(slope, true);
    Run();
    ASSERT_EQ(Strips().size(), 1u);
    EXPECT_EQ(Days(Strips()[0], "OP_DATE"), (std::vector<int>{100, 150, 200, 300}));
}

}  // namespace
