// The failure rule of the stormwater calculations on the outputs of the fixture's main design:
// the no value stored at every area for each kind of output (a stale value never survives),
// and one message for a state met again with the same arguments.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/util/text_helpers.h"
#include "science/stormwater/zt_failures.h"
#include "tests/science/stormwater/stormwater_core.h"
#include "tests/support/message_capture.h"

namespace {

using testenv::StormwaterCore;

// Checks the two helpers that stormwater calculations use when they fail: one overwrites an output
// with the no value, the other shows a message about a state. The first test fills outputs of
// several kinds on a design with two areas and reads each area back. The second reads the captured
// messages instead of attributes, so the capture must exist before the helper is called. Each test
// starts its own catalog.
TEST(ZtFailures, EveryIndexOfEachKindGetsTheNoValue) {
    StormwaterCore catalog;
    ASSERT_TRUE(catalog.Started());
    CSubObj* design = catalog.MainDesign();
    ASSERT_NE(design, nullptr);
    CAttr* areas = StormwaterCore::Param(design, "ZT_INFIL_AREA_AREA");
    CAttr* discharge = StormwaterCore::Param(design, "ZT_INFIL_AREA_DISCH_AREA_NUM");
    CAttr* inflow = StormwaterCore::Param(design, "ZT_INFIL_AREA_PRACT_ALLOW_INFLOW");
    CAttr* unitType = StormwaterCore::Param(design, "ZT_INFIL_AREA_PRACT_UNIT_TYPE");
    CAttr* hotspot = StormwaterCore::Param(design, "ZT_INFIL_AREA_ACCEPTABLE_HOTSPOT");
    // Planted at the second area, so a fill that stopped after index 0 would leave it standing.
    hotspot->StoreStr("stale", 1);
    ASSERT_EQ(areas->GetSize(), 2);

    // The result tells whether anything changed: nonzero here, and 0 when the same output is
    // filled again below.
    EXPECT_NE(ZtStoreNoValue(areas), 0);
    EXPECT_NE(ZtStoreNoValue(discharge), 0);
    EXPECT_NE(ZtStoreNoValue(inflow), 0);
    EXPECT_NE(ZtStoreNoValue(unitType), 0);
    EXPECT_NE(ZtStoreNoValue(hotspot), 0);
    for (int area = 0; area < 2; ++area) {
        SCOPED_TRACE(area);
        EXPECT_EQ(areas->GetFloat(area, 0, kVariantInterval, nullptr), kNoValueFloat);
        EXPECT_EQ(discharge->GetFloat(area, 0, kVariantInterval, nullptr), kNoValueFloat) << "an integer: -100000000";
        EXPECT_EQ(inflow->GetInt(area, 0), kNoValueInt);
        EXPECT_EQ(unitType->GetStr(area), "");
        EXPECT_EQ(hotspot->GetStr(area), "");
    }
    EXPECT_EQ(ZtStoreNoValue(areas), 0) << "nothing left to change";
    EXPECT_EQ(ZtStoreNoValue(nullptr), 0);
}

TEST(ZtFailures, AStateIsShownOncePerFileAndArea) {
    StormwaterCore catalog;
    ASSERT_TRUE(catalog.Started());
    testenv::MessageCapture messages;
    CFileObj* design = catalog.StandAloneDesign();
    ZtShowStateOnce("MB_ZT_TEST_STATE", design, 2);
    // Area 0 stands for no area and gives an empty second argument, where area 2 gives "2". The
    // arguments differ, so both messages are expected.
    ZtShowStateOnce("MB_ZT_TEST_STATE", design, 0);
    ASSERT_EQ(messages.asked.size(), 2u);
    EXPECT_EQ(messages.asked[0].text, "MB_ZT_TEST_STATE");
    EXPECT_EQ(messages.asked[0].arg1, "zt-rrat-runs\\fixture");
    EXPECT_EQ(messages.asked[0].arg2, "2");
    EXPECT_EQ(messages.asked[1].arg2, "") << "no area";
    // Checks the option passed along with each message; no call is repeated with equal arguments
    // here.
    for (const auto& asked : messages.asked) EXPECT_NE(asked.options & MSG_ONCE_PER_ARGS, 0);
}

}  // namespace
