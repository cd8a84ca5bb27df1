// The main window's menu bar of resource 128 and its rules: the guarded commands and popups
// by access level, File > Open from the openable types (none without an extension, at most
// 30), the Import popup's second-line texts, the Help popup's developer items, tidy
// separators over random level tables, the toolbar and key resources, and every access name
// a Sta switch of GUI_ACCESS in the shared catalog.
#include "app/main_menus.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <random>
#include <regex>
#include <set>
#include <sstream>

#include "framework/catalog/catalog_flags.h"
#include "tests/support/test_env.h"

namespace {

// Names come from three places: the guarded commands, the guarded popups and the single dump-web
// name. A new guard in either table is therefore picked up by the random-level and catalog tests
// without a change here.
std::vector<std::string> AllAccessNames() {
    std::vector<std::string> names;
    for (const AccessGuard& guard : AccessGuardedCommands()) names.push_back(guard.name);
    for (const AccessGuardedPopup& popup : AccessGuardedPopups()) names.push_back(popup.name);
    names.push_back(kDumpWebAccess);
    return names;
}

// The map is captured by value, so the returned function stays valid after the caller's temporary
// is gone. A name not in the table gets level 1, which allows it, so a test lists just the names
// it wants to deny.
GuiLevelFn Levels(std::map<std::string, int> levels, int otherwise = 1) {
    return [levels, otherwise](const std::string& name) {
        auto found = levels.find(name);
        return found == levels.end() ? otherwise : found->second;
    };
}

// Each call loads a new menu, because RebuildMainMenu changes the one it is given.
std::unique_ptr<CMenu> Bar() {
    std::unique_ptr<CMenu> bar = LoadMenuResource(128);
    EXPECT_NE(bar, nullptr);
    return bar;
}

// Two of the four must be left out of File > Open: CONSTANTS has no extension and CLIMATE has
// level 0. That leaves Soil at index 1 and Slope at index 3.
std::vector<MenuObjType> SomeTypes() {
    return {{"CONSTANTS", "Constants", false, 2}, {"SOIL", "Soil", true, 2}, {"CLIMATE", "Climate", true, 0},
            {"SLOPE", "Slope", true, 1}};
}

// A separator is untidy at the top, at the bottom or right after another one, and the same rule is
// applied to every nested popup. An empty menu counts as tidy. The test for i == 0 comes first so
// that entry i - 1 is never asked for at -1.
bool SeparatorsTidy(const CMenu& menu) {
    for (int i = 0; i < menu.GetCount(); ++i) {
        const CMenuEntry& entry = menu.GetEntry(i);
        const bool separator = entry.flags & MF_SEPARATOR;
        if (separator && (i == 0 || i == menu.GetCount() - 1 || (menu.GetEntry(i - 1).flags & MF_SEPARATOR)))
            return false;
        if (entry.popup && !SeparatorsTidy(*entry.popup)) return false;
    }
    return true;
}

TEST(MainMenus, ResourcesParseAndHelpIsLast) {
    std::unique_ptr<CMenu> bar = Bar();
    ASSERT_NE(bar, nullptr);
    ASSERT_GE(bar->GetCount(), 3);
    EXPECT_EQ(bar->GetEntry(0).text, "&File");
    EXPECT_EQ(bar->GetEntry(bar->GetCount() - 1).text, "&Help");
    // Every guarded command has an item to remove.
    for (const AccessGuard& guard : AccessGuardedCommands())
        for (unsigned id : guard.commands) EXPECT_NE(bar->FindItem(id), nullptr) << guard.name << " " << id;
    EXPECT_EQ(bar->FindItem(CMD_UNDO)->text, "&Undo\tCtrl+Z");
    const std::vector<unsigned> buttons = LoadToolbarResource(128);
    // The size is asserted because the lines below take the front, index 3 and the back.
    ASSERT_EQ(buttons.size(), 49u);
    EXPECT_EQ(buttons.front(), CMD_FILE_SAVE);
    EXPECT_EQ(buttons[3], 0u);
    EXPECT_EQ(buttons.back(), 9033u);
    // Keyed by the key text, since one command may have several keys, as undo does. Looking up a
    // key the resource lacks gives id 0, which then fails the comparison.
    std::map<std::string, unsigned> keys;
    for (const MenuAccelerator& key : LoadAcceleratorResource(128)) keys[key.keys] = key.id;
    EXPECT_EQ(keys["Ctrl+Z"], CMD_UNDO);
    EXPECT_EQ(keys["Alt+Backspace"], CMD_UNDO);
    EXPECT_EQ(keys["Ctrl+Y"], CMD_REDO);
    EXPECT_EQ(keys["F1"], CMD_HELP_FILE);
    EXPECT_EQ(keys["F5"], CMD_REFRESH);
}

// Each text breaks one rule of the format. The parser must return null and describe the problem;
// only a part of the message is compared, with the line number wherever the table names one.
TEST(MainMenus, BrokenResourceTextsSayWhere) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"POPUP\t&File\n1\tOne\n", "has no END"},
        {"END\n", "line 1: END without a popup"},
        {"POPUP\t&File\nx\tOne\nEND\n", "line 2: not a popup"},
        {"POPUP\n", "line 1: a popup without a text"},
        {"POPUP\t&File\n12\nEND\n", "line 2"},
    };
    for (const auto& [text, why] : cases) {
        std::string problem;
        EXPECT_EQ(ParseMenuResource(text, &problem), nullptr) << text;
        EXPECT_NE(problem.find(why), std::string::npos) << text << " gave " << problem;
    }
}

