// The yearly detachment values, soil conditioning index and tillage intensity of a cell through
// the engine on the real catalog: the cells of a stored profile of two segments switched to
// cells, the combinations' daily values and indices held and edited through the edit road.
#include "science/simulation/cell_summaries.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/text_helpers.h"
#include "science/common/day_columns.h"
#include "science/common/outputs.h"
#include "science/simulation/sim_cells.h"
#include "science/simulation/sim_runoff_events.h"
#include "tests/science/simulation/cell_build_core.h"
#include "tests/science/simulation/cell_chain_fixture.h"

namespace {

using testenv::ManagementCore;

// Every parameter name in this file goes through this one lookup, so all the helpers and tests
// reach a parameter the same way.
CAttr* Param(CSubObj* object, const char* name) { return ManagementCore::Param(object, name); }

// Replaces the calculated value of a parameter by a fixed one at index 0. The order matters: the
// function is taken away first, then the value written, then the change announced so that what
// depends on it is worked out again in the next run.
void HoldValue(CSubObj* object, const char* name, double value) {
    CAttr* attr = Param(object, name);
    attr->SetCalcFn("");
    attr->SetFloat(value, 0, 0, kVariantInterval, nullptr);
    AnnounceChange(attr);
}

// Reads index 0 without naming a unit, which suits fractions and indices. Checks on masses and
// rates call GetFloat with their unit instead.
double Value(CSubObj* object, const char* name) { return Param(object, name)->GetFloat(0, 0, kVariantInterval, nullptr); }

/// The values of a daily series held in place of its function: n days of value(d).
void HoldDays(CSubObj* object, const char* name, int n, const std::function<double(int)>& value, const char* unit) {
    // The days run from 0 to n - 1, so a rule such as d % 2 starts on an even day. The unit tells
    // WriteValues what the numbers are in; fractions pass nullptr.
    CAttr* attr = Param(object, name);
    attr->SetCalcFn("");
    std::vector<double> values(static_cast<size_t>(n));
    for (int d = 0; d < n; ++d) values[static_cast<size_t>(d)] = value(d);
    WriteValues(attr, values, unit);
    AnnounceChange(attr);
}

/// A day list of n days held in place of its function.
void HoldDayCount(CSubObj* object, const char* name, int n) {
    CAttr* days = Param(object, name);
    days->SetCalcFn("");
    // The size is set outright, so a shorter case after a longer one, as 365 days after 730,
    // leaves no old days at the end of the list.
    days->SetDimSize(n);
    // Consecutive day numbers from 40000, so that entry d can be told by its value: the event test
    // below looks for 40000 and 40001 in the simulation.
    for (int d = 0; d < n; ++d) CAttr::SetIntAt(days, 40000 + d, d, 0);
    AnnounceChange(days);
}

// The first output follows the cover given by each case, the last follows the cell's own
// detachment, and the five between them are the outputs paired with their inputs in
// kOtherFractions.
constexpr const char* kAnnualOutputs[] = {
    "CELL_AVG_ANN_TOTAL_SURF_COVER",     "CELL_AVG_ANN_SLOPE_LENGTH_EXPON", "CELL_AVG_ANN_SURF_COVER_EFF_VAL",
    "CELL_AVG_ANN_RILL_INTERRILL_RATIO", "CELL_AVG_ANN_RILL_RATIO_A2",      "CELL_AVG_ANN_RILL_RATIO_A4",
    "CELL_AVG_ANN_DETACH_RATE"};
/// The combination's five other daily fractions, each held at a value of its own.
struct Held {
    // The combination's daily series that is held.
    const char* input;
    // The cell's yearly value that must come out of it.
    const char* output;
    // Held on every day, so a mean gives this same number back whatever the weights are.
    double value;
};
// The five values all differ, so an output fed from the wrong series fails its check. Being
// constant through the days, they are expected unchanged in every case, even the one without an
// erosive day.
constexpr Held kOtherFractions[] = {
    {"SIM_DAY_SLOPE_LENGTH_EXPON", "CELL_AVG_ANN_SLOPE_LENGTH_EXPON", 0.5},
    {"SIM_DAY_SURF_COVER_EFF_VAL", "CELL_AVG_ANN_SURF_COVER_EFF_VAL", 0.25},
    {"SIM_DAY_RILL_INTERRILL_RATIO", "CELL_AVG_ANN_RILL_INTERRILL_RATIO", 2},
    {"SIM_DAY_RILL_RATIO_A2", "CELL_AVG_ANN_RILL_RATIO_A2", 0.6},
    {"SIM_DAY_RILL_RATIO_A4", "CELL_AVG_ANN_RILL_RATIO_A4", 0.7},
};

/// The cell's and its combination's n days: the erosivity and the cover of each day, the five
/// other fractions at their own values and a detachment of 0.01 t/ac a day.
void HoldYears(CSubObj* cell, CSubObj* combo, int n, const std::function<double(int)>& erosivity,
               const std::function<double(int)>& cover) {
    // The cell and its combination each have a day list of their own; both get the same n so that
    // the cell's detachment and the combination's series cover the same days.
    HoldDayCount(cell, "CELL_DAY_IN_SIM", n);
    HoldDayCount(combo, "COMBO_DAY_IN_SIM", n);
    HoldDays(combo, "SIM_DAY_EROSIVITY_COMBO", n, erosivity, "U_ENGLISH_EROS_STORM");
    HoldDays(combo, "SIM_DAY_TOTAL_SURF_COVER", n, cover, nullptr);
    // The lambda holds h by reference, which is sound because HoldDays calls it only before it
    // returns.
    for (const Held& h : kOtherFractions) HoldDays(combo, h.input, n, [&](int) { return h.value; }, nullptr);
    // The detachment is held on the cell, while the erosivity, the cover and the other fractions
    // are held on the combination.
    HoldDays(cell, "CELL_SIM_DAY_DETACH", n, [](int) { return 0.01; }, "U_TON_P_AC");
}

struct CellSummaries : testenv::CellChain {
    void SetUp() override {
        // A fatal failure inside Build ends only Build itself; the macro passes it on, so SetUp
        // stops before it walks cells that may not be there.
        ASSERT_NO_FATAL_FAILURE(Build("index", {100, 80}, {6, 9}));
        for (CSubObj* cell : cells)
            for (const char* output : {"CELL_SCI_RESULT", "CELL_SCI_STIR_VAL"}) Param(cell, output);
    }
};

// Goes through three states in turn: one combination for each cell, an edited index, and a cell
// pointing to two combinations. Each state builds on the values the one before it left.
TEST_F(CellSummaries, ACellTakesItsCombinationsMeanAndFollowsAnEdit) {
    HoldValue(combos[0], "COMBO_SCI_RESULT", 0.3);
    HoldValue(combos[0], "COMBO_SCI_STIR_VAL", 12);
    HoldValue(combos[1], "COMBO_SCI_RESULT", 0.4);
    HoldValue(combos[1], "COMBO_SCI_STIR_VAL", 30);
    catalog.Run();
    EXPECT_NEAR(Value(cells[0], "CELL_SCI_RESULT"), 0.3, 1e-9);
    EXPECT_NEAR(Value(cells[0], "CELL_SCI_STIR_VAL"), 12, 1e-9);
    EXPECT_NEAR(Value(cells[1], "CELL_SCI_RESULT"), 0.4, 1e-9) << "each cell its own combination's";
    // The edit replaces the held 0.3 and must report 1. The test announces nothing itself here, so
    // the new value reaches the cell only if the edit road passes the change on.
    ASSERT_EQ(Param(combos[0], "COMBO_SCI_RESULT")->DoCmdSetStr("-0.2", 0, 0, -2, nullptr), 1);
    catalog.Run();
    EXPECT_NEAR(Value(cells[0], "CELL_SCI_RESULT"), -0.2, 1e-9) << "after the edit";

    // A cell of two combinations, -0.2 and 0.4: their mean.
    CAttr* pointers = Param(cells[0], "CELL_COMBO_PTR");
    // The cell's list of combinations is held by hand with two file names. The second cell's
    // combination still has 0.4 and 30, so the means are (-0.2 + 0.4) / 2 = 0.1 and (12 + 30) / 2
    // = 21.
    pointers->SetCalcFn("");
    pointers->SetDimSize(2);
    for (int i = 0; i < 2; ++i) pointers->SetStr(CSubObj::GetFilename(combos[i]).c_str(), i, 0, kVariantInterval, "");
    AnnounceChange(pointers);
    catalog.Run();
    // The stored name must lead to the very object held above; otherwise the means below would be
    // taken over something else.
    ASSERT_EQ(pointers->GetObj(1), combos[1]);
    EXPECT_NEAR(Value(cells[0], "CELL_SCI_RESULT"), 0.1, 1e-9);
    EXPECT_NEAR(Value(cells[0], "CELL_SCI_STIR_VAL"), 21, 1e-9);
    // The same mean asked for directly, without the engine, must agree with the cell's stored
    // value.
    EXPECT_NEAR(CellComboAverage("COMBO_SCI_RESULT", cells[0]), 0.1, 1e-9);
    EXPECT_EQ(CellComboAverage("NO_SUCH_PARAMETER", cells[0]), kNoValueFloat) << "a value that cannot be had";
}

// An external cell gets a true 0, not the no value that a cell not ready gets in the last test.
TEST_F(CellSummaries, AnExternalCellHoldsZero) {
    CSubObj* external = nullptr;
    // The cells are found by name and the loop ends at the first external one; a name that leads
    // to no cell is passed over.
    for (int k = 0; k < GetParamSize("SIM_CELL_NAME", simulation) && !external; ++k) {
        CSubObj* cell = SimFindCellByName(simulation, GetParamStr("SIM_CELL_NAME", simulation, k).c_str(), false);
        if (cell && GetParamStr("CELL_TYPE", cell, 0) == "CELL_TYPE_EXTERNAL") external = cell;
    }
    ASSERT_NE(external, nullptr) << "the outlet of the slope";
    // A 5 is planted first, so a 0 afterwards can only come from the run and not from a value that
    // was 0 already.
    Param(external, "CELL_SCI_RESULT")->SetFloat(5, 0, 0, kVariantInterval, nullptr);
    Param(external, "CELL_SCI_STIR_VAL")->SetFloat(5, 0, 0, kVariantInterval, nullptr);
    catalog.Run();
    EXPECT_EQ(Value(external, "CELL_SCI_RESULT"), 0);
    EXPECT_EQ(Value(external, "CELL_SCI_STIR_VAL"), 0);
}

/// Each case: the days, each day's erosivity and cover, and the cell's yearly cover.
TEST_F(CellSummaries, TheYearlyValuesAreTheErosivityWeightedMeansOfTheDays) {
    for (const char* output : kAnnualOutputs) Param(cells[0], output);
    struct Case {
        int days;
        std::function<double(int)> erosivity, cover;
        double expected;
        const char* what;
    };
    // In the 364 days only the 182 odd days have erosivity, so the cover is 0.3, where a plain
    // mean would give 0.6. The 363 days are 121 full rounds of weights 1, 2, 3 and covers 0.1,
    // 0.2, 0.3: (0.1 + 0.4 + 0.9) / 6, about 0.233. In 365 days counted from 0 there are 183 even
    // and 182 odd ones.
    const Case cases[] = {
        {730, [](int) { return 1.0; }, [](int) { return 0.4; }, 0.4, "two years: the mean, not halved"},
        {365, [](int) { return 1.0; }, [](int) { return 0.4; }, 0.4, "one year"},
        {364, [](int d) { return d % 2 ? 2.0 : 0.0; }, [](int d) { return d % 2 ? 0.3 : 0.9; }, 0.3,
         "less than a year; days without erosivity do not count"},
        {363, [](int d) { return 1.0 + d % 3; }, [](int d) { return 0.1 * (1 + d % 3); }, (0.1 + 0.4 + 0.9) / 6,
         "weighted by the erosivity"},
        {365, [](int) { return 0.0; }, [](int d) { return d % 2 ? 0.6 : 0.2; }, (183 * 0.2 + 182 * 0.6) / 365,
         "no erosive day: the plain mean"},
        {365, [](int) { return 1.0; }, [](int) { return kNoValueFloat; }, kNoValueFloat, "no day with a value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All the cases share one cell and combination, so each case writes every series anew at
        // its own length before the run.
        HoldYears(cells[0], combos[0], c.days, c.erosivity, c.cover);
        catalog.Run();
        // The no value is a fixed mark and is compared exactly; a calculated mean is compared
        // within a tolerance.
        if (c.expected == kNoValueFloat)
            EXPECT_EQ(Value(cells[0], "CELL_AVG_ANN_TOTAL_SURF_COVER"), kNoValueFloat);
        else
            EXPECT_NEAR(Value(cells[0], "CELL_AVG_ANN_TOTAL_SURF_COVER"), c.expected, 1e-9);
        for (const Held& h : kOtherFractions) EXPECT_NEAR(Value(cells[0], h.output), h.value, 1e-9) << h.output;
        // The rate is the daily mean times 365, not the sum: 364 days add up to 3.64 and 730 days
        // to 7.30, yet both must give 3.65.
        EXPECT_NEAR(Param(cells[0], "CELL_AVG_ANN_DETACH_RATE")->GetFloat(0, 0, kVariantInterval, "U_TON_P_AC_YR"),
                    3.65, 1e-9)
            << "0.01 t/ac on every day is 3.65 t/ac a year";
    }

    // One day's cover typed through the edit road: the cell's mean follows after the next run.
    HoldYears(cells[0], combos[0], 365, [](int) { return 1.0; }, [](int) { return 0.4; });
    // This run settles the mean at 0.4 first, so that the change seen later is due to the edit
    // alone.
    catalog.Run();
    ASSERT_EQ(Param(combos[0], "SIM_DAY_TOTAL_SURF_COVER")->DoCmdSetStr("0.765", 10, 0, -2, nullptr), 1);
    catalog.Run();
    // One day of 365 rises by 0.365, which moves the mean by 0.001, from 0.4 to 0.401. The
    // difference is small but far above the tolerance of 1e-9.
    EXPECT_NEAR(Value(cells[0], "CELL_AVG_ANN_TOTAL_SURF_COVER"), (364 * 0.4 + 0.765) / 365, 1e-9);
}

// Both kinds of cell are planted with 5 in all the yearly outputs, and the run must turn each into
// 0.
TEST_F(CellSummaries, ChannelAndExternalCellsHoldZeroYearlyValues) {
    CSubObj* outlet = nullptr;
    CSubObj* channel = nullptr;
    for (int k = 0; k < GetParamSize("SIM_CELL_NAME", simulation); ++k) {
        CSubObj* cell = SimFindCellByName(simulation, GetParamStr("SIM_CELL_NAME", simulation, k).c_str(), false);
        // A name without a cell gives an empty type, which matches neither kind. The loop does not
        // stop early, so the last cell of each type is the one kept.
        const std::string type = cell ? GetParamStr("CELL_TYPE", cell, 0) : "";
        if (type == "CELL_TYPE_EXTERNAL") outlet = cell;
        if (type == "CELL_TYPE_CHANNEL") channel = cell;
    }
    ASSERT_NE(outlet, nullptr);
    ASSERT_NE(channel, nullptr);
    for (CSubObj* cell : {outlet, channel})
        for (const char* output : kAnnualOutputs) Param(cell, output)->SetFloat(5, 0, 0, kVariantInterval, nullptr);
    catalog.Run();
    for (CSubObj* cell : {outlet, channel})
        for (const char* output : kAnnualOutputs) EXPECT_EQ(Value(cell, output), 0) << GetParamStr("CELL_TYPE", cell, 0) << " " << output;
}

/// Soil carbon switched on for the profile through the edit road.
void CarbonOn(CFileObj* slope) {
    // The null check comes before the edit because the object is used at once; an edit that does
    // not report 1 fails the set-up through the fixture's ASSERT_NO_FATAL_FAILURE.
    CSubObj* carbon = Param(slope, "SLOPE_CQESTR_OBJ_PTR")->GetObj(0);
    ASSERT_NE(carbon, nullptr);
    ASSERT_EQ(Param(carbon, "CQESTR_DO_CALC")->DoCmdSetStr("Yes", 0, 0, -2, nullptr), 1);
}

/// One hillslope cell above the channel and the outlet, its soil carbon on.
struct CellYearSummaries : testenv::CellChain {
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(Build("year", {100}, {6}, CarbonOn)); }
};

// The cell's combination's two years of erosivity, cover fractions and organic matter, the
// cell's detachment, the combination's index and the channel's events held as inputs: one
// engine run gives the cell its yearly values, soil carbon and index, and the simulation the
// events at its outlet; a day's cover typed through the edit road moves the cell's cover.
TEST_F(CellYearSummaries, OneRunGivesTheCellsYearAndTheSimulationsEvents) {
    CSubObj* cell = cells[0];
    CSubObj* combo = combos[0];
    // Of the 730 days, the 146 divisible by 5 have no erosivity and a cover of 0.95; the other 584
    // have 0.4. The weighted mean is 0.4, where a plain mean would be 0.51.
    HoldYears(cell, combo, 730, [](int d) { return d % 5 ? 1.0 : 0.0; }, [](int d) { return d % 5 ? 0.4 : 0.95; });
    // The organic matter follows the days of management, a list apart from the simulation days set
    // by HoldYears, so its length must be held too. Over 730 days, 1000 / 365 a day makes 2000 in
    // two years, or 1000 a year.
    HoldDayCount(combo, "COMBO_MAN_INSTANCE_DAY_IN_MAN", 730);
    HoldDays(combo, "MAN_DAY_CQESTR_SOM_MASS_ADD", 730, [](int) { return 1000.0 / 365; }, "U_POUND_P_AC");
    HoldDays(combo, "MAN_DAY_CQESTR_FULL_DEPTH_SOM", 730, [](int) { return 2000.0; }, "U_POUND_P_AC");
    CSubObj* climate = Param(cell, "CELL_CLIMATE_PTR")->GetObj(0);
    ASSERT_NE(climate, nullptr);
    // 365 days of 0.1 make 36.5 degree days a year. With the coefficient -0.5 / 36.5 the yearly
    // exponent is -0.5, and the stable value is 1000 / (1 - e^-0.5), about 2541.5.
    HoldDays(climate, "DAILY_CQESTR_DEGREE_DAYS", 365, [](int) { return 0.1; }, "U_CQESTR_DEGREE_DAYS");
    // A single value, but held as a series of one day because HoldValue takes no unit.
    HoldDays(combo, "COMBO_CQESTR_A3_VAL", 1, [](int) { return -0.5 / 36.5; }, "U_NONE");
    HoldValue(combo, "COMBO_SCI_RESULT", 0.3);
    CSubObj* outlet = SimOutletCell(simulation);
    ASSERT_NE(outlet, nullptr);
    // The outlet has the channel directly above it, so one step uphill reaches the cell whose
    // events the simulation should show.
    CSubObj* channel = SimFirstUphillCell(simulation, outlet);
    ASSERT_NE(channel, nullptr);
    // Two events dated 40000 and 40001 with depths of 10 and 11 mm; differing depths show whether
    // date and depth stay paired.
    HoldDayCount(channel, "CELL_RUNOFF_EVENT_DATE", 2);
    HoldDays(channel, "CELL_RUNOFF_EVENT_PPT_DEPTH", 2, [](int e) { return 10.0 + e; }, "U_MM");
    for (const char* output : kAnnualOutputs) Param(cell, output);
    for (const char* output : {"CELL_CQESTR_STABLE_SOM", "CELL_CQESTR_SOM_AT_DESIRED_TIME", "CELL_CQESTR_ANNUAL_SOM_ADD",
                               "CELL_SCI_RESULT"})
        Param(cell, output);
    for (const char* output : {"SIM_RUNOFF_EVENT_DATE", "SIM_RUNOFF_EVENT_PPT_DEPTH"}) Param(simulation, output);
    catalog.Run();

    EXPECT_NEAR(Value(cell, "CELL_AVG_ANN_TOTAL_SURF_COVER"), 0.4, 1e-9) << "the erosive days' cover";
    for (const Held& h : kOtherFractions) EXPECT_NEAR(Value(cell, h.output), h.value, 1e-9) << h.output;
    EXPECT_NEAR(Param(cell, "CELL_AVG_ANN_DETACH_RATE")->GetFloat(0, 0, kVariantInterval, "U_TON_P_AC_YR"), 3.65, 1e-9);
    EXPECT_NEAR(Param(cell, "CELL_CQESTR_ANNUAL_SOM_ADD")->GetFloat(0, 0, kVariantInterval, "U_POUND_P_AC"), 1000, 1e-6);
    EXPECT_NEAR(Param(cell, "CELL_CQESTR_STABLE_SOM")->GetFloat(0, 0, kVariantInterval, "U_POUND_P_AC"), 2541.5, 0.05);
    EXPECT_NEAR(Param(cell, "CELL_CQESTR_SOM_AT_DESIRED_TIME")->GetFloat(0, 0, kVariantInterval, "U_POUND_P_AC"), 2000,
                1e-6)
        << "the mean now, no time ahead";
    EXPECT_NEAR(Value(cell, "CELL_SCI_RESULT"), 0.3, 1e-9);
    CAttr* dates = Param(simulation, "SIM_RUNOFF_EVENT_DATE");
    // The count is asserted before the entries are read, so the loop never asks for an event that
    // is not there.
    ASSERT_EQ(dates->GetCount(), 2);
    for (int e = 0; e < 2; ++e) {
        EXPECT_EQ(dates->GetIntAt(e, 0), 40000 + e);
        EXPECT_NEAR(Param(simulation, "SIM_RUNOFF_EVENT_PPT_DEPTH")->GetFloat(e, 0, kVariantInterval, "U_MM"), 10.0 + e, 1e-9);
    }

    // Index 1 is an erosive day, since 1 % 5 is not 0. An edit at index 0 or 5 would carry no
    // weight and leave the mean where it was. Here it becomes 233.3 / 584, about 0.3995.
    ASSERT_EQ(Param(combo, "SIM_DAY_TOTAL_SURF_COVER")->DoCmdSetStr("0.1", 1, 0, -2, nullptr), 1);
    catalog.Run();
    EXPECT_NEAR(Value(cell, "CELL_AVG_ANN_TOTAL_SURF_COVER"), (583 * 0.4 + 0.1) / 584, 1e-9)
        << "584 erosive days, one of them edited";
}

// Rests on CellBuildTest instead of CellChain, since the test needs a cell that is not ready, and
// builds its own slope and simulation.
struct CellSummariesNotReady : testenv::CellBuildTest {};

TEST_F(CellSummariesNotReady, ACellNotReadyHoldsTheNoValue) {
    CFileObj* slope = catalog.Slope("index", {{100, 6, "A"}, {80, 9, "B"}});
    ASSERT_NE(slope, nullptr);
    catalog.Build(slope);
    CSubObj* simulation = catalog.Open("simulations\\index");
    ASSERT_NE(simulation, nullptr);
    CSubObj* top = testenv::SimNetworkCore::Cell(simulation, 0);
    ASSERT_NE(top, nullptr);
    // The condition the whole test stands on: if the cell were ready, the checks below would say
    // nothing about the no value.
    ASSERT_FALSE(SimObjReadyToCalc(top, 0, 0));
    std::vector<const char*> names = {"CELL_SCI_RESULT", "CELL_SCI_STIR_VAL"};
    names.insert(names.end(), std::begin(kAnnualOutputs), std::end(kAnnualOutputs));
    // The planted 5 stands for the result of an earlier run, which must not survive in a cell that
    // cannot be calculated.
    for (const char* name : names) testenv::SimNetworkCore::Param(top, name)->SetFloat(5, 0, 0, kVariantInterval, nullptr);
    catalog.Run();
    for (const char* name : names)
        EXPECT_EQ(testenv::SimNetworkCore::Param(top, name)->GetFloat(0, 0, kVariantInterval, nullptr), kNoValueFloat) << name;
    // Nine outputs of the same cell are refused in one run, yet the message may be shown once at
    // most, not once for each output.
    EXPECT_LE(testenv::SimNetworkCore::CountShown("MB_SIM_OBJ_NOT_READY(simulations\\index"), 1);
}

}  // namespace
