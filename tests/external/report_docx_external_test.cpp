// Word reports checked with tools nobody here wrote: python-docx reads the replaced texts and
// the tables, LibreOffice (through python3-uno) the custom properties and the forms
// protection, python's zipfile, base64 and hashlib the package, the dependents data and the
// protection hash, xmllint the embedded fileset, openssl the digests, python's datetime the
// report's date, and LibreOffice's PDF of every report read back with pdftotext; the last
// test makes a report of a profile of a copy of the example database.
#include <gtest/gtest.h>

#include <ctime>

#include "framework/catalog/attr.h"
#include "framework/core/file_obj.h"
#include "framework/core/file_sys.h"
#include "framework/core/orvix_core.h"
#include "framework/api/orvix.h"
#include "framework/core/engine.h"
#include "framework/util/disk_file.h"
#include "framework/util/titles.h"
#include "gui/templates/ooxml_package.h"
#include "gui/templates/report_docx.h"
#include "tests/gui/templates/report_fixture.h"
#include "tests/support/started_core.h"

namespace {

using reporttest::ReportCore;

// Makes Word reports from templates and questions them through outside programs, comparing what
// those print with fixed texts. Reports writes one document for each template; Outside runs the
// python helper script on them, PdfTexts converts them and reads the pages back, and OpensslHmac
// recomputes digests. The helpers build shell commands, so paths pass through Quoted, and the
// script's answers are searched as JSON text. The fixture tests work on small profiles in a test
// catalog, while the last test starts a core of its own and needs a calculated profile before it
// writes.
constexpr char kPython[] = "/usr/bin/python3";
// The key openssl gets for recomputing the digests; it has to equal the one the reports are signed
// with, or both digest comparisons fail. It goes into the command unquoted and so must hold no
// character special to the shell.
constexpr char kSigningKey[] = "Erovan2.Orvix.SignedFiles.Key.01";

// Inside single quotes the shell takes everything literally except the quote itself, so each quote
// closes the word, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string Quoted(const std::string& text) {
    std::string word = "'";
    for (char c : text) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return word + "'";
}

// The arguments enter the command as they are, so callers quote each path. The exit code is
// dropped; a failed script shows up as expected text missing from the output.
std::string Outside(const std::string& arguments) {
    return testenv::Run(std::string(kPython) + " " + Quoted(testenv::SourceDir() + "/tests/external/docx_outside.py") + " " +
                        arguments)
        .output;
}

// The modules are tried with the same interpreter that Outside runs, since another python3 on the
// path could have other packages.
bool HaveOutsideTools() {
    return testenv::HaveTool("soffice") && testenv::HaveTool("pdftotext") &&
           testenv::Run(std::string(kPython) + " -c 'import docx, uno'").exitCode == 0;
}

/// The text as JSON writes it with ensure_ascii: every character above U+007F as \uXXXX.
std::string Json(const std::string& utf8) {
    std::string out;
    for (size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        // The backslashes of object names have to be doubled to match the script's JSON output.
        if (c == '\\' || c == '"') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x80) {
            out += static_cast<char>(c);
        } else if ((c & 0xE0) == 0xC0 && i + 1 < utf8.size()) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\u%04x", ((c & 0x1F) << 6) | (utf8[++i] & 0x3F));
            out += hex;
        }
    }
    return out;
}

std::string OpensslHmac(const std::string& path) {
    const std::string out =
        testenv::Run("openssl dgst -sha256 -mac HMAC -macopt key:" + std::string(kSigningKey) + " " + Quoted(path)).output;
    // The digest follows the last space, so spaces in the path do no harm. With no space at all,
    // npos + 1 is 0 and the whole output is kept.
    std::string hex = out.substr(out.rfind(' ') + 1);
    while (!hex.empty() && (hex.back() == '\n' || hex.back() == '\r')) hex.pop_back();
    // The report's properties hold the digest in capitals, while openssl prints small letters.
    for (char& c : hex) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return hex;
}

