// The erosivity of a climate: the monthly shares of twelve monthly erosivities, the daily
// shares of a stored distribution and of the climate's chosen one with the daily amounts, the
// frozen-soil choice and equivalent erosivity, the 10-year storm erosivity, the daily
// erosivity density and the erosivity of a date range. The monthly entry forms spread the sum
// of their monthly erosivities.
#include <algorithm>
#include "science/common/constants.h"
#include <cfloat>
#include <initializer_list>
#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/notify.h"
#include "framework/util/text_helpers.h"
#include "science/hydrology/climate_fns.h"
#include "science/hydrology/disaggregate.h"
#include "science/common/seg_day_helpers.h"

namespace {

constexpr const char* kChoiceRAndEiPtr = "CLIMATE_EI_CHOICE_R_AND_EI_PTR";
constexpr const char* kChoice12R = "CLIMATE_EI_CHOICE_12_R";
constexpr const char* kChoiceRRatio = "CLIMATE_EI_CHOICE_R_RATIO";

/// The half-monthly shares of the EI object a climate pointer names; null without one.
CAttr* HalfMonthShares(CSubObj* climate, const char* pointer) {
    return GetParam("EI_VALUE", GetParamPtr(pointer, climate));
}

/// A distribution that is not there: the no value on every day of each series, told for the
/// run with the climate and the pointer that names no distribution; the OR of the stores.
int StoreNoDistribution(std::initializer_list<CAttr*> series, CSubObj* climate, const char* pointer) {
    AppMessageBox("MB_CLIMATE_EI_DISTRIBUTION_MISSING", CSubObj::GetFilename(climate).c_str(), pointer, 0, 0);
    int result = 0;
    for (CAttr* days : series) result |= CAttr::SetAllFloat(days, kNoValueFloat, nullptr);
    return result;
}

/// Equivalent erosivity of a frozen-soil region from the annual precipitation (inches).
double EquivalentErosivity(const std::string& method, double precip, double rFactor) {
    if (method == "REQUIV_CALC_CHOICE_PULLMAN") {
        if (precip < 5) return 5;
        if (precip < 9.5) return 15.4715 - 5.6687 * precip + 0.7078 * precip * precip;
        if (precip < 21.1) return 7.78 * precip - 48.4;
        if (precip < 32) return 6.88 * precip - 29.4;
        return rFactor;
    }
    if (method == "REQUIV_CALC_CHOICE_COLORADO_NW")
        return precip >= 6.06 && precip < 32 ? 4.4959 * precip - 21.798 : rFactor;
    if (method == "REQUIV_CALC_CHOICE_COLORADO_SW")
        return precip >= 5.05 && precip < 32 ? 3.3434 * precip - 12.107 : rFactor;
    return 50;
}

/// The annual erosivity of twelve monthly erosivities; the no value when a month has none.
double MonthlyErosivitySum(CAttr* monthly) {
    if (!monthly) return 0;
    double sum = 0;
    for (int m = 0; m < monthly->GetSize(); ++m) {
        const double value = monthly->GetFloat(m, 0, kVariantInterval, "U_ENGLISH_EROS_STORM");
        if (value == kNoValueFloat) return kNoValueFloat;
        sum += value;
    }
    return sum;
}

}  // namespace

int FnEIMonthly(CAttr*, CSubObj* climate) {
    CAttr* monthly = GetParam("R_MONTHLY", climate);
    CAttr* shares = GetOutputParam("EI_MONTHLY");
    if (!monthly || !shares || monthly->GetSize() <= 0) return 0;
    CFloatArray values;
    values.ReadAttr(monthly, "");
    const double sum = FloatArraySum(values);
    for (int i = 0; i < values.GetSize(); ++i)
        values[i] = sum > kZeroBelow && values[i] != kNoValueFloat ? values[i] / sum : 0;
    return values.WriteAttr(values.GetSize(), shares, 0, kVariantInterval, "U_FRACTION");
}

int FnEIDaily(CAttr*, CSubObj* erosivities) {
    DisaggregateAttrToDailyAttr(kHalfMonthsInYear, kHalfMonthsInYear, GetParam("EI_VALUE", erosivities),
                                GetOutputParam("EI_DAILY"), true, true);
    return 0;
}

