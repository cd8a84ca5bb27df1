// Report archives on a copy of the example database: the name rule both ways, the dependents
// of a profile (the profile first, each once, sub-objects followed but not listed), a profile
// saved to an archive that the sqlite3 client finds with the database's schema and exactly the
// dependents and default objects, row for row as the source holds them, the archive reopened
// with the same values, and a save into the current archive refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "framework/api/orvix.h"
#include "framework/catalog/attr.h"
#include "framework/catalog/obj_type.h"
#include "framework/database/db_system.h"
#include "framework/core/file_obj.h"
#include "framework/core/file_sys.h"
#include "framework/core/fileset.h"
#include "platform/message_box/message_box.h"
#include "framework/core/orvix_core.h"
#include "framework/util/titles.h"
#include "gui/templates/report_archive.h"
#include "tests/support/message_capture.h"
#include "tests/support/started_core.h"
#include "tests/support/test_env.h"

namespace {

// Saves objects of a started core to report archives and then compares, reopens or merges them.
// The fixture opens a copy of the example database and answers the program's file dialogs with the
// member "answer", which a test therefore sets before the call that asks. Results are judged twice
// where it matters: through the core, and through the sqlite3 client reading the files directly.
// The stormwater fixture adds a further set of objects and an archive of one run, which its tests
// check against the database and merge into another one. Loading an archive changes the current
// database, so the tests also follow which one is open.
const char* kProfile = "profiles\\Example data\\Corn, sandy loam over clay, 250 ft (example)";

// The query stands between double quotes on a shell command line. A double quote inside it must
// reach the shell with a backslash, and the database path must contain no single quote. The result
// is the client's raw text, line ends included.
std::string Sql(const std::string& db, const std::string& query) {
    return testenv::Run("sqlite3 -batch -noheader '" + db + "' \"" + query + "\"").output;
}

class ReportArchive : public ::testing::Test {
protected:
    void SetUp() override {
        root = testenv::MakeDataRoot("archive-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        ASSERT_EQ(testenv::StartCore(core, root), &core);
        const std::filesystem::path example =
            std::filesystem::path(testenv::LibOrvixPath()).parent_path() / "example" / "example.gdb";
        if (!std::filesystem::exists(example)) GTEST_SKIP() << "no example database";
        database = root + "/example.gdb";
        std::filesystem::copy_file(example, database, std::filesystem::copy_options::overwrite_existing);
        ASSERT_EQ(OrvixDatabaseOpen(OrvixGetDatabase(&core), database.c_str()), 1) << OrvixGetLastError(nullptr);
        // Replaces the file dialogs. The request is kept for later checks, and "answer" is read
        // when the dialog is asked for, not when this is installed. Requests other than saving or
        // opening a database get an empty name.
        core.FileSys().SetDialog([this](DbDialogRequest& request) -> std::string {
            asked.push_back(request);
            return request.kind == DbDialogRequest::SAVE_DATABASE || request.kind == DbDialogRequest::OPEN_DATABASE
                       ? answer
                       : std::string();
        });
    }

    COrvixCore core;
    std::string root, database, answer;
    std::vector<DbDialogRequest> asked;
};

TEST(ReportArchiveNames, TheFileNameAndItsObjectBothWays) {
    COrvixCore core;
    // This test does not use the fixture, but it still needs a started core, since the names are
    // built from type titles and tables. No database is opened, as the rule works on text alone.
    ASSERT_EQ(testenv::StartCore(core, testenv::MakeDataRoot("archive-names")), &core);
    const std::string soilTitle = TitlesGet("SOIL");
    // The type's title and "=" come first, and the backslash between folder and name becomes two
    // underscores: "Mine\Loam" turns into "Mine__Loam". The way back finds the type by its title
    // and puts the table in front.
    const std::string name = ArchiveFileName("SOIL", "Mine\\Loam");
    EXPECT_EQ(name, soilTitle + "=Mine__Loam.rpt");
    EXPECT_EQ(ArchiveObjectPath("/data/Export/" + name), ObjTypeFindByName("SOIL")->GetTable() + "\\Mine\\Loam");
    // An empty result stands for a file name that leads to no object, either because the title
    // before "=" is unknown or, as in the next line, because there is no "=".
    EXPECT_EQ(ArchiveObjectPath("/data/Export/No such type=Loam.rpt"), "");
    EXPECT_EQ(ArchiveObjectPath("/data/Export/plain.rpt"), "");
    EXPECT_TRUE(IsStormwaterArchive("/x/STAR site=Main.rpt"));
    EXPECT_TRUE(IsStormwaterArchive("/x/STAR design=Runs__A.rpt"));
    EXPECT_FALSE(IsStormwaterArchive("/x/Soil=A.rpt"));
    EXPECT_TRUE(IsArchiveLocation("/x/a.rpt"));
    EXPECT_FALSE(IsArchiveLocation("/x/a.gdb"));
}

TEST_F(ReportArchive, AProfileListsItselfFirstAndEachStoredObjectOnce) {
    const std::vector<std::string> dependents = ArchiveDependents(kProfile);
    ASSERT_FALSE(dependents.empty());
    EXPECT_EQ(dependents.front(), kProfile);
    // A set drops duplicates, so equal sizes prove that the list has none.
    const std::set<std::string> unique(dependents.begin(), dependents.end());
    EXPECT_EQ(unique.size(), dependents.size()) << "each once";
    // The backslash belongs to the prefix. Without it a table whose name merely begins with the
    // same letters would count as a match.
    auto holds = [&](const char* table) {
        return std::any_of(dependents.begin(), dependents.end(),
                           [&](const std::string& name) { return name.rfind(std::string(table) + "\\", 0) == 0; });
    };
    EXPECT_TRUE(holds(ObjTypeFindByName("CLIMATE")->GetTable().c_str()));
    EXPECT_TRUE(holds(ObjTypeFindByName("SOIL")->GetTable().c_str()));
    EXPECT_TRUE(holds(ObjTypeFindByName("MANAGEMENT")->GetTable().c_str()));
    for (const std::string& name : dependents) EXPECT_TRUE(core.FileSys().IsStoredObject(name.c_str())) << name;
    const std::vector<std::string> defaults = ArchiveDefaultObjects();
    EXPECT_NE(std::find(defaults.begin(), defaults.end(), ObjTypeFindByName("SOIL")->GetTable() + "\\default"),
              defaults.end());
    // The ending is a backslash and the seven letters of "default", eight characters together.
    for (const std::string& name : defaults) EXPECT_EQ(name.substr(name.size() - 8), "\\default");
}

TEST_F(ReportArchive, AProfileSavedToAnArchiveReopensWithTheSameValues) {
    if (!testenv::HaveTool("sqlite3")) GTEST_SKIP() << "no sqlite3 client";
    CFileObj* profile = core.FileSys().FileOpen(kProfile, 1, nullptr);
    ASSERT_NE(profile, nullptr);
    // The values are kept as text, because the object itself does not outlive the closing of the
    // files further down, and the reopened one is compared with this string.
    std::string before;
    ASSERT_TRUE(profile->GetXMLString(before));
    const std::vector<std::string> dependents = ArchiveDependents(kProfile);

    // Set before the save, which asks for its target through the dialog. The same name is expected
    // below as the dialog's proposal, so the program must have formed it by the same rule.
    answer = root + "/Export/" + ArchiveFileName("SLOPE", "Example data\\Corn, sandy loam over clay, 250 ft (example)");
    testenv::MessageCapture messages;
    const ArchiveSaveResult saved = SaveObjectToArchive(profile);
    ASSERT_TRUE(saved.saved) << testenv::MessageCapture::Keys().size();
    EXPECT_TRUE(saved.missing.empty());
    EXPECT_EQ(saved.path, answer);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].preselect, ArchiveFileName("SLOPE", "Example data\\Corn, sandy loam over clay, 250 ft (example)"));
    EXPECT_EQ(asked[0].filter, "Report (*.rpt)|*.rpt||");
    EXPECT_EQ(testenv::MessageCapture::Keys().back(), "MB_SAVED_REPORT");

