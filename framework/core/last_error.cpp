// The calling thread's last-error text, kept in its per-thread state.
#include "framework/core/last_error.h"

#include "framework/core/orvix_core.h"
#include "framework/util/orvix_thread.h"

// Keeps one error text per thread, which ApiFail and ApiFailInCatch replace through
// LastErrorChange. A closed core blocks such changes; a missing core does not.
std::string& ApiLastErrorSlot() { return ThreadGetString("OrvixGetLastError"); }

bool ApiClosed() {
    const COrvixCore* core = OrvixCore();
    return core && core->IsClosed();
}

void LastErrorChange(const char* text) {
    if (ApiClosed()) return;
    std::string& current = ApiLastErrorSlot();
    if (!text) {
        current.clear();
    } else if (text[0] == '+') {
        // With "a" stored, "+b" gives "a", a line break and "b"; an empty text takes just "b".
        current = current.empty() ? std::string(text + 1) : current + "\n" + (text + 1);
    } else if (text[0] == '-') {
        current = current.empty() ? std::string(text + 1) : std::string(text + 1) + "\n" + current;
    } else {
        current = text[0] == '=' ? text + 1 : text;
    }
}

void ApiFail(const char* entry, const char* reason) {
    // The "=" keeps an entry name starting with "+" or "-" from being read as a marker.
    LastErrorChange((std::string("=") + entry + ": " + reason).c_str());
}

void ApiFailInCatch(const char* entry) noexcept {
    try {
        ApiFail(entry, "exception in catch block.");
    } catch (...) {
    }
}
