// The folder tabs' commands and the renaming of a template folder.
#include "app/views/cmd_tabs.h"

#include "app/desktop_notify.h"
#include "app/views/attr_view.h"
#include "app/views/folder_tabs.h"
#include "app/views/visual_base.h"
#include "framework/catalog/entity.h"
#include "framework/core/folder.h"
#include "framework/core/preferences.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/titles.h"

// Switches a view's folder tab and renames a template folder, both as undoable commands. The tab
// command remembers folder keys, not tab positions, and asks whether its view is still live before
// using it. The rename command holds only names and titles, and its Do and Undo pass them in
// opposite order to RenameTemplateFolder. That function makes its refusal checks on title and key
// before it changes the layout, then stores the title and refreshes the views.
CCmdChangeTab::CCmdChangeTab(CAttrView* view, std::string oldKey, std::string newKey)
    : m_view(view), m_oldKey(std::move(oldKey)), m_newKey(std::move(newKey)) {}

// The command can outlive its view, so the stored pointer is first checked by IsLive and used only
// if that succeeds. Callers must handle null.
CAttrView* CCmdChangeTab::LiveView() const {
    return CAttrView::IsLive(m_view) ? m_view : nullptr;
}

bool CCmdChangeTab::Do() {
    CAttrView* view = LiveView();
    CObjectPref* prefs = view ? view->GetObjectPrefs() : nullptr;
    if (!prefs) return false;
    const int position = prefs->FindFolderIndex(m_newKey);
    // Position 0 is the general folder, which has no tab. The other folders therefore sit one
    // place lower on the strip: folder position 3 is tab 2.
    if (position == 0) return false;
    if (position > 0) view->ChangeTab(position - 1, false);
    return true;
}

bool CCmdChangeTab::Undo() {
    CAttrView* view = LiveView();
    if (!view) return false;
    // The tabs carry titles, not keys, so the old key is turned into its title and compared with
    // the shown texts. The first tab with that title is chosen.
    const std::string title = AppTitle(m_oldKey, TITLE_GET);
    CFolderTabs* tabs = view->FolderTabs();
    for (int i = 0; tabs && i < tabs->GetItemCount(); ++i) {
        if (tabs->GetItemText(i) != title) continue;
        view->ChangeTab(i, false);
        return true;
    }
    return false;
}

bool CCmdChangeTab::RefersTo(CEntity* entity) {
    CAttrView* view = LiveView();
    CSubObj* object = view ? view->GetObj() : nullptr;
    // Both entities must be alive before the containment test looks at them.
    if (!entity || !object || !object->IsAlive() || !entity->IsAlive()) return false;
    return entity == object || EntityIsWithin(object, entity);
}

void CCmdChangeTab::WriteXml(std::string& out) {
    CAttrView* view = LiveView();
    // The view element is left out once the view is gone; the keys are still written.
    out += "<cmd name='ChangeTab'><new s='" + m_newKey + "'/><old s='" + m_oldKey + "'/>" +
           (view ? "<view s='" + view->GetTitle() + "'/>" : std::string()) + "</cmd>\n";
}

void CCmdChangeTab::WriteLog(int flags) {
    // The view's title is encoded too: a title may hold any character.
    CAttrView* view = LiveView();
    if (flags & 1)
        CommandLogPrint("<cmd name='ChangeTab' new='" + LogEncoded(m_newKey) + "'><old s='" + LogEncoded(m_oldKey) + "'/>" +
                        (view ? "<view s='" + LogEncoded(view->GetTitle()) + "'/>" : std::string()));
    if (flags & 2) CommandLogPrint("</cmd>\n");
}

CCmdRenameTab::CCmdRenameTab(std::string objName, std::string oldTitle, std::string newTitle, std::string oldKey,
                             std::string newKey)
    : m_objName(std::move(objName)),
      m_oldTitle(std::move(oldTitle)),
      m_newTitle(std::move(newTitle)),
      m_oldKey(std::move(oldKey)),
      m_newKey(std::move(newKey)) {}

bool CCmdRenameTab::Do() {
    return RenameTemplateFolder(m_objName, m_oldKey, m_newKey, m_oldTitle, m_newTitle);
}

// The same rename with both pairs swapped, so an undo passes the same title and key checks as a Do
// and can be refused by them.
bool CCmdRenameTab::Undo() {
    return RenameTemplateFolder(m_objName, m_newKey, m_oldKey, m_newTitle, m_oldTitle);
}

// The XML output takes the values as they are, the log takes them encoded; the caller adds the
// closing tag.
std::string CCmdRenameTab::Element(bool encoded) const {
    auto value = [encoded](const std::string& text) { return encoded ? LogEncoded(text) : text; };
    return "<cmd name='RenameTab' new-title='" + value(m_newTitle) + "'><view s='" + value(m_objName) +
           "'/><old-title s='" + value(m_oldTitle) + "'/><old-name s='" + value(m_oldKey) + "'/><new-name s='" +
           value(m_newKey) + "'/>";
}

void CCmdRenameTab::WriteXml(std::string& out) {
    out += Element(false) + "</cmd>\n";
}

void CCmdRenameTab::WriteLog(int flags) {
    if (flags & 1) CommandLogPrint(Element(true));
    if (flags & 2) CommandLogPrint("</cmd>\n");
}

// toName is taken by value because an empty one is replaced by fromName below.
bool RenameTemplateFolder(const std::string& type, const std::string& fromName, std::string toName,
                          const std::string& fromTitle, const std::string& toTitle) {
    CPreferences* preferences = CurrentPreferences();
    if (!preferences) return false;
    auto found = preferences->ObjectPrefs().find(type);
    if (found == preferences->ObjectPrefs().end() || !found->second) return false;
    CObjectPref& prefs = *found->second;
    // A rename that keeps its title, or gives no old one, skips this check; otherwise the folder
    // could be found in conflict with itself.
    if (!fromTitle.empty() && fromTitle != toTitle && prefs.FindFolder(toTitle) >= 0) {
        AppMessageBox("WRN_FOLDER_TITLE_IN_USE", toTitle.c_str());
        return false;
    }
    // With the key unchanged the block below is skipped, and only the title is stored, under the
    // existing key.
    if (toName.empty()) toName = fromName;
    MessageHost* host = MessageAppHost();
    // Null when there is no message host or title table; a key can still be renamed then, but no
    // title is stored.
    CTitles* user = host && host->titles ? &host->titles->User() : nullptr;
    if (!fromName.empty() && toName != fromName) {
        if (prefs.FindFolderIndex(toName) >= 0) {
            AppMessageBox("WRN_FOLDER_NAME_IN_USE", toName.c_str(), nullptr, MSG_SILENT);
            return false;
        }
        const int index = prefs.FindFolderIndex(fromName);
        if (index < 0) return false;
        // A new key without a title of its own keeps the title the folder shows.
        const std::string shown = AppTitle(fromName, TITLE_FIND);
        // Keys beginning "#" are passed over, and a title the new key already has is not
        // overwritten.
        if (toTitle.empty() && user && !shown.empty() && AppTitle(toName, TITLE_FIND).empty() && toName[0] != '#')
            user->Store(toName, shown);
        prefs.folders[index]->name = toName;
        prefs.Mark();
    }
    if (!toName.empty() && !toTitle.empty()) {
        if (toName[0] == '#') return false;
        AppTitle(toName, 5);
        if (user) {
            user->Store(toName, toTitle);
            user->modified = true;
        }
    }
    DesktopRefreshViews();
    return true;
}