TEST(MainMenus, UndoLevelZeroRemovesItemAndButton) {
    std::unique_ptr<CMenu> bar = Bar();
    // The same level function drives both the menu and CommandAllowed, so the check covers the two
    // ways of reaching a command: neither may still offer undo while redo stays.
    const GuiLevelFn level = Levels({{"GUI_UNDO", 0}});
    RebuildMainMenu(*bar, SomeTypes(), level);
    EXPECT_EQ(bar->FindItem(CMD_UNDO), nullptr);
    EXPECT_NE(bar->FindItem(CMD_REDO), nullptr);
    EXPECT_FALSE(CommandAllowed(CMD_UNDO, level));
    EXPECT_TRUE(CommandAllowed(CMD_REDO, level));
    EXPECT_TRUE(CommandAllowed(CMD_FILE_SAVE, level));
    // Both commands of a two-command name go.
    std::unique_ptr<CMenu> other = Bar();
    RebuildMainMenu(*other, SomeTypes(), Levels({{"GUI_TOOLS_VALIDATE_REPORTS", 0}}));
    EXPECT_EQ(other->FindItem(9011), nullptr);
    EXPECT_EQ(other->FindItem(9012), nullptr);
    EXPECT_NE(other->FindItem(9013), nullptr);
}

TEST(MainMenus, GuardedPopupsGoWhole) {
    // Every popup is denied alone on a new bar, so a popup that goes missing can only be the work
    // of its own name.
    for (const AccessGuardedPopup& guarded : AccessGuardedPopups()) {
        std::unique_ptr<CMenu> bar = Bar();
        RebuildMainMenu(*bar, SomeTypes(), Levels({{guarded.name, 0}}));
        const CMenu* file = bar->FindPopup(kFilePopup);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->FindPopup(guarded.text), nullptr) << guarded.name;
        EXPECT_TRUE(SeparatorsTidy(*bar));
    }
    std::unique_ptr<CMenu> bar = Bar();
    RebuildMainMenu(*bar, SomeTypes(), Levels({{"GUI_FILE_IMPORT", 0}}));
    // The NASIS item is searched for in the whole bar: with the Import popup gone, the rebuild
    // must not put it somewhere else.
    EXPECT_EQ(bar->FindItem(CMD_IMPORT_NASIS), nullptr);
    EXPECT_NE(bar->FindPopup(kFilePopup)->FindPopup("&Export"), nullptr);
}

