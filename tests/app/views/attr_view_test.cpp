// The attribute view's window-free half on a started core answered by the desktop's callback:
// titles, the modal protocol (the note, the raise, Apply, Close and Cancel over the backup),
// the commands that refer to a closed view, the cascade of frames, the notifications and the
// view requests, and the command log's elements read by xmllint.
#include "app/views/attr_view.h"

#include <gtest/gtest.h>

#include <fstream>

#include "framework/api/orvix.h"
#include "framework/catalog/attr.h"
#include "framework/core/file_obj.h"
#include "framework/core/file_sys.h"
#include "framework/util/notify.h"
#include "platform/message_box/message_box.h"
#include "tests/app/views/views_fixture.h"

namespace {

using viewtest::TestView;

/// A command that holds on to a view.
class ViewCommand : public CCommand {
public:
    explicit ViewCommand(CAttrView* view) : m_view(view) {}
    const char* GetName() override { return "ViewCommand"; }
    const char* GetTitle() override { return "View command"; }
    bool Undo() override { return true; }
    bool Do() override { return true; }
    bool RefersTo(CEntity*) override { return false; }
    bool RefersToView(CAttrView* view) override { return view == m_view; }
    void WriteXml(std::string&) override {}
    bool CheckUndo() override { return true; }
    bool CheckDo() override { return true; }

private:
    CAttrView* m_view;
};

/// An object whose view may not close.
class RefusingObj : public CSubObj {
public:
    using CSubObj::CSubObj;
    int CloseView(int) override { return IDCANCEL; }
};

class AttrViewTest : public viewtest::ViewsCore {
protected:
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        soil = catalog.Obj("SOIL", "soils\\Default");
    }
    /// The views go before the builders they show.
    void TearDown() override {
        std::vector<CAttrView*> views = CAttrView::Views();
        for (CAttrView* view : views) delete view;
    }
    /// A builder without owner.
    CSubObj* Builder() {
        builders.push_back(
            std::make_unique<CSubObj>(&catalog.core, "VW_BUILDER", nullptr, nullptr, 0, OBJC_NO_START_FN));
        return builders.back().get();
    }
    static TestView* ViewOf(CSubObj* object) { return dynamic_cast<TestView*>(CAttrView::ViewOf(object)); }
    double Rate(CSubObj* builder) {
        return testenv::CatalogCore::Attr(builder, "VW_RATE")->GetFloat(0, 0, 70, "");
    }
    /// The user types the rate, as the edit road stores it.
    void SetRate(CSubObj* builder, double value) {
        const std::string text = std::to_string(value);
        ASSERT_EQ(CAttr::SetStrAt(testenv::CatalogCore::Attr(builder, "VW_RATE"), text.c_str(), 0, 3, -2, ""),
                  1);
    }
    CSubObj* soil = nullptr;
    std::vector<std::unique_ptr<CSubObj>> builders;
};

TEST_F(AttrViewTest, Titles) {
    CSubObj* plain = catalog.Obj("SOIL", "Plain");
    CSubObj* management = catalog.Obj("MANAGEMENT", "managements\\corn\\no-till");
    CSubObj* part = testenv::CatalogCore::Attr(management, "VW_PART_PTR")->GetObj(0);
    CSubObj* builder = testenv::CatalogCore::Attr(soil, "VW_BUILDER_PTR")->GetObj(0);
    ASSERT_TRUE(part && builder);
    struct Case {
        CSubObj* object;
        bool modified;
        std::string title;
    } cases[] = {
        {soil, false, "Soil:  Default"},
        {soil, true, "Soil:  Default*"},
        {plain, false, "Soil:  Plain"},
        {part, false, "Management:  " + part->GetTitle() + " of corn\\no-till"},
        {builder, false, "Soil:  Layer builder of Default"},
    };
    for (const Case& c : cases) {
        c.object->GetFile()->SetModified(c.modified ? 1 : 0);
        TestView view;
        view.SetObj(c.object);
        EXPECT_EQ(view.GetTitle(), c.title);
        view.SetFrameTitle();
        EXPECT_EQ(view.caption, c.title);
        c.object->SetView(nullptr);
    }
    EXPECT_NE(cases[3].title.find(" of "), 4u) << "the part has a title of its own";
}

