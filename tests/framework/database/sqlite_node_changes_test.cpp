// The SQLite node's changes with E2_VOSK active: closing (a new node writes its record, the
// read-only and permission checks and their messages), creating (its test runs as the active
// profile), pasting onto an existing object, renaming, deleting and saving under another
// name with their events, the store's CreateObject, and taking control of records for a
// filter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/database/object_access.h"
#include "framework/database/sqlite_node.h"
#include "platform/message_box/message_box.h"
#include "tests/framework/database/object_access_fixture.h"

namespace {

using accesstest::ObjectAccessTest;
using accesstest::SqliteDatabase;

// Test bodies combine these into the masks handed to Allow. R | C on a folder, for example, lets
// the active profile read and create there but neither write nor delete.
constexpr unsigned R = PERM_READ, W = PERM_WRITE, C = PERM_CREATE, D = PERM_DELETE;

// SetCallback hands its last argument back as a plain void*, so the cast here must match the
// vector address that the fixture registers. Each event becomes one string, such as "6
// profiles\a\made", so a test can compare number, path and order in a single expectation.
void Record(CDbSystem*, int event, const void* data, void* events) {
    auto& list = *static_cast<std::vector<std::string>*>(events);
    // For 13 and 14 the data is an array of two C strings, the old path and then the new one. For
    // the other numbers it is the string itself, so taking the wrong branch would read pointers as
    // text or text as pointers.
    if (event == 13 || event == 14) {
        const auto* paths = static_cast<const char* const*>(data);
        list.push_back(std::to_string(event) + " " + paths[0] + " > " + paths[1]);
    } else {
        list.push_back(std::to_string(event) + " " + static_cast<const char*>(data));
    }
}

// Gives each test a writable file database with five known records, folder nodes for their paths,
// one restricted folder (farm), and empty lists of events and messages. Tests change the store
// through nodes and then read the table back with Rows, so the tree and the stored rows are
// checked separately.
class NodeChangeTest : public ObjectAccessTest {
protected:
    NodeChangeTest() : database(NewFile("nodes"), DB_OPEN_READ | DB_OPEN_WRITE), store(database.Store()) {
        EXPECT_TRUE(database.db->open);
        // Plain SQL creates the rows without creating nodes or firing events. The differences
        // matter later: y has an empty date for the Save-As test, x exists in both a and b for the
        // paste test, and hill lies in the restricted folder.
        database.Sql(
            "INSERT INTO profiles (path, name, data, date, owner, password) VALUES "
            "('profiles\\a', 'x', 'A', '01/02/2024 10:00:00 AM', 'ann', ''),"
            "('profiles\\b', 'x', 'B', '01/02/2024 10:00:00 AM', 'bob', 'E2_VOSK'),"
            "('profiles\\b', 'y', 'Y', '', 'bob', ''),"
            "('profiles\\farm', 'hill', 'H', '', '', ''),"
            "('profiles\\a\\sub', 'z', 'Z', '', '', '');");
        // The rows arrived after the store was opened, so their folders are added to the tree by
        // hand. The objects get no nodes here; a test's first Node call for an object makes one.
        for (const char* folder : {"profiles\\a", "profiles\\b", "profiles\\farm", "profiles\\a\\sub"})
            store.GetNodeCreate(folder, 0, 0);
        // Without W and D in this mask, closing a changed hill, pasting it elsewhere and deleting
        // it are all refused.
        Allow("profiles\\farm", "E2_VOSK", R | C);
        // Registered after the folders are made, so setup leaves nothing in events and tests can
        // compare the whole list.
        database.db->SetCallback(Record, 0xFFFF, &events);
        // Tests count the messages or index into them, so anything asked during setup has to go.
        messages.asked.clear();
    }
    QuelmNode* Node(const char* path) { return store.GetNode(path); }
    std::vector<std::string> Rows(const char* sql = "SELECT path, name, data FROM profiles ORDER BY path, name") {
        return database.Rows(sql);
    }

