// The senescence sub-object of a vegetation: its start function, the maxima of canopy and
// biomass, the ideal total standing mass through a detached canopy-mass values object fitted
// from the canopy series, and the validations of its stem regrowth and maxima.
#include "science/vegetation/senescence.h"
#include "science/common/constants.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn.h"
#include "framework/catalog/param_access.h"
#include "framework/catalog/units.h"
#include "framework/core/engine.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/number_text.h"
#include "framework/util/text_helpers.h"
#include "framework/util/titles.h"
#include "science/common/slope_params.h"
#include "science/common/values.h"
#include "science/management/canopy_mass_tables.h"
#include "science/management/management.h"
#include "science/vegetation/canopy_mass.h"
#include "science/vegetation/veg_params.h"

namespace {

constexpr double kTwoThirds = 2.0 / 3.0;
constexpr const char* kCalcFromCanopy = "VEG_SENES_MAX_BIOMASS_CHOICE_CALC_FROM_CANOPY_DESC";
constexpr const char* kCanopyWithHandMaxima = "VEG_SENES_MAX_BIOMASS_CHOICE_FROM_CANOPY_DESC_W_HAND_MIN_AND_MAX";
constexpr const char* kFromSubobject = "VEG_SENES_MAX_BIOMASS_CHOICE_FROM_SUBOBJECT";
constexpr const char* kSubobjectWithHandMaxima = "VEG_SENES_MAX_BIOMASS_CHOICE_FROM_SUBOBJECT_W_HAND_MIN_AND_MAX";

double PowerOf(double x, double e) { return x > 0 ? std::pow(x, e) : 0; }

/// The parameter of the object, found or created, reported when neither.
CAttr* Found(CSubObj* object, const char* name) {
    CAttr* attr = object->GetAttr(name, GA_CREATE | GA_BOUND | GA_QUIET);
    if (!attr) AppMessageBox(kParamNotFoundMessage, name);
    return attr;
}

/// The largest canopy cover of the vegetation (percent), not recorded; 0 when it has none.
double LargestCanopy(CSubObj* vegetation) {
    CAttr* cover = vegetation ? GetParamEx("CANOPY_COVER", vegetation, GA_CREATE | GA_BOUND) : nullptr;
    const double largest = cover ? CAttr::GetMaxFloat(cover, kVariantInterval, "U_PERCENT") : 0;
    return largest == kNoValueFloat ? 0 : largest;
}

/// A typed text (in the unit the attribute shows) as a value in unit.
double TypedValue(CAttr* attr, const char* text, int index, const char* unit) {
    return CAttr::TextToFloat(attr, text, index, unit);
}

/// A value held in unit, printed by format in the unit the attribute shows, followed by that
/// unit's title when withUnit; "NaN" for the no value.
std::string ShownValue(CAttr* attr, double value, const char* unit, const char* format, bool withUnit) {
    const std::string shown = attr->GetTemplateUnit();
    std::string text = FloatNumberText(UnitConvertValue(value, unit, shown.c_str()), format);
    if (withUnit) text += TitlesGet(shown.c_str());
    return text;
}

/// Refuses the edit: the message, then the corrected value in place of the typed one.
int Refuse(CAttr* attr, int index, const char* key, const std::string& first, const std::string& second,
           double corrected, const char* unit) {
    AppMessageBox(key, first.c_str(), second.c_str(), 0, 0);
    attr->SetFloat(corrected, index < 0 ? 0 : index, 0, kVariantInterval, unit);
    return 0;
}

/// A value not below its limit of the same sub-object as limit / 2; the stem regrowth checks.
int RefuseAboveHalf(CAttr* attr, const char* text, int index, double limit, const char* unit) {
    const double value = TypedValue(attr, text, index, unit);
    if (!(value > limit)) return 1;
    return Refuse(attr, index, "MB_BAD_SENES_REGROWTH_CANOPY", ShownValue(attr, value, unit, "%5g", true),
                  ShownValue(attr, limit, unit, "%5g", true), limit / 2, unit);
}

/// A parameter of a detached values object, bound as held: binding must not run the values'
/// own fit.
CAttr* DetachedParam(const char* name, CSubObj* values) {
    CAttr* attr = values->GetAttr(name, GA_CREATE | GA_QUIET);
    if (!attr) return nullptr;
    attr->SetCustom(true);
    return values->GetAttr(name, GA_CREATE | GA_BOUND | GA_QUIET);
}

/// The detached values object of the ideal standing mass: the overall values and the rows.
void FillValues(CSubObj& values, const CanopyMassFit& fit, const CanopyMassRows& rows) {
    const struct {
        const char* name;
        double value;
        const char* unit;
    } overall[] = {{"VEG_CANOPY_MASS_OVERALL_MAX_CANOPY", fit.maxCanopy, "U_PERCENT"},
                   {"VEG_CANOPY_MASS_OVERALL_BIOMASS_AT_MAX_CANOPY", fit.maxBiomass, "U_POUND_P_AC"},
                   {"VEG_CANOPY_MASS_SENES_MAX_CANOPY", fit.senesCanopy, "U_PERCENT"},
                   {"VEG_CANOPY_MASS_MASS_AT_SENES_MAX_CANOPY", fit.senesMass, "U_POUND_P_AC"}};
    for (const auto& o : overall)
        if (CAttr* attr = DetachedParam(o.name, &values)) attr->SetFloat(o.value, 0, 0, kVariantInterval, o.unit);
    CanopyMassRowsWrite(&values, rows, DetachedParam);
}

/// A values object detached from every holder, owned by the senescence sub-object for one
/// call. The running function first forgets what it read of it: an input within the object
/// would have the object's end purge the running task.
class CDetachedValues {
public:
    explicit CDetachedValues(CSubObj* owner)
        : object(owner->GetCore(), "VEG_CANOPY_MASS_VALUES", owner, nullptr, 0, OBJC_NO_START_FN) {}
    ~CDetachedValues() {
        if (CFn* fn = GetCurrentCalcFn()) {
            CStringArray prefixes;
            prefixes.Add("VEG_CANOPY_MASS_");
            fn->RemoveInputsByPrefix(prefixes);
        }
    }
    CDetachedValues(const CDetachedValues&) = delete;
    CDetachedValues& operator=(const CDetachedValues&) = delete;
    CSubObj object;
};

/// The live plus standing residue of each ideal row; 0 without rows.
int IdealTotalFromRows(CSubObj* senescence) {
    CAttr* live = GetParam("VEG_IDEAL_LIVE_BIOMASS", senescence);
    CAttr* standing = GetParam("VEG_IDEAL_STANDING_RES", senescence);
    const int rows = live ? live->GetCount() : 0;
    if (rows == 0) return 0;
    CAttr* output = FnOutput("VEG_IDEAL_TOTAL_STANDING_MASS", senescence);
    if (!output) return 0;
    const int n = std::min(rows, output->GetCount());
    CFloatArray total(n);
    for (int i = 0; i < n; ++i) {
        const double s = standing && i < standing->GetCount()
                             ? standing->GetFloat(i, 0, kVariantInterval, "U_POUND_P_AC")
                             : 0;
        total[i] = live->GetFloat(i, 0, kVariantInterval, "U_POUND_P_AC") + s;
    }
    return total.WriteAttr(n, output, 0, kVariantInterval, "U_POUND_P_AC");
}

/// The mass that the canopy of each growth date stands for, by canopy-mass values fitted from
/// the canopy series; VEG_IDEAL_DATE takes the growth dates.
int IdealTotalFromCanopy(CSubObj* senescence) {
    CanopyMassFit fit;
    const double fraction = ValueAt(GetParam("VEG_SENESCE_BIOMASS_FRAC", senescence), 0, "U_FRACTION", 0);
    fit.maxBiomass = ValueAt(GetParam("VEG_OVERALL_MAX_BIOMASS", senescence), 0, "U_POUND_P_AC", 0);
    fit.maxCanopy = ValueAt(GetParam("VEG_OVERALL_MAX_CANOPY", senescence), 0, "U_PERCENT", 0);
    fit.senesCanopy = ValueAt(GetParam("VEG_SENESCE_MIN_CANOPY", senescence), 0, "U_PERCENT", 0);
    fit.regrowthMass = ValueAt(GetParam("VEG_SENES_STEM_REGROWTH_BIOMASS", senescence), 0, "U_POUND_P_AC", 0);
    CSubObj* vegetation = VegOwnerOf(senescence);
    CAttr* dates = vegetation ? GetParam("VEG_DATE", vegetation) : nullptr;
    CAttr* cover = vegetation ? GetParam("CANOPY_COVER", vegetation) : nullptr;
    fit.senesMass = (1 - fraction) * fit.maxBiomass;
    fit.senescedMass = fit.maxBiomass - fit.senesMass;
    CanopyMassRows rows;
    VegBiomassCanopySeries(cover, rows, fit, vegetation, dates);

    CDetachedValues detached(senescence);
    FillValues(detached.object, fit, rows);

    CEngineUpdateLock lock(senescence->CoreEngine());
    CAttr* idealDates = Found(senescence, "VEG_IDEAL_DATE");
    CAttr* output = FnOutput("VEG_IDEAL_TOTAL_STANDING_MASS", senescence);
    if (!idealDates || !output) return 0;
    const int n = cover ? cover->GetCount() : 0;
    int result = 0;
    if (idealDates->GetCount() != n) {
        idealDates->SetDimSize(n);
        result = 1;
    }
    CFloatArray total(n);
    for (int i = 0; i < n; ++i) {
        const int day = dates && i < dates->GetCount() ? dates->GetIntAt(i, 0) : 0;
        result |= CAttr::SetIntAt(idealDates, day, i, 0);
        total[i] = CanopyMassValuesCanopyScaled(&detached.object, day, cover->GetFloat(i, 0, kVariantInterval, "U_PERCENT"), 1);
    }
    return result | total.WriteAttr(std::min(n, output->GetCount()), output, 0, kVariantInterval, "U_POUND_P_AC");
}

}  // namespace

