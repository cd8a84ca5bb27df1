// The built-in default layouts: the notation's reader, the resource and its per-entry counts,
// the layouts built on the built-in catalogs and on test catalogs, the start-up without
// missing-title reports, the template saved after the defaults (read by xmllint and python's
// xml.etree), the check that keeps the layouts and the catalogs in step, and the hillslope
// profile's layout: its graphic, cells, remote names, replacements and titles.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "framework/catalog/attr_catalog.h"
#include "framework/catalog/listing.h"
#include "framework/catalog/obj_type.h"
#include "framework/core/folder.h"
#include "framework/core/listing_view.h"
#include "framework/core/orvix_core.h"
#include "framework/core/preferences.h"
#include "framework/core/table_pref.h"
#include "framework/util/mem_file.h"
#include "framework/util/message.h"
#include "framework/util/titles.h"
#include "gui/templates/default_layout.h"
#include "tests/support/catalog_core.h"
#include "tests/support/message_capture.h"
#include "tests/support/test_env.h"

namespace {

// Traces one path in stages: notation text is read into a flat list of operations with an index
// range for each type, the range is replayed into an object preference, and the folders, tables
// and visuals built there are compared with hand-worked expectations. The early tests read short
// texts against this two-name type table, which keeps them independent of the program's resource.
// Later ones ask a CPreferences for a type, which builds its default layout on request. Digits and
// parameter preferences live on the CPreferences, while layout hints live on the shared catalog
// listings.
const std::vector<std::string> kTwoTypes = {"CLIMATE", "SOIL"};

// Expects the read to fail and hands back the message it left. The check is EXPECT rather than
// ASSERT because a fatal assertion needs a function returning void; a text that is accepted by
// mistake is therefore reported here, and then once more when the caller compares the message.
std::string ReadError(const std::string& text) {
    LayoutList list;
    std::string error;
    EXPECT_FALSE(ReadLayoutNotation(text, kTwoTypes, list, error)) << text;
    return error;
}

// One text exercises what the reader must tolerate and fill in: a comment, a blank line, a quoted
// value with blanks, a line ending in CR LF, and values left out that have defaults.
TEST(LayoutNotation, ReadsOperationsWithTheirValuesAndEntries) {
    LayoutList list;
    std::string error;
    ASSERT_TRUE(ReadLayoutNotation("# a comment\n\n"
                                   "type name=CLIMATE\n"
                                   "folder name=\"Sim day values\"\r\n"
                                   "row kind=8 name=R_FACTOR r=2 c=2 hdr=2 w=1 flags=65\n"
                                   "table r=1 c=0 rows=12 cols=1 hdr=3 flags=14 title=\"Growth chart\"\n"
                                   "param name=TEMP w=2 d=-3 flags=64\n"
                                   "replace new=A shown=B\n"
                                   "type name=SOIL\n"
                                   "folder name=GENERAL\n",
                                   kTwoTypes, list, error))
        << error;
    // The text has eight lines that carry an operation, but the two type lines open entries in the
    // index instead of adding to ops, so 8 - 2 = 6 remain. This is a fatal check because the lines
    // below index up to ops[4].
    ASSERT_EQ(list.ops.size(), 6u);
    EXPECT_EQ(list.ops[0].name, "Sim day values");
    const LayoutOp& row = list.ops[1];
    EXPECT_EQ(row.op, LayoutOpKind::Row);
    EXPECT_EQ(row.kind, 8);
    EXPECT_EQ(row.name, "R_FACTOR");
    EXPECT_EQ(row.row, 2);
    EXPECT_EQ(row.col, 2);
    EXPECT_EQ(row.header, 2);
    EXPECT_EQ(row.viewRows, 1) << "view rows default to 1";
    EXPECT_EQ(row.viewCols, 1);
    EXPECT_EQ(row.digits, 2) << "digits default to 2";
    EXPECT_EQ(row.flags, 65u);
    EXPECT_EQ(list.ops[2].viewRows, 12);
    // A table's title travels in the same text field that a replace line uses for the shown
    // parameter, so the meaning of text depends on the operation's kind.
    EXPECT_EQ(list.ops[2].text, "Growth chart");
    EXPECT_EQ(list.ops[3].digits, -3);
    EXPECT_EQ(list.ops[3].width, 2);
    // For a replace line, name holds the new parameter and text the one it stands in for. The
    // checks on the profile's replacement pairs read the two fields in this order.
    EXPECT_EQ(list.ops[4].name, "A");
    EXPECT_EQ(list.ops[4].text, "B");
    // Entry ranges are half open. CLIMATE has the folder, row, table, param and replace at 0 to 4,
    // so it ends at 5, and SOIL's single folder starts at that same 5.
    EXPECT_EQ(list.entries.at("CLIMATE"), std::make_pair(size_t{0}, size_t{5}));
    EXPECT_EQ(list.entries.at("SOIL"), std::make_pair(size_t{5}, size_t{6}));
}

// Each case breaks one rule and expects the whole message, so a change of wording in the reader
// must be repeated here. Line numbers count from 1 over the complete text.
TEST(LayoutNotation, RefusesAMalformedLineWithItsNumber) {
    const std::string head = "type name=CLIMATE\nfolder name=GENERAL\n";
    struct Case {
        std::string text;
        std::string error;
    };
    const Case cases[] = {
        {head + "rwo kind=8 name=X r=0 c=0 hdr=3 w=1 flags=64\n", "line 3: unknown operation 'rwo'"},
        {head + "row kind=8 name=X r=0 c=0 hdr=3 w=1 flag=64\n", "line 3: unknown value 'flag' of row"},
        {head + "row kind=8 name=X r=0 c=0 hdr=3 w=1\n", "line 3: row lacks value flags"},
        {head + "row kind=8 name=X r=zero c=0 hdr=3 w=1 flags=64\n", "line 3: value r is not a whole number: 'zero'"},
        {head + "row kind=8 name=X r=0 r=1 c=0 hdr=3 w=1 flags=64\n", "line 3: value r given twice"},
        {head + "row kind=3 name=X r=0 c=0 hdr=3 w=1 flags=64\n", "line 3: unknown control kind 3"},
        {head + "row kind=8 name= r=0 c=0 hdr=3 w=1 flags=64\n", "line 3: value name is empty"},
        {head + "row kind=8 name=X r=0 c=0 hdr=3 w=1 flags=-1\n", "line 3: flags below 0"},
        {head + "folder name=\"open\n", "line 3: unclosed quote"},
        {head + "param name=X w=1 flags=0\n", "line 3: operation out of place: it needs a table before it"},
        {head + "row kind=8 name=X r=0 c=0 hdr=3 w=1 flags=64\nsetflags name=X flags=2\n",
         "line 4: operation out of place: it needs a table before it"},
        {"folder name=GENERAL\n", "line 1: operation out of place: it needs a type before it"},
        {"type name=CLIMATE\nrow kind=8 name=X r=0 c=0 hdr=3 w=1 flags=64\n",
         "line 2: operation out of place: it needs a folder before it"},
        {"type name=climate\n", "line 1: type 'climate' is not in the type table"},
        {head + "type name=CLIMATE\n", "line 3: type 'CLIMATE' has an entry already"},
        {head + "grid kind=2 name=X r=0 c=0 hdr=3 w=1 flags=64\n", "line 3: a grid is of kind 8 or 16"},
    };
    for (const Case& c : cases) EXPECT_EQ(ReadError(c.text), c.error) << c.text;
}

// The first two lines of the refused text are valid by themselves, so a reader that stored entries
// as it went would leave CLIMATE behind. Only a read that succeeds to the last line may touch the
// caller's list, and the SOIL entry from the earlier read must survive.
TEST(LayoutNotation, ARefusedTextLeavesTheListAsItWas) {
    LayoutList list;
    std::string error;
    ASSERT_TRUE(ReadLayoutNotation("type name=SOIL\nfolder name=GENERAL\n", kTwoTypes, list, error));
    EXPECT_FALSE(ReadLayoutNotation("type name=CLIMATE\nfolder name=GENERAL\nbad\n", kTwoTypes, list, error));
    EXPECT_EQ(list.entries.count("SOIL"), 1u);
    EXPECT_EQ(list.entries.count("CLIMATE"), 0u);
}

// Serves both as a row of the expected table and as the running tally for one entry. The fields
// are filled by position, so their order must match the initialisers below.
struct EntryCounts {
    const char* type;
    int folders, rows, tables, params;
};

// Counted from the listings of types 1 to 32.
const EntryCounts kCounts[] = {
    {"COEFFICIENTS", 1, 1, 0, 0},
    {"COEFF_EROVAN_MODEL", 8, 114, 0, 0},
    {"LIMITS", 1, 2, 0, 0},
    {"LIMITS_EROVAN_WI_CONST", 1, 6, 1, 1},
    {"LIMITS_EROVAN_DALMO_CONST", 1, 2, 0, 0},
    {"LIMITS_EROVAN_VOSK_BREAKPOINT_VALS", 1, 4, 0, 0},
    {"ERV_COEFF_VEG_CODE_SUB_OBJ", 1, 0, 1, 6},
    {"CLIMATE", 4, 25, 2, 22},
    {"CLIM_CHANGE_SUB_OBJ", 1, 3, 0, 0},
    {"EI", 4, 1, 2, 2},
    {"RAIN_DATA_OBJ", 1, 2, 1, 7},
    {"MANAGEMENT", 4, 20, 3, 53},
    {"OPERATION", 1, 9, 1, 1},
    {"OP_PROCESS_NO_EFFECT", 1, 0, 0, 0},
    {"OP_PROCESS_DISTURB_SURF", 1, 14, 1, 2},
    {"OP_PROCESS_FLATTEN_RES", 1, 0, 1, 1},
    {"OP_PROCESS_BIOMASS_REMOVAL", 1, 3, 0, 0},
    {"OP_PROCESS_NEW_BIOMASS_REMOVAL", 1, 23, 0, 0},
    {"OP_PROCESS_ADD_OTHER_RES", 1, 3, 0, 0},
    {"OP_PROCESS_REMOVE_RES", 1, 3, 0, 0},
    {"OP_PROCESS_ADD_NON_EROD", 1, 3, 0, 0},
    {"OP_PROCESS_REMOVE_NON_EROD", 1, 1, 0, 0},
    {"OP_PROCESS_ADD_PERM_BARRIER", 1, 0, 0, 0},
    {"OP_PROCESS_REMOVE_PERM_BARRIER", 1, 0, 0, 0},
    {"OP_PROCESS_BEGIN_GROWTH", 1, 4, 0, 0},
    {"OP_PROCESS_KILL_CROP", 1, 1, 0, 0},
    {"OP_PROCESS_ADD_PESTICIDE", 1, 0, 0, 0},
    {"OP_PROCESS_ADD_FERT_AMEND", 1, 0, 0, 0},
    {"OP_PROCESS_IRRIG_START_MONITOR", 1, 0, 0, 0},
    {"OP_PROCESS_IRRIG_END_MONITOR", 1, 0, 0, 0},
    {"RESIDUE", 4, 21, 1, 2},
    {"SLOPE", 46, 125, 86, 594},
};

// Compares the built-in resource with counts taken independently of it. A lost, doubled or moved
// line changes a count even when the notation still reads without an error.
TEST(DefaultLayoutResource, ReadsWholeAndHoldsTheEntriesAsListed) {
    const LayoutList& list = DefaultLayoutList();
    ASSERT_FALSE(list.ops.empty()) << "the resource is missing or refused";
    const std::vector<std::string>& types = DefaultLayoutTypes();
    ASSERT_EQ(types.size(), 121u);
    EXPECT_EQ(types.front(), "COEFFICIENTS");
    EXPECT_EQ(types[30], "RESIDUE");
    EXPECT_EQ(types[31], "SLOPE");
    EXPECT_EQ(types.back(), "BULK_DENSITY_OBJ");
    // The expected table is in the same order as the head of the type table, so position i must
    // name the same type in both. The message adds 1 because the listings number types from 1.
    for (size_t i = 0; i < std::size(kCounts); ++i) EXPECT_EQ(types[i], kCounts[i].type) << "type " << i + 1;
    for (const EntryCounts& expected : kCounts) {
        auto entry = list.entries.find(expected.type);
        ASSERT_NE(entry, list.entries.end()) << expected.type;
        EntryCounts counted{expected.type, 0, 0, 0, 0};
        // Walks just this type's half-open slice of the shared operation list. Changes such as
        // flags, replacements and digits fall through all four tallies and are left uncounted.
        for (size_t i = entry->second.first; i < entry->second.second; ++i) {
            const LayoutOpKind op = list.ops[i].op;
            // A comparison adds 1 when it holds and 0 otherwise, so each operation raises at most
            // one of the four tallies.
            counted.folders += op == LayoutOpKind::Folder;
            // Rows and grids share a tally because both place one named parameter in a folder.
            counted.rows += op == LayoutOpKind::Row || op == LayoutOpKind::Grid;
            counted.tables += op == LayoutOpKind::Table;
            counted.params += op == LayoutOpKind::Param;
        }
        EXPECT_EQ(counted.folders, expected.folders) << expected.type;
        EXPECT_EQ(counted.rows, expected.rows) << expected.type;
        EXPECT_EQ(counted.tables, expected.tables) << expected.type;
        EXPECT_EQ(counted.params, expected.params) << expected.type;
    }
}

/// The table of a folder whose title is the text; null for none.
CTablePref* TableTitled(const CFolder& folder, const std::string& title) {
    // Returns the first match, so a title used twice in a folder reaches just one of its tables.
    // An empty title is a valid search and finds a table that was given none.
    for (const auto& [key, table] : folder.Tables())
        if (table->Title == title) return table.get();
    return nullptr;
}

/// The span of a name's area in the folder; {-1, -1, 0, 0} when it covers no cell.
std::vector<int> AreaOf(const CFolder& folder, const std::string& name) {
    int row = -1, col = -1, height = 0, width = 0;
    // A negative row is the sign that the name has no cell, and the span is then not asked for, so
    // height and width keep their zeros. One caller reads just the first element to test for this.
    folder.FindCell(name, row, col);
    if (row >= 0) folder.GetSpan(row, col, height, width);
    return {row, col, height, width};
}

// Gives the tests below a core running on the built-in catalogs. The layouts need those listings,
// because a row whose parameter is not listed is dropped during the replay.
class DefaultLayouts : public testenv::BuiltinCatalogsSuite {};

// Picks one example of each unusual case in the listings. Asking for an object preference is what
// builds it, so digits that a layout sets on the preferences can be read only after the type that
// sets them has been requested.
TEST_F(DefaultLayouts, CasesOfTheListings) {
    CPreferences preferences(&Core());
    // A name differing only in case, and the catalog types outside the table, get no folders.
    for (const char* name : {"climate", "CONSTANTS", "GUI_ACCESS", "ERODIBILITY_OPTION_SET_BY_USER",
                             "MAN_IRRIG_NONE_SUB_OBJ"})
        EXPECT_TRUE(preferences.GetObjectPref(name)->folders.empty()) << name;
    // These types are in the layout table but have nothing to show. They must still get their one
    // GENERAL folder, unlike the names above, which have no entry and get no folder at all.
    for (const char* name : {"OP_PROCESS_NO_EFFECT", "OP_PROCESS_ADD_PERM_BARRIER", "OP_PROCESS_REMOVE_PERM_BARRIER",
                             "OP_PROCESS_ADD_PESTICIDE", "OP_PROCESS_ADD_FERT_AMEND",
                             "OP_PROCESS_IRRIG_START_MONITOR", "OP_PROCESS_IRRIG_END_MONITOR"}) {
        const CObjectPref* pref = preferences.GetObjectPref(name);
        ASSERT_EQ(pref->folders.size(), 1u) << name;
        const CFolder& general = *pref->folders[0];
        EXPECT_EQ(general.name, "GENERAL") << name;
        EXPECT_TRUE(general.Visuals().empty() && general.Tables().empty()) << name;
    }

    const CObjectPref* coefficients = preferences.GetObjectPref("COEFFICIENTS");
    ASSERT_EQ(coefficients->folders.size(), 1u);
    const CFolder& general = *coefficients->folders[0];
    // A row shown as a grid gets a table of its own, titled with the control's prefix and the
    // parameter's name. The title is the handle used here because the table's Name is a number
    // given while building.
    CTablePref* grid = TableTitled(general, "V_GRID:COEFF_EROVAN_MODEL_PTR");
    ASSERT_NE(grid, nullptr);
    // 49 is 16 + 33: the flags a new table starts with, joined by those that a row's own table
    // receives. The drill-down table further down ends at the same value.
    EXPECT_EQ(grid->Flags, 49u);
    // Cells store the table's Name and not its Title, so the area is looked up by Name. The
    // numbers are row, column, height and width: one row high and six columns wide, starting at
    // row 1, column 0.
    EXPECT_EQ(AreaOf(general, grid->Name), (std::vector<int>{1, 0, 1, 6}));

    CObjectPref* climate = preferences.GetObjectPref("CLIMATE");
    ASSERT_EQ(climate->folders.size(), 4u);
    const CFolder& climateGeneral = *climate->folders[0];
    CTablePref* rFactor = TableTitled(climateGeneral, "V_GRID:R_FACTOR");
    ASSERT_NE(rFactor, nullptr);
    ASSERT_NE(rFactor->FindPref("R_FACTOR"), nullptr);
    EXPECT_EQ(rFactor->FindPref("R_FACTOR")->Flags, 64u) << "bit 1 becomes digits and is not kept";
    // The number of digits belongs to the parameter across the whole preferences object, not to
    // one visual. A row listed with flags 65 splits into 64 for the visual and digits 0 for the
    // parameter.
    EXPECT_EQ(preferences.GetParamDigits("R_FACTOR"), 0);
    EXPECT_EQ(AreaOf(climateGeneral, rFactor->Name), (std::vector<int>{2, 2, 1, 3}));
    CListing* listing = AttrCatalog().Find("R_FACTOR");
    ASSERT_NE(listing, nullptr);

    // The MONTHLY table: seven parameters after its dimension (table flag 2), its title key,
    // its dimension from TEMP.
    ASSERT_EQ(climate->folders[1]->name, "MONTHLY");
    // The size check must come before the next line, which takes the first table without looking
    // it up and would dereference the end of an empty container.
    ASSERT_EQ(climate->folders[1]->Tables().size(), 1u);
    const CTablePref& monthly = *climate->folders[1]->Tables().begin()->second;
    EXPECT_EQ(monthly.Title, "STR_MONTHLY_CLIMATE");
    EXPECT_EQ(monthly.Params(),
              (std::vector<std::string>{"MONTHS", "TEMP", "PRECIP", "R_MONTHLY", "EROS_DENSITY_MONTHLY",
                                        "MONTHLY_SNOW_ADJUSTED_PRECIP", "MONTHLY_CLIMATE_RUNOFF_ADJUST",
                                        "MONTHLY_BLANEY_CRIDDLE_ET"}));
    EXPECT_EQ(monthly.GetDim0(), "MONTHS");
    // The starting 16 is joined to the 14 from the listing, giving 30. As 14 is 8 + 4 + 2, it
    // includes the flag 2 that puts MONTHS in front of the seven appended parameters.
    EXPECT_EQ(monthly.Flags, 16u | 14u);

    // A flags-64 row with digits 3 sets the digits to 3.
    preferences.GetObjectPref("COEFF_EROVAN_MODEL");
    // The request just above is needed although its result is not used: it replays the entry, and
    // the replay is what stores this digit count.
    EXPECT_EQ(preferences.GetParamDigits("ERV_COEFF_BULK_DENSITY_MAX_POSITIVE_ADJ"), 3);

    // A drill-down row makes a one-parameter table with flags 33 on the initial 16.
    const CObjectPref* management = preferences.GetObjectPref("MANAGEMENT");
    CTablePref* drill = TableTitled(*management->folders[0], "DRILL:ROTATION_BUILDER_PTR");
    ASSERT_NE(drill, nullptr);
    EXPECT_EQ(drill->Flags, 49u);
    ASSERT_NE(drill->FindPref("ROTATION_BUILDER_PTR"), nullptr);
    EXPECT_EQ(drill->FindPref("ROTATION_BUILDER_PTR")->CtrlType, 1024);

    // Flags added to and removed from a dimension that was never appended.
    const CObjectPref* disturb = preferences.GetObjectPref("OP_PROCESS_DISTURB_SURF");
    CTablePref* burial = TableTitled(*disturb->folders[0], "STR_RESIDUE_BURIAL_RATIOS");
    ASSERT_NE(burial, nullptr);
    EXPECT_EQ(burial->GetDim0(), "OP_DIST_SURF_RES_CLASS_NAMES");
    // Only the two bits that the listing changes are tested below, since the dimension may carry
    // other flags of its own.
    const unsigned classFlags = burial->GetFlags("OP_DIST_SURF_RES_CLASS_NAMES");
    EXPECT_EQ(classFlags & 8u, 8u);
    EXPECT_EQ(classFlags & 2u, 0u);
    EXPECT_EQ(burial->GetDim0Pref()->ColWidth, 3);

    // The first dimension's width and the flags set on the choice.
    const CObjectPref* limits = preferences.GetObjectPref("LIMITS_EROVAN_WI_CONST");
    CTablePref* acceptable = TableTitled(*limits->folders[0], "STR_WIDNR_LIST_OF_ACCEPTABLE");
    ASSERT_NE(acceptable, nullptr);
    ASSERT_NE(acceptable->GetDim0Pref(), nullptr);
    EXPECT_EQ(acceptable->GetDim0Pref()->ColWidth, 3);
    ASSERT_NE(acceptable->FindPref("SLOPE_WIDNR_ACCEPTABLE_CHOICE"), nullptr);
    EXPECT_EQ(acceptable->FindPref("SLOPE_WIDNR_ACCEPTABLE_CHOICE")->Flags, 2u);
}

// Ties the type table and the catalog together in both directions. The 121 table names must all be
// catalog types, and the four names left over are spelled out, so the catalog has 121 + 4 = 125
// distinct types. A type added to the catalog fails here until it gets an entry or joins the
// exceptions.
TEST_F(DefaultLayouts, TheTypeTableMatchesTheCatalogTypes) {
    std::set<std::string> catalogTypes;
    for (int i = 0; i < Core().ObjTypes().GetSize(); ++i) catalogTypes.insert(Core().ObjTypes()[i]->GetName());
    for (const std::string& type : DefaultLayoutTypes()) EXPECT_EQ(catalogTypes.count(type), 1u) << type;
    const std::set<std::string> listed(DefaultLayoutTypes().begin(), DefaultLayoutTypes().end());
    std::set<std::string> outside;
    for (const std::string& type : catalogTypes)
        if (!listed.count(type)) outside.insert(type);
    EXPECT_EQ(outside, (std::set<std::string>{"CONSTANTS", "GUI_ACCESS", "ERODIBILITY_OPTION_SET_BY_USER",
                                              "MAN_IRRIG_NONE_SUB_OBJ"}));
    // The set drops duplicates, so its size equals the length of the type table only when no name
    // is repeated there.
    EXPECT_EQ(listed.size(), 121u) << "no name twice";
}

// Replays a small text directly, so that operations which are hard to isolate in the built-in
// entries can be checked one at a time.
TEST_F(DefaultLayouts, ReplaysGroupsGridsAndTableChanges) {
    LayoutList list;
    std::string error;
    ASSERT_TRUE(ReadLayoutNotation("type name=CLIMATE\n"
                                   "folder name=GENERAL\n"
                                   "group\n"
                                   "row kind=4 name=R_FACTOR r=0 c=0 hdr=1 w=2 flags=64\n"
                                   "endgroup\n"
                                   "row kind=4 name=ANNUAL_PPT r=5 c=0 hdr=1 w=2 flags=64\n"
                                   "grid kind=8 name=LATITUDE r=8 c=0 hdr=3 w=1 flags=64\n"
                                   "setflags name=LATITUDE flags=8\n"
                                   "table r=10 c=0 rows=12 cols=1 hdr=3 flags=14\n"
                                   "param name=TEMP w=1 flags=0\n"
                                   "param name=NOT_A_LISTED_NAME w=1 flags=0\n"
                                   "dim0width w=4\n"
                                   "dim0int\n"
                                   "replace new=PRECIP shown=TEMP\n"
                                   "digits name=TEMP d=-3\n"
                                   "folder name=GENERAL\n"
                                   "row kind=8 name=NOT_A_LISTED_NAME r=30 c=0 hdr=3 w=1 flags=64\n",
                                   DefaultLayoutTypes(), list, error))
        << error;
    CPreferences preferences(&Core());
    // The object preference is made by hand because asking the preferences for CLIMATE would
    // return one already filled from the built-in layout.
    CObjectPref pref(&preferences, "CLIMATE");
    ReplayDefaultLayout(list, "CLIMATE", &pref);
    ASSERT_EQ(pref.folders.size(), 1u) << "asking again for a folder gives the same one";
    const CFolder& general = *pref.folders[0];
    ASSERT_NE(general.FindVisualPref("R_FACTOR", FVP_OWN), nullptr);
    // A visual made between group and endgroup carries the group's number, here 0 for the first.
    // The row after endgroup gets -1, which shows that the group was closed.
    EXPECT_EQ(general.FindVisualPref("R_FACTOR", FVP_OWN)->TableNum, 0) << "made inside the group";
    ASSERT_NE(general.FindVisualPref("ANNUAL_PPT", FVP_OWN), nullptr);
    EXPECT_EQ(general.FindVisualPref("ANNUAL_PPT", FVP_OWN)->TableNum, -1);
    CTablePref* latitude = TableTitled(general, "V_GRID:LATITUDE");
    ASSERT_NE(latitude, nullptr);
    // The grid was listed with 64 and setflags gives 8. Setting replaces the old value; adding the
    // bit would have left 64 + 8 = 72.
    EXPECT_EQ(latitude->GetFlags("LATITUDE"), 8u) << "the grid's table takes the changes after it";
    CTablePref* table = TableTitled(general, "");
    ASSERT_NE(table, nullptr);
    // MONTHS is not in the text: table flag 2, part of the 14, puts the dimension of the first
    // parameter in front. PRECIP is absent because a replacement gets a visual in the table but no
    // place among the parameters shown.
    EXPECT_EQ(table->Params(), (std::vector<std::string>{"MONTHS", "TEMP", "NOT_A_LISTED_NAME"}))
        << "an appended name without a listing is kept";
    ASSERT_NE(table->GetDim0Pref(), nullptr);
    EXPECT_EQ(table->GetDim0Pref()->ColWidth, 4);
    EXPECT_EQ(table->GetDim0Pref()->Flags & 1u, 1u);
    ASSERT_NE(table->FindPref("PRECIP"), nullptr);
    // The link is kept on both visuals, so either parameter leads to the other. If one side were
    // missing, a swap could be made but not undone.
    EXPECT_EQ(table->FindPref("PRECIP")->ReplaceParam, "TEMP");
    EXPECT_EQ(table->FindPref("TEMP")->ReplaceParam, "PRECIP");
    EXPECT_EQ(preferences.GetParamDigits("TEMP"), -3);
    EXPECT_EQ(AreaOf(general, "NOT_A_LISTED_NAME")[0], -1) << "a row without a listing leaves no cell";
    // A cell at row 30 would need a folder of at least 31 rows, so this also catches a dropped row
    // that had already enlarged the folder.
    EXPECT_LT(general.Rows(), 30);

    // Replaying a type that has no entry must do nothing, rather than fail or pick up another
    // type's operations.
    CObjectPref other(&preferences, "SOIL");
    ReplayDefaultLayout(list, "SOIL", &other);
    EXPECT_TRUE(other.folders.empty()) << "a type the list has no entry for";
}

/// Every folder, visual and table of an object preference as text, for comparing two builds.
std::string Described(const CObjectPref& pref) {
    // Uses the ordinary save as the description, so the comparison covers what a template file
    // would hold and needs no field-by-field code here.
    RMemFile file;
    pref.Save(file, pref.name);
    return file.GetString();
}

// Building a layout also records hints on the catalog's listings, which both templates share. If
// the first build left something there that altered the second, the two texts for that type would
// differ.
TEST_F(DefaultLayouts, OneTypeBuiltIntoTwoTemplatesIsTheSame) {
    CPreferences first(&Core()), second(&Core());
    for (const std::string& type : DefaultLayoutTypes()) {
        const std::string a = Described(*first.GetObjectPref(type.c_str()));
        const std::string b = Described(*second.GetObjectPref(type.c_str()));
        EXPECT_EQ(a, b) << type;
    }
    // Two empty layouts would also compare equal, so one type is checked to have real content.
    EXPECT_FALSE(first.GetObjectPref("MANAGEMENT")->folders.empty());
}

TEST_F(DefaultLayouts, TheStartUpReportsNoMissingFolderTitle) {
    testenv::MessageCapture messages;
    // Copies the host in use, so its other members stay as they are and just the title tables are
    // added. Titles have to be in place before the default template is built, because missing ones
    // are reported during that build.
    MessageHost withTitles = *MessageAppHost();
    withTitles.titles = &Core().Titles();
    MessageSetAppHost(&withTitles);
    // Every title file of the program, as a new data root receives them.
    Core().Titles().Load(testenv::SourceDir() + "/resources/Text/en", "");
    Core().SetDefaultTemplate();
    std::vector<std::string> missing;
    // Searching backwards from position 0 finds a match only at the very start, which makes this a
    // prefix test. Other messages from the start-up are ignored, and the first argument is kept as
    // the folder's name.
    for (const auto& asked : messages.asked)
        if (asked.text.rfind("Missing title", 0) == 0) missing.push_back(asked.arg1);
    EXPECT_TRUE(missing.empty()) << missing.size() << " folders, first '" << (missing.empty() ? "" : missing[0])
                                 << "'";
    CPreferences* built = Core().CurrentTemplate();
    ASSERT_NE(built, nullptr);
    // Checks the state of a fresh start: the template carries the marker name instead of a path,
    // and building it does not count as a change by the user.
    EXPECT_EQ(built->fileName, "*default*");
    EXPECT_FALSE(built->modified);
    for (const EntryCounts& entry : kCounts) {
        // Looks in the container directly on purpose. Asking for the object preference would build
        // it at that moment and hide an entry that the start-up had left out.
        ASSERT_EQ(built->ObjectPrefs().count(entry.type), 1u) << entry.type;
        const CObjectPref& pref = *built->ObjectPrefs().at(entry.type);
        EXPECT_EQ(static_cast<int>(pref.folders.size()), entry.folders) << entry.type;
        EXPECT_FALSE(pref.modified) << entry.type;
    }
}

// Lets XML readers other than the program's own check the saved text: one for being well formed,
// the other for holding as many folders and visuals as the template in memory.
TEST_F(DefaultLayouts, TheSavedDefaultTemplateReadsBackOutside) {
    Core().SetDefaultTemplate();
    const CPreferences& built = *Core().CurrentTemplate();
    RMemFile file;
    ASSERT_TRUE(built.Save(file));
    const std::string path = testenv::WriteFile("layouts/default.xml", file.GetString());
    if (testenv::HaveTool("xmllint")) {
        const testenv::CommandResult lint = testenv::Run("xmllint --noout '" + path + "' 2>&1");
        EXPECT_EQ(lint.exitCode, 0) << lint.output;
    }
    // Skipping ends the test at this point, so it stands after the xmllint part, which can still
    // run on a machine without python3.
    if (!testenv::HaveTool("python3")) GTEST_SKIP() << "python3 is not installed";
    // Prints one line for each object: name, folders, and visuals placed directly in a folder plus
    // those inside its tables. Error output is merged in, so a traceback appears in the failure
    // message.
    const testenv::CommandResult read = testenv::Run(
        "python3 -c \"import sys, xml.etree.ElementTree as E\n"
        "root = E.parse(sys.argv[1]).getroot()\n"
        "for o in root.findall('Object'): print(o.findtext('Name'), len(o.findall('Folder')), "
        "len(o.findall('Folder/Visual')) + len(o.findall('Folder/Table/Visual')))\" '" +
        path + "' 2>&1");
    ASSERT_EQ(read.exitCode, 0) << read.output;
    std::string expected;
    // The expected text follows the container's order and is compared as a whole, so objects must
    // also be saved in that order.
    for (const auto& [name, pref] : built.ObjectPrefs()) {
        size_t visuals = 0;
        for (const auto& folder : pref->folders) {
            visuals += folder->Visuals().size();
            // Counts the table's visuals, not its parameters. Replacements and dimensions have a
            // visual without being among the appended parameters, and they are saved too.
            for (const auto& [key, table] : folder->Tables()) visuals += table->Prefs().size();
        }
        expected += name + " " + std::to_string(pref->folders.size()) + " " + std::to_string(visuals) + "\n";
    }
    EXPECT_EQ(read.output, expected);
    // Guards the comparison itself: if the template were empty, both texts could be empty and
    // agree. The leading line break ties the name to the start of a line.
    EXPECT_NE(expected.find("\nCLIMATE 4 "), std::string::npos);
}

// A test catalog holding the memo that the built catalogs do not list yet.
const char* const kMemoCatalog = R"(
  <Objects><Obj Name="OPERATION"/></Objects>
  <Obj Name="OPERATION">
    <Str Name="OP_DESCRIP"/>
    <Flt Name="OP_SPEED"/>
  </Obj>)";

