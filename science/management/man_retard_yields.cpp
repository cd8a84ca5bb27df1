// Retardance and yields of a management's rows.
#include "science/management/man_retard_yields.h"

#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn_registry.h"
#include "framework/catalog/listing.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/number_text.h"
#include "framework/util/text_helpers.h"
#include "science/common/constants.h"
#include "science/common/outputs.h"
#include "science/common/values.h"
#include "science/common/veg_rows.h"
#include "science/management/management.h"
#include "science/management/operation.h"

namespace {

/// Whether a row's text names a vegetation: neither empty, the bare folder, nor a none or null entry.
bool NamesVegetation(const std::string& text) {
    // The bare folder must match exactly, while the two entry markers are searched for anywhere,
    // so "vegetations\\#ENTRY_NONE" is rejected as well.
    return !text.empty() && text != "vegetations\\" && text.find("#ENTRY_NONE") == std::string::npos &&
           text.find("#ENTRY_NULL") == std::string::npos;
}

/// The process list of a row's operation; null without operation or list.
CAttr* RowProcesses(CAttr* operations, int row) {
    CSubObj* operation = ObjectAt(operations, row);
    return operation ? GetParam(kOpProcessPtr, operation) : nullptr;
}

bool Plants(CAttr* processes) { return processes && processes->FindChoice(kProcessBeginGrowth) >= 0; }

/// A row parameter read as an input without being recorded.
CAttr* Unrecorded(CSubObj* management, const char* name) {
    return management ? management->GetAttr(name, 0x1003) : nullptr;
}

/// A row parameter read as it stands, neither recorded nor run first: the harvest units read
/// the stored yield columns, whose function reads the units.
CAttr* AsStored(CSubObj* management, const char* name) {
    return management ? management->GetAttr(name, GA_CREATE | GA_BOUND | GA_NO_BIND) : nullptr;
}

// A null column or a row past its end stores nothing and gives 0, so callers can OR the results
// together without checking the column's length against OP_PTR or VEG_PTR.
int StoreAt(CAttr* attr, int row, double value, const char* unit) {
    return attr && row < attr->GetCount() ? attr->SetFloat(value, row, 0, kVariantInterval, unit) : 0;
}

// Text that already matches is not written again, so an unchanged row adds 0 to the caller's
// result.
int StoreTextAt(CAttr* attr, int row, const std::string& text) {
    return attr && row < attr->GetCount() && attr->GetStr(row) != text
               ? attr->SetStr(text.c_str(), row, 0, kVariantInterval, nullptr)
               : 0;
}

}  // namespace

// The range check keeps RetardClassKey to indexes 0 to 7; -1 or 8, for example, gives "NO_RETARD".
std::string RetardClassName(int index) { return index >= 0 && index <= 7 ? RetardClassKey(index) : "NO_RETARD"; }

// Fills the intercept for each operation row. A row without a process list keeps what it holds, a
// row that does not begin growth gets no value, and a planting row takes the intercept of its
// vegetation.
int FnManOpVegRetardEqnInt(CAttr*, CSubObj* management) {
    CAttr* out = SizedOutput("MAN_OP_VEG_RETARD_Y_INT", management);
    if (!management || !out) return -1;
    CAttr* operations = GetParam("OP_PTR", management);
    CAttr* vegetations = GetParam("VEG_PTR", management);
    int result = 0;
    for (int row = 0, n = operations ? operations->GetCount() : 0; row < n; ++row) {
        CAttr* processes = RowProcesses(operations, row);
        if (!processes) continue;
        if (!Plants(processes)) {
            result |= StoreAt(out, row, kNoValueFloat, nullptr);
            continue;
        }
        // This writes to the VEG_PTR input itself, and must come before the object lookup so that
        // the intercept is taken from the default vegetation.
        if (vegetations && !NamesVegetation(TextAt(vegetations, row))) vegetations->SetToDefault(row, 0);
        CSubObj* vegetation = ObjectAt(vegetations, row);
        result |= StoreAt(out, row, vegetation ? RetardClassIntercept(vegetation) : kNoValueFloat, nullptr);
    }
    return result;
}

