// Object XML: the writer of an object's element (root children, the attributes that differ
// from the catalog sorted by name, the promoted parameters of a sub-object written alone),
// the readers of object XML text, of an object's element and of one attribute element, the
// reader of management skeletons, the export of an object to a file and the import of an
// object from a file or a text. Text from outside is read into a scratch object, so a
// document that fails leaves the object as it was.
#include "framework/core/obj_xml.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/attr_catalog.h"
#include "framework/catalog/attr_factory.h"
#include "framework/catalog/catalog_loader.h"
#include "framework/catalog/error_reports.h"
#include "framework/catalog/file_elements.h"
#include "framework/catalog/listing.h"
#include "framework/catalog/obj_type.h"
#include "framework/catalog/science_changes.h"
#include "framework/core/engine.h"
#include "framework/core/file_obj.h"
#include "framework/core/file_sys.h"
#include "framework/core/obj_load.h"
#include "framework/core/orvix_core.h"
#include "framework/core/sub_obj.h"
#include "framework/database/db_sys.h"
#include "framework/util/disk_file.h"
#include "framework/util/exceptions.h"
#include "framework/util/mem_file.h"
#include "framework/util/message.h"
#include "framework/util/notify.h"
#include "framework/util/text_helpers.h"
#include "framework/util/titles.h"
#include "framework/util/xml_codec.h"
#include "framework/util/xml_doc.h"

namespace {

constexpr int kRootFlag = 0x20;
constexpr int kOwnTagsFlag = 0x40;
constexpr int kDoctypeFlag = 0x80;
constexpr int kHeaderFlag = 0x200;
constexpr int kReadObjFlag = 0x8;
constexpr int kStoredFlags = 0x28;
/// GetAttr flags of the reader: this object only, find only, quietly, unbound.
constexpr int kFindHeld = 0x5C;
/// GetAttr flags of the owner-chain questions: ask the owner, quietly, without binding.
constexpr int kFindInOwners = 0xA4;
constexpr int kFindBoundInOwners = 0xA6;
constexpr const char* kDefaultHomePage = "https://erovan2.org";

int g_writeDepth = 0;

struct WriteDepthScope {
    WriteDepthScope() { ++g_writeDepth; }
    ~WriteDepthScope() { --g_writeDepth; }
};

/// The object-load bracket around a read, closed on every exit.
class LoadScope {
public:
    explicit LoadScope(CSubObj* object) : m_object(object), m_open(LoadBracketBegin(object) == 1) {}
    ~LoadScope() {
        if (!m_open) return;
        // A scratch object ends like a file its reader finishes: the clean-up functions run
        // on the object its contents move to.
        if (m_object->IsSet(OBJ_SCRATCH))
            LoadBracketEndEx(m_object, 8);
        else
            LoadBracketEnd(m_object);
    }
    bool IsOpen() const { return m_open; }

private:
    CSubObj* m_object;
    bool m_open;
};

void WriteText(CFile& file, const std::string& text) { file.Write(text.data(), text.size()); }

std::string EncodeObject(const std::string& text) {
    std::string encoded;
    const char* out = XMLEncodeInto(text.c_str(), &encoded, XML_CODEC_OBJECT);
    return out ? out : "";
}

void WriteHeader(CFile& file) {
    std::string page = AppTitle("App.HomePage", TITLE_SETTING);
    if (page.empty()) page = kDefaultHomePage;
    WriteText(file, "<?xml version='1.0'?>\n<!-- Erovan2 file data. See [" + page +
                        "]. -->\n<!-- Use external DTD 'data.dtd' to validate this document. -->\n");
}

void WriteDoctype(CFile& file) {
    WriteText(file,
              "<!DOCTYPE Obj\n[\n <!ENTITY und '&#x5F;'><!-- '_' -->\n <!ENTITY per '&#x25;'><!-- '%' -->\n] >\n");
}

/// Sorts by name, ascending, ignoring ASCII case; equal names keep their order.
void SortByName(RArray<CAttr*>& attrs) {
    std::vector<CAttr*> sorted(attrs.begin(), attrs.end());
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](CAttr* a, CAttr* b) { return StrCompareNoCase(a->GetName(), b->GetName()) < 0; });
    attrs.RemoveAll();
    for (CAttr* attr : sorted) attrs.Add(attr);
}

