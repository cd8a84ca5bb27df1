// The daily outputs of the residue day step as numbered slots: the step and the pool sums
// fill one value per slot and day, and the driver finds each slot's attribute by its name and
// writes the column in the slot's unit. Per-position outputs have slots of their own.
#pragma once
#include <string>

/// Daily values of a segment (or combination), one per day.
enum ResDayOut {
    kOutFracSurfCover,
    kOutCoverMassSum,
    kOutStandMassSum,
    kOutTotalMassSum,
    kOutBuriedResSum,
    kOutDeadRootsSum,
    kOutLiveRootsSum,
    kOutPluDepthDeadRoots,
    kOutPluDepthLiveRoots,
    kOutFullDepthDeadRoots,
    kOutFullDepthLiveRoots,
    kOutFullDepthTotalRoots,
    kOutFullDepthBuriedRes,
    kOutSubBiomassEff,
    kOutSubBiomassSum,
    kOutSubRootsSum,
    kOutSubBuriedResSum,
    kOutDensityEffect,
    kOutPluNoMasc,
    kOutSurfCovLengthVal,
    kOutStandingResN,
    kOutResRidgeHeight,
    kOutStandResCanCov,
    kOutStandResCanHt,
    kOutManBiomassRemovalRate,
    kOutManResRemovalRate,
    kOutFracStemRemain,
    kOutStandResFall,
    kOutDecompFlatToSub,
    kOutRothcHum,
    kOutRothcBio,
    kOutRothcAccumSmd,
    kOutRothcCo2Loss,
    kOutRothcBVal,
    kOutRothcCVal,
    kOutCqestrSomMassAdd,
    kOutCqestrAcctDepthSomMassAdd,
    kOutCqestrFullDepthSom,
    kOutCqestrAcctDepthSom,
    kOutCqestrFullDepthMass,
    kOutCqestrAcctDepthP1P2Mass,
    kOutCqestrAcctDepthP1Roots,
    kOutCqestrAcctDepthP2Roots,
    kOutCqestrAcctDepthP1Surf,
    kOutCqestrAcctDepthP2Surf,
    kOutCqestrAcctDepthP1Buried,
    kOutCqestrAcctDepthP2Buried,
    kOutCqestrSurfCover,
    kOutCqestrDegreeDays,
    kOutSoilMoistureAdd,
    kOutNetSoilMoisture,
    /// The MASC pool sums, kOutMascCount slots from here in the order of ResDayOutName.
    kOutMascFirst,
    kOutMascCount = 38,
    /// Written at every disturbing operation, also when the other outputs are not.
    kOutTillDepthBiomassSum = kOutMascFirst + kOutMascCount,
    kOutCount
};

/// Values per position (0 standing, 1 flat, 2 and up the soil layers) and day.
enum ResLayerOut {
    kLayerDecomp,
    kLayerBuried,
    kLayerDeadRoots,
    kLayerTotal,
    kLayerRothcHum,
    kLayerRothcBio,
    kLayerCqestrSom,
    kLayerCqestrRes,
    kLayerLiveRoots,
    kLayerMascFreeClay,
    kLayerMascFreeSilt,
    kLayerMascFreeSand,
    kLayerMascFreeFsa,
    kLayerMascFla,
    kLayerMascFreeEsa,
    kLayerMascEla,
    kLayerMascElaOsum,
    kLayerMascFreeEsaO,
    kLayerMascFreeOa,
    kLayerFreeEsaDia,
    kLayerExcessElaDia,
    /// At (SIM_DAY_BY_SEG of the day and segment, layer), for every segment.
    kLayerBdAdjBiomass,
    kLayerBdAdjLaFrac,
    kLayerCount
};

/// The segment-form attribute name of a daily slot ("SEG_SIM_DAY_..."); null outside the slots.
const char* ResDayOutName(int slot);
/// The unit key of the values the step puts in a daily slot.
const char* ResDayOutUnit(int slot);
/// The segment-form attribute name of a per-position slot; null outside the slots.
const char* ResLayerOutName(int slot);
/// The unit key of the values in a per-position slot.
const char* ResLayerOutUnit(int slot);

/// The combination's output that pairs with a segment output: "MAN_DAY_x" for "SEG_SIM_DAY_x"
/// and "RES_LAYER_MAN_DAY_x" for "RES_LAYER_SIM_DAY_x", the names that differ taken from the
/// rename table; empty for a segment output without a combination counterpart or outside both
/// families. The bulk-density layer outputs, which have no counterpart, are named by
/// ResLayerOutComboName.
std::string ResComboOutName(const std::string& segmentName);
/// The combination's output of a per-position slot (the bulk-density slots included).
std::string ResLayerOutComboName(int slot);
