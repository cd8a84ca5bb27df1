// The native particle classes of a slope's segments through the engine: a silt loam against the
// published sediment classes, a segment without a soil taken as pure sand, the two classes the
// aggregate accounting adds (no mass, the primary particles' make-up), and a soil whose clay and
// silt exceed the whole, whose sand is 0 with one report.
#include "science/erosion/native_classes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "science/common/particles.h"
#include "tests/science/slope/day_inputs.h"
#include "tests/support/message_capture.h"

namespace {

using testenv::MessageCapture;
using testenv::SlopeCore;

/// The outputs in the order of the class arrays below, each with the unit it is read in.
constexpr std::pair<const char*, const char*> kOutputs[] = {
    {"SED_NATIVE_MASS_FRAC", "U_FRACTION"},      {"SED_NATIVE_FALL_VEL", "U_FT_P_SEC"},
    {"SED_NATIVE_SPECIFIC_GRAV", nullptr},       {"SED_NATIVE_DIAMETER", "U_MM"},
    {"SED_NATIVE_PART_CLAY_FRAC", "U_FRACTION"}, {"SED_NATIVE_PART_SILT_FRAC", "U_FRACTION"},
    {"SED_NATIVE_PART_SAND_FRAC", "U_FRACTION"}, {"SED_NATIVE_PART_OM_FRAC", "U_FRACTION"},
};

/// The class arrays of a soil by the sediment-class relations, in the order of kOutputs.
std::vector<CFloatArray> Expected(double sand, double silt, double clay, double organic, int n) {
    std::vector<CFloatArray> a(8, CFloatArray(n));
    SedClassDistribution(sand, silt, clay, organic, a[0], a[4], a[5], a[6], a[7]);
    CFloatArray g(5), v(5), d(5);
    SedClassDefaults(clay, g, v, d);
    for (int i = 0; i < 5; ++i) {
        a[1][i] = v[i];
        a[2][i] = g[i];
        a[3][i] = d[i];
    }
    return a;
}

/// Two segments: the first on a silt loam of 20 % clay, 60 % silt and 2 % organic matter, the
/// second without a soil.
struct NativeClasses : testenv::LayeredSlopeTest {
    MessageCapture messages;
    CSubObj* soil = nullptr;
    void SetUp() override {
        Store({75, 75}, {"SED_NATIVE_MASS_FRAC", "SED_NATIVE_FALL_VEL", "SED_NATIVE_SPECIFIC_GRAV",
                         "SED_NATIVE_DIAMETER", "SED_NATIVE_PART_CLAY_FRAC", "SED_NATIVE_PART_SILT_FRAC",
                         "SED_NATIVE_PART_SAND_FRAC", "SED_NATIVE_PART_OM_FRAC"});
        ASSERT_FALSE(HasFatalFailure());
        soil = catalog.File("soils\\silt-loam");
        ASSERT_NE(soil, nullptr);
        Edit(soil, "CLAY", "20");
        Edit(soil, "SILT", "60");
        Edit(soil, "ORGANIC_MATTER", "2");
        CAttr* soils = SlopeCore::Param(slope, "SEG_SOIL");
        soils->SetCalcFn("");
        soils->SetCustom(true);
        ASSERT_EQ(soils->SetStr("soils\\silt-loam", 0, 0, kVariantInterval, nullptr), 1);
        soils->StoreStr("", 1);
        AnnounceChange(soils);
        catalog.Run();
        ASSERT_EQ(soils->GetObj(0), soil);
        ASSERT_EQ(soils->GetObj(1), nullptr);
    }
    void Edit(CSubObj* object, const char* name, const char* text) {
        ASSERT_EQ(SlopeCore::Param(object, name)->DoCmdSetStr(text, 0, 0, kVariantInterval, nullptr), 1) << name;
        catalog.Run();
    }
    double Out(int k, int cls, int segment) {
        return SlopeCore::Param(slope, kOutputs[k].first)->GetFloat(cls, segment, kVariantInterval, kOutputs[k].second);
    }
    void ExpectSegment(int segment, const std::vector<CFloatArray>& expected, int n, const std::string& what) {
        for (int k = 0; k < 8; ++k)
            for (int i = 0; i < n; ++i)
                EXPECT_NEAR(Out(k, i, segment), expected[k][i], 1e-9 * (1 + std::fabs(expected[k][i])))
                    << what << " " << kOutputs[k].first << " class " << i;
    }
};

TEST_F(NativeClasses, ASiltLoamGivesThePublishedClassesAndNoSoilPureSand) {
    ASSERT_EQ(SlopeCore::Param(slope, kOutputs[0].first)->GetSize(), 10);
    ExpectSegment(0, Expected(20, 60, 20, 2, 5), 5, "silt loam");
    ExpectSegment(1, Expected(100, 0, 0, 0, 5), 5, "no soil");
    // The published classes of 20 % clay, 60 % silt and 20 % sand.
    const double fractions[] = {0.052, 0.240, 0.0655, 0.360, 0.2825};
    const double diameters[] = {0.002, 0.010, 0.200, 0.030, 0.400};
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(Out(0, i, 0), fractions[i], 0.0005) << i;
        EXPECT_NEAR(Out(3, i, 0), diameters[i], 1e-9) << i;
    }
    for (const std::string& key : MessageCapture::Keys()) EXPECT_EQ(key.rfind("MB_SED_CLASSES", 0), std::string::npos) << key;
}

TEST_F(NativeClasses, TheAccountingAddsTwoMasslessClassesOfThePrimaryParticlesMakeUp) {
    Edit(GetParamPtr("SLOPE_MASC_OBJ_PTR", slope), "MASC_DO_CALC", "Yes");
    ASSERT_EQ(SlopeCore::Param(slope, kOutputs[0].first)->GetSize(), 14);
    const std::vector<CFloatArray> expected = Expected(20, 60, 20, 2, 7);
    ExpectSegment(0, expected, 7, "silt loam");
    const double primary = expected[0][0] + expected[0][1] + expected[0][2];
    for (int i = 5; i < 7; ++i) {
        for (int k = 0; k < 4; ++k) EXPECT_EQ(Out(k, i, 0), 0) << kOutputs[k].first << " class " << i;
        for (int p = 0; p < 3; ++p) EXPECT_NEAR(Out(4 + p, i, 0), expected[0][p] / primary, 1e-12) << i << " " << p;
    }
}

TEST_F(NativeClasses, ClayAndSiltBeyondTheWholeLeaveNoSandAndAreReportedOnce) {
    // Stored as they stand: the soil's own edits keep its texture within the whole.
    for (auto [name, percent] : {std::pair{"CLAY", 60.0}, std::pair{"SILT", 50.0}}) {
        CAttr* attr = SlopeCore::Param(soil, name);
        attr->SetFloat(percent, 0, 0, kVariantInterval, "U_PERCENT");
        AnnounceChange(attr);
    }
    catalog.Run();
    ExpectSegment(0, Expected(0, 50, 60, 2, 5), 5, "too much clay and silt");
    int told = 0;
    for (const std::string& key : MessageCapture::Keys()) told += key == "MB_SED_CLASSES_CLAY_SILT_OVER_100";
    EXPECT_EQ(told, 1);
    EXPECT_EQ(SoilTextureOf(soil).sand, 0);
    EXPECT_TRUE(SoilTextureOf(soil).tooMuch);
}

}  // namespace