void WriteAttrs(CFile& file, RArray<CAttr*>& attrs, int flags) {
    SortByName(attrs);
    for (CAttr* attr : attrs) {
        WriteText(file, "\r\n");
        attr->WriteXml(file, flags);
    }
}

/// The tags of attribute elements the reader passes on ("Int" is the older tag of integral
/// numbers).
bool IsAttrTag(const std::string& tag) {
    static const char* const tags[] = {"Flt", "Bol", "ObR", "Str", "Bit", "Dte", "Lst",
                                       "SbR", "Pic", "Rmt", "Ovr", "Int"};
    for (const char* t : tags)
        if (tag == t) return true;
    return false;
}

/// The first element child of a node with the name; null when none.
CXmlNode* FirstElement(const CXmlNode* node, const char* name) {
    for (CXmlNode* child = node ? node->FirstChild() : nullptr; child; child = child->NextSibling())
        if (child->Type() == XML_ELEMENT_NODE && child->Name() == name) return child;
    return nullptr;
}

/// A value of a skeleton element: its attribute of the name, else the text of its child
/// element of that name (the form skeletons are written in); none when it has neither.
std::optional<std::string> SkeletonValue(const CXmlNode* element, const char* name) {
    if (const std::string* value = element->GetAttribute(name)) return *value;
    if (!FirstElement(element, name)) return std::nullopt;
    const char* text = XML_GetChildTextByName(element, name);
    return std::string(text ? text : "");
}

/// The object's name in messages: its file's full name, else its title.
std::string DisplayName(CSubObj& object) {
    CSubObj* file = object.GetFile();
    return file ? file->GetFilename() : object.GetTitle();
}

/// Stored records carry "&und;" and "&per;" without a DOCTYPE that declares them; apostrophes
/// stay encoded through the parser so that quoted items still split.
std::string PrepareText(const std::string& text) {
    std::string prepared = text;
    bool objectEntities = prepared.find("&und;") != std::string::npos || prepared.find("&per;") != std::string::npos;
    if (objectEntities && prepared.find("<!DOCTYPE") == std::string::npos) {
        StrReplace(prepared, "&und;", "_");
        StrReplace(prepared, "&per;", "%");
    }
    StrReplace(prepared, "&apos;", "$apos;");
    return prepared;
}

/// Removes every entry of the object's map that holds the attribute, under whatever name.
void ForgetEntries(CSubObj& object, const CAttr* attr) {
    CStringArray keys;
    object.Attrs().ForEach([&](const std::string& key, CAttr* value) {
        if (value == attr) keys.Add(key);
    });
    for (const std::string& key : keys) object.Attrs().RemoveKey(key);
}

/// A read attribute that an attribute already held takes over: the held one gets its
/// contents and its place in the map, the read one goes (also when the copy fails). The
/// attribute that stays.
CAttr* MergeIntoHeld(CSubObj& object, CAttr* read, CAttr* held) {
    if (!held || held == read) return read;
    std::unique_ptr<CAttr> owned(read);
    read->ForgetFn();
    ForgetEntries(object, read);
    object.Attrs().SetAt(held->GetName(), held);
    held->CopyFrom(read, false);
    return held;
}

/// Drops an attribute just read, putting back the attribute it displaced in the map.
void DropRead(CSubObj& object, CAttr* read, CAttr* held, const std::string& name) {
    ForgetEntries(object, read);
    delete read;
    if (held) object.Attrs().SetAt(name, held);
}

}  // namespace

int ObjXmlWriteDepth() { return g_writeDepth; }
void ObjXmlResetWriteDepth() { g_writeDepth = 0; }