    // Must stay declared before store: members are initialised in declaration order, and store is
    // bound to what database.Store() returns.
    SqliteDatabase database;
    QuelmDataStore_SQLite& store;
    std::vector<std::string> events;
};

// Follows one new object from creation in memory to its first write and then an ordinary save. The
// first successful Close inserts the row and clears the new flag on the node and on the two
// folders above it; the second must update that same row.
TEST_F(NodeChangeTest, CloseOfANewNodeWritesItsRecordAndClearsTheNewFlags) {
    // NODE_ADD_NEW marks the missing folders too, so new, deep and one all start out flagged as
    // new.
    QuelmNode* fresh = store.GetNodeCreate("profiles\\new\\deep\\one", NODE_OBJECT, NODE_ADD_NEW);
    ASSERT_NE(fresh, nullptr);
    QuelmNode* deep = fresh->GetParent();
    ASSERT_TRUE(fresh->IsNew() && deep->IsNew() && deep->GetParent()->IsNew());
    // The refusal must leave the node new and usable, since the same node is given data and closed
    // successfully just below.
    EXPECT_FALSE(fresh->Close(1)) << "a new node without data writes nothing";
    ASSERT_TRUE(fresh->SetData("<Obj/>"));
    ASSERT_TRUE(fresh->Close(1));
    EXPECT_FALSE(fresh->IsNew() || deep->IsNew() || deep->GetParent()->IsNew());
    EXPECT_EQ(fresh->GetData(), nullptr) << "flag 1 unloads";
    // Nobody named an owner or group, so the row gets the active user as owner and the active
    // profile E2_VOSK in the password column.
    EXPECT_EQ(database.Rows("SELECT path, name, data, owner, password FROM profiles WHERE name = 'one'"),
              std::vector<std::string>{"profiles\\new\\deep|one|<Obj/>|" + UserAdminName() + "|E2_VOSK"});
    EXPECT_EQ(store.GetNode("profiles\\new\\deep\\one"), fresh);
    // Close(1) dropped the data, and a stored node accepts SetData only while it is loaded, so the
    // Load has to come first.
    ASSERT_TRUE(fresh->Load());
    ASSERT_TRUE(fresh->SetData("<Obj>2</Obj>"));
    EXPECT_TRUE(fresh->Close(0)) << "now a stored object";
    // A count of 2 would mean that the second Close had inserted again instead of updating.
    EXPECT_EQ(database.Rows("SELECT count(*) FROM profiles WHERE name = 'one'"), std::vector<std::string>{"1"});
    EXPECT_TRUE(messages.asked.empty());
}

// Two separate checks can stop a save: the rights on the object's folder, and the database's
// filter against the active profile. Each is made to fail alone, with its own message, and then
// flag 2 is shown to pass over the filter check.
TEST_F(NodeChangeTest, CloseChecksTheDatabaseAndTheObjectUnlessTold) {
    QuelmNode* hill = Node("profiles\\farm\\hill");
    ASSERT_TRUE(hill && hill->Load());
    ASSERT_TRUE(hill->SetData("H2"));
    EXPECT_FALSE(hill->Close(0)) << "E2_VOSK may not write in farm";
    ASSERT_EQ(messages.Keys(),
              std::vector<std::string>{"This object is read-only. Try saving under a new name or in a new location."});

    QuelmNode* ax = Node("profiles\\a\\x");
    ASSERT_TRUE(ax && ax->Load());
    ASSERT_TRUE(ax->SetData("A2"));
    // Written with SQL rather than SetInfo, so the filter changes without the step that takes
    // control of records. The next Close already acts on the new value.
    database.Sql("UPDATE DbInfo SET value = 'E3' WHERE property = 'filter';");
    messages.asked.clear();
    EXPECT_FALSE(ax->Close(1));
    ASSERT_EQ(messages.asked.size(), 1u);
    EXPECT_EQ(messages.asked[0].text, "Can not save object %s.\nThis database is read-only.");
    EXPECT_EQ(messages.asked[0].arg1, "x");
    // Loaded again so that SetData has loaded data to replace, whatever the refused Close(1) did
    // with the earlier edit.
    ASSERT_TRUE(ax->Load());
    ASSERT_TRUE(ax->SetData("A3"));
    messages.asked.clear();
    // 3 is flag 1 plus flag 2: unload, and skip the checks. The filter is still E3, so the save
    // that was refused above now goes through without a message.
    EXPECT_TRUE(ax->Close(3)) << "flag 2 saves without the checks";
    EXPECT_TRUE(messages.asked.empty());
    EXPECT_EQ(database.Rows("SELECT data FROM profiles WHERE path = 'profiles\\a' AND name = 'x'"),
              std::vector<std::string>{"A3"});
}

// Separates two uses of a group in Create: the rights test looks at the active profile, while the
// group argument is only written into the new record. It also covers an existing record, a folder,
// and an object whose record is put off.
TEST_F(NodeChangeTest, CreateTestsAsTheActiveProfileAndKeepsTheGroupGiven) {
    // E2_VOSK may only read in guarded while E2 may do everything. If Create tested the group
    // passed to it, the call below would succeed.
    Allow("profiles\\guarded", "E2_VOSK", R);
    Allow("profiles\\guarded", "E2", R | W | C | D);
    QuelmNode* root = store.GetNode("");
    EXPECT_EQ(root->Create("profiles\\guarded\\x", NODE_OBJECT, "<Obj/>", 0, nullptr, "E2", nullptr, nullptr),
              nullptr)
        << "the group E2 named by the caller lends no rights";
    EXPECT_EQ(messages.Keys(), std::vector<std::string>{"You lack create permissions for this object or directory."});
    // A refused create must leave no thread admin set behind it.
    EXPECT_EQ(AccessesThreadAdmin(), "");

    // No Allow entry covers profiles\a in this test, and the create passes. Owner, group and
    // protection then reach the row exactly as given.
    QuelmNode* made = root->Create("profiles\\a\\made", NODE_OBJECT, "<Obj/>", 0, "someone", "E2", "RW--", nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made, store.GetNode("profiles\\a\\made"));
    EXPECT_EQ(database.Rows("SELECT owner, password, prot FROM profiles WHERE name = 'made'"),
              std::vector<std::string>{"someone|E2|RW--"});
    // The whole list is compared, so this also proves that the refused create in guarded fired
    // nothing.
    EXPECT_EQ(events, std::vector<std::string>{"6 profiles\\a\\made"});
    EXPECT_EQ(root->Create("profiles\\a\\made", NODE_OBJECT, "<Obj/>", 0, nullptr, nullptr, nullptr, nullptr),
              nullptr)
        << "the record exists";

    // Type 0 makes a folder. The trailing backslash is dropped, as the full path checked below
    // shows.
    QuelmNode* folder = root->Create("profiles\\a\\folder\\", 0, nullptr, 0, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(folder, nullptr);
    EXPECT_TRUE(folder->IsFolder());
    EXPECT_STREQ(folder->GetFullPath(), "\\profiles\\a\\folder");
    // With NODE_NEW added, Create makes only the node and leaves it flagged as new; no row appears
    // in the table.
    QuelmNode* later = root->Create("profiles\\a\\later", NODE_OBJECT | NODE_NEW, "<Obj/>", 0, nullptr, nullptr,
                                    nullptr, nullptr);
    ASSERT_NE(later, nullptr);
    EXPECT_TRUE(later->IsNew());
    EXPECT_EQ(database.Rows("SELECT count(*) FROM profiles WHERE name = 'later'"), std::vector<std::string>{"0"});
}

// Paste moves the node it is called on to the given name and folder, name first. The test covers
// both answers to the overwrite question, then a target folder that has to be made, then three
// refusals.
TEST_F(NodeChangeTest, PasteOntoAnExistingObjectAsksFirst) {
    QuelmNode* ax = Node("profiles\\a\\x");
    QuelmNode* bx = Node("profiles\\b\\x");
    ASSERT_TRUE(ax && bx);
    // Taken before the question, so that the answer No can be shown to leave every row as it was.
    const std::vector<std::string> before = Rows();
    messages.answers = {IDNO};
    EXPECT_FALSE(ax->Paste("x", "profiles\\b"));
    ASSERT_EQ(messages.asked.size(), 1u);
    EXPECT_EQ(messages.asked[0].text, "Overwrite existing object '%s\\%s' ?");
    // The arguments follow the text '%s\%s': the folder first, then the name, in the opposite
    // order to Paste's parameters.
    EXPECT_EQ(messages.asked[0].arg1 + "|" + messages.asked[0].arg2, "profiles\\b|x");
    EXPECT_EQ(messages.asked[0].type, MB_YESNO);
    EXPECT_EQ(Rows(), before) << "No changes nothing";
    EXPECT_TRUE(events.empty());

    messages.answers = {IDYES};
    ASSERT_TRUE(ax->Paste("x", "profiles\\b"));
    // Five rows become four. Data A now lies at b\x, the old B is gone, and nothing is left at a\x
    // because a paste moves the record instead of copying it.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"profiles\\a\\sub|z|Z", "profiles\\b|x|A", "profiles\\b|y|Y",
                                                "profiles\\farm|hill|H"}))
        << "the moved-aside object is gone";
    // The old path has a leading backslash and the new one has none. The replaced object produces
    // no event of its own.
    EXPECT_EQ(events, std::vector<std::string>{"13 \\profiles\\a\\x > profiles\\b\\x"});
    EXPECT_STREQ(ax->GetFullPath(), "\\profiles\\b\\x");
    EXPECT_EQ(Node("profiles\\b\\x"), ax);
    EXPECT_EQ(Node("profiles\\a")->FindChild("x"), nullptr);
    // Only the moved node counts. The record y also lies in b, but this test never asked for it,
    // so it has no node; a result of 2 would mean that the replaced x was still there.
    EXPECT_EQ(Node("profiles\\b")->ChildCount(), 1) << "the replaced node left the tree";

    ASSERT_TRUE(ax->Paste("w", "profiles\\fresh\\place")) << "into a folder not in the tree yet";
    EXPECT_STREQ(ax->GetFullPath(), "\\profiles\\fresh\\place\\w");
    EXPECT_FALSE(ax->Paste("w", "profiles\\fresh\\place")) << "onto itself";
    EXPECT_FALSE(ax->Paste("w", "soils")) << "another type";
    EXPECT_FALSE(Node("profiles\\farm\\hill")->Paste("hill", "profiles\\a")) << "no D in farm";
}

