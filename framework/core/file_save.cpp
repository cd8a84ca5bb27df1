// Saving, closing and deleting file objects: storing an object into the open database with
// its refusals, choosing a name to save under and carrying it into the references of other
// objects, closing files one at a time, by rules or all at once, and deleting stored records.
#include <set>

#include "framework/catalog/attr.h"
#include "framework/catalog/listing.h"
#include "framework/catalog/obj_type.h"
#include "framework/catalog/str_attr.h"
#include "framework/core/combo_name.h"
#include "framework/core/engine.h"
#include "framework/core/file_obj.h"
#include "framework/core/file_sys.h"
#include "framework/core/orvix_core.h"
#include "framework/database/db_sys.h"
#include "framework/util/disk_file.h"
#include "framework/util/exceptions.h"
#include "framework/util/mem_file.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"
#include "platform/message_box/message_box.h"

namespace {

constexpr int kCalculatedXmlFlags = 0x128;
const char* const kComboCellName = "COMBO_CELL_NAME";
/// Choices of the save-under-a-new-name dialog.
enum NewNameChoice : int { REPLACE_ALL = 0, LEAVE_REFERENCES = 1, REPLACE_THIS = 2 };

/// The object's record text, written into a memory file under the update lock; false when
/// the writer failed.
bool RecordText(CSubObj& object, int xmlFlags, std::string& text) {
    // The text goes to memory first, so a writer that throws leaves both the stored record and the
    // caller's string untouched.
    RMemFile file(1024);
    try {
        // The inner scope ends the update lock as soon as the writing is done, also when the
        // writer throws.
        CEngineUpdateLock lock(object.CoreEngine());
        object.WriteXml(&file, xmlFlags);
    } catch (...) {
        return false;
    }
    text = file.GetString();
    return true;
}

bool KeptByType(unsigned typeFlags) { return typeFlags & (OBJT_NOCLOSE | OBJT_NOCLOSE_LAZY); }

}  // namespace

// ---- Saving -------------------------------------------------------------------------------

bool CFileSys::MaySave(CFileObj* file, const std::string& folder, const char* fullName, int flags) {
    // SF_NOT_SHOWN turns the refusals that use these options into silent ones, while
    // MSG_LAST_ERROR is passed either way.
    const int options = MSG_LAST_ERROR | (flags & SF_NOT_SHOWN ? MSG_SILENT : 0);
    if (!Store()) {
        Message("ERR_DB_NONE_OPEN", "", "", MSG_LAST_ERROR);
        return false;
    }
    CObjType* type = ObjTypeFindByFolder(folder);
    if (!type) {
        Message("ERR_FILE_BAD_TABLE", folder.c_str(), fullName, options);
        return false;
    }
    if (type->HasFlags(OBJT_NOSAVE)) {
        std::string title = TypeTitle(*type);
        Message("ERR_FILE_NOSAVE_OBJ", title.c_str(), folder.c_str(), options);
        return false;
    }
    // A file stays in the table it belongs to: "simulations\a" may be stored as "simulations\b"
    // but not under another first part. Objects that are no file come with a null file and skip
    // this test.
    if (file && PathFirstPart(file->GetFullName().c_str()) != folder) {
        Message("ERR_FILE_WRONG_TABLE", file->GetFullName().c_str(), folder.c_str(), options);
        return false;
    }
    if (IsDBReadOnly()) {
        Message("WRN_DB_READONLY", nullptr, nullptr, MSG_SILENT);
        return false;
    }
    // Force lifts just the access and group tests below. The open database, the known type, the
    // no-save rule, the table and the read-only test hold for forced saves too.
    if (flags & SF_FORCE) return true;
    if (!AccessesCanWriteObj(fullName)) {
        Message("ERR_FILE_ACCESS_NOSAVE", fullName, nullptr, options);
        return false;
    }
    // An object without group information passes; otherwise the user must be able to own for that
    // group at the admin level.
    const char* group = GetUserInfo(fullName, USERINFO_GROUP);
    if (group && !AccessesCanOwn(group, AccessOwnerCode(ACCESS_OWNER_ADMIN))) {
        Message("ERR_FILE_GROUP_NOSAVE", fullName, nullptr, options);
        return false;
    }
    return true;
}

