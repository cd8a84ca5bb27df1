// The database layer's messages go through the application's message routine.
#include "framework/database/db_message.h"

#include "framework/util/message.h"
#include "platform/message_box/message_box.h"

int DbMessage(const char* pattern, const char* arg1, const char* arg2, unsigned type, const char* caption) {
    MessageHost* host = MessageAppHost();
    return host ? TitlesMessageBox(*host, {pattern, arg1, arg2, 0, type, caption}) : 0;
}

void DbSetLastError(const char* text) {
    if (MessageHost* host = MessageAppHost(); host && host->setLastError) host->setLastError(text);
}

void DbRefuseLocation(const char* pattern, const std::string& location) {
    DbMessage(pattern, location.c_str(), nullptr, MB_ICONSTOP);
    std::string text = pattern;
    // Only the first "%s" is replaced: "%s: no such database." with "D:\x" becomes "D:\x: no such
    // database."
    if (const size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, location);
    DbOpenRefusal() = text;
    DbSetLastError(text.c_str());
}

// The reference leads to the calling thread's own string, so callers clear or set the reason
// through it and threads do not overwrite each other's. It stays valid until the thread ends.
std::string& DbOpenRefusal() {
    thread_local std::string reason;
    return reason;
}
