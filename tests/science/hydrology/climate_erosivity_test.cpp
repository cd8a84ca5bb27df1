// The erosivity of a climate on the built-in catalogs, run by the engine after edits: the daily
// shares and amounts of an annual R with a stored distribution, the frozen-soil distribution
// beside the ordinary amounts, twelve monthly erosivities, a stored choice that is no choice,
// the frozen-soil equivalent, the 10-year storm, the daily density and a date range's sum; and
// on a catalog without the choice lists, the fallbacks of a missing choice.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/catalog_loader.h"
#include "framework/catalog/param_access.h"
#include "framework/catalog/units.h"
#include "framework/core/engine.h"
#include "framework/core/sub_obj.h"
#include "framework/util/model_date.h"
#include "framework/util/number_text.h"
#include "framework/util/text_helpers.h"
#include "science/common/outputs.h"
#include "science/hydrology/disaggregate.h"
#include "tests/framework/catalog/ptr_core.h"
#include "tests/support/message_capture.h"
#include "tests/support/test_env.h"

namespace {

using testenv::CatalogCore;
using testenv::MessageCapture;
using testenv::PtrCore;

// Checks the calculated erosivity of a climate object by editing its inputs, running the engine
// and comparing the outputs with values worked out in the test. The fixture starts a core on the
// built-in catalogs, stores a flat default distribution and creates the climate; its helpers then
// read and write whichever object the shared climate pointer names. Edits come first, then a run,
// then the reads, because the calculated series are brought up to date by the engine. Message
// counts rely on the captured list being cleared before the run of interest. The last test builds
// its own core on a small catalog and does without the fixture.
double Sum(const std::vector<double>& values) {
    return std::accumulate(values.begin(), values.end(), 0.0);
}

// Reads the whole attribute, one element per index, so the length of the result is the attribute's
// current size. Tests that index up to day 364 compare that size with 365 first where it matters.
std::vector<double> Values(CSubObj* object, const char* name, const char* unit = "") {
    CAttr* attr = CatalogCore::Attr(object, name);
    std::vector<double> values;
    for (int i = 0; i < attr->GetSize(); ++i) values.push_back(attr->GetFloat(i, 0, kVariantInterval, unit));
    return values;
}

int Count(const std::vector<std::string>& keys, const char* key) {
    return static_cast<int>(std::count(keys.begin(), keys.end(), std::string(key)));
}

/// Half-monthly shares (percent) with 80 % in the eight half-months from first on, 20 % spread
/// over the others.
std::vector<double> PeakedShares(int first) {
    // The 16 remaining half-months take 20 / 16 = 1.25 % each, and the eight peak ones 10 % each,
    // so the total is 16 * 1.25 + 8 * 10 = 100.
    std::vector<double> shares(24, 20.0 / 16);
    // The modulo lets a peak run over the year end: a first of 20 fills 20 to 23 and then 0 to 3,
    // November to February. A first of 10 fills 10 to 17, June to September.
    for (int k = 0; k < 8; ++k) shares[(first + k) % 24] = 10;
    return shares;
}

// The entries total 200, so each share is the entry divided by 200: January has 2 / 200 = 0.01 and
// July 40 / 200 = 0.2.
const std::vector<double> kMonthly = {2, 3, 5, 10, 20, 30, 40, 35, 25, 15, 10, 5};

/// The depth in millimetres that reads back as exactly the given inches.
double MillimetresOfInches(double inches) {
    // Multiplying by 25.4 and converting back can land one rounding step beside the wanted inches.
    // The loop then moves to the neighbouring double, up if the reading is too small and down
    // otherwise, until the reading is equal. After 64 steps it gives up and returns the last value
    // tried. The precipitation cases sit exactly on row bounds, where a reading just below would
    // select the row before.
    double mm = inches * 25.4;
    for (int step = 0; step < 64 && UnitConvertValue(mm, "U_MM", "U_INCH") != inches; ++step)
        mm = std::nextafter(mm, UnitConvertValue(mm, "U_MM", "U_INCH") < inches ? 1e9 : 0.0);
    return mm;
}

/// A climate and stored erosivity distributions on a core started on the built-in catalogs.
class ClimateErosivity : public ::testing::Test {
protected:
    // A member of the fixture, so each test gets a fresh core and no edit carries over from one
    // test to the next.
    PtrCore catalog{std::string(ModelCatalogText())};
    MessageCapture messages;
    CSubObj* climate = nullptr;

    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        catalog.core.SetState(DLLSTATE_APPRUNNING);
        // 24 shares of 100 / 24 % add up to 100 %. The object is stored before the climate is
        // created, and the pointer tests later name it again.
        Distribution("erosivities\\default", std::vector<double>(24, 100.0 / 24));
        climate = catalog.Obj("CLIMATE", "climates\\test");
    }
    /// Stores an EI object of the half-monthly shares and opens it.
    CSubObj* Distribution(const std::string& name, const std::vector<double>& shares) {
        // Writes element by element in percent with SetFloat, not through the edit command that
        // the climate's entries use. The shares are taken as given and are not scaled to 100.
        CSubObj* ei = catalog.File(name);
        CAttr* values = CatalogCore::Attr(ei, "EI_VALUE");
        for (size_t i = 0; i < shares.size(); ++i)
            values->SetFloat(shares[i], static_cast<int>(i), 0, kVariantInterval, "U_PERCENT");
        return ei;
    }
    /// Stores a text through the edit road, as a user's entry.
    void Edit(const char* name, int index, const std::string& text, const char* unit = "") {
        // A negative result counts as a refused edit. The assertion returns from this helper only,
        // so the calling test is marked as failed but carries on.
        ASSERT_GE(CatalogCore::Attr(climate, name)->DoCmdSetStr(text.c_str(), index, 1, -2, unit), 0)
            << name << "[" << index << "]";
    }
    // Seventeen significant digits bring a double back unchanged from its text, so the entered
    // values are the exact ones the expectations are computed from.
    void EditAll(const char* name, const std::vector<double>& values, const char* unit = "") {
        for (size_t i = 0; i < values.size(); ++i)
            Edit(name, static_cast<int>(i), FloatNumberText(values[i], "%.17g"), unit);
    }
    void Run() { catalog.Engine().Run(); }
    /// Twelve monthly erosivities in use, with an annual R, run.
    void UseMonthlyErosivities(double rFactor) {
        Edit("CLIMATE_EI_CHOICE", 0, "CLIMATE_EI_CHOICE_12_R");
        EditAll("R_MONTHLY", kMonthly);
        Edit("R_FACTOR", 0, FloatNumberText(rFactor, nullptr));
        Run();
    }
    std::vector<double> Of(const char* name, const char* unit = "") { return Values(climate, name, unit); }
    double Value(const char* name, const char* unit = "") { return Of(name, unit)[0]; }
};

