// Objects: the GetAttr flag table (find, create, owner promotion, unlisted names, the
// CONSTANTS redirect, remote names), start functions, destruction and titles.
#include "framework/core/sub_obj.h"

#include <gtest/gtest.h>

#include "framework/catalog/fn_registry.h"
#include "framework/catalog/str_attr.h"
#include "framework/core/engine.h"
#include "framework/core/file_obj.h"
#include "framework/core/file_sys.h"
#include "framework/util/message.h"
#include "framework/util/notify.h"
#include "tests/support/catalog_core.h"

namespace {

/// The start functions run, and whether the engine's update was locked while they ran.
std::vector<std::string> g_ran;
// SetUp does not reset this flag, so it says something only after g_ran shows that a start
// function has run in the same test.
bool g_lockedInStart = false;
// The recorded text joins the catalog's name for this function with the object's name, so a run
// for a STARTED_SEG object leaves "FN_SEG_START:STARTED_SEG" in g_ran.
int SubObjSegStart(CAttr*, CSubObj* object) {
    g_ran.push_back("FN_SEG_START:" + object->GetName());
    g_lockedInStart = AppEngine()->IsLocked();
    return 1;
}
// The CalcFns entry in kCatalog refers to this function by its C++ name through
// Code="SubObjSegStart", so the two have to be renamed together.
ORVIX_REGISTER_FN(SubObjSegStart);

// SEG names a start function the catalog does not have; STARTED_SEG has one. SHARED and
// OWNED_TWICE are listed for both SEG and SLOPE.
const char kCatalog[] = R"(
  <Objects>
    <Sub Name="SEG" Flags="OBJT_NONE"/>
    <Sub Name="STARTED_SEG" Flags="OBJT_NONE"/>
    <Obj Name="COMBO_OBJ" Table="combos" Flags="OBJT_ISFILE"/>
  </Objects>
  <Obj Name="SLOPE">
    <Str Name="SLOPE_ONLY"/>
    <Str Name="OWNED_TWICE"/>
    <Str Name="SEG_PTR"/>
  </Obj>
  <Sub Name="SEG">
    <Str Name="SEG_ONLY"/>
    <Str Name="SHARED"/>
    <Str Name="COMBO_CELL_PTR"/>
    <AllowAttr Attr="OWNED_TWICE"/>
    <StartFn Name="FN_NOT_LISTED"/>
  </Sub>
  <Obj Name="SLOPE">
    <AllowAttr Attr="SHARED"/>
  </Obj>
  <Sub Name="STARTED_SEG">
    <StartFn Name="FN_SEG_START"/>
  </Sub>
  <Obj Name="CONSTANTS">
    <Str Name="CONST_P"/>
  </Obj>
  <CalcFns>
    <Fn Name="FN_SEG_START" Code="SubObjSegStart"/>
  </CalcFns>
)";

/// Messages as the message routine received them: key, first and second argument, options.
std::vector<std::string> g_messages;
// A null argument becomes an empty field, so the bars keep their places: a message with one
// argument and options 17 ends in "|NOT_LISTED||17".
int RecordMessage(const char* text, const char* arg1, const char* arg2, int options, unsigned, const char*) {
    g_messages.push_back(std::string(text) + "|" + (arg1 ? arg1 : "") + "|" + (arg2 ? arg2 : "") + "|" +
                         std::to_string(options));
    return 0;
}

/// A slope with one segment under it, a constants file, and listings of every scope.
struct ObjectFixture : ::testing::Test {
    testenv::CatalogCore catalog{kCatalog};
    // This refers into catalog, which therefore has to be declared first: members are initialised
    // in the order of their declaration.
    COrvixCore& core = catalog.core;
    CSubObj* constants = nullptr;
    CSubObj* slope = nullptr;
    CSubObj* seg = nullptr;

