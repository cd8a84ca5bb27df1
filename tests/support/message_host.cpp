// Test support: the wired title table, logs and message host.
#include "tests/support/message_host.h"

#include <filesystem>

#include "tests/support/test_env.h"

namespace testenv {

// Wires a title table, logs and a message host together and installs the host until destruction.
// Message boxes arrive through a plain callback function that has no instance at hand, so records
// and answers are static.
std::vector<std::string> TextHost::shown;
std::vector<int> TextHost::answers;
std::string TextHost::lastError;

namespace {

int ScriptedNotify(int code, void* data) {
    // Other codes are not recorded and use up no scripted answer.
    if (code != NOTIFY_MESSAGE_BOX) return 0;
    TextHost::shown.push_back(TextHost::Describe(data));
    if (TextHost::answers.empty()) return 0;
    int answer = TextHost::answers.front();
    TextHost::answers.erase(TextHost::answers.begin());
    return answer;
}

void RecordLastError(const char* text) { TextHost::lastError = text ? text : ""; }

}  // namespace

TextHost::TextHost(const std::string& folderName) {
    folder = MakeDir(folderName);
    sessionFolder = MakeDir(folderName + "/Session");
    textFolder = MakeDir(folderName + "/Text/en");
    host.titles = &titles;
    host.logs = &logs;
    host.notify = ScriptedNotify;
    host.setLastError = RecordLastError;
    titles.SetHost(&host);
    logs.SetHost(&host);
    MessageSetAppHost(&host);
    shown.clear();
    answers.clear();
    lastError.clear();
}

TextHost::~TextHost() {
    // Members go in reverse order, the host before the logs, so the logs are closed here while
    // their host still exists.
    logs.CloseAll();
    MessageSetAppHost(nullptr);
}

std::string TextHost::Describe(const void* data) {
    const auto* box = static_cast<const NotifyMessageBox*>(data);
    // The literals are split after 0xFF because a hex escape takes every hex digit that follows:
    // "\xFFcaption" would swallow the "ca".
    return std::string("text=") + box->text + "\xFF" + "caption=" + box->caption + "\xFF" + "flags=" +
           std::to_string(box->type);
}

std::string TextHost::SessionFile(const std::string& name) const { return sessionFolder + "/" + name; }

std::string TextHost::ReadSessionFile(const std::string& name) const { return ReadFile(SessionFile(name)); }

}  // namespace testenv
