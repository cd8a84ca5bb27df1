// The attribute view's commands without a window: the apply selection's checks with and without
// messages, applying a value to files picked in the database (a file the user may not edit,
// one that does not open), Save As on a sub-object answered Cancel and Yes (the new file saved
// and opened again), the clone's offered name and folder, the report printed for the view's
// object, the edit commands reaching a grid through its table and the paste command, the row
// commands reaching the focused grid (each one undoable step), the disabled items, and the dump
// of the calculation web (empty, and with names that need encoding, read by xmllint).
#include "app/views/view_commands.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/desktop_notify.h"
#include "app/dialogs/name_entry.h"
#include "app/views/attr_view.h"
#include "app/views/clipboard.h"
#include "app/views/grid.h"
#include "app/views/table_base.h"
#include "app/views/view_services.h"
#include "app/views/web_dump.h"
#include "framework/catalog/attr.h"
#include "framework/catalog/fn.h"
#include "framework/catalog/fn_registry.h"
#include "framework/catalog/obj_type.h"
#include "framework/core/command.h"
#include "framework/core/file_obj.h"
#include "framework/core/file_sys.h"
#include "framework/core/folder.h"
#include "framework/core/orvix_core.h"
#include "framework/core/sub_obj.h"
#include "framework/core/table_pref.h"
#include "framework/core/visual_pref.h"
#include "framework/database/memory_store.h"
#include "framework/util/notify.h"
#include "platform/message_box/message_box.h"
#include "tests/support/catalog_core.h"
#include "tests/support/test_env.h"

namespace {

// A calculation function that touches neither argument and answers 1. It is registered because the
// catalog names it in the Code of FN_VC_CALC, which the web dump tests look up to build a function
// with inputs and outputs.
int FnViewCmdCalc(CAttr*, CSubObj*) { return 1; }
ORVIX_REGISTER_FN(FnViewCmdCalc);

// The tests lean on the shapes here: VC_ONE has no dimension and counts as a one-value parameter,
// VC_TWELVE has twelve values, and VC_BY_ROWS takes its size from VC_ROWS, so its rows cannot be
// changed through a grid of its own. VC_PART is a sub-object flagged as a file type, with a table
// other than its owner's, which is what lets Save As put it in a file under "parts".
const char* kCatalog = R"(
  <Objects>
    <Obj Name="SOIL" Ext="sol" Table="soils"/>
    <Sub Name="VC_PART" Flags="OBJT_ISFILE" Table="parts"/>
  </Objects>
  <Obj Name="SOIL">
    <Flt Name="VC_ONE" Unit="U_METER"/>
    <Flt Name="VC_TWELVE" Unit="U_METER" d0="12"/>
    <Flt Name="VC_ROWS" d0="10"/>
    <Flt Name="VC_BY_ROWS" d0="VC_ROWS"/>
    <Flt Name="VC_OUT" Fn="FN_VC_CALC"/>
    <Str Name="VC_NOTE" Default="plain"/>
    <SbR Name="VC_PART_PTR" Default="VC_PART" d0="1"/>
    <Choices Attr="VC_PART_PTR">"VC_PART"</Choices>
    <Sub Name="VC_PART">
      <Str Name="VC_PART_NOTE" Default="part"/>
    </Sub>
  </Obj>
  <CalcFns>
    <Fn Name="FN_VC_CALC" Code="FnViewCmdCalc"/>
  </CalcFns>
)";

// One message as Hook received it, with null texts turned into empty ones.
struct Asked {
    std::string key, arg1;
};

/// A grid whose clipboard is a string.
class CmdGrid : public CGrid {
public:
    // The preference is the grid's own member, so two grids in one test never share it. The cells
    // are created with the same three rows and one column that the preference names; the ten
    // values of VC_ROWS are therefore more than the grid shows.
    explicit CmdGrid(CAttr* attr, CAttrView* view) {
        m_attr = attr;
        m_pref = &pref;
        m_view = view;
        pref.ViewRows = 3;
        pref.ViewCols = 1;
        LinkAttr(attr);
        RecreateCells(0, 0, 62, 3, 1);
    }
    // Does nothing, as there is no window whose size could follow the cells.
    void AdjustSize(int) override {}
    // Copy and paste both go through this one string, so a test reads what a copy wrote, or
    // assigns the string itself to decide what the next paste gets.
    int PutClipboardText(const std::string& text) override {
        clipboard = text;
        return 0;
    }
    int GetClipboardText(std::string& text) override {
        text = clipboard;
        return 0;
    }
    // Writes straight into the selection that GridSelection() shares between the grids. Selecting
    // in one grid therefore takes the selection away from another, which the edit menu test uses
    // to make a table lose its claim to Copy.
    void Select(int state, int first, int last) {
        CSelection& sel = GridSelection();
        sel.Clear();
        sel.owner = this;
        sel.state = state;
        sel.firstRow = first;
        sel.lastRow = last;
    }
    CVisualPref pref{nullptr};
    std::string clipboard;
};

// A table with fixed answers: three rows and one column, the same extent as CmdGrid shows.
// Creating and sizing do nothing, so the edit commands can be routed through a table without a
// window behind it.
class CmdTable : public CTableBase {
public:
    CmdTable(CTablePref& pref, CAttrView* view) : CTableBase(pref) { m_view = view; }
    void CreateTableWnd(int, int, CAttrView*) override {}
    int GetTableRows() const override { return 3; }
    int GetTableCols() const override { return 1; }
    void SetTableSize(int, int) override {}
    int GetShownRows() const override { return 3; }
    int GetNeededRows() const override { return 3; }
};

