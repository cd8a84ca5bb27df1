// A slope of an older science version written into a .gdb by the sqlite3 client: the store
// reads it, the clean-up brings it up to date, and the row it saves back is one the sqlite3
// client reads, holding the cleaned values.
#include <gtest/gtest.h>

#include <string>

#include "framework/core/file_obj.h"
#include "framework/core/file_sys.h"
#include "framework/database/sqlite_store.h"
#include "framework/util/text_helpers.h"
#include "science/slope/slope_cleanup.h"
#include "tests/science/slope/slope_core.h"
#include "tests/support/test_env.h"

// Passes one slope through a database in both directions: the sqlite3 client inserts the row, the
// file system opens it as an object, the clean-up changes it, and the client reads the row saved
// from it. The client works only while the file system does not have the database open, before
// DBOpen and after DBClose.
TEST(SlopeCleanupGdbExternal, AClientWrittenSlopeIsCleanedUpAndSavedBackAsARowTheClientReads) {
    if (!testenv::HaveTool("sqlite3")) GTEST_SKIP() << "sqlite3 missing";
    testenv::SlopeCore catalog;
    ASSERT_TRUE(catalog.Started());
    CFileSys& files = catalog.core.FileSys();
    files.AttachStore(nullptr, "");
    const std::string path = testenv::MakeDir("slope-gdb") + "/quelm.gdb";
    ASSERT_TRUE(SqliteCreateDatabaseFile(path, {"profiles", "managements"}));

    std::string xml =
        "<Obj><Type>SLOPE</Type><Science>20190101</Science>"
        "<ObR><Name>SLOPE_PRE_MAN_PTR</Name><Data>'managements\\default'</Data></ObR>"
        "<ObR><Name>SLOPE_POST_MAN_PTR</Name><Data>'managements\\default'</Data></ObR></Obj>";
    // The XML goes into a single-quoted SQL literal, where a quote is written twice. SQLite stores
    // 'managements\default' with its single quotes again.
    StrReplace(xml, "'", "''");
    const std::string sql = testenv::WriteFile(
        "slope-gdb/insert.sql", "INSERT INTO profiles (path, name, data) VALUES ('profiles', 'old', '" + xml + "');\n");
    const std::string client = "sqlite3 '" + path + "' ";
    // Feeding the statement through stdin keeps the shell from interpreting the quotes and
    // backslashes in it.
    testenv::CommandResult written = testenv::Run(client + "< '" + sql + "'");
    ASSERT_EQ(written.exitCode, 0) << written.output;

    ASSERT_TRUE(files.DBOpen(path.c_str()));
    CFileObj* slope = files.FileOpen("profiles\\old", FO_REUSE, nullptr);
    ASSERT_NE(slope, nullptr);
    SlopeCleanupFn(slope);
    EXPECT_EQ(testenv::SlopeCore::Param(slope, "SLOPE_PRE_MAN_PTR")->GetStr(0), "#ENTRY_NONE") << "cleaned up";
    EXPECT_EQ(testenv::SlopeCore::Param(slope, "SLOPE_POST_MAN_PTR")->GetStr(0), "#ENTRY_NONE");
    // Saving under a new name lets the queries below pick out the saved row by name, apart from
    // the one the client inserted.
    ASSERT_TRUE(slope->Save("profiles\\cleaned", 3));
    ASSERT_TRUE(files.DBClose());

    testenv::CommandResult row =
        testenv::Run(client + "\"SELECT path || '|' || name FROM profiles WHERE name = 'cleaned'\"");
    ASSERT_EQ(row.exitCode, 0) << row.output;
    EXPECT_EQ(row.output, "profiles|cleaned\n");
    testenv::CommandResult data = testenv::Run(client + "\"SELECT data FROM profiles WHERE name = 'cleaned'\"");
    ASSERT_EQ(data.exitCode, 0) << data.output;
    const size_t pre = data.output.find("<Name>SLOPE_PRE_MAN_PTR</Name>");
    ASSERT_NE(pre, std::string::npos) << data.output;
    // The search stops at the end of this element, so a match in SLOPE_POST_MAN_PTR cannot stand
    // in for it.
    const size_t end = data.output.find("</ObR>", pre);
    // The stored text spells the underscore as "&und;", unlike the value read from the object
    // above.
    EXPECT_NE(data.output.substr(pre, end - pre).find("'#ENTRY&und;NONE'"), std::string::npos) << data.output;
}
