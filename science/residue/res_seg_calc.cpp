// The daily residue calculation of a slope's segments. The slope's inputs are looked up once per
// run and the daily inputs of a segment read as whole columns; the day step fills plain
// buffers, and each output column of a segment is stored in one bulk write. The soil-carbon
// models and the bulk-density accounting are set up per segment from the slope's objects.
#include "science/residue/res_seg_calc.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <typeinfo>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/catalog/str_attr.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "science/residue/buried_effect.h"
#include "science/residue/res_day_step.h"
#include "science/residue/residue_records.h"
#include "science/residue/res_carbon.h"
#include "science/residue/res_masc.h"
#include "science/residue/soil_pools.h"
#include "science/simulation/sim_cells.h"
#include "science/slope/slope_cells.h"
#include "science/common/day_columns.h"
#include "science/slope/flow_paths.h"
#include "science/common/model_coeffs.h"
#include "science/common/seg_day_helpers.h"
#include "science/common/seg_state.h"
#include "science/common/layer_controls.h"
#include "science/vegetation/daily/veg_instance.h"
#include "science/common/values.h"
#include "science/residue/residue_state.h"
#include "science/common/constants.h"

namespace {

/// A change (percent) of an equilibrium value above this asks for another pass.
constexpr double kSettledChange = 5;
/// Counted passes above the settled change after which an unforced rotation stops.
constexpr int kUnforcedPasses = 4;

/// The daily outputs the driver writes itself, in the order they are offered for reuse after
/// the step's.
enum DriverOut {
    // The values index both m_driver and kDriverNames, so the two must change together.
    kDrvFullDepthHumus,
    kDrvRothcInert,
    kDrvRothcTotal,
    kDrvMascFirst,
    // Six MASC sums follow kDrvMascFirst, which makes nine columns in all.
    kDrvCount = kDrvMascFirst + 6
};
// In the order of DriverOut; the last six must also keep the order of the array in DriverMascSums,
// which fills them by position.
constexpr const char* kDriverNames[kDrvCount] = {
    "SEG_SIM_DAY_FULL_DEPTH_HUMUS",
    "SEG_SIM_DAY_ROTH_INERT_MASS",
    "SEG_SIM_DAY_ROTH_C_TOTAL_MASS",
    "SEG_SIM_DAY_MASC_ACCT_DEPTH_ESA_ELA_BIRTH",
    "SEG_SIM_DAY_MASC_ACCT_DEPTH_FREE_ESA_DESTRUCT",
    "SEG_SIM_DAY_MASC_ACCT_DEPTH_ELA_BIRTH",
    "SEG_SIM_DAY_MASC_ACCT_DEPTH_ELA_DEATH",
    "SEG_SIM_DAY_MASC_TILL_DEPTH_ELA_NET_DEATH",
    "SEG_SIM_DAY_MASC_ACCT_DEPTH_ELA_DESTRUCT",
};
constexpr const char* kDriverUnit = "U_POUND_P_AC";

/// The segment's initial values and the units the step reports them in.
constexpr const char* kInitNames[3] = {"SEG_INIT_SUB_BIOMASS_SUM", "SEG_INIT_FRAC_SURF_COVER",
                                       "SEG_INIT_TILL_DEPTH_BIOMASS_SUM"};
// Parallel to kInitNames and to the initValues array in Compute.
constexpr const char* kInitUnits[3] = {"U_LB_P_AC_P_IN", "U_FRACTION", "U_POUND_P_AC"};

/// The first per-position slot that sits at SIM_DAY_BY_SEG rows for every segment.
constexpr int kFirstBdLayerSlot = kLayerBdAdjBiomass;

// The attributes a run writes. An entry may be null, and the code that writes through it tests for
// that, so an absent output is simply not stored.
struct Outputs {
    CAttr* day[kOutCount] = {};
    CAttr* driver[kDrvCount] = {};
    CAttr* layer[kLayerCount] = {};
    CAttr* init[3] = {};
    CAttr* a3 = nullptr;
    CAttr* yearsToEquil = nullptr;
};

Outputs FindOutputs() {
    Outputs out;
    for (int slot = 0; slot < kOutCount; ++slot) out.day[slot] = SizedOutput(ResDayOutName(slot));
    for (int k = 0; k < kDrvCount; ++k) out.driver[k] = SizedOutput(kDriverNames[k]);
    for (int slot = 0; slot < kLayerCount; ++slot) out.layer[slot] = SizedOutput(ResLayerOutName(slot));
    for (int k = 0; k < 3; ++k) out.init[k] = SizedOutput(kInitNames[k]);
    out.a3 = SizedOutput("CQESTR_SEG_A3_VAL");
    out.yearsToEquil = SizedOutput("ROTH_C_ROTATION_YRS_TO_EQUIL");
    return out;
}


/// The inputs of a run, looked up once.
struct SlopeInputs {
    // The management inputs also supply the day count and, through segMan, the number of segments.
    SegManInputs man;
    CAttr* numLayers = nullptr;
    CAttr* segSoil = nullptr;
    CAttr* bySeg = nullptr;
    CAttr* limit[3] = {};
    CAttr* density = nullptr;
    CAttr* rootMass = nullptr;
    CAttr* standardRate = nullptr;
    CAttr* perennRate = nullptr;
    CAttr* liveNames = nullptr;
    CAttr* pools[kPoolTextCount] = {};
    CSubObj* climate = nullptr;
    std::vector<double> precipitation, et;
    // The soil-carbon models that are on (their objects), and the climate series they read.
    CSubObj* rothc = nullptr;
    CSubObj* cqestr = nullptr;
    std::vector<double> rothcDecompA, cqestrDegreeDays;
    // Stays 0 with CQESTR off, which leaves the equilibrium test without a minimum number of
    // passes.
    int cqestrMinPasses = 0;
    // The MASC and bulk-density controls, loaded once; the native diameters and the largest
    // management depth of the segments, read when MASC is on.
    CMASCControlsClass masc;
    CBDControlsClass bulkDensity;
    // Null unless the MASC switch is 1.
    CAttr* nativeDiameter = nullptr;
    CAttr* maxManDepth = nullptr;
    int days = 0;
    int segments = 0;
    std::string burialLevel;
    std::string introMethod, redistMethod;
    double depthBuried = 0, depthRoots = 0, etMultiplier = 1;
};


// Looks up the attributes, then the climate series, then the models, because the models that are
// on decide which further series and attributes are needed.
SlopeInputs ReadSlopeInputs(CSubObj* slope) {
    SlopeInputs in;
    in.man = SegManInputsRead(slope);
    // Without a segment management attribute the count is 0 and Run returns at once, before it
    // uses segMan.
    in.segments = in.man.segMan ? in.man.segMan->GetCount() : 0;
    in.days = in.man.days;
    CAttr* climate = GetParam("CLIMATE_PTR", slope);
    in.climate = climate && climate->GetCount() > 0 ? climate->GetObj(0) : nullptr;
    for (int k = 0; k < 3; ++k) in.limit[k] = GetParam(kResDecompLimitNames[k], slope);
    in.numLayers = GetParam("SEG_NUM_RES_LAYERS", slope);
    in.burialLevel = GetParamStr("SLOPE_RES_BURIAL_LEVEL", slope, 0);
    ResTillageMethods(slope, in.introMethod, in.redistMethod);
    // The soil tells segments apart for reuse, so it is read whatever the models.
    in.segSoil = GetParam("SEG_SOIL", slope);
    in.bySeg = GetParam("SIM_DAY_BY_SEG", slope);
    in.density = GetParam("SEG_SIM_DAY_DENSITY", slope);
    in.rootMass = GetParam("SEG_SIM_DAY_ROOTMASS", slope);
    in.standardRate = GetParam("SEG_SIM_DAY_STANDARD_VEG_BIOMASS_REMOVAL_RATE", slope);
    in.perennRate = GetParam("SEG_SIM_DAY_PERENN_VEG_BIOMASS_REMOVAL_RATE", slope);
    in.liveNames = GetParam("SEG_SIM_DAY_LIVE_VEG_NAMES", slope);
    const char* pools[kPoolTextCount] = {"SEG_SIM_DAY_RES_ADD_TO_STANDING", "SEG_SIM_DAY_RES_ADD_TO_FLAT",
                                         "SEG_SIM_DAY_RES_ADD_TO_ROOTMASS", "SEG_SIM_DAY_WOODY_ROOT_RES_ADD"};
    for (int k = 0; k < kPoolTextCount; ++k) in.pools[k] = GetParam(pools[k], slope);
    in.depthBuried = SlopeModelCoeff(slope, "ERV_COEFF_DEPTH_TO_SUM_BUR_RES", "U_INCH");
    in.depthRoots = SlopeModelCoeff(slope, "ERV_COEFF_DEPTH_TO_SUM_ROOTS", "U_INCH");
    in.etMultiplier = SlopeModelCoeff(slope, "ERV_COEFF_MOISTURE_BALANCE_ET_MULT", nullptr);
    in.precipitation = ResClimateYearSeries(in.climate, "DAILY_SNOW_ADJUSTED_PRECIP", "U_MM");
    in.et = ResClimateYearSeries(in.climate, "DAILY_BLANEY_CRIDDLE_ET", "U_MM");
    in.rothc = ResModelOn(slope, "SLOPE_ROTHC_OBJ_PTR", "ROTHC_DO_CALC");
    in.cqestr = ResModelOn(slope, "SLOPE_CQESTR_OBJ_PTR", "CQESTR_DO_CALC");
    in.masc.Load(slope);
    in.bulkDensity.Load(slope);
    if (in.masc.doCalc == 1) {
        in.nativeDiameter = GetParam("SED_NATIVE_DIAMETER", slope);
        in.maxManDepth = GetParam("SEG_MAX_MAN_DEPTH", slope);
    }
    if (in.rothc) in.rothcDecompA = ResClimateYearSeries(in.climate, "DAILY_ROTHC_DECOMP_A", nullptr);
    if (in.cqestr) {
        in.cqestrDegreeDays = ResClimateYearSeries(in.climate, "DAILY_CQESTR_DEGREE_DAYS", nullptr);
        // Sums the year's degree days, leaving out days without a value, since the no-value number
        // would swamp the sum.
        double year = 0;
        for (double value : in.cqestrDegreeDays)
            if (value != kNoValueFloat) year += value;
        in.cqestrMinPasses = CqestrMinPasses(year, in.days);
    }
    // Read only so that the calculation reruns when they change.
    for (const char* name : {"SLOPE_SIM_HAS_CHANGED", "MAN_PTR", "MAN_BASE_PTR", "SEG_SIM_DAY_CANOPY_COVER",
                             "SEG_INIT_ROOTMASS", "SEG_INIT_CANOPY_COVER",
                             "#RD:SLOPE_YIELD_INPUTS_PTR:YIELD_INPUTS_YIELD",
                             "#RD:SLOPE_YIELD_INPUTS_PTR:YIELD_INPUTS_MAN_STRING",
                             "#RD:SLOPE_YIELD_INPUTS_PTR:YIELD_INPUTS_DATE_STRING",
                             "#RD:SLOPE_RES_INPUTS_PTR:SLOPE_RES_INPUTS_MAN_STRING",
                             "#RD:SLOPE_RES_INPUTS_PTR:SLOPE_RES_INPUTS_NEW_MAN_STRING",
                             "#RD:SLOPE_RES_INPUTS_PTR:SLOPE_RES_INPUTS_DATE_STRING",
                             "#RD:SLOPE_RES_INPUTS_PTR:SLOPE_RES_INPUTS_RES_AMT"})
        GetParam(name, slope);
    return in;
}


/// One run over the segments.
class CSegmentRun {
public:
    // Keeps references to the inputs and outputs, so both must outlive the run.
    CSegmentRun(CSubObj* slope, const SlopeInputs& in, const Outputs& out) : m_slope(slope), m_in(in), m_out(out) {}

