// The layout items of the context menus: flags, texts, submenus and the fill order.
#include "app/views/layout_menu.h"

#include <memory>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/visual_pref.h"
#include "framework/util/titles.h"

namespace {

/// The fill order of a context menu after the attribute's own items.
constexpr unsigned kCreateOrder[] = {
    CMD_REPLACE_WITH, CMD_HIGHLIGHT,   CMD_DIMENSION,     CMD_DISABLE,   CMD_ALWAYS_SHOW,  CMD_HIDE_TOPLEVEL,
    CMD_SEPARATOR,    CMD_HEIGHT,      CMD_WIDTH,         CMD_DATA_ROWS, CMD_COLUMN_WIDTH, CMD_HEADER_SIZE,
    CMD_SEPARATOR,    CMD_EXPAND_GRID, CMD_DELETE_VISUAL, CMD_SEPARATOR, CMD_PARAM_NAME};

/// Checked when the preference's size equals the item's number, not offered without one.
unsigned SizeFlags(const CVisualPref* pref, unsigned number, int size) {
    if (!pref) return kMenuNotOffered;
    return static_cast<int>(number) == size ? MF_CHECKED : 0;
}

/// The grid kinds on which Highlight, Disable and Dimension are offered.
bool IsPlainOrGrid(const CVisualPref& pref) {
    return pref.CtrlType == 0 || pref.CtrlType == VK_HOR_GRID || pref.CtrlType == VK_VERT_GRID;
}

// An item tied to one bit of the preference's Flags: withheld for other control types, otherwise
// checked while the bit is set. A return of 0 still means offered, just without a check mark.
unsigned FlagItem(const CVisualPref& pref, unsigned flag) {
    if (!IsPlainOrGrid(pref)) return kMenuNotOffered;
    return (pref.Flags & flag) ? MF_CHECKED : 0;
}

}  // namespace

// Decides whether an item appears and in what state: kMenuNotOffered drops it, any other value is
// passed to the menu as its flags. The numbered size entries are recognised by id range first, and
// the switch handles the single commands. Both pref and attr may be null, so each case tests what
// it dereferences.
unsigned CLayoutMenuHandler::MenuFlags(unsigned id, const CVisualPref* pref, CAttr* attr) {
    // An entry's distance from the base id is the size it stands for: CMD_HEADER_SIZE + 3 is
    // checked when HeaderSize is 3.
    if (id >= CMD_HEADER_SIZE_FIRST && id <= CMD_HEADER_SIZE_LAST)
        return SizeFlags(pref, id - CMD_HEADER_SIZE, pref ? pref->HeaderSize : 0);
    // The lower bound is exclusive, so the base id falls through to the switch, which withholds
    // it; there is no entry for zero cells.
    if (id > CMD_WIDTH_CELLS_0 && id <= CMD_WIDTH_CELLS_LAST)
        return SizeFlags(pref, id - CMD_WIDTH_CELLS_0, pref ? pref->ColsRes : 0);
    if (id > CMD_HEIGHT_CELLS_0 && id <= CMD_HEIGHT_CELLS_LAST)
        return SizeFlags(pref, id - CMD_HEIGHT_CELLS_0, pref ? pref->RowsRes : 0);
    switch (id) {
        case CMD_EXPAND_GRID:
            return pref && pref->IsGrid() && !(pref->Flags & VPF_SINGLE) ? 0 : kMenuNotOffered;
        case CMD_ALWAYS_SHOW:
            return pref && (pref->Flags & LF_ALWAYS_SHOW) ? MF_CHECKED : 0;
        case CMD_REPLACE_WITH:
            // Without a replacement parameter the submenu would have nothing to name.
            return pref && !pref->ReplaceParam.empty() ? MF_POPUP : kMenuNotOffered;
        case CMD_HIDE_TOPLEVEL:
            return pref && (pref->Flags & LF_HIDE_TOPLEVEL) ? MF_CHECKED : 0;
        case CMD_HEADER_SIZE:
        case CMD_WIDTH:
        case CMD_HEIGHT:
        case CMD_COLUMN_WIDTH:
            return MF_POPUP;
        case CMD_DATA_ROWS:
        case CMD_WIDTH_CELLS_0:
        case CMD_HEIGHT_CELLS_0:
            return kMenuNotOffered;
        // Every attribute kind allows highlighting.
        case CMD_HIGHLIGHT:
            // Needs the attribute, but not a preference: without one the item is offered
            // unchecked.
            if (!attr) return kMenuNotOffered;
            return pref ? FlagItem(*pref, LF_HIGHLIGHT) : 0;
        case CMD_DISABLE:
            // The null test of attr must stay first, since the calls after it dereference the
            // pointer; pref is tested before FlagItem takes it by reference.
            if (!attr || !attr->CanUserEdit() || !pref) return kMenuNotOffered;
            return FlagItem(*pref, LF_DISABLE);
        case CMD_DIMENSION:
            if (!attr || !attr->IsDimension() || !attr->CanUserResize() || !pref) return kMenuNotOffered;
            return FlagItem(*pref, LF_DIMENSION);
        default:
            // Separators, the parameter name and other ids without a condition are offered
            // unchecked.
            return 0;
    }
}

