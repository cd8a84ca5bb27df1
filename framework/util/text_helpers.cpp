// Text and value helpers; none keeps state and none depends on the process locale.
#include "framework/util/text_helpers.h"

#include <stdlib.h>

#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>

#include "framework/util/number_text.h"

namespace {

// Reads numbers and yes/no values out of text, cuts and rebuilds strings, folds ASCII case and
// works on string arrays, going by byte values throughout. The number readers skip leading blanks,
// take the sign themselves and pass the rest to a digit loop or to std::from_chars; the readers
// that know "NaN" put the no-value markers on top of them. Case-blind equality and search both
// rest on StrCompareNoCase, and newline normalising is a chain of StrReplace passes whose order
// matters.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

int TextToInt(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        value = value * 10 + (text[i] - '0');
        // The cap is INT_MAX + 1, not INT_MAX, so that "-2147483648" still comes out exact.
        // Capping after each digit also keeps value * 10 within long long however many digits
        // follow.
        if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) value = -value;
    // A positive text held by the cap, such as "99999999999", ends as 2147483647; its negative
    // ends as INT_MIN.
    if (value > INT_MAX) value = INT_MAX;
    return static_cast<int>(value);
}

double TextToDoubleOrInfinity(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // Only decimal forms: a digit or a point followed by a digit must come first.
    if (i >= text.size()) return 0;
    // std::from_chars would also accept "inf" and "nan", so the first character is tested here. A
    // second sign, as in "+-5", fails the same test and reads as 0.
    bool startsNumber = IsDigit(text[i]) || (text[i] == '.' && i + 1 < text.size() && IsDigit(text[i + 1]));
    if (!startsNumber) return 0;
    if (text[i] == '0' && i + 1 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X')) return 0;
    double value = 0;
    auto result = std::from_chars(text.data() + i, text.data() + text.size(), value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        // Out of range is either too small (reads as 0) or too large (infinity).
        std::string number(text.data() + i, result.ptr);
        // from_chars reports both cases with one error code, so strtod_l reads the matched
        // characters again to tell them apart: "1e999" gives infinity, "1e-999" ends as 0.
        value = strtod_l(number.c_str(), nullptr, CLocaleHandle());
        if (!std::isinf(value)) value = 0;
    } else if (result.ec != std::errc()) {
        return 0;
    }
    return negative ? -value : value;
}

bool ParseNumberText(std::string_view text, double& value) {
    size_t begin = 0, end = text.size();
    while (begin < end && IsBlank(text[begin])) ++begin;
    while (end > begin && IsBlank(text[end - 1])) --end;
    size_t i = begin;
    if (i < end && (text[i] == '+' || text[i] == '-')) ++i;
    // Only decimal forms: a digit, or a point followed by a digit, comes first.
    bool startsNumber = i < end && (IsDigit(text[i]) || (text[i] == '.' && i + 1 < end && IsDigit(text[i + 1])));
    if (!startsNumber) return false;
    if (text[i] == '0' && i + 1 < end && (text[i + 1] == 'x' || text[i + 1] == 'X')) return false;
    double number = 0;
    auto result = std::from_chars(text.data() + i, text.data() + end, number, std::chars_format::general);
    // from_chars stops at the first character it cannot use, so "5abc" and "28,5" end short of the
    // trimmed end and are refused.
    if (result.ptr != text.data() + end) return false;
    if (result.ec == std::errc::result_out_of_range) {
        // Too small is 0; too large is no number.
        std::string digits(text.data() + i, end - i);
        number = strtod_l(digits.c_str(), nullptr, CLocaleHandle());
        if (std::isinf(number)) return false;
        number = 0;
    } else if (result.ec != std::errc() || !std::isfinite(number)) {
        return false;
    }
    // The output is written only here, after the last refusal. text[begin] exists because
    // startsNumber needs at least one character after the blanks.
    value = text[begin] == '-' ? -number : number;
    return true;
}

double TextToDouble(std::string_view text) {
    double value = TextToDoubleOrInfinity(text);
    // Never a non-finite value.
    return std::isinf(value) ? 0 : value;
}

int StrToIntNaN(const char* text) {
    // The marker is matched in exactly this case: "nan" goes on to TextToInt and gives 0, as does
    // an empty text.
    if (!text || std::strcmp(text, "NaN") == 0) return kNoValueInt;
    return TextToInt(text);
}

double StrToDoubleNaN(const char* text) {
    if (!text || std::strcmp(text, "NaN") == 0) return kNoValueFloat;
    return TextToDouble(text);
}

int StrToBoolInt(const char* text) {
    // Empty text is no value here, whereas StrToIntNaN reads it as 0.
    if (!text || !*text || std::strcmp(text, "NaN") == 0) return kNoValueInt;
    if (StrEqualNoCase(text, "Yes") || StrEqualNoCase(text, "TRUE") || std::strcmp(text, "1") == 0) return 1;
    return 0;
}

const char* BoolIntToStr(int value) {
    if (value == kNoValueInt) return "NaN";
    return value == 1 ? "Yes" : "No";
}

// No blanks are skipped and the whole text must be used up: "12", "+3." and "7.00" pass, while
// "7.5", " 7" and "" do not.
bool StrIsNumber(const char* text) {
    if (!text) return false;
    const char* p = text;
    if (*p == '+' || *p == '-') ++p;
    if (!IsDigit(*p)) return false;
    while (IsDigit(*p)) ++p;
    if (*p == '.') {
        ++p;
        while (*p == '0') ++p;
    }
    return *p == '\0';
}

std::string StrSplitAtFirst(std::string& text, char separator) {
    size_t at = text.find(separator);
    std::string head;
    if (at == std::string::npos) {
        head.swap(text);
    } else {
        // With ';', "a;b;c" returns "a" and leaves "b;c". After "a;" the rest is empty, just as
        // when no separator was found.
        head = text.substr(0, at);
        text.erase(0, at + 1);
    }
    return head;
}

std::string StrSplitAtLast(std::string& text, char separator) {
    size_t at = text.rfind(separator);
    std::string tail;
    if (at == std::string::npos) {
        tail.swap(text);
    } else {
        // With '/', "a/b/c" returns "c" and leaves "a/b"; the tail is copied before erase cuts it
        // off.
        tail = text.substr(at + 1);
        text.erase(at);
    }
    return tail;
}

int StrNormalizeNewlines(std::string& text) {
    // The four passes depend on their order. "a\r\nb" becomes "a\r\r\nb", then "a\r\nb", then
    // "a\r\n\nb", then "a\r\nb" again, while a lone LF gains its CR in the first pass and a lone
    // CR its LF in the third.
    StrReplace(text, "\n", "\r\n");
    StrReplace(text, "\r\r", "\r");
    StrReplace(text, "\r", "\r\n");
    return StrReplace(text, "\n\n", "\n");
}

std::string StrTabs(int count) {
    std::string result;
    std::string piece = "\t";
    // Builds the run by doubling, adding the piece for each set bit of count: 5 is binary 101, so
    // one tab and then four are added. Zero or a negative count gives an empty string.
    for (; count > 0; count >>= 1) {
        if (count & 1) result += piece;
        piece += piece;
    }
    return result;
}

std::string BytesToHex(const unsigned char* bytes, int length) {
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    if (!bytes || length <= 0) return hex;
    hex.reserve(static_cast<size_t>(length) * 2);
    for (int i = 0; i < length; ++i) {
        hex += digits[bytes[i] >> 4];
        hex += digits[bytes[i] & 0xF];
    }
    return hex;
}

char AsciiToUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
char AsciiToLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string StrToUpper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = AsciiToUpper(c);
    return out;
}

