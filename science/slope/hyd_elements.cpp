// The hydraulic elements below a slope: the start functions of an element and of a flow-path
// object, the interlock of an impoundment's outlet class and trapping efficiency and the
// clean-up of old flow-path objects' efficiencies.
#include "science/slope/hyd_elements.h"

#include <cmath>
#include <iterator>
#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/float_attr.h"
#include "framework/catalog/listing.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/text_helpers.h"
#include "science/management/operation.h"
#include "science/common/slope_params.h"

namespace {

constexpr const char* kType = "HYD_ELEMENT_TYPE_IN_PATH";
constexpr const char* kGrade = "HYD_ELEMENT_GRADE_IN_PATH";
constexpr const char* kClass = "HYD_ELEMENT_IN_PATH_IMPOUND_SDR";
constexpr const char* kEfficiency = "HYD_ELEMENT_TRAP_EFF";
constexpr const char* kImpoundment = "HYD_ELEMENT_TYPE_IMPOUNDMENT";
constexpr const char* kChannel = "HYD_ELEMENT_TYPE_CHANNEL";
constexpr const char* kPercent = "U_PERCENT";
constexpr const char* kPercentSlope = "U_PERCENT_SLOPE";
/// The relation of the efficiency E (percent) to x: E = ln(x) / kEfficiencyRate.
constexpr double kEfficiencyRate = 0.0973;
/// The older relation that the clean-up applies to old objects.
constexpr double kOldEfficiencyRate = 0.0943;
/// The last object version whose efficiencies the older relation set.
constexpr int kOldEfficiencyVersion = 20050224;

/// The outlet classes with their x and the lowest x (exclusive) of their range: the geometric
/// means of neighbouring x.
struct OutletClass {
    const char* name;
    double x;
    double lowerBound;
};
constexpr OutletClass kClasses[] = {
    {"HYD_ELEM_IMPOUND_SDR_6_4", 10000, 7681},
    {"HYD_ELEM_IMPOUND_SDR_10", 5900, 4544},
    {"HYD_ELEM_IMPOUND_SDR_15", 3500, 2837},
    {"HYD_ELEM_IMPOUND_SDR_20", 2300, 1977},
    {"HYD_ELEM_IMPOUND_SDR_25", 1700, 0},
};

/// x of the class; any other text (an empty one too) is the first class.
double ClassX(const std::string& outletClass) {
    for (const OutletClass& c : kClasses)
        if (outletClass == c.name) return c.x;
    return kClasses[0].x;
}

/// The element parameter of the object, found or created and bound, not recorded.
CAttr* ElementParam(CSubObj* flowPath, const char* name) {
    return GetParamEx(name, flowPath, GA_CREATE | GA_BOUND);
}

double DefaultOf(CAttr* attr, const char* unit) {
    return attr && attr->GetListing() ? attr->GetListing()->GetDefaultFloat(unit) : kNoValueFloat;
}

bool HasValue(CAttr* attr, int i, const char* unit) {
    return CFloat::IsPlainValue(attr->GetFloat(i, 0, kVariantInterval, unit));
}

/// Stores a float and tells its readers when it changed.
void PutFloat(CAttr* attr, double value, int i, const char* unit) {
    if (attr && attr->SetFloat(value, i, 0, kVariantInterval, unit) > 0) AnnounceChange(attr);
}

void PutText(CAttr* attr, const std::string& text, int i) {
    if (attr && attr->GetStr(i) != text && attr->StoreStr(text.c_str(), i) > 0) AnnounceChange(attr);
}

/// The efficiency of element i follows its outlet class.
void EfficiencyFromClass(CSubObj* flowPath, int i) {
    CAttr* outletClass = ElementParam(flowPath, kClass);
    CAttr* efficiency = ElementParam(flowPath, kEfficiency);
    if (!outletClass || !efficiency) return;
    efficiency->SetFloat(ImpoundEfficiencyOfClass(outletClass->GetStr(i)), i, 0, kVariantInterval, kPercent);
}

/// The outlet class of element i follows its efficiency; an efficiency without value leaves it.
void ClassFromEfficiency(CSubObj* flowPath, int i) {
    CAttr* outletClass = ElementParam(flowPath, kClass);
    CAttr* efficiency = ElementParam(flowPath, kEfficiency);
    if (!outletClass || !efficiency || !HasValue(efficiency, i, kPercent)) return;
    const std::string chosen = ImpoundClassOfEfficiency(efficiency->GetFloat(i, 0, kVariantInterval, kPercent));
    outletClass->SetStr(chosen.c_str(), i, 0, kVariantInterval, nullptr);
}

/// An impoundment: its outlet class and efficiency completed, no grade, and the efficiency
/// from the class.
void FillImpoundment(CSubObj* flowPath, int i) {
    CAttr* outletClass = ElementParam(flowPath, kClass);
    CAttr* efficiency = ElementParam(flowPath, kEfficiency);
    if (!outletClass || !efficiency) return;
    if (outletClass->GetStr(i).empty() && outletClass->GetListing())
        PutText(outletClass, outletClass->GetListing()->GetDefaultChoice(), i);
    if (!HasValue(efficiency, i, kPercent)) PutFloat(efficiency, DefaultOf(efficiency, kPercent), i, kPercent);
    PutFloat(ElementParam(flowPath, kGrade), kNoValueFloat, i, kPercentSlope);
    const double before = efficiency->GetFloat(i, 0, kVariantInterval, kPercent);
    outletClass->SetCurIndex(i, 0, 0);
    InterlockHydElemEff(outletClass, flowPath);
    if (efficiency->GetFloat(i, 0, kVariantInterval, kPercent) != before) AnnounceChange(efficiency);
}

/// A channel (or an element of any other type): a grade, no outlet class, no efficiency.
void FillChannel(CSubObj* flowPath, int i) {
    CAttr* grade = ElementParam(flowPath, kGrade);
    if (grade && !HasValue(grade, i, kPercentSlope)) PutFloat(grade, DefaultOf(grade, kPercentSlope), i, kPercentSlope);
    PutText(ElementParam(flowPath, kClass), "", i);
    PutFloat(ElementParam(flowPath, kEfficiency), kNoValueFloat, i, kPercent);
}

}  // namespace

