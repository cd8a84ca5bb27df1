// The main window's caption: built from "STR_APP_TITLE" with the build date and version put
// in, and given again only when the active access profile's name changes.
#include "app/frame_title.h"

#include <gtest/gtest.h>

#include "tests/app/desktop_root.h"

namespace {

TEST(FrameTitle, SetAgainOnlyAfterAnAccessChange) {
    COrvixCore core;
    ASSERT_EQ(testenv::StartDesktopCore(core, testenv::DesktopDataRoot("frame_title"), {}), &core);
    core.Titles().Program().Store("STR_APP_TITLE", "Erovan2 $VERSION$ of $BUILDDATE$");
    core.Titles().Program().Store("#APPVERSION", "2.1");
    core.Titles().Program().Store("#BUILDDATE", "27 Dec");
    CFrameTitle title;
    EXPECT_EQ(title.Update("E2"), std::optional<std::string>("Erovan2 2.1 of 27 Dec"));
    EXPECT_EQ(title.Update("E2"), std::nullopt);  // a template change alone
    core.Titles().Program().Store("#APPVERSION", "2.2");
    EXPECT_EQ(title.Update("E2"), std::nullopt);
    EXPECT_EQ(title.Update("Other_profile"), std::optional<std::string>("Erovan2 2.2 of 27 Dec"));
    EXPECT_EQ(title.Update(""), std::optional<std::string>("Erovan2 2.2 of 27 Dec"));
}

}  // namespace
