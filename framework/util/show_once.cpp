// The show-once warning over the message routine, which shows it through the interface and
// records the answer in the command log.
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
    std::string caption;
    if (captionKey && host->titles) caption = host->titles->Lookup(captionKey, TITLE_GET);
    int button = TitlesMessageBox(*host, {messageKey, nullptr, nullptr, 0, kWarningOk, caption.c_str()});
    if (button == IDOK) *remembered = true;
    return button;
}
