// The drop-down editors of cells as widgets and the interface's record of them.
#include "app/qt/views/drop_wnd.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>

#include "app/interface_res.h"
#include "app/qt/interface_qt.h"
#include "app/qt/views/grid_wnd.h"
#include "framework/api/orvix.h"
#include "framework/catalog/attr.h"
#include "framework/catalog/catalog_flags.h"
#include "framework/catalog/listing.h"
#include "framework/core/interface_metrics.h"
#include "framework/util/message.h"
#include "platform/message_box/message_box.h"

namespace {

/// The drop-down kinds.
enum DropKind : int { DROP_LIST = 1, DROP_TREE = 2, DROP_MEMO = 3, DROP_CAL = 4 };

/// Dialog template 123: the memo's edit, OK and Cancel.
RDialogSpec MemoSpec() {
    // The memo's text is not part of the spec: the edit starts empty here, and OnInitDialog fills
    // it from the record.
    return {123, "", {{kDropMemoEditId, RControlKind::kMultiLineText, ""},
                      {IDOK, RControlKind::kDefaultButton, "DLG_STR_OK"},
                      {IDCANCEL, RControlKind::kButton, "DLG_STR_CANCEL"}}};
}

QString Q(const std::string& text) { return QString::fromStdString(text); }

/// Whether a mouse position has left an editor of that size: beside it, below it, or more
/// than one line height above its top.
bool LeftEditor(const QPoint& at, const QSize& size) {
    // With a line height of 16 and an editor 100 wide and 80 high, the points (100, 80) and (50,
    // -16) still count as inside, while (101, 40), (50, 81) and (50, -17) have left. The slack
    // exists above the top only.
    const int line = InterfaceMetricsRecord().lineHeight;
    return at.x() < 0 || at.x() > size.width() || at.y() > size.height() || at.y() < -line;
}

/// The editor goes at the next pass of the events, its record cleared at once.
void CloseEditor(QWidget* editor) {
    // Callers run inside the editor's own events and signals, so deletion is deferred. Hiding can
    // take the focus away and bring a focusOutEvent that calls this again; the record is already
    // clear by then, and a second deleteLater still gives one deletion.
    if (QWidget::mouseGrabber() == editor) editor->releaseMouse();
    CDropCtrls::Get().Forget(editor);
    editor->hide();
    editor->deleteLater();
}

// Compares addresses only and does not look into the window, so a pointer whose widget has gone
// can be asked about.
bool IsLiveWidget(void* window) {
    for (QWidget* widget : QApplication::allWidgets())
        if (widget == window) return true;
    return false;
}

}  // namespace

// The source is a guarded pointer: once its box is destroyed it reads as null, and this gives an
// empty text.
std::string DropRecord::SourceNow() const { return source ? source->text().toStdString() : std::string(); }

void DropRecord::ShowInSource(const std::string& text) const {
    if (!source) return;
    // A CEd takes the text through PutText, other line edits through the plain setText; the type
    // is found at run time because the record holds just a QLineEdit.
    if (auto* ed = dynamic_cast<CEd*>(source.data())) ed->PutText(Q(text));
    else source->setText(Q(text));
}

void DropRecord::FocusSource() const {
    if (source) source->setFocus();
}

CDropList::CDropList(QWidget* parent, const DropRecord& recordIn) : QListWidget(parent), record(recordIn) {
    setObjectName(QString::number(kDropListId));
    // Without tracking, move events come only while a button is held, and mouseMoveEvent could not
    // notice the pointer leaving.
    setMouseTracking(true);
    // The selection, not the current row: taking the focus makes a row current unselected.
    connect(this, &QListWidget::itemSelectionChanged, this, [this] { CommitSelection(); });
}

