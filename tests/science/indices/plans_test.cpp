// The functions of a plan through the engine on a plan made from an object table, with three
// first-chain profiles of its area weighting and one worksheet of two alternatives: the area
// shares kept at 100 % when a share is edited through the edit road, the relative-area
// history, a plan without slopes, the area-weighted results, the field summary rows and the
// printing table with the display units and digits copied into the template.
#include "science/indices/plans.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn_registry.h"
#include "framework/catalog/listing.h"
#include "framework/core/preferences.h"
#include "framework/util/text_helpers.h"
#include "science/indices/indices_state.h"
#include "science/management/sized_labels.h"
#include "tests/science/indices/index_inputs.h"
#include "tests/science/indices/worksheet_plan.h"
#include "tests/science/slope/day_inputs.h"
#include "tests/science/slope/slope_core.h"

namespace {

using testenv::ManagementCore;

// The two columns are coupled, one row for each slope of the plan. The fixture's areas add up to
// 100 acres, so a share in percent and its area in acres are the same number, and one expected
// list fits both.
constexpr const char* kShares = "PLAN_AREA_REL_THIS_PROFILE";
constexpr const char* kAreas = "PLAN_AREA_THIS_PROFILE";

// Each test starts with a newly built plan of three slopes with 50, 30 and 20 acres. The
// relative-area history is not part of the fixture: it is reached through IndicesState::Get(), so
// the tests that depend on it or write it reset it themselves.
struct Plans : ::testing::Test {
    ManagementCore catalog;
    CFileObj* plan = nullptr;
    CSubObj* worksheet = nullptr;
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        std::vector<std::string> tables = testenv::PlanTables(2);
        // This local text hides the member of the same name, which is why the opened object is
        // written as this->plan further down. The plan's table is taken off the list here so that
        // it can be extended and put back behind the profiles it names.
        std::string plan = tables.back();
        tables.pop_back();
        const std::vector<double> lengths = {100, 200, 300};
        std::string slopes;
        for (int i = 0; i < 3; ++i) {
            const std::string name(1, static_cast<char>('a' + i));
            // Profiles a, b and c have one segment each, of 100, 200 and 300 ft at 4, 6 and 8 %.
            // The differing slopes keep the three results apart, so a mean with its weights in the
            // wrong order does not pass by chance.
            tables.push_back(testenv::FirstChainProfileTable(name, {lengths[i]}, {4.0 + 2 * i}));
            slopes += " profiles\\" + name;
        }
        // The new lines are appended directly to the plan's text, so that text has to end with a
        // line break. The areas stand in the same order as the slope pointers: 50 acres belong to
        // a, 30 to b and 20 to c.
        tables.push_back(plan + "PLAN_AREA_SLOPE_PTR" + slopes + "\nPLAN_AREA_THIS_PROFILE U_ACRE 50 30 20\n");
        ASSERT_NO_FATAL_FAILURE(testenv::StoreFirstChainProfile(catalog, tables, this->plan));
        worksheet = ManagementCore::Param(this->plan, "PLAN_WORK_SUMMARY_WORK_PTR")->GetObj(0);
        ASSERT_NE(worksheet, nullptr);
        // The returned attributes are dropped because only the asking matters: the outputs are
        // requested before the first run, so that the run has them to work out.
        for (const char* name : {kShares, "PLAN_AREA_WEIGHTED_DETACH", "PLAN_AREA_WEIGHTED_DEGRAD",
                                 "PLAN_FIELD_SUMMARY_FIELD_NUM", "PLAN_WORK_SUMMARY_SLOPE_LEN"})
            ManagementCore::Param(this->plan, name);
        catalog.Run();
    }
    // Reads as many rows as the parameter has at that moment, each converted to the given unit.
    // The list is a copy and does not follow later runs.
    std::vector<double> Values(const char* name, const char* unit) {
        CAttr* attr = ManagementCore::Param(plan, name);
        std::vector<double> values;
        for (int i = 0; i < attr->GetCount(); ++i) values.push_back(attr->GetFloat(i, 0, kVariantInterval, unit));
        return values;
    }
    std::vector<double> Shares() { return Values(kShares, "U_PERCENT"); }
    std::vector<double> Areas() { return Values(kAreas, "U_ACRE"); }
    /// A share typed through the edit road, which runs its interlock, then a run.
    void EditShare(int index, const char* percent) {
        ASSERT_GE(CAttr::SetStrAt(ManagementCore::Param(plan, kShares), percent, index, 1, -2, "U_PERCENT"), 0);
        catalog.Run();
    }
    static std::string Text(CSubObj* object, const char* name, int index) {
        return ManagementCore::Param(object, name)->GetStr(index);
    }
};

