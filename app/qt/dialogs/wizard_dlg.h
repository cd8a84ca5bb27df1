// The introduction (dialog 103): a tree of the main object types to start from and the list
// of user templates; OK loads the template and opens the chosen type's open dialog.
#pragma once
#include <string>

#include <QDialog>

class COrvixCore;
class QListWidget;
class QTreeWidget;
class QTreeWidgetItem;

class CWizardDlg : public QDialog {
public:
    /// preselected: the type whose row starts selected ("IntroObjectType").
    CWizardDlg(COrvixCore& core, const std::string& preselected, QWidget* parent = nullptr);

    QTreeWidget* Tree() const { return m_tree; }
    QListWidget* Templates() const { return m_templates; }
    /// The type of the selected row; empty when none.
    std::string ChosenType() const;
    /// The selected template's name (no folder, no extension); empty when none.
    std::string ChosenTemplate() const;
    /// The tree item of a type; null when the type is not shown.
    QTreeWidgetItem* ItemOf(const std::string& type) const;

private:
    void BuildTree(const std::string& preselected);
    void FillTemplates();

    COrvixCore& m_core;
    QTreeWidget* m_tree = nullptr;
    QListWidget* m_templates = nullptr;
};

/// Help > Introduction: only with a database open and a template current; the dialog unless
/// automation started the program; on OK the template and type taken and "template" written.
void RunIntroduction(COrvixCore& core, QWidget* parent);
