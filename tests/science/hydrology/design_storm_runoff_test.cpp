// The design-storm runoff depth of a segment's day on the built-in catalogs: the erosivity
// gate, the 24-hour storm capped at the climate's 10-year depth, the 10-year erosivity
// choice, small storms, a curve number of 100, storms below the initial abstraction with and
// without the clamp, each at lambda 0.2 and 0.05; a segment's days at once as its days one by
// one; and a missing coefficient's default.
#include "science/hydrology/design_storm_runoff.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/catalog_loader.h"
#include "framework/catalog/catalog_flags.h"
#include "science/common/model_coeffs.h"
#include "science/common/particles.h"
#include "tests/framework/catalog/ptr_core.h"

namespace {

using testenv::PtrCore;

// Checks runoff depths from a small slope and climate set up in the catalog. The fixture links a
// slope of two segments and three days to a climate whose 10-year storm is 3 in. Each runoff test
// first writes the climate's choice or the abstraction coefficient, then builds a
// DesignStormRunoff on the slope and asks it for depths. The erosivity stored per day only opens
// or shuts the gate; the erosivity that sizes the storm is passed in with each question.
constexpr const char* kLambda = "#RD:SLOPE_COEFF_OBJ_PTR:#RD:COEFF_EROVAN_MODEL_PTR:ERV_COEFF_CN_INITIAL_ABSTRACTION_COEFF";

/// The published curve-number runoff of a storm depth, in inches.
double Published(double depth, double lambda, double cn) {
    // Curve number 80 gives s = 2.5 and, at lambda 0.2, ia = 0.5, so a 3 in storm yields 2.5 * 2.5
    // / 5 = 1.25 in.
    const double s = 1000 / cn - 10, ia = lambda * s;
    // At or below ia the result is the plain difference, zero or negative, and clamping is left to
    // the caller. At curve number 100 both s and ia are 0 and the depth itself comes back.
    return depth > ia ? (depth - ia) * (depth - ia) / (depth - ia + s) : depth - ia;
}
/// The storm depth of an erosivity.
double DepthOf(double erosivity) { return std::pow(0.127 * erosivity, 0.662); }

class DesignStorm : public ::testing::Test {
protected:
    PtrCore catalog{std::string(ModelCatalogText())};
    CSubObj* slope = nullptr;
    CSubObj* climate = nullptr;

    static CAttr* Param(CSubObj* object, const char* name) { return object->GetAttr(name, GA_CREATE | GA_BOUND); }
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        climate = catalog.File("climates\\design");
        slope = catalog.File("profiles\\design");
        ASSERT_TRUE(climate && slope);
        Param(slope, "SEGMENT")->SetDimSize(2);
        Param(slope, "DAY_IN_SIM")->SetDimSize(3);
        CAttr* erosivity = Param(slope, "SEG_SIM_DAY_EROSIVITY");
        // Three days by two segments make six values; fewer would mean the sizes set above did not
        // reach this series before the loop writes it.
        ASSERT_GE(erosivity->GetCount(), 6);
        // Days 0 and 2 hold 12 and day 1 holds 0 in both segments, so a test shuts the gate by
        // asking for day 1, whatever erosivity it passes.
        for (int s = 0; s < 2; ++s)
            for (int d = 0; d < 3; ++d) erosivity->SetFloat(d == 1 ? 0 : 12, d, s, kVariantInterval, nullptr);
        Param(slope, "CLIMATE_PTR")->SetStr("climates\\design", 0, 0, kVariantInterval, nullptr);
        // The tests repeat this 3 in in their expected depths and in the formula for cap, so the
        // figures must change together.
        Param(climate, "10_YR_24_HR_PPT")->SetFloat(3, 0, 0, kVariantInterval, "U_INCH");
        Choose("RUNOFF_RAINFALL_CHOICE_10_YR_24_HR");
    }
    void Choose(const char* choice) {
        Param(climate, "RUNOFF_RAINFALL_CHOICE")->SetStr(choice, 0, 0, kVariantInterval, nullptr);
    }
    void Lambda(double lambda) {
        CAttr* coeff = slope->GetAttr(kLambda, GA_CREATE | GA_BOUND);
        ASSERT_NE(coeff, nullptr);
        coeff->SetFloat(lambda, 0, 0, kVariantInterval, nullptr);
    }
};

