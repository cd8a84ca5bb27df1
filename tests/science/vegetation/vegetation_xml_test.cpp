// A vegetation's object XML: edited values in every sub-object write and read back as they
// were, and the stored spelling of the perennial type reads as its choice.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "framework/catalog/attr_catalog.h"
#include "framework/catalog/listing.h"
#include "tests/science/vegetation/vegetation_core.h"

namespace {

using testenv::VegetationCore;

/// One edited value: the pointer path from the vegetation to the holding sub-object (empty:
/// the vegetation), the parameter and its value as the user types it.
struct Edit {
    const char* holder;
    const char* nested;
    const char* name;
    const char* text;
};

const Edit kEdits[] = {
    {"", "", "VEG_HARV_UNITS", "Tons"},
    {"", "", "VEG_TYPE", "VEG_TYPE_PERRENIAL"},
    {"VEG_ALT_GROWTH_CHART_PTR", "", "NEW_YIELD", "150"},
    {"VEG_ADJUST_FALL_HEIGHT_PTR", "", "CANOPY_SHAPE_BY_DATE_2", "TRI"},
    {"VEG_BIOMASS_YIELD_PTR", "", "VEG_ALTERNATE_YIELD_1", "80"},
    {"VEG_ADJUST_RETARDANCE_PTR", "", "VEG_ADJ_RET_MAX_YIELD_CLASS", "HIGH_RETARD"},
    {"VEG_CONSUMP_USE_PTR", "", "VEG_CONS_USE_RATE", "0.25"},
    // Below the canopy that the mass senescence leaves stands for: the start function keeps it.
    {"VEG_SENESCE_PTR", "", "VEG_SENESCE_MIN_CANOPY", "4"},
    {"VEG_SENESCE_PTR", "VEG_SENES_CANOPY_MASS_VALUES_PTR", "VEG_CANOPY_MASS_OVERALL_MAX_CANOPY", "90"},
    {"VEG_PERENNIAL_PTR", "", "VEG_PERENN_MAX_CANOPY", "85"},
    // A senescence canopy without its mass would be filled in on load by the values' clean-up.
    {"VEG_PERENNIAL_PTR", "VEG_PERENN_CANOPY_MASS_VALUES_PTR", "VEG_CANOPY_MASS_MASS_AT_SENES_MAX_CANOPY", "2500"},
    {"VEG_ICC_CODE_SUB_OBJ_PTR", "", "VEG_ICC_CODE", "ABC"},
};

CSubObj* Holder(CSubObj* vegetation, const Edit& edit) {
    CSubObj* object = vegetation;
    if (*edit.holder) object = VegetationCore::Sub(object, edit.holder);
    if (object && *edit.nested) object = VegetationCore::Sub(object, edit.nested);
    return object;
}

std::string XmlOf(CSubObj* object) {
    std::string text;
    EXPECT_TRUE(object->GetXMLString(text));
    return text;
}

}  // namespace

TEST(VegetationXml, EditsInEverySubObjectReadBackAsWritten) {
    VegetationCore catalog;
    ASSERT_TRUE(catalog.Started());
    CFileObj* vegetation = catalog.Vegetation("edited");
    ASSERT_NE(vegetation, nullptr);
    std::vector<std::string> shown;
    for (const Edit& edit : kEdits) {
        CSubObj* object = Holder(vegetation, edit);
        ASSERT_NE(object, nullptr) << edit.name;
        CAttr* attr = VegetationCore::Param(object, edit.name);
        const std::string before = attr->GetText(0, kVariantInterval, "");
        ASSERT_NE(attr->SetStr(edit.text, 0, 0, kVariantInterval, nullptr), 0) << edit.name;
        attr->SetCustom(true);
        shown.push_back(attr->GetText(0, kVariantInterval, ""));
        EXPECT_NE(shown.back(), before) << edit.name;
    }
    const std::string written = XmlOf(vegetation);

    CFileObj* copy = catalog.Vegetation("copy", written);
    ASSERT_NE(copy, nullptr);
    for (size_t i = 0; i < std::size(kEdits); ++i) {
        CSubObj* object = Holder(copy, kEdits[i]);
        ASSERT_NE(object, nullptr) << kEdits[i].name;
        EXPECT_EQ(VegetationCore::Param(object, kEdits[i].name)->GetText(0, kVariantInterval, ""), shown[i])
            << kEdits[i].name;
    }
    std::string expected = written;
    const std::string name = "vegetations\\edited";
    expected.replace(expected.find(name), name.size(), "vegetations\\copy");
    EXPECT_EQ(XmlOf(copy), expected);
    EXPECT_TRUE(catalog.messages.asked.empty()) << catalog.messages.Keys().front();
}

TEST(VegetationXml, TheStoredPerennialSpellingReadsAsTheSecondChoice) {
    VegetationCore catalog;
    ASSERT_TRUE(catalog.Started());
    CFileObj* stored =
        catalog.Vegetation("alfalfa",
                           "<Obj><Type>VEGETATION</Type><Science>20231213</Science><Lst><Name>VEG_TYPE</Name>"
                           "<Data>'VEG_TYPE_PERRENIAL'</Data></Lst></Obj>");
    ASSERT_NE(stored, nullptr);
    const CListing* type = catalog.core.AttrCatalog().Find("VEG_TYPE");
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(VegetationCore::Param(stored, "VEG_TYPE")->GetStr(0), type->choices[1]);
    EXPECT_EQ(type->choices[1], "VEG_TYPE_PERRENIAL");
}
