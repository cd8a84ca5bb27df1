// The daily erodibility of a slope: the climate statistics (warm-day means, the thaw day), the
// ratio with its two constant sets and its cutoffs, the cold-day ratio, and the climate-year and
// simulation-day erodibility stored by the engine (frozen climates, irrigation water, a soil's
// choice read as its default, a slope without a climate).
#include "science/slope/erod_daily.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/units.h"
#include "science/management/operation.h"
#include "tests/science/slope/slope_core.h"
#include "tests/support/message_capture.h"

namespace {

using testenv::MessageCapture;
using testenv::SlopeCore;

// Checks a slope's daily erodibility from its formulas up to the columns the engine stores. Two
// tests call the climate statistics and the ratio functions directly; the rest use a fixture with
// one soil and a climate written day by day, and compare the stored columns with k times a ratio
// worked out in the test. The climate year and the simulation days have separate constant sets, so
// expected values differ between the two. Missing values are compared exactly with kNoValue.
constexpr double kNoValue = -1.0e8;

TEST(ErodClimate, WarmDayMeansAndTheLastThawDay) {
    struct Case {
        const char* what;
        std::vector<double> temp, precip;
        bool warm;
        double warmTemp, warmPrecip;
        int thaw;
    };
    // Warm means above 40 F and cold below 30 F. In the first case only 50 and 60 are warm, giving
    // means of 55 F and (0.2 + 0.4) / 2 = 0.3. A thaw day is a day that is not cold after one that
    // is: in the fourth case days 0 and 2 both qualify, day 0 through the cold last day, and the
    // later one is taken.
    const Case cases[] = {
        {"never below 30 F: no thaw day", {35, 50, 60}, {0.1, 0.2, 0.4}, true, 55, 0.3, -1},
        {"always below 30 F: no warm day, no thaw", {10, 20, 29}, {0.1, 0.1, 0.1}, false, 0, 0, -1},
        {"30 F is not cold, 40 F is not warm", {20, 30, 40, 41}, {1, 2, 3, 4}, true, 41, 4, 1},
        {"the last thaw counts, the year wraps", {40, 20, 45, 25}, {0, 0, 0.5, 0}, true, 45, 0.5, 2},
        {"a cold last day makes day 0 a thaw", {50, 50, 20}, {0.2, 0.2, 0}, true, 50, 0.2, 0},
    };
    for (const Case& c : cases) {
        const ErodClimate climate = ErodClimateStats(c.temp, c.precip);
        EXPECT_EQ(climate.hasWarmDays, c.warm) << c.what;
        EXPECT_NEAR(climate.warmTemp, c.warmTemp, 1e-12) << c.what;
        EXPECT_NEAR(climate.warmPrecip, c.warmPrecip, 1e-12) << c.what;
        // A result of -1 means that the year has no thaw, either because no day is cold or because
        // all of them are.
        EXPECT_EQ(climate.thawDay, c.thaw) << c.what;
    }
}

TEST(ErodRatio, TheTwoConstantSetsTheCutoffsAndColdDays) {
    // In order: the reference temperature and precipitation, the low and high cutoffs, and the
    // flag for a climate without warm-day means.
    const ErodReference ref{62.8, 0.123, 0.4, 2.0, false};
    // At the reference itself the ratio is a - b + c.
    EXPECT_NEAR(ErodRatio(kErodClimateYear, 62.8, 0.123, ref), 1.000, 1e-12);
    // The sets differ at the reference: 0.704 - 0.336 + 0.632 = 1.000 for the climate year, 0.591
    // - 0.324 + 0.732 = 0.999 for the simulation days. A mix-up of the two would fail here.
    EXPECT_NEAR(ErodRatio(kErodSimulationDays, 62.8, 0.123, ref), 0.999, 1e-12);
    // Unclipped, the ratio would be 0.368 + 0.632 * 5 / 0.123, about 26.
    EXPECT_DOUBLE_EQ(ErodRatio(kErodClimateYear, 62.8, 5.0, ref), 2.0) << "clipped at the high cutoff";
    // Unclipped, the ratio would be 0.704 - 0.336 * 200 / 62.8, about -0.37.
    EXPECT_DOUBLE_EQ(ErodRatio(kErodClimateYear, 200, 0, ref), 0.4) << "clipped at the low cutoff";
    const ErodReference inverted{62.8, 0.123, 1.5, 1.2, false};
    // The raw ratio 1.0 passes the high cutoff 1.2 and is then raised to 1.5. Applying the low
    // cutoff first would end at 1.2.
    EXPECT_DOUBLE_EQ(ErodRatio(kErodClimateYear, 62.8, 0.123, inverted), 1.5) << "high first, then low";
    EXPECT_DOUBLE_EQ(ErodRatio(kErodClimateYear, 10, 3, ErodReference{0, 0, 0.4, 2.0, true}), 1.0)
        << "no warm-day means";
    // Without the flag, a reference precipitation of 0 gives no value instead of a division by
    // zero.
    EXPECT_EQ(ErodRatio(kErodClimateYear, 50, 0.1, ErodReference{62.8, 0, 0.4, 2.0, false}), kNoValue);
    // The decay is 0.2 per degree below 30 F: at 20 F, exp(-0.2 * 10) * 0.8, about 0.108.
    EXPECT_NEAR(ErodColdRatio(20, 0.8), std::exp(-2.0) * 0.8, 1e-15);
    // A missing thaw ratio is passed on unscaled, so it can still be recognised.
    EXPECT_EQ(ErodColdRatio(20, kNoValue), kNoValue);

    const ErodClimate noThaw = ErodClimateStats({50, 60}, {0.1, 0.1});
    EXPECT_EQ(ErodThawRatio(kErodClimateYear, noThaw, ref), 1.0);
}

/// A slope with one segment on a soil of the test's choice and a climate of daily series.
struct ErodDaily : testenv::SlopeTest {
    MessageCapture messages;
    CFileObj* climate = nullptr;
    CFileObj* soil = nullptr;
    // The soil's own erodibility, read in the same unit as Column() so that expected values are
    // plain multiples of it.
    double k = 0;

