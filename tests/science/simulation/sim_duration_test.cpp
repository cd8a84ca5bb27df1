// The simulation length of a slope, on the simulation and slope fragments and the test's own
// declarations of the layer, storm and management-set inputs: the lengths, spans and first
// days of both functions for a table of layer sets, the cap on the years, the storm-sequence
// alignment, the copy by cell, and the day axis written once per run.
#include "science/simulation/sim_duration.h"
#include "science/slope/slope_cells.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/date_attr.h"
#include "framework/catalog/fn.h"
#include "framework/catalog/fn_registry.h"
#include "framework/catalog/param_access.h"
#include "framework/core/engine.h"
#include "framework/core/orvix_core.h"
#include "framework/core/sub_obj.h"
#include "framework/util/text_helpers.h"
#include "framework/util/titles.h"
#include "tests/science/simulation/sim_duration_core.h"
#include "tests/support/catalog_core.h"
#include "tests/support/message_capture.h"
#include "science/simulation/sim_cells.h"

namespace {

using testenv::CatalogCore;
using testenv::MessageCapture;

/// TEST_DAYS_READ: the number of simulated days, so that the engine records it as a reader
/// of the day axis.
int SimTestReadDays(CAttr*, CSubObj* slope) {
    // GetParamSize counts the entries of the day axis, so 6 simulated years store 6 x 365 = 2190.
    // The result of SetFloat is passed on as the function's own.
    return GetOutputParam("TEST_DAYS_READ")
        ->SetFloat(GetParamSize("DAY_IN_SIM", slope), 0, 0, kVariantInterval, nullptr);
}
// The catalog's FN_TEST_READ_DAYS names this function by the text SimTestReadDays; registering it
// here gives that text a function to resolve to.
ORVIX_REGISTER_FN(SimTestReadDays);

/// One management layer: its rotation choice, MAN_DURATION, SLOPE_MAN_YRS_OFFSET, its
/// management's DURATION_IN_MAN_MIN and first operation day, and MAN_JULIAN_DAY_FIRST_OP.
struct Layer {
    const char* choice;
    int duration;
    int offset = 0;
    // The main function takes this when it exceeds the layer's duration: 1 year with a least of 4
    // gives 4. The alternative keeps 1.
    int leastYears = 0;
    int firstOp = 120;
    int julian = 120;
};

// Holds one slope with its day axis and drives the two length functions on it. The order is SetCap
// if a cap is wanted, SetLayers for the inputs, then Run, which calls the chosen function directly
// without the engine. Spans, Julian, Consecutive and Reported then read the outputs and the
// messages. Tests about functions that follow the axis run the engine as well.
class SimDurationTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        catalog.core.SetState(DLLSTATE_APPRUNNING);
        slope = catalog.Obj("SLOPE", "profiles\\s");
        axis = CatalogCore::Attr<CDate>(slope, "DAY_IN_SIM");
        ASSERT_NE(axis, nullptr);
        MessageCapture::asked.clear();
    }
    void SetLayers(const std::vector<Layer>& layers) {
        // The layer attributes take their size from MAN_LAYER, so it is resized before entry i is
        // written.
        CatalogCore::Attr(slope, "MAN_LAYER")->SetDimSize(static_cast<int>(layers.size()));
        for (int i = 0; i < static_cast<int>(layers.size()); ++i) {
            const Layer& layer = layers[i];
            // The counter runs on across calls, so each layer gets a management under a new name
            // and no dates from an earlier case carry over.
            const std::string name = "managements\\m" + std::to_string(++managements);
            CSubObj* management = catalog.Obj("MANAGEMENT", name.c_str());
            CAttr::SetIntAt(CatalogCore::Attr(management, "OP_DATE"), layer.firstOp, 0, 0);
            CatalogCore::Attr(management, "DURATION_IN_MAN_MIN")
                ->SetFloat(layer.leastYears, 0, 0, kVariantInterval, nullptr);
            CatalogCore::Attr(slope, "MAN_PTR")->SetEntryObj(i, management);
            CatalogCore::Attr(slope, "MAN_ROTATION_CHOICE")
                ->SetStr(layer.choice, i, 0, kVariantInterval, nullptr);
            CatalogCore::Attr(slope, "MAN_DURATION")
                ->SetFloat(layer.duration, i, 0, kVariantInterval, nullptr);
            CatalogCore::Attr(slope, "SLOPE_MAN_YRS_OFFSET")
                ->SetFloat(layer.offset, i, 0, kVariantInterval, nullptr);
            CatalogCore::Attr(slope, "MAN_JULIAN_DAY_FIRST_OP")
                ->SetFloat(layer.julian, i, 0, kVariantInterval, nullptr);
        }
    }
    /// Runs the day axis's function: FN_SIMULATION_DURATION, or the alternative.
    int Run(bool alternative) {
        // The function stays attached to the axis after the call, so later engine runs use the
        // last one chosen here.
        axis->SetCalcFn(alternative ? "FN_SIMULATION_DURATION_2" : "FN_SIMULATION_DURATION");
        return axis->GetFn()->Calc(nullptr, 0);
    }
    void SetCap(int years) {
        catalog.core.Titles().SetTitle(kSimYearsMaxSetting, std::to_string(years).c_str(), TITLE_SESSION);
    }
    std::vector<int> Spans() {
        CAttr* spans = CatalogCore::Attr(slope, "DAY_IN_THIS_MAN");
        std::vector<int> days;
        for (int i = 0; i < spans->GetCount(); ++i)
            days.push_back(static_cast<int>(spans->GetFloat(i, 0, kVariantInterval, nullptr)));
        return days;
    }
    /// Whether the day axis holds days consecutive from its first.
    bool Consecutive() {
        const RArray<int>& days = axis->Days();
        // Starts at the second entry, so an axis of one day or none counts as consecutive; the
        // length is checked separately.
        for (int k = 1; k < days.GetSize(); ++k)
            if (days[k] != days[0] + k) return false;
        return true;
    }
    int Julian() {
        return static_cast<int>(CatalogCore::Attr(slope, "JULIAN_DAY_FIRST_OP_FIRST_MAN")
                                    ->GetFloat(0, 0, kVariantInterval, nullptr));
    }
    bool Reported(const char* key) {
        for (const std::string& asked : MessageCapture::Keys())
            if (asked == key) return true;
        return false;
    }

    // Declared ahead of the catalog, so it is constructed first and destroyed last and is in place
    // for the catalog's whole life.
    MessageCapture messages;
    int managements = 0;
    CatalogCore catalog{testenv::SimDurationCatalog(true)};
    CSubObj* slope = nullptr;
    CDate* axis = nullptr;
};

