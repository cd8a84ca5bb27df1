// The preferences document: settings, parameter and object preferences, read tag by tag and
// written in the document's fixed order.
#include "framework/core/preferences.h"
#include "framework/core/template_text.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>

#include "framework/catalog/attr.h"
#include "framework/catalog/attr_catalog.h"
#include "framework/catalog/catalog_flags.h"
#include "framework/catalog/file_elements.h"
#include "framework/catalog/listing.h"
#include "framework/catalog/obj_type.h"
#include "framework/catalog/param_access.h"
#include "framework/catalog/units.h"
#include "framework/core/folder.h"
#include "framework/core/orvix_core.h"
#include "framework/util/file.h"
#include "framework/util/message.h"
#include "framework/util/notify.h"
#include "framework/util/orvix_thread.h"
#include "framework/util/text_helpers.h"
#include "framework/util/titles.h"
#include "framework/util/xml_codec.h"

namespace {

// Lowest science version that Load accepts: 20000327 makes it fail, 20000328 passes. A document
// without a Science element is not checked.
constexpr int kOldestScience = 20000328;
// The position in these two lists is the number held in startupType and startupFile, while the
// document holds the word. Load and Save both index them, so the order must stay as it is.
const char* const kStartupTypes[] = {"None", "Intro", "Type"};
const char* const kStartupFiles[] = {"Default", "Last", "New"};
const char* const kCrLf = "\r\n";
/// Logged only, once for each key.
constexpr int kMissingTitleOptions = 97;
constexpr int kNewTabCount = 49;
// Serves twice: to filter a typed title into a key, and in NewFolder to refuse a key with other
// characters.
const char* const kFolderKeyCharacters = "_ABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890#:[]";

/// A folder key from a typed title: trimmed, inner blanks as "_", upper case, and only the
/// characters of a key.
std::string FolderKeyFromTitle(const std::string& title) {
    const size_t first = title.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    // Only blanks are trimmed, and inner ones must become "_" before the filter below would drop
    // them. " My tab-1 " turns into "MY TAB-1", then "MY_TAB-1", and ends as "MY_TAB1".
    std::string key = StrToUpper(title.substr(first, title.find_last_not_of(' ') - first + 1));
    std::replace(key.begin(), key.end(), ' ', '_');
    // The extra test for a zero character is needed because strchr also finds the terminator of
    // the list and would let it through.
    key.erase(std::remove_if(key.begin(), key.end(), [](char c) { return !std::strchr(kFolderKeyCharacters, c) || !c; }),
              key.end());
    return key;
}

// Shared by all preferences of the process; atomic, so that it can be exchanged while another
// thread loads it.
std::atomic<DefaultLayoutBuilder> g_builder{nullptr};

/// Whether the application's title tables hold at least one entry.
bool TitlesHoldEntries() {
    const MessageHost* host = MessageAppHost();
    return host && host->titles &&
           host->titles->User().Count() + host->titles->Program().Count() + host->titles->Session().Count() > 0;
}

void WriteText(CFile& file, const std::string& text) { file.Write(text.data(), text.size()); }

// Null counts as an empty name. Parameter maps are keyed by the result, so lookups have to pass
// through here as well.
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
    // The unit is kept only when both units are known and have the same dimension; a unit name
    // missing from the units table is therefore replaced too.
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
    // The defaults are set first because Save leaves out values equal to them: an absent element
    // has to mean no unit, variant 70 and 2 digits.
    unit.clear();
    variant = 70;
    digits = 2;
    try {
        for (std::string tag = ReadFileTag(file); !tag.empty() && tag != "/Parameter"; tag = ReadFileTag(file)) {
            if (tag == "Name") {
                name = ReadTemplateElement(file);
            } else if (tag == "Unit") {
                unit = ReadTemplateElement(file);
                // The quantity check needs the parameter's name, so it works only when Name comes
                // before Unit, the order in which Save writes them. Without a name the unit is
                // kept as read.
                if (!unit.empty() && !name.empty()) unit = UnitOfQuantity(name, unit);
            } else if (tag == "Var") {
                variant = VariantFromText(ReadTemplateElement(file).c_str());
            } else if (tag == "Digits") {
                std::string text = ReadTemplateElement(file);
                // Zero digits marks an integer parameter, and a Digits element after Integer must
                // not undo that. In the reverse order Integer overwrites the digits, so Integer
                // wins either way.
                if (digits != 0) digits = TextToInt(text);
            } else if (tag == "Integer") {
                // The content is read only to move past it; the element's presence is what counts.
                ReadTemplateElement(file);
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
    WriteTemplateElement(file, "Name", name.c_str());
    if (!unit.empty()) WriteTemplateElement(file, "Unit", unit.c_str());
    if (variant != 70) WriteTemplateElement(file, "Var", variant == 71 ? "cumulative" : "");
    // The digits take one of three forms: 0 writes Integer, 2 writes nothing as it is the default,
    // and another value such as 3 writes Digits.
    if (digits == 0)
        WriteTemplateElement(file, "Integer", "1");
    else if (digits != 2)
        WriteTemplateElement(file, "Digits", std::to_string(digits).c_str());
    WriteText(file, "</Parameter>");
    return true;
}

// Returns the builder that was set before, so a caller can put it back later.
DefaultLayoutBuilder SetDefaultLayoutBuilder(DefaultLayoutBuilder builder) { return g_builder.exchange(builder); }

CObjectPref::CObjectPref(CPreferences* owner, std::string name) : m_owner(owner), name(std::move(name)) {}

CObjectPref::~CObjectPref() = default;

// Raises the owner's flag along with its own, so a change inside one object preference also shows
// on the whole document.
void CObjectPref::Mark() {
    modified = true;
    if (m_owner) m_owner->modified = true;
}

bool CObjectPref::Load(CFile& file) {
    try {
        for (std::string tag = ReadFileTag(file); !tag.empty() && tag != "/Object"; tag = ReadFileTag(file)) {
            if (tag == "Name") {
                name = ReadTemplateElement(file);
            } else if (tag == "Bitmap") {
                bitmap = ReadTemplateElement(file);
            } else if (tag == "Folder") {
                auto folder = std::make_unique<CFolder>(this);
                // A folder that fails to load is dropped, and reading goes on with the next tag.
                if (folder->Load(file)) folders.push_back(std::move(folder));
            } else if (tag[0] != '/') {
                // The content of an unknown element is read to get past it; closing tags have none
                // and are skipped. The loop ends on an empty tag, so the first character exists
                // here.
                ReadTemplateElement(file);
            }
        }
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

bool CObjectPref::Save(CFile& file, const std::string& typeName) const {
    WriteText(file, "<Object>");
    WriteTemplateElement(file, "Name", typeName.c_str());
    const CObjType* type = ObjTypeFindByName(typeName);
    // The bitmap is written only when it differs from the catalog's, ignoring case; for a type the
    // catalog does not list it is left out.
    if (type && !bitmap.empty() && !StrEqualNoCase(bitmap, type->GetBitmap(1)))
        WriteTemplateElement(file, "Bitmap", bitmap.c_str());
    for (const auto& folder : folders) {
        folder->Save(file);
        WriteText(file, kCrLf);
    }
    WriteText(file, "</Object>");
    return true;
}

int CObjectPref::FindFolderIndex(const std::string& key) const {
    for (size_t i = 0; i < folders.size(); ++i)
        if (folders[i]->name == key) return static_cast<int>(i);
    return -1;
}

// Searches by the text a title key resolves to, not by the key as FindFolderIndex does. When two
// folders show the same title the first one wins.
int CObjectPref::FindFolder(const std::string& title) const {
    for (size_t i = 0; i < folders.size(); ++i)
        if (title == TitlesGet(folders[i]->name.c_str())) return static_cast<int>(i);
    return -1;
}

// Never returns null: a missing folder is appended and marks the preferences as modified. The
// pointer stays good when more folders are added, since the vector moves only the owning pointers.
CFolder* CObjectPref::GetFolder(const std::string& key) {
    const int index = FindFolderIndex(key);
    if (index >= 0) return folders[index].get();
    // Checked only once titles are there; with empty tables each new key would be reported as
    // missing.
    if (TitlesHoldEntries() && AppTitle(key, TITLE_FIND).empty())
        AppMessageBox("Missing title for folder name: '%s'\n", key.c_str(), nullptr, kMissingTitleOptions);
    folders.push_back(std::make_unique<CFolder>(this, key));
    Mark();
    return folders.back().get();
}

CFolder* CObjectPref::NewFolder(int position, const char* title) {
    std::string text = title ? title : "";
    std::string key;
    if (!text.empty()) {
        key = FolderKeyFromTitle(text);
        // The derived key is left in a per-thread string, even when the folder is refused below.
        ThreadGetString("TitlesNewKey") = key;
    } else {
        // Takes the first free number: with TAB_1 and TAB_2 present the new key is TAB_3 and its
        // title "New Tab 3". When all 49 are taken the key stays empty and the result is null.
        for (int n = 1; n <= kNewTabCount && key.empty(); ++n)
            if (FindFolderIndex("TAB_" + std::to_string(n)) < 0) {
                key = "TAB_" + std::to_string(n);
                text = "New Tab " + std::to_string(n);
            }
    }
    if (key.empty() || FindFolderIndex(key) >= 0 ||
        key.find_first_not_of(kFolderKeyCharacters) != std::string::npos)
        return nullptr;
    if (!text.empty() && key[0] != '#')
        if (MessageHost* host = MessageAppHost(); host && host->titles) host->titles->User().Store(key, text);
    auto folder = std::make_unique<CFolder>(this, key);
    CFolder* made = folder.get();
    const int count = static_cast<int>(folders.size());
    // The new folder goes behind the given position, and -1 puts it first. With three folders,
    // position 0 inserts at index 1, while 2, larger values and those below -1 append.
    if (position >= -1 && position < count - 1)
        folders.insert(folders.begin() + position + 1, std::move(folder));
    else
        folders.push_back(std::move(folder));
    Mark();
    return made;
}

bool CObjectPref::RemoveFolder(CFolder* folder) {
    auto found = std::find_if(folders.begin(), folders.end(), [&](const auto& held) { return held.get() == folder; });
    if (!folder || found == folders.end()) return false;
    // The first folder is emptied instead of removed, so an object preference that has folders
    // keeps at least one.
    if (found == folders.begin()) {
        folder->Clear();
        return true;
    }
    if (MessageHost* host = MessageAppHost(); host && host->titles) {
        CTitles& user = host->titles->User();
        // Removing the title along with its folder should not by itself count as an edit of the
        // user's titles, so their flag is put back.
        const bool wasModified = user.modified;
        user.Remove(folder->name);
        user.modified = wasModified;
    }
    // Destroys the folder, so its name has to be used before this and the caller's pointer is dead
    // afterwards.
    folders.erase(found);
    Mark();
    return true;
}

CVisualPref* CObjectPref::FindVisualPref(const char* paramName, int flags) const {
    for (const auto& folder : folders)
        if (CVisualPref* pref = folder->FindVisualPref(paramName, flags)) return pref;
    return nullptr;
}

CPreferences::CPreferences(COrvixCore* core) : m_core(core) {}

CPreferences::~CPreferences() {
    // Only the template in force tells the application and detaches itself. The notification goes
    // out while the core still points here and the members are still alive; the release then keeps
    // the core from holding a dead pointer.
    if (m_core && m_core->CurrentTemplate() == this) {
        m_core->Notify(NOTIFY_REFRESH_ALL);
        m_core->ReleaseCurrentTemplate();
    }
}

bool CPreferences::Load(CFile& file) {
    try {
        for (std::string tag = ReadFileTag(file); !tag.empty() && tag != "/Preferences"; tag = ReadFileTag(file)) {
            if (tag == "Science") {
                science = TextToInt(ReadTemplateElement(file));
                // A failed load returns at once: what was read so far stays in the object and the
                // modified flag is not reset, so the caller should not go on using the result as a
                // complete document.
                if (science < kOldestScience) return false;
            } else if (tag == "FontSize") {
                fontSize = TextToInt(ReadTemplateElement(file));
            } else if (tag == "Object") {
                auto pref = std::make_unique<CObjectPref>(this, std::string());
                if (!pref->Load(file)) return false;
                std::string name = pref->name;
                // A later Object element of the same name replaces the earlier one, unlike
                // parameter preferences, where the first stays.
                m_objectPrefs[name] = std::move(pref);
            } else if (tag == "ParamPrefs") {
                LoadParamPrefs(file);
            } else if (tag == "HighlightTab") {
                highlightTab = ReadTemplateElement(file) == "T";
            } else if (tag == "ShowCalendar") {
                showCalendar = ReadTemplateElement(file) == "T";
            } else if (tag == "Default") {
                // Reads the raw element because its text carries its own encoding, undone in
                // LoadDefault. The enclosing Defaults tag matches no branch, so the loop simply
                // steps into it.
                LoadDefault(ReadFileElement(file));
            } else if (tag == "StartupObj") {
                startupObj = ReadTemplateElement(file);
            } else if (tag == "StartupType") {
                int index = IndexOf(kStartupTypes, 3, ReadTemplateElement(file));
                // An unknown word leaves the present setting unchanged.
                if (index >= 0) startupType = index;
            } else if (tag == "StartupFile") {
                int index = IndexOf(kStartupFiles, 3, ReadTemplateElement(file));
                if (index >= 0) startupFile = index;
            }
        }
    } catch (const std::exception&) {
        return false;
    }
    // Cleared last, as reading the objects may have raised it.
    modified = false;
    CollectParamNames();
    return true;
}

void CPreferences::LoadParamPrefs(CFile& file) {
    for (std::string tag = ReadFileTag(file); !tag.empty() && tag != "/ParamPrefs"; tag = ReadFileTag(file)) {
        if (tag != "Parameter") continue;
        auto pref = std::make_unique<CParamPref>();
        std::string name;
        // A parameter that cannot be read is skipped without failing the document.
        if (!pref->Load(file, name)) continue;
        m_paramPrefs.emplace(StripRemote(name.c_str()), std::move(pref));  // the first one read stays
    }
}

void CPreferences::LoadDefault(const std::string& text) {
    // The text has the form "type" "encoded file". Four quotes must exist for the searches below
    // to succeed; in "Abc" "x" they stand at 0, 4, 6 and 8, which gives the type Abc and the
    // content x.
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
    WriteTemplateElement(file, "Science", std::to_string(science).c_str());
    WriteTemplateElement(file, "FontSize", std::to_string(fontSize).c_str());
    if (highlightTab) WriteTemplateElement(file, "HighlightTab", "T");
    if (showCalendar) WriteTemplateElement(file, "ShowCalendar", "T");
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
        // Walks the object preferences, not the files, so a default file is written only for a
        // type that also has an object preference.
        for (const auto& [type, pref] : m_objectPrefs) {
            auto entry = defaultFiles.find(type);
            if (entry == defaultFiles.end() || entry->second.find("res://bit") != std::string::npos) continue;
            std::string encoded;
            const char* text = XMLEncodeInto(entry->second.c_str(), &encoded, 2);
            std::string quoted = "\"" + type + "\" \"" + (text ? text : "") + "\"";
            WriteFileElement(file, "Default", quoted.c_str());  // encoded by the codec already
            WriteText(file, kCrLf);
        }
        WriteText(file, "</Defaults>");
        WriteText(file, kCrLf);
    }
    WriteTemplateElement(file, "StartupObj", startupObj.c_str());
    // The clamp keeps the index inside the list: a value of 7 is written as "Type", a negative one
    // as "None".
    WriteTemplateElement(file, "StartupType", kStartupTypes[std::clamp(startupType, 0, 2)]);
    WriteTemplateElement(file, "StartupFile", kStartupFiles[std::clamp(startupFile, 0, 2)]);
    WriteText(file, "</Preferences>");
    return true;
}

CObjectPref* CPreferences::GetObjectPref(const char* typeName) {
    std::string name = typeName ? typeName : "";
    auto found = m_objectPrefs.find(name);
    if (found != m_objectPrefs.end()) return found->second.get();
    auto pref = std::make_unique<CObjectPref>(this, name);
    CObjectPref* made = pref.get();
    // Stored before the builder runs, so a builder that asks for the same type again gets this
    // object and does not start a second build.
    m_objectPrefs[name] = std::move(pref);
    if (DefaultLayoutBuilder builder = g_builder.load()) builder(name, made);
    // A layout just built is not a user's edit, so the object's own flag is cleared; the owner's
    // flag is not touched here.
    made->modified = false;
    return made;
}

// Makes a missing entry without raising the modified flag. Const queries use FindParamPref, which
// adds nothing.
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
    // False means no change: no unit given, a unit the table does not know, or the one already
    // set.
    if (!unit || !Units().Find(unit) || pref->unit == unit) return false;
    pref->unit = unit;
    modified = true;
    return true;
}

bool CPreferences::SetParamDigits(const char* name, int digits) {
    CParamPref* pref = GetParamPref(name);
    // Zero is reserved for integer parameters, so a request for 0 is stored as 1. Others are
    // limited to 15 either way: 20 becomes 15 and -20 becomes -15.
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

// The user's unit comes first, then the catalog's; a parameter with neither gives an empty string.
std::string CPreferences::GetParamUnit(const char* name) const {
    if (!name || !*name) return {};
    const CParamPref* pref = FindParamPref(name);
    if (pref && !pref->unit.empty()) return pref->unit;
    CListing* listing = AttrCatalog().Find(StripRemote(name));
    return listing ? listing->UnitName() : std::string();
}

void CPreferences::AddParamUse(const char* name, unsigned bits) {
    if (!name || !*name) return;
    // Bits are added to those already there, so a parameter found in several places gathers the
    // marks of each.
    m_paramUse[StripRemote(name)] |= bits;
}

unsigned CPreferences::GetParamUse(const char* name) const {
    auto found = m_paramUse.find(StripRemote(name));
    return found == m_paramUse.end() ? 0 : found->second;
}

// Rebuilds the use table from nothing, from the parameter preferences, then the visuals and tables
// of each folder. A parameter with a preference and a visual ends with both PU_NAMED and PU_SHOWN.
void CPreferences::CollectParamNames() {
    m_paramUse.clear();
    // Tested on the full name, because AddParamUse strips the prefix before storing.
    auto remote = [](const std::string& name) { return HasRemoteNamePrefix(name.c_str()) ? PU_REMOTE : 0u; };
    for (const auto& [name, pref] : m_paramPrefs) AddParamUse(name.c_str(), PU_NAMED | remote(name));
    for (const auto& [type, objectPref] : m_objectPrefs)
        for (const auto& folder : objectPref->folders) {
            for (const auto& [name, pref] : folder->Visuals())
                AddParamUse(name.c_str(), PU_NAMED | PU_SHOWN | remote(name));
            for (const auto& [key, table] : folder->Tables()) table->AddParams(*this);
        }
}
