// File objects: their state towards the database, the referrer bag and the referenced
// cache, the save question, saving under a new name, and closing the view with the reload
// of a modified file that other files still refer to.
#include "framework/core/file_obj.h"

#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/listing.h"
#include "framework/catalog/obj_type.h"
#include "framework/catalog/ptr_attr.h"
#include "framework/core/engine.h"
#include "framework/core/file_sys.h"
#include "framework/core/orvix_core.h"
#include "framework/database/db_sys.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"
#include "platform/message_box/message_box.h"

namespace {

constexpr unsigned kQuestionYesNoCancel = MB_ICONQUESTION | MB_YESNOCANCEL;
constexpr unsigned kQuestionYesNo = MB_ICONQUESTION | MB_YESNO;
constexpr unsigned kReferencedCacheSize = 127;

}  // namespace

CFileObj::CFileObj(COrvixCore* core, const std::string& typeName, const std::string& fullName, int flags)
    : CSubObj(core, typeName, nullptr, nullptr, 0, flags) {
    m_fileName = fullName;
}

CFileObj::~CFileObj() {
    // The state is read before OBJ_DESTROYING is set and before the references go, because the
    // slope branch below needs the answer from the start of the teardown.
    const bool alive = IsAlive();
    // From here on CacheReferenced refuses entries and CachedReferenced answers -1, so dropping
    // the references cannot fill the cache of a file that is going away.
    Set(OBJ_DESTROYING);
    DropReferences();
    // A slope's functions read cells, combinations and simulations of other files: they let
    // go of those inputs before the slope's own attributes go.
    if (alive && m_name == "SLOPE")
        m_fnInstances.ForEach([](const std::string&, CFn* fn) { fn->RemoveCellInputs(); });
    m_referencedCache.reset();
}

CXmlNode* CFileObj::ConcurDataElement(const CAttr* attr) const {
    auto found = m_concurData.find(attr);
    return found == m_concurData.end() ? nullptr : found->second.get();
}

// The first values kept win: a later call for the same attribute changes nothing until
// DropConcurData has erased the entry.
void CFileObj::KeepConcurData(CAttr* attr) {
    if (!attr || ConcurDataElement(attr)) return;
    // The class declares the document before the map of elements, so on destruction the elements
    // go first and the document that created them outlives them.
    std::unique_ptr<CXmlNode> element = m_concurDocument.CreateElement(attr->XmlTag());
    attr->WriteXmlData(element.get());
    m_concurData[attr] = std::move(element);
}

CFileSys* CFileObj::FileSys() const { return m_core ? &m_core->FileSys() : nullptr; }

unsigned CFileObj::TypeFlags() const {
    CObjType* type = ObjTypeFindByName(m_name);
    return type ? type->GetFlags() : 0;
}

CSubObj* CFileObj::GetFile() {
    CEntity* owner = GetOwner();
    return owner ? owner->GetFile() : this;
}

std::string CFileObj::GetTitle() { return m_fileName; }

void CFileObj::SetModified(int modified) {
    const int previous = m_modified;
    m_modified = modified;
    if (previous == modified) return;
    // The referrers are copied out of the bag first, since Changed runs code of other objects that
    // may add or remove referrers during the walk. The new flag is already stored, so that code
    // sees the new state.
    RArray<CAttr*> referrers;
    m_referrers.ForEach([&](CAttr* attr, unsigned) { referrers.Add(attr); });
    for (CAttr* attr : referrers) attr->Changed(0);
}

void CFileObj::LogFileElement(const char* element, const char* tag) const {
    LogScope(&m_core->Logs(), LOG_HIST, tag, element, "file='%s' />\n", LogAttrText(m_fileName).c_str());
}

// Works for a never-stored, named file that is no clone and whose type is a file type that can be
// saved. Callers that rename a file set the never-stored flag first, or this returns at once.
void CFileObj::SyncNode() {
    if (!m_neverStored || m_clone || m_fileName.empty()) return;
    CObjType* type = ObjTypeFindByName(m_name);
    if (!type || !type->HasFlags(OBJT_ISFILE) || type->HasFlags(OBJT_NOSAVE)) return;
    QuelmDataStore* store = FileSys() ? FileSys()->Store() : nullptr;
    // A record that already holds the name is left alone and not remembered, so DropPlaceholder
    // cannot later take it for one made by this file.
    if (!store || QuelmNodePtr(store->GetNode(DbEncodeName(m_fileName.c_str())))) return;
    // The placeholder is an empty object record; the file system removes it when the file
    // closes or takes another name without having been stored.
    if (DbSysNewNode(store, type->GetTable().c_str(), m_fileName.c_str(), NEWNODE_SUPER_USER, nullptr))
        m_placeholder = m_fileName;
}

bool CFileObj::Save(const char* fullName, int flags) {
    // The engine runs before the text is written, so that work still pending can reach the stored
    // values.
    m_core->Engine().Run();
    return FileSys()->SaveFile(this, fullName, flags);
}