std::string StrToLower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = AsciiToLower(c);
    return out;
}

int StrCompareNoCase(std::string_view a, std::string_view b) {
    size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        // Comparing as unsigned char puts bytes from 0x80 up after ASCII whatever the sign of
        // char. Folding goes to lower case, so '_' sorts before the letters.
        auto ca = static_cast<unsigned char>(AsciiToLower(a[i]));
        auto cb = static_cast<unsigned char>(AsciiToLower(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool StrEqualNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && StrCompareNoCase(a, b) == 0;
}

size_t StrFindNoCase(std::string_view text, std::string_view needle, size_t from) {
    if (needle.size() > text.size()) return std::string_view::npos;
    // An empty needle matches at once at `from`, provided that lies within the text or at its end.
    for (size_t i = from; i + needle.size() <= text.size(); ++i)
        if (StrEqualNoCase(text.substr(i, needle.size()), needle)) return i;
    return std::string_view::npos;
}

int StrReplace(std::string& text, std::string_view from, std::string_view to) {
    if (from.empty()) return 0;
    size_t at = text.find(from);
    if (at == std::string::npos) return 0;
    std::string out;
    out.reserve(text.size());
    size_t start = 0;
    int count = 0;
    // The search runs over the untouched source while the result grows in `out`, so inserted text
    // is not matched again: "aaa" with "aa" to "b" gives "ba" and a count of 1.
    for (; at != std::string::npos; at = text.find(from, start)) {
        out.append(text, start, at - start);
        out.append(to);
        start = at + from.size();
        ++count;
    }
    out.append(text, start, std::string::npos);
    text.swap(out);
    return count;
}

int StrArrayFind(const CStringArray& array, std::string_view text) {
    for (int i = 0; i < array.GetSize(); ++i)
        if (array[i] == text) return i;
    return -1;
}

std::string StrArrayLast(const CStringArray& array) {
    return array.IsEmpty() ? std::string() : array[array.GetUpperBound()];
}

std::string StrArrayPop(CStringArray& array) {
    if (array.IsEmpty()) return {};
    // The text is moved out before RemoveAt drops its element.
    std::string last = std::move(array[array.GetUpperBound()]);
    array.RemoveAt(array.GetUpperBound());
    return last;
}

void StrArrayReverse(CStringArray& array, int count) {
    // The middle element of an odd count stays put, and a count of 0 or 1 does nothing. The count
    // is not compared with the array's size, so the caller must keep it within that.
    for (int i = 0; i < count - 1 - i; ++i) std::swap(array[i], array[count - 1 - i]);
}

void StrArraySort(CStringArray& array, int (*compare)(const std::string&, const std::string&)) {
    for (int i = 1; i < array.GetSize(); ++i) {
        std::string item = array[i];
        int j = i - 1;
        // Only a strictly greater element moves up, which leaves equal items in their first order.
        for (; j >= 0 && compare(array[j], item) > 0; --j) array[j + 1] = array[j];
        array[j + 1] = std::move(item);
    }
}
