// Which rows of a management take a typed residue amount, through the edit road on the
// built-in catalog.
#include "science/management/man_res_added.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/api/orvix.h"
#include "tests/science/management/management_core.h"

namespace {

using testenv::ManagementCore;
using testenv::MessageCapture;

// Types amounts into the residue column of a management with five rows, each with an operation of
// a single process, and checks which rows accept them. Row 0 only disturbs the surface and refuses
// amounts, while rows 1 to 4 add, flatten or remove residue or biomass and take them.
struct ResAddedEdits : testenv::ManagementTest {};

TEST_F(ResAddedEdits, ATillageRowTakesOnlyTheNoValueAndResidueRowsTakeAmounts) {
    const std::vector<std::string> kinds = {"OP_PROCESS_DISTURB_SURF", "OP_PROCESS_ADD_OTHER_RES", "OP_PROCESS_FLATTEN_RES",
                                            "OP_PROCESS_REMOVE_RES", "OP_PROCESS_BIOMASS_REMOVAL"};
    std::vector<int> days;
    std::vector<std::string> ops, vegs;
    for (size_t i = 0; i < kinds.size(); ++i) {
        ASSERT_TRUE(catalog.Operation("operations\\op" + std::to_string(i), {kinds[i]}));
        days.push_back(10 + 10 * static_cast<int>(i));
        ops.push_back("operations\\op" + std::to_string(i));
        vegs.push_back("");
    }
    ManagementCore::Rows(management, days, ops, vegs);
    catalog.Run();
    CAttr* added = ManagementCore::Param(management, "RES_ADDED");
    // A refused edit returns -1 and raises a message; even 0 counts as an amount here.
    for (const char* text : {"0", "1500"}) {
        MessageCapture::asked.clear();
        EXPECT_EQ(AttrSetStr(added, text, 0, 0, "U_POUND_P_AC"), -1) << text;
        ASSERT_FALSE(MessageCapture::asked.empty()) << text;
        EXPECT_EQ(MessageCapture::asked[0].text, "MB_CANNOT_EDIT_RES_ADDED") << text;
    }
    // Emptied of the refusal above, so that the loop below reports only messages raised by the no
    // value and by -5, neither of which may raise one.
    MessageCapture::asked.clear();
    EXPECT_EQ(ValResAdded(added, "NaN", 0, 0), 1) << "the no value";
    EXPECT_EQ(AttrSetStr(added, "-5", 0, 0, "U_POUND_P_AC"), 1) << "below 0";
    for (const auto& a : MessageCapture::asked) ADD_FAILURE() << a.text << " " << a.arg1 << " " << a.arg2;
    for (int row = 1; row < 5; ++row) EXPECT_EQ(AttrSetStr(added, "1500", row, 0, "U_POUND_P_AC"), 1) << kinds[row];
    EXPECT_DOUBLE_EQ(added->GetFloat(3, 0, kVariantInterval, "U_POUND_P_AC"), 1500);
}

}  // namespace
