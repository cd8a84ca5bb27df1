// The layer controls of a slope: one table per sub-object type names each parameter with the
// unit it is read in and the member it fills; Load and the start functions walk the tables.
#include "science/common/layer_controls.h"

#include <initializer_list>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"

namespace {

/// The model coefficients of a slope, whose parameters carry the prefix kCoeffPrefix.
constexpr const char* kCoeffObject = "#RD:SLOPE_COEFF_OBJ_PTR:COEFF_EROVAN_MODEL_PTR";
constexpr const char* kCoeffPrefix = "ERV_COEFF_";

/// A parameter of a control type and the member it fills: a number read in the unit (null:
/// the catalog unit), an integer truncated from its number, a flag (-1 when missing) or a text.
template <class T>
struct Field {
    const char* name;
    const char* unit = nullptr;
    // Number, Integer, Flag and Text each set one of these four member pointers and leave the
    // others null; ReadField tells the kind of a field by the pointer that is set.
    double T::*number = nullptr;
    int T::*integer = nullptr;
    int T::*flag = nullptr;
    std::string T::*text = nullptr;
};

// The braces of these four helpers fill Field in the order its members are declared. Integer and
// Flag fill neighbours of the same type, so swapping those two members would still compile but
// would exchange their handling of a missing parameter (0 against -1).
template <class T>
Field<T> Number(const char* name, double T::*member, const char* unit = nullptr) {
    return {name, unit, member, nullptr, nullptr, nullptr};
}
template <class T>
Field<T> Integer(const char* name, int T::*member) {
    return {name, nullptr, nullptr, member, nullptr, nullptr};
}
template <class T>
Field<T> Flag(const char* name, int T::*member) {
    return {name, nullptr, nullptr, nullptr, member, nullptr};
}
template <class T>
Field<T> Text(const char* name, std::string T::*member) {
    return {name, nullptr, nullptr, nullptr, nullptr, member};
}

// The range is tested first because casting a double that int cannot hold is undefined. A NaN
// fails both comparisons and gives 0, as any value out of range does; 3.9 gives 3 and -3.9 gives
// -3.
int TruncatedInt(double value) {
    return value > -2147483648.0 && value < 2147483648.0 ? static_cast<int>(value) : 0;
}

// Looks the parameter up under prefix + name, so one table serves both the sub-object and the
// model coefficients. A null source finds nothing and gives the same defaults as a missing
// parameter.
template <class T>
void ReadField(T& controls, const Field<T>& field, CSubObj* source, const char* prefix) {
    CAttr* attr = GetParamIfListed((std::string(prefix) + field.name).c_str(), source);
    if (field.number) controls.*field.number = attr ? attr->GetFloat(0, 0, kVariantInterval, field.unit) : 0;
    if (field.integer)
        controls.*field.integer = attr ? TruncatedInt(attr->GetFloat(0, 0, kVariantInterval, nullptr)) : 0;
    // -1 keeps a missing flag apart from one that is set to 0.
    if (field.flag) controls.*field.flag = attr ? attr->GetInt(0, 0) : -1;
    // Unlike the other kinds, a missing text leaves the member as it was, which is empty in a
    // newly constructed holder.
    if (field.text && attr) controls.*field.text = attr->GetStr(0);
}

/// What the three types share: where the slope holds the sub-object, its switch and source
/// choice with the choice that selects the sub-object's own values.
struct ControlType {
    const char* pointer;
    const char* switchName;
    const char* source;
    // Compared with the whole text of the source parameter; any other text selects the model
    // coefficients.
    const char* ownValuesChoice;
};

/// The steps of Load: the sub-object, its switch, the fields it gives whatever the source,
/// then the values from the source chosen.
template <class T>
int LoadControls(T& controls, CSubObj* slope, const ControlType& type, int T::*switchFlag,
                 const std::vector<Field<T>>& always, const std::vector<Field<T>>& values) {
    CAttr* pointer = GetParamIfListed(type.pointer, slope);
    CSubObj* sub = pointer ? pointer->GetObj(0) : nullptr;
    // Returns before the switch flag is touched, so a newly constructed holder still reads 0, the
    // same as switched off.
    if (!sub) return 0;
    if (CAttr* on = GetParamIfListed(type.switchName, sub)) {
        // Stored before the test, so that the holder shows the 0 that made Load stop. The fields
        // after it are then not read.
        controls.*switchFlag = on->GetInt(0, 0);
        if (controls.*switchFlag == 0) return 0;
    } else {
        // A missing switch counts as on: the flag becomes -1, which is not 0, and loading goes on.
        // StartControls follows the same rule.
        controls.*switchFlag = -1;
    }
    // Read with no prefix, since these parameters belong to the sub-object even when the values
    // come from the model coefficients.
    for (const Field<T>& field : always) ReadField(controls, field, sub, "");
    CAttr* source = GetParamIfListed(type.source, sub);
    // A missing source parameter also means the model coefficients.
    const bool own = source && source->GetStr(0) == type.ownValuesChoice;
    CSubObj* from = own ? sub : GetParamPtr(kCoeffObject, slope);
    // Object and prefix must change together: wbMax comes from WATER_BALANCE_WB_MAX on the
    // sub-object, or from ERV_COEFF_WATER_BALANCE_WB_MAX on the coefficient object. If that object
    // is null, numbers and integers become 0 and flags -1, and Load still returns 1.
    for (const Field<T>& field : values) ReadField(controls, field, from, own ? "" : kCoeffPrefix);
    return 1;
}

// The texts follow the member order of ControlType: pointer on the slope, switch, source choice,
// then the choice meaning own values. All four are plain strings, so a wrong order would compile.
const ControlType kWaterBalance = {"SLOPE_WATER_BALANCE_OBJ_PTR", "USE_WATER_BALANCE_FOR_RUNOFF",
                                   "WB_CONTROL_COEFF", "WB_CONTROL_COEFF_SUB_OBJ"};
const ControlType kBulkDensity = {"SLOPE_BULK_DENSITY_OBJ_PTR", "BULK_DENSITY_DO_CALC", "BD_CONTROL_COEFF",
                                  "BD_CONTROL_COEFF_SUB_OBJ"};
const ControlType kMasc = {"SLOPE_MASC_OBJ_PTR", "MASC_DO_CALC", "MASC_CONTROL_COEFF",
                           "MASC_CONTROL_COEFF_SUB_OBJ"};

using WB = CWBControlsClass;
// Built at the first call and shared by Load and LayerControlsStart, so an entry added here is
// both read and given its user-edit flag. The same holds for BulkDensityValues and MascValues.
const std::vector<Field<WB>>& WaterBalanceValues() {
    static const std::vector<Field<WB>> fields = {
        Number("WATER_BALANCE_WB_MAX", &WB::wbMax, "U_MM"),
        Number("WATER_BALANCE_WB_NORM", &WB::wbNorm, "U_MM"),
        Number("WATER_BALANCE_WB_WT_FACTOR", &WB::wbWeightFactor),
        Number("WATER_BALANCE_REL_DUR_THRESHOLD", &WB::relDurThreshold),
        Number("WATER_BALANCE_REL_DUR_MULT", &WB::relDurMult),
        Number("WATER_BALANCE_ETR_MIN", &WB::etrMin),
        Number("WATER_BALANCE_ETR_MULT", &WB::etrMult),
        Number("WATER_BALANCE_LIVE_BIOMASS_CALIB", &WB::liveBiomassCalib, "U_KG_P_HA"),
        Number("WATER_BALANCE_RESIDUE_CALIB", &WB::residueCalib, "U_KG_P_HA"),
        Integer("WATER_BALANCE_SIZE_PPT_AVG_ARRAY", &WB::pptAvgDays),
    };
    return fields;
}

using BD = CBDControlsClass;
// The units given here are the ones the members are held in, so changing one changes the number
// that the calculation receives.
const std::vector<Field<BD>>& BulkDensityValues() {
    static const std::vector<Field<BD>> fields = {
        Number("BULK_DENSITY_MAX_POSITIVE_ADJ", &BD::maxPositiveAdj, "U_FRACTION"),
        Number("BULK_DENSITY_MAX_NEGATIVE_ADJ", &BD::maxNegativeAdj, "U_FRACTION"),
        Number("BULK_DENSITY_TILL_LOOSEN_PORTION", &BD::tillLoosenPortion, "U_FRACTION"),
        Number("BULK_DENSITY_TRAFFIC_COMP_PORTION", &BD::trafficCompPortion, "U_FRACTION"),
        Number("BULK_DENSITY_TRAFFIC_COMP_CORRES_DIESEL_USE_PER_AREA", &BD::trafficCompDieselUse,
               "U_DIESEL_GALLONS_P_ACRE"),
        Integer("BULK_DENSITY_TILL_LAYER_TOP_TRAFFIC_PAN", &BD::trafficPanTopLayer),
        Integer("BULK_DENSITY_TILL_LAYER_BOTTOM_TRAFFIC_PAN", &BD::trafficPanBottomLayer),
        Number("BULK_DENSITY_PLOW_COMP_PORTION", &BD::plowCompPortion, "U_FRACTION"),
        Number("BULK_DENSITY_COMPRESS_MAX_PORTION", &BD::compressMaxPortion, "U_FRACTION"),
        Number("BULK_DENSITY_COEFF_DECREASE_PER_MASS", &BD::decreasePerMass, "U_P_DAY"),
        Number("BULK_DENSITY_COEFF_RELAX_HALF_DEPTH", &BD::relaxHalfDepth, "U_INCH"),
        Number("BULK_DENSITY_COEFF_SETTLING_PER_IN_PPT", &BD::settlingPerInPpt),
        Number("BULK_DENSITY_COEFF_WET_DRY_PER_IN_PPT", &BD::wetDryPerInPpt),
        Number("BULK_DENSITY_COEFF_INCREASE_PER_UNIT_EI", &BD::increasePerUnitEI),
        Number("BULK_DENSITY_COEFF_INCREASE_AGGEGATES", &BD::aggregateCoeff),
        Text("BULK_DENSITY_AGG_ADJ_METHOD", &BD::aggAdjMethod),
        Number("BULK_DENSITY_COEFF_FREEZE_THAW_RELAX_FRAC", &BD::freezeThawRelaxFrac, "U_FRACTION"),
        Number("BULK_DENSITY_COEFF_FREEZE_THAW_OPTIMUM_TEMP", &BD::freezeThawOptimumTemp, "U_DEGREE_F"),
        Number("BULK_DENSITY_COEFF_FREEZE_THAW_MAX_TEMP", &BD::freezeThawMaxTemp, "U_DEGREE_F"),
        Number("BULK_DENSITY_COEFF_FREEZE_THAW_MIN_TEMP", &BD::freezeThawMinTemp, "U_DEGREE_F"),
    };
    return fields;
}

using MC = CMASCControlsClass;
/// Read from the sub-object whatever the source.
const std::vector<Field<MC>>& MascAlways() {
    static const std::vector<Field<MC>> fields = {
        Flag("MASC_ROTATION_EQUIL", &MC::rotationEquil),
        Integer("MASC_TOP_LAYER_INCLUDE", &MC::topLayer),
        Integer("MASC_BOTTOM_LAYER_INCLUDE", &MC::bottomLayer),
        Number("MASC_CHECK_DIA_GT", &MC::checkDiameter, "U_MM"),
    };
    return fields;
}
// The two flags in this table follow the source choice like the numbers, so with the model
// coefficients they too are looked up under the prefix.
const std::vector<Field<MC>>& MascValues() {
    static const std::vector<Field<MC>> fields = {
        Number("MASC_COEFF_A", &MC::coeffA),
        Number("MASC_COEFF_B", &MC::coeffB),
        Number("MASC_COEFF_C", &MC::coeffC),
        Number("MASC_COEFF_D", &MC::coeffD),
        Number("MASC_COEFF_E", &MC::coeffE),
        Number("MASC_COEFF_F", &MC::coeffF),
        Number("MASC_COEFF_G_OFFSET_YEARS", &MC::gOffsetYears, "U_YEARS"),
        Number("MASC_COEFF_G_SLOPE", &MC::gSlope),
        Number("MASC_COEFF_H", &MC::coeffH),
        Number("MASC_COEFF_H_MIN", &MC::coeffHMin),
        Number("MASC_COEFF_I", &MC::coeffI),
        Number("MASC_COEFF_J", &MC::coeffJ),
        Number("MASC_COEFF_K", &MC::coeffK),
        Number("MASC_COEFF_OY_YEARS_OFFSET", &MC::oyYearsOffset, "U_YEARS"),
        Number("MASC_COEFF_OY_SLOPE", &MC::oySlope),
        Number("MASC_COEFF_OA", &MC::coeffOA),
        Number("MASC_SURF_RES_IMPACT_DEPTH", &MC::surfResImpactDepth, "U_INCH"),
        Flag("MASC_INCLUDE_SAND_IN_FIT", &MC::includeSandInFit),
        Flag("MASC_COMBINE_AGG_IN_FIT", &MC::combineAggInFit),
        Number("MASC_COEFF_PLU_ELA_IMPACT_COEFF", &MC::pluElaImpactCoeff),
        Number("MASC_SMALL_AGG_SIZE_MULT", &MC::smallAggSizeMult),
        Number("MASC_LARGE_AGG_SIZE_MULT", &MC::largeAggSizeMult),
    };
    return fields;
}

/// Sets the user-edit flag of a parameter, found or created on the object.
void SetUserEdit(CSubObj* object, const char* name, bool editable) {
    // GA_CREATE lets the flag be set on a parameter the object does not hold yet; a name that
    // still gives nothing is reported, not passed over.
    CAttr* attr = object->GetAttr(name, GA_CREATE | GA_BOUND | GA_QUIET);
    if (!attr) {
        AppMessageBox(kParamNotFoundMessage, name);
        return;
    }
    attr->SetEditable(editable);
}

/// The three steps of a start function: the control parameters follow the switch (on or
/// missing), the value parameters the source choice alone.
template <class T>
int StartControls(CSubObj* object, const ControlType& type, std::initializer_list<const char*> controls,
                  const std::vector<Field<T>>& values) {
    if (!object) return 0;
    CAttr* switchAttr = GetParamIfListed(type.switchName, object);
    // A missing switch counts as on, matching the -1 that LoadControls stores for it.
    const bool on = !switchAttr || switchAttr->GetInt(0, 0) != 0;
    for (const char* name : controls) SetUserEdit(object, name, on);
    CAttr* source = GetParamIfListed(type.source, object);
    const bool own = source && source->GetStr(0) == type.ownValuesChoice;
    // The switch plays no part here: with the switch off and the source set to own values, the
    // value parameters stay editable while the control parameters do not.
    for (const Field<T>& field : values) SetUserEdit(object, field.name, own);
    // Comes after all the flags are set, so that views told of the change find them in their final
    // state.
    if (source) source->NotifyViews();
    return 0;
}

}  // namespace

