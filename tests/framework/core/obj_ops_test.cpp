// Object-level operations: clones as new open files (in the temporary folder, under a name
// the user enters, over an existing record), the copy through object XML, the save question
// of every kind of file, the delete question, and the object queries of the science.
#include "framework/core/obj_ops.h"
#include "framework/core/obj_clone.h"

#include <gtest/gtest.h>

#include "framework/catalog/float_attr.h"
#include "framework/catalog/str_attr.h"
#include "framework/core/notify_host.h"
#include "framework/util/titles.h"
#include "platform/message_box/message_box.h"
#include "tests/framework/core/file_sys_core.h"

using testenv::MessageCapture;

namespace {

// LENGTH has two rows through d0="2" while WIDTH gives no dimension; the test of last values needs
// a parameter whose last row is not its first.
const char kParams[] = R"(
  <Obj Name="SLOPE">
    <Str Name="DESC"/>
    <Flt Name="LENGTH" Unit="U_METER" Min="0" Default="0" Max="1000" d0="2"/>
    <Flt Name="WIDTH" Unit="U_METER" Min="0" Default="0" Max="1000"/>
  </Obj>
)";

// Each test starts with the record profiles\north\ridge stored and open as source, holding a
// custom DESC text that the clones are recognised by.
struct ObjOpsFixture : filesystest::FileSysCore {
    CFileObj* source = nullptr;

    ObjOpsFixture() : FileSysCore(kParams) {}
    void SetUp() override {
        // The base set-up runs first because the lines below already use its store and its open
        // files.
        FileSysCore::SetUp();
        Store("profiles\\north\\ridge");
        source = files.FileOpen("profiles\\north\\ridge", 1, nullptr);
        ASSERT_NE(source, nullptr);
        auto* desc = static_cast<CStrAttr*>(source->GetAttr("DESC", GA_CREATE));
        // The text is added after the file was opened and is not saved here, so a clone that shows
        // it was filled from the open object and not from the stored record.
        desc->Texts().Add("steep ridge");
        desc->SetCustom(true);
    }
    static std::string Desc(CSubObj* object) {
        auto* attr = dynamic_cast<CStrAttr*>(object ? object->FindAttr("DESC") : nullptr);
        return attr && attr->GetCount() > 0 ? attr->GetStr(0) : "<none>";
    }
};

TEST_F(ObjOpsFixture, ATemporaryCloneGoesToTheTypesTempFolderUnderTheNamePart) {
    // The temporary name keeps the first folder and the last part of the name given and drops what
    // lies between: profiles\north\ridge becomes profiles\temp\ridge.
    CFileObj* clone = CSubObj::CloneAs(source, "profiles\\north\\ridge", CLONE_TEMPORARY | CLONE_MARK);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetFullName(), "profiles\\temp\\ridge");
    EXPECT_EQ(files.FindOpenFile("profiles\\temp\\ridge"), clone);
    EXPECT_EQ(Desc(clone), "steep ridge");
    // Equal text alone would also hold if both files pointed at one attribute, so the pointers are
    // compared too.
    EXPECT_NE(clone->FindAttr("DESC"), source->FindAttr("DESC")) << "a copy, not a share";
    EXPECT_TRUE(clone->IsTemporary());
    EXPECT_TRUE(clone->IsClone());
    EXPECT_TRUE(clone->IsNeverStored());
    // The copied value does not count as a change, although it was written into a new file.
    EXPECT_EQ(clone->GetModified(), 0);
    EXPECT_EQ(files.FindOpenFile("profiles\\north\\ridge"), source) << "the source stays open";
}

TEST_F(ObjOpsFixture, ACloneOverAStoredNameKeepsItsStoredState) {
    Store("profiles\\hill");
    // The temporary clone is filed as profiles\temp\hill, so profiles\hill is still not open and
    // the next clone can take that very name.
    CFileObj* clone = CSubObj::CloneAs(source, "profiles\\hill", CLONE_TEMPORARY | CLONE_MARK);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetFullName(), "profiles\\temp\\hill");
    // The same CLONE_MARK as before, but the name now has a stored record: the clone counts as
    // stored and the mark is not applied. The contents still come from source.
    CFileObj* over = CSubObj::CloneAs(source, "profiles\\hill", CLONE_MARK);
    ASSERT_NE(over, nullptr);
    EXPECT_FALSE(over->IsNeverStored());
    EXPECT_FALSE(over->IsClone()) << "the flags are set only for a new name";
    EXPECT_EQ(Desc(over), "steep ridge");
}

