// The layout model of a template: the cell span of visuals and tables, the Visual element,
// folders with their marks, bounds and default-layout operations, object preferences (new,
// removed and asked-for folders), tables (building, dimensions, replacements, loading), and
// a Folder element that loads and saves byte for byte, read also by python's xml.etree.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "framework/catalog/attr_catalog.h"
#include "framework/catalog/listing.h"
#include "framework/core/folder.h"
#include "framework/core/interface_metrics.h"
#include "framework/core/listing_view.h"
#include "framework/core/preferences.h"
#include "framework/util/exceptions.h"
#include "framework/util/mem_file.h"
#include "framework/util/orvix_thread.h"
#include "framework/util/titles.h"
#include "tests/support/catalog_core.h"
#include "tests/support/message_capture.h"
#include "tests/support/no_layout_builder.h"
#include "tests/support/test_env.h"

namespace {

// The dimensions here decide what the tests can expect. THICK, DENSITY, CLAY, SILT and LAYER_NOTE
// share NUM_LAYERS as first dimension, so they fit one table; RAIN runs over NUM_MONTHS and is the
// misfit. CROSS has a second dimension only, LAYER_NOTE is the one text value, and WIDTH and
// LENGTH have no dimension. NOT_LISTED, UNLISTED_THING and GONE must stay out of this list, since
// tests use them as unknown names.
const char* const kCatalog = R"(
  <Obj Name="SLOPE">
    <Flt Name="NUM_LAYERS"/>
    <Flt Name="NUM_MONTHS"/>
    <Flt Name="THICK" d0="NUM_LAYERS"/>
    <Flt Name="DENSITY" d0="NUM_LAYERS"/>
    <Flt Name="CLAY" d0="NUM_LAYERS"/>
    <Flt Name="SILT" d0="NUM_LAYERS"/>
    <Str Name="LAYER_NOTE" d0="NUM_LAYERS"/>
    <Flt Name="RAIN" d0="NUM_MONTHS"/>
    <Flt Name="CROSS" d1="NUM_LAYERS"/>
    <Flt Name="WIDTH"/>
    <Flt Name="LENGTH"/>
  </Obj>
  <Obj Name="SOIL"><Flt Name="SOIL_DEPTH"/></Obj>)";

std::string Saved(const CVisualPref& pref, const std::string& key) {
    RMemFile file;
    pref.Save(file, key);
    return file.GetString();
}

std::string Saved(const CFolder& folder) {
    RMemFile file;
    folder.Save(file);
    return file.GetString();
}

std::string Saved(const CTablePref& table) {
    RMemFile file;
    table.Save(file);
    return file.GetString();
}

/// Reads an element's body (after its start tag) into the reader.
template <class Reader>
auto LoadedFrom(Reader& reader, const std::string& body) {
    // The start tag is left out because Load begins behind it. The return type follows the reader:
    // a visual, folder or object preference answers with a bool, a table with a string that is its
    // key, "BAD" or empty.
    RMemFile file(body.c_str());
    return reader.Load(file);
}

/// Every row as wide as the first, at least one cell, each name on one rectangle, and every
/// table key of the grid with its table; empty when they hold, else what broke.
std::string BrokenInvariant(const CFolder& folder) {
    const CFolderGrid& grid = folder.Grid();
    if (grid.Rows() < 1 || grid.Cols() < 1) return "no cell";
    std::map<std::string, int> cells;
    for (int r = 0; r < grid.Rows(); ++r) {
        for (int c = 0; c < grid.Cols(); ++c)
            if (!grid.IsCellEmpty(r, c)) ++cells[grid.GetCellName(r, c)];
        // Cols() is one past the last column, so this relies on IsCellEmpty answering true for a
        // column outside the grid; a filled cell there means this row is longer than the first.
        if (!grid.IsCellEmpty(r, grid.Cols())) return "row " + std::to_string(r) + " is wider";
    }
    for (const auto& [name, count] : cells) {
        const GridRect rect = grid.NameRect(name);
        // The rectangle's area must equal the number of cells counted under the name: a 2 by 3
        // rectangle with 5 counted cells has lost one to another name or to a gap.
        if (rect.height * rect.width != count) return name + " is no rectangle";
        // A name made of digits alone is a table key, as NextTableNumber hands them out. Other
        // names are parameters and may stand in the grid without a visual, so nothing is asked of
        // them.
        if (name.find_first_not_of("0123456789") == std::string::npos && !folder.FindTablePref(name))
            return "table " + name + " has no preference";
    }
    return {};
}

// Members are built in the order they are declared and destroyed in reverse, so the builder is
// replaced before any preference exists, and the preferences go before the catalog they look names
// up in. Keep that order when adding a member.
class LayoutModel : public ::testing::Test {
protected:
    LayoutModel() : catalog(kCatalog), preferences(nullptr) {}
    void SetUp() override {
        // The start is checked here and not in the constructor because a fatal gtest assertion
        // returns from its function, which a constructor does not allow. A failure here also keeps
        // the test body from running.
        ASSERT_TRUE(catalog.Started());
    }

    // Both lookups make what they do not find, so calling this is also how a test creates an
    // object preference or a folder. A test that needs a type to have no preference must not ask
    // for it this way.
    CFolder* Folder(const char* type = "SLOPE", const char* key = "GENERAL") {
        return preferences.GetObjectPref(type)->GetFolder(key);
    }
    CObjectPref* Slope() { return preferences.GetObjectPref("SLOPE"); }
    // Clears the mark of each object preference and of the template, so that a mark seen
    // afterwards comes from the call under test and not from the setup.
    void ClearMarks() {
        for (auto& [name, pref] : preferences.ObjectPrefs()) pref->modified = false;
        preferences.modified = false;
    }

    testenv::NoLayoutBuilder noBuilder;  // first: the test types start without folders
    testenv::CatalogCore catalog;
    CPreferences preferences;
};