int FnVegSenesceObj(CAttr*, CSubObj* senescence) {
    if (!senescence) return 0;
    const double fraction = ValueAt(GetParam("VEG_SENESCE_BIOMASS_FRAC", senescence), 0, "U_FRACTION", 0);
    const double minCanopy = ValueAt(GetParam("VEG_SENESCE_MIN_CANOPY", senescence), 0, "U_PERCENT", 0);
    const double maxCanopy = ValueAt(GetParam("VEG_OVERALL_MAX_CANOPY", senescence), 0, "U_PERCENT", 0);
    const double maxBiomass = ValueAt(GetParam("VEG_OVERALL_MAX_BIOMASS", senescence), 0, "U_POUND_P_AC", 0);
    const int senesces = GetParamBool("VEG_SENES_IS_SENES", senescence, 0);
    CAttr* regrowth = GetParam("VEG_SENES_STEM_REGROWTH_BIOMASS", senescence);
    const std::string choice = GetParamStr("VEG_SENES_MAX_BIOMASS_CHOICE", senescence, 0);
    CAttr* fullCover = GetParam("VEG_SENES_BIOMASS_AT_FULL_COVER", senescence);

    // The minimum canopy may not stand for more mass than senescence leaves.
    const double left = (1 - fraction) * maxBiomass;
    const double atMinCanopy = maxCanopy > kZeroBelow ? maxBiomass * PowerOf(minCanopy / maxCanopy, 1.5) : 0;
    if (atMinCanopy > left && !FloatEqualTol(left, atMinCanopy, -0.01))
        if (CAttr* attr = GetParamEx("VEG_SENESCE_MIN_CANOPY", senescence, GA_CREATE | GA_BOUND))
            attr->SetFloat(maxCanopy * PowerOf(left / maxBiomass, kTwoThirds), 0, 0, kVariantInterval, "U_PERCENT");

    const bool handMaxima = choice != kCalcFromCanopy;
    for (const char* name : {"VEG_OVERALL_MAX_BIOMASS", "VEG_OVERALL_MAX_CANOPY"})
        if (CAttr* attr = GetParamEx(name, senescence, GA_CREATE | GA_BOUND)) attr->SetEditable(handMaxima);

    if (regrowth) {
        regrowth->SetEditable(senesces > 0);
        const double mass = ValueAt(regrowth, 0, "U_POUND_P_AC", 0);
        if (senesces <= 0)
            regrowth->SetFloat(kNoValueFloat, 0, 0, kVariantInterval, "U_POUND_P_AC");
        else if (mass < 0)
            regrowth->SetFloat(0, 0, 0, kVariantInterval, "U_POUND_P_AC");
    }
    if (fullCover) {
        const bool closes = maxCanopy >= 99.9;
        fullCover->SetEditable(closes);
        const double mass = ValueAt(fullCover, 0, "U_POUND_P_AC", 0);
        if (!closes)
            fullCover->SetFloat(kNoValueFloat, 0, 0, kVariantInterval, "U_POUND_P_AC");
        else if (mass < kZeroBelow)
            fullCover->SetFloat(0, 0, 0, kVariantInterval, "U_POUND_P_AC");
    }
    return 0;
}

