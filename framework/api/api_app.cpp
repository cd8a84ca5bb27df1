// The application entries of the function API: start and stop of the core, the last-error
// text, the message hook, titles set from outside, per-thread states and the login name.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <algorithm>

#include "framework/api/api_frame.h"
#include "framework/api/orvix.h"
#include "framework/core/file_obj.h"
#include "framework/core/file_sys.h"
#include "framework/core/orvix_core.h"
#include "framework/core/preferences.h"
#include "framework/util/notify.h"
#include "framework/util/text_helpers.h"
#include "framework/util/titles.h"
#include "framework/util/location_text.h"
#include "framework/util/login_name.h"
#include "framework/util/orvix_thread.h"

namespace {

/// The core made by OrvixInit when no application made one. It is never destroyed by the
/// process's own teardown, whose order is not the core's: a client that ends without
/// OrvixExit has it closed by CloseAtExit instead.
COrvixCore*& ApiCore() {
    static COrvixCore* core = nullptr;
    return core;
}

/// At exit: closes the core a client left running, as OrvixExit would, while everything it
/// uses still lives. Registered once the core has started, so that it runs before the
/// destructors of what the start-up made.
void CloseAtExit() {
    COrvixCore* core = ApiCore();
    // Three conditions must hold: this API made the core, it is still the live one, and the client
    // has not closed it already.
    if (core && core == OrvixCore() && !core->IsClosed()) {
        // An exception leaving a handler registered with std::atexit would end the process through
        // std::terminate, so it is swallowed here.
        try {
            core->CloseOrvix();
        } catch (...) {
        }
    }
}

/// The live core, made and set up as an application would when there is none yet.
COrvixCore* LiveOrNewCore() {
    // A core made by an application is used as it is and not entered in ApiCore, so ApiDropCore
    // does not delete it.
    if (COrvixCore* core = OrvixCore()) return core;
    auto core = std::make_unique<COrvixCore>();
    // If the new object did not become the live core, the unique_ptr destroys it and whatever core
    // is live is returned instead.
    if (core.get() != OrvixCore()) return OrvixCore();
    core->SetVersionTitles();
    core->SetState(DLLSTATE_APPRUNNING);
    // Ownership passes to the static pointer only after the setup calls succeeded; if one of them
    // throws, the unique_ptr still frees the core.
    ApiCore() = core.release();
    return ApiCore();
}

}  // namespace

// Deletes just a core made by this API, and does nothing when there is none. Clearing the pointer
// keeps CloseAtExit from touching freed memory and lets a later start make a new core.
void ApiDropCore() {
    delete ApiCore();
    ApiCore() = nullptr;
}

namespace {

/// The argument words as one text for the log: blanks between them, a word that holds a
/// blank in double quotes.
std::string ArgumentsText(const std::vector<const char*>& words) {
    std::string text;
    for (const char* word : words) {
        // A null word is treated as an empty one. The words app and "a b" give the text app "a b",
        // with quotes around the second alone.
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
    // A closed core cannot be started again: closing does not delete it, so LiveOrNewCore still
    // finds it here and the call fails with a last error.
    if (core->IsClosed()) {
        ApiFail(entry, "OrvixExit() has already been called.");
        return nullptr;
    }
    // A repeated start returns the running core at once; its new arguments are neither stored nor
    // logged.
    if (core->HasState(DLLSTATE_INITORVIX)) return core;
    LogScope(&core->Logs(), LOG_HIST | LOG_CLOSE_AT_END, "user", entry, "args='%s'>\n", LogAttrText(text).c_str());
    core->SetArguments(text);
    // The words are borrowed from the caller and must stay in place during this call. A null
    // result means the start failed, and it is handed back as such.
    COrvixCore* started = core->Init(static_cast<int>(argv.size()), argv.data());
    // Registers the exit handler once per process, and just for a core this API made. The flag is
    // set from the result of std::atexit, so a failed registration is tried again at the next
    // start.
    static bool closesAtExit = false;
    if (started && core == ApiCore() && !closesAtExit) {
        // The sets of live handles are made on first use; made now, they outlive the handler.
        ApiLiveAttr(reinterpret_cast<const CAttr*>(&closesAtExit));
        // The flag's address serves as a non-null key that is no real handle. The answer is
        // ignored; the call matters for the set it brings into being.
        ApiLiveObj(reinterpret_cast<const CSubObj*>(&closesAtExit));
        closesAtExit = std::atexit(CloseAtExit) == 0;
    }
    // A client of the library has no application to open the start database: the start does.
    if (started && !started->FileSys().Db() && !started->StartDatabase().empty())
        started->FileSys().DBOpen("#DefaultDatabase");
    // The result of opening the database is not examined, so a core without an open database is
    // returned as a successful start.
    return started;
}

}  // namespace

extern "C" {

COrvixCore* OrvixInit(const char* arguments) {
    return ApiGuard<COrvixCore*>(
        "OrvixInit", nullptr,
        [&] {
            const std::vector<std::string> words = SplitArgumentWords(arguments);
            std::vector<const char*> argv;
            // These pointers refer to the strings in words, which stays unchanged and alive until
            // StartCore has returned.
            for (const std::string& word : words) argv.push_back(word.c_str());
            return StartCore("OrvixInit", arguments ? arguments : "", argv);
        },
        [&] { return std::string("exception for Args = '") + (arguments ? arguments : "") + "'."; });
}

COrvixCore* OrvixInitArgs(int argc, const char* const* argv) {
    // Shared by the call and by the exception text, each of which builds its own list. A null
    // array or a count of zero or less gives an empty list, so no argument is read.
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
            // Logged first, while the core's logs are still open.
            LogScope(&core->Logs(), LOG_HIST, "user", "OrvixExit", "/>\n");
            // Closes the core without deleting it. ApiCore keeps pointing at a core this API made,
            // and CloseAtExit skips it once it reports closed.
            return core->CloseOrvix();
        },
        ApiExceptionText);
}