// The expected spans can be worked out from the inputs. A horizontal grid is header plus columns
// times width across, 3 + 4 * 2 = 11, and the vertical grid puts the header on top instead, 4 * 2
// = 8 across and 3 + 5 = 8 down. VPF_SINGLE cuts the horizontal grid to 2 rows and the vertical
// one to a single column width, 2. A memo is 2 * 3 = 6 across and 1 + 3 = 4 down.
TEST_F(LayoutModel, VisualSpansByKind) {
    CFolder* folder = Folder();
    struct Case {
        int kind, header, viewRows, viewCols, colWidth;
        unsigned flags;
        int colsRes, rowsRes;
    } cases[] = {
        {VK_HOR_GRID, 3, 5, 4, 2, VPF_SINGLE, 11, 2},
        {VK_HOR_GRID, 3, 5, 4, 2, 0, 11, 5},
        {VK_VERT_GRID, 3, 5, 4, 2, 0, 8, 8},
        {VK_VERT_GRID, 3, 5, 4, 2, VPF_SINGLE, 2, 8},
        {VK_PICTURE, 3, 4, 6, 2, 0, 6, 4},
        {VK_BUTTON, 2, 1, 1, 3, 0, 5, 1},
        {VK_DRILL, 1, 2, 2, 2, 0, 5, 2},
        {VK_STATIC, 4, 2, 9, 9, 0, 4, 2},
        {VK_MEMO, 1, 3, 2, 3, 0, 6, 4},
    };
    for (const Case& c : cases) {
        CVisualPref pref(folder);
        pref.Set(c.kind, "WIDTH", 2, c.header, c.viewRows, c.viewCols, c.colWidth, c.flags);
        EXPECT_EQ(pref.ColsRes, c.colsRes) << "kind " << c.kind << " flags " << c.flags;
        EXPECT_EQ(pref.RowsRes, c.rowsRes) << "kind " << c.kind << " flags " << c.flags;
    }
    CVisualPref grid(folder);
    grid.Set(VK_HOR_GRID, "WIDTH", 4, 3, 5, 4, 2, VPF_SINGLE);
    EXPECT_EQ(preferences.GetParamDigits("WIDTH"), 4) << "digits other than 2 go to the template";
    EXPECT_TRUE(grid.IsGrid());
    // CalcRect takes row, then column. With cells of 62 by 14 pixels, row 2 and column 3 give left
    // 3 * 62 - 1 = 185 and top 2 * 14 - 1 = 27; the 11 by 2 span then ends at right 185 + 682 + 1
    // = 868 and bottom 27 + 28 + 1 = 56.
    const PixelRect rect = grid.CalcRect(2, 3);
    EXPECT_EQ(rect.left, 3 * 62 - 1);
    EXPECT_EQ(rect.top, 2 * 14 - 1);
    EXPECT_EQ(rect.right, rect.left + 11 * 62 + 1);
    EXPECT_EQ(rect.bottom, rect.top + 2 * 14 + 1);
    // Multiplying this span by the cell size would overflow an int, so the edges are expected to
    // stop at the largest int instead of wrapping to a negative number.
    CVisualPref huge(folder);
    ASSERT_TRUE(LoadedFrom(huge, "<Name>WIDTH</Name><ColsRes>2147483647</ColsRes><RowsRes>2147483647</RowsRes></Visual>"));
    const PixelRect kept = huge.CalcRect(2, 3);
    EXPECT_EQ(kept.right, 2147483647) << "a size from a file stays within int";
    EXPECT_EQ(kept.bottom, 2147483647);
}

// Each case gives the text read and the text written back. Sizes equal to 1 and a table number of
// -1 are left out on saving, while header size, kind and flags are written even when they hold
// their defaults. An explicit ViewRows of 0 differs from 1 and so survives, the unknown Odd
// element is skipped, and flags 3 come back as 2 because the integer bit is not kept in the
// visual.
TEST_F(LayoutModel, VisualElementsReadAndWriteBack) {
    struct Case {
        const char* body;
        const char* saved;
        int colsRes, viewRows, headerSize, tableNum;
    } cases[] = {
        {"<Name>WIDTH</Name><HeaderSize>4</HeaderSize><CtrlType>16</CtrlType><Flags>3</Flags></Visual>",
         "<Visual><Name>WIDTH</Name><HeaderSize>4</HeaderSize><CtrlType>16</CtrlType><Flags>2</Flags></Visual>", 1, 1, 4,
         -1},
        {"<Name>WIDTH</Name><ColsRes>5</ColsRes><RowsRes>2</RowsRes><ViewCols>3</ViewCols><ViewRows>0</ViewRows>"
         "<Odd>x</Odd><HeaderSize>1</HeaderSize><CtrlType>8</CtrlType><Flags>66</Flags><ColWidth>2</ColWidth>"
         "<TableNum>3</TableNum><ReplaceParam>LENGTH</ReplaceParam></Visual>",
         "<Visual><Name>WIDTH</Name><ColsRes>5</ColsRes><RowsRes>2</RowsRes><ViewCols>3</ViewCols><ViewRows>0</ViewRows>"
         "<HeaderSize>1</HeaderSize><CtrlType>8</CtrlType><Flags>66</Flags><ColWidth>2</ColWidth>"
         "<TableNum>3</TableNum><ReplaceParam>LENGTH</ReplaceParam></Visual>",
         5, 0, 1, 3},
        {"<Name>WIDTH</Name></Visual>",
         "<Visual><Name>WIDTH</Name><HeaderSize>3</HeaderSize><CtrlType>0</CtrlType><Flags>0</Flags></Visual>", 1, 1, 3,
         -1},
    };
    for (const Case& c : cases) {
        CVisualPref pref(nullptr);
        // Leftover values from an earlier use: Load must put absent sizes back to 1 and an absent
        // table number back to -1. If the 7 stayed in RowsRes, the first case would save an
        // element it does not expect.
        pref.ViewRows = pref.RowsRes = 7;
        pref.TableNum = 9;
        ASSERT_TRUE(LoadedFrom(pref, c.body)) << c.body;
        EXPECT_EQ(pref.ColsRes, c.colsRes) << c.body;
        EXPECT_EQ(pref.ViewRows, c.viewRows) << c.body;
        EXPECT_EQ(pref.HeaderSize, c.headerSize) << c.body;
        EXPECT_EQ(pref.TableNum, c.tableNum) << c.body;
        EXPECT_EQ(Saved(pref, pref.name), c.saved);
    }
    // These three fields follow the opposite rule to the sizes: Load leaves them alone when the
    // element is absent. The 3, 0 and 0 saved by the last case above are therefore what a new
    // visual starts with, not something Load sets.
    CVisualPref kept(nullptr);
    kept.HeaderSize = 2;
    kept.CtrlType = 512;
    kept.Flags = 64;
    ASSERT_TRUE(LoadedFrom(kept, "<Name>WIDTH</Name></Visual>"));
    EXPECT_EQ(kept.HeaderSize, 2) << "header size, kind and flags stay when not given";
    EXPECT_EQ(kept.CtrlType, 512);
    EXPECT_EQ(kept.Flags, 64u);
    CVisualPref cut(nullptr);
    EXPECT_FALSE(LoadedFrom(cut, "<Name>WIDTH")) << "an element without its end tag";
}

TEST_F(LayoutModel, TheIntegerFlagBecomesTheTemplatesDigits) {
    CFolder* folder = Folder();
    // LENGTH gets 4 digits beforehand to show the difference between the two calls with 2 digits
    // below: a passed 2 replaces the integer setting of WIDTH, but does not override digits that
    // were chosen for a parameter.
    preferences.SetParamDigits("LENGTH", 4);
    ASSERT_NE(folder->AddParamVisual(VK_MEMO, "WIDTH", 2, 0, 0, 1, 1, 1, 1, VPF_INTEGER | 64), nullptr);
    EXPECT_TRUE(preferences.IsParamInteger("WIDTH"));
    EXPECT_EQ(folder->FindVisualPref("WIDTH", FVP_OWN)->Flags, 64u) << "bit 1 is not kept";
    folder->AddParamVisual(VK_MEMO, "WIDTH", 2, 0, 0, 1, 1, 1, 1, 0);
    EXPECT_EQ(preferences.GetParamDigits("WIDTH"), 2) << "an integer becomes 2 digits again";
    folder->AddParamVisual(VK_MEMO, "LENGTH", 2, 0, 1, 1, 1, 1, 1, 0);
    EXPECT_EQ(preferences.GetParamDigits("LENGTH"), 4) << "other digits stay";
    // The grid path has to treat the flag as the single visual does: the integer setting moves to
    // the template, and the flags kept in the table no longer carry the bit.
    CTablePref* table = folder->AddGridTable(VK_HOR_GRID, "THICK", 2, 3, 0, 2, 1, 4, 1, VPF_INTEGER);
    ASSERT_NE(table, nullptr);
    EXPECT_TRUE(preferences.IsParamInteger("THICK"));
    EXPECT_EQ(table->GetFlags("THICK") & VPF_INTEGER, 0u);
    EXPECT_EQ(BrokenInvariant(*folder), "");
}

