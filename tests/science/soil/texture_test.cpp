// The soil texture: the class rules with the sand corner of our own, a class for every
// point of the triangle, the class table, and the fractions interlock through the edit
// road: which fraction absorbs a change, the class and subclasses that follow, the
// subclass validations and the messages that switch automatic update off.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/science/soil/soil_core.h"

namespace {

using testenv::MessageCapture;
using testenv::SoilCore;

// The class comes from the sand share before the rest of the triangle is asked. A change to the
// standard triangle would fail here first, on points such as 85/0/15, which it calls sandy loam.
TEST(TextureClasses, TheSandCornerIsSandFromEightyFivePercent) {
    // The standard triangle calls 85/10/5, 86/8/6 and 88/2/10 loamy sand and 85/0/15 sandy
    // loam; our rule keeps every soil of 85 % sand or more sand.
    const SoilFractions sand[] = {{85, 10, 5}, {86, 8, 6}, {88, 2, 10}, {85, 0, 15}, {100, 0, 0}};
    for (const SoilFractions& f : sand)
        EXPECT_EQ(TextureClassOf(f), "TEXTURE_SAND") << f.sand << "/" << f.clay;
    // At 84.9 % sand, a tenth below the limit, the sand rule must no longer apply; the three
    // values still add up to 100.
    EXPECT_EQ(TextureClassOf({84.9, 10, 5.1}), "TEXTURE_LOAMY_SAND");
}

TEST(TextureClasses, EveryPointOfATenthPercentGridHasAClass) {
    // Whole tenths are counted and divided only when used, so no rounding error builds up along
    // the loops. Silt is the remainder: sand 333 and clay 250 give 33.3/41.7/25.0. That makes
    // 501,501 points, edges and corners included.
    for (int sand = 0; sand <= 1000; ++sand)
        for (int clay = 0; clay <= 1000 - sand; ++clay) {
            const SoilFractions f{sand / 10.0, (1000 - sand - clay) / 10.0, clay / 10.0};
            // ASSERT ends the test at the first point without a class, so a gap in the rules
            // prints one point and not thousands.
            ASSERT_FALSE(TextureClassOf(f).empty()) << f.sand << "/" << f.silt << "/" << f.clay;
        }
}

TEST(TextureClasses, EachClassOfTheTableHoldsItsRepresentativeFractions) {
    const char* names[] = {"TEXTURE_CLAY",
                           "TEXTURE_CLAY_LOAM",
                           "TEXTURE_LOAM",
                           "TEXTURE_LOAMY_SAND",
                           "TEXTURE_SAND",
                           "TEXTURE_SANDY_CLAY",
                           "TEXTURE_SANDY_CLAY_LOAM",
                           "TEXTURE_SANDY_LOAM",
                           "TEXTURE_SILT",
                           "TEXTURE_SILT_LOAM",
                           "TEXTURE_SILTY_CLAY",
                           "TEXTURE_SILTY_CLAY_LOAM"};
    for (const char* name : names) {
        // Cleared for each name, so that fractions left from the previous class cannot satisfy the
        // sum.
        SoilFractions f{};
        ASSERT_TRUE(TextureClassFractions(name, f)) << name;
        EXPECT_DOUBLE_EQ(f.sand + f.silt + f.clay, 100) << name;
    }
    // The odd values 1, 2, 3 show that a refused name leaves the caller's sand as it was.
    SoilFractions f{1, 2, 3};
    EXPECT_FALSE(TextureClassFractions("TEXTURE_UNKNOWN", f));
    EXPECT_DOUBLE_EQ(f.sand, 1);
}

struct TextureEdits : ::testing::Test {
    SoilCore catalog;
    CFileObj* soil = nullptr;
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        soil = catalog.Soil("loam");
        ASSERT_NE(soil, nullptr);
        SoilCore::Texture(soil, 41, 41, 18, 5, 36);
        SoilCore::PutStr(soil, "VERY_FINE_SAND_METHOD", "VERY_FINE_SAND_METHOD_SEY_BY_USER");
        // The remembered fraction lives in a state shared by all tests of the process, so without
        // the reset an earlier test's edit would decide which fraction gives way here.
        SoilState::Get().Reset();
        // The message list is static too. Tests that expect it empty or read its first entry need
        // it cleared after the setup.
        MessageCapture::asked.clear();
    }
    // The tolerance of 0.01 lets callers give rounded figures, such as 36.36 for 400/11.
    void ExpectFractions(double sand, double silt, double clay, const char* what) {
        EXPECT_NEAR(SoilCore::Value(soil, "SAND"), sand, 0.01) << what;
        EXPECT_NEAR(SoilCore::Value(soil, "SILT"), silt, 0.01) << what;
        EXPECT_NEAR(SoilCore::Value(soil, "CLAY"), clay, 0.01) << what;
    }
};

