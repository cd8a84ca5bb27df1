// The entry forms of a climate's erosivity: the object function that opens the parameters of the
// chosen form (and of the frozen-soil and 10-year storm entries) for the user, the interlocks that
// keep the user's entries in their shadows and derive the other forms from them, the interlock
// that keeps an erosivity distribution at 100 percent, and the clean-up of a loaded climate.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/engine.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/notify.h"
#include "framework/util/text_helpers.h"
#include "science/common/constants.h"
#include "science/common/day_columns.h"
#include "science/common/outputs.h"
#include "science/common/slope_params.h"
#include "science/common/values.h"
#include "science/hydrology/climate_fns.h"
#include "science/hydrology/disaggregate.h"

namespace {

constexpr const char* kChoiceRAndEiPtr = "CLIMATE_EI_CHOICE_R_AND_EI_PTR";
constexpr const char* kChoice12R = "CLIMATE_EI_CHOICE_12_R";
constexpr const char* kChoiceRRatio = "CLIMATE_EI_CHOICE_R_RATIO";
constexpr const char* kTenYearEI = "RUNOFF_RAINFALL_CHOICE_10_YR_EI";
constexpr const char* kTenYear24Hour = "RUNOFF_RAINFALL_CHOICE_10_YR_24_HR";

/// A share total this close to 100 percent needs no correction.
constexpr double kShareTolerance = 1e-4;

constexpr const char* kAnnualUnit = "U_ENGLISH_EROS_ANNUAL";
constexpr const char* kStormUnit = "U_ENGLISH_EROS_STORM";
constexpr const char* kDensityUnit = "U_ENGLISH_EROS_PER_INCH";

double Product(double a, double b) { return a == kNoValueFloat || b == kNoValueFloat ? kNoValueFloat : a * b; }

/// a / b, 0 for a divisor that counts as zero, the no value when either has none.
double Quotient(double a, double b) {
    if (a == kNoValueFloat || b == kNoValueFloat) return kNoValueFloat;
    return b > kZeroBelow ? a / b : 0;
}

double Sum(const std::vector<double>& values) {
    double sum = 0;
    for (double v : values) {
        if (v == kNoValueFloat) return kNoValueFloat;
        sum += v;
    }
    return sum;
}

/// The values of an attribute in the unit, count of them; the no value where it has none.
std::vector<double> Read(CAttr* attr, int count, const char* unit) {
    std::vector<double> values(count, kNoValueFloat);
    for (int i = 0; i < count; ++i) values[i] = ValueAt(attr, i, unit, kNoValueFloat);
    return values;
}

double Single(CAttr* attr, const char* unit) { return ValueAt(attr, 0, unit, kNoValueFloat); }

/// Stores values and tells their readers; nothing for a parameter that is not there.
void Write(CAttr* attr, const std::vector<double>& values, const char* unit) {
    if (attr) WriteValues(attr, values, unit);
}

/// A trigger whose values came from the user or a stored file rather than a calculation.
bool IsEntered(CAttr* trigger) {
    return trigger && (trigger->IsCustom() || trigger->HasStoredData() || trigger->GetCalcFnName().empty());
}

/// A boolean read as true when it is missing, as the frozen-soil switches are.
bool TrueOrMissing(CAttr* flag) { return IntAt(flag, 0, 1) != 0; }

/// The half-monthly shares of the climate's distribution (the frozen-soil one when frozen-soil
/// erosivity is chosen); null, reported, when the pointer names no distribution.
CAttr* DistributionShares(CSubObj* climate) {
    const char* pointer = TrueOrMissing(UnrecordedParam(climate, "CHOOSE_FROZEN_EI")) ? "FROZEN_SOIL_EI_PTR" : "EI_PTR";
    CSubObj* distribution = ObjectAt(UnrecordedParam(climate, pointer), 0);
    CAttr* shares = distribution ? UnrecordedParam(distribution, "EI_VALUE") : nullptr;
    if (!shares) AppMessageBox(kParamNotFoundMessage, (std::string("#RD:") + pointer + ":EI_VALUE").c_str());
    return shares;
}

/// The twelve monthly shares (fractions) of half-monthly shares.
std::vector<double> MonthlyShares(CAttr* shares) {
    std::vector<double> months(kMonthsInYear);
    for (int m = 0; m < kMonthsInYear; ++m) {
        const double first = ValueAt(shares, 2 * m, "U_FRACTION", kNoValueFloat);
        const double second = ValueAt(shares, 2 * m + 1, "U_FRACTION", kNoValueFloat);
        months[m] = first == kNoValueFloat || second == kNoValueFloat ? kNoValueFloat : first + second;
    }
    return months;
}

/// Copies the value at the trigger's current index into the same index of its shadow.
void ShadowCurrent(CAttr* trigger, CAttr* shadow, const char* unit) {
    if (!shadow) return;
    const int index = RowOrCurrent(trigger, -1);
    if (index < 0 || index >= trigger->GetSize() || index >= shadow->GetSize()) return;
    std::vector<double> values = Read(shadow, shadow->GetSize(), unit);
    values[index] = ValueAt(trigger, index, unit, kNoValueFloat);
    Write(shadow, values, unit);
}

/// The parameters of the three forms and their shadows, found or created on the climate.
struct ErosivityForms {
    explicit ErosivityForms(CSubObj* climate)
        : choice(UnrecordedParam(climate, "CLIMATE_EI_CHOICE")),
          annual(UnrecordedParam(climate, "R_FACTOR")),
          monthly(UnrecordedParam(climate, "R_MONTHLY")),
          density(UnrecordedParam(climate, "EROS_DENSITY_MONTHLY")),
          annualHand(UnrecordedParam(climate, "R_FACTOR_HAND")),
          monthlyHand(UnrecordedParam(climate, "R_MONTHLY_HAND")),
          densityHand(UnrecordedParam(climate, "EROS_DENSITY_MONTHLY_HAND")),
          precip(UnrecordedParam(climate, "PRECIP")) {}
    CAttr *choice, *annual, *monthly, *density, *annualHand, *monthlyHand, *densityHand, *precip;

