// Harvest periods: the scan of the on/off codes (a table of code series and the periods they
// hold), the sums of each period over a segment's column of a slope's daily series, the single
// row of no value without a period, and through the engine the periods of a perennial's
// actual run against the codes and forage of that run.
#include "science/vegetation/perennial/harv_periods.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <map>
#include <string>
#include <vector>

#include "framework/api/orvix.h"
#include "framework/catalog/attr.h"
#include "framework/catalog/catalog_loader.h"
#include "tests/science/vegetation/vegetation_core.h"

namespace {

using testenv::VegetationCore;

/// A record of days codes, with the codes given on their days and 0 elsewhere.
std::vector<int> Record(int days, const std::map<int, int>& codes) {
    std::vector<int> record(days, 0);
    // Days count from zero and must be below the record's length, as the index is not checked.
    for (const auto& [day, code] : codes) record[day] = code;
    return record;
}

using Periods = std::vector<std::pair<int, int>>;

// Each period is reduced to a pair of its first and last day, both included, so that whole lists
// can be compared at once.
Periods Found(const std::vector<int>& codes) {
    Periods periods;
    for (const HarvPeriod& p : HarvPeriodsFind(codes)) periods.emplace_back(p.start, p.end);
    return periods;
}

TEST(HarvPeriodsFind, TheEventsOfEachDayOpenInterruptResumeAndStopPeriods) {
    struct Case {
        const char* what;
        std::map<int, int> codes;
        Periods periods;
    };
    // The digits of a code are events taken in order: 1 starts or resumes, 2 interrupts and 3
    // stops. In 3133 on day 4 the first 3 closes the open period on day 3, the 1 opens a new one
    // and the next 3 closes it on day 4. A period that is still open at the end of the record gets
    // an end beyond it.
    const Case cases[] = {
        {"no code, no period", {}, {}},
        {"a start and a stop", {{2, 1}, {5, 3}}, {{2, 5}}},
        {"21 neither ends nor restarts the open period", {{2, 1}, {4, 21}, {6, 3}}, {{2, 6}}},
        {"31 ends the period the day before and starts one", {{2, 1}, {4, 31}, {6, 3}}, {{2, 3}, {4, 6}}},
        {"2 then 1 the next day resumes: one period", {{1, 1}, {3, 2}, {4, 1}, {7, 3}}, {{1, 7}}},
        {"2, a day of 0, then 1: two periods", {{1, 1}, {3, 2}, {5, 1}, {7, 3}}, {{1, 3}, {5, 7}}},
        {"a second 1 while resumed takes no earlier end", {{0, 1}, {1, 3}, {2, 1}, {3, 2}, {4, 1}, {5, 1}, {6, 3}},
         {{0, 1}, {2, 6}}},
        {"3133 ends the period the day before and makes a one-day period", {{1, 1}, {4, 3133}}, {{1, 3}, {4, 4}}},
        {"1213 of one day: a one-day period", {{3, 1213}}, {{3, 3}}},
        {"a hundreds part of 10 or more is read digit by digit", {{1, 1}, {4, 3113}}, {{1, 3}, {4, 4}}},
        {"a stop without a period is nothing", {{3, 3}, {5, 2}}, {}},
        {"open at the end: runs on into the first days and stops there", {{7, 1}, {2, 3}}, {{7, 12}}},
        {"open at the end without a stop: ends the day before its start", {{7, 1}}, {{7, 16}}},
        {"open at the end stops at the first period's start", {{2, 1}, {4, 2}, {7, 1}}, {{2, 4}, {7, 11}}},
        {"negative codes are no event", {{2, 1}, {3, -3}, {5, 3}}, {{2, 5}}},
    };
    // All records have 10 days, so an end of 12 means day 2 of the next pass. A start on day 7
    // without a stop ends at 7 + 10 - 1 = 16. When the first period starts on day 2, which is 12
    // after the wrap, the end is 11, the day before.
    for (const Case& c : cases) EXPECT_EQ(Found(Record(10, c.codes)), c.periods) << c.what;
}

/// The daily series of a slope's harvest periods (two columns over F days) and the nine
/// outputs, on a management instance of a test catalog, so that no function of the model touches them.
std::string SeriesCatalog() {
    std::string text(ModelCatalogText());
    // A daily series has one row for each day and two columns, one for each segment.
    auto daily = [](const char* tag, const char* name, const char* unit) {
        return std::string("<") + tag + " Name=\"" + name + "\" Unit=\"" + unit +
               "\" Min=\"-100000000\" Default=\"0\" Max=\"100000000\" d0=\"TEST_DAY\" d1=\"2\"/>\n";
    };
    // These outputs take their row count from TEST_PERIODS, so the number of periods written there
    // decides how many rows they have.
    auto period = [](const char* tag, const char* name, const char* unit) {
        return std::string("<") + tag + " Name=\"" + name + "\" Unit=\"" + unit +
               "\" Min=\"-100000000\" Default=\"0\" Max=\"100000000\" d0=\"TEST_PERIODS\"/>\n";
    };
    const std::string objects =
        "<Obj Name=\"MAN_INSTANCE_OBJ\">\n<Dte Name=\"TEST_DAY\" Unit=\"U_MMDDYY\" Min=\"0\" Default=\"0\" "
        "Max=\"200000000\"/>\n" +
        daily("Int", "TEST_CODE", "U_NONE") + daily("Flt", "TEST_LIVE", "U_LB_P_AC_DAY") +
        daily("Flt", "TEST_RES", "U_LB_P_AC_DAY") + daily("Flt", "TEST_AGE", "U_DAYS") +
        daily("Flt", "TEST_SHORT", "U_LB_P_AC_DAY") +
        "<Int Name=\"TEST_PERIODS\" Unit=\"U_NONE\" Min=\"0\" Default=\"1\" Max=\"1000\"/>\n" +
        period("Dte", "TEST_START", "U_MMDDYY") + period("Int", "TEST_LENGTH", "U_DAYS") +
        period("Int", "TEST_OFF", "U_DAYS") + period("Flt", "TEST_MASS", "U_POUND_P_AC") +
        period("Flt", "TEST_QUALITY", "U_FRACTION") + period("Flt", "TEST_AGE_OUT", "U_DAYS") +
        period("Flt", "TEST_RATE", "U_LB_P_AC_DAY") + period("Flt", "TEST_SHORTFALL", "U_POUND_P_AC") + "</Obj>\n";
    // The object has to go inside the catalog element, so it is inserted in front of the last
    // closing tag. If the text had no such tag, rfind would return npos and insert would throw.
    text.insert(text.rfind("</Catalog>"), objects);
    return text;
}

// The calculation is called directly here, without an engine run: Series fills the input columns,
// Calc passes them on for one segment, and Out reads back a whole output. The catalog only
// supplies attributes with the right units and dimensions.
struct HarvPeriodsCalc : ::testing::Test {
    VegetationCore catalog{SeriesCatalog()};
    CSubObj* object = nullptr;
    static constexpr int kDays = 10;
    // The order is that of the output arguments in Calc, which fills them by index. Entry 0 is the
    // column of period numbers, which the no-value check skips by starting at 1.
    const char* outputs[9] = {"TEST_PERIODS", "TEST_START",   "TEST_LENGTH",  "TEST_OFF",      "TEST_MASS",
                              "TEST_QUALITY", "TEST_AGE_OUT", "TEST_RATE",    "TEST_SHORTFALL"};

    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        object = catalog.File("management-instances\\harvest");
        ASSERT_NE(object, nullptr);
        // The day dimension is sized first because the daily series depend on it. Day index d
        // holds the date 5000 + d, so a start of 5007 means index 7.
        Param("TEST_DAY")->SetDimSize(kDays);
        for (int d = 0; d < kDays; ++d) CAttr::SetIntAt(Param("TEST_DAY"), 5000 + d, d, 0);
    }
    CAttr* Param(const char* name) {
        CAttr* attr = VegetationCore::Param(object, name);
        // No engine run takes place in this fixture to follow a changed dimension, so the size
        // change is passed on here whenever the count and the size disagree. Attributes should
        // therefore be fetched through this method, and again after Calc.
        if (attr->GetCount() != attr->GetSize()) attr->OnSizeChanged(4);
        return attr;
    }
    void Series(const char* name, int column, const std::vector<double>& values, const char* unit = nullptr) {
        // The vector needs at least kDays values, as its index is not checked.
        for (int d = 0; d < kDays; ++d) Param(name)->SetFloat(values[d], d, column, kVariantInterval, unit);
    }
    int Calc(int column) {
        CAttr* out[9];
        for (int k = 0; k < 9; ++k) out[k] = Param(outputs[k]);
        return ModVegHarvPeriodsCalc(column, Param("TEST_DAY"), Param("TEST_CODE"), Param("TEST_LIVE"),
                                     Param("TEST_RES"), Param("TEST_AGE"), Param("TEST_SHORT"), out[0], out[1],
                                     out[2], out[3], out[4], out[5], out[6], out[7], out[8]);
    }
    // Dates and whole numbers are read as doubles too, so one helper serves all nine outputs.
    std::vector<double> Out(const char* name, const char* unit = nullptr) {
        CAttr* attr = Param(name);
        std::vector<double> values;
        for (int i = 0; i < attr->GetCount(); ++i) values.push_back(attr->GetFloat(i, 0, kVariantInterval, unit));
        return values;
    }
};

