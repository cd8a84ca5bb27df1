// File objects: closing the view with its save question, API references and the reload of
// a modified file that others refer to; the referenced cache; saving; the handle check.
#include "framework/core/file_obj.h"

#include <gtest/gtest.h>

#include "framework/api/orvix.h"
#include "framework/catalog/param_access.h"
#include "framework/catalog/ptr_attr.h"
#include "framework/catalog/fn_registry.h"
#include "platform/message_box/message_box.h"
#include "tests/framework/core/file_sys_core.h"

using testenv::CatalogCore;
using testenv::MessageCapture;

namespace {

// PROFILE_SOILS has two entries, so that one can be resolved while the other is not. The Code text
// has to match the name of the function registered below, which is how PROFILE_CELL_SUM finds it.
const char kParams[] = R"(
  <Obj Name="SLOPE">
    <Str Name="PROFILE_SOIL"/>
    <Str Name="PROFILE_NAME"/>
    <ObR Name="PROFILE_SOILS" Obj="SOIL" d0="2"/>
    <Flt Name="PROFILE_CELL_SUM" Fn="FN_FILE_OBJ_CELL_SUM"/>
  </Obj>
  <Obj Name="WEATHER">
    <Flt Name="CELL_RAIN"/>
    <Flt Name="SIM_DAYS"/>
    <Flt Name="RAIN_TOTAL"/>
  </Obj>
  <CalcFns><Fn Name="FN_FILE_OBJ_CELL_SUM" Code="FnFileObjCellSum"/></CalcFns>
)";

/// The weather file whose values the slope's function reads.
CSubObj* g_weather = nullptr;

/// A slope's function that reads a cell value, a simulation value and a plain value of
/// another file.
int FnFileObjCellSum(CAttr*, CSubObj* object) {
    // An input that is not found is skipped, so without a weather file the sum is 0. Reading the
    // inputs also makes this function their dependent, which the test of the closed slope relies
    // on.
    double sum = 0;
    for (const char* name : {"CELL_RAIN", "SIM_DAYS", "RAIN_TOTAL"})
        if (CAttr* input = g_weather ? GetParam(name, g_weather) : nullptr)
            sum += input->GetFloat(0, 0, kVariantInterval, "");
    object->GetAttr("PROFILE_CELL_SUM", GA_CREATE)->SetFloat(sum, 0, 0, kVariantInterval, "");
    return 1;
}
ORVIX_REGISTER_FN(FnFileObjCellSum);

// Keeps the store that the base fixture attaches, so tests can open files at once and read the
// written records back through store.
struct FileObjTest : filesystest::FileSysCore {
    FileObjTest() : FileSysCore(kParams) {}
};

}  // namespace

// CloseView answers 2 when the user cancels, 1 when the file was closed or reloaded, and 0 when it
// stays open for another reason. A cancel must leave the same object registered, since the second
// half closes it again.
TEST_F(FileObjTest, ANeverStoredUnreferencedFileIsOfferedForSavingOnClose) {
    CFileObj* file = files.FileOpen("profiles\\fresh", 0x4001, nullptr);
    ASSERT_NE(file, nullptr);
    MessageCapture::answers = {IDCANCEL};
    EXPECT_EQ(file->CloseView(0), 2);
    ASSERT_EQ(MessageCapture::Keys(), std::vector<std::string>{"MB_SAVE_DLG_YN"});
    EXPECT_EQ(MessageCapture::asked[0].arg1, "SLOPE");
    EXPECT_EQ(MessageCapture::asked[0].arg2, "fresh");
    EXPECT_EQ(MessageCapture::asked[0].type, 36u);
    EXPECT_EQ(files.FindOpenFile("profiles\\fresh"), file);

    MessageCapture::answers = {IDYES};
    EXPECT_EQ(file->CloseView(0), 1);
    EXPECT_EQ(files.FindOpenFile("profiles\\fresh"), nullptr);
    EXPECT_EQ(store->Data("profiles\\fresh").find("<Obj>"), 2u);  // Yes saved it before the close
}

