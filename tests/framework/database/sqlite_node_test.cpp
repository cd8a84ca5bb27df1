// The SQLite store's node tree: the folders made at opening, children in their order with the
// placeholder dropped, the node chain of a stored object made once, paths and names, loading
// and saving through a node, the obsolete-encodings flag, the events of new nodes, adoption,
// and the database's path check and free names.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "framework/database/db_system.h"
#include "framework/database/sqlite_node.h"
#include "framework/database/sqlite_store.h"
#include "tests/framework/database/sqlite_fixture.h"
#include "tests/support/message_capture.h"
#include "tests/support/test_env.h"

using testenv::MessageCapture;

namespace {

// Adds a helper for child names to the shared climates fixture, which supplies the open store, the
// writer and the Sql call that these tests use.
struct SqliteNodeTest : testenv::SqliteClimatesTest {
    // Keeps the order of GetChildren, so one comparison checks both which children there are and
    // how they are sorted.
    static std::vector<std::string> Children(QuelmNode* node) {
        std::vector<std::string> names;
        for (int i = 0; i < node->ChildCount(); ++i) names.emplace_back(node->GetChildren()[i]->GetName());
        return names;
    }
};

// Reads the data as a single string, which fits the events 5 and 6 recorded here. It would not fit
// an event that carries an old and a new path.
void Record(CDbSystem*, int event, const void* data, void* events) {
    static_cast<std::vector<std::string>*>(events)->push_back(std::to_string(event) + " " +
                                                              static_cast<const char*>(data));
}

}  // namespace

// Builds one folder step by step to show where AddChild puts each kind of child. Folders are kept
// sorted in front, objects follow in the order they came, and a name that differs only in case
// returns the existing child.
TEST_F(SqliteNodeTest, FoldersInByteOrderObjectsInArrivalAndThePlaceholderGoes) {
    QuelmNode* usa = store.GetNodeCreate("climates\\USA", 0, 0);
    ASSERT_NE(usa, nullptr);
    // A child named DIR only holds the place in an empty folder. It has to vanish once a real
    // child arrives, or it would appear in the list below.
    ASSERT_NE(usa->AddChild("DIR", 0, 0), nullptr);
    for (const char* name : {"b", "a"}) ASSERT_NE(usa->AddChild(name, 0, 0), nullptr);
    EXPECT_EQ(Children(usa), (std::vector<std::string>{"a", "b"}))
        << "the placeholder went with the first child";
    for (const char* name : {"z", "m"}) ASSERT_NE(usa->AddChild(name, NODE_OBJECT, 0), nullptr);
    ASSERT_NE(usa->AddChild("c", 0, 0), nullptr);
    ASSERT_NE(usa->AddChild("B", 0, 0), nullptr);
    // c was added after z and m but stands before them, because folders come ahead of objects. The
    // objects keep the order z, m and are not sorted.
    EXPECT_EQ(Children(usa), (std::vector<std::string>{"a", "b", "c", "z", "m"})) << "B is the child b";
    EXPECT_EQ(store.GetNodeCreate("climates\\USA\\z", 0, 0), nullptr) << "z is an object, not a folder";
    // Asking again with the right type gives the existing node instead of a second one, and
    // FindChild reaches it ignoring case.
    EXPECT_EQ(store.GetNodeCreate("climates\\USA\\z", NODE_OBJECT, 0), usa->FindChild("Z"));

    QuelmNode* root = usa->GetRoot();
    EXPECT_STREQ(root->GetName(), "\\");
    EXPECT_STREQ(root->GetFullPath(), "\\");
    EXPECT_EQ(root->GetParent(), nullptr);
    EXPECT_EQ(root->FindNode("\\climates\\usa"), usa);
    EXPECT_STREQ(usa->GetType(), "climates");
}

