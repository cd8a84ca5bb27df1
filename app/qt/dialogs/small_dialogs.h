// The small dialogs on Qt: the name entry (101), the yes-to-all questions (104, 106), the
// references choice (120), the insert-control chooser (117), the statistics display (121) and
// the About box (100); each over its window-free half in app/dialogs.
#pragma once
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>

#include "app/dialogs/about_texts.h"
#include "app/dialogs/insert_control.h"
#include "app/dialogs/name_entry.h"
#include "app/qt/rdialog.h"

/// The name entry: prompt 7001, edit 1001, OK, Cancel, Help (9).
class CNameDlgWindow : public RDialog {
public:
    static constexpr int kResource = 101;
    static constexpr int kPrompt = 7001;
    static constexpr int kEdit = 1001;
    static constexpr int kHelp = 9;

    explicit CNameDlgWindow(CNameDlg& logic, QWidget* parent = nullptr);
    bool OnInitDialog() override;
    void done(int result) override;

private:
    CNameDlg& m_logic;
};

/// The question with Yes, Yes to all, No, Cancel and, when noToAll, No to all; message 1051.
class CYesAllNoDialog : public RDialog {
public:
    static constexpr int kResource = 104;
    static constexpr int kResourceNoToAll = 106;
    static constexpr int kMessage = 1051;
    static constexpr int kYesToAll = 1050;
    static constexpr int kNoToAll = 1820;

    CYesAllNoDialog(const char* text, const char* caption, bool noToAll, QWidget* parent = nullptr);
    bool OnInitDialog() override;
    /// The buttons Yes to all and No to all end the dialog with 262 and 263.
    void done(int result) override;

private:
    std::string m_caption;
};
/// The same with No to all.
class CYesAllNoAllDialog : public CYesAllNoDialog {
public:
    CYesAllNoAllDialog(const char* text, const char* caption, QWidget* parent = nullptr)
        : CYesAllNoDialog(text, caption, true, parent) {}
};

/// What happens to references to a file saved under a new name: radio buttons 1860 to 1862,
/// check box 1817.
class CSaveRepCheckDlg : public RDialog {
public:
    static constexpr int kResource = 120;
    static constexpr int kFirstRadio = 1860;
    static constexpr int kDontAsk = 1817;

    CSaveRepCheckDlg(int choice, bool dontAsk, QWidget* parent = nullptr);
    bool OnInitDialog() override;
    int Choice() const;
    bool DontAsk();

private:
    int m_choice;
};

/// The insert-control chooser: parameter list 1019, type list 1841, Up 6211, Down 6212,
/// labels 1842 (name), 6214 (class), 6216 (path).
class CInsertControlWindow : public RDialog {
public:
    static constexpr int kResource = 117;
    static constexpr int kParams = 1019;
    static constexpr int kTypes = 1841;
    static constexpr int kUp = 6211;
    static constexpr int kDown = 6212;
    static constexpr int kName = 1842;
    static constexpr int kClass = 6214;
    static constexpr int kPath = 6216;

    explicit CInsertControlWindow(const std::string& objectType, QWidget* parent = nullptr);
    bool OnInitDialog() override;
    CInsertControlDlg& Logic() { return m_logic; }
    QListWidget* ParamsList() const { return m_params; }
    QListWidget* TypesList() const { return m_types; }
    QPushButton* UpButton() const { return m_up; }
    QPushButton* DownButton() const { return m_down; }

private:
    /// The lists and labels as the chooser's state says.
    void ShowParams();
    void ShowSelection();

    CInsertControlDlg m_logic;
    QListWidget* m_params;
    QListWidget* m_types;
    QPushButton* m_up;
    QPushButton* m_down;
    bool m_filling = false;
};

/// The statistics display: ten labels 6100 to 6109 with their captions.
class CStatisticsDlg : public RDialog {
public:
    static constexpr int kResource = 121;
    explicit CStatisticsDlg(const StatisticsTexts& texts, QWidget* parent = nullptr);
    bool OnInitDialog() override;

private:
    StatisticsTexts m_texts;
};

/// The About box: labels 10012, 1705, 1749, tab control 10009, read-only text 10011, OK.
class CAboutDlg : public RDialog {
public:
    static constexpr int kResource = 100;
    static constexpr int kVersion = 10012;
    static constexpr int kBuildDate = 1705;
    static constexpr int kScienceDate = 1749;
    static constexpr int kTabs = 10009;
    static constexpr int kText = 10011;

    explicit CAboutDlg(QWidget* parent = nullptr);
    bool OnInitDialog() override;
    QTabBar* Tabs() const { return m_tabs; }

private:
    void ShowTab(int index);

    AboutTexts m_texts;
    QTabBar* m_tabs;
};

/// A byte text for a widget: UTF-8 when it is valid UTF-8, else Windows-1252.
QString DialogText(const std::string& bytes);

/// Installs the windows of the name entry, the questions and the references choice.
void InstallSmallDialogs();