std::string CFileObj::SaveAs(const char* newPath) {
    std::string path = newPath ? newPath : "";
    std::string folder = path;
    // The split leaves the part before the last backslash in folder and returns the rest:
    // "simulations\a\b" gives "simulations\a" and "b". An empty path starts from the folder of the
    // type instead.
    std::string name = StrSplitAtLast(folder, '\\');
    if (path.empty()) folder = ObjTypeGetFolder(m_name);
    std::string result;
    if (!FileSys()->SaveAs(folder.c_str(), name.c_str(), result) || result.empty()) return {};
    LogScope(&m_core->Logs(), LOG_HIST | LOG_CLOSE_AT_END, "user", "SaveAs", "file='%s'>\n", LogAttrText(result).c_str());
    m_core->Engine().Run();
    // A failed store gives an empty name, the same answer as a cancelled dialog, so callers need a
    // single test.
    return FileSys()->SaveFile(this, result.c_str(), 3) ? result : std::string();
}

bool CFileObj::SaveAsLogged(int flags) {
    // A copy is needed: ReplaceReferences gives the file its new name, while the old one is still
    // wanted for deleting the old record.
    const std::string old = m_fileName;
    LogScope(&m_core->Logs(), LOG_HIST | LOG_CLOSE_AT_END, "user", "FileSaveAs", "file='%s'>\n", LogAttrText(old).c_str());
    const std::string saved = SaveAs(old.c_str());
    // Nothing has been renamed or deleted yet, so a cancelled dialog or a failed store leaves the
    // file under its old name.
    if (saved.empty()) return false;
    CFileSys* files = FileSys();
    if (saved != old && (flags & 0x1)) files->ReplaceReferences(saved, old, flags);
    if (m_view) m_core->Notify(NOTIFY_OBJ_REFRESH_TITLES, this);
    // The old record goes last, after the new one is stored. A new name that differs from the old
    // one just in case does not count as a move, so no record is deleted then.
    if ((flags & 0x10) && !StrEqualNoCase(saved, old) && !(TypeFlags() & OBJT_NOSAVE))
        files->DeleteStoredObject(old.c_str());
    m_temporary = 0;
    m_clone = 0;
    // Cleared after ReplaceReferences, which marks the renamed file as never stored again.
    m_neverStored = 0;
    const CFnListing* start = m_startFn ? CatalogFn(m_startFnName) : nullptr;
    if (start && (start->flags & FNF_RUN_OBJ_FN_ON_SAVING) && start->GetKind() == FN_KIND_CALC)
        m_startFn->Calc(nullptr, 0);
    return true;
}

int CFileObj::AskSave(int flags) {
    const bool closing = m_core->HasState(DLLSTATE_CLOSING);
    // These cases answer No without a question, which callers take as leave to go on: kept types,
    // clones, a closing application, a file with nothing to save, and one the user may not write.
    if ((TypeFlags() & (OBJT_NOCLOSE | OBJT_NOCLOSE_LAZY)) || m_clone || closing ||
        (!m_modified && !m_neverStored) || !AccessesCanWriteObj(m_fileName.c_str()))
        return IDNO;
    const char* key = nullptr;
    if (m_temporary)
        key = (flags & 0x8) || closing ? "MB_SAVE_DLG_KILL_TEMP_YNC" : "MB_SAVE_DLG_CLOSE_TEMP_YNC";
    else
        key = flags & 0x2 ? "MB_SAVE_DLG_YNC" : "MB_SAVE_DLG_YN";
    // The text up to the first backslash is cut for display, so "simulations\a\b" is shown as
    // "a\b"; a name without a backslash is shown whole.
    size_t cut = m_fileName.find('\\');
    std::string name = cut == std::string::npos ? m_fileName : m_fileName.substr(cut + 1);
    int answer = AppMessageBox(key, m_name.c_str(), name.c_str(), 0, flags & 0x2 ? kQuestionYesNoCancel : kQuestionYesNo);
    if (answer == IDYES) {
        const std::string fullName = m_fileName;
        // A temporary file goes straight to the save-as dialog. Another file is stored under its
        // own name first and reaches the dialog when that fails.
        if (m_temporary || !Save(fullName.c_str(), 3)) SaveAsLogged(1);
    }
    return answer;
}

