// The embedded designs of practice inputs on the fixture's stand-alone design: the sizes of a
// split design's two areas, the design in effect by store type and spread, and the repair of
// the link of loaded inputs by the science version of their file.
#include <gtest/gtest.h>

#include <string>

#include "framework/catalog/attr.h"
#include "framework/util/text_helpers.h"
#include "science/stormwater/zt_embedded.h"
#include "tests/science/stormwater/stormwater_core.h"
#include "tests/support/message_capture.h"

namespace {

using testenv::StormwaterCore;

// Checks the three functions that act on the embedded design of a practice inputs object: the
// split into two area sizes, the choice of the design in effect, and the repair of the link to the
// parent design. SetUp builds one set of objects from the stand-alone design, and the tests write
// attributes on them, call the function and read the attributes back. No test runs the calculation
// engine, so what the functions see is what the test stored. Within a test the steps share that
// state, so a later check often rests on what an earlier one left behind.
class ZtEmbedded : public ::testing::Test {
protected:
    StormwaterCore catalog;
    testenv::MessageCapture messages;
    CSubObj* design = nullptr;
    CSubObj* inputs = nullptr;
    CSubObj* embedded = nullptr;

    // gtest makes a new fixture for each test, so a test may leave changed attributes behind. A
    // failed ASSERT here also skips the test body, which therefore uses the pointers checked for
    // null without testing them again.
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        design = catalog.StandAloneDesign();
        ASSERT_NE(design, nullptr);
        inputs = StormwaterCore::Param(design, "ZT_INFIL_PRACT_LAYER_INPUTS_OBJ_PTR")->GetObj(0);
        // The accessors alone: the embedding outputs are released from their functions, as a
        // user may, so that the values stored here stay.
        for (const char* name : {"ZT_INFIL_PRACT_NEW_EMBED_INTERNAL_DESIGN_OBJ_PTR",
                                 "ZT_INFIL_PRACT_NEW_EMBED_INTERNAL_DESIGN_STORE_TYPE",
                                 "ZT_INFIL_PRACT_EMBED_PARENT_DESIGN_PTR", "ZT_INFIL_PRACT_INCLUDED_DESIGN_MULT",
                                 "ZT_INFIL_PRACT_INPUTS_SPREAD_HOW_CALC", "ZT_INFIL_PRACT_INPUTS_SPREAD_TOTAL_AREA"})
            inputs->GetAttr(name, GA_CREATE | GA_THIS_ONLY)->SetCalcFn("");
        embedded = StormwaterCore::MakeSub(inputs, "ZT_INFIL_PRACT_NEW_EMBED_INTERNAL_DESIGN_OBJ_PTR", "ZT_INFIL_OBJ");
        ASSERT_NE(embedded, nullptr);
    }
    static CAttr* Param(CSubObj* object, const char* name) { return StormwaterCore::Param(object, name); }
    // Passes no unit, while Size asks for U_FT2. The numbers of the split cases match only because
    // the plain stored area is in square feet.
    void Set(CSubObj* object, const char* name, double value, int index = 0) {
        Param(object, name)->SetFloat(value, index, 0, kVariantInterval, nullptr);
    }
    void SetText(CSubObj* object, const char* name, const char* text) { Param(object, name)->StoreStr(text, 0); }
    double Size(int k) { return Param(embedded, "ZT_INFIL_AREA_AREA")->GetFloat(k, 0, kVariantInterval, "U_FT2"); }
};

TEST_F(ZtEmbedded, TheTwoAreasOfASplitDesignNeverTakeANegativeSize) {
    // The first area is the spread, held to at most the area less 1 and to at least 0; the second
    // is the rest. So 1000 with a spread of 5000 gives 999 and 1, and 0.5 with 300 gives 0 and
    // 0.5, since 0.5 - 1 would be negative. Without a spread the first area takes everything.
    const struct {
        double area, spread;
        double first, second;
    } cases[] = {
        {1000, 5000, 999, 1},
        {1000, 300, 300, 700},
        {1000, kNoValueFloat, 1000, 0},
        {kNoValueFloat, 300, 0, 0},  // an area not yet filled
        {0.5, 300, 0, 0.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.area) + " / " + std::to_string(c.spread));
        Set(design, "ZT_INFIL_AREA_AREA", c.area, 0);
        Set(inputs, "ZT_INFIL_PRACT_INPUTS_SPREAD_TOTAL_AREA", c.spread);
        ZtSplitEmbeddedAreas(inputs, design, 0, embedded);
        // Two areas are expected in each case, even where one or both have size 0.
        ASSERT_EQ(Param(embedded, "ZT_INFIL_AREA_NUM")->GetSize(), 2);
        EXPECT_DOUBLE_EQ(Size(0), c.first);
        EXPECT_DOUBLE_EQ(Size(1), c.second);
    }
    // A spread given by hand leaves the areas alone.
    SetText(inputs, "ZT_INFIL_PRACT_INPUTS_SPREAD_HOW_CALC", "ZT_INFIL_PRACT_INPUTS_SPREAD_HOW_CALC_BY_HAND");
    // The spread is still 300 from the last case, so a split would now store 300 and 1700. The 0
    // left in the first area shows that nothing was written.
    Set(design, "ZT_INFIL_AREA_AREA", 2000, 0);
    EXPECT_EQ(ZtSplitEmbeddedAreas(inputs, design, 0, embedded), 0);
    EXPECT_DOUBLE_EQ(Size(0), 0);
}

