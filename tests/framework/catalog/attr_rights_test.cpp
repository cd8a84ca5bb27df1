// Edit rights: the general rule's table, the read-only database and clones, and the
// override rules for managements opened from a slope.
#include <gtest/gtest.h>

#include "framework/catalog/attr.h"
#include "framework/catalog/str_attr.h"
#include "framework/core/sub_obj.h"
#include "tests/support/fake_catalog.h"

namespace {

using testenv::FakeCatalog;

/// A pointer parameter whose objects are set by the test.
class TestPtrAttr : public CStrAttr {
public:
    using CStrAttr::CStrAttr;
    CSubObj* GetObj(int index) override { return index >= 0 && index < objects.GetSize() ? objects[index] : nullptr; }
    int GetCount() override { return objects.GetSize(); }
    RArray<CSubObj*> objects;
};

/// Marks an attribute shown in a view (a visual entry that is never touched).
void Show(CAttr* attr) {
    static int visual;
    attr->Visuals().Add(reinterpret_cast<CVisualBase*>(&visual));
}

struct RightsFixture : ::testing::Test {
    FakeCatalog catalog;
    CSubObj* slope = nullptr;
    void SetUp() override {
        slope = new CSubObj(nullptr, "SLOPE", nullptr, nullptr, 0, OBJC_TOP_LEVEL);
        catalog.Listing("P", "SLOPE");
    }
    void TearDown() override { delete slope; }
};

TEST_F(RightsFixture, GeneralRule) {
    struct Case {
        const char* what;
        std::function<void(CAttr*)> arrange;
        bool editable;
    } cases[] = {
        {"plain", [](CAttr*) {}, true},
        {"not user-editable listing", [&](CAttr*) { catalog.listings["P"].flags = ACF_NO_USER_EDIT; }, false},
        {"created on demand", [](CAttr* a) { a->Set(ASF_CREATED_ON_DEMAND); }, false},
        {"editable cleared", [](CAttr* a) { a->SetEditable(false); }, false},
        {"parameter level 1", [&](CAttr*) { catalog.accessLevels["P"] = 1; }, false},
        {"object type level 1", [&](CAttr*) { catalog.accessLevels["SLOPE"] = 1; }, false},
        {"read-only database", [&](CAttr*) { catalog.readOnly = true; }, false},
        {"read-only database, clone", [&](CAttr*) { catalog.readOnly = true; catalog.clones = {slope}; }, true},
    };
    for (const Case& c : cases) {
        catalog.listings["P"].flags = 0;
        catalog.accessLevels.clear();
        catalog.readOnly = false;
        catalog.clones.clear();
        CAttr* attr = new CStrAttr(nullptr, "P", slope);
        c.arrange(attr);
        EXPECT_EQ(attr->CanUserEdit(), c.editable) << c.what;
        slope->Attrs().RemoveKey("P");
        delete attr;
    }
    CStrAttr unlisted(nullptr, "FREE", slope);
    EXPECT_FALSE(unlisted.CanUserEdit());
    slope->Attrs().RemoveKey("FREE");
}

TEST_F(RightsFixture, IndexResizeAndFunctionRights) {
    catalog.Fn("FN_P");
    CAttr* attr = slope->GetAttr("P", GA_CREATE | GA_BOUND);
    ASSERT_EQ(attr->GetCount(), 1);
    EXPECT_EQ(attr->CanUserEditIndex(-1), attr->CanUserEdit());
    EXPECT_TRUE(attr->CanUserEditIndex(0));
    EXPECT_FALSE(attr->CanUserEditIndex(1));  // the count itself
    EXPECT_FALSE(attr->CanUserEditIndex(-2));
    EXPECT_TRUE(attr->CanUserResize());
    EXPECT_FALSE(attr->CanUserChangeFn(false));  // the listing allows no function
    catalog.listings["P"].fn = "FN_P";
    EXPECT_TRUE(attr->CanUserChangeFn(false));
    attr->SetCalcFn("FN_P");
    EXPECT_FALSE(attr->CanUserChangeFn(true));  // the only function is set
    catalog.fns["FN_P"].flags = FNF_CONCUR;
    EXPECT_FALSE(attr->CanUserChangeFn(false));
}

/// A slope pointing to two managements that carry RES_ADDED, opened from the slope.
struct OverrideFixture : RightsFixture {
    CSubObj* man[2] = {};
    TestPtrAttr* manPtr = nullptr;
    CAttr* resPtr = nullptr;
    void SetUp() override {
        RightsFixture::SetUp();
        catalog.accessLevels["GUI_OVERRIDE_BASE"] = 1;
        catalog.Listing("SLOPE_RES_INPUTS_PTR", "SLOPE");
        catalog.Listing("MAN_PTR", "SLOPE");
        catalog.Listing("RES_ADDED", "MANAGEMENT");
        slope->SetFilename("profiles\\a");
        catalog.files["profiles\\a"] = slope;
        manPtr = new TestPtrAttr(nullptr, "MAN_PTR", slope);
        for (CSubObj*& m : man) {
            m = new CSubObj(nullptr, "MANAGEMENT", nullptr, nullptr, 0, OBJC_TOP_LEVEL);
            new CStrAttr(nullptr, "RES_ADDED", m);
            m->SetOpenedFrom(slope, manPtr, 0);
            manPtr->objects.Add(m);
        }
        resPtr = new CStrAttr(nullptr, "SLOPE_RES_INPUTS_PTR", slope);
    }
    void TearDown() override {
        for (CSubObj* m : man) delete m;
        RightsFixture::TearDown();
    }
    CAttr* ResAdded(int i) { return man[i]->FindAttr("RES_ADDED"); }
};

TEST_F(OverrideFixture, AskingAboutTheControlLocksTheDependentsForGood) {
    EXPECT_TRUE(ResAdded(0)->CanUserEdit());
    EXPECT_TRUE(resPtr->CanUserEdit());  // the control itself goes by the general rule
    EXPECT_FALSE(ResAdded(0)->IsEditable());
    EXPECT_FALSE(ResAdded(1)->CanUserEdit());
}

TEST_F(OverrideFixture, ADependentOpenedFromASlopeShowingTheControlIsRefused) {
    Show(resPtr);
    EXPECT_FALSE(ResAdded(0)->CanUserEdit());
    resPtr->Visuals().RemoveAll();
    EXPECT_TRUE(ResAdded(0)->CanUserEdit());
    catalog.files.clear();  // the opener is no longer open
    EXPECT_FALSE(ResAdded(0)->CanUserEdit());
    man[1]->SetOpenedFrom(nullptr, nullptr, 0);  // opened by itself
    EXPECT_TRUE(ResAdded(1)->CanUserEdit());
}

TEST_F(OverrideFixture, AProfileWithOverrideAccessSkipsTheRules) {
    catalog.accessLevels["GUI_OVERRIDE_BASE"] = 2;
    Show(resPtr);
    EXPECT_TRUE(resPtr->CanUserEdit());
    EXPECT_TRUE(ResAdded(0)->IsEditable());
    EXPECT_TRUE(ResAdded(0)->CanUserEdit());
    resPtr->Visuals().RemoveAll();
}

}  // namespace

