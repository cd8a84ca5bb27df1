// The core's messages while the headless program runs a job: the message hook installed for
// the life of a MessageLog, each message the user would see kept as they would read it (its
// title text with its arguments, trailing blanks and line breaks dropped; log-only messages are
// left to the session log) and answered as no dialog would be.
#pragma once
#include <string>
#include <vector>

class COrvixCore;

class MessageLog {
public:
    explicit MessageLog(COrvixCore* core);
    ~MessageLog();
    MessageLog(const MessageLog&) = delete;
    MessageLog& operator=(const MessageLog&) = delete;

    const std::vector<std::string>& Messages() const { return m_messages; }

private:
    static int Keep(const char* text, const char* arg1, const char* arg2, int options, unsigned type,
                    const char* caption);

    COrvixCore* m_core;
    std::vector<std::string> m_messages;
    MessageLog* m_outer;
};
