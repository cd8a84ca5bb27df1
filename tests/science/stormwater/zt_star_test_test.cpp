// The STAR test of practices: the storm depths of the depth-duration-frequency table (log-log
// between its durations, never falling with duration), the curve-number runoff against
// published values and its inversion, and through the engine on the fixture's site the apply
// on the edit road (rows, copies, refusals), the retained depths read from the copies, and
// the copies the sqlite3 client finds once they are saved.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/core/file_obj.h"
#include "framework/core/file_sys.h"
#include "framework/util/text_helpers.h"
#include "science/stormwater/zt_star_test.h"
#include "tests/science/stormwater/stormwater_core.h"
#include "tests/science/stormwater/zt_objectives_support.h"
#include "tests/support/message_capture.h"

namespace {

using testenv::StormwaterCore;
using testenv::Texts;

// The expected depths, in inches, pin three behaviours. Between durations the depth is
// interpolated on logarithms: 1.5 h lies ln 1.5 / ln 2 = 0.585 of the way from 1 h to 2 h, so
// 1.089 * (1.270 / 1.089)^0.585 = 1.192, where a straight line would give 1.180. Below 5 minutes
// and above 24 hours the end rows hold, so 3 minutes gives the 5 minute depth and 30 h the 24 h
// depth.
TEST(ZtStarDepth, TheTableGivesItsRowsAndGrowsWithDurationBetweenThem) {
    const struct {
        double hours, months, depth;
    } cases[] = {
        {1, 12, 1.089},        {1.5, 12, 1.192}, {61.0 / 60, 12, 1.093}, {2, 12, 1.270},
        {0.05, 12, 0.317},     {5.0 / 60, 12, 0.317}, {30, 12, 2.573},   {24, 12, 2.573},
        {1.5, 1200, 3.325},    {1, 1200, 3.05},
    };
    // The 3.05 row is given to two decimals only, so it gets half a unit of its last digit as
    // tolerance. The exact comparison holds because both sides come from the same literal.
    for (const auto& c : cases)
        EXPECT_NEAR(StarTestStormDepth(c.hours, c.months), c.depth, c.depth == 3.05 ? 0.005 : 0.001)
            << c.hours << " h, " << c.months << " months";
    for (double months : {3.0, 12.0, 120.0, 1200.0}) {
        // The walk starts at the shortest duration and goes minute by minute to 1440 minutes = 24
        // h, so a drop at a join between two table rows shows as well as one inside an interval.
        // The 1e-12 allows for rounding only.
        double before = StarTestStormDepth(5.0 / 60, months);
        for (int minute = 6; minute <= 1440; ++minute) {
            const double depth = StarTestStormDepth(minute / 60.0, months);
            ASSERT_GE(depth, before - 1e-12) << minute << " min, " << months << " months";
            before = depth;
        }
    }
}

// The runoff is (P - r S)^2 / (P + (1 - r) S) with S = 1000 / CN - 10. For CN 80 and 3 in of rain
// at r = 0.2, S = 2.5 and the runoff is 2.5^2 / 5 = 1.25 in.
TEST(ZtStarRunoff, CurveNumberRunoffMatchesPublishedValuesAndInverts) {
    const struct {
        double cn, depth, runoff;
    } published[] = {{80, 3.0, 1.25}, {90, 3.0, 1.98}, {70, 4.0, 1.33}, {60, 5.0, 1.30}, {80, 5.0, 2.89}};
    for (const auto& c : published)
        EXPECT_NEAR(ZtCurveNumberRunoff(c.depth, c.cn, 0.2), c.runoff, 0.01) << "CN " << c.cn << ", " << c.depth << " in";
    // No runoff at or below the initial abstraction (CN 60: 0.2 S = 1.333 in).
    EXPECT_EQ(ZtCurveNumberRunoff(0.1, 60, 0.2), 0);
    // The depth is built from the same expression as the initial abstraction, to land on the limit
    // itself and not on a rounded 1.333. The next check, at 1.4 in, lies just above it, where the
    // runoff is only about 0.0007 in.
    EXPECT_EQ(ZtCurveNumberRunoff(0.2 * (1000.0 / 60 - 10), 60, 0.2), 0);
    EXPECT_GT(ZtCurveNumberRunoff(1.4, 60, 0.2), 0);
    // A curve number of 0 has no finite S, as 1000 / CN divides by it, so the result is the
    // no-value marker and not a runoff of 0.
    EXPECT_EQ(ZtCurveNumberRunoff(3, 0, 0.2), kNoValueFloat);
    // The ratio changes while S stays 2.5 in: (3 - 0.125)^2 / (3 + 2.375) = 1.538 in.
    EXPECT_NEAR(ZtCurveNumberRunoff(3, 80, 0.05), 1.538, 0.001);

    // For 3 in of rain, S = 5 (P + 2Q - sqrt(4Q^2 + 5PQ)). A runoff of 1.0 gives 5 (5 - sqrt(19))
    // = 3.206 and CN 1000 / 13.206 = 75.73. A runoff of 0 gives S = 15 and CN 40, the lowest
    // result for this depth, and a negative runoff is held at it.
    const struct {
        double runoff, cn;
    } inverted[] = {{1.25, 80.00}, {1.0, 75.73}, {0, 40.00}, {-0.5, 40.00}};
    for (const auto& c : inverted) EXPECT_NEAR(ZtRunoffCurveNumber(3, c.runoff), c.cn, 0.005) << "Qa " << c.runoff;
    EXPECT_NEAR(ZtRunoffCurveNumber(3, ZtCurveNumberRunoff(3, 80, 0.05)), 84.30, 0.005)
        << "the 0.2-ratio curve number of the 0.05-ratio runoff";
    // Without rain no curve number can be derived, so even a runoff of 0 gives the no-value
    // marker.
    EXPECT_EQ(ZtRunoffCurveNumber(0, 0), kNoValueFloat);
}

/// The fixture's site with its STAR test, the stand-alone design as the base design.
class ZtStarApply : public ::testing::Test {
protected:
    StormwaterCore catalog;
    testenv::MessageCapture messages;
    // Both pointers are looked up in SetUp, and the fixture never frees them.
    CSubObj* test = nullptr;
    CSubObj* inputs = nullptr;

    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        test = StormwaterCore::Sub(catalog.Site(), "ZT_SITE_STAR_TEST_OUTPUTS_PTR");
        ASSERT_NE(test, nullptr);
        inputs = StormwaterCore::Sub(test, "STAR_TEST_INPUTS_PTR");
        ASSERT_NE(inputs, nullptr);
        StormwaterCore::Edit(test, "STAR_TEST_BASE_DESIGN_PTR", "zt-rrat-runs\\fixture");
        // Layer limits deep enough for the depth a test types into a copy's area.
        StormwaterCore::StorePracticeMaxDepth(catalog.Open("zt-rrat-scms\\fixture-bioretention"), 36);
        StormwaterCore::StoreFixtureInputs(catalog.StandAloneDesign());
    }
    /// Enters the texts of a list input through the edit road, adding its rows.
    void List(const char* name, const std::vector<std::string>& texts) {
        // Rows are only added, never removed: a list that already has more rows than texts keeps
        // its later entries. A failed ASSERT here leaves List, not the test that called it.
        CAttr* attr = StormwaterCore::Param(inputs, name);
        while (attr->GetCount() < static_cast<int>(texts.size())) ASSERT_EQ(attr->Insert(attr->GetCount(), 1), 1) << name;
        for (size_t i = 0; i < texts.size(); ++i)
            ASSERT_GE(attr->DoCmdSetStr(texts[i].c_str(), static_cast<int>(i), 0, -2, nullptr), 0) << name << " = " << texts[i];
    }
    /// Any change of the apply switch runs the test.
    void Apply() {
        // The switch is set to the opposite of its present value, since writing the same value
        // would be no change. That lets one test call Apply several times and have the test run
        // each time.
        CAttr* apply = StormwaterCore::Param(inputs, "STAR_TEST_INPUTS_OBJ_APPLY_PARAM");
        ASSERT_EQ(apply->DoCmdSetStr(apply->GetInt(0, 0) ? "No" : "Yes", 0, 0, -2, nullptr), 1);
        catalog.Run();
    }
    // This counts the entries of the attribute and does not read its value, so a test without
    // results still reports 1.
    int Rows() { return StormwaterCore::Param(test, "STAR_TEST_NUM_TESTS")->GetCount(); }
    /// No test row: the one default row names no copy.
    bool NoRows() {
        // The count alone can't tell the default row from a single real result, so the copy
        // pointer and the practice name must be blank too.
        return Rows() == 1 && StormwaterCore::Param(test, "STAR_TEST_CLONE_DESIGN_PTR")->GetObj(0) == nullptr &&
               Texts(test, "STAR_TEST_MAN_NAME") == std::vector<std::string>{""};
    }
};