// Goes through the life of a stored object's node: found from its row, loaded, changed, saved and
// unloaded. Each step needs the one before it, since SetData is refused until Load has run.
TEST_F(SqliteNodeTest, AStoredObjectGetsItsNodeChainOnce) {
    // Inserted after the store was opened, so no node for Iowa or Story exists yet. The first
    // GetNode has to build the folder chain as well as the object.
    Sql("INSERT INTO climates (path, name, data, owner, prot) VALUES "
        "('climates\\USA\\Iowa', 'Story', '<Obj/>', 'ann', 'RW');");
    QuelmNode* story = store.GetNode("climates\\USA\\Iowa\\Story");
    ASSERT_NE(story, nullptr);
    EXPECT_EQ(store.GetNode("\\CLIMATES\\usa\\iowa\\story"), story) << "the second find is the same node";
    // A path without a record returns null instead of leaving a node for an object that doesn't
    // exist.
    EXPECT_EQ(store.GetNode("climates\\USA\\Iowa\\Ames"), nullptr);
    EXPECT_TRUE(story->IsObject());
    EXPECT_STREQ(story->GetName(), "Story");
    EXPECT_STREQ(story->GetFullPath(), "\\climates\\USA\\Iowa\\Story");
    // For an object this is the folder that holds it, and for a folder it is the folder itself.
    // Unlike GetFullPath, it has no leading backslash.
    EXPECT_STREQ(story->GetFolderPath(nullptr), "climates\\USA\\Iowa");
    QuelmNode* iowa = story->GetParent();
    ASSERT_NE(iowa, nullptr);
    EXPECT_TRUE(iowa->IsFolder());
    EXPECT_STREQ(iowa->GetFolderPath(nullptr), "climates\\USA\\Iowa");
    EXPECT_EQ(story->Release(), 1);
    EXPECT_EQ(store.GetNode("climates\\USA\\Iowa\\Story"), story) << "a released node stays in the tree";

    EXPECT_EQ(story->GetData(), nullptr);
    EXPECT_FALSE(story->SetData("<Obj>changed</Obj>")) << "nothing is loaded";
    ASSERT_TRUE(story->Load());
    EXPECT_STREQ(story->GetData(), "<Obj/>");
    DbUserInfo info;
    ASSERT_TRUE(story->GetOwnerInfo(info));
    EXPECT_EQ(info.owner, "ann");
    // The row's prot is 'RW', two characters long, and a value that short is reported as no
    // permissions at all.
    EXPECT_EQ(info.perms, "") << "under 4 characters";
    EXPECT_FALSE(iowa->GetOwnerInfo(info)) << "a folder has none";

    ASSERT_TRUE(story->SetData("<Obj>changed</Obj>"));
    EXPECT_TRUE(story->Close(3)) << "saved without the access checks: this fixture has no profiles";
    EXPECT_EQ(story->GetData(), nullptr) << "closing with flag 1 unloads";
    EXPECT_EQ(testenv::SqliteRows(store.GetSqlHandle(), "SELECT data FROM climates"),
              std::vector<std::string>{"<Obj>changed</Obj>"});
    EXPECT_NE(story->GetDate(), nullptr);
    EXPECT_EQ(iowa->GetDate(), nullptr);
}

// A new node has no record behind it, so Load fails. Its data can be set straight away, whereas a
// stored node must be loaded first.
TEST_F(SqliteNodeTest, ANewNodeTakesDataButIsNeitherLoadedNorSaved) {
    QuelmNode* fresh = store.GetNodeCreate("climates\\new\\one", NODE_OBJECT, NODE_ADD_NEW);
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(fresh->IsNew());
    EXPECT_TRUE(fresh->GetParent()->IsNew()) << "its new folder too";
    EXPECT_FALSE(fresh->Load());
    EXPECT_TRUE(fresh->SetData("<Obj/>"));
    EXPECT_STREQ(fresh->GetData(), "<Obj/>");
}

// The underscore is stored in node names as &und;, so a_b becomes a&und;b. Having to encode a path
// that came in plain is what turns the store's flag on.
TEST_F(SqliteNodeTest, AnUnencodedPathIsEncodedAndMarksTheStore) {
    EXPECT_FALSE(store.HasObsoleteEncodings());
    QuelmNode* node = store.GetNodeCreate("climates\\a_b", 0, 0);
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(node->GetName(), "a&und;b");
    EXPECT_TRUE(store.HasObsoleteEncodings());
    EXPECT_EQ(store.GetNode("climates\\a_b"), node) << "a find encodes the path first";
}

