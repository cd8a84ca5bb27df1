// Opening files by name: entry kinds, default and model objects, numbered instances,
// re-cloning, missing and unreadable records with their fallbacks and the bad-file map,
// unique types, registration, combination objects and the per-user values.
#include "framework/core/file_sys.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "framework/catalog/attr.h"
#include "framework/core/combo_name.h"
#include "framework/util/disk_file.h"
#include "framework/util/exceptions.h"
#include "tests/framework/core/file_sys_core.h"
#include "tests/support/test_env.h"

using filesystest::g_registry;
using testenv::MessageCapture;

namespace {

const char kParams[] = R"(
  <Obj Name="COMBO_OBJ">
    <Str Name="COMBO_LENGTH"/>
    <Str Name="COMBO_TYPE"/>
  </Obj>
  <Obj Name="SLOPE">
    <Str Name="SLOPE_STEEP"/>
  </Obj>
)";

struct FileSysTest : filesystest::FileSysCore {
    FileSysTest() : FileSysCore(kParams) {}
};

}  // namespace

TEST_F(FileSysTest, EntryKindsOpenNothingWithoutMessages) {
    const char* names[] = {"profiles\\#ENTRY_NONE", "profiles\\#entry_null", "profiles\\#Entry_Custom",
                           "profiles\\#ENTRY_INTERNAL", "profiles\\", "profiles\\x:INTERNAL", "#ENTRY_NONE", "",
                           "#ENTRY_NULL"};
    for (const char* name : names) EXPECT_EQ(files.FileOpen(name, 3, nullptr), nullptr) << name;
    EXPECT_EQ(files.FileOpen(nullptr, 3, nullptr), nullptr);
    EXPECT_TRUE(MessageCapture::asked.empty());
    EXPECT_EQ(files.GetItemCount(), 0);
    // ":INTERNAL" counts only in its exact case.
    EXPECT_EQ(files.FileOpen("profiles\\x:internal", 3, nullptr), nullptr);
}

TEST_F(FileSysTest, UnknownFolderIsLoggedAsLastError) {
    EXPECT_EQ(files.FileOpen("nowhere\\x", 1, nullptr), nullptr);
    ASSERT_EQ(MessageCapture::asked.size(), 1u);
    EXPECT_EQ(MessageCapture::asked[0].arg1, "nowhere");
    EXPECT_EQ(MessageCapture::asked[0].options, 0x13);
}

TEST_F(FileSysTest, EntryDefaultOpensTheDefaultFileAndWithFlag8TheModelObject) {
    Store("profiles\\default");
    CFileObj* byEntry = files.FileOpen("profiles\\#ENTRY_DEFAULT", 1, nullptr);
    ASSERT_NE(byEntry, nullptr);
    EXPECT_EQ(byEntry->GetFullName(), "profiles\\default");
    EXPECT_FALSE(byEntry->IsNeverStored());
    EXPECT_EQ(files.FileOpen("PROFILES\\DEFAULT", 1, nullptr), byEntry);

    CFileObj* model = files.FileOpen("profiles\\#ENTRY_DEFAULT", 0x9, nullptr);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->GetFullName(), "profiles\\model");
    EXPECT_TRUE(model->IsSet(OBJ_LOADED));
    CFileObj* second = files.FileOpen("profiles\\#ENTRY_MODEL", 1, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetFullName(), "profiles\\model#2");
}

TEST_F(FileSysTest, AnyNameOfAUniqueTypeIsTheOneModelObject) {
    CFileObj* first = files.FileOpen("weathers\\anything", 1, nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetFullName(), "weathers\\model");
    EXPECT_EQ(files.FileOpen("weathers\\other", 0x2000 | 0x2, nullptr), first);
    EXPECT_EQ(files.FileOpen("weathers\\#ENTRY_MODEL", 1, nullptr), first);
    EXPECT_EQ(files.GetItemCount(), 1);
}

