// Rock cover: the initial cover of a segment, the rock record, one day of rock cover and the
// daily rock cover of a slope's segments and of a combination's simulation days.
#include "science/residue/rock_cover.h"
#include "science/common/constants.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <map>
#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/text_helpers.h"
#include "science/residue/op_days.h"
#include "science/residue/seg_cover_frame.h"
#include "science/residue/tillage_burial.h"
#include "science/common/day_columns.h"
#include "science/common/seg_day_helpers.h"
#include "science/slope/flow_paths.h"
#include "science/common/slope_params.h"
#include "science/common/layer_controls.h"
#include "science/common/outputs.h"
#include "science/common/values.h"
#include "science/simulation/sim_cells.h"
#include "framework/catalog/fn_registry.h"

namespace {

/// The residue class index of gravel in the operations' arrays by residue class.
constexpr int kGravelClassIndex = 4;
/// Pounds per acre of soil lost that a ton per acre makes.
constexpr double kLbPerTon = 2000;
/// Specific gravity of the rock fragments.
constexpr double kFragmentDensity = 2.65;

// Zero counts as present: the test is for exact equality with the sentinel, so a real cover or
// depth of 0 is used as it is.
bool Present(double value) { return value != kNoValueFloat; }

/// A day input of the segment form: its parameter, the unit it is read in (null: the catalog
/// unit) and its place in the day's values.
struct RockInput {
    const char* name;
    const char* unit;
    // A pointer to member lets one loop fill RockDayValues from the table, so a new day input
    // needs a row here and a field there, but no new reading code.
    double RockDayValues::*field;
    // When set, the column is read with one value per management day and picked by the simulation
    // day's entry in opDays. If simulation day 400 maps to management day 35, the value comes from
    // column[35]; when not set, it comes from column[400].
    bool byManagementDay = false;  ///< a combination's value read at the simulation day's management day
};
// The row index ties three places together: ReadRockInputs stores the attribute of row i in
// days[i], and ReadSegDays takes the unit and the field from the same row i. A row must therefore
// keep its name, unit and field together.
constexpr RockInput kRockInputs[] = {
    {"SEG_SIM_DAY_LIVE_SURF_COVER", "U_FRACTION", &RockDayValues::liveCover},
    {"SEG_SIM_DAY_FRAC_SURF_COVER", "U_FRACTION", &RockDayValues::residueCover},
    {"SEG_SIM_DAY_NON_EROD_COVER", "U_FRACTION", &RockDayValues::nonErodCover},
    {"SEG_SIM_DAY_ROUGHNESS", "U_MM", &RockDayValues::roughness},
    {"SEG_SIM_DAY_ROUGHNESS_END", "U_MM", &RockDayValues::roughnessEnd},
    {"SEG_SIM_DAY_ERODIBILITY", "U_ENGLISH_EROD", &RockDayValues::erodibility},
    {"SEG_SIM_DAY_EROSIVITY", "U_ENGLISH_EROS_STORM", &RockDayValues::erosivity},
    {"SEG_SIM_DAY_RIDGE_EFFECT", nullptr, &RockDayValues::ridge},
    {"SEG_SIM_DAY_PLU_NO_MASC", "U_FRACTION", &RockDayValues::plu},
    {"SEG_SIM_DAY_SR", "U_FRACTION", &RockDayValues::sr},
    {"SEG_SIM_DAY_CC", "U_FRACTION", &RockDayValues::cc},
    {"SEG_SIM_DAY_LS_TOP_VAL", nullptr, &RockDayValues::lsTop},
    {"SEG_SIM_DAY_LS_BOTTOM_VAL", nullptr, &RockDayValues::lsBottom},
    {"SEG_SIM_DAY_EROSION_LENGTH_TO_BOTTOM", "U_FOOT", &RockDayValues::lengthToBottom},
};
constexpr int kRockInputCount = static_cast<int>(sizeof kRockInputs / sizeof kRockInputs[0]);
/// The same day inputs of the combination form.
constexpr RockInput kComboRockInputs[] = {
    {"MAN_DAY_LIVE_SURF_COVER", "U_FRACTION", &RockDayValues::liveCover, true},
    {"MAN_DAY_FRAC_SURF_COVER", "U_FRACTION", &RockDayValues::residueCover, true},
    {"MAN_DAY_NON_EROD_COVER", "U_FRACTION", &RockDayValues::nonErodCover, true},
    {"MAN_DAY_ROUGHNESS", "U_MM", &RockDayValues::roughness, true},
    {"MAN_DAY_ROUGHNESS_END", "U_MM", &RockDayValues::roughnessEnd, true},
    {"MAN_DAY_ERODIBILITY", "U_ENGLISH_EROD", &RockDayValues::erodibility, true},
    {"SIM_DAY_EROSIVITY_COMBO", "U_ENGLISH_EROS_STORM", &RockDayValues::erosivity},
    {"SIM_DAY_RIDGE_EFFECT", nullptr, &RockDayValues::ridge},
    {"MAN_DAY_PLU", "U_FRACTION", &RockDayValues::plu, true},
    {"MAN_DAY_SR", "U_FRACTION", &RockDayValues::sr, true},
    {"MAN_DAY_CC", "U_FRACTION", &RockDayValues::cc, true},
    {"SIM_DAY_LS_TOP_VAL", nullptr, &RockDayValues::lsTop},
    {"SIM_DAY_LS_BOTTOM_VAL", nullptr, &RockDayValues::lsBottom},
    {"SIM_DAY_EROSION_LENGTH_TO_BOTTOM", "U_FOOT", &RockDayValues::lengthToBottom},
};
// This compares the row counts only, not which fields the rows fill. An input added to one table
// alone would leave its field at 0 in the other form, and for a factor such as erosivity that
// makes the day's loss 0.
static_assert(sizeof kComboRockInputs / sizeof kComboRockInputs[0] == kRockInputCount);

/// The slope's inputs of the segment form, looked up once per run.
struct RockSlopeInputs {
    // Indexed like kRockInputs.
    CAttr* days[kRockInputCount] = {};
    CAttr* horiz = nullptr;
    CAttr* segSoil = nullptr;
    CAttr* resLayers = nullptr;
    CAttr* density = nullptr;
    CAttr* initDensity = nullptr;
    CSubObj* climate = nullptr;
    std::string burialLevel;
};

RockSlopeInputs ReadRockInputs(CSubObj* slope) {
    RockSlopeInputs in;
    for (int i = 0; i < kRockInputCount; ++i) in.days[i] = GetParam(kRockInputs[i].name, slope);
    in.horiz = GetParam("SEG_HORIZ", slope);
    in.segSoil = GetParam("SEG_SOIL", slope);
    in.resLayers = GetParam("SEG_NUM_RES_LAYERS", slope);
    in.density = GetParam("SEG_SIM_DAY_DENSITY", slope);
    in.initDensity = GetParam("SEG_INIT_DENSITY", slope);
    in.climate = GetParamPtr("CLIMATE_PTR", slope);
    in.burialLevel = ChoiceOrDefault(GetParam("SLOPE_RES_BURIAL_LEVEL", slope));
    return in;
}

// Turns the columns, one per input, into one record per day, since a day of rock cover needs all
// its inputs together. Each column must hold at least the given number of days, because the copy
// indexes it without a check.
RockSegDays ReadSegDays(const RockSlopeInputs& in, int s, int days) {
    RockSegDays segment;
    segment.days.resize(days);
    for (int i = 0; i < kRockInputCount; ++i) {
        const std::vector<double> column = DayColumn(in.days[i], s, days, kRockInputs[i].unit);
        for (int d = 0; d < days; ++d) segment.days[d].*kRockInputs[i].field = column[d];
    }
    // A segment without a length gets 0, which makes RockDaySoilLoss return 0: its tillage still
    // acts on the record, but erosion adds no fragments.
    segment.horiz = in.horiz && s < in.horiz->GetCount() ? in.horiz->GetFloat(s, 0, kVariantInterval, "U_FOOT") : 0;
    return segment;
}

/// A number of the segment's soil in the unit; the no value without the soil or the parameter.
double SoilValue(CSubObj* soil, const char* name, const char* unit) {
    CAttr* attr = soil ? GetParamIfListed(name, soil) : nullptr;
    return attr && attr->GetCount() > 0 ? attr->GetFloat(0, 0, kVariantInterval, unit) : kNoValueFloat;
}

/// The day state of a segment for the tillage of its rock record.
void StateSetUp(CSegStateVars& state, const RockSlopeInputs& in, CSubObj* slope, const SegFrameSegment& seg) {
    state.owner = slope;
    state.climate = in.climate;
    state.segment = seg.segment;
    state.manLayer = seg.layer;
    state.rotation = seg.rotating;
    state.management = seg.management;
    const int layers = WholeNumberAt(in.resLayers, seg.segment);
    // A count below 3 is replaced, not raised to 3: both 0 and 2 give kSegDefaultLayers.
    // CRockCover sizes its record from this number, so it must be set before the cover object is
    // built.
    state.layerCount = layers >= 3 ? layers : kSegDefaultLayers;
    state.burialLevel = in.burialLevel;
    state.densityAttr = in.density;
    state.initDensityAttr = in.initDensity;
}

/// The most spin-up runs of a rotation before its storing run.
constexpr int kRockSpinUpRuns = 4;

/// The days of one segment computed from its record: the initial cover before its management
/// starts, then its run; a rotation's spin-up runs, its storing run (whose cover of the last
/// simulation day, when it reaches it, becomes the initial value) and the copies forward. -1
/// when a disturbance failed.
int RockSegment(const SegFrameInputs& in, const SegFrameSegment& seg, CAttr* output, CRockCover& rock,
                const RockSegDays& segment, double& initial) {
    const int days = in.days;
    // Days that the run does not reach keep this value. For a management that does not rotate,
    // these are the days before its start, which so show the initial cover.
    std::vector<double> cover(days, initial);
    // Without a rotation there is one stored run and the initial value is left alone, so the
    // segment reports the cover it started with.
    if (!seg.rotating) {
        if (rock.Run(segment, seg.start, seg.blockDays, days, cover.data(), nullptr) < 0) return -1;
        return SegFrameWriteColumn(in, output, cover, seg.segment, "U_FRACTION");
    }
    bool failed = false;
    double previous = initial;
    SegFrameBlock block;
    // Passes share one rock record: Run rewinds the disturbances but not the masses, so each pass
    // starts from the mass the last one left. Only the storing pass hands over the output and the
    // initial value, which keeps spin-up covers out of both.
    block.pass = [&](bool store) {
        // The failure flag is tested first, so after a failed disturbance the record is not run
        // again and later passes only return -1.
        failed = failed || rock.Run(segment, seg.start, seg.blockDays, days, store ? cover.data() : nullptr,
                                    store ? &initial : nullptr) < 0;
        if (failed) return -1;
        return store ? SegFrameWriteColumn(in, output, cover, seg.segment, "U_FRACTION") : 0;
    };
    // Compares the cover at the end of this pass with that of the pass before, so the change must
    // be worked out before previous is overwritten. Spin-up ends on a failure, on an unchanged
    // end, or at kRockSpinUpRuns passes even if the cover still moves.
    block.settled = [&](int passes) {
        const bool changed = ResRunEndChanged(previous, rock.Cover(), kZeroBelow);
        previous = rock.Cover();
        return failed || !changed || passes >= kRockSpinUpRuns;
    };
    return SegFrameRotation(in, seg, block, {output});
}

}  // namespace

