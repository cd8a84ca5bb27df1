// The roughness model, its daily walk over a slope's segments and over a combination's
// management days.
#include "science/residue/roughness.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <map>
#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/text_helpers.h"
#include "science/common/day_columns.h"
#include "science/common/seg_day_helpers.h"
#include "science/common/slope_params.h"
#include "science/common/values.h"
#include "science/residue/consolidation.h"
#include "science/residue/op_days.h"
#include "science/residue/seg_cover_frame.h"
#include "science/simulation/sim_cells.h"
#include "framework/catalog/fn_registry.h"
#include "science/common/outputs.h"
#include "science/slope/flow_paths.h"
#include "science/vegetation/daily/biomass_sums.h"

namespace {

// A floor for logarithms and divisors: differences and ratios at or below it are treated as zero.
constexpr double kTiny = 1.1754943508222875e-38;  // 2^-126
// Slightly above the base of 6.0, so a fresh state already lies above its final roughness and can
// decay before the first operation.
constexpr double kStartRoughness = 6.1;
constexpr double kBaseRoughness = 6.0;
constexpr int kRoughPasses = 4;

/// Where one form finds the inputs of its walk.
struct RoughNames {
    // Put in front of a coefficient's name to form the lookup path, which lets ReadInputs serve
    // the slope and the combination with the same code.
    const char* coeffPrefix;
    const char* climate;
    const char* canopy;
    const char* flatCover;
    const char* initFlatCover;  ///< null: the form has none
    const char* tillBiomass;
    const char* removalRate;
};
constexpr RoughNames kSegmentNames = {"#RD:SLOPE_COEFF_OBJ_PTR:#RD:COEFF_EROVAN_MODEL_PTR:",
                                      "CLIMATE_PTR",
                                      "SEG_SIM_DAY_CC",
                                      "SEG_SIM_DAY_FRAC_SURF_COVER",
                                      "SEG_INIT_FRAC_SURF_COVER",
                                      "SEG_SIM_DAY_TILL_DEPTH_BIOMASS_SUM",
                                      "SEG_SIM_DAY_PERENN_VEG_BIOMASS_REMOVAL_RATE"};
constexpr RoughNames kComboNames = {"#RD:COMBO_COEFF_OBJ_PTR:#RD:COEFF_EROVAN_MODEL_PTR:",
                                    "COMBO_CLIMATE_PTR",
                                    "MAN_DAY_CC",
                                    "MAN_DAY_FRAC_SURF_COVER",
                                    nullptr,
                                    "MAN_DAY_TILL_DEPTH_BIOMASS_SUM",
                                    "MAN_DAY_PERENN_VEG_BIOMASS_REMOVAL_RATE"};

/// A double brought into a safe range before it becomes a whole number of days.
int ClampedDays(double value) {
    // Casting a double outside the range of int is undefined in C++, so the limits are applied
    // first: 3e12 becomes 1000000000. The negated comparison also catches NaN, which becomes the
    // lower limit.
    if (!(value > -1e9)) return -1000000000;
    return value < 1e9 ? static_cast<int>(value) : 1000000000;
}

/// The clock at which the consolidation curve reaches a roughness whose rise above the base is
/// the share 1 / ratio of the adjusted long-term rise: the curve's end when the roughness has
/// reached the long-term roughness (ratio not above 1).
int CurveDays(double ratio, double t) {
    if (!(ratio - 1 > 0)) return ClampedDays(t + 0.5);
    // This is RoughConsolCurve solved for its day count. A ratio of 2 means half of the rise,
    // ln(1) is 0 and the clock is half of t: t = 2000 gives 1000. The added 0.5 rounds positive
    // results to the nearest day.
    return ClampedDays(t * (0.5 - 0.1 * std::log(ratio - 1)) + 0.5);
}

/// A value of an object's parameter; the fallback when either is missing.
double ObjValue(CSubObj* object, const char* name, const char* unit, double fallback) {
    return object ? ValueOr(GetParam(name, object), 0, unit, fallback) : fallback;
}

/// A yes/no model coefficient of the slope or combination: 1 yes, 0 no, -1 missing.
int CoeffSwitch(CSubObj* object, const char* prefix, const char* name) {
    // Missing is kept apart from no, but the model compares only with 0, so a missing coefficient
    // behaves like yes both for the biomass adjustment and for the decay.
    CAttr* attr = GetParam((std::string(prefix) + name).c_str(), object);
    if (!attr || attr->GetCount() < 1) return -1;
    return attr->GetInt(0, 0) != 0 ? 1 : 0;
}

/// One process of an operation row that the roughness acts on.
struct RoughEvent {
    int offset = 0;  ///< days after the management's first operation
    int row = 0;
    bool disturb = false;  ///< else a new-biomass removal
    double finalRoughness = 0, initRoughness = 0, share = 0, intensity = 0;
    double finalNewBiomass = 0;  ///< the row's final roughness of a new-biomass removal
};

/// What the walk takes from a management.
struct RoughManagement {
    std::vector<RoughEvent> events;  ///< in date order
    int firstOpDate = 0;             ///< the first operation's date; the first management's without one
    double longTerm = 0;             ///< MAN_LONG_TERM_ROUGH, mm
};

// Collects the processes that change roughness, with days counted from the date in row 0. Without
// a management or without rows there are no events, and the walk then consists of decay and
// consolidation alone.
RoughManagement ReadManagement(CSubObj* management, int firstOpFirstMan) {
    RoughManagement man;
    man.firstOpDate = firstOpFirstMan;
    if (!management) return man;
    man.longTerm = ObjValue(management, "MAN_LONG_TERM_ROUGH", "U_MM", 0);
    CAttr* dates = GetParam("OP_DATE", management);
    CAttr* ops = GetParam("OP_PTR", management);
    GetParam("VEG_PTR", management);
    CAttr* depths = GetParam("MAN_OP_DEPTH", management);
    CAttr* newBiomassRough = GetParam("MAN_OP_VEG_NEW_BIOMASS_FINAL_ROUGH", management);
    const int rows = dates && ops ? std::min(dates->GetCount(), ops->GetCount()) : 0;
    if (rows < 1) return man;
    // Row 0 is the origin, not the smallest date. A row dated earlier gets a negative offset,
    // which Pass skips without applying it.
    const int first = dates->GetIntAt(0, 0);
    man.firstOpDate = first;
    for (int row = 0; row < rows; ++row) {
        CSubObj* operation = ops->GetObj(row);
        CAttr* processes = operation ? GetParam("OP_PROCESS_PTR", operation) : nullptr;
        for (int p = 0, n = processes ? processes->GetCount() : 0; p < n; ++p) {
            const std::string kind = processes->GetStr(p);
            CSubObj* process = processes->GetObj(p);
            RoughEvent event;
            event.offset = dates->GetIntAt(row, 0) - first;
            event.row = row;
            if (kind == "OP_PROCESS_DISTURB_SURF") {
                double depth = ValueOr(depths, row, "U_INCH", kNoValueFloat);
                if (depth == kNoValueFloat) {
                    CAttr* incorp = process ? GetParam("OP_INCORP_DEPTH", process) : nullptr;
                    // With no depth in the row and none in the process the event is dropped, since
                    // its depth cannot be tested.
                    if (!incorp || incorp->GetCount() < 1) continue;
                    depth = ValueOr(incorp, 0, "U_INCH", 0);
                }
                // Work no deeper than 0.01 inch leaves the roughness unchanged.
                if (!(depth > 0.01)) continue;
                event.disturb = true;
                event.finalRoughness = ObjValue(process, "OP_ROUGH_FINAL", "U_MM", 0);
                event.initRoughness = ObjValue(process, "OP_ROUGH_INIT", "U_MM", 0);
                event.share = ObjValue(process, "OP_PERC_SURF_DIST", "U_FRACTION", 0);
                event.intensity = ObjValue(process, "OP_TILLAGE_INTENSITY", "U_FRACTION", 0);
                man.events.push_back(event);
            } else if (kind == "OP_PROCESS_NEW_BIOMASS_REMOVAL") {
                CAttr* disturbs = process ? GetParam("OP_BIOMASS_NEW_REM_DISTURBS_SURFACE", process) : nullptr;
                // Only an explicit 0 excludes the removal; a missing flag counts as disturbing the
                // surface.
                if (disturbs && disturbs->GetCount() > 0 && disturbs->GetInt(0, 0) == 0) continue;
                event.finalNewBiomass = ValueOr(newBiomassRough, row, "U_MM", 0);
                man.events.push_back(event);
            }
        }
    }
    // The stable sort keeps row and process order within a day. That order matters because each
    // event works on the state left by the one before.
    std::stable_sort(man.events.begin(), man.events.end(),
                     [](const RoughEvent& a, const RoughEvent& b) { return a.offset < b.offset; });
    return man;
}

/// The inputs of the slope that every segment's walk reads, looked up once.
struct RoughInputs {
    std::vector<double> precip, erosivity;  ///< 365 days of the climate, mm and erosivity units
    CAttr* canopy = nullptr;
    CAttr* flatCover = nullptr;
    CAttr* initFlatCover = nullptr;
    CAttr* tillBiomass = nullptr;
    CAttr* removalRate = nullptr;
    CSubObj* climate = nullptr;
    int biomassAdjust = -1, decay = -1;
    double nwrrFraction = 0.8;
};

RoughInputs ReadInputs(CSubObj* object, const RoughNames& names) {
    RoughInputs in;
    in.climate = GetParamPtr(names.climate, object);
    if (in.climate) {
        in.precip = AttrSeries(GetParam("DAILY_PRECIP", in.climate), "U_MM");
        in.erosivity = AttrSeries(GetParam("EI_DAILY_AMOUNT", in.climate), "U_ENGLISH_EROS_STORM");
    }
    // Makes index 0 to 364 valid whatever the climate holds: a longer series is cut and a shorter
    // or missing one is filled with zeros, which cause no decay on those days.
    in.precip.resize(365, 0);
    in.erosivity.resize(365, 0);
    in.canopy = GetParam(names.canopy, object);
    in.flatCover = GetParam(names.flatCover, object);
    if (names.initFlatCover) in.initFlatCover = GetParam(names.initFlatCover, object);
    in.tillBiomass = GetParam(names.tillBiomass, object);
    in.removalRate = GetParam(names.removalRate, object);
    in.biomassAdjust = CoeffSwitch(object, names.coeffPrefix, "ERV_COEFF_DO_ROUGH_BIOMASS_ADJUST");
    in.decay = CoeffSwitch(object, names.coeffPrefix, "ERV_COEFF_DO_ROUGH_DECAY");
    CAttr* frozen = in.climate ? GetParam("CHOOSE_FROZEN_EI", in.climate) : nullptr;
    CAttr* requiv = in.climate ? GetParam("REQUIV_CALC_CHOICE", in.climate) : nullptr;
    // A missing choice counts as on, so only an explicit 0 switches it off.
    const bool frozenOn = !frozen || frozen->GetCount() < 1 || frozen->GetInt(0, 0) != 0;
    if (frozenOn && requiv && ChoiceOrDefault(requiv) == "REQUIV_CALC_CHOICE_PULLMAN") {
        CAttr* fraction = GetParam((std::string(names.coeffPrefix) + "ERV_COEFF_NWRR_FRAC_BIOMASS_ADJUST").c_str(), object);
        // With the fallback of 0 the biomass term in RoughTextureAdjust becomes exactly 1, so
        // biomass no longer reduces the roughness.
        in.nwrrFraction = ValueOr(fraction, 0, "U_NONE", 0);
    }
    return in;
}

/// The soil of one day as the roughness reads it.
struct RoughSoil {
    double clay = 0, silt = 0, years = 0;
};

/// The days of one segment's roughness, written at their simulation days.
struct RoughColumns {
    std::vector<double> roughness, end, subfactor;
    explicit RoughColumns(int days) : roughness(days), end(days), subfactor(days) {}
    // Fills from the first day up to, but not including, the second, so from = 0 with to = 0
    // changes nothing. Both must lie within the column length.
    void Fill(int from, int to, double r, double e, double s) {
        std::fill(roughness.begin() + from, roughness.begin() + to, r);
        std::fill(end.begin() + from, end.begin() + to, e);
        std::fill(subfactor.begin() + from, subfactor.begin() + to, s);
    }
};

/// The walk of one segment over its management.
class CRoughWalk {
public:
    // The inputs and the management are held by reference and must outlive the walk. The caller
    // still has to fill context and call RoughStateInit before the first Pass, since neither is
    // done here.
    CRoughWalk(const RoughInputs& in, const RoughManagement& man, CSubObj* management, int segment, int days)
        : m_in(in), m_man(man), m_segment(segment), m_days(days) {
        m_state.management = management;
        m_tillBiomass = DayColumn(in.tillBiomass, segment, days, nullptr);
        m_removal = DayColumn(in.removalRate, segment, days, nullptr);
    }