/// Converts every report to PDF in one LibreOffice run; the text pdftotext reads from each.
std::vector<std::string> PdfTexts(const std::string& work, const std::vector<std::string>& reports) {
    std::string files;
    for (const std::string& r : reports) files += " " + Quoted(r);
    // A user profile inside the work folder keeps this run apart from any other LibreOffice of the
    // same user. The folder stands unquoted in that address, so its path must hold no spaces.
    const testenv::CommandResult converted = testenv::Run("cd " + Quoted(work) + " && timeout 300 soffice -env:UserInstallation=file://" +
                                                          work + "/lo --headless --convert-to pdf --outdir " + Quoted(work) + files);
    EXPECT_EQ(converted.exitCode, 0) << converted.output;
    std::vector<std::string> texts;
    for (const std::string& r : reports) {
        const std::string name = r.substr(r.find_last_of('/') + 1);
        // The converter names its output after the input: plain.docx becomes plain.pdf in the work
        // folder. Two reports with the same base name would therefore share one PDF.
        const std::string pdf = work + "/" + name.substr(0, name.rfind('.')) + ".pdf";
        texts.push_back(testenv::Run("pdftotext -layout -enc UTF-8 " + Quoted(pdf) + " -").output);
    }
    return texts;
}

// Adds report making to the shared fixture; the paths come back in template order, and the tests
// rely on it when they index them.
class ReportDocxOutside : public ReportCore {
protected:
    // The title holds a tab and is stored before any report is made; the python-docx check looks
    // for it with the tab intact.
    ReportDocxOutside() { catalog.core.Titles().Session().Store("STR_LINES", "one\ttwo"); }
    /// Reports of the fixture templates (one profile each), in their order; their paths.
    std::vector<std::string> Reports(const std::vector<std::string>& templates) {
        std::vector<std::string> paths;
        const std::string work = testenv::MakeDir("docx-reports");
        for (const std::string& name : templates) {
            // The part before the first dot names both profile and report: plain.pro.dotx gives
            // the profile "Pré plain" and the file plain.docx.
            CSubObj* profile = Profile(("profiles\\Pr\xC3\xA9 " + name.substr(0, name.find('.'))).c_str());
            testenv::CatalogCore::Attr(profile, "RPT_NAME")->StoreStr("caf\xC3\xA9 au lait", 0);
            const std::string templ =
                Template(name, testenv::ReadFile(testenv::SourceDir() + "/tests/fixtures/report/" + name));
            CReportToWord writer;
            const std::string out = work + "/" + name.substr(0, name.find('.')) + ".docx";
            // The calls depend on each other in this order, and the first failure stops the chain.
            // The path is still added below, so the indexes stay in step with the templates.
            EXPECT_TRUE(writer.Init() && writer.Open(profile, templ) && writer.Write() && writer.Save(out)) << name;
            paths.push_back(out);
            writer.Close();
        }
        return paths;
    }
    // The order matters: index 1 is taken as the fully protected report, and the PDF texts are
    // matched to these names by index.
    const std::vector<std::string> kTemplates = {"plain.pro.dotx", "fullprot.pro.dotx", "ownversion.pro.dotx"};
};

