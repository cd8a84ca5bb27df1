// Whether an attribute lies within an entity.
#include "framework/catalog/attr_checks.h"

#include <gtest/gtest.h>

#include <memory>

#include "framework/core/sub_obj.h"
#include "tests/support/catalog_core.h"

namespace {

using testenv::CatalogCore;

// An attribute is within its direct owner and within the objects above that owner, but not in a
// child or in another object of the same type. A null on either side gives false.
TEST(AttrChecks, AttributesWithinTheirOwners) {
    CatalogCore catalog{R"(<Objects><Sub Name="SEG" Flags="OBJT_NONE"/></Objects>
      <Obj Name="CELL"><Str Name="CELL_NAME"/><Sub Name="SEG"><Str Name="SEG_X"/></Sub></Obj>)"};
    ASSERT_TRUE(catalog.Started());
    CSubObj* cell = catalog.Obj("CELL");
    CAttr* cellName = CatalogCore::Attr(cell, "CELL_NAME");
    // Declared after `catalog`, so the segment is destroyed before the core it was made on.
    auto seg = std::make_unique<CSubObj>(&catalog.core, "SEG", cell, nullptr, 0, OBJC_NO_START_FN);
    CAttr* segParam = CatalogCore::Attr(seg.get(), "SEG_X");
    // A second CELL shows that the object itself is compared and not just its type.
    CSubObj* other = catalog.Obj("CELL");
    EXPECT_TRUE(AttrIsWithin(segParam, seg.get()));
    EXPECT_TRUE(AttrIsWithin(segParam, cell));
    EXPECT_FALSE(AttrIsWithin(segParam, other));
    EXPECT_FALSE(AttrIsWithin(cellName, seg.get()));
    EXPECT_FALSE(AttrIsWithin(nullptr, cell));
    EXPECT_FALSE(AttrIsWithin(segParam, nullptr));
}

}  // namespace