// Runs renames and deletions in one sequence, since later steps use the paths made by earlier
// ones: x becomes renamed, then its folder a becomes m, and then both are deleted under the new
// names. The event list at the end checks the whole run.
TEST_F(NodeChangeTest, RenameAndDeleteFireTheirEvents) {
    // Besides allowing the changes, this gives profiles\a an entry of its own, which the check
    // after the folder rename looks for under profiles\m.
    Allow("profiles\\a", "E2_VOSK", R | W | C | D);
    QuelmNode* ax = Node("profiles\\a\\x");
    ASSERT_NE(ax, nullptr);
    EXPECT_FALSE(ax->Rename(" \t "));
    EXPECT_EQ(messages.Keys(),
              std::vector<std::string>{"Cannot rename object to an empty name.\nThe filename must be non-empty "
                                       "after trailing blanks are removed."});
    // Trailing blanks are removed before the name is used, so the name, the record and the event
    // all show "renamed".
    ASSERT_TRUE(ax->Rename("renamed  "));
    EXPECT_STREQ(ax->GetName(), "renamed");
    // No node for y has been fetched at this point, so the clash has to be found among the records
    // and not in the tree.
    EXPECT_FALSE(Node("profiles\\b\\x")->Rename("y")) << "y is another record of the folder";
    EXPECT_TRUE(Node("profiles\\b\\y")->Rename("Y")) << "a change of case is the record itself";

    QuelmNode* a = Node("profiles\\a");
    // A folder rename carries everything below it along: the record renamed in the folder itself
    // and the record z in its subfolder sub.
    ASSERT_TRUE(a->Rename("m"));
    EXPECT_STREQ(a->GetFullPath(), "\\profiles\\m");
    // The order before was a, b, farm. Renaming a to m moves it behind farm, so b and farm become
    // the first two children.
    QuelmNode* children[] = {Node("profiles")->GetChildren()[0], Node("profiles")->GetChildren()[1]};
    EXPECT_STREQ(children[0]->GetName(), "b");
    EXPECT_STREQ(children[1]->GetName(), "farm") << "the renamed folder takes its place in name order";
    EXPECT_NE(permissions.FindInherited("profiles\\m", "E2_VOSK", false), nullptr) << "its permissions follow";
    EXPECT_EQ(Rows("SELECT path, name FROM profiles WHERE path LIKE 'profiles\\m%' ORDER BY path"),
              (std::vector<std::string>{"profiles\\m|renamed", "profiles\\m\\sub|z"}));

    EXPECT_FALSE(Node("profiles\\farm\\hill")->Delete(3)) << "no D in farm";
    EXPECT_TRUE(Node("profiles\\m\\renamed")->Delete(3));
    EXPECT_TRUE(Node("profiles\\m")->Delete(2));
    // Y comes before x because SQLite compares text by bytes unless told otherwise, and capital
    // letters have the lower codes. The row for z in m\sub went with the folder.
    EXPECT_EQ(Rows("SELECT path, name FROM profiles ORDER BY path, name"),
              (std::vector<std::string>{"profiles\\b|Y", "profiles\\b|x", "profiles\\farm|hill"}));
    // Objects and folders have separate numbers: 13 and 14 for a new path, 9 and 10 for a
    // deletion. The blank name, the clash with y and the refused deletion in farm leave no entry.
    EXPECT_EQ(events, (std::vector<std::string>{"13 \\profiles\\a\\x > profiles\\a\\renamed",
                                                "13 \\profiles\\b\\y > profiles\\b\\Y",
                                                "14 \\profiles\\a > profiles\\m", "9 \\profiles\\m\\renamed",
                                                "10 \\profiles\\m"}));
    // The one child left is sub. The node renamed had already gone, because its own deletion used
    // flag 3.
    EXPECT_EQ(Node("profiles\\m")->ChildCount(), 1) << "flag 2 alone leaves the nodes";
}

