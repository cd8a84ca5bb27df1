// Per-thread state: each thread that calls into the framework gets a COrvixThread with
// named ints, pointers and strings, where functions keep the texts they hand out until
// their next call on that thread. COrvixThreadRegistry maps threads to their states; the
// core owns one, and a process-wide one serves until a core installs its own.
#pragma once
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

class COrvixCore;
class CCoreSession;

/// The name check a name dialog applies to the typed text.
typedef int (*NameValidateFn)(const char* text, unsigned mode);

class COrvixThread {
public:
    /// A state for the calling thread.
    COrvixThread(COrvixCore* core, CCoreSession* session);
    COrvixThread(const COrvixThread&) = delete;
    COrvixThread& operator=(const COrvixThread&) = delete;

    COrvixCore* GetCore() const { return m_core; }
    /// The folder resolver of this thread.
    CCoreSession* GetSession() const { return m_session; }
    std::thread::id GetThreadId() const { return m_threadId; }

    /// Named slots, created empty, 0 or null on first use; a null name is the empty name.
    std::string& GetString(const char* name);
    int& GetInt(const char* name);
    void*& GetPointer(const char* name);
    /// The scratch text of the number conversions.
    std::string& NumberText() { return m_numberText; }

    /// The access rules of this thread: the super-user switch (0 off) turns the read and
    /// write checks off; the administrator profile (empty: the active profile) and the
    /// administrator user name (empty: the logged-on user) say whose rights are tested.
    int accessSuper = 0;
    std::string accessAdmin;
    std::string adminUserName;

private:
    COrvixCore* m_core;
    CCoreSession* m_session;
    std::thread::id m_threadId;
    std::unordered_map<std::string, int> m_ints;
    std::unordered_map<std::string, void*> m_pointers;
    std::unordered_map<std::string, std::string> m_strings;
    std::string m_numberText;
};

class COrvixThreadRegistry {
public:
    COrvixThreadRegistry();
    /// Deletes every state; an installed registry is uninstalled first.
    ~COrvixThreadRegistry();
    COrvixThreadRegistry(const COrvixThreadRegistry&) = delete;
    COrvixThreadRegistry& operator=(const COrvixThreadRegistry&) = delete;

    /// The core and session that new states get.
    void SetOwner(COrvixCore* core, CCoreSession* session);
    /// Once closed, no state is handed out (the core has closed).
    void SetClosed(bool closed);
    bool IsClosed() const;

    /// The calling thread's state, created and registered on first use; null once closed.
    COrvixThread* Current();
    /// A new state for the calling thread with the parent's session (the owner's when the
    /// parent is null), replacing the thread's entry; null once closed.
    COrvixThread* New(const COrvixThread* parent);
    /// Number of threads with a state.
    size_t Count() const;
    /// True when the pointer is a state this registry made (it is never read).
    bool Owns(const COrvixThread* state) const;

private:
    COrvixThread* Register(std::unique_ptr<COrvixThread> state);

    mutable std::mutex m_lock;
    /// States by a number each thread draws once and no later thread gets again (a thread
    /// id is reused once its thread has ended).
    std::map<uint64_t, COrvixThread*> m_byThread;
    std::vector<std::unique_ptr<COrvixThread>> m_states;  ///< also replaced ones, so no reference dangles
    COrvixCore* m_core = nullptr;
    CCoreSession* m_session = nullptr;
    std::atomic<bool> m_closed{false};
    uint64_t m_serial;  ///< unique per registry: tells a thread's cached state is still this one's
};

/// Makes registry the one the thread functions use; null goes back to the process-wide one.
void ThreadRegistryInstall(COrvixThreadRegistry* registry);
/// The registry in use.
COrvixThreadRegistry& ThreadRegistry();

/// The calling thread's state; null once the core is closed.
COrvixThread* OrvixThreadCurrent();
/// The calling thread's named slots. Once the core is closed: a shared empty string, 0, null.
std::string& ThreadGetString(const char* name);
int& ThreadGetInt(const char* name);
void*& ThreadGetPointer(const char* name);
/// Sets the name check of the next name dialog on this thread; nothing once closed.
void ThreadSetNameDlgValidateFn(NameValidateFn validate);