int FnEIDailyInUse(CAttr*, CSubObj* climate) {
    const std::string choice = GetParamStr("CLIMATE_EI_CHOICE", climate, 0);
    const bool frozen = GetParamBool("CHOOSE_FROZEN_EI", climate, 0) != 0;
    CAttr* inUse = GetOutputParam("EI_DAILY_IN_USE");
    CAttr* amounts = GetOutputParam("EI_DAILY_AMOUNT");
    if (!inUse || !amounts) return 0;
    CAttr* source = nullptr;
    const char* pointer = nullptr;  // the pointer the shares come through, if any
    int periods = kHalfMonthsInYear;
    if (choice == kChoiceRAndEiPtr) {
        pointer = frozen ? "FROZEN_SOIL_EI_PTR" : "EI_PTR";
    } else if (choice == kChoice12R || choice == kChoiceRRatio) {
        source = GetParam("EI_MONTHLY", climate);
        periods = kMonthsInYear;
    } else {
        AppMessageBox("MB_UNRECOGNIZED_GENERAL", "climateChoice", "FnEIDaily()", 0, 0);
        pointer = "EI_PTR";
    }
    if (pointer) source = HalfMonthShares(climate, pointer);
    if (!source) return pointer ? StoreNoDistribution({inUse, amounts}, climate, pointer) : 0;
    DisaggregateAttrToDailyAttr(periods, periods, source, inUse, true, true);

    // The amounts follow the ordinary distribution even where the frozen-soil one is in use.
    CAttr* distribution = inUse;
    if (choice == kChoiceRAndEiPtr && frozen) {
        distribution = HalfMonthShares(climate, "EI_PTR") ? GetParam("EI_DAILY", GetParamPtr("EI_PTR", climate))
                                                          : nullptr;
        if (!distribution) return StoreNoDistribution({amounts}, climate, "EI_PTR");
    }
    // The monthly forms spread the sum of their months, which the annual erosivity follows only
    // while the entry interlocks keep it in step.
    const double rFactor = periods == kMonthsInYear ? MonthlyErosivitySum(GetParam("R_MONTHLY", climate))
                                                    : GetParamFloat("R_FACTOR", climate, 0, 0, kVariantInterval,
                                                                    "U_ENGLISH_EROS_ANNUAL");
    CFloatArray days;
    days.ReadAttr(distribution, "U_FRACTION");
    days.SetSize(kDaysInYear);
    for (int d = 0; d < kDaysInYear; ++d)
        days[d] = days[d] == kNoValueFloat || rFactor == kNoValueFloat ? kNoValueFloat : days[d] * rFactor;
    const int result = days.WriteAttr(kDaysInYear, amounts, 0, kVariantInterval, "U_ENGLISH_EROS_STORM");

    climate->CoreNotify(NOTIFY_ENTITY_INVALIDATE, climate);
    if (CAttr* holder = climate->GetOwnerAttr()) holder->NotifyViews();
    return result;
}

int FnChooseFrozenEI(CAttr*, CSubObj* climate) {
    const bool inArea = GetParamBool("IN_FROZEN_SOIL_AREA", climate, 0) != 0;
    const bool useFrozen = GetParamBool("USE_FROZEN_SOIL_EI", climate, 0) != 0;
    const bool choose = inArea && useFrozen;
    if (choose) GetParam("R_EQUIV", climate);
    return CAttr::SetIntAt(GetOutputParam("CHOOSE_FROZEN_EI"), choose ? 1 : 0, 0, 0);
}

int FnREquiv(CAttr*, CSubObj* climate) {
    CFloatArray precip;
    if (CAttr* monthly = GetParam("PRECIP", climate)) precip.ReadAttr(monthly, "U_INCH");
    const double rFactor =
        GetParamFloat("R_FACTOR", climate, 0, 0, kVariantInterval, "U_ENGLISH_EROS_ANNUAL");
    const double value =
        EquivalentErosivity(GetParamStr("REQUIV_CALC_CHOICE", climate, 0), FloatArraySum(precip), rFactor);
    CAttr* equivalent = GetOutputParam("R_EQUIV");
    return equivalent ? equivalent->SetFloat(value, 0, 0, kVariantInterval, "U_ENGLISH_EROS_ANNUAL") : 0;
}