// The small catalog lists two of the parameters that the OPERATION entry places, so the same
// replay shows a memo, an ordinary row and rows that are dropped for want of a listing.
TEST(DefaultLayoutMemo, AMemoRowWithDigitsZeroLeavesDigitsOne) {
    testenv::CatalogCore catalog(kMemoCatalog);
    ASSERT_TRUE(catalog.Started());
    CPreferences preferences(&catalog.core);
    const CObjectPref* operation = preferences.GetObjectPref("OPERATION");
    ASSERT_EQ(operation->folders.size(), 1u);
    // FVP_OWN limits the search to visuals placed directly in the folder. The memo must be found
    // there, as it gets no table around it.
    const CVisualPref* memo = operation->folders[0]->FindVisualPref("OP_DESCRIP", FVP_OWN);
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(memo->CtrlType, 2);
    EXPECT_EQ(memo->TableNum, -1);
    EXPECT_EQ(preferences.GetParamDigits("OP_DESCRIP"), 1);
    EXPECT_EQ(AreaOf(*operation->folders[0], "OP_DESCRIP"), (std::vector<int>{7, 5, 4, 6}));
    // A row whose parameter has no listing leaves no cell and no visual.
    EXPECT_EQ(operation->folders[0]->FindVisualPref("OP_STIR", FVP_OWN | FVP_TABLES), nullptr);
    // Searched among the tables, because this row is shown through a table of its own, in contrast
    // to the memo above.
    EXPECT_NE(operation->folders[0]->FindVisualPref("OP_SPEED", FVP_TABLES), nullptr);
}

