// A climate on a core started on the built-in catalogs: its daily series made by the engine
// from inputs set through the edit road, the annual precipitation and its half-months, the
// runoff adjustment south of the equator and under erosivity density, the snow adjustment and
// its guards, finite series beyond the polar circles, degree days, the label lists, and an
// edit that reruns only the functions that read it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <set>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/catalog_loader.h"
#include "framework/core/engine.h"
#include "framework/core/orvix_core.h"
#include "framework/core/sub_obj.h"
#include "framework/util/number_text.h"
#include "framework/util/session_log.h"
#include "framework/util/text_helpers.h"
#include "framework/util/titles.h"
#include "science/common/outputs.h"
#include "science/hydrology/disaggregate.h"
#include "science/hydrology/solar.h"
#include "tests/support/catalog_core.h"
#include "tests/support/message_capture.h"
#include "tests/support/test_env.h"

namespace {

using testenv::CatalogCore;

// Fixture shared by the tests below. GoogleTest builds a new one for each test, so each starts
// with its own core and its own climate, and nothing entered in one test reaches another. A test
// enters months through Edit or EditAll, calls Run to let the engine recompute, and reads the
// outputs back with Values. An edit followed by a read without Run in between is not what these
// tests check.
class ClimateFns : public ::testing::Test {
protected:
    CatalogCore catalog{std::string(ModelCatalogText())};
    // A reference into the catalog member, so catalog must stay declared above it: members are
    // initialized in the order of their declaration.
    COrvixCore& core = catalog.core;
    CSubObj* climate = nullptr;

