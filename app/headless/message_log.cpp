// The message log of a headless job (see message_log.h); logs nest, the innermost one keeps.
#include "app/headless/message_log.h"

#include "framework/api/orvix.h"
#include "framework/util/message.h"

namespace {
MessageLog* g_active = nullptr;
}

MessageLog::MessageLog(COrvixCore* core) : m_core(core), m_outer(g_active) {
    g_active = this;
    OrvixSetMessageCallback(core, &MessageLog::Keep);
}

// Logs must be destroyed in the reverse order of their making: each puts back the log it found,
// and the outermost removes the hook.
MessageLog::~MessageLog() {
    g_active = m_outer;
    OrvixSetMessageCallback(m_core, m_outer ? &MessageLog::Keep : nullptr);
}

int MessageLog::Keep(const char* text, const char* arg1, const char* arg2, int options, unsigned, const char*) {
    // The hook is given no object, so the message goes to the log in g_active.
    if (!g_active || (options & MSG_SILENT)) return 0;
    const char* shown = TitleFormat(text ? text : "", arg1, arg2);
    // When formatting yields nothing, the raw text is kept instead.
    std::string message = shown && *shown ? shown : (text ? text : "");
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
    g_active->m_messages.push_back(message);
    return 0;
}
