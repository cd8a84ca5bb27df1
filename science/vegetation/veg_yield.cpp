// The yield and biomass coefficients of a vegetation, the biomass of its normal yield, the
// alternate growth chart scaled to a new yield, and the interlocks of the biomass-yield points
// and of the residue shares.
#include "science/vegetation/veg_yield.h"
#include "science/common/constants.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/float_array.h"
#include "framework/catalog/listing.h"
#include "framework/catalog/param_access.h"
#include "framework/core/engine.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"
#include "science/common/slope_params.h"
#include "science/common/values.h"
#include "science/vegetation/daily/veg_instance.h"
#include "science/vegetation/veg_params.h"

namespace {

int Store(const char* name, CSubObj* object, double value, const char* unit) {
    CAttr* attr = FnOutput(name, object);
    return attr ? attr->SetFloat(value, 0, 0, kVariantInterval, unit) : 0;
}

/// One point of the biomass-yield line: yield (units per acre), biomass (lb/ac) and their ratio.
struct YieldPoint {
    const char* yieldName;
    const char* biomassName;
    const char* ratioName;
};
const YieldPoint kPoints[] = {
    {"VEG_ALTERNATE_YIELD_1", "VEG_ALT_YIELD_BIOMASS_1", "VEG_ALT_YIELD_BIOMASS_YIELD_RATIO_1"},
    {"VEG_ALTERNATE_YIELD_2", "VEG_ALT_YIELD_BIOMASS_2", "VEG_ALT_YIELD_BIOMASS_YIELD_RATIO_2"},
};

/// Applies the corrections of an edit of one point; false when the name is none of its three.
bool CorrectPoint(const YieldPoint& point, const std::string& name, CSubObj* biomassYield, double unitMass) {
    const double yield = ValueAt(UnrecordedParam(biomassYield, point.yieldName), 0, "U_NUM_P_ACRE", 0);
    if (name == point.yieldName || name == point.ratioName) {
        const double ratio = ValueAt(UnrecordedParam(biomassYield, point.ratioName), 0, nullptr, 0);
        if (CAttr* biomass = GetParamEx(point.biomassName, biomassYield, GA_CREATE | GA_BOUND))
            biomass->SetFloat(yield * unitMass * ratio, 0, 0, kVariantInterval, "U_POUND_P_AC");
        return true;
    }
    if (name == point.biomassName) {
        const double mass = yield * unitMass;
        const double ratio =
            mass > kZeroBelow
                ? ValueAt(UnrecordedParam(biomassYield, point.biomassName), 0, "U_POUND_P_AC", 0) / mass
                : 0;
        if (CAttr* attr = GetParamEx(point.ratioName, biomassYield, GA_CREATE | GA_BOUND))
            attr->SetFloat(ratio, 0, 0, kVariantInterval, "U_POUND_P_AC");
        return true;
    }
    return false;
}

}  // namespace

int FnVegMaxBiomassCoeff(CAttr*, CSubObj* vegetation) {
    if (!vegetation) return 0;
    CSubObj* biomassYield = GetParamPtr("VEG_BIOMASS_YIELD_PTR", vegetation);
    const double y1 = ValueAt(GetParam("VEG_ALTERNATE_YIELD_1", biomassYield), 0, "U_NUM_P_ACRE", 0);
    const double b1 = ValueAt(GetParam("VEG_ALT_YIELD_BIOMASS_1", biomassYield), 0, "U_POUND_P_AC", 0);
    const double y2 = ValueAt(GetParam("VEG_ALTERNATE_YIELD_2", biomassYield), 0, "U_NUM_P_ACRE", 0);
    const double b2 = ValueAt(GetParam("VEG_ALT_YIELD_BIOMASS_2", biomassYield), 0, "U_POUND_P_AC", 0);
    double a = 0, b = 0, lowYield = 0, lowBiomass = 0;
    if (std::fabs(y1 - y2) < 1) {
        b = y1 > kZeroBelow ? b1 / y1 : 1;
    } else {
        b = (b1 - b2) / (y1 - y2);
        a = b2 - b * y2;
        if (b < -kZeroBelow) {
            const bool first = y1 < y2;
            lowYield = first ? y1 : y2;
            lowBiomass = first ? b1 : b2;
        }
    }
    int result = Store("VEG_BIOMASS_COEFF_A", vegetation, a, nullptr);
    result |= Store("VEG_BIOMASS_COEFF_B", vegetation, b, nullptr);
    result |= Store("VEG_BIOMASS_COEFF_LOW_YIELD", vegetation, lowYield, nullptr);
    result |= Store("VEG_BIOMASS_COEFF_LOW_BIOMASS", vegetation, lowBiomass, nullptr);
    return result;
}

