// The open object database of the file system: opening, replacing and closing it, the
// commands that run the database dialogs on it, the records' owner information, the
// transaction pragmas, the object types and default files of a newly opened database, and
// the scans that collect the stored objects an object depends on through its pointers.
#include <set>

#include "framework/catalog/attr.h"
#include "framework/catalog/listing.h"
#include "framework/catalog/obj_type.h"
#include "framework/core/file_obj.h"
#include "framework/core/file_sys.h"
#include "framework/core/orvix_core.h"
#include "framework/database/db_sys.h"
#include "framework/util/disk_file.h"
#include "framework/util/exceptions.h"
#include "framework/util/location_text.h"
#include "framework/util/message.h"
#include "framework/util/orvix_thread.h"
#include "framework/util/text_helpers.h"
#include "framework/util/xml_doc.h"
#include "platform/message_box/message_box.h"

namespace {

// Options of the file dialogs (the Win32 numbers).
constexpr int OFN_OVERWRITEPROMPT = 0x2;
constexpr int OFN_HIDEREADONLY = 0x4;
constexpr int OFN_NOCHANGEDIR = 0x8;
constexpr int OFN_NOREADONLYRETURN = 0x8000;
constexpr int OFN_EXPLORER = 0x80000;
constexpr int OFN_LONGNAMES = 0x200000;
constexpr int kExploreOptions = 4;
constexpr int kCheckOptions = 1;
// Given as a location, in any letter case, this text makes DBOpen use the core's start database.
const char* const kDefaultDatabase = "#DefaultDatabase";
const char* const kMdbAccess = "GUI_MDB_ACCESS";

/// Object types whose objects live in the database: files that are saved.
bool LivesInDatabase(const CObjType& type) { return (type.GetFlags() & (OBJT_ISFILE | OBJT_NOSAVE)) == OBJT_ISFILE; }

bool EndsWithNoCase(const std::string& text, const std::string& end) {
    // The length is compared first, because the subtraction would wrap round for a text shorter
    // than the ending. For "a.mdb" and ".mdb" the comparison starts at position 1.
    return text.size() >= end.size() && StrEqualNoCase(std::string_view(text).substr(text.size() - end.size()), end);
}

}  // namespace

// ---- Opening and closing ------------------------------------------------------------------

std::string CFileSys::DataRoot() const {
    const char* root = m_core->GetPath("");
    return root ? root : "";
}

// Refuses to open over an open database: callers close the old one first, as DBOpenAlternate does.
// On success the object types are entered, the database is verified and the default files are
// ensured before the location is remembered.
bool CFileSys::DBOpen(const char* location) {
    if (!location || !*location || m_db) return false;
    const std::string where = StrEqualNoCase(location, kDefaultDatabase) ? m_core->StartDatabase() : location;
    CoreBusyScope busy(*m_core);
    // Two forms of the location are kept: the full one opens the database and goes into
    // m_location, while this one, without credentials, goes to the registry and the error message.
    const std::string shown = LocationWithoutCredentials(where);
    LogScope(&m_core->Logs(), LOG_HIST | LOG_CLOSE_AT_END, "app", "DBOpen", "file='%s'>\n",
             LogAttrText(LocationWithoutCredentials(location)).c_str());
    m_db = DbSysOpenDatabase(m_core, where.c_str(), kDbOpenReadWrite);
    if (m_db) {
        m_location = where;
        AddTypesToDB(m_db);
        // The consistency check the warning offers belongs to the database dialogs.
        DbSysVerifyDatabase(m_db);
        EnsureDefaultFiles();
        // The registry keeps no password: a location with one is asked for again.
        m_core->RegistryWrite("LastDatabase", shown);
        // A read-only database still counts as opened; the user is warned and the answer stays
        // true.
        if (IsDBReadOnly()) Message("WRN_DB_READONLY", nullptr, nullptr, 0);
        return true;
    }
    Message("ERR_DB_CANT_OPEN", shown.c_str(), nullptr, 0);
    // Runs the ordinary close even though no database was opened, so the file closing in it takes
    // place after a failed open too.
    DBClose();
    return false;
}

