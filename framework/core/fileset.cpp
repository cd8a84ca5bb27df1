// Filesets: the writer (header, fileset metadata, one file element per object with its
// metadata and object XML) and the reader into an object database. Names and versions in a
// fileset come from other computers: a document of another version is refused, and every
// file name must be a sound database name inside a table of the catalog.
#include "framework/core/fileset.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "framework/catalog/file_elements.h"
#include "framework/catalog/listing.h"
#include "framework/catalog/obj_type.h"
#include "framework/core/engine.h"
#include "framework/core/file_obj.h"
#include "framework/core/file_sys.h"
#include "framework/core/obj_xml.h"
#include "framework/core/orvix_core.h"
#include "framework/database/db_sys.h"
#include "framework/database/memory_store.h"
#include "framework/util/disk_file.h"
#include "framework/util/location_text.h"
#include "framework/util/login_name.h"
#include "framework/util/mem_file.h"
#include "framework/util/message.h"
#include "framework/util/model_date.h"
#include "framework/util/notify.h"
#include "framework/util/text_helpers.h"
#include "framework/util/xml_codec.h"
#include "framework/util/xml_doc.h"

namespace {

// Equals kStoredXmlFlags, so the root element is written as Obj, the element name the readers
// below look for in each file element.
constexpr int kObjectXmlFlags = 0x28;
constexpr int kCalculatedXmlFlag = 0x100;
/// DbSysNewNode flag of a record imported from a fileset.
constexpr unsigned kImportNodeFlags = NEWNODE_SUPER_USER;
// The value of FO_QUIET without FO_REUSE. WriteFiles has already looked for an open file of the
// name, and a record that has gone missing opens nothing and raises no message.
constexpr int kOpenQuietly = 2;
// The value of CF_ASK. In DeleteFile it also closes files that nobody needs any more, such as
// those opened along with the exported object.
constexpr int kCloseOne = 1;
/// CloseFiles flags of ReadFileset: every file that may close.
constexpr int kCloseForFileset = 0x180B;
/// The fileset metadata copied from the caller's attribute text, in the order written.
/// ImportObjectXML flags of the built-in fileset: no access check, marked as clones.
constexpr int kBuiltinImportFlags = OBJXML_IMPORT_NO_ACCESS | OBJXML_IMPORT_CLONE;
// The base file must stay first, because WriteFilesetMetadata recognises it by its position in
// this array.
constexpr const char* kCallerMeta[] = {"basefile", "purpose", "locked", "owner", "group"};

// The answer is taken from the returned pointer, not from the buffer, and a null pointer gives
// empty text.
std::string Encoded(const std::string& text, int mode) {
    std::string out;
    const char* encoded = XMLEncodeInto(text.c_str(), &out, mode);
    return encoded ? encoded : "";
}

/// The first element child of a node with the name; null when none.
const CXmlNode* FirstElement(const CXmlNode* node, const char* name) {
    // A null node has no children here, so a lookup that found nothing can be passed straight in.
    for (const CXmlNode* child = node ? node->FirstChild() : nullptr; child; child = child->NextSibling())
        if (child->Type() == XML_ELEMENT_NODE && child->Name() == name) return child;
    return nullptr;
}

// A null element, a missing attribute and an empty attribute all read as empty text; callers
// cannot tell them apart and treat them alike.
std::string AttributeOf(const CXmlNode* element, const char* name) {
    const std::string* value = element ? element->GetAttribute(name) : nullptr;
    return value ? *value : std::string();
}

// Name and content are passed as plain text, since WriteFilesetTag encodes both values as it
// writes them.
void WriteMeta(std::string& out, int indent, const char* name, const std::string& content) {
    WriteFilesetTag(out, indent, FILESET_TAG_EMPTY | FILESET_TAG_NEWLINE, "meta", "name", name, "content", content);
}

/// Wait cursor, and the engine's own status texts held back, for the length of an export.
class ExportScope {
public:
    // The engine's texts are locked only when the engine is running and nobody else holds the
    // lock. m_lockMessages records that this scope took it, so a lock that was already there is
    // not released here.
    explicit ExportScope(COrvixCore& core) : m_core(core) {
        m_core.NotifyBusyBegin();
        CEngine& engine = m_core.Engine();
        m_lockMessages = !engine.IsShutDown() && engine.MessageLock() == 0;
        if (m_lockMessages) m_core.SetStatusText("#LOCK_ENGINE_MESSAGES", 0);
    }
    // Runs on every way out of ExportFileset, exceptions included, so the busy cursor and the
    // message lock cannot outlive an export.
    ~ExportScope() {
        UnlockMessages();
        m_core.NotifyBusyEnd();
    }
    /// Lets the engine's status texts through again (once).
    void UnlockMessages() {
        // Clearing the flag makes a second call do nothing: ExportFileset unlocks early and the
        // destructor calls this again.
        if (m_lockMessages) m_core.SetStatusText("#UNLOCK_ENGINE_MESSAGES", 0);
        m_lockMessages = false;
    }
    ExportScope(const ExportScope&) = delete;
    ExportScope& operator=(const ExportScope&) = delete;

private:
    COrvixCore& m_core;
    bool m_lockMessages = false;
};

/// Fileset metadata; returns the basefile value (empty when none was written).
std::string WriteFilesetMetadata(std::string& out, COrvixCore& core, int flags, const char* attributes) {
    WriteFilesetTag(out, 1, FILESET_TAG_NEWLINE, "metadata");
    if (const char* date = OleDateNowText(3); date && *date) WriteMeta(out, 2, "date", date);
    WriteMeta(out, 2, "generator", "Erovan2 " + core.ProgramVersion());
    if (const std::string author = LoginName(); !author.empty()) WriteMeta(out, 2, "author", author);
    // Either flag is enough for "true": the bitwise test binds tighter than the conditional
    // operator.
    WriteMeta(out, 2, "hasdata", flags & (FILESET_OBJECT_XML | FILESET_HAS_DATA) ? "true" : "false");
    std::string baseFile;
    for (const char* name : kCallerMeta) {
        std::string value = XmlStringGetAttribute(attributes, name);
        // Empty and one-character values are left out: a value of "x" is skipped, "xy" is written.
        if (value.size() <= 1) continue;
        WriteMeta(out, 2, name, value);
        // This compares pointers, not text. It works because name is taken from the same array,
        // and it would fail for an equal string from elsewhere.
        if (name == kCallerMeta[0]) baseFile = value;
    }
    WriteFilesetTag(out, 1, FILESET_TAG_END | FILESET_TAG_NEWLINE, "metadata");
    return baseFile;
}

/// The names the files element lists: the base file and its dependents, or the open files.
std::vector<std::string> FilesToWrite(CFileSys& files, int flags, const std::string& baseFile) {
    std::vector<std::string> names;
    // FILESET_DEPENDENTS takes precedence: when it is set, the open files are not listed even if
    // FILESET_OPEN_FILES is set too. Without a base file the list is then empty.
    if (flags & FILESET_DEPENDENTS) {
        // The base file and the stored objects it needs, each after those it refers to.
        CStringArray dependents;
        // Passing true reads the XML of open objects, so references that have not been saved yet
        // are followed as well.
        if (!baseFile.empty()) CollectFileDependencyList(baseFile.c_str(), true, dependents);
        names.assign(dependents.begin(), dependents.end());
        return names;
    }
    for (int i = 0; i < files.GetItemCount(); ++i)
        if (CFileObj* file = files.GetItem(i)) names.push_back(file->GetFullName());
    // Sorting by name makes the output independent of the order in which the files were opened.
    // The comparison is by character code, so upper case comes before lower case.
    std::sort(names.begin(), names.end());
    return names;
}

void WriteFiles(std::string& out, CFileSys& files, int flags, const std::string& baseFile) {
    // A location's user name and password stay out of the file.
    WriteFilesetTag(out, 1, FILESET_TAG_NEWLINE, "files", "source",
                    LocationWithoutCredentials(files.DatabaseLocation()));
    int written = 0;
    // FILESET_METADATA concerns the whole fileset and is used up by ExportFileset; metadata of a
    // single file depends on FILESET_FILE_METADATA.
    const int fileFlags = flags & ~FILESET_METADATA;
    // The names are a finished copy, so opening and closing files inside the loop does not disturb
    // the iteration.
    for (const std::string& name : FilesToWrite(files, flags, baseFile)) {
        // An open file is preferred to its stored record, so the export holds its current state,
        // unsaved changes included.
        if (CFileObj* open = files.FindOpenFile(StrToLower(name).c_str())) {
            written += WriteFilesetFile(out, open, fileFlags);
        } else if (files.IsStoredObject(name.c_str())) {
            // A stored object is opened only for as long as it takes to write it and is closed
            // again below, whether or not writing succeeded. If it does not open, it is skipped
            // and not counted.
            CFileObj* stored = files.FileOpen(name.c_str(), kOpenQuietly, nullptr);
            if (!stored) continue;
            written += WriteFilesetFile(out, stored, fileFlags);
            files.DeleteFile(stored, kCloseOne);
        }
    }
    // The count includes only elements really written, so the note also appears when names were
    // listed but none of them could be exported.
    if (written == 0) WriteFilesetNoFiles(out);
    WriteFilesetTag(out, 1, FILESET_TAG_END | FILESET_TAG_NEWLINE, "files");
}

void WriteFileMetadata(std::string& out, CFileObj& file) {
    WriteFilesetTag(out, 3, FILESET_TAG_NEWLINE, "metadata");
    // The four state entries are written only when they are true; a missing entry means false.
    if (file.IsNeverStored()) WriteMeta(out, 4, "memory", "true");
    if (file.IsTemporary()) WriteMeta(out, 4, "temporary", "true");
    if (file.IsClone()) WriteMeta(out, 4, "internal", "true");
    if (file.GetModified()) WriteMeta(out, 4, "modified", "true");
    // Without a core or an open database there is no owner information, and the four entries below
    // are left out.
    QuelmDataStore* store = file.GetCore() ? file.GetCore()->FileSys().Store() : nullptr;
    DbUserInfo user;
    // The store keeps user information under the encoded name, the same key ImportFilesetFileToDb
    // uses when it sets it.
    if (store && store->GetUserInfo(DbEncodeName(file.GetFullName().c_str()), user)) {
        // The owner is encoded twice, here with the object codec and again as attribute text in
        // WriteFilesetTag; the other three get only the second encoding.
        WriteMeta(out, 4, "owner", Encoded(user.owner, XML_CODEC_OBJECT));
        WriteMeta(out, 4, "group", user.group);
        WriteMeta(out, 4, "perms", user.perms);
        WriteMeta(out, 4, "date", user.date);
    }
    WriteFilesetTag(out, 2, FILESET_TAG_END | FILESET_TAG_NEWLINE, "metadata");
}

/// The object's XML as a fileset holds it: the object entities written out, apostrophes in
/// the form the object reader keeps through the parser.
std::string FileObjectXml(CFileObj& file, int flags) {
    RMemFile memory(1024);
    {
        // The inner block limits the update lock to the writing of the XML; the text replacements
        // below run after it is released.
        CEngineUpdateLock lock(file.CoreEngine());
        file.WriteXml(&memory, kObjectXmlFlags | (flags & FILESET_CALCULATED ? kCalculatedXmlFlag : 0));
    }
    std::string text = memory.GetString();
    // XML itself defines only the entities amp, lt, gt, apos and quot, so und and per are replaced
    // by their characters: "a&und;b" becomes "a_b". The apostrophe entity is one a parser would
    // resolve, so it is turned into "$apos;", which passes through as ordinary text.
    StrReplace(text, "&und;", "_");
    StrReplace(text, "&per;", "%");
    StrReplace(text, "&apos;", "$apos;");
    return text;
}

// ---- Reading into a database ----------------------------------------------------------

/// The part of a version text before its first dot is the number 1.
bool IsVersionOne(const std::string& version) {
    // "1.0" and "1.7" give "1" and pass. "1" has no dot and is taken whole. "10.2" gives "10" and
    // is refused, as is an empty version.
    return version.substr(0, version.find('.')) == "1";
}

/// A fileset metadata value under the database's information key.
void StoreInfo(QuelmDataStore& database, const std::string& name, const std::string& content) {
    if (StrEqualNoCase(name, "comment")) {
        database.SetInfo("info", content);
    } else if (StrEqualNoCase(name, "date")) {
        // A date that does not parse is kept as written rather than lost.
        double when = OleDateParse(content.c_str());
        const char* text = when != 0 ? OleDateText(when, 0) : nullptr;
        database.SetInfo("date", text && *text ? text : content);
    } else if (name != "#VERSION_SQLITE") {
        // Names other than comment and date become keys after object encoding. "#VERSION_SQLITE"
        // is dropped, and unlike the two names above it is matched with its exact case.
        database.SetInfo(Encoded(name, XML_CODEC_OBJECT), content);
    }
}

// Only metadata elements directly below the fileset are read, so the metadata inside a file
// element never ends up in the database information.
void StoreMetadata(const CXmlNode& fileset, QuelmDataStore& database) {
    for (const CXmlNode* metadata = fileset.FirstChild(); metadata; metadata = metadata->NextSibling()) {
        if (metadata->Type() != XML_ELEMENT_NODE || metadata->Name() != "metadata") continue;
        for (const CXmlNode* meta = metadata->FirstChild(); meta; meta = meta->NextSibling()) {
            if (meta->Type() != XML_ELEMENT_NODE || meta->Name() != "meta") continue;
            std::string name = AttributeOf(meta, "name");
            std::string content = AttributeOf(meta, "content");
            // An entry needs both a name and a content; an empty content does not reach the
            // database.
            if (!name.empty() && !content.empty()) StoreInfo(database, name, content);
        }
    }
}

/// The type of a file name from a fileset: the type whose table is the name's first part,
/// for a sound database name only; null (with a message) otherwise.
CObjType* FilesetNameType(const std::string& fullName) {
    CObjType* type = nullptr;
    // At least one backslash is required, so a bare folder name is refused even when a type has
    // that folder.
    if (DbSysNameValid(fullName.c_str()) && fullName.find('\\') != std::string::npos) {
        type = ObjTypeFindByFolder(PathFirstPart(fullName.c_str()));
        // A type without a table has nowhere to store a record and is treated like an unknown one.
        if (type && type->GetTable().empty()) type = nullptr;
    }
    // The message is given here, so callers only test for null.
    if (!type) AppMessageBox("ERR_FILESET_BAD_NAME", fullName.c_str(), nullptr, 0, 0);
    return type;
}

bool ImportFilesetFileToDb(const CXmlNode& file, QuelmDataStore& database) {
    try {
        std::string fullName = AttributeOf(&file, "name");
        if (fullName.empty()) return false;
        CObjType* type = FilesetNameType(fullName);
        // The type is registered before its record is written, and also for a file element that
        // carries no object.
        if (!type || !database.AddType(type->GetTable())) return false;
        DbUserInfo user;
        if (const CXmlNode* metadata = FirstElement(&file, "metadata")) {
            for (const CXmlNode* meta = metadata->FirstChild(); meta; meta = meta->NextSibling()) {
                if (meta->Type() != XML_ELEMENT_NODE || meta->Name() != "meta") continue;
                std::string name = AttributeOf(meta, "name");
                std::string content = AttributeOf(meta, "content");
                if (name == "owner") user.owner = content;
                else if (name == "group") user.group = content;
                else if (name == "perms") user.perms = content;
                else if (name == "date") user.date = content;
            }
        }
        const CXmlNode* object = FirstElement(&file, "Obj");
        // A file element without an object counts as imported, because an export without
        // FILESET_OBJECT_XML writes such elements. Its user information is not stored, as there is
        // no record for it to belong to.
        if (!object) return true;
        std::string text;
        // The whole Obj element, root included, is turned back into text and becomes the record; 0
        // means success.
        if (XML_SaveToString(object, text) != 0) return false;
        QuelmNodePtr node =
            DbSysNewNode(&database, type->GetTable().c_str(), fullName.c_str(), kImportNodeFlags, text.c_str());
        if (!node) {
            AppMessageBox("ERR_FILESET_NOT_STORED", fullName.c_str(), nullptr, 0, 0);
            return false;
        }
        // Set after the record exists. Entries missing from the metadata are passed on as the
        // defaults of DbUserInfo.
        database.SetUserInfo(DbEncodeName(fullName.c_str()), user);
        return true;
    } catch (...) {
        return false;
    }
}

// The first failure ends the import. Records written before it stay in the database, and it is
// left to the caller to discard them, as ReadFileset does.
bool ImportFilesetFilesToDb(const CXmlNode& files, QuelmDataStore& database) {
    for (const CXmlNode* file = files.FirstChild(); file; file = file->NextSibling()) {
        if (file->Type() != XML_ELEMENT_NODE || file->Name() != "file") continue;
        if (!ImportFilesetFileToDb(*file, database)) return false;
    }
    return true;
}

/// The first fileset element of a document; null when there is none.
const CXmlNode* FilesetElement(const CXmlDocument& document) { return FirstElement(&document, "fileset"); }

}  // namespace

