// The signature texts of the fixture's materials, practices, controls and of a soil: a change of
// a listed parameter's last entry changes the text, an earlier entry does not; the controls' text
// ends with its storm's type.
#include <gtest/gtest.h>

#include <string>

#include "framework/catalog/attr.h"
#include "framework/util/text_helpers.h"
#include "science/stormwater/zt_signatures.h"
#include "tests/science/stormwater/stormwater_core.h"

namespace {

using testenv::StormwaterCore;

CAttr* Param(CSubObj* object, const char* name) { return StormwaterCore::Param(object, name); }

class ZtSignatures : public ::testing::Test {
protected:
    StormwaterCore catalog;
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        ASSERT_TRUE(catalog.imported);
    }
};

TEST_F(ZtSignatures, AListedParameterChangesTheTextAndAnUnlistedOneDoesNot) {
    CSubObj* material = catalog.Open("zt-rrat-materials\\fixture-sealed");
    CSubObj* practice = catalog.Open("zt-rrat-scms\\fixture-bioretention");
    ASSERT_NE(material, nullptr);
    ASSERT_NE(practice, nullptr);
    const std::string materialText = ZtMatlSignatureText(material);
    Param(material, "ZT_INFIL_MATL_AREA_SOIL_TYPE")->StoreStr("INTAKE_FAMILY_SAND", 0);
    EXPECT_NE(ZtMatlSignatureText(material), materialText);
    EXPECT_NE(ZtMatlSignatureText(material).find("INTAKE_FAMILY_SAND"), std::string::npos);

    const std::string practiceText = ZtPractSignatureText(practice);
    EXPECT_NE(practiceText, ZtPractSignatureText(catalog.Open("zt-rrat-scms\\fixture-impervious")));
    // The first of the two layers: only the last entry of a list is signed.
    Param(practice, "ZT_INFIL_PRACT_LAYER_DEPTH_DESIGN")->SetFloat(4, 0, 0, kVariantInterval, "U_INCH");
    EXPECT_EQ(ZtPractSignatureText(practice), practiceText);
    Param(practice, "ZT_INFIL_PRACT_MANNINGS_N")->SetFloat(0.3, 0, 0, kVariantInterval, nullptr);
    EXPECT_NE(ZtPractSignatureText(practice), practiceText);
    EXPECT_EQ(ZtPractSignatureText(nullptr), "");
}

TEST_F(ZtSignatures, TheControlsTextTakesLastEntriesAndEndsWithTheStormType) {
    CSubObj* controls = catalog.Open("zt-rrat-controls\\fixture");
    ASSERT_NE(controls, nullptr);
    CSubObj* storm = StormwaterCore::Sub(controls, "ZT_RRAT_STORM_OBJ_PTR");
    ASSERT_NE(storm, nullptr);
    Param(storm, "ZT_RRAT_STORM_TYPE_CHOICE")->StoreStr("ZT_RRAT_STORM_TYPE_UNIFORM_OBJ", 0);
    CAttr* portions = Param(controls, "ZT_REQ_LIST_REMOVAL_PORTION");
    portions->OnSizeChanged(4);
    ASSERT_GE(portions->GetSize(), 2);
    const std::string text = ZtCntrlSignatureText(controls);
    const std::string stormType = Param(storm, "ZT_RRAT_STORM_TYPE_CHOICE")->GetStr(0);
    ASSERT_FALSE(stormType.empty());
    EXPECT_EQ(text.substr(text.size() - stormType.size()), stormType);
    // Only the last entry of a list enters the text.
    portions->SetFloat(55, 0, 0, kVariantInterval, nullptr);
    EXPECT_EQ(ZtCntrlSignatureText(controls), text);
    portions->SetFloat(55, portions->GetSize() - 1, 0, kVariantInterval, nullptr);
    EXPECT_NE(ZtCntrlSignatureText(controls), text);
}

TEST_F(ZtSignatures, ASoilTextFollowsItsTexture) {
    CSubObj* soil = catalog.Obj("SOIL", "soils\\signature");
    Param(soil, "CLAY")->SetFloat(20, 0, 0, kVariantInterval, nullptr);
    const std::string text = SoilSignatureText(soil);
    EXPECT_FALSE(text.empty());
    Param(soil, "CLAY")->SetFloat(30, 0, 0, kVariantInterval, nullptr);
    EXPECT_NE(SoilSignatureText(soil), text);
    EXPECT_EQ(SoilSignatureText(nullptr), "");
}

}  // namespace