TEST_F(ReportDocxOutside, OutsideReadersAgreeWithTheReports) {
    if (!HaveOutsideTools()) GTEST_SKIP() << "LibreOffice, python3-docx or python3-uno is missing (scripts/setup.sh)";
    // Whole seconds are read on both sides of the writing, and the stamp has whole seconds too, so
    // both limits are inclusive.
    const std::time_t before = std::time(nullptr);
    const std::vector<std::string> reports = Reports(kTemplates);
    const std::time_t after = std::time(nullptr);
    std::string all;
    for (const std::string& r : reports) all += " " + Quoted(r);

    // python-docx opens every report as a document.
    const std::string docx = Outside("docx" + all);
    // The output is JSON inside C++ literals: four backslashes here are two in the output and one
    // in the document.
    for (const char* text : {"Report of profiles\\\\Pr\\u00e9 plain on file", "Report of profiles\\\\Pr\\u00e9 fullprot on file",
                             "Caf\\u00e9 name: caf\\u00e9 au lait", "Lines: one\\ttwo|"})
        EXPECT_NE(docx.find(text), std::string::npos) << text << "\n" << docx;
    // Read as Latin-1, the bytes C3 A9 of é would become two characters, the first of them U+00C3.
    EXPECT_EQ(docx.find("\\u00c3"), std::string::npos) << "no UTF-8 read as Latin-1";
    EXPECT_NE(docx.find("[\"Values\", \"A title, %\", \"B title\", \"RPT_SOIL_PTR Owner\"], [\"\", \"1.0\", \"2.0\", \"(N/A)\"]"),
              std::string::npos)
        << docx;
    // The doubled closing brackets show a table with its heading row and nothing below it.
    EXPECT_NE(docx.find("[[\"Date\", \"Group\", \"Owner\", \"Size\", \"Name\"]]"), std::string::npos) << docx;

    // LibreOffice reads the properties with their types, and the protection.
    const std::string uno = Outside("uno " + Quoted(testenv::MakeDir("docx-uno") + "/lo") + all);
    // One true and two false account for the three reports.
    EXPECT_EQ(testenv::CountOf(uno, "\"protectForm\": true"), 1u) << uno;
    EXPECT_EQ(testenv::CountOf(uno, "\"protectForm\": false"), 2u) << uno;
    EXPECT_EQ(testenv::CountOf(uno, "\"E2-FullProt\": [\"bool\", true]"), 1u) << uno;
    EXPECT_EQ(testenv::CountOf(uno, "\"E2-Templ-Name\": [\"str\", "), 3u) << uno;
    EXPECT_EQ(testenv::CountOf(uno, "\"E2-DepsDataZip-HMAC\": [\"str\", "), 1u) << uno;
    EXPECT_NE(uno.find("\"E2-Version\": [\"str\", \"template's own\"]"), std::string::npos) << uno;

    // The report's date, read by python's datetime, lies between the clock readings.
    const size_t date = uno.find("\"E2-CurDate\": [\"str\", \"");
    ASSERT_NE(date, std::string::npos) << uno;
    // The searched text is 23 characters long, which leads to the first digit, and a stamp such as
    // 2024-01-02 03:04:05 has 19.
    const std::string stamp = uno.substr(date + 23, 19);
    const std::string epoch =
        testenv::Run(std::string(kPython) + " -c 'import datetime,sys; print(int(datetime.datetime.strptime(sys.argv[1], "
                     "\"%Y-%m-%d %H:%M:%S\").timestamp()))' " + Quoted(stamp)).output;
    // The stamp carries no zone, so python reads it as local time. If python prints no number,
    // atol gives 0 and this lower limit fails.
    EXPECT_GE(std::atol(epoch.c_str()), static_cast<long>(before)) << stamp;
    EXPECT_LE(std::atol(epoch.c_str()), static_cast<long>(after)) << stamp;

    // zipfile, base64, xmllint, hashlib and openssl on the fully protected report.
    CReportToWord writer;
    const std::string work = testenv::MakeDir("docx-marks");
    // The script gets the key made from the active access name, or from an empty text when there
    // is none, because a string cannot be built from null. The hashMatches answer below depends on
    // it.
    const std::string marks = Outside("marks " + Quoted(work) + " " + Quoted(writer.MakeKey(AccessGetActive() ? AccessGetActive() : "")) +
                                      " " + Quoted(reports[1]));
    // python's testzip returns None, null in JSON, when it finds no damaged member.
    EXPECT_NE(marks.find("\"testzip\": null"), std::string::npos) << marks;
    EXPECT_NE(marks.find("\"depsTestzip\": null"), std::string::npos) << marks;
    EXPECT_NE(marks.find("\"dataHasLineBreaks\": false"), std::string::npos) << marks;
    EXPECT_NE(marks.find("\"edit\": \"forms\", \"enforcement\": \"1\", \"algorithm\": \"SHA-512\", \"saltBytes\": 16, "
                         "\"spins\": 100000, \"hashMatches\": true"),
              std::string::npos)
        << marks;
    const size_t file = marks.find("\"depsFiles\": [\"");
    ASSERT_NE(file, std::string::npos) << marks;
    // The label with its opening bracket and quote is 15 characters long; the path runs from there
    // to the next quote.
    const std::string fileset = marks.substr(file + 15, marks.find('"', file + 15) - file - 15);
    const testenv::CommandResult lint = testenv::Run("xmllint --noout " + Quoted(fileset));
    EXPECT_EQ(lint.exitCode, 0) << lint.output;
    EXPECT_NE(testenv::ReadFile(fileset).find("purpose"), std::string::npos);
    COoxmlPackage package;
    std::string error;
    ASSERT_TRUE(package.Read(testenv::ReadFile(reports[1]), error)) << error;
    std::vector<OoxmlCustomProperty> properties;
    ASSERT_TRUE(OoxmlReadCustomProperties(package, properties, error));
    std::string templHmac, depsHmac;
    for (const OoxmlCustomProperty& p : properties) {
        if (p.name == "E2-Templ-HMAC") templHmac = p.value;
        if (p.name == "E2-DepsDataZip-HMAC") depsHmac = p.value;
    }
    EXPECT_EQ(templHmac, OpensslHmac(std::string(catalog.core.GetPath("Printing")) + "/fullprot.pro.dotx"));
    // The archive lies in the folder handed to the marks call, so that call has to come first.
    EXPECT_EQ(depsHmac, OpensslHmac(work + "/deps.zip"));
}

