// The grid clipboard without a clipboard: the line checks of the exported C functions, the
// text of a copied block, a paste into selected rows through the paste command (as many rows as
// the text has lines, one Undo for every cell, a redo, refusals while the engine is busy or the
// user may not edit, a first line that does not fit), and the saved commands of a paste group
// read by xmllint.
#include "app/views/clipboard.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "app/desktop_notify.h"
#include "app/views/grid.h"
#include "framework/api/orvix.h"
#include "framework/catalog/attr.h"
#include "framework/catalog/fn_registry.h"
#include "framework/core/command.h"
#include "framework/core/engine.h"
#include "framework/core/orvix_core.h"
#include "framework/core/sub_obj.h"
#include "framework/core/visual_pref.h"
#include "framework/util/session_log.h"
#include "tests/support/catalog_core.h"
#include "tests/support/test_env.h"

namespace {

const char* kCatalog = R"(
  <Objects>
    <Obj Name="SOIL" Ext="sol" Table="soils"/>
  </Objects>
  <Obj Name="SOIL">
    <Flt Name="CB_ROWS" d0="10"/>
    <Flt Name="CB_THREE" d0="3"/>
    <Flt Name="CB_BLOCK" d0="3" d1="3"/>
    <Flt Name="CB_LOCKED" d0="3"/><Flags>ACF_NO_USER_EDIT</Flags>
    <Flt Name="CB_CALC" d0="10" Fn="FN_CB_CALC"/>
  </Obj>
  <CalcFns>
    <Fn Name="FN_CB_CALC" Code="FnClipboardCalc"/>
  </CalcFns>
)";

int FnClipboardCalc(CAttr*, CSubObj*) { return 1; }
ORVIX_REGISTER_FN(FnClipboardCalc);

/// A grid whose clipboard is a string.
class ClipGrid : public CGrid {
public:
    explicit ClipGrid(CAttr* attr) {
        m_attr = attr;
        m_pref = &pref;
        pref.ViewRows = 3;
        pref.ViewCols = 1;
        LinkAttr(attr);
        RecreateCells(0, 0, 62, 3, 1);
    }
    void AdjustSize(int) override {}
    int PutClipboardText(const std::string& text) override {
        ++opened;
        clipboard = text;
        return 0;
    }
    int GetClipboardText(std::string& text) override {
        ++opened;
        text = clipboard;
        return 0;
    }
    /// All rows from first to last selected.
    void SelectRows(int first, int last) {
        CSelection& sel = GridSelection();
        sel.Clear();
        sel.owner = this;
        sel.state = CSelection::ROWS;
        sel.firstRow = first;
        sel.lastRow = last;
    }
    CVisualPref pref{nullptr};
    std::string clipboard = "was here";
    int opened = 0;
};

class GridClipboard : public ::testing::Test {
protected:
    GridClipboard() : catalog(kCatalog) {
        messages.clear();
        catalog.core.SetMessageHook(Hook);
        catalog.core.SetNotifyCallback(DesktopNotify);
    }
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        soil = catalog.Obj("SOIL", "soils\\Default");
    }
    ~GridClipboard() override { GridSelection().Reset(); }
    CAttr* Attr(const char* name) { return testenv::CatalogCore::Attr(soil, name); }
    static void Number(CAttr* attr) {
        for (int i = 0; i < attr->GetSize(); ++i) attr->StoreStr(std::to_string(i).c_str(), i);
    }
    static double Num(CAttr* attr, int index) { return attr->GetFloatAt(index, 70, ""); }
    static int Hook(const char* text, const char*, const char*, int, unsigned, const char*) {
        messages.push_back(text ? text : "");
        return 0;
    }
    testenv::CatalogCore catalog;
    CSubObj* soil = nullptr;
    static inline std::vector<std::string> messages;
};

