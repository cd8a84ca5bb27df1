// The soil erodibility: both nomographs on the silt-loam defaults, the corrected
// particle-size term above 68 % silt plus very fine sand, rock fragments raising the
// permeability class, the range check and the modified nomograph's floor, the hand value,
// the erodibility recomputed through the engine after an edit, and every input the engine
// records, so that an edit of any of them runs the erodibility again.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "framework/catalog/fn.h"
#include "tests/science/soil/soil_core.h"

namespace {

using testenv::MessageCapture;
using testenv::SoilCore;

// Each test starts from the same silt loam and changes only what it is about. Standard and
// Modified call a nomograph directly; tests of the option and of recorded inputs go through the
// engine.
struct Erodibility : ::testing::Test {
    SoilCore catalog;
    CFileObj* soil = nullptr;
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        soil = catalog.Soil("silt loam");
        ASSERT_NE(soil, nullptr);
        SiltLoam();
    }
    /// Clay 18, silt 41, very fine sand 5, organic matter 2.5, blocky, slow to moderate.
    void SiltLoam() {
        // The arguments are sand, silt, clay, very fine sand and coarser sand. The first three add
        // up to 100, and the last two, 5 and 36, add up to the sand.
        SoilCore::Texture(soil, 41, 41, 18, 5, 36);
        SoilCore::Put(soil, "ORGANIC_MATTER", 2.5);
        SoilCore::PutStr(soil, "AGGREGATION", "AGGREGATION_BLOCKY");
        SoilCore::PutStr(soil, "PERMEABILITY", "PERMEABILITY_SLOW_TO_MOD");
        // Fragments are declared as not yet included but set to 0, so the baseline permeability
        // class is not raised. A test can then change the amount alone.
        SoilCore::PutStr(soil, "COARSE_FRAG_INCL", "No");
        SoilCore::Put(soil, "COARSE_FRAGMENT", 0);
    }
    // Runs the standard nomograph on the soil at once, past the option and the engine, and reads
    // back what it stored. The return value is dropped, so after a refused calculation this gives
    // the previous value.
    double Standard() {
        StdNomographErodibility(SoilCore::Param(soil, "ERODIBILITY"), soil);
        return SoilCore::Value(soil, "ERODIBILITY", "U_ENGLISH_EROD");
    }
    // The same road for the modified nomograph. Both write the same parameter, so the later call
    // replaces the earlier result.
    double Modified() {
        ModNomographErodibility(SoilCore::Param(soil, "ERODIBILITY"), soil);
        return SoilCore::Value(soil, "ERODIBILITY", "U_ENGLISH_EROD");
    }
};

/// The standard nomograph's particle-size term as the relation states it, m at most 68.
double PlainStandard(double clay, double m, double organic, int structure, int permeability) {
    // For the silt loam m is 41 + 5 = 46, so the product is 82 x 46 = 3772 and t is about 23.84.
    // All fractions are in percent.
    const double t = (12 - organic) * 2.1 * std::pow((100 - clay) * m, 1.14) / 10000;
    // The floor of 7 acts on texture and structure together, before the permeability is added, so
    // a fast class can still bring the result below 0.07. For the silt loam: 23.84 + 6.5 + 2.5 =
    // 32.84, divided by 100 gives 0.328.
    return (std::max(7.0, t + 3.25 * (structure - 1)) + 2.5 * (permeability - 2)) / 100;
}

// The expected values are given to three decimals, and the tolerance of 0.0005 matches that. Both
// nomographs must accept the defaults without a message.
TEST_F(Erodibility, TheSiltLoamDefaultsGiveBothNomographs) {
    EXPECT_NEAR(Standard(), 0.328, 0.0005);
    EXPECT_NEAR(Modified(), 0.198, 0.0005);
    EXPECT_TRUE(MessageCapture::asked.empty());
}