// Adds one item, or a whole submenu by calling itself for the entries. The recursion ends because
// those entries take the default branch, which appends a plain item.
void CLayoutMenuHandler::MenuItem(unsigned id, CMenu& menu, const CVisualPref* pref, CAttr* attr) {
    const unsigned flags = MenuFlags(id, pref, attr);
    if (flags == kMenuNotOffered) return;
    if (id == CMD_SEPARATOR) {
        menu.AppendSeparator();
        return;
    }
    const std::string text = MenuTitle(id, pref, attr);
    auto popup = std::make_unique<CMenu>();
    switch (id) {
        case CMD_REPLACE_WITH:
            MenuItem(CMD_REPLACEMENT_PARAM, *popup, pref, attr);
            break;
        case CMD_HEADER_SIZE:
            MenuRange(CMD_HEADER_SIZE_FIRST, CMD_HEADER_SIZE_LAST, *popup, pref, attr);
            break;
        case CMD_WIDTH:
        case CMD_COLUMN_WIDTH:
            MenuRange(CMD_WIDTH_CELLS_0, CMD_WIDTH_CELLS_LAST, *popup, pref, attr);
            break;
        case CMD_HEIGHT:
            MenuRange(CMD_HEIGHT_CELLS_0, CMD_HEIGHT_CELLS_LAST, *popup, pref, attr);
            break;
        default:
            menu.AppendItem(id, text, flags);
            // Returning here discards the unused popup.
            return;
    }
    // The submenu is filled before this point because ownership passes to the menu here.
    menu.AppendPopup(std::move(popup), text, flags);
}

std::string CLayoutMenuHandler::MenuTitle(unsigned id, const CVisualPref* pref, CAttr* attr) {
    std::string text;
    if (id == CMD_PARAM_NAME) {
        // The attribute's own name wins; the preference's name serves only when there is no
        // attribute, and with neither the text stays empty.
        if (attr) {
            text = attr->GetName();
        } else if (pref) {
            const char* stripped = StripRemoteNamePrefix(pref->name.c_str());
            // A null result from the prefix stripping falls back to the full name.
            text = stripped ? stripped : pref->name;
        }
    } else if (id == CMD_REPLACEMENT_PARAM) {
        text = pref ? AppTitle(pref->ReplaceParam, TITLE_GET) : "(replacement param)";
    } else {
        text = TitlesFromUINT(id, 0);
    }
    return TitlesAddAmpersand(text.c_str());
}

void CLayoutMenuHandler::MenuArray(const unsigned* ids, int count, CMenu& menu, const CVisualPref* pref,
                                   CAttr* attr) {
    for (int i = 0; i < count; ++i) MenuItem(ids[i], menu, pref, attr);
}

// Both ends are included, so last must stay below the largest unsigned value or the loop would not
// end.
void CLayoutMenuHandler::MenuRange(unsigned first, unsigned last, CMenu& menu, const CVisualPref* pref,
                                   CAttr* attr) {
    for (unsigned id = first; id <= last; ++id) MenuItem(id, menu, pref, attr);
}

// The attribute's items come first, then the layout items in the fixed order; without an attribute
// only the latter are added.
void CLayoutMenuHandler::CreateMenu(CMenu& menu, const CVisualPref* pref, CAttr* attr) {
    if (attr) attr->BuildContextMenu(menu, pref);
    MenuArray(kCreateOrder, static_cast<int>(std::size(kCreateOrder)), menu, pref, attr);
}
