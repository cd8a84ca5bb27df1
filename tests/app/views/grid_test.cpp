// The window-free grid on a started core: the geometry of rows and offsets, the cell array and
// its layout (cells made once, scrolling changes texts only), the scroll handling with its
// clamps, the cell texts and their inactive states, the selection of a click, the edit box's key
// table, the cell's buttons and colours, the colour dialog of a management graphic, and the
// store of a typed text through the edit road with its refusal and undo.
#include "app/views/grid.h"

#include <gtest/gtest.h>

#include "app/desktop_notify.h"
#include "framework/catalog/attr.h"
#include "framework/catalog/bool_attr.h"
#include "framework/catalog/fn_registry.h"
#include "framework/core/command.h"
#include "framework/core/folder.h"
#include "framework/core/orvix_core.h"
#include "framework/core/sub_obj.h"
#include "framework/core/table_pref.h"
#include "framework/core/visual_pref.h"
#include "framework/util/notify.h"
#include "tests/support/catalog_core.h"

namespace {

// The numbers expected in the tests rest on these sizes, so a changed d0 or d1 needs new
// expectations: GR_ROWS has 6 values, GR_BLOCK 4 x 3 = 12, GR_DEPTH 3 with the bounds 0 to 100,
// and the dimension of GR_EMPTY has no entries. The Code of the function entry must spell the name
// registered below, or GR_CALC gets no function and the colour test stops at its ASSERT.
const char* kGridCatalog = R"(
  <Objects>
    <Obj Name="SOIL" Ext="sol" Table="soils"/>
    <Obj Name="MANAGEMENT" Ext="man" Table="managements"/>
    <Sub Name="GR_PART" Flags="OBJT_NONE"/>
  </Objects>
  <Obj Name="SOIL">
    <Flt Name="GR_ROWS" d0="6"/>
    <Flt Name="GR_LONG" d0="500"/>
    <Flt Name="GR_BLOCK" d0="4" d1="3"/>
    <Flt Name="GR_EMPTY" d0="0"/>
    <Flt Name="GR_DEPTH" Min="0" Max="100" d0="3"/>
    <Flt Name="GR_CALC" Fn="FN_GR_CALC"/>
    <Flt Name="GR_LOCKED" d0="2"/><Flags>ACF_NO_USER_EDIT</Flags>
    <ObR Name="GR_MAN_PTR" Default="#ENTRY_NONE"/><Flags>ACF_ALLOW_NONE</Flags>
    <SbR Name="GR_PART_PTR" Default="GR_PART" d0="2"/>
    <Choices Attr="GR_PART_PTR">"GR_PART"</Choices>
    <Sub Name="GR_PART">
      <Flt Name="GR_RATE" Default="1"/>
    </Sub>
  </Obj>
  <Obj Name="MANAGEMENT">
    <Bit Name="MAN_GRAPHIC"/>
  </Obj>
  <CalcFns>
    <Fn Name="FN_GR_CALC" Code="FnGridCalc"/>
  </CalcFns>
)";

// Stores nothing and only returns 1: the tests need a parameter that has a function, not a result
// from it.
int FnGridCalc(CAttr*, CSubObj*) { return 1; }
ORVIX_REGISTER_FN(FnGridCalc);

/// A grid with a window stand-in: it counts repaints and remembers the bar.
class TestGrid : public CGrid {
public:
    // The base's pointer is set in the body, where pref, a member of this class, is already
    // constructed. That preference is made without a folder, which is why a plain TestGrid has no
    // folder corner. Passing 1 as horizontal runs dimension 0 along the columns.
    TestGrid(CAttr* attr, int horizontal = 0) {
        m_attr = attr;
        m_pref = &pref;
        SetHorizontal(horizontal);
        pref.HeaderSize = 3;
    }
    void AdjustSize(int) override {}
    // Answers yes with no window behind it; the repaints asked for then end in the counter below.
    bool HasWindow() const override { return true; }
    void InvalidateWindow(bool) override { ++repaints; }
    /// A grid of rows by columns at the origin, a column 62 pixels wide.
    void Lay(int rows, int cols) {
        // The preference gets the same rows and columns as the cell array. Change them together,
        // or the two disagree on how much is shown.
        pref.ViewRows = rows;
        pref.ViewCols = cols;
        RecreateCells(0, 0, 62, rows, cols);
    }
    // GetCell gives null outside the laid rows and columns, so row and col must lie within the
    // last Lay.
    std::string Text(int row, int col) const { return GetCell(row, col)->GetText(); }
    CVisualPref pref{nullptr};
    int repaints = 0;
};