    /// Every segment; the OR of the stores, or -1 when a step fails.
    int Run();

private:
    bool Reuse(int s, CSubObj* management, bool rotation);
    void DriverMascSums(const CSegStateVars& state);
    int Compute(int s, int layer, CSubObj* management, bool rotation);
    void ReadDayInputs(int s, ResDayInputs& in);
    int Passes(CSegStateVars& state, CResiduePtrArray& residues, const ResDayInputs& in, ResDayOutputs& out,
               int layer, int start, int rotation, ResInitialValues& initial);
    void LayerBuffers(int s, int layers, ResDayOutputs& out);
    void WriteSegment(int s);
    /// Writes a column of the days; finite tells that every value is known to be finite.
    void WriteColumn(CAttr* attr, double* values, int column, int firstRow, const char* unit, const char* name, int s,
                     bool finite = false);
    int Store(CAttr* attr, int index, double value, const char* unit);
    /// The SIM_DAY_BY_SEG row of the segment's first day.
    int BySegRow(int s) const;

    CSubObj* m_slope;
    const SlopeInputs& m_in;
    const Outputs& m_out;
    // Bit 1 is set once any store or bulk write reports a change.
    int m_result = 0;
    // Buffers of the segment in hand: a run of the days per slot.
    std::vector<double> m_day, m_driver;
    std::vector<double> m_layers[kLayerCount];
    int m_layerCount = 0;  ///< positions per day in m_layers
    // Set by Passes and stored by Compute under the management layer, not the segment.
    int m_yearsToEquil = 0;  ///< of the segment in hand's rotation
    ResMascParams m_params;  ///< the MASC and bulk-density set-up of the segment in hand
    bool m_noValueLayers = false;  ///< whether m_layers holds the no-value columns of a reuse
    // Daily inputs of the segment in hand.
    std::vector<double> m_limits[3], m_density, m_rootMass, m_standardRate, m_perennRate;
    std::vector<unsigned char> m_live, m_poolDays[kPoolTextCount];
};

// Reads the segment's daily columns into the member buffers and hands the step bare pointers to
// them. The pointers hold only until the next segment is read, so the ResDayInputs must not be
// kept beyond its segment.
void CSegmentRun::ReadDayInputs(int s, ResDayInputs& in) {
    const int days = m_in.days;
    for (int k = 0; k < 3; ++k) m_limits[k] = DayColumn(m_in.limit[k], s, days, "U_FRACTION");
    m_density = DayColumn(m_in.density, s, days, "U_FRACTION");
    m_rootMass = DayColumn(m_in.rootMass, s, days, "U_POUND_P_AC");
    m_standardRate = DayColumn(m_in.standardRate, s, days, "U_LB_P_AC_DAY");
    m_perennRate = DayColumn(m_in.perennRate, s, days, "U_LB_P_AC_DAY");
    ResTextDays(m_in.liveNames, s, days, m_live);
    for (int k = 0; k < kPoolTextCount; ++k) {
        ResTextDays(m_in.pools[k], s, days, m_poolDays[k]);
        in.poolTextDays[k] = m_poolDays[k].data();
    }
    in.days = days;
    // The three limits are taken by position, so kResDecompLimitNames must stay in the order
    // overall, temperature, precipitation.
    in.decompLimit = m_limits[0].data();
    in.decompLimitTemp = m_limits[1].data();
    in.decompLimitPpt = m_limits[2].data();
    in.density = m_density.data();
    in.standardRemovalRate = m_standardRate.data();
    in.perennRemovalRate = m_perennRate.data();
    in.liveRootMass = m_rootMass.data();
    in.liveVegetation = m_live.data();
    in.precipitation = m_in.precipitation.data();
    in.et = m_in.et.data();
    for (int k = 0; k < kPoolTextCount; ++k) in.poolTexts[k] = m_in.pools[k];
    in.perennRemovalRateAttr = m_in.perennRate;
    // A null series stands for a model that is off.
    in.rothcDecompA = m_in.rothc ? m_in.rothcDecompA.data() : nullptr;
    in.cqestrDegreeDays = m_in.cqestr ? m_in.cqestrDegreeDays.data() : nullptr;
}

/// The per-position buffers: every slot for the first segment, the bulk-density slots (at
/// SIM_DAY_BY_SEG rows) for every segment; each column holds the days of one position.
void CSegmentRun::LayerBuffers(int s, int layers, ResDayOutputs& out) {
    const int days = m_in.days;
    // Widened to the widest output, so that positions beyond the segment's layers are written with
    // the fill value and do not keep old numbers. With 10 layers and an output 12 wide, the last
    // two columns stay at the fill.
    int columns = layers;
    for (CAttr* attr : m_out.layer)
        if (attr) columns = std::max(columns, attr->Dims().GetSize(1));
    m_layerCount = columns;
    const size_t size = static_cast<size_t>(days) * columns;
    for (int slot = 0; slot < kLayerCount; ++slot) {
        // An empty column tells the step and the rotation copy that this slot is not wanted for
        // the segment.
        out.layers[slot] = ResLayerColumn{};
        if (s > 0 && slot < kFirstBdLayerSlot) continue;
        // Zero for the first-segment slots and the no value for the bulk-density slots, which
        // therefore read as no value wherever the step writes nothing. Day d of position j sits at
        // j * days + d.
        m_layers[slot].assign(size, slot < kFirstBdLayerSlot ? 0 : kNoValueFloat);
        out.layers[slot] = ResLayerColumn{m_layers[slot].data(), days};
    }
}

// Runs the day step as often as the management needs. Without a rotation that is one written pass
// over all days. With one, unwritten passes over the cycle repeat until the equilibrium test is
// content, then one written pass follows and its days are copied over the rest of the simulation.
// Returns a negative value when the step fails.
int CSegmentRun::Passes(CSegStateVars& state, CResiduePtrArray& residues, const ResDayInputs& in,
                        ResDayOutputs& out, int layer, int start, int rotation, ResInitialValues& initial) {
    const int days = m_in.days;
    if (!rotation) {
        state.dayIndex = start;
        ++ResidueState::Get().lastStats.passes;
        const int result = SegSimDayResStep(state, residues, in, out, days, 1, 0, initial);
        DriverMascSums(state);
        return result;
    }
    // MASC takes part in the test only if its own equilibrium option is on as well.
    const bool mascEquil = state.mascDo && m_params.rotationEquil == 1;
    CResEquilibrium test(m_in.cqestrMinPasses, state.rothc != 0, mascEquil,
                         (state.rothc && state.rothcRotationEquil) || mascEquil);
    bool more = true;
    while (more) {
        // Only the day goes back to the start. The state and the residue records carry on from the
        // pass before, and this is what lets the pools approach equilibrium.
        state.dayIndex = start;
        ++ResidueState::Get().lastStats.passes;
        if (SegSimDayResStep(state, residues, in, out, rotation, 0, 1, initial) < 0) return -1;
        // Taken by index in LargestChange, so the order must match the value indexes of
        // CResEquilibrium. Models that are off still fill their places and are passed over there.
        const double values[CResEquilibrium::kValueCount] = {state.flatCover, state.resDay.buriedNormalSum,
                                                             state.flatMass, state.resDay.humPoolSum,
                                                             ResMascOrganicPercent(state)};
        more = test.AfterPass(values);
    }
    // Counted passes times the years in a cycle: 6 counted passes of a two-year rotation give 12.
    // It stays 0 unless RothC's rotation equilibrium is asked for.
    m_yearsToEquil = state.rothc && state.rothcRotationEquil ? test.Counted() * (rotation / kYearDays) : 0;
    // The key carries the layer and not the segment, because the message is about the management;
    // the text counts layers from one.
    if (test.Capped() && ResidueRunFirstNote("MB_RES_EQUIL_PASSES_CAPPED:" + std::to_string(layer)))
        AppMessageBox("MB_RES_EQUIL_PASSES_CAPPED", std::to_string(layer + 1).c_str(),
                      std::to_string(CResEquilibrium::kMaxPasses).c_str(), 0, 0);
    // The passes above wrote no days, so the cycle is run once more from the settled state, this
    // time with output.
    state.dayIndex = start;
    ++ResidueState::Get().lastStats.passes;
    if (SegSimDayResStep(state, residues, in, out, rotation, 1, 1, initial) < 0) return -1;
    // The written cycle goes over the later ones, for every column the segment has.
    DriverMascSums(state);
    // Must follow DriverMascSums, which brings the MASC columns into m_driver, so that they are
    // spread over the later cycles as well.
    for (int slot = 0; slot < kOutCount; ++slot) ResCopyRotation(&m_day[static_cast<size_t>(slot) * days], days, start, rotation);
    // Starts at the MASC columns because Compute derives the RothC ones afterwards for all days,
    // from day columns already copied here.
    for (int k = kDrvMascFirst; k < kDrvCount; ++k)
        ResCopyRotation(&m_driver[static_cast<size_t>(k) * days], days, start, rotation);
    for (int slot = 0; slot < kLayerCount; ++slot)
        if (out.layers[slot].data)
            for (int j = 0; j < m_layerCount; ++j)
                ResCopyRotation(out.layers[slot].data + static_cast<size_t>(j) * days, days, start, rotation);
    return 1;
}

// Computes one segment from scratch: builds its state and pool records, sets up the models, reads
// its days, runs the passes and writes the columns. The set-ups come before the passes because the
// step works on the flags and parameters they leave. Returns -1 when a pass fails.
int CSegmentRun::Compute(int s, int layer, CSubObj* management, bool rotation) {
    const int days = m_in.days;
    // Each computed segment starts from zero columns; they are sized at the first.
    m_day.assign(static_cast<size_t>(kOutCount) * days, 0);
    m_driver.assign(static_cast<size_t>(kDrvCount) * days, 0);

    // The cycle length in days; 0 means no rotation to Passes.
    int cycle = rotation ? WholeNumberAt(m_in.man.daysInMan, layer) : 0;
    // Without a cycle length there is nothing to repeat, so the segment is reported and then run
    // as a single pass.
    if (rotation && cycle < 1) {
        AppMessageBox("MB_VEG_NO_ROTATION_LENGTH", std::to_string(layer + 1).c_str(), nullptr, MSG_ONCE_PER_ARGS, 0);
        rotation = false;
    }
    // The merged management is looked up by layer, unlike the segment's own, and may be null; the
    // operation and vegetation attributes are then null too.
    if (!rotation && TextAt(m_in.man.rotationChoice, layer) == "NO_WITH_MERGE")
        management = m_in.man.mergeMan ? m_in.man.mergeMan->GetObj(layer) : nullptr;

    // The state keeps pointers to this instance and to records in the residue list, so the three
    // must live together until the passes are done.
    CVegInstance instance;
    CResiduePtrArray residues;
    CSegStateVars state;
    state.segment = s;
    state.manLayer = layer;
    state.owner = m_slope;
    state.climate = m_in.climate;
    state.management = management;
    state.vegInstance = &instance;
    state.soil = m_in.segSoil && s < m_in.segSoil->GetCount() ? m_in.segSoil->GetObj(s) : nullptr;
    state.depthToSumBuriedRes = m_in.depthBuried;
    state.depthToSumRoots = m_in.depthRoots;
    state.burialLevel = m_in.burialLevel;
    const int layers = WholeNumberAt(m_in.numLayers, s);
    // Positions 0 and 1 are above the ground, so a count below 3 leaves no soil layer and the
    // default is taken.
    state.layerCount = layers > 2 ? layers : kSegDefaultLayers;
    state.etMultiplier = m_in.etMultiplier;
    state.tillageIntroMethod = m_in.introMethod;
    state.tillageRedistMethod = m_in.redistMethod;
    state.rotation = rotation ? 1 : 0;
    state.dayCount = days;
    state.densityAttr = m_in.density;
    state.initDensityAttr = GetParamIfListed("SEG_INIT_DENSITY", m_slope);
    state.rootMassAttr = m_in.rootMass;
    // Comes before the pool records, because whether the RothC pools are added depends on
    // state.rothc, tested two lines on.
    if (m_in.rothc) ResRothcSetUp(state, m_in.rothc, state.soil);
    state.humusRecord = AddHumusPoolRecord(residues, state, "NORMAL");
    if (state.rothc) AddRothCPoolRecords(state, residues);
    if (m_in.cqestr) ResCqestrSetUp(state, residues, m_in.cqestr, state.soil, m_in.climate);
    // The parameters are a member, so they are cleared here; otherwise a segment could run with
    // coefficients of the one before.
    m_params = ResMascParams();
    ResMascSource source;
    source.soil = state.soil;
    if (m_in.masc.doCalc == 1) {
        source.smallDiameter = m_in.nativeDiameter ? ValueAt(m_in.nativeDiameter, m_in.nativeDiameter->FlatIndex(3, s), "U_MM", 0) : 0;
        source.largeDiameter = m_in.nativeDiameter ? ValueAt(m_in.nativeDiameter, m_in.nativeDiameter->FlatIndex(4, s), "U_MM", 0) : 0;
        source.maxManDepth = ValueAt(m_in.maxManDepth, s, nullptr, 0);
    }
    const bool masc = ResMascSetUp(state, residues, m_in.masc, source, m_params);
    // After the MASC set-up, because the source of the biomass weights depends on whether MASC is
    // on.
    const bool bulkDensity = ResBulkDensitySetUp(state, m_in.bulkDensity, state.soil, m_params);

    ResDayInputs in;
    ReadDayInputs(s, in);
    // A null pointer tells the day step that neither accounting is on.
    in.masc = masc || bulkDensity ? &m_params : nullptr;
    ResDayOutputs out;
    // The step writes straight into m_day, so the vector must not be resized until the segment is
    // written.
    for (int slot = 0; slot < kOutCount; ++slot) out.day[slot] = &m_day[static_cast<size_t>(slot) * days];
    LayerBuffers(s, state.layerCount, out);
    // The layer buffers now belong to this segment, so the next reuse has to refill them with the
    // no value.
    m_noValueLayers = false;
    CAttr* opDate = management ? GetParam("OP_DATE", management) : nullptr;
    in.opDate = opDate;
    in.opPtr = management ? GetParam("OP_PTR", management) : nullptr;
    in.vegPtr = management ? GetParam("VEG_PTR", management) : nullptr;

    ResInitialValues initial;
    int start = 0;
    if (rotation) {
        // A rotation starts on the first day of its cycle, as worked out from the first operation
        // and the year offset.
        start = LayerCycleStartDay(m_in.man.firstOpDay, m_in.man.yrsOffset, m_in.man.firstOpFirstMan, layer, days);
    } else {
        // Brings any start into 0 to days - 1: with 3650 days, a start of -10 becomes 3640.
        start = PositiveMod(WholeNumberAt(m_in.man.simDayStart, layer), days);
        // Before the management starts the soil is bare and settled.
        for (int d = 0; d < start; ++d) {
            // Only these three columns get a value for the days before the start; the others keep
            // the zeros they were assigned above.
            m_day[static_cast<size_t>(kOutSubBiomassEff) * days + d] = 0.8;
            m_day[static_cast<size_t>(kOutDensityEffect) * days + d] = 0.5;
            m_day[static_cast<size_t>(kOutPluNoMasc) * days + d] = 0.45;
        }
    }
    m_yearsToEquil = 0;
    // Fails before anything of this segment is stored, so its outputs are not left half written.
    if (Passes(state, residues, in, out, layer, start, rotation ? cycle : 0, initial) < 0) return -1;
    // The inert organic matter stays; the total adds the two pools.
    for (int d = 0; d < days; ++d) {
        // The same mass on each day, including days before the start.
        m_driver[static_cast<size_t>(kDrvRothcInert) * days + d] = state.rothcInertMass;
        // Reads the finished day columns, so it must follow the passes. An inert mass of 2000 with
        // pools of 300 and 100 gives 2400.
        m_driver[static_cast<size_t>(kDrvRothcTotal) * days + d] =
            state.rothc ? state.rothcInertMass + m_day[static_cast<size_t>(kOutRothcHum) * days + d] +
                              m_day[static_cast<size_t>(kOutRothcBio) * days + d]
                        : 0;
    }

    WriteSegment(s);
    const double initValues[3] = {initial.subBiomass, initial.flatCover, initial.buriedPlusRoots};
    // The initial values describe the start of a settled cycle, so without a rotation they are
    // stored as 0.
    for (int k = 0; k < 3; ++k) Store(m_out.init[k], s, rotation ? initValues[k] : 0, kInitUnits[k]);
    Store(m_out.a3, s, state.cqestrA3, nullptr);
    // One value per management layer; segments of the same layer store to the same place.
    if (rotation) Store(m_out.yearsToEquil, layer, m_yearsToEquil, nullptr);
    return 1;
}

// Uses the row given by SIM_DAY_BY_SEG if it is finite and not negative. If the attribute is
// absent or too narrow, or the row unusable, segments are taken to lie one after another: segment
// 2 with 3650 days starts at row 7300.
int CSegmentRun::BySegRow(int s) const {
    CAttr* bySeg = m_in.bySeg;
    if (!bySeg || s >= bySeg->Dims().GetSize(1) || bySeg->Dims().GetSize(0) < 1) return s * m_in.days;
    const double row = bySeg->GetFloat(0, s, kVariantInterval, nullptr);
    return std::isfinite(row) && row >= 0 ? static_cast<int>(row) : s * m_in.days;
}

// Stores one value and notes a change in the run's result. An absent attribute or an index outside
// it is passed over and returns 0.
int CSegmentRun::Store(CAttr* attr, int index, double value, const char* unit) {
    if (!attr || index < 0 || index >= attr->GetCount()) return 0;
    // A value that is not finite is stored as the no value and not passed on as it is.
    if (!std::isfinite(value)) value = kNoValueFloat;
    const int stored = attr->SetFloat(value, index, 0, kVariantInterval, unit);
    if (stored > 0) m_result |= 1;
    return stored;
}

// Cleans the column in place, then writes it in bulk only if the attribute does not already hold
// it, so an unchanged column does not count as a change in the result.
void CSegmentRun::WriteColumn(CAttr* attr, double* values, int column, int firstRow, const char* unit,
                              const char* name, int s, bool finite) {
    if (!attr) return;
    const int days = m_in.days;
    // The replacement comes first in the condition, so it happens whether or not a message is
    // still due. The key is the output's name, not the segment.
    if (!finite && ReplaceNonFinite(values, days) && ResidueRunFirstNote(std::string("MB_RES_VALUE_NOT_FINITE:") + name))
        AppMessageBox("MB_RES_VALUE_NOT_FINITE", std::to_string(s + 1).c_str(), name, 0, 0);
    ResidueState::Get().lastStats.values += days;
    // The comparison uses the same unit, column and first row as the write below; they must stay
    // alike.
    if (ColumnHolds(attr, values, days, column, firstRow, unit)) return;
    CBulkWrite write(attr, unit);
    write.Column(column, values, days, firstRow);
    m_result |= write.Done();
}

// Daily outputs take the segment as their column and start at row 0. Per-position outputs take the
// position as their column, so their bulk-density slots tell segments apart by the first row.
void CSegmentRun::WriteSegment(int s) {
    const int days = m_in.days;
    for (int slot = 0; slot < kOutCount; ++slot)
        WriteColumn(m_out.day[slot], &m_day[static_cast<size_t>(slot) * days], s, 0, ResDayOutUnit(slot),
                    ResDayOutName(slot), s);
    for (int k = 0; k < kDrvCount; ++k)
        WriteColumn(m_out.driver[k], &m_driver[static_cast<size_t>(k) * days], s, 0, kDriverUnit, kDriverNames[k], s);
    const int bySegRow = BySegRow(s);
    for (int slot = 0; slot < kLayerCount; ++slot) {
        const bool bySeg = slot >= kFirstBdLayerSlot;
        // These slots have no place for a segment, so a later one would overwrite the first.
        if (!bySeg && s > 0) continue;
        CAttr* attr = m_out.layer[slot];
        if (!attr) continue;
        // Positions beyond the width of the output are dropped.
        for (int j = 0, n = std::min(m_layerCount, attr->Dims().GetSize(1)); j < n; ++j)
            WriteColumn(attr, &m_layers[slot][static_cast<size_t>(j) * days], j, bySeg ? bySegRow : 0,
                        ResLayerOutUnit(slot), ResLayerOutName(slot), s);
    }
}

/// The six MASC turnover sums of the state's days into the driver's columns.
void CSegmentRun::DriverMascSums(const CSegStateVars& state) {
    // Without MASC the columns keep the zeros from Compute.
    if (!state.mascDo) return;
    const int days = m_in.days;
    // Matched by position to the names from kDrvMascFirst on.
    const CFloatArray* sums[6] = {&state.smallBirth, &state.smallDestruction, &state.largeBirth,
                                  &state.largeDeath, &state.largeNetDeathInTillage, &state.largeDestruction};
    for (int k = 0; k < 6; ++k) {
        double* column = &m_driver[static_cast<size_t>(kDrvMascFirst + k) * days];
        // A sum array shorter than the simulation leaves the remaining days at zero.
        for (int d = 0, n = std::min(days, sums[k]->GetSize()); d < n; ++d) column[d] = (*sums[k])[d];
    }
}

// Copies the outputs of an earlier segment with the same management in place of computing them. A
// false return makes Run compute the segment, which rewrites the columns that may already have
// been copied.
bool CSegmentRun::Reuse(int s, CSubObj* management, bool rotation) {
    // CQESTR's soil organic matter and MASC's pools start from each segment's own soil, and the
    // bulk-density terms are the segment's own.
    if (m_in.cqestr || m_in.masc.doCalc == 1 || m_in.bulkDensity.doCalc == 1) return false;
    const int days = m_in.days;
    // A negative source means that no segment qualifies.
    const int source = SegSimDaySameManSource(days, s, rotation, m_in.man.segMan, management, m_in.man.segManLayer,
                                              m_in.man.yrsOffset);
    if (source < 0) return false;
    // The residue also follows the segment's layers and, through its density, its soil.
    if (WholeNumberAt(m_in.numLayers, source) != WholeNumberAt(m_in.numLayers, s) || TextAt(m_in.segSoil, source) != TextAt(m_in.segSoil, s))
        return false;
    // Two results are kept apart: copied tells whether the copy took place, stored whether it
    // changed anything. A copy that finds equal values is still a success.
    auto copy = [&](CAttr* attr) {
        int copied = 0;
        const int stored = SegSimDayCopyFromSameManSeg(days, s, rotation, m_in.man.segMan, management, m_in.man.segManLayer,
                                                       m_in.man.yrsOffset, copied, attr);
        if (stored > 0) m_result |= 1;
        return copied != 0;
    };
    for (CAttr* attr : m_out.day)
        if (!copy(attr)) return false;
    for (CAttr* attr : m_out.driver)
        if (!copy(attr)) return false;
    for (int k = 0; k < 3; ++k)
        if (CAttr* attr = m_out.init[k]; attr && source < attr->GetCount())
            Store(attr, s, attr->GetFloat(source, 0, kVariantInterval, nullptr), nullptr);
    // Read and stored with no unit on either side, so the value passes over unconverted.
    if (m_out.a3 && source < m_out.a3->GetCount())
        Store(m_out.a3, s, m_out.a3->GetFloat(source, 0, kVariantInterval, nullptr), nullptr);
    // With the models off the bulk-density columns carry the no value.
    if (!m_noValueLayers) {
        // With 0 layers the buffer width comes from the output attributes alone. As s is above 0
        // here, only the bulk-density slots are refilled, all with the no value, and the flag
        // spares the next reused segment the same work.
        ResDayOutputs none;
        LayerBuffers(s, 0, none);
        m_noValueLayers = true;
    }
    for (int slot = kFirstBdLayerSlot; slot < kLayerCount; ++slot) {
        CAttr* attr = m_out.layer[slot];
        if (!attr) continue;
        const int row = BySegRow(s);
        // The buffers hold nothing but the no value, so the check for finite values is skipped.
        for (int j = 0, n = std::min(m_layerCount, attr->Dims().GetSize(1)); j < n; ++j)
            WriteColumn(attr, &m_layers[slot][static_cast<size_t>(j) * days], j, row, nullptr, ResLayerOutName(slot), s,
                        true);
    }
    return true;
}

/// The slope by cells: each segment output from the combination of the segment's cell, the CQESTR
/// A3 values from the cells; the initial values and the years to equilibrium keep theirs, and
/// the outputs without a combination counterpart get the no value. -1 without a simulation.
int CopyFromCells(CSubObj* slope, const Outputs& out) {
    // Outputs still waiting for a value. Whatever remains in the list at the end gets the no
    // value, so an output written by hand must be taken out.
    RArray<CAttr*> pending;
    auto listed = [&pending](CAttr* attr) {
        if (attr) pending.Add(attr);
    };
    for (CAttr* attr : out.day) listed(attr);
    for (CAttr* attr : out.driver) listed(attr);
    for (CAttr* attr : out.layer) listed(attr);
    listed(out.a3);
    CSubObj* simulation = GetParamPtr("SLOPE_SIMULATION_OBJ_PTR", slope);
    if (!CSubObj::IsType(simulation, "SIMULATION_OBJ")) return -1;
    GetParam("SEG0_RES_LAYER", slope);
    int result = 0;
    // While the simulation is not ready, no cell values are read: every listed output gets the no
    // value and the reason is reported.
    if (!SimObjReadyToCalc(simulation, 0, 0)) {
        AttrsSetNoValue(pending, result);
        SimNotReadyReport(simulation);
        return result;
    }
    if (CAttr* names = GetParamIfListed("HILLSLOPE_SEG_CELL_NAMES", slope); names && out.a3) {
        // Stops at the shorter of the two, so A3 entries beyond the named cells are not touched
        // here.
        for (int k = 0; k < names->GetCount() && k < out.a3->GetCount(); ++k) {
            CSubObj* cell = SimFindCellByName(simulation, names->GetStr(k).c_str(), true);
            // A name without a cell, or a cell without the attribute, gives the no value.
            const double a3 = cell ? ValueOr(GetParamIfListed("CELL_CQESTR_A3_VAL", cell), 0, nullptr, kNoValueFloat)
                                   : kNoValueFloat;
            if (out.a3->SetFloat(a3, k, 0, kVariantInterval, nullptr) > 0) result |= 1;
        }
        // Without this the closing call would overwrite the A3 values just stored.
        PtrArrayRemove(pending, out.a3);
    }
    // An output with no combination name is not copied and so stays pending.
    auto daily = [&](CAttr* attr, const char* name, const char* unit) {
        const std::string combo = ResComboOutName(name);
        if (attr && !combo.empty() && SlopeCellsSetDaily(combo.c_str(), attr, unit, unit, -1, 1.0, pending, slope) > 0)
            result |= 1;
    };
    for (int slot = 0; slot < kOutCount; ++slot) daily(out.day[slot], ResDayOutName(slot), ResDayOutUnit(slot));
    for (int k = 0; k < kDrvCount; ++k) daily(out.driver[k], kDriverNames[k], kDriverUnit);
    // Ends before the bulk-density slots, which thereby stay pending and finish with the no value.
    for (int slot = 0; slot < kFirstBdLayerSlot; ++slot) {
        const std::string combo = ResComboOutName(ResLayerOutName(slot));
        if (out.layer[slot] && !combo.empty() &&
            SlopeCellsSetResLayers(combo.c_str(), out.layer[slot], ResLayerOutUnit(slot), ResLayerOutUnit(slot), 0,
                                   1.0, pending, slope) > 0)
            result |= 1;
    }
    AttrsSetNoValue(pending, result);
    return result;
}

// Goes through the segments in order, since a segment can only reuse one that is already stored. A
// failed segment ends the run with -1; segments before it keep what was written.
int CSegmentRun::Run() {
    if (m_in.days < 1 || m_in.segments < 1) return 0;
    // Years to equilibrium: 0 unless a rotation's RothC equilibrium sets it.
    if (CAttr* years = m_out.yearsToEquil)
        for (int m = 0; m < years->GetCount(); ++m) Store(years, m, 0, nullptr);
    // Reuse is tried from the second segment on; the first has none before it to copy from.
    for (int s = 0; s < m_in.segments; ++s) {
        const int layer = WholeNumberAt(m_in.man.segManLayer, s);
        CSubObj* management = m_in.man.segMan->GetObj(s);
        // The rotation choice belongs to the management layer, so segments that share a layer
        // share the choice.
        const bool rotation = TextAt(m_in.man.rotationChoice, layer) == "YES";
        if (s > 0 && Reuse(s, management, rotation)) {
            ++ResidueState::Get().lastStats.reused;
            continue;
        }
        if (Compute(s, layer, management, rotation) < 0) return -1;
        ++ResidueState::Get().lastStats.computed;
    }
    return m_result;
}

}  // namespace