void WriteFilesetTag(std::string& out, int indent, int flags, const char* name, const char* attr1,
                     const std::string& value1, const char* attr2, const std::string& value2) {
    // A negative indent is raised to 0 before the cast; cast directly, it would become a huge
    // count.
    out.append(static_cast<size_t>(std::max(indent, 0)), '\t');
    out += flags & FILESET_TAG_END ? "</" : "<";
    out += name;
    // The values are carried as pointers to avoid copying them. An attribute whose name is null or
    // empty is skipped together with its value, so one function serves tags with none, one or two
    // attributes.
    for (auto [attr, value] : {std::pair{attr1, &value1}, std::pair{attr2, &value2}}) {
        if (!attr || !*attr) continue;
        out += ' ';
        out += attr;
        out += "='";
        // Encoding is needed because the value stands between single quotes, where a raw
        // apostrophe would end it early.
        out += Encoded(*value, XML_CODEC_TEXT);
        out += '\'';
    }
    if (flags & FILESET_TAG_EMPTY) out += '/';
    out += '>';
    if (flags & FILESET_TAG_NEWLINE) out += '\n';
}

void WriteFilesetNoFiles(std::string& out) { out += "\t\t<!-- (no files) -->\n"; }

bool WriteFilesetFile(std::string& out, CFileObj* file, int flags) {
    if (!file) return false;
    try {
        // The element is built separately and appended only when complete. An exception midway
        // therefore leaves the output without a half-written file element, and the export goes on
        // with the next file.
        std::string element;
        WriteFilesetTag(element, 2, FILESET_TAG_NEWLINE, "file", "name", file->GetFullName());
        if (COrvixCore* core = file->GetCore())
            core->SetStatusText(core->Titles().Format("STR_MSG_FILESET_EXPORT", file->GetFullName().c_str(), nullptr),
                                0);
        if (flags & FILESET_FILE_METADATA) WriteFileMetadata(element, *file);
        if (flags & FILESET_OBJECT_XML) element += FileObjectXml(*file, flags) + "\n";
        WriteFilesetTag(element, 2, FILESET_TAG_END | FILESET_TAG_NEWLINE, "file");
        out += element;
        return true;
    } catch (...) {
        return false;
    }
}

