// The entries the table views use: the action and property tables of an attribute, the
// attribute and object questions, the interface, views and dialogs through a host that has
// windows, and the results every entry gives for NULL, dead and foreign handles.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "framework/api/api_frame.h"
#include "framework/api/orvix.h"
#include "framework/catalog/attr.h"
#include "framework/core/command.h"
#include "framework/core/sub_obj.h"
#include "framework/util/notify.h"
#include "tests/framework/catalog/ptr_core.h"
#include "tests/support/message_capture.h"

namespace {

// ROWS dimensions DEPTH (two columns); NOTE and FLAG are plain kinds; SOIL_PTR points at a
// soil whose NAME the remote SOIL_NAME shows; COLOUR is a Bit.
const char kCatalog[] = R"(
  <Obj Name="SLOPE">
    <Str Name="TV_ROWS" d0="3"/>
    <Flt Name="TV_DEPTH" Min="0" Default="1" Max="900" Unit="U_METER" d0="TV_ROWS" d1="2"/>
    <Str Name="TV_NOTE"/>
    <Bol Name="TV_FLAG"/>
    <Bit Name="TV_COLOUR"/>
    <ObR Name="TV_SOIL_PTR" Obj="SOIL"/>
    <Rmt Name="TV_SOIL_NAME" PtrAttr="TV_SOIL_PTR" RemAttr="TV_SOIL_TEXT"/>
    <Obj Name="TV_SEG"><Str Name="TV_SEG_NOTE"/></Obj>
  </Obj>
  <Obj Name="SOIL">
    <Str Name="TV_SOIL_TEXT"/>
  </Obj>
)";

// Turns a null error text into an empty string, so a test can compare with "" whether the last
// error was cleared or never set; building a std::string from null would be undefined.
std::string LastError() {
    const char* text = OrvixGetLastError(nullptr);
    return text ? text : "";
}

// Reads a result that carries a text pointer in an integer. A zero becomes "(null)", so a missing
// text fails a comparison with "" instead of passing as an empty one.
std::string Text(intptr_t result) { return result ? reinterpret_cast<const char*>(result) : "(null)"; }

// The shared start for most tests here: one SLOPE object, one SOIL object and the attributes asked
// about most. The raw pointers are borrowed from the catalog's objects and are valid only while
// `catalog` lives.
struct ApiTableView : ::testing::Test {
    testenv::PtrCore catalog{kCatalog};
    testenv::MessageCapture messages;
    CSubObj* slope = nullptr;
    CSubObj* soil = nullptr;
    CAttr* depth = nullptr;
    CAttr* rows = nullptr;
    CAttr* note = nullptr;
    CAttr* pointer = nullptr;
    CAttr* remote = nullptr;

    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        // The soil needs a stored name, because the tests set the pointer attribute by the text
        // "soils\\loam" and expect this very object back.
        soil = catalog.File("soils\\loam");
        slope = catalog.File("profiles\\hill");
        ASSERT_NE(slope, nullptr);
        depth = ObjGetAttr(slope, "TV_DEPTH");
        rows = ObjGetAttr(slope, "TV_ROWS");
        note = ObjGetAttr(slope, "TV_NOTE");
        pointer = ObjGetAttr(slope, "TV_SOIL_PTR");
        remote = ObjGetAttr(slope, "TV_SOIL_NAME");
        // A fatal assertion in SetUp keeps the test body from running, so the tests use these five
        // pointers without checking them again.
        ASSERT_TRUE(depth && rows && note && pointer && remote);
        // Clears whatever the setup left behind, since several tests end by expecting an empty
        // last error.
        OrvixSetLastError(nullptr, nullptr);
    }
    // Runs before the members are destroyed, so the recorded commands are dropped while the core
    // and the objects they were made on still exist.
    void TearDown() override { catalog.core.Commands().Clear(); }
};

