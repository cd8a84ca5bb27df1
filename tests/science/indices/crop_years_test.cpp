// Crop years of a management through the edit road and the engine: the end flags each choice
// sets and the flags a user sets by hand (also after a save and reopen), the crop years'
// dates, crops and tillage intensity, and the day-by-day timeline.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/api/orvix.h"
#include "framework/util/model_date.h"
#include "framework/util/text_helpers.h"
#include "tests/science/management/management_core.h"

namespace {

using testenv::ManagementCore;
using testenv::MessageCapture;
using Texts = std::vector<std::string>;
using Ints = std::vector<int>;

// Enters small managements row by row, runs the engine and compares the resulting crop-year
// columns with values worked out by hand. Set-up registers operations that differ in whether they
// begin growth, kill the crop, do both or do neither, along with the vegetations the rows name. A
// test builds its management with Rows, may change a choice, flag or date through the edit road,
// and calls catalog.Run() before reading the outcome through Flags, Days or Labels. The crop years
// follow from the end flags, and the timeline from the crop years' dates, so a wrong flag shows up
// in every later column.
struct CropYears : testenv::ManagementTest {
    void SetUp() override {
        ManagementTest::SetUp();
        ASSERT_TRUE(catalog.Operation("operations\\plant", {"OP_PROCESS_BEGIN_GROWTH"}));
        ASSERT_TRUE(catalog.Operation("operations\\harvest", {"OP_PROCESS_BIOMASS_REMOVAL", "OP_PROCESS_KILL_CROP"}));
        // The kill is listed before the begin, so the operation ends what is growing before it
        // starts its own crop.
        ASSERT_TRUE(catalog.Operation("operations\\plant over", {"OP_PROCESS_KILL_CROP", "OP_PROCESS_BEGIN_GROWTH"}));
        ASSERT_TRUE(catalog.Operation("operations\\drill", {"OP_PROCESS_BEGIN_GROWTH"}));
        ASSERT_TRUE(catalog.Operation("operations\\none", {}));
        // The last two names lie one folder deeper, which lets a test show that crop names are cut
        // after the last backslash and not after the first.
        for (const char* crop : {"corn", "rye", "beans", "wheat", "grass", "clover", "Crops\\corn", "Cover\\rye"})
            ASSERT_TRUE(catalog.File(std::string("vegetations\\") + crop)) << crop;
        // The list of messages is static and so shared between tests; clearing it keeps messages
        // from set-up or an earlier test out of this one.
        MessageCapture::asked.clear();
    }
    static CAttr* Param(CSubObj* object, const char* name) { return ManagementCore::Param(object, name); }
    /// A management of the rows given, entered as an edit enters them.
    CFileObj* Rows(const std::string& name, const Ints& days, const Texts& operations, const Texts& vegetations) {
        // Operations are given by short name and get their folder here, while vegetations are
        // passed with theirs, an empty string standing for a row without one. The three lists run
        // in parallel, one entry per row. The result is null when the file can't be made, so
        // callers check it first.
        CFileObj* made = catalog.File("managements\\" + name);
        if (made) {
            Texts full;
            for (const std::string& op : operations) full.push_back("operations\\" + op);
            ManagementCore::Rows(made, days, full, vegetations);
        }
        return made;
    }
    static Ints Flags(CSubObj* object, const char* name = "MAN_OP_VEG_CROP_YEAR_END_START") {
        Ints flags;
        CAttr* attr = Param(object, name);
        for (int i = 0; i < attr->GetCount(); ++i) flags.push_back(attr->GetInt(i, 0));
        return flags;
    }
    /// The days of a date column, as many as its dimension holds.
    static Ints Days(CSubObj* object, const char* name) {
        Ints days;
        CAttr* attr = Param(object, name);
        // The dimension sets the length, so a timeline that holds no days comes back as an empty
        // list.
        for (int i = 0; i < attr->Dims().GetSize(0); ++i) days.push_back(attr->GetIntAt(i, 0));
        return days;
    }
    static Ints Labels(CSubObj* object, const char* name = "MAN_CROP_YEAR_NUM_YRS") {
        return ManagementCore::Ints(object, name);
    }
    // A failed ASSERT here returns from this helper and marks the test failed, but the test itself
    // goes on. The new choice shows in the flags after the caller's next run.
    static void Choose(CSubObj* object, const char* choice, const char* name = "MAN_OP_VEG_CROP_YEAR_END_START_SET_CHOICE") {
        ASSERT_GE(AttrSetStr(Param(object, name), choice, 0, 0, ""), 0) << choice;
    }
};

TEST_F(CropYears, EachChoiceSetsTheFlagsOfItsRules) {
    // Corn planted, rye drilled into the living corn, the corn harvested; a row without
    // processes; a crop planted over a living one by an operation that kills first.
    CFileObj* man = Rows("rotation", {120, 200, 280, 300, 400, 650},
                         {"plant", "drill", "harvest", "none", "plant over", "harvest"},
                         {"vegetations\\corn", "vegetations\\rye", "", "", "vegetations\\beans", ""});
    ASSERT_NE(man, nullptr);
    // A kill sets a flag when a crop is living: row 2 ends the corn and rye, row 5 the beans. Row
    // 4 also kills, but the harvest on row 2 left nothing alive, so it stays 0. KILL_AND_BEGIN
    // adds row 1, where rye is started in living corn. KILL comes back after NONE to show that the
    // flags are worked out anew, and choosing USER clears them.
    const struct {
        const char* choice;
        Ints flags;
    } cases[] = {
        {"CROP_YEAR_END_START_SET_CHOICE_KILL", {0, 0, 1, 0, 0, 1}},
        {"CROP_YEAR_END_START_SET_CHOICE_KILL_AND_BEGIN", {0, 1, 1, 0, 0, 1}},
        {"CROP_YEAR_END_START_SET_CHOICE_NONE", {0, 0, 0, 0, 0, 0}},
        {"CROP_YEAR_END_START_SET_CHOICE_KILL", {0, 0, 1, 0, 0, 1}},
        {"CROP_YEAR_END_START_SET_CHOICE_USER", {0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        Choose(man, c.choice);
        catalog.Run();
        EXPECT_EQ(Flags(man), c.flags) << c.choice;
    }
}

TEST_F(CropYears, TheGrowthLeftAtTheLastRowCarriesIntoTheFirst) {
    // A winter crop planted in the fall and killed the next summer: the kill on row 0 ends
    // the crop year because the crop of the last row still lives.
    CFileObj* man = Rows("winter", {200, 280}, {"harvest", "plant"}, {"", "vegetations\\wheat"});
    ASSERT_NE(man, nullptr);
    catalog.Run();
    // A walk that started on bare ground would find nothing to kill on row 0 and give {0, 0}.
    EXPECT_EQ(Flags(man), (Ints{1, 0}));
}

TEST_F(CropYears, OneKillAYearGivesAsManyCropYearsAndNoKillOneLabelWithoutDates) {
    // Days 465 and 830 are day 100 one and two years later, so the rows repeat a plant and harvest
    // pair over three years.
    CFileObj* three = Rows("three", {100, 250, 465, 615, 830, 980}, {"plant", "harvest", "plant", "harvest", "plant", "harvest"},
                           {"vegetations\\corn", "", "vegetations\\beans", "", "vegetations\\corn", ""});
    CFileObj* none = Rows("none", {100, 200}, {"plant", "drill"}, {"vegetations\\grass", "vegetations\\clover"});
    ASSERT_TRUE(three && none);
    catalog.Run();
    EXPECT_EQ(Labels(three), (Ints{1, 2, 3}));
    EXPECT_EQ(Days(three, "MAN_CROP_YEAR_END_DATE"), (Ints{250, 615, 980}));
    // The first start is 981 - 1095 = -114, so a start date can be negative. From there to day 250
    // is 365 days, as long as the other two crop years.
    EXPECT_EQ(Days(three, "MAN_CROP_YEAR_START_DATE"), (Ints{980 + 1 - 3 * 365, 251, 616}))
        << "the first crop year begins the day after the last ends, one rotation earlier";
    EXPECT_EQ(ManagementCore::Texts(three, "MAN_CROP_YEAR_CROP_NAME"), (Texts{"corn", "beans", "corn"}));

    // Without an end flag there is still one crop year row: its label is 1, its dates hold the
    // no-value marker and its name is empty.
    EXPECT_EQ(Labels(none), (Ints{1}));
    EXPECT_EQ(Days(none, "MAN_CROP_YEAR_START_DATE"), (Ints{kNoValueInt}));
    EXPECT_EQ(Days(none, "MAN_CROP_YEAR_END_DATE"), (Ints{kNoValueInt}));
    EXPECT_EQ(ManagementCore::Texts(none, "MAN_CROP_YEAR_CROP_NAME"), (Texts{""}));
    EXPECT_TRUE(Days(none, "MAN_TIMELINE_DATE").empty()) << "no crop year dates, no timeline";

}

TEST_F(CropYears, OneCropYearCoversEveryRowAndANonRotationStartsAtItsFirstRow) {
    CFileObj* man = Rows("one", {120, 200, 280}, {"plant", "drill", "harvest"},
                         {"vegetations\\Crops\\corn", "vegetations\\Cover\\rye", ""});
    ASSERT_NE(man, nullptr);
    catalog.Run();
    // With a single end on row 2, the walk over the crop year's rows passes that end, wraps to row
    // 0 and stops at row 2 again. Going round twice would double the sum of 3 * 0.15 checked next.
    EXPECT_EQ(ManagementCore::Texts(man, "MAN_CROP_YEAR_CROP_NAME"), (Texts{"corn+rye"}))
        << "every row walked once, each name after its last backslash";
    EXPECT_NEAR(ManagementCore::Value(man, "MAN_CROP_YEAR_STIR", nullptr), 3 * 0.15, 1e-9)
        << "three moving operations without a disturbance";
    EXPECT_EQ(Days(man, "MAN_CROP_YEAR_START_DATE"), (Ints{281 - 365}));
    EXPECT_EQ(Days(man, "MAN_CROP_YEAR_END_DATE"), (Ints{280}));

    // Without a rotation there is no earlier cycle to reach back into, so the start moves from 281
    // - 365 = -84 to the first row's day 120.
    ASSERT_GE(AttrSetStr(Param(man, "MAN_BASE_ROTATION_CHOICE"), "No", 0, 0, ""), 1);
    catalog.Run();
    EXPECT_EQ(Days(man, "MAN_CROP_YEAR_START_DATE"), (Ints{120})) << "not a rotation: its first row";
    EXPECT_EQ(ManagementCore::Texts(man, "MAN_CROP_YEAR_CROP_NAME"), (Texts{"corn+rye"})) << "the rows before the end";
    const Ints timeline = Days(man, "MAN_TIMELINE_DATE");
    // Both end days count: 280 - 120 + 1 = 161.
    ASSERT_EQ(timeline.size(), 161u);
    EXPECT_EQ(timeline.front(), 120);
    EXPECT_EQ(timeline.back(), 280);
}

TEST_F(CropYears, TheTimelineNamesTheCropYearOfEveryDayAndAnEmptyCropYearGetsNone) {
    // Two ends on one date: the second crop year runs from the day after to that date.
    CFileObj* two = Rows("two ends", {100, 200, 200, 300}, {"plant", "harvest", "harvest", "harvest"},
                         {"vegetations\\corn", "", "", ""});
    ASSERT_NE(two, nullptr);
    // A user's flags on rows 1 and 2, both on day 200.
    CAttr* flags = Param(two, "MAN_OP_VEG_CROP_YEAR_END_START");
    // This run comes before the edit so that row 1 already has the flag from its kill. The harvest
    // on row 2 finds no living crop and gets its flag by hand below.
    catalog.Run();
    ASSERT_EQ(AttrSetStr(flags, "Yes", 2, 0, ""), 1);
    catalog.Run();
    ASSERT_EQ(Flags(two), (Ints{0, 1, 1, 0}));
    EXPECT_EQ(Days(two, "MAN_CROP_YEAR_START_DATE"), (Ints{201 - 365, 201}));
    // The second crop year runs from 201 to 200, which is no days, while the first runs from -164
    // to 200 and fills the whole 365.
    EXPECT_EQ(Days(two, "MAN_CROP_YEAR_END_DATE"), (Ints{200, 200}));
    const Ints timeline = Days(two, "MAN_TIMELINE_DATE");
    ASSERT_EQ(timeline.size(), 365u);
    EXPECT_EQ(timeline.front(), 201 - 365);
    const Ints indexes = ManagementCore::Ints(two, "MAN_TIMELINE_DATE_CROP_YEAR_INDEX");
    // Round brackets make 365 entries of 0; braces would make a list of the two numbers 365 and 0.
    // The index counts crop years from 0, unlike the labels, which start at 1.
    EXPECT_EQ(indexes, Ints(365, 0)) << "the crop year of no length has no day";
}

TEST_F(CropYears, ATimelineLongerThanASimulationMayRunIsRefusedWithAMessage) {
    CFileObj* man = Rows("long", {100, 250, 400000}, {"plant", "harvest", "harvest"}, {"vegetations\\corn", "", ""});
    ASSERT_NE(man, nullptr);
    Choose(man, "CROP_YEAR_END_START_SET_CHOICE_KILL");
    catalog.Run();
    // The second harvest has nothing left to kill, so day 400000 ends no crop year until its flag
    // is set by hand.
    ASSERT_EQ(Days(man, "MAN_CROP_YEAR_END_DATE"), (Ints{250}));
    CAttr* flags = Param(man, "MAN_OP_VEG_CROP_YEAR_END_START");
    ASSERT_EQ(AttrSetStr(flags, "Yes", 2, 0, ""), 1);
    // Clearing the list here means that the message looked for below comes from the run with the
    // far end date.
    MessageCapture::asked.clear();
    catalog.Run();
    // The dates are still stored; just the timeline is refused. The second crop year alone, 251 to
    // 400000, would need 399750 days.
    ASSERT_EQ(Days(man, "MAN_CROP_YEAR_END_DATE"), (Ints{250, 400000}));
    EXPECT_TRUE(Days(man, "MAN_TIMELINE_DATE").empty());
    Texts keys = MessageCapture::Keys();
    EXPECT_NE(std::find(keys.begin(), keys.end(), "MB_CROP_YEAR_TIMELINE_TOO_LONG"), keys.end());
}

TEST_F(CropYears, AFlagSetByHandSurvivesItsOwnEditAndALaterDateChange) {
    CFileObj* man = Rows("by hand", {100, 200, 300}, {"plant", "none", "harvest"}, {"vegetations\\corn", "", ""});
    ASSERT_NE(man, nullptr);
    catalog.Run();
    ASSERT_EQ(Flags(man), (Ints{0, 0, 1}));
    CAttr* flags = Param(man, "MAN_OP_VEG_CROP_YEAR_END_START");
    // Row 1's operation has no process, so no kill or planting could flag it. Typing the flag
    // switches the choice to USER and keeps row 2's flag, whereas picking USER from the choice
    // list clears them all.
    ASSERT_EQ(AttrSetStr(flags, "Yes", 1, 0, ""), 1);
    catalog.Run();
    EXPECT_EQ(ManagementCore::Texts(man, "MAN_OP_VEG_CROP_YEAR_END_START_SET_CHOICE"),
              (Texts{"CROP_YEAR_END_START_SET_CHOICE_USER"}));
    EXPECT_EQ(Flags(man), (Ints{0, 1, 1})) << "the typed flag stays, and so do the others";
    EXPECT_EQ(Labels(man), (Ints{1, 2}));

    // Day 213 is August 1. It still lies between the neighbouring rows at 100 and 300, so the rows
    // keep their order and the flag stays on row 1.
    CAttr* dates = Param(man, "OP_DATE");    const std::string august = DateIntToStr(213, "U_MMDDYY");
    ASSERT_EQ(AttrSetStr(dates, august.c_str(), 1, 0, "U_MMDDYY"), 1);
    catalog.Run();
    EXPECT_EQ(Flags(man), (Ints{0, 1, 1})) << "a later edit of a row leaves the user's flags";
    EXPECT_EQ(Days(man, "MAN_CROP_YEAR_END_DATE"), (Ints{213, 300}));

    // Stored and opened again: the user's flags and choice come back and stay through a run.
    std::string xml;
    man->GetXMLString(xml);
    // The copy is opened under another name, next to the first management, and run before it is
    // read, which shows that the run doesn't work the stored flags out again from the kills.
    CFileObj* reopened = catalog.File("managements\\again", xml.c_str());
    ASSERT_NE(reopened, nullptr);
    catalog.Run();
    EXPECT_EQ(ManagementCore::Texts(reopened, "MAN_OP_VEG_CROP_YEAR_END_START_SET_CHOICE"),
              (Texts{"CROP_YEAR_END_START_SET_CHOICE_USER"}));
    EXPECT_EQ(Flags(reopened), (Ints{0, 1, 1}));
    EXPECT_EQ(Days(reopened, "MAN_CROP_YEAR_END_DATE"), (Ints{213, 300}));

    // Going back to a rule gives up the flag typed on row 1, leaving the harvest's own.
    Choose(man, "CROP_YEAR_END_START_SET_CHOICE_KILL");
    catalog.Run();
    EXPECT_EQ(Flags(man), (Ints{0, 0, 1}));
}

}  // namespace
