// The daily curve number by hydrologic class, from built-in coefficient rows per class and
// Pullman flag.
#include "science/vegetation/veg_helpers.h"

#include <algorithm>
#include <cmath>

#include "framework/util/message.h"

namespace {

/// One row of curve-number coefficients.
struct CurveNumberRow {
    const char* hydClass;
    int pullman;
    double a, b, kc, kr, kw, n0, z, z0, rr, rs, ky;
};

constexpr CurveNumberRow kCurveNumberRows[] = {
    {"HYDROLOGIC_CLASS_LOW_RO", 0, 94, 70, 0.12, 12, 6.5, 87, 87, 53, 12, 6.5, 0.00219},
    {"HYDROLOGIC_CLASS_LOW_RO", 1, 94, 70, 0.12, 12, 6.5, 92, 92, 22, 25, 8, 0.00082},
    {"HYDROLOGIC_CLASS_MOD_LOW_RO", 0, 98, 82, 0.12, 12, 6.5, 92, 92, 68, 12, 6.5, 0.00174},
    {"HYDROLOGIC_CLASS_MOD_LOW_RO", 1, 98, 82, 0.12, 12, 6.5, 98, 97, 58, 25, 2, 0.00068},
    {"HYDROLOGIC_CLASS_MOD_HIGH_RO", 0, 98.6, 84.6, 0.07, 7, 5, 93, 93, 75, 7, 5, 0.002},
    {"HYDROLOGIC_CLASS_MOD_HIGH_RO", 1, 98.6, 84.6, 0.07, 7, 5, 98, 98, 73, 15, 2, 0.00084},
    {"HYDROLOGIC_CLASS_HIGH_RO", 0, 98.7, 88.4, 0.05, 5, 3, 94, 94, 79, 5, 3, 0.00153},
    {"HYDROLOGIC_CLASS_HIGH_RO", 1, 98.7, 88.4, 0.05, 5, 3, 98, 98, 78, 10, 2, 0.00066},
};

const CurveNumberRow* FindCurveNumberRow(const std::string& hydClass, int pullman) {
    const int flag = pullman == 1 ? 1 : 0;
    for (const CurveNumberRow& row : kCurveNumberRows)
        if (row.pullman == flag && hydClass == row.hydClass) return &row;
    return nullptr;
}

/// The curve number of one row: smooth bare state, cover, consolidation, buried biomass.
double RowCurveNumber(const CurveNumberRow& k, double cover, double roughness, double buriedBiomass,
                      double density) {
    const double bare = roughness <= 0.24
                            ? k.n0 - k.kw * cover + (0.24 - roughness) / 0.24 * k.rs
                            : k.n0 - k.kr * cover - (1 - std::exp(-1.7 * (roughness - 0.24))) * k.rr;
    const double low = (1 - k.kc * cover) * k.b;
    const double consolidation = (1 - density) / 0.55;
    const double high = bare + (k.a - bare) * consolidation;
    const double lowConsolidated = bare + (low - bare) * consolidation;
    return high * std::pow(lowConsolidated / high, buriedBiomass / 1750) *
           (k.z0 + (k.z - k.z0) * std::exp(-k.ky * buriedBiomass)) / k.z;
}

}  // namespace

double CurveNumberByHydClass(int pullman, double cover, double roughness, double buriedBiomass, double density,
                             const std::string& hydClass, const std::string& tiledClass, double wellDrained) {
    const CurveNumberRow* untiled = FindCurveNumberRow(hydClass, pullman);
    const CurveNumberRow* tiled = FindCurveNumberRow(tiledClass, pullman);
    if (!untiled || !tiled) {
        // Callers ask for every day: the report is made once per session.
        AppMessageBox("MB_BAD_HYDROLOGIC_CLASS", "", "", MSG_ONCE_PER_KEY, 0);
        return -1;
    }
    const double curveNumber = wellDrained * RowCurveNumber(*tiled, cover, roughness, buriedBiomass, density) +
                               (1 - wellDrained) * RowCurveNumber(*untiled, cover, roughness, buriedBiomass, density);
    return std::min(100.0, curveNumber);
}
