// The title and message entries of the function API, and the per-user values of the registry
// file, each over the routine of framework/util that does the work.
#include <algorithm>
#include <cstdint>

#include "framework/api/api_frame.h"
#include "framework/api/orvix.h"
#include "framework/util/message.h"
#include "framework/util/registry.h"
#include "framework/util/titles.h"

extern "C" {

// Gives C clients the title table, the message box and the per-user registry values, with
// fallbacks that keep a failed call usable: TitleGet returns the key and TitleAddAmpersand the
// unmarked text. RegistryLoadStr alone copies its result into the caller's memory.
const char* TitleGet(const char* key) {
    return ApiGuard<const char*>("TitleGet", key, [&] { return TitlesGet(key); }, ApiExceptionText);
}

const char* TitleFind(const char* key) {
    // The fallback depends on the key: null for a null key, otherwise "", as for a missing title.
    return ApiGuard<const char*>("TitleFind", key ? "" : nullptr, [&] { return TitlesFind(key); }, ApiExceptionText);
}

const char* TitleFormat(const char* key, const char* arg1, const char* arg2) {
    return ApiGuard<const char*>(
        "TitleFormat", nullptr, [&] { return TitlesFormat(key, arg1, arg2); }, ApiExceptionText);
}

const char* TitleFromUINT(unsigned id, int line) {
    return ApiGuard<const char*>("TitleFromUINT", "", [&] { return TitlesFromUINT(id, line); }, ApiExceptionText);
}

const char* TitleAddAmpersand(const char* text) {
    return ApiGuard<const char*>("TitleAddAmpersand", text, [&] { return TitlesAddAmpersand(text); }, ApiExceptionText);
}

int DialogMessageBox(const char* text, const char* caption, unsigned type) {
    return ApiGuard<int>(
        "DialogMessageBox", 0,
        [&] {
            // Without a message host nothing is shown and the result is 0, the same as on failure.
            MessageHost* host = MessageAppHost();
            return host ? TitlesMessageBox(*host, {text, nullptr, nullptr, 0, type, caption}) : 0;
        },
        ApiExceptionText);
}

int RegistrySaveStr(const char* name, const char* text) {
    return ApiGuard<int>("RegistrySaveStr", 0, [&] { return RegistryWriteStr(name, text) ? 1 : 0; }, ApiExceptionText);
}

int RegistryLoadStr(const char* name, char* buffer, int* size) {
    return ApiGuard<int>(
        "RegistryLoadStr", 0,
        [&] {
            // Requiring *size of at least 1 keeps *size - 1 from going negative and wrapping in
            // the size_t cast below.
            if (!name || !*name || !buffer || !size || *size <= 0) return 0;
            std::string text = RegistryReadStr(name);
            // One byte is kept for the zero: "metric" with *size 4 copies "met", then sets *size
            // to 7.
            size_t copied = std::min(text.size(), static_cast<size_t>(*size - 1));
            text.copy(buffer, copied);
            // std::string::copy writes no terminator.
            buffer[copied] = '\0';
            *size = static_cast<int>(std::min(text.size() + 1, static_cast<size_t>(INT32_MAX)));
            // A cut value also gives 1; the caller detects it by *size exceeding the capacity
            // passed in.
            return 1;
        },
        ApiExceptionText);
}

}  // extern "C"
