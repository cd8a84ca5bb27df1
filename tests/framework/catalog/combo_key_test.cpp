// The key text of combination objects.
#include "framework/catalog/combo_key.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn.h"
#include "framework/core/combo_name.h"
#include "framework/catalog/fn_registry.h"
#include "framework/core/sub_obj.h"
#include "tests/support/catalog_core.h"
#include "tests/support/test_env.h"

namespace {

// Checks the text ComboKeyText builds from a CELL object, both when called directly and from
// inside a calculation function. CellCatalog turns this list into the object's string attributes
// and adds an output whose function is ComboKeyTextFn; the fixture then looks the same names up
// and fills three of them. The list therefore drives both catalog and fixture, and its 18 names
// match the 18 items expected in the key. The recording test passes its object through g_cell and
// gets the text back in g_keyText.
const char* const kCellParams[] = {
    "CELL_NAME",          "CELL_CHANNEL_TYPE",      "CELL_CLIMATE_PTR",         "CELL_INITIAL_SOIL_PTR",
    "CELL_INITIAL_CHANNEL_STEEP", "CELL_INITIAL_ROCK_COVER", "CELL_INITIAL_ROW_GRADE", "CELL_COMBO_INIT_STEEP",
    "CELL_INITIAL_TRAP_EFFICIENCY", "CELL_INITIAL_WIDTH", "CELL_COMBO_LENGTH",  "CELL_MAN_INSTANCE_FILE_PTR",
    "CELL_MAN_SET_INDEX", "CELL_MAN_SET_PTR",       "CELL_SCI_WIND_EROSION",    "CELL_SIM_CNTRL_PTR",
    "CELL_COMBO_TYPE",    "CELL_WELL_DRAINED",
};

CSubObj* g_cell = nullptr;
std::string g_keyText;
// Ignores its own arguments, so g_cell has to be set before Calc runs; a null g_cell would give an
// empty text.
int ComboKeyTextFn(CAttr*, CSubObj*) {
    g_keyText = ComboKeyText(g_cell, 1);
    return 1;
}
ORVIX_REGISTER_FN(ComboKeyTextFn);

std::string CellCatalog() {
    std::string elements = "<Obj Name=\"CELL\">";
    for (const char* name : kCellParams) elements += std::string("<Str Name=\"") + name + "\"/>";
    elements += "<Str Name=\"CELL_KEY_OUT\" Fn=\"FN_KEY_TEXT\"/></Obj>";
    return elements + "<CalcFns><Fn Name=\"FN_KEY_TEXT\" Code=\"ComboKeyTextFn\"/></CalcFns>";
}

struct ComboKeyFixture : ::testing::Test {
    testenv::CatalogCore catalog{CellCatalog()};
    CSubObj* cell = nullptr;
    std::map<std::string, CAttr*> params;
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        cell = catalog.Obj("CELL");
        for (const char* name : kCellParams) params[name] = testenv::CatalogCore::Attr(cell, name);
        params["CELL_NAME"]->StoreStr("north \"A\"", 0);
        params["CELL_INITIAL_SOIL_PTR"]->StoreStr("soils\\silt.loam", 0);
        params["CELL_COMBO_LENGTH"]->StoreStr("120", 0);
    }
};

TEST_F(ComboKeyFixture, EighteenItemsInKeyOrderWithTheDefaultType) {
    std::string text = ComboKeyText(cell, 0);
    // Searching backwards from position 0 can only match at the start, so this pins the prefix and
    // the first two items. A quote inside a value is written as &#x22; because plain quotes
    // delimit the values.
    EXPECT_EQ(text.rfind("combos\\COMBO_CELL_NAME=\"north &#x22;A&#x22;\",COMBO_CHANNEL_TYPE=\"\",", 0), 0u) << text;
    EXPECT_NE(text.find(",COMBO_CURRENT_SOIL_PTR=\"soils&#x5C;silt&#x2E;loam\","), std::string::npos) << text;
    EXPECT_NE(text.find(",COMBO_LENGTH=\"120\","), std::string::npos) << text;
    EXPECT_NE(text.find(",COMBO_TYPE=\"COMBO_TYPE_HILLSLOPE\",COMBO_WELL_DRAINED=\"\""), std::string::npos) << text;
    EXPECT_EQ(testenv::CountOf(text, "=\""), 18u);
    // The string goes in holding the item's name and comes back holding its value.
    std::string value = "COMBO_LENGTH";
    ComboNameGetValue(text.c_str(), value);
    EXPECT_EQ(value, "120");
    params["CELL_COMBO_TYPE"]->StoreStr("COMBO_TYPE_CHANNEL", 0);
    EXPECT_NE(ComboKeyText(cell, 0).find("COMBO_TYPE=\"COMBO_TYPE_CHANNEL\""), std::string::npos);
    EXPECT_EQ(ComboKeyText(nullptr, 1), "");
}

TEST_F(ComboKeyFixture, RecordedReadsLeaveTheTypeOut) {
    g_cell = cell;
    CAttr* out = testenv::CatalogCore::Attr(cell, "CELL_KEY_OUT");
    ASSERT_NE(out->GetFn(), nullptr);
    ASSERT_EQ(out->GetFn()->Calc(nullptr, 0), 1);
    EXPECT_EQ(g_keyText, ComboKeyText(cell, 0));
    CFn* fn = out->GetFn();
    // 17 of the 18 attributes become inputs: the combination type goes into the text but is not
    // recorded as a dependency.
    EXPECT_EQ(fn->Inputs().GetCount(), 17);
    EXPECT_FALSE(fn->Inputs().Has(params["CELL_COMBO_TYPE"]));
    EXPECT_TRUE(fn->Inputs().Has(params["CELL_NAME"]));
}

}  // namespace
