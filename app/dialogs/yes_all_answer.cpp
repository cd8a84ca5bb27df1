// The desktop's answer to the framework's yes-to-all questions, in front of the callback it
// was installed over.
#include "app/dialogs/yes_all_answer.h"

#include "app/dialogs/yes_all_no.h"
#include "framework/core/orvix_core.h"

namespace {

/// The callback the answer was installed over.
OrvixNotifyFn g_next = nullptr;

int NotifyWithYesAllNo(int code, void* data) {
    if (code == NOTIFY_YES_ALL_NO && data) return DesktopAnswerYesAllNo(*static_cast<const NotifyYesAllNo*>(data));
    return g_next ? g_next(code, data) : 0;
}

}  // namespace

int DesktopAnswerYesAllNo(const NotifyYesAllNo& question) {
    return AskYesAllNo(question.text, question.caption, question.noToAll != 0);
}

void InstallYesAllNoAnswer(COrvixCore& core) {
    if (core.NotifyCallback() == NotifyWithYesAllNo) return;
    g_next = core.NotifyCallback();
    core.SetNotifyCallback(NotifyWithYesAllNo);
}
