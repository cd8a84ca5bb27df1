// The application entries of the function API: start and stop of the core, the last-error
// text, the message hook, titles set from outside, per-thread states and the login name.
#include <memory>

#include "framework/api/api_frame.h"
#include "framework/api/orvix.h"
#include "framework/core/orvix_core.h"
#include "framework/util/login_name.h"
#include "framework/util/orvix_thread.h"

namespace {

/// The core made by OrvixInit when no application made one; it lives until the process ends.
std::unique_ptr<COrvixCore> g_apiCore;

/// The live core, made and set up as an application would when there is none yet.
COrvixCore* LiveOrNewCore() {
    if (COrvixCore* core = OrvixCore()) return core;
    auto core = std::make_unique<COrvixCore>();
    if (core.get() != OrvixCore()) return OrvixCore();
    core->SetVersionTitles();
    core->SetState(DLLSTATE_APPRUNNING);
    g_apiCore = std::move(core);
    return g_apiCore.get();
}

}  // namespace

void ApiDropCore() { g_apiCore.reset(); }

namespace {

/// The argument words as one text for the log: blanks between them, a word that holds a
/// blank in double quotes.
std::string ArgumentsText(const std::vector<const char*>& words) {
    std::string text;
    for (const char* word : words) {
        const std::string value = word ? word : "";
        if (!text.empty()) text += ' ';
        text += value.find_first_of(" \t") == std::string::npos ? value : "\"" + value + "\"";
    }
    return text;
}

/// Starts the live core with argument words (the program path, then switches); `text` is
/// how the caller gave them, kept and logged.
COrvixCore* StartCore(const char* entry, const std::string& text, const std::vector<const char*>& argv) {
    COrvixCore* core = LiveOrNewCore();
    if (core->IsClosed()) {
        ApiFail(entry, "OrvixExit() has already been called.");
        return nullptr;
    }
    if (core->HasState(DLLSTATE_INITORVIX)) return core;
    LogScope(&core->Logs(), LOG_HIST | LOG_CLOSE_AT_END, "user", entry, "args='%s'>\n", LogAttrText(text).c_str());
    core->SetArguments(text);
    return core->Init(static_cast<int>(argv.size()), argv.data());
}

}  // namespace

extern "C" {

COrvixCore* OrvixInit(const char* arguments) {
    return ApiGuard<COrvixCore*>(
        "OrvixInit", nullptr,
        [&] {
            const std::vector<std::string> words = SplitArgumentWords(arguments);
            std::vector<const char*> argv;
            for (const std::string& word : words) argv.push_back(word.c_str());
            return StartCore("OrvixInit", arguments ? arguments : "", argv);
        },
        [&] { return std::string("exception for Args = '") + (arguments ? arguments : "") + "'."; });
}

COrvixCore* OrvixInitArgs(int argc, const char* const* argv) {
    auto words = [&] {
        return argc > 0 && argv ? std::vector<const char*>(argv, argv + argc) : std::vector<const char*>();
    };
    return ApiGuard<COrvixCore*>(
        "OrvixInitArgs", nullptr, [&] { return StartCore("OrvixInitArgs", ArgumentsText(words()), words()); },
        [&] { return "exception for Args = '" + ArgumentsText(words()) + "'."; });
}

int OrvixExit(COrvixCore* core) {
    return ApiGuard<int>(
        "OrvixExit", 0,
        [&] {
            if (!ApiCheckCore("OrvixExit", core)) return 0;
            LogScope(&core->Logs(), LOG_HIST, "user", "OrvixExit", "/>\n");
            return core->CloseOrvix();
        },
        ApiExceptionText);
}

int OrvixSetLastError(COrvixCore* core, const char* text) {
    return ApiGuard<int>(
        "OrvixSetLastError", 0,
        [&] {
            if (core && core != OrvixCore()) return 0;
            if (ApiClosed()) return core ? 0 : 1;
            LastErrorChange(text);
            return 1;
        },
        ApiExceptionText);
}

const char* OrvixGetLastError(COrvixCore* core) {
    return ApiGuard<const char*>(
        "OrvixGetLastError", nullptr,
        [&]() -> const char* {
            if ((core && core != OrvixCore()) || ApiClosed()) return nullptr;
            return ApiLastErrorSlot().c_str();
        },
        ApiExceptionText);
}

int OrvixSetMessageCallback(COrvixCore* core, OrvixMessageCallback callback) {
    return ApiGuard<int>(
        "OrvixSetMessageCallback", -1,
        [&] {
            if (!ApiCheckCore("OrvixSetMessageCallback", core, "invalid Orvix pointer.")) return -1;
            core->SetMessageHook(callback);
            return 1;
        },
        ApiExceptionText);
}

int OrvixSetTitle(COrvixCore* core, const char* key, const char* text, int flags) {
    return ApiGuard<int>(
        "OrvixSetTitle", 0,
        [&] {
            if (!ApiCheckCore("OrvixSetTitle", core)) return 0;
            // A secret setting is never written to a log.
            const int logFlags = TitleIsSecret(key) ? LOG_WRITE_NOTHING : 0;
            LogScope(&core->Logs(), LOG_HIST | logFlags, "user", "OrvixSetTitle", "key='%s' text='%s' flags='%d'/>\n",
                     LogAttrText(key ? key : "").c_str(), LogAttrText(text ? text : "").c_str(), flags);
            return core->Titles().SetTitle(key, text, flags);
        },
        ApiExceptionText);
}

COrvixThread* OrvixThreadNew(COrvixThread* parent) {
    return ApiGuard<COrvixThread*>(
        "OrvixThreadNew", nullptr,
        [&]() -> COrvixThread* {
            COrvixThreadRegistry& registry = ThreadRegistry();
            if (parent && !registry.Owns(parent)) return nullptr;
            return registry.New(parent);
        },
        ApiExceptionText);
}

const char* UserGetActiveName(void) {
    return ApiGuard<const char*>(
        "UserGetActiveName", "",
        [] {
            std::string& name = ThreadGetString("UserGetActiveName");
            name = LoginName();
            return name.c_str();
        },
        ApiExceptionText);
}

}  // extern "C"
