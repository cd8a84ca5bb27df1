// The folder store: store paths mapped to files below the root (names with '/', folders with
// '/', files found ignoring case), paths that would leave the root refused, a missing file
// read as empty, existence, counts, the layout of a new folder database, the properties kept
// in memory, and every change refused.
#include "framework/database/folder_store.h"

#include <gtest/gtest.h>

#include <string>

#include "framework/database/db_system.h"
#include "framework/util/disk_file.h"
#include "tests/support/message_capture.h"
#include "tests/support/test_env.h"

using testenv::MessageCapture;

namespace {

/// A folder database: climates\USA\Iowa, climates\USA\a_b (the object a/b), soils\Clay in
/// upper case, and a file beside the root that no path may reach.
struct FolderStoreTest : ::testing::Test {
    // Constructed before SetUp runs, so messages raised while the store is being made are captured
    // too.
    MessageCapture messages;
    std::string root;
    QuelmStorePtr store;

    void SetUp() override {
        const std::string base = testenv::MakeDir("folder_store");
        root = base + "/db";
        // Written with CR LF line ends, while the read test expects LF alone; this is the file
        // that shows the conversion.
        testenv::WriteFile("folder_store/db/climates/USA/Iowa.xml", "<Climate>\r\n<name>Iowa</name>\r\n</Climate>");
        testenv::WriteFile("folder_store/db/climates/USA/a_b.xml", "<Climate/>");
        // Both folder and file are in upper case, extension included, so a lookup of soils and
        // clay succeeds on a case-sensitive file system only if every part is matched ignoring
        // case.
        testenv::WriteFile("folder_store/db/SOILS/CLAY.XML", "<Soil/>");
        testenv::WriteFile("folder_store/db/climates/USA/notes.txt", "not an object");
        testenv::MakeDir("folder_store/db/climates/USA/Counties");
        // Lies one level above the store's root and has the extension of an object. If a path such
        // as ..\secret were let through, the read would find real content instead of failing.
        testenv::WriteFile("folder_store/secret.xml", "<Secret/>");
        store.reset(QuelmCreateDataStore(root, "file", nullptr));
        ASSERT_NE(store, nullptr);
    }
};

}  // namespace

// Works on text alone: R stands in for the root and nothing is looked up on disk. The expected
// paths use '\' throughout, and an object gets .xml added while a folder does not. An empty result
// means refused.
TEST(FolderStorePaths, StorePathsMapBelowTheRoot) {
    struct Case {
        const char* path;
        bool object;
        const char* disk;
    } cases[] = {
        {"climates\\USA\\Iowa", true, "R\\climates\\USA\\Iowa.xml"},
        {"climates\\USA", false, "R\\climates\\USA"},
        {"climates\\USA\\a/b", true, "R\\climates\\USA\\a_b.xml"},  // '/' of a name is '_'
        {"climates/USA\\Iowa", true, "R\\climates\\USA\\Iowa.xml"},  // '/' of a folder nests
        {"\\climates\\USA\\Iowa", true, "R\\\\climates\\USA\\Iowa.xml"},
        {"Iowa", true, "R\\\\Iowa.xml"},  // an empty folder still comes before the name
        {"", false, "R\\"},  // the root itself
        // Paths that would leave the root, or name nothing, are refused.
        {"climates\\..\\..\\secret", true, ""},
        {"..\\secret", true, ""},
        {"climates\\USA\\..", true, ""},
        {"climates/../..\\secret", true, ""},
        {"climates\\.\\USA\\Iowa", true, ""},
        {"climates\\\\USA\\Iowa", true, ""},
        {"\\\\etc\\passwd", true, ""},
        {"climates\\USA\\..", false, ""},
        {"climates\\USA\\", false, "R\\climates\\USA"},  // a trailing '\' names the folder
    };
    // One leading '\' is accepted and simply leaves a doubled separator after the root, but two
    // leave an empty part between them and are refused. The same holds for an empty part in the
    // middle, and for '.' and '..' in either kind of separator.
    for (const Case& c : cases)
        EXPECT_EQ(StoreFolderFilePath(c.path, c.object, "R"), c.disk) << c.path;
    // The explicit length keeps the zero byte at index 11 in the string. Built from the literal
    // alone it would end after "climates\Io" and map like any ordinary path.
    EXPECT_EQ(StoreFolderFilePath(std::string("climates\\Io\0wa", 13), true, "R"), "");
    // The two arguments treat '/' differently: in the folder it separates levels and becomes '\',
    // in the name it is part of the text and becomes '_'. An empty name adds no trailing
    // separator.
    EXPECT_EQ(StoreFolderFilePathJoin("climates/USA", "a/b"), "climates\\USA\\a_b");
    EXPECT_EQ(StoreFolderFilePathJoin("climates\\USA", ""), "climates\\USA");
}

