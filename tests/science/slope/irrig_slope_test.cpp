// A slope's irrigation through the edit road and the engine on the built-in catalogs: one
// irrigation system per management layer, the days of the longest management, and the notes
// shown when a user switches irrigation or drainage on.
#include "science/slope/irrig_slope.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/api/orvix.h"
#include "tests/science/management/management_core.h"

namespace {

using testenv::ManagementCore;
using testenv::MessageCapture;

struct IrrigSlope : testenv::ManagementTest {
    CFileObj* slope = nullptr;
    void SetUp() override {
        ManagementTest::SetUp();
        ASSERT_TRUE(catalog.File("irrigation-systems\\drip") && catalog.File("irrigation-systems\\pivot"));
        ASSERT_TRUE(Years("one", 1) && Years("three", 3));
        slope = catalog.Slope("hill", {"managements\\one", "managements\\three"});
        ASSERT_NE(slope, nullptr);
        catalog.Run();
        MessageCapture::asked.clear();
    }
    /// A management of the years given.
    CFileObj* Years(const char* name, int years) {
        CFileObj* man = catalog.File(std::string("managements\\") + name);
        if (man) {
            EXPECT_GE(AttrSetStr(ManagementCore::Param(man, "DURATION_IN_MAN"), std::to_string(years).c_str(), 0, 0, "U_YEARS"), 0);
            catalog.Run();
        }
        return man;
    }
    static int Shown(const char* key) {
        int count = 0;
        for (const std::string& asked : MessageCapture::Keys()) count += asked == key;
        return count;
    }
};

TEST_F(IrrigSlope, EachManagementLayerHoldsItsOwnIrrigationSystem) {
    CAttr* systems = ManagementCore::Param(slope, "SLOPE_MAN_IRRIG_SYSTEM_PTR");
    ASSERT_EQ(systems->GetCount(), 2);
    EXPECT_EQ(systems->GetStr(0), "#ENTRY_NONE");
    ASSERT_EQ(AttrSetStr(systems, "irrigation-systems\\pivot", 1, 0, ""), 1);
    catalog.Run();
    EXPECT_EQ(systems->GetStr(0), "#ENTRY_NONE");
    EXPECT_EQ(systems->GetStr(1), "irrigation-systems\\pivot");
    ASSERT_NE(systems->GetObj(1), nullptr);
    EXPECT_TRUE(CSubObj::IsType(systems->GetObj(1), "IRRIGATION_SYSTEM"));
}

TEST_F(IrrigSlope, TheLongestManagementNumbersTheDays) {
    CAttr* days = ManagementCore::Param(slope, "MAX_MAN_NUM_DAYS");
    std::vector<int> numbers(1095);
    for (int i = 0; i < 1095; ++i) numbers[static_cast<size_t>(i)] = i + 1;
    EXPECT_EQ(ManagementCore::Ints(slope, "MAX_MAN_NUM_DAYS"), numbers);
    // The longer management shortened to two years: 730 days.
    ASSERT_EQ(AttrSetStr(ManagementCore::Param(catalog.Open("managements\\three"), "DURATION_IN_MAN"), "2", 0, 0, "U_YEARS"), 1);
    catalog.Run();
    numbers.resize(730);
    EXPECT_EQ(ManagementCore::Ints(slope, "MAX_MAN_NUM_DAYS"), numbers);
    EXPECT_EQ(days->GetCount(), 730);
}

TEST_F(IrrigSlope, GivingALayerItsFirstSystemNotesIrrigationOnceAndAcceptsEveryChange) {
    CAttr* systems = ManagementCore::Param(slope, "SLOPE_MAN_IRRIG_SYSTEM_PTR");
    struct Step {
        const char* value;
        int notes;  // MB_CHANGE_TO_IRRIG shown by this change
    };
    const std::vector<Step> steps{
        {"irrigation-systems\\drip", 1},  // none to a system
        {"irrigation-systems\\pivot", 0}, // one system to another
        {"#entry_none", 0},               // back to none, in any case
        {"irrigation-systems\\drip", 1},  // "#entry_none" counts as none
        {"#ENTRY_NONE", 0},
    };
    for (const Step& step : steps) {
        MessageCapture::asked.clear();
        ASSERT_EQ(AttrSetStr(systems, step.value, 0, 0, ""), 1) << step.value;
        catalog.Run();
        EXPECT_EQ(Shown("MB_CHANGE_TO_IRRIG"), step.notes) << step.value;
        EXPECT_TRUE(StrEqualNoCase(systems->GetStr(0), step.value)) << "accepted: " << step.value;
    }
    // A change the user did not make says nothing.
    MessageCapture::asked.clear();
    EXPECT_EQ(ValidateSlopeManIrrigObjPtr(systems, "irrigation-systems\\drip", 0, 0), 1);
    EXPECT_TRUE(MessageCapture::asked.empty());
}

TEST_F(IrrigSlope, AManagementInstanceGivenASystemNotesIrrigation) {
    CFileObj* instance = catalog.File("management-instances\\field");
    ASSERT_NE(instance, nullptr);
    catalog.Run();
    CAttr* system = ManagementCore::Param(instance, "MAN_INSTANCE_IRRIG_SYSTEM_PTR");
    system->StoreStr("#ENTRY_NONE", 0);  // an instance without irrigation, as its slope layer gives it
    system->SetCustom(true);
    ASSERT_EQ(system->GetStr(0), "#ENTRY_NONE");
    MessageCapture::asked.clear();
    ASSERT_EQ(AttrSetStr(system, "irrigation-systems\\drip", 0, 0, ""), 1);
    EXPECT_EQ(Shown("MB_CHANGE_TO_IRRIG"), 1);
    EXPECT_EQ(system->GetStr(0), "irrigation-systems\\drip");
    MessageCapture::asked.clear();
    ASSERT_EQ(AttrSetStr(system, "irrigation-systems\\pivot", 0, 0, ""), 1);
    ASSERT_EQ(AttrSetStr(system, "#ENTRY_NONE", 0, 0, ""), 1);
    EXPECT_EQ(Shown("MB_CHANGE_TO_IRRIG"), 0);
    // The same check by the function: a missing text counts as a system.
    EXPECT_EQ(ValidateManInstanceIrrigObjPtr(system, nullptr, 0, 6), 1);
    EXPECT_EQ(Shown("MB_CHANGE_TO_IRRIG"), 1);
}

TEST_F(IrrigSlope, ADrainageSystemOnAProfileWithoutOneNotesDrainage) {
    ASSERT_NE(catalog.File("deep-soil-drain-systems\\tile"), nullptr);
    CAttr* drain = ManagementCore::Param(slope, "DRAIN_SYSTEM_PTR");
    struct Case {
        const char* old;
        const char* proposed;
        int flags;
        int notes;
    };
    const std::vector<Case> cases{
        {"#ENTRY_NONE", "deep-soil-drain-systems\\tile", 2, 1},
        {"#ENTRY_NONE", "deep-soil-drain-systems\\tile", 6, 1},
        {"#entry_none", "#ENTRY_NONE", 6, 0},  // no change, whatever the case
        {"", "deep-soil-drain-systems\\tile", 6, 1},
        {"", "", 6, 0},
        {"deep-soil-drain-systems\\tile", "#ENTRY_NONE", 6, 0},
        {"#ENTRY_NONE", "deep-soil-drain-systems\\tile", 0, 0},  // not the user's change
    };
    for (const Case& c : cases) {
        drain->StoreStr(c.old, 0);
        ASSERT_TRUE(StrEqualNoCase(drain->GetStr(0), c.old)) << c.old;
        MessageCapture::asked.clear();
        EXPECT_EQ(ValidateDrainSystemPtr(drain, c.proposed, 0, c.flags), 1);
        EXPECT_EQ(Shown("MB_CHANGE_TO_DRAINAGE"), c.notes) << c.old << " to " << c.proposed << " flags " << c.flags;
    }
}

}  // namespace
