// A vegetation saved into a .gdb against outside tools: the sqlite3 client finds it as one row
// of the table "vegetations", and xmllint accepts the object XML of its data column. A stored
// record carries no DOCTYPE: the readers know its two entities, so xmllint is given the ones
// an exported object XML file declares.
#include <gtest/gtest.h>

#include <string>

#include "framework/core/file_obj.h"
#include "framework/core/file_sys.h"
#include "framework/database/sqlite_store.h"
#include "tests/science/vegetation/vegetation_core.h"
#include "tests/support/test_env.h"

TEST(VegetationGdbExternal, TheSavedVegetationIsOneRowWhoseDataXmllintAccepts) {
    if (!testenv::HaveTool("sqlite3") || !testenv::HaveTool("xmllint"))
        GTEST_SKIP() << "sqlite3 or xmllint missing";
    testenv::VegetationCore catalog;
    ASSERT_TRUE(catalog.Started());
    CFileSys& files = catalog.core.FileSys();
    files.AttachStore(nullptr, "");
    const std::string path = testenv::MakeDir("vegetation-gdb") + "/quelm.gdb";
    ASSERT_TRUE(SqliteCreateDatabaseFile(path, {"vegetations"}));
    ASSERT_TRUE(files.DBOpen(path.c_str()));

    CFileObj* vegetation = files.FileOpen("vegetations\\default", 1, nullptr);
    ASSERT_NE(vegetation, nullptr);
    CAttr* units = testenv::VegetationCore::Param(vegetation, "VEG_HARV_UNITS");
    units->SetStr("Tons & <bales>", 0, 0, kVariantInterval, nullptr);
    units->SetCustom(true);
    CSubObj* perennial = testenv::VegetationCore::Sub(vegetation, "VEG_PERENNIAL_PTR");
    CAttr* canopy = testenv::VegetationCore::Param(perennial, "VEG_PERENN_MAX_CANOPY");
    canopy->SetFloat(85, 0, 0, kVariantInterval, "U_PERCENT");
    canopy->SetCustom(true);
    ASSERT_TRUE(vegetation->Save("vegetations\\meadow", 3));
    ASSERT_TRUE(files.DBClose());

    const std::string query = "sqlite3 '" + path + "' ";
    testenv::CommandResult rows =
        testenv::Run(query + "\"SELECT path || '|' || name FROM vegetations WHERE name = 'meadow'\"");
    ASSERT_EQ(rows.exitCode, 0) << rows.output;
    EXPECT_EQ(rows.output, "vegetations|meadow\n");

    const std::string data = testenv::Root() + "/vegetation-gdb/meadow.xml";
    testenv::CommandResult dump =
        testenv::Run(query + "\"SELECT data FROM vegetations WHERE name = 'meadow'\" > '" + data + "'");
    ASSERT_EQ(dump.exitCode, 0) << dump.output;
    const std::string xml = testenv::ReadFile(data);
    EXPECT_NE(xml.find("<Name>VEG_PERENN_MAX_CANOPY</Name><Data>85</Data>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("Tons &amp; &lt;bales&gt;"), std::string::npos) << xml;
    const std::string declared =
        testenv::WriteFile("vegetation-gdb/meadow-declared.xml",
                           "<!DOCTYPE Obj [ <!ENTITY und '&#x5F;'> <!ENTITY per '&#x25;'> ]>" + xml);
    testenv::CommandResult lint = testenv::Run("xmllint --noout --noent '" + declared + "'");
    EXPECT_EQ(lint.exitCode, 0) << lint.output;
}