void CDropList::Fill(const std::string& text) {
    const DropListFill fill = DropListItems(record.attr, text);
    // The attribute can have nothing to show; the list then keeps its old items and its hidden
    // state.
    if (!fill.shown) return;
    // Clearing and choosing a row both change the selection. Unblocked, that would run
    // CommitSelection, which stores a value and closes the editor while it is still being filled.
    blockSignals(true);
    clear();
    for (size_t i = 0; i < fill.items.size(); ++i) {
        auto* item = new QListWidgetItem(Q(fill.items[i]), this);
        // The choices run parallel to the items, so entry i of both describes one row.
        item->setData(Qt::UserRole, fill.choices[i]);
    }
    if (fill.selected >= 0) setCurrentRow(fill.selected);
    blockSignals(false);
    // The list reports its row height as the first argument and the tree as the second, each
    // giving 0 for the other. The height is known only once rows exist.
    CInterface::Get().SetEditorItemHeights(sizeHintForRow(0), 0);
    show();
    raise();
    setFocus();
}

// The selected text goes to the source box first and is then converted for the store. If
// TextToValue turned "Yes" into "1", the box would show "Yes" and "1" would be stored; an empty
// conversion stores the shown text itself.
void CDropList::CommitSelection() {
    const QList<QListWidgetItem*> selected = selectedItems();
    if (!selected.isEmpty()) {
        std::string chosen = selected.front()->text().toStdString();
        // Three texts are weighed: the chosen one, the box's text when the editor was made and its
        // text now. An unchanged choice stores nothing but still closes the list.
        if (DropTextChanged(chosen, record.sourceText, record.SourceNow())) {
            record.ShowInSource(chosen);
            CAttr* target = DropTarget(record.attr);
            const std::string value = target ? target->TextToValue(chosen) : std::string();
            if (!value.empty()) chosen = value;
            DropStore(record.attr, chosen, record.index);
        }
    }
    // Moving the focus usually closes the list already through focusOutEvent; the explicit close
    // covers a record without a source box.
    record.FocusSource();
    CloseEditor(this);
}

void CDropList::focusOutEvent(QFocusEvent* event) {
    QListWidget::focusOutEvent(event);
    // Losing the focus closes the list without committing; CommitSelection is reached through the
    // selection signal alone.
    CloseEditor(this);
}

void CDropList::mouseMoveEvent(QMouseEvent* event) {
    if (LeftEditor(event->position().toPoint(), size())) CloseEditor(this);
    else QListWidget::mouseMoveEvent(event);
}

CDropTree::CDropTree(QWidget* parent, const DropRecord& recordIn) : QTreeWidget(parent), record(recordIn) {
    setObjectName(QString::number(kDropTreeId));
    setHeaderHidden(true);
    setMouseTracking(true);
    // A double click goes to Confirm, which toggles folders itself; the built-in expansion would
    // toggle them a second time.
    setExpandsOnDoubleClick(false);
    // Folders are read when opened and emptied when closed, so reopening one reads the database
    // again.
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { Load(item); });
    connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) { Unload(item); });
}

std::string CDropTree::ItemPath(const QTreeWidgetItem* item) {
    std::string path;
    // Builds from the leaf upwards: for C inside B inside A the path grows from "C" to "B\C" to
    // "A\B\C". A null item gives an empty path.
    for (; item; item = item->parent()) path = item->text(0).toStdString() + (path.empty() ? "" : "\\" + path);
    return path;
}

void CDropTree::AddChildren(QTreeWidgetItem* parent, const std::vector<DropNodeEntry>& entries) {
    for (const DropNodeEntry& entry : entries) {
        // A null parent means the top level of the tree.
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
        item->setText(0, Q(entry.name));
        if (entry.folder) new QTreeWidgetItem(item);  // the placeholder that makes it openable
    }
}

