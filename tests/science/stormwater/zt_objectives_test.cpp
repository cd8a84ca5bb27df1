// Objectives and goals through the engine: a goal's option scores over the practices stored in
// a SQLite database (forbidding weights, ties, no option above 0, a practice added with the
// sqlite3 client), the checks of the score inputs on the edit road, the objective of a site's
// main designs, the parent objective of a design's results and the copy of its goals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/core/file_obj.h"
#include "framework/core/file_sys.h"
#include "framework/util/text_helpers.h"
#include "science/stormwater/zt_objectives.h"
#include "science/stormwater/zt_objects.h"
#include "tests/science/stormwater/stormwater_core.h"
#include "tests/science/stormwater/zt_objectives_support.h"
#include "tests/support/message_capture.h"

namespace {

using testenv::PracticeOption;
using testenv::StormwaterCore;
using testenv::Texts;

// A file is named by its table, a backslash and its own name. Option labels hold just the part
// after the backslash, so this practice shows there as fixture-bioretention.
constexpr const char* kBio = "zt-rrat-scms\\fixture-bioretention";
constexpr const char* kImp = "zt-rrat-scms\\fixture-impervious";
// The goal's list of weights, indexed from 0 by characteristic. An option's score is the sum of
// weight times practice score over the characteristics.
constexpr const char* kWeights = "ZT_INFIL_GOAL_CHAR_SCORE_INT";

// These rules are plain functions of their arguments, so the test needs neither a started core nor
// a database.
TEST(ZtObjectiveRules, LabelsWeightsAndTheScoreAtTheMinimumArea) {
    EXPECT_EQ(ZtShortName("zt-rrat-scms\\rain garden"), "rain garden");
    EXPECT_EQ(ZtShortName("loose"), "loose");
    const struct {
        const char* option;
        const char* label;
    } labels[] = {{"", "garden"}, {"  ", "garden"}, {"big", "garden:big"}, {"big ", "garden:big "}, {" ", "garden: "}};
    // An empty name and one of two spaces both leave the bare practice name, while a single space
    // counts as a name and gives "garden: ". Blanks are not trimmed either: "big " keeps its
    // trailing space.
    for (const auto& c : labels) EXPECT_EQ(ZtOptionLabel("garden", c.option), c.label) << "'" << c.option << "'";

    const struct {
        double weight;
        bool forbids;
    } weights[] = {{-99, true}, {-99.0098, true}, {-98.9902, true}, {-99.02, false}, {-98.98, false}, {-4, false}, {0, false}};
    // The forbidding weight is matched with a small tolerance around -99: 0.0098 away still
    // forbids, 0.02 away no longer does. An ordinary negative weight such as -4 just lowers the
    // score.
    for (const auto& c : weights) EXPECT_EQ(ZtForbiddingWeight(c.weight), c.forbids) << c.weight;

    // Half of the full score: 4 for the base 4 and for the base 99 (never 99 x 50 %).
    EXPECT_DOUBLE_EQ(ZtScoreAtMinArea("ZT_INFIL_GOAL_HOW_GET_MIN_PORTION", 4, 0, 0.5), 2);
    EXPECT_DOUBLE_EQ(ZtScoreAtMinArea("ZT_INFIL_GOAL_HOW_GET_MIN_PORTION", 99, 0, 0.5), 2);
    // With this choice the given minimum score 1.5 is returned as it is, and neither the base 4
    // nor the portion 0.5 enters.
    EXPECT_DOUBLE_EQ(ZtScoreAtMinArea("ZT_INFIL_GOAL_HOW_GET_MIN_SCORE", 4, 1.5, 0.5), 1.5);
    // An unknown choice gives 0 rather than falling back to the minimum score or the portion.
    EXPECT_DOUBLE_EQ(ZtScoreAtMinArea("SOMETHING_ELSE", 4, 1.5, 0.5), 0);
}

// Two checks stand behind an edit: the catalog limits, then the input's own validate function. The
// expected message tells which of them refused the text.
TEST(ZtObjectiveChecks, TheScoreInputsTakeOnlyTheirWholeNumbersOnTheEditRoad) {
    StormwaterCore catalog;
    ASSERT_TRUE(catalog.Started());
    testenv::MessageCapture messages;
    CFileObj* objective = catalog.Open("zt-rrat-objectives\\fixture");
    CFileObj* goal = catalog.Open("zt-rrat-goals\\fixture");
    catalog.Run();
    // The limits of the objective's score must reach up to 99, so 5 passes them and is refused by
    // the validate function, while -1 already fails the limits. For the goal's weights it is
    // mirrored: -5 lies within the limits that admit -99, and 5 lies beyond them.
    const struct {
        CSubObj* object;
        const char* name;
        const char* text;
        bool accepted;
        const char* message;
    } cases[] = {
        {objective, "ZT_INFIL_LANDSCAPE_GOAL_SCORE_INT", "99", true, ""},
        {objective, "ZT_INFIL_LANDSCAPE_GOAL_SCORE_INT", "3", true, ""},
        {objective, "ZT_INFIL_LANDSCAPE_GOAL_SCORE_INT", "5", false, "MB_BAD_ZT_INFIL_OBJECTIVE_GOAL_SCORE"},
        {objective, "ZT_INFIL_LANDSCAPE_GOAL_SCORE_INT", "-1", false, "MB_VALUE_DATA_OUT_OF_RANGE_BAIL"},
        {objective, "ZT_INFIL_LANDSCAPE_GOAL_SCORE_INT", "NaN", false, "MB_BAD_ZT_INFIL_OBJECTIVE_GOAL_SCORE"},
        {goal, kWeights, "-99", true, ""},
        {goal, kWeights, "-4", true, ""},
        {goal, kWeights, "-5", false, "MB_BAD_ZT_INFIL_GOAL_CHAR_SCORE"},
        {goal, kWeights, "5", false, "MB_VALUE_DATA_OUT_OF_RANGE_BAIL"},
        {goal, kWeights, "NaN", false, "MB_BAD_ZT_INFIL_GOAL_CHAR_SCORE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " = " + c.text);
        CAttr* attr = StormwaterCore::Param(c.object, c.name);
        // Read anew for each case, because an accepted case changes the value that the next
        // refused one has to leave in place: after "3" is taken, "5" must leave 3.
        const std::string before = attr->GetStr(0);
        // Emptied so that the keys read below come from this case alone.
        messages.asked.clear();
        const int done = attr->DoCmdSetStr(c.text, 0, 0, -2, nullptr);
        EXPECT_EQ(done == 1, c.accepted);
        if (c.accepted) {
            EXPECT_TRUE(messages.Keys().empty());
            EXPECT_EQ(attr->GetFloat(0, 0, kVariantInterval, nullptr), std::stod(c.text));
        } else {
            ASSERT_FALSE(messages.Keys().empty());
            // Just the first message is compared, so a further message after the refusal would not
            // fail the case.
            EXPECT_EQ(messages.Keys().front(), c.message) << "the edit road then tells the refusal";
            EXPECT_EQ(attr->GetStr(0), before) << "a refused text leaves the value";
        }
    }
    // Beyond the catalog limits the edit road refuses first; the checks refuse there too.
    messages.asked.clear();
    // Called directly, the validate functions run without the limits in front of them. The texts
    // -1 and 5, which gave the out of range message above, now bring the functions' own messages.
    EXPECT_EQ(ValidateZtInfilObjectiveGoalScoreInt(StormwaterCore::Param(objective, "ZT_INFIL_LANDSCAPE_GOAL_SCORE_INT"), "-1", 0, 0), 0);
    EXPECT_EQ(ValidateZtInfilGoalCharScoreInt(StormwaterCore::Param(goal, kWeights), "5", 0, 0), 0);
    EXPECT_EQ(messages.Keys(), (std::vector<std::string>{"MB_BAD_ZT_INFIL_OBJECTIVE_GOAL_SCORE", "MB_BAD_ZT_INFIL_GOAL_CHAR_SCORE"}));
}

/// The fixture in a SQLite database, both practices with options scored on two characteristics.
class ZtGoalScores : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, so the message capture ends before the core it was
    // created after.
    StormwaterCore catalog;
    testenv::MessageCapture messages;
    // Kept for the test that changes the database from outside with the sqlite3 client.
    std::string path;
    CFileObj* goal = nullptr;

    // The order matters: the database is opened first so that the practices and the goal are
    // opened from it, and the options are stored before the run that scores them. If an assertion
    // fails here, the test body is skipped but TearDown still runs.
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        path = testenv::OpenFixtureDatabase(catalog);
        // Scores on characteristics 0 and 1 are small 2 and 1, large 3 and 0, the blank option 1
        // and 0. For the impervious practice, x has 0 and 2, y has 1 and 1. Characteristics not
        // listed are stored as 0. The expected lists of the tests below all follow from these
        // numbers.
        testenv::StorePracticeOptions(catalog.Open(kBio), {{"small", {{0, 2}, {1, 1}}}, {"large", {{0, 3}}}, {"  ", {{0, 1}}}});
        testenv::StorePracticeOptions(catalog.Open(kImp), {{"x", {{1, 2}}}, {"y", {{0, 1}, {1, 1}}}});
        goal = catalog.Open("zt-rrat-goals\\fixture");
        // Asked for ahead of the run and the result dropped: the call is made for its effect on
        // the goal, not for the value.
        StormwaterCore::Param(goal, "ZT_INFIL_GOAL_SCM_OPTION_NAME");
        catalog.Run();
    }
    // One test closes the database itself, so this can be the second close in a row.
    void TearDown() override { catalog.core.FileSys().DBClose(); }
    // Changes one weight as a user's edit would. The option list follows at the next
    // catalog.Run(), so several weights can be set before one run.
    void Weigh(int characteristic, const char* weight) { StormwaterCore::Edit(goal, kWeights, weight, characteristic); }
    // One score per listed option, in the same order as the option names.
    std::vector<double> Scores() { return StormwaterCore::Values(goal, "ZT_INFIL_GOAL_SCM_OPTION_SCORE"); }
};

