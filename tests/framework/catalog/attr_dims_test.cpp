// Dimensions: sizes of fixed and rooted texts, flat and current indexes, and inserting and
// removing rows of a root with the attributes it dimensions.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "framework/api/orvix.h"
#include "framework/catalog/attr.h"
#include "framework/catalog/fn.h"
#include "framework/catalog/fn_registry.h"
#include "framework/catalog/str_attr.h"
#include "framework/core/command.h"
#include "framework/core/engine.h"
#include "framework/core/orvix_core.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "tests/support/catalog_core.h"

namespace {

using testenv::CatalogCore;

// Global because the interlocks are plain functions with no object to write to; tests clear it
// once the attributes they need are bound.
std::vector<std::string> g_interlocks;  ///< "NAME:ATTR" of each interlock call, in order

/// Reads the row count of a root, as a sum over its rows would.
int ReadRoot(CSubObj* object, const char* root) {
    // Creates the root if it does not exist yet and records it as an input of the function. The
    // result is 1 for any number of rows, so what the tests watch is the queueing and not the
    // value.
    CAttr* attr = object->GetAttr(root, GA_CREATE);
    FnRecordInput(attr);
    return attr->GetCount() > 0 ? 1 : 0;
}
int FnDimsSum(CAttr*, CSubObj* object) {
    return ReadRoot(object, "SUM_LAYER");
}
int FnDimsQuietSum(CAttr*, CSubObj* object) {
    return ReadRoot(object, "QUIET_LAYER");
}
// The catalog attaches this one to both LAYER and B, so the entry carries the attribute's name to
// show for which of them it ran.
void InterlockDimsLayer(CAttr* attr, CSubObj*) {
    g_interlocks.push_back("IL_LAYER:" + attr->GetName());
}
void InterlockDimsA(CAttr* attr, CSubObj*) {
    g_interlocks.push_back("IL_A:" + attr->GetName());
}
void InterlockDimsC(CAttr* attr, CSubObj*) {
    g_interlocks.push_back("IL_C:" + attr->GetName());
}
// The catalog refers to these functions by the names in its Code texts, so each has to be
// registered under exactly that name to be found.
ORVIX_REGISTER_FN(FnDimsSum);
ORVIX_REGISTER_FN(FnDimsQuietSum);
ORVIX_REGISTER_FN(InterlockDimsLayer);
ORVIX_REGISTER_FN(InterlockDimsA);
ORVIX_REGISTER_FN(InterlockDimsC);

// LAYER roots NAME and the interlocked A, B and C; SUM reads LAYER, QUIET_SUM reads QUIET_LAYER
// through a function that does not run on a resize.
const char kCatalog[] = R"(
  <Obj Name="SLOPE">
    <Str Name="LAYER" d0="3"/>
    <Str Name="NAME" d0="LAYER"/>
    <Str Name="A" d0="LAYER"/>
    <Str Name="B" d0="LAYER"/>
    <Str Name="C" d0="LAYER"/>
    <InterlockFn Attr="LAYER" Name="IL_LAYER" Code="InterlockDimsLayer"/>
    <InterlockFn Attr="A" Name="IL_A" Code="InterlockDimsA"/>
    <InterlockFn Attr="B" Name="IL_LAYER" Code="InterlockDimsLayer"/>
    <InterlockFn Attr="C" Name="IL_C" Code="InterlockDimsC" Flags="FNF_INTERLOCK_NO_EXECUTE_ON_RESIZE"/>
    <Str Name="ONE_ROW" d0="1"/>
    <Str Name="SUM_LAYER" d0="2"/>
    <Str Name="SUM" Fn="FN_READ"/>
    <Str Name="QUIET_LAYER" d0="2"/>
    <Str Name="QUIET_SUM" Fn="FN_READ_QUIET"/>
    <Str Name="FLOW_PATH_BREAK" d0="FLOW_PATH_BREAK"/>
    <Str Name="LOOP_A" d0="1"/>
    <Str Name="LOOP_B" d0="LOOP_A"/>
    <Str Name="MAN_LAYER" d0="2"/>
    <Str Name="USE_SLOPE_BARRIER_MAN_SET"/>
    <Str Name="STRIP_BARRIER_SYSTEM_PTR" Default="strips\one"/>
  </Obj>
  <CalcFns>
    <Fn Name="FN_READ" Code="FnDimsSum"/>
    <Fn Name="FN_READ_QUIET" Code="FnDimsQuietSum" Flags="FNF_NORUN_RESIZE_TERM"/>
  </CalcFns>
)";

