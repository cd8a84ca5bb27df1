// The small dialogs' windows on the offscreen platform, driven by keys and clicks: the name
// entry with the object-name validator, the yes-to-all questions, the references choice, the
// insert-control chooser and the About box's tabs.
#include "app/qt/dialogs/small_dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/desktop_notify.h"
#include "app/dialogs/file_sys_answers.h"
#include "app/dialogs/yes_all_no.h"
#include "framework/api/orvix.h"
#include "framework/core/orvix_core.h"
#include "platform/message_box/message_box.h"
#include "tests/app/desktop_root.h"

namespace {

/// Acts on the modal dialog once it is open (polled); after five seconds without one, gives up.
void OnModal(std::function<void(QWidget*)> act) {
    // The timer has no parent and must outlive this function, so its own handler disposes of it.
    // With 20 ms between ticks, the limit of 250 gives the five seconds.
    auto* timer = new QTimer;
    timer->setInterval(20);
    // The count is shared because the handler runs after this function has returned, when a local
    // variable would be gone.
    auto ticks = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, act, ticks] {
        QWidget* modal = QApplication::activeModalWidget();
        // A tick is counted only while no modal window is open; as soon as one appears, the
        // handler goes on to act.
        if (!modal && ++*ticks < 250) return;
        // The timer is stopped before acting, since the action may process events and a further
        // tick would run it a second time. Deletion is deferred because the timer is still
        // emitting its signal at this point.
        timer->stop();
        timer->deleteLater();
        if (modal) act(modal);
    });
    timer->start();
}

std::vector<std::string> g_boxes;
// The text is copied into a string, with null recorded as empty, so it can be read after the box's
// owner has gone. IDOK lets the caller carry on as if the user had confirmed.
int RecordBox(const NotifyMessageBox& box) {
    g_boxes.push_back(box.text ? box.text : "");
    return IDOK;
}

// The dialogs name each control after its numeric id, so IDOK is found as "1". The result is null
// when there is no such button, which one test uses to prove a button absent.
QPushButton* Button(QWidget* dialog, int id) { return dialog->findChild<QPushButton*>(QString::number(id)); }

class SmallDialogs : public ::testing::Test {
protected:
    // The recorder is in place and emptied before the core starts, so no plain message box can
    // block a test. Each test gets a data root under its own name.
    void SetUp() override {
        InstallSmallDialogs();
        DesktopSetMessageBox(RecordBox);
        g_boxes.clear();
        root = testenv::DesktopDataRoot("small-dialogs-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        core = std::make_unique<COrvixCore>();
        core->SetVersionTitles();
        ASSERT_EQ(testenv::StartDesktopCore(*core, root, {}), core.get()) << OrvixGetLastError(nullptr);
    }
    void TearDown() override {
        core.reset();
        DesktopSetMessageBox(nullptr);
    }
    std::string root;
    std::unique_ptr<COrvixCore> core;
};

TEST_F(SmallDialogs, TheNameEntryWarnsAsTheUserTypesAndRefusesTrailingBlanks) {
    ASSERT_TRUE(core->FileSys().DBOpen("memory://small-dialogs")) << "the object-name check asks the open database";
    // The validator has to be set before the dialog opens, as DialogEnterName takes no validator
    // argument.
    ThreadSetNameDlgValidateFn(DlgValidateDbName);
    bool stayedOpen = false;
    size_t boxesWhileTyping = 0;
    OnModal([&](QWidget* dialog) {
        auto* edit = dialog->findChild<QLineEdit*>(QString::number(CNameDlgWindow::kEdit));
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->text(), "ridge");
        // Emptied first because typed keys are added to the text already there. Sending single
        // keys, unlike setText, makes the validator run as it does for a user.
        edit->clear();
        QTest::keyClicks(edit, "north\\");
        // Counted before OK is pressed, so a box reported here can only come from typing the
        // backslash.
        boxesWhileTyping = g_boxes.size();
        edit->setText("north  ");
        QTest::mouseClick(Button(dialog, IDOK), Qt::LeftButton);
        stayedOpen = dialog->isVisible();
        edit->setText("north");
        QTest::keyClick(edit, Qt::Key_Return);
        // If the valid name were refused as well, the dialog would stay open and DialogEnterName
        // would never return. Closing it here turns that into a failed check instead of a hang.
        if (dialog->isVisible()) static_cast<QDialog*>(dialog)->done(IDCANCEL);
    });
    const char* name = DialogEnterName("ridge", nullptr, nullptr);
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name, "north");
    EXPECT_GE(boxesWhileTyping, 1u) << "the separator is reported at once";
    ASSERT_FALSE(g_boxes.empty());
    EXPECT_NE(g_boxes.front().find("backslash"), std::string::npos) << g_boxes.front();
    EXPECT_TRUE(stayedOpen) << "OK with trailing blanks keeps the dialog open";
}