bool CFileSys::DBClose() {
    LogScope(&m_core->Logs(), LOG_HIST | LOG_CLOSE_AT_END, "app", "DBClose", "file='%s'>\n",
             LogAttrText(LocationWithoutCredentials(m_location)).c_str());
    // Open files go before the database does. CloseObjectsFirst answers true when closing must not
    // go on; the database then stays open and the caller gets false.
    CloseAllFiles(CF_LOG_APP | CF_TEMPORARY | CF_IN_USE | CF_NOCLOSE);
    if (CloseObjectsFirst(false)) return false;
    CloseDatabase();
    return true;
}

// The common start of the dialog commands: logs the command under the given name, closes files,
// and answers true when the command may go on. CloseObjectsFirst reports the opposite sense, hence
// the negation.
bool CFileSys::StartDbCommand(const char* element) {
    LogScope(&m_core->Logs(), LOG_HIST | LOG_CLOSE_AT_END, "user", element, ">\n");
    CloseFiles(CF_ASK | CF_FORCE | CF_TEMPORARY | CF_COMBOS | CF_LAZY);
    return !CloseObjectsFirst(true);
}

std::string CFileSys::DbFileFilter() const {
    const bool mdb = AccessLevelOf(kMdbAccess, 0) > 0;
    std::string filter = mdb ? "%1 (*.gdb;*.mdb)|*.gdb;*.mdb||" : "%1 (*.gdb)|*.gdb||";
    const char* title = m_core->Titles().Lookup("STR_DATABASE_FILES", TITLE_GET);
    // With the title "Databases" the short filter becomes "Databases (*.gdb)|*.gdb||". If the
    // title is missing, its key is shown instead, so the filter keeps its form.
    StrReplace(filter, "%1", title ? title : "STR_DATABASE_FILES");
    return filter;
}

bool CFileSys::DBOpenAlternate(const char* location) {
    if (!StartDbCommand("DBOpenAlternate")) return false;
    std::string path = location ? location : "";
    // Without a location the user is asked for one. A cancelled dialog gives an empty path and
    // ends the command while the current database is still open.
    if (path.empty()) {
        DbDialogRequest request{DbDialogRequest::OPEN_DATABASE};
        request.title = "STR_DB_OPEN_ALTERNATE";
        request.filter = DbFileFilter();
        request.defaultExt = "gdb";
        request.initialDir = DataRoot();
        request.options = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY;
        path = AskDialog(request);
        if (path.empty()) return false;
    }
    if (EndsWithNoCase(path, ".mdb") && AccessLevelOf(kMdbAccess, 0) < ACCESS_WRITE) {
        path = ConvertDesktopDatabase(path);
        if (path.empty()) return false;
    }
    // The old database is closed last, once the new path is settled, so cancelling earlier costs
    // nothing. If the close is refused, the open is not tried. If the open fails after a
    // successful close, no database is left open.
    return DBClose() && DBOpen(path.c_str());
}

// Returns the path of the database to open in place of the source. An empty text means the user
// cancelled or the conversion failed, and the caller then stops.
std::string CFileSys::ConvertDesktopDatabase(const std::string& source) {
    if (Message("WRN_CONVERT_MDB", source.c_str(), nullptr, 0, MB_OKCANCEL) != IDOK) return {};
    // The suggested target sits beside the source: plant.mdb becomes plant.gdb in the same folder.
    std::string target = PathWithoutExtension(source.c_str()) + ".gdb";
    // Yes takes the existing file as it is, without converting again; any other answer goes on to
    // ask for a target.
    if (DiskFileExists(target.c_str()) && Message("QST_GDB_FOUND", target.c_str(), nullptr, 0) == IDYES)
        return target;
    DbDialogRequest request{DbDialogRequest::SAVE_DATABASE};
    request.title = "STR_CONVERT_DATABASE_TO";
    std::string filter = "%1 (*.gdb)|*.gdb||";
    const char* title = m_core->Titles().Lookup("STR_DATABASE_FILES", TITLE_GET);
    StrReplace(filter, "%1", title ? title : "STR_DATABASE_FILES");
    request.filter = filter;
    request.defaultExt = "gdb";
    // Leaves the bare file name. When there is no separator, find_last_of gives npos, and adding 1
    // wraps to 0, so the whole text is kept.
    request.preselect = target.substr(target.find_last_of("/\\") + 1);
    request.initialDir = DataRoot();
    request.options = OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_NOREADONLYRETURN | OFN_EXPLORER | OFN_LONGNAMES;
    target = AskDialog(request);
    if (target.empty() || !DbSysConvert(m_core, source.c_str(), target.c_str())) return {};
    return target;
}