// With both weights 1 the sums are small 2 + 1 = 3, large 3, blank 1, x 2 and y 1 + 1 = 2. They
// are found in the order small, large, blank, x, y, so the tie at 3 puts large before small and
// the tie at 2 puts y before x.
TEST_F(ZtGoalScores, OptionsComeBestFirstWithTiesInReverseOrderOfFinding) {
    ASSERT_EQ(StormwaterCore::Param(goal, kWeights)->GetCount(), 21) << "one weight per characteristic";
    Weigh(0, "1");
    Weigh(1, "1");
    catalog.Run();
    EXPECT_EQ(Texts(goal, "ZT_INFIL_GOAL_SCM_OPTION_NAME"),
              (std::vector<std::string>{"fixture-bioretention:large", "fixture-bioretention:small", "fixture-impervious:y",
                                        "fixture-impervious:x", "fixture-bioretention"}));
    EXPECT_EQ(Scores(), (std::vector<double>{3, 3, 2, 2, 1}));
    // The count attribute holds the row numbers from 1, one per listed option, not a single total.
    EXPECT_EQ(StormwaterCore::Values(goal, "ZT_INFIL_GOAL_NUM_SCM_OPTION_SHOW"), (std::vector<double>{1, 2, 3, 4, 5}));
    // With nothing forbidden the list still has one row, holding an empty text.
    EXPECT_EQ(Texts(goal, "ZT_INFIL_GOAL_DISALLOWED_SCM_NAME"), std::vector<std::string>{""});
}