void CDropTree::Load(QTreeWidgetItem* item) {
    // A folder not yet read is known by its placeholder, a single child with an empty text.
    // Anything else is loaded already or is a leaf.
    if (item->childCount() != 1 || !item->child(0)->text(0).isEmpty()) return;
    // The placeholder goes before the read, so a folder that is empty or cannot be read ends with
    // no children, which FillBranch tests for.
    delete item->takeChild(0);
    // Database paths begin with the table: with table "T", item B inside A is read as "T\A\B".
    const auto entries = DropNodeChildren(DropDatabase(), table + "\\" + ItemPath(item));
    if (entries) AddChildren(item, *entries);
}

void CDropTree::Unload(QTreeWidgetItem* item) {
    if (item->childCount() == 0) return;
    for (QTreeWidgetItem* child : item->takeChildren()) delete child;
    // Restores the one empty child that Load looks for; without it the folder could not be opened
    // again.
    new QTreeWidgetItem(item);
}

bool CDropTree::FillObjectTree(const std::string& text, const std::string& typeName, int flags) {
    CDbSystem* db = DropDatabase();
    // Stays unset both without a database and after a failed read, so the two cases share the
    // branch below.
    std::optional<std::vector<DropNodeEntry>> entries;
    if (db) {
        clear();
        const char* tableName = ObjCatalogNameToTable(typeName.c_str());
        // Load and Confirm build their paths from this table, so it is set before any item can be
        // opened. An unknown type name leaves it empty.
        table = tableName ? tableName : "";
        entries = DropNodeChildren(db, table);
    }
    if (!entries) {
        // A folder that cannot be read leaves the database and its files open.
        AppMessageBox("ERR_DB_CANT_OPEN");
        show();
        raise();
        setFocus();
        return false;
    }
    AddChildren(nullptr, *entries);
    const std::string prefix = DropTreePrefix(record.attr);
    // Both entries are inserted at position 0, the internal one first, so with both flags the none
    // entry ends on top. Confirm depends on this: it knows the none entry by its position and the
    // internal one by its text.
    if (flags & DROP_TREE_INTERNAL) insertTopLevelItem(0, new QTreeWidgetItem(QStringList(Q(DropTitle(prefix + "#ENTRY_INTERNAL")))));
    if (flags & DROP_TREE_NONE) insertTopLevelItem(0, new QTreeWidgetItem(QStringList(Q(DropTitle(prefix + "#ENTRY_NONE")))));
    collapseAll();
    std::string current = text;
    // Asterisks are not part of a name in the tree: "A\B*" is looked up as "A\B".
    std::erase(current, '*');
    // The custom title is not a path, and searching for it would only bring up the not-found
    // message.
    if (current != DropTitle(prefix + "#ENTRY_CUSTOM") && topLevelItemCount() > 0) FillBranch(topLevelItem(0), current);
    CInterface::Get().SetEditorItemHeights(0, sizeHintForRow(0));
    show();
    raise();
    setFocus();
    return true;
}

void CDropTree::FillBranch(QTreeWidgetItem* item, const std::string& path) {
    // For "A\B\C" the name is "A" and the rest "B\C". Without a separator the whole path is the
    // name, and the item found is the one to select.
    const size_t cut = path.find('\\');
    const QString name = Q(path.substr(0, cut));
    // Steps through the siblings from the given item; asking for the one past the last gives null
    // and ends the loop.
    for (; item; item = item->parent() ? item->parent()->child(item->parent()->indexOfChild(item) + 1)
                                       : topLevelItem(indexOfTopLevelItem(item) + 1)) {
        if (item->text(0).compare(name, Qt::CaseInsensitive) != 0) continue;
        if (cut == std::string::npos) {
            setCurrentItem(item);
            return;
        }
        // Expanding emits itemExpanded at once, so Load has replaced the placeholder with the real
        // children before they are counted and searched below.
        item->setExpanded(true);
        // The path goes on but there is nothing beneath this item; the search stops without
        // selecting anything.
        if (item->childCount() == 0) {
            AppMessageBox("MB_QUITTING_PREMATURELY");
            return;
        }
        FillBranch(item->child(0), path.substr(cut + 1));
        return;
    }
    // Reached when no sibling has the name. An empty name, as from an empty source text, passes
    // silently.
    if (!name.isEmpty()) AppMessageBox("MB_FAILED_TO_FIND", name.toStdString().c_str(), nullptr, 8);
}

