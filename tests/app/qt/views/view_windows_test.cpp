// The attribute view's window and its frame, offscreen, on a started core: the frame no larger
// than the content and its borders with the size dragged below it remembered, a close that the
// object refuses keeping frame and view, one that it allows taking both once the events run;
// the label area of the three alignments; and a command that throws, reported by the guard.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMdiArea>
#include <QPainter>
#include <QPointer>
#include <memory>
#include <stdexcept>

#include "app/qt/views/attr_view_wnd.h"
#include "app/qt/views/visual_wnd.h"
#include "framework/api/orvix.h"
#include "framework/core/interface_metrics.h"
#include "framework/core/orvix_core.h"
#include "framework/core/sub_obj.h"
#include "framework/core/visual_pref.h"
#include "platform/message_box/message_box.h"
#include "platform/mfc/exception_guard.h"
#include "tests/app/desktop_root.h"

namespace {

// Opens attribute views in an MDI area on a started core and checks their frames, closing, labels
// and command routing. Each test makes its own object and ties a new view to it through Open.
// Closing a frame asks the object's CloseView first, and this class answers IDCANCEL so that the
// window has to stay. TearDown destroys the views that are still listed, and the test that
// replaces the guard's report sets it back itself.
class RefusingObj : public CSubObj {
public:
    using CSubObj::CSubObj;
    int CloseView(int) override { return IDCANCEL; }
};

class ViewWindows : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(testenv::StartDesktopCore(core, testenv::DesktopDataRoot("view-windows"), {}), &core)
            << OrvixGetLastError(nullptr);
        area.resize(900, 700);
        area.show();
    }
    void TearDown() override {
        // Loops over a copy, because destroying a frame takes its view off the live list and would
        // upset an iteration over the list itself.
        for (CAttrView* view : std::vector<CAttrView*>(CAttrView::Views())) view->DestroyFrame();
        QApplication::processEvents();
    }
    // Makes the window empty and gives it the object afterwards. The view is not handed to the
    // caller to delete: a test closes its frame or leaves that to TearDown.
    CAttrViewWnd* Open(CSubObj* object) {
        auto* view = dynamic_cast<CAttrViewWnd*>(MakeViewWindow(&area, false));
        view->SetObj(object);
        return view;
    }
    COrvixCore core;
    QMdiArea area;
};

TEST_F(ViewWindows, TheFrameStopsAtTheContent) {
    CSubObj object(&core, "SOIL", nullptr, nullptr, 0, OBJC_TOP_LEVEL | OBJC_NO_START_FN);
    CAttrViewWnd* view = Open(&object);
    // The layout's size is the content.
    QApplication::processEvents();
    EXPECT_FALSE(view->NeedsRebuild());
    EXPECT_EQ(view->LayoutSize(), QSize(view->LayoutWidth(), view->LayoutHeight()));
    CChildFrame* frame = view->Frame();
    const QSize largest = frame->LargestSize();
    EXPECT_GT(largest.width(), view->LayoutWidth());
    EXPECT_GT(largest.height(), view->LayoutHeight());
    // Twenty pixels below the limit leave room for a second size, narrow + 10, that is still below
    // it.
    const int narrow = largest.width() - 20, low = largest.height() - 20;
    // The cases run in order on one frame, and width and height are judged apart. A side dragged
    // past the largest size is cut to it and remembered as 0; a side left below it is remembered
    // as dragged. So (narrow, 4000) gives the widths narrow and narrow, but the heights largest
    // and 0.
    struct Case {
        QSize dragged;
        QSize shown;
        int lastWidth, lastHeight;
    } cases[] = {
        {QSize(5000, 4000), largest, 0, 0},
        {QSize(narrow, 4000), QSize(narrow, largest.height()), narrow, 0},
        {QSize(narrow + 10, low), QSize(narrow + 10, low), narrow + 10, low},
    };
    for (const Case& c : cases) {
        frame->resize(c.dragged);
        QApplication::processEvents();
        EXPECT_EQ(frame->size(), c.shown) << c.dragged.width();
        EXPECT_EQ(frame->LastWidth(), c.lastWidth) << c.dragged.width();
        EXPECT_EQ(frame->LastHeight(), c.lastHeight) << c.dragged.height();
    }
}

