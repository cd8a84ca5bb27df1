// The message routine: every error, warning, note and question goes through one routine
// that formats it through the title table, shows it through the notification callback
// (code 2048) unless it is silent, and records it in the session logs.
#pragma once

#include "framework/util/notify.h"

class CTitleTables;
class CSessionLogs;

/// Option bits of a message.
enum MessageOptions : int {
    MSG_SILENT = 0x01,          ///< log only, never show
    MSG_ASSERT = 0x02,
    MSG_ONCE_PER_KEY = 0x04,    ///< shown once per session for the key
    MSG_SILENT_TOO = 0x08,      ///< silent as well
    MSG_LAST_ERROR = 0x10,      ///< also the function API's last-error text
    MSG_ONCE_PER_ARGS = 0x20,   ///< shown once per session for the key with its arguments
};

/// The automation layer's message hook: takes every message (text, its two arguments, options,
/// type and caption) and gives the answer. The same type as OrvixMessageCallback of orvix.h.
using MessageHookFn = int (*)(const char* text, const char* arg1, const char* arg2, int options,
                              unsigned type, const char* caption);

/// What the message routine, the title table and the logs use of the core that owns them.
struct MessageHost {
    CTitleTables* titles = nullptr;
    CSessionLogs* logs = nullptr;
    MessageHookFn hook = nullptr;
    OrvixNotifyFn notify = nullptr;
    bool launchedByAutomation = false;
    /// Replaces the function API's last-error text.
    void (*setLastError)(const char* text) = nullptr;
};

/// One message request, in the order the hook receives its values.
struct MessageRequest {
    const char* text;  ///< a title key, a literal text or an XML MessageBox document
    const char* arg1;
    const char* arg2;
    int options;
    unsigned type;        ///< message-box type: buttons in bits 0-3, icon in bits 4-7
    const char* caption;  ///< null or empty: the default caption
};

/// The routine itself: returns the button pressed, 0 when not shown, 2 for an empty text.
int TitlesMessageBox(const MessageHost& host, MessageRequest request);

/// Makes host the application's (the core does so while it lives); null removes it.
void MessageSetAppHost(MessageHost* host);
/// The application's host, or null before start-up and after close.
MessageHost* MessageAppHost();

/// Shows and logs a message by title key or literal text with up to two arguments;
/// returns the button pressed, 0 when nothing was shown or there is no core.
int AppMessageBox(const char* keyOrText, const char* arg1 = nullptr, const char* arg2 = nullptr,
                  int options = 0, unsigned type = 0);

/// The name of a button for the log: "(NONE)", "OK", ... "HELP", else its decimal text.
const char* MessageBoxButtonName(int button);

/// Sends a notification through the host's callback; 0 without one.
int NotifyHost(const MessageHost& host, int code, void* data);