int CSubObj::WriteXml(CFile* file, int flags) {
    flags &= ~kOwnTagsFlag;
    const bool root = flags & kRootFlag;
    if ((flags & (kRootFlag | kHeaderFlag)) == (kRootFlag | kHeaderFlag)) WriteHeader(*file);
    if ((flags & (kRootFlag | kDoctypeFlag)) == (kRootFlag | kDoctypeFlag)) WriteDoctype(*file);
    if (root) WriteText(*file, "\r\n");
    WriteText(*file, root ? "<Obj>" : "<Sub>");
    if (root) {
        if (IsFile() && !dynamic_cast<RMemFile*>(file)) WriteFileElement(*file, "Type", m_name.c_str());
        COrvixCore* core = GetCore();
        WriteFileElement(*file, "Science", std::to_string(core ? core->ScienceVersion() : 0).c_str());
        WriteFileElement(*file, "Filename", EncodeObject(m_fileName).c_str());
    }
    {
        WriteDepthScope depth;
        RArray<CAttr*> attrs;
        int mask = flags & 0x100 ? 7 : 3;
        m_attrs.ForEach([&](const std::string&, CAttr* attr) {
            if (attr && attr->GetOwner() == this && attr->GetListing() && attr->DiffersFromCatalog(mask))
                attrs.Add(attr);
        });
        WriteAttrs(*file, attrs, flags);
        if (root) WritePromoted(file, flags);
    }
    WriteText(*file, root ? "\r\n</Obj>" : "\r\n</Sub>");
    return 1;
}

void CSubObj::WritePromoted(CFile* file, int flags) {
    if (!GetOwner()) return;
    RArray<CAttr*> promoted;
    AttrCatalog().ForEach([&](const std::string& name, CListing* listing) {
        if (!listing || listing->objTypes.GetSize() < 2 || !listing->HasObjType(m_name)) return;
        CAttr* attr = GetAttr(name.c_str(), kFindInOwners);
        if (attr && attr->GetOwner()) promoted.Add(attr);
    });
    if (promoted.IsEmpty()) return;
    WriteText(*file, "<!-- Promoted parameters follow: -->\n");
    WriteAttrs(*file, promoted, flags);
}

bool CSubObj::GetXML(CFile* file) {
    bool ok = false;
    std::string name = DisplayName(*this);
    try {
        CEngineUpdateLock lock(CoreEngine());
        file->SetLength(0);
        WriteXml(file, kStoredFlags);
        file->SeekToBegin();
        ok = true;
    } catch (const CException& e) {
        AppMessageBox("Exception in GetXML();\nobject = %s;\ncause = %s", name.c_str(),
                      ExceptionText(e).c_str(), MSG_SILENT, 0);
    } catch (...) {
        AppMessageBox("Exception in GetXML();\nobject = %s;\ncause = UNKNOWN", name.c_str(), nullptr,
                      MSG_SILENT, 0);
    }
    if (!ok)
        AppMessageBox("Failed to save object '%s' as XML to file.", name.c_str(), nullptr, MSG_ASSERT, 0);
    return ok;
}

bool CSubObj::GetXMLString(std::string& out) {
    RMemFile file(1024);
    bool ok = GetXML(&file);
    out = file.GetString();
    return ok;
}

namespace {

/// The parameter names of the read under way that name no parameter of their object's type:
/// each is reported once per read of a top-level element.
struct UnknownParams {
    const CSubObj* reader = nullptr;
    std::string shown;  ///< the name of the object being read, as messages give it
    std::set<std::string> reported;
};
thread_local UnknownParams g_unknownParams;

/// The outermost read owns the names reported; it forgets them when it ends.
class UnknownParamsScope {
public:
    UnknownParamsScope(const CSubObj* reader, const std::string& shown) : m_owner(!g_unknownParams.reader) {
        if (!m_owner) return;
        g_unknownParams.reader = reader;
        g_unknownParams.shown = shown;
    }
    ~UnknownParamsScope() {
        if (m_owner) g_unknownParams = UnknownParams();
    }

private:
    bool m_owner;
};

/// An element whose parameter the object's type does not have is read all the same, but the
/// user hears of it: a misspelt name would otherwise change the results unseen. Data of an
/// older science version may hold parameters of that version, which its clean-up takes over.
void ReportUnknownParam(CSubObj& object, const std::string& name) {
    COrvixCore* core = object.GetCore();
    CSubObj* file = object.GetFile();
    if (!core || (file ? file : &object)->GetDataScience() < core->ScienceVersion()) return;
    const CListing* listing = object.CatalogListing(name);
    if (listing && ObjTypeHasParam(*listing, object.GetName())) return;
    if (!g_unknownParams.reported.insert(object.GetName() + "\n" + name).second) return;
    const std::string& shown = g_unknownParams.shown;
    core->Logs().Write(LOG_ERROR, "Object XML of '" + shown + "': '" + name + "' is no parameter of " +
                                      object.GetName() + "; it was not used.\n");
    AppMessageBox("WRN_XML_UNKNOWN_PARAM", name.c_str(), shown.c_str(), 0, 0);
}

}  // namespace

