// The visuals of attributes, reached through the notification callback: linking both ways,
// invalidation on change, size and scroll requests, removal by folder and view, and the
// visuals of a pointer following the rows it dimensions.
#include <gtest/gtest.h>

#include <algorithm>

#include "framework/api/orvix.h"
#include "framework/catalog/attr.h"
#include "framework/catalog/str_attr.h"
#include "framework/core/sub_obj.h"
#include "framework/util/notify.h"
#include "tests/support/catalog_core.h"

namespace {

using testenv::CatalogCore;

// TEXTURE_REMOTE shows the soil's TEXTURE with its index companion; DEPTH is dimensioned by
// LAYERS; MAN_DATE follows the pointer MAN_PTR in the edit test.
const char kCatalog[] = R"(
  <Obj Name="SLOPE">
    <Str Name="NAME"/>
    <Str Name="SECRET"/>
    <ObR Name="SOIL_PTR" Obj="SOIL"/>
    <Rmt Name="TEXTURE_REMOTE" PtrAttr="SOIL_PTR" RemAttr="TEXTURE"/>
    <Flt Name="TEXTURE_REMOTE:IDX"/>
    <Flt Name="DEPTH:IDX"/>
    <Flt Name="LAYERS" d0="2"/>
    <Flt Name="DEPTH" d0="LAYERS"/>
    <ObR Name="MAN_PTR" Obj="MANAGEMENT"/>
    <Str Name="MAN_DATE"/>
  </Obj>
  <Sub Name="SEG"><Str Name="SEG_NAME"/></Sub>
  <Obj Name="SOIL"><Str Name="TEXTURE"/></Obj>
  <Obj Name="MANAGEMENT"><Str Name="MAN_NAME"/></Obj>
)";

// Plays the interface's view: the first three fields are answers to give, the last two record
// requests received. Tests fill it by position, so the order of the fields matters.
struct FakeView {
    void* firstFolder = nullptr;
    void* currentFolder = nullptr;
    CSubObj* object = nullptr;
    std::vector<std::string> dropped;
    int refreshed = 0;
};

// Plays one visual. The upper fields are set by a test to steer the answers; the lists and
// counters record what the attribute code asked for.
struct FakeVisual {
    bool window = true;
    bool largeTable = false;
    void* folder = nullptr;
    FakeView* view = nullptr;
    std::string replacement;
    std::vector<CAttr*> attrs;
    std::vector<std::string> invalidated;
    std::vector<std::pair<std::string, int>> scrolls;
    int adjusted = 0;
    int destroyedWith = 0;

    // There is no real CVisualBase behind this address. It works as an opaque handle that goes out
    // with a request and is turned back by Of, and nothing may call through it.
    CVisualBase* Handle() { return reinterpret_cast<CVisualBase*>(this); }
    bool Holds(CAttr* attr) const { return std::count(attrs.begin(), attrs.end(), attr) > 0; }
};

FakeVisual* Of(CVisualBase* visual) { return reinterpret_cast<FakeVisual*>(visual); }

