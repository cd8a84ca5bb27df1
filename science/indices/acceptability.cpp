// The acceptability tests of a slope, their pictures and the roll-material check.
#include "science/indices/acceptability.h"

#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/bool_attr.h"
#include "framework/catalog/param_access.h"
#include "framework/catalog/swatch.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"
#include "science/common/constants.h"
#include "science/common/day_columns.h"
#include "science/common/outputs.h"
#include "science/common/values.h"
#include "science/indices/acct_periods.h"
#include "science/indices/index_params.h"
#include "science/management/sized_labels.h"
#include "science/simulation/sim_params.h"

namespace {

// Judges a slope's results against limits and paints each verdict as a coloured swatch. Soil loss
// and the soil condition index are graded in three colours by breakpoints from the climate's
// limits, or by catalog defaults when the climate has none. The two sediment delivery tests take
// their limits from the slope's own limits object and know only pass and fail. The roll-material
// check compares each blanket's class with the steepness of its segment, and its verdict feeds one
// of the delivery tests.
constexpr uint32_t kBrushOrange = RgbColour(255, 127, 0);
constexpr const char* kBreakpoints = "LIMITS_EROVAN_VOSK_BREAKPOINT_VALS";

/// The number at index 0 of the object's parameter; missing without the object or the value.
double Number(CSubObj* object, const char* name, const char* unit, double missing) {
    return object ? ValueOr(GetParam(name, object), 0, unit, missing) : missing;
}

// Null when there is no such output or it isn't a picture; both painting functions accept that.
CBitAttr* Picture(const char* name, CSubObj* slope) { return dynamic_cast<CBitAttr*>(FnOutput(name, slope)); }

/// The slope's limits sub-object of the type; null otherwise.
CSubObj* SlopeLimitsOfType(CSubObj* slope, const char* type) {
    // The limits are reached in two steps: the slope points to a general LIMITS object, which in
    // turn points to the one object of a specific type.
    CSubObj* limits = GetParamPtr("SLOPE_LIMITS_OBJ_PTR", slope);
    if (!CSubObj::IsType(limits, "LIMITS")) return nullptr;
    CSubObj* sub = GetParamPtr("LIMITS_PTR", limits);
    return CSubObj::IsType(sub, type) ? sub : nullptr;
}

CSubObj* AcctPeriods(CSubObj* slope) { return HeldObj(GetParam("SLOPE_ACCT_PERIOD_SUB_OBJ_PTR", slope)); }

/// The steepness (%) a roll material's class allows; 100 for a class the table lacks.
double ClassSteepnessLimit(const std::string& organisation, const std::string& choice) {
    // Steepness in percent, so 33.33333 is a rise of one in three. Both FHWA and ECTC choices are
    // looked up here.
    static const FactorRow<double> kCodes[] = {{"1A", 20},         {"1B", 25}, {"1C", 33.33333}, {"1D", 50},
                                               {"2A", 20},         {"2B", 25}, {"2C", 33.33333}, {"2D", 50},
                                               {"3A", 20},         {"3B", 66.666666}, {"4", 100}};
    // WISDOT has a table of its own because the same code allows a different steepness: 1B is 40
    // here and 25 above.
    static const FactorRow<double> kWisdot[] = {{"1A", 33.33333}, {"1B", 40}, {"2B", 50}, {"2C", 50},
                                                {"3A", 50},       {"3B", 50}, {"3C", 50}, {"3D", 100}};
    const std::string prefix = organisation + "_CLASS_";
    // Tests whether the choice starts with the prefix; a choice of another form sets no limit
    // below 100.
    if (choice.rfind(prefix, 0) != 0) return 100;
    // For FHWA_CLASS_2B this leaves 2B and so a limit of 25; WISDOT_CLASS_2B ends at 50.
    const std::string code = choice.substr(prefix.size());
    return organisation == "WISDOT" ? FactorOf(kWisdot, code, 100.0) : FactorOf(kCodes, code, 100.0);
}

/// The class choice a residue's limiting organisation names ("" for none), with the
/// organisation's prefix.
std::string RollMaterialClass(CSubObj* residue, std::string& organisation) {
    const std::string org = GetParamStr("ROLL_MATERIAL_LIMIT_ORG", residue, 0);
    struct Org {
        const char* choice;
        const char* name;
    };
    for (const Org& o : {Org{"ROLL_MATERIAL_LIMIT_ORG_FHWA", "FHWA"}, Org{"ROLL_MATERIAL_LIMIT_ORG_ECTC", "ECTC"},
                         Org{"ROLL_MATERIAL_LIMIT_ORG_WISDOT", "WISDOT"}})
        if (org == o.choice) {
            // The name is set before the read because it forms the parameter's name: ECTC leads to
            // ECTC_CLASS.
            organisation = o.name;
            return GetParamStr((organisation + "_CLASS").c_str(), residue, 0);
        }
    // No known organisation: the caller's organisation string stays as it was.
    return {};
}

}  // namespace

