// An old vegetation against outside tools: xmllint accepts the old object XML file and its
// cleaned export, python3 reads the export's repaired values with its own XML parser, and a
// record the sqlite3 client writes into a .gdb is cleaned on opening and saved back as a row
// the client reads, without the retired names.
#include <gtest/gtest.h>

#include <string>

#include "framework/core/file_obj.h"
#include "framework/core/file_sys.h"
#include "framework/core/obj_xml.h"
#include "framework/database/sqlite_store.h"
#include "framework/util/text_helpers.h"
#include "tests/science/vegetation/vegetation_core.h"
#include "tests/support/test_env.h"

namespace {

const char* const kFixture = "/tests/fixtures/science/vegetation/old_corn_20010101.xml";

// Some of these are the beginning of names that stay, such as VEG_ALTERNATE_YIELD and
// VEG_ALTERNATE_YIELD_1. A search for one must include what ends the name, a space in python's
// output or the closing tag in the XML, or it would hit the valid name.
const char* const kRetiredNames[] = {
    "VEG_RES_MASS_AT_HARV",  "VEG_MASS_RES_PER_MASS_HARV",        "VEG_ALTERNATE_YIELD",
    "VEG_ALT_YIELD_BIOMASS", "VEG_ALT_YIELD_BIOMASS_YIELD_RATIO", "VEG_BIOMASS_FRAC_FOR_SENES",
    "ROW_SPACING_TYPE"};

/// Prints "name value" for every numeric and text element, sub-objects included, as its own
/// XML parser reads them (entities of the DOCTYPE expanded).
const char* const kPythonValues =
    "import sys, xml.etree.ElementTree as ET\n"
    "for e in ET.parse(sys.argv[1]).getroot().iter():\n"
    "    if e.tag in ('Flt', 'Str', 'Lst'):\n"
    "        print(e.findtext('Name'), (e.findtext('Data') or '').strip())\n";

// Drops everything before the first <Obj>, the DOCTYPE included, to get the text as a database
// record holds it. Empty when the fixture has no such tag, which the caller must check before
// building its SQL.
std::string FixtureRecord() {
    const std::string text = testenv::ReadFile(testenv::SourceDir() + kFixture);
    const size_t start = text.find("<Obj>");
    return start == std::string::npos ? std::string() : text.substr(start);
}

}  // namespace

TEST(VegCleanupExternal, XmllintAcceptsTheOldFileAndTheCleanedExportThatPythonReadsRepaired) {
    if (!testenv::HaveTool("xmllint") || !testenv::HaveTool("python3"))
        GTEST_SKIP() << "xmllint or python3 missing";
    const std::string fixture = testenv::SourceDir() + kFixture;
    // The untouched fixture is checked first, so that a later failure points at the import or the
    // export and not at malformed input.
    testenv::CommandResult old = testenv::Run("xmllint --noout '" + fixture + "'");
    ASSERT_EQ(old.exitCode, 0) << old.output;

    testenv::VegetationCore catalog(testenv::CatalogWithoutModelRuns());
    ASSERT_TRUE(catalog.Started());
    CFileObj* vegetation = ImportObjectXmlFile(fixture.c_str(), OBJXML_IMPORT_NO_ACCESS);
    ASSERT_NE(vegetation, nullptr);
    const std::string path = testenv::MakeDir("veg-cleanup-export") + "/old corn.xml";
    ASSERT_TRUE(WriteObjectXml(vegetation, path.c_str(), OBJXML_EXPORT_XML));
    testenv::CommandResult lint = testenv::Run("xmllint --noout '" + path + "'");
    EXPECT_EQ(lint.exitCode, 0) << lint.output;

    const std::string script = testenv::WriteFile("veg_values.py", kPythonValues);
    testenv::CommandResult python = testenv::Run("python3 '" + script + "' '" + path + "'");
    ASSERT_EQ(python.exitCode, 0) << python.output;
    const std::string& values = python.output;
    for (const char* name : kRetiredNames)
        EXPECT_EQ(values.find(std::string(name) + " "), std::string::npos) << name;
    // The newline in each entry pins the end of the value: 150 does not match 1500. The quotes
    // around NARROW_ROW_SPACING are part of the stored text, as python prints none of its own.
    // These searches also keep the absence checks above from passing on empty output.
    for (const char* line :
         {"VEG_ALTERNATE_YIELD_1 150\n", "VEG_ALT_YIELD_BIOMASS_1 8400\n", "VEG_ALTERNATE_YIELD_2 100\n",
          "VEG_ALT_YIELD_BIOMASS_2 6160\n", "VEG_ALT_YIELD_BIOMASS_YIELD_RATIO_2 1.1\n",
          "VEG_ADJUST_ROW_SPACING 'NARROW_ROW_SPACING'\n", "VEG_SENESCE_BIOMASS_FRAC 0.25\n"})
        EXPECT_NE(values.find(line), std::string::npos) << line << values;
}