/// The interface's side of the visual requests, over the fakes above.
int AnswerVisual(int code, void* data) {
    // The range check must come before the cast, since other notices need not carry a
    // NotifyVisual. Yes or no answers go back as the return value, while pointers go back in
    // request->answer.
    if (code < NOTIFY_VISUAL_LINK_ATTR || code > NOTIFY_VIEW_REFRESH) return 0;
    auto* request = static_cast<NotifyVisual*>(data);
    FakeVisual* visual = Of(request->visual);
    auto* view = static_cast<FakeView*>(request->view);
    switch (code) {
        case NOTIFY_VISUAL_LINK_ATTR:
            // Linking the same attribute again adds nothing but still answers 1.
            if (!visual->Holds(request->attr)) visual->attrs.push_back(request->attr);
            return 1;
        case NOTIFY_VISUAL_UNLINK_ATTR: {
            // Takes out one entry per request, the last match. With {a, b, a} the reverse search
            // stops at index 2, and std::next(last).base() turns that into the forward iterator
            // for index 2, which erase needs. A visual linked twice therefore takes two requests
            // to clear.
            auto last = std::find(visual->attrs.rbegin(), visual->attrs.rend(), request->attr);
            if (last == visual->attrs.rend()) return 0;
            visual->attrs.erase(std::next(last).base());
            return 1;
        }
        case NOTIFY_VISUAL_HAS_WINDOW: return visual->window;
        case NOTIFY_VISUAL_INVALIDATE: visual->invalidated.push_back(request->text); return 0;
        case NOTIFY_VISUAL_ADJUST_SIZE: ++visual->adjusted; return 0;
        case NOTIFY_VISUAL_SCROLL: visual->scrolls.emplace_back(request->text, request->amount); return 0;
        case NOTIFY_VISUAL_IN_LARGE_TABLE: return visual->largeTable;
        case NOTIFY_VISUAL_FOLDER: request->answer = visual->folder; return 0;
        case NOTIFY_VISUAL_VIEW: request->answer = visual->view; return 0;
        case NOTIFY_VISUAL_SHOWS_REPLACEMENT: return visual->replacement == request->text;
        // Only records the amount and frees nothing, as the fakes are local variables of the
        // tests. A value of 0 afterwards means no destroy request came.
        case NOTIFY_VISUAL_DESTROY: visual->destroyedWith = request->amount; return 0;
        case NOTIFY_VIEW_FIRST_FOLDER: request->answer = view->firstFolder; return 0;
        case NOTIFY_VIEW_CURRENT_FOLDER: request->answer = view->currentFolder; return 0;
        case NOTIFY_VIEW_OBJECT: request->answer = view->object; return 0;
        case NOTIFY_VIEW_DROP_VISUAL: view->dropped.push_back(request->text); return 0;
        case NOTIFY_VIEW_REFRESH: ++view->refreshed; return 0;
        default: return 0;
    }
}

// Routes every notification of the core to AnswerVisual, so the attribute code works with the
// fakes as it would with a real interface.
struct VisualFixture : ::testing::Test {
    CatalogCore catalog{kCatalog};
    COrvixCore& core = catalog.core;
    CSubObj* slope = nullptr;
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        core.SetNotifyCallback(AnswerVisual);
        slope = catalog.Obj("SLOPE");
    }
    /// The fake visuals live in the test bodies: the attributes forget them before they go.
    void TearDown() override {
        if (slope) slope->Attrs().ForEach([](const std::string&, CAttr* attr) { attr->Visuals().RemoveAll(); });
        // The catalog is destroyed after TearDown, and clearing the callback first keeps its last
        // notices away from fakes that no longer exist.
        core.SetNotifyCallback(nullptr);
    }
    // Finds or creates the attribute on slope and binds it.
    CAttr* Make(const char* name) { return slope->GetAttr(name, GA_CREATE | GA_BOUND); }
    /// Makes active a signed access profile of the group with the lines after "[#Objects]".
    void ActivateProfile(const std::string& group, const std::string& objects) {
        testenv::ActivateProfile(core, group, objects);
    }
};

// Four calls leave one link: null is ignored, the visual without a window is refused, and the
// second add of the same visual changes nothing on either side.
TEST_F(VisualFixture, AddVisualLinksBothSidesOnceAndOnlyWithAWindow) {
    CAttr* attr = Make("NAME");
    FakeVisual shown, windowless;
    windowless.window = false;
    attr->AddVisual(nullptr);
    attr->AddVisual(windowless.Handle());
    attr->AddVisual(shown.Handle());
    attr->AddVisual(shown.Handle());
    ASSERT_EQ(attr->Visuals().GetSize(), 1);
    EXPECT_EQ(attr->Visuals()[0], shown.Handle());
    EXPECT_EQ(shown.attrs, std::vector<CAttr*>{attr});
    EXPECT_TRUE(windowless.attrs.empty());
    EXPECT_TRUE(attr->IsShown());
}

// The companion is a separate attribute named with the suffix ":IDX". One AddVisual on the remote
// attribute links the visual to both, the remote one first.
TEST_F(VisualFixture, ARemoteAttributeLinksItsIndexCompanionToo) {
    CAttr* companion = Make("TEXTURE_REMOTE:IDX");
    CAttr* attr = Make("TEXTURE_REMOTE");
    ASSERT_TRUE(attr && companion);
    FakeVisual visual;
    attr->AddVisual(visual.Handle());
    EXPECT_EQ(visual.attrs, (std::vector<CAttr*>{attr, companion}));
    EXPECT_EQ(companion->Visuals().GetSize(), 1);
}

