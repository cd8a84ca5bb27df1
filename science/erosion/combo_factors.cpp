// The erosion factors of a combination, day by day. Each function reads its inputs through the
// recording look-ups and writes each output in one bulk write; the erosivity, the LS values and
// the length to the foot of the hillslope are calculated only for a combination that is ready.
#include "science/erosion/combo_factors.h"

#include <cmath>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn_catalog.h"
#include "framework/catalog/fn_registry.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"
#include "science/common/constants.h"
#include "science/common/day_columns.h"
#include "science/common/layer_controls.h"
#include "science/common/outputs.h"
#include "science/common/particles.h"
#include "science/common/seg_day_helpers.h"
#include "science/common/slope_params.h"
#include "science/common/values.h"
#include "science/erosion/erosivity.h"
#include "science/erosion/ls_factor.h"
#include "science/erosion/native_classes.h"
#include "science/erosion/op_depth.h"
#include "science/hydrology/single_storm.h"
#include "science/simulation/sim_cells.h"
#include "science/simulation/storm_seq_choice.h"
#include "science/slope/topo_factor.h"

namespace {

constexpr const char* kStormUnit = "U_ENGLISH_EROS_STORM";
constexpr const char* kPercentSlope = "U_PERCENT_SLOPE";
// Put before a coefficient's name, this makes a look-up that follows two pointers from the
// combination to the model's coefficients.
constexpr const char* kCoeffPrefix = "#RD:COMBO_COEFF_OBJ_PTR:#RD:COEFF_EROVAN_MODEL_PTR:";

/// The largest share of the annual erosivity of a day of the year, no values left out.
double LargestShare(CSubObj* climate) {
    CAttr* share = climate ? GetParamIfListed("EI_DAILY_IN_USE", climate) : nullptr;
    return share ? CAttr::GetMaxFloat(share, kVariantInterval, "U_FRACTION") : kNoValueFloat;
}

/// The share of the annual erosivity of each combination day; the no value without the year.
std::vector<double> DayShares(CSubObj* combo, CSubObj* climate, int days) {
    // The year is indexed by day of the year, so a simulation of several years reads the same
    // shares again in each.
    const std::vector<double> year = ClimateYear(climate, "EI_DAILY_IN_USE", "U_FRACTION");
    std::vector<double> shares(days, kNoValueFloat);
    if (!year.empty())
        for (int i = 0; i < days; ++i) shares[i] = year[ComboDayOfYear(combo, i)];
    return shares;
}

/// A steepness in percent taken as its magnitude: a negative one has no real power 0.8.
double Steepness(CAttr* steep, int index) { return std::fabs(ValueAt(steep, index, kPercentSlope, 0)); }

/// The fixed slope-length exponent of the climate's frozen-soil method; has is false for a
/// method text that is none of them.
double FrozenSoilExponent(CSubObj* combo, CSubObj* climate, bool& has) {
    CAttr* choice = climate ? GetParamIfListed("REQUIV_CALC_CHOICE", climate) : nullptr;
    // A missing or empty choice gives an empty text, which matches none of the methods below.
    const std::string method = choice && choice->GetCount() > 0 ? ChoiceOrDefault(choice) : std::string();
    const char* name = nullptr;
    if (method == "REQUIV_CALC_CHOICE_PULLMAN") name = "ERV_COEFF_NWRR_SLOPE_LEN_EXPON";
    if (method == "REQUIV_CALC_CHOICE_COLORADO_NW" || method == "REQUIV_CALC_CHOICE_COLORADO_SW")
        name = "ERV_COEFF_RMOD_SLOPE_LEN_EXPON";
    // The flag tells a method without a fixed exponent from an exponent that is really 0; the
    // return value alone could not.
    has = name != nullptr;
    if (!has) return 0;
    return ValueOr(GetParam((std::string(kCoeffPrefix) + name).c_str(), combo), 0, "U_NONE", 0);
}

/// The management's operations that disturb the soil on management days 0 to days - 1: the
/// depth (mm) and share (percent) of the last such operation of each day.
void ManagementOpDepths(CSubObj* management, int days, std::vector<double>& depth, std::vector<double>& share) {
    CAttr* dates = management ? GetParam("OP_DATE", management) : nullptr;
    CAttr* operations = management ? GetParam("OP_PTR", management) : nullptr;
    CAttr* depths = management ? GetParam("MAN_OP_DEPTH", management) : nullptr;
    // The shorter of the two lists limits the loop, so that a date and a depth exist for each
    // operation visited.
    const int count = dates && depths ? std::min(dates->GetCount(), depths->GetCount()) : 0;
    // The first operation's date is management day 0, and the other days are counted from it.
    const int first = count > 0 ? dates->GetIntAt(0, 0) : 0;
    for (int k = 0; k < count; ++k) {
        const int offset = dates->GetIntAt(k, 0) - first;
        const double h = depths->GetFloat(k, 0, kVariantInterval, "U_MM");
        // Operations before the first date, past the last day or without a depth leave the day as
        // the caller filled it.
        if (offset < 0 || offset >= days || !(h > kZeroBelow)) continue;
        // A later operation on the same day overwrites an earlier one: dates 100, 103 and 103 give
        // offsets 0, 3 and 3, and day 3 keeps the third operation's depth and share.
        depth[offset] = h;
        share[offset] = OperationDisturbedShare(ObjectAt(operations, k));
    }
}

}  // namespace

