// Retardance class indexes, dates made ascending by whole years and the unique vegetation
// index of management rows.
#include "science/common/veg_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/science/management/management_core.h"
#include "science/vegetation/veg_helpers.h"

namespace {

using testenv::ManagementCore;

// Checks the retardance keys on their own, then the date and index functions on a management made
// in a catalog. The fixture creates the vegetation and the management, its helpers write the rows,
// the function under test changes them in place, and the attributes are read back as whole lists.
// Indexes goes through Days first, so the number of rows is set before vegetations and indexes are
// written. Rows are judged by position, so their order matters in each case.
TEST(RetardClasses, KeysMapToTheirIndexesExactly) {
    const char* keys[] = {"NO_RETARD",       "LOW_RETARD",  "MOD_LOW_RETARD",   "MOD_RETARD",
                          "MOD_HIGH_RETARD", "HIGH_RETARD", "VERY_HIGH_RETARD", "EXTREME_RETARD"};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(RetardClassIndex(keys[i]), i);
        EXPECT_STREQ(RetardClassKey(i), keys[i]);
    }
    // Another case or an empty key gives 0, the same as NO_RETARD, so the index alone does not
    // tell an unknown key from that class.
    EXPECT_EQ(RetardClassIndex("mod_retard"), 0);
    EXPECT_EQ(RetardClassIndex(""), 0);
}

struct VegRows : ::testing::Test {
    ManagementCore catalog;
    CFileObj* management = nullptr;
    // A failed assertion here keeps the test body from running, so the tests can use the
    // management without checking it.
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        // The rows refer to this vegetation by its path, vegetations\corn.
        ASSERT_NE(catalog.Vegetation("corn", 56, 200), nullptr);
        management = catalog.File("managements\\rows");
        ASSERT_NE(management, nullptr);
    }
    CAttr* Param(const char* name) { return ManagementCore::Param(management, name); }
    // Sizing comes before writing, so a case shorter than the one before it leaves no old rows
    // behind.
    void Days(const std::vector<int>& days) {
        Param("OP_DATE")->SetDimSize(static_cast<int>(days.size()));
        for (size_t i = 0; i < days.size(); ++i)
            CAttr::SetIntAt(Param("OP_DATE"), days[i], static_cast<int>(i), 0);
    }
    void Indexes(const std::vector<std::string>& vegetations, const std::vector<int>& indexes, int maximum) {
        // Only the number of dates matters here; every row gets day 1.
        Days(std::vector<int>(vegetations.size(), 1));
        for (size_t i = 0; i < vegetations.size(); ++i) {
            Param("VEG_PTR")->SetStr(vegetations[i].c_str(), static_cast<int>(i), 0, kVariantInterval,
                                     nullptr);
            Param("MAN_OP_VEG_UNIQUE_INDEX")
                ->SetFloat(indexes[i], static_cast<int>(i), 0, kVariantInterval, "U_NONE");
        }
        Param("MAN_OP_VEG_MAX_INDEX")->SetFloat(maximum, 0, 0, kVariantInterval, "U_NONE");
    }
};

// In the first case 20 becomes 20 + 365 = 385 and 45 becomes 410. In the second, 200 is later than
// the original 50 but not than the moved 415, so it moves to 565 as well. Equal dates stay.
TEST_F(VegRows, DatesBeforeTheirPredecessorMoveOnByWholeYears) {
    struct Case {
        std::vector<int> days, ascending;
    };
    const Case cases[] = {
        {{300, 20, 45}, {300, 385, 410}}, {{100, 50, 200}, {100, 415, 565}}, {{5, 5, 6}, {5, 5, 6}}};
    for (const Case& c : cases) {
        Days(c.days);
        DateListMakeAscending(Param("OP_DATE"));
        EXPECT_EQ(ManagementCore::Ints(management, "OP_DATE"), c.ascending);
    }
}

