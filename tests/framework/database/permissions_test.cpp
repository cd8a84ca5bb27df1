// The permissions table: the flag texts, the record order, the walk up the folders with the
// access-level fall-back, reading the file (rows, bad rows, signature, other forms), saving,
// the date rule, removing, renaming, setting the administrator's flags and importing.
#include "framework/database/permissions.h"

#include <gtest/gtest.h>

#include "framework/util/disk_file.h"
#include "framework/util/text_lines.h"
#include "tests/framework/database/permission_fixture.h"

namespace {

using permtest::FileText;
using permtest::PermissionsTest;

// The bits are R=1, W=2, C=4 and D=8, so 5 prints as R-C- and 10 as -W-D. A value above 15 prints
// as four stars instead of dropping the extra bits, which keeps a stray -1 visible.
TEST(PermissionTexts, FlagsToTextAndBack) {
    const struct {
        unsigned flags;
        const char* text;
    } toText[] = {{0, "----"},  {1, "R---"},  {5, "R-C-"},          {10, "-W-D"},
                  {15, "RWCD"}, {16, "****"}, {0xFFFFFFFFu, "****"}};
    for (const auto& c : toText) EXPECT_EQ(PermissionsText(c.flags), c.text) << c.flags;

    // Letters may come in any order and repeat, and dashes count as nothing. A lower-case or
    // unknown letter, more than four characters, or null gives 0. That is also the value of
    // "----", so the result alone cannot tell bad text from no rights.
    const struct {
        const char* text;
        unsigned flags;
    } toFlags[] = {{"RWCD", 15}, {"DR", 9},    {"R-C-", 5}, {"CC", 4}, {"----", 0},
                   {"", 0},      {"RWCDR", 0}, {"rw", 0},   {"RX", 0}, {nullptr, 0}};
    for (const auto& c : toFlags) EXPECT_EQ(PermissionsParse(c.text), c.flags) << (c.text ? c.text : "null");

    // 9 is read plus delete and has a level name of its own, while 7 (read, write, create) has
    // none and gets the text for special combinations.
    EXPECT_STREQ(PermissionLevelText(9), "STR_DELETE");
    EXPECT_STREQ(PermissionLevelText(7), "STR_SPECIAL");
}

TEST(PermissionRecords, RecordOrder) {
    // A null keyGroup compares the folders only, so E2_VOSK on soils equals the bare key soils.
    // The a_ row shows which case is folded to: Z (0x5A) sorts before the underscore (0x5F), while
    // z (0x7A) would sort after it. For groups, b (0x62) follows C (0x43) because their case is
    // kept.
    const struct {
        const char* folder;
        const char* group;
        const char* keyFolder;
        const char* keyGroup;
        int sign;
    } cases[] = {
        {"soils\\a", "E2", "soils!", "E2", -1},   // '\' before every other character
        {"soils", "E2", "SOILS", "E2", 0},        // folders without case
        {"aZ", "E2", "a_", "E2", -1},             // upper-case codes decide
        {"soils", "E2", "soils\\a", "E2", -1},    // a prefix first
        {"soils", "E2", "soils", "E2_VOSK", -1},  // then the groups
        {"soils", "E2_b", "soils", "E2_C", 1},    // byte by byte, with case
        {"soils", "E2_VOSK", "soils", nullptr, 0},
        {"soilt", "E2", "soils", nullptr, 1},
    };
    for (const auto& c : cases) {
        CPermRecord record;
        record.folder = c.folder;
        record.group = c.group;
        const int result = record.Compare(c.keyFolder, c.keyGroup);
        // Only the sign of Compare has a meaning, so the result is reduced to -1, 0 or 1 before it
        // is checked.
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.folder << " " << c.keyFolder;
    }
}

TEST_F(PermissionsTest, RecordsStaySortedAndLowerBoundFindsTheirPlace) {
    CPermissions table(&host);
    EXPECT_EQ(table.LowerBound("soils", nullptr), 0u);
    // The folders go in out of order, so the sorted rows below come from Set finding the place and
    // not from the order of the calls.
    for (const char* folder : {"soils!", "soils\\b", "SOILS", "", "soils\\a"})
        ASSERT_GE(table.Set(folder, "E2", 1), 0);
    // The folder matches SOILS without case, so this record sorts directly behind it by group, yet
    // each record keeps the spelling it was given.
    ASSERT_GE(table.Set("soils", "E2_VOSK", 1), 0);
    EXPECT_EQ(Rows(table),
              "|E2|R---\nSOILS|E2|R---\nsoils|E2_VOSK|R---\nsoils\\a|E2|R---\nsoils\\b|E2|R---\n"
              "soils!|E2|R---\n");
    // Without a group the search stops at the first record of the folder, and with one at that
    // exact record. A missing key gives the place where it would go: soils\a\x belongs after
    // soils\a at 3 and before soils\b, hence 4. A key past the end gives the record count, 6.
    EXPECT_EQ(table.LowerBound("soils", nullptr), 1u);
    EXPECT_EQ(table.LowerBound("soils", "E2_VOSK"), 2u);
    EXPECT_EQ(table.LowerBound("soils\\a\\x", nullptr), 4u);
    EXPECT_EQ(table.LowerBound("zzz", nullptr), 6u);
    EXPECT_TRUE(table.IsModified());
}

/// A table of records on soils and its sub-folder clay; E3 is no loaded profile's group.
class PermissionsWalkTest : public PermissionsTest {
protected:
    // E2_VOSK has all rights on soils but only read on clay, so a lookup below clay shows whether
    // the nearer record hides the upper one.
    PermissionsWalkTest() {
        table.Set("", "E2", PERM_READ);
        table.Set("soils", "E2", PERM_READ | PERM_WRITE);
        table.Set("soils", "E2_VOSK", PERM_ALL);
        table.Set("soils\\clay", "E2_VOSK", PERM_READ);
        table.Set("soils\\clay", "E3", PERM_ALL);
    }
    // The host belongs to the base class, so it is built before the table and outlives it. The
    // table asks it during each lookup, which is why tests can change host.admin or host.active
    // afterwards.
    CPermissions table{&host};
};

// In the mode, 0x01 counts the groups of the loaded profiles and 0x04 walks up the folders. The
// walk goes on separately for each group: from soils\clay\deep, E2_VOSK stops at clay with 1,
// which hides its 15 on soils, while E2 goes on to soils and gets 3. With no group given the
// result is 3.
TEST_F(PermissionsWalkTest, NearerFolderWinsForTheGroupsItLists) {
    const struct {
        const char* folder;
        const char* group;
        int mode;
        const char* admin;
        int flags;
    } cases[] = {
        {"soils\\clay\\deep", "E2_VOSK", 0x05, "", 1},  // the sub-folder's for the group it lists
        {"soils\\clay\\deep", "E2", 0x05, "", 3},       // the upper folder's for the others
        {"soils\\clay\\deep", nullptr, 0x05, "", 3},    // E3 is nobody's
        {"soils\\clay", nullptr, 0x01, "", 1},          // no walk: the folder's own records
        {"soils\\clay\\deep", nullptr, 0x01, "", -1},
        {"soils\\clay", "E3", 0x05, "", -1},
        {"soils\\clay\\deep", nullptr, 0x04, "", 3},         // owned groups count without the profiles
        {"soils\\clay\\deep", nullptr, 0x04, "E2_VOSK", 1},  // E2_VOSK owns only its own
        {"elsewhere", nullptr, 0x05, "", 1},                 // the root's record
        {"SOILS\\CLAY", "E2_VOSK", 0x01, "", 1},
    };
    for (const auto& c : cases) {
        // An empty admin makes the host answer with the active group E2, which owns E2 and
        // E2_VOSK. Setting E2_VOSK here narrows the owned groups to that one.
        host.admin = c.admin;
        EXPECT_EQ(table.GetFlags(c.folder, c.group, c.mode), c.flags)
            << c.folder << " " << (c.group ? c.group : "null") << " " << c.mode;
    }
    // A null folder gives -1, meaning no answer. This differs from 0, which is an answer that
    // grants nothing.
    EXPECT_EQ(table.GetFlags(nullptr, nullptr, 0x05), -1);
}

TEST_F(PermissionsTest, AnEmptySignedFileLeavesOnlyTheAccessLevelFallBack) {
    CPermissions table(&host);
    // A signed file with only header lines is valid and loads as an empty table.
    ASSERT_TRUE(table.Load(Write("empty.prm", FileText("")).c_str()));
    EXPECT_TRUE(table.Records().empty());
    // Bit 0x08 asks for the fall-back to the access level of the object type, which the host finds
    // from the part before the first backslash. Level 2 gives 15, level 1 gives 9 and level 0
    // gives 0. A folder without a type stays at -1, so hidden and unknown folders can be told
    // apart.
    const struct {
        const char* folder;
        int mode;
        int flags;
    } cases[] = {
        {"managements\\mine", 0x0D, 9},  // read level: read and delete
        {"soils\\a", 0x0D, 15},
        {"hidden\\a", 0x0D, 0},
        {"other\\a", 0x0D, -1},  // no object type
        {"soils\\a", 0x05, -1},  // no fall-back asked
        {"soils\\a", 0x09, -1},  // the fall-back only goes with the walk up
        {"", 0x0D, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(table.GetFlags(c.folder, "E2", c.mode), c.flags) << c.folder << " " << c.mode;
    // With no active group there is nobody the access level could apply to, so even soils at level
    // 2 gives -1.
    host.active = "";
    EXPECT_EQ(table.GetFlags("soils\\a", nullptr, 0x0D), -1);

    host.active = "E2";
    // The record sits on the parent folder, so the walk from managements\mine finds it. Its 3 then
    // stands in place of the 9 that level 1 would give.
    table.Set("managements", "E2", PERM_READ | PERM_WRITE);
    EXPECT_EQ(table.GetFlags("managements\\mine", "E2", 0x0D), 3)
        << "a record of the active group: no fall-back";
}

TEST_F(PermissionsWalkTest, FlagsForTheActiveAndTheAdministratorGroup) {
    host.admin = "E2_VOSK";
    // Bit 0x10 asks for the active group and 0x20 for the administrator's. For the same folder E2
    // gets 3 from soils and E2_VOSK gets 1 from clay. The leading backslash makes no difference.
    EXPECT_EQ(table.FlagsFor("\\soils\\clay\\deep", 0x15), 3u);
    EXPECT_EQ(table.FlagsFor("soils\\clay\\deep", 0x25), 1u);
    // With both bits set the results are joined: 3 for E2 and 15 for E2_VOSK give 15. With neither
    // bit no group is asked, and the next check gets 0, not -1.
    EXPECT_EQ(table.FlagsFor("soils", 0x35), 15u);
    EXPECT_EQ(table.FlagsFor("soils", 0x05), 0u);
    // E2_NONE has no record, and one of E2 does not stand in for it, although E2_NONE lies within
    // the E2 family. The failure is returned as all bits set, so callers must test for it before
    // they test single flags.
    host.active = "E2_NONE";
    EXPECT_EQ(table.FlagsFor("soils", 0x35), static_cast<unsigned>(-1))
        << "the active group's failure ends it";
    EXPECT_EQ(table.FlagsFor(nullptr, 0x35), static_cast<unsigned>(-1));
    // The super user gets 15 even here, where the active group has no record at all.
    host.super = true;
    EXPECT_EQ(table.FlagsFor("other", 0x35), 15u);
}

TEST_F(PermissionsTest, ReadsRowsByTheReadingRules) {
    CPermissions table(&host);
    // A lone backslash is the root and is stored as an empty folder. Extra tabs before or between
    // columns are skipped, &und; stands for an underscore, and the leading backslash of a folder
    // may be left out. A row of four dashes is a valid record that grants nothing.
    const std::string path = Write("quelm.prm", FileText("* a comment\r\n"
                                                         "\\\tE2\tR---\r\n"
                                                         "\t\\soils\t\tE2_VOSK\tRW\r\n"
                                                         "\\my&und;soils\tE2\tDR\r\n"
                                                         "soils\\clay\tE2\t----\r\n"));
    ASSERT_TRUE(table.Load(path.c_str()));
    EXPECT_EQ(Rows(table), "|E2|R---\nmy_soils|E2|R--D\nsoils|E2_VOSK|RW--\nsoils\\clay|E2|----\n");
    EXPECT_TRUE(table.IsLoaded());
    // Filling the table from a file does not count as a change, unlike Set.
    EXPECT_FALSE(table.IsModified());
    EXPECT_EQ(table.Version(), 3);
    // The rows have no date column, yet each record needs a valid date, because the date decides
    // which of two records for the same folder and group stays.
    for (const CPermRecord& record : table.Records()) EXPECT_TRUE(record.dateValid);
    EXPECT_NE(
        text.ReadSessionFile("commands.xml").find("<app name='CPermissions::Load' file='" + path + "'>"),
        std::string::npos);
}

TEST_F(PermissionsTest, TwoRowsOfOneFolderAndGroupKeepTheFirst) {
    CPermissions table(&host);
    // The folders differ only in case, so both rows have the same key. The second is no newer than
    // the first and therefore does not replace it.
    ASSERT_TRUE(
        table.Load(Write("twice.prm", FileText("\\soils\tE2\tR---\r\n\\SOILS\tE2\tRWCD\r\n")).c_str()));
    EXPECT_EQ(Rows(table), "soils|E2|R---\n");
}

TEST_F(PermissionsTest, NewerDatesReplaceOlderOnes) {
    // Only a strictly newer date replaces the record: one second later gives 15, while an equal,
    // earlier or unreadable date leaves the flags at 1.
    const struct {
        const char* date;
        unsigned flags;
    } cases[] = {
        {"2024-01-02 10:00:01", 15}, {"2024-01-02 09:59:59", 1}, {"2024-01-02 10:00:00", 1}, {"junk", 1}};
    for (const auto& c : cases) {
        CPermissions table(&host);
        CPermRecord record;
        record.Set("soils", "E2", PERM_READ, "2024-01-02 10:00:00");
        ASSERT_EQ(table.SetRecord(record), 0);
        record.Set("\\soils", "E2", PERM_ALL, c.date);
        // The index comes back whether the record was replaced or kept, so callers cannot learn
        // from it if anything changed. That is why the flags are checked separately.
        EXPECT_EQ(table.SetRecord(record), 0);
        ASSERT_EQ(table.Records().size(), 1u);
        EXPECT_EQ(table.Records()[0].flags, c.flags) << c.date;
    }
}

TEST_F(PermissionsTest, RowsTheReaderWouldRefuseAreNeverTaken) {
    const struct {
        // The host refuses a group that is empty, ends in an underscore or holds a space. A tab or
        // line feed in a folder would split the saved row, and one bad row makes a later Load fail
        // as a whole.
        const char* folder;
        const char* group;
    } cases[] = {{"soils", "E2_"}, {"soils", ""}, {"soils", "E2 X"}, {"soils\tE2", "E2"}, {"soils\nx", "E2"}};
    CPermissions table(&host);
    for (const auto& c : cases)
        EXPECT_EQ(table.Set(c.folder, c.group, PERM_ALL), -1) << c.folder << " " << c.group;
    EXPECT_TRUE(table.Records().empty());
}

class PermissionsBadFileTest : public PermissionsTest {
protected:
    /// A table read from a good file, so that what a failed read keeps can be seen.
    PermissionsBadFileTest() { EXPECT_TRUE(table.Load(Write("good.prm", FileText(kGood)).c_str())); }
    // The root row grants everything, so a failed read that let even one of its own rows through
    // would show up in the table.
    static constexpr const char* kGood = "\\\tE2\tRWCD\r\n";
    CPermissions table{&host};
};

TEST_F(PermissionsBadFileTest, ABadRowFailsTheReadAndKeepsTheTable) {
    // Too few columns, an empty row or a lone carriage return counts as a column error. RWCDR must
    // be refused although PermissionsParse gives 0 for it, the same as for four dashes, so the
    // reader has to check the text itself. A trailing tab after the flags is refused too.
    const struct {
        const char* row;
        const char* key;
    } cases[] = {
        {"\\soils\tE2_\tRWCD", "ERR_PERM_LOAD_ACCESS"}, {"\\soils\tE2 X\tRWCD", "ERR_PERM_LOAD_ACCESS"},
        {"\\soils\tE2", "ERR_PERM_LOAD_COLUMNS"},       {"", "ERR_PERM_LOAD_COLUMNS"},
        {"\\soils\tE2\tRWCDR", "ERR_PERM_LOAD_PERMS"},  {"\\soils\tE2\tRWX", "ERR_PERM_LOAD_PERMS"},
        {"\\soils\tE2\tRWCD\t", "ERR_PERM_LOAD_PERMS"}, {"\\a\rb\tE2\tRWCD", "ERR_PERM_LOAD_COLUMNS"},
    };
    for (const auto& c : cases) {
        // The list of shown messages is static, so without clearing it a message from an earlier
        // case could satisfy the checks below.
        testenv::TextHost::shown.clear();
        // A row before the bad one and a restricting row after it: neither is taken.
        const std::string path = Write(
            "bad.prm", FileText("\\soils\tE2_VOSK\tR---\r\n" + std::string(c.row) + "\r\n\\\tE2\t----\r\n"));
        EXPECT_FALSE(table.Load(path.c_str())) << c.row;
        EXPECT_EQ(Rows(table), "|E2|RWCD\n") << c.row;
        // The number in the message counts lines from zero: the four header lines are 0 to 3, the
        // good row is 4 and the bad one is 5.
        EXPECT_TRUE(WasShown(std::string(c.key) + "(5," + path + ")\n" + c.row)) << c.row;
        EXPECT_TRUE(WasShown("Exception in CPermissions::LoadNew()\nfile = " + path)) << c.row;
        EXPECT_TRUE(WasShown("ERR_PERM_TEXT_LOAD(" + path)) << c.row;
        // The general load failure belongs to files that are not in the text form. A text file
        // with a bad row gets the specific message only.
        EXPECT_FALSE(WasShown("ERR_PERM_LOAD_FAILURE")) << c.row;
    }
    EXPECT_NE(text.ReadSessionFile("errors.log").find("ERR_PERM_LOAD_ACCESS(5,"), std::string::npos);
}

TEST_F(PermissionsBadFileTest, ABadSignatureIsRefused) {
    const std::string path = Write("changed.prm", FileText("\\soils\tE2\tR---\r\n"));
    std::string bytes = testenv::ReadFile(path);
    // The new flags have the same length as the old ones, so only the content no longer fits the
    // signature and the layout of the file stays intact.
    bytes.replace(bytes.find("R---"), 4, "RWCD");
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {{"changed after signing", bytes},
                 {"never signed", FileText("\\soils\tE2\tRWCD\r\n")},
                 {"trailer cut", bytes.substr(0, bytes.size() - 1)}};
    for (const auto& c : cases) {
        testenv::TextHost::shown.clear();
        // Signing is turned off here, since Write would otherwise append a fresh, matching
        // signature to the changed bytes.
        EXPECT_FALSE(table.Load(Write("changed.prm", c.bytes, false).c_str())) << c.name;
        EXPECT_TRUE(WasShown("WRN_PERMS_INVALID_HASH(" + path)) << c.name;
        EXPECT_EQ(Rows(table), "|E2|RWCD\n") << c.name;
    }
}

// The explicit lengths 8 and 12 keep the zero bytes, at which a plain C string would end. The
// length byte before E2 is a literal of its own, because a hex escape would take in the following
// E and 2 as further digits.
TEST_F(PermissionsBadFileTest, TheOlderBinaryFormIsNotRead) {
    // Version 2, one record: folder "soils", group "E2", flags 15, a date; no signature.
    const std::string archive = std::string("\x02\0\0\0\x01\0\0\0", 8) +
                                "\x05"
                                "soils"
                                "\x02"
                                "E2" +
                                std::string("\x0F\0\0\0\0\0\0\0\0\0\0\0", 12);
    const std::string path = Write("old.prm", archive, false);
    EXPECT_FALSE(table.Load(path.c_str()));
    EXPECT_TRUE(WasShown("ERR_PERM_LOAD_FAILURE(" + path));
    EXPECT_EQ(Rows(table), "|E2|RWCD\n");

    // A missing file gets the message about opening, not the one about loading, and its log entry
    // carries the name of the older reader. An empty path fails as well, and the table survives
    // each of these failures.
    const std::string missing = host.users + "/missing.prm";
    EXPECT_FALSE(table.Load(missing.c_str()));
    EXPECT_TRUE(WasShown("ERR_PERM_OPEN_FAILURE(" + missing));
    EXPECT_NE(text.ReadSessionFile("commands.xml")
                  .find("<err name='CPermissions::LoadOld' file='" + missing + "' />"),
              std::string::npos);
    EXPECT_FALSE(table.Load(""));
    EXPECT_EQ(Rows(table), "|E2|RWCD\n");
}

TEST_F(PermissionsTest, SavesTheSignedTextForm) {
    CPermissions table(&host);
    // The defaults give each loaded profile full rights on the root, which makes the first two
    // rows of the saved file.
    table.LoadDefaults();
    table.Set("soils\\clay", "E2_VOSK", PERM_READ | PERM_CREATE);
    ASSERT_TRUE(table.Save());
    EXPECT_FALSE(table.IsModified());
    const std::string path = host.FilePath();
    const std::string bytes = testenv::ReadFile(path);
    const std::vector<std::string> lines = TextSplitLines(bytes);
    // Ten lines are the six header lines, three records and the signature.
    ASSERT_EQ(lines.size(), 10u) << bytes;
    EXPECT_EQ(lines[0], "* Erovan2 Permissions File");
    EXPECT_EQ(lines[1], "* Ver=3");
    // Only the first digit of the year is compared, since the time of saving differs from run to
    // run.
    EXPECT_EQ(lines[2].substr(0, 8), "* Time=2");
    EXPECT_EQ(lines[3], "* User=tester");
    EXPECT_EQ(lines[4], "* Erovan2=1.2.3.4");
    EXPECT_EQ(lines[5], "* Science=20240101");
    EXPECT_EQ(lines[6], "\\\tE2\tRWCD");
    EXPECT_EQ(lines[7], "\\\tE2_VOSK\tRWCD");
    EXPECT_EQ(lines[8], "\\soils\\clay\tE2_VOSK\tR-C-");
    EXPECT_EQ(lines[9].substr(0, 5), "HMAC=");
    // 69 is the 5 characters of HMAC= and 64 upper-case hex digits, so the search for other
    // characters starts at position 5.
    EXPECT_EQ(lines[9].size(), 69u);
    EXPECT_EQ(lines[9].find_first_not_of("0123456789ABCDEF", 5), std::string::npos);
    EXPECT_TRUE(DiskFileCheckHmac(path.c_str()));

    CPermissions again(&host);
    ASSERT_TRUE(again.Load(path.c_str()));
    EXPECT_EQ(Rows(again), Rows(table));
    EXPECT_NE(
        text.ReadSessionFile("commands.xml").find("<app name='CPermissions::Save' file='" + path + "'>"),
        std::string::npos);
}

TEST_F(PermissionsTest, ASaveThatCannotWriteSaysSo) {
    CPermissions table(&host);
    table.LoadDefaults();
    // The folder gone is never created, so opening the file for writing must fail.
    const std::string path = host.users + "/gone/quelm.prm";
    EXPECT_FALSE(table.Save(path.c_str()));
    EXPECT_TRUE(WasShown("ERR_PERM_OPEN_FAILURE(" + path));
    const std::string commands = text.ReadSessionFile("commands.xml");
    // The log writes underscores as &und;, so the cause is the text key STR_FAILED_TO_OPEN_FILE in
    // encoded form.
    EXPECT_NE(commands.find("<err name='CPermissions::SaveNew' file='" + path +
                            "'><cause s='STR&und;FAILED&und;TO&und;OPEN&und;FILE'/></err>"),
              std::string::npos)
        << commands;
    EXPECT_NE(text.ReadSessionFile("errors.log").find("Failed to open permissions file: '" + path + "'."),
              std::string::npos);
}

TEST_F(PermissionsWalkTest, RemovesRecords) {
    // Removal looks at the folder itself only: the E2 record on soils applies to clay when flags
    // are read but is not removed through it.
    EXPECT_EQ(table.RemoveRecord("soils\\clay", "E2"), -1) << "no record of that group";
    EXPECT_EQ(table.RemoveRecord("nowhere", nullptr), -1);
    // The result is the index the removed record had, not the number left. Clay's E2_VOSK record
    // was at 3 of 0 to 4. After SOILS goes from 2, clay's E3 record moves up to 2 and is removed
    // from there.
    EXPECT_EQ(table.RemoveRecord("soils\\clay", nullptr), 3) << "the administrator's own groups only";
    EXPECT_EQ(Rows(table), "|E2|R---\nsoils|E2|RW--\nsoils|E2_VOSK|RWCD\nsoils\\clay|E3|RWCD\n");
    EXPECT_EQ(table.RemoveRecord("SOILS", "E2_VOSK"), 2);
    EXPECT_EQ(table.RemoveRecord("soils\\clay", "E3"), 2);
    EXPECT_EQ(table.RemoveRecord("soils", "E2"), 1);
    // The note about the last record is logged only when the table becomes empty, so it must still
    // be absent with the root record left.
    EXPECT_EQ(text.ReadSessionFile("commands.xml").find("Removing last"), std::string::npos);
    EXPECT_EQ(table.RemoveRecord("", "E2"), 0);
    EXPECT_TRUE(table.Records().empty());
    EXPECT_NE(
        text.ReadSessionFile("commands.xml")
            .find("<!-- Removing last permission record. -->\n<app name='CPermissions::RemoveRecord' file='' "
                  "group='E2'/>"),
        std::string::npos);
}

TEST_F(PermissionsWalkTest, FindsTheInheritedRecord) {
    // The last argument allows the walk up. Without it only the folder's own record counts, so E2
    // finds nothing on soils\clay\deep.
    const CPermRecord* own = table.FindInherited("soils\\clay", "E2_VOSK", false);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->flags, PERM_READ);
    EXPECT_EQ(table.FindInherited("soils\\clay\\deep", "E2", false), nullptr);
    const CPermRecord* inherited = table.FindInherited("soils\\clay\\deep", "E2", true);
    ASSERT_NE(inherited, nullptr);
    // The record found keeps its own folder, which tells the caller where the rights are inherited
    // from.
    EXPECT_EQ(inherited->folder, "soils");
    // A group must match exactly, so E2 on soils does not serve E2_NONE, and a null group finds
    // nothing instead of meaning any group.
    EXPECT_EQ(table.FindInherited("soils", "E2_NONE", true), nullptr);
    EXPECT_EQ(table.FindInherited("soils", nullptr, true), nullptr);
}

TEST_F(PermissionsTest, RenameMovesOnlyTheFolderOwnRows) {
    CPermissions table(&host);
    table.Set("soils", "E2", PERM_READ);
    table.Set("soils", "E2_VOSK", PERM_ALL);
    table.Set("soils\\clay", "E2", PERM_ALL);
    table.Set("soilsx", "E2", PERM_WRITE);
    // The folder is matched as a whole and without case, so soilsx and the sub-folder clay stay as
    // they are. The moved rows are sorted again under the new name and end up last.
    table.OnRename("\\SOILS", "\\zsoils");
    EXPECT_EQ(Rows(table), "soils\\clay|E2|RWCD\nsoilsx|E2|-W--\nzsoils|E2|R---\nzsoils|E2_VOSK|RWCD\n");
    // OnRename saves the table itself, which clears the modified mark and puts the save entry
    // inside the rename entry of the log.
    EXPECT_FALSE(table.IsModified());
    CPermissions saved(&host);
    ASSERT_TRUE(saved.Load(host.FilePath().c_str()));
    EXPECT_EQ(Rows(saved), Rows(table));
    const std::string commands = text.ReadSessionFile("commands.xml");
    EXPECT_NE(commands.find("<app name='CPermissions::OnRename' >\n<new s='zsoils'/><old s='SOILS'/>\n<app "
                            "name='CPermissions::Save'"),
              std::string::npos)
        << commands;

    // An unknown folder, a null new name and a name with a tab, which could not be written as a
    // row, each leave the table unchanged.
    table.OnRename("nowhere", "elsewhere");
    table.OnRename("zsoils", nullptr);
    table.OnRename("zsoils", "bad\tname");
    EXPECT_EQ(Rows(table), Rows(saved));
}

class PermissionsSetFlagsTest : public PermissionsTest {
protected:
    // E2 lacks the create right on soils but has it on work, which is the difference between the
    // raises that fail and succeed below.
    PermissionsSetFlagsTest() {
        table.Set("soils", "E2", PERM_READ);
        table.Set("soils", "E2_VOSK", PERM_ALL);
        table.Set("work", "E2", PERM_ALL);
    }
    CPermissions table{&host};
};

// The result is the flags as stored, or -1 with the records unchanged. On managements\x no record
// applies, so level 1 allows 9 and the requested 15 is cut to 9. work\new takes 15 from its
// parent. other\x has neither a record nor a type, so nothing is added.
TEST_F(PermissionsSetFlagsTest, RaisesOnlyWhereTheGroupMayCreate) {
    const struct {
        const char* name;
        const char* folder;
        int flags;
        const char* admin;
        int result;
        const char* rows;  ///< the folder's records afterwards
    } cases[] = {
        {"a raise without C", "soils", 15, "", -1, "soils|E2|R---\nsoils|E2_VOSK|RWCD\n"},
        {"a lowering", "\\soils", 0, "", 0, "soils|E2|----\nsoils|E2_VOSK|RWCD\n"},
        {"a raise with C from the parent", "work\\new", 15, "", 15, "work\\new|E2|RWCD\n"},
        {"limited to the mask", "managements\\x", 15, "", 9, "managements\\x|E2|R--D\n"},
        {"another administrator group", "soils", 3, "E2_VOSK", 3, "soils|E2|R---\nsoils|E2_VOSK|RW--\n"},
        {"no flags", "soils", -1, "", -1, "soils|E2|R---\nsoils|E2_VOSK|RWCD\n"},
        {"no mask", "other\\x", 1, "", -1, ""},
    };
    for (const auto& c : cases) {
        // Each case works on its own copy, since a successful call changes the records and would
        // alter the starting point of the next.
        CPermissions fresh(&host);
        for (const CPermRecord& record : table.Records()) fresh.SetRecord(record);
        host.admin = c.admin;
        EXPECT_EQ(fresh.SetAdminFlags(c.folder, c.flags), c.result) << c.name;
        std::string rows;
        // Records store folders without the leading backslash, so it is taken off before the names
        // are compared.
        const std::string folder = c.folder[0] == '\\' ? c.folder + 1 : c.folder;
        for (const CPermRecord& record : fresh.Records())
            if (record.folder == folder)
                rows += record.folder + "|" + record.group + "|" + PermissionsText(record.flags) + "\n";
        EXPECT_EQ(rows, c.rows) << c.name;
        // A successful change is written to the host's file at once, so reading that file back
        // must give the same table.
        if (c.result >= 0) {
            CPermissions saved(&host);
            ASSERT_TRUE(saved.Load(host.FilePath().c_str())) << c.name;
            EXPECT_EQ(Rows(saved), Rows(fresh)) << c.name;
        }
    }
}

TEST_F(PermissionsTest, ImportReplacesTheSameFolderAndGroup) {
    CPermissions table(&host);
    ASSERT_TRUE(table.Load(Write("own.prm", FileText("\\soils\tE2\tR---\r\n\\\tE2\tRWCD\r\n")).c_str()));
    const std::string other = Write("other.prm", FileText("\\soils\tE2\tRWCD\r\n\\work\tE2_VOSK\tR---\r\n"));
    // Both files carry the same time, so the date rule alone would keep the old soils row. Import
    // replaces it regardless, adds work, keeps the root row that the other file lacks, and saves
    // the result.
    ASSERT_TRUE(table.Import(other.c_str()));
    EXPECT_EQ(Rows(table), "|E2|RWCD\nsoils|E2|RWCD\nwork|E2_VOSK|R---\n");
    CPermissions saved(&host);
    ASSERT_TRUE(saved.Load(host.FilePath().c_str()));
    EXPECT_EQ(Rows(saved), Rows(table));

    // The file is unsigned, so it is refused as a whole and its row does not take the rights on
    // the root away.
    EXPECT_FALSE(table.Import(Write("bad.prm", FileText("\\\tE2\t----\r\n"), false).c_str()));
    EXPECT_EQ(Rows(table), Rows(saved));
}

TEST_F(PermissionsWalkTest, DeleteLogsAndSavesWithoutChangingRecords) {
    const std::string before = Rows(table);
    // The table was never saved before, so the file read below can only come from OnDelete. The
    // log entry drops the leading backslash and escapes the ampersand to stay valid XML.
    table.OnDelete("\\soils\\a&b");
    EXPECT_EQ(Rows(table), before);
    CPermissions saved(&host);
    ASSERT_TRUE(saved.Load(host.FilePath().c_str()));
    EXPECT_EQ(Rows(saved), before);
    EXPECT_NE(text.ReadSessionFile("commands.xml")
                  .find("<app name='CPermissions::OnDelete' file='soils\\a&amp;b'>"),
              std::string::npos);
}

}  // namespace