    void SetUp() override {
        // A failed assertion leaves SetUp at once with seg still null, which the delete in
        // TearDown accepts.
        ASSERT_TRUE(catalog.Started());
        core.SetNotifyCallback(testenv::RecordNotice);
        // g_ran and the notices are globals that outlive a test, so they are emptied before the
        // objects of this test are made.
        g_ran.clear();
        testenv::Notices().clear();
        constants = core.FileSys().FileOpen("constants\\model", FO_REUSE, nullptr);
        ASSERT_NE(constants, nullptr);
        slope = catalog.Obj("SLOPE");
        seg = new CSubObj(&core, "SEG", slope, nullptr, 0, OBJC_NO_START_FN);
    }
    // Runs before the fixture's members are destroyed, so the core still exists when seg goes. A
    // test that deletes seg itself must set it to null afterwards, or it would be deleted twice.
    void TearDown() override { delete seg; }
    void SetTitle(const char* key, const char* text) { core.Titles().SetTitle(key, text, TITLE_SESSION); }
    // A missing attribute gives null, the same value a table row without an expected holder has,
    // so one comparison covers found and not found. The cast relies on the owner being a CSubObj.
    CSubObj* Holder(CAttr* attr) { return attr ? static_cast<CSubObj*>(attr->GetOwner()) : nullptr; }
};

// The rows share one seg and depend on their order. SEG_ONLY must be missing for the first two
// rows, is created by the third and found by the fourth. SLOPE_ONLY is refused before the
// GA_THIS_ONLY row creates it in seg.
TEST_F(ObjectFixture, GetAttrFlagTable) {
    // Constructing the attribute directly puts it on seg without passing the catalog check in
    // GetAttr. The object then holds a name that GA_CREATE still refuses and GA_FIND_ONLY returns.
    CAttr* unlisted = new CStrAttr(&core, "NOT_LISTED", seg);
    struct Case {
        const char* what;
        const char* name;
        int flags;
        CSubObj* ObjectFixture::*expectHolder;  ///< null member: no attribute
    } cases[] = {
        {"find without create", "SEG_ONLY", 0, nullptr},
        {"create and find only never creates", "SEG_ONLY", GA_CREATE | GA_FIND_ONLY, nullptr},
        {"create in this object", "SEG_ONLY", GA_CREATE, &ObjectFixture::seg},
        {"found again", "SEG_ONLY", 0, &ObjectFixture::seg},
        {"shared with the owner lives in the owner", "SHARED", GA_CREATE, &ObjectFixture::slope},
        {"not listed for the type", "SLOPE_ONLY", GA_CREATE | GA_QUIET, nullptr},
        {"this object only creates here", "SLOPE_ONLY", GA_CREATE | GA_THIS_ONLY, &ObjectFixture::seg},
        {"constants from any object", "CONST_P", GA_CREATE, &ObjectFixture::constants},
        {"unlisted is refused", "NOT_LISTED", GA_CREATE | GA_QUIET, nullptr},
        {"unlisted found silently with find only", "NOT_LISTED", GA_FIND_ONLY, &ObjectFixture::seg},
        {"unlisted missing with find only", "OTHER", GA_FIND_ONLY, nullptr},
        {"remote prefix other than #RD:", "#RX:SEG_ONLY:SHARED", GA_CREATE, nullptr},
        {"remote through a missing pointer", "#RD:NO_PTR:SEG_ONLY", GA_CREATE | GA_QUIET, nullptr},
    };
    for (const Case& c : cases) {
        CAttr* attr = seg->GetAttr(c.name, c.flags);
        // The table stores pointers to members, which are resolved against the running fixture
        // here, because the objects themselves differ from test to test.
        CSubObj* expected = c.expectHolder ? this->*c.expectHolder : nullptr;
        EXPECT_EQ(Holder(attr), expected) << c.what;
        if (attr) {
            EXPECT_EQ(attr->GetName(), c.name) << c.what;
        }
    }
    EXPECT_EQ(seg->GetAttr("NOT_LISTED", GA_FIND_ONLY), unlisted);
    // CONST_P was created in constants by a row of the table through seg. Flags of 0 on slope
    // reach the same attribute, so the redirect holds for plain look-ups as well as for creation.
    EXPECT_EQ(slope->GetAttr("CONST_P", 0), constants->FindAttr("CONST_P"));
    EXPECT_EQ(seg->GetAttr(nullptr, GA_CREATE), nullptr);
}