double SlopeRockCoverForSeg(int segment, CSubObj* slope) {
    CAttr* segMan = slope ? GetParam("SEG_MAN", slope) : nullptr;
    CAttr* segSoil = slope ? GetParam("SEG_SOIL", slope) : nullptr;
    // A missing management or soil name becomes an empty string and still takes part in the row
    // search below.
    const std::string man = segMan && segment < segMan->GetCount() ? segMan->GetStr(segment) : std::string();
    const std::string soil = segSoil && segment < segSoil->GetCount() ? segSoil->GetStr(segment) : std::string();
    CSubObj* table = slope ? GetParamPtr("SLOPE_ROCK_COVER_INPUTS_PTR", slope) : nullptr;
    CAttr* manNames = table ? GetParam("SLOPE_ROCK_COVER_INPUTS_MAN_NAME", table) : nullptr;
    CAttr* soilNames = table ? GetParam("SLOPE_ROCK_COVER_INPUTS_SOIL_NAME", table) : nullptr;
    CAttr* values = table ? GetParam("SLOPE_ROCK_COVER_INPUTS_VAL", table) : nullptr;
    if (manNames && soilNames && values) {
        // The three columns are read side by side, so the shortest one limits the search and a
        // partly filled row at the end is left out.
        const int rows = std::min({manNames->GetCount(), soilNames->GetCount(), values->GetCount()});
        for (int row = 0; row < rows; ++row)
            if (StrEqualNoCase(manNames->GetStr(row), man) && StrEqualNoCase(soilNames->GetStr(row), soil))
                return std::max(0.0, values->GetFloat(row, 0, kVariantInterval, "U_FRACTION"));
    }
    // Reached when no row matched. A soil that holds the no value gives 0 here, so the sentinel
    // does not enter the cover arithmetic.
    CSubObj* soilObj = segSoil && segment < segSoil->GetCount() ? segSoil->GetObj(segment) : nullptr;
    CAttr* cover = soilObj ? GetParamIfListed("ROCK_COVER", soilObj) : nullptr;
    const double value = cover && cover->GetCount() > 0 ? cover->GetFloat(0, 0, kVariantInterval, "U_FRACTION") : 0;
    return Present(value) ? std::max(0.0, value) : 0;
}

