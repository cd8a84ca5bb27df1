// The session logs: temporary paths before the session folder is known, rotation and
// opening at start, headers, writes with the size cap, element filters and scopes.
#include "framework/util/session_log.h"

#include <unistd.h>

#include <cstdarg>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "framework/util/message.h"
#include "framework/util/text_helpers.h"
#include "framework/util/titles.h"
#include "framework/util/xml_codec.h"

namespace {

// Indexed by the LOG_ values 0 to 4, so the order must follow the enum. The names also go into the
// setting keys (App.LogFiles.MaxSize.LOG_HIST) and begin the temporary file names, so renaming one
// changes which settings are found.
const char* const kLogNames[LOG_COUNT] = {"LOG_ERROR", "LOG_HIST", "LOG_MSSG", "LOG_STACK", "LOG_SHELL"};

// Formats in two passes: the first only measures, the second fills a string of that length.
// Measuring uses up a va_list, hence the copy. An empty result and a formatting error both give an
// empty string.
std::string FormatV(const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length <= 0) return {};
    std::string text(static_cast<size_t>(length), '\0');
    // The extra byte is for the terminator, which lands on the string's own; without it the last
    // character would be cut off.
    std::vsnprintf(text.data(), text.size() + 1, format, args);
    return text;
}

// Moves a file, replacing the target and copying when a rename cannot cross file systems.
bool MoveReplacing(const std::string& from, const std::string& to) {
    std::error_code ec;
    std::filesystem::rename(from, to, ec);
    if (!ec) return true;
    ec.clear();
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) return false;
    // Failing to remove the source does not fail the move: the target is complete by then, and at
    // worst the old file stays behind.
    std::filesystem::remove(from, ec);
    return true;
}

std::string NowText() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

}  // namespace

CSessionLogs::CSessionLogs() = default;

CSessionLogs::~CSessionLogs() { CloseAll(); }

bool CSessionLogs::IsOpen(int log) const {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return ValidIndex(log) && m_logs[log].file;
}

bool CSessionLogs::IsClosedForRun(int log) const {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return ValidIndex(log) && m_logs[log].closedForRun;
}

const char* CSessionLogs::Name(int log) { return ValidIndex(log) ? kLogNames[log] : ""; }

// WriteHeader reads these values when a log is created, so they have to be set before that; a
// later change does not reach a header already written.
void CSessionLogs::SetHeaderValues(const std::string& buildDate, const std::string& userName,
                                   const std::string& startTime) {
    m_buildDate = buildDate;
    m_userName = userName;
    m_startTime = startTime;
}

std::string CSessionLogs::Path(int log) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (!ValidIndex(log)) return {};
    Log& entry = m_logs[log];
    if (!entry.path.empty()) return entry.path;
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + kLogNames[log] + "XXXXXX";
    // mkstemp creates the file and puts the real name in place of the six X, so the pattern is the
    // path afterwards. The descriptor is closed but the empty file stays and keeps the name taken;
    // Open reopens it by path.
    int fd = mkstemp(pattern.data());
    if (fd < 0) return {};
    close(fd);
    entry.path = pattern;
    entry.temporaryName = true;
    return entry.path;
}

// A log already open under its final path is refused. One with a temporary file has that file
// moved, and one without simply records the path for a later Open.
bool CSessionLogs::SetPath(int log, const std::string& path) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (!ValidIndex(log) || path.empty()) return false;
    Log& entry = m_logs[log];
    if (entry.file && !entry.temporaryName) return false;
    if (StrEqualNoCase(entry.path, path)) return true;
    // Only a temporary file can still be open here. It is closed before the move because, when the
    // move falls back to copying, the old handle would go on writing to the file left behind.
    if (entry.file) {
        std::fclose(entry.file);
        entry.file = nullptr;
    }
    if (entry.temporaryName) {
        if (!MoveReplacing(entry.path, path)) return false;
        entry.temporaryName = false;
        entry.path = path;
        // A log that reached its size cap still gets its file moved to the session folder, but is
        // not opened again.
        if (entry.closedForRun) return true;
        // What was logged before the session folder was known stays at the top.
        entry.file = std::fopen(path.c_str(), "a");
        if (!entry.file) entry.path.clear();
        return true;
    }
    entry.path = path;
    return true;
}