TEST_F(ObjectFixture, RefusalsAreLoggedUnlessQuiet) {
    MessageHost host;
    host.hook = RecordMessage;
    MessageSetAppHost(&host);
    // The expected text has the form RecordMessage builds: key, first argument, second argument,
    // options. Rows with a null message must stay silent although they return null too.
    struct Case { const char* name; int flags; const char* message; } cases[] = {
        {"NOT_LISTED", GA_CREATE, "Parameter %s is not listed in the catalog.\n|NOT_LISTED||17"},
        {"SLOPE_ONLY", GA_CREATE, "MB_CANT_CREATE_IN|SLOPE_ONLY|SEG|17"},
        {"NOT_LISTED", GA_CREATE | GA_QUIET, nullptr},
        {"SLOPE_ONLY", GA_FIND_ONLY, nullptr},
        {"NOT_LISTED", GA_FIND_ONLY, nullptr},
    };
    for (const Case& c : cases) {
        g_messages.clear();
        EXPECT_EQ(seg->GetAttr(c.name, c.flags), nullptr);
        if (c.message)
            EXPECT_EQ(g_messages, std::vector<std::string>{c.message});
        else
            EXPECT_TRUE(g_messages.empty()) << c.name;
    }
    // The host is a local variable, so it has to be unregistered before it goes out of scope. The
    // loop uses EXPECT rather than ASSERT, so a failing row still reaches this line.
    MessageSetAppHost(nullptr);
}

TEST_F(ObjectFixture, CreateHereMarksCreatedOnDemand) {
    // Under plain GA_CREATE, SHARED goes to slope, because both types list it. With these flags it
    // is made in seg, and slope must end up without one.
    CAttr* attr = seg->GetAttr("SHARED", 0x213);
    ASSERT_NE(attr, nullptr);
    EXPECT_EQ(Holder(attr), seg);
    EXPECT_TRUE(attr->IsSet(ASF_CREATED_ON_DEMAND));
    EXPECT_EQ(slope->FindAttr("SHARED"), nullptr);
}

TEST_F(ObjectFixture, AskOwnerFindsOnlyWhatTheOwnerHolds) {
    EXPECT_EQ(seg->GetAttr("OWNED_TWICE", 0xA4), nullptr);  // nothing yet
    // OWNED_TWICE is listed for SLOPE by its Str entry and for SEG by AllowAttr. Once slope holds
    // it, the same call on seg that returned null before returns the owner's attribute.
    CAttr* inOwner = slope->GetAttr("OWNED_TWICE", GA_CREATE);
    EXPECT_EQ(seg->GetAttr("OWNED_TWICE", 0xA4), inOwner);
    EXPECT_EQ(seg->GetAttr("SEG_ONLY", 0xA4), nullptr);  // listed for one type only
}

TEST_F(ObjectFixture, BoundFlagBindsOrRefuses) {
    // A null result does not mean that nothing happened: the attribute is created first and only
    // then refused for being unbound, so FindAttr finds it afterwards.
    EXPECT_EQ(seg->GetAttr("SEG_ONLY", GA_CREATE | GA_BOUND | GA_NO_BIND), nullptr);
    CAttr* created = seg->FindAttr("SEG_ONLY");
    ASSERT_NE(created, nullptr);
    EXPECT_FALSE(created->IsBound());
    // Without GA_NO_BIND the call takes the attribute left by the first call and binds it, rather
    // than making a second one.
    CAttr* bound = seg->GetAttr("SEG_ONLY", GA_CREATE | GA_BOUND);
    EXPECT_EQ(bound, created);
    EXPECT_EQ(bound->GetState(), 1);
    EXPECT_TRUE(bound->IsBound());
    EXPECT_FALSE(catalog.Engine().IsLocked()) << "the update lock is given back";
}

