// The fileset of a Word report of a profile of a copy of the example database: opened again
// as a temporary database with the same stored objects, extracted into a database file that
// the sqlite3 client reads, an existing file kept when the user says No or the import fails,
// and LibreOffice's re-saved copy still valid while its fileset is gone.
#include <gtest/gtest.h>

#include "framework/api/orvix.h"
#include "framework/catalog/attr.h"
#include "framework/core/engine.h"
#include "framework/core/file_obj.h"
#include "framework/core/file_sys.h"
#include "framework/core/notify_host.h"
#include "framework/core/orvix_core.h"
#include "framework/database/quelm_node.h"
#include "framework/util/disk_file.h"
#include "framework/util/notify.h"
#include "gui/templates/ooxml_package.h"
#include "gui/templates/report_docx.h"
#include "gui/templates/report_fileset.h"
#include "gui/templates/report_validate.h"
#include "platform/message_box/message_box.h"
#include "tests/support/started_core.h"
#include "tests/support/test_env.h"

namespace {

// The same key opens the profile in SetUp and finds it again in the reopened fileset, so both
// lookups depend on this one spelling. The doubled backslashes are single separators in the key.
constexpr char kProfile[] = "profiles\\Example data\\Bromegrass hay, silty clay loam, 200 ft at 10 % (example)";

// Wraps a word in single quotes for the shell, where spaces, commas and % then lose their meaning.
// A quote inside closes the word, adds an escaped quote and opens it again: it's becomes
// 'it'\''s'. Empty text gives '', still one argument.
std::string Quoted(const std::string& text) {
    std::string word = "'";
    for (char c : text) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return word + "'";
}

// Cuts the library's path before its last slash. A path without a slash comes back whole, because
// npos as the length takes everything.
std::string BuildDir() {
    const std::string library = testenv::LibOrvixPath();
    return library.substr(0, library.find_last_of('/'));
}

/// Answers of the file dialog and of the messages, and the messages asked.
struct Script {
    // Notify hands out a pointer into this string, so it must not change while a command still
    // reads the dialog's path.
    std::string path;
    // Used up from the front, one for each recorded message; once the list is empty, Hook answers
    // 0.
    std::vector<int> answers;
    std::vector<std::string> asked;
};
// The callbacks are plain functions without a context argument, so they reach the script through
// this one static object. It outlives a test, which is why SetUp resets it.
Script& TheScript() {
    static Script script;
    return script;
}

// Fills in the scripted path in place of a file dialog and returns 1; other codes go on to
// HeadlessNotify.
int Notify(int code, void* data) {
    if (code == NOTIFY_FILE_DIALOG) {
        static_cast<NotifyFileDialog*>(data)->path = TheScript().path.c_str();
        return 1;
    }
    return HeadlessNotify(code, data);
}

// Records a message before choosing its answer, so an unexpected question still shows up in the
// list. The title message returns earlier: it neither uses up an answer nor disturbs the exact
// comparison of asked messages. Null text is recorded as an empty string.
int Hook(const char* text, const char*, const char*, int, unsigned, const char*) {
    Script& script = TheScript();
    // The test's data root has no title files.
    if (text && std::string(text) == "ERR_TITLE_NOT_FOUND") return 0;
    script.asked.push_back(text ? text : "");
    if (script.answers.empty()) return 0;
    const int answer = script.answers.front();
    script.answers.erase(script.answers.begin());
    return answer;
}

// Gives each test a started core with the example profile open and calculated, and a saved report
// of it. The order in SetUp matters: the database is copied before it is opened, and the template
// is in place before the writer is initialised with it.
class ReportFilesetExample : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string example = BuildDir() + "/example/example.gdb";
        if (testenv::ReadFile(example).empty()) GTEST_SKIP() << "the build has not made example/example.gdb";
        // Numbers the data roots, so tests in one process do not share files: report-fileset-1,
        // then report-fileset-2.
        static int run = 0;
        root = testenv::MakeDataRoot("report-fileset-" + std::to_string(++run));
        database = root + "/example.gdb";
        ASSERT_EQ(testenv::Run("cp " + Quoted(example) + " " + Quoted(database)).exitCode, 0);
        ASSERT_EQ(testenv::StartCore(core, root), &core);
        core.SetNotifyCallback(Notify);
        core.SetMessageHook(Hook);
        TheScript() = Script();
        ASSERT_TRUE(core.FileSys().DBOpen(database.c_str()));
        CFileObj* profile = core.FileSys().FileOpen(kProfile, FO_REUSE, nullptr);
        ASSERT_NE(profile, nullptr);
        core.Engine().Run();
        const std::string templ = std::string(core.GetPath("Printing")) + "/example.pro.dotx";
        testenv::Run("mkdir -p " + Quoted(core.GetPath("Printing")));
        // WriteFile takes a path relative to the test root, so the root and its slash are cut off:
        // with root /tmp/t, /tmp/t/a/b becomes a/b.
        testenv::WriteFile(templ.substr(testenv::Root().size() + 1),
                           testenv::ReadFile(testenv::SourceDir() + "/tests/fixtures/report/example.pro.dotx"));
        CReportToWord writer;
        // Each step runs only if the one before it succeeded. Save gets no name, so the path is
        // read from the writer before Close.
        ASSERT_TRUE(writer.Init() && writer.Open(profile, templ) && writer.Write() && writer.Save(""));
        report = writer.OutputPath();
        writer.Close();
        // Taken while the original database is open, for comparison after the fileset is reopened.
        // The size check keeps two empty lists from passing as equal.
        soilValues = SoilValues();
        ASSERT_EQ(soilValues.size(), 4u);
    }
    /// Stored values of the profile's soil, as the open soil holds them.
    std::vector<std::string> SoilValues() {
        std::vector<std::string> values;
        CFileObj* soil = core.FileSys().FindOpenFile("soils\\Example data\\Silty clay loam, slowly permeable (example)");
        // A soil that is not open, or an attribute it lacks, adds no value, so the list's size
        // tells how many were found.
        for (const char* name : {"CLAY", "SAND", "SILT", "ORGANIC_MATTER"})
            if (CAttr* attr = soil ? soil->GetAttr(name, GA_BOUND) : nullptr) values.push_back(attr->GetStr(0));
        return values;
    }
    COrvixCore core;
    std::string root, database, report;
    std::vector<std::string> soilValues;
};