// A negative minimum is taken as 0. Forced lifts the limit on unsettled passes and leaves only the
// cap.
CResEquilibrium::CResEquilibrium(int minPasses, bool rothc, bool masc, bool forced)
    : m_minPasses(std::max(minPasses, 0)), m_rothc(rothc), m_masc(masc), m_forced(forced) {}

namespace {

/// The largest change (percent) of the counted values from the previous ones, which take the
/// new values.
double LargestChange(double previous[CResEquilibrium::kValueCount], const double values[CResEquilibrium::kValueCount],
                     bool rothc, bool masc) {
    double largest = 0;
    for (int v = 0; v < CResEquilibrium::kValueCount; ++v) {
        const double before = previous[v];
        // Updated before the test for models that are off, so each value is compared with the pass
        // just before it.
        previous[v] = values[v];
        if ((v == CResEquilibrium::kRothcHumus && !rothc) || (v == CResEquilibrium::kMascOrganicPercent && !masc))
            continue;
        double change = std::fabs(before - values[v]) * 100;
        // A change from 0.50 to 0.53 is 3 / 0.50 = 6 percent. When the old value is about zero the
        // division is left out, so a change from 0 to 0.04 counts as 4.
        if (before > kZeroBelow) change /= before;
        largest = std::max(largest, change);
    }
    return largest;
}

/// Passes of a combination after which a settled or unforced rotation stops.
constexpr int kComboPasses = 5;

}  // namespace

