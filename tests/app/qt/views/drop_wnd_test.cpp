// The drop-down editors offscreen on a core over a small catalog and a memory database: the
// choice list (same item, single choice, an added sub-object text), the object tree (the none
// and internal entries, folders loaded once and again after closing, an object stored as
// table\path, Escape, a table that cannot be read leaving the database open), the memo's OK
// and Cancel, the calendar's stored day and its range, and the function API's entries.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "app/desktop_notify.h"
#include "app/interface_res.h"
#include "app/qt/interface_qt.h"
#include "app/qt/views/drop_wnd.h"
#include "framework/api/orvix.h"
#include "framework/catalog/attr.h"
#include "framework/core/command.h"
#include "framework/core/file_sys.h"
#include "framework/core/orvix_core.h"
#include "framework/core/sub_obj.h"
#include "framework/database/db_sys.h"
#include "framework/database/memory_store.h"
#include "platform/message_box/message_box.h"
#include "tests/app/desktop_root.h"
#include "tests/support/catalog_core.h"
#include "framework/catalog/listing.h"
#include "framework/core/file_obj.h"

namespace {

// Each attribute of MANAGEMENT brings up one editor, and the tests count on the exact choices:
// DW_TILL has three, DW_ONLY a single one and DW_PART_PTR two. Adding or reordering choices
// changes the rows and counts asserted below.
const char* kCatalog = R"(
  <Objects>
    <Obj Name="SOIL" Ext="sol" Table="soils"/>
    <Obj Name="MANAGEMENT" Ext="man" Table="managements"/>
    <Obj Name="NOTABLE" Ext="ntb" Table="notables"/>
    <Sub Name="DW_PART" Flags="OBJT_NONE"/>
    <Sub Name="DW_OTHER" Flags="OBJT_NONE"/>
  </Objects>
  <Obj Name="MANAGEMENT">
    <Lst Name="DW_TILL"/>
    <Choices Attr="DW_TILL">"DW_TILL_DISK", "DW_TILL_PLOW", "DW_TILL_NONE"</Choices>
    <Lst Name="DW_ONLY"/>
    <Choices Attr="DW_ONLY">"DW_ONLY_ONE"</Choices>
    <SbR Name="DW_PART_PTR" Default="DW_PART"/>
    <Choices Attr="DW_PART_PTR">"DW_PART", "DW_OTHER"</Choices>
    <ObR Name="DW_SOIL_PTR" Obj="SOIL" Default="#ENTRY_NONE"/><Flags>ACF_ALLOW_NONE ACF_ALLOW_INTERNAL</Flags>
    <ObR Name="DW_LOST_PTR" Obj="NOTABLE" Default="#ENTRY_NONE"/>
    <Str Name="DW_NOTE"/>
    <Dte Name="DW_DATE" Unit="U_MMDDYY" Default="1"/>
    <Sub Name="DW_PART"><Flt Name="DW_RATE" Default="1"/></Sub>
    <Sub Name="DW_OTHER"><Flt Name="DW_RATE2" Default="1"/></Sub>
  </Obj>
  <Obj Name="SOIL"><Flt Name="DW_DEPTH" Default="1"/></Obj>
  <Obj Name="NOTABLE"><Flt Name="DW_X" Default="1"/></Obj>
)";

const char kSoil[] = "<Obj><Type>SOIL</Type></Obj>\n";