TEST_F(Erodibility, AboveSixtyEightPercentTheParticleTermIsCorrected) {
    // Silt 63 and very fine sand 5 make exactly 68, the last value for the plain term. Only the
    // silt is moved; the sand is left alone, because the relation works from clay, silt and very
    // fine sand.
    SoilCore::Put(soil, "SILT", 63);
    EXPECT_NEAR(Standard(), PlainStandard(18, 68, 2.5, 3, 3), 1e-9) << "exactly 68 uses the plain term";
    SoilCore::Put(soil, "SILT", 63.001);
    const double corrected = Standard();
    // Just above the limit the corrected result must lie below the plain relation, which proves
    // that the other branch ran. The next check keeps it within 0.001 of the value at 68, so the
    // change of branch makes no large jump.
    EXPECT_LT(corrected, PlainStandard(18, 68.001, 2.5, 3, 3) - 1e-6);
    EXPECT_GT(corrected, PlainStandard(18, 68, 2.5, 3, 3) - 0.001);
}

TEST_F(Erodibility, RockFragmentsRaiseThePermeabilityClassUpToVerySlow) {
    struct Case {
        const char* permeability;
        double fragments;
        const char* included;  // stored text of the boolean
        int wantClass;
    };
    // Slow is class 4, slow to moderate 3 and rapid 0. Twenty percent of fragments adds one class,
    // 45 two and 65 three, while 19.9 adds none. Slow with 85 stops at 5, and fragments already
    // included add nothing, so the last case stays at 4.
    const Case cases[] = {
        {"PERMEABILITY_SLOW", 20, "No", 5},        {"PERMEABILITY_SLOW", 85, "No", 5},
        {"PERMEABILITY_SLOW_TO_MOD", 45, "No", 5}, {"PERMEABILITY_RAPID", 19.9, "No", 0},
        {"PERMEABILITY_RAPID", 65, "No", 3},       {"PERMEABILITY_SLOW", 85, "Yes", 4},
    };
    for (const Case& c : cases) {
        SoilCore::PutStr(soil, "PERMEABILITY", c.permeability);
        SoilCore::Put(soil, "COARSE_FRAGMENT", c.fragments);
        SoilCore::PutStr(soil, "COARSE_FRAG_INCL", c.included);
        // Texture and structure stay at the baseline, m = 46 and structure 3, so a difference can
        // come only from the permeability class. One class is worth 2.5 / 100 = 0.025, far more
        // than the tolerance.
        EXPECT_NEAR(Standard(), PlainStandard(18, 46, 2.5, 3, c.wantClass), 1e-9)
            << c.permeability << " " << c.fragments << " " << c.included;
    }
}

TEST_F(Erodibility, TheRangeCheckReportsAndLimitsOnlyOutsideItsBounds) {
    struct Case {
        double k, used;
        bool reported;
    };
    // The two sides are treated differently. Below 0.01 the value is raised to that bound, but 6
    // is replaced by 2, not by the highest accepted value; 3 and 5 pass unchanged and without a
    // message.
    const Case cases[] = {{0, 0.01, true}, {0.01, 0.01, false}, {3, 3, false}, {5, 5, false}, {6, 2, true}};
    for (const Case& c : cases) {
        // Messages pile up from case to case, so the list is emptied before each check for the
        // count below to mean this case alone.
        MessageCapture::asked.clear();
        EXPECT_DOUBLE_EQ(ErodibilityRangeCheck(c.k), c.used) << c.k;
        ASSERT_EQ(MessageCapture::asked.size(), c.reported ? 1u : 0u) << c.k;
        if (c.reported) {
            EXPECT_EQ(MessageCapture::asked[0].text, "MB_BAD_CALC_SOIL_ERODIBILITY");
            // The second argument of the message is the value used in place of the calculated one,
            // written with three decimals.
            EXPECT_EQ(MessageCapture::asked[1 - 1].arg2, c.used == 2 ? "2.000" : "0.010");
        }
    }
}