// The coefficient is solved so that Cover gives the initial cover back from the starting mass. For
// a cover of 0.5 and 1000 lb/ac it is -ln(0.5)/1000 = 0.000693, and 1 - exp(-0.000693 * 1000) is
// 0.5 again.
std::unique_ptr<CResidue> RockRecordNew(double initialCover, double fragmentMass, int layers) {
    auto rock = std::make_unique<CResidue>("NORMAL", layers);
    rock->densityClass = "RES_DEN_NORMAL";
    rock->residueClass = "RES_GRAVEL";
    rock->classIndex = kGravelClassIndex;
    rock->stemDecompMult = 0;
    rock->useTempLimit = 0;
    rock->useMoistureLimit = 0;
    // Index 1 is the surface mass that Cover reads and the higher indexes are the soil layers.
    // Index 0 is not set here.
    for (int p = 1; p < layers; ++p) rock->mass[p] = fragmentMass;
    rock->minFlatMass = fragmentMass;
    // Without the cap a cover of 1 would need ln(0). At 0.9999 the logarithm is finite, about
    // -9.21.
    const double c0 = std::min(kRockCoverMax, initialCover);
    // With no fragment mass the coefficient is 0 instead of a division by zero, and Cover then
    // gives 0.
    rock->coverMassCoeff = fragmentMass > kZeroBelow ? -std::log(1 - c0) / fragmentMass : 0;
    return rock;
}

