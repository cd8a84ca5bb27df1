// The import of an older version's data files.
#include "app/import_older.h"

#include <memory>

#include "framework/core/file_obj.h"
#include "framework/core/file_sys.h"
#include "framework/core/orvix_core.h"
#include "framework/util/message.h"

namespace {

// Imports older data files in five stages, each a question, then a file dialog, then a routine
// from the caller's table. The first three share a helper that loads the whole file as text and
// lets the routine work through it with a scratch object, deleted afterwards; the other two hand
// over the open file. A stage that is declined, or has no file or routine, is passed over and the
// next one still asks. This deleter closes each opened file when its handle leaves scope.
struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};
using OpenFile = std::unique_ptr<FILE, FileCloser>;

OpenFile OpenShared(const std::string& path) { return OpenFile(std::fopen(path.c_str(), "rb")); }

std::string ReadAll(FILE* file) {
    std::string text;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
    return text;
}

// Each round moves start just past the next line feed: "a\nb\nc" with one line dropped gives
// "b\nc". A text with fewer line feeds than asked for gives an empty string, not an error.
std::string WithoutFirstLines(const std::string& text, int lines) {
    size_t start = 0;
    for (int i = 0; i < lines && start != std::string::npos; ++i) {
        start = text.find('\n', start);
        if (start != std::string::npos) ++start;
    }
    return start == std::string::npos ? std::string() : text.substr(start);
}

/// A stage that reads records into a scratch object of the type.
void RecordStage(COrvixCore& core, const OlderImportAsk& ask, const char* question, const char* filter,
                 const char* title, const char* type, int droppedLines, const OlderImportRoutines::RecordFn& read) {
    if (!ask.yes(question)) return;
    const std::vector<std::string> chosen = ask.files(filter, title, false);
    if (chosen.empty() || !read) return;
    OpenFile file = OpenShared(chosen.front());
    if (!file) return;
    CFileSys& files = core.FileSys();
    // Taken only after the question and the dialog are done, so the busy state covers the reading
    // alone.
    CoreBusyScope busy(core);
    CFileObj* scratch = files.NewFileObj(type, "", 0);
    if (!scratch) return;
    scratch->DropReferences();
    const std::string text = WithoutFirstLines(ReadAll(file.get()), droppedLines);
    // The routine gets the counter by reference and this loop never advances it. Only 0 ends the
    // loop; a negative result calls the routine again.
    int record = 1;
    while (read(text, scratch, record) != 0) {
    }
    files.DeleteFile(scratch, CF_FORCE);
}

}  // namespace

OlderImportRoutines& OlderImportTable() {
    static OlderImportRoutines table;
    return table;
}

bool OlderImportAvailable() {
    const OlderImportRoutines& table = OlderImportTable();
    return table.erosivity && table.climate && table.operation && table.vegetations && table.profile;
}

void RunOlderVersionImport(COrvixCore& core, const OlderImportRoutines& routines, const OlderImportAsk& ask) {
    RecordStage(core, ask, "MB_NEED_E1_EI", "EROVAN1 EI file (*.dat)|*.dat||", "STR_TITLE_IMPORT_EI", "EI", 10,
                routines.erosivity);
    RecordStage(core, ask, "MB_NEED_E1_CITYLIST", "EROVAN1 Citylist file (*.dat)|*.dat||", "STR_IMPORT_CITYLIST",
                "CLIMATE", 0, routines.climate);
    RecordStage(core, ask, "MB_NEED_E1_OP", "EROVAN1 Operation file (*.dat)|*.dat||", "STR_IMPORT_OPLIST",
                "OPERATION", 0, routines.operation);
    if (ask.yes("MB_NEED_E1_VEG")) {
        const std::vector<std::string> chosen = ask.files("EROVAN1 Vegetation file (*.dat)|*.dat||", "STR_IMPORT_CROPLIST", false);
        if (!chosen.empty() && routines.vegetations)
            if (OpenFile file = OpenShared(chosen.front())) {
                CoreBusyScope busy(core);
                routines.vegetations(file.get());
            }
    }
    if (ask.yes("MB_NEED_E1_ERV")) {
        const std::vector<std::string> chosen = ask.files("EROVAN1 .erv files (*.erv)|*.erv||", "STR_IMPORT_ERV", true);
        if (!chosen.empty() && routines.profile) {
            // The counters live outside the loop, so numbering runs on from one chosen file to the
            // next.
            int profiles = 1, managements = 1, soils = 1;
            {
                CoreBusyScope busy(core);
                for (const std::string& path : chosen) {
                    OpenFile file = OpenShared(path);
                    // A file that does not open counts as result 0: its path is reported and the
                    // loop goes on to the next file. A result of -1 ends the loop without that
                    // message.
                    const int result = file ? routines.profile(file.get(), path, profiles, managements, soils) : 0;
                    if (result == 0) AppMessageBox("MB_PROBLEM_IMPORTING", path.c_str());
                    if (result == -1) break;
                }
            }
            // Runs once after the busy scope has ended, also when a routine stopped the loop
            // early.
            core.FileSys().DBCheck();
        }
    }
    AppMessageBox("INF_E1_IMPORT_FINISHED");
}
