// The daily residue calculation of a combination. Its inputs are read once as whole columns of
// the management days, the residue day step fills plain buffers, and each output column is
// stored in one bulk write.
#include "science/residue/man_day_res_calc.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn_registry.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "science/common/constants.h"
#include "science/common/day_columns.h"
#include "science/common/layer_controls.h"
#include "science/common/model_coeffs.h"
#include "science/common/outputs.h"
#include "science/common/seg_day_helpers.h"
#include "science/common/seg_state.h"
#include "science/common/values.h"
#include "science/residue/buried_effect.h"
#include "science/residue/res_carbon.h"
#include "science/residue/res_day_step.h"
#include "science/residue/res_masc.h"
#include "science/residue/res_seg_calc.h"
#include "science/residue/residue_state.h"
#include "science/residue/soil_pools.h"
#include "science/simulation/sim_cells.h"
#include "science/vegetation/daily/veg_instance.h"

namespace {

/// The outputs the driver writes itself: the humus column, the RothC inert and total masses
/// and the six MASC turnover sums, in the order of the state's sums.
constexpr int kDriverCount = 9;
// Index of the first MASC sum among the driver columns. Run writes sum k to slot 3 + k, so its six
// sums fill slots 3 to 8 and the last one falls on the last of the nine names.
constexpr int kDriverMascFirst = 3;
constexpr const char* kDriverNames[kDriverCount] = {
    "MAN_DAY_FULL_DEPTH_HUMUS",           "MAN_DAY_ROTH_INERT_MASS",
    "MAN_DAY_ROTH_C_TOTAL_MASS",          "MAN_DAY_MASC_ACCT_DEPTH_SA_BIRTH",
    "MAN_DAY_MASC_ACCT_DEPTH_SA_DESTRUCT", "MAN_DAY_MASC_ACCT_DEPTH_LA_BIRTH",
    "MAN_DAY_MASC_ACCT_DEPTH_LA_DEATH",   "MAN_DAY_MASC_TILL_DEPTH_LA_NET_DEATH",
    "MAN_DAY_MASC_ACCT_DEPTH_LA_DESTRUCT"};
constexpr const char* kDriverUnit = "U_POUND_P_AC";
/// MASC sums of the combination that no pool sum gives: the no value.
constexpr const char* kUnfilledNames[] = {"MAN_DAY_MASC_ACCT_DEPTH_C_IN_LA_VARLEN_SA",
                                          "MAN_DAY_MASC_ACCT_DEPTH_C_IN_NEW_SA"};
constexpr int kDefaultLayers = 26;

// The attributes the run writes, found once by FindOutputs. A pointer stays null where no output
// was found, and the writers skip a null attribute, so a run goes on when some of these outputs
// are missing.
struct ComboOutputs {
    CAttr* day[kOutCount] = {};
    CAttr* driver[kDriverCount] = {};
    CAttr* layer[kLayerCount] = {};
    CAttr* unfilled[2] = {};
    CAttr* a3 = nullptr;
    CAttr* yearsToEquil = nullptr;
    std::vector<CAttr*> all;  ///< every output found
};

// Fills the pointers by name; an empty name gives null without a lookup. Everything found also
// goes into the flat list, which lets FnManDayResCalc fill all outputs alike when there is nothing
// to calculate.
ComboOutputs FindOutputs() {
    ComboOutputs out;
    auto find = [&out](const std::string& name) {
        CAttr* attr = name.empty() ? nullptr : SizedOutput(name.c_str());
        if (attr) out.all.push_back(attr);
        return attr;
    };
    for (int slot = 0; slot < kOutCount; ++slot) out.day[slot] = find(ResComboOutName(ResDayOutName(slot)));
    for (int k = 0; k < kDriverCount; ++k) out.driver[k] = find(kDriverNames[k]);
    for (int slot = 0; slot < kLayerCount; ++slot) out.layer[slot] = find(ResLayerOutComboName(slot));
    for (int k = 0; k < 2; ++k) out.unfilled[k] = find(kUnfilledNames[k]);
    out.a3 = find("COMBO_CQESTR_A3_VAL");
    out.yearsToEquil = find("COMBO_ROTH_C_ROTATION_YRS_TO_EQUIL");
    return out;
}

/// One run over the days of a combination.
class CComboRun {
public:
    CComboRun(CSubObj* combo, const ComboOutputs& out) : m_combo(combo), m_out(out) {}
    // Reads the inputs, sets up the carbon models, runs the passes and only then stores the
    // columns. Gives the OR of the stores, 0 without days and -1 when a pass fails.
    int Run();

private:
    // Leaves the input struct with pointers into the member vectors, so those vectors must not be
    // resized until the passes are over.
    void ReadDayInputs(ResDayInputs& in);
    int Passes(CSegStateVars& state, CResiduePtrArray& residues, const ResDayInputs& in, ResDayOutputs& out,
               bool rotation);
    void Write(CAttr* attr, double* values, int column, const char* unit, const char* name);
    int Store(CAttr* attr, double value);

