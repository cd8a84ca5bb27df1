// The soil object: the clean-up of stored soils by science version (missing fractions
// completed or reported, fractions scaled, the version steps that cascade), the check of a
// soil chosen on a slope, the tile-drainage adjustment, the start function's editable
// erodibility, and a soil edited and recalculated end to end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/catalog/ptr_attr.h"
#include "framework/database/accesses.h"
#include "tests/science/soil/soil_core.h"

namespace {

using testenv::MessageCapture;
using testenv::SoilCore;

// Soils are written as stored records, opened through the catalog so that their clean-up runs, and
// read back without an engine run; a NaN element stands for a fraction with no value. Other tests
// call the pointer check, the erodibility interlock, the tile adjustment and the start functions
// directly, and the last test alone goes through the engine. The soil state and the captured
// messages are shared between loads, so both are cleared before a record is opened, and the
// messages again before a check whose own messages are compared.
std::string Missing(const char* name) {
    return std::string("<Flt><Name>") + name + "</Name><Data>NaN</Data><Unit>U_PERCENT</Unit></Flt>";
}

struct SoilObject : ::testing::Test {
    SoilCore catalog;
    void SetUp() override { ASSERT_TRUE(catalog.Started()); }
    /// Opens a stored soil with the messages of its clean-up kept.
    CFileObj* Load(const std::string& name, int science, const std::string& elements) {
        // SoilState is reached through one shared accessor, so the fraction remembered from an
        // earlier soil must be dropped before the next one is opened.
        SoilState::Get().Reset();
        const std::string record =
            "<Obj><Type>SOIL</Type><Science>" + std::to_string(science) + "</Science>" + elements + "</Obj>";
        // Cleared just before the opening, so that the first captured message belongs to this
        // soil's clean-up.
        MessageCapture::asked.clear();
        return catalog.File("soils\\" + name, record.c_str());
    }
};

TEST_F(SoilObject, AMissingFractionIsCompletedFromTheOtherTwo) {
    CFileObj* soil = Load("no sand", 20231213,
                          Missing("SAND") + SoilCore::Number("SILT", 40) + SoilCore::Number("CLAY", 20));
    ASSERT_NE(soil, nullptr);
    // The rest of the hundred: 100 - 40 - 20 = 40.
    EXPECT_NEAR(SoilCore::Value(soil, "SAND"), 40, 1e-9);
    // The completed fraction counts as custom, although the record held no number for it.
    EXPECT_TRUE(SoilCore::Param(soil, "SAND")->IsCustom());
    EXPECT_TRUE(MessageCapture::asked.empty());
}

TEST_F(SoilObject, FractionsThatCannotBeCompletedAreListedAndGoBackToTheDefaults) {
    // With two fractions missing the sum to 100 cannot settle either, so nothing is completed.
    CFileObj* soil =
        Load("no sand or silt", 20231213, Missing("SAND") + Missing("SILT") + SoilCore::Number("CLAY", 20));
    ASSERT_NE(soil, nullptr);
    ASSERT_EQ(MessageCapture::Keys(), std::vector<std::string>{"MB_BAD_SOIL_TEXTURE_VALUES"});
    const std::string& list = MessageCapture::asked[0].arg2;
    // The list opens with its first number and stops at two entries, matching the two missing
    // fractions.
    EXPECT_EQ(list.find("1) "), 0u) << list;
    EXPECT_LT(list.find("1) "), list.find("2) ")) << list;
    EXPECT_EQ(list.find("3) "), std::string::npos) << list;
    EXPECT_EQ(MessageCapture::asked[0].arg1, "soils\\no sand or silt");
    // All three fractions are replaced, the stored clay of 20 included, so that the defaults 41,
    // 41 and 18 still sum to 100.
    EXPECT_NEAR(SoilCore::Value(soil, "SAND"), 41, 1e-6);
    EXPECT_NEAR(SoilCore::Value(soil, "SILT"), 41, 1e-6);
    EXPECT_NEAR(SoilCore::Value(soil, "CLAY"), 18, 1e-6);
}

TEST_F(SoilObject, FractionsNotSummingToAHundredAreScaled) {
    // The sum is 90, so each fraction becomes 30 x 100 / 90 = 33.333.
    CFileObj* soil =
        Load("ninety", 20231213,
             SoilCore::Number("SAND", 30) + SoilCore::Number("SILT", 30) + SoilCore::Number("CLAY", 30));
    ASSERT_NE(soil, nullptr);
    for (const char* name : {"SAND", "SILT", "CLAY"})
        EXPECT_NEAR(SoilCore::Value(soil, name), 33.333, 0.001) << name;
}

// Each flag tells whether a step should have changed the stored value.
TEST_F(SoilObject, TheVersionStepsCascadeFromTheStoredVersion) {
    struct Case {
        int science;
        bool tiledCopied, handCopied, veryFineSandEstimated, lengthConverted;
    };
    // The oldest soil passes through all the steps, the middle one only through the later two, and
    // the newest keeps its values.
    const Case cases[] = {
        {20000101, true, true, true, true},
        {20030401, false, false, true, true},
        {20231213, false, false, false, false},
    };
    // Each stored value differs from what its step would write, so a skipped step and an applied
    // one cannot look alike: the hand erodibility is 0.2 against 0.4, and the tiled class is low
    // against high.
    const std::string elements =
        SoilCore::Number("SAND", 40) + SoilCore::Number("SILT", 40) + SoilCore::Number("CLAY", 20) +
        SoilCore::Number("VERY_FINE_SAND", 5) + SoilCore::Number("SAND_GT100", 35) +
        SoilCore::Number("ERODIBILITY", 0.4, "U_ENGLISH_EROD") +
        SoilCore::Number("ERODIBILITY_HAND", 0.2, "U_ENGLISH_EROD") +
        SoilCore::Number("TYPICAL_LENGTH", 10, "U_METER") +
        SoilCore::Text("Lst", "HYDROLOGIC_CLASS", "HYDROLOGIC_CLASS_HIGH_RO") +
        SoilCore::Text("Lst", "TILED_HYDROLOGIC_CLASS", "HYDROLOGIC_CLASS_LOW_RO") +
        SoilCore::Text("Lst", "VERY_FINE_SAND_METHOD", "VERY_FINE_SAND_METHOD_SEY_BY_USER");
    for (const Case& c : cases) {
        CFileObj* soil = Load("version " + std::to_string(c.science), c.science, elements);
        ASSERT_NE(soil, nullptr) << c.science;
        EXPECT_EQ(SoilCore::Str(soil, "TILED_HYDROLOGIC_CLASS"),
                  c.tiledCopied ? "HYDROLOGIC_CLASS_HIGH_RO" : "HYDROLOGIC_CLASS_LOW_RO")
            << c.science;
        EXPECT_NEAR(SoilCore::Value(soil, "ERODIBILITY_HAND", "U_ENGLISH_EROD"), c.handCopied ? 0.4 : 0.2,
                    1e-9)
            << c.science;
        // With sand and clay as the fractions 0.4 and 0.2 of the soil, the estimate is (0.74 -
        // 0.62 x 0.4) x 40 = 19.68; otherwise the stored 5 stays.
        const double vfs = c.veryFineSandEstimated ? (0.74 - 0.62 * 0.4) * 40 : 5;
        EXPECT_NEAR(SoilCore::Value(soil, "VERY_FINE_SAND"), vfs, 1e-6) << c.science;
        EXPECT_NEAR(SoilCore::Value(soil, "VERY_FINE_SAND_HAND"), vfs, 1e-6) << c.science;
        // The derived sizes must follow the very fine sand whichever way it came: 20.32 here and
        // 59.68 for silt with very fine sand when estimated, 35 and 45 when stored.
        EXPECT_NEAR(SoilCore::Value(soil, "SAND_GT100"), 40 - vfs, 1e-6) << c.science;
        EXPECT_NEAR(SoilCore::Value(soil, "SILT_VFS"), 40 + vfs, 1e-6) << c.science;
        // The converted length reads 10 / 0.3048 = 32.81, against 10 for the newest soil.
        EXPECT_NEAR(SoilCore::Value(soil, "TYPICAL_LENGTH", "U_METER"), c.lengthConverted ? 10 / 0.3048 : 10,
                    1e-6)
            << c.science;
        EXPECT_EQ(SoilCore::Str(soil, "TEXTURE_NAME"), "TEXTURE_LOAM") << c.science;
        EXPECT_EQ(SoilState::Get().RememberedFraction(), "SILT") << c.science;
    }
}

// Adds a slope whose soil pointer is handed to the check. The base SetUp runs first, because the
// slope's file needs a started catalog.
struct SoilPointer : SoilObject {
    CFileObj* slope = nullptr;
    CAttr* soilPtr = nullptr;
    void SetUp() override {
        SoilObject::SetUp();
        slope = catalog.File("profiles\\hill", "<Obj><Type>SLOPE</Type></Obj>");
        ASSERT_NE(slope, nullptr);
        soilPtr = SoilCore::Param(slope, "SOIL_PTR");
        ASSERT_NE(soilPtr, nullptr);
    }
};

TEST_F(SoilPointer, AnUnfitOrMissingSoilIsRefusedWithItsProblems) {
    // A null problem marks a soil that the check must accept.
    struct Case {
        const char* name;
        std::string elements;
        const char* problem;
    };
    const Case cases[] = {
        {"fit", "", nullptr},
        {"one missing", Missing("SAND") + Missing("SILT") + SoilCore::Number("CLAY", 20),
         "one or more incorrect sand/silt/clay values"},
        {"no erodibility", SoilCore::Number("ERODIBILITY", -1, "U_ENGLISH_EROD"),
         "a missing erodibility value (so EROVAN2 cannot do an erosion calculation)"},
    };
    for (const Case& c : cases) {
        CFileObj* soil = Load(c.name, 20231213, c.elements);
        ASSERT_NE(soil, nullptr) << c.name;
        // The clean-up in Load has already put defaults in place of the missing fractions, so the
        // gap has to be made again after loading for the check to meet it.
        if (std::string(c.name) == "one missing") SoilCore::Put(soil, "SILT", kNoValueFloat);
        if (std::string(c.name) == "no erodibility") SoilCore::Put(soil, "ERODIBILITY", -1, "U_ENGLISH_EROD");
        // Loading the soil with missing fractions raises a message of its own, which would
        // otherwise stand before the one from the check.
        MessageCapture::asked.clear();
        const std::string full = std::string("soils\\") + c.name;
        // The check returns 1 to accept the soil and 0 to refuse it.
        EXPECT_EQ(ValidateSoilPtr(soilPtr, full.c_str(), 0, 2), c.problem ? 0 : 1) << c.name;
        if (!c.problem) continue;
        ASSERT_EQ(MessageCapture::Keys(), std::vector<std::string>{"MB_BAD_SOIL_FILE"}) << c.name;
        EXPECT_EQ(MessageCapture::asked[0].arg1, full);
        EXPECT_EQ(MessageCapture::asked[0].arg2, c.problem);
    }
    // Two faults at once must come out as one text joined by "and". Zeros are numbers, not missing
    // values, yet fractions that are all zero are refused too.
    CFileObj* zero = Load("all zero", 20231213, "");
    for (const char* name : {"SAND", "SILT", "CLAY"}) SoilCore::Put(zero, name, 0);
    SoilCore::PutStr(zero, "HYDROLOGIC_CLASS", "");
    MessageCapture::asked.clear();
    EXPECT_EQ(ValidateSoilPtr(soilPtr, "soils\\all zero", 0, 2), 0);
    ASSERT_FALSE(MessageCapture::asked.empty());
    EXPECT_EQ(MessageCapture::asked[0].arg2,
              "one or more incorrect sand/silt/clay values and a missing hydrologic class");
}

TEST_F(SoilPointer, AMistypedNameCreatesNothingAndIsNoSuchSoil) {
    MessageCapture::asked.clear();
    EXPECT_EQ(ValidateSoilPtr(soilPtr, "soils\\sitl loam", 0, 2), 0);
    ASSERT_EQ(MessageCapture::Keys(), std::vector<std::string>{"MB_BAD_SOIL_FILE"});
    EXPECT_EQ(MessageCapture::asked[0].arg1, "soils\\sitl loam");
    EXPECT_EQ(MessageCapture::asked[0].arg2, "no such soil");
    // The lookup finds nothing, so refusing the name did not leave a new soil behind.
    EXPECT_EQ(catalog.core.FileSys().FileOpen("soils\\sitl loam", FO_REUSE | FO_QUIET, nullptr), nullptr);
}

TEST_F(SoilObject, ATypedErodibilityIsKeptAsTheHandValue) {
    CFileObj* soil = Load("typed", 20231213, "");
    ASSERT_NE(soil, nullptr);
    // The hand value starts at 0.35, apart from the 0.47 set next, so that a copy is visible.
    SoilCore::Put(soil, "ERODIBILITY_HAND", 0.35, "U_ENGLISH_EROD");
    CAttr* erodibility = SoilCore::Param(soil, "ERODIBILITY");
    erodibility->SetFloat(0.47, 0, 0, kVariantInterval, "U_ENGLISH_EROD");
    // Clearing the custom flag makes the 0.47 count as computed. The interlock copies the
    // erodibility to the hand value only when the flag is set, as the second call shows.
    erodibility->SetCustom(false);
    InterlockErodibility(erodibility, soil);
    EXPECT_NEAR(SoilCore::Value(soil, "ERODIBILITY_HAND", "U_ENGLISH_EROD"), 0.35, 1e-9)
        << "a computed value is not";
    erodibility->SetCustom(true);
    InterlockErodibility(erodibility, soil);
    EXPECT_NEAR(SoilCore::Value(soil, "ERODIBILITY_HAND", "U_ENGLISH_EROD"), 0.47, 1e-9);
    EXPECT_EQ(FnSoilClay(nullptr, soil), 1);
}

// The function takes only two class names and an erodibility, so no catalog is started.
TEST(SoilTileAdjustment, TheTiledClassLowersTheAdjustmentWithinItsLimits) {
    struct Case {
        const char *untiled, *tiled;
        double k, want;
    };
    // The result is kept between 0.2 and 1. A K of 0.3 gives 1 - 0.125 / 0.3 = 0.583, while 0.1
    // would give -0.25 and is raised to 0.2. A K of 0 cannot be divided by: it gives the lower
    // limit when tiling lowers the class and 1 when it does not. A tiled class with higher runoff
    // never lifts the result above 1.
    const Case cases[] = {
        {"HYDROLOGIC_CLASS_HIGH_RO", "HYDROLOGIC_CLASS_LOW_RO", 0.3, 1 - 0.125 / 0.3},
        {"HYDROLOGIC_CLASS_HIGH_RO", "HYDROLOGIC_CLASS_LOW_RO", 0.1, 0.2},
        {"HYDROLOGIC_CLASS_HIGH_RO", "HYDROLOGIC_CLASS_LOW_RO", 0, 0.2},
        {"HYDROLOGIC_CLASS_LOW_RO", "HYDROLOGIC_CLASS_HIGH_RO", 0, 1},
        {"HYDROLOGIC_CLASS_LOW_RO", "HYDROLOGIC_CLASS_HIGH_RO", 0.3, 1},
        {"HYDROLOGIC_CLASS_MOD_LOW_RO", "HYDROLOGIC_CLASS_MOD_LOW_RO", 0, 1},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(SoilTileAdjust(c.untiled, c.tiled, c.k), c.want, 1e-9)
            << c.untiled << " " << c.tiled << " " << c.k;
    EXPECT_NEAR(1 - 0.125 / 0.3, 0.583, 0.0005);
}

TEST_F(SoilObject, ASoilEditedThroughTheEditRoadIsRecalculatedByTheEngine) {
    CFileObj* soil = Load("edited", 20231213, "");
    ASSERT_NE(soil, nullptr);
    // The start function sets the editable flag from the option and the access rights, so it is
    // called again after each change of either before the flag is read.
    FnSoilObj(nullptr, soil);
    EXPECT_TRUE(SoilCore::Param(soil, "ERODIBILITY")->IsEditable()) << "the override right keeps the flag";
    ASSERT_EQ(SoilCore::Edit(soil, "ERODIBILITY_OPTION_PTR", "ERODIBILITY_OPTION_STD_NOMOGRAPH", ""), 1);
    FnSoilObj(nullptr, soil);
    EXPECT_TRUE(SoilCore::Param(soil, "ERODIBILITY")->IsEditable()) << "the override right keeps the flag";
    ASSERT_EQ(SoilCore::Edit(soil, "ERODIBILITY_OPTION_PTR", "ERODIBILITY_OPTION_SET_BY_USER", ""), 1);

    // This profile takes the override right away, leaving the option alone to decide whether the
    // erodibility can be typed. The option and the clay keep their own entries because both are
    // edited below.
    testenv::ActivateProfile(catalog.core, "E2_NO_OVERRIDE",
                             "SOIL=2\r\nGUI_ACCESS=2\r\n[GUI_ACCESS]\r\nGUI_OVERRIDE_BASE=1\r\n"
                             "[SOIL]\r\nERODIBILITY_OPTION_PTR=2\r\nCLAY=2\r\n");
    // Confirms that the profile is in force; otherwise the checks after it would still be testing
    // the override right.
    ASSERT_EQ(AccessesGetLevel("GUI_OVERRIDE_BASE", 0), 1);
    FnSoilObj(nullptr, soil);
    EXPECT_TRUE(SoilCore::Param(soil, "ERODIBILITY")->IsEditable()) << "typed while the option is the user's";
    ASSERT_EQ(SoilCore::Edit(soil, "ERODIBILITY_OPTION_PTR", "ERODIBILITY_OPTION_STD_NOMOGRAPH", ""), 1);
    FnSoilObj(nullptr, soil);
    EXPECT_FALSE(SoilCore::Param(soil, "ERODIBILITY")->IsEditable());
    // Run once with the nomograph already chosen, so that the later difference comes from the clay
    // and not from the change of option.
    catalog.Run();
    const double before = SoilCore::Value(soil, "ERODIBILITY", "U_ENGLISH_EROD");
    ASSERT_EQ(SoilCore::Edit(soil, "CLAY", "28"), 1);
    catalog.Run();
    EXPECT_EQ(SoilCore::Str(soil, "TEXTURE_NAME"), "TEXTURE_CLAY_LOAM");
    const double after = SoilCore::Value(soil, "ERODIBILITY", "U_ENGLISH_EROD");
    EXPECT_NE(after, before);
    CAttr* erodibility = SoilCore::Param(soil, "ERODIBILITY");
    // Calculating again by hand from the same inputs must give the same number, which shows that
    // the engine used the edited clay and the fractions that followed from it.
    StdNomographErodibility(erodibility, soil);
    EXPECT_DOUBLE_EQ(SoilCore::Value(soil, "ERODIBILITY", "U_ENGLISH_EROD"), after)
        << "the engine's value is current";
}

}  // namespace
