// The main window's menu, toolbar and key resources and the menu rules.
#include "app/main_menus.h"

#include <sstream>

#include "framework/catalog/catalog_flags.h"
#include "framework/util/resources.h"
#include "framework/util/titles.h"

namespace {

// Reads the menu, toolbar and key texts from resources named by number, and edits a loaded menu to
// fit an access profile. ResourceLines drops comments and blanks but keeps line numbers, and
// ParseId decides which texts count as command numbers; the menu parser fails on a bad line, while
// the toolbar and key loaders skip it. The access rules hold no state: they ask the level function
// passed in and treat a level below 1 as refused. CommandAllowed and RebuildMainMenu read the same
// guard table, so a refused command is also one taken off the menu.
std::string ResourceText(const char* type, int number) {
    const std::string name = std::to_string(number) + ".txt";
    const ResourceBytes bytes = ResourceFind(type, name.c_str());
    return bytes.data ? std::string(reinterpret_cast<const char*>(bytes.data), bytes.size) : std::string();
}

/// The lines of a resource without comments ("*" first) and blank lines.
std::vector<std::pair<int, std::string>> ResourceLines(const std::string& text) {
    std::vector<std::pair<int, std::string>> lines;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // getline stops at the line feed and leaves the CR of a CR LF ending behind; kept, it
        // would make "END" fail to match and a blank line look filled.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '*') continue;
        lines.emplace_back(number, line);
    }
    return lines;
}

// Turns a backslash followed by t into one TAB. Another backslash, also one that ends the text, is
// copied unchanged.
std::string Unescaped(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 't') {
            out += '\t';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

bool ParseId(const std::string& text, unsigned& id) {
    // Nine digits at most keep the value at 999999999 or below, so stoul cannot overflow and the
    // cast loses nothing. Signs, blanks and letters are refused.
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    id = static_cast<unsigned>(std::stoul(text));
    // Zero is no command: LoadToolbarResource uses it for a gap. id has been written by now, so
    // callers must go by the result and not by id.
    return id != 0;
}

}  // namespace

const std::vector<AccessGuard>& AccessGuardedCommands() {
    // Built once at the first call, so the returned reference stays valid. An id added to an entry
    // is both refused by CommandAllowed and removed by RebuildMainMenu.
    static const std::vector<AccessGuard> guards = {
        {"GUI_UNDO", {57643}},
        {"GUI_REDO", {57644}},
        {"GUI_LOAD_TEMPLATE", {1089}},
        {"GUI_EDIT_TEMPLATE", {1090}},
        {"GUI_SAVE_TEMPLATE", {1091}},
        {"GUI_DB_COMPACT", {5848}},
        {"GUI_DB_COMPARE", {5847}},
        {"GUI_DB_CHECK", {5810}},
        {"GUI_DB_REARRANGE", {5811}},
        {"GUI_DB_IMPORT_NZ_RAIN", {5819}},
        {"GUI_DB_IMPORT_E1", {5818}},
        {"GUI_DB_IMPORT_E2", {9000}},
        {"GUI_DB_EXPORT_E2", {9001}},
        {"GUI_DB_IMPORT_FILE", {3287}},
        {"GUI_DB_EXPORT_FILE", {5812}},
        {"GUI_DB_REPAIR", {5849}},
        {"GUI_DB_STARTUP", {9007}},
        {"GUI_FILE_IMPORT_VOSK", {5843}},
        {"GUI_FILE_IMPORT_EROVAN2", {5844}},
        {"GUI_FILE_IMPORT_NASIS_SOIL", {5852}},
        {"GUI_FILE_IMPORT_SSURGO_SOIL", {5850}},
        {"GUI_FILE_IMPORT_PELM_CLIMATE", {5851}},
        {"GUI_FILE_IMPORT_OPENFILESET", {9036}},
        {"GUI_FILE_IMPORT_FILESET_OPEN", {5862}},
        {"GUI_FILE_EXPORT_FILESET", {5860, 5861}},
        {"GUI_FILE_EXPORT_VOSK", {5841, 5842}},
        {"GUI_FILE_EXPORT_EROVAN2", {5845, 5846}},
        {"GUI_FILE_CLONE", {3286}},
        {"GUI_FILE_APPLY_PARAM", {5804}},
        {"GUI_TOOLS_VALIDATE_REPORTS", {9012, 9011}},
        {"GUI_REPORT_IMPORT_FILESET_REPORT", {5863}},
        {"GUI_REPORT_EXPORT_FILESET_REPORT", {5859}},
        {"GUI_REPORT_CHECK_FILESET_REPORT", {5858}},
        {"GUI_REPORT_MERGE_FILESET_REPORT", {5864}},
    };
    return guards;
}

