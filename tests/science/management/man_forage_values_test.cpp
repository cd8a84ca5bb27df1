// The perennial start pools and the new-biomass removal settings of a management's rows,
// copied from the processes of the rows' operations through the engine: edits on the row, on
// an operation opened from a row and on an operation opened from elsewhere, and a save and
// reopen of the management.
#include "science/management/man_forage_values.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/api/orvix.h"
#include "science/common/outputs.h"
#include "tests/science/management/management_core.h"

namespace {

using testenv::ManagementCore;
using testenv::MessageCapture;

constexpr double kNone = kNoValueFloat;

/// The choice-dependent removal settings of a row, in the order of their letters S R SH EH DN
/// DF SM UP.
const char* const kChoiceRows[] = {
    "MAN_OP_VEG_NEW_BIOMASS_REM_SEASON", "MAN_OP_VEG_NEW_BIOMASS_REM_RATE",
    "MAN_OP_VEG_NEW_BIOMASS_REM_STARTHT", "MAN_OP_VEG_NEW_BIOMASS_REM_ENDHT",
    "MAN_OP_VEG_NEW_BIOMASS_REM_DURON", "MAN_OP_VEG_NEW_BIOMASS_REM_DUROFF",
    "MAN_OP_VEG_NEW_BIOMASS_REM_FORAGE_STARTMASS", "MAN_OP_VEG_NEW_BIOMASS_REM_FORAGE_USEPORTION",
};

struct ManForageValues : testenv::ManagementTest {
    CFileObj* graze = nullptr;
    CFileObj* plant = nullptr;
    CSubObj* removal = nullptr;