void CDropTree::Confirm() {
    QTreeWidgetItem* item = currentItem();
    if (!item) return;
    // Without an attribute the flags stay 0, so neither special entry is recognised and the item
    // is treated as an object or a folder.
    CListing* listing = record.attr ? DropTarget(record.attr)->GetListing() : nullptr;
    const unsigned listingFlags = listing ? listing->GetTarget()->flags : 0;
    const std::string text = item->text(0).toStdString();
    const bool top = item->parent() == nullptr;
    // Stores the entry's key while the box shows its title. A result of -1 leaves the box and the
    // focus as they were. On success the focus moves to the source box, and focusOutEvent then
    // closes the tree.
    auto storeEntry = [&](const char* entry) {
        if (text == record.sourceText) return;
        if (DropStore(record.attr, entry, record.index) == -1) return;
        record.ShowInSource(text);
        record.FocusSource();
    };
    if (top && indexOfTopLevelItem(item) == 0 && (listingFlags & 0x8)) return storeEntry("#ENTRY_NONE");
    if (top && (listingFlags & 0x80) && text == DropTitle(DropTreePrefix(record.attr) + "#ENTRY_INTERNAL"))
        return storeEntry("#ENTRY_INTERNAL");
    const std::string full = table + "\\" + ItemPath(item);
    if (DropNodeIsObject(DropDatabase(), full)) {
        // The table is stored but not shown: "T\A\B" is stored in full and the box shows "A\B".
        const std::string shown = full.substr(full.find('\\') + 1);
        // The box changes only after the store returns 1; the focus goes back to it either way.
        if (shown != record.SourceNow() && DropStore(record.attr, full, record.index) == 1) record.ShowInSource(shown);
        record.FocusSource();
        return;
    }
    // What is neither a special entry nor an object is opened or closed, which runs Load or
    // Unload, and the tree stays up.
    item->setExpanded(!item->isExpanded());
}

void CDropTree::keyPressEvent(QKeyEvent* event) {
    // Escape closes without storing; the other keys keep the tree's own navigation.
    if (event->key() == Qt::Key_Escape) return CloseEditor(this);
    QTreeWidget::keyPressEvent(event);
}

void CDropTree::mouseDoubleClickEvent(QMouseEvent* event) {
    if (!currentItem()) return QTreeWidget::mouseDoubleClickEvent(event);
    Confirm();
}

void CDropTree::focusOutEvent(QFocusEvent* event) {
    QTreeWidget::focusOutEvent(event);
    QWidget* to = QApplication::focusWidget();
    // Confirm needs the current item, so it comes before the close. Focus going to any other
    // window discards the choice.
    if (confirmWindow && to == confirmWindow) Confirm();
    CloseEditor(this);
}

void CDropTree::mouseMoveEvent(QMouseEvent* event) {
    if (LeftEditor(event->position().toPoint(), size())) CloseEditor(this);
    else QTreeWidget::mouseMoveEvent(event);
}

CDropMemo::CDropMemo(QWidget* parent, const DropRecord& recordIn, const CellRect& rectIn)
    : RDialog(MemoSpec(), parent), record(recordIn), rect(rectIn) {
    if (auto* edit = dynamic_cast<QPlainTextEdit*>(Control(kDropMemoEditId))) edit->setReadOnly(false);
    // Runs for every way the dialog ends, and only OK stores. The memo clears its own record and
    // deletes itself, so whoever opened it must not do so again after a finished dialog.
    connect(this, &QDialog::finished, this, [this](int result) {
        if (result == IDOK) Ok();
        record.FocusSource();
        CDropCtrls::Get().Forget(this);
        deleteLater();
    });
}

