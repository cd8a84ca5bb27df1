// The daily irrigation series: application depths spread to the next date, rates interpolated,
// seasons every few days before their end, dated depths spread at most half the daily
// evapotranspiration, and monthly amounts whose totals the days keep.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "science/hydrology/irrig_daily.h"
#include "tests/science/management/management_core.h"

namespace {

using testenv::ManagementCore;

/// A management's irrigation schedule of the kind, its columns set in their catalog units.
struct IrrigDaily : ::testing::Test {
    ManagementCore catalog;
    CSubObj* schedule = nullptr;
    void Schedule(const char* kind) {
        ASSERT_TRUE(catalog.Started());
        CFileObj* management = catalog.File("managements\\irrigated");
        ASSERT_NE(management, nullptr);
        ManagementCore::Param(management, "MAN_IRRIG_SUB_OBJ_PTR")->SetStr(kind, 0, 0, kVariantInterval, nullptr);
        schedule = ManagementCore::Param(management, "MAN_IRRIG_SUB_OBJ_PTR")->GetObj(0);
        ASSERT_NE(schedule, nullptr);
    }
    /// A climate's daily evapotranspiration of the value (mm) on every day, as an input.
    CAttr* DailyEt(double mm) {
        if (!etClimate) etClimate = catalog.File("climates\\et");
        CAttr* et = ManagementCore::Param(etClimate, "DAILY_BLANEY_CRIDDLE_ET");
        et->SetCalcFn("");
        et->SetCustom(true);
        for (int d = 0; d < et->GetCount(); ++d) et->SetFloat(mm, d, 0, kVariantInterval, "U_MM");
        return et;
    }
    CFileObj* etClimate = nullptr;
    CAttr* Column(const char* name, const std::vector<double>& values) {
        CAttr* attr = ManagementCore::Param(schedule, name);
        if (attr->GetCount() != static_cast<int>(values.size())) attr->SetDimSize(static_cast<int>(values.size()));
        for (size_t i = 0; i < values.size(); ++i) attr->SetFloat(values[i], static_cast<int>(i), 0, kVariantInterval, nullptr);
        return attr;
    }
};

std::vector<double> Slice(const CFloatArray& series, int from, int to) {
    std::vector<double> values;
    for (int i = from; i < to; ++i) values.push_back(series[i]);
    return values;
}

TEST_F(IrrigDaily, ApplicationDepthsAreSpreadEvenlyUpToTheNextDate) {
    Schedule("MAN_IRRIG_APPL_DEPTH_SUB_OBJ");
    CAttr* dates = Column("MAN_IRRIG_BY_APPL_DEPTH_DATE", {100, 110, 130});
    CAttr* depths = Column("MAN_IRRIG_BY_APPL_DEPTH_DEPTH", {2, 4, 0});
    CFloatArray series;
    IrrigDailyStepTable(365, 365, 0, 0, dates, depths, "U_INCH", series);
    ASSERT_EQ(series.GetSize(), 365);
    for (int day = 0; day < 365; ++day) EXPECT_NEAR(series[day], day >= 100 && day < 130 ? 0.2 : 0, 1e-12) << day;
}

TEST_F(IrrigDaily, RatesAreInterpolatedAndEndAfterTheLastDate) {
    Schedule("MAN_IRRIG_APPL_RATE_SUB_OBJ");
    CAttr* dates = Column("MAN_IRRIG_BY_APPL_RATE_DATE", {10, 20});
    CAttr* rates = Column("MAN_IRRIG_BY_APPL_RATE_RATE", {0.1, 0.3});
    CFloatArray series;
    IrrigDailyInterpolated(365, 30, 0, 10, dates, rates, "U_IN_P_DAY", series);
    EXPECT_NEAR(series[0], 0.1, 1e-12);
    EXPECT_NEAR(series[5], 0.2, 1e-12);
    EXPECT_NEAR(series[10], 0.3, 1e-12);
    EXPECT_EQ(series[11], 0);
}

TEST_F(IrrigDaily, ASeasonIrrigatesEveryFewDaysBeforeItsEnd) {
    Schedule("MAN_IRRIG_SEASON_FREQ_DEPTH_SUB_OBJ");
    CAttr* starts = Column("MAN_IRRIG_BY_SEASON_START_DATE", {120, 200});
    CAttr* ends = Column("MAN_IRRIG_BY_SEASON_END_DATE", {150, 250});
    // The second season's 0 days between applications gives no application.
    CAttr* between = Column("MAN_IRRIG_BY_SEASON_DAYS_BETWEEN", {10, 0});
    CAttr* depths = Column("MAN_IRRIG_BY_SEASON_DEPTH", {1.5, 2});
    CFloatArray series;
    IrrigDailyByApplDepth(365, 1, starts, ends, between, depths, series);
    std::vector<int> wet;
    for (int i = 0; i < series.GetSize(); ++i)
        if (series[i] > 0) wet.push_back(i + 1);
    EXPECT_EQ(wet, (std::vector<int>{120, 130, 140}));
    EXPECT_EQ(series[119], 1.5);
}

TEST_F(IrrigDaily, ADatedDepthIsSpreadAtHalfTheDefaultEvapotranspiration) {
    Schedule("MAN_IRRIG_DATE_DEPTH_SUB_OBJ");
    CAttr* dates = Column("MAN_IRRIG_BY_DATE_DEPTH_DATE", {50});
    CAttr* depths = ManagementCore::Param(schedule, "MAN_IRRIG_BY_DATE_DEPTH_DEPTH");
    depths->SetFloat(10, 0, 0, kVariantInterval, "U_MM");
    CFloatArray series;
    IrrigDailySpreadByET(365, 1, 1, dates, depths, nullptr, series);
    // Six days: five of 1.75 mm and 1.25 mm to end.
    EXPECT_EQ(Slice(series, 49, 56), (std::vector<double>{1.75, 1.75, 1.75, 1.75, 1.75, 1.25, 0}));
    EXPECT_EQ(series[48], 0);
}

TEST_F(IrrigDaily, MonthlyAmountsKeepTheirTotalsOverTheDays) {
    Schedule("MAN_IRRIG_BY_MONTH_SUB_OBJ");
    std::vector<double> months(12, 0.0);
    months[0] = 3;  // the base day's month, May
    months[2] = 1;
    CAttr* amounts = Column("MAN_IRRIG_BY_MONTH_AMT", months);
    CFloatArray series;
    IrrigDailyFromMonthly(365, 365, 0, 130, 0, 0, 12, amounts, series);
    EXPECT_NEAR(std::accumulate(series.begin(), series.end(), 0.0), 4, 0.05);
    // May (days 120 to 150) holds most of its own amount; January nothing of it.
    EXPECT_NEAR(std::accumulate(series.begin() + 120, series.begin() + 151, 0.0), 3, 0.5);
    EXPECT_NEAR(series[10], 0, 1e-9);
}

TEST_F(IrrigDaily, ADatedDepthIsSpreadAtHalfTheDaysEvapotranspirationAndWhatCannotBeGivenIsReturned) {
    Schedule("MAN_IRRIG_DATE_DEPTH_SUB_OBJ");
    CAttr* depths = ManagementCore::Param(schedule, "MAN_IRRIG_BY_DATE_DEPTH_DEPTH");
    depths->SetFloat(10, 0, 0, kVariantInterval, "U_MM");
    CFloatArray series;
    CAttr* dates = Column("MAN_IRRIG_BY_DATE_DEPTH_DATE", {50});
    EXPECT_EQ(IrrigDailySpreadByET(365, 1, 1, dates, depths, DailyEt(4), series), 0);
    EXPECT_EQ(Slice(series, 49, 55), (std::vector<double>{2, 2, 2, 2, 2, 0}));

    // A date before the series start wraps to the end of the days and reads the
    // evapotranspiration of its own day of the year, not the default.
    dates = Column("MAN_IRRIG_BY_DATE_DEPTH_DATE", {90});
    EXPECT_EQ(IrrigDailySpreadByET(365, 100, 1, dates, depths, DailyEt(4), series), 0);
    EXPECT_EQ(Slice(series, 354, 361), (std::vector<double>{0, 2, 2, 2, 2, 2, 0}));

    // No evapotranspiration: the run ends after n + 365 days with the whole depth left over.
    dates = Column("MAN_IRRIG_BY_DATE_DEPTH_DATE", {50});
    EXPECT_NEAR(IrrigDailySpreadByET(365, 1, 1, dates, depths, DailyEt(0), series), 10, 1e-9);
    EXPECT_EQ(std::accumulate(series.begin(), series.end(), 0.0), 0);
}

TEST_F(IrrigDaily, NoPeriodOrNoDaysEndsWithoutDividingByZero) {
    Schedule("MAN_IRRIG_APPL_RATE_SUB_OBJ");
    CAttr* dates = Column("MAN_IRRIG_BY_APPL_RATE_DATE", {10, 20});
    CAttr* rates = Column("MAN_IRRIG_BY_APPL_RATE_RATE", {0.1, 0.3});
    CFloatArray series;
    for (int period : {0, -5}) {
        // The table day is left unwrapped: the rates of the days themselves.
        IrrigDailyInterpolated(period, 30, 0, 10, dates, rates, "U_IN_P_DAY", series);
        ASSERT_EQ(series.GetSize(), 30);
        EXPECT_NEAR(series[5], 0.2, 1e-12) << period;
        IrrigDailyStepTable(period, 30, 0, 10, dates, rates, "U_IN_P_DAY", series);
        EXPECT_NEAR(series[0], 0.01, 1e-12) << period;
        IrrigDailyFromMonthly(30, period, 0, 10, 0, 0, 2, rates, series);
        EXPECT_EQ(std::accumulate(series.begin(), series.end(), 0.0), 0) << period;
    }
    IrrigDailyFromMonthly(30, 365, 0, 10, 0, 0, 0, rates, series);
    EXPECT_EQ(std::accumulate(series.begin(), series.end(), 0.0), 0) << "no rows";
    // No days: nothing stored.
    IrrigDailyInterpolated(365, 0, 0, 10, dates, rates, "U_IN_P_DAY", series);
    EXPECT_EQ(series.GetSize(), 0);
    IrrigDailyStepTable(365, 0, 0, 10, dates, rates, "U_IN_P_DAY", series);
    EXPECT_EQ(series.GetSize(), 0);
    IrrigDailyFromMonthly(0, 365, 0, 10, 0, 0, 2, rates, series);
    EXPECT_EQ(series.GetSize(), 0);
    EXPECT_EQ(IrrigDailySpreadByET(0, 1, 1, dates, rates, nullptr, series), 0);
    EXPECT_EQ(series.GetSize(), 0);
}

}  // namespace
