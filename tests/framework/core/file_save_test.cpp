// Saving, closing and deleting file objects: the save refusals and what a save changes, a
// node that does not close, the choices of carrying a new name into references and new names
// one after another into the same pointer, the passes of CloseFiles and CloseAllFiles, and the
// deletion of stored records.
#include <gtest/gtest.h>

#include "framework/catalog/ptr_attr.h"
#include "framework/catalog/str_attr.h"
#include "framework/core/engine.h"
#include "platform/message_box/message_box.h"
#include "tests/framework/core/file_sys_core.h"

using testenv::MessageCapture;

namespace {

/// A store whose object nodes take their data but never close, as a store does when its
/// write fails.
class NodesDoNotClose : public CMemoryStore {
public:
    // The flag is set on the database object handed in, not on the store, so the class overrides
    // no method. Stores made over the same database share its records, which lets a test look at
    // them from outside.
    explicit NodesDoNotClose(std::shared_ptr<CMemoryDatabase> database) : CMemoryStore(std::move(database)) {
        Database().closeFails = true;
    }
};

// These parameters are read after the object types. The Default of COMBO_LENGTH matters: one test
// opens a combination whose key states that same value, 1. The two pointers of KEPT let a file
// whose type does not close keep a soil and a profile referenced.
const char kParams[] = R"(
  <Obj Name="SLOPE">
    <Str Name="PROFILE_NAME"/>
    <ObR Name="PROFILE_SOIL" Obj="SOIL"/>
  </Obj>
  <Obj Name="KEPT">
    <ObR Name="KEPT_SOIL" Obj="SOIL"/>
    <ObR Name="KEPT_SLOPE" Obj="SLOPE"/>
  </Obj>
  <Obj Name="COMBO_OBJ">
    <Str Name="COMBO_CELL_NAME"/>
    <Flt Name="COMBO_LENGTH" Default="1"/>
  </Obj>
)";

// TestTypes inserts this text inside its own Objects element, so it carries no wrapper. LAZY and
// SIMULATION supply what the closing rules need beyond the base fixture: a type with the lazy
// no-close flag, and a folder in which a combination's simulation can be open.
const char kTypes[] = R"(    <Obj Name="LAZY" Table="lazy" Flags="OBJT_ISFILE | OBJT_NOCLOSE_LAZY"/>
    <Obj Name="SIMULATION" Table="simulations" Flags="OBJT_ISFILE"/>
)";

}  // namespace

struct FileSaveFixture : filesystest::FileSysCore {
    FileSaveFixture() : FileSysCore(kParams, kTypes) {}
    void SetUp() override {
        FileSysCore::SetUp();
        // This has to be read before the reader profile is activated, because activation changes
        // the active group. The tests go back to this group after trying the reader.
        defaultGroup = AccessGetActive();
        // A profile that may read the slopes but not write them.
        ActivateProfile("E2_READER", "SLOPE=1\r\nSOIL=2\r\n");
        ASSERT_EQ(AccessSetActive(defaultGroup.c_str()), 1);
    }
    // Group that was active when the core started; it may write the profiles, unlike E2_READER.
    std::string defaultGroup;
    // Creates the record if the name has none and then opens it. When a record exists already,
    // data is ignored and the stored text is opened as it stands. The result can be null, so
    // callers that depend on the file check it.
    CFileObj* Open(const std::string& name, const std::string& data = "<Obj>\n</Obj>\n") {
        if (!store->HasObject(name)) Store(name, data);
        return files.FileOpen(name.c_str(), 1, nullptr);
    }
    /// Points the holder's pointer parameter of the name at the target, an open file.
    static CStrAttr* PointAt(CFileObj* holder, CFileObj* target, const char* name = "PROFILE_SOIL") {
        // Fetches the parameter, writes the target's full name into it and confirms that the
        // target now lists the pointer once among its referrers. That back link is what renaming
        // and closing work from. The result is null if the holder has no such parameter; a failed
        // link is reported but does not end the test.
        auto* pointer = testenv::CatalogCore::Attr<CPtrAttr>(holder, name);
        if (!pointer) return nullptr;
        EXPECT_EQ(pointer->SetStr(target->GetFullName().c_str(), 0, 0, 0, nullptr), 1) << name;
        EXPECT_EQ(target->Referrers().Count(pointer), 1u) << name;
        // Marks the name as the user's own value, as Edit does for text parameters.
        pointer->SetCustom(true);
        return pointer;
    }
};

