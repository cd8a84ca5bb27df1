// The preferences document: settings, parameter and object preferences, read tag by tag and
// written in the document's fixed order.
#include "framework/core/preferences.h"

#include <algorithm>
#include <exception>

#include "framework/catalog/attr.h"
#include "framework/catalog/attr_catalog.h"
#include "framework/catalog/catalog_flags.h"
#include "framework/catalog/file_elements.h"
#include "framework/catalog/listing.h"
#include "framework/catalog/obj_type.h"
#include "framework/catalog/param_access.h"
#include "framework/catalog/units.h"
#include "framework/core/orvix_core.h"
#include "framework/util/file.h"
#include "framework/util/notify.h"
#include "framework/util/text_helpers.h"
#include "framework/util/xml_codec.h"

namespace {

constexpr int kOldestScience = 20000328;
const char* const kStartupTypes[] = {"None", "Intro", "Type"};
const char* const kStartupFiles[] = {"Default", "Last", "New"};
const char* const kCrLf = "\r\n";

void WriteText(CFile& file, const std::string& text) { file.Write(text.data(), text.size()); }

std::string StripRemote(const char* name) {
    const char* stripped = StripRemoteNamePrefix(name ? name : "");
    return stripped ? stripped : (name ? name : "");
}

int IndexOf(const char* const* names, int count, const std::string& text) {
    for (int i = 0; i < count; ++i)
        if (text == names[i]) return i;
    return -1;
}

/// A unit of the same quantity as the catalog unit of the parameter, else the unit that the
/// current system uses for that quantity; a parameter the catalog does not list keeps it.
std::string UnitOfQuantity(const std::string& name, const std::string& unit) {
    CListing* listing = AttrCatalog().Find(name);
    if (!listing) return unit;
    std::string catalogUnit = listing->UnitName();
    const CUnit* read = Units().Find(unit);
    const CUnit* own = Units().Find(catalogUnit);
    if (read && own && read->dimension == own->dimension) return unit;
    return UnitsSystemUnitFor(catalogUnit.c_str());
}

/// Whether a default file is held for a type: a file type or one the catalog does not list.
bool HoldsDefaultFile(const std::string& type) {
    const CObjType* objType = ObjTypeFindByName(type);
    return !objType || objType->HasFlags(OBJT_ISFILE);
}

}  // namespace