bool CSubObj::LoadXML(const std::string& text, int flags) {
    std::string name = DisplayName(*this);
    UnknownParamsScope unknownParams(this, name);
    try {
        std::string prepared = PrepareText(text);
        CXmlDocument document;
        if (XML_ParseBuffer(&document, prepared.data(), static_cast<int>(prepared.size())) != 0) {
            AppMessageBox("ERR_XML_LOAD_FAILURE", name.c_str(), XML_ErrorText(), MSG_ASSERT, 0);
            return false;
        }
        CXmlNode* element = FirstElement(&document, flags & kReadObjFlag ? "Obj" : "Sub");
        bool ok = false;
        if (element) {
            CSubObj scratch(GetCore(), m_name, nullptr, nullptr, 0, OBJC_NO_START_FN | OBJC_TOP_LEVEL);
            scratch.Set(OBJ_SCRATCH);
            CSubObj* file = GetFile();
            scratch.SetDataScienceVersion((file ? file : this)->GetDataScienceVersion());
            ok = scratch.ReadXmlElement(element, kStoredFlags);
            if (ok) TakeOverReadAttrs(scratch, FirstElement(element, "Science") != nullptr);
        }
        if (ok) return true;
        AppMessageBox("Failure in CSubObj::LoadXML;\nfile = %s;\ncause = %s", name.c_str(),
                      "LoadXML() failed", MSG_SILENT, 0);
    } catch (const CException& e) {
        AppMessageBox("Exception in CSubObj::LoadXML;\nfile = %s;\ncause = %s", name.c_str(),
                      ExceptionText(e).c_str(), MSG_SILENT, 0);
    } catch (...) {
        AppMessageBox("Exception in CSubObj::LoadXML;\nfile = %s;\ncause = UNKNOWN", name.c_str(), nullptr,
                      MSG_SILENT, 0);
    }
    AppMessageBox("ERR_FILE_CORRUPTED", name.c_str(), nullptr, MSG_ASSERT, 0);
    return false;
}

void CSubObj::TakeOverReadAttrs(CSubObj& scratch, bool hasScience) {
    LoadScope load(this);
    RArray<CAttr*> read;
    scratch.m_attrs.ForEach([&](const std::string&, CAttr* attr) {
        if (attr && attr->GetOwner() == &scratch) read.Add(attr);
    });
    scratch.m_attrs.RemoveAll();
    for (int i = 0; i < read.GetSize(); ++i) {
        CAttr* attr = read[i];
        CAttr* held = GetAttr(attr->GetName().c_str(), kFindHeld);
        try {
            if (held && held != attr)
                MergeIntoHeld(*this, attr, held);
            else
                attr->MoveToObject(this);
        } catch (...) {  // the attributes not yet taken over go with the failed load
            for (int j = i + 1; j < read.GetSize(); ++j) delete read[j];
            throw;
        }
    }
    if (hasScience) {
        CSubObj* file = GetFile();
        (file ? file : this)->SetDataScienceVersion(scratch.GetDataScienceVersion());
    }
}

bool CSubObj::ReadXmlElement(CXmlNode* element, int flags) {
    flags &= ~kOwnTagsFlag;
    if (!element || (element->Name() != "Obj" && element->Name() != "Sub")) return false;
    UnknownParamsScope unknownParams(this, DisplayName(*this));
    LoadScope load(this);
    if (!load.IsOpen()) return false;
    for (CXmlNode* child = element->FirstChild(); child; child = child->NextSibling()) {
        if (child->Type() != XML_ELEMENT_NODE) continue;
        const std::string& tag = child->Name();
        if (IsAttrTag(tag)) {
            ReadAttrElement(child, flags);
        } else if (tag == "Science") {
            const char* text = XML_GetChildText(child);
            CSubObj* file = GetFile();
            (file ? file : this)->SetDataScienceVersion(text ? TextToInt(text) : 0);
        } else if (tag != "LPc" && tag != "Type" && tag != "Filename") {
            AppMessageBox("MB_UNRECOG_TAG_IN", tag.c_str(), "CSubObj::LoadXML()", 0, 0);
            return false;
        }
    }
    return true;
}

