// The file system of open files: the maps of open files by lower-cased full name, the open
// order, the bad-file map, and the decision procedure that serves a name from an open file,
// a stored record, a default file, a clone or an internal object; with the saving,
// deleting and closing of files as opening needs them.
#include "framework/core/file_sys.h"

#include <string_view>

#include "framework/catalog/attr.h"
#include "framework/catalog/attr_catalog.h"
#include "framework/catalog/listing.h"
#include "framework/catalog/obj_type.h"
#include "framework/core/combo_name.h"
#include "framework/core/engine.h"
#include "framework/core/file_obj.h"
#include "framework/core/obj_clone.h"
#include "framework/core/obj_load.h"
#include "framework/core/orvix_core.h"
#include "framework/database/accesses.h"
#include "framework/database/db_sys.h"
#include "framework/util/disk_file.h"
#include "framework/util/exceptions.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"
#include "platform/message_box/message_box.h"

namespace {

constexpr int kMsgLoggedLastError = MSG_SILENT | MSG_LAST_ERROR;
const char* const kComboFolder = "combos";

/// The text after the first backslash, or the whole name.
std::string EntryPart(const std::string& name) {
    // With no backslash the entry equals the whole name, which is how Decide recognises a bare
    // folder name.
    size_t cut = name.find('\\');
    return cut == std::string::npos ? name : name.substr(cut + 1);
}

/// The entry kinds that name no file.
bool NamesNoFile(const std::string& entry) {
    // These kinds match in any letter case, while the ":INTERNAL" suffix below must match exactly.
    // An empty entry, as in "combos\", names no file either.
    static const char* const kNoFile[] = {"#ENTRY_CUSTOM", "#ENTRY_NONE", "#ENTRY_NULL", "#ENTRY_INTERNAL"};
    if (entry.empty()) return true;
    for (const char* kind : kNoFile)
        if (StrEqualNoCase(entry, kind)) return true;
    const std::string_view suffix = ":INTERNAL";
    return entry.size() >= suffix.size() && entry.compare(entry.size() - suffix.size(), suffix.size(), suffix) == 0;
}

/// A flag word of exactly 0 or 0x2000 registers nothing.
bool Registers(int flags) { return flags != 0 && flags != FO_REGISTER; }

}  // namespace

// The state of one open, passed by reference through the steps of Decide. Steps may rewrite name,
// flags and entry; folder and parent keep what was derived from the first name.
struct CFileSys::OpenRequest {
    std::string name;
    int flags = 0;
    CAttr* owner = nullptr;
    std::string folder, entry, parent;
    CObjType* type = nullptr;
    std::string defaultFile;
    bool isDefault = false;
};

CFileSys::CFileSys(COrvixCore* core) : m_core(core) {}

// Files go first, while the database is still attached; in the other order they would be deleted
// with no store behind them.
CFileSys::~CFileSys() {
    DeleteAllFiles();
    CloseDatabase();
}

std::string CFileSys::TypeTitle(const CObjType& type) const {
    const char* title = m_core->Titles().Lookup(type.GetName().c_str(), TITLE_GET);
    return title ? title : type.GetName();
}

int CFileSys::Message(const char* key, const char* arg1, const char* arg2, int options, unsigned type) const {
    return AppMessageBox(key, arg1, arg2, options, type);
}

void CFileSys::LogHist(const std::string& text) const { m_core->Logs().Write(LOG_HIST, text); }

// A candidate is taken when it is open or stored. Without a database only the open files count.
std::string CFileSys::NextFreeName(const std::string& name) const {
    return EntryNameNextFree(name.c_str(), [this](const std::string& candidate) {
        return FindOpenFile(candidate.c_str()) != nullptr || IsStoredObject(candidate.c_str());
    });
}

int CFileSys::CloneFlagsOf(int openFlags) const {
    return (openFlags & FO_TEMPORARY ? CLONE_TEMPORARY : 0) | (openFlags & FO_CLONE_MARK ? CLONE_MARK : 0) |
           (openFlags & FO_CLONE_8 ? CLONE_ASK_NAME : 0);
}

