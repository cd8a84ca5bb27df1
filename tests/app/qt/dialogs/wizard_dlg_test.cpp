// The introduction and the application's commands on the main frame, on a copy of the
// example database: the tree of types with its preselection, OK with a scripted answer of
// the open dialog opening the chosen profile in a view and writing "IntroObjectType" and
// "template", Cancel changing nothing, an object-type button opening its object, and the
// update handlers through the frame's chain, and print set-up's page dialog. Under Xvfb (check_wizard.sh sets
// EROVAN2_WIZARD_WINDOW to a signal folder) the wizard stays up over the frame for a
// screenshot.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QListWidget>
#include <QMdiArea>
#include <QPageSetupDialog>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

#include "app/app_commands.h"
#include "app/qt/desktop.h"
#include "app/qt/dialogs/wizard_dlg.h"
#include "app/main_menus.h"
#include "app/qt/main_frame.h"
#include "app/qt/views/attr_view_wnd.h"
#include "app/views/view_services.h"
#include "framework/api/orvix.h"
#include "framework/catalog/obj_type.h"
#include "framework/core/file_obj.h"
#include "framework/core/file_sys.h"
#include "framework/core/orvix_core.h"
#include "framework/core/preferences.h"
#include "framework/util/registry.h"
#include "platform/mfc/command_router.h"
#include "tests/app/desktop_root.h"
#include "tests/app/qt/when_modal.h"

namespace {

const char* kProfile = "profiles\\Example data\\Corn, sandy loam over clay, 250 ft (example)";
CMainFrame* g_frame = nullptr;

void WaitForFile(const std::string& path) {
    QEventLoop loop;
    QTimer poll;
    int ticks = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (QFileInfo::exists(QString::fromStdString(path)) || ++ticks > 600) loop.quit();
    });
    poll.start(100);
    loop.exec();
}