bool ExportFileset(const char* path, int flags, const char* attributes) {
    COrvixCore* core = OrvixCore();
    if (!path || !*path || !core) return false;
    try {
        ExportScope scope(*core);
        std::string out =
            "<?xml version='1.0'?>\n\n<!-- Use an external DTD to validate this XML document. -->\n"
            "<!DOCTYPE fileset SYSTEM 'fileset.dtd' >\n\n";
        // The major number written here must stay one that IsVersionOne accepts, or
        // ReadFilesetDocument refuses the program's own exports.
        WriteFilesetTag(out, 0, FILESET_TAG_NEWLINE, "fileset", "version", "1.0");
        // Stays empty unless FILESET_METADATA is set, so FILESET_DEPENDENTS needs that flag and a
        // basefile attribute to find any files.
        std::string baseFile;
        if (flags & FILESET_METADATA) baseFile = WriteFilesetMetadata(out, *core, flags, attributes);
        if (flags & (FILESET_OPEN_FILES | FILESET_DEPENDENTS)) WriteFiles(out, core->FileSys(), flags, baseFile);
        out += "</fileset>\n";
        // Unlocked before the destructor would do it, so the lock is already gone when the closing
        // status text is set.
        scope.UnlockMessages();
        // The document is complete in memory before the target is touched; an exception while
        // building it leaves an existing file at the path as it was.
        bool written = DiskFileWriteAtomic(NativePath(path), out);
        if (written) core->SetStatusText("STR_MSG_FILESET_EXPORT_DONE", 0);
        return written;
    } catch (...) {
        return false;
    }
}