// A change raises two marks, one on the object preference and one on the whole template. Two
// things hold them back: the folder's suppression count, and a last argument of false to
// PlaceName.
TEST_F(LayoutModel, FolderChangesRaiseTheMarksUnlessSuppressed) {
    CFolder* folder = Folder();
    ClearMarks();
    // An area reaching past the grid enlarges it: row 2 plus height 2 needs 4 rows, and column 3
    // plus width 1 needs 4 columns.
    ASSERT_TRUE(folder->SetArea("WIDTH", 2, 3, 2, 1));
    EXPECT_EQ(folder->Rows(), 4);
    EXPECT_EQ(folder->Cols(), 4);
    EXPECT_TRUE(Slope()->modified);
    EXPECT_TRUE(preferences.modified);
    ClearMarks();
    // The suppression is a count, not a switch, so blocks may nest; each increment needs its
    // decrement, or later edits of this folder would go unmarked.
    ++folder->MarkSuppression();
    folder->PlaceName("WIDTH", 2, 3, 3, 2, true);
    folder->RemoveName("WIDTH", "");
    --folder->MarkSuppression();
    EXPECT_FALSE(Slope()->modified);
    EXPECT_FALSE(preferences.modified);
    EXPECT_EQ(folder->Rows(), 1) << "trimmed back to the first row";
    ClearMarks();
    folder->SetArea("LENGTH", 0, 0, 1, 1);
    folder->PlaceName("LENGTH", 0, 0, 1, 1, true);
    EXPECT_TRUE(Slope()->modified);
    ClearMarks();
    folder->PlaceName("LENGTH", 0, 0, 2, 1, false);
    EXPECT_FALSE(Slope()->modified) << "a placement without marking";
}

TEST_F(LayoutModel, HostileLocationsAreRefusedAndTheFolderStaysSmall) {
    CFolder* folder = Folder();
    // The folder's bounds are 1000 rows and 200 columns. The first element starts far below them,
    // and the second would overflow an int if its column and width were simply added. The third
    // fills the very last cell, R999 C199, and must still be read after the two refused ones.
    const std::string body =
        "<Name>GENERAL</Name><Element><Name>WIDTH</Name><Location>R2000000000 C0 H2 W1</Location></Element>"
        "<Element><Name>LENGTH</Name><Location>R0 C2147483647 H1 W2147483647</Location></Element>"
        "<Element><Name>THICK</Name><Location>R999 C199 H1 W1</Location></Element></Folder>";
    CFolder loaded(Slope());
    ASSERT_TRUE(LoadedFrom(loaded, body));
    EXPECT_EQ(loaded.Rows(), 1000) << "the element within the bounds is read";
    EXPECT_EQ(loaded.Cols(), 200);
    int row = -1, col = -1;
    loaded.FindCell("WIDTH", row, col);
    EXPECT_EQ(row, -1) << "the element past the bounds is dropped";
    EXPECT_FALSE(folder->SetArea("WIDTH", 2000000000, 0, 2, 1));
    EXPECT_FALSE(folder->SetArea("WIDTH", 0, 0, 1001, 1));
    // 201 data columns cannot fit into 200, so the table has no place. The new table must not stay
    // in the table map either, or the folder would hold a table that no cell names.
    EXPECT_EQ(folder->NewTablePref(0, 0, 1, 201, 1, 0), nullptr);
    EXPECT_TRUE(folder->Tables().empty()) << "a refused table leaves nothing";
    EXPECT_EQ(folder->Rows(), 1);

    // Nine full folders and this one's cell leave less than a full folder in the template.
    for (int i = 0; i < 9; ++i)
        ASSERT_TRUE(Folder("SLOPE", ("F" + std::to_string(i)).c_str())->SetArea("WIDTH", 999, 199, 1, 1)) << i;
    // A full folder is 1000 * 200 = 200,000 cells, so nine of them and the single cell of GENERAL
    // make 1,800,001. A tenth full one would bring 2,000,001 and is refused, while 999 rows add
    // 199,800 and reach 1,999,801, which is accepted. SOIL is used to show that the sum runs over
    // all types and not just one.
    CFolder* tenth = Folder("SOIL", "F9");
    EXPECT_FALSE(tenth->SetArea("WIDTH", 999, 199, 1, 1)) << "the template's total counts every type";
    EXPECT_EQ(tenth->Rows(), 1);
    EXPECT_TRUE(tenth->SetArea("WIDTH", 998, 199, 1, 1)) << "what is left can be used";
}

TEST_F(LayoutModel, ObjectPreferencesMakeAndRemoveFolders) {
    CObjectPref* slope = Slope();
    CTitles& user = catalog.core.Titles().User();
    ASSERT_NE(slope->GetFolder("GENERAL"), nullptr);
    ASSERT_NE(slope->GetFolder("TAB_1"), nullptr);
    ASSERT_NE(slope->GetFolder("TAB_3"), nullptr);
    // Without a title the first unused TAB number is taken. TAB_1 and TAB_3 exist, so the gap at 2
    // is filled, and position 0 puts the folder right behind GENERAL at index 1.
    CFolder* made = slope->NewFolder(0, nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->name, "TAB_2");
    EXPECT_EQ(slope->FindFolderIndex("TAB_2"), 1) << "inserted after the position";
    EXPECT_STREQ(TitlesGet("TAB_2"), "New Tab 2");
    EXPECT_EQ(slope->FindFolder("New Tab 2"), 1);

    // The key is derived from the typed title: outer blanks go, letters become capitals, each
    // inner blank becomes an underscore and the hyphen is dropped. Two inner blanks thus give two
    // underscores in MY__TAB1. "My  Tab1" below yields the same key and is refused, although the
    // two titles are spelled differently.
    CFolder* typed = slope->NewFolder(99, " my  tab-1 ");
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->name, "MY__TAB1");
    EXPECT_EQ(ThreadGetString("TitlesNewKey"), "MY__TAB1");
    EXPECT_EQ(slope->folders.back().get(), typed) << "a position past the end appends";
    EXPECT_TRUE(user.modified);
    EXPECT_EQ(slope->NewFolder(0, "My  Tab1"), nullptr) << "the key is taken";
    EXPECT_NE(slope->NewFolder(0, "#SECRET"), nullptr);
    EXPECT_EQ(user.Find("#SECRET"), nullptr) << "a # key gets no user title";

    CFolder* general = slope->folders.front().get();
    general->SetArea("WIDTH", 0, 0, 1, 1);
    general->AddParamVisual(VK_MEMO, "LENGTH", 2, 1, 0, 1, 1, 1, 1, 0);
    const size_t count = slope->folders.size();
    // Removing the first folder succeeds but only empties it: grid, cells and visuals go, while
    // the folder object and its place in the list remain. The pointer can therefore still be used
    // afterwards.
    EXPECT_TRUE(slope->RemoveFolder(general));
    EXPECT_EQ(slope->folders.size(), count) << "the first folder stays";
    EXPECT_EQ(general->Rows(), 1);
    EXPECT_TRUE(general->IsCellEmpty(0, 0));
    EXPECT_TRUE(general->Visuals().empty());

    // Making the folders has set this mark, so it is cleared first; otherwise the check after the
    // removal could not tell who raised it. From the removal on, the folder is looked up by key,
    // because the list owned it.
    user.modified = false;
    EXPECT_TRUE(slope->RemoveFolder(typed));
    EXPECT_EQ(slope->FindFolderIndex("MY__TAB1"), -1);
    EXPECT_EQ(user.Find("MY__TAB1"), nullptr);
    EXPECT_FALSE(user.modified) << "removing a title does not mark the user titles";
    EXPECT_FALSE(slope->RemoveFolder(nullptr));
    // This folder names the same object preference as its owner but was never put into its list;
    // RemoveFolder goes by the list and refuses it.
    CFolder stranger(slope, "X");
    EXPECT_FALSE(slope->RemoveFolder(&stranger));
}

