// The report writer's shared part: its states, the template walk with its object stack, the
// type check, the replacement text of every key, value formatting and the practice notes.
#include "gui/templates/report_base.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "framework/api/orvix.h"
#include "framework/catalog/attr.h"
#include "framework/catalog/attr_catalog.h"
#include "framework/catalog/catalog_flags.h"
#include "framework/catalog/listing.h"
#include "framework/catalog/obj_type.h"
#include "framework/catalog/param_access.h"
#include "framework/core/file_sys.h"
#include "framework/core/orvix_core.h"
#include "framework/core/sub_obj.h"
#include "framework/database/accesses.h"
#include "framework/util/disk_file.h"
#include "framework/util/message.h"
#include "framework/util/orvix_thread.h"
#include "framework/util/signed_file.h"
#include "framework/util/titles.h"
#include "framework/util/xml_codec.h"
#include "platform/message_box/message_box.h"
#include "science/stormwater/zt_objects.h"

namespace {

/// Put before every text that MakeKey digests. Every report password is made from it:
/// changing it changes every password of every report written before.
constexpr char kReportKeyPrefix[] = "E2RPT:";
// The size counts the closing zero, so six characters give 7; an edit that changes the length of
// the prefix stops the build here.
static_assert(sizeof(kReportKeyPrefix) == 7, "the key prefix has six characters");

// Compared with normalised keys, whose "##" is already cut off; CheckTemplate looks at keys as
// found and so tests for the same ending with "##" behind it.
constexpr const char* kTypeKeyEnd = ":TemplateObjectType";

// Searching backwards from position 0 can match at the start alone, so the rest of the text is not
// scanned.
bool StartsWith(const std::string& text, const char* head) { return text.rfind(head, 0) == 0; }

bool EndsWith(const std::string& text, const char* tail) {
    const size_t n = std::strlen(tail);
    // The length is tested first because size() - n is unsigned and would wrap round for a text
    // shorter than the tail.
    return text.size() >= n && text.compare(text.size() - n, n, tail) == 0;
}

std::string Title(const std::string& key) {
    // A key without a title stands for itself, so the reader sees the raw name rather than a gap.
    const char* title = TitlesGet(key.c_str());
    return title ? title : key;
}

/// The text after the last backslash.
std::string AfterLastBackslash(const std::string& path) {
    const size_t at = path.find_last_of('\\');
    return at == std::string::npos ? path : path.substr(at + 1);
}

/// One print-output parameter and the practice parameter its note shows.
struct PracticeNoteParam {
    const char* printed;
    const char* practice;
};
// A parameter that is not in the left column gets no note; PracticeNote compares whole names, so a
// new pair needs the exact parameter name on both sides.
constexpr PracticeNoteParam kPracticeNotes[] = {
    {"ZT_INFIL_PRINT_OUTPUT_TSS_SURF_REM_EFF", "ZT_INFIL_PRACT_SPEC_TSS_REMOVAL"},
    {"ZT_INFIL_PRINT_OUTPUT_TSS_DRAIN_REM_EFF", "ZT_INFIL_PRACT_DISCHARGE_SPEC_TSS_REMOVAL"},
    {"ZT_INFIL_PRINT_OUTPUT_STORAGE_VOL", "ZT_INFIL_PRACT_STORAGE_VOLUME"},
    {"ZT_INFIL_PRINT_OUTPUT_REUSE_RATE", "ZT_INFIL_PRACT_WITHDRAWAL_RATE"},
    {"ZT_INFIL_PRINT_OUTPUT_LAYER_MATL_NAME", "ZT_INFIL_PRACT_LAYER_MATL_OBJ_PTR"},
    {"ZT_INFIL_PRINT_OUTPUT_LAYER_DESIGN_DEPTH", "ZT_INFIL_PRACT_LAYER_DEPTH_DESIGN"},
};

/// The integer value of a parameter of the object at an index; -1 when it cannot be had.
int IntAt(CSubObj* object, const char* name, int index) {
    CAttr* attr = object ? object->GetAttr(name, GA_CREATE | GA_BOUND | GA_QUIET) : nullptr;
    // The index is checked against the count before the value is read, because callers pass a line
    // index that may lie past the end of this parameter.
    if (!attr || index < 0 || index >= attr->GetCount()) return -1;
    const std::string text = attr->GetValueText(index);
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // When strtol reads no digit, end stays at the start of the text. "12" gives 12, while "abc",
    // an empty text and "-3" all give -1, so callers need test only for a negative result.
    return end != text.c_str() && value >= 0 ? static_cast<int>(value) : -1;
}

/// The shown form of a value text of the attribute at an index (its value-to-text action).
std::string ShownForm(CAttr* attr, int index, const char* valueText) {
    // The action returns an integer that carries a text pointer when it is positive; zero or less
    // is taken as no text. The text is copied into the returned string at once.
    const intptr_t shown = AttrDoAction(attr, 11, index, const_cast<char*>(valueText));
    return shown > 0 ? reinterpret_cast<const char*>(shown) : "";
}

}  // namespace