    CRoughnessStuff state;
    RoughContext context;
    /// When given, the soil of each day, taken before the day's operations.
    std::vector<RoughSoil> soilOfDay;
    /// When given, the day of the year of each count; else counted from the first operation.
    std::vector<int> dayOfYear;

    /// SegRoughDays: the block of count days from start; with out, each day's values are stored.
    /// The roughness of the last simulation day when stepped, else 6.0.
    double Pass(int start, int count, bool wrap, RoughColumns* out) {
        // The events start over on each pass while state and context carry on, and this is what
        // lets repeated passes of a rotation approach a steady cycle.
        size_t next = 0;
        double last = kBaseRoughness;
        SegFrameWalk(
            start, count, m_days, wrap,
            [&](int k) {
                const int day = PositiveMod(static_cast<long long>(start) + k, m_days);
                // Replaces the context's soil before the day's operations, because their texture
                // adjustment and consolidation curve read it. The values stay in the context after
                // the pass.
                if (day < static_cast<int>(soilOfDay.size())) {
                    context.clay = soilOfDay[day].clay;
                    context.silt = soilOfDay[day].silt;
                    context.years = soilOfDay[day].years;
                }
                // Moves past events that lie before this day, and applies only those that fall on
                // it.
                for (; next < m_man.events.size() && m_man.events[next].offset <= k; ++next)
                    if (m_man.events[next].offset == k) Apply(m_man.events[next], day);
            },
            [&](int k, int day) {
                Step(k, day);
                if (out) {
                    // Stored after the step, so a day shows its roughness after tillage, decay and
                    // the consolidation floor together.
                    out->roughness[day] = state.currentRoughness;
                    out->end[day] = state.finalRoughness;
                    out->subfactor[day] = RoughSubfactor(state, state.currentRoughness);
                }
                if (day == m_days - 1) last = state.currentRoughness;
            });
        return last;
    }

private:
    void Apply(const RoughEvent& event, int day) {
        if (event.disturb) {
            // The final roughness and the day's biomass must be set before the disturbance,
            // because RoughTextureAdjust uses the first as its floor and the second in its biomass
            // term.
            state.finalRoughness = event.finalRoughness;
            state.tillDepthBiomass = m_tillBiomass[day];
            RoughOperationDisturb(state, context, event.share, event.initRoughness, event.intensity);
            return;
        }
        const double f = event.finalNewBiomass;
        // The target is renewed even while an earlier removal is still running. In that case the
        // function returns next, so the running duration, rate and start stay as they were.
        context.target = RoughTextureAdjust(state, context, f);
        if (context.remaining > 0) return;
        context.total = context.remaining =
            NewBiomassRemDuration(m_state, event.row, day, m_segment, m_days, m_in.removalRate);
        const double ratio = state.currentRoughness > 0 ? f / state.currentRoughness : 0;
        // The rate is negative when roughness has to rise. From 6 to 12 over 10 days it is
        // -ln(2)/10 = -0.0693, so Step reaches 6 * exp(0.0693 * 5), about 8.5, after 5 days.
        context.rate = ratio > kTiny && context.total > kTiny ? -std::log(ratio) / context.total : 0;
        context.startRoughness = state.currentRoughness;
    }