const std::vector<AccessGuardedPopup>& AccessGuardedPopups() {
    // These popups have no command number, so they are found by text; it must match the menu
    // resource, ampersand included.
    static const std::vector<AccessGuardedPopup> popups = {{"GUI_FILE_IMPORT", "&Import"},
                                                           {"GUI_FILE_EXPORT", "&Export"}};
    return popups;
}

// A command in no entry is allowed. The level is asked just for entries that list the id: 5861
// asks for GUI_FILE_EXPORT_FILESET and is refused at level 0.
bool CommandAllowed(unsigned id, const GuiLevelFn& level) {
    for (const AccessGuard& guard : AccessGuardedCommands())
        for (unsigned command : guard.commands)
            if (command == id && level(guard.name) < 1) return false;
    return true;
}

// Keeps a stack of popups still being filled. POPUP pushes one, items go to the top one, and END
// pops it and appends it to the one below, or to the bar when none is left. A failure returns
// null, and the unique pointers free the bar and the open popups.
std::unique_ptr<CMenu> ParseMenuResource(const std::string& text, std::string* problem) {
    auto bar = std::make_unique<CMenu>();
    // The open popups with their texts; the bar at the bottom.
    std::vector<std::pair<std::unique_ptr<CMenu>, std::string>> open;
    auto fail = [problem](int line, const std::string& why) {
        if (problem) *problem = "line " + std::to_string(line) + ": " + why;
        return nullptr;
    };
    for (const auto& [number, line] : ResourceLines(text)) {
        CMenu& current = open.empty() ? *bar : *open.back().first;
        // The first TAB divides the line; without one the whole line becomes head. "57603", a TAB
        // and "&Save\tCtrl+S" give head "57603" and a rest whose escape is now a real TAB.
        const size_t tab = line.find('\t');
        const std::string head = line.substr(0, tab);
        const std::string rest = tab == std::string::npos ? std::string() : Unescaped(line.substr(tab + 1));
        unsigned id = 0;
        if (head == "POPUP") {
            if (rest.empty()) return fail(number, "a popup without a text");
            open.emplace_back(std::make_unique<CMenu>(), rest);
        } else if (head == "END" && tab == std::string::npos) {
            if (open.empty()) return fail(number, "END without a popup");
            // Moved out before pop_back destroys its slot. The parent is then looked up again,
            // because current still means the popup that is being closed.
            auto [popup, popupText] = std::move(open.back());
            open.pop_back();
            (open.empty() ? *bar : *open.back().first).AppendPopup(std::move(popup), popupText, 0);
        } else if (head == "SEPARATOR" && tab == std::string::npos) {
            current.AppendItem(0, {}, MF_SEPARATOR);
        } else if (ParseId(head, id) && !rest.empty()) {
            current.AppendItem(id, rest, 0);
        } else {
            return fail(number, "not a popup, item or separator: " + line);
        }
    }
    if (!open.empty()) return fail(0, "the popup \"" + open.back().second + "\" has no END");
    return bar;
}

std::unique_ptr<CMenu> LoadMenuResource(int number) { return ParseMenuResource(ResourceText("Menu", number)); }

std::vector<unsigned> LoadToolbarResource(int number) {
    std::vector<unsigned> buttons;
    for (const auto& [line, text] : ResourceLines(ResourceText("Toolbar", number))) {
        unsigned id = 0;
        if (text == "SEPARATOR") buttons.push_back(0);
        else if (ParseId(text, id)) buttons.push_back(id);
    }
    return buttons;
}

std::vector<MenuAccelerator> LoadAcceleratorResource(int number) {
    std::vector<MenuAccelerator> keys;
    for (const auto& [line, text] : ResourceLines(ResourceText("Accelerator", number))) {
        const size_t tab = text.find('\t');
        MenuAccelerator key;
        // The keys come first and the number after the TAB, the reverse of a menu item: "Ctrl+Z",
        // a TAB and 57643. Other lines are passed over.
        if (tab == std::string::npos || !ParseId(text.substr(tab + 1), key.id)) continue;
        key.keys = text.substr(0, tab);
        keys.push_back(key);
    }
    return keys;
}