TEST_F(ZtEmbedded, TheDesignInEffectFollowsTheStoreType) {
    // The embedded object exists since SetUp, so its presence alone does not count as having an
    // embedded design.
    EXPECT_FALSE(ZtHasEmbeddedDesign(inputs)) << "no store type";
    EXPECT_EQ(ZtGetEmbeddedDesign(inputs), nullptr);
    SetText(inputs, "ZT_INFIL_PRACT_NEW_EMBED_INTERNAL_DESIGN_STORE_TYPE", "EMBED_SPLIT");
    EXPECT_TRUE(ZtHasEmbeddedDesign(inputs));
    EXPECT_EQ(ZtGetEmbeddedDesign(inputs), embedded) << "a split design while the spread is calculated";
    SetText(inputs, "ZT_INFIL_PRACT_INPUTS_SPREAD_HOW_CALC", "ZT_INFIL_PRACT_INPUTS_SPREAD_HOW_CALC_BY_HAND");
    EXPECT_EQ(ZtGetEmbeddedDesign(inputs), nullptr);
    // The spread is still set by hand, which ruled out the split design just above; an included
    // design is returned all the same.
    SetText(inputs, "ZT_INFIL_PRACT_NEW_EMBED_INTERNAL_DESIGN_STORE_TYPE", "EMBED_INCLUDE");
    SetText(inputs, "ZT_INFIL_PRACT_INPUTS_STORE_PARENT_DESIGN_NAME", "zt-rrat-runs\\fixture");
    EXPECT_EQ(ZtGetEmbeddedDesign(inputs), embedded) << "an included design that names its parent";
    EXPECT_FALSE(ZtHasEmbeddedDesign(design)) << "a design is no practice inputs";
}

TEST_F(ZtEmbedded, TheLinkOfLoadedInputsIsRepairedByTheirFilesVersion) {
    SetText(inputs, "ZT_INFIL_PRACT_EMBED_PARENT_DESIGN_PTR", "zt-rrat-runs\\fixture");
    CAttr* name = Param(inputs, "ZT_INFIL_PRACT_INPUTS_STORE_PARENT_DESIGN_NAME");
    CAttr* pointer = Param(inputs, "ZT_INFIL_PRACT_NEW_EMBED_INTERNAL_DESIGN_OBJ_PTR");
    // The first two cases sit on both sides of the version limit with the same multiplier, so only
    // the version decides between filling the name and emptying the link.
    const struct {
        int version;
        double mult;
        bool changed;
        const char* storedName;
        bool keepsLink;
    } cases[] = {
        {20171018, 2, true, "zt-rrat-runs\\fixture", true},  // older: the name from the pointer
        {20171019, 2, true, "", false},                       // newer: the link goes
        {20171018, 0, false, "", true},                       // a multiplier of 0 leaves it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        inputs->SetDataScienceVersion(c.version);
        // Climbs the owners to the topmost object and gives it the same version as the inputs, so
        // that the two never disagree within a case.
        CSubObj* file = design;
        while (file->GetOwnerAttr()) file = file->GetOwnerAttr()->GetOwnerObj();
        file->SetDataScienceVersion(c.version);
        name->StoreStr("", 0);
        // The second case empties the link. Without this the third would start with no link and
        // could not show that a multiplier of 0 keeps it.
        if (pointer->GetStr(0).empty()) pointer->StoreStr("ZT_INFIL_OBJ", 0);
        Set(inputs, "ZT_INFIL_PRACT_INCLUDED_DESIGN_MULT", c.mult);
        EXPECT_EQ(ZtCleanupEmbeddedDesignLink(inputs), c.changed);
        EXPECT_EQ(name->GetStr(0), c.storedName);
        EXPECT_EQ(!pointer->GetStr(0).empty(), c.keepsLink);
    }
}

}  // namespace