bool CDropMemo::OnInitDialog() {
    // The edit starts from the text recorded at creation, not from what the source box holds now.
    Values().SetText(kDropMemoEditId, record.sourceText);
    RDialog::OnInitDialog();
    // The rectangle is in the parent's client area; the dialog is a window of its own.
    const QPoint topLeft = parentWidget() ? parentWidget()->mapToGlobal(QPoint(rect.left, rect.top))
                                          : QPoint(rect.left, rect.top);
    // For a rectangle at (10, 20) in a parent whose client area begins at (100, 200) on the
    // screen, the dialog opens at (110, 220).
    setGeometry(topLeft.x(), topLeft.y(), rect.Width(), rect.bottom - rect.top);
    if (QWidget* edit = Control(kDropMemoEditId)) edit->setFocus();
    return true;
}

int CDropMemo::Ok() {
    auto* edit = dynamic_cast<QPlainTextEdit*>(Control(kDropMemoEditId));
    std::string text = edit ? edit->toPlainText().toStdString() : std::string();
    // An emptied memo stores nothing, so a value cannot be cleared this way. A missing edit
    // control ends here too.
    if (text.empty() || !DropTextChanged(text, record.sourceText, record.SourceNow())) return 0;
    // The box gets the text as typed; the store gets the converted value, or the typed text where
    // the conversion is empty.
    record.ShowInSource(text);
    CAttr* target = DropTarget(record.attr);
    const std::string value = target ? target->TextToValue(text) : std::string();
    if (!value.empty()) text = value;
    return DropStore(record.attr, text, record.index) == 1 ? 1 : 0;
}

CDropCal::CDropCal(QWidget* parent, const DropRecord& recordIn) : QCalendarWidget(parent), record(recordIn) {
    setObjectName(QString::number(kDropCalId));
    setDateRange(QDate(kDropCalFirst.year, kDropCalFirst.month, kDropCalFirst.day),
                 QDate(kDropCalLast.year, kDropCalLast.month, kDropCalLast.day));
    setVerticalHeaderFormat(QCalendarWidget::ISOWeekNumbers);
    // With no stored date, or one that is no real day such as 31 February, the calendar keeps its
    // default selection.
    if (const auto date = DropCalDate(record.attr, record.index)) {
        const QDate shown(date->year, date->month, date->day);
        if (shown.isValid()) setSelectedDate(shown);
    }
    // A mouse click emits clicked and the Enter key activated; both choose the day.
    connect(this, &QCalendarWidget::clicked, this, [this](QDate date) { Choose(date); });
    connect(this, &QCalendarWidget::activated, this, [this](QDate date) { Choose(date); });
}

void CDropCal::Choose(const QDate& date) {
    const std::string text = DropCalText({date.year(), date.month(), date.day()});
    // An empty text means the day is not accepted: nothing is stored and the calendar stays open
    // for another choice.
    if (text.empty()) return;
    DropStore(record.attr, text, record.index);
    record.FocusSource();
    CloseEditor(this);
}

void CDropCal::focusOutEvent(QFocusEvent* event) {
    QCalendarWidget::focusOutEvent(event);
    // The calendar's own buttons and month menu take the focus inside it.
    QWidget* to = QApplication::focusWidget();
    // Focus moving to a child of the calendar keeps it open; focus going elsewhere, or to no
    // widget of the program, closes it.
    if (!to || !isAncestorOf(to)) CloseEditor(this);
}

CDropCtrls& CDropCtrls::Get() {
    static CDropCtrls controls;
    return controls;
}

// The slots are indexed by kind, 1 to 4, and slot 0 stays unused. Other kinds give null, as does a
// slot whose widget has been destroyed.
QWidget* CDropCtrls::Editor(int kind) const { return kind > 0 && kind < 5 ? m_editors[kind].data() : nullptr; }

