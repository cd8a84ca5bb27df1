// The main window's menu bar, toolbar and keys as data (resources 128 under Menu, Toolbar
// and Accelerator) and the rules that keep them in step with the access profile: the Help
// popup's developer items, the Import popup's second-line texts, File > Open from the
// openable object types, the access-guarded commands and popups, and tidy separators.
// Window-free: the desktop builds its bars from the menu this leaves.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/catalog/menu.h"

/// Command numbers of the main window.
enum MainCommand : unsigned {
    CMD_AUTO_UPDATE = 1652,
    CMD_DUMP_WEB = 1717,
    CMD_CREATE_ARCHIVE = 1718,
    CMD_DIFF_ARCHIVES = 1719,
    CMD_REFRESH = 1752,
    CMD_REDRAW = 1753,
    CMD_CALC = 1815,
    CMD_RELOAD_TITLES = 3297,
    CMD_OPEN_TYPE_FIRST = 3411,  ///< to 3440: the items of File > Open
    CMD_OPEN_TYPE_LAST = 3440,
    CMD_PROFILE_FIRST = 3600,    ///< to 3619: the access pane's profiles
    CMD_PROFILE_LAST = 3619,
    CMD_ACCESS_EDIT = 5805,
    CMD_IMPORT_SSURGO = 5850,
    CMD_IMPORT_PELM = 5851,
    CMD_IMPORT_NASIS = 5852,
    CMD_OPEN_FILESET = 5862,
    CMD_TEMPLATE_LOAD = 1089,
    CMD_TEMPLATE_EDIT = 1090,
    CMD_TEMPLATE_SAVE = 1091,
    CMD_VALIDATE_REPORTS = 9011,
    CMD_VALIDATE_FOLDER = 9012,
    CMD_REPORT_OPEN_FILESET = 9013,
    CMD_REPORT_EXTRACT_FILESET = 9014,
    CMD_FILE_SAVE = 57603,
    CMD_UNDO = 57643,
    CMD_REDO = 57644,
    CMD_CONTEXT_HELP = 57669,
    CMD_HELP_FILE = 57670,
    CMD_DEFAULT_HELP = 57671,
};

/// Most items File > Open lists.
inline constexpr int kOpenMenuMax = CMD_OPEN_TYPE_LAST - CMD_OPEN_TYPE_FIRST + 1;

/// The level of a GUI_ACCESS switch in the active profile (0 without one).
using GuiLevelFn = std::function<int(const std::string& name)>;

/// An access name and the commands it guards.
struct AccessGuard {
    const char* name;
    std::vector<unsigned> commands;
};
/// The access-guarded commands, in table order.
const std::vector<AccessGuard>& AccessGuardedCommands();
/// An access name and the text of the File popup it guards.
struct AccessGuardedPopup {
    const char* name;
    const char* text;
};
const std::vector<AccessGuardedPopup>& AccessGuardedPopups();
/// The developer item's access name.
inline constexpr const char* kDumpWebAccess = "GUI_TOOLS_DUMP_WEB";
/// The popup of the bar a rule edits.
inline constexpr const char* kFilePopup = "&File";
inline constexpr const char* kOpenPopup = "&Open";
inline constexpr const char* kImportPopup = "&Import";

/// True unless an access name that guards the command has a level below 1.
bool CommandAllowed(unsigned id, const GuiLevelFn& level);

/// The menu of a resource text ("POPUP<TAB>text" ... "END", "id<TAB>text", "SEPARATOR",
/// "\t" in a text for a TAB); null with the line's number in problem when it does not parse.
std::unique_ptr<CMenu> ParseMenuResource(const std::string& text, std::string* problem = nullptr);
/// The compiled-in menu resource of that number; null when missing or broken.
std::unique_ptr<CMenu> LoadMenuResource(int number);
/// The toolbar's commands in button order, 0 for a gap.
std::vector<unsigned> LoadToolbarResource(int number);
struct MenuAccelerator {
    std::string keys;  ///< e.g. "Ctrl+Shift+Tab"
    unsigned id = 0;
};
std::vector<MenuAccelerator> LoadAcceleratorResource(int number);

/// At the end of the last popup (Help): a separator, 1717 when the level of GUI_TOOLS_DUMP_WEB
/// is 1 or more, a separator, 1718 and 1719, each under the first line of its string.
void AddHelpItems(CMenu& bar, const GuiLevelFn& level);

/// What File > Open needs of an object type.
struct MenuObjType {
    std::string name;
    std::string title;  ///< the type name's title
    bool hasExtension = false;
    int level = 0;      ///< the active profile's level of the type
};

/// The menu rules on the bar: Import's 5852, 5850, 5851 again at its end under their second
/// lines; File > Open from the types (extension and level 1 or more, at most 30); the guarded
/// commands and popups below level 1 removed; separators tidied. The Open-menu map: for item
/// n of File > Open the index of its type in types.
std::vector<int> RebuildMainMenu(CMenu& bar, const std::vector<MenuObjType>& types, const GuiLevelFn& level);

/// The tool tip of a command: the title of its string's second line, else of the first line
/// with ":*TIP"; empty without a string.
std::string ToolTipText(unsigned id);

/// Whether File > Open's item may open a type of these flags: a file type, not one that is
/// never saved unless unique, with a file extension.
bool OpenableFromMenu(unsigned typeFlags, bool hasExtension);