TEST_F(Erodibility, TheModifiedNomographHasAFloorAndTheStandardOneItsRangeCheck) {
    // A heavy clay with little silt and no very fine sand makes the particle term almost vanish.
    // High organic matter and rapid permeability lower the result further, below the limit of the
    // modified nomograph.
    SoilCore::Texture(soil, 35, 5, 60, 0, 35);
    SoilCore::Put(soil, "ORGANIC_MATTER", 10);
    SoilCore::PutStr(soil, "PERMEABILITY", "PERMEABILITY_RAPID");
    // The modified nomograph stops at 0.05 and says so with its own message, which is not the one
    // of the range check.
    EXPECT_DOUBLE_EQ(Modified(), 0.05);
    EXPECT_EQ(MessageCapture::Keys(), std::vector<std::string>{"MB_ERODIBILITY_NOMOGRAPH_LOWER_LIMIT"});
    MessageCapture::asked.clear();
    // The particle term is about 0.18 and the structure adds 6.5, still under 7, so the floor
    // applies: 7 - 2 x 2.5 = 2, or 0.02. That lies above the 0.01 of the range check, so no
    // message follows.
    EXPECT_NEAR(Standard(), 0.02, 1e-9) << "the floor of 7 and two classes below moderate";
    EXPECT_TRUE(MessageCapture::asked.empty());
    // Without clay the calculation refuses, returns false and leaves the stored erodibility at
    // 0.02. The engine's entry function answers the same state with -1.
    SoilCore::Put(soil, "CLAY", kNoValueFloat);
    EXPECT_FALSE(StdNomographErodibility(SoilCore::Param(soil, "ERODIBILITY"), soil));
    EXPECT_NEAR(SoilCore::Value(soil, "ERODIBILITY", "U_ENGLISH_EROD"), 0.02, 1e-9) << "kept without clay";
    EXPECT_EQ(FnSoilKNomograph(nullptr, soil), -1);
}

TEST_F(Erodibility, TheOptionChoosesTheHandValueOrANomographThroughTheEngine) {
    // The soil starts with the option that uses the typed value, so this number has to come
    // through unchanged before the option is edited.
    SoilCore::Put(soil, "ERODIBILITY_HAND", 0.42, "U_ENGLISH_EROD");
    catalog.Run();
    EXPECT_NEAR(SoilCore::Value(soil, "ERODIBILITY", "U_ENGLISH_EROD"), 0.42, 1e-9);
    ASSERT_EQ(SoilCore::Edit(soil, "ERODIBILITY_OPTION_PTR", "ERODIBILITY_OPTION_STD_NOMOGRAPH", ""), 1);
    catalog.Run();
    EXPECT_NEAR(SoilCore::Value(soil, "ERODIBILITY", "U_ENGLISH_EROD"), 0.328, 0.0005);
    // The same erodibility read in metric units: 0.328 x 0.1317 is about 0.0432. The conversion
    // happens on reading; nothing is calculated again.
    EXPECT_NEAR(SoilCore::Value(soil, "ERODIBILITY", "U_METRIC_EROD"), 0.1317 * 0.328, 0.0001);
    ASSERT_EQ(SoilCore::Edit(soil, "ERODIBILITY_OPTION_PTR", "ERODIBILITY_OPTION_MOD_NOMOGRAPH", ""), 1);
    catalog.Run();
    EXPECT_NEAR(SoilCore::Value(soil, "ERODIBILITY", "U_ENGLISH_EROD"), 0.198, 0.0005);
}

