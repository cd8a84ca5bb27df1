// The daily topographic factor of a profile's segments: the exponents of the length factor and
// the LS values along each segment, by sections or by the network of input segments.
#include "science/erosion/ls_factor.h"
#include "science/common/constants.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"
#include "science/erosion/positions.h"
#include "science/erosion/seg_factor_inputs.h"
#include "science/slope/steepness.h"
#include "science/common/day_columns.h"
#include "science/common/day_repeats.h"
#include "science/slope/flow_paths.h"
#include "science/common/input_segs.h"
#include "science/common/model_coeffs.h"
#include "science/common/moved_segments.h"
#include "science/slope/profile_geometry.h"
#include "science/common/slope_params.h"
#include "science/slope/topo_factor.h"
#include "science/common/layer_controls.h"
#include "science/common/seg_day_helpers.h"
#include "science/common/values.h"

namespace {

/// The length of the unit plot, feet.
constexpr double kUnitPlotLength = 72.6;

/// x^y of a length ratio x: +0 for x = +0 and y > 0, as the call would give, without it.
double LengthPower(double x, double y) {
    // The sign test leaves -0 to std::pow, which can return -0 for it, and the test on y leaves
    // out 0^0, which is 1, and negative powers, which are infinite.
    return x == 0 && !std::signbit(x) && y > 0 ? 0.0 : std::pow(x, y);
}

/// SegmentLSValues with the steepness's SteepnessSine.
SegmentLS LSOfSine(bool coldRegion, double steepness, double sine, double top, double bottom, double exponent) {
    SegmentLS ls;
    ls.top = ErosivityEquivalentOfSine(coldRegion, steepness, sine, top, exponent);
    ls.bottom = ErosivityEquivalentOfSine(coldRegion, steepness, sine, bottom, exponent);
    const double length = bottom - top;
    // A segment without length has no interval to average over, and both divisions below would be
    // by zero. The negated test also sends a NaN length this way.
    if (!(length > kZeroBelow)) {
        ls.average = ls.bottom;
        ls.centroid = bottom;
        return ls;
    }
    // LS times length stands for the total from the top of erosion down to that point, so the
    // difference of two totals belongs to the segment. With LS 1.0 at 100 ft and 1.5 at 200 ft the
    // average is (300 - 100) / 100 = 2.0, above both ends.
    ls.average = (ls.bottom * bottom - ls.top * top) / length;
    const double u = top / kUnitPlotLength, w = bottom / kUnitPlotLength, m = exponent;
    // The centroid is the integral of x^(m+1) over that of x^m between the two ends, scaled back
    // to feet. With m = 0 it is the midpoint, 150 ft for 100 to 200 ft; with m = 0.5 and the top
    // at 0 it is 0.6 of the bottom length, so it shifts downslope as m grows.
    ls.centroid = kUnitPlotLength * ((std::pow(w, m + 2) - LengthPower(u, m + 2)) / (m + 2)) /
                  ((std::pow(w, m + 1) - LengthPower(u, m + 1)) / (m + 1));
    return ls;
}

/// The fixed exponent of the climate's frozen-soil method; 0 for a text that is none of them.
double FrozenSoilExponent(CSubObj* slope, CSubObj* climate) {
    CAttr* choice = climate ? GetParamIfListed("REQUIV_CALC_CHOICE", climate) : nullptr;
    // Without a climate or a choice the text stays empty and matches no method, giving 0. That
    // case does occur, because FnSegSimDaySlopeLengthExpon also comes here when there is no
    // climate.
    const std::string method = choice && choice->GetCount() > 0 ? ChoiceOrDefault(choice) : std::string();
    if (method == "REQUIV_CALC_CHOICE_PULLMAN")
        return SlopeModelCoeff(slope, "ERV_COEFF_NWRR_SLOPE_LEN_EXPON", "U_NONE");
    if (method == "REQUIV_CALC_CHOICE_COLORADO_NW" || method == "REQUIV_CALC_CHOICE_COLORADO_SW")
        return SlopeModelCoeff(slope, "ERV_COEFF_RMOD_SLOPE_LEN_EXPON", "U_NONE");
    return 0;
}

/// The outputs of the LS function.
struct LSOutputs {
    CAttr* segS = SizedOutput("SEG_S_VAL");
    CAttr* dayS = SizedOutput("SEG_SIM_DAY_S_VAL");
    CAttr* top = SizedOutput("SEG_SIM_DAY_LS_TOP_VAL");
    CAttr* bottom = SizedOutput("SEG_SIM_DAY_LS_BOTTOM_VAL");
    CAttr* average = SizedOutput("SEG_SIM_DAY_LS_VAL");
    CAttr* centroid = SizedOutput("SEG_SIM_DAY_CENTROID_VAL");
    CAttr* segL = SizedOutput("SEG_SIM_DAY_L_VAL");
    CAttr* slopeL = SizedOutput("SLOPE_SIM_DAY_L_VAL");
    // Has to be tested before a run starts, because LSRun::Write uses these pointers without
    // checking them again.
    bool Complete() const { return segS && dayS && top && bottom && average && centroid && segL && slopeL; }
};

/// One run of the LS function: the profile's inputs and every segment's daily values.
class LSRun {
public:
    // Gathers what is the same for both walks. After it, call exactly one of BySections or
    // ByNetwork to fill the daily values, then Write.
    explicit LSRun(CSubObj* slope) : m_slope(slope), m_guard(slope, "SEG_SIM_DAY_LS_VAL") {
        // The results of these two reads are dropped; neither value enters the calculation.
        GetParamIfListed("SECTION_LENGTH", slope);
        GetParamIfListed("SLOPE_SIM_HAS_CHANGED", slope);
        m_cold = TopographyColdRegion(GetParamPtr("CLIMATE_PTR", slope));
        CAttr* horiz = GetParam("SEG_HORIZ", slope);
        m_horiz = AttrSeries(horiz, kLengthUnit);
        m_segments = static_cast<int>(m_horiz.size());
        // The cumulative value at the last segment is the whole profile length, the divisor of the
        // slope mean in Write. It stays 0 for a profile without segments, which Write tests for.
        if (m_segments > 0) m_totalLength = horiz->GetFloat(m_segments - 1, 0, kVariantCumulative, kLengthUnit);
        CAttr* steep = GetParam("SEG_STEEP", slope);
        for (int n = 0; n < m_segments; ++n) {
            // Only the size of the steepness counts, so a segment falling the other way gives the
            // same factors. A missing steepness is taken as flat.
            m_steep.push_back(std::fabs(ValueAt(steep, n, kPercentSlopeUnit, 0)));
            m_sine.push_back(SteepnessSine(m_steep.back()));
        }
        m_days = std::max(0, GetParamSize("DAY_IN_SIM", slope));
        CAttr* exponents = GetParam("SEG_SIM_DAY_SLOPE_LENGTH_EXPON", slope);
        for (int n = 0; n < m_segments; ++n) m_exponent.push_back(DayColumnView(exponents, n, m_days, "U_FRACTION"));
        m_daily.resize(m_segments);
        m_segS.assign(m_segments, 0.0);
    }