TEST_F(FileSaveFixture, SaveRefusalsLeaveTheDatabaseUnchanged) {
    // Each row breaks one precondition of a save and names the single message expected. The flags
    // are added to 0x3, so the group row saves with 0x43. The row without a database must stay
    // last, because it detaches the store that the loop uses at the start of each pass.
    struct Case {
        const char* what;
        const char* name;
        int flags;
        const char* key;
        int options;
    } cases[] = {
        {"folder of no type", "nowhere\\x", 0, "ERR_FILE_BAD_TABLE", 0x10},
        {"type never saved", "scratch\\pad", 0, "ERR_FILE_NOSAVE_OBJ", 0x10},
        {"another type's folder", "soils\\hill", 0, "ERR_FILE_WRONG_TABLE", 0x10},
        {"read-only database", "profiles\\hill", 0, "WRN_DB_READONLY", 0x01},
        {"no write access", "profiles\\hill", 0, "ERR_FILE_ACCESS_NOSAVE", 0x10},
        {"group of another profile", "profiles\\hill", 0x40, "ERR_FILE_GROUP_NOSAVE", 0x11},
        {"no database", "profiles\\hill", 0, "ERR_DB_NONE_OPEN", 0x10},
    };
    CFileObj* file = Open("profiles\\hill");
    ASSERT_NE(file, nullptr);
    // The foreign group is recorded before the baseline is taken, so that this write does not
    // count as one made by a refused save.
    ASSERT_TRUE(store->SetUserInfo("profiles\\hill", {"ann", "grp_other", "RW", "2026-12-15"}));
    const std::string stored = store->Data("profiles\\hill");
    const size_t writes = database->journal.size();
    for (const Case& c : cases) {
        std::string what = c.what;
        // Set anew in each pass, so the read-only state of one row does not carry over to the
        // next. The active profile below is reset in the same way.
        store->SetReadOnly(what == "read-only database");
        // The record's group "grp_other" lies under no profile of the session.
        ASSERT_EQ(AccessSetActive(what == "no write access" ? "E2_READER" : defaultGroup.c_str()), 1) << c.what;
        if (what == "no database") files.AttachStore(nullptr, "");
        MessageCapture::asked.clear();
        EXPECT_FALSE(files.SaveFile(file, c.name, c.flags | 0x3)) << c.what;
        // Exactly one message must appear. The assertion also guards the access to the first
        // element in the next line.
        ASSERT_EQ(MessageCapture::Keys(), std::vector<std::string>{c.key}) << c.what;
        EXPECT_EQ(MessageCapture::asked[0].options, c.options) << c.what;
    }
    // An unchanged journal length shows that no refused save wrote anything, not even the same
    // text again. The record is then read through new stores over the same database, since the
    // fixture's own store was detached by the last row.
    EXPECT_EQ(database->journal.size(), writes);
    EXPECT_EQ(CMemoryStore(database).Data("profiles\\hill"), stored);
    EXPECT_FALSE(CMemoryStore(database).HasObject("soils\\hill"));
}

TEST_F(FileSaveFixture, ForceSkipsTheAccessAndGroupChecks) {
    CFileObj* file = Open("profiles\\hill");
    ASSERT_TRUE(store->SetUserInfo("profiles\\hill", {"ann", "grp_other", "RW", ""}));
    ASSERT_EQ(AccessSetActive("E2_READER"), 1);
    file->SetModified(1);
    EXPECT_FALSE(files.SaveFile(file, "profiles\\hill", 0x1));
    // 0x5 differs from the refused 0x1 by the bit 0x4 alone. That bit overrides both obstacles at
    // once: the reader's missing write access and the record's foreign group.
    EXPECT_TRUE(files.SaveFile(file, "profiles\\hill", 0x5));
    EXPECT_EQ(file->GetModified(), 0);
    ASSERT_EQ(AccessSetActive(defaultGroup.c_str()), 1);
    // Write access is back, so the record's group is the one obstacle left.
    EXPECT_FALSE(files.SaveFile(file, "profiles\\hill", 0x1));  // the group alone refuses it
    // A record that records no group belongs to everyone; one of a group under the active
    // profile belongs to it.
    for (const std::string& group : {std::string(), defaultGroup, defaultGroup + "_field"}) {
        ASSERT_TRUE(store->SetUserInfo("profiles\\hill", {"ann", group, "RW", ""}));
        EXPECT_TRUE(files.SaveFile(file, "profiles\\hill", 0x1)) << group;
    }
}

