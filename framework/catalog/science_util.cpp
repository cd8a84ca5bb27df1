// Number formatting, list tokens, dimension texts, elements on files, XML text extraction,
// combination key texts, error reports, ancestry tests, file lists and the date-order check.
#include "framework/catalog/science_util.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/date_attr.h"
#include "framework/catalog/float_array.h"
#include "framework/catalog/param_access.h"
#include "framework/core/combo_name.h"
#include "framework/core/engine.h"
#include "framework/core/sub_obj.h"
#include "framework/util/compiler_warnings.h"
#include "framework/util/disk_file.h"
#include "framework/util/exceptions.h"
#include "framework/util/file.h"
#include "framework/util/message.h"
#include "framework/util/orvix_thread.h"
#include "framework/util/session_log.h"
#include "framework/util/text_helpers.h"
#include "framework/util/xml_codec.h"

namespace {

bool IsListSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

// Rounds to d decimals (d < 0 rounds to tens, hundreds...); left as it is where the
// scaling would leave the finite range.
double RoundToDecimals(double value, int d) {
    if (d > 308 || d < -308) return value;
    double scale = std::pow(10.0, d);
    double scaled = value * scale + 0.5;
    if (!std::isfinite(scale) || scale == 0 || !std::isfinite(scaled)) return value;
    return std::floor(scaled) / scale;
}

// A closing quote ends the text or begins "' '", "'\n'", "'\n\r'" or "'\n\n'".
bool IsClosingQuote(std::string_view text, size_t at) {
    std::string_view rest = text.substr(at + 1);
    return rest.empty() || rest.starts_with(" '") || rest.starts_with("\n'") || rest.starts_with("\n\r'") ||
           rest.starts_with("\n\n'");
}

}  // namespace

int ClampInt(int value, int low, int high) { return value < low ? low : (value > high ? high : value); }

const char* FloatToText(int asInteger, int digits, double value) {
    std::string& out = ThreadGetString("FloatToText");
    out.clear();
    if (FloatEqualTol(value, kNoValueFloat, -1)) return out.c_str();
    digits = ClampInt(digits, -15, 15);
    int decimals = 0;
    if (!asInteger && value != 0) {
        int e = static_cast<int>(std::floor(std::log10(std::fabs(value))));
        if (digits < 0) {
            decimals = ClampInt(-digits, 0, 15);
        } else {
            int d = digits - (e + 1);
            value = RoundToDecimals(value, d);
            decimals = ClampInt(d, 0, 15);
        }
    }
    char buf[400];
    auto result = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    if (result.ec == std::errc()) out.assign(buf, result.ptr);
    return out.c_str();
}

size_t ListTextEnd(std::string_view text) {
    size_t end = text.size();
    while (end > 0 && IsListSpace(text[end - 1])) --end;
    return end;
}

size_t ListTextTokenAt(std::string_view text, size_t pos, size_t end, std::string& token) {
    text = text.substr(0, end);
    while (pos < end && IsListSpace(text[pos])) ++pos;
    token.clear();
    if (pos >= end) return end;
    if (text[pos] == '\'') {
        for (size_t at = text.find('\'', pos + 1); at != std::string_view::npos; at = text.find('\'', at + 1)) {
            if (IsClosingQuote(text, at)) {
                token.assign(text.substr(pos + 1, at - pos - 1));
                return at + 1;
            }
        }
        AppMessageBox("MB_BAD_STRING_TOKEN", nullptr, nullptr, MSG_SILENT, 0);
        throw CE2Exception(E2_BAD_STRING_TOKEN, "unterminated quoted item");
    }
    size_t stop = pos;
    while (stop < end && !IsListSpace(text[stop])) ++stop;
    token.assign(text.substr(pos, stop - pos));
    return stop;
}

void ListTextNextToken(std::string& token, std::string& text) {
    size_t end = ListTextEnd(text);
    size_t next = ListTextTokenAt(text, 0, end, token);
    text = text.substr(next, end - next);
}

void DimsText(const std::string& dim1, const std::string& defaultDim, std::string& out, const std::string& dim0) {
    out = dim0 == defaultDim ? std::string() : dim0;
    if (!dim1.empty() && dim1 != defaultDim) out += "," + dim1;
}

namespace {

bool IsFileSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

// Reads one byte at the position; false at the end.
bool ReadByte(CFile& file, char& c) { return file.Read(&c, 1) == 1; }

void SkipSpace(CFile& file) {
    char c;
    while (ReadByte(file, c)) {
        if (!IsFileSpace(c)) {
            file.Seek(-1, CFile::current);
            return;
        }
    }
}

// The bytes from the position up to (not including) the next occurrence of marker;
// the position is left at the marker. Missing marker: the end-tag failure.
std::string ReadUpTo(CFile& file, std::string_view marker) {
    std::string text;
    char c;
    while (ReadByte(file, c)) {
        text += c;
        if (text.size() >= marker.size() && std::string_view(text).substr(text.size() - marker.size()) == marker) {
            file.Seek(-static_cast<int64_t>(marker.size()), CFile::current);
            text.resize(text.size() - marker.size());
            return text;
        }
    }
    AppMessageBox("MB_CANT_FIND_END_TAG", nullptr, nullptr, MSG_SILENT, 0);
    throw CE2Exception(E2_MISSING_END_TAG, "missing end tag");
}

}  // namespace