    /// The sections, each walked from its top segment (down in index on a frontslope).
    void BySections() {
        CAttr* tops = GetParam("TOP_SEG_IN_SECTION", m_slope);
        CAttr* bottoms = GetParam("BOTTOM_SEG_IN_SECTION", m_slope);
        CAttr* fronts = GetParam("FRONTSLOPE_SECTION", m_slope);
        CAttr* erosion = GetParam("SEG_SIM_DAY_EROSION_LENGTH_TO_BOTTOM", m_slope);
        bool beyond = false;
        std::vector<double> top(m_days);
        for (int k = 0, sections = GetParamSize("NUM_SECTIONS", m_slope); k < sections; ++k) {
            const int first = WholeNumberAt(tops, k), last = WholeNumberAt(bottoms, k);
            const int step = fronts && k < fronts->GetCount() && fronts->GetInt(k, 0) == 1 ? -1 : 1;
            std::vector<int> walk;
            double length = 0;
            // The count includes both ends: a frontslope section with top 5 and bottom 3 takes
            // three steps, through segments 5, 4 and 3.
            for (int c = 0, count = std::abs(last - first) + 1, n = first; c < count; ++c, n += step) {
                // An index outside the profile ends this section's walk, but the segments already
                // collected are still calculated below. The message waits until all sections are
                // done.
                if (n < 0 || n >= m_segments) {
                    beyond = true;
                    break;
                }
                // The segment's own length is added first, so its steepness factor uses the
                // distance from the section's top to the segment's bottom: lengths of 50 and 30 ft
                // give 50 and then 80 ft.
                length += m_horiz[n];
                m_segS[n] = SteepnessFactorOfSine(m_cold, m_steep[n], m_sine[n], length);
                walk.push_back(n);
            }
            for (int n : walk) {
                const ColumnView bottom = DayColumnView(erosion, n, m_days, kLengthUnit);
                // Here the erosion length to the bottom is given and the top follows from it. In a
                // 50 ft segment a bottom of 120 ft puts the top at 70 ft; a bottom of 20 ft means
                // erosion starts inside the segment, and the top is held at 0.
                for (int j = 0; j < m_days; ++j) top[j] = std::max(0.0, bottom[j] - m_horiz[n]);
                SegmentDays(n, top.data(), bottom.data());
            }
        }
        if (beyond)
            AppMessageBox("MB_LS_SECTION_BEYOND_SEGMENTS", CSubObj::GetFilename(m_slope).c_str(), nullptr,
                          MSG_ONCE_PER_ARGS, 0);
    }