/// The ten rows of a parameter, 0 to 9, shown by a grid in a one-column table.
struct RowsTable {
    // Fills each row with its own index as text, so a row that moved can be recognised by its
    // value. Setting the parent table at the end is what makes the grid's edit commands go to the
    // table instead of the grid.
    RowsTable(CAttr* rows, CAttrView* view) : pref(folder), table(pref, view), grid(rows, view) {
        for (int i = 0; i < 10; ++i) rows->StoreStr(std::to_string(i).c_str(), i);
        pref.AppendParam(rows->GetName().c_str(), 2, 1, 0);
        grid.SetParentTable(&table);
    }
    // The order of these members matters: the preference is built from the folder and the table
    // from the preference, so each must exist before the next. They are destroyed in reverse,
    // which removes the grid before the table it points to.
    CFolder folder;
    CTablePref pref;
    CmdTable table;
    CmdGrid grid;
};

// Keeps the last title given to the window, so a test can read the caption without one.
class CmdView : public CAttrView {
public:
    void SetWindowTitle(const std::string& title) override { caption = title; }
    std::string caption;
};

class ViewCommands : public ::testing::Test {
protected:
    // The message and name lists are static and outlive a fixture, so they are emptied here;
    // otherwise an answer left over from one test would be given to the first question of the
    // next.
    ViewCommands() : catalog(kCatalog) {
        asked.clear();
        answers.clear();
        catalog.core.SetMessageHook(Hook);
        catalog.core.SetNotifyCallback(DesktopNotify);
        // ShowView gets its views from this factory. SetUp depends on that when it casts the
        // soil's view to CmdView.
        SetViewFactory([](CSubObj*, bool) -> CAttrView* { return new CmdView; });
        catalog.core.FileSys().SetDialog([this](DbDialogRequest& request) {
            requests.push_back(request);
            // Each request is recorded before it is answered, so even a cancelled dialog can be
            // counted. A save request gets saveAnswer, and another request gets dialogAnswer only
            // when it allows multiple selection (0x200); an empty string stands for Cancel.
            if (request.kind == DbDialogRequest::SAVE) return saveAnswer;
            return request.options & 0x200 ? dialogAnswer : std::string();
        });
        // Records the name the dialog offers, then enters the next queued one. An empty queue
        // answers Cancel, and so does a name that the dialog's Ok refuses, so a bad name cannot
        // keep the test waiting.
        NameDialogSetWindow([](CNameDlg& dialog) {
            offered.push_back(dialog.Name());
            if (names.empty()) return static_cast<int>(IDCANCEL);
            const std::string name = names.front();
            names.erase(names.begin());
            return dialog.Ok(name) ? static_cast<int>(IDOK) : static_cast<int>(IDCANCEL);
        });
        names.clear();
        offered.clear();
    }
    // Runs in this order because each step needs the one before: the file must exist to be shown,
    // the view must exist to have commands installed for it, and the chain routes to the target
    // only once it points there. A failed assertion here keeps the test body from running.
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        soil = Stored("soils\\Default");
        ASSERT_EQ(ShowView(soil), 1);
        view = dynamic_cast<CmdView*>(CAttrView::ViewOf(soil));
        ASSERT_NE(view, nullptr);
        InstallViewCommands(*view, target);
        chain.view = &target;
    }
    // The body runs before the members are destroyed, so the catalog and its files still exist
    // while the views go. The loop works on a copy of the list, because deleting a view while
    // walking the live list could upset the walk, and it goes from the newest view to the oldest.
    ~ViewCommands() override {
        GridSelection().Reset();
        std::vector<CAttrView*> views = CAttrView::Views();
        for (auto it = views.rbegin(); it != views.rend(); ++it) delete *it;
        SetViewFactory(nullptr);
        NameDialogSetWindow(nullptr);
        // Hooks set by a test may hold references to its local variables, which are gone by now,
        // so they must not stay installed for a later test.
        SetViewCommandHooks({});
    }
    /// A soil stored in the database under the name, open.
    CFileObj* Stored(const char* name) {
        // Creates the object, adds it to the open files and then saves it under the same name. It
        // stays open afterwards, so a test can change the returned object directly and still find
        // it in the database.
        CFileObj* file = catalog.core.FileSys().NewFileObj("SOIL", name, 0);
        EXPECT_NE(file, nullptr);
        if (!file) return nullptr;
        catalog.core.FileSys().AddFile(file);
        EXPECT_TRUE(file->Save(name, 3));
        return file;
    }
    static CAttr* Attr(CSubObj* object, const char* name) { return testenv::CatalogCore::Attr(object, name); }
    static double Num(CSubObj* object, const char* name, int index = 0) {
        return Attr(object, name)->GetFloatAt(index, 70, "");
    }
    // The message keys in the order they were asked, without their arguments, for comparing a
    // whole conversation at once.
    std::vector<std::string> Keys() const {
        std::vector<std::string> keys;
        for (const Asked& a : asked) keys.push_back(a.key);
        return keys;
    }
    // Answers questions from the front of the queue. With nothing queued it returns 0, so a
    // question the test did not expect gets neither IDYES nor IDCANCEL.
    static int Hook(const char* text, const char* arg1, const char*, int, unsigned, const char*) {
        asked.push_back({text ? text : "", arg1 ? arg1 : ""});
        if (answers.empty()) return 0;
        const int answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    }

    testenv::CatalogCore catalog;
    CFileObj* soil = nullptr;
    CmdView* view = nullptr;
    // The installed commands live in target and chain only points to it; both are members, so they
    // last as long as the test body that routes through them.
    RCmdTarget target;
    RCmdChain chain;
    std::vector<DbDialogRequest> requests;
    // The paths picked in the open dialog, one to a line, each ended by a newline; empty is
    // Cancel.
    std::string dialogAnswer;
    /// The name the database's save dialog answers; empty is Cancel.
    std::string saveAnswer;
    // Static because Hook is a static function and the name dialog's lambda captures nothing, so
    // neither can reach the fixture object.
    static inline std::vector<Asked> asked;
    static inline std::vector<int> answers;
    static inline std::vector<std::string> names, offered;
};

