// Enrichment of the sediment leaving a slope against the soil detached on it.
#include "science/erosion/enrichment.h"
#include "science/common/constants.h"

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"
#include "science/erosion/sed_make_up.h"
#include "science/common/day_columns.h"
#include "science/common/model_coeffs.h"
#include "science/common/particles.h"
#include "science/common/seg_day_series.h"

namespace {

// Averages the clay, silt, sand and organic-matter make-up of a slope's segments and compares its
// surface area with that of the sediment leaving. FnSedNativeNetSedStuff writes
// SED_NATIVE_NET_PART_TYPE_FRAC and FnSlopeEnrichment reads it back through SurfaceAreaOf, so the
// ratio depends on the first result. Missing inputs count as zero while weights and sums are
// built, but one missing fraction makes a whole surface area missing. What cannot be computed is
// stored as kNoValueFloat, with a message carrying the slope's file name.
constexpr const char* kNative[kSedPartTypes] = {"SED_NATIVE_PART_CLAY_FRAC", "SED_NATIVE_PART_SILT_FRAC",
                                                "SED_NATIVE_PART_SAND_FRAC", "SED_NATIVE_PART_OM_FRAC"};

/// A stored value, the no value taken as none.
double Present(double value) { return value == kNoValueFloat ? 0 : value; }

/// The weight of segment s: its length, times its summed daily detachment rates with detach.
double SegmentWeight(CAttr* lengths, CAttr* rates, int s, int days, bool detach) {
    const double length = Present(lengths->GetFloat(s, 0, kVariantInterval, nullptr));
    if (!detach) return length;
    // A length of 10 with daily rates 0.2 and 0.3 weighs 10 x 0.5 = 5; a day without a value adds
    // nothing.
    double sum = 0;
    for (double rate : DayColumn(rates, s, days, nullptr)) sum += Present(rate);
    return length * sum;
}

/// The specific surface area of the four fractions of an output at indexes 0 to 3 (U_FRACTION);
/// the no value when one of them has none.
double SurfaceAreaOf(const char* name, CSubObj* slope) {
    CAttr* attr = GetParam(name, slope);
    if (!attr || attr->GetSize() < kSedPartTypes) return kNoValueFloat;
    double f[kSedPartTypes];
    for (int t = 0; t < kSedPartTypes; ++t) {
        f[t] = attr->GetFloat(t, 0, kVariantInterval, "U_FRACTION");
        if (f[t] == kNoValueFloat) return kNoValueFloat;
    }
    const double area = SedSpecificSurfaceArea(f[0], f[1], f[2], f[3]);
    // A non-finite area becomes the no value here, so callers need only the one test.
    return std::isfinite(area) ? area : kNoValueFloat;
}

/// Whether sediment leaves the slope: its net particle-type masses sum above kZeroBelow, the no
/// value left out.
bool SlopeSedimentLeaves(CSubObj* slope) {
    ValuedSum mass;
    for (double v : AttrSeries(GetParam("SLOPE_NET_PART_TYPE_MASS_P_WIDTH", slope), nullptr)) mass.Add(v);
    // A series with no value at all also counts as no sediment, not just a sum near zero.
    return mass.Valued() && mass.Value() > kZeroBelow;
}

}  // namespace

