// The science utilities of the function API: clipping an integer and reading an attribute
// value out of an XML text into a caller's buffer.
#include <cstring>
#include <string>

#include "framework/api/api_frame.h"
#include "framework/api/orvix.h"
#include "framework/catalog/file_elements.h"
#include "framework/catalog/number_format.h"

extern "C" {

int Clip(int value, int low, int high) {
    return ApiGuard<int>("Clip", 0, [&] { return ClampInt(value, low, high); }, ApiExceptionText);
}

int XmlStringGetAttributeValue(const char* xml, const char* name, char* buffer, int* length) {
    return ApiGuard<int>(
        "XmlStringGetAttributeValue", 0,
        [&] {
            if (!xml || !*xml || !name || !*name || !buffer || !length || *length < 1) {
                if (length) *length = 0;
                return 0;
            }
            const std::string value = XmlStringGetAttribute(xml, name);
            const int needed = static_cast<int>(value.size());
            const bool fits = needed < *length;
            if (fits) std::memcpy(buffer, value.c_str(), value.size() + 1);
            *length = needed;
            return fits ? 1 : 0;
        },
        ApiExceptionText);
}

}  // extern "C"