CAttr* CSubObj::ReadAttrElement(CXmlNode* element, int flags) {
    const char* nameText = XML_GetChildTextByName(element, "Name");
    std::string name = nameText ? nameText : "";
    if (name.empty()) return nullptr;
    std::string tag = element->Name();
    if (CListing* listing = CatalogListing(name)) {
        int kind = listing->kind;
        if ((tag == "Flt" || tag == "Int") && kind == KIND_DTE) tag = "Dte";
        else if (tag == "Dte" && (kind == KIND_FLT || kind == KIND_INT)) tag = "Flt";
    }
    CAttr* held = GetAttr(name.c_str(), kFindHeld);
    int kind = NameIndex(tag.c_str());
    CAttr* attr = kind ? MakeAttrOfClass(kElementKinds[kind - 1].className, GetCore(), name, this, nullptr, nullptr)
                       : nullptr;
    if (!attr) return nullptr;
    try {
        attr->LoadXml(element, flags);
    } catch (...) {
        DropRead(*this, attr, held, name);
        throw;
    }
    attr->SetStoredData(XML_CountChildren(element, "Data") > 0);
    bool keep = attr->ValidateLoaded();
    if (keep && (flags & 0x18) == 0x18) {
        CSubObj* owner = attr->GetOwnerObj();
        CAttr* bound = owner ? owner->GetAttr(name.c_str(), kFindBoundInOwners) : nullptr;
        keep = !(bound && bound != attr && bound->IsBound());
    }
    if (!keep) {
        DropRead(*this, attr, held, name);
        return held;
    }
    ReportUnknownParam(*this, attr->GetName());
    if (attr->GetName() != name) {  // renamed by a science-version change: file it under its new name
        CAttr* const* entry = m_attrs.PLookup(name);
        if (entry && *entry == attr) m_attrs.RemoveKey(name);
        if (held) m_attrs.SetAt(name, held);
        held = GetAttr(attr->GetName().c_str(), kFindHeld);
        m_attrs.SetAt(attr->GetName(), attr);
    }
    return MergeIntoHeld(*this, attr, held);
}

bool CSubObj::ReadSkeleton(CXmlDocument* document) {
    CXmlNode* root = document ? document->DocumentElement() : nullptr;
    std::optional<std::string> name;
    if (root && root->Name() == "management") name = SkeletonValue(root, "name");
    if (!name) {
        AppMessageBox("ERR_FILE_TAG_MISSING", "<name>", nullptr, 0, 0);
        return false;
    }
    CSubObj* file = GetFile();
    std::string decoded;
    const char* fileName = XMLDecodeInto(name->c_str(), &decoded, XML_CODEC_DISKNAME);
    if (file) file->SetFilename("managements\\" + std::string(fileName ? fileName : ""));
    CXmlNode* operations = FirstElement(root, "operations");
    if (!operations) {
        AppMessageBox("ERR_FILE_TAG_MISSING", "<operations>", nullptr, 0, 0);
        return false;
    }
    LoadScope load(file ? file : this);
    int count = XML_CountChildren(operations, "op");
    struct Column {
        const char* name;
        const char* className;
        std::string dims;
        CXmlNode* element;
    };
    CXmlDocument scratch;
    CXmlNode* holder = scratch.AppendChild(scratch.CreateElement("Skeleton"));
    Column columns[3] = {
        {"OP_DATE", "CDate", std::to_string(count), holder->AppendChild(scratch.CreateElement("Dte"))},
        {"OP_PTR", "CPtrAttr", "OP_DATE", holder->AppendChild(scratch.CreateElement("ObR"))},
        {"VEG_PTR", "CPtrAttr", "OP_DATE", holder->AppendChild(scratch.CreateElement("ObR"))},
    };
    XML_SetVar(columns[0].element, kVariantInterval);
    XML_SetChildText(columns[0].element, "Unit", "U_MMDDYY");
    XML_SetChildText(columns[1].element, "Type", "OPERATION");
    XML_SetChildText(columns[2].element, "Type", "VEGETATION");
    auto append = [&](Column& column, const std::string& value) {
        XML_GetOrAddChild(column.element, "Data")->AppendChild(scratch.CreateTextNode(value));
    };
    for (CXmlNode* op = operations->FirstChild(); op; op = op->NextSibling()) {
        if (op->Type() != XML_ELEMENT_NODE || op->Name() != "op") continue;
        CXmlNode* veg = FirstElement(op, "veg");
        append(columns[2], veg ? SkeletonValue(veg, "name").value_or("") : std::string());
        std::string date = SkeletonValue(op, "date").value_or("");
        if (!date.empty()) append(columns[0], date);
        std::string opName = SkeletonValue(op, "name").value_or("");
        if (!opName.empty()) append(columns[1], opName);
    }
    for (Column& column : columns) {
        CAttr* attr = MakeAttrOfClass(column.className, GetCore(), column.name, this, nullptr, nullptr);
        if (!attr) return false;
        attr->SetDimsText(column.dims.c_str());
        attr->ReadXmlData(column.element);
        attr->SetStoredData(XML_CountChildren(column.element, "Data") > 0);
        attr->ValidateLoaded();  // the skeleton's own three columns stay whatever it answers
    }
    return true;
}


