// The soil erodibility: the hand value or the standard or modified nomograph by the soil's
// option, the range check of a computed value, the volcanic equation, and the start
// functions of the option sub-objects.
#include <algorithm>
#include <cmath>
#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/listing.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/number_text.h"
#include "framework/util/text_helpers.h"
#include "science/soil/soil.h"

namespace {

// Works out a soil's erodibility K and stores it in an output attribute. FnErodibility lets the
// soil's option text choose between the typed value and one of two nomographs, while
// FnSoilKNomograph and FnSoilKVolcanic each run one fixed equation. Both nomographs take their
// inputs from CommonTerms, differ in how they combine the terms, and write through
// StoreErodibility. The two start functions at the end hold no equation; they set whether an
// option's copy of the very fine sand may be typed.
constexpr const char* kErod = "U_ENGLISH_EROD";
constexpr const char* kPercent = "U_PERCENT";
constexpr int kVeryLowPermeability = 5;

/// A recorded input at index 0 in percent; a missing value reads 0.
double InputPercent(CSubObj* soil, const char* name) {
    const double value = GetParamFloat(name, soil, 0, 0, kVariantInterval, kPercent);
    return value == kNoValueFloat ? 0.0 : value;
}

/// The output attribute of the running function, else the soil's own.
CAttr* ErodibilityOutput(CSubObj* soil) {
    CAttr* output = GetOutputParam("ERODIBILITY");
    return output ? output : SoilAttr(soil, "ERODIBILITY");
}

struct NomographTerms {
    double t;  ///< (12 - organic matter) x particle-size term
    int structure, permeability;
};

/// The terms both nomographs share; false when clay has no value.
bool CommonTerms(CSubObj* soil, NomographTerms& terms) {
    const double clay = GetParamFloat("CLAY", soil, 0, 0, kVariantInterval, kPercent);
    // Clay is the one input that can stop the nomographs; the others go through InputPercent and
    // count as 0 when missing.
    if (clay == kNoValueFloat) return false;
    const double m = InputPercent(soil, "SILT") + InputPercent(soil, "VERY_FINE_SAND");
    const double organic = InputPercent(soil, "ORGANIC_MATTER");
    terms.structure = SoilClassCode(soil, "AGGREGATION");
    terms.permeability = SoilClassCode(soil, "PERMEABILITY");
    if (GetParamBool("COARSE_FRAG_INCL", soil, 0) == 0) {
        const double fragments = InputPercent(soil, "COARSE_FRAGMENT");
        // The correction runs only while COARSE_FRAG_INCL is 0. Fragments of 45 percent add 2
        // classes, so code 4 would become 6 and is held at 5; below 20 or above 100 percent the
        // code stays as it is.
        if (fragments >= 20 && fragments <= 100) {
            terms.permeability += fragments < 40 ? 1 : fragments < 60 ? 2 : fragments < 80 ? 3 : 4;
            terms.permeability = std::min(terms.permeability, kVeryLowPermeability);
        }
    }
    // With clay 20 and m 50 the product is 4000 and a is about 2.68; organic matter of 2 then
    // gives t = 10 x 2.68 = 26.8.
    double a = 2.1 * std::pow((100 - clay) * m, 1.14) / 10000;
    // Above 68 percent the term is reduced by a power of its excess over the value at m = 68. The
    // condition keeps the base of that fractional power from going negative for clay up to 100.
    if (m > 68) a -= 0.67 * std::pow(a - 2.1 * std::pow((100 - clay) * 68, 1.14) / 10000, 0.82);
    terms.t = (12 - organic) * a;
    return true;
}

int StoreErodibility(CAttr* output, double k) {
    return output ? output->SetFloat(k, 0, 0, kVariantInterval, kErod) : -1;
}

}  // namespace

// Looks the attribute's text up among its listing's choices, so the nomograph terms depend on how
// that list is arranged; -1 without an attribute or a listing.
int SoilClassCode(CSubObj* soil, const char* name) {
    CAttr* attr = GetParam(name, soil);
    if (!attr || !attr->GetListing()) return -1;
    return StrArrayFind(attr->GetListing()->Choices(), attr->GetStr(0));
}

// An accepted K comes back unchanged and silently; a replaced one is reported beside the computed
// value, so 0.004 returns 0.01 with a message.
double ErodibilityRangeCheck(double k) {
    if (k >= 0.01 && k <= 5) return k;
    double used = std::max(k, 0.01);
    if (k > 2) used = 2;
    const std::string computed = FloatNumberText(k, "%5.3f");
    const std::string shown = FloatNumberText(used, "%5.3f");
    AppMessageBox("MB_BAD_CALC_SOIL_ERODIBILITY", computed.c_str(), shown.c_str(), 0, 0);
    return used;
}

