// The assembled built-in catalogs on a started core: every listing allows the function it
// names, and a stored object cannot give a built-in parameter a function it does not allow.
#include <gtest/gtest.h>

#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/attr_catalog.h"
#include "framework/catalog/listing.h"
#include "framework/core/orvix_core.h"
#include "framework/core/sub_obj.h"
#include "tests/support/catalog_core.h"

namespace {

class BuiltinCatalogs : public testenv::BuiltinCatalogsSuite {};

TEST_F(BuiltinCatalogs, EveryListingAllowsTheFunctionItNamesAndNoOther) {
    COrvixCore& core = Core();
    int named = 0;
    core.AttrCatalog().ForEach([&](const std::string& name, CListing* listing) {
        if (listing->fn.empty()) return;
        ++named;
        EXPECT_TRUE(listing->AllowsFn(listing->fn)) << name;
        EXPECT_FALSE(listing->AllowsFn("FN_INDEX_FROM_ONE")) << name;
    });
    EXPECT_GT(named, 0);
}

TEST_F(BuiltinCatalogs, AStoredFunctionTheListingDoesNotAllowGivesWayToItsOwn) {
    COrvixCore& core = Core();
    CSubObj constants(&core, "CONSTANTS", nullptr, nullptr, 0, OBJC_TOP_LEVEL | OBJC_NO_START_FN);
    ASSERT_TRUE(constants.LoadXML("<Obj><Str><Name>MONTHS</Name><Fn>FN_INDEX_FROM_ONE</Fn></Str></Obj>", 0x28));
    CAttr* months = constants.FindAttr("MONTHS");
    ASSERT_NE(months, nullptr);
    EXPECT_EQ(months->GetCalcFnName(), "FN_MONTHS") << "FN_INDEX_FROM_ONE is registered, but not for MONTHS";
}

}  // namespace