// Returns whether another pass is needed. With no minimum, changes of 40, 12 and 3 percent stop
// after the third pass with two counted. If the values never settle, an unforced rotation stops at
// the fourth.
bool CResEquilibrium::AfterPass(const double values[kValueCount]) {
    ++m_passes;
    const double largest = LargestChange(m_previous, values, m_rothc, m_masc);
    m_change = largest;
    const bool unsettled = largest > kSettledChange;
    // Settled passes count only until the minimum is reached, so the closing settled pass does not
    // lengthen the years to equilibrium.
    if (unsettled || m_counted < m_minPasses) ++m_counted;
    bool more = unsettled ? m_counted < kUnforcedPasses || m_forced : m_counted < m_minPasses;
    // The cap is noted only if another pass was still wanted; a rotation that settles on the last
    // allowed pass is not reported.
    if (more && m_passes >= kMaxPasses) {
        m_capped = true;
        more = false;
    }
    return more;
}

CResComboEquilibrium::CResComboEquilibrium(int minPasses, bool rothc, bool masc, bool forced)
    : m_minPasses(std::max(minPasses, 0)), m_rothc(rothc), m_masc(masc), m_forced(forced) {}

// Unlike the segment form, it counts every pass and adds one more after the values have settled.
// With no minimum, changes of 20 and 3 percent ask for a third pass, and that one ends the run.
bool CResComboEquilibrium::AfterPass(const double values[CResEquilibrium::kValueCount]) {
    ++m_counted;
    m_change = LargestChange(m_previous, values, m_rothc, m_masc);
    // The extra pass has been made, so the run ends whatever its change was.
    if (m_lastMarked) return false;
    bool more;
    if (m_change <= kSettledChange && m_counted >= m_minPasses) {
        // If the values settle only on the fifth pass, the extra one is left out.
        more = m_counted < kComboPasses;
        m_lastMarked = more;
    } else {
        // An unforced rotation ends here at the fifth pass, even with a larger minimum.
        more = m_counted < kComboPasses || m_forced;
    }
    if (more && m_counted >= CResEquilibrium::kMaxPasses) {
        m_capped = true;
        more = false;
    }
    return more;
}