TEST_F(FileSysTest, AnOpenNameReusedWithFlag1ElseANewNumberedInstance) {
    Store("profiles\\hill");
    CFileObj* hill = files.FileOpen("profiles\\hill", 1, nullptr);
    ASSERT_NE(hill, nullptr);
    EXPECT_EQ(files.FileOpen("Profiles\\HILL", 1, nullptr), hill);

    CFileObj* second = files.FileOpen("profiles\\hill", 0x2000 | 0x2, nullptr);
    CFileObj* third = files.FileOpen("profiles\\hill", 0x2000 | 0x2, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(second->GetFullName(), "profiles\\hill#2");
    EXPECT_EQ(third->GetFullName(), "profiles\\hill#3");
    EXPECT_FALSE(second->IsNeverStored());  // loaded from the same stored record
    EXPECT_EQ(files.FindOpenFile("profiles\\HILL#2"), second);
    EXPECT_EQ(files.GetItemCount(), 3);
    EXPECT_EQ(files.GetItem(2), third);
    EXPECT_EQ(files.GetItem(3), nullptr);
    EXPECT_EQ(files.GetItem(-1), nullptr);
    EXPECT_FALSE(store->HasObject("profiles\\hill#2"));
}

TEST_F(FileSysTest, FlagsZeroGiveAFileThatIsNotRegistered) {
    Store("profiles\\hill");
    CFileObj* loose = files.FileOpen("profiles\\hill", 0, nullptr);
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(files.FindOpenFile("profiles\\hill"), nullptr);
    EXPECT_FALSE(files.IsRegistered(loose));
    EXPECT_EQ(files.GetItemCount(), 0);
    delete loose;
    CFileObj* registered = files.FileOpen("profiles\\hill", 0x2001, nullptr);
    EXPECT_EQ(files.FindOpenFile("profiles\\hill"), registered);
}

TEST_F(FileSysTest, AMissingNumberedNameIsReclonedFromItsBase) {
    Store("profiles\\base");
    CFileObj* clone = files.FileOpen("profiles\\base#4", 1, nullptr);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetFullName(), "profiles\\base#4");
    EXPECT_EQ(clone->GetOriginName(), "profiles\\base#4");
    EXPECT_EQ(MessageCapture::Keys(), std::vector<std::string>{"WRN_FILE_RECLONING"});
    ASSERT_NE(files.FindOpenFile("profiles\\base"), nullptr);  // the base was opened for it
    EXPECT_NE(files.FindOpenFile("profiles\\base"), clone);
    // The clone got a placeholder record, so the name counts as taken from now on.
    EXPECT_TRUE(store->HasObject("profiles\\base#4"));
}

TEST_F(FileSysTest, ASecondInstanceOfAnOpenInternalObjectIsNumbered) {
    // A type that is never saved opens internally; a second request for an open name once
    // looped between numbering it and re-cloning its base.
    CFileObj* first = files.FileOpen("scratch\\pad", 1, nullptr);
    ASSERT_NE(first, nullptr);
    CFileObj* second = files.FileOpen("scratch\\pad", 0x2000, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetFullName(), "scratch\\pad#2");
    EXPECT_TRUE(second->IsClone());  // types never saved open with the clone mark
}

TEST_F(FileSysTest, CloneFlagGivesACloneUnderTheNextFreeName) {
    Store("profiles\\hill");
    Store("profiles\\hill#2");
    CFileObj* clone = files.FileOpen("profiles\\hill", 0x80 | 0x200 | 0x1, nullptr);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetFullName(), "profiles\\hill#3");  // #2 is stored, so taken
    EXPECT_EQ(clone->GetOriginName(), "profiles\\hill");
    EXPECT_TRUE(clone->IsClone());
    EXPECT_FALSE(store->HasObject("profiles\\hill#3"));  // a clone gets no node
    CFileObj* temporary = files.FileOpen("profiles\\hill", 0x80 | 0x4 | 0x1, nullptr);
    ASSERT_NE(temporary, nullptr);
    EXPECT_EQ(temporary->GetFullName(), "profiles\\temp\\hill#4");
    EXPECT_TRUE(temporary->IsTemporary());
}

TEST_F(FileSysTest, MissingRecordQuietIsNullElseTheDefaultFileAfterAMessage) {
    EXPECT_EQ(files.FileOpen("profiles\\gone", 3, nullptr), nullptr);
    EXPECT_TRUE(MessageCapture::asked.empty());

    CFileObj* fallback = files.FileOpen("profiles\\gone", 1, nullptr);
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback->GetFullName(), "profiles\\default");
    EXPECT_TRUE(store->HasObject("profiles\\default"));  // created on demand
    ASSERT_EQ(MessageCapture::Keys(), (std::vector<std::string>{"ERR_DB_OBJ_NOT_FOUND", "MB_COULDNT_FIND"}));
    EXPECT_EQ(MessageCapture::asked[1].options, 0x11);
    ASSERT_EQ(dialogs.size(), 1u);  // the user was offered a replacement in the folder
    EXPECT_EQ(dialogs[0].startFolder, "profiles");
    EXPECT_EQ(dialogs[0].preselect, "gone");

    MessageCapture::asked.clear();
    EXPECT_NE(files.FileOpen("profiles\\lost", 0x5, nullptr), nullptr);
    EXPECT_EQ(MessageCapture::Keys(), std::vector<std::string>{"ERR_DB_OBJ_NOT_FOUND"});  // flag 4: no MB_COULDNT_FIND
}