// ---- Opening --------------------------------------------------------------------------

CFileObj* CFileSys::FileOpen(const char* fullName, int flags, CAttr* owner) {
    if (!fullName || !*fullName || StrEqualNoCase(fullName, "#ENTRY_NONE")) return nullptr;
    // The session marker is logged once, at the first user open; later user opens find m_session
    // already 1.
    if ((flags & FO_USER_SESSION) && !m_session) {
        LogHist("<session>\n");
        m_session = 1;
    }
    {
        // The scope ends with this block, before the open runs, so the opens nested in the
        // decision log after it and not inside it. Opens without FO_USER_SESSION add
        // LOG_WRITE_NOTHING.
        int logFlags = LOG_HIST | LOG_CLOSE_AT_END | (flags & FO_USER_SESSION ? 0 : LOG_WRITE_NOTHING);
        LogScope scope(&m_core->Logs(), logFlags, flags & FO_USER_LAST ? "user" : "app", "FileOpen", "file='%s'>\n",
                       LogAttrText(fullName).c_str());
    }
    // Both user flags are dropped here, so opens that Decide nests do not inherit them. It also
    // affects registering: a call with FO_USER_SESSION alone arrives as 0, which Registers
    // refuses.
    CFileObj* file = OpenOrCreateFile(fullName, flags & ~(FO_USER_SESSION | FO_USER_LAST), owner);
    // The value kept is the name asked for, even when a replacement, a default or the user's
    // choice supplied another file.
    if (file && (flags & FO_USER_LAST)) m_core->RegistryWrite(("last " + file->GetName()).c_str(), fullName);
    return file;
}

// The busy scope spans the whole decision, nested opens included. A null name becomes empty, and
// Decide answers that with null.
CFileObj* CFileSys::OpenOrCreateFile(const char* fullName, int flags, CAttr* owner) {
    CoreBusyScope busy(*m_core);
    OpenRequest request;
    request.name = fullName ? fullName : "";
    request.flags = flags;
    request.owner = owner;
    return Decide(request);
}