TEST_F(VisualFixture, RemoveVisualTakesBothEntriesAndReachesTheRemoteAttributes) {
    CAttr* target = Make("NAME");
    CStrAttr remote(&core, "REMOTE_NAME", nullptr);
    target->RemoteAttrs().Add(&remote);
    FakeVisual twice, onRemote;
    // Added straight to the lists because AddVisual would not link a visual twice. Both sides then
    // hold two entries, and a single RemoveVisual has to clear all four.
    target->Visuals().Add(twice.Handle());
    target->Visuals().Add(twice.Handle());
    twice.attrs = {target, target};
    remote.Visuals().Add(onRemote.Handle());
    onRemote.attrs = {&remote};

    target->RemoveVisual(twice.Handle());
    EXPECT_TRUE(target->Visuals().IsEmpty());
    EXPECT_TRUE(twice.attrs.empty());

    // This visual is not on target at all; it is found by following target's remote attributes.
    target->RemoveVisual(onRemote.Handle());
    EXPECT_TRUE(remote.Visuals().IsEmpty());
    EXPECT_TRUE(onRemote.attrs.empty());
    // The remote attribute is a local that dies before target does, so target must not keep its
    // pointer.
    target->RemoteAttrs().RemoveAll();
}

// Deleting the attribute sends an unlink for each visual, so none of them keeps a pointer to it.
TEST_F(VisualFixture, DestructionDetachesEveryVisual) {
    CAttr* attr = Make("NAME");
    FakeVisual a, b;
    attr->AddVisual(a.Handle());
    attr->AddVisual(b.Handle());
    slope->Attrs().RemoveKey("NAME");
    delete attr;
    EXPECT_TRUE(a.attrs.empty());
    EXPECT_TRUE(b.attrs.empty());
    EXPECT_EQ(a.destroyedWith, 0);  // without a view a visual is not destroyed
}

TEST_F(VisualFixture, ChangesRepaintVisualsWithAWindowUnderTheNameAndTheIndexBase) {
    CAttr* index = Make("DEPTH:IDX");
    FakeVisual shown, windowless;
    index->AddVisual(shown.Handle());
    // Added directly, since AddVisual refuses a visual without a window. This is the state of a
    // visual whose window went away after it was linked.
    index->Visuals().Add(windowless.Handle());
    windowless.window = false;
    index->Changed(0);
    // One change repaints under two names, the attribute's own and the part before ":IDX", because
    // a visual may know the value by its base name.
    EXPECT_EQ(shown.invalidated, (std::vector<std::string>{"DEPTH:IDX", "DEPTH"}));
    EXPECT_TRUE(windowless.invalidated.empty());
    index->Visuals().RemoveAll();
}

// DEPTH takes its first dimension from LAYERS, so LAYERS is the root and DEPTH one of the
// attributes that grow with it. An insert in the root has to resize the visuals of both.
TEST_F(VisualFixture, SizeChangesAndScrollsReachTheVisualsOfTheRootAndItsRows) {
    CAttr* root = Make("LAYERS");
    CAttr* depth = Make("DEPTH");
    ASSERT_EQ(root->DimensionedAttrs().GetSize(), 1);
    FakeVisual onRoot, onDepth;
    root->AddVisual(onRoot.Handle());
    depth->AddVisual(onDepth.Handle());
    root->Insert(1, 0);
    // Tests for at least one request, so sending several for one insert is fine.
    EXPECT_GE(onRoot.adjusted, 1);
    EXPECT_GE(onDepth.adjusted, 1);

    // The two scroll calls do not overlap: ScrollVisuals reaches the root's own visuals, and
    // ScrollDimVisuals those of the dimensioned attributes. Each list below therefore has exactly
    // one entry.
    root->ScrollVisuals("rows", 3);
    root->ScrollDimVisuals("cols", -2);
    EXPECT_EQ(onRoot.scrolls, (std::vector<std::pair<std::string, int>>{{"rows", 3}}));
    EXPECT_EQ(onDepth.scrolls, (std::vector<std::pair<std::string, int>>{{"cols", -2}}));
}