namespace {

/// CanFileSave of pointer parameters: the kind of the listing, the object at the index, its
/// file's temporary flag and its type's flags, and the internal parameter of an entry.
TEST_F(RightsFixture, CanFileSaveTable) {
    catalog.typeFlags["MANAGEMENT"] = OBJT_ISFILE;
    catalog.typeFlags["BUILTIN"] = OBJT_ISFILE | OBJT_NOSAVE;
    catalog.typeFlags["PART"] = OBJT_ISFILE;
    catalog.Listing("MAN_PTR", "SLOPE", KIND_OBR).pointer = true;
    catalog.Listing("SUB_PTR", "SLOPE", KIND_SBR).pointer = true;
    catalog.Listing("TEXT", "SLOPE", KIND_STR);
    CSubObj temporary(nullptr, "MANAGEMENT", nullptr, nullptr, 0, OBJC_TOP_LEVEL);
    CSubObj stored(nullptr, "MANAGEMENT", nullptr, nullptr, 0, OBJC_TOP_LEVEL);
    CSubObj builtin(nullptr, "BUILTIN", nullptr, nullptr, 0, OBJC_TOP_LEVEL);
    CSubObj* part = new CSubObj(nullptr, "PART", slope, nullptr, 0, OBJC_NO_START_FN);
    catalog.temporaryFiles = {&temporary, &builtin};
    TestPtrAttr man(nullptr, "MAN_PTR", slope);
    TestPtrAttr sub(nullptr, "SUB_PTR", slope);
    TestPtrAttr text(nullptr, "TEXT", slope);
    man.objects.Add(&temporary), man.objects.Add(&stored), man.objects.Add(&builtin), man.objects.Add(nullptr);
    sub.objects.Add(part);
    text.objects.Add(&temporary);
    struct Case {
        CAttr* attr;
        int index;
        bool expected;
        const char* what;
    } cases[] = {
        {&man, 0, true, "a temporary file"},
        {&man, 1, false, "a stored file"},
        {&man, 2, false, "a type that is never saved"},
        {&man, 3, false, "no object"},
        {&man, 4, false, "index at the count"},
        {&man, -1, false, "negative index"},
        {&sub, 0, true, "a sub-object of a file type"},
        {&text, 0, false, "not a pointer kind"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.attr->CanFileSave(c.index), c.expected) << c.what;
    slope->Attrs().RemoveAll();
    delete part;
}

TEST_F(RightsFixture, AnInternalEntryIsAnsweredByItsInternalParameter) {
    catalog.typeFlags["MANAGEMENT"] = OBJT_ISFILE;
    testenv::FakeListing& pointer = catalog.Listing("MAN_PTR", "SLOPE", KIND_OBR);
    pointer.pointer = true;
    pointer.flags = ACF_ALLOW_INTERNAL;
    catalog.Listing("MAN_PTR:INTERNAL", "SLOPE", KIND_OBR).pointer = true;
    CSubObj temporary(nullptr, "MANAGEMENT", nullptr, nullptr, 0, OBJC_TOP_LEVEL);
    catalog.temporaryFiles = {&temporary};
    TestPtrAttr man(nullptr, "MAN_PTR", slope);
    man.Texts().Add("#entry_internal");
    man.objects.Add(nullptr);
    EXPECT_FALSE(man.CanFileSave(0));  // the internal parameter does not exist yet
    auto* internal = new TestPtrAttr(nullptr, "MAN_PTR:INTERNAL", slope);
    internal->objects.Add(&temporary);
    internal->Bind();
    EXPECT_TRUE(man.CanFileSave(0));
    slope->Attrs().RemoveKey("MAN_PTR");
}

}  // namespace
