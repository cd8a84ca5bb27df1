// The soil loss of segments, pieces and the slope, from the day soil loss of each segment: the
// averages multiply the sum of the day values by 365 over the simulation days, and the day
// values of a stretch of segments are weighted by the segments' horizontal lengths.
#include "science/slope/soil_loss.h"

#include <cfloat>
#include <cmath>
#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/float_attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/text_helpers.h"
#include "science/slope/day_columns.h"
#include "science/slope/profile_geometry.h"
#include "science/slope/seg_day_helpers.h"
#include "science/slope/slope_params.h"

namespace {

constexpr double kEps = FLT_MIN;
constexpr double kYearDays = 365;
/// 0.1 ft, with room for the rounding of lengths that differ by exactly that.
constexpr double kBoundaryTolerance = 0.1 + 1e-9;

/// The average annual value of day values summing to sum; the no value without days.
double Annual(double sum, int days) {
    return days > 0 ? sum * kYearDays / days : kNoValueFloat;
}

int WriteAll(CAttr* attr, const std::vector<double>& values, const char* unit) {
    auto* floats = dynamic_cast<CFloat*>(attr);
    if (!floats || values.empty()) return 0;
    const int count = std::min(static_cast<int>(values.size()), attr->GetSize());
    return floats->SetFloats(values.data(), count, 0, kVariantInterval, unit) > 0;
}

/// The segments' horizontal lengths and their cumulative bottoms, in feet.
struct SegLengths {
    std::vector<double> horiz, bottoms;
};

SegLengths ReadSegLengths(CSubObj* slope) {
    SegLengths lengths;
    CAttr* horiz = GetParam("SEG_HORIZ", slope);
    double bottom = 0;
    for (int s = 0, n = horiz ? horiz->GetCount() : 0; s < n; ++s) {
        const double h = horiz->GetFloat(s, 0, kVariantInterval, kLengthUnit);
        bottom = horiz->GetFloat(s, 0, kVariantCumulative, kLengthUnit);
        lengths.horiz.push_back(h);
        lengths.bottoms.push_back(bottom);
    }
    return lengths;
}

/// The day soil loss of every segment (catalog unit), a column per segment.
std::vector<std::vector<double>> ReadSegDayLoss(CSubObj* slope, int segments, int days, const char* unit) {
    CAttr* loss = GetParam("SEG_SIM_DAY_SOIL_LOSS", slope);
    std::vector<std::vector<double>> columns;
    for (int s = 0; s < segments; ++s) columns.push_back(DayColumn(loss, s, days, unit));
    return columns;
}

/// The length-weighted day values over segments [first, last] with their summed length.
std::vector<double> WeightedDays(const std::vector<std::vector<double>>& loss, const SegLengths& lengths, int first,
                                 int last, int days) {
    double weight = 0;
    for (int s = first; s <= last; ++s) weight += lengths.horiz[s];
    std::vector<double> values(days, 0.0);
    if (!(weight > kEps)) return values;
    for (int i = 0; i < days; ++i) {
        double sum = 0;
        for (int s = first; s <= last; ++s) sum += loss[s][i] * lengths.horiz[s];
        values[i] = sum / weight;
    }
    return values;
}

/// The soil loss of each piece of a family: the day values times dayScale and the average.
int PieceSoilLoss(CSubObj* slope, const char* pieceHoriz, const char* dayName, const char* annualName,
                  double dayScale) {
    CAttr* dayOut = SizedOutput(dayName);
    CAttr* annualOut = SizedOutput(annualName);
    if (!slope) return -1;
    const std::string approach = ChoiceOrDefault(GetParam("SLOPE_APPROACH_INITIAL", slope));
    int result = 0;
    if (approach.find("SEGMENT") != std::string::npos) {
        RArray<CAttr*> outputs;
        for (CAttr* out : {dayOut, annualOut})
            if (out) outputs.Add(out);
        AttrsSetNoValue(outputs, result);
        return result;
    }
    const int days = GetParamSize("DAY_IN_SIM", slope);
    CAttr* pieces = GetParam(pieceHoriz, slope);
    const SegLengths lengths = ReadSegLengths(slope);
    const int segments = static_cast<int>(lengths.horiz.size());
    const auto loss = ReadSegDayLoss(slope, segments, days, nullptr);
    const int count = pieces ? pieces->GetCount() : 0;
    std::vector<double> annual(count, kNoValueFloat);
    double top = 0;
    for (int p = 0; p < count; ++p) {
        const double bottom = pieces->GetFloat(p, 0, kVariantCumulative, kLengthUnit);
        std::vector<double> values(days, 0.0);
        if (segments > 0) {
            const SegRange range = PieceSegRange(lengths.bottoms, top, bottom);
            values = WeightedDays(loss, lengths, range.first, range.last, days);
        }
        double sum = 0;
        for (double& v : values) {
            sum += v;
            v *= dayScale;
        }
        annual[p] = Annual(sum, days);
        if (dayOut && p < dayOut->Dims().GetSize(1)) result |= WriteDayColumn(dayOut, values, p, nullptr);
        top = bottom;
    }
    return result | WriteAll(annualOut, annual, nullptr);
}

}  // namespace

