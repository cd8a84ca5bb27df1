// The name entry on a started core, with a scripted window in place of the widget: the current
// name, the validators and their messages, the "EnterName" elements of the command log, the
// replay of a recorded answer, and the file system's name and references questions answered
// through the desktop's hook.
#include "app/dialogs/name_entry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "app/dialogs/file_sys_answers.h"
#include "framework/core/sub_obj.h"
#include "framework/util/titles.h"
#include "framework/util/xml_doc.h"
#include "platform/message_box/message_box.h"
#include "tests/framework/core/file_sys_core.h"
#include "tests/support/test_env.h"

namespace {

using testenv::MessageCapture;

// One object type is enough here: the tests ask for names and never look at a parameter.
const char kParams[] = R"(
  <Obj Name="SLOPE">
    <Str Name="DESC"/>
  </Obj>
)";

/// The scripted window: what it does with the dialog while it is open.
std::function<int(CNameDlg&)> g_script;
// The fixture installs this function once and each test changes only g_script. A script must be
// set before a question is asked, because calling an empty std::function throws.
int ScriptedWindow(CNameDlg& dialog) { return g_script(dialog); }

/// Types the text, then presses OK until the dialog accepts (at most twice): IDOK or 0.
int TypeAndOk(CNameDlg& dialog, const std::string& text) {
    // Follows the order of a user's actions: the window opens, the text changes, OK is pressed. A
    // validator can object at either of the last two. A refused OK ends the script with 0, which
    // is neither IDOK nor IDCANCEL.
    dialog.Open();
    dialog.Changed(text);
    return dialog.Ok(text) ? IDOK : 0;
}

struct NameEntry : filesystest::FileSysCore {
    NameEntry() : FileSysCore(kParams) {}
    // Loads the desktop dialogs' titles after the base SetUp, since the tests compare captions and
    // prompts with their real wording. The captured messages are static and shared by the tests,
    // so what an earlier test left is emptied here.
    void SetUp() override {
        FileSysCore::SetUp();
        core.Titles().LoadFile(core.Titles().Program(),
                               testenv::SourceDir() + "/resources/Text/en/titles_core_desktop_dialogs.txt");
        NameDialogSetWindow(ScriptedWindow);
        MessageCapture::asked.clear();
        MessageCapture::answers.clear();
    }
    // The window, the replay node and the validator are set through free functions and not held by
    // the fixture, so they would reach into the next test. They are undone, and the replaying
    // state cleared, before the base TearDown.
    void TearDown() override {
        NameDialogSetWindow(nullptr);
        NameDialogSetReplayNode(nullptr);
        ThreadSetNameDlgValidateFn(nullptr);
        core.ClearState(kCoreStateReplaying);
        FileSysCore::TearDown();
    }
    /// The last "EnterName" element of the command log, as written.
    std::string LastEnterName() {
        const std::string log = CommandLog();
        // Searches from the end because the log grows with each question and only the newest
        // element matters. The 7 added below is the length of "</user>", so the closing tag is
        // part of the result. Without such an element the result is empty.
        const size_t at = log.rfind("<user name='EnterName'");
        if (at == std::string::npos) return {};
        return log.substr(at, log.find("</user>", at) + 7 - at);
    }
};

TEST_F(NameEntry, OkGivesTheTypedNameThatOutlivesTheDialogAndCancelGivesNone) {
    g_script = [](CNameDlg& dialog) {
        EXPECT_EQ(dialog.Name(), "ridge");
        EXPECT_EQ(dialog.Caption(), "Save a copy");
        EXPECT_EQ(dialog.Prompt(), "Enter the name of the copy:");
        return TypeAndOk(dialog, "north ridge");
    };
    // Starts as false, so the check below proves that the call itself reported the dialog as
    // shown.
    bool shown = false;
    const char* name = DialogEnterNameShown("ridge", "STR_RENAME_CLONED_FILE_PROMPT", "STR_RENAME_CLONED_FILE_TITLE", &shown);
    ASSERT_NE(name, nullptr);
    EXPECT_TRUE(shown);
    // These two title calls are made only for their side effect: if the returned name pointed into
    // a buffer that titles share, they would overwrite it before the comparison.
    AppTitle("STR_TITLE_DIALOG_RENAME", TITLE_GET);
    TitlesFormat("ERR_FILE_MISSING", "x", nullptr);
    EXPECT_STREQ(name, "north ridge") << "the answer is the dialog's own text, not a title scratch";

    g_script = [](CNameDlg& dialog) {
        EXPECT_EQ(dialog.Caption(), "Rename") << "the default caption";
        EXPECT_EQ(dialog.Prompt(), "Enter the new name:");
        return dialog.Cancel() ? IDCANCEL : 0;
    };
    // Null for prompt and caption selects the default wording the script checks. Cancel is told
    // apart from an entered name by the null result, and the log records it as canceled='true'.
    EXPECT_EQ(DialogEnterName("hill", nullptr, nullptr), nullptr);
    EXPECT_NE(LastEnterName().find("canceled='true'"), std::string::npos) << LastEnterName();
}

