// The layer column of a practice area: the built-in intake-family, restrictive-layer and
// bare-soil tables, the refit of a layer's intake equation, the side-wall blend of a
// restrictive layer, and the column builder that turns an element record and what its
// practice, layers and soil give into the element's layer set.
#pragma once
#include <map>
#include <string>
#include <vector>

class CElementValsObj;

/// Writes a, k, f0 and s of the family (F(t) = k t^a + f0 t, feet and minutes), group only
/// when group is empty, and each of sat, fc, wp only where the caller's is not positive. The
/// empty family writes zeros and the defaults of its row. False, nothing written, for an
/// unknown family.
bool ZtIntakeFamilyProps(const std::string& family, double& a, double& k, double& f0, double& s, std::string& group,
                         double& sat, double& fc, double& wp);
/// Every output from the restrictive-layer row of the full choice text; false, nothing written,
/// for an unknown or empty type.
bool ZtRestrictiveLayerProps(const std::string& type, double& a, double& k, double& f0, double& s, double& sat,
                             double& fc, double& wp, std::string& group, int& flag);
/// The bare-soil curve number of a hydrologic group: A 72, B 81, C 88, anything else 91.
double ZtBareSoilCN(const std::string& group);

/// The ponding ratio of a practice curve number against the group's bare-soil one: 0.78 for
/// the same number; 1 without a group or a positive curve number.
double ZtPondingRatio(double cnVal, const std::string& group);

/// The intake equation refit to F480 inches taken in 480 minutes.
struct ZtIntakeFit {
    double a = 0, k = 0, f0 = 0;
};
/// F480 of the equation scaled by factor (inches).
double ZtIntake480(double a, double k, double f0, double factor);
/// The fit for a positive F480 (the heavy-clay row scaled down at or below 0.390923467);
/// zeros for F480 not positive. keptF0 is the table's f0, kept where the fit gives less above
/// 15.359069 in.
ZtIntakeFit ZtFitIntake(double f480, double keptF0);
/// The basic intake of a restrictive layer blended with the soil's over the side wall of a
/// round practice of area ft2 over soilThickness inches.
double ZtSideWallBlend(double f0, double f0Soil, double area, double soilThickness);

/// One practice layer as its inputs and material give it.
struct ZtPracticeLayerInput {
    bool hasMaterial = false;
    std::string materialName;
    bool growthMedium = false;
    double sat = 0, fc = 0, wp = 0;  ///< fractions
    std::string family;
    double depth = 0;  ///< in
    bool hasDrain = false, impBottom = false;
};

/// What the column reads beyond the element record.
struct ZtColumnInputs {
    std::vector<ZtPracticeLayerInput> practiceLayers;
    double storageVolume = 0;  ///< ft3, a volume-use unit's store
    double stormRainfall = 0;  ///< in, the single run's full-storm rainfall
    double invertInput = 0;    ///< in below the surface layer; not positive: none
    std::string soilName, hydrologicClass;
    double soilFc = 0, soilWp = 0;  ///< fractions; not positive: the family's
    /// The practice's curve numbers by parameter name (a name not held reads 0).
    std::map<std::string, double> curveNumbers;
};

/// The layer set of a normal element from the record's settings and the inputs; nothing for
/// any other element kind.
void ZtBuildColumn(CElementValsObj& elem, const ZtColumnInputs& inputs);