std::string CFileReadTag(CFile& file) {
    SkipSpace(file);
    char c;
    if (!ReadByte(file, c)) return {};
    std::string tag = ReadUpTo(file, ">");
    file.Seek(1, CFile::current);
    return tag;
}

std::string CFileReadElement(CFile& file) {
    SkipSpace(file);
    std::string text = ReadUpTo(file, "</");
    CFileReadTag(file);
    while (!text.empty() && IsFileSpace(text.back())) text.pop_back();
    return text;
}

EROVAN2_FALSE_RESTRICT_OFF
void CFileWriteElement(CFile& file, const char* name, const char* text) {
    if (!name || !*name) return;
    std::string_view tag(name);
    std::string out = "<" + std::string(tag) + ">" + (text ? text : "") + "</" +
                      std::string(tag.substr(0, tag.find(' '))) + ">";
    file.Write(out.data(), out.size());
}
EROVAN2_FALSE_RESTRICT_ON

EROVAN2_FALSE_RESTRICT_OFF
std::string XmlTagExtract(const char* text, const char* name) {
    if (!text || !*text || !name || !*name) return {};
    std::string_view all(text);
    std::string open = "<" + std::string(name) + ">";
    size_t start = all.find(open);
    if (start == std::string_view::npos) return {};
    start += open.size();
    size_t end = all.find("</" + std::string(name) + ">", start);
    return std::string(all.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
}
EROVAN2_FALSE_RESTRICT_ON

int FileExceptionReport(const CFileException& error) {
    static const char* const keys[] = {
        nullptr,
        "ERR_FILE_UNSPECIFIED_ERROR",
        "ERR_FILE_NOT_FOUND",
        "ERR_FILE_BAD_PATH",
        "ERR_FILE_TOO_MANY_OPEN_FILES",
        "ERR_FILE_ACCESS_DENIED",
        "ERR_FILE_INVALID_FILE",
        "ERR_FILE_REMOVE_CUR_DIR",
        "ERR_FILE_DIR_FULL",
        "ERR_FILE_BAD_SEEK",
        "ERR_FILE_HARD_IO",
        "ERR_FILE_SHARING_VIOLATION",
        "ERR_FILE_LOCK_VIOLATION",
        "ERR_FILE_DISK_FULL",
        "ERR_FILE_END_OF_FILE",
    };
    int cause = error.Cause();
    if (cause == CFileException::none) return 0;
    const char* key = cause > 0 && cause <= CFileException::endOfFile ? keys[cause] : keys[1];
    AppMessageBox(key, "", "", 0, 0);
    return 0;
}

std::string ExceptionText(const CException& error) { return error.GetErrorMessage().substr(0, 512); }

namespace {

// The decoded value after the first `name="`; false when the name does not occur.
bool FindAttributeValue(const char* xml, const char* name, std::string& value) {
    std::string_view text(xml);
    size_t at = text.find(std::string(name) + "=\"");
    if (at == std::string_view::npos) return false;
    size_t start = at + std::strlen(name) + 2;
    size_t end = text.find('"', start);
    std::string raw(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    const char* decoded = XMLDecodeInto(raw.c_str(), &value, XML_CODEC_TEXT | XML_CODEC_FORCE);
    if (decoded != value.c_str()) value = decoded ? decoded : "";
    return true;
}

}  // namespace

std::string XmlStringGetAttribute(const char* xml, const char* name) {
    std::string value;
    if (!xml || !*xml || !name || !*name || !FindAttributeValue(xml, name, value)) return {};
    return value;
}

namespace {

/// The parameters of a combination's key text, by key in alphabetical order.
struct ComboKeyParam {
    const char* key;
    const char* param;
};
constexpr ComboKeyParam kComboKeyParams[] = {
    {"COMBO_CELL_NAME", "CELL_NAME"},
    {"COMBO_CHANNEL_TYPE", "CELL_CHANNEL_TYPE"},
    {"COMBO_CLIMATE_PTR", "CELL_CLIMATE_PTR"},
    {"COMBO_CURRENT_SOIL_PTR", "CELL_INITIAL_SOIL_PTR"},
    {"COMBO_INITIAL_CHANNEL_STEEP", "CELL_INITIAL_CHANNEL_STEEP"},
    {"COMBO_INITIAL_ROCK_COVER", "CELL_INITIAL_ROCK_COVER"},
    {"COMBO_INITIAL_ROW_GRADE", "CELL_INITIAL_ROW_GRADE"},
    {"COMBO_INITIAL_STEEP", "CELL_COMBO_INIT_STEEP"},
    {"COMBO_INITIAL_TRAP_EFFICIENCY", "CELL_INITIAL_TRAP_EFFICIENCY"},
    {"COMBO_INITIAL_WIDTH", "CELL_INITIAL_WIDTH"},
    {"COMBO_LENGTH", "CELL_COMBO_LENGTH"},
    {"COMBO_MAN_INSTANCE_OBJ_PTR", "CELL_MAN_INSTANCE_FILE_PTR"},
    {"COMBO_MAN_SET_INDEX", "CELL_MAN_SET_INDEX"},
    {"COMBO_MAN_SET_PTR", "CELL_MAN_SET_PTR"},
    {"COMBO_SCI_WIND_EROSION", "CELL_SCI_WIND_EROSION"},
    {"COMBO_SIM_CNTRL_PTR", "CELL_SIM_CNTRL_PTR"},
    {"COMBO_TYPE", "CELL_COMBO_TYPE"},
    {"COMBO_WELL_DRAINED", "CELL_WELL_DRAINED"},
};
constexpr const char* kComboTypeParam = "CELL_COMBO_TYPE";
constexpr const char* kComboTypeDefault = "COMBO_TYPE_HILLSLOPE";

const char* MathErrorName(int type) {
    static const char* const names[] = {"_DOMAIN", "_SING", "_OVERFLOW", "_UNDERFLOW", "_TLOSS", "_PLOSS"};
    return type >= 1 && type <= 6 ? names[type - 1] : "(unknown)";
}

/// "%lf" of a double without the process locale.
std::string FixedText(double value) {
    char buf[400];
    auto result = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 6);
    return result.ec == std::errc() ? std::string(buf, result.ptr) : std::string("0.000000");
}

}  // namespace

std::string ComboKeyText(CSubObj* object, int record) {
    if (!object) return {};
    std::vector<std::string> items;
    for (const ComboKeyParam& entry : kComboKeyParams) {
        bool isType = std::strcmp(entry.param, kComboTypeParam) == 0;
        CAttr* attr = record && !isType ? GetParam(entry.param, object) : GetParamEx(entry.param, object, GA_CREATE | GA_BOUND);
        std::string value = attr ? attr->GetStr(0) : std::string();
        if (isType && value.empty()) value = kComboTypeDefault;
        items.push_back(ComboKeyValue(entry.key, value.c_str()));
    }
    std::vector<const char*> more;
    for (size_t i = 1; i < items.size(); ++i) more.push_back(items[i].c_str());
    more.push_back(nullptr);
    return ComboNameBuildChecked(items[0].c_str(), more.data(), [](std::string_view) { return true; });
}

int MatherrLog(const MathErrorRecord* record) {
    if (!record) return 0;
    if (CSessionLogs* logs = AppLogs())
        logs->Printf(LOG_ERROR, "Matherr: type=%d typestr=%s fnname=%s arg1=%s arg2=%s retval=%s\n", record->type,
                     MathErrorName(record->type), record->name ? record->name : "", FixedText(record->arg1).c_str(),
                     FixedText(record->arg2).c_str(), FixedText(record->retval).c_str());
    return 0;
}

bool AttrIsWithin(CAttr* attr, CEntity* entity) {
    try {
        if (!attr || !entity || !attr->IsAlive()) return false;
        CEntity* owner = attr->GetOwner();
        if (owner == entity) return true;
        if (!owner || !owner->IsAlive() || !entity->IsAlive()) return false;
        return EntityIsWithin(owner->GetOwner(), entity);
    } catch (...) {
        return false;
    }
}

void DiskFileList(int flags, CStringArray& files, const char* pattern) {
    if (flags & DFL_EMPTY_FIRST) files.RemoveAll();
    for (const std::string& path : DiskFileMatches(pattern)) {
        std::string entry = flags & DFL_FULL_PATH ? path : path.substr(path.find_last_of("/\\") + 1);
        if (flags & DFL_NO_EXTENSION) {
            size_t dot = entry.rfind('.');
            if (dot != std::string::npos) entry.erase(dot);
        }
        files.Add(entry);
    }
}

bool AttrCheckDateOrder(CAttr* attr) {
    auto* date = dynamic_cast<CDate*>(attr);
    if (!date) return true;
    bool ordered = true;
    int previous = 0;
    for (int i = 0; i < date->GetCount(); ++i) {
        int day = date->GetIntAt(i, 0);
        if (day < previous) {
            AppMessageBox("ERR_DATE_INVALID", std::to_string(i + 1).c_str(), date->GetName().c_str(), 0, 0);
            if (CEngine* engine = AppEngine()) engine->SetAutocalc(0);
            ordered = false;
        }
        previous = day;
    }
    return ordered;
}
