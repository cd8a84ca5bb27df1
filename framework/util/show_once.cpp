// The show-once warning: offered to the interface first (NOTIFY_SHOW_ONCE, answered by the
// desktop with its don't-show-again dialog); a host that does not take it gets the warning
// through the message routine, whose OK counts as acknowledged.
#include "framework/util/show_once.h"

#include <string>

#include "framework/util/message.h"
#include "framework/util/titles.h"
#include "platform/message_box/message_box.h"

namespace {

/// Message-box type: OK with the exclamation icon; answers OK and Cancel.
constexpr unsigned kWarningOk = MB_ICONEXCLAMATION | MB_OK;

}  // namespace

int ShowOnceDialog(const char* captionKey, bool* remembered, const char* messageKey) {
    if (!remembered || *remembered || !messageKey) return 0;
    MessageHost* host = MessageAppHost();
    if (!host || host->launchedByAutomation) return 0;
    NotifyShowOnce request{captionKey, messageKey, 0, 0};
    const int answer = NotifyHost(*host, NOTIFY_SHOW_ONCE, &request);
    if (request.handled) {
        *remembered = request.remembered != 0;
        return answer;
    }
    std::string caption;
    if (captionKey && host->titles) caption = host->titles->Lookup(captionKey, TITLE_GET);
    int button = TitlesMessageBox(*host, {messageKey, nullptr, nullptr, 0, kWarningOk, caption.c_str()});
    if (button == IDOK) *remembered = true;
    return button;
}