    void Step(int k, int day) {
        CRoughnessStuff& s = state;
        // Only a day that really removes biomass uses up the duration, so a removal with gaps
        // between its days lasts longer on the calendar.
        if (context.remaining > 0 && m_removal[day] > kTiny) {
            const double x = context.startRoughness * std::exp(-context.rate * (context.total - context.remaining));
            const double r = s.currentRoughness;
            // Takes the largest of the exponential path, the present value and an even step to the
            // target, then caps it at the target. With roughness 6, target 12 and 3 days left the
            // even step gives 8; with 1 day left it gives the target itself, so the removal ends
            // there.
            s.currentRoughness =
                std::min(context.target, std::max({x, r, r + (context.target - r) / context.remaining}));
            context.remaining -= 1;
            s.daysSinceDisturbance = 0;
        }
        const int year = k < static_cast<int>(dayOfYear.size())
                             ? dayOfYear[k]
                             : PositiveMod(static_cast<long long>(m_man.firstOpDate) - 1 + k, 365);
        // Decay runs after the operations and any removal of the day, so rain acts on the new
        // surface. The climate index is the day of the year, while the cover is looked up by
        // simulation or management day.
        s.currentRoughness = RoughDecay(s, context, day, m_in.precip[year], m_in.erosivity[year]);
        s.tillDepthBiomass = m_tillBiomass[day];
        // The cap keeps the counter from overflowing over long undisturbed walks. It is raised
        // before the curve is read, so the day of a full disturbance is already day 1 on the
        // curve.
        if (s.daysSinceDisturbance < 1000000000) ++s.daysSinceDisturbance;
        s.consolidatedRoughness = RoughConsolCurve(s, context);
        // The consolidation curve is the lower limit of the roughness. Once it takes over, the
        // fraction saved by the last disturbance applies, and a cycle roughness above the base is
        // brought down to it so that RoughSubfactor measures from the base.
        if (s.currentRoughness < s.consolidatedRoughness) {
            s.roughnessFraction = s.savedFraction;
            s.currentRoughness = s.consolidatedRoughness;
            if (s.baseRoughness < s.cycleRoughness) s.cycleRoughness = s.baseRoughness;
        }
    }