TEST_F(LayoutModel, AllFortyNineNewTabsTaken) {
    CObjectPref* slope = Slope();
    // Each folder goes in at the front, so the list ends up in reverse order with the newest,
    // TAB_49, first. The numbers stop at 49, and the next request without a title gets no folder.
    for (int n = 1; n <= 49; ++n) ASSERT_NE(slope->NewFolder(-1, nullptr), nullptr) << n;
    EXPECT_EQ(slope->folders.front()->name, "TAB_49") << "position -1 inserts at the front";
    EXPECT_EQ(slope->NewFolder(-1, nullptr), nullptr);
}

TEST_F(LayoutModel, AFolderWithoutTitleIsReportedWhileTitlesAreLoaded) {
    testenv::MessageCapture messages;
    // The host is copied after the capture has been set up and only its title tables are
    // exchanged, so the other settings of the current host stay in force while the report is made.
    MessageHost withTitles = *MessageAppHost();
    withTitles.titles = &catalog.core.Titles();
    MessageSetAppHost(&withTitles);
    catalog.core.Titles().User().Store("TITLED_TAB", "Titled");
    Slope()->GetFolder("TITLED_TAB");
    Slope()->GetFolder("NO_SUCH_TAB_TITLE");
    // The folder exists by now, so this second request finds it and must not report again. The
    // report belongs to making a folder, which is why exactly one message is expected for three
    // requests.
    Slope()->GetFolder("NO_SUCH_TAB_TITLE");
    ASSERT_EQ(messages.asked.size(), 1u);
    EXPECT_EQ(messages.asked[0].text, "Missing title for folder name: '%s'\n");
    EXPECT_EQ(messages.asked[0].arg1, "NO_SUCH_TAB_TITLE");
    EXPECT_EQ(messages.asked[0].options, 97);
    EXPECT_EQ(Slope()->folders.size(), 2u) << "the folder is made all the same";
}

// Built without the fixture so that no catalog supplies titles. The title tables given to the host
// are empty, and then a missing title says nothing about the folder name, so the folder is made
// without a report.
TEST(LayoutModelAlone, NoTitleTablesNoReport) {
    testenv::MessageCapture messages;
    testenv::NoLayoutBuilder noBuilder;
    CPreferences preferences(nullptr);
    CTitleTables empty;
    MessageHost host;
    host.titles = &empty;
    host.hook = [](const char*, const char*, const char*, int, unsigned, const char*) { return 0; };
    MessageHost* previous = MessageAppHost();
    MessageSetAppHost(&host);
    preferences.GetObjectPref("SLOPE")->GetFolder("NO_SUCH_TAB_TITLE");
    // The host and its title tables are locals of this test, so the previous host goes back in as
    // soon as the call is done and nothing keeps a pointer to them.
    MessageSetAppHost(previous);
    EXPECT_TRUE(messages.asked.empty());
    EXPECT_EQ(preferences.GetObjectPref("SLOPE")->folders.size(), 1u);
}

TEST_F(LayoutModel, FolderMapsTablesAndVisuals) {
    CFolder* folder = Folder();
    for (const char* key : {"1", "2", "7"}) folder->AddTablePref(key, std::make_unique<CTablePref>(*folder));
    // The next number is one above the highest in use, not the first gap: with 1, 2 and 7 taken it
    // is 8. A folder without tables starts at 1.
    EXPECT_EQ(folder->NextTableNumber(), "8");
    EXPECT_EQ(CFolder(nullptr).NextTableNumber(), "1");

    testenv::MessageCapture messages;
    // CheckTablePref differs from FindTablePref in that a missing key is also reported to the
    // user; both give a null pointer.
    EXPECT_EQ(folder->CheckTablePref("9"), nullptr);
    ASSERT_EQ(messages.asked.size(), 1u);
    EXPECT_EQ(messages.asked[0].text, "ERR_TEMPLATE_INVALID_TABLEPREF");
    EXPECT_EQ(messages.asked[0].options, 15);
    EXPECT_NE(folder->CheckTablePref("7"), nullptr);

    ClearMarks();
    // The table leaves the folder as a unique_ptr, so the caller owns it from here and it lives
    // until the test ends.
    std::unique_ptr<CTablePref> removed = folder->RemoveTablePref("7");
    ASSERT_NE(removed, nullptr);
    EXPECT_TRUE(preferences.modified);
    CVisualPref* own = folder->SetVisualPref("WIDTH", std::make_unique<CVisualPref>(folder), false);
    EXPECT_EQ(own->name, "WIDTH");
    EXPECT_EQ(folder->FindVisualPref("WIDTH", FVP_OWN), own);
    EXPECT_EQ(folder->FindVisualPref("WIDTH", FVP_TABLES), nullptr);
    // A visual stored under a remote key can be found by the whole key or by its last part,
    // LENGTH, but only when the tables are searched. The folder's own visuals are a separate map,
    // and FVP_OWN does not see it.
    folder->FindTablePref("2")->SetPref("#RD:X_PTR:LENGTH", std::make_unique<CVisualPref>(folder));
    EXPECT_NE(folder->FindVisualPref("LENGTH", FVP_TABLES), nullptr);
    EXPECT_NE(folder->FindVisualPref("#RD:X_PTR:LENGTH", FVP_TABLES), nullptr);
    EXPECT_EQ(folder->FindVisualPref("#RD:X_PTR:LENGTH", FVP_OWN), nullptr);
    ClearMarks();
    // The returned unique_ptr lives to the end of this statement, so the comparison is made while
    // the visual still exists; own must not be used after it.
    EXPECT_EQ(folder->RemoveVisualPref("WIDTH").get(), own);
    EXPECT_TRUE(preferences.modified);
    EXPECT_EQ(folder->RemoveVisualPref("WIDTH"), nullptr);
}

// The last part of a remote name belongs to another type, here SOIL_DEPTH to SOIL. With
// FVP_OWNING_TYPE the search goes on in the folders of that type, provided its preference already
// exists. A search must not create one, which is why the count of SOIL is checked before its
// folder is made.
TEST_F(LayoutModel, AVisualOfARemoteNameIsFoundWithItsOwningType) {
    CFolder* slopeFolder = Folder();
    const char* remote = "#RD:SOIL_PTR:SOIL_DEPTH";
    EXPECT_EQ(slopeFolder->FindVisualPref(remote, FVP_OWN | FVP_TABLES | FVP_OWNING_TYPE), nullptr);
    EXPECT_EQ(preferences.ObjectPrefs().count("SOIL"), 0u) << "the owning type's preference is not made";
    CFolder* soilFolder = Folder("SOIL", "SOIL_TAB");
    CVisualPref* depth = soilFolder->AddParamVisual(VK_MEMO, "SOIL_DEPTH", 2, 0, 0, 1, 1, 1, 1, 0);
    ASSERT_NE(depth, nullptr);
    EXPECT_EQ(slopeFolder->FindVisualPref(remote, FVP_OWN | FVP_OWNING_TYPE), depth);
    EXPECT_EQ(slopeFolder->FindVisualPref(remote, FVP_OWN), nullptr);
    EXPECT_EQ(slopeFolder->FindVisualPref("SOIL_DEPTH", FVP_OWN | FVP_OWNING_TYPE), nullptr) << "only a remote name";
}