// Solves class = intercept + slope * mass for the slope. With 60 pounds per unit and 50 units per
// acre the mass is 3000; class index 4 and intercept 1 then give (4 - 1) / 3000 = 0.001.
int FnManOpVegRetardEqnSlope(CAttr*, CSubObj* management) {
    CAttr* out = SizedOutput("MAN_OP_VEG_RETARD_SLOPE", management);
    if (!management || !out) return -1;
    CAttr* classes = GetParam("MAN_OP_VEG_RETARD_CLASS", management);
    CAttr* intercepts = GetParam("MAN_OP_VEG_RETARD_Y_INT", management);
    CAttr* units = GetParam("MAN_OP_VEG_NUM_HARV_UNITS", management);
    CAttr* vegetations = GetParam("VEG_PTR", management);
    for (int row = 0, n = classes ? classes->GetCount() : 0; row < n; ++row) {
        const std::string key = TextAt(classes, row);
        double slope = kNoValueFloat;
        // FnManOpVegRetardClass leaves an empty class on rows that do not plant, and those rows
        // keep no value as their slope.
        if (!key.empty()) {
            CSubObj* vegetation = ObjectAt(vegetations, row);
            // A class without a vegetation object ends the whole run: earlier rows are already
            // stored, later ones stay untouched.
            if (!vegetation) return -1;
            const double unitMass = ValueOr(GetParam("VEG_MASS_PER_HARV_UNIT", vegetation), 0, "U_POUND", 0);
            const double mass = unitMass * ValueAt(units, row, "U_NUM_P_ACRE", kNoValueFloat);
            const double intercept = ValueAt(intercepts, row, nullptr, kNoValueFloat);
            // A mass at or below kZeroBelow gives a flat line, which avoids dividing by zero.
            slope = mass <= kZeroBelow ? 0 : (RetardClassIndex(key) - intercept) / mass;
        }
        StoreAt(out, row, slope, nullptr);
    }
    return 0;
}

// Derives each planting row's class from its mass per acre, the harvest units times the pounds per
// unit, and the vegetation's line. The slope comes from the vegetation and not from
// MAN_OP_VEG_RETARD_SLOPE, because that column is itself computed from this one.
int FnManOpVegRetardClass(CAttr*, CSubObj* management) {
    CAttr* out = SizedOutput("MAN_OP_VEG_RETARD_CLASS", management);
    if (!management || !out) return -1;
    CAttr* operations = GetParam("OP_PTR", management);
    CAttr* vegetations = GetParam("VEG_PTR", management);
    CAttr* units = GetParam("MAN_OP_VEG_NUM_HARV_UNITS", management);
    CAttr* intercepts = GetParam("MAN_OP_VEG_RETARD_Y_INT", management);
    CAttr* unitMasses = Unrecorded(management, "MAN_OP_VEG_STORE_MASS_P_HARV_UNIT");
    int result = 0;
    for (int row = 0, n = operations ? operations->GetCount() : 0; row < n; ++row) {
        CAttr* processes = RowProcesses(operations, row);
        if (!processes) continue;
        if (!Plants(processes)) {
            result |= StoreTextAt(out, row, "");
            continue;
        }
        CSubObj* vegetation = ObjectAt(vegetations, row);
        if (!vegetation) return -1;
        const double mass = ValueAt(units, row, "U_NUM_P_ACRE", kNoValueFloat) *
                            ValueAt(unitMasses, row, "U_POUND", kNoValueFloat);
        result |= StoreTextAt(out, row,
                              RetardClassFromMass(mass, RetardClassSlope(vegetation),
                                                  ValueAt(intercepts, row, nullptr, kNoValueFloat)));
    }
    return result;
}