// Mode 0 removes from everywhere, mode 1 from the given folder and mode 3 from the given view.
// Mode 2 needs no place: it keeps a visual on its own view's folder, here the first and current
// one alike, and removes the rest. So (f1, w1) stays, while (f2, w1) and (f1, w2) go.
TEST_F(VisualFixture, RemoveVisualsByModeFolderAndView) {
    // Only the addresses of these two serve, as identities of two folders.
    int f1 = 0, f2 = 0;
    FakeView w1{&f1, &f1, slope, {}}, w2{&f2, &f2, slope, {}};
    struct Case {
        int mode;
        void* where;
        std::vector<bool> removed;  ///< for the visuals on (f1, w1), (f2, w1), (f1, w2)
    } cases[] = {
        {0, nullptr, {true, true, true}},
        {1, &f1, {true, false, true}},
        {3, &w1, {true, true, false}},
        {2, nullptr, {false, true, true}},
    };
    for (const Case& c : cases) {
        CAttr* attr = Make("NAME");
        FakeVisual visuals[3];
        visuals[0].folder = &f1, visuals[0].view = &w1;
        visuals[1].folder = &f2, visuals[1].view = &w1;
        visuals[2].folder = &f1, visuals[2].view = &w2;
        w2.currentFolder = &f2;
        FakeVisual inTable, noFolder;
        // Two visuals that must survive all four modes: one inside a large table and one without a
        // folder.
        inTable.largeTable = true, inTable.folder = &f1, inTable.view = &w1;
        noFolder.view = &w1;
        for (FakeVisual& v : visuals) attr->AddVisual(v.Handle());
        attr->AddVisual(inTable.Handle());
        attr->AddVisual(noFolder.Handle());
        attr->RemoveVisuals(c.where, c.mode);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(!visuals[i].Holds(attr), c.removed[i]) << "mode " << c.mode << " visual " << i;
            // A removed visual gets a destroy request carrying 5, while a kept one gets none and
            // still reads 0.
            EXPECT_EQ(visuals[i].destroyedWith, c.removed[i] ? 5 : 0) << "mode " << c.mode << " visual " << i;
        }
        EXPECT_TRUE(inTable.Holds(attr));
        EXPECT_TRUE(noFolder.Holds(attr));
        // Five visuals were added. Mode 0 removes three and leaves two; each of the other modes
        // removes two and leaves three.
        EXPECT_EQ(attr->Visuals().GetSize(), 5 - static_cast<int>(std::count(c.removed.begin(), c.removed.end(), true)));
        // The attribute is taken apart completely so that Make builds a new one for the next case.
        attr->DetachVisuals();
        slope->Attrs().RemoveKey("NAME");
        delete attr;
        w1.dropped.clear(), w2.dropped.clear();
    }
}

// The segment lies inside slope. In slope's view its visual is only unlinked and dropped by the
// view, but in the view of the unrelated SOIL object it is destroyed.
TEST_F(VisualFixture, ARemovedVisualOfAnInnerObjectStaysAlive) {
    CSubObj* seg = new CSubObj(&core, "SEG", slope, nullptr, 0, OBJC_NO_START_FN);
    CAttr* inner = seg->GetAttr("SEG_NAME", GA_CREATE | GA_BOUND);
    CSubObj* other = catalog.Obj("SOIL");
    int folder = 0;
    // Both views share one folder, so the object they show is the only difference between them.
    FakeView slopeView{&folder, &folder, slope, {}}, otherView{&folder, &folder, other, {}};
    FakeVisual onSlopeView, onOtherView;
    onSlopeView.folder = onOtherView.folder = &folder;
    onSlopeView.view = &slopeView;
    onOtherView.view = &otherView;
    inner->AddVisual(onSlopeView.Handle());
    inner->AddVisual(onOtherView.Handle());
    inner->RemoveVisuals(nullptr, 0);
    EXPECT_FALSE(onSlopeView.Holds(inner));
    EXPECT_EQ(onSlopeView.destroyedWith, 0);  // the attribute lies within the view's object
    EXPECT_EQ(slopeView.dropped, std::vector<std::string>{"SEG_NAME"});
    EXPECT_EQ(onOtherView.destroyedWith, 5);
    delete seg;
}

