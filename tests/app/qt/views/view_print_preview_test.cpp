// The view's print preview, offscreen, through the view's command table: the preview dialog
// opens modal with its preview widget showing as many pages as the printed PDF has, and once
// closed nothing of it is left; the view stays usable.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <filesystem>

#include "app/qt/views/attr_view_wnd.h"
#include "app/qt/views/print_wnd.h"
#include "app/views/view_commands.h"
#include "framework/api/orvix.h"
#include "framework/core/orvix_core.h"
#include "framework/core/sub_obj.h"
#include "platform/mfc/command_router.h"
#include "tests/app/desktop_root.h"
#include "tests/app/qt/when_modal.h"
#include "tests/support/catalog_core.h"
#include "tests/support/test_env.h"

namespace {

// Prints a SOIL view to a PDF to learn its page count, then routes the preview command and expects
// the same count on screen. The command does not return while its dialog is modal, so a callback
// set up beforehand reads the pages and closes the dialog from inside. The view is updated and
// painted before it is printed. The command hooks are saved before they are replaced and put back
// at the end, since they are not the view's own.
TEST(ViewPrintPreview, ThePreviewShowsThePrintedPagesAndGoesWhenClosed) {
    COrvixCore core;
    const std::string root = testenv::DesktopDataRoot("view-print-preview");
    ASSERT_EQ(testenv::StartDesktopCore(core, root, {}), &core) << OrvixGetLastError(nullptr);
    QMdiArea area;
    area.resize(900, 700);
    area.show();
    CSubObj soil(&core, "SOIL", nullptr, nullptr, 0, OBJC_TOP_LEVEL | OBJC_NO_START_FN);
    auto* view = dynamic_cast<CAttrViewWnd*>(MakeViewWindow(&area, false));
    ASSERT_NE(view, nullptr);
    view->SetObj(&soil);
    view->InitialUpdate();
    QApplication::processEvents();
    view->PaintStep();
    QApplication::processEvents();
    const int printed = PrintViewToPdf(*view, QString::fromStdString(root + "/preview.pdf"));
    ASSERT_GE(printed, 1);

    const ViewCommandHooks kept = ViewCommandHooksInstalled();
    InstallViewCommandWindows();
    RCmdTarget target;
    InstallViewCommands(*view, target);
    RCmdChain chain;
    chain.view = &target;
    ASSERT_TRUE(UpdateCommandUI(chain, CMD_PRINT_PREVIEW).enabled);

    QPointer<QPrintPreviewDialog> shown;
    // Stays -1 when no preview widget is found, which can never equal the printed count of at
    // least 1.
    int pages = -1;
    testenv::WhenModal([&shown, &pages](QWidget* modal) {
        shown = qobject_cast<QPrintPreviewDialog*>(modal);
        if (auto* preview = shown ? shown->findChild<QPrintPreviewWidget*>() : nullptr) {
            // Has the pages made anew, so that the count read next is that of a finished preview.
            preview->updatePreview();
            QApplication::processEvents();
            pages = preview->pageCount();
        }
        // Runs for any modal window, even an unexpected one, because RouteCommand returns only
        // when it closes.
        modal->close();
    });
    RouteCommand(chain, CMD_PRINT_PREVIEW);
    EXPECT_EQ(pages, printed) << "a print preview dialog opened and showed the pages the print has";
    QApplication::processEvents();
    EXPECT_TRUE(shown.isNull()) << "the closed preview is gone";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(CAttrView::IsLive(static_cast<CAttrView*>(view))) << "the view stays";

    SetViewCommandHooks(kept);
    view->DestroyFrame();
    QApplication::processEvents();
}

}  // namespace