SegRange PieceSegRange(const std::vector<double>& segBottoms, double top, double bottom) {
    SegRange range;
    const int n = static_cast<int>(segBottoms.size());
    if (n == 0) return range;
    const int last = n - 1;
    range.first = last;
    for (int s = 0; s < last; ++s) {
        const double segTop = s == 0 ? 0 : segBottoms[s - 1];
        if (std::fabs(segTop - top) <= kBoundaryTolerance) {
            range.first = s;
            break;
        }
    }
    range.last = last;
    for (int s = range.first; s < last; ++s) {
        if (std::fabs(segBottoms[s] - bottom) <= kBoundaryTolerance) {
            range.last = s;
            break;
        }
    }
    return range;
}

int FnSegSoilLoss(CAttr*, CSubObj* slope) {
    if (!slope || !GetParam("SEGMENT", slope)) return 0;
    CAttr* out = SizedOutput("SEG_SOIL_LOSS");
    const int days = GetParamSize("DAY_IN_SIM", slope);
    const int segments = out ? out->GetSize() : 0;
    const auto loss = ReadSegDayLoss(slope, segments, days, "U_TON_P_AC");
    std::vector<double> annual(segments);
    for (int s = 0; s < segments; ++s) {
        double sum = 0;
        for (double v : loss[s]) sum += v;
        annual[s] = Annual(sum, days);
    }
    // Written in the day unit: the number is stored as it stands, tons per acre and year.
    return WriteAll(out, annual, "U_TON_P_AC");
}

int FnSlopeSoilLoss(CAttr*, CSubObj* slope) {
    CAttr* dayOut = SizedOutput("SLOPE_SIM_DAY_SOIL_LOSS_RATE");
    CAttr* annualOut = SizedOutput("SLOPE_SOIL_LOSS");
    if (!slope) return -1;
    const int days = GetParam("DAY_IN_SIM", slope) ? GetParamSize("DAY_IN_SIM", slope) : 0;
    const SegLengths lengths = ReadSegLengths(slope);
    const int segments = static_cast<int>(lengths.horiz.size());
    const double total = segments > 0 ? lengths.bottoms.back() : 0;
    const auto loss = ReadSegDayLoss(slope, segments, days, nullptr);
    std::vector<double> values(days, 0.0);
    double sum = 0;
    for (int i = 0; i < days; ++i) {
        double weighted = 0;
        for (int s = 0; s < segments; ++s) weighted += loss[s][i] * lengths.horiz[s];
        values[i] = total > kEps ? weighted / total : 0;
        sum += values[i];
    }
    const int result = WriteAll(dayOut, values, nullptr);
    return result | WriteAll(annualOut, {Annual(sum, days)}, nullptr);
}

int FnTopoPieceSoilLoss(CAttr*, CSubObj* slope) {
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
    for (const char* name : {"SLOPE_HORIZ", "SLOPE_VERT", "SEG_VERT", "SEGMENT", "SOIL_HORIZ", "TOPO_HORIZ",
                             "SEG_HORIZ", "MAN_PTR", "SOIL_PTR"})
        GetParam(name, slope);
    if (CAttr* man = GetParam("MAN_HORIZ", slope); man && man->GetCount() > 0)
        man->GetFloat(man->GetCount() - 1, 0, kVariantCumulative, kLengthUnit);
    // The notification of a stored value (change flag 64), so that the pictures repaint.
    if (CAttr* graphic = SizedOutput("SLOPE_GRAPHIC")) graphic->ValueChanged();
    return 1;
}
