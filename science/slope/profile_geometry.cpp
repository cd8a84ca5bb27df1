// The geometry of a slope profile: layer relations, the steepness floor, fitting and scaling
// a layer family, the slope totals, FnTopoValues and FnSoilValues.
#include "science/slope/profile_geometry.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn_catalog.h"
#include "framework/catalog/param_access.h"
#include "framework/catalog/units.h"
#include "framework/core/engine.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/number_text.h"
#include "framework/util/text_helpers.h"
#include "framework/util/titles.h"
#include "science/common/slope_params.h"
#include "science/common/constants.h"

namespace {

/// The steepness floor, in percent.
constexpr double kSteepFloorPercent = 0.001;
/// The steepness of a layer without horizontal length, as a fraction.
constexpr double kFlatLayerGrade = 0.001;

double Read(CAttr* attr, int i, const char* unit) {
    return attr->GetFloat(i, 0, kVariantInterval, unit);
}
double Feet(CAttr* attr, int i) {
    return Read(attr, i, kLengthUnit);
}
double Grade(CAttr* attr, int i) {
    return Read(attr, i, kGradeUnit);
}

bool IsValue(double value) {
    return value != kNoValueFloat;
}

/// How far apart, relative to their size, a derived value and the stored one may lie and still
/// be the same quantity: the relations carried through each other (H to L and back) round in
/// the last bits, and storing that would move every length of the profile at each edit.
constexpr double kRoundingOnly = 1e-12;

/// Stores an interval value; a value that is not finite is never stored, and one that differs
/// from the stored value only by rounding leaves it. 1 when it changed.
int Store(CAttr* attr, int i, double value, const char* unit) {
    if (!std::isfinite(value)) return 0;
    KeepAsInput(attr);
    const double stored = i < attr->GetCount() ? Read(attr, i, unit) : kNoValueFloat;
    if (IsValue(stored) && std::fabs(value - stored) <= kRoundingOnly * std::max(std::fabs(value), std::fabs(stored)))
        return 0;
    return attr->SetFloat(value, i, 0, kVariantInterval, unit) > 0 ? 1 : 0;
}
int StoreFeet(CAttr* attr, int i, double value) {
    return Store(attr, i, value, kLengthUnit);
}
int StoreGrade(CAttr* attr, int i, double value) {
    return Store(attr, i, value, kGradeUnit);
}

/// The sum of the magnitudes of a family's lengths, no values left out.
double AbsoluteTotal(CAttr* lengths) {
    double total = 0;
    for (int i = 0, n = lengths->GetCount(); i < n; ++i)
        if (double length = Feet(lengths, i); IsValue(length)) total += std::fabs(length);
    return total;
}

/// A magnitude with the sign of like (positive for 0).
double WithSignOf(double magnitude, double like) {
    return like < 0 ? -magnitude : magnitude;
}

/// A steepness closer to 0 than the floor becomes the floor, negative for a rise; toPercent is
/// 1 for a steepness in percent, 100 for a grade.
double Floored(double steep, double toPercent) {
    return std::fabs(steep) * toPercent < kSteepFloorPercent ? WithSignOf(kSteepFloorPercent / toPercent, steep) : steep;
}

/// Tells once per layer and length that a surface length cannot hold the drop.
void ReportLegRefused(CAttr* hypot, int i) {
    const std::string layer = std::to_string(i + 1);
    const std::string length = LengthInUserUnit(hypot, Feet(hypot, i));
    AppMessageBox(kLegRefusedMessage, layer.c_str(), length.c_str(), MSG_ONCE_PER_ARGS, 0);
}

/// A leg of layer i from its surface length, reported when the length cannot hold it.
std::optional<double> LayerLeg(CAttr* hypot, CAttr* otherLeg, int i) {
    std::optional<double> leg = LegFromHypot(Feet(hypot, i), Feet(otherLeg, i));
    if (!leg) ReportLegRefused(hypot, i);
    return leg;
}

bool IsManagementLengths(CAttr* lengths) {
    return lengths->GetName() == "MAN_HORIZ";
}

/// The management break positions, when the family is MAN_HORIZ.
CAttr* BreaksOf(CAttr* lengths, CSubObj* object) {
    if (!object || !IsManagementLengths(lengths)) return nullptr;
    return UnrecordedParam(object, "MAN_NEW_USE_BREAK");
}

/// The break list after a cut of the management layers at the new bottom total: the break
/// that ends inside the new bottom takes total, the breaks below it go, and it becomes the
/// end of one layer and the start of the next (bits 1 and 2). A list of fewer than two
/// breaks is left alone.
int FitBreaksToCut(CAttr* breaks, CSubObj* object, double total) {
    const int count = breaks->GetCount();
    if (count < 2) return 0;
    int b = count - 1;
    while (b > 1 && Feet(breaks, b - 1) >= total) --b;
    int result = StoreFeet(breaks, b, total);
    if (b + 1 < count) {
        breaks->SetDimSize(b + 1);
        result = 1;
    }
    if (CAttr* kinds = UnrecordedParam(object, "MAN_NEW_USE_TYPE"); kinds && b < kinds->GetCount()) {
        const int bits = static_cast<int>(Read(kinds, b, nullptr)) | 1 | 2;
        result |= Store(kinds, b, bits, nullptr);
    }
    return result;
}

/// Cuts the family at layer k, the layer in which the new bottom falls; the layers below it
/// go and the dimension is relabelled.
int CutAtLayer(CAttr* lengths, CAttr* layers, double total) {
    const int n = lengths->GetCount();
    double above = 0;
    int k = 0;
    for (int i = 1; i < n; ++i) {
        const double length = std::fabs(Feet(lengths, i - 1));
        if (above + length >= total) break;
        above += length;
        k = i;
    }
    int result = 0;
    if (k + 1 < n && layers) {
        layers->SetDimSize(k + 1);
        FnIndexFromOne(layers);
        result = 1;
    }
    return result | StoreFeet(lengths, k, WithSignOf(total - above, Feet(lengths, k)));
}

}  // namespace