TEST_F(FileObjTest, AFileTheUserMayNotWriteIsNotOfferedForSaving) {
    CFileObj* file = files.FileOpen("profiles\\fresh", 0x4001, nullptr);
    ASSERT_NE(file, nullptr);
    file->SetModified(1);
    // The active group is remembered so that the same question can be asked again with write
    // access.
    const std::string defaultGroup = AccessGetActive();
    ActivateProfile("E2_READER", "SLOPE=1\r\n");
    // Without write access the answer is No at once and no box appears. With the first group back,
    // the same call on the same modified file does ask, so the right alone makes the difference.
    EXPECT_EQ(file->AskSave(2), IDNO);
    EXPECT_TRUE(MessageCapture::asked.empty());
    ASSERT_EQ(AccessSetActive(defaultGroup.c_str()), 1);
    MessageCapture::answers = {IDCANCEL};
    EXPECT_EQ(file->AskSave(2), IDCANCEL);
    EXPECT_EQ(MessageCapture::Keys(), std::vector<std::string>{"MB_SAVE_DLG_YNC"});
}

TEST_F(FileObjTest, AFileHeldByTheApiKeepsItselfAndLogsTheAbortedClose) {
    Store("profiles\\hill");
    CFileObj* file = files.FileOpen("profiles\\hill", 1, nullptr);
    ASSERT_NE(file, nullptr);
    file->ApiRefCount() = 1;
    // The reference count of 1 keeps the file object, but its view is still closed. That is why
    // the log holds both the abort note and the CloseView entry.
    EXPECT_EQ(file->CloseView(0), 0);
    EXPECT_EQ(files.FindOpenFile("profiles\\hill"), file);
    std::string log = CommandLog();
    EXPECT_NE(log.find("<!-- 'CloseView' aborted: file 'profiles\\hill' is in use by the Orvix API with refcount='1'. -->"),
              std::string::npos);
    EXPECT_NE(log.find("name='CloseView' file='profiles\\hill' />"), std::string::npos);  // the view went all the same
    // The flag closes the file despite the count, which is still 1; the pointer must not be used
    // after this.
    EXPECT_EQ(file->CloseView(CV_IGNORE_API), 1);
    EXPECT_EQ(files.FindOpenFile("profiles\\hill"), nullptr);
}

TEST_F(FileObjTest, KeepRulesOfCloseView) {
    Store("profiles\\hill");
    CFileObj* file = files.FileOpen("profiles\\hill", 1, nullptr);
    // The flag alone keeps a file that nothing refers to and that would otherwise close.
    EXPECT_EQ(file->CloseView(CV_KEEP_OPEN), 0);
    file->SetTemporary(true);
    EXPECT_EQ(file->CloseView(0), 0);  // a temporary file needs 0x8
    EXPECT_EQ(files.FindOpenFile("profiles\\hill"), file);
    EXPECT_EQ(file->CloseView(CV_CLOSE_TEMPORARY), 1);
    EXPECT_EQ(files.FindOpenFile("profiles\\hill"), nullptr);

    CFileObj* model = files.FileOpen("weathers\\x", 1, nullptr);  // unique, but closable
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->CloseView(0), 1);
}

TEST_F(FileObjTest, AModifiedFileThatOthersReferToIsReloadedInsteadOfClosed) {
    Store("soils\\clay");
    Store("profiles\\hill");
    CFileObj* soil = files.FileOpen("soils\\clay", 1, nullptr);
    CFileObj* hill = files.FileOpen("profiles\\hill", 1, nullptr);
    ASSERT_NE(soil, nullptr);
    ASSERT_NE(hill, nullptr);
    // The pointer attribute is entered as a referrer by hand, so the soil counts as referenced
    // without hill's record naming it.
    CAttr* pointer = CatalogCore::Attr(hill, "PROFILE_SOIL");
    soil->Referrers().Add(pointer);
    soil->SetModified(1);
    EXPECT_FALSE(soil->IsUnreferenced());

    // The answer is 1 although a file of that name is still open: the old object was deleted and a
    // new one read from the record. The soil pointer is therefore dead, and the file is looked up
    // again by name.
    EXPECT_EQ(soil->CloseView(0), 1);
    CFileObj* reloaded = files.FindOpenFile("soils\\clay");
    ASSERT_NE(reloaded, nullptr);
    EXPECT_EQ(reloaded->GetModified(), 0);
    EXPECT_FALSE(reloaded->IsNeverStored());
    EXPECT_NE(CommandLog().find("name='DeleteFile' file='soils\\clay' />"), std::string::npos);

    // Upward pointers do not keep a file: only they refer to it, so it is unreferenced.
    reloaded->Referrers().Add(pointer);
    // One referrer in all and one of them upward leaves none that counts, so the file is
    // unreferenced.
    reloaded->UpwardReferrers() = 1;
    EXPECT_TRUE(reloaded->IsUnreferenced());
    // The entry made by hand is taken out again, together with its upward count, so that closing
    // the files does not meet a reference no pointer holds.
    reloaded->Referrers().RemoveAll();
    reloaded->UpwardReferrers() = 0;
}

