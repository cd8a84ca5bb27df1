// The simple visuals in a real window, driven from outside by tests/app/qt/check_notes.sh: a
// view of a soil laid out with a note field, a picture, a bit picture and a static label, made
// through the view's factory, and the context display of the note open beside it. The script
// types into the note field and presses Enter (read back from the parameter), and reads the
// picture that "Copy bitmap" put on the clipboard with xclip.
// Skipped unless the script runs it (EROVAN2_REAL_WINDOWS).
#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <cstdio>
#include <cstdlib>

#include "app/desktop_notify.h"
#include "app/qt/interface_qt.h"
#include "app/qt/views/attr_view_wnd.h"
#include "app/qt/views/notes_wnd.h"
#include "framework/catalog/attr.h"
#include "framework/catalog/bool_attr.h"
#include "framework/catalog/drawing.h"
#include "framework/core/engine.h"
#include "framework/core/folder.h"
#include "framework/core/orvix_core.h"
#include "framework/core/preferences.h"
#include "framework/core/sub_obj.h"
#include "framework/core/visual_pref.h"
#include "tests/app/qt/script_signal.h"
#include "tests/support/catalog_core.h"

namespace {

// The names here are repeated as plain strings in the body, so a renamed parameter must change in
// both places. NW_SAND takes its d0 from NW_DEPTH and is not placed in the layout; it serves the
// context display.
const char* kCatalog = R"(
  <Objects>
    <Obj Name="NW_SOIL" Ext="nws" Table="nwsoils"/>
  </Objects>
  <Obj Name="NW_SOIL">
    <Flt Name="NW_DEPTH" Unit="U_NONE" d0="3"/>
    <Flt Name="NW_SAND" Unit="U_NONE" d0="NW_DEPTH"/>
    <Str Name="NW_NOTE" Default="plain"/>
    <Pic Name="NW_LOGO"/>
    <Bit Name="NW_BITS"/>
    <Str Name="NW_LABEL" Default=""/>
  </Obj>
)";

// One pass may post further events, such as a layout that asks for a repaint, so twenty passes
// follow each other. No time is waited for: a timer not yet due stays pending.
void Settle() {
    for (int i = 0; i < 20; ++i) QApplication::processEvents();
}

// Output to a pipe is buffered in blocks; without the flush the script could wait for a line while
// the test waits for the script.
void Say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

