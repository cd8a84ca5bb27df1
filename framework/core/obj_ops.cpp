// Object-level operations: cloning an object into a new file object (with the name dialog,
// the temporary folder and the clone flags), the delete question, and the small object queries
// the science functions use.
#include "framework/core/obj_ops.h"

#include "framework/catalog/attr.h"
#include "framework/catalog/catalog_flags.h"
#include "framework/catalog/listing.h"
#include "framework/catalog/obj_type.h"
#include "framework/catalog/param_access.h"
#include "framework/catalog/sub_ptr_attr.h"
#include "framework/core/file_obj.h"
#include "framework/core/file_sys.h"
#include "framework/core/obj_clone.h"
#include "framework/core/orvix_core.h"
#include "framework/database/db_sys.h"
#include "framework/util/disk_file.h"
#include "framework/util/message.h"
#include "framework/util/notify.h"
#include "framework/util/number_text.h"
#include "framework/util/session_log.h"
#include "framework/util/text_helpers.h"
#include "framework/util/titles.h"
#include "platform/message_box/message_box.h"

namespace {

constexpr unsigned kQuestionYesNo = MB_ICONQUESTION | MB_YESNO;
/// Flags of CloneAs that pass to the creation of the new file object.
constexpr int kCreationFlags = 0x1 | 0x20 | 0x100;

/// A name the database holds already; a read-only HTTP mirror holds none that count.
bool NameExists(CFileSys& files, const std::string& fullName) {
    return files.Store() && !files.IsHttpDatabase() && files.IsStoredObject(fullName.c_str());
}

/// The name dialog of a clone, asked until a name is accepted: true with the full name to
/// clone under, false when cancelled. A name the database's name check refuses, or one that
/// does not make a path of the folder, is not accepted; an existing name is accepted only
/// for a temporary clone whose overwrite question is answered Yes (or not answered).
bool AskCloneName(CFileSys& files, CSubObj& source, const std::string& folder, std::string name, bool temporary,
                  std::string& fullName) {
    const std::string typeFolder = ObjTypeGetFolder(source.GetName());
    while (true) {
        DbDialogRequest request{DbDialogRequest::NAME, typeFolder, folder, name};
        request.prompt = "STR_RENAME_CLONED_FILE_PROMPT";
        request.title = "STR_RENAME_CLONED_FILE_TITLE";
        std::string entered = files.AskDialog(request);
        if (entered.empty()) return false;
        name = entered;
        std::string candidate = folder + "\\" + entered;
        if (!DbSysNameValid(candidate.c_str()) || !DbSysPathValid(typeFolder.c_str(), candidate.c_str())) continue;
        if (!NameExists(files, candidate)) {
            fullName = candidate;
            return true;
        }
        if (!temporary) continue;
        const std::string sourceName = source.GetFilename();
        int answer = AppMessageBox("MB_SAVE_DLG_TEMP_OVERWRITE_YN", entered.c_str(), sourceName.c_str(), 0, kQuestionYesNo);
        if (answer == IDYES || answer == 0) {
            fullName = candidate;
            return true;
        }
    }
}

}  // namespace

CFileObj* CSubObj::CloneAs(CSubObj* source, const std::string& fullName, int flags) {
    COrvixCore* core = source ? source->GetCore() : nullptr;
    if (!core) return nullptr;
    CFileSys& files = core->FileSys();
    const std::string typeFolder = ObjTypeGetFolder(source->GetName());
    std::string folder = fullName;
    const std::string name = StrSplitAtLast(folder, '\\');
    const bool temporary = flags & CLONE_TEMPORARY;
    std::string target = temporary ? typeFolder + "\\temp\\" + name : fullName;
    if ((flags & CLONE_ASK_NAME) && !core->LaunchedByAutomation() &&
        !AskCloneName(files, *source, temporary ? typeFolder + "\\temp" : folder, name, temporary, target))
        return nullptr;
    // Registering over another open file would lose it: the clone takes the next free name.
    if (files.FindOpenFile(target.c_str())) target = files.NextFreeName(target);
    const bool existed = NameExists(files, target);
    CFileObj* clone = files.NewFileObj(source->GetName(), target, flags & kCreationFlags);
    if (!clone) return nullptr;
    clone->SetNeverStored(!existed);
    files.AddFile(clone);
    CloneXML(clone, source);
    if (!existed) {
        clone->SetTemporary(temporary);
        clone->SetClone(flags & CLONE_MARK);
        clone->SetModified(0);
    }
    return clone;
}