TEST_F(FileSaveFixture, ASaveWritesTheValuesAndClearsOnlyTheMarksItsFlagsName) {
    // With 0x4001 a name without a record opens as a new file. It counts as never stored until a
    // save says otherwise.
    CFileObj* file = files.FileOpen("profiles\\fresh", 0x4001, nullptr);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(Edit(file, "PROFILE_NAME", "North ridge"), 1);
    EXPECT_EQ(file->GetModified(), 1);
    // With no flags the data reaches the store, as the search for "North ridge" below shows, but
    // the file still counts as modified and never stored and no title refresh is sent. Saving with
    // 0x3 clears both marks and sends one refresh.
    EXPECT_TRUE(files.SaveFile(file, "profiles\\fresh", 0));
    EXPECT_EQ(file->GetModified(), 1);
    EXPECT_TRUE(file->IsNeverStored());
    EXPECT_NE(store->Data("profiles\\fresh").find("North ridge"), std::string::npos);
    EXPECT_EQ(Count(NOTIFY_OBJ_REFRESH_TITLES), 0);
    EXPECT_TRUE(files.SaveFile(file, "profiles\\fresh", 0x3));
    EXPECT_EQ(file->GetModified(), 0);
    EXPECT_FALSE(file->IsNeverStored());
    EXPECT_EQ(Count(NOTIFY_OBJ_REFRESH_TITLES), 1);
}

TEST_F(FileSaveFixture, ASaveOfARedirectedNameRemovesTheRedirection) {
    CFileObj* file = Open("profiles\\hill");
    // This works because the base SetUp switched the bad-file map on. A successful save makes the
    // name good again, so its replacement is expected to be empty afterwards.
    ASSERT_TRUE(files.MapBadFile("profiles\\hill", "profiles\\default"));
    EXPECT_TRUE(files.SaveFile(file, "profiles\\hill", 0x3));
    EXPECT_EQ(files.BadFileReplacement("profiles\\hill"), "");
}

TEST_F(FileSaveFixture, ANodeThatDoesNotCloseIsAFailedSaveAndTheFileStaysModified) {
    auto stuck = std::make_unique<NodesDoNotClose>(database);
    // The record is written through a separate store, so the file has known contents to open once
    // the failing store is attached.
    Store("profiles\\hill", "<Obj>\n</Obj>\n");
    // The new store takes the place of the fixture's store, so the store pointer must not be used
    // from here on. The final check opens its own store over the database for that reason.
    files.AttachStore(std::move(stuck), "memory://stuck");
    CFileObj* file = files.FileOpen("profiles\\hill", 1, nullptr);
    ASSERT_NE(file, nullptr);
    Edit(file, "PROFILE_NAME", "changed");
    ASSERT_EQ(file->GetModified(), 1);
    EXPECT_FALSE(files.SaveFile(file, "profiles\\hill", 0x3));
    EXPECT_EQ(MessageCapture::Keys(), std::vector<std::string>{"ERR_DB_CANT_SAVE"});
    EXPECT_EQ(file->GetModified(), 1);
    // The stored text is still the one from before the edit, so the data given to the unclosed
    // node was not kept.
    EXPECT_EQ(CMemoryStore(database).Data("profiles\\hill"), "<Obj>\n</Obj>\n");
}

TEST_F(FileSaveFixture, AFolderAtTheNameIsAFailedSave) {
    // Storing an object one level deeper turns "profiles\group" into a folder, which then stands
    // in the way of an object with that name.
    Store("profiles\\group\\inside");
    CFileObj* hill = Open("profiles\\hill");
    EXPECT_FALSE(files.SaveFile(hill, "profiles\\group", 0x3));
    EXPECT_EQ(MessageCapture::asked.back().text, "ERR_DB_CANT_SAVE");
    EXPECT_FALSE(store->HasObject("profiles\\group"));
}

