// The residue a management's rows add, walked in date order with the growing crop, through the
// edit road and the engine on the built-in catalog: a crop whose biomass is 4000 lb/ac on
// every day of its growth, harvests, kills, flattenings and residue removals, typed amounts,
// the planting window and the forage-removal message.
#include "science/vegetation/man_res_walk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "framework/api/orvix.h"
#include "science/common/outputs.h"
#include "science/common/values.h"
#include "science/management/management.h"
#include "tests/science/management/management_core.h"
#include "tests/science/vegetation/veg_chart_core.h"

namespace {

using testenv::ManagementCore;
using testenv::MessageCapture;

// This marker also stands as an expected value under EXPECT_NEAR, where it matches only a result
// that is the marker too.
constexpr double kNone = kNoValueFloat;

/// A process parameter set through the edit road.
void Edit(CSubObj* object, const char* name, const char* text, const char* unit = "") {
    // A failed ASSERT returns from this helper only, so the caller carries on with the parameter
    // unset; the name in the message tells which edit it was. Results of 0 and above pass.
    ASSERT_GE(AttrSetStr(ManagementCore::Param(object, name), text, 0, 0, unit), 0) << name;
}

// The fixture holds one crop and a set of operations whose numbers are easy to follow: 4000 lb/ac
// of biomass, of which each harvest removes 50 %, or 2000 lb/ac. Tests build a management with
// Planted and read its rows with Flat and Standing. Changing the mass or the percentage shifts
// nearly all the expected amounts below.
struct ResWalk : testenv::ManagementTest {
    void SetUp() override {
        testenv::ManagementTest::SetUp();
        ASSERT_TRUE(Crop("corn"));
        ASSERT_TRUE(catalog.Operation("operations\\plant", {"OP_PROCESS_BEGIN_GROWTH"}));
        ASSERT_TRUE(catalog.Operation("operations\\disk", {"OP_PROCESS_DISTURB_SURF"}));
        // A grain harvest: half the biomass removed, all of it left on the surface.
        Harvest("operations\\harvest", {"OP_PROCESS_BIOMASS_REMOVAL"}, "100");
        Harvest("operations\\harvest kill", {"OP_PROCESS_BIOMASS_REMOVAL", "OP_PROCESS_KILL_CROP"}, "100");
        Harvest("operations\\harvest kill flatten twice",
                {"OP_PROCESS_BIOMASS_REMOVAL", "OP_PROCESS_KILL_CROP", "OP_PROCESS_FLATTEN_RES", "OP_PROCESS_FLATTEN_RES"},
                "100");
        // Half the biomass carried off the field, the rest killed standing and half flattened.
        Harvest("operations\\bale kill flatten", {"OP_PROCESS_BIOMASS_REMOVAL", "OP_PROCESS_KILL_CROP", "OP_PROCESS_FLATTEN_RES"},
                "0");
        // A removal without a kill gets one appended as the operation starts: the rakes kill first.
        CSubObj* removeSome = Harvest("operations\\harvest rake some",
                                      {"OP_PROCESS_BIOMASS_REMOVAL", "OP_PROCESS_KILL_CROP", "OP_PROCESS_REMOVE_RES"}, "100");
        // Process 2 is the residue removal, after the biomass removal at 0 and the kill at 1.
        // Removing everything is switched off so that the 30 % counts: 30 % of 2000 lb/ac is 600,
        // which leaves 1400 flat.
        Edit(ManagementCore::Process(removeSome, 2), "OP_ALL_RES_REM", "No");
        Edit(ManagementCore::Process(removeSome, 2), "OP_RES_REM_FLAT_RES_REM", "30", "U_PERCENT");
        Harvest("operations\\harvest rake all", {"OP_PROCESS_BIOMASS_REMOVAL", "OP_PROCESS_KILL_CROP", "OP_PROCESS_REMOVE_RES"},
                "100");
        // No residue is named for this process. The test of a row without its residue puts it
        // between two harvests.
        ASSERT_TRUE(catalog.Operation("operations\\spread nothing", {"OP_PROCESS_ADD_OTHER_RES"}));
        catalog.Run();
    }