int CSubObj::LoadObjectFile(const char* fullName) {
    COrvixCore* core = GetCore();
    if (!core || !fullName || !*fullName || !core->FileSys().Store()) return 0;
    core->Logs().Printf(LOG_HIST, "<newfile s='%s'/>\n", LogAttrText(fullName).c_str());
    // Loading copies the object's data, open or stored: only where the profile may read it.
    if (!core->FileSys().MayRead(fullName)) return 0;
    // The open copy when there is one, so that its unsaved changes come along.
    CFileObj* file = core->FileSys().FileOpen(fullName, FO_REUSE | FO_QUIET, nullptr);
    if (!file) return 0;
    if (int result = CloneXML(this, file)) return result;
    core->Notify(NOTIFY_SESSION_EVENT, const_cast<char*>("load-object"));
    return 0;
}

void CFileObj::DeleteAsk() {
    const std::string fullName = m_fileName;
    if (m_core) {
        int answer = AppMessageBox("MB_THIS_WILL_DELETE", fullName.c_str(), nullptr, 0, MB_YESNO);
        if (answer != IDYES && answer != 0) return;
    }
    if (CFileSys* files = FileSys()) files->DeleteStoredObject(fullName.c_str());
}

int DialogAskOverwrite(COrvixCore& core, const char* name, int& answer) {
    if (!name || !*name) return 0;
    if (answer == IDYESTOALL) return 1;
    if (answer == IDNOTOALL) return 0;
    if (!NameExists(core.FileSys(), name)) return 1;
    const std::string title = AppTitle("STR_OVERWRITE_FILE", TITLE_GET);
    const std::string text = title + " (" + name + ")";
    NotifyYesAllNo question{text.c_str(), title.c_str(), 1};
    answer = core.Notify(NOTIFY_YES_ALL_NO, &question);
    if (answer == IDYES || answer == IDYESTOALL) return 1;
    return answer == IDCANCEL ? -1 : 0;
}

std::string ParamsLastValuesText(CSubObj* object, const CStringArray& names) {
    std::string text;
    for (const std::string& name : names) {
        CAttr* attr = object ? GetParam(name.c_str(), object) : nullptr;
        if (!attr) continue;
        const int last = attr->GetSize() - 1;
        if (attr->GetListing() && attr->GetListing()->kind == KIND_FLT)
            text += FloatNumberText(attr->GetFloat(last, 0, kVariantInterval, "U_DEFAULT"), nullptr);
        else
            text += attr->GetStr(last);
    }
    return text;
}

std::string CSubObj::GetFilename(const CSubObj* object) { return object ? object->m_fileName : std::string(); }

bool CSubObj::IsType(const CSubObj* object, const char* typeName) {
    return object && typeName && object->IsAlive() && object->m_name == typeName;
}

int CSubObj::IndexInOwner(const CSubObj* object) {
    CAttr* owner = object ? object->m_ownerAttr : nullptr;
    if (!owner) return 0;
    for (int i = 0, size = owner->GetSize(); i < size; ++i)
        if (owner->GetObj(i) == object) return i;
    return 0;
}

void CSubObj::SetOwnerAttr(CSubObj* object, CAttr* attr) {
    if (!object || !attr || !object->GetOwner()) return;
    if (!object->m_ownerAttr) object->m_ownerAttr = attr;
    if (!attr->IsBound()) attr->Bind();
}

bool CSubObj::IsTopLevelComplete(const CSubObj* object) {
    auto* file = dynamic_cast<const CFileObj*>(object);
    return file && file->IsUnreferenced();
}