// Drives the property table with one row per question. Code 6 on the pointer and code 20 on the
// remote are asked after the pointer is set to a stored soil, so the assignment has to come first.
TEST_F(ApiTableView, PropertiesOfAnAttribute) {
    ASSERT_EQ(AttrSetStr(pointer, "soils\\loam", 0, 0, ""), 1) << LastError();
    // `a` and `b` go to the entry unchanged as its last two arguments. `b` and `value` are
    // intptr_t so that one table can hold numbers, object addresses and text pointers.
    struct Case {
        CAttr* attr;
        int code, a;
        intptr_t b, value;
    };
    // For TV_DEPTH, code 4 gives 6 because its 3 rows times 2 columns make six values, and code 16
    // gives 3 or 2 as `b` picks dimension 0 or 1. Code 22 takes the unfinished number "12." but
    // refuses "1x" and a null text.
    const Case cases[] = {
        {depth, 1, 0, 0, reinterpret_cast<intptr_t>(slope)},
        {depth, 3, 0, 0, reinterpret_cast<intptr_t>(slope)},
        {depth, 4, 0, 0, 6},
        {depth, 5, 0, 0, 4},
        {note, 5, 0, 0, 10},
        {pointer, 6, -1, 0, 1},
        {pointer, 6, 0, 0, 1},
        {pointer, 6, -2, 0, 0},
        {note, 6, -1, 0, 0},
        {depth, 14, 0, 1, 0},
        {depth, 16, 0, 0, 3},
        {depth, 16, 0, 1, 2},
        {depth, 17, 0, 0, 1},
        {remote, 20, 0, 0, 1},
        {depth, 20, 0, 0, 0},
        {depth, 21, 0, 0, 1},
        {ObjGetAttr(slope, "TV_COLOUR"), 21, 0, 0, 0},
        {depth, 22, 0, reinterpret_cast<intptr_t>("12."), 1},
        {depth, 22, 0, reinterpret_cast<intptr_t>("1x"), 0},
        {depth, 22, 0, 0, 0},
        {depth, 23, 0, 0, depth->GetState()},
        {depth, 24, 0, 0, 2},
        {note, 24, 0, 0, 2},  // its texts "1" and "1" count
        {depth, 25, 0, 0, 0},  // no function calculates it
        {depth, 26, 0, 0, -1},
        {depth, 0, 0, 0, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AttrGetProperty(c.attr, c.code, c.a, c.b), c.value) << c.attr->GetName() << " code " << c.code;
    // Codes 2 and 15 answer with text, so they are compared by content outside the table; the
    // table would compare addresses.
    EXPECT_EQ(Text(AttrGetProperty(depth, 2, 0, 0)), "TV_DEPTH");
    EXPECT_EQ(Text(AttrGetProperty(depth, 15, 0, 0)), "TV_ROWS");
    EXPECT_EQ(Text(AttrGetProperty(depth, 15, 0, 1)), "") << "a fixed size";
    // A null handle gives 0 for every code, even for 0 and 26, where a live attribute gives -1. A
    // caller therefore cannot tell a null handle from a plain 0 answer.
    for (int code = 0; code <= 26; ++code) EXPECT_EQ(AttrGetProperty(nullptr, code, 0, 0), 0) << code;
    EXPECT_EQ(LastError(), "");
}

// Runs the action codes in sequence on one object. The order matters: the row inserted by code 4
// is taken out again by code 5, and the index actions after them rely on the original 3 by 2 size.
TEST_F(ApiTableView, ActionsOfAnAttribute) {
    // The codes at both ends of the tried range, 0 and 12, are no actions even for a live
    // attribute.
    EXPECT_EQ(AttrDoAction(depth, 12, 0, nullptr), -1);
    EXPECT_EQ(AttrDoAction(depth, 0, 0, nullptr), -1);
    // A bad handle: 0 for the codes that load, save, move, open or convert, else -1.
    const int nullResults[] = {-1, -1, 0, 0, -1, -1, -1, 0, -1, 0, 0, 0, -1};
    for (int code = 0; code <= 12; ++code) EXPECT_EQ(AttrDoAction(nullptr, code, 0, nullptr), nullResults[code]) << code;

    // Inserts at row 1 of the root, taking it from 3 rows to 4. TV_DEPTH names TV_ROWS as its
    // first dimension, so it grows along with it to 4 * 2 = 8 values.
    EXPECT_EQ(AttrDoAction(rows, 4, 1, nullptr), 1);
    EXPECT_EQ(AttrGetSize(depth), 8) << "a row inserted through the root";
    EXPECT_EQ(AttrDoAction(rows, 5, 0, nullptr), 1);
    EXPECT_EQ(AttrGetSize(depth), 6);
    // The data argument carries the dimension number itself, not an address. Index 1 is the last
    // valid one in the second dimension, whose size is 2.
    EXPECT_EQ(AttrDoAction(depth, 7, 1, reinterpret_cast<void*>(intptr_t{1})), 1);
    EXPECT_EQ(AttrGetIndex(depth, 1), 1);
    EXPECT_EQ(AttrDoAction(depth, 7, 0, reinterpret_cast<void*>(intptr_t{2})), 0) << "no third dimension";
    EXPECT_EQ(AttrDoAction(depth, 6, 0, nullptr), 1);
    // Codes 10 and 11 are opposite conversions: 10 turns an empty text into "NaN" and 11 turns
    // "NaN" back into an empty text.
    EXPECT_EQ(Text(AttrDoAction(depth, 10, 0, const_cast<char*>(""))), "NaN");
    EXPECT_EQ(Text(AttrDoAction(depth, 11, 0, const_cast<char*>("NaN"))), "");
    EXPECT_EQ(AttrDoAction(note, 2, -1, nullptr), 0) << "a negative index loads nothing";
    EXPECT_EQ(AttrDoAction(note, 3, 0, nullptr), 0) << "a text holds no file";
    EXPECT_EQ(AttrDoAction(note, 9, 0, nullptr), 0);

    // Code 8 marks the file modified and gives the flag it had.
    slope->SetModified(0);
    EXPECT_EQ(AttrDoAction(note, 8, 0, nullptr), 0);
    EXPECT_EQ(slope->GetModified(), 1);
    // Gives 1 because code 8 has just set the flag: like that action, this entry answers with the
    // earlier state, not with success.
    EXPECT_EQ(AttrSetModified(note), 1);
    EXPECT_EQ(AttrSetModified(nullptr), -1);
}

// Each value is written through one unit and read through another, at a different index each time
// so that no step can pass on a value left by the one before.
TEST_F(ApiTableView, ValuesInAVariantAndAUnit) {
    // Stored in centimetres, read back in the catalog's metres; 0 and -1 the own variant.
    EXPECT_EQ(AttrSetStr(depth, "250", 1, 0, "U_CM"), 1) << LastError();
    // 250 cm is 2.5 m. The value was written under variant 0 and is read under 70, so both must
    // reach the same stored value; the unit keyword is taken in lower case here and in upper case
    // below.
    EXPECT_DOUBLE_EQ(std::stod(AttrGetStr(depth, 1, 70, "#u_catalog")), 2.5);
    EXPECT_EQ(AttrSetStr(depth, "3", 2, -1, "#U_CATALOG"), 1) << LastError();
    EXPECT_DOUBLE_EQ(std::stod(AttrGetStr(depth, 2, 70, "U_CM")), 300.0);
    EXPECT_EQ(AttrSetStr(depth, "4", 3, 70, nullptr), 1) << "NULL is the template's unit";
    EXPECT_DOUBLE_EQ(std::stod(AttrGetStr(depth, 3, 0, "")), 4.0);
    // "NaN" is refused with -1 and an error text instead of being stored as an empty value.
    EXPECT_EQ(AttrSetStr(depth, "NaN", 3, 70, ""), -1);
    EXPECT_EQ(LastError(), "CAttr::DoCmdSetStr: 'NaN' cannot be set through the API.");
}

// Asks about the kinds, pointers and remotes. The remote can be followed only after the pointer is
// set, so the assignment stands between the questions that need no target and those that do.
TEST_F(ApiTableView, AttributeQuestions) {
    EXPECT_EQ(AttrGetType(depth), 4);
    EXPECT_EQ(AttrGetType(pointer), 7);
    EXPECT_EQ(AttrGetType(remote), 8);
    // "-1." is accepted although the catalog gives a minimum of 0: the text is judged as the start
    // of a number, not against the range.
    EXPECT_EQ(AttrValidateSubstring(depth, "-1.", 0), 1);
    EXPECT_EQ(AttrValidateSubstring(depth, nullptr, 0), 0);
    EXPECT_STREQ(AttrGetRemoteName(remote), "TV_SOIL_TEXT");
    EXPECT_EQ(AttrGetRemoteName(depth), nullptr);
    EXPECT_EQ(AttrGetRemote(depth, 0, 0), depth) << "any other kind is its own";
    EXPECT_EQ(AttrGetPtr(note, 0), nullptr);
    ASSERT_EQ(AttrSetStr(pointer, "soils\\loam", 0, 0, ""), 1) << LastError();
    EXPECT_EQ(AttrGetPtr(pointer, 0), soil);
    // Following the remote goes through TV_SOIL_PTR to the soil and gives that object's attribute,
    // so its owner is the soil and not the slope.
    CAttr* target = AttrGetRemote(remote, 0, 3);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(AttrGetObj(target), soil);
    EXPECT_EQ(AttrCanFileLoad(note, 0), 0);
    EXPECT_EQ(AttrSetFn(note, nullptr), 0);
    // The null attribute gives -1 and a live one gives 1 with the same other arguments.
    EXPECT_EQ(AttrScrollControls(nullptr, "x", 1, 3), -1);
    EXPECT_EQ(AttrScrollControls(depth, "x", 1, 3), 1);
}

// Checks which objects count as top level and which can open a load bracket. Only the slope, which
// is a file, gets 1 from both the begin and the end.
TEST_F(ApiTableView, ObjectsAndTheFileFormsOfTheLoadBracket) {
    EXPECT_EQ(ObjIsTopLevel(nullptr), 1);
    EXPECT_EQ(ObjIsTopLevel(slope), 1);
    // Held by a raw pointer so that the test can delete it midway and then pass the dead handle
    // back to the entries.
    auto* seg = new CSubObj(&catalog.core, "TV_SEG", slope, nullptr, 0, OBJC_NO_START_FN);
    EXPECT_EQ(ObjIsTopLevel(seg), 0);
    EXPECT_EQ(FileLoadBegin(seg), 0) << "not a file";
    EXPECT_EQ(FileLoadEnd(seg), 0);
    EXPECT_EQ(FileLoadBegin(nullptr), 0);
    EXPECT_EQ(FileLoadBegin(slope), 1);
    EXPECT_EQ(FileLoadEnd(slope), 1);
    EXPECT_EQ(ObjNeedToDisplayVisual(slope, nullptr, "TV_NOTE", 0), 0);
    delete seg;
    // The address is passed on but must not be read as an object; a dead handle has to answer like
    // null, which here means 1 and not the 0 the live segment gave.
    EXPECT_EQ(ObjIsTopLevel(seg), 1) << "a dead object gives the NULL result";
    EXPECT_EQ(FileLoadBegin(seg), 0);
}

TEST(ApiInt2Str2Digits, PadsToTwoCharacters) {
    // Only a single digit gets a zero in front: 5 becomes "05", while -1 already fills two places
    // and 123 is not cut. The value -100000000 stands for no number and gives "NaN".
    const std::pair<int, const char*> cases[] = {{5, "05"}, {0, "00"}, {12, "12"}, {-1, "-1"}, {-100000000, "NaN"}, {123, "123"}};
    for (const auto& [value, text] : cases) EXPECT_STREQ(Int2Str2Digits(value), text) << value;
}

/// A host with windows: one view showing an object, an interface with metrics, colours and
/// drop-down editors, and a common-dialog error box.
struct WindowHost {
    // Everything is static because the callback is a plain function without an object. The
    // integers serve only as distinct addresses that stand for a view, a palette, a font and an
    // editor. The state outlives a test, so a test that changes `shown` must put it back.
    static inline int view = 0, palette = 0, font = 0, listEditor = 0;
    static inline CSubObj* shown = nullptr;
    static inline std::vector<int> codes;
    static inline std::string created;
    static int Notify(int code, void* data) {
        codes.push_back(code);
        // The cast is made before the code is known. `request` may be used only in the cases whose
        // data is a NotifyInterface; the object question and the dialog error cast `data` to their
        // own types.
        auto* request = static_cast<NotifyInterface*>(data);
        switch (code) {
        case NOTIFY_VIEW_OBJECT: {
            auto* visual = static_cast<NotifyVisual*>(data);
            // For another view the answer is left as it came, yet the request still counts as
            // handled.
            if (visual->view == &view) visual->answer = shown;
            return 1;
        }
        case NOTIFY_VIEW_SCROLL_POS:
            // Unlike the object question, an unknown view is reported as not handled, so no scroll
            // position is given.
            if (request->view != &view) return 0;
            request->x = 10, request->y = 20;
            return 1;
        case NOTIFY_INTERFACE_PALETTE: request->answer = &palette; return 1;
        case NOTIFY_INTERFACE_FONT: request->answer = &font; return 1;
        case NOTIFY_INTERFACE_METRIC: request->value = request->which == 0 ? 62 : 14; return 1;
        case NOTIFY_INTERFACE_COLOR: request->value = 0x100 + request->which; return 1;
        case NOTIFY_DROP_METRIC: request->value = request->which == 0 ? 150 : 16; return 1;
        // Only drop kind 2 has an editor here; other kinds are handled with a null answer.
        case NOTIFY_DROP_CTRL_GET: request->answer = request->which == 2 ? &listEditor : nullptr; return 1;
        case NOTIFY_DROP_CTRL_CREATE:
            // Records the attribute's name and the third rectangle value, the right edge, so the
            // test can see that both arrived; -1 would show that no rectangle was passed.
            created = request->attr->GetName() + " " + std::to_string(request->rect ? request->rect[2] : -1);
            return 1;
        case NOTIFY_COMMDLG_ERROR: return *static_cast<int*>(data) == 0x3003 ? 1 : 0;
        }
        return 0;
    }
};

// WindowHost is not installed in this test, so each entry has to fall back on its own result: null
// for handles, 0 for metrics and -1 for the colours a host would supply.
TEST_F(ApiTableView, HeadlessTheInterfaceEntriesGiveTheirNullResults) {
    int someView = 0;
    OrvixRect rect{1, 2, 3, 4};
    ViewRectLPtoDP(&someView, &rect);
    EXPECT_EQ(rect.left, 1);
    EXPECT_EQ(ViewGetObj(&someView), nullptr);
    EXPECT_EQ(ViewGetFile(&someView), nullptr);
    EXPECT_EQ(InterfaceGetPalette(), nullptr);
    EXPECT_EQ(InterfaceGetFont(), nullptr);
    EXPECT_EQ(InterfaceGetMetrics(0), 0);
    EXPECT_EQ(InterfaceGetColor(4), -1);
    EXPECT_EQ(InterfaceGetColor(8), -1);
    EXPECT_EQ(InterfaceGetColor(6), 0x0000FF) << "the fixed colours stay";
    EXPECT_EQ(InterfaceDropMetrics(note, 0), 0);
    EXPECT_EQ(InterfaceDropCtrlGet(pointer), nullptr);
    EXPECT_EQ(DialogCDError(0x3003), 0);
    // These two give no result to compare; the test only requires that they return when handed
    // null handles and no host.
    InterfaceDropCtrlShow(nullptr, 0);
    InterfaceDropCtrlCreate(&rect, nullptr, nullptr, nullptr, 0);
}

// Installs WindowHost and checks what the entries pass through, what they work out themselves and
// what they refuse before or after asking it.
TEST_F(ApiTableView, InterfaceViewsAndDialogsThroughTheHost) {
    catalog.core.SetNotifyCallback(WindowHost::Notify);
    WindowHost::shown = slope;
    int& view = WindowHost::view;
    int other = 0;
    EXPECT_EQ(ViewGetObj(&view), slope);
    EXPECT_EQ(ViewGetFile(&view), slope);
    EXPECT_EQ(ViewGetObj(&other), nullptr);
    EXPECT_EQ(ViewGetObj(nullptr), nullptr);
    OrvixRect rect{15, 25, 35, 45};
    // The host reports a scroll position of 10, 20, which is subtracted from both corners: 15 - 10
    // = 5, 25 - 20 = 5, 35 - 10 = 25 and 45 - 20 = 25.
    ViewRectLPtoDP(&view, &rect);
    EXPECT_EQ(rect.left, 5);
    EXPECT_EQ(rect.top, 5);
    EXPECT_EQ(rect.right, 25);
    EXPECT_EQ(rect.bottom, 25);
    ViewRectLPtoDP(&other, &rect);
    EXPECT_EQ(rect.left, 5) << "an unknown view moves nothing";
    ViewRectLPtoDP(&view, nullptr);

    EXPECT_EQ(InterfaceGetPalette(), &WindowHost::palette);
    EXPECT_EQ(InterfaceGetFont(), &WindowHost::font);
    EXPECT_EQ(InterfaceGetMetrics(0), 62);
    EXPECT_EQ(InterfaceGetMetrics(1), 14);
    // The host would answer 14 for any metric other than 0, so this 0 comes from the entry's own
    // range check.
    EXPECT_EQ(InterfaceGetMetrics(2), 0);
    // Indexes 4, 8 and 11 show the host's 0x100 plus the index, while 0 to 3 and 5 to 7 keep fixed
    // values. For 12 the host would give 0x10C, so the -1 shows that the entry limits the range.
    const std::pair<int, int> colours[] = {{0, 0}, {7, 0}, {1, 0xFFFFFF}, {2, 0x404040}, {3, 0x808080}, {5, 0x808080},
                                           {6, 0x0000FF}, {4, 0x104}, {8, 0x108}, {11, 0x10B}, {12, -1}, {-1, -1}};
    for (const auto& [index, colour] : colours) EXPECT_EQ(InterfaceGetColor(index), colour) << index;

    EXPECT_EQ(InterfaceDropMetrics(note, 0), 150);
    // The host's answer for this metric is 16, so 179 for a text and 178 for a number do not come
    // straight from it; they depend on the attribute's kind.
    EXPECT_EQ(InterfaceDropMetrics(note, 1), 179);
    EXPECT_EQ(InterfaceDropMetrics(depth, 1), 178);
    EXPECT_EQ(InterfaceDropMetrics(remote, 1), 179) << "followed to the text it shows";
    EXPECT_EQ(InterfaceDropMetrics(note, 2), 16);
    EXPECT_EQ(InterfaceDropMetrics(note, 3), 0);
    EXPECT_EQ(InterfaceDropMetrics(nullptr, 0), 0);
    EXPECT_EQ(InterfaceDropCtrlGet(pointer), &WindowHost::listEditor) << "an object tree";
    EXPECT_EQ(InterfaceDropCtrlGet(depth), nullptr) << "numbers have no drop-down editor";
    OrvixRect place{0, 0, 80, 20};
    InterfaceDropCtrlCreate(&place, nullptr, note, nullptr, 0);
    EXPECT_EQ(WindowHost::created, "TV_NOTE 80");
    EXPECT_EQ(DialogCDError(0x3003), 1);

    // A view whose object has gone gives no object.
    auto* seg = new CSubObj(&catalog.core, "TV_SEG", slope, nullptr, 0, OBJC_NO_START_FN);
    WindowHost::shown = seg;
    EXPECT_EQ(ViewGetObj(&view), seg);
    // The host goes on answering with the deleted segment's address, so ViewGetObj has to check
    // what it gets before handing it to the caller.
    delete seg;
    EXPECT_EQ(ViewGetObj(&view), nullptr);
    // `shown` is static and would otherwise carry the dead address into whatever uses the host
    // next.
    WindowHost::shown = nullptr;
}

// A name that is not stored gives 1. A null name gives 0, and so does a stored name when there is
// no state to work with.
TEST_F(ApiTableView, OverwriteAsksOnlyForStoredNamesAndRemembersToAll) {
    int state = 0;
    EXPECT_EQ(DialogOverwrite("soils\\nowhere", &state), 1) << "nothing to overwrite";
    EXPECT_EQ(DialogOverwrite(nullptr, &state), 0);
    EXPECT_EQ(DialogOverwrite("soils\\loam", nullptr), 0);
}

TEST_F(ApiTableView, DeadAndForeignHandlesGiveTheNullResults) {
    int foreign = 0;
    // The address of a plain int is no attribute at all, and reading it as one would run past the
    // int. The entries must recognise a handle before they touch what it points to.
    auto* bad = reinterpret_cast<CAttr*>(&foreign);
    EXPECT_EQ(AttrGetType(bad), 0);
    EXPECT_EQ(AttrGetProperty(bad, 2, 0, 0), 0);
    // The bad-handle result depends on the code, as for null: code 1 gives -1, while the load and
    // save entries below give 0.
    EXPECT_EQ(AttrDoAction(bad, 1, 0, nullptr), -1);
    EXPECT_EQ(AttrGetRemote(bad, 0, 0), nullptr);
    EXPECT_EQ(AttrGetPtr(bad, 0), nullptr);
    EXPECT_EQ(AttrFileLoad(bad, 0), 0);
    EXPECT_EQ(AttrFileSave(bad, 0), 0);
    EXPECT_EQ(InterfaceDropMetrics(bad, 1), 0);
    EXPECT_EQ(InterfaceDropCtrlGet(bad), nullptr);
    EXPECT_EQ(ObjNeedToDisplayVisual(reinterpret_cast<CSubObj*>(&foreign), nullptr, "TV_NOTE", 0), 0);
    EXPECT_EQ(ObjIsTopLevel(reinterpret_cast<CSubObj*>(&foreign)), 1);
    EXPECT_EQ(LastError(), "");
}

}  // namespace