// The result scales the effect of cover in the soil loss, so a surface still rougher than its end
// value gets a little less protection. Roughness 20 with an end of 10 gives 0.5^0.08, about 0.946.
// The negated comparisons also send a NaN to the neutral 1.
double RockRoughnessAdjust(double roughness, double roughnessEnd) {
    if (!(roughness > kZeroBelow && roughnessEnd > kZeroBelow) || !(roughness > roughnessEnd)) return 1;
    return std::pow(roughnessEnd / roughness, 0.08);
}

// Computes an erosion rate from the day's factors, then averages it over the segment by the
// difference of its bottom and top length-slope terms. The guard on the length comes first because
// the length is a divisor below.
double RockDaySoilLoss(const RockDayValues& day, double rockCover, double horiz) {
    if (!(horiz > kZeroBelow)) return 0;
    for (double value : {day.liveCover, day.residueCover, day.nonErodCover, day.erodibility, day.erosivity, day.ridge,
                         day.plu, day.sr, day.cc, day.lsTop, day.lsBottom, day.lengthToBottom})
        if (!Present(value)) return 0;
    // Covers are joined as overlapping, not added, so the total stays within 1 for fractions.
    // Residue 0.3 and live cover 0.5 give 0.65; with rock cover 0.2 the next line gives 0.2 + 0.65
    // - 0.13 = 0.72.
    const double c = day.residueCover + day.liveCover - day.residueCover * day.liveCover;
    const double total = rockCover + c - rockCover * c;
    const double rho = RockRoughnessAdjust(day.roughness, day.roughnessEnd);
    const double rate = std::exp(-3.5 * rho * total) * (1 - day.nonErodCover) * day.erodibility * day.erosivity *
                        day.ridge * day.plu * day.sr * day.cc;
    const double lambda = day.lengthToBottom;
    // The length to the segment's top is lambda - horiz. With lambda 150, horiz 50, lsBottom 1.2
    // and lsTop 1.0 the factor is (180 - 100) / 50 = 1.6, which multiplies the rate before the
    // change from tons to pounds.
    const double loss = rate * (day.lsBottom * lambda - day.lsTop * (lambda - horiz)) / horiz * kLbPerTon;
    // A top term larger than the bottom term makes the result negative. Returning 0 then means
    // that erosion can add to the surface rock mass but not take from it.
    return std::isfinite(loss) && loss > 0 ? loss : 0;
}