TEST_F(ClimateErosivity, AnAnnualRWithAFlatDistributionGivesEveryDayItsShare) {
    // 24 * 4.1667 is 100.0008 and not 100, which is why the sums below are compared with a
    // tolerance of 0.01.
    CSubObj* flat = Distribution("erosivities\\flat", std::vector<double>(24, 4.1667));
    Edit("EI_PTR", 0, "erosivities\\flat");
    Edit("R_FACTOR", 0, "100");
    Run();
    const std::vector<double> inUse = Of("EI_DAILY_IN_USE"), amounts = Of("EI_DAILY_AMOUNT");
    ASSERT_EQ(inUse.size(), 365u);
    EXPECT_NEAR(Sum(inUse), 100, 0.01);
    EXPECT_NEAR(Sum(amounts), 100, 0.01);
    EXPECT_NEAR(Sum(Values(flat, "EI_DAILY")), 100, 0.01) << "the object's own daily shares";
    for (int d = 0; d < 365; ++d)
        ASSERT_NEAR(amounts[d], inUse[d], 1e-9) << "R = 100: amount = share, day " << d;

    Edit("R_FACTOR", 0, "250");
    Run();
    EXPECT_NEAR(Sum(Of("EI_DAILY_AMOUNT")), 250, 0.03) << "the amounts follow a new R";

    // The value is set directly instead of through Edit, so the change is announced by hand before
    // the run.
    ASSERT_EQ(CatalogCore::Attr(climate, "R_FACTOR")->SetStr("NaN", 0, 0, kVariantInterval, ""), 1);
    AnnounceChange(CatalogCore::Attr(climate, "R_FACTOR"));
    Run();
    // The exact comparison works because the no-value marker is an ordinary number; a NaN would
    // not equal itself.
    for (double amount : Of("EI_DAILY_AMOUNT")) ASSERT_EQ(amount, kNoValueFloat) << "no R, no amounts";
}