// Tries the sources in a fixed order: clone, model or unique object, user's choice, bad-file
// replacement, open file, stored record, recloning, and last the missing-record path. Whenever
// another name takes over, it goes back through FileOpen, so that name gets the full decision too.
CFileObj* CFileSys::Decide(OpenRequest& r) {
    r.folder = PathFirstPart(r.name.c_str());
    r.entry = EntryPart(r.name);
    r.parent = PathParentFolder(r.name.c_str());
    if (NamesNoFile(r.entry)) return nullptr;

    if (r.flags & FO_CLONE) {
        // FO_CLONE must go, or opening the source would ask for a clone again without end. FO_SHOW
        // goes so that only the clone is shown, and FO_QUIET makes a missing source other than a
        // default file fail without a dialog.
        int sourceFlags = (r.flags & ~(FO_SHOW | FO_CLONE | FO_CLONE_8 | FO_CLONE_MARK)) | FO_QUIET;
        CFileObj* source = FileOpen(r.name.c_str(), sourceFlags, r.owner);
        if (!source) return nullptr;
        // The free name is built from the source's own name, since the open may have delivered a
        // file other than r.name.
        CFileObj* clone = CloneFile(source, NextFreeName(source->GetFullName()), CloneFlagsOf(r.flags));
        if (!clone) return nullptr;
        clone->SetOriginName(source->GetFullName());
        return Tail(r, clone);
    }

    r.type = ObjTypeFindByFolder(r.folder);
    if (!r.type) {
        Message("Error in CFileSys::OpenOrCreateFile(). Invalid object table type: '%s'.", r.folder.c_str(), nullptr,
                kMsgLoggedLastError | MSG_ASSERT);
        return nullptr;
    }
    // Types that are not saved skip the bad-file map and the store through FO_INTERNAL, and Tail
    // marks their files as clones.
    if (r.type->HasFlags(OBJT_NOSAVE)) r.flags |= FO_INTERNAL | FO_CLONE_MARK;
    r.defaultFile = r.type->GetDefaultFile();
    r.isDefault = StrEqualNoCase(r.name, r.defaultFile);

    if (StrEqualNoCase(r.entry, "#ENTRY_DEFAULT")) {
        // Starts over under the real default name. FO_FRESH takes effect only if that file is open
        // and modified and FO_REUSE is not set, because reuse is tested first.
        if (!(r.flags & FO_MODEL)) return FileOpen(r.defaultFile.c_str(), r.flags | FO_FRESH, nullptr);
        r.entry = "#ENTRY_MODEL";
        r.name = r.folder + "\\#ENTRY_MODEL";
    }
    // The empty name makes CreateInternalFile use the type's model name. A unique type ends here
    // whatever entry was asked for, so its store record is not consulted.
    if (StrEqualNoCase(r.entry, "#ENTRY_MODEL") || r.type->HasFlags(OBJT_UNIQUE))
        return Tail(r, CreateInternalFile(r.type, ""));

    // A bare folder name asks the user. If nothing is chosen, the decision goes on with the folder
    // name itself.
    if (StrEqualNoCase(r.entry, r.folder)) {
        // The user's choice is the answer: it is open already under its own name.
        if (CFileObj* chosen = OpenByDialog(r.folder.c_str(), "", FO_REUSE | FO_QUIET | FO_SHOW))
            return Finish(chosen, r.flags);
    }

    // FO_NO_BAD_MAP limits this to one replacement per open: with a mapped to b and b mapped to a,
    // asking for a opens b and stops there.
    if (!(r.flags & (FO_INTERNAL | FO_NO_BAD_MAP)) && !r.name.empty()) {
        std::string replacement = BadFileReplacement(r.name.c_str());
        if (!replacement.empty()) return FileOpen(replacement.c_str(), r.flags | FO_NO_BAD_MAP, nullptr);
    }

    CFileObj* open = FindOpenFile(r.name.c_str());
    // Goes to Finish and not Tail, so a reused file keeps the clone and temporary marks it already
    // has.
    if (open && (r.flags & FO_REUSE)) return Finish(open, r.flags);

    QuelmNodePtr node;
    if (!(r.flags & FO_INTERNAL) && Store()) {
        node = DbSysOpenFile(Store(), r.folder.c_str(), r.name.c_str(), 1);
        // A node that is no object cannot be loaded as a file, so the open ends here without a
        // message.
        if (node && !node->IsObject()) return nullptr;
    }

    if (open) {
        if (open->GetModified() && (r.flags & FO_FRESH)) return Tail(r, ReopenFresh(r, open));
        // A second copy gets a free name, but node still holds the record found under the first
        // name. The copy therefore loads the same content under the new name.
        r.name = NextFreeName(r.name);
    }
    // Only a numbered name without a record is recloned; a stored one is loaded as it stands. A
    // failed reclone falls through to the missing-record path.
    if (!node && EntryNameIsNumbered(r.entry.c_str())) {
        if (CFileObj* clone = Reclone(r)) return Tail(r, clone);
    }
    if (!node) return OpenMissingRecord(r);
    return OpenStoredRecord(r, *node);
}

// Offers the modified file for saving, then delivers a copy to go on with. The nested opens pass
// flags 0, so a stored record loads unregistered and the Tail call in Decide registers it under
// r.flags.
CFileObj* CFileSys::ReopenFresh(OpenRequest& r, CFileObj* open) {
    Message("WRN_FILE_ALREADY_OPEN", r.name.c_str(), nullptr, 0);
    open->SaveAsLogged(1);
    // Saving may have closed or renamed the file, so it is looked up again by name and the old
    // pointer is not used any more.
    CFileObj* again = FindOpenFile(r.name.c_str());
    if (!again) return FileOpen(r.name.c_str(), 0, nullptr);
    // Still modified means the changes were not saved. The view is closed first, since opening
    // while the name is taken would give a numbered copy.
    if (again->GetModified()) {
        again->CloseView(0);
        return FileOpen(r.name.c_str(), 0, nullptr);
    }
    return again;
}