    const RoughInputs& m_in;
    const RoughManagement& m_man;
    CSegStateVars m_state;
    int m_segment;
    int m_days;
    std::vector<double> m_tillBiomass, m_removal;
};

/// Stores one value of a per-segment output; 0 for a missing output or segment.
int StoreSegmentValue(CAttr* attr, int segment, double value) {
    // A value that is not finite is refused, so the output keeps what it held.
    if (!attr || segment >= attr->GetCount() || !std::isfinite(value)) return 0;
    return attr->SetFloat(value, segment, 0, kVariantInterval, nullptr) > 0;
}

/// A fraction of a soil; 0 when missing or not a plain non-negative value.
double SoilFraction(CSubObj* soil, const char* name) {
    // A negative or NaN fraction becomes 0, because TextureFactor raises it to a fractional power,
    // which would give NaN for a negative number.
    const double value = ObjValue(soil, name, "U_FRACTION", 0);
    return value >= 0 ? value : 0;
}

}  // namespace

double RoughContext::TextureFactor() const {
    // The powers are computed again only when the texture changes, which matters because the
    // factor is needed several times a day. Clay 0.2 and silt 0.4 give 0.952 + 0.127, about 1.08;
    // a soil without either gets the floor of 0.6.
    if (!(clay == m_textureClay && silt == m_textureSilt)) {
        m_texture = std::max(0.6, 1.47 * std::pow(clay, 0.27) + 0.16 * std::pow(silt, 0.25));
        m_textureClay = clay;
        m_textureSilt = silt;
    }
    return m_texture;
}