TEST_F(FileSaveFixture, ReplaceReferencesChoices) {
    // Bit 0x1 lets references change, and 0x2 adds the question for a file that is not temporary.
    // Without 0x1 the holder keeps "soils\clay" and nobody is asked; with 0x1 alone it moves to
    // "soils\loam" unasked. In the dialog "0" replaces all, and an unknown choice such as "7"
    // leaves the references alone.
    struct Case {
        const char* what;
        int flags;
        bool temporary;
        const char* answer;  ///< dialog 120's choice; null: no dialog is expected
        const char* expected;  ///< the holder's entry afterwards
    } cases[] = {
        {"no flag 1", 0x0, false, nullptr, "soils\\clay"},
        {"no flag 2 replaces all", 0x1, false, nullptr, "soils\\loam"},
        {"a temporary file replaces all", 0x3, true, nullptr, "soils\\loam"},
        {"dialog: replace all", 0x3, false, "0", "soils\\loam"},
        {"dialog: leave references", 0x3, false, "1", "soils\\clay"},
        {"dialog: another choice", 0x3, false, "7", "soils\\clay"},
    };
    for (const Case& c : cases) {
        // An earlier row's choice must not decide the next row.
        files.ResetRememberedChoices();
        CFileObj* soil = Open("soils\\clay");
        CFileObj* hill = Open("profiles\\hill");
        ASSERT_NE(soil, nullptr);
        CStrAttr* pointer = PointAt(hill, soil);
        soil->SetTemporary(c.temporary);
        dialogs.clear();
        // For rows that expect no dialog the queued answer is an empty string, and the count below
        // catches a dialog that appears anyway.
        dialogAnswers = {c.answer ? c.answer : ""};
        EXPECT_TRUE(files.ReplaceReferences("soils\\loam", "soils\\clay", c.flags)) << c.what;
        EXPECT_EQ(dialogs.size(), c.answer ? 1u : 0u) << c.what;
        EXPECT_EQ(pointer->Texts()[0], c.expected) << c.what;
        // The open file takes the new name in every row, even where the references stay behind. It
        // counts as never stored because there is no record under the new name yet.
        EXPECT_EQ(files.FindOpenFile("soils\\loam"), soil) << c.what;
        EXPECT_TRUE(soil->IsNeverStored()) << c.what;
        // A pointer left at the old name holds that name's stored object, opened again.
        CFileObj* old = files.FindOpenFile("soils\\clay");
        // Only the answer "1" opens the old name again, as a second object beside the renamed one.
        // In the rows without flag 0x1 and with "7" the pointer keeps the old text, yet no file is
        // open under it.
        EXPECT_EQ(old != nullptr, std::string(c.answer ? c.answer : "") == "1") << c.what;
        if (old) EXPECT_EQ(pointer->GetObj(0), old) << c.what;
        // Closes everything so that "soils\loam" is free for the next row; a new name held by
        // another open file is refused.
        files.DeleteAllFiles();
    }
}

TEST_F(FileSaveFixture, EachNewNameReachesAPointerThatTookTheLastOne) {
    CFileObj* soil = Open("soils\\clay");
    CStrAttr* pointer = PointAt(Open("profiles\\hill"), soil);
    ASSERT_TRUE(files.ReplaceReferences("soils\\loam", "soils\\clay", 0x1));
    ASSERT_EQ(pointer->Texts()[0], "soils\\loam");
    // The chain is clay, loam, sand. The second step starts from the name given by the first, so
    // it reaches the pointer only if the first step left it linked to the renamed file.
    EXPECT_TRUE(files.ReplaceReferences("soils\\sand", "soils\\loam", 0x1));
    EXPECT_EQ(pointer->Texts()[0], "soils\\sand") << "the second save under a new name";
}

