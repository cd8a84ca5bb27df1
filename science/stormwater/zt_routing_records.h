// The working records of the time-area routing of one element: its layer set, its wetting
// columns, the element record that holds both, and the split of a text list. The records live
// for one calculation; their handles do not own what they point at, and every array access is
// checked (an index outside raises the framework's invalid-argument failure).
#pragma once
#include <string>

#include "framework/catalog/float_array.h"
#include "framework/util/containers.h"

class CSubObj;
class CStarElemTimeAreaAffectedsObj;

/// A depth that counts as more than nothing; the rate of a column without a limit.
inline constexpr double kZtTiny = 1.1754943508222875e-38;
inline constexpr double kZtHuge = 3.4028234663852886e38;

/// The layer set of one element, one entry per layer in every array (0 = the surface layer).
/// Depths in inches downward from the top of the profile; stores in inches of water.
class CZtInfilAreaLayersObj {
public:
    virtual ~CZtInfilAreaLayersObj() = default;

    int numLayers = 0;
    CFloatArray layerTop, layerBottom, layerThickness;
    CIntArray drainSpanFlag;   ///< the practice layer has a drain
    CIntArray hasDrain;        ///< drained through the outlet
    CIntArray atOutletInvert;  ///< the layer whose bottom is the outlet invert
    CIntArray noFlowLayer;     ///< water does not advance into the layer
    CIntArray isRestrictive;   ///< the restrictive layer under the practice
    CStringArray layerNames;   ///< kind and name joined by "--"
    CFloatArray voidStore, fcStore, wpStore;
    CFloatArray reuseRate;  ///< ft3 per hour withdrawn for reuse (0: none)
    CFloatArray minStore;
    CFloatArray voidFrac, minFrac, fcFrac;
    CFloatArray fillFromFc;   ///< the fillable pore fraction of soil at field capacity
    CFloatArray fillFromMin;  ///< the fillable pore fraction of soil at its starting content
    CIntArray isVoidLayer, isFastIntake;
    CIntArray firstBelowStorage;  ///< the first non-storage layer under a run of open storage
    CIntArray onOpenStorage;      ///< the next layer down is open storage
    CFloatArray intakeExp, intakeCoef;
    CFloatArray basicIntake;  ///< -1.0e8: no value
    CFloatArray suction;
    CFloatArray flowDepthIn, flowDepthInPrev, waterTotal;
    CFloatArray fracFirstFlush, fracFirstInch, fracHotspot;

    /// Every per-layer array sized to count layers (new entries 0), numLayers included.
    void SetLayerCount(int count);
    /// A fresh set of n layers: every number and flag 0, every name empty.
    void SetNumLayers(int n);
    /// The fractions of fields 16 to 20 from the thicknesses and the stores; a layer without
    /// thickness gets fractions of 0.
    void DeriveFractions();
};

/// One set of wetting columns, index 0 the shallowest.
class CElemWCValsObj {
public:
    virtual ~CElemWCValsObj() = default;

    int lastId = -1;
    int maxCount = 0;
    int tableColumns = 5;
    CIntArray colId, topLayer, bottomLayer;
    CFloatArray zTop, zBot;
    CFloatArray waterPassed;  ///< the top's travel times the fillFromFc of its top layer
    CFloatArray stepMove;     ///< water the column takes in the current sub-step
    CFloatArray rateLimit;
    CFloatArray oppTime;  ///< minutes
    CIntArray isNew, createdStep;
    RArray<CFloatArray> layerRate;  ///< per column, the rate limit of each layer

    int Count() const { return zTop.GetSize(); }
    /// Empties the columns of to and copies every field of from into it, reusing to's storage.
    static void CopyTo(const CElemWCValsObj& from, CElemWCValsObj& to);
};

/// The working record of one element run.
class CElementValsObj {
public:
    virtual ~CElementValsObj() = default;

    CSubObj* design = nullptr;      ///< the main design of the element's design tree
    CSubObj* elemDesign = nullptr;  ///< the design that holds the element
    CSubObj* storm = nullptr;
    CSubObj* practice = nullptr;
    CSubObj* practInputs = nullptr;
    CSubObj* areaObj = nullptr;
    CZtInfilAreaLayersObj ownLayers;
    CZtInfilAreaLayersObj* layers = &ownLayers;
    CElemWCValsObj cols;
    double deepestWet = 0;
    double lastFreeTop = 0;
    CElemWCValsObj savedCols;
    std::string initType;
    int stepIndex = 0;
    int stepDone = 0;
    std::string elemType;
    std::string unitType;
    double surfArea = 0;
    double area = 0;
    double interceptDepth = 0;
    double cnVal = 0;
    int hasSurfUnit = 0;
    std::string unitSpecial;
    double deprStorage = 0;
    std::string vegType;
    double vegExtractDepth = 0, vegExtractStrength = 0;
    double contFrac = 0, contTiming = 0;
    double bypassWhenFull = 0;
    double soilToImpervious = 0;
    std::string restrictType;
    std::string tssRemovalType;
    std::string soilIntakeFamily, soilHsg;
    double withdrawalRate = 0;  ///< ft3 per hour
    double treatFracSurf = 0, treatFracSub = 0;
    double invertDepth = 0;
    int firstSoilLayer = -1;
    int lastSurfStoreLayer = 0;
    int restrictLayer = 0;
    int treatMethod = 0;
    double storageBottom = 0;
    /// The moves and opportunity times of a sub-step that a limit cut short, kept while its
    /// columns are restored (sized once per element run, reused every sub-step).
    CFloatArray keptMoves, keptOppTimes;

    CElementValsObj() = default;
    CElementValsObj(const CElementValsObj&) = delete;

    /// Fills the record from the element, its area, practice, inputs, soil and controls, and
    /// builds the layer set of a normal element.
    void LoadElement(CSubObj* element);
    /// Builds the layer set from the loaded record and what its practice and soil give.
    void BuildLayers();
    /// Runs the loaded element through the design storm of its main design, step by step,
    /// writing the per-step outputs through the handles once each; the OR of the stores.
    int RouteDesignStorm(CSubObj* element, const CStarElemTimeAreaAffectedsObj& affecteds);
    CElementValsObj& operator=(const CElementValsObj&) = delete;
};

/// The part of text before the first separator, removed from text with the one character
/// after it; empty with text unchanged when the separator is missing or stands first.
std::string ZtSplitNextToken(std::string& text, char separator);