TEST(VegCleanupGdbExternal, AClientWrittenVegetationIsCleanedOnOpeningAndSavedBackWithoutRetiredNames) {
    if (!testenv::HaveTool("sqlite3")) GTEST_SKIP() << "sqlite3 missing";
    testenv::VegetationCore catalog(testenv::CatalogWithoutModelRuns());
    ASSERT_TRUE(catalog.Started());
    CFileSys& files = catalog.core.FileSys();
    files.AttachStore(nullptr, "");
    const std::string path = testenv::MakeDir("veg-cleanup-gdb") + "/old.gdb";
    ASSERT_TRUE(SqliteCreateDatabaseFile(path, {"vegetations"}));

    std::string record = FixtureRecord();
    ASSERT_FALSE(record.empty());
    // Doubles the single quotes so that the record fits in an SQL string literal:
    // 'NARROW_ROW_SPACING' would otherwise end it at its first quote.
    StrReplace(record, "'", "''");
    const std::string sql = testenv::WriteFile(
        "veg-cleanup-gdb/insert.sql",
        "INSERT INTO vegetations (path, name, data) VALUES ('vegetations', 'old corn', '" + record + "');\n");
    const std::string client = "sqlite3 '" + path + "' ";
    // The statement goes in through standard input, so the shell never interprets the quotes,
    // ampersands and angle brackets of the XML.
    testenv::CommandResult written = testenv::Run(client + "< '" + sql + "'");
    ASSERT_EQ(written.exitCode, 0) << written.output;

    ASSERT_TRUE(files.DBOpen(path.c_str()));
    CFileObj* vegetation = files.FileOpen("vegetations\\old corn", FO_REUSE, nullptr);
    ASSERT_NE(vegetation, nullptr);
    CSubObj* biomassYield = testenv::VegetationCore::Sub(vegetation, "VEG_BIOMASS_YIELD_PTR");
    // Read before any save, so the value can only come from the repair done while opening.
    EXPECT_DOUBLE_EQ(
        testenv::VegetationCore::Value(biomassYield, "VEG_ALT_YIELD_BIOMASS_1", 0, "U_POUND_P_AC"), 8400)
        << "cleaned up on opening";
    // Saving under a second name leaves the client's row in place, which lets the last query
    // compare old and new in one file. The database is closed before the client reads it.
    ASSERT_TRUE(vegetation->Save("vegetations\\cleaned", 3));
    ASSERT_TRUE(files.DBClose());

    testenv::CommandResult data =
        testenv::Run(client + "\"SELECT data FROM vegetations WHERE name = 'cleaned'\"");
    ASSERT_EQ(data.exitCode, 0) << data.output;
    // A query that finds no row still exits with 0 and prints nothing. This assertion stops the
    // test there, since the searches for retired names would all pass on empty text.
    ASSERT_NE(data.output.find("<Science>20231213</Science>"), std::string::npos) << data.output;
    for (const char* name : kRetiredNames) {
        std::string encoded = std::string("<Name>") + name + "</Name>";
        EXPECT_EQ(data.output.find(encoded), std::string::npos) << name;
        // An underscore in a stored name may also be written as the entity, so both spellings must
        // be absent: ROW_SPACING_TYPE and ROW&und;SPACING&und;TYPE.
        StrReplace(encoded, "_", "&und;");
        EXPECT_EQ(data.output.find(encoded), std::string::npos) << name;
    }
    const size_t point = data.output.find("<Name>VEG_ALT_YIELD_BIOMASS_1</Name>");
    ASSERT_NE(point, std::string::npos) << data.output;
    // Cuts the text from the name to the end of its own Flt element, so that 8400 in some other
    // parameter cannot satisfy the check.
    const std::string element = data.output.substr(point, data.output.find("</Flt>", point) - point);
    EXPECT_NE(element.find("<Data>8400</Data>"), std::string::npos) << element;
    testenv::CommandResult old =
        testenv::Run(client + "\"SELECT count(*) FROM vegetations WHERE name = 'old corn'\"");
    EXPECT_EQ(old.output, "1\n") << "the old record stays as the client wrote it";
}
