// The stormwater module against outside tools: the fixture imported into a .gdb through the
// fileset reader, whose seven stormwater tables the sqlite3 client lists, and which the core
// opens again with the site's main design in place; xmllint accepts the assembled catalog
// with its entities expanded, and the fixture.
#include <gtest/gtest.h>

#include <string>

#include "framework/catalog/catalog_loader.h"
#include "framework/core/file_obj.h"
#include "framework/core/file_sys.h"
#include "framework/core/fileset.h"
#include "framework/database/sqlite_store.h"
#include "science/stormwater/zt_objects.h"
#include "tests/science/stormwater/stormwater_core.h"

namespace {

using testenv::StormwaterCore;

TEST(StormwaterExternal, TheSqliteClientListsTheImportedObjectsOfEachTable) {
    if (!testenv::HaveTool("sqlite3")) GTEST_SKIP() << "sqlite3 missing";
    StormwaterCore catalog;
    ASSERT_TRUE(catalog.Started());
    CFileSys& files = catalog.core.FileSys();
    // The core starts on its in-memory store, which already holds the fixture. It is detached so
    // that the import below goes into the database file.
    files.AttachStore(nullptr, "");
    const std::string path = testenv::MakeDir("stormwater-gdb") + "/stormwater.gdb";
    // The tables are created before the import: the seven listed below and the soils.
    ASSERT_TRUE(SqliteCreateDatabaseFile(path, {"zt-rrat-sites", "zt-rrat-runs", "zt-rrat-scms", "zt-rrat-materials",
                                                "zt-rrat-controls", "zt-rrat-objectives", "zt-rrat-goals", "soils"}));
    ASSERT_TRUE(files.DBOpen(path.c_str()));
    ASSERT_TRUE(ReadFilesetFile(testenv::StormwaterFixturePath().c_str(), files.Store()));
    // Closed before the client runs, so that the client reads what has reached the file and not
    // what an open connection still holds.
    ASSERT_TRUE(files.DBClose());

    // Each text is the client's output after the default row, one name per line in the order of
    // the query.
    const std::pair<const char*, const char*> tables[] = {
        {"zt-rrat-sites", "fixture\n"},
        {"zt-rrat-runs", "fixture\n"},
        {"zt-rrat-scms", "fixture-bioretention\nfixture-impervious\n"},
        {"zt-rrat-materials", "fixture-sealed\nfixture-stone\n"},
        {"zt-rrat-controls", "fixture\n"},
        {"zt-rrat-objectives", "fixture\n"},
        {"zt-rrat-goals", "fixture\n"},
    };
    for (const auto& [table, names] : tables) {
        // The table names contain hyphens, so SQL needs them in double quotes; the single quotes
        // keep the shell from touching the path and the query.
        const testenv::CommandResult listed =
            testenv::Run("sqlite3 '" + path + "' 'SELECT name FROM \"" + table + "\" ORDER BY name'");
        EXPECT_EQ(listed.exitCode, 0) << listed.output;
        // The whole output is compared, so an extra or missing row fails as well. "default" sorts
        // before every "fixture" name and comes first.
        EXPECT_EQ(listed.output, std::string("default\n") + names) << table << ": a new database holds the defaults";
    }

    // The core reads the database the client saw: the site's main design with its two areas.
    ASSERT_TRUE(files.DBOpen(path.c_str()));
    CFileObj* site = files.FileOpen("zt-rrat-sites\\fixture", FO_REUSE, nullptr);
    ASSERT_NE(site, nullptr);
    CSubObj* design = StormwaterCore::Sub(site, "ZT_SITE_MAIN_DESIGN_OBJ_PTR");
    EXPECT_EQ(ZtDesignRole(design), ZtRole::Main);
    // The way back up from the design must end at the very object that was opened, not at a second
    // copy of the site.
    EXPECT_EQ(ZtFindSiteObj(design), site);
    EXPECT_EQ(StormwaterCore::Values(design, "ZT_INFIL_AREA_AREA", "U_FT2"), (std::vector<double>{1000, 500}));
    // Area 1 discharges into area 2; areas count from 1, so the 0 of area 2 names no area.
    EXPECT_EQ(StormwaterCore::Values(design, "ZT_INFIL_AREA_DISCH_AREA_NUM"), (std::vector<double>{2, 0}));
    EXPECT_TRUE(CSubObj::IsType(ZtGetControlStormObj(design), kZtStormType));
    CSubObj* storm = ZtGetControlStormObj(design);
    CSubObj* typeII = StormwaterCore::Sub(storm, "ZT_RRAT_STORM_TYPE_II_PTR");
    EXPECT_EQ(StormwaterCore::Values(typeII, "ZT_RRAT_STORM_TYPE2_DEPTH", "U_INCH"), std::vector<double>{1});
    EXPECT_EQ(StormwaterCore::Values(typeII, "ZT_RRAT_STORM_TYPE2_DURATION", "U_HOURS"), std::vector<double>{10});
    ASSERT_TRUE(files.DBClose());
}

TEST(StormwaterExternal, XmllintAcceptsTheAssembledCatalogAndTheFixture) {
    if (!testenv::HaveTool("xmllint")) GTEST_SKIP() << "xmllint is not installed";
    const std::string catalog = testenv::WriteFile("stormwater-xml/catalog.erovan.xml", std::string(ModelCatalogText()));
    // A catalog assembled without the stormwater object would still be well-formed and pass the
    // lint, so its presence is checked first.
    ASSERT_NE(std::string(ModelCatalogText()).find("<Obj Name=\"ZT_INFIL_OBJ\">"), std::string::npos);
    for (const std::string& path : {catalog, testenv::StormwaterFixturePath()}) {
        // With --noent an undefined entity shows up as an error, --noout keeps the document itself
        // out of the output, and 2>&1 brings in the messages that the search for "error" below
        // needs.
        const testenv::CommandResult lint = testenv::Run("xmllint --noout --noent '" + path + "' 2>&1");
        EXPECT_EQ(lint.exitCode, 0) << path << "\n" << lint.output;
        EXPECT_EQ(lint.output.find("error"), std::string::npos) << lint.output;
    }
}

}  // namespace