// Each case first gets a good result, then clears the pointer in use, then restores it. In the
// frozen-soil case the amounts lose their values too, even though EI_PTR, which shapes them, is
// still set.
TEST_F(ClimateErosivity, APointerToNoDistributionLeavesBothDailySeriesWithoutAValueAndSaysSo) {
    const struct {
        const char* what;
        const char* pointer;  ///< the pointer in use, cleared
        bool frozen;
    } cases[] = {{"the ordinary distribution", "EI_PTR", false},
                 {"the frozen-soil distribution", "FROZEN_SOIL_EI_PTR", true}};
    for (const auto& c : cases) {
        // Both pointers are set again for each case because the cases share one climate.
        Edit("EI_PTR", 0, "erosivities\\default");
        Edit("FROZEN_SOIL_EI_PTR", 0, "erosivities\\default");
        Edit("IN_FROZEN_SOIL_AREA", 0, c.frozen ? "Yes" : "No");
        Edit("USE_FROZEN_SOIL_EI", 0, c.frozen ? "Yes" : "No");
        Edit("R_FACTOR", 0, "150");
        Run();
        ASSERT_NEAR(Sum(Of("EI_DAILY_AMOUNT")), 150, 0.02) << c.what;
        // R changes together with the pointer. Once the pointer is restored, the amounts must
        // total 100, so a leftover total of 150 from the earlier run would show.
        Edit("R_FACTOR", 0, "100");
        Edit(c.pointer, 0, "");
        messages.asked.clear();
        Run();
        for (const char* name : {"EI_DAILY_IN_USE", "EI_DAILY_AMOUNT"}) {
            const std::vector<double> days = Of(name);
            ASSERT_EQ(days.size(), 365u) << c.what;
            for (int d = 0; d < 365; ++d) ASSERT_EQ(days[d], kNoValueFloat) << c.what << " " << name << " " << d;
        }
        // Two series are left without values, but the message is expected only once for the run.
        EXPECT_EQ(Count(messages.Keys(), "MB_CLIMATE_EI_DISTRIBUTION_MISSING"), 1) << c.what;

        Edit(c.pointer, 0, "erosivities\\default");
        Run();
        EXPECT_NEAR(Sum(Of("EI_DAILY_AMOUNT")), 100 * Sum(Of("EI_DAILY_IN_USE")) / 100, 1e-9) << c.what;
        EXPECT_NEAR(Sum(Of("EI_DAILY_AMOUNT")), 100, 0.02) << c.what << ": R 100 with shares of 100 %";
    }
}

