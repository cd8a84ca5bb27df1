// The frame of the function API: last error per thread, core checks, closed state.
#include "framework/api/api_frame.h"

#include <cstdint>
#include <cstdio>

#include "framework/api/orvix.h"
#include "framework/core/orvix_core.h"
#include "framework/util/orvix_thread.h"

namespace {

bool IsWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

bool ApiClosed() {
    const COrvixCore* core = OrvixCore();
    return core && core->IsClosed();
}

void ApiFail(const char* entry, const char* reason) {
    std::string text = std::string("=") + entry + ": " + reason;
    OrvixSetLastError(nullptr, text.c_str());
}

void ApiFailInCatch(const char* entry) noexcept {
    try {
        ApiFail(entry, "exception in catch block.");
    } catch (...) {
    }
}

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
            if (*p == '"') ++p;
        } else {
            const char* start = p;
            while (*p && *p != ' ') ++p;
            word.assign(start, p);
        }
        if (!word.empty()) words.push_back(std::move(word));
    }
    return words;
}

std::string& ApiLastErrorSlot() { return ThreadGetString("OrvixGetLastError"); }
