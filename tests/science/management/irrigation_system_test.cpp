// An irrigation system through the edit road and the engine on the built-in catalogs: the
// entries its chosen form opens, the application-depth clean-up and the month labels.
#include "science/management/irrigation_system.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "framework/api/orvix.h"
#include "framework/util/text_helpers.h"
#include "tests/science/management/management_core.h"

namespace {

using testenv::ManagementCore;

// Checks which entry columns an irrigation system opens for each chosen form, how its application
// depths are cleaned and how its month rows are labelled. SetUp opens a system and runs its object
// function and the engine; tests then set IRRIGATION_CHOICE or fill columns, run the engine and
// compare. Open reports just those columns of this list that the user can edit, so an entry left
// out here would go unchecked.
const std::vector<std::string> kEntries{
    "IRRIG_BY_APPL_RATE_DATE",    "IRRIG_BY_APPL_RATE_RATE",   "IRRIG_BY_APPL_DEPTH_DATE",
    "IRRIG_BY_APPL_DEPTH_DEPTH",  "IRRIG_BY_DATE_DEPTH_DATE",  "IRRIG_BY_DATE_DEPTH_DEPTH",
    "IRRIG_BY_SEASON_START_DATE", "IRRIG_BY_SEASON_END_DATE",  "IRRIG_BY_SEASON_DAYS_BETWEEN",
    "IRRIG_BY_SEASON_DEPTH",      "IRRIG_BY_MONTH_DEPTH"};

struct IrrigationSystem : testenv::ManagementTest {
    CFileObj* system = nullptr;
    void SetUp() override {
        ManagementTest::SetUp();
        system = catalog.File("irrigation-systems\\sprinkler");
        ASSERT_NE(system, nullptr);
        system->RunObjFn();  // a file opened from the store does not run its object function itself
        catalog.Run();
    }
    std::set<std::string> Open() {
        std::set<std::string> open;
        for (const std::string& name : kEntries)
            if (ManagementCore::Param(system, name.c_str())->CanUserEdit()) open.insert(name);
        return open;
    }
    /// Depths entered on the dates given, as a stored system holds them, then the engine run.
    void EnterDepths(const std::vector<int>& days, const std::vector<double>& depths) {
        CAttr* dates = ManagementCore::Param(system, "IRRIG_BY_APPL_DEPTH_DATE");
        // The depths are written by row without a size of their own, so the date rows are set
        // first. This also drops the rows left over from a longer case.
        dates->SetDimSize(static_cast<int>(days.size()));
        if (days.empty()) dates->Remove(0, 0);
        for (size_t i = 0; i < days.size(); ++i) CAttr::SetIntAt(dates, days[i], static_cast<int>(i), 0);
        dates->SetCustom(true);
        CAttr* column = ManagementCore::Param(system, "IRRIG_BY_APPL_DEPTH_DEPTH");
        for (size_t i = 0; i < depths.size(); ++i)
            column->SetFloat(depths[i], static_cast<int>(i), 0, kVariantInterval, "U_INCH");
        column->SetCustom(true);
        catalog.Run();
    }
};

TEST_F(IrrigationSystem, EachChoiceOpensExactlyItsOwnEntries) {
    const std::map<std::string, std::set<std::string>> opened{
        {"IRRIGATION_CHOICE_BY_MANAGEMENT", {}},
        {"IRRIGATION_CHOICE_CONSUMP_USE", {}},
        {"IRRIGATION_CHOICE_APPL_RATE", {"IRRIG_BY_APPL_RATE_DATE", "IRRIG_BY_APPL_RATE_RATE"}},
        {"IRRIGATION_CHOICE_APPL_DEPTH", {"IRRIG_BY_APPL_DEPTH_DATE", "IRRIG_BY_APPL_DEPTH_DEPTH"}},
        {"IRRIGATION_CHOICE_DATE_DEPTH", {"IRRIG_BY_DATE_DEPTH_DATE", "IRRIG_BY_DATE_DEPTH_DEPTH"}},
        {"IRRIGATION_CHOICE_SEASON_FREQ_DEPTH",
         {"IRRIG_BY_SEASON_START_DATE", "IRRIG_BY_SEASON_END_DATE", "IRRIG_BY_SEASON_DAYS_BETWEEN",
          "IRRIG_BY_SEASON_DEPTH"}},
        {"IRRIGATION_CHOICE_MONTHLY_DEPTH", {"IRRIG_BY_MONTH_DEPTH"}},
    };
    EXPECT_EQ(Open(), std::set<std::string>{}) << "a new system irrigates by its management";
    CAttr* choice = ManagementCore::Param(system, "IRRIGATION_CHOICE");
    // Every form after every other: what the last one opened closes again.
    for (int pass = 0; pass < 2; ++pass)
        for (const auto& [form, entries] : opened) {
            // The map runs in name order from IRRIGATION_CHOICE_APPL_DEPTH, so the first edit
            // differs from a new system's form and each later one from the form before it; that is
            // why 1 is expected each time.
            ASSERT_EQ(AttrSetStr(choice, form.c_str(), 0, 0, ""), 1) << form;
            catalog.Run();
            EXPECT_EQ(Open(), entries) << form;
        }
}

TEST_F(IrrigationSystem, TheDepthCleanUpZeroesNegativeDepthsAndEndsWithNoValue) {
    struct Case {
        std::vector<int> days;
        std::vector<double> entered, cleaned;
    };
    const double none = kNoValueFloat;
    // Before the last row a negative or missing depth becomes 0 and others stay; the last row
    // loses its depth. In the second case -3 gives 0, 1.5 stays, the missing one gives 0 and the
    // final 2 goes. A single row is itself the last, so its 4 goes.
    const std::vector<Case> cases{
        {{100, 110, 130}, {2, -1, 4}, {2, 0, none}},
        {{100, 110, 130, 150}, {-3, 1.5, none, 2}, {0, 1.5, 0, none}},
        {{100}, {4}, {none}},
    };
    ASSERT_EQ(AttrSetStr(ManagementCore::Param(system, "IRRIGATION_CHOICE"), "IRRIGATION_CHOICE_APPL_DEPTH", 0, 0, ""), 1);
    for (const Case& c : cases) {
        EnterDepths(c.days, c.entered);
        // The missing value is compared with plain equality, so the last row must hold exactly
        // kNoValueFloat.
        EXPECT_EQ(ManagementCore::Values(system, "IRRIG_BY_APPL_DEPTH_DEPTH", "U_INCH"), c.cleaned);
    }
    // A depth typed through the edit road into a middle row is cleaned the same way, and the
    // last row keeps no value.
    EnterDepths({100, 110, 130}, {2, 3, 4});
    CAttr* depths = ManagementCore::Param(system, "IRRIG_BY_APPL_DEPTH_DEPTH");
    // By now the engine has left 2, 3 and no value; the edit turns the 3 into 1.25, and the last
    // row must not get its 4 back.
    ASSERT_EQ(AttrSetStr(depths, "1.25", 1, 0, "U_INCH"), 1);
    catalog.Run();
    EXPECT_EQ(ManagementCore::Values(system, "IRRIG_BY_APPL_DEPTH_DEPTH", "U_INCH"),
              (std::vector<double>{2, 1.25, none}));
}

TEST_F(IrrigationSystem, AnEmptyDateColumnStoresNothing) {
    CAttr* dates = ManagementCore::Param(system, "IRRIG_BY_APPL_DEPTH_DATE");
    CAttr* depths = ManagementCore::Param(system, "IRRIG_BY_APPL_DEPTH_DEPTH");
    // Sizing to one row and removing it gives a column with no rows, which the ASSERT confirms
    // before the call.
    dates->SetDimSize(1);
    dates->Remove(0, 0);
    ASSERT_EQ(dates->Dims().GetSize(0), 0);
    const std::vector<double> before = ManagementCore::Values(system, "IRRIG_BY_APPL_DEPTH_DEPTH", "U_INCH");
    // A result of 0 goes with depths left exactly as they were; a null date column gives 0 too.
    EXPECT_EQ(CleanApplDepths(dates, depths), 0);
    EXPECT_EQ(ManagementCore::Values(system, "IRRIG_BY_APPL_DEPTH_DEPTH", "U_INCH"), before);
    EXPECT_EQ(CleanApplDepths(nullptr, depths), 0);
}

TEST_F(IrrigationSystem, TheMonthlyDepthsHaveTwelveRowsLabelledByTheFirstOfEachMonth) {
    const std::vector<std::string> labels = ManagementCore::Texts(system, "IRRIG_BY_MONTH_YR_MONTH_STR");
    std::vector<std::string> expected;
    // Labels are month and day without leading zeros or a year, from 1/1 to 12/1.
    for (int month = 1; month <= 12; ++month) expected.push_back(std::to_string(month) + "/1");
    EXPECT_EQ(labels, expected);
    EXPECT_EQ(ManagementCore::Param(system, "IRRIG_BY_MONTH_DEPTH")->GetCount(), 12);
}

TEST_F(IrrigationSystem, ASavedSystemReopensWithItsFormAndItsCleanedDepths) {
    ASSERT_EQ(AttrSetStr(ManagementCore::Param(system, "IRRIGATION_CHOICE"), "IRRIGATION_CHOICE_APPL_DEPTH", 0, 0, ""), 1);
    EnterDepths({100, 110, 130}, {2, -1, 4});
    const std::set<std::string> open = Open();
    // The cleaned depths are 2, 0 and no value. Cleaning them once more changes nothing, so the
    // copy can match after its own engine run.
    const std::vector<double> depths = ManagementCore::Values(system, "IRRIG_BY_APPL_DEPTH_DEPTH", "U_INCH");
    std::string xml;
    ASSERT_TRUE(system->GetXMLString(xml));
    // From here system points to the copy, so Open and the reads below look at it and not at the
    // saved one.
    system = catalog.File("irrigation-systems\\copy", xml.c_str());
    ASSERT_NE(system, nullptr);
    system->RunObjFn();
    catalog.Run();
    EXPECT_EQ(ManagementCore::Param(system, "IRRIGATION_CHOICE")->GetStr(0), "IRRIGATION_CHOICE_APPL_DEPTH");
    EXPECT_EQ(Open(), open);
    EXPECT_EQ(ManagementCore::Values(system, "IRRIG_BY_APPL_DEPTH_DEPTH", "U_INCH"), depths);
}

}  // namespace
