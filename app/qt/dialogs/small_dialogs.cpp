// The small dialogs on Qt.
#include "app/qt/dialogs/small_dialogs.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStringDecoder>
#include <QVBoxLayout>

#include "app/dialogs/file_sys_answers.h"
#include "app/dialogs/yes_all_no.h"
#include "app/qt/interface_qt.h"
#include "framework/util/titles.h"
#include "platform/message_box/message_box.h"

namespace {

/// Puts a widget of the dialog's own into its column, before the row of buttons, under an id.
void AddControl(RBuiltDialog* dialog, QWidget* widget, int id) {
    // The object name is the id in decimal, so 1860 becomes "1860"; the findChild calls in this
    // file look the widget up by exactly that string.
    widget->setObjectName(QString::number(id));
    // The cast and the index below rely on the dialog's layout being a QVBoxLayout whose last item
    // is the row of buttons. With four items the widget goes in at index 3, so successive calls
    // stack their widgets in call order above the buttons.
    auto* column = static_cast<QVBoxLayout*>(dialog->layout());
    column->insertWidget(column->count() - 1, widget);
}

// A null widget is skipped, so callers can pass the result of Control(id) straight in.
void SetText(QWidget* widget, const std::string& text) {
    if (widget) RSetWindowText(widget, text);
}

// The prompt and the edit start empty and the title is provisional: CNameDlgWindow::OnInitDialog
// replaces all three with the texts of its logic object.
RDialogSpec NameSpec() {
    return {CNameDlgWindow::kResource,
            "STR_TITLE_DIALOG_RENAME",
            {{CNameDlgWindow::kPrompt, RControlKind::kLabel, ""},
             {CNameDlgWindow::kEdit, RControlKind::kEdit, ""},
             {IDOK, RControlKind::kDefaultButton, "DLG_STR_OK"},
             {IDCANCEL, RControlKind::kButton, "DLG_STR_CANCEL"},
             {CNameDlgWindow::kHelp, RControlKind::kButton, "DLG_STR_HELP"}}};
}

// Title and message stay empty here because the texts come from the caller; CYesAllNoDialog fills
// in the message in its constructor and the title in OnInitDialog.
RDialogSpec QuestionSpec(bool noToAll) {
    RDialogSpec spec{noToAll ? CYesAllNoDialog::kResourceNoToAll : CYesAllNoDialog::kResource,
                     "",
                     {{CYesAllNoDialog::kMessage, RControlKind::kLabel, ""},
                      {IDYES, RControlKind::kDefaultButton, "DLG_STR_YES"},
                      {CYesAllNoDialog::kYesToAll, RControlKind::kButton, "DLG_STR_YES_TO_ALL"},
                      {IDNO, RControlKind::kButton, "DLG_STR_NO"}}};
    // Added before Cancel, so that Cancel stays the last button in both variants.
    if (noToAll) spec.controls.push_back({CYesAllNoDialog::kNoToAll, RControlKind::kButton, "DLG_STR_NO_TO_ALL"});
    spec.controls.push_back({IDCANCEL, RControlKind::kButton, "DLG_STR_CANCEL"});
    return spec;
}

// The three radio buttons are not in the spec; the constructor of CSaveRepCheckDlg adds them under
// their own ids.
RDialogSpec SaveRepSpec() {
    return {CSaveRepCheckDlg::kResource,
            "DLG_STR_IDD_SAVE_REP_CHECK",
            {{0, RControlKind::kLabel, "DLG_STR_SAVE_REP_TEXT"},
             {CSaveRepCheckDlg::kDontAsk, RControlKind::kCheckBox, "DLG_STR_DONT_ASK_AGAIN"},
             {IDOK, RControlKind::kDefaultButton, "DLG_STR_OK"},
             {IDCANCEL, RControlKind::kButton, "DLG_STR_CANCEL"}}};
}

RDialogSpec InsertSpec() {
    return {CInsertControlWindow::kResource,
            "DLG_STR_IDD_INSERT_CONTROL",
            {{CInsertControlWindow::kPath, RControlKind::kLabel, ""},
             {CInsertControlWindow::kName, RControlKind::kLabel, ""},
             {CInsertControlWindow::kClass, RControlKind::kLabel, ""},
             {IDOK, RControlKind::kDefaultButton, "DLG_STR_OK"},
             {IDCANCEL, RControlKind::kButton, "DLG_STR_CANCEL"}}};
}

// Only the OK button is described here; the constructor of CStatisticsDlg builds the ten value
// rows.
RDialogSpec StatisticsSpec() {
    return {CStatisticsDlg::kResource, "DLG_STR_IDD_STATISTICS", {{IDOK, RControlKind::kDefaultButton, "DLG_STR_OK"}}};
}

RDialogSpec AboutSpec() {
    return {CAboutDlg::kResource,
            "DLG_STR_IDD_ABOUTBOX",
            {{CAboutDlg::kVersion, RControlKind::kLabel, ""},
             {CAboutDlg::kBuildDate, RControlKind::kLabel, ""},
             {CAboutDlg::kScienceDate, RControlKind::kLabel, ""},
             {CAboutDlg::kText, RControlKind::kMultiLineText, ""},
             {IDOK, RControlKind::kDefaultButton, "DLG_STR_OK"}}};
}

// The window holds a reference to logic, so what the user enters is already in the caller's object
// when DoModal returns. The active window is the parent and may be null.
int RunNameDialog(CNameDlg& logic) {
    CNameDlgWindow window(logic, QApplication::activeWindow());
    return window.DoModal();
}

int RunQuestion(const char* text, const char* caption, bool noToAll) {
    CYesAllNoDialog window(text, caption, noToAll, QApplication::activeWindow());
    return window.DoModal();
}

// Both references carry the starting state in and the answer out. They are written only on IDOK;
// any other result leaves the caller's values as they were.
int RunSaveRepCheck(int& choice, bool& dontAsk) {
    CSaveRepCheckDlg window(choice, dontAsk, QApplication::activeWindow());
    const int result = window.DoModal();
    if (result == IDOK) {
        choice = window.Choice();
        dontAsk = window.DontAsk();
    }
    return result;
}

}  // namespace

