// The strip-cropping set of a slope through the engine on the built-in catalog: the width of
// one set and the sets that fit, the first strip's default management, and the checks of a
// typed set count and of typed widths in feet and in metres.
#include "science/management/strip_sets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/api/orvix.h"
#include "science/common/outputs.h"
#include "tests/science/management/management_core.h"

namespace {

using testenv::ManagementCore;
using testenv::MessageCapture;

struct StripSets : testenv::ManagementTest {
    CFileObj* slope = nullptr;
    CSubObj* set = nullptr;
    void SetUp() override {
        testenv::ManagementTest::SetUp();
        slope = catalog.Slope("hill", {});
        ASSERT_NE(slope, nullptr);
        set = ManagementCore::Param(slope, "SLOPE_MAN_STRIP_BUILD_PTR")->GetObj(0);
        ASSERT_NE(set, nullptr);
    }
    /// The set's rows as a stored set holds them (ft), on a slope of the length (ft).
    void Lay(const std::vector<double>& widths, double length) {
        ManagementCore::Set(slope, "SLOPE_HORIZ", length, "U_FOOT");
        ManagementCore::Param(set, "NUM_MAN_STRIP_BUILD_MANS")->SetDimSize(static_cast<int>(widths.size()));
        for (size_t row = 0; row < widths.size(); ++row)
            ManagementCore::Set(set, "MAN_STRIP_WIDTH_IN_SET", widths[row], "U_FOOT", static_cast<int>(row));
        AnnounceChange(Width());
        catalog.Run();
    }
    CAttr* Width() { return ManagementCore::Param(set, "MAN_STRIP_WIDTH_IN_SET"); }
    double Feet(int row) { return Width()->GetFloat(row, 0, kVariantInterval, "U_FOOT"); }
    double Total() { return ManagementCore::Value(set, "MAN_TOTAL_SET_WIDTH", "U_FOOT"); }
    double Sets() { return ManagementCore::Value(set, "MAN_STRIP_BUILD_NUM_SETS_ON_SLOPE", nullptr); }
};

TEST_F(StripSets, OnlyWholeSetsFitOnTheSlope) {
    const struct {
        std::vector<double> widths;
        double length, total, sets;
    } cases[] = {
        {{10}, 150, 10, 15},
        {{10, 20}, 150, 30, 5},
        {{10, 20}, 155, 30, 5},
        {{0, 0}, 150, 0, 0},  // a set without width fits no whole time
    };
    for (const auto& c : cases) {
        Lay(c.widths, c.length);
        EXPECT_DOUBLE_EQ(Total(), c.total) << c.widths.size() << " rows on " << c.length;
        EXPECT_EQ(Sets(), c.sets) << c.widths.size() << " rows on " << c.length;
    }
}

/// The count is not the user's to edit, so the edit road refuses a typed count before its
/// check; the check is called as the catalog binds it.
TEST_F(StripSets, ACountAboveTheSetsThatFitIsResetToThem) {
    Lay({10, 20}, 150);
    CAttr* sets = ManagementCore::Param(set, "MAN_STRIP_BUILD_NUM_SETS_ON_SLOPE");
    EXPECT_EQ(AttrSetStr(sets, "4", 0, 0, ""), -1) << "not user-editable";
    for (const auto& asked : MessageCapture::asked)
        EXPECT_NE(asked.text, "MB_VALUE_DATA_OUT_OF_RANGE_RESET") << "refused before its check";
    MessageCapture::asked.clear();
    for (const char* accepted : {"5", "3", "NaN", " 2 sets"})
        EXPECT_EQ(ValidateManStripNumSetsOnSlope(sets, accepted, 0, 0), 1) << accepted;
    EXPECT_TRUE(MessageCapture::asked.empty());
    EXPECT_EQ(ValidateManStripNumSetsOnSlope(sets, "6", 0, 0), 0);
    ASSERT_EQ(MessageCapture::asked.size(), 1u);
    EXPECT_EQ(MessageCapture::asked[0].text, "MB_VALUE_DATA_OUT_OF_RANGE_RESET");
    EXPECT_EQ(MessageCapture::asked[0].arg2, "5");
    EXPECT_EQ(Sets(), 5);

    Lay({0, 0}, 150);
    EXPECT_EQ(ValidateManStripNumSetsOnSlope(sets, "1", 0, 0), 0) << "no width: no set fits";
    EXPECT_EQ(Sets(), 0);
}

TEST_F(StripSets, AWidthThatMakesTheSetTooLongIsResetToTheLongestSet) {
    // 5 sets on 150 ft: a set may be 30 ft long, 20 ft of it in row 1; 25 ft is 7.62 m.
    const struct {
        const char* unit;
        const char* tooLong;
        const char* fits;
    } shown[] = {{"U_FOOT", "25", "5"}, {"U_METER", "7.62", "1.524"}};
    for (const auto& c : shown) {
        Lay({10, 20}, 150);
        ASSERT_EQ(Sets(), 5);
        MessageCapture::asked.clear();
        EXPECT_EQ(AttrSetStr(Width(), c.tooLong, 0, 0, c.unit), -1) << c.unit;
        ASSERT_FALSE(MessageCapture::asked.empty()) << c.unit;
        EXPECT_EQ(MessageCapture::asked[0].text, "MB_VALUE_DATA_OUT_OF_RANGE_RESET");
        EXPECT_EQ(MessageCapture::asked[0].arg2, " 30.00") << c.unit << ": the limit in feet";
        EXPECT_NEAR(Feet(0), 10, 1e-9) << c.unit;
        EXPECT_EQ(AttrSetStr(Width(), c.fits, 0, 0, c.unit), 1) << c.unit;
        EXPECT_NEAR(Feet(0), 5, 1e-9) << c.unit;
    }

    // Rows that alone pass the limit (a count stored from a longer slope) leave the row no
    // width, never a negative one.
    Lay({10, 20}, 150);
    ManagementCore::Set(slope, "SLOPE_HORIZ", 75, "U_FOOT");
    MessageCapture::asked.clear();
    EXPECT_EQ(ValidateManStripWidthInSet(Width(), "5", 0, 0), 0) << "75 / 5 sets leave 15 ft a set";
    ASSERT_FALSE(MessageCapture::asked.empty());
    EXPECT_EQ(MessageCapture::asked[0].arg2, " 15.00");
    EXPECT_EQ(Feet(0), 0);

    // Without a whole set on the slope there is no length to keep.
    Lay({0, 0}, 150);
    EXPECT_EQ(AttrSetStr(Width(), "200", 0, 0, "U_FOOT"), 1);
}

TEST_F(StripSets, TheFirstStripTakesTheSlopesBaseManagementUntilOneIsChosen) {
    catalog.File("managements\\base");
    catalog.File("managements\\other");
    ManagementCore::Param(slope, "MAN_BASE_PTR")->SetCustom(true);
    ManagementCore::Param(slope, "MAN_BASE_PTR")->SetStr("managements\\base", 0, 0, kVariantInterval, nullptr);
    Lay({10, 20}, 150);
    CAttr* managements = ManagementCore::Param(set, "MAN_STRIP_BUILD_MAN_PTR");
    catalog.Run();
    EXPECT_EQ(ManagementCore::Texts(set, "MAN_STRIP_BUILD_MAN_PTR"),
              (std::vector<std::string>{"managements\\base", "#ENTRY_NONE"}));
    ASSERT_EQ(AttrSetStr(managements, "managements\\other", 0, 0, ""), 1);
    ManagementCore::Param(slope, "MAN_BASE_PTR")->SetStr("managements\\base", 0, 0, kVariantInterval, nullptr);
    catalog.Run();
    EXPECT_EQ(managements->GetStr(0), "managements\\other") << "a chosen management stays";
}

}  // namespace
