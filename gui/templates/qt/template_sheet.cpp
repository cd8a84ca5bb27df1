// The template property sheet, its four pages and the template dialog.
#include "gui/templates/qt/template_sheet.h"

#include <QApplication>
#include <QBitmap>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/qt/erovan2_app.h"
#include "app/qt/help_window.h"
#include "app/qt/interface_qt.h"
#include "app/qt/main_frame.h"
#include "app/qt/views/drop_wnd.h"
#include "app/qt/window_helpers.h"
#include "app/views/drop_editors.h"
#include "framework/api/orvix.h"
#include "framework/catalog/obj_type.h"
#include "framework/core/orvix_core.h"
#include "framework/core/preferences.h"
#include "framework/util/message.h"
#include "framework/util/titles.h"

namespace {

// TitlesGet's bytes are read as UTF-8, so titles with accented letters come through whole. The
// argument is a text key, not the text to show.
QString Title(const char* key) { return QString::fromUtf8(TitlesGet(key)); }
QString Q(const std::string& text) { return QString::fromStdString(text); }

// Stores a control number as the widget's object name, so findChild can reach it by its digits,
// for example "1023". The widget comes back with its own type, which lets creation and naming
// stand in one expression.
template <class Widget>
Widget* WithId(Widget* widget, int id) {
    widget->setObjectName(QString::number(id));
    return widget;
}

/// A type's list image: its bitmap with the colour RGB(1,1,1) transparent.
QIcon TypeIcon(const std::string& bitmap) {
    QPixmap image = LoadBitmapRes(bitmap);
    // A bitmap that can't be loaded gives an empty icon, so the row shows its text alone and no
    // mask is built from a null image.
    if (image.isNull()) return {};
    // The match is exact: a pure black pixel, RGB(0,0,0), stays visible, while RGB(1,1,1) turns
    // transparent.
    image.setMask(image.createMaskFromColor(QColor(1, 1, 1)));
    return QIcon(image);
}

/// A list view in report mode with the object column at 40 % of the room, single selection,
/// rows sorted by their text.
QTreeWidget* TypeList(QWidget* parent, int id, const char* secondColumnKey) {
    auto* list = WithId(new QTreeWidget(parent), id);
    list->setColumnCount(2);
    list->setHeaderLabels({Title("STR_OBJECT"), Title(secondColumnKey)});
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSortingEnabled(true);
    list->sortByColumn(0, Qt::AscendingOrder);
    list->setIconSize(QSize(16, 15));
    return list;
}

// Must run once the list has its width, so the pages call it from InitPage and not from their
// constructors. The scroll bar's width is taken off whether or not the bar is showing. With a
// width of 419 and a bar of 17, the room is 400 and the first column gets 160.
void SizeColumns(QTreeWidget* list) {
    const int room = list->width() - list->style()->pixelMetric(QStyle::PM_ScrollBarExtent) - 2;
    list->setColumnWidth(0, room * 40 / 100);
}

// Item data holding the type's position in the sheet's Types(). The row number can't serve for
// this, because the lists sort their rows and leave out noSave types. With types A, B (noSave) and
// C, C stands in row 1 but stores 2.
constexpr int kTypeIndexRole = Qt::UserRole;

}  // namespace

// The window title holds the caption's key for now. The sheet's constructor reads it back and
// translates it for the tab, so a page must pass a key here and not a finished text.
CTemplatePage::CTemplatePage(CTemplateSheet& sheet, const char* captionKey) : m_sheet(sheet) {
    setWindowTitle(captionKey);
}

// General.

CTemplateGeneral::CTemplateGeneral(CTemplateSheet& sheet) : CTemplatePage(sheet, "DLG_STR_IDD_PAGE_GENERAL") {
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(Title("DLG_STR_GEN_APPEARANCE"), this);
    auto* inner = new QVBoxLayout(group);
    m_highlight = WithId(new QCheckBox(Title("DLG_STR_HIGHLIGHT_SELECTED_TAB"), group), 1023);
    m_calendar = WithId(new QCheckBox(Title("DLG_STR_SHOW_CALENDAR_DROPDOWN"), group), 1024);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(Title("DLG_STR_FONT_SIZE"), group));
    m_fontSize = WithId(new QComboBox(group), 1022);
    m_fontSize->setEditable(true);
    m_fontSize->addItems({"8", "10"});
    row->addWidget(m_fontSize);
    row->addStretch();
    inner->addWidget(m_highlight);
    inner->addWidget(m_calendar);
    inner->addLayout(row);
    layout->addWidget(group);
    layout->addWidget(new QLabel(Title("DLG_STR_ADJUST_APPEARANCE"), this));
    layout->addStretch();
}