/// The names of a fixture list: one a line, '#' comments and blank lines skipped.
std::set<std::string> NameList(const char* file) {
    // Nothing is trimmed and '#' counts only in the first column. A blank at the end of a line
    // becomes part of the name, which would then match no placed name and be reported as stale.
    std::istringstream lines(testenv::ReadFile(testenv::SourceDir() + "/tests/fixtures/" + file));
    std::set<std::string> names;
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && line[0] != '#') names.insert(line);
    return names;
}

// Keeps the layouts, the catalog and two exception lists in step. A placed name must be either
// listed or excepted, but not both, and an excepted name must still be placed by some layout.
// Declaring a parameter therefore also means deleting it from its fixture list.
TEST_F(DefaultLayouts, EveryPlacedNameIsListedOrAwaitsItsDeclaration) {
    const std::set<std::string> awaiting = NameList("layout_names_awaiting_science.txt");
    const std::set<std::string> undeclared = NameList("layout_names_undeclared.txt");
    // Fails only when both lists are empty, so that either one may shrink to nothing as its names
    // are declared.
    ASSERT_FALSE(awaiting.empty() && undeclared.empty()) << "the fixture lists are missing";
    std::set<std::string> placed;
    for (const LayoutOp& op : DefaultLayoutList().ops) {
        // Names of types, folders and tables are not parameters, and operations without a name
        // have nothing to look up.
        if (op.op == LayoutOpKind::Type || op.op == LayoutOpKind::Folder || op.op == LayoutOpKind::Table ||
            op.name.empty())
            continue;
        placed.insert(op.name);
        // A replacement mentions two parameters, and the shown one is in text, so it has to be
        // collected separately.
        if (op.op == LayoutOpKind::Replace) placed.insert(op.text);
    }
    // The faults are gathered and reported together, so a single run gives the complete lists to
    // correct.
    std::vector<std::string> unexpected, nowListed, stale;
    for (const std::string& name : placed) {
        const bool listed = AttrCatalog().Find(name.c_str()) != nullptr;
        const bool allowed = awaiting.count(name) || undeclared.count(name);
        if (!listed && !allowed) unexpected.push_back(name);
        if (listed && allowed) nowListed.push_back(name);
    }
    for (const auto* list : {&awaiting, &undeclared})
        for (const std::string& name : *list)
            if (!placed.count(name)) stale.push_back(name);
    auto joined = [](const std::vector<std::string>& names) {
        std::string text;
        for (const std::string& name : names) text += name + "\n";
        return text;
    };
    EXPECT_TRUE(unexpected.empty()) << "placed by the layouts, without a listing:\n" << joined(unexpected);
    EXPECT_TRUE(nowListed.empty()) << "listed now; remove them from the fixture lists:\n" << joined(nowListed);
    EXPECT_TRUE(stale.empty()) << "in a fixture list but placed by no layout:\n" << joined(stale);
    for (const std::string& name : awaiting) EXPECT_EQ(undeclared.count(name), 0u) << name << " is in both lists";
}