TEST_F(ZtGoalScores, AForbiddingWeightRemovesEachOptionHavingTheCharacteristic) {
    Weigh(0, "1");
    // Index 1 here is the characteristic that the comment below counts as 2.
    Weigh(1, "-99");
    catalog.Run();
    // small and both options of the impervious practice score characteristic 2; large and the
    // unnamed option score 0 there and are still scored.
    EXPECT_EQ(Texts(goal, "ZT_INFIL_GOAL_SCM_OPTION_NAME"),
              (std::vector<std::string>{"fixture-bioretention:large", "fixture-bioretention"}));
    EXPECT_EQ(Scores(), (std::vector<double>{3, 1}));
    // The list has an entry per removed option, not per practice: small gives the first, x and y
    // give the same practice name twice.
    EXPECT_EQ(Texts(goal, "ZT_INFIL_GOAL_DISALLOWED_SCM_NAME"),
              (std::vector<std::string>{"fixture-bioretention", "fixture-impervious", "fixture-impervious"}));
}

// The first run fills the forbidden list with three entries, so that the second run has something
// to clear.
TEST_F(ZtGoalScores, NoOptionAboveZeroGivesOneEmptyRowAndANewForbiddenList) {
    Weigh(1, "-99");
    catalog.Run();
    ASSERT_EQ(Texts(goal, "ZT_INFIL_GOAL_DISALLOWED_SCM_NAME").size(), 3u);
    // With weight -1 on characteristic 0 and 0 on characteristic 1 the sums are small -2, large
    // -3, blank -1, x 0 and y -1. A sum of exactly 0 is left out as well, so no option remains.
    Weigh(0, "-1");
    Weigh(1, "0");
    catalog.Run();
    EXPECT_EQ(Texts(goal, "ZT_INFIL_GOAL_SCM_OPTION_NAME"), std::vector<std::string>{""});
    // The row kept for an empty list has no score, which reads as NaN and not as 0.
    EXPECT_EQ(StormwaterCore::Param(goal, "ZT_INFIL_GOAL_SCM_OPTION_SCORE")->GetStr(0), "NaN");
    EXPECT_EQ(Texts(goal, "ZT_INFIL_GOAL_DISALLOWED_SCM_NAME"), std::vector<std::string>{""})
        << "the forbidden list of the run before does not stay";
}

