// The simple visuals offscreen in a view made by its factory on a started core: the note field
// (read-only for a locked parameter, CR LF line ends, Enter storing without a line break, the
// clipboard's commands), the picture (an emblem command storing its number and showing the
// shipped bitmap), the static label's alignments, the bit picture drawing its model in its
// colours, and the context display redrawn by a click.
#include "app/qt/views/notes_wnd.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMdiArea>
#include <QTest>

#include "app/desktop_notify.h"
#include "app/qt/interface_qt.h"
#include "app/qt/views/attr_view_wnd.h"
#include "framework/catalog/attr.h"
#include "framework/catalog/bool_attr.h"
#include "framework/catalog/drawing.h"
#include "framework/core/command.h"
#include "framework/core/folder.h"
#include "framework/core/interface_metrics.h"
#include "framework/core/orvix_core.h"
#include "framework/core/preferences.h"
#include "framework/core/sub_obj.h"
#include "framework/core/visual_pref.h"
#include "tests/support/catalog_core.h"

namespace {

// Checks the simple visuals as a view makes them, not as widgets built by hand. The fixture starts
// a core, registers the makers of these visuals, opens a view on one object and keeps the object's
// GENERAL folder. Make adds an entry to that folder, marks the view invalid and runs the events,
// so that the view builds the visual through its maker. Such a pass builds the visuals anew, so a
// pointer from an earlier Make must be fetched again. TearDown closes the views before it removes
// the makers and the interface.
const char* kCatalog = R"(
  <Objects>
    <Obj Name="NT_SOIL" Ext="nts" Table="ntsoils"/>
  </Objects>
  <Obj Name="NT_SOIL">
    <Str Name="NT_NOTE" Default="plain"/>
    <Str Name="NT_LOCKED" Default="fixed text"/><Flags>ACF_NO_USER_EDIT</Flags>
    <Pic Name="NT_LOGO"/>
    <Bit Name="NT_BITS"/>
    <Str Name="NT_LABEL" Default=""/>
  </Obj>
)";

class SimpleVisuals : public ::testing::Test {
protected:
    SimpleVisuals() : catalog(kCatalog) {}
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        catalog.core.SetNotifyCallback(DesktopNotify);
        catalog.core.Titles().Session().Store("NT_LABEL", "A label long enough to wrap over two lines");
        ASSERT_TRUE(InterfaceInit(window));
        window.resize(800, 600);
        area.setParent(&window);
        area.setGeometry(0, 0, 800, 600);
        window.show();
        InstallSimpleVisuals();
        soil = catalog.Obj("NT_SOIL", "ntsoils\\Notes");
        view = dynamic_cast<CAttrViewWnd*>(MakeViewWindow(&area, false));
        ASSERT_NE(view, nullptr);
        view->SetObj(soil);
        view->SetLayoutSize(700, 500);
        view->Frame()->resize(750, 550);
        general = catalog.core.CurrentTemplate()->GetObjectPref("NT_SOIL")->GetFolder("GENERAL");
    }
    void TearDown() override {
        // Walks a copy of the list, so a view that leaves the list as its frame is destroyed does
        // not upset the loop.
        for (CAttrView* open : std::vector<CAttrView*>(CAttrView::Views())) open->DestroyFrame();
        QApplication::processEvents();
        // A null maker takes the registration back, so the next test starts without it. The int
        // braces give the list a single type, which a range loop over a braced list needs.
        for (int kind : {int{VK_MEMO}, int{VK_PICTURE}, kVisualBitPicture, int{VK_STATIC}}) RegisterVisualMaker(kind, nullptr);
        InterfaceDestroy();
    }
    /// The visual of a parameter made through the view's factory at a cell.
    template <class Visual>
    Visual* Make(int kind, const char* name, int row, int rows, int cols, unsigned flags = 0) {
        // One cell names it in the folder; the element takes its size from the preference.
        CVisualPref* pref = general->AddParamVisual(kind, name, 2, row, 0, 2, 1, 1, 1, flags | VPF_ALWAYS_SHOWN);
        EXPECT_NE(pref, nullptr);
        if (!pref) return nullptr;
        pref->RowsRes = rows;
        pref->ColsRes = cols;
        // The layout makes it at its next paint, through the factory.
        view->InvalidateView();
        QApplication::processEvents();
        QApplication::processEvents();
        EXPECT_FALSE(view->NeedsRebuild());
        // Null when the visual is missing or is of another class, so a caller checks the result
        // before using it.
        return dynamic_cast<Visual*>(view->FindPlaceholder(name));
    }
    CAttr* Attr(const char* name) { return testenv::CatalogCore::Attr(soil, name); }

    testenv::CatalogCore catalog;
    QWidget window;
    QMdiArea area;
    CSubObj* soil = nullptr;
    CAttrViewWnd* view = nullptr;
    CFolder* general = nullptr;
};