TEST_F(ObjectFixture, RemoteNameFollowsThePointer) {
    // A pointer-like attribute whose object at index 0 is the segment.
    struct SegPointer : CStrAttr {
        CSubObj* target;
        SegPointer(COrvixCore* core, CSubObj* owner, CSubObj* t) : CStrAttr(core, "SEG_PTR", owner), target(t) {}
        CSubObj* GetObj(int index) override { return index == 0 ? target : nullptr; }
    };
    // No pointer is kept, since naming slope as the owner makes the attribute one of those slope
    // deletes.
    new SegPointer(&core, slope, seg);
    // The name is followed in steps: SEG_PTR is found on slope, its GetObj(0) gives seg, and
    // SEG_ONLY is created there. Leaving out the index means 0, which is why the "[0]" form below
    // returns the same attribute.
    CAttr* remote = slope->GetAttr("#RD:SEG_PTR:SEG_ONLY", GA_CREATE);
    ASSERT_NE(remote, nullptr);
    EXPECT_EQ(Holder(remote), seg);
    EXPECT_EQ(slope->GetAttr("#RD:SEG_PTR[0]:SEG_ONLY", GA_CREATE), remote);
    EXPECT_EQ(slope->GetAttr("#RD:SEG_PTR[3]:SEG_ONLY", GA_CREATE), nullptr);  // no object at index 3
}

TEST_F(ObjectFixture, StartFunctionRunsOnceThenQueues) {
    // Creation flags of 0 ask for the start function. SEG names FN_NOT_LISTED, which has no Fn
    // entry, so the object is built without one and is not marked as having it made.
    CSubObj missing(&core, "SEG", slope, nullptr, 0, 0);  // start function not in the catalog
    EXPECT_EQ(missing.GetStartFn(), nullptr);
    EXPECT_FALSE(missing.IsSet(OBJ_START_FN_MADE));
    EXPECT_TRUE(g_ran.empty());
    // The constructor itself runs the start function: g_ran has its entry, and the update lock is
    // free again, before any other call on the object.
    CSubObj started(&core, "STARTED_SEG", slope, nullptr, 0, 0);
    EXPECT_EQ(g_ran, std::vector<std::string>{"FN_SEG_START:STARTED_SEG"});
    EXPECT_TRUE(started.IsSet(OBJ_START_FN_MADE));
    EXPECT_NE(started.GetStartFn(), nullptr);
    EXPECT_TRUE(g_lockedInStart) << "the start function runs under the update lock";
    EXPECT_FALSE(catalog.Engine().IsLocked());
    CSubObj notRun(&core, "STARTED_SEG", slope, nullptr, 0, OBJC_NO_START_FN);
    EXPECT_EQ(notRun.GetStartFn(), nullptr);
    EXPECT_EQ(g_ran.size(), 1u);
}

TEST_F(ObjectFixture, TitlesOfTypesAndHeldObjects) {
    SetTitle("SEG", "Segment");
    SetTitle("SEG_PTR", "Segments");
    CStrAttr holder(&core, "SEG_PTR", nullptr);
    // The index counts from 0 and the title from 1, so index 11 reads "[12]". Without an owner
    // attribute the bracketed part is left out.
    struct Case { CAttr* ownerAttr; int index; const char* title; } cases[] = {
        {nullptr, 0, "Segment"},
        {&holder, 0, "Segment (Segments[1])"},
        {&holder, 11, "Segment (Segments[12])"},
    };
    for (const Case& c : cases) {
        CSubObj obj(&core, "SEG", nullptr, c.ownerAttr, c.index, OBJC_NO_START_FN);
        EXPECT_EQ(obj.GetTitle(), c.title);
    }
    // No title is stored for this name, so the name itself serves as the title.
    CSubObj untitled(&core, "NO_TITLE", nullptr, nullptr, 0, OBJC_TOP_LEVEL);
    EXPECT_EQ(untitled.GetTitle(), "NO_TITLE");
    // UpdateTitle builds the text as the constructor does, with index 2 shown as "[3]". An empty
    // attribute name removes the bracketed part, whatever the index.
    seg->UpdateTitle("SEG_PTR", 2);
    EXPECT_EQ(seg->GetTitle(), "Segment (Segments[3])");
    seg->UpdateTitle("", 2);
    EXPECT_EQ(seg->GetTitle(), "Segment");
}

