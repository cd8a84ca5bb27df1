// The dialog and property-page bases and the translation of window texts.
#include "app/qt/rdialog.h"

#include "app/window_texts.h"
#include "framework/core/orvix_core.h"

// Translates the texts of dialogs and property pages as they open, one level of children deep.
// RDialog fills its controls and translates them in OnInitDialog before the modal loop starts; a
// property page does it when AddPage puts it into its sheet, and a wizard page also passes its
// caption to the sheet on each activation.
void TranslateWindowTexts(QWidget* window) {
    if (!window) return;
    RSetWindowText(window, TranslateWindowText(RWindowText(window)));
    for (QObject* child : window->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (!widget) continue;
        RSetWindowText(widget, TranslateWindowText(RWindowText(widget)));
    }
}

int RDialog::DoModal() {
    COrvixCore* core = OrvixCore();
    if (core && core->LaunchedByAutomation()) return 0;
    OnInitDialog();
    return exec();
}

bool RDialog::OnInitDialog() {
    // The values go in first, so texts that come from them are translated too.
    ExchangeToControls(m_values);
    TranslateWindowTexts(this);
    return true;
}

RPropertySheet* RPropertyPage::GetSheet() const { return dynamic_cast<RPropertySheet*>(parentWidget()); }

bool RPropertyPage::OnInitDialog() {
    TranslateWindowTexts(this);
    if (RPropertySheet* sheet = GetSheet(); sheet && sheet->IsWizard()) TranslateSheetTitle();
    return true;
}

bool RPropertyPage::OnSetActive() {
    if (RPropertySheet* sheet = GetSheet(); sheet && sheet->IsWizard()) TranslateSheetTitle();
    return true;
}

void RPropertyPage::TranslateSheetTitle() {
    if (RPropertySheet* sheet = GetSheet())
        sheet->setWindowTitle(QString::fromStdString(TranslateWindowText(windowTitle().toStdString())));
}

void RPropertySheet::AddPage(RPropertyPage* page) {
    // The parent must be set before OnInitDialog, since GetSheet finds the sheet through it.
    page->setParent(this);
    page->hide();
    m_pages.push_back(page);
    page->OnInitDialog();
}

void RPropertySheet::SetActivePage(int index) {
    if (index < 0 || index >= static_cast<int>(m_pages.size())) return;
    // Hiding all pages first keeps a single page visible; an index out of range has already
    // returned and leaves the current page showing.
    for (RPropertyPage* page : m_pages) page->hide();
    m_pages[index]->show();
    m_pages[index]->OnSetActive();
}