TEST_F(AttrViewTest, ModalProtocol) {
    CSubObj* builder = Builder();
    ASSERT_EQ(OpenView(builder), 1);
    EXPECT_EQ(catalog.core.modalObj, builder) << "the first layout records the modal object";
    ASSERT_NE(CAttrView::ModalBackup(), nullptr);
    asked.clear();
    ASSERT_EQ(OpenView(soil), 1) << "the second view opens all the same";
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].key, "MB_MODAL_VIEW_ALREADY_INFORM");
    EXPECT_EQ(asked[0].arg1, "NULL : " + builder->GetTitle());

    TestView* soilView = ViewOf(soil);
    soilView->OnActivateView(true, soilView);
    EXPECT_EQ(soilView->modalRaises, 1) << "another view sends the user back";
    TestView* modalView = ViewOf(builder);
    modalView->OnActivateView(true, modalView);
    EXPECT_EQ(modalView->modalRaises, 0);

    SetRate(builder, 2.0);
    modalView->OnCommand(CMD_MODAL_APPLY);
    modalView->OnCommand(CMD_MODAL_APPLY);
    EXPECT_EQ(ViewOf(builder), modalView) << "Apply keeps the view";
    SetRate(builder, 5.0);
    modalView->OnCommand(CMD_MODAL_CANCEL);
    EXPECT_EQ(Rate(builder), 2.0) << "Cancel restores the state of the last Apply";
    EXPECT_EQ(ViewOf(builder), nullptr) << "Cancel closes the view";
    EXPECT_EQ(catalog.core.modalObj, nullptr);
    EXPECT_EQ(CAttrView::ModalBackup(), nullptr);

    asked.clear();
    ASSERT_EQ(OpenView(soil), 1);
    EXPECT_TRUE(asked.empty()) << "no modal object: no note";
}

TEST_F(AttrViewTest, CancelWithoutBackupOnlyLogsAndCloses) {
    CSubObj* builder = Builder();
    catalog.core.modalObj = builder;  // recorded before its view: no backup is made
    ASSERT_EQ(OpenView(builder), 1);
    ASSERT_EQ(CAttrView::ModalBackup(), nullptr);
    SetRate(builder, 7.0);
    ViewOf(builder)->OnCommand(CMD_MODAL_CANCEL);
    EXPECT_EQ(Rate(builder), 7.0);
    EXPECT_EQ(ViewOf(builder), nullptr);
    EXPECT_NE(CommandLog().find("<user name='ModalCancel' obj='"), std::string::npos);
    EXPECT_EQ(catalog.core.modalObj, nullptr);
}

TEST_F(AttrViewTest, ASecondModalObjectIsRefused) {
    ASSERT_EQ(OpenView(Builder()), 1);
    asked.clear();
    EXPECT_EQ(ShowView(Builder()), 0);
    EXPECT_EQ(Keys(), (std::vector<std::string>{"MB_MODAL_VIEW_ALREADY"}));
}

TEST_F(AttrViewTest, ClosingAViewRemovesItsCommands) {
    ASSERT_EQ(OpenView(soil), 1);
    CSubObj* other = catalog.Obj("SOIL", "soils\\Other");
    ASSERT_EQ(OpenView(other), 1);
    CAttrView* first = CAttrView::ViewOf(soil);
    CAttrView* second = CAttrView::ViewOf(other);
    CCommandList& list = catalog.core.Commands();
    list.Clear();
    for (CAttrView* view : {first, second, first, second}) ASSERT_TRUE(list.Execute(new ViewCommand(view)));
    ASSERT_TRUE(list.Undo());
    ASSERT_EQ(list.GetPosition(), 3);
    EXPECT_TRUE(first->CloseView());
    EXPECT_FALSE(CAttrView::IsLive(first));
    ASSERT_EQ(list.GetSize(), 2);
    EXPECT_EQ(list.GetPosition(), 1) << "one done command of the other view is left, the redo part stays";
    EXPECT_TRUE(list[0]->RefersToView(second));
    EXPECT_TRUE(list.Redo());
    EXPECT_EQ(list.GetPosition(), 2);
}