TEST_F(SmallDialogs, TheQuestionsAnswerTheirButtonsAndTheWindowsClose) {
    struct Case {
        bool noToAll;
        int button;  ///< the control clicked; 0 closes the window
        int answer;
    };
    // The answers are spelled as numbers to pin the values callers receive: 262 for yes to all,
    // 263 for no to all, 6 for yes and 7 for no. Closing the window counts as cancel and gives 2.
    const Case cases[] = {{false, CYesAllNoDialog::kYesToAll, 262}, {false, 0, 2},  {false, IDNO, 7},
                          {true, CYesAllNoDialog::kNoToAll, 263},   {true, IDYES, 6}};
    for (const Case& c : cases) {
        std::string caption, message;
        OnModal([&](QWidget* dialog) {
            caption = dialog->windowTitle().toStdString();
            message = dialog->findChild<QLabel*>(QString::number(CYesAllNoDialog::kMessage))->text().toStdString();
            // The no-to-all button must exist in one variant and be absent from the other, so its
            // presence is compared with the row's flag.
            EXPECT_EQ(Button(dialog, CYesAllNoDialog::kNoToAll) != nullptr, c.noToAll);
            if (c.button == 0)
                dialog->close();
            else
                QTest::mouseClick(Button(dialog, c.button), Qt::LeftButton);
        });
        const int answer = c.noToAll ? DialogYesAllNoAll("The file exists.", "Overwrite") : DialogYesAllNo("The file exists.", "Overwrite");
        EXPECT_EQ(answer, c.answer) << c.button;
        EXPECT_EQ(caption, "Overwrite");
        EXPECT_EQ(message, "The file exists.");
    }
}

TEST_F(SmallDialogs, TheReferencesChoiceStartsFromThePreselectionAndKeepsItOnCancel) {
    // One request serves both rounds. Preselection "1" checks radio button 1861, and choosing 1862
    // corresponds to the answer "2".
    DbDialogRequest request{DbDialogRequest::SAVE_NEW_NAME};
    request.preselect = "1";
    bool startedAtOne = false;
    OnModal([&](QWidget* dialog) {
        startedAtOne = dialog->findChild<QRadioButton*>("1861")->isChecked();
        // The choice and the box are both changed before Cancel, so the empty answer and the
        // unchanged flag show that the edits were thrown away. The second round makes the same
        // edits and confirms them with OK.
        dialog->findChild<QRadioButton*>("1862")->click();
        dialog->findChild<QCheckBox*>("1817")->setChecked(true);
        QTest::mouseClick(Button(dialog, IDCANCEL), Qt::LeftButton);
    });
    EXPECT_EQ(AnswerFileSysDialog(request), "");
    EXPECT_TRUE(startedAtOne);
    EXPECT_FALSE(request.dontAskAgain) << "Cancel keeps the flag";

    OnModal([&](QWidget* dialog) {
        dialog->findChild<QRadioButton*>("1862")->click();
        dialog->findChild<QCheckBox*>("1817")->setChecked(true);
        QTest::mouseClick(Button(dialog, IDOK), Qt::LeftButton);
    });
    EXPECT_EQ(AnswerFileSysDialog(request), "2");
    EXPECT_TRUE(request.dontAskAgain);
}

TEST_F(SmallDialogs, TheAboutBoxShowsTheFilesOnTheirTabs) {
    // Removing this file makes the second tab show its missing-file text, whatever the data root
    // was set up with.
    std::filesystem::remove(root + "/license.txt");
    {
        // The inner scope closes the stream, so the text is on disk before the dialog reads it.
        // Binary mode keeps the line feed as written on every platform.
        std::ofstream credits(root + "/credits.txt", std::ios::binary);
        credits << "Written by us.\n";
    }
    CAboutDlg about;
    about.OnInitDialog();
    auto* text = about.findChild<QPlainTextEdit*>(QString::number(CAboutDlg::kText));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(about.Tabs()->count(), 3);
    EXPECT_EQ(about.Tabs()->tabText(0), "Credits");
    EXPECT_EQ(text->toPlainText(), "Written by us.\n");
    // The tabs share a single text control, so the pointer found earlier stays valid and only its
    // content changes with the tab.
    about.Tabs()->setCurrentIndex(1);
    EXPECT_TRUE(text->toPlainText().contains("File 'license.txt' is missing")) << text->toPlainText().toStdString();
    about.Tabs()->setCurrentIndex(2);
    EXPECT_TRUE(text->toPlainText().startsWith("Version information:")) << text->toPlainText().toStdString();
    EXPECT_TRUE(about.findChild<QLabel*>("1749")->text().startsWith("Science date: "));
}

TEST_F(SmallDialogs, TheInsertControlButtonsFollowTheSelection) {
    CInsertControlWindow chooser("SLOPE");
    chooser.OnInitDialog();
    EXPECT_FALSE(chooser.UpButton()->isEnabled());
    EXPECT_FALSE(chooser.DownButton()->isEnabled()) << "nothing selected";
    ASSERT_GT(chooser.ParamsList()->count(), 0) << "the slope's parameters";
    EXPECT_EQ(chooser.TypesList()->count(), 0);
    // Walks the rows until the first pointer parameter, checking on the way that the down button
    // is enabled for pointers alone. A row of another kind must still offer at least one type.
    for (int row = 0; row < chooser.ParamsList()->count(); ++row) {
        chooser.ParamsList()->setCurrentRow(row);
        const bool pointer = chooser.Logic().ClassLabel() == "CPtrAttr" || chooser.Logic().ClassLabel() == "CSubPtrAttr";
        ASSERT_EQ(chooser.DownButton()->isEnabled(), pointer) << row;
        EXPECT_GE(chooser.TypesList()->count(), 1) << "at least None";
        if (!pointer) continue;
        // Going down enters the pointed-to type, which enables the up button and updates the path
        // label. Going up must lead back to the starting type "SLOPE", and one such round trip
        // ends the loop.
        QTest::mouseClick(chooser.DownButton(), Qt::LeftButton);
        EXPECT_TRUE(chooser.UpButton()->isEnabled());
        EXPECT_EQ(chooser.findChild<QLabel*>("6216")->text().toStdString(), chooser.Logic().PathLabel());
        QTest::mouseClick(chooser.UpButton(), Qt::LeftButton);
        EXPECT_EQ(chooser.Logic().CurrentType(), "SLOPE");
        break;
    }
}

}  // namespace
