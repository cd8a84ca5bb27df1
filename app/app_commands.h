// The application's commands without windows: which are enabled, open-by-type, the start
// database switch, close all, the unit systems, compact, repair, the database properties'
// log element, the name entry of an access profile saved under a new name, the start-up
// action of the template and the introduction's tree of object types.
#pragma once
#include <functional>
#include <string>
#include <vector>

class COrvixCore;
class CPreferences;

/// Command numbers of the application's menu items and buttons.
enum AppCommand : unsigned {
    CMD_FILE_OPEN = 57601,
    CMD_PRINT_SETUP = 57606,
    CMD_RECENT_FILE = 57616,
    CMD_ARRANGE_ICONS = 57649,
    CMD_ABOUT = 57664,
    CMD_APP_EXIT = 57665,
    CMD_VIEW_TOOLBAR = 59392,
    CMD_VIEW_STATUS_BAR = 59393,
    CMD_IMPORT_DATABASE = 3287,
    CMD_INTRODUCTION = 3295,
    CMD_CLOSE_ALL = 3301,
    CMD_UNITS_SI = 3314,
    CMD_UNITS_US = 3315,
    CMD_PARAM_GRAPHICS = 3320,
    CMD_DB_CHECK = 5810,
    CMD_DB_REARRANGE = 5811,
    CMD_EXPORT_WITH_TEMPLATES = 5812,
    CMD_CLOSE_ALL_FILES = 5815,
    CMD_IMPORT_OLDER_VERSION = 5818,
    CMD_IMPORT_NZ_RAIN = 5819,
    CMD_DB_OPEN_ALTERNATE = 5821,
    CMD_EXPORT_MULTIPLE = 5842,
    CMD_IMPORT_SKELETON = 5843,
    CMD_IMPORT_OBJECT_XML = 5844,
    CMD_DB_COMPARE = 5847,
    CMD_DB_COMPACT = 5848,
    CMD_DB_REPAIR = 5849,
    CMD_PERMISSIONS = 5853,
    CMD_REPORT_CHECK = 5858,
    CMD_REPORT_SAVE = 5859,
    CMD_REPORT_LOAD = 5863,
    CMD_REPORT_MERGE = 5864,
    CMD_IMPORT_PACKAGE = 9000,
    CMD_EXPORT_PACKAGE = 9001,
    CMD_DB_PROPERTIES = 9005,
    CMD_START_DATABASE = 9007,
    CMD_FILESET_OPEN = 9036,
};

/// Flags of the closing passes the commands make.
inline constexpr int kCloseAllFlags = 3;       ///< Window > Close all
inline constexpr int kCloseAllFilesFlags = 6168;
inline constexpr int kCompactCloseFlags = 6155;
inline constexpr int kRepairCloseFlags = 11;
/// The open mode of open-by-type, of the start-up's files and of a fileset's base file.
inline constexpr int kOpenByTypeMode = 19;
inline constexpr int kStartupOpenMode = 0x413;
inline constexpr int kFilesetBaseOpenMode = 17;

/// The parameter-based graphics switch (on at start; 3320 toggles it, the slope graphic reads it).
bool& ParamGraphicsSwitch();

/// True for a command the object types' buttons use (301-320, 9004-9102).
bool IsObjectTypeCommand(unsigned id);

/// What the update handlers look at.
struct AppCommandState {
    bool databaseOpen = false;
    bool databaseInfoEditable = false;  ///< the open store keeps properties
    bool viewsOpen = false;
    bool startDatabaseChecked = false;  ///< "StartDatabase" names the open database
    bool paramGraphics = true;
};
struct AppCommandUI {
    bool enabled = true;
    bool checked = false;
};
/// The update of an application command. Commands whose work another part of the program
/// does that is not built yet stay disabled.
AppCommandUI AppCommandUpdate(unsigned id, const AppCommandState& state);
/// The commands of this table (the update handlers are installed for these).
const std::vector<unsigned>& AppCommandsUpdated();
/// The state of the running core (no database, no views without one).
AppCommandState AppCommandStateOf(COrvixCore* core, bool viewsOpen, bool paramGraphics);