TEST(RealWindowNotes, SimpleVisualsAndTheContextDisplay) {
    const char* signalDir = std::getenv("EROVAN2_REAL_WINDOWS");
    if (!signalDir) GTEST_SKIP() << "run by check_notes.sh under Xvfb";
    const std::string signalPath = signalDir;
    testenv::CatalogCore catalog(kCatalog);
    ASSERT_TRUE(catalog.Started());
    catalog.core.SetNotifyCallback(DesktopNotify);
    catalog.core.Engine().SetAutocalc(0);
    for (const auto& [key, text] : std::vector<std::pair<const char*, const char*>>{
             {"NW_NOTE", "Field notes"}, {"NW_LOGO", "Emblem"}, {"NW_BITS", "Bit picture"},
             {"NW_LABEL", "A static label, centred and wrapped over its lines"}})
        catalog.core.Titles().Session().Store(key, text);
    CSubObj* soil = catalog.Obj("NW_SOIL", "nwsoils\\Notes");
    ASSERT_NE(soil, nullptr);
    // The cast also checks that a Bit element of the catalog makes a CBitAttr, the class that
    // takes a drawing.
    auto* bits = dynamic_cast<CBitAttr*>(testenv::CatalogCore::Attr(soil, "NW_BITS"));
    ASSERT_NE(bits, nullptr);
    CDrawing drawing;
    drawing.width = 100;
    drawing.height = 200;
    // Both shapes lie inside the 100 by 200 drawing and stay apart: the rectangle ends at y 90,
    // the ellipse begins at 100.
    drawing.shapes = {{DRAW_RECT, {{10, 40}, {60, 90}}, 0, {DRAW_PAINT_DEVICE, 0}, {DRAW_PAINT_COLOUR, 0x3050C0}},
                      {DRAW_ELLIPSE, {{30, 100}, {95, 190}}, 0, {DRAW_PAINT_DEVICE, 0}, {DRAW_PAINT_COLOUR, 0xC08020}}};
    bits->SetDrawing(drawing);
    CAttr::SetStrAt(testenv::CatalogCore::Attr(soil, "NW_NOTE"), "A first line\nand a second", 0, 3, -2, "");

    CFolder& general = *catalog.core.CurrentTemplate()->GetObjectPref("NW_SOIL")->GetFolder("GENERAL");
    // An ASSERT leaves just the function it stands in, so a failed placement ends this lambda and
    // marks the test failed, while the body goes on to the next call.
    auto place = [&](int kind, const char* name, int row, int col, int rows, int cols, unsigned flags) {
        CVisualPref* pref = general.AddParamVisual(kind, name, 2, row, col, 2, 1, 1, 1, flags | VPF_ALWAYS_SHOWN);
        ASSERT_NE(pref, nullptr) << name;
        // The name is taken out and set again over the full area, so that the folder's cells and
        // the preference's RowsRes and ColsRes agree.
        general.RemoveName(name, std::string());
        pref->RowsRes = rows;
        pref->ColsRes = cols;
        ASSERT_TRUE(general.SetArea(name, row, col, rows, cols)) << name;
    };
    // The areas must not overlap: the note takes rows 0 to 3, the picture rows 5 to 8 in columns 0
    // and 1, the label rows 5 to 7 from column 3, the bit picture rows 10 to 24.
    place(VK_MEMO, "NW_NOTE", 0, 0, 4, 6, 0);
    place(VK_PICTURE, "NW_LOGO", 5, 0, 4, 2, 0);
    place(VK_STATIC, "NW_LABEL", 5, 3, 3, 3, 0x400);
    place(kVisualBitPicture, "NW_BITS", 10, 0, 15, 3, 0);

    QWidget window;
    window.setWindowTitle("Erovan2 notes");
    window.resize(1000, 660);
    // Declared after its parent window, the area is destroyed first; the other way round the
    // window would delete a child that lives on the stack.
    QMdiArea area(&window);
    area.setGeometry(0, 0, 1000, 660);
    window.show();
    ASSERT_TRUE(InterfaceInit(window));
    InstallSimpleVisuals();

    auto* view = dynamic_cast<CAttrViewWnd*>(MakeViewWindow(&area, false));
    ASSERT_NE(view, nullptr);
    view->SetObj(soil);
    view->SetFrameTitle();
    view->Frame()->move(0, 0);
    view->InvalidateView();
    Settle();
    // The placeholders are looked up once the events have run; the casts check that each kind got
    // its own class.
    auto* memo = dynamic_cast<CMemo*>(view->FindPlaceholder("NW_NOTE"));
    auto* picture = dynamic_cast<CPicture*>(view->FindPlaceholder("NW_LOGO"));
    ASSERT_NE(memo, nullptr);
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(dynamic_cast<CBitVis*>(view->FindPlaceholder("NW_BITS")), nullptr);
    ASSERT_NE(dynamic_cast<CStaticVis*>(view->FindPlaceholder("NW_LABEL")), nullptr);
    ASSERT_TRUE(picture->RouteToElement(3224));
    Say("LOGO=" + testenv::CatalogCore::Attr(soil, "NW_LOGO")->GetStr(0));

    CAttrContext::SetFocus(testenv::CatalogCore::Attr(soil, "NW_SAND"));
    CContextDlg context(&window);
    context.move(window.mapToGlobal(QPoint(470, 20)));
    context.show();
    Settle();
    Say("SHOWN");
    testenv::WaitForScriptSignal(signalPath + "/step0");

    area.setActiveSubWindow(view->Frame());
    window.activateWindow();
    // Typed keys go to the focused widget of the active window, and with the whole text selected
    // the first key replaces both old lines.
    memo->Edit()->setFocus();
    memo->Edit()->selectAll();
    Settle();
    Say("EDIT_READY");
    testenv::WaitForScriptSignal(signalPath + "/step1");
    Settle();
    Say("NOTE=" + testenv::CatalogCore::Attr(soil, "NW_NOTE")->GetStr(0));
    ASSERT_TRUE(picture->RouteToElement(CMD_COPY_BITMAP));
    Settle();
    Say("COPIED=" + std::to_string(picture->Bitmap().width()) + "x" + std::to_string(picture->Bitmap().height()));
    // Under X11 the program that owns the clipboard hands out its contents, so the test must stay
    // alive until the script has read the picture.
    testenv::WaitForScriptSignal(signalPath + "/step2");
    context.close();
    delete view->Frame();
    Settle();
    // The focus is set through a static call and points at a parameter of this test's soil, so it
    // is cleared before the soil goes.
    CAttrContext::ClearFocus();
    InterfaceDestroy();
}

}  // namespace
