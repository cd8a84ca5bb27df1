// The database layer's messages go through the application's message routine.
#include "framework/database/db_message.h"

#include "framework/util/message.h"

int DbMessage(const char* pattern, const char* arg1, const char* arg2, unsigned type, const char* caption) {
    MessageHost* host = MessageAppHost();
    return host ? TitlesMessageBox(*host, {pattern, arg1, arg2, 0, type, caption}) : 0;
}

void DbSetLastError(const char* text) {
    if (MessageHost* host = MessageAppHost(); host && host->setLastError) host->setLastError(text);
}
