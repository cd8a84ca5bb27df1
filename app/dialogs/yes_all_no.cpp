// The yes-to-all questions without their windows.
#include "app/dialogs/yes_all_no.h"

#include "framework/core/orvix_core.h"
#include "platform/message_box/message_box.h"

namespace {

YesAllNoWindowFn g_window = nullptr;

/// The answers each dialog can give; anything else counts as 0.
bool Known(int answer, bool noToAll) {
    // 263 counts as an answer only when No to all was offered; from the question without that
    // button it becomes 0.
    return answer == IDYES || answer == IDNO || answer == IDCANCEL || answer == IDYESTOALL ||
           (noToAll && answer == IDNOTOALL);
}

}  // namespace

void YesAllNoSetWindow(YesAllNoWindowFn window) { g_window = window; }

int AskYesAllNo(const char* text, const char* caption, bool noToAll) {
    COrvixCore* core = OrvixCore();
    // A missing core does not count as automation, so an installed window still runs then.
    if ((core && core->LaunchedByAutomation()) || !g_window) return 0;
    // The window gets empty strings in place of null texts, so it needs no null check.
    const int answer = g_window(text ? text : "", caption ? caption : "", noToAll);
    return Known(answer, noToAll) ? answer : 0;
}

int DialogYesAllNo(const char* text, const char* caption) { return AskYesAllNo(text, caption, false); }
int DialogYesAllNoAll(const char* text, const char* caption) { return AskYesAllNo(text, caption, true); }