bool CSessionLogs::Open(int log) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (!ValidIndex(log) || m_logs[log].closedForRun) return false;
    std::string path = Path(log);
    if (path.empty()) return false;
    Log& entry = m_logs[log];
    if (entry.file) return true;
    // Mode "w" empties an existing file, which is why InitLogs moves the previous run's files to
    // ".bak" before opening.
    entry.file = std::fopen(path.c_str(), "w");
    if (!entry.file) {
        if (m_host) TitlesMessageBox(*m_host, {"ERR_FILE_CREATE", path.c_str(), nullptr, MSG_ONCE_PER_ARGS, 0, nullptr});
        return false;
    }
    // The stack and shell logs have no header and give false here although their file is now open;
    // EnsureOpen therefore looks at the file and not at this result.
    if (log > LOG_MSSG) return false;
    WriteHeader(log);
    return true;
}

// Without a host, or when the look-up gives null, the text is empty, so the header is still
// written with that value blank.
std::string CSessionLogs::HeaderTitle(const char* key) const {
    if (!m_host || !m_host->titles) return {};
    const char* text = m_host->titles->Lookup(
        key, TITLE_ALL_MAPS | TITLE_NO_REPORT | TITLE_NO_TAIL_FALLBACK | TITLE_EMPTY_IF_MISSING);
    return text ? text : "";
}

// Runs inside Open, with the file already set, and writes through WriteRaw so that the size check
// cannot close the log while it is being opened. For the command log it also opens the commands
// element, which Close ends.
void CSessionLogs::WriteHeader(int log) {
    const std::string app = HeaderTitle("#APPNAME"), appVersion = HeaderTitle("#APPVERSION");
    const std::string core = HeaderTitle("#ORVIXNAME"), coreVersion = HeaderTitle("#ORVIXVERSION");
    if (log == LOG_HIST) {
        // These values stand inside XML comments, where "--" is not allowed; the plain text logs
        // below take them unchanged.
        auto c = [](const std::string& text) { return LogCommentText(text); };
        WriteRaw(log, "<?xml version='1.0'?>\n\n<!-- Erovan2 Command Log -->\n<!-- App:  " + c(app) + " " +
                          c(appVersion) + " -->\n<!-- Core: " + c(core) + " " + c(coreVersion) + " -->\n<!-- Date: " +
                          c(m_buildDate) + " -->\n<!-- User: " + c(m_userName) + " -->\n<!-- Time: " +
                          c(m_startTime) +
                          " -->\n<!DOCTYPE commands\n[\n <!ENTITY und '&#x5F;'><!-- '_' -->\n"
                          " <!ENTITY per '&#x25;'><!-- '%' -->\n] >\n\n<commands>\n");
        return;
    }
    const char* kind = log == LOG_ERROR ? "Error" : "Message";
    WriteRaw(log, std::string("Erovan2 ") + kind + " Log\nApp:  " + app + " " + appVersion + " Log\nCore: " + core +
                      " " + coreVersion + "\nDate: " + m_buildDate + "\nUser: " + m_userName + "\nTime: " +
                      m_startTime + "\n\n\n");
}

// The bare write: it neither opens the log, nor applies the cap, nor checks the index, so callers
// must pass a valid one. A log that is not open gives 0.
int CSessionLogs::WriteRaw(int log, const std::string& text) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    FILE* file = m_logs[log].file;
    if (!file) return 0;
    size_t written = std::fwrite(text.data(), 1, text.size(), file);
    // Flushed after each write, so that what was logged has left the program's buffer if the run
    // ends abruptly.
    std::fflush(file);
    return static_cast<int>(written);
}