// The share of fragments follows the initial cover, not the cover of the day, so the gain does not
// feed on itself. A loss of 2000 lb/ac with cover 0.1 and density 1.325 leaves 2000 * 0.1 * 2 =
// 400 lb/ac.
double RockFragmentGain(double loss, double initialCover, double bulkDensity) {
    const double density = bulkDensity > kZeroBelow ? bulkDensity : kRockBulkDensityDefault;
    return loss * initialCover * (kFragmentDensity / density);
}

std::vector<RockDisturbance> RockDisturbances(CSubObj* management) {
    std::vector<RockDisturbance> found;
    CAttr* depths = management ? GetParamIfListed("MAN_OP_DEPTH", management) : nullptr;
    // CRockCover::Day moves through the result with an index that only goes forward within a run,
    // so the rows must arrive in day order. An operation with several disturbing processes gives
    // one entry for each.
    for (const ResOpDay& row : ResOpsByDay(management)) {
        // A missing column or a short one gives 0, which counts as present, so the process's own
        // depth is not asked for. That fallback is for a row that holds the no value.
        const double rowDepth =
            depths && row.row < depths->GetCount() ? depths->GetFloat(row.row, 0, kVariantInterval, "U_INCH") : 0;
        for (CSubObj* process : ResOpProcessesOfKind(row.operation, "OP_PROCESS_DISTURB_SURF")) {
            RockDisturbance d;
            d.day = row.day;
            d.row = row.row;
            d.operation = row.operation;
            d.process = process;
            if (Present(rowDepth)) {
                d.depth = rowDepth;
            } else {
                CAttr* incorp = GetParamIfListed("OP_INCORP_DEPTH", process);
                d.depth = incorp && incorp->GetCount() > 0 ? incorp->GetFloat(0, 0, kVariantInterval, "U_INCH") : 0;
            }
            found.push_back(d);
        }
    }
    return found;
}

// The state is kept by reference and changed by Day, so it must outlive this object. Its layer
// count must already be set, because the record is sized here.
CRockCover::CRockCover(CSegStateVars& state, double initialCover, double fragmentMass, double bulkDensity,
                       std::vector<RockDisturbance> disturbances)
    : m_state(state),
      m_initialCover(initialCover),
      m_bulkDensity(bulkDensity),
      m_disturbances(std::move(disturbances)) {
    // At least two entries are needed because the surface mass is at index 1. Cover, Day and
    // Record all rely on this single record staying at index 0 of the list.
    m_list.Add(RockRecordNew(initialCover, fragmentMass, std::max(2, state.layerCount)));
}

// Cover grows with mass but levels off: if the starting mass gives 0.5, twice that mass gives 1 -
// 0.5 * 0.5 = 0.75.
double CRockCover::Cover() const {
    const CResidue& rock = *m_list[0];
    return 1 - std::exp(-rock.coverMassCoeff * rock.mass[1]);
}

// Tillage comes before erosion, so the loss is computed with the cover that the day's operations
// leave. Here t selects the operations while d is the simulation day written to the state; they
// differ when a run does not start at day 0.
double CRockCover::Day(int t, int d, const RockDayValues& values, double horiz) {
    m_state.dayIndex = d;
    m_state.simDay = d;
    m_state.manDay = m_state.comboDay = t;
    while (m_next < m_disturbances.size() && m_disturbances[m_next].day < t) ++m_next;
    // Applies every disturbance of this day and leaves m_next at the first later one. The index
    // does not go back when t falls, so a repeated cycle needs StartRun first.
    for (; m_next < m_disturbances.size() && m_disturbances[m_next].day == t; ++m_next) {
        const RockDisturbance& op = m_disturbances[m_next];
        m_state.operation = op.operation;
        m_state.process = op.process;
        m_state.operationRow = op.row;
        // A failure returns before the erosion step, and the record keeps what earlier
        // disturbances of the day already changed.
        if (ResDisturbSurface(m_state, m_list, op.depth) < 0) return -1;
    }
    CResidue& rock = *m_list[0];
    const double loss = RockDaySoilLoss(values, Cover(), horiz);
    // The gain goes to the surface mass and stays in the record for the days and runs that follow,
    // so the returned cover already includes today's fragments.
    rock.mass[1] += RockFragmentGain(loss, m_initialCover, m_bulkDensity);
    return Cover();
}