TEST_F(ViewCommands, TheApplySelectionIsCheckedWithAndWithoutMessages) {
    // Sized explicitly so the parameter really holds twelve values; the case below needs more than
    // one value for its refusal.
    Attr(soil, "VC_TWELVE")->SetDimSize(12);
    CmdGrid one(Attr(soil, "VC_ONE"), view), twelve(Attr(soil, "VC_TWELVE"), view);
    ASSERT_EQ(Attr(soil, "VC_TWELVE")->GetCount(), 12);
    struct Case {
        const char* what;
        CmdGrid* grid;
        const char* message;
        bool passes;
    } cases[] = {
        {"nothing selected", nullptr, "MB_YOU_MUST_FIRST", false},
        {"a cell of a 12-value parameter", &twelve, "MB_THIS_OP_ONLY", false},
        {"the cell of a one-value parameter", &one, "", true},
    };
    // Each case is tried four ways that must agree: the silent check, the enabled state of the
    // menu item, the check with messages, and the command itself. The selection is reset first, so
    // the case without a grid really has none.
    for (const Case& c : cases) {
        GridSelection().Reset();
        if (c.grid) c.grid->Select(CSelection::CELLS, 0, 0);
        asked.clear();
        EXPECT_EQ(view->CheckApplyParamSelection(false), c.passes) << c.what;
        EXPECT_TRUE(asked.empty()) << c.what << ": no message without messages";
        EXPECT_EQ(UpdateCommandUI(chain, CMD_APPLY_TO_FILES).enabled, c.passes) << c.what;
        EXPECT_EQ(view->CheckApplyParamSelection(true), c.passes) << c.what;
        EXPECT_EQ(Keys(), c.passes ? std::vector<std::string>{} : std::vector<std::string>{c.message}) << c.what;
        // The command itself refuses with the same message and opens no dialog.
        asked.clear();
        requests.clear();
        dialogAnswer.clear();
        RouteCommand(chain, CMD_APPLY_TO_FILES);
        EXPECT_EQ(Keys(), c.passes ? std::vector<std::string>{} : std::vector<std::string>{c.message}) << c.what;
        // In the passing case the command gets as far as the dialog, whose empty answer then
        // cancels it. One request therefore shows that the check let it through, and no file is
        // touched.
        EXPECT_EQ(requests.size(), c.passes ? 1u : 0u) << c.what;
    }
}

TEST_F(ViewCommands, ApplyingAValueStoresItInTheEditableFilesAndNamesTheOthers) {
    CFileObj* a = Stored("soils\\A");
    CFileObj* b = Stored("soils\\B");
    CFileObj* c = Stored("soils\\C");
    // The files start at 1, so a value of 7.25 later can only have come from the command, and a
    // remaining 1 shows that a file was left alone.
    for (CFileObj* file : {a, b, c}) Attr(file, "VC_ONE")->StoreStr("1", 0);
    Attr(b, "VC_ONE")->SetEditable(false);
    CAttr* source = Attr(soil, "VC_ONE");
    source->StoreStr("7.25", 0);
    CmdGrid grid(source, view);
    grid.Select(CSelection::CELLS, 0, 0);
    // The refused file and the missing one stand between two good ones. C can only receive its
    // value if the command goes on after both failures.
    dialogAnswer = "soils\\A\nsoils\\B\nsoils\\Missing\nsoils\\C\n";
    asked.clear();
    RouteCommand(chain, CMD_APPLY_TO_FILES);

    ASSERT_GE(requests.size(), 1u);
    EXPECT_EQ(requests[0].kind, DbDialogRequest::OPEN) << "the database's open dialog, not a disk dialog";
    EXPECT_EQ(requests[0].folder, "soils");
    EXPECT_EQ(requests[0].options & 0x200, 0x200) << "multiple selection";
    EXPECT_DOUBLE_EQ(Num(a, "VC_ONE"), 7.25);
    EXPECT_DOUBLE_EQ(Num(c, "VC_ONE"), 7.25);
    EXPECT_DOUBLE_EQ(Num(b, "VC_ONE"), 1) << "the user may not edit it there";
    EXPECT_EQ(a->GetModified(), 0) << "saved";
    EXPECT_EQ(catalog.core.FileSys().FindOpenFile("soils\\Missing"), nullptr) << "no object made for it";
    EXPECT_FALSE(catalog.core.FileSys().IsStoredObject("soils\\Missing"));
    // One message for the whole run, not one for each skipped file; its first argument lists the
    // names, and A, which took the value, must not be among them.
    ASSERT_EQ(Keys(), std::vector<std::string>{"ERR_APPLY_FILES_SKIPPED"});
    EXPECT_NE(asked[0].arg1.find("soils\\B"), std::string::npos) << asked[0].arg1;
    EXPECT_NE(asked[0].arg1.find("soils\\Missing"), std::string::npos) << asked[0].arg1;
    EXPECT_EQ(asked[0].arg1.find("soils\\A"), std::string::npos) << asked[0].arg1;

    // Cancel in the dialog changes nothing and says nothing.
    asked.clear();
    dialogAnswer.clear();
    // The source now differs from what A holds, so a command that ignored the Cancel would show up
    // as 9 in A.
    source->StoreStr("9", 0);
    RouteCommand(chain, CMD_APPLY_TO_FILES);
    EXPECT_DOUBLE_EQ(Num(a, "VC_ONE"), 7.25);
    EXPECT_TRUE(asked.empty());
}