// Rebuilds a numbered clone from its base and gives it exactly the name asked for. Null means no
// base or no clone, and the caller then treats the record as missing.
CFileObj* CFileSys::Reclone(OpenRequest& r) {
    std::string base;
    int number = 0;
    EntryNameSplit(r.name.c_str(), base, number);
    // The base is reused when it is open: opening it anew would number it and come back here.
    CFileObj* source = FileOpen(base.c_str(), (r.flags & ~FO_SHOW) | FO_QUIET | FO_REUSE, nullptr);
    if (!source) return nullptr;
    CFileObj* clone = CloneFile(source, r.name, CloneFlagsOf(r.flags));
    if (!clone) return nullptr;
    Message("WRN_FILE_RECLONING", r.name.c_str(), nullptr, 0);
    clone->SetOriginName(r.name);
    return clone;
}

CFileObj* CFileSys::OpenMissingRecord(OpenRequest& r) {
    // Quiet is tested before internal, so a quiet request creates nothing unless it names the
    // default file.
    if ((r.flags & FO_QUIET) && !r.isDefault) return nullptr;
    if (r.flags & FO_INTERNAL) return Tail(r, CreateInternalFile(r.type, r.name));
    if (!r.isDefault) {
        Message("ERR_DB_OBJ_NOT_FOUND", r.name.c_str(), nullptr, 0);
        std::string last = PathFileName(r.name.c_str());
        if (CFileObj* chosen = OpenByDialog(r.parent.c_str(), last.c_str(), FO_REUSE | FO_QUIET)) {
            // On a yes, later opens of the missing name go straight to the chosen file through
            // BadFileReplacement.
            if (IsBadFileMapEnabled() &&
                Message("QST_FILE_REPLACEBAD", r.name.c_str(), chosen->GetFullName().c_str(), 0) == IDYES)
                MapBadFile(r.name.c_str(), chosen->GetFullName().c_str());
            return Tail(r, chosen);
        }
    }
    // Must precede the open below. That open then finds the record just saved or, if saving
    // failed, the new file still registered, which FO_REUSE returns.
    EnsureDefaultFile(r.defaultFile.c_str());
    if (r.name != r.defaultFile && !(r.flags & FO_TEMPORARY))
        Message("MB_COULDNT_FIND", r.name.c_str(), nullptr, kMsgLoggedLastError);
    r.name = r.defaultFile;
    if (!Store()) return nullptr;
    return Tail(r, FileOpen(r.defaultFile.c_str(), FO_USER_SESSION | FO_REUSE | FO_QUIET, nullptr));
}

CFileObj* CFileSys::OpenStoredRecord(OpenRequest& r, QuelmNode& node) {
    if (!MayRead(r.name.c_str())) return nullptr;
    // Missing data is treated as empty text, so it is reported as an empty file and not as a
    // corrupted one.
    const std::string text = node.GetData() ? node.GetData() : "";
    std::string tag = ObjXmlFirstTag(text);
    if (tag != "Obj") {
        if (tag.empty()) return Unreadable(r, "ERR_FILE_EMPTY");
        Message("ERR_FILE_TAG_UNEXPECTED", tag.c_str(), nullptr, MSG_SILENT);
        return Unreadable(r, "ERR_FILE_CORRUPTED");
    }
    CFileObj* file = NewFileObj(r.type->GetName(), r.name, OBJC_FROM_LOAD);
    // Registered before loading, so a lookup by name during LoadXML already finds the file,
    // provided the flags register at all.
    Register(file, r.flags);
    // The reader reports its own failures, exceptions included.
    if (!file->LoadXML(text, kStoredXmlFlags)) {
        // The file must leave the register before it is deleted, or the maps would keep a pointer
        // to freed memory.
        RemoveFile(file);
        delete file;
        return Unreadable(r, "ERR_FILE_CORRUPTED");
    }
    // The content came from a record, so IsReadOnly may now count this open file as stored.
    file->SetNeverStored(false);
    return Tail(r, file);
}