    /// A crop of 56 lb units at 100 units per acre whose biomass line gives its yield mass as
    /// biomass, at full canopy all season on a canopy-mass row of 4000 lb/ac.
    CFileObj* Crop(const std::string& name) {
        CFileObj* crop = catalog.Vegetation(name, 56, 100);
        if (!crop) return nullptr;
        testenv::HoldAsEntered(crop, testenv::kVegYieldOutputs);
        Edit(crop, "VEG_BIOMASS_COEFF_A", "0");
        // With A at 0 and B at 56, a yield of 100 units gives 0 + 56 * 100 = 5600 lb/ac, the same
        // as the normal-yield biomass set next. The three numbers have to be changed together.
        Edit(crop, "VEG_BIOMASS_COEFF_B", "56");
        ManagementCore::Set(crop, "VEG_NORMAL_YIELD_BIOMASS", 5600, "U_POUND_P_AC");
        // A single date at day 0 with full cover leaves no second point for the canopy to change
        // towards, so it stays at 100 % through the season.
        ManagementCore::Param(crop, "VEG_DATE")->SetDimSize(1);
        Edit(crop, "VEG_DATE", "0", "U_DAYS_SINCE");
        Edit(crop, "CANOPY_COVER", "100", "U_PERCENT");
        CSubObj* senescence = ManagementCore::Param(crop, "VEG_SENESCE_PTR")->GetObj(0);
        // The canopy-mass table is reached through the crop's senescence object. If either link is
        // missing the result is null, and the assertion in SetUp stops the test.
        CSubObj* table = senescence ? ManagementCore::Param(senescence, "VEG_SENES_CANOPY_MASS_VALUES_PTR")->GetObj(0) : nullptr;
        if (!table) return nullptr;
        ManagementCore::HoldCanopyMassValues(table);
        // One row, with the same cover in all three cover columns and the same mass in all three
        // mass columns, keeps the biomass at 4000 lb/ac on whichever day the crop is harvested.
        ManagementCore::Param(table, "VEG_CANOPY_MASS_STARTING_DAYS")->SetDimSize(1);
        for (const char* cover : {"VEG_CANOPY_MASS_C0_VALS", "VEG_CANOPY_MASS_C1_VALS", "VEG_CANOPY_MASS_OVERALL_MAX_CANOPY"})
            ManagementCore::Set(table, cover, 100, "U_PERCENT");
        for (const char* mass : {"VEG_CANOPY_MASS_B0_VALS", "VEG_CANOPY_MASS_B1_VALS", "VEG_CANOPY_MASS_OVERALL_BIOMASS_AT_MAX_CANOPY"})
            ManagementCore::Set(table, mass, 4000, "U_POUND_P_AC");
        return crop;
    }

    /// An operation whose first process removes half the biomass, none of it left standing,
    /// with the losses given (percent).
    CFileObj* Harvest(const std::string& name, const std::vector<std::string>& kinds, const char* losses) {
        CFileObj* operation = catalog.Operation(name, kinds);
        // This is an EXPECT with an explicit return because a fatal ASSERT can only be used in a
        // function returning void.
        EXPECT_NE(operation, nullptr) << name;
        if (!operation) return nullptr;
        // The edits below go to process 0, so the biomass removal has to come first in kinds.
        CSubObj* removal = ManagementCore::Process(operation, 0);
        Edit(removal, "OP_BIOMASS_REM_AMOUNT", "50", "U_PERCENT");
        // The losses are the share of the removed biomass that stays on the field. Of the 2000
        // lb/ac removed, "100" puts all 2000 on the surface and "0" carries all of it away.
        Edit(removal, "OP_BIOMASS_REM_LOSSES", losses, "U_PERCENT");
        Edit(removal, "OP_BIOMASS_REM_STANDING", "0", "U_PERCENT");
        return operation;
    }