int FnVegSenesMaxVals(CAttr*, CSubObj* senescence) {
    if (!senescence || GetParamStr("VEG_SENES_MAX_BIOMASS_CHOICE", senescence, 0) != kCalcFromCanopy) return 0;
    CSubObj* vegetation = VegOwnerOf(senescence);
    const double canopy = LargestCanopy(vegetation);
    const double biomass = ValueAt(GetParam("VEG_NORMAL_YIELD_BIOMASS", vegetation), 0, "U_POUND_P_AC", 0);
    int result = 0;
    if (CAttr* attr = FnOutput("VEG_OVERALL_MAX_CANOPY", senescence))
        result |= attr->SetFloat(canopy, 0, 0, kVariantInterval, "U_PERCENT");
    if (CAttr* attr = FnOutput("VEG_OVERALL_MAX_BIOMASS", senescence))
        result |= attr->SetFloat(biomass, 0, 0, kVariantInterval, "U_POUND_P_AC");
    return result;
}

int FnVegSenesceIdealTotalStandingMass(CAttr*, CSubObj* senescence) {
    if (!senescence) return 0;
    const std::string choice = GetParamStr("VEG_SENES_MAX_BIOMASS_CHOICE", senescence, 0);
    if (choice == kFromSubobject || choice == kSubobjectWithHandMaxima) return IdealTotalFromRows(senescence);
    if (choice == kCalcFromCanopy || choice == kCanopyWithHandMaxima) return IdealTotalFromCanopy(senescence);
    return 0;
}

