// Calculated outputs read back from a stored file: a value saved with the output (an output
// with an interlock is saved with its values) shows as it was stored, and an edit of one of
// its inputs after the reopen still makes it stale, so that it comes out of the new input,
// on a file and on a sub-object it holds. Through the object reader and through the C API.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "framework/api/orvix.h"
#include "framework/catalog/attr.h"
#include "framework/catalog/fn_registry.h"
#include "framework/catalog/param_access.h"
#include "framework/catalog/sub_ptr_attr.h"
#include "framework/core/engine.h"
#include "framework/core/file_obj.h"
#include "framework/core/file_sys.h"
#include "framework/core/sub_obj.h"
#include "tests/framework/catalog/ptr_core.h"

namespace {

int g_halfRuns = 0;

/// HALF is half of LENGTH; on a part, PART_HALF is half of its hill's LENGTH.
int LoadedHalfOfLength(CAttr*, CSubObj* object) {
    ++g_halfRuns;
    const bool part = object->GetName() == "PART";
    CSubObj* hill = part ? static_cast<CSubObj*>(object->GetOwner()) : object;
    const double length = GetParamFloat("LENGTH", hill, 0, 0, kVariantInterval, "U_FOOT");
    CAttr* half = GetOutputParam(part ? "PART_HALF" : "HALF");
    return half && half->SetFloat(length / 2, 0, 0, kVariantInterval, "U_FOOT") >= 0 ? 1 : -1;
}
ORVIX_REGISTER_FN(LoadedHalfOfLength);

void LoadedHalfInterlock(CAttr*, CSubObj*) {}
ORVIX_REGISTER_FN(LoadedHalfInterlock);

const char kCatalog[] = R"(
  <Objects>
    <Obj Name="HILL" Table="hills" Flags="OBJT_ISFILE"/>
    <Sub Name="PART" Flags="OBJT_NONE"/>
  </Objects>
  <Obj Name="HILL">
    <Flt Name="LENGTH" Unit="U_FOOT" Default="100"/>
    <Flt Name="HALF" Unit="U_FOOT" Default="1" Fn="FN_LOADED_HALF"/>
    <SbR Name="HILL_PART_PTR" Default="PART"/>
    <Choices Attr="HILL_PART_PTR">"PART"</Choices>
    <InterlockFn Name="FN_LOADED_HALF_INTERLOCK" Code="LoadedHalfInterlock" Attr="HALF"/>
  </Obj>
  <Sub Name="PART">
    <Flt Name="PART_HALF" Unit="U_FOOT" Default="1" Fn="FN_LOADED_HALF"/>
    <InterlockFn Name="FN_LOADED_HALF_INTERLOCK" Code="LoadedHalfInterlock" Attr="PART_HALF"/>
  </Sub>
  <CalcFns>
    <Fn Name="FN_LOADED_HALF" Code="LoadedHalfOfLength"/>
  </CalcFns>
)";

/// A hill saved with LENGTH 250 and, on the hill and on its part, HALF and PART_HALF 125 that the function wrote.
constexpr const char* kStoredHill =
    "<Obj><Type>HILL</Type>"
    "<Flt><Name>LENGTH</Name><Data>250</Data></Flt>"
    "<Flt><Name>HALF</Name><Fn>FN_LOADED_HALF</Fn><Data>125</Data></Flt>"
    "<SbR><Name>HILL_PART_PTR</Name><Data>'PART'</Data><Sub>"
    "<Flt><Name>PART_HALF</Name><Fn>FN_LOADED_HALF</Fn><Data>125</Data></Flt>"
    "</Sub></SbR></Obj>";

struct LoadedOutputs : ::testing::Test {
    testenv::PtrCore catalog{kCatalog};
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        g_halfRuns = 0;
    }
    static CSubObj* Part(CSubObj* hill) {
        auto* holder = dynamic_cast<CSubPtrAttr*>(hill->GetAttr("HILL_PART_PTR", GA_CREATE | GA_BOUND));
        return holder ? holder->GetLoadedObj(0) : nullptr;
    }
    /// HALF of the file in feet through the C API; -1 when it has none.
    static double ApiHalf(CFileObj* file) {
        const char* text = OrvixFileGetAttrValueAux(file, "HALF", 0, 70, "U_FOOT");
        return text ? std::strtod(text, nullptr) : -1;
    }
    static double Half(CSubObj* object) {
        CAttr* half = object->GetAttr(object->GetName() == "PART" ? "PART_HALF" : "HALF", GA_CREATE | GA_BOUND);
        return half ? half->GetFloat(0, 0, kVariantInterval, "U_FOOT") : -1;
    }
};

TEST_F(LoadedOutputs, AnEditOfAnInputAfterTheReopenMakesTheStoredOutputStaleOnTheFileAndItsPart) {
    CFileObj* hill = catalog.File("hills\\stored", kStoredHill);
    ASSERT_NE(hill, nullptr);
    ASSERT_NE(Part(hill), nullptr);
    EXPECT_EQ(Half(hill), 125) << "the stored value shows";
    EXPECT_EQ(Half(Part(hill)), 125);
    EXPECT_EQ(hill->GetModified(), 0) << "reading what was stored modifies nothing";

    CAttr* length = hill->GetAttr("LENGTH", GA_CREATE | GA_BOUND);
    ASSERT_EQ(length->DoCmdSetStr("1000", 0, 1, kVariantInterval, nullptr), 1);
    catalog.Engine().Run();
    EXPECT_EQ(Half(hill), 500) << "the reopened output kept its stored value";
    EXPECT_EQ(Half(Part(hill)), 500) << "the part's reopened output kept its stored value";
}

TEST_F(LoadedOutputs, ASavedAndReopenedOutputReadThroughTheCApiFollowsAnEditOfItsInput) {
    ASSERT_NE(DbSysNewNode(&catalog.Store(), "hills", "hills\\saved", 0, "<Obj>\n</Obj>\n"), nullptr);
    CFileObj* hill = OrvixFilesOpen(OrvixGetFiles(&catalog.core), "hills\\saved", 0);
    ASSERT_NE(hill, nullptr);
    CEngineBase* engine = OrvixGetEngine(&catalog.core);
    ASSERT_EQ(OrvixFileSetAttrValue(hill, "LENGTH", "250", 0), 1);
    OrvixEngineFinishUpdates(engine);
    ASSERT_EQ(ApiHalf(hill), 125);
    ASSERT_EQ(OrvixFileSave(hill), 1);
    ASSERT_EQ(OrvixFileClose(hill), 1);
    ASSERT_EQ(catalog.core.FileSys().FindOpenFile("hills\\saved"), nullptr) << "closed";

    hill = OrvixFilesOpen(OrvixGetFiles(&catalog.core), "hills\\saved", 0);
    ASSERT_NE(hill, nullptr);
    EXPECT_EQ(ApiHalf(hill), 125) << "the stored value shows";
    ASSERT_EQ(OrvixFileSetAttrValue(hill, "LENGTH", "1000", 0), 1);
    OrvixEngineFinishUpdates(engine);
    EXPECT_EQ(ApiHalf(hill), 500) << "the reopened output kept its stored value";
    OrvixFileClose(hill);
}

}  // namespace