/// The core's own message host with a hook that records the keys asked and gives scripted
/// answers (0 when none are left); the host's last-error text stays the core's.
class CoreMessages {
public:
    // Copies the current host and replaces only its hook, so the rest of the host goes on working
    // as before. The two lists are static and are emptied here, or a test would see the last one's
    // questions and answers.
    CoreMessages() : m_previous(MessageAppHost()) {
        if (m_previous) m_host = *m_previous;
        asked.clear();
        answers.clear();
        // Captures nothing, so that it can serve as a plain function pointer; that is why `asked`
        // and `answers` have to be static.
        m_host.hook = [](const char* text, const char*, const char*, int, unsigned type, const char*) {
            asked.push_back({text ? text : "", type});
            if (answers.empty()) return 0;
            int answer = answers.front();
            // Each scripted answer is used once, in order.
            answers.erase(answers.begin());
            return answer;
        };
        // The program now holds the address of a member, so this object must not be copied and has
        // to put the earlier host back before it goes.
        MessageSetAppHost(&m_host);
    }
    ~CoreMessages() { MessageSetAppHost(m_previous); }
    CoreMessages(const CoreMessages&) = delete;
    CoreMessages& operator=(const CoreMessages&) = delete;

    struct Asked {
        std::string key;
        unsigned type;
    };
    static std::vector<std::string> Keys() {
        std::vector<std::string> keys;
        for (const Asked& a : asked) keys.push_back(a.key);
        return keys;
    }
    static inline std::vector<Asked> asked;
    static inline std::vector<int> answers;

private:
    MessageHost m_host;
    MessageHost* m_previous;
};

/// The command log while it lives: what executed commands write to it.
class CommandLog : public CCommandEnv {
public:
    // Puts itself in as the command environment and remembers the one before, which the destructor
    // restores. Such objects must therefore end in the reverse order of their making.
    CommandLog() : m_previous(GetCommandEnv()) { SetCommandEnv(this); }
    ~CommandLog() override { SetCommandEnv(m_previous); }
    CommandLog(const CommandLog&) = delete;
    CommandLog& operator=(const CommandLog&) = delete;
    void LockUpdate() override {}
    void UnlockUpdate() override {}
    void LogPrint(const std::string& text) override { m_text += text; }
    void LogFlush() override {}
    /// How many commands were logged; of the name only, when one is given.
    int Commands(const std::string& name = "") const {
        // The closing quote is left out, so the name matches as a beginning. A caller who wants
        // one exact command adds the quote, as in "DimInsert'"; an empty name counts every
        // command.
        const std::string opening = "<cmd name='" + name;
        int count = 0;
        for (size_t at = m_text.find(opening); at != std::string::npos; at = m_text.find(opening, at + 1))
            ++count;
        return count;
    }

private:
    CCommandEnv* m_previous;
    std::string m_text;
};

// The order of the members matters: the message hook and the command log are installed over a
// running core, and being destroyed first they restore the earlier ones while that core still
// exists.
struct DimsFixture : ::testing::Test {
    CatalogCore catalog{kCatalog};
    CoreMessages messages;
    CommandLog commandLog;
    CSubObj* slope = nullptr;
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        slope = catalog.Obj("SLOPE", "profiles\\a");
        // Emptied last, so calls made while the object was set up are not counted.
        g_interlocks.clear();
    }
    CAttr* Bound(const char* name) { return CatalogCore::Attr(slope, name); }
    int LoggedCommands(const char* name = "") const { return commandLog.Commands(name); }
    static std::string LastError() { return OrvixGetLastError(nullptr); }
};