TEST_F(FolderStoreTest, FromTheFactoryOpenAndReadOnly) {
    EXPECT_STREQ(store->GetTypeName(), "file");
    EXPECT_TRUE(store->IsOpen());
    EXPECT_TRUE(store->IsReadOnly());
    EXPECT_FALSE(store->IsLocked());
    EXPECT_EQ(store->GetLocation(), root);
}

TEST_F(FolderStoreTest, ReadsObjectsIgnoringCaseAndAMissingFileAsEmpty) {
    // Filled beforehand so that a read which appends, or leaves the buffer alone, is noticed. The
    // missing Ohio at the end likewise has to empty a buffer still holding the record read before
    // it, and it counts as success.
    std::string data = "left over";
    ASSERT_TRUE(store->ReadData("Iowa", "climates\\USA", data));
    EXPECT_EQ(data, "<Climate>\n<name>Iowa</name>\n</Climate>");
    ASSERT_TRUE(store->ReadData("clay", "soils", data));
    EXPECT_EQ(data, "<Soil/>");
    ASSERT_TRUE(store->ReadData("a/b", "climates/USA", data));
    EXPECT_EQ(data, "<Climate/>");
    ASSERT_TRUE(store->ReadData("Ohio", "climates\\USA", data));
    EXPECT_EQ(data, "");
}

TEST_F(FolderStoreTest, APathThatWouldLeaveTheRootIsRefused) {
    std::string data;
    for (const auto& [name, folder] : std::initializer_list<std::pair<const char*, const char*>>{
             {"secret", ".."},
             {"secret", "climates\\..\\.."},
             {"..", "climates"},
             {"secret", "climates/../.."},
             {"Iowa", "\\\\climates\\USA"},
         }) {
        // Set again on each pass, since a refusal has to leave the buffer as it was. That is how a
        // caller can tell a refused path, false with the data kept, from a missing file, true with
        // the data emptied.
        data = "unchanged";
        EXPECT_FALSE(store->ReadData(name, folder, data)) << folder << "\\" << name;
        EXPECT_EQ(data, "unchanged");
        EXPECT_FALSE(store->Exists(folder, name, 1)) << folder << "\\" << name;
    }
    // Kind 0 asks for a folder. The parent of climates does exist on disk, so false here comes
    // from refusing the path and not from finding nothing.
    EXPECT_FALSE(store->Exists("climates", "..", 0));
    EXPECT_EQ(store->CountInFolder("..", "climates", false), 0);
}