TEST_F(ObjectFixture, FileAndStateBits) {
    EXPECT_EQ(seg->GetFile(), slope);
    EXPECT_EQ(slope->GetFile(), slope);
    EXPECT_TRUE(slope->IsFile());
    EXPECT_FALSE(seg->IsFile());
    CSubObj combo(&core, "COMBO_OBJ", nullptr, nullptr, 0, OBJC_TOP_LEVEL | OBJC_LOADED);
    EXPECT_TRUE(combo.IsSet(OBJ_COMBO | OBJ_LOADED | OBJ_TOP_LEVEL));
    // A change to seg is counted on the file it lies in, so it is slope that becomes modified.
    seg->Changed(0x400);
    EXPECT_EQ(slope->GetModified(), 1);
    // No index has been set on seg. The expected value is the sign bit alone, which as an int is
    // -2147483648 and cannot be mistaken for a real position.
    EXPECT_EQ(seg->GetCurIndex(), static_cast<int>(0x80000000u));
}

// A COMBO_CELL_PTR of another kind than a sub-object pointer is deleted like the rest (the
// leak checker sees one left behind).
TEST_F(ObjectFixture, DestructionDeletesOwnedAttributesComboCellPtrToo) {
    CSubObj* obj = new CSubObj(&core, "SEG", slope, nullptr, 0, OBJC_NO_START_FN);
    ASSERT_NE(obj->GetAttr("COMBO_CELL_PTR", GA_CREATE), nullptr);
    obj->GetAttr("SEG_ONLY", GA_CREATE);
    // Deleting the children first lets the test see the empty list; the delete that follows must
    // then cope with an object that has no attributes left.
    obj->DeleteChildren();
    EXPECT_TRUE(obj->Attrs().IsEmpty());
    delete obj;
}

/// Deleting an attribute can run code that asks its object for others (a function letting go
/// of its inputs tells their change, which looks roots up). On an object going, a look-up
/// makes nothing, and an attribute made directly on it goes with it: none outlives its owner.
TEST_F(ObjectFixture, AnObjectGoingLeavesNoAttributeBehind) {
    // Writes what it saw through pointers to the test's own variables, because the attribute no
    // longer exists when the test looks at the results.
    struct AsksOnDelete : CStrAttr {
        CAttr** looked;
        CAttr** made;
        AsksOnDelete(COrvixCore* core, CSubObj* owner, CAttr** l, CAttr** m)
            : CStrAttr(core, "COMBO_CELL_PTR", owner), looked(l), made(m) {}
        // A derived destructor's body runs before the base parts are destroyed, so GetOwner and
        // GetCore still work here.
        ~AsksOnDelete() override {
            CSubObj* owner = static_cast<CSubObj*>(GetOwner());
            *looked = owner->GetAttr("SEG_ONLY", GA_CREATE);
            *made = new CStrAttr(GetCore(), "SHARED", owner);
        }
    };
    CAttr* looked = nullptr;
    CAttr* made = nullptr;
    CSubObj* obj = new CSubObj(&core, "SEG", slope, nullptr, 0, OBJC_NO_START_FN);
    new AsksOnDelete(&core, obj, &looked, &made);
    delete obj;
    EXPECT_EQ(looked, nullptr) << "a look-up on an object going makes nothing";
    // A non-null value proves that the destructor ran. Without this check the null in looked could
    // simply be its starting value.
    ASSERT_NE(made, nullptr);
    // The pointer dangles by now, so it may only be passed as a handle to be checked and must not
    // be dereferenced.
    EXPECT_FALSE(CAttr::IsLiveHandle(made)) << "an attribute made on an object going goes with it";
}