TEST_F(NameEntry, TheLoggedElementOfANameWithQuoteAndAmpersandIsWellFormed) {
    // The name holds a quote, an ampersand and angle brackets. The log writes attributes in single
    // quotes, so an unescaped quote would end the value early, and a bare & or < would break the
    // XML.
    g_script = [](CNameDlg& dialog) { return TypeAndOk(dialog, "O'Neil & Sons <2>"); };
    ASSERT_STREQ(DialogEnterName("old 'one'", nullptr, nullptr), "O'Neil & Sons <2>");
    ASSERT_FALSE(LastEnterName().empty()) << CommandLog();
    // The log is a document under way: closed here, it must be well-formed, and a reader
    // nobody here wrote must give back the names as they were.
    const std::string path = testenv::WriteFile("name_entry_xml/commands.xml", CommandLog() + "</commands>\n");
    // xmllint exits with 0 only if it could parse the file, so this checks well-formedness apart
    // from the content, which the Python script compares.
    EXPECT_EQ(std::system(("xmllint --noout " + path).c_str()), 0) << LastEnterName();
    // Takes the last EnterName element and prints its title, the old name and the new name on a
    // line each. The default caption Rename is therefore the first line of the expected output.
    const std::string script = testenv::WriteFile("name_entry_xml/read.py",
                                                  "import sys, xml.etree.ElementTree as t\n"
                                                  "u = t.parse(sys.argv[1]).getroot().findall(\"user[@name='EnterName']\")[-1]\n"
                                                  "print(u.get('title')); print(u.find('old').get('s')); print(u.find('new').get('s'))\n");
    const testenv::CommandResult read = testenv::Run("python3 " + script + " " + path);
    EXPECT_EQ(read.output, "Rename\nold 'one'\nO'Neil & Sons <2>\n") << LastEnterName();
}

TEST_F(NameEntry, TheObjectNameValidatorWarnsWhileTypingAndKeepsTheDialogOpen) {
    // The validator is not passed to the dialog but set beforehand, and the next name dialog picks
    // it up.
    ThreadSetNameDlgValidateFn(DlgValidateDbName);
    bool refusedTrailing = false;
    g_script = [&](CNameDlg& dialog) {
        // The trailing backslash is reported by Changed alone, before OK is pressed, so exactly
        // one message has been captured at this point.
        dialog.Changed("north\\");
        EXPECT_EQ(MessageCapture::Keys(), std::vector<std::string>{"ERR_DORVEL_FILENAME_INVALID_SEPARATOR"})
            << "reported at once, as the user types";
        // The refusal is kept in a flag and checked after the dialog has closed. The message is
        // read with back() because the one about the separator is still in the list.
        refusedTrailing = !dialog.Ok("north  ");
        EXPECT_EQ(MessageCapture::Keys().back(), "ERR_DORVEL_FILENAME_TRAILING_BLANKS");
        return dialog.Ok("north") ? IDOK : 0;
    };
    EXPECT_STREQ(DialogEnterName("n", nullptr, nullptr), "north");
    EXPECT_TRUE(refusedTrailing) << "OK with trailing blanks keeps the dialog open";
    EXPECT_EQ(ThreadGetPointer("CNameDlg::m_pValidateFn"), nullptr) << "cleared after OK";

    // A validator serves one dialog only: OK has cleared the first, so the second dialog needs its
    // own to be set. Cancel must clear it too, or it would judge the next name asked for.
    ThreadSetNameDlgValidateFn(DlgValidateAccessName);
    g_script = [](CNameDlg& dialog) {
        EXPECT_FALSE(dialog.Ok("a_b"));
        return dialog.Cancel() ? IDCANCEL : 0;
    };
    EXPECT_EQ(DialogEnterName("", nullptr, nullptr), nullptr);
    EXPECT_EQ(MessageCapture::Keys().back(), "ERR_ACCESS_NAME_INVALID");
    EXPECT_EQ(ThreadGetPointer("CNameDlg::m_pValidateFn"), nullptr) << "cleared after Cancel";
}