    /// The network of input segments: the top of each segment at the erosion length (or the
    /// runoff-equivalent length) of the segments that feed it.
    void ByNetwork() {
        const int count = GetParamSize("SEGMENT", m_slope);
        SegInputNumsTidy(m_slope, count);
        // Lowered before the columns are built, so that every index below m_segments has a view in
        // them. The test on e in the sum relies on this.
        m_segments = std::min(m_segments, count);
        for (int n = 0; n < m_segments; ++n)
            m_segS[n] =
                SteepnessFactorOfSine(m_cold, m_steep[n], m_sine[n], SegUpslopeLength(m_slope, n) + m_horiz[n]);
        const std::string approach = ChoiceOrDefault(GetParam("SLOPE_LENGTH_APPROACH", m_slope));
        const bool byRunoff = approach == "SLOPE_LENGTH_APPROACH_BY_RUNOFF";
        const bool byLength = approach == "SLOPE_LENGTH_APPROACH_BY_LENGTH";
        const std::vector<ColumnView> erosion =
            Columns(GetParam("SEG_SIM_DAY_EROSION_LENGTH_TO_BOTTOM", m_slope), kLengthUnit);
        const std::vector<ColumnView> discharge =
            byRunoff ? Columns(GetParam("SEG_SIM_DAY_DESIGN_STORM_DISCHARGE", m_slope), nullptr)
                     : std::vector<ColumnView>();
        const CInputSegs inputs(m_slope);
        std::vector<double> tops(m_days), bottoms(m_days);
        for (int n = 0; n < m_segments; ++n) {
            for (int j = 0; j < m_days; ++j) {
                // Adds up one day's values over the segments that feed segment n. A feeding
                // segment beyond the profile gives the no value, which also keeps the column index
                // in range.
                auto sum = [&](const std::vector<ColumnView>& columns) {
                    return inputs.AggregateBy(n, InputSegMode::Sum, [&](int e) {
                        return e < m_segments ? columns[e][j] : kNoValueFloat;
                    });
                };
                // Stays 0 under any other length approach, so each segment then starts as if
                // nothing flowed into it.
                double top = 0;
                if (byRunoff) {
                    // The incoming discharge becomes the length of this segment that would produce
                    // it. With 30 incoming, 40 at the bottom and a 100 ft segment, 10 is added per
                    // 100 ft, so the top lies at 300 ft and the bottom at 400 ft. If the segment
                    // adds no discharge, the ratio has no meaning and the feeding erosion lengths
                    // are summed instead.
                    const double incoming = sum(discharge), added = discharge[n][j] - incoming;
                    top = added > kZeroBelow ? incoming * m_horiz[n] / added : sum(erosion);
                } else if (byLength) {
                    top = sum(erosion);
                }
                tops[j] = top;
                bottoms[j] = top + m_horiz[n];
            }
            SegmentDays(n, tops.data(), bottoms.data());
        }
    }