TEST_F(FileSysTest, MakingAMissingDefaultFileClosesNoOtherFile) {
    // An open file nothing refers to stays open while the default file is made and put away:
    // a caller may be in the middle of reading it (a pointer of it being bound).
    Store("soils\\clay");
    CFileObj* other = files.FileOpen("soils\\clay", 1, nullptr);
    ASSERT_NE(other, nullptr);
    ASSERT_NE(files.FileOpen("profiles\\gone", 1, nullptr), nullptr);
    EXPECT_TRUE(store->HasObject("profiles\\default"));
    EXPECT_EQ(files.FindOpenFile("soils\\clay"), other);
}

TEST_F(FileSysTest, AChosenReplacementIsRememberedInTheBadFileMap) {
    Store("profiles\\other");
    dialogAnswers = {"profiles\\other"};
    MessageCapture::answers = {0, 6};  // ERR_DB_OBJ_NOT_FOUND, then Yes to QST_FILE_REPLACEBAD
    CFileObj* chosen = files.FileOpen("profiles\\gone", 1, nullptr);
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->GetFullName(), "profiles\\other");
    ASSERT_EQ(MessageCapture::Keys(), (std::vector<std::string>{"ERR_DB_OBJ_NOT_FOUND", "QST_FILE_REPLACEBAD"}));
    EXPECT_EQ(MessageCapture::asked[1].arg2, "profiles\\other");
    EXPECT_EQ(files.BadFileReplacement("PROFILES\\GONE"), "profiles\\other");

    MessageCapture::asked.clear();
    EXPECT_EQ(files.FileOpen("profiles\\gone", 1, nullptr), chosen);
    EXPECT_TRUE(MessageCapture::asked.empty());
    EXPECT_EQ(files.FileOpen("profiles\\gone", 0x21 | 0x2, nullptr), nullptr);  // 0x20: the map is not followed

    SetBadFileMap(false);
    EXPECT_EQ(files.BadFileReplacement("profiles\\gone"), "");
    EXPECT_FALSE(files.MapBadFile("profiles\\x", "profiles\\y"));
    SetBadFileMap(true);
    EXPECT_TRUE(files.UnmapBadFile("profiles\\gone"));
    EXPECT_FALSE(files.UnmapBadFile("profiles\\gone"));
}

// A record that cannot be read opens nothing: an error naming the record is the last error,
// no other object stands in for it, and no replacement is mapped.
TEST_F(FileSysTest, UnreadableRecordsOpenNothingAndNameTheRecord) {
    struct Case {
        const char* name;
        const char* data;
        std::vector<std::string> keys;
    } cases[] = {
        {"profiles\\bad0", "<Other>\n</Other>\n", {"ERR_FILE_TAG_UNEXPECTED", "ERR_FILE_CORRUPTED"}},
        {"profiles\\bad1", "  \n", {"ERR_FILE_EMPTY"}},
        {"profiles\\bad2", "<Obj><broken></Obj>", {"ERR_XML_LOAD_FAILURE", "ERR_FILE_CORRUPTED"}},
        {"soils\\default", "<Nonsense/>", {"ERR_FILE_TAG_UNEXPECTED", "ERR_FILE_CORRUPTED"}},
    };
    Store("profiles\\default");
    for (const Case& c : cases) {
        Store(c.name, c.data);
        MessageCapture::asked.clear();
        EXPECT_EQ(files.FileOpen(c.name, 1, nullptr), nullptr) << c.data;
        ASSERT_EQ(MessageCapture::Keys(), c.keys) << c.data;
        EXPECT_EQ(MessageCapture::asked.back().arg1, c.name);
        EXPECT_EQ(MessageCapture::asked.back().options & MSG_LAST_ERROR, MSG_LAST_ERROR);
        EXPECT_EQ(files.BadFileReplacement(c.name), "");
        EXPECT_EQ(files.FindOpenFile(c.name), nullptr);  // the failed object is gone
    }
}

