// Per-thread states and their registry. Each thread caches its own state, so the shared
// map is locked only when a thread first asks or a worker makes a new state.
#include "framework/util/orvix_thread.h"

#include <algorithm>

namespace {

// Starts at 1 because serial 0 in CachedState means nothing is cached yet. Serials are not reused,
// so a new registry at a destroyed one's address cannot match an old cache entry.
std::atomic<uint64_t> g_nextRegistrySerial{1};
std::atomic<COrvixThreadRegistry*> g_installed{nullptr};

/// The calling thread's last answer: valid while the registry with that serial is in use.
struct CachedState {
    uint64_t registrySerial = 0;
    COrvixThread* state = nullptr;
};
// Holds one registry's answer per thread; a thread that switches registries misses here and goes
// back to the map.
thread_local CachedState t_cached;

std::atomic<uint64_t> g_nextThreadKey{1};

/// The calling thread's key in the registries.
uint64_t ThreadKey() {
    thread_local const uint64_t key = g_nextThreadKey++;
    return key;
}

std::string SlotName(const char* name) { return name ? std::string(name) : std::string(); }

}  // namespace

COrvixThread::COrvixThread(COrvixCore* core, CCoreSession* session)
    : m_core(core), m_session(session), m_threadId(std::this_thread::get_id()) {}

// Ints, pointers and strings have separate maps, so one name can stand for three slots. References
// stay good while other slots are added, since unordered_map does not move its elements.
std::string& COrvixThread::GetString(const char* name) { return m_strings[SlotName(name)]; }
int& COrvixThread::GetInt(const char* name) { return m_ints[SlotName(name)]; }
void*& COrvixThread::GetPointer(const char* name) { return m_pointers[SlotName(name)]; }

COrvixThreadRegistry::COrvixThreadRegistry() : m_serial(g_nextRegistrySerial++) {}

COrvixThreadRegistry::~COrvixThreadRegistry() {
    COrvixThreadRegistry* self = this;
    // Clears the installed pointer only if it still names this registry, so destroying another one
    // leaves the installed one in use.
    g_installed.compare_exchange_strong(self, nullptr);
}

// Affects states made from now on; existing ones keep the core and session they were built with.
void COrvixThreadRegistry::SetOwner(COrvixCore* core, CCoreSession* session) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_core = core;
    m_session = session;
}

void COrvixThreadRegistry::SetClosed(bool closed) { m_closed = closed; }

bool COrvixThreadRegistry::IsClosed() const { return m_closed; }

COrvixThread* COrvixThreadRegistry::Current() {
    // Tested before the cache, so a thread that already has a state gets null too once the
    // registry is closed.
    if (IsClosed()) return nullptr;
    if (t_cached.registrySerial == m_serial) return t_cached.state;
    COrvixThread* state = nullptr;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        auto found = m_byThread.find(ThreadKey());
        if (found != m_byThread.end()) state = found->second;
    }
    // Runs after the guard's block has ended, because Register takes the same non-recursive mutex.
    // No other thread can add this entry in between, since the key belongs to the calling thread.
    if (!state) state = Register(std::make_unique<COrvixThread>(m_core, m_session));
    t_cached = {m_serial, state};
    return state;
}

COrvixThread* COrvixThreadRegistry::New(const COrvixThread* parent) {
    if (IsClosed()) return nullptr;
    CCoreSession* session;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        session = parent ? parent->GetSession() : m_session;
    }
    COrvixThread* state = Register(std::make_unique<COrvixThread>(m_core, session));
    // Without this, Current would go on returning the replaced state from the cache.
    t_cached = {m_serial, state};
    return state;
}

COrvixThread* COrvixThreadRegistry::Register(std::unique_ptr<COrvixThread> state) {
    std::lock_guard<std::mutex> guard(m_lock);
    COrvixThread* raw = state.get();
    m_states.push_back(std::move(state));
    // Overwrites the thread's earlier entry, while m_states keeps the old object alive until the
    // registry is destroyed.
    m_byThread[ThreadKey()] = raw;
    return raw;
}

size_t COrvixThreadRegistry::Count() const {
    std::lock_guard<std::mutex> guard(m_lock);
    // Counts map entries, so a replaced state is not counted twice and a thread that has ended
    // still counts.
    return m_byThread.size();
}

bool COrvixThreadRegistry::Owns(const COrvixThread* state) const {
    std::lock_guard<std::mutex> guard(m_lock);
    return std::any_of(m_states.begin(), m_states.end(), [&](const auto& owned) { return owned.get() == state; });
}

// Takes no ownership. The caches need no reset, since the other registry's serial makes each
// thread look itself up again.
void ThreadRegistryInstall(COrvixThreadRegistry* registry) { g_installed = registry; }

COrvixThreadRegistry& ThreadRegistry() {
    // Never destroyed, so threads and static destructors may use it to the very end.
    static COrvixThreadRegistry* processWide = new COrvixThreadRegistry;
    COrvixThreadRegistry* installed = g_installed.load();
    return installed ? *installed : *processWide;
}

COrvixThread* OrvixThreadCurrent() { return ThreadRegistry().Current(); }

std::string& ThreadGetString(const char* name) {
    if (COrvixThread* state = OrvixThreadCurrent()) return state->GetString(name);
    thread_local std::string closedString;
    // Emptied on each call, so text written through an earlier reference does not reach the next
    // caller.
    closedString.clear();
    return closedString;
}

int& ThreadGetInt(const char* name) {
    if (COrvixThread* state = OrvixThreadCurrent()) return state->GetInt(name);
    thread_local int closedInt;
    closedInt = 0;
    return closedInt;
}

void*& ThreadGetPointer(const char* name) {
    if (COrvixThread* state = OrvixThreadCurrent()) return state->GetPointer(name);
    thread_local void* closedPointer;
    closedPointer = nullptr;
    return closedPointer;
}

void ThreadSetNameDlgValidateFn(NameValidateFn validate) {
    if (COrvixThread* state = OrvixThreadCurrent())
        state->GetPointer("CNameDlg::m_pValidateFn") = reinterpret_cast<void*>(validate);
}