// The profile gives SECRET access 1 and NAME access 0. Mode 4 removes the visual of NAME and
// leaves that of SECRET, and mode 0 then removes that one too.
TEST_F(VisualFixture, UpdateVisualsOfAnObjectWithAViewSparesRestrictedParametersInMode4) {
    const std::string defaultGroup = AccessGetActive();
    ActivateProfile("E2_VISUALS", "SLOPE=2\r\n\r\n[SLOPE]\r\nSECRET=1\r\nNAME=0\r\n");
    CAttr* name = Make("NAME");
    CAttr* secret = Make("SECRET");
    int folder = 0;
    FakeView view{&folder, &folder, slope, {}};
    FakeVisual onName, onSecret;
    onName.folder = onSecret.folder = &folder;
    onName.view = onSecret.view = &view;
    name->AddVisual(onName.Handle());
    secret->AddVisual(onSecret.Handle());

    slope->UpdateVisuals(&view, 4);
    EXPECT_EQ(view.refreshed, 0) << "an object without a view does nothing";
    EXPECT_TRUE(onName.Holds(name));

    // The call above was given the view as an argument and still did nothing, because what counts
    // is the view set on the object.
    slope->SetView(reinterpret_cast<CAttrView*>(&view));
    slope->UpdateVisuals(&view, 4);
    EXPECT_FALSE(onName.Holds(name));
    EXPECT_TRUE(onSecret.Holds(secret));
    EXPECT_EQ(view.refreshed, 1);
    slope->UpdateVisuals(&view, 0);
    EXPECT_FALSE(onSecret.Holds(secret));
    // The view is a local of this test, so slope must let go of it before the test ends.
    slope->SetView(nullptr);
    EXPECT_EQ(AccessSetActive(defaultGroup.c_str()), 1);
}

// Having a visual is not enough: it must also show a replacement for the attribute's name. For a
// remote attribute the question is asked with the remote's own name.
TEST_F(VisualFixture, DisplayedNeedsAReplacementShownHereOrOnARemote) {
    CAttr* attr = Make("NAME");
    CStrAttr remote(&core, "REMOTE_NAME", nullptr);
    EXPECT_FALSE(attr->IsDisplayed());
    FakeVisual plain;
    attr->AddVisual(plain.Handle());
    EXPECT_FALSE(attr->IsDisplayed());
    plain.replacement = "NAME";
    EXPECT_TRUE(attr->IsDisplayed());
    plain.replacement.clear();
    attr->RemoteAttrs().Add(&remote);
    FakeVisual replacing;
    replacing.replacement = "REMOTE_NAME";
    remote.Visuals().Add(replacing.Handle());
    EXPECT_TRUE(attr->IsDisplayed());
    // TearDown clears only attributes that slope lists. This remote has no owner, so its visual
    // list is emptied here.
    remote.Visuals().RemoveAll();
    attr->RemoteAttrs().RemoveAll();
}

TEST_F(VisualFixture, AnEditOfAPointerLinksItsVisualsToTheRowsItDimensions) {
    // A text attribute under the pointer listing: the edit road, without opening a file.
    CAttr* pointer = new CStrAttr(&core, "MAN_PTR", slope);
    pointer->Bind();
    CAttr* date = Make("MAN_DATE");
    // The dimension link is made by hand and before any visual exists, so DEPTH-like growth rules
    // from the catalog play no part.
    pointer->DimensionedAttrs().Add(date);
    FakeVisual grid;
    pointer->AddVisual(grid.Handle());
    EXPECT_EQ(pointer->DoCmdSetStr("managements\\corn", 0, 0, -2, ""), 1);
    // MAN_DATE was never given the visual directly. The edit of the pointer linked it, after the
    // pointer's own entry.
    EXPECT_EQ(grid.attrs, (std::vector<CAttr*>{pointer, date}));
    EXPECT_EQ(date->Visuals().GetSize(), 1);
    // Cuts the hand-made link before the pointer goes, so its deletion does not involve MAN_DATE.
    pointer->DimensionedAttrs().RemoveAll();
    slope->Attrs().RemoveKey("MAN_PTR");
    delete pointer;
}

}  // namespace