// The height is 5 data rows plus a header size of 1, so 6. A title bar adds one row, which is also
// the extra row count. THICK is 2 cells wide and the table 3; without the header column the width
// falls to 2, while the height stays at 6.
TEST_F(LayoutModel, TableSizesInTheFolder) {
    CFolder* folder = Folder();
    struct Case {
        unsigned flags;
        int rows, extraRows, cols;
    } cases[] = {
        {0, 6, 0, 3},
        {TPF_TITLE_BAR, 7, 1, 3},
        {TPF_NO_HEADER, 6, 0, 2},
    };
    for (const Case& c : cases) {
        // Each table starts at the first column past the current grid, so it cannot push the
        // tables of the earlier cases.
        CTablePref* table = folder->NewTablePref(0, folder->Cols(), 5, 1, 1, c.flags);
        ASSERT_NE(table, nullptr);
        table->AppendParam("THICK", 2, 2, 0);
        EXPECT_EQ(table->CalcFolderRows(), c.rows) << c.flags;
        EXPECT_EQ(table->CalcExtraFolderRows(), c.extraRows) << c.flags;
        EXPECT_EQ(table->CalcFolderCols(), c.cols) << c.flags;
        // The parameter was added after the table had been placed, so the area in the grid must
        // have been resized along with the table's own counts. If the two drift apart, the table
        // would be drawn over its neighbours or leave a gap.
        int row = -1, col = -1, height = 0, width = 0;
        folder->FindCell(table->Name, row, col);
        folder->GetSpan(row, col, height, width);
        EXPECT_EQ(height, c.rows) << "the table's area follows its size";
        EXPECT_EQ(width, c.cols);
        EXPECT_EQ(BrokenInvariant(*folder), "");
    }
    // In a horizontal table the parameters are rows: two of them and the header row make 3.
    // Across, 4 data columns of width 1 and a header size of 2 make 6. The pixel size is exactly 6
    // * 62 by 3 * 14, without the extra pixel that a single visual's rectangle has.
    CTablePref* across = folder->NewTablePref(10, 0, 1, 4, 2, TPF_HORIZONTAL);
    across->AppendParam("THICK", 2, 1, 0);
    across->AppendParam("DENSITY", 2, 1, 0);
    EXPECT_EQ(across->CalcFolderRows(), 3);
    EXPECT_EQ(across->CalcFolderCols(), 1 * 4 + 2);
    PixelRect rect;
    across->GetVisualRect(rect, 2, 3);
    EXPECT_EQ(rect.left, 3 * 62 - 1);
    EXPECT_EQ(rect.top, 2 * 14 - 1);
    EXPECT_EQ(rect.right - rect.left, 6 * 62);
    EXPECT_EQ(rect.bottom - rect.top, 3 * 14);
}

TEST_F(LayoutModel, BuildingTables) {
    CFolder* folder = Folder();
    CTablePref* table = folder->NewTablePref(0, 0, 5, 1, 1, TPF_DIM0_SHOWN);
    // The first parameter fixes the dimensions of the table: THICK runs over NUM_LAYERS, so that
    // becomes the first dimension, and later parameters are measured against it.
    table->AppendParam("THICK", 3, 1, 0);
    EXPECT_EQ(table->GetDim0(), "NUM_LAYERS");
    EXPECT_EQ(table->GetParamFromIndex(0), "NUM_LAYERS") << "flag 2 puts the dimension first";
    EXPECT_EQ(table->GetParamFromIndex(1), "THICK");
    EXPECT_EQ(preferences.GetParamDigits("THICK"), 3);
    ASSERT_NE(table->GetDim0Pref(), nullptr);
    EXPECT_EQ(table->GetDim0Pref()->Flags & VPF_DIMENSION, VPF_DIMENSION);
    // Placing a parameter also writes its kind and row count into the catalog listing as the
    // default view. This is state outside the folder, so building a table affects what other code
    // reads from the catalog for THICK and NUM_LAYERS.
    const ListingView& view = LayoutOfListing(*AttrCatalog().Find("THICK")).defaultView;
    EXPECT_EQ(view.kind, VK_VERT_GRID);
    EXPECT_EQ(view.viewRows, 5);
    EXPECT_EQ(LayoutOfListing(*AttrCatalog().Find("NUM_LAYERS")).defaultView.kind, VK_VERT_GRID);
    EXPECT_EQ(LayoutOfListing(*AttrCatalog().Find("WIDTH")).defaultView.kind, 0) << "not placed yet";

    const std::string before = Saved(*table);
    // RAIN runs over NUM_MONTHS and cannot share rows with THICK. Comparing the whole saved text
    // shows that neither the parameter list nor the visuals nor the sizes were touched.
    table->InsertParam(1, "RAIN", 2, 1, 0);
    EXPECT_EQ(Saved(*table), before) << "a parameter of other dimensions changes nothing";
    table->InsertParam(1, "THICK", 2, 1, 0);
    EXPECT_EQ(table->GetNumParams(), 2) << "a parameter already shown";
    // InsertParam is more lenient than IsValidParameter: a name without a catalog entry has no
    // dimensions to conflict with and goes in, yet the same name is not a valid parameter when
    // asked for below.
    table->InsertParam(1, "UNLISTED_THING", 2, 1, 0);
    EXPECT_EQ(table->GetParamFromIndex(1), "UNLISTED_THING") << "a name the catalog lacks is accepted";
    EXPECT_TRUE(table->IsValidParameter("DENSITY"));
    EXPECT_FALSE(table->IsValidParameter("RAIN"));
    EXPECT_FALSE(table->IsValidParameter("UNLISTED_THING"));

    // The dimension was shown as the first column, so removing it also clears the flag that says
    // so. Its visual preference is kept, because the table still runs over that dimension.
    table->RemoveParam("NUM_LAYERS");
    EXPECT_FALSE(table->HasFlag(TPF_DIM0_SHOWN));
    EXPECT_EQ(table->FindParamIndex("NUM_LAYERS"), -1);
    EXPECT_NE(table->GetDim0Pref(), nullptr) << "the dimension keeps its visual preference";
    table->RemoveParam("UNLISTED_THING");
    EXPECT_FALSE(table->HasParam("UNLISTED_THING"));

    EXPECT_FALSE(table->ReplaceParamWithAnother("THICK", "CLAY")) << "CLAY has no visual in the table";
    table->AppendParam("CLAY", 2, 1, 0);
    table->AppendParam("DENSITY", 2, 1, 0);
    EXPECT_TRUE(table->ReplaceParamWithAnother("THICK", "SILT") == false);
    // The replacement changes the name in the parameter list and needs a visual for the new name
    // in the table, which SILT lacked. HasParam looks at the visual preferences, so it still
    // answers true for THICK although the list now starts with DENSITY.
    EXPECT_TRUE(table->ReplaceParamWithAnother("THICK", "DENSITY"));
    EXPECT_EQ(table->GetParamFromIndex(0), "DENSITY");
    EXPECT_TRUE(table->HasParam("THICK")) << "the visual preferences keep their keys";
    EXPECT_EQ(table->FindParamInPref("CLAY"), table->Title);

    // A table cannot be copied onto itself and throws instead. For a real copy, equal saved text
    // stands for equality, since it covers all that is written to a template.
    EXPECT_THROW(table->Copy(*table), CInvalidArgException);
    CTablePref copy(*folder);
    copy.Copy(*table);
    EXPECT_EQ(Saved(copy), Saved(*table));
    EXPECT_EQ(BrokenInvariant(*folder), "");
}