TEST_F(ZtGoalScores, AWeightHoldingNoValueCountsNothing) {
    CAttr* weights = StormwaterCore::Param(goal, kWeights);
    // Written directly, since the edit road refuses the text NaN for a weight. A direct write
    // needs the next call to put the functions that depend on the weights on the list for the run.
    weights->SetFloat(kNoValueFloat, 0, 0, kVariantInterval, nullptr);
    weights->AddParamsDepFnsToList(TRIGGER_CHANGE, 0);
    Weigh(1, "1");
    catalog.Run();
    // Just characteristic 1 counts: x 2, y 1, small 1. Large and the blank option come to 0 and
    // drop out, and the tie at 1 is again in reverse order of finding.
    EXPECT_EQ(Texts(goal, "ZT_INFIL_GOAL_SCM_OPTION_NAME"),
              (std::vector<std::string>{"fixture-impervious:x", "fixture-impervious:y", "fixture-bioretention:small"}));
    EXPECT_EQ(Scores(), (std::vector<double>{2, 1, 1}));
}

// The goal itself is not edited after the first run. The new score has to reach it through its
// dependence on the practice's table.
TEST_F(ZtGoalScores, AnEditOfAPracticeScoreRecalculatesTheGoal) {
    Weigh(0, "1");
    catalog.Run();
    ASSERT_EQ(Scores().front(), 3);
    CSubObj* characteristics = testenv::PracticeCharacteristics(catalog.Open(kImp));
    CAttr* table = StormwaterCore::Param(characteristics, "ZT_INFIL_PRACT_CHAR_SCORE_INT");
    // The table is indexed by characteristic, then option, and the edit takes one flat index for
    // the pair. Cell (0, 0) is option x on characteristic 0, which rises from 0 to 4 and passes
    // large with its 3.
    ASSERT_EQ(table->DoCmdSetStr("4", table->FlatIndex(0, 0), 0, -2, nullptr), 1);
    catalog.Run();
    EXPECT_EQ(Texts(goal, "ZT_INFIL_GOAL_SCM_OPTION_NAME").front(), "fixture-impervious:x");
    EXPECT_EQ(Scores().front(), 4);
}