bool CFileSys::WriteRecord(const std::string& folder, const char* fullName, const std::string& text, int& flags) {
    const bool forced = flags & SF_FORCE;
    QuelmNodePtr node = DbSysOpenFile(Store(), folder.c_str(), fullName, 2);
    if (node) {
        // A node that is no object, such as a folder of the same name, is not overwritten.
        if (!node->IsObject()) return false;
        node->SetData(text.c_str());
        // A node that does not close has written nothing: the file stays modified.
        return DbSysCloseNode(node.get(), forced ? 3 : 1) != 0;
    }
    return DbSysNewNode(Store(), folder.c_str(), fullName, forced ? unsigned(NEWNODE_SUPER_USER) : 0u,
                        text.c_str()) != nullptr;
}

bool CFileSys::SaveFile(CSubObj* object, const char* fullName, int flags) {
    if (!object || !fullName) return false;
    // An object that is no file can be stored as well; file is then null and the state updates at
    // the end are skipped.
    auto* file = object->IsFile() ? dynamic_cast<CFileObj*>(object) : nullptr;
    const std::string folder = PathFirstPart(fullName);
    if (!MaySave(file, folder, fullName, flags)) return false;
    // Done before the text is built, so that changes this makes to the object's attributes are
    // part of the stored record.
    if (flags & SF_STORED) object->NotifyAttrs(fullName);  // temporary targets are offered a save first
    std::string text;
    // The record is written just when the text could be produced; both failures end in the same
    // message, and the file keeps its modified and never-stored flags.
    if (!RecordText(*object, flags & SF_CALCULATED ? kCalculatedXmlFlags : kStoredXmlFlags, text) ||
        !WriteRecord(folder, fullName, text, flags)) {
        Message("ERR_DB_CANT_SAVE", fullName, nullptr, MSG_LAST_ERROR | (flags & SF_NOT_SHOWN ? MSG_SILENT : 0));
        return false;
    }
    // An object with an owner answers with its owner's file, so this admits a file that stands on
    // its own.
    if (file && file->GetFile() == file) {
        // The record of the placeholder's name holds the file now.
        if (StrEqualNoCase(file->PlaceholderName(), fullName)) file->ForgetPlaceholder();
        // Without this flag the record is written but the file still counts as never stored, so
        // closing it can still lead to the save question.
        if (flags & SF_STORED) file->SetNeverStored(false);
        if (flags & SF_CLEAR_MODIFIED) {
            file->SetModified(0);
            m_core->Notify(NOTIFY_OBJ_REFRESH_TITLES, file);
        }
    }
    UnmapBadFile(fullName);
    return true;
}

bool CFileSys::SaveAs(const char* fullName, const char* preselect, std::string& chosen) {
    if (!fullName || !*fullName) return false;
    std::string folder = PathFirstPart(fullName);
    if (!Store()) {
        Message("ERR_DB_NONE_OPEN", "", "", 0);
        return false;
    }
    CObjType* type = ObjTypeFindByFolder(folder);
    if (type && type->HasFlags(OBJT_NOSAVE)) {
        std::string title = TypeTitle(*type);
        Message("ERR_FILE_NOSAVE_OBJ", title.c_str(), nullptr, 0);
        return false;
    }
    if (IsDBReadOnly()) {
        Message("WRN_DB_READONLY", nullptr, nullptr, 0);
        return false;
    }
    // The right to write is tested on the table's folder because the final name is not chosen yet;
    // MaySave tests the name itself later.
    if (!AccessesCanWriteObj(folder.c_str())) {
        Message("ERR_FILE_ACCESS_NOSAVE", fullName, nullptr, 0);
        return false;
    }
    std::string start = StartFolder(folder, fullName);
    // Climbs from the wished folder to the nearest one that exists. With "simulations\a\b" wished
    // and just "simulations" stored, the third lookup succeeds. Each turn removes one part, so the
    // loop ends at the table's folder at the latest.
    while (true) {
        QuelmNodePtr node(Store()->GetNode(DbEncodeName(start.c_str())));
        if (node) {
            // When the name found is an object and not a folder, the dialog starts in the folder
            // around it.
            if (node->IsObject()) start = PathParentFolder(start.c_str());
            break;
        }
        if (start == folder || start.find('\\') == std::string::npos) return false;
        start = PathParentFolder(start.c_str());
    }
    std::string name = AskDialog(DbDialogRequest(DbDialogRequest::SAVE, folder, start, preselect ? preselect : ""));
    // A cancelled dialog leaves chosen and the remembered folder as they were.
    if (name.empty()) return false;
    RememberFolder(folder, start, name);
    chosen = name;
    return true;
}