// The hillslope profile, the largest entry.

/// The operations of a type's entry.
std::vector<LayoutOp> EntryOps(const char* type) {
    // Returns a copy of the type's slice. An unknown type gives an empty result, which callers
    // notice as a failed comparison or count.
    const LayoutList& list = DefaultLayoutList();
    const auto entry = list.entries.find(type);
    if (entry == list.entries.end()) return {};
    return {list.ops.begin() + entry->second.first, list.ops.begin() + entry->second.second};
}

/// The name covering a cell: a visual's parameter, or a table's title; "" for an empty cell.
std::string CoveredBy(const CFolder& folder, int row, int col) {
    // A position below or to the right of the grid reads as empty, so callers may ask there.
    // Negative positions are not handled.
    if (row >= folder.Rows() || col >= folder.Cols()) return "";
    const std::string& cell = folder.GetCellName(row, col);
    // A cell holds either a table's name or a parameter's name, so the table lookup comes first
    // and the plain text is the fallback. Titles are returned for tables because names such as "1"
    // would say little in an expectation.
    if (const CTablePref* table = cell.empty() ? nullptr : folder.FindTablePref(cell)) return table->Title;
    return cell;
}

// Gives the first folder of that name, or null when there is none, so each caller has to check
// before using it.
const CFolder* FolderNamed(const CObjectPref& pref, const std::string& name) {
    for (const auto& folder : pref.folders)
        if (folder->name == name) return folder.get();
    return nullptr;
}