// ---- Commands on the open database -----------------------------------------------------------

void CFileSys::DBCheck() {
    // This comes before the check for an open database, so files are closed even when the command
    // then ends with the error message.
    if (!StartDbCommand("DBCheck")) return;
    if (!Store()) {
        Message("ERR_DB_NONE_OPEN", nullptr, nullptr, 0);
        return;
    }
    DbDialogRequest request{DbDialogRequest::CHECK};
    request.options = kCheckOptions;
    AskDialog(request);
}

void CFileSys::CompareDatabases() {
    if (!Store()) {
        Message("ERR_DB_NONE_OPEN", nullptr, nullptr, 0);
        return;
    }
    // Two dialogs in a row: the first picks the other database, the second compares it with the
    // open one. Unlike DBCheck and DBRearrange, this command does not go through StartDbCommand,
    // so it closes no files itself.
    DbDialogRequest request{DbDialogRequest::OPEN_DATABASE};
    request.title = "STR_TITLE_TEMPLATE_COMPARE";
    request.filter = DbFileFilter();
    request.defaultExt = "gdb";
    request.initialDir = DataRoot();
    request.options = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    std::string other = AskDialog(request);
    if (other.empty()) return;
    DbDialogRequest compare{DbDialogRequest::COMPARE};
    compare.location = other;
    AskDialog(compare);
}

void CFileSys::DBRearrange() {
    if (!StartDbCommand("DBRearrange")) return;
    if (!Store()) {
        Message("ERR_DB_NONE_OPEN", nullptr, nullptr, 0);
        return;
    }
    DbDialogRequest request{DbDialogRequest::EXPLORE};
    request.startFolder = "\\";
    request.options = kExploreOptions;
    // The dialog gets the tables of those database types the user may at least read; types kept
    // out of the database are left out.
    for (CObjType* type : ObjTypes())
        if (type && LivesInDatabase(*type) &&
            AccessLevelOf(type->GetName(), kAccessKindObjType) >= ACCESS_READ)
            request.folders.push_back(type->GetTable());
    AskDialog(request);
    if (!IsBadFileMapEnabled()) return;
    // Objects may have been moved or deleted in the dialog, so an entry goes when its bad name or
    // its replacement is no longer stored. The names are gathered first because removing them
    // inside ForEach would change the map during its walk.
    CStringArray gone;
    m_badFiles.ForEach([&](const std::string& bad, const std::string& replacement) {
        if (!IsStoredObject(bad.c_str()) || !IsStoredObject(replacement.c_str())) gone.Add(bad);
    });
    for (const std::string& bad : gone) m_badFiles.RemoveKey(bad);
}

void CFileSys::ImportE2DB(const char* location) {
    // Checked before the location, so without a database the user sees the message even when the
    // location is empty; an empty location alone ends the call silently.
    if (!Store()) {
        Message("ERR_DB_NONE_OPEN", nullptr, nullptr, 0);
        return;
    }
    if (!location || !*location) return;
    LogScope(&m_core->Logs(), LOG_HIST | LOG_CLOSE_AT_END, "user", "ImportE2DB", "file='%s'>\n",
             LogAttrText(LocationWithoutCredentials(location)).c_str());
    DbDialogRequest request{DbDialogRequest::IMPORT};
    request.location = location;
    AskDialog(request);
}

// ---- Records, pragmas, types --------------------------------------------------------------

const char* CFileSys::GetUserInfo(const char* fullName, int kind) {
    // Null covers several cases: no database, no name, an object that is not stored, a failed
    // lookup, or a kind out of range.
    if (!Store() || !fullName || !IsStoredObject(fullName)) return nullptr;
    DbUserInfo info;
    if (!DbSysGetUserInfo(Store(), fullName, info)) return nullptr;
    // The order must follow the USERINFO_ numbers, since kind - 1 is the index: kind 1 gives the
    // owner and kind 4 the date.
    const std::string* fields[] = {&info.owner, &info.group, &info.perms, &info.date};
    if (kind < USERINFO_OWNER || kind > USERINFO_DATE) return nullptr;
    // The text is moved out of the local record, which ends with this call. The slot is shared by
    // the calls made here, so a later one may overwrite it; a caller who needs the value longer
    // should copy it.
    std::string& slot = ThreadGetString("CFileSys::GetUserInfo");
    slot = *fields[kind - 1];
    return slot.c_str();
}