    /// Writes every output; the no value where a value was not finite.
    int Write(const LSOutputs& out) {
        int result = WriteValues(out.segS, m_segS, "U_NONE");
        std::vector<double> weighted(m_days, 0.0);
        const std::vector<double> none(m_days, kNoValueFloat);
        std::vector<double> zeros;  // the values of a segment no walk reached
        CBulkWrite dayS(out.dayS, "U_NONE"), top(out.top, "U_NONE"), bottom(out.bottom, "U_NONE"),
            averages(out.average, "U_NONE"), centroid(out.centroid, kLengthUnit);
        for (int n = 0; n < m_segments; ++n) {
            const Daily& d = m_daily[n];
            // Segments no walk reached have no arrays, so one shared column of zeros is made on
            // first need and written in their place.
            if (!d.Walked() && zeros.empty()) zeros.assign(m_days, 0.0);
            auto values = [&](const std::unique_ptr<double[]>& v) { return d.Walked() ? v.get() : zeros.data(); };
            const double* average = values(d.average);
            dayS.Column(n, values(d.s), m_days);
            top.Column(n, values(d.top), m_days);
            bottom.Column(n, values(d.bottom), m_days);
            averages.Column(n, average, m_days);
            centroid.Column(n, values(d.centroid), m_days);
            // A day without a value adds nothing to the sum, while the divisor below remains the
            // whole profile length. Segments of 100 and 300 ft with averages 1 and 2 in a 400 ft
            // profile give 700 / 400 = 1.75.
            for (int j = 0; j < m_days; ++j)
                if (average[j] != kNoValueFloat) weighted[j] += average[j] * m_horiz[n];
        }
        // The single bars matter: with || the first nonzero result would skip the remaining Done
        // calls.
        result |= dayS.Done() | top.Done() | bottom.Done() | averages.Done() | centroid.Done();
        for (double& value : weighted) value = m_totalLength > kZeroBelow ? value / m_totalLength : 0;
        CBulkWrite segL(out.segL, "U_FRACTION"), slopeL(out.slopeL, "U_FRACTION");
        // Fills the output's own columns, not just m_segments of them, with the no value. In the
        // slope output only column 0 carries a result, the length-weighted mean of the LS
        // averages.
        for (int n = 0, columns = out.segL->Dims().GetSize(1); n < columns; ++n) segL.Column(n, none);
        for (int n = 0, columns = out.slopeL->Dims().GetSize(1); n < columns; ++n)
            slopeL.Column(n, n == 0 ? weighted : none);
        result |= segL.Done() | slopeL.Done();
        m_guard.Report();
        return result;
    }

private:
    /// One segment's daily values, set by the walk that reaches it (0 when none does).
    struct Daily {
        // SegmentDays allocates all five together and uninitialised, so one pointer can tell for
        // all, and each day must be filled before Write reads them.
        std::unique_ptr<double[]> s, top, bottom, average, centroid;
        // Starting as NaN, the kept length equals no bottom, so the first day always computes its
        // factor.
        double keptBottom = std::nan(""), keptS = 0;  ///< the steepness factor of the last bottom
        bool Walked() const { return s != nullptr; }
    };

    std::vector<ColumnView> Columns(CAttr* attr, const char* unit) const {
        std::vector<ColumnView> columns;
        for (int n = 0; n < m_segments; ++n) columns.push_back(DayColumnView(attr, n, m_days, unit));
        return columns;
    }