// Watches the number and path reported for children added with a last argument of 1. A child of a
// folder is reported as 6, whether it is a folder itself (USA) or an object (Iowa), and a child of
// an object as 5.
TEST_F(SqliteNodeTest, NewChildrenFireTheirEvents) {
    // The store belongs to the fixture, so it is attached to the writer only for the calls that
    // should fire events and taken off again before the test ends.
    writer.db->store = &store;
    std::vector<std::string> events;
    writer.db->SetCallback(Record, 0xFF, &events);
    QuelmNode* usa = store.GetNodeCreate("climates\\USA", 0, 1);
    ASSERT_NE(usa, nullptr);
    ASSERT_NE(usa->AddChild("Iowa", NODE_OBJECT, 1), nullptr);
    QuelmNode* iowa = usa->FindChild("Iowa");
    // The placeholder is added with the same argument as the others, yet it must not be reported.
    ASSERT_NE(iowa->AddChild("DIR", 0, 1), nullptr);
    ASSERT_NE(iowa->AddChild("a_b", 0, 1), nullptr);
    writer.db->store = nullptr;
    EXPECT_EQ(events, (std::vector<std::string>{"6 climates\\USA", "6 climates\\USA\\Iowa",
                                                "5 climates\\USA\\Iowa\\a_b"}))
        << "no event for the placeholder under an object";
}

