// The topographic factor LS: the slope-length factor in its two forms and the log-log line of
// steep short slopes outside the cold-region form, with the climate's switches in a catalog of
// the test's own.
#include "science/slope/topo_factor.h"

#include <gtest/gtest.h>

#include <cmath>

#include "framework/catalog/attr.h"
#include "science/slope/steepness.h"
#include "tests/support/catalog_core.h"

namespace {

// Both switches have defaults, so a climate left alone counts as not cold and a test needs to flip
// only one of them.
const char kCatalog[] = R"(
  <Obj Name="CLIMATE">
    <Bol Name="CHOOSE_FROZEN_EI" Default="FALSE"/>
    <Lst Name="REQUIV_CALC_CHOICE" Default="REQUIV_CALC_CHOICE_PULLMAN"/>
    <Choices Attr="REQUIV_CALC_CHOICE">"REQUIV_CALC_CHOICE_PULLMAN", "REQUIV_CALC_CHOICE_COLORADO_NW", "REQUIV_CALC_CHOICE_COLORADO_SW"</Choices>
  </Obj>)";

class TopoFactorTest : public ::testing::Test {
protected:
    // The two climates differ only in the frozen switch; the asserts make sure they are told apart
    // before a factor is compared.
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        standard = catalog.Obj("CLIMATE");
        cold = catalog.Obj("CLIMATE");
        ASSERT_GE(testenv::CatalogCore::Attr(cold, "CHOOSE_FROZEN_EI")
                      ->SetStr("Yes", 0, 0, kVariantInterval, nullptr),
                  0);
        ASSERT_TRUE(TopographyColdRegion(cold));
        ASSERT_FALSE(TopographyColdRegion(standard));
    }
    testenv::CatalogCore catalog{kCatalog};
    CSubObj* standard = nullptr;
    CSubObj* cold = nullptr;
};

}  // namespace

// The factor is (length / 72.6) to the power m. Outside the cold form a length below 15 ft is
// raised to 15, so 5 and 15 ft agree at 0.4545. 72.6 ft gives 1 whatever m is, and 290.4 is four
// times that, giving 2.
TEST_F(TopoFactorTest, LengthFactorOfShortSlopes) {
    const double m = 0.5;
    EXPECT_DOUBLE_EQ(SlopeLengthFactor(standard, 5, m), SlopeLengthFactor(standard, 15, m));
    EXPECT_DOUBLE_EQ(SlopeLengthFactor(standard, 15, m), std::sqrt(15 / 72.6));
    EXPECT_DOUBLE_EQ(SlopeLengthFactor(cold, 5, m), std::sqrt(5 / 72.6));
    EXPECT_LT(SlopeLengthFactor(cold, 5, m), SlopeLengthFactor(cold, 15, m));
    EXPECT_DOUBLE_EQ(SlopeLengthFactor(standard, 72.6, 0.7), 1);
    EXPECT_DOUBLE_EQ(SlopeLengthFactor(standard, 290.4, 0.5), 2);
}

TEST_F(TopoFactorTest, SteepShortSlopesOnTheLogLogLine) {
    const double m = 0.4;
    auto plain = [&](double s, double x) {
        return SteepnessFactor(false, s, x) * SlopeLengthFactor(false, x, m);
    };
    const double f3 = plain(9, 3), f15 = plain(9, 15);
    // A straight line in logarithms from 3 to 15 ft: the exponent is ln(f15 / f3) over ln(15 / 3),
    // applied to the ratio 10 / 3.
    const double line = f3 * std::pow(10.0 / 3, std::log(f15 / f3) / std::log(5.0));
    EXPECT_NEAR(ErosivityEquivalent(standard, 9, 10, m), line, 1e-12);
    EXPECT_GT(line, std::min(f3, f15));
    EXPECT_LT(line, std::max(f3, f15));
    struct Case {
        const char* what;
        CSubObj* climate;
        double steepness, length, ls;
    };
    // 9 % is already on the line, 8 % is not. At 72.6 ft the length factor is 1, so only the
    // steepness factor remains, and 16.8 * 0.0896377 - 0.505913 comes to 1.
    const Case cases[] = {
        {"at 3 ft", standard, 9, 3, f3},
        {"at 15 ft", standard, 9, 15, f15},
        {"below 9 % a plain product", standard, 8, 10, plain(8, 10)},
        {"long", standard, 20, 100, plain(20, 100)},
        {"cold: no line, the length itself", cold, 9, 10,
         SteepnessFactor(true, 9, 10) * SlopeLengthFactor(true, 10, m)},
        {"the unit plot", standard, 9, 72.6, 16.8 * std::sin(std::atan(0.09)) - 0.505913},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(ErosivityEquivalent(c.climate, c.steepness, c.length, m), c.ls, 1e-12) << c.what;
}