// Looks at the notation alone, before any layout is built. The order matters because folders are
// built in the order listed, and a later test expects GENERAL to be the first.
TEST(SlopeLayout, TheEntryNamesItsFoldersInTheListedOrder) {
    std::vector<std::string> folders;
    for (const LayoutOp& op : EntryOps("SLOPE"))
        if (op.op == LayoutOpKind::Folder) folders.push_back(op.name);
    EXPECT_EQ(folders,
              (std::vector<std::string>{
                  "GENERAL", "SOIL_FOLDER", "TOPO", "MANAGE_FOLDER", "STRIPS_BARRIERS_TAB",
                  "IRRIGATON_DRAINAGE_SYSTEM_TAB", "HYD_ELEMENT_FOLDER", "MAN_ALIGN", "COMPOSITE_VALUES",
                  "BIOMASS_BY_LAYER", "BIOMASS_BEFORE_AFTER_BY_LAYER", "BIOMASS_STUFF", "RESIDUE_ADDITIONS",
                  "C_DAILY_SUB", "C_SUB_BY_PERIOD", "C_SUBFACTORS_BY_OPERATION", "DAILY_RIDGES_OR_CONTOUR",
                  "DAILY_EROSION", "EROSION_BY_PERIOD", "EROSION_BY_OPERATION", "EROSION_BY_YEAR",
                  "EROSION_BY_MONTH", "EXTRA_C_LENGTH_STUFF", "HYDROLOGY", "SLOPE_HYDROLOGY", "DELIVERY_PARAMS",
                  "ADJUST_PERIOD_RESULTS", "MAN_OUTPUT_BY_DAY", "MAN_OUTPUT_BY_PERIOD", "RESIDUE_VALUES",
                  "ROUGHNESS", "SEDIMENT_BY_SLOPE", "SEDIMENT_BY_SLOPE_BY_DAY", "SEDIMENT_BY_FLOW_PATH",
                  "SEDIMENT_BY_SEG", "SEDIMENT_BY_SEG_BY_DAY", "SEG_SIM_DAY_SED_CLASS", "STR_CHANNEL_ERODIBILITY",
                  "STR_EVENT_CHANNEL_ERODIBILITY", "STR_LAYER_BD_ADJUST", "SOIL_OUTPUT_BY_DAY",
                  "SLOPE_YIELD_FOLDER", "VISUALS_FOLDER", "VISUALS_FOLDER_2", "MISC_CALC", "SLOPE_INFO"}));
}

// Gives each test a freshly built profile layout in preferences of its own, separate from the
// core's current template, so a test can compare the two.
class SlopeLayouts : public testenv::BuiltinCatalogsSuite {
protected:
    void SetUp() override {
        preferences = std::make_unique<CPreferences>(&Core());
        slope = preferences->GetObjectPref("SLOPE");
        // A fatal failure in SetUp keeps the test body from running. That also makes the fallback
        // in Folder() valid, since there is certain to be a first folder.
        ASSERT_EQ(slope->folders.size(), 46u);
    }
    const CFolder& Folder(const char* name) const {
        // A function returning a reference cannot stop with a fatal assertion. An unknown name is
        // recorded as a failure and the first folder is returned, so the caller still has an
        // object to work on.
        const CFolder* folder = FolderNamed(*slope, name);
        EXPECT_NE(folder, nullptr) << name;
        return folder ? *folder : *slope->folders[0];
    }
    std::unique_ptr<CPreferences> preferences;
    // Points into preferences, which owns the object, so it may be used only while preferences is
    // alive.
    CObjectPref* slope = nullptr;
};