std::string LengthInUserUnit(CAttr* attr, double feet) {
    std::string unit = attr ? attr->GetTemplateUnit() : std::string();
    if (unit.empty()) unit = kLengthUnit;
    return std::string(FloatNumberText(UnitConvertValue(feet, kLengthUnit, unit.c_str()), "%g")) + " " +
           TitlesGet(unit.c_str());
}

double HorizFromHypotGrade(double hypot, double grade) {
    return std::sqrt(hypot * hypot / (grade * grade + 1));
}

std::optional<double> LegFromHypot(double hypot, double leg) {
    const double square = hypot * hypot - leg * leg;
    if (!(square > 0)) return std::nullopt;
    const double root = std::sqrt(square);
    if (!(root > kZeroBelow) || !std::isfinite(root)) return std::nullopt;
    return root;
}

int GeoSteepFromVertHypot(CAttr* steep, CAttr* vert, CAttr* hypot, int i) {
    if (!steep || !vert || !hypot) return 0;
    std::optional<double> horiz = LayerLeg(hypot, vert, i);
    return horiz ? StoreGrade(steep, i, Feet(vert, i) / *horiz) : 0;
}

int GeoVertFromHypotSteep(CAttr* vert, CAttr* hypot, CAttr* steep, int i) {
    if (!vert || !hypot || !steep) return 0;
    return StoreFeet(vert, i, Feet(hypot, i) * std::sin(std::atan(Grade(steep, i))));
}

int GeoVertFromSteepHoriz(CAttr* vert, CAttr* steep, CAttr* horiz, int i) {
    if (!vert || !steep || !horiz) return 0;
    return StoreFeet(vert, i, Grade(steep, i) * Feet(horiz, i));
}

int GeoHypotFromSteepHoriz(CAttr* hypot, CAttr* steep, CAttr* horiz, int i) {
    if (!hypot || !steep || !horiz) return 0;
    const double h = Feet(horiz, i), v = h * Grade(steep, i);
    return StoreFeet(hypot, i, std::sqrt(v * v + h * h));
}

int GeoHorizFromHypotSteep(CAttr* horiz, CAttr* hypot, CAttr* steep, int i) {
    if (!horiz || !hypot || !steep) return 0;
    return StoreFeet(horiz, i, HorizFromHypotGrade(Feet(hypot, i), Grade(steep, i)));
}

int GeoHorizFromHypotVert(CAttr* leg, CAttr* hypot, CAttr* otherLeg, int i) {
    if (!leg || !hypot || !otherLeg) return 0;
    std::optional<double> value = LayerLeg(hypot, otherLeg, i);
    return value ? StoreFeet(leg, i, *value) : 0;
}

int SteepApplyFloor(CAttr* steep) {
    if (!steep) return 0;
    int result = 0;
    for (int i = 0, n = steep->GetCount(); i < n; ++i) {
        const double percent = Read(steep, i, kPercentSlopeUnit);
        if (Floored(percent, 1) != percent) result |= Store(steep, i, Floored(percent, 1), kPercentSlopeUnit);
    }
    return result;
}

int LayersScaleToLength(CAttr* lengths, CSubObj* object, double total) {
    if (!lengths || lengths->GetCount() == 0) return 0;
    const double oldTotal = AbsoluteTotal(lengths);
    if (!(oldTotal > kZeroBelow))
        return LayersFitToLength(lengths, lengths->Dims().Root(0), total, object);
    const double factor = total / oldTotal;
    int result = 0;
    for (int i = 0, n = lengths->GetCount(); i < n; ++i)
        if (double length = Feet(lengths, i); IsValue(length))
            result |= StoreFeet(lengths, i, length * factor);
    if (CAttr* breaks = BreaksOf(lengths, object))
        for (int b = 0, c = breaks->GetCount(); b < c; ++b)
            result |= StoreFeet(breaks, b, Feet(breaks, b) * factor);
    return result;
}