bool ReadFilesetDocument(const CXmlDocument& document, const std::string& path, QuelmDataStore& database) {
    const CXmlNode* fileset = FilesetElement(document);
    if (!fileset) return false;
    std::string version = AttributeOf(fileset, "version");
    // The version is checked before anything is stored, so a refused document leaves the database
    // unchanged.
    if (!IsVersionOne(version)) {
        AppMessageBox("ERR_FILESET_VERSION", path.c_str(), version.c_str(), 0, 0);
        return false;
    }
    StoreMetadata(*fileset, database);
    for (const CXmlNode* files = fileset->FirstChild(); files; files = files->NextSibling()) {
        if (files->Type() != XML_ELEMENT_NODE || files->Name() != "files") continue;
        if (!ImportFilesetFilesToDb(*files, database)) return false;
    }
    return true;
}

bool ReadFilesetFile(const char* path, QuelmDataStore* database) {
    COrvixCore* core = OrvixCore();
    // All refusals come before NotifyBusyBegin. From there on the function has a single exit, and
    // exceptions are caught, so that each begin gets its end.
    if (!path || !*path || !database || !core) return false;
    core->NotifyBusyBegin();
    bool ok = false;
    try {
        CXmlDocument document;
        if (XML_Load(&document, path, -1) != 0)
            AppMessageBox("ERR_CATALOG_LOAD_FAILURE", path, XML_ErrorText(), 0, 0);
        else
            ok = ReadFilesetDocument(document, path, *database);
    } catch (...) {
        ok = false;
    }
    core->NotifyBusyEnd();
    return ok;
}