// A null object gives null, so look-ups can be chained, as from combination to control to its next
// object, with one test at the end.
CSubObj* ComboPointed(CSubObj* object, const char* pointer) {
    return object ? ObjectAt(GetParamIfListed(pointer, object), 0) : nullptr;
}

CSubObj* ComboClimate(CSubObj* combo) { return ComboPointed(combo, "COMBO_CLIMATE_PTR"); }

bool ComboIsExternal(CSubObj* combo) { return GetParamStr("COMBO_TYPE", combo, 0) == "COMBO_TYPE_EXTERNAL"; }

bool ComboIsOneDay(CSubObj* combo) {
    return StrEqualNoCase(GetParamStr("COMBO_SIM_GENERAL_TYPE", combo, 0), "SIM_GENERAL_TYPE_ONE_DAY");
}

// The size is asked for only when the dimension is listed. Without it there are 0 days, and the
// loops over days do nothing.
int ComboDays(CSubObj* combo) { return GetParamIfListed("COMBO_DAY_IN_SIM", combo) ? GetParamSize("COMBO_DAY_IN_SIM", combo) : 0; }

// True means the caller goes on to calculate. False means the outputs have been dealt with and the
// caller must return result, which holds 1 if a store changed something. Null outputs are passed
// over, so callers need not check them first.
bool ComboReadyOrNoValues(CSubObj* combo, const std::vector<CAttr*>& outputs, int& result) {
    if (SimObjReadyToCalc(combo, 0, 0)) return true;
    for (CAttr* output : outputs)
        if (output) result |= SimNotReadyStore(output) > 0;
    SimNotReadyReport(combo);
    return false;
}

// Takes over the simulation days of the combination's management set, both their number and their
// values.
int FnComboDayInSim(CAttr*, CSubObj* combo) {
    CAttr* output = FnOutput("COMBO_DAY_IN_SIM", combo);
    if (!combo || !output) return 0;
    CSubObj* set = ObjectAt(GetParam("COMBO_MAN_SET_PTR", combo), 0);
    if (!CSubObj::IsType(set, "MAN_SET_OBJ")) return 0;
    CSubObj* file = set->GetFile();
    // While the set's file is missing or being destroyed, the days stay as they are instead of
    // shrinking to nothing.
    if (!CSubObj::IsLive(file) || file->IsSet(OBJ_DESTROYING)) return 0;
    CAttr* days = GetParam("MAN_SET_DAY_IN_SIM", set);
    const int n = days ? days->GetSize() : 0;
    // The size is kept from before the resize, since a changed number of days counts as a change
    // even if the remaining values are equal.
    const int before = output->GetSize();
    output->SetDimSize(n);
    int result = output->GetSize() != before ? 1 : 0;
    // The > 0 counts a positive return as a change and keeps zero and negative ones out of the
    // result.
    for (int i = 0; i < n; ++i) result |= CAttr::SetIntAt(output, days->GetIntAt(i, 0), i, 0) > 0;
    return result;
}

