// Visual preferences of a folder: own visuals and the parameters of its tables.
#include "framework/core/visual_pref.h"

#include "framework/catalog/param_access.h"

namespace {

CVisualPref* FindIn(const std::map<std::string, std::unique_ptr<CVisualPref>>& visuals, const std::string& name) {
    auto found = visuals.find(name);
    return found == visuals.end() ? nullptr : found->second.get();
}

CVisualPref* Enter(std::map<std::string, std::unique_ptr<CVisualPref>>& visuals, const std::string& name,
                   unsigned flags, int controlKind) {
    auto& slot = visuals[name];
    slot = std::make_unique<CVisualPref>(name, flags, controlKind);
    return slot.get();
}

}  // namespace

CVisualPref* CFolder::FindVisualPref(const char* name, int flags) const {
    if (!name) return nullptr;
    if (flags & FVP_OWN)
        if (CVisualPref* own = FindIn(m_visuals, name)) return own;
    if (flags & FVP_TABLES) {
        const char* stripped = StripRemoteNamePrefix(name);
        const std::string plain = stripped ? stripped : name;
        for (const auto& [key, table] : m_tables)
            if (CVisualPref* found = FindIn(table, plain)) return found;
    }
    return nullptr;
}

CVisualPref* CFolder::SetVisualPref(const std::string& name, unsigned flags, int controlKind) {
    return Enter(m_visuals, name, flags, controlKind);
}

CVisualPref* CFolder::SetTableVisualPref(const std::string& table, const std::string& name, unsigned flags,
                                         int controlKind) {
    return Enter(m_tables[table], name, flags, controlKind);
}
