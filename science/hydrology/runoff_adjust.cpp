// The monthly runoff-adjustment regression of a climate and its damping by erosivity density.
#include "science/hydrology/runoff_adjust.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"

const RunoffAdjustCoefficients kRunoffAdjustCoefficients = {
    {-0.00372, -0.00414, -0.00193, -0.00208, 0.000868, 0.003194, 0.00375, 0.002785, 0.003006, 0.001505,
     0.000907, -0.0024},
    {0.01238, 0.01743, 0.01728, 0.01355, 0.01114, -0.01342, -0.03254, -0.04804, -0.02482, -0.01556, 0.009106,
     0.01279},
    {0.000414, -0.00102, -0.00448, -0.00182, -0.00403, -0.00496, -0.00708, -0.00716, -0.0101, -0.00224,
     0.000283, 5.1e-05},
    {0.4602, 0.4268, 0.5115, 0.9133, 0.9021, 1.6611, 2.2621, 3.0222, 1.8031, 1.3352, 0.4008, 0.543},
    {-0.03901, -0.05131, -0.06466, 0.0405, -0.00515, -0.03786, -0.03476, -0.06923, -0.03669, -0.09987,
     -0.08039, -0.03425},
};

namespace {

/// Erosivity densities up to this leave the adjustment undamped; this plus kDampingSpan damps it to 0.
constexpr double kUndampedDensity = 3;
constexpr double kDampingSpan = 14;

/// A number that is not the no value and is finite.
bool HasValue(double value) { return std::isfinite(value) && value != kNoValueFloat; }

/// The damping factor of a month of erosivity density w (metric units per mm).
double DensityDamping(double w) {
    return w > kUndampedDensity ? std::pow(1 - (w - kUndampedDensity) / kDampingSpan, 3) : 1;
}

}  // namespace

void RunoffAdjustmentByMonth(CSubObj* climate, const CFloatArray& depths, const CFloatArray& added,
                             CFloatArray& out) {
    const int n = depths.GetSize();
    out.SetSize(n);
    if (n == 0) return;
    CAttr* temperatures = GetParam("TEMP", climate);
    CFloatArray depth(n), temperature(n);
    std::vector<bool> given(static_cast<size_t>(n));
    double depthSum = 0, temperatureSum = 0;
    int months = 0;
    for (int k = 0; k < n; ++k) {
        const double b = k < added.GetSize() ? added[k] : 0;
        temperature[k] = temperatures ? temperatures->GetFloat(k % 12, 0, kVariantInterval, "U_DEGREE_C") : 0;
        depth[k] = depths[k] + b;
        given[k] = HasValue(depths[k]) && HasValue(b) && HasValue(temperature[k]);
        if (!given[k]) continue;
        depthSum += depths[k];
        temperatureSum += temperature[k];
        ++months;
    }
    if (months < n)
        AppMessageBox("MB_RUNOFF_ADJUST_MONTH_WITHOUT_VALUE", CSubObj::GetFilename(climate).c_str(), "", MSG_ONCE_PER_ARGS, 0);
    const double meanDepth = months > 0 ? depthSum / months : 0;
    const double meanTemperature = months > 0 ? temperatureSum / months : 0;

    CAttr* latitudeAttr = GetParam("LATITUDE", climate);
    const double latitude = latitudeAttr ? latitudeAttr->GetFloat(0, 0, kVariantInterval, "U_DEGREES") : 0;
    const int shift = latitudeAttr && latitude < 0 && latitude > -91 ? 6 : 0;
    // Damped unless the switch is off; a missing switch damps.
    CAttr* density = GetParamBool("USE_CLIMATE_RUNOFF_EROS_DENS_ADJUST", climate, 0) != 0
                         ? GetParam("EROS_DENSITY_MONTHLY", climate)
                         : nullptr;

    const RunoffAdjustCoefficients& c = kRunoffAdjustCoefficients;
    for (int k = 0; k < n; ++k) {
        // A month without a depth, an added depth or a temperature is left unadjusted.
        if (!given[k]) {
            out[k] = 1;
            continue;
        }
        const int col = (k + shift) % 12;
        const double u = c.temperatureAnomaly[col] * (temperature[k] - meanTemperature) + c.constant[col] +
                         c.depthAnomaly[col] * (depth[k] - meanDepth) + c.temperature[col] * temperature[k] +
                         c.depth[col] * depth[k];
        const double factor =
            density ? DensityDamping(density->GetFloat(k % 12, 0, kVariantInterval, "U_METRIC_EROS_PER_MM"))
                    : 1;
        out[k] = std::max(0.0, factor * u);
    }
}