void RoughStateInit(CRoughnessStuff& state, double longTerm, int biomassAdjust, int decay) {
    state.baseRoughness = state.cycleRoughness = state.finalRoughness = kBaseRoughness;
    state.roughnessFraction = 1.0;
    state.daysSinceDisturbance = 0;
    state.consolidatedRoughness = kStartRoughness;
    state.savedFraction = 1.0;
    state.longTermRoughness = longTerm;
    state.currentRoughness = kStartRoughness;
    state.tillDepthBiomass = 0;
    state.biomassAdjust = biomassAdjust;
    state.decay = decay;
}

double RoughTextureAdjust(const CRoughnessStuff& state, const RoughContext& context, double roughness) {
    const double rf = state.finalRoughness;
    // Roughness at or below the final value is not adjusted, so the texture factor cannot raise or
    // lower it.
    if (!(roughness > rf)) return roughness;
    double l = context.TextureFactor() * roughness;
    if (state.biomassAdjust != 0 && l > rf) {
        const double a = context.nwrrFraction;
        // Only the part above the final roughness is scaled. With a = 0.8, a final roughness of 6
        // and l = 20, no biomass leaves 14 * 0.2 + 6 = 8.8, while a biomass of 1000 gives a factor
        // of about 0.82 and a result near 17.5.
        l = (l - rf) * ((1 - std::exp(-0.0015 * state.tillDepthBiomass)) * a + (1 - a)) + rf;
    }
    // The texture factor can be as low as 0.6, so 8 could become 4.8; the final roughness stays
    // the lower limit.
    return std::max(rf, l);
}

// Rougher ground gives a smaller subfactor: with the base of 6 and a fraction of 1, roughness 6
// gives 1 and 20 gives exp(-0.364), about 0.695. When the cycle roughness lies below the base, the
// argument is ignored and the result rises above 1, up to 1.17 at a cycle roughness of 0.
double RoughSubfactor(const CRoughnessStuff& state, double roughness) {
    if (!(state.baseRoughness > state.cycleRoughness))
        return std::exp(-0.026 * (std::max(0.0, state.roughnessFraction * roughness) - state.baseRoughness));
    return 1.17 * std::exp(-0.026 * state.cycleRoughness);
}

// Reverses the upper branch of RoughSubfactor and gives the effective roughness, with the fraction
// already in it: 0.695 leads back to about 20. Values above 1 have no place on that branch, so the
// cycle roughness is returned. The floor keeps the logarithm finite for a subfactor of 0.
double RoughFromSubfactor(const CRoughnessStuff& state, double subfactor) {
    if (subfactor > 1) return state.cycleRoughness;
    return state.baseRoughness - std::log(std::max(subfactor, kTiny)) / 0.026;
}

double RoughConsolCurve(const CRoughnessStuff& state, const RoughContext& context) {
    const double longTerm = RoughTextureAdjust(state, context, state.longTermRoughness);
    const double t = context.Days();
    // A consolidation time below one day means the long-term roughness is reached at once, which
    // also avoids dividing by zero.
    if (!(t >= 1)) return longTerm;
    const double m = std::min(state.baseRoughness, state.cycleRoughness);
    const double d = std::min<double>(state.daysSinceDisturbance, t);
    // An S-shaped rise from m to the long-term value. With m = 6 and a long-term value of 12 it
    // gives about 6.04 at day 0, 9 halfway and 11.96 at the end. It does not meet either limit
    // exactly, and the cap on d holds it at its end value.
    return (longTerm - m) / (std::exp((0.5 - d / t) / 0.1) + 1) + m;
}

int RoughConsolDays(const CRoughnessStuff& state, const RoughContext& context, double roughness) {
    const double rb = state.baseRoughness;
    const double longTerm = RoughTextureAdjust(state, context, state.longTermRoughness);
    // If the long-term value or the given roughness does not rise above the base, there is no
    // point on the curve to find, and the clock starts at 0.
    if (!(longTerm - rb > kTiny && roughness - rb > kTiny)) return 0;
    return CurveDays((longTerm - rb) / (roughness - rb), context.Days());
}

