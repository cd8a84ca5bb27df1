// Word reports read back: the validation of one report or of every report of a folder into
// a validation log in "Session", and the fileset a report carries written out. Reports come
// from outside: the package bounds apply, and the embedded data is bounded before decoding.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

/// Bounds of what a report's dependents data may grow to.
inline constexpr size_t kReportDepsTextMax = 96u << 20;    ///< the base64 text or the fileset XML
inline constexpr size_t kReportFilesetMax = 256u << 20;    ///< the unpacked fileset
/// A template larger than this, or no regular file, counts as no template.
inline constexpr size_t kReportTemplateMax = 64u << 20;

class COrvixCore;

/// The open dialog's flag that hides the read-only box.
inline constexpr unsigned kReportDialogHideReadOnly = 0x4;

/// Asks for a report through the file dialog request (Word reports, starting in "Export");
/// "" when cancelled or when the dialog failed (its error then told).
std::string ReportChooseFile(COrvixCore& core, const char* title, const char* file, unsigned flags);
/// Validates one report and appends its block to the log text; true when it is valid.
/// A file that is not a ".docx" report, or that does not read as one, is not valid.
bool ValidateReport(const std::string& path, std::string& log);
/// Lets the user choose one report (a file dialog in "Export") and validates it into a new log.
bool ValidateReportFiles();
/// Lets the user choose a folder and validates every ".docx" report in it into a new log;
/// true when every one is valid, and when there is none.
bool ValidateReportFolder();
/// Validates the reports into a new log in "Session", then offers to show it; the result is
/// true when every report is valid. Failure to make the log: its message, false.
bool ValidateReportsIntoLog(const std::vector<std::string>& paths);
/// Writes the report's fileset to the output path: the text of E2-DepsDataXml, else the one
/// entry of the zip archive that E2-DepsDataZip holds in base64. False with
/// ERR_REPORT_FAILED_TO_OPEN_FILESET when there is none or it does not decode.
bool ReportExtractFileset(const std::string& reportPath, const std::string& outputPath);
