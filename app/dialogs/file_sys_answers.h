// The desktop's answers to the file system's dialog requests: a name (the name entry with the
// object-name validator) and what happens to references when a file is saved under a new
// name (dialog 120), and a database file to open or write or a disk file to read through the
// interface's file dialog.
// The other database dialogs stay cancelled.
#pragma once
#include <string>

#include "framework/core/file_sys.h"

/// Runs the window of the references choice: choice (0, 1, 2) and dontAsk go in as the dialog
/// starts and come out as it was left; IDOK, IDCANCEL, or 0 when it could not open.
using SaveRepCheckWindowFn = int (*)(int& choice, bool& dontAsk);
/// Installs the window (the desktop does at start-up); null removes it.
void SaveRepCheckSetWindow(SaveRepCheckWindowFn window);

/// The references choice for a SAVE_NEW_NAME request: it starts from the request's preselect;
/// OK answers "0", "1" or "2" and sets the request's dontAskAgain from the check box; any other
/// end answers empty, which keeps the previous choice.
std::string AnswerSaveNewName(DbDialogRequest& request);
/// A NAME request: the name entry with the object-name validator, starting from the proposal.
/// Empty when cancelled, and when no dialog could be shown (nobody can answer a second time).
std::string AnswerName(DbDialogRequest& request);
/// An OPEN_DATABASE, SAVE_DATABASE or OPEN_DISK_FILE request through the interface's file
/// dialog (the core's notification 2052); empty when cancelled or without an interface.
std::string AnswerFileDialog(DbDialogRequest& request);
/// The answer of every request: NAME, SAVE_NEW_NAME and the files as above, every
/// other kind empty.
std::string AnswerFileSysDialog(DbDialogRequest& request);
/// Installs AnswerFileSysDialog as the file system's dialog.
void InstallFileSysAnswers(CFileSys& files);