// ---- New names and references -----------------------------------------------------------------

bool CFileSys::ReplaceReferences(const std::string& newName, const std::string& oldName, int flags) {
    // Both names must lie in the same table and differ in more than case. SaveAsLogged relies on
    // this when it calls with names that differ only in case.
    if (newName.empty() || oldName.empty() || StrEqualNoCase(newName, oldName) ||
        !StrEqualNoCase(PathFirstPart(newName.c_str()), PathFirstPart(oldName.c_str())))
        return false;
    CFileObj* file = FindOpenFile(oldName.c_str());
    if (!file) return false;
    // Another open file under the new name would lose its entry and never be freed.
    CFileObj* holder = FindOpenFile(newName.c_str());
    if (holder && holder != file) return false;
    // A placeholder belongs to the name the file had: it goes, and the new name gets its own.
    DropPlaceholder(file);
    // The file leaves the registry while it still has its old name and enters it again under the
    // new one, so that FindOpenFile finds it by the new name. Changing the name in between is what
    // keeps the registry consistent.
    RemoveFile(file);
    file->SetFullName(newName);
    AddFile(file);
    // SyncNode ignores a file that is not marked never stored, so the mark comes first. A caller
    // that has already stored the file under the new name clears it afterwards; SyncNode then
    // finds that record and makes no placeholder.
    file->SetNeverStored(true);
    file->SyncNode();
    if ((flags & 0x1) && !file->Referrers().IsEmpty()) CarryReferences(file, newName, oldName, flags);
    return true;
}

bool CFileSys::CarryReferences(CFileObj* file, const std::string& newName, const std::string& oldName, int flags) {
    int choice = REPLACE_ALL;
    // A temporary file, or a call without 0x2, replaces all references without a question and
    // without reading the remembered choice.
    if (!file->IsTemporary() && (flags & 0x2)) {
        if (!m_newNameDontAsk && !m_core->LaunchedByAutomation() && m_dialog) {
            DbDialogRequest request{DbDialogRequest::SAVE_NEW_NAME};
            request.preselect = std::to_string(m_newNameChoice);
            std::string answer = m_dialog(request);
            // The choice is kept for later calls: it preselects the next dialog, or replaces the
            // dialog once the user has asked not to be asked again. An empty answer keeps the
            // earlier choice.
            if (!answer.empty()) m_newNameChoice = TextToInt(answer);
            m_newNameDontAsk = request.dontAskAgain;
        }
        choice = m_newNameChoice;
    }
    if (choice == REPLACE_THIS) {
        CSubObj* from = file->GetOpenedFrom();
        CAttr* pointer = file->GetOpenedFromAttr();
        // The object the file was opened from may be gone by now, so it is tested before the
        // pointer attribute is written.
        if (from && pointer && CSubObj::IsLive(from)) {
            pointer->SetStrFromText(newName.c_str(), file->GetCurIndex());
            m_core->Notify(NOTIFY_ENTITY_INVALIDATE, pointer);
        } else {
            Message("WRN_SAVE_REPLACE_THIS_NO_FIND", nullptr, nullptr, 0);
        }
    } else if (choice != REPLACE_ALL && choice != LEAVE_REFERENCES) {
        return false;
    }
    // After the other two choices the old name is passed twice, so the files are walked without
    // renaming and keep their modified flags.
    MarkFiles(oldName.c_str(), choice == REPLACE_ALL ? newName.c_str() : oldName.c_str());
    return true;
}