double RoughDecay(const CRoughnessStuff& state, const RoughContext& context, int day, double precipitation,
                  double erosivity) {
    const double r = state.currentRoughness, rf = state.finalRoughness;
    if (state.decay == 0 || !(r > rf)) return r;
    const int n = static_cast<int>(context.canopy.size());
    const double h = day >= 0 && day < n ? context.canopy[day] : 0;
    // Uses the flat cover of the day before; day 0 has none in the column and takes the initial
    // value that the caller supplies.
    const double c = day > 0 && day - 1 < static_cast<int>(context.flatCover.size()) ? context.flatCover[day - 1]
                                                                                      : context.initialFlatCover;
    const double loss = 0.012 * erosivity * h * std::exp(-0.025 * std::max(0.0, c)) + 0.0057 * precipitation;
    // Only the part above the final roughness decays. Erosivity 50, canopy factor 1, cover 40
    // percent and 20 mm of rain give a loss of 0.221 + 0.114 = 0.335; roughness 20 over a final 6
    // then becomes 6 + 14 * 0.846, about 17.8.
    return std::max(rf, rf + (r - rf) * std::exp(-0.5 * loss));
}

void RoughOperationDisturb(CRoughnessStuff& state, const RoughContext& context, double p, double r0, double q) {
    CRoughnessStuff& s = state;
    // The intensity q sets how much of the old roughness is wiped out: with q = 0.5, a current
    // value of 10 and an adjusted new value of 30, h is 20. With q = 1 nothing of the old surface
    // remains.
    const double h = (1 - q) * s.currentRoughness + q * RoughTextureAdjust(s, context, r0);
    s.cycleRoughness = std::min(s.cycleRoughness, h);
    // Practically the whole surface is worked, so its history is dropped: both fractions return to
    // 1, the clock to 0, and the blending of two surfaces below is not needed.
    if (p > 0.9999) {
        s.roughnessFraction = s.savedFraction = 1;
        s.daysSinceDisturbance = 0;
        s.currentRoughness = s.cycleRoughness = h;
        return;
    }
    const double u = 1 - p, v = std::min(h, 6.0);
    // The undisturbed share is read from the curve with the clock as it stood before this
    // operation, so this must come before daysSinceDisturbance is assigned.
    const double d = RoughConsolCurve(s, context);
    const double e = RoughSubfactor(s, d), g = RoughSubfactor(s, v);
    // Weights the undisturbed and disturbed shares by area: d = 9 on 0.6 of the surface and v = 6
    // on 0.4 give 7.8.
    const double i = d * u + v * p;
    s.consolidatedRoughness = i;
    const double k = e * u + g * p;
    // A first setting of the clock, kept when the cycle roughness is below the base. The other
    // branches below replace it by 0 or by a clock that matches the mixed subfactor.
    s.daysSinceDisturbance = RoughConsolDays(s, context, i);
    const double rb = s.baseRoughness;
    double pPrime;
    if (s.cycleRoughness < rb) {
        pPrime = s.cycleRoughness;
    } else if (k > 1) {
        s.daysSinceDisturbance = 0;
        pPrime = rb;
    } else {
        pPrime = RoughFromSubfactor(s, k);
        if (pPrime - rb < kTiny) {
            s.daysSinceDisturbance = 0;
        } else {
            const double longTerm = RoughTextureAdjust(s, context, s.longTermRoughness);
            // Places the clock where the curve gives the effective roughness pPrime, so that
            // consolidation goes on from the state of the mixed surface.
            s.daysSinceDisturbance = CurveDays((longTerm - rb) / (pPrime - rb), context.Days());
        }
    }
    s.savedFraction = i > kTiny ? std::min(1.0, pPrime / i) : 1.0;
    // Both subfactors read roughnessFraction, so they must be computed before that field is
    // replaced below.
    const double vMix = RoughSubfactor(s, h) * p + RoughSubfactor(s, s.currentRoughness) * u;
    const double hMix = h * p + s.currentRoughness * u;
    const double n = RoughFromSubfactor(s, vMix);
    // Averaging subfactors gives less effective roughness than averaging roughness, and the
    // fraction records the gap. With p = 0.5, h = 26, a current value of 6 and a fraction of 1,
    // the mixed subfactor 0.797 equals a roughness of 14.7 against a mean of 16, so the new
    // fraction is 0.92 * 0.5 + 0.5 = 0.96.
    s.roughnessFraction = std::min(1.0, (hMix > kTiny ? n / hMix : 1.0) * p + s.roughnessFraction * u);
    // The consolidated mixture i is the lower limit here too, in line with the floor that Step
    // applies each day.
    s.currentRoughness = s.cycleRoughness = std::max(hMix, i);
}