TEST_F(ViewCommands, SaveAsOfASubObjectOfAFileTypeAnsweredCancelChangesNothing) {
    CAttr* pointer = Attr(soil, "VC_PART_PTR");
    CSubObj* part = pointer->GetObj(0);
    ASSERT_NE(part, nullptr);
    ASSERT_EQ(ShowView(part), 1);
    CAttrView* partView = CAttrView::ViewOf(part);
    ASSERT_NE(partView, nullptr);
    // The sub-object's view gets a target and chain of its own; the fixture's chain would run Save
    // As for the soil instead.
    RCmdTarget partTarget;
    InstallViewCommands(*partView, partTarget);
    RCmdChain partChain;
    partChain.view = &partTarget;
    // Counted after the part and its view exist, so the comparison at the end sees only what the
    // command itself opened.
    const int openFiles = catalog.core.FileSys().GetItemCount();
    // Cleared right before the command, because the preparation may have marked the soil as
    // changed.
    soil->SetModified(0);
    asked.clear();
    requests.clear();
    answers = {IDCANCEL};
    RouteCommand(partChain, CMD_VIEW_SAVE_AS);
    EXPECT_EQ(Keys(), std::vector<std::string>{"QST_FILE_SAVE_SUBOBJ"});
    EXPECT_TRUE(requests.empty()) << "no save dialog";
    EXPECT_EQ(catalog.core.FileSys().GetItemCount(), openFiles);
    EXPECT_EQ(soil->GetFilename(), "soils\\Default");
    EXPECT_EQ(soil->GetModified(), 0);
}

TEST_F(ViewCommands, SaveAsOfASubObjectOfAFileTypeAnsweredYesStoresItAsAFileOfItsOwn) {
    CSubObj* part = Attr(soil, "VC_PART_PTR")->GetObj(0);
    ASSERT_NE(part, nullptr);
    // Typed by the user, as an entry the object's record keeps.
    ASSERT_EQ(CAttr::SetStrAt(Attr(part, "VC_PART_NOTE"), "kept apart", 0, 1, -2, ""), 1);
    ASSERT_EQ(ShowView(part), 1);
    CAttrView* partView = CAttrView::ViewOf(part);
    ASSERT_NE(partView, nullptr);
    RCmdTarget partTarget;
    InstallViewCommands(*partView, partTarget);
    RCmdChain partChain;
    partChain.view = &partTarget;
    soil->SetModified(0);
    CFileSys& files = catalog.core.FileSys();
    // The database holds the parts' folder, as one made for the catalog would.
    delete catalog.Store().NewNode("parts", "parts", NEWNODE_FOLDER, "");

    // Yes, then Cancel in the save dialog: nothing is made.
    requests.clear();
    // saveAnswer is still empty here, so Yes to the question is followed by Cancel in the save
    // dialog. The second run below differs only in having a name to give.
    answers = {IDYES};
    RouteCommand(partChain, CMD_VIEW_SAVE_AS);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].kind, DbDialogRequest::SAVE);
    EXPECT_EQ(requests[0].folder, "parts") << "the save dialog opens on the sub-object's own folder";
    EXPECT_FALSE(files.IsStoredObject("parts\\Kept part"));

    saveAnswer = "parts\\Kept part";
    asked.clear();
    answers = {IDYES};
    RouteCommand(partChain, CMD_VIEW_SAVE_AS);
    // Only the first message is checked, so others may follow the question without failing the
    // test.
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked[0].key, "QST_FILE_SAVE_SUBOBJ");
    EXPECT_TRUE(files.IsStoredObject("parts\\Kept part"));
    EXPECT_EQ(soil->GetFilename(), "soils\\Default") << "the soil keeps its name";
    EXPECT_EQ(soil->GetModified(), 0) << "and is not saved or changed";
    // The same pointer as before: the new file is a copy, and the soil has not handed its part
    // over to it.
    EXPECT_EQ(Attr(soil, "VC_PART_PTR")->GetObj(0), part) << "the soil keeps its own part";

    // Closed and opened again from the database, the new file holds the part's values.
    CFileObj* kept = files.FindOpenFile("parts\\Kept part");
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->GetName(), "VC_PART");
    // The open object has to go first, and the lookup below confirms that it did. Otherwise
    // FileOpen could hand back the object in memory, and the test would say nothing about what was
    // stored.
    files.DeleteFile(kept, CF_FORCE);
    ASSERT_EQ(files.FindOpenFile("parts\\Kept part"), nullptr);
    CFileObj* reopened = files.FileOpen("parts\\Kept part", 1, nullptr);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(Attr(reopened, "VC_PART_NOTE")->GetStr(0), "kept apart");
}