int CFileObj::CloseView(int flags) {
    const unsigned typeFlags = TypeFlags();
    const bool keptByType = typeFlags & (OBJT_NOCLOSE | OBJT_NOCLOSE_LAZY);
    // A never-stored file has nothing in the database to reload: its changes are offered too.
    const bool unsaved = m_neverStored && (m_modified || IsUnreferenced());
    if (((m_modified && (flags & CV_ASK_MODIFIED)) || unsaved) && !keptByType && !m_clone &&
        !m_core->HasState(DLLSTATE_CLOSING) && (m_modified || m_neverStored)) {
        if (AskSave(flags) == IDCANCEL) return IDCANCEL;
    }
    // OBJT_NOCLOSE holds whatever the lazy flag says, while OBJT_NOCLOSE_LAZY gives way to
    // CV_CLOSE_LAZY. CV_OVERRIDE_NOCLOSE lifts both in the next step.
    const bool noClose = (typeFlags & OBJT_NOCLOSE) || ((typeFlags & OBJT_NOCLOSE_LAZY) && !(flags & CV_CLOSE_LAZY));
    const bool keep = (flags & CV_KEEP_OPEN) || (noClose && !(flags & CV_OVERRIDE_NOCLOSE)) ||
                      (m_temporary && !(flags & CV_CLOSE_TEMPORARY));
    // The view is closed even when the file itself stays open. This comes before the test of the
    // API references, so a file held by the API loses its view but not its object.
    if (m_view || !keep) {
        LogFileElement("CloseView", "app");
        if (m_view) m_core->Notify(NOTIFY_FILE_CLOSE_VIEWS, this);
        m_view = nullptr;
        m_viewClosed = 1;
    }
    if (!(flags & CV_IGNORE_API) && m_apiRefCount >= 1) {
        m_core->Logs().Printf(LOG_HIST,
                              "<!-- 'CloseView' aborted: file '%s' is in use by the Orvix API with refcount='%d'. -->\n",
                              LogCommentText(m_fileName).c_str(), m_apiRefCount);
        return 0;
    }
    if (keep) return 0;
    if ((flags & CV_FORCE) || IsUnreferenced()) {
        // DeleteFile may free this object, so no member is touched after the call.
        FileSys()->DeleteFile(this, flags & CV_DELETE_MODE_2 ? 2 : 3);
        return 1;
    }
    // Other files still refer to this one, so it cannot simply go. Its unsaved changes are dropped
    // by loading the stored record again; a never-stored file has no record and stays open.
    if (m_modified && !m_neverStored) {
        Reload();
        return 1;
    }
    return 0;
}

CFileObj* CFileObj::Reload() {
    CFileSys* files = FileSys();
    CEngine& engine = m_core->Engine();
    // The name, the file system and the engine are held in locals because this object is deleted
    // halfway through.
    const std::string name = m_fileName;
    engine.Run();
    CEngineUpdateLock lock(CoreEngine());
    WalkDependenciesOfOthers();
    // Must precede DeleteFile: without the force flag that call refuses a file that still has
    // referrers, and emptying the bag and its upward count makes IsUnreferenced true.
    DropReferences();
    files->DeleteFile(this, 0);
    files->CloseFiles(3);
    // Equal names make this a marking pass without renaming, which puts the modified flags of the
    // open files back afterwards.
    files->MarkFiles(name.c_str(), name.c_str());
    CFileObj* reopened = files->FileOpen(name.c_str(), FO_REUSE, nullptr);
    engine.CalcOnce();
    engine.Run();
    return reopened;
}

void CFileObj::WalkDependenciesOfOthers() {
    // The walk may open files: it goes over the files open when it starts.
    CFileSys* files = FileSys();
    std::vector<CFileObj*> open;
    for (int i = 0; i < files->GetItemCount(); ++i) open.push_back(files->GetItem(i));
    for (CFileObj* file : open) {
        // A file from the list may have been closed during an earlier walk, so its pointer is
        // tested before use.
        if (file == this || !CSubObj::IsLive(file)) continue;
        CStringArray visited;
        file->CollectRefFiles(m_fileName, visited);
    }
}

int CFileObj::CacheReferenced(CAttr* attr, int flags, int value) {
    if (!attr) {
        if (m_referencedCache) m_referencedCache->RemoveAll();
        return 1;
    }
    if (IsSet(OBJ_DESTROYING)) return 0;
    if (!m_referencedCache) m_referencedCache = std::make_unique<RMap<CAttr*, int>>(kReferencedCacheSize);
    // Bit 0 of an entry holds the answer and the other bits hold the flags, so flags that use bit
    // 0 and answers other than 0 and 1 are refused.
    if ((flags & 0x1) || (value != 0 && value != 1)) return 0;
    m_referencedCache->SetAt(attr, flags | value);
    return 1;
}

int CFileObj::CachedReferenced(CAttr* attr, int flags) const {
    if (!m_referencedCache || IsSet(OBJ_DESTROYING)) return -1;
    const int* entry = m_referencedCache->PLookup(attr);
    // An answer counts just for the flags it was stored with. Flags 0x4 with answer 1 are stored
    // as 0x5: asking with 0x4 gives 1, asking with 0x2 gives -1.
    if (!entry || (*entry & ~0x1) != flags) return -1;
    return *entry & 0x1;
}

void CFileObj::DropReferences() {
    ::DropReferences(this);
    m_referrers.RemoveAll();
    m_upwardReferrers = 0;
}

// The cast gives null for a null object as well, so this and the three functions below also accept
// null.
bool FileIsClone(CSubObj* object) {
    auto* file = dynamic_cast<CFileObj*>(object);
    return file && file->IsClone();
}

bool FileIsTemporary(CSubObj* object) {
    auto* file = dynamic_cast<CFileObj*>(object);
    return file && file->IsTemporary();
}

CBag<CAttr*>* FileReferrers(CSubObj* object) {
    auto* file = dynamic_cast<CFileObj*>(object);
    return file ? &file->Referrers() : nullptr;
}

int FileUpwardReferrers(CSubObj* object) {
    auto* file = dynamic_cast<CFileObj*>(object);
    return file ? file->UpwardReferrers() : 0;
}
