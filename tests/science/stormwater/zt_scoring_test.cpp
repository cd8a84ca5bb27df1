// The scoring of a design against its objective: the net and missing scores of a goal, the
// annual costs, and through the engine on the fixture's stand-alone design with a two-goal
// objective the design's score per goal, totals, portion and total annual cost, and the
// ranking of the options the goals allow; end to end on the fixture's site in a SQLite
// database, where a goal's weight edited on the edit road reaches the design's score.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/listing.h"
#include "framework/core/file_obj.h"
#include "framework/core/file_sys.h"
#include "framework/util/text_helpers.h"
#include "framework/util/titles.h"
#include "science/stormwater/zt_objectives.h"
#include "science/stormwater/zt_scoring.h"
#include "tests/science/stormwater/stormwater_core.h"
#include "tests/science/stormwater/zt_objectives_support.h"

namespace {

using testenv::StormwaterCore;
using testenv::Texts;

// Checks the scoring rules at two levels. Plain function tests feed numbers straight into the goal
// score and annual cost formulas. The fixture tests store goals, options, areas and costs in a
// catalog, let the engine run, and read the answers back from the design's objective results
// object. Values put in through a helper take effect at the next catalog run, so a test stores
// first, runs, then reads. The stand-alone fixture shares one two-goal setup, while the site
// fixture works on an open database that one test closes and reopens.
constexpr const char* kBio = "zt-rrat-scms\\fixture-bioretention";

// The score is 0 below the minimum area, the score at the minimum on reaching it, then a straight
// line up to the full score at the maximum. For 2000 ft2 between 1000 and 3000 with 1 at the
// minimum and a base of 4, that is 1 + (4 - 1) x 1000 / 2000 = 2.5.
TEST(ZtScoringRules, TheNetScoreInterpolatesBetweenTheMinimumAndMaximumAreas) {
    const struct {
        double area;
        int base;
        double minArea, maxArea, atMin, net;
    } cases[] = {
        {2000, 4, 1000, 3000, 1, 2.5},  {500, 4, 1000, 3000, 1, 0},   {5000, 4, 1000, 3000, 1, 4},
        {1000, 4, 1000, 3000, 1, 1},    {2000, 99, 1000, 3000, 1, 2.5}, {5000, 99, 1000, 3000, 1, 4},
        {0, 4, 0, 0, 0, 0},             {1000, 4, 1000, 1000, 1, 4},  {999, 4, 1000, 1000, 1, 0},
        {10, 3, 0, 0, 0, 3},
    };
    // The rows also hold the edges. A base of 99 scores like a base of 4, so 5000 ft2 gives 4 and
    // not 99. Equal minimum and maximum areas make a step without a division by their difference:
    // 999 ft2 gives 0 and 1000 ft2 gives 4. With both bounds 0, an area of 0 still gives 0, while
    // 10 ft2 gives the full base of 3.
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(ZtNetGoalScore(c.area, c.base, c.minArea, c.maxArea, c.atMin), c.net)
            << c.area << " ft2, base " << c.base << ", " << c.minArea << " .. " << c.maxArea;
    // The base 99 misses 99 while nothing serves it, else what its full score 4 lacks.
    EXPECT_DOUBLE_EQ(ZtMissingGoalScore(99, 0), 99);
    // Once something serves the goal, the 99 is measured against 4, so 4 - 2.5 leaves 1.5, the
    // same as for a plain base of 4.
    EXPECT_DOUBLE_EQ(ZtMissingGoalScore(99, 2.5), 1.5);
    EXPECT_DOUBLE_EQ(ZtMissingGoalScore(4, 2.5), 1.5);
    EXPECT_DOUBLE_EQ(ZtMissingGoalScore(4, 4), 0);
}

// The annual form spreads the install costs over the life and adds them to the maintenance costs,
// kind by kind: fixed with fixed, area with area, volume with volume. A cost of -1 means not given
// and has to stay out of the arithmetic.
TEST(ZtScoringRules, AnnualCostsTakeTheInstallShareOverTheLife) {
    ZtOptionCosts costs;
    costs.installFixed = 1000;
    costs.installArea = 2;
    costs.installVol = -1;
    costs.maintainFixed = 50;
    costs.maintainArea = -1;
    costs.maintainVol = -1;
    costs.maintainPerInstall = 0.1;
    costs.life = 10;
    const ZtOptionCosts annual = ZtAnnualCosts(costs);
    // 50 for maintenance plus 1000 / 10 for the install share.
    EXPECT_DOUBLE_EQ(annual.maintainFixed, 150);
    EXPECT_DOUBLE_EQ(annual.maintainArea, 0.2) << "a maintenance cost not given counts 0 beside the share";
    EXPECT_DOUBLE_EQ(annual.maintainVol, -1) << "no install cost per volume: nothing to share";
    // The share of maintenance that depends on the install cost is a fraction, not an amount, so
    // it passes through unchanged.
    EXPECT_DOUBLE_EQ(annual.maintainPerInstall, 0.1);
    // Without a known life there is nothing to divide by, so the install costs drop out and the 50
    // of fixed maintenance stays as it was.
    ZtOptionCosts lifeless = costs;
    lifeless.life = -1;
    EXPECT_DOUBLE_EQ(ZtAnnualCosts(lifeless).maintainFixed, 50);

    // 500 ft2: 50 + (1000 + 2 x 500) / 10 + 0.1 x 2000.
    EXPECT_DOUBLE_EQ(ZtAddAnnualCost(-1, costs, 500, 0), 450);
    // The first argument is the running total. A total of -1 means no cost so far and is replaced
    // rather than added to, which is why the call above gives 450 and not 449, while a total of
    // 100 here gives 550.
    EXPECT_DOUBLE_EQ(ZtAddAnnualCost(100, costs, 500, 0), 550);
    // A life is set while all the costs are missing, so a formula that divided without looking
    // would yield -1 / 20 instead of leaving the total at -1.
    ZtOptionCosts none;
    none.installFixed = none.installArea = none.installVol = none.maintainFixed = none.maintainArea =
        none.maintainVol = none.maintainPerInstall = -1;
    none.life = 20;
    EXPECT_DOUBLE_EQ(ZtAddAnnualCost(-1, none, 500, 100), -1) << "costs not given add nothing, no -1 / 20 either";
    ZtOptionCosts unread = none;
    // The no-value number counts as not given just as -1 does. If it were taken as an amount, it
    // would swamp the total.
    unread.maintainFixed = unread.installFixed = kNoValueFloat;
    EXPECT_DOUBLE_EQ(ZtAddAnnualCost(-1, unread, 500, 100), -1);
}

/// The fixture's stand-alone design scored against a two-goal objective whose option lists the
/// test gives: goal "a" (base 4, 1000 .. 3000 ft2, 1 at the minimum) and goal "b" (base 99).
class ZtScoring : public ::testing::Test {
protected:
    // Owns the files and objects that the raw pointers below refer to, so those pointers are good
    // only as long as this member lives.
    StormwaterCore catalog;
    // The pointers start null and are filled in by SetUp. The tests use them without a check
    // because a fatal assertion in SetUp keeps GoogleTest from running the test body.
    CSubObj* design = nullptr;
    CSubObj* results = nullptr;
    CFileObj* goalA = nullptr;
    CFileObj* goalB = nullptr;

