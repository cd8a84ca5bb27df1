// A management's irrigation schedules through the edit road and the engine on the built-in
// catalogs: the operation tables beside the entries, the rate and monthly tables kept to the
// management's vegetations, the first date of a new rate table, and the month rows.
#include "science/management/irrigation_schedules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/api/orvix.h"
#include "framework/util/text_helpers.h"
#include "science/management/management.h"
#include "tests/science/management/management_core.h"

namespace {

using testenv::ManagementCore;
using testenv::MessageCapture;
using Texts = std::vector<std::string>;

// Checks the irrigation schedules a management can hold and how they follow edits to its
// operations. A test lays down rows with TwoCrops, picks a type with Choose, edits through
// AttrSetStr, runs the engine and reads the columns back; Count tells how many notes of a key were
// raised. The rate and monthly tables lose their entries when the vegetation list changes and keep
// them when an edit leaves it alone. Some tests call the column functions directly, to set the
// calculation flags or to do without an owner.
struct IrrigationSchedules : testenv::ManagementTest {
    /// The management's schedule of the type, chosen through the edit road.
    CSubObj* Choose(CSubObj* man, const char* type) {
        CAttr* kind = ManagementCore::Param(man, "MAN_IRRIG_SUB_OBJ_PTR");
        // Accepts 0 as well as 1, because a test may ask for the type already in force: the first
        // test picks the rate type twice in a row.
        EXPECT_GE(AttrSetStr(kind, type, 0, 0, ""), 0) << type;
        catalog.Run();
        return kind->GetObj(0);
    }
    /// Three operation rows on days 100, 200 and 250: corn planted, a disking, wheat planted.
    void TwoCrops() {
        // A failed ASSERT leaves this helper but not the calling test. The spray is in no row
        // here; tests put it on row 1 later, as an edit that leaves the vegetations alone.
        ASSERT_TRUE(catalog.Operation("operations\\plant", {"OP_PROCESS_BEGIN_GROWTH"}) &&
                    catalog.Operation("operations\\disk", {"OP_PROCESS_DISTURB_SURF"}) &&
                    catalog.Operation("operations\\spray", {"OP_PROCESS_ADD_PESTICIDE"}) &&
                    catalog.File("vegetations\\corn") && catalog.File("vegetations\\wheat"));
        ManagementCore::Rows(management, {100, 200, 250}, {"operations\\plant", "operations\\disk", "operations\\plant"},
                             {"vegetations\\corn", "", "vegetations\\wheat"});
        catalog.Run();
    }
    static std::vector<int> Dates(CSubObj* object, const char* name) {
        std::vector<int> days;
        CAttr* attr = ManagementCore::Param(object, name);
        for (int i = 0; i < attr->GetCount(); ++i) days.push_back(attr->GetIntAt(i, 0));
        return days;
    }
    static int Count(const char* key) {
        int count = 0;
        // Each comparison adds 0 or 1. The count covers the notes since MessageCapture::asked was
        // last cleared, so tests clear it when earlier ones must not count.
        for (const std::string& asked : MessageCapture::Keys()) count += asked == key;
        return count;
    }
};

TEST_F(IrrigationSchedules, EachOperationTableHasOneRowPerOperationWithItsTexts) {
    TwoCrops();
    for (const char* prefix : {"MAN_IRRIG_DATE_DEPTH", "MAN_IRRIG_APPL_DEPTH", "MAN_IRRIG_APPL_RATE"}) {
        const std::string type = std::string(prefix) + "_SUB_OBJ";
        CSubObj* schedule = Choose(management, type.c_str());
        ASSERT_NE(schedule, nullptr) << type;
        const std::string p(prefix);
        EXPECT_EQ(ManagementCore::Ints(schedule, (p + "_TABLE_ROWS").c_str()), (std::vector<int>{1, 2, 3})) << type;
        EXPECT_EQ(Dates(schedule, (p + "_OP_DATE").c_str()), (std::vector<int>{100, 200, 250})) << type;
        EXPECT_EQ(ManagementCore::Texts(schedule, (p + "_OP_NAME").c_str()),
                  (Texts{"operations\\plant", "operations\\disk", "operations\\plant"}))
            << type;
        EXPECT_EQ(ManagementCore::Texts(schedule, (p + "_VEG_NAME").c_str()),
                  (Texts{"vegetations\\corn", "", "vegetations\\wheat"}))
            << type;
        EXPECT_FALSE(ManagementCore::Param(schedule, (p + "_OP_NAME").c_str())->CanUserEdit());
    }
    // An operation changed through the edit road follows into the chosen table.
    CSubObj* rates = Choose(management, "MAN_IRRIG_APPL_RATE_SUB_OBJ");
    ASSERT_EQ(AttrSetStr(ManagementCore::Param(management, "OP_PTR"), "operations\\plant", 1, 0, ""), 1);
    catalog.Run();
    EXPECT_EQ(ManagementCore::Param(rates, "MAN_IRRIG_APPL_RATE_OP_NAME")->GetStr(1), "operations\\plant");
}

TEST_F(IrrigationSchedules, NewVegetationsSetTheRateTableBackToOneRowWithOneNote) {
    TwoCrops();
    CSubObj* rates = Choose(management, "MAN_IRRIG_APPL_RATE_SUB_OBJ");
    ASSERT_NE(rates, nullptr);
    CAttr* dates = ManagementCore::Param(rates, "MAN_IRRIG_BY_APPL_RATE_DATE");
    ASSERT_EQ(AttrSetStr(dates, "5/1/1", 0, 0, ""), 1);
    // Setting row 1 adds the second date row, which comes before the rate on that row is set.
    ASSERT_EQ(AttrSetStr(dates, "6/1/1", 1, 0, ""), 1);
    ASSERT_EQ(AttrSetStr(ManagementCore::Param(rates, "MAN_IRRIG_BY_APPL_RATE_RATE"), "0.5", 1, 0, "U_IN_P_DAY"), 1);
    catalog.Run();
    const std::vector<int> entered = Dates(rates, "MAN_IRRIG_BY_APPL_RATE_DATE");
    ASSERT_EQ(entered.size(), 2u);
    EXPECT_EQ(ManagementCore::Values(rates, "MAN_IRRIG_BY_APPL_RATE_RATE", "U_IN_P_DAY"), (std::vector<double>{0, 0.5}));
    // The list joins the vegetations in row order with commas and leaves out the blank one of the
    // disking row.
    EXPECT_EQ(ManagementCore::Param(rates, "MAN_IRRIG_BY_APPL_RATE_STORE_VEG_LIST")->GetStr(0),
              "vegetations\\corn,vegetations\\wheat");

    // An edit that leaves the vegetation list as it was changes nothing.
    MessageCapture::asked.clear();
    ASSERT_EQ(AttrSetStr(ManagementCore::Param(management, "OP_PTR"), "operations\\spray", 1, 0, ""), 1);
    catalog.Run();
    EXPECT_EQ(Dates(rates, "MAN_IRRIG_BY_APPL_RATE_DATE"), entered);
    EXPECT_EQ(ManagementCore::Values(rates, "MAN_IRRIG_BY_APPL_RATE_RATE", "U_IN_P_DAY"), (std::vector<double>{0, 0.5}));
    EXPECT_EQ(Count("MB_IRRIG_APPL_RATES_RESET"), 0);

    // A new vegetation: one row at the first operation date, rate 0, one note.
    ASSERT_EQ(AttrSetStr(ManagementCore::Param(management, "VEG_PTR"), "vegetations\\corn", 2, 0, ""), 1);
    catalog.Run();
    EXPECT_EQ(Dates(rates, "MAN_IRRIG_BY_APPL_RATE_DATE"), (std::vector<int>{100}));
    EXPECT_EQ(ManagementCore::Values(rates, "MAN_IRRIG_BY_APPL_RATE_RATE", "U_IN_P_DAY"), (std::vector<double>{0}));
    EXPECT_EQ(Count("MB_IRRIG_APPL_RATES_RESET"), 1);
    EXPECT_EQ(ManagementCore::Param(rates, "MAN_IRRIG_BY_APPL_RATE_STORE_VEG_LIST")->GetStr(0),
              "vegetations\\corn,vegetations\\corn");
    // A second run with the list unchanged since the reset brings neither another reset nor
    // another note.
    catalog.Run();
    EXPECT_EQ(Count("MB_IRRIG_APPL_RATES_RESET"), 1) << "once per change";
}

TEST_F(IrrigationSchedules, AManagementWithoutOperationsKeepsTheFirstDateOfItsRates) {
    TwoCrops();
    CSubObj* rates = Choose(management, "MAN_IRRIG_APPL_RATE_SUB_OBJ");
    ASSERT_NE(rates, nullptr);
    ASSERT_EQ(AttrSetStr(ManagementCore::Param(rates, "MAN_IRRIG_BY_APPL_RATE_DATE"), "5/1/1", 0, 0, ""), 1);
    ASSERT_EQ(AttrSetStr(ManagementCore::Param(rates, "MAN_IRRIG_BY_APPL_RATE_RATE"), "0.5", 0, 0, "U_IN_P_DAY"), 1);
    catalog.Run();
    const int first = Dates(rates, "MAN_IRRIG_BY_APPL_RATE_DATE")[0];
    // Every operation row goes: the vegetation list is empty now.
    CAttr* opDates = ManagementCore::Param(management, "OP_DATE");
    // Shrinks to one row first, so that Remove(0, 0) takes out the last one and leaves no rows.
    opDates->SetDimSize(1);
    ASSERT_EQ(opDates->Remove(0, 0), 1);
    catalog.Run();
    // With no operation there is no first date to fall back on, so the entered date stays while
    // its rate goes to 0.
    EXPECT_EQ(Dates(rates, "MAN_IRRIG_BY_APPL_RATE_DATE"), (std::vector<int>{first}));
    EXPECT_EQ(ManagementCore::Values(rates, "MAN_IRRIG_BY_APPL_RATE_RATE", "U_IN_P_DAY"), (std::vector<double>{0}));
    EXPECT_EQ(Count("MB_IRRIG_APPL_RATES_RESET"), 1);
}

TEST_F(IrrigationSchedules, NewVegetationsSetEveryMonthlyAmountToZeroWithOneNote) {
    TwoCrops();
    CSubObj* months = Choose(management, "MAN_IRRIG_BY_MONTH_SUB_OBJ");
    ASSERT_NE(months, nullptr);
    CAttr* amounts = ManagementCore::Param(months, "MAN_IRRIG_BY_MONTH_AMT");
    ASSERT_EQ(amounts->GetCount(), 12);
    ASSERT_EQ(AttrSetStr(amounts, "1.5", 6, 0, "U_INCH"), 1);
    ASSERT_EQ(AttrSetStr(amounts, "2", 7, 0, "U_INCH"), 1);
    catalog.Run();
    EXPECT_DOUBLE_EQ(amounts->GetFloat(6, 0, kVariantInterval, "U_INCH"), 1.5);
    MessageCapture::asked.clear();
    ASSERT_EQ(AttrSetStr(ManagementCore::Param(management, "OP_PTR"), "operations\\spray", 1, 0, ""), 1);
    catalog.Run();
    EXPECT_DOUBLE_EQ(amounts->GetFloat(7, 0, kVariantInterval, "U_INCH"), 2) << "the same vegetations";
    EXPECT_EQ(Count("MB_IRRIG_MONTH_AMOUNTS_RESET"), 0);

    // Taking wheat off row 2 shortens the list to corn alone; a removal resets the amounts just as
    // a new name resets the rates.
    ASSERT_EQ(AttrSetStr(ManagementCore::Param(management, "VEG_PTR"), "", 2, 0, ""), 1);
    catalog.Run();
    EXPECT_EQ(ManagementCore::Values(months, "MAN_IRRIG_BY_MONTH_AMT", "U_INCH"), std::vector<double>(12, 0.0));
    EXPECT_EQ(Count("MB_IRRIG_MONTH_AMOUNTS_RESET"), 1);
}

TEST_F(IrrigationSchedules, TheFirstDateOfANewRateTableIsTheFirstOperationDateOnlyOnTheFirstCalculation) {
    TwoCrops();
    CSubObj* rates = Choose(management, "MAN_IRRIG_APPL_RATE_SUB_OBJ");
    ASSERT_NE(rates, nullptr);
    CAttr* dates = ManagementCore::Param(rates, "MAN_IRRIG_BY_APPL_RATE_DATE");
    // The function is fetched so that the test can call Calc with flags of its own, apart from the
    // engine's runs.
    CFn* fn = dates->GetFn();
    ASSERT_NE(fn, nullptr);
    // The date that the first operation date may replace. Replacing needs both this value and a
    // first calculation; the steps below take away one of the two at a time.
    const int listingDefault = 1;
    EXPECT_EQ(Dates(rates, "MAN_IRRIG_BY_APPL_RATE_DATE"), (std::vector<int>{100})) << "a new table";

    // The look-up of a date column not yet calculated is a first calculation: a default date
    // becomes the first operation date.
    CAttr::SetIntAt(dates, listingDefault, 0, 0);
    dates->SetCurrent(0);
    rates->GetAttr("MAN_IRRIG_BY_APPL_RATE_DATE", GA_BOUND);
    EXPECT_EQ(dates->GetIntAt(0, 0), 100);

    // A first calculation of a date that no longer holds the default leaves it.
    ASSERT_EQ(AttrSetStr(dates, "5/1/1", 0, 0, ""), 1);
    catalog.Run();
    const int typed = dates->GetIntAt(0, 0);
    // If the typed date were 100 as well, the check after Calc could not tell a kept date from a
    // replaced one.
    EXPECT_NE(typed, 100);
    fn->Calc(dates, FN_CALC_PRELIMINARY | FN_CALC_FIRST);
    EXPECT_EQ(dates->GetIntAt(0, 0), typed);

    // A default date and a run that is no first calculation: it stays.
    CAttr::SetIntAt(dates, listingDefault, 0, 0);
    // The flag is the one difference between the two calls: with 0 the date stays 1, with
    // FN_CALC_FIRST it becomes 100.
    fn->Calc(dates, 0);
    EXPECT_EQ(dates->GetIntAt(0, 0), listingDefault);
    fn->Calc(dates, FN_CALC_FIRST);
    EXPECT_EQ(dates->GetIntAt(0, 0), 100);
}

TEST_F(IrrigationSchedules, AByMonthScheduleOverTwoYearsHasTwentyFourLabelledRows) {
    TwoCrops();
    // The length is set and the engine run before the schedule is chosen; two years of twelve
    // months give the 24 rows.
    ASSERT_EQ(AttrSetStr(ManagementCore::Param(management, "DURATION_IN_MAN"), "2", 0, 0, "U_YEARS"), 1);
    catalog.Run();
    CSubObj* months = Choose(management, "MAN_IRRIG_BY_MONTH_SUB_OBJ");
    ASSERT_NE(months, nullptr);
    Texts labels, vegetations, changes;
    // The expected texts come from ManTimelineTexts for two years, so the test checks that the
    // columns carry its three lists, not how those are worded.
    ManTimelineTexts(management, 2, labels, vegetations, changes);
    ASSERT_EQ(labels.size(), 24u);
    EXPECT_EQ(ManagementCore::Texts(months, "MAN_IRRIG_BY_MONTH_TABLE_ROWS").size(), 24u);
    EXPECT_EQ(ManagementCore::Texts(months, "MAN_IRRIG_BY_MONTH_YR_MONTH_STR"), labels);
    EXPECT_EQ(ManagementCore::Texts(months, "MAN_IRRIG_BY_MONTH_VEG_STR"), vegetations);
    EXPECT_EQ(ManagementCore::Texts(months, "MAN_IRRIG_BY_MONTH_DATE_CHANGE_STR"), changes);
    EXPECT_EQ(ManagementCore::Param(months, "MAN_IRRIG_BY_MONTH_AMT")->GetCount(), 24);
}

TEST_F(IrrigationSchedules, ASchedulesFunctionsWithoutAManagementOwnerGiveMinusOne) {
    // Taken straight from the catalog and not through Choose, so no management owns it. The
    // functions get a null attribute too and must still return -1.
    CSubObj* loose = catalog.Obj("MAN_IRRIG_APPL_RATE_SUB_OBJ");
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(FnIrrigByApplRateEntryTable(nullptr, loose), -1);
    EXPECT_EQ(FnIrrigApplRateTableRows(nullptr, loose), -1);
    EXPECT_EQ(FnIrrigApplRateBaseTable(nullptr, loose), -1);
    EXPECT_EQ(FnManIrrigByMonthTableRows(nullptr, loose), -1);
    EXPECT_EQ(FnManIrrigByMonthAmount(nullptr, loose), -1);
}

}  // namespace