int FnSegSimDayRoughCalc(CAttr* /*trigger*/, CSubObj* slope) {
    if (!slope) return 0;
    const SegFrameInputs in = SegFrameRead(slope);
    if (in.byCell)
        return SegFrameFromCells(in,
                                 {{"SEG_SIM_DAY_ROUGHNESS", "MAN_DAY_ROUGHNESS", "U_MM", -1},
                                  {"SEG_SIM_DAY_ROUGHNESS_END", "MAN_DAY_ROUGHNESS_END", "U_MM", -1},
                                  {"SEG_SIM_DAY_SR", "MAN_DAY_SR", "U_FRACTION", -1}},
                                 {"SEG_INIT_ROUGHNESS"});
    const RoughInputs inputs = ReadInputs(slope, kSegmentNames);
    CAttr* segSoil = GetParam("SEG_SOIL", slope);
    CAttr* roughness = SizedOutput("SEG_SIM_DAY_ROUGHNESS");
    CAttr* end = SizedOutput("SEG_SIM_DAY_ROUGHNESS_END");
    CAttr* subfactor = SizedOutput("SEG_SIM_DAY_SR");
    CAttr* initial = SizedOutput("SEG_INIT_ROUGHNESS");
    const int days = in.days;
    if (days < 1 || !roughness || !end || !subfactor) return 0;
    std::map<CSubObj*, RoughManagement> managements;
    int result = 0;
    for (int s = 0; s < in.segments; ++s) {
        const SegFrameSegment seg = SegFrameSegmentOf(in, s);
        auto known = managements.find(seg.management);
        if (known == managements.end())
            known = managements.emplace(seg.management, ReadManagement(seg.management, in.firstOpFirstMan)).first;
        CRoughWalk walk(inputs, known->second, seg.management, s, days);
        RoughContext& context = walk.context;
        CSubObj* soil = segSoil && s < segSoil->GetCount() ? segSoil->GetObj(s) : nullptr;
        context.clay = SoilFraction(soil, "CLAY");
        context.silt = SoilFraction(soil, "SILT");
        context.years = std::max(0.0, ConsolidationYears(soil, inputs.climate));
        context.nwrrFraction = inputs.nwrrFraction;
        context.canopy = DayColumn(inputs.canopy, s, days, nullptr);
        context.flatCover = DayColumn(inputs.flatCover, s, days, "U_PERCENT");
        context.initialFlatCover = ValueOr(inputs.initFlatCover, s, "U_PERCENT", 0);
        RoughStateInit(walk.state, known->second.longTerm, inputs.biomassAdjust, inputs.decay);
        RoughColumns out(days);
        double last = kBaseRoughness;
        if (seg.rotating) {
            double previous = kBaseRoughness, change = 0;
            SegFrameBlock block;
            block.pass = [&](bool store) {
                if (!store) {
                    last = walk.Pass(seg.start, seg.blockDays, true, nullptr);
                    // The change is in percent of the previous end value: from 10 to 9.6 is 4. For
                    // a previous value near zero the plain difference times 100 is used, which
                    // avoids dividing by it.
                    change = previous > 1e-4 ? std::abs(previous - last) * 100 / previous
                                             : std::abs(previous - last) * 100;
                    return 0;
                }
                last = walk.Pass(seg.start, seg.blockDays, true, &out);
                // The bitwise or makes all three columns get written; a logical or would stop
                // after the first one that reports a change.
                return SegFrameWriteColumn(in, roughness, out.roughness, s, nullptr) |
                       SegFrameWriteColumn(in, end, out.end, s, nullptr) |
                       SegFrameWriteColumn(in, subfactor, out.subfactor, s, nullptr);
            };
            block.settled = [&](int passes) {
                // A clock this high after the first pass means that no operation restarted it for
                // a whole period. It is moved on by the full consolidation time so that the
                // surface counts as long settled, and the change of 100 forces another pass.
                if (passes == 1 && walk.state.daysSinceDisturbance >= days) {
                    walk.state.daysSinceDisturbance = ClampedDays(walk.state.daysSinceDisturbance +
                                                                  static_cast<double>(ClampedDays(365 * context.years)));
                    change = 100;
                }
                previous = last;
                return change <= 5 || passes >= kRoughPasses;
            };
            out.Fill(0, days, kStartRoughness, kStartRoughness, 1.0);
            const int stored = SegFrameRotation(in, seg, block, {roughness, end, subfactor});
            if (stored < 0) return -1;
            result |= stored;
        } else {
            // Days before the management starts show the starting values; the pass then writes
            // from the start day on.
            out.Fill(0, seg.start, kStartRoughness, kStartRoughness, 1.0);
            walk.Pass(seg.start, days, false, &out);
            result |= SegFrameWriteColumn(in, roughness, out.roughness, s, nullptr) |
                      SegFrameWriteColumn(in, end, out.end, s, nullptr) |
                      SegFrameWriteColumn(in, subfactor, out.subfactor, s, nullptr);
            // Without a rotation the initial value is the base roughness, not the end of the pass,
            // because the last day does not lead back into the first.
            last = kBaseRoughness;
        }
        result |= StoreSegmentValue(initial, s, last);
    }
    return result;
}