    // Builds the state that the tests share, but leaves the goals without option lists and does
    // not run the engine. A test gives the lists first and then runs the catalog, so its first
    // results already reflect its own options.
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        testenv::LoadShippedTitles(catalog.core, "titles_model_stormwater_objectives.txt");
        // Both goals are created before the objective whose text points to them by name.
        goalA = catalog.File("zt-rrat-goals\\a");
        goalB = catalog.File("zt-rrat-goals\\b");
        catalog.File("zt-rrat-objectives\\two",
                     "<Obj>\n<Flt><Name>ZT_INFIL_LANDUSE_GOAL_NUM</Name><Dims>2</Dims><Data>1 2</Data></Flt>\n"
                     "<ObR><Name>ZT_INFIL_LANDUSE_GOAL_PTR</Name><Dims>ZT_INFIL_LANDUSE_GOAL_NUM</Dims>"
                     "<Data>'zt-rrat-goals\\a' 'zt-rrat-goals\\b'</Data></ObR>\n"
                     "<Flt><Name>ZT_INFIL_LANDSCAPE_GOAL_SCORE_INT</Name><Dims>ZT_INFIL_LANDUSE_GOAL_NUM</Dims>"
                     "<Data>4 99</Data></Flt>\n</Obj>\n");
        // Goal a alone gets area bounds. Goal b keeps 0 for both, so an area that serves it with
        // the best option brings the full score at once.
        StormwaterCore::Edit(goalA, "ZT_INFIL_GOAL_MIN_AREA", "1000");
        StormwaterCore::Edit(goalA, "ZT_INFIL_GOAL_MAX_AREA", "3000");
        StormwaterCore::Edit(goalA, "ZT_INFIL_GOAL_MIN_SCORE", "1");
        design = catalog.StandAloneDesign();
        ASSERT_NE(design, nullptr);
        StormwaterCore::StoreFixtureInputs(design);
        StormwaterCore::DropAdjustingArea(design);
        // Index 1 is area 2. Together with the 1000 ft2 of area 1 this gives the sizes on which
        // the expected numbers of the tests rest.
        StormwaterCore::Edit(design, "ZT_INFIL_AREA_AREA", "1500", 1);
        CFileObj* bio = catalog.Open(kBio);
        // Costs go to option 0 of the bioretention practice only, and no volume cost or
        // install-related maintenance share is given. The annual cost of area 2 is therefore 50 +
        // (1000 + 2 x 1500) / 10 = 450, and area 1 adds nothing.
        testenv::StoreOptionCost(bio, "ZT_INFIL_PRACT_CHAR_OPTION_INSTALL_COST_FIXED", 0, 1000, "U_US_DOLLARS");
        testenv::StoreOptionCost(bio, "ZT_INFIL_PRACT_CHAR_OPTION_INSTALL_COST_PER_AREA", 0, 2, "U_US_DOLLARS_P_FT2");
        testenv::StoreOptionCost(bio, "ZT_INFIL_PRACT_CHAR_OPTION_ANNUAL_MAINTAIN_COST_FIXED", 0, 50, "U_US_DOLLARS");
        testenv::StoreOptionCost(bio, "ZT_INFIL_PRACT_CHAR_OPTION_LIFE", 0, 10, "U_YEARS");
        // A selected option with a blank name adds no option part to the label, so area 2 is known
        // to the goals as plain "fixture-bioretention".
        GiveInputOptions(1, {"  "}, {true});
        results = StormwaterCore::Sub(design, "ZT_DESIGN_OBJECTIVE_RESULTS_PTR");
        ASSERT_NE(results, nullptr);
        // The objective is named by an edit on the results object, since this design stands alone
        // and has no site to take one from.
        StormwaterCore::Edit(results, "ZT_DESIGN_OBJECTIVE_PARENT_PTR", "zt-rrat-objectives\\two");
        for (const char* name : {"ZT_DESIGN_OBJECTIVE_TOTAL_SCORE", "ZT_DESIGN_OBJECTIVE_SCM_OPTION_NAME"})
            StormwaterCore::Param(results, name);
    }
    // Reads one entry of a result parameter in the given unit. Tests that compare a value to the
    // no-value number leave the unit out.
    double Number(const char* name, int index = 0, const char* unit = nullptr) {
        return StormwaterCore::Param(results, name)->GetFloat(index, 0, kVariantInterval, unit);
    }
    // Reads the whole list, so a comparison with it also checks the number of entries and catches
    // leftovers from a longer list.
    std::vector<double> Values(const char* name, const char* unit = nullptr) {
        return StormwaterCore::Values(results, name, unit);
    }
    /// An area's practice inputs with the option names and selection the test gives.
    CSubObj* GiveInputOptions(int area, const std::vector<std::string>& names, const std::vector<bool>& selected) {
        // The area index counts from 0, so 1 means area 2.
        CSubObj* inputs = StormwaterCore::Param(design, "ZT_INFIL_PRACT_LAYER_INPUTS_OBJ_PTR")->GetObj(area);
        // The calculation functions are taken off first. Otherwise the next engine run could
        // overwrite the names and the selection stored below.
        for (const char* name : {"ZT_INFIL_PRACT_INPUTS_CHAR_OPTION_NUM", "ZT_INFIL_PRACT_INPUTS_CHAR_OPTION_NAME",
                                 "ZT_INFIL_PRACT_INPUTS_CHAR_OPTION_SELECT"})
            inputs->GetAttr(name, GA_CREATE | GA_BOUND | GA_THIS_ONLY)->SetCalcFn("");
        // The count goes first, because the two lists take their length from it when they are told
        // to resize.
        StormwaterCore::Param(inputs, "ZT_INFIL_PRACT_INPUTS_CHAR_OPTION_NUM")->SetDimSize(static_cast<int>(names.size()));
        CAttr* optionNames = StormwaterCore::Param(inputs, "ZT_INFIL_PRACT_INPUTS_CHAR_OPTION_NAME");
        CAttr* select = StormwaterCore::Param(inputs, "ZT_INFIL_PRACT_INPUTS_CHAR_OPTION_SELECT");
        // Both lists are brought to the new count before the loop writes to them, so that each
        // index stored below exists.
        optionNames->OnSizeChanged(4);
        select->OnSizeChanged(4);
        // The selection is read at the same index as the name, so the two vectors must be equally
        // long.
        for (size_t i = 0; i < names.size(); ++i) {
            optionNames->StoreStr(names[i].c_str(), static_cast<int>(i));
            select->StoreStr(selected[i] ? "Yes" : "No", static_cast<int>(i));
        }
        // Storing text is followed here by queueing the dependent functions. Without this the next
        // run could keep labels and costs worked out from the earlier selection.
        optionNames->AddParamsDepFnsToList(TRIGGER_CHANGE, 0);
        select->AddParamsDepFnsToList(TRIGGER_CHANGE, 0);
        return inputs;
    }
};