TEST_F(ViewWindows, CloseGoesThroughTheObject) {
    RefusingObj refusing(&core, "SOIL", nullptr, nullptr, 0, OBJC_TOP_LEVEL | OBJC_NO_START_FN);
    CAttrViewWnd* kept = Open(&refusing);
    QPointer<CChildFrame> keptFrame = kept->Frame();
    keptFrame->close();
    // Gives a deletion posted by the close the chance to run, so a frame that is still there was
    // really kept.
    QApplication::processEvents();
    ASSERT_FALSE(keptFrame.isNull());
    EXPECT_TRUE(keptFrame->isVisible());
    EXPECT_TRUE(CAttrView::IsLive(static_cast<CAttrView*>(kept)));

    CSubObj object(&core, "SOIL", nullptr, nullptr, 0, OBJC_TOP_LEVEL | OBJC_NO_START_FN);
    CAttrViewWnd* closed = Open(&object);
    QPointer<CChildFrame> closedFrame = closed->Frame();
    closedFrame->close();
    EXPECT_FALSE(CAttrView::IsLive(static_cast<CAttrView*>(closed))) << "the view goes at once";
    EXPECT_EQ(object.GetView(), nullptr);
    // Sends only the deferred deletions. No events ran before the two checks above, so the view's
    // end did not wait for them as the frame's does.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closedFrame.isNull()) << "the frame once the events run";
}

TEST_F(ViewWindows, LabelAreasOfTheAlignments) {
    CSubObj object(&core, "SOIL", nullptr, nullptr, 0, OBJC_TOP_LEVEL | OBJC_NO_START_FN);
    CAttrViewWnd* view = Open(&object);
    CVisualPref pref(nullptr);
    pref.HeaderSize = 3;
    const InterfaceMetrics& metrics = InterfaceMetricsRecord();
    // QRect corners are inclusive: with a cell width of 20 the label runs from x = 1 to 3 * 20 - 1
    // = 59, one pixel short of where the fourth cell starts.
    const int w = 3 * metrics.cellWidth - 1, h = metrics.lineHeight - 1;
    // The image is never read; it gives the painter a device to lay out the text on.
    QImage image(400, 100, QImage::Format_RGB32);
    QPainter painter(&image);
    for (int alignment : {CVisual::LABEL_LEFT, CVisual::LABEL_RIGHT, CVisual::LABEL_CENTRED}) {
        auto* visual = new CVisual(view->Canvas());
        visual->SetLabelAlignment(alignment);
        visual->Create(object.GetAttr("ERODIBILITY", GA_CREATE), &pref, view, QRect(0, 0, 250, 40));
        EXPECT_EQ(visual->LabelRect(), QRect(QPoint(1, 1), QPoint(w, h)));
        visual->LayoutLabel(painter);
        EXPECT_FALSE(visual->LabelText().isEmpty());
        if (alignment == CVisual::LABEL_CENTRED) {
            EXPECT_EQ(visual->TextRect().bottom(), h) << "centred text ends at the label's bottom";
        } else {
            // The text lies 4 pixels in from the label's left and right and one pixel lower: 1 + 4
            // = 5 and w - 4 across, 1 + 1 = 2 and h + 1 down.
            EXPECT_EQ(visual->TextRect(), QRect(QPoint(5, 2), QPoint(w - 4, h + 1)));
        }
        visual->DestroyElement();
    }
    // The destroyed visuals may still be waiting for deletion, so that is done while the
    // preference and the object they were created with exist.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

/// What the guard handed to its report.
std::vector<std::string> g_reported;

TEST_F(ViewWindows, AThrowingCommandStaysInsideTheGuard) {
    CSubObj object(&core, "SOIL", nullptr, nullptr, 0, OBJC_TOP_LEVEL | OBJC_NO_START_FN);
    CAttrViewWnd* view = Open(&object);
    auto* visual = new CVisual(view->Canvas());
    // A handler on the visual's own target, so the exception starts inside the routing that the
    // guard surrounds.
    visual->Target().OnCommand(CMD_PARAM_NAME, [] { throw std::runtime_error("broken"); });
    // The list is global and would otherwise keep entries from an earlier run of the test.
    g_reported.clear();
    RGuardReport report;
    report.record = [](const RGuardSite&, std::exception_ptr) {};
    report.report = [](RGuardSite& site, const std::string& arguments) {
        g_reported.push_back(std::string(site.className) + "::" + site.member + " " + site.errorKey + " " +
                             arguments);
    };
    GuardSetReport(report);
    EXPECT_FALSE(visual->RouteToElement(CMD_PARAM_NAME))
        << "the failure is reported, the event counts as handled";
    // The next command still passes through the same visual and adds no report, as the single
    // entry compared below shows.
    EXPECT_TRUE(visual->RouteToElement(CMD_HIGHLIGHT));
    // The lambdas are taken out again, so a later failure is not written to this test's list.
    GuardSetReport({});
    // The entry is built as class, member, error key and arguments, and nID carries the number of
    // the command whose handler threw.
    EXPECT_EQ(
        g_reported,
        (std::vector<std::string>{"CAttrView::OnCmdMsg ERR_EXCEPTION_ONCMDMSG Args nID=1754, nCode=0."}));
}

}  // namespace