TEST_F(ZtGoalScores, APracticeCopiedWithTheSqliteClientIsScoredAfterTheGoalIsRecalculated) {
    if (!testenv::HaveTool("sqlite3")) GTEST_SKIP() << "sqlite3 missing";
    CFileSys& files = catalog.core.FileSys();
    CFileObj* bio = catalog.Open(kBio);
    // The options were stored on the open practice in memory. Saving writes them into the database
    // row, which is what the client copies below.
    ASSERT_TRUE(files.SaveFile(bio, kBio, SF_CLEAR_MODIFIED | SF_STORED | SF_FORCE));
    Weigh(0, "1");
    catalog.Run();
    // Large 3, small 2, and y and the blank option with 1 each; x has 0 on characteristic 0 and is
    // not listed.
    ASSERT_EQ(Texts(goal, "ZT_INFIL_GOAL_SCM_OPTION_NAME").size(), 4u);
    // The row is copied under a new name, and the name inside its data is replaced too, so that
    // both agree. Error output is joined to the normal output and shown if the command fails.
    const testenv::CommandResult copied = testenv::Run(
        "sqlite3 '" + path + "' \"INSERT INTO 'zt-rrat-scms' (path, name, data, date, owner, password, prot) "
        "SELECT path, 'copied', replace(data, 'fixture-bioretention', 'copied'), date, owner, password, prot "
        "FROM 'zt-rrat-scms' WHERE name = 'fixture-bioretention'\" 2>&1");
    ASSERT_EQ(copied.exitCode, 0) << copied.output;
    EXPECT_EQ(Texts(goal, "ZT_INFIL_GOAL_SCM_OPTION_NAME").size(), 4u) << "a stored practice shows only after a recalculation";
    // The insert went past the core, so an edit is needed to make the goal search the practices
    // again. Doubling the weight doubles the scores and keeps their order.
    Weigh(0, "2");
    catalog.Run();
    const std::vector<std::string> labels = Texts(goal, "ZT_INFIL_GOAL_SCM_OPTION_NAME");
    // The copy is found before the fixture's practices, so among equal scores it comes later. Its
    // option "small" scores on the first characteristics, which its reopened table keeps.
    ASSERT_EQ(labels.size(), 5u);
    EXPECT_EQ(labels[1], "fixture-bioretention:small");
    EXPECT_EQ(labels[2], "copied:small");
    EXPECT_EQ(Scores()[2], 4);
}

TEST_F(ZtGoalScores, EveryStoredPracticeIsFoundOnceWithItsShortName) {
    std::vector<CSubObj*> practices;
    std::vector<std::string> names;
    CSubObj* anchor = catalog.Obj("ZT_INFIL_COMP_GOAL_OBJ");
    // The two lists run in parallel: names[i] is the short name of practices[i].
    ZtOpenAllStoredPractices(anchor, practices, names);
    EXPECT_EQ(names, (std::vector<std::string>{"fixture-bioretention", "fixture-impervious"})) << "default is skipped";
    ASSERT_EQ(practices.size(), 2u);
    // Pointers are compared, not contents: a second instance of an open practice would miss the
    // scores edited in memory.
    EXPECT_EQ(practices[0], catalog.Open(kBio)) << "an open practice is reused";
    EXPECT_EQ(practices[1], catalog.Open(kImp));

    std::vector<CSubObj*> none;
    std::vector<std::string> noNames;
    // The search is repeated into fresh lists, so their staying empty shows that nothing was
    // added, although both practices were opened before.
    catalog.core.FileSys().DBClose();
    ZtOpenAllStoredPractices(anchor, none, noNames);
    EXPECT_TRUE(none.empty() && noNames.empty()) << "nothing without a database";
}

/// The fixture's site and objective on the in-memory database.
class ZtSiteObjectives : public ::testing::Test {
protected:
    StormwaterCore catalog;
    CFileObj* site = nullptr;
    CSubObj* design = nullptr;
    CSubObj* results = nullptr;

    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        // The second objective is put in place first, because the tests choose it by name later.
        catalog.File("zt-rrat-objectives\\other");
        site = catalog.Site();
        design = catalog.MainDesign();
        results = StormwaterCore::Sub(design, "ZT_DESIGN_OBJECTIVE_RESULTS_PTR");
        // Asserted here because the tests use the pointer without checking it again.
        ASSERT_NE(results, nullptr);
        StormwaterCore::Param(results, "ZT_DESIGN_OBJECTIVE_GOAL_MIN_AREA");
        catalog.Run();
    }
    // Takes the objective results of a design, not the design itself.
    CAttr* Parent(CSubObj* of) { return StormwaterCore::Param(of, "ZT_DESIGN_OBJECTIVE_PARENT_PTR"); }
    // One entry per main design of the site, in row order.
    std::vector<std::string> Entries() { return Texts(site, "ZT_SITE_DESIGN_COMPL_OBJECTIVE_OBJ_PTR"); }
};