TEST_F(FileSaveFixture, ReplaceThisReferenceOnlyAndTheRememberedChoice) {
    CFileObj* soil = Open("soils\\clay");
    CFileObj* hill = Open("profiles\\hill");
    CFileObj* other = Open("profiles\\other");
    CStrAttr* opener = PointAt(hill, soil);
    CStrAttr* bystander = PointAt(other, soil);
    // Records hill's pointer as the place the soil was opened from. Answer "2" replaces that one
    // reference, and without this link it could not tell the opener from the bystander.
    soil->SetOpenedFrom(hill, opener, 0);
    dialogAnswers = {"2"};
    filesystest::g_codes.clear();
    EXPECT_TRUE(files.ReplaceReferences("soils\\loam", "soils\\clay", 0x3));
    EXPECT_EQ(opener->Texts()[0], "soils\\loam");
    EXPECT_EQ(bystander->Texts()[0], "soils\\clay");
    EXPECT_EQ(bystander->GetObj(0), files.FindOpenFile("soils\\clay")) << "the old name's record, opened again";
    EXPECT_NE(bystander->GetObj(0), soil);
    // The opener, the renamed file that lost the bystander, and the reopened one that gained it.
    EXPECT_EQ(Count(NOTIFY_ENTITY_INVALIDATE), 3);

    // The choice is remembered; without the opened-from members the user is told.
    soil->SetOpenedFrom(nullptr, nullptr, 0);
    // An empty answer makes no choice of its own, so the warning about the missing opener has to
    // come from the earlier "2". The call still succeeds: the file is renamed and no reference
    // follows.
    dialogAnswers = {""};
    MessageCapture::asked.clear();
    EXPECT_TRUE(files.ReplaceReferences("soils\\sand", "soils\\loam", 0x3));
    EXPECT_EQ(MessageCapture::Keys(), std::vector<std::string>{"WRN_SAVE_REPLACE_THIS_NO_FIND"});

    // The ticked check box: no more dialogs for the rest of the run.
    dialogs.clear();
    dialogAnswers = {"0"};
    // This handler takes the request by plain reference, because it has to set dontAskAgain in it.
    // The fixture's handler takes it as const and cannot tick the box.
    files.SetDialog([this](DbDialogRequest& request) {
        dialogs.push_back(request);
        request.dontAskAgain = true;
        return std::string("0");
    });
    EXPECT_TRUE(files.ReplaceReferences("soils\\silt", "soils\\sand", 0x3));
    EXPECT_TRUE(files.ReplaceReferences("soils\\chalk", "soils\\silt", 0x3));
    // Of the two renames, silt asked and chalk did not.
    EXPECT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(opener->Texts()[0], "soils\\loam");  // no longer among the renamed file's referrers
    EXPECT_EQ(bystander->Texts()[0], "soils\\clay");
}

TEST_F(FileSaveFixture, ReplaceReferencesRefusesNamesThatAreNotTwoNamesOfOneFolder) {
    CFileObj* soil = Open("soils\\clay");
    EXPECT_FALSE(files.ReplaceReferences("soils\\CLAY", "soils\\clay", 1));  // same name in another case
    // The folder parts differ, and a rename must stay within one folder. The next two calls fail
    // for want of an open file with the old name and for an empty new name.
    EXPECT_FALSE(files.ReplaceReferences("profiles\\clay", "soils\\clay", 1));
    EXPECT_FALSE(files.ReplaceReferences("soils\\loam", "soils\\none", 1));
    EXPECT_FALSE(files.ReplaceReferences("", "soils\\clay", 1));
    EXPECT_EQ(files.FindOpenFile("soils\\clay"), soil);
    EXPECT_FALSE(soil->IsNeverStored());
}

TEST_F(FileSaveFixture, DeleteFileRulesAndPlaceholders) {
    CFileObj* fresh = files.FileOpen("profiles\\fresh", 0x4001, nullptr);
    CFileObj* loaded = Open("profiles\\hill");
    CFileObj* held = Open("profiles\\held");
    // Stands for a caller outside the file system that still uses the object.
    held->ApiRefCount() = 1;
    CFileObj* kept = files.FileOpen("kept\\x", 0x4001, nullptr);
    ASSERT_NE(kept, nullptr);

    // Without flags neither file goes: one is in use, the other has a type that does not close.
    // CF_FORCE then removes the one in use.
    files.DeleteFile(held, 0);
    files.DeleteFile(kept, 0);
    EXPECT_EQ(files.FindOpenFile("profiles\\held"), held);
    EXPECT_EQ(files.FindOpenFile("kept\\x"), kept);
    files.DeleteFile(held, CF_FORCE);
    EXPECT_EQ(files.FindOpenFile("profiles\\held"), nullptr);

    files.DeleteFile(fresh, 0);
    files.DeleteFile(loaded, 0);
    EXPECT_FALSE(store->HasObject("profiles\\fresh"));  // the never-saved placeholder goes
    EXPECT_TRUE(store->HasObject("profiles\\hill"));    // a loaded object's record stays
}

