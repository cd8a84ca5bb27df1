// The display text of a float, rounded to significant digits or fixed decimals without the
// process locale.
#include "framework/catalog/number_format.h"

#include <charconv>
#include <cmath>
#include <string>

#include "framework/catalog/float_array.h"
#include "framework/util/orvix_thread.h"
#include "framework/util/text_helpers.h"

namespace {

// Rounds to d decimals (d < 0 rounds to tens, hundreds...); left as it is where the
// scaling would leave the finite range.
double RoundToDecimals(double value, int d) {
    if (d > 308 || d < -308) return value;
    double scale = std::pow(10.0, d);
    double scaled = value * scale + 0.5;
    if (!std::isfinite(scale) || scale == 0 || !std::isfinite(scaled)) return value;
    return std::floor(scaled) / scale;
}

}  // namespace

int ClampInt(int value, int low, int high) { return value < low ? low : (value > high ? high : value); }

const char* FloatToText(int asInteger, int digits, double value) {
    std::string& out = ThreadGetString("FloatToText");
    out.clear();
    if (!std::isfinite(value) || FloatEqualTol(value, kNoValueFloat, -1)) return out.c_str();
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
