// The soil loss of segments, pieces and the slope, from the day soil loss of each segment: the
// averages are 365 times the mean day value, and the day values of a stretch of segments are
// weighted by the segments' horizontal lengths, the no value left out of both.
#include "science/slope/soil_loss.h"

#include <cfloat>
#include <cmath>
#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/float_attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/text_helpers.h"
#include "science/common/day_columns.h"
#include "science/common/seg_day_series.h"
#include "science/slope/profile_geometry.h"
#include "science/common/seg_day_helpers.h"
#include "science/common/slope_params.h"
#include "science/common/constants.h"

namespace {

/// 0.1 ft, with room for the rounding of lengths that differ by exactly that.
constexpr double kBoundaryTolerance = kSamePositionFt + 1e-9;

/// The soil loss of each piece of a family: the day values times dayScale and the average.
int PieceSoilLoss(CSubObj* slope, const char* pieceHoriz, const char* dayName, const char* annualName,
                  double dayScale) {
    CAttr* dayOut = SizedOutput(dayName);
    CAttr* annualOut = SizedOutput(annualName);
    if (!slope) return -1;
    int result = 0;
    // Under a segment approach the outputs already hold the no value at this point, and nothing
    // further is calculated.
    if (PiecesWithoutValues(slope, {dayOut, annualOut}, result)) return result;
    const int days = GetParamSize("DAY_IN_SIM", slope);
    const SegLengths lengths = ReadSegLengths(slope);
    const int segments = static_cast<int>(lengths.horiz.size());
    const SegDaySeries loss(GetParam("SEG_SIM_DAY_SOIL_LOSS", slope), segments, days, nullptr);
    // Without pastEnd an unmatched boundary falls on the last segment, so each index stays valid
    // for the weighting below.
    const std::vector<SegRange> ranges = PieceRanges(slope, pieceHoriz, lengths, false);
    std::vector<double> annual(ranges.size(), kNoValueFloat);
    CBulkWrite write(dayOut, nullptr);
    for (int p = 0; p < static_cast<int>(ranges.size()); ++p) {
        // Both ends of the range are included. Two segments of 30 and 10 ft losing 2 and 6 on a
        // day give (30*2 + 10*6) / 40 = 3.
        const std::vector<double> values = loss.WeightedDays(lengths.horiz, ranges[p].first, ranges[p].last);
        // Taken from the unscaled day values, so dayScale affects the day columns and not the
        // average.
        annual[p] = AnnualMean(values);
        // The day table may be absent or have fewer columns than there are pieces; the piece's
        // average is kept all the same.
        if (dayOut && p < dayOut->Dims().GetSize(1)) write.Column(p, ScaledValues(values, dayScale));
    }
    return result | write.Done() | WriteValues(annualOut, annual, nullptr);
}

}  // namespace

// Finds the first segment whose top meets the piece's top, then the first from there on whose
// bottom meets the piece's bottom. For segment bottoms 50, 100, 150 and a piece from 50 to 150
// without pastEnd, end is 2: segment 1 starts at 50, no tested bottom matches 150, and last keeps
// its default 2, giving {1, 2}.
SegRange PieceSegRange(const std::vector<double>& segBottoms, double top, double bottom, bool pastEnd) {
    const int n = static_cast<int>(segBottoms.size());
    // An empty range: last lies below first, so a loop from first to last does nothing.
    if (n == 0) return {0, -1};
    if (pastEnd && n < 2) return {0, 0};
    // Where an unmatched boundary falls.
    const int end = pastEnd ? n : n - 1;
    // With pastEnd the default is n, one past the last valid index, which lets a caller recognise
    // an unmatched boundary but must not be used as an index. Without it the default is the last
    // segment, which therefore needs no test in the loops.
    SegRange range{end, end};
    for (int s = 0; s < end; ++s) {
        const double segTop = s == 0 ? 0 : segBottoms[s - 1];
        if (std::fabs(segTop - top) <= kBoundaryTolerance) {
            range.first = s;
            break;
        }
    }
    // Starting at first keeps last from falling before it. When the top was not matched, first
    // equals end and the loop is skipped.
    for (int s = range.first; s < end; ++s) {
        if (std::fabs(segBottoms[s] - bottom) <= kBoundaryTolerance) {
            range.last = s;
            break;
        }
    }
    return range;
}

SegLengths ReadSegLengths(CSubObj* slope) {
    SegLengths lengths;
    CAttr* horiz = GetParam("SEG_HORIZ", slope);
    for (int s = 0, n = horiz ? horiz->GetCount() : 0; s < n; ++s) {
        // The same row is read twice: as the segment's own length, used as its weight, and as the
        // running total, used as its bottom position. Lengths of 50, 50 and 50 give bottoms of 50,
        // 100 and 150.
        lengths.horiz.push_back(horiz->GetFloat(s, 0, kVariantInterval, kLengthUnit));
        lengths.bottoms.push_back(horiz->GetFloat(s, 0, kVariantCumulative, kLengthUnit));
    }
    return lengths;
}