TEST_F(AttrViewTest, FramesCascadeAndARefusedCloseKeepsTheView) {
    std::vector<int> offsets;
    for (int i = 0; i < 8; ++i) {
        CSubObj* object = catalog.Obj("SOIL", ("soils\\S" + std::to_string(i)).c_str());
        ASSERT_EQ(OpenView(object), 1);
        offsets.push_back(ViewOf(object)->frame[0] / 3);
        EXPECT_EQ(ViewOf(object)->frame[1], 2 * offsets.back());
        EXPECT_EQ(ViewOf(object)->frame[2], 640);
        EXPECT_EQ(ViewOf(object)->frame[3], 480);
    }
    EXPECT_EQ(offsets, (std::vector<int>{0, 10, 20, 30, 40, 50, 60, 0}));

    RefusingObj refusing(&catalog.core, "SOIL", nullptr, nullptr, 0, OBJC_TOP_LEVEL | OBJC_NO_START_FN);
    ASSERT_EQ(OpenView(&refusing), 1);
    CAttrView* view = CAttrView::ViewOf(&refusing);
    EXPECT_FALSE(view->CloseView());
    EXPECT_TRUE(CAttrView::IsLive(view));
    delete view;
}

TEST_F(AttrViewTest, AModifiedFileAsksBeforeItsViewCloses) {
    CFileObj* file = catalog.core.FileSys().NewFileObj("SOIL", "soils\\Fresh", 0);
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(file->Save("soils\\Fresh", 3)) << "a stored file, changed since";
    if (!CAttrView::ViewOf(file)) ASSERT_EQ(OpenView(file), 1);
    file->SetModified(1);
    asked.clear();
    answers = {IDCANCEL};
    CAttrView* view = CAttrView::ViewOf(file);
    EXPECT_FALSE(view->CloseView());
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].key, "MB_SAVE_DLG_YNC");
    EXPECT_TRUE(CAttrView::IsLive(view)) << "Cancel keeps the view";
    EXPECT_EQ(file->GetModified(), 1) << "and the changes";
    answers = {IDNO};
    EXPECT_TRUE(view->CloseView());
    EXPECT_FALSE(CAttrView::IsLive(view));
}

TEST_F(AttrViewTest, NotificationsAndRequests) {
    testenv::ActivateProfile(catalog.core, "NOSOIL", "SOIL=0\nMANAGEMENT=2\nVW_PART=2\n");
    asked.clear();
    EXPECT_EQ(catalog.core.Notify(NOTIFY_OBJ_SHOW, soil), 0);
    EXPECT_EQ(Keys(), (std::vector<std::string>{"MB_NO_ACCESS_THIS_OBJ"}));
    EXPECT_EQ(asked[0].arg1, "Soil");
    EXPECT_EQ(CAttrView::ViewOf(soil), nullptr);

    CSubObj* management = catalog.Obj("MANAGEMENT", "managements\\corn");
    CSubObj* part = testenv::CatalogCore::Attr(management, "VW_PART_PTR")->GetObj(0);
    ASSERT_EQ(catalog.core.Notify(NOTIFY_OBJ_SHOW, management), 1);
    ASSERT_EQ(catalog.core.Notify(NOTIFY_OBJ_SHOW, part), 1);
    TestView* view = ViewOf(management);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(catalog.core.Notify(NOTIFY_OBJ_SHOW, management), 1);
    EXPECT_EQ(CAttrView::Views().size(), 2u) << "no second view";
    EXPECT_GE(view->raised, 2);

    view->PaintStep();
    EXPECT_FALSE(view->NeedsRebuild());
    catalog.core.Notify(NOTIFY_ENTITY_INVALIDATE, management);
    EXPECT_TRUE(view->NeedsRebuild());

    NotifyViewTitle title;
    title.object = management;
    ASSERT_EQ(catalog.core.Notify(NOTIFY_VIEW_TITLE, &title), 1);
    EXPECT_EQ(std::string(title.title), "Management:  corn");
    EXPECT_EQ(ViewGetObj(view), management);

    for (CAttrView* open : CAttrView::Views()) ASSERT_NE(open->GetObjectPrefs(), nullptr);
    catalog.core.Notify(NOTIFY_REFRESH_ALL);
    for (CAttrView* open : CAttrView::Views())
        EXPECT_FALSE(open->HasObjectPrefs()) << "the template's layouts are let go of";
    EXPECT_NE(view->GetObjectPrefs(), nullptr) << "and fetched again from the template in force";
    CAttrView* partView = CAttrView::ViewOf(part);
    catalog.core.Notify(NOTIFY_FILE_CLOSE_VIEWS, management);
    EXPECT_TRUE(CAttrView::Views().empty()) << "every view of the file's objects closes";
    EXPECT_EQ(ViewGetObj(view), nullptr);
    EXPECT_EQ(ViewGetObj(partView), nullptr);
    EXPECT_EQ(management->GetView(), nullptr);
}

