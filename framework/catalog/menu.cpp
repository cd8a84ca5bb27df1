// Menus of numbered commands and the base answers of the menu handler.
#include "framework/catalog/menu.h"

#include <algorithm>

#include "framework/util/titles.h"

void CMenu::AppendItem(unsigned id, const std::string& text, unsigned flags) {
    CMenuEntry entry;
    entry.id = id;
    entry.text = text;
    entry.flags = flags;
    // An entry owns its popup through a unique_ptr and cannot be copied, so it is moved into the
    // list.
    m_entries.push_back(std::move(entry));
}

void CMenu::AppendSeparator() {
    // Only the last entry is checked. Separators left at the top or bottom are the work of
    // TidySeparators.
    if (!m_entries.empty() && (m_entries.back().flags & MF_SEPARATOR)) return;
    AppendItem(0, {}, MF_SEPARATOR);
}

// The menu takes ownership of the popup. Other methods recognise a popup by its pointer and not by
// MF_POPUP, so a null one would be searched as a command with id 0.
void CMenu::AppendPopup(std::unique_ptr<CMenu> popup, const std::string& text, unsigned flags) {
    CMenuEntry entry;
    entry.text = text;
    entry.flags = flags | MF_POPUP;
    entry.popup = std::move(popup);
    m_entries.push_back(std::move(entry));
}

void CMenu::InsertItem(int index, unsigned id, const std::string& text, unsigned flags) {
    CMenuEntry entry;
    entry.id = id;
    entry.text = text;
    entry.flags = flags;
    // A negative index inserts at the front; index 9 in a menu of 3 becomes 3, the end.
    const size_t at = index < 0 ? 0 : std::min<size_t>(static_cast<size_t>(index), m_entries.size());
    m_entries.insert(m_entries.begin() + static_cast<std::ptrdiff_t>(at), std::move(entry));
}

bool CMenu::RemoveAt(int index) {
    if (index < 0 || index >= GetCount()) return false;
    m_entries.erase(m_entries.begin() + index);
    return true;
}

int CMenu::RemoveCommand(unsigned id) {
    int removed = 0;
    // Runs backwards so that erasing an entry does not shift those still to be visited.
    for (size_t i = m_entries.size(); i-- > 0;) {
        CMenuEntry& entry = m_entries[i];
        if (entry.popup) {
            // A popup stays in the menu even when this empties it.
            removed += entry.popup->RemoveCommand(id);
        } else if (entry.id == id && !(entry.flags & MF_SEPARATOR)) {
            m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(i));
            ++removed;
        }
    }
    return removed;
}

CMenu* CMenu::FindPopup(const std::string& text) {
    // The cast to const selects the other overload; without it this method would call itself
    // forever.
    return const_cast<CMenu*>(static_cast<const CMenu*>(this)->FindPopup(text));
}

int CMenu::FindTextFromEnd(const std::string& text, int first) const {
    // The second test keeps a negative first from running below position 0.
    for (int i = GetCount() - 1; i >= first && i >= 0; --i)
        if (!(m_entries[i].flags & MF_SEPARATOR) && m_entries[i].text == text) return i;
    return -1;
}

CMenu* CMenu::PopupAt(int index) {
    if (index < 0 || index >= GetCount()) return nullptr;
    // The menu still owns the popup, so the pointer ends with its entry.
    return m_entries[index].popup.get();
}

void CMenu::TidySeparators() {
    std::vector<CMenuEntry> kept;
    for (CMenuEntry& entry : m_entries) {
        if (entry.popup) entry.popup->TidySeparators();
        const bool separator = entry.flags & MF_SEPARATOR;
        // Separator, A, separator, separator, B, separator becomes A, separator, B: this line
        // drops the first and the fourth entry, and the check after the loop drops the last. One
        // removal there is enough, because no two kept separators are adjacent.
        if (separator && (kept.empty() || (kept.back().flags & MF_SEPARATOR))) continue;
        kept.push_back(std::move(entry));
    }
    if (!kept.empty() && (kept.back().flags & MF_SEPARATOR)) kept.pop_back();
    m_entries = std::move(kept);
}

// Goes depth first in menu order. The result points into the entry list, so do not hold it across
// changes to the menu.
const CMenuEntry* CMenu::FindItem(unsigned id) const {
    for (const CMenuEntry& entry : m_entries) {
        if (entry.popup) {
            if (const CMenuEntry* inner = entry.popup->FindItem(id)) return inner;
        } else if (entry.id == id && !(entry.flags & MF_SEPARATOR)) {
            return &entry;
        }
    }
    return nullptr;
}

const CMenu* CMenu::FindPopup(const std::string& text) const {
    // Searches this level only, unlike FindItem, which enters the popups.
    for (const CMenuEntry& entry : m_entries)
        if (entry.popup && entry.text == text) return entry.popup.get();
    return nullptr;
}

unsigned CMenuHandler::MenuFlags(unsigned, const CVisualPref*, CAttr*) { return 0; }

void CMenuHandler::MenuItem(unsigned id, CMenu& menu, const CVisualPref* pref, CAttr* attr) {
    unsigned flags = MenuFlags(id, pref, attr);
    // Tested before the separator case, so a handler can withhold separators too. MenuTitle is
    // asked only for commands that are offered.
    if (flags == kMenuNotOffered) return;
    if (id == CMD_SEPARATOR)
        menu.AppendSeparator();
    else
        menu.AppendItem(id, MenuTitle(id, pref, attr), flags);
}

std::string CMenuHandler::MenuTitle(unsigned id, const CVisualPref*, CAttr*) {
    std::string line = TitlesFromUINT(id, 0);
    return TitlesAddAmpersand(line.c_str());
}
