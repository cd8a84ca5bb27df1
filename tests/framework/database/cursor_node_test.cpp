// The folder store's nodes: a cursor moved down to objects, up to the root and off it, names,
// folder paths and types of its paths, loading, the disk entries of a folder, and the refusal
// of every change with the create-permission message.
#include "framework/database/cursor_node.h"

#include <gtest/gtest.h>

#include <string>

#include "framework/database/db_message.h"
#include "framework/database/db_system.h"
#include "framework/database/folder_store.h"
#include "platform/message_box/message_box.h"
#include "framework/util/disk_file.h"
#include "tests/support/message_capture.h"
#include "tests/support/test_env.h"

using testenv::MessageCapture;

namespace {

struct FolderNodeTest : ::testing::Test {
    MessageCapture messages;
    std::string root;
    QuelmStorePtr store;

    void SetUp() override {
        root = testenv::MakeDir("folder_node");
        testenv::WriteFile("folder_node/climates/USA/Iowa.xml", "<Climate>Iowa</Climate>");
        testenv::WriteFile("folder_node/climates/USA/Ohio.xml", "<Climate>Ohio</Climate>");
        testenv::MakeDir("folder_node/climates/USA/Counties");
        store.reset(QuelmCreateDataStore(root, "file", nullptr));
        ASSERT_NE(store, nullptr);
    }
    /// A node of the store moved to the root (GetNode makes object nodes).
    QuelmNode* Root() { return store->GetNode("")->GetRoot(); }
};

}  // namespace

TEST_F(FolderNodeTest, DownToAnObjectAndUpToTheRootAndOff) {
    QuelmNode* node = store->GetNode("");
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(node->IsObject());
    EXPECT_STREQ(node->GetFullPath(), "");
    EXPECT_EQ(node->GetFolderPath(nullptr), nullptr);
    ASSERT_EQ(node->GetRoot(), node);
    EXPECT_FALSE(node->IsObject());

    ASSERT_EQ(node->FindChild("\\climates\\USA\\Iowa"), node);  // the same node moves
    EXPECT_TRUE(node->IsObject());
    EXPECT_STREQ(node->GetFullPath(), "climates\\USA\\Iowa");
    EXPECT_STREQ(node->GetName(), "Iowa");
    std::string folder;
    EXPECT_STREQ(node->GetFolderPath(&folder), "climates\\USA");
    EXPECT_EQ(folder, "climates\\USA");
    EXPECT_STREQ(node->GetDate(), "1980-01-01 00:00");
    EXPECT_STREQ(node->GetType(), "climates");
    EXPECT_EQ(store->FindType("climates"), 0);  // entered in the store's type table
    EXPECT_EQ(node->GetData(), nullptr);
    ASSERT_TRUE(node->Load());
    EXPECT_STREQ(node->GetData(), "<Climate>Iowa</Climate>");
    EXPECT_EQ(node->ChildCount(), 0);

    ASSERT_EQ(node->GetParent(), node);
    EXPECT_FALSE(node->IsObject());
    EXPECT_EQ(node->GetData(), nullptr);  // the data went with the object
    EXPECT_STREQ(node->GetFullPath(), "climates\\USA");
    EXPECT_STREQ(node->GetFolderPath(nullptr), "climates");
    EXPECT_STREQ(node->GetDate(), "1980-01-01 00:00");
    EXPECT_EQ(node->ChildCount(), 3);  // Iowa.xml, Ohio.xml and Counties
    ASSERT_EQ(node->GetParent(), node);
    EXPECT_STREQ(node->GetFullPath(), "climates");
    EXPECT_STREQ(node->GetFolderPath(nullptr), "");
    ASSERT_EQ(node->GetParent(), node);
    EXPECT_STREQ(node->GetFullPath(), "");
    EXPECT_EQ(node->GetParent(), nullptr);  // the root goes: the node is deleted
}

TEST_F(FolderNodeTest, AFailedMoveDeletesTheNode) {
    // Each call below deletes the node; the sanitizer reports it when one does not.
    // A folder is not reached either: the move tests for an object there.
    for (const char* path : {"climates\\USA\\Kansas", "", "\\", "climates\\..\\..\\x", "climates"})
        EXPECT_EQ(Root()->FindChild(path), nullptr) << path;
    EXPECT_EQ(Root()->FindChild(nullptr), nullptr);
    QuelmNode* object = store->GetNode("climates\\USA\\Iowa");
    EXPECT_EQ(object->FindChild("Iowa"), nullptr);  // nothing lies below an object
}