// The two distributions peak in opposite seasons, so a mix-up of the two pointers cannot pass
// unnoticed. The frozen-soil shares are in use while both switches are Yes; turning
// USE_FROZEN_SOIL_EI off brings back the ordinary ones.
TEST_F(ClimateErosivity, FrozenSoilShapesTheSharesWhileTheAmountsKeepTheOrdinaryDistribution) {
    CSubObj* summer = Distribution("erosivities\\summer", PeakedShares(10));
    CSubObj* winter = Distribution("erosivities\\winter", PeakedShares(20));
    Edit("EI_PTR", 0, "erosivities\\summer");
    Edit("FROZEN_SOIL_EI_PTR", 0, "erosivities\\winter");
    Edit("R_FACTOR", 0, "120");
    Edit("IN_FROZEN_SOIL_AREA", 0, "Yes");
    Edit("USE_FROZEN_SOIL_EI", 0, "Yes");
    Run();
    EXPECT_EQ(CatalogCore::Attr(climate, "CHOOSE_FROZEN_EI")->GetInt(0, 0), 1);
    const std::vector<double> summerDays = Values(summer, "EI_DAILY"),
                              winterDays = Values(winter, "EI_DAILY");
    const std::vector<double> inUse = Of("EI_DAILY_IN_USE"), amounts = Of("EI_DAILY_AMOUNT");
    for (int d = 0; d < 365; ++d) {
        ASSERT_NEAR(inUse[d], winterDays[d], 1e-9) << d;
        // Shares are percentages of R: a day with 0.5 % of an R of 120 carries 0.5 / 100 * 120 =
        // 0.6.
        ASSERT_NEAR(amounts[d], summerDays[d] / 100 * 120, 1e-9) << d;
    }
    // Index 5 is 6 January and index 180 is 30 June, each well inside one of the two peaks.
    EXPECT_GT(inUse[5], inUse[180]) << "the frozen-soil shares peak in winter";
    EXPECT_LT(amounts[5], amounts[180]) << "the amounts peak in summer";

    Edit("USE_FROZEN_SOIL_EI", 0, "No");
    Run();
    EXPECT_EQ(CatalogCore::Attr(climate, "CHOOSE_FROZEN_EI")->GetInt(0, 0), 0);
    const std::vector<double> ordinary = Of("EI_DAILY_IN_USE");
    for (int d = 0; d < 365; ++d) ASSERT_NEAR(ordinary[d], summerDays[d], 1e-9) << d;
}

TEST_F(ClimateErosivity, TwelveMonthlyErosivitiesGiveTheMonthlyAndDailyShares) {
    const std::vector<double>& monthly = kMonthly;
    UseMonthlyErosivities(200);
    const std::vector<double> shares = Of("EI_MONTHLY", "U_FRACTION");
    for (int m = 0; m < 12; ++m) EXPECT_NEAR(shares[m], monthly[m] / Sum(monthly), 1e-12) << m;
    const std::vector<double> inUse = Of("EI_DAILY_IN_USE");
    int first = 0;
    for (int m = 0; m < 12; ++m) {
        // Adds up one month's slice of the daily series, with first as its start: January covers
        // indexes 0 to 30, February 31 to 58. The monthly shares are read as fractions, hence the
        // factor of 100 in the comparison with daily percentages.
        const double month =
            std::accumulate(inUse.begin() + first, inUse.begin() + first + kMonthDays[m], 0.0);
        EXPECT_NEAR(month, shares[m] * 100, 0.05) << m;
        first += kMonthDays[m];
    }
    EXPECT_NEAR(Sum(Of("EI_DAILY_AMOUNT")), 200, 0.01);

    // With all months at zero there is no sum to divide by; the shares and amounts must come out
    // as exactly 0.
    EditAll("R_MONTHLY", std::vector<double>(12, 0));
    Run();
    for (double share : Of("EI_MONTHLY")) ASSERT_EQ(share, 0);
    for (double amount : Of("EI_DAILY_AMOUNT")) ASSERT_EQ(amount, 0);
}

TEST_F(ClimateErosivity, AStoredChoiceThatIsNoChoiceReadsAsTheDefaultWithoutAMessage) {
    Distribution("erosivities\\summer", PeakedShares(10));
    // Points the fixture's climate at the stored object, so Edit, Of and Run's results below
    // concern this one and not the climate from SetUp.
    climate = catalog.File(
        "climates\\old",
        "<Obj><Lst><Name>CLIMATE_EI_CHOICE</Name><Data>CLIMATE_EI_CHOICE_OLD</Data></Lst></Obj>\n");
    ASSERT_NE(climate, nullptr);
    Edit("EI_PTR", 0, "erosivities\\summer");
    Edit("R_FACTOR", 0, "150");
    MessageCapture::asked.clear();
    Run();
    const std::vector<double> inUse = Of("EI_DAILY_IN_USE");
    // By half-month the peak is 10 / 1.25 = 8 times the rest, so a factor of 3 leaves room for the
    // spreading over days, while a flat distribution would fail.
    EXPECT_GT(inUse[180], 3 * inUse[5]) << "the summer distribution at EI_PTR";
    EXPECT_NEAR(Sum(Of("EI_DAILY_AMOUNT")), 150, 0.01);
    EXPECT_EQ(Count(MessageCapture::Keys(), "MB_UNRECOGNIZED_GENERAL"), 0);
}