TEST_F(HarvPeriodsCalc, EachPeriodSumsItsDaysOfTheSegmentsColumn) {
    // Segment 1: a period of days 1 to 3, and one from day 7 that runs over the end to day 0.
    Series("TEST_CODE", 1, {0, 1, 0, 3, 0, 0, 0, 1, 0, 0});
    // A day's mass is its live forage plus its residue forage. Days 4 and 5 hold large amounts
    // between the two periods, so a sum that ran one day too far would show at once.
    Series("TEST_LIVE", 1, {4, 10, 20, 30, 50, 50, 0, 6, 0, 2}, "U_LB_P_AC_DAY");
    Series("TEST_RES", 1, {1, 0, 10, 10, 50, 50, 0, 0, 0, 0}, "U_LB_P_AC_DAY");
    Series("TEST_AGE", 1, {5, 10, 20, 40, 9, 9, 0, 1, 0, 2}, "U_DAYS");
    Series("TEST_SHORT", 1, {1, 2, 3, 4, 8, 8, 0, 0, 0, 1}, "U_LB_P_AC_DAY");
    // Segment 0 has no period: only its column would give none.
    EXPECT_NE(Calc(1), 0);
    EXPECT_EQ(Out("TEST_PERIODS"), (std::vector<double>{1, 2}));
    EXPECT_EQ(Out("TEST_START"), (std::vector<double>{5001, 5007}));
    // The first period covers days 1, 2 and 3. The second covers 7, 8, 9 and, after the wrap, 0,
    // which makes four days.
    EXPECT_EQ(Out("TEST_LENGTH"), (std::vector<double>{3, 4}));
    // Off from day 4 to 6, and from day 1 after the wrap to the first period's start: none.
    EXPECT_EQ(Out("TEST_OFF"), (std::vector<double>{3, 0}));
    const std::vector<double> mass = Out("TEST_MASS", "U_POUND_P_AC");
    EXPECT_NEAR(mass[0], 10 + 30 + 40, 1e-9);
    // The days add up as 6 on day 7, nothing on day 8, 2 on day 9, and 4 + 1 = 5 on day 0.
    EXPECT_NEAR(mass[1], 6 + 2 + 5, 1e-9);
    const std::vector<double> quality = Out("TEST_QUALITY", "U_FRACTION");
    // Quality is the live share of the mass: 10 + 20 + 30 = 60 of 80 here, and 6 + 2 + 4 = 12 of
    // 13 in the second period.
    EXPECT_NEAR(quality[0], 60.0 / 80, 1e-12);
    EXPECT_NEAR(quality[1], 12.0 / 13, 1e-12);
    const std::vector<double> age = Out("TEST_AGE_OUT", "U_DAYS");
    // The age is weighted by each day's mass, live and residue together, so day 8 with no forage
    // adds nothing to the second period.
    EXPECT_NEAR(age[0], (10 * 10 + 30 * 20 + 40 * 40) / 80.0, 1e-9);
    EXPECT_NEAR(age[1], (6 * 1 + 2 * 2 + 5 * 5) / 13.0, 1e-9);
    const std::vector<double> rate = Out("TEST_RATE", "U_LB_P_AC_DAY");
    // The rate divides by all days of the period, including day 8 without forage, hence 4 and not
    // 3 for the second one.
    EXPECT_NEAR(rate[0], 80 / 3.0, 1e-9);
    EXPECT_NEAR(rate[1], 13 / 4.0, 1e-9);
    const std::vector<double> shortfall = Out("TEST_SHORTFALL", "U_POUND_P_AC");
    EXPECT_NEAR(shortfall[0], 2 + 3 + 4, 1e-9);
    EXPECT_NEAR(shortfall[1], 0 + 0 + 1 + 1, 1e-9);
}

