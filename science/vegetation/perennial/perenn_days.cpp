// The perennial sub-object's day axis (VEG_PERENN_DATE), its daily model inputs spread from the
// monthly ones by the climate disaggregation, and the calculated monthly portions that sum a
// run's daily series back into calendar months.
#include "science/vegetation/perennial/perenn_days.h"
#include "science/common/constants.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn_catalog.h"
#include "framework/catalog/float_array.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"
#include "science/hydrology/disaggregate.h"
#include "science/common/seg_day_helpers.h"
#include "science/vegetation/perennial/perenn_output.h"

namespace {

/// The most years the model's day axis spans (the catalog's maximum of the years to model).
constexpr int kMaxYearsToModel = 100;
constexpr const char* kAnnualModelled = "VEG_TYPE_ANNUAL_MODELED";
constexpr const char* kOldGrowth = "VEG_PERENN_WHICH_KIND_OLD_GROWTH";
/// The old growth model's forage series, which the catalog no longer declares.
constexpr const char* kOldForageRate = "VEG_PERENN_POTENTIAL_FORAGE_RATE";

/// The 12 months of a monthly input in unit (null: its catalog unit), recorded; 0 in months the
/// parameter lacks.
CFloatArray Months(const char* name, CSubObj* perennial, const char* unit) {
    CFloatArray months;
    if (CAttr* attr = GetParam(name, perennial)) months.ReadAttr(attr, unit);
    months.SetSize(kMonthsInYear);
    return months;
}

/// The 365 days of a monthly input, negative days 0: the months as totals or as daily rates.
CFloatArray Days(const CFloatArray& months, bool totals) {
    CFloatArray days(kDaysInYear);
    ClimateDisaggregateToDays(kMonthsInYear, months, days, totals, true);
    return days;
}

/// Stores the days into an output in unit and marks it as holding stored values; 0 without it.
int StoreDays(CAttr* output, const CFloatArray& days, const char* unit) {
    if (!output) return 0;
    const int result = days.WriteAttr(std::min(days.GetSize(), output->GetCount()), output, 0, kVariantInterval, unit);
    output->SetStoredData(true);
    return result;
}

/// A day count of the run as a day of the year: counts past 365 wrap back to January.
int DayOfYear(int dayCount) {
    return dayCount <= kDaysInYear ? dayCount : PositiveMod(dayCount - (kDaysInYear + 1), kDaysInYear) + 1;
}

/// Each month's share of a daily series over the run's day axis, the axis shifted by offset
/// days, stored in U_FRACTION; 0 in every month when the total is not positive. Only the rows
/// that both the axis and the series hold are summed: the series spans one year, the axis
/// every year modelled.
int StoreMonthlyPortions(CAttr* output, CAttr* dates, CAttr* series, int offset) {
    CFloatArray sums(kMonthsInYear);
    double total = 0;
    const int rows = dates && series ? std::min(dates->GetCount(), series->GetCount()) : 0;
    for (int i = 0; i < rows; ++i) {
        const double value = series->GetFloat(i, 0, kVariantInterval, "U_LB_P_AC_DAY");
        if (value == kNoValueFloat) continue;
        sums[PerennMonthOfDayOfYear(DayOfYear(dates->GetIntAt(i, 0) + offset))] += value;
        total += value;
    }
    for (double& sum : sums) sum = total > kZeroBelow ? sum / total : 0;
    return sums.WriteAttr(kMonthsInYear, output, 0, kVariantInterval, "U_FRACTION");
}

}  // namespace

int PerennMonthOfDayOfYear(int dayOfYear) {
    int end = 0;
    for (int month = 0; month < kMonthsInYear; ++month) {
        end += kMonthDays[month];
        if (end >= dayOfYear) return month;
    }
    return kMonthsInYear - 1;
}

int FnVegPerennDates(CAttr*, CSubObj* perennial) {
    CAttr* dates = FnOutput("VEG_PERENN_DATE", perennial);
    if (!dates) return 0;
    const double years = GetParamFloat("VEG_PERENN_NUM_YRS_TO_MODEL", perennial, 0, 0, kVariantInterval, "U_YEARS");
    int whole = years > 0 ? static_cast<int>(std::min(years, 1.0e9)) : 0;
    if (whole > kMaxYearsToModel) {
        AppMessageBox("MB_PERENN_YEARS_TO_MODEL_CAPPED", std::to_string(kMaxYearsToModel).c_str(), nullptr,
                      MSG_ONCE_PER_KEY);
        whole = kMaxYearsToModel;
    }
    dates->SetDimSize(whole * kDaysInYear);
    return FnIndexFromOne(dates, perennial);
}