/// The attribute scrolls its visuals through the core's request: the grid must be linked.
void LinkAttrForScroll(TestGrid& grid, CAttr* attr) { grid.LinkAttr(attr); }

class GridTest : public ::testing::Test {
protected:
    GridTest() : catalog(kGridCatalog) {
        // The list is static and outlives a test, so it is emptied here; otherwise the check for a
        // reported refusal could pass on an older message. The hook and the callback are passed
        // without an object, hence static functions and static results.
        messages.clear();
        catalog.core.SetMessageHook(Hook);
        catalog.core.SetNotifyCallback(Notify);
    }
    void SetUp() override {
        // The ASSERT macros return from the function they stand in, which a constructor does not
        // allow, so the start is checked here. A failure skips the test body.
        ASSERT_TRUE(catalog.Started());
        soil = catalog.Obj("SOIL", "soils\\Default");
    }
    // The selection is shared by the grids of the program, and its owner may still point to a grid
    // local to the test body, which is gone by now. Without the reset the next test would begin
    // with that pointer.
    ~GridTest() override { GridSelection().Reset(); }
    CAttr* Attr(const char* name) { return testenv::CatalogCore::Attr(soil, name); }
    /// Numbers the values 0, 1, 2, ... so that each cell shows its flat index.
    static void Number(CAttr* attr) {
        // The index is flat, with dimension 0 running fastest: in GR_BLOCK the entry (d0, d1) gets
        // the number d0 + d1 x 4.
        for (int i = 0; i < attr->GetSize(); ++i) attr->StoreStr(std::to_string(i).c_str(), i);
    }
    static int Notify(int code, void* data) {
        // The colour is written even when the answer is 0, so the Cancel case proves that
        // ChooseColour ignores the written value. Codes other than the colour dialog go on to the
        // desktop's own handler.
        if (code == NOTIFY_COLOUR_DIALOG) {
            ++dialogs;
            *static_cast<int*>(data) = 0xFF0000;
            return dialogAnswer;
        }
        return DesktopNotify(code, data);
    }
    static int Hook(const char* text, const char*, const char*, int, unsigned, const char*) {
        messages.push_back(text ? text : "");
        return 0;
    }
    testenv::CatalogCore catalog;
    CSubObj* soil = nullptr;
    static inline std::vector<std::string> messages;
    // The constructor does not reset the counter or the answer, so a test that opens the dialog
    // sets both itself.
    static inline int dialogs = 0;
    static inline int dialogAnswer = 1;
};