int CRockCover::Run(const RockSegDays& segment, int start, int count, int period, double* out, double* lastDay) {
    StartRun();
    if (period < 1 || static_cast<int>(segment.days.size()) < period) return 1;
    // Only an opDays list as long as the days list counts; otherwise the run's own counter picks
    // the operations.
    const bool byOpDay = segment.opDays.size() == segment.days.size();
    for (int t = 0, last = 0; t < count; ++t) {
        // The sum is widened before the remainder so that a large start cannot overflow. Start 300
        // with period 365 puts run day 100 at simulation day 35.
        const int d = PositiveMod(static_cast<long long>(start) + t, period);
        const int opDay = byOpDay ? segment.opDays[d] : t;
        // A cycle of the management begins again: its operations come again.
        if (opDay < last) StartRun();
        last = opDay;
        const double cover = Day(opDay, d, segment.days[d], segment.horiz);
        if (cover < 0) return -1;
        if (out) out[d] = cover;
        if (lastDay && d == period - 1) *lastDay = cover;
    }
    return 1;
}

int FnSegSimDayRockCover(CAttr*, CSubObj* slope) {
    if (!slope) return -1;
    const SegFrameInputs frame = SegFrameRead(slope);
    if (frame.byCell)
        return SegFrameFromCells(frame, {{"SEG_SIM_DAY_ROCK_COVER", "SIM_DAY_ROCK_COVER", "U_FRACTION", 0}},
                                 {"SEG_INIT_ROCK_COVER"});
    CAttr* coverOut = SizedOutput("SEG_SIM_DAY_ROCK_COVER");
    CAttr* initOut = SizedOutput("SEG_INIT_ROCK_COVER");
    const RockSlopeInputs in = ReadRockInputs(slope);
    const int days = frame.days;
    // Segments with the same management share one list, so its operations are read once per
    // management. CRockCover takes its own copy and does not change the shared one.
    std::map<CSubObj*, std::vector<RockDisturbance>> disturbances;
    std::vector<double> initials(frame.segments, 0);
    int result = 0;
    // No segment takes another's days: the soil (initial cover, fragments, density) and the
    // place on the slope (LS, lengths) make each segment's cover.
    for (int s = 0; s < frame.segments && days > 0; ++s) {
        const SegFrameSegment seg = SegFrameSegmentOf(frame, s);
        const double c0 = SlopeRockCoverForSeg(s, slope);
        CSubObj* soil = in.segSoil && s < in.segSoil->GetCount() ? in.segSoil->GetObj(s) : nullptr;
        const double m0 = SoilValue(soil, "ROCK_COVER_MASS", "U_POUND_P_AC");
        initials[s] = c0;
        // With no rock cover or no fragment mass the coefficient has nothing to work on, so the
        // cover is written as a constant and neither tillage nor erosion is run.
        if (!(c0 > kZeroBelow && m0 > kZeroBelow)) {
            std::vector<double> constant(days, c0);
            result |= SegFrameWriteColumn(frame, coverOut, constant, s, "U_FRACTION");
            continue;
        }
        auto found = disturbances.find(seg.management);
        if (found == disturbances.end())
            found = disturbances.emplace(seg.management, RockDisturbances(seg.management)).first;
        CSegStateVars state;
        StateSetUp(state, in, slope, seg);
        CRockCover rock(state, c0, m0, SoilValue(soil, "NASIS_BULK_DENSITY_THIRD_BAR", "U_G_P_CM3"), found->second);
        // For a rotation this call may replace initials[s] by the cover of the last simulation
        // day, so the initial values are written only after the loop.
        const int stored = RockSegment(frame, seg, coverOut, rock, ReadSegDays(in, s, days), initials[s]);
        // Stops the whole slope: columns of earlier segments may already be stored, while the
        // initial covers are not written.
        if (stored < 0) return -1;
        result |= stored;
    }
    if (initOut) result |= WriteValues(initOut, initials, "U_FRACTION");
    return result;
}

