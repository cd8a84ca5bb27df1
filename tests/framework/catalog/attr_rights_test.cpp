// Edit rights: the general rule's table, the read-only database and clones, and the
// override rules for managements opened from a slope.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "framework/api/orvix.h"
#include "framework/catalog/attr.h"
#include "framework/catalog/fn_registry.h"
#include "framework/catalog/ptr_attr.h"
#include "framework/catalog/str_attr.h"
#include "framework/core/file_obj.h"
#include "framework/core/file_sys.h"
#include "framework/core/orvix_core.h"
#include "framework/core/sub_obj.h"
#include "tests/framework/catalog/ptr_core.h"

namespace {

using testenv::PtrCore;

// Does no work: the rights depend on which functions are listed and set, not on what they compute.
int FnRightsCalc(CAttr*, CSubObj*) {
    return 1;
}
ORVIX_REGISTER_FN(FnRightsCalc);

// P is a plain parameter; CALC has one function to choose, CONCUR one that runs concurrently.
// RES_ADDED of the managements is ruled by the slope's SLOPE_RES_INPUTS_PTR.
const char kCatalog[] = R"(
  <Objects>
    <Obj Name="BUILTIN" Table="builtins" Flags="OBJT_ISFILE | OBJT_NOSAVE"/>
    <Obj Name="PART" Table="parts"/>
  </Objects>
  <Obj Name="SLOPE">
    <Str Name="P"/>
    <Str Name="P_LOCKED"/><Flags>ACF_NO_USER_EDIT</Flags>
    <Flt Name="CALC" Fn="FN_CALC" Unit="U_NONE"/>
    <Flt Name="CONCUR" Fn="FN_CONCUR" Unit="U_NONE"/>
    <Str Name="SLOPE_RES_INPUTS_PTR"/>
    <ObR Name="MAN_PTR" Obj="MANAGEMENT" d0="2"/><Flags>ACF_ALLOW_NONE</Flags>
    <ObR Name="FOUR_MAN_PTR" Obj="MANAGEMENT" d0="4"/><Flags>ACF_ALLOW_NONE</Flags>
    <ObR Name="BUILTIN_PTR" Obj="BUILTIN"/>
    <ObR Name="INTERNAL_MAN_PTR" Obj="MANAGEMENT"/><Flags>ACF_ALLOW_INTERNAL</Flags>
    <SbR Name="SUB_PTR" Default="PART"/>
  </Obj>
  <Obj Name="MANAGEMENT"><Str Name="RES_ADDED"/></Obj>
  <CalcFns>
    <Fn Name="FN_CALC" Code="FnRightsCalc"/>
    <Fn Name="FN_CONCUR" Code="FnRightsCalc" Flags="FNF_CONCUR"/>
  </CalcFns>
)";

/// Marks an attribute shown in a view (a visual entry that is never touched).
void Show(CAttr* attr) {
    // The address of a static serves as the entry, because what counts is that the list of visuals
    // is not empty. Tests that call this empty the list again before they end.
    static int visual;
    attr->Visuals().Add(reinterpret_cast<CVisualBase*>(&visual));
}

// Opens one slope file on the small catalog above. The tests then change one condition at a time
// and ask for the rights again.
struct RightsFixture : ::testing::Test {
    PtrCore catalog{kCatalog};
    CFileObj* slope = nullptr;
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        slope = catalog.File("profiles\\a");
        ASSERT_NE(slope, nullptr);
    }
    CAttr* Attr(CSubObj* object, const char* name) { return PtrCore::Attr(object, name); }
    /// Makes active a signed access profile of the group: the lines of its object types and
    /// of its parameters (a parameter it does not name has level 0).
    void ActivateProfile(const std::string& group, const std::string& types, const std::string& params) {
        // The type lines come first, then the parameters under [SLOPE]. RES_ADDED of the
        // managements is named in that section too.
        testenv::ActivateProfile(catalog.core, group, types + "\r\n[SLOPE]\r\n" + params);
    }
};