// Two practices, one soil, two durations and three return periods make 12 rows, with the return
// period changing fastest. Row index 10, for example, is the impervious practice (10 >= 6), 2 h
// (10 % 6 = 4) and 12 months (10 % 3 = 1).
TEST_F(ZtStarApply, RowsComeInPracticeSoilDurationReturnPeriodOrder) {
    List("STAR_TEST_INPUTS_SCM_PTR", {"zt-rrat-scms\\fixture-bioretention", "zt-rrat-scms\\fixture-impervious"});
    List("STAR_TEST_INPUTS_SOIL_PTR", {"soils\\fixture silt loam"});
    List("STAR_TEST_INPUTS_STORM_DURATION", {"1", "2"});
    List("STAR_TEST_INPUTS_STORM_RET_PERIOD", {"3", "12", "120"});
    Apply();
    ASSERT_EQ(Rows(), 12);
    EXPECT_TRUE(messages.Keys().empty());
    const std::vector<std::string> practices = Texts(test, "STAR_TEST_MAN_NAME");
    const std::vector<double> hours = StormwaterCore::Values(test, "STAR_TEST_STORM_DURATION", "U_HOURS");
    const std::vector<double> months = StormwaterCore::Values(test, "STAR_TEST_STORM_RET_PERIOD", "U_MONTHS");
    const std::vector<double> depths = StormwaterCore::Values(test, "STAR_TEST_STORM_DEPTH", "U_INCH");
    const std::vector<std::string> controls = Texts(test, "STAR_TEST_CLONE_CONTROLS_PTR");
    const std::vector<std::string> designs = Texts(test, "STAR_TEST_CLONE_DESIGN_PTR");
    for (int j = 0; j < 12; ++j) {
        SCOPED_TRACE("row " + std::to_string(j + 1));
        EXPECT_EQ(practices[static_cast<size_t>(j)], j < 6 ? "zt-rrat-scms\\fixture-bioretention" : "zt-rrat-scms\\fixture-impervious");
        EXPECT_EQ(Texts(test, "STAR_TEST_SOIL_NAME")[static_cast<size_t>(j)], "soils\\fixture silt loam");
        EXPECT_EQ(hours[static_cast<size_t>(j)], j % 6 < 3 ? 1 : 2);
        EXPECT_EQ(months[static_cast<size_t>(j)], (std::vector<double>{3, 12, 120})[static_cast<size_t>(j % 3)]);
        EXPECT_NEAR(depths[static_cast<size_t>(j)], StarTestStormDepth(hours[static_cast<size_t>(j)], months[static_cast<size_t>(j)]), 1e-9);
        // The six storms repeat for the second practice, so rows 0 and 6 must name the same
        // controls file. The count of distinct names after the loop rules out that different
        // storms share one.
        EXPECT_EQ(controls[static_cast<size_t>(j)], controls[static_cast<size_t>(j % 6)]) << "one controls copy per storm";
        CSubObj* copy = StormwaterCore::Param(test, "STAR_TEST_CLONE_DESIGN_PTR")->GetObj(j);
        ASSERT_NE(copy, nullptr);
        // Index 1 is area 2, the area that receives the tested practice.
        EXPECT_EQ(StormwaterCore::Param(copy, "ZT_INFIL_AREA_PRACT_OBJ_PTR")->GetStr(1), practices[static_cast<size_t>(j)]);
        EXPECT_EQ(StormwaterCore::Param(copy, "ZT_INFIL_CNTRL_OBJ_PTR")->GetStr(0), controls[static_cast<size_t>(j)]);
        EXPECT_EQ(StormwaterCore::Values(copy, "ZT_INFIL_AREA_DISCH_AREA_NUM"), (std::vector<double>{2, 0}))
            << "the base design's discharge numbers";
        // The storm is followed from the row's controls file down to its type II object, which
        // shows that the copy itself holds the row's depth and duration and not just the results
        // table.
        CSubObj* storm = StormwaterCore::Sub(catalog.Open(controls[static_cast<size_t>(j)]), "ZT_RRAT_STORM_OBJ_PTR");
        CSubObj* typeII = StormwaterCore::Sub(storm, "ZT_RRAT_STORM_TYPE_II_PTR");
        EXPECT_NEAR(StormwaterCore::Values(typeII, "ZT_RRAT_STORM_TYPE2_DEPTH", "U_INCH")[0], depths[static_cast<size_t>(j)], 1e-9);
        EXPECT_EQ(StormwaterCore::Values(typeII, "ZT_RRAT_STORM_TYPE2_DURATION", "U_HOURS")[0], hours[static_cast<size_t>(j)]);
    }
    EXPECT_EQ(std::set<std::string>(controls.begin(), controls.end()).size(), 6u);
    EXPECT_EQ(std::set<std::string>(designs.begin(), designs.end()).size(), 12u);
    // A search limited to position 0 is a starts-with check; the number after the # is left open.
    EXPECT_EQ(designs[0].rfind("zt-rrat-runs\\tempCloneDesign#", 0), 0u) << designs[0];
    EXPECT_EQ(controls[0].rfind("zt-rrat-controls\\tempCloneDesign#", 0), 0u) << controls[0];
}

