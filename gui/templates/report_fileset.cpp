// The commands that open or extract the fileset of a Word report: the report chosen through
// the file dialog request, the fileset taken out into a scratch file that goes on every path,
// and the database built beside its target and renamed over it only when complete.
#include "gui/templates/report_fileset.h"

#include <cstdio>

#include "framework/core/file_sys.h"
#include "framework/core/fileset.h"
#include "framework/core/orvix_core.h"
#include "framework/database/db_system.h"
#include "framework/util/disk_file.h"
#include "framework/util/message.h"
#include "framework/util/titles.h"
#include "gui/templates/report_validate.h"
#include "platform/message_box/message_box.h"

namespace {

constexpr int kCloseForFileset = 0x180B;

/// A scratch file removed on every way out.
struct ScratchFile {
    std::string path;
    ~ScratchFile() {
        if (!path.empty()) DiskFileDelete(path.c_str());
    }
};

std::string ChooseReport(COrvixCore& core) {
    const char* title = TitlesGet("STR_REPORT_OPEN_FILESET");
    return ReportChooseFile(core, title ? title : "STR_REPORT_OPEN_FILESET", "", kReportDialogHideReadOnly);
}

/// The fileset of a report in a new scratch file; false (the file gone) when it cannot be had.
bool ExtractToScratch(const std::string& report, ScratchFile& scratch) {
    const char* name = DiskFileTempName("report", ".fileset.xml");
    if (!name) return false;
    scratch.path = name;
    return ReportExtractFileset(report, scratch.path);
}

}  // namespace

bool ReportOpenFileset() {
    COrvixCore* core = OrvixCore();
    if (!core) return false;
    const std::string report = ChooseReport(*core);
    if (report.empty()) return false;
    CFileSys& files = core->FileSys();
    files.CloseFiles(kCloseForFileset);
    if (files.CloseObjectsFirst(true)) return false;
    ScratchFile scratch;
    return ExtractToScratch(report, scratch) && ReadFileset(scratch.path.c_str());
}

bool ReportFilesetIntoDatabase(const std::string& reportPath, const std::string& target) {
    COrvixCore* core = OrvixCore();
    if (!core) return false;
    ScratchFile scratch;
    if (!ExtractToScratch(reportPath, scratch)) return false;
    // The new database gets a name of its own beside the target.
    std::string building;
    for (int n = 0; n < 100 && building.empty(); ++n) {
        const std::string candidate = PathWithoutExtension(target.c_str()) + ".new" + std::to_string(n) + ".gdb";
        if (!DiskFileExists(candidate.c_str())) building = candidate;
    }
    if (building.empty() || !DbSysCreateDatabase(building.c_str(), core->FileSys().Db())) return false;
    ScratchFile partial{building};
    CDbSystem* database = DbSysOpenDatabase(core, building.c_str(), DB_OPEN_READ | DB_OPEN_WRITE);
    if (!database) return false;
    const bool read = database->store && ReadFilesetFile(scratch.path.c_str(), database->store);
    database->Delete();
    if (!read || std::rename(NativePath(building).c_str(), NativePath(target).c_str()) != 0) return false;
    partial.path.clear();
    return true;
}

bool ReportExtractFilesetToDatabase() {
    COrvixCore* core = OrvixCore();
    if (!core) return false;
    const std::string report = ChooseReport(*core);
    if (report.empty()) return false;
    const std::string target = PathWithoutExtension(report.c_str()) + ".gdb";
    if (DiskFileExists(target.c_str()) &&
        AppMessageBox("STR_OVERWRITE_FILE", target.c_str(), "", MSG_ONCE_PER_KEY, MB_YESNOCANCEL | MB_ICONEXCLAMATION) != IDYES)
        return false;
    return ReportFilesetIntoDatabase(report, target);
}