// Which share gives way depends on the history of earlier edits, so the test starts from a reset
// one. With no other share edited yet, the last row gives first.
TEST_F(Plans, AnEditedShareIsTakenFromTheSharesEditedLeastRecently) {
    IndicesState::Get().Reset();
    testenv::ExpectNear(Shares(), {50, 30, 20}, "shares of 50, 30 and 20 acres", 1e-9);
    // Raising the first share from 50 to 60 needs 10 points. The third gives them all, 20 to 10,
    // although the second is the larger.
    ASSERT_NO_FATAL_FAILURE(EditShare(0, "60"));
    testenv::ExpectNear(Shares(), {60, 30, 10}, "the last share gives", 1e-9);
    testenv::ExpectNear(Areas(), {60, 30, 10}, "the areas follow, their total kept", 1e-9);
    // From 60 to 90 takes 30 points: the third share has only 10 and drops to 0, and the second
    // gives the other 20, from 30 to 10. No share goes below 0 and the sum stays 100.
    ASSERT_NO_FATAL_FAILURE(EditShare(0, "90"));
    testenv::ExpectNear(Shares(), {90, 10, 0}, "the last share empties, then the second gives", 1e-9);
    testenv::ExpectNear(Areas(), {90, 10, 0}, "areas", 1e-9);
    // Two edits of row 0 leave two entries of 1 at the end, so rows are recorded counting from 1,
    // and 0 marks a place not yet used.
    EXPECT_EQ(IndicesState::Get().RelativeAreaHistory(), (IndicesState::AreaHistory{0, 0, 0, 1, 1}));
    IndicesState::Get().Reset();
    EXPECT_EQ(IndicesState::Get().RelativeAreaHistory(), (IndicesState::AreaHistory{0, 0, 0, 0, 0}));

    // The catalog binds the interlock of the shares under its code name.
    CListing* listing = AttrCatalog().Find(kShares);
    ASSERT_NE(listing, nullptr);
    EXPECT_EQ(listing->interlockFn, LookupExport("FnInterlockPlanAreaRel", FN_KIND_INTERLOCK)->interlock);
}

TEST_F(Plans, AreasOfNothingKeepNothingAndThePlanWithoutSlopesStoresNothing) {
    for (int i = 0; i < 3; ++i)
        ASSERT_GE(CAttr::SetStrAt(ManagementCore::Param(plan, kAreas), "0", i, 1, -2, "U_ACRE"), 0);
    // The three areas are set to 0 before this one run, so it meets a total area of 0, by which no
    // share can be divided. The shares must still add up to 100 %.
    catalog.Run();
    testenv::ExpectNear(Areas(), {0, 0, 0}, "the areas stay 0", 0);
    double sum = 0;
    for (double share : Shares()) sum += share;
    EXPECT_NEAR(sum, 100, 1e-9) << "the interlock sets the shares";

    // A reference, not a copy: the assignment writes into the shared state, and the check after
    // the interlock reads what the interlock left there. The distinct numbers would show any shift
    // of the entries.
    IndicesState::AreaHistory& history = IndicesState::Get().RelativeAreaHistory();
    history = {0, 0, 3, 2, 1};
    CFileObj* empty = catalog.File("plans\\new");
    ASSERT_NE(empty, nullptr);
    SizeRoot(ManagementCore::Param(empty, "PLAN_AREA_SLOPE_PTR"), 0);
    CAttr* shares = ManagementCore::Param(empty, kShares);
    ManagementCore::Param(empty, "PLAN_AREA_WEIGHTED_DETACH");
    catalog.Run();
    EXPECT_EQ(DimRows(ManagementCore::Param(empty, "PLAN_AREA_SLOPE_PTR")), 0);
    // The interlock is called directly, without an edit, because a plan without slopes has no
    // share row to edit. It returns 0 and must not touch the history.
    EXPECT_EQ(PlanAreaRelInterlock(shares, empty), 0);
    EXPECT_EQ(history, (IndicesState::AreaHistory{0, 0, 3, 2, 1})) << "no slope leaves the history alone";
    EXPECT_EQ(ManagementCore::Value(empty, "PLAN_AREA_WEIGHTED_DETACH", "U_TON_P_AC_YR"), 0);
    // The entries 3, 2 and 1 were written by hand and would otherwise steer the next edit of a
    // share made from this state.
    IndicesState::Get().Reset();
}