TEST_F(FileObjTest, BeforeAReloadTheOtherFilesResolveWhatTheirPointersReach) {
    Store("soils\\clay");
    Store("soils\\sand");
    Store("profiles\\hill", "<Obj>\n<ObR><Name>PROFILE_SOILS</Name><Dims>2</Dims><Data>'clay' 'sand'</Data>"
                             "<Type>SOIL</Type></ObR>\n</Obj>\n");
    CFileObj* hill = files.FileOpen("profiles\\hill", 1, nullptr);
    ASSERT_NE(hill, nullptr);
    auto* soils = dynamic_cast<CPtrAttr*>(hill->GetAttr("PROFILE_SOILS", GA_CREATE | GA_BOUND));
    ASSERT_NE(soils, nullptr);
    // Asking for entry 0 opens clay and leaves entry 1 unresolved. The two checks after it confirm
    // that starting point, since the test is about who resolves sand.
    CSubObj* clay = soils->GetObj(0);
    ASSERT_NE(clay, nullptr);
    ASSERT_EQ(files.FindOpenFile("soils\\sand"), nullptr) << "entries are resolved when asked for";
    ASSERT_EQ(soils->EntryObjs()[1], nullptr);
    hill->ApiRefCount() = 1;  // in use, so the reload's closing pass keeps it

    clay->SetModified(1);
    // The entry comes back as a sub-object, but a soil is a file of its own, so the cast is valid.
    // The reload replaces it, and clay must not be used afterwards.
    EXPECT_EQ(static_cast<CFileObj*>(clay)->CloseView(0), 1);
    CFileObj* sand = files.FindOpenFile("soils\\sand");
    ASSERT_NE(sand, nullptr) << "the hill's walk resolved its other entry before the soil closed";
    EXPECT_EQ(soils->EntryObjs()[1], sand);
    EXPECT_NE(files.FindOpenFile("soils\\clay"), nullptr);
    hill->ApiRefCount() = 0;
}

TEST_F(FileObjTest, AClosedSlopeLeavesNoReaderOnTheCellAndSimulationValuesOfOthers) {
    Store("weathers\\w");
    CFileObj* weather = files.FileOpen("weathers\\w", 1, nullptr);
    ASSERT_NE(weather, nullptr);
    // Set before the sum is first asked for, because the function reads the weather file through
    // this global.
    g_weather = weather;
    CFileObj* slope = files.FileOpen("profiles\\cells", 0x4001, nullptr);
    ASSERT_NE(slope, nullptr);
    // Asking for the value runs the function, which reads the three weather values and becomes
    // their dependent. The lookups that follow find the attributes because of this step.
    CatalogCore::Attr(slope, "PROFILE_CELL_SUM");
    CAttr* cell = weather->FindOwnAttr("CELL_RAIN");
    CAttr* sim = weather->FindOwnAttr("SIM_DAYS");
    CAttr* plain = weather->FindOwnAttr("RAIN_TOTAL");
    ASSERT_TRUE(cell && sim && plain);
    ASSERT_EQ(cell->Dependents().GetCount(), 1);

    files.DeleteFile(slope, 2);
    // The global would otherwise still point to this test's weather file in a later test.
    g_weather = nullptr;
    for (CAttr* input : {cell, sim, plain}) EXPECT_TRUE(input->Dependents().IsEmpty()) << input->GetName();
    // A changed value queues the functions that depend on it. With the slope gone the queue must
    // stay empty, or a task would run for a deleted object.
    EXPECT_EQ(cell->SetFloat(3, 0, 0, kVariantInterval, ""), 1);
    cell->AddParamsDepFnsToList(1, 0);
    EXPECT_TRUE(catalog.QueuedFns().empty()) << "no task for the slope's function";
}

