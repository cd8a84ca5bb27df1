// The daily soil movement of a combination: the sediment arriving from the combinations uphill,
// moved through the combination as one segment of a hillslope by the sediment path solver, or
// through its channel or impoundment, or passed through an external combination; the day's
// loads, delivery, path results and the bins leaving it, each output stored in one write.
#include "science/erosion/combo_soil_move.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn_registry.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"
#include "science/common/constants.h"
#include "science/common/day_columns.h"
#include "science/common/layer_controls.h"
#include "science/common/model_coeffs.h"
#include "science/common/outputs.h"
#include "science/common/particles.h"
#include "science/common/seg_day_helpers.h"
#include "science/common/seg_state.h"
#include "science/common/values.h"
#include "science/erosion/sed_path.h"
#include "science/simulation/combo_links.h"
#include "science/simulation/sim_cells.h"

namespace {

// Pounds per square foot in one ton per acre: 2000 / 43560 = about 0.0459. Multiplying by it turns
// tons per acre into pounds per square foot, and dividing goes back, so 100 lb over 1000 ft2 is
// 100 / (1000 x 0.0459) = about 2.18 tons per acre.
constexpr double kLbPerFt2PerTonPerAcre = 2000.0 / 43560.0;
constexpr const char* kLoadUnit = "U_POUND_P_FT";
/// The steepness (percent) of a channel that is not an open channel.
constexpr double kOtherChannelSteepness = 10;

/// The day outputs, each with the unit its values are kept in.
enum DayOut {
    // The order here is that of kDayOuts, since one index picks both the name and unit there and
    // the column in ComboRun::out. A new output needs its row at the same place in the table; a
    // missing row still compiles and leaves a null name at the end.
    kLoadTop,
    kLoadBottom,
    kNetDepos,
    kSdr,
    kSedLoad,
    kDelPerArea,
    kMassRatio,
    kDetachRateNet,
    kErodingFraction,
    kDeposLength,
    kProduction,
    kPotential,
    kWeightedDepos,
    kDeposition,
    kSmallAggDia,
    kLargeAggDia,
    kDayOutCount
};
// A parameter name paired with the unit used to read or write it; outputs, daily inputs and native
// classes share this shape.
struct OutSpec {
    const char* name;
    const char* unit;
};
constexpr OutSpec kDayOuts[kDayOutCount] = {
    {"SIM_DAY_DESIGN_STORM_SED_LOAD_TOP", kLoadUnit},
    {"SIM_DAY_DESIGN_STORM_SED_LOAD_BOTTOM", kLoadUnit},
    {"SIM_DAY_DESIGN_STORM_NET_DEPOS", kLoadUnit},
    {"SIM_DAY_SDR", "U_FRACTION"},
    {"SIM_DAY_SED_LOAD_BOTTOM", kLoadUnit},
    {"SIM_DAY_SED_DEL_PER_AREA", "U_TON_P_AC"},
    {"SIM_DAY_SED_MASS_RATIO", nullptr},
    {"SIM_DAY_DESIGN_STORM_DETACHMENT_RATE_NET", "U_LB_P_FT2"},
    {"SIM_DAY_ERODING_FRACTION", nullptr},
    {"SIM_DAY_DEPOS_LENGTH_IN_CELL", "U_FOOT"},
    {"SIM_DAY_TOTAL_POTENTIAL_PRODUCTION", kLoadUnit},
    {"SIM_DAY_DESIGN_STORM_SED_POTENTIAL", kLoadUnit},
    {"SIM_DAY_DESIGN_STORM_POSITION_WT_DEPOS", kLoadUnit},
    {"SIM_DAY_DEPOSITION", "U_TON_P_AC"},
    {"SIM_DAY_SED_SA_DIA", "U_MM"},
    {"SIM_DAY_SED_LA_DIA", "U_MM"},
};
/// The bin outputs (day by bin): the mass leaving and its clay, silt, sand and organic matter.
constexpr const char* kBinOuts[5] = {"SIM_DAY_SED_BIN_MASS", "SIM_DAY_SED_BIN_ORIG_CLAY", "SIM_DAY_SED_BIN_ORIG_SILT",
                                     "SIM_DAY_SED_BIN_ORIG_SAND", "SIM_DAY_SED_BIN_ORIG_OM"};

/// The daily inputs, each with the unit it is read in (null: the catalog unit).
enum Series {
    // The order must match kSeries row for row, because ReadInputs fills ComboRun::series by this
    // index and the day steps read it back by the same one.
    kErosivity,
    kSteep,
    kDischargeTop,
    kDischargeBottom,
    kArea,
    kDetach,
    kTcTop,
    kTcBottom,
    kTcUnitPlot,
    kRainfallExcess,
    kDtcdx,
    kRateAvg,
    kRatePoint,
    kRateUnitPlot,
    kRateInterrill,
    kStripWidth,
    kLengthExpon,
    kChannelSteep,
    kSeriesCount
};
constexpr OutSpec kSeries[kSeriesCount] = {
    {"SIM_DAY_EROSIVITY_COMBO", "U_ENGLISH_EROS_STORM"},
    {"SIM_DAY_STEEP", "U_PERCENT_SLOPE"},
    {"SIM_DAY_DESIGN_STORM_DISCHARGE_TOP", nullptr},
    {"SIM_DAY_DESIGN_STORM_DISCHARGE_BOTTOM", nullptr},
    {"SIM_DAY_AREA_TO_BOTTOM", "U_FT2"},
    {"SIM_DAY_DETACH", "U_TON_P_AC"},
    {"SIM_DAY_DESIGN_STORM_TRANSPORT_TOP", nullptr},
    {"SIM_DAY_DESIGN_STORM_TRANSPORT_BOTTOM", nullptr},
    {"SIM_DAY_DESIGN_STORM_TRANSPORT_UNIT_PLOT", nullptr},
    {"SIM_DAY_DESIGN_STORM_RAINFALL_EXCESS", nullptr},
    {"SIM_DAY_DESIGN_STORM_DTCDX", nullptr},
    {"SIM_DAY_DESIGN_STORM_DETACH_RATE_AVG", kLoadUnit},
    {"SIM_DAY_DESIGN_STORM_POINT_DETACH_RATE_BOTTOM", kLoadUnit},
    {"SIM_DAY_DESIGN_STORM_UNIT_PLOT_DETACHMENT_RATE_AVG", kLoadUnit},
    {"SIM_DAY_DESIGN_STORM_INTERRILL_RATE", kLoadUnit},
    {"SIM_DAY_STRIP_ADD_WIDTH", "U_FOOT"},
    {"SIM_DAY_SLOPE_LENGTH_EXPON", nullptr},
    {"SIM_DAY_CHANNEL_STEEP", "U_PERCENT_SLOPE"},
};

/// The native classes: mass fraction, the four make-ups, fall velocity and diameter.
constexpr OutSpec kNatives[7] = {
    {"COMBO_NATIVE_PART_CLASS_MASS_FRAC", "U_FRACTION"}, {"COMBO_NATIVE_PART_CLASS_CLAY_FRAC", "U_FRACTION"},
    {"COMBO_NATIVE_PART_CLASS_SILT_FRAC", "U_FRACTION"}, {"COMBO_NATIVE_PART_CLASS_SAND_FRAC", "U_FRACTION"},
    {"COMBO_NATIVE_PART_CLASS_OM_FRAC", "U_FRACTION"},   {"COMBO_NATIVE_PART_CLASS_FALL_VEL", "U_FT_P_SEC"},
    {"COMBO_NATIVE_PART_CLASS_DIAMETER", "U_MM"},
};

// The position in this list is the index in the path state's detachPortion, so the order is part
// of the contract with the solver.
constexpr const char* kPortions[4] = {"COMBO_DETACH_INTERRILL_PORTION", "COMBO_DETACH_RILL_PORTION",
                                      "COMBO_DETACH_UNIT_PLOT_INTERRILL_PORTION",
                                      "COMBO_DETACH_UNIT_PLOT_RILL_PORTION"};
// Position k goes to mascTopLayer[k] of the path state: five fractions of free and variable
// classes, two more fractions, then the two diameters. Reordering would hand the solver the wrong
// column.
constexpr const char* kMascTopLayer[9] = {
    "MAN_DAY_MASC_TOP_LAYER_FREE_CLAY_FRAC", "MAN_DAY_MASC_TOP_LAYER_FREE_SILT_FRAC",
    "MAN_DAY_MASC_TOP_LAYER_FREE_SAND_FRAC", "MAN_DAY_MASC_TOP_LAYER_VARLEN_SA_FRAC",
    "MAN_DAY_MASC_TOP_LAYER_VARLEN_LA_FRAC", "MAN_DAY_MASC_TOP_LAYER_FREE_SA_FRAC",
    "MAN_DAY_MASC_TOP_LAYER_EXCESS_LA_FRAC", "MAN_DAY_MASC_TOP_LAYER_NEW_FREE_SA_DIA",
    "MAN_DAY_MASC_TOP_LAYER_NEW_EXCESS_LA_DIA"};

/// The parameters taken from the combinations uphill: the five bin outputs, then these.
constexpr const char* kIncomingStormLoad = "SIM_DAY_DESIGN_STORM_SED_LOAD_BOTTOM";
// This name and the next are also outputs in kDayOuts: what a combination stores for itself is
// what the one downhill of it sums as arriving. Renaming one side alone would break the chain down
// the hillslope.
constexpr const char* kIncomingSedLoad = "SIM_DAY_SED_LOAD_BOTTOM";
constexpr const char* kIncomingProduction = "SIM_DAY_TOTAL_POTENTIAL_PRODUCTION";

enum ComboKind { kHillslope, kChannel, kExternal, kOther };

// The match is exact and case-sensitive. An empty or unlisted type becomes kOther, which reads
// just the four common daily inputs and gets a bottom storm load of 0.
ComboKind KindOf(const std::string& type) {
    if (type == "COMBO_TYPE_HILLSLOPE") return kHillslope;
    if (type == "COMBO_TYPE_CHANNEL") return kChannel;
    if (type == "COMBO_TYPE_EXTERNAL") return kExternal;
    return kOther;
}

/// What one run reads once and the buffers it writes.
struct ComboRun {
    CSubObj* combo = nullptr;
    ComboKind kind = kOther;
    int days = 0, bins = 0, classes = 0;
    double length = 0, width = 0;
    // Each column has exactly days values: an input the type does not use is filled with 0 and a
    // missing value is turned into 0, so the day steps can index any column without a check.
    std::vector<double> series[kSeriesCount];
    std::vector<bool> detachUnknown;  ///< by day: a hillslope's detachment without a value
    std::vector<double> natives[7];
    // Set for hillslopes alone and null for the other types; read by management day, not by
    // simulation day.
    CAttr* transportFactor = nullptr;  ///< MAN_DAY_TRANSPORT_FACTOR, by management day
    CAttr* daySoil = nullptr;          ///< MAN_DAY_SOIL_PTR, by management day
    std::string channelType;
    double trapEfficiency = 0;  ///< percent
    bool addedStripWidth = true;
    std::vector<double> out[kDayOutCount];  ///< days values each
    // The days of one bin lie together. With 365 days, day 10 of bin 2 is at 10 + 2 x 365 = 740.
    std::vector<double> binOut[5];          ///< at d + j x days
    CIncomingInfoPtrArray incoming;

