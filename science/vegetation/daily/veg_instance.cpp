// The vegetation instance's construction and reset.
#include "science/vegetation/daily/veg_instance.h"

CVegInstance::CVegInstance() {
    Reset();
}

void CVegInstance::Reset() {
    growing = tableDay = daysGrowing = startDay = 0;
    yieldMass = retardSlope = retardYInt = resCoverMassCoeff = 0;
    biomassRemoved = biomassScale = maxBiomassFraction = biomassScaleRoot = senescenceBiomass = 0;
    liveBiomass = deathToFlatPortion = maxLiveCover = 0;
    opKey.clear();
    dateAttr = canopyCoverAttr = liveSurfCoverAttr = fallHeightAttr = rootMassAttr = biomassAttr = nullptr;
    rootMassAddAttr = standResAddAttr = surfResAddByDeathAttr = surfResAddByMechAttr = nullptr;
    yieldRootMassAttr = yieldBiomassAttr = nullptr;
}
