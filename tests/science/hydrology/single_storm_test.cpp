// The single-storm object on the built-in catalogs: the lookup of the one that governs an object
// of each owner chain (and of none), a function that re-runs when the simulation control of its
// management set changes, the start function's editable source inputs under each model choice,
// and the model choice that keeps what is stored.
#include "science/hydrology/single_storm.h"

#include <gtest/gtest.h>

#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/catalog_loader.h"
#include "framework/catalog/fn_registry.h"
#include "framework/catalog/param_access.h"
#include "framework/core/engine.h"
#include "framework/core/sub_obj.h"
#include "framework/util/notify.h"
#include "tests/framework/catalog/ptr_core.h"
#include "tests/support/message_capture.h"

namespace {

using testenv::CatalogCore;
using testenv::PtrCore;

/// TEST_STORM_ROOT_OWNER: the file name of the owner of the object's single-storm object,
/// "none" without one.
int TestStormRootOwner(CAttr*, CSubObj* object) {
    // Works for both object types because the lookup does the walking: on a management set the
    // storm object belongs to the simulation control, so the control's file name comes out, while
    // on a profile it is the profile's own name.
    CSubObj* storm = GetRootSingleStormObj(object);
    auto* owner = storm ? dynamic_cast<CSubObj*>(storm->GetOwner()) : nullptr;
    // The answer goes to the output being calculated, not back to the caller. Without such an
    // output the function does nothing and returns 0.
    CAttr* out = GetOutputParam("TEST_STORM_ROOT_OWNER");
    return out ? out->SetStr(owner ? CSubObj::GetFilename(owner).c_str() : "none", 0, 0, kVariantInterval, "")
               : 0;
}
// The catalog text below reaches the function through this registration, by the name in its Code
// attribute.
ORVIX_REGISTER_FN(TestStormRootOwner);

/// The built-in model catalog with a test output on profiles and management sets.
std::string CatalogWithRootOutput() {
    // The output is declared on SLOPE and only allowed on MAN_SET_OBJ, so both types share one
    // parameter and one function.
    std::string text(ModelCatalogText());
    const std::string test = R"(
  <Obj Name="SLOPE"><Str Name="TEST_STORM_ROOT_OWNER" Fn="FN_TEST_STORM_ROOT_OWNER"/></Obj>
  <Obj Name="MAN_SET_OBJ"><AllowAttr Attr="TEST_STORM_ROOT_OWNER"/></Obj>
  <CalcFns><Fn Name="FN_TEST_STORM_ROOT_OWNER" Code="TestStormRootOwner"/></CalcFns>
)";
    // Inserting before the last closing tag keeps the extra elements inside the catalog's root. If
    // the tag were not found, insert would throw on the npos position.
    return text.insert(text.rfind("</Catalog>"), test);
}

// These five parameters have their editable switch set by FnSingleStormObj from the model choice.
// The test expects them to switch together.
const char* const kSourceInputs[] = {"SINGLE_STORM_SOURCE_MAN_PTR", "SINGLE_STORM_SOURCE_SOIL_PTR",
                                     "SINGLE_STORM_SOURCE_SLOPE_HORIZ", "SINGLE_STORM_SOURCE_SLOPE_STEEP",
                                     "SINGLE_STORM_TILLAGE_RESET_PORTION"};

class SingleStorm : public ::testing::Test {
protected:
    PtrCore catalog{CatalogWithRootOutput()};
    testenv::MessageCapture messages;

    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        catalog.core.SetState(DLLSTATE_APPRUNNING);
    }
    // Profiles, worksheets and plans share the default pointer name. A simulation control holds
    // its object under SIM_CNTRL_STORM_SEQUENCE_PTR, which the caller passes instead.
    static CSubObj* OwnStorm(CSubObj* owner, const char* pointer = "SINGLE_STORM_EROSIVITY_PTR") {
        return CatalogCore::Attr(owner, pointer)->GetObj(0);
    }
    /// A management set under the simulation control of the name.
    CSubObj* ManagementSet(const char* control) {
        // The set has a fixed name, and each caller opens the named simulation control before it
        // calls this.
        CSubObj* set = catalog.Obj("MAN_SET_OBJ", "management-sets\\test");
        CatalogCore::Attr(set, "MAN_SET_SIM_CNTRL_OBJ_PTR")->SetStr(control, 0, 0, kVariantInterval, "");
        return set;
    }
    /// Points a management set at another simulation control, as a function outside its
    /// outputs stores it: stored, dependants queued, changed.
    static void Repoint(CSubObj* set, const char* control) {
        // The store must come first, because the functions queued after it read the new control
        // when the engine next runs. A failed assertion leaves this helper only; the calling test
        // goes on.
        CAttr* pointer = CatalogCore::Attr(set, "MAN_SET_SIM_CNTRL_OBJ_PTR");
        ASSERT_EQ(pointer->SetStr(control, 0, 0, kVariantInterval, ""), 1);
        pointer->AddParamsDepFnsToList(TRIGGER_CHANGE, 0);
        pointer->Changed(0);
    }
};