ReportProcessState& ReportProcessState::Get() {
    static ReportProcessState state;
    return state;
}

std::string ReportTypeName(const CSubObj* object) {
    // The object's own name serves as its type name, but only when it has an object type; null and
    // untyped objects both give an empty text.
    return object && object->HasObjType() ? object->GetName() : std::string();
}

CReportBase::CReportBase(const char* templateExt, const char* outputExt)
    : m_templateExt(templateExt), m_outputExt(outputExt), m_warnUnchecked(AccessIsPersonal()) {}

CReportBase::~CReportBase() {
    // Close must run before the initialised bit is cleared, since it does nothing without that
    // bit. A derived part is already gone at this point, so a derived class has to release its own
    // data in its own destructor.
    if (m_state & kOpen) CReportBase::Close();
    if (m_state & kInitialised) {
        m_templateExt.clear();
        m_outputExt.clear();
        m_state &= ~kInitialised;
    }
}

bool CReportBase::IsAvailable(bool) { return true; }

std::string CReportBase::FormatValue(const char* text) {
    // Null, empty and "NaN" all count as no value; the test is on the whole text, so "NaN " with a
    // blank behind it passes through.
    if (!text || !*text || std::strcmp(text, "NaN") == 0) return {};
    // One leading backslash is dropped, not several: "\12.5  " becomes "12.5" once the trailing
    // blanks are gone too.
    std::string value(text[0] == '\\' ? text + 1 : text);
    while (!value.empty() && value.back() == ' ') value.pop_back();
    return value;
}

bool CReportBase::Close() {
    if (!(m_state & kInitialised)) return false;
    // Closing a writer with no open report succeeds, so error paths may call Close again without
    // harm. False means that Init has not run.
    if (!(m_state & kOpen)) return true;
    m_object = nullptr;
    m_templatePath.clear();
    // The path is forgotten together with the report, which makes DefaultOutputPath build a new
    // one for the next object. The two extensions stay, as they belong to the writer.
    m_outputPath.clear();
    m_state &= ~kOpen;
    m_typeKeySeen = false;
    return true;
}

std::string CReportBase::MakeKey(const std::string& text) {
    // The prefix is joined as a C string, so its closing zero is not part of the digested data.
    const std::string data = kReportKeyPrefix + text;
    return HmacBufferHex(data.data(), static_cast<int>(data.size()));
}

std::string CReportBase::TemplateFilter(const std::string& typeExt) {
    const char* kind = KindName();
    if (!kind || !*kind || typeExt.empty() || m_templateExt.empty()) return {};
    // With the kind "Word", the type extension "abc" and the template extension "dotx" the entry
    // reads "Word Report Templates (*.abc.dotx)|*.abc.dotx|": the shown text, a bar, the pattern
    // and a closing bar.
    const std::string pattern = "*." + typeExt + "." + m_templateExt;
    return std::string(kind) + " Report Templates (" + pattern + ")|" + pattern + "|";
}

bool CReportBase::Init() {
    m_state |= kInitialised;
    return true;
}

bool CReportBase::IsInitialised() const { return (m_state & kInitialised) != 0; }

bool CReportBase::IsOpen() const {
    // More than the open bit is tested: the object must still be there and still have an object
    // type, because the walk reads its name and its parameters.
    return IsInitialised() && m_object && m_object->HasObjType() && !m_templatePath.empty() && (m_state & kOpen);
}

bool CReportBase::Open(CSubObj* object, const std::string& templatePath) {
    // One writer holds one report at a time, so a second Open fails until Close has run, and the
    // first report is left untouched.
    if (!IsInitialised() || (m_state & kOpen) || !object || !object->HasObjType() || templatePath.empty())
        return false;
    m_object = object;
    m_templatePath = templatePath;
    m_state |= kOpen;
    m_typeKeySeen = false;
    return true;
}