TEST_F(Plans, TheWeightedResultsAreTheSharesMeansOfTheSlopes) {
    const char* profiles[] = {"profiles\\a", "profiles\\b", "profiles\\c"};
    const double shares[] = {50, 30, 20};
    double detach = 0, degrad = 0;
    for (int i = 0; i < 3; ++i) {
        CSubObj* slope = catalog.Open(profiles[i]);
        // The expected value is the sum of share times result over 100, so 50 % of a, 30 % of b
        // and 20 % of c. It is built from the profiles' own results and not from fixed figures.
        detach += shares[i] * ManagementCore::Value(slope, "SLOPE_DETACH", "U_TON_P_AC_YR") / 100;
        degrad += shares[i] * ManagementCore::Value(slope, "SLOPE_DEGRAD", "U_TON_P_AC_YR") / 100;
    }
    // Without soil loss the comparison would be 0 against 0 and prove nothing, and the relative
    // tolerance below would shrink to 0.
    ASSERT_GT(detach, 0);
    EXPECT_NEAR(ManagementCore::Value(plan, "PLAN_AREA_WEIGHTED_DETACH", "U_TON_P_AC_YR"), detach, 1e-9 * detach);
    EXPECT_NEAR(ManagementCore::Value(plan, "PLAN_AREA_WEIGHTED_DEGRAD", "U_TON_P_AC_YR"), degrad, 1e-9 * degrad);

    // Shares that sum to no more than 0.0001 %: all six are 0.
    testenv::HoldFnOutputs(plan, kShares);
    CAttr* held = ManagementCore::Param(plan, kShares);
    for (int i = 0; i < 3; ++i) held->SetFloat(i == 0 ? 0.0001 : 0, i, 0, kVariantInterval, "U_PERCENT");
    AnnounceChange(held);
    catalog.Run();
    for (const char* name : {"PLAN_AREA_WEIGHTED_DETACH", "PLAN_AREA_WEIGHTED_DELIVERY", "PLAN_AREA_WEIGHTED_EVENT_RUNOFF",
                             "PLAN_AREA_WEIGHTED_SED_LOAD", "PLAN_AREA_WEIGHTED_EROD_FRAC_LOSS", "PLAN_AREA_WEIGHTED_DEGRAD"})
        EXPECT_EQ(ManagementCore::Value(plan, name, nullptr), 0) << name;
}

TEST_F(Plans, TheFieldSummaryHasARowPerShownAlternative) {
    ASSERT_EQ(ManagementCore::Param(plan, "PLAN_FIELD_SUMMARY_FIELD_NUM")->GetCount(), 2);
    // Row a of the summary belongs to alternative a of the worksheet, and the descriptions count
    // from 1: row 0 reads alt-1.
    for (int a = 0; a < 2; ++a) {
        CSubObj* alternative = ManagementCore::Param(worksheet, "WORK_ALT_SLOPE_PTR")->GetObj(a);
        EXPECT_EQ(Text(plan, "PLAN_FIELD_SUMMARY_FIELD_NUM", a), "F-7");
        EXPECT_EQ(Text(plan, "PLAN_FIELD_SUMMARY_DESCRIPTION", a), "alt-" + std::to_string(a + 1));
        EXPECT_EQ(Text(plan, "PLAN_FIELD_SUMMARY_CONT_PRACT_NAME", a), " -- none --");
        EXPECT_NEAR(ManagementCore::Value(plan, "PLAN_FIELD_SUMMARY_DEGRAD", "U_TON_P_AC_YR", a),
                    ManagementCore::Value(alternative, "SLOPE_DEGRAD", "U_TON_P_AC_YR"), 1e-9);
    }
    // A pointer's none in any case reads " -- none --".
    CSubObj* second = ManagementCore::Param(worksheet, "WORK_ALT_SLOPE_PTR")->GetObj(1);
    ManagementCore::Param(second, "STRIP_BARRIER_SYSTEM_PTR")->StoreStr("#entry_none", 0);
    AnnounceChange(ManagementCore::Param(second, "STRIP_BARRIER_SYSTEM_PTR"));
    catalog.Run();
    EXPECT_EQ(Text(plan, "PLAN_FIELD_SUMMARY_SUPPORT_PRACT_NAME", 1), " -- none --");

    // No alternative shown: one row of empty texts and no values.
    for (int a = 0; a < 2; ++a)
        ASSERT_GE(CAttr::SetStrAt(ManagementCore::Param(worksheet, "WORK_ALT_SHOW_THIS_ALT"), "No", a, 1, -2, ""), 0);
    catalog.Run();
    // The table shrinks to one row and not to none. Its texts are empty, unlike the " -- none --"
    // of a shown alternative without a practice, and its numbers are kNoValueFloat, not 0.
    ASSERT_EQ(ManagementCore::Param(plan, "PLAN_FIELD_SUMMARY_FIELD_NUM")->GetCount(), 1);
    for (const char* name : {"PLAN_FIELD_SUMMARY_FIELD_NUM", "PLAN_FIELD_SUMMARY_DESCRIPTION", "PLAN_FIELD_SUMMARY_MAN_NAME",
                             "PLAN_FIELD_SUMMARY_CONT_PRACT_NAME", "PLAN_FIELD_SUMMARY_SUPPORT_PRACT_NAME",
                             "PLAN_FIELD_SUMMARY_TERRACE_NAME"})
        EXPECT_EQ(Text(plan, name, 0), "") << name;
    for (const char* name : {"PLAN_FIELD_SUMMARY_DEGRAD", "PLAN_FIELD_SUMMARY_FUEL_COST", "PLAN_FIELD_SUMMARY_SOIL_COND_INDEX"})
        EXPECT_EQ(ManagementCore::Value(plan, name, nullptr), kNoValueFloat) << name;
}