    /// The days of segment n from top to bottom (feet from the top of erosion) each day; a day
    /// whose lengths and exponent repeat an earlier day's takes its values.
    void SegmentDays(int n, const double* top, const double* bottom) {
        const RepeatedDays repeats(m_days, {top, bottom, m_exponent[n].data()});
        Daily& d = m_daily[n];
        // A segment reached by a second section keeps its arrays and has them overwritten, so the
        // later section's values stand.
        if (!d.Walked())
            for (std::unique_ptr<double[]>* values : {&d.s, &d.top, &d.bottom, &d.average, &d.centroid})
                values->reset(new double[static_cast<std::size_t>(m_days)]);
        // Days run in ascending order, so the earlier day being copied is already filled. Copying
        // is exact because within a segment only the top, bottom and exponent differ between days;
        // any new daily input to DayStep must join the list given to RepeatedDays.
        for (int j = 0; j < m_days; ++j) {
            if (const int e = repeats.Earlier(j); e >= 0)
                for (std::unique_ptr<double[]>* values : {&d.s, &d.top, &d.bottom, &d.average, &d.centroid})
                    (*values)[j] = (*values)[e];
            else
                DayStep(n, j, top[j], bottom[j]);
        }
    }

    /// The common step of segment n on day j, from top to bottom (feet from the top of erosion).
    void DayStep(int n, int j, double top, double bottom) {
        const SegmentLS ls = LSOfSine(m_cold, m_steep[n], m_sine[n], top, bottom, m_exponent[n][j]);
        Daily& d = m_daily[n];
        // Consecutive days often end the segment at the same length.
        if (!(d.keptBottom == bottom)) {
            d.keptBottom = bottom;
            d.keptS = SteepnessFactorOfSine(m_cold, m_steep[n], m_sine[n], bottom);
        }
        // The guard is applied only on storing; keptS itself stays raw for the following days.
        d.s[j] = m_guard(d.keptS);
        d.top[j] = m_guard(ls.top);
        d.bottom[j] = m_guard(ls.bottom);
        d.average[j] = m_guard(ls.average);
        d.centroid[j] = m_guard(ls.centroid);
    }

    CSubObj* m_slope;
    ErosionFiniteGuard m_guard;
    bool m_cold = false;
    // m_segments starts as the number of segment lengths, and ByNetwork may lower it; m_days is
    // never negative and sizes every daily array.
    int m_segments = 0, m_days = 0;
    double m_totalLength = 0;
    std::vector<double> m_horiz, m_steep, m_sine, m_segS;
    std::vector<ColumnView> m_exponent;
    std::vector<Daily> m_daily;
};

}  // namespace

// With no soil or no ratio the 0 makes the beta term 0 and, through SlopeLengthExponent, the
// exponent 0 as well.
double SegSoilRillRatio(CAttr* soils, int segment) {
    CSubObj* soil = soils && segment >= 0 && segment < soils->GetCount() ? soils->GetObj(segment) : nullptr;
    CAttr* ratio = soil ? GetParamIfListed("SOIL_RILL_RATIO", soil) : nullptr;
    return ratio && ratio->GetCount() > 0 ? ratio->GetFloat(0, 0, kVariantInterval, "U_NONE") : 0;
}

double RillExponent(double buriedResidue, double density) {
    // For densities from 0 to 1 the result runs from 0.05 to 0.06. A residue of 200 at density 0.5
    // gives a term of about 0.12 and an exponent of about 0.0512; a residue of 500 at density 0
    // gives about 1.5, cut to 1, so 0.06.
    return 0.05 + 0.01 * std::min(1.0, 6.024744486282947e-6 * buriedResidue * buriedResidue * (1 - density));
}

double RillInterrillSteepnessTerm(double steepness) {
    const double sine = SteepnessSine(steepness);
    // The constants make the term 1 at a sine of 0.0896377, so steeper segments weigh rill erosion
    // above that and flatter ones below. A flat segment gives 0.
    return (sine / 0.0896377) / (3 * std::pow(sine, 0.8) + 0.564374);
}

double RillInterrillBetaLeft(double rillRatio, double priorLandUse, double rillExponent, double coverPercent) {
    // Rescales the exponent's range of 0.05 to 0.06 into a cover weight of 0.4 to 1: a cover of 50
    // percent counts as 20 at 0.05 and as 50 at 0.06.
    const double weighted = coverPercent * (0.4 + 0.6 * (rillExponent - 0.05) / 0.01);
    // The first exponential is the effect of cover on rill erosion and the second on interrill
    // erosion. With ratio 1, land use 1, exponent 0.05 and cover 50 this is 2 x exp(-1) /
    // exp(-0.5), about 1.21.
    return rillRatio * (0.45 + 1.55 * priorLandUse * priorLandUse) * std::exp(-rillExponent * weighted) /
           std::exp(-0.025 * weighted);
}