// Paints without comparing and reports 1 for every picture that exists. The colour is kept twice,
// as the picture's number and as its swatch.
int PaintSwatch(CBitAttr* bitmap, uint32_t colour) {
    if (!bitmap) return 0;
    CAttr::SetIntAt(bitmap, static_cast<int>(colour), 0, 0);
    bitmap->SetSwatch(PlainSwatch(colour, kBrushOrange));
    bitmap->Changed(CHANGED_VALUE);
    bitmap->SetCurrent(1);
    return 1;
}

// Repaints only when something changed or the picture shows something else, and returns whether it
// painted.
int PaintPassFailGraphic(CBitAttr* bitmap, bool pass, int changed) {
    if (!bitmap) return 0;
    const uint32_t colour = pass ? kPassGreen : kFailRed;
    const CSwatch* held = bitmap->GetSwatch();
    // The test for a held swatch has to stand before the comparison that dereferences it. The
    // comparison swatch is built with the same brush colour as in PaintSwatch; a different one
    // would force a repaint each time.
    if (changed > 0 || !held || *held != PlainSwatch(colour, kBrushOrange)) return PaintSwatch(bitmap, colour);
    // The picture already shows the right colour, but it still has to be marked as current.
    bitmap->SetCurrent(1);
    return 0;
}

// Follows slope, climate, climate limits and breakpoints, and gives null as soon as one link is
// missing or the last object has another type. Callers then use the catalog defaults.
CSubObj* ClimateBreakpointLimitsObj(CSubObj* slope) {
    CSubObj* climate = slope ? GetParamPtr("CLIMATE_PTR", slope) : nullptr;
    CSubObj* limits = climate ? GetParamPtr("CLIMATE_LIMITS_OBJ_PTR", climate) : nullptr;
    CSubObj* breakpoints = limits ? GetParamPtr("LIMITS_EROVAN_VOSK_BREAKPOINT_VALS_PTR", limits) : nullptr;
    return CSubObj::IsType(breakpoints, kBreakpoints) ? breakpoints : nullptr;
}

// Returns 1 when every blanket suits its segment and 0 otherwise; without managements it returns
// 1. The third attribute is not used.
int RollMaterialClassCheck(CAttr* managements, CAttr* steepness, CAttr*, bool show) {
    int result = 1;
    std::string text = "\n\n";
    for (int s = 0, count = DimRows(managements); s < count; ++s) {
        CSubObj* management = ObjectAt(managements, s);
        // A segment without a management ends the check as failed at once, without a message and
        // without the findings so far.
        if (!management) return 0;
        // The residues a management's rows have listed already: the check, run inside the segment
        // build, lists none itself.
        CAttr* residues = management->GetAttr("EXT_RES_PTR", GA_FIND_ONLY | GA_QUIET);
        for (int r = 0, rows = DimRows(residues); r < rows; ++r) {
            CSubObj* residue = ObjectAt(residues, r);
            const std::string name = CSubObj::GetFilename(residue);
            // Only named residues of the blanket class are tested; other residues have no
            // roll-material limit.
            if (!residue || name.empty() || GetParamStr("RES_CLASS", residue, 0) != "RES_BLANKET") continue;
            std::string organisation;
            const std::string choice = RollMaterialClass(residue, organisation);
            // Skips a residue without a limiting organisation and one whose class is explicitly
            // none.
            if (choice.empty() || choice == organisation + "_CLASS_NONE") continue;
            // A steepness equal to the limit still passes. At 30 percent a blanket of
            // FHWA_CLASS_2B (25) fails, while one of WISDOT_CLASS_2B (50) passes. A segment
            // without a steepness counts as flat.
            if (ValueAt(steepness, s, "U_PERCENT_SLOPE", 0) <= ClassSteepnessLimit(organisation, choice)) continue;
            text += "res./cov. [" + name + "] in man. [" + CSubObj::GetFilename(management) + "] on comp. seg. [" +
                    std::to_string(s + 1) + "]\n\n";
            // The loops go on after a failure, so the message lists all unsuitable blankets
            // together.
            result = 0;
        }
    }
    if (result == 0 && show) AppMessageBox("MB_MAN_CHANGE_BAD_RESIDUE_TYPE_BY_STEEPNESS", text.c_str(), "");
    return result;
}