TEST_F(Plans, ThePrintingTableCopiesTheWorksheetsUnitsAndDigits) {
    if (!catalog.core.CurrentTemplate()) catalog.core.SetDefaultTemplate();
    CPreferences* preferences = catalog.core.CurrentTemplate();
    ASSERT_NE(preferences, nullptr);
    preferences->SetParamDigits("SLOPE_HORIZ", 0);
    // Cleared after the digits are set, so that the flag found true below can only come from the
    // copying during the run.
    preferences->modified = false;
    CAttr* length = ManagementCore::Param(worksheet, "SLOPE_HORIZ");
    // The display unit is meters while the length is entered in feet. The value must still read
    // back as 200 ft, so the unit is copied as a setting and does not rescale the number.
    length->SetTemplateUnit("U_METER");
    ASSERT_GE(CAttr::SetStrAt(length, "200", 0, 1, -2, "U_FOOT"), 0);
    testenv::StoreText(worksheet, "SOIL_PTR", "soils\\silt-loam");
    catalog.Run();
    EXPECT_EQ(Text(plan, "PLAN_WORK_SUMMARY_SOIL_NAME", 0), "soils\\silt-loam");
    EXPECT_NEAR(ManagementCore::Value(plan, "PLAN_WORK_SUMMARY_SLOPE_LEN", "U_FOOT"), 200, 1e-9);
    EXPECT_EQ(ManagementCore::Param(plan, "PLAN_WORK_SUMMARY_SLOPE_LEN")->GetTemplateUnit(), "U_METER");
    EXPECT_EQ(preferences->GetParamDigits("PLAN_WORK_SUMMARY_SLOPE_LEN"), 1) << "0 digits copy as 1";
    EXPECT_TRUE(preferences->modified);
    EXPECT_EQ(ManagementCore::Value(plan, "PLAN_WORK_SUMMARY_SLOPE_T", nullptr), kNoValueFloat)
        << "a worksheet without a T value";

    ManagementCore::Param(worksheet, "SLOPE_STEEP");
    ASSERT_GE(CAttr::SetStrAt(ManagementCore::Param(worksheet, "SLOPE_STEEP"), "7", 0, 1, -2, "U_PERCENT_SLOPE"), 0);
    catalog.Run();
    EXPECT_NEAR(ManagementCore::Value(plan, "PLAN_WORK_SUMMARY_SLOPE_STEEP", "U_PERCENT_SLOPE"), 7, 1e-9);
    // The test sets digits for SLOPE_HORIZ only. The steepness has none to copy, and its column
    // gets 2.
    EXPECT_EQ(preferences->GetParamDigits("PLAN_WORK_SUMMARY_SLOPE_STEEP"), 2) << "a source without a preference";
}

}  // namespace
