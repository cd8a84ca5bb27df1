// A barrier strip over a management layer whose management can be neither found nor opened:
// the set still applies, that strip's management is left as it was and reported, and the
// other strip is filled.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/science/management/barrier_core.h"

namespace {

using testenv::BarrierTest;
using testenv::MessageCapture;

struct BarrierStripSource : BarrierTest {};

TEST_F(BarrierStripSource, AStripWhoseManagementCannotBeOpenedIsReportedAndTheRestGoesOn) {
    constexpr const char* kGone = "managements\\gone";
    CFileObj* gone = catalog.File(kGone, "<Obj><Type>MANAGEMENT</Type></Obj>");
    testenv::ManagementCore::Rows(gone, {100, 200, 300}, {kPlant, kPlant, kPlant}, {"", "", ""});
    Param(slope, "MAN_LAYER")->Insert(1, 0);
    Run();
    ASSERT_EQ(Param(slope, "MAN_PTR")->SetStr(kGone, 1, 0, kVariantInterval, nullptr), 1);
    Param(slope, "MAN_HORIZ")->SetFloat(75, 0, 0, kVariantInterval, "U_FOOT");
    Param(slope, "MAN_HORIZ")->SetFloat(75, 1, 0, kVariantInterval, "U_FOOT");
    Run();
    Rows({{kGrass, 50, 2, 150, kSetOp, 0, "#ENTRY_NONE"}, {kGrass, 120, 2, 150, kSetOp, 0, "#ENTRY_NONE"}});
    // The lower management goes from the database and from memory: it can be neither found nor opened.
    CFileSys& files = catalog.core.FileSys();
    files.DeleteStoredObject(kGone);
    files.DeleteFile(gone, CF_FORCE);
    MessageCapture::asked.clear();
    Apply();
    int told = 0;
    for (const auto& asked : MessageCapture::asked)
        if (asked.text == "MB_BARRIER_STRIP_NO_SOURCE") {
            ++told;
            EXPECT_EQ(asked.arg2, "managements\\gone");
        }
    EXPECT_EQ(told, 1) << "the strip over the missing management";
    EXPECT_EQ(Param(slope, "USE_SLOPE_BARRIER_MAN_SET")->GetInt(0, 0), 1) << "the set is applied";
    const std::vector<CSubObj*> strips = Strips();
    ASSERT_EQ(strips.size(), 2u) << "each row still takes its strip";
    ASSERT_NE(strips[0], nullptr);
    EXPECT_EQ(Days(strips[0], "OP_DATE"), (std::vector<int>{100, 150, 200, 300})) << "the upper strip is filled";
    EXPECT_EQ(Texts(strips[0], "OP_PTR")[1], kSetOp);
    if (strips[1]) {
        const std::vector<std::string> lower = Texts(strips[1], "OP_PTR");
        EXPECT_EQ(std::count(lower.begin(), lower.end(), kSetOp), 0) << "the lower strip is left as it was";
    }
}

}  // namespace