TEST_F(ClimateErosivity, FrozenSoilEquivalentTakesTheRowWhoseLowerBoundIsThePrecipitation) {
    struct Case {
        const char* method;
        double precip;  ///< inches a year
        double want;
    };
    const double r = 250;
    // Worked row: 9.5 inches under PULLMAN gives 7.78 * 9.5 - 48.4 = 25.51. Below the first row
    // PULLMAN gives 5, whereas COLORADO_NW at 6.0 gives R itself; at 32 inches the cases expect R
    // as well.
    const Case cases[] = {
        {"REQUIV_CALC_CHOICE_PULLMAN", 4, 5},
        {"REQUIV_CALC_CHOICE_PULLMAN", 5, 4.823},  // below the parameter's minimum, stored as computed
        {"REQUIV_CALC_CHOICE_PULLMAN", 9.5, 7.78 * 9.5 - 48.4},
        {"REQUIV_CALC_CHOICE_PULLMAN", 21.1, 6.88 * 21.1 - 29.4},
        {"REQUIV_CALC_CHOICE_PULLMAN", 32, r},
        {"REQUIV_CALC_CHOICE_COLORADO_NW", 6.0, r},
        {"REQUIV_CALC_CHOICE_COLORADO_NW", 6.06, 4.4959 * 6.06 - 21.798},
        {"REQUIV_CALC_CHOICE_COLORADO_SW", 5.05, 3.3434 * 5.05 - 12.107},
        {"REQUIV_CALC_CHOICE_COLORADO_SW", 32, r},
    };
    Edit("R_FACTOR", 0, "250");
    // With the other eleven months at zero, the January entry alone is the year's precipitation.
    EditAll("PRECIP", std::vector<double>(12, 0));
    for (const Case& c : cases) {
        Edit("REQUIV_CALC_CHOICE", 0, c.method);
        Edit("PRECIP", 0, FloatNumberText(MillimetresOfInches(c.precip), "%.17g"));
        Run();
        EXPECT_NEAR(Value("R_EQUIV", "U_ENGLISH_EROS_ANNUAL"), c.want, 1e-6) << c.method << " " << c.precip;
    }
}

TEST_F(ClimateErosivity, TenYearStormFromTheEntryOrFromTheStormDepthAndTheLargestDensity) {
    Edit("EI_10_YR_HAND", 0, "85");
    Edit("10_YR_24_HR_PPT", 0, "3.5");
    Edit("CLIMATE_EI_CHOICE", 0, "CLIMATE_EI_CHOICE_R_RATIO");  // the densities are entered
    std::vector<double> densities(12);
    // July has 40 and the other months lie between 10 and 21, so only the largest density gives
    // the expected storm.
    for (int m = 0; m < 12; ++m) densities[m] = m == 6 ? 40 : 10 + m;
    EditAll("EROS_DENSITY_MONTHLY", densities, "U_ENGLISH_EROS_PER_INCH");
    Run();
    EXPECT_NEAR(Value("EI_10_YEAR", "U_ENGLISH_EROS_STORM"), 85, 1e-9) << "the entered 10-year EI";
    // The entered 85 stays in place; only the choice changes, and the result becomes 2 * 3.5 * 40
    // = 280.
    Edit("RUNOFF_RAINFALL_CHOICE", 0, "RUNOFF_RAINFALL_CHOICE_10_YR_24_HR");
    Run();
    EXPECT_NEAR(Value("EI_10_YEAR", "U_ENGLISH_EROS_STORM"), 2 * 3.5 * 40, 1e-9);
}

