// The template editors as windows: the modal property sheet of the current template (the
// general, defaults, bitmaps and start-up pages, each writing into the template in its OK
// step or, for a bitmap, at once) and the compact template dialog that applies every change
// immediately. Controls carry their ids as object names.
#pragma once
#include <QDialog>
#include <QPointer>
#include <functional>
#include <string>
#include <vector>

#include "app/qt/rdialog.h"
#include "app/qt/views/drop_wnd.h"
#include "gui/templates/template_editor.h"

class CPreferences;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class CTemplateSheet;

/// What the editors ask of the application: save the template under a proposed name, refresh
/// every view, update the toolbar's images.
struct TemplateEditorHooks {
    TemplateSaveAs saveAs;
    std::function<void()> refreshViews;
    std::function<void()> updateToolbarImages;
};

/// A page of the sheet, initialised each time it is opened, applied on OK once opened.
class CTemplatePage : public RPropertyPage {
public:
    CTemplatePage(CTemplateSheet& sheet, const char* captionKey);
    virtual void InitPage() {}
    /// False keeps the page (the user is told why).
    virtual bool OnKillActive() { return true; }
    virtual void OnOK() {}
    bool opened = false;

protected:
    CTemplateSheet& m_sheet;
};

class CTemplateGeneral : public CTemplatePage {
public:
    explicit CTemplateGeneral(CTemplateSheet& sheet);
    void InitPage() override;
    void OnOK() override;

private:
    QCheckBox* m_highlight;
    QCheckBox* m_calendar;
    QComboBox* m_fontSize;
};

class CTemplateDefaults : public CTemplatePage {
public:
    explicit CTemplateDefaults(CTemplateSheet& sheet);
    void InitPage() override;
    void OnOK() override;
    QTreeWidget* List() const { return m_list; }
    /// The object tree open over the list; null when none.
    CDropTree* Tree() const { return m_tree; }
    /// A click on a row: the object tree of its type opens over the list.
    void OpenTree(QTreeWidgetItem* item);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ChoiceArrived(const QString& text);
    QLabel* m_label;
    QTreeWidget* m_list;
    QLineEdit* m_edit;
    QPointer<CDropTree> m_tree;
    QTreeWidgetItem* m_current = nullptr;
    std::string m_remembered;
};

class CTemplateBitmaps : public CTemplatePage {
public:
    explicit CTemplateBitmaps(CTemplateSheet& sheet);
    void InitPage() override;
    QTreeWidget* List() const { return m_list; }
    QComboBox* Choices() const { return m_choices; }
    /// A row selected: the bitmaps of its type listed, its own selected.
    void TypeSelected(QTreeWidgetItem* item);
    /// A bitmap chosen from the list.
    void BitmapChosen(const std::string& bitmap);

private:
    QTreeWidget* m_list;
    QComboBox* m_choices;
    std::string m_typeName;
};

class CTemplateStartup : public CTemplatePage {
public:
    explicit CTemplateStartup(CTemplateSheet& sheet);
    void InitPage() override;
    bool OnKillActive() override;
    void OnOK() override;
    QComboBox* Types() const { return m_types; }
    void Enable();

private:
    void UpdateLabels();
    QCheckBox* m_use;
    std::vector<QWidget*> m_startupType;
    std::vector<QWidget*> m_startupFile;
    QComboBox* m_types;
};

/// The template property sheet: modal, OK, Cancel and Help, the four pages in order.
class CTemplateSheet : public QDialog {
public:
    CTemplateSheet(CPreferences& prefs, TemplateEditorHooks hooks, QWidget* parent = nullptr);
    CPreferences& Prefs() const { return m_prefs; }
    const TemplateEditorHooks& Hooks() const { return m_hooks; }
    /// The types of the pages, rebuilt when a page opens.
    const std::vector<TemplateObjType>& Types() const { return m_types; }
    void CollectTypes() { m_types = CollectTemplateObjTypes(); }
    QTabWidget* Tabs() const { return m_tabs; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }
    CTemplatePage* Page(int index) const;
    /// Opens a page as a click on its tab does: refused while the page shown keeps itself.
    bool OpenPage(int index);
    /// The caption from the template's file name.
    void SetTemplateSheetTitle();
    void accept() override;

private:
    CPreferences& m_prefs;
    TemplateEditorHooks m_hooks;
    std::vector<TemplateObjType> m_types;
    QTabWidget* m_tabs;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    int m_shown = 0;
};

/// The compact template dialog: every control applied at once, a close button.
class CTemplateDlg : public QDialog {
public:
    CTemplateDlg(CPreferences& prefs, TemplateEditorHooks hooks, QWidget* parent = nullptr);
    void SetCaption();

private:
    CPreferences& m_prefs;
    TemplateEditorHooks m_hooks;
};

/// The application's hooks for the editors.
TemplateEditorHooks ApplicationTemplateHooks();
/// The application's command 1090: the sheet over the current template; on OK the views
/// refreshed and the template offered for saving under its file name.
void RunTemplateSheet(QWidget* parent);