TEST_F(GridTest, OffsetsPlaceTheValuesOfEachOrientation) {
    CAttr* rows = Attr("GR_ROWS");
    Number(rows);
    TestGrid grid(rows);
    grid.Lay(3, 1);
    // Three of the six values are visible, so offset 3 is the last one that fills the grid: rows 0
    // to 2 show the indices 3 to 5.
    grid.SetRowOffset(3);
    grid.Display();
    EXPECT_EQ(grid.Text(0, 0), "3.0") << "row offset 3 shows index 3 first";
    EXPECT_EQ(grid.GetCellIndex(grid.GetCell(2, 0)), 5);
    EXPECT_EQ(grid.GetCellIndex(nullptr), -1);

    CAttr* block = Attr("GR_BLOCK");
    Number(block);
    TestGrid across(block, 1);
    across.Lay(2, 3);
    across.SetColOffset(1);
    across.SetRowOffset(1);
    across.Display();
    // A horizontal grid runs dimension 0 along its columns: cell (row 0, column 0) is index
    // (1, 1), flat 1 + 1 x 4.
    EXPECT_EQ(across.Text(0, 0), "5.0");
    // The far corner checks both offsets at once: dimension 0 is column 2 + 1 = 3, dimension 1 is
    // row 1 + 1 = 2, and the flat index is 3 + 2 x 4 = 11, the last of the 12 values.
    EXPECT_EQ(across.Text(1, 2), "11");
    EXPECT_EQ(across.CalcDim0(1, 2), 3);
    EXPECT_EQ(across.CalcDim1(1, 2), 2);
    EXPECT_EQ(across.GetLogRowOffset(), 1);
    // The sizes follow the orientation too: the rows count dimension 1 with its 3 entries, the
    // columns dimension 0 with its 4.
    EXPECT_EQ(across.GetAttrRowSize(), 3);
    EXPECT_EQ(across.GetAttrColSize(), 4);
}

TEST_F(GridTest, TheCellArrayGrowsAndShrinks) {
    TestGrid grid(Attr("GR_ROWS"));
    grid.ReAllocateCols(3, 2);
    EXPECT_EQ(grid.GetNumCols(), 2);
    EXPECT_EQ(grid.GetNumRows(), 3);
    // The pointer is kept to show that shrinking does not remake the cells that remain: a pointer
    // into the smaller layout stays valid, while cells outside it are no longer reachable through
    // GetCell.
    CCell* kept = grid.GetCell(0, 1);
    grid.ReAllocateCols(1, 2);
    EXPECT_EQ(grid.GetNumRows(), 1);
    EXPECT_EQ(grid.GetCell(0, 1), kept) << "the first cells stay";
    EXPECT_EQ(grid.GetCell(1, 0), nullptr);
    EXPECT_EQ(grid.GetCell(0, 2), nullptr);
    EXPECT_EQ(grid.GetCell(-1, 0), nullptr);
    grid.ReAllocateCols(0, 0);
    EXPECT_EQ(grid.GetCurrentCell(), nullptr) << "an empty grid has no current cell";
    // The count holds the cells ever made, not those present: 3 x 2 = 6 came from the first call,
    // and the two shrinking calls made none and took none off.
    EXPECT_EQ(grid.CellsMade(), 6);
}

TEST_F(GridTest, DoScrollClampsAndANegativeOffsetMovesOnlyTheBar) {
    CAttr* rows = Attr("GR_ROWS");
    Number(rows);
    TestGrid grid(rows);
    grid.Lay(4, 1);
    // The bar begins at pixel 62, where the single column ends, and is 56 high for four rows of 14
    // pixels.
    grid.CreateScroll(62, 0, 76, 56);
    // The bar's maximum is the last index, 6 - 1 = 5, and its page the 4 visible rows. The largest
    // offset is therefore 5 - 4 + 1 = 2, which is where the scroll to 10 below must stop.
    EXPECT_EQ(grid.GetScrollBar().maximum, 5);
    EXPECT_EQ(grid.GetScrollBar().page, 4);
    grid.DoScroll(10, -1);
    EXPECT_EQ(grid.GetRowOffset(), 2);
    EXPECT_EQ(grid.GetScrollBar().position, 2);
    grid.Display();
    EXPECT_EQ(grid.Text(0, 0), "2.0");
    EXPECT_EQ(grid.Text(3, 0), "5.0");
    grid.DoScroll(-5, -1);
    EXPECT_EQ(grid.GetRowOffset(), 2) << "an offset below -1 changes nothing but the bar";
}