TEST_F(ObjOpsFixture, ACloneUnderTheNameOfAnOpenFileTakesTheNextFreeName) {
    // The name asked for is that of the source itself, which is open. Two open files cannot share
    // a name, so the clone gets "#2" appended and both stay findable.
    CFileObj* clone = CSubObj::CloneAs(source, "profiles\\north\\ridge", 0);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetFullName(), "profiles\\north\\ridge#2");
    EXPECT_EQ(files.FindOpenFile("profiles\\north\\ridge"), source) << "the open file is not lost";
    EXPECT_EQ(files.FindOpenFile("profiles\\north\\ridge#2"), clone);
}

TEST_F(ObjOpsFixture, TheNameDialogAsksAgainUntilANameIsAccepted) {
    Store("profiles\\north\\taken");
    // The answers are names relative to the start folder. "taken" is refused because
    // profiles\north\taken is stored, "bad\" and ".." because they are no valid names, and "fresh"
    // is accepted, which makes four dialogs.
    dialogAnswers = {"taken", "bad\\", "..", "fresh"};
    CFileObj* clone = CSubObj::CloneAs(source, "profiles\\north\\ridge", CLONE_ASK_NAME);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetFullName(), "profiles\\north\\fresh");
    ASSERT_EQ(dialogs.size(), 4u) << "an existing name and invalid ones are asked again";
    EXPECT_EQ(dialogs[0].kind, DbDialogRequest::NAME);
    EXPECT_EQ(dialogs[0].preselect, "ridge");
    EXPECT_EQ(dialogs[0].startFolder, "profiles\\north");
    EXPECT_EQ(dialogs[0].prompt, "STR_RENAME_CLONED_FILE_PROMPT");
    EXPECT_EQ(dialogs[0].title, "STR_RENAME_CLONED_FILE_TITLE");
    // The dialog that follows a refusal offers the refused answer again instead of the source's
    // name.
    EXPECT_EQ(dialogs[1].preselect, "taken");

    // An empty answer counts as cancelling: no clone is made and null is returned, so callers have
    // to test the result.
    dialogAnswers = {""};
    EXPECT_EQ(CSubObj::CloneAs(source, "profiles\\north\\ridge", CLONE_ASK_NAME), nullptr) << "cancelled";
}

TEST_F(ObjOpsFixture, ATemporaryCloneMayTakeAnExistingNameWhenTheUserAgrees) {
    Store("profiles\\temp\\taken");
    dialogAnswers = {"taken", "taken"};
    // Each "taken" meets the stored profiles\temp\taken and raises the overwrite question. No
    // leads back to the name dialog, and Yes accepts the name, so two dialogs and two questions
    // are used up.
    MessageCapture::answers = {IDNO, IDYES};
    CFileObj* clone = CSubObj::CloneAs(source, "profiles\\north\\ridge", CLONE_ASK_NAME | CLONE_TEMPORARY);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetFullName(), "profiles\\temp\\taken");
    EXPECT_EQ(dialogs[0].startFolder, "profiles\\temp");
    ASSERT_EQ(MessageCapture::Keys(),
              (std::vector<std::string>{"MB_SAVE_DLG_TEMP_OVERWRITE_YN", "MB_SAVE_DLG_TEMP_OVERWRITE_YN"}));
    // The question names the record to be overwritten by the answer as typed, and the source by
    // its full name.
    EXPECT_EQ(MessageCapture::asked[0].arg1, "taken");
    EXPECT_EQ(MessageCapture::asked[0].arg2, "profiles\\north\\ridge");
    EXPECT_EQ(MessageCapture::asked[0].type, 36u);
    // The clone took over a name with a record, so it counts as stored although it is temporary.
    EXPECT_FALSE(clone->IsNeverStored());
}

