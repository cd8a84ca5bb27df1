// The worksheet's start function through the engine on a plan made from an object table: a
// general fuel chosen through the edit road goes to every alternative and their fuel cost and
// the plan's field summary follow; alternatives that differ give "#ENTRY_CUSTOM" and agreeing
// again gives the fuel back; none clears them; the views are told; the alternative's soil
// conditioning index reads through the remote chain.
#include "science/indices/worksheets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/util/notify.h"
#include "tests/science/indices/index_inputs.h"
#include "tests/science/indices/worksheet_plan.h"
#include "tests/science/slope/day_inputs.h"
#include "tests/support/message_capture.h"

namespace {

using testenv::ManagementCore;

// Builds a plan with one worksheet and two alternatives on a fresh catalog, then checks how a
// choice made on the worksheet spreads down to the alternatives and up to the plan's summary.
// Edits go in as typed text and the engine is run after each one, so the getters read settled
// values. The same pointers to the plan and its worksheet serve as the start of every lookup. Two
// tests leave the fuel edits aside: one calls the worksheet functions directly, the other plants
// an index result and follows it outwards.
struct Worksheets : ::testing::Test {
    ManagementCore catalog;
    CFileObj* plan = nullptr;
    CSubObj* worksheet = nullptr;
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        ASSERT_NO_FATAL_FAILURE(testenv::StoreFirstChainProfile(catalog, testenv::PlanTables(2), plan));
        worksheet = ManagementCore::Param(plan, "PLAN_WORK_SUMMARY_WORK_PTR")->GetObj(0);
        ASSERT_NE(worksheet, nullptr);
        for (int a = 0; a < 2; ++a) ASSERT_NE(Alternative(a), nullptr);
        // A sub-object read with its file does not run its start function; a view opened on
        // it does.
        if (!worksheet->IsSet(OBJ_START_FN_MADE)) worksheet->RunObjFn();
        // The returned attribute is dropped on purpose: the call is made for its effect on the
        // plan, and it comes before the run so that the engine's pass meets the summary cost
        // already asked for.
        ManagementCore::Param(plan, "PLAN_FIELD_SUMMARY_FUEL_COST");
        catalog.Run();
    }
    CSubObj* Alternative(int a) { return ManagementCore::Param(worksheet, "WORK_ALT_SLOPE_PTR")->GetObj(a); }
    // Types the text and lets the engine finish, so callers can compare at once. The fatal check
    // leaves only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop the test too.
    // Any result from 0 up passes.
    void Edit(CSubObj* object, const char* name, const std::string& text, const char* unit = "") {
        ASSERT_GE(CAttr::SetStrAt(ManagementCore::Param(object, name), text.c_str(), 0, 1, -2, unit), 0)
            << name << " " << text;
        catalog.Run();
    }
    std::string General() { return ManagementCore::Param(worksheet, "WORK_GENERAL_FUEL_PTR")->GetStr(0); }
    std::string AltFuel(int a) { return ManagementCore::Param(Alternative(a), "SLOPE_FUEL_PTR")->GetStr(0); }
    double AltCost(int a) {
        return ManagementCore::Value(Alternative(a), "SLOPE_FUEL_COST_PER_AREA", "U_US_DOLLARS_P_ACRE");
    }
    // Rows of the summary line up with the alternatives by index here because the plan shows all
    // of them.
    double SummaryCost(int row) {
        return ManagementCore::Value(plan, "PLAN_FIELD_SUMMARY_FUEL_COST", "U_US_DOLLARS_P_ACRE", row);
    }
};

TEST_F(Worksheets, AGeneralFuelGoesToEveryAlternativeAndTheCostsFollow) {
    EXPECT_EQ(General(), "#ENTRY_NONE");
    for (int a = 0; a < 2; ++a) {
        // The cultivator burns 1 gal/ac and diesel costs $3 a gallon, so each alternative starts
        // at $3 an acre.
        EXPECT_NEAR(AltCost(a), 3, 1e-9) << "the management's diesel";
        EXPECT_NEAR(SummaryCost(a), 3, 1e-9);
    }
    ASSERT_NO_FATAL_FAILURE(Edit(worksheet, "WORK_GENERAL_FUEL_PTR", "fuels\\propane"));
    for (int a = 0; a < 2; ++a) {
        EXPECT_EQ(AltFuel(a), "fuels\\propane") << a;
        // With a conversion of 0.5, one gallon of diesel becomes 1 / 0.5 = 2 gallons of propane,
        // and 2 x $2 gives $4 an acre.
        EXPECT_NEAR(AltCost(a), 4, 1e-9) << "propane at $2 is half as strong as diesel";
        EXPECT_NEAR(SummaryCost(a), 4, 1e-9) << a;
    }
    // One alternative differs: a custom choice; agreeing again gives the fuel back.
    ASSERT_NO_FATAL_FAILURE(Edit(Alternative(1), "SLOPE_FUEL_PTR", "fuels\\diesel"));
    EXPECT_EQ(General(), "#ENTRY_CUSTOM");
    EXPECT_EQ(AltFuel(0), "fuels\\propane") << "a gathered choice sets no alternative";
    // The second alternative is back on diesel at 1 gal x $3, so its summary row must follow its
    // own fuel and not the worksheet's choice.
    EXPECT_NEAR(SummaryCost(1), 3, 1e-9);
    ASSERT_NO_FATAL_FAILURE(Edit(Alternative(0), "SLOPE_FUEL_PTR", "fuels\\diesel"));
    EXPECT_EQ(General(), "fuels\\diesel");

    // None clears every alternative's fuel, which then takes its management's.
    ASSERT_NO_FATAL_FAILURE(Edit(worksheet, "WORK_GENERAL_FUEL_PTR", "fuels\\propane"));
    // Propane went in first so that the costs stood at 4; falling back to 3 then shows that the
    // fuel was dropped. Starting from diesel, the cost would be 3 before and after.
    ASSERT_NO_FATAL_FAILURE(Edit(worksheet, "WORK_GENERAL_FUEL_PTR", "#ENTRY_NONE"));
    for (int a = 0; a < 2; ++a) {
        EXPECT_EQ(AltFuel(a), "#ENTRY_NONE") << a;
        EXPECT_NEAR(AltCost(a), 3, 1e-9) << a;
        EXPECT_NEAR(SummaryCost(a), 3, 1e-9) << a;
    }
}