    int Months() const { return monthly ? monthly->GetSize() : kMonthsInYear; }
    std::vector<double> Precip() const { return Read(precip, Months(), "U_INCH"); }
    std::string StoredChoice() const { return TextAt(choice, 0); }
};

/// The shadows filled from one form's values (monthly erosivities or densities per month) with
/// the monthly precipitation: the other monthly form and the annual sum follow from it.
void FillShadowsFromMonths(const ErosivityForms& forms, const std::vector<double>& erosivity,
                           const std::vector<double>& density) {
    Write(forms.monthlyHand, erosivity, kStormUnit);
    Write(forms.densityHand, density, kDensityUnit);
    Write(forms.annualHand, {Sum(erosivity)}, kAnnualUnit);
}

/// The value of the 10-year storm erosivity that the runoff choice gives, and whether it gives one.
bool TenYearByChoice(CSubObj* climate, double& value) {
    const std::string choice = TextAt(UnrecordedParam(climate, "RUNOFF_RAINFALL_CHOICE"), 0);
    if (choice == kTenYearEI) {
        value = Single(UnrecordedParam(climate, "EI_10_YR_HAND"), kStormUnit);
        return true;
    }
    if (choice == kTenYear24Hour) {
        value = TenYearStormFromDepth(UnrecordedParam(climate, "10_YR_24_HR_PPT"),
                                      UnrecordedParam(climate, "EROS_DENSITY_MONTHLY"));
        return true;
    }
    return false;
}

/// Opens or closes a parameter of the climate for the user.
CAttr* SetUserEdit(CSubObj* climate, const char* name, bool editable) {
    CAttr* attr = UnrecordedParam(climate, name);
    if (attr) attr->SetEditable(editable);
    return attr;
}

/// Automatic update goes off for a bad total only where the message reached a user: under
/// automation the message is only logged, and a script that reads results must go on getting
/// them recalculated.
bool MessagesReachAUser() {
    const MessageHost* host = MessageAppHost();
    return host && !host->launchedByAutomation;
}

}  // namespace