int ValidateVegSenesStemRegrowthBiomass(CAttr* attr, const char* text, int index, int) {
    CSubObj* senescence = attr ? attr->GetOwnerObj() : nullptr;
    if (!senescence || !text) return 1;
    const double limit =
        ValueAt(UnrecordedParam(senescence, "VEG_SENESCE_BIOMASS_FRAC"), 0, "U_FRACTION", 0) *
        ValueAt(UnrecordedParam(senescence, "VEG_OVERALL_MAX_BIOMASS"), 0, "U_POUND_P_AC", 0);
    return RefuseAboveHalf(attr, text, index, limit, "U_POUND_P_AC");
}

int ValidateVegSenesStemRegrowthCanopy(CAttr* attr, const char* text, int index, int) {
    CSubObj* senescence = attr ? attr->GetOwnerObj() : nullptr;
    if (!senescence || !text) return 1;
    return RefuseAboveHalf(attr, text, index,
                           ValueAt(UnrecordedParam(senescence, "VEG_SENESCE_MIN_CANOPY"), 0, "U_PERCENT", 0),
                           "U_PERCENT");
}

int ValidateVegOverallMaxBiomass(CAttr* attr, const char* text, int index, int) {
    CSubObj* senescence = attr ? attr->GetOwnerObj() : nullptr;
    if (!senescence || !text) return 1;
    const double limit =
        ValueAt(UnrecordedParam(VegOwnerOf(senescence), "VEG_NORMAL_YIELD_BIOMASS"), 0, "U_POUND_P_AC", 0);
    const double value = TypedValue(attr, text, index, "U_POUND_P_AC");
    if (!(value > limit)) return 1;
    const std::string shown = attr->GetTemplateUnit();
    const double whole = std::trunc(UnitConvertValue(value, "U_POUND_P_AC", shown.c_str()));
    return Refuse(attr, index, "MB_BAD_SENES_MAX_BIOMASS",
                  std::string(FloatNumberText(whole, "%7.0f ")) + TitlesGet(shown.c_str()), "", limit,
                  "U_POUND_P_AC");
}

int ValidateVegOverallMaxCanopy(CAttr* attr, const char* text, int index, int) {
    CSubObj* senescence = attr ? attr->GetOwnerObj() : nullptr;
    if (!senescence || !text) return 1;
    const double limit = LargestCanopy(VegOwnerOf(senescence));
    const double value = TypedValue(attr, text, index, "U_PERCENT");
    if (!(limit > value)) return 1;
    return Refuse(attr, index, "MB_BAD_SENES_MAX_CANOPY", ShownValue(attr, limit, "U_PERCENT", "%3.0f", false), "",
                  limit, "U_PERCENT");
}