int FnSlopeTValue(CAttr*, CSubObj* slope) {
    if (!slope) return -1;
    const int soils = DimRows(GetParam("SOIL_LAYER", slope));
    double value = kNoValueFloat;
    // Two or more soil layers leave no single soil to take the value from, so the no value is
    // stored instead.
    if (soils < 2) value = Number(ObjectAt(GetParam("SOIL_PTR", slope), 0), "SOIL_T_VALUE", "U_TON_P_AC_YR", 0);
    return StoreOutputValue(FnOutput("SLOPE_T_VALUE", slope), value, "U_TON_P_AC_YR");
}

int FnSlopeAcceptableTValueGraphic(CAttr*, CSubObj* slope) {
    if (!slope) return -1;
    CSubObj* breakpoints = ClimateBreakpointLimitsObj(slope);
    // Once a breakpoints object exists it decides alone: a value missing in it counts 0 and
    // doesn't fall back to the catalog default.
    const double greenYellow = breakpoints ? Number(breakpoints, "ACCEPTABLE_T_GREEN_YELLOW_MULT", nullptr, 0)
                                           : CatalogDefaultOf("ACCEPTABLE_T_GREEN_YELLOW_MULT", nullptr);
    const double yellowRed = breakpoints ? Number(breakpoints, "ACCEPTABLE_T_YELLOW_RED_MULT", nullptr, 0)
                                         : CatalogDefaultOf("ACCEPTABLE_T_YELLOW_RED_MULT", nullptr);
    const double tValue = ValueAt(GetParam("SLOPE_T_VALUE", slope), 0, "U_TON_P_AC_YR", 0);
    uint32_t colour = kNothingGrey;
    // A T value clearly below zero is no usable limit and leaves the picture grey.
    if (tValue >= -kZeroBelow) {
        const double loss = ValueAt(GetParam("SLOPE_DEGRAD", slope), 0, "U_TON_P_AC_YR", 0);
        // Avoids dividing by a T value of zero by treating the loss as exactly at the limit.
        const double ratio = tValue > kZeroBelow ? loss / tValue : 1.0;
        // Red is tested first, and a ratio equal to a breakpoint keeps the better colour. With a
        // loss of 6, a T value of 5 and breakpoints of 1 and 1.5 the ratio is 1.2 and the picture
        // yellow.
        colour = ratio > yellowRed ? kFailRed : ratio > greenYellow ? kBetweenYellow : kPassGreen;
    }
    return PaintSwatch(Picture("SLOPE_ACCEPTABLE_T_VALUE_GRAPHIC", slope), colour);
}

int FnSlopeAcceptableSCIGraphic(CAttr*, CSubObj* slope) {
    CSubObj* index = slope ? ObjectAt(GetParam("SOIL_COND_INDEX_PTR", slope), 0) : nullptr;
    // A missing slope and a missing index object end the same way, with -1 and the picture left
    // alone.
    if (!index) return -1;
    const double sci = Number(index, "SOIL_COND_INDEX_RESULT", nullptr, 0);
    CSubObj* breakpoints = ClimateBreakpointLimitsObj(slope);
    const double redYellow = breakpoints ? Number(breakpoints, "SCI_RED_YELLOW_VAL", nullptr, 0)
                                         : CatalogDefaultOf("SCI_RED_YELLOW_VAL", nullptr);
    const double yellowGreen = breakpoints ? Number(breakpoints, "SCI_YELLOW_GREEN_VAL", nullptr, 0)
                                           : CatalogDefaultOf("SCI_YELLOW_GREEN_VAL", nullptr);
    // The order is the reverse of the soil loss test, since a higher index is better. With
    // breakpoints of 0 and 0.5 an index of 0 is yellow and one of 0.5 green.
    const uint32_t colour = redYellow > sci ? kFailRed : yellowGreen > sci ? kBetweenYellow : kPassGreen;
    return PaintSwatch(Picture("SLOPE_ACCEPTABLE_SCI_GRAPHIC", slope), colour);
}