TEST_F(HarvPeriodsCalc, WithoutAPeriodOneRowOfNoValueAndAPeriodWithoutMassHasQualityOne) {
    // Three periods, days 1 to 3, 5 to 6 and 8 to 9, give the outputs more than one row, so that
    // the call for segment 0 has something to shrink.
    Series("TEST_CODE", 1, {0, 1, 0, 3, 0, 1, 3, 0, 1, 3});
    Series("TEST_AGE", 1, std::vector<double>(kDays, 7), "U_DAYS");
    Calc(1);
    ASSERT_EQ(Out("TEST_PERIODS").size(), 3u);
    // Segment 0 holds no code: the three rows of before go back to one.
    Calc(0);
    EXPECT_EQ(Out("TEST_PERIODS"), (std::vector<double>{1}));
    // The count column still reads 1 when there is no period; the other eight outputs tell the
    // case apart by holding no value.
    for (int k = 1; k < 9; ++k) EXPECT_EQ(Out(outputs[k]), (std::vector<double>{kNoValueFloat})) << outputs[k];

    // Segment 0 now has a period on days 2 and 3, but its forage columns were never filled and
    // stay at their default of 0. Quality and age would divide by this zero mass, so fixed results
    // of 1 and 0 are expected.
    Series("TEST_CODE", 0, {0, 0, 1, 3, 0, 0, 0, 0, 0, 0});
    Calc(0);
    EXPECT_EQ(Out("TEST_MASS"), (std::vector<double>{0}));
    EXPECT_EQ(Out("TEST_QUALITY"), (std::vector<double>{1}));
    EXPECT_EQ(Out("TEST_AGE_OUT"), (std::vector<double>{0}));
    EXPECT_EQ(Out("TEST_RATE"), (std::vector<double>{0}));
}