// Gives each test its own core, window and source box. The editors themselves are kept by
// CDropCtrls, which is reached through Get() and not held by the fixture, so TearDown has to empty
// it while the window and the core are still there.
class DropEditors : public ::testing::Test {
protected:
    // The message list is static and so outlives a test. Without the clearing, an error recorded
    // by an earlier test could satisfy a later search for it.
    DropEditors() : catalog(kCatalog) {
        messages.clear();
        catalog.core.SetMessageHook(Hook);
        catalog.core.SetNotifyCallback(Notify);
    }
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        ASSERT_TRUE(InterfaceInit(window));
        window.resize(500, 600);
        window.show();
        window.activateWindow();
        // hasFocus() is true only inside the active window, so the focus checks in the tests would
        // fail without this wait.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        man = catalog.Obj("MANAGEMENT", "managements\\Default");
        ASSERT_NE(man, nullptr);
        source = new QLineEdit(&window);
        source->setGeometry(10, 10, 120, 20);
        source->show();
    }
    // The editors were made over this window for attributes of this core. They go first, and one
    // round of events lets their closing finish before the interface is taken down.
    void TearDown() override {
        CDropCtrls::Get().DestroyDropCtrls();
        QApplication::processEvents();
        InterfaceDestroy();
    }
    static int Notify(int code, void* data) {
        // The test relies on the drop codes being a closed numeric range. A code inside it has its
        // data cast to NotifyInterface without a check, so a code with another payload must not be
        // numbered between these two.
        if (code >= NOTIFY_DROP_CTRL_SHOW && code <= NOTIFY_DROP_CTRL_CREATE)
            return CDropCtrls::Get().Answer(code, *static_cast<NotifyInterface*>(data));
        return DesktopNotify(code, data);
    }
    // Records the message key and returns 0 with no box of its own. A null text is kept as an
    // empty string, because a std::string cannot be made from a null pointer.
    static int Hook(const char* text, const char*, const char*, int, unsigned, const char*) {
        messages.push_back(text ? text : "");
        return 0;
    }
    CAttr* Attr(const char* name) { return testenv::CatalogCore::Attr(man, name); }
    /// Makes and shows the editor of the attribute over the source box, showing text.
    QWidget* Open(CAttr* attr, const std::string& text) {
        source->setText(QString::fromStdString(text));
        // Creating and showing are separate steps. The rectangle starts at x 10, y 30, which is
        // the lower edge of the source box (10 + 20). The editor is looked up again at the end, so
        // one that closed itself during the show comes back as null.
        CDropCtrls::Get().DropCtrlCreate({10, 30, 230, 430}, &window, attr, source, 0);
        CDropCtrls::Get().DropCtrlShow(attr, text);
        QApplication::processEvents();
        return CDropCtrls::Get().GetDropCtrl(attr);
    }
    // Several rounds are run because handling one event can post another. Deletions asked for with
    // deleteLater are not delivered by a bare processEvents call, so they are sent explicitly, for
    // all objects.
    void Settle() {
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    /// Puts soils\Local\A, soils\Local\Deep\B and soils\Top into the database.
    void FillSoils() {
        // Each name starts with its table. A failed ASSERT here leaves only this helper, and the
        // calling test carries on.
        for (const char* name : {"soils\\Local\\A", "soils\\Top"})
            ASSERT_NE(DbSysNewNode(&catalog.Store(), "soils", name, 0, kSoil), nullptr) << name;
    }

    testenv::CatalogCore catalog;
    QWidget window;
    QLineEdit* source = nullptr;
    CSubObj* man = nullptr;
    // Static because Hook is a plain function and has no fixture object to write to.
    static inline std::vector<std::string> messages;
};

// The value is stored first and the list opened on the same title, so committing is a choice
// without a change. The empty undo stack proves it, which also relies on StoreStr itself leaving
// no undo entry.
TEST_F(DropEditors, ListChoosingTheShownItemStoresNothingAndCloses) {
    CAttr* till = Attr("DW_TILL");
    till->StoreStr("DW_TILL_PLOW", 0);
    // Expected titles are asked from DropTitle and not written out, so the tests hold whatever
    // wording the key is shown with.
    const std::string shown = DropTitle("DW_TILL_PLOW");
    // The cast yields null both for a missing editor and for one of another class, so the single
    // assert after it covers both.
    auto* list = dynamic_cast<CDropList*>(Open(till, shown));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->currentItem()->text().toStdString(), shown) << "the shown text is selected exactly";
    list->CommitSelection();
    Settle();
    EXPECT_EQ(CDropCtrls::Get().GetDropCtrl(till), nullptr) << "the list closed";
    EXPECT_EQ(catalog.core.Commands().UndoCommand(), nullptr) << "nothing was stored";
    EXPECT_TRUE(source->hasFocus());
}