TEST_F(VegRows, TheIndexFixGivesRepeatedAndMissingIndexesNewOnes) {
    const std::string corn = "vegetations\\corn";
    // The first 3 stays, its repeat becomes 4 and the missing index 5. The row without a
    // vegetation loses its 2 and gets -1.
    Indexes({corn, corn, corn, ""}, {3, 3, -1, 2}, 3);
    EXPECT_EQ(ManOpVegUniqueIndexFix(Param("MAN_OP_VEG_UNIQUE_INDEX"), Param("VEG_PTR"),
                                     Param("MAN_OP_VEG_MAX_INDEX")),
              1);
    EXPECT_EQ(ManagementCore::Ints(management, "MAN_OP_VEG_UNIQUE_INDEX"), (std::vector<int>{3, 4, 5, -1}));
    EXPECT_EQ(ManagementCore::Ints(management, "MAN_OP_VEG_MAX_INDEX"), std::vector<int>{5});
    EXPECT_TRUE(Param("MAN_OP_VEG_UNIQUE_INDEX")->IsCustom());
}

TEST_F(VegRows, TheIndexFixCountsOnFromTheLargestIndexInUse) {
    const std::string corn = "vegetations\\corn";
    // In the first case, counting on from the stored 3 would give the last row 4 again, so it gets
    // 5. In the second, the largest index is 2: the repeat gets 3, the missing one 4, and the
    // later 1 stays because it is unique.
    const struct {
        std::vector<std::string> vegetations;
        std::vector<int> indexes;
        int storedMax;
        int result;
        std::vector<int> fixed;
        int maximum;
    } cases[] = {
        {{corn, corn, corn}, {4, 3, 3}, 3, 1, {4, 3, 5}, 5},  // not 4 twice
        {{corn, corn, corn, corn}, {2, 2, -1, 1}, 0, 1, {2, 3, 4, 1}, 4},  // rows above the stored maximum
    };
    for (const auto& c : cases) {
        // The cases share one management, so each overwrites the rows and the maximum of the one
        // before.
        Indexes(c.vegetations, c.indexes, c.storedMax);
        EXPECT_EQ(ManOpVegUniqueIndexFix(Param("MAN_OP_VEG_UNIQUE_INDEX"), Param("VEG_PTR"),
                                         Param("MAN_OP_VEG_MAX_INDEX")),
                  c.result);
        EXPECT_EQ(ManagementCore::Ints(management, "MAN_OP_VEG_UNIQUE_INDEX"), c.fixed);
        EXPECT_EQ(ManagementCore::Ints(management, "MAN_OP_VEG_MAX_INDEX"), std::vector<int>{c.maximum})
            << "the maximum reached is stored";
    }
}

TEST_F(VegRows, TheIndexCheckNumbersFromTheLargestIndexOfTheRows) {
    const std::string corn = "vegetations\\corn";
    struct Case {
        std::vector<std::string> vegetations;
        std::vector<int> indexes;
        int storedMax;
        std::vector<int> checked;
        int maximum;
    };
    // With no index in use, numbering starts at 0 and passes over the row without a vegetation. In
    // the second case the stored maximum drops from 9 to 5, while in the third it stays 7 although
    // the largest index is 1.
    const Case cases[] = {
        {{corn, "", corn, corn}, {-1, -1, -1, -1}, -1, {0, -1, 1, 2}, 2},  // all unnumbered
        {{corn, corn, corn}, {4, 2, 4}, 9, {4, 2, 5}, 5},  // a duplicate: max + 1, not the stored max
        {{corn, corn}, {0, 1}, 7, {0, 1}, 7},              // nothing to fix: nothing written
    };
    for (const Case& c : cases) {
        Indexes(c.vegetations, c.indexes, c.storedMax);
        // Takes the management itself instead of its three attributes, and gives no result to
        // check here.
        ManOpVegIndexCheck(management);
        EXPECT_EQ(ManagementCore::Ints(management, "MAN_OP_VEG_UNIQUE_INDEX"), c.checked);
        EXPECT_EQ(ManagementCore::Ints(management, "MAN_OP_VEG_MAX_INDEX"), std::vector<int>{c.maximum});
    }
}

}  // namespace