TEST_F(DimsFixture, SizesOfDimensionTexts) {
    // A size is read from the digits at the front, so "12abc" gives 12, and an empty text gives 0.
    struct Case { const char* text; int size; } cases[] = {{"", 0}, {"12abc", 12}, {"3", 3}, {"0", 0}};
    for (const Case& c : cases) {
        CDimensions dims;
        dims.SetText(0, c.text);
        EXPECT_EQ(dims.GetSize(0), c.size) << c.text;
        // There are two dimensions, numbered 0 and 1; asking for number 2 gives 0.
        EXPECT_EQ(dims.GetSize(2), 0);
    }
    CDimensions fresh;
    EXPECT_EQ(fresh.GetCount(), 2);
    EXPECT_EQ(fresh.GetRootName(0), "");
    fresh.SetText(1, "SOIL_LAYER");
    EXPECT_EQ(fresh.GetRootName(1), "SOIL_LAYER");
    EXPECT_EQ(fresh.GetSize(1), 0);  // a root that cannot be found
}

// A flat index is the first index plus the second times the first size. With sizes 4 and 3, the
// pair 1, 2 gives 1 + 2 * 4 = 9.
TEST_F(DimsFixture, DimensionTextsAndFlatIndexes) {
    CStrAttr attr(&catalog.core, "GRID", nullptr, "4", "3");
    EXPECT_EQ(attr.GetSize(), 12);
    ASSERT_TRUE(attr.SetCurIndex(2, 0, 0));
    ASSERT_TRUE(attr.SetCurIndex(1, 1, 0));
    // -1 means the current index of that dimension, here 2 and 1, which gives 6. The value
    // 0x80000000 below means the same.
    EXPECT_EQ(attr.FlatIndex(-1, -1), 2 + 1 * 4);
    EXPECT_EQ(attr.FlatIndex(static_cast<int>(0x80000000u), 0), 2);
    EXPECT_EQ(attr.FlatIndex(3, 0), 3);
    EXPECT_EQ(attr.FlatIndex(1, 2), 9);
    EXPECT_EQ(attr.FlatIndex(INT_MAX, INT_MAX), -1);  // beyond an int: refused, no overflow
    // The largest index that still fits: INT_MAX - 4 + 1 * 4 is exactly INT_MAX. Only overflow is
    // refused here, not an index beyond the size.
    EXPECT_EQ(attr.FlatIndex(INT_MAX - 4, 1), INT_MAX);
    EXPECT_FALSE(attr.SetCurIndex(4, 0, 0));  // equal to the size
    EXPECT_FALSE(attr.SetCurIndex(-1, 0, 0));
    // The index comes first and the dimension second, so this asks for a third dimension that does
    // not exist.
    EXPECT_FALSE(attr.SetCurIndex(0, 2, 0));
    attr.SetDimsText("5,SOIL_LAYER");
    EXPECT_EQ(attr.Dims().Text(0), "5");
    EXPECT_EQ(attr.Dims().Text(1), "SOIL_LAYER");
    // A text with one part replaces only the first dimension and leaves the second; a null text
    // changes neither.
    attr.SetDimsText("7");
    EXPECT_EQ(attr.Dims().Text(0), "7");
    EXPECT_EQ(attr.Dims().Text(1), "SOIL_LAYER");
    attr.SetDimsText(nullptr);
    EXPECT_EQ(attr.Dims().Text(0), "7");
}

// Shrinking from 8 rows to 2 leaves the current index 5 outside, so it is moved to the last row,
// 1. The negative size is refused silently; only the root that cannot be found brings a message.
TEST_F(DimsFixture, SetSizeOfAFixedDimensionPullsTheCurrentIndexIn) {
    CStrAttr attr(&catalog.core, "ROWS", nullptr, "8", "1");
    ASSERT_TRUE(attr.SetCurIndex(5, 0, 0));
    EXPECT_TRUE(attr.Dims().SetSize(0, 2));
    EXPECT_EQ(attr.Dims().Text(0), "2");
    EXPECT_EQ(attr.GetCurIndex(0), 1);
    EXPECT_FALSE(attr.Dims().SetSize(0, -1));
    attr.Dims().SetText(0, "MISSING_ROOT");
    EXPECT_FALSE(attr.Dims().SetSize(0, 3));
    EXPECT_EQ(CoreMessages::Keys(), std::vector<std::string>{"ERR_ATTR_NO_ROOT_DIM"});
}

