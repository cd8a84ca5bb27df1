// The reports by operation of the example corn profile through the engine on the built-in
// catalog: one row per operation of its management in date order, the erosivity shares of the
// rows adding up to the simulation's, the residue layers on each operation day, and the
// surface cover table of its management layer.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/util/text_helpers.h"
#include "science/common/op_names.h"
#include "tests/science/residue/example_profile.h"
#include "tests/support/message_capture.h"

namespace {

using testenv::ManagementCore;

TEST(ByOpExample, TheCornProfileReportsEachOperationOfItsManagement) {
    ManagementCore catalog;
    ASSERT_TRUE(catalog.Started());
    testenv::MessageCapture messages;
    CFileObj* slope = nullptr;
    ASSERT_NO_FATAL_FAILURE(testenv::OpenExampleProfile(&catalog.core, {}, testenv::kCornProfile, slope));
    for (const char* name : {"SEG_BY_OP_OP_NAME", "SEG_BY_OP_EI", "RES_LAYER_OP_DATE_BURIED_AFTER"})
        ManagementCore::Param(slope, name);
    CSubObj* table = ManagementCore::Param(slope, "SURF_COVER_OUTPUT_PTR")->GetObj(0);
    ASSERT_NE(table, nullptr);
    CAttr* tableNames = ManagementCore::Param(table, "SURF_RES_OUTPUTS_OP_NAME");
    catalog.Run();

    // The day texts name every operation of the management once per year of the simulation.
    CSubObj* management = ManagementCore::Param(slope, "MAN_PTR")->GetObj(0);
    ASSERT_NE(management, nullptr);
    std::vector<std::string> operations;
    for (std::string name : ManagementCore::Texts(management, "OP_PTR")) operations.push_back(StrPopBarField(name));
    const int days = ManagementCore::Param(slope, "DAY_IN_SIM")->GetSize();
    const int years = days / 365;
    ASSERT_GE(years, 1);
    CAttr* names = ManagementCore::Param(slope, "SEG_BY_OP_OP_NAME");
    const int rows = names->Dims().GetSize(0);
    ASSERT_GE(rows, static_cast<int>(operations.size()) * years);
    int filled = 0;
    while (filled < rows && !names->GetStr(filled).empty()) ++filled;
    EXPECT_EQ(filled, static_cast<int>(operations.size()) * years);
    // The rows follow the day order; a rotation that starts after day 0 wraps, so compare the
    // row names as a cycle of the management's operations.
    int offset = 0;
    while (offset < static_cast<int>(operations.size()) && names->GetStr(0) != operations[offset]) ++offset;
    ASSERT_LT(offset, static_cast<int>(operations.size())) << names->GetStr(0);
    for (int j = 0; j < filled; ++j)
        EXPECT_EQ(names->GetStr(j), operations[(j + offset) % operations.size()]) << j;

    // Every day of the simulation belongs to one operation's period.
    const std::vector<double> shares = testenv::SeriesValues(slope, "SEG_BY_OP_EI", "U_PERCENT");
    double rowShares = 0;
    for (int j = 0; j < filled; ++j) rowShares += shares[j];
    const std::vector<double> daily = testenv::SeriesValues(slope, "SIM_DAY_EI", "U_PERCENT");
    EXPECT_NEAR(rowShares, std::accumulate(daily.begin(), daily.end(), 0.0), 1e-3);
    for (int j = filled; j < rows; ++j) EXPECT_EQ(shares[j], kNoValueFloat) << j;

    // The buried residue on an operation day is the daily layer value of that day.
    CAttr* opDays = ManagementCore::Param(slope, "MAN_SIM_DAY_THIS_OP");
    CAttr* after = ManagementCore::Param(slope, "RES_LAYER_OP_DATE_BURIED_AFTER");
    CAttr* buried = ManagementCore::Param(slope, "RES_LAYER_SIM_DAY_BURIED");
    const int day = static_cast<int>(opDays->GetFloat(1, 0, kVariantInterval, nullptr));
    ASSERT_GE(day, 0);
    EXPECT_DOUBLE_EQ(after->GetFloat(0, 1, kVariantInterval, nullptr),
                     buried->GetFloat(day, 0, kVariantInterval, nullptr));

    // The surface cover table holds the first segment's rows.
    EXPECT_EQ(tableNames->GetStr(0), names->GetStr(0));
    const std::vector<std::string> keys = testenv::MessageCapture::Keys();
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "MB_BY_OP_ROWS_BEYOND_OPS"), 0);
}

}  // namespace