bool CSessionLogs::EnsureOpen(int log) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (!ValidIndex(log) || m_logs[log].closedForRun) return false;
    if (!m_logs[log].file) Open(log);
    return m_logs[log].file != nullptr;
}

// The cap is checked after the text is written whole, so a log can pass it by its last write. With
// a cap of 102400, 50 bytes added at 102390 bring it to 102440; they are kept, and then the log is
// closed.
int CSessionLogs::Write(int log, const std::string& text) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (!EnsureOpen(log)) return 0;
    int written = WriteRaw(log, text);
    CheckSize(log);
    return written;
}

int CSessionLogs::Printf(int log, const char* format, ...) {
    if (!format) return 0;
    va_list args;
    va_start(args, format);
    std::string text = FormatV(format, args);
    va_end(args);
    return Write(log, text);
}

void CSessionLogs::CheckSize(int log) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    Log& entry = m_logs[log];
    // The stack log holds one dump, written whole and replaced by the next: it has no cap.
    if (!entry.file || log == LOG_STACK) return;
    long position = std::ftell(entry.file);
    if (position <= MaxSize(log)) return;
    // WriteRaw and not Write: Write would check the size again, find it still too large and
    // recurse without end.
    WriteRaw(log, "\n<!-- PANIC: closing logfile that has grown too large. (" + std::to_string(position) +
                      " bytes, " + NowText() + ") -->");
    Close(log);
    // From now on Open and EnsureOpen refuse this log. Without the flag the next write would
    // reopen the file with "w" and erase everything logged so far.
    entry.closedForRun = true;
}

long long CSessionLogs::MaxSize(int log) const {
    if (!m_host || !m_host->titles) return kLogDefaultMaxSize;
    // An index outside the logs has no slot in the cache, so its limit is looked up directly.
    if (!ValidIndex(log)) return LookUpMaxSize(log);
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    const uint64_t generation = TitlesGeneration();
    // The known sizes hold for one title generation and one title table; when either differs, all
    // are dropped and read again on demand. This matters because the limit is asked for after each
    // ordinary write.
    if (generation != m_maxSizesGeneration || m_host->titles != m_maxSizesTitles) {
        m_maxSizesKnown = 0;
        m_maxSizesGeneration = generation;
        m_maxSizesTitles = m_host->titles;
    }
    const unsigned bit = 1u << log;
    if (m_maxSizesKnown & bit) return m_maxSizes[log];
    const long long size = LookUpMaxSize(log);
    // As for the filters: kept only while the look-up changed no title.
    if (TitlesGeneration() == generation) {
        m_maxSizes[log] = size;
        m_maxSizesKnown |= bit;
    }
    return size;
}

// Tries the log's own key, then DEFAULT, then the built-in 102400. With "-1" for LOG_HIST and
// "500000" for DEFAULT the limit is 500000. Zero is a valid limit and closes the log after its
// first text.
long long CSessionLogs::LookUpMaxSize(int log) const {
    // A missing, "NaN" or negative setting gives no usable limit: the next one decides.
    for (std::string key :
         {std::string("App.LogFiles.MaxSize.") + Name(log), std::string("App.LogFiles.MaxSize.DEFAULT")}) {
        const char* text = m_host->titles->Lookup(key.c_str(), TITLE_SETTING);
        if (!text || !*text || std::string_view(text) == "NaN") continue;
        // A value beyond what a size can hold is no limit at all.
        double value = TextToDoubleOrInfinity(text);
        // Tested before the cast, since converting a double beyond the range of long long (about
        // 9.22e18) is undefined.
        if (value >= 9.2e18) return LLONG_MAX;
        if (value >= 0) return static_cast<long long>(value);
    }
    return kLogDefaultMaxSize;
}