TEST(MainMenus, ImportTakesSecondLinesInItsOrder) {
    std::unique_ptr<CMenu> bar = Bar();
    RebuildMainMenu(*bar, SomeTypes(), Levels({}));
    const CMenu* import = bar->FindPopup(kFilePopup)->FindPopup(kImportPopup);
    ASSERT_NE(import, nullptr);
    // Positions are counted from the end, because the three database imports are expected last, in
    // the order NASIS, SSURGO, PELM. Other items may stand before them.
    const int n = import->GetCount();
    ASSERT_GE(n, 3);
    EXPECT_EQ(import->GetEntry(n - 3).id, CMD_IMPORT_NASIS);
    EXPECT_EQ(import->GetEntry(n - 3).text, "NASIS Soil database...");
    EXPECT_EQ(import->GetEntry(n - 2).id, CMD_IMPORT_SSURGO);
    EXPECT_EQ(import->GetEntry(n - 1).id, CMD_IMPORT_PELM);
    EXPECT_EQ(import->GetEntry(n - 1).text, "PELM Climate database...");
    // A second rebuild leaves one of each.
    RebuildMainMenu(*bar, SomeTypes(), Levels({}));
    EXPECT_EQ(bar->FindPopup(kFilePopup)->FindPopup(kImportPopup)->GetCount(), n);
}

TEST(MainMenus, OpenListsTypesWithExtensionAndLevel) {
    std::unique_ptr<CMenu> bar = Bar();
    const std::vector<int> map = RebuildMainMenu(*bar, SomeTypes(), Levels({}));
    // Element k of the returned list is the index, in the types passed in, of the item with id
    // CMD_OPEN_TYPE_FIRST + k. Here the two items lead back to types 1 and 3, so a menu id must go
    // through this list and not be used as a type index.
    EXPECT_EQ(map, (std::vector<int>{1, 3}));
    const CMenu* open = bar->FindPopup(kFilePopup)->FindPopup(kOpenPopup);
    ASSERT_NE(open, nullptr);
    ASSERT_EQ(open->GetCount(), 2);
    EXPECT_EQ(open->GetEntry(0).id, CMD_OPEN_TYPE_FIRST);
    EXPECT_EQ(open->GetEntry(0).text, "&Soil");
    EXPECT_EQ(open->GetEntry(1).id, CMD_OPEN_TYPE_FIRST + 1);
    EXPECT_EQ(open->GetEntry(1).text, "&Slope");

    std::vector<MenuObjType> many;
    for (int i = 0; i < 31; ++i) many.push_back({"T" + std::to_string(i), "Type " + std::to_string(i), true, 1});
    // With CONSTANTS put in at index 5, T5 and all later types move up by one. The 30 places take
    // indexes 0 to 4 and 6 to 30, so item 29 leads to index 30, which is "Type 29", and "Type 30"
    // at index 31 finds no room.
    many.insert(many.begin() + 5, {"CONSTANTS", "Constants", false, 2});
    std::unique_ptr<CMenu> full = Bar();
    const std::vector<int> fullMap = RebuildMainMenu(*full, many, Levels({}));
    ASSERT_EQ(fullMap.size(), 30u);
    EXPECT_EQ(fullMap[4], 4);
    EXPECT_EQ(fullMap[5], 6);  // CONSTANTS skipped
    EXPECT_EQ(fullMap[29], 30);
    const CMenu* fullOpen = full->FindPopup(kFilePopup)->FindPopup(kOpenPopup);
    ASSERT_EQ(fullOpen->GetCount(), 30);
    // The last id lies 29 above the first, so the id range holds exactly the 30 items allowed.
    EXPECT_EQ(fullOpen->GetEntry(29).id, static_cast<unsigned>(CMD_OPEN_TYPE_LAST));
    EXPECT_EQ(fullOpen->GetEntry(29).text, "&Type 29");
    for (int i = 0; i < fullOpen->GetCount(); ++i) EXPECT_NE(fullOpen->GetEntry(i).text, "&Constants");
}

// A type needs both the file flag and an extension. OBJT_NOSAVE takes it off the menu again,
// unless OBJT_UNIQUE is set as well.
TEST(MainMenus, OpenFromMenuTypeTests) {
    struct Case {
        unsigned flags;
        bool ext;
        bool openable;
    };
    const Case cases[] = {
        {OBJT_ISFILE, true, true},
        {OBJT_ISFILE, false, false},
        {0, true, false},
        {OBJT_ISFILE | OBJT_NOSAVE, true, false},
        {OBJT_ISFILE | OBJT_NOSAVE | OBJT_UNIQUE, true, true},
    };
    for (const Case& c : cases) EXPECT_EQ(OpenableFromMenu(c.flags, c.ext), c.openable) << c.flags << " " << c.ext;
}