int FnManDayRoughCalc(CAttr* /*trigger*/, CSubObj* combo) {
    if (!combo) return 0;
    CAttr* roughness = SizedOutput("MAN_DAY_ROUGHNESS");
    CAttr* end = SizedOutput("MAN_DAY_ROUGHNESS_END");
    CAttr* subfactor = SizedOutput("MAN_DAY_SR");
    if (!roughness || !end || !subfactor) return 0;
    if (GetParamStr("COMBO_TYPE", combo, 0) == "COMBO_TYPE_EXTERNAL")
        return WriteEvery(roughness, 0, nullptr) | WriteEvery(end, 0, nullptr) | WriteEvery(subfactor, 0, nullptr);
    if (!SimObjReadyToCalc(combo, 0, 0)) {
        int result = 0;
        for (CAttr* output : {roughness, end, subfactor}) result |= SimNotReadyStore(output) > 0;
        SimNotReadyReport(combo);
        return result;
    }
    const ComboManagementDays of = ComboManagementDaysOf(combo);
    const int days = of.days;
    if (days < 1) return 0;
    const RoughInputs inputs = ReadInputs(combo, kComboNames);
    // The date fallback of 0 has no effect on the climate days here, because dayOfYear is filled
    // for each management day and Step prefers it.
    const RoughManagement man = ReadManagement(of.management, 0);
    CRoughWalk walk(inputs, man, of.management, 0, days);
    RoughContext& context = walk.context;
    context.nwrrFraction = inputs.nwrrFraction;
    context.canopy = DayColumn(inputs.canopy, 0, days, nullptr);
    context.flatCover = DayColumn(inputs.flatCover, 0, days, "U_PERCENT");
    // The day before management day 0: the last management day of a rotation, none otherwise.
    context.initialFlatCover = of.rotation ? context.flatCover[days - 1] : 0;
    // Each day's soil, its texture and consolidation time read once per soil.
    CAttr* soils = GetParam("MAN_DAY_SOIL_PTR", combo);
    // Days without a soil share the entry of the null key, so the soil functions are called once
    // for them too.
    std::map<CSubObj*, RoughSoil> soilValues;
    walk.soilOfDay.resize(days);
    walk.dayOfYear.resize(days);
    for (int j = 0; j < days; ++j) {
        CSubObj* soil = ObjectAt(soils, j);
        auto known = soilValues.find(soil);
        if (known == soilValues.end()) {
            RoughSoil values;
            values.clay = SoilFraction(soil, "CLAY");
            values.silt = SoilFraction(soil, "SILT");
            values.years = std::max(0.0, ConsolidationYears(soil, inputs.climate));
            known = soilValues.emplace(soil, values).first;
        }
        walk.soilOfDay[j] = known->second;
        walk.dayOfYear[j] = ComboManDayOfYear(combo, j);
    }
    RoughStateInit(walk.state, man.longTerm, inputs.biomassAdjust, inputs.decay);
    RoughColumns out(days);
    // A rotation runs again from where the last pass left; the pass after the first settled one
    // is the last, and there are at most kRoughPasses.
    double previous = kBaseRoughness;
    bool settled = false;
    // Every pass fills the columns again, so the last one decides what is stored. The settled flag
    // is tested after the pass, which gives one more pass once the change is at most 5 percent,
    // within the limit of kRoughPasses.
    for (int passes = 1; passes <= kRoughPasses; ++passes) {
        walk.Pass(0, days, true, &out);
        if (settled || !of.rotation) break;
        const double last = out.roughness[days - 1];
        double change =
            previous > 1e-4 ? std::abs(previous - last) * 100 / previous : std::abs(previous - last) * 100;
        if (passes == 1 && walk.state.daysSinceDisturbance >= days) {
            // The years used here are those of the last day walked, since Pass replaces the
            // context's soil day by day.
            walk.state.daysSinceDisturbance = ClampedDays(walk.state.daysSinceDisturbance +
                                                          static_cast<double>(ClampedDays(365 * context.years)));
            change = 100;
        }
        previous = last;
        settled = change <= 5;
    }
    return WriteValues(roughness, out.roughness, nullptr) | WriteValues(end, out.end, nullptr) |
           WriteValues(subfactor, out.subfactor, nullptr);
}

ORVIX_REGISTER_FN(FnManDayRoughCalc);