namespace {

SkeletonWriterFn g_skeletonWriter = nullptr;

}  // namespace

void ObjXmlSetSkeletonWriter(SkeletonWriterFn writer) { g_skeletonWriter = writer; }

bool CSubObj::WriteSkeleton(CFile* file) {
    std::string xml;
    if (!g_skeletonWriter || !GetXMLString(xml)) return false;
    CSubObj* owner = GetFile();
    return g_skeletonWriter(xml.c_str(), file, owner ? owner->GetFilename().c_str() : "");
}

namespace {

/// The path with its file name in the disk-name encoding (unless it is in it already).
std::string EncodedPath(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    std::string fileName = path.substr(nameStart);
    if (XMLTextIsEncoded(fileName.c_str(), XML_CODEC_DISKNAME)) return path;
    std::string encoded;
    const char* out = XMLEncodeInto(fileName.c_str(), &encoded, XML_CODEC_DISKNAME);
    return path.substr(0, nameStart) + (out ? out : "");
}

/// The object's stored record as a file of its own: the store entities replaced, the XML
/// declaration first, the Type after the first "<Obj>". False when the open database does
/// not hold the object.
bool StoredRecordText(CSubObj& object, std::string& text) {
    CSubObj* file = object.GetFile();
    std::string name = file ? file->GetFilename() : std::string();
    COrvixCore* core = object.GetCore();
    QuelmNodePtr node;
    if (core && !name.empty()) node = DbSysOpenFile(core->FileSys().Store(), PathFirstPart(name.c_str()).c_str(),
                                                    name.c_str(), 1);
    if (!node || !node->IsObject()) {
        AppMessageBox("ERR_DB_OBJ_NOT_FOUND", name.c_str(), nullptr, 0, 0);
        return false;
    }
    text = node->GetData() ? node->GetData() : "";
    StrReplace(text, "&per;", "%");
    StrReplace(text, "&und;", "_");
    if (text.rfind("<?xml", 0) != 0) text.insert(0, "<?xml version='1.0'?>\n");
    size_t obj = text.find("<Obj>");
    std::string type;
    const char* typeText = XMLEncodeInto(object.GetName().c_str(), &type, XML_CODEC_TEXT);
    if (obj != std::string::npos) text.insert(obj + 5, "<Type>" + std::string(typeText ? typeText : "") + "</Type>");
    return true;
}

/// The skeleton of the object with CR LF line ends; false when it is refused.
bool SkeletonText(CSubObj& object, std::string& text) {
    RMemFile out(1024);
    if (!object.WriteSkeleton(&out)) {
        AppMessageBox("MB_FAILED_TO_SAVE_ARCHIVE", DisplayName(object).c_str(), nullptr, 0, 0);
        return false;
    }
    text = out.GetString();
    StrNormalizeNewlines(text);
    return true;
}

/// Writes the export of the object into the open file: the object XML straight into it,
/// the other forms as made beforehand.
void WriteExport(CSubObj& object, CFile& file, int mode, const std::string& text) {
    if ((mode & 3) == OBJXML_EXPORT_XML)
        object.WriteXml(&file, mode & OBJXML_EXPORT_CALCULATED ? 0x3A8 : 0x2A8);
    else
        WriteText(file, text);
}

}  // namespace

