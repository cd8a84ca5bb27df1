// The rotation builder: operations laid into windows, default windows, the corrections with
// their confirmation, the date check that ends, the reset of a management's own builder, the
// clean-up by stored version, and a slope's builder through the engine.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "framework/api/orvix.h"
#include "framework/catalog/science_changes.h"
#include "science/management/rotation_builder.h"
#include "tests/science/management/management_core.h"

namespace {

using testenv::Column;
using testenv::ManagementCore;
using testenv::MessageCapture;

constexpr const char* kList = "ROTATION_BUILDER_MAN_PTRS";

struct Window {
    int start, end;
    bool operator==(const Window& other) const { return start == other.start && end == other.end; }
};

TEST(RotationLayout, OperationsAreLaidForwardBackwardAndSplitIntoTheirWindow) {
    struct Case {
        std::vector<int> days;
        int start, end;
        RotationLayout layout;
        std::vector<int> offsets;
    } cases[] = {
        // The last operation is stretched to the window's end.
        {{100, 150, 300}, 465, 700, RotationLayout::Forward, {365, 365, 400}},
        // Kept relative to the window's end.
        {{100, 150, 300}, 400, 700, RotationLayout::Backward, {400, 400, 400}},
        // A window before the first operation gives no negative offset.
        {{100, 150, 300}, 50, 400, RotationLayout::Forward, {0, 0, 100}},
        // Rows that would pile up at the end keep one day each.
        {{100, 110, 300}, 400, 402, RotationLayout::Forward, {300, 291, 102}},
        // Backward rows that fall before start + k are pushed further by the shortfall.
        {{100, 300, 301}, 500, 502, RotationLayout::Backward, {2, 201, 201}},
        // A split keeps same-day rows a day apart.
        {{100, 100, 150}, 391, 600, RotationLayout::Split, {291, 292, 450}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RotationLayoutOffsets(c.days, c.start, c.end, c.layout), c.offsets)
            << c.start << ".." << c.end << " layout " << static_cast<int>(c.layout);
}

/// A management "managements\\rows" whose own builder lists stored managements.
struct RotationBuilder : testenv::ManagementTest {
    CSubObj* builder = nullptr;
    void SetUp() override {
        testenv::ManagementTest::SetUp();
        builder = ManagementCore::Param(management, "ROTATION_BUILDER_PTR")->GetObj(0);
        ASSERT_NE(builder, nullptr);
    }
    void Stored(const std::string& name, const std::vector<std::string>& days) {
        ASSERT_NE(catalog.Management(name, 20231213, {Column{"Dte", "OP_DATE", days, "U_DAYS"}}), nullptr);
    }
    CAttr* Param(const char* name) { return ManagementCore::Param(builder, name); }
    /// Lists the managements with their windows (stored windows alike unless given).
    void List(const std::vector<std::string>& names, const std::vector<Window>& windows,
              std::vector<Window> stored = {}) {
        if (stored.empty()) stored = windows;
        const int rows = static_cast<int>(names.size());
        Param("NUM_ROTATION_BUILDER_MANS")->SetDimSize(rows);
        for (int i = 0; i < rows; ++i) {
            Param(kList)->SetStr(names[i].c_str(), i, 0, kVariantInterval, nullptr);
            if (i < static_cast<int>(windows.size())) {
                CAttr::SetIntAt(Param("ROT_BUILD_START_DATE"), windows[i].start, i, 0);
                CAttr::SetIntAt(Param("ROT_BUILD_END_DATE"), windows[i].end, i, 0);
                CAttr::SetIntAt(Param("ROT_BUILD_START_DATE_STORE"), stored[i].start, i, 0);
                CAttr::SetIntAt(Param("ROT_BUILD_END_DATE_STORE"), stored[i].end, i, 0);
            }
            Param("ROT_BUILD_CORRECTION_TYPE")->SetStr("ROT_BUILD_CORRECT_TYPE_NONE", i, 0, kVariantInterval, nullptr);
        }
    }
    std::vector<Window> Windows(const char* start = "ROT_BUILD_START_DATE", const char* end = "ROT_BUILD_END_DATE") {
        std::vector<Window> windows;
        for (int i = 0; i < Param(start)->GetCount(); ++i)
            windows.push_back({Param(start)->GetIntAt(i, 0), Param(end)->GetIntAt(i, 0)});
        return windows;
    }
    /// Chooses a correction type on a row as the user does: the row becomes current and the
    /// interlock runs.
    void Correct(int row, const char* type) {
        Param(kList)->SetCurIndex(row, 0, 0);
        Param("ROT_BUILD_CORRECTION_TYPE")->SetStr(type, row, 0, kVariantInterval, nullptr);
        InterlockRotBuildDates(Param("ROT_BUILD_CORRECTION_TYPE"), builder);
    }
};

TEST_F(RotationBuilder, DefaultWindowsFollowTheRowBeforeByWholeYears) {
    Stored("a", {"1", "200"});
    Stored("b", {"100", "300"});
    List({"managements\\a", "managements\\b"}, {{-1, -1}, {-1, -1}});
    Param(kList)->SetCurIndex(0, 0, 0);
    // The first row's previous end counts as day 1: a first operation on day 1 moves a year.
    EXPECT_GT(RotBuildDefaultDates(builder, Param("ROT_BUILD_START_DATE"), Param("ROT_BUILD_END_DATE")), 0);
    EXPECT_EQ(Windows(), (std::vector<Window>{{366, 565}, {830, 1030}}));

    // A row that names no management takes the dates of the row before; the first row 1 and 1.
    List({"managements\\a", "#ENTRY_NONE"}, {{366, 565}, {900, 950}});
    Param(kList)->SetCurIndex(1, 0, 0);
    RotBuildDefaultDates(builder, Param("ROT_BUILD_START_DATE"), Param("ROT_BUILD_END_DATE"));
    EXPECT_EQ(Windows()[1], (Window{366, 565}));
    List({"#entry_none"}, {{900, 950}});
    Param(kList)->SetCurIndex(0, 0, 0);
    RotBuildDefaultDates(builder, Param("ROT_BUILD_START_DATE"), Param("ROT_BUILD_END_DATE"));
    EXPECT_EQ(Windows()[0], (Window{1, 1}));
}

TEST_F(RotationBuilder, ARowWhoseWindowIsUnsetTakesItsOwnWindowWhicheverRowIsCurrent) {
    Stored("corn", {"470", "639"});
    Stored("wheat", {"486", "609"});
    List({"managements\\corn", "managements\\wheat"}, {{0, 0}, {-1, -1}});
    Param(kList)->SetCurIndex(1, 0, 0);
    RotBuildDefaultDates(builder, Param("ROT_BUILD_START_DATE"), Param("ROT_BUILD_END_DATE"));
    EXPECT_EQ(Windows(), (std::vector<Window>{{470, 639}, {851, 974}}));
}

/// Corn and then wheat listed through the function API in a new management's own builder,
/// the rotation applied, with or without a view reading the windows first.
TEST(RotationBuilderApi, TheBuiltRotationDependsNeitherOnTheOrderOfRunsNorOnWhatWasRead) {
    for (const bool windowsRead : {false, true}) {
        SCOPED_TRACE(windowsRead ? "windows read first" : "windows never read");
        ManagementCore catalog;
        ASSERT_TRUE(catalog.Started());
        for (const auto& [name, days] : {std::pair<const char*, std::vector<std::string>>{"corn", {"470", "639"}},
                                         {"wheat", {"486", "609"}}})
            ASSERT_NE(catalog.Management(name, 20231213, {Column{"Dte", "OP_DATE", days, "U_DAYS"}}), nullptr);
        CFileObj* rotation = catalog.File("managements\\rotation");
        ASSERT_NE(rotation, nullptr);
        CSubObj* builder = ManagementCore::Param(rotation, "ROTATION_BUILDER_PTR")->GetObj(0);
        ASSERT_NE(builder, nullptr);
        CEngineBase* engine = OrvixGetEngine(&catalog.core);
        if (windowsRead) {
            ASSERT_NE(ObjGetAttr(builder, "ROT_BUILD_START_DATE"), nullptr);
            ASSERT_NE(ObjGetAttr(builder, "ROT_BUILD_END_DATE"), nullptr);
        }
        MessageCapture::asked.clear();
        CAttr* list = ObjGetAttr(builder, kList);
        ASSERT_EQ(AttrSetStr(list, "managements\\corn", 0, 0, ""), 1);
        ASSERT_EQ(OrvixEngineRun(engine), 1);
        ASSERT_EQ(AttrSetStr(list, "managements\\wheat", 1, 0, ""), 1);
        ASSERT_EQ(OrvixEngineRun(engine), 1);
        ASSERT_EQ(AttrSetStr(ObjGetAttr(builder, "ROT_BUILD_APPLY"), "Yes", 0, 0, ""), 1);
        ASSERT_EQ(OrvixEngineRun(engine), 1);
        EXPECT_EQ(ManagementCore::Ints(rotation, "OP_DATE"), (std::vector<int>{470, 639, 851, 974}));
        EXPECT_EQ(ManagementCore::Value(rotation, "DURATION_IN_MAN", "U_YEARS", 0), 2);
        EXPECT_EQ(ManagementCore::Ints(builder, "ROT_BUILD_START_DATE"), (std::vector<int>{470, 851}));
        EXPECT_EQ(ManagementCore::Ints(builder, "ROT_BUILD_END_DATE"), (std::vector<int>{639, 974}));
        EXPECT_EQ(MessageCapture::Keys(), std::vector<std::string>{});
    }
}

TEST_F(RotationBuilder, ACorrectionOfTheSecondRowMovesItsStartByItsType) {
    Stored("first", {"1", "100"});
    Stored("second", {"50", "120"});
    struct Case {
        const char* type;
        Window previous, current, stored;
        Window expectedPrevious, expectedCurrent;
        std::vector<std::string> keys;
        std::string argument;
    } cases[] = {
        // The whole-year fit keeps a start that is already the first after the row before.
        {"ROT_BUILD_CORRECT_TYPE_YEAR_TO_FIT", {1, 500}, {800, 900}, {800, 900}, {1, 500}, {800, 900}, {}, ""},
        // The shared days 381 to 400 are split: the start moves to 391, the end before to 390.
        {"ROT_BUILD_CORRECT_TYPE_SPLIT_DIFF", {1, 400}, {381, 500}, {381, 500}, {1, 390}, {391, 500},
         {"MB_WANT_CHANGE_MANS_IN_ROT_BUILDER"}, "s 1 + 2"},
        // A gap of 100 days would split 266 days: reported, and the start stays.
        {"ROT_BUILD_CORRECT_TYPE_SPLIT_DIFF", {1, 400}, {500, 600}, {500, 600}, {1, 400}, {500, 600},
         {"MB_BAD_ROT_BUILD_SPLIT_DIFF"}, "266"},
        // A start on the previous end splits 366 days: reported.
        {"ROT_BUILD_CORRECT_TYPE_SPLIT_DIFF", {1, 400}, {400, 600}, {400, 600}, {1, 399}, {400, 600},
         {"MB_BAD_ROT_BUILD_SPLIT_DIFF", "MB_WANT_CHANGE_MANS_IN_ROT_BUILDER"}, "366"},
        // 365 days after the previous end: one day to split, then the fit puts it on the next day.
        {"ROT_BUILD_CORRECT_TYPE_SPLIT_DIFF", {1, 400}, {765, 865}, {765, 865}, {1, 400}, {401, 500},
         {"MB_WANT_CHANGE_MANS_IN_ROT_BUILDER"}, "s 2"},
        {"ROT_BUILD_CORRECT_TYPE_EARLIER_TO_FIT", {1, 400}, {600, 700}, {600, 700}, {1, 400}, {401, 501}, {}, ""},
        // Back on the management's own first operation, whole years past the row before.
        {"ROT_BUILD_CORRECT_TYPE_RETURN_TO_DEFAULT", {1, 400}, {900, 1000}, {900, 1000}, {1, 400}, {415, 515},
         {}, ""},
        // One year early: the end moves back a year, the start slides to keep the span.
        {"ROT_BUILD_CORRECT_TYPE_1_YEAR_EARLY_AND_SLIDE", {1, 400}, {900, 1100}, {900, 1100}, {1, 400},
         {535, 735}, {}, ""},
        // Below the previous start plus its operation count: placed one day after that.
        {"ROT_BUILD_CORRECT_TYPE_1_YEAR_EARLIER", {1, 400}, {200, 300}, {200, 300}, {1, 3}, {4, 104},
         {"MB_WANT_CHANGE_MANS_IN_ROT_BUILDER"}, "s 1"},
        {"ROT_BUILD_CORRECT_TYPE_90_DAY_LATER", {1, 400}, {401, 500}, {401, 500}, {1, 400}, {491, 590}, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " from " + std::to_string(c.current.start));
        ManagementState::Get().Reset();
        MessageCapture::asked.clear();
        MessageCapture::answers = {0, 6};
        if (c.keys.size() == 1 && c.keys[0] == "MB_WANT_CHANGE_MANS_IN_ROT_BUILDER") MessageCapture::answers = {6};
        List({"managements\\first", "managements\\second"}, {c.previous, c.current}, {c.previous, c.stored});
        Correct(1, c.type);
        EXPECT_EQ(Windows(), (std::vector<Window>{c.expectedPrevious, c.expectedCurrent}));
        EXPECT_EQ(MessageCapture::Keys(), c.keys);
        if (!c.keys.empty()) {
            EXPECT_EQ(MessageCapture::asked[0].arg1, c.argument);
        }
        EXPECT_EQ(Windows("ROT_BUILD_START_DATE_STORE", "ROT_BUILD_END_DATE_STORE"), Windows());
    }
}

TEST_F(RotationBuilder, AnEarlierStartCutsTheRowBeforeAsksOnceAndRipplesTheRest) {
    Stored("m0", {"1", "300"});
    Stored("m1", {"40", "340"});
    Stored("m2", {"10", "210"});
    Stored("m3", {"50", "150"});
    const std::vector<std::string> names = {"managements\\m0", "managements\\m1", "managements\\m2",
                                            "managements\\m3"};
    // Row 3 lasts 250 days now and 200 as stored.
    List(names, {{1, 300}, {400, 700}, {710, 960}, {1500, 1600}},
         {{1, 300}, {400, 700}, {710, 910}, {1500, 1600}});
    MessageCapture::answers = {6};
    Correct(2, "ROT_BUILD_CORRECT_TYPE_30_DAY_EARLIER");
    ASSERT_EQ(MessageCapture::Keys(), std::vector<std::string>{"MB_WANT_CHANGE_MANS_IN_ROT_BUILDER"});
    EXPECT_EQ(MessageCapture::asked[0].arg1, "s 2 + 3");
    EXPECT_EQ(MessageCapture::asked[0].type, 4u);
    // Row 4 is rippled back to within a year of row 3's end.
    const std::vector<Window> corrected = {{1, 300}, {400, 679}, {680, 880}, {1135, 1235}};
    EXPECT_EQ(Windows(), corrected);
    EXPECT_EQ(Windows("ROT_BUILD_START_DATE_STORE", "ROT_BUILD_END_DATE_STORE"), corrected);

    // The same rows again: not asked, the answer given stands.
    MessageCapture::asked.clear();
    Correct(2, "ROT_BUILD_CORRECT_TYPE_30_DAY_EARLIER");
    EXPECT_TRUE(MessageCapture::asked.empty());
    EXPECT_EQ(Windows()[2], (Window{650, 850}));

    // No leaves every date as it was.
    ManagementState::Get().Reset();
    List(names, {{1, 300}, {400, 700}, {710, 960}, {1500, 1600}},
         {{1, 300}, {400, 700}, {710, 910}, {1500, 1600}});
    MessageCapture::asked.clear();
    MessageCapture::answers = {7};
    Correct(2, "ROT_BUILD_CORRECT_TYPE_30_DAY_EARLIER");
    EXPECT_EQ(MessageCapture::Keys(), std::vector<std::string>{"MB_WANT_CHANGE_MANS_IN_ROT_BUILDER"});
    EXPECT_EQ(Windows(), (std::vector<Window>{{1, 300}, {400, 700}, {710, 960}, {1500, 1600}}));
}

TEST_F(RotationBuilder, AnEndEditedTooEarlyMovesPastTheOperationsAndAsksForItsRow) {
    Stored("first", {"1", "100"});
    Stored("second", {"50", "60", "120"});
    List({"managements\\first", "managements\\second"}, {{1, 400}, {500, 700}});
    Param(kList)->SetCurIndex(1, 0, 0);
    CAttr::SetIntAt(Param("ROT_BUILD_END_DATE"), 502, 1, 0);
    MessageCapture::answers = {6};
    InterlockRotBuildDates(Param("ROT_BUILD_END_DATE"), builder);
    EXPECT_EQ(Windows()[1], (Window{500, 504}));
    ASSERT_EQ(MessageCapture::Keys(), std::vector<std::string>{"MB_WANT_CHANGE_MANS_IN_ROT_BUILDER"});
    EXPECT_EQ(MessageCapture::asked[0].arg1, "s 2");
}

TEST_F(RotationBuilder, AListWhoseWindowsCannotFitEndsAfterOneCorrectionWithItsMessage) {
    Stored("a", {"1", "300"});
    Stored("b", {"1", "300"});
    Stored("c", {"1", "100"});
    // Rows 1 and 2 overlap; the current row is the third, which a correction cannot mend.
    List({"managements\\a", "managements\\b", "managements\\c"}, {{100, 400}, {300, 600}, {700, 800}});
    Param(kList)->SetCurIndex(2, 0, 0);
    RotBuildCheckDates(builder);
    EXPECT_EQ(MessageCapture::Keys(), std::vector<std::string>{"MB_ROT_BUILD_WINDOWS_DONT_FIT"});
    EXPECT_EQ(MessageCapture::asked[0].arg1, "2");
    EXPECT_FALSE(ManagementState::Get().rotBuildCorrecting);
}

TEST_F(RotationBuilder, ChangingTheManagementsRowsResetsItsOwnBuilder) {
    Stored("a", {"1", "300"});
    List({"managements\\a", "managements\\a"}, {{1, 300}, {400, 700}});
    ASSERT_TRUE(catalog.Vegetation("corn", 56, 200));
    ASSERT_EQ(AttrSetStr(ManagementCore::Param(management, "VEG_PTR"), "vegetations\\corn", 0, 0, ""), 1);
    EXPECT_EQ(Param("NUM_ROTATION_BUILDER_MANS")->GetCount(), 1);
    EXPECT_EQ(Param(kList)->GetStr(0), "#ENTRY_NONE");
    EXPECT_EQ(ManagementCore::Ints(builder, "NUM_ROTATION_BUILDER_MANS"), std::vector<int>{1});
}

TEST_F(RotationBuilder, CombinedRowsFollowTheWindowsAndResetTheCorrections) {
    CAttr* dates = Param("ROT_BUILD_OP_DATE");
    CAttr* operations = Param("ROT_BUILD_OP_PTR");
    CAttr* vegetations = Param("ROT_BUILD_VEG_PTR");
    CAttr* sources = Param("ROT_BUILD_OP_MAN_PTR");
    CAttr* rows = Param("ROT_BUILD_OP_NUM_IN_MAN");
    CAttr* offsets = Param("ROT_BUILD_OP_DATE_OFFSET");
    Stored("a", {"100", "150", "300"});
    Stored("b", {"10", "10", "50"});
    List({"managements\\a", "managements\\b"}, {{465, 700}, {800, 900}});
    Param("ROT_BUILD_CORRECTION_TYPE")->SetStr("ROT_BUILD_CORRECT_TYPE_YEAR_TO_FIT", 0, 0, kVariantInterval, nullptr);
    EXPECT_GT(RotBuildCombineRows(dates, builder, operations, vegetations, sources, rows, offsets), 0);
    // b's two rows on one day land on consecutive days; its last is stretched to the end.
    EXPECT_EQ(ManagementCore::Ints(builder, "ROT_BUILD_OP_DATE"),
              (std::vector<int>{465, 515, 700, 800, 801, 900}));
    EXPECT_EQ(ManagementCore::Ints(builder, "ROT_BUILD_OP_DATE_OFFSET"),
              (std::vector<int>{365, 365, 400, 790, 790, 850}));
    EXPECT_EQ(ManagementCore::Ints(builder, "ROT_BUILD_OP_NUM_IN_MAN"), (std::vector<int>{0, 1, 2, 0, 1, 2}));
    EXPECT_EQ(ManagementCore::Texts(builder, "ROT_BUILD_OP_MAN_PTR"),
              (std::vector<std::string>{"managements\\a", "managements\\a", "managements\\a", "managements\\b",
                                        "managements\\b", "managements\\b"}));
    EXPECT_EQ(ManagementCore::Texts(builder, "ROT_BUILD_CORRECTION_TYPE"),
              (std::vector<std::string>{"ROT_BUILD_CORRECT_TYPE_NONE", "ROT_BUILD_CORRECT_TYPE_NONE"}));

    // An empty list builds nothing and leaves the rows and the correction types.
    List({"#ENTRY_NONE", "managements\\a"}, {{1, 1}, {465, 700}});
    Param("ROT_BUILD_CORRECTION_TYPE")->SetStr("ROT_BUILD_CORRECT_TYPE_SPLIT_DIFF", 1, 0, kVariantInterval, nullptr);
    EXPECT_EQ(RotBuildCombineRows(dates, builder, operations, vegetations, sources, rows, offsets), 0);
    EXPECT_EQ(dates->GetCount(), 6);
    EXPECT_EQ(Param("ROT_BUILD_CORRECTION_TYPE")->GetStr(1), "ROT_BUILD_CORRECT_TYPE_SPLIT_DIFF");
}

TEST_F(RotationBuilder, TheValidationRefusesTheManagementItselfInALongerList) {
    List({"managements\\other", "#ENTRY_NONE"}, {});
    EXPECT_EQ(ValidateRotationBuilderManPtrs(Param(kList), "MANAGEMENTS\\ROWS", 1, 0), 0);
    EXPECT_EQ(MessageCapture::Keys(), std::vector<std::string>{"MB_NO_PARENT_IN_ROT_BUILDER"});
    EXPECT_EQ(ValidateRotationBuilderManPtrs(Param(kList), "managements\\other", 1, 0), 1);
    List({"#ENTRY_NONE"}, {});
    EXPECT_EQ(ValidateRotationBuilderManPtrs(Param(kList), "managements\\rows", 0, 0), 1);
}

/// A text as object XML stores it: each underscore as "&und;".
std::string StoredText(const std::string& text) {
    std::string stored;
    for (char c : text) stored += c == '_' ? std::string("&und;") : std::string(1, c);
    return stored;
}

/// A management stored with a builder of the science version given, whose first row's
/// correction type is "ROT_BUILD_CORRECT_TYPE_YEARS".
std::string StoredWithOldBuilder(ManagementCore& catalog, int science) {
    catalog.Management("listed", 20231213, {Column{"Dte", "OP_DATE", {"100", "200"}, "U_DAYS"}});
    CFileObj* source = catalog.Management("source", 20231213, {Column{"Dte", "OP_DATE", {"100", "200"}, "U_DAYS"}});
    CSubObj* builder = ManagementCore::Param(source, "ROTATION_BUILDER_PTR")->GetObj(0);
    ManagementCore::Param(builder, "NUM_ROTATION_BUILDER_MANS")->SetDimSize(2);
    CAttr* list = ManagementCore::Param(builder, kList);
    list->SetStr("managements\\listed", 0, 0, kVariantInterval, nullptr);
    list->SetStr("managements\\listed", 1, 0, kVariantInterval, nullptr);
    list->SetCustom(true);
    for (int i = 0; i < 2; ++i) {
        CAttr::SetIntAt(ManagementCore::Param(builder, "ROT_BUILD_START_DATE"), 100 + 365 * i, i, 0);
        CAttr::SetIntAt(ManagementCore::Param(builder, "ROT_BUILD_END_DATE"), 200 + 365 * i, i, 0);
    }
    ManagementCore::Param(builder, "ROT_BUILD_CORRECTION_TYPE")
        ->SetStr("ROT_BUILD_CORRECT_TYPE_SPLIT_DIFF", 0, 0, kVariantInterval, nullptr);
    std::string xml;
    source->GetXMLString(xml);
    const std::string science_tag = "<Science>20231213</Science>";
    xml.replace(xml.find(science_tag), science_tag.size(), "<Science>" + std::to_string(science) + "</Science>");
    const std::string stored = StoredText("ROT_BUILD_CORRECT_TYPE_SPLIT_DIFF");
    const size_t type = xml.find(stored);
    if (type != std::string::npos) xml.replace(type, stored.size(), StoredText("ROT_BUILD_CORRECT_TYPE_YEARS"));
    return xml;
}

TEST(RotationBuilderCleanup, StoredBuildersAreCleanedUpByTheirVersion) {
    struct Case {
        int science;
        int rows;
        std::string firstRow;
    } cases[] = {
        {20020411, 1, "#ENTRY_NONE"},
        {20030423, 2, "managements\\listed"},
        {20030602, 2, "managements\\listed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.science);
        ManagementCore catalog;
        ASSERT_TRUE(catalog.Started());
        const std::string xml = StoredWithOldBuilder(catalog, c.science);
        ASSERT_NE(xml.find(StoredText("ROT_BUILD_CORRECT_TYPE_YEARS'")), std::string::npos) << xml;
        CFileObj* loaded = catalog.File("managements\\loaded", xml.c_str());
        ASSERT_NE(loaded, nullptr);
        CSubObj* builder = ManagementCore::Param(loaded, "ROTATION_BUILDER_PTR")->GetObj(0);
        ASSERT_NE(builder, nullptr);
        // The builder's clean-up as the change table runs it on a loaded builder.
        RunAllScienceCleanupFns(builder);
        EXPECT_EQ(ManagementCore::Param(builder, "NUM_ROTATION_BUILDER_MANS")->GetCount(), c.rows) << xml;
        EXPECT_EQ(ManagementCore::Param(builder, kList)->GetStr(0), c.firstRow);
        if (c.rows == 2) {
            EXPECT_EQ(ManagementCore::Param(builder, "ROT_BUILD_CORRECTION_TYPE")->GetStr(0),
                      "ROT_BUILD_CORRECT_TYPE_YEAR_TO_FIT");
        }
    }
}

TEST(RotationBuilderEngine, ASlopeBuilderTakesItsBaseListAndBuildsIncreasingCombinedRows) {
    ManagementCore catalog;
    ASSERT_TRUE(catalog.Started());
    ASSERT_TRUE(catalog.Management("a", 20231213, {Column{"Dte", "OP_DATE", {"100", "250"}, "U_DAYS"}}));
    ASSERT_TRUE(catalog.Management("b", 20231213, {Column{"Dte", "OP_DATE", {"120", "200", "280"}, "U_DAYS"}}));
    CFileObj* base = catalog.Management("base", 20231213, {Column{"Dte", "OP_DATE", {"1"}, "U_DAYS"}});
    ASSERT_NE(base, nullptr);
    CSubObj* baseBuilder = ManagementCore::Param(base, "ROTATION_BUILDER_PTR")->GetObj(0);
    ManagementCore::Param(baseBuilder, "NUM_ROTATION_BUILDER_MANS")->SetDimSize(3);
    CAttr* baseList = ManagementCore::Param(baseBuilder, kList);
    baseList->SetStr("managements\\a", 0, 0, kVariantInterval, nullptr);
    baseList->SetStr("#ENTRY_NONE", 1, 0, kVariantInterval, nullptr);
    baseList->SetStr("managements\\b", 2, 0, kVariantInterval, nullptr);
    CFileObj* slope = catalog.File("profiles\\field");
    ASSERT_NE(slope, nullptr);
    ASSERT_EQ(AttrSetStr(ManagementCore::Param(slope, "MAN_BASE_PTR"), "managements\\base", 0, 0, ""), 1);
    CSubObj* builder = ManagementCore::Param(slope, "SLOPE_ROT_BUILD_SUB_OBJ_PTR")->GetObj(0);
    ASSERT_NE(builder, nullptr);
    ManagementCore::Param(builder, "ROT_BUILD_OP_DATE");
    ManagementCore::Param(builder, "ROT_BUILD_DAYS_SINCE_PREV");
    builder->RunObjFn();
    catalog.Run();
    EXPECT_EQ(ManagementCore::Texts(builder, kList),
              (std::vector<std::string>{"managements\\a", "managements\\b"}));
    EXPECT_EQ(ManagementCore::Param(builder, "HAVE_SET_INITIAL_ROT_BUILD_MANS")->GetInt(0, 0), 1);
    EXPECT_EQ(ManagementCore::Texts(builder, "ROT_BUILD_OP_MAN_PTR"),
              (std::vector<std::string>{"managements\\a", "managements\\a", "managements\\b", "managements\\b",
                                        "managements\\b"}));
    // a from its first operation after day 1; b whole years after a's end.
    EXPECT_EQ(ManagementCore::Ints(builder, "ROT_BUILD_OP_DATE"), (std::vector<int>{100, 250, 485, 565, 645}));
    EXPECT_EQ(ManagementCore::Texts(builder, "ROT_BUILD_CORRECTION_TYPE"),
              (std::vector<std::string>{"ROT_BUILD_CORRECT_TYPE_NONE", "ROT_BUILD_CORRECT_TYPE_NONE"}));
    // Row 0 is measured from the last row's end: the rotation wraps.
    EXPECT_EQ(ManagementCore::Ints(builder, "ROT_BUILD_DAYS_SINCE_PREV"), (std::vector<int>{185, 235}));
}

TEST(RotationBuilderButton, YesPointsTheSlopeAtACopyWhoseBuilderListsTheManagement) {
    ManagementCore catalog;
    ASSERT_TRUE(catalog.Started());
    CFileObj* corn = catalog.Management("corn", 20231213, {Column{"Dte", "OP_DATE", {"1", "200"}, "U_DAYS"}});
    ASSERT_TRUE(catalog.Management("other", 20231213, {Column{"Dte", "OP_DATE", {"1"}, "U_DAYS"}}));
    CFileObj* slope = catalog.Slope("field", {"managements\\corn", "managements\\other", "MANAGEMENTS\\CORN"});
    ASSERT_TRUE(corn && slope);
    CAttr* layers = ManagementCore::Param(slope, "MAN_PTR");
    corn->SetOpenedFrom(slope, layers, 0);
    catalog.core.FileSys().SetDialog([](DbDialogRequest&) { return std::string("corn copy"); });
    MessageCapture::asked.clear();
    MessageCapture::answers = {6};
    EXPECT_GE(ManagementOpenRotationBuilder(corn), 0);
    ASSERT_EQ(MessageCapture::Keys(), std::vector<std::string>{"MB_WANT_REPLACE_OLD_MAN_IN_PROFILE"});
    EXPECT_EQ(MessageCapture::asked[0].arg2, "corn");
    EXPECT_EQ(MessageCapture::asked[0].type, 4u);
    const std::string copy = layers->GetStr(0);
    EXPECT_NE(copy, "managements\\corn");
    EXPECT_EQ(layers->GetStr(2), copy);
    EXPECT_EQ(layers->GetStr(1), "managements\\other");
    CSubObj* copied = catalog.core.FileSys().FindOpenFile(copy.c_str());
    ASSERT_NE(copied, nullptr);
    CSubObj* builder = ManagementCore::Param(copied, "ROTATION_BUILDER_PTR")->GetObj(0);
    ASSERT_NE(builder, nullptr);
    EXPECT_EQ(ManagementCore::Texts(builder, kList), std::vector<std::string>{"managements\\corn"});
    // The first operation on day 1 puts the default window a year on.
    EXPECT_EQ(ManagementCore::Param(builder, "ROT_BUILD_START_DATE")->GetIntAt(0, 0), 366);
    EXPECT_EQ(ManagementCore::Param(builder, "ROT_BUILD_END_DATE")->GetIntAt(0, 0), 565);
}

}  // namespace