    /// The sum over the uphill combinations at (d, row); nothing when none gives a value.
    double Incoming(const char* name, int d, int row = 0) {
        // The row is the bin for the bin outputs and 0 for plain day values. The test for a
        // positive value turns a negative sum, and also a NaN, into 0, so no negative load enters
        // the path.
        const double value = ComboIncomingValue("SUM", incoming, "SIM", combo, name, d, row, kLoadUnit);
        return value > 0 ? value : 0;
    }
};

/// The members of the path state that hold for the whole run.
void SetUpState(ComboRun& run, CSegStuff& state) {
    CSubObj* combo = run.combo;
    state.approach = "SLOPE_APPROACH_BY_CELL";
    state.owner = combo;
    state.dayCount = run.days;
    state.segmentCount = 1;
    state.classCount = run.classes;
    // The class arrays must have their size before the first day, because MoveDay copies the
    // native classes straight into their buffers without resizing them.
    for (CFloatArray* array : {&state.classDetachedFraction, &state.classDiameter, &state.classFallVelocity,
                               &state.classClay, &state.classSilt, &state.classSand, &state.classOrganic})
        array->SetSize(run.classes);
    state.pathKind = "SED_CALC_PATH_COMBO";
    state.sedimentApproach = "SEDIMENT_APPROACH_BY_BIN";
    state.weightExponent = 1.5;
    state.stripLimit = 0;
    state.depositionCoeff = ComboModelCoeff(combo, "ERV_COEFF_PHI_SUM_COEFF", nullptr);
    state.depositionSegments = ComboModelCoeffInt(combo, "ERV_COEFF_NUM_SLOPE_DEPOS_SEGS");
    run.addedStripWidth = ComboModelCoeffInt(combo, "ERV_COEFF_USE_ADDED_STRIP_WIDTH") != 0;
    CAttr* velocity = GetParamIfListed("COMBO_SED_BIN_FALL_VEL", combo);
    CAttr* diameter = GetParamIfListed("COMBO_SED_BIN_DIA", combo);
    for (int j = 0; j < run.bins; ++j) {
        state.binFallVelocity[j] = ValueAt(velocity, j, "U_FT_P_SEC", 0);
        state.binDiameter[j] = ValueAt(diameter, j, "U_MM", 0);
    }
    CSubObj* control = ObjectAt(GetParamIfListed("COMBO_SIM_CNTRL_PTR", combo), 0);
    // Three states: 1 or 0 as the control object says, and -1 without a control object. Only 0
    // skips the detachment portions below, so they are also looked up when there is no control
    // object.
    state.newSorting = control ? GetParamBool("SIM_CNTRL_USE_NEW_SED_ENRICHMENT", control, 0) : -1;
    if (state.newSorting != 0)
        for (int k = 0; k < 4; ++k) state.detachPortion[k] = GetParamIfListed(kPortions[k], combo);
    CSubObj* masc = control ? ObjectAt(GetParamIfListed("SIM_CNTRL_MASC_OBJ_PTR", control), 0) : nullptr;
    // Only the value 1 fetches the top layer columns here and, in MoveDay, makes the day's
    // aggregate diameters be computed; with 0 or -1 those two outputs are 0 on a moved day.
    state.masc = masc ? GetParamBool("MASC_DO_CALC", masc, 0) : -1;
    if (state.masc == 1)
        for (int k = 0; k < 9; ++k) state.mascTopLayer[k] = GetParamIfListed(kMascTopLayer[k], combo);
    // The geometry: the combination is the segment from x_t to x_b of a path X long.
    const double toBottom = ValueAt(GetParamIfListed("COMBO_LENGTH_TO_BOTTOM", combo), 0, "U_FOOT", 0);
    const double toSlopeBottom = ValueAt(GetParamIfListed("COMBO_LENGTH_TO_SLOPE_BOTTOM", combo), 0, "U_FOOT", 0);
    // With a length of 50 ft, 120 ft to its bottom and 80 ft on to the foot of the slope, the
    // segment runs from 70 to 120 on a path 200 ft long, and its index is 1. With 50 ft to its
    // bottom the top is 0 and the index is 0.
    state.bottom = toBottom;
    state.top = toBottom - run.length;
    state.sectionBottom = state.slopeLength = toSlopeBottom + toBottom;
    // A combination at the top of its hillslope is its path's first segment.
    state.segment = state.top >= kZeroBelow ? 1 : 0;
}

/// Reads what the run needs of the combination by its type.
void ReadInputs(ComboRun& run) {
    CSubObj* combo = run.combo;
    // The three counts come first because they set the size of the columns read below and, in the
    // caller, of the outputs and the path state.
    run.days = GetParamSize("COMBO_DAY_IN_SIM", combo);
    run.bins = GetParamSize("COMBO_NUM_SED_BINS", combo);
    run.classes = GetParamSize("COMBO_NUM_PART_CLASSES", combo);
    run.length = ValueAt(GetParamIfListed("COMBO_LENGTH", combo), 0, "U_FOOT", 0);
    run.width = ValueAt(GetParamIfListed("COMBO_INITIAL_WIDTH", combo), 0, "U_FOOT", 0);
    GetParamIfListed("SIM_DAY_EROSION_LENGTH_TO_TOP", combo);
    GetParamIfListed("SIM_DAY_EROSION_LENGTH_TO_BOTTOM", combo);
    const bool hillslope = run.kind == kHillslope, channel = run.kind == kChannel;
    for (int k = 0; k < kSeriesCount; ++k) {
        // These four are read for every type. Hillslopes add the rest except the channel
        // steepness, and channels add the two steepnesses.
        const bool common = k == kErosivity || k == kDischargeTop || k == kDischargeBottom || k == kArea;
        const bool wanted = common || (k == kSteep && (hillslope || channel)) || (k == kChannelSteep && channel) ||
                            (hillslope && k != kChannelSteep);
        run.series[k] = wanted ? DayColumn(GetParamIfListed(kSeries[k].name, combo), 0, run.days, kSeries[k].unit)
                               : std::vector<double>(run.days, 0.0);
        // The missing detachments have to be noted before the next loop overwrites them with 0;
        // afterwards an unknown value could not be told from a true 0. The list stays empty for
        // the other types, which is why the caller checks its size.
        if (k == kDetach && hillslope)
            for (double v : run.series[k]) run.detachUnknown.push_back(v == kNoValueFloat);
        for (double& v : run.series[k])
            if (v == kNoValueFloat) v = 0;  // a day without a value moves nothing
    }
    // Types other than hillslope and channel pass no attribute here, and MoveDay does not copy
    // their native classes into the state.
    for (int k = 0; k < 7; ++k) {
        CAttr* attr = hillslope || channel ? GetParamIfListed(kNatives[k].name, combo) : nullptr;
        run.natives[k].assign(run.classes, 0.0);
        for (int i = 0; i < run.classes; ++i) run.natives[k][i] = ValueAt(attr, i, kNatives[k].unit, 0);
    }
    if (hillslope) {
        GetParamIfListed("COMBO_INITIAL_ROW_GRADE", combo);
        run.transportFactor = GetParamIfListed("MAN_DAY_TRANSPORT_FACTOR", combo);
        run.daySoil = GetParamIfListed("MAN_DAY_SOIL_PTR", combo);
    }
    if (channel) {
        run.channelType = GetParamStr("COMBO_CHANNEL_TYPE", combo, 0);
        run.trapEfficiency = ValueAt(GetParamIfListed("COMBO_INITIAL_TRAP_EFFICIENCY", combo), 0, "U_PERCENT", 0);
    }
}

/// The day's hillslope inputs into the state: hydraulics, rates per foot, factors and soil.
void FillHillslopeDay(ComboRun& run, CSegStuff& state, int d) {
    const auto in = [&](Series k) { return run.series[k][d]; };
    // The management day that belongs to simulation day d. A negative index is raised to 0 where
    // it is used below, so such a day takes the first management day's transport factor and soil.
    const int manDay = ComboManDayIndex(run.combo, d);
    state.addedStripWidth = run.addedStripWidth ? in(kStripWidth) : 0;
    // The state is shared by the days of the run, so this is put back to 0 before each one.
    state.wedgeMass = 0;
    state.transportTop = in(kTcTop);
    state.transportBottom = in(kTcBottom);
    state.transportUnitPlot = in(kTcUnitPlot);
    state.dischargeGradient = state.rainfallExcess = in(kRainfallExcess);
    state.transportGradient = in(kDtcdx);
    // The rates are read as pounds per foot of width for the entire segment, while the solver gets
    // them per foot of length as well: 30 lb/ft over 150 ft becomes 0.2 lb/ft2. A length of
    // practically 0 gives rates of 0 instead of a division by zero.
    const double perLength = run.length > kZeroBelow ? 1 / run.length : 0;
    state.detachRate = in(kRateAvg) * perLength;
    state.pointDetachRate = in(kRatePoint) * perLength;
    state.unitPlotDetachRate = in(kRateUnitPlot) * perLength;
    state.interrillDetachRate = in(kRateInterrill) * perLength;
    state.slopeLengthExpon = in(kLengthExpon);
    state.transportFactor = ValueOr(run.transportFactor, std::max(0, manDay), nullptr, 0);
    // The day's soil goes into the path state only: the combination's soil is its cell's.
    state.soil = ObjectAt(run.daySoil, std::max(0, manDay));
}

/// The bins and their make-up arriving from uphill on day d.
void IncomingBins(ComboRun& run, CSegStuff& state, int d) {
    // The order follows kBinOuts from its second entry on: clay, silt, sand, organic matter.
    // MoveDay later stores these same arrays as the bins leaving, so an external combination gives
    // out the bins it received.
    CFloatArray* sums[4] = {&state.binClay, &state.binSilt, &state.binSand, &state.binOrganic};
    for (int j = 0; j < run.bins; ++j) {
        const double mass = run.Incoming(kBinOuts[0], d, j);
        state.binLoad[j] = mass;
        // A bin without mass gets no make-up, whatever the uphill values say, so its parts cannot
        // exceed its mass of 0.
        for (int p = 0; p < 4; ++p) (*sums[p])[j] = mass > kZeroBelow ? run.Incoming(kBinOuts[p + 1], d, j) : 0;
    }
}

/// One day with erosivity.
void MoveDay(ComboRun& run, CSegStuff& state, int d) {
    const auto in = [&](Series k) { return run.series[k][d]; };
    auto out = [&](DayOut k) -> double& { return run.out[k][d]; };
    // The sign of the slope is dropped, so an uphill grade counts as equally steep; the state
    // takes only the size.
    if (run.kind == kHillslope || run.kind == kChannel) state.steepness = std::fabs(in(kSteep));
    state.dischargeTop = in(kDischargeTop);
    state.dischargeBottom = in(kDischargeBottom);
    if (run.kind == kHillslope) FillHillslopeDay(run, state, d);
    const double loadIn = run.Incoming(kIncomingStormLoad, d);
    state.loadIn = loadIn;
    IncomingBins(run, state, d);
    if (run.kind == kHillslope || run.kind == kChannel) {
        // The index is the row in kNatives, where fall velocity (5) comes before diameter (6). The
        // copy is made afresh for each moved day, so changes left in the state's class arrays do
        // not carry over to the next.
        auto copy = [&](CFloatArray& to, int k) { std::copy_n(run.natives[k].data(), run.classes, to.GetData()); };
        copy(state.classDetachedFraction, 0);
        copy(state.classClay, 1);
        copy(state.classSilt, 2);
        copy(state.classSand, 3);
        copy(state.classOrganic, 4);
        copy(state.classFallVelocity, 5);
        copy(state.classDiameter, 6);
    }
    // Two loads run side by side. The storm load (loadIn) is routed through the segment and yields
    // the delivery ratio; this one is the day's own sediment, to which that ratio is applied
    // further down.
    double sedLoad = run.Incoming(kIncomingSedLoad, d);
    double ratio = 1, loadOut = 0;
    switch (run.kind) {
    case kHillslope: {
        const double production = run.Incoming(kIncomingProduction, d);
        const bool nothingIn = loadIn < kZeroBelow;
        // Starting values for the solver, set again each day so that yesterday's results are not
        // read as today's. The three calls below go in order: classes, bin fall velocities, then
        // the path itself, whose results are read from the state only afterwards.
        state.erodingFraction = 1;
        state.weightedDeposition = 0;
        SedApproachCopy(state, 0, state.classFallVelocity, state.classDiameter);
        SedBinFallVelocities(state, nothingIn);
        SedCalcPathSetup(state, nothingIn ? 0 : 1, 0);
        out(kErodingFraction) = state.erodingFraction;
        out(kDeposLength) = state.depositionLength;
        out(kPotential) = state.crudeLoad;
        loadOut = state.loadOut;
        // The share of the potential load that leaves: 50 out of 200 gives 0.25. With practically
        // no potential load the ratio is 1, which avoids dividing by zero.
        ratio = state.crudeLoad > kZeroBelow ? loadOut / state.crudeLoad : 1;
        // The uphill production is added to this segment's detachment, so the output is a running
        // total that the next combination downhill reads in turn.
        out(kProduction) = state.detachment + production;
        out(kDetachRateNet) = state.effectiveDetachRate;
        out(kWeightedDepos) = state.weightedDeposition;
        // The segment's own detachment joins the arriving load before the ratio is applied: 5 tons
        // per acre on 100 ft by 1 ft add 5 x 100 x 1 x 0.0459 = about 23.
        sedLoad += in(kDetach) * run.length * run.width * kLbPerFt2PerTonPerAcre;
        break;
    }
    case kChannel: {
        // Only the open channel type uses its daily steepness; any other channel type takes the
        // fixed 10 percent.
        const double steepness =
            run.channelType == "CELL_CHANNEL_TYPE_CHANNEL" ? in(kChannelSteep) : kOtherChannelSteepness;
        ratio = ComboChannelDelivery(steepness, run.trapEfficiency, state, run.channelType, in(kDischargeBottom),
                                     loadIn * kLbPerFt2PerTonPerAcre);
        loadOut = ratio * loadIn;
        break;
    }
    // The storm load passes unchanged and the ratio keeps its starting value of 1, so the day's
    // sediment load passes whole too.
    case kExternal:
        loadOut = loadIn;
        break;
    case kOther:
        break;
    }
    // The ratio works on the arriving and the own sediment together: (40 + 23) x 0.25 = 15.75.
    const double delivered = sedLoad * ratio;
    const double area = in(kArea);
    out(kSdr) = ratio;
    out(kLoadTop) = loadIn;
    out(kLoadBottom) = loadOut;
    out(kSedLoad) = delivered;
    out(kDelPerArea) = area > kZeroBelow ? delivered / (area * kLbPerFt2PerTonPerAcre) : 0;
    // The day's sediment for each unit of storm load leaving, or 0 when practically no storm load
    // leaves.
    out(kMassRatio) = loadOut > kZeroBelow ? delivered / loadOut : 0;
    const CFloatArray* parts[5] = {&state.binLoad, &state.binClay, &state.binSilt, &state.binSand, &state.binOrganic};
    for (int p = 0; p < 5; ++p)
        for (int j = 0; j < run.bins; ++j) run.binOut[p][static_cast<size_t>(d) + static_cast<size_t>(j) * run.days] = (*parts[p])[j];
    double small = 0, large = 0;
    if (state.masc == 1) SedBinsWeightedMeans(state, small, large);
    out(kSmallAggDia) = small;
    out(kLargeAggDia) = large;
}

/// Each output's values written whole, a value that is not finite as the no value.
int StoreAll(ComboRun& run, CAttr* const* dayOuts, CAttr* const* binOuts) {
    bool notFinite = false;
    int result = 0;
    for (int k = 0; k < kDayOutCount; ++k) {
        // The call stands before the "or" on purpose: the other way round, one bad column would
        // short-circuit the test and leave later columns uncleaned. Columns whose output is null
        // are cleaned and counted for the message as well, but not written.
        notFinite = ReplaceNonFinite(run.out[k].data(), run.days) || notFinite;
        if (dayOuts[k]) result |= WriteValues(dayOuts[k], run.out[k], kDayOuts[k].unit);
    }
    for (int p = 0; p < 5; ++p) {
        notFinite = ReplaceNonFinite(run.binOut[p].data(), static_cast<int>(run.binOut[p].size())) || notFinite;
        if (binOuts[p]) result |= WriteValues(binOuts[p], run.binOut[p], kLoadUnit);
    }
    if (notFinite)
        AppMessageBox("MB_SOIL_MOVE_NOT_FINITE", CSubObj::GetFilename(run.combo).c_str(), nullptr, MSG_ONCE_PER_ARGS, 0);
    return result;
}

}  // namespace