bool ReadFileset(const char* path) {
    COrvixCore* core = OrvixCore();
    if (!path || !*path || !core) return false;
    CFileSys& files = core->FileSys();
    // 0x180B combines CF_LAZY, CF_COMBOS, CF_TEMPORARY, CF_FORCE and CF_ASK. CF_IN_USE and
    // CF_NOCLOSE are absent, so files in use or of types flagged OBJT_NOCLOSE may stay open, and
    // the count is checked next.
    files.CloseFiles(kCloseForFileset);
    if (files.GetItemCount() > 0) {
        AppMessageBox("CLOSE_OBJECTS_FIRST", nullptr, nullptr, 0, 0);
        return false;
    }
    // The fileset becomes a temporary database named after it, opened as the alternate one.
    std::string name = path;
    // For "C:\data\plant.xml" the part after the last separator is "plant.xml", and the name
    // becomes "plant". Without a separator find_last_of gives npos, which plus 1 wraps to 0, so
    // the whole path is used.
    name = PathWithoutExtension(name.substr(name.find_last_of("\\/") + 1).c_str());
    const char* temp = DiskFileTempName(name.c_str(), ".gdb");
    if (!temp) return false;
    const std::string databasePath = temp;
    // The path is served from memory before it is filled, and the same path is then given to
    // DBOpenAlternate. Every failure after this point must end the serving again.
    CMemoryStore database(MemoryDatabaseServe(databasePath));
    // The order matters: the database is opened as the alternate one only after the whole fileset
    // was read into it, so a failed read leaves the current database open.
    if (!ReadFilesetFile(path, &database) || !files.DBOpenAlternate(databasePath.c_str())) {
        MemoryDatabaseUnserve(databasePath);
        DiskFileDelete(databasePath.c_str());
        return false;
    }
    const std::string baseFile =
        files.Store() ? files.Store()->GetInfo("basefile").value_or("") : std::string();
    // FO_QUIET lets a base file that the fileset names but does not contain pass silently, and
    // FO_SHOW displays one that opens. The outcome does not change the result, as the database is
    // already open.
    if (!baseFile.empty()) files.FileOpen(baseFile.c_str(), FO_QUIET | FO_SHOW, nullptr);
    return true;
}

