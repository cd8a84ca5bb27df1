// The translation of window texts on a started core: the edge cases of dialog captions,
// labels and buttons, and the silent report of a missing key-like text.
#include "app/window_texts.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/core/orvix_core.h"
#include "framework/util/session_log.h"
#include "framework/util/titles.h"
#include "tests/app/desktop_root.h"
#include "tests/support/started_core.h"
#include "tests/support/test_env.h"

TEST(WindowTexts, TranslationTable) {
    auto core = std::make_unique<COrvixCore>();
    ASSERT_EQ(testenv::StartCore(*core, testenv::DesktopDataRoot("window-texts")), core.get());
    CTitleTables& titles = core->Titles();
    titles.SetTitle("DLG_STR_OK", "OK", TITLE_PROGRAM);
    titles.SetTitle("DLG_STR_ROWS", "Rows", TITLE_PROGRAM);
    titles.SetTitle("DLG_STR_TWO_LINES", "Shown line\nhidden line", TITLE_PROGRAM);
    titles.SetTitle("DLG_STR_USERS", "Program text", TITLE_PROGRAM);
    titles.SetTitle("DLG_STR_USERS", "User text", TITLE_USER);
    const struct {
        const char* text;
        const char* shown;
    } cases[] = {
        {"DLG_STR_OK", "OK"},
        {"N&o All", "N&o All"},                    // not a key: stays
        {"NO_SUCH_PREFIX:DLG_STR_ROWS", "Rows"},   // the second key of two joined by a colon
        {"DLG_STR_TWO_LINES", "Shown line"},       // first line only
        {"DLG_STR_USERS", "User text"},            // the user's titles come first
        {"#RD:soils:NO_TITLE_HERE", "NO_TITLE_HERE"},  // remote prefix removed
        {"#RD:soils:DLG_STR_OK", "OK"},
        {"Tab1", "Tab1"},
        {"42", "42"},
        {"", ""},
        {"DLG_STR_MISSING_KEY", "DLG_STR_MISSING_KEY"},
    };
    for (const auto& c : cases) EXPECT_EQ(TranslateWindowText(c.text), c.shown) << c.text;
    EXPECT_EQ(TranslateWindowText("DLG_STR_MISSING_KEY"), "DLG_STR_MISSING_KEY");

    const std::string messages = testenv::ReadFile(core->Logs().Path(LOG_MSSG));
    const std::string commands = testenv::ReadFile(core->Logs().Path(LOG_HIST));
    EXPECT_EQ(testenv::CountOf(commands, "ERR_TITLE_NOT_FOUND"), 2u) << "reported once each, silently:\n" << commands;
    EXPECT_NE(messages.find("DLG_STR_MISSING_KEY"), std::string::npos) << messages;
    EXPECT_NE(messages.find("NO_TITLE_HERE"), std::string::npos) << messages;
    for (const char* quiet : {"Tab1", "'42'", "N&amp;o All", "NO_SUCH_PREFIX"})
        EXPECT_EQ(commands.find(quiet), std::string::npos) << quiet << " must not be reported";
    EXPECT_EQ(commands.find("ERR_TITLE_NOT_FOUND' silent"), std::string::npos);
}