TEST_F(GridTest, LineAndPageScrollingStopAtBothEnds) {
    CAttr* rows = Attr("GR_ROWS");
    TestGrid grid(rows);
    grid.Lay(4, 1);
    grid.CreateScroll(62, 0, 76, 56);
    LinkAttrForScroll(grid, rows);
    struct Case {
        int start;
        unsigned code;
        int pos;
        int expected;
    };
    // With 6 entries and 4 visible rows the offset stays within 0 to 2: a line down at 2 stays
    // there, and a page up from 2 stops at 0. The position counts only for the thumb code; the
    // other cases pass 0.
    for (const Case& c : std::vector<Case>{{0, CGrid::SB_LINEUP, 0, 0},
                                           {2, CGrid::SB_LINEDOWN, 0, 2},
                                           {1, CGrid::SB_LINEDOWN, 0, 2},
                                           {2, CGrid::SB_PAGEUP, 0, 0},
                                           {0, CGrid::SB_PAGEDOWN, 0, 2},
                                           {0, CGrid::SB_THUMBPOSITION, 1, 1}}) {
        // Each case sets its own start, so none depends on where the one before it ended.
        grid.SetRowOffset(c.start);
        grid.OnScroll(c.code, c.pos);
        EXPECT_EQ(grid.GetScrollBar().position, c.expected) << c.code << " from " << c.start;
        EXPECT_EQ(grid.GetRowOffset(), c.expected) << c.code << " from " << c.start;
    }
    // Fewer entries than a page: the last position is 0, never negative.
    TestGrid tall(Attr("GR_DEPTH"));
    // Five rows for three entries would put the last offset at 3 - 5 = -2; the lower limit of 0
    // has to win. The thumb position -3 further down meets the same limit.
    tall.Lay(5, 1);
    tall.CreateScroll(62, 0, 76, 70);
    LinkAttrForScroll(tall, tall.GetAttr());
    tall.OnScroll(CGrid::SB_PAGEDOWN, 0);
    EXPECT_EQ(tall.GetScrollBar().position, 0);
    tall.OnScroll(CGrid::SB_LINEDOWN, 0);
    EXPECT_EQ(tall.GetRowOffset(), 0);
    tall.OnScroll(CGrid::SB_THUMBTRACK, -3);
    EXPECT_EQ(tall.GetScrollBar().position, 0);
}

TEST_F(GridTest, ScrollingALongGridChangesTextsOnly) {
    CAttr* longAttr = Attr("GR_LONG");
    Number(longAttr);
    TestGrid grid(longAttr);
    grid.Lay(50, 20);
    grid.CreateScroll(0, 0, 14, 700);
    grid.LinkAttr(longAttr);
    const int made = grid.CellsMade();
    EXPECT_EQ(made, 1000);
    // The last offset is 500 - 50 = 450, so the final 50 steps push against the end and must
    // neither move the grid nor make cells. The bottom row then shows index 450 + 49 = 499.
    for (int step = 0; step < 500; ++step) {
        grid.OnScroll(CGrid::SB_LINEDOWN, 0);
        grid.Display();
    }
    EXPECT_EQ(grid.CellsMade(), made) << "no cell made while scrolling";
    EXPECT_EQ(grid.GetRowOffset(), 450);
    EXPECT_EQ(grid.GetCellIndex(grid.GetCell(49, 0)), 499);
    EXPECT_EQ(grid.Text(0, 0), "450") << "two significant digits";
    grid.RecreateCells(0, 0, 62, 50, 20);
    EXPECT_EQ(grid.CellsMade(), made) << "the same layout again makes none";
}

TEST_F(GridTest, EmptyAndMixedTextsMakeACellInactive) {
    TestGrid grid(Attr("GR_DEPTH"));
    grid.Lay(3, 1);
    struct Case {
        const char* text;
        bool active;
    };
    for (const Case& c : std::vector<Case>{{"", false}, {"#ENTRY_MIXED", false}, {"4.5", true}}) {
        grid.SetText(1, c.text);
        EXPECT_EQ(grid.GetCell(1, 0)->IsActive(), c.active) << c.text;
    }
    // The last case of the loop left 4.5 in the cell, so it is active and white here. Reordering
    // the cases would change this expectation.
    EXPECT_EQ(grid.GetCell(1, 0)->Colours().background, CELL_COLOUR_WHITE);
    grid.SetText(1, "");
    EXPECT_EQ(grid.GetCell(1, 0)->Colours().background, CELL_COLOUR_COMPUTED);

    TestGrid empty(Attr("GR_EMPTY"));
    empty.Lay(2, 1);
    empty.SetText(0, "x");  // dimension 0 has no entries: nothing to show, no division by zero
    EXPECT_EQ(empty.Text(0, 0), "");
}