// Null arguments keep the source's values while given ones replace them: the copy still belongs to
// bob but has the new group.
TEST_F(NodeChangeTest, SaveAsCopiesTheRecordAndStampsAMissingDate) {
    QuelmNode* by = Node("profiles\\b\\y");
    QuelmNode* copy = by->SaveAs("profiles\\a\\copy", nullptr, "E2_VOSK_A", nullptr);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy, Node("profiles\\a\\copy"));
    // The date is compared inside the SQL and comes back as 1, so the result doesn't depend on the
    // clock.
    const std::vector<std::string> row =
        database.Rows("SELECT data, owner, password, date <> '' FROM profiles WHERE name = 'copy'");
    EXPECT_EQ(row, std::vector<std::string>{"Y|bob|E2_VOSK_A|1"}) << "the source had no date";
    EXPECT_EQ(by->SaveAs("profiles\\b\\x", nullptr, nullptr, nullptr), nullptr) << "a record lies there";
    EXPECT_EQ(database.Rows("SELECT count(*) FROM profiles WHERE path = 'profiles\\b' AND name = 'x'"),
              std::vector<std::string>{"1"});
}

// The third argument decides what happens when the record exists: false refuses and keeps the old
// data, true replaces it. Both calls start from a known row, and the final query checks them
// together.
TEST_F(NodeChangeTest, CreateObjectMakesOrReplaces) {
    EXPECT_TRUE(store.CreateObject("profiles\\b\\new", "N", false, nullptr, nullptr, nullptr, nullptr));
    EXPECT_FALSE(store.CreateObject("profiles\\b\\new", "N2", false, nullptr, nullptr, nullptr, nullptr));
    ASSERT_TRUE(store.CreateObject("\\profiles\\b\\x", "B2", true, "carl", nullptr, "R---", nullptr));
    // N, not N2, shows that the refused call wrote nothing. A null group is stored as the active
    // profile. The last field of y is NULL because the fixture's INSERT never named prot, while
    // CreateObject stores an empty text for a missing one.
    EXPECT_EQ(database.Rows("SELECT name, data, owner, password, prot FROM profiles WHERE path = 'profiles\\b' "
                            "ORDER BY name"),
              (std::vector<std::string>{"new|N|" + UserAdminName() + "|E2_VOSK|", "x|B2|carl|E2_VOSK|R---",
                                        "y|Y|bob||NULL"}));
}