bool CFileSys::MayRead(const char* fullName) const {
    if (fullName && AccessesCanReadObj(fullName)) return true;
    Message("ERR_FILE_ACCESS_NOREAD", fullName ? fullName : "", nullptr, kMsgLoggedLastError);
    return false;
}

// Returns null in every case, so a caller can report the failure and give up in one statement.
CFileObj* CFileSys::Unreadable(const OpenRequest& r, const char* key) {
    Message(key, r.name.c_str(), nullptr, kMsgLoggedLastError);
    return nullptr;
}

// The common last step for a file that was just made or loaded. It accepts null, so callers can
// pass on a result unchecked. When the combo name fails it deletes the file, and the caller's
// pointer is dead.
CFileObj* CFileSys::Tail(OpenRequest& r, CFileObj* file) {
    if (!file) return nullptr;
    // The folder's default file is the combination of no key, every key at its default.
    if (StrEqualNoCase(r.folder, kComboFolder) && !r.isDefault && !ApplyComboName(file, r.name)) {
        Message("Failed to create attrs in combo file '%s'.", r.name.c_str(), nullptr, MSG_SILENT | MSG_ASSERT);
        // A name that makes no combination leaves none open for a later open to reuse.
        RemoveFile(file);
        delete file;
        return nullptr;
    }
    // The marks are set both ways: a flag that is absent clears its mark. SyncNode follows so that
    // it runs with the marks already in place.
    file->SetClone((r.flags & FO_CLONE_MARK) != 0);
    file->SetTemporary((r.flags & FO_TEMPORARY) != 0);
    file->SyncNode();
    return Finish(file, r.flags);
}

// Reads the name item by item and stores each key and value on the file. On failure the items
// already applied stay, which does no harm because Tail deletes the file.
bool CFileSys::ApplyComboName(CFileObj* file, const std::string& name) {
    if (!file->IsSet(OBJ_COMBO) || name.empty()) return false;
    const char* cursor = name.c_str();
    std::string key, value;
    while (*cursor) {
        if (!ComboNameNextItem(cursor, key, value)) return false;
        if (!file->IsSet(OBJ_COMBO) || key.empty()) return false;
        file->ComboKeys().SetAt(key, value);
        AttrCatalog().MarkListed(key);
        CAttr* attr = file->GetAttr(key.c_str(), GA_CREATE | GA_BOUND | GA_CREATE_HERE);
        // A value the parameter already holds (its default) is no failure.
        if (!attr || (!attr->SetStrFromText(value.c_str(), 0) && !attr->IsValidValue(value.c_str(), 0, 0)))
            return false;
    }
    return true;
}

CFileObj* CFileSys::Finish(CFileObj* file, int flags) {
    // A change noted during loading becomes a real modification only here. The loading flag is
    // cleared first, so finishing the same file again does not mark it twice.
    if (file->IsSet(OBJ_MODIFIED_LOADING)) {
        file->Clear(OBJ_MODIFIED_LOADING);
        file->SetModified(1);
    }
    Register(file, flags);
    // Sent after registering, so whoever receives the notice can already find the file by name.
    if (flags & FO_SHOW) m_core->Notify(NOTIFY_OBJ_SHOW, file);
    return file;
}

void CFileSys::Register(CFileObj* file, int flags) {
    if (Registers(flags)) AddFile(file);
}

CFileObj* CFileSys::NewFileObj(const std::string& typeName, const std::string& fullName, int flags) {
    // Either named flag gives a top-level object; only without both does bit 0x1 decide. The calls
    // in this class pass OBJC_FROM_LOAD, so they get OBJC_TOP_LEVEL.
    int objectFlags = flags & (OBJC_TOP_LEVEL | OBJC_FROM_LOAD) ? OBJC_TOP_LEVEL : (flags & 0x1 ? OBJC_LOADED : 0);
    return new CFileObj(m_core, typeName, fullName, objectFlags);
}