// Keeps the yield mass, unit mass, row spacing and vegetation name of each row in step. The stored
// name tells which vegetation the masses belong to: while it matches and both masses are present,
// the row is left alone, so an entered yield survives a rerun.
int FnManOpVegStoreYieldMass(CAttr*, CSubObj* management) {
    CAttr* masses = SizedOutput("MAN_OP_VEG_STORE_YIELD_MASS", management);
    CAttr* corresponding = SizedOutput("MAN_OP_VEG_STORE_CORRES_VEG", management);
    CAttr* unitMasses = SizedOutput("MAN_OP_VEG_STORE_MASS_P_HARV_UNIT", management);
    CAttr* spacings = SizedOutput("MAN_OP_VEG_ROW_SPACING", management);
    if (!management || !masses || !corresponding || !unitMasses || !spacings) return -1;
    // The results of these two calls are dropped; they are made for the effect of reading an
    // input, which Unrecorded and AsStored avoid in whole or in part.
    GetParam("OP_PTR", management);
    GetParam("MAN_OP_VEG_NUM_HARV_UNITS", management);
    CAttr* vegetations = GetParam("VEG_PTR", management);
    int result = 0;
    for (int row = 0, n = vegetations ? vegetations->GetCount() : 0; row < n; ++row) {
        const std::string text = TextAt(vegetations, row);
        if (!NamesVegetation(text)) {
            result |= StoreAt(masses, row, kNoValueFloat, nullptr) | StoreTextAt(corresponding, row, "") |
                      StoreAt(unitMasses, row, kNoValueFloat, nullptr) | StoreTextAt(spacings, row, "");
            continue;
        }
        // A changed name is stored and the row is then refilled below. A matching name with either
        // mass below kZeroBelow also falls through to the refill.
        if (TextAt(corresponding, row) != text) {
            result |= StoreTextAt(corresponding, row, text);
        } else if (ValueAt(unitMasses, row, "U_POUND", kNoValueFloat) >= kZeroBelow &&
                   ValueAt(masses, row, "U_POUND_P_AC", kNoValueFloat) >= kZeroBelow) {
            continue;
        }
        CSubObj* vegetation = ObjectAt(vegetations, row);
        const double unitMass = vegetation ? ValueOr(GetParam("VEG_MASS_PER_HARV_UNIT", vegetation), 0, "U_POUND", 0) : 0;
        const double reference =
            vegetation ? ValueOr(GetParam("VEG_NUM_HARV_UNITS", vegetation), 0, "U_NUM_P_ACRE", 0) : 0;
        // The starting yield is the vegetation's reference: 50 units per acre at 60 pounds each
        // store 3000 pounds per acre. Without a vegetation object both masses become 0.
        result |= StoreAt(unitMasses, row, unitMass, "U_POUND") | StoreAt(masses, row, reference * unitMass, "U_POUND_P_AC");
        CSubObj* adjust = vegetation ? GetParamPtr("VEG_ADJUST_RETARDANCE_PTR", vegetation) : nullptr;
        std::string spacing = TextAt(adjust ? GetParam("VEG_ADJUST_ROW_SPACING", adjust) : nullptr, 0);
        // A spacing that is not among the column's choices is replaced by the listing's default
        // text, if there is a listing.
        if (!spacing.empty() && spacings->FindChoice(spacing.c_str()) < 0 && spacings->GetListing())
            spacing = spacings->GetListing()->GetDefaultText();
        result |= StoreTextAt(spacings, row, spacing);
    }
    // The three columns are marked custom on every completed run, even when no row changed; the
    // row spacing is not.
    for (CAttr* entered : {masses, corresponding, unitMasses}) entered->SetCustom(true);
    return result;
}