// Looks up by kind, not by attribute, so the result may be an editor opened for a different
// attribute of the same kind.
QWidget* CDropCtrls::GetDropCtrl(CAttr* attr) const { return Editor(DropKindOf(attr)); }

// Clears a slot only if it holds this very editor, so one that was replaced and closes late does
// not wipe its successor's record.
void CDropCtrls::Forget(QWidget* editor) {
    for (auto& slot : m_editors)
        if (slot == editor) slot = nullptr;
}

void CDropCtrls::DropCtrlCreate(const CellRect& rect, QWidget* parent, CAttr* attr, QLineEdit* source, int index) {
    const int kind = DropKindOf(attr);
    if (kind == 0) return;
    // The box's text is copied now; the editors later compare against it to see whether anything
    // changed.
    DropRecord record{attr, source, source ? source->text().toStdString() : std::string(), index};
    if (QWidget* old = m_editors[kind]) {
        // The slot is emptied before the old editor is dropped, so lookups no longer find an
        // editor waiting for deletion.
        m_editors[kind] = nullptr;
        old->deleteLater();
    }
    QWidget* editor = nullptr;
    switch (kind) {
    case DROP_LIST: editor = new CDropList(parent, record); break;
    case DROP_TREE: {
        auto* tree = new CDropTree(parent, record);
        CListing* listing = DropTarget(attr)->GetListing()->GetTarget();
        // A tree needs an attribute with a listing: the table comes from the target listing's
        // default choice, and FillObjectTree sets it again from the type name it is given.
        const char* tableName = ObjCatalogNameToTable(listing->GetDefaultChoice().c_str());
        tree->table = tableName ? tableName : "";
        editor = tree;
        break;
    }
    // The memo is a dialog of its own that takes its place in OnInitDialog, so the font, geometry
    // and stacking set below are not for it.
    case DROP_MEMO: m_editors[kind] = new CDropMemo(parent, record, rect); return;
    case DROP_CAL: editor = new CDropCal(parent, record); break;
    }
    editor->setFont(InterfaceNormalFont());
    editor->setGeometry(rect.left, rect.top, rect.Width(), rect.bottom - rect.top);
    editor->raise();
    // The calendar is complete as made; the list and the tree stay hidden until they are filled
    // through DropCtrlShow.
    if (kind == DROP_CAL) editor->show();
    m_editors[kind] = editor;
}

// Works on the editor DropCtrlCreate recorded and does nothing if that kind has none. Only the
// list and the tree use the text; the calendar and the memo took their content from the record.
void CDropCtrls::DropCtrlShow(CAttr* attr, const std::string& text) {
    if (!attr) return;
    CListing* listing = DropTarget(attr)->GetListing();
    const int kind = DropValueKind(attr);
    switch (kind) {
    case KIND_DTE:
        if (QWidget* cal = Editor(DROP_CAL)) {
            cal->show();
            cal->setFocus();
        }
        break;
    case KIND_LST:
    case KIND_SBR:
        if (auto* list = dynamic_cast<CDropList*>(Editor(DROP_LIST))) list->Fill(text);
        break;
    case KIND_OBR:
        if (auto* tree = dynamic_cast<CDropTree*>(Editor(DROP_TREE)))
            tree->FillObjectTree(text, listing->GetTarget()->GetChoice(0), DropTreeFlags(attr));
        break;
    case KIND_STR:
        if (auto* memo = dynamic_cast<CDropMemo*>(Editor(DROP_MEMO))) {
            // Returns after the dialog ends. Its finished handler has then cleared the slot, so
            // the comparison below matches only if no dialog ran.
            memo->DoModal();
            // Under automation no dialog ran: the memo goes all the same.
            if (Editor(DROP_MEMO) == memo) {
                Forget(memo);
                memo->deleteLater();
            }
        }
        break;
    default: break;
    }
}