// Unlike ImportFilesetFileToDb, this creates file objects through ImportObjectXML and does not
// look at the name or metadata of the file element. Elements without an object are skipped. A
// failure stops the loop, and objects imported earlier remain.
bool ImportFilesetFiles(const CXmlNode* files, int flags) {
    if (!files || files->Name() != "files") return false;
    try {
        for (const CXmlNode* file = files->FirstChild(); file; file = file->NextSibling()) {
            if (file->Type() != XML_ELEMENT_NODE || file->Name() != "file") continue;
            const CXmlNode* object = FirstElement(file, "Obj");
            if (!object) continue;
            std::string text;
            if (XML_SaveToString(object, text) != 0) return false;
            CFileObj* imported = ImportObjectXML(std::string_view(text), nullptr, flags);
            if (!imported) return false;
            // Objects with "storm sequence" anywhere in their full name are not synchronised with
            // a node; the match depends on case.
            if (imported->GetFullName().find("storm sequence") == std::string::npos) imported->SyncNode();
        }
        return true;
    } catch (...) {
        return false;
    }
}

// True means that the document was loaded and has a fileset element; the results of importing its
// files do not enter into it.
bool OpenFileset(const char* path, int flags) {
    if (!path || !*path) return false;
    CXmlDocument document;
    if (XML_Load(&document, path, -1) != 0) {
        AppMessageBox("ERR_CATALOG_LOAD_FAILURE", path, XML_ErrorText(), 0, 0);
        return false;
    }
    const CXmlNode* fileset = FilesetElement(document);
    if (!fileset) return false;
    COrvixCore* core = OrvixCore();
    // Only the first metadata element is searched, and only for the base file, which is kept as a
    // session title. Without a core this step is skipped.
    if (const CXmlNode* metadata = FirstElement(fileset, "metadata"); metadata && core) {
        for (const CXmlNode* meta = metadata->FirstChild(); meta; meta = meta->NextSibling()) {
            if (meta->Type() != XML_ELEMENT_NODE || meta->Name() != "meta") continue;
            std::string content = AttributeOf(meta, "content");
            if (StrEqualNoCase(AttributeOf(meta, "name"), "basefile") && !content.empty())
                core->Titles().SetTitle("App.Files.FilesetOpen.basefile", content.c_str(), TITLE_SESSION);
        }
    }
    for (const CXmlNode* files = fileset->FirstChild(); files; files = files->NextSibling())
        if (files->Type() == XML_ELEMENT_NODE && files->Name() == "files") ImportFilesetFiles(files, flags);
    return true;
}

bool ImportBuiltinFileset() {
    CXmlDocument document;
    std::string source = std::string("res://*/") + kBuiltinFilesetResource;
    // A resource that cannot be loaded gives false without a message, unlike the files a user
    // chooses.
    if (XML_Load(&document, source.c_str(), -1) != 0) return false;
    const CXmlNode* fileset = FilesetElement(document);
    // False from the start when there is no fileset element. In the loop the import stands to the
    // left of the && operator, so later files elements are still imported after one has failed,
    // while the result stays false.
    bool ok = fileset != nullptr;
    for (const CXmlNode* files = fileset ? fileset->FirstChild() : nullptr; files; files = files->NextSibling())
        if (files->Type() == XML_ELEMENT_NODE && files->Name() == "files")
            ok = ImportFilesetFiles(files, kBuiltinImportFlags) && ok;
    return ok;
}