// Loads the controls from the preferences. OpenPage calls this each time the page is opened, so
// whatever was in the controls before is replaced.
void CTemplateGeneral::InitPage() {
    CPreferences& prefs = m_sheet.Prefs();
    m_highlight->setChecked(prefs.highlightTab);
    m_calendar->setChecked(prefs.showCalendar);
    // The combo box is editable, so a size outside the two listed ones, such as 9, still shows as
    // it is.
    m_fontSize->setEditText(QString::number(prefs.fontSize));
    m_sheet.SetTemplateSheetTitle();
}

// Runs when the sheet is accepted. The font size goes over as the typed text, so turning it into a
// number is left to TemplateApplyGeneral.
void CTemplateGeneral::OnOK() {
    TemplateApplyGeneral(m_sheet.Prefs(), m_highlight->isChecked(), m_calendar->isChecked(),
                         m_fontSize->currentText().toStdString());
    // A hook may be left empty, so it is tested before the call. The refresh must follow the apply
    // step, or the views would redraw with the old values.
    if (m_sheet.Hooks().refreshViews) m_sheet.Hooks().refreshViews();
}

// Defaults.

CTemplateDefaults::CTemplateDefaults(CTemplateSheet& sheet) : CTemplatePage(sheet, "DLG_STR_IDD_PAGE_DEFAULTS") {
    auto* layout = new QVBoxLayout(this);
    m_label = WithId(new QLabel(this), 6003);
    m_list = TypeList(this, 1862, "STR_DEFAULT_FILE");
    // The hidden line edit links the drop tree to this page: OpenTree hands it over as the
    // record's source, and a change of its text calls ChoiceArrived. It isn't in the layout
    // because the user doesn't type in it.
    m_edit = WithId(new QLineEdit(this), 1863);
    m_edit->hide();
    layout->addWidget(m_label);
    layout->addWidget(m_list, 1);
    connect(m_list, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { OpenTree(item); });
    connect(m_edit, &QLineEdit::textChanged, this, [this](const QString& text) { ChoiceArrived(text); });
}

// Rebuilds the list from the sheet's types and the default currently shown for each one. Choices
// live in column 1 until OnOK writes them to the preferences.
void CTemplateDefaults::InitPage() {
    m_label->setText(Title("STR_LABEL_CHOOSE_DEFAULT"));
    SizeColumns(m_list);
    m_list->clear();
    // clear() deletes the items, so a pointer kept from an earlier click would dangle.
    m_current = nullptr;
    const std::vector<TemplateObjType>& types = m_sheet.Types();
    for (size_t i = 0; i < types.size(); ++i) {
        if (types[i].noSave) continue;
        auto* item = new QTreeWidgetItem(m_list);
        item->setText(0, Q(types[i].title));
        item->setIcon(0, TypeIcon(types[i].bitmap));
        item->setData(0, kTypeIndexRole, static_cast<int>(i));
        item->setText(1, Q(TemplateDefaultShown(*types[i].type)));
    }
}

