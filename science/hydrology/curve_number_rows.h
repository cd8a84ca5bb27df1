// The daily curve number of a soil by hydrologic class, from built-in coefficient rows per
// class and Pullman flag.
#pragma once
#include <string>

/// The daily curve number of a soil: the row of the tiled class weighted by the well-drained
/// fraction plus the row of the class weighted by the rest, at most 100. cover is the surface
/// cover fraction, roughness the random roughness in inches, buriedBiomass lb/ac per inch,
/// density the soil density value of the day; pullman 1 selects the Pullman rows. -1 for a
/// class text (either one, case matters) that names no row, reported once per session.
double CurveNumberByHydClass(int pullman, double cover, double roughness, double buriedBiomass, double density,
                             const std::string& hydClass, const std::string& tiledClass, double wellDrained);

struct CurveNumberRow;
/// The coefficient rows of a soil's class and tiled class, found once for a run of days.
class CurveNumberClassRows {
public:
    CurveNumberClassRows(int pullman, const std::string& hydClass, const std::string& tiledClass);
    /// CurveNumberByHydClass of these classes: -1, reported, when either names no row.
    double CurveNumber(double cover, double roughness, double buriedBiomass, double density,
                       double wellDrained) const;

private:
    const CurveNumberRow* m_untiled = nullptr;
    const CurveNumberRow* m_tiled = nullptr;
};