TEST_F(ObjOpsFixture, TheCloneFinishesItsLoad) {
    CFileObj* clone = CSubObj::CloneAs(source, "profiles\\copy", 0);
    ASSERT_NE(clone, nullptr);
    // A clone has to end its load like an opened file: the loaded flag is set and nothing stays
    // behind on the core's loading stack.
    EXPECT_TRUE(clone->IsSet(OBJ_LOADED));
    EXPECT_TRUE(core.LoadingStack().empty());
    // A null source gives a null clone, even though the name is valid.
    EXPECT_EQ(CSubObj::CloneAs(nullptr, "profiles\\copy", 0), nullptr);
}

// One row of the save question: the kind of file and the flags passed in, then the message key and
// box type expected.
struct AskCase {
    bool temporary;
    int flags;
    const char* key;
    unsigned type;
};

TEST_F(ObjOpsFixture, TheSaveQuestionOfEachKindOfFile) {
    // The two flags act separately. Flag 2 turns the box type from 36 into 35 for both kinds of
    // file. Flag 8 changes the message of a temporary file and does nothing for an ordinary one.
    // The value 10 is 8 and 2 together, so it gives the KILL message with type 35.
    const AskCase cases[] = {
        {false, 0, "MB_SAVE_DLG_YN", 36},
        {false, 2, "MB_SAVE_DLG_YNC", 35},
        {false, 8, "MB_SAVE_DLG_YN", 36},
        {true, 0, "MB_SAVE_DLG_CLOSE_TEMP_YNC", 36},
        {true, 2, "MB_SAVE_DLG_CLOSE_TEMP_YNC", 35},
        {true, 8, "MB_SAVE_DLG_KILL_TEMP_YNC", 36},
        {true, 10, "MB_SAVE_DLG_KILL_TEMP_YNC", 35},
    };
    for (const AskCase& c : cases) {
        // An unmodified file is not asked about, so the state is set afresh before each case and
        // does not depend on what the last answer left behind.
        source->SetModified(1);
        source->SetTemporary(c.temporary);
        MessageCapture::asked.clear();
        MessageCapture::answers = {IDNO};
        EXPECT_EQ(source->AskSave(c.flags), IDNO);
        ASSERT_EQ(MessageCapture::Keys(), std::vector<std::string>{c.key}) << c.flags << c.temporary;
        EXPECT_EQ(MessageCapture::asked[0].type, c.type) << c.key;
        EXPECT_EQ(MessageCapture::asked[0].arg1, "SLOPE");
        EXPECT_EQ(MessageCapture::asked[0].arg2, "north\\ridge") << "the name without its folder";
    }
}

// Each file has its own reason to be passed over: kept lies in another top folder, clone carries
// the clone mark, and source is not modified. The first two are set modified so that this cannot
// be the reason. The result is IDNO, the same as if the user had declined, so a caller cannot tell
// the two apart.
TEST_F(ObjOpsFixture, TheSaveQuestionIsNotAskedOfFilesThatNeedNoSaving) {
    CFileObj* kept = files.FileOpen("kept\\one", 0x4001, nullptr);
    ASSERT_NE(kept, nullptr);
    kept->SetModified(1);
    CFileObj* clone = CSubObj::CloneAs(source, "profiles\\copy", CLONE_MARK);
    clone->SetModified(1);
    source->SetModified(0);
    for (CFileObj* file : {kept, clone, source}) {
        MessageCapture::asked.clear();
        EXPECT_EQ(file->AskSave(2), IDNO) << file->GetFullName();
        EXPECT_TRUE(MessageCapture::asked.empty()) << file->GetFullName();
    }
    // The source is modified again, so the closing state is the one thing left that can suppress
    // the question.
    source->SetModified(1);
    core.SetState(DLLSTATE_CLOSING);
    EXPECT_EQ(source->AskSave(2), IDNO) << "the core is closing";
    // The state is lowered again so that the tear-down does not run with a core marked as closing.
    core.ClearState(DLLSTATE_CLOSING);
    EXPECT_TRUE(MessageCapture::asked.empty());
}