void CFileSys::MarkFiles(const char* from, const char* to) {
    if (!from || !to) return;
    // Names that differ only in case count as equal here, which makes the pass a marking and not a
    // renaming.
    const bool replacing = !StrEqualNoCase(from, to);
    // Each marking is a pass of its own: an attribute renamed by an earlier one, or a new one
    // at its freed address, renames again.
    CRenamePass::Begin();
    for (CFileObj* file : OpenFiles()) {
        // A marking pass changes no text for the user, so the flag is saved and put back. In a
        // renaming pass a file whose attributes changed may stay modified and be offered for
        // saving.
        int modified = file->GetModified();
        file->SetAttrTexts(from, to, 0);
        if (!replacing) file->SetModified(modified);
    }
}

void CFileSys::ResetRememberedChoices() {
    m_newNameChoice = REPLACE_ALL;
    m_newNameDontAsk = false;
}

// ---- Closing ------------------------------------------------------------------------------

void CFileSys::DeleteFile(CFileObj* file, int flags) {
    if (!file) return;
    const bool forced = flags & CF_FORCE;
    const unsigned typeFlags = file->TypeFlags();
    // Without force, a file that is referred to, kept by its type or held by the API stays open,
    // and the caller gets no result. CloseFiles therefore checks the registry afterwards.
    if (!forced && (!file->IsUnreferenced() || KeptByType(typeFlags) || file->ApiRefCount() > 0)) return;
    if (forced) file->ApiRefCount() = 0;
    LogScope(&m_core->Logs(), LOG_HIST, "app", "DeleteFile", "file='%s' />\n", LogAttrText(file->GetFullName()).c_str());
    // The placeholder's name is kept in the file object, so its record must go before the object
    // does.
    DropPlaceholder(file);
    file->UpdateVisuals(file->GetView(), 0);  // the last time
    RemoveFile(file);
    // Tasks still queued for this file would otherwise reach a freed object.
    m_core->Engine().PurgeObjTasks(file);
    std::vector<CSubObj*>& loading = m_core->LoadingStack();
    if (!loading.empty() && loading.back() == file) loading.pop_back();
    delete file;
    // Closing this file may have released files it referred to, so the others get their turn.
    // CloseFiles calls back with CF_FORCE or 0, without CF_ASK, so those calls start no further
    // round.
    if (flags & CF_ASK) CloseFiles(CF_ASK | CF_FORCE);
    // The last file to go ends the session in the command log; clearing m_session keeps the end
    // tag from being written twice.
    if (m_files.IsEmpty() && m_session) {
        LogHist("</session>\n");
        m_session = 0;
    }
}

// Apart from the view, these are the conditions under which an unforced DeleteFile refuses, so a
// file that is not in use passes that test too.
bool CFileSys::IsInUse(CFileObj* file) const {
    return file->HasView() || !file->IsUnreferenced() || KeptByType(file->TypeFlags()) || file->ApiRefCount() > 0;
}

bool CFileSys::ComboCanClose(CFileObj* file, int flags) const {
    if (flags & CF_COMBOS) return true;
    // The variable goes in with the key to look for and is read afterwards as its value.
    std::string cell = kComboCellName;
    ComboNameGetValue(file->GetFullName().c_str(), cell);
    size_t dash = cell.rfind('-');
    if (dash == std::string::npos) return false;
    // The part before the last dash names the simulation: "a-b-3" leads to "simulations\a-b".
    // While that file is open the combination stays; a value without a dash also gives no leave to
    // close.
    return !FindOpenFile(("simulations\\" + cell.substr(0, dash)).c_str());
}

bool CFileSys::MayClose(CFileObj* file, int flags) {
    if (IsInUse(file) && !(flags & CF_IN_USE)) return false;
    if (file->IsTemporary() && !(flags & CF_TEMPORARY)) return false;
    if (file->GetModified() && (flags & CF_KEEP_MODIFIED)) return false;
    const unsigned typeFlags = file->TypeFlags();
    // The question comes after the refusals for use, temporary and modified files, so the user is
    // not asked about a file those would keep. Yes and No both go on; Cancel keeps the file and
    // shows it.
    if ((flags & CF_ASK) && (file->GetModified() || file->IsNeverStored()) && !file->IsClone() &&
        !KeptByType(typeFlags) && !m_core->HasState(DLLSTATE_CLOSING) && file->AskSave(flags) == IDCANCEL) {
        m_core->Notify(NOTIFY_OBJ_SHOW, file);
        return false;
    }
    // CF_NOCLOSE releases both kinds of kept files, CF_LAZY just the lazily kept ones.
    if ((typeFlags & OBJT_NOCLOSE) && !(flags & CF_NOCLOSE)) return false;
    if ((typeFlags & OBJT_NOCLOSE_LAZY) && !(flags & (CF_NOCLOSE | CF_LAZY))) return false;
    return true;
}