// The header size taken from the visual is held between 1 and 4: 7 becomes 4, 0 becomes 1 and 2 is
// kept. The visual's 4 view rows become the data rows. Without a visual, Init adds no parameter.
TEST_F(LayoutModel, InitFromASingleVisual) {
    CFolder* folder = Folder();
    struct Case {
        int header, tableHeader;
    } cases[] = {{7, 4}, {0, 1}, {2, 2}};
    for (const Case& c : cases) {
        CVisualPref pref(folder);
        pref.Set(VK_VERT_GRID, "THICK", 2, c.header, 4, 1, 1, 0);
        CTablePref table(*folder);
        table.Init(&pref, "THICK", TPF_NO_HEADER);
        EXPECT_EQ(table.HeaderSize, c.tableHeader) << c.header;
        EXPECT_EQ(table.DataRows, 4);
        EXPECT_EQ(table.GetParamFromIndex(0), "THICK");
        EXPECT_GE(table.RowsRes, 1);
    }
    CTablePref none(*folder);
    none.Init(nullptr, "THICK", 0);
    EXPECT_EQ(none.GetNumParams(), 0);
}

TEST_F(LayoutModel, ReplacementPairsLinkTheListings) {
    CFolder* folder = Folder();
    CTablePref* table = folder->NewTablePref(0, 0, 5, 1, 1, 0);
    table->AppendParam("CLAY", 2, 1, 0);
    EXPECT_EQ(table->SetReplacementParam("SILT", "DENSITY"), nullptr) << "the shown name has no visual";
    // The first name is the hidden partner and the second the one shown, which must already have a
    // visual in the table. The partner gets its own visual, and each of the two names the other,
    // so that the display can be switched either way.
    CVisualPref* silt = table->SetReplacementParam("SILT", "CLAY");
    ASSERT_NE(silt, nullptr);
    EXPECT_EQ(silt->name, "SILT");
    EXPECT_EQ(silt->ReplaceParam, "CLAY");
    EXPECT_EQ(table->FindPref("CLAY")->ReplaceParam, "SILT");
    const ListingLayout& clay = LayoutOfListing(*AttrCatalog().Find("CLAY"));
    const ListingLayout& siltLayout = LayoutOfListing(*AttrCatalog().Find("SILT"));
    // The link is also written to both catalog listings, and SILT takes over the default view of
    // CLAY with its 5 rows although it was never placed itself.
    EXPECT_EQ(clay.replacementParam, "SILT");
    EXPECT_EQ(siltLayout.replacementParam, "CLAY");
    EXPECT_EQ(siltLayout.defaultView.kind, clay.defaultView.kind);
    EXPECT_EQ(siltLayout.defaultView.viewRows, 5);

    // LAYER_NOTE is text and CLAY a number, so the catalog does not pair them. The link inside the
    // table is still made, so the two places can differ and should be asked separately.
    table->SetReplacementParam("LAYER_NOTE", "CLAY");
    EXPECT_TRUE(LayoutOfListing(*AttrCatalog().Find("LAYER_NOTE")).replacementParam.empty())
        << "another kind of value is not paired in the catalog";
    EXPECT_EQ(table->FindPref("LAYER_NOTE")->ReplaceParam, "CLAY");
}

// At science 20010822 a table without flag 32 gets 3 rows more, so 2 data rows become 5 and 8 grid
// rows become 11; at 20010823, or with the flag, the numbers stay as written. In Dims a leading 1
// stands for an absent first dimension, and a single name is the first one. Without Dims both stay
// empty, even though the catalog knows a dimension for THICK.
TEST_F(LayoutModel, TableElementsRead) {
    CFolder* folder = Folder();
    struct Case {
        int science;
        const char* body;
        const char* result;
        int dataRows, rowsRes;
        const char* dim0;
        const char* dim1;
    } cases[] = {
        {20010822, "<Name>1</Name><Parameter>THICK</Parameter><DataRows>2</DataRows><RowsRes>8</RowsRes></Table>", "1", 5,
         11, "", ""},
        {20010823, "<Name>1</Name><Parameter>THICK</Parameter><DataRows>2</DataRows><RowsRes>8</RowsRes></Table>", "1", 2,
         8, "", ""},
        {20010822,
         "<Name>1</Name><Parameter>THICK</Parameter><DataRows>2</DataRows><RowsRes>8</RowsRes><Flags>32</Flags></Table>",
         "1", 2, 8, "", ""},
        {20010823, "<Name>2</Name><Parameter>NOT_LISTED</Parameter><DataRows>2</DataRows></Table>", "BAD", 0, 0, "", ""},
        {20010823, "<Name>3</Name><Parameter>CROSS</Parameter><Dims>1,NUM_LAYERS</Dims></Table>", "3", 0, 0, "",
         "NUM_LAYERS"},
        {20010823, "<Name>4</Name><Parameter>THICK</Parameter><Dims>NUM_LAYERS</Dims></Table>", "4", 0, 0, "NUM_LAYERS",
         ""},
        {20010823, "<Name>5</Name><Parameter>THICK", "", 0, 0, "", ""},
    };
    for (const Case& c : cases) {
        preferences.science = c.science;
        CTablePref table(*folder);
        EXPECT_EQ(LoadedFrom(table, c.body), c.result) << c.body;
        // A refused or cut element leaves no table worth checking, so only the returned string
        // counts for those cases.
        if (std::string(c.result) == "BAD" || !*c.result) continue;
        EXPECT_EQ(table.DataRows, c.dataRows) << c.body;
        EXPECT_EQ(table.RowsRes, c.rowsRes) << c.body;
        EXPECT_EQ(table.GetDim0(), c.dim0) << c.body;
        EXPECT_EQ(table.GetDim1(), c.dim1) << c.body;
    }

    testenv::MessageCapture messages;
    CTablePref stray(*folder);
    // The Odd element before the first parameter passes without a message; the later Odd and the
    // Strange one are reported once each. A visual is kept only if its name is listed in the
    // catalog and belongs to this table: NOT_LISTED fails the first condition, WIDTH the second.
    EXPECT_EQ(LoadedFrom(stray, "<Name>6</Name><Odd>1</Odd><Parameter>NUM_LAYERS</Parameter><Parameter>THICK</Parameter>"
                                "<Dims>NUM_LAYERS</Dims><Odd>2</Odd><Visual><Name>THICK</Name></Visual>"
                                "<Visual><Name>NOT_LISTED</Name></Visual><Visual><Name>WIDTH</Name></Visual>"
                                "<Strange>3</Strange></Table>"),
              "6");
    EXPECT_EQ(testenv::MessageCapture::Keys(), (std::vector<std::string>{"MB_BAD_XML_IN_TABLE", "MB_BAD_XML_IN_TABLE"}))
        << "once for each stray element after the first parameter";
    EXPECT_TRUE(stray.HasFlag(TPF_DIM0_SHOWN)) << "the first parameter is the first dimension";
    EXPECT_TRUE(stray.HasParam("THICK"));
    EXPECT_FALSE(stray.HasParam("NOT_LISTED"));
    EXPECT_FALSE(stray.HasParam("WIDTH")) << "a visual of a name the table does not hold";
}