TEST_F(ObjOpsFixture, YesSavesAFileUnderItsNameAndATemporaryFileThroughItsOwnSave) {
    // The file is opened without a stored record, so the record found after the answer can only
    // come from the save.
    CFileObj* fresh = files.FileOpen("profiles\\fresh", 0x4001, nullptr);
    ASSERT_TRUE(fresh && fresh->IsNeverStored());
    MessageCapture::answers = {IDYES};
    EXPECT_EQ(fresh->AskSave(0), IDYES);
    EXPECT_TRUE(store->HasObject("profiles\\fresh"));
    EXPECT_FALSE(fresh->IsNeverStored());
    // The file already has a name of its own, so it is saved without asking for one.
    EXPECT_TRUE(dialogs.empty());

    source->SetModified(1);
    source->SetTemporary(true);
    MessageCapture::answers = {IDYES};
    // A temporary file is saved through the save dialog, which answers with a full name, unlike
    // the name dialog of CloneAs. After the save the file is no longer temporary.
    dialogAnswers = {"profiles\\kept"};
    EXPECT_EQ(source->AskSave(0), IDYES);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].kind, DbDialogRequest::SAVE);
    EXPECT_TRUE(store->HasObject("profiles\\kept"));
    EXPECT_FALSE(source->IsTemporary());
}

TEST_F(ObjOpsFixture, TheDeleteQuestionDeletesTheStoredRecordOnYesOrNoAnswer) {
    // Only IDNO keeps the record. The answer 0 deletes it just as IDYES does, so the question must
    // not be taken for one that needs a clear Yes.
    struct Case {
        int answer;
        bool deleted;
    } cases[] = {{IDNO, false}, {IDYES, true}, {0, true}};
    for (const Case& c : cases) {
        // The No case leaves the record for the Yes case, which deletes it, so it is stored anew
        // before the last case.
        if (!store->HasObject("profiles\\doomed")) Store("profiles\\doomed");
        CFileObj* file = files.FileOpen("profiles\\doomed", 1, nullptr);
        MessageCapture::asked.clear();
        MessageCapture::answers = {c.answer};
        file->DeleteAsk();
        ASSERT_EQ(MessageCapture::Keys(), std::vector<std::string>{"MB_THIS_WILL_DELETE"});
        EXPECT_EQ(MessageCapture::asked[0].arg1, "profiles\\doomed");
        EXPECT_EQ(MessageCapture::asked[0].type, 4u);
        EXPECT_EQ(store->HasObject("profiles\\doomed"), !c.deleted) << c.answer;
        // DeleteAsk removes the record but leaves the object usable. The open file is dropped here
        // so that the next pass opens a new one.
        files.DeleteFile(file, 2);
    }
}

TEST_F(ObjOpsFixture, ObjectQueriesOfTheScience) {
    EXPECT_TRUE(CSubObj::IsType(source, "SLOPE"));
    EXPECT_FALSE(CSubObj::IsType(source, "slope")) << "exact compare";
    EXPECT_FALSE(CSubObj::IsType(nullptr, "SLOPE"));
    EXPECT_EQ(CSubObj::GetFilename(source), "profiles\\north\\ridge");
    EXPECT_EQ(CSubObj::GetFilename(nullptr), "");
    EXPECT_EQ(CEntity::GetOwner(nullptr), nullptr);
    EXPECT_EQ(CEntity::GetOwner(source->FindAttr("DESC")), source);
    // The index is 0 for an object that no attribute owns, so 0 alone does not prove that there is
    // an owner.
    EXPECT_EQ(CSubObj::IndexInOwner(source), 0) << "no owning attribute";
    EXPECT_TRUE(CSubObj::IsTopLevelComplete(source));
    // The object is made directly with the top-level flag but is not a CFileObj, which shows that
    // the flag alone does not make it complete.
    CSubObj loose(&core, "SLOPE", nullptr, nullptr, 0, OBJC_TOP_LEVEL);
    EXPECT_FALSE(CSubObj::IsTopLevelComplete(&loose)) << "not a file object";
}

TEST_F(ObjOpsFixture, LastValuesOfParametersRunTogether) {
    CAttr* length = source->GetAttr("LENGTH", GA_CREATE);
    // The attribute is sized to its catalog dimensions before values go in, which gives LENGTH the
    // row 1 written below.
    length->AdjustToSize(false);
    length->SetFloat(9.0, 0, 0, kVariantInterval, "");
    length->SetFloat(1.5, 1, 0, kVariantInterval, "");
    CAttr* width = source->GetAttr("WIDTH", GA_CREATE);
    width->AdjustToSize(false);
    width->SetFloat(2.0, 0, 0, kVariantInterval, "");
    CStringArray names;
    for (const char* name : {"LENGTH", "WIDTH", "DESC"}) names.Add(name);
    // Only the last row of each parameter is taken: 1.5 and not 9.0 for LENGTH. Numbers are
    // written with six decimals and nothing is put between the values, so 1.500000, 2.000000 and
    // the text of DESC join into one string.
    EXPECT_EQ(ParamsLastValuesText(source, names), "1.5000002.000000steep ridge");
}

}  // namespace