    // The sqlite3 client: the schema of the database, exactly the dependents and the default
    // objects, each row as the source holds it.
    const std::string tablesQuery = "SELECT name FROM sqlite_master WHERE type='table' AND name <> 'DbInfo' ORDER BY name";
    EXPECT_EQ(Sql(answer, tablesQuery), Sql(database, tablesQuery));
    const std::string columns = "PRAGMA table_info('profiles')";
    EXPECT_EQ(Sql(answer, columns), Sql(database, columns));
    const std::string table = ObjTypeFindByName("SLOPE")->GetTable();
    // Three layers of quoting: C++ leaves a backslash and a quote, the shell turns them into a
    // plain quote, and SQLite reads the quoted word as a table name.
    const std::string row = "SELECT path, name, owner, password, prot, date, data FROM \\\"" + table +
                            "\\\" WHERE name LIKE 'Corn, sandy loam over clay%'";
    EXPECT_EQ(Sql(answer, row), Sql(database, row));
    // Two empty results would also be equal, so the row must be shown to exist.
    EXPECT_FALSE(Sql(answer, row).empty());
    // A union and not a sum: a default object that the profile also depends on is one row in the
    // archive and must count once.
    std::set<std::string> expected(dependents.begin(), dependents.end());
    for (const std::string& name : ArchiveDefaultObjects()) expected.insert(name);
    size_t rows = 0;
    CObjTypes& types = ObjTypes();
    std::set<std::string> tables;
    // A type counts if, of the bits in mask 6, exactly those of OBJT_ISFILE are set. Types may
    // share a table, and the set keeps such a table from being counted twice.
    for (int i = 0; i < types.GetSize(); ++i)
        if ((types[i]->GetFlags() & 6) == OBJT_ISFILE) tables.insert(types[i]->GetTable());
    for (const std::string& t : tables) {
        const std::string count = Sql(answer, "SELECT count(*) FROM \\\"" + t + "\\\"");
        // std::stoul throws on empty text, hence the test before it. It stops at the line end that
        // the client prints after the number.
        if (!count.empty()) rows += std::stoul(count);
    }
    EXPECT_EQ(rows, expected.size()) << "the archive holds exactly the dependents and the default objects";