TEST_F(LayoutModel, AReplacementTheCatalogKnowsIsLinkedOnLoading) {
    CFolder* folder = Folder();
    // Building this table is what teaches the catalog the pair of CLAY and SILT. The element read
    // afterwards mentions CLAY only, yet the new table must end up with a visual for SILT and with
    // both links set.
    CTablePref* made = folder->NewTablePref(0, 0, 5, 1, 1, 0);
    made->AppendParam("CLAY", 2, 1, 0);
    made->SetReplacementParam("SILT", "CLAY");
    CTablePref read(*folder);
    ASSERT_EQ(LoadedFrom(read, "<Name>1</Name><Parameter>CLAY</Parameter><Dims>NUM_LAYERS</Dims>"
                               "<Visual><Name>CLAY</Name><CtrlType>16</CtrlType></Visual></Table>"),
              "1");
    ASSERT_NE(read.FindPref("SILT"), nullptr);
    EXPECT_EQ(read.FindPref("CLAY")->ReplaceParam, "SILT");
    EXPECT_EQ(read.FindPref("SILT")->ReplaceParam, "CLAY");
}

// The text has to match what Save writes to the byte. Line breaks stand before the Element, Visual
// and Table parts of the folder, but not inside a table. Parameters keep their column order, THICK
// before DENSITY, while a table's visuals are sorted by name. The locations agree with the sizes
// in the tables: table 1 is 7 by 3 and table 2 is 3 by 6.
const char* const kFolderFixture =
    "<Folder><Name>LAYERS</Name>"
    "\r\n<Element><Name>1</Name><Location>R0 C0 H7 W3</Location></Element>"
    "\r\n<Element><Name>2</Name><Location>R0 C3 H3 W6</Location></Element>"
    "\r\n<Element><Name>LENGTH</Name><Location>R7 C0 H1 W4</Location></Element>"
    "\r\n<Element><Name>WIDTH</Name><Location>R8 C0 H2 W4</Location></Element>"
    "\r\n<Visual><Name>LENGTH</Name><ColsRes>4</ColsRes><ViewRows>0</ViewRows><HeaderSize>3</HeaderSize>"
    "<CtrlType>8</CtrlType><Flags>0</Flags></Visual>"
    "\r\n<Visual><Name>WIDTH</Name><ColsRes>4</ColsRes><RowsRes>2</RowsRes><HeaderSize>3</HeaderSize>"
    "<CtrlType>2</CtrlType><Flags>64</Flags><TableNum>0</TableNum></Visual>"
    "\r\n<Table><Name>1</Name><Parameter>CLAY</Parameter><Dims>NUM_LAYERS</Dims>"
    "<Visual><Name>CLAY</Name><ColsRes>2</ColsRes><RowsRes>6</RowsRes><ViewRows>5</ViewRows><HeaderSize>1</HeaderSize>"
    "<CtrlType>16</CtrlType><Flags>0</Flags><ColWidth>2</ColWidth><ReplaceParam>SILT</ReplaceParam></Visual>"
    "<Visual><Name>NUM_LAYERS</Name><RowsRes>6</RowsRes><ViewRows>5</ViewRows>"
    "<HeaderSize>1</HeaderSize><CtrlType>16</CtrlType><Flags>66</Flags></Visual>"
    "<Visual><Name>SILT</Name><ColsRes>2</ColsRes><RowsRes>6</RowsRes><ViewRows>5</ViewRows><HeaderSize>1</HeaderSize>"
    "<CtrlType>16</CtrlType><Flags>0</Flags><ColWidth>2</ColWidth><ReplaceParam>CLAY</ReplaceParam></Visual>"
    "<DataRows>5</DataRows><DataCols>1</DataCols><ColsRes>3</ColsRes><RowsRes>7</RowsRes><HeaderSize>1</HeaderSize>"
    "<Flags>8</Flags><Title>V_GRID:CLAY</Title></Table>"
    "\r\n<Table><Name>2</Name><Parameter>THICK</Parameter><Parameter>DENSITY</Parameter><Dims>NUM_LAYERS</Dims>"
    "<Visual><Name>DENSITY</Name><ViewCols>4</ViewCols><HeaderSize>2</HeaderSize><CtrlType>8</CtrlType>"
    "<Flags>0</Flags></Visual>"
    "<Visual><Name>NUM_LAYERS</Name><ViewCols>4</ViewCols><HeaderSize>2</HeaderSize><CtrlType>8</CtrlType>"
    "<Flags>66</Flags></Visual>"
    "<Visual><Name>THICK</Name><ViewCols>4</ViewCols><HeaderSize>2</HeaderSize><CtrlType>8</CtrlType>"
    "<Flags>0</Flags></Visual>"
    "<DataRows>1</DataRows><DataCols>4</DataCols><ColsRes>6</ColsRes><RowsRes>3</RowsRes><HeaderSize>2</HeaderSize>"
    "<Flags>1</Flags><Title>a title</Title></Table></Folder>";

TEST_F(LayoutModel, AFolderElementLoadsAndSavesByteForByte) {
    preferences.science = 20231213;
    // The object preference is made before the marks are cleared, so that making it cannot be
    // mistaken for a mark raised by loading.
    Slope();
    ClearMarks();
    const std::string fixture = kFolderFixture;
    CFolder folder(Slope());
    // Drops the 8 characters of the opening Folder tag, since Load begins after it; the comparison
    // with the saved text uses the whole fixture.
    ASSERT_TRUE(LoadedFrom(folder, fixture.substr(8)));
    EXPECT_EQ(folder.name, "LAYERS");
    EXPECT_EQ(Saved(folder), fixture);
    EXPECT_EQ(BrokenInvariant(folder), "");
    EXPECT_FALSE(Slope()->modified) << "loading raises no mark";
    EXPECT_FALSE(preferences.modified);
    EXPECT_TRUE(LayoutOfListing(*AttrCatalog().Find("CLAY")).replacementParam.empty())
        << "the pair's partner is kept without the catalog knowing it";

    // Only shown parameters are collected. NUM_LAYERS, a dimension that is not shown, and SILT,
    // the hidden half of a pair, have visuals in the tables but must not appear. The copy into a
    // std::map allows one comparison of names and pointers together.
    RMapNameToValue<CVisualPref*> prefs;
    folder.CollectVisualPrefs(prefs);
    std::map<std::string, CVisualPref*> collected;
    prefs.ForEach([&](const std::string& name, CVisualPref* pref) { collected[name] = pref; });
    const CTablePref* one = folder.FindTablePref("1");
    const CTablePref* two = folder.FindTablePref("2");
    ASSERT_TRUE(one && two);
    EXPECT_EQ(collected, (std::map<std::string, CVisualPref*>{{"CLAY", one->FindPref("CLAY")},
                                                                {"THICK", two->FindPref("THICK")},
                                                                {"DENSITY", two->FindPref("DENSITY")},
                                                                {"LENGTH", folder.FindVisualPref("LENGTH", FVP_OWN)},
                                                                {"WIDTH", folder.FindVisualPref("WIDTH", FVP_OWN)}}));

    // python's xml.etree reads the saved element; its locations are the grid's rectangles.
    if (!testenv::HaveTool("python3")) GTEST_SKIP() << "python3 is not installed";
    const std::string path = testenv::WriteFile("layout/folder.xml", Saved(folder));
    const testenv::CommandResult read = testenv::Run(
        "python3 -c \"import sys, xml.etree.ElementTree as E\n"
        "root = E.parse(sys.argv[1]).getroot()\n"
        "for e in root.findall('Element'): print(e.findtext('Name'), e.findtext('Location'))\" '" +
        path + "' 2>&1");
    ASSERT_EQ(read.exitCode, 0) << read.output;
    std::string expected;
    // The names are listed in the order in which the elements were saved, since the script prints
    // them in document order. Each line is rebuilt from the grid, so a location that does not
    // match its cells shows up as a difference.
    for (const char* name : {"1", "2", "LENGTH", "WIDTH"}) {
        int row = -1, col = -1, height = 0, width = 0;
        folder.FindCell(name, row, col);
        folder.GetSpan(row, col, height, width);
        expected += std::string(name) + " R" + std::to_string(row) + " C" + std::to_string(col) + " H" +
                    std::to_string(height) + " W" + std::to_string(width) + "\n";
    }
    EXPECT_EQ(read.output, expected);
}

