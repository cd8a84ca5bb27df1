// The core's small services: status text, the wait cursor, the science version, the unit
// system, the user template (built-in, load, save) and the active object.
#include <cstdio>
#include <exception>
#include <string>

#include "framework/catalog/attr_catalog.h"
#include "framework/catalog/catalog_store.h"
#include "framework/catalog/error_reports.h"
#include "framework/catalog/file_elements.h"
#include "framework/catalog/listing.h"
#include "framework/catalog/obj_type.h"
#include "framework/catalog/units.h"
#include "framework/core/orvix_core.h"
#include "framework/core/preferences.h"
#include "framework/core/sub_obj.h"
#include "framework/util/disk_file.h"
#include "framework/util/exceptions.h"
#include "framework/util/mem_file.h"
#include "framework/util/message.h"
#include "framework/util/notify.h"
#include "framework/util/text_helpers.h"
#include "framework/util/xml_codec.h"

namespace {

std::string Encoded(const std::string& text, int mode) {
    std::string out;
    // The encoder may answer null, which becomes an empty string. The result is copied into the
    // returned string before out is destroyed.
    const char* encoded = XMLEncodeInto(text.c_str(), &out, mode);
    return encoded ? encoded : "";
}

/// The last part of a path, after its last folder separator.
std::string LastPart(const std::string& path) {
    // Both kinds of separator count: "a/b\\c.txt" gives "c.txt". A path that ends in a separator
    // gives an empty name.
    size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

}  // namespace

int COrvixCore::SetStatusText(const char* text, int update) {
    // A closed core sends no notification and answers 0. Otherwise status lives just for this
    // call, so a listener that needs the text later has to copy it.
    if (IsClosed()) return 0;
    NotifyStatusText status{text ? text : "", update};
    return Notify(NOTIFY_STATUS_TEXT, &status);
}

void COrvixCore::NotifyBusyBegin() const { Notify(NOTIFY_BUSY_BEGIN); }

// An exception leaving a noexcept function would end the program, so one thrown by a listener is
// swallowed here.
void COrvixCore::NotifyBusyEnd() const noexcept {
    try {
        Notify(NOTIFY_BUSY_END);
    } catch (...) {
    }
}

void COrvixCore::UpdateScienceVersion(int version) {
    // Lower numbers are ignored; the bound itself still passes.
    if (version < 19940102) return;
    CCatalogTablesStore(m_scienceVersion).RaiseScienceVersion(version);
}

// Flag 1 writes the log entry, flag 2 stores the name in the registry, either of them also
// converts the template's units, and flag 4 notifies. With flags 5 the change is logged, converted
// and notified, but the registry keeps its old value.
bool COrvixCore::ChangeUnitSystem(const char* name, int flags) {
    std::string system = name && *name ? name : "SI";
    {
        // The entry is made before the system is selected, so a refused name is logged too. The
        // inner block closes the entry before anything changes.
        int logFlags = LOG_HIST | LOG_CLOSE_AT_END | ((flags & 1) ? 0 : LOG_WRITE_NOTHING);
        LogScope log(&m_logs, logFlags, "user", "ChangeUnitSystem", "new='%s'>\n", Encoded(system, 2).c_str());
    }
    // Selection comes first: when it fails, the stored name, registry and template all stay as
    // they were.
    if (UnitsSelectSystem(system.c_str()) != 1) return false;
    m_unitSystem = system;
    if (flags & 2) RegistryWrite("system of units", system);
    if ((flags & 3) && m_template) {
        // Parameters without a listing, without a catalog unit or without a counterpart in the new
        // system keep the unit they have.
        for (auto& [param, pref] : m_template->ParamPrefs()) {
            CListing* listing = AttrCatalog().Find(param);
            std::string catalogUnit = listing ? listing->UnitName() : std::string();
            if (catalogUnit.empty()) continue;
            std::string unit = UnitsSystemUnitFor(catalogUnit.c_str());
            if (!unit.empty()) pref->unit = unit;
        }
    }
    if (flags & 4) Notify(NOTIFY_UNIT_SYSTEM, const_cast<char*>(system.c_str()));
    return true;
}

void COrvixCore::ReplaceTemplate(CPreferences* preferences) {
    CPreferences* old = m_template;
    // Takes ownership. The new template is in place before the old one is deleted, so the member
    // never points to freed memory. The argument must not be the current template, which would be
    // deleted while still in use.
    m_template = preferences;
    delete old;
}

void COrvixCore::SetDefaultTemplate() {
    auto* preferences = new CPreferences(this);
    const auto& types = ObjTypes();
    // Asking for the preferences of each type may touch their modified flags, so these are cleared
    // here and the template's own flag after the loop.
    for (int i = 0; i < types.GetSize(); ++i) preferences->GetObjectPref(types[i]->GetName().c_str())->modified = false;
    preferences->fileName = "*default*";
    preferences->modified = false;
    ReplaceTemplate(preferences);
}

std::string COrvixCore::TemplatePath(const std::string& name) const {
    size_t cut = name.find_last_of("\\/");
    // A name with a folder is used as it is, a bare one is looked up under Users: "a\\b.txt"
    // stays, "b.txt" becomes "Users\\b.txt". A separator at position 0 does not count as a folder.
    if (cut != std::string::npos && cut > 0) return name;
    const char* path = GetPath(("Users\\" + name).c_str());
    return path ? path : name;
}

// The answer 0 means that the file could not be opened. After that it is 1, even when the content
// is refused or throws, so 1 does not prove that the template was replaced.
int COrvixCore::LoadTemplate(const char* name) {
    CoreBusyScope busy(*this);
    const std::string given = name ? name : "";
    { LogScope log(&m_logs, LOG_HIST | LOG_CLOSE_AT_END, "app", "LoadTemplate", "file='%s'>", Encoded(given, 2).c_str()); }
    const std::string path = TemplatePath(given);
    CDiskFile file;
    CFileException error(CFileException::none, path);
    if (!file.Open(path.c_str(), CDiskFile::modeRead, &error)) {
        AppMessageBox("CFileException in LoadTemplate();\nfile = %s;\ncause = %s", path.c_str(),
                      std::to_string(error.Cause()).c_str(), MSG_SILENT);
        return 0;
    }
    // Declared outside the try so that the code after the handlers can still free a half-loaded
    // template.
    CPreferences* loaded = nullptr;
    try {
        // Line breaks stay: the tag reader passes over white space between tags.
        std::string text = CFileReadRange(file, 0, -1);
        file.Close();
        StrReplace(text, "KORVEL", "MODVEG");
        RMemFile memory(text.c_str());
        // A file that starts with another tag leaves the current template in place.
        if (ReadFileTag(memory) == "Preferences") {
            loaded = new CPreferences(this);
            // Loading goes into a separate object, so a file that Load refuses costs only that
            // object and the current template stays in use.
            if (loaded->Load(memory)) {
                loaded->fileName = path;
                ReplaceTemplate(loaded);
            } else {
                AppMessageBox("ERR_TEMPLATE_OBSOLETE");
                delete loaded;
            }
            // The object now belongs to the core or is deleted. Without this, an exception from
            // the notification below would lead to a second delete.
            loaded = nullptr;
        }
        Notify(NOTIFY_TEMPLATE_LOADED, const_cast<char*>(path.c_str()));
        return 1;
    } catch (const std::exception& e) {
        AppMessageBox("Exception in LoadTemplate();\nfile = %s;\ncause = %s", path.c_str(), e.what(),
                      MSG_SILENT);
    } catch (...) {
        AppMessageBox("Exception in LoadTemplate();\nfile = %s;\ncause = UNKNOWN", path.c_str(), nullptr,
                      MSG_SILENT);
    }
    AppMessageBox("ERR_TEMPLATE_EXCEPTION", path.c_str());
    // If the exception came after ReplaceTemplate had stored the object, it is the current
    // template and must live on. Deleting null does nothing.
    if (loaded != m_template) delete loaded;
    Notify(NOTIFY_SESSION_EVENT, const_cast<char*>("load-template"));
    Notify(NOTIFY_TEMPLATE_LOADED, const_cast<char*>(path.c_str()));
    return 1;
}

int COrvixCore::SaveTemplate(const char* name) {
    CoreBusyScope busy(*this);
    const std::string given = name ? name : "";
    { LogScope log(&m_logs, LOG_HIST | LOG_CLOSE_AT_END, "app", "SaveTemplate", "file='%s'>", Encoded(given, 2).c_str()); }
    if (!m_template) return 0;
    // An empty name saves the template under the file name it already has.
    const std::string path = TemplatePath(given.empty() ? m_template->fileName : given);
    // The file systems the templates travel to refuse names such as "*default*".
    CFileException error(CFileException::badPath, path);
    CDiskFile probe;
    // The name is tested before the probe, so a refused one creates no file and is reported with
    // the preset badPath cause. The probe creates a missing file but does not empty an existing
    // one.
    if (!DiskFileNameValidAux(LastPart(path).c_str(), 0) ||
        !probe.Open(path.c_str(), CDiskFile::modeCreate | CDiskFile::modeNoTruncate | CDiskFile::modeWrite, &error)) {
        FileExceptionReport(error);
        return 0;
    }
    // Closed before the rename, because Windows does not let an open file be replaced unless it
    // was opened to allow that.
    probe.Close();
    // Written whole to a temporary file and renamed, so a failed save keeps the old template.
    RMemFile memory;
    m_template->Save(memory);
    if (!DiskFileWriteAtomic(NativePath(path), memory.GetString())) {
        AppMessageBox("ERR_TEMPLATE_SAVE", path.c_str());
        return 0;
    }
    // Flag and file name change only once the file is written, so after a failed save the template
    // still counts as modified under its old name.
    m_template->modified = false;
    m_template->fileName = path;
    // Changed user titles are saved along with the template, and only after it was written.
    if (m_titles.User().modified) {
        if (const char* userTitles = GetPath("Text\\en\\titles_user.txt")) m_titles.SaveUser(userTitles);
    }
    Notify(NOTIFY_TEMPLATE_SAVED, const_cast<char*>(path.c_str()));
    return 1;
}

void COrvixCore::ActivateObj(CSubObj* object) {
    // Activating the same object again makes no log entry.
    if (object == m_activeObj) return;
    CSubObj* file = object ? object->GetFile() : nullptr;
    std::string fileName = file ? Encoded(file->GetFilename(), 2) : std::string();
    char address[32];
    // The cast keeps the low 32 bits, so in a 64-bit program the logged address is a shortened
    // mark, not a full pointer.
    std::snprintf(address, sizeof address, "%08X", static_cast<unsigned>(reinterpret_cast<uintptr_t>(object)));
    { LogScope log(&m_logs, LOG_HIST, "user", "ActivateObj", "addr='%s' file='%s' />\n", address, fileName.c_str()); }
    // Null is allowed and leaves no object active. The object that was active before is not
    // deleted.
    m_activeObj = object;
}
