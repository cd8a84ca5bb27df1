// The fuel object's own rules and the fuel, cost and energy a slope's operations use per area:
// each segment's management operations, tillage scaled by the soil's fuel-use ratio, the
// yield-based operations by the crop's yield, counted once per whole rotation cycle of the
// simulation and averaged over the segments by their horizontal length.
#include "science/indices/fuel_use.h"

#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn_registry.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/text_helpers.h"
#include "science/common/constants.h"
#include "science/common/day_columns.h"
#include "science/common/outputs.h"
#include "science/common/values.h"
#include "science/slope/fuel_cost.h"

namespace {

constexpr const char* kFactor = "FUEL_CONVERT_DIESEL_TO_THIS_FUEL";
constexpr const char* kEnergy = "FUEL_ENERGY_PER_VOLUME";
constexpr const char* kBtuPerGallon = "U_BTU_P_GALLON";

/// The index of the process of the name among the operation's processes, or -1.
int ProcessIndex(CAttr* processes, const char* name) {
    for (int p = 0, n = processes ? processes->GetCount() : 0; p < n; ++p)
        if (processes->GetStr(p) == name) return p;
    return -1;
}

bool HasProcess(CAttr* processes, const char* name) { return ProcessIndex(processes, name) >= 0; }

/// The yield (lb/ac) of a planting: its harvest units times the vegetation's mass per unit;
/// false when the operation names no vegetation.
bool PlantingYield(CSubObj* management, int row, double& yield) {
    CSubObj* vegetation = ObjectAt(GetParam("VEG_PTR", management), row);
    if (!vegetation) return false;
    const double units = ValueOr(GetParam("MAN_OP_VEG_NUM_HARV_UNITS", management), row, "U_NUM_P_ACRE", 0);
    yield = units * ValueOr(GetParam("VEG_MASS_PER_HARV_UNIT", vegetation), 0, "U_POUND", 0);
    return true;
}

/// The whole rotation cycles of a layer in the simulated days; a layer that does not rotate
/// counts once, and one shorter than a year repeats every year.
int RotationCycles(CSubObj* slope, int layer) {
    if (TextAt(GetParam("MAN_ROTATION_CHOICE", slope), layer) != "YES") return 1;
    const int years = WholeOr(GetParam("MAN_DURATION", slope), layer, nullptr, 0);
    const int days = GetParam("DAY_IN_SIM", slope) ? GetParamSize("DAY_IN_SIM", slope) : 0;
    return days / ((years < 1 ? 1 : years) * kYearDays);
}

/// The segment's fuel: the first real one of the slope's, its layer's and its management's;
/// null when operations use their own.
CSubObj* SegmentFuel(CSubObj* slope, CSubObj* management, int layer) {
    struct Choice {
        CAttr* attr;
        int index;
    };
    for (const Choice& c : {Choice{GetParam("SLOPE_FUEL_PTR", slope), 0},
                            Choice{GetParam("MAN_LAYER_FUEL_PTR", slope), layer},
                            Choice{GetParam("MAN_FUEL_USE_PTR", management), 0}}) {
        CSubObj* fuel = ObjectAt(c.attr, c.index);
        if (IsRealFuel(fuel, TextAt(c.attr, c.index))) return fuel;
    }
    return nullptr;
}

struct SegmentUse {
    double volume = 0, cost = 0;
};

/// The volume and cost per area of one pass through the management's operations; false on a
/// failure that stores nothing.
bool ManagementUse(CSubObj* slope, CSubObj* management, int segment, int layer, double ratio, SegmentUse& use) {
    CSubObj* segmentFuel = SegmentFuel(slope, management, layer);
    CAttr* opFuels = GetParam("MAN_OP_FUEL_USE_PTR", management);
    if (!opFuels) return false;
    CAttr* ops = GetParam("OP_PTR", management);
    const int count = ops ? ops->GetCount() : 0;
    const bool rotates = TextAt(GetParam("MAN_ROTATION_CHOICE", slope), layer) == "YES";
    double yield = 0;
    if (rotates)
        for (int v = 0; v < count; ++v) {
            CSubObj* op = ObjectAt(ops, v);
            if (!op) return false;
            if (HasProcess(GetParam("OP_PROCESS_PTR", op), "OP_PROCESS_BEGIN_GROWTH") &&
                !PlantingYield(management, v, yield))
                return false;
        }
    CSubObj* lastFuel = nullptr;
    for (int v = 0; v < count; ++v) {
        CSubObj* op = ObjectAt(ops, v);
        if (!op) return false;
        CSubObj* fuel = segmentFuel ? segmentFuel : ObjectAt(opFuels, v);
        if (!segmentFuel && !IsRealFuel(fuel, TextAt(opFuels, v))) return false;
        lastFuel = fuel;
        CAttr* processes = GetParam("OP_PROCESS_PTR", op);
        if (!processes) continue;
        double factor = 1;
        const int disturb = ProcessIndex(processes, "OP_PROCESS_DISTURB_SURF");
        if (disturb >= 0) {
            CSubObj* process = processes->GetObj(disturb);
            const bool compression =
                process && GetParamStr("OP_TILLAGE_TYPE", process, 0) == "TILLAGE_TYPE_COMPRESSION";
            factor = compression && ratio > kZeroBelow ? 1 / ratio : ratio;
        }
        double d = ValueOr(GetParam("OP_DIESEL_FUEL_INPUT_PER_AREA", op), 0, "U_DIESEL_GALLONS_P_ACRE", 0) * factor;
        const double perYield =
            ValueOr(GetParam("OP_DIESEL_USE_P_MASS_YIELD_P_AREA", op), 0, "U_DIESEL_GALLONS_P_LB_P_ACRE", 0);
        if (perYield > kZeroBelow) {
            if (HasProcess(processes, "OP_PROCESS_BEGIN_GROWTH") && !PlantingYield(management, v, yield)) return false;
            d += perYield * yield;
        }
        use.volume += d;
        use.cost += FuelCostFromDiesel(fuel, d);
    }
    const double extra = ValueOr(GetParam("SEG_MOD_VEG_ENERGY_USAGE", slope), segment, "U_DIESEL_GALLONS_P_ACRE", 0);
    if (extra > kZeroBelow) {
        use.volume += extra;
        use.cost += FuelCostFromDiesel(segmentFuel ? segmentFuel : lastFuel, extra);
    }
    return true;
}

}  // namespace

