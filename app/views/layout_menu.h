// The context-menu vocabulary of the layout elements: the commands that change one visual's
// place in the template (its size in grid cells, header size, flags, delete, replacement), what
// each answers as menu flags, their texts and submenus, and the order in which a context menu
// is filled: the attribute's own items first, then these. The members keep the framework's
// menu signatures (a CMenu&, the title as a std::string), since the table code is our own.
#pragma once
#include <string>

#include "framework/catalog/menu.h"

/// Command numbers of the layout items.
enum LayoutCommand : unsigned {
    CMD_EXPAND_GRID = 1706,
    CMD_ALWAYS_SHOW = 1708,
    CMD_REPLACE_WITH = 1713,
    CMD_HIDE_TOPLEVEL = 1715,
    CMD_HEADER_SIZE = 1720,
    CMD_HEADER_SIZE_FIRST = 1721,  ///< to 1728: header of 1 to 8 cells
    CMD_HEADER_SIZE_LAST = 1728,
    CMD_DELETE_VISUAL = 1745,
    CMD_PARAM_NAME = 1754,
    CMD_DATA_ROWS = 1760,
    CMD_WIDTH = 1849,
    CMD_WIDTH_CELLS_0 = 1850,  ///< 1851 to 1859: 1 to 9 cells wide
    CMD_WIDTH_CELLS_LAST = 1859,
    CMD_HEIGHT = 1869,
    CMD_HEIGHT_CELLS_0 = 1870,  ///< 1871 to 1885: 1 to 15 cells high
    CMD_HEIGHT_CELLS_LAST = 1885,
    CMD_COLUMN_WIDTH = 1890,
    CMD_CONTEXT = 2950,
    CMD_HIGHLIGHT = 2960,
    CMD_DISABLE = 2961,
    CMD_DIMENSION = 2962,
    CMD_REPLACEMENT_PARAM = 3250,
};

/// Flags of a visual preference that the layout items switch.
enum LayoutFlag : unsigned {
    LF_DIMENSION = 0x2,
    LF_DISABLE = 0x4,
    LF_HIGHLIGHT = 0x8,
    LF_ALWAYS_SHOW = 0x40,
    LF_HIDE_TOPLEVEL = 0x80,
};

class CLayoutMenuHandler : public CMenuHandler {
public:
    unsigned MenuFlags(unsigned id, const CVisualPref* pref, CAttr* attr) override;
    /// Appends the item, a separator (never two in a row) or a submenu whose items go through
    /// MenuItem too, so that those not offered drop out.
    void MenuItem(unsigned id, CMenu& menu, const CVisualPref* pref, CAttr* attr) override;
    std::string MenuTitle(unsigned id, const CVisualPref* pref, CAttr* attr) override;

    void MenuArray(const unsigned* ids, int count, CMenu& menu, const CVisualPref* pref, CAttr* attr);
    /// MenuItem of every id from first to last inclusive.
    void MenuRange(unsigned first, unsigned last, CMenu& menu, const CVisualPref* pref, CAttr* attr);
    bool HasMenu(unsigned id, const CVisualPref* pref, CAttr* attr) {
        return MenuFlags(id, pref, attr) != kMenuNotOffered;
    }
    /// The attribute's own items (when there is one), then the layout items.
    void CreateMenu(CMenu& menu, const CVisualPref* pref, CAttr* attr);
};