TEST_F(NameEntry, AReplayedElementGivesTheAnswerAndWarnsOfAnotherButton) {
    // Static so that the lambda given to NameDialogSetReplayNode can use it without a capture,
    // which lets the lambda convert to a plain function pointer.
    static CXmlDocument replay;
    ASSERT_EQ(XML_ParseBuffer(&replay,
                              "<session><user name='Start'/>"
                              "<user name='EnterName' canceled='true' title='Rename'><text s='p'/><old s='a'/></user>"
                              "<user name='EnterName' title='Rename'><text s='Recorded prompt'/><old s='a'/><new s='recorded'/></user>"
                              "</session>",
                              -1),
              0);
    // Gives the first child of the session, the Start element. The search has to pass over it to
    // reach the EnterName elements.
    NameDialogSetReplayNode([] { return replay.FirstChild()->FirstChild(); });
    core.SetState(kCoreStateReplaying);

    // Two answers for two warnings: No to the first OK, Yes to the second.
    MessageCapture::answers = {IDNO, IDYES};
    g_script = [](CNameDlg& dialog) {
        dialog.Open();
        // The first recorded element was cancelled, which the caption shows, so pressing OK
        // differs from the recording and raises the warning. The first Ok is refused by the No,
        // the second goes through with the Yes, and the typed name "mine" wins over the recording.
        EXPECT_EQ(dialog.Caption(), "Rename (XML: [Cancel])");
        EXPECT_FALSE(dialog.Ok("mine")) << "No to the warning leaves the dialog open";
        EXPECT_TRUE(dialog.Ok("mine"));
        return IDOK;
    };
    EXPECT_STREQ(DialogEnterName("a", nullptr, nullptr), "mine");
    ASSERT_EQ(MessageCapture::asked.size(), 2u);
    EXPECT_EQ(MessageCapture::asked[0].text, "You are choosing a different button than in the XML log.\nIs this what you want?");

    MessageCapture::asked.clear();
    // The same question again takes the second EnterName element, as the first is already used.
    // The recorded name and prompt replace the "a" that was passed and the default prompt.
    g_script = [](CNameDlg& dialog) {
        dialog.Open();
        EXPECT_EQ(dialog.Caption(), "Rename (XML: [OK])");
        EXPECT_EQ(dialog.Name(), "recorded");
        EXPECT_EQ(dialog.Prompt(), "Recorded prompt");
        return dialog.Ok(dialog.Name()) ? IDOK : 0;
    };
    EXPECT_STREQ(DialogEnterName("a", nullptr, nullptr), "recorded");
    EXPECT_TRUE(MessageCapture::asked.empty()) << "the recorded button needs no warning";

    // Both recorded elements are used up by now, so the third question finds none. The prompt says
    // so above the default wording, and the user answers freely.
    g_script = [](CNameDlg& dialog) {
        dialog.Open();
        EXPECT_EQ(dialog.Prompt(), "(XML LOG element not found)\nEnter the new name:");
        return dialog.Ok("free") ? IDOK : 0;
    };
    EXPECT_STREQ(DialogEnterName("a", nullptr, nullptr), "free");
    EXPECT_TRUE(MessageCapture::asked.empty()) << "without an element OK needs no warning";
    // Three dialogs were opened but only two found an element. The count of 2 shows that each was
    // marked once used and that the Start element was left alone.
    int used = 0;
    for (CXmlNode* node = replay.FirstChild()->FirstChild(); node; node = node->NextSibling())
        if (const std::string* mark = node->GetAttribute("used"); mark && *mark == "1") ++used;
    EXPECT_EQ(used, 2);
}