TEST_F(GridTest, AClickSelectsASecondClickEdits) {
    CAttr* depth = Attr("GR_DEPTH");
    TestGrid grid(depth);
    grid.Lay(3, 1);
    CCell* cell = grid.GetCell(2, 0);
    // No offset is set, so grid row 2 is also index 2, and the click moves the attribute's current
    // index there along with the selection.
    cell->Activate(0);
    EXPECT_EQ(GridSelection().state, CSelection::CELLS);
    EXPECT_EQ(GridSelection().owner, &grid);
    EXPECT_EQ(GridSelection().firstRow, 2);
    EXPECT_TRUE(cell->IsSelectAll());
    EXPECT_EQ(cell->Colours().background, CELL_COLOUR_HIGHLIGHT);
    EXPECT_EQ(depth->GetCurIndex(0), 2);
    cell->Activate(0);
    EXPECT_FALSE(cell->IsSelectAll()) << "a second click leaves the caret in the text";
    // Only one selection exists, so a click on another cell has to take the mark from the former
    // one; each step below checks both the new cell and the old.
    grid.GetCell(0, 0)->Activate(0);
    EXPECT_FALSE(cell->IsSelectAll());
    EXPECT_TRUE(grid.GetCell(0, 0)->IsSelectAll());
    // The column is passed as -1, and in this one-column grid the cell in column 0 gets selected.
    grid.SelectCell(1, -1);
    EXPECT_TRUE(grid.GetCell(1, 0)->IsSelectAll());
    EXPECT_FALSE(grid.GetCell(0, 0)->IsSelectAll());
    GridSelection().Clear();
    EXPECT_FALSE(grid.GetCell(1, 0)->IsSelectAll());
    EXPECT_EQ(GridSelection().owner, nullptr);
}