// The choice travels from the site's objective to the entry of each main design, and from there to
// the parent objective of that design's results.
TEST_F(ZtSiteObjectives, TheSiteObjectiveOverwritesEveryMainDesignEntry) {
    StormwaterCore::Edit(site, "ZT_SITE_COMPL_OBJECTIVE_OBJ_PTR", "zt-rrat-objectives\\fixture");
    catalog.Run();
    EXPECT_EQ(Entries(), std::vector<std::string>{"zt-rrat-objectives\\fixture"});
    // The change of the site's objective leaves this index at -999 after the run.
    EXPECT_EQ(StormwaterCore::Values(site, "ZT_SITE_CHANGED_DESIGN_INDEX"), std::vector<double>{-999});
    EXPECT_EQ(Parent(results)->GetStr(0), "zt-rrat-objectives\\fixture");
    EXPECT_FALSE(Parent(results)->CanUserEdit()) << "inside a site the site chooses";

    // The user's own choice for the design is overwritten by the next change of the site's.
    StormwaterCore::Edit(site, "ZT_SITE_DESIGN_COMPL_OBJECTIVE_OBJ_PTR", "zt-rrat-objectives\\other");
    catalog.Run();
    ASSERT_EQ(Entries(), std::vector<std::string>{"zt-rrat-objectives\\other"});
    EXPECT_EQ(Parent(results)->GetStr(0), "zt-rrat-objectives\\other");
    // Set to another value first, so that the -999 checked below must have been written by the
    // next change and is not left over from the first one.
    StormwaterCore::Param(site, "ZT_SITE_CHANGED_DESIGN_INDEX")->SetFloat(-1, 0, 0, kVariantInterval, nullptr);
    // Choosing none counts as a change like any other and overwrites the entry too.
    StormwaterCore::Edit(site, "ZT_SITE_COMPL_OBJECTIVE_OBJ_PTR", "#ENTRY_NONE");
    catalog.Run();
    EXPECT_EQ(Entries(), std::vector<std::string>{"#ENTRY_NONE"});
    EXPECT_EQ(StormwaterCore::Values(site, "ZT_SITE_CHANGED_DESIGN_INDEX"), std::vector<double>{-999});
}

TEST_F(ZtSiteObjectives, AnAddedMainDesignChangesOnlyEntriesHoldingADefaultOrNone) {
    StormwaterCore::Edit(site, "ZT_SITE_COMPL_OBJECTIVE_OBJ_PTR", "zt-rrat-objectives\\fixture");
    catalog.Run();
    StormwaterCore::Edit(site, "ZT_SITE_DESIGN_COMPL_OBJECTIVE_OBJ_PTR", "zt-rrat-objectives\\other");
    catalog.Run();
    CAttr* designs = StormwaterCore::Param(site, "ZT_SITE_MAIN_DESIGN_OBJ_PTR");
    ASSERT_EQ(designs->Insert(1, 1), 1);
    catalog.Run();
    // The inserted row starts as a copy of row 0. It already names an objective, so the site's own
    // is not put in.
    ASSERT_EQ(Entries(), (std::vector<std::string>{"zt-rrat-objectives\\other", "zt-rrat-objectives\\other"}))
        << "a new row copies the row above: a user's choice, which stays";
    // Row 1 is emptied so that the next insert copies none into row 2. The run then fills both
    // rows with the site's objective, while row 0 keeps the user's choice.
    StormwaterCore::Edit(site, "ZT_SITE_DESIGN_COMPL_OBJECTIVE_OBJ_PTR", "#ENTRY_NONE", 1);
    ASSERT_EQ(designs->Insert(2, 1), 1);
    catalog.Run();
    ASSERT_EQ(designs->GetCount(), 3);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"zt-rrat-objectives\\other", "zt-rrat-objectives\\fixture",
                                                   "zt-rrat-objectives\\fixture"}));
    EXPECT_EQ(StormwaterCore::Values(site, "ZT_SITE_CHANGED_DESIGN_INDEX"), std::vector<double>{-999})
        << "set by the change of the site's objective only";
    // The design created for the new row must be linked as well: its results take their parent
    // from entry 2.
    CSubObj* added = StormwaterCore::Sub(designs->GetObj(2), "ZT_DESIGN_OBJECTIVE_RESULTS_PTR");
    EXPECT_EQ(Parent(added)->GetStr(0), "zt-rrat-objectives\\fixture");
}