int FnVegValues(CAttr*, CSubObj* vegetation) {
    if (!vegetation) return 0;
    GetParam("VEG_BIOMASS_COEFF_A", vegetation);
    GetParam("VEG_BIOMASS_COEFF_B", vegetation);
    CAttr* units = GetParam("VEG_NUM_HARV_UNITS", vegetation);
    double yield = ValueAt(units, 0, "U_NUM_P_ACRE", 0);
    if (!units || yield < 1e-4) {
        CListing* listing = vegetation->CatalogListing("VEG_NUM_HARV_UNITS");
        if (!units) units = vegetation->GetAttr("VEG_NUM_HARV_UNITS", GA_CREATE | GA_BOUND | GA_QUIET);
        if (units && listing) units->SetFloat(listing->GetDefaultFloat(nullptr), 0, 0, kVariantInterval, nullptr);
        yield = ValueAt(units, 0, "U_NUM_P_ACRE", 0);
    }
    const double biomass = std::max(0.0, VegBiomassFromYield(vegetation, yield));
    const double yieldMass = ValueAt(GetParam("VEG_MASS_PER_HARV_UNIT", vegetation), 0, "U_POUND", 0) * yield;
    double ratio = kNoValueFloat;
    if (yieldMass > kZeroBelow)
        ratio = biomass / yieldMass;
    else
        AppMessageBox("MB_VEG_NO_YIELD_MASS", CSubObj::GetFilename(vegetation).c_str());
    int result = Store("VEG_NORMAL_YIELD_BIOMASS", vegetation, biomass, "U_POUND_P_AC");
    result |= Store("VEG_NORMAL_BIOMASS_YIELD_RATIO", vegetation, ratio, nullptr);
    return result;
}

int FnAltVegDateValues(CAttr*, CSubObj* chart) {
    if (!chart) return 0;
    CSubObj* old = GetParamPtr("OLD_VEG_PTR", chart);
    CAttr* source = old ? GetParam("VEG_DATE", old) : nullptr;
    CAttr* dates = FnOutput("ALT_VEG_DATE", chart);
    if (!dates) return 0;
    const int n = source ? source->GetCount() : 0;
    int result = 0;
    if (dates->GetCount() != n) {
        dates->SetDimSize(n);
        result = 1;
    }
    for (int i = 0; i < n; ++i) result |= CAttr::SetIntAt(dates, source->GetIntAt(i, 0), i, 0);
    return result;
}

int FnAltVegValues(CAttr*, CSubObj* chart) {
    if (!chart) return 0;
    CSubObj* old = GetParamPtr("OLD_VEG_PTR", chart);
    // An output the user has taken over keeps the values entered.
    auto bound = [chart](const char* name) {
        CAttr* attr = FnOutput(name, chart);
        return attr && attr->GetFn() ? attr : nullptr;
    };
    int result = 0;
    if (CAttr* yield = bound("OLD_YIELD"))
        result |= yield->SetFloat(ValueAt(GetParam("VEG_NUM_HARV_UNITS", old), 0, "U_NUM_P_ACRE", 0), 0, 0,
                                  kVariantInterval, "U_NUM_P_ACRE");
    if (CAttr* units = bound("VEG_ALT_HARV_UNITS"))
        result |= units->SetStr(old ? GetParamStr("VEG_HARV_UNITS", old, 0).c_str() : "", 0, 0, kVariantInterval, "");
    GetParam("ALT_VEG_DATE", chart);
    if (!old) return result;

    const double normal = ValueAt(GetParam("VEG_NORMAL_YIELD_BIOMASS", old), 0, "U_POUND_P_AC", 0);
    const double biomass =
        std::max(0.0, VegBiomassFromYield(old, ValueAt(GetParam("NEW_YIELD", chart), 0, "U_NUM_P_ACRE", 0)));
    const bool scales = normal > kZeroBelow;
    if (!scales) AppMessageBox("MB_VEG_NO_NORMAL_YIELD_BIOMASS", CSubObj::GetFilename(old).c_str());
    const double r = scales ? biomass / normal : 0;
    CAttr* roots = GetParam("ROOT_MASS", old);
    const int rows = roots ? roots->GetCount() : 0;
    const struct {
        const char* output;
        const char* column;
        const char* unit;
        double factor;
        bool capped;
    } columns[] = {{"ALT_CANOPY_COVER", "CANOPY_COVER", "U_PERCENT", std::sqrt(r), true},
                   {"ALT_LIVE_SURF_COVER", "LIVE_SURF_COVER", "U_PERCENT", std::sqrt(r), true},
                   {"ALT_FALL_HEIGHT", "FALL_HEIGHT", "U_FOOT", std::pow(r, 0.2), false},
                   {"ALT_ROOT_MASS", "ROOT_MASS", "U_POUND_P_AC", r, false}};
    for (const auto& c : columns) {
        CAttr* output = bound(c.output);
        if (!output) continue;
        CAttr* source = GetParam(c.column, old);
        const int n = std::min(rows, output->GetCount());
        CFloatArray values(n);
        for (int i = 0; i < n; ++i) {
            const double scaled = ValueAt(source, i, c.unit, 0) * c.factor;
            values[i] = !scales ? kNoValueFloat : c.capped ? std::min(100.0, scaled) : scaled;
        }
        result |= values.WriteAttr(n, output, 0, kVariantInterval, c.unit);
    }
    return result;
}