TEST_F(DimsFixture, ARootedDimensionFollowsItsRoot) {
    CAttr* layer = Bound("LAYER");
    auto* name = dynamic_cast<CStrAttr*>(Bound("NAME"));
    ASSERT_TRUE(layer && name);
    EXPECT_EQ(name->GetCount(), 3);
    // The catalog dimensions A, B and C by LAYER as well, but only NAME has been bound, and an
    // attribute joins its root's list on binding.
    EXPECT_EQ(layer->DimensionedAttrs().GetSize(), 1);
    EXPECT_TRUE(name->SetCurIndex(2, 0, 0));
    EXPECT_EQ(layer->GetCurIndex(0), 2);  // moves the root's index
    EXPECT_TRUE(layer->IsDimension());
    EXPECT_FALSE(name->IsDimension());

    const int logged = LoggedCommands();
    // Marks row 1, so that removing row 0 shows the texts moving up and not just the count going
    // down.
    name->Texts()[1] = "kept";
    EXPECT_EQ(layer->Remove(0, 0), 1);
    EXPECT_EQ(layer->GetCount(), 2);
    EXPECT_EQ(name->GetCount(), 2);
    EXPECT_EQ(name->GetStr(0), "kept");
    // With two rows left, index 2 is one past the end, so the new row is appended and becomes the
    // current one.
    EXPECT_EQ(layer->Insert(2, 0), 1);
    EXPECT_EQ(name->GetCount(), 3);
    EXPECT_EQ(layer->GetCurIndex(0), 2);
    EXPECT_EQ(LoggedCommands(), logged);  // without flag 1 nothing is recorded

    layer->ResetSize();
    EXPECT_EQ(layer->GetCount(), 1);
    EXPECT_EQ(name->GetCount(), 1);
}

// Binding must not follow a dimension name back to where it started. A name that would close a
// circle is left without a root, and the attribute is then sized by its own values.
TEST_F(DimsFixture, DimensionsNamingTheirOwnAttributeOrEachOtherMakeNoLoopOfRoots) {
    // Named after itself (as some catalog parameters are): sized by its own values.
    CAttr* breaks = Bound("FLOW_PATH_BREAK");
    ASSERT_NE(breaks, nullptr);
    EXPECT_TRUE(breaks->IsBound());
    EXPECT_EQ(breaks->Dims().Root(0), nullptr);
    EXPECT_EQ(breaks->Dims().GetSize(0), 0);
    EXPECT_EQ(breaks->GetSize(), breaks->GetCount());

    // Two naming each other (an object's own dimension text names the other): the one bound
    // second roots on the other, which keeps no root.
    CAttr* a = slope->GetAttr("LOOP_A", GA_CREATE);
    ASSERT_NE(a, nullptr);
    // The text has to be changed before Bind, which is when names are turned into roots. LOOP_A
    // finds no root, and LOOP_B, bound afterwards, takes LOOP_A as its own.
    a->SetDimsText("LOOP_B");
    a->Bind();
    CAttr* b = slope->GetAttr("LOOP_B", GA_BOUND);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->Dims().Root(0), nullptr);
    EXPECT_EQ(b->Dims().Root(0), a);
    EXPECT_EQ(a->GetSize(), a->GetCount());
    EXPECT_EQ(b->GetSize(), a->GetSize());
    // The link runs one way only: A lists B as dimensioned by it, and B lists nothing.
    EXPECT_TRUE(a->DimensionedAttrs().GetSize() == 1 && a->DimensionedAttrs()[0] == b);
    EXPECT_EQ(b->DimensionedAttrs().GetSize(), 0);
}

// The dimension text and the value array part ways here: the text says 0 rows while one value is
// still kept, so a count of 1 does not prove that a row exists.
TEST_F(DimsFixture, RemovingTheOnlyRowTakesTheSizeToZero) {
    CAttr* row = Bound("ONE_ROW");
    EXPECT_EQ(row->Remove(0, 0), 1);
    EXPECT_EQ(row->Dims().Text(0), "0");
    EXPECT_EQ(row->GetCount(), 1);  // the text array keeps its last value
}