TEST_F(ReportFilesetExample, TheFilesetOpensAgainWithTheSameObjects) {
    std::string log;
    EXPECT_TRUE(ValidateReport(report, log)) << log;
    TheScript().path = report;
    // The user closes everything first: the command's own closing pass leaves the model's
    // objects open, and then it stops with CLOSE_OBJECTS_FIRST.
    core.FileSys().CloseAllFiles(CF_TEMPORARY | CF_IN_USE | CF_NOCLOSE | CF_COMBOS | CF_LAZY);
    const bool opened = ReportOpenFileset();
    ASSERT_TRUE(opened) << testing::PrintToString(TheScript().asked);
    EXPECT_NE(core.FileSys().DatabaseLocation(), database) << "a temporary database of the fileset";
    EXPECT_NE(core.FileSys().FindOpenFile(kProfile), nullptr) << "the base file is open";
    EXPECT_EQ(SoilValues(), soilValues);
    // The intermediate XML in the temporary folder must be gone once the import is done.
    EXPECT_TRUE(DiskFileMatches((DiskFileUserTempFolder() + "/report*.fileset.xml").c_str()).empty());
}

TEST_F(ReportFilesetExample, ExtractedIntoADatabaseBesideTheReport) {
    if (!testenv::HaveTool("sqlite3")) GTEST_SKIP() << "the sqlite3 client is missing";
    const std::string target = PathWithoutExtension(report.c_str()) + ".gdb";
    // A file already at the target makes the command ask before replacing it; its short text shows
    // whether it was touched.
    testenv::WriteFile(target.substr(testenv::Root().size() + 1), "the old database");
    TheScript().path = report;
    TheScript().answers = {IDNO};
    EXPECT_FALSE(ReportExtractFilesetToDatabase());
    EXPECT_EQ(testenv::ReadFile(target), "the old database");

    // A fileset cut in its middle fails to import and leaves the old file as it was.
    COoxmlPackage package;
    std::string error, bytes;
    ASSERT_TRUE(package.Read(testenv::ReadFile(report), error)) << error;
    const std::string fileset = testenv::WriteFile("cut/fileset.xml", "");
    ASSERT_TRUE(ReportExtractFileset(report, fileset));
    const std::string whole = testenv::ReadFile(fileset);
    std::string settings = *package.Entry(ooxml::kSettingsPart);
    // Half of the XML ends without its closing tags, so it cannot be parsed as a whole document.
    std::string cut = whole.substr(0, whole.size() / 2);
    std::string escaped;
    // The XML becomes an attribute value, so markup characters are escaped: <a> turns into
    // &lt;a&gt;. A raw line break would be read back as a space, hence the character reference.
    for (char c : cut)
        escaped += c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '>' ? "&gt;" : c == '"' ? "&quot;" : c == '\n' ? "&#xA;" : std::string(1, c);
    // A length of 0 inserts without removing, so the cut variable stands ahead of the existing
    // ones. Without a docVar in the part, find gives npos and replace throws.
    settings.replace(settings.find("<w:docVar "), 0, "<w:docVar w:name=\"E2-DepsDataXml\" w:val=\"" + escaped + "\"/>");
    package.SetEntry(ooxml::kSettingsPart, settings);
    ASSERT_TRUE(package.Write(bytes, error));
    const std::string damaged = testenv::WriteFile("cut/damaged.docx", bytes);
    EXPECT_FALSE(ReportFilesetIntoDatabase(damaged, target));
    EXPECT_EQ(testenv::ReadFile(target), "the old database");
    // The failed import must not leave its work file beside the target either.
    EXPECT_TRUE(DiskFileMatches((PathWithoutExtension(target.c_str()) + ".new*").c_str()).empty());

    TheScript().answers = {IDYES};
    ASSERT_TRUE(ReportExtractFilesetToDatabase()) << testing::PrintToString(TheScript().asked);
    const testenv::CommandResult listed = testenv::Run("sqlite3 " + Quoted(target) + " 'SELECT name FROM soils;'");
    ASSERT_EQ(listed.exitCode, 0) << listed.output;
    EXPECT_NE(listed.output.find("Silty clay loam, slowly permeable"), std::string::npos) << listed.output;
}