// The limitations design and the embedded one lie inside the site but are not main designs, so the
// site's objective does not reach them, and the user cannot choose one there either.
TEST_F(ZtSiteObjectives, LimitationsEmbeddedAndOutsideDesignsGetTheirOwnParent) {
    StormwaterCore::Edit(site, "ZT_SITE_COMPL_OBJECTIVE_OBJ_PTR", "zt-rrat-objectives\\fixture");
    CSubObj* limitations = StormwaterCore::MakeSub(site, "ZT_SITE_LIMITATIONS_DESIGN_OBJ_PTR", kZtDesignType);
    CSubObj* inputs = StormwaterCore::Sub(design, "ZT_INFIL_PRACT_LAYER_INPUTS_OBJ_PTR");
    // The embedded design is held as the test makes it, released from the function that builds it.
    inputs->GetAttr("ZT_INFIL_PRACT_NEW_EMBED_INTERNAL_DESIGN_OBJ_PTR", GA_CREATE | GA_THIS_ONLY)->SetCalcFn("");
    CSubObj* embedded = StormwaterCore::MakeSub(inputs, "ZT_INFIL_PRACT_NEW_EMBED_INTERNAL_DESIGN_OBJ_PTR", kZtDesignType);
    CSubObj* standAlone = catalog.StandAloneDesign();
    // The parent attribute of each design is asked for before the run, and the result is dropped.
    for (CSubObj* d : {limitations, embedded, standAlone})
        Parent(StormwaterCore::Sub(d, "ZT_DESIGN_OBJECTIVE_RESULTS_PTR"));
    catalog.Run();
    for (CSubObj* d : {limitations, embedded}) {
        CAttr* parent = Parent(StormwaterCore::Sub(d, "ZT_DESIGN_OBJECTIVE_RESULTS_PTR"));
        EXPECT_NE(parent->GetStr(0).find("ENTRY_NONE"), std::string::npos) << parent->GetStr(0);
        EXPECT_EQ(parent->GetObj(0), nullptr) << "the parent names no objective";
        EXPECT_FALSE(parent->CanUserEdit());
    }
    CAttr* own = Parent(StormwaterCore::Sub(standAlone, "ZT_DESIGN_OBJECTIVE_RESULTS_PTR"));
    EXPECT_TRUE(own->CanUserEdit()) << "outside a site the user chooses";
    // A design file that names the site still has its own choice: its results lie in no site.
    CAttr* named = StormwaterCore::Param(standAlone, "ZT_INFIL_SITE_OBJ_PTR");
    named->StoreStr("zt-rrat-sites\\fixture", 0);
    named->AddParamsDepFnsToList(TRIGGER_CHANGE, 0);
    StormwaterCore::Edit(StormwaterCore::Sub(standAlone, "ZT_DESIGN_OBJECTIVE_RESULTS_PTR"), "ZT_DESIGN_OBJECTIVE_PARENT_PTR",
                         "zt-rrat-objectives\\other");
    catalog.Run();
    // The choice survives the run although the design names a site, so the parent depends on where
    // the results lie and not on the named site.
    EXPECT_EQ(own->GetStr(0), "zt-rrat-objectives\\other");
    EXPECT_TRUE(own->CanUserEdit());
}