bool WriteObjectXml(CSubObj* object, const char* path, int mode) {
    if (!object || !path || !*path) return false;
    std::string target = EncodedPath(path);
    size_t slash = target.find_last_of("/\\");
    if (slash != std::string::npos && slash > 0 && !DiskFileCreateFolderPath(target.substr(0, slash).c_str()))
        return false;
    object->CoreNotify(NOTIFY_BUSY_BEGIN, nullptr);
    bool ok = false;
    try {
        std::string text;
        bool made = (mode & 3) == OBJXML_EXPORT_XML ||
                    ((mode & 3) == OBJXML_EXPORT_SKELETON && SkeletonText(*object, text)) ||
                    ((mode & 3) == OBJXML_EXPORT_RECORD && StoredRecordText(*object, text));
        CDiskFile file;
        CFileException error(CFileException::none, target);
        if (made && !file.Open(target.c_str(),
                               CDiskFile::modeCreate | CDiskFile::modeReadWrite | CDiskFile::shareExclusive |
                                   CDiskFile::typeBinary,
                               &error)) {
            FileExceptionReport(error);
        } else if (made) {
            try {
                WriteExport(*object, file, mode, text);
                file.Close();
                ok = true;
            } catch (...) {
                file.Close();
                std::remove(NativePath(target).c_str());
                throw;
            }
        }
    } catch (const CFileException& e) {
        FileExceptionReport(e);
    } catch (...) {
        AppMessageBox("MB_FAILED_TO_SAVE_ARCHIVE", target.c_str(), nullptr, 0, 0);
    }
    object->CoreNotify(NOTIFY_BUSY_END, nullptr);
    return ok;
}

namespace {

/// A full name from outside that may name a file of the folder: a sound database name
/// within the folder's table, without "/".
bool ImportNameUsable(const std::string& folder, const std::string& name) {
    return DbSysNameValid(name.c_str()) && DbSysPathValid(folder.c_str(), name.c_str()) &&
           name.find('\\') != std::string::npos && name.find('/') == std::string::npos;
}

std::string DecodeObject(const std::string& text) {
    std::string decoded;
    const char* out = XMLDecodeInto(text.c_str(), &decoded, XML_CODEC_OBJECT);
    return out ? out : "";
}

/// The next name after base that no open file and no stored object has.
std::string NextFreeName(CFileSys& files, const std::string& base) {
    return EntryNameNextFree(base.c_str(), [&files](const std::string& candidate) {
        return files.FindOpenFile(candidate.c_str()) || files.IsStoredObject(candidate.c_str());
    });
}

/// The type an import text names: MANAGEMENT for a skeleton, else the folder of its
/// Filename; null, with the message, when that type may not be imported.
CObjType* ImportType(const std::string& fileName, int flags) {
    std::string typeName = flags & OBJXML_IMPORT_SKELETON ? "MANAGEMENT" : PathFirstPart(fileName.c_str());
    CObjType* type = flags & OBJXML_IMPORT_SKELETON ? ObjTypeFindByName(typeName) : ObjTypeFindByFolder(typeName);
    if (type) typeName = type->GetName();
    bool allowed = type && type->HasFlags(OBJT_ISFILE) &&
                   ((flags & OBJXML_IMPORT_NO_ACCESS) || AccessLevelOf(typeName, kAccessKindObjType) >= 2);
    if (allowed) return type;
    AppMessageBox("ERR_IMPORT_XML_OBJ_UNKNOWN", typeName.c_str(), nullptr, MSG_ASSERT, 0);
    return nullptr;
}

/// The full name of an imported file: its own Filename within the type's folder, else the
/// given name there, else the next free "import" name of the folder.
std::string ImportFullName(CFileSys& files, const CObjType& type, const std::string& fileName, const char* name) {
    const std::string& folder = type.GetTable();
    if (ImportNameUsable(folder, fileName)) return fileName;
    std::string named = name && *name ? folder + "\\" + name : std::string();
    if (ImportNameUsable(folder, named)) return named;
    return NextFreeName(files, folder + "\\import");
}

/// Reads the text into the new file; false when it is not a readable object or skeleton.
bool ReadImport(CFileObj& file, const std::string& text, int flags) {
    if (!(flags & OBJXML_IMPORT_SKELETON)) return file.LoadXML(text, kStoredFlags);
    CXmlDocument document;
    if (XML_ParseBuffer(&document, text.data(), static_cast<int>(text.size())) != 0) {
        AppMessageBox("ERR_XML_LOAD_FAILURE", file.GetFullName().c_str(), XML_ErrorText(), MSG_ASSERT, 0);
        return false;
    }
    return file.ReadSkeleton(&document);
}

}  // namespace