// The bytes E9 74 61 74 are not valid UTF-8, because 74 cannot follow E9, so they are decoded
// again as Windows-1252 and give "état"; C3 A9 is valid and gives "é" at once.
QString DialogText(const std::string& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    // The error state is known only after the decoding has run, which the assignment to text above
    // forces.
    if (!utf8.hasError()) return text;
    // Whether Qt knows this encoding by name depends on how it was built, hence the isValid()
    // test. The Latin-1 fallback accepts every byte but differs for 80 to 9F: 80 is the euro sign
    // in Windows-1252 and a control character in Latin-1.
    QStringDecoder windows("windows-1252");
    if (windows.isValid()) return windows.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

CNameDlgWindow::CNameDlgWindow(CNameDlg& logic, QWidget* parent) : RDialog(NameSpec(), parent), m_logic(logic) {}

// The logic object has to be opened before its caption, name and prompt are read.
bool CNameDlgWindow::OnInitDialog() {
    RDialog::OnInitDialog();
    m_logic.Open();
    setWindowTitle(DialogText(m_logic.Caption()));
    auto* edit = static_cast<QLineEdit*>(Control(kEdit));
    edit->setText(DialogText(m_logic.Name()));
    static_cast<QLabel*>(Control(kPrompt))->setText(DialogText(m_logic.Prompt()));
    // Connected after setText, so that filling in the initial name is not reported to the logic as
    // a change by the user.
    QObject::connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) { m_logic.Changed(text.toStdString()); });
    // With the whole name selected, the first typed character replaces it.
    edit->setFocus();
    edit->selectAll();
    return true;
}

// The logic can veto the end of the dialog: Help never closes it, and OK or Cancel closes it only
// when Ok() or Cancel() returns true. Returning without calling the base leaves the window open
// with the typed text intact.
void CNameDlgWindow::done(int result) {
    if (result == kHelp) return;
    if (result == IDOK && !m_logic.Ok(static_cast<QLineEdit*>(Control(kEdit))->text().toStdString())) return;
    if (result == IDCANCEL && !m_logic.Cancel()) return;
    RDialog::done(result);
}

// Null text or caption counts as empty. The caption is copied into a string because it is not
// shown until OnInitDialog.
CYesAllNoDialog::CYesAllNoDialog(const char* text, const char* caption, bool noToAll, QWidget* parent)
    : RDialog(QuestionSpec(noToAll), parent), m_caption(caption ? caption : "") {
    auto* message = static_cast<QLabel*>(Control(kMessage));
    message->setAlignment(Qt::AlignCenter);
    message->setText(DialogText(text ? text : ""));
}

bool CYesAllNoDialog::OnInitDialog() {
    RDialog::OnInitDialog();
    setWindowTitle(DialogText(m_caption));
    return true;
}

// The two "to all" buttons have control ids that differ from the result codes callers compare
// with, so they are translated here; Yes, No and Cancel pass through unchanged.
void CYesAllNoDialog::done(int result) {
    if (result == kYesToAll) result = IDYESTOALL;
    if (result == kNoToAll) result = IDNOTOALL;
    RDialog::done(result);
}