/// Open-by-type: nothing while an automation start is still starting; "ERR_DB_NONE_OPEN"
/// without a database; else the database's open dialog on the type's folder and the chosen
/// object opened. False when nothing opened.
bool OpenByTypeCommand(COrvixCore& core, unsigned id, bool automationStarting);

/// "&Startup database": stores the open database's location in "StartDatabase", or an empty
/// text when it is stored already.
void ToggleStartDatabase(COrvixCore& core);
/// "StartDatabase" equals the open database's location.
bool IsStartDatabase(COrvixCore& core);

/// "&Close all": the "CloseAllFiles" element, every view's frame asked to close
/// (closeViews), then one closing pass with flags 3.
void CloseAllViewsAndFiles(COrvixCore& core, const std::function<void()>& closeViews);
/// 3314 and 3315: the unit system logged, stored and told to the application.
bool ChangeAllUnits(COrvixCore& core, const char* system);
/// 5848: a closing pass, then the store compacts itself unless objects stay open.
bool CompactDatabase(COrvixCore& core);
/// 5849: "ERR_DB_NONE_OPEN" without a database; a closing pass, then close and open the same
/// location again. False when it did not reopen.
bool RepairDatabase(COrvixCore& core);
/// 9005: the "EditDbInfo" element with the database's location without credentials, then
/// the properties dialog through the database's dialog hook when the store keeps properties.
void EditDatabaseProperties(COrvixCore& core);

/// The access group of a profile name: a current text starts as the name, and each profile
/// name in list order that begins the current text becomes it (case-sensitive).
std::string AccessMatchPrefix(const std::string& name, const std::vector<std::string>& profileNames);
/// Options > Access: the group that AccessMatchPrefix gives for the active profile's name
/// opened as the active one; true when it is active. The editor of the levels comes with the
/// access dialogs; until then the caller refreshes the views.
bool OpenMatchingAccessGroup(COrvixCore& core);

/// The name entry behind the access profile's save as: the entered name or null on Cancel,
/// and whether a dialog was shown.
using AccessNameEntryFn = std::function<const char*(const char* proposal, bool* shown)>;
/// Saves the active profile as base "_" name in "Users"; asks again after an invalid name
/// ("MB_ACCESS_STR_TOO_SHORT") and after a declined save, but not when no dialog was shown
/// (automation), where a failing save would ask for ever. True when saved.
bool SaveAccessFileAs(COrvixCore& core, const AccessNameEntryFn& enterName);

/// What the template's start-up asks for.
struct StartupPlan {
    bool introduction = false;
    enum Open { NONE, DEFAULT_FILE, LAST_FILE, OPEN_DIALOG } open = NONE;
    std::string typeName;
};
/// The start-up's decision: the introduction unless "template" names the current template
/// and Ctrl is up; then the template's StartupType (1 the introduction once, 2 a type's file
/// by StartupFile while nothing is open and the type may be seen).
StartupPlan PlanStartupAction(const CPreferences* preferences, const std::string& storedTemplate, bool ctrlDown,
                              bool typeVisible, bool anyFileOpen);
/// The start-up action on the core: the plan carried out; introduction runs the wizard.
void RunStartupActionOn(COrvixCore& core, bool ctrlDown, const std::function<void()>& introduction);

/// A row of the introduction's tree: depth and object type.
struct WizardRow {
    int depth;
    const char* type;
};
const std::vector<WizardRow>& WizardStartRows();
/// For each shown row (shown[i] for row i), the index of its parent row, -1 at the top; rows
/// not shown get -2. A row's parent is the nearest earlier shown row of smaller depth.
std::vector<int> WizardTreeParents(const std::vector<WizardRow>& rows, const std::vector<bool>& shown);
/// The template names of "Users/*.xml" without folder and extension, sorted.
std::vector<std::string> WizardTemplateNames(const std::string& usersFolder);
/// The entry to select: the one equal to the stored template's name, else the first; -1 when empty.
int WizardTemplateSelection(const std::vector<std::string>& names, const std::string& storedTemplate);
/// The wizard's OK: the template loaded (or the built-in one when none is current), the
/// chosen type's open-by-type run and its name stored in "IntroObjectType".
void WizardAccept(COrvixCore& core, const std::string& templateName, const std::string& typeName);
