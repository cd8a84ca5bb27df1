// The fuel use per area of a management and its fuel pointers kept in step.
#include "science/vegetation/man_fuel.h"

#include <string>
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
#include "science/management/operation.h"
#include "science/slope/fuel_cost.h"

namespace {

// Adds up the diesel, fuel cost and energy of a management's rows, and passes a fuel choice
// between the management and those rows. The sum reads its columns through FuelRows and carries
// the latest planting's yield forward, because a row that plants nothing takes the yield of the
// planting before it; a rotation needs an extra pass first to learn the yield its early rows
// inherit. The three totals are stored together after the last row, so a row that ends the
// calculation with -1 leaves no partial sums. The interlock copies one way per call, chosen by the
// name of the changed parameter.
constexpr const char* kManFuel = "MAN_FUEL_USE_PTR";
constexpr const char* kRowFuels = "MAN_OP_FUEL_USE_PTR";

bool BeginsGrowth(CSubObj* operation) {
    CAttr* processes = operation ? GetParam(kOpProcessPtr, operation) : nullptr;
    for (int p = 0, n = processes ? processes->GetCount() : 0; p < n; ++p)
        if (processes->GetStr(p) == kProcessBeginGrowth) return true;
    return false;
}

/// The rows of a management as the fuel sums read them.
struct FuelRows {
    CAttr* operations = nullptr;
    CAttr* fuels = nullptr;
    CAttr* vegetations = nullptr;
    CAttr* units = nullptr;
    /// The yield mass (lb/ac) of a planting row; false without its vegetation.
    bool Yield(int row, double& yield) const {
        CSubObj* vegetation = ObjectAt(vegetations, row);
        if (!vegetation) return false;
        // A missing unit mass or unit count makes the yield 0 and is no failure; 150 units per
        // acre of 56 lb give 8400 lb/ac.
        const double unitMass = ValueOr(GetParam("VEG_MASS_PER_HARV_UNIT", vegetation), 0, "U_POUND", 0);
        yield = ValueOr(units, row, "U_NUM_P_ACRE", 0) * unitMass;
        return true;
    }
};

}  // namespace

int FnManFuelPerArea(CAttr*, CSubObj* management) {
    CAttr* dieselOut = SizedOutput("MAN_EQUIV_DIESEL_USE_PER_AREA");
    CAttr* costOut = SizedOutput("MAN_FUEL_COST_PER_AREA");
    CAttr* energyOut = SizedOutput("MAN_ENERGY_USE_PER_AREA");
    if (!management) return -1;
    FuelRows rows;
    rows.operations = GetParam("OP_PTR", management);
    rows.fuels = GetParam(kRowFuels, management);
    rows.vegetations = GetParam("VEG_PTR", management);
    rows.units = GetParam("MAN_OP_VEG_NUM_HARV_UNITS", management);
    if (!rows.fuels) return -1;
    const int count = rows.operations ? rows.operations->GetCount() : 0;

    // The carried yield: in a rotation a harvest before the first planting takes the last one's.
    double carried = 0;
    if (GetParamBool("MAN_BASE_ROTATION_CHOICE", management, 0) == 1)
        for (int row = 0; row < count; ++row) {
            CSubObj* operation = ObjectAt(rows.operations, row);
            if (!operation) return -1;
            if (BeginsGrowth(operation) && !rows.Yield(row, carried)) return -1;
        }

    double diesel = 0, cost = 0;
    for (int row = 0; row < count; ++row) {
        CSubObj* fuel = ObjectAt(rows.fuels, row);
        CSubObj* operation = ObjectAt(rows.operations, row);
        if (!fuel && !operation) continue;
        if (!operation) return -1;
        const bool planting = BeginsGrowth(operation);
        double own = 0;
        // Taken before the fuel test below, so that a planting row without a fuel still sets the
        // yield for the harvests after it.
        if (planting && rows.Yield(row, own)) carried = own;
        if (!fuel || !GetParam(kOpProcessPtr, operation)) continue;
        double rowDiesel = ValueOr(GetParam("OP_DIESEL_FUEL_INPUT_PER_AREA", operation), 0, "U_DIESEL_GALLONS_P_ACRE", 0);
        CAttr* perYield = GetParam("OP_DIESEL_USE_P_MASS_YIELD_P_AREA", operation);
        const double rate = ValueOr(perYield, 0, "U_DIESEL_GALLONS_P_LB_P_ACRE", 0);
        // Only a rate per yield makes the planting's vegetation necessary here; with a fixed input
        // alone the row is summed without it.
        if (perYield && rate > kZeroBelow) {
            if (planting && !rows.Yield(row, own)) return -1;
            // With an input of 0.5 gal/ac, a rate of 0.0001 and a yield of 8400 lb/ac the row uses
            // 0.5 + 0.84 = 1.34 gal/ac.
            rowDiesel += rate * (planting ? own : carried);
        }
        diesel += rowDiesel;
        // Costed row by row because each row can name another fuel; the energy needs only the
        // diesel total.
        cost += FuelCostFromDiesel(fuel, rowDiesel);
    }
    // The single | makes all three stores run; || would stop at the first one that reports a
    // change.
    return WriteValues(dieselOut, {diesel}, "U_DIESEL_GALLONS_P_ACRE") | WriteValues(costOut, {cost}, "U_US_DOLLARS_P_ACRE") |
           WriteValues(energyOut, {diesel * kDieselBtuPerGallon}, "U_BTU_P_ACRE");
}

void InterlockManFuelUsePtr(CAttr* attr, CSubObj* management) {
    if (!attr || !management) return;
    CAttr* manFuel = GetParamEx(kManFuel, management, 3);
    CAttr* rowFuels = GetParamEx(kRowFuels, management, 3);
    if (!manFuel || !rowFuels) return;
    if (attr->GetName() == kManFuel) {
        CAttr::SetAllStr(rowFuels, manFuel->GetStr(0).c_str(), kVariantInterval, nullptr);
        AnnounceChange(rowFuels);
    } else if (attr->GetName() == kRowFuels) {
        std::vector<std::string> distinct;
        for (int row = 0, n = rowFuels->GetCount(); row < n && distinct.size() < 2; ++row) {
            const std::string text = rowFuels->GetStr(row);
            // Comparing with the first text is enough, as the question is only whether a second
            // one exists: A, A, B gives "#ENTRY_NONE".
            if (distinct.empty() || distinct.front() != text) distinct.push_back(text);
        }
        if (distinct.empty()) return;
        const std::string chosen = distinct.size() > 1 ? std::string("#ENTRY_NONE") : distinct.front();
        if (manFuel->SetStr(chosen.c_str(), 0, 0, kVariantInterval, nullptr) > 0) AnnounceChange(manFuel);
    }
}

ORVIX_REGISTER_FN(FnManFuelPerArea);
ORVIX_REGISTER_FN(InterlockManFuelUsePtr);