TEST_F(ZtStarApply, MissingInputsOrAnUnusableBaseDesignCopyNothing) {
    List("STAR_TEST_INPUTS_SOIL_PTR", {"soils\\fixture silt loam"});
    List("STAR_TEST_INPUTS_STORM_DURATION", {"1"});
    List("STAR_TEST_INPUTS_STORM_RET_PERIOD", {"12"});
    // Both forms of an empty practice entry are tried, and neither may bring up a message, unlike
    // the unusable base design further down.
    for (const char* practice : {"#ENTRY_NONE", ""}) {
        SCOPED_TRACE(std::string("practice '") + practice + "'");
        CAttr* list = StormwaterCore::Param(inputs, "STAR_TEST_INPUTS_SCM_PTR");
        list->StoreStr(practice, 0);
        Apply();
        EXPECT_TRUE(NoRows());
        EXPECT_TRUE(messages.Keys().empty());
    }
    // A base design of one area: no copy, and the message once.
    List("STAR_TEST_INPUTS_SCM_PTR", {"zt-rrat-scms\\fixture-bioretention"});
    CFileObj* single = catalog.File("zt-rrat-runs\\single",
                                    "<Obj>\n<Flt><Name>ZT_INFIL_AREA_NUM</Name><Dims>1</Dims><Data>1</Data></Flt>\n"
                                    "<ObR><Name>ZT_INFIL_CNTRL_OBJ_PTR</Name><Data>'zt-rrat-controls\\fixture'</Data></ObR>\n</Obj>\n");
    ASSERT_NE(single, nullptr);
    StormwaterCore::Edit(test, "STAR_TEST_BASE_DESIGN_PTR", "zt-rrat-runs\\single");
    Apply();
    EXPECT_TRUE(NoRows());
    EXPECT_EQ(messages.Keys(), std::vector<std::string>{"MB_ZT_STAR_TEST_NO_BASE_DESIGN"});
    // NoRows sees only the results table; these two checks show that no copy was left open in the
    // file system either.
    EXPECT_EQ(catalog.core.FileSys().FindOpenFile("zt-rrat-runs\\tempCloneDesign#1"), nullptr);
    EXPECT_EQ(catalog.core.FileSys().FindOpenFile("zt-rrat-controls\\tempCloneDesign#1"), nullptr);
}