// Covers the list with a drop tree for the clicked type. m_current and m_remembered tell
// ChoiceArrived which row to change and what it held before. The list returns when the tree loses
// focus or is destroyed.
void CTemplateDefaults::OpenTree(QTreeWidgetItem* item) {
    m_current = item;
    if (!item) return;
    const TemplateObjType& type = m_sheet.Types().at(static_cast<size_t>(item->data(0, kTypeIndexRole).toInt()));
    m_remembered = item->text(1).toStdString();
    {
        // The starting text must not count as a choice, so textChanged is held back while it is
        // set. The blocker's scope ends before the tree exists, so later changes do get through.
        const QSignalBlocker quiet(m_edit);
        m_edit->setText(Q(m_remembered));
    }
    // The tree isn't managed by the layout, so it gets the list's rectangle by hand, read before
    // the list is hidden.
    const QRect area = m_list->geometry();
    m_list->hide();
    DropRecord record;
    record.source = m_edit;
    record.sourceText = m_remembered;
    m_tree = WithId(new CDropTree(this, record), 6000);
    m_tree->confirmWindow = m_sheet.OkButton();
    m_tree->setFont(InterfaceNormalFont());
    m_tree->setGeometry(area);
    // Sends the tree's focus events through eventFilter, which switches the label text and brings
    // the list back.
    m_tree->installEventFilter(this);
    // The tree may go with the page, after its label and list.
    connect(m_tree.data(), &QObject::destroyed, this, [label = QPointer<QLabel>(m_label), list = QPointer<QTreeWidget>(m_list)] {
        if (label) label->setText(Title("STR_LABEL_CHOOSE_DEFAULT"));
        if (list) list->show();
    });
    // The built-in "default" names no stored object: nothing is selected then.
    const std::string file = type.type->GetTable() + "\\" + m_remembered;
    m_tree->FillObjectTree(DropNodeIsObject(DropDatabase(), file) ? m_remembered : std::string(), type.name, 0);
}

// While the tree has the focus the label names the type being chosen for; when the focus leaves,
// the general label and the list return. Events are passed on to the base class and not swallowed,
// so the tree still handles its own focus changes.
bool CTemplateDefaults::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_tree && m_current) {
        if (event->type() == QEvent::FocusIn) {
            const TemplateObjType& type =
                m_sheet.Types().at(static_cast<size_t>(m_current->data(0, kTypeIndexRole).toInt()));
            m_label->setText(Title("STR_LABEL_SELECT_DEFAULT").replace("%s", Q(type.title)));
        } else if (event->type() == QEvent::FocusOut) {
            m_label->setText(Title("STR_LABEL_CHOOSE_DEFAULT"));
            m_list->show();
        }
    }
    return CTemplatePage::eventFilter(watched, event);
}

// Takes the text that arrives in the hidden line edit. Text arriving before a row was clicked is
// ignored, and so is a repeat of the remembered name. The new name goes to the row and becomes the
// remembered one, but the preferences wait for OnOK.
void CTemplateDefaults::ChoiceArrived(const QString& text) {
    if (!m_current || m_remembered.empty()) return;
    const std::string chosen = text.toStdString();
    if (chosen == m_remembered) return;
    m_remembered = chosen;
    m_current->setText(1, text);
}

// Writes back the rows as they stand, changed or not. The type is found through the stored
// position, since sorting makes row order differ from type order.
void CTemplateDefaults::OnOK() {
    const std::vector<TemplateObjType>& types = m_sheet.Types();
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_list->topLevelItem(i);
        const TemplateObjType& type = types.at(static_cast<size_t>(item->data(0, kTypeIndexRole).toInt()));
        TemplateApplyDefault(m_sheet.Prefs(), type.name, item->text(1).toStdString());
    }
}

// Bitmaps.

CTemplateBitmaps::CTemplateBitmaps(CTemplateSheet& sheet) : CTemplatePage(sheet, "DLG_STR_IDD_PAGE_BITMAPS") {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(WithId(new QLabel(Title("STR_LABEL_CHOOSE_BITMAP"), this), 10017));
    m_list = TypeList(this, 10016, "STR_BITMAP_FILE");
    layout->addWidget(m_list, 1);
    auto* hidden = WithId(new QLineEdit(this), 1863);
    hidden->hide();
    layout->addWidget(WithId(new QLabel(Title("STR_LABEL_BITMAP_FILE"), this), 10018));
    m_choices = WithId(new QComboBox(this), 10019);
    m_choices->setIconSize(QSize(16, 15));
    layout->addWidget(m_choices);
    // Follows the current row, whether it was reached by mouse or by keyboard.
    connect(m_list, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item, QTreeWidgetItem*) { TypeSelected(item); });
    // activated is sent for the user's own choice and not for setCurrentIndex, so filling the
    // combo box in TypeSelected doesn't write to the preferences.
    connect(m_choices, &QComboBox::activated, this,
            [this](int index) { BitmapChosen(m_choices->itemText(index).toStdString()); });
}