// Fills both method names from one choice. They are cleared first, so an unknown or empty choice
// returns two empty texts.
void ResTillageMethods(CSubObj* owner, std::string& intro, std::string& redist) {
    intro.clear();
    redist.clear();
    // A combination has no choice of its own: it takes its simulation control's, which holds the
    // slope's.
    std::string choice;
    if (CSubObj::IsType(owner, "COMBO_OBJ")) {
        if (CSubObj* control = GetParamPtr("COMBO_SIM_CNTRL_PTR", owner))
            choice = GetParamStr("SIM_CNTRL_TILLAGE_BIOMASS_REDIST_METHOD", control, 0);
    } else {
        choice = GetParamStr("SLOPE_TILLAGE_BIOMASS_REDIST_METHOD", owner, 0);
    }
    if (choice == "SLOPE_TILLAGE_BIOMASS_REDIST_METHOD_USE_COEFF") {
        // Without model coefficients there is nothing to take the choice from, and both names stay
        // empty.
        if (!ResHasModelCoeffs(owner)) return;
        intro = ResCoeffChoice(owner, "ERV_COEFF_TILLAGE_BIOMASS_INTRO_METHOD");
        redist = ResCoeffChoice(owner, "ERV_COEFF_TILLAGE_BIOMASS_REDIST_METHOD");
    } else if (choice == "SLOPE_TILLAGE_BIOMASS_REDIST_METHOD_OLD") {
        intro = "ERV_COEFF_TILLAGE_BIOMASS_INTRO_METHOD_OLD";
        redist = "ERV_COEFF_TILLAGE_BIOMASS_REDIST_METHOD_OLD";
    } else if (choice == "SLOPE_TILLAGE_BIOMASS_REDIST_METHOD_NEW") {
        intro = "ERV_COEFF_TILLAGE_BIOMASS_INTRO_METHOD_NEW";
        redist = "ERV_COEFF_TILLAGE_BIOMASS_REDIST_METHOD_NEW";
    }
}

