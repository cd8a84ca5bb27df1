// The core's services on a started core: the science version's bounds, the unit-system
// switch and its flags, the template's built-in default, load and save, the active object
// and the status text.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/api/orvix.h"
#include "framework/catalog/date_attr.h"
#include "framework/catalog/obj_type.h"
#include "framework/catalog/units.h"
#include "framework/core/notify_host.h"
#include "framework/core/orvix_core.h"
#include "framework/core/preferences.h"
#include "framework/core/sub_obj.h"
#include "framework/util/session_log.h"
#include "framework/util/titles.h"
#include "tests/support/test_env.h"

namespace {

// Runs a real core in each test and checks what its services return, send to the host and write to
// the command log. SetUp registers Record as the core's callback; Record adds each notification to
// the one static list behind Notifications and hands it on to CScriptedHost, which gives the
// answer. Because that list outlives a test, SetUp empties it once Init has returned, so CountCode
// counts only what the test itself causes.
struct Notified {
    int code;
    std::string text;
};

std::vector<Notified>& Notifications() {
    static std::vector<Notified> list;
    return list;
}

// The type behind data depends on code, so only the codes listed here are cast; for the others
// text stays empty. The text is copied, so a test can compare it after the call that sent it has
// returned.
int Record(int code, void* data) {
    std::string text;
    if (code == NOTIFY_STATUS_TEXT) text = static_cast<NotifyStatusText*>(data)->text;
    if (code == NOTIFY_TEMPLATE_LOADED || code == NOTIFY_TEMPLATE_SAVED || code == NOTIFY_UNIT_SYSTEM ||
        code == NOTIFY_SESSION_EVENT)
        text = static_cast<const char*>(data);
    Notifications().push_back({code, text});
    return CScriptedHost::Notify(code, data);
}

int CountCode(int code) {
    int count = 0;
    for (const Notified& n : Notifications()) count += n.code == code;
    return count;
}

class CoreServices : public ::testing::Test {
protected:
    void SetUp() override {
        CScriptedHost::Reset();
        // One folder per test name, so a template saved under Users by one test is not found by
        // the next.
        root = testenv::MakeDir("services-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        core = std::make_unique<COrvixCore>();
        core->SetNotifyCallback(&Record);
        std::vector<std::string> words = {"prog", "/DirRoot=" + root};
        std::vector<const char*> argv;
        for (const std::string& w : words) argv.push_back(w.c_str());
        ASSERT_EQ(core->Init(static_cast<int>(argv.size()), argv.data()), core.get()) << OrvixGetLastError(nullptr);
        Notifications().clear();
    }
    // The test body's locals are gone by now, so a CSubObj built on the core is destroyed before
    // it.
    void TearDown() override { core.reset(); }

    std::string Commands() { return testenv::ReadFile(core->Logs().Path(LOG_HIST)); }
    // WriteFile takes a path below testenv::Root(), so that leading part and its slash are cut
    // off: with Root() at /t and root at /t/services-X, substr(3) leaves services-X. This relies
    // on root starting with Root().
    std::string UsersFile(const std::string& name, const std::string& text) {
        return testenv::WriteFile(root.substr(testenv::Root().size() + 1) + "/Users/" + name, text);
    }

    std::string root;
    std::unique_ptr<COrvixCore> core;
};

TEST_F(CoreServices, ScienceVersionTakesOnlyLargerDatesFrom1994On) {
    int start = core->ScienceVersion();
    // The rows build on each other: the fourth raises the version to 20300101, and the fifth is
    // refused because 20290101 is smaller than that.
    struct Case {
        int offered, stored;
    } cases[] = {{19940101, start}, {start - 1, start}, {start, start}, {20300101, 20300101}, {20290101, 20300101}};
    for (const Case& c : cases) {
        core->UpdateScienceVersion(c.offered);
        EXPECT_EQ(core->ScienceVersion(), c.stored) << c.offered;
    }
    EXPECT_EQ(core->ScienceVersion(), 20300101) << "no upper bound: versions go on after 2029";
}

TEST_F(CoreServices, UnitSystemSwitchAndItsFlags) {
    // 7 sets flags 1, 2 and 4 together, so the switch is stored in the registry, notified and
    // logged.
    EXPECT_TRUE(core->ChangeUnitSystem("us", 7));
    EXPECT_EQ(core->UnitSystem(), "us");
    EXPECT_EQ(core->RegistryRead("system of units"), "us");
    ASSERT_EQ(CountCode(NOTIFY_UNIT_SYSTEM), 1);
    EXPECT_NE(Commands().find("new='us'"), std::string::npos);

    Notifications().clear();
    // With no flag set only the core's own unit system changes; the registry, the notifications
    // and the log stay as the first switch left them.
    EXPECT_TRUE(core->ChangeUnitSystem("", 0));
    EXPECT_EQ(core->UnitSystem(), "SI") << "an empty name is SI";
    EXPECT_EQ(core->RegistryRead("system of units"), "us") << "flag 2 alone stores it";
    EXPECT_EQ(CountCode(NOTIFY_UNIT_SYSTEM), 0);
    EXPECT_EQ(testenv::CountOf(Commands(), "ChangeUnitSystem"), 2u) << "start-up and the first switch";

    // An unknown name is refused as a whole, so the stored value stays although flag 2 is set.
    EXPECT_FALSE(core->ChangeUnitSystem("metric", 7));
    EXPECT_EQ(core->UnitSystem(), "SI");
    EXPECT_EQ(core->RegistryRead("system of units"), "us");
}

TEST_F(CoreServices, UnitSwitchConvertsTheTemplatesUnits) {
    CPreferences* current = core->CurrentTemplate();
    ASSERT_NE(current, nullptr);
    current->GetParamPref("OP_SPEED_MIN")->unit = "U_MILES_P_HR";
    current->GetParamPref("NO_SUCH_PARAM")->unit = "U_FOOT";
    EXPECT_TRUE(core->ChangeUnitSystem("SI", 4));
    EXPECT_EQ(current->GetParamPref("OP_SPEED_MIN")->unit, "U_MILES_P_HR") << "flag 4 alone leaves the template";
    // The core is on SI since the call above, yet flag 1 still converts: the conversion does not
    // depend on the name being a new one.
    EXPECT_TRUE(core->ChangeUnitSystem("SI", 1));
    EXPECT_EQ(current->GetParamPref("OP_SPEED_MIN")->unit, UnitsSystemUnitFor("U_MILES_P_HR"));
    // Without this check the line above would also pass if the lookup gave U_MILES_P_HR back
    // unchanged.
    EXPECT_NE(current->GetParamPref("OP_SPEED_MIN")->unit, "U_MILES_P_HR");
    EXPECT_EQ(current->GetParamPref("NO_SUCH_PARAM")->unit, "U_FOOT") << "a parameter without listing keeps its unit";
}

TEST_F(CoreServices, TheBuiltInTemplateHasAPreferencePerType) {
    CPreferences* current = core->CurrentTemplate();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->fileName, "*default*");
    EXPECT_FALSE(current->modified);
    EXPECT_EQ(current->ObjectPrefs().size(), static_cast<size_t>(core->ObjTypes().GetSize()));
    CSubObj operation(core.get(), "OPERATION", nullptr, nullptr, 0, OBJC_TOP_LEVEL | OBJC_NO_START_FN);
    auto* date = new CDate(core.get(), "OP_DATE", &operation);
    EXPECT_FALSE(date->HasDropDown());
    // The cell built before this line follows the change, so HasDropDown looks at the template
    // when it is called, not when the CDate is made.
    current->showCalendar = true;
    EXPECT_TRUE(date->HasDropDown()) << "date cells offer a calendar when the template says so";
    core->SetDefaultTemplate();
    EXPECT_NE(core->CurrentTemplate(), nullptr);
    EXPECT_EQ(core->SaveTemplate(""), 0) << "*default* is no file name";
}

TEST_F(CoreServices, SaveThenLoadFromTheUsersFolderAndFromAPath) {
    testenv::MakeDir(root.substr(testenv::Root().size() + 1) + "/Users");
    core->CurrentTemplate()->SetParamDigits("SLOPE_STEEP", 4);
    ASSERT_EQ(core->SaveTemplate("mine.xml"), 1);
    std::string path = core->CurrentTemplate()->fileName;
    EXPECT_NE(path.find("Users"), std::string::npos) << path;
    EXPECT_FALSE(core->CurrentTemplate()->modified);
    ASSERT_EQ(CountCode(NOTIFY_TEMPLATE_SAVED), 1);
    if (testenv::HaveTool("xmllint")) {
        testenv::CommandResult lint = testenv::Run("xmllint --noout '" + path + "'");
        EXPECT_EQ(lint.exitCode, 0) << lint.output;
    }

    // Going back to the built-in template first makes the next check test the load; otherwise the
    // 4 digits could simply be left over in memory.
    core->SetDefaultTemplate();
    ASSERT_EQ(core->LoadTemplate("mine.xml"), 1);
    EXPECT_EQ(core->CurrentTemplate()->fileName, path);
    EXPECT_EQ(core->CurrentTemplate()->GetParamDigits("SLOPE_STEEP"), 4);
    core->SetDefaultTemplate();
    ASSERT_EQ(core->LoadTemplate(path.c_str()), 1) << "a full path is read as it stands";
    EXPECT_EQ(core->CurrentTemplate()->GetParamDigits("SLOPE_STEEP"), 4);
    EXPECT_EQ(CountCode(NOTIFY_TEMPLATE_LOADED), 2);
}

TEST_F(CoreServices, TemplateLoadsThatKeepTheCurrentTemplate) {
    CPreferences* current = core->CurrentTemplate();
    EXPECT_EQ(core->LoadTemplate("missing.xml"), 0);
    EXPECT_EQ(CountCode(NOTIFY_TEMPLATE_LOADED), 0);
    UsersFile("other.xml", "<Report><Science>20231213</Science></Report>");
    // A result of 1 does not mean that the template was replaced: a file with another root
    // element, and the obsolete template below, both give 1 and leave the current one.
    EXPECT_EQ(core->LoadTemplate("other.xml"), 1);
    EXPECT_EQ(CountCode(NOTIFY_TEMPLATE_LOADED), 1) << "a file that is no template still tells it ended";
    UsersFile("old.xml", "<Preferences><Science>20000327</Science></Preferences>");
    // Taken before the load, as the host may already hold boxes from the start-up.
    size_t shown = CScriptedHost::MessageBoxes().size();
    EXPECT_EQ(core->LoadTemplate("old.xml"), 1);
    EXPECT_EQ(CScriptedHost::MessageBoxes().size(), shown + 1) << "ERR_TEMPLATE_OBSOLETE";
    EXPECT_EQ(core->CurrentTemplate(), current);
}

TEST_F(CoreServices, OldNamesAndLineBreaksInATemplate) {
    // The breaks between elements, one of them with a carriage return, must not disturb the
    // reading, while the one inside StartupObj belongs to the value. Only the upper-case parameter
    // name is renamed.
    UsersFile("korvel.xml",
              "<Preferences>\r\n<Science>20231213</Science>\n<ParamPrefs>\n<Parameter>\n  <Name>VEG_KORVEL_J</Name>\n"
              "  <Digits>3</Digits>\n</Parameter>\n<Parameter><Name>korvel_x</Name><Digits>5</Digits></Parameter>\n"
              "</ParamPrefs>\n<StartupObj>A\nB</StartupObj>\n</Preferences>\n");
    ASSERT_EQ(core->LoadTemplate("korvel.xml"), 1);
    CPreferences* loaded = core->CurrentTemplate();
    EXPECT_EQ(loaded->GetParamDigits("VEG_MODVEG_J"), 3);
    EXPECT_EQ(loaded->GetParamDigits("korvel_x"), 5) << "lower case stays";
    EXPECT_EQ(loaded->startupObj, "A\nB") << "line breaks inside a text stay";
}

TEST_F(CoreServices, ActivateObjLogsOnlyAChange) {
    CSubObj object(core.get(), "SLOPE", nullptr, nullptr, 0, OBJC_TOP_LEVEL | OBJC_LOADED | OBJC_NO_START_FN);
    core->ActivateObj(&object);
    core->ActivateObj(&object);
    EXPECT_EQ(core->ActiveObj(), &object);
    EXPECT_EQ(testenv::CountOf(Commands(), "name='ActivateObj'"), 1u);
    // object dies at the end of this body, before the core does, so the core must let go of the
    // pointer here.
    core->ActivateObj(nullptr);
}

TEST_F(CoreServices, StatusTextReachesTheApplicationUntilTheCoreCloses) {
    core->SetStatusText("a < b & c", 1);
    ASSERT_EQ(CountCode(NOTIFY_STATUS_TEXT), 1);
    EXPECT_EQ(Notifications().back().text, "a < b & c");
    core->CloseOrvix();
    EXPECT_EQ(core->SetStatusText("late", 1), 0);
    EXPECT_EQ(CountCode(NOTIFY_STATUS_TEXT), 1);
}

}  // namespace
