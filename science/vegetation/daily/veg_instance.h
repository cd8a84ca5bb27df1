// CVegInstance: the working record of one stand of vegetation while a daily calculation walks
// a management, with the perennial growth state it carries. Built as a local of one
// calculation; every object and attribute it points to is borrowed.
#pragma once
#include <string>

#include "science/vegetation/perennial/modveg.h"

class CAttr;
class CSubObj;

class CVegInstance {
public:
    CVegInstance();
    CVegInstance(const CVegInstance&) = delete;
    CVegInstance& operator=(const CVegInstance&) = delete;

    /// Back to no vegetation started; keeps whereGetValues, vegetation, canopyMassValues,
    /// maxCanopy, maxFallHeight, the three peaks, rootDistCode and the perennial model.
    void Reset();

    std::string whereGetValues;  ///< VEG_CHOICE_WHERE_GET_VALUES of the vegetation; empty before a start
    CSubObj* vegetation = nullptr;
    int growing = 0;
    int tableDay = 0;     ///< day index into VEG_DATE
    int daysGrowing = 0;  ///< days since the start while growing
    int startDay = 0;
    double yieldMass = 0;  ///< lb/ac
    std::string opKey;     ///< yield key of the starting operation row
    double retardSlope = 0;
    double retardYInt = 0;
    CAttr* dateAttr = nullptr;
    CAttr* canopyCoverAttr = nullptr;
    CAttr* liveSurfCoverAttr = nullptr;
    CAttr* fallHeightAttr = nullptr;
    CAttr* rootMassAttr = nullptr;
    CAttr* biomassAttr = nullptr;
    CSubObj* canopyMassValues = nullptr;
    double maxCanopy = 0;
    double maxFallHeight = 0;
    double peakBiomass = 0;
    double peakFallHeight = 0;
    double peakRootMass = 0;
    double maxLiveCover = 0;  ///< fraction
    double resCoverMassCoeff = 0;
    double biomassRemoved = 0;
    double biomassScale = 0;
    double maxBiomassFraction = 0;
    double biomassScaleRoot = 0;
    double senescenceBiomass = 0;  ///< lb/ac
    CAttr* rootMassAddAttr = nullptr;
    CAttr* standResAddAttr = nullptr;
    CAttr* surfResAddByDeathAttr = nullptr;
    CAttr* surfResAddByMechAttr = nullptr;
    CAttr* yieldRootMassAttr = nullptr;
    CAttr* yieldBiomassAttr = nullptr;

private:
    CModVegObj m_perennState;
    CModVegForageRemObj m_forageRemoval;
    CModVegOutputObj m_perennOutput;

public:
    /// The perennial model, reached only through these three.
    CModVegObj* const perennState = &m_perennState;
    CModVegForageRemObj* const forageRemoval = &m_forageRemoval;
    CModVegOutputObj* const perennOutput = &m_perennOutput;

    double liveBiomass = 0;
    double deathToFlatPortion = 0;
    double rootDistCode = 0;
};

/// Fills the yield-dependent fields of the instance for a yield mass in lb/ac: the residue's
/// cover coefficient always; for a yield with a value the biomass scale, its square root, the
/// fraction of the senescence maximum and the senescence biomass (scales 1 for a perennial
/// applied without operations). Nothing for a null vegetation or instance.
void VegInstanceSetYieldValues(CSubObj* vegetation, CVegInstance* instance, double yieldMass);
/// The biomass in lb/ac of a yield in harvest units per acre: the line a + b x yield, or with
/// no slope a line through the origin up to the low yield and a above it.
double VegBiomassFromYield(CSubObj* vegetation, double yield);
/// The canopy cover (%) that a mass (lb/ac) gives on a day of growth, from the canopy-mass
/// values brought to the instance's scale (scales 1 without an instance); 0 without values.
double VegInstanceCanopyFromMass(CSubObj* canopyMassValues, int day, double mass, const CVegInstance* instance,
                                 int senescent);
/// The two-thirds power curve: below x0 (or senescent) the low curve to lowMax at lowMass,
/// from (x0, y0) to (x1, y1) between the points, above x1 the high curve to highMax at highMass.
double CurveTwoThirdsPower(double highMass, double lowMass, double y0, double y1, double lowMax, double highMax,
                           int senescent, double x, double x0, double x1);