std::vector<SegRange> PieceRanges(CSubObj* slope, const char* pieceHoriz, const SegLengths& lengths, bool pastEnd) {
    CAttr* pieces = GetParam(pieceHoriz, slope);
    std::vector<SegRange> ranges;
    double top = 0;
    for (int p = 0, n = pieces ? pieces->GetCount() : 0; p < n; ++p) {
        const double bottom = pieces->GetFloat(p, 0, kVariantCumulative, kLengthUnit);
        ranges.push_back(PieceSegRange(lengths.bottoms, top, bottom, pastEnd));
        // Pieces join without gaps, so each top is the bottom before it: cumulative ends of 50 and
        // 150 give the pieces 0 to 50 and 50 to 150.
        top = bottom;
    }
    return ranges;
}

std::vector<double> SlopeWeightedDays(CSubObj* slope, const char* name, int days) {
    const SegLengths lengths = ReadSegLengths(slope);
    const int segments = static_cast<int>(lengths.horiz.size());
    const SegDaySeries series(GetParam(name, slope), segments, days, nullptr);
    // Covers the whole slope. Without segments the range becomes 0 to -1, the same empty form that
    // PieceSegRange gives.
    return series.WeightedDays(lengths.horiz, 0, segments - 1);
}

bool PiecesWithoutValues(CSubObj* slope, std::initializer_list<CAttr*> outputs, int& result) {
    const std::string approach = ChoiceOrDefault(GetParam("SLOPE_APPROACH_INITIAL", slope));
    // Matches by part of the name, so both the segment-based and the by-segment approach count, as
    // would any new approach with "SEGMENT" in its name. On false, result is left untouched and
    // the caller goes on to calculate.
    if (approach.find("SEGMENT") == std::string::npos) return false;
    RArray<CAttr*> found;
    for (CAttr* out : outputs)
        if (out) found.Add(out);
    // Only the outputs that exist are passed on. The caller returns the result set here as its
    // own.
    AttrsSetNoValue(found, result);
    return true;
}

int FnSegSoilLoss(CAttr*, CSubObj* slope) {
    if (!slope || !GetParam("SEGMENT", slope)) return 0;
    CAttr* out = SizedOutput("SEG_SOIL_LOSS");
    const int days = GetParamSize("DAY_IN_SIM", slope);
    // The segment count comes from the sized output, not from SEG_HORIZ as in the piece and slope
    // functions; a missing output gives 0 segments.
    const int segments = out ? out->GetSize() : 0;
    const SegDaySeries loss(GetParam("SEG_SIM_DAY_SOIL_LOSS", slope), segments, days, "U_TON_P_AC");
    const std::vector<double> annual = loss.SegmentAnnualMeans();
    // Written in the day unit: the number is stored as it stands, tons per acre and year.
    return WriteValues(out, annual, "U_TON_P_AC");
}

int FnSlopeSoilLoss(CAttr*, CSubObj* slope) {
    CAttr* dayOut = SizedOutput("SLOPE_SIM_DAY_SOIL_LOSS_RATE");
    CAttr* annualOut = SizedOutput("SLOPE_SOIL_LOSS");
    if (!slope) return -1;
    // The size is asked for only when the parameter exists; otherwise the series has 0 days.
    const int days = GetParam("DAY_IN_SIM", slope) ? GetParamSize("DAY_IN_SIM", slope) : 0;
    const std::vector<double> values = SlopeWeightedDays(slope, "SEG_SIM_DAY_SOIL_LOSS", days);
    const int result = WriteValues(dayOut, values, nullptr);
    return result | WriteValues(annualOut, {AnnualMean(values)}, nullptr);
}

int FnTopoPieceSoilLoss(CAttr*, CSubObj* slope) {
    // The day rates are scaled by kYearDays to yearly rates, for soil pieces too; management
    // pieces pass 1.0 and keep plain day values. A reader comparing the families' day tables must
    // allow for this factor.
    return PieceSoilLoss(slope, "TOPO_HORIZ", "TOPO_PIECE_SIM_DAY_SOIL_LOSS_RATE", "TOPO_PIECE_SOIL_LOSS", kYearDays);
}

int FnSoilPieceSoilLoss(CAttr*, CSubObj* slope) {
    return PieceSoilLoss(slope, "SOIL_HORIZ", "SOIL_PIECE_SIM_DAY_SOIL_LOSS_RATE", "SOIL_PIECE_SOIL_LOSS", kYearDays);
}

int FnManPieceSoilLoss(CAttr*, CSubObj* slope) {
    return PieceSoilLoss(slope, "MAN_HORIZ", "MAN_PIECE_SIM_DAY_SOIL_LOSS_RATE", "MAN_PIECE_SOIL_LOSS", 1.0);
}

int FnSlopeGraphic(CAttr*, CSubObj* slope) {
    if (!slope) return -1;
    // The returned attributes are dropped: the lookups themselves are the purpose, so they must
    // not be removed as unused.
    for (const char* name : {"SLOPE_HORIZ", "SLOPE_VERT", "SEG_VERT", "SEGMENT", "SOIL_HORIZ", "TOPO_HORIZ",
                             "SEG_HORIZ", "MAN_PTR", "SOIL_PTR"})
        GetParam(name, slope);
    // The count test keeps the row index from becoming -1 on an empty list. The last row's
    // cumulative value is the full length of the management layers.
    if (CAttr* man = GetParam("MAN_HORIZ", slope); man && man->GetCount() > 0)
        man->GetFloat(man->GetCount() - 1, 0, kVariantCumulative, kLengthUnit);
    // The notification of a stored value (change flag 64), so that the pictures repaint.
    if (CAttr* graphic = SizedOutput("SLOPE_GRAPHIC")) graphic->ValueChanged();
    return 1;
}
