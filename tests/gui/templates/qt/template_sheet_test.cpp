// The template editors on a started desktop core with a copy of the example database: the
// captions, the general page's font size and log line, the defaults page's object tree
// choosing a profile, the bitmaps page storing at once (and only on an existing object
// preference), the start-up page's registry rules and its refusal to be left without a type,
// the template dialog's immediate changes, and a default file and start-up type set on the
// sheet, saved, and taken by the next start. Under Xvfb (EROVAN2_TEMPLATE_SHOTS names a
// folder) each page and the dialog are saved as pictures.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "app/app_commands.h"
#include "app/main_menus.h"
#include "app/qt/desktop.h"
#include "app/qt/main_frame.h"
#include "framework/api/orvix.h"
#include "framework/catalog/obj_type.h"
#include "framework/core/file_sys.h"
#include "framework/core/orvix_core.h"
#include "framework/core/preferences.h"
#include "framework/util/registry.h"
#include "framework/util/session_log.h"
#include "gui/templates/qt/template_sheet.h"
#include "tests/app/desktop_root.h"
#include "tests/app/qt/when_modal.h"
#include "tests/support/message_capture.h"

namespace {

// Drives the template sheet and the template dialog from code, with no user present. The fixture
// starts a core, takes its current preferences and hands them to an editor together with hooks
// that record what the editor asks for. A test then works the controls, found by number, or calls
// a page's own methods, and compares the preferences, the history log, the hook counters and the
// registry value "template". The preferences belong to the core, while the registry value outlives
// it, so it is cleared on both sides of a test. Pages 1 to 3 are opened with OpenPage before a
// test uses them.
const char* kProfile = "Example data\\Corn, sandy loam over clay, 250 ft (example)";

// The editors' controls carry their number as Qt object name, so id 1022 is looked up as "1022" at
// whatever depth it sits under the parent. The widget class must fit too: a wrong class or an
// unknown number gives null, which the callers here dereference without a test.
template <class Widget>
Widget* Ctl(QWidget* parent, int id) {
    return parent->findChild<Widget*>(QString::number(id));
}

// Matches the whole text of column 0 and takes the first hit. Null means that no row has this
// title, which the defaults test uses to prove that a type is not listed.
QTreeWidgetItem* RowOf(QTreeWidget* list, const std::string& title) {
    const auto found = list->findItems(QString::fromStdString(title), Qt::MatchExactly, 0);
    return found.isEmpty() ? nullptr : found.front();
}

// Handling one event can post others, hence several rounds. Qt holds back deleteLater() objects
// until control returns to the event loop that was running, and a test body has none, so those
// deletions are sent explicitly at the end.
void Settle() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

/// Under Xvfb, the window as a picture in the shots folder.
void Shot(QWidget* window, const char* name) {
    // Without the variable nothing happens, not even show(). A test that depends on a visible
    // window must therefore show it itself and not count on this call.
    const char* folder = std::getenv("EROVAN2_TEMPLATE_SHOTS");
    if (!folder) return;
    window->show();
    window->raise();
    Settle();
    window->grab().save(QString::fromUtf8(folder) + "/" + name + ".png");
}

class TemplateEditors : public ::testing::Test {
protected:
    void SetUp() override {
        DesktopInstall();
        // The test's name goes into the folder name, so two tests do not share a data root.
        root = testenv::DesktopDataRoot("templates-" +
                                        std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // The type titles, as a seeded root has them.
        for (const auto& entry : std::filesystem::directory_iterator(testenv::SourceDir() + "/resources/Text/en"))
            if (entry.path().filename().string().rfind("titles_model", 0) == 0)
                std::filesystem::copy_file(entry.path(), root + "/Text/en/" + entry.path().filename().string(),
                                           std::filesystem::copy_options::overwrite_existing);
        // Has to come before the core starts, because the start loads the template that this value
        // names. A value left by an earlier test would replace the built-in template that the
        // tests expect.
        RegistryDeleteStr("template");
        core = std::make_unique<COrvixCore>();
        ASSERT_EQ(testenv::StartDesktopCore(*core, root, {}), core.get()) << OrvixGetLastError(nullptr);
        const std::filesystem::path example =
            std::filesystem::path(testenv::LibOrvixPath()).parent_path() / "example" / "example.gdb";
        // A skip or a failed ASSERT in SetUp keeps the test body from running, but TearDown still
        // runs, so TearDown must not rely on the database or on prefs.
        if (!std::filesystem::exists(example)) GTEST_SKIP() << "no example database";
        database = root + "/example.gdb";
        // The tests work on a copy inside their own root, so the example database itself stays as
        // it was.
        std::filesystem::copy_file(example, database, std::filesystem::copy_options::overwrite_existing);
        ASSERT_EQ(OrvixDatabaseOpen(OrvixGetDatabase(core.get()), database.c_str()), 1) << OrvixGetLastError(nullptr);
        prefs = core->CurrentTemplate();
        ASSERT_NE(prefs, nullptr);
        // Stands in for the save-as dialog. The proposed name is recorded before the answer is
        // looked at, so a cancelled request is counted too. The hook returns nothing: a save shows
        // in the fileName of the preferences, which the later tests compare with saveAnswer.
        hooks.saveAs = [this](const char* proposed) {
            saveAsked.push_back(proposed);
            if (saveAnswer.empty()) return;
            OrvixTemplateSave(core.get(), saveAnswer.c_str());
        };
        hooks.refreshViews = [this] { ++refreshed; };
        hooks.updateToolbarImages = [this] { ++toolbarUpdates; };
    }
    // Pending widget deletions are flushed while the core still exists, and the core goes last.
    // Resetting it is harmless if SetUp stopped before making one.
    void TearDown() override {
        Settle();
        RegistryDeleteStr("template");
        core.reset();
    }
    // Reads the history log from disk at the moment of the call, from its beginning. A test
    // interested in one action has to cut off the earlier text itself.
    std::string CommandLog() { return testenv::ReadFile(core->Logs().Path(LOG_HIST)); }
    std::string TitleOf(const char* type) { return TitlesGet(type); }

    std::string root, database;
    std::unique_ptr<COrvixCore> core;
    // Points into the running core and is not owned here. It is invalid as soon as the core is
    // reset, so a test that restarts the core must fetch the template again.
    CPreferences* prefs = nullptr;
    TemplateEditorHooks hooks;
    std::vector<std::string> saveAsked;
    std::string saveAnswer;  ///< the save-as dialog's answer; empty cancels
    int refreshed = 0, toolbarUpdates = 0;
};

TEST_F(TemplateEditors, TheCaptionAndTheGeneralPageStoreATypedFontSize) {
    // No such file is needed, since the caption is made from the path alone: folder and extension
    // are dropped and "/Users/my.xml" gives "my".
    prefs->fileName = root + "/Users/my.xml";
    CTemplateSheet sheet(*prefs, hooks);
    EXPECT_EQ(sheet.windowTitle().toStdString(), "Template editor: my");
    // The page numbers used with OpenPage follow this order: 0 general, 1 defaults, 2 bitmaps, 3
    // start-up.
    EXPECT_EQ(sheet.Tabs()->count(), 4);
    EXPECT_EQ(sheet.Tabs()->tabText(0).toStdString(), "General");
    EXPECT_EQ(sheet.Tabs()->tabText(3).toStdString(), "Start-up");
    Shot(&sheet, "template_general");

    // Cleared first so that the mark found after accept() can only come from the sheet.
    prefs->modified = false;
    Ctl<QCheckBox>(&sheet, 1023)->setChecked(true);
    Ctl<QComboBox>(&sheet, 1022)->setEditText("12");
    sheet.accept();
    EXPECT_EQ(prefs->fontSize, 12);
    EXPECT_TRUE(prefs->highlightTab);
    EXPECT_TRUE(prefs->modified);
    EXPECT_NE(CommandLog().find("<user name='ChangeFontSize' new='12' />"), std::string::npos) << CommandLog();
    EXPECT_EQ(refreshed, 1);
    // The pages not opened wrote nothing: no default file, the registry untouched.
    EXPECT_TRUE(prefs->defaultFiles.empty());
    EXPECT_EQ(RegistryReadStr("template"), "");

    // A text that is no font size keeps the size.
    CTemplateSheet again(*prefs, hooks);
    // The stored size is 12 at this point, so 12 afterwards shows that the unreadable text was
    // dropped and not turned into 0.
    Ctl<QComboBox>(&again, 1022)->setEditText("big");
    again.accept();
    EXPECT_EQ(prefs->fontSize, 12);
}

TEST_F(TemplateEditors, TheDefaultsPageChoosesAProfileInTheObjectTree) {
    CTemplateSheet sheet(*prefs, hooks);
    // The sheet must really be shown: in a window that is not on screen isVisible() is false for
    // its children, and the check below that the tree hides the list would pass without proving
    // anything.
    sheet.show();
    ASSERT_TRUE(sheet.OpenPage(1));
    auto* page = static_cast<CTemplateDefaults*>(sheet.Page(1));
    QTreeWidgetItem* slope = RowOf(page->List(), TitleOf("SLOPE"));
    ASSERT_NE(slope, nullptr);
    EXPECT_EQ(slope->text(1).toStdString(), "default") << "the built-in form: the table, a backslash, default";
    for (const TemplateObjType& type : sheet.Types())
        if (type.noSave) EXPECT_EQ(RowOf(page->List(), type.title), nullptr) << type.name << " is not saved";
    Shot(&sheet, "template_defaults");

    page->OpenTree(slope);
    Settle();
    CDropTree* tree = page->Tree();
    ASSERT_NE(tree, nullptr);
    EXPECT_FALSE(page->List()->isVisible()) << "the tree lies over the list";
    QTreeWidgetItem* folder = nullptr;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        if (tree->topLevelItem(i)->text(0) == "Example data") folder = tree->topLevelItem(i);
    ASSERT_NE(folder, nullptr);
    folder->setExpanded(true);
    QTreeWidgetItem* profile = nullptr;
    for (int i = 0; i < folder->childCount(); ++i)
        if (folder->child(i)->text(0) == "Corn, sandy loam over clay, 250 ft (example)") profile = folder->child(i);
    ASSERT_NE(profile, nullptr);
    Shot(&sheet, "template_defaults_tree");
    // Making the item current is only the selection. Confirm() is what carries the choice into the
    // row from which the tree was opened.
    tree->setCurrentItem(profile);
    tree->Confirm();
    EXPECT_EQ(slope->text(1).toStdString(), kProfile);
    sheet.accept();
    // The list shows the path without its table, while the preference holds the full name. The
    // stored value is therefore the table of SLOPE, a backslash and the text of the row.
    EXPECT_EQ(prefs->defaultFiles["SLOPE"], ObjTypeFindByName("SLOPE")->GetTable() + "\\" + kProfile);
}

TEST_F(TemplateEditors, ABitmapIsStoredAtOnceOnlyOnAnExistingObjectPreference) {
    CObjType* soil = ObjTypeFindByName("SOIL");
    ASSERT_NE(soil, nullptr);
    // Remembered so that the test can show further down that the chosen bitmap differs from the
    // first one. Otherwise an unchanged preference would look like a stored choice.
    const std::string own = prefs->ObjectPrefs().at("SOIL")->bitmap;
    {
        CTemplateSheet sheet(*prefs, hooks);
        ASSERT_TRUE(sheet.OpenPage(2));
        auto* page = static_cast<CTemplateBitmaps*>(sheet.Page(2));
        QTreeWidgetItem* row = RowOf(page->List(), TitleOf("SOIL"));
        ASSERT_NE(row, nullptr);
        page->List()->setCurrentItem(row);
        ASSERT_GT(page->Choices()->count(), 0);
        for (int i = 0; i < page->Choices()->count(); ++i)
            EXPECT_EQ(page->Choices()->itemText(i).left(13).toStdString(), "res://bit_" + soil->GetExt());
        Shot(&sheet, "template_bitmaps");
        page->BitmapChosen("res://bit_soi.bmp");
        EXPECT_EQ(row->text(1).toStdString(), "res://bit_soi.bmp");
        EXPECT_EQ(toolbarUpdates, 1);
        sheet.reject();
    }
    EXPECT_EQ(prefs->ObjectPrefs().at("SOIL")->bitmap, "res://bit_soi.bmp") << "Cancel keeps a chosen bitmap";
    EXPECT_NE(own, "res://bit_soi.bmp");

    // Without an object preference only the list changes.
    prefs->ObjectPrefs().erase("SOIL");
    CTemplateSheet sheet(*prefs, hooks);
    ASSERT_TRUE(sheet.OpenPage(2));
    auto* page = static_cast<CTemplateBitmaps*>(sheet.Page(2));
    QTreeWidgetItem* row = RowOf(page->List(), TitleOf("SOIL"));
    page->List()->setCurrentItem(row);
    page->BitmapChosen("res://bit_soi.bmp");
    EXPECT_EQ(row->text(1).toStdString(), "res://bit_soi.bmp");
    EXPECT_EQ(prefs->ObjectPrefs().count("SOIL"), 0u) << "looked up, never made";
}

TEST_F(TemplateEditors, TheStartupPageWritesTheRegistryAndKeepsItselfWithoutAType) {
    ASSERT_EQ(prefs->fileName, "*default*");
    {
        // Checking "use on start-up" with the built-in template asks for a name; cancelled, the
        // built-in name is written.
        CTemplateSheet sheet(*prefs, hooks);
        ASSERT_TRUE(sheet.OpenPage(3));
        auto* page = static_cast<CTemplateStartup*>(sheet.Page(3));
        EXPECT_NE(page->Types()->findText(QString::fromStdString(TitleOf("COMBO_OBJ"))), -1)
            << "a type that is not saved is listed for the start-up";
        Shot(&sheet, "template_startup");
        Ctl<QCheckBox>(&sheet, 1043)->setChecked(true);
        sheet.accept();
        // saveAnswer is empty here, so the hook records the request and saves nothing. The
        // template keeps its built-in name, and that name is what reaches the registry.
        EXPECT_EQ(saveAsked, std::vector<std::string>{"default.xml"});
        EXPECT_EQ(RegistryReadStr("template"), "*default*");
    }
    {
        // Unchecked: the value is emptied.
        CTemplateSheet sheet(*prefs, hooks);
        ASSERT_TRUE(sheet.OpenPage(3));
        // Depends on the block before: the registry still names the built-in template, which is
        // also the current one, so the box starts checked.
        EXPECT_TRUE(Ctl<QCheckBox>(&sheet, 1043)->isChecked());
        Ctl<QCheckBox>(&sheet, 1043)->setChecked(false);
        sheet.accept();
        EXPECT_EQ(RegistryReadStr("template"), "");
    }
    // "Open a file of this type" without a type: told, and the page stays.
    testenv::MessageCapture capture;
    CTemplateSheet sheet(*prefs, hooks);
    ASSERT_TRUE(sheet.OpenPage(3));
    auto* page = static_cast<CTemplateStartup*>(sheet.Page(3));
    // click() is used because it also emits clicked(), as a user's press does, whereas
    // setChecked() would only toggle the button.
    Ctl<QRadioButton>(&sheet, 6013)->click();
    EXPECT_TRUE(page->Types()->isEnabled());
    EXPECT_TRUE(Ctl<QRadioButton>(&sheet, 6015)->isEnabled());
    // Index -1 leaves the combo box without a selection. The page then refuses twice, first when
    // another page is asked for and then on accept(), which is why the same message key is
    // expected two times.
    page->Types()->setCurrentIndex(-1);
    EXPECT_FALSE(sheet.OpenPage(0));
    EXPECT_EQ(sheet.Tabs()->currentIndex(), 3);
    sheet.accept();
    EXPECT_FALSE(sheet.result() == QDialog::Accepted);
    EXPECT_EQ(testenv::MessageCapture::Keys(),
              (std::vector<std::string>{"ERR_SELECT_STARTUP_OBJ", "ERR_SELECT_STARTUP_OBJ"}));
}

TEST_F(TemplateEditors, TheTemplateDialogAppliesEachChangeAtOnce) {
    prefs->fontSize = 10;
    prefs->modified = false;
    CTemplateDlg dialog(*prefs, hooks);
    EXPECT_EQ(dialog.windowTitle().toStdString(), "*default* template");
    Shot(&dialog, "template_dialog");
    QComboBox* size = Ctl<QComboBox>(&dialog, 1022);
    // Size 10 sits at index 1 and size 8 at index 0, which is what the two activations below
    // choose.
    EXPECT_EQ(size->currentIndex(), 1);
    // "10" again: logged, the mark as it was.
    const size_t before = CommandLog().size();
    // Qt emits activated() for a user's choice and not for setCurrentIndex(), so the test emits
    // it. It comes even when the same entry is picked again, the case tested first.
    emit size->activated(1);
    EXPECT_FALSE(prefs->modified);
    EXPECT_NE(CommandLog().substr(before).find("new='10'"), std::string::npos);
    emit size->activated(0);
    EXPECT_EQ(prefs->fontSize, 8);
    EXPECT_TRUE(prefs->modified);
    Ctl<QCheckBox>(&dialog, 1024)->click();
    EXPECT_TRUE(prefs->showCalendar);
    // Two font choices and one click on the calendar box make three. Choosing 10 again thus
    // refreshes the views although it leaves the modified mark alone.
    EXPECT_EQ(refreshed, 3);

    // The built-in template is written as it is; only an empty name asks first.
    Ctl<QCheckBox>(&dialog, 1043)->click();
    EXPECT_TRUE(saveAsked.empty());
    EXPECT_EQ(RegistryReadStr("template"), "*default*");
    Ctl<QCheckBox>(&dialog, 1043)->click();
    EXPECT_EQ(RegistryReadStr("template"), "");
    // With an empty name the dialog has nothing to write, so it goes through the save-as hook.
    // This time the hook has an answer and saves, and the new path then appears in the registry
    // and the caption.
    prefs->fileName.clear();
    saveAnswer = root + "/Users/default.xml";
    Ctl<QCheckBox>(&dialog, 1043)->click();
    EXPECT_EQ(saveAsked, std::vector<std::string>{"default.xml"});
    EXPECT_EQ(RegistryReadStr("template"), saveAnswer);
    EXPECT_EQ(dialog.windowTitle().toStdString(), "default template");
}

TEST_F(TemplateEditors, TheEditCommandOfTheMainFrameRunsTheSheet) {
    CMainFrame frame;
    frame.show();
    bool shown = false;
    // Must be set up before the command is routed, because the sheet runs modally and the call
    // does not return until it is closed. Another modal window is closed, so that the test fails
    // on "shown" instead of hanging.
    testenv::WhenModal([&shown](QWidget* up) {
        auto* sheet = dynamic_cast<CTemplateSheet*>(up);
        if (!sheet) {
            up->close();
            return;
        }
        shown = true;
        Ctl<QComboBox>(sheet, 1022)->setEditText("10");
        sheet->accept();
    });
    frame.RouteGuarded(CMD_TEMPLATE_EDIT);
    EXPECT_TRUE(shown);
    EXPECT_EQ(prefs->fontSize, 10);
}

TEST_F(TemplateEditors, ADefaultFileAndStartupTypeSetOnTheSheetOpenAtTheNextStart) {
    saveAnswer = root + "/Users/planner.xml";
    {
        CTemplateSheet sheet(*prefs, hooks);
        sheet.show();
        ASSERT_TRUE(sheet.OpenPage(1));
        auto* defaults = static_cast<CTemplateDefaults*>(sheet.Page(1));
        QTreeWidgetItem* slope = RowOf(defaults->List(), TitleOf("SLOPE"));
        ASSERT_NE(slope, nullptr);
        // Writes the row's text directly instead of going through the tree, which has its own
        // test. The text has no table in front, just as the tree would leave it.
        slope->setText(1, kProfile);
        ASSERT_TRUE(sheet.OpenPage(3));
        auto* startup = static_cast<CTemplateStartup*>(sheet.Page(3));
        Ctl<QRadioButton>(&sheet, 6013)->click();
        startup->Types()->setCurrentIndex(startup->Types()->findText(QString::fromStdString(TitleOf("SLOPE"))));
        Ctl<QRadioButton>(&sheet, 6015)->click();
        // The template still has its built-in name, so accept() asks for a file name through the
        // hook, and saveAnswer supplies planner.xml.
        Ctl<QCheckBox>(&sheet, 1043)->setChecked(true);
        sheet.accept();
    }
    ASSERT_EQ(prefs->fileName, saveAnswer) << "saved under the name the user gave";
    EXPECT_EQ(RegistryReadStr("template"), saveAnswer);
    // Saved once more after accept() has finished, so the file holds the final preferences
    // whatever was stored after the hook's own save.
    ASSERT_EQ(OrvixTemplateSave(core.get(), saveAnswer.c_str()), 1);
    EXPECT_EQ(testenv::Run("xmllint --noout '" + saveAnswer + "'").exitCode, 0);
    const std::string saved = testenv::ReadFile(saveAnswer);
    EXPECT_NE(saved.find("StartupObj"), std::string::npos);
    EXPECT_NE(saved.find("Corn, sandy loam over clay, 250 ft (example)"), std::string::npos);

    // The next start loads the template, and its plan opens the profile type's default file.
    core.reset();
    core = std::make_unique<COrvixCore>();
    ASSERT_EQ(testenv::StartDesktopCore(*core, root, {}), core.get()) << OrvixGetLastError(nullptr);
    CPreferences* loaded = core->CurrentTemplate();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->fileName, saveAnswer);
    EXPECT_EQ(loaded->startupObj, "SLOPE");
    EXPECT_EQ(loaded->startupType, 2);
    EXPECT_EQ(loaded->startupFile, 0);
    // The registry value is read again and not taken from the test's variable, so the plan rests
    // on what really survived the restart.
    const StartupPlan plan = PlanStartupAction(loaded, RegistryReadStr("template"), false, true, false);
    EXPECT_EQ(plan.open, StartupPlan::DEFAULT_FILE);
    EXPECT_EQ(plan.typeName, "SLOPE");
    const std::string defaultFile = ObjTypeFindByName("SLOPE")->GetTable() + "\\" + kProfile;
    EXPECT_EQ(ObjTypeFindByName("SLOPE")->GetDefaultFile(), defaultFile);
    // The new core has no database open through this test yet, and the profile to be opened lies
    // in it, so this comes before the start-up action.
    ASSERT_EQ(OrvixDatabaseOpen(OrvixGetDatabase(core.get()), database.c_str()), 1) << OrvixGetLastError(nullptr);
    bool introduced = false;
    testenv::MessageCapture noViewWindows;
    RunStartupActionOn(*core, false, [&introduced] { introduced = true; });
    EXPECT_FALSE(introduced);
    // No main frame exists in this test, so success is read from the list of open files and not
    // from a window.
    EXPECT_NE(core->FileSys().FindOpenFile(defaultFile.c_str()), nullptr) << "the start-up action opened the profile";
}

}  // namespace
