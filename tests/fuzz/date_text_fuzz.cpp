// Date texts: any text reads as a day count or the no value under every unit key, and a
// valid day count written and read back gives the same day.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "framework/util/model_date.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    text = text.substr(0, text.find('\0'));
    static const char* const keys[] = {"U_MMDD", "U_MMDDYY", "U_MMYY", "U_DAYS", "U_DAYS_SINCE", "U_JULIAN", "U_NONE"};
    for (const char* key : keys) {
        int day = DateStrToInt(text.c_str(), key);
        (void)DateIntToStr(day, key);
    }
    (void)DateMDYStrToInt(text.c_str());
    if (size >= 4) {
        int day = static_cast<int>((data[0] | data[1] << 8 | data[2] << 16) % 3650000) + 1;
        std::string written = DateIntToStr(day, "U_MMDDYY");
        if (DateStrToInt(written.c_str(), "U_MMDDYY") != day) std::abort();
    }
    return 0;
}
