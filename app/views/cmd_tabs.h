// The folder tabs' undoable commands: switching a view's tab (CCmdChangeTab) and renaming a
// folder of a type's layout (CCmdRenameTab, through RenameTemplateFolder).
#pragma once
#include <string>

#include "framework/core/command.h"

class CAttrView;

class CCmdChangeTab : public CCommand {
public:
    /// The view, the key of the folder shown now and the key of the folder chosen.
    CCmdChangeTab(CAttrView* view, std::string oldKey, std::string newKey);
    const char* GetName() override { return "ChangeTab"; }
    const char* GetTitle() override { return "Change Tab"; }
    /// Shows the tab of the old key's title; false when no tab has it.
    bool Undo() override;
    /// Shows the new key's folder; false for the general folder.
    bool Do() override;
    bool RefersTo(CEntity* entity) override;
    bool RefersToView(CAttrView* view) override { return view == m_view; }
    void WriteXml(std::string& out) override;
    void WriteLog(int flags) override;
    bool CheckUndo() override { return true; }
    bool CheckDo() override { return true; }

private:
    /// The view while it is alive.
    CAttrView* LiveView() const;

    CAttrView* m_view;
    std::string m_oldKey;
    std::string m_newKey;
};

class CCmdRenameTab : public CCommand {
public:
    /// The type name of the view's object, the old and new titles, the old and new keys.
    CCmdRenameTab(std::string objName, std::string oldTitle, std::string newTitle, std::string oldKey,
                  std::string newKey);
    const char* GetName() override { return "RenameTab"; }
    const char* GetTitle() override { return "Rename Tab"; }
    bool Undo() override;
    bool Do() override;
    bool RefersTo(CEntity*) override { return false; }
    void WriteXml(std::string& out) override;
    void WriteLog(int flags) override;
    bool CheckUndo() override { return true; }
    bool CheckDo() override { return true; }

private:
    std::string Element(bool encoded) const;

    std::string m_objName;
    std::string m_oldTitle;
    std::string m_newTitle;
    std::string m_oldKey;
    std::string m_newKey;
};

/// Renames a folder of a type's layout: its key (toName empty: unchanged) and its user title
/// (toTitle empty: unchanged); a title another folder shows is refused with a warning, a key
/// in use is refused and only logged, a key beginning "#" gets no title. All views refresh
/// after a rename. True when done.
bool RenameTemplateFolder(const std::string& type, const std::string& fromName, std::string toName,
                          const std::string& fromTitle, const std::string& toTitle);