int FnSimDayEICombo(CAttr*, CSubObj* combo) {
    CAttr* output = SizedOutput("SIM_DAY_EI_COMBO", combo);
    if (!combo || !output) return 0;
    CSubObj* climate = ComboClimate(combo);
    // A one-day simulation has no date to look up, so it takes the largest share in the year.
    if (ComboIsOneDay(combo)) return WriteValues(output, {LargestShare(climate)}, "U_FRACTION");
    return WriteValues(output, DayShares(combo, climate, ComboDays(combo)), "U_FRACTION");
}

// The day's erosivity comes from one of three sources: the largest share times the annual value
// for one day, the storm sequence if one is followed, or else each day's share of the annual
// value. An annual 150 with a share of 0.02 gives 3.
int FnSimDayErosivityCombo(CAttr*, CSubObj* combo) {
    CAttr* output = SizedOutput("SIM_DAY_EROSIVITY_COMBO", combo);
    if (!combo || !output) return 0;
    int result = 0;
    if (!ComboReadyOrNoValues(combo, {output}, result)) return result;
    CSubObj* climate = ComboClimate(combo);
    const double annual = AnnualErosivity(climate);
    if (ComboIsOneDay(combo)) {
        const double share = LargestShare(climate);
        // The no value is a marker and must not be multiplied, or it would turn into an
        // ordinary-looking number. The daily branch below makes the same test.
        return WriteValues(output, {share == kNoValueFloat ? kNoValueFloat : share * annual}, kStormUnit);
    }
    CSubObj* set = ComboPointed(combo, "COMBO_MAN_SET_PTR");
    CSubObj* stormDays = ComboPointed(set, "MAN_SET_STORM_SEQ_SIM_DAY_OBJ_PTR");
    // Without the storm day object the source cannot be chosen, so the function returns -1 and
    // writes nothing.
    if (!stormDays) return -1;
    const bool frozen = climate && GetParamBool("CHOOSE_FROZEN_EI", climate, 0) == 1;
    // The frozen-soil setting takes part in the choice of sequence. A null result means that none
    // is followed, and the annual shares are used instead.
    CAttr* sequence = FollowedStormSequence(GetRootSingleStormObj(set), stormDays, frozen);
    const int days = ComboDays(combo);
    std::vector<double> erosivity(days, kNoValueFloat);
    if (sequence) {
        // The sequence is read by simulation day. A day beyond it or without a value gets the no
        // value, not 0.
        for (int i = 0; i < days; ++i) erosivity[i] = ValueAt(sequence, i, kStormUnit, kNoValueFloat);
    } else {
        const std::vector<double> shares = DayShares(combo, climate, days);
        for (int i = 0; i < days; ++i) erosivity[i] = shares[i] == kNoValueFloat ? kNoValueFloat : shares[i] * annual;
    }
    return WriteValues(output, erosivity, kStormUnit);
}

// The result has one exponent for each management day, not simulation day, and
// FnSimDaySlopeLengthExpon reads it with that index. Missing residue or density counts as 0.
int FnManDayRillExp(CAttr*, CSubObj* combo) {
    CAttr* output = SizedOutput("MAN_DAY_RILL_EXP", combo);
    if (!combo || !output) return 0;
    if (ComboIsExternal(combo)) return WriteEvery(output, 0, nullptr);
    if (!GetParamIfListed("COMBO_MAN_INSTANCE_DAY_IN_MAN", combo)) return 0;
    const int days = GetParamSize("COMBO_MAN_INSTANCE_DAY_IN_MAN", combo);
    CAttr* buried = GetParamIfListed("MAN_DAY_BURIED_RES_SUM", combo);
    CAttr* density = GetParamIfListed("MAN_DAY_DENSITY", combo);
    std::vector<double> exponents(days);
    for (int i = 0; i < days; ++i)
        exponents[i] = RillExponent(ValueAt(buried, i, "U_LB_P_AC_P_IN", 0), ValueAt(density, i, "U_FRACTION", 0));
    return WriteValues(output, exponents, "U_NONE");
}