TEST_F(ZtStarApply, TheRetainedDepthComesFromTheCopyAndFollowsItsEdits) {
    List("STAR_TEST_INPUTS_SCM_PTR", {"zt-rrat-scms\\fixture-bioretention"});
    List("STAR_TEST_INPUTS_SOIL_PTR", {"soils\\fixture silt loam"});
    List("STAR_TEST_INPUTS_STORM_DURATION", {"1"});
    List("STAR_TEST_INPUTS_STORM_RET_PERIOD", {"12"});
    // The returned attribute is not used: the call asks for the output ahead of the run in Apply,
    // and expectRow reads it afterwards.
    StormwaterCore::Param(test, "STAR_TEST_RETAINED_PORTION");
    Apply();
    ASSERT_EQ(Rows(), 1);
    EXPECT_NEAR(StormwaterCore::Values(test, "STAR_TEST_STORM_DEPTH", "U_INCH")[0], 1.089, 0.001);
    CSubObj* copy = StormwaterCore::Param(test, "STAR_TEST_CLONE_DESIGN_PTR")->GetObj(0);
    ASSERT_NE(copy, nullptr);
    const double depth = StormwaterCore::Values(test, "STAR_TEST_STORM_DEPTH", "U_INCH")[0];
    // Works out the row anew from the copy's net infiltration, capped at the storm depth, and
    // compares it with the stored results. It returns the infiltration so that the values before
    // and after an edit can be compared.
    const auto expectRow = [&] {
        const double infiltrated = StormwaterCore::Values(copy, "ZT_INFIL_NET_INFIL_DEPTH", "U_INCH")[0];
        const double retained = std::min(depth, infiltrated);
        EXPECT_NEAR(StormwaterCore::Values(test, "STAR_TEST_RETAINED_DEPTH", "U_INCH")[0], retained, 1e-9);
        EXPECT_NEAR(StormwaterCore::Values(test, "STAR_TEST_RETAINED_PORTION", "U_FRACTION")[0], retained / depth, 1e-9);
        return infiltrated;
    };
    const double before = expectRow();
    // With an infiltration of 0 the row would match trivially, as both sides would be 0.
    EXPECT_GT(before, 0) << "the copy was computed by the look-up";

    // Object 1 holds the inputs of area 2, and the edit below types 30 into its second depth
    // entry, within the limit of 36 stored by SetUp.
    CSubObj* area2 = StormwaterCore::Param(copy, "ZT_INFIL_PRACT_LAYER_INPUTS_OBJ_PTR")->GetObj(1);
    ASSERT_EQ(StormwaterCore::Param(area2, "ZT_INFIL_PRACT_LAYER_INPUTS_DEPTH_DESIGN")->DoCmdSetStr("30", 1, 0, -2, "U_INCH"), 1) << testing::PrintToString(messages.Keys());
    catalog.Run();
    const double after = expectRow();
    EXPECT_NE(after, before) << "the edit of the copy reran its row";

    // A copy that infiltrates more than the storm retains all of it.
    CAttr* net = copy->GetAttr("ZT_INFIL_NET_INFIL_DEPTH", GA_CREATE | GA_BOUND | GA_THIS_ONLY);
    // The calculation is detached first so that the run can't replace the typed 5 in. The
    // dependents are then queued by hand, and the row becomes min(1.089, 5) = 1.089 in, a portion
    // of 100 %.
    net->SetCalcFn("");
    net->SetFloat(5, 0, 0, kVariantInterval, "U_INCH");
    net->AddParamsDepFnsToList(TRIGGER_CHANGE, 0);
    catalog.Run();
    EXPECT_NEAR(StormwaterCore::Values(test, "STAR_TEST_RETAINED_DEPTH", "U_INCH")[0], depth, 1e-9);
    EXPECT_NEAR(StormwaterCore::Values(test, "STAR_TEST_RETAINED_PORTION", "U_PERCENT")[0], 100, 1e-9);
}