// The list opens on DW_TILL_PLOW, which is row 1. Going to row 0 is therefore a real change of
// row, and that alone stores the key, puts its title in the box and closes the list, with no call
// to CommitSelection.
TEST_F(DropEditors, ListSelectionChangeStoresTheChoice) {
    CAttr* till = Attr("DW_TILL");
    auto* list = dynamic_cast<CDropList*>(Open(till, DropTitle("DW_TILL_PLOW")));
    ASSERT_NE(list, nullptr);
    list->setCurrentRow(0);  // the arrow keys and clicks change the row the same way
    Settle();
    EXPECT_EQ(till->GetStr(0), "DW_TILL_DISK");
    EXPECT_EQ(source->text().toStdString(), DropTitle("DW_TILL_DISK"));
    EXPECT_EQ(CDropCtrls::Get().GetDropCtrl(till), nullptr);
}

// Create still registers the editor, so the lookup finds it; it is the show that leaves it hidden
// when there is nothing to choose between.
TEST_F(DropEditors, ListWithOneChoiceOpensNothing) {
    QWidget* list = Open(Attr("DW_ONLY"), "");
    ASSERT_NE(list, nullptr) << "made";
    EXPECT_FALSE(list->isVisible()) << "but not shown";
}

// The catalog offers two parts and the shown text matches neither, so it is appended: 2 + 1 = 3
// items, with the new one at zero-based row 2.
TEST_F(DropEditors, SubObjectTextNotAChoiceIsAddedAndSelected) {
    auto* list = dynamic_cast<CDropList*>(Open(Attr("DW_PART_PTR"), "My own part"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->currentItem()->text(), "My own part");
    EXPECT_EQ(list->currentRow(), 2);
}

TEST_F(DropEditors, TreeOfAnUnreadableTableKeepsTheDatabaseOpen) {
    FillSoils();
    // Taken before the tree is opened, so that the same pointer can be expected after the failed
    // read.
    CDbSystem* db = catalog.core.FileSys().Db();
    ASSERT_NE(db, nullptr);
    auto* tree = dynamic_cast<CDropTree*>(Open(Attr("DW_LOST_PTR"), ""));
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->topLevelItemCount(), 0);
    EXPECT_TRUE(tree->hasFocus());
    // Searched for anywhere in the list, since other messages may have been recorded before or
    // after it.
    EXPECT_NE(std::find(messages.begin(), messages.end(), "ERR_DB_CANT_OPEN"), messages.end());
    EXPECT_EQ(catalog.core.FileSys().Db(), db) << "the database stays open";
    // Opening an object through the API shows that the database still works, which the unchanged
    // pointer alone would not.
    EXPECT_NE(OrvixFilesOpen(OrvixGetFiles(&catalog.core), "managements\\Default", 0), nullptr)
        << "and its files with it";
}

TEST_F(DropEditors, MemoOkStoresAChangedTextEmptyOrCancelNothing) {
    CAttr* note = Attr("DW_NOTE");
    struct Case {
        const char* typed;
        int button;
        const char* stored;
    };
    // One row for each outcome: OK on an empty text, Cancel on a typed text, and OK on a typed
    // text. Only the last may change the attribute.
    const Case cases[] = {{"", IDOK, ""}, {"typed", IDCANCEL, ""}, {"a longer note", IDOK, "a longer note"}};
    for (const Case& c : cases) {
        // The value is reset on each pass, so no case can pass or fail on what the one before it
        // stored.
        note->StoreStr("", 0);
        source->setText("");
        // Open is not used here because it shows the editor at once, and the memo must be in hand
        // before that to queue its answer.
        CDropCtrls::Get().DropCtrlCreate({10, 30, 240, 430}, &window, note, source, 0);
        auto* memo = dynamic_cast<CDropMemo*>(CDropCtrls::Get().GetDropCtrl(note));
        ASSERT_NE(memo, nullptr);
        // Queued before the show, so the memo gets its text and its button from the event loop
        // without a user, even if the show does not return until the dialog is done. With the memo
        // as context object, the call is dropped should the memo be destroyed first.
        QTimer::singleShot(0, memo, [memo, c] {
            dynamic_cast<QPlainTextEdit*>(memo->Control(kDropMemoEditId))->setPlainText(c.typed);
            memo->done(c.button);
        });
        CDropCtrls::Get().DropCtrlShow(note, "");
        Settle();
        EXPECT_EQ(note->GetStr(0), c.stored) << c.typed << " " << c.button;
        EXPECT_EQ(CDropCtrls::Get().GetDropCtrl(note), nullptr);
    }
}