class AppCommandsOnFrame : public ::testing::Test {
protected:
    void SetUp() override {
        DesktopInstall();
        root = testenv::DesktopDataRoot("wizard-" +
                                        std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        core = std::make_unique<COrvixCore>();
        ASSERT_EQ(testenv::StartDesktopCore(*core, root, {}), core.get()) << OrvixGetLastError(nullptr);
        frame = std::make_unique<CMainFrame>();
        g_frame = frame.get();
        SetViewFactory([](CSubObj*, bool modal) { return MakeViewWindow(g_frame->MdiArea(), modal); });
        frame->resize(1100, 760);
        frame->show();
        const std::filesystem::path example =
            std::filesystem::path(testenv::LibOrvixPath()).parent_path() / "example" / "example.gdb";
        if (!std::filesystem::exists(example)) GTEST_SKIP() << "no example database";
        database = root + "/example.gdb";
        std::filesystem::copy_file(example, database, std::filesystem::copy_options::overwrite_existing);
        ASSERT_EQ(OrvixDatabaseOpen(OrvixGetDatabase(core.get()), database.c_str()), 1) << OrvixGetLastError(nullptr);
        core->FileSys().SetDialog([this](DbDialogRequest& request) -> std::string {
            if (request.kind != DbDialogRequest::OPEN) return {};
            asked.push_back(request.folder);
            return kProfile;
        });
        RegistryDeleteStr("IntroObjectType");
        RegistryDeleteStr("template");
    }
    void TearDown() override {
        for (CAttrView* view : std::vector<CAttrView*>(CAttrView::Views())) view->DestroyFrame();
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SetViewFactory(nullptr);
        RegistryDeleteStr("IntroObjectType");
        RegistryDeleteStr("template");
        g_frame = nullptr;
        frame.reset();
        core.reset();
    }
    bool Enabled(unsigned id) { return UpdateCommandUI(frame->Chain(), id).enabled; }

    std::string root, database;
    std::vector<std::string> asked;
    std::unique_ptr<COrvixCore> core;
    std::unique_ptr<CMainFrame> frame;
};

TEST_F(AppCommandsOnFrame, TheIntroductionOpensTheChosenTypeAndRemembersIt) {
    ASSERT_NE(core->CurrentTemplate(), nullptr);
    RegistryWriteStr("IntroObjectType", "SOIL");
    {
        CWizardDlg dialog(*core, RegistryReadStr("IntroObjectType"), frame.get());
        QTreeWidgetItem* slope = dialog.ItemOf("SLOPE");
        ASSERT_NE(slope, nullptr);
        ASSERT_NE(slope->parent(), nullptr);
        EXPECT_EQ(slope->parent()->data(0, Qt::UserRole).toString(), "WORKSHEET");
        ASSERT_NE(dialog.ItemOf("MANAGEMENT"), nullptr);
        EXPECT_EQ(dialog.ItemOf("MANAGEMENT")->parent(), slope);
        EXPECT_EQ(dialog.ChosenType(), "SOIL") << "the stored type is preselected";
        EXPECT_EQ(dialog.Templates()->count(), 0) << "no template in Users";
    }

    // Cancel: neither the template nor the registry changes.
    CPreferences* before = core->CurrentTemplate();
    testenv::WhenModal([](QWidget* up) { up->close(); });
    frame->RouteGuarded(CMD_INTRODUCTION);
    EXPECT_EQ(core->CurrentTemplate(), before);
    EXPECT_EQ(RegistryReadStr("IntroObjectType"), "SOIL");
    EXPECT_EQ(RegistryReadStr("template"), "");
    EXPECT_TRUE(asked.empty());

    // OK on SLOPE: the open dialog of the profiles, the chosen one in a view, both values written.
    bool shown = false;
    testenv::WhenModal([&shown](QWidget* up) {
        auto* dialog = dynamic_cast<CWizardDlg*>(up);
        if (!dialog) {
            up->close();
            return;
        }
        shown = true;
        dialog->Tree()->setCurrentItem(dialog->ItemOf("SLOPE"));
        if (const char* signalDir = std::getenv("EROVAN2_WIZARD_WINDOW")) {
            dialog->move(g_frame->geometry().center() - QPoint(dialog->width() / 2, dialog->height() / 2));
            for (int i = 0; i < 5; ++i) QApplication::processEvents();
            std::printf("WIZARD_READY\n");
            std::fflush(stdout);
            WaitForFile(std::string(signalDir) + "/step0");
        }
        dialog->accept();
    });
    frame->RouteGuarded(CMD_INTRODUCTION);
    ASSERT_TRUE(shown);
    EXPECT_EQ(core->CurrentTemplate(), before) << "no template chosen: the current one stays";
    EXPECT_EQ(asked, std::vector<std::string>{ObjTypeFindByName("SLOPE")->GetTable()});
    CFileObj* opened = core->FileSys().FindOpenFile(kProfile);
    ASSERT_NE(opened, nullptr);
    EXPECT_NE(CAttrView::ViewOf(opened), nullptr) << "the chosen profile is shown";
    EXPECT_EQ(RegistryReadStr("IntroObjectType"), "SLOPE");
    EXPECT_EQ(RegistryReadStr("template"), core->CurrentTemplate()->fileName);
    if (std::getenv("EROVAN2_WIZARD_WINDOW")) {
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
        std::printf("PROFILE_READY\n");
        std::fflush(stdout);
        WaitForFile(std::string(std::getenv("EROVAN2_WIZARD_WINDOW")) + "/step1");
    }
}

TEST_F(AppCommandsOnFrame, TheButtonsAndMenuItemsFollowTheDatabaseAndTheViews) {
    EXPECT_TRUE(Enabled(CMD_DB_CHECK));
    EXPECT_FALSE(Enabled(CMD_CLOSE_ALL)) << "no view yet";
    EXPECT_FALSE(Enabled(CMD_IMPORT_OLDER_VERSION));
    EXPECT_FALSE(Enabled(CMD_RECENT_FILE));
    // The profile type's button opens the dialog's choice in a view.
    frame->RouteGuarded(ObjTypeFindByName("SLOPE")->GetButton());
    CFileObj* opened = core->FileSys().FindOpenFile(kProfile);
    ASSERT_NE(opened, nullptr);
    ASSERT_NE(CAttrView::ViewOf(opened), nullptr);
    EXPECT_TRUE(Enabled(CMD_CLOSE_ALL));
    // Close all: the view's frame asked, the profile closed, the item disabled again.
    frame->RouteGuarded(CMD_CLOSE_ALL);
    QApplication::processEvents();
    EXPECT_EQ(core->FileSys().FindOpenFile(kProfile), nullptr);
    EXPECT_FALSE(Enabled(CMD_CLOSE_ALL));
    // The parameter-based graphics switch's check follows its command.
    EXPECT_TRUE(UpdateCommandUI(frame->Chain(), CMD_PARAM_GRAPHICS).checked);
    frame->RouteGuarded(CMD_PARAM_GRAPHICS);
    EXPECT_FALSE(UpdateCommandUI(frame->Chain(), CMD_PARAM_GRAPHICS).checked);
    frame->RouteGuarded(CMD_PARAM_GRAPHICS);
    // Template load with a modified profile open: the closing question stops it before the dialog.
    frame->RouteGuarded(ObjTypeFindByName("SLOPE")->GetButton());
    opened = core->FileSys().FindOpenFile(kProfile);
    ASSERT_NE(opened, nullptr);
    opened->SetModified(true);
    std::vector<std::string> modals;
    testenv::WhenModal([&modals](QWidget* up) {
        modals.push_back(up->metaObject()->className());
        up->close();
    });
    frame->RouteGuarded(CMD_TEMPLATE_LOAD);
    EXPECT_EQ(modals, std::vector<std::string>{"QMessageBox"}) << "the closing message, no file dialog";
    EXPECT_NE(core->FileSys().FindOpenFile(kProfile), nullptr);
    opened->SetModified(false);
    frame->RouteGuarded(CMD_CLOSE_ALL);
    QApplication::processEvents();
    // Print set-up: the page set-up dialog on the program's printer.
    bool pageSetup = false;
    testenv::WhenModal([&pageSetup](QWidget* up) {
        pageSetup = qobject_cast<QPageSetupDialog*>(up) != nullptr;
        up->close();
    });
    frame->RouteGuarded(CMD_PRINT_SETUP);
    EXPECT_TRUE(pageSetup);
    // Without a database the maintenance items go grey.
    ASSERT_TRUE(core->FileSys().DBClose());
    EXPECT_FALSE(Enabled(CMD_DB_CHECK));
    EXPECT_FALSE(Enabled(CMD_START_DATABASE));
    EXPECT_FALSE(Enabled(CMD_FILE_OPEN));
}

}  // namespace