CSaveRepCheckDlg::CSaveRepCheckDlg(int choice, bool dontAsk, QWidget* parent) : RDialog(SaveRepSpec(), parent), m_choice(choice) {
    const char* const keys[] = {"DLG_STR_REPLACE_REFERENCES", "DLG_STR_LEAVE_REFERENCES", "DLG_STR_REPLACE_THIS_REFERENCE"};
    // The position in keys is also the value Choice() returns: 0 has id 1860, 1 has 1861 and 2 has
    // 1862.
    for (int i = 0; i < 3; ++i) AddControl(this, new QRadioButton(keys[i], this), kFirstRadio + i);
    // The check box goes below the choices.
    auto* column = static_cast<QVBoxLayout*>(layout());
    // Taking the widget out of the layout neither deletes it nor changes its parent, so the same
    // check box can be put back just above the buttons.
    column->removeWidget(Control(kDontAsk));
    column->insertWidget(column->count() - 1, Control(kDontAsk));
    Values().SetCheck(kDontAsk, dontAsk ? 1 : 0);
}

bool CSaveRepCheckDlg::OnInitDialog() {
    RDialog::OnInitDialog();
    // A choice outside 0 to 2 selects the first radio button, so 5 checks id 1860.
    const int start = m_choice >= 0 && m_choice <= 2 ? m_choice : 0;
    if (auto* radio = findChild<QRadioButton*>(QString::number(kFirstRadio + start))) radio->setChecked(true);
    return true;
}

// Reads the radio buttons themselves; when none is checked, the choice given to the constructor is
// returned.
int CSaveRepCheckDlg::Choice() const {
    for (int i = 0; i < 3; ++i)
        if (auto* radio = findChild<QRadioButton*>(QString::number(kFirstRadio + i)); radio && radio->isChecked()) return i;
    return m_choice;
}

bool CSaveRepCheckDlg::DontAsk() {
    // The controls are copied into Values() first, otherwise the state set before the user's click
    // would be read. This write is why the method is not const.
    ExchangeFromControls(Values());
    return Values().Check(kDontAsk) != 0;
}

// The window keeps no selection of its own: each handler passes the user's action to m_logic and,
// where the display depends on it, redraws from m_logic. The widgets are children of the dialog,
// which deletes them.
CInsertControlWindow::CInsertControlWindow(const std::string& objectType, QWidget* parent)
    : RDialog(InsertSpec(), parent),
      m_logic(objectType),
      m_params(new QListWidget(this)),
      m_types(new QListWidget(this)),
      m_up(new QPushButton("DLG_STR_UP", this)),
      m_down(new QPushButton("DLG_STR_DOWN", this)) {
    AddControl(this, m_params, kParams);
    AddControl(this, m_types, kTypes);
    auto* walk = new QHBoxLayout;
    walk->addWidget(m_up);
    walk->addWidget(m_down);
    walk->addStretch();
    m_up->setObjectName(QString::number(kUp));
    m_down->setObjectName(QString::number(kDown));
    auto* column = static_cast<QVBoxLayout*>(layout());
    column->insertLayout(column->count() - 1, walk);
    m_types->setMaximumHeight(120);
    QObject::connect(m_params, &QListWidget::currentRowChanged, this, [this](int row) {
        // Row changes caused by refilling the list are ignored; only the user's own selection
        // reaches the logic.
        if (m_filling) return;
        m_logic.SelectParam(row);
        ShowSelection();
    });
    // Choosing a type changes nothing else on display, so no refresh follows.
    QObject::connect(m_types, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!m_filling) m_logic.SelectControl(row);
    });
    // Up and Down reload the whole list and its selection, so whatever the step changed in m_logic
    // is shown.
    QObject::connect(m_up, &QPushButton::clicked, this, [this] {
        m_logic.Up();
        ShowParams();
    });
    QObject::connect(m_down, &QPushButton::clicked, this, [this] {
        m_logic.Down();
        ShowParams();
    });
}

bool CInsertControlWindow::OnInitDialog() {
    setFont(InterfaceNormalFont());
    RDialog::OnInitDialog();
    // Open() comes before ShowParams(), which reads the lines and the selected line from m_logic.
    m_logic.Open();
    ShowParams();
    return true;
}

void CInsertControlWindow::ShowParams() {
    // clear() and setCurrentRow() emit currentRowChanged. Without the flag, the handler would send
    // passing rows such as -1 back to m_logic and overwrite the selection about to be shown.
    m_filling = true;
    m_params->clear();
    for (const CParamList::Line& line : m_logic.Params().Lines()) m_params->addItem(DialogText(line.text));
    m_params->setCurrentRow(m_logic.SelectedLine());
    m_filling = false;
    // The handler was muted above, so the dependent list, labels and buttons have to be refreshed
    // explicitly.
    ShowSelection();
}