// 0 stands for a missing or closed store and for an unknown code; otherwise the store's own answer
// is passed on. Beginning and ending a transaction are separate calls, so the caller has to pair
// them.
int CFileSys::Pragma(unsigned code) {
    if (!Store() || !Store()->IsOpen()) return 0;
    switch (code) {
        case PRAGMA_SYNC_ON:
            return Store()->SetSynchronous(true);
        case PRAGMA_SYNC_OFF:
            return Store()->SetSynchronous(false);
        case PRAGMA_BEGIN_TRANSACTION:
            return Store()->ExecSql("BEGIN TRANSACTION;");
        case PRAGMA_END_TRANSACTION:
            return Store()->ExecSql("END TRANSACTION;");
        case PRAGMA_END_COPY:
            Store()->EndCopy();
            // The answer is a fixed 1, so it says nothing about how the copy ended.
            return 1;
        default: return 0;
    }
}

// The answer is true whatever happens to the single entries, so it cannot be used to tell whether
// a type was entered.
bool CFileSys::AddTypesToDB(CDbSystem* db) {
    for (CObjType* type : ObjTypes())
        if (type && LivesInDatabase(*type))
            DbSysEnterType(db, type->GetTable().c_str(), type->GetName().c_str());
    return true;
}

void CFileSys::EnsureDefaultFiles() {
    // The object name is the type's table, a backslash and "default": a table named Pump gives
    // Pump\default.
    for (CObjType* type : ObjTypes())
        if (type && LivesInDatabase(*type)) EnsureDefaultFile((type->GetTable() + "\\default").c_str());
}

// ---- Dependency scans ---------------------------------------------------------------------