// Takes the exponent from one of two sources: a fixed coefficient for the climate's frozen-soil
// method, or the day's steepness together with the balance of rill to interrill erosion, which is
// stored as the second output.
int FnSimDaySlopeLengthExpon(CAttr*, CSubObj* combo) {
    CAttr* exponentOut = SizedOutput("SIM_DAY_SLOPE_LENGTH_EXPON", combo);
    CAttr* betaOut = SizedOutput("SIM_DAY_BETA_LEFT_SIDE", combo);
    if (!combo) return 0;
    if (ComboIsExternal(combo)) return WriteEvery(exponentOut, 0, nullptr) | WriteEvery(betaOut, 0, nullptr);
    CSubObj* climate = ComboClimate(combo);
    CAttr* frozen = climate ? GetParamIfListed("CHOOSE_FROZEN_EI", climate) : nullptr;
    // An explicit 0 is needed to reach the calculation below. A missing climate, a missing setting
    // or an empty one goes the fixed way, as a setting other than 0 does.
    if (!frozen || frozen->GetCount() < 1 || frozen->GetInt(0, 0) != 0) {
        bool has = false;
        const double exponent = FrozenSoilExponent(combo, climate, has);
        // With no matching method nothing is written. The beta output is not touched anywhere in
        // this branch.
        return has ? WriteEvery(exponentOut, exponent, "U_FRACTION") : 0;
    }
    CAttr* steep = GetParam("SIM_DAY_STEEP", combo);
    CAttr* soils = GetParamIfListed("MAN_DAY_SOIL_PTR", combo);
    if (ComboIsOneDay(combo)) {
        // One day has no management history, so the soil's own ratio stands in for beta without
        // land use, rill or cover terms.
        const double ratio = SegSoilRillRatio(soils, 0);
        const double exponent = SlopeLengthExponent(RillInterrillSteepnessTerm(Steepness(steep, 0)), ratio);
        return WriteValues(exponentOut, {exponent}, "U_FRACTION") | WriteValues(betaOut, {ratio}, "U_NONE");
    }
    if (!GetParamIfListed("COMBO_DAY_IN_SIM", combo)) return 0;
    const int days = ComboDays(combo);
    CAttr* priorLandUse = GetParamIfListed("MAN_DAY_PLU", combo);
    CAttr* rill = GetParamIfListed("MAN_DAY_RILL_EXP", combo);
    CAttr* cover = GetParamIfListed("MAN_DAY_FRAC_SURF_COVER", combo);
    std::vector<double> exponents(days), betas(days);
    for (int i = 0; i < days; ++i) {
        // Two indexes run side by side: t, the management day, for soil, prior land use, rill
        // exponent and cover, and i, the simulation day, for the steepness. Mixing them up would
        // read another day's state.
        const int t = ComboManDayIndex(combo, i);
        betas[i] = RillInterrillBetaLeft(SegSoilRillRatio(soils, t), ValueAt(priorLandUse, t, "U_FRACTION", 0),
                                         ValueAt(rill, t, "U_NONE", 0), ValueAt(cover, t, "U_PERCENT", 0));
        // Uses the beta just stored for the same day, so it has to follow the line above.
        exponents[i] = SlopeLengthExponent(RillInterrillSteepnessTerm(Steepness(steep, i)), betas[i]);
    }
    return WriteValues(exponentOut, exponents, "U_FRACTION") | WriteValues(betaOut, betas, "U_NONE");
}

// The same function is evaluated at two distances, the top and the bottom of the erosion length,
// with the day's steepness and exponent shared by both. It reads the output of
// FnSimDaySlopeLengthExpon.
int FnSimDayLSVals(CAttr*, CSubObj* combo) {
    CAttr* topOut = SizedOutput("SIM_DAY_LS_TOP_VAL", combo);
    CAttr* bottomOut = SizedOutput("SIM_DAY_LS_BOTTOM_VAL", combo);
    if (!combo) return 0;
    int result = 0;
    // The check comes before the external case, so an external combination that is not ready is
    // stored as not ready and does not get zeros.
    if (!ComboReadyOrNoValues(combo, {topOut, bottomOut}, result)) return result;
    if (ComboIsExternal(combo)) return WriteEvery(topOut, 0, nullptr) | WriteEvery(bottomOut, 0, nullptr);
    if (!GetParamIfListed("COMBO_DAY_IN_SIM", combo)) return 0;
    const int days = ComboDays(combo);
    CSubObj* climate = ComboClimate(combo);
    CAttr* toTop = GetParamIfListed("SIM_DAY_EROSION_LENGTH_TO_TOP", combo);
    CAttr* toBottom = GetParamIfListed("SIM_DAY_EROSION_LENGTH_TO_BOTTOM", combo);
    CAttr* steep = GetParam("SIM_DAY_STEEP", combo);
    CAttr* exponent = GetParam("SIM_DAY_SLOPE_LENGTH_EXPON", combo);
    std::vector<double> tops(days), bottoms(days);
    for (int i = 0; i < days; ++i) {
        // Steepness drops the sign, so a slope of -6 percent gives the same values as one of 6.
        const double p = Steepness(steep, i), m = ValueAt(exponent, i, "U_FRACTION", 0);
        tops[i] = ErosivityEquivalent(climate, p, ValueAt(toTop, i, "U_FOOT", 0), m);
        bottoms[i] = ErosivityEquivalent(climate, p, ValueAt(toBottom, i, "U_FOOT", 0), m);
    }
    return WriteValues(topOut, tops, "U_NONE") | WriteValues(bottomOut, bottoms, "U_NONE");
}