void CTemplateBitmaps::InitPage() {
    SizeColumns(m_list);
    m_list->clear();
    const std::vector<TemplateObjType>& types = m_sheet.Types();
    for (size_t i = 0; i < types.size(); ++i) {
        if (types[i].noSave) continue;
        auto* item = new QTreeWidgetItem(m_list);
        item->setText(0, Q(types[i].title));
        item->setIcon(0, TypeIcon(types[i].bitmap));
        item->setData(0, kTypeIndexRole, static_cast<int>(i));
        item->setText(1, Q(types[i].bitmap));
    }
}

// Offers the bitmaps that suit the selected type's extension and preselects the one in its row.
// With no row the combo box stays empty. The type's name is kept because BitmapChosen later
// receives just the bitmap.
void CTemplateBitmaps::TypeSelected(QTreeWidgetItem* item) {
    m_choices->clear();
    if (!item) return;
    const TemplateObjType& type = m_sheet.Types().at(static_cast<size_t>(item->data(0, kTypeIndexRole).toInt()));
    m_typeName = type.name;
    for (const std::string& bitmap : TemplateBitmapChoices(type.type->GetExt()))
        m_choices->addItem(TypeIcon(bitmap), Q(bitmap));
    // findText gives -1 when the row's bitmap isn't among the choices; the combo box then shows no
    // selection.
    m_choices->setCurrentIndex(m_choices->findText(item->text(1)));
    update();
}

// Puts the choice into the preferences at once, unlike the Defaults page, which waits for OnOK. A
// blank name, or a type the catalogue no longer finds, changes nothing. The toolbar hook comes
// last so that it sees the new bitmap.
void CTemplateBitmaps::BitmapChosen(const std::string& bitmap) {
    if (bitmap.empty() || !ObjTypes().FindByName(m_typeName)) return;
    TemplateChooseBitmap(m_sheet.Prefs(), m_typeName, bitmap);
    QTreeWidgetItem* item = m_list->currentItem();
    if (!item) return;
    item->setIcon(0, QIcon(BitmapMasked(LoadBitmapRes(bitmap))));
    item->setText(1, Q(bitmap));
    if (m_sheet.Hooks().updateToolbarImages) m_sheet.Hooks().updateToolbarImages();
}

// Start-up.

CTemplateStartup::CTemplateStartup(CTemplateSheet& sheet) : CTemplatePage(sheet, "DLG_STR_IDD_PAGE_STARTUP") {
    auto* layout = new QVBoxLayout(this);
    m_use = WithId(new QCheckBox(Title("DLG_STR_USE_ON_STARTUP"), this), 1043);
    layout->addWidget(m_use);
    auto* group = WithId(new QGroupBox(Title("DLG_STR_CHOOSE_FILE"), this), 6010);
    auto* inner = new QVBoxLayout(group);
    // Both sets of radio buttons share one group box, where Qt would allow a single checked button
    // among all six. Separate button groups let one of each set be checked.
    auto* typeButtons = new QButtonGroup(this);
    const std::pair<int, const char*> typeRadios[] = {
        {6011, "DLG_STR_NONE"}, {6012, "DLG_STR_CHOOSE_TYPE"}, {6013, "DLG_STR_FILE_TYPE"}};
    // The order matters: a button's place in m_startupType is the number stored as startupType,
    // and Enable relies on place 2 being the file type button.
    for (const auto& [id, key] : typeRadios) {
        auto* radio = WithId(new QRadioButton(Title(key), group), id);
        typeButtons->addButton(radio);
        inner->addWidget(radio);
        m_startupType.push_back(radio);
        connect(radio, &QRadioButton::clicked, this, [this] { Enable(); });
    }
    m_types = WithId(new QComboBox(group), 6014);
    inner->addWidget(m_types);
    auto* fileButtons = new QButtonGroup(this);
    // Here too the place is the stored startupFile number. UpdateLabels replaces the texts of
    // places 0 and 1 with ones made for the selected type.
    const std::pair<int, const char*> fileRadios[] = {
        {6015, "DLG_STR_USER_DEFAULT"}, {6016, "DLG_STR_LAST_FILE"}, {6017, "DLG_STR_NEW_FILE"}};
    for (const auto& [id, key] : fileRadios) {
        auto* radio = WithId(new QRadioButton(Title(key), group), id);
        fileButtons->addButton(radio);
        inner->addWidget(radio);
        m_startupFile.push_back(radio);
    }
    layout->addWidget(group);
    layout->addStretch();
    connect(m_types, &QComboBox::activated, this, [this] { UpdateLabels(); });
}