// Compares the lookup with the object read straight from each owner's pointer, so an answer of the
// right type from the wrong owner still fails.
TEST_F(SingleStorm, EachOwnerChainLeadsToItsOwnSingleStormObject) {
    CSubObj* slope = catalog.Obj("SLOPE", "profiles\\test");
    CSubObj* worksheet = catalog.Obj("WORKSHEET", "worksheets\\test");
    CSubObj* plan = catalog.Obj("PLAN", "plans\\test");
    CSubObj* control = catalog.File("sim-controls\\a");
    CSubObj* set = ManagementSet("sim-controls\\a");
    CSubObj* climate = catalog.Obj("CLIMATE", "climates\\test");
    CSubObj* slopeStorm = OwnStorm(slope);
    struct Case {
        const char* what;
        CSubObj* from;
        CSubObj* want;
    };
    // The second row starts at the storm object itself and expects it back. The last two rows
    // expect null, for an owner without such an object and for a null start.
    const Case cases[] = {
        {"a profile", slope, slopeStorm},
        {"a sub-object of a profile", slopeStorm, slopeStorm},
        {"a worksheet", worksheet, OwnStorm(worksheet)},
        {"a plan", plan, OwnStorm(plan)},
        {"a management set through its simulation control", set,
         OwnStorm(control, "SIM_CNTRL_STORM_SEQUENCE_PTR")},
        {"a climate", climate, nullptr},
        {"no object", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetRootSingleStormObj(c.from), c.want) << c.what;
        if (c.want) EXPECT_TRUE(CSubObj::IsType(c.want, "SINGLE_STORM_EROSIVITY_OBJ")) << c.what;
    }
    // Guards the table above: if both pointers were empty or led to one shared object, the
    // worksheet and plan rows could pass without telling the owners apart.
    EXPECT_NE(OwnStorm(worksheet), OwnStorm(plan));

    CSubObj* loose = catalog.Obj("MAN_SET_OBJ", "management-sets\\loose");
    EXPECT_EQ(GetRootSingleStormObj(loose), nullptr) << "a management set without a simulation control";
}

TEST_F(SingleStorm, AFunctionThatLooksItUpRunsAgainWhenTheSimulationControlChanges) {
    catalog.File("sim-controls\\a");
    catalog.File("sim-controls\\b");
    CSubObj* set = ManagementSet("sim-controls\\a");
    // The output is fetched before the first run. Between the two runs only the pointer is
    // touched, so the second name can come only from the function having run again through its
    // dependency on the simulation control.
    CAttr* owner = CatalogCore::Attr(set, "TEST_STORM_ROOT_OWNER");
    catalog.Engine().Run();
    EXPECT_EQ(owner->GetStr(0), "sim-controls\\a");
    Repoint(set, "sim-controls\\b");
    catalog.Engine().Run();
    EXPECT_EQ(owner->GetStr(0), "sim-controls\\b");

    CSubObj* slope = catalog.Obj("SLOPE", "profiles\\test");
    EXPECT_EQ(CatalogCore::Attr(slope, "TEST_STORM_ROOT_OWNER")->GetStr(0), "profiles\\test");
}