int FnManDayOpDepth(CAttr*, CSubObj* combo) {
    CAttr* depthOut = SizedOutput("MAN_DAY_OP_DEPTH", combo);
    CAttr* shareOut = SizedOutput("MAN_DAY_OP_PORTION_DIST", combo);
    if (!combo) return 0;
    CSubObj* instance = ComboPointed(combo, "COMBO_MAN_INSTANCE_OBJ_PTR");
    CSubObj* management = ComboPointed(instance, "MAN_INSTANCE_MAN_PTR");
    const int days = GetParamIfListed("COMBO_MAN_INSTANCE_DAY_IN_MAN", combo)
                         ? GetParamSize("COMBO_MAN_INSTANCE_DAY_IN_MAN", combo) : 0;
    // A share is read only on a day with a depth; the other days are cleared with the depth.
    std::vector<double> depth(days, -1), share(days, 0);
    // Fills the two vectors in place. A day without a disturbing operation keeps the depth of -1,
    // which tells it from a real depth, as those are above 0.
    ManagementOpDepths(management, days, depth, share);
    return WriteValues(depthOut, depth, "U_MM") | WriteValues(shareOut, share, "U_PERCENT");
}

// The steepness does not change during the simulation, so the initial value is repeated for each
// day. A missing one counts as 0.
int FnSimDaySteep(CAttr*, CSubObj* combo) {
    CAttr* output = SizedOutput("SIM_DAY_STEEP", combo);
    if (!combo) return 0;
    return WriteEvery(output, ValueOr(GetParam("COMBO_INITIAL_STEEP", combo), 0, kPercentSlope, 0), kPercentSlope);
}

int FnSimDayChannelSteep(CAttr*, CSubObj* combo) {
    CAttr* output = SizedOutput("SIM_DAY_CHANNEL_STEEP", combo);
    if (!combo) return 0;
    return WriteEvery(output, ValueOr(GetParam("COMBO_INITIAL_CHANNEL_STEEP", combo), 0, kPercentSlope, 0),
                      kPercentSlope);
}

// The factor is 1 where the combination is marked as not well drained, else the current soil's own
// adjustment, or a catalog default if that cannot be had.
int FnComboTileDrainAdjustment(CAttr*, CSubObj* combo) {
    CAttr* output = SizedOutput("COMBO_TILE_DRAIN_DETACH_ADJUST", combo);
    if (!combo || !output) return 0;
    CAttr* drained = GetParamIfListed("COMBO_WELL_DRAINED", combo);
    // An explicit 0 is needed for the factor of 1. A missing or empty flag goes on to the soil.
    if (drained && drained->GetCount() > 0 && drained->GetInt(0, 0) == 0)
        return WriteValues(output, {1.0}, "U_FRACTION");
    CSubObj* soil = ComboPointed(combo, "COMBO_CURRENT_SOIL_PTR");
    if (!soil) {
        // Without a soil the detachment stays as it is rather than switched off.
        AppMessageBox("MB_COMBO_TILE_DRAIN_NO_SOIL", CSubObj::GetFilename(combo).c_str(), nullptr, MSG_ONCE_PER_ARGS, 0);
        return WriteValues(output, {CatalogDefaultOf("COMBO_TILE_DRAIN_DETACH_ADJUST", "U_FRACTION")}, "U_FRACTION");
    }
    // A soil without a value takes the default of the soil's parameter, which is a different entry
    // from the combination's default used above.
    const double adjust = ValueOr(GetParam("SOIL_TILE_ADJUST", soil), 0, "U_FRACTION",
                                  CatalogDefaultOf("SOIL_TILE_ADJUST", "U_FRACTION"));
    return WriteValues(output, {adjust}, "U_FRACTION");
}