void CDropCtrls::DestroyDropCtrls() {
    for (auto& slot : m_editors) {
        QWidget* editor = slot;
        // Emptied before hiding, since hiding can bring a focusOutEvent that looks for the
        // editor's record.
        slot = nullptr;
        if (!editor) continue;
        if (QWidget::mouseGrabber() == editor) editor->releaseMouse();
        editor->hide();
        editor->deleteLater();
    }
}

void CDropCtrls::OpenFromCell(CCellWnd* cell, QWidget* mainWindow) {
    CGrid* grid = cell ? cell->Grid() : nullptr;
    CAttr* attr = grid ? grid->GetAttr() : nullptr;
    // An open editor of the same kind, even for another cell, makes the button do nothing.
    if (!attr || !mainWindow || !cell->IsActive() || GetDropCtrl(attr)) return;
    if (AttrGetProperty(attr, 11, 0, 0) != 1) return;
    cell->Activate(0);
    // The cell must be a descendant of the main window for this mapping. A cell at (30, 50) of 100
    // by 20 pixels gives the rectangle 30, 50, 130, 70.
    const QPoint topLeft = cell->mapTo(mainWindow, QPoint(0, 0));
    const CellRect cellRect{topLeft.x(), topLeft.y(), topLeft.x() + cell->width(), topLeft.y() + cell->height()};
    const CInterface& resources = CInterface::Get();
    // The editor becomes a child of the main window and is clipped to it, which is why the
    // window's size goes into the calculation.
    const CellRect rect = DropEditorRect(cellRect, mainWindow->width(), mainWindow->height(),
                                         resources.DropCtrlWidth(attr), resources.DropCtrlItemHeight(attr));
    // Creation fills the slot that the show call then looks up, so the order matters.
    DropCtrlCreate(rect, mainWindow, attr, cell->Edit(), cell->ValueIndex());
    DropCtrlShow(attr, cell->Edit() ? cell->Edit()->text().toStdString() : std::string());
}

int CDropCtrls::Answer(int code, NotifyInterface& request) {
    switch (code) {
    case NOTIFY_DROP_CTRL_GET:
        request.answer = Editor(request.which);
        return request.answer ? 1 : 0;
    case NOTIFY_DROP_CTRL_SHOW: {
        for (int kind = 1; kind < 5; ++kind) {
            auto* editor = Editor(kind);
            // The requested window is matched by address against the recorded editors; a pointer
            // to anything else is not followed and ends in 0.
            if (!editor || editor != request.window) continue;
            const auto* text = reinterpret_cast<const char*>(request.argument);
            CAttr* attr = nullptr;
            if (auto* list = dynamic_cast<CDropList*>(editor)) attr = list->record.attr;
            else if (auto* tree = dynamic_cast<CDropTree*>(editor)) attr = tree->record.attr;
            else if (auto* memo = dynamic_cast<CDropMemo*>(editor)) attr = memo->record.attr;
            else if (auto* cal = dynamic_cast<CDropCal*>(editor)) attr = cal->record.attr;
            // The attribute comes from the editor's own record, not from the request; a null text
            // counts as empty.
            DropCtrlShow(attr, text ? text : "");
            return 1;
        }
        return 0;
    }
    case NOTIFY_DROP_CTRL_CREATE: {
        // The request carries untyped pointers, so they must belong to existing widgets before the
        // casts below.
        if (!request.rect || !request.attr || !IsLiveWidget(request.window)) return 0;
        if (request.target && !IsLiveWidget(request.target)) return 0;
        auto* parent = static_cast<QWidget*>(request.window);
        // A target that is no line edit is accepted, but the editor then has no source box to read
        // or write.
        auto* source = request.target ? dynamic_cast<QLineEdit*>(static_cast<QWidget*>(request.target)) : nullptr;
        const CellRect rect{request.rect[0], request.rect[1], request.rect[2], request.rect[3]};
        DropCtrlCreate(rect, parent, request.attr, source, request.flags);
        return 1;
    }
    default: return 0;
    }
}
