// A stored management named exactly as a slope's merged management, written into a .gdb by the
// sqlite3 client: after the merge the client still finds its record with its data unchanged.
#include <gtest/gtest.h>

#include <string>

#include "framework/core/file_obj.h"
#include "framework/core/file_sys.h"
#include "framework/database/sqlite_store.h"
#include "framework/util/text_helpers.h"
#include "tests/science/management/management_core.h"
#include "tests/support/test_env.h"

// Builds a database holding three managements for a slope to merge and a fourth that already has
// the name merge_1_layer, then runs the merge through the catalog. The sqlite3 client inserts the
// records before the catalog opens the database, and reads the fourth one both before that and
// after the close. The test passes when the slope points to a merged management of some other name
// and both readings are the same.
TEST(ManMergeGdbExternal, TheStoredManagementOfTheMergedNameKeepsItsRecord) {
    if (!testenv::HaveTool("sqlite3")) GTEST_SKIP() << "sqlite3 missing";
    testenv::ManagementCore catalog;
    ASSERT_TRUE(catalog.Started());
    CFileSys& files = catalog.core.FileSys();
    files.AttachStore(nullptr, "");
    const std::string path = testenv::MakeDir("merge-gdb") + "/quelm.gdb";
    // Both tables must exist before the client's INSERT statements run. A catalog path such as
    // profiles\field then stands for the row with path profiles and name field.
    ASSERT_TRUE(SqliteCreateDatabaseFile(path, {"profiles", "managements"}));

    auto management = [](const char* first, const char* second) {
        std::string xml = testenv::ManagementCore::Record(
            20231213, {testenv::Column{"Dte", "OP_DATE", {first, second}, "U_DAYS"}});
        // The XML is placed inside a single-quoted SQL literal, where a quote has to be doubled;
        // the client stores it as one quote again.
        StrReplace(xml, "'", "''");
        return xml;
    };
    std::string sql;
    for (const char* name : {"pre", "layer", "post", "merge_1_layer"})
        sql += "INSERT INTO managements (path, name, data) VALUES ('managements', '" + std::string(name) + "', '" +
               management("100", "200") + "');\n";
    sql += "INSERT INTO profiles (path, name, data) VALUES ('profiles', 'field', '<Obj><Type>SLOPE</Type></Obj>');\n";
    const std::string client = "sqlite3 '" + path + "' ";
    testenv::CommandResult written = testenv::Run(client + "< '" + testenv::WriteFile("merge-gdb/insert.sql", sql) + "'");
    ASSERT_EQ(written.exitCode, 0) << written.output;
    const std::string query = client + "\"SELECT data FROM managements WHERE name = 'merge_1_layer'\"";
    const testenv::CommandResult before = testenv::Run(query);
    ASSERT_EQ(before.exitCode, 0) << before.output;
    // Two empty answers would also compare equal at the end, so the record has to be seen here
    // before the merge.
    ASSERT_FALSE(before.output.empty());

    ASSERT_TRUE(files.DBOpen(path.c_str()));
    CFileObj* slope = files.FileOpen("profiles\\field", FO_REUSE, nullptr);
    ASSERT_NE(slope, nullptr);
    using testenv::ManagementCore;
    ManagementCore::Param(slope, "MAN_LAYER")->SetDimSize(1);
    for (const auto& [name, text] : {std::pair<const char*, const char*>{"MAN_PTR", "managements\\layer"},
                                     {"MAN_ROTATION_CHOICE", "NO_WITH_MERGE"},
                                     {"SLOPE_PRE_MAN_PTR", "managements\\pre"},
                                     {"SLOPE_POST_MAN_PTR", "managements\\post"},
                                     {"MERGE_MAN_PTR", "managements\\merge_1_layer"}}) {
        CAttr* attr = ManagementCore::Param(slope, name);
        attr->SetCustom(true);
        attr->SetStr(text, 0, 0, kVariantInterval, nullptr);
    }
    // The pointer keeps the stored record's name from the loop but loses its custom flag, unlike
    // the four settings before it. The run is then expected to move it to a different name.
    ManagementCore::Param(slope, "MERGE_MAN_PTR")->SetCustom(false);
    ManagementCore::Param(slope, "MAN_JULIAN_DAY_FIRST_OP");
    catalog.Run();
    const std::string merged = ManagementCore::Param(slope, "MERGE_MAN_PTR")->GetStr(0);
    EXPECT_NE(merged, "");
    // Letter case is ignored, so a merged name that differs from the stored one only in case fails
    // as well.
    EXPECT_FALSE(StrEqualNoCase(merged, "managements\\merge_1_layer"));
    // The close comes before the second query so that the client reads the file as the catalog
    // left it.
    ASSERT_TRUE(files.DBClose());

    const testenv::CommandResult after = testenv::Run(query);
    ASSERT_EQ(after.exitCode, 0) << after.output;
    EXPECT_EQ(after.output, before.output);
}