// Sets one flag per day that has a text, so that the day step can pass over empty days without
// fetching strings.
void ResTextDays(CAttr* attr, int s, int days, std::vector<unsigned char>& set) {
    set.assign(days, 0);
    // Segment 0 is let through whatever the number of columns; any other segment must have a
    // column, or its flags all stay 0.
    if (!attr || s < 0 || !(s == 0 || s < attr->Dims().GetSize(1))) return;
    const int n = std::min(days, attr->Dims().GetSize(0));
    // The stored texts are read directly only for exactly this type; a derived class, or an
    // attribute with a refact, goes through GetStr below, where its own way of producing the text
    // is respected.
    if (typeid(*attr) == typeid(CStrAttr) && !attr->GetRefact()) {
        const CStringArray& texts = static_cast<CStrAttr*>(attr)->Texts();
        for (int d = 0; d < n; ++d) {
            const int index = attr->FlatIndex(d, s);
            // An index outside the stored texts counts as an empty day.
            set[d] = index >= 0 && index < texts.GetSize() && !texts[index].empty();
        }
        return;
    }
    for (int d = 0; d < n; ++d) set[d] = !attr->GetStr(attr->FlatIndex(d, s)).empty();
}

std::vector<double> ResClimateYearSeries(CSubObj* climate, const char* name, const char* unit) {
    std::vector<double> values = climate ? AttrSeries(GetParam(name, climate), unit) : std::vector<double>();
    // The result always has kYearDays values: a longer series is cut, and a shorter or missing one
    // is filled with zeros, so the step can index by day of the year.
    values.resize(kYearDays, 0);
    return values;
}