// Writes rows into a file first and opens the store afterwards, so the tree it sees can only have
// come from the opening itself.
TEST(SqliteNodeTree, OpeningMakesTheFoldersOfEveryType) {
    MessageCapture messages;
    const std::string path = testenv::MakeDir("sqlite_node_tree") + "/tree.gdb";
    ASSERT_TRUE(SqliteCreateDatabaseFile(path, {"climates", "soils"}));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // Inserted in the order c, b, a, so the sorted result can't come from the row order. Folder b
    // is known only from its placeholder row, and folder a only because a\deep lies below it.
    ASSERT_EQ(sqlite3_exec(db,
                           "INSERT INTO climates (path, name, data) VALUES ('climates\\c', 'x', 'd'), "
                           "('climates\\b', 'DIR', ''), ('climates\\a\\deep', 'y', 'd');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // The plain connection is closed before the store opens the same file.
    sqlite3_close(db);
    testenv::SqliteOwner reader{DB_OPEN_READ};
    QuelmDataStore_SQLite store(path, reader.db);
    ASSERT_TRUE(store.IsOpen());
    QuelmNode* root = store.GetNode("");
    // One folder for each type in the file, including soils, which has no rows.
    ASSERT_EQ(root->ChildCount(), 2);
    QuelmNode* climates = root->FindChild("climates");
    ASSERT_NE(climates, nullptr);
    std::vector<std::string> names;
    for (int i = 0; i < climates->ChildCount(); ++i)
        names.emplace_back(climates->GetChildren()[i]->GetName());
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_NE(root->FindNode("climates\\a\\deep"), nullptr);
    EXPECT_EQ(root->FindChild("soils")->ChildCount(), 0);
    EXPECT_EQ(root->FindChild("climates\\c\\x"), nullptr) << "objects are not made at opening";
}

// Checks the two path helpers of CDbSystem against a small store: CheckPath sorts a path into one
// of a few result codes, and MakeUniqueName returns the path itself when it is free or a numbered
// name when it is taken.
TEST(SqliteNodeTree, CheckPathAndFreeNames) {
    MessageCapture messages;
    testenv::SqliteOwner owner{DB_OPEN_READ | DB_OPEN_WRITE};
    // Made with new because it is handed to the system by DbSysAttachStore. The test never deletes
    // it; db->Delete() at the end is the only cleanup.
    auto* store = new QuelmDataStore_SQLite(":memory:", owner.db);
    CDbSystem* db = DbSysAttachStore(nullptr, store, ":memory:", DB_OPEN_READ | DB_OPEN_WRITE);
    ASSERT_NE(db, nullptr);
    ASSERT_TRUE(store->AddType("profiles"));
    ASSERT_TRUE(store->InsertRecord("hill", "profiles\\farm", "<Obj/>", {}));
    // Occupies the first numbered name, so the search below has to move on to ~1.
    ASSERT_TRUE(store->InsertRecord("~0", "profiles", "<Obj/>", {}));
    struct Case {
        const char* path;
        const char* prefix;
        int result;
    };
    // The rows show the codes: 1 for a type alone, 5 for an existing object, 6 for an existing
    // folder, 3 for a path that is still free, even when its folder is missing, and 0 for a path
    // that can't be used. A prefix of another type gives 0 even when the object exists.
    const Case cases[] = {
        {"profiles", nullptr, 1},
        {"soils", nullptr, 0},
        {"\\profiles\\farm\\hill", nullptr, 5},
        {"profiles\\farm", nullptr, 6},
        {"profiles\\farm\\new", nullptr, 3},
        {"profiles\\other\\deeper\\new", nullptr, 3},
        {"profiles\\farm\\hill\\below", nullptr, 0},
        {"profiles\\farm\\hill", "soils", 0},
        {"profiles\\farm\\hill", "profiles", 5},
        {"", nullptr, 0},
        {nullptr, nullptr, 0},
    };
    // A null path is replaced in the failure text, since a null char pointer can't be printed as a
    // string.
    for (const Case& c : cases)
        EXPECT_EQ(db->CheckPath(c.path, c.prefix), c.result) << (c.path ? c.path : "(null)");
    // 9 characters of prefix and 520 of name make 529.
    EXPECT_EQ(db->CheckPath(("profiles\\" + std::string(520, 'x')).c_str(), nullptr), 0) << "too long";

    EXPECT_STREQ(db->MakeUniqueName("profiles\\farm\\free"), "profiles\\farm\\free");
    // The replacement lies directly under the type, not in farm where the taken name was.
    EXPECT_STREQ(db->MakeUniqueName("profiles\\farm\\hill"), "profiles\\~1") << "~0 is taken";
    EXPECT_EQ(db->MakeUniqueName(""), nullptr);
    // Adds nodes for ~1 to ~999. With ~0 that makes 1000 taken names, after which the search gives
    // up and returns null.
    for (int i = 1; i < 1000; ++i) store->GetNodeCreate("profiles\\~" + std::to_string(i), NODE_OBJECT, 0);
    EXPECT_EQ(db->MakeUniqueName("profiles\\farm\\hill"), nullptr) << "every name is taken";
    db->Delete();
}

// Tries the refusals first, while each node still has its parent, and then clears the way for one
// adoption. The order matters: Ohio can take Story only after its own Story has been detached.
TEST_F(SqliteNodeTest, AFolderAdoptsOnlyNodesOfItsTypeAndName) {
    // A second type is needed so that clay can be refused for its type alone.
    ASSERT_TRUE(store.AddType("soils"));
    QuelmNode* usa = store.GetNodeCreate("climates\\USA", 0, 0);
    QuelmNode* ohio = store.GetNodeCreate("climates\\Ohio", 0, 0);
    QuelmNode* story = store.GetNodeCreate("climates\\USA\\Story", NODE_OBJECT, 0);
    QuelmNode* clay = store.GetNodeCreate("soils\\clay", NODE_OBJECT, 0);
    QuelmNode* twin = store.GetNodeCreate("climates\\Ohio\\Story", NODE_OBJECT, 0);
    ASSERT_TRUE(usa && ohio && story && clay && twin);
    EXPECT_FALSE(ohio->AdoptChild(nullptr));
    EXPECT_FALSE(ohio->AdoptChild(clay)) << "another type";
    EXPECT_FALSE(story->AdoptChild(twin)) << "an object adopts nothing";
    // Accepting it would make the parent a child of its own child and close the tree into a loop.
    EXPECT_FALSE(usa->AdoptChild(usa->GetParent())) << "its own parent";
    EXPECT_FALSE(ohio->AdoptChild(story)) << "Ohio has a Story already";
    EXPECT_EQ(story->GetParent(), usa) << "a refused node keeps its parent";

    ASSERT_TRUE(twin->Detach(false));
    EXPECT_EQ(ohio->ChildCount(), 0);
    // Story leaves USA before Ohio adopts it, so it never stands in two child lists. Its full path
    // follows the new parent.
    ASSERT_TRUE(usa->RemoveChild(story));
    EXPECT_TRUE(ohio->AdoptChild(story));
    EXPECT_EQ(story->GetParent(), ohio);
    EXPECT_STREQ(story->GetFullPath(), "\\climates\\Ohio\\Story");
    EXPECT_EQ(usa->ChildCount(), 0);
    // Adopting a child again succeeds without adding it twice, which the count of 1 below
    // confirms.
    EXPECT_TRUE(ohio->AdoptChild(story)) << "already a child";
    EXPECT_EQ(ohio->ChildCount(), 1);
}
