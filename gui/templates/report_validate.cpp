// Word reports read back: their marks (custom properties found by name ignoring case, the
// document variables of the settings), the validation log, and the embedded fileset.
#include "gui/templates/report_validate.h"

#include <sys/stat.h>
#include <tomcrypt.h>

#include <algorithm>
#include <vector>

#include "framework/api/orvix.h"
#include "framework/core/orvix_core.h"
#include "framework/util/disk_file.h"
#include "framework/util/message.h"
#include "framework/util/notify.h"
#include "framework/util/signed_file.h"
#include "gui/templates/ooxml_package.h"
#include "gui/templates/report_docx.h"
#include "platform/message_box/message_box.h"

namespace {

constexpr unsigned kOfnOverwritePrompt = 0x2;
constexpr char kReportFilter[] = "Word Reports (*.docx)|*.docx||";

// Folds only the letters A to Z, whatever the locale. The sizes are compared first because
// std::equal is given no end for b.
bool EqualNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return (x >= 'A' && x <= 'Z' ? x + 32 : x) == (y >= 'A' && y <= 'Z' ? y + 32 : y);
           });
}

/// Equal texts, compared in a time that depends only on their lengths.
bool SameDigest(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    // A differing byte sets at least one bit in diff and no later byte can clear it, so the loop
    // needs no early exit.
    for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

/// What a report carries: its custom properties and its document variables.
struct ReportMarks {
    std::vector<OoxmlCustomProperty> properties;
    std::vector<std::pair<std::string, std::string>> variables;

    // The first property that matches wins. The pointer leads into the properties vector and is
    // good only while that stays unchanged.
    const OoxmlCustomProperty* Property(const std::string& name) const {
        for (const OoxmlCustomProperty& p : properties)
            if (EqualNoCase(p.name, name)) return &p;
        return nullptr;
    }
    // A missing property, one of another type and an empty value all give "", so callers cannot
    // tell them apart.
    std::string Text(const std::string& name) const {
        const OoxmlCustomProperty* p = Property(name);
        return p && p->type == "lpwstr" ? p->value : std::string();
    }
    /// 1 or 0 for a Boolean property, -1 when there is none of that name and type.
    int Boolean(const std::string& name) const {
        const OoxmlCustomProperty* p = Property(name);
        if (!p || p->type != "bool") return -1;
        // Only "true" in lower case and "1" count as set; every other value of a Boolean property
        // reads as 0.
        return p->value == "true" || p->value == "1" ? 1 : 0;
    }
    // Unlike Property, this compares the name with case.
    const std::string* Variable(const std::string& name) const {
        for (const auto& v : variables)
            if (v.first == name) return &v.second;
        return nullptr;
    }
};

// Fills marks from the custom properties and then from the settings part. On false, error holds
// the reason for the log and marks may be partly filled, so callers must not use it.
bool ReadMarks(const std::string& path, ReportMarks& marks, std::string& error) {
    std::string bytes;
    if (!DiskFileReadNative(NativePath(path), bytes)) {
        error = "it cannot be read";
        return false;
    }
    COoxmlPackage package;
    if (!package.Read(bytes, error) || !OoxmlReadCustomProperties(package, marks.properties, error)) return false;
    // A report without a settings part is still readable; it just has no document variables.
    if (!package.Entry(ooxml::kSettingsPart)) return true;
    std::unique_ptr<CXmlDocument> settings = package.ParsePart(ooxml::kSettingsPart, error);
    if (!settings) return false;
    const CXmlNode* vars = OoxmlChild(*settings->DocumentElement(), "docVars");
    for (const CXmlNode* v = vars ? vars->FirstChild() : nullptr; v; v = v->NextSibling()) {
        if (v->Type() != XML_ELEMENT_NODE || OoxmlLocalName(*v) != "docVar") continue;
        // The attributes are looked up with the element's own namespace prefix. "w:docVar" gives
        // "w:" and so "w:name"; without a colon, find returns npos, npos + 1 wraps to 0, and the
        // prefix is empty.
        const std::string prefix = v->Name().substr(0, v->Name().find(':') + 1);
        const std::string* name = v->GetAttribute(prefix + "name");
        const std::string* value = v->GetAttribute(prefix + "val");
        // An entry lacking either attribute is passed over and does not make the report
        // unreadable.
        if (name && value) marks.variables.emplace_back(*name, *value);
    }
    return true;
}

/// The keyed digest of a template file; "" when it is no regular file within the bound.
std::string TemplateDigest(const std::string& path) {
    struct stat info {};
    const std::string native = NativePath(path);
    // The kind and size are checked before reading, so a folder or an oversized file is never
    // loaded. The size is tested again on the bytes read, since the file can change in between.
    if (stat(native.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || static_cast<size_t>(info.st_size) > kReportTemplateMax)
        return {};
    std::string bytes;
    if (!DiskFileReadNative(native, bytes) || bytes.size() > kReportTemplateMax) return {};
    return HmacBufferHex(bytes.data(), static_cast<int>(bytes.size()));
}

/// The text after the last "/" or "\".
std::string FileNameOf(const std::string& path) {
    const size_t at = path.find_last_of("/\\");
    return at == std::string::npos ? path : path.substr(at + 1);
}

// Shows the message and returns false, so the failure paths of ReportExtractFileset can end in one
// statement.
bool FailedToOpenFileset() {
    AppMessageBox("ERR_REPORT_FAILED_TO_OPEN_FILESET", "", "");
    return false;
}

}  // namespace

// Returns an empty string both when nothing was chosen and when the dialog failed; only the
// failure is passed on as a second notification. title and file must stay valid during the call.
std::string ReportChooseFile(COrvixCore& core, const char* title, const char* file, unsigned flags) {
    const char* exportFolder = core.GetPath("Export");
    NotifyFileDialog request;
    request.title = title;
    request.filter = kReportFilter;
    request.defaultExt = "docx";
    request.folder = exportFolder ? exportFolder : "";
    request.file = file;
    request.flags = flags;
    const int answer = core.Notify(NOTIFY_FILE_DIALOG, &request);
    if (answer < 0) {
        unsigned error = request.error;
        core.Notify(NOTIFY_COMMDLG_ERROR, &error);
        return {};
    }
    return answer == 1 && request.path ? std::string(request.path) : std::string();
}

// Adds its findings to the end of log, so several reports can share one. A wrong extension or an
// unreadable file ends the check at once; after that each test is carried out and logged even when
// an earlier one has failed.
bool ValidateReport(const std::string& path, std::string& log) {
    log += "\nValidating report: '" + path + "'.\n";
    const size_t dot = path.find_last_of('.');
    const bool hasExtension = dot != std::string::npos && path.find_first_of("\\/", dot) == std::string::npos;
    if (!hasExtension || !EqualNoCase(path.substr(dot + 1), "docx")) {
        AppMessageBox("Report validation only works for Word documents.", "", "", 0, MB_ICONEXCLAMATION);
        log += "This file does not have the expected extension for a word document.\n";
        return false;
    }
    ReportMarks marks;
    std::string error;
    if (!ReadMarks(path, marks, error)) {
        log += "This file cannot be read as a Word report: " + error + ".\nThis report is NOT valid.\n";
        return false;
    }
    // These three are only copied into the log when present; they have no part in the result.
    for (const char* name : {"E2-Version", "E2-Science", "E2-Access"})
        if (const std::string text = marks.Text(name); !text.empty()) log += std::string(name) + ": " + text + "\n";

    // From here on valid can only turn false, so the order of the tests does not change the
    // result.
    bool valid = true;
    const int fullProtection = marks.Boolean("E2-FullProt");
    // "E2-FullProt" takes precedence whenever it is a Boolean property, even when it is 0: with 0
    // there and 1 in "E2-Protect", the protection is 0 and the report is not valid. When both are
    // missing, -1 fails as well.
    const int protection = fullProtection >= 0 ? fullProtection : marks.Boolean("E2-Protect");
    log += "E2-Protect: " + (protection < 0 ? std::string("(missing)") : std::to_string(protection)) + "\n";
    if (protection != 1) valid = false;

    const std::string templateName = marks.Text("E2-Templ-Name");
    const std::string templateHmac = marks.Text("E2-Templ-Hmac");
    if (templateName.empty()) {
        log += "E2-TemplName Invalid: (missing)\n";
        valid = false;
    } else {
        log += "Report template used: '" + templateName + "'.\n";
        if (templateHmac.empty()) {
            log += "E2-TemplHmac Invalid: (missing)\n";
            valid = false;
        }
        COrvixCore* core = OrvixCore();
        // The bare file name is placed in the "Printing" folder and the resulting path must equal
        // the recorded one in full. A template of the same name recorded from another folder is
        // therefore not local.
        const char* local = core ? core->GetPath(("Printing\\" + FileNameOf(templateName)).c_str()) : nullptr;
        const bool isLocal = local && NativePath(local) == templateName;
        log += "E2-TemplName: '" + (isLocal ? templateName : std::string("not a valid local template")) + "'.\n";
        if (!isLocal) valid = false;
        if (!templateHmac.empty()) {
            const std::string computed = TemplateDigest(templateName);
            // An empty digest means that the template could not be read within its bound, which
            // counts as a mismatch.
            if (computed.empty() || !SameDigest(computed, templateHmac)) {
                log += "E2-TemplHmac Invalid: The HMAC authentication code for the local template DOES NOT match.\n"
                       "\tTempl HMAC: " + templateHmac + "\n\tLocal HMAC: " + computed + "\n";
                valid = false;
            }
        }
    }
    log += valid ? "This report is valid.\n" : "This report is NOT valid.\n";
    return valid;
}

// Writes the log's heading first, so that a log that cannot be created stops the run before any
// report is read. The findings are gathered in memory and the whole text is written again at the
// end.
bool ValidateReportsIntoLog(const std::vector<std::string>& paths) {
    COrvixCore* core = OrvixCore();
    const char* now = DateTimeCurrentStr(2);
    const char* logPath = core ? core->GetPath(("Session\\Report Validation " + std::string(now ? now : "") + ".log").c_str()) : nullptr;
    const std::string path = logPath ? logPath : "";
    const char* generated = DateTimeCurrentStr(0);
    std::string log = "* Log file for validation of Erovan2 report documents.\n* Generated " +
                      std::string(generated ? generated : "") + ".\n";
    // Without a core the path is empty and the function returns here, so core is not null where it
    // is used further down.
    if (path.empty() || !DiskFileWriteText(path.c_str(), log.c_str())) {
        AppMessageBox("Failed to create report log:\n%s", path.c_str(), "", 16);
        return false;
    }
    bool valid = true;
    // ValidateReport stands to the left of && so that it runs for every report; the other way
    // round, the first invalid one would keep the rest out of the log.
    for (const std::string& report : paths) valid = ValidateReport(report, log) && valid;
    DiskFileWriteText(path.c_str(), log.c_str());
    const char* question = valid ? "Report document valid.\nDo you want to see the log file for additional information?"
                                 : "Report document NOT valid.\nDo you want to see the log file for additional information?";
    if (AppMessageBox(question, "", "", 0, MB_YESNO | MB_ICONQUESTION) == IDYES) {
        // The request keeps only a pointer, so the native path needs a variable that lives until
        // Notify returns.
        const std::string shown = NativePath(path);
        NotifyOpenDocument request;
        request.path = shown.c_str();
        core->Notify(NOTIFY_OPEN_DOCUMENT, &request);
    }
    return valid;
}

bool ValidateReportFiles() {
    COrvixCore* core = OrvixCore();
    if (!core) return false;
    const std::string path = ReportChooseFile(*core, "Select report to validate", "", kReportDialogHideReadOnly | kOfnOverwritePrompt);
    // A cancelled dialog returns false just as an invalid report does.
    if (path.empty()) return false;
    return ValidateReportsIntoLog({path});
}

bool ValidateReportFolder() {
    COrvixCore* core = OrvixCore();
    if (!core) return false;
    const std::string chosen = ReportChooseFile(*core, "Select directory of reports to validate", "Directory Selection", kReportDialogHideReadOnly);
    if (chosen.empty()) return false;
    // The folder is chosen through a file dialog, so the file name, preset to "Directory
    // Selection", is dropped: "/r/Export/Directory Selection" gives "/r/Export". A name without a
    // separator means the current folder.
    const size_t split = chosen.find_last_of("/\\");
    const std::string folder = split == std::string::npos ? std::string(".") : chosen.substr(0, split);
    std::vector<std::string> reports;
    for (const std::string& match : DiskFileMatches((folder + "/*.docx").c_str()))
        if (!DiskFileIsFolder(match.c_str())) reports.push_back(match);
    return ValidateReportsIntoLog(reports);
}

// The fileset is held either as plain XML or as a zip archive in base64, and the XML is preferred.
// Empty paths and a missing report return false silently; a report that cannot be read or holds no
// usable fileset also shows the message.
bool ReportExtractFileset(const std::string& reportPath, const std::string& outputPath) {
    if (reportPath.empty() || outputPath.empty() || !DiskFileExists(reportPath.c_str())) return false;
    ReportMarks marks;
    std::string error;
    if (!ReadMarks(reportPath, marks, error)) return FailedToOpenFileset();
    // An empty XML variable falls through to the archive, but one above the bound fails at once
    // without trying it.
    if (const std::string* xml = marks.Variable("E2-DepsDataXml"); xml && !xml->empty()) {
        if (xml->size() > kReportDepsTextMax) return FailedToOpenFileset();
        return DiskFileWriteText(outputPath.c_str(), xml->c_str(), static_cast<int>(xml->size()));
    }
    const std::string* data = marks.Variable("E2-DepsDataZip");
    // The bound applies to the encoded text, before the buffer is sized from it.
    if (!data || data->empty() || data->size() > kReportDepsTextMax) return FailedToOpenFileset();
    // Four characters decode to at most three bytes, and the extra 3 covers an incomplete last
    // group: 10 characters give 10 / 4 * 3 + 3 = 9 bytes of room.
    std::string archive(data->size() / 4 * 3 + 3, '\0');
    // Goes in as the room in the buffer and comes back as the number of bytes decoded, to which
    // the archive is then cut; otherwise zero bytes would trail it.
    unsigned long length = archive.size();
    if (base64_strict_decode(reinterpret_cast<const unsigned char*>(data->data()), data->size(),
                             reinterpret_cast<unsigned char*>(archive.data()), &length) != CRYPT_OK)
        return FailedToOpenFileset();
    archive.resize(length);
    // The archive holds the fileset as its one entry; its name and size are outside input.
    OoxmlLimits limits;
    // The limits are handed to the reader, so they apply while it unpacks. The size test after it
    // also refuses an archive with no entry, which the maximum of 1 would let through.
    limits.maxEntries = 1;
    limits.maxEntryBytes = limits.maxTotalBytes = kReportFilesetMax;
    std::vector<ZipMemoryEntry> entries;
    if (!ZipReadMemory(archive, limits, entries, error) || entries.size() != 1) return FailedToOpenFileset();
    // Only the entry's bytes are used; the file goes to the caller's path whatever name the
    // archive gives.
    return DiskFileWriteAtomic(NativePath(outputPath), entries[0].bytes);
}