// An area counts with its size times its option's score over the best score in the goal's list.
// With a best of 4, area 1 brings 1000 x 2 / 4 = 500 and area 2 brings 1500 x 4 / 4 = 1500,
// together 2000 ft2 for goal a.
TEST_F(ZtScoring, EachGoalScoresTheAreasServingItWeightedByScoreOverTheBest) {
    testenv::GiveGoalOptions(goalA, {{"fixture-bioretention", 4}, {"fixture-impervious", 2}});
    testenv::GiveGoalOptions(goalB, {{"other", 3}});
    catalog.Run();
    // Checks the two sizes before anything else, since the numbers below mean nothing if the
    // fixture's areas differ.
    ASSERT_EQ(StormwaterCore::Values(design, "ZT_INFIL_AREA_AREA", "U_FT2"), (std::vector<double>{1000, 1500}));
    EXPECT_EQ(Texts(results, "ZT_DESIGN_OBJECTIVE_GOAL_PTR"),
              (std::vector<std::string>{"zt-rrat-goals\\a", "zt-rrat-goals\\b"}));
    // Area 1 scores half the best: its 1000 ft2 count 500.
    EXPECT_EQ(Values("ZT_DESIGN_OBJECTIVE_GOAL_DESIGN_AREA", "U_FT2"), (std::vector<double>{2000, 0}));
    // 2000 ft2 lies halfway between 1000 and 3000, so goal a scores 1 + 3 / 2 = 2.5. No area has
    // the option "other", so goal b scores 0.
    EXPECT_EQ(Values("ZT_DESIGN_OBJECTIVE_NET_GOAL_SCORE"), (std::vector<double>{2.5, 0}));
    // Goal a lacks 4 - 2.5. Goal b is served by nothing and therefore misses the raw 99, not 4.
    EXPECT_EQ(Values("ZT_DESIGN_OBJECTIVE_GOAL_UNACHIEVED_SCORE"), (std::vector<double>{1.5, 99}));
    EXPECT_EQ(Texts(results, "ZT_DESIGN_OBJECTIVE_GOAL_ELEM_AREA_SCORE"),
              (std::vector<std::string>{"1=>500=> 2.0 // 2=>1500=> 4.0", TitlesGet("STR_OBJ_GOAL_NO_PROVIDE")}));
    EXPECT_EQ(std::string(TitlesGet("STR_OBJ_GOAL_NO_PROVIDE")), "No treatment area provides this goal");
    EXPECT_EQ(Number("ZT_DESIGN_OBJECTIVE_TOTAL_SCORE"), 2.5);
    EXPECT_EQ(Number("ZT_DESIGN_OBJECTIVE_MAX_SCORE"), 8) << "the base 99 counts its full score 4";
    // 2.5 of the possible 8, as a percentage.
    EXPECT_DOUBLE_EQ(Number("ZT_DESIGN_OBJECTIVE_PORTION_SCORE", 0, "U_PERCENT"), 31.25);
    // 50 + (1000 + 2 x 1500) / 10 for area 2; area 1's practice gives no costs.
    EXPECT_DOUBLE_EQ(Number("ZT_DESIGN_OBJECTIVE_TOTAL_ANNUAL_COST", 0, "U_US_DOLLARS_P_YEAR"), 450);

    // The ranking: goal a misses 1.5 of 4, goal b all of its 99.
    EXPECT_EQ(Texts(results, "ZT_DESIGN_OBJECTIVE_SCM_OPTION_NAME"),
              (std::vector<std::string>{"other", "fixture-bioretention", "fixture-impervious"}));
    // The base scores here are half the listed ones, as each goal holds 4 of the 8 points: 3 gives
    // 1.5, 4 gives 2 and 2 gives 1. By base score bioretention would lead, so the order of the
    // names shows that the adjusted score decides.
    EXPECT_EQ(Values("ZT_DESIGN_OBJECTIVE_BASE_SCORE"), (std::vector<double>{1.5, 2, 1}));
    // The base score times the part its goal still misses. Goal a misses 1.5 / 4 = 0.375, which
    // turns 2 into 0.75 and 1 into 0.375. Goal b misses 99 / 99, so "other" keeps its 1.5.
    EXPECT_EQ(Values("ZT_DESIGN_OBJECTIVE_ADJ_SCORE"), (std::vector<double>{1.5, 0.75, 0.375}));
    // The ranks shown count from 1.
    EXPECT_EQ(Values("ZT_DESIGN_OBJECTIVE_NUM_SCM_OPTION_SHOW"), (std::vector<double>{1, 2, 3}));
    const struct {
        const char* name;
        const char* unit;
        double bio;
    } costs[] = {
        {"ZT_DESIGN_OBJECTIVE_TOTAL_ANNUAL_FIXED_COST", "U_US_DOLLARS_P_YEAR", 150},
        {"ZT_DESIGN_OBJECTIVE_TOTAL_ANNUAL_COST_PER_AREA", "U_US_DOLLARS_P_YEAR_P_FT2", 0.2},
        {"ZT_DESIGN_OBJECTIVE_TOTAL_ANNUAL_COST_PER_VOL", "U_US_DOLLARS_P_YEAR_P_FT3", -1},
        {"ZT_DESIGN_OBJECTIVE_TOTAL_ANNUAL_COST_PER_INSTALL_COST", "U_FRACTION", -1},
        {"ZT_DESIGN_OBJECTIVE_CONSTRUCT_FIXED_COST", "U_US_DOLLARS", 1000},
        {"ZT_DESIGN_OBJECTIVE_CONSTRUCT_COST_PER_AREA", "U_US_DOLLARS_P_FT2", 2},
        {"ZT_DESIGN_OBJECTIVE_CONSTRUCT_COST_PER_VOL", "U_US_DOLLARS_P_FT3", -1},
    };
    // Cost rows follow the ranking, so index 1 is bioretention and index 0 is "other", which has
    // no practice file. The two kinds of nothing differ: a cost not given in a file that opens
    // stays -1, while a file that does not open yields 0.
    for (const auto& c : costs) {
        EXPECT_NEAR(Number(c.name, 1, c.unit), c.bio, 1e-9) << c.name;
        EXPECT_EQ(Number(c.name, 0, c.unit), 0) << c.name << ": a practice file that does not open costs 0";
    }
    // The construction costs are one-time figures: their parameters say so.
    EXPECT_EQ(StormwaterCore::Param(results, "ZT_DESIGN_OBJECTIVE_CONSTRUCT_COST_PER_AREA")->GetListing()->unit,
              "U_US_DOLLARS_P_FT2");
}