    // Opened as the current database, the archive shows the profile with the same values.
    core.FileSys().CloseAllFiles(24);
    CFileObj* reopened = LoadObjectFromArchive(core, answer);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(core.FileSys().DatabaseLocation(), answer);
    EXPECT_EQ(reopened->GetFullName(), kProfile);
    std::string after;
    ASSERT_TRUE(reopened->GetXMLString(after));
    EXPECT_EQ(after, before);

    // A save into the archive that is current is refused.
    asked.clear();
    testenv::MessageCapture refused;
    // The reopened object comes from the archive that the load above made current, and "answer"
    // still names that same file.
    EXPECT_FALSE(SaveObjectToArchive(reopened).saved);
    EXPECT_EQ(testenv::MessageCapture::Keys().back(), "MB_CANNOT_EXPORT_INTO_CURRENT_REPORT");
}

/// The stormwater fixture's site, designs and library in a database of the example's schema.
class StormwaterArchive : public ReportArchive {
protected:
    void SetUp() override {
        ReportArchive::SetUp();
        // A skip in the base class ends only the base SetUp. Without this test the code below
        // would go on with no database open.
        if (IsSkipped()) return;
        ASSERT_TRUE(ReadFilesetFile((testenv::SourceDir() + "/tests/fixtures/science/stormwater/stormwater_site.xml").c_str(),
                                    core.FileSys().Store()));
        // The fixture's practices name their materials by full name without a type; saved by
        // the program they take its own form, which names the type.
        for (const char* practice : {"zt-rrat-scms\\fixture-impervious", "zt-rrat-scms\\fixture-bioretention"}) {
            CFileObj* opened = core.FileSys().FileOpen(practice, 1, nullptr);
            ASSERT_NE(opened, nullptr) << practice;
            ASSERT_TRUE(core.FileSys().SaveFile(opened, practice, SF_CLEAR_MODIFIED | SF_STORED | SF_FORCE)) << practice;
        }
        // Closed after the practices are rewritten, so the run is opened against their saved form
        // and the archive takes that form too.
        core.FileSys().CloseAllFiles(24);
        CFileObj* run = core.FileSys().FileOpen(kRun, 1, nullptr);
        ASSERT_NE(run, nullptr);
        answer = root + "/Export/" + ArchiveFileName("ZT_INFIL_OBJ", "fixture");
        // Catches the message that a successful save raises, so no box waits for a user during the
        // set-up.
        testenv::MessageCapture quiet;
        ASSERT_TRUE(SaveObjectToArchive(run).saved);
        core.FileSys().CloseAllFiles(24);
        // Kept apart from "answer", which is only the next dialog's reply and may be changed by a
        // test.
        archive = answer;
    }
    static constexpr const char* kRun = "zt-rrat-runs\\fixture";
    std::string archive;
};

