// The logged show-once warning and the common-dialog error messages.
#include "app/message_logged.h"

#include "framework/util/message.h"
#include "framework/util/session_log.h"
#include "framework/util/titles.h"
#include "platform/message_box/message_box.h"

namespace {

ShowOnceDialogFn g_dialog = nullptr;

/// The text with every line feed written as CR LF.
std::string WithCrLf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n' && (out.empty() || out.back() != '\r')) out += '\r';
        out += c;
    }
    return out;
}

/// The first string resource of a range of codes: the resource of a code is first + (code - low).
struct CodeRange {
    unsigned low, high, firstResource;
};
constexpr CodeRange kCommDlgCodes[] = {
    {0xFFFF, 0xFFFF, 2101},  // dialog failure
    {1, 11, 2102},           // general errors
    {0x1001, 0x100B, 2113},  // print dialog
    {0x2001, 0x2001, 2124},  // font dialog
    {0x3001, 0x3003, 2125},  // file dialog
};
constexpr unsigned kUnknownErrorResource = 2129;

}  // namespace

void MessageBoxLoggedSetDialog(ShowOnceDialogFn dialog) { g_dialog = dialog; }

int MessageBoxLogged(const char* captionKey, int* suppressed, const char* messageKey) {
    MessageHost* host = MessageAppHost();
    if (!suppressed || !host || !host->titles) return 0;
    const int before = *suppressed;
    *suppressed = 1;  // a report of the same site while the dialog is open shows nothing
    if (before != 0) {
        *suppressed = before;
        return 0;
    }
    CTitleTables& titles = *host->titles;
    const std::string key = messageKey ? messageKey : "";
    ShowOnceRequest request;
    request.caption = titles.Lookup(captionKey ? captionKey : "STR_EROVAN2", TITLE_GET);
    const std::string title = key.empty() ? std::string() : titles.Lookup(key.c_str(), TITLE_GET | TITLE_WHOLE_TEXT);
    request.text = WithCrLf(title);
    request.dontShow = before;
    int button = 0;
    try {
        if (!host->launchedByAutomation && g_dialog) button = g_dialog(request);
    } catch (...) {
        *suppressed = 0;
        throw;
    }
    const bool known = key.empty() || titles.Lookup(key.c_str(), TITLE_ALL_MAPS | TITLE_NO_REPORT | TITLE_NO_TAIL_FALLBACK);
    if (host->logs)
        LogScope(host->logs, LOG_HIST, "user", "Message", "button='%s' ID='%s'><text s='%s'/>\n</user>\n",
                 MessageBoxButtonName(button), known ? LogAttrText(key).c_str() : "?", LogAttrText(title).c_str());
    *suppressed = button == IDCANCEL ? 0 : request.dontShow;
    return button;
}

std::string CommDlgErrorKey(unsigned code) {
    if (code == 0) return {};
    unsigned resource = kUnknownErrorResource;
    for (const CodeRange& range : kCommDlgCodes)
        if (code >= range.low && code <= range.high) resource = range.firstResource + (code - range.low);
    return TitlesFromUINT(resource, 0);
}

int CommDlgErrorBox(unsigned code, int) {
    const std::string key = CommDlgErrorKey(code);
    if (key.empty()) return 0;
    return AppMessageBox(key.c_str(), nullptr, nullptr, 0, MB_ICONSTOP);
}