TEST_F(Erodibility, TheAlternativeAndVolcanicFunctionsStoreTheirValues) {
    // This function stores a fixed 0.999999 whatever the soil holds, so the soil is not prepared
    // for it. The texture and the other inputs are set afterwards, for the volcanic relation.
    EXPECT_EQ(FnErodibility2(nullptr, soil), 1);
    EXPECT_DOUBLE_EQ(SoilCore::Value(soil, "ERODIBILITY", "U_ENGLISH_EROD"), 0.999999);
    SoilCore::Texture(soil, 40, 40, 20, 10, 30);
    SoilCore::Put(soil, "UNSTABLE_AGGREGS", 10);
    SoilCore::Put(soil, "BASE_SATURATION", 50);
    FnSoilKVolcanic(nullptr, soil);
    // The relation is written out term by term with the inputs above already put in. It comes to
    // about 0.974, clearly different from the 0.999999 that the previous call left behind.
    const double want = 0.00043 * (10 + 80) * 30 + 0.0397 + 0.0311 + 0.0925 - 0.00258 * 40 - 0.00823 * 30;
    EXPECT_NEAR(SoilCore::Value(soil, "ERODIBILITY", "U_ENGLISH_EROD"), want, 1e-9);
}

TEST_F(Erodibility, EveryInputReadIsRecordedAndItsEditRunsTheErodibilityAgain) {
    struct Case {
        const char* option;
        const char* input;
        const char* text;
        const char* unit;
    };
    // A texture edit of a soil whose erodibility is typed switches automatic update off, so
    // the texture inputs are edited under a nomograph; fragments before they are included.
    const Case cases[] = {
        {"ERODIBILITY_OPTION_SET_BY_USER", "ERODIBILITY_HAND", "0.41", "U_ENGLISH_EROD"},
        {"ERODIBILITY_OPTION_SET_BY_USER", "ERODIBILITY_OPTION_PTR", "ERODIBILITY_OPTION_STD_NOMOGRAPH", ""},
        {"ERODIBILITY_OPTION_STD_NOMOGRAPH", "CLAY", "22", "U_PERCENT"},
        {"ERODIBILITY_OPTION_STD_NOMOGRAPH", "SILT", "45", "U_PERCENT"},
        {"ERODIBILITY_OPTION_STD_NOMOGRAPH", "VERY_FINE_SAND", "8", "U_PERCENT"},
        {"ERODIBILITY_OPTION_STD_NOMOGRAPH", "ORGANIC_MATTER", "3.5", "U_PERCENT"},
        {"ERODIBILITY_OPTION_STD_NOMOGRAPH", "AGGREGATION", "AGGREGATION_FINE", ""},
        {"ERODIBILITY_OPTION_STD_NOMOGRAPH", "PERMEABILITY", "PERMEABILITY_SLOW", ""},
        {"ERODIBILITY_OPTION_MOD_NOMOGRAPH", "COARSE_FRAGMENT", "45", "U_PERCENT"},
        {"ERODIBILITY_OPTION_MOD_NOMOGRAPH", "COARSE_FRAG_INCL", "Yes", ""},
        {"ERODIBILITY_OPTION_MOD_NOMOGRAPH", "ERODIBILITY_OPTION_PTR", "ERODIBILITY_OPTION_SET_BY_USER", ""},
    };
    CAttr* erodibility = SoilCore::Param(soil, "ERODIBILITY");
    for (const Case& c : cases) {
        // The option is edited only when it differs from the one the case needs, since the
        // previous case may already have switched it.
        if (SoilCore::Str(soil, "ERODIBILITY_OPTION_PTR") != c.option)
            ASSERT_EQ(SoilCore::Edit(soil, "ERODIBILITY_OPTION_PTR", c.option, ""), 1) << c.option;
        catalog.Run();
        // The function and its recorded inputs are looked up after the run, because the inputs are
        // recorded while it calculates and depend on the option in force.
        CFn* fn = erodibility->GetFn();
        ASSERT_NE(fn, nullptr);
        CAttr* input = SoilCore::Param(soil, c.input);
        EXPECT_NE(fn->Inputs().PLookup(input), nullptr) << c.input << " is not recorded under " << c.option;
        ASSERT_EQ(SoilCore::Edit(soil, c.input, c.text, c.unit), 1) << c.input;
        // This has to be checked between the edit and the next run: the edit queues the work and
        // the run carries it out.
        EXPECT_GT(fn->QueuedTasks(), 0) << "an edit of " << c.input << " does not run the erodibility";
        catalog.Run();
        const double computed = SoilCore::Value(soil, "ERODIBILITY", "U_ENGLISH_EROD");
        // Calculates the erodibility once more by a direct call. If the engine had kept an old
        // result, the stored value would change here and no longer equal the one read before.
        ErodibilityByOption(erodibility, soil);
        EXPECT_DOUBLE_EQ(SoilCore::Value(soil, "ERODIBILITY", "U_ENGLISH_EROD"), computed)
            << "the erodibility is current after an edit of " << c.input;
    }
}