TEST_F(SlopeLayouts, TheGraphicAndTheLengthGridOfTheGeneralFolder) {
    const CFolder& general = Folder("GENERAL");
    ASSERT_EQ(slope->folders[0].get(), &general);
    const CVisualPref* graphic = general.FindVisualPref("SLOPE_GRAPHIC", FVP_OWN);
    ASSERT_NE(graphic, nullptr);
    EXPECT_EQ(graphic->CtrlType, VK_GRAPHIC);
    EXPECT_EQ(graphic->HeaderSize, 3);
    EXPECT_EQ(graphic->ViewRows, 6);
    EXPECT_EQ(graphic->ViewCols, 8);
    EXPECT_EQ(graphic->ColWidth, 1);
    EXPECT_EQ(graphic->TableNum, -1);
    EXPECT_EQ(AreaOf(general, "SLOPE_GRAPHIC"), (std::vector<int>{0, 0, 9, 8})) << "3 + 6 rows, 8 x 1 columns";

    CTablePref* length = TableTitled(general, "V_GRID:SLOPE_HORIZ");
    ASSERT_NE(length, nullptr);
    EXPECT_EQ(length->Params(), (std::vector<std::string>{"SLOPE_HORIZ"}));
    // Row 1, columns 10 to 12. This agrees with the cell table in the next test, where (1, 9) is
    // empty and (1, 12) belongs to this grid.
    EXPECT_EQ(AreaOf(general, length->Name), (std::vector<int>{1, 10, 1, 3}));
    const CVisualPref* shown = length->FindPref("SLOPE_HORIZ");
    // The replacement can be found in the table although the parameter list above holds just the
    // shown name.
    const CVisualPref* replacement = length->FindPref("SLOPE_HYPOT");
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(replacement, nullptr);
    EXPECT_EQ(shown->ReplaceParam, "SLOPE_HYPOT");
    EXPECT_EQ(replacement->ReplaceParam, "SLOPE_HORIZ");
}

// Which name covers which cell after the build, worked out by hand from the listing: the order
// of the items decides where a later grid would push an earlier one.
TEST_F(SlopeLayouts, CellsOfTheGeneralAndManagementFolders) {
    struct Cell {
        const char* folder;
        int row, col;
        const char* name;
    };
    // The cells are chosen at the edges of areas. The graphic covers rows 0 to 8 and columns 0 to
    // 7, so (8, 7) is its last cell, while (0, 8) and (9, 0) are the first ones beyond it and must
    // be empty.
    const Cell cells[] = {
        {"GENERAL", 0, 0, "SLOPE_GRAPHIC"},
        {"GENERAL", 8, 7, "SLOPE_GRAPHIC"},
        {"GENERAL", 0, 8, ""},
        {"GENERAL", 9, 0, ""},
        {"GENERAL", 0, 9, "V_GRID:CLIMATE_PTR"},
        {"GENERAL", 0, 12, "V_GRID:CLIMATE_PTR"},
        {"GENERAL", 1, 9, ""},
        {"GENERAL", 1, 12, "V_GRID:SLOPE_HORIZ"},
        {"GENERAL", 2, 9, "V_GRID:SLOPE_STEEP"},
        {"GENERAL", 5, 12, "V_GRID:SLOPE_DELIVERY"},
        {"GENERAL", 9, 9, ""},
        {"GENERAL", 9, 10, "V_GRID:SURF_COVER_OUTPUT_PTR"},
        {"GENERAL", 13, 3, "V_GRID:SLOPE_TILL_TRANS"},
        {"GENERAL", 13, 4, ""},
        {"GENERAL", 13, 6, "V_GRID:SLOPE_ACCEPTABLE_T_VALUE_GRAPHIC"},
        {"GENERAL", 15, 0, ""},
        {"GENERAL", 20, 8, "DRILL:SLOPE_SIMULATION_OBJ_PTR"},
        {"GENERAL", 20, 9, ""},
        {"GENERAL", 20, 10, "V_GRID:SLOPE_EVENT_RUNOFF"},
        {"GENERAL", 22, 9, "V_GRID:SLOPE_EROSION_WORK"},
        {"MANAGE_FOLDER", 0, 0, "STR_SLOPE_MANAGEMENT"},
        {"MANAGE_FOLDER", 8, 16, "STR_SLOPE_MANAGEMENT"},
        {"MANAGE_FOLDER", 0, 17, ""},
        {"MANAGE_FOLDER", 1, 17, "V_GRID:SLOPE_YIELD_INPUTS_PTR"},
        {"MANAGE_FOLDER", 1, 20, "V_GRID:SLOPE_YIELD_INPUTS_PTR"},
        {"MANAGE_FOLDER", 7, 20, "V_GRID:SLOPE_HOW_LENGTH_CHANGE_SCALES"},
        {"MANAGE_FOLDER", 9, 0, "V_GRID:SLOPE_PRE_MAN_PTR"},
        {"MANAGE_FOLDER", 9, 5, ""},
        {"MANAGE_FOLDER", 9, 6, "V_GRID:SLOPE_POST_MAN_PTR"},
        {"MANAGE_FOLDER", 9, 11, ""},
        {"MANAGE_FOLDER", 9, 12, "V_GRID:MAN_BASE_PTR"},
        {"MANAGE_FOLDER", 9, 16, "V_GRID:MAN_BASE_PTR"},
    };
    for (const Cell& cell : cells)
        EXPECT_EQ(CoveredBy(Folder(cell.folder), cell.row, cell.col), cell.name)
            << cell.folder << " (" << cell.row << ", " << cell.col << ")";
    // The folder ends with its last used cell: row 22 gives 23 rows and column 12 gives 13
    // columns. A grid pushed aside by a later one would enlarge these sizes.
    EXPECT_EQ(Folder("GENERAL").Rows(), 23);
    EXPECT_EQ(Folder("GENERAL").Cols(), 13);
    EXPECT_EQ(Folder("MANAGE_FOLDER").Rows(), 10);
    EXPECT_EQ(Folder("MANAGE_FOLDER").Cols(), 21);
}

