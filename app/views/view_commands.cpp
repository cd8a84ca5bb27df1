// The attribute view's command table and the handlers that do their own work.
#include "app/views/view_commands.h"

#include <cstdlib>
#include <sstream>
#include <vector>

#include "app/dialogs/name_entry.h"
#include "app/views/attr_view.h"
#include "app/views/grid.h"
#include "app/views/table_base.h"
#include "app/views/view_services.h"
#include "app/views/visual_base.h"
#include "framework/api/orvix.h"
#include "framework/catalog/attr.h"
#include "framework/catalog/catalog_flags.h"
#include "framework/catalog/obj_type.h"
#include "framework/catalog/param_access.h"
#include "framework/core/engine.h"
#include "framework/core/file_obj.h"
#include "framework/core/file_sys.h"
#include "framework/core/orvix_core.h"
#include "framework/core/sub_obj.h"
#include "framework/util/disk_file.h"
#include "framework/util/message.h"
#include "framework/util/notify.h"
#include "framework/util/titles.h"
#include "gui/templates/report_job.h"
#include "platform/message_box/message_box.h"

namespace {

ViewCommandHooks& Hooks() {
    // A local static is built at the first call, so the hooks can be installed or read during
    // start-up in any order.
    static ViewCommandHooks hooks;
    return hooks;
}

/// The Win32 option of a multi-select file dialog, carried on the database dialog's request.
constexpr int kAllowMultiSelect = 0x200;
/// The save modes the view passes on.
constexpr int kSaveUnderName = 3;
constexpr int kSaveAsSubObject = 1;
constexpr int kCloneMode = 2;

CFileObj* FileOf(CSubObj* object) {
    // Null for an object that is not live and for one whose GetFile is no CFileObj; the save,
    // clone, delete and export handlers then do nothing.
    return CSubObj::IsLive(object) ? dynamic_cast<CFileObj*>(object->GetFile()) : nullptr;
}

std::string TypeTitle(const std::string& type) {
    return AppTitle(type, TITLE_GET);
}

/// The lines of a multi-select answer: one full name a line.
std::vector<std::string> AnswerLines(const std::string& answer) {
    std::vector<std::string> lines;
    // Empty lines drop out and a trailing carriage return is cut, so "A\r\n\r\nB" gives the two
    // names "A" and "B". An empty answer gives an empty list.
    std::istringstream in(answer);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

/// Stores the value into one file; false when the file is skipped.
bool ApplyToFile(COrvixCore& core, const std::string& fullName, const std::string& paramName,
                 const std::string& value, int column, int row) {
    CFileSys& files = core.FileSys();
    // A name the database does not hold is skipped: opening it would make a new object.
    if (!files.FindOpenFile(fullName.c_str()) && !files.IsStoredObject(fullName.c_str())) return false;
    CFileObj* file = files.FileOpen(fullName.c_str(), 1, nullptr);
    if (!file) return false;
    CAttr* target = GetParamEx(paramName.c_str(), file, 3);
    if (!target || !target->CanUserEdit()) return false;
    // The flat index is worked out again on the target from column and row, because its dimensions
    // may differ from those of the source attribute. A position the target lacks skips the file
    // before anything in it is changed.
    const int index = target->FlatIndex(column, row);
    if (index < 0 || index >= target->GetCount()) return false;
    const std::string unit = target->GetTemplateUnit();
    if (CAttr::SetStrAt(target, value.c_str(), index, 3, target->GetVariant(-1), unit.c_str()) < 0) return false;
    // The engine runs between setting the value and saving, so the file is written in the state
    // the run leaves. A save that returns false counts the file as skipped too.
    core.Engine().Run();
    return files.SaveFile(file, file->GetFilename().c_str(), kSaveUnderName);
}

void EnableWhen(RCmdTarget& target, unsigned id, std::function<bool()> condition) {
    // The condition is moved into the handler and asked again at each update, so whatever it
    // captures must live as long as the target keeps the handler.
    target.OnUpdate(id, [condition = std::move(condition)](RCmdUI& ui) { ui.Enable(condition()); });
}

}  // namespace

void SetViewCommandHooks(ViewCommandHooks hooks) {
    // Replaces the whole set, not single hooks. The command handlers look the hooks up when they
    // run and test each one before calling it, so hooks may be set after InstallViewCommands, and
    // one left empty makes its command do nothing.
    Hooks() = std::move(hooks);
}

const ViewCommandHooks& ViewCommandHooksInstalled() {
    return Hooks();
}

namespace {

/// The focused visual of the view, or the grid holding the selection (see EditTargetOf); a grid
/// in a table is itself.
CVisualBase* FocusedVisualOf(const CAttrView& view) {
    // pFocusVisual is one static shared by all views, so a focus lying in another view counts as
    // none here.
    CVisualBase* visual = CVisualBase::pFocusVisual;
    if (!CVisualBase::IsLive(visual) || visual->GetView() != &view) visual = nullptr;
    // The focus may rest in a cell's edit box, which is no visual, or in another grid than the
    // one whose rows are selected: among grids and tables the selection decides.
    CGrid* selected = GridSelection().IsActive() ? GridSelection().owner : nullptr;
    // The selected grid wins when nothing in this view has the focus or when the focus is on a
    // grid or table. A focused visual of another kind keeps its place, so a selection left
    // elsewhere does not draw commands away from it.
    if (CVisualBase::IsLive(selected) && selected->GetView() == &view &&
        (!visual || visual->IsGrid() || visual->IsTable()))
        visual = selected;
    return visual;
}

}  // namespace

CVisualBase* EditTargetOf(const CAttrView& view) {
    CVisualBase* visual = FocusedVisualOf(view);
    if (!visual) return nullptr;
    // A grid inside a live table gives way to that table, so cut, copy and paste act on the table
    // as a whole. The row commands use FocusedVisualOf directly to stay with the grid.
    if (auto* grid = dynamic_cast<CGrid*>(visual))
        if (CTableBase* table = grid->GetParentTable(); CVisualBase::IsLive(table)) return table;
    return visual;
}

void CAttrView::OnFileSave() {
    TakeFocus();
    COrvixCore* core = OrvixCore();
    CFileObj* file = FileOf(GetObj());
    if (!core || !file) return;
    // Run before the save, so the file is written with the engine's results rather than the state
    // before them.
    core->Engine().Run();
    core->FileSys().SaveFile(file, file->GetFilename().c_str(), kSaveUnderName);
    SetFrameTitle();
}

void CAttrView::OnFileSaveAs() {
    TakeFocus();
    CSubObj* object = GetObj();
    CFileObj* file = FileOf(object);
    COrvixCore* core = OrvixCore();
    if (!file || !core) return;
    // Three cases follow. A view on the file itself saves that file under a new name; a sub-object
    // whose type cannot be a file goes straight to the sub-object mode; one whose type can be a
    // file leaves the choice to the user.
    if (object == file) {
        file->SaveAsLogged(kSaveUnderName);
        return;
    }
    // The object's name serves as its type name here. An unknown type is handled like one without
    // OBJT_ISFILE.
    const CObjType* type = ObjTypeFindByName(object->GetName());
    if (!type || !(type->GetFlags() & OBJT_ISFILE)) {
        file->SaveAsLogged(kSaveAsSubObject);
        return;
    }
    // No saves in the sub-object mode, Yes makes a separate file, and Cancel matches neither
    // branch, so nothing is saved.
    const int answer = AppMessageBox("QST_FILE_SAVE_SUBOBJ", TypeTitle(object->GetName()).c_str(),
                                     TypeTitle(file->GetName()).c_str(), 0, MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDNO) {
        file->SaveAsLogged(kSaveAsSubObject);
    } else if (answer == IDYES) {
        // The sub-object becomes a file of its own type under the name the user chooses.
        CFileSys& files = core->FileSys();
        std::string chosen;
        // Both a false result and an empty name end the command before the engine runs or a copy
        // is made.
        if (!files.SaveAs(ObjTypeGetFolder(object->GetName()).c_str(), "", chosen) || chosen.empty()) return;
        // The engine runs before the cloning, so the copy is taken from the state after the run.
        core->Engine().Run();
        if (CFileObj* copy = CSubObj::CloneAs(object, chosen, 0)) files.SaveFile(copy, chosen.c_str(), kSaveUnderName);
    }
}

void CAttrView::OnFileClone() {
    TakeFocus();
    COrvixCore* core = OrvixCore();
    CFileObj* file = FileOf(GetObj());
    if (!core || !file) return;
    const std::string name = file->GetFilename();
    std::string proposed = core->FileSys().NextFreeName(name);
    const size_t slash = proposed.find('\\');
    // The folder is cut off for the dialog: "Folder\Name2" is offered as "Name2". A proposal
    // without a backslash is offered whole.
    if (slash != std::string::npos) proposed = proposed.substr(slash + 1);
    const char* answer = DialogEnterName(proposed.c_str(), nullptr, nullptr);
    if (!answer || !*answer) return;
    // The folder of the source file is put back in front of the answer, so the clone lands beside
    // its source: "Folder\Name" with the answer "Copy" gives "Folder\Copy".
    const std::string fullName = PathFirstPart(name.c_str()) + "\\" + answer;
    CFileObj* clone = CSubObj::CloneAs(file, fullName, kCloneMode);
    if (!clone) return;
    // The origin is the source's full name, read before the dialog, not the name of the clone. The
    // clone is then shown in a view; this handler does not save it.
    clone->SetOriginName(name);
    ShowView(clone);
}

void CAttrView::OnFileDelete() {
    if (CFileObj* file = FileOf(GetObj())) file->DeleteAsk();
}

// Shared by the command and its enabling. The update passes false for messages, since it asks
// repeatedly and a box each time would block the user; the command passes true to explain a
// refusal.
bool CAttrView::CheckApplyParamSelection(bool messages) {
    CSelection& selection = GridSelection();
    if (!selection.IsActive() || !CVisualBase::IsLive(selection.owner)) {
        if (messages) AppMessageBox("MB_YOU_MUST_FIRST");
        return false;
    }
    CGrid* grid = selection.owner;
    CAttr* attr = grid->GetAttr();
    // An attribute with two or more values is refused, so a single value is what gets carried to
    // the files. A grid without an attribute passes this test and is turned down by the last
    // return, without a message.
    if (!grid->IsGrid() || (attr && attr->GetCount() >= 2)) {
        if (messages) AppMessageBox("MB_THIS_OP_ONLY");
        return false;
    }
    return attr != nullptr;
}

void CAttrView::OnApplyParamToFiles() {
    TakeFocus();
    COrvixCore* core = OrvixCore();
    // CheckApplyParamSelection comes last and guarantees what the next lines rely on: a live
    // selection owner that is a grid with an attribute.
    if (!core || !CSubObj::IsLive(GetObj()) || !CheckApplyParamSelection(true)) return;
    CAttr* attr = GridSelection().owner->GetAttr();
    const int column = attr->GetCurIndex(0), row = attr->GetCurIndex(1);
    const int index = attr->FlatIndex(column, row);
    // Value and name are held as strings of their own from here on, so the loop over the files no
    // longer reads the source attribute or the selection, whatever opening and calculating other
    // files does to them.
    const std::string value = attr->GetText(index, attr->GetVariant(-1), attr->GetTemplateUnit().c_str());
    const std::string paramName = attr->GetName();
    // The targets are objects of the view's type chosen in the database, by name.
    CSubObj* file = FileOf(GetObj());
    // Without a file the object's own name decides which folder the dialog opens.
    const std::string type = file ? file->GetName() : GetObj()->GetName();
    DbDialogRequest request(DbDialogRequest::OPEN, ObjTypeGetFolder(type));
    request.options = kAllowMultiSelect;
    request.title = "STR_SELECT_MULTIPLE_FILES";
    const std::vector<std::string> names = AnswerLines(core->FileSys().AskDialog(request));
    if (names.empty()) return;
    // Each busy begin needs its end, so nothing may return between the two notifications;
    // ApplyToFile reports a problem through its result instead.
    core->Notify(NOTIFY_BUSY_BEGIN, nullptr);
    std::string skipped;
    for (const std::string& name : names)
        if (!ApplyToFile(*core, name, paramName, value, column, row)) skipped += "\n" + name;
    core->Notify(NOTIFY_BUSY_END, nullptr);
    // The skipped names are gathered, one to a line, and shown in one message after the busy state
    // has ended, so a bad file does not stop the others.
    if (!skipped.empty()) AppMessageBox("ERR_APPLY_FILES_SKIPPED", skipped.c_str());
}

void CAttrView::OnPrintReport() {
    CReportJob job;
    if (!job.SetObject(GetObj())) return;
    if (job.TemplateExists()) job.Run();
}

void CAttrView::OnExportFileset(bool full) {
    COrvixCore* core = OrvixCore();
    CFileObj* file = FileOf(GetObj());
    // Without the dialog hook there is no way to ask for a path, so the command ends before
    // preparing anything.
    if (!core || !file || !Hooks().filesetDialog) return;
    FilesetDialog dialog;
    const char* folder = OrvixGetDirectory(core, "Export");
    dialog.folder = folder ? folder : "";
    dialog.defaultExt = "xml";
    dialog.fileName = full ? "dependent files (full)" : "dependent files (list)";
    dialog.filter = "Fileset (list) (*.xml)|*.fileset.xml|Fileset (full) (*.xml)|*.fileset.xml||";
    dialog.title = "STR_FILESET_EXPORT_TITLE";
    // The index counts the filter's entries from 0, list first and full second, so the order of
    // the filter string and this choice must change together.
    dialog.filterIndex = full ? 1 : 0;
    const std::string path = Hooks().filesetDialog(dialog);
    if (path.empty()) return;
    // The prefix follows filterIndex as it stands after the dialog, not the full argument: index 1
    // gives "#FILESET:" before the path, any other value "#FILELIST:". The joined string is a
    // temporary that lives until the call returns.
    OrvixFileSaveAsEx(file, ((dialog.filterIndex == 1 ? "#FILESET:" : "#FILELIST:") + path).c_str(), 0);
    InvalidateView();
}

void InstallViewCommands(CAttrView& view, RCmdTarget& target) {
    // The handlers capture this plain pointer, so the view must outlive the target or at least its
    // handlers.
    CAttrView* v = &view;
    target.OnCommand(CMD_VIEW_CLOSE, [v] { v->CloseView(); });
    target.OnCommand(CMD_VIEW_SAVE, [v] { v->OnFileSave(); });
    target.OnCommand(CMD_VIEW_SAVE_AS, [v] { v->OnFileSaveAs(); });
    target.OnCommand(CMD_VIEW_CLONE, [v] { v->OnFileClone(); });
    target.OnCommand(CMD_VIEW_DELETE, [v] { v->OnFileDelete(); });
    target.OnCommand(CMD_APPLY_TO_FILES, [v] { v->OnApplyParamToFiles(); });
    EnableWhen(target, CMD_APPLY_TO_FILES, [v] { return v->CheckApplyParamSelection(false); });
    target.OnCommand(CMD_PRINT_REPORT, [v] { v->OnPrintReport(); });
    // The flag is captured by value, so each of the two handlers keeps its own although one loop
    // registers both.
    for (const bool preview : {false, true})
        target.OnCommand(preview ? CMD_PRINT_PREVIEW : CMD_PRINT_UNFORMATTED, [v, preview] {
            if (Hooks().print) Hooks().print(*v, preview);
        });
    target.OnCommand(CMD_EXPORT_FILESET_FULL, [v] { v->OnExportFileset(true); });
    target.OnCommand(CMD_EXPORT_FILESET_LIST, [v] { v->OnExportFileset(false); });
    // The exports of the exchange formats and the report archive wait for their writers.
    for (unsigned id : {CMD_EXPORT_MANAGEMENT, CMD_EXPORT_LIVE, CMD_EXPORT_DB, CMD_SAVE_TO_REPORT}) {
        target.OnCommand(id, [] {});
        EnableWhen(target, id, [] { return false; });
    }
    target.OnCommand(CMD_EDIT_CUT, [v] {
        // The target is looked up when the command runs, not when it is installed, because focus
        // and selection move in between. With no target the command does nothing.
        if (CVisualBase* visual = EditTargetOf(*v)) visual->Cut();
    });
    target.OnCommand(CMD_EDIT_COPY, [v] {
        if (CVisualBase* visual = EditTargetOf(*v)) visual->Copy();
    });
    target.OnCommand(CMD_EDIT_PASTE, [v] {
        if (CVisualBase* visual = EditTargetOf(*v)) visual->Paste();
    });
    EnableWhen(target, CMD_EDIT_CUT, [v] {
        CVisualBase* visual = EditTargetOf(*v);
        return visual && visual->CanCut();
    });
    EnableWhen(target, CMD_EDIT_COPY, [v] {
        CVisualBase* visual = EditTargetOf(*v);
        return visual && visual->CanCopy();
    });
    EnableWhen(target, CMD_EDIT_PASTE, [v] {
        CVisualBase* visual = EditTargetOf(*v);
        // The clipboard is asked first, so paste stays disabled without the hook or without text,
        // whatever the visual would allow.
        return Hooks().clipboardHasText && Hooks().clipboardHasText() && visual && visual->CanPaste();
    });
    // The rows go to the grid itself, also in a table: the row is of its parameter's dimension.
    struct RowCommand {
        unsigned id;
        // Pointers to members let one loop wire three commands. Inserting before and after share
        // CanInsert, so those two are enabled and disabled together.
        bool (CVisualBase::*run)();
        bool (CVisualBase::*can)() const;
    };
    for (const RowCommand& row : {RowCommand{CMD_ROWS_INSERT_BEFORE, &CVisualBase::Insert, &CVisualBase::CanInsert},
                                  RowCommand{CMD_ROWS_INSERT_AFTER, &CVisualBase::InsertAfter, &CVisualBase::CanInsert},
                                  RowCommand{CMD_ROWS_DELETE, &CVisualBase::Delete, &CVisualBase::CanDelete}}) {
        // The member pointer is copied into the handler, since the RowCommand entries are
        // temporaries that are gone once the loop ends.
        target.OnCommand(row.id, [v, run = row.run] {
            if (CVisualBase* visual = FocusedVisualOf(*v)) (visual->*run)();
        });
        EnableWhen(target, row.id, [v, can = row.can] {
            CVisualBase* visual = FocusedVisualOf(*v);
            return visual && (visual->*can)();
        });
    }
    target.OnCommand(CMD_VIEW_COPY_BITMAP, [v] {
        if (Hooks().copyBitmap) Hooks().copyBitmap(*v);
    });
    target.OnCommand(CMD_INSERT_CONTROL, [v] {
        if (Hooks().insertControl) Hooks().insertControl(*v);
    });
}
