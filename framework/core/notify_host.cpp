// The headless host and the scripted test host of the notification callback.
#include "framework/core/notify_host.h"

#include <cstdio>
#include <deque>
#include <mutex>
#include <string>
#include <utility>

#include "framework/core/build_info.h"
#include "framework/core/orvix_core.h"
#include "framework/util/orvix_thread.h"
#include "framework/util/registry.h"

namespace {

/// The host's answer text of the calling thread, valid until its next answer.
const char* Answer(std::string text) {
    // The text moves into per-thread storage so that the returned pointer outlives this call; a
    // caller that needs it past the thread's next answer must copy it.
    std::string& answer = ThreadGetString("CEROVAN2App::OrvixNotificationCb");
    answer = std::move(text);
    return answer.c_str();
}

int AnswerMessageBox(const NotifyMessageBox* box) {
    const COrvixCore* core = OrvixCore();
    // Without a core the message is still written; only a core started by automation silences it.
    if (!box || (core && core->LaunchedByAutomation())) return 0;
    // The colon appears only after a non-empty caption: caption "Save" and text "Done" end the
    // line as "Save: Done", an empty caption leaves "Done" alone.
    std::fprintf(stderr, "Erovan2 message: %s%s%s\n", box->caption ? box->caption : "",
                 box->caption && *box->caption ? ": " : "", box->text ? box->text : "");
    return 0;
}

/// A yes-to-all question without a dialog: told as a message, answered 0, so nothing is overwritten.
int AnswerYesAllNo(const NotifyYesAllNo* question) {
    if (!question) return 0;
    const std::string text = std::string(question->text ? question->text : "") + "\n(not overwritten)";
    // The box only points into the local text, which lives until the call below has returned.
    const NotifyMessageBox box{text.c_str(), question->caption, 0};
    return AnswerMessageBox(&box);
}

// One lock guards both the answers still to give and the record of what was asked, and all threads
// share them.
struct ScriptedState {
    std::mutex lock;
    std::deque<int> answers;
    std::vector<CScriptedHost::Asked> asked;
};

ScriptedState& Scripted() {
    static ScriptedState state;
    return state;
}

}  // namespace

int HeadlessNotify(int code, void* data) {
    switch (code) {
    case NOTIFY_APP_NAME:
    case NOTIFY_MODULE_NAME: {
        auto* query = static_cast<NotifyText*>(data);
        if (!query) return 0;
        query->value = Answer(code == NOTIFY_APP_NAME ? "Erovan2" : BuildProgramName());
        return 1;
    }
    case NOTIFY_REGISTRY_GET: {
        auto* query = static_cast<NotifyText*>(data);
        // A read needs a name to look up, unlike the two name queries above, which only fill in
        // the value.
        if (!query || !query->name) return 0;
        query->value = Answer(RegistryReadStr(query->name));
        return 1;
    }
    case NOTIFY_REGISTRY_SET: {
        auto* request = static_cast<NotifyText*>(data);
        // A null value is written as an empty text, so removing an entry takes the delete code.
        return request && RegistryWriteStr(request->name, request->value ? request->value : "") ? 1 : 0;
    }
    case NOTIFY_REGISTRY_DELETE: {
        auto* request = static_cast<NotifyText*>(data);
        return request && RegistryDeleteStr(request->name) ? 1 : 0;
    }
    // Session events are acknowledged with 1 and otherwise ignored.
    case NOTIFY_SESSION_EVENT:
        return 1;
    case NOTIFY_MESSAGE_BOX:
        return AnswerMessageBox(static_cast<const NotifyMessageBox*>(data));
    case NOTIFY_YES_ALL_NO:
        return AnswerYesAllNo(static_cast<const NotifyYesAllNo*>(data));
    default:
        return 0;
    }
}

int CScriptedHost::Notify(int code, void* data) {
    // A question with null data also goes to the headless host, which answers 0; it is not
    // recorded and uses up no scripted answer.
    if ((code != NOTIFY_MESSAGE_BOX && code != NOTIFY_YES_ALL_NO) || !data) return HeadlessNotify(code, data);
    Asked asked;
    asked.code = code;
    if (code == NOTIFY_MESSAGE_BOX) {
        const auto* box = static_cast<const NotifyMessageBox*>(data);
        // The texts are copied because the caller's pointers need not last until a test reads the
        // record.
        asked.text = box->text ? box->text : "";
        asked.caption = box->caption ? box->caption : "";
        asked.type = box->type;
    } else {
        const auto* question = static_cast<const NotifyYesAllNo*>(data);
        asked.text = question->text ? question->text : "";
        asked.caption = question->caption ? question->caption : "";
        asked.noToAll = question->noToAll != 0;
    }
    ScriptedState& state = Scripted();
    std::lock_guard<std::mutex> hold(state.lock);
    state.asked.push_back(std::move(asked));
    // The question is recorded before this test, so an unanswered one still shows up. With only 6
    // queued, two questions return 6 and then 0.
    if (state.answers.empty()) return 0;
    int answer = state.answers.front();
    state.answers.pop_front();
    return answer;
}

void CScriptedHost::Reset() {
    ScriptedState& state = Scripted();
    std::lock_guard<std::mutex> hold(state.lock);
    // Unused answers go too, so that none is left over for the first question of the next test.
    state.answers.clear();
    state.asked.clear();
}

void CScriptedHost::QueueAnswer(int button) {
    ScriptedState& state = Scripted();
    std::lock_guard<std::mutex> hold(state.lock);
    state.answers.push_back(button);
}

const std::vector<CScriptedHost::Asked>& CScriptedHost::MessageBoxes() { return Scripted().asked; }