TEST_F(FileObjTest, AModifiedNeverStoredFileThatOthersReferToIsOfferedNotReloaded) {
    Store("profiles\\hill");
    CFileObj* fresh = files.FileOpen("soils\\fresh", 0x4001, nullptr);
    CFileObj* hill = files.FileOpen("profiles\\hill", 1, nullptr);
    ASSERT_NE(fresh, nullptr);
    ASSERT_NE(hill, nullptr);
    CAttr* pointer = CatalogCore::Attr(hill, "PROFILE_SOIL");
    fresh->Referrers().Add(pointer);
    fresh->SetModified(1);

    // There is no record to reload from, so the user is asked instead. No gives 0 and keeps the
    // changes, because the other file still refers to this object.
    MessageCapture::answers = {IDNO};
    EXPECT_EQ(fresh->CloseView(0), 0);
    EXPECT_EQ(MessageCapture::Keys(), std::vector<std::string>{"MB_SAVE_DLG_YN"});
    EXPECT_EQ(files.FindOpenFile("soils\\fresh"), fresh) << "kept open with its changes";
    EXPECT_EQ(fresh->GetModified(), 1);

    // Yes writes the record, yet the answer is again 0: saving does not remove the referrer, which
    // alone now holds the file open.
    MessageCapture::answers = {IDYES};
    EXPECT_EQ(fresh->CloseView(0), 0);
    EXPECT_EQ(files.FindOpenFile("soils\\fresh"), fresh) << "saved, and still referred to";
    EXPECT_FALSE(fresh->IsNeverStored());
    EXPECT_EQ(store->Data("soils\\fresh").find("<Obj>"), 2u);
    fresh->Referrers().RemoveAll();
}

TEST_F(FileObjTest, ReferencedCacheStoresOnlyPlainAnswers) {
    Store("profiles\\hill");
    CFileObj* file = files.FileOpen("profiles\\hill", 1, nullptr);
    CAttr* attr = CatalogCore::Attr(file, "PROFILE_NAME");
    // -1 means that no answer is cached, which keeps it apart from the real answers 0 and 1.
    EXPECT_EQ(file->CachedReferenced(attr, 4), -1);
    EXPECT_EQ(file->CacheReferenced(attr, 4, 1), 1);
    EXPECT_EQ(file->CachedReferenced(attr, 4), 1);
    EXPECT_EQ(file->CachedReferenced(attr, 6), -1);  // other flags: not from the cache
    EXPECT_EQ(file->CacheReferenced(attr, 6, 0), 1);  // ...and their answer replaces the entry
    EXPECT_EQ(file->CachedReferenced(attr, 4), -1);
    EXPECT_EQ(file->CachedReferenced(attr, 6), 0);
    // An answer of 2 and flags of 5 are both refused with 0, and a refused call leaves the present
    // entry alone: the answer for flags 6 is still there afterwards.
    EXPECT_EQ(file->CacheReferenced(attr, 4, 2), 0);
    EXPECT_EQ(file->CacheReferenced(attr, 5, 1), 0);
    EXPECT_EQ(file->CachedReferenced(attr, 6), 0);
    // A null attribute empties the cache, so the answer that was just found for flags 6 is gone.
    EXPECT_EQ(file->CacheReferenced(nullptr, 0, 0), 1);
    EXPECT_EQ(file->CachedReferenced(attr, 6), -1);
}

