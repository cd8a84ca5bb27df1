// Number formatting, list tokens and dimension texts.
#include "framework/catalog/science_util.h"

#include <charconv>
#include <cmath>

#include "framework/api/orvix.h"
#include "framework/catalog/float_array.h"
#include "framework/core/orvix_thread.h"
#include "framework/util/exceptions.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"

namespace {

int ClampInt(int value, int low, int high) { return value < low ? low : (value > high ? high : value); }

bool IsListSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

// Rounds to d decimals (d < 0 rounds to tens, hundreds...); left as it is where the
// scaling would leave the finite range.
double RoundToDecimals(double value, int d) {
    if (d > 308 || d < -308) return value;
    double scale = std::pow(10.0, d);
    double scaled = value * scale + 0.5;
    if (!std::isfinite(scale) || scale == 0 || !std::isfinite(scaled)) return value;
    return std::floor(scaled) / scale;
}

// A closing quote ends the text or begins "' '", "'\n'", "'\n\r'" or "'\n\n'".
bool IsClosingQuote(const std::string& text, size_t at) {
    std::string_view rest = std::string_view(text).substr(at + 1);
    return rest.empty() || rest.starts_with(" '") || rest.starts_with("\n'") || rest.starts_with("\n\r'") ||
           rest.starts_with("\n\n'");
}

}  // namespace

const char* FloatToText(int asInteger, int digits, double value) {
    std::string& out = ThreadGetString("FloatToText");
    out.clear();
    if (FloatEqualTol(value, kNoValueFloat, -1)) return out.c_str();
    digits = ClampInt(digits, -15, 15);
    int decimals = 0;
    if (!asInteger && value != 0) {
        int e = static_cast<int>(std::floor(std::log10(std::fabs(value))));
        if (digits < 0) {
            decimals = ClampInt(-digits, 0, 15);
        } else {
            int d = digits - (e + 1);
            value = RoundToDecimals(value, d);
            decimals = ClampInt(d, 0, 15);
        }
    }
    char buf[400];
    auto result = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    if (result.ec == std::errc()) out.assign(buf, result.ptr);
    return out.c_str();
}

void ListTextNextToken(std::string& token, std::string& text) {
    size_t first = 0, last = text.size();
    while (first < last && IsListSpace(text[first])) ++first;
    while (last > first && IsListSpace(text[last - 1])) --last;
    text = text.substr(first, last - first);
    token.clear();
    if (text.empty()) return;
    if (text[0] == '\'') {
        for (size_t at = text.find('\'', 1); at != std::string::npos; at = text.find('\'', at + 1)) {
            if (IsClosingQuote(text, at)) {
                token = text.substr(1, at - 1);
                text.erase(0, at + 1);
                return;
            }
        }
        AppMessageBox("MB_BAD_STRING_TOKEN", nullptr, nullptr, 1, 0);
        throw CE2Exception(E2_BAD_STRING_TOKEN, "unterminated quoted item");
    }
    size_t end = 0;
    while (end < text.size() && !IsListSpace(text[end])) ++end;
    token = text.substr(0, end);
    text.erase(0, end);
}

void DimsText(const std::string& dim1, const std::string& defaultDim, std::string& out, const std::string& dim0) {
    out = dim0 == defaultDim ? std::string() : dim0;
    if (!dim1.empty() && dim1 != defaultDim) out += "," + dim1;
}

extern "C" int Clip(int value, int low, int high) {
    if (value < low) return low;
    if (value > high) return high;
    return value;
}