TEST_F(ZtScoring, OneOptionOfTwoGoalsSumsItsSharesAdjustedByWhatEachGoalMisses) {
    // Goal a serves nothing (misses all of its 4); goal b is fully achieved by area 2.
    testenv::GiveGoalOptions(goalA, {{"x", 3}});
    // Area 2 has the best option of goal b, whose bounds are 0, so its 1500 ft2 reach the full
    // score of 4 and nothing is missing.
    testenv::GiveGoalOptions(goalB, {{"fixture-bioretention", 4}, {"x", 1}});
    catalog.Run();
    ASSERT_EQ(Values("ZT_DESIGN_OBJECTIVE_GOAL_UNACHIEVED_SCORE"), (std::vector<double>{4, 0}));
    // Index 1 is goal b. A goal with nothing left to gain shows a fixed title in place of the list
    // of areas.
    EXPECT_EQ(Texts(results, "ZT_DESIGN_OBJECTIVE_GOAL_ELEM_AREA_SCORE")[1], TitlesGet("STR_OBJ_GOAL_FULLY_ACHIEVED"));
    EXPECT_EQ(Texts(results, "ZT_DESIGN_OBJECTIVE_SCM_OPTION_NAME"), (std::vector<std::string>{"x", "fixture-bioretention"}));
    // Option "x" gathers 3 / 2 from goal a and 1 / 2 from goal b. Bioretention gets 4 / 2 from
    // goal b alone, so the two tie at 2.
    EXPECT_EQ(Values("ZT_DESIGN_OBJECTIVE_BASE_SCORE"), (std::vector<double>{2, 2}));
    // The adjustment is made goal by goal before the sum: "x" keeps 1.5 x 4 / 4 from goal a and
    // 0.5 x 0 from goal b. Bioretention serves only the goal that is already achieved and falls to
    // 0.
    EXPECT_EQ(Values("ZT_DESIGN_OBJECTIVE_ADJ_SCORE"), (std::vector<double>{1.5, 0}));
}