int LayersFitToLength(CAttr* lengths, CAttr* layers, double total, CSubObj* object) {
    if (!lengths) return 0;
    CEngineUpdateLock lock(lengths->CoreEngine());
    const int n = lengths->GetCount();
    int result = 0;
    if (n > 0) {
        const double oldTotal = AbsoluteTotal(lengths);
        CAttr* breaks = BreaksOf(lengths, object);
        if (total >= oldTotal) {
            const double last = Feet(lengths, n - 1);
            result |= StoreFeet(lengths, n - 1, WithSignOf(std::fabs(last) + total - oldTotal, last));
            if (breaks && breaks->GetCount() > 0) result |= StoreFeet(breaks, breaks->GetCount() - 1, total);
        } else {
            result |= CutAtLayer(lengths, layers, total);
            if (breaks) result |= FitBreaksToCut(breaks, object, total);
        }
    }
    if (layers && layers->GetSize() == 0) {
        layers->SetDimSize(1);
        FnIndexFromOne(layers);
        result = 1;
    }
    return result;
}

int SlopeTotalsFromTopoLayers(CSubObj* slope) {
    if (!slope) return 0;
    CAttr* horiz = UnrecordedParam(slope, "TOPO_HORIZ");
    CAttr* vert = UnrecordedParam(slope, "TOPO_VERT");
    CAttr* steep = UnrecordedParam(slope, "TOPO_STEEP");
    CAttr* hypot = UnrecordedParam(slope, "TOPO_HYPOT");
    if (!horiz || !vert || !steep || !hypot) return 0;
    double sumHoriz = 0, sumVert = 0, sumHypot = 0, sumRise = 0;
    int result = 0;
    for (int k = 0, n = horiz->GetCount(); k < n; ++k) {
        const double h = Feet(horiz, k), v = Feet(vert, k);
        // Floored as stored, so the flow paths built from it see the slope fall.
        const double s = h > kZeroBelow ? Floored(v / h, 100) : kFlatLayerGrade;
        const double l = std::sqrt(v * v + h * h);
        result |= StoreGrade(steep, k, s) | StoreFeet(hypot, k, l);
        sumHoriz += h;
        sumVert += std::fabs(v);
        sumHypot += l;
        sumRise += std::fabs(s * h);
    }
    const double meanGrade =
        std::fabs(sumHoriz) > kZeroBelow ? sumRise / sumHoriz : kFlatLayerGrade;
    const struct {
        const char* name;
        double value;
        const char* unit;
    } totals[] = {{"SLOPE_HORIZ", sumHoriz, kLengthUnit},
                  {"SLOPE_VERT", sumVert, kLengthUnit},
                  {"SLOPE_HYPOT", sumHypot, kLengthUnit},
                  {"SLOPE_STEEP", meanGrade, kGradeUnit}};
    for (const auto& total : totals)
        if (CAttr* attr = UnrecordedParam(slope, total.name))
            result |= Store(attr, 0, total.value, total.unit);
    return result;
}

int FnTopoValues(CAttr*, CSubObj* slope) {
    CAttr* horizOut = GetOutputParam("TOPO_HORIZ_COMPOSITE");
    if (!horizOut) AppMessageBox(kParamNotFoundMessage, "TOPO_HORIZ_COMPOSITE");
    CAttr* steepOut = GetOutputParam("TOPO_STEEP_COMPOSITE");
    if (!steepOut) AppMessageBox(kParamNotFoundMessage, "TOPO_STEEP_COMPOSITE");
    CAttr* horiz = GetParam("TOPO_HORIZ", slope);
    CAttr* steep = GetParam("TOPO_STEEP", slope);
    const int n = horiz ? horiz->GetCount() : 0;
    if (n == 0) return 0;
    int result = 0;
    if (horizOut && horizOut->GetSize() != n) {
        horizOut->SetDimSize(n);
        result = 1;
    }
    for (int i = 0; i < n; ++i) {
        if (horizOut && i < horizOut->GetCount()) {
            const double position = horiz->GetFloat(i, 0, kVariantCumulative, kLengthUnit);
            result |= horizOut->SetFloat(position, i, 0, kVariantCumulative, kLengthUnit) > 0 ? 1 : 0;
        }
        if (steepOut && steep && i < steepOut->GetCount())
            result |= Store(steepOut, i, Read(steep, i, kPercentSlopeUnit), kPercentSlopeUnit);
    }
    return result;
}

int FnSoilValues(CAttr*, CSubObj* slope) {
    CAttr* lengths = GetOutputParam("SOIL_HORIZ");
    if (!lengths) {
        AppMessageBox(kParamNotFoundMessage, "SOIL_HORIZ");
        return 0;
    }
    CAttr* layers = UnrecordedParam(slope, "SOIL_LAYER");
    CAttr* slopeHoriz = GetParam("SLOPE_HORIZ", slope);
    LayersFitToLength(lengths, layers, slopeHoriz ? Feet(slopeHoriz, 0) : 0, slope);
    return 0;
}