int FnVegBiomassYieldObj(CAttr*, CSubObj* biomassYield) {
    if (biomassYield) GetParamEx("VEG_BIOMASS_YIELD_HARV_UNITS", biomassYield, GA_CREATE | GA_BOUND);
    return 0;
}

void InterlockBiomassYield(CAttr* changed, CSubObj* biomassYield) {
    if (!changed || !biomassYield) return;
    const double unitMass =
        ValueAt(UnrecordedParam(VegOwnerOf(biomassYield), "VEG_MASS_PER_HARV_UNIT"), 0, "U_POUND", 0);
    const std::string name = changed->GetName();
    if (!CorrectPoint(kPoints[0], name, biomassYield, unitMass) &&
        !CorrectPoint(kPoints[1], name, biomassYield, unitMass))
        AppMessageBox("MB_UNRECOGNIZED_GENERAL", changed->GetValueText(0).c_str(), " in InterlockBiomassYield");

    const double y1 = ValueAt(UnrecordedParam(biomassYield, "VEG_ALTERNATE_YIELD_1"), 0, "U_NUM_P_ACRE", 0);
    const double b1 = ValueAt(UnrecordedParam(biomassYield, "VEG_ALT_YIELD_BIOMASS_1"), 0, "U_POUND_P_AC", 0);
    const double y2 = ValueAt(UnrecordedParam(biomassYield, "VEG_ALTERNATE_YIELD_2"), 0, "U_NUM_P_ACRE", 0);
    const double b2 = ValueAt(UnrecordedParam(biomassYield, "VEG_ALT_YIELD_BIOMASS_2"), 0, "U_POUND_P_AC", 0);
    if (!FloatEqualTol(y2, y1, -0.01) && b1 - (b2 - b1) / (y2 - y1) * y1 < 0) {
        AppMessageBox("MB_BAD_ALT_BIOMASS");
        return;
    }
    for (const YieldPoint& point : kPoints)
        for (const char* edited : {point.yieldName, point.biomassName})
            if (CAttr* attr = GetParamEx(edited, biomassYield, GA_CREATE | GA_BOUND)) {
                attr->AddParamsDepFnsToList(TRIGGER_CHANGE, 0);
                attr->Changed(0);
            }
}

void InterlockSumTo100Percent(CAttr* changed, CSubObj*) {
    if (!changed) return;
    const int rows = changed->GetCount();
    const int edited = changed->GetCurIndex(0);
    double sum = 0;
    for (int i = 0; i < rows; ++i) sum += changed->GetFloat(i, 0, kVariantInterval, "U_PERCENT");
    double c = sum - 100;
    if (c == 0) return;
    for (int i = rows - 1; i >= 0 && std::fabs(c) > kZeroBelow; --i) {
        if (i == edited) continue;
        const double e = changed->GetFloat(i, 0, kVariantInterval, "U_PERCENT");
        const double moved = c > 0 ? std::min(c, e) : -std::min(-c, std::max(0.0, 100 - e));
        c -= moved;
        changed->SetFloat(e - moved, i, 0, kVariantInterval, "U_PERCENT");
    }
}