// A remote name has the form #RD:pointer:parameter. The table's parameter list keeps it whole,
// since the pointer is needed to reach the value, while visuals and parameter preferences are
// stored under the last part.
TEST_F(SlopeLayouts, RemoteNamesStandInTheTablesUnderTheirFullNames) {
    const std::string yields = "#RD:SLOPE_YIELD_INPUTS_PTR:";
    const CFolder& yieldFolder = Folder("SLOPE_YIELD_FOLDER");
    CTablePref* table = TableTitled(yieldFolder, "STR_YIELD_VALUES");
    ASSERT_NE(table, nullptr);
    std::vector<std::string> expected;
    for (const char* name : {"YIELD_INPUTS_MAN_STRING", "YIELD_INPUTS_DATE_STRING", "YIELD_INPUTS_OP_NAME",
                             "YIELD_INPUTS_VEG_NAME", "YIELD_INPUTS_YIELD_UNITS", "YIELD_INPUTS_YIELD",
                             "YIELD_INPUTS_MAX_CANOPY", "YIELD_INPUTS_PORTION_STAND"})
        expected.push_back(yields + name);
    EXPECT_EQ(table->Params(), expected);
    // Stored, and found, under the final name.
    const CVisualPref* manString = table->FindPref("YIELD_INPUTS_MAN_STRING");
    ASSERT_NE(manString, nullptr);
    // Both spellings must lead to the same visual, not to two equal ones. The check that the full
    // name is no key of the table then shows that the lookup shortens the name.
    EXPECT_EQ(manString, table->FindPref((yields + "YIELD_INPUTS_MAN_STRING").c_str()));
    EXPECT_EQ(manString->ColWidth, 3);
    EXPECT_EQ(table->Prefs().count(yields + "YIELD_INPUTS_MAN_STRING"), 0u);
    const CParamPref* paramPref = preferences->FindParamPref("YIELD_INPUTS_MAN_STRING");
    ASSERT_NE(paramPref, nullptr);
    EXPECT_EQ(preferences->FindParamPref((yields + "YIELD_INPUTS_MAN_STRING").c_str()), paramPref);
    EXPECT_EQ(preferences->ParamPrefs().count(yields + "YIELD_INPUTS_MAN_STRING"), 0u);
    CListing* listing = AttrCatalog().Find("YIELD_INPUTS_MAN_STRING");
    ASSERT_NE(listing, nullptr);
    // The hints recorded for a remote name have to arrive at the listing of its last part, because
    // that is the listing the catalog knows.
    EXPECT_EQ(LayoutOfListing(*listing).defaultView.kind, VK_VERT_GRID);
    EXPECT_EQ(LayoutOfListing(*listing).defaultView.viewRows, 5);

    const CFolder& visuals = Folder("VISUALS_FOLDER");
    CTablePref* managements = TableTitled(visuals, "STR_MANAGEMENT_LIST");
    ASSERT_NE(managements, nullptr);
    // The shown first dimension reaches through the same pointer; its flags are set by its final name.
    ASSERT_EQ(managements->Params().size(), 6u);
    EXPECT_EQ(managements->Params()[0], "#RD:SLOPE_ROT_BUILD_SUB_OBJ_PTR:NUM_ROTATION_BUILDER_MANS");
    EXPECT_EQ(managements->Params()[1], "#RD:SLOPE_ROT_BUILD_SUB_OBJ_PTR:ROTATION_BUILDER_MAN_PTRS");
    // 66 is 64 + 2. The flags are asked for by the short name although the parameter list holds
    // the full one.
    EXPECT_EQ(managements->GetFlags("NUM_ROTATION_BUILDER_MANS"), 66u);
    EXPECT_NE(managements->FindPref("ROT_BUILD_CORRECTION_TYPE"), nullptr);
    // A remote row: its button table titled by the full name, its visual under the final one.
    CTablePref* apply = TableTitled(visuals, "BUTTON:#RD:SLOPE_ROT_BUILD_SUB_OBJ_PTR:ROT_BUILD_APPLY");
    ASSERT_NE(apply, nullptr);
    EXPECT_EQ(apply->Params(), (std::vector<std::string>{"#RD:SLOPE_ROT_BUILD_SUB_OBJ_PTR:ROT_BUILD_APPLY"}));
    ASSERT_NE(apply->FindPref("ROT_BUILD_APPLY"), nullptr);
    EXPECT_EQ(apply->FindPref("ROT_BUILD_APPLY")->CtrlType, VK_BUTTON);
    EXPECT_EQ(AreaOf(visuals, apply->Name), (std::vector<int>{18, 1, 1, 3}));
    CTablePref* barrier = TableTitled(visuals, "V_GRID:#RD:SLOPE_BARRIER_MAN_SET_BUILD_PTR:BARRIER_MAN_SET_APPLY");
    ASSERT_NE(barrier, nullptr);
    EXPECT_NE(preferences->FindParamPref("BARRIER_MAN_SET_APPLY"), nullptr);
}

// Table names are numbers given in the order of creation, starting at 1. Since cells and saved
// templates refer to tables by these names, a table inserted in the middle of the listing
// renumbers those after it.
TEST_F(SlopeLayouts, TheBiomassFolderNumbersItsNineteenTablesInTheListedOrder) {
    const CFolder& biomass = Folder("BIOMASS_BY_LAYER");
    ASSERT_EQ(biomass.Tables().size(), 19u);
    const char* titles[] = {"STR_NORMAL_RES_BY_LAYER",
                            "STR_LIVE_ROOTS_BY_LAYER",
                            "STR_DEAD_ROOTS_BY_LAYER",
                            "STR_TOTAL_RES_BY_LAYER",
                            "STR_RES_DECOMP_BY_LAYER",
                            "STR_RES_MASC_FREE_CLAY_BY_LAYER",
                            "STR_RES_MASC_FREE_SILT_BY_LAYER",
                            "STR_RES_MASC_FREE_SAND_BY_LAYER",
                            "STR_RES_MASC_VARLEN_SA_BY_LAYER",
                            "STR_RES_MASC_VARLEN_LA_BY_LAYER",
                            "STR_RES_MASC_SA_BY_LAYER",
                            "STR_RES_MASC_LA_BY_LAYER",
                            "STR_RES_MASC_AGG_FIT_SLOPE_BY_LAYER",
                            "STR_RES_MASC_AGG_FIT_INT_BY_LAYER",
                            "STR_RES_MASC_AGG_FIT_MEDIAN_BY_LAYER",
                            "STR_RES_MASC_PORTION_GT_CHECK_DIA",
                            "STR_RES_MASC_C_IN_LA_BY_LAYER",
                            "STR_RES_MASC_C_IN_SA_BY_LAYER",
                            "STR_RES_MASC_C_IN_POM_BY_LAYER"};
    for (int number = 1; number <= 19; ++number) {
        // Looks each table up by its number instead of walking the container, whose order need not
        // be numeric. Title positions start at 0, hence the number less 1 below.
        const CTablePref* table = biomass.FindTablePref(std::to_string(number));
        ASSERT_NE(table, nullptr) << number;
        EXPECT_EQ(table->Title, titles[number - 1]) << number;
        EXPECT_EQ(table->Name, std::to_string(number));
    }
    // The layer dimension, never appended, gets flag 8192 on top of its own.
    const CTablePref& buried = *biomass.FindTablePref("1");
    ASSERT_NE(buried.FindPref("SEG0_RES_LAYER"), nullptr);
    EXPECT_EQ(buried.GetFlags("SEG0_RES_LAYER") & 8192u, 8192u);
}

// Follow-up flag changes reach the table the listing gives them, dimensions never appended
// included: set replaces the flags, added bits are on, removed bits are off.
TEST_F(SlopeLayouts, FollowUpFlagChangesReachTheirTables) {
    enum Change { kSet, kAdded, kRemoved };
    struct Case {
        const char* folder;
        const char* table;
        const char* name;
        Change change;
        unsigned bits;
    };
    // SEGMENT of the sediment table appears twice because the listing both adds 8192 and removes
    // 2. Combined values are sums of flags: 66 is 64 + 2, and 8194 is 8192 + 2.
    const Case cases[] = {
        {"TOPO", "STR_SLOPE_TOPOGRAPHY", "TOPO_LAYER", kSet, 2},
        {"COMPOSITE_VALUES", "STR_COMPOSITE_SEGMENT_PARAMETERS", "SEG_VERT", kSet, 64},
        {"COMPOSITE_VALUES", "STR_COMPOSITE_SEGMENT_PARAMETERS", "SEGMENT", kSet, 2},
        {"SEDIMENT_BY_SEG", "STR_SEDIMENT_CLASSES_AT_DETACH", "SLOPE_SIZE_FRAC_NAME", kSet, 66},
        {"SEDIMENT_BY_SEG", "STR_SEDIMENT_CLASSES_AT_DETACH", "SEGMENT", kAdded, 8192},
        {"SEDIMENT_BY_SEG", "STR_SEDIMENT_CLASSES_AT_DETACH", "SEGMENT", kRemoved, 2},
        {"MISC_CALC", "STR_SEG_INPUTS", "NUM_INPUT_SEGS", kAdded, 8194},
        {"SEDIMENT_BY_SLOPE", "STR_SEDIMENT_SIZE_CLASS_MASSES", "SLOPE_NET_SIZE_CLASS_MASS_P_AREA", kSet, 64},
    };
    for (const Case& c : cases) {
        CTablePref* table = TableTitled(Folder(c.folder), c.table);
        ASSERT_NE(table, nullptr) << c.table;
        ASSERT_NE(table->FindPref(c.name), nullptr) << c.table << " " << c.name;
        // A set change is compared as a whole value. Added and removed bits are masked first,
        // because the rest of the flags come from the dimension and are not fixed by the listing.
        const unsigned flags = table->GetFlags(c.name);
        if (c.change == kSet) EXPECT_EQ(flags, c.bits) << c.table << " " << c.name;
        if (c.change == kAdded) EXPECT_EQ(flags & c.bits, c.bits) << c.table << " " << c.name;
        if (c.change == kRemoved) EXPECT_EQ(flags & c.bits, 0u) << c.table << " " << c.name;
    }
    // The grid of a row takes the changes listed on that row.
    CTablePref* runoff = TableTitled(Folder("SEDIMENT_BY_SLOPE"), "V_GRID:SLOPE_NET_RUNOFF_P_WIDTH");
    ASSERT_NE(runoff, nullptr);
    ASSERT_NE(runoff->FindPref("SLOPE_NET_RUNOFF_P_AREA"), nullptr);
    // The change is aimed at the replacement, not at the parameter the grid is titled after, so
    // the replacement's visual must exist before the change is replayed.
    EXPECT_EQ(runoff->GetFlags("SLOPE_NET_RUNOFF_P_AREA"), 64u);
    EXPECT_EQ(runoff->FindPref("SLOPE_NET_RUNOFF_P_WIDTH")->ReplaceParam, "SLOPE_NET_RUNOFF_P_AREA");
}