TEST_F(ClimateErosivity, DailyDensityIsTheMonthlyDensityOrTheAmountPerSnowAdjustedDepth) {
    const std::vector<double> density = {3, 3, 4, 5, 6, 8, 9, 9, 7, 5, 4, 3};
    Edit("CLIMATE_EI_CHOICE", 0, "CLIMATE_EI_CHOICE_R_RATIO");  // the densities are entered
    EditAll("EROS_DENSITY_MONTHLY", density);
    EditAll("PRECIP", std::vector<double>(12, 60));
    EditAll("TEMP", std::vector<double>(12, 15));
    Edit("R_FACTOR", 0, "100");
    Run();
    const std::vector<double> daily = Of("DAILY_EROSIVITY_DENSITY");
    EXPECT_NEAR(Sum(daily) / 365, Sum(density) / 12, 0.01) << "monthly means kept";
    const std::vector<double> amounts = Of("EI_DAILY_AMOUNT", "U_ENGLISH_EROS_STORM");
    const std::vector<double> depths = Of("DAILY_SNOW_ADJUSTED_PRECIP", "U_INCH");
    const std::vector<double> adjusted = Of("DAILY_ADJ_EROSIVITY_DENSITY", "U_ENGLISH_EROS_PER_INCH");
    // Amount and depth are read in the units whose quotient is the density's unit, so no
    // conversion factor is needed.
    for (int d = 0; d < 365; ++d) ASSERT_NEAR(adjusted[d], amounts[d] / depths[d], 1e-9) << d;

    Edit("DAILY_RAINFALL_TO_USE", 0, "DAILY_RAINFALL_TO_USE_NORMAL_RAIN");
    Run();
    const std::vector<double> normal = Of("DAILY_ADJ_EROSIVITY_DENSITY", "U_METRIC_EROS_PER_MM");
    for (int d = 0; d < 365; ++d) ASSERT_NEAR(normal[d], daily[d], 1e-9) << d;

    // The choice goes back to snow-adjusted rain as well, because under normal rain the density is
    // not divided by a depth.
    EditAll("PRECIP", std::vector<double>(12, 0));
    Edit("DAILY_RAINFALL_TO_USE", 0, "DAILY_RAINFALL_TO_USE_SNOW_ADJUSTED_RAIN");
    Run();
    for (double v : Of("DAILY_ADJ_EROSIVITY_DENSITY")) ASSERT_EQ(v, 0) << "no depth gives 0, not infinity";
}

TEST_F(ClimateErosivity, ADateRangeSumsTheDailyAmountsAcrossTheYearEnd) {
    UseMonthlyErosivities(300);
    const std::vector<double> amounts = Of("EI_DAILY_AMOUNT");
    // Both ends are included, hence the + 1 on the end iterator.
    auto days = [&](int from, int to) {  // day indexes from..to of one year
        return std::accumulate(amounts.begin() + from, amounts.begin() + to + 1, 0.0);
    };
    struct Case {
        const char* what;
        int start, end;
        double want;
    };
    // Dates count from 1 and indexes from 0, so date 335 is index 334, 1 December. Dates 360 to
    // 370 are eleven days: indexes 359 to 364, then 0 to 4 of the next year. 731 days are 2 * 365
    // + 1, and date 0 wraps back to index 364.
    const Case cases[] = {
        {"1 to 31 December", 335, 365, days(334, 364)},
        {"across the year end", 360, 370, days(359, 364) + days(0, 4)},
        {"two whole years and a day", 1, 731, 2 * Sum(amounts) + amounts[0]},
        {"an end before the start", 100, 99, 0},
        {"an unset start reads 31 December", 0, 0, amounts[364]},
    };
    for (const Case& c : cases) {
        Edit("DIST_START_DATE", 0, DateIntToStr(c.start, "U_MMDDYY"));
        Edit("DIST_END_DATE", 0, DateIntToStr(c.end, "U_MMDDYY"));
        // Confirms that the date survives its trip through text; otherwise the sum would belong to
        // another range.
        ASSERT_EQ(GetParamDate("DIST_START_DATE", climate), c.start) << c.what;
        Run();
        EXPECT_NEAR(Value("DIST_CUM_EI"), c.want, 1e-9) << c.what;
    }
    EXPECT_NEAR(days(334, 364), amounts[364] + days(334, 363), 1e-12) << "31 December is in December";
}