// Adds up the way down from one combination to the next: each one below contributes its length
// plus its own length to the slope bottom, so that value has to be known first. Several below are
// averaged by the portion sent to them.
int FnSimDayLengthToSlopeBottom(CAttr*, CSubObj* combo) {
    CAttr* output = SizedOutput("COMBO_LENGTH_TO_SLOPE_BOTTOM", combo);
    if (!combo || !output) return 0;
    int result = 0;
    if (!ComboReadyOrNoValues(combo, {output}, result)) return result;
    CAttr* downhill = GetParam("COMBO_DOWNHILL_COMBO_PTR", combo);
    CAttr* portions = GetParam("COMBO_DOWNHILL_COMBO_PORTION", combo);
    double weighted = 0, weights = 0;
    for (int k = 0, n = downhill ? downhill->GetCount() : 0; k < n; ++k) {
        const double w = ValueOr(portions, k, "U_FRACTION", 0);
        CSubObj* below = downhill->GetObj(k);
        // The order of the tests matters: the object must be live before its type is asked, and
        // its parameters are read only after both.
        if (!(w > kZeroBelow) || !CSubObj::IsLive(below) || !CSubObj::IsType(below, "COMBO_OBJ")) continue;
        // A channel or external combination adds neither length nor weight, so it does not shorten
        // the average.
        if (GetParamStr("COMBO_TYPE", below, 0) != "COMBO_TYPE_HILLSLOPE") continue;
        // With 0.6 to a combination of 100 ft that has 50 ft below it, and 0.4 to one of 200 ft
        // with none, the sum is 0.6 x 150 + 0.4 x 200 = 170.
        weighted += w * (ValueOr(GetParam("COMBO_LENGTH", below), 0, "U_FOOT", 0) +
                         ValueOr(GetParam("COMBO_LENGTH_TO_SLOPE_BOTTOM", below), 0, "U_FOOT", 0));
        weights += w;
    }
    // Dividing by the weights actually counted makes up for the skipped ones: 0.6 to a hillslope
    // with 150 ft and 0.4 to a channel gives 90 / 0.6 = 150. With no hillslope below, the length
    // is 0.
    return WriteValues(output, {weights > 0 ? weighted / weights : 0.0}, "U_FOOT");
}

// Sets the sizes of two dimensions that FnComboSedBinVals and FnComboNativePartClass read. It
// stores no sediment values itself.
int FnComboNumSedClasses(CAttr*, CSubObj* combo) {
    CAttr* classes = FnOutput("COMBO_NUM_PART_CLASSES", combo);
    CAttr* bins = FnOutput("COMBO_NUM_SED_BINS", combo);
    if (!combo) return 0;
    CSubObj* control = ComboPointed(combo, "COMBO_SIM_CNTRL_PTR");
    CSubObj* masc = ComboPointed(control, "SIM_CNTRL_MASC_OBJ_PTR");
    CAttr* mascOn = masc ? GetParamIfListed("MASC_DO_CALC", masc) : nullptr;
    // The larger count needs the switch to be exactly 1. A missing object, a missing switch or
    // another value gives 5.
    const int native = mascOn && mascOn->GetCount() > 0 && mascOn->GetInt(0, 0) == 1 ? 7 : 5;
    const int binCount = control ? WholeOr(GetParamIfListed("SIM_CNTRL_NUM_SED_BINS", control), 0, nullptr, 0) : 0;
    int result = 0;
    // Both dimensions go through the same steps. A negative number of bins becomes 0 before it is
    // used as a size.
    for (auto [attr, size] : {std::pair<CAttr*, int>{classes, native}, {bins, std::max(0, binCount)}}) {
        if (!attr) continue;
        const int before = attr->GetSize();
        attr->SetDimSize(size);
        FnIndexFromOne(attr);
        // Only a new size is reported as a change; renumbering the index from one is not.
        result |= attr->GetSize() != before ? 1 : 0;
    }
    return result;
}