// The quiet GetAttr settles whether the parameter can be had at all; GetParam, which reads it as
// an input of the running function, is called only once that has succeeded.
CAttr* GetParamIfListed(const char* name, CSubObj* object) {
    if (!object || !object->GetAttr(name, GA_CREATE | GA_BOUND | GA_QUIET)) return nullptr;
    return GetParam(name, object);
}

int CWBControlsClass::Load(CSubObj* slope) {
    return LoadControls(*this, slope, kWaterBalance, &WB::useWaterBalance, {}, WaterBalanceValues());
}

int CBDControlsClass::Load(CSubObj* slope) {
    return LoadControls(*this, slope, kBulkDensity, &BD::doCalc, {}, BulkDensityValues());
}

int CMASCControlsClass::Load(CSubObj* slope) {
    // The only one of the three with fields read whatever the source; the other two pass an empty
    // list.
    return LoadControls(*this, slope, kMasc, &MC::doCalc, MascAlways(), MascValues());
}

int LayerControlsStart(CSubObj* object, LayerControl kind) {
    switch (kind) {
        case LayerControl::Masc:
            // Names the source choice and the MascAlways parameters, which are not in MascValues
            // and so must be listed by hand: a field added to MascAlways needs its name here too.
            // The switch itself is left out, so turning it off does not lock it.
            return StartControls(object, kMasc,
                                 {"MASC_CONTROL_COEFF", "MASC_ROTATION_EQUIL", "MASC_TOP_LAYER_INCLUDE",
                                  "MASC_BOTTOM_LAYER_INCLUDE", "MASC_CHECK_DIA_GT"},
                                 MascValues());
        case LayerControl::WaterBalance:
            return StartControls(object, kWaterBalance, {"WB_CONTROL_COEFF"}, WaterBalanceValues());
        case LayerControl::BulkDensity:
            return StartControls(object, kBulkDensity, {"BD_CONTROL_COEFF"}, BulkDensityValues());
    }
    return 0;
}
