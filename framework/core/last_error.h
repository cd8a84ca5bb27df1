// The calling thread's last-error text and the frame that runs a piece of work and turns any
// exception into a failure recorded there. The function API's entries use it, and so does
// the core where it offers a call that must not throw (the object-load bracket).
#pragma once
#include <string>

/// The calling thread's last-error text.
std::string& ApiLastErrorSlot();
/// True once the live core has closed: every entry then fails and no text is kept.
bool ApiClosed();
/// Changes the calling thread's last-error text: "-text" puts a line before it, "+text" after
/// it, "=text" or any other text replaces it, null clears it. Nothing once the core is closed.
void LastErrorChange(const char* text);
/// Records "<entry>: <reason>" as the calling thread's last error.
void ApiFail(const char* entry, const char* reason);
/// Records "<entry>: exception in catch block."; never throws.
void ApiFailInCatch(const char* entry) noexcept;

/// The describe() of ApiGuard for an entry whose exception text names no argument.
inline std::string ApiExceptionText() { return "exception."; }

/// Runs an entry's work and catches everything: an exception records the entry's name, ": "
/// and the text that describe() gives ("exception." or "exception for Args = '...'."), and
/// the entry returns its failure result.
template <class R, class Work, class Describe>
R ApiGuard(const char* entry, R failure, Work&& work, Describe&& describe) noexcept {
    try {
        return work();
    } catch (...) {
        try {
            ApiFail(entry, describe().c_str());
        } catch (...) {
            ApiFailInCatch(entry);
        }
        return failure;
    }
}