void CInsertControlWindow::ShowSelection() {
    m_filling = true;
    m_types->clear();
    for (const OfferedControl& offered : m_logic.Offered()) {
        // Constructing the item with the list as parent also appends it, and the list then owns
        // it.
        auto* item = new QListWidgetItem(QString::fromStdString(offered.label), m_types);
        item->setData(Qt::UserRole, offered.bit);
    }
    if (m_types->count() > 0) m_types->setCurrentRow(0);
    m_filling = false;
    SetText(Control(kName), m_logic.SelectedName());
    SetText(Control(kClass), m_logic.ClassLabel());
    SetText(Control(kPath), m_logic.PathLabel());
    m_up->setEnabled(m_logic.UpEnabled());
    m_down->setEnabled(m_logic.DownEnabled());
}

CStatisticsDlg::CStatisticsDlg(const StatisticsTexts& texts, QWidget* parent) : RDialog(StatisticsSpec(), parent), m_texts(texts) {
    // The labels in the order they are read: count, non-zero, sum, mean, deviation,
    // variability, minimum and where, maximum and where.
    const std::pair<int, const char*> rows[] = {
        {6108, "DLG_STR_STAT_COUNT"},  {6109, "DLG_STR_STAT_NONZERO"},     {6100, "DLG_STR_STAT_SUM"},
        {6101, "DLG_STR_STAT_MEAN"},   {6102, "DLG_STR_STAT_STDDEV"},      {6103, "DLG_STR_STAT_VARIABILITY"},
        {6104, "DLG_STR_STAT_MIN"},    {6106, "DLG_STR_STAT_MIN_AT"},      {6105, "DLG_STR_STAT_MAX"},
        {6107, "DLG_STR_STAT_MAX_AT"}};
    // The rows sit in a widget of their own, so the whole form enters the dialog's column as one
    // item. The captions are looked up here, the values only in OnInitDialog.
    auto* box = new QWidget(this);
    auto* form = new QFormLayout(box);
    for (const auto& [id, key] : rows) {
        auto* value = new QLabel(box);
        // Naming each value label by its id lets OnInitDialog find it, although the reading order
        // differs from the numeric order: 6106 stands before 6105.
        value->setObjectName(QString::number(id));
        form->addRow(new QLabel(QString::fromStdString(AppTitle(key, TITLE_GET)), box), value);
    }
    AddControl(this, box, 0);
}

bool CStatisticsDlg::OnInitDialog() {
    RDialog::OnInitDialog();
    // Goes through ten consecutive ids in numeric order; findChild also searches inside the form's
    // widget, and an id without a label is skipped.
    for (int id = StatisticsTexts::kFirstId; id < StatisticsTexts::kFirstId + 10; ++id)
        if (auto* label = findChild<QLabel*>(QString::number(id))) label->setText(DialogText(m_texts.At(id)));
    return true;
}

CAboutDlg::CAboutDlg(QWidget* parent) : RDialog(AboutSpec(), parent), m_tabs(new QTabBar(this)) {
    AddControl(this, m_tabs, kTabs);
    auto* column = static_cast<QVBoxLayout*>(layout());
    // The spec placed the text above the newly added tabs; moving it gives the order labels, tabs,
    // text, buttons.
    column->removeWidget(Control(kText));
    column->insertWidget(column->count() - 1, Control(kText));
    resize(560, 420);
}

bool CAboutDlg::OnInitDialog() {
    RDialog::OnInitDialog();
    m_texts = MakeAboutTexts();
    SetText(Control(kVersion), m_texts.version);
    SetText(Control(kBuildDate), m_texts.buildDate);
    SetText(Control(kScienceDate), m_texts.scienceDate);
    while (m_tabs->count() > 0) m_tabs->removeTab(0);
    for (const std::string& title : m_texts.tabTitles) m_tabs->addTab(DialogText(title));
    // Connected after the tabs are added, because adding the first tab already makes it current
    // and emits the signal. For the same reason setCurrentIndex(0) may change nothing and emit
    // nothing, so ShowTab(0) is called directly.
    QObject::connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) { ShowTab(index); });
    m_tabs->setCurrentIndex(0);
    ShowTab(0);
    return true;
}

void CAboutDlg::ShowTab(int index) {
    // Qt reports -1 when no tab is current; the check keeps the index within the three texts.
    if (index < 0 || index > 2) return;
    if (auto* text = qobject_cast<QPlainTextEdit*>(Control(kText))) text->setPlainText(DialogText(m_texts.tabTexts[static_cast<size_t>(index)]));
}

void InstallSmallDialogs() {
    // The window-free halves call these functions through the installed pointers. The
    // insert-control, statistics and About dialogs are not registered here.
    NameDialogSetWindow(RunNameDialog);
    YesAllNoSetWindow(RunQuestion);
    SaveRepCheckSetWindow(RunSaveRepCheck);
}