double SlopeLengthExponent(double steepnessTerm, double betaLeft) {
    const double beta = steepnessTerm * betaLeft;
    // Maps a beta of 0 or more into 0 up to 1: 1 gives 0.5 and 3 gives 0.75. An infinite beta
    // gives NaN, which the caller's guard has to catch.
    return beta / (1 + beta);
}

SegmentLS SegmentLSValues(bool coldRegion, double steepness, double top, double bottom, double exponent) {
    // For callers with a single segment; LSRun calls LSOfSine directly with the sine it worked out
    // once per segment.
    return LSOfSine(coldRegion, steepness, SteepnessSine(steepness), top, bottom, exponent);
}

int FnSegSimDayRillExp(CAttr*, CSubObj* slope) {
    if (!slope) return -1;
    CAttr* output = SizedOutput("SEG_SIM_DAY_RILL_EXP");
    if (!output) return -1;
    if (ErosionSlopeByCell(slope))
        return ErosionCellCopies(slope, {{"MAN_DAY_RILL_EXP", "SEG_SIM_DAY_RILL_EXP", "U_NONE", -1}});
    // Days and segments are both limited to the output's size, so the writes below stay inside it.
    const int days = std::min(GetParamSize("DAY_IN_SIM", slope), output->Dims().GetSize(0));
    const int segments = std::min(GetParamSize("SEG_HORIZ", slope), output->Dims().GetSize(1));
    CAttr* buried = GetParam("SEG_SIM_DAY_BURIED_RES_SUM", slope);
    CAttr* density = GetParam("SEG_SIM_DAY_DENSITY", slope);
    ErosionFiniteGuard guard(slope, "SEG_SIM_DAY_RILL_EXP");
    std::vector<double> values(std::max(0, days));
    CBulkWrite write(output, "U_NONE");
    for (int n = 0; n < segments; ++n) {
        const ColumnView residue = DayColumnView(buried, n, days, "U_LB_P_AC_P_IN");
        const ColumnView factor = DayColumnView(density, n, days, "U_FRACTION");
        for (int j = 0; j < days; ++j) values[j] = guard(RillExponent(residue[j], factor[j]));
        write.Column(n, values);
    }
    guard.Report();
    return write.Done();
}