int FnClimateObj(CAttr*, CSubObj* climate) {
    if (!climate) return 0;
    GetParam("EI_DAILY_IN_USE", climate);
    SetUserEdit(climate, "USE_FROZEN_SOIL_EI", GetParamBool("IN_FROZEN_SOIL_AREA", climate, 0) != 0);
    const bool frozen = GetParamBool("CHOOSE_FROZEN_EI", climate, 0) != 0;
    SetUserEdit(climate, "R_EQUIV", frozen);
    SetUserEdit(climate, "REQUIV_CALC_CHOICE", frozen);
    SetUserEdit(climate, "FROZEN_SOIL_EI_PTR", frozen);

    const std::string choice = GetParamStr("CLIMATE_EI_CHOICE", climate, 0);
    const bool byAnnual = choice == kChoiceRAndEiPtr;
    SetUserEdit(climate, "EI_PTR", byAnnual && !frozen);
    for (CAttr* form : {SetUserEdit(climate, "EROS_DENSITY_MONTHLY", choice == kChoiceRRatio),
                        SetUserEdit(climate, "R_MONTHLY", choice == kChoice12R),
                        SetUserEdit(climate, "R_FACTOR", byAnnual)})
        AnnounceChange(form);

    const std::string runoff = GetParamStr("RUNOFF_RAINFALL_CHOICE", climate, 0);
    const bool byDepth = runoff == kTenYear24Hour;
    if (byDepth || runoff == kTenYearEI) {
        CAttr* tenYear = SetUserEdit(climate, "EI_10_YEAR", !byDepth);
        CAttr* depth = SetUserEdit(climate, "10_YR_24_HR_PPT", byDepth);
        GetParam(byDepth ? "10_YR_24_HR_PPT" : "EI_10_YEAR", climate);
        AnnounceChange(tenYear);
        AnnounceChange(depth);
    }

    const bool adjusted = GetParamBool("USE_CLIMATE_RUNOFF_ADJUST", climate, 0) == 1;
    if (CAttr* densityAdjust = SetUserEdit(climate, "USE_CLIMATE_RUNOFF_EROS_DENS_ADJUST", adjusted)) {
        if (!adjusted) CAttr::SetIntAt(densityAdjust, 0, 0, 0);
        AnnounceChange(densityAdjust);
    }
    climate->CoreNotify(NOTIFY_ENTITY_INVALIDATE, climate);
    if (CAttr* holder = climate->GetOwnerAttr()) holder->NotifyViews();
    return 0;
}

void InterlockErosivity(CAttr* trigger, CSubObj* climate) {
    if (!trigger || !climate) return;
    const ErosivityForms forms(climate);
    const std::string& name = trigger->GetName();
    if (IsEntered(trigger)) {
        if (name == "R_FACTOR")
            Write(forms.annualHand, {Single(trigger, kAnnualUnit)}, kAnnualUnit);
        else if (name == "EROS_DENSITY_MONTHLY")
            ShadowCurrent(trigger, forms.densityHand, kDensityUnit);
        else if (name == "R_MONTHLY")
            ShadowCurrent(trigger, forms.monthlyHand, kStormUnit);
    }

    const std::string choice = forms.StoredChoice();
    const int months = forms.Months();
    const std::vector<double> precip = forms.Precip();
    std::vector<double> erosivity(months), density(months);
    if (choice == kChoiceRRatio) {
        density = Read(forms.densityHand, months, kDensityUnit);
        for (int m = 0; m < months; ++m) erosivity[m] = Product(precip[m], density[m]);
    } else if (choice == kChoice12R) {
        erosivity = Read(forms.monthlyHand, months, kStormUnit);
        for (int m = 0; m < months; ++m) density[m] = Quotient(erosivity[m], precip[m]);
    } else if (choice == kChoiceRAndEiPtr) {
        Write(forms.annual, {Single(forms.annualHand, kAnnualUnit)}, kAnnualUnit);
        const bool frozen = TrueOrMissing(UnrecordedParam(climate, "CHOOSE_FROZEN_EI"));
        const double annual = frozen ? Single(UnrecordedParam(climate, "R_EQUIV"), kAnnualUnit)
                                     : Single(forms.annualHand, kAnnualUnit);
        CAttr* shares = DistributionShares(climate);
        if (!shares) return;
        const std::vector<double> monthShares = MonthlyShares(shares);
        for (int m = 0; m < months; ++m) {
            erosivity[m] = Product(m < kMonthsInYear ? monthShares[m] : kNoValueFloat, annual);
            density[m] = Quotient(erosivity[m], precip[m]);
        }
        Write(forms.monthly, erosivity, kStormUnit);
        Write(forms.density, density, kDensityUnit);
        return;
    } else {
        return;
    }
    Write(forms.density, density, kDensityUnit);
    Write(forms.monthly, erosivity, kStormUnit);
    Write(forms.annual, {Sum(erosivity)}, kAnnualUnit);
}

void InterlockRainfallRunoff(CAttr* trigger, CSubObj* climate) {
    if (!trigger || !climate) return;
    CAttr* hand = UnrecordedParam(climate, "EI_10_YR_HAND");
    if (trigger->GetName() == "EI_10_YEAR" && IsEntered(trigger))
        Write(hand, {Single(trigger, kStormUnit)}, kStormUnit);
    double value = 0;
    if (TenYearByChoice(climate, value)) Write(UnrecordedParam(climate, "EI_10_YEAR"), {value}, kStormUnit);
}

