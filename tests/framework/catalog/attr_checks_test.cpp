// Whether an attribute lies within an entity.
#include "framework/catalog/attr_checks.h"

#include <gtest/gtest.h>

#include "tests/framework/core/engine_fixture.h"

namespace {

using AttrChecksFixture = enginetest::EngineFixture;

TEST_F(AttrChecksFixture, AttributesWithinTheirOwners) {
    CSubObj* cell = NewObject("CELL");
    CAttr* cellName = Param(cell, "CELL_NAME", "", "");
    CSubObj* seg = NewObject("SEG", cell);
    CAttr* segParam = Param(seg, "SEG_X");
    CSubObj* other = NewObject("CELL");
    EXPECT_TRUE(AttrIsWithin(segParam, seg));
    EXPECT_TRUE(AttrIsWithin(segParam, cell));
    EXPECT_FALSE(AttrIsWithin(segParam, other));
    EXPECT_FALSE(AttrIsWithin(cellName, seg));
    EXPECT_FALSE(AttrIsWithin(nullptr, cell));
    EXPECT_FALSE(AttrIsWithin(segParam, nullptr));
}

}  // namespace