TEST_F(FileSysTest, ARecordWithoutAnEndTagThrowsOutOfTheOpenButTheLinksOpenNothing) {
    Store("profiles\\cut", "<Obj");
    int busyBefore = Count(NOTIFY_BUSY_END);
    EXPECT_THROW(files.FileOpen("profiles\\cut", 1, nullptr), CE2Exception);
    EXPECT_EQ(Count(NOTIFY_BUSY_END), busyBefore + 1);  // busy ends on the way out too
    EXPECT_EQ(Count(NOTIFY_BUSY_BEGIN), Count(NOTIFY_BUSY_END));
    EXPECT_EQ(files.FindOpenFile("profiles\\cut"), nullptr);
}

TEST_F(FileSysTest, InternalFlagCreatesAMissingObjectWithAPlaceholderRecord) {
    CFileObj* file = files.FileOpen("profiles\\fresh", 0x4001, nullptr);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->GetFullName(), "profiles\\fresh");
    EXPECT_TRUE(file->IsNeverStored());
    EXPECT_TRUE(store->HasObject("profiles\\fresh"));
    EXPECT_EQ(store->Data("profiles\\fresh"), "");
    // Closing a never-stored file takes its placeholder away again.
    files.DeleteFile(file, 0);
    EXPECT_FALSE(store->HasObject("profiles\\fresh"));
    EXPECT_EQ(files.FindOpenFile("profiles\\fresh"), nullptr);
}

TEST_F(FileSysTest, AFolderNodeOpensNothing) {
    Store("profiles\\group\\inside");
    EXPECT_EQ(files.FileOpen("profiles\\group", 1, nullptr), nullptr);
    EXPECT_TRUE(files.IsStoredObject("profiles\\group\\inside"));
    EXPECT_FALSE(files.IsStoredObject("profiles\\group"));
}

TEST_F(FileSysTest, ABareFolderNameOpensTheChoiceDialog) {
    Store("profiles\\picked");
    dialogAnswers = {"profiles\\picked"};
    CFileObj* file = files.FileOpen("profiles", 1, nullptr);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->GetFullName(), "profiles\\picked");
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].kind, DbDialogRequest::OPEN);
    EXPECT_EQ(dialogs[0].folder, "profiles");
    EXPECT_EQ(files.GetItemCount(), 1);  // the choice is not opened twice
}

TEST_F(FileSysTest, UserOpensRememberTheLastFileAndTheLastFolder) {
    Store("profiles\\north\\hill");
    CFileObj* file = files.FileOpen("profiles\\north\\hill", 0x801, nullptr);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(g_registry["last SLOPE"], "profiles\\north\\hill");

    dialogAnswers = {"profiles\\north\\hill"};
    EXPECT_EQ(files.OpenByDialog("profiles", "", 1), file);
    EXPECT_EQ(g_registry["LastDir\\profiles"], "profiles\\north");
    dialogAnswers = {""};
    EXPECT_EQ(files.ChooseFile("profiles", ""), "");
    EXPECT_EQ(dialogs.back().startFolder, "profiles\\north");  // the remembered folder

    g_registry["LastDir\\profiles"] = "south";  // a value without the folder gets it
    files.ChooseFile("profiles", "");
    EXPECT_EQ(dialogs.back().startFolder, "profiles\\south");
    g_registry["LastDirDisable"] = "1";
    dialogAnswers = {"profiles\\north\\hill"};
    files.ChooseFile("profiles\\x", "");
    EXPECT_EQ(dialogs.back().startFolder, "profiles\\x");
    EXPECT_EQ(g_registry["LastDir\\profiles"], "south");
    EXPECT_EQ(files.ChooseFile("weathers", ""), "weathers");  // a unique type needs no dialog
}

TEST_F(FileSysTest, UserSessionOpensAreLoggedInASession) {
    Store("profiles\\hill");
    ASSERT_NE(files.FileOpen("profiles\\hill", 0x401, nullptr), nullptr);
    files.FileOpen("profiles\\hill", 1, nullptr);
    std::string log = CommandLog();
    EXPECT_EQ(testenv::CountOf(log, "<session>"), 1u);
    EXPECT_EQ(testenv::CountOf(log, "name='FileOpen'"), 1u);  // the second open writes nothing
    EXPECT_NE(log.find("<!-- AddFile: file='profiles\\hill'. -->"), std::string::npos);
    files.DeleteFile(files.FindOpenFile("profiles\\hill"), 0);
    EXPECT_NE(CommandLog().find("</session>"), std::string::npos);
}

TEST_F(FileSysTest, ShowFlagAsksTheInterfaceToShowTheFile) {
    Store("profiles\\hill");
    files.FileOpen("profiles\\hill", 0x11, nullptr);
    EXPECT_EQ(Count(NOTIFY_OBJ_SHOW), 1);
    EXPECT_EQ(Count(NOTIFY_BUSY_BEGIN), Count(NOTIFY_BUSY_END));
}