int FnSegSimDaySlopeLengthExpon(CAttr*, CSubObj* slope) {
    if (!slope) return -1;
    CAttr* exponentOut = SizedOutput("SEG_SIM_DAY_SLOPE_LENGTH_EXPON");
    CAttr* betaOut = SizedOutput("SEG_SIM_DAY_BETA_LEFT_SIDE");
    if (!exponentOut || !betaOut) return -1;
    if (ErosionSlopeByCell(slope))
        return ErosionCellCopies(slope, {{"SIM_DAY_SLOPE_LENGTH_EXPON", "SEG_SIM_DAY_SLOPE_LENGTH_EXPON", "U_FRACTION", 0},
                                         {"SIM_DAY_BETA_LEFT_SIDE", "SEG_SIM_DAY_BETA_LEFT_SIDE", "U_NONE", 0}});
    CSubObj* climate = GetParamPtr("CLIMATE_PTR", slope);
    CAttr* frozen = climate ? GetParamIfListed("CHOOSE_FROZEN_EI", climate) : nullptr;
    const int days = std::min(GetParamSize("DAY_IN_SIM", slope), exponentOut->Dims().GetSize(0));
    CAttr* steep = GetParam("SEG_STEEP", slope);
    const int segments = std::min(steep ? steep->GetCount() : 0, exponentOut->Dims().GetSize(1));
    std::vector<double> exponent(std::max(0, days)), beta(std::max(0, days));
    CBulkWrite exponentWrite(exponentOut, "U_FRACTION"), betaWrite(betaOut, "U_NONE");
    // Only a choice present and equal to 0 goes on to the rill calculation; a missing climate, a
    // missing or empty choice and any other number take the fixed exponent.
    if (!frozen || frozen->GetCount() == 0 || frozen->GetInt(0, 0) != 0) {
        // A frozen-soil climate's method fixes the exponent; no rill-to-interrill term applies.
        std::fill(exponent.begin(), exponent.end(), FrozenSoilExponent(slope, climate));
        std::fill(beta.begin(), beta.end(), 0.0);
        for (int n = 0; n < segments; ++n) {
            exponentWrite.Column(n, exponent);
            betaWrite.Column(n, beta);
        }
        return exponentWrite.Done() | betaWrite.Done();
    }
    CAttr* soils = GetParam("SEG_SOIL", slope);
    CAttr* landUse = GetParam("SEG_SIM_DAY_PLU", slope);
    CAttr* rill = GetParam("SEG_SIM_DAY_RILL_EXP", slope);
    CAttr* cover = GetParam("SEG_SIM_DAY_FRAC_SURF_COVER", slope);
    ErosionFiniteGuard guard(slope, "SEG_SIM_DAY_SLOPE_LENGTH_EXPON");
    // A segment's exponents follow from its own soil, steepness and days alone.
    MovedSegments moved(segments);
    // Every input the loop reads has to be named here. One left out could change without its
    // segment counting as moved, and the old columns would remain.
    moved.PerSegment(soils).PerSegment(steep).Daily(landUse).Daily(rill).Daily(cover);
    for (int n = 0; n < segments; ++n) {
        // Nothing is written for an unmoved segment; its columns keep what an earlier run stored.
        if (!moved.Moved(n)) continue;
        const double ratio = SegSoilRillRatio(soils, n);
        const double term = RillInterrillSteepnessTerm(std::fabs(ValueAt(steep, n, kPercentSlopeUnit, 0)));
        const ColumnView p = DayColumnView(landUse, n, days, "U_FRACTION");
        const ColumnView b = DayColumnView(rill, n, days, "U_NONE");
        const ColumnView c = DayColumnView(cover, n, days, "U_PERCENT");
        // The soil ratio and steepness term are fixed within a segment, so equal land use, rill
        // exponent and cover are enough for a day to repeat an earlier one.
        const RepeatedDays repeats(days, {p.data(), b.data(), c.data()});
        for (int j = 0; j < days; ++j) {
            if (const int e = repeats.Earlier(j); e >= 0) {
                beta[j] = beta[e];
                exponent[j] = exponent[e];
                continue;
            }
            const double left = RillInterrillBetaLeft(ratio, p[j], b[j], c[j]);
            beta[j] = guard(left);
            // Takes the raw left side rather than the stored beta, so a no value put in by the
            // guard never enters the formula.
            exponent[j] = guard(SlopeLengthExponent(term, left));
        }
        exponentWrite.Column(n, exponent);
        betaWrite.Column(n, beta);
    }
    guard.Report();
    return exponentWrite.Done() | betaWrite.Done();
}

int FnSegAndSlopeSimDayLS(CAttr*, CSubObj* slope) {
    if (!slope) return -1;
    const LSOutputs out;
    if (!out.Complete()) return -1;
    // By cells the LS at the top and bottom come from the combinations; the values the
    // combinations do not give, the centroid among them, hold the no value.
    if (ErosionSlopeByCell(slope))
        return ErosionCellCopies(slope, {{"SIM_DAY_LS_TOP_VAL", "SEG_SIM_DAY_LS_TOP_VAL", nullptr, 0},
                                         {"SIM_DAY_LS_BOTTOM_VAL", "SEG_SIM_DAY_LS_BOTTOM_VAL", nullptr, 0}});
    LSRun run(slope);
    // Only the by-segment approach uses the network; every other choice that gets here is walked
    // by sections.
    if (ChoiceOrDefault(GetParam("SLOPE_APPROACH", slope)) == "SLOPE_APPROACH_BY_SEGMENT")
        run.ByNetwork();
    else
        run.BySections();
    return run.Write(out);
}
