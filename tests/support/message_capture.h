// Test support: takes every message of the message routine while it lives, with scripted answers.
#pragma once
#include <string>
#include <vector>

#include "framework/util/message.h"

namespace testenv {

/// Takes every message of the message routine while it lives: what was asked, and the
/// answers given in turn (0 when none are left).
class MessageCapture {
public:
    MessageCapture();
    ~MessageCapture();
    struct Asked {
        std::string text, arg1, arg2;
        int options;
        unsigned type;
    };
    static std::vector<Asked> asked;
    static std::vector<int> answers;
    /// The keys asked, in order.
    static std::vector<std::string> Keys();

private:
    MessageHost m_host;
    MessageHost* m_previous;
};

}  // namespace testenv