TEST_F(GridTest, TheEditKeyTable) {
    // One row of the key table: the key and the edit box's state go in, the remaining fields are
    // the expected EditAction. A navigate of -1 means that the key does not leave the cell.
    struct Case {
        const char* what;
        EditKey key;
        EditState state;
        bool commitBefore, toEdit, markChange, commitAfter;
        int navigate;
        bool navigateShift;
    };
    // These initialisers go by position, so a field inserted into EditState would shift their
    // meaning. All of them describe a text of three characters; they differ in the caret, in
    // whether everything is selected and in whether the text may be edited.
    const EditState atEnd{3, 0, 3, true, false, false, false};
    const EditState middle{1, 0, 3, true, false, false, false};
    const EditState atStart{0, 0, 3, true, false, false, false};
    const EditState allSelected{3, 3, 3, true, true, false, false};
    const EditState readOnly{1, 0, 3, false, false, false, false};
    EditState shifted = atStart;
    shifted.shift = true;
    EditState printable = middle;
    printable.printable = true;
    EditState readOnlyPrintable = readOnly;
    readOnlyPrintable.printable = true;
    // Left and right leave the cell only where the caret has nowhere to go: at the text's edge,
    // with all selected, or read-only. They then act as Tab, with navigateShift for the way back.
    // A digit in a read-only cell still reaches the edit box but sets no change mark, and without
    // a mark Commit stores nothing.
    for (const Case& c : std::vector<Case>{
             {"tab", KEY_TAB, middle, true, false, false, false, KEY_TAB, false},
             {"home never moves the caret", KEY_HOME, middle, true, false, false, false, KEY_HOME, false},
             {"up", KEY_UP, middle, true, false, false, false, KEY_UP, false},
             {"enter", KEY_ENTER, middle, true, false, false, false, -1, false},
             {"shift", KEY_SHIFT, middle, false, false, false, false, -1, false},
             {"escape", KEY_ESCAPE, middle, false, false, false, false, KEY_ESCAPE, false},
             {"right at the end", KEY_RIGHT, atEnd, false, false, false, false, KEY_TAB, false},
             {"right in the middle", KEY_RIGHT, middle, false, true, false, false, -1, false},
             {"left at 0", KEY_LEFT, atStart, false, false, false, false, KEY_TAB, true},
             {"shift left at 0", KEY_LEFT, shifted, false, true, false, false, -1, false},
             {"left in the middle", KEY_LEFT, middle, false, true, false, false, -1, false},
             {"left all selected", KEY_LEFT, allSelected, false, false, false, false, KEY_TAB, true},
             {"right all selected", KEY_RIGHT, allSelected, false, false, false, false, KEY_TAB, false},
             {"left read-only", KEY_LEFT, readOnly, false, false, false, false, KEY_TAB, true},
             {"right read-only", KEY_RIGHT, readOnly, false, false, false, false, KEY_TAB, false},
             {"delete", KEY_DELETE, middle, false, true, true, true, KEY_DELETE, false},
             {"delete read-only", KEY_DELETE, readOnly, false, false, false, false, KEY_DELETE, false},
             {"backspace", KEY_BACKSPACE, middle, false, true, true, false, -1, false},
             {"a digit", KEY_OTHER, printable, false, true, true, false, -1, false},
             {"a digit read-only", KEY_OTHER, readOnlyPrintable, false, true, false, false, -1, false},
             {"a function key without text", KEY_OTHER, middle, false, false, false, false, -1, false}}) {
        const EditAction a = EditKeyAction(c.key, c.state);
        EXPECT_EQ(a.commitBefore, c.commitBefore) << c.what;
        EXPECT_EQ(a.toEdit, c.toEdit) << c.what;
        EXPECT_EQ(a.markChange, c.markChange) << c.what;
        EXPECT_EQ(a.commitAfter, c.commitAfter) << c.what;
        EXPECT_EQ(a.navigate, c.navigate) << c.what;
        EXPECT_EQ(a.navigateShift, c.navigateShift) << c.what;
    }
}

TEST_F(GridTest, ButtonsAndColoursFollowTheAttribute) {
    TestGrid locked(Attr("GR_LOCKED"));
    locked.Lay(2, 1);
    CCell* cell = locked.GetCell(0, 0);
    EXPECT_TRUE(cell->IsReadOnly());
    EXPECT_FALSE(cell->HasDrill());
    EXPECT_FALSE(cell->HasCaret());
    EXPECT_EQ(cell->Colours().background, CELL_COLOUR_READ_ONLY);

    CAttr* none = Attr("GR_MAN_PTR");
    // Checks the premise first: the missing drill button means something only if the cell really
    // holds the entry that names no object.
    ASSERT_EQ(none->GetStr(0), "#ENTRY_NONE");
    TestGrid noneGrid(none);
    noneGrid.Lay(1, 1);
    EXPECT_FALSE(noneGrid.GetCell(0, 0)->HasDrill()) << "#ENTRY_NONE names no object";
    EXPECT_EQ(noneGrid.GetCell(0, 0)->EditLeft(), 0);

    CAttr* part = Attr("GR_PART_PTR");
    TestGrid grid(part);
    grid.Lay(2, 1);
    EXPECT_TRUE(grid.GetCell(1, 0)->HasDrill()) << part->GetStr(1);
    // The text begins right of the drill button, so EditLeft is the button's width here and 0 for
    // the cell above that has none.
    EXPECT_EQ(grid.GetCell(1, 0)->EditLeft(), kDrillWidth);
    EXPECT_EQ(grid.GetCell(1, 0)->HasCaret(), part->HasDropDown());
    // The flag is set after the cells were laid and still counts: the colours are worked out when
    // asked for, not stored when a cell is made.
    grid.pref.Flags = 8;
    EXPECT_TRUE(grid.GetCell(0, 0)->Colours().redText);

    CAttr* calc = Attr("GR_CALC");
    ASSERT_NE(calc->GetFn(), nullptr);
    TestGrid computed(calc);
    computed.Lay(1, 1);
    EXPECT_EQ(computed.GetCell(0, 0)->Colours().background, CELL_COLOUR_COMPUTED);
    EXPECT_EQ(computed.GetCell(0, 0)->Colours().brush, 1);
}