// One goal's ban is enough to take a practice out of the ranking, even where another goal lists it
// with a score.
TEST_F(ZtScoring, ForbiddenPracticesLeaveTheRankingEmptyAndTheGoalAreasAsTheyWere) {
    // The last argument names the practices the goal forbids. Goal a lists bioretention but bans
    // impervious, and goal b bans bioretention, so no candidate is left.
    testenv::GiveGoalOptions(goalA, {{"fixture-bioretention", 4}, {"fixture-impervious", 2}}, {"fixture-impervious"});
    // The ban names the practice without an option part, and it also takes out the listed option
    // "big" of that practice.
    testenv::GiveGoalOptions(goalB, {{"fixture-bioretention:big", 3}}, {"fixture-bioretention"});
    catalog.Run();
    // An empty ranking still has one entry, with an empty name here and the no-value number in the
    // score and cost lists.
    EXPECT_EQ(Texts(results, "ZT_DESIGN_OBJECTIVE_SCM_OPTION_NAME"), std::vector<std::string>{""});
    for (const char* name : {"ZT_DESIGN_OBJECTIVE_BASE_SCORE", "ZT_DESIGN_OBJECTIVE_ADJ_SCORE",
                             "ZT_DESIGN_OBJECTIVE_CONSTRUCT_FIXED_COST", "ZT_DESIGN_OBJECTIVE_TOTAL_ANNUAL_COST_PER_VOL"})
        EXPECT_EQ(Values(name), std::vector<double>{kNoValueFloat}) << name;
    // The bounds are taken from the goals and do not depend on the ranking, so they stay filled in
    // when it is empty.
    EXPECT_EQ(Values("ZT_DESIGN_OBJECTIVE_GOAL_MIN_AREA", "U_FT2"), (std::vector<double>{1000, 0}));
    EXPECT_EQ(Values("ZT_DESIGN_OBJECTIVE_GOAL_MAX_AREA", "U_FT2"), (std::vector<double>{3000, 0}));
    EXPECT_EQ(Values("ZT_DESIGN_OBJECTIVE_GOAL_SCORE_AT_MIN_AREA"), (std::vector<double>{1, 0}));
    EXPECT_EQ(Values("ZT_DESIGN_OBJECTIVE_NET_GOAL_SCORE"), (std::vector<double>{2.5, 0}))
        << "the design's own score still counts the areas";
}

TEST_F(ZtScoring, OptionNamesMatchExactlyAndReadsPastTheLastOptionGiveNoValue) {
    // Area 2 selects "big " (trimmed to "big" in its label); the goal lists the untrimmed name.
    testenv::StorePracticeOptions(catalog.Open(kBio), {{"big", {}}});
    // The trailing blank is the point of the test: the input holds "big " while the practice file
    // holds "big".
    GiveInputOptions(1, {"big "}, {true});
    // Listing the name with its blank means that it cannot equal the trimmed label of area 2, so
    // goal a finds only the 1000 ft2 of area 1 at 2 / 4.
    testenv::GiveGoalOptions(goalA, {{"fixture-bioretention:big ", 4}, {"fixture-impervious", 2}});
    testenv::GiveGoalOptions(goalB, {{"other", 3}});
    catalog.Run();
    EXPECT_EQ(Values("ZT_DESIGN_OBJECTIVE_GOAL_DESIGN_AREA", "U_FT2"), (std::vector<double>{500, 0}))
        << "only area 1 serves goal a";
    const std::vector<std::string> ranked = Texts(results, "ZT_DESIGN_OBJECTIVE_SCM_OPTION_NAME");
    // Fatal checks, because the entry at index 0 is read next and its cost row is meant to belong
    // to the untrimmed name. It ranks first because 500 ft2 is below the minimum of 1000, so goal
    // a still misses all of its 4.
    ASSERT_EQ(ranked.size(), 3u);
    ASSERT_EQ(ranked[0], "fixture-bioretention:big ");
    EXPECT_EQ(Number("ZT_DESIGN_OBJECTIVE_CONSTRUCT_FIXED_COST", 0), kNoValueFloat)
        << "an option part that matches no option reads one past the last option";
    // The design's cost goes by the position of the selected option and not by its name, so the
    // blank that breaks the lookup in the ranking does no harm here.
    EXPECT_DOUBLE_EQ(Number("ZT_DESIGN_OBJECTIVE_TOTAL_ANNUAL_COST", 0, "U_US_DOLLARS_P_YEAR"), 450)
        << "area 2's costs are read at the index of its selected option";

    // No option selected: the costs are read one past the last option.
    GiveInputOptions(1, {"big"}, {false});
    // The goal now lists the practice without an option part, which matches the shorter label.
    // Area 1 is no longer listed, so 1500 ft2 is area 2 alone.
    testenv::GiveGoalOptions(goalA, {{"fixture-bioretention", 4}});
    catalog.Run();
    EXPECT_EQ(Values("ZT_DESIGN_OBJECTIVE_GOAL_DESIGN_AREA", "U_FT2"), (std::vector<double>{1500, 0}))
        << "an area without a selected option is labelled by its practice alone";
    // The no-value number from the read past the last option carries through to the total instead
    // of counting as a free practice.
    EXPECT_EQ(Number("ZT_DESIGN_OBJECTIVE_TOTAL_ANNUAL_COST"), kNoValueFloat);
}