// Keeps the pointer, so the host must outlive its use here. Null is allowed: sizes then take the
// default and no filter applies. The caches are emptied because their values came from the
// previous host's titles.
void CSessionLogs::SetHost(const MessageHost* host) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_host = host;
    m_filters.clear();
    m_maxSizesKnown = 0;
}

int CSessionLogs::Filter(int log, const std::string& element, const std::string& name) const {
    if (!m_host || !m_host->titles) return 0;
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    uint64_t generation = TitlesGeneration();
    if (generation != m_filtersGeneration || m_host->titles != m_filtersTitles) {
        m_filters.clear();
        m_filtersGeneration = generation;
        m_filtersTitles = m_host->titles;
    }
    std::string key = std::to_string(log);
    // Zero bytes separate the parts, so that element "ab" with name "c" and element "a" with name
    // "bc" get different keys.
    key.append(1, '\0').append(element).append(1, '\0').append(name);
    auto found = m_filters.find(key);
    if (found != m_filters.end()) return found->second;
    int filter = LookUpFilter(log, element, name);
    // The look-up may itself store a title; the value is only kept while nothing else changed.
    if (TitlesGeneration() == generation) m_filters.emplace(std::move(key), filter);
    return filter;
}

// Only the values 1 and 2 hold an element back; 0, which also stands for no setting, and other
// values let it through.
bool CSessionLogs::Passes(int log, const char* element, const char* name) const {
    if (!ValidIndex(log)) return false;
    int filter = Filter(log, element ? element : "", name ? name : "");
    return filter != 1 && filter != 2;
}

// Goes from the general key to the specific one and stops at the first that is set. With LOG_HIST
// set to 1, a setting for LOG_HIST.app is not read; a "0" on the log's key decides just as well.
int CSessionLogs::LookUpFilter(int log, const std::string& element, const std::string& name) const {
    std::string key = std::string("App.LogFiles.") + Name(log);
    std::string keys[3] = {key, key + "." + element, key + "." + element + "." + name};
    // A name counts only together with an element: without one, just the log's own key is tried.
    int count = element.empty() ? 1 : (name.empty() ? 2 : 3);
    for (int i = 0; i < count; ++i) {
        const char* text = m_host->titles->Lookup(keys[i].c_str(), TITLE_SETTING);
        if (text && *text && std::string_view(text) != "NaN") return static_cast<int>(TextToDouble(text));
    }
    return 0;
}

bool CSessionLogs::Close(int log) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (!ValidIndex(log) || !m_logs[log].file) return false;
    // Written raw because CheckSize calls Close on a log over its cap; going through Write would
    // lead back here while the file is still open.
    if (log == LOG_HIST) WriteRaw(log, "\n</commands>\n");
    std::fclose(m_logs[log].file);
    m_logs[log].file = nullptr;
    return true;
}

void CSessionLogs::CloseAll() {
    for (int log = 0; log < LOG_COUNT; ++log) Close(log);
}

// Rotates all five files before opening any. SetPath then brings along what was logged under a
// temporary name and leaves that log open, so the Open after it adds no second header; otherwise
// Open creates the file.
int CSessionLogs::InitLogs(const std::string& sessionFolder, bool launchedByAutomation) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    const char* files[LOG_COUNT] = {"errors.log", "commands.xml", "messages.log", "stack.xml", "commands.rsh"};
    for (int log : {LOG_MSSG, LOG_ERROR, LOG_HIST, LOG_STACK, LOG_SHELL}) {
        std::string path = sessionFolder + "/" + files[log];
        std::error_code ec;
        // Removed even when there is no current file to rotate, so a ".bak" is from the latest
        // rotation and not from an older run.
        std::filesystem::remove(path + ".bak", ec);
        if (std::filesystem::exists(path, ec)) MoveReplacing(path, path + ".bak");
    }
    for (int log : {LOG_MSSG, LOG_ERROR, LOG_HIST}) {
        SetPath(log, sessionFolder + "/" + files[log]);
        Open(log);
    }
    Printf(LOG_HIST, "<!-- Application started by %s. -->\n", launchedByAutomation ? "Automation" : "user");
    // These two only get their path: their files are created by the first write, unless a
    // temporary file already exists and is moved here.
    SetPath(LOG_STACK, sessionFolder + "/" + files[LOG_STACK]);
    SetPath(LOG_SHELL, sessionFolder + "/" + files[LOG_SHELL]);
    return 1;
}