    CSubObj* m_combo;
    const ComboOutputs& m_out;
    CSubObj* m_climate = nullptr;
    int m_days = 0;
    int m_layers = kDefaultLayers;
    int m_minPasses = 0;
    int m_yearsToEquil = 0;
    int m_result = 0;
    // Output buffers that hold whole day columns one after the other: day d of column c is at c x
    // m_days + d.
    std::vector<double> m_day, m_driver, m_layerValues[kLayerCount];
    std::vector<double> m_limits[3], m_density, m_rootMass, m_aboveground, m_standardRate, m_perennRate;
    std::vector<double> m_precipitation, m_et, m_rothcDecompA, m_cqestrDegreeDays;
    std::vector<unsigned char> m_live, m_poolDays[kPoolTextCount];
};

// Reads each input over days 0 to m_days - 1 into a member vector and then points the input struct
// at it. The day count and the climate must be set before the call, as Run does.
void CComboRun::ReadDayInputs(ResDayInputs& in) {
    const int days = m_days;
    const char* limits[3] = {"MAN_DAY_DECOMP_LIMIT", "MAN_DAY_DECOMP_LIMIT_TEMP", "MAN_DAY_DECOMP_LIMIT_PPT"};
    for (int k = 0; k < 3; ++k) m_limits[k] = DayColumn(GetParam(limits[k], m_combo), 0, days, "U_FRACTION");
    CAttr* density = GetParamIfListed("MAN_DAY_DENSITY", m_combo);
    m_density = DayColumn(density, 0, days, "U_FRACTION");
    CAttr* rootMass = GetParam("MAN_DAY_ROOTMASS", m_combo);
    m_rootMass = DayColumn(rootMass, 0, days, "U_POUND_P_AC");
    m_aboveground = DayColumn(GetParam("MAN_DAY_TOTAL_LIVE_ABOVEGROUND_BIOMASS", m_combo), 0, days, "U_POUND_P_AC");
    m_standardRate = DayColumn(GetParam("MAN_DAY_STANDARD_VEG_BIOMASS_REMOVAL_RATE", m_combo), 0, days, "U_LB_P_AC_DAY");
    CAttr* perennRate = GetParam("MAN_DAY_PERENN_VEG_BIOMASS_REMOVAL_RATE", m_combo);
    m_perennRate = DayColumn(perennRate, 0, days, "U_LB_P_AC_DAY");
    // The combination has no live-vegetation names: a day with live roots has live vegetation,
    // which every use of the flag multiplies by that mass.
    m_live.assign(days, 0);
    for (int d = 0; d < days; ++d) m_live[d] = m_rootMass[d] > kZeroBelow;
    const char* pools[kPoolTextCount] = {"MAN_DAY_RES_ADD_TO_STANDING", "MAN_DAY_RES_ADD_TO_FLAT",
                                         "MAN_DAY_RES_ADD_TO_ROOTMASS", "MAN_DAY_WOODY_ROOT_RES_ADD"};
    for (int k = 0; k < kPoolTextCount; ++k) {
        in.poolTexts[k] = GetParam(pools[k], m_combo);
        // The flags are filled before their address is taken, because filling may reallocate the
        // vector.
        ResTextDays(in.poolTexts[k], 0, days, m_poolDays[k]);
        in.poolTextDays[k] = m_poolDays[k].data();
    }
    m_precipitation = ResClimateYearSeries(m_climate, "DAILY_SNOW_ADJUSTED_PRECIP", "U_MM");
    m_et = ResClimateYearSeries(m_climate, "DAILY_BLANEY_CRIDDLE_ET", "U_MM");
    in.days = days;
    in.decompLimit = m_limits[0].data();
    in.decompLimitTemp = m_limits[1].data();
    in.decompLimitPpt = m_limits[2].data();
    in.density = m_density.data();
    in.standardRemovalRate = m_standardRate.data();
    in.perennRemovalRate = m_perennRate.data();
    in.liveAboveground = m_aboveground.data();
    in.liveRootMass = m_rootMass.data();
    in.liveVegetation = m_live.data();
    in.precipitation = m_precipitation.data();
    in.et = m_et.data();
    in.perennRemovalRateAttr = perennRate;
}

// Runs the residue step once for a management that is no rotation. A rotation is run again over
// the same days until the equilibrium test asks for no more. Only the day index goes back to the
// start: state and residues are carried from pass to pass, which is what lets a rotation settle.
// The passes share the output buffers, so a later pass writes over an earlier one. Gives -1 as
// soon as a pass fails.
int CComboRun::Passes(CSegStateVars& state, CResiduePtrArray& residues, const ResDayInputs& in, ResDayOutputs& out,
                      bool rotation) {
    ResInitialValues initial;
    auto pass = [&]() {
        state.dayIndex = 0;
        ++ResidueState::Get().lastStats.passes;
        return SegSimDayResStep(state, residues, in, out, m_days, 1, 0, initial);
    };
    if (!rotation) return pass();
    // MASC takes part in the test only when it runs, has parameters and asks for rotation
    // equilibrium; the pointer is tested before it is read.
    const bool mascEquil = state.mascDo && in.masc && in.masc->rotationEquil == 1;
    CResComboEquilibrium test(m_minPasses, state.rothc != 0, mascEquil,
                              (state.rothc && state.rothcRotationEquil) || mascEquil);
    bool more = true;
    while (more) {
        if (pass() < 0) return -1;
        // The test gets these by position, so the order must match the one CResEquilibrium
        // expects.
        const double values[CResEquilibrium::kValueCount] = {state.flatCover, state.resDay.buriedNormalSum,
                                                             state.flatMass, state.resDay.humPoolSum,
                                                             ResMascOrganicPercent(state)};
        more = test.AfterPass(values);
    }
    // The passes counted by the test times the rotation's length in years: a rotation of two years
    // with 10 counted passes gives 20. It is 0 unless RothC runs with its own rotation
    // equilibrium.
    m_yearsToEquil = state.rothc && state.rothcRotationEquil ? test.Counted() * (m_days / kYearDays) : 0;
    const std::string name = CSubObj::GetFilename(m_combo);
    if (test.Capped() && ResidueRunFirstNote("MB_RES_COMBO_EQUIL_PASSES_CAPPED:" + name))
        AppMessageBox("MB_RES_COMBO_EQUIL_PASSES_CAPPED", name.c_str(),
                      std::to_string(CResEquilibrium::kMaxPasses).c_str(), 0, 0);
    return 1;
}

// Stores m_days values in one column of an output. Values that are not finite are replaced in the
// buffer first, so the comparison and the store both see the replaced values. A column that
// already holds the same values is left alone and adds nothing to m_result.
void CComboRun::Write(CAttr* attr, double* values, int column, const char* unit, const char* name) {
    if (!attr) return;
    if (ReplaceNonFinite(values, m_days) && ResidueRunFirstNote(std::string("MB_RES_VALUE_NOT_FINITE:") + name))
        AppMessageBox("MB_RES_VALUE_NOT_FINITE", "1", name, 0, 0);
    ResidueState::Get().lastStats.values += m_days;
    if (ColumnHolds(attr, values, m_days, column, 0, unit)) return;
    CBulkWrite write(attr, unit);
    write.Column(column, values, m_days, 0);
    m_result |= write.Done();
}

// Stores a single value in the first element, with the no value in place of one that is not
// finite. Only a positive store result marks the run as changed; the raw result goes back to the
// caller.
int CComboRun::Store(CAttr* attr, double value) {
    if (!attr || attr->GetCount() < 1) return 0;
    if (!std::isfinite(value)) value = kNoValueFloat;
    const int stored = attr->SetFloat(value, 0, 0, kVariantInterval, nullptr);
    if (stored > 0) m_result |= 1;
    return stored;
}

int CComboRun::Run() {
    CSubObj* combo = m_combo;
    m_days = GetParam("COMBO_MAN_INSTANCE_DAY_IN_MAN", combo) ? GetParamSize("COMBO_MAN_INSTANCE_DAY_IN_MAN", combo) : 0;
    CSubObj* instance = GetParamPtr("COMBO_MAN_INSTANCE_OBJ_PTR", combo);
    CSubObj* management = instance ? GetParamPtr("MAN_INSTANCE_MAN_PTR", instance) : nullptr;
    // Any choice other than "YES", or no management instance, makes the run a single pass.
    bool rotation = instance && GetParamStr("MAN_INSTANCE_MAN_ROTATION_CHOICE", instance, 0) == "YES";
    m_climate = GetParamPtr("COMBO_CLIMATE_PTR", combo);
    CSubObj* soil = GetParamPtr("COMBO_CURRENT_SOIL_PTR", combo);
    CSubObj* control = GetParamPtr("COMBO_SIM_CNTRL_PTR", combo);
    if (GetParamIfListed("MAN_RES_LAYERS", combo)) {
        const int layers = GetParamSize("MAN_RES_LAYERS", combo);
        // Two entries or fewer fall back to the default: a size of 2 gives 26 layers, a size of 3
        // gives 3.
        m_layers = layers > 2 ? layers : kDefaultLayers;
    }
    // Read only so that the calculation reruns when they change.
    if (instance)
        for (const char* name : {"#RD:MAN_INSTANCE_YIELD_INPUTS_PTR:YIELD_INPUTS_YIELD",
                                 "#RD:MAN_INSTANCE_YIELD_INPUTS_PTR:YIELD_INPUTS_MAN_STRING",
                                 "#RD:MAN_INSTANCE_YIELD_INPUTS_PTR:YIELD_INPUTS_DATE_STRING",
                                 "#RD:MAN_INSTANCE_RES_INPUTS_PTR:SLOPE_RES_INPUTS_MAN_STRING",
                                 "#RD:MAN_INSTANCE_RES_INPUTS_PTR:SLOPE_RES_INPUTS_NEW_MAN_STRING",
                                 "#RD:MAN_INSTANCE_RES_INPUTS_PTR:SLOPE_RES_INPUTS_DATE_STRING",
                                 "#RD:MAN_INSTANCE_RES_INPUTS_PTR:SLOPE_RES_INPUTS_RES_AMT"})
            GetParam(name, instance);
    // Leaves only after the reads above, so that a combination without days is also calculated
    // again when one of them changes. Nothing is stored.
    if (m_days < 1) return 0;

    // Declared before state, which keeps its address and is therefore destroyed first.
    CVegInstance vegInstance;
    CResiduePtrArray residues;
    CSegStateVars state;
    state.segment = 0;
    state.owner = combo;
    state.climate = m_climate;
    state.management = management;
    state.manInstance = instance;
    state.vegInstance = &vegInstance;
    state.soil = soil;
    state.depthToSumBuriedRes = ComboModelCoeff(combo, "ERV_COEFF_DEPTH_TO_SUM_BUR_RES", "U_INCH");
    state.depthToSumRoots = ComboModelCoeff(combo, "ERV_COEFF_DEPTH_TO_SUM_ROOTS", "U_INCH");
    state.etMultiplier = ComboModelCoeff(combo, "ERV_COEFF_MOISTURE_BALANCE_ET_MULT", nullptr);
    state.burialLevel = instance ? GetParamStr("MAN_INSTANCE_BURIAL_LEVEL", instance, 0) : std::string();
    state.layerCount = m_layers;
    ResTillageMethods(combo, state.tillageIntroMethod, state.tillageRedistMethod);
    state.rotation = 0;
    state.dayCount = m_days;
    state.densityAttr = GetParamIfListed("MAN_DAY_DENSITY", combo);
    state.rootMassAttr = GetParam("MAN_DAY_ROOTMASS", combo);

    ResDayInputs in;
    ReadDayInputs(in);
    if (CSubObj* rothc = instance ? ResModelOn(instance, "MAN_INSTANCE_ROTHC_OBJ_PTR", "ROTHC_DO_CALC") : nullptr) {
        ResRothcSetUp(state, rothc, soil);
        m_rothcDecompA = ResClimateYearSeries(m_climate, "DAILY_ROTHC_DECOMP_A", nullptr);
        in.rothcDecompA = m_rothcDecompA.data();
    }
    state.humusRecord = AddHumusPoolRecord(residues, state, "NORMAL");
    if (state.rothc) AddRothCPoolRecords(state, residues);
    if (CSubObj* cqestr = control ? ResModelOn(control, "SIM_CNTRL_CQESTR_OBJ_PTR", "CQESTR_DO_CALC") : nullptr) {
        m_cqestrDegreeDays = ResClimateYearSeries(m_climate, "DAILY_CQESTR_DEGREE_DAYS", nullptr);
        double year = 0;
        // Days without a value are skipped, since the marker would spoil the sum from which the
        // least number of passes is derived.
        for (double value : m_cqestrDegreeDays)
            if (value != kNoValueFloat) year += value;
        m_minPasses = CqestrMinPasses(year, m_days);
        ResCqestrSetUp(state, residues, cqestr, soil, m_climate);
        in.cqestrDegreeDays = m_cqestrDegreeDays.data();
    }
    ResMascParams params;
    ResMascSource source;
    source.soil = soil;
    CAttr* diameters = GetParamIfListed("COMBO_NATIVE_PART_CLASS_DIAMETER", combo);
    source.smallDiameter = ValueAt(diameters, 3, "U_MM", 0);
    source.largeDiameter = ValueAt(diameters, 4, "U_MM", 0);
    CSubObj* mascObject = control ? GetParamPtr("SIM_CNTRL_MASC_OBJ_PTR", control) : nullptr;
    // The parameters are handed to the step only when the set-up succeeds. They are a local of Run
    // and so live through the passes.
    if (ResMascSetUpCombo(state, residues, mascObject, source, params)) in.masc = &params;

    CAttr* opDate = management ? GetParam("OP_DATE", management) : nullptr;
    in.opDate = opDate;
    in.opPtr = management ? GetParam("OP_PTR", management) : nullptr;
    in.vegPtr = management ? GetParam("VEG_PTR", management) : nullptr;

    ResDayOutputs out;
    // One buffer for all day outputs, sliced by slot: with 730 days slot 2 starts at element 1460.
    // The size is computed in size_t so that the product does not overflow an int.
    m_day.assign(static_cast<size_t>(kOutCount) * m_days, 0);
    for (int slot = 0; slot < kOutCount; ++slot) out.day[slot] = &m_day[static_cast<size_t>(slot) * m_days];
    int columns = m_layers;
    // Widens the buffers to the widest output: 26 layers and an output of 30 columns give 30. Each
    // column written below then has a buffer behind it.
    for (CAttr* attr : m_out.layer)
        if (attr) columns = std::max(columns, attr->Dims().GetSize(1));
    for (int slot = 0; slot < kLayerCount; ++slot) {
        // These two start at the no value, so a cell the step does not fill is not read as a true
        // 0.
        const bool bulkDensity = slot == kLayerBdAdjBiomass || slot == kLayerBdAdjLaFrac;
        m_layerValues[slot].assign(static_cast<size_t>(m_days) * columns, bulkDensity ? kNoValueFloat : 0);
        out.layers[slot] = ResLayerColumn{m_layerValues[slot].data(), m_days};
    }

    // A failed pass leaves before the first store below, so the output columns are not half
    // replaced.
    if (Passes(state, residues, in, out, rotation) < 0) return -1;

    m_driver.assign(static_cast<size_t>(kDriverCount) * m_days, 0);
    for (int d = 0; d < m_days; ++d) {
        m_driver[static_cast<size_t>(1) * m_days + d] = state.rothcInertMass;
        // The inert mass is the same on each day, so the total moves only with the two pools added
        // here: inert 100 with pools of 2000 and 50 gives 2150.
        m_driver[static_cast<size_t>(2) * m_days + d] =
            state.rothc ? state.rothcInertMass + m_day[static_cast<size_t>(kOutRothcHum) * m_days + d] +
                              m_day[static_cast<size_t>(kOutRothcBio) * m_days + d]
                        : 0;
    }
    if (state.mascDo) {
        const CFloatArray* sums[6] = {&state.smallBirth, &state.smallDestruction, &state.largeBirth,
                                      &state.largeDeath, &state.largeNetDeathInTillage, &state.largeDestruction};
        for (int k = 0; k < 6; ++k) {
            double* column = &m_driver[static_cast<size_t>(kDriverMascFirst + k) * m_days];
            // The sums may be shorter than the day count; the days beyond their end keep the 0 of
            // the assign above.
            for (int d = 0, n = std::min(m_days, sums[k]->GetSize()); d < n; ++d) column[d] = (*sums[k])[d];
        }
    }

    for (int slot = 0; slot < kOutCount; ++slot)
        Write(m_out.day[slot], &m_day[static_cast<size_t>(slot) * m_days], 0, ResDayOutUnit(slot), ResDayOutName(slot));
    for (int k = 0; k < kDriverCount; ++k)
        Write(m_out.driver[k], &m_driver[static_cast<size_t>(k) * m_days], 0, kDriverUnit, kDriverNames[k]);
    for (int slot = 0; slot < kLayerCount; ++slot) {
        CAttr* attr = m_out.layer[slot];
        if (!attr) continue;
        for (int j = 0, n = std::min(columns, attr->Dims().GetSize(1)); j < n; ++j)
            Write(attr, &m_layerValues[slot][static_cast<size_t>(j) * m_days], j, ResLayerOutUnit(slot),
                  ResLayerOutName(slot));
    }
    for (CAttr* attr : m_out.unfilled)
        if (attr) m_result |= WriteEvery(attr, kNoValueFloat, nullptr);
    Store(m_out.a3, state.cqestrA3);
    Store(m_out.yearsToEquil, m_yearsToEquil);
    return m_result;
}

}  // namespace

// The statistics and the notes belong to one run and are reset before anything can report. The
// outputs are found ahead of the type and readiness tests because both early branches fill them
// through the flat list.
int FnManDayResCalc(CAttr* /*trigger*/, CSubObj* combo) {
    if (!combo) return 0;
    ++ResidueState::Get().runs;
    ResidueState::Get().lastStats = ResSegCalcStats();
    ResidueRunNotesReset();
    const ComboOutputs out = FindOutputs();
    int result = 0;
    if (GetParamStr("COMBO_TYPE", combo, 0) == "COMBO_TYPE_EXTERNAL") {
        for (CAttr* attr : out.all) result |= WriteEvery(attr, 0, nullptr);
        return result;
    }
    if (!SimObjReadyToCalc(combo, 0, 0)) {
        // The comparison turns the store result into 0 or 1, so a negative result does not leak
        // into the OR.
        for (CAttr* attr : out.all) result |= SimNotReadyStore(attr) > 0;
        SimNotReadyReport(combo);
        return result;
    }
    return CComboRun(combo, out).Run();
}

ORVIX_REGISTER_FN(FnManDayResCalc);
