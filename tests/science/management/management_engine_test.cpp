// A management through the function API and the engine: rows entered, the engine fills their
// depths, speeds and vegetation indexes, the stored management reopens through its clean-up,
// and an edit outside the operation's limits is reset and recalculated.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/api/orvix.h"
#include "framework/util/text_helpers.h"
#include "tests/science/management/management_core.h"

namespace {

using testenv::ManagementCore;
using testenv::MessageCapture;

struct ManagementEngine : testenv::ManagementTest {};

TEST_F(ManagementEngine, RowsEnteredThroughTheApiAreFilledCleanedOnReopeningAndEdited) {
    CFileObj* plow = catalog.Operation("operations\\plow", {"OP_PROCESS_DISTURB_SURF"});
    ASSERT_TRUE(plow && catalog.Operation("operations\\plant", {"OP_PROCESS_BEGIN_GROWTH"}));
    ASSERT_TRUE(catalog.Vegetation("corn", 56, 200));
    ManagementCore::Set(ManagementCore::Process(plow, 0), "OP_INCORP_DEPTH", 6, "U_INCH");
    ManagementCore::Set(plow, "OP_SPEED", 5, "U_MILES_P_HR");
    CEngineBase* engine = OrvixGetEngine(&catalog.core);
    CAttr* dates = ManagementCore::Param(management, "OP_DATE");
    dates->SetDimSize(3);
    const char* days[] = {"10", "120", "280"};
    const char* operations[] = {"operations\\plow", "operations\\plant", "operations\\plow"};
    const char* vegetations[] = {"", "vegetations\\corn", ""};
    for (int row = 0; row < 3; ++row) {
        CAttr::SetIntAt(dates, std::stoi(days[row]), row, 0);
        ASSERT_EQ(AttrSetStr(ManagementCore::Param(management, "OP_PTR"), operations[row], row, 0, ""), 1);
        AttrSetStr(ManagementCore::Param(management, "VEG_PTR"), vegetations[row], row, 0, "");
    }
    OrvixEngineRun(engine);
    EXPECT_EQ(ManagementCore::Values(management, "MAN_OP_DEPTH", "U_INCH"),
              (std::vector<double>{6, kNoValueFloat, 6}));
    EXPECT_EQ(ManagementCore::Values(management, "MAN_OP_SPEED", "U_MILES_P_HR"),
              (std::vector<double>{5, kNoValueFloat, 5}));
    EXPECT_EQ(ManagementCore::Ints(management, "MAN_OP_VEG_UNIQUE_INDEX"), (std::vector<int>{-1, 0, -1}));

    // Stored and opened again: the clean-up keeps a consistent management.
    std::string xml;
    management->GetXMLString(xml);
    CFileObj* reopened = catalog.File("managements\\again", xml.c_str());
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(ManagementCore::Texts(reopened, "OP_PTR"), ManagementCore::Texts(management, "OP_PTR"));
    EXPECT_EQ(ManagementCore::Values(reopened, "MAN_OP_DEPTH", "U_INCH"),
              (std::vector<double>{6, kNoValueFloat, 6}));
    EXPECT_EQ(ManagementCore::Ints(reopened, "MAN_OP_VEG_UNIQUE_INDEX"), (std::vector<int>{-1, 0, -1}));
    EXPECT_EQ(reopened->GetModified(), 0);

    // A typed depth below the disturbance's smallest is reset to it and kept.
    MessageCapture::asked.clear();
    AttrSetStr(ManagementCore::Param(reopened, "MAN_OP_DEPTH"), "0.5", 2, 0, "");
    OrvixEngineRun(engine);
    ASSERT_FALSE(MessageCapture::asked.empty());
    EXPECT_EQ(MessageCapture::asked[0].text, "MB_VALUE_DATA_OUT_OF_RANGE_RESET")
        << "then the refused value is reported";
    EXPECT_DOUBLE_EQ(ManagementCore::Value(reopened, "MAN_OP_DEPTH", "U_INCH", 2), 1);
    EXPECT_DOUBLE_EQ(ManagementCore::Value(reopened, "MAN_OP_SPEED", "U_MILES_P_HR", 2), 5);
}

}  // namespace