TEST(ClipboardLines, VerifyAndCount) {
    const char two[] = "1\t2\r\n3\t4";
    const int whole = static_cast<int>(sizeof two);
    struct Verify { const char* text; int length, count, fields, expected; } verify[] = {
        {two, whole, 2, 2, 2},
        {two, whole, 3, 2, 2},       // the end of the text is a line of one field
        {two, whole - 1, 2, 2, 0},   // the zero byte left out of the length
        {"1\t2\r\n", 6, 1, 1, 0},    // a tab in the first line of a one-field paste
        {"3\r\n4\r\n", 7, 5, 1, 5},  // the end of the text counts as further lines
        {"\xC3\xA9\r\n", 5, 1, 1, 1}, // bytes 0x80 to 0xFF are printable
        {"a\x01\r\n", 5, 1, 1, 0},
        {"a", 2, 1, 0, 0},
    };
    for (const Verify& v : verify)
        EXPECT_EQ(ClipboardVerifyLines(v.text, v.length, v.count, v.fields), v.expected) << v.text << " " << v.count;
    EXPECT_EQ(ClipboardVerifyLines(nullptr, 4, 1, 1), 0);

    struct Count { const char* text; int expected; } counts[] = {
        {"1\t2\r\n3\t4", 2}, {"1\r\n", 1}, {"1\n\n2", 2}, {"1\r\r2", 2}, {"1\n\r2\n", 2},
        {"3\r\n4\r\n", 2}, {"", 0}, {"\xC3\xA9", 1}};
    for (const Count& c : counts)
        EXPECT_EQ(ClipboardCountLines(c.text, static_cast<unsigned>(std::char_traits<char>::length(c.text))), c.expected)
            << c.text;
}

TEST_F(GridClipboard, CopyGivesFullPrecisionLinesAndNothingWithoutASelection) {
    CAttr* three = Attr("CB_THREE");
    three->StoreStr("1.23456789012345", 0);
    three->StoreStr("2", 1);
    three->StoreStr("NaN", 2);
    ClipGrid grid(three);
    EXPECT_FALSE(grid.Copy());
    EXPECT_EQ(grid.opened, 0) << "no selection: the clipboard is not even opened";
    EXPECT_EQ(grid.clipboard, "was here");
    grid.SelectRows(2, 0);
    ASSERT_TRUE(grid.Copy());
    EXPECT_EQ(grid.clipboard, three->GetStr(0) + "\r\n" + three->GetStr(1) + "\r\nNaN\r\n");
    EXPECT_NE(grid.clipboard.find("1.2345678901234"), std::string::npos) << grid.clipboard;

    CAttr* block = Attr("CB_BLOCK");
    Number(block);
    ClipGrid blockGrid(block);
    blockGrid.SelectCell(0, 0);
    blockGrid.ExtendSel(1, 2);
    ASSERT_TRUE(blockGrid.Copy());
    EXPECT_EQ(blockGrid.clipboard, ClipboardBlockText(block, 0, 1, 0, 2));
    EXPECT_EQ(blockGrid.clipboard, block->GetStr(0) + "\t" + block->GetStr(3) + "\t" + block->GetStr(6) + "\r\n" +
                                       block->GetStr(1) + "\t" + block->GetStr(4) + "\t" + block->GetStr(7) + "\r\n");
}

TEST_F(GridClipboard, APasteStoresTheTextsLinesAsOneUndoableStep) {
    CAttr* rows = Attr("CB_ROWS");
    Number(rows);
    ClipGrid grid(rows);
    grid.clipboard = "3\r\n4\r\n";
    grid.SelectRows(5, 9);
    CCommandList& commands = catalog.core.Commands();
    ASSERT_EQ(UserCmdPaste(new CCmdPaste(&grid)), 1);
    EXPECT_EQ(Num(rows, 5), 3);
    EXPECT_EQ(Num(rows, 6), 4);
    for (int r = 7; r <= 9; ++r) EXPECT_EQ(Num(rows, r), r) << "rows beyond the text keep their values";
    CCommand* paste = commands.UndoCommand();
    ASSERT_NE(paste, nullptr);
    EXPECT_STREQ(paste->GetName(), "CmdPaste");

    ASSERT_TRUE(commands.Undo());
    for (int r = 0; r < 10; ++r) EXPECT_EQ(Num(rows, r), r) << "one Undo gives every cell back";
    ASSERT_TRUE(commands.Redo());
    EXPECT_EQ(Num(rows, 5), 3);
    EXPECT_EQ(Num(rows, 6), 4);

    // While the engine has its update lock held the paste command is refused, nothing pasted.
    grid.clipboard = "8\r\n";
    {
        CEngineUpdateLock lock(&catalog.core.Engine());
        EXPECT_EQ(UserCmdPaste(new CCmdPaste(&grid)), -1);
    }
    EXPECT_EQ(Num(rows, 5), 3);
    EXPECT_EQ(commands.UndoCommand(), paste);

    // A first line that does not fit, and a parameter the user may not edit.
    grid.clipboard = "1\t2\r\n";
    messages.clear();
    EXPECT_FALSE(grid.Paste());
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(Num(rows, 5), 3);
    ClipGrid locked(Attr("CB_LOCKED"));
    locked.SelectRows(0, 1);
    locked.clipboard = "5\r\n";
    EXPECT_FALSE(locked.Paste());
    EXPECT_EQ(locked.opened, 0) << "the clipboard is not opened";
    // Only a rows selection of this grid takes a paste.
    grid.SelectCell(5, -1);
    grid.clipboard = "9\r\n";
    EXPECT_FALSE(grid.Paste());
}

