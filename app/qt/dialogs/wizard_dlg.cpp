// The introduction dialog.
#include "app/qt/dialogs/wizard_dlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <vector>

#include "app/app_commands.h"
#include "app/qt/interface_qt.h"
#include "app/qt/window_helpers.h"
#include "framework/api/orvix.h"
#include "framework/catalog/obj_type.h"
#include "framework/core/file_sys.h"
#include "framework/core/orvix_core.h"
#include "framework/core/preferences.h"
#include "framework/database/access_profile.h"
#include "framework/database/accesses.h"
#include "framework/util/registry.h"
#include "framework/util/titles.h"

namespace {

// The title table's bytes are taken as UTF-8.
QString Title(const char* key) { return QString::fromUtf8(TitlesGet(key)); }

}  // namespace

// Everything is built and filled in the constructor, so the tree, the template list and the Chosen
// methods can be used without exec(). Object names are the dialog's control ids as text.
CWizardDlg::CWizardDlg(COrvixCore& core, const std::string& preselected, QWidget* parent)
    : QDialog(parent), m_core(core) {
    setObjectName("103");
    setWindowTitle(Title("DLG_STR_WIZARD"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(Title("DLG_STR_WHERE_START"), this));
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName("10015");
    m_tree->setHeaderHidden(true);
    m_tree->setIconSize(QSize(16, 15));
    layout->addWidget(m_tree);
    layout->addWidget(new QLabel(Title("DLG_STR_WHICH_TEMPLATE"), this));
    m_templates = new QListWidget(this);
    m_templates->setObjectName("1047");
    layout->addWidget(m_templates);
    for (const char* key : {"DLG_STR_AFTER_CLICK_OK", "DLG_STR_CHANGE_VALUES", "DLG_STR_AS_CHANGES"}) {
        auto* label = new QLabel(Title(key), this);
        label->setWordWrap(true);
        layout->addWidget(label);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Both calls fill widgets created above, so they have to come last.
    BuildTree(preselected);
    FillTemplates();
}

// Turns the flat table of start rows into a tree. The vectors shown, parents and items all share
// the index of rows.
void CWizardDlg::BuildTree(const std::string& preselected) {
    const std::vector<WizardRow>& rows = WizardStartRows();
    // A row is shown when its type is registered and the user's object access to it is at least 1.
    // The icon lookup below dereferences the type without a test and relies on this.
    std::vector<bool> shown(rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        shown[i] = ObjTypeFindByName(rows[i].type) && AccessLevelOf(rows[i].type, ACCESS_MODE_OBJECT) >= 1;
    // A negative parent means a top-level row. Any other has to be the index of an earlier, shown
    // row, since items[parent] is used as soon as the child is reached: a parent of 1 for row 4
    // needs items[1] to be set.
    const std::vector<int> parents = WizardTreeParents(rows, shown);
    std::vector<QTreeWidgetItem*> items(rows.size(), nullptr);
    for (size_t i = 0; i < rows.size(); ++i) {
        if (!shown[i]) continue;
        const int parent = parents[i];
        auto* item = parent >= 0 ? new QTreeWidgetItem(items[parent]) : new QTreeWidgetItem(m_tree);
        item->setText(0, Title(rows[i].type));
        // The visible text is a translated title, so the type's internal name is stored beside it
        // for ChosenType() and ItemOf().
        item->setData(0, Qt::UserRole, QString::fromLatin1(rows[i].type));
        // The template's bitmap when it names one that exists, else the type's own.
        const QPixmap image = LoadBitmapRes(ObjTypeFindByName(rows[i].type)->GetBitmap(3));
        if (!image.isNull()) item->setIcon(0, QIcon(BitmapMasked(image)));
        // Opened as soon as it has a child, so that the whole tree is visible at the start.
        if (parent >= 0) items[parent]->setExpanded(true);
        items[i] = item;
        // A name that matches no shown row selects nothing here.
        if (preselected == rows[i].type) {
            m_tree->setCurrentItem(item);
            m_tree->scrollToItem(item);
        }
    }
}

void CWizardDlg::FillTemplates() {
    // A null folder is passed on as an empty string.
    const char* users = OrvixGetDirectory(&m_core, "Users");
    const std::vector<std::string> names = WizardTemplateNames(users ? users : "");
    for (const std::string& name : names) m_templates->addItem(QString::fromStdString(name));
    // The template last written by RunIntroduction is looked up among the names; a negative result
    // leaves the current row alone.
    const int selected = WizardTemplateSelection(names, RegistryReadStr("template"));
    if (selected >= 0) m_templates->setCurrentRow(selected);
}

std::string CWizardDlg::ChosenType() const {
    QTreeWidgetItem* item = m_tree->currentItem();
    return item ? item->data(0, Qt::UserRole).toString().toStdString() : std::string();
}

std::string CWizardDlg::ChosenTemplate() const {
    QListWidgetItem* item = m_templates->currentItem();
    // A list can have a current row that is not selected, for instance after a deselecting click;
    // that counts as no template.
    return item && item->isSelected() ? item->text().toStdString() : std::string();
}

QTreeWidgetItem* CWizardDlg::ItemOf(const std::string& type) const {
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toString().toStdString() == type) return *it;
    return nullptr;
}

void RunIntroduction(COrvixCore& core, QWidget* parent) {
    // Without an open database or a current template the introduction does nothing.
    if (!core.FileSys().Db() || !core.CurrentTemplate()) return;
    CWizardDlg dialog(core, RegistryReadStr("IntroObjectType"), parent);
    // Under automation the test stops before exec(), so no window appears and nothing is applied
    // or written.
    if (core.LaunchedByAutomation() || dialog.exec() != QDialog::Accepted) return;
    WizardAccept(core, dialog.ChosenTemplate(), dialog.ChosenType());
    // Fetched again because WizardAccept may have made another template current; the name of the
    // one now in effect is stored for the next start.
    if (CPreferences* preferences = core.CurrentTemplate())
        RegistryWriteStr("template", preferences->fileName.c_str());
}
