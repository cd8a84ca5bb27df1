// The clean-up of a loaded management: missing operations reported and removed, added
// residue by its residue's choice, depths and speeds fitted to the rows' operations, the
// retardance-class column fitted to the rows, and the vegetation indexes of early versions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/util/text_helpers.h"
#include "tests/science/management/management_core.h"

namespace {

using testenv::Column;
using testenv::ManagementCore;
using testenv::MessageCapture;
using Texts = std::vector<std::string>;

// Stores managements with deliberate faults and checks what their clean-up makes of them on
// opening. The fixture first puts the operations in the catalog; each test then writes its rows as
// columns of text, which become a stored record of a chosen science version. Opening that record
// runs the repairs, so the tests call no repair themselves and only read the columns, the modified
// mark and the captured messages afterwards. The science version matters, as the vegetation
// indexes are checked only in records before 20160629, and kCurrent lies after that.
constexpr int kCurrent = 20200101;
// In a number column this text loads as the no value, kNoValueFloat.
const std::string kNaN = "NaN";

struct ManagementCleanup : ::testing::Test {
    ManagementCore catalog;
    // The operations must exist before a test opens its management, because the clean-up looks
    // them up while loading. The depth 7 and the speeds 5 and 6 are the values that repaired rows
    // are expected to take over.
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        CFileObj* plow = catalog.Operation("operations\\plow", {"OP_PROCESS_DISTURB_SURF"});
        CFileObj* twice =
            catalog.Operation("operations\\twice", {"OP_PROCESS_DISTURB_SURF", "OP_PROCESS_DISTURB_SURF"});
        ASSERT_TRUE(plow && twice);
        ASSERT_TRUE(catalog.Operation("operations\\spray", {"OP_PROCESS_ADD_PESTICIDE"}));
        ASSERT_TRUE(catalog.Operation("operations\\plant", {"OP_PROCESS_BEGIN_GROWTH"}));
        ASSERT_TRUE(catalog.Operation("operations\\manure", {"OP_PROCESS_ADD_OTHER_RES"}));
        ManagementCore::Set(ManagementCore::Process(plow, 0), "OP_INCORP_DEPTH", 7, "U_INCH");
        ManagementCore::Set(plow, "OP_SPEED", 5, "U_MILES_P_HR");
        ManagementCore::Set(twice, "OP_SPEED", 6, "U_MILES_P_HR");
        // Drops whatever was asked while the operations were made, so a test sees only the
        // messages of its own management.
        MessageCapture::asked.clear();
    }
    // The number of dates becomes the row dimension of the record, so it has to match the length
    // of the columns beside it. Dates(3) gives days 10, 20 and 30.
    static Column Dates(int count) {
        Column dates{"Dte", "OP_DATE", {}, "U_DAYS"};
        for (int i = 0; i < count; ++i) dates.items.push_back(std::to_string(10 * (i + 1)));
        return dates;
    }
    static Column Operations(const Texts& names) {
        Column column{"ObR", "OP_PTR", {}};
        for (const std::string& name : names) column.items.push_back("operations\\" + name);
        return column;
    }
};

// Rows two and three name operations that do not exist. Once the first is removed the second
// slides into its place, so both are reported in row 2, and the check must look at the same
// position again after a removal or it would skip one.
TEST_F(ManagementCleanup, TwoConsecutiveMissingOperationsAreReportedWithTheirRowsAndRemoved) {
    CFileObj* management = catalog.Management(
        "gaps", kCurrent,
        {Dates(4),
         {"ObR", "OP_PTR", {"operations\\plow", "nowhere\\gone", "nowhere\\lost", "operations\\spray"}}});
    ASSERT_NE(management, nullptr);
    EXPECT_EQ(ManagementCore::Texts(management, "OP_PTR"), (Texts{"operations\\plow", "operations\\spray"}));
    // The dates 20 and 30 leave with their rows; a date column left at its old length would put
    // spray on day 20.
    EXPECT_EQ(ManagementCore::Ints(management, "OP_DATE"), (std::vector<int>{10, 40}));
    std::vector<std::string> reported;
    // Other messages may be captured too, so only those about a missing operation are collected.
    for (const MessageCapture::Asked& asked : MessageCapture::asked)
        if (asked.text == "MB_NO_OP_FILE") reported.push_back(asked.arg1 + "|" + asked.arg2);
    const std::string file = CSubObj::GetFilename(management);
    EXPECT_EQ(reported, (Texts{"nowhere\\gone\n\nin row 2|" + file, "nowhere\\lost\n\nin row 2|" + file}))
        << "the second row moved up into the first one's place";
}