// Setting a filter first has to deal with records whose group doesn't fit it. The first half has
// one that can be taken over, the second has one that can't, and then the filter must keep its old
// value.
TEST_F(NodeChangeTest, AFilterTakesControlOfTheRecordsThatDoNotFit) {
    // E2_VOSK_B doesn't fit the filter E2_VOSK_A, while E2_VOSK does, so giving y to the active
    // profile clears the conflict.
    database.Sql("UPDATE profiles SET password = 'E2_VOSK_B' WHERE name = 'y';");
    messages.answers = {IDYES};
    ASSERT_TRUE(store.SetInfo("filter", "E2_VOSK_A").has_value());
    EXPECT_EQ(database.Rows("SELECT password FROM profiles WHERE name = 'y'"), std::vector<std::string>{"E2_VOSK"})
        << "the record is the active profile's now";
    EXPECT_EQ(store.GetInfo("filter"), "E2_VOSK_A");

    // Records of the group X1 can't be taken over by the active profile, so this single row is
    // enough to block the next filter.
    database.Sql("UPDATE profiles SET password = 'X1' WHERE name = 'hill';");
    messages.asked.clear();
    messages.answers = {IDYES};
    EXPECT_FALSE(store.SetInfo("filter", "E2_VOSK_C").has_value());
    ASSERT_EQ(messages.asked.size(), 3u);
    EXPECT_EQ(messages.asked[1].text,
              "There were %s records which could not be taken control of.\nYou will not be able to apply the "
              "filter '%s' to this database.");
    // The 1 is hill, the only record that stayed out of reach.
    EXPECT_EQ(messages.asked[1].arg1 + "|" + messages.asked[1].arg2, "1|E2_VOSK_C");
    EXPECT_EQ(store.GetInfo("filter"), "E2_VOSK_A");
}

}  // namespace
