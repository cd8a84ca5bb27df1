// The "Edit Object Properties" model with E2_VOSK active: on a read-only database every box is
// disabled and OK writes nothing; on a writable one the rights follow the folder's mask,
// taking ownership shows the active user and group, and OK writes owner, group and rights.
#include "framework/database/properties_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/util/login_name.h"
#include "tests/framework/database/object_access_fixture.h"

namespace {

using accesstest::ObjectAccessTest;
using accesstest::SqliteDatabase;

// Both records sit in the same folder, so what differs between the models comes from the record's
// group and rights and from how the database was opened.
class PropertiesModelTest : public ObjectAccessTest {
protected:
    // The writer is local and closes with the constructor, so a test can open the file again with
    // the flags it is about.
    PropertiesModelTest() : path(NewFile("props")) {
        SqliteDatabase writer(path, DB_OPEN_READ | DB_OPEN_WRITE);
        writer.Sql(
            "INSERT INTO profiles (path, name, data, owner, password, prot) VALUES "
            "('profiles\\farm', 'hill', '<Obj/>', 'zed', 'E2_VOSK_A', 'RW--'),"
            "('profiles\\farm', 'theirs', '<Obj/>', 'zed', 'E2', '');");
    }
    std::string path;
};

TEST_F(PropertiesModelTest, OnAReadOnlyDatabaseEveryBoxIsDisabled) {
    SqliteDatabase reader(path, DB_OPEN_READ);
    // The fourth argument is handed back unchanged by Extra().
    CPermDlgModel model(reader.db, "hill", "profiles\\farm", "kept");
    ASSERT_TRUE(model.Init());
    EXPECT_TRUE(model.ReadOnly());
    EXPECT_FALSE(model.groupEnabled);
    EXPECT_FALSE(model.permissions.enabled);
    EXPECT_FALSE(model.takeOwnership.enabled);
    for (const CPermDlgModel::Box& box : model.rights) EXPECT_FALSE(box.enabled);
    EXPECT_TRUE(model.permissions.checked) << "the record has its own permissions";
    // The boxes follow the four places of the stored text: "RW--" checks 0 and 1 and leaves 2 and
    // 3 clear.
    EXPECT_TRUE(model.rights[0].checked && model.rights[1].checked);
    EXPECT_FALSE(model.rights[2].checked || model.rights[3].checked);
    EXPECT_EQ(model.nameText, "hill");
    EXPECT_EQ(model.ownerText, "zed");
    EXPECT_EQ(model.group, "E2_VOSK_A");
    EXPECT_EQ(model.Extra(), "kept");

    // The clicks go through the model's own methods, which must test the enabled state themselves.
    // Ok() then still returns true, and the row read back equals the inserted one.
    model.ClickPermissions(false);
    model.ClickRight(2, true);
    model.ClickTakeOwnership(true);
    EXPECT_TRUE(model.permissions.checked && !model.rights[2].checked) << "disabled boxes do not change";
    EXPECT_TRUE(model.Ok());
    EXPECT_EQ(reader.Rows("SELECT owner, password, prot FROM profiles WHERE name = 'hill'"),
              std::vector<std::string>{"zed|E2_VOSK_A|RW--"});
    EXPECT_FALSE(CPermDlgModel(nullptr, "hill", "profiles\\farm").Init()) << "no database cancels";
}

TEST_F(PropertiesModelTest, RightsFollowTheFolderMaskAndOkWrites) {
    // This mask decides which boxes the second model enables: read and write give boxes 0 and 1,
    // whatever the record itself stores.
    Allow("profiles\\farm", "E2_VOSK", PERM_READ | PERM_WRITE);
    ASSERT_GE(permissions.RemoveRecord("", "E2"), 0);
    SqliteDatabase writer(path, DB_OPEN_READ | DB_OPEN_WRITE);
    CPermDlgModel model(writer.db, "hill", "profiles\\farm");
    ASSERT_TRUE(model.Init());
    EXPECT_TRUE(model.MayEdit());
    EXPECT_TRUE(model.groupEnabled);
    EXPECT_EQ(model.groups, (std::vector<std::string>{"", "E2_VOSK", "E2_VOSK_A"}))
        << "an empty entry, the profiles the administrator owns, and the record's group";
    EXPECT_TRUE(model.rights[0].enabled && model.rights[1].enabled);
    EXPECT_FALSE(model.rights[2].enabled || model.rights[3].enabled) << "the folder's mask holds R and W";
    // The account running the test could itself be called zed, in which case there is no ownership
    // to take, so the expected value is computed.
    EXPECT_EQ(model.takeOwnership.enabled, LoginName() != "zed");

    model.ClickPermissions(false);
    for (const CPermDlgModel::Box& box : model.rights) EXPECT_FALSE(box.enabled);
    // The rights must be enabled again before the next click, since a click on a disabled box is
    // ignored.
    model.ClickPermissions(true);
    model.ClickRight(1, false);
    model.ClickTakeOwnership(true);
    EXPECT_EQ(model.ownerText, LoginName());
    EXPECT_EQ(model.group, "E2_VOSK");
    // Unchecking brings back the stored owner, and the group returns to E2_VOSK_A, which the
    // refused selection below relies on.
    model.ClickTakeOwnership(false);
    EXPECT_EQ(model.ownerText, "zed");
    model.SelectGroup("E2");
    EXPECT_EQ(model.group, "E2_VOSK_A") << "E2 is not an entry";
    model.SelectGroup("");
    model.ownerText = "unknown";
    ASSERT_TRUE(model.Ok());
    // Selecting the empty entry clears the group, the owner text "unknown" is stored as an empty
    // owner, and "RW--" without its second right becomes "R---".
    EXPECT_EQ(writer.Rows("SELECT owner, password, prot FROM profiles WHERE name = 'hill'"),
              std::vector<std::string>{"||R---"});

    CPermDlgModel theirs(writer.db, "theirs", "profiles\\farm");
    ASSERT_TRUE(theirs.Init());
    EXPECT_FALSE(theirs.MayEdit()) << "E2_VOSK does not own E2";
    EXPECT_FALSE(theirs.groupEnabled || theirs.permissions.enabled || theirs.takeOwnership.enabled);
    // A record that may not be edited offers just its own group, without the empty entry.
    EXPECT_EQ(theirs.groups, std::vector<std::string>{"E2"});
}

}  // namespace
