// Integer and floating-point number texts in the thread's number text, printed under the
// "C" locale whatever the process locale is.
#include "framework/util/number_text.h"

#include "framework/util/orvix_thread.h"
#include "framework/util/text_helpers.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Index and value must match, because IntNumberText uses the value itself as the index; these
// literals stay valid for good and leave the thread's number text untouched.
const char* const kSmallInts[50] = {
    "0",  "1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",  "10", "11", "12", "13", "14", "15", "16",
    "17", "18", "19", "20", "21", "22", "23", "24", "25", "26", "27", "28", "29", "30", "31", "32", "33",
    "34", "35", "36", "37", "38", "39", "40", "41", "42", "43", "44", "45", "46", "47", "48", "49",
};

/// The calling thread's number text (the shared empty text once the core is closed).
std::string& NumberText() {
    COrvixThread* state = OrvixThreadCurrent();
    return state ? state->NumberText() : ThreadGetString(nullptr);
}

/// Skips up to four digits; false when there are more.
bool SkipDigits(const char*& p) {
    int count = 0;
    while (*p >= '0' && *p <= '9') {
        ++p;
        // The fifth digit fails, so 9999 passes and 10000 does not, which bounds the padding a
        // caller's format can demand.
        if (++count > 4) return false;
    }
    return true;
}

/// Prints value by a checked format with the "C" locale's decimal point.
std::string PrintFloat(const char* format, double value) {
    locale_t cLocale = CLocaleHandle();
    // uselocale switches the calling thread only; previous stays null when there is no "C" locale,
    // and then nothing is restored.
    locale_t previous = cLocale ? uselocale(cLocale) : nullptr;
    std::string out;
    // The first call only measures, without the terminator; the second gets one byte more so that
    // its terminator lands on the string's own.
    int length = std::snprintf(nullptr, 0, format, value);
    if (length > 0) {
        out.resize(static_cast<size_t>(length));
        std::snprintf(out.data(), out.size() + 1, format, value);
    }
    if (previous) uselocale(previous);
    return out;
}

}  // namespace

locale_t CLocaleHandle() {
    static locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return cLocale;
}

bool IsFloatFormat(const char* format) {
    if (!format) return false;
    int conversions = 0;
    for (const char* p = format; *p; ++p) {
        if (*p != '%') continue;
        ++p;
        if (*p == '%') continue;
        while (*p && std::strchr("-+ #0", *p)) ++p;
        if (!SkipDigits(p)) return false;
        if (*p == '.') {
            ++p;
            if (!SkipDigits(p)) return false;
        }
        if (*p == 'l') ++p;
        // The end of the text is tested first because strchr also finds the terminator, so a
        // format ending in "%" would otherwise pass.
        if (!*p || !std::strchr("fFeEgG", *p)) return false;
        ++conversions;
    }
    return conversions == 1;
}

const char* IntNumberText(int value) {
    if (value >= 0 && value < 50) return kSmallInts[value];
    if (value == kNoValueInt) return "NaN";
    std::string& out = NumberText();
    // The longest int, -2147483648, takes 11 characters; to_chars writes no terminator, so
    // result.ptr marks the end.
    char buffer[16];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.assign(buffer, result.ptr);
    return out.c_str();
}

std::string IntNumberText2Digits(int value) {
    std::string text = IntNumberText(value);
    // 7 becomes "07", while -5 already has two characters and stays "-5".
    if (text.size() < 2) text.insert(0, 2 - text.size(), '0');
    return text;
}

const char* FloatNumberText(double value, const char* format) {
    std::string& out = NumberText();
    if (!format) format = "%lf";
    // The value is tested before the format, so a missing value gives "NaN" even with a format
    // that would be refused.
    if (value == kNoValueFloat || !std::isfinite(value)) out = "NaN";
    else if (!IsFloatFormat(format)) out.clear();
    else out = PrintFloat(format, value);
    return out.c_str();
}

const char* RoundTripNumberText(double value) {
    std::string& out = NumberText();
    if (value == kNoValueFloat || !std::isfinite(value)) {
        out = "NaN";
        return out.c_str();
    }
    // The longest shortest form of a double has 24 characters, as in "-2.2250738585072014e-308",
    // so the conversion fits.
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.assign(buffer, result.ptr);
    return out.c_str();
}
