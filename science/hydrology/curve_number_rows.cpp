// The daily curve number of a soil by hydrologic class: built-in coefficient rows per class and
// Pullman flag, the shared terms of a day and the blend of the tiled and untiled rows.
#include "science/hydrology/curve_number_rows.h"

#include <algorithm>
#include <cmath>

#include "framework/util/message.h"

/// One row of curve-number coefficients.
struct CurveNumberRow {
    const char* hydClass;
    int pullman;
    double a, b, kc, kr, kw, n0, z, z0, rr, rs, ky;
};

namespace {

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

/// The terms of a day that every row shares.
struct CurveNumberDay {
    double cover, roughness, buriedBiomass, density;
    double roughnessLoss;  ///< 1 - e^(-1.7 (r - 0.24)) of a roughness above 0.24
    double biomassPower;   ///< the exponent B / 1750 of the buried biomass
};

CurveNumberDay DayTerms(double cover, double roughness, double buriedBiomass, double density) {
    return {cover, roughness, buriedBiomass, density,
            roughness <= 0.24 ? 0 : 1 - std::exp(-1.7 * (roughness - 0.24)), buriedBiomass / 1750};
}

/// The curve number of one row: smooth bare state, cover, consolidation, buried biomass.
double RowCurveNumber(const CurveNumberRow& k, const CurveNumberDay& day) {
    const double cover = day.cover, roughness = day.roughness;
    const double bare = roughness <= 0.24 ? k.n0 - k.kw * cover + (0.24 - roughness) / 0.24 * k.rs
                                          : k.n0 - k.kr * cover - day.roughnessLoss * k.rr;
    const double low = (1 - k.kc * cover) * k.b;
    const double consolidation = (1 - day.density) / 0.55;
    const double high = bare + (k.a - bare) * consolidation;
    const double lowConsolidated = bare + (low - bare) * consolidation;
    // Without buried biomass both powers are 1, as the calls would give.
    if (day.buriedBiomass == 0) return high * 1.0 * (k.z0 + (k.z - k.z0) * 1.0) / k.z;
    return high * std::pow(lowConsolidated / high, day.biomassPower) *
           (k.z0 + (k.z - k.z0) * std::exp(-k.ky * day.buriedBiomass)) / k.z;
}

}  // namespace

CurveNumberClassRows::CurveNumberClassRows(int pullman, const std::string& hydClass, const std::string& tiledClass)
    : m_untiled(FindCurveNumberRow(hydClass, pullman)), m_tiled(FindCurveNumberRow(tiledClass, pullman)) {}

double CurveNumberClassRows::CurveNumber(double cover, double roughness, double buriedBiomass, double density,
                                         double wellDrained) const {
    if (!m_untiled || !m_tiled) {
        // Callers ask for every day: the report is made once per session.
        AppMessageBox("MB_BAD_HYDROLOGIC_CLASS", "", "", MSG_ONCE_PER_KEY, 0);
        return -1;
    }
    const CurveNumberDay day = DayTerms(cover, roughness, buriedBiomass, density);
    const double tiled = RowCurveNumber(*m_tiled, day);
    const double untiled = m_untiled == m_tiled ? tiled : RowCurveNumber(*m_untiled, day);
    return std::min(100.0, wellDrained * tiled + (1 - wellDrained) * untiled);
}

double CurveNumberByHydClass(int pullman, double cover, double roughness, double buriedBiomass, double density,
                             const std::string& hydClass, const std::string& tiledClass, double wellDrained) {
    return CurveNumberClassRows(pullman, hydClass, tiledClass)
        .CurveNumber(cover, roughness, buriedBiomass, density, wellDrained);
}