/// A catalog whose climate lists neither choice: each reads as the empty text.
std::string CatalogWithoutChoices() {
    // One function fills both daily series of the climate. R_EQUIV has a default of 200 and a
    // minimum of 5, so a result of 50 can be neither of them.
    return R"(<Objects><Obj Name="EI" Ext="eid" Table="erosivities"/></Objects>
  <Obj Name="CLIMATE">
    <Flt Name="PRECIP" Unit="U_MM" Min="0" Default="500" Max="150000" d0="12"/>
    <Flt Name="R_FACTOR" Unit="U_ENGLISH_EROS_ANNUAL" Min="0" Default="200" Max="3000"/>
    <ObR Name="EI_PTR" Obj="EI" Default="#ENTRY_DEFAULT"/>
    <Flt Name="R_EQUIV" Fn="FN_REQUIV" Unit="U_ENGLISH_EROS_ANNUAL" Min="5" Default="200" Max="3000"/>
    <Flt Name="EI_DAILY_IN_USE" Fn="FN_EI_DAILY_IN_USE" Unit="U_PERCENT" Min="0" Default="4.2" Max="50" d0="365"/>
    <Flt Name="EI_DAILY_AMOUNT" Fn="FN_EI_DAILY_IN_USE" Unit="U_ENGLISH_EROS_STORM" Min="0" Default="0" Max="10000" d0="365"/>
  </Obj>
  <Obj Name="EI">
    <Flt Name="EI_VALUE" Unit="U_PERCENT" Min="0" Default="4.2" Max="100" d0="24"/>
    <Flt Name="EI_DAILY" Fn="FN_EI_DAILY" Unit="U_PERCENT" Min="0" Default="0.274" Max="50" d0="365"/>
  </Obj>
  <CalcFns>
    <Fn Name="FN_EI_DAILY" Code="FnEIDaily"/>
    <Fn Name="FN_EI_DAILY_IN_USE" Code="FnEIDailyInUse"/>
    <Fn Name="FN_REQUIV" Code="FnREquiv"/>
  </CalcFns>)";
}

TEST(ClimateErosivityChoices, AMissingChoiceIsReportedOnceAndFallsBackToEIPtrOrFifty) {
    PtrCore catalog{CatalogWithoutChoices()};
    ASSERT_TRUE(catalog.Started());
    catalog.core.SetState(DLLSTATE_APPRUNNING);
    MessageCapture messages;
    CSubObj* flat = catalog.File("erosivities\\default");
    CAttr* shares = CatalogCore::Attr(flat, "EI_VALUE");
    // Twelve shares of 2 % and twelve of 6.333 % make 24 + 76 = 100. The uneven halves let the
    // daily comparison tell this object's shares from a flat default.
    for (int k = 0; k < 24; ++k) shares->SetFloat(k < 12 ? 2 : 100.0 / 12 - 2, k, 0, kVariantInterval, "");
    CSubObj* climate = catalog.Obj("CLIMATE", "climates\\bare");
    CatalogCore::Attr(climate, "EI_DAILY_IN_USE");
    CatalogCore::Attr(climate, "R_EQUIV");
    catalog.Engine().Run();
    // Drops what the first run reported, so the count covers only the recalculation that follows
    // the edit of R.
    MessageCapture::asked.clear();
    ASSERT_GE(CatalogCore::Attr(climate, "R_FACTOR")->DoCmdSetStr("80", 0, 1, -2, ""), 0);
    catalog.Engine().Run();
    EXPECT_EQ(Count(MessageCapture::Keys(), "MB_UNRECOGNIZED_GENERAL"), 1) << "one run, one message";
    for (const auto& asked : MessageCapture::asked)
        if (asked.text == "MB_UNRECOGNIZED_GENERAL") {
            // Both arguments are compared as exact text, so renaming either in the message breaks
            // this test.
            EXPECT_EQ(asked.arg1, "climateChoice");
            EXPECT_EQ(asked.arg2, "FnEIDaily()");
        }
    const std::vector<double> inUse = Values(climate, "EI_DAILY_IN_USE"), own = Values(flat, "EI_DAILY");
    for (int d = 0; d < 365; ++d) ASSERT_NEAR(inUse[d], own[d], 1e-9) << d;
    EXPECT_NEAR(Sum(Values(climate, "EI_DAILY_AMOUNT")), 80, 0.01);
    EXPECT_EQ(Values(climate, "R_EQUIV")[0], 50) << "no method gives 50";
}

}  // namespace