// Makes a file with no stored content. If the name is open already, a unique type returns that
// file and other types take the next free name.
CFileObj* CFileSys::CreateInternalFile(CObjType* type, const std::string& fullName) {
    std::string name = fullName.empty() ? type->GetTable() + "\\model" : fullName;
    if (CFileObj* open = FindOpenFile(name.c_str())) {
        if (type->HasFlags(OBJT_UNIQUE)) return open;
        name = NextFreeName(name);
    }
    CFileObj* file = NewFileObj(type->GetName(), name, OBJC_FROM_LOAD);
    // Registers whatever the request's flags say. The load bracket below then opens and closes
    // around nothing, as for a load without content.
    AddFile(file);
    LoadBracketBegin(file);
    LoadBracketEnd(file);
    return file;
}

CFileObj* CFileSys::OpenDefaultFile(const char* typeName) {
    CObjType* type = typeName ? ObjTypeFindByName(typeName) : nullptr;
    return type ? FileOpen(type->GetDefaultFile().c_str(), FO_REUSE, nullptr) : nullptr;
}

void CFileSys::EnsureDefaultFile(const char* fullName) {
    if (!fullName || !Store()) return;
    CObjType* type = ObjTypeFindByFolder(PathFirstPart(fullName));
    if (!type || type->HasFlags(OBJT_NOSAVE) || type->GetName().empty()) return;
    // Nothing to do when the record exists, or when the file is open and the database could not
    // take it anyway.
    if ((FindOpenFile(fullName) && IsDBReadOnly()) || IsStoredObject(fullName)) return;
    CFileObj* file = NewFileObj(type->GetName(), fullName, OBJC_FROM_LOAD);
    AddFile(file);
    // No text is read for this file, so it is marked as loaded by hand before saving.
    file->Set(OBJ_LOADED);
    // Put away without the close that also closes every file nobody refers to: the caller may
    // be reading one of them.
    if (file->Save(fullName, 0x47)) file->CloseView(CV_CLOSE_TEMPORARY | 0x4 | CV_DELETE_MODE_2);
}

// An empty result means no choice: no store, a type whose objects are not files, or a dialog
// without an answer.
std::string CFileSys::ChooseFile(const char* startPath, const char* preselect) {
    if (!Store() || !startPath || !*startPath) return {};
    std::string folder = PathFirstPart(startPath);
    CObjType* type = ObjTypeFindByFolder(folder);
    if (!type || !type->HasFlags(OBJT_ISFILE)) return {};
    CoreBusyScope busy(*m_core);
    std::string start = StartFolder(folder, startPath);
    // A unique type has one object, so there is nothing to ask; Decide resolves the bare folder
    // name to it.
    if (type->HasFlags(OBJT_UNIQUE)) return folder;
    std::string chosen = AskDialog(DbDialogRequest(DbDialogRequest::OPEN, folder, start, preselect ? preselect : ""));
    RememberFolder(folder, start, chosen);
    return chosen;
}

std::string CFileSys::AskDialog(DbDialogRequest request) {
    // Without a dialog installed the answer is empty, just as if the user had chosen nothing.
    return m_dialog ? m_dialog(request) : std::string();
}

std::string CFileSys::StartFolder(const std::string& folder, const std::string& startPath) const {
    if (m_core->RegistryRead("LastDirDisable") == "1") return startPath;
    std::string last = m_core->RegistryRead(("LastDir\\" + folder).c_str());
    if (last.empty()) return startPath;
    // Accepts the remembered path only as the folder itself or something below it. With folder
    // "combos", "combos\x" stays, "x" becomes "combos\x", and "combosold" becomes
    // "combos\combosold" because no backslash follows the prefix. The size test keeps the index in
    // range.
    bool inFolder = StrEqualNoCase(last, folder) ||
                    (last.size() > folder.size() && StrEqualNoCase(last.substr(0, folder.size()), folder) &&
                     last[folder.size()] == '\\');
    return inFolder ? last : folder + "\\" + last;
}