int OrvixSetLastError(COrvixCore* core, const char* text) {
    return ApiGuard<int>(
        "OrvixSetLastError", 0,
        [&] {
            // A null core is accepted and stands for the live one; another pointer is compared and
            // refused without being followed.
            if (core && core != OrvixCore()) return 0;
            // Once the API is closed nothing is stored. The result then depends on the caller: 1
            // for a null core, 0 for a given one.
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
            // A mismatched core or a closed API gives null, while an open API without an error
            // gives the slot's text. No last error is set here, as that would overwrite the very
            // text being read.
            if ((core && core != OrvixCore()) || ApiClosed()) return nullptr;
            // Points into the slot itself and not to a copy, so the text holds until the slot is
            // next changed.
            return ApiLastErrorSlot().c_str();
        },
        ApiExceptionText);
}

int OrvixSetMessageCallback(COrvixCore* core, OrvixMessageCallback callback) {
    return ApiGuard<int>(
        "OrvixSetMessageCallback", -1,
        [&] {
            // Failure is -1 here, unlike the 0 used by the neighbouring entries; a hook that was
            // set gives 1.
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
            // Null and empty keys are told apart so that the last error names the exact mistake.
            // Both tests come before the key is examined or logged.
            if (!key) {
                ApiFail("OrvixSetTitle", "NULL key string.");
                return 0;
            }
            if (!*key) {
                ApiFail("OrvixSetTitle", "empty key string.");
                return 0;
            }
            // A secret is neither kept nor written to a log.
            if (TitleIsSecret(key)) {
                ApiFail("OrvixSetTitle", "a secret is never kept as a title.");
                return 0;
            }
            LogScope(&core->Logs(), LOG_HIST, "user", "OrvixSetTitle", "key='%s' text='%s' flags='%d'/>\n",
                     LogAttrText(key).c_str(), LogAttrText(text ? text : "").c_str(), flags);
            // A null text was shown as empty in the log line but reaches SetTitle as null.
            return core->Titles().SetTitle(key, text, flags);
        },
        [&] {
            // The exception text masks a secret as well, since that text would otherwise repeat
            // what the entry refused to log. The conditions nest: a secret key gives "(secret)",
            // otherwise the text is shown, or nothing when it is null.
            const std::string shown = key && TitleIsSecret(key) ? "(secret)" : text ? text : "";
            return "exception for key = '" + std::string(key ? key : "") + "' title = '" + shown + "' flags='" +
                   std::to_string(flags) + "'.";
        });
}

