// The layer controls of a slope: its MASC, water-balance and bulk-density sub-objects, the
// start functions that mark which of their parameters are in use, and the value holders that
// a calculation fills for one slope with Load before it runs. The source choice of each
// sub-object takes the values from the sub-object itself or from the model coefficients.
#pragma once
#include <string>

class CAttr;
class CSubObj;

/// The water balance used for runoff.
class CWBControlsClass {
public:
    /// 1 with the members filled; 0 when the slope is null, has no water-balance object or
    /// has it switched off (the members other than the flag then stay as constructed).
    int Load(CSubObj* slope);

    int useWaterBalance = 0;  ///< 1 on, 0 off, -1 when the switch is missing
    double wbMax = 0;         ///< mm
    double wbNorm = 0;        ///< mm
    double wbWeightFactor = 0;
    double relDurThreshold = 0;
    double relDurMult = 0;
    double etrMin = 0;
    double etrMult = 0;
    double liveBiomassCalib = 0;  ///< kg/ha
    double residueCalib = 0;      ///< kg/ha
    int pptAvgDays = 0;           ///< days over which precipitation is averaged
};

/// The day-by-day adjustment of soil bulk density.
class CBDControlsClass {
public:
    /// As CWBControlsClass::Load, for the bulk-density object.
    int Load(CSubObj* slope);

    int doCalc = 0;                   ///< 1 on, 0 off, -1 when the switch is missing
    double maxPositiveAdj = 0;        ///< fraction
    double maxNegativeAdj = 0;        ///< fraction
    double tillLoosenPortion = 0;     ///< fraction
    double trafficCompPortion = 0;    ///< fraction
    double trafficCompDieselUse = 0;  ///< US gallons per acre for full traffic compaction
    int trafficPanTopLayer = 0;
    int trafficPanBottomLayer = 0;
    double plowCompPortion = 0;     ///< fraction
    double compressMaxPortion = 0;  ///< fraction
    double decreasePerMass = 0;     ///< per day
    double relaxHalfDepth = 0;      ///< inches
    double settlingPerInPpt = 0;
    double wetDryPerInPpt = 0;
    double increasePerUnitEI = 0;
    double aggregateCoeff = 0;
    std::string aggAdjMethod;          ///< the chosen method's text ("...METHOD_A" to "_C")
    double freezeThawRelaxFrac = 0;    ///< fraction
    double freezeThawOptimumTemp = 0;  ///< degrees Fahrenheit
    double freezeThawMaxTemp = 0;      ///< degrees Fahrenheit
    double freezeThawMinTemp = 0;      ///< degrees Fahrenheit
};

/// The aggregate and soil-carbon accounting (MASC).
class CMASCControlsClass {
public:
    /// As CWBControlsClass::Load, for the MASC object.
    int Load(CSubObj* slope);

    int doCalc = 0;         ///< 1 on, 0 off, -1 when the switch is missing
    int rotationEquil = 0;  ///< 1, 0, or -1 when missing
    double coeffA = 0, coeffB = 0, coeffC = 0, coeffD = 0, coeffE = 0, coeffF = 0;
    double gOffsetYears = 0;
    double gSlope = 0;
    double coeffH = 0, coeffHMin = 0;
    double coeffI = 0, coeffJ = 0, coeffK = 0;
    double oyYearsOffset = 0;
    double oySlope = 0;
    double coeffOA = 0;
    double surfResImpactDepth = 0;  ///< inches
    int includeSandInFit = 0;       ///< 1, 0, or -1 when missing
    int combineAggInFit = 0;        ///< 1, 0, or -1 when missing
    double checkDiameter = 0;       ///< mm
    double pluElaImpactCoeff = 0;   ///< PLU impact of the excess large aggregates
    double smallAggSizeMult = 0;
    double largeAggSizeMult = 0;
    int bottomLayer = 0;  ///< bottom accounting layer
    int topLayer = 0;     ///< top accounting layer
};

/// A parameter read as an input of the running function (GetParam); null, and nothing
/// reported, when the object neither holds nor lists it.
CAttr* GetParamIfListed(const char* name, CSubObj* object);

/// The layer control sub-objects.
enum class LayerControl { Masc, WaterBalance, BulkDensity };
/// The start function of a layer control sub-object: its control parameters are editable while
/// its switch is on or missing, its value parameters while its source choice takes its own
/// values; 0.
int LayerControlsStart(CSubObj* object, LayerControl kind);