// Kind 1 looks for an object's .xml file and kind 0 for a folder. Counties is there only as a
// folder and Iowa only as a file, so each is found under one kind and not under the other.
TEST_F(FolderStoreTest, ExistsTellsObjectsFromFolders) {
    struct Case {
        const char* folder;
        const char* name;
        int kind;
        bool exists;
    } cases[] = {
        {"climates\\USA", "Iowa", 1, true},   {"climates\\USA", "iowa", 1, true},
        {"climates\\USA", "Ohio", 1, false},  {"climates\\USA", "Counties", 1, false},
        {"climates\\USA", "Counties", 0, true}, {"climates", "USA", 0, true},
        {"climates\\USA", "Iowa", 0, false},  {"soils", "Clay", 1, true},
        {"climates\\USA", "a/b", 1, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(store->Exists(c.folder, c.name, c.kind), c.exists) << c.folder << "\\" << c.name << " " << c.kind;
}

TEST_F(FolderStoreTest, CountsTheObjectFilesOfAFolderOnly) {
    EXPECT_EQ(store->CountInFolder("climates\\USA", "climates", true), 2);  // not notes.txt, not Counties
    EXPECT_EQ(store->CountInFolder("climates", "climates", true), 0);       // sub-folders are not counted
    // The one file counted is SOILS/CLAY.XML, so folder and extension are both matched ignoring
    // case. A type without a folder counts 0 and is no error.
    EXPECT_EQ(store->CountTable("soils"), 1);
    EXPECT_EQ(store->CountTable("managements"), 0);
}

TEST_F(FolderStoreTest, CreateDatabaseLaysOutTheTypeFolders) {
    // The parent folder new doesn't exist yet, so each missing level has to be made. The names
    // ".." and "" in the type list are passed over without failing the call.
    const std::string location = testenv::MakeDir("folder_store_new") + "/new/db";
    EXPECT_TRUE(store->CreateDatabase(location, {"climates", "soils", "..", ""}));
    for (const char* folder : {"/new", "/new/db", "/new/db/climates", "/new/db/soils"})
        EXPECT_TRUE(DiskFileIsFolder((testenv::Root() + "/folder_store_new" + folder).c_str())) << folder;
    // An ordinary file stands where a parent folder is needed, so the folder below it can't be
    // made and the call has to report failure.
    const std::string blocked = testenv::WriteFile("folder_store_new/file", "");
    EXPECT_FALSE(store->CreateDatabase(blocked + "/db", {"climates"}));
}

// SetInfo returns the value it replaced: nothing the first time, then E2 when E2_VOSK takes its
// place. A second store on the same root starts without the property, which shows that nothing was
// written to the folder.
TEST_F(FolderStoreTest, PropertiesLiveInMemoryOnly) {
    EXPECT_TRUE(store->HasDbInfo());
    EXPECT_EQ(store->GetInfo("filter"), std::nullopt);
    EXPECT_EQ(store->SetInfo("filter", "E2"), std::nullopt);
    EXPECT_EQ(store->SetInfo("filter", "E2_VOSK"), "E2");
    EXPECT_EQ(store->GetInfo("filter"), "E2_VOSK");
    EXPECT_EQ(store->GetInfo(nullptr), std::nullopt);
    store.reset(QuelmCreateDataStore(root, "file", nullptr));
    EXPECT_EQ(store->GetInfo("filter"), std::nullopt);
}

// Adding a type again succeeds without a second entry, so the count stays 1. The two lookups
// differ: IsTypeKnown wants the exact spelling, while FindType finds CLIMATES at index 0.
TEST_F(FolderStoreTest, KnownTypesAreExactTheTypeTableIgnoresCase) {
    EXPECT_FALSE(store->IsTypeKnown("climates"));
    EXPECT_TRUE(store->AddType("climates"));
    EXPECT_TRUE(store->AddType("climates"));
    EXPECT_TRUE(store->IsTypeKnown("climates"));
    EXPECT_FALSE(store->IsTypeKnown("Climates"));
    EXPECT_EQ(store->TypeCount(), 1);
    EXPECT_EQ(store->FindType("CLIMATES"), 0);
}

TEST_F(FolderStoreTest, EveryChangeIsRefusedAndTheFilesStay) {
    const std::string iowa = root + "/climates/USA/Iowa.xml";
    const std::string before = testenv::ReadFile(iowa);
    DbUserInfo user{"me", "E2", "RWCD", "2024-01-01 00:00:00"};
    EXPECT_FALSE(store->SaveData("Iowa", "climates\\USA", "<Changed/>"));
    EXPECT_FALSE(store->InsertRecord("Ohio", "climates\\USA", "<Climate/>", user));
    EXPECT_FALSE(store->Delete("Iowa", "climates\\USA"));
    // An empty name addresses the whole folder, so this would remove every climate if the store
    // took changes.
    EXPECT_FALSE(store->Delete("", "climates"));
    EXPECT_FALSE(store->Move("Iowa", "climates\\USA", "Ohio", "climates\\USA"));
    EXPECT_FALSE(store->Rename("Iowa", "climates\\USA", "Ohio"));
    EXPECT_FALSE(store->RenameFolder("climates\\USA", "climates\\US"));
    EXPECT_FALSE(store->CanWrite("climates"));
    EXPECT_FALSE(store->SetUserInfo("climates\\USA\\Iowa", user));
    EXPECT_EQ(testenv::ReadFile(iowa), before);
    EXPECT_FALSE(DiskFileExists((root + "/climates/USA/Ohio.xml").c_str()));
    // Succeeds and does nothing.
    EXPECT_TRUE(store->CreateObject("climates\\USA\\Ohio", "<Climate/>", true, user.owner.c_str(), nullptr,
                                    nullptr, nullptr));
    EXPECT_FALSE(DiskFileExists((root + "/climates/USA/Ohio.xml").c_str()));
    EXPECT_TRUE(messages.asked.empty());
}

TEST_F(FolderStoreTest, OwnerInformationIsNoneWithTheCurrentTime) {
    // The fields are filled beforehand to show that they are cleared even though the call returns
    // false. The date is the exception: it gets the current time, so only its length can be
    // compared, 22 characters, which calls for two-digit months, days and hours.
    DbUserInfo info{"me", "E2", "RWCD", ""};
    EXPECT_FALSE(store->GetOwnerInfo("Iowa", "climates\\USA", info));
    EXPECT_EQ(info.owner, "");
    EXPECT_EQ(info.group, "");
    EXPECT_EQ(info.perms, "");
    EXPECT_EQ(info.date.size(), std::string("12/16/2026 11:05:00 PM").size()) << info.date;
}

// Beginning and ending a listing succeed so that a caller's usual sequence runs through, while the
// calls between them yield nothing, even for folders that hold objects.
TEST_F(FolderStoreTest, ListingsAreEmpty) {
    EXPECT_TRUE(store->BeginListing());
    EXPECT_FALSE(store->ListFolder("climates", "climates\\USA", nullptr));
    EXPECT_EQ(store->ListCount(), 0);
    EXPECT_EQ(store->NextListed(nullptr), nullptr);
    EXPECT_TRUE(store->EndListing());
    EXPECT_FALSE(store->ListTable("climates"));
    EXPECT_FALSE(store->ListFolders());
    EXPECT_EQ(store->Find("climates\\USA\\Iowa", kFindRecord), nullptr);
}

TEST(FolderStoreOpen, ALocationWithoutAKnownExtensionOpensAsAFolderDatabase) {
    MessageCapture messages;
    COrvixCore* const anyCore = reinterpret_cast<COrvixCore*>(0x1);
    const std::string root = testenv::MakeDir("folder_store_open");
    testenv::WriteFile("folder_store_open/climates/Iowa.xml", "<Climate/>");
    for (const std::string& location : {root, "file://" + root}) {
        CDbSystem* db = DbSysOpenDatabase(anyCore, location.c_str(), DB_OPEN_READ);
        ASSERT_NE(db, nullptr) << location;
        EXPECT_STREQ(db->store->GetTypeName(), "file");
        EXPECT_EQ(db->store->GetLocation(), root);
        std::string data;
        EXPECT_TRUE(db->store->ReadData("Iowa", "climates", data));
        EXPECT_EQ(data, "<Climate/>");
        db->Delete();
    }
    // There is no fixture here to do this, so the test itself clears the database system's state
    // for whatever runs next.
    DbSysReset();
}
