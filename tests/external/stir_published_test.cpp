// The published tillage-intensity relation: 0.5 x speed x 3.25 x tillage factor x depth x
// disturbed share; at 5 mph, 4 in and the whole surface a mixing pass scores 22.75 and an
// inversion pass 32.5 (tolerance 1e-9: the relation is exact in these numbers).
#include <gtest/gtest.h>

#include "science/indices/stir.h"
#include "tests/science/management/operation_core.h"

namespace {

using testenv::OperationCore;

TEST(StirPublished, MixingAndInversionPassesAtFiveMilesPerHourAndFourInches) {
    OperationCore catalog;
    ASSERT_TRUE(catalog.Started());
    struct Case {
        const char* type;
        double stir;
    };
    for (const Case& c : {Case{"TILLAGE_TYPE_MIXING", 22.75}, Case{"TILLAGE_TYPE_INVERSION", 32.5}}) {
        CFileObj* operation =
            catalog.Operation(std::string("operations\\") + c.type, {"OP_PROCESS_DISTURB_SURF"});
        ASSERT_NE(operation, nullptr);
        CSubObj* process = OperationCore::Process(operation, 0);
        OperationCore::Set(operation, "OP_SPEED", 5, "U_MILES_P_HR");
        OperationCore::Param(process, "OP_TILLAGE_TYPE")->SetStr(c.type, 0, 0, kVariantInterval, nullptr);
        OperationCore::Set(process, "OP_INCORP_DEPTH", 4, "U_INCH");
        OperationCore::Set(process, "OP_PERC_SURF_DIST", 100, "U_PERCENT");
        EXPECT_NEAR(OpStirValue(operation, nullptr, 0), c.stir, 1e-9) << c.type;
    }
}

}  // namespace
