// The message capture of the tests: a message host whose hook records and answers.
#include "tests/support/message_capture.h"

namespace testenv {

// Puts a recording message host in place on construction and puts the earlier one back on
// destruction. The hook captures nothing and works on the static lists, so a nested capture shares
// them with the outer one.
std::vector<MessageCapture::Asked> MessageCapture::asked;
std::vector<int> MessageCapture::answers;

MessageCapture::MessageCapture() : m_previous(MessageAppHost()) {
    // Answers must be scripted after construction, since this drops those set before.
    asked.clear();
    answers.clear();
    m_host.hook = [](const char* text, const char* arg1, const char* arg2, int options, unsigned type,
                     const char*) {
        asked.push_back({text ? text : "", arg1 ? arg1 : "", arg2 ? arg2 : "", options, type});
        if (answers.empty()) return 0;
        int answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    };
    MessageSetAppHost(&m_host);
}

MessageCapture::~MessageCapture() { MessageSetAppHost(m_previous); }

std::vector<std::string> MessageCapture::Keys() {
    std::vector<std::string> keys;
    for (const Asked& a : asked) keys.push_back(a.text);
    return keys;
}

}  // namespace testenv
