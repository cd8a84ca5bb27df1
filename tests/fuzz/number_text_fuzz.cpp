// Number and yes/no texts: any bytes read as a finite number or the no value.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "framework/catalog/number_format.h"
#include "framework/util/text_helpers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    double value = TextToDouble(text);
    if (!std::isfinite(value)) std::abort();
    (void)TextToInt(text);
    (void)StrToBoolInt(text.c_str());
    (void)StrIsNumber(text.c_str());
    (void)StrToDoubleNaN(text.c_str());
    for (int digits : {-20, -2, 0, 3, 15, 99}) FloatToText(0, digits, value);
    return 0;
}