bool IsRealFuel(CSubObj* fuel, const std::string& text) {
    return fuel && !text.empty() && StrCompareNoCase(text, "#ENTRY_NONE") != 0;
}

void InterlockFuelEnergy(CAttr* changed, CSubObj* fuel) {
    if (!changed || !fuel) return;
    const bool factorChanged = changed->GetName() == kFactor;
    if (!factorChanged && changed->GetName() != kEnergy) return;
    const double value = changed->GetFloat(0, 0, kVariantInterval, factorChanged ? nullptr : kBtuPerGallon);
    if (value == kNoValueFloat) return;
    CAttr* other = GetParamEx(factorChanged ? kEnergy : kFactor, fuel, 3);
    if (!other) return;
    if (factorChanged)
        other->SetFloat(value * kDieselBtuPerGallon, 0, 0, kVariantInterval, kBtuPerGallon);
    else
        other->SetFloat(value / kDieselBtuPerGallon, 0, 0, kVariantInterval, nullptr);
}

// It only fills a missing energy content, so it runs on every load, whatever the science
// version of the stored fuel.
void FuelCleanupFn(CSubObj* fuel) {
    if (!fuel) return;
    CAttr* energy = GetParamEx(kEnergy, fuel, 3);
    const double content = energy ? energy->GetFloat(0, 0, kVariantInterval, kBtuPerGallon) : 0;
    if (content > 0 && content != kNoValueFloat) return;
    if (CAttr* factor = GetParamEx(kFactor, fuel, 3)) factor->RunInterlockFn();
}

int FnSlopeFuelPerArea(CAttr*, CSubObj* slope) {
    CAttr* costOut = FnOutput("SLOPE_FUEL_COST_PER_AREA");
    CAttr* dieselOut = FnOutput("SLOPE_EQUIV_DIESEL_USE_PER_AREA");
    CAttr* energyOut = FnOutput("SLOPE_ENERGY_USE_PER_AREA");
    if (!slope) return -1;
    CAttr* segMan = GetParam("SEG_MAN", slope);
    CAttr* segSoil = GetParam("SEG_SOIL", slope);
    const int segments = segMan ? segMan->GetCount() : 0;
    if (segments != (segSoil ? segSoil->GetCount() : 0)) return -1;
    CAttr* lengths = GetParam("SEG_HORIZ", slope);
    CAttr* layers = GetParam("SEG_MAN_LAYER", slope);
    double horiz = 0, volume = 0, cost = 0;
    for (int i = 0; i < segments; ++i) {
        CSubObj* management = ObjectAt(segMan, i);
        CSubObj* soil = ObjectAt(segSoil, i);
        if (!management || !soil) return -1;
        const double ratio = ValueOr(GetParam("SOIL_FUEL_USE_RATIO", soil), 0, nullptr, 0);
        const double length = ValueOr(lengths, i, "U_FOOT", 0);
        const int layer = WholeOr(layers, i, nullptr, 0);
        SegmentUse use;
        if (!ManagementUse(slope, management, i, layer, ratio, use)) return -1;
        const int cycles = RotationCycles(slope, layer);
        horiz += length;
        volume += cycles * use.volume * length;
        cost += cycles * use.cost * length;
    }
    const double diesel = horiz > kZeroBelow ? volume / horiz : 0;
    const double perArea = horiz > kZeroBelow ? cost / horiz : 0;
    int result = WriteValues(costOut, {perArea}, "U_US_DOLLARS_P_ACRE");
    result |= WriteValues(dieselOut, {diesel}, "U_DIESEL_GALLONS_P_ACRE");
    return result | WriteValues(energyOut, {diesel * kDieselBtuPerGallon}, "U_BTU_P_ACRE");
}

ORVIX_REGISTER_FN(InterlockFuelEnergy);
ORVIX_REGISTER_FN(FuelCleanupFn);
ORVIX_REGISTER_FN(FnSlopeFuelPerArea);