    void SetUp() override {
        // A fatal failure here ends SetUp, and GoogleTest then skips the test body, so no test
        // runs with climate still null.
        ASSERT_TRUE(catalog.Started());
        core.SetState(DLLSTATE_APPRUNNING);
        climate = catalog.Obj("CLIMATE", "climates\\test");
    }
    CAttr* Attr(const char* name) { return CatalogCore::Attr(climate, name); }
    /// Stores a text through the edit road, as a user's entry.
    void Edit(const char* name, int index, const std::string& text) {
        // Any result of 0 or more passes, unlike the exact 1 in Clear, as the tests often enter
        // the same months again. A fatal failure leaves only this helper; the calling test goes
        // on.
        ASSERT_GE(Attr(name)->DoCmdSetStr(text.c_str(), index, 1, -2, ""), 0) << name << "[" << index << "]";
    }
    /// Stores the no value at the index, as a stored or imported climate holds it.
    void Clear(const char* name, int index) {
        // The value is stored directly and not through DoCmdSetStr, so the change has to be
        // announced separately for the functions that read it to rerun.
        ASSERT_EQ(Attr(name)->SetStr("NaN", index, 0, kVariantInterval, ""), 1) << name << "[" << index << "]";
        AnnounceChange(Attr(name));
    }
    // Enters values[i] at index i as number text, thus taking the same road as a typed entry. The
    // attribute must have room for as many elements as the list.
    void EditAll(const char* name, const std::vector<double>& values) {
        for (size_t i = 0; i < values.size(); ++i)
            Edit(name, static_cast<int>(i), FloatNumberText(values[i], nullptr));
    }
    void Run() { catalog.Engine().Run(); }
    // Returns a copy taken at the time of the call. Tests rely on this to hold the results of one
    // Run against those of the next, after the attribute itself has changed.
    std::vector<double> Values(const char* name, const char* unit = "") {
        CAttr* attr = Attr(name);
        std::vector<double> values;
        for (int i = 0; i < attr->GetSize(); ++i)
            values.push_back(attr->GetFloat(i, 0, kVariantInterval, unit));
        return values;
    }
    // Reads element 0, so the attribute must have at least one element.
    double Value(const char* name, const char* unit = "") { return Values(name, unit)[0]; }
};

double Sum(const std::vector<double>& values) {
    return std::accumulate(values.begin(), values.end(), 0.0);
}

// The no value is tested separately because it compares equal to itself, as the EXPECT_EQ checks
// below need, so it is no NaN that isfinite would catch. An empty list counts as finite.
bool AllFinite(const std::vector<double>& values) {
    for (double v : values)
        if (!std::isfinite(v) || v == kNoValueFloat) return false;
    return true;
}

// Millimetres by month from January, 990 in all. No month is zero, so the tolerances and ratios
// taken from a month are usable.
const std::vector<double> kHumidPrecip = {60, 55, 80, 95, 110, 120, 100, 90, 85, 70, 65, 60};
// Degrees C by month from January. The sum is 104, a mean of 8.667 over twelve equal months;
// January, February and December lie below freezing.
const std::vector<double> kColdWinterTemp = {-8, -5, 2, 9, 15, 20, 23, 22, 17, 10, 3, -4};

TEST_F(ClimateFns, DailySeriesFollowTheMonthsEditedThroughTheEditRoad) {
    EditAll("PRECIP", kHumidPrecip);
    EditAll("TEMP", kColdWinterTemp);
    Run();
    const std::vector<double> daily = Values("DAILY_PRECIP");
    ASSERT_EQ(daily.size(), 365u);
    // Index of the month's first day in the daily series: 0 for January, 31 for February, 59 for
    // March.
    int first = 0;
    for (int m = 0; m < 12; ++m) {
        const double month =
            std::accumulate(daily.begin() + first, daily.begin() + first + kMonthDays[m], 0.0);
        // A single month may be off by a thousandth, for example 0.1 mm of July's 100 mm, while
        // the year's total below must hold to 1e-9.
        EXPECT_NEAR(month, kHumidPrecip[m], kHumidPrecip[m] * 1e-3) << m;
        first += kMonthDays[m];
    }
    EXPECT_NEAR(Sum(Values("PERIOD_PRECIP")), Sum(kHumidPrecip), 1e-9)
        << "the half-months add up to the year";
    EXPECT_NEAR(Value("ANNUAL_PPT", "U_MM"), Sum(kHumidPrecip), 1e-9);
    // The daily mean is held to the plain mean of the twelve months, 8.667, not to the one
    // weighted by days. Weighting would give 3190 / 365 = 8.74, outside the tolerance of 0.01.
    EXPECT_NEAR(Sum(Values("DAILY_TEMP")) / 365, Sum(kColdWinterTemp) / 12, 0.01);
    // Each month has two half-months, so index 0 is the first half of January and index 13 the
    // second half of July (13 / 2 = 6).
    const std::vector<double> halfTemps = Values("PERIOD_TEMP");
    EXPECT_LT(halfTemps[0], halfTemps[13]) << "January is colder than July";

    // July goes from 100 to 300 mm, so the year must rise by 200 to 1190. This shows that a second
    // edit reaches series that have already been computed.
    Edit("PRECIP", 6, "300");
    Run();
    EXPECT_NEAR(Sum(Values("DAILY_PRECIP")), Sum(kHumidPrecip) + 200, 1e-9);
    EXPECT_NEAR(Value("ANNUAL_PPT", "U_MM"), Sum(kHumidPrecip) + 200, 1e-9);
}

TEST_F(ClimateFns, AMonthWithoutPrecipitationLeavesTheYearWithoutATotal) {
    EditAll("PRECIP", kHumidPrecip);
    // April has no value. The year must then have none either, not the 895 mm that the other
    // eleven months add up to.
    Clear("PRECIP", 3);
    Run();
    EXPECT_EQ(Value("ANNUAL_PPT"), kNoValueFloat);
}

// Each case computes the whole year first, then clears one month and runs again. The days of that
// month must have no value, the months next to it must stay within the range of the whole series,
// and months further away must match it day by day.
TEST_F(ClimateFns, AMonthWithoutAValueHasDaysWithoutOneAndLeavesTheOtherMonthsAsTheyAre) {
    const struct {
        const char* name;
        const char* daily;
        int month;
        double tolerance;  ///< of the months away from it: the year is brought to the months given
    } cases[] = {{"TEMP", "DAILY_TEMP", 5, 0.01}, {"PRECIP", "DAILY_PRECIP", 3, 1e-4}};
    testenv::MessageCapture messages;
    for (const auto& c : cases) {
        // Both lists are entered again for each case, which also restores the month that the case
        // before it cleared.
        EditAll("PRECIP", kHumidPrecip);
        EditAll("TEMP", kColdWinterTemp);
        Run();
        const std::vector<double> whole = Values(c.daily);
        const double low = *std::min_element(whole.begin(), whole.end());
        const double high = *std::max_element(whole.begin(), whole.end());
        Clear(c.name, c.month);
        // Messages of the run on the whole year are dropped here, so the count of exactly one
        // below belongs to the run with the missing month.
        messages.asked.clear();
        Run();
        const std::vector<std::string> keys = messages.Keys();
        EXPECT_EQ(std::count(keys.begin(), keys.end(), std::string("MB_PERIOD_WITHOUT_VALUE")), 1) << c.name;
        const std::vector<double> without = Values(c.daily);
        ASSERT_EQ(without.size(), 365u);
        const std::vector<double> months = Values(c.name);
        int first = 0;
        double sumGiven = 0;
        int daysGiven = 0;
        for (int m = 0; m < 12; ++m) {
            double sum = 0;
            for (int d = first; d < first + kMonthDays[m]; ++d) {
                if (m == c.month) {
                    ASSERT_EQ(without[d], kNoValueFloat) << c.name << " day " << d;
                    continue;
                }
                ASSERT_GE(without[d], low - c.tolerance) << c.name << " day " << d;
                ASSERT_LE(without[d], high + c.tolerance) << c.name << " day " << d;
                // The neighbours of the cleared month may change shape, so only the range is
                // checked for them. The distance does not wrap round the year, which suffices for
                // June and April; a case clearing January would have to treat December as a
                // neighbour too.
                if (std::abs(m - c.month) > 1)
                    ASSERT_NEAR(without[d], whole[d], c.tolerance) << c.name << " day " << d;
                sum += without[d];
            }
            if (m != c.month) {
                sumGiven += sum;
                daysGiven += kMonthDays[m];
            }
            if (m != c.month && std::string(c.name) == "PRECIP")
                EXPECT_NEAR(sum, months[m], months[m] * 1e-3) << "each month keeps its total, month " << m;
            first += kMonthDays[m];
        }
        // The cleared month is left out because months[c.month] holds the no value, which would
        // swamp the sum.
        double monthsGiven = 0;
        for (int m = 0; m < 12; ++m)
            if (m != c.month) monthsGiven += months[m];
        // For TEMP the mean over the 335 remaining days must equal the plain mean of eleven
        // months, (104 - 20) / 11 = 7.636. For PRECIP the remaining days must add up to 990 - 95 =
        // 895.
        if (std::string(c.name) == "TEMP")
            EXPECT_NEAR(sumGiven / daysGiven, monthsGiven / 11, 1e-9) << "the mean of the months given";
        else
            EXPECT_NEAR(sumGiven, monthsGiven, 1e-9) << "the total of the months given";
        // A half-month may have no value or an ordinary one. The wide bounds catch a no value that
        // was averaged or summed into a result as if it were a number.
        for (double half : Values(c.name == std::string("TEMP") ? "PERIOD_TEMP" : "PERIOD_PRECIP"))
            ASSERT_TRUE(half == kNoValueFloat || (half > -1e6 && half < 1e6)) << c.name;
    }
}

// Computes the listed outputs once, then turns on the engine log, changes April's temperature and
// reads from the log which functions ran. Functions that read only precipitation or latitude must
// not appear.
TEST_F(ClimateFns, EditingOneTemperatureRerunsOnlyTheFunctionsThatReadIt) {
    for (const char* output :
         {"DAILY_PRECIP", "ANNUAL_PPT", "DAILY_TEMP", "DAILY_BLANEY_CRIDDLE_ET", "DAILY_PAN_EVAP",
          "DAILY_CLIMATE_INSOLATION_PORTION", "DAILY_CQESTR_DEGREE_DAYS", "DAILY_CLIMATE_RUNOFF_ADJUST",
          "DAILY_SNOW_ADJUSTED_PRECIP"})
        Attr(output);
    Edit("LATITUDE", 0, "40");  // without a latitude the evapotranspiration reads no temperature
    Run();
    core.Titles().SetTitle("App.Engine.Logging", "1", TITLE_SESSION);
    // The length of the log before the edit; the text from there on belongs to the run after it,
    // so earlier entries are not counted.
    const size_t before = testenv::ReadFile(core.Logs().Path(LOG_HIST)).size();
    Edit("TEMP", 3, "14");
    Run();
    core.Titles().SetTitle("App.Engine.Logging", "0", TITLE_SESSION);
    const std::string log = testenv::ReadFile(core.Logs().Path(LOG_HIST)).substr(before);
    // A multiset keeps repeats, so a function that ran twice for the one edit would fail the
    // comparison as well.
    std::multiset<std::string> ran;
    const std::string mark = "<app name='CFn::Calc' fn='";
    for (size_t at = log.find(mark); at != std::string::npos; at = log.find(mark, at + 1)) {
        std::string name = log.substr(at + mark.size(), log.find('\'', at + mark.size()) - at - mark.size());
        // The log writes an underscore in a function name as the five characters &und;, so each is
        // turned back before the names are compared.
        for (size_t u; (u = name.find("&und;")) != std::string::npos;) name.replace(u, 5, "_");
        ran.insert(name);
    }
    // The precipitation adjusted for snow reruns because it reads temperature, but the function of
    // DAILY_PRECIP is absent. The monthly runoff adjustment is listed although only the daily one
    // was asked for, since the daily series is built from it.
    EXPECT_EQ(ran, (std::multiset<std::string>{"FN_BLANEY_CRIDDLE", "FN_DAILY_CLIMATE_RUNOFF_ADJUST",
                                               "FN_DAILY_CQESTR_DEGREE_DAYS", "FN_DAILY_SNOW_ADJUSTED_PRECIP",
                                               "FN_DAILY_TEMP", "FN_MONTHLY_CLIMATE_RUNOFF_ADJUST"}));
}

TEST_F(ClimateFns, RunoffAdjustmentTakesTheColumnSixMonthsOnSouthOfTheEquator) {
    // Every month alike: only the coefficients of the month's column remain. The densities are
    // the entered ones, below the damping.
    Edit("CLIMATE_EI_CHOICE", 0, "CLIMATE_EI_CHOICE_R_RATIO");
    // With 50 mm and 15 C in each month, differences between months can come only from the
    // coefficients chosen for them.
    EditAll("PRECIP", std::vector<double>(12, 50));
    EditAll("TEMP", std::vector<double>(12, 15));
    Edit("LATITUDE", 0, "35");
    Run();
    const std::vector<double> north = Values("MONTHLY_CLIMATE_RUNOFF_ADJUST");
    // 0.4602 + 0.1857 - 0.186 = 0.4599 for January in the north.
    EXPECT_NEAR(north[0], 0.4602 + 0.01238 * 15 - 0.00372 * 50, 1e-9);
    Edit("LATITUDE", 0, "-35");
    Run();
    const std::vector<double> south = Values("MONTHLY_CLIMATE_RUNOFF_ADJUST");
    // 2.2621 - 0.4881 + 0.1875 = 1.9615, far enough from the northern 0.4599 that a column left
    // unshifted cannot pass.
    EXPECT_NEAR(south[0], 2.2621 - 0.03254 * 15 + 0.00375 * 50, 1e-9) << "January takes the July column";
    // The modulo wraps the shift round the year: September (k = 8) in the south equals March (14 %
    // 12 = 2) in the north.
    for (int k = 0; k < 12; ++k) EXPECT_NEAR(south[k], north[(k + 6) % 12], 1e-12) << k;
    const std::vector<double> daily = Values("DAILY_CLIMATE_RUNOFF_ADJUST");
    EXPECT_NEAR(Sum(daily) / 365, Sum(south) / 12, 1e-9);
    for (double day : daily) ASSERT_GE(day, 0);
}

TEST_F(ClimateFns, ErosivityDensityDampsTheRunoffAdjustmentAboveThree) {
    Edit("CLIMATE_EI_CHOICE", 0, "CLIMATE_EI_CHOICE_R_RATIO");  // the densities are entered
    EditAll("PRECIP", kHumidPrecip);
    EditAll("TEMP", kColdWinterTemp);
    Run();
    // The baseline is taken before any density is entered; the first case then shows that a
    // density of exactly 3 leaves it unchanged.
    const std::vector<double> undamped = Values("MONTHLY_CLIMATE_RUNOFF_ADJUST");
    const struct {
        const char* density;
        const char* damping;
        double factor;
    } cases[] = {{"3", "Yes", 1}, {"10", "Yes", 0.125}, {"17", "Yes", 0}, {"17", "No", 1}};
    // Each case sets both the density and the switch, so nothing carries over from the one before.
    // The damping is not linear: 10 lies halfway between 3 and 17, yet the factor is 0.125, not
    // 0.5. At 17 the adjustment vanishes, unless the switch is off.
    for (const auto& c : cases) {
        EditAll("EROS_DENSITY_MONTHLY", std::vector<double>(12, TextToDouble(c.density)));
        Edit("USE_CLIMATE_RUNOFF_EROS_DENS_ADJUST", 0, c.damping);
        Run();
        const std::vector<double> adjusted = Values("MONTHLY_CLIMATE_RUNOFF_ADJUST");
        for (int k = 0; k < 12; ++k)
            EXPECT_NEAR(adjusted[k], undamped[k] * c.factor, 1e-12)
                << c.density << " " << c.damping << " " << k;
    }
}

TEST_F(ClimateFns, SnowAdjustmentKeepsWarmMonthsInProportionAndTheAnnualTotal) {
    std::vector<double> temps = kColdWinterTemp;
    // January at -5 C after December at -2 C are the temperatures behind the worked numbers below.
    temps[0] = -5;
    temps[11] = -2;
    EditAll("PRECIP", kHumidPrecip);
    EditAll("TEMP", temps);
    Run();
    const std::vector<double> adjusted = Values("MONTHLY_SNOW_ADJUSTED_PRECIP");
    EXPECT_NEAR(Sum(adjusted), Sum(kHumidPrecip), 1e-9);
    // All months rescaled alike: June (20 C) is the measure; January (-5 C after -2 C) keeps
    // 30 - ((-3 (0.005236 (-5) - 0.042972) + 0.006626 (-5) - 0.064502) 30 - 0.27) of 60.
    const double scale = adjusted[5] / kHumidPrecip[5];
    for (int m = 4; m <= 8; ++m) EXPECT_NEAR(adjusted[m], kHumidPrecip[m] * scale, 1e-9) << m;
    // The reduction is 0.109824 x 60 - 0.27 = 6.319 mm, which leaves January 53.681 of its 60 mm
    // before scaling.
    EXPECT_NEAR(adjusted[0] / scale, 60 - (0.109824 * 60 - 0.27), 1e-9);
    EXPECT_NEAR(Sum(Values("DAILY_SNOW_ADJUSTED_PRECIP")), Sum(kHumidPrecip), 1e-6);

    EditAll("TEMP", std::vector<double>(12, 8));
    Run();
    const std::vector<double> kept = Values("MONTHLY_SNOW_ADJUSTED_PRECIP");
    for (int m = 0; m < 12; ++m)
        EXPECT_NEAR(kept[m], kHumidPrecip[m], 1e-9) << "at 8 C a month keeps its precipitation";
}

// With no precipitation there is nothing to bring back to an annual total, so a scale would have a
// zero in it. The outputs must stay finite, and the message must appear in just the cases marked
// for it.
TEST_F(ClimateFns, SnowAdjustmentWithNothingToScaleStaysFiniteAndSaysSoOnce) {
    testenv::MessageCapture messages;
    const struct {
        const char* what;
        double temperature;
        bool missingMonth;
        bool message;
    } cases[] = {
        {"all months frozen and dry", -10, false, false},
        {"all months warm and dry", 20, false, true},
        {"a month without precipitation", -10, true, true},
    };
    for (const auto& c : cases) {
        messages.asked.clear();
        EditAll("PRECIP", std::vector<double>(12, 0));
        EditAll("TEMP", std::vector<double>(12, c.temperature));
        // This has to follow EditAll, which would otherwise write a zero over the cleared month.
        if (c.missingMonth) Clear("PRECIP", 2);
        Run();
        for (const char* name : {"MONTHLY_SNOW_ADJUSTED_PRECIP", "DAILY_SNOW_ADJUSTED_PRECIP"})
            for (double v : Values(name)) ASSERT_TRUE(std::isfinite(v)) << c.what << " " << name;
        const std::vector<std::string> keys = messages.Keys();
        const auto said =
            std::count(keys.begin(), keys.end(), std::string("MB_SNOW_ADJUSTED_PRECIP_UNSCALED"));
        EXPECT_EQ(said > 0, c.message) << c.what;
        // The monthly and the daily output are both read, yet the message may appear once at most.
        EXPECT_LE(said, 1) << c.what;
    }
}

TEST_F(ClimateFns, PolarAndEquatorialLatitudesGiveFiniteEvapotranspirationAndInsolation) {
    EditAll("TEMP", kColdWinterTemp);
    const struct {
        const char* latitude;
        int darkMonth;  ///< a month of polar night (no daytime hours), -1 for none
        int lightMonth;
    } cases[] = {{"66.6", -1, 5}, {"80", 11, 5}, {"-89", 5, 11}, {"0", -1, 0}};
    // The December mean of -4 C still gives 0.46 x (-4) + 8 = 6.16, so a zero in the dark month at
    // latitude 80 comes from the missing daylight and not from the cold.
    for (const auto& c : cases) {
        Edit("LATITUDE", 0, c.latitude);
        Run();
        for (const char* name :
             {"MONTHLY_BLANEY_CRIDDLE_ET", "DAILY_BLANEY_CRIDDLE_ET", "DAILY_CLIMATE_INSOLATION_PORTION"})
            EXPECT_TRUE(AllFinite(Values(name))) << c.latitude << " " << name;
        const std::vector<double> et = Values("MONTHLY_BLANEY_CRIDDLE_ET");
        EXPECT_GT(et[c.lightMonth], 10) << c.latitude;
        if (c.darkMonth >= 0) {
            EXPECT_EQ(et[c.darkMonth], 0) << c.latitude;
        }
        const std::vector<double> portion = Values("DAILY_CLIMATE_INSOLATION_PORTION");
        // The portions are relative to the brightest day of the year, so the largest is exactly 1
        // at each latitude.
        EXPECT_DOUBLE_EQ(*std::max_element(portion.begin(), portion.end()), 1.0) << c.latitude;
    }
    // At the equator every month has about 100 / 365 per cent of the daytime hours a day.
    const std::vector<double> et = Values("MONTHLY_BLANEY_CRIDDLE_ET");
    // The values come from the last case of the loop, so latitude 0 has to stay last. Dividing by
    // the temperature term and the days leaves the percentage per day, 100 / 365 = 0.274.
    for (int m = 0; m < 12; ++m)
        EXPECT_NEAR(et[m] / ((0.46 * kColdWinterTemp[m] + 8) * kMonthDays[m]), 0.274, 0.002) << m;

    // A latitude beyond the pole is entered and run like the others: the insolation then has no
    // value, while the evapotranspiration is zero.
    Edit("LATITUDE", 0, "-91");
    Run();
    for (double v : Values("DAILY_CLIMATE_INSOLATION_PORTION")) ASSERT_EQ(v, kNoValueFloat);
    for (double v : Values("DAILY_BLANEY_CRIDDLE_ET")) ASSERT_EQ(v, 0);
}

// The factor 0.46 T + 8 reaches zero at about -17.4 C. In the subarctic case January, February and
// December (-23, -19 and -21 C) give nothing, while November at -16 C still counts with 0.64.
TEST_F(ClimateFns, BlaneyCriddleGivesNoEvapotranspirationBelowMinus17ButKeepsTheWarmMonthsWhole) {
    const struct {
        const char* what;
        double latitude;
        std::vector<double> temperatures;
        double year;  ///< mm
    } cases[] = {
        {"a subarctic climate", 64.8, {-23, -19, -11, -1, 9, 15, 17, 14, 7, -3, -16, -21}, 979.96},
        {"the pole at -30 C", 90, std::vector<double>(12, -30), 0},
    };
    for (const auto& c : cases) {
        EditAll("PRECIP", {14, 11, 9, 6, 15, 35, 48, 47, 28, 20, 18, 15});
        EditAll("TEMP", c.temperatures);
        Edit("LATITUDE", 0, FloatNumberText(c.latitude, nullptr));
        Run();
        CFloatArray percent;
        // The percentages per day come from the program's own function, so the monthly check
        // covers the temperature term and the days. The fixed yearly totals check the result as a
        // whole.
        BlaneyCriddleDaytimePercent(percent, c.latitude);
        const std::vector<double> monthly = Values("MONTHLY_BLANEY_CRIDDLE_ET", "U_MM");
        const std::vector<double> daily = Values("DAILY_BLANEY_CRIDDLE_ET", "U_MM");
        ASSERT_EQ(daily.size(), 365u);
        int first = 0;
        for (int m = 0; m < 12; ++m) {
            const double expected = std::max(0.0, 0.46 * c.temperatures[m] + 8) * percent[m] * kMonthDays[m];
            EXPECT_NEAR(monthly[m], expected, 1e-9) << c.what << " month " << m;
            const double days =
                std::accumulate(daily.begin() + first, daily.begin() + first + kMonthDays[m], 0.0);
            EXPECT_NEAR(days, monthly[m], 1e-4) << c.what << " month " << m;
            first += kMonthDays[m];
        }
        // Days next to a month of zero must not dip below zero when the months are spread over the
        // days, even though the monthly totals are kept.
        EXPECT_GE(*std::min_element(daily.begin(), daily.end()), 0) << c.what;
        EXPECT_NEAR(Sum(daily), Sum(monthly), 1e-4) << c.what;
        EXPECT_NEAR(Sum(monthly), c.year, 0.005) << c.what;
    }
}

TEST_F(ClimateFns, DegreeDaysAreTheDailyTemperaturesAboveZero) {
    EditAll("TEMP", kColdWinterTemp);
    Run();
    const std::vector<double> temps = Values("DAILY_TEMP"), degreeDays = Values("DAILY_CQESTR_DEGREE_DAYS");
    ASSERT_EQ(degreeDays.size(), 365u);
    // Exact equality is meant: a day at -3 gives 0 and a day at 4.5 gives 4.5, with no rounding in
    // between.
    for (int d = 0; d < 365; ++d) ASSERT_EQ(degreeDays[d], std::max(0.0, temps[d])) << d;
    EXPECT_EQ(degreeDays[10], 0) << "a January day below freezing";
}

TEST_F(ClimateFns, LabelListsNameTheMonthsAndHalfMonths) {
    CAttr* months = Attr("MONTHS");
    CAttr* halfMonths = Attr("HALF_MONTH_STR");
    ASSERT_EQ(months->GetSize(), 12);
    ASSERT_EQ(halfMonths->GetSize(), 24);
    EXPECT_EQ(months->GetStr(0), "JAN");
    EXPECT_EQ(months->GetStr(11), "DEC");
    // Half-months are numbered from 0, so the last of the 24 is 23.
    EXPECT_EQ(halfMonths->GetStr(23), "HALF_MONTH_23");
    CTitleTables titles;  // the program's own title files, as a new data root gets them
    titles.Load(testenv::SourceDir() + "/resources/Text/en", "");
    EXPECT_EQ(titles.Lookup("JUL", TITLE_GET), std::string("July"));
    // Number 3 is the second half of the second month (3 / 2 = 1, remainder 1), hence late
    // February.
    EXPECT_EQ(titles.Lookup("HALF_MONTH_3", TITLE_GET), std::string("Feb 15-28"));
    // Getting the key itself back is taken as the sign that the title files have no entry for it.
    EXPECT_NE(titles.Lookup("MB_PROB_IN_DISAGGREGATE", TITLE_GET), std::string("MB_PROB_IN_DISAGGREGATE"));
    EXPECT_EQ(Attr("DAILY_PRECIP")->GetSize(), 365) << "days of the year are 365 before any series";
}

}  // namespace