int FnSimDayRockCover(CAttr*, CSubObj* combo) {
    if (!combo) return 0;
    CAttr* output = SizedOutput("SIM_DAY_ROCK_COVER");
    if (!output) return 0;
    if (!SimObjReadyToCalc(combo, 0, 0)) {
        const int result = SimNotReadyStore(output) > 0;
        SimNotReadyReport(combo);
        return result;
    }
    CAttr* simDays = GetParam("COMBO_DAY_IN_SIM", combo);
    const int days = simDays ? simDays->GetSize() : 0;
    if (days < 1) return 0;
    const double c0 = std::max(0.0, ValueOr(GetParam("COMBO_INITIAL_ROCK_COVER", combo), 0, "U_FRACTION", 0));
    CSubObj* soil = GetParamPtr("COMBO_CURRENT_SOIL_PTR", combo);
    const double m0 = SoilValue(soil, "ROCK_COVER_MASS", "U_POUND_P_AC");
    if (!(c0 > kZeroBelow && m0 > kZeroBelow)) return WriteValues(output, std::vector<double>(days, c0), "U_FRACTION");
    const ComboManagementDays of = ComboManagementDaysOf(combo);
    // At least 1, because it is the divisor when simulation days are mapped to management days.
    const int manDays = std::max(1, of.days);
    // Every simulation day at its management day: the MAN_DAY_ values and the operations of that
    // day, in every cycle of the management.
    RockSegDays segment;
    segment.days.resize(days);
    segment.opDays.resize(days);
    for (int i = 0; i < days; ++i) segment.opDays[i] = PositiveMod(ComboManDayIndex(combo, i), manDays);
    for (const RockInput& input : kComboRockInputs) {
        CAttr* attr = GetParam(input.name, combo);
        const std::vector<double> column =
            DayColumn(attr, 0, input.byManagementDay ? manDays : days, input.unit);
        for (int i = 0; i < days; ++i)
            segment.days[i].*input.field = column[input.byManagementDay ? segment.opDays[i] : i];
    }
    segment.horiz = ValueOr(GetParam("COMBO_LENGTH", combo), 0, "U_FOOT", 0);
    CSubObj* instance = GetParamPtr("COMBO_MAN_INSTANCE_OBJ_PTR", combo);
    CSegStateVars state;
    state.owner = combo;
    state.climate = GetParamPtr("COMBO_CLIMATE_PTR", combo);
    state.management = of.management;
    state.manInstance = instance;
    state.rotation = of.rotation;
    // The number of entries in MAN_RES_LAYERS is the layer count here, not a value stored in it.
    const int layers = GetParamIfListed("MAN_RES_LAYERS", combo) ? GetParamSize("MAN_RES_LAYERS", combo) : 0;
    state.layerCount = layers >= 3 ? layers : kSegDefaultLayers;
    state.burialLevel = instance ? GetParamStr("MAN_INSTANCE_BURIAL_LEVEL", instance, 0) : std::string();
    // The rock record's residue throwing reads the density of the management day before.
    state.densityAttr = GetParamIfListed("MAN_DAY_DENSITY", combo);
    CRockCover rock(state, c0, m0, SoilValue(soil, "NASIS_BULK_DENSITY_THIRD_BAR", "U_G_P_CM3"),
                    RockDisturbances(of.management));
    std::vector<double> cover(days, c0);
    // A rotation runs again from where the last run left while its end still changes.
    double previous = c0;
    // Each run writes all days again, so the values stored at the end are those of the last run.
    // There is no separate storing run as in the segment form. Without a rotation the loop ends
    // after one run.
    for (int runs = 1;; ++runs) {
        if (rock.Run(segment, 0, days, days, cover.data(), nullptr) < 0) return -1;
        const bool changed = ResRunEndChanged(previous, rock.Cover(), kZeroBelow);
        previous = rock.Cover();
        if (!of.rotation || !changed || runs >= kRockSpinUpRuns) break;
    }
    return WriteValues(output, cover, "U_FRACTION");
}

ORVIX_REGISTER_FN(FnSimDayRockCover);