TEST_F(ZtScoring, WithoutSurfaceAreasOrGoalsNothingStaysFromTheRunBefore) {
    testenv::GiveGoalOptions(goalA, {{"fixture-bioretention", 4}});
    testenv::GiveGoalOptions(goalB, {{"other", 3}});
    catalog.Run();
    // Confirms that the first run filled the outputs. Without it, the empty results further down
    // could pass with nothing having been cleared.
    ASSERT_DOUBLE_EQ(Number("ZT_DESIGN_OBJECTIVE_TOTAL_ANNUAL_COST", 0, "U_US_DOLLARS_P_YEAR"), 450);
    ASSERT_NE(Texts(results, "ZT_DESIGN_OBJECTIVE_GOAL_ELEM_AREA_SCORE")[0], "");

    // No goal: the goal outputs have no value, the text goes, the annual cost is still the design's.
    StormwaterCore::Edit(results, "ZT_DESIGN_OBJECTIVE_PARENT_PTR", "#ENTRY_NONE");
    catalog.Run();
    // Without a goal the lists shrink to a single entry instead of keeping the two from the first
    // run.
    EXPECT_EQ(Texts(results, "ZT_DESIGN_OBJECTIVE_GOAL_PTR"), std::vector<std::string>{""});
    for (const char* name : {"ZT_DESIGN_OBJECTIVE_GOAL_DESIGN_AREA", "ZT_DESIGN_OBJECTIVE_NET_GOAL_SCORE",
                             "ZT_DESIGN_OBJECTIVE_TOTAL_SCORE", "ZT_DESIGN_OBJECTIVE_PORTION_SCORE"})
        EXPECT_EQ(Values(name), std::vector<double>{kNoValueFloat}) << name;
    EXPECT_EQ(Texts(results, "ZT_DESIGN_OBJECTIVE_GOAL_ELEM_AREA_SCORE"), std::vector<std::string>{""});
    EXPECT_EQ(Texts(results, "ZT_DESIGN_OBJECTIVE_SCM_OPTION_NAME"), std::vector<std::string>{""});
    // The annual cost comes from the areas and their practices, so it does not need an objective.
    EXPECT_DOUBLE_EQ(Number("ZT_DESIGN_OBJECTIVE_TOTAL_ANNUAL_COST", 0, "U_US_DOLLARS_P_YEAR"), 450);

    // Areas of no surface type: no entry, no annual cost.
    for (int k = 0; k < 2; ++k) {
        // Both areas have to change, since one remaining surface area could still bring a cost.
        CAttr* unit = StormwaterCore::Param(design, "ZT_INFIL_AREA_PRACT_UNIT_TYPE");
        unit->SetStr("ZT_INFIL_PRACT_UNIT_TYPE_JUST_SUB", k, 0, kVariantInterval, nullptr);
        // Queues what depends on the unit type, so that the next run takes up the text stored just
        // above.
        unit->AddParamsDepFnsToList(TRIGGER_CHANGE, 0);
    }
    catalog.Run();
    // With no area left to count the total is the no-value number, neither 0 nor the 450 of the
    // run before.
    EXPECT_EQ(Number("ZT_DESIGN_OBJECTIVE_TOTAL_ANNUAL_COST"), kNoValueFloat);
}

TEST_F(ZtScoring, AGoalWhoseBestScoreIsNoneKeepsNothingAtItsIndex) {
    testenv::GiveGoalOptions(goalA, {{"fixture-bioretention", 4}});
    testenv::GiveGoalOptions(goalB, {{"fixture-bioretention", 2}});
    catalog.Run();
    // Area 2 alone serves both goals. For goal a, 1500 ft2 gives 1 + 3 x 500 / 2000 = 1.75. For
    // goal b its option is the best one listed, so the full score of 4 is reached.
    ASSERT_EQ(Values("ZT_DESIGN_OBJECTIVE_NET_GOAL_SCORE"), (std::vector<double>{1.75, 4}));
    // With a best score of 0 there is no ratio to weigh an area by, so the goal is skipped. Its
    // index must then lose the 4 from the run before.
    testenv::GiveGoalOptions(goalB, {{"fixture-bioretention", 0}});
    catalog.Run();
    // Goal b keeps its place in the list with the no-value number, so the index of a goal still
    // matches the list of goals.
    EXPECT_EQ(Values("ZT_DESIGN_OBJECTIVE_NET_GOAL_SCORE"), (std::vector<double>{1.75, kNoValueFloat}));
    EXPECT_EQ(Values("ZT_DESIGN_OBJECTIVE_GOAL_DESIGN_AREA", "U_FT2")[1], kNoValueFloat);
    EXPECT_EQ(Texts(results, "ZT_DESIGN_OBJECTIVE_GOAL_ELEM_AREA_SCORE")[1], "");
    EXPECT_EQ(Number("ZT_DESIGN_OBJECTIVE_MAX_SCORE"), 4) << "the skipped goal adds nothing to the maximum";
}

