// The access manager: start-up (files moved aside, no profile, the remembered group), the
// profile list, ownership and editing rights, the cached read and write checks, switching,
// re-signing a hand-edited file, deleting, and the per-thread switches.
#include "framework/database/accesses.h"

#include <gtest/gtest.h>

#include "framework/util/disk_file.h"
#include "framework/util/signed_file.h"
#include "tests/framework/database/access_fixture.h"

namespace {

using accesstest::AccessTest;
using accesstest::ProfileText;

// Runs one real access manager over profile files that each test writes first, and checks the
// outcome through the manager, the free functions such as AccessesGetLevel, the shown messages and
// the session log. Init reads the files and makes the manager live, so files have to exist before
// it; those written later need LoadAll. Reset ends the live state, after which the free functions
// have no manager to ask. The administrator's name is set by a free function and not by the
// fixture's member, so the fixture clears it when a test ends.
class AccessesTest : public AccessTest {
protected:
    // The constructor body runs after the member is built, so the host gets the address of a
    // finished manager.
    AccessesTest() { host.accesses = &accesses; }
    // An empty name drops whatever administrator a test has set, so that it can't leak into the
    // next one. This runs while the manager still exists.
    ~AccessesTest() override { AccessesSetAdmin(""); }
    /// The usual files: E2 (PROFILE write, SOIL read) and E2_VOSK.
    void WriteGroups() {
        // SLOPE_STEEP is a parameter level inside PROFILE; SaveActiveAndDelete lowers it to make
        // the profile count as edited.
        Write("e2.acc", ProfileText("E2", "PROFILE=2\r\nSOIL=1\r\n\r\n[PROFILE]\r\nSLOPE_STEEP=2\r\n"));
        // The levels mirror those of E2, so a write check on a soil path changes its answer when
        // the active group changes.
        Write("vosk.acc", ProfileText("E2_VOSK", "PROFILE=1\r\nSOIL=2\r\n"));
    }
    CAccesses accesses;
};

TEST_F(AccessesTest, StartsWithTheFirstProfileAndLogs) {
    WriteGroups();
    ASSERT_TRUE(accesses.Init(&host, false)) << host.lastError;
    EXPECT_EQ(AccessesLive(), &accesses);
    EXPECT_EQ(accesses.ActiveName(), "E2");
    EXPECT_EQ(accesses.Count(), 2);
    EXPECT_STREQ(accesses.NameAt(1), "E2_VOSK");
    // With two profiles the indexes are 0 and 1; one past the end gives null.
    EXPECT_EQ(accesses.NameAt(2), nullptr);
    EXPECT_EQ(AccessesGetLevel("PROFILE", ACCESS_MODE_OBJECT), 2);
    EXPECT_NE(text.ReadSessionFile("commands.xml").find("AccessSetActive' new='E2' />"), std::string::npos);
    accesses.Reset();
    EXPECT_EQ(AccessesLive(), nullptr);
    // With no live manager the level falls to 0, where the same call gave 2 before the Reset.
    EXPECT_EQ(AccessesGetLevel("PROFILE", ACCESS_MODE_OBJECT), 0);
    EXPECT_EQ(accesses.Count(), 0);
}

TEST_F(AccessesTest, RememberedGroupAndTheDefaultAccessSwitch) {
    WriteGroups();
    host.registry["access level"] = "E2_VOSK";
    ASSERT_TRUE(accesses.Init(&host, false));
    EXPECT_EQ(accesses.ActiveName(), "E2_VOSK");
    // The registry was set to E2_VOSK above, yet true makes start-up take the first profile. Init
    // is also called again here without a Reset in between.
    ASSERT_TRUE(accesses.Init(&host, true));
    EXPECT_EQ(accesses.ActiveName(), "E2");
    // A remembered group that has no file doesn't fail start-up; the first profile is taken
    // instead.
    host.registry["access level"] = "E2_GONE";
    ASSERT_TRUE(accesses.Init(&host, false));
    EXPECT_EQ(accesses.ActiveName(), "E2");
}

TEST_F(AccessesTest, StartUpWithoutProfileFails) {
    // Passing false writes the text exactly as given, and this is the only file the test puts
    // there.
    Write("broken.acc", "not a profile\r\n", false);
    EXPECT_FALSE(accesses.Init(&host, false));
    EXPECT_TRUE(WasShown("No access files to load in directory '" + host.users + "'."));
    EXPECT_EQ(accesses.ActiveName(), "");
}

TEST_F(AccessesTest, StartUpMovesFailingFilesAside) {
    WriteGroups();
    std::string tampered = ProfileText("E2_BAD", "PROFILE=1\r\n");
    // The file is written properly first and then changed by one digit below. The bytes that
    // follow the edit still carry the signature of the old text, so the check fails.
    const std::string bad = Write("bad.acc", tampered);
    std::string bytes = testenv::ReadFile(bad);
    bytes.replace(bytes.find("PROFILE=1"), 9, "PROFILE=2");
    Write("bad.acc", bytes, false);
    // This takes the first backup name, which forces the move of bad.acc on to .1.bak.
    Write("bad.acc.bak", "an older backup", false);
    // Nothing occupies old.acc.bak, so this file moves to the plain .bak name.
    const std::string old = Write("old.acc", ProfileText("E2_OLD", "PROFILE=2\r\n", 8));

    ASSERT_TRUE(accesses.Init(&host, false));
    // Four .acc files were written and two were moved aside, which leaves E2 and E2_VOSK.
    EXPECT_EQ(accesses.Count(), 2);
    EXPECT_FALSE(DiskFileExists(bad.c_str()));
    EXPECT_EQ(testenv::ReadFile(bad + ".bak"), "an older backup");  // never written over
    EXPECT_EQ(testenv::ReadFile(bad + ".1.bak"), bytes);
    EXPECT_FALSE(DiskFileExists(old.c_str()));
    EXPECT_TRUE(DiskFileExists((old + ".bak").c_str()));
    EXPECT_TRUE(WasShown(bad + ".1.bak"));
    EXPECT_FALSE(WasShown("QST_ACCESS_CREATE_HASH"));  // nothing is re-signed at start-up
    EXPECT_NE(text.ReadSessionFile("commands.xml").find("delete='" + bad + "' backup='" + bad + ".1.bak'"),
              std::string::npos);
}

TEST_F(AccessesTest, TwoFilesOfOneGroupListTheFirst) {
    const std::string first = Write("a.acc", ProfileText("E2", "PROFILE=2\r\n"));
    const std::string second = Write("b.acc", ProfileText("E2", "PROFILE=1\r\n"));
    ASSERT_TRUE(accesses.Init(&host, false));
    EXPECT_EQ(accesses.Count(), 1);
    EXPECT_TRUE(WasShown("MB_CONFLICTING_ACCESS_FILES"));
    // The path and the level both point to a.acc: level 2 comes from there, while b.acc would give
    // 1. The files are not merged.
    EXPECT_EQ(accesses.Active()->GetFilePath(), first);
    EXPECT_EQ(AccessesGetLevel("PROFILE", ACCESS_MODE_OBJECT), 2);
}

TEST_F(AccessesTest, OwnershipAndEditRights) {
    WriteGroups();
    ASSERT_TRUE(accesses.Init(&host, false));
    const char* active = AccessOwnerCode(ACCESS_OWNER_ACTIVE);
    const char* admin = AccessOwnerCode(ACCESS_OWNER_ADMIN);
    // A group is owned by the same name or by an enclosing one, where the next character must be
    // an underscore: E2_VOSK falls under E2, E2X does not. An empty or null group is owned by ANY,
    // while a null owner owns nothing. The active code can stand on either side and means E2 here.
    struct Case {
        const char* group;
        const char* owner;
        bool owned;
    } own[] = {
        {"", "ANY", true},         {nullptr, "ANY", true},     {"E2", nullptr, false},
        {"E2", "E2", true},        {"E2_VOSK", "E2", true},    {"E2X", "E2", false},  // one more letter
        {"E2_VOSK", active, true}, {"E3_VOSK", admin, false},  {active, "E2", true},
    };
    for (const Case& c : own) {
        // The owner codes are recognised by pointer and printed as "?", as are null names, since
        // building a std::string from null is undefined.
        const std::string label = std::string(c.group && c.group != active ? c.group : "?") + " / " +
                                  (c.owner && c.owner != active && c.owner != admin ? c.owner : "?");
        EXPECT_EQ(accesses.CanOwn(c.group, c.owner), c.owned) << label;
    }
    // No administrator is set, so the active group E2 serves as one. Editing needs a group
    // strictly below it, which is narrower than owning.
    EXPECT_FALSE(accesses.CanEdit("E2"));  // the administrator's own name
    EXPECT_TRUE(accesses.CanEdit("E2_VOSK"));
    EXPECT_FALSE(accesses.CanEdit("E2X_VOSK"));
    // The call returns the name set before, which is empty here even though AdminName answered
    // with the active group.
    EXPECT_EQ(AccessesSetAdmin("E2_VOSK"), "");
    EXPECT_EQ(accesses.AdminName(), "E2_VOSK");
    EXPECT_FALSE(accesses.CanEdit("E2_VOSK"));
    EXPECT_TRUE(accesses.CanEdit("E2_VOSK_AB"));
    EXPECT_TRUE(accesses.CanOwn("E2_VOSK_AB", admin));
    // E2_OTHER is a sibling of E2_VOSK: both lie under E2, but neither encloses the other.
    EXPECT_FALSE(accesses.CanOwn("E2_OTHER", admin));
    // Null clears the name just as an empty string does, and AdminName falls back to the active
    // group.
    EXPECT_EQ(AccessesSetAdmin(nullptr), "E2_VOSK");
    EXPECT_EQ(accesses.AdminName(), "E2");
}

TEST_F(AccessesTest, ReadAndWriteChecksAreCachedUntilCleared) {
    WriteGroups();
    ASSERT_TRUE(accesses.Init(&host, false));
    EXPECT_TRUE(accesses.CanReadObj("\\soils\\a"));
    // This refusal is remembered for the path, and the steps below depend on it having been asked
    // once before the level changes.
    EXPECT_FALSE(accesses.CanWriteObj("soils\\a"));
    EXPECT_TRUE(accesses.CanWriteObj("Profiles\\x"));  // the folder without case
    EXPECT_FALSE(accesses.CanReadObj("nothing\\x"));
    // Passes unless reading and writing are both granted, so it leaves open which of the two is
    // refused.
    EXPECT_FALSE(accesses.CanReadObj("constants\\c") && accesses.CanWriteObj("constants\\c"));

    accesses.Active()->SetCeilingObjectLevel("SOIL", 2);
    accesses.Active()->SetObjectLevel("SOIL", 2);
    EXPECT_FALSE(accesses.CanWriteObj("soils\\a"));  // the cached answer
    // A null path answers false and also clears the remembered answers, so the next call works
    // from the new level 2.
    EXPECT_FALSE(accesses.CanWriteObj(nullptr));
    EXPECT_TRUE(accesses.CanWriteObj("soils\\a"));

    // Asked just before the scope so that a refusal is already remembered; the scope has to win
    // over it, and its own grant must not remain afterwards.
    EXPECT_FALSE(accesses.CanWriteObj("nothing\\x"));
    {
        AccessSuperScope super;
        EXPECT_EQ(AccessesGetSuper(), 1);
        EXPECT_TRUE(accesses.CanWriteObj("nothing\\x"));
    }
    EXPECT_EQ(AccessesGetSuper(), 0);
    EXPECT_FALSE(accesses.CanWriteObj("nothing\\x"));
}

TEST_F(AccessesTest, SwitchingRefreshesAndEmptiesTheCaches) {
    WriteGroups();
    ASSERT_TRUE(accesses.Init(&host, false));
    // Remembers a refusal under E2. If the switch kept it, the same question under E2_VOSK would
    // still be refused below.
    EXPECT_FALSE(accesses.CanWriteObj("soils\\a"));
    EXPECT_TRUE(accesses.FindCached("E2_VOSK_AB", 1));
    // Drops the notes left by start-up, so the last one can only come from the switch.
    host.notes.clear();
    EXPECT_EQ(accesses.SetActive("E2_VOSK"), 1);
    EXPECT_EQ(accesses.ActiveName(), "E2_VOSK");
    EXPECT_TRUE(accesses.CanWriteObj("soils\\a"));
    // Calling back() on an empty list is undefined, so the test has to stop here if no note
    // arrived.
    ASSERT_FALSE(host.notes.empty());
    EXPECT_EQ(host.notes.back(), std::make_pair(static_cast<int>(NOTIFY_ACCESS_CHANGED), std::string("E2_VOSK")));
    // Choosing the group that is already active counts as success; an unknown or null name gives 0
    // and leaves the active group alone.
    EXPECT_EQ(accesses.SetActive("E2_VOSK"), 1);
    EXPECT_EQ(accesses.SetActive("E2_NONE"), 0);
    EXPECT_EQ(accesses.SetActive(nullptr), 0);
    EXPECT_EQ(accesses.ActiveName(), "E2_VOSK");
    // The group in the entity codec's name form.
    EXPECT_NE(text.ReadSessionFile("commands.xml").find("<user name='AccessSetActive' new='E2&und;VOSK' />"),
              std::string::npos);
}

TEST_F(AccessesTest, PrefixFind) {
    WriteGroups();
    ASSERT_TRUE(accesses.Init(&host, false));
    // E2_VOSK_AB has no file of its own and is still found, because a listed group encloses it.
    // E2X fails on the missing underscore. The flags matter too: E2 is found with 1 but not with 4
    // or 0.
    struct Case {
        const char* group;
        int flags;
        bool found;
    } cases[] = {
        {"E2", 1, true},      {"E2_VOSK_AB", 2, true}, {"E2X", 1, false},
        {"E3_VOSK", 1, false}, {"E2", 4, false},        {"E2", 0, false},
    };
    for (const Case& c : cases) EXPECT_EQ(accesses.FindCached(c.group, c.flags), c.found) << c.group << " " << c.flags;
    EXPECT_FALSE(accesses.FindCached(nullptr, 1));
}

// A hand-edited file of a group is signed again only for someone who administers it, and then
// with its levels capped by the enclosing group's.
TEST_F(AccessesTest, ResigningAHandEditedFile) {
    WriteGroups();
    ASSERT_TRUE(accesses.Init(&host, false));
    const std::string user = Write("user.acc", ProfileText("E2_USER", "PROFILE=1\r\nSOIL=1\r\n"));
    std::string bytes = testenv::ReadFile(user);
    // Both levels go from 1 to 2 after signing. PROFILE stays within E2's own 2, while SOIL
    // exceeds E2's 1 and must be cut back later.
    bytes.replace(bytes.find("PROFILE=1"), 9, "PROFILE=2");
    bytes.replace(bytes.find("SOIL=1"), 6, "SOIL=2");
    Write("user.acc", bytes, false);
    // The file appeared after Init, so the list has to be read again before SetActive can find the
    // group.
    accesses.LoadAll();

    // E2_OTHER does not enclose E2_USER, so the question isn't even asked, although an answer is
    // waiting.
    AccessesSetAdmin("E2_OTHER");
    testenv::TextHost::shown.clear();
    testenv::TextHost::answers = {6};
    EXPECT_EQ(accesses.SetActive("E2_USER"), 0);
    EXPECT_FALSE(WasShown("QST_ACCESS_CREATE_HASH"));
    EXPECT_TRUE(WasShown("WRN_ACCESS_INVALID_HASH"));
    EXPECT_EQ(accesses.ActiveName(), "E2");
    EXPECT_FALSE(DiskFileCheckHmac(user.c_str()));

    // Without a set name the administrator is the active group E2 again, which encloses E2_USER.
    AccessesSetAdmin("");
    testenv::TextHost::answers = {6};
    EXPECT_EQ(accesses.SetActive("E2_USER"), 1);
    EXPECT_TRUE(WasShown("QST_ACCESS_CREATE_HASH"));
    EXPECT_TRUE(WasShown("WRN_ACCESS_LOAD_SUBSET"));
    EXPECT_EQ(accesses.ActiveName(), "E2_USER");
    EXPECT_EQ(AccessesGetLevel("PROFILE", ACCESS_MODE_OBJECT), 2);
    EXPECT_EQ(AccessesGetLevel("SOIL", ACCESS_MODE_OBJECT), 1);  // capped by E2
    // Accepting signs the file on disk again, so the check that failed above now passes.
    EXPECT_TRUE(DiskFileCheckHmac(user.c_str()));
}

TEST_F(AccessesTest, NoToTheResignQuestionRefuses) {
    WriteGroups();
    ASSERT_TRUE(accesses.Init(&host, false));
    std::string bytes = testenv::ReadFile(Write("user.acc", ProfileText("E2_USER", "PROFILE=1\r\n")));
    bytes.replace(bytes.find("PROFILE=1"), 9, "PROFILE=2");
    const std::string user = Write("user.acc", bytes, false);
    accesses.LoadAll();
    testenv::TextHost::answers = {7};
    EXPECT_EQ(accesses.SetActive("E2_USER"), 0);
    // Comparing all the bytes shows that a refusal neither signs the file nor corrects its levels.
    EXPECT_EQ(testenv::ReadFile(user), bytes);
    EXPECT_EQ(accesses.ActiveName(), "E2");
}

TEST_F(AccessesTest, SaveActiveAndDelete) {
    WriteGroups();
    ASSERT_TRUE(accesses.Init(&host, false));
    CAccess* active = accesses.Active();
    // Nothing has been edited yet, so there is nothing to save and the result is false.
    EXPECT_FALSE(accesses.SaveActive(nullptr, ACCESS_SAVE_IF_EDITED));
    active->SetParamLevel("SLOPE_STEEP", 1);  // no ceiling read: removed
    ASSERT_TRUE(active->IsEdited());
    ASSERT_TRUE(accesses.SaveActive(nullptr, ACCESS_SAVE_IF_EDITED));
    EXPECT_FALSE(active->IsEdited());
    EXPECT_EQ(AccessesGetLevel("SLOPE_STEEP", ACCESS_MODE_PARAM), 0);
    EXPECT_EQ(AccessesGetLevel("PROFILE", ACCESS_MODE_OBJECT), 2);  // types kept without ceilings

    EXPECT_EQ(accesses.Delete("E2_NONE"), 0);
    // Copied before the delete, because it is read through the active profile that is about to go.
    const std::string path = active->GetFilePath();
    // Null means the active group. The remaining profile then takes over, so the manager isn't
    // left without one.
    EXPECT_EQ(accesses.Delete(nullptr), 1);
    EXPECT_FALSE(DiskFileExists(path.c_str()));
    EXPECT_EQ(accesses.ActiveName(), "E2_VOSK");
    EXPECT_EQ(accesses.Count(), 1);
}

TEST_F(AccessesTest, ProfileWithoutVisibleTypesWarns) {
    host.types.erase("CONSTANTS");  // always shown
    // The only level is for ORPHAN, so no visible type gets one; start-up still succeeds and just
    // warns.
    Write("e2.acc", ProfileText("E2", "ORPHAN=2\r\n"));
    ASSERT_TRUE(accesses.Init(&host, false));
    EXPECT_TRUE(WasShown("NO_VALID_OBJECTS"));
    EXPECT_TRUE(AccessIsPersonal());
}

TEST_F(AccessesTest, AdminScopeRestoresBothNames) {
    WriteGroups();
    ASSERT_TRUE(accesses.Init(&host, false));
    // The login name depends on the machine, so it is read first and compared at the end.
    const std::string login = UserAdminName();
    {
        AccessAdminScope scope("E2_VOSK", "someone");
        EXPECT_EQ(accesses.AdminName(), "E2_VOSK");
        EXPECT_EQ(UserAdminName(), "someone");
        {
            // Leaving the inner scope must bring back the outer scope's names, not the ones from
            // before both.
            AccessAdminScope inner("E2_VOSK_AB", "other");
            EXPECT_EQ(UserAdminName(), "other");
        }
        EXPECT_EQ(accesses.AdminName(), "E2_VOSK");
        EXPECT_EQ(UserAdminName(), "someone");
    }
    EXPECT_EQ(accesses.AdminName(), "E2");
    EXPECT_EQ(UserAdminName(), login);
}

}  // namespace