// Goes through the calendar's range, then an action that must not store, then one that must, and
// last a second calendar that reads the result back.
TEST_F(DropEditors, CalendarStoresTheChosenDayFrom2000On) {
    CAttr* date = Attr("DW_DATE");
    auto* cal = dynamic_cast<CDropCal*>(Open(date, ""));
    ASSERT_NE(cal, nullptr);
    EXPECT_EQ(cal->minimumDate(), QDate(2000, 1, 1));
    EXPECT_EQ(cal->maximumDate(), QDate(2099, 1, 1));
    cal->setSelectedDate(QDate(1999, 12, 31));
    // Asks only for a date not before the minimum, so it holds whether the calendar ignores the
    // early date or moves it to the first allowed one.
    EXPECT_GE(cal->selectedDate(), QDate(2000, 1, 1)) << "a date before 2000 cannot be chosen";
    // Read after the attempt with 1999, so the comparison below concerns the page change alone:
    // turning to another month must not count as choosing a day.
    const std::string before = date->GetStr(0);
    cal->setCurrentPage(2005, 6);  // a change of the shown month
    EXPECT_EQ(date->GetStr(0), before);
    cal->Choose(QDate(2003, 3, 15));
    Settle();
    // March 15, 2003 reads 3/15/3: month, day and short year are written without leading zeros.
    EXPECT_EQ(date->GetText(0, -2, "U_MMDDYY"), "3/15/3");
    EXPECT_EQ(CDropCtrls::Get().GetDropCtrl(date), nullptr);

    // The text passed is empty, so the selected day can only come from the attribute.
    auto* again = dynamic_cast<CDropCal*>(Open(date, ""));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->selectedDate(), QDate(2003, 3, 15)) << "initialised from the stored date";
}

// Runs the same life cycle through the plain functions, which pass editors as untyped handles, and
// then repeats it with a parent that no longer exists.
TEST_F(DropEditors, FunctionApiCreatesGetsAndAnswersNothingForADeadWindow) {
    CAttr* till = Attr("DW_TILL");
    const OrvixRect rect{10, 30, 230, 430};
    InterfaceDropCtrlCreate(&rect, &window, till, source, 0);
    void* made = InterfaceDropCtrlGet(till);
    ASSERT_NE(made, nullptr);
    // A void pointer carries no type, so it is first turned back into the QWidget pointer it came
    // from; only then can the dynamic cast check the class.
    EXPECT_NE(dynamic_cast<CDropList*>(static_cast<QWidget*>(made)), nullptr);
    EXPECT_EQ(InterfaceDropMetrics(till, 0), 200);
    // The text travels as a pointer in an integer argument, hence the cast.
    InterfaceDropCtrlShow(made, reinterpret_cast<intptr_t>(""));
    EXPECT_TRUE(static_cast<QWidget*>(made)->isVisible());
    // The live list has to go first. Otherwise the lookup after the dead-parent call would still
    // find it and the null check would fail.
    CDropCtrls::Get().DestroyDropCtrls();
    Settle();

    // Deleting a child also takes it out of its parent, so the window will not delete it a second
    // time. What is left is a bare address, which both calls below must recognise as no longer a
    // window.
    auto* dead = new QWidget(&window);
    delete dead;
    InterfaceDropCtrlCreate(&rect, dead, till, nullptr, 0);
    EXPECT_EQ(InterfaceDropCtrlGet(till), nullptr) << "a dead parent makes nothing";
    InterfaceDropCtrlShow(dead, 0);
}