// GRID has fixed sizes and nothing names it as a root, so both calls fail with -1 and the size
// stays 2 * 3 = 6. Flag 4 holds back the message, but the last-error text is written all the same.
TEST_F(DimsFixture, AnAttributeThatIsNotARootRefusesToResize) {
    CStrAttr grid(&catalog.core, "GRID", nullptr, "2", "3");
    EXPECT_EQ(grid.Insert(0, 0), -1);
    EXPECT_EQ(LastError(), "CAttr::Insert: cannot resize non-dimension parameter 'GRID'.");
    EXPECT_EQ(CoreMessages::Keys(), std::vector<std::string>{"ERR_ATTR_NOT_ROOT_DIM"});
    EXPECT_EQ(grid.Remove(0, 4), -1);  // flag 4: no message
    EXPECT_EQ(LastError(), "CAttr::Remove: cannot resize non-dimension parameter 'GRID'.");
    EXPECT_EQ(CoreMessages::asked.size(), 1u);
    EXPECT_EQ(grid.GetSize(), 6);
}

TEST_F(DimsFixture, ResizesQueueTheReadersAndTheOwnFunction) {
    struct Case {
        const char* root;
        const char* reader;
        std::vector<std::string> queued;
    } cases[] = {
        {"SUM_LAYER", "SUM", {"FN_READ"}},
        {"QUIET_LAYER", "QUIET_SUM", {}},  // its reader does not run on a resize
    };
    for (const Case& c : cases) {
        CAttr* root = Bound(c.root);
        CAttr* reader = Bound(c.reader);
        ASSERT_TRUE(root && reader && reader->GetFn()) << c.reader;
        // Makes the reader depend on this root directly, without waiting for the function to
        // record it.
        reader->GetFn()->AddInput(root);
        // Empties the queue, so whatever is found after the resize was put there by the resize.
        OrvixEngineRun(&catalog.Engine());
        ASSERT_TRUE(catalog.QueuedFns().empty());
        root->SetDimSize(4);
        EXPECT_EQ(root->GetCount(), 4) << c.root;
        EXPECT_EQ(catalog.QueuedFns(), c.queued) << c.root;
        OrvixEngineRun(&catalog.Engine());
    }
    CAttr* root = Bound("SUM_LAYER");
    // Setting the size it already has, or 0, must leave both the row count and the queue alone.
    root->SetDimSize(4);  // the same size: nothing
    root->SetDimSize(0);  // not a size
    EXPECT_EQ(root->GetCount(), 4);
    EXPECT_TRUE(catalog.QueuedFns().empty());
}

// STRIP_BARRIER_SYSTEM_PTR has a default in the catalog, so the slope starts with a strip system
// and the question is asked. Answer 7 leaves the 2 rows and logs nothing; answer 6 inserts a third
// and logs one command.
TEST_F(DimsFixture, InsertingIntoManLayerAsksAboutTheStripSystemFirst) {
    CAttr* manLayer = Bound("MAN_LAYER");
    for (int answer : {7, 6}) {
        // The log runs through the whole test, so the count is taken before each round and only
        // the difference is checked.
        const int logged = LoggedCommands("DimInsert'");
        CoreMessages::answers = {answer};
        CoreMessages::asked.clear();
        int result = UserCmdResizeDim(manLayer, "", 1, false);
        EXPECT_EQ(CoreMessages::Keys(), std::vector<std::string>{"MB_DESTROYING_STRIP_SYSTEM"});
        ASSERT_FALSE(CoreMessages::asked.empty());
        EXPECT_EQ(CoreMessages::asked[0].type, 4u);
        EXPECT_EQ(result, answer == 6 ? 1 : 0);
        EXPECT_EQ(manLayer->GetCount(), answer == 6 ? 3 : 2);
        EXPECT_EQ(LoggedCommands("DimInsert'") - logged, answer == 6 ? 1 : 0);
    }
    // With the pointer set to no entry there is nothing to destroy, so the next resize goes ahead
    // unasked; its last argument, true, makes it a removal, from 3 rows back to 2.
    slope->FindAttr("STRIP_BARRIER_SYSTEM_PTR")->SetStr("#entry_none", 0, 0, 70, "");
    CoreMessages::asked.clear();
    EXPECT_EQ(UserCmdResizeDim(manLayer, "", 0, true), 1);
    EXPECT_TRUE(CoreMessages::asked.empty());
    EXPECT_EQ(manLayer->GetCount(), 2);
}