COrvixThread* OrvixThreadNew(COrvixThread* parent) {
    return ApiGuard<COrvixThread*>(
        "OrvixThreadNew", nullptr,
        [&]() -> COrvixThread* {
            COrvixThreadRegistry& registry = ThreadRegistry();
            // The registry looks the parent up before it is used, so a pointer it does not own
            // gives null. A null parent is allowed and passed on.
            if (parent && !registry.Owns(parent)) return nullptr;
            return registry.New(parent);
        },
        ApiExceptionText);
}

const char* UserGetActiveName(void) {
    return ApiGuard<const char*>(
        "UserGetActiveName", "",
        [] {
            // The slot belongs to the calling thread and is overwritten by its next call of this
            // entry.
            std::string& name = ThreadGetString("UserGetActiveName");
            name = LoginName();
            return name.c_str();
        },
        ApiExceptionText);
}

}  // extern "C"

namespace {

/// The lookups of OrvixGetTitle: the three maps, first line, missing keys reported, remote
/// prefixes removed.
constexpr int kGetTitleFlags = 0x62F;

// Copies the text into the thread's slot for the entry. A title stays valid while the same thread
// asks for a directory, but not after it asks for another title.
const char* Slot(const char* entry, const std::string& text) {
    std::string& slot = ThreadGetString(entry);
    slot = text;
    return slot.c_str();
}

/// A text the interface gives for a notification code; empty without one.
std::string InterfaceText(COrvixCore* core, int code) {
    NotifyText text;
    core->Notify(code, &text);
    // A null value becomes an empty text, so callers test just for empty. The copy is made while
    // the notification's structure still exists.
    return text.value ? text.value : "";
}

/// The open database's location; empty when none is open.
std::string DatabaseLocation(COrvixCore* core) {
    std::string location =
        core->FileSys().Db() ? LocationWithoutCredentials(core->FileSys().DatabaseLocation()) : std::string();
    // Each pair of backslashes becomes a single one, so that the search for the last separator
    // works on plain paths.
    StrReplace(location, "\\\\", "\\");
    return location;
}

/// The text of a property code; none for a text the interface does not give.
std::optional<std::string> PropertyText(COrvixCore* core, int code) {
    // Gives an empty text, not a missing one, when no database is open or the key has no value.
    // Codes 4 to 6 therefore reach the caller as "" and not as null.
    auto info = [&](const char* key) -> std::optional<std::string> {
        CDbSystem* db = core->FileSys().Db();
        const char* value = db ? DbSysGetInfo(db, key) : nullptr;
        return std::string(value ? value : "");
    };
    const std::string location = DatabaseLocation(core);
    // Splits the location for codes 8 and 9. For data\site.db the cut is 4, so code 8 gives
    // site.db and code 9 gives data. Without a separator code 8 gives the whole location and code
    // 9 an empty text.
    const size_t cut = location.find_last_of("\\/");
    switch (code) {
        case 1: {
            const std::string module = InterfaceText(core, NOTIFY_MODULE_NAME);
            // No module name means no answer, which the caller sees as null. A module whose path
            // cannot be found gives an empty text instead.
            if (module.empty()) return std::nullopt;
            const char* path = core->GetPath(("Binaries\\" + module + ".exe").c_str());
            return std::string(path ? path : "");
        }
        case 2: {
            const std::string name = InterfaceText(core, NOTIFY_APP_NAME);
            if (name.empty()) return std::nullopt;
            return name;
        }
        case 3: {
            const char* path = core->GetPath("Binaries");
            return std::string(path ? path : "");
        }
        case 4: return info("owner");
        case 5: return info("info");
        case 6: return info("date");
        case 7: return location;
        case 8: return cut == std::string::npos ? location : location.substr(cut + 1);
        case 9: return cut == std::string::npos ? std::string() : location.substr(0, cut);
        default: return std::nullopt;
    }
}

}  // namespace