// The overwrite question is asked only for a stored name, through the yes-to-all question
// that offers No to all, and a Yes to all or No to all answers every later question of the
// same answer word; a host without the dialog overwrites nothing.
TEST_F(ObjOpsFixture, TheOverwriteQuestionRemembersYesToAllAndNoToAll) {
    const char* stored = "profiles\\north\\ridge";
    // The answer word goes in as before and comes out as after. A value of 1 holds no remembered
    // choice, so the user is asked, and the reply is stored in it. IDYESTOALL and IDNOTOALL settle
    // the result at once. The result is 1 to write, 0 to skip and -1 to cancel. A name without a
    // record gives 1 and an empty name 0, both leaving the word as it was.
    struct Case { const char* name; int before; int reply; int result; int after; bool asked; } cases[] = {
        {stored, 1, IDYES, 1, IDYES, true},
        {stored, 1, IDYESTOALL, 1, IDYESTOALL, true},
        {stored, 1, IDNO, 0, IDNO, true},
        {stored, 1, IDNOTOALL, 0, IDNOTOALL, true},
        {stored, 1, IDCANCEL, -1, IDCANCEL, true},
        {stored, 1, 0, 0, 0, true},  // no dialog: nothing is overwritten
        {stored, IDYESTOALL, IDNO, 1, IDYESTOALL, false},
        {stored, IDNOTOALL, IDYES, 0, IDNOTOALL, false},
        {"profiles\\nowhere", 1, IDNO, 1, 1, false},
        {"", 1, IDYES, 0, 1, false},
    };
    core.SetNotifyCallback(CScriptedHost::Notify);
    for (const Case& c : cases) {
        MessageCapture messages;
        const std::string title = AppTitle("STR_OVERWRITE_FILE", TITLE_GET);
        // A case that asks nothing leaves its queued reply unused, so the host is emptied before
        // each case or the next one would receive the wrong answer.
        CScriptedHost::Reset();
        CScriptedHost::QueueAnswer(c.reply);
        int answer = c.before;
        // In the row with IDYESTOALL before and IDNO as reply, the result is 1: the remembered
        // choice wins and the queued No is not read.
        EXPECT_EQ(DialogAskOverwrite(core, c.name, answer), c.result) << c.name << " " << c.reply;
        EXPECT_EQ(answer, c.after) << c.name << " " << c.reply;
        EXPECT_TRUE(MessageCapture::asked.empty()) << "no message box asks it";
        ASSERT_EQ(CScriptedHost::MessageBoxes().size(), c.asked ? 1u : 0u) << c.name << " " << c.reply;
        if (!c.asked) continue;
        const CScriptedHost::Asked& asked = CScriptedHost::MessageBoxes()[0];
        EXPECT_EQ(asked.code, NOTIFY_YES_ALL_NO);
        EXPECT_TRUE(asked.noToAll);
        EXPECT_EQ(asked.text, title + " (" + stored + ")");
        EXPECT_EQ(asked.caption, title);
    }
    // The scripted host keeps its state in static members, and the last case leaves a reply in its
    // queue that a later test would otherwise pick up.
    CScriptedHost::Reset();
}

TEST_F(ObjOpsFixture, WithoutADialogTheOverwriteQuestionIsToldAndOverwritesNothing) {
    core.SetNotifyCallback(HeadlessNotify);
    testing::internal::CaptureStderr();
    int answer = 1;
    const int result = DialogAskOverwrite(core, "profiles\\north\\ridge", answer);
    // Fetching the text also ends the capture, so it is done before the checks and stderr is back
    // to normal whatever they find.
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, 0);
    // The word changes from 1 to 0, which is no remembered choice, so a later file would be asked
    // about again.
    EXPECT_EQ(answer, 0);
    EXPECT_NE(told.find("profiles\\north\\ridge"), std::string::npos) << told;
    EXPECT_NE(told.find("not overwritten"), std::string::npos) << told;
}