TEST_F(ViewCommands, PrintReportWritesTheReportOfTheViewsObjectFromTheChosenTemplate) {
    // The literal is split because a hex escape takes every hex digit after it: unsplit, the final
    // e would be read as part of \xA9. The two bytes are a UTF-8 letter, which the report has to
    // carry through unchanged.
    ASSERT_EQ(CAttr::SetStrAt(Attr(soil, "VC_NOTE"), "n\xC3\xA9" "e", 0, 1, -2, ""), 1);
    const std::string printing = catalog.core.GetPath("Printing");
    testenv::Run("mkdir -p '" + printing + "'");
    // Static, like dialogs, because the notify callback captures nothing and can reach only static
    // variables. The request keeps a plain pointer to this string, which therefore has to outlive
    // the callback.
    static std::string templatePath;
    // A template of the type's extension, which the choice lists.
    const std::string ext = ObjTypeFindByName("SOIL")->GetExt();
    templatePath = printing + "/notes." + ext + ".txt";
    {
        std::ofstream out(templatePath, std::ios::binary);
        // Three lines with bare line feeds. The first token names the object type and leaves no
        // text in the report, while the other two are replaced by the object's name and the note.
        out << "##SOIL:TemplateObjectType##Report of ##ObjectName##\nNote: ##VC_NOTE:TEXT##\nEnd\n";
    }
    static int dialogs;
    // Set again on each run, since a static would carry its count into a repeated run of the test.
    dialogs = 0;
    catalog.core.SetNotifyCallback([](int code, void* data) {
        // This callback replaces the one the fixture installed, so codes other than the file
        // dialog are passed on to it.
        if (code != NOTIFY_FILE_DIALOG) return DesktopNotify(code, data);
        auto* request = static_cast<NotifyFileDialog*>(data);
        ++dialogs;
        request->path = templatePath.c_str();
        request->filterIndex = 3;
        return 1;
    });
    asked.clear();
    RouteCommand(chain, CMD_PRINT_REPORT);
    EXPECT_EQ(dialogs, 1) << "the template is chosen once";
    for (const std::string& key : Keys())  // the unread settings of a fresh data root are logged only
        EXPECT_EQ(key, "MB_FAILED_TO_OPEN_KEY") << "no question, warning or error";
    // The backslash in the object's name cannot stay in a file name as plain text, so
    // "soils\Default" appears as "soils&bs;Default", followed by the type's extension and ".txt".
    const std::string report =
        testenv::ReadFile(std::string(catalog.core.GetPath("Export")) + "/soils&bs;Default." + ext + ".txt");
    // The template's line feeds come out as carriage return and line feed.
    EXPECT_EQ(report, "Report of soils\\Default\r\nNote: n\xC3\xA9" "e\r\nEnd\r\n");
}

TEST_F(ViewCommands, TheCloneIsOfferedTheNextFreeNameAndMadeInTheSameFolder) {
    const std::string next = catalog.core.FileSys().NextFreeName("soils\\Default");
    ASSERT_EQ(next.rfind("soils\\", 0), 0u) << next;
    // Entered without a folder, yet the clone is looked up under "soils\", so the command has to
    // put the folder back.
    names = {"Copy A"};
    RouteCommand(chain, CMD_VIEW_CLONE);
    ASSERT_EQ(offered.size(), 1u);
    // Six characters are dropped, the length of "soils\"; the check above makes sure that the name
    // begins with them.
    EXPECT_EQ(offered[0], next.substr(6)) << "offered without its first path part";
    CFileObj* clone = catalog.core.FileSys().FindOpenFile("soils\\Copy A");
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetOriginName(), "soils\\Default");
    EXPECT_NE(CAttrView::ViewOf(clone), nullptr) << "shown in a view of its own";
    // Cancel makes nothing.
    const int openFiles = catalog.core.FileSys().GetItemCount();
    RouteCommand(chain, CMD_VIEW_CLONE);
    EXPECT_EQ(catalog.core.FileSys().GetItemCount(), openFiles);
}

