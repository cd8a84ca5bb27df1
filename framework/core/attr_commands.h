// The undoable commands of the attribute core: the store of one text (CCmdStore), the insert
// or remove of one index of one attribute (CCmdResizeAttr) and of one row of a root
// dimension with everything that follows it (CCmdResizeDim).
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "framework/core/command.h"

class CAttr;

class CCmdStore : public CCommand {
public:
    /// The title is "%s %s" of the texts of "STR_EDIT" and of the parameter.
    CCmdStore(CAttr* attr, std::string oldText, std::string newText, int index);
    const char* GetName() override { return "SetStr"; }
    const char* GetTitle() override { return m_title.c_str(); }
    bool Undo() override { return Store(m_oldText); }
    bool Do() override { return Store(m_newText); }
    bool UsesAttr(CAttr* attr) override { return attr == m_attr; }
    bool RefersTo(CEntity* entity) override;
    void WriteXml(std::string& out) override;
    void WriteLog(int flags) override;
    bool CheckUndo() override { return true; }
    bool CheckDo() override { return true; }

private:
    /// Stores the text through CAttr::SetStrAt without a new command; false when refused.
    bool Store(const std::string& text);

    CAttr* m_attr;
    std::string m_oldText;
    std::string m_newText;
    int m_index;
    std::string m_title;
};

class CCmdResizeAttr : public CCommand {
public:
    /// primary: the attribute's own first dimension changes by one (a root); otherwise only
    /// its values follow a root that changed.
    CCmdResizeAttr(CAttr* attr, int index, bool remove, bool primary);
    const char* GetName() override { return m_remove ? "AttrRemove" : "AttrInsert"; }
    const char* GetTitle() override { return m_remove ? "Remove Index" : "Insert Index"; }
    bool Undo() override;
    bool Do() override;
    bool UsesAttr(CAttr* attr) override { return attr == m_attr; }
    bool RefersTo(CEntity* entity) override;
    void WriteXml(std::string& out) override;
    void WriteLog(int flags) override;
    bool CheckUndo() override { return true; }
    bool CheckDo() override { return true; }

private:
    /// Keeps the row's text (not for remote parameters) and, for a primary resize, the row's
    /// texts of every parameter it dimensions (through the whole chain, one-dimensional ones),
    /// and removes the row; the last row of a primary resize is never removed.
    bool RemoveRow();
    /// Inserts the row; restore puts the kept texts back.
    bool InsertRow(bool restore);

    CAttr* m_attr;
    std::string m_text;
    std::vector<std::pair<CAttr*, std::string>> m_dimensionedTexts;
    int m_index;
    bool m_remove;
    bool m_primary;
};

class CCmdResizeDim : public CMultiCommand {
public:
    CCmdResizeDim(CAttr* attr, int index, bool remove);
    const char* GetName() override { return m_remove ? "DimRemove" : "DimInsert"; }
    const char* GetTitle() override { return m_remove ? "Remove Index" : "Insert Index"; }
    /// Inserts or removes the row through a command recorded in this command's own list.
    bool Do() override;
    /// Takes back the recorded commands in the order they were done.
    bool Undo() override;
    bool UsesAttr(CAttr* attr) override;
    bool RefersTo(CEntity* entity) override;
    void WriteXml(std::string& out) override;
    void WriteLog(int flags) override;

private:
    std::string OpeningPart() const;

    CAttr* m_attr;
    int m_index;
    bool m_remove;
};