// Loads the stored choice and refills the type list. Setting buttons and the combo box from code
// sends neither clicked nor activated, so Enable and UpdateLabels have to be called by hand at the
// end.
void CTemplateStartup::InitPage() {
    CPreferences& prefs = m_sheet.Prefs();
    auto check = [](std::vector<QWidget*>& radios, int index) {
        // A stored number outside the buttons' range is skipped, leaving the set as it was.
        if (index >= 0 && index < static_cast<int>(radios.size())) static_cast<QRadioButton*>(radios[index])->setChecked(true);
    };
    check(m_startupType, prefs.startupType);
    check(m_startupFile, prefs.startupFile);
    m_use->setChecked(TemplateIsStartup(prefs));
    m_types->clear();
    const std::vector<TemplateObjType>& types = m_sheet.Types();
    for (size_t i = 0; i < types.size(); ++i) {
        // The list keeps its items sorted by text.
        int at = 0;
        while (at < m_types->count() && m_types->itemText(at) < Q(types[i].title)) ++at;
        m_types->insertItem(at, Q(types[i].title), static_cast<int>(i));
    }
    // startupObj holds a name that serves as a title key, so it is translated before the search.
    // No stored name selects the first item; a title not in the list gives -1 and leaves nothing
    // selected.
    const int selected = prefs.startupObj.empty() ? 0 : m_types->findText(Title(prefs.startupObj.c_str()));
    m_types->setCurrentIndex(selected);
    Enable();
    UpdateLabels();
}

// The type list and the three file buttons count just for the file type choice, so they are greyed
// out for the other two.
void CTemplateStartup::Enable() {
    const bool fileType = static_cast<QRadioButton*>(m_startupType[2])->isChecked();
    for (QWidget* radio : m_startupFile) radio->setEnabled(fileType);
    m_types->setEnabled(fileType);
}

void CTemplateStartup::UpdateLabels() {
    const int index = m_types->currentIndex();
    if (index < 0) return;
    const TemplateObjType& type = m_sheet.Types().at(static_cast<size_t>(m_types->itemData(index).toInt()));
    static_cast<QRadioButton*>(m_startupFile[0])->setText(Q(TemplateStartupDefaultLabel(*type.type)));
    static_cast<QRadioButton*>(m_startupFile[1])->setText(Q(TemplateStartupLastLabel(type.name)));
}

// Returning false keeps the sheet on this page. That happens when a file type start-up is chosen
// but no type is selected; a disabled type list isn't checked.
bool CTemplateStartup::OnKillActive() {
    if (!m_types->isEnabled() || !m_types->currentText().isEmpty()) return true;
    AppMessageBox("ERR_SELECT_STARTUP_OBJ");
    m_types->setFocus();
    return false;
}

void CTemplateStartup::OnOK() {
    for (QWidget* radio : m_startupFile) radio->setEnabled(true);
    m_types->setEnabled(true);
    // Gives the place of the checked button, which is the number to store, or 0 when none is
    // checked.
    auto checked = [](const std::vector<QWidget*>& radios) {
        for (size_t i = 0; i < radios.size(); ++i)
            if (static_cast<QRadioButton*>(radios[i])->isChecked()) return static_cast<int>(i);
        return 0;
    };
    TemplateStartupChoice choice;
    choice.startupType = checked(m_startupType);
    choice.startupFile = checked(m_startupFile);
    const int index = m_types->findText(m_types->currentText());
    if (index >= 0) choice.startupObj = m_sheet.Types().at(static_cast<size_t>(m_types->itemData(index).toInt())).name;
    choice.useOnStartup = m_use->isChecked();
    // The callback saves under the proposed name and then rebuilds the caption, in that order,
    // because the caption is made from the preferences' file name.
    TemplateApplyStartup(m_sheet.Prefs(), choice, [this](const char* proposed) {
        if (m_sheet.Hooks().saveAs) m_sheet.Hooks().saveAs(proposed);
        m_sheet.SetTemplateSheetTitle();
    });
}