bool StdNomographErodibility(CAttr* output, CSubObj* soil, bool rangeCheck) {
    NomographTerms terms{};
    if (!CommonTerms(soil, terms)) return false;
    // For t 26.8, structure 2 and permeability 3, u is 30.05 and K is (30.05 + 2.5) / 100, about
    // 0.33.
    const double u = std::max(7.0, terms.t + 3.25 * (terms.structure - 1));
    // The floor at 0 matters for a permeability code of -1: u = 7 would give (7 - 7.5) / 100 =
    // -0.005.
    double k = std::max(0.0, (u + 2.5 * (terms.permeability - 2)) / 100);
    if (rangeCheck) k = ErodibilityRangeCheck(k);
    return StoreErodibility(output, k) >= 0;
}

bool ModNomographErodibility(CAttr* output, CSubObj* soil) {
    NomographTerms terms{};
    if (!CommonTerms(soil, terms)) return false;
    // The structure term has the opposite sign to the standard nomograph: t 26.8, structure 2 and
    // permeability 3 give (26.8 - 3.25 + 2.5) / 100, about 0.26.
    double k = (terms.t + 3.25 * (1 - terms.structure) + 2.5 * (terms.permeability - 2)) / 100;
    if (k < 0.05) {
        k = 0.05;
        AppMessageBox("MB_ERODIBILITY_NOMOGRAPH_LOWER_LIMIT", "", "", 0, 0);
    }
    StoreErodibility(output, k);
    return true;
}

int ErodibilityByOption(CAttr* output, CSubObj* soil) {
    const std::string option = ErodibilityOption(soil);
    if (option == "ERODIBILITY_OPTION_SET_BY_USER") {
        const double hand = GetParamFloat("ERODIBILITY_HAND", soil, 0, 0, kVariantInterval, kErod);
        return StoreErodibility(output, hand == kNoValueFloat ? 0.0 : hand);
    }
    if (option == "ERODIBILITY_OPTION_STD_NOMOGRAPH") StdNomographErodibility(output, soil);
    if (option == "ERODIBILITY_OPTION_MOD_NOMOGRAPH") ModNomographErodibility(output, soil);
    // The nomograph options and an unknown option text all end with 0; only the typed value hands
    // back the store's own result.
    return 0;
}

int FnErodibility(CAttr*, CSubObj* soil) {
    CAttr* output = ErodibilityOutput(soil);
    const int result = ErodibilityByOption(output, soil);
    if (output) output->NotifyViews();
    return result;
}

int FnErodibility2(CAttr*, CSubObj* soil) {
    return StoreErodibility(ErodibilityOutput(soil), 0.999999);
}

int FnSoilKNomograph(CAttr*, CSubObj* soil) {
    CAttr* output = ErodibilityOutput(soil);
    // The old value has to be read before the nomograph overwrites it, as the return value rests
    // on comparing the two.
    const double before = output ? output->GetFloat(0, 0, kVariantInterval, kErod) : kNoValueFloat;
    // A null output makes StoreErodibility return -1 and so ends here too, before the dereference
    // below. Range checking is off, so no replacement or message happens on this path.
    if (!StdNomographErodibility(output, soil, false)) return -1;
    return output->GetFloat(0, 0, kVariantInterval, kErod) == before ? 0 : 1;
}

int FnSoilKVolcanic(CAttr*, CSubObj* soil) {
    const double vfs = InputPercent(soil, "VERY_FINE_SAND"), silt = InputPercent(soil, "SILT");
    const double coarse = InputPercent(soil, "SAND_GT100");
    // Missing inputs count as 0, which leaves 0.0397 when nothing is known. Very fine sand 10,
    // silt 20, coarse sand 30, unstable aggregates 40 and base saturation 50 give about 0.603.
    const double k = 0.00043 * (vfs + 2 * silt) * coarse + 0.0397 +
                     0.00311 * InputPercent(soil, "UNSTABLE_AGGREGS") +
                     0.00185 * InputPercent(soil, "BASE_SATURATION") - 0.00258 * silt - 0.00823 * coarse;
    CAttr* output = ErodibilityOutput(soil);
    return output ? output->SetFloat(k, 0, 0, kVariantInterval, nullptr) : -1;
}

namespace {

/// The very-fine-sand mirror of an option may be typed only while the soil's method is typing.
int SetVeryFineSandMirrorEditable(CSubObj* option, const char* mirror) {
    CSubObj* soil = option ? static_cast<CSubObj*>(option->GetOwner()) : nullptr;
    if (!soil) return 0;
    CAttr* mirrorAttr = option->GetAttr(mirror, GA_CREATE | GA_BOUND | GA_QUIET);
    const std::string text = VeryFineSandMethod(soil, true);
    if (mirrorAttr) {
        mirrorAttr->SetEditable(text == "VERY_FINE_SAND_METHOD_SEY_BY_USER");
        mirrorAttr->NotifyViews();
    }
    return 0;
}

}  // namespace

int FnErodOptionStdNomoObj(CAttr*, CSubObj* option) {
    return SetVeryFineSandMirrorEditable(option, "STD_NOMO_VERY_FINE_SAND");
}

int FnErodOptionModNomoObj(CAttr*, CSubObj* option) {
    return SetVeryFineSandMirrorEditable(option, "MOD_NOMO_VERY_FINE_SAND");
}