// Every replacement of the entry: both visuals name each other in the table the listing gives;
// listings of the same kind and dimensions record each other, and the replacement takes the
// shown parameter's layout hint.
TEST_F(SlopeLayouts, ReplacementPairsRecordEachOther) {
    std::vector<std::pair<std::string, std::string>> pairs;  // replacement, shown
    for (const LayoutOp& op : EntryOps("SLOPE"))
        if (op.op == LayoutOpKind::Replace) pairs.emplace_back(op.name, op.text);
    ASSERT_EQ(pairs.size(), 35u);
    int linkedListings = 0;
    for (const auto& [replacement, shown] : pairs) {
        const CVisualPref* shownPref = nullptr;
        const CVisualPref* replacementPref = nullptr;
        // A pair does not say which table it belongs to, so all of them are searched. Finding both
        // names is not enough, as they may also stand together elsewhere; the shown visual must
        // point to this replacement.
        for (const auto& folder : slope->folders)
            for (const auto& [key, table] : folder->Tables())
                if (table->FindPref(replacement.c_str()) && table->FindPref(shown.c_str()) &&
                    table->FindPref(shown.c_str())->ReplaceParam == replacement) {
                    shownPref = table->FindPref(shown.c_str());
                    replacementPref = table->FindPref(replacement.c_str());
                }
        ASSERT_NE(shownPref, nullptr) << shown << " shown for " << replacement;
        EXPECT_EQ(replacementPref->ReplaceParam, shown);
        const CListing* shownListing = AttrCatalog().Find(shown);
        const CListing* replacementListing = AttrCatalog().Find(replacement);
        ASSERT_TRUE(shownListing && replacementListing) << shown;
        // Listings are linked only when kind and both dimensions agree. For other pairs the link
        // between the visuals is the whole requirement, so the checks on the listings are passed
        // over.
        if (shownListing->kind != replacementListing->kind || shownListing->d0 != replacementListing->d0 ||
            shownListing->d1 != replacementListing->d1)
            continue;
        ++linkedListings;
        const ListingLayout& shownLayout = LayoutOfListing(*shownListing);
        const ListingLayout& replacementLayout = LayoutOfListing(*replacementListing);
        EXPECT_EQ(shownLayout.replacementParam, replacement);
        EXPECT_EQ(replacementLayout.replacementParam, shown);
        EXPECT_EQ(replacementLayout.defaultView.kind, shownLayout.defaultView.kind) << replacement;
        EXPECT_EQ(replacementLayout.defaultView.viewRows, shownLayout.defaultView.viewRows) << replacement;
    }
    // If the condition above skipped all 35 pairs, the listing checks would pass without having
    // run.
    EXPECT_GT(linkedListings, 0);
}

// An empty folder points at a missing listing or a transcription slip, unless every name the
// entry places there still awaits its declaration.
TEST_F(SlopeLayouts, NoListedFolderIsLeftEmpty) {
    const std::set<std::string> awaiting = NameList("layout_names_awaiting_science.txt");
    const std::set<std::string> undeclared = NameList("layout_names_undeclared.txt");
    std::map<std::string, std::vector<std::string>> placed;
    // Remembers the latest folder line, because the items after it belong to that folder until the
    // next one.
    std::string folder;
    for (const LayoutOp& op : EntryOps("SLOPE")) {
        if (op.op == LayoutOpKind::Folder) folder = op.name;
        if (op.op == LayoutOpKind::Row || op.op == LayoutOpKind::Grid || op.op == LayoutOpKind::Param)
            placed[folder].push_back(op.name);
    }
    for (const auto& built : slope->folders) {
        // A folder without any item would pass the loop below with nothing to check, so it is
        // refused here first.
        ASSERT_FALSE(placed[built->name].empty()) << built->name << " has no items in the listing";
        if (!built->Visuals().empty() || !built->Tables().empty()) continue;
        for (const std::string& name : placed[built->name])
            EXPECT_TRUE(awaiting.count(name) || undeclared.count(name))
                << built->name << " is empty although " << name << " is listed";
    }
}

TEST_F(SlopeLayouts, EveryFolderAndTableTitleHasAnEnglishTitle) {
    // Uses title tables loaded from the source folder, so the result does not depend on what
    // another test loaded into the core.
    CTitleTables titles;
    titles.Load(testenv::SourceDir() + "/resources/Text/en", "");
    std::vector<std::string> missing;
    for (const LayoutOp& op : EntryOps("SLOPE")) {
        // Folders are titled by their name and tables by their title text. The remaining
        // operations, and tables without a title, yield an empty key and are skipped.
        const std::string key = op.op == LayoutOpKind::Folder ? op.name : op.op == LayoutOpKind::Table ? op.text : "";
        if (!key.empty() && !titles.Program().Find(key)) missing.push_back(key);
    }
    EXPECT_TRUE(missing.empty()) << missing.size() << " keys, first '" << (missing.empty() ? "" : missing[0]) << "'";
}

// The road of a user's template: the start-up defaults saved to a file and loaded as the
// current template give the profile the same layout, read back rather than built again.
TEST_F(SlopeLayouts, ASavedTemplateReopensWithTheSameLayout) {
    Core().SetDefaultTemplate();
    RMemFile file;
    ASSERT_TRUE(Core().CurrentTemplate()->Save(file));
    const std::string path = testenv::WriteFile("layouts/slope_template.xml", file.GetString());
    ASSERT_EQ(Core().LoadTemplate(path.c_str()), 1);
    CPreferences* reopened = Core().CurrentTemplate();
    ASSERT_NE(reopened, nullptr);
    // Confirms that the current template is the one from the file and not the defaults set at the
    // start of the test, which would make the comparison below meaningless.
    ASSERT_EQ(reopened->fileName, path);
    ASSERT_EQ(reopened->ObjectPrefs().count("SLOPE"), 1u) << "read from the file";
    const CObjectPref& read = *reopened->ObjectPrefs().at("SLOPE");
    // Every cell of every folder is covered as in the built layout, and every table keeps its
    // title and parameters.
    ASSERT_EQ(read.folders.size(), slope->folders.size());
    // The sizes were asserted equal beforehand, so one index serves both lists. Folders are
    // compared by position, which also checks that saving keeps their order.
    for (size_t i = 0; i < read.folders.size(); ++i) {
        const CFolder& got = *read.folders[i];
        const CFolder& built = *slope->folders[i];
        ASSERT_EQ(got.name, built.name);
        ASSERT_EQ(got.Rows(), built.Rows()) << got.name;
        ASSERT_EQ(got.Cols(), built.Cols()) << got.name;
        // Compares cell by cell instead of area by area, so a gap or an overlap also shows. The
        // equal row and column counts above make one pair of bounds valid for both folders.
        for (int r = 0; r < got.Rows(); ++r)
            for (int c = 0; c < got.Cols(); ++c)
                ASSERT_EQ(CoveredBy(got, r, c), CoveredBy(built, r, c)) << got.name << " (" << r << ", " << c << ")";
        ASSERT_EQ(got.Tables().size(), built.Tables().size()) << got.name;
        // With the number of tables already equal, finding each built key in the folder read back
        // proves that neither side has an extra table.
        for (const auto& [key, table] : built.Tables()) {
            const CTablePref* again = got.FindTablePref(key);
            ASSERT_NE(again, nullptr) << got.name << " table " << key;
            EXPECT_EQ(again->Title, table->Title);
            EXPECT_EQ(again->Params(), table->Params()) << got.name << " table " << key;
        }
    }
    const CFolder* general = FolderNamed(read, "GENERAL");
    ASSERT_NE(general, nullptr);
    EXPECT_EQ(AreaOf(*general, "SLOPE_GRAPHIC"), (std::vector<int>{0, 0, 9, 8}));
    const CFolder* yieldFolder = FolderNamed(read, "SLOPE_YIELD_FOLDER");
    ASSERT_NE(yieldFolder, nullptr);
    const CTablePref* yields = TableTitled(*yieldFolder, "STR_YIELD_VALUES");
    ASSERT_NE(yields, nullptr);
    ASSERT_FALSE(yields->Params().empty());
    // The full remote name must survive the file. If only its last part were saved, the reopened
    // table would have lost the pointer through which the value is reached.
    EXPECT_EQ(yields->Params().front(), "#RD:SLOPE_YIELD_INPUTS_PTR:YIELD_INPUTS_MAN_STRING");
    const CFolder* irrigation = FolderNamed(read, "IRRIGATON_DRAINAGE_SYSTEM_TAB");
    EXPECT_NE(irrigation, nullptr) << "saved folders keep the key as spelt";
}

}  // namespace
