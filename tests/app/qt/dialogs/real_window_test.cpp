// The small dialogs in real windows, driven from outside by tests/app/qt/check_dialogs.sh: the
// name entry answers what xdotool types, then the insert-control chooser and the About box
// stay open until the script has taken their screenshots and pressed Escape. Skipped unless
// the script runs it (EROVAN2_REAL_WINDOWS set).
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/qt/dialogs/small_dialogs.h"
#include "framework/api/orvix.h"
#include "framework/core/orvix_core.h"
#include "tests/app/desktop_root.h"

namespace {

TEST(RealWindowDialogs, TypedNameInsertControlAndAbout) {
    if (!std::getenv("EROVAN2_REAL_WINDOWS")) GTEST_SKIP() << "run by check_dialogs.sh under Xvfb";
    InstallSmallDialogs();
    auto core = std::make_unique<COrvixCore>();
    core->SetVersionTitles();
    ASSERT_EQ(testenv::StartDesktopCore(*core, testenv::DesktopDataRoot("real-window-dialogs"), {}), core.get())
        << OrvixGetLastError(nullptr);

    const char* name = DialogEnterName("ridge", "STR_RENAME_CLONED_FILE_PROMPT", "STR_RENAME_CLONED_FILE_TITLE");
    std::printf("ENTERED=%s\n", name ? name : "(none)");
    std::fflush(stdout);

    CInsertControlWindow chooser("SLOPE");
    chooser.resize(460, 520);
    // Once open, a pointer parameter is selected so that the screenshot shows its offered types.
    QTimer::singleShot(300, &chooser, [&chooser] {
        for (int row = 0; row < chooser.ParamsList()->count(); ++row) {
            chooser.ParamsList()->setCurrentRow(row);
            if (chooser.DownButton()->isEnabled()) return;
        }
    });
    chooser.DoModal();

    CAboutDlg about;
    about.DoModal();
    core.reset();
}

}  // namespace