TEST_F(SimDurationTest, LengthsSpansAndFirstDaysOfBothFunctions) {
    const struct {
        const char* what;
        std::vector<Layer> layers;
        bool alternative;
        int cap;  // 0: the default
        // The main function starts from the longest layer and adds that length until the rotations
        // divide the total: for 2 and 3 it tries 3, then 6. After 20 failed tries it stops, so 89
        // and 97 end at 21 x 97 = 2037, which 89 does not divide. The alternative uses the
        // rotating layers' common cycle, 89 x 97 = 8633, and repeats a cycle until it reaches the
        // fixed layers: a cycle of 2 and a fixed 5 give 6.
        int years;
        // One span in days per layer, at 365 days a year. A fixed layer of 5 years spans 1825 days
        // under the main function but the whole 6 years, 2190 days, under the alternative.
        std::vector<int> spans;
        // A fixed first layer with an offset of 2 years starts at 120 + 2 x 365 = 850 under the
        // main function. The alternative subtracts the offset and adds it back, so day 100 stays
        // 100.
        int firstDay;
        bool capped;
    } cases[] = {
        {"rotations of 2 and 3: 3 fails, 6 fits",
         {{"YES", 2}, {"YES", 3}},
         false,
         0,
         6,
         {730, 1095},
         120,
         false},
        {"the alternative agrees", {{"YES", 2}, {"YES", 3}}, true, 0, 6, {730, 1095}, 120, false},
        {"a rotating 2 and a fixed 5: 5 fails the division, 10 fits",
         {{"YES", 2}, {"NO", 5}},
         false,
         0,
         10,
         {730, 1825},
         120,
         false},
        {"the alternative's cycle is 2: 6 years, the fixed layer spans all",
         {{"YES", 2}, {"NO", 5}},
         true,
         0,
         6,
         {730, 2190},
         120,
         false},
        {"89 and 97 under a cap of 3000: 20 failed tries end at 21 x 97",
         {{"YES", 89}, {"YES", 97}},
         false,
         3000,
         2037,
         {32485, 35405},
         120,
         false},
        {"89 and 97 at the default cap",
         {{"YES", 89}, {"YES", 97}},
         false,
         0,
         1000,
         {32485, 35405},
         120,
         true},
        {"the alternative's 8633 years at the default cap",
         {{"YES", 89}, {"YES", 97}},
         true,
         0,
         1000,
         {32485, 35405},
         120,
         true},
        {"the alternative under a cap of 3000",
         {{"YES", 89}, {"YES", 97}},
         true,
         3000,
         3000,
         {32485, 35405},
         120,
         true},
        {"a negative offset counts as 0", {{"NO", 3, -2}}, false, 0, 3, {1095}, 120, false},
        {"the alternative too", {{"NO", 3, -2}}, true, 0, 3, {1095}, 120, false},
        {"a fixed first layer's offset moves its first day and widens its span",
         {{"NO", 3, 2}},
         false,
         0,
         3,
         {1825},
         120 + 730,
         false},
        {"the alternative's fixed first layer: day 100 less a year comes back to 100",
         {{"NO", 1, 1, 0, 100}},
         true,
         0,
         2,
         {730},
         100,
         false},
        {"a management's least duration lengthens its layer",
         {{"YES", 1, 0, 4}},
         false,
         0,
         4,
         {1460},
         120,
         false},
        {"the alternative does not read it", {{"YES", 1, 0, 4}}, true, 0, 1, {365}, 120, false},
        {"a stored offset far past its limit stops the alternative at the cap",
         {{"NO", 1, 1000000000}},
         true,
         0,
         1000,
         {365000},
         120,
         true},
        {"a duration of 0 counts as 1 year", {{"YES", 0}}, false, 0, 1, {365}, 120, false},
        {"the merged layer of the alternative spans the simulation",
         {{"NO_WITH_MERGE", 2}},
         true,
         0,
         2,
         {730},
         0,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Set for each case, default included, because a cap of 3000 left by one case would change
        // the next.
        SetCap(c.cap > 0 ? c.cap : kSimYearsMaxDefault);
        SetLayers(c.layers);
        MessageCapture::asked.clear();
        ASSERT_EQ(Run(c.alternative), 1);
        EXPECT_EQ(axis->GetCount(), c.years * 365);
        EXPECT_EQ(axis->GetIntAt(0, 0), c.firstDay);
        EXPECT_TRUE(Consecutive());
        EXPECT_EQ(Spans(), c.spans);
        // Reported when the cap cuts the length, not when the search gives up: 2037 years under a
        // cap of 3000 brings no message.
        EXPECT_EQ(Reported("MB_SIM_YEARS_CAPPED"), c.capped);
        // The first operation day ignores the layer's offset: it stays 120 even where the axis
        // starts on 850.
        if (!c.alternative) EXPECT_EQ(Julian(), 120);
    }
}

TEST_F(SimDurationTest, TheCapSettingDefaultsTo1000Years) {
    EXPECT_EQ(SimYearsMax(slope), 1000);
    SetCap(0);
    EXPECT_EQ(SimYearsMax(slope), 1000) << "a cap below 1 year is no cap of its own";
    SetCap(3000);
    EXPECT_EQ(SimYearsMax(slope), 3000);
}

TEST_F(SimDurationTest, AManagementWithoutADatedFirstOperationStartsOnDay0) {
    SetLayers({{"YES", 2}});
    // Just the date is removed: the layer still has its management and its 2 years, so the length
    // stays 730 while the first day falls to 0 with a message.
    CAttr::SetIntAt(CatalogCore::Attr(slope, "MAN_PTR")->GetObj(0)->GetAttr("OP_DATE", 0x1003), kNoValueInt,
                    0, 0);
    ASSERT_EQ(Run(false), 1);
    EXPECT_EQ(axis->GetIntAt(0, 0), 0) << "never the negative days of the no value";
    EXPECT_EQ(axis->GetCount(), 730);
    EXPECT_TRUE(Reported("MB_SIM_FIRST_DAY_NO_OPERATION"));
    // With the entry empty there is no management to ask for a date; the alternative must take day
    // 0 here instead of following a null pointer.
    CatalogCore::Attr(slope, "MAN_PTR")->SetEntryObj(0, nullptr);
    ASSERT_EQ(Run(true), 1);
    EXPECT_EQ(axis->GetIntAt(0, 0), 0) << "a layer without a management";
}

TEST_F(SimDurationTest, UserEnteredStormsAlignTheFirstDayAndGrowTheYears) {
    CSubObj* storms = CatalogCore::Attr(slope, "STORM_SEQ_SIM_DAY_PTR")->GetObj(0);
    ASSERT_NE(storms, nullptr);
    CSubObj* rain = catalog.Obj("RAIN_DATA_OBJ", "rain-data\\r");
    CatalogCore::Attr(storms, "STORM_SEQ_SIM_DAY_RAIN_DATA_OBJ_PTR")->SetEntryObj(0, rain);
    CAttr* dates = CatalogCore::Attr(rain, "RAIN_DATA_DATE");
    dates->SetDimSize(2);
    const int yearThree = 3 * 365;
    const struct {
        const char* what;
        const char* model;
        std::vector<Layer> layers;
        int first, last;
        // The first day moves by whole years to the latest one not after the first rain: 120
        // becomes 1215 for rain on 1295, but 850 for rain on 1195. The years then grow toward a
        // last rain 13 x 365 days after the start: by 6 when the layers all rotate, so 6, 12, 18,
        // or one at a time from 10 to 13 with a fixed layer.
        int years, firstDay;
    } cases[] = {
        {"normal storms are not aligned",
         "SINGLE_STORM_MODEL_CHOICE_NORMAL",
         {{"YES", 2}, {"YES", 3}},
         yearThree + 200,
         yearThree + 200 + 13 * 365,
         6,
         120},
        {"all layers rotate: the years grow by the 6 found",
         "SINGLE_STORM_MODEL_CHOICE_USER_ENTERED",
         {{"YES", 2}, {"YES", 3}},
         yearThree + 200,
         yearThree + 120 + 13 * 365,
         18,
         yearThree + 120},
        {"a fixed layer: the years grow one at a time",
         "SINGLE_STORM_MODEL_CHOICE_USER_ENTERED",
         {{"YES", 2}, {"NO", 5}},
         yearThree + 200,
         yearThree + 120 + 13 * 365,
         13,
         yearThree + 120},
        {"a first day after the first rain moves back a year",
         "SINGLE_STORM_MODEL_CHOICE_USER_ENTERED",
         {{"YES", 2}, {"YES", 3}},
         yearThree + 100,
         yearThree + 110,
         6,
         yearThree + 120 - 365},
        {"never before day 0: earlier rain of year 0 falls outside",
         "SINGLE_STORM_MODEL_CHOICE_USER_ENTERED",
         {{"YES", 2}, {"YES", 3}},
         50,
         60,
         6,
         120},
        {"a far last rain stops at the cap",
         "SINGLE_STORM_MODEL_CHOICE_USER_ENTERED",
         {{"YES", 2}, {"NO", 5}},
         yearThree + 200,
         5000 * 365,
         1000,
         yearThree + 120},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetLayers(c.layers);
        CatalogCore::Attr(storms, "STORM_SEQ_SIM_DAY_MODEL_CHOICE")->StoreStr(c.model, 0);
        CAttr::SetIntAt(dates, c.first, 0, 0);
        CAttr::SetIntAt(dates, c.last, 1, 0);
        MessageCapture::asked.clear();
        ASSERT_EQ(Run(false), 1);
        EXPECT_EQ(axis->GetCount(), c.years * 365);
        EXPECT_EQ(axis->GetIntAt(0, 0), c.firstDay);
        // The last case is the one that needs more than the default 1000 years, so the message is
        // expected for it and for no other.
        EXPECT_EQ(Reported("MB_SIM_YEARS_CAPPED"), c.years == 1000);
    }
    // An internal profile is never aligned, nor is the alternative.
    slope->SetTitle("Profile (internal)");
    ASSERT_EQ(Run(false), 1);
    // The layers and far rain of the last case are still in place. A length of 10 years from day
    // 120 therefore shows that no alignment took place, as aligning gave 1000 years above.
    EXPECT_EQ(axis->GetCount(), 10 * 365);
    EXPECT_EQ(axis->GetIntAt(0, 0), 120);
    // The plain title comes back first, so the next length is due to the alternative and not to
    // the title.
    slope->SetTitle("Profile");
    ASSERT_EQ(Run(true), 1);
    EXPECT_EQ(axis->GetCount(), 6 * 365);
    // Rain data that names no object leaves the length alone.
    CatalogCore::Attr(storms, "STORM_SEQ_SIM_DAY_RAIN_DATA_OBJ_PTR")->SetEntryObj(0, nullptr);
    ASSERT_EQ(Run(false), 1);
    EXPECT_EQ(axis->GetCount(), 10 * 365);
}

TEST_F(SimDurationTest, ByCellTheDayAxisIsAnExactCopyOfTheManagementSetsDays) {
    SetLayers({{"YES", 2}});
    // A normal run first leaves 730 days and one span, which gives the refused copy and the later
    // span check something to be compared with.
    ASSERT_EQ(Run(false), 1);
    const std::vector<int> spans = Spans();
    CatalogCore::Attr(slope, "SLOPE_APPROACH")->StoreStr("SLOPE_APPROACH_BY_CELL", 0);
    CSubObj* simulation = SlopeSimulationObj(slope);
    ASSERT_NE(simulation, nullptr);
    // A simulation whose entries are not done holds no management set.
    CatalogCore::Attr(simulation, "SIM_MAN_SET_PTR")->StoreStr("", 0);
    ASSERT_EQ(Run(false), -1) << "a simulation without a management set";
    EXPECT_EQ(axis->GetCount(), 730) << "the outputs untouched";
    CSubObj* set = catalog.Obj("MAN_SET_OBJ", "management-sets\\m");
    CatalogCore::Attr(simulation, "SIM_MAN_SET_PTR")->SetEntryObj(0, set);
    CAttr* setDays = CatalogCore::Attr(set, "MAN_SET_DAY_IN_SIM");
    // Out of order and with gaps, so no computed axis could match it: the five days must arrive as
    // they are, neither sorted nor filled in.
    const std::vector<int> days = {300, 301, 7, 800, 0};
    setDays->SetDimSize(static_cast<int>(days.size()));
    for (int k = 0; k < static_cast<int>(days.size()); ++k) CAttr::SetIntAt(setDays, days[k], k, 0);
    // The simulation is asked, with its messages, whether it is ready: its entries are done but
    // its cells' values are not set, so it is not; the days are copied all the same.
    CAttr::SetIntAt(CatalogCore::Attr(simulation, "SIM_ENTRIES_DONE"), 1, 0, 0);
    CAttr::SetIntAt(CatalogCore::Attr(simulation, "SIM_CELL_VALS_SET"), 0, 0, 0);
    MessageCapture::asked.clear();
    ASSERT_EQ(Run(false), 1);
    EXPECT_EQ(MessageCapture::Keys(), std::vector<std::string>{"MB_CELL_ENTRIES_NOT_DONE"});
    EXPECT_FALSE(SimObjReadyToCalc(simulation, 0, 0));
    ASSERT_EQ(axis->GetCount(), 5);
    for (int k = 0; k < 5; ++k) EXPECT_EQ(axis->GetIntAt(k, 0), days[k]) << k;
    EXPECT_EQ(Spans(), spans) << "the spans keep their values";
    EXPECT_EQ(Julian(), 120);
}

TEST_F(SimDurationTest, TheDayAxisIsStoredOnceAndAnUnchangedLengthQueuesNoReader) {
    SetLayers({{"YES", 2}, {"YES", 3}});
    CAttr* read = CatalogCore::Attr(slope, "TEST_DAYS_READ");
    catalog.Engine().Run();
    EXPECT_EQ(read->GetFloat(0, 0, kVariantInterval, nullptr), 2190)
        << "the engine ran the day axis, then its reader";
    EXPECT_EQ(axis->GetCount(), 2190);
    ASSERT_TRUE(catalog.QueuedFns().empty());
    ASSERT_EQ(Run(false), 1);
    EXPECT_TRUE(catalog.QueuedFns().empty()) << "the same length and days tell nothing";
    // A duration edited through the edit road: a new length, and the reader follows.
    CAttr* durations = CatalogCore::Attr(slope, "MAN_DURATION");
    // Layer 1 goes from 3 years to 4. The rotation of 2 divides 4 at the first try, so the axis
    // drops from 2190 days to 1460.
    ASSERT_EQ(durations->DoCmdSetStr("4", 1, 0, kVariantOwn, ""), 1);
    catalog.Engine().Run();
    EXPECT_EQ(axis->GetCount(), 4 * 365);
    EXPECT_EQ(read->GetFloat(0, 0, kVariantInterval, nullptr), 4 * 365);
}

// The day axis switched to the alternative: the main function, still calculating the first
// operation day, leaves the axis and the spans to it, through runs and edits.
TEST_F(SimDurationTest, TheAlternativeKeepsTheAxisItWasGiven) {
    SetLayers({{"YES", 2}, {"NO", 5}});
    catalog.Engine().Run();
    EXPECT_EQ(axis->GetCount(), 10 * 365);
    // Attaches the alternative to the axis, while JULIAN_DAY_FIRST_OP_FIRST_MAN keeps the main
    // function. The two outputs now belong to different functions.
    ASSERT_EQ(Run(true), 1);
    EXPECT_EQ(axis->GetCount(), 6 * 365);
    CAttr* julian = CatalogCore::Attr(slope, "JULIAN_DAY_FIRST_OP_FIRST_MAN");
    ASSERT_NE(julian->GetFn(), nullptr);
    EXPECT_EQ(julian->GetFn()->GetName(), "FN_SIMULATION_DURATION");
    // Wiped so that the 120 found afterwards has to come from this run and not from the earlier
    // one.
    julian->SetFloat(0, 0, 0, kVariantInterval, nullptr);
    ASSERT_EQ(julian->GetFn()->Calc(nullptr, 0), 1);
    EXPECT_EQ(Julian(), 120);
    EXPECT_EQ(axis->GetCount(), 6 * 365) << "left to the alternative";
    EXPECT_EQ(Spans(), (std::vector<int>{730, 2190}));
    CAttr* durations = CatalogCore::Attr(slope, "MAN_DURATION");
    ASSERT_EQ(durations->DoCmdSetStr("7", 1, 0, kVariantOwn, ""), 1);
    catalog.Engine().Run();
    // The main function would give 14 years here, since 7 fails the rotation of 2, so a length of
    // 8 shows that the alternative ran.
    EXPECT_EQ(axis->GetCount(), 8 * 365) << "2, 4 and 6 years fail the fixed 7";
}

TEST(SimDurationNoLayers, OneYearFromDay0AndTheFirstOperationDayKept) {
    CatalogCore catalog{testenv::SimDurationCatalog(false)};
    ASSERT_TRUE(catalog.Started());
    catalog.core.SetState(DLLSTATE_APPRUNNING);
    CSubObj* slope = catalog.Obj("SLOPE", "profiles\\s");
    CAttr* julian = CatalogCore::Attr(slope, "JULIAN_DAY_FIRST_OP_FIRST_MAN");
    // An arbitrary value set beforehand, so finding it again at the end shows that the run left it
    // alone.
    julian->SetFloat(77, 0, 0, kVariantInterval, nullptr);
    auto* axis = CatalogCore::Attr<CDate>(slope, "DAY_IN_SIM");
    ASSERT_NE(axis, nullptr);
    ASSERT_EQ(axis->GetFn()->Calc(nullptr, 0), 1);
    ASSERT_EQ(axis->GetCount(), 365);
    EXPECT_EQ(axis->GetIntAt(0, 0), 0);
    EXPECT_EQ(axis->GetIntAt(364, 0), 364);
    EXPECT_EQ(julian->GetFloat(0, 0, kVariantInterval, nullptr), 77);
}

}  // namespace