TEST_F(DesignStorm, EdgeCasesAtBothAbstractionCoefficients) {
    // cap is DepthOf solved for the erosivity: about 41.4 gives a storm of 3 in, so 0.999 of it
    // stays just under the limit.
    const double bigStorm = 1e6, cap = std::pow(3.0, 1 / 0.662) / 0.127;
    struct Case {
        const char* what;
        int day;
        bool clamp;
        double cn, erosivity;
        double depth;  ///< the storm depth the runoff comes from; below 0: no runoff at all
    };
    // Curve number 50 gives s = 10, so ia is 2 in or 0.5 in at the two coefficients, and the 0.404
    // in storm of erosivity 2 lies below both. The tiny storm is about 0.00055 in deep; it must
    // give 0 although unclamped, not the difference of about -0.5 in that the formula gives at
    // lambda 0.2.
    const Case cases[] = {
        {"a day without erosivity", 1, false, 80, bigStorm, -1},
        {"a large storm is capped at the 10-year depth", 0, false, 80, bigStorm, 3},
        {"just below the cap", 2, false, 80, cap * 0.999, DepthOf(cap * 0.999)},
        {"a small storm", 0, false, 80, 5, DepthOf(5)},
        {"a storm of 0.001 in or less", 0, false, 80, 0.4 * std::pow(0.001, 1 / 0.662) / 0.127, -1},
        {"curve number 100: all of it runs off", 0, false, 100, 5, DepthOf(5)},
        {"below the initial abstraction, unclamped", 0, false, 50, 2, DepthOf(2)},
        {"below the initial abstraction, clamped", 2, true, 50, 2, DepthOf(2)},
        {"no curve number", 0, false, 0, 5, -1},
    };
    for (double lambda : {0.2, 0.05}) {
        Lambda(lambda);
        const DesignStormRunoff runoff(slope);
        for (const Case& c : cases) {
            // A negative depth skips Published, which also keeps the case with curve number 0 from
            // dividing by zero.
            double expected = c.depth < 0 ? 0 : Published(c.depth, lambda, c.cn);
            if (c.clamp) expected = std::max(0.0, expected);
            EXPECT_NEAR(runoff.Depth(c.day, 1, c.clamp, c.cn, c.erosivity), expected, 1e-12)
                << c.what << " at lambda " << lambda;
        }
        EXPECT_DOUBLE_EQ(runoff.Depth(0, 0, false, 80, bigStorm), Published(3, lambda, 80)) << "segment 0";
    }
    EXPECT_LT(Published(DepthOf(2), 0.2, 50), 0) << "the unclamped case is a negative difference";
    // The last pass of the loop left lambda at 0.05, so ia is 0.125 in and the result 2.875 *
    // 2.875 / 5.375, about 1.538 in.
    EXPECT_DOUBLE_EQ(RunoffRainfallDepth(slope, 0, 1, false, 80, bigStorm), Published(3, 0.05, 80));
}

TEST_F(DesignStorm, TheTenYearErosivityChoiceCapsTheStormsErosivity) {
    Choose("RUNOFF_RAINFALL_CHOICE_10_YR_EI");
    Param(climate, "EI_10_YR_HAND")->SetFloat(40, 0, 0, kVariantInterval, nullptr);
    const DesignStormRunoff runoff(slope);
    // The limit is read back from the climate instead of being assumed equal to the 40 entered by
    // hand.
    const double tenYear = Param(climate, "EI_10_YEAR")->GetFloat(0, 0, kVariantInterval, nullptr);
    ASSERT_GT(tenYear, 0);
    for (double erosivity : {5.0, tenYear, 1e6})
        EXPECT_DOUBLE_EQ(runoff.Depth(0, 0, false, 80, erosivity),
                         StormRunoffDepthCN(std::min(erosivity, tenYear), 0.2, 80))
            << erosivity;
    EXPECT_DOUBLE_EQ(runoff.Depth(1, 0, false, 80, 1e6), 0) << "the gate holds for this choice too";
}

TEST_F(DesignStorm, ASegmentsDaysAtOnceAreItsDaysOneByOne) {
    Param(climate, "EI_10_YR_HAND")->SetFloat(40, 0, 0, kVariantInterval, nullptr);
    const std::vector<double> curveNumbers = {80, 50, 100};  // day 1 has no erosivity
    const double cap = std::pow(3.0, 1 / 0.662) / 0.127;
    for (const char* choice : {"RUNOFF_RAINFALL_CHOICE_10_YR_24_HR", "RUNOFF_RAINFALL_CHOICE_10_YR_EI", "OTHER"}) {
        Choose(choice);
        const DesignStormRunoff runoff(slope);
        // The values lie at zero, below the cap, just under it and far above it; segment 5 is past
        // the two segments the slope has, and both calls must still agree there.
        for (double erosivity : {0.0, 2.0, cap * 0.999, 1e6})
            for (bool clamp : {false, true})
                for (int segment : {0, 1, 5}) {
                    const std::vector<double> days = runoff.Depths(segment, curveNumbers, clamp, erosivity);
                    ASSERT_EQ(days.size(), curveNumbers.size());
                    // The comparison is exact, without a tolerance, so both calls must arrive at
                    // the same bits.
                    for (int d = 0; d < 3; ++d)
                        EXPECT_EQ(days[d], runoff.Depth(d, segment, clamp, curveNumbers[d], erosivity))
                            << choice << " erosivity " << erosivity << " clamp " << clamp << " segment "
                            << segment << " day " << d;
                }
    }
}

TEST_F(DesignStorm, AMissingCoefficientTakesItsCatalogDefault) {
    EXPECT_DOUBLE_EQ(SlopeModelCoeff(slope, "ERV_COEFF_CN_INITIAL_ABSTRACTION_COEFF", nullptr), 0.2);
    CSubObj* bare = catalog.Obj("CLIMATE", "climates\\not a slope");
    ASSERT_NE(bare, nullptr);
    EXPECT_DOUBLE_EQ(SlopeModelCoeff(bare, "ERV_COEFF_CN_INITIAL_ABSTRACTION_COEFF", nullptr), 0.2)
        << "an object without coefficients";
    // A second coefficient with another default shows that the value follows the name asked for
    // and is not a fixed 0.2.
    EXPECT_DOUBLE_EQ(SlopeModelCoeff(bare, "ERV_COEFF_MANNING_TRANS_FACTOR", nullptr), 0.0008);
    EXPECT_DOUBLE_EQ(SlopeModelCoeff(nullptr, "ERV_COEFF_CN_INITIAL_ABSTRACTION_COEFF", nullptr), 0.2)
        << "no slope at all reads the default too";
}

}  // namespace