TEST_F(ManagementCleanup, DepthsAndSpeedsFollowTheRowsOperations) {
    struct Case {
        const char* operation;
        std::string depth, speed;     // stored
        double keptDepth, keptSpeed;  // after the clean-up
    };
    // Depth and speed are repaired differently. A missing speed is filled from the operation, but
    // a missing depth stays missing; only a depth out of range is replaced, as 80 becomes 7.
    const Case cases[] = {
        {"twice", "4", kNaN, kNoValueFloat, 6},  // two disturbances: no depth, the operation's speed
        {"plow", "80", "4", 7, 4},               // out of range: the first disturbance's depth
        {"plow", kNaN, "30", kNoValueFloat, 5},  // no depth stays, a speed out of range is replaced
        {"plow", "2", kNaN, 2, 5},               // no speed: the operation's
        {"spray", "3", "3", kNoValueFloat, kNoValueFloat},  // no disturbance: neither
    };
    Column operations{"ObR", "OP_PTR", {}}, depths{"Flt", "MAN_OP_DEPTH", {}, "U_INCH"},
        speeds{"Flt", "MAN_OP_SPEED", {}, "U_MILES_P_HR"};
    for (const Case& c : cases) {
        operations.items.push_back(std::string("operations\\") + c.operation);
        depths.items.push_back(c.depth);
        speeds.items.push_back(c.speed);
    }
    CFileObj* management = catalog.Management("fitted", kCurrent, {Dates(5), operations, depths, speeds});
    ASSERT_NE(management, nullptr);
    const std::vector<double> depth = ManagementCore::Values(management, "MAN_OP_DEPTH", "U_INCH");
    const std::vector<double> speed = ManagementCore::Values(management, "MAN_OP_SPEED", "U_MILES_P_HR");
    // The sizes are asserted first because the loop below indexes both lists up to the last case.
    ASSERT_EQ(depth.size(), 5u);
    ASSERT_EQ(speed.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_DOUBLE_EQ(depth[i], cases[i].keptDepth) << "row " << i;
        EXPECT_DOUBLE_EQ(speed[i], cases[i].keptSpeed) << "row " << i;
    }
    EXPECT_EQ(management->GetModified(), 0) << "the repairs mark nothing modified";
    EXPECT_TRUE(MessageCapture::asked.empty());
}

// The first row adds residue but names none, and it stands before the two rows that need repair.
// Straw is given by cover, so its row loses the mass of 500, and the plow row's depth of 80
// becomes 7. If the repairs ended at the first row, both would keep their stored values.
TEST_F(ManagementCleanup, ARowAddingResidueWithoutItsResidueNoLongerStopsTheLaterRepairs) {
    CFileObj* byCover = catalog.File("residues\\straw");
    ASSERT_NE(byCover, nullptr);
    // The choice belongs to the residue, not to the row, and must be set before the management is
    // opened.
    ManagementCore::Param(byCover, "RES_MASS_COVER_CHOICE")
        ->SetStr("RES_MASS_COVER_CHOICE_BY_COVER", 0, 0, kVariantInterval, nullptr);
    CFileObj* management = catalog.Management("residue", kCurrent,
                                              {Dates(3),
                                               Operations({"manure", "manure", "plow"}),
                                               {"ObR", "EXT_RES_PTR", {"", "residues\\straw", ""}},
                                               {"Flt", "RES_ADDED", {"500", "500", "0"}, "U_POUND_P_AC"},
                                               {"Flt", "MAN_OP_DEPTH", {"3", "3", "80"}, "U_INCH"}});
    ASSERT_NE(management, nullptr);
    const std::vector<double> added = ManagementCore::Values(management, "RES_ADDED", "U_POUND_P_AC");
    ASSERT_EQ(added.size(), 3u);
    EXPECT_DOUBLE_EQ(added[0], 500) << "no residue: left";
    EXPECT_DOUBLE_EQ(added[1], kNoValueFloat) << "given by cover: no mass";
    EXPECT_DOUBLE_EQ(ManagementCore::Value(management, "MAN_OP_DEPTH", "U_INCH", 2), 7)
        << "repaired all the same";
}

TEST_F(ManagementCleanup, TheRetardanceColumnIsFittedFromOneSharedSearchPosition) {
    // Two classes are stored for four rows, so the column is shorter than the management. The two
    // planting rows both receive MOD_RETARD, HIGH_RETARD is not used, and the rows that plant
    // nothing get an empty text.
    CFileObj* management =
        catalog.Management("classes", kCurrent,
                           {Dates(4),
                            Operations({"spray", "plant", "plant", "plow"}),
                            {"Lst", "MAN_OP_VEG_RETARD_CLASS", {"MOD_RETARD", "HIGH_RETARD"}}});
    ASSERT_NE(management, nullptr);
    EXPECT_EQ(ManagementCore::Texts(management, "MAN_OP_VEG_RETARD_CLASS"),
              (Texts{"", "MOD_RETARD", "MOD_RETARD", ""}))
        << "the position stays on the first class it finds";
}

TEST_F(ManagementCleanup, OnlyManagementsBefore20160629HaveTheirVegetationIndexesChecked) {
    ASSERT_NE(catalog.Vegetation("corn", 56, 200), nullptr);
    // The two versions lie on either side of the limit, one day apart, with the same rows in both.
    for (const int version : {20160628, 20160629}) {
        // Each version needs its own name, or the second record would share the file name of the
        // first.
        const std::string name = "v" + std::to_string(version);
        CFileObj* management =
            catalog.Management(name, version,
                               {Dates(3),
                                Operations({"plant", "spray", "plant"}),
                                {"ObR", "VEG_PTR", {"vegetations\\corn", "", "vegetations\\corn"}},
                                {"Flt", "MAN_OP_VEG_UNIQUE_INDEX", {"-1", "-1", "-1"}, "U_NONE"}});
        ASSERT_NE(management, nullptr);
        const std::vector<int> indexes = ManagementCore::Ints(management, "MAN_OP_VEG_UNIQUE_INDEX");
        if (version == 20160628) {
            // Both planting rows name the same vegetation and still get different indexes, 0 and
            // 1, so the index counts plantings and not distinct vegetations. The spray row keeps
            // -1, and the largest index is stored as 1.
            EXPECT_EQ(indexes, (std::vector<int>{0, -1, 1}));
            EXPECT_EQ(ManagementCore::Ints(management, "MAN_OP_VEG_MAX_INDEX"), std::vector<int>{1});
        } else {
            EXPECT_EQ(indexes, (std::vector<int>{-1, -1, -1}));
        }
    }
}

}  // namespace