CFileObj* ImportObjectXML(const char* text, const char* name, int flags) {
    return ImportObjectXML(std::string_view(text ? text : ""), name, flags);
}

CFileObj* ImportObjectXML(std::string_view text, const char* name, int flags) {
    COrvixCore* core = OrvixCore();
    if (!core || core->IsClosed()) return nullptr;
    CFileSys& files = core->FileSys();
    std::string body(text);
    std::string fileName =
        flags & OBJXML_IMPORT_SKELETON ? std::string() : DecodeObject(XmlTagExtract(body.c_str(), "Filename"));
    CObjType* type = ImportType(fileName, flags);
    if (!type) return nullptr;
    std::string fullName = ImportFullName(files, *type, fileName, name);
    CFileObj* file = files.NewFileObj(type->GetName(), fullName, OBJC_FROM_LOAD);
    bool ok = false;
    try {
        ok = ReadImport(*file, body, flags);
    } catch (const CException& e) {
        AppMessageBox("Exception in ImportObjectXML();\nfile = %s;\ncause = %s", fullName.c_str(),
                      ExceptionText(e).c_str(), MSG_SILENT, 0);
        AppMessageBox("ERR_FILE_CORRUPTED", fullName.c_str(), nullptr, 0, 0);
    } catch (...) {
        AppMessageBox("Exception in ImportObjectXML();\nfile = %s;\ncause = UNKNOWN", fullName.c_str(),
                      nullptr, MSG_SILENT, 0);
        AppMessageBox("ERR_FILE_CORRUPTED", fullName.c_str(), nullptr, 0, 0);
    }
    if (!ok) {
        delete file;
        return nullptr;
    }
    // A skeleton names its file itself: keep that name only when it is a sound one, and
    // never take the name of a file that is open.
    if (!ImportNameUsable(type->GetTable(), file->GetFullName())) file->SetFullName(fullName);
    if (files.FindOpenFile(file->GetFullName().c_str())) file->SetFullName(NextFreeName(files, file->GetFullName()));
    file->SetClone(flags & OBJXML_IMPORT_CLONE);
    file->SetTemporary(flags & OBJXML_IMPORT_TEMPORARY);
    if (file->IsSet(OBJ_MODIFIED_LOADING)) {
        file->Clear(OBJ_MODIFIED_LOADING);
        file->SetModified(1);
    }
    if (!(flags & OBJXML_IMPORT_UNREGISTERED)) files.AddFile(file);
    if (flags & OBJXML_IMPORT_SHOW) core->Notify(NOTIFY_OBJ_SHOW, file);
    return file;
}

namespace {

/// The object name of an import file: its name without folder and extension, disk-name
/// entities decoded.
std::string ImportFileName(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    name = name.substr(0, name.rfind('.'));
    if (name.find('&') == std::string::npos) return name;
    std::string decoded;
    const char* out = XMLDecodeInto(name.c_str(), &decoded, XML_CODEC_DISKNAME);
    return out ? out : "";
}

std::string ReadWholeFile(CDiskFile& file) {
    std::string text;
    char buffer[65536];
    for (size_t got; (got = file.Read(buffer, sizeof buffer)) > 0;) text.append(buffer, got);
    return text;
}

}  // namespace

CFileObj* ImportObjectXmlFile(const char* path, int flags) {
    const char* shown = path ? path : "";
    try {
        CDiskFile file;
        if (!*shown || !file.Open(shown, CDiskFile::modeRead | CDiskFile::shareDenyNone | CDiskFile::typeBinary)) {
            AppMessageBox("ERR_IMPORT_XML_FILE_FAILED", shown, nullptr, 0, 0);
            return nullptr;
        }
        std::string text = ReadWholeFile(file);
        if (text.empty()) {
            AppMessageBox("ERR_IMPORT_XML_FILE_EMPTY", shown, nullptr, 0, 0);
            return nullptr;
        }
        return ImportObjectXML(std::string_view(text), ImportFileName(shown).c_str(), flags);
    } catch (const CFileException& e) {
        FileExceptionReport(e);
    } catch (...) {
        AppMessageBox("ERR_IMPORT_XML_FILE_FAILED", shown, nullptr, 0, 0);
    }
    return nullptr;
}