    /// A new management of planting on day 100 and the operations given after it, run.
    CFileObj* Planted(const std::string& name, const std::vector<std::string>& after) {
        CFileObj* rows = catalog.File("managements\\" + name);
        EXPECT_NE(rows, nullptr);
        if (!rows) return nullptr;
        // Row 0 is the planting, so the operation at index i of the list given lands on row i + 1.
        // Only the planting row names a vegetation.
        std::vector<int> days = {100};
        std::vector<std::string> operations = {"operations\\plant"}, vegetations = {"vegetations\\corn"};
        for (const std::string& operation : after) {
            // Operations follow at steps of 50 days: two of them give the days 100, 150 and 200,
            // which keeps the rows in date order.
            days.push_back(days.back() + 50);
            operations.push_back("operations\\" + operation);
            vegetations.push_back("");
        }
        ManagementCore::Rows(rows, days, operations, vegetations);
        catalog.Run();
        return rows;
    }

    double Flat(CSubObj* rows, int row) { return Read(rows, "RES_ADDED", row); }
    double Standing(CSubObj* rows, int row) { return Read(rows, "STANDING_RES_ADDED_BY_DESC", row); }
    double Read(CSubObj* rows, const char* name, int row) {
        CAttr* attr = ManagementCore::Param(rows, name);
        catalog.Run();
        // The value is first read without a unit and compared with the marker. Asking for pounds
        // per acre straight away could convert the marker into a number that no longer equals
        // kNone.
        const double value = attr->GetFloat(row, 0, kVariantInterval, nullptr);
        return value == kNone ? kNone : attr->GetFloat(row, 0, kVariantInterval, "U_POUND_P_AC");
    }
};

TEST_F(ResWalk, EachProcessKindChangesTheRowsFlatAndStandingResidue) {
    struct Case {
        const char* operation;
        double flat, standing;
        const char* why;
    };
    // Each case starts from 4000 lb/ac, and its first process removes 2000. For the double
    // flattening, the harvest lays 2000 flat and the kill leaves 2000 standing. The two passes
    // then move 1000 and 500, giving 2000 + 1000 + 500 = 3500 flat and 500 standing.
    const Case cases[] = {
        {"harvest", 2000, kNone, "half of 4000 lb/ac removed, all of it lost to the surface; nothing standing"},
        {"harvest kill", 2000, 2000, "the kill leaves the biomass not removed standing"},
        {"bale kill flatten", 1000, 1000, "half of the 2000 lb/ac killed standing is flattened"},
        {"harvest kill flatten twice", 3500, 500, "each flattening takes half of what stands: 1000, then 500"},
        {"harvest rake some", 1400, 2000, "30 % of the 2000 lb/ac harvest loss raked off, the killed crop left standing"},
        {"harvest rake all", kNone, 2000, "all flat residue removed, the killed crop left standing"},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A running number in the name gives each case a management of its own, so no amounts
        // carry over from the case before.
        CFileObj* rows = Planted("case" + std::to_string(n++), {c.operation});
        ASSERT_NE(rows, nullptr);
        // The conversion to std::string makes this a comparison of text and not of pointers. The
        // 30 % must have reached the row, or the 1400 below would be checked against the wrong
        // input.
        if (c.operation == std::string("harvest rake some"))
            ASSERT_NEAR(ManagementCore::Value(rows, "MAN_OP_FLAT_RES_REMOVE", "U_PERCENT", 1), 30, 1e-9);
        EXPECT_NEAR(Flat(rows, 1), c.flat, 1e-6) << c.operation << ": " << c.why;
        EXPECT_NEAR(Standing(rows, 1), c.standing, 1e-6) << c.operation << ": " << c.why;
        EXPECT_EQ(Flat(rows, 0), kNone) << c.operation << ": the planting adds nothing";
    }
    // None of the cases should raise a message; one that does fails the test and is shown with its
    // first argument.
    for (const auto& asked : MessageCapture::asked) ADD_FAILURE() << asked.text << " " << asked.arg1;
}

TEST_F(ResWalk, AnAddResidueRowWithoutItsResidueIsReportedAndTheLaterRowsAreStillWritten) {
    // The rows are the planting at 0, harvests at 1 and 3, and the row to be left without residue
    // at 2.
    CFileObj* rows = Planted("gap", {"harvest", "spread nothing", "harvest"});
    ASSERT_NE(rows, nullptr);
    ASSERT_TRUE(testenv::ClearRowResidue(rows, 2));
    catalog.Run();
    EXPECT_NEAR(Flat(rows, 1), 2000, 1e-6);
    // The first harvest does not kill the crop, so the second one finds 4000 lb/ac again and also
    // leaves 2000.
    EXPECT_NEAR(Flat(rows, 3), 2000, 1e-6) << "the harvest after the row without residue";
    // Messages from the engine runs above are dropped, so that only those of the direct call below
    // are counted.
    MessageCapture::asked.clear();
    // The function returns -1 when a row lacks its residue, yet it still writes the other rows, as
    // the last check of this test confirms.
    EXPECT_EQ(FnManOpResAdded(nullptr, rows), -1);
    ASSERT_EQ(MessageCapture::Keys(), std::vector<std::string>{"MB_ADD_RES_ROW_WITHOUT_RESIDUE"}) << "once per run";
    // The message counts rows from one, so the row at index 2 is reported as "3".
    EXPECT_EQ(MessageCapture::asked[0].arg1, "3");
    EXPECT_NEAR(Flat(rows, 3), 2000, 1e-6);
}

TEST_F(ResWalk, NoRowsGiveNothingWithoutAPass) {
    CFileObj* empty = catalog.Management("empty", 20200101, {{"Dte", "OP_DATE", {}}});
    ASSERT_NE(empty, nullptr);
    ASSERT_EQ(ManagementCore::Param(empty, "OP_DATE")->GetCount(), 0);
    MessageCapture::asked.clear();
    // An empty management is no error: the result is 0 and not -1, the output stays without rows
    // and no message is raised.
    EXPECT_EQ(FnManOpResAdded(nullptr, empty), 0);
    EXPECT_EQ(ManagementCore::Param(empty, "RES_ADDED")->GetCount(), 0);
    EXPECT_TRUE(MessageCapture::asked.empty());
}

TEST(PlantingDayAccepted, TheWindowAroundThePlantingDayCountsAroundTheYearsEnd) {
    struct Case {
        int planting, allowed, day;
        bool accepted;
    };
    // Both ends of the window belong to it, and the distance is counted across the turn of the
    // year. Planting day 350 with 30 days allowed reaches 380, which is day 15 of the next year,
    // so 15 passes and 16 does not. Day 10 less 30 reaches back to day 345, so 350 passes and 340
    // does not.
    const Case cases[] = {
        {120, 30, 90, true},  {120, 30, 150, true}, {120, 30, 89, false}, {120, 30, 151, false},
        {120, 30, 200, false}, {350, 30, 10, true},  {350, 30, 15, true},  {350, 30, 16, false},
        {350, 30, 320, true},  {10, 30, 350, true},  {10, 30, 340, false}, {10, 30, 0, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlantingDayAccepted(c.planting, c.allowed, c.day), c.accepted)
            << c.planting << " +- " << c.allowed << " on day " << c.day;
}

TEST_F(ResWalk, APlantingOutsideTheWindowIsReportedWithTheCropAndTheManagement) {
    CSubObj* corn = catalog.Open("vegetations\\corn");
    Edit(corn, "PLANT_DATE", "4/30", "U_MMDD");
    // April 30 is day 31 + 28 + 31 + 30 = 120. The days in the cases below are chosen around this
    // number, so a different conversion must stop the test here.
    ASSERT_EQ(WholeOr(ManagementCore::Param(corn, "PLANT_DATE"), 0, "U_JULIAN", 0), 120);
    Edit(corn, "ALLOWABLE_DAYS_OFF_FROM_PLANT_DATE", "30");
    // A rotation walks twice: the one planting is checked in each pass.
    const std::pair<int, size_t> cases[] = {{120, 0}, {90, 0}, {150, 0}, {200, 2}, {365 + 130, 0}};
    int n = 0;
    for (const auto& [day, reports] : cases) {
        CFileObj* rows = catalog.File("managements\\window" + std::to_string(n++));
        ASSERT_NE(rows, nullptr);
        // Clearing comes before the rows are set, so that each count belongs to one management
        // only.
        MessageCapture::asked.clear();
        ManagementCore::Rows(rows, {day}, {"operations\\plant"}, {"vegetations\\corn"});
        catalog.Run();
        const std::vector<std::string> keys = MessageCapture::Keys();
        EXPECT_EQ(std::count(keys.begin(), keys.end(), "MB_BAD_PLANTING_DATE"), reports) << "day " << day;
        for (const auto& asked : MessageCapture::asked)
            if (asked.text == "MB_BAD_PLANTING_DATE") {
                EXPECT_EQ(asked.arg1, "vegetations\\corn");
                EXPECT_EQ(asked.arg2, CSubObj::GetFilename(rows));
            }
    }
}

TEST_F(ResWalk, ABiomassRemovalOnAPerennialGrownWithoutOperationsIsReportedOncePerKey) {
    CSubObj* corn = catalog.Open("vegetations\\corn");
    // With this choice the crop is grown without operations, so the harvest on it has nothing to
    // remove and is answered by a message.
    Edit(corn, "VEG_CHOICE_WHERE_GET_VALUES", "VEG_CHOICE_WHERE_GET_VALUES_PERENNIAL_APPLY_WO_OPS");
    auto forageReports = [&] {
        const std::vector<std::string> keys = MessageCapture::Keys();
        return std::count(keys.begin(), keys.end(), "MB_NORMAL_PROCESS_FOR_FORAGE_VEG");
    };
    CFileObj* rows = Planted("forage", {"harvest"});
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(forageReports(), 1);
    for (const auto& asked : MessageCapture::asked)
        if (asked.text == "MB_NORMAL_PROCESS_FOR_FORAGE_VEG") {
            // The operation and the crop are named here without their folders, while the
            // planting-date message gives the crop with its folder.
            EXPECT_EQ(asked.arg1, "harvest");
            EXPECT_EQ(asked.arg2, "corn");
        }
    EXPECT_EQ(Flat(rows, 1), kNone) << "nothing removed";
    MessageCapture::asked.clear();
    // The return value is 0 although the harvest was passed over: unlike an add-residue row
    // without its residue, this case does not count as a failure.
    EXPECT_EQ(FnManOpResAdded(nullptr, rows), 0);
    EXPECT_EQ(forageReports(), 0) << "shown once while the program runs";
    // The record of messages already shown lives in the ManagementState singleton, not in the
    // management or the catalog. Without this reset the call below would stay silent.
    ManagementState::Get().Reset();
    EXPECT_EQ(FnManOpResAdded(nullptr, rows), 0);
    EXPECT_EQ(forageReports(), 1) << "again after the state's reset";
}

TEST_F(ResWalk, ATypedAmountStandsUntilTheRowsOperationIsChanged) {
    CFileObj* straw = catalog.File("residues\\straw");
    ASSERT_NE(straw, nullptr);
    Edit(straw, "RES_MASS_COVER_CHOICE", "RES_MASS_COVER_CHOICE_BY_MASS");
    // All three operations spread the same residue and differ only in mass. The typed amount used
    // later is 2000, which equals none of them, so each value read shows where it came from.
    for (const auto& [name, mass] : {std::pair<const char*, const char*>{"spread", "1000"}, {"spread more", "3000"},
                                     {"spread none", "0"}}) {
        CFileObj* spread = catalog.Operation(std::string("operations\\") + name, {"OP_PROCESS_ADD_OTHER_RES"});
        ASSERT_NE(spread, nullptr);
        Edit(ManagementCore::Process(spread, 0), "OP_ADD_OTHER_RES_PTR", "residues\\straw");
        catalog.Run();  // the mass is editable once the process names its residue
        Edit(ManagementCore::Process(spread, 0), "OP_ADD_OTHER_RES_MASS", mass, "U_POUND_P_AC");
    }
    CFileObj* rows = Planted("typed", {"spread", "disk"});
    ASSERT_NE(rows, nullptr);
    // The operation's residue has to be on row 1 before an amount is typed there.
    ASSERT_EQ(TextAt(ManagementCore::Param(rows, "EXT_RES_PTR"), 1), "residues\\straw");
    CAttr* added = ManagementCore::Param(rows, "RES_ADDED");
    ASSERT_EQ(AttrSetStr(added, "2000", 1, 0, "U_POUND_P_AC"), 1);
    catalog.Run();
    EXPECT_NEAR(Flat(rows, 1), 2000, 1e-6) << "a typed amount stands";
    // This edit touches another column and another row, the disking. It must not make the walk
    // replace the typed 2000 with the operation's 1000.
    ASSERT_EQ(AttrSetStr(ManagementCore::Param(rows, "OP_DATE"), "7/1/1", 2, 0, "U_MMDDYY"), 1);
    catalog.Run();
    EXPECT_NEAR(Flat(rows, 1), 2000, 1e-6) << "and stays through another edit";
    std::string xml;
    // The management is written out and opened under a second name, which shows that the mark of a
    // typed amount is stored along with the number. If only the number were kept, the run would
    // bring back 1000.
    rows->GetXMLString(xml);
    CFileObj* reopened = catalog.File("managements\\typed again", xml.c_str());
    ASSERT_NE(reopened, nullptr);
    catalog.Run();
    EXPECT_NEAR(Flat(reopened, 1), 2000, 1e-6) << "stored and opened again";
    EXPECT_EQ(Flat(reopened, 2), kNone);

    // Choosing another operation for the row ends the hold of the typed amount, and the mass comes
    // from the operation again.
    ASSERT_EQ(AttrSetStr(ManagementCore::Param(rows, "OP_PTR"), "operations\\spread more", 1, 0, ""), 1);
    catalog.Run();
    EXPECT_NEAR(Flat(rows, 1), 3000, 1e-6) << "the new operation's mass";
    ASSERT_EQ(AttrSetStr(ManagementCore::Param(rows, "OP_PTR"), "operations\\spread none", 1, 0, ""), 1);
    catalog.Run();
    // A mass of 0 shows as no value and not as 0.
    EXPECT_EQ(Flat(rows, 1), kNone) << "an operation adding none";
}

/// A corn year: planting, a harvest leaving half its biomass on the surface, a disking; the
/// residue, cover, retardance and yield columns of the rows through the engine.
TEST_F(ResWalk, ACornYearGivesItsResidueCoverAndRetardanceColumns) {
    CSubObj* corn = catalog.Open("vegetations\\corn");
    CFileObj* straw = catalog.File("residues\\straw");
    ASSERT_NE(straw, nullptr);
    ManagementCore::Param(straw, "RES_COVER_MASS_COEFF")->SetCalcFn("");
    catalog.Set(straw, "RES_COVER_MASS_COEFF", 0.0005, nullptr);
    // The harvest residue gets its cover through the crop's residue: 2000 lb/ac at 0.0005 gives an
    // exponent of 1, or about 63.21 %.
    Edit(corn, "VEG_RES", "residues\\straw");
    CFileObj* rows = Planted("corn year", {"harvest", "disk"});
    ASSERT_NE(rows, nullptr);
    EXPECT_NEAR(Flat(rows, 1), 2000, 1e-6);
    CAttr* covers = ManagementCore::Param(rows, "RES_ADDED_COVER");
    catalog.Run();
    EXPECT_NEAR(covers->GetFloat(1, 0, kVariantInterval, "U_PERCENT"), 100 * (1 - std::exp(-0.0005 * 2000)), 1e-6);
    EXPECT_EQ(covers->GetFloat(0, 0, kVariantInterval, nullptr), kNone);
    const std::vector<std::string> classes = ManagementCore::Texts(rows, "MAN_OP_VEG_RETARD_CLASS");
    // There is one entry for each of the planting, the harvest and the disking, and only the
    // planting row carries a retardance class.
    ASSERT_EQ(classes.size(), 3u);
    EXPECT_NE(classes[0], "") << "the planting has a class";
    EXPECT_EQ(classes[1], "");
    EXPECT_EQ(classes[2], "");
    EXPECT_NE(ManagementCore::Value(rows, "MAN_OP_VEG_RETARD_Y_INT", nullptr, 0), kNone);
    EXPECT_EQ(ManagementCore::Value(rows, "MAN_OP_VEG_RETARD_Y_INT", nullptr, 1), kNone) << "a harvest row";
    // The yield mass is 100 units of 56 lb, or 5600 lb/ac, and it is read from the planting row.
    EXPECT_NEAR(ManagementCore::Value(rows, "MAN_OP_VEG_STORE_YIELD_MASS", "U_POUND_P_AC", 0), 5600, 1e-6);
}

}  // namespace