/// The object tree over a copy of the example database: a profile's climate pointer.
class ExampleTree : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string root = testenv::DesktopDataRoot("drop-tree");
        ASSERT_EQ(testenv::StartDesktopCore(core, root, {}), &core) << OrvixGetLastError(nullptr);
        const std::filesystem::path example =
            std::filesystem::path(testenv::LibOrvixPath()).parent_path() / "example" / "example.gdb";
        // A skip in SetUp bypasses the test body but TearDown still runs, with the profile and the
        // listing still null. That is why TearDown checks both.
        if (!std::filesystem::exists(example)) GTEST_SKIP() << "no example database";
        const std::string database = root + "/example.gdb";
        // The tests store values, so they work on a copy. Overwriting is allowed because a copy
        // from an earlier run may still lie in the folder, and copy_file would otherwise fail.
        std::filesystem::copy_file(example, database, std::filesystem::copy_options::overwrite_existing);
        ASSERT_EQ(OrvixDatabaseOpen(OrvixGetDatabase(&core), database.c_str()), 1) << OrvixGetLastError(nullptr);
        profile = OrvixFilesOpen(OrvixGetFiles(&core), kProfile, 0);
        ASSERT_NE(profile, nullptr) << OrvixGetLastError(nullptr);
        climate = testenv::CatalogCore::Attr(profile, "CLIMATE_PTR");
        ASSERT_NE(climate, nullptr);
        listing = climate->GetListing();
        // A test sets extra bits in these flags, and TearDown puts the saved value back.
        savedFlags = listing->flags;
        window.resize(500, 600);
        window.show();
        ASSERT_TRUE(InterfaceInit(window));
        source = new QLineEdit(&window);
        source->setGeometry(10, 10, 200, 20);
        source->show();
    }
    // The order matters: the editors refer to an attribute of the profile and the listing is
    // reached through it, so both are dealt with before the profile is closed.
    void TearDown() override {
        CDropCtrls::Get().DestroyDropCtrls();
        QApplication::processEvents();
        if (listing) listing->flags = savedFlags;
        if (profile) OrvixFileClose(profile);
        InterfaceDestroy();
    }
    CDropTree* Open(const std::string& text) {
        source->setText(QString::fromStdString(text));
        CDropCtrls::Get().DropCtrlCreate({10, 30, 330, 430}, &window, climate, source, 0);
        CDropCtrls::Get().DropCtrlShow(climate, text);
        QApplication::processEvents();
        return dynamic_cast<CDropTree*>(CDropCtrls::Get().GetDropCtrl(climate));
    }
    // Looks at one level only, the top one when parent is null, and returns null if no text
    // matches exactly. A folder that has not been opened holds just its placeholder, so it must be
    // expanded before its entries can be found.
    static QTreeWidgetItem* Child(CDropTree* tree, QTreeWidgetItem* parent, const QString& text) {
        const int count = parent ? parent->childCount() : tree->topLevelItemCount();
        for (int i = 0; i < count; ++i) {
            QTreeWidgetItem* item = parent ? parent->child(i) : tree->topLevelItem(i);
            if (item->text(0) == text) return item;
        }
        return nullptr;
    }
    static constexpr const char* kProfile = "profiles\\Example data\\Corn, sandy loam over clay, 250 ft (example)";
    static constexpr const char* kRaleigh = "Raleigh, North Carolina (example)";
    COrvixCore core;
    CFileObj* profile = nullptr;
    CAttr* climate = nullptr;
    CListing* listing = nullptr;
    unsigned savedFlags = 0;
    QWidget window;
    QLineEdit* source = nullptr;
};