TEST_F(TextureEdits, TheRememberedFractionAbsorbsTheNextChange) {
    // Clay rises by 10 from 41/41/18; sand is held and silt gives up the 10, from 41 to 31.
    ASSERT_EQ(SoilCore::Edit(soil, "CLAY", "28"), 1);
    ExpectFractions(41, 31, 28, "clay 28 from the defaults");
    EXPECT_EQ(SoilCore::Str(soil, "TEXTURE_NAME"), "TEXTURE_CLAY_LOAM");
    EXPECT_EQ(SoilState::Get().RememberedFraction(), "CLAY");
    // Clay is now both the edited and the remembered fraction, so neither of the others is held.
    // They shrink in proportion to fill 100 - 36 = 64 where they filled 72: sand about 36.44, silt
    // about 27.56.
    ASSERT_EQ(SoilCore::Edit(soil, "CLAY", "36"), 1);
    ExpectFractions(41 * 64.0 / 72, 31 * 64.0 / 72, 36, "clay again: sand and silt share the rest");

    struct Case {
        const char* sand;
        double wantSilt, wantClay;
    };
    // With silt remembered at 50, a sand edit is taken from clay first. Sand 45 leaves clay 5;
    // sand 60 would need clay -10, so clay stops at 0 and silt drops to 40.
    for (const Case& c : {Case{"45", 50, 5}, Case{"60", 40, 0}}) {
        SoilCore::Texture(soil, 41, 41, 18, 5, 36);
        SoilState::Get().Reset();
        ASSERT_EQ(SoilCore::Edit(soil, "SILT", "50"), 1);
        ExpectFractions(41, 50, 9, "silt 50");
        EXPECT_EQ(SoilState::Get().RememberedFraction(), "SILT");
        ASSERT_EQ(SoilCore::Edit(soil, "SAND", c.sand), 1);
        ExpectFractions(std::stod(c.sand), c.wantSilt, c.wantClay, c.sand);
    }
}

TEST_F(TextureEdits, AnEnteredClassSetsItsFractionsAndSubclasses) {
    ASSERT_EQ(SoilCore::Edit(soil, "TEXTURE_NAME", "TEXTURE_SANDY_LOAM", ""), 1);
    ExpectFractions(65, 25, 10, "sandy loam");
    // The two subclasses add up to the new sand: 21.905 + 43.095 = 65.
    EXPECT_NEAR(SoilCore::Value(soil, "VERY_FINE_SAND"), 21.905, 0.001);
    EXPECT_NEAR(SoilCore::Value(soil, "SAND_GT100"), 43.095, 0.001);
    EXPECT_FALSE(SoilCore::Param(soil, "CLAY")->IsCustom());
    EXPECT_TRUE(SoilCore::Param(soil, "SAND")->IsCustom());
    EXPECT_EQ(SoilState::Get().RememberedFraction(), "SAND");
}

TEST_F(TextureEdits, SubclassEditsKeepTheSandWhole) {
    SoilCore::Texture(soil, 40, 40, 20, 5, 20);
    // The coarser sand becomes 40 - 30 = 10, and silt with very fine sand becomes 40 + 30 = 70.
    ASSERT_EQ(SoilCore::Edit(soil, "VERY_FINE_SAND", "30"), 1);
    EXPECT_NEAR(SoilCore::Value(soil, "SAND_GT100"), 10, 1e-9);
    EXPECT_NEAR(SoilCore::Value(soil, "VERY_FINE_SAND_HAND"), 30, 1e-9);
    EXPECT_NEAR(SoilCore::Value(soil, "SILT_VFS"), 70, 1e-9);

    SoilCore::Texture(soil, 40, 40, 20, 15, 20);
    // Under the calculated method the value derived from the entry could be overwritten again, so
    // the interlock has to switch the method back to the user's.
    SoilCore::PutStr(soil, "VERY_FINE_SAND_METHOD", "VERY_FINE_SAND_METHOD_CALC");
    CAttr* coarse = SoilCore::Param(soil, "SAND_GT100");
    coarse->SetFloat(30, 0, 0, kVariantInterval, "U_PERCENT");
    coarse->SetCustom(true);
    // SetFloat does not take the edit road, so the test marks the value custom and calls the
    // interlock itself. Very fine sand becomes 40 - 30 = 10.
    InterlockSoilFractions(coarse, soil);
    EXPECT_NEAR(SoilCore::Value(soil, "VERY_FINE_SAND"), 10, 1e-9);
    EXPECT_NEAR(SoilCore::Value(soil, "SAND_GT100"), 30, 1e-9) << "not recomputed by the method";
    EXPECT_NEAR(SoilCore::Value(soil, "SAND_GT100_HAND"), 30, 1e-9);
    EXPECT_EQ(SoilCore::Str(soil, "VERY_FINE_SAND_METHOD"), "VERY_FINE_SAND_METHOD_SEY_BY_USER");

    // These fractions add up to 110, and the interlock scales each by 100/110 even though it is
    // called for a subclass: 40 becomes 36.36 and 30 becomes 27.27.
    SoilCore::Texture(soil, 40, 40, 30, 5, 35);
    SoilCore::Param(soil, "VERY_FINE_SAND")->SetCustom(true);
    InterlockSoilFractions(SoilCore::Param(soil, "VERY_FINE_SAND"), soil);
    ExpectFractions(36.36, 36.36, 27.27, "40/40/30 scaled");
}