TEST_F(FileSaveFixture, CloseFilesRules) {
    // A row states the file's condition in its text and the flags to close with. Bits combine:
    // 0x30 is 0x20 for the no-close type plus 0x10 for use, and 0x1010 is 0x1000 for the lazy type
    // plus 0x10. Taking 0x1000 away keeps the lazy file open.
    struct Case {
        const char* what;
        int flags;
        bool closes;
    } cases[] = {
        {"modified, no flags: closed without a question", 0x0, true},
        {"modified with 0x40: stays", 0x40, false},
        {"temporary without 0x8: stays", 0x0, false},
        {"temporary with 0x8", 0x8, true},
        {"no-close type without 0x20", 0x0, false},
        {"no-close type with 0x20 and 0x10 (in use by its type)", 0x30, true},
        {"lazy type with 0x1000 and 0x10", 0x1010, true},
        {"lazy type with 0x10 only", 0x10, false},
        {"in use by the API without 0x10", 0x0, false},
        {"in use by the API with 0x10", 0x10, true},
    };
    for (const Case& c : cases) {
        std::string what = c.what;
        // The first word of the row picks the type: "no-close" opens in kept, "lazy" in lazy and
        // the rest in profiles. Rewording a row can therefore change what it tests, and the same
        // holds for the marks set below.
        std::string name = what.rfind("no-close", 0) == 0 ? "kept\\x" : what.rfind("lazy", 0) == 0 ? "lazy\\x" : "profiles\\x";
        CFileObj* file = files.FileOpen(name.c_str(), 0x4001, nullptr);
        ASSERT_NE(file, nullptr) << c.what;
        // A file opened with 0x4001 starts as never stored. Clearing that leaves the row's own
        // condition as the one thing that can matter.
        file->SetNeverStored(false);
        if (what.rfind("modified", 0) == 0) file->SetModified(1);
        if (what.rfind("temporary", 0) == 0) file->SetTemporary(true);
        if (what.rfind("in use", 0) == 0) file->ApiRefCount() = 1;
        MessageCapture::asked.clear();
        EXPECT_EQ(files.CloseFiles(c.flags), c.closes ? 1 : 0) << c.what;
        EXPECT_EQ(files.FindOpenFile(name.c_str()) == nullptr, c.closes) << c.what;
        EXPECT_TRUE(MessageCapture::asked.empty()) << c.what;
        // Removes a file that was meant to stay, so that the next pass counts its own file alone.
        files.DeleteAllFiles();
    }
}

TEST_F(FileSaveFixture, CloseFilesWithFlag1AsksAndCancelKeepsTheFileShown) {
    CFileObj* file = Open("profiles\\hill");
    file->SetModified(1);
    MessageCapture::answers = {IDCANCEL};
    EXPECT_EQ(files.CloseFiles(0x3), 0);
    EXPECT_EQ(MessageCapture::Keys(), std::vector<std::string>{"MB_SAVE_DLG_YNC"});
    // Cancel keeps the file open and sends one notice to show it. It also stays modified, so the
    // second call can ask again, and Yes then closes it.
    EXPECT_EQ(Count(NOTIFY_OBJ_SHOW), 1);
    MessageCapture::answers = {IDYES};
    EXPECT_EQ(files.CloseFiles(0x3), 1);
    EXPECT_EQ(files.FindOpenFile("profiles\\hill"), nullptr);
}

TEST_F(FileSaveFixture, ACombinationWhoseKeyHoldsADefaultValueOpens) {
    // The key after the folder is a list of name="value" pairs separated by commas. The length
    // given equals the declared default, which must not stop the name from opening.
    CFileObj* combo = files.FileOpen("combos\\COMBO_CELL_NAME=\"farm-1\",COMBO_LENGTH=\"1\"", 0x4001, nullptr);
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->GetAttr("COMBO_CELL_NAME", 0)->GetStr(0), "farm-1");
    EXPECT_DOUBLE_EQ(combo->GetAttr("COMBO_LENGTH", 0)->GetFloat(0, 0, kVariantInterval, nullptr), 1);
}