TEST_F(DimsFixture, UserResizeRunsTheInterlocksOfTheRootAndItsDimensionedAttributes) {
    CAttr* layer = Bound("LAYER");
    // Binding comes first, since only bound attributes are on the root's list and could have their
    // interlocks run.
    for (const char* name : {"A", "B", "C"}) ASSERT_NE(Bound(name), nullptr) << name;
    g_interlocks.clear();
    EXPECT_EQ(UserCmdResizeDim(layer, "", 1, false), 1);
    // The root's interlock comes first, then A's. B shares the function IL_LAYER, which has
    // already run for this resize, so it is not run again, and the flag on C keeps its interlock
    // out of resizes.
    EXPECT_EQ(g_interlocks, (std::vector<std::string>{"IL_LAYER:LAYER", "IL_A:A"}));
    EXPECT_EQ(catalog.core.lastUserEditName, "LAYER");
    EXPECT_EQ(catalog.core.lastUserEditIndex, 1);
}

/// A command that counts its deletions and does what it is told.
class PasteCommand : public CCommand {
public:
    // Counting deletions shows who owns a command after it was handed over, which the result of
    // UserCmdPaste alone does not tell.
    ~PasteCommand() override { ++deleted; }
    const char* GetName() override { return "CmdPaste"; }
    const char* GetTitle() override { return "Paste"; }
    bool Undo() override { return true; }
    bool Do() override { return true; }
    bool RefersTo(CEntity*) override { return false; }
    void WriteXml(std::string&) override {}
    bool CheckUndo() override { return true; }
    bool CheckDo() override { return true; }
    static inline int deleted = 0;  // static: a command the list keeps may go after the test
};

// UserCmdPaste takes the command over in every case: a refused one is deleted at once, and one
// that ran is kept by the command list. The caller must not use or delete it afterwards.
TEST_F(DimsFixture, PasteRunsThroughTheCommandListUnlessTheEngineHasWork) {
    PasteCommand::deleted = 0;
    EXPECT_EQ(UserCmdPaste(nullptr), 0);
    // A queued reader with the engine updating by itself: the engine has work.
    CAttr* root = Bound("SUM_LAYER");
    CAttr* reader = Bound("SUM");
    ASSERT_TRUE(root && reader && reader->GetFn());
    reader->GetFn()->AddInput(root);
    OrvixEngineRun(&catalog.Engine());
    // The resize from 2 to 3 rows queues the reader and makes the engine busy, which the two
    // assertions confirm before the paste is tried.
    root->SetDimSize(3);
    ASSERT_FALSE(catalog.QueuedFns().empty());
    ASSERT_TRUE(catalog.Engine().IsBusy());
    EXPECT_EQ(UserCmdPaste(new PasteCommand), -1);
    EXPECT_EQ(PasteCommand::deleted, 1);
    OrvixEngineRun(&catalog.Engine());
    ASSERT_FALSE(catalog.Engine().IsBusy());

    // A locked engine refuses the paste just as a busy one does, though the queue has been run
    // empty.
    catalog.Engine().LockUpdate();
    EXPECT_EQ(UserCmdPaste(new PasteCommand), -1);
    EXPECT_EQ(PasteCommand::deleted, 2);
    catalog.Engine().UnlockUpdate();

    const int logged = LoggedCommands();
    EXPECT_EQ(UserCmdPaste(new PasteCommand), 1);
    EXPECT_EQ(LoggedCommands() - logged, 1);
    EXPECT_EQ(LoggedCommands("CmdPaste'"), 1);  // the refused ones never ran
    // Still 2: the command that ran was not deleted, because the list holds on to it.
    EXPECT_EQ(PasteCommand::deleted, 2);
}

}  // namespace