namespace {

/// The XML of an object: the open object's own with useOpen, else its stored record's data.
bool ReadObjectText(CFileSys& files, const std::string& name, bool useOpen, std::string& text) {
    // An open object is read from memory, so its current content counts rather than its record. If
    // its XML cannot be had or is empty, the read fails; it does not fall back to the stored data.
    CFileObj* open = useOpen ? files.FindOpenFile(name.c_str()) : nullptr;
    if (open) return open->GetXMLString(text) && !text.empty();
    return DbSysFindData(files.Store(), name.c_str(), text) && !text.empty();
}

/// The text prepared as the object reader prepares it, parsed; the "Obj" element, or null.
CXmlNode* ParseObject(CXmlDocument& document, std::string text) {
    // "&und;" and "&per;" are not entities XML defines, so they are replaced before parsing.
    // "&apos;" is one, and it is changed so that the parser does not turn it into a plain
    // apostrophe. The text is taken by value because it is edited here.
    StrReplace(text, "&und;", "_");
    StrReplace(text, "&per;", "%");
    StrReplace(text, "&apos;", "$apos;");
    if (XML_ParseBuffer(&document, text.data(), static_cast<int>(text.size())) != 0) return nullptr;
    for (CXmlNode* child = document.FirstChild(); child; child = child->NextSibling())
        if (child->Type() == XML_ELEMENT_NODE && child->Name() == "Obj") return child;
    return nullptr;
}

bool HoldsReferences(const std::string& tag) { return tag == "ObR" || tag == "Ovr"; }

/// The full names an element's object pointers name, in document order. Parameters of
/// other kinds are skipped with all they hold.
void CollectReferences(CXmlNode* element, CStringArray& names) {
    const std::string& tag = element->Name();
    // A tag that NameIndex knows ends the descent unless it is ObR, Ovr or SbR. An SbR is entered
    // for what it holds, but its own Data is not read as references, because HoldsReferences
    // leaves it out.
    if (NameIndex(tag.c_str()) && !HoldsReferences(tag) && tag != "SbR") return;
    CXmlNode* parent = element->Parent();
    if (tag == "Data" && parent && HoldsReferences(parent->Name())) {
        const char* text = XML_GetChildText(element);
        std::string items = text ? text : "";  // copied: the next lookup reuses the scratch text
        const char* typeName = XML_GetChildTextByName(parent, "Type");
        CObjType* type = typeName ? ObjTypeFindByName(typeName) : nullptr;
        StrReplace(items, "KORVEL", "MODVEG");
        CStringArray decoded;
        // The items are names without a folder, and the type supplies its table: for a table Pump,
        // the items A and B give Pump\A and Pump\B. With an unknown type or no items nothing is
        // added, and the walk goes on.
        if (type && !items.empty() && StrListDecode(items.c_str(), decoded))
            for (const std::string& item : decoded)
                if (!item.empty()) names.Add(type->GetTable() + "\\" + item);
    }
    for (CXmlNode* child = element->FirstChild(); child; child = child->NextSibling())
        if (child->Type() == XML_ELEMENT_NODE) CollectReferences(child, names);
}

/// The references of an object that lead to stored or open objects; false when its text
/// cannot be read or parsed.
bool ReferencesOf(CFileSys& files, const std::string& name, bool useOpen, CStringArray& targets) {
    std::string text;
    if (!ReadObjectText(files, name, useOpen, text)) return false;
    CXmlDocument document;
    CXmlNode* object = ParseObject(document, text);
    if (!object) return false;
    CStringArray names;
    try {
        CollectReferences(object, names);
    } catch (const CE2Exception&) {  // an unclosed quoted item
        return false;
    }
    // References to objects neither stored nor open are dropped here, so a dangling name does not
    // make the whole scan fail.
    for (const std::string& target : names)
        if (files.IsStoredObject(target.c_str()) || files.FindOpenFile(target.c_str())) targets.Add(target);
    return true;
}

/// The ordered scan, each object listed after (or, objectFirst, before) those it refers to;
/// scanning holds the names whose scan is under way, so a reference back to one of them (a
/// cycle) is not followed again.
bool ScanInOrder(CFileSys& files, const std::string& name, bool useOpen, CStringArray& list,
                 std::set<std::string>& scanning, bool objectFirst) {
    // A name already listed counts as done, including one the caller put in the list beforehand.
    // If A refers to B and C, and B to C, the list becomes C, B, A, or with objectFirst A, B, C.
    if (StrArrayFind(list, name) >= 0 || scanning.count(name)) return true;
    CStringArray targets;
    if (!ReferencesOf(files, name, useOpen, targets)) return false;
    // Entered before the references are followed, so a cycle ends: with A and B referring to each
    // other, the scan of B meets A here and returns, giving B, A.
    scanning.insert(name);
    if (objectFirst) list.Add(name);
    // One unreadable object ends the whole scan with false; the names listed up to then stay in
    // the list.
    for (const std::string& target : targets)
        if (!ScanInOrder(files, target, useOpen, list, scanning, objectFirst)) return false;
    scanning.erase(name);
    if (!objectFirst) list.Add(name);
    return true;
}

}  // namespace

bool CollectFileDependencyList(const char* fullName, bool useOpen, CStringArray& list, bool objectFirst) {
    COrvixCore* core = OrvixCore();
    if (!core || !fullName || !*fullName) return false;
    std::set<std::string> scanning;
    // The object itself is part of the result. The list is not emptied first, so names already in
    // it are kept and not scanned again.
    return ScanInOrder(core->FileSys(), fullName, useOpen, list, scanning, objectFirst);
}

// Collects the same kind of closure without an order, using a work list instead of recursion, and
// reads open objects in place of their records. The starting object ends up in the set too.
bool CollectFileDependencies(const char* fullName, CSetEx<std::string>& found) {
    COrvixCore* core = OrvixCore();
    if (!core || !fullName || !*fullName) return false;
    CFileSys& files = core->FileSys();
    CStringArray work;
    work.Add(fullName);
    while (!work.IsEmpty()) {
        std::string name = StrArrayPop(work);
        CStringArray targets;
        // On failure the set keeps what was found so far, so its content is complete just when the
        // answer is true.
        if (!ReferencesOf(files, name, true, targets)) return false;
        // Added before its targets are checked, so an object that refers to itself is not queued
        // again.
        found.Add(name);
        for (const std::string& target : targets)
            if (!found.Has(target) && StrArrayFind(work, target) < 0) work.Add(target);
    }
    return true;
}