// Finds Help by its place as the last popup, not by its text. Each call appends again, so call it
// once for a loaded bar.
void AddHelpItems(CMenu& bar, const GuiLevelFn& level) {
    CMenu* help = bar.PopupAt(bar.GetCount() - 1);
    if (!help) return;
    auto item = [help](unsigned id) { help->AppendItem(id, TitlesFromUINT(id, 0), 0); };
    help->AppendItem(0, {}, MF_SEPARATOR);
    if (level(kDumpWebAccess) >= 1) item(CMD_DUMP_WEB);
    help->AppendItem(0, {}, MF_SEPARATOR);
    item(CMD_CREATE_ARCHIVE);
    item(CMD_DIFF_ARCHIVES);
}

// Works on the bar in place and never puts back a guarded popup it removed, so a profile with
// higher levels needs a freshly loaded bar.
std::vector<int> RebuildMainMenu(CMenu& bar, const std::vector<MenuObjType>& types, const GuiLevelFn& level) {
    std::vector<int> openMap;
    if (CMenu* file = bar.FindPopup(kFilePopup)) {
        if (CMenu* import = file->FindPopup(kImportPopup)) {
            // Removing the three first moves them to the end in the order of the next loop and
            // keeps a repeated run from doubling them. It must come before the guard loop, or a
            // refused import would be appended again.
            for (unsigned id : {CMD_IMPORT_NASIS, CMD_IMPORT_PELM, CMD_IMPORT_SSURGO}) import->RemoveCommand(id);
            for (unsigned id : {CMD_IMPORT_NASIS, CMD_IMPORT_SSURGO, CMD_IMPORT_PELM})
                import->AppendItem(id, TitlesFromUINT(id, 1), 0);
        }
        if (CMenu* open = file->FindPopup(kOpenPopup)) {
            open->Clear();
            // Stops at 30 items, 3440 - 3411 + 1; one more would get 3441, past
            // CMD_OPEN_TYPE_LAST.
            for (size_t index = 0; index < types.size() && openMap.size() < kOpenMenuMax; ++index) {
                const MenuObjType& type = types[index];
                if (!type.hasExtension || type.level < 1) continue;
                // Numbers follow the items listed, not the types, so skipped types leave no gap.
                // With types 0 and 2 openable and 1 not, type 2 gets 3412 and the map is {0, 2};
                // command minus 3411 indexes the map.
                open->AppendItem(CMD_OPEN_TYPE_FIRST + static_cast<unsigned>(openMap.size()), "&" + type.title, 0);
                openMap.push_back(static_cast<int>(index));
            }
        }
    }
    for (const AccessGuard& guard : AccessGuardedCommands())
        if (level(guard.name) < 1)
            for (unsigned id : guard.commands) bar.RemoveCommand(id);
    if (CMenu* file = bar.FindPopup(kFilePopup)) {
        for (const AccessGuardedPopup& popup : AccessGuardedPopups()) {
            if (level(popup.name) >= 1) continue;
            const int at = file->FindTextFromEnd(popup.text, 1);
            if (at >= 0) file->RemoveAt(at);
        }
    }
    // Comes last, because the removals above can leave separators with nothing between them.
    bar.TidySeparators();
    return openMap;
}

std::string ToolTipText(unsigned id) {
    const std::string second = TitlesFromUINT(id, 1);
    if (!second.empty()) return second;
    const std::string first = TitlesFromUINT(id, 0);
    // With a first line "STR_X" the title looked up is that of "STR_X:*TIP".
    return first.empty() ? std::string() : std::string(TitlesGet((first + ":*TIP").c_str()));
}

bool OpenableFromMenu(unsigned typeFlags, bool hasExtension) {
    // The no-save flag alone rules a type out; together with the unique flag it does not.
    // RebuildMainMenu does not look at these flags, just at extension and level.
    const bool neverSaved = (typeFlags & OBJT_NOSAVE) && !(typeFlags & OBJT_UNIQUE);
    return (typeFlags & OBJT_ISFILE) && !neverSaved && hasExtension;
}
