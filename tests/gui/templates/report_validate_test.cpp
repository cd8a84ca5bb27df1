// Word reports read back: validation of reports made by the Word writer (local or other
// templates, edited templates, protection marks, files that are no reports, a template path
// that names a FIFO), the validation log and its question, and the embedded fileset taken out
// with the refusals of damaged or hostile data.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

#include "framework/catalog/attr.h"
#include "framework/util/disk_file.h"
#include "framework/util/signed_file.h"
#include "gui/templates/ooxml_package.h"
#include "gui/templates/report_docx.h"
#include "gui/templates/report_validate.h"
#include "platform/message_box/message_box.h"
#include "tests/gui/templates/report_fixture.h"

namespace {

using reporttest::DialogAnswer;
using reporttest::ReportCore;

// Adds to ReportCore a record of the documents the program asks the host to open, and helpers that
// make Word reports, build templates with chosen marks and alter single parts of a report.
class ReportValidate : public ReportCore {
protected:
    ReportValidate() {
        shown().clear();
        // The callback of ReportCore must be read before it is replaced; read afterwards, it would
        // be NotifyWithOpen itself, which would then call itself without end.
        fixtureNotify() = catalog.core.NotifyCallback();
        catalog.core.SetNotifyCallback(NotifyWithOpen);
    }
    // A function-local static, because NotifyWithOpen is a plain callback without access to the
    // fixture object. It outlives a test, so the constructor empties it.
    static std::vector<std::string>& shown() {
        static std::vector<std::string> paths;
        return paths;
    }
    // Holds the callback that was installed before, for the same reason as a static; the
    // constructor sets it before NotifyWithOpen can run.
    static OrvixNotifyFn& fixtureNotify() {
        static OrvixNotifyFn notify = nullptr;
        return notify;
    }
    static int NotifyWithOpen(int code, void* data) {
        // Only the request to open a document is handled here; the rest goes to the earlier
        // callback, so the scripted dialogs and answers keep working.
        if (code != NOTIFY_OPEN_DOCUMENT) return fixtureNotify()(code, data);
        shown().push_back(static_cast<NotifyOpenDocument*>(data)->path);
        // Tells the program that the host took the request, without opening anything.
        return 1;
    }
    std::string Fixture(const std::string& name) {
        return testenv::ReadFile(testenv::SourceDir() + "/tests/fixtures/report/" + name);
    }
    /// A report of the profile from a template at a path; the report's path.
    std::string MakeReport(const std::string& templ, const std::string& out) {
        // The profile is kept over several calls, so the reports of one test differ only by their
        // templates.
        if (!profile) profile = Profile();
        CReportToWord writer;
        // The steps must run in this order, and the first failure skips the rest. EXPECT is used
        // because the ASSERT macros return without a value and cannot stand in a function that
        // returns a string.
        EXPECT_TRUE(writer.Init() && writer.Open(profile, templ) && writer.Write() && writer.Save(out)) << templ;
        // Closed before the path is handed out, so that the validation does not read a report the
        // writer still holds.
        writer.Close();
        return out;
    }
    /// A template in "Printing" made from a fixture with the custom properties replaced.
    std::string TemplateWith(const std::string& name, const std::vector<OoxmlCustomProperty>& properties) {
        // Starts from the template without protection marks, so the marks in the result are the
        // ones passed in.
        COoxmlPackage package;
        std::string error, bytes;
        EXPECT_TRUE(package.Read(Fixture("plain.pro.dotx"), error)) << error;
        EXPECT_TRUE(OoxmlWriteCustomProperties(package, properties, error)) << error;
        EXPECT_TRUE(package.Write(bytes, error)) << error;
        return Template(name, bytes);
    }
    /// A copy of a report with one part's text changed.
    std::string Edited(const std::string& report, const char* part, const std::string& from, const std::string& to,
                       const std::string& out) {
        COoxmlPackage package;
        std::string error, bytes;
        EXPECT_TRUE(package.Read(testenv::ReadFile(report), error)) << error;
        std::string text = *package.Entry(part);
        // Only the first occurrence is replaced, so the text passed in must be long enough to name
        // the right place.
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        // When the text is not found the failure is already recorded; replacing at npos would
        // throw and end the test before it could say more.
        if (at != std::string::npos) text.replace(at, from.size(), to);
        package.SetEntry(part, text);
        EXPECT_TRUE(package.Write(bytes, error)) << error;
        // WriteFile takes a path relative to the test root, so the root and its slash are cut off.
        // The path passed in must therefore lie below that root.
        testenv::WriteFile(out.substr(testenv::Root().size() + 1), bytes);
        return out;
    }
    CSubObj* profile = nullptr;
};

TEST_F(ReportValidate, TheMarksDecide) {
    const std::string work = testenv::MakeDir("validate");
    const std::string local = Template("fullprot.pro.dotx", Fixture("fullprot.pro.dotx"));
    const std::string good = MakeReport(local, work + "/good.docx");
    // Holds the same bytes as the local template and differs only in its folder, so the refusal of
    // its report must come from the place and not from the content.
    const std::string elsewhere = testenv::WriteFile("validate/elsewhere/fullprot.pro.dotx", Fixture("fullprot.pro.dotx"));
    const std::string other = MakeReport(elsewhere, work + "/other.docx");
    const std::string protectOnly =
        MakeReport(TemplateWith("protect.pro.dotx", {{"E2-FullProt", "bool", "false"}, {"E2-Protect", "bool", "true"}}),
                   work + "/protect.docx");
    const std::string unprotected = MakeReport(Template("plain.pro.dotx", Fixture("plain.pro.dotx")), work + "/plain.docx");
    const std::string fifo = work + "/fifo.pro.dotx";
    // Removes a FIFO left by an earlier run, since mkfifo fails when the path exists.
    unlink(fifo.c_str());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Takes a report that is valid and changes only the template path recorded in its custom
    // properties, so the FIFO is the one difference from the first case.
    const std::string namesFifo = Edited(good, ooxml::kCustomPart, local, fifo, work + "/fifo.docx");
    const std::string notes = testenv::WriteFile("validate/notes.txt", "not a report");
    const std::string garbage = testenv::WriteFile("validate/garbage.docx", "not a zip archive");

    // The lines are pieces that must occur somewhere in the log; their order and the text between
    // them are not checked.
    struct Case {
        const char* name;
        std::string path;
        bool valid;
        std::vector<std::string> lines;
    } cases[] = {
        {"a report of a local template", good, true,
         {"E2-Protect: 1\n", "Report template used: '" + local + "'.\n", "E2-TemplName: '" + local + "'.\n",
          "This report is valid.\n"}},
        {"a template of another folder", other, false,
         {"Report template used: '" + elsewhere + "'.\n", "E2-TemplName: 'not a valid local template'.\n",
          "This report is NOT valid.\n"}},
        {"E2-FullProt false outweighs E2-Protect", protectOnly, false, {"E2-Protect: 0\n", "This report is NOT valid.\n"}},
        {"no protection marks", unprotected, false, {"E2-Protect: (missing)\n", "This report is NOT valid.\n"}},
        {"a template path that names a FIFO", namesFifo, false,
         {"E2-TemplName: 'not a valid local template'.\n", "\tLocal HMAC: \n", "This report is NOT valid.\n"}},
        {"a file that is no Word report", notes, false,
         {"This file does not have the expected extension for a word document.\n"}},
        {"a .docx that is no package", garbage, false, {"cannot be read as a Word report", "This report is NOT valid.\n"}},
    };
    for (const Case& c : cases) {
        std::string log;
        asked.clear();
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(ValidateReport(c.path, log), c.valid) << c.name << "\n" << log;
        // Opening a FIFO for reading normally waits for a writer, and none comes here. The limit
        // shows that validation turns away from such a path promptly; the steady clock is not
        // moved by changes of the system time.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << c.name;
        // rfind with position 0 can match only at the start, so this is a test for a prefix: the
        // log must begin with the path of the report.
        EXPECT_EQ(log.rfind("\nValidating report: '" + c.path + "'.\n", 0), 0u) << c.name;
        for (const std::string& line : c.lines) EXPECT_NE(log.find(line), std::string::npos) << c.name << ": " << line << "\n" << log;
        if (c.valid) {
            // The digests are written out for reports that fail, so a valid report must leave no
            // HMAC line in its log.
            EXPECT_EQ(log.find("HMAC"), std::string::npos) << c.name;
        }
        // Only the file with the wrong extension raises a message box. The .docx that is no
        // package is described in the log alone.
        EXPECT_EQ(asked.size(), c.path == notes ? 1u : 0u) << c.name;
    }
    // The digest of the template at the recorded path is compared, local or not.
    testenv::WriteFile("validate/elsewhere/fullprot.pro.dotx", Fixture("plain.pro.dotx"));
    std::string log;
    // This report was already not valid because of its folder, so the result alone proves nothing
    // new; the log line below is what shows that the digests were compared.
    EXPECT_FALSE(ValidateReport(other, log));
    EXPECT_NE(log.find("E2-TemplHmac Invalid: The HMAC authentication code for the local template DOES NOT match.\n\tTempl HMAC: "),
              std::string::npos)
        << log;
}

TEST_F(ReportValidate, AnEditedLocalTemplateInvalidatesItsReports) {
    const std::string templ = Template("fullprot.pro.dotx", Fixture("fullprot.pro.dotx"));
    const std::string report = MakeReport(templ, testenv::MakeDir("edited") + "/report.docx");
    std::string before, after;
    // The report must be valid at first, otherwise the refusal after the edit could have another
    // cause.
    EXPECT_TRUE(ValidateReport(report, before)) << before;
    // One added blank at the same path is enough: the path recorded in the report still names a
    // local template, and only its digest has changed.
    Template("fullprot.pro.dotx", Fixture("fullprot.pro.dotx") + " ");
    EXPECT_FALSE(ValidateReport(report, after));
    // The expected digest is computed over the edited bytes, the fixture and its blank, hence
    // size() + 1. It shows that the log gives the digest of the template as it is now.
    EXPECT_NE(after.find("\tLocal HMAC: " + HmacBufferHex((Fixture("fullprot.pro.dotx") + " ").data(),
                                                            static_cast<int>(Fixture("fullprot.pro.dotx").size() + 1))),
              std::string::npos)
        << after;
}

TEST_F(ReportValidate, TheLogAndItsQuestion) {
    const std::string work = testenv::MakeDir("log-folder");
    // The table is built before the loop, so notes.txt already lies in the folder when the first
    // case searches it. It is no .docx, so that case still finds no report and expects no blocks.
    struct Case {
        const char* name;
        bool folder;
        std::string chosen;
        bool valid;
        const char* question;
        size_t blocks;
        std::vector<int> answers;  ///< the last one answers the question
    } cases[] = {
        {"a folder without reports", true, work + "/Directory Selection", true, "Report document valid.\n", 0, {IDYES}},
        {"a file that is no report", false, testenv::WriteFile("log-folder/notes.txt", "x"), false,
         "Report document NOT valid.\n", 1, {IDOK, IDYES}},
    };
    for (const Case& c : cases) {
        asked.clear();
        dialogsAsked.clear();
        // The folder case answers with a file name inside the wanted folder; no such file exists,
        // and only the folder part counts.
        dialogAnswers = {DialogAnswer{1, c.chosen, 1}};
        answers = c.answers;
        // Removes the logs of earlier cases, so that exactly one log can be found below and is
        // known to be from this call.
        testenv::Run("rm -f '" + std::string(catalog.core.GetPath("Session")) + "'/Report*");
        // A folder without reports counts as valid, since nothing in it failed.
        EXPECT_EQ(c.folder ? ValidateReportFolder() : ValidateReportFiles(), c.valid) << c.name;
        ASSERT_EQ(dialogsAsked.size(), 1u);
        EXPECT_EQ(dialogsAsked[0].filter, "Word Reports (*.docx)|*.docx||");
        EXPECT_EQ(dialogsAsked[0].folder, catalog.core.GetPath("Export"));
        ASSERT_FALSE(asked.empty());
        // The question about the log comes last. In the second case the message about the
        // extension comes before it, which is why two answers are scripted there. The test for a
        // prefix leaves the rest of the question open.
        EXPECT_EQ(asked.back().key.rfind(c.question, 0), 0u) << c.name << ": " << asked.back().key;
        EXPECT_EQ(asked.back().type, 36u);
        const std::vector<std::string> logs =
            DiskFileMatches((std::string(catalog.core.GetPath("Session")) + "/Report Validation *.log").c_str());
        ASSERT_EQ(logs.size(), 1u) << c.name;
        // The log is shown through the open-document request, which NotifyWithOpen records; the
        // path must be that of the one log found on disk.
        EXPECT_EQ(shown(), std::vector<std::string>{logs[0]}) << "Yes shows the log";
        // Emptied here because the list is static, so the next case compares only its own request.
        shown().clear();
        const std::string log = testenv::ReadFile(logs[0]);
        EXPECT_EQ(log.rfind("* Log file for validation of Erovan2 report documents.\r\n* Generated ", 0), 0u) << log;
        // Counts one heading for each report examined: none for the empty folder, one for the file
        // that was refused.
        EXPECT_EQ(testenv::CountOf(log, "Validating report"), c.blocks) << log;
    }
}

TEST_F(ReportValidate, TheFilesetComesOutOrIsRefused) {
    const std::string work = testenv::MakeDir("extract");
    // An intact report comes first: it shows that the extraction works, and it is the base for the
    // altered copies further down.
    const std::string report = MakeReport(Template("fullprot.pro.dotx", Fixture("fullprot.pro.dotx")), work + "/report.docx");
    const std::string out = work + "/fileset.xml";
    ASSERT_TRUE(ReportExtractFileset(report, out));
    const std::string fileset = testenv::ReadFile(out);
    // The checks look for an XML start, the name of the profile and its dependents, and leave the
    // exact layout of the fileset open.
    EXPECT_EQ(fileset.rfind("<?xml", 0), 0u) << fileset;
    EXPECT_NE(fileset.find("profiles\\North field"), std::string::npos) << fileset;
    EXPECT_NE(fileset.find("dependents"), std::string::npos) << fileset;

    // Hostile archives: an entry name with "..", and an entry that states more than the bound.
    auto zipped = [](const std::string& name, const std::string& bytes) {
        // Makes an archive with a single entry in memory, under the very name passed in, even one
        // that points out of its folder.
        std::string archive, error;
        EXPECT_TRUE(ZipWriteMemory({{name, bytes}}, archive, error)) << error;
        return archive;
    };
    std::string oversized = zipped("fileset.xml", "<fileset/>");
    // The uncompressed size of the local header (offset 22) and of the central directory entry.
    const size_t central = oversized.find("PK\x01\x02");
    for (size_t at : {size_t(22), central + 24}) {
        // 300 << 20 is 314572800, or 12C00000 in hex. The loop writes the lowest byte first, as
        // ZIP requires: 00 00 C0 12. The stored content stays "<fileset/>", so only the stated
        // size is large.
        const uint32_t size = 300u << 20;
        for (int i = 0; i < 4; ++i) oversized[at + i] = static_cast<char>(size >> (8 * i));
    }
    COoxmlPackage package;
    std::string error, bytes;
    ASSERT_TRUE(package.Read(testenv::ReadFile(report), error));
    const std::string settings = *package.Entry(ooxml::kSettingsPart);
    // First finds the name of the variable and then the value that follows it; 7 is the length of
    // w:val=" so the position is the first character of the data.
    const size_t value = settings.find("w:val=\"", settings.find("E2-DepsDataZip")) + 7;
    const std::string data = settings.substr(value, settings.find('"', value) - value);
    // coreutils' base64 encodes the hostile archives.
    auto base64 = [](const std::string& raw) {
        // -w0 turns off the line breaks that base64 would otherwise insert, so the text fits into
        // one attribute value.
        return testenv::Run("base64 -w0 '" + testenv::WriteFile("extract/hostile.zip", raw) + "'").output;
    };
    // Each text takes the place of the whole data value. The cut one keeps half the characters
    // plus one: of 400 it keeps 201, which is no multiple of four and so no complete base64 text.
    struct Case {
        const char* name;
        std::string data;
    } cases[] = {
        {"a cut base64 text", data.substr(0, data.size() / 2 + 1)},
        {"an entry name with ..", base64(zipped("../fileset.xml", "<fileset/>"))},
        {"an entry above the bound", base64(oversized)},
    };
    for (const Case& c : cases) {
        asked.clear();
        // The report stays intact in its other parts, so the failure can come only from the
        // embedded data.
        const std::string damaged = Edited(report, ooxml::kSettingsPart, data, c.data, work + "/damaged.docx");
        const std::string target = work + "/damaged.xml";
        EXPECT_FALSE(ReportExtractFileset(damaged, target)) << c.name;
        // A refusal must leave no file behind. The cases share this target, so a partial file from
        // one of them would also show up in the next.
        EXPECT_FALSE(DiskFileExists(target.c_str())) << c.name;
        // One message for each refusal, and the same one whichever step failed, from decoding the
        // text to checking the entry.
        ASSERT_EQ(asked.size(), 1u) << c.name;
        EXPECT_EQ(asked[0].key, "ERR_REPORT_FAILED_TO_OPEN_FILESET") << c.name;
    }
}

}  // namespace