TEST_F(FileObjTest, SaveWritesTheRecordAndClearsTheFileState) {
    CFileObj* file = files.FileOpen("profiles\\fresh", 0x4001, nullptr);
    file->SetModified(1);
    EXPECT_TRUE(file->Save("profiles\\fresh", 3));
    EXPECT_EQ(file->GetModified(), 0);
    EXPECT_FALSE(file->IsNeverStored());
    EXPECT_EQ(store->Data("profiles\\fresh").find("<Obj>"), 2u);

    MessageCapture::asked.clear();
    // The name's folder has to match the file's type; a slope is refused under soils before
    // anything is written.
    EXPECT_FALSE(files.SaveFile(file, "soils\\fresh", 3));  // never into another type's folder
    EXPECT_EQ(MessageCapture::Keys(), std::vector<std::string>{"ERR_FILE_WRONG_TABLE"});
    CFileObj* scratch = files.FileOpen("scratch\\pad", 1, nullptr);
    EXPECT_FALSE(files.SaveFile(scratch, "scratch\\pad", 0x43));
    EXPECT_EQ(MessageCapture::asked.back().text, "ERR_FILE_NOSAVE_OBJ");
    EXPECT_EQ(MessageCapture::asked.back().options, 0x11);
    // Read-only is set on the open store, so the save that worked at the start of the test now
    // fails with a warning.
    store->SetReadOnly(true);
    EXPECT_FALSE(file->Save("profiles\\fresh", 3));
    EXPECT_EQ(MessageCapture::asked.back().text, "WRN_DB_READONLY");
}

TEST_F(FileObjTest, SaveAsLoggedSavesUnderTheChosenNameAndClearsTheFlags) {
    Store("profiles\\hill");
    CFileObj* file = files.FileOpen("profiles\\hill", 1, nullptr);
    // Both marks are set beforehand so that the save has something to clear.
    file->SetTemporary(true);
    file->SetClone(true);
    dialogAnswers = {"profiles\\north\\ridge"};
    EXPECT_TRUE(file->SaveAsLogged(0x1 | 0x10));
    EXPECT_FALSE(file->IsTemporary());
    EXPECT_FALSE(file->IsClone());
    EXPECT_FALSE(file->IsNeverStored());
    EXPECT_EQ(file->GetFullName(), "profiles\\north\\ridge");
    EXPECT_EQ(files.FindOpenFile("profiles\\north\\ridge"), file);
    EXPECT_TRUE(store->HasObject("profiles\\north\\ridge"));
    EXPECT_FALSE(store->HasObject("profiles\\hill"));  // 0x10 made it a move
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].kind, DbDialogRequest::SAVE);
    EXPECT_EQ(dialogs[0].startFolder, "profiles");  // the stored name's parent
    // The dialog started in the parent of the old name, while the folder remembered for next time
    // is the parent of the chosen one: profiles\north\ridge gives profiles\north.
    EXPECT_EQ(filesystest::g_registry["LastDir\\profiles"], "profiles\\north");

    dialogAnswers = {""};
    EXPECT_FALSE(file->SaveAsLogged(0));  // cancelled
}

TEST_F(FileObjTest, TheHandleCheckRefusesForeignAndOverusedFiles) {
    Store("profiles\\hill");
    CFileObj* file = files.FileOpen("profiles\\hill", 1, nullptr);
    EXPECT_EQ(OrvixFileIsValid(file), 1);
    // The limit itself is still accepted; the first refused count is one above it.
    file->ApiRefCount() = kMaxApiRefCount;
    EXPECT_EQ(OrvixFileIsValid(file), 1);
    file->ApiRefCount() = kMaxApiRefCount + 1;
    EXPECT_EQ(OrvixFileIsValid(file), 0);
    file->ApiRefCount() = 0;
    // The version is checked apart from the count: with the count back at 0 this value alone makes
    // the file invalid, and the next one makes it valid again.
    file->SetDataScienceVersion(19931231);
    EXPECT_EQ(OrvixFileIsValid(file), 0);
    file->SetDataScienceVersion(20231213);
    EXPECT_EQ(OrvixFileIsValid(file), 1);
    EXPECT_EQ(OrvixFileIsValid(nullptr), 0);
    // The address of a plain int has none of a file's fields, so the check has to compare
    // addresses with the registered files before it reads anything.
    int notAFile = 0;
    EXPECT_EQ(OrvixFileIsValid(reinterpret_cast<CFileObj*>(&notAFile)), 0);  // never followed
    // Opened with 0, the file is a separate object that is not registered, even though a file of
    // the same name is open. The test therefore owns it and deletes it itself.
    CFileObj* loose = files.FileOpen("profiles\\hill", 0, nullptr);
    EXPECT_EQ(OrvixFileIsValid(loose), 0);  // not registered
    delete loose;
}