/// A stored silt loam under the standard nomograph with its very-fine-sand method.
CFileObj* StoredSiltLoam(SoilCore& catalog, const std::string& name, const char* method, double sand, double silt,
                         double clay, double vfs, double coarse) {
    // The typed very fine sand is stored as 5 whatever vfs is, so a soil under the calculation
    // still has a typed value to return to. Silt plus very fine sand is stored ready-made, to
    // agree with the fractions.
    const std::string elements =
        SoilCore::Number("SAND", sand) + SoilCore::Number("SILT", silt) + SoilCore::Number("CLAY", clay) +
        SoilCore::Number("VERY_FINE_SAND", vfs) + SoilCore::Number("VERY_FINE_SAND_HAND", 5) +
        SoilCore::Number("SAND_GT100", coarse) + SoilCore::Number("SILT_VFS", silt + vfs) +
        SoilCore::Number("ORGANIC_MATTER", 2.5) + SoilCore::Number("COARSE_FRAGMENT", 0) +
        SoilCore::Text("Lst", "AGGREGATION", "AGGREGATION_BLOCKY") +
        SoilCore::Text("Lst", "PERMEABILITY", "PERMEABILITY_SLOW_TO_MOD") +
        SoilCore::Text("Lst", "VERY_FINE_SAND_METHOD", method);
    CFileObj* soil = catalog.Soil(name, 20231213, elements);
    // A soil that could not be made skips the edit and is returned as null after the run; an edit
    // that is refused returns null too. Callers therefore check one pointer for both failures.
    if (soil && SoilCore::Edit(soil, "ERODIBILITY_OPTION_PTR", "ERODIBILITY_OPTION_STD_NOMOGRAPH", "") != 1)
        return nullptr;
    catalog.Run();
    return soil;
}

/// What the very-fine-sand method decides of a soil: the sand subclasses, the erodibility and
/// whether the nomograph's very-fine-sand mirror may be typed.
struct SandSplit {
    // All amounts are in percent, and k is in English units. Grouping them lets a switched soil be
    // compared with a freshly stored one in one step.
    double vfs, coarse, siltVfs, k;
    bool mirrorEditable;
};

// The mirror parameter belongs to the object the erodibility option points to, so it is fetched
// through that pointer. Without an option object or a mirror the soil counts as not editable.
SandSplit SplitOf(CSubObj* soil) {
    CSubObj* option = SoilCore::Param(soil, "ERODIBILITY_OPTION_PTR")->GetObj(0);
    CAttr* mirror = option ? option->GetAttr("STD_NOMO_VERY_FINE_SAND", GA_CREATE | GA_BOUND | GA_QUIET) : nullptr;
    return {SoilCore::Value(soil, "VERY_FINE_SAND"), SoilCore::Value(soil, "SAND_GT100"),
            SoilCore::Value(soil, "SILT_VFS"), SoilCore::Value(soil, "ERODIBILITY", "U_ENGLISH_EROD"),
            mirror && mirror->IsEditable()};
}

// The fractions are compared to 1e-4, the precision of the expected figures. The erodibility is
// far smaller and is given to six decimals, so it gets the tighter limit.
void ExpectSplit(const SandSplit& got, const SandSplit& want, const char* what) {
    EXPECT_NEAR(got.vfs, want.vfs, 1e-4) << what;
    EXPECT_NEAR(got.coarse, want.coarse, 1e-4) << what;
    EXPECT_NEAR(got.siltVfs, want.siltVfs, 1e-4) << what;
    EXPECT_NEAR(got.k, want.k, 1e-6) << what;
    EXPECT_EQ(got.mirrorEditable, want.mirrorEditable) << what;
}

