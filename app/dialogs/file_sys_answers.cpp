// The desktop's answers to the file system's dialog requests.
#include "app/dialogs/file_sys_answers.h"

#include "app/dialogs/name_entry.h"
#include "framework/core/orvix_core.h"
#include "framework/util/notify.h"
#include "framework/util/titles.h"
#include "platform/message_box/message_box.h"

namespace {

// While this is null, AnswerSaveNewName answers empty and leaves the request as it was.
SaveRepCheckWindowFn g_window = nullptr;

}  // namespace

void SaveRepCheckSetWindow(SaveRepCheckWindowFn window) { g_window = window; }

std::string AnswerSaveNewName(DbDialogRequest& request) {
    if (!g_window) return {};
    // Any preselect other than "1" or "2", the empty one included, starts the dialog at choice 0.
    int choice = request.preselect == "1" ? 1 : request.preselect == "2" ? 2 : 0;
    bool dontAsk = request.dontAskAgain;
    // The window changes choice and dontAsk through references, so the range test has to come
    // after the call. Both are local copies, so a cancelled dialog leaves the request's
    // dontAskAgain alone.
    if (g_window(choice, dontAsk) != IDOK || choice < 0 || choice > 2) return {};
    request.dontAskAgain = dontAsk;
    return std::to_string(choice);
}

std::string AnswerName(DbDialogRequest& request) {
    // Set before the dialog, because CNameDlg picks up its validator from a thread slot while it
    // is being constructed.
    ThreadSetNameDlgValidateFn(DlgValidateDbName);
    bool shown = false;
    const char* name = DialogEnterNameShown(request.preselect.c_str(), request.prompt.empty() ? nullptr : request.prompt.c_str(),
                                            request.title.empty() ? nullptr : request.title.c_str(), &shown);
    // Cleared here as well, since CNameDlg clears the slot only in Ok or Cancel, and neither runs
    // when no window was shown.
    ThreadSetNameDlgValidateFn(nullptr);
    // Under automation the initial name comes back with shown still false; testing shown keeps
    // that proposal from counting as the user's answer.
    return shown && name ? std::string(name) : std::string();
}

std::string AnswerFileDialog(DbDialogRequest& request) {
    COrvixCore* core = OrvixCore();
    if (!core) return {};
    // The request to the interface holds bare pointers, so this string must live until Notify has
    // returned.
    const std::string title = request.title.empty() ? std::string() : TitlesGet(request.title.c_str());
    NotifyFileDialog dialog;
    dialog.save = request.kind == DbDialogRequest::SAVE_DATABASE ? 1 : 0;
    dialog.title = title.c_str();
    dialog.filter = request.filter.c_str();
    dialog.defaultExt = request.defaultExt.c_str();
    dialog.folder = request.initialDir.c_str();
    dialog.file = request.preselect.c_str();
    dialog.flags = static_cast<unsigned>(request.options);
    if (core->Notify(NOTIFY_FILE_DIALOG, &dialog) != 1 || !dialog.path) return {};
    return dialog.path;
}

std::string AnswerFileSysDialog(DbDialogRequest& request) {
    switch (request.kind) {
    case DbDialogRequest::NAME: return AnswerName(request);
    case DbDialogRequest::SAVE_NEW_NAME: return AnswerSaveNewName(request);
    case DbDialogRequest::OPEN_DATABASE:
    case DbDialogRequest::SAVE_DATABASE:
    case DbDialogRequest::OPEN_DISK_FILE: return AnswerFileDialog(request);
    default: return {};
    }
}

void InstallFileSysAnswers(CFileSys& files) { files.SetDialog(AnswerFileSysDialog); }