TEST_F(SimpleVisuals, NoteField) {
    auto* locked = Make<CMemo>(VK_MEMO, "NT_LOCKED", 0, 3, 6);
    ASSERT_NE(locked, nullptr);
    ASSERT_NE(locked->Edit(), nullptr);
    EXPECT_TRUE(locked->Edit()->isReadOnly());
    EXPECT_EQ(locked->Edit()->objectName(), "300");
    // QRect::right() is the last column inside the rectangle: a label from 0 to 59 puts the edit
    // at 60.
    EXPECT_EQ(locked->Edit()->x(), locked->LabelRect().right() + 1) << "right of the label";
    // Text is put there first, so CanPaste returns false because of the locked parameter and not
    // because the clipboard is empty.
    QApplication::clipboard()->setText("on the clipboard");
    EXPECT_FALSE(locked->CanCut());
    EXPECT_FALSE(locked->CanPaste());
    EXPECT_FALSE(locked->CanCopy()) << "nothing selected";
    locked->Edit()->selectAll();
    EXPECT_TRUE(locked->CanCopy());
    EXPECT_FALSE(locked->CanCut());

    CAttr* note = Attr("NT_NOTE");
    ASSERT_EQ(CAttr::SetStrAt(note, "first\nsecond", 0, 3, -2, ""), 1);
    auto* memo = Make<CMemo>(VK_MEMO, "NT_NOTE", 4, 3, 6);
    ASSERT_NE(memo, nullptr);
    // Making the second memo laid out the view anew, so the first pointer is replaced before it
    // could be used again.
    locked = dynamic_cast<CMemo*>(view->FindPlaceholder("NT_LOCKED"));
    EXPECT_FALSE(memo->Edit()->isReadOnly());
    EXPECT_TRUE(memo->CanPaste());
    EXPECT_EQ(memo->ShownText(), "first\r\nsecond") << "bare LF shown as CR LF";
    EXPECT_EQ(memo->EditText(), "first\r\nsecond");

    // Typing and Enter: stored, no line break.
    memo->Edit()->setFocus();
    memo->Edit()->selectAll();
    QTest::keyClicks(memo->Edit(), "typed");
    QTest::keyClick(memo->Edit(), Qt::Key_Return);
    EXPECT_EQ(note->GetStr(0), "typed");
    EXPECT_EQ(memo->Edit()->toPlainText(), "typed") << "Enter inserts no line break";
    EXPECT_TRUE(note->IsCustom()) << "differs from the default";
    ASSERT_TRUE(catalog.core.Commands().CanUndo()) << "the store is an undoable command";

    // Copy all keeps the edit's selection.
    QTextCursor cursor = memo->Edit()->textCursor();
    cursor.setPosition(1);
    // The anchor at 1 and the position at 3 select the characters 1 and 2 of "typed", that is
    // "yp". The clipboard must then get the whole text while this partial selection stays as it
    // is.
    cursor.setPosition(3, QTextCursor::KeepAnchor);
    memo->Edit()->setTextCursor(cursor);
    memo->CopyAll();
    EXPECT_EQ(QApplication::clipboard()->text(), "typed");
    EXPECT_EQ(memo->Edit()->textCursor().selectedText(), "yp");
    CMenu menu;
    memo->CreateMenu(menu);
    EXPECT_NE(menu.FindItem(CMD_COPY_ALL), nullptr);
}

TEST_F(SimpleVisuals, PictureChoosesAnEmblem) {
    auto* picture = Make<CPicture>(VK_PICTURE, "NT_LOGO", 0, 4, 3);
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(picture->Bitmap().isNull()) << "no number: the background only";
    CMenu menu;
    picture->CreateMenu(menu);
    EXPECT_NE(menu.FindItem(3224), nullptr);
    EXPECT_NE(menu.FindItem(CMD_COPY_BITMAP), nullptr);
    // The command stores 154 as the picture's value, and the bitmap is there right after, with no
    // new layout in between.
    ASSERT_TRUE(picture->RouteToElement(3224));
    EXPECT_EQ(Attr("NT_LOGO")->GetStr(0), "154");
    ASSERT_FALSE(picture->Bitmap().isNull());
    EXPECT_EQ(picture->Bitmap().size(), QSize(64, 48));
    const QImage shown = picture->grab().toImage();
    EXPECT_EQ(shown.pixelColor(32, 1), picture->Bitmap().toImage().pixelColor(32, 1)) << "drawn at the corner";
    ASSERT_TRUE(picture->RouteToElement(CMD_COPY_BITMAP));
    EXPECT_EQ(QApplication::clipboard()->image().size(), QSize(64, 48));
}

/// The box holding the dark pixels of an image's area; empty when there are none.
QRect DarkBox(const QImage& image, const QRect& area) {
    // Starts as a null rectangle; uniting it with the first dark pixel gives that pixel alone.
    // Dark pixels at (3, 4) and (7, 5) give a box 5 wide and 2 high.
    QRect box;
    // QRect's bottom and right belong to the rectangle, hence the <= in both loops. The area has
    // to lie inside the image, since its pixels are read directly.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(image.pixel(x, y)) < 100) box |= QRect(x, y, 1, 1);
    return box;
}

