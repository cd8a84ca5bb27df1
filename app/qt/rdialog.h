// The bases of every dialog and property page: on opening they translate the caption and the
// texts of their direct children; a modal dialog answers 0 without a window while the core
// was started by automation. The wizard sheet's title follows its active page's caption.
#pragma once
#include <QWidget>
#include <vector>

#include "platform/mfc/qt/dialog_builder.h"

/// Translates the window's own text and the texts of its direct children (not their
/// children: a child dialog translates its own controls). Nothing for a null window.
void TranslateWindowTexts(QWidget* window);

/// The base of the program's dialogs, built from their description.
class RDialog : public RBuiltDialog {
public:
    explicit RDialog(const RDialogSpec& spec, QWidget* parent = nullptr) : RBuiltDialog(spec, parent) {}
    /// 0 at once under automation; else the initialisation, the modal loop and its answer.
    virtual int DoModal();
    /// Puts the values into the controls, then translates the window texts.
    virtual bool OnInitDialog();

    RDialogValues& Values() { return m_values; }

private:
    RDialogValues m_values;
};

class RPropertySheet;

/// The base of property pages: a page of a sheet, whose caption (window title) names it.
class RPropertyPage : public QWidget {
public:
    explicit RPropertyPage(QWidget* parent = nullptr) : QWidget(parent) {}
    /// The sheet the page sits in, or null.
    RPropertySheet* GetSheet() const;
    /// Translates the page's texts, and in a wizard the sheet's title.
    virtual bool OnInitDialog();
    /// In a wizard, the sheet's title becomes the page's translated caption.
    virtual bool OnSetActive();
    void TranslateSheetTitle();
};

/// A property sheet or wizard: pages shown one at a time.
class RPropertySheet : public QWidget {
public:
    static constexpr unsigned kWizardOld = 0x20;
    static constexpr unsigned kWizard = 0x01000000;

    explicit RPropertySheet(unsigned headerFlags, QWidget* parent = nullptr) : QWidget(parent), m_flags(headerFlags) {}
    bool IsWizard() const { return (m_flags & (kWizardOld | kWizard)) != 0; }
    /// Adds a page (the sheet becomes its parent) and initialises it.
    void AddPage(RPropertyPage* page);
    /// Shows the page of the index and activates it.
    void SetActivePage(int index);

private:
    unsigned m_flags;
    std::vector<RPropertyPage*> m_pages;
};
