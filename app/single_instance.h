// One running instance per user: an advisory lock on a lock file in the per-user runtime
// folder tells whether another instance runs (the lock dies with its process), and a Unix
// socket beside it carries the second start's request to raise the first one's window.
#pragma once
#include <string>

class CSingleInstance {
public:
    enum Outcome {
        FIRST,       ///< no other instance: the lock is held and the socket listens
        OTHER_RUNS,  ///< another instance holds the lock
        NO_PROBE,    ///< no probe is possible (see Problem): the start goes on alone
    };
    CSingleInstance() = default;
    ~CSingleInstance();
    CSingleInstance(const CSingleInstance&) = delete;
    CSingleInstance& operator=(const CSingleInstance&) = delete;

    /// The per-user runtime folder: $XDG_RUNTIME_DIR when it is set, a folder owned by the
    /// user and of mode 0700; else the fallback (the core's per-user temporary folder).
    static std::string RuntimeFolder(const std::string& fallback);
    /// Takes the lock in the folder and, when it is free, listens on the socket there. A
    /// socket file left behind is removed only by the start that holds the lock.
    Outcome Acquire(const std::string& folder);
    /// Why the last Acquire gave NO_PROBE; empty otherwise.
    const std::string& Problem() const { return m_problem; }
    const std::string& SocketPath() const { return m_socketPath; }

    /// Asks the instance that holds the lock to raise its window; true when it answered.
    bool AskOtherToRaise() const;
    /// The listening socket of FIRST, -1 otherwise: readable when a request waits.
    int ListenFd() const { return m_listen; }
    /// Takes one waiting request and answers it; true when it asked to raise the window.
    bool TakeRequest() const;

private:
    void Release();
    int m_lock = -1;
    int m_listen = -1;
    std::string m_socketPath;
    std::string m_problem;
};
