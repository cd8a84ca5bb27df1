// Vegetation helpers that the daily calculations of the other sciences call: the daily curve
// number of a soil by hydrologic class.
#pragma once
#include <string>

/// The daily curve number of a soil: the row of the tiled class weighted by the well-drained
/// fraction plus the row of the class weighted by the rest, at most 100. cover is the surface
/// cover fraction, roughness the random roughness in inches, buriedBiomass lb/ac per inch,
/// density the soil density value of the day; pullman 1 selects the Pullman rows. -1 for a
/// class text (either one, case matters) that names no row, reported once per session.
double CurveNumberByHydClass(int pullman, double cover, double roughness, double buriedBiomass, double density,
                             const std::string& hydClass, const std::string& tiledClass, double wellDrained);