TEST_F(GridClipboard, PastedValuesAreTheUsersAndTheGroupIsSavedAsXml) {
    CAttr* calc = Attr("CB_CALC");
    ASSERT_NE(calc->GetFn(), nullptr);
    ClipGrid grid(calc);
    grid.clipboard = "7\r\n";
    grid.SelectRows(1, 1);
    OrvixEngineRun(&catalog.Engine());
    ASSERT_EQ(UserCmdPaste(new CCmdPaste(&grid)), 1);
    EXPECT_EQ(Num(calc, 1), 7);
    EXPECT_EQ(calc->GetFn(), nullptr) << "the function is dropped";
    // An empty paste group, then the saved commands checked by xmllint.
    OrvixEngineRun(&catalog.Engine());
    ASSERT_EQ(UserCmdPaste(new CCmdPaste(&grid)), 1);
    std::string xml = "<history>\n";
    catalog.core.Commands().WriteCommandsXml(xml);
    xml += "</history>\n";
    EXPECT_NE(xml.find("<cmd name='CmdPaste'>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("name='SetStr'"), std::string::npos) << xml;
    ASSERT_TRUE(catalog.core.Commands().Undo());
    ASSERT_TRUE(catalog.core.Commands().Undo());
    EXPECT_EQ(calc->GetFn(), nullptr) << "stays dropped after Undo, as after a typed value";
    if (std::system("command -v xmllint >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xmllint";
    const std::string path = ::testing::TempDir() + "paste_commands.xml";
    std::ofstream(path) << xml;
    EXPECT_EQ(std::system(("xmllint --noout " + path).c_str()), 0) << xml;
    std::remove(path.c_str());
}

TEST_F(GridClipboard, ThePasteIsOneCommandLogElementEnclosingItsStores) {
    CAttr* rows = Attr("CB_ROWS");
    Number(rows);
    ClipGrid grid(rows);
    grid.SelectRows(2, 3);
    grid.clipboard = "20\r\n30\r\n";
    const std::string logPath = catalog.core.Logs().Path(LOG_HIST);
    const size_t before = testenv::ReadFile(logPath).size();
    ASSERT_EQ(UserCmdPaste(new CCmdPaste(&grid)), 1);
    // The same values again change nothing: an empty group, written whole.
    ASSERT_EQ(UserCmdPaste(new CCmdPaste(&grid)), 1);
    const std::string log = testenv::ReadFile(logPath).substr(before);
    const size_t first = log.find("<cmd name='CmdPaste'>\n<commands>\n");
    ASSERT_NE(first, std::string::npos) << log;
    const size_t end = log.find("</commands>\n</cmd>\n", first);
    ASSERT_NE(end, std::string::npos) << log;
    const std::string group = log.substr(first, end - first);
    size_t stores = 0;
    for (size_t at = group.find("name='SetStr'"); at != std::string::npos; at = group.find("name='SetStr'", at + 1)) ++stores;
    EXPECT_EQ(stores, 2u) << "one store a changed cell, inside the paste's element: " << group;
    EXPECT_NE(log.find("<cmd name='CmdPaste'>\n<commands>\n</commands>\n</cmd>\n", end), std::string::npos)
        << "the empty paste: " << log;
    if (std::system("command -v xmllint >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xmllint";
    const std::string path = ::testing::TempDir() + "paste_log.xml";
    std::ofstream(path) << "<commands>\n" << log.substr(first) << "</commands>\n";
    EXPECT_EQ(std::system(("xmllint --noout " + path).c_str()), 0) << log.substr(first);
    std::remove(path.c_str());
}

}  // namespace