TEST_F(ReportFilesetExample, LibreOfficeKeepsTheMarksAndDropsTheVariables) {
    if (!testenv::HaveTool("soffice")) GTEST_SKIP() << "LibreOffice is missing (scripts/setup.sh)";
    const std::string work = testenv::MakeDir("resaved-" + std::to_string(reinterpret_cast<uintptr_t>(this)));
    // The input sits in its own folder because the converted file takes the same name,
    // report.docx, in the work folder.
    const std::string copy = work + "/in/report.docx";
    testenv::Run("mkdir -p " + Quoted(work + "/in") + " && cp " + Quoted(report) + " " + Quoted(copy));
    // A private user installation keeps the conversion apart from the user's profile and a running
    // instance; the timeout ends a hanging one after 300 seconds.
    const testenv::CommandResult converted = testenv::Run("cd " + Quoted(work) + " && timeout 300 soffice -env:UserInstallation=file://" +
                                                          work + "/lo --headless --convert-to docx --outdir " + Quoted(work) + " " + Quoted(copy));
    ASSERT_EQ(converted.exitCode, 0) << converted.output;
    const std::string resaved = work + "/report.docx";
    std::string log;
    EXPECT_TRUE(ValidateReport(resaved, log)) << log;
    // Cleared so that the exact comparison below sees only the messages of this extraction.
    TheScript().asked.clear();
    EXPECT_FALSE(ReportExtractFileset(resaved, work + "/fileset.xml"));
    EXPECT_EQ(TheScript().asked, std::vector<std::string>{"ERR_REPORT_FAILED_TO_OPEN_FILESET"});

    // A report whose template name python's zipfile changed fails.
    const std::string changed = work + "/changed.docx";
    const std::string script =
        "import sys,zipfile\n"
        "src,dst=sys.argv[1],sys.argv[2]\n"
        "with zipfile.ZipFile(src) as a, zipfile.ZipFile(dst,'w',zipfile.ZIP_DEFLATED) as b:\n"
        "    for i in a.infolist():\n"
        "        d=a.read(i.filename)\n"
        "        if i.filename=='docProps/custom.xml': d=d.replace(b'example.pro.dotx',b'other.pro.dotx')\n"
        "        b.writestr(i,d)\n";
    ASSERT_EQ(testenv::Run("python3 -c " + Quoted(script) + " " + Quoted(report) + " " + Quoted(changed)).exitCode, 0);
    log.clear();
    EXPECT_FALSE(ValidateReport(changed, log));
    EXPECT_NE(log.find("other.pro.dotx"), std::string::npos) << log;

    // An edited local template: openssl's digest of it is the log's "Local HMAC".
    const std::string templ = std::string(core.GetPath("Printing")) + "/example.pro.dotx";
    // One added space is enough to change the template's digest, while the report stays as it was.
    testenv::Run("printf ' ' >> " + Quoted(templ));
    log.clear();
    EXPECT_FALSE(ValidateReport(report, log));
    std::string digest = testenv::Run("openssl dgst -sha256 -mac HMAC -macopt key:Erovan2.Orvix.SignedFiles.Key.01 " +
                                      Quoted(templ)).output;
    // The digest follows the last space of openssl's line; 64 hex digits are the 32 bytes of
    // SHA-256, and the limit drops the line break.
    digest = digest.substr(digest.rfind(' ') + 1, 64);
    for (char& c : digest) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_NE(log.find("\tLocal HMAC: " + digest + "\n"), std::string::npos) << log << digest;
}

}  // namespace
