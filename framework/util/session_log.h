// The five session logs of a run (errors, command history, messages, stack dump, shell
// script): rotation to ".bak" at start, headers, size caps, element filters, and the
// scoped XML elements of the command log.
#pragma once
#include <cstdio>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "framework/util/message.h"
#include "framework/util/titles.h"

/// The log indexes, and the flags of a log element scope that go with one in bits 0-2.
enum SessionLogFlags : int {
    LOG_ERROR = 0,             ///< "errors.log"
    LOG_HIST = 1,              ///< "commands.xml"
    LOG_MSSG = 2,              ///< "messages.log"
    LOG_STACK = 3,             ///< "stack.xml"
    LOG_SHELL = 4,             ///< "commands.rsh"
    LOG_COUNT = 5,
    LOG_CLOSE_AT_END = 0x8,    ///< write "</element>" when the scope ends
    LOG_WRITE_NOTHING = 0x10,  ///< the scope stays empty
};

inline constexpr long long kLogDefaultMaxSize = 102400;

class CSessionLogs {
public:
    CSessionLogs();
    ~CSessionLogs();
    CSessionLogs(const CSessionLogs&) = delete;
    CSessionLogs& operator=(const CSessionLogs&) = delete;

    /// The owner's title table (settings, header titles) and message routine.
    void SetHost(const MessageHost* host);
    /// The header values that are not titles.
    void SetHeaderValues(const std::string& buildDate, const std::string& userName, const std::string& startTime);

    /// Rotates the previous run's logs to ".bak" in the session folder (a disk path) and opens
    /// the messages, error and command logs there; returns 1.
    int InitLogs(const std::string& sessionFolder, bool launchedByAutomation);

    /// Writes formatted text; returns the characters written, 0 when nothing was written.
    int Printf(int log, const char* format, ...) __attribute__((format(printf, 3, 4)));
    int Write(int log, const std::string& text);

    /// The log's path, a fresh temporary file when none is set yet; empty when none can be made.
    std::string Path(int log);
    /// Moves the log to its final path (what was written under a temporary path moves along).
    bool SetPath(int log, const std::string& path);
    /// Creates the file with its header unless it is open already.
    bool Open(int log);
    /// Closes the file (the command log ends its document first); true when one was closed.
    bool Close(int log);
    void CloseAll();
    /// The size cap in bytes from App.LogFiles.MaxSize.<log>, .DEFAULT, else 102400.
    long long MaxSize(int log) const;
    /// The deciding filter value of App.LogFiles.<log>[.<element>[.<name>]]; 0 when none.
    /// Kept until a title changes.
    int Filter(int log, const std::string& element, const std::string& name) const;
    /// Whether the filters let the element through (a scope's text need not be formatted
    /// when they do not).
    bool Passes(int log, const char* element, const char* name) const;

    static const char* Name(int log);
    bool IsOpen(int log) const;
    bool IsClosedForRun(int log) const;

private:
    friend class LogScope;
    struct Log {
        std::string path;
        FILE* file = nullptr;
        bool temporaryName = false;
        bool closedForRun = false;
    };
    static bool ValidIndex(int log) { return log >= 0 && log < LOG_COUNT; }
    /// Opens the log for a write when it is not open; false when it stays closed.
    bool EnsureOpen(int log);
    int WriteRaw(int log, const std::string& text);
    void WriteHeader(int log);
    void CheckSize(int log);
    std::string HeaderTitle(const char* key) const;
    int LookUpFilter(int log, const std::string& element, const std::string& name) const;
    long long LookUpMaxSize(int log) const;

    Log m_logs[LOG_COUNT];
    /// Any thread may log (the message routine is called from any): every use of a log
    /// holds this lock, taken again freely by the same thread.
    mutable std::recursive_mutex m_lock;
    const MessageHost* m_host = nullptr;
    std::string m_buildDate, m_userName, m_startTime;
    /// Filter values by log, element and name, read at m_filtersGeneration from m_filtersTitles.
    mutable std::unordered_map<std::string, int> m_filters;
    mutable uint64_t m_filtersGeneration = 0;
    mutable const CTitleTables* m_filtersTitles = nullptr;
    /// Size caps by log (bit n of m_maxSizesKnown: m_maxSizes[n] is read), kept as the filters are.
    mutable long long m_maxSizes[LOG_COUNT] = {};
    mutable unsigned m_maxSizesKnown = 0;
    mutable uint64_t m_maxSizesGeneration = 0;
    mutable const CTitleTables* m_maxSizesTitles = nullptr;
};

/// An XML element in a log, open for the lifetime of the scope: "<element name='...' "
/// followed by the formatted text, which ends with ">\n" (open) or "/>\n" (empty).
class LogScope {
public:
    LogScope(CSessionLogs* logs, int flags, const char* element, const char* name, const char* format, ...)
        __attribute__((format(printf, 6, 7)));
    ~LogScope();
    LogScope(const LogScope&) = delete;
    LogScope& operator=(const LogScope&) = delete;

    /// Characters written by the opening, -1 after a failure.
    int Written() const { return m_written; }

private:
    CSessionLogs* m_logs;
    int m_flags;
    int m_log;
    std::string m_element;
    bool m_wroteSomething = false;
    int m_written = 0;
};

/// Writes a closing text to the command log when the scope ends, if enabled.
class SessionLogScope {
public:
    SessionLogScope(CSessionLogs* logs, const char* closing, bool enabled)
        : m_logs(logs), m_closing(closing ? closing : ""), m_enabled(enabled) {}
    ~SessionLogScope();
    SessionLogScope(const SessionLogScope&) = delete;
    SessionLogScope& operator=(const SessionLogScope&) = delete;

private:
    CSessionLogs* m_logs;
    std::string m_closing;
    bool m_enabled;
};

/// The application's logs (those of the message routine's application host), or null.
CSessionLogs* AppLogs();
/// A text made safe for an attribute value of a log element (entity-encoded).
std::string LogAttrText(const std::string& text);
/// A text made safe inside an XML comment of a log (entity-encoded, no "--").
std::string LogCommentText(const std::string& text);

/// Whether the setting App.Engine.Logging is on: callers build engine trace texts only then.
bool EngineLogging();
/// Writes an app trace element named name, its opening tag ending in text, to the command
/// log of the application's logs; with engineLoggingOnly only while EngineLogging() is on.
void AppTrace(const char* name, const std::string& text, bool engineLoggingOnly);
/// Writes a line to the application's error log.
void AppLogError(const std::string& text);