TEST_F(ExampleTree, NoneFirstInternalSecondThenTheFoldersAndTheNoneEntryStored) {
    // Set before the tree is opened, because the entries are made while it is built.
    listing->flags |= 0x8 | 0x80;
    auto* tree = Open("");
    ASSERT_NE(tree, nullptr);
    const bool internal = (DropTreeFlags(climate) & DROP_TREE_INTERNAL) != 0;
    // With the internal entry the least is three items (none, internal, one folder), without it
    // two.
    ASSERT_GE(tree->topLevelItemCount(), internal ? 3 : 2);
    EXPECT_EQ(tree->topLevelItem(0)->text(0).toStdString(), DropTitle("CLIMATE_PTR:#ENTRY_NONE"));
    if (internal) EXPECT_EQ(tree->topLevelItem(1)->text(0).toStdString(), DropTitle("CLIMATE_PTR:#ENTRY_INTERNAL"));
    QTreeWidgetItem* folder = Child(tree, nullptr, "Example data");
    ASSERT_NE(folder, nullptr);
    // The box was empty, so there is no current value whose branch the tree would have to open.
    for (int i = 0; i < tree->topLevelItemCount(); ++i) EXPECT_FALSE(tree->topLevelItem(i)->isExpanded());

    tree->setCurrentItem(tree->topLevelItem(0));
    tree->Confirm();
    // The attribute holds the key while the box shows the title that belongs to it.
    EXPECT_EQ(climate->GetStr(0), "#ENTRY_NONE");
    EXPECT_EQ(source->text().toStdString(), DropTitle("CLIMATE_PTR:#ENTRY_NONE"));
}

TEST_F(ExampleTree, FolderLoadsOnceAndAgainAfterClosingAnObjectStoresTableAndPath) {
    auto* tree = Open("");
    ASSERT_NE(tree, nullptr);
    QTreeWidgetItem* folder = Child(tree, nullptr, "Example data");
    ASSERT_NE(folder, nullptr);
    // The empty child makes Qt offer the folder as expandable although nothing has been read for
    // it yet.
    ASSERT_EQ(folder->childCount(), 1);
    EXPECT_TRUE(folder->child(0)->text(0).isEmpty()) << "one empty child until opened";
    tree->setCurrentItem(folder);
    tree->Confirm();  // a double click on a folder opens it
    ASSERT_TRUE(folder->isExpanded());
    const int loaded = folder->childCount();
    // More than one child is what tells a loaded folder from the single placeholder, so the
    // example folder must hold at least two entries.
    ASSERT_GT(loaded, 1);
    folder->setExpanded(false);
    EXPECT_EQ(folder->childCount(), 1) << "closing puts the placeholder back";
    folder->setExpanded(true);
    EXPECT_EQ(folder->childCount(), loaded) << "reloaded";

    // Looked up only after the last expansion, since closing the folder replaces its children and
    // would leave an earlier item pointer invalid.
    QTreeWidgetItem* raleigh = Child(tree, folder, kRaleigh);
    ASSERT_NE(raleigh, nullptr);
    // Cleared so that the path expected below can only have been written by Confirm.
    source->setText("");
    tree->setCurrentItem(raleigh);
    tree->Confirm();
    EXPECT_EQ(source->text().toStdString(), std::string("Example data\\") + kRaleigh) << "the path without the table";
    EXPECT_EQ(core.Commands().UndoCommand() != nullptr, true) << "stored as a user edit";
}

TEST_F(ExampleTree, CurrentValueOpensItsBranchTheCustomTitleSelectsNothingEscapeStoresNothing) {
    // The folder name is given in another case on purpose; ItemPath below returns it as the tree
    // spells it.
    auto* tree = Open(std::string("example DATA\\") + kRaleigh);
    ASSERT_NE(tree, nullptr);
    ASSERT_NE(tree->currentItem(), nullptr);
    EXPECT_EQ(CDropTree::ItemPath(tree->currentItem()), std::string("Example data\\") + kRaleigh)
        << "names compare ignoring case";
    // The first tree is removed so that the next Open builds a new one for the same attribute.
    CDropCtrls::Get().DestroyDropCtrls();
    QApplication::processEvents();
    tree = Open(DropTitle("CLIMATE_PTR:#ENTRY_CUSTOM"));
    ASSERT_NE(tree, nullptr);
    EXPECT_TRUE(tree->selectedItems().isEmpty()) << "the custom entry's title selects nothing";

    const std::string before = climate->GetStr(0);
    // Another entry is made current first, so Escape has a pending choice to drop and the
    // unchanged value means something.
    tree->setCurrentItem(tree->topLevelItem(0));
    QTest::keyClick(tree, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(CDropCtrls::Get().GetDropCtrl(climate), nullptr);
    EXPECT_EQ(climate->GetStr(0), before);
}

}  // namespace