void InterlockEI(CAttr* trigger, CSubObj* erosivities) {
    if (!trigger) return;
    const int last = trigger->GetSize() - 1;
    if (last < 0) return;
    const double total = trigger->GetFloat(last, 0, kVariantCumulative, "U_PERCENT");
    const double excess = total - 100;
    if (total != kNoValueFloat && std::fabs(excess) <= kShareTolerance) return;

    CEngineBase* engine = erosivities ? erosivities->CoreEngine() : nullptr;
    if (engine && engine->AutoUpdate()) {
        char totalText[32];
        if (total == kNoValueFloat)
            std::snprintf(totalText, sizeof totalText, "NaN");
        else
            std::snprintf(totalText, sizeof totalText, "%4.1f", total);
        AppMessageBox("MB_BAD_CUMMUL_EI", CSubObj::GetFilename(erosivities).c_str(), totalText);
        if (MessagesReachAUser()) engine->SetAutocalc(0);
    }
    // A share without a value gives no total to correct towards.
    if (total == kNoValueFloat) return;

    std::vector<double> shares = Read(trigger, last + 1, "U_PERCENT");
    if (excess <= 0) {
        shares[last] -= excess;
    } else {
        const int edited = RowOrCurrent(trigger, -1);
        if (edited < 0 || edited >= last) return;
        double remaining = excess;
        for (int i = last; i > edited && remaining > kShareTolerance; --i) {
            if (shares[i] > remaining) {
                shares[i] -= remaining;
                remaining = 0;
            } else {
                remaining -= shares[i];
                shares[i] = 0;
            }
        }
        if (remaining > kShareTolerance) AppMessageBox("MB_REALLY_BAD_CUMMUL_EI");
    }
    Write(trigger, shares, "U_PERCENT");
}

void ClimateCleanupFn(CSubObj* climate) {
    if (!climate) return;
    CAttr* tenYear = UnrecordedParam(climate, "EI_10_YEAR");
    CAttr* tenYearHand = UnrecordedParam(climate, "EI_10_YR_HAND");
    Write(tenYearHand, {Single(tenYear, kStormUnit)}, kStormUnit);

    const ErosivityForms forms(climate);
    const std::string choice = forms.StoredChoice();
    const int months = forms.Months();
    const std::vector<double> precip = forms.Precip();
    std::vector<double> erosivity(months), density(months);
    CAttr* trigger = nullptr;
    if (choice == kChoiceRRatio) {
        density = Read(forms.density, months, kDensityUnit);
        for (int m = 0; m < months; ++m) erosivity[m] = Product(precip[m], density[m]);
        FillShadowsFromMonths(forms, erosivity, density);
        trigger = forms.density;
    } else if (choice == kChoice12R) {
        erosivity = Read(forms.monthly, months, kStormUnit);
        for (int m = 0; m < months; ++m) density[m] = Quotient(erosivity[m], precip[m]);
        FillShadowsFromMonths(forms, erosivity, density);
        trigger = forms.monthly;
    } else {
        const double annual = Single(forms.annual, kAnnualUnit);
        Write(forms.annualHand, {annual}, kAnnualUnit);
        if (CAttr* shares = DistributionShares(climate)) {
            const std::vector<double> monthShares = MonthlyShares(shares);
            for (int m = 0; m < months; ++m) {
                erosivity[m] = Product(m < kMonthsInYear ? monthShares[m] : kNoValueFloat, annual);
                density[m] = Quotient(erosivity[m], precip[m]);
            }
            Write(forms.monthlyHand, erosivity, kStormUnit);
            Write(forms.densityHand, density, kDensityUnit);
        }
        if (forms.choice && choice != kChoiceRAndEiPtr) forms.choice->SetStr(kChoiceRAndEiPtr, 0, 0, kVariantInterval, nullptr);
        trigger = forms.annual;
    }
    if (trigger) InterlockErosivity(trigger, climate);

    const std::string runoff = TextAt(UnrecordedParam(climate, "RUNOFF_RAINFALL_CHOICE"), 0);
    if (runoff == kTenYearEI)
        Write(tenYearHand, {Single(tenYear, kStormUnit)}, kStormUnit);
    else if (runoff == kTenYear24Hour)
        Write(tenYearHand,
              {TenYearStormFromDepth(UnrecordedParam(climate, "10_YR_24_HR_PPT"), forms.density)}, kStormUnit);
}