/// The fixture's site in a SQLite database, its practices with options scored on two
/// characteristics, the fixture goal weighing the first.
class ZtScoringSite : public ::testing::Test {
protected:
    StormwaterCore catalog;
    // Kept so that a test can open the same database again after closing it.
    std::string path;

    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        path = testenv::OpenFixtureDatabase(catalog);
    }
    // Runs after a failed assertion too, and before the fixture's members are destroyed, so the
    // database is closed while the catalog still exists.
    void TearDown() override { catalog.core.FileSys().DBClose(); }
};

TEST_F(ZtScoringSite, TheSiteObjectiveAndAGoalWeightOnTheEditRoadReachTheDesignScore) {
    // The pairs are characteristic index and score. Weighing characteristic 0 alone ranks "large"
    // with 3 above "small" with 2, and the impervious practice, scored only on characteristic 1,
    // stays out of the list.
    testenv::StorePracticeOptions(catalog.Open(kBio), {{"small", {{0, 2}, {1, 1}}}, {"large", {{0, 3}}}});
    testenv::StorePracticeOptions(catalog.Open("zt-rrat-scms\\fixture-impervious"), {{"  ", {{1, 2}}}});
    CFileObj* goal = catalog.Open("zt-rrat-goals\\fixture");
    CFileObj* objective = catalog.Open("zt-rrat-objectives\\fixture");
    CFileObj* site = catalog.Site();
    CSubObj* design = catalog.MainDesign();
    CSubObj* results = StormwaterCore::Sub(design, "ZT_DESIGN_OBJECTIVE_RESULTS_PTR");
    // These two outputs are asked for before the edits, so that the parameters are there when the
    // run works out the results.
    StormwaterCore::Param(results, "ZT_DESIGN_OBJECTIVE_PORTION_SCORE");
    StormwaterCore::Param(results, "ZT_DESIGN_OBJECTIVE_SCM_OPTION_NAME");
    StormwaterCore::Edit(goal, "ZT_INFIL_GOAL_CHAR_SCORE_INT", "1", 0);
    StormwaterCore::Edit(objective, "ZT_INFIL_LANDSCAPE_GOAL_SCORE_INT", "4");
    StormwaterCore::Edit(goal, "ZT_INFIL_GOAL_MIN_AREA", "0");
    StormwaterCore::Edit(goal, "ZT_INFIL_GOAL_MAX_AREA", "1000");
    // The objective is set on the site and not on the design. That the results below name it shows
    // that the site's choice was passed down.
    StormwaterCore::Edit(site, "ZT_SITE_COMPL_OBJECTIVE_OBJ_PTR", "zt-rrat-objectives\\fixture");
    catalog.Run();

    EXPECT_EQ(StormwaterCore::Param(results, "ZT_DESIGN_OBJECTIVE_PARENT_PTR")->GetStr(0), "zt-rrat-objectives\\fixture");
    EXPECT_EQ(StormwaterCore::Values(results, "ZT_DESIGN_OBJECTIVE_GOAL_BASE_SCORE"), std::vector<double>{4});
    EXPECT_EQ(StormwaterCore::Values(results, "ZT_DESIGN_OBJECTIVE_GOAL_MAX_AREA", "U_FT2"), std::vector<double>{1000});
    // The goal works out its own option list from the weights, best score first, and the design's
    // ranking below has to agree with it.
    EXPECT_EQ(Texts(goal, "ZT_INFIL_GOAL_SCM_OPTION_NAME"),
              (std::vector<std::string>{"fixture-bioretention:large", "fixture-bioretention:small"}));
    const std::vector<std::string> labels = Texts(results, "ZT_DESIGN_OBJECTIVE_SCM_OPTION_NAME");
    EXPECT_EQ(labels, (std::vector<std::string>{"fixture-bioretention:large", "fixture-bioretention:small"}));
    const double area = StormwaterCore::Values(results, "ZT_DESIGN_OBJECTIVE_GOAL_DESIGN_AREA", "U_FT2")[0];
    const double portion = StormwaterCore::Values(results, "ZT_DESIGN_OBJECTIVE_PORTION_SCORE", "U_PERCENT")[0];
    EXPECT_GT(area, 0) << Texts(results, "ZT_DESIGN_OBJECTIVE_GOAL_ELEM_AREA_SCORE")[0];
    // The expected portion is worked out from the area the engine found, using the tested formula
    // with the bounds 0 and 1000 and the base 4. It thus checks that the two agree and does not
    // fix a number.
    EXPECT_NEAR(portion, ZtNetGoalScore(area, 4, 0, 1000, 0) / 4 * 100, 1e-9);

    // Forbidding the first characteristic forbids every bioretention option: nothing serves the goal.
    StormwaterCore::Edit(goal, "ZT_INFIL_GOAL_CHAR_SCORE_INT", "-99", 0);
    // Characteristic 1 now carries the weight, which brings in the impervious practice with its
    // score of 2.
    StormwaterCore::Edit(goal, "ZT_INFIL_GOAL_CHAR_SCORE_INT", "1", 1);
    catalog.Run();
    EXPECT_EQ(Texts(goal, "ZT_INFIL_GOAL_SCM_OPTION_NAME"), std::vector<std::string>{"fixture-impervious"});
    // The practice is named twice, once for each of its two options.
    EXPECT_EQ(Texts(goal, "ZT_INFIL_GOAL_DISALLOWED_SCM_NAME"),
              (std::vector<std::string>{"fixture-bioretention", "fixture-bioretention"}));
    EXPECT_EQ(Texts(results, "ZT_DESIGN_OBJECTIVE_SCM_OPTION_NAME"), std::vector<std::string>{"fixture-impervious"});
    EXPECT_EQ(StormwaterCore::Values(results, "ZT_DESIGN_OBJECTIVE_GOAL_DESIGN_AREA", "U_FT2"), std::vector<double>{1000})
        << "area 1's impervious practice now serves it";
    // The 1000 ft2 reach the maximum area of 1000, so the goal has its full 4 of 4.
    EXPECT_EQ(StormwaterCore::Values(results, "ZT_DESIGN_OBJECTIVE_PORTION_SCORE", "U_PERCENT"), std::vector<double>{100});
}

