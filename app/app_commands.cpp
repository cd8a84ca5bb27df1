// The application's commands without windows.
#include "app/app_commands.h"

#include <algorithm>
#include <filesystem>

#include "app/dialogs/name_entry.h"
#include "app/import_nz_rain.h"
#include "app/import_older.h"
#include "app/main_menus.h"
#include "framework/api/orvix.h"
#include "framework/catalog/obj_type.h"
#include "framework/core/command.h"
#include "framework/core/file_obj.h"
#include "framework/core/file_sys.h"
#include "framework/core/orvix_core.h"
#include "framework/core/preferences.h"
#include "framework/database/access_profile.h"
#include "framework/database/accesses.h"
#include "framework/database/obj_store.h"
#include "framework/util/location_text.h"
#include "framework/util/message.h"
#include "framework/util/orvix_thread.h"
#include "framework/util/registry.h"
#include "framework/util/xml_codec.h"

namespace {

/// Commands whose work another part of the program does that is not built yet: the
/// exports and imports of the data exchange, the soil survey imports, the permissions
/// table.
bool AwaitsItsWork(unsigned id) {
    // The first group is refused whatever the state; the two imports below ask at run time whether
    // their part is there, so their answer can change without an edit here.
    switch (id) {
    case CMD_IMPORT_DATABASE: case CMD_EXPORT_WITH_TEMPLATES: case CMD_EXPORT_PACKAGE: case CMD_IMPORT_PACKAGE:
    case CMD_EXPORT_MULTIPLE: case CMD_IMPORT_SKELETON: case CMD_IMPORT_OBJECT_XML: case CMD_IMPORT_PELM:
    case CMD_IMPORT_SSURGO: case CMD_IMPORT_NASIS: case CMD_PERMISSIONS: case CMD_RECENT_FILE:
        return true;
    case CMD_IMPORT_OLDER_VERSION:
        return !OlderImportAvailable();
    case CMD_IMPORT_NZ_RAIN:
        return !NzRainImportRoutine();
    default:
        return false;
    }
}

// AppCommandUpdate asks AwaitsItsWork first, so for a command in both lists, such as
// CMD_IMPORT_DATABASE, the entry here has no effect until that function lets it through.
bool NeedsDatabase(unsigned id) {
    switch (id) {
    case CMD_FILE_OPEN: case CMD_IMPORT_DATABASE: case CMD_DB_CHECK: case CMD_DB_REARRANGE:
    case CMD_EXPORT_WITH_TEMPLATES: case CMD_IMPORT_OLDER_VERSION: case CMD_IMPORT_NZ_RAIN: case CMD_EXPORT_MULTIPLE:
    case CMD_DB_COMPARE: case CMD_DB_COMPACT: case CMD_DB_REPAIR: case CMD_IMPORT_PACKAGE: case CMD_EXPORT_PACKAGE:
    case CMD_REPORT_CHECK: case CMD_REPORT_MERGE:
        return true;
    default:
        return false;
    }
}

std::string FileNameOnly(const std::string& path) {
    const size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// Cuts at the last dot, so "a.b.xml" becomes "a.b". Pass a bare file name: in a full path a dot in
// a folder name could be taken for the extension's.
std::string WithoutExtension(const std::string& name) {
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

}  // namespace

bool& ParamGraphicsSwitch() {
    static bool on = true;
    return on;
}

// The second range also covers fixed commands such as CMD_DB_PROPERTIES (9005) and
// CMD_START_DATABASE (9007), so true does not prove that an object type owns the number.
bool IsObjectTypeCommand(unsigned id) { return (id >= 301 && id <= 320) || (id >= 9004 && id <= 9102); }

// The first matching branch decides, so the order counts. A number without a branch keeps the
// defaults, enabled and unchecked, as CMD_REPORT_LOAD does.
AppCommandUI AppCommandUpdate(unsigned id, const AppCommandState& state) {
    AppCommandUI ui;
    if (AwaitsItsWork(id)) {
        ui.enabled = false;
    } else if (NeedsDatabase(id)) {
        ui.enabled = state.databaseOpen;
    } else if (id == CMD_DB_PROPERTIES) {
        ui.enabled = state.databaseOpen && state.databaseInfoEditable;
    } else if (id == CMD_START_DATABASE) {
        ui.enabled = state.databaseOpen;
        ui.checked = state.databaseOpen && state.startDatabaseChecked;
    } else if (id == CMD_CLOSE_ALL) {
        ui.enabled = state.viewsOpen;
    } else if (id == CMD_REPORT_SAVE) {
        ui.enabled = state.viewsOpen && state.databaseOpen;
    } else if (id == CMD_PARAM_GRAPHICS) {
        ui.checked = state.paramGraphics;
    }
    return ui;
}

// A command that gains a branch in AppCommandUpdate has to be added here as well, or no update
// handler is installed for it.
const std::vector<unsigned>& AppCommandsUpdated() {
    static const std::vector<unsigned> ids = {
        CMD_FILE_OPEN, CMD_IMPORT_DATABASE, CMD_DB_CHECK, CMD_DB_REARRANGE, CMD_EXPORT_WITH_TEMPLATES,
        CMD_IMPORT_OLDER_VERSION, CMD_IMPORT_NZ_RAIN, CMD_EXPORT_MULTIPLE, CMD_IMPORT_SKELETON, CMD_IMPORT_OBJECT_XML,
        CMD_DB_COMPARE, CMD_DB_COMPACT, CMD_DB_REPAIR, CMD_IMPORT_PACKAGE, CMD_EXPORT_PACKAGE, CMD_DB_PROPERTIES,
        CMD_START_DATABASE, CMD_CLOSE_ALL, CMD_PARAM_GRAPHICS, CMD_IMPORT_SSURGO, CMD_IMPORT_PELM, CMD_IMPORT_NASIS,
        CMD_PERMISSIONS, CMD_REPORT_CHECK, CMD_REPORT_LOAD, CMD_REPORT_MERGE, CMD_REPORT_SAVE, CMD_TEMPLATE_EDIT, CMD_RECENT_FILE};
    return ids;
}

// The two arguments are stored before the core is looked at, so they survive when the core is null
// or closed; the database fields then stay false.
AppCommandState AppCommandStateOf(COrvixCore* core, bool viewsOpen, bool paramGraphics) {
    AppCommandState state;
    state.viewsOpen = viewsOpen;
    state.paramGraphics = paramGraphics;
    if (!core || core->IsClosed()) return state;
    CFileSys& files = core->FileSys();
    state.databaseOpen = files.Db() != nullptr;
    QuelmDataStore* store = files.Store();
    state.databaseInfoEditable = state.databaseOpen && store && store->HasDbInfo();
    state.startDatabaseChecked = state.databaseOpen && IsStartDatabase(*core);
    return state;
}

bool OpenByTypeCommand(COrvixCore& core, unsigned id, bool automationStarting) {
    // Both conditions must hold: a user's command passes even in a program that automation
    // launched, once the start is over.
    if (automationStarting && core.LaunchedByAutomation()) return false;
    CFileSys& files = core.FileSys();
    if (!files.Db()) {
        AppMessageBox("ERR_DB_NONE_OPEN");
        return false;
    }
    // The first type whose button has this number wins. A number that no type uses ends in false
    // without a message, unlike the missing database above.
    for (CObjType* type : ObjTypes())
        if (type->GetButton() == id) return files.OpenByDialog(type->GetTable().c_str(), "", kOpenByTypeMode) != nullptr;
    return false;
}

// ToggleStartDatabase switches off by storing an empty text, so an empty location must not count
// as a match.
bool IsStartDatabase(COrvixCore& core) {
    const std::string& location = core.FileSys().DatabaseLocation();
    return !location.empty() && RegistryReadStr("StartDatabase") == location;
}

void ToggleStartDatabase(COrvixCore& core) {
    if (!core.FileSys().Db()) return;
    RegistryWriteStr("StartDatabase", IsStartDatabase(core) ? "" : core.FileSys().DatabaseLocation().c_str());
}

// The views are closed before the files they may show. A null closeViews is allowed and leaves
// just the log entry and the closing pass.
void CloseAllViewsAndFiles(COrvixCore& core, const std::function<void()>& closeViews) {
    CommandLogPrint("<user name='CloseAllFiles'></user>\n");
    if (closeViews) closeViews();
    core.FileSys().CloseFiles(kCloseAllFlags);
}

bool ChangeAllUnits(COrvixCore& core, const char* system) { return core.ChangeUnitSystem(system, 1 | 2 | 4); }

bool CompactDatabase(COrvixCore& core) {
    CFileSys& files = core.FileSys();
    files.CloseFiles(kCompactCloseFlags);
    // A true answer means that objects are still open, and the store must not be compacted under
    // them.
    if (files.CloseObjectsFirst(true)) return false;
    QuelmDataStore* store = files.Db() ? files.Store() : nullptr;
    return store && store->Compact();
}

bool RepairDatabase(COrvixCore& core) {
    CFileSys& files = core.FileSys();
    if (!files.Db()) {
        AppMessageBox("ERR_DB_NONE_OPEN");
        return false;
    }
    files.CloseFiles(kRepairCloseFlags);
    if (files.CloseObjectsFirst(true)) return false;
    // The location is copied before DBClose, because the reopening needs it after the database is
    // gone. If DBClose fails, DBOpen is not tried.
    const std::string location = files.DatabaseLocation();
    return files.DBClose() && files.DBOpen(location.c_str());
}

void EditDatabaseProperties(COrvixCore& core) {
    CFileSys& files = core.FileSys();
    if (!files.Db()) return;
    // The location may hold a user name and password: the log gets it without them.
    const std::string shown = LocationWithoutCredentials(files.DatabaseLocation());
    std::string encoded;
    XMLEncodeInto(shown.c_str(), &encoded, XML_CODEC_TEXT);
    // The element is logged even when the store keeps no properties and no dialog follows.
    CommandLogPrint("<user name='EditDbInfo' file='" + encoded + "'></user>\n");
    QuelmDataStore* store = files.Store();
    if (store && store->HasDbInfo()) files.AskDialog(DbDialogRequest(DbDialogRequest::DB_INFO));
}

// One pass over the list, in which each match shortens the current text or leaves it as it is.
// With "E2_North_Jo" and the profiles "E2_North", "E2", the text becomes "E2_North" and then "E2".
// An empty profile name matches everything and leaves an empty result, which
// OpenMatchingAccessGroup refuses.
std::string AccessMatchPrefix(const std::string& name, const std::vector<std::string>& profileNames) {
    std::string current = name;
    for (const std::string& profile : profileNames)
        if (current.compare(0, profile.size(), profile) == 0) current = profile;
    return current;
}

bool OpenMatchingAccessGroup(COrvixCore& core) {
    CAccesses& accesses = core.Accesses();
    std::vector<std::string> names;
    for (int i = 0; i < accesses.Count(); ++i) names.emplace_back(accesses.NameAt(i));
    const std::string group = AccessMatchPrefix(accesses.ActiveName(), names);
    return !group.empty() && accesses.OpenGroup(group.c_str(), 1);
}

// Each round asks for a name, checks it and tries to save. The loop ends on a cancel, a successful
// save, a missing active profile, or the first failure when no dialog was shown.
bool SaveAccessFileAs(COrvixCore& core, const AccessNameEntryFn& enterName) {
    CAccesses& accesses = core.Accesses();
    const std::string active = accesses.ActiveName();
    const std::string base = active.empty() ? "E2" : active;
    if (!core.IsClosed()) ThreadSetNameDlgValidateFn(DlgValidateAccessName);
    const char* users = OrvixGetDirectory(&core, "Users");
    while (true) {
        // Set to true before each call, so a callback that leaves the flag alone counts as having
        // shown a dialog and is asked again after a failure.
        bool shown = true;
        const char* entered = enterName(base.c_str(), &shown);
        if (!entered) return false;
        const std::string name = entered;
        if (!AccessNameValid(name.c_str(), 0)) {
            AppMessageBox("MB_ACCESS_STR_TOO_SHORT");
            if (!shown) return false;
            continue;
        }
        CAccess* profile = accesses.Active();
        if (!profile) return false;
        // With no active name and "Jo" entered, the file is "E2_Jo.acc" in the "Users" folder.
        const std::string path = std::string(users ? users : "") + "/" + base + "_" + name + ".acc";
        if (profile->SaveAccess(path.c_str(), ACCESS_SAVE_ASK_OVERWRITE | ACCESS_SAVE_LOG_USER)) {
            // The active profile is read back from the new file before the list of profiles is
            // refreshed, so both reflect what was saved.
            profile->Load(path.c_str(), 0);
            accesses.Refresh();
            return true;
        }
        // Without a dialog the same name would fail again and again.
        if (!shown) return false;
    }
}

// Decides without acting, from its arguments alone. The introduction and the opening of a file are
// independent: with startupType 2 and Ctrl held, the plan can ask for both.
StartupPlan PlanStartupAction(const CPreferences* preferences, const std::string& storedTemplate, bool ctrlDown,
                              bool typeVisible, bool anyFileOpen) {
    StartupPlan plan;
    if (!preferences) return plan;
    if (storedTemplate.empty() || ctrlDown || storedTemplate != preferences->fileName) plan.introduction = true;
    if (preferences->startupType == 1) plan.introduction = true;
    if (preferences->startupType != 2 || !typeVisible || anyFileOpen) return plan;
    plan.typeName = preferences->startupObj;
    // Values of startupFile other than 0 and 1 lead to the open dialog.
    plan.open = preferences->startupFile == 0   ? StartupPlan::DEFAULT_FILE
                : preferences->startupFile == 1 ? StartupPlan::LAST_FILE
                                                : StartupPlan::OPEN_DIALOG;
    return plan;
}

void RunStartupActionOn(COrvixCore& core, bool ctrlDown, const std::function<void()>& introduction) {
    CPreferences* preferences = core.CurrentTemplate();
    if (!preferences) return;
    CObjType* type = preferences->startupObj.empty() ? nullptr : ObjTypeFindByName(preferences->startupObj);
    const bool visible = type && AccessLevelOf(type->GetName(), ACCESS_MODE_OBJECT) >= 1;
    CFileSys& files = core.FileSys();
    // The plan is settled before the introduction runs, so files opened there do not change it.
    // The preferences are not read after this point, since the wizard may load another template.
    const StartupPlan plan =
        PlanStartupAction(preferences, RegistryReadStr("template"), ctrlDown, visible, files.GetItemCount() > 0);
    if (plan.introduction && introduction) introduction();
    // Each case but NONE may use type without a check: the plan opens something only when the type
    // is visible, and visible is false for a null type.
    switch (plan.open) {
    case StartupPlan::NONE: break;
    case StartupPlan::DEFAULT_FILE: files.FileOpen(type->GetDefaultFile().c_str(), kStartupOpenMode, nullptr); break;
    case StartupPlan::LAST_FILE: {
        // The last file is kept per object type, so for a type named "SOIL" the value read is
        // "last SOIL".
        const std::string last = RegistryReadStr(("last " + type->GetName()).c_str());
        if (!files.FileOpen(last.c_str(), kStartupOpenMode, nullptr))
            AppMessageBox("Last file opened '%s' not found.", last.c_str(), nullptr, MSG_SILENT);
        break;
    }
    // Passes false because this is itself part of the start, and the automation check must not
    // refuse it.
    case StartupPlan::OPEN_DIALOG: OpenByTypeCommand(core, type->GetButton(), false); break;
    }
}

// The order matters as much as the depths: WizardTreeParents finds parents by looking back, so a
// row has to follow the one it belongs under.
const std::vector<WizardRow>& WizardStartRows() {
    static const std::vector<WizardRow> rows = {
        {0, "PLAN"}, {1, "WORKSHEET"}, {2, "SLOPE"},     {3, "CLIMATE"},    {4, "EI"},
        {3, "SOIL"}, {3, "MANAGEMENT"}, {4, "OPERATION"}, {4, "VEGETATION"}, {4, "RESIDUE"}};
    return rows;
}

// Keeps a stack of shown rows and drops those as deep as the new row or deeper; what remains on
// top is the parent. With all start rows shown, SOIL (row 5, depth 3) drops EI and CLIMATE and
// gets SLOPE, row 2. With SLOPE hidden it gets WORKSHEET, row 1.
std::vector<int> WizardTreeParents(const std::vector<WizardRow>& rows, const std::vector<bool>& shown) {
    std::vector<int> parents(rows.size(), -2);
    std::vector<int> open;  // the shown rows on the way down to the last one
    for (size_t i = 0; i < rows.size(); ++i) {
        // A shown list shorter than the rows hides the rest, which keep the -2 set above.
        if (i >= shown.size() || !shown[i]) continue;
        while (!open.empty() && rows[open.back()].depth >= rows[i].depth) open.pop_back();
        parents[i] = open.empty() ? -1 : open.back();
        open.push_back(static_cast<int>(i));
    }
    return parents;
}

std::vector<std::string> WizardTemplateNames(const std::string& usersFolder) {
    std::vector<std::string> names;
    std::error_code error;
    // With the error code, a missing folder gives an empty list instead of an exception. The
    // extension test is case-sensitive, so "A.XML" is left out.
    for (const auto& entry : std::filesystem::directory_iterator(usersFolder, error)) {
        const std::filesystem::path& path = entry.path();
        if (entry.is_regular_file(error) && path.extension() == ".xml") names.push_back(path.stem().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

int WizardTemplateSelection(const std::vector<std::string>& names, const std::string& storedTemplate) {
    if (names.empty()) return -1;
    // The folder goes first, so that a dot in its name is not cut at; "Users/Basic.xml" becomes
    // "Basic", the form WizardTemplateNames returns.
    const std::string wanted = WithoutExtension(FileNameOnly(storedTemplate));
    const auto found = std::find(names.begin(), names.end(), wanted);
    return found == names.end() ? 0 : static_cast<int>(found - names.begin());
}

// The template comes first, so the type's file opens under the chosen one. An unknown or empty
// type name still loads the template but opens and stores nothing.
void WizardAccept(COrvixCore& core, const std::string& templateName, const std::string& typeName) {
    if (!templateName.empty()) OrvixTemplateLoad(&core, (templateName + ".xml").c_str());
    if (!core.CurrentTemplate()) core.SetDefaultTemplate();
    CObjType* type = typeName.empty() ? nullptr : ObjTypeFindByName(typeName);
    if (!type) return;
    OpenByTypeCommand(core, type->GetButton(), false);
    // Stored whether or not the dialog opened a file.
    RegistryWriteStr("IntroObjectType", typeName.c_str());
}
