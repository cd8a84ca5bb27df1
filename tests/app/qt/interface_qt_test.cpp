// The widget half of the interface resources on a started core: the interface font is the
// installed DejaVu Sans at the template's font size, the grid metrics follow it, and the
// bitmaps templates name load from "Users" but never from outside it.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QMainWindow>

#include <filesystem>

#include "app/desktop_notify.h"
#include "app/interface_res.h"
#include "app/qt/interface_qt.h"
#include "framework/api/orvix.h"
#include "framework/core/interface_metrics.h"
#include "framework/core/orvix_core.h"
#include "framework/core/preferences.h"
#include "tests/app/desktop_root.h"

namespace {

// Checks, on a started core and a plain main window, that the interface's fonts and grid metrics
// come from the current template and that its bitmap loader stays inside "Users". The fixture
// starts the core, makes sure a template is current and ties the interface to the window. The
// tests then read the results through free functions, which work on process-wide state, so
// TearDown clears that state while the core and the window still exist.
class InterfaceWidgets : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(testenv::StartDesktopCore(core, testenv::DesktopDataRoot("interface-widgets"), {}), &core);
        if (!core.CurrentTemplate()) core.SetDefaultTemplate();
        ASSERT_TRUE(InterfaceInit(window));
    }
    void TearDown() override {
        // The font test has already called this by the time TearDown runs, so a second call has to
        // be harmless.
        InterfaceDestroy();
        CInterface::Get().Reset();
    }
    COrvixCore core;
    QMainWindow window;
};

}  // namespace

TEST_F(InterfaceWidgets, FontsAndMetricsFollowTheTemplatesFontSize) {
    EXPECT_EQ(QFontInfo(InterfaceNormalFont()).family(), "DejaVu Sans") << "the scripts install the face";
    EXPECT_EQ(InterfaceNormalFont().pointSize(), 8);
    EXPECT_TRUE(InterfaceBoldFont().bold());
    const QFontMetrics at8(InterfaceNormalFont(), &window);
    // A cell is twelve average characters wide: an average of 6 pixels would give 72.
    EXPECT_EQ(InterfaceMetricsRecord().cellWidth, 12 * at8.averageCharWidth());
    EXPECT_EQ(InterfaceMetricsRecord().lineHeight, at8.height() + at8.leading() + 1);
    const int width8 = InterfaceMetricsRecord().cellWidth;

    core.CurrentTemplate()->fontSize = 12;
    // The result is 1 while a main window is attached and 0 once InterfaceDestroy has let go of
    // it.
    ASSERT_EQ(InterfaceUpdateFonts(), 1);
    EXPECT_EQ(InterfaceNormalFont().pointSize(), 12);
    EXPECT_GT(InterfaceMetricsRecord().cellWidth, width8);
    EXPECT_EQ(InterfaceGetMetrics(0), InterfaceMetricsRecord().cellWidth) << "the function API reads the same";
    EXPECT_EQ(InterfaceGetFont(), &InterfaceNormalFont());
    InterfaceDestroy();
    EXPECT_EQ(InterfaceUpdateFonts(), 0) << "no main window any more";
    EXPECT_EQ(InterfaceGetFont(), nullptr);
}

TEST_F(InterfaceWidgets, BitmapsLoadFromUsersAndNeverFromOutside) {
    const std::string users = OrvixGetDirectory(&core, "Users");
    std::filesystem::create_directories(users + "/pictures");
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(QString::fromStdString(users + "/pictures/logo.png")));
    // This file really exists beside "Users", so the null pixmap below means the path was refused,
    // not that nothing was found.
    ASSERT_TRUE(image.save(QString::fromStdString(users + "/../outside.png")));
    const QPixmap logo = LoadBitmapRes("pictures/logo.png");
    EXPECT_EQ(logo.width(), 4);
    EXPECT_EQ(logo.height(), 3);
    EXPECT_TRUE(LoadBitmapRes("../outside.png").isNull());
    EXPECT_TRUE(LoadBitmapRes(users + "/pictures/logo.png").isNull()) << "an absolute path is refused";
    EXPECT_TRUE(LoadBitmapRes("missing.png").isNull());
    EXPECT_TRUE(LoadBitmapRes("res://missing.bmp").isNull());
    EXPECT_TRUE(LoadBitmapRes("").isNull());
}
