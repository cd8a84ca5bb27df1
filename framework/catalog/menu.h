// Menus without windows: a menu of numbered commands (context menus and the main menu bar)
// that the view layer shows, edited by insert, remove and search by text, and
// CMenuHandler, the protocol through which attributes (and later visuals and tables) decide
// whether an item is offered, with which flags and under which text.
#pragma once
#include <memory>
#include <string>
#include <vector>

class CAttr;
class CVisualPref;

/// Flags of a menu item, the platform's menu-item values.
inline constexpr unsigned MF_GRAYED = 0x01;
inline constexpr unsigned MF_CHECKED = 0x08;
inline constexpr unsigned MF_POPUP = 0x10;
inline constexpr unsigned MF_SEPARATOR = 0x800;
/// What MenuFlags answers for an item that is not offered.
inline constexpr unsigned kMenuNotOffered = static_cast<unsigned>(-1);

/// Command numbers of the attributes' context menus.
enum MenuCommand : unsigned {
    CMD_SHOW_AS_INTEGER = 1707,
    CMD_SEPARATOR = 1712,
    CMD_SHOW_AS = 1714,
    CMD_USER_ENTRY = 1748,
    CMD_VISIBLE_DIGITS = 2910,
    CMD_SIGNIFICANT_DIGITS_1 = 2911,  ///< to 2915: 1 to 5 significant digits
    CMD_ALL_DIGITS = 2920,
    CMD_FIXED_DECIMALS_1 = 2921,      ///< to 2924: 1 to 4 fixed decimals
    CMD_GRAPH = 2932,
    CMD_STATISTICS = 2933,
    CMD_HELP = 2951,
    CMD_UNITS = 3150,
    CMD_UNIT_FIRST = 3151,            ///< to 3170: one item per unit
    CMD_UNIT_LAST = 3170,
    CMD_CALC_FN_FIRST = 3211,         ///< to 3215: one item per calculation function
    CMD_CALC_FN_LAST = 3215,
    CMD_CALCULATE_FROM = 3216,
};

class CMenu;

/// One item: a command, a separator or a popup.
struct CMenuEntry {
    unsigned id = 0;
    std::string text;
    unsigned flags = 0;
    std::unique_ptr<CMenu> popup;
};

class CMenu {
public:
    void AppendItem(unsigned id, const std::string& text, unsigned flags);
    /// Inserts an item before position index (the end when index is the count or more).
    void InsertItem(int index, unsigned id, const std::string& text, unsigned flags);
    /// Removes the entry at index (a popup with its items); false when there is none.
    bool RemoveAt(int index);
    /// Removes every item of the command, searched through the popups too; the number removed.
    int RemoveCommand(unsigned id);
    /// Removes every entry.
    void Clear() { m_entries.clear(); }
    /// Appends a separator unless the menu already ends with one (an empty menu gets one).
    void AppendSeparator();
    /// Appends the popup under text; MF_POPUP is added to the flags.
    void AppendPopup(std::unique_ptr<CMenu> popup, const std::string& text, unsigned flags);
    int GetCount() const { return static_cast<int>(m_entries.size()); }
    const CMenuEntry& GetEntry(int index) const { return m_entries[index]; }
    /// The first item of the command, searched through the popups too; null when none.
    const CMenuEntry* FindItem(unsigned id) const;
    /// The first popup whose text is text; null when none.
    const CMenu* FindPopup(const std::string& text) const;
    CMenu* FindPopup(const std::string& text);
    /// The position of the first entry whose text is text, searched from last down to first
    /// (not below position first); -1 when none.
    int FindTextFromEnd(const std::string& text, int first = 0) const;
    /// The popup at index; null when that entry is no popup.
    CMenu* PopupAt(int index);
    /// Tidies the separators here and in every popup: of two adjacent ones the second goes,
    /// and none stays at the top or the bottom.
    void TidySeparators();

private:
    std::vector<CMenuEntry> m_entries;
};

class CMenuHandler {
public:
    virtual ~CMenuHandler() = default;
    /// The flags of a command's item, or kMenuNotOffered. The base offers every command plainly.
    virtual unsigned MenuFlags(unsigned id, const CVisualPref* pref, CAttr* attr);
    /// Appends the command's item unless MenuFlags leaves it out; 1712 is a separator.
    virtual void MenuItem(unsigned id, CMenu& menu, const CVisualPref* pref, CAttr* attr);
    /// The text of the command: the first line of its string-table entry through the title
    /// table, with an accelerator ampersand.
    virtual std::string MenuTitle(unsigned id, const CVisualPref* pref, CAttr* attr);
};
