// The frame shared by every entry of the function API: the checks of core handles and
// arguments, on top of the last-error text and the catch-all ApiGuard of last_error.h.
#pragma once
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "framework/core/last_error.h"

class CAttr;
class CListing;
class COrvixCore;
class CSubObj;

/// The check of a core handle: NULL, not the live core, closed, in that order. Records the
/// reason (nothing once closed) and returns false when the handle may not be used.
bool ApiCheckCore(const char* entry, const COrvixCore* core, const char* foreignReason = "invalid Orvix app pointer.");
/// Destroys the core OrvixInit made, closed or not, so that a process that goes on (a run
/// of many tests) may start another; nothing when OrvixInit made none.
void ApiDropCore();
/// The interface's status bar now (NOTIFY_STATUSBAR_GET); null without a main window or a live core.
void* ApiHostStatusbar();
/// The kind code of a listing (1 Bit .. 12 Ovr); an integral Flt listing gives 13 (Int).
int ApiKindCode(const CListing& listing);
/// The text of Int2Str with "0" put in front while it is shorter than two characters, in the
/// calling thread's text.
const char* Int2Str2Digits(int value);
/// A handle as "0x%08X" for exception texts.
std::string ApiHandleText(const void* handle);

/// The check of a variant argument: 0, -1 and -2 (the attribute's own) give fallback, 70
/// and 71 give 1, any other value 0.
int VariantArgValid(int variant, int fallback);

/// The variant a client asks of an attribute: 0 and -1 its own, -2 the interval values, 70
/// and 71 themselves, any other value 0.
int ApiResolveVariant(CAttr& attr, int variant);
/// The unit a client names: empty, NULL or "#U_TEMPLATE" (any case) the template's unit,
/// "#U_CATALOG" (any case) the catalog's, any other as given.
std::string ApiResolveUnit(CAttr& attr, const char* unit);

/// Whether a handle is a live attribute or object (any pointer may be asked).
bool ApiLiveAttr(const CAttr* attr);
bool ApiLiveObj(const CSubObj* object);

/// The frame of the thin entries: work, or failure on an exception; no last-error text.
template <class R, class Work>
R ApiQuiet(R failure, Work&& work) noexcept {
    try {
        return work();
    } catch (...) {
        return failure;
    }
}
/// Work on a live attribute or object; failure for any other handle or on an exception.
template <class R, class Work>
R ApiOnAttr(CAttr* attr, R failure, Work&& work) noexcept {
    return ApiQuiet<R>(failure, [&]() -> R { return ApiLiveAttr(attr) ? work(*attr) : failure; });
}
template <class R, class Work>
R ApiOnObj(CSubObj* object, R failure, Work&& work) noexcept {
    return ApiQuiet<R>(failure, [&]() -> R { return ApiLiveObj(object) ? work(*object) : failure; });
}

/// The words of an argument string: white space before a word is skipped; a word runs to
/// the next blank, or from a double quote to the next one (quotes dropped); empty words
/// are dropped.
std::vector<std::string> SplitArgumentWords(const char* text);

/// The frame of an entry whose name ends in "F": refuses a missing buffer and a length of 0 or
/// less, copies the wrapped entry's text into the buffer blank-padded to the length with no
/// terminating zero, and leaves the buffer as it was when the wrapped entry fails (it has set
/// the last error). An exception clears the first character and reports the buffer, the
/// length and the wrapped entry's arguments.
template <class Wrapped>
void ApiBufferEntry(const char* entry, char* buffer, int length, Wrapped&& wrapped,
                    const std::string& arguments) noexcept {
    try {
        if (!buffer) return ApiFail(entry, "NULL buffer pointer.");
        if (length <= 0) return ApiFail(entry, "non-positive buffer length.");
        const char* text = wrapped();
        if (!text) return;
        const size_t n = std::min(std::strlen(text), static_cast<size_t>(length));
        std::memcpy(buffer, text, n);
        std::memset(buffer + n, ' ', static_cast<size_t>(length) - n);
    } catch (...) {
        if (buffer && length > 0) buffer[0] = '\0';
        try {
            ApiFail(entry, ("exception for Buffer = '" + ApiHandleText(buffer) + "', Length = " + std::to_string(length) +
                            ", " + arguments + ".")
                               .c_str());
        } catch (...) {
            ApiFailInCatch(entry);
        }
    }
}