TEST_F(ReportDocxOutside, LibreOfficeConvertsEveryReport) {
    if (!HaveOutsideTools()) GTEST_SKIP() << "LibreOffice, python3-docx or python3-uno is missing (scripts/setup.sh)";
    const std::vector<std::string> reports = Reports(kTemplates);
    const std::string work = testenv::MakeDir("docx-pdf");
    const std::vector<std::string> texts = PdfTexts(work, reports);
    // The page images are made only when the variable names a folder, and no check depends on
    // them.
    if (const char* keep = std::getenv("EROVAN2_KEEP_REPORT_PAGES"))
        testenv::Run("pdftoppm -png -r 60 " + Quoted(work + "/fullprot.pdf") + " " + Quoted(std::string(keep) + "/fullprot"));
    ASSERT_EQ(texts.size(), 3u);
    for (size_t i = 0; i < texts.size(); ++i) {
        const std::string& text = texts[i];
        const std::string name = kTemplates[i].substr(0, kTemplates[i].find('.'));
        EXPECT_NE(text.find("Report of profiles\\Pr\xC3\xA9 " + name + " on file"), std::string::npos) << text;
        EXPECT_NE(text.find("Caf\xC3\xA9 name: caf\xC3\xA9 au lait"), std::string::npos) << text;
        EXPECT_EQ(testenv::CountOf(text, "(N/A)"), 3u) << text;
        EXPECT_NE(text.find("Missing"), std::string::npos) << text;
        EXPECT_EQ(text.find("##Table:RPT_MISSING"), std::string::npos) << text;
        // Compares two truths: both headings must be present in every report but plain, and plain
        // must lack at least one of them.
        EXPECT_EQ(text.find("Date") != std::string::npos && text.find("Owner") != std::string::npos, name != "plain") << text;
    }
}

/// The build folder: where liborvix lies.
std::string BuildDir() {
    const std::string library = testenv::LibOrvixPath();
    return library.substr(0, library.find_last_of('/'));
}

