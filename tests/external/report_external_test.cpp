// The reports checked against tools nobody here wrote: glibc's iconv agrees with the UTF-8
// test, python's hmac recomputes the report key, and LibreOffice turns a UTF-8 report into a
// PDF whose text pdftotext reads back.
#include <gtest/gtest.h>

#include "framework/catalog/attr.h"
#include "gui/templates/report_job.h"
#include "gui/templates/report_text.h"
#include "tests/external/organisation_key.h"
#include "tests/gui/templates/report_fixture.h"

namespace {

using reporttest::DialogAnswer;
using reporttest::ReportCore;

/// The text as one shell word.
std::string Quoted(const std::string& text) {
    std::string word = "'";
    // A quote closes the word, is added escaped and opens it again, so l'an becomes 'l'\''an'.
    for (char c : text) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return word + "'";
}

TEST(ReportExternal, IconvAgreesWithTheUtf8Test) {
    if (!testenv::HaveTool("iconv")) GTEST_SKIP() << "iconv is not installed";
    // False asks only that both sides agree, whether they accept or refuse the bytes. The literal
    // "a\xBF" "b" is split because b is a hex digit and would otherwise join the escape.
    struct Case {
        const char* bytes;
        bool iconvRefuses;  ///< where glibc is stricter than the test on purpose
    } cases[] = {
        {"plain", false}, {"caf\xC3\xA9", false}, {"\xE2\x82\xAC", false}, {"\xF0\x9F\x98\x80", false},
        {"\xC3", false}, {"\xC3(", false}, {"\x80", false}, {"\xFE", false}, {"\xFF", false},
        {"\xE2\x82", false}, {"a\xBF" "b", false},
        {"\xF8\x88\x80\x80\x80", false}, {"\xFC\x84\x80\x80\x80\x80", false}, {"\xF4\x90\x80\x80", false},
        // The expected differences: over-long forms and surrogates pass the test, not iconv.
        {"\xC0\xAF", true}, {"\xE0\x80\xAF", true}, {"\xED\xA0\x80", true}, {"\xED\xBF\xBF", true},
    };
    // This has to be the path WriteFile uses below, because each case overwrites the same file
    // before iconv reads it.
    const std::string file = testenv::MakeDir("report-iconv") + "/bytes";
    for (const Case& c : cases) {
        testenv::WriteFile("report-iconv/bytes", c.bytes);
        const bool iconvAccepts = testenv::Run("iconv -f UTF-8 -t UTF-8 " + Quoted(file) + " >/dev/null 2>&1").exitCode == 0;
        const bool ours = ReportTextIsUtf8(c.bytes);
        // Both halves are required, so a change on either side is noticed. C0 AF spends two bytes
        // on 0x2F, which fits in one, and ED A0 80 decodes to the surrogate U+D800.
        if (c.iconvRefuses) {
            EXPECT_TRUE(ours && !iconvAccepts) << testenv::HexLower(c.bytes) << " is an expected difference";
        } else {
            EXPECT_EQ(ours, iconvAccepts) << testenv::HexLower(c.bytes);
        }
    }
}

// os.fsencode turns the argument back into the bytes the shell passed, also where they are not
// valid in the locale. The digest is printed in capitals without a line end, so it compares
// directly with MakeKey.
std::string PythonHmac(const std::string& key, const std::string& text) {
    const std::string script =
        "import hmac,hashlib,os,sys; k=sys.argv[1].encode(); m=os.fsencode(sys.argv[2]);"
        "print(hmac.new(k,m,hashlib.sha256).hexdigest().upper(),end=\"\")";
    return testenv::Run("python3 -c " + Quoted(script) + " " + Quoted(key) + " " + Quoted(text)).output;
}

TEST(ReportExternal, PythonHmacRecomputesTheReportKey) {
    const char* texts[] = {"", "report password", "caf\xC3\xA9 ##x##"};
    CReportToText writer;
    for (const char* text : texts)
        EXPECT_EQ(writer.MakeKey(text), PythonHmac("Erovan2.Orvix.SignedFiles.Key.01", std::string("E2RPT:") + text)) << text;
    // Declared after the first loop, which expects the built-in key. The same writer must now give
    // other digests, so it may not keep the key from its earlier calls.
    externaltest::OrganisationKey key("an organisation's own key");
    if (!key.Usable()) GTEST_SKIP() << "a root-owned key file cannot be made here";
    for (const char* text : texts)
        EXPECT_EQ(writer.MakeKey(text), PythonHmac("an organisation's own key", std::string("E2RPT:") + text)) << text;
}

class ReportLibreOffice : public ReportCore {};

TEST_F(ReportLibreOffice, Utf8ReportBecomesAPdfWithItsAccentedNames) {
    if (!testenv::HaveTool("soffice") || !testenv::HaveTool("pdftotext"))
        GTEST_SKIP() << "LibreOffice or poppler-utils is not installed (scripts/setup.sh installs them)";
    CSubObj* profile = Profile("profiles\\Pr\xC3\xA9 \xC3\xA0 l'\xC3\xA9glise");
    testenv::CatalogCore::Attr(profile, "RPT_NAME")->StoreStr("Champ d\xC3\xA9j\xC3\xA0 labour\xC3\xA9", 0);
    const std::string templ = Template("accents.pro.utf8",
                                       testenv::ReadFile(testenv::SourceDir() + "/tests/fixtures/report/field.pro.utf8"));
    // The answer names the template and has to be ready before the job runs.
    dialogAnswers = {DialogAnswer{1, templ, 4}};
    CReportJob job;
    ASSERT_TRUE(job.SetObject(profile) && job.TemplateExists() && job.Run());
    // The disk-name codec writes every byte above 0x7F as an entity.
    const std::string exported = std::string(catalog.core.GetPath("Export")) + "/profiles&bs;Pr&#xC3;&#xA9; &#xC3;&#xA0; l&apos;&#xC3;&#xA9;glise.pro.utf8";
    // The backslash is written as an entity too, so the whole object name is one file name and not
    // a path of folders. On failure the listing shows what was exported instead.
    ASSERT_FALSE(testenv::ReadFile(exported).empty()) << testenv::Run("find " + Quoted(catalog.core.GetPath("#ROOT")) + " -path \"*Export*\"").output;

    const std::string work = testenv::MakeDir("report-lo");
    // A plain name with the ending .txt makes the converter's output a predictable report.pdf.
    const std::string text = work + "/report.txt";
    ASSERT_EQ(testenv::Run("cp " + Quoted(exported) + " " + Quoted(text)).exitCode, 0);
    // The filter states the encoding, so the accents do not depend on LibreOffice's guess. No
    // output folder is given; the PDF lands in the work folder because the command changes into it
    // first.
    const testenv::CommandResult converted = testenv::Run(
        "cd " + Quoted(work) + " && timeout 120 soffice -env:UserInstallation=file://" + work +
        "/lo --headless --infilter='Text (encoded):UTF8' --convert-to pdf report.txt");
    ASSERT_EQ(converted.exitCode, 0) << converted.output;
    // The final dash sends the text to standard output, where Run collects it.
    const std::string shown = testenv::Run("pdftotext -enc UTF-8 " + Quoted(work + "/report.pdf") + " -").output;
    EXPECT_NE(shown.find("Rapport de profiles\\Pr\xC3\xA9 \xC3\xA0 l'\xC3\xA9glise"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Champ d\xC3\xA9j\xC3\xA0 labour\xC3\xA9"), std::string::npos) << shown;
    // The picture of the first page is only for looking at; its result is not checked.
    if (testenv::HaveTool("pdftoppm"))
        testenv::Run("pdftoppm -png -r 60 -f 1 -l 1 " + Quoted(work + "/report.pdf") + " " + Quoted(work + "/page"));
}

}  // namespace