TEST_F(ZtScoringSite, TheScoresAreTheSameAfterASaveAndReopen) {
    // One option per practice, its scores alike on every characteristic; the goal weighs the
    // first characteristic only, so a reopened goal that lost its rows scores otherwise.
    const auto alike = [](int score) {
        // Gives the same score to all 21 characteristics, so the weights of the goal do not change
        // which option is better.
        std::vector<std::pair<int, int>> scores;
        for (int j = 0; j < 21; ++j) scores.emplace_back(j, score);
        return scores;
    };
    testenv::StorePracticeOptions(catalog.Open(kBio), {{"  ", alike(2)}});
    testenv::StorePracticeOptions(catalog.Open("zt-rrat-scms\\fixture-impervious"), {{"  ", alike(1)}});
    CFileObj* goal = catalog.Open("zt-rrat-goals\\fixture");
    CFileObj* objective = catalog.Open("zt-rrat-objectives\\fixture");
    // Writes the zeros too, so that the goal's rows are fully set by the test and do not depend on
    // what the fixture held.
    for (int j = 0; j < 21; ++j) StormwaterCore::Edit(goal, "ZT_INFIL_GOAL_CHAR_SCORE_INT", j == 0 ? "1" : "0", j);
    StormwaterCore::Edit(goal, "ZT_INFIL_GOAL_MAX_AREA", "3000");
    StormwaterCore::Edit(objective, "ZT_INFIL_LANDSCAPE_GOAL_SCORE_INT", "4");
    StormwaterCore::Edit(catalog.Site(), "ZT_SITE_COMPL_OBJECTIVE_OBJ_PTR", "zt-rrat-objectives\\fixture");
    const char* numbers[] = {"ZT_DESIGN_OBJECTIVE_GOAL_DESIGN_AREA", "ZT_DESIGN_OBJECTIVE_NET_GOAL_SCORE",
                             "ZT_DESIGN_OBJECTIVE_GOAL_UNACHIEVED_SCORE", "ZT_DESIGN_OBJECTIVE_PORTION_SCORE",
                             "ZT_DESIGN_OBJECTIVE_BASE_SCORE", "ZT_DESIGN_OBJECTIVE_ADJ_SCORE"};
    // Gathers names, numbers and the area text into one list of strings, so that a single
    // comparison covers them all. Numbers go through std::to_string and are thus compared to six
    // decimals.
    const auto scores = [&] {
        // Looks the design up again on each call, because objects fetched before the database was
        // closed must not be used after it is reopened.
        CSubObj* results = StormwaterCore::Sub(catalog.MainDesign(), "ZT_DESIGN_OBJECTIVE_RESULTS_PTR");
        for (const char* name : numbers) StormwaterCore::Param(results, name);
        StormwaterCore::Param(results, "ZT_DESIGN_OBJECTIVE_SCM_OPTION_NAME");
        catalog.Run();
        std::vector<std::string> texts = Texts(results, "ZT_DESIGN_OBJECTIVE_SCM_OPTION_NAME");
        for (const char* name : numbers)
            for (double v : StormwaterCore::Values(results, name)) texts.push_back(std::to_string(v));
        texts.push_back(Texts(results, "ZT_DESIGN_OBJECTIVE_GOAL_ELEM_AREA_SCORE")[0]);
        return texts;
    };
    const std::vector<std::string> before = scores();
    // Pins the first and last entries, so that two equally empty results cannot pass as the same.
    ASSERT_EQ(before[0], "fixture-bioretention");
    // The best score is 2. Area 1 with a score of 1 counts half, which makes 500 ft2 of its 1000,
    // and area 2 counts in full.
    ASSERT_EQ(before.back(), "1=>500=> 1.0 // 2=>500=> 2.0");
    CFileSys& files = catalog.core.FileSys();
    // The two practices, the goal, the objective and the site are the files changed above. They
    // are written before the close, as the second call of the lambda has to find the same state in
    // the database.
    for (const char* name : {"zt-rrat-scms\\fixture-bioretention", "zt-rrat-scms\\fixture-impervious", "zt-rrat-goals\\fixture",
                             "zt-rrat-objectives\\fixture", "zt-rrat-sites\\fixture"})
        ASSERT_TRUE(files.SaveFile(files.FindOpenFile(name), name, SF_CLEAR_MODIFIED | SF_STORED | SF_FORCE)) << name;
    ASSERT_TRUE(files.DBClose());
    // Opens the same path again, so the second set of scores is worked out from what was stored.
    ASSERT_TRUE(files.DBOpen(path.c_str()));
    EXPECT_EQ(scores(), before);
}

}  // namespace