int CReportBase::GetTableColumns(std::vector<std::string>& columns, const std::string& key) {
    columns.clear();
    const size_t colon = key.find(':');
    // The text before the colon must be exactly "Table"; anything else yields an empty list and 0.
    if (colon == std::string::npos || key.compare(0, colon, "Table") != 0) return 0;
    const std::string rest = key.substr(colon + 1);
    size_t start = 0;
    // The bound is inclusive so that the last name, which has no comma behind it, is still taken.
    // "Table:A,,B" gives A and B: the empty piece between the commas is skipped, and the step past
    // the end stops the loop.
    while (start <= rest.size()) {
        size_t comma = rest.find(',', start);
        if (comma == std::string::npos) comma = rest.size();
        if (comma > start) columns.push_back(rest.substr(start, comma - start));
        start = comma + 1;
    }
    return static_cast<int>(columns.size());
}

bool CReportBase::Exit() {
    // An open report blocks the exit; the caller has to Close first. Calling Exit on a writer that
    // was never initialised succeeds.
    if (m_state & kOpen) return false;
    if (m_state & kInitialised) {
        m_templateExt.clear();
        m_outputExt.clear();
        m_state &= ~kInitialised;
    }
    return true;
}

std::string CReportBase::NormaliseKey(const std::string& found) {
    std::string key;
    for (char c : found)
        if (c != ' ') key += c;
    // Blanks go first, then two characters at either end: "## Object Name ##" becomes
    // "##ObjectName##" and then "ObjectName". Fewer than four characters cannot hold both
    // delimiters and give an empty key.
    if (key.size() < 4) return {};
    return key.substr(2, key.size() - 4);
}

