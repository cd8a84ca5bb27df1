// The frame of the function API: the checks of core handles, handle texts, argument words.
#include "framework/api/api_frame.h"

#include <cstdint>
#include <cstdio>

#include "framework/core/orvix_core.h"

namespace {

bool IsWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

// The pointer is compared with the live core as a bare address before IsClosed reads through it,
// so a stale handle is refused without being dereferenced. Keep that order when adding checks.
bool ApiCheckCore(const char* entry, const COrvixCore* core, const char* foreignReason) {
    if (!core) {
        ApiFail(entry, "NULL Orvix app pointer.");
        return false;
    }
    if (core != OrvixCore()) {
        ApiFail(entry, foreignReason);
        return false;
    }
    return !core->IsClosed();
}

std::string ApiHandleText(const void* handle) {
    char text[32];
    // The width 8 is a minimum: a handle of 0x1A2B prints as 0x00001A2B, while a 64-bit one may
    // take 16 digits, which with the prefix and the end zero still fits in 32 characters.
    std::snprintf(text, sizeof text, "0x%08llX", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(handle)));
    return text;
}

std::vector<std::string> SplitArgumentWords(const char* text) {
    std::vector<std::string> words;
    if (!text) return words;
    const char* p = text;
    while (*p) {
        while (IsWhiteSpace(*p)) ++p;
        if (!*p) break;
        std::string word;
        if (*p == '"') {
            const char* start = ++p;
            while (*p && *p != '"') ++p;
            word.assign(start, p);
            // Without a closing quote the word runs to the end of the text, and there is nothing
            // to step over.
            if (*p == '"') ++p;
        } else {
            // Only a blank ends an unquoted word, so a tab or a quote inside it stays part of it.
            const char* start = p;
            while (*p && *p != ' ') ++p;
            word.assign(start, p);
        }
        if (!word.empty()) words.push_back(std::move(word));
    }
    return words;
}