TEST_F(TextureEdits, ASubclassAboveTheSandIsRefusedAndSetToTheSand) {
    SoilCore::Put(soil, "SAND", 40.5);
    CAttr* vfs = SoilCore::Param(soil, "VERY_FINE_SAND");
    // A small excess over the sand of 40.5 passes: 40.9 is accepted without a message, while 41 is
    // refused and the stored value set to 40.5.
    EXPECT_EQ(ValidateVeryFineSand(vfs, "40.9", 0, 2), 1);
    EXPECT_TRUE(MessageCapture::asked.empty());
    EXPECT_EQ(ValidateVeryFineSand(vfs, "41", 0, 2), 0);
    // ASSERT, because the next lines index the first message and an empty list would be read out
    // of bounds.
    ASSERT_FALSE(MessageCapture::asked.empty());
    EXPECT_EQ(MessageCapture::asked[0].text, "MB_VALUE_DATA_OUT_OF_RANGE_RESET");
    EXPECT_EQ(MessageCapture::asked[0].arg2, " 40.50");
    EXPECT_NEAR(SoilCore::Value(soil, "VERY_FINE_SAND"), 40.5, 0.01);
    EXPECT_EQ(SoilState::Get().RememberedFraction(), "SAND") << "validations remember nothing";
}

TEST_F(TextureEdits, ATypedErodibilityStopsAutomaticUpdateAfterATextureChange) {
    ASSERT_EQ(catalog.core.Engine().AutoUpdate(), 1);
    ASSERT_EQ(SoilCore::Edit(soil, "CLAY", "20"), 1);
    EXPECT_EQ(MessageCapture::Keys(), std::vector<std::string>{"MB_CHANGE_IN_SOIL_TEXTURE_AUTOCALC_OFF"});
    EXPECT_EQ(catalog.core.Engine().AutoUpdate(), 0);
    // Automatic update and the message list go back to their starting state, so the second half
    // shows the effect of the erodibility option alone.
    catalog.core.Engine().SetAutocalc(AUTOCALC_ON);
    MessageCapture::asked.clear();
    SoilCore::PutStr(soil, "ERODIBILITY_OPTION_PTR", "ERODIBILITY_OPTION_STD_NOMOGRAPH");
    // With the nomograph option the same interlock gives the other message and leaves automatic
    // update on.
    InterlockSoilFractions(SoilCore::Param(soil, "CLAY"), soil);
    EXPECT_EQ(MessageCapture::Keys(), std::vector<std::string>{"MB_CHANGE_IN_SOIL_TEXTURE"});
    EXPECT_EQ(catalog.core.Engine().AutoUpdate(), 1);
}

TEST_F(TextureEdits, MissingOrEmptyFractionsMakeTheClassUnknown) {
    // With a sum of zero there is nothing to scale to 100, so the class becomes unknown.
    SoilCore::Texture(soil, 0, 0, 0, 0, 0);
    SoilFractionsAdjust(true, soil, "SILT");
    EXPECT_EQ(SoilCore::Str(soil, "TEXTURE_NAME"), "TEXTURE_UNKNOWN");
    SoilCore::Texture(soil, 41, kNoValueFloat, 18, 5, 36);
    // A valid class is stored first, so that the unknown class found below must come from the
    // adjustment.
    SoilCore::PutStr(soil, "TEXTURE_NAME", "TEXTURE_LOAM");
    SoilFractionsAdjust(true, soil, "SAND");
    EXPECT_EQ(SoilCore::Str(soil, "TEXTURE_NAME"), "TEXTURE_UNKNOWN");
    // With silt missing, the fractions present are not scaled up to fill 100: sand stays 41.
    EXPECT_NEAR(SoilCore::Value(soil, "SAND"), 41, 1e-9);
}

}  // namespace