TEST_F(ViewCommands, TheEditMenuReachesAGridThroughItsTableAsOneUndoablePaste) {
    CAttr* rows = Attr(soil, "VC_ROWS");
    RowsTable shown(rows, view);
    CmdTable& table = shown.table;
    CmdGrid& grid = shown.grid;
    bool clipboardText = true;
    ViewCommandHooks hooks;
    // Captures the flag by reference, so flipping the variable is enough to empty or fill the
    // clipboard as the menu sees it.
    hooks.clipboardHasText = [&clipboardText] { return clipboardText; };
    SetViewCommandHooks(hooks);

    // Without a focused visual or a selection the edit items are off and do nothing.
    CVisualBase::pFocusVisual = nullptr;
    GridSelection().Reset();
    for (unsigned id : {CMD_EDIT_CUT, CMD_EDIT_COPY, CMD_EDIT_PASTE})
        EXPECT_FALSE(UpdateCommandUI(chain, id).enabled) << id;
    // The focus in a cell's edit box: the grid holding the selection stands in.
    grid.Select(CSelection::ROWS, 5, 9);
    EXPECT_EQ(EditTargetOf(*view), &table);
    grid.DoSetFocus();
    EXPECT_EQ(EditTargetOf(*view), &table) << "a grid in a table stands for its table";
    // The grid declines for itself because its table does the copying and pasting; the enabled
    // items below come from the table.
    EXPECT_FALSE(grid.CanCopy());
    EXPECT_FALSE(grid.CanPaste());
    EXPECT_TRUE(UpdateCommandUI(chain, CMD_EDIT_COPY).enabled);
    EXPECT_TRUE(UpdateCommandUI(chain, CMD_EDIT_PASTE).enabled);
    EXPECT_FALSE(UpdateCommandUI(chain, CMD_EDIT_CUT).enabled);
    clipboardText = false;
    EXPECT_FALSE(UpdateCommandUI(chain, CMD_EDIT_PASTE).enabled) << "no text on the clipboard";
    clipboardText = true;

    RouteCommand(chain, CMD_EDIT_COPY);
    // Rows 5 to 9 one to a line, and the last one also ends with a line break.
    EXPECT_EQ(grid.clipboard, rows->GetStr(5) + "\r\n" + rows->GetStr(6) + "\r\n" + rows->GetStr(7) + "\r\n" +
                                  rows->GetStr(8) + "\r\n" + rows->GetStr(9) + "\r\n");
    // Two lines for a selection of five rows: rows 5 and 6 take 30 and 40, and row 7 keeps its 7,
    // so a short clipboard neither repeats nor clears the rest.
    grid.clipboard = "30\r\n40\r\n";
    CCommandList& commands = catalog.core.Commands();
    // Emptied first, so the command found for Undo can only be the paste.
    commands.Clear();
    RouteCommand(chain, CMD_EDIT_PASTE);
    EXPECT_DOUBLE_EQ(Num(soil, "VC_ROWS", 5), 30);
    EXPECT_DOUBLE_EQ(Num(soil, "VC_ROWS", 6), 40);
    EXPECT_DOUBLE_EQ(Num(soil, "VC_ROWS", 7), 7);
    ASSERT_NE(commands.UndoCommand(), nullptr);
    EXPECT_STREQ(commands.UndoCommand()->GetName(), "CmdPaste");
    ASSERT_TRUE(commands.Undo());
    EXPECT_DOUBLE_EQ(Num(soil, "VC_ROWS", 5), 5);
    EXPECT_DOUBLE_EQ(Num(soil, "VC_ROWS", 6), 6);

    // Only a rows selection takes a paste; a selection of another grid is none of the table's.
    grid.Select(CSelection::CELLS, 5, 5);
    EXPECT_FALSE(UpdateCommandUI(chain, CMD_EDIT_PASTE).enabled);
    CmdGrid other(Attr(soil, "VC_TWELVE"), view);
    // This takes the shared selection from the first grid. That grid still has the focus, but its
    // table finds no selection of its own to copy.
    other.Select(CSelection::ROWS, 0, 1);
    EXPECT_FALSE(UpdateCommandUI(chain, CMD_EDIT_COPY).enabled);
    // A focused visual and a selection of another view are none of this view's.
    CmdView second;
    grid.Select(CSelection::ROWS, 5, 9);
    // The focus and the selection both belong to this grid, so moving it to another view leaves
    // the first view with no edit target at all.
    grid.SetView(&second);
    EXPECT_EQ(EditTargetOf(*view), nullptr);
    // Put back before the second view, declared after the grid and so destroyed before it, goes
    // out of scope.
    grid.SetView(view);
    // The focus pointer is static and the grid is local, so it is cleared before the grid goes.
    CVisualBase::pFocusVisual = nullptr;
}