int CFileSys::CloseFiles(int flags) {
    // While the application closes, nobody is asked and modified files are not held back; lazily
    // kept files, combinations and temporary files may close too.
    if (m_core->HasState(DLLSTATE_CLOSING))
        flags = (flags & ~(CF_ASK | CF_FORCE | CF_KEEP_MODIFIED)) | CF_LAZY | CF_COMBOS | CF_TEMPORARY;
    int total = 0;
    // Passes repeat until one closes nothing, since a closed file releases those it referred to.
    // If A refers to B and B comes first, the first pass closes A and the second closes B.
    for (bool closedAny = true; closedAny;) {
        closedAny = false;
        for (CFileObj* file : OpenFiles()) {
            if (!IsRegistered(file)) continue;  // closed by an earlier close of this pass
            // A combination whose simulation is not open is closed by force, even when it is still
            // referred to. One that fails this test can still close by the general rules.
            if (file->GetName() == "COMBO_OBJ" && ComboCanClose(file, flags)) {
                DeleteFile(file, CF_FORCE);
            } else if (MayClose(file, flags)) {
                DeleteFile(file, flags & (CF_IN_USE | CF_NOCLOSE | CF_LAZY) ? CF_FORCE : 0);
            }
            // DeleteFile may have refused, so the registry decides whether the file counts as
            // closed. The pointer is used for the lookup only, since the object may be freed.
            if (!IsRegistered(file)) {
                ++total;
                closedAny = true;
            }
        }
    }
    return total;
}

bool CFileSys::CloseAllPass(int flags, bool& closedAny) {
    // The number of files at the start limits the visits over all restarts. With four files and a
    // closure on the second visit, the new walk has two visits left; what remains is taken up by
    // the next pass of CloseAllFiles.
    const int count = m_openOrder.GetSize();
    int visited = 0;
    for (bool restart = true; restart && visited < count;) {
        restart = false;
        for (CFileObj* file : OpenFiles()) {
            if (visited >= count) break;
            if (!IsRegistered(file)) continue;
            ++visited;
            const unsigned typeFlags = file->TypeFlags();
            const bool closable = (flags & CF_NOCLOSE) || !((typeFlags & OBJT_NOCLOSE) ||
                                                           ((typeFlags & OBJT_NOCLOSE_LAZY) && !(flags & CF_LAZY)));
            // A file still referred to waits for a later pass, after the files that refer to it
            // have closed.
            if (!file->IsUnreferenced() || !closable) continue;
            const int before = m_openOrder.GetSize();
            const int result = file->CloseView(flags | CV_DELETE_MODE_2 | CV_CLOSE_TEMPORARY);
            if (result == IDCANCEL) return false;
            // The file may be freed here, so its closing is judged by the result and by the number
            // of open files, not through the pointer.
            if (result != 0 || m_openOrder.GetSize() < before) {
                closedAny = true;
                restart = true;  // a closure may have closed others: walk the files anew
                break;
            }
        }
    }
    return true;
}

void CFileSys::CloseAllFiles(int flags) {
    // Pending work runs before the update lock is taken for the whole closing.
    if (!(flags & CF_NO_ENGINE_RUN)) m_core->Engine().Run();
    CEngineUpdateLock lock(&m_core->Engine());
    LogScope(&m_core->Logs(), LOG_HIST, flags & CF_LOG_APP ? "app" : "user", "CloseAllFiles", "/>\n");
    while (true) {
        bool closedAny = false;
        if (!CloseAllPass(flags, closedAny) || m_openOrder.IsEmpty()) return;
        // The mask looks at bits 0x1, 0x2, 0x8 and 0x10, and forcing needs exactly the two named
        // flags among them; the other bits do not matter.
        if ((flags & 0x1B) == (CF_TEMPORARY | CF_IN_USE) && !closedAny) {
            // Nothing closes by the rules: force the files of the open order, one at a time.
            RArray<CFileObj*> order = m_openOrder;
            bool closedOne = false;
            for (CFileObj* file : order) {
                if (!IsRegistered(file)) continue;
                const int before = m_openOrder.GetSize();
                const int result = file->CloseView(flags | CV_DELETE_MODE_2 | CV_FORCE | CV_CLOSE_TEMPORARY);
                if (result != 0 || m_openOrder.GetSize() < before) {
                    // After one forced closing the normal rules are tried again, because files
                    // that this one referred to may now close without force.
                    closedOne = true;
                    break;
                }
            }
            // Stopping when even force closed nothing keeps the outer loop from running forever.
            if (!closedOne || m_openOrder.IsEmpty()) return;
        } else if (!closedAny) {
            return;
        }
    }
}