bool CParamPref::Load(CFile& file, std::string& name) {
    unit.clear();
    variant = 70;
    digits = 2;
    try {
        for (std::string tag = ReadFileTag(file); !tag.empty() && tag != "/Parameter"; tag = ReadFileTag(file)) {
            if (tag == "Name") {
                name = ReadFileElement(file);
            } else if (tag == "Unit") {
                unit = ReadFileElement(file);
                if (!unit.empty() && !name.empty()) unit = UnitOfQuantity(name, unit);
            } else if (tag == "Var") {
                variant = VariantFromText(ReadFileElement(file).c_str());
            } else if (tag == "Digits") {
                std::string text = ReadFileElement(file);
                if (digits != 0) digits = TextToInt(text);
            } else if (tag == "Integer") {
                ReadFileElement(file);
                digits = 0;
            }
        }
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

bool CParamPref::Save(CFile& file, const std::string& name) const {
    WriteText(file, "<Parameter>");
    WriteFileElement(file, "Name", name.c_str());
    if (!unit.empty()) WriteFileElement(file, "Unit", unit.c_str());
    if (variant != 70) WriteFileElement(file, "Var", variant == 71 ? "cumulative" : "");
    if (digits == 0)
        WriteFileElement(file, "Integer", "1");
    else if (digits != 2)
        WriteFileElement(file, "Digits", std::to_string(digits).c_str());
    WriteText(file, "</Parameter>");
    return true;
}

bool CObjectPref::Load(CFile& file) {
    try {
        for (std::string tag = ReadFileTag(file); !tag.empty() && tag != "/Object"; tag = ReadFileTag(file)) {
            if (tag == "Name") {
                name = ReadFileElement(file);
            } else if (tag == "Bitmap") {
                bitmap = ReadFileElement(file);
            } else if (tag == "Folder") {
                // The layout is kept as written: every tag up to the folder's end tag.
                std::string folder;
                for (std::string inner = ReadFileTag(file); inner != "/Folder"; inner = ReadFileTag(file)) {
                    if (inner.empty()) return false;
                    folder += "<" + inner + ">";
                    if (inner[0] != '/' && inner != "Element" && inner != "Visual" && inner != "Table")
                        folder += ReadFileElement(file) + "</" + inner + ">";
                }
                folders.push_back(folder);
            }
        }
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

bool CObjectPref::Save(CFile& file, const std::string& typeName) const {
    WriteText(file, "<Object>");
    WriteFileElement(file, "Name", typeName.c_str());
    const CObjType* type = ObjTypeFindByName(typeName);
    if (type && !bitmap.empty() && !StrEqualNoCase(bitmap, type->GetBitmap(1)))
        WriteFileElement(file, "Bitmap", bitmap.c_str());
    for (const std::string& folder : folders) WriteText(file, "<Folder>" + folder + "</Folder>" + kCrLf);
    WriteText(file, "</Object>");
    return true;
}

CPreferences::CPreferences(COrvixCore* core) : m_core(core) {}

CPreferences::~CPreferences() {
    if (m_core && m_core->CurrentTemplate() == this) {
        m_core->Notify(NOTIFY_REFRESH_ALL);
        m_core->ReleaseCurrentTemplate();
    }
}

bool CPreferences::Load(CFile& file) {
    try {
        for (std::string tag = ReadFileTag(file); !tag.empty() && tag != "/Preferences"; tag = ReadFileTag(file)) {
            if (tag == "Science") {
                science = TextToInt(ReadFileElement(file));
                if (science < kOldestScience) return false;
            } else if (tag == "FontSize") {
                fontSize = TextToInt(ReadFileElement(file));
            } else if (tag == "Object") {
                auto pref = std::make_unique<CObjectPref>(this, std::string());
                if (!pref->Load(file)) return false;
                std::string name = pref->name;
                m_objectPrefs[name] = std::move(pref);
            } else if (tag == "ParamPrefs") {
                LoadParamPrefs(file);
            } else if (tag == "HighlightTab") {
                highlightTab = ReadFileElement(file) == "T";
            } else if (tag == "ShowCalendar") {
                showCalendar = ReadFileElement(file) == "T";
            } else if (tag == "Default") {
                LoadDefault(ReadFileElement(file));
            } else if (tag == "StartupObj") {
                startupObj = ReadFileElement(file);
            } else if (tag == "StartupType") {
                int index = IndexOf(kStartupTypes, 3, ReadFileElement(file));
                if (index >= 0) startupType = index;
            } else if (tag == "StartupFile") {
                int index = IndexOf(kStartupFiles, 3, ReadFileElement(file));
                if (index >= 0) startupFile = index;
            }
        }
    } catch (const std::exception&) {
        return false;
    }
    modified = false;
    return true;
}

void CPreferences::LoadParamPrefs(CFile& file) {
    for (std::string tag = ReadFileTag(file); !tag.empty() && tag != "/ParamPrefs"; tag = ReadFileTag(file)) {
        if (tag != "Parameter") continue;
        auto pref = std::make_unique<CParamPref>();
        std::string name;
        if (!pref->Load(file, name)) continue;
        m_paramPrefs.emplace(StripRemote(name.c_str()), std::move(pref));  // the first one read stays
    }
}

void CPreferences::LoadDefault(const std::string& text) {
    if (std::count(text.begin(), text.end(), '"') < 4) return;
    size_t q1 = text.find('"'), q2 = text.find('"', q1 + 1), q3 = text.find('"', q2 + 1), q4 = text.find('"', q3 + 1);
    std::string type = text.substr(q1 + 1, q2 - q1 - 1);
    std::string encoded = text.substr(q3 + 1, q4 - q3 - 1);
    std::string fileText;
    const char* decoded = XMLDecodeInto(encoded.c_str(), &fileText, 2);
    fileText = decoded ? decoded : "";
    if (type.empty() || fileText.empty() || fileText.find("res://bit") != std::string::npos) return;
    if (HoldsDefaultFile(type)) defaultFiles[type] = fileText;
}

bool CPreferences::Save(CFile& file) const {
    WriteText(file, "<Preferences>");
    WriteFileElement(file, "Science", std::to_string(science).c_str());
    WriteFileElement(file, "FontSize", std::to_string(fontSize).c_str());
    if (highlightTab) WriteFileElement(file, "HighlightTab", "T");
    if (showCalendar) WriteFileElement(file, "ShowCalendar", "T");
    WriteText(file, "<ParamPrefs>");
    for (const auto& [name, pref] : m_paramPrefs) {
        if (pref->IsDefault()) continue;
        WriteText(file, kCrLf);
        pref->Save(file, name);
    }
    WriteText(file, "</ParamPrefs>");
    for (const auto& [name, pref] : m_objectPrefs) {
        WriteText(file, kCrLf);
        pref->Save(file, name);
        WriteText(file, kCrLf);
    }
    if (!defaultFiles.empty()) {
        WriteText(file, "<Defaults>");
        for (const auto& [type, pref] : m_objectPrefs) {
            auto entry = defaultFiles.find(type);
            if (entry == defaultFiles.end() || entry->second.find("res://bit") != std::string::npos) continue;
            std::string encoded;
            const char* text = XMLEncodeInto(entry->second.c_str(), &encoded, 2);
            std::string quoted = "\"" + type + "\" \"" + (text ? text : "") + "\"";
            WriteFileElement(file, "Default", quoted.c_str());
            WriteText(file, kCrLf);
        }
        WriteText(file, "</Defaults>");
        WriteText(file, kCrLf);
    }
    WriteFileElement(file, "StartupObj", startupObj.c_str());
    WriteFileElement(file, "StartupType", kStartupTypes[std::clamp(startupType, 0, 2)]);
    WriteFileElement(file, "StartupFile", kStartupFiles[std::clamp(startupFile, 0, 2)]);
    WriteText(file, "</Preferences>");
    return true;
}

CObjectPref* CPreferences::GetObjectPref(const char* typeName) {
    std::string name = typeName ? typeName : "";
    auto found = m_objectPrefs.find(name);
    if (found != m_objectPrefs.end()) return found->second.get();
    auto pref = std::make_unique<CObjectPref>(this, name);
    CObjectPref* made = pref.get();
    m_objectPrefs[name] = std::move(pref);
    return made;
}

CParamPref* CPreferences::GetParamPref(const char* name) {
    std::unique_ptr<CParamPref>& slot = m_paramPrefs[StripRemote(name)];
    if (!slot) slot = std::make_unique<CParamPref>();
    return slot.get();
}

const CParamPref* CPreferences::FindParamPref(const char* name) const {
    auto found = m_paramPrefs.find(StripRemote(name));
    return found == m_paramPrefs.end() ? nullptr : found->second.get();
}

bool CPreferences::SetParamUnit(const char* name, const char* unit) {
    CParamPref* pref = GetParamPref(name);
    if (!unit || !Units().Find(unit) || pref->unit == unit) return false;
    pref->unit = unit;
    modified = true;
    return true;
}

bool CPreferences::SetParamDigits(const char* name, int digits) {
    CParamPref* pref = GetParamPref(name);
    int stored = digits == 0 ? 1 : std::clamp(digits, -15, 15);
    if (pref->digits == stored) return false;
    pref->digits = stored;
    modified = true;
    return true;
}

int CPreferences::GetParamDigits(const char* name) const {
    const CParamPref* pref = FindParamPref(name);
    return pref ? pref->digits : 2;
}

bool CPreferences::IsParamInteger(const char* name) const {
    const CParamPref* pref = FindParamPref(name);
    return pref && pref->digits == 0;
}

std::string CPreferences::GetParamUnit(const char* name) const {
    if (!name || !*name) return {};
    const CParamPref* pref = FindParamPref(name);
    if (pref && !pref->unit.empty()) return pref->unit;
    CListing* listing = AttrCatalog().Find(StripRemote(name));
    return listing ? listing->UnitName() : std::string();
}