TEST_F(ZtSiteObjectives, TheResultsCopyTheGoalsWithTheScoreAtTheMinimumArea) {
    CFileObj* goal = catalog.Open("zt-rrat-goals\\fixture");
    CFileObj* objective = catalog.Open("zt-rrat-objectives\\fixture");
    StormwaterCore::Edit(goal, "ZT_INFIL_GOAL_MIN_AREA", "1000");
    StormwaterCore::Edit(goal, "ZT_INFIL_GOAL_MAX_AREA", "3000");
    StormwaterCore::Edit(site, "ZT_SITE_COMPL_OBJECTIVE_OBJ_PTR", "zt-rrat-objectives\\fixture");
    // The goal's object function shows only the value its choice asks for: each is entered under its choice.
    StormwaterCore::Edit(goal, "ZT_INFIL_GOAL_HOW_GET_MIN", "ZT_INFIL_GOAL_HOW_GET_MIN_PORTION");
    catalog.Run();
    // Entered as a percentage: 50 is the portion 0.5 in the calculation.
    StormwaterCore::Edit(goal, "ZT_INFIL_GOAL_MIN_SCORE_PORTION", "50");
    // Portion cases: 4 x 0.5 = 2, 99 counts as a full score of 4 and gives 2, and 2 x 0.5 = 1. The
    // last case takes the minimum score of 1.5 directly, whatever the base.
    const struct {
        const char* base;
        const char* how;
        double atMin;
    } cases[] = {
        {"4", "ZT_INFIL_GOAL_HOW_GET_MIN_PORTION", 2},
        {"99", "ZT_INFIL_GOAL_HOW_GET_MIN_PORTION", 2},
        {"2", "ZT_INFIL_GOAL_HOW_GET_MIN_PORTION", 1},
        {"4", "ZT_INFIL_GOAL_HOW_GET_MIN_SCORE", 1.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("base ") + c.base + ", " + c.how);
        StormwaterCore::Edit(objective, "ZT_INFIL_LANDSCAPE_GOAL_SCORE_INT", c.base);
        StormwaterCore::Edit(goal, "ZT_INFIL_GOAL_HOW_GET_MIN", c.how);
        catalog.Run();
        // The score can be entered once the run has applied the choice, and a second run carries
        // it into the results.
        if (std::string(c.how) == "ZT_INFIL_GOAL_HOW_GET_MIN_SCORE") {
            StormwaterCore::Edit(goal, "ZT_INFIL_GOAL_MIN_SCORE", "1.5");
            catalog.Run();
        }
        EXPECT_EQ(Texts(results, "ZT_DESIGN_OBJECTIVE_GOAL_PTR"), std::vector<std::string>{"zt-rrat-goals\\fixture"});
        // The base is copied unchanged, so 99 stays 99 here; it counts as 4 just in the score at
        // the minimum area.
        EXPECT_EQ(StormwaterCore::Values(results, "ZT_DESIGN_OBJECTIVE_GOAL_BASE_SCORE"), std::vector<double>{std::stod(c.base)});
        EXPECT_EQ(StormwaterCore::Values(results, "ZT_DESIGN_OBJECTIVE_GOAL_MIN_AREA", "U_FT2"), std::vector<double>{1000});
        EXPECT_EQ(StormwaterCore::Values(results, "ZT_DESIGN_OBJECTIVE_GOAL_MAX_AREA", "U_FT2"), std::vector<double>{3000});
        EXPECT_EQ(StormwaterCore::Values(results, "ZT_DESIGN_OBJECTIVE_GOAL_SCORE_AT_MIN_AREA"), std::vector<double>{c.atMin});
    }
    // Without an objective the copy holds one empty goal.
    StormwaterCore::Edit(site, "ZT_SITE_COMPL_OBJECTIVE_OBJ_PTR", "#ENTRY_NONE");
    catalog.Run();
    // The row of the goal copied before must be gone, and its area must read as no value instead
    // of keeping 1000.
    EXPECT_EQ(Texts(results, "ZT_DESIGN_OBJECTIVE_GOAL_PTR"), std::vector<std::string>{""});
    EXPECT_EQ(StormwaterCore::Param(results, "ZT_DESIGN_OBJECTIVE_GOAL_MIN_AREA")->GetStr(0), "NaN");
}

}  // namespace