TEST_F(AttrViewTest, TheTemplateGoingDropsEveryLayout) {
    FolderOf("SOIL", 1);
    ASSERT_EQ(OpenView(soil), 1);
    CAttrView* view = CAttrView::ViewOf(soil);
    CObjectPref* prefs = view->GetObjectPrefs();
    ASSERT_NE(prefs, nullptr);
    NotifyVisual first;
    first.view = view;
    ASSERT_EQ(DesktopNotify(NOTIFY_VIEW_FIRST_FOLDER, &first), 1);
    EXPECT_EQ(first.answer, prefs->folders.front().get());
    // Answered for live views only.
    NotifyVisual dead;
    dead.view = &first;
    EXPECT_EQ(DesktopNotify(NOTIFY_VIEW_OBJECT, &dead), 0);
    EXPECT_EQ(dead.answer, nullptr);
    NotifyInterface scroll;
    scroll.view = &first;
    EXPECT_EQ(DesktopNotify(NOTIFY_VIEW_SCROLL_POS, &scroll), 0);
    scroll.view = view;
    EXPECT_EQ(DesktopNotify(NOTIFY_VIEW_SCROLL_POS, &scroll), 1);
}

TEST_F(AttrViewTest, CommandLogStaysWellFormed) {
    CSubObj* odd = catalog.Obj("SOIL", "soils\\A \"quoted\" <b> & 'c'");
    odd->SetTitle("A \"quoted\" <b> & 'c'");
    CSubObj* builder = Builder();
    builder->SetTitle("Builder <&> \"x\"");
    ASSERT_EQ(ShowView(odd), 1);
    TestView* view = ViewOf(odd);
    view->OnActivateView(true, view);
    view->OnActivateView(true, view);
    ASSERT_EQ(ShowView(builder), 1);
    ViewOf(builder)->OnCommand(CMD_MODAL_APPLY);
    ViewOf(builder)->OnCommand(CMD_MODAL_CLOSE);
    CAttrView::ViewOf(odd)->CloseView();
    CSubObj* plain = catalog.Obj("SOIL", "soils\\Plain");
    plain->SetTitle("Plain");
    ASSERT_EQ(ShowView(plain), 1);
    ViewOf(plain)->CloseView();
    const std::string log = CommandLog();
    EXPECT_NE(log.find("<user name='CloseView' obj='Plain'>"), std::string::npos)
        << "a title with nothing to encode is written as it is\n" << log;
    for (const char* name : {"ShowView", "ActivateView", "CloseView", "ModalApply", "ModalOkay"})
        EXPECT_NE(log.find(std::string("<user name='") + name + "'"), std::string::npos) << name << "\n"
                                                                                         << log;
    const std::string path = testenv::MakeDir("views_commands") + "/commands.xml";
    // The log is still open: its root element closes at the end of the session.
    std::ofstream(path) << log << "</commands>\n";
    const testenv::CommandResult lint = testenv::Run("xmllint --noout '" + path + "'");
    EXPECT_EQ(lint.exitCode, 0) << lint.output << "\n" << log;
}

}  // namespace