TEST_F(RightsFixture, GeneralRule) {
    // Both types are fully writable here, so in the cases that use it the level of P alone
    // decides.
    const std::string allTypes = "SLOPE=2\r\nMANAGEMENT=2\r\n";
    struct Case {
        const char* what;
        const char* name;
        // Gets the fixture as well as the attribute, since some conditions belong to the profile
        // or the database and not to P.
        std::function<void(RightsFixture&, CAttr*)> arrange;
        bool editable;
    } cases[] = {
        {"plain", "P", [](RightsFixture&, CAttr*) {}, true},
        {"not user-editable listing", "P_LOCKED", [](RightsFixture&, CAttr*) {}, false},
        {"created on demand", "P", [](RightsFixture&, CAttr* a) { a->Set(ASF_CREATED_ON_DEMAND); }, false},
        {"editable cleared", "P", [](RightsFixture&, CAttr* a) { a->SetEditable(false); }, false},
        {"parameter level 1", "P",
         [&](RightsFixture& f, CAttr*) { f.ActivateProfile("E2_PARAM_READER", allTypes, "P=1\r\n"); }, false},
        {"parameter level 2", "P",
         [&](RightsFixture& f, CAttr*) { f.ActivateProfile("E2_PARAM_WRITER", allTypes, "P=2\r\n"); }, true},
        {"object type level 1", "P",
         [](RightsFixture& f, CAttr*) { f.ActivateProfile("E2_SLOPE_READER", "SLOPE=1\r\n", "P=2\r\n"); },
         false},
        {"read-only database", "P", [](RightsFixture& f, CAttr*) { f.catalog.Store().SetReadOnly(true); },
         false},
    };
    const std::string defaultGroup = AccessGetActive();
    for (const Case& c : cases) {
        // Asked for anew in each pass. Earlier cases mark P as created on demand or not editable,
        // and the later "parameter level 2" case needs a P without those marks.
        CSubObj* object = catalog.Obj("SLOPE", "profiles\\a");
        CAttr* attr = Attr(object, c.name);
        ASSERT_NE(attr, nullptr) << c.what;
        c.arrange(*this, attr);
        EXPECT_EQ(attr->CanUserEdit(), c.editable) << c.what;
        // Undoes the read-only state and the profile of this case, which would otherwise decide
        // the next one.
        catalog.Store().SetReadOnly(false);
        ASSERT_EQ(AccessSetActive(defaultGroup.c_str()), 1);
    }
}

// The same parameter is asked about in the original and in its clone while the database is
// read-only, so the clone mark is what makes the difference.
TEST_F(RightsFixture, AReadOnlyDatabaseLeavesClonesEditable) {
    CFileObj* clone = catalog.core.FileSys().CloneFile(slope, "profiles\\copy", 0);
    ASSERT_NE(clone, nullptr);
    clone->SetClone(true);
    catalog.Store().SetReadOnly(true);
    EXPECT_FALSE(Attr(slope, "P")->CanUserEdit());
    EXPECT_TRUE(Attr(clone, "P")->CanUserEdit());
    catalog.Store().SetReadOnly(false);
}

TEST_F(RightsFixture, AParameterTheCatalogDoesNotListIsNeverEditable) {
    // A local that names slope as its owner, so its key is taken out again before it ends.
    CStrAttr unlisted(&catalog.core, "FREE", slope);
    EXPECT_FALSE(unlisted.CanUserEdit());
    slope->Attrs().RemoveKey("FREE");
}

// The row right after the last is refused here, although typing there can grow a dimensioned
// parameter. Index -1 asks about the parameter as a whole, while other negative indices are
// refused.
TEST_F(RightsFixture, IndexResizeAndFunctionRights) {
    CAttr* attr = Attr(slope, "P");
    ASSERT_EQ(attr->GetCount(), 1);
    EXPECT_EQ(attr->CanUserEditIndex(-1), attr->CanUserEdit());
    EXPECT_TRUE(attr->CanUserEditIndex(0));
    EXPECT_FALSE(attr->CanUserEditIndex(1));  // the count itself
    EXPECT_FALSE(attr->CanUserEditIndex(-2));
    EXPECT_TRUE(attr->CanUserResize());
    EXPECT_FALSE(attr->CanUserChangeFn(false));  // the listing allows no function

    // CALC lists one function and it is already set. Asked with false, the user may change it;
    // asked with true, there has to be another function to choose, and there is none until the
    // name is cleared.
    CAttr* calc = Attr(slope, "CALC");
    ASSERT_EQ(calc->GetCalcFnName(), "FN_CALC");
    EXPECT_TRUE(calc->CanUserChangeFn(false));
    EXPECT_FALSE(calc->CanUserChangeFn(true));  // the only function is set
    calc->SetCalcFn("");
    EXPECT_TRUE(calc->CanUserChangeFn(true));

    // Listed like CALC apart from FNF_CONCUR on its function, and that flag alone takes the right
    // away.
    CAttr* concur = Attr(slope, "CONCUR");
    ASSERT_EQ(concur->GetCalcFnName(), "FN_CONCUR");
    EXPECT_FALSE(concur->CanUserChangeFn(false));
}