int FnEI10Yr(CAttr*, CSubObj* climate) {
    const std::string choice = GetParamStr("RUNOFF_RAINFALL_CHOICE", climate, 0);
    double value;
    if (choice == "RUNOFF_RAINFALL_CHOICE_10_YR_EI") {
        value = GetParamFloat("EI_10_YR_HAND", climate, 0, 0, kVariantInterval, "U_ENGLISH_EROS_STORM");
    } else if (choice == "RUNOFF_RAINFALL_CHOICE_10_YR_24_HR") {
        value = TenYearStormFromDepth(GetParam("10_YR_24_HR_PPT", climate), GetParam("EROS_DENSITY_MONTHLY", climate));
    } else {
        return 0;
    }
    CAttr* tenYear = GetOutputParam("EI_10_YEAR");
    return tenYear ? tenYear->SetFloat(value, 0, 0, kVariantInterval, "U_ENGLISH_EROS_STORM") : 0;
}

double TenYearStormFromDepth(CAttr* depth, CAttr* densities) {
    const double inches = depth ? depth->GetFloat(0, 0, kVariantInterval, "U_INCH") : 0;
    if (inches == kNoValueFloat) return kNoValueFloat;
    double largest = 0;
    if (densities)
        for (int i = 0; i < densities->GetSize(); ++i)
            largest = std::max(largest, densities->GetFloat(i, 0, kVariantInterval, "U_ENGLISH_EROS_PER_INCH"));
    return 2 * inches * largest;
}

int FnDailyErosivityDensity(CAttr*, CSubObj* climate) {
    CAttr* density = GetOutputParam("DAILY_EROSIVITY_DENSITY");
    CAttr* adjusted = GetOutputParam("DAILY_ADJ_EROSIVITY_DENSITY");
    DisaggregateAttrToDailyAttr(kMonthsInYear, kMonthsInYear, GetParam("EROS_DENSITY_MONTHLY", climate),
                                density, false, true);
    if (!adjusted) return 1;
    CFloatArray days;
    if (GetParamStr("DAILY_RAINFALL_TO_USE", climate, 0) != "DAILY_RAINFALL_TO_USE_SNOW_ADJUSTED_RAIN") {
        if (density) days.ReadAttr(density, "U_METRIC_EROS_PER_MM");
        days.WriteAttr(days.GetSize(), adjusted, 0, kVariantInterval, "U_METRIC_EROS_PER_MM");
        return 1;
    }
    CFloatArray amounts, depths;
    if (CAttr* attr = GetParam("EI_DAILY_AMOUNT", climate)) amounts.ReadAttr(attr, "U_ENGLISH_EROS_STORM");
    if (CAttr* attr = GetParam("DAILY_SNOW_ADJUSTED_PRECIP", climate)) depths.ReadAttr(attr, "U_INCH");
    days.SetSize(kDaysInYear);
    for (int d = 0; d < kDaysInYear; ++d) {
        const bool known = d < amounts.GetSize() && d < depths.GetSize() && amounts[d] != kNoValueFloat;
        days[d] = known && depths[d] > kZeroBelow ? amounts[d] / depths[d] : 0;
    }
    days.WriteAttr(kDaysInYear, adjusted, 0, kVariantInterval, "U_ENGLISH_EROS_PER_INCH");
    return 1;
}

int FnDistCumEI(CAttr*, CSubObj* climate) {
    const int start = GetParamDate("DIST_START_DATE", climate);
    const int end = GetParamDate("DIST_END_DATE", climate);
    CFloatArray amounts;
    if (CAttr* attr = GetParam("EI_DAILY_AMOUNT", climate)) amounts.ReadAttr(attr, "U_ENGLISH_EROS_STORM");
    amounts.SetSize(kDaysInYear);
    for (int d = 0; d < kDaysInYear; ++d)
        if (amounts[d] == kNoValueFloat) amounts[d] = 0;
    double total = 0;
    if (end >= start) {
        // Whole years at once, then the days left over from the start's day of the year on.
        const long long days = static_cast<long long>(end) - start + 1;
        total = static_cast<double>(days / kDaysInYear) * FloatArraySum(amounts);
        const int first = PositiveMod(static_cast<long long>(start) - 1, kDaysInYear);
        for (int k = 0; k < days % kDaysInYear; ++k) total += amounts[(first + k) % kDaysInYear];
    }
    CAttr* cumulative = GetOutputParam("DIST_CUM_EI");
    return cumulative ? cumulative->SetFloat(total, 0, 0, kVariantInterval, "U_ENGLISH_EROS_STORM") : 0;
}