// Produces two outputs, the target delivery and the picture, and returns the change of the target;
// the picture's repaint is not part of the result.
int FnDALMOAcceptableSedDelGraphic(CAttr*, CSubObj* slope) {
    CBitAttr* picture = Picture("DALMO_ACCEPTABLE_SED_DEL_GRAPHIC", slope);
    CAttr* target = FnOutput("DALMO_TARGET_SED_DEL", slope);
    if (!slope) return -1;
    GetParam("SLOPE_DELIVERY", slope);
    CSubObj* periods = AcctPeriods(slope);
    if (!periods) return -1;
    const double delivery = ValueAt(GetParam("SLOPE_ACCT_PERIOD_SED_DEL", periods), 0, "U_TON_P_AC", 0);
    const int met = GetParamBool("SLOPE_ACCT_PERIOD_MET_REQUIREMENTS", periods, 0);
    CSubObj* dalmo = SlopeLimitsOfType(slope, "LIMITS_EROVAN_DALMO_CONST");
    // Without these limits there is no target to show, and the picture is painted as failed.
    if (!dalmo) {
        const int result = StoreOutputValue(target, kNoValueFloat, "U_TON_P_AC");
        PaintPassFailGraphic(picture, false, result);
        return result;
    }
    const double limit = Number(dalmo, "DALMO_ACCEPTABLE_PERIOD_SED_DEL_MASS", "U_TON_P_AC", 0);
    int result = StoreOutputValue(target, limit, "U_TON_P_AC");
    // Unmet requirements or a negative delivery mean there is no result to judge. The target is
    // overwritten with the no value, and the combined result makes the picture repaint if either
    // store changed something.
    if (met == 0 || delivery < -kZeroBelow) {
        result |= StoreOutputValue(target, kNoValueFloat, "U_TON_P_AC");
        PaintPassFailGraphic(picture, false, result);
        return result;
    }
    // The small factor lets a delivery equal to a positive limit pass despite rounding: a limit of
    // 5 accepts anything below 5.0000005.
    PaintPassFailGraphic(picture, delivery < limit * 1.0000001, result);
    return result;
}

int FnSlopeWIDNRAcceptableSedDelGraphic(CAttr*, CSubObj* slope) {
    CBitAttr* picture = Picture("SLOPE_WIDNR_ACCEPTABLE_SED_DEL_GRAPHIC", slope);
    if (!slope) return -1;
    // Runs silently: this calculation shows the outcome only through the picture's colour.
    const int ok = RollMaterialClassCheck(GetParam("SEG_MAN", slope), GetParam("SEG_STEEP", slope),
                                          GetParam("SEG_HORIZ", slope), false);
    CSubObj* periods = AcctPeriods(slope);
    if (!periods) return -1;
    // Starts as failed, so an unsuitable blanket, unmet requirements or missing limits all end in
    // red.
    bool pass = false;
    if (ok == 1 && GetParamBool("SLOPE_ACCT_PERIOD_MET_REQUIREMENTS", periods, 0) != 0) {
        struct Measure {
            const char* choice;
            const char* value;
            const char* limit;
            const char* unit;
        };
        // Each row ties a choice to the measured value and its limit, and one unit serves both
        // reads so that they can be compared directly.
        static const Measure kMeasures[] = {
            {"SLOPE_WIDNR_ACCEPTABLE_CHOICE_PERIOD_SED_DEL", "SLOPE_ACCT_PERIOD_SED_DEL",
             "SLOPE_WIDNR_ACCEPTABLE_PERIOD_SED_DEL", "U_TON_P_AC"},
            {"SLOPE_WIDNR_ACCEPTABLE_CHOICE_DAILY_SED_DEL_RATE", "SLOPE_ACCT_PERIOD_DAILY_SED_DEL_RATE",
             "SLOPE_WIDNR_ACCEPTABLE_DAILY_SED_DEL_RATE", "U_LB_P_AC_DAY"},
            {"SLOPE_WIDNR_ACCEPTABLE_CHOICE_MAX_DAILY_SED_DEL_RATE", "SLOPE_ACCT_PERIOD_MAX_DAILY_SED_DEL_RATE",
             "SLOPE_WIDNR_ACCEPTABLE_MAX_DAILY_SED_DEL_RATE", "U_LB_P_AC_DAY"},
            {"SLOPE_WIDNR_ACCEPTABLE_CHOICE_ANNUAL_SED_DEL_RATE", "SLOPE_ACCT_PERIOD_ANNUAL_SED_DEL_RATE",
             "SLOPE_WIDNR_ACCEPTABLE_ANNUAL_SED_DEL_RATE", "U_TON_P_AC_YR"},
        };
        double values[4];
        // All four values are read whichever choice applies, and before the limits object is
        // looked up.
        for (int i = 0; i < 4; ++i) values[i] = ValueAt(GetParam(kMeasures[i].value, periods), 0, kMeasures[i].unit, 0);
        if (CSubObj* wi = SlopeLimitsOfType(slope, "LIMITS_EROVAN_WI_CONST")) {
            // From here on only the row that matches the choice can turn the verdict to failed.
            pass = true;
            const std::string choice = GetParamStr("SLOPE_WIDNR_ACCEPTABLE_CHOICE", wi, 0);
            for (int i = 0; i < 4; ++i)
                if (choice == kMeasures[i].choice)
                    pass = values[i] <= ValueAt(GetParam(kMeasures[i].limit, wi), 0, kMeasures[i].unit, 0);
        }
    }
    // Paints on every run without comparing with the colour held, so the result is 1 whenever the
    // picture exists.
    return PaintSwatch(picture, pass ? kPassGreen : kFailRed);
}