    void SetUp() override {
        testenv::ManagementTest::SetUp();
        graze = catalog.Operation("operations\\graze", {"OP_PROCESS_NEW_BIOMASS_REMOVAL"});
        plant = catalog.Operation("operations\\plant", {"OP_PROCESS_BEGIN_GROWTH"});
        ASSERT_TRUE(graze && plant);
        removal = ManagementCore::Process(graze, 0);
        ASSERT_NE(removal, nullptr);
        Type(removal, "OP_BIOMASS_NEW_REM_CHOICE", "VEG_PERENN_FORAGE_CHOICE_ENDHT_RATE");
        Type(removal, "OP_BIOMASS_NEW_REM_FORAGE_ENDHT", "3");
        Type(removal, "OP_BIOMASS_NEW_REM_OP_FORAGE_RATE", "40");
        Type(removal, "OP_BIOMASS_NEW_REM_PORTION_AVAIL_UNAFFECTED", "30");
        Type(removal, "OP_BIOMASS_NEW_REM_REMOVAL_HT_IMPACT", "VEG_PERENN_REMOVAL_HT_IMPACT_MED");
    }
    /// A value typed through the edit road, in the attribute's own unit.
    static void Type(CSubObj* object, const char* name, const char* text, int row = 0) {
        ASSERT_GE(AttrSetStr(ManagementCore::Param(object, name), text, row, 0, ""), 0) << name << " " << text;
    }
    static double At(CSubObj* object, const char* name, int row) {
        CAttr* attr = ManagementCore::Param(object, name);
        const double value = attr->GetFloat(row, 0, kVariantInterval, nullptr);
        return value == kNone ? kNone : attr->GetFloat(row, 0, kVariantInterval, attr->GetCatalogUnit().c_str());
    }
    static std::vector<double> Choices(CSubObj* object, int row) {
        std::vector<double> values;
        for (const char* name : kChoiceRows) values.push_back(At(object, name, row));
        return values;
    }
    /// Opens the operation of a row as a drill-down from the row does.
    static void OpenFromRow(CSubObj* management, int row) {
        CAttr* operations = ManagementCore::Param(management, "OP_PTR");
        AttrDoAction(operations, 9, row, nullptr);
        ASSERT_EQ(operations->GetObj(row)->GetOpenedFrom(), management);
        ASSERT_EQ(operations->GetObj(row)->GetCurIndex(), row);
    }
};

TEST_F(ManForageValues, ARowTakesTheSettingsItsRemovalChoiceUsesAndTheEditsOfEachSideStand) {
    ManagementCore::Rows(management, {100, 150, 200}, {"operations\\plant", "operations\\plant", "operations\\graze"},
                         {"", "", ""});
    catalog.Run();
    EXPECT_EQ(Choices(management, 2), (std::vector<double>{kNone, 40, kNone, 3, kNone, kNone, kNone, kNone}))
        << "end height and rate only";
    EXPECT_EQ(At(management, "MAN_OP_VEG_NEW_BIOMASS_PORTION_AVAIL_UNAFFECTED", 2), 30) << "always copied";
    EXPECT_EQ(At(management, "MAN_OP_VEG_NEW_BIOMASS_MIN_HT_FULL_REMOVAL", 2), 1.5) << "its medium impact";
    for (int row : {0, 1}) {
        EXPECT_EQ(Choices(management, row), std::vector<double>(8, kNone)) << row;
        EXPECT_EQ(ManagementCore::Texts(management, "MAN_OP_VEG_NEW_BIOMASS_REMOVAL_HT_IMPACT")[row], "") << row;
        EXPECT_EQ(At(management, "MAN_OP_VEG_NEW_BIOMASS_MIN_HT_FULL_REMOVAL", row), kNone) << row;
    }
    EXPECT_EQ(At(management, "MAN_OP_VEG_NEW_BIOMASS_FINAL_ROUGH", 2), kNone) << "the grazing leaves the surface";
    EXPECT_EQ(At(management, "MAN_OP_VEG_NEW_BIOMASS_SURF_COVER_LEFT", 2), kNone);

    // A rate typed into the row stays while every row is derived again.
    Type(management, "MAN_OP_VEG_NEW_BIOMASS_REM_RATE", "55", 2);
    catalog.Run();
    EXPECT_EQ(At(management, "MAN_OP_VEG_NEW_BIOMASS_REM_RATE", 2), 55);
    EXPECT_EQ(At(management, "MAN_OP_VEG_NEW_BIOMASS_REM_ENDHT", 2), 3);
    EXPECT_EQ(Choices(management, 0), std::vector<double>(8, kNone));

    // The operation opened from row 2: its edits reach that row.
    OpenFromRow(management, 2);
    Type(removal, "OP_BIOMASS_NEW_REM_OP_FORAGE_RATE", "60");
    catalog.Run();
    EXPECT_EQ(At(management, "MAN_OP_VEG_NEW_BIOMASS_REM_RATE", 2), 60);
    Type(removal, "OP_BIOMASS_NEW_REM_DISTURBS_SURFACE", "Yes");
    catalog.Run();
    Type(removal, "OP_BIOMASS_NEW_REM_FINAL_ROUGH", "0.5");
    Type(removal, "OP_BIOMASS_NEW_REM_RES_SURF_COVER_LEFT", "80");
    catalog.Run();
    EXPECT_EQ(At(management, "MAN_OP_VEG_NEW_BIOMASS_FINAL_ROUGH", 2), 0.5) << "a disturbing removal";
    EXPECT_EQ(At(management, "MAN_OP_VEG_NEW_BIOMASS_SURF_COVER_LEFT", 2), 80);
    EXPECT_EQ(At(management, "MAN_OP_VEG_NEW_BIOMASS_FINAL_ROUGH", 0), kNone) << "on that row only";

    // Saved and opened again: the rows keep what they hold.
    std::string xml;
    management->GetXMLString(xml);
    CFileObj* reopened = catalog.File("managements\\again", xml.c_str());
    ASSERT_NE(reopened, nullptr);
    catalog.Run();
    EXPECT_EQ(Choices(reopened, 2), (std::vector<double>{kNone, 60, kNone, 3, kNone, kNone, kNone, kNone}));
    EXPECT_EQ(At(reopened, "MAN_OP_VEG_NEW_BIOMASS_FINAL_ROUGH", 2), 0.5);
    EXPECT_EQ(At(reopened, "MAN_OP_VEG_NEW_BIOMASS_MIN_HT_FULL_REMOVAL", 2), 1.5);

    // Another operation in the row, one without the removal: the row's settings go.
    Type(management, "OP_PTR", "operations\\plant", 2);
    catalog.Run();
    EXPECT_EQ(Choices(management, 2), std::vector<double>(8, kNone));
    EXPECT_EQ(At(management, "MAN_OP_VEG_NEW_BIOMASS_FINAL_ROUGH", 2), kNone);
    EXPECT_EQ(ManagementCore::Texts(management, "MAN_OP_VEG_NEW_BIOMASS_REMOVAL_HT_IMPACT")[2], "");
    EXPECT_EQ(At(management, "MAN_OP_VEG_NEW_BIOMASS_MIN_HT_FULL_REMOVAL", 2), kNone);
}

/// The removal's apply switch holds no value of its own: setting it copies the process into
/// the row its operation was opened from.
TEST_F(ManForageValues, TheApplySwitchCopiesTheProcessIntoItsRow) {
    ManagementCore::Rows(management, {100, 200}, {"operations\\plant", "operations\\graze"}, {"", ""});
    catalog.Run();
    Type(management, "MAN_OP_VEG_NEW_BIOMASS_REM_RATE", "55", 1);
    catalog.Run();
    ASSERT_EQ(At(management, "MAN_OP_VEG_NEW_BIOMASS_REM_RATE", 1), 55);
    OpenFromRow(management, 1);
    Type(removal, "OP_PROCESS_NEW_BIOMASS_REMOVAL_APPLY_PARAM", "Yes");
    catalog.Run();
    EXPECT_EQ(At(management, "MAN_OP_VEG_NEW_BIOMASS_REM_RATE", 1), 40) << "the process's rate";
    EXPECT_TRUE(ManagementCore::Param(removal, "OP_PROCESS_NEW_BIOMASS_REMOVAL_APPLY_PARAM")->IsCustom());
}

/// An edit on an operation reaches only the row it was opened from, of the management it was
/// opened from, and only while that row still names it.
TEST_F(ManForageValues, AnOperationsEditLeavesTheRowsOfOtherManagementsAlone) {
    CFileObj* hay = catalog.Operation("operations\\hay", {"OP_PROCESS_NEW_BIOMASS_REMOVAL"});
    ASSERT_NE(hay, nullptr);
    Type(ManagementCore::Process(hay, 0), "OP_BIOMASS_NEW_REM_CHOICE", "VEG_PERENN_FORAGE_CHOICE_ENDHT_RATE");
    CFileObj* other = catalog.File("managements\\other");
    ASSERT_NE(other, nullptr);
    ManagementCore::Rows(management, {100}, {"operations\\graze"}, {""});
    ManagementCore::Rows(other, {100, 200}, {"operations\\hay", "operations\\graze"}, {"", ""});
    catalog.Run();
    Type(other, "MAN_OP_VEG_NEW_BIOMASS_REM_RATE", "55", 0);
    Type(other, "MAN_OP_VEG_NEW_BIOMASS_REM_RATE", "45", 1);
    Type(management, "MAN_OP_VEG_NEW_BIOMASS_REM_RATE", "35", 0);
    catalog.Run();

    OpenFromRow(management, 0);
    Type(removal, "OP_BIOMASS_NEW_REM_OP_FORAGE_RATE", "60");
    catalog.Run();
    EXPECT_EQ(At(management, "MAN_OP_VEG_NEW_BIOMASS_REM_RATE", 0), 60) << "the row it was opened from";
    EXPECT_EQ(At(other, "MAN_OP_VEG_NEW_BIOMASS_REM_RATE", 0), 55) << "another management's row 0 names hay";
    EXPECT_EQ(At(other, "MAN_OP_VEG_NEW_BIOMASS_REM_RATE", 1), 45) << "not opened from there";

    Type(management, "MAN_OP_VEG_NEW_BIOMASS_REM_RATE", "35", 0);
    catalog.Run();
    graze->SetOpenedFrom(nullptr, nullptr, 0);
    Type(removal, "OP_BIOMASS_NEW_REM_OP_FORAGE_RATE", "70");
    catalog.Run();
    EXPECT_EQ(At(management, "MAN_OP_VEG_NEW_BIOMASS_REM_RATE", 0), 35) << "opened from no management";
    EXPECT_EQ(At(other, "MAN_OP_VEG_NEW_BIOMASS_REM_RATE", 0), 55);
}

TEST_F(ManForageValues, StartPoolsComeFromTheGrowthProcessOfAModelledPerennialOnly) {
    CSubObj* growth = ManagementCore::Process(plant, 0);
    ASSERT_NE(growth, nullptr);
    const char* const pools[] = {"OP_PROCESS_BEGIN_PERENN_START_LIVE_BIOMASS",
                                 "OP_PROCESS_BEGIN_PERENN_START_STORAGE_BIOMASS",
                                 "OP_PROCESS_BEGIN_PERENN_START_ROOTMASS",
                                 "OP_PROCESS_BEGIN_PERENN_START_OLD_ROOTMASS"};
    const char* const texts[] = {"100", "200", "300", "400"};
    for (int p = 0; p < 4; ++p) Type(growth, pools[p], texts[p]);
    ASSERT_TRUE(catalog.Operation("operations\\seed", {"OP_PROCESS_BEGIN_GROWTH"}));
    CFileObj* corn = catalog.Vegetation("corn", 56, 100);
    CFileObj* pasture = catalog.Vegetation("pasture", 1, 1);
    CFileObj* annual = catalog.Vegetation("annual", 1, 1);
    ASSERT_TRUE(corn && pasture && annual);
    for (CSubObj* modelled : {static_cast<CSubObj*>(pasture), static_cast<CSubObj*>(annual)})
        Type(modelled, "VEG_CHOICE_WHERE_GET_VALUES", "VEG_CHOICE_WHERE_GET_VALUES_PERENNIAL_APPLY_WO_OPS");
    Type(annual, "VEG_TYPE", "VEG_TYPE_ANNUAL_MODELED");

    ManagementCore::Rows(management, {100, 200, 300, 400},
                         {"operations\\plant", "operations\\plant", "operations\\seed", "operations\\graze"},
                         {"vegetations\\corn", "vegetations\\pasture", "vegetations\\annual", "vegetations\\pasture"});
    // The management saved and opened again: its bind-time run fills the rows.
    std::string xml;
    management->GetXMLString(xml);
    MessageCapture::asked.clear();
    CFileObj* reopened = catalog.File("managements\\again", xml.c_str());
    ASSERT_NE(reopened, nullptr);
    catalog.Run();
    const char* const rows[] = {"MAN_OP_VEG_PERENN_START_LIVE_ABOVEGROUND_MASS", "MAN_OP_VEG_PERENN_START_STORAGE_BIOMASS",
                                "MAN_OP_VEG_PERENN_START_ROOTMASS", "MAN_OP_VEG_PERENN_START_OLD_ROOTMASS"};
    auto poolsOf = [&](CSubObj* of, int row) {
        std::vector<double> values;
        for (const char* name : rows) values.push_back(At(of, name, row));
        return values;
    };
    EXPECT_EQ(poolsOf(reopened, 0), std::vector<double>(4, kNone)) << "entered directly";
    EXPECT_EQ(poolsOf(reopened, 1), (std::vector<double>{100, 200, 300, 400}));
    EXPECT_EQ(poolsOf(reopened, 2), (std::vector<double>{0, 50, 0, 0})) << "an annual needs a start";
    EXPECT_EQ(poolsOf(reopened, 3), std::vector<double>(4, kNone)) << "no growth begins";
    bool told = false;
    for (const auto& asked : MessageCapture::asked)
        if (asked.text == "MB_BAD_MOD_VEG_ANNUAL_WITH_NO_START_MASS") {
            told = true;
            EXPECT_EQ(asked.arg1, "Management = again, operation #3");
            EXPECT_EQ(asked.arg2, "annual");
        }
    EXPECT_TRUE(told);

    // A pool typed into a row stands.
    Type(reopened, "MAN_OP_VEG_PERENN_START_ROOTMASS", "250", 1);
    catalog.Run();
    EXPECT_EQ(poolsOf(reopened, 1), (std::vector<double>{100, 200, 250, 400}));
    // The growth process edited with the operation opened from row 1: the row follows it.
    OpenFromRow(reopened, 1);
    Type(growth, "OP_PROCESS_BEGIN_PERENN_START_ROOTMASS", "350");
    catalog.Run();
    EXPECT_EQ(poolsOf(reopened, 1), (std::vector<double>{100, 200, 350, 400}));
}

}  // namespace