/// A slope pointing to two managements that carry RES_ADDED, opened from the slope, under a
/// profile without the override right.
struct OverrideFixture : RightsFixture {
    CFileObj* man[2] = {};
    CPtrAttr* manPtr = nullptr;
    CAttr* resPtr = nullptr;
    void SetUp() override {
        RightsFixture::SetUp();
        // GUI_OVERRIDE_BASE stays at 1, below the 2 that grants the override, so the rules for
        // opened managements apply. A fatal failure in the helper stops the setup here.
        ASSERT_NO_FATAL_FAILURE(
            ActivateProfile("E2_NO_OVERRIDE", "SLOPE=2\r\nMANAGEMENT=2\r\n",
                            "P=2\r\nSLOPE_RES_INPUTS_PTR=2\r\nMAN_PTR=2\r\nRES_ADDED=2\r\n"
                            "GUI_OVERRIDE_BASE=1\r\n"));
        manPtr = dynamic_cast<CPtrAttr*>(Attr(slope, "MAN_PTR"));
        ASSERT_NE(manPtr, nullptr);
        const char* names[] = {"managements\\m1", "managements\\m2"};
        for (int i = 0; i < 2; ++i) {
            man[i] = catalog.File(names[i]);
            ASSERT_NE(man[i], nullptr);
            // A negative result would be a refusal; 0 is accepted because it means the value was
            // already there.
            ASSERT_GE(manPtr->SetStr(names[i], i, 0, kVariantInterval, ""), 0);
            // Records the opener, the pointer parameter and the index in it. The override rules
            // use this to get from a management back to its slope.
            man[i]->SetOpenedFrom(slope, manPtr, i);
            ASSERT_NE(ResAdded(i), nullptr);  // made before the control is asked about
        }
        ASSERT_EQ(manPtr->GetObj(0), man[0]);
        ASSERT_EQ(manPtr->GetObj(1), man[1]);
        // Looked up after both RES_ADDED exist, and not asked about its rights here, since that
        // question changes the dependents.
        resPtr = Attr(slope, "SLOPE_RES_INPUTS_PTR");
        ASSERT_NE(resPtr, nullptr);
    }
    CAttr* ResAdded(int i) { return Attr(man[i], "RES_ADDED"); }
};

// The order of the questions matters. The first dependent is editable until the control is asked
// about; that call clears the editable mark on the dependents of both managements, so CanUserEdit
// is not a pure query here.
TEST_F(OverrideFixture, AskingAboutTheControlLocksTheDependentsForGood) {
    EXPECT_TRUE(ResAdded(0)->CanUserEdit());
    EXPECT_TRUE(resPtr->CanUserEdit());  // the control itself goes by the general rule
    EXPECT_FALSE(ResAdded(0)->IsEditable());
    EXPECT_FALSE(ResAdded(1)->CanUserEdit());
}

// Here the refusal lasts just as long as the control is shown: once its visuals are gone the
// dependent is editable again. The control's own rights are never asked, as that would lock the
// dependents.
TEST_F(OverrideFixture, ADependentOpenedFromASlopeShowingTheControlIsRefused) {
    CAttr* dependent = ResAdded(0);
    Show(resPtr);
    EXPECT_FALSE(dependent->CanUserEdit());
    resPtr->Visuals().RemoveAll();
    EXPECT_TRUE(dependent->CanUserEdit());
    man[1]->SetOpenedFrom(nullptr, nullptr, 0);  // opened by itself
    EXPECT_TRUE(ResAdded(1)->CanUserEdit());
}

// The opener recorded here is another slope object, not the open file, so the rule cannot consult
// its control and refuses.
TEST_F(OverrideFixture, ADependentWhoseOpenerIsNoLongerOpenIsRefused) {
    man[0]->SetOpenedFrom(catalog.Obj("SLOPE", "profiles\\closed"), manPtr, 0);
    EXPECT_FALSE(ResAdded(0)->CanUserEdit());
}

