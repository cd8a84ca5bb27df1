// The frame shared by every entry of the function API: the calling thread's last-error text,
// the checks of core handles, the closed state, and the catch-all around an entry's work.
#pragma once
#include <string>
#include <vector>

class COrvixCore;

/// The calling thread's last-error text.
std::string& ApiLastErrorSlot();
/// True once the live core has closed: every entry then fails and no text is kept.
bool ApiClosed();
/// Records "<entry>: <reason>" as the calling thread's last error.
void ApiFail(const char* entry, const char* reason);
/// Records "<entry>: exception in catch block."; never throws.
void ApiFailInCatch(const char* entry) noexcept;
/// The check of a core handle: NULL, not the live core, closed, in that order. Records the
/// reason (nothing once closed) and returns false when the handle may not be used.
bool ApiCheckCore(const char* entry, const COrvixCore* core, const char* foreignReason = "invalid Orvix app pointer.");
/// A handle as "0x%08X" for exception texts.
std::string ApiHandleText(const void* handle);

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

/// The check of a variant argument: 0, -1 and -2 (the attribute's own) give fallback, 70
/// and 71 give 1, any other value 0.
int VariantArgValid(int variant, int fallback);

/// The words of an argument string: white space before a word is skipped; a word runs to
/// the next blank, or from a double quote to the next one (quotes dropped); empty words
/// are dropped.
std::vector<std::string> SplitArgumentWords(const char* text);
