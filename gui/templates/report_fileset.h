// The main frame's commands on the fileset a Word report carries: open it as a temporary
// database, or extract it into a database file beside the report. Both choose the report
// through the file dialog request, starting in "Export".
#pragma once
#include <string>

/// Opens the fileset of a chosen report: the open files are closed (the command stops while
/// some stay open), the fileset is taken out into a scratch file and opened (ReadFileset).
bool ReportOpenFileset();
/// Extracts the fileset of a chosen report into the report's path with ".gdb", after asking
/// to overwrite an existing file. The database is built at a name of its own beside the
/// target and replaces it only once the whole fileset is in; a failure leaves the old file.
bool ReportExtractFilesetToDatabase();
/// The steps of ReportExtractFilesetToDatabase after the choice: the report and the target.
bool ReportFilesetIntoDatabase(const std::string& reportPath, const std::string& target);