bool CFileSys::CloseObjectsFirst(bool tell) {
    // Idle files are closed first, without losing changes, so that just files that really stand in
    // the way are reported. True means that at least one is still open; files kept by their type
    // do not count.
    CloseFiles(CF_KEEP_MODIFIED);
    for (CFileObj* file : OpenFiles()) {
        if (KeptByType(file->TypeFlags())) continue;
        if (tell) Message("CLOSE_OBJECTS_FIRST", nullptr, nullptr, MSG_ASSERT);
        return true;
    }
    return false;
}

// ---- Deleting records ---------------------------------------------------------------------

bool CFileSys::DeleteNode(const char* fullName) {
    // The store is used without a test, so callers make sure that a database is open.
    QuelmNodePtr node(Store()->GetNode(DbEncodeName(fullName)));
    if (!node || !node->IsObject()) return false;
    // Deleting the node gives it up: a stored record goes with it, a new node alone.
    const int flags = node->IsNew() ? 1 : 3;
    // Ownership is released because Delete gives the node up itself; the smart pointer must not
    // dispose of it a second time.
    return node.release()->Delete(flags);
}

void CFileSys::DropPlaceholder(CFileObj* file) {
    // The name is copied because the next step clears the member it comes from. Forgetting it
    // first also means that a second call for the same file does nothing.
    const std::string name = file->PlaceholderName();
    file->ForgetPlaceholder();
    if (name.empty() || !Store()) return;
    // Only a record that is still empty is the placeholder: one that holds data was stored.
    QuelmNodePtr node(Store()->GetNode(DbEncodeName(name.c_str())));
    // A node that is not new must be loaded before its data can be judged; when that fails, the
    // record is left in place.
    if (!node || !node->IsObject() || (!node->IsNew() && !node->Load())) return;
    const char* data = node->GetData();
    if (data && *data) return;
    // The node is let go before DeleteNode fetches the same record again under its own pointer.
    node.reset();
    DeleteNode(name.c_str());
}

bool CFileSys::DeleteStoredObject(const char* fullName) {
    if (!fullName || !*fullName || !Store()) return false;
    CObjType* type = ObjTypeFindByFolder(PathFirstPart(fullName));
    // A type with no name or one that is not saved has no record to delete here, so the call fails
    // without touching the database.
    if (!type || type->GetName().empty() || type->HasFlags(OBJT_NOSAVE)) return false;
    return DeleteNode(fullName);
}

void CFileSys::DeleteOpenFileRecord(const char* fullName) {
    CFileObj* file = FindOpenFile(fullName);
    if (!file || (file->TypeFlags() & OBJT_NOSAVE) || !Store()) return;
    // The views are told to close before the record goes; the file object itself stays open.
    m_core->Notify(NOTIFY_FILE_CLOSE_VIEWS, file);
    DeleteNode(fullName);
}

void CFileSys::DeleteAllFiles() {
    RArray<CFileObj*> files = OpenFiles();
    // The registry is emptied before the first file is freed, so code running in the destructors
    // cannot find a file that is already gone. The local copy keeps the pointers.
    m_files.RemoveAll();
    m_names.RemoveAll();
    m_openOrder.RemoveAll();
    // The user's session ends with its files: the command log stays a whole document.
    if (m_session) LogHist("</session>\n");
    m_session = 0;
    for (CFileObj* file : files) {
        // Placeholders go file by file ahead of the delete, so no empty records stay behind.
        // Changes are not offered for saving on this path.
        DropPlaceholder(file);
        delete file;
    }
}