TEST_F(ObjectFixture, SortedByDisplayTitle) {
    SetTitle("SEG_ONLY", "b");
    SetTitle("SHARED", "a");
    SetTitle("SLOPE_ONLY", "c");
    CSubObj obj(&core, "SEG", nullptr, nullptr, 0, OBJC_TOP_LEVEL);
    // The attributes are added in the order of titles c, b, a. Sorting by name would put SEG_ONLY
    // first, so SHARED in front shows that the titles decide.
    for (const char* name : {"SLOPE_ONLY", "SEG_ONLY", "SHARED"}) new CStrAttr(&core, name, &obj);
    RArray<CAttr*> sorted;
    obj.GetAttrsSorted(sorted);
    ASSERT_EQ(sorted.GetSize(), 3);
    EXPECT_EQ(sorted[0]->GetName(), "SHARED");
    EXPECT_EQ(sorted[1]->GetName(), "SEG_ONLY");
    EXPECT_EQ(sorted[2]->GetName(), "SLOPE_ONLY");
}

}  // namespace

namespace {

TEST_F(ObjectFixture, CloneCopiesThroughObjectXmlUnderTheLock) {
    SetTitle("STARTED_SEG", "Segment");
    auto* started = new CSubObj(&core, "STARTED_SEG", slope, nullptr, 0, OBJC_NO_START_FN);
    // SEG_ONLY is not listed for STARTED_SEG, so GA_THIS_ONLY is needed to create it here.
    auto* note = dynamic_cast<CStrAttr*>(started->GetAttr("SEG_ONLY", GA_CREATE | GA_THIS_ONLY));
    ASSERT_NE(note, nullptr);
    note->Texts().Add("kept");
    note->SetCustom(true);
    // A null owner places the clone beside the original, under slope; passing constants further
    // down places it there instead.
    CSubObj* clone = started->Clone(nullptr);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetName(), "STARTED_SEG");
    EXPECT_EQ(clone->GetOwner(), slope);
    EXPECT_EQ(clone->GetTitle(), "Segment(clone)");  // the title of a new object of the type
    CAttr* copied = clone->FindAttr("SEG_ONLY");
    ASSERT_NE(copied, nullptr) << "the values came over through object XML";
    EXPECT_NE(copied, note);
    EXPECT_EQ(copied->GetStr(0), "kept");
    EXPECT_FALSE(catalog.Engine().IsLocked());
    CSubObj* elsewhere = started->Clone(constants);
    ASSERT_NE(elsewhere, nullptr);
    EXPECT_EQ(elsewhere->GetOwner(), constants);
    delete elsewhere;
    delete clone;
    delete started;
}

TEST_F(ObjectFixture, ACloneRunsNoStartFunction) {
    // The original is made without its start function, so an entry in g_ran could only come from
    // the clone.
    auto* started = new CSubObj(&core, "STARTED_SEG", slope, nullptr, 0, OBJC_NO_START_FN);
    CSubObj* clone = started->Clone(nullptr);
    EXPECT_EQ(g_ran, std::vector<std::string>{});
    delete clone;
    delete started;
}

}  // namespace

namespace {

TEST_F(ObjectFixture, TheViewIsToldThroughTheCallback) {
    int view = 0;
    testenv::Notices().clear();
    seg->Changed(0x20);
    seg->UpdateTitle("SEG_PTR", 1);
    seg->CloseView(0);
    EXPECT_TRUE(testenv::Notices().empty());  // no view: nothing to tell
    // An arbitrary non-null address stands in for a view. It is no CAttrView object, so code
    // reached from this test must not read through it.
    seg->SetView(reinterpret_cast<CAttrView*>(&view));
    seg->Changed(0x20);
    seg->UpdateTitle("SEG_PTR", 2);
    EXPECT_EQ(testenv::Notices(), (std::vector<int>{NOTIFY_OBJ_REFRESH_TITLES, NOTIFY_OBJ_REFRESH_TITLES}));
    seg->CloseView(0);
    EXPECT_EQ(testenv::Notices().back(), NOTIFY_VIEW_CLOSE);
    EXPECT_EQ(seg->GetView(), nullptr);
    EXPECT_TRUE(seg->IsViewClosed());
    // CloseView has cleared the view, so one is set again to give the destructor something to
    // close.
    seg->SetView(reinterpret_cast<CAttrView*>(&view));
    testenv::Notices().clear();
    delete seg;
    seg = nullptr;
    EXPECT_EQ(testenv::Notices(), std::vector<int>{NOTIFY_VIEW_CLOSE});
}

}  // namespace
