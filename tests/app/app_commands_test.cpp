// The application's commands without windows: the enabling table, open-by-type without and
// with a database (a scripted answer of the open dialog), the start database switch read
// back from the registry file, close all and the properties' elements in the command log
// (checked by xmllint), the access group of a profile name, the start-up action's plan and its missing last file, the
// introduction's tree of types with some hidden, its template list, and the access
// profile's save-as name entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/app_commands.h"
#include "app/main_menus.h"
#include "framework/api/orvix.h"
#include "framework/catalog/obj_type.h"
#include "framework/core/file_obj.h"
#include "framework/core/file_sys.h"
#include "framework/core/preferences.h"
#include "framework/database/memory_store.h"
#include "framework/util/registry.h"
#include "framework/util/session_log.h"
#include "app/desktop_notify.h"
#include "platform/message_box/message_box.h"
#include "tests/app/desktop_root.h"

namespace {

std::vector<std::string> g_keys;
int RecordKey(const char* text, const char*, const char*, int, unsigned, const char*) {
    g_keys.push_back(text ? text : "");
    return 0;
}
int g_boxes = 0;
int CountBox(const NotifyMessageBox&) {
    ++g_boxes;
    return IDOK;
}

int Count(const std::string& key) { return static_cast<int>(std::count(g_keys.begin(), g_keys.end(), key)); }

TEST(AppCommandUpdate, FollowsTheDatabaseTheViewsAndTheSwitches) {
    AppCommandState none;
    AppCommandState open;
    open.databaseOpen = true;
    AppCommandState editable = open;
    editable.databaseInfoEditable = true;
    AppCommandState started = open;
    started.startDatabaseChecked = true;
    AppCommandState views;
    views.viewsOpen = true;
    AppCommandState viewsOnDatabase = views;
    viewsOnDatabase.databaseOpen = true;
    AppCommandState graphicsOff;
    graphicsOff.paramGraphics = false;
    struct Case {
        unsigned id;
        const AppCommandState& state;
        bool enabled, checked;
    } cases[] = {
        {CMD_FILE_OPEN, none, false, false},        {CMD_FILE_OPEN, open, true, false},
        {CMD_DB_CHECK, none, false, false},         {CMD_DB_CHECK, open, true, false},
        {CMD_DB_COMPACT, none, false, false},       {CMD_DB_REPAIR, open, true, false},
        {CMD_DB_REARRANGE, none, false, false},     {CMD_DB_COMPARE, open, true, false},
        {CMD_DB_PROPERTIES, open, false, false},    {CMD_DB_PROPERTIES, editable, true, false},
        {CMD_START_DATABASE, none, false, false},   {CMD_START_DATABASE, open, true, false},
        {CMD_START_DATABASE, started, true, true},  {CMD_CLOSE_ALL, open, false, false},
        {CMD_CLOSE_ALL, views, true, false},        {CMD_PARAM_GRAPHICS, none, true, true},
        {CMD_PARAM_GRAPHICS, graphicsOff, true, false},
        // Work that is not built yet: disabled with a database too.
        {CMD_IMPORT_DATABASE, open, false, false},  {CMD_EXPORT_PACKAGE, open, false, false},
        {CMD_IMPORT_OLDER_VERSION, open, false, false}, {CMD_IMPORT_NZ_RAIN, open, false, false},
        {CMD_IMPORT_PELM, open, false, false},      {CMD_IMPORT_NASIS, open, false, false},
        {CMD_PERMISSIONS, open, false, false},
        // The report archive: check and merge with a database, the save with a view as well.
        {CMD_REPORT_MERGE, none, false, false},     {CMD_REPORT_MERGE, open, true, false},
        {CMD_REPORT_CHECK, none, false, false},     {CMD_REPORT_LOAD, none, true, false},
        {CMD_REPORT_SAVE, open, false, false},      {CMD_REPORT_SAVE, viewsOnDatabase, true, false},
        {CMD_RECENT_FILE, open, false, false},
        // Commands without a rule are enabled.
        {CMD_UNITS_SI, none, true, false},          {CMD_INTRODUCTION, none, true, false},
        {CMD_TEMPLATE_EDIT, none, true, false},
    };
    for (const Case& c : cases) {
        const AppCommandUI ui = AppCommandUpdate(c.id, c.state);
        EXPECT_EQ(ui.enabled, c.enabled) << c.id;
        EXPECT_EQ(ui.checked, c.checked) << c.id;
    }
    for (unsigned id : {300u, 301u, 320u, 321u, 9003u, 9004u, 9102u, 9103u})
        EXPECT_EQ(IsObjectTypeCommand(id), id != 300 && id != 321 && id != 9003 && id != 9103) << id;
}

TEST(AccessMatchPrefix, TheLastProfileNameThatBeginsTheCurrentTextWins) {
    using V = std::vector<std::string>;
    struct Case {
        const char* name;
        V profiles;
        const char* group;
    } cases[] = {
        {"E2_VOSK_FIELD", V{"E2_VOSK", "E2"}, "E2"},
        {"E2_VOSK_FIELD", V{"E2", "E2_VOSK"}, "E2"},
        {"E2_VOSK_FIELD", V{"E2_VOSK"}, "E2_VOSK"},
        {"E2_VOSK_FIELD", V{"e2"}, "E2_VOSK_FIELD"},
        {"NRCS", V{"E2"}, "NRCS"},
        {"", V{"E2"}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(AccessMatchPrefix(c.name, c.profiles), c.group) << c.name;
}

TEST(PlanStartupAction, TemplateCtrlTypeAndFile) {
    CPreferences preferences(nullptr);
    preferences.fileName = "/users/mine.xml";
    preferences.startupObj = "SLOPE";
    struct Case {
        std::string stored;
        bool ctrl;
        int type, file;
        bool visible, anyOpen;
        bool introduction;
        StartupPlan::Open open;
    } cases[] = {
        {"/users/mine.xml", false, 0, 2, true, false, false, StartupPlan::NONE},
        {"", false, 0, 2, true, false, true, StartupPlan::NONE},
        {"/users/other.xml", false, 0, 2, true, false, true, StartupPlan::NONE},
        {"/users/mine.xml", true, 0, 2, true, false, true, StartupPlan::NONE},
        {"/users/mine.xml", false, 1, 2, true, false, true, StartupPlan::NONE},
        {"/users/mine.xml", false, 2, 0, true, false, false, StartupPlan::DEFAULT_FILE},
        {"/users/mine.xml", false, 2, 1, true, false, false, StartupPlan::LAST_FILE},
        {"/users/mine.xml", false, 2, 2, true, false, false, StartupPlan::OPEN_DIALOG},
        {"/users/mine.xml", false, 2, 2, false, false, false, StartupPlan::NONE},
        {"/users/mine.xml", false, 2, 2, true, true, false, StartupPlan::NONE},
        {"", true, 2, 1, true, false, true, StartupPlan::LAST_FILE},
    };
    for (const Case& c : cases) {
        preferences.startupType = c.type;
        preferences.startupFile = c.file;
        const StartupPlan plan = PlanStartupAction(&preferences, c.stored, c.ctrl, c.visible, c.anyOpen);
        EXPECT_EQ(plan.introduction, c.introduction) << c.stored << " ctrl " << c.ctrl << " type " << c.type;
        EXPECT_EQ(plan.open, c.open) << c.stored << " type " << c.type << " file " << c.file;
    }
    EXPECT_FALSE(PlanStartupAction(nullptr, "", true, true, false).introduction) << "no template, nothing";
}

/// The rows' types under their parents: "TYPE<PARENT" for each shown row.
std::vector<std::string> Nesting(const std::vector<std::string>& hidden) {
    const std::vector<WizardRow>& rows = WizardStartRows();
    std::vector<bool> shown;
    for (const WizardRow& row : rows)
        shown.push_back(std::find(hidden.begin(), hidden.end(), row.type) == hidden.end());
    const std::vector<int> parents = WizardTreeParents(rows, shown);
    std::vector<std::string> out;
    for (size_t i = 0; i < rows.size(); ++i)
        if (parents[i] != -2) out.push_back(std::string(rows[i].type) + "<" + (parents[i] < 0 ? "" : rows[parents[i]].type));
    return out;
}

TEST(WizardTree, EachRowGoesUnderTheNearestShallowerShownRow) {
    using V = std::vector<std::string>;
    EXPECT_EQ(Nesting({}), (V{"PLAN<", "WORKSHEET<PLAN", "SLOPE<WORKSHEET", "CLIMATE<SLOPE", "EI<CLIMATE", "SOIL<SLOPE",
                             "MANAGEMENT<SLOPE", "OPERATION<MANAGEMENT", "VEGETATION<MANAGEMENT",
                             "RESIDUE<MANAGEMENT"}));
    EXPECT_EQ(Nesting({"SOIL"}), (V{"PLAN<", "WORKSHEET<PLAN", "SLOPE<WORKSHEET", "CLIMATE<SLOPE", "EI<CLIMATE",
                                    "MANAGEMENT<SLOPE", "OPERATION<MANAGEMENT", "VEGETATION<MANAGEMENT",
                                    "RESIDUE<MANAGEMENT"}));
    // With CLIMATE hidden EI sits under SLOPE, and SOIL stays beside it under SLOPE.
    EXPECT_EQ(Nesting({"CLIMATE"}), (V{"PLAN<", "WORKSHEET<PLAN", "SLOPE<WORKSHEET", "EI<SLOPE", "SOIL<SLOPE",
                                       "MANAGEMENT<SLOPE", "OPERATION<MANAGEMENT", "VEGETATION<MANAGEMENT",
                                       "RESIDUE<MANAGEMENT"}));
    // The nearest shallower row decides, whatever its type: without MANAGEMENT, SOIL.
    EXPECT_EQ(Nesting({"PLAN", "MANAGEMENT"}), (V{"WORKSHEET<", "SLOPE<WORKSHEET", "CLIMATE<SLOPE", "EI<CLIMATE",
                                                  "SOIL<SLOPE", "OPERATION<SOIL", "VEGETATION<SOIL",
                                                  "RESIDUE<SOIL"}));
}

TEST(WizardTemplates, NamesWithoutFolderAndExtensionAndTheStoredOneSelected) {
    const std::string users = testenv::MakeDir("wizard-templates");
    EXPECT_TRUE(WizardTemplateNames(users).empty());
    EXPECT_EQ(WizardTemplateSelection({}, "a.xml"), -1);
    for (const char* name : {"beta.xml", "alpha.xml", "notes.txt"}) std::ofstream(users + "/" + name) << "x";
    const std::vector<std::string> names = WizardTemplateNames(users);
    EXPECT_EQ(names, (std::vector<std::string>{"alpha", "beta"}));
    EXPECT_EQ(WizardTemplateSelection(names, users + "/beta.xml"), 1);
    EXPECT_EQ(WizardTemplateSelection(names, "C:\\old\\beta.xml"), 1);
    EXPECT_EQ(WizardTemplateSelection(names, "gone.xml"), 0);
    EXPECT_EQ(WizardTemplateSelection(names, ""), 0);
    EXPECT_EQ(WizardTemplateNames(users + "/missing").size(), 0u);
}

class AppCommandsOnCore : public ::testing::Test {
protected:
    void SetUp() override {
        g_keys.clear();
        g_boxes = 0;
        DesktopSetMessageBox(CountBox);
        root = testenv::DesktopDataRoot("app-commands-" +
                                        std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        ASSERT_EQ(testenv::StartDesktopCore(core, root, {}), &core) << OrvixGetLastError(nullptr);
        core.SetMessageHook(RecordKey);
        RegistryDeleteStr("StartDatabase");
    }
    void TearDown() override {
        core.SetMessageHook(nullptr);
        DesktopSetMessageBox(nullptr);
        // The per-user values these commands write are gone for the next test.
        for (const char* name : {"StartDatabase", "template", "IntroObjectType", "last SLOPE", "system of units"})
            RegistryDeleteStr(name);
    }
    bool OpenExample() {
        const std::filesystem::path example =
            std::filesystem::path(testenv::LibOrvixPath()).parent_path() / "example" / "example.gdb";
        if (!std::filesystem::exists(example)) return false;
        database = root + "/example.gdb";
        std::filesystem::copy_file(example, database, std::filesystem::copy_options::overwrite_existing);
        return OrvixDatabaseOpen(OrvixGetDatabase(&core), database.c_str()) == 1;
    }
    unsigned SlopeButton() {
        CObjType* slope = ObjTypeFindByName("SLOPE");
        return slope ? slope->GetButton() : 0;
    }
    std::string RegistryFileText() { return testenv::ReadFile(RegistryFilePath()); }

    std::string root, database;
    COrvixCore core;
};

TEST_F(AppCommandsOnCore, WithoutADatabaseTheCommandsSayNoneIsOpen) {
    ASSERT_NE(SlopeButton(), 0u);
    EXPECT_FALSE(AppCommandStateOf(&core, false, true).databaseOpen);
    EXPECT_FALSE(OpenByTypeCommand(core, SlopeButton(), false));
    EXPECT_FALSE(RepairDatabase(core));
    EXPECT_EQ(Count("ERR_DB_NONE_OPEN"), 2);
    ToggleStartDatabase(core);
    EXPECT_EQ(RegistryReadStr("StartDatabase"), "");
}

TEST(AppCommandsAutomation, ObjectTypeCommandsWaitWhileAnAutomationStartIsStarting) {
    g_keys.clear();
    COrvixCore core;
    ASSERT_EQ(testenv::StartDesktopCore(core, testenv::DesktopDataRoot("app-commands-automation"), {"/Automation"}),
              &core)
        << OrvixGetLastError(nullptr);
    ASSERT_TRUE(core.LaunchedByAutomation());
    core.SetMessageHook(RecordKey);
    const unsigned slope = ObjTypeFindByName("SLOPE")->GetButton();
    EXPECT_FALSE(OpenByTypeCommand(core, slope, true));
    EXPECT_EQ(Count("ERR_DB_NONE_OPEN"), 0) << "ignored while starting";
    EXPECT_FALSE(OpenByTypeCommand(core, slope, false));
    EXPECT_EQ(Count("ERR_DB_NONE_OPEN"), 1) << "once started it answers";
    core.SetMessageHook(nullptr);
}

TEST_F(AppCommandsOnCore, TheOpenDialogsAnswerOpensTheChosenObject) {
    if (!OpenExample()) GTEST_SKIP() << "no example database";
    const char* chosen = "profiles\\Example data\\Corn, sandy loam over clay, 250 ft (example)";
    std::vector<std::string> folders;
    core.FileSys().SetDialog([&](DbDialogRequest& request) -> std::string {
        if (request.kind != DbDialogRequest::OPEN) return {};
        folders.push_back(request.folder);
        return chosen;
    });
    EXPECT_TRUE(OpenByTypeCommand(core, SlopeButton(), false));
    EXPECT_EQ(folders, std::vector<std::string>{ObjTypeFindByName("SLOPE")->GetTable()});
    EXPECT_NE(core.FileSys().FindOpenFile(chosen), nullptr);
    EXPECT_EQ(Count("ERR_DB_NONE_OPEN"), 0);
    // An identifier of no type does nothing; a cancelled dialog opens nothing.
    unsigned unused = 301;
    while (unused <= 320 && std::any_of(ObjTypes().begin(), ObjTypes().end(),
                                        [&](CObjType* type) { return type->GetButton() == unused; }))
        ++unused;
    ASSERT_LE(unused, 320u);
    EXPECT_FALSE(OpenByTypeCommand(core, unused, false));
    core.FileSys().SetDialog([](DbDialogRequest&) { return std::string(); });
    EXPECT_FALSE(OpenByTypeCommand(core, SlopeButton(), false));

    // Close all: the views are asked and the files closed in one pass.
    int asked = 0;
    CloseAllViewsAndFiles(core, [&] { ++asked; });
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(core.FileSys().FindOpenFile(chosen), nullptr);
}

TEST_F(AppCommandsOnCore, StartupDatabaseTwiceSetsThenClearsTheRegistryValue) {
    if (!OpenExample()) GTEST_SKIP() << "no example database";
    EXPECT_FALSE(AppCommandUpdate(CMD_START_DATABASE, AppCommandStateOf(&core, false, true)).checked);
    ToggleStartDatabase(core);
    EXPECT_EQ(RegistryReadStr("StartDatabase"), database);
    EXPECT_NE(RegistryFileText().find("\nStartDatabase=" + database + "\n"), std::string::npos)
        << "the value is in the registry file:\n" << RegistryFileText();
    EXPECT_TRUE(AppCommandUpdate(CMD_START_DATABASE, AppCommandStateOf(&core, false, true)).checked);
    ToggleStartDatabase(core);
    EXPECT_EQ(RegistryReadStr("StartDatabase"), "");
    EXPECT_EQ(RegistryFileText().find("StartDatabase=" + database), std::string::npos) << RegistryFileText();
    EXPECT_FALSE(AppCommandUpdate(CMD_START_DATABASE, AppCommandStateOf(&core, false, true)).checked);
}

TEST_F(AppCommandsOnCore, CloseAllAndThePropertiesLeaveElementsXmllintAccepts) {
    if (!OpenExample()) GTEST_SKIP() << "no example database";
    int asked = 0;
    CloseAllViewsAndFiles(core, [&] { ++asked; });
    EXPECT_EQ(asked, 1);
    EditDatabaseProperties(core);
    const std::string commands = testenv::ReadFile(core.Logs().Path(LOG_HIST));
    EXPECT_NE(commands.find("<user name='CloseAllFiles'></user>"), std::string::npos) << commands;
    EXPECT_NE(commands.find("<user name='EditDbInfo' file='" + database + "'></user>"), std::string::npos) << commands;
    core.Logs().CloseAll();
    if (testenv::HaveTool("xmllint"))
        EXPECT_EQ(testenv::Run("xmllint --noout '" + core.Logs().Path(LOG_HIST) + "'").exitCode, 0)
            << testenv::Run("xmllint --noout '" + core.Logs().Path(LOG_HIST) + "'").output;
}

TEST_F(AppCommandsOnCore, ThePropertiesElementKeepsAnHttpLocationsCredentialsOut) {
    core.FileSys().AttachStore(std::make_unique<CMemoryStore>(), "http://ann:s3cret@127.0.0.1:8080/shared.gdb");
    EditDatabaseProperties(core);
    const std::string commands = testenv::ReadFile(core.Logs().Path(LOG_HIST));
    const size_t element = commands.find("<user name='EditDbInfo'");
    ASSERT_NE(element, std::string::npos) << commands;
    const std::string line = commands.substr(element, commands.find('\n', element) - element);
    EXPECT_NE(line.find("127.0.0.1:8080/shared.gdb"), std::string::npos) << line;
    EXPECT_EQ(commands.find("s3cret"), std::string::npos) << line;
    EXPECT_EQ(line.find("ann"), std::string::npos) << line;
}

TEST_F(AppCommandsOnCore, AMissingLastFileIsLoggedWithoutABox) {
    if (!OpenExample()) GTEST_SKIP() << "no example database";
    CPreferences* preferences = core.CurrentTemplate();
    ASSERT_NE(preferences, nullptr);
    preferences->startupType = 2;
    preferences->startupObj = "SLOPE";
    preferences->startupFile = 1;
    RegistryWriteStr("template", preferences->fileName.c_str());
    RegistryWriteStr("last SLOPE", "profiles\\gone");
    core.SetMessageHook(nullptr);
    int introductions = 0;
    RunStartupActionOn(core, false, [&] { ++introductions; });
    EXPECT_EQ(introductions, preferences->fileName.empty() ? 1 : 0);
    const std::string messages = testenv::ReadFile(core.Logs().Path(LOG_MSSG));
    EXPECT_NE(messages.find("Last file opened 'profiles\\gone' not found."), std::string::npos) << messages;
    EXPECT_EQ(g_boxes, 0);
    // Ctrl held: the introduction runs whatever "template" says.
    RunStartupActionOn(core, true, [&] { ++introductions; });
    EXPECT_EQ(introductions, preferences->fileName.empty() ? 2 : 1);
    // StartupFile 2: the type's open dialog, whose answer opens.
    const char* chosen = "profiles\\Example data\\Corn, sandy loam over clay, 250 ft (example)";
    core.FileSys().SetDialog([&](DbDialogRequest& request) {
        return request.kind == DbDialogRequest::OPEN ? std::string(chosen) : std::string();
    });
    preferences->startupFile = 2;
    RunStartupActionOn(core, false, [] {});
    EXPECT_NE(core.FileSys().FindOpenFile(chosen), nullptr);
}

TEST_F(AppCommandsOnCore, TheUnitCommandsLogAndStoreTheSystem) {
    for (const char* system : {"US", "SI"}) {
        EXPECT_TRUE(ChangeAllUnits(core, system));
        EXPECT_EQ(RegistryReadStr("system of units"), system);
        EXPECT_NE(testenv::ReadFile(core.Logs().Path(LOG_HIST)).find(std::string("<user name='ChangeUnitSystem' new='") +
                                                                     system + "'"),
                  std::string::npos)
            << system;
    }
    EXPECT_FALSE(ChangeAllUnits(core, "cubits"));
    EXPECT_EQ(RegistryReadStr("system of units"), "SI") << "an unknown system changes nothing";
}

TEST_F(AppCommandsOnCore, TheWizardsOkLoadsTheChosenTemplate) {
    const char* users = OrvixGetDirectory(&core, "Users");
    ASSERT_NE(users, nullptr);
    ASSERT_EQ(OrvixTemplateSave(&core, (std::string(users) + "/mine.xml").c_str()), 1);
    core.SetDefaultTemplate();
    ASSERT_EQ(WizardTemplateNames(users), std::vector<std::string>{"mine"});
    WizardAccept(core, "mine", "");
    ASSERT_NE(core.CurrentTemplate(), nullptr);
    const std::string loaded = core.CurrentTemplate()->fileName;
    EXPECT_NE(loaded.find("mine.xml"), std::string::npos) << loaded;
    EXPECT_EQ(RegistryReadStr("IntroObjectType"), "") << "no type chosen, none stored";
}

TEST_F(AppCommandsOnCore, SavingAnAccessProfileAsAsksAgainAfterAnInvalidNameAndStopsWithoutADialog) {
    struct Answer {
        const char* name;
        bool shown;
    };
    std::vector<Answer> answers;
    int asked = 0;
    const AccessNameEntryFn enter = [&](const char*, bool* shown) -> const char* {
        if (asked++ >= static_cast<int>(answers.size())) return nullptr;
        const Answer& a = answers[asked - 1];
        *shown = a.shown;
        return a.name;
    };
    // Options > Access makes the matching group's profile the active one.
    const std::string active = core.Accesses().ActiveName();
    ASSERT_FALSE(active.empty());
    EXPECT_TRUE(OpenMatchingAccessGroup(core));
    EXPECT_EQ(core.Accesses().ActiveName(), active);
    // An invalid name, then Cancel: the message once, asked twice, nothing saved.
    answers = {{"x", true}};
    EXPECT_FALSE(SaveAccessFileAs(core, enter));
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(Count("MB_ACCESS_STR_TOO_SHORT"), 1);
    // Without a dialog (automation) a failing name is not asked for again.
    g_keys.clear();
    asked = 0;
    answers = {{"x", false}, {"x", false}, {"x", false}};
    EXPECT_FALSE(SaveAccessFileAs(core, enter));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Count("MB_ACCESS_STR_TOO_SHORT"), 1);
}

}  // namespace