TEST(ReportDocxExample, AProfileOfTheExampleDatabaseOpensInLibreOffice) {
    if (!HaveOutsideTools()) GTEST_SKIP() << "LibreOffice, python3-docx or python3-uno is missing (scripts/setup.sh)";
    const std::string example = BuildDir() + "/example/example.gdb";
    if (testenv::ReadFile(example).empty()) GTEST_SKIP() << "the build has not made example/example.gdb";
    // Repeated runs in one process each get a data root of their own.
    static int run = 0;
    const std::string root = testenv::MakeDataRoot("docx-example-" + std::to_string(++run));
    const std::string database = root + "/example.gdb";
    // The core opens a copy, so the example made by the build stays as it is for other tests.
    ASSERT_EQ(testenv::Run("cp " + Quoted(example) + " " + Quoted(database)).exitCode, 0);
    COrvixCore core;
    ASSERT_EQ(testenv::StartCore(core, root), &core);
    ASSERT_TRUE(core.FileSys().DBOpen(database.c_str()));
    const char* name = "profiles\\Example data\\Bromegrass hay, silty clay loam, 200 ft at 10 % (example)";
    CFileObj* profile = core.FileSys().FileOpen(name, FO_REUSE, nullptr);
    ASSERT_NE(profile, nullptr);
    // The calculation has to precede the report, which shows results such as the delivery.
    core.Engine().Run();
    const std::string templ =
        testenv::WriteFile("docx-example-" + std::to_string(run) + "/example.pro.dotx", testenv::ReadFile(testenv::SourceDir() + "/tests/fixtures/report/example.pro.dotx"));
    CReportToWord writer;
    // An empty path leaves the choice of file name to the writer; OutputPath then tells where the
    // report went.
    ASSERT_TRUE(writer.Init() && writer.Open(profile, templ) && writer.Write() && writer.Save(""));
    const std::string report = writer.OutputPath();
    ASSERT_NE(report.find("/Export/"), std::string::npos) << report;
    ASSERT_EQ(report.substr(report.size() - 9), ".pro.docx");
    writer.Close();

    CSetEx<std::string> dependents;
    ASSERT_TRUE(CollectFileDependencies(name, dependents));
    ASSERT_GT(dependents.GetCount(), 1) << "the example profile refers to stored objects";
    const std::string docx = Outside("docx " + Quoted(report));
    EXPECT_NE(docx.find("Profile: " + Json(name)), std::string::npos) << docx;
    EXPECT_EQ(testenv::CountOf(docx, "\"Date\", \"Group\", \"Owner\", \"Size\", \"Name\""), 1u) << docx;
    for (POSITION pos = dependents.GetStartPosition(); pos;) {
        const std::string& dependent = dependents.GetNext(pos);
        // The name is the last cell of its row, so the closing quote and bracket tie the match to
        // the end of the whole name. The profile itself is left out of the check.
        if (dependent != name) EXPECT_NE(docx.find(Json(dependent) + "\"]"), std::string::npos) << dependent << "\n" << docx;
    }

    const std::string work = testenv::MakeDir("docx-example-pdf");
    // The short name gives a known example.pdf, which the image commands below rely on.
    const std::string local = work + "/example.docx";
    ASSERT_EQ(testenv::Run("cp " + Quoted(report) + " " + Quoted(local)).exitCode, 0);
    const std::string text = PdfTexts(work, {local}).at(0);
    // Without a stored title the key itself is expected in the report.
    const char* delivery = TitlesGet("SLOPE_DELIVERY");
    EXPECT_NE(text.find(std::string(delivery ? delivery : "SLOPE_DELIVERY") + ":"), std::string::npos) << text;
    EXPECT_NE(text.find("Name"), std::string::npos) << text;
    // A remaining ## would be a placeholder that was not replaced.
    EXPECT_EQ(text.find("##"), std::string::npos) << text;
    // The page images, for a look.
    testenv::Run("pdftoppm -png -r 60 " + Quoted(work + "/example.pdf") + " " + Quoted(work + "/page"));
    if (const char* keep = std::getenv("EROVAN2_KEEP_REPORT_PAGES"))
        testenv::Run("cp " + Quoted(work) + "/page*.png " + Quoted(work + "/example.pdf") + " " + Quoted(keep));
}

}  // namespace
