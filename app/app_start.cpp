// The window-free steps of the desktop program's start and end.
#include "app/app_start.h"

#include "framework/core/file_obj.h"
#include "framework/core/file_sys.h"
#include "framework/core/orvix_core.h"
#include "framework/database/accesses.h"
#include "framework/util/disk_file.h"
#include "framework/util/message.h"
#include "framework/util/registry.h"
#include "framework/util/session_log.h"
#include "framework/util/text_helpers.h"
#include "platform/message_box/message_box.h"

// Carries out the parts of the program's start and end that need no window. At the start, the
// switches found on the command line go into the options, and the core's argument words are built
// from both, so the switches have to be read first. Once a core exists, it is asked for its folder
// of report templates and its open files. At the end, the questions about unsaved files must come
// before the shut-down, which closes the core.
void ReadAutomationSwitches(const std::vector<std::string>& commandWords, CoreStartOptions& options) {
    for (const std::string& word : commandWords) {
        if (StrEqualNoCase(word, "/Embedding") || StrEqualNoCase(word, "-Embedding")) options.embedding = true;
        if (StrEqualNoCase(word, "/Automation") || StrEqualNoCase(word, "-Automation")) options.automation = true;
    }
}

std::vector<std::string> CoreArgumentWords(const std::vector<std::string>& commandWords,
                                           const CoreStartOptions& options) {
    // A switch typed by the user can appear twice: "-Embedding" is kept as typed, and "/Embedding"
    // is added for the option it set.
    std::vector<std::string> words = {"Erovan2"};
    words.insert(words.end(), commandWords.begin(), commandWords.end());
    if (options.embedding) words.push_back("/Embedding");
    if (options.automation) words.push_back("/Automation");
    if (options.resetToDefaults)
        words.insert(words.end(), {"/DefaultAccess", "/DefaultPermissions", "/DefaultTemplate"});
    if (!options.unitSystem.empty()) words.push_back("/UnitSystem=" + options.unitSystem);
    return words;
}

// For example, "2.1 built 10:45" becomes "2.1", while "2.1 beta" has no colon and stays.
std::string VersionStrFixed(const std::string& stored) {
    if (stored.find(':') == std::string::npos) return stored;
    const size_t blank = stored.find(' ');
    return blank == std::string::npos ? std::string() : stored.substr(0, blank);
}

void FixStoredVersionStr() {
    const std::string stored = RegistryReadStr("VersionStr");
    const std::string fixed = VersionStrFixed(stored);
    if (fixed != stored) RegistryWriteStr("VersionStr", fixed.c_str());
}

void WarnOldReportTemplates(COrvixCore& core) {
    if (!AccessIsPersonal()) return;
    const char* folder = core.GetPath("Printing");
    if (!folder || !*folder) return;
    // The first pattern also counts what the second one does, so a higher first count means that
    // at least one name lacks the type part.
    const std::string all = std::string(folder) + "/*.dotx";
    const std::string typed = std::string(folder) + "/*.???.dotx";
    if (DiskFileCount(all.c_str()) > DiskFileCount(typed.c_str())) AppMessageBox("WRN_PRINT_OLD_EXT");
}

namespace {

/// The files the user sees open, in open order (taken first: a save may reorder them).
std::vector<CFileObj*> OpenFiles(COrvixCore& core) {
    std::vector<CFileObj*> files;
    CFileSys& fileSys = core.FileSys();
    for (int i = 0; i < fileSys.GetItemCount(); ++i)
        if (CFileObj* file = fileSys.GetItem(i)) files.push_back(file);
    return files;
}

}  // namespace

// Stops at the first cancel; later files are not asked about, and answers already given stand.
CFileObj* AskSaveModifiedFiles(COrvixCore& core) {
    for (CFileObj* file : OpenFiles(core))
        if (file->AskSave(0x2) == IDCANCEL) return file;
    return nullptr;
}

void SaveModifiedFilesAfterFailure(COrvixCore& core) {
    for (CFileObj* file : OpenFiles(core)) file->AskSave(0);
}

// The log entry and the "Running" value are written while the core is still open.
void ShutDownCore(COrvixCore& core) {
    if (core.IsClosed()) return;
    core.Logs().Printf(LOG_HIST, "<user name='CloseApp'></user>\n");
    RegistryWriteStr("Running", "0");
    core.CloseOrvix();
}