TEST_F(SingleStorm, TheSourceInputsAreEditableOnlyForTheStormSequence) {
    CSubObj* slope = catalog.Obj("SLOPE", "profiles\\test");
    CSubObj* storm = OwnStorm(slope);
    // The inputs are fetched once here because the loop below uses FindAttr and dereferences its
    // result unchecked.
    for (const char* name : kSourceInputs) CatalogCore::Attr(storm, name);
    CAttr* choice = CatalogCore::Attr(storm, "SINGLE_STORM_MODEL_CHOICE");
    struct Case {
        const char* choice;
        bool editable;
    };
    // The sequence choice stands second and last, so the switches go off, on, off and on again.
    // Both directions are covered, and no row can pass on the state the row before left.
    const Case cases[] = {
        {"SINGLE_STORM_MODEL_CHOICE_NORMAL", false},
        {"SINGLE_STORM_MODEL_CHOICE_STORM_SEQUENCE", true},
        {"SINGLE_STORM_MODEL_CHOICE_USER_ENTERED", false},
        {"SINGLE_STORM_MODEL_CHOICE_STORM_SEQUENCE", true},
    };
    for (const Case& c : cases) {
        ASSERT_GE(choice->SetStr(c.choice, 0, 0, kVariantInterval, ""), 0) << c.choice;
        // Cleared for each row, so the notifications checked below belong to this call and not to
        // the store above or an earlier row.
        PtrCore::told().clear();
        EXPECT_EQ(FnSingleStormObj(nullptr, storm), 0) << c.choice;
        for (const char* name : kSourceInputs)
            EXPECT_EQ(storm->FindAttr(name)->IsEditable(), c.editable) << c.choice << " " << name;
        EXPECT_TRUE(PtrCore::WasTold(NOTIFY_ENTITY_INVALIDATE, storm)) << c.choice;
        EXPECT_TRUE(PtrCore::WasTold(NOTIFY_ENTITY_INVALIDATE,
                                     CatalogCore::Attr(slope, "SINGLE_STORM_EROSIVITY_PTR")))
            << "the owner's views too";
    }
    EXPECT_EQ(storm->FindAttr("SS_DONE_CHECK"), nullptr) << "nothing is created";

    EXPECT_EQ(FnSingleStormObj(nullptr, nullptr), -1);
    EXPECT_EQ(FnSingleStormObj(nullptr, catalog.Obj("SINGLE_STORM_EROSIVITY_OBJ")), -1) << "no owner";
    // The stored text is still that of the table's last row, so the sequence choice is what must
    // survive this call.
    EXPECT_EQ(FnSingleStormModelChoice(nullptr, storm), 1);
    EXPECT_EQ(choice->GetStr(0), "SINGLE_STORM_MODEL_CHOICE_STORM_SEQUENCE")
        << "the choice keeps what is stored";
}

/// A single-storm object whose type lists no model choice: the choice reads as the empty text.
std::string CatalogWithoutModelChoice() {
    // Only two of the five source inputs are declared here, so the start function also has to cope
    // with an object that lacks the others.
    return R"(<Objects><Sub Name="SINGLE_STORM_EROSIVITY_OBJ" Flags="OBJT_NONE"/></Objects>
  <Obj Name="SLOPE">
    <SbR Name="SINGLE_STORM_EROSIVITY_PTR" Default="SINGLE_STORM_EROSIVITY_OBJ"/>
    <Choices Attr="SINGLE_STORM_EROSIVITY_PTR">"SINGLE_STORM_EROSIVITY_OBJ"</Choices>
  </Obj>
  <Sub Name="SINGLE_STORM_EROSIVITY_OBJ">
    <Flt Name="SINGLE_STORM_SOURCE_SLOPE_HORIZ" Unit="U_FOOT" Min="0.001" Default="150" Max="1000"/>
    <Flt Name="SINGLE_STORM_SOURCE_SLOPE_STEEP" Unit="U_PERCENT_SLOPE" Min="0.001" Default="6" Max="100"/>
  </Sub>)";
}

TEST(SingleStormWithoutChoice, AnUnknownChoiceLeavesTheEditableSwitchesAsTheyWere) {
    PtrCore catalog{CatalogWithoutModelChoice()};
    ASSERT_TRUE(catalog.Started());
    testenv::MessageCapture messages;
    CSubObj* slope = catalog.Obj("SLOPE", "profiles\\test");
    CSubObj* storm = CatalogCore::Attr(slope, "SINGLE_STORM_EROSIVITY_PTR")->GetObj(0);
    ASSERT_NE(storm, nullptr);
    CAttr* length = CatalogCore::Attr(storm, "SINGLE_STORM_SOURCE_SLOPE_HORIZ");
    CAttr* steepness = CatalogCore::Attr(storm, "SINGLE_STORM_SOURCE_SLOPE_STEEP");
    // The two switches are set to opposite values on purpose. A function that fell back to either
    // editable or locked for an unknown choice would flip one of them.
    length->SetEditable(false);
    steepness->SetEditable(true);
    PtrCore::told().clear();
    EXPECT_EQ(FnSingleStormObj(nullptr, storm), 0);
    EXPECT_FALSE(length->IsEditable());
    EXPECT_TRUE(steepness->IsEditable());
    EXPECT_TRUE(PtrCore::WasTold(NOTIFY_ENTITY_INVALIDATE, storm)) << "the views are told all the same";
}

}  // namespace
