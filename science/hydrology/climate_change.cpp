// The climate change of a climate: the apply switch's interlock, which shifts the monthly
// temperatures, precipitation and erosivity densities from their saved normal values by the
// changes entered in the climate-change sub-object, and the marker that tells whether any change
// is entered.
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/bool_attr.h"
#include "framework/catalog/float_array.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/text_helpers.h"
#include "science/common/day_columns.h"
#include "science/common/outputs.h"
#include "science/common/slope_params.h"
#include "science/common/values.h"
#include "science/hydrology/climate_fns.h"
#include "science/hydrology/disaggregate.h"

namespace {

/// Equal within a hundredth of a percent of the first value.
bool Equal(double a, double b) { return FloatEqualTol(a, b, -0.01); }

std::vector<double> Months(CAttr* attr, const char* unit) {
    std::vector<double> values(kMonthsInYear, kNoValueFloat);
    for (int m = 0; m < kMonthsInYear; ++m) values[m] = ValueAt(attr, m, unit, kNoValueFloat);
    return values;
}

/// One of the three quantities: the change entered, the change in force, the climate's monthly
/// values and their saved normals (shifted in the unit of the months: null, the catalog unit
/// both share, for a percentage, so that a change of 0 gives the normals back exactly).
struct Quantity {
    const char* change;
    const char* inForce;
    const char* changeUnit;
    const char* monthly;
    const char* normals;
    const char* monthUnit;
};

const Quantity kTemperature = {"CLIM_CHANGE_TEMP_CHANGE", "STORE_CLIM_CHANGE_TEMP_CHANGE", "U_DEGREE_F", "TEMP",
                               "CLIM_CHANGE_STORE_NORMAL_MONTLY_TEMP", "U_DEGREE_F"};
const Quantity kPrecipitation = {"CLIM_CHANGE_PPT_CHANGE", "STORE_CLIM_CHANGE_PPT_CHANGE", "U_PERCENT", "PRECIP",
                                 "CLIM_CHANGE_STORE_NORMAL_MONTLY_PPT", nullptr};
const Quantity kDensity = {"CLIM_CHANGE_EROS_DENS_CHANGE", "STORE_CLIM_CHANGE_EROS_DENS_CHANGE", "U_PERCENT",
                           "EROS_DENSITY_MONTHLY", "CLIM_CHANGE_STORE_NORMAL_MONTHLY_EROS_DENS", nullptr};

/// Applies one quantity's change when it differs from the change in force: the normals saved
/// when none was in force, the monthly values the normals shifted (an added temperature, a
/// percentage otherwise). True when a monthly value changed.
bool ApplyChange(const Quantity& quantity, CSubObj* change, CSubObj* climate) {
    CAttr* entered = UnrecordedParam(change, quantity.change);
    CAttr* inForce = UnrecordedParam(change, quantity.inForce);
    CAttr* monthly = UnrecordedParam(climate, quantity.monthly);
    CAttr* normals = UnrecordedParam(change, quantity.normals);
    if (!entered || !inForce || !monthly || !normals) return false;
    const double amount = ValueAt(entered, 0, quantity.changeUnit, 0);
    const double before = ValueAt(inForce, 0, quantity.changeUnit, 0);
    if (amount == kNoValueFloat || Equal(amount, before)) return false;
    if (Equal(before, 0)) WriteValues(normals, Months(monthly, nullptr), nullptr);
    WriteValues(inForce, {amount}, quantity.changeUnit);
    std::vector<double> values = Months(normals, quantity.monthUnit);
    const bool added = &quantity == &kTemperature;
    for (double& v : values)
        if (v != kNoValueFloat) v = added ? v + amount : v * (1 + amount / 100);
    return WriteValues(monthly, values, quantity.monthUnit) != 0;
}

}  // namespace

void InterlockClimChangeApply(CAttr* trigger, CSubObj* change) {
    if (!CSubObj::IsType(change, "CLIM_CHANGE_SUB_OBJ")) return;
    auto* climate = dynamic_cast<CSubObj*>(change->GetOwner());
    if (!CSubObj::IsType(climate, "CLIMATE")) return;
    UnrecordedParam(climate, "CLIMATE_EI_CHOICE");
    ApplyChange(kTemperature, change, climate);
    const bool precipitation = ApplyChange(kPrecipitation, change, climate);
    const bool density = ApplyChange(kDensity, change, climate);
    if (density) {
        CAttr* densities = UnrecordedParam(climate, "EROS_DENSITY_MONTHLY");
        std::vector<double> perInch(kMonthsInYear);
        for (int m = 0; m < kMonthsInYear; ++m)
            perInch[m] = ValueAt(densities, m, "U_ENGLISH_EROS_PER_INCH", kNoValueFloat);
        if (CAttr* hand = UnrecordedParam(climate, "EROS_DENSITY_MONTHLY_HAND"))
            WriteValues(hand, perInch, "U_ENGLISH_EROS_PER_INCH");
        InterlockErosivity(densities, climate);
        AnnounceChange(densities);
        AnnounceChange(UnrecordedParam(climate, "R_FACTOR"));
    } else if (precipitation) {
        InterlockErosivity(UnrecordedParam(climate, "PRECIP"), climate);
    }
    // The switch is a push button.
    CAttr* apply = trigger ? trigger : UnrecordedParam(change, "CLIM_CHANGE_SUB_OBJ_APPLY_PARAM");
    if (apply) CAttr::SetIntAt(apply, 0, 0, 0);
}

int FnClimChangeGraphic(CAttr*, CSubObj* climate) {
    CSubObj* change = GetParamPtr("CLIM_CHANGE_SUB_OBJ_PTR", climate);
    bool entered = false;
    if (change)
        for (const auto& [name, unit] : {std::pair{"CLIM_CHANGE_TEMP_CHANGE", "U_DEGREE_F"},
                                         std::pair{"CLIM_CHANGE_PPT_CHANGE", "U_PERCENT"},
                                         std::pair{"CLIM_CHANGE_EROS_DENS_CHANGE", "U_PERCENT"}}) {
            const double value = ValueOr(GetParam(name, change), 0, unit, 0);
            entered = entered || !Equal(value, 0);
        }
    auto* graphic = dynamic_cast<CBitAttr*>(FnOutput("CLIM_CHANGE_GRAPHIC", climate));
    if (!graphic) return 0;
    const uint32_t marker = entered ? RgbColour(255, 0, 0) : RgbColour(41, 156, 57);
    CAttr::SetIntAt(graphic, static_cast<int>(marker), 0, 0);
    graphic->SetSwatch(PlainSwatch(marker, RgbColour(255, 127, 0)));
    graphic->SetCurrent(1);
    // The views repaint; the file is not modified, since the marker is drawn again, never saved.
    graphic->Changed(0);
    return 0;
}