TEST(MainMenus, HelpItemsByDumpWebLevel) {
    for (int level : {0, 1}) {
        std::unique_ptr<CMenu> bar = Bar();
        // The Help items are added before the rebuild, so the rebuild also runs over them. At
        // level 0 the dump item is gone, but the separator and the two archive commands still
        // close the popup.
        AddHelpItems(*bar, Levels({{kDumpWebAccess, level}}));
        RebuildMainMenu(*bar, SomeTypes(), Levels({{kDumpWebAccess, level}}));
        const CMenu* help = bar->PopupAt(bar->GetCount() - 1);
        ASSERT_NE(help, nullptr);
        const int n = help->GetCount();
        EXPECT_EQ(help->GetEntry(n - 1).id, CMD_DIFF_ARCHIVES);
        EXPECT_EQ(help->GetEntry(n - 1).text, "&Diff   calculation archives...");
        EXPECT_EQ(help->GetEntry(n - 2).id, CMD_CREATE_ARCHIVE);
        EXPECT_TRUE(help->GetEntry(n - 3).flags & MF_SEPARATOR);
        EXPECT_EQ(help->FindItem(CMD_DUMP_WEB) != nullptr, level == 1);
        EXPECT_TRUE(SeparatorsTidy(*bar));
    }
}

TEST(MainMenus, RandomLevelTablesLeaveTidySeparators) {
    // The fixed seed makes every run build the same tables, so a failing round can be repeated.
    // Taking the raw output modulo 3 keeps that true across standard libraries, whose
    // distributions may differ. About one name in three gets level 0.
    std::mt19937 random(1652);
    const std::vector<std::string> names = AllAccessNames();
    for (int round = 0; round < 200; ++round) {
        std::map<std::string, int> levels;
        for (const std::string& name : names) levels[name] = static_cast<int>(random() % 3 == 0 ? 0 : 1);
        std::unique_ptr<CMenu> bar = Bar();
        AddHelpItems(*bar, Levels(levels));
        RebuildMainMenu(*bar, SomeTypes(), Levels(levels));
        ASSERT_TRUE(SeparatorsTidy(*bar)) << "round " << round;
        // Every guard name is already in the table, since it was filled from AllAccessNames, so
        // this lookup adds no entry.
        for (const AccessGuard& guard : AccessGuardedCommands())
            for (unsigned id : guard.commands)
                if (levels[guard.name] < 1) ASSERT_EQ(bar->FindItem(id), nullptr) << guard.name;
    }
    // Everything guarded gone: still tidy, the unguarded items stay.
    std::unique_ptr<CMenu> bar = Bar();
    std::map<std::string, int> none;
    for (const std::string& name : names) none[name] = 0;
    // An empty type list leaves File > Open without types as well, the barest menu the rebuild can
    // be asked for.
    RebuildMainMenu(*bar, {}, Levels(none));
    EXPECT_TRUE(SeparatorsTidy(*bar));
    EXPECT_NE(bar->FindItem(57665), nullptr);
}

TEST(MainMenus, EveryAccessNameIsAGuiAccessSwitch) {
    std::ifstream file(testenv::SourceDir() + "/resources/catalog/catalog.shared.xml");
    std::stringstream text;
    text << file.rdbuf();
    const std::string xml = text.str();
    // The class [\s\S] is used because a dot does not match a line break here. The lazy repeat
    // stops at the first closing tag, so switches of later objects are not counted.
    const std::regex object("<Obj Name=\"GUI_ACCESS\">([\\s\\S]*?)</Obj>");
    std::smatch found;
    // This also catches a catalog that could not be opened: its text is then empty and nothing
    // matches.
    ASSERT_TRUE(std::regex_search(xml, found, object));
    // The body is copied into a named string because the regex iterators below point into it and
    // need it to stay alive through the loop.
    const std::string body = found[1];
    std::set<std::string> switches;
    const std::regex sta("<Sta Name=\"([A-Z0-9_]+)\"");
    for (auto it = std::sregex_iterator(body.begin(), body.end(), sta); it != std::sregex_iterator(); ++it)
        switches.insert((*it)[1]);
    for (const std::string& name : AllAccessNames()) EXPECT_TRUE(switches.count(name)) << name;
}

}  // namespace
