// The location of a database as it may be logged, shown or stored.
#include "framework/util/location_text.h"

std::string LocationWithoutCredentials(const std::string& location) {
    const size_t scheme = location.find("://");
    if (scheme == std::string::npos) return location;
    const size_t start = scheme + 3;
    const size_t end = location.find_first_of("/?#", start);
    const size_t at = location.rfind('@', end == std::string::npos ? std::string::npos : end);
    if (at == std::string::npos || at < start) return location;
    return location.substr(0, start) + location.substr(at + 1);
}