    void SetUp() override {
        testenv::SlopeTest::SetUp();
        climate = catalog.File("climates\\test");
        soil = catalog.File("soils\\test");
        ASSERT_NE(climate, nullptr);
        ASSERT_NE(soil, nullptr);
        SlopeCore::Param(slope, "SOIL_PTR")->SetStr("soils\\test", 0, 0, kVariantInterval, nullptr);
        SlopeCore::Param(slope, "CLIMATE_PTR")->SetStr("climates\\test", 0, 0, kVariantInterval, nullptr);
        for (const char* name : {"SEGMENT", "SEG_MAN", "SEG_SOIL", "SEG_STEEP", "SEG_HORIZ", "SEG_VERT",
                                 "SEG_HYPOT", "SEG_MAN_LAYER", "SEG_SOIL_LAYER"})
            SlopeCore::Param(slope, name);
        catalog.Run();
        // Stops the test if the segment did not pick up this soil, since k would then describe
        // another one.
        ASSERT_EQ(SlopeCore::Param(slope, "SEG_SOIL")->GetStr(0), "soils\\test");
        Choice("TIME_VARYING_EROD_CHOICE_VARIES_ABOUT_REFERENCE");
        k = SlopeCore::Value(soil, "ERODIBILITY", "U_ENGLISH_EROD");
        ASSERT_GT(k, 0);
    }
    void Choice(const char* text) {
        // Only stores the text; a test that changes the choice after a run has to announce the
        // change itself.
        SlopeCore::Param(soil, "TIME_VARYING_EROD_CHOICE")->SetStr(text, 0, 0, kVariantInterval, nullptr);
    }
    /// The climate's days: temperatures in °F and precipitation in inches, stored as the
    /// climate keeps them (°C, mm).
    void Days(const std::vector<double>& fahrenheit, const std::vector<double>& inches) {
        // The pairs hold pointers, so the vectors must outlive the loop; the unit goes with the
        // values so that they are converted on storing.
        for (const auto& [name, values, unit] :
             {std::tuple{"DAILY_TEMP", &fahrenheit, "U_DEGREE_F"}, std::tuple{"DAILY_PRECIP", &inches, "U_INCH"}}) {
            CAttr* attr = SlopeCore::Param(climate, name);
            attr->SetCalcFn("");
            attr->SetCustom(true);
            attr->SetDimSize(static_cast<int>(values->size()));
            for (size_t i = 0; i < values->size(); ++i)
                attr->SetFloat((*values)[i], static_cast<int>(i), 0, kVariantInterval, unit);
            AnnounceChange(attr);
        }
    }
    std::vector<double> Column(const char* name, int days) {
        CAttr* attr = SlopeCore::Param(slope, name);
        std::vector<double> values;
        for (int d = 0; d < days; ++d) values.push_back(attr->GetFloat(d, 0, kVariantInterval, "U_ENGLISH_EROD"));
        return values;
    }
};

/// A year at the reference (62.8 °F, 0.123 in) with a cold stretch: days 100 to 109 at 20 °F, the
/// thaw on day 110 at 50 °F and 0.3 in; the last day is cold too.
void ReferenceYear(std::vector<double>& temp, std::vector<double>& precip) {
    temp.assign(365, 62.8);
    precip.assign(365, 0.123);
    // The cold last day makes day 0 a thaw day as well, but day 110 comes later and is the one
    // used.
    temp[364] = 20;
    for (int d = 100; d < 110; ++d) temp[d] = 20;
    temp[110] = 50;
    precip[110] = 0.3;
}

TEST_F(ErodDaily, TheClimateYearScalesKByTheReferenceAndTheThaw) {
    std::vector<double> temp, precip;
    ReferenceYear(temp, precip);
    Days(temp, precip);
    SlopeCore::Param(slope, "SEG_EROD_DAILY");
    SlopeCore::Param(slope, "PC_EROD_DAILY");
    catalog.Run();
    const std::vector<double> year = Column("SEG_EROD_DAILY", 365);
    // The terms are 0.704 - 0.268 + 1.541, about 1.978, just under the cutoff of 2.0, so the
    // formula itself is tested and not the clipping.
    const double thaw = std::min(2.0, 0.704 - 0.336 * 50 / 62.8 + 0.632 * 0.3 / 0.123);
    EXPECT_NEAR(year[0], k, 1e-6) << "a day at the reference: ratio 1";
    // Cold days take the ratio of the thaw day, not one from their own weather: exp(-2) * 1.978 is
    // about 0.268 of k.
    EXPECT_NEAR(year[105], std::exp(-0.2 * 10) * thaw * k, 1e-6) << "a cold day";
    EXPECT_NEAR(year[110], thaw * k, 1e-6) << "the thaw day";
    EXPECT_EQ(Column("PC_EROD_DAILY", 365), year) << "the one soil layer ends with the one segment";

    Choice("TIME_VARYING_EROD_CHOICE_INVARIANT");
    AnnounceChange(SlopeCore::Param(soil, "TIME_VARYING_EROD_CHOICE"));
    catalog.Run();
    EXPECT_EQ(Column("SEG_EROD_DAILY", 365), std::vector<double>(365, k));
}

TEST_F(ErodDaily, AFrozenClimateGivesKOnEveryDayAndAShortYearNoValues) {
    std::vector<double> temp, precip;
    ReferenceYear(temp, precip);
    Days(temp, precip);
    CAttr* frozen = SlopeCore::Param(climate, "CHOOSE_FROZEN_EI");
    frozen->SetCalcFn("");
    frozen->SetCustom(true);
    // The soil's choice still says that erodibility varies, yet the frozen climate wins, even on
    // the cold days.
    CAttr::SetIntAt(frozen, 1, 0, 0);
    AnnounceChange(frozen);
    for (const char* name : {"SEG_EROD_DAILY", "SEG_SIM_DAY_ERODIBILITY", "SEG_SIM_DAY_ERODIBILITY_RATIO"})
        SlopeCore::Param(slope, name);
    catalog.Run();
    const int days = SlopeCore::Param(slope, "DAY_IN_SIM")->GetSize();
    ASSERT_GT(days, 0);
    EXPECT_EQ(Column("SEG_EROD_DAILY", 365), std::vector<double>(365, k));
    EXPECT_EQ(Column("SEG_SIM_DAY_ERODIBILITY", days), std::vector<double>(days, k));
    EXPECT_EQ(Column("SEG_SIM_DAY_ERODIBILITY_RATIO", days), std::vector<double>(days, 1.0));

    // A climate year of ten days.
    CAttr::SetIntAt(frozen, 0, 0, 0);
    AnnounceChange(frozen);
    // Ten days cannot fill the climate year, and the whole column turns to no value, including the
    // days that do have weather.
    Days(std::vector<double>(10, 50.0), std::vector<double>(10, 0.1));
    catalog.Run();
    EXPECT_EQ(Column("SEG_EROD_DAILY", 365), std::vector<double>(365, kNoValue));
    EXPECT_EQ(Column("SEG_SIM_DAY_ERODIBILITY", days), std::vector<double>(days, kNoValue));
    int told = 0;
    for (const std::string& key : MessageCapture::Keys()) told += key == "MB_EROD_NO_CLIMATE_DAYS";
    // A lower bound only, as more than one calculation may report the short year.
    EXPECT_GE(told, 1);
}

TEST_F(ErodDaily, IrrigationRaisesWarmDaysOnlyAndOnlyToTheHighCutoff) {
    std::vector<double> temp, precip;
    ReferenceYear(temp, precip);
    Days(temp, precip);
    for (const char* name : {"SEG_SIM_DAY_ERODIBILITY", "SEG_SIM_DAY_EROD_NO_IRRIG", "SEG_SIM_DAY_ERODIBILITY_RATIO"})
        SlopeCore::Param(slope, name);
    catalog.Run();
    const int days = SlopeCore::Param(slope, "DAY_IN_SIM")->GetSize();
    const int first = static_cast<int>(SlopeCore::Value(slope, "JULIAN_DAY_FIRST_OP_FIRST_MAN", nullptr));
    ASSERT_GT(days, 0);
    CAttr* water = SlopeCore::Param(slope, "SEG_SIM_DAY_TOTAL_WATER_DEPTH");
    water->SetCalcFn("");
    water->SetCustom(true);
    // With 5 in of water on each day the precipitation term alone is 0.732 * 5 / 0.123, about
    // 29.8, far above the high cutoff.
    for (int f = 0; f < days; ++f) water->SetFloat(5.0, f, 0, kVariantInterval, "U_INCH");
    AnnounceChange(water);
    catalog.Run();
    const std::vector<double> wet = Column("SEG_SIM_DAY_ERODIBILITY", days);
    const std::vector<double> dry = Column("SEG_SIM_DAY_EROD_NO_IRRIG", days);
    for (int f = 0; f < days; ++f) {
        // Turns a simulation day into a climate day from 0 to 364. A first day of 100 puts f = 0
        // on index 99 and f = 266 on index 0; the added 365 keeps the index from going negative
        // when the first day is 0.
        const int d = ((first - 1 + f) % 365 + 365) % 365;
        const double t = temp[d];
        if (t < 30) {
            EXPECT_NEAR(wet[f], dry[f], 1e-12) << "a cold day, day " << f;
        } else {
            EXPECT_NEAR(wet[f], 2.0 * k, 1e-9) << "a warm day, day " << f;
            // Uses the simulation-day constants. On day 110 they give about 2.118, which the
            // cutoff brings down to 2.0.
            const double expected = std::min(2.0, 0.591 - 0.324 * t / 62.8 + 0.732 * precip[d] / 0.123);
            EXPECT_NEAR(dry[f], std::max(0.4, expected) * k, 1e-9) << "without the water, day " << f;
        }
    }

    // A first day of 0 puts simulation day 0 on the climate's last day, a cold one.
    CAttr* firstDay = SlopeCore::Param(slope, "JULIAN_DAY_FIRST_OP_FIRST_MAN");
    firstDay->SetCalcFn("");
    firstDay->SetCustom(true);
    // Now (0 - 1 + 0) % 365 is -1, which wraps to climate day 364 at 20 F.
    firstDay->SetFloat(0, 0, 0, kVariantInterval, nullptr);
    AnnounceChange(firstDay);
    catalog.Run();
    const double thaw = std::min(2.0, 0.591 - 0.324 * 50 / 62.8 + 0.732 * 0.3 / 0.123);
    // The thaw ratio is clipped to 2.0, so the expected value is exp(-2) * 2.0 * k, about 0.271 of
    // k. The column without irrigation has the same value, because water does not count on a cold
    // day.
    EXPECT_NEAR(Column("SEG_SIM_DAY_ERODIBILITY", 1)[0], std::exp(-2.0) * thaw * k, 1e-9);
    EXPECT_NEAR(Column("SEG_SIM_DAY_EROD_NO_IRRIG", 1)[0], std::exp(-2.0) * thaw * k, 1e-9);
}

}  // namespace
