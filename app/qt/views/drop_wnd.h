// The drop-down editors of cells as widgets: the choice list, the object tree, the memo
// dialog and the calendar, and the interface's record of the one open editor of each kind
// (made, shown, found and deleted by it, and reached by the interface codes 4376 to 4378).
#pragma once
#include <QCalendarWidget>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QTreeWidget>
#include <array>
#include <string>

#include "app/qt/rdialog.h"
#include "app/views/drop_editors.h"
#include "framework/util/notify.h"

class CAttr;
class CCellWnd;

/// What each editor remembers: the attribute, the source box, its text at creation and the
/// value index.
struct DropRecord {
    CAttr* attr = nullptr;
    QPointer<QLineEdit> source;
    std::string sourceText;
    int index = 0;
    /// The source box's current text; empty without one.
    std::string SourceNow() const;
    /// The source box shows the text without a commit on the way.
    void ShowInSource(const std::string& text) const;
    void FocusSource() const;
};

class CDropList : public QListWidget {
public:
    CDropList(QWidget* parent, const DropRecord& record);
    void Fill(const std::string& text);
    /// Commits the selected item, then the source box takes the focus back.
    void CommitSelection();
    DropRecord record;

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
};

class CDropTree : public QTreeWidget {
public:
    CDropTree(QWidget* parent, const DropRecord& record);
    /// Fills the top level from the type's table; false (and "ERR_DB_CANT_OPEN" shown) when
    /// there is no database or the table cannot be read; the database stays open.
    bool FillObjectTree(const std::string& text, const std::string& typeName, int flags);
    /// Opens the tree along a "\\" path from the item and selects its last item.
    void FillBranch(QTreeWidgetItem* item, const std::string& path);
    /// Confirms the selected item as a double click does.
    void Confirm();
    /// The item's path from the top, names joined by "\\".
    static std::string ItemPath(const QTreeWidgetItem* item);
    std::string table;
    DropRecord record;
    /// The window whose focus confirms (the template page's OK); none for cells.
    QPointer<QWidget> confirmWindow;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void AddChildren(QTreeWidgetItem* parent, const std::vector<DropNodeEntry>& entries);
    void Load(QTreeWidgetItem* item);
    void Unload(QTreeWidgetItem* item);
};

class CDropMemo : public RDialog {
public:
    CDropMemo(QWidget* parent, const DropRecord& record, const CellRect& rect);
    bool OnInitDialog() override;
    /// OK: stores a non-empty changed text; 1 when stored.
    int Ok();
    DropRecord record;
    CellRect rect;
};

class CDropCal : public QCalendarWidget {
public:
    CDropCal(QWidget* parent, const DropRecord& record);
    /// A chosen day: stored at the value index from 2000 on; then the calendar goes.
    void Choose(const QDate& date);
    DropRecord record;

protected:
    void focusOutEvent(QFocusEvent* event) override;
};

/// The interface's drop-down editors, at most one of each kind.
class CDropCtrls {
public:
    static CDropCtrls& Get();
    /// The open editor of the attribute's kind; null when none is open.
    QWidget* GetDropCtrl(CAttr* attr) const;
    QWidget* Editor(int kind) const;
    void DropCtrlCreate(const CellRect& rect, QWidget* parent, CAttr* attr, QLineEdit* source, int index);
    void DropCtrlShow(CAttr* attr, const std::string& text);
    void DestroyDropCtrls();
    /// The drop-down button of a cell: the editor opens over the main window.
    void OpenFromCell(CCellWnd* cell, QWidget* mainWindow);
    /// Answers the interface codes 4376 to 4378; 0 for any other.
    int Answer(int code, NotifyInterface& request);
    /// An editor going away clears its record.
    void Forget(QWidget* editor);

private:
    std::array<QPointer<QWidget>, 5> m_editors;
};