int FnComboSedBinVals(CAttr*, CSubObj* combo) {
    CAttr* diameterOut = SizedOutput("COMBO_SED_BIN_DIA", combo);
    CAttr* velocityOut = SizedOutput("COMBO_SED_BIN_FALL_VEL", combo);
    CAttr* gravityOut = SizedOutput("COMBO_SED_BIN_SPEC_GRAV", combo);
    if (!combo) return 0;
    const int n = GetParamIfListed("COMBO_NUM_SED_BINS", combo) ? GetParamSize("COMBO_NUM_SED_BINS", combo) : 0;
    // Without bins there is nothing to fill, and the outputs are left as they are.
    if (n <= 0) return 0;
    std::vector<double> diameters(n), velocities(n), gravities(n);
    for (int i = 0; i < n; ++i) {
        // A bin's values depend on its position and on the number of bins, so they are all worked
        // out again when the number changes.
        const SedBin bin = SedBinLadder(i, n);
        diameters[i] = bin.diameter;
        velocities[i] = bin.fallVelocity;
        gravities[i] = bin.gravity;
    }
    return WriteValues(gravityOut, gravities, nullptr) | WriteValues(diameterOut, diameters, "U_MM") |
           WriteValues(velocityOut, velocities, "U_FT_P_SEC");
}

int FnComboNativePartClass(CAttr*, CSubObj* combo) {
    // The position in this table is also the index into the result of NativeClassesOf, so the two
    // orders must agree. A swapped pair would store one property under another's name and unit.
    static constexpr std::pair<const char*, const char*> kOutputs[kNativeClassOutputs] = {
        {"COMBO_NATIVE_PART_CLASS_MASS_FRAC", "U_FRACTION"}, {"COMBO_NATIVE_PART_CLASS_FALL_VEL", "U_FT_P_SEC"},
        {"COMBO_NATIVE_PART_CLASS_SPECIFIC_GRAV", nullptr},  {"COMBO_NATIVE_PART_CLASS_DIAMETER", "U_MM"},
        {"COMBO_NATIVE_PART_CLASS_CLAY_FRAC", "U_FRACTION"}, {"COMBO_NATIVE_PART_CLASS_SILT_FRAC", "U_FRACTION"},
        {"COMBO_NATIVE_PART_CLASS_SAND_FRAC", "U_FRACTION"}, {"COMBO_NATIVE_PART_CLASS_OM_FRAC", "U_FRACTION"},
    };
    if (!combo) return 0;
    std::vector<CAttr*> outputs;
    for (const auto& output : kOutputs) outputs.push_back(SizedOutput(output.first, combo));
    const int n = GetParamIfListed("COMBO_NUM_PART_CLASSES", combo) ? GetParamSize("COMBO_NUM_PART_CLASSES", combo) : 0;
    // Until the classes are counted there is nothing to write; their resize runs this again.
    if (n < kSedClassCount) return 0;
    // The texture comes from the current soil, and n asks for as many classes as the dimension
    // has, 5 or 7 as FnComboNumSedClasses sets it.
    const std::vector<CFloatArray> classes = NativeClassesOf(SoilTextureOf(ComboPointed(combo, "COMBO_CURRENT_SOIL_PTR")), n);
    int result = 0;
    for (int k = 0; k < kNativeClassOutputs; ++k) {
        std::vector<double> values(n);
        // A NaN or infinity is stored as the no value for that class alone, and no message is
        // shown.
        for (int i = 0; i < n; ++i) values[i] = std::isfinite(classes[k][i]) ? classes[k][i] : kNoValueFloat;
        result |= WriteValues(outputs[k], values, kOutputs[k].second);
    }
    return result;
}

ORVIX_REGISTER_FN(FnComboDayInSim);
ORVIX_REGISTER_FN(FnSimDayEICombo);
ORVIX_REGISTER_FN(FnSimDayErosivityCombo);
ORVIX_REGISTER_FN(FnManDayRillExp);
ORVIX_REGISTER_FN(FnSimDaySlopeLengthExpon);
ORVIX_REGISTER_FN(FnSimDayLSVals);
ORVIX_REGISTER_FN(FnManDayOpDepth);
ORVIX_REGISTER_FN(FnSimDaySteep);
ORVIX_REGISTER_FN(FnSimDayChannelSteep);
ORVIX_REGISTER_FN(FnComboTileDrainAdjustment);
ORVIX_REGISTER_FN(FnSimDayLengthToSlopeBottom);
ORVIX_REGISTER_FN(FnComboNumSedClasses);
ORVIX_REGISTER_FN(FnComboSedBinVals);
ORVIX_REGISTER_FN(FnComboNativePartClass);