TEST_F(ViewCommands, TheRowCommandsGoToTheFocusedGridAndEachIsOneUndoableStep) {
    CAttr* rows = Attr(soil, "VC_ROWS");
    RowsTable shown(rows, view);
    CmdTable& table = shown.table;
    CmdGrid& grid = shown.grid;
    const unsigned rowCommands[] = {CMD_ROWS_INSERT_BEFORE, CMD_ROWS_INSERT_AFTER, CMD_ROWS_DELETE};
    CVisualBase::pFocusVisual = nullptr;
    GridSelection().Reset();
    for (unsigned id : rowCommands) EXPECT_FALSE(UpdateCommandUI(chain, id).enabled) << id << ": nothing focused";
    EXPECT_FALSE(table.CanInsert()) << "a table has no rows of its own";
    grid.DoSetFocus();
    for (unsigned id : rowCommands) EXPECT_TRUE(UpdateCommandUI(chain, id).enabled) << id << ": a grid in a table";

    // Reads the count anew on each call, because the row commands change it.
    auto values = [rows] {
        std::vector<std::string> texts;
        for (int i = 0; i < rows->GetCount(); ++i) texts.push_back(rows->GetStr(i));
        return texts;
    };
    const std::vector<std::string> before = values();
    ASSERT_EQ(before.size(), 10u);
    CCommandList& commands = catalog.core.Commands();
    // Worked on rows 0 to 9 with row 2 current. Insert before puts a new row at 2 and moves old
    // row 2 to 3; insert after puts it at 3 and moves old row 3 to 4. Delete moves old row 3 to 2
    // and old row 4 to 3. movedIn is converted to a number and used as the index into before.
    struct Case {
        unsigned id;
        int current;
        int count;
        int changedAt;  ///< the first row whose text differs from before
        const char* movedIn;  ///< the text that now stands at changedAt + 1
    } cases[] = {
        {CMD_ROWS_INSERT_BEFORE, 2, 11, 2, "2"},
        {CMD_ROWS_INSERT_AFTER, 2, 11, 3, "3"},
        {CMD_ROWS_DELETE, 2, 9, 2, "4"},
    };
    for (const Case& c : cases) {
        commands.Clear();
        // Set for each case, since the commands act on the current row and the previous case may
        // have moved it.
        rows->SetCurIndex(c.current, 0, 0);
        RouteCommand(chain, c.id);
        const std::vector<std::string> after = values();
        ASSERT_EQ(static_cast<int>(after.size()), c.count) << c.id;
        for (int i = 0; i < c.changedAt; ++i) EXPECT_EQ(after[i], before[i]) << c.id << " row " << i;
        EXPECT_NE(after[c.changedAt], before[c.changedAt]) << c.id;
        EXPECT_EQ(after[c.changedAt + 1], before[std::stoi(c.movedIn)]) << c.id;
        ASSERT_TRUE(commands.Undo()) << c.id;
        EXPECT_EQ(values(), before) << c.id << ": one Undo gives the rows back";
        // The list was empty before the command, so nothing left after one Undo means that the
        // command recorded a single step.
        EXPECT_FALSE(commands.CanUndo()) << c.id << ": it was one step";
    }

    // A parameter the user may not edit offers no row command and changes nothing.
    rows->SetEditable(false);
    for (unsigned id : rowCommands) {
        EXPECT_FALSE(UpdateCommandUI(chain, id).enabled) << id;
        // The command is also routed although its item is off, because a disabled item alone would
        // not prove that the values are protected.
        RouteCommand(chain, id);
        EXPECT_EQ(values(), before) << id;
    }
    rows->SetEditable(true);
    // A parameter dimensioned by another is no dimension: its rows are not the grid's to change.
    CmdGrid byRows(Attr(soil, "VC_BY_ROWS"), view);
    EXPECT_FALSE(byRows.CanInsert());
    EXPECT_FALSE(byRows.CanDelete());
    CVisualBase::pFocusVisual = nullptr;
}

TEST_F(ViewCommands, WritersThatHaveNotLandedStayDisabled) {
    // The row commands are off here because no grid has the focus; the test before this one shows
    // them enabled with one.
    for (unsigned id : {CMD_EXPORT_MANAGEMENT, CMD_EXPORT_LIVE, CMD_EXPORT_DB, CMD_SAVE_TO_REPORT, CMD_ROWS_INSERT_BEFORE,
                        CMD_ROWS_INSERT_AFTER, CMD_ROWS_DELETE})
        EXPECT_FALSE(UpdateCommandUI(chain, id).enabled) << id;
    for (unsigned id : std::initializer_list<unsigned>{CMD_VIEW_SAVE, CMD_VIEW_SAVE_AS, CMD_VIEW_CLONE, CMD_VIEW_DELETE, CMD_PRINT_REPORT,
                        CMD_PRINT_UNFORMATTED, CMD_PRINT_PREVIEW, CMD_EXPORT_FILESET_FULL, CMD_EXPORT_FILESET_LIST,
                        CMD_VIEW_COPY_BITMAP, CMD_INSERT_CONTROL})
        EXPECT_TRUE(UpdateCommandUI(chain, id).enabled) << id;
}

TEST_F(ViewCommands, SaveRunsAndStoresTheFileUnderItsName) {
    Attr(soil, "VC_ONE")->StoreStr("3", 0);
    soil->SetModified(1);
    // Emptied so that a matching caption must have been set by the save. The title of a saved file
    // carries no asterisk.
    view->caption.clear();
    RouteCommand(chain, CMD_VIEW_SAVE);
    EXPECT_EQ(soil->GetModified(), 0);
    EXPECT_EQ(view->caption, view->GetTitle());
    EXPECT_EQ(view->caption.find('*'), std::string::npos) << view->caption;
}