bool CReportBase::TypeKeyAccepted(const std::string& key) {
    const std::string type = ReportTypeName(m_object);
    // The type is looked for anywhere in the key, so the test works both for a key as found, with
    // "##" round it, and for a normalised one.
    if (key.find(type) != std::string::npos) return true;
    return AppMessageBox("ERR_PRINT_WRONG_OBJECT", key.c_str(), type.c_str(), 0, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// Searches forward to the first type key and compares it with the object before anything is
// replaced. False means the report must not be written; after a refused type the report is also
// closed.
bool CReportBase::CheckTemplate() {
    if (!IsInitialised()) return false;
    m_typeKeySeen = false;
    std::string typeKey;
    while (FindNextKey()) {
        const std::string found = GetKey();
        // The ending itself has 21 characters, which is what the length test asks for. The key is
        // not normalised here, so blanks inside it prevent a match.
        if (found.size() > 20 && EndsWith(found, ":TemplateObjectType##")) {
            typeKey = found;
            m_typeKeySeen = true;
            break;
        }
    }
    if (m_typeKeySeen && !TypeKeyAccepted(typeKey)) {
        Close();
        return false;
    }
    if (!m_typeKeySeen && m_warnUnchecked) AppMessageBox("WRN_PRINT_TEMPLATE_UNCHECKED", "", "");
    // The search has moved the writer's position past the keys it looked at; without going back to
    // the start, Write would leave those keys unreplaced.
    Rewind();
    return true;
}

// Walks the keys from first to last, with the object that keys are read from on top of a stack. A
// true result means the walk reached the end; it does not tell whether every table could be
// filled.
bool CReportBase::Write() {
    if (!IsOpen()) return false;
    if (!CheckTemplate()) return false;
    COrvixCore* core = m_object->GetCore();
    // A null entry is a block whose pointer refers to no object: its keys read nothing.
    std::vector<CSubObj*> stack{m_object};
    while (FindNextKey()) {
        const std::string key = NormaliseKey(GetKey());
        CSubObj* current = stack.back();
        if (key.size() > 5 && StartsWith(key, "Table:")) {
            // The result is not looked at, so a table that cannot be written does not stop the
            // rest of the report.
            WriteTable(key, current);
        } else if (key.size() >= 15 && StartsWith(key, "SubobjectStart:")) {
            std::string name = key.substr(key.find(':') + 1);
            if (EndsWith(name, ":ALL")) name.resize(name.size() - 4);
            // The catalog is asked for the name without its remote prefix, while GetParamEx below
            // gets the full name; when there is no prefix to strip, the name is used as it is.
            const char* own = RemoteNameStripPrefix(name.c_str());
            CListing* listing = core->AttrCatalog().Find(own ? own : name.c_str());
            const std::string type = ReportTypeName(current);
            // Inside a block without an object the type is empty, and then it is enough that the
            // parameter is listed at all. With an object the listing must also belong to its type,
            // otherwise the report ends here.
            if (!listing || (!type.empty() && !listing->HasObjType(type))) {
                AppMessageBox("ERR_PRINT_CANT_CREATE_IN_FATAL", GetKey().c_str(), type.c_str());
                return false;
            }
            CAttr* attr = current ? GetParamEx(name.c_str(), current, 3) : nullptr;
            // Every start pushes one entry, so that its end pops exactly what it pushed.
            if (attr && attr->GetCount() >= 2) {
                AppMessageBox("ERR_PRINT_DIMENSIONED_SUB_OBJ", name.c_str(), "");
                // A parameter with several values cannot name one object, so the block goes on
                // reading from the enclosing object after the message.
                stack.push_back(current);
            } else {
                stack.push_back(attr ? attr->GetObj(0) : nullptr);
            }
            ReplaceKey("");
        } else if (key.size() > 11 && StartsWith(key, "SubobjectEnd")) {
            // The report object itself stays: a stray end leaves the walk on it.
            if (stack.size() > 1) stack.pop_back();
            ReplaceKey("");
        } else {
            ReportProcessState& process = ReportProcessState::Get();
            // Reached with the flag still unset when CheckTemplate did not match the key, for
            // instance because it has blanks that only normalising removes.
            if (!m_typeKeySeen && m_warnUnchecked && EndsWith(key, kTypeKeyEnd) && !process.uncheckedWarningShown) {
                process.uncheckedWarningShown = true;
                AppMessageBox("WRN_PRINT_TEMPLATE_UNCHECKED", "", "");
            }
            // The text lives in a string that the next GetReplaceText on this thread clears, so it
            // has to be put into the document before another key is looked up.
            const char* text = GetReplaceText(key, current);
            if (!text) {
                Close();
                return false;
            }
            ReplaceKey(text);
        }
    }
    return true;
}

const char* CReportBase::GetReplaceText(const std::string& key, CSubObj* object) {
    std::string& out = ThreadGetString("CReportBase::GetReplaceText");
    out.clear();
    // A block without an object blanks all its keys, even those such as E2-Version that need no
    // object.
    if (!object || !object->HasObjType()) return out.c_str();
    COrvixCore* core = object->GetCore();
    CFileSys& files = core->FileSys();
    const std::string fileName = CSubObj::GetFilename(object);
    // Copies the information into a string of its own, and gives an empty text both for an object
    // without a file and for missing information.
    auto userInfo = [&](int kind) {
        const char* info = fileName.empty() ? nullptr : files.GetUserInfo(fileName.c_str(), kind);
        return std::string(info ? info : "");
    };
    if (StartsWith(key, "E2-Version")) {
        out = Title("#APPVERSION");
    } else if (StartsWith(key, "ObjectName")) {
        CObjType* type = ObjTypeFindByName(object->GetName());
        if (type && type->HasFlags(OBJT_ISFILE)) {
            out = object->GetFilename();
        } else {
            NotifyViewTitle request;
            request.object = object;
            // The request is answered when Notify returns 1 and a title was filled in; in all
            // other cases the object's own title is used.
            out = core->Notify(NOTIFY_VIEW_TITLE, &request) == 1 && request.title ? request.title : object->GetTitle();
        }
    } else if (StartsWith(key, "AccessGroup")) {
        const char* active = AccessGetActive();
        out = active ? active : "";
    } else if (StartsWith(key, ":ProgDate")) {
        out = core->BuildDate();
    } else if (StartsWith(key, ":ScienceDate")) {
        const int version = core->ScienceVersion();
        char text[40];
        // The version is a number made of year, month and day: 20240315 gives 3, 15 and 2024,
        // shown as "3/15/2024".
        std::snprintf(text, sizeof text, "%d/%d/%d", version / 100 % 100, version % 100, version / 10000);
        out = text;
    } else if (StartsWith(key, ":DBFullName")) {
        out = files.DatabaseLocation();
        if (out.empty()) out = "N/A";
    } else if (StartsWith(key, ":DBName")) {
        out = PathWithoutExtension(AfterLastBackslash(files.DatabaseLocation()).c_str());
        if (out.empty()) out = "N/A";
    } else if (StartsWith(key, ":FILEDATE")) {
        const std::string date = userInfo(USERINFO_DATE);
        // Date and time come as one text parted by a blank. Without a blank the whole text counts
        // as the date, and FILETIME below gives nothing.
        out = date.substr(0, date.find(' '));
    } else if (StartsWith(key, ":FILETIME")) {
        const std::string date = userInfo(USERINFO_DATE);
        const size_t blank = date.find(' ');
        out = blank == std::string::npos ? "" : date.substr(blank + 1);
    } else if (StartsWith(key, ":FILEOWNER")) {
        out = userInfo(USERINFO_OWNER);
    } else if (StartsWith(key, ":FILENAME")) {
        out = AfterLastBackslash(fileName);
    } else if (key.size() > 18 && EndsWith(key, kTypeKeyEnd)) {
        // The type key is a check and not a value: out is still empty, so the key vanishes from
        // the report when the type is accepted.
        m_typeKeySeen = true;
        if (!TypeKeyAccepted(key)) return nullptr;
    } else if (StartsWith(key, "Title:")) {
        out = Title(key.substr(6));
    } else {
        return ParameterText(key, object, out);
    }
    return out.c_str();
}

const char* CReportBase::ParameterText(const std::string& key, CSubObj* object, std::string& out) {
    // No ending in the list is the tail of another, so their order does not matter and at most one
    // is cut off.
    static const char* const kEndings[] = {":ALL", ":DATE", ":NAME", ":TEXT", ":UNITS", ":VALUE", ":GROUP", ":OWNER"};
    std::string name = key;
    std::string ending;
    for (const char* e : kEndings)
        if (name.size() > std::strlen(e) && EndsWith(name, e)) {
            ending = e;
            name.resize(name.size() - ending.size());
            break;
        }
    CAttr* attr = object->GetAttr(name.c_str(), GA_CREATE | GA_BOUND | GA_QUIET);
    if (!attr) {
        // Three cases follow when the parameter cannot be had. If it is listed for this type, or
        // not listed at all, the bare key is printed; if it is listed for other types only, the
        // user decides between a blank and stopping the report.
        const char* own = RemoteNameStripPrefix(name.c_str());
        CListing* listing = object->GetCore()->AttrCatalog().Find(own ? own : name.c_str());
        const std::string type = ReportTypeName(object);
        if (listing && listing->HasObjType(type)) {
            AppMessageBox("ERR_PRINT_ATTR_CANT_CREATE", key.c_str(), "");
            out = key;
        } else if (listing) {
            if (AppMessageBox("ERR_PRINT_ATTR_WRONG_OBJ", name.c_str(), type.c_str(), 0,
                              MB_OKCANCEL | MB_ICONEXCLAMATION) == IDCANCEL)
                return nullptr;
            out.clear();
        } else {
            AppMessageBox("ERR_PRINT_ATTR_UNLISTED", key.c_str(), "");
            out = key;
        }
        return out.c_str();
    }
    const std::string raw = attr->GetStr(0);
    auto shown = [&] {
        // A missing value shows as "--" here, whereas CellText alone would give an empty text, as
        // table cells want it.
        std::string text = raw == "NaN" ? "--" : CellText(attr, 0);
        return text + PracticeNote(attr, 0);
    };
    // Follows the pointer parameter to its object, then to that object's file; a break at any step
    // gives "N/A".
    auto referredFileInfo = [&](int kind) {
        CSubObj* target = attr->GetObj(0);
        const std::string file = target ? CSubObj::GetFilename(target) : std::string();
        const char* info = file.empty() ? nullptr : object->GetCore()->FileSys().GetUserInfo(file.c_str(), kind);
        return info && *info ? std::string(info) : std::string("N/A");
    };
    const std::string unitTitle = Title(attr->GetTemplateUnit());
    if (ending.empty() || ending == ":ALL") {
        const std::string value = shown();
        out = Title(name) + ":   " + value;
        // A unit titled "--" means that there is none to show. The title "Area", the value "12.5"
        // and the unit "ac" give "Area:   12.5 ac"; an empty value is left without its unit.
        if (!value.empty() && unitTitle != "--") out += " " + unitTitle;
    } else if (ending == ":DATE") {
        CListing* listing = attr->GetListing();
        // Only the two pointer kinds refer to an object with a file date; for other parameters the
        // answer is "N/A", which has no blank and so passes the cut below whole.
        const bool pointer = listing && (listing->kind == KIND_OBR || listing->kind == KIND_SBR);
        const std::string date = pointer ? referredFileInfo(USERINFO_DATE) : "N/A";
        out = date.substr(0, date.find(' '));
    } else if (ending == ":NAME") {
        out = Title(name);
    } else if (ending == ":TEXT") {
        out = shown();
    } else if (ending == ":UNITS") {
        out = unitTitle;
    } else if (ending == ":VALUE") {
        // The stored text goes out untouched, without unit conversion, shown form or clean-up, so
        // "NaN" can appear.
        out = raw;
    } else if (ending == ":GROUP") {
        out = referredFileInfo(USERINFO_GROUP);
    } else if (ending == ":OWNER") {
        out = referredFileInfo(USERINFO_OWNER);
    }
    return out.c_str();
}

std::string CReportBase::CellText(CAttr* attr, int index) {
    const char* value = AttrGetStr(attr, index, 0, "#U_TEMPLATE");
    const std::string valueText = value ? value : "";
    if (valueText == "NaN") return {};
    return FormatValue(ShownForm(attr, index, valueText.c_str()).c_str());
}

std::string CReportBase::PracticeNote(CAttr* attr, int index) {
    const std::string name = attr->GetName();
    const PracticeNoteParam* entry = nullptr;
    for (const PracticeNoteParam& p : kPracticeNotes)
        if (name == p.printed) entry = &p;
    if (!entry) return {};
    CSubObj* object = attr->GetOwnerObj();
    // The two companion parameters run parallel to the printed one: at the same index they hold
    // the practice's position in the design and the layer's position within that practice.
    const int element = IntAt(object, "ZT_INFIL_PRINT_OUTPUT_ELEMENT_INDEX_THIS_LINE", index);
    const int layer = IntAt(object, "ZT_INFIL_PRINT_OUTPUT_LAYER_INDEX_THIS_LINE", index);
    CSubObj* design = ZtFindInfilObj(object);
    CAttr* practices = design ? design->GetAttr("ZT_INFIL_AREA_PRACT_OBJ_PTR", GA_CREATE | GA_BOUND | GA_QUIET) : nullptr;
    CSubObj* practice = practices && element >= 0 ? practices->GetObj(element) : nullptr;
    // A broken link anywhere on the way from the line to its practice means no note, not an error.
    if (!practice || layer < 0) return {};
    CAttr* designed = practice->GetAttr(entry->practice, GA_CREATE | GA_BOUND | GA_QUIET);
    if (!designed) {
        AppMessageBox("Couldn't find or create parameter: %s\n", entry->practice, "", MSG_SILENT);
        return {};
    }
    const char* value = AttrGetStr(designed, layer, 0, "#U_TEMPLATE");
    std::string practiceValue = ShownForm(attr, layer, value ? value : "");
    if (practiceValue.find("ENTRY_NONE") != std::string::npos) practiceValue = "(none)";
    const std::string printed = FormatValue(ShownForm(attr, index, attr->GetStr(index).c_str()).c_str());
    // Both sides are compared as cleaned, shown texts, so a difference the reader could not see
    // makes no note. Printed "80" against a design value of "85" gives " [85]".
    return FormatValue(practiceValue.c_str()) == printed ? std::string() : " [" + FormatValue(practiceValue.c_str()) + "]";
}

std::string CReportBase::DefaultOutputPath() {
    if (!m_outputPath.empty() || !m_object) return m_outputPath;
    COrvixCore* core = m_object->GetCore();
    const char* folder = core->GetPath("Export");
    if (!folder) return {};
    const std::string exportFolder = folder;
    // The folder is made here, before any file name is built, so a later write finds it in place.
    if (!DiskFileIsFolder(exportFolder.c_str())) DiskFileCreateFolderPath(exportFolder.c_str());
    std::string encoded;
    const char* name = XMLEncodeInto(m_object->GetFilename().c_str(), &encoded, XML_CODEC_TEXT | XML_CODEC_DISKNAME);
    std::string safe;
    // A backslash left in the object name would be read as a folder separator, so "A\B" becomes
    // "A&bs;B" and stays one file name.
    for (const char* c = name ? name : ""; *c; ++c) safe += *c == '\\' ? std::string("&bs;") : std::string(1, *c);
    CObjType* type = ObjTypeFindByName(m_object->GetName());
    const std::string typeExt = type ? type->GetExt() : std::string();
    // The name ends in the type extension and then the template extension; a writer whose output
    // has another extension must exchange the last part itself.
    m_outputPath = NativePath(exportFolder + "\\" + safe + "." + typeExt + "." + m_templateExt);
    return m_outputPath;
}