// The sheet.

CTemplateSheet::CTemplateSheet(CPreferences& prefs, TemplateEditorHooks hooks, QWidget* parent)
    : QDialog(parent), m_prefs(prefs), m_hooks(std::move(hooks)) {
    setModal(true);
    setWindowTitle(Title("STR_EDIT_TEMPLATE"));
    setWindowIcon(QApplication::windowIcon());
    auto* layout = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    layout->addWidget(m_tabs, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    m_cancel = buttons->button(QDialogButtonBox::Cancel);
    layout->addWidget(buttons);
    // The pages receive the sheet while it is still being constructed, so their constructors may
    // keep the reference but must not ask it for data; that starts in InitPage. The order here is
    // the tab order.
    for (CTemplatePage* page : std::initializer_list<CTemplatePage*>{
             new CTemplateGeneral(*this), new CTemplateDefaults(*this), new CTemplateBitmaps(*this),
             new CTemplateStartup(*this)})
        m_tabs->addTab(page, Title(page->windowTitle().toUtf8().constData()));
    connect(buttons, &QDialogButtonBox::accepted, this, &CTemplateSheet::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CTemplateSheet::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, [this] {
        COrvixCore* core = OrvixCore();
        // Without a core there is no help file path, and the address is just the topic part. The
        // "::/" separates a compiled help file from the topic inside it.
        const char* file = core ? OrvixGetDirectory(core, "Erovan2.chm") : nullptr;
        ShowHtmlHelp(this, std::string(file ? file : "") + "::/templates.htm");
    });
    connect(m_tabs, &QTabWidget::tabBarClicked, this, [this](int index) {
        // The page shown may keep itself; the click then changes nothing.
        if (!OpenPage(index)) m_tabs->setCurrentIndex(m_shown);
    });
    resize(520, 420);
    OpenPage(0);
}

// The cast holds because the constructor adds nothing but CTemplatePage objects as tabs. Any other
// widget added as a tab would break it.
CTemplatePage* CTemplateSheet::Page(int index) const { return static_cast<CTemplatePage*>(m_tabs->widget(index)); }

// Leaves the shown page if it agrees, then fills and shows the new one. False means nothing was
// changed.
bool CTemplateSheet::OpenPage(int index) {
    // A click beside the tabs arrives as -1.
    if (index < 0 || index >= m_tabs->count()) return false;
    // A page that hasn't been opened has no input to check, which also covers the first call from
    // the constructor.
    if (index != m_shown && Page(m_shown)->opened && !Page(m_shown)->OnKillActive()) return false;
    m_shown = index;
    m_tabs->setCurrentIndex(index);
    CTemplatePage* page = Page(index);
    // Must come before InitPage, which fills its lists from Types(). Pages opened earlier keep
    // positions into that list until OnOK, so the types have to stay in the same order between
    // calls.
    CollectTypes();
    page->InitPage();
    page->opened = true;
    return true;
}

void CTemplateSheet::SetTemplateSheetTitle() { setWindowTitle(Q(TemplateSheetCaption(m_prefs.fileName))); }

// Pages left earlier were checked by OpenPage, so just the shown one still needs asking. If it
// refuses, the sheet stays open and no OnOK runs.
void CTemplateSheet::accept() {
    if (!Page(m_shown)->OnKillActive()) return;
    // Pages that were not opened are passed over: their controls were not loaded, and their blank
    // state would overwrite the stored preferences.
    for (int i = 0; i < m_tabs->count(); ++i)
        if (Page(i)->opened) Page(i)->OnOK();
    QDialog::accept();
}

// The template dialog.

CTemplateDlg::CTemplateDlg(CPreferences& prefs, TemplateEditorHooks hooks, QWidget* parent)
    : QDialog(parent), m_prefs(prefs), m_hooks(std::move(hooks)) {
    setFont(InterfaceNormalFont());
    auto* layout = new QVBoxLayout(this);
    auto* use = WithId(new QCheckBox(Title("DLG_STR_USE_STARTUP_TEMPLATE"), this), 1043);
    layout->addWidget(use);
    auto* group = new QGroupBox(Title("DLG_STR_GENERAL_APPEARANCE"), this);
    auto* inner = new QVBoxLayout(group);
    auto* highlight = WithId(new QCheckBox(Title("DLG_STR_HIGHLIGHT_TAB"), group), 1023);
    auto* calendar = WithId(new QCheckBox(Title("DLG_STR_SHOW_CALENDAR"), group), 1024);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(Title("DLG_STR_FONT_SIZE"), group));
    auto* size = WithId(new QComboBox(group), 1022);
    size->addItems({"8", "10"});
    row->addWidget(size);
    row->addStretch();
    inner->addWidget(highlight);
    inner->addWidget(calendar);
    inner->addLayout(row);
    layout->addWidget(group);
    layout->addWidget(new QLabel(Title("DLG_STR_ADJUST_APPEARANCE"), this));
    auto* close = WithId(new QPushButton(Title("DLG_STR_CLOSE"), this), 1);
    layout->addWidget(close, 0, Qt::AlignRight);

    SetCaption();
    // The list has two sizes here, so anything other than 10 shows as "8". A stored 12 shows "8"
    // too, but is kept until the user picks a size.
    size->setCurrentIndex(prefs.fontSize == 10 ? 1 : 0);
    highlight->setChecked(prefs.highlightTab);
    calendar->setChecked(prefs.showCalendar);
    use->setChecked(TemplateIsStartup(prefs));

    auto refresh = [this] {
        if (m_hooks.refreshViews) m_hooks.refreshViews();
    };
    // clicked isn't sent by setChecked, so loading the initial values above doesn't mark the
    // preferences as modified.
    connect(highlight, &QCheckBox::clicked, this, [this, refresh](bool on) {
        m_prefs.highlightTab = on;
        m_prefs.modified = true;
        refresh();
    });
    connect(calendar, &QCheckBox::clicked, this, [this, refresh](bool on) {
        m_prefs.showCalendar = on;
        m_prefs.modified = true;
        refresh();
    });
    connect(size, &QComboBox::activated, this, [this, refresh](int index) {
        TemplateSetFontSize(m_prefs, index > 0 ? 10 : 8);
        refresh();
    });
    connect(use, &QCheckBox::clicked, this, [this](bool on) {
        TemplateSetUseOnStartup(m_prefs, on, "", [this](const char* proposed) {
            if (m_hooks.saveAs) m_hooks.saveAs(proposed);
            // Saving may have changed the file name the caption is built from, so it is rebuilt
            // afterwards.
            SetCaption();
        });
    });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

void CTemplateDlg::SetCaption() { setWindowTitle(Q(TemplateDialogCaption(m_prefs.fileName))); }

// Connects the editors to the running application. The application is looked up when a hook is
// called, not when it is made, so a hook does nothing if there is none at that moment.
TemplateEditorHooks ApplicationTemplateHooks() {
    TemplateEditorHooks hooks;
    hooks.saveAs = [](const char* proposed) {
        if (CEROVAN2App* application = CEROVAN2App::Get()) application->SaveTemplateAs(proposed);
    };
    hooks.refreshViews = [] {
        if (CEROVAN2App* application = CEROVAN2App::Get()) application->RefreshViews();
    };
    hooks.updateToolbarImages = [] {
        if (CEROVAN2App* application = CEROVAN2App::Get(); application && application->MainFrame())
            application->MainFrame()->UpdateToolbarImages();
    };
    return hooks;
}

// Does nothing without an open core and a current template. After OK the views are refreshed and
// the template is saved under its present name; after Cancel neither step runs here.
void RunTemplateSheet(QWidget* parent) {
    COrvixCore* core = OrvixCore();
    CPreferences* prefs = core && !core->IsClosed() ? core->CurrentTemplate() : nullptr;
    if (!prefs) return;
    TemplateEditorHooks hooks = ApplicationTemplateHooks();
    // The sheet gets a copy of the hooks, so the local ones can still be used after it closes.
    CTemplateSheet sheet(*prefs, hooks, parent);
    if (sheet.exec() != QDialog::Accepted) return;
    if (hooks.refreshViews) hooks.refreshViews();
    if (hooks.saveAs) hooks.saveAs(prefs->fileName.c_str());
}
