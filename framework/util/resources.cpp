// Lookup of the resources compiled in from resources/ (table generated at build time).
#include "framework/util/resources.h"

#include "framework/util/embedded_resources.h"
#include "framework/util/text_helpers.h"

#include <string_view>

ResourceBytes ResourceFind(const char* type, const char* name) {
    if (!type || !name || !*type || !*name) return {nullptr, 0};
    std::string_view typeText(type);
    for (const EmbeddedResource* r = g_embeddedResources; r->path; ++r) {
        std::string_view path(r->path);
        if (path.size() > typeText.size() && path[typeText.size()] == '/' &&
            StrEqualNoCase(path.substr(0, typeText.size()), typeText) &&
            StrEqualNoCase(path.substr(typeText.size() + 1), name))
            return {r->data, static_cast<std::size_t>(r->size)};
    }
    return {nullptr, 0};
}