TEST(VeryFineSandMethod, ASwitchedMethodGivesWhatTheSoilStoredWithItGives) {
    SoilCore catalog;
    ASSERT_TRUE(catalog.Started());
    const char* byUser = "VERY_FINE_SAND_METHOD_SEY_BY_USER";
    const char* calc = "VERY_FINE_SAND_METHOD_CALC";
    CFileObj* soil = StoredSiltLoam(catalog, "edited", byUser, 41, 41, 18, 5, 36);
    ASSERT_NE(soil, nullptr);
    ExpectSplit(SplitOf(soil), {5, 36, 46, 0.328361, true}, "typed very fine sand");

    // Making and storing the soil may have left messages. Clearing them here ties the check below
    // to the switch of method alone.
    MessageCapture::asked.clear();
    ASSERT_EQ(SoilCore::Edit(soil, "VERY_FINE_SAND_METHOD", calc, ""), 1);
    catalog.Run();
    const std::vector<std::string> keys = MessageCapture::Keys();
    for (const std::string& key : keys)
        EXPECT_EQ(key.find("MB_CHANGE_IN_SOIL_TEXTURE"), std::string::npos) << "no fraction was typed: " << key;
    const SandSplit calculated = SplitOf(soil);
    // For 41 percent sand the factor is 0.74 - 0.62 x 0.41 = 0.4858, which gives 19.918 very fine
    // sand. The coarser sand is then 21.082, and silt with very fine sand 60.918.
    const double vfs = (0.74 - 0.62 * 0.41) * 41;
    ExpectSplit(calculated, {vfs, 41 - vfs, 41 + vfs, 0.418321, false}, "switched to the calculation");
    // The soil is deliberately stored with the split of the typed method, 5 and 36. It can agree
    // with the switched soil only if the calculation replaces both numbers.
    CFileObj* storedCalc = StoredSiltLoam(catalog, "calc", calc, 41, 41, 18, 5, 36);
    ASSERT_NE(storedCalc, nullptr);
    ExpectSplit(calculated, SplitOf(storedCalc), "switched against stored with the calculation");

    // Sand falls by one, and the other 60 percent are shared by silt and clay in their old ratio:
    // silt becomes 41 x 60 / 59 = 41.695. The new very fine sand is (0.74 - 0.62 x 0.40) x 40 =
    // 19.68.
    ASSERT_EQ(SoilCore::Edit(soil, "SAND", "40"), 1);
    catalog.Run();
    EXPECT_NEAR(SoilCore::Value(soil, "VERY_FINE_SAND"), 19.68, 1e-9) << "the calculation follows the sand";
    ASSERT_EQ(SoilCore::Edit(soil, "VERY_FINE_SAND_METHOD", byUser, ""), 1);
    catalog.Run();
    const SandSplit typed = SplitOf(soil);
    // The typed 5 returns, the coarser sand is 40 - 5 = 35, and silt with very fine sand is 41.695
    // + 5 = 46.695. The edited sand stays; only its split goes back.
    ExpectSplit(typed, {5, 35, 46.6949, 0.331442, true}, "switched back to the typed value");
    // Silt and clay are taken from the edited soil, because the sand edit has changed them to
    // values that are not round. Both soils then differ only in how they reached this state.
    CFileObj* storedTyped = StoredSiltLoam(catalog, "typed", byUser, 40, SoilCore::Value(soil, "SILT"),
                                           SoilCore::Value(soil, "CLAY"), 5, 35);
    ASSERT_NE(storedTyped, nullptr);
    ExpectSplit(typed, SplitOf(storedTyped), "switched back against stored with the typed value");
}

}  // namespace

