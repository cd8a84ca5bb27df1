// Lookup of the resources compiled in from resources/ (table generated at build time).
#include "framework/util/resources.h"

#include "framework/util/embedded_resources.h"
#include "framework/util/text_helpers.h"

#include <string_view>

namespace {

/// The name of a resource path under the type ("Type/name", the type compared ignoring ASCII
/// case); empty when the path lies under another type.
std::string_view NameUnderType(std::string_view path, std::string_view type) {
    if (path.size() <= type.size() || path[type.size()] != '/' || !StrEqualNoCase(path.substr(0, type.size()), type))
        return {};
    return path.substr(type.size() + 1);
}

}  // namespace

ResourceBytes ResourceFind(const char* type, const char* name) {
    if (!type || !name || !*type || !*name) return {nullptr, 0};
    for (const EmbeddedResource* r = g_embeddedResources; r->path; ++r) {
        const std::string_view found = NameUnderType(r->path, type);
        if (!found.empty() && StrEqualNoCase(found, name)) return {r->data, static_cast<std::size_t>(r->size)};
    }
    return {nullptr, 0};
}

std::vector<std::string> ResourceNames(const char* type) {
    std::vector<std::string> names;
    if (!type || !*type) return names;
    for (const EmbeddedResource* r = g_embeddedResources; r->path; ++r)
        if (const std::string_view found = NameUnderType(r->path, type); !found.empty()) names.emplace_back(found);
    return names;
}
