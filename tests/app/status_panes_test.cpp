// The status panes' rules: the width rule (half the bar shared, short texts measured with
// "..."), the texts of the access, template and database panes (a location's user name and
// password never shown), the database bitmaps, the profile menu's limit, and the progress
// control's answers.
#include "app/status_panes.h"

#include <gtest/gtest.h>

#include "framework/util/notify.h"

namespace {

TEST(StatusPanes, WidthsShareHalfTheBar) {
    std::vector<std::string> measured;
    auto measure = [&](const std::string& text) {
        measured.push_back(text);
        return static_cast<int>(text.size()) * 7;
    };
    const std::vector<int> widths = PaneWidths(600, {"a long profile name here", "abc", "db"}, measure);
    ASSERT_EQ(widths.size(), 3u);
    for (int width : widths) EXPECT_LE(width, 100);
    EXPECT_EQ(widths[0], 100);    // 24 characters measure 168: the largest
    EXPECT_EQ(widths[1], 6 * 7);  // "abc..."
    EXPECT_EQ(widths[2], 5 * 7);  // "db..."
    EXPECT_EQ(measured[1], "abc...");
    EXPECT_EQ(measured[2], "db...");
    // A text that measures 0 gets the largest width; five characters go as they are.
    const std::vector<int> zero = PaneWidths(600, {"", "abcde"}, [](const std::string& text) {
        return text == "..." ? 0 : static_cast<int>(text.size()) * 7;
    });
    EXPECT_EQ(zero, (std::vector<int>{150, 35}));
    EXPECT_TRUE(PaneWidths(600, {}, measure).empty());
}

TEST(StatusPanes, TextRules) {
    struct Case {
        const char* what;
        std::string shown;
        std::string expected;
    };
    const Case cases[] = {
        {"Users prefix, no case", AccessPaneText("/HOME/u/Users/Basic.access", "/home/u/Users", false), "Basic"},
        {"Users prefix with a trailing separator", AccessPaneText("/home/u/Users/Basic.xml", "/home/u/Users/", false), "Basic"},
        {"not under Users", AccessPaneText("/elsewhere/Basic.xml", "/home/u/Users", false), "/elsewhere/Basic"},
        {"a folder only sharing a prefix", AccessPaneText("/home/u/UsersX/Basic.xml", "/home/u/Users", false), "/home/u/UsersX/Basic"},
        {"two backslash cuts on update", AccessPaneText("group\\team\\Basic.xml", "", true), "Basic"},
        {"one backslash cut on update", AccessPaneText("team\\Basic.xml", "", true), "Basic"},
        {"no cut without update", AccessPaneText("team\\Basic.xml", "", false), "team\\Basic"},
        {"template without extension", TemplatePaneText("/home/u/Users/My template.xml"), "My template"},
        {"template after a backslash", TemplatePaneText("C:\\Users\\standard.xml"), "standard"},
        {"no template", TemplatePaneText(""), ""},
        {"database without program folder", DatabasePaneText("/opt/Erovan2/Data/quelm.gdb", "/opt/erovan2"), "Data/quelm"},
        {"database elsewhere", DatabasePaneText("/srv/quelm.gdb", "/opt/erovan2"), "/srv/quelm"},
        {"HTTP location without credentials", DatabasePaneText("http://alice:s3cret@127.0.0.1:8080/db/quelm.gdb", "/opt"),
         "http://127.0.0.1:8080/db/quelm"},
        {"pane text after the last backslash", PaneTextAfterBackslash("a\\b\\c"), "c"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.shown, c.expected) << c.what;
    const std::string http = DatabasePaneText("http://alice:s3cret@host/quelm", "");
    EXPECT_EQ(http.find("alice"), std::string::npos);
    EXPECT_EQ(http.find("s3cret"), std::string::npos);
}

TEST(StatusPanes, DatabaseBitmaps) {
    struct Case {
        std::string location;
        bool open;
        bool readOnly;
        unsigned bitmap;
    };
    const Case cases[] = {
        {"", false, false, 6520},        {"/d/quelm.gdb", false, true, 6520},
        {"http://host/db", true, true, 6521}, {"http://host/db", true, false, 6522},
        {"/d/quelm.GDB", true, true, 6523},   {"/d/report.rpt", true, false, 6524},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DatabasePaneBitmap(c.location, c.open, c.readOnly), c.bitmap) << c.location << c.open << c.readOnly;
}

TEST(StatusPanes, ProfileMenuListsTwentyWithTheActiveChecked) {
    std::vector<std::string> names;
    for (int i = 0; i < 25; ++i) names.push_back("profile " + std::to_string(i));
    const std::vector<ProfileMenuItem> items = ProfileMenuItems(names, "profile 3");
    ASSERT_EQ(items.size(), 20u);
    EXPECT_EQ(items.front().id, 3600u);
    EXPECT_EQ(items.back().id, 3619u);
    EXPECT_EQ(items.back().text, "profile 19");
    for (const ProfileMenuItem& item : items) EXPECT_EQ(item.checked, item.text == "profile 3") << item.text;
    EXPECT_TRUE(ProfileMenuItems({}, "x").empty());
}

TEST(StatusPanes, ProgressAnswers) {
    CProgressPane pane;
    auto op = [&](int which, int lower = 0, int upper = 0, int step = 0, bool usable = true) {
        return pane.Apply(NotifyProgress{nullptr, which, lower, upper, step}, usable);
    };
    // Without the control.
    EXPECT_EQ(op(PROGRESS_SET_RANGE, 0, 10), -1);
    EXPECT_EQ(op(PROGRESS_SET_STEP, 0, 0, 2), -1);
    EXPECT_EQ(op(PROGRESS_STEP_IT), 0);
    EXPECT_EQ(op(PROGRESS_DESTROY), -1);
    EXPECT_EQ(op(PROGRESS_CREATE, 0, 10, 4, false), 0);
    EXPECT_FALSE(pane.Exists());
    // With it.
    EXPECT_EQ(op(PROGRESS_CREATE, 2, 10, 4), 1);
    EXPECT_EQ(pane.Position(), 2);
    EXPECT_EQ(op(PROGRESS_STEP_IT), 2);
    EXPECT_EQ(op(PROGRESS_STEP_IT), 6);
    EXPECT_EQ(pane.Position(), 10);
    EXPECT_EQ(op(PROGRESS_SET_STEP, 0, 0, 3), 1);
    EXPECT_EQ(op(PROGRESS_STEP_IT), 10);
    EXPECT_EQ(pane.Position(), 5);  // past the end it starts over
    EXPECT_EQ(op(PROGRESS_SET_RANGE, 0, 4), 1);
    EXPECT_EQ(pane.Position(), 4);
    EXPECT_EQ(op(PROGRESS_DESTROY), 1);
    EXPECT_EQ(op(PROGRESS_DESTROY), -1);
}

}  // namespace