TEST_F(LayoutModel, AFolderDropsWhatTheCatalogDoesNotList) {
    CFolder folder(Slope());
    // The location of GONE is read first and takes up cells; only its Visual element reveals that
    // the catalog does not list it, and then the cells have to be cleared again. The folder name
    // is turned into a key as well, so "my tab" becomes MY_TAB.
    ASSERT_TRUE(LoadedFrom(folder, "<Name>my tab</Name><Element><Name>GONE</Name><Location>R0 C0 H2 W2</Location></Element>"
                                   "<Element><Name>WIDTH</Name><Location>R2 C0 H1 W1</Location></Element>"
                                   "<Visual><Name>GONE</Name><CtrlType>2</CtrlType></Visual>"
                                   "<Visual><Name>WIDTH</Name><CtrlType>2</CtrlType></Visual>"
                                   "<Table><Name>3</Name><Parameter>GONE</Parameter></Table></Folder>"));
    EXPECT_EQ(folder.name, "MY_TAB");
    int row = -1, col = -1;
    folder.FindCell("GONE", row, col);
    EXPECT_EQ(row, -1) << "the unlisted visual's cells go with it";
    EXPECT_EQ(folder.FindVisualPref("GONE", FVP_OWN), nullptr);
    EXPECT_NE(folder.FindVisualPref("WIDTH", FVP_OWN), nullptr);
    EXPECT_TRUE(folder.Tables().empty()) << "a BAD table is dropped";

    CFolder broken(Slope());
    EXPECT_FALSE(LoadedFrom(broken, "<Name>X</Name><Visual><Name>WIDTH"));
}

TEST_F(LayoutModel, ObjectPreferencesReadTheirFolders) {
    preferences.science = 20231213;
    CObjectPref pref(&preferences, "");
    // The text ends in the middle of the second folder, so that folder fails to load. The object
    // preference still reports success and keeps the complete folder before it, and saving then
    // writes a well-formed element with its end tag.
    const std::string body = std::string("<Name>SLOPE</Name>") + kFolderFixture +
                             "<Folder><Name>BROKEN</Name><Visual><Name>WIDTH";
    ASSERT_TRUE(LoadedFrom(pref, body));
    ASSERT_EQ(pref.folders.size(), 1u) << "the folder that fails to read is dropped";
    RMemFile file;
    pref.Save(file, "SLOPE");
    EXPECT_EQ(file.GetString(), std::string("<Object><Name>SLOPE</Name>") + kFolderFixture + "\r\n</Object>");
}

TEST_F(LayoutModel, DefaultLayoutOperations) {
    CFolder* folder = Folder();
    // The folder's table number starts at -1, so two calls bring it to 1. A visual placed while a
    // number is set carries that number; ClearTableNum puts it back to -1 for those that follow.
    folder->NextTableNum();
    folder->NextTableNum();
    CVisualPref* memo = folder->AddParamVisual(VK_MEMO, "WIDTH", 2, 0, 0, 1, 2, 2, 1, 0);
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(memo->TableNum, 1);
    folder->ClearTableNum();
    EXPECT_EQ(folder->tableNum, -1);
    int height = 0, width = 0;
    folder->GetSpan(0, 0, height, width);
    EXPECT_EQ(height, memo->RowsRes);
    EXPECT_EQ(width, memo->ColsRes);
    const ListingView& view = LayoutOfListing(*AttrCatalog().Find("WIDTH")).defaultView;
    EXPECT_EQ(view.kind, VK_MEMO);
    EXPECT_EQ(view.viewRows, 2);

    // A button or grid is not stored among the folder's own visuals: AddParamVisual makes a table
    // for it under the next free number and returns the visual inside that table.
    CVisualPref* button = folder->AddParamVisual(VK_BUTTON, "LENGTH", 2, 5, 0, 1, 1, 1, 2, 0);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->CtrlType, VK_BUTTON);
    const CTablePref* buttonTable = folder->FindTablePref("1");
    ASSERT_NE(buttonTable, nullptr);
    EXPECT_EQ(buttonTable->Title, "BUTTON:LENGTH");
    EXPECT_EQ(buttonTable->Flags, TPF_NEW | TPF_HORIZONTAL | TPF_NO_HEADER);

    CVisualPref* grid = folder->AddParamVisual(VK_HOR_GRID, "THICK", 2, 8, 0, 2, 1, 4, 1, 0);
    ASSERT_NE(grid, nullptr);
    const CTablePref* gridTable = folder->FindTablePref("2");
    ASSERT_NE(gridTable, nullptr);
    // The title prefix does not tell the orientation: this is a horizontal grid and still gets
    // V_GRID. The kind has to be read from the visual's CtrlType.
    EXPECT_EQ(gridTable->Title, "V_GRID:THICK");
    EXPECT_EQ(gridTable->GetNumParams(), 1);
    EXPECT_EQ(grid->CtrlType, VK_HOR_GRID);
    EXPECT_EQ(folder->AddParamVisual(VK_MEMO, "NOT_LISTED", 2, 0, 0, 1, 1, 1, 1, 0), nullptr);
    EXPECT_EQ(folder->AddGridTable(VK_VERT_GRID, "NOT_LISTED", 2, 0, 0, 1, 1, 1, 1, 0), nullptr);
    // A start at the last cell with a span of several cells cannot fit. The refusal has to come
    // before the old visual of WIDTH is replaced, so the pointer obtained at the beginning stays
    // valid.
    EXPECT_EQ(folder->AddParamVisual(VK_MEMO, "WIDTH", 2, 999, 199, 5, 5, 5, 5, 0), nullptr) << "past the bounds";
    EXPECT_EQ(folder->FindVisualPref("WIDTH", FVP_OWN), memo) << "the former visual stays";
    EXPECT_EQ(BrokenInvariant(*folder), "");

    // The uses are gathered from the current layout, so this call must come before they are read.
    // WIDTH stands alone in the folder and lacks the table bit, THICK is shown in a table, and
    // NUM_LAYERS is only the dimension of one and lacks the shown bit.
    preferences.CollectParamNames();
    EXPECT_EQ(preferences.GetParamUse("WIDTH"), PU_NAMED | PU_SHOWN);
    EXPECT_EQ(preferences.GetParamUse("THICK"), PU_NAMED | PU_SHOWN | PU_IN_TABLE);
    EXPECT_EQ(preferences.GetParamUse("NUM_LAYERS"), PU_NAMED | PU_IN_TABLE);
}

}  // namespace