extern "C" {

CFileSys* OrvixGetFiles(COrvixCore* core) {
    return ApiGuard<CFileSys*>(
        "OrvixGetFiles", nullptr,
        [&]() -> CFileSys* { return ApiCheckCore("OrvixGetFiles", core) ? &core->FileSys() : nullptr; },
        ApiExceptionText);
}

// Returns the same CFileSys as OrvixGetFiles. It belongs to the core, so the caller must not
// delete it or use it after the core is gone.
CFileSys* OrvixGetDatabase(COrvixCore* core) {
    return ApiGuard<CFileSys*>(
        "OrvixGetDatabase", nullptr,
        [&]() -> CFileSys* { return ApiCheckCore("OrvixGetDatabase", core) ? &core->FileSys() : nullptr; },
        ApiExceptionText);
}

void* OrvixGetStatusbar(COrvixCore* core) {
    // The status bar is the interface's: headless there is none, with no last error.
    return ApiGuard<void*>(
        "OrvixGetStatusbar", nullptr,
        [&]() -> void* { return ApiCheckCore("OrvixGetStatusbar", core) ? ApiHostStatusbar() : nullptr; },
        ApiExceptionText);
}

int OrvixGetScienceVersion(COrvixCore* core) {
    return ApiGuard<int>(
        "OrvixGetScienceVersion", 0,
        [&] {
            if (!ApiCheckCore("OrvixGetScienceVersion", core)) return 0;
            LogScope(&core->Logs(), LOG_HIST, "user", "OrvixGetScienceVersion", "/>\n");
            return core->ScienceVersion();
        },
        ApiExceptionText);
}

const char* OrvixGetDirectory(COrvixCore* core, const char* name) {
    return ApiGuard<const char*>(
        "OrvixGetDirectory", nullptr,
        [&]() -> const char* {
            if (!ApiCheckCore("OrvixGetDirectory", core, "Invalid Orvix app pointer.")) return nullptr;
            // A null name is looked up as an empty one.
            const char* path = core->GetPath(name ? name : "");
            return path ? Slot("OrvixGetDirectory", path) : nullptr;
        },
        ApiExceptionText);
}

const char* OrvixGetPropertyStr(COrvixCore* core, int code) {
    return ApiGuard<const char*>(
        "OrvixGetPropertyStr", nullptr,
        [&]() -> const char* {
            if (!ApiCheckCore("OrvixGetPropertyStr", core)) return nullptr;
            LogScope(&core->Logs(), LOG_HIST, "user", "OrvixGetPropertyStr", "type='%d'/>\n", code);
            // Tested after the log line, so a rejected code is on record too. An unknown code sets
            // a last error here, while a known code without an answer from the interface just
            // returns null.
            if (code < 1 || code > 9) {
                ApiFail("OrvixGetPropertyStr", "unknown property value.");
                return nullptr;
            }
            const std::optional<std::string> text = PropertyText(core, code);
            return text ? Slot("OrvixGetPropertyStr", *text) : nullptr;
        },
        [&] { return "exception for Property = '" + std::to_string(code) + "'."; });
}

const char* OrvixGetTitle(COrvixCore* core, const char* key) {
    return ApiGuard<const char*>(
        "OrvixGetTitle", nullptr,
        [&]() -> const char* {
            // The call is logged against the live core and before the handle is checked, so calls
            // with a bad or null handle are logged too.
            COrvixCore* live = OrvixCore();
            if (live)
                LogScope(&live->Logs(), LOG_HIST, "user", "OrvixGetTitle", "key='%s'/>\n",
                         LogAttrText(key ? key : "").c_str());
            // The comparison comes first, so a stale handle is not followed. A wrong or closed
            // core gives null with no last error set here.
            if (core && (core != live || core->IsClosed())) return nullptr;
            // Past this test the key is not null and the live core is open; core is either that
            // live core or null.
            if (!live || live->IsClosed() || !key) {
                if (!core) ApiFail("OrvixGetTitle", "NULL Orvix app pointer.");
                return nullptr;
            }
            std::string text = key;
            // Answered before the test for a null core further down, so this question also works
            // without a handle. The answers are string literals and use no slot.
            if (text.find(":#XML_FILE_COMPARE") != std::string::npos) {
                const int answer = live->Notify(NOTIFY_XML_COMPARE, const_cast<char*>(key));
                // Three results are told apart: 1 is "Yes", the no-value marker is "NaN" and
                // anything else is "No".
                return answer == 1 ? "Yes" : answer == kNoValueInt ? "NaN" : "No";
            }
            // For a key such as Depth:#ATTR_UNITS the name is Depth. Its unit in the current
            // template replaces the key, and that unit is then looked up as a title below. Without
            // a template the lookup is made with an empty key.
            if (const size_t units = text.find(":#ATTR_UNITS"); units != std::string::npos) {
                const std::string name = text.substr(0, units);
                CPreferences* preferences = live->CurrentTemplate();
                text = preferences ? preferences->GetParamUnit(name.c_str()) : std::string();
            }
            // Returns null without a last error, even for a null core, because it stands ahead of
            // the next test.
            if (text.rfind("UnitTestCanRun:", 0) == 0) return nullptr;
            if (!core) {
                ApiFail("OrvixGetTitle", "NULL Orvix app pointer.");
                return nullptr;
            }
            const char* title = core->Titles().Lookup(text.c_str(), kGetTitleFlags);
            return title ? Slot("OrvixGetTitle", title) : nullptr;
        },
        [&] { return "exception for key = '" + std::string(key ? key : "") + "'."; });
}

// Runs the plain entry inside the buffer helper, so its checks, log line and last error apply here
// as well. The two entries below work the same way.
void OrvixGetTitleF(char* buffer, int length, COrvixCore* core, const char* key) {
    ApiBufferEntry("OrvixGetTitleF", buffer, length, [&] { return OrvixGetTitle(core, key); },
                 "Key = '" + std::string(key ? key : "") + "'");
}

void OrvixGetPropertyStrF(char* buffer, int length, COrvixCore* core, int code) {
    ApiBufferEntry("OrvixGetPropertyStrF", buffer, length, [&] { return OrvixGetPropertyStr(core, code); },
                 "Property = " + std::to_string(code));
}

void OrvixGetDirectoryF(char* buffer, int length, COrvixCore* core, const char* name) {
    ApiBufferEntry("OrvixGetDirectoryF", buffer, length, [&] { return OrvixGetDirectory(core, name); },
                 "Name = '" + std::string(name ? name : "") + "'");
}

int OrvixFile_Listener(CFileObj* file, int action, void*, void*) {
    return ApiGuard<int>(
        "OrvixFile_Listener", 0,
        [&] {
            COrvixCore* core = OrvixCore();
            if (!file || !core) return 0;
            // The file system looks the pointer up before anything reads from the file, so an
            // unknown pointer is refused without being followed. The comma expression records the
            // error and then returns 0.
            if (!core->FileSys().IsRegistered(file)) return ApiFail("OrvixFile_Listener", "invalid file pointer."), 0;
            if (core->IsClosed()) return 0;
            if (!OrvixFileIsValid(file)) return ApiFail("OrvixFile_Listener", "invalid file pointer."), 0;
            if (file->ApiRefCount() <= 0) return ApiFail("OrvixFile_Listener", "invalid file reference count."), 0;
            // The accepted case returns 0 like the refused ones; the last error alone tells them
            // apart.
            return 0;
        },
        [&] { return "exception for File = 'NULL', Action = " + std::to_string(action); });
}

int OrvixObj_Listener(CSubObj* object, int action) {
    return ApiGuard<int>(
        "OrvixObj_Listener", 0,
        [&] {
            // Nothing is registered, and an object handle is never followed: there is no set
            // of live objects to look it up in.
            if (!object) return ApiFail("OrvixObj_Listener", "NULL object pointer."), 0;
            return 0;
        },
        [&] { return "exception for Obj = 'NULL', Action = " + std::to_string(action) + "."; });
}

int Orvix_Listener(int action, void* target, void* observer, void* handler) {
    return ApiGuard<int>(
        "Orvix_Listener", 0,
        [&] {
            // Actions up to 3 return before the arguments are checked, so null pointers set no
            // error for them.
            if (action <= 3) return 0;
            if (!target) return ApiFail("Orvix_Listener", "NULL target argument."), 0;
            if (!observer) return ApiFail("Orvix_Listener", "NULL observer argument."), 0;
            if (!handler) return ApiFail("Orvix_Listener", "NULL event handler."), 0;
            // A closed API ends the call here, after the argument checks but before either
            // listener is reached.
            if (ApiClosed()) return 0;
            // Actions 4 to 7 go to the file listener and 8 to 11 to the object listener, each
            // reduced to 0 to 3 by its low two bits: 6 becomes file action 2 and 9 becomes object
            // action 1. Higher actions do nothing and return 0.
            if (action <= 7) return OrvixFile_Listener(static_cast<CFileObj*>(target), action & 3, observer, handler);
            if (action <= 11) return OrvixObj_Listener(static_cast<CSubObj*>(target), action & 3);
            return 0;
        },
        [&] { return "exception for Action = " + std::to_string(action) + "."; });
}

}  // extern "C"