// Both triggers of a refusal are present, the control being shown and then asked about, yet with
// GUI_OVERRIDE_BASE at 2 the dependent keeps its editable mark and its right.
TEST_F(OverrideFixture, AProfileWithOverrideAccessSkipsTheRules) {
    ActivateProfile("E2_OVERRIDE", "SLOPE=2\r\nMANAGEMENT=2\r\n",
                    "SLOPE_RES_INPUTS_PTR=2\r\nMAN_PTR=2\r\nRES_ADDED=2\r\nGUI_OVERRIDE_BASE=2\r\n");
    Show(resPtr);
    EXPECT_TRUE(resPtr->CanUserEdit());
    EXPECT_TRUE(ResAdded(0)->IsEditable());
    EXPECT_TRUE(ResAdded(0)->CanUserEdit());
    resPtr->Visuals().RemoveAll();
}

/// CanFileSave of pointer parameters: the kind of the listing, the object at the index, its
/// file's temporary flag and its type's flags, and the internal parameter of an entry.
TEST_F(RightsFixture, CanFileSaveTable) {
    CFileObj* temporary = catalog.File("managements\\temporary");
    CFileObj* stored = catalog.File("managements\\stored");
    CFileObj* builtin = catalog.File("builtins\\b");
    ASSERT_TRUE(temporary && stored && builtin);
    temporary->SetTemporary(true);
    // Made temporary on purpose: its refusal must then come from the OBJT_NOSAVE flag of its type
    // and not from being stored.
    builtin->SetTemporary(true);
    CAttr* man = Attr(slope, "FOUR_MAN_PTR");
    CAttr* never = Attr(slope, "BUILTIN_PTR");
    CAttr* sub = Attr(slope, "SUB_PTR");
    CAttr* text = Attr(slope, "P");
    ASSERT_TRUE(man && never && sub && text);
    // Four entries fill the four rows, so index 4 in the table is exactly the count.
    const char* entries[] = {"managements\\temporary", "managements\\stored", "#ENTRY_NONE",
                             "managements\\temporary"};
    for (int i = 0; i < 4; ++i)
        ASSERT_GE(man->SetStr(entries[i], i, 0, kVariantInterval, ""), 0) << entries[i];
    ASSERT_GE(never->SetStr("builtins\\b", 0, 0, kVariantInterval, ""), 0);
    // SUB_PTR was never stored to; its default PART already gives it an object.
    ASSERT_NE(sub->GetObj(0), nullptr);
    // P holds the same path as the first pointer entry, so the refusal shows that the kind of
    // parameter counts and not its text.
    ASSERT_GE(text->SetStr("managements\\temporary", 0, 0, kVariantInterval, ""), 0);
    struct Case {
        CAttr* attr;
        int index;
        bool expected;
        const char* what;
    } cases[] = {
        {man, 0, true, "a temporary file"},
        {man, 1, false, "a stored file"},
        {never, 0, false, "a type that is never saved"},
        {man, 2, false, "no object"},
        {man, 4, false, "index at the count"},
        {man, -1, false, "negative index"},
        {sub, 0, true, "a sub-object of a file type"},
        {text, 0, false, "not a pointer kind"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.attr->CanFileSave(c.index), c.expected) << c.what;
}

// For an internal entry the answer comes from a second attribute, named after the pointer with
// ":INTERNAL". The answer is false until that attribute exists and true afterwards.
TEST_F(RightsFixture, AnInternalEntryIsAnsweredByItsInternalParameter) {
    CAttr* man = Attr(slope, "INTERNAL_MAN_PTR");
    ASSERT_NE(man, nullptr);
    ASSERT_GE(man->SetStr("#ENTRY_INTERNAL", 0, 0, kVariantInterval, ""), 0);
    ASSERT_EQ(man->GetStr(0), "#ENTRY_INTERNAL");
    // Looked up with GA_FIND_ONLY so that the check does not create the attribute whose absence it
    // tests.
    ASSERT_EQ(slope->GetAttr("INTERNAL_MAN_PTR:INTERNAL", GA_FIND_ONLY | GA_QUIET), nullptr);
    EXPECT_FALSE(man->CanFileSave(0)) << "the internal parameter does not exist yet";
    // This plain lookup creates the attribute, along with its MANAGEMENT object.
    CAttr* internal = Attr(slope, "INTERNAL_MAN_PTR:INTERNAL");
    ASSERT_NE(internal, nullptr);
    ASSERT_NE(internal->GetObj(0), nullptr);
    EXPECT_EQ(internal->GetObj(0)->GetName(), "MANAGEMENT");
    EXPECT_TRUE(man->CanFileSave(0));
}

}  // namespace