void CFileSys::RememberFolder(const std::string& folder, const std::string& start, const std::string& chosen) const {
    if (chosen.empty() || m_core->RegistryRead("LastDirDisable") == "1") return;
    std::string parent = PathParentFolder(chosen.c_str());
    // Written only when the user moved away from the start folder, which spares a write for each
    // repeated choice.
    if (!StrEqualNoCase(parent, start)) m_core->RegistryWrite(("LastDir\\" + folder).c_str(), parent);
}

// A file picked here counts as a user open, so FileOpen logs it as one and records it as the last
// one used.
CFileObj* CFileSys::OpenByDialog(const char* folder, const char* preselect, int flags) {
    if (!Store()) return nullptr;
    CoreBusyScope busy(*m_core);
    std::string chosen = ChooseFile(folder, preselect);
    return chosen.empty() ? nullptr : FileOpen(chosen.c_str(), flags | FO_USER_SESSION | FO_USER_LAST, nullptr);
}

// FO_INTERNAL keeps the lookup away from the store and the bad-file map: an open file of that name
// is reused, otherwise an internal one is created, marked as clone and temporary.
CFileObj* CFileSys::OpenByRefName(const char* name) {
    if (!name || !*name) return nullptr;
    return FileOpen(name, FO_USER_SESSION | FO_INTERNAL | FO_CLONE_MARK | FO_TEMPORARY | FO_REUSE, nullptr);
}

CFileObj* CFileSys::CloneFile(CFileObj* source, const std::string& fullName, int flags) {
    return CSubObj::CloneAs(source, fullName, flags | OBJC_FROM_LOAD);
}

// ---- The register of open files ----------------------------------------------------------

void CFileSys::AddFile(CFileObj* file) {
    if (!file) return;
    std::string key = StrToLower(file->GetFullName());
    if (key.empty()) return;
    // Adding a registered file again is normal, since loading and finishing both do it. The log
    // line is written only for a new key and the open order takes no duplicate.
    if (!m_files.PLookup(key))
        LogHist("<!-- AddFile: file='" + LogCommentText(file->GetFullName()) + "'. -->\n");
    m_files.SetAt(key, file);
    // Keeps the key used now, so RemoveFile can find the entry even after the file's full name has
    // changed.
    m_names.SetAt(file, key);
    bool listed = false;
    for (CFileObj* entry : m_openOrder) listed = listed || entry == file;
    // The open order leaves out types the user has no access to, so it can be shorter than
    // m_files.
    if (!listed && AccessLevelOf(file->GetName(), kAccessKindObjType) > 0) m_openOrder.Add(file);
}

// Only takes the file out of the register; deleting it is left to the caller. The result tells
// whether a name entry was removed.
bool CFileSys::RemoveFile(CFileObj* file) {
    const std::string* registered = m_names.PLookup(file);
    std::string key = registered ? *registered : StrToLower(file ? file->GetFullName() : std::string());
    bool found = false;
    CFileObj* const* entry = m_files.PLookup(key);
    // Another file may have taken over the key, and its entry must stay.
    if (entry && *entry == file) found = m_files.RemoveKey(key);
    m_names.RemoveKey(file);
    for (int i = 0; i < m_openOrder.GetSize(); ++i) {
        if (m_openOrder[i] == file) {
            m_openOrder.RemoveAt(i);
            break;
        }
    }
    return found;
}

CFileObj* CFileSys::FindOpenFile(const char* fullName) const {
    if (!fullName) return nullptr;
    CFileObj* const* file = m_files.PLookup(StrToLower(fullName));
    return file ? *file : nullptr;
}

// Start with kBeforeStartPosition and call until null comes back. Files come in the order of the
// map, not in the order of opening.
CFileObj* CFileSys::GetNextOpenFile(POSITION& pos) const {
    if (pos == kBeforeStartPosition) pos = m_files.GetStartPosition();
    if (!pos) return nullptr;
    std::string key;
    CFileObj* file = nullptr;
    m_files.GetNextAssoc(pos, key, file);
    return file;
}

CFileObj* CFileSys::GetItem(int index) const {
    return index >= 0 && index < m_openOrder.GetSize() ? m_openOrder[index] : nullptr;
}

