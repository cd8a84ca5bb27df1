// The database operations over a store: the path check, opening, creating and closing nodes,
// with the in-memory store's folders, case-blind names and encoded keys.
#include "framework/database/db_sys.h"

#include <gtest/gtest.h>

#include "framework/database/memory_store.h"

// Checks the path and name rules on tables, then creates, opens and closes nodes through the DbSys
// functions over an in-memory store. Changes are made on a node and reach the store when it is
// closed, so the tests compare the node's result with what the store itself holds. Each store is
// declared before its node pointers and therefore outlives them.
TEST(DbSys, PathCheckTable) {
    struct Case {
        const char* folder;
        const char* name;
        bool valid;
    } cases[] = {
        {"soils", "soils\\clay", true},
        {"soils", "SOILS\\a\\b", true},
        {"soils", "soils", true},
        {"soils", "profiles\\clay", false},
        {"soils", "soils\\", false},
        {"soils", "soils\\\\clay", false},
        {"soils", "\\soils\\clay", false},
        {"soils", "", false},
        {"", "soils\\clay", false},
        {nullptr, "soils\\clay", false},
        {"soils", nullptr, false},
    };
    // A null name is printed as text, since streaming a null character pointer is undefined.
    for (const Case& c : cases)
        EXPECT_EQ(DbSysPathValid(c.folder, c.name), c.valid) << (c.name ? c.name : "(null)");
}

// Both slashes separate parts here, so a/../b is refused like its backslash form. Dots inside a
// part are fine, as in a.b..c, but a part that is just one or two dots is not, nor is an empty
// part or a control character.
TEST(DbSys, NameCheckOfOutsideNames) {
    struct Case {
        const char* name;
        bool valid;
    } cases[] = {
        {"soils\\clay", true},
        {"operations\\basic/general\\no operation", true},
        {"soils\\a.b..c", true},
        {"soils\\..\\profiles\\x", false},
        {"soils\\..", false},
        {"soils\\.\\x", false},
        {"soils\\a/../b", false},
        {"\\soils\\x", false},
        {"/etc/passwd", false},
        {"soils\\\\x", false},
        {"soils\\x\\", false},
        {"soils\\a\nb", false},
        {"soils\\a\x7f", false},
        {"", false},
        {nullptr, false},
    };
    for (const Case& c : cases) EXPECT_EQ(DbSysNameValid(c.name), c.valid) << (c.name ? c.name : "(null)");
}

TEST(DbSys, NodesByNameWithFoldersImplied) {
    CMemoryStore store;
    // Creating the object also implies the folder soils\sand, which the checks below run into and
    // open.
    ASSERT_NE(DbSysNewNode(&store, "soils", "soils\\sand\\fine", 0, "<Obj/>"), nullptr);
    EXPECT_EQ(DbSysNewNode(&store, "soils", "Soils\\Sand\\Fine", 0, "again"), nullptr);  // names ignore case
    EXPECT_EQ(DbSysNewNode(&store, "soils", "soils\\sand", 0, "x"), nullptr);  // a folder is in the way
    // The name has to begin with the given folder, and soils\loam does not lie in profiles.
    EXPECT_EQ(DbSysNewNode(&store, "profiles", "soils\\loam", 0, "x"), nullptr);
    EXPECT_EQ(DbSysNewNode(nullptr, "soils", "soils\\loam", 0, "x"), nullptr);

    QuelmNodePtr object = DbSysOpenFile(&store, "soils", "SOILS\\SAND\\FINE", 1);
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(object->IsObject());
    EXPECT_STREQ(object->GetData(), "<Obj/>");
    QuelmNodePtr folder = DbSysOpenFile(&store, "soils", "soils\\sand", 1);
    ASSERT_NE(folder, nullptr);
    EXPECT_FALSE(folder->IsObject());
    EXPECT_EQ(DbSysOpenFile(&store, "soils", "soils\\san", 1), nullptr);  // a prefix is not a folder
    EXPECT_EQ(DbSysOpenFile(&store, "soils", "soils\\gone", 1), nullptr);
    EXPECT_EQ(store.Table("soils\\sand\\fine"), "soils");

    // Names are keyed in their encoded form: a name with an underscore is its own record.
    ASSERT_NE(DbSysNewNode(&store, "soils", "soils\\a_b", 0, "u"), nullptr);
    EXPECT_TRUE(store.HasObject(DbEncodeName("soils\\a_b")));
    // The temporary node pointer lives until the end of the full expression, so the data is still
    // valid while it is compared.
    EXPECT_STREQ(DbSysOpenFile(&store, "soils", "soils\\a_b", 1)->GetData(), "u");
}

TEST(DbSys, CloseWritesBackByMode) {
    CMemoryStore store;
    QuelmNodePtr node = DbSysNewNode(&store, "soils", "soils\\clay", 0, "old");
    ASSERT_NE(node, nullptr);
    // Changes the node only; the store keeps "old" until a close with a write bit.
    node->SetData("new");
    EXPECT_EQ(DbSysCloseNode(node.get(), 0), 1);  // no close bit: nothing written
    EXPECT_EQ(store.Data("soils\\clay"), "old");
    EXPECT_EQ(DbSysCloseNode(node.get(), 1), 1);
    EXPECT_EQ(store.Data("soils\\clay"), "new");
    EXPECT_EQ(DbSysCloseNode(nullptr, 1), 0);

    QuelmNodePtr folder = DbSysNewNode(&store, "soils", "soils\\group", NEWNODE_FOLDER, nullptr);
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(DbSysCloseNode(folder.get(), 3), 1);  // a folder has nothing to close

    store.SetReadOnly(true);
    // The node takes the new text even now; it is the close that fails, and the store keeps "new".
    node->SetData("refused");
    EXPECT_EQ(DbSysCloseNode(node.get(), 2), 0);
    EXPECT_EQ(store.Data("soils\\clay"), "new");
    EXPECT_FALSE(node->Delete(2));
    EXPECT_EQ(DbSysNewNode(&store, "soils", "soils\\loam", 0, "x"), nullptr);
    store.SetReadOnly(false);
    // The record goes but the node object remains, so the close that follows has nothing to write
    // to and gives 0.
    EXPECT_TRUE(node->Delete(2));
    EXPECT_FALSE(store.HasObject("soils\\clay"));
    EXPECT_EQ(DbSysCloseNode(node.get(), 1), 0);  // its record is gone
}
