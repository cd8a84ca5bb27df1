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