double ImpoundEfficiencyOfClass(const std::string& outletClass) {
    return std::log(ClassX(outletClass)) / kEfficiencyRate;
}

std::string ImpoundClassOfEfficiency(double efficiency) {
    const double x = std::exp(kEfficiencyRate * efficiency);
    for (const OutletClass& c : kClasses)
        if (x > c.lowerBound) return c.name;
    return kClasses[std::size(kClasses) - 1].name;
}

int FnHydElementObj(CAttr*, CSubObj* element) {
    if (GetParamStr("HYD_ELEMENT_TYPE", element, 0) == kChannel) GetParam("HYD_ELEMENT_GRADE", element);
    return 0;
}

int FnHydElementFlowPathObj(CAttr*, CSubObj* flowPath) {
    CAttr* types = GetParam(kType, flowPath);
    if (!types) return 0;
    for (int i = 0, n = types->GetCount(); i < n; ++i) {
        if (ChoiceOrDefault(types, i) == kImpoundment)
            FillImpoundment(flowPath, i);
        else
            FillChannel(flowPath, i);
    }
    return 0;
}

void HydElementFlowPathCleanupFn(CSubObj* flowPath) {
    CAttr* outletClass = ElementParam(flowPath, kClass);
    CAttr* efficiency = ElementParam(flowPath, kEfficiency);
    if (!outletClass || !efficiency) return;
    const bool old = flowPath->GetDataScience() <= kOldEfficiencyVersion;
    for (int i = 0, n = efficiency->GetCount(); i < n; ++i) {
        if (!old && efficiency->GetFloat(i, 0, kVariantInterval, kPercent) >= 0) continue;
        const std::string text = i < outletClass->GetCount() ? outletClass->GetStr(i) : std::string();
        efficiency->SetFloat(std::log(ClassX(text)) / kOldEfficiencyRate, i, 0, kVariantInterval, kPercent);
    }
}

void InterlockHydElemEff(CAttr* attr, CSubObj* flowPath) {
    if (!attr || !flowPath) return;
    const int i = attr->GetCurIndex(0);
    if (i < 0) return;
    const std::string& name = attr->GetName();
    if (name == kClass)
        EfficiencyFromClass(flowPath, i);
    else if (name == kEfficiency)
        ClassFromEfficiency(flowPath, i);
    else if (name == kType && ChoiceOrDefault(attr, i) == kImpoundment)
        EfficiencyFromClass(flowPath, i);
}
