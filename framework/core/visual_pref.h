// What the objects read of a template's layout: the layout of one visual (its flag word and
// control kind) and a folder's visuals and tables by parameter name. The views answer which
// folders they show (NOTIFY_VIEW_FIRST_FOLDER, NOTIFY_VIEW_CURRENT_FOLDER) with CFolder pointers.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <utility>

/// Flags of a visual preference that decide whether the visual is shown.
enum VisualPrefFlags : unsigned {
    VPF_ALWAYS_SHOWN = 0x40,
    VPF_SHOWN_WHEN_NEEDED = 0x80,
};

/// Search flags of CFolder::FindVisualPref.
enum FindVisualFlags : int {
    FVP_OWN = 0x1,     ///< the folder's own visuals, by exact name
    FVP_TABLES = 0x2,  ///< the parameters of its tables, by the name without remote prefix
};

class CVisualPref {
public:
    CVisualPref(std::string name, unsigned flags, int controlKind)
        : name(std::move(name)), flags(flags), controlKind(controlKind) {}

    /// Control kinds 2, 32 and 512 are shown whatever the parameter's state.
    bool IsAlwaysShownKind() const { return controlKind == 2 || controlKind == 32 || controlKind == 512; }

    std::string name;
    unsigned flags;
    int controlKind;
};

class CFolder {
public:
    /// The visual preference of a name by the search flags (FindVisualFlags); null when none.
    CVisualPref* FindVisualPref(const char* name, int flags) const;
    /// Enters the folder's own visual of a name, replacing one of that name.
    CVisualPref* SetVisualPref(const std::string& name, unsigned flags, int controlKind);
    /// Enters a parameter's visual in the table of the key, replacing one of that name.
    CVisualPref* SetTableVisualPref(const std::string& table, const std::string& name, unsigned flags,
                                    int controlKind);

private:
    using VisualMap = std::map<std::string, std::unique_ptr<CVisualPref>>;
    VisualMap m_visuals;
    std::map<std::string, VisualMap> m_tables;
};