TEST_F(GridTest, TheColourDialogOfAManagementGraphic) {
    CSubObj* management = catalog.Obj("MANAGEMENT", "managements\\Corn");
    auto* graphic = testenv::CatalogCore::Attr<CBitAttr>(management, "MAN_GRAPHIC");
    ASSERT_NE(graphic, nullptr);
    TestGrid grid(graphic);
    grid.Lay(1, 1);
    const int before = graphic->GetColour();
    dialogs = 0;
    dialogAnswer = 0;
    // The result 1 says that the cell took the command, not that a colour was chosen: Cancel
    // returns it too. A cell whose parameter has no colour menu returns 0, as the last line shows.
    EXPECT_EQ(grid.GetCell(0, 0)->ChooseColour(), 1);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(graphic->GetColour(), before) << "Cancel changes nothing";
    dialogAnswer = 1;
    catalog.QueuedFns();
    EXPECT_EQ(grid.GetCell(0, 0)->ChooseColour(), 1);
    EXPECT_EQ(graphic->GetColour(), 0xFF0000);
    ASSERT_NE(graphic->GetSwatch(), nullptr);
    EXPECT_EQ(graphic->GetSwatch()->Pixel(7, 7), 0xFF0000u) << "the swatch is rebuilt";
    EXPECT_EQ(graphic->GetSwatch()->solid, 0x00FF00u);
    TestGrid other(Attr("GR_DEPTH"));
    other.Lay(1, 1);
    EXPECT_EQ(other.GetCell(0, 0)->ChooseColour(), 0) << "other parameters have no colour menu";
}

TEST_F(GridTest, ATypedTextGoesTheEditRoadWithUndo) {
    CAttr* depth = Attr("GR_DEPTH");
    // Puts a known value in place without the edit road; the undo at the end has to bring back
    // this 1.
    ASSERT_EQ(depth->StoreStr("1", 1), 1);
    TestGrid grid(depth);
    grid.Lay(3, 1);
    grid.Display();
    CCell* cell = grid.GetCell(1, 0);
    EXPECT_EQ(cell->GetText(), "1.0");

    cell->Commit("12");
    EXPECT_EQ(depth->GetFloatAt(1, 70, ""), 1) << "no change mark, nothing stored";
    // The mark is used up by a commit, as the check after it shows, so each later store in this
    // test has to set it again.
    grid.SetChangeMark(true);
    cell->Commit("12");
    EXPECT_FALSE(grid.ChangeMark());
    EXPECT_EQ(depth->GetFloatAt(1, 70, ""), 12);
    ASSERT_NE(catalog.core.Commands().UndoCommand(), nullptr) << "the store is an undoable command";

    grid.SetChangeMark(true);
    // 500 lies above the Max of 100 in the catalogue. The parameter keeps 12, and the cell gets
    // its text back from the parameter at the next Display.
    cell->Commit("500");
    EXPECT_EQ(depth->GetFloatAt(1, 70, ""), 12) << "beyond the maximum is refused";
    EXPECT_FALSE(messages.empty()) << "the refusal is reported";
    grid.Display();
    EXPECT_EQ(cell->GetText(), "12") << "the cell shows the stored value again";

    // A single Undo goes from 12 straight to 1, which also shows that the refused 500 left no
    // command of its own on the stack.
    EXPECT_TRUE(catalog.core.Commands().Undo());
    EXPECT_EQ(depth->GetFloatAt(1, 70, ""), 1);
    grid.Display();
    EXPECT_EQ(cell->GetText(), "1.0");

    // No mark may be left at this point, so the one set for the refused 500 must have been cleared
    // as well.
    EXPECT_EQ(grid.OnSaveValue("7", cell), 0) << "no mark, nothing saved";
    grid.SetChangeMark(true);
    EXPECT_EQ(grid.OnSaveValue("7", cell), 1);
    EXPECT_EQ(depth->GetFloatAt(1, 70, ""), 7);
    CCell stray(0);
    // Index 0 is watched because a failed lookup taken for the first cell would write there.
    const std::string first = depth->GetStr(0);
    EXPECT_EQ(grid.StoreAndUpdateListOrTree("9", &stray), 0) << "a cell not in the grid stores nothing";
    EXPECT_EQ(depth->GetStr(0), first);
}