TEST_F(ViewCommands, TheFilesetExportsAskWithTheirPresetsAndWriteTheChosenForm) {
    std::vector<FilesetDialog> shown;
    std::string answerPath;
    int answerFilter = 0;
    ViewCommandHooks hooks;
    hooks.filesetDialog = [&](FilesetDialog& dialog) {
        // The dialog is copied before the answer is written into it, so shown holds the presets
        // the command offered and not the choice made here.
        shown.push_back(dialog);
        dialog.filterIndex = answerFilter;
        return answerPath;
    };
    SetViewCommandHooks(hooks);
    const std::string folder = testenv::MakeDataRoot("fileset-export");
    struct Case {
        unsigned id;
        int chosen;
        const char* fileName;
        int preselected;
    } cases[] = {{CMD_EXPORT_FILESET_FULL, 1, "dependent files (full)", 1},
                 {CMD_EXPORT_FILESET_LIST, 0, "dependent files (list)", 0}};
    for (const Case& c : cases) {
        shown.clear();
        answerFilter = c.chosen;
        // The command's number is part of the name, so each export writes a file of its own and
        // cannot pass on the other's output.
        answerPath = folder + "/" + std::to_string(c.id) + ".fileset.xml";
        RouteCommand(chain, c.id);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].fileName, c.fileName);
        EXPECT_EQ(shown[0].filterIndex, c.preselected);
        EXPECT_EQ(shown[0].defaultExt, "xml");
        EXPECT_EQ(shown[0].title, "STR_FILESET_EXPORT_TITLE");
        const std::string written = testenv::ReadFile(answerPath);
        EXPECT_NE(written.find("soils"), std::string::npos) << c.id << ": " << written;
        EXPECT_TRUE(view->NeedsRebuild());
    }
    // Cancel writes nothing.
    answerPath.clear();
    // An empty path is Cancel. The dialog must still have been shown once.
    shown.clear();
    RouteCommand(chain, CMD_EXPORT_FILESET_LIST);
    EXPECT_EQ(shown.size(), 1u);
}

class WebDump : public ViewCommands {
protected:
    // Writes the dump to a folder named after the running test, so the tests do not read each
    // other's files. The text is returned, the function count goes out through the parameter, and
    // the path stays in lastPath for xmllint.
    std::string Dump(int& count) {
        const std::string path =
            testenv::MakeDataRoot(std::string("webdump-") + ::testing::UnitTest::GetInstance()->current_test_info()->name()) +
            "/web.xml";
        count = DumpFnWeb(path.c_str());
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        lastPath = path;
        return text.str();
    }
    std::string lastPath;
};

TEST_F(WebDump, NoOpenFilesIsAnEmptyFilesElementAndTheCountZero) {
    // The view goes before the files because it shows one of them. Afterwards the fixture's view
    // and soil pointers are stale and must not be used in this test.
    delete view;
    catalog.core.FileSys().DeleteAllFiles();
    ASSERT_EQ(catalog.core.FileSys().GetItemCount(), 0);
    int count = -1;
    EXPECT_EQ(Dump(count), "<?xml version='1.0'?>\n<Files>\n</Files>\n");
    EXPECT_EQ(count, 0);
    // Without a path the dump answers 0.
    EXPECT_EQ(DumpFnWeb(nullptr), 0);
    asked.clear();
    OnDumpFnWeb();
    // The message text itself, with its placeholder, arrives as the key, and the count comes as
    // the first argument.
    ASSERT_EQ(Keys(), std::vector<std::string>{"There were %s calc fns active."});
    EXPECT_EQ(asked[0].arg1, "0");
}

TEST_F(WebDump, FunctionsWithTheirSortedTermsAndEncodedNamesMakeAWellFormedFile) {
    // The name holds an apostrophe, an ampersand and both angle brackets. The dump puts attribute
    // values in single quotes, so a bare apostrophe would end the value early.
    CFileObj* odd = Stored("soils\\O'Brien & <Sons>");
    CAttr* out = Attr(odd, "VC_OUT");
    CFn* fn = odd->FnInstances().FindOrCreate("FN_VC_CALC");
    ASSERT_NE(fn, nullptr);
    fn->Outputs().SetAt("VC_OUT", out);
    // The inputs are added in the reverse of their sorted order, so the expected list cannot come
    // out right by chance. VC_NOTE belongs to the other open file, which is why its term alone
    // names a file.
    fn->AddInput(Attr(odd, "VC_TWELVE"));
    fn->AddInput(Attr(odd, "VC_ONE"));
    fn->AddInput(Attr(soil, "VC_NOTE"));
    int count = 0;
    const std::string text = Dump(count);
    // Two files are open but only one has a function, so the count is of functions and not of
    // files.
    EXPECT_EQ(count, 1) << text;
    const std::string obj = "<Obj Name='SOIL' File='soils\\O&apos;Brien &amp; &lt;Sons&gt;'";
    EXPECT_NE(text.find(obj), std::string::npos) << text;
    const size_t terms = text.find("<Terms>\n");
    ASSERT_NE(terms, std::string::npos) << text;
    EXPECT_EQ(text.substr(terms, text.find("</Terms>") - terms),
              "<Terms>\n<Term Name='VC_NOTE' File='soils\\Default'/>\n<Term Name='VC_ONE'/>\n<Term Name='VC_TWELVE'/>\n")
        << "sorted by name, the file named only when it is another";
    EXPECT_NE(text.find("<Affecteds>\n<Affected Name='VC_OUT'/>\n</Affecteds>\n"), std::string::npos) << text;
    EXPECT_NE(text.find("<!-- no functions in this object -->"), std::string::npos) << "soils\\Default has none";
    EXPECT_LT(text.find("File='soils\\Default'"), text.find("File='soils\\O&apos;")) << "files sorted by name";
    // The text checks above have already run by now, so without the tool only the check for
    // well-formed XML is lost.
    if (!testenv::HaveTool("xmllint")) GTEST_SKIP() << "no xmllint";
    const testenv::CommandResult lint = testenv::Run("xmllint --noout '" + lastPath + "' 2>&1");
    EXPECT_EQ(lint.exitCode, 0) << lint.output;
}

}  // namespace