TEST(HarvPeriodsEngine, TheActualRunsPeriodsFollowItsCodesAndHoldAllItsForage) {
    VegetationCore catalog{std::string(ModelCatalogText())};
    ASSERT_TRUE(catalog.Started());
    CSubObj* perennial = catalog.Perennial("grass");
    ASSERT_NE(perennial, nullptr);
    auto param = [&](const char* name) { return VegetationCore::Param(perennial, name); };
    // Grazed 8 days on, 4 off, through a season of 60 days from day number 120.
    param("VEG_PERENN_FORAGE_OP_DATE")->SetDimSize(1);
    CAttr::SetIntAt(param("VEG_PERENN_FORAGE_OP_DATE"), 120, 0, 0);
    // This choice describes the grazing by season length, days on, days off and rate, which are
    // the four values entered below.
    AttrSetStr(param("VEG_PERENN_FORAGE_CHOICE"), "VEG_PERENN_FORAGE_CHOICE_SEASON_DURON_DUROFF_RATE", 0, 0, "");
    param("VEG_PERENN_FORAGE_SEASON")->SetFloat(60, 0, 0, kVariantInterval, "U_DAYS");
    param("VEG_PERENN_FORAGE_DURON")->SetFloat(8, 0, 0, kVariantInterval, "U_DAYS");
    param("VEG_PERENN_FORAGE_DUROFF")->SetFloat(4, 0, 0, kVariantInterval, "U_DAYS");
    param("VEG_PERENN_OP_FORAGE_RATE")->SetFloat(20, 0, 0, kVariantInterval, "U_LB_P_AC_DAY");
    param("VEG_PERENN_NUM_HARV_PERIODS");
    catalog.Run();

    auto values = [&](const char* name, const char* unit = nullptr) {
        std::vector<double> out;
        CAttr* attr = param(name);
        for (int i = 0; i < attr->GetCount(); ++i) out.push_back(attr->GetFloat(i, 0, kVariantInterval, unit));
        return out;
    };
    const std::vector<double> codes = values("MODVEG_HARV_PERIOD_ON_OFF");
    const std::vector<double> live = values("MODVEG_LIVE_FORAGE_RATE", "U_LB_P_AC_DAY");
    const std::vector<double> residue = values("MODVEG_RES_FORAGE_RATE", "U_LB_P_AC_DAY");
    const int days = static_cast<int>(codes.size());
    ASSERT_GT(days, 0);
    const std::vector<double> starts = values("VEG_PERENN_HARV_PERIOD_START_DATE");
    const std::vector<double> lengths = values("VEG_PERENN_HARV_PERIOD_LENGTH");
    const std::vector<double> masses = values("VEG_PERENN_HARV_PERIOD_MASS", "U_POUND_P_AC");
    CAttr* dates = param("VEG_PERENN_DATE");
    ASSERT_EQ(dates->GetCount(), days);
    // 60 days of 8 on and 4 off: five periods.
    ASSERT_EQ(starts.size(), 5u);
    std::vector<bool> inPeriod(days, false);
    double periodMass = 0;
    for (size_t k = 0; k < starts.size(); ++k) {
        // The search gives the index of the day whose date equals the period's start. It ends at
        // days when there is none, which the assertion after it catches.
        int first = 0;
        while (first < days && dates->GetIntAt(first, 0) != static_cast<int>(starts[k])) ++first;
        ASSERT_LT(first, days) << k;
        // The length includes both the first and the last day, hence the - 1. The sum below does
        // not wrap, so the period must end within the record.
        const int last = first + static_cast<int>(lengths[k]) - 1;
        ASSERT_LT(last, days) << k;
        // A code can hold several events as digits, so it is searched as text: 21 contains a start
        // although it is not equal to 1.
        const std::string open = std::to_string(static_cast<int>(codes[first]));
        EXPECT_NE(open.find('1'), std::string::npos) << "period " << k << " starts on a 1: " << open;
        const std::string close = std::to_string(static_cast<int>(codes[last]));
        EXPECT_NE(close.find_first_of("23"), std::string::npos) << "period " << k << " ends on a 2 or 3: " << close;
        double mass = 0;
        for (int d = first; d <= last; ++d) {
            inPeriod[d] = true;
            mass += live[d] + residue[d];
        }
        // The tolerance grows with the mass, and the added 1 keeps it above zero for a period
        // without forage.
        EXPECT_NEAR(masses[k], mass, 1e-9 * (1 + mass)) << k;
        periodMass += masses[k];
    }
    double forage = 0;
    for (int d = 0; d < days; ++d) {
        forage += live[d] + residue[d];
        if (!inPeriod[d]) {
            EXPECT_EQ(codes[d], 0) << "a code outside every period, day " << d;
            // Amounts up to the smallest normal float count as none, so a tiny remainder in the
            // daily rates does not fail the check.
            EXPECT_LE(live[d] + residue[d], FLT_MIN) << "forage outside every period, day " << d;
        }
    }
    // A run without forage would satisfy the comparison below with 0 on both sides, so some forage
    // is required first.
    EXPECT_GT(forage, 0);
    // The equality also shows that no day with forage is counted in two periods, as that would
    // push the sum of the periods above the total.
    EXPECT_NEAR(periodMass, forage, 1e-9 * forage);
}

}  // namespace
