// The slope steepness factor: its standard and cold-region forms, the log-log line between 3 and
// 15 ft on steep slopes, and the form a climate's switches choose.
#include "science/slope/steepness.h"

#include <gtest/gtest.h>

#include <cmath>

#include "framework/catalog/attr.h"
#include "tests/support/catalog_core.h"
#include "tests/support/message_capture.h"

namespace {

// Percent slope is rise over run, so the sine has to go through the angle: 12 % gives about
// 0.1191, not 0.12.
double Sine(double percent) {
    return std::sin(std::atan(percent / 100));
}

/// A climate with both switches, and two kinds of object that allow only one of them each.
const char kCatalog[] = R"(
  <Objects><Obj Name="CLIMATE_WITHOUT_SWITCH"/><Obj Name="CLIMATE_WITHOUT_CHOICE"/></Objects>
  <Obj Name="CLIMATE">
    <Bol Name="CHOOSE_FROZEN_EI" Default="FALSE"/>
    <Lst Name="REQUIV_CALC_CHOICE" Default="REQUIV_CALC_CHOICE_PULLMAN"/>
    <Choices Attr="REQUIV_CALC_CHOICE">"REQUIV_CALC_CHOICE_PULLMAN", "REQUIV_CALC_CHOICE_COLORADO_NW", "REQUIV_CALC_CHOICE_COLORADO_SW"</Choices>
  </Obj>
  <Obj Name="CLIMATE_WITHOUT_SWITCH"><AllowAttr Attr="REQUIV_CALC_CHOICE"/></Obj>
  <Obj Name="CLIMATE_WITHOUT_CHOICE"><AllowAttr Attr="CHOOSE_FROZEN_EI"/></Obj>)";

}  // namespace

TEST(SteepnessFactor, StandardAndColdRegionForms) {
    struct Case {
        const char* what;
        bool cold;
        // Steepness is in percent and distance in feet; factor is the expected result.
        double steepness, distance, factor;
    };
    // The two ends of the line for a 12 % slope, about 1.11 at 3 ft and 1.50 at 15 ft.
    const double s3 = 3 * std::pow(Sine(12), 0.8) + 0.564374, s15 = 16.8 * Sine(12) - 0.505913;
    // 9 % itself already takes the steep form, while 8.99 % does not. On the log-log line the
    // exponent is divided by log 5 because 15 / 3 = 5, so the line meets s15 exactly at 15 ft; at
    // 10 ft it gives about 1.39. Distances under 3 ft keep the short form, so 0 ft never reaches a
    // logarithm.
    const Case cases[] = {
        {"flat", false, 0, 100, 0.0319128},
        {"below 9 %", false, 5, 1, 10.8 * Sine(5) + 0.0319128},
        {"below 9 %, cold", true, 8.99, 1, 10.8 * Sine(8.99) + 0.0319128},
        {"9 %, long", false, 9, 15, 16.8 * Sine(9) - 0.505913},
        {"12 %, 3 ft: the short form", false, 12, 3, s3},
        {"12 %, 15 ft: the long form", false, 12, 15, s15},
        {"12 %, 10 ft on the log-log line", false, 12, 10,
         s3 * std::pow(10.0 / 3, std::log(s15 / s3) / std::log(5.0))},
        {"12 %, 0 ft", false, 12, 0, s3},
        {"20 %, cold, any length", true, 20, 10, std::pow(Sine(20) / 0.0896377, 0.6)},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(SteepnessFactor(c.cold, c.steepness, c.distance), c.factor, 1e-12) << c.what;
    // The log-log line lies between its ends.
    const double mid = SteepnessFactor(false, 12, 7);
    EXPECT_GT(mid, std::min(s3, s15));
    EXPECT_LT(mid, std::max(s3, s15));
}

TEST(SteepnessFactor, TheClimateChoosesTheForm) {
    testenv::CatalogCore catalog(kCatalog);
    ASSERT_TRUE(catalog.Started());
    struct Case {
        const char* what;
        const char* type;
        const char* frozen;  // null: left at the default
        const char* choice;
        bool cold;
    };
    // The cold form needs the Pullman choice and a frozen switch that is not off. A missing switch
    // counts as on, but a missing choice does not count as Pullman.
    const Case cases[] = {
        {"frozen, Pullman", "CLIMATE", "Yes", "REQUIV_CALC_CHOICE_PULLMAN", true},
        {"not frozen, Pullman", "CLIMATE", "No", "REQUIV_CALC_CHOICE_PULLMAN", false},
        {"frozen, another method", "CLIMATE", "Yes", "REQUIV_CALC_CHOICE_COLORADO_NW", false},
        {"switch missing, Pullman", "CLIMATE_WITHOUT_SWITCH", nullptr, "REQUIV_CALC_CHOICE_PULLMAN", true},
        {"switch missing, another method", "CLIMATE_WITHOUT_SWITCH", nullptr,
         "REQUIV_CALC_CHOICE_COLORADO_SW", false},
        {"choice missing", "CLIMATE_WITHOUT_CHOICE", "Yes", nullptr, false},
    };
    testenv::MessageCapture messages;  // a missing switch is no fault and shows nothing
    for (const Case& c : cases) {
        CSubObj* climate = catalog.Obj(c.type);
        // A null entry belongs to a type that does not allow the attribute, so there is nothing to
        // set.
        if (c.frozen) {
            CAttr* frozen = testenv::CatalogCore::Attr(climate, "CHOOSE_FROZEN_EI");
            // Only a negative result stops the test, as some cases write the value the default
            // already holds.
            ASSERT_GE(frozen->SetStr(c.frozen, 0, 0, kVariantInterval, nullptr), 0);
        }
        if (c.choice) {
            CAttr* choice = testenv::CatalogCore::Attr(climate, "REQUIV_CALC_CHOICE");
            ASSERT_GE(choice->SetStr(c.choice, 0, 0, kVariantInterval, nullptr), 0);
        }
        EXPECT_EQ(TopographyColdRegion(climate), c.cold) << c.what;
        // At 20 % and 10 ft the forms are well apart, about 1.60 cold and 2.34 standard, so a
        // wrong choice cannot pass by accident.
        EXPECT_DOUBLE_EQ(SteepnessFactor(climate, 20, 10), SteepnessFactor(c.cold, 20, 10)) << c.what;
    }
    // Without a climate the standard form applies.
    EXPECT_FALSE(TopographyColdRegion(nullptr));
    EXPECT_TRUE(testenv::MessageCapture::asked.empty());
}
