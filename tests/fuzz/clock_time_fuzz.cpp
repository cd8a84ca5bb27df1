// Clock-time and converted date texts: any bytes parse without fault, and a parsed clock
// time formats, in every form, to a stamp that parses back to the same time.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "framework/api/orvix.h"
#include "framework/util/model_date.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    text = text.substr(0, text.find('\0'));
    for (const char* key : {"U_MMDDYY", "U_MMDD", "U_DAYS", ""}) (void)DateStrConvert(text.c_str(), key, "U_MMDDYY");
    double ole = DateTimeParse(text.c_str());
    if (ole != 0) {
        for (int type = 1; type <= 4; ++type) {
            const std::string stamp = DateTimeFormat(ole, type);
            if (stamp.empty() || DateTimeParse(stamp.c_str()) != ole) std::abort();
        }
    }
    return 0;
}