int FnVegPerennNetProdPot(CAttr*, CSubObj* perennial) {
    CAttr* netProd = FnOutput("VEG_PERENN_NET_PROD_RATE", perennial);
    CAttr* rootShootOut = FnOutput("MODVEG_DAILY_ROOT_SHOOT_RATIO", perennial);
    CAttr* lifespanOut = FnOutput("MODVEG_DAILY_SHOOT_LIFESPAN", perennial);
    CAttr* activeToWoodyOut = FnOutput("MODVEG_DAILY_ACTIVE_TO_WOODY_PORTION", perennial);
    CAttr* deathExtOut = FnOutput("MODVEG_DAILY_DEATH_TO_EXTERNAL", perennial);
    return VegPerennDailyInputsStore(perennial, netProd, rootShootOut, lifespanOut, activeToWoodyOut, deathExtOut);
}

int VegPerennDailyInputsStore(CSubObj* perennial, CAttr* netProd, CAttr* rootShootOut, CAttr* lifespanOut,
                              CAttr* activeToWoodyOut, CAttr* deathExtOut) {
    const double annual = GetParamFloat("VEG_PERENN_ANNUAL_PROD", perennial, 0, 0, kVariantInterval, "U_LB_P_AC_YR");
    const bool perennialType = GetParamStr("PERENN_VEG_TYPE", perennial, 0) != kAnnualModelled;
    CFloatArray portion = Days(Months("VEG_PERENN_MONTHLY_PROD_PORTION", perennial, "U_FRACTION"), true);
    CFloatArray rootShoot = Days(Months("MODVEG_MONTHLY_ROOT_SHOOT_RATIO", perennial, nullptr), false);
    CFloatArray lifespan = Days(Months("MODVEG_MONTHLY_SHOOT_LIFESPAN", perennial, nullptr), false);
    CFloatArray activeToWoody(kDaysInYear);
    if (perennialType)
        activeToWoody = Days(Months("MODVEG_MONTHLY_ACTIVE_TO_WOODY_PORTION", perennial, "U_FRACTION"), false);
    CFloatArray deathExt = Days(Months("MODVEG_MONTHLY_DEATH_TO_EXTERNAL", perennial, "U_FRACTION"), false);

    for (int day = 0; day < kDaysInYear; ++day) {
        portion[day] = std::clamp(portion[day], 0.0, 100.0) * annual;
        lifespan[day] = std::max(1.0, std::floor(lifespan[day] + 0.5));
        activeToWoody[day] = std::clamp(activeToWoody[day], 0.0, 1.0);
        deathExt[day] = std::clamp(deathExt[day], 0.0, 1.0);
    }
    return StoreDays(netProd, portion, "U_LB_P_AC_DAY") | StoreDays(rootShootOut, rootShoot, nullptr) |
           StoreDays(lifespanOut, lifespan, "U_DAYS") | StoreDays(activeToWoodyOut, activeToWoody, "U_FRACTION") |
           StoreDays(deathExtOut, deathExt, "U_FRACTION");
}

int FnVegPerennBirthProdFromMonthlyForage(CAttr*, CSubObj* perennial) {
    CAttr* output = FnOutput("VEG_PERENN_MONTHLY_CALC_PROD_PORTION", perennial);
    if (!output) return 0;
    CAttr* dates = GetParam("VEG_PERENN_DATE", perennial);
    CAttr* births = GetParam("MODVEG_IDEAL_BIRTH_RATE", perennial);
    const int seed = std::max(1, GetParamDate("VEG_PERENN_SEEDING_DATE", perennial));
    return StoreMonthlyPortions(output, dates, births, seed);
}

int FnVegPerennMonthlyCalcPotForageProdPortion(CAttr*, CSubObj* perennial) {
    CAttr* output = FnOutput("VEG_PERENN_MONTHLY_CALC_POT_FORAGE_PROD_PORTION", perennial);
    if (!output) return 0;
    CAttr* dates = GetParam("VEG_PERENN_DATE", perennial);
    if (GetParamStr("VEG_PERENN_WHICH_KIND", perennial, 0) == kOldGrowth) {
        AppMessageBox(kParamNotFoundMessage, kOldForageRate, nullptr, MSG_ONCE_PER_ARGS);
        return StoreMonthlyPortions(output, dates, nullptr, 0);
    }
    return StoreMonthlyPortions(output, dates, GetParam("MODVEG_POT_FORAGE_RATE", perennial), 0);
}