// One run fills 16 day outputs and 5 bin outputs together, whichever of them was asked for; the
// trigger is not used.
int FnSimDaySoilMoveParameters(CAttr*, CSubObj* combo) {
    CAttr* dayOuts[kDayOutCount];
    for (int k = 0; k < kDayOutCount; ++k) dayOuts[k] = SizedOutput(kDayOuts[k].name);
    CAttr* binOuts[5];
    for (int p = 0; p < 5; ++p) binOuts[p] = SizedOutput(kBinOuts[p]);
    if (!combo) return 0;
    int result = 0;
    if (!SimObjReadyToCalc(combo, 0, 0)) {
        for (CAttr* output : dayOuts) result |= SimNotReadyStore(output) > 0;
        for (CAttr* output : binOuts) result |= SimNotReadyStore(output) > 0;
        SimNotReadyReport(combo);
        return result;
    }
    ComboRun run;
    run.combo = combo;
    // The type must be known before ReadInputs, which chooses by it what to read.
    run.kind = KindOf(GetParamStr("COMBO_TYPE", combo, 0));
    ReadInputs(run);
    const std::vector<std::string> names = {kBinOuts[0], kBinOuts[1],        kBinOuts[2],       kBinOuts[3],
                                            kBinOuts[4], kIncomingStormLoad, kIncomingSedLoad, kIncomingProduction};
    // When the uphill links cannot be set up the run ends here with 0, before any value is written
    // to the outputs.
    if (!IncomingInfoAddAll(names, combo, run.incoming, "COMBO_DAY_IN_SIM")) return 0;

    // Filling with 0 first is what gives the skipped days their values, since the loop below just
    // moves on from them.
    for (std::vector<double>& values : run.out) values.assign(run.days, 0.0);
    for (std::vector<double>& values : run.binOut) values.assign(static_cast<size_t>(run.days) * run.bins, 0.0);
    // One state serves the entire run, built after ReadInputs because it needs the number of bins.
    // SetUpState fills what holds for the run, and MoveDay renews the daily members.
    CSegStuff state(run.bins);
    SetUpState(run, state);
    for (int d = 0; d < run.days; ++d) {
        state.dayIndex = d;
        // A day without erosivity moves nothing: its outputs stay 0.
        if (!(run.series[kErosivity][d] > kZeroBelow)) continue;
        // This comes after the erosivity test, so a missing detachment on a day without erosivity
        // still gives 0 and not the no value.
        if (d < static_cast<int>(run.detachUnknown.size()) && run.detachUnknown[d]) {
            // An erosive day whose detachment has no value has no movement to give.
            for (std::vector<double>& values : run.out) values[d] = kNoValueFloat;
            for (std::vector<double>& values : run.binOut)
                for (int j = 0; j < run.bins; ++j) values[d + static_cast<size_t>(j) * run.days] = kNoValueFloat;
            continue;
        }
        MoveDay(run, state, d);
    }
    // Net deposition needs both final loads, so it is taken after the days are done: 80 in and 50
    // out give 30, while 50 in and 80 out give 0. Days marked with the no value are left alone, as
    // the subtraction would turn them into 0.
    for (int d = 0; d < run.days; ++d)
        if (run.out[kLoadTop][d] != kNoValueFloat)
            run.out[kNetDepos][d] = std::max(0.0, run.out[kLoadTop][d] - run.out[kLoadBottom][d]);
    return StoreAll(run, dayOuts, binOuts);
}

ORVIX_REGISTER_KEEPING_FN(FnSimDaySoilMoveParameters);