TEST_F(StormwaterArchive, ACheckFindsTheSharedObjectsUnchangedThenAChangedMaterial) {
    answer = archive;
    {
        testenv::MessageCapture messages;
        // Prepares the reply to the question asked during the check. It has to be in place before
        // the call.
        testenv::MessageCapture::answers = {IDYES};
        const ArchiveComparison result = CheckArchive(core);
        EXPECT_TRUE(result.Succeeded()) << result.missing.size() << " missing, " << result.different.size() << " different";
        // The run exists in the database as well as in the archive, and is expected among the
        // archive's own objects.
        EXPECT_NE(std::find(result.own.begin(), result.own.end(), kRun), result.own.end());
        const std::vector<std::string> keys = testenv::MessageCapture::Keys();
        EXPECT_NE(std::find(keys.begin(), keys.end(), "MSG_CHECK_REPORT_SUCCESS"), keys.end());
        // The check has to open the archive as a database, so going back to the earlier one is
        // part of its contract, and the rest of this test relies on it.
        EXPECT_EQ(core.FileSys().DatabaseLocation(), database) << "the database of the start is current again";
    }
    // A material changed in the database is listed as different.
    CFileObj* material = core.FileSys().FileOpen("zt-rrat-materials\\fixture-stone", 1, nullptr);
    ASSERT_NE(material, nullptr);
    CAttr* fieldCapacity = material->GetAttr("ZT_INFIL_MATL_WATER_CONTENT_FIELD_CAP", GA_CREATE);
    ASSERT_NE(fieldCapacity, nullptr);
    fieldCapacity->StoreStr("0.321", 0);
    ASSERT_TRUE(core.FileSys().SaveFile(material, material->GetFullName().c_str(), SF_CLEAR_MODIFIED | SF_STORED | SF_FORCE));
    // With the files closed, the second check has to take the material from the database and not
    // from an object still open.
    core.FileSys().CloseAllFiles(24);
    testenv::MessageCapture messages;
    testenv::MessageCapture::answers = {IDYES};
    const ArchiveComparison result = CheckArchive(core);
    EXPECT_FALSE(result.Succeeded());
    // The whole list is compared, so a change in one material must not make the practice or the
    // run that uses it count as different.
    EXPECT_EQ(result.different, std::vector<std::string>{"zt-rrat-materials\\fixture-stone"});
    const std::vector<std::string> keys = testenv::MessageCapture::Keys();
    EXPECT_NE(std::find(keys.begin(), keys.end(), "MSG_DIFFERENT_FILES_FOR_MERGE_INTO_EXISTING_DB"), keys.end());
    EXPECT_NE(std::find(keys.begin(), keys.end(), "MSG_CHECK_REPORT_FAILURE"), keys.end());
}

TEST_F(StormwaterArchive, AMergeBringsTheRunIntoTheDatabaseAndLeavesNoTemporaryFile) {
    if (!testenv::HaveTool("sqlite3")) GTEST_SKIP() << "no sqlite3 client";
    // The database to merge into holds the library but not the run.
    const std::string target = root + "/target.gdb";
    // The database is closed before its file is copied, so the copy is not taken from a file that
    // the core still has open. The row is then deleted while the core has neither file open.
    ASSERT_TRUE(core.FileSys().DBClose());
    std::filesystem::copy_file(database, target);
    // SQLite accepts a single-quoted word where a table name is required, which avoids escaping
    // quotes for the shell. The name needs quoting because of its hyphens.
    Sql(target, "DELETE FROM 'zt-rrat-runs' WHERE name = 'fixture'");
    ASSERT_TRUE(core.FileSys().DBOpen(target.c_str()));
    // Proves the starting point. If the run were still there, finding it after the merge would say
    // nothing.
    ASSERT_FALSE(core.FileSys().IsStoredObject(kRun));
    // From here "database" means the target, so the checks after the merge look at the right file.
    database = target;
    answer = archive;
    testenv::MessageCapture messages;
    testenv::MessageCapture::answers = {IDYES};
    const ArchiveComparison result = MergeArchive(core);
    ASSERT_TRUE(result.Succeeded()) << result.missing.size() << " missing, " << result.different.size() << " different";
    EXPECT_EQ(core.FileSys().DatabaseLocation(), database);
    EXPECT_TRUE(core.FileSys().IsStoredObject(kRun));
    EXPECT_TRUE(result.notMerged.empty());
    // The archive itself lies in Export, so the folder is not expected to be empty. A file with
    // another extension than .rpt would be a leftover of the merge.
    EXPECT_TRUE(std::filesystem::is_empty(root + "/Export") ||
                std::all_of(std::filesystem::directory_iterator(root + "/Export"), std::filesystem::directory_iterator(),
                            [](const auto& entry) { return entry.path().extension() == ".rpt"; }))
        << "no temporary file in Export";
    // Asked of the file through the separate client, so the merged row must have been written to
    // disk and not merely be known to the running core.
    EXPECT_FALSE(Sql(database, "SELECT owner FROM 'zt-rrat-runs' WHERE name = 'fixture'").empty());
}

}  // namespace