// The low three bits of the flags choose the log: 9 is LOG_HIST with LOG_CLOSE_AT_END. They can
// also hold 5 to 7, hence the check against LOG_COUNT. Exceptions end here with a count of -1, so
// logging does not disturb the caller's work.
LogScope::LogScope(CSessionLogs* logs, int flags, const char* element, const char* name, const char* format, ...)
    : m_logs(logs), m_flags(flags), m_log(flags & 7), m_element(element ? element : "") {
    if (!logs || (flags & LOG_WRITE_NOTHING) || m_log >= LOG_COUNT || m_element.empty()) return;
    try {
        // Held from the filter to the size check, so no other thread can close the log between
        // EnsureOpen and the write.
        std::lock_guard<std::recursive_mutex> guard(logs->m_lock);
        if (!logs->Passes(m_log, m_element.c_str(), name)) return;
        if (!logs->EnsureOpen(m_log)) return;
        std::string text = "<" + m_element + " ";
        if (name && *name) text += "name='" + LogAttrText(name) + "' ";
        if (format) {
            va_list args;
            va_start(args, format);
            text += FormatV(format, args);
            va_end(args);
        }
        m_written = logs->WriteRaw(m_log, text);
        logs->CheckSize(m_log);
        m_wroteSomething = m_written > 0;
    } catch (...) {
        m_written = -1;
    }
}

// The end tag is written only if the opening was, so a filtered element leaves no stray tag. If
// the log has reached its cap meanwhile, Write drops it.
LogScope::~LogScope() {
    if (m_wroteSomething && (m_flags & LOG_CLOSE_AT_END)) m_logs->Write(m_log, "</" + m_element + ">\n");
}

SessionLogScope::~SessionLogScope() {
    // Passed through "%s" so that a percent sign in the closing text is not read as a format.
    if (m_enabled && m_logs) m_logs->Printf(LOG_HIST, "%s", m_closing.c_str());
}

CSessionLogs* AppLogs() {
    const MessageHost* host = MessageAppHost();
    return host ? host->logs : nullptr;
}

std::string LogAttrText(const std::string& text) {
    std::string result;
    const char* encoded = XMLEncodeInto(text.c_str(), &result, XML_CODEC_OBJECT);
    return encoded ? encoded : "";
}

std::string LogCommentText(const std::string& text) {
    std::string result = LogAttrText(text);
    // Replaced after the encoding, so that the "&" of the new entity is not itself encoded: "a--b"
    // becomes "a-&#x2D;b".
    StrReplace(result, "--", "-&#x2D;");
    return result;
}

bool EngineLogging() {
    return TextToInt(AppTitle("App.Engine.Logging", TITLE_SETTING)) != 0;
}

// The scope adds only the end tag, so the text must itself finish the opening tag with ">". When
// engine logging is required but off, LOG_WRITE_NOTHING suppresses both tags.
void AppTrace(const char* name, const std::string& text, bool engineLoggingOnly) {
    CSessionLogs* logs = AppLogs();
    if (!logs) return;
    int flags = LOG_HIST | LOG_CLOSE_AT_END;
    if (engineLoggingOnly && !EngineLogging()) flags |= LOG_WRITE_NOTHING;
    LogScope scope(logs, flags, "app", name, "%s", text.c_str());
}

// The text is written as it is, so the caller supplies the line end.
void AppLogError(const std::string& text) {
    if (CSessionLogs* logs = AppLogs()) logs->Write(LOG_ERROR, text);
}