TEST_F(FileSaveFixture, CloseFilesClosesCombinationsOfSimulationsThatAreNotOpen) {
    // The cell name up to the hyphen names the simulation: "farm-3" belongs to farm, which is not
    // open, and "home-1" to home, which is. "solo" has no hyphen and so no simulation.
    CFileObj* orphan = files.FileOpen("combos\\COMBO_CELL_NAME=\"farm-3\"", 0x4001, nullptr);
    CFileObj* plain = files.FileOpen("combos\\COMBO_CELL_NAME=\"solo\"", 0x4001, nullptr);
    CFileObj* living = files.FileOpen("combos\\COMBO_CELL_NAME=\"home-1\"", 0x4001, nullptr);
    CFileObj* simulation = Open("simulations\\home");
    ASSERT_NE(orphan, nullptr);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(living, nullptr);
    for (CFileObj* combo : {orphan, plain, living}) combo->ApiRefCount() = 1;  // in use: only the combination rule closes them
    // Held in use as well, so the simulation does not close in the same pass and home stays open
    // for its combination.
    simulation->ApiRefCount() = 1;
    EXPECT_EQ(files.CloseFiles(0), 1);
    EXPECT_EQ(files.FindOpenFile("combos\\COMBO_CELL_NAME=\"farm-3\""), nullptr);
    EXPECT_EQ(files.FindOpenFile("combos\\COMBO_CELL_NAME=\"solo\""), plain);  // like any other file
    EXPECT_EQ(files.FindOpenFile("combos\\COMBO_CELL_NAME=\"home-1\""), living);
    // With this flag the two remaining combinations close although they are in use, while the
    // simulation is left alone.
    EXPECT_EQ(files.CloseFiles(CF_COMBOS), 2);
    EXPECT_EQ(files.FindOpenFile("simulations\\home"), simulation);
}

TEST_F(FileSaveFixture, CancelStopsCloseAllFilesWithTheRestOpenAndTheLockReleased) {
    CFileObj* first = files.FileOpen("profiles\\one", 0x4001, nullptr);
    CFileObj* second = files.FileOpen("profiles\\two", 0x4001, nullptr);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    MessageCapture::answers = {IDCANCEL};
    // Without CF_LOG_APP the call is logged as the user's; the later call with that flag is logged
    // as the application's.
    files.CloseAllFiles(CF_ASK | 0x2);
    EXPECT_EQ(files.GetItemCount(), 2);  // never stored: the first question was cancelled
    EXPECT_FALSE(core.Engine().IsLocked());
    EXPECT_NE(CommandLog().find("<user name='CloseAllFiles' />"), std::string::npos);

    MessageCapture::answers = {IDNO, IDNO};
    files.CloseAllFiles(CF_LOG_APP);
    EXPECT_EQ(files.GetItemCount(), 0);
    EXPECT_FALSE(store->HasObject("profiles\\one"));  // No: the placeholders went with them
    EXPECT_NE(CommandLog().find("<app name='CloseAllFiles' />"), std::string::npos);
}

TEST_F(FileSaveFixture, CloseAllFilesForcesReferencedFilesOnlyWithFlags0x18) {
    CFileObj* kept = files.FileOpen("kept\\x", 0x4001, nullptr);
    CFileObj* soil = Open("soils\\clay");
    CFileObj* hill = Open("profiles\\hill");
    ASSERT_NE(kept, nullptr);
    // The references from kept count as use of both targets, and they last as long as kept stays
    // open.
    PointAt(kept, soil, "KEPT_SOIL");
    PointAt(kept, hill, "KEPT_SLOPE");
    files.CloseAllFiles(CF_TEMPORARY);  // nothing closes by the rules: it ends all the same
    EXPECT_EQ(files.GetItemCount(), 3);
    // The two flags together make 0x18, that is 0x8 and 0x10. Only this pair forces the referenced
    // soil and profile closed; the first call, with 0x8 alone, left all three files open.
    files.CloseAllFiles(CF_TEMPORARY | CF_IN_USE);
    EXPECT_EQ(files.FindOpenFile("soils\\clay"), nullptr);
    EXPECT_EQ(files.FindOpenFile("profiles\\hill"), nullptr);
    EXPECT_EQ(files.FindOpenFile("kept\\x"), kept);  // its type keeps it
    EXPECT_EQ(files.GetItemCount(), 1);
}