int FnSedNativeNetSedStuff(CAttr*, CSubObj* slope) {
    if (!slope) return 0;
    CAttr* lengths = GetParam("SEG_HORIZ", slope);
    CAttr* mass = GetParam("SED_NATIVE_MASS_FRAC", slope);
    CAttr* native[kSedPartTypes];
    for (int t = 0; t < kSedPartTypes; ++t) native[t] = GetParam(kNative[t], slope);
    const int days = GetParamSize("DAY_IN_SIM", slope);
    const std::string weighting = SlopeModelCoeffChoice(slope, "ERV_COEFF_WEIGHT_FOR_ENRICHMENT");
    const bool detach = weighting == "DETACH";
    CAttr* rates = detach ? GetParam("SEG_SIM_DAY_DETACHMENT_RATE_NET", slope) : nullptr;
    const int segments = lengths ? lengths->GetSize() : 0;

    double weights = 0, sums[kSedPartTypes] = {};
    // Any other weighting text leaves the weights at 0, which ends in no values and the message
    // below.
    if (weighting == "LENGTH" || detach)
        for (int s = 0; s < segments; ++s) {
            const double w = SegmentWeight(lengths, rates, s, days, detach);
            if (w == 0) continue;
            weights += w;
            // A class adds its mass share times its own make-up. With shares 0.3 and 0.7 and clay
            // fractions 1 and 0.1, the segment's clay is 0.37, and a weight of 10 adds 3.7 to the
            // clay sum.
            for (int c = 0; c < kSedClassCount; ++c) {
                const double share = mass ? Present(mass->GetFloat(c, s, kVariantInterval, "U_FRACTION")) : 0;
                for (int t = 0; t < kSedPartTypes; ++t)
                    if (native[t]) sums[t] += w * share * Present(native[t]->GetFloat(c, s, kVariantInterval, "U_FRACTION"));
            }
        }
    CAttr* output = SizedOutput("SED_NATIVE_NET_PART_TYPE_FRAC");
    if (!output) return 0;
    const bool weighs = weights > kZeroBelow;
    std::vector<double> values(kSedPartTypes, kNoValueFloat);
    bool bad = false;
    // Without enough weight the loop does not run, so the division is never reached and all four
    // values stay at the no value, which is still written.
    for (int t = 0; t < kSedPartTypes && weighs; ++t) {
        values[t] = sums[t] / weights;
        if (!std::isfinite(values[t])) {
            values[t] = kNoValueFloat;
            bad = true;
        }
    }
    if (!weighs || bad) AppMessageBox("MB_ENRICHMENT_NO_WEIGHT", CSubObj::GetFilename(slope).c_str());
    return WriteValues(output, values, "U_FRACTION");
}

int FnSlopeEnrichment(CAttr*, CSubObj* slope) {
    if (!slope) return 0;
    const double native = SurfaceAreaOf("SED_NATIVE_NET_PART_TYPE_FRAC", slope);
    // Without sediment leaving the slope its make-up is a placeholder: nothing to compare.
    const bool leaves = SlopeSedimentLeaves(slope);
    const double sediment = leaves ? SurfaceAreaOf("SLOPE_NET_PART_TYPE_FRAC", slope) : kNoValueFloat;
    // The threshold on the native area keeps the division away from zero. Areas of 2.4 for the
    // sediment and 1.6 for the native soil give an enrichment of 1.5.
    const bool ratio = native != kNoValueFloat && native > kZeroBelow && sediment != kNoValueFloat;
    double enrichment = ratio ? sediment / native : kNoValueFloat;
    if (!std::isfinite(enrichment)) enrichment = kNoValueFloat;
    if (!leaves)
        AppMessageBox("MB_SLOPE_ENRICHMENT_NO_SEDIMENT", CSubObj::GetFilename(slope).c_str());
    else if (enrichment == kNoValueFloat)
        AppMessageBox("MB_ENRICHMENT_NO_NATIVE_AREA", CSubObj::GetFilename(slope).c_str());
    // The three outputs are written independently: the native area is stored even when no sediment
    // leaves and the other two hold the no value.
    int result = 0;
    if (CAttr* out = SizedOutput("SLOPE_NATIVE_SSA")) result |= out->SetFloat(native, 0, 0, kVariantInterval, "U_M2_P_G");
    if (CAttr* out = SizedOutput("SLOPE_SED_SSA")) result |= out->SetFloat(sediment, 0, 0, kVariantInterval, "U_M2_P_G");
    if (CAttr* out = SizedOutput("SLOPE_ENRICHMENT")) result |= out->SetFloat(enrichment, 0, 0, kVariantInterval, "U_FRACTION");
    return result;
}