TEST_F(GridTest, TheFolderCornerIsTheNamesCell) {
    CAttr* rows = Attr("GR_ROWS");
    CFolder folder;
    auto pref = std::make_unique<CVisualPref>(&folder);
    pref->Set(0, "GR_ROWS", 2, 3, 4, 1, 1, 0);
    // The folder takes over the preference and hands back a plain pointer to it, so the folder
    // must outlive the grid. It does, being declared first and therefore destroyed last.
    CVisualPref* placed = folder.SetVisualPref("GR_ROWS", std::move(pref), false);
    ASSERT_TRUE(folder.PlaceVisual("GR_ROWS", 5, 2));
    TestGrid grid(rows);
    grid.SetVisualPref(placed);
    int row = 0, col = 0;
    grid.GetFolderCorner(row, col);
    EXPECT_EQ(row, 5);
    EXPECT_EQ(col, 2);
    int height = 0, width = 0;
    grid.GetFolderSize(height, width);
    EXPECT_EQ(height, placed->RowsRes);
    EXPECT_EQ(width, placed->ColsRes);
    TestGrid alone(rows);
    // This grid keeps its own preference, which has no folder. The row still holds 5 from the call
    // above, so the -1 proves that the value is written and not just left alone.
    alone.GetFolderCorner(row, col);
    EXPECT_EQ(row, -1) << "a preference outside any folder has no corner";
}

TEST_F(GridTest, TheExpandedTableTakesAClampedHeader) {
    TestGrid grid(Attr("GR_ROWS"));
    grid.Lay(4, 1);
    // The pairs show the limits of the header: 0 is raised to 1, 7 is lowered to 4, and 2 passes
    // unchanged.
    for (const auto& [header, expected] : std::vector<std::pair<int, int>>{{0, 1}, {7, 4}, {2, 2}}) {
        grid.pref.HeaderSize = header;
        CFolder folder;
        CTablePref tp(folder);
        // The height is five lines of 14 pixels. The data rows stay at 3 for all three headers, so
        // the header size does not decide how many lines are left.
        grid.InitTablePref(&tp, 620, 14 * 5);
        EXPECT_EQ(tp.HeaderSize, expected) << header;
        EXPECT_EQ(tp.DataRows, 3) << "five lines leave three for the data";
        EXPECT_EQ(tp.DataCols, 1);
    }
}

}  // namespace

namespace {

TEST_F(GridTest, AChangedAttributeShowsItsNewValuesInTheGrid) {
    // A computed parameter's grid is told by its attribute after the calculation: its cells
    // read the new values, not only repaint the old texts.
    CAttr* depth = Attr("GR_DEPTH");
    Number(depth);
    TestGrid grid(depth);
    grid.Lay(3, 1);
    grid.LinkAttr(depth);
    grid.Display();
    ASSERT_EQ(grid.Text(1, 0), "1.0");
    depth->StoreStr("42", 1);
    const int repaints = grid.repaints;
    // No Display is called after this: the linked grid has to fetch the new text by itself. The
    // store before it does not count for the repaints, since the counter is read in between.
    depth->Changed(CHANGED_VALUE);
    EXPECT_EQ(grid.Text(1, 0), "42");
    EXPECT_GT(grid.repaints, repaints);
    grid.UnlinkAttrs();
}

}  // namespace