TEST_F(Worksheets, EveryCallTellsTheViewsOfTheWorksheet) {
    // The list is shared and already holds what the set-up caused, so it is emptied to make sure
    // that a match comes from the call below.
    testenv::ManagementCore::told().clear();
    EXPECT_EQ(FnWorksheetObj(nullptr, worksheet), 0) << "no trigger changes nothing";
    const auto& told = testenv::ManagementCore::told();
    EXPECT_NE(std::find(told.begin(), told.end(), std::make_pair(int(NOTIFY_ENTITY_INVALIDATE), (void*)worksheet)),
              told.end());
    // The trigger decides the result: the general fuel reports a change even though nothing was
    // typed, while the field number reports none.
    EXPECT_EQ(FnWorksheetObj(ManagementCore::Param(worksheet, "WORK_GENERAL_FUEL_PTR"), worksheet), 1);
    EXPECT_EQ(FnWorksheetObj(ManagementCore::Param(worksheet, "WORK_GEN_FIELD_NUM"), worksheet), 0);
    testenv::MessageCapture messages;
    EXPECT_EQ(FnWorkWICombAcctPeriod(nullptr, worksheet), 0);
    ASSERT_EQ(testenv::MessageCapture::asked.size(), 1u) << "its outputs are reported missing";
    EXPECT_EQ(testenv::MessageCapture::asked[0].text, kParamNotFoundMessage);
}

TEST_F(Worksheets, TheAlternativesSoilConditioningIndexReadsThroughTheRemoteChain) {
    CSubObj* index = ManagementCore::Param(Alternative(1), "SOIL_COND_INDEX_PTR")->GetObj(0);
    ASSERT_NE(index, nullptr);
    testenv::HoldFnOutputs(index, "SOIL_COND_INDEX_RESULT");
    ManagementCore::Set(index, "SOIL_COND_INDEX_RESULT", 0.37, nullptr);
    // The value is planted straight on the attribute, so the change is announced by hand before
    // the run that carries it to the worksheet and the plan.
    AnnounceChange(ManagementCore::Param(index, "SOIL_COND_INDEX_RESULT"));
    catalog.Run();
    EXPECT_NEAR(ManagementCore::Value(worksheet, "WORK_ALT_SOIL_COND_INDEX_RESULT", nullptr, 1), 0.37, 1e-12);
    EXPECT_NEAR(ManagementCore::Value(plan, "PLAN_FIELD_SUMMARY_SOIL_COND_INDEX", nullptr, 1), 0.37, 1e-12);
}

TEST_F(Worksheets, ThePlanKeepsTheFuelsAndTheirCostsAfterASaveAndReopen) {
    ASSERT_NO_FATAL_FAILURE(Edit(worksheet, "WORK_GENERAL_FUEL_PTR", "fuels\\propane"));
    std::string xml;
    plan->GetXMLString(xml);
    // The copy opens under a second name while the first plan stays open, so what is read below
    // belongs to a separate object built from the XML.
    CFileObj* reopened = catalog.File("plans\\again", xml.c_str());
    ASSERT_NE(reopened, nullptr);
    CSubObj* again = ManagementCore::Param(reopened, "PLAN_WORK_SUMMARY_WORK_PTR")->GetObj(0);
    ASSERT_NE(again, nullptr);
    CAttr* cost = ManagementCore::Param(reopened, "PLAN_FIELD_SUMMARY_FUEL_COST");
    catalog.Run();
    EXPECT_EQ(ManagementCore::Param(again, "WORK_GENERAL_FUEL_PTR")->GetStr(0), "fuels\\propane");
    ASSERT_EQ(cost->GetCount(), 2);
    for (int a = 0; a < 2; ++a) {
        CSubObj* alternative = ManagementCore::Param(again, "WORK_ALT_SLOPE_PTR")->GetObj(a);
        ASSERT_NE(alternative, nullptr);
        EXPECT_EQ(ManagementCore::Param(alternative, "SLOPE_FUEL_PTR")->GetStr(0), "fuels\\propane") << a;
        // A cost of 4 needs the stored propane with both its price and its conversion; the
        // management's own diesel would give 3.
        EXPECT_NEAR(cost->GetFloat(a, 0, kVariantInterval, "U_US_DOLLARS_P_ACRE"), 4, 1e-9) << a;
    }
}

}  // namespace
