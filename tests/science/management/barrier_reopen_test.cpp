// A slope's barrier management set saved, closed and opened again through the function API:
// the distance of a barrier at the bottom follows the slope after a management layer insert
// as it does on the slope never closed, on a core and a copy of the example database each.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/api/orvix.h"
#include "framework/catalog/attr.h"
#include "framework/core/sub_obj.h"
#include "tests/science/residue/example_profile.h"
#include "tests/support/message_capture.h"

namespace {

constexpr const char* kProfile = "profiles\\Example data\\Corn, sandy loam over clay, 250 ft (example)";

double Feet(CFileObj* file, const char* name) {
    const char* text = OrvixFileGetAttrValueAux(file, name, 0, 70, "U_FOOT");
    return text ? std::stod(text) : -1;
}

/// The distances from the top of the slope's set, in feet.
std::vector<double> SetDistances(CFileObj* slope) {
    CAttr* holder = slope->GetAttr("SLOPE_BARRIER_MAN_SET_BUILD_PTR", GA_CREATE | GA_BOUND);
    CSubObj* set = holder ? holder->GetObj(0) : nullptr;
    CAttr* distances = set ? set->GetAttr("BARRIER_MAN_SET_DIST_FROM_TOP", GA_CREATE | GA_BOUND) : nullptr;
    std::vector<double> feet;
    for (int i = 0; distances && i < distances->GetCount(); ++i)
        feet.push_back(distances->GetFloat(i, 0, kVariantInterval, "U_FOOT"));
    return feet;
}

TEST(BarrierReopen, ABarrierAtTheBottomOfAReopenedSlopeFollowsALayerInsert) {
    for (const bool reopen : {false, true}) {
        testenv::ManagementCore catalog;
        testenv::MessageCapture messages;
        ASSERT_TRUE(catalog.Started());
        CFileObj* slope = nullptr;
        ASSERT_NO_FATAL_FAILURE(testenv::OpenExampleProfile(&catalog.core, {}, kProfile, slope));
        CEngineBase* engine = OrvixGetEngine(&catalog.core);
        OrvixEngineFinishUpdates(engine);
        ASSERT_EQ(Feet(slope, "SLOPE_HORIZ"), 250);
        ASSERT_EQ(SetDistances(slope), std::vector<double>{250}) << "the set's one barrier stands at the bottom";
        if (reopen) {
            ASSERT_EQ(OrvixFileSave(slope), 1);
            ASSERT_EQ(OrvixFileClose(slope), 1);
            slope = OrvixFilesOpen(OrvixGetFiles(&catalog.core), kProfile, 0);
            ASSERT_NE(slope, nullptr);
            EXPECT_EQ(SetDistances(slope), std::vector<double>{250}) << "the stored distance shows";
        }
        ASSERT_EQ(OrvixFileSetAttrValue(slope, "MAN_LAYER", "#INSERT", 1), 1);
        OrvixEngineFinishUpdates(engine);
        ASSERT_EQ(Feet(slope, "SLOPE_HORIZ"), 500) << "the inserted layer lengthens the slope";
        EXPECT_EQ(SetDistances(slope), std::vector<double>{500}) << (reopen ? "reopened" : "never closed");
        OrvixFileClose(slope);
    }
}

}  // namespace