TEST(ZtStarDatabase, TheSqliteClientCountsTheCopiesOnceTheyAreSaved) {
    if (!testenv::HaveTool("sqlite3")) GTEST_SKIP() << "sqlite3 missing";
    StormwaterCore catalog;
    ASSERT_TRUE(catalog.Started());
    const std::string path = testenv::OpenFixtureDatabase(catalog);
    CSubObj* test = StormwaterCore::Sub(catalog.Site(), "ZT_SITE_STAR_TEST_OUTPUTS_PTR");
    CSubObj* inputs = StormwaterCore::Sub(test, "STAR_TEST_INPUTS_PTR");
    StormwaterCore::Edit(test, "STAR_TEST_BASE_DESIGN_PTR", "zt-rrat-runs\\fixture");
    StormwaterCore::Edit(inputs, "STAR_TEST_INPUTS_SCM_PTR", "zt-rrat-scms\\fixture-bioretention");
    StormwaterCore::Edit(inputs, "STAR_TEST_INPUTS_SOIL_PTR", "soils\\fixture silt loam");
    // Only the return period gets a second row, so one practice, one soil and one duration give
    // two tests, each with its own storm and therefore its own controls copy.
    CAttr* periods = StormwaterCore::Param(inputs, "STAR_TEST_INPUTS_STORM_RET_PERIOD");
    ASSERT_EQ(periods->Insert(1, 1), 1);
    StormwaterCore::Edit(inputs, "STAR_TEST_INPUTS_STORM_RET_PERIOD", "12", 0);
    StormwaterCore::Edit(inputs, "STAR_TEST_INPUTS_STORM_RET_PERIOD", "120", 1);
    // The switch comes last, because its change starts the test with the inputs as they then
    // stand.
    StormwaterCore::Edit(inputs, "STAR_TEST_INPUTS_OBJ_APPLY_PARAM", "Yes");
    catalog.Run();
    ASSERT_EQ(StormwaterCore::Param(test, "STAR_TEST_NUM_TESTS")->GetCount(), 2);
    // Counts through a separate sqlite3 process, which sees only what has been committed to the
    // database. The output keeps its line end, hence the "0\n" and "2\n" compared below. The table
    // names contain hyphens and must be quoted.
    const auto count = [&](const char* table) {
        return testenv::Run("sqlite3 '" + path + "' \"SELECT count(*) FROM '" + table + "' WHERE name LIKE 'tempCloneDesign%'\"")
            .output;
    };
    EXPECT_EQ(count("zt-rrat-runs"), "0\n") << "copies reach the database only when saved";
    EXPECT_EQ(count("zt-rrat-controls"), "0\n");
    CFileSys& files = catalog.core.FileSys();
    // Designs and controls are separate files, so each list of names is saved in its own right.
    for (const char* pointer : {"STAR_TEST_CLONE_DESIGN_PTR", "STAR_TEST_CLONE_CONTROLS_PTR"})
        for (const std::string& name : Texts(test, pointer))
            ASSERT_TRUE(files.SaveFile(files.FindOpenFile(name.c_str()), name.c_str(), SF_CLEAR_MODIFIED | SF_STORED | SF_FORCE))
                << name;
    // The counts are taken before DBClose, so the saves must be visible to another client while
    // the engine still has the database open.
    EXPECT_EQ(count("zt-rrat-runs"), "2\n");
    EXPECT_EQ(count("zt-rrat-controls"), "2\n");
    files.DBClose();
}

}  // namespace