// Recomputes the harvest units per acre from the stored yield mass, falling back on the
// vegetation's reference units. The column is both input and output, since a row's present value
// helps decide which source is used.
int FnCleanYieldArray(CAttr*, CSubObj* management) {
    CAttr* out = SizedOutput("MAN_OP_VEG_NUM_HARV_UNITS", management);
    if (!management || !out) return -1;
    GetParam("OP_PTR", management);
    CAttr* vegetations = GetParam("VEG_PTR", management);
    CAttr* corresponding = AsStored(management, "MAN_OP_VEG_STORE_CORRES_VEG");
    CAttr* masses = AsStored(management, "MAN_OP_VEG_STORE_YIELD_MASS");
    int result = 0;
    for (int row = 0, n = vegetations ? vegetations->GetCount() : 0; row < n; ++row) {
        const std::string text = TextAt(vegetations, row);
        if (!NamesVegetation(text)) {
            result |= StoreAt(out, row, kNoValueFloat, nullptr);
            continue;
        }
        CSubObj* vegetation = ObjectAt(vegetations, row);
        if (!vegetation) {
            // The message counts rows from 1, so row 0 is reported as 1. The loop then goes on
            // with the remaining rows.
            AppMessageBox("MB_NO_VEG_WHERE_SHOULD_BE", IntNumberText(row + 1), "", 0, 0);
            result |= StoreAt(out, row, kNoValueFloat, nullptr);
            continue;
        }
        const double reference = ValueOr(GetParam("VEG_NUM_HARV_UNITS", vegetation), 0, "U_NUM_P_ACRE", 0);
        double units = ValueAt(out, row, "U_NUM_P_ACRE", kNoValueFloat);
        // A differing stored name means the yield still belongs to the previous vegetation, so
        // dividing it by the new unit mass would give a wrong count.
        if (units < 0 || TextAt(corresponding, row) != text) {
            units = reference;
        } else {
            const double mass = ValueAt(masses, row, "U_POUND_P_AC", kNoValueFloat);
            const double unitMass = ValueOr(GetParam("VEG_MASS_PER_HARV_UNIT", vegetation), 0, "U_POUND", 0);
            // A stored 3000 pounds per acre at 60 pounds per unit gives 50 units. A yield with no
            // usable unit mass gives 0, and a yield not above kZeroBelow gives the reference.
            units = mass > kZeroBelow ? (unitMass > kZeroBelow ? mass / unitMass : 0) : reference;
        }
        result |= StoreAt(out, row, units, "U_NUM_P_ACRE");
    }
    return result;
}

// Carries harvest units back into the yield mass, the reverse of the division in
// FnCleanYieldArray: 40 units at 60 pounds store 2400, which divides back to 40. Without this, the
// next run there would replace the units with a count from the old yield.
void InterlockManOpVegNumHarvUnits(CAttr* attr, CSubObj* management) {
    if (!attr || !management) return;
    const int row = RowOrCurrent(attr, -1);
    CSubObj* vegetation = ObjectAt(GetParamEx("VEG_PTR", management, 3), row);
    CAttr* masses = GetParamEx("MAN_OP_VEG_STORE_YIELD_MASS", management, 3);
    if (!vegetation || !masses) return;
    const double unitMass = ValueOr(GetParamEx("VEG_MASS_PER_HARV_UNIT", vegetation, 3), 0, "U_POUND", 0);
    // Only a positive store result marks the yield custom and announces it; the mark is set first,
    // so it is in place when the change is announced.
    if (StoreAt(masses, row, ValueAt(attr, row, "U_NUM_P_ACRE", kNoValueFloat) * unitMass, "U_POUND_P_AC") > 0) {
        masses->SetCustom(true);
        AnnounceChange(masses);
    }
}

ORVIX_REGISTER_FN(FnManOpVegRetardEqnInt);
ORVIX_REGISTER_FN(FnManOpVegRetardEqnSlope);
ORVIX_REGISTER_FN(FnManOpVegRetardClass);
ORVIX_REGISTER_FN(FnManOpVegStoreYieldMass);
ORVIX_REGISTER_FN(FnCleanYieldArray);
ORVIX_REGISTER_FN(InterlockManOpVegNumHarvUnits);