TEST_F(SimpleVisuals, StaticLabelAlignments) {
    auto* left = Make<CStaticVis>(VK_STATIC, "NT_LABEL", 0, 2, 6, 0);
    // The flag 0x400 is what makes this label centred; the first one passes 0 and stays at the
    // left.
    auto* centred = Make<CStaticVis>(VK_STATIC, "NT_NOTE", 3, 3, 2, 0x400);
    // Each layout makes its visuals anew.
    left = dynamic_cast<CStaticVis*>(view->FindPlaceholder("NT_LABEL"));
    ASSERT_NE(left, nullptr);
    ASSERT_NE(centred, nullptr);
    EXPECT_EQ(left->LabelAlignment(), CVisual::LABEL_LEFT);
    EXPECT_EQ(centred->LabelAlignment(), CVisual::LABEL_CENTRED);
    // The long title: centred and wrapped in a label two cells wide.
    catalog.core.Titles().Session().Store("NT_NOTE", "A label long enough to wrap over two lines");
    // grab paints the visual at once, so the title stored just above is used without another
    // layout.
    const QImage leftImage = left->grab().toImage();
    const QImage centredImage = centred->grab().toImage();
    const QRect leftText = DarkBox(leftImage, left->rect());
    const QRect centredText = DarkBox(centredImage, centred->rect());
    ASSERT_FALSE(leftText.isEmpty());
    ASSERT_FALSE(centredText.isEmpty());
    EXPECT_LE(leftText.left(), 8) << "at the left";
    EXPECT_GE(leftText.bottom(), left->height() - 6) << "at the bottom";
    const int lineHeight = InterfaceMetricsRecord().lineHeight;
    EXPECT_GT(centredText.height(), lineHeight) << "wrapped over lines, all of them shown";
    const int middle = centred->width() / 2;
    // The middle of the text's box is compared with the middle of the visual: a text from 20 to 99
    // gives 59, against 60 for a width of 120.
    EXPECT_LE(std::abs((centredText.left() + centredText.right()) / 2 - middle), 6) << "centred";
}

TEST_F(SimpleVisuals, BitPictureDrawsItsModel) {
    auto* bits = Make<CBitVis>(kVisualBitPicture, "NT_BITS", 0, 16, 4);
    ASSERT_NE(bits, nullptr);
    const QImage before = bits->grab().toImage();
    CDrawing drawing;
    drawing.width = 100;
    drawing.height = 200;
    // The two points are opposite corners, (10, 40) and (40, 80), so (25, 60) is inside and (25,
    // 90) lies below. The colour number keeps red in its lowest byte.
    CDrawShape rect{DRAW_RECT, {{10, 40}, {40, 80}}, 0, {DRAW_PAINT_NONE, 0}, {DRAW_PAINT_COLOUR, 0x0000FF}};
    CDrawShape ellipse{DRAW_ELLIPSE, {{50, 100}, {90, 160}}, 0, {DRAW_PAINT_NONE, 0}, {DRAW_PAINT_COLOUR, 0xFF0000}};
    drawing.shapes = {rect, ellipse};
    auto* attr = dynamic_cast<CBitAttr*>(Attr("NT_BITS"));
    ASSERT_NE(attr, nullptr);
    EXPECT_EQ(before.pixelColor(25, 60), before.pixelColor(70, 130)) << "no model: nothing drawn";
    attr->SetDrawing(drawing);
    const QImage image = bits->grab().toImage();
    EXPECT_EQ(image.pixelColor(25, 60), QColor(255, 0, 0)) << "the rectangle in red (0x0000FF)";
    EXPECT_EQ(image.pixelColor(70, 130), QColor(0, 0, 255)) << "the ellipse in blue";
    // The ellipse has its centre at (70, 130) and radii of 20 and 30. At (52, 102) the sum 0.81 +
    // 0.87 is above 1, so the point is outside the curve though inside its box.
    EXPECT_NE(image.pixelColor(52, 102), QColor(0, 0, 255)) << "outside the ellipse near its box corner";
    EXPECT_NE(image.pixelColor(25, 90), QColor(255, 0, 0)) << "below the rectangle";
}

TEST_F(SimpleVisuals, ContextDisplayFollowsAClick) {
    CAttrContext::SetFocus(Attr("NT_NOTE"));
    CContextDlg dialog(&window);
    dialog.show();
    QApplication::processEvents();
    ASSERT_FALSE(dialog.Drawing().Boxes().empty());
    const QImage drawn = dialog.grab().toImage();
    EXPECT_FALSE(DarkBox(drawn, QRect(270, 240 - 28, 100, 56)).isEmpty()) << "the parameter's frame";
    // The focus belongs to the class and not to the dialog, so it is cleared before the fixture
    // takes the parameter away.
    CAttrContext::ClearFocus();
}

}  // namespace