bool CFileSys::IsRegistered(const CFileObj* file) const {
    // The const is cast away only to match the key type; the file is not changed.
    return m_names.Has(const_cast<CFileObj*>(file)) != 0;
}

// Returns a copy of the list, so the register may change while a caller walks it. A pointer in it
// can outlive its file; IsRegistered tells whether it is still held.
RArray<CFileObj*> CFileSys::OpenFiles() const {
    RArray<CFileObj*> files;
    m_files.ForEach([&](const std::string&, CFileObj* file) { files.Add(file); });
    return files;
}

// ---- The bad-file map ---------------------------------------------------------------------

bool CFileSys::IsBadFileMapEnabled() const {
    // Read anew at each call. A missing setting means disabled, and entries already mapped stay in
    // m_badFiles but have no effect meanwhile.
    const char* setting = m_core->Titles().Lookup("App.Files.BadFileMapEnabled", TITLE_SETTING);
    return setting && StrToBoolInt(setting) == 1;
}

bool CFileSys::MapBadFile(const char* badName, const char* replacement) {
    if (!badName || !*badName || !replacement || !IsBadFileMapEnabled()) return false;
    // The bad name is lower-cased for lookup and the replacement kept as given. Mapping a name
    // again overwrites its earlier replacement.
    m_badFiles.SetAt(StrToLower(badName), replacement);
    return true;
}

bool CFileSys::UnmapBadFile(const char* name) {
    if (!name || !*name || !IsBadFileMapEnabled()) return false;
    return m_badFiles.RemoveKey(StrToLower(name));
}

std::string CFileSys::BadFileReplacement(const char* name) const {
    if (!name || !*name || !IsBadFileMapEnabled()) return {};
    const std::string* replacement = m_badFiles.PLookup(StrToLower(name));
    return replacement ? *replacement : std::string();
}

// ---- The database -------------------------------------------------------------------------

void CFileSys::AttachStore(std::unique_ptr<QuelmDataStore> store, const std::string& location, int mode) {
    // The old database is closed first, which also clears the location. If attaching fails, the
    // location therefore stays empty.
    CloseDatabase();
    m_db = DbSysAttachStore(m_core, store.release(), location, mode);
    if (m_db) m_location = location;
}

void CFileSys::CloseDatabase() {
    // The database is deleted only if the database system still lists it as open; the pointer is
    // dropped either way.
    if (DbSysIsOpenDatabase(m_db)) m_db->Delete();
    m_db = nullptr;
    m_location.clear();
}

QuelmDataStore* CFileSys::Store() const {
    return m_db ? m_db->store : nullptr;
}

bool CFileSys::IsStoredObject(const char* fullName) const {
    if (!Store() || !fullName || !*fullName) return false;
    QuelmNodePtr node = DbSysOpenFile(Store(), PathFirstPart(fullName).c_str(), fullName, 1);
    // A node that is not an object does not count as stored.
    return node && node->IsObject();
}

// An open file that was renamed or made internal has a node that no save has written yet.
bool CFileSys::IsReadOnly(const char* fullName) const {
    // False when nothing is stored under the name. True for a stored name that is not open, or
    // whose open file is not marked as never stored.
    if (!IsStoredObject(fullName)) return false;
    const CFileObj* open = FindOpenFile(fullName);
    return !open || !open->IsNeverStored();
}

bool CFileSys::IsDBReadOnly() const {
    // No store counts as read-only. That test comes first because m_db may be null, and is read
    // only once a store is known.
    return !Store() || !(m_db->openFlags & DB_OPEN_WRITE) || Store()->IsReadOnly();
}

// Compares the first four characters in lower case, so "https" matches as well; an empty location
// gives false.
bool CFileSys::IsHttpDatabase() const { return m_location.compare(0, 4, "http") == 0; }

bool CFileSys::IsValid() const {
    return OrvixCore() == m_core && !m_core->HasState(DLLSTATE_CLOSING) && (m_session == 0 || m_session == 1);
}
