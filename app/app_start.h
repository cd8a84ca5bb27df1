// The window-free steps of the desktop program's start and end: the core's argument words,
// the stored version text's fix-up, the old report templates' warning, the save questions of
// the exit and of a failed event loop, and the shut-down of the core.
#pragma once
#include <string>
#include <vector>

class COrvixCore;
class CFileObj;

/// What the start learnt before the core exists.
struct CoreStartOptions {
    bool embedding = false;        ///< "/Embedding" on the command line
    bool automation = false;       ///< "/Automation" on the command line
    bool resetToDefaults = false;  ///< Ctrl held at start
    std::string unitSystem;        ///< the stored "system of units"; empty: none
};

/// Notes "/Embedding" and "/Automation" among the words after the program path.
void ReadAutomationSwitches(const std::vector<std::string>& commandWords, CoreStartOptions& options);

/// The core's argument words: the program's name "Erovan2", the command line's words after
/// the program path, then the switches the start adds. Every word stays whole, and the core
/// parses every word after the name: a switch typed first is not taken for the name.
std::vector<std::string> CoreArgumentWords(const std::vector<std::string>& commandWords,
                                           const CoreStartOptions& options);

/// The stored version text as kept: a text holding ":" becomes its part before the first
/// blank ("" without a blank); any other text stays.
std::string VersionStrFixed(const std::string& stored);
/// Applies VersionStrFixed to the per-user value "VersionStr".
void FixStoredVersionStr();

/// With a personal access profile, warns "WRN_PRINT_OLD_EXT" when "Printing" holds report
/// templates without the object-type part ("*.dotx" outnumbers "*.???.dotx").
void WarnOldReportTemplates(COrvixCore& core);

/// The open files that the exit asks about: savable and modified, in open order.
std::vector<CFileObj*> ModifiedFiles(COrvixCore& core);
/// The exit's questions about files (Yes, No, Cancel): the file whose question was cancelled,
/// or null when every question was answered.
CFileObj* AskSaveModifiedFiles(COrvixCore& core);
/// After a failure of the event loop: Yes or No for each modified file, saving on Yes.
void SaveModifiedFilesAfterFailure(COrvixCore& core);

/// The end of a run: "CloseApp" in the command log, "Running" 0, the core closed.
void ShutDownCore(COrvixCore& core);