TEST_F(FileSysTest, ACombinationNameSetsItsKeysInTheNewObject) {
    const char* more[] = {"COMBO_LENGTH=\"1.5\"", nullptr};
    std::string name = ComboNameBuild("COMBO_TYPE=\"a/b\"", more);
    ASSERT_EQ(name, "combos\\COMBO_LENGTH=\"1&#x2E;5\",COMBO_TYPE=\"a&#x2F;b\"");
    EXPECT_EQ(ComboNameFormat("COMBO_TYPE=\"a/b\"", "COMBO_LENGTH=\"1.5\"", static_cast<const char*>(nullptr)), name);
    EXPECT_EQ(ComboNameFormat("COMBO_TYPE=\"x\"", "SLOPE_STEEP=\"3\"", static_cast<const char*>(nullptr)), "");

    CFileObj* combo = files.OpenByRefName(name.c_str());
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->GetFullName(), name);
    CAttr* length = combo->FindAttr("COMBO_LENGTH");
    ASSERT_NE(length, nullptr);
    EXPECT_EQ(length->GetStr(0), "1.5");
    ASSERT_NE(combo->FindAttr("COMBO_TYPE"), nullptr);
    EXPECT_EQ(combo->FindAttr("COMBO_TYPE")->GetStr(0), "a/b");
    EXPECT_EQ(*combo->ComboKeys().PLookup("COMBO_TYPE"), "a/b");
    EXPECT_TRUE(combo->IsTemporary());
    EXPECT_EQ(files.OpenByRefName(name.c_str()), combo);
    EXPECT_EQ(files.OpenByRefName(""), nullptr);

    MessageCapture::asked.clear();
    EXPECT_EQ(files.OpenByRefName("combos\\UNLISTED=\"3\""), nullptr);  // a key the catalog does not list
    ASSERT_FALSE(MessageCapture::asked.empty());
    EXPECT_EQ(MessageCapture::asked.back().text, "Failed to create attrs in combo file '%s'.");
}

TEST_F(FileSysTest, ACombinationObjectFindsAParameterInTheOpenFileThatHoldsIt) {
    const char* more[] = {"COMBO_LENGTH=\"1.5\"", nullptr};
    CFileObj* both = files.OpenByRefName(ComboNameBuild("COMBO_TYPE=\"a\"", more).c_str());
    CFileObj* typeOnly = files.OpenByRefName(ComboNameBuild("COMBO_TYPE=\"b\"", nullptr).c_str());
    ASSERT_TRUE(both && typeOnly);
    ASSERT_TRUE(typeOnly->IsSet(OBJ_COMBO));
    EXPECT_EQ(typeOnly->FindOwnAttr("COMBO_LENGTH"), nullptr);
    typeOnly->ComboFiles().SetAt("COMBO_LENGTH", both->GetFullName());
    EXPECT_EQ(typeOnly->FindAttr("COMBO_LENGTH"), both->FindOwnAttr("COMBO_LENGTH"));
    typeOnly->ComboFiles().SetAt("COMBO_LENGTH", "combos\\not open");
    EXPECT_EQ(typeOnly->FindAttr("COMBO_LENGTH"), nullptr);
    typeOnly->ComboFiles().SetAt("COMBO_LENGTH", typeOnly->GetFullName());
    EXPECT_EQ(typeOnly->FindAttr("COMBO_LENGTH"), nullptr) << "its own name: nowhere else to look";
}

TEST_F(FileSysTest, RemoveFileUnregistersFromEveryMap) {
    Store("profiles\\hill");
    CFileObj* file = files.FileOpen("profiles\\hill", 1, nullptr);
    POSITION pos = kBeforeStartPosition;
    EXPECT_EQ(files.GetNextOpenFile(pos), file);
    EXPECT_EQ(pos, nullptr);
    EXPECT_TRUE(files.RemoveFile(file));
    EXPECT_FALSE(files.RemoveFile(file));
    EXPECT_EQ(files.GetItemCount(), 0);
    EXPECT_EQ(files.FindOpenFile("profiles\\hill"), nullptr);
    pos = kBeforeStartPosition;
    EXPECT_EQ(files.GetNextOpenFile(pos), nullptr);
    delete file;
}

TEST_F(FileSysTest, IsValidOnlyForTheLiveCore) {
    EXPECT_TRUE(files.IsValid());
    COrvixCore other;  // not the live core
    EXPECT_FALSE(other.FileSys().IsValid());
}