TEST_F(FolderNodeTest, FindNodeExFindsObjectsOnly) {
    QuelmNodePtr node(Root());
    ASSERT_EQ(node->FindNodeEx("\\climates\\USA\\Ohio", 0), node.get());
    EXPECT_TRUE(node->IsObject());
    EXPECT_STREQ(node->GetFullPath(), "\\climates\\USA\\Ohio");  // the path as given
    EXPECT_STREQ(node->GetFolderPath(nullptr), "climates\\USA");
    ASSERT_TRUE(node->Load());
    EXPECT_STREQ(node->GetData(), "<Climate>Ohio</Climate>");
    EXPECT_EQ(node->FindNode("climates\\USA\\Counties"), nullptr);  // a folder: unchanged
    EXPECT_EQ(node->FindNode("climates\\USA\\Kansas"), nullptr);
    EXPECT_STREQ(node->GetFullPath(), "\\climates\\USA\\Ohio");
    EXPECT_STREQ(node->GetData(), "<Climate>Ohio</Climate>");
}

TEST_F(FolderNodeTest, NothingChangesAndCreatingTellsWhy) {
    const std::string iowa = root + "/climates/USA/Iowa.xml";
    QuelmNodePtr node(store->GetNode("climates\\USA\\Iowa"));
    EXPECT_FALSE(node->SetData("<Changed/>"));  // nothing loaded yet
    ASSERT_TRUE(node->Load());
    EXPECT_TRUE(node->SetData("<Changed/>"));
    EXPECT_STREQ(node->GetData(), "<Changed/>");
    EXPECT_FALSE(node->Close(0));
    EXPECT_FALSE(node->Close(2));
    EXPECT_FALSE(node->Delete(2));
    EXPECT_FALSE(node->Delete(3));
    EXPECT_FALSE(node->Delete(0));
    EXPECT_FALSE(node->Rename("Kansas"));
    EXPECT_FALSE(node->Paste("Kansas", "climates\\USA"));
    EXPECT_EQ(node->SaveAs("climates\\USA\\Kansas", nullptr, nullptr, nullptr), nullptr);
    EXPECT_FALSE(node->CopyTo(nullptr));
    EXPECT_FALSE(node->SetFields("me", "E2", "RWCD", nullptr));
    DbUserInfo info;
    EXPECT_FALSE(node->GetOwnerInfo(info));
    EXPECT_TRUE(messages.asked.empty());

    for (int flags : {0, 1, 3})
        EXPECT_EQ(node->Create("climates\\USA\\Kansas", flags, "<Climate/>", 0, nullptr, nullptr, nullptr, nullptr),
                  nullptr);
    ASSERT_EQ(messages.asked.size(), 3u);
    EXPECT_EQ(messages.asked[0].text, "You lack create permissions for this object or directory.");
    EXPECT_EQ(messages.asked[0].type, static_cast<unsigned>(MB_ICONSTOP));
    EXPECT_EQ(testenv::ReadFile(iowa), "<Climate>Iowa</Climate>");
    EXPECT_FALSE(DiskFileExists((root + "/climates/USA/Kansas.xml").c_str()));
    EXPECT_TRUE(DiskFileExists(iowa.c_str()));
}

TEST_F(FolderNodeTest, ReleaseDetachAndDeleteOneGiveTheNodeUp) {
    EXPECT_EQ(store->GetNode("climates\\USA\\Iowa")->Release(), 1);
    EXPECT_FALSE(store->GetNode("climates\\USA\\Iowa")->Detach(true));  // the close fails
    EXPECT_TRUE(store->GetNodeCreate("climates\\USA", 0, 0)->Detach(true));
    EXPECT_TRUE(store->GetNode("climates\\USA\\Iowa")->Delete(1));
    // A new node is neither tested nor deleted in the store.
    QuelmNode* made = store->GetNodeCreate("climates\\USA\\Kansas", NODE_OBJECT, NODE_ADD_NEW);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->IsNew());
    EXPECT_FALSE(made->Load());
    EXPECT_TRUE(made->SetData("<Climate/>"));
    EXPECT_TRUE(made->Delete(3));
    EXPECT_TRUE(DiskFileExists((root + "/climates/USA/Iowa.xml").c_str()));
}

TEST_F(FolderNodeTest, NodesOfTheStore) {
    EXPECT_EQ(store->GetNodeCreate("", NODE_OBJECT, 0), nullptr);
    QuelmNodePtr folder(store->GetNodeCreate("climates\\USA", 0, 0));
    ASSERT_NE(folder, nullptr);
    EXPECT_TRUE(folder->IsFolder());
    EXPECT_FALSE(folder->IsNew());
    QuelmNodePtr object(store->GetNode("climates\\USA\\Iowa"));
    EXPECT_EQ(object->GetFlags(), NODE_OBJECT);
    QuelmNodePtr typeless(store->GetNode(""));
    EXPECT_EQ(typeless->GetType(), nullptr);  // the root has no type
    // The slots of children keep their defaults.
    EXPECT_EQ(folder->AddChild("Kansas", NODE_OBJECT, NODE_ADD_NOTIFY), nullptr);
    EXPECT_EQ(folder->GetChildren(), nullptr);
    EXPECT_TRUE(folder->AdoptChild(object.get()));
    EXPECT_TRUE(folder->RemoveChild(object.get()));
}
