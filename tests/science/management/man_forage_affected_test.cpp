// The affected-forage portions typed on a management's row and on an operation's removal
// process, through the edit road in percent and in fractions.
#include "science/management/operation.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "framework/api/orvix.h"
#include "science/common/outputs.h"
#include "tests/science/management/management_core.h"

namespace {

using testenv::ManagementCore;
using testenv::MessageCapture;

// Types three portions that share out the affected biomass, to surface residue, to standing
// residue and to outside the field, and checks that together they cannot exceed the whole. The
// same sequence runs on a management row and on an operation's removal process, each in percent
// and in fractions. Each pass builds on the values typed just before, so the order of the entries
// matters.
struct ForageAffected : testenv::ManagementTest {};

TEST_F(ForageAffected, ThePortionsNeverSendMoreThanAllOfTheAffectedBiomass) {
    CFileObj* graze = catalog.Operation("operations\\graze", {"OP_PROCESS_NEW_BIOMASS_REMOVAL"});
    ASSERT_NE(graze, nullptr);
    catalog.Run();
    // The portions must be listed as surface, standing, external, because the loop picks them by
    // position.
    struct Holder {
        const char* what;
        CSubObj* object;
        std::vector<const char*> portions;
    };
    const Holder holders[] = {
        {"the management row", management,
         {"MAN_OP_VEG_NEW_BIOMASS_PORTION_AFFECTED_TO_SURF_RES", "MAN_OP_VEG_NEW_BIOMASS_PORTION_AFFECTED_TO_STAND_RES",
          "MAN_OP_VEG_NEW_BIOMASS_REM_PORTION_AFFECTED_TO_EXTERNAL"}},
        {"the removal process", ManagementCore::Process(graze, 0),
         {"OP_BIOMASS_NEW_REM_PORTION_AFFECTED_TO_SURF_RES", "OP_BIOMASS_NEW_REM_PORTION_AFFECTED_TO_STAND_RES",
          "OP_BIOMASS_NEW_REM_PORTION_AFFECTED_TO_EXTERNAL"}},
    };
    // The same portions typed as shown in percent and as shown in fractions.
    const std::pair<const char*, std::vector<const char*>> shown[] = {{"U_PERCENT", {"30", "50", "30", "15"}},
                                                                     {"U_FRACTION", {"0.3", "0.5", "0.3", "0.15"}}};
    for (const Holder& holder : holders) {
        ASSERT_NE(holder.object, nullptr) << holder.what;
        for (const auto& [unit, texts] : shown) {
            CAttr* surface = ManagementCore::Param(holder.object, holder.portions[0]);
            CAttr* standing = ManagementCore::Param(holder.object, holder.portions[1]);
            CAttr* external = ManagementCore::Param(holder.object, holder.portions[2]);
            // The external portion goes back to 0 first, so the second unit does not start with
            // the 15 percent left by the first.
            ASSERT_GE(AttrSetStr(external, "0", 0, 0, unit), 0) << holder.what << " " << unit;
            ASSERT_GE(AttrSetStr(surface, texts[0], 0, 0, unit), 0) << holder.what << " " << unit;
            ASSERT_GE(AttrSetStr(standing, texts[1], 0, 0, unit), 0) << holder.what << " " << unit;
            // Cleared so that the first captured message belongs to the entry that follows.
            MessageCapture::asked.clear();
            // Surface and standing take 30 + 50 = 80 percent, so 30 more is refused with -1. The
            // refusal still changes the value, which becomes the remaining 20 and not the earlier
            // 0.
            EXPECT_EQ(AttrSetStr(external, texts[2], 0, 0, unit), -1) << holder.what << " " << unit << ": 0.3 of 0.2 left";
            ASSERT_FALSE(MessageCapture::asked.empty());
            EXPECT_EQ(MessageCapture::asked[0].text, "MB_BAD_FORAGE_AFFECTED_VAL") << "then the edit road's refusal";
            EXPECT_NEAR(external->GetFloat(0, 0, kVariantInterval, "U_PERCENT"), 20, 1e-9)
                << holder.what << " " << unit << ": set to the room left";
            // The external portion's own 20 does not count against its new value: 15 fits in the
            // room of 20, and the total drops to 95.
            EXPECT_EQ(AttrSetStr(external, texts[3], 0, 0, unit), 1) << holder.what << " " << unit;
            EXPECT_NEAR(external->GetFloat(0, 0, kVariantInterval, "U_PERCENT"), 15, 1e-9) << holder.what << " " << unit;
        }
    }
}

}  // namespace