// Returns the model only when it exists and its flag is 1, so callers use the pointer itself as
// the switch.
CSubObj* ResModelOn(CSubObj* owner, const char* pointer, const char* name) {
    CAttr* ptr = GetParamIfListed(pointer, owner);
    CSubObj* model = ptr && ptr->GetCount() > 0 ? ptr->GetObj(0) : nullptr;
    CAttr* flag = model ? GetParamIfListed(name, model) : nullptr;
    return flag && GetParamBool(name, model, 0) == 1 ? model : nullptr;
}

// Counts the copies after the first cycle, a partial last one included: 3650 days with a cycle of
// 1460 give 3649 / 1460 = 2. A cycle as long as the simulation needs none.
int ResRotationCopyCount(int days, int rotation) {
    if (rotation < 1 || rotation >= days) return 0;
    return (days - 1) / rotation;
}

// Repeats the cycle that begins at start over the other days, treating the column as a ring. With
// 10 days, start 8 and a cycle of 4, days 8, 9, 0 and 1 go to 2 to 5, then days 8 and 9 go to 6
// and 7.
void ResCopyRotation(double* column, int days, int start, int rotation) {
    const int copies = ResRotationCopyCount(days, rotation);
    if (!column || copies < 1) return;
    start = PositiveMod(start, days);
    for (int k = 1; k <= copies; ++k) {
        // The last copy is cut so that it does not run into the source cycle: in the same example,
        // 10 - 2 * 4 leaves 2 days.
        int left = std::min(rotation, days - k * rotation);
        int from = start, to = PositiveMod(static_cast<long long>(start) + static_cast<long long>(k) * rotation, days);
        // Runs up to the next wrap of either side.
        while (left > 0) {
            // A run ends where the source or the target reaches the end of the column. The two
            // never overlap, as the copies fill only days outside the source cycle.
            const int run = std::min({left, days - from, days - to});
            std::copy(column + from, column + from + run, column + to);
            left -= run;
            from = (from + run) % days;
            to = (to + run) % days;
        }
    }
}

const ResSegCalcStats& ResSegCalcLastStats() { return ResidueState::Get().lastStats; }
long ResSegCalcRunCount() { return ResidueState::Get().runs; }

// The entry point of the calculation. The statistics and the once-per-run notes are reset first,
// so that they describe this run alone; then the slope is either filled from its cells or computed
// segment by segment.
int FnSegSimDayResCalc(CAttr* /*trigger*/, CSubObj* slope) {
    if (!slope) return 0;
    ++ResidueState::Get().runs;
    ResidueState::Get().lastStats = ResSegCalcStats();
    ResidueRunNotesReset();
    const Outputs out = FindOutputs();
    // The cell form does not read the slope's daily inputs and runs no day step.
    if (GetParamStr("SLOPE_APPROACH", slope, 0) == "SLOPE_APPROACH_BY_CELL") return CopyFromCells(slope, out);
    const SlopeInputs in = ReadSlopeInputs(slope);
    // The run refers to both locals, which last until Run has returned.
    return CSegmentRun(slope, in, out).Run();
}