TEST_F(NameEntry, TheClonesNameQuestionIsAnsweredByTheNameDialog) {
    Store("profiles\\north\\ridge");
    CFileObj* source = files.FileOpen("profiles\\north\\ridge", 1, nullptr);
    ASSERT_NE(source, nullptr);
    // Connects the file system's questions to the desktop dialogs. CloneAs with CLONE_ASK_NAME
    // gets its name through this connection, not from an argument.
    InstallFileSysAnswers(files);
    g_script = [](CNameDlg& dialog) {
        EXPECT_EQ(dialog.Name(), "ridge");
        return TypeAndOk(dialog, "copy of ridge");
    };
    CFileObj* clone = CSubObj::CloneAs(source, "profiles\\north\\ridge", CLONE_ASK_NAME);
    ASSERT_NE(clone, nullptr);
    // The dialog deals only with the last part of the path: it starts with "ridge", and the answer
    // replaces that part while the folder profiles\north stays.
    EXPECT_EQ(clone->GetFullName(), "profiles\\north\\copy of ridge");

    g_script = [](CNameDlg& dialog) { return dialog.Cancel() ? IDCANCEL : 0; };
    // Counted after the first clone exists, so the comparison shows that the cancelled call leaves
    // no further item behind.
    const int open = files.GetItemCount();
    EXPECT_EQ(CSubObj::CloneAs(source, "profiles\\north\\ridge", CLONE_ASK_NAME), nullptr);
    EXPECT_EQ(files.GetItemCount(), open) << "Cancel creates no clone";
}

/// The references dialog, scripted: the state it was started with, and what it leaves.
int g_startChoice = -1, g_leaveChoice = 0, g_leaveButton = IDOK;
// The start values, true here and -1 for the choice, are ones the test never expects, so its first
// case fails if the window is not called.
bool g_startDontAsk = true, g_leaveDontAsk = false;
// Both parameters are references that carry values in and out: the starting state is recorded
// first, then overwritten with what the user is meant to have left.
int ScriptedReferences(int& choice, bool& dontAsk) {
    g_startChoice = choice;
    g_startDontAsk = dontAsk;
    choice = g_leaveChoice;
    dontAsk = g_leaveDontAsk;
    return g_leaveButton;
}

// The preselected choice comes as text and the dialog gets it as a number. In the first case "2"
// starts the dialog at 2, the user leaves 1 with the flag set, and OK returns "1" and sets
// dontAskAgain. In the third case the user also changes both, but Cancel discards them: the answer
// is empty and the flag stays false.
TEST(SaveNewNameAnswer, OkAnswersTheChoiceAndTheFlagAnyOtherEndAnswersNothing) {
    SaveRepCheckSetWindow(ScriptedReferences);
    struct Case {
        const char* preselect;
        int button, leave;
        bool leaveDontAsk;
        int startsAt;
        const char* answer;
        bool dontAsk;
    };
    const Case cases[] = {
        {"2", IDOK, 1, true, 2, "1", true},
        {"0", IDOK, 2, false, 0, "2", false},
        {"1", IDCANCEL, 2, true, 1, "", false},
        {"1", 0, 0, true, 1, "", false},
    };
    for (const Case& c : cases) {
        // A new request for each case, so a flag set by an earlier case cannot be mistaken for the
        // result of this one.
        DbDialogRequest request{DbDialogRequest::SAVE_NEW_NAME};
        request.preselect = c.preselect;
        g_leaveButton = c.button;
        g_leaveChoice = c.leave;
        g_leaveDontAsk = c.leaveDontAsk;
        EXPECT_EQ(AnswerFileSysDialog(request), c.answer) << c.preselect << " " << c.button;
        EXPECT_EQ(g_startChoice, c.startsAt);
        EXPECT_FALSE(g_startDontAsk);
        EXPECT_EQ(request.dontAskAgain, c.dontAsk) << "set only on OK";
    }
    DbDialogRequest other{DbDialogRequest::IMPORT};
    EXPECT_EQ(AnswerFileSysDialog(other), "") << "the database dialogs stay cancelled";
    // The window is global and would otherwise stay installed for later tests.
    SaveRepCheckSetWindow(nullptr);
}

}  // namespace
