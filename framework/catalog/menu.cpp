// Menus of numbered commands and the base answers of the menu handler.
#include "framework/catalog/menu.h"

#include "framework/util/titles.h"

void CMenu::AppendItem(unsigned id, const std::string& text, unsigned flags) {
    CMenuEntry entry;
    entry.id = id;
    entry.text = text;
    entry.flags = flags;
    m_entries.push_back(std::move(entry));
}

void CMenu::AppendSeparator() {
    if (!m_entries.empty() && (m_entries.back().flags & MF_SEPARATOR)) return;
    AppendItem(0, {}, MF_SEPARATOR);
}

void CMenu::AppendPopup(std::unique_ptr<CMenu> popup, const std::string& text, unsigned flags) {
    CMenuEntry entry;
    entry.text = text;
    entry.flags = flags | MF_POPUP;
    entry.popup = std::move(popup);
    m_entries.push_back(std::move(entry));
}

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
    for (const CMenuEntry& entry : m_entries)
        if (entry.popup && entry.text == text) return entry.popup.get();
    return nullptr;
}

unsigned CMenuHandler::MenuFlags(unsigned, const CVisualPref*, CAttr*) { return 0; }

void CMenuHandler::MenuItem(unsigned id, CMenu& menu, const CVisualPref* pref, CAttr* attr) {
    unsigned flags = MenuFlags(id, pref, attr);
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
