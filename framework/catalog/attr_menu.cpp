// The base context menu of attributes: the calculation functions a parameter may be
// calculated from, help, and the units of its dimension, with the flags of its own items.
#include <algorithm>

#include "framework/catalog/attr.h"
#include "framework/catalog/listing.h"
#include "framework/catalog/units.h"
#include "framework/util/message.h"
#include "framework/util/titles.h"

namespace {

// Fills a menu with a popup of calculation functions, the help item and a popup of units.
// BuildContextMenu first asks MenuFlags whether the function popup is offered, which depends on
// the listing's functions and the user's rights. Entries in both popups get consecutive ids from a
// fixed command range, so an id less the range's first gives the index in the name list.
constexpr int kMaxCalcFnItems = CMD_CALC_FN_LAST - CMD_CALC_FN_FIRST + 1;
/// Options of the too-many-units note: once per run, silent.
constexpr int kOnceSilent = MSG_ONCE_PER_KEY | MSG_SILENT_TOO;

}  // namespace

void CAttr::BuildContextMenu(CMenu& menu, const CVisualPref* pref) {
    if (MenuFlags(CMD_CALCULATE_FROM, pref, this) != kMenuNotOffered) {
        auto functions = std::make_unique<CMenu>();
        MenuItem(CMD_USER_ENTRY, *functions, pref, this);
        CStringArray names = m_listing ? m_listing->FnNames() : CStringArray();
        unsigned grayed = CanUserEdit() ? 0 : MF_GRAYED;
        for (int k = 0; k < std::min(names.GetSize(), kMaxCalcFnItems); ++k) {
            // Needs a bound instance as well as the name, so a name alone checks nothing.
            unsigned checked = m_fn && names[k] == m_fnName ? MF_CHECKED : 0;
            functions->AppendItem(CMD_CALC_FN_FIRST + k, AppTitle(names[k], TITLE_GET), checked | grayed);
        }
        menu.AppendPopup(std::move(functions), MenuTitle(CMD_CALCULATE_FROM, pref, this), 0);
    }
    MenuItem(CMD_HELP, menu, pref, this);
    std::string catalog = GetCatalogUnit();
    // Returns only after the functions and help are in place, so a parameter without a unit loses
    // just the units popup.
    if (catalog.empty() || catalog == "U_NONE") return;
    auto units = std::make_unique<CMenu>();
    BuildUnitMenu(*units, GetTemplateUnit());
    menu.AppendPopup(std::move(units), MenuTitle(CMD_UNITS, pref, this), 0);
}

void CAttr::BuildUnitMenu(CMenu& menu, const std::string& currentUnit) {
    CStringArray names = Units().DimensionUnits(GetCatalogUnit());
    unsigned id = CMD_UNIT_FIRST;
    for (const std::string& name : names) {
        // Tested before appending, so a list that exactly fills the range raises no note.
        if (id > CMD_UNIT_LAST) {
            AppMessageBox("MB_ONLY_20_UNITS", nullptr, nullptr, kOnceSilent, 0);
            return;
        }
        menu.AppendItem(id++, AppTitle(name, TITLE_GET), name == currentUnit ? MF_CHECKED : 0);
    }
}

unsigned CAttr::MenuFlags(unsigned id, const CVisualPref* pref, CAttr* attr) {
    switch (id) {
    case CMD_USER_ENTRY:
        if (!CanUserEdit()) return kMenuNotOffered;
        return (IsEditable() ? 0 : MF_GRAYED) | (m_fnName.empty() ? MF_CHECKED : 0);
    case CMD_CALCULATE_FROM: {
        int allowed = m_listing ? m_listing->FnNames().GetSize() : 0;
        // A parameter already calculated keeps the popup even when the user may not edit; its
        // functions are then grayed.
        return allowed > 1 && (CanUserChangeFn(false) || !m_fnName.empty()) ? MF_POPUP : kMenuNotOffered;
    }
    default: return CMenuHandler::MenuFlags(id, pref, attr);
    }
}