TEST_F(FileSaveFixture, ClosingTheCoreClosesFilesByTheRulesThenTheDatabase) {
    CFileObj* fresh = files.FileOpen("profiles\\fresh", 0x4001, nullptr);
    ASSERT_NE(fresh, nullptr);
    ASSERT_TRUE(store->HasObject("profiles\\fresh")) << "a placeholder record";
    CFileObj* soil = Open("soils\\clay");
    // The new profile refers to the soil, so closing has to cope with one file that holds another.
    PointAt(fresh, soil);
    Edit(fresh, "PROFILE_NAME", "mine");
    // Closes the database too, so the checks below read the records from the shared database
    // instead of the fixture's store.
    core.CloseOrvix();
    EXPECT_EQ(files.GetItemCount(), 0);
    EXPECT_EQ(database->records.count("profiles\\fresh"), 0u) << "no empty file to open in the next run";
    EXPECT_TRUE(database->records.count("soils\\clay"));
    EXPECT_EQ(files.Store(), nullptr) << "the database was closed";
    const std::string log = CommandLog();
    const size_t closing = log.find("<app name='CloseOrvix' />");
    ASSERT_NE(closing, std::string::npos) << log;
    EXPECT_LT(closing, log.find("<app name='CloseAllFiles' />", closing)) << log;
    EXPECT_LT(closing, log.find("name='DeleteFile' file='profiles\\fresh'", closing)) << log;
    EXPECT_LT(closing, log.find("name='DBClose'", closing)) << log;
}

TEST_F(FileSaveFixture, CloseObjectsFirstReportsOnlyFilesOfClosableTypes) {
    CFileObj* kept = files.FileOpen("kept\\x", 0x4001, nullptr);
    ASSERT_NE(kept, nullptr);
    // The answer tells whether a file of a closable type is still open. A file that its type keeps
    // open does not count, and no message appears for it.
    EXPECT_FALSE(files.CloseObjectsFirst(true));
    EXPECT_TRUE(MessageCapture::asked.empty());
    CFileObj* hill = Open("profiles\\hill");
    hill->SetModified(1);
    // The argument decides only whether the user is told. The modified profile blocks in both
    // calls, but the message comes with true alone.
    EXPECT_TRUE(files.CloseObjectsFirst(false));
    EXPECT_TRUE(MessageCapture::asked.empty());
    EXPECT_TRUE(files.CloseObjectsFirst(true));
    ASSERT_EQ(MessageCapture::Keys(), std::vector<std::string>{"CLOSE_OBJECTS_FIRST"});
    EXPECT_EQ(MessageCapture::asked[0].options, 0x2);
    hill->SetModified(0);
    EXPECT_FALSE(files.CloseObjectsFirst(true));  // the idle file closed
}

TEST_F(FileSaveFixture, DeleteOpenFileRecordKeepsTheFileOpen) {
    CFileObj* hill = Open("profiles\\hill");
    // Removes the record but leaves the object in memory under its name, and asks once for its
    // views to close.
    files.DeleteOpenFileRecord("profiles\\hill");
    EXPECT_FALSE(store->HasObject("profiles\\hill"));
    EXPECT_EQ(files.FindOpenFile("profiles\\hill"), hill);
    EXPECT_EQ(Count(NOTIFY_FILE_CLOSE_VIEWS), 1);
    Store("scratch\\pad");  // a type that is never saved keeps its records
    files.FileOpen("scratch\\pad", 1, nullptr);
    files.DeleteOpenFileRecord("scratch\\pad");
    EXPECT_TRUE(store->HasObject("scratch\\pad"));
    EXPECT_FALSE(files.DeleteStoredObject("scratch\\pad"));
    // A folder name alone is not an object, so nothing is deleted.
    EXPECT_FALSE(files.DeleteStoredObject("profiles"));
}

TEST_F(FileSaveFixture, ANewNameThatAnotherOpenFileHoldsLosesNoFile) {
    CFileObj* clay = Open("soils\\clay");
    CFileObj* silt = Open("soils\\silt");
    ASSERT_NE(clay, nullptr);
    ASSERT_NE(silt, nullptr);
    // The target name is held by another open file, so the rename is refused before anything
    // changes. Both objects keep their names and the count stays at two.
    EXPECT_FALSE(files.ReplaceReferences("soils\\clay", "soils\\silt", 0));
    EXPECT_EQ(files.FindOpenFile("soils\\clay"), clay);
    EXPECT_EQ(files.FindOpenFile("soils\\silt"), silt);
    EXPECT_EQ(silt->GetFullName(), "soils\\silt");
    EXPECT_EQ(files.GetItemCount(), 2);
}
