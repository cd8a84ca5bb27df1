// The work records of the daily slope science: the sediment path state of a calculation over the
// segments (CSegStuff), the day state of one segment or combination (CSegStateVars), the roughness
// state (CRoughnessStuff), a residue with its MASC pools (CResidue), the arrays that own residues
// and vegetation instances, and the pointer-array helpers. None is stored or bound by the catalog.
#pragma once
#include <array>
#include <climits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/catalog/float_array.h"
#include "framework/util/text_helpers.h"
#include "science/common/canopy_mass_values.h"
#include "science/common/res_day_state.h"
#include "science/common/masc_pools.h"
#include "science/common/sed_class_outputs.h"

class CAttr;
class CResidue;
class CSubObj;
class CVegInstance;

/// The residue layers a record holds unless its user says otherwise.
inline constexpr int kSegDefaultLayers = 26;
/// The path solver's scratch values per slot: fall velocity, shares, loads and rates before and
/// after a step, the step's added detachment and three terms its passes share.
inline constexpr int kPathWorkPerSlot = 11;

/// A choice text of the path state with the known choice it names, found once when it is set:
/// the path solver tests the choice per segment and day without comparing texts.
template <size_t N>
class CChoiceText {
public:
    explicit CChoiceText(const std::array<std::string_view, N>& choices) : m_choices(choices) {}
    CChoiceText& operator=(std::string text) {
        m_text = std::move(text);
        m_choice = -1;
        for (size_t k = 0; k < N && m_choice < 0; ++k)
            if (m_text == m_choices[k]) m_choice = static_cast<int>(k);
        return *this;
    }
    /// The index of the known choice the text is; -1 for any other text.
    int Choice() const { return m_choice; }
    const std::string& Text() const { return m_text; }
    bool operator==(std::string_view text) const { return m_text == text; }

private:
    std::array<std::string_view, N> m_choices;
    std::string m_text;
    int m_choice = -1;
};

/// The path state of one soil-movement, critical-length or contour-effect calculation over all
/// segments of a slope or over one combination. Built for n load slots (sediment classes or bins).
class CSegStuff {
public:
    explicit CSegStuff(int slots);
    CSegStuff(const CSegStuff&) = delete;
    CSegStuff& operator=(const CSegStuff&) = delete;

    /// Before each day: no segment (-1), 26 layers, and the day's work arrays 0 (sizes kept).
    void Reset();

    // Calculation set-up.
    std::string approach;        ///< the slope's SLOPE_APPROACH (or the sediment approach)
    CSubObj* owner = nullptr;    ///< the slope or combination calculated
    CSubObj* soil = nullptr;     ///< soil object of the segment
    int depositionSegments = 0;  ///< ERV_COEFF_NUM_SLOPE_DEPOS_SEGS, kept for the day
    int storeSubSegText = 0;     ///< whether the loads along deposition zones are written
    int newSorting = 0;          ///< SLOPE_USE_NEW_SED_SORTING
    CSubObj* climate = nullptr;  ///< the object of CLIMATE_PTR
    int dayIndex = 0;
    int dayCount = 0;
    int previousSegment = 0;  ///< the segment before, in a section walk (-1 for the first)
    int segment = -1;         ///< the current segment; -1 none
    int segmentCount = 0;
    int layerCount = kSegDefaultLayers;

    // Values of the current segment and slope (feet, percent, fractions as named).
    double top = 0;            ///< from the top of the section (slope) to the segment's top
    double bottom = 0;         ///< the same to the segment's bottom
    double sectionBottom = 0;  ///< position of the bottom of the segment's section
    double addedStripWidth = 0;
    double steepness = 0;  ///< absolute steepness, percent
    int section = 0;
    double sectionLength = 0;
    double rowGrade = 0;           ///< percent
    double sinAngle = 0;           ///< sin(atan(steepness / 100))
    double slopeLength = 0;        ///< horizontal length of the whole slope
    double wedgeMass = 0;          ///< sediment wedge held above a narrow strip, lb/ft
    double dischargeGradient = 0;  ///< rainfall excess rate, ft/s
    double dischargeTop = 0;
    double dischargeBottom = 0;
    double rainfallExcess = 0;
    double detachRate = 0;
    double pointDetachRate = 0;
    double previousPointDetachRate = 0;
    double unitPlotDetachRate = 0;
    double interrillDetachRate = 0;
    double transportGradient = 0;  ///< dTc/dx
    double transportTop = 0;
    double transportBottom = 0;
    double transportUnitPlot = 0;  ///< at the end of a 72.6 ft unit plot
    double loadIn = 0;             ///< load entering the top, lb/ft
    double weightExponent = 0;     ///< exponent of the position weight
    double depositionCoeff = 0;    ///< ERV_COEFF_PHI_SUM_COEFF
    double slopeLengthExpon = 0;
    double transportFactor = 0;
    double minContourCoeff = 0;    ///< ERV_COEFF_PM_MIN_CONTOUR_COEFF
    double minStripWidth = 0;      ///< ERV_COEFF_SED_DEPOS_MIN_STRIP_WIDTH
    enum PathKind { kProfilePath, kComboPath };
    CChoiceText<2> pathKind{{"SED_CALC_PATH_PROFILE", "SED_CALC_PATH_COMBO"}};
    enum SedimentApproach { kBySegment, kByBin };
    CChoiceText<2> sedimentApproach{{"SEDIMENT_APPROACH_BY_SEGMENT", "SEDIMENT_APPROACH_BY_BIN"}};
    std::string stripApproach;     ///< ERV_COEFF_SED_DEPOS_APPROACH
    int stripLimit = 0;            ///< ERV_COEFF_USE_STRIP_LIMIT_DEPOS
    int masc = 0;                  ///< the MASC flag

    // Results of the path solver for the segment.
    double effectiveDetachRate = 0;
    double detachment = 0;
    double loadOut = 0;
    double crudeLoad = 0;
    double potentialProduction = 0;
    double potentialLoad = 0;
    double deposition = 0;
    double erodingFraction = 0;
    double depositionLength = 0;
    double weightedDeposition = 0;

    // Per class; the user sizes them to the class count.
    CFloatArray classDetachedFraction;
    CFloatArray classDiameter;      ///< mm
    CFloatArray classFallVelocity;  ///< ft/s
    CFloatArray classClay;
    CFloatArray classSilt;
    CFloatArray classSand;
    CFloatArray classOrganic;
    int slotCount = 0;   ///< n
    int classCount = 0;  ///< SLOPE_ADJ_NUM_PARTICLE_SIZE_CLASSES
    // Per slot, sized n.
    CFloatArray slotFraction;      ///< composition of the moving load
    CFloatArray slotFallVelocity;  ///< ft/s; by segment at slot 5s + i, by bin the ladder's
    CFloatArray slotDiameter;      ///< mm, by segment at slot 5s + i
    // Attributes the calculation writes through.
    CSedClassOutputs classOutputs;  ///< the path's class outputs, kept until the caller stores them
    CAttr* detachPortion[4] = {};  ///< interrill, rill, unit-plot interrill, unit-plot rill
    CAttr* mascTopLayer[9] = {};   ///< the MASC top-layer fractions and aggregate diameters
    CAttr* rainfallExcessIn = nullptr;
    CAttr* dischargeIn = nullptr;
    CAttr* roughnessIn = nullptr;
    CAttr* designStormRainfallExcess = nullptr;  ///< SEG_SIM_DAY_DESIGN_STORM_RAINFALL_EXCESS
    CAttr* designStormDischarge = nullptr;       ///< SEG_SIM_DAY_DESIGN_STORM_DISCHARGE
    // Critical length: per day, not sized here.
    CFloatArray dayRoughness;
    CFloatArray dayCriticalPosition;
    CFloat2DArray daySegmentFlags;  ///< day by segment
    CSubObj* operation = nullptr;   ///< the operation in hand
    // Per bin, sized n.
    CFloatArray binFallVelocity;
    CFloatArray binDiameter;
    CFloatArray binLoad;
    CFloatArray binDetachedFraction;
    CFloatArray binClay;
    CFloatArray binSilt;
    CFloatArray binSand;
    CFloatArray binOrganic;
    int firstSectionSegment = 0;  ///< first segment of the section in hand
    std::string subSegText;       ///< loads along the deposition zones
    /// Scratch of the path solver's deposition integration, sized once for the slots.
    std::vector<double> pathWork;
    std::vector<int> pathActive;
    /// Scratch of adding detached sediment, per class (the split, the load entering, the mass
    /// added) and per slot (the masses, then the positive masses), reused from call to call.
    std::vector<double> classTarget;
    std::vector<double> classIncoming;
    std::vector<double> classAdded;
    std::vector<double> slotMasses;
    std::vector<bool> classMarks;
    /// Scratch of the load entering a segment from its inputs: per slot the mass, and by bin the
    /// four property masses after it.
    std::vector<double> incomingWork;
};

/// The day state of one segment (or combination) in the residue, roughness, rock-cover,
/// permeable-barrier and non-erodible-cover calculations. Members not named here start at 0.
class CSegStateVars {
public:
    CSegStateVars() = default;
    CSegStateVars(const CSegStateVars&) = delete;
    CSegStateVars& operator=(const CSegStateVars&) = delete;

    // Identity and position.
    int segment = 0;
    int manLayer = 0;
    int rotation = 0;
    int operationRow = 0;
    int dayIndex = 0;
    int simDay = 0;
    int manDay = 0;
    int comboDay = 0;
    int dayCount = 0;
    int layerCount = kSegDefaultLayers;
    std::string name;  ///< the segment's name
    // Objects.
    CSubObj* owner = nullptr;  ///< the SLOPE or COMBO_OBJ
    CSubObj* climate = nullptr;
    CSubObj* soil = nullptr;
    CSubObj* management = nullptr;
    CSubObj* manInstance = nullptr;
    CSubObj* operation = nullptr;
    CSubObj* process = nullptr;
    CSubObj* vegetation = nullptr;
    // Residue step.
    int cropGrowing = 0;
    int daysSinceGrowth = 0;
    int liveVegetation = 0;
    double flatCover = 0;
    double flatMass = 0;
    double equilFlatCover = 0.5;      ///< flat cover fraction of the rotation test's last pass
    double equilBuriedResidue = 100;  ///< buried normal residue of that pass
    double yearsToConsolidate = 7;
    double equilFlatMass = 0;
    double equilRothcHumus = 0;
    std::string burialLevel;
    // RothC.
    int rothc = 0;
    double rothcHumusRate = 0.02;    ///< per year
    double rothcBiomassRate = 0.66;  ///< per year
    double rothcPortionToHumus = 0.54;
    double rothcCo2Ratio = 4.3070337;  ///< CO2 / (BIO + HUM)
    int rothcRotationEquil = 0;        ///< passes until the pools settle
    double rothcMaxDeficit = 0;        ///< the largest topsoil moisture deficit (negative), mm
    double rothcInertMass = 0;         ///< inert organic matter, lb/ac
    double rothcEtMult = 1;            ///< the ET coefficient of the deficit balance
    double rothcStirLow = 0, rothcStirHigh = 50;   ///< T_lo, T_hi of the tillage modifier
    double rothcTillLow = 1, rothcTillHigh = 1;    ///< its values c0 at T_lo and c1 at T_hi
    // CQESTR.
    int cqestr = 0;
    std::string cqestrClimateType;
    double cqestrConstant = 0.0061;
    double etMultiplier = 1.0;
    double cqestrOldMaterialMult = 1.0;
    double cqestrA3 = kNoValueFloat;
    double cqestrDelayDepth = 0;   ///< CQESTR_DELAY_DECOMP_PPT_DEPTH, inches
    CFloatArray cqestrPrecip;      ///< the climate's 365 daily precipitations, inches
    CFloatArray cqestrDegreeDays;  ///< its 365 daily CQESTR degree days
    double cqestrDepthOfInterest = 6;  ///< the accounting depth, inches
    double cqestrBuriedRate = 0;   ///< A_b = K t w (CQESTR_K, texture, drainage), per degree day
    double cqestrSurfaceRate = 0;  ///< A_s = K, per degree day
    double cqestrAridThreshold = 0;    ///< degree days since growth after which an arid crop's factors hold
    double cqestrFactorBuried = 1, cqestrFactorSurface = 0.32;  ///< the day's climate factors f_b, f_s
    // MASC and bulk density.
    int mascDo = 0;
    int mascTopLayer = 2;      ///< first accounting layer
    int mascBottomLayer = 22;  ///< last accounting layer
    double bulkDensityCoeffA = 4.0;
    double bulkDensityCoeffB = 3.0;
    CFloatArray depthWeights;
    CFloatArray largeBirth;
    CFloatArray largeDeath;
    CFloatArray largeNetDeathInTillage;
    CFloatArray largeDestruction;
    CFloatArray smallBirth;
    CFloatArray smallDestruction;
    int mascEquil = 0;
    CFloatArray largeFractions;
    CFloatArray bulkDensityTerms;
    // Tillage biomass methods ("ERV_COEFF_TILLAGE_BIOMASS_..._OLD" or "..._NEW"; empty unset).
    std::string tillageIntroMethod;
    std::string tillageRedistMethod;
    // The soil pool records of the residue list, which owns them; null until made.
    CResidue* humusRecord = nullptr;
    CResidue* cqestrRecord = nullptr;
    CResidue* mascRecord = nullptr;
    CResidue* rothcHumusRecord = nullptr;
    CResidue* rothcBiomassRecord = nullptr;
    // The crop's residue records, which the residue list owns; null until made.
    CResidue* cropRecord = nullptr;     ///< the current crop's residue
    CResidue* newCropRecord = nullptr;  ///< made at the latest begin growth
    CResidue* rootRecord = nullptr;
    CResidue* woodyRootRecord = nullptr;
    CResidue* cropTwin = nullptr;  ///< the CQESTR twins of the four
    CResidue* newCropTwin = nullptr;
    CResidue* rootTwin = nullptr;
    CResidue* woodyRootTwin = nullptr;
    CVegInstance* vegInstance = nullptr;
    CCanopyMassValues canopyMassValues;  ///< of the run's vegetations, read once
    CAttr* vegetationAttr = nullptr;  ///< VEG_PTR of the management, the current vegetation's row
    int vegetationRow = 0;            ///< that row
    // Daily inputs of the buried-residue and cover sums (SEG_SIM_DAY_ or MAN_DAY_ twins).
    CAttr* densityAttr = nullptr;
    CAttr* initDensityAttr = nullptr;  ///< SEG_INIT_DENSITY; the segment form's day 0
    CAttr* rootMassAttr = nullptr;
    double coverAggregation = 3.5000000000000004;
    double depthToSumBuriedRes = 0;  ///< ERV_COEFF_DEPTH_TO_SUM_BUR_RES, inches
    double depthToSumRoots = 0;      ///< ERV_COEFF_DEPTH_TO_SUM_ROOTS, inches
    double burialDepth = 0;          ///< the density-adjusted burial depth, layers
    // Scratch of the tillage redistribution of one record, sized once and reused.
    CFloatArray tillSublayers;
    CFloatArray tillPositions;
    CMascLAClass tillFreeClass;  ///< the temporary classes of a MASC record's exchange
    CMascLAClass tillExcessClass;
    /// What the residue day step carries from day to day.
    CResDayState resDay;
};

/// The roughness state of one segment or combination; everything starts at 0.
struct CRoughnessStuff {
    CAttr* canopySubfactor = nullptr;
    CAttr* flatCover = nullptr;
    CAttr* initialFlatCover = nullptr;
    double baseRoughness = 0;
    double cycleRoughness = 0;
    double finalRoughness = 0;
    double roughnessFraction = 0;
    int daysSinceDisturbance = 0;
    double consolidatedRoughness = 0;
    double savedFraction = 0;
    double longTermRoughness = 0;
    double currentRoughness = 0;
    double tillDepthBiomass = 0;
    int biomassAdjust = 0;  ///< 1 yes, 0 no, -1 missing
    int decay = 0;          ///< 1 yes, 0 no, -1 missing
};

/// One residue of the daily residue calculation: per-layer masses (0) and cover factors (1.0)
/// for n positions, and the MASC pools, which only a residue named "MASC" reaches.
class CResidue {
public:
    CResidue(const std::string& name, int layers);
    CResidue(const CResidue&) = delete;
    CResidue& operator=(const CResidue&) = delete;

    int classIndex = 0;  ///< the column of the OP_DIST_SURF_ arrays
    std::string densityClass;
    std::string residueClass;
    std::string name;  ///< the kind: "NORMAL", "CQESTR", "MASC" ...
    CSubObj* residue = nullptr;
    CAttr* vegetation = nullptr;  ///< its text at vegetationRow is the vegetation's name
    int vegetationRow = 0;
    int growthDay = 0;
    double surfaceDecomp = 0;
    double subsurfaceDecomp = 0;
    double decompInUse = 0;
    double standingDecompFraction = 0;
    double stemDecompMult = 1.0;
    double coverMassCoeff = 0;
    double buriedEffectCoeff = 0;
    double densityCoeff = 0;
    double densityExpon = 0;
    int useTempLimit = 1;
    int useMoistureLimit = 1;
    double stemFractionRemaining = 1.0;
    double standingFactor = 1.0;
    double minFlatMass = 0;
    double stemCount = 0;
    double ridgeHeight = 0;
    double referenceStandingMass = 0;
    double canopyHeight = 0;
    double rothcCarbonPortion = 0.5;
    double rothcPortionToHumus = 0;
    CFloatArray mass;         ///< by position: 0 standing, 1 flat, 2.. soil layers; lb/ac
    CFloatArray coverFactor;  ///< by position
    /// The standing canopy relation in CurveTwoThirdsPower's order: high mass, low mass, the
    /// segment's two covers, low-curve cover, high-curve cover, the segment's two masses.
    double canopyCurve[8] = {};
    CFloatArray cqestrMass;  ///< cohort masses
    CFloatArray cqestrAge;   ///< cohort ages, degree days
    double cqestrRate[2] = {};
    CResMASCValsObj mascVals;
    /// The residue's own pools when it is named "MASC", else null.
    CResMASCValsObj* masc = nullptr;
};

/// An array that owns the objects its slots point to: removing a slot or destroying the array
/// deletes them.
template <class T>
class COwningPtrArray {
public:
    int GetSize() const { return static_cast<int>(m_items.size()); }
    T* operator[](int index) const { return m_items.at(static_cast<size_t>(index)).get(); }
    /// Takes the object over; returns its index.
    int Add(std::unique_ptr<T> item) {
        m_items.push_back(std::move(item));
        return GetSize() - 1;
    }
    /// Deletes the object at the index and closes its slot; an index outside the array does
    /// nothing.
    void DeleteAt(int index) {
        if (index < 0 || index == INT_MAX || index >= GetSize()) return;
        m_items.erase(m_items.begin() + index);
    }

private:
    std::vector<std::unique_ptr<T>> m_items;
};

using CResiduePtrArray = COwningPtrArray<CResidue>;
/// The vegetation instances of a segment; CVegInstance is the vegetation science's.
using CVegInstancePtrArray = COwningPtrArray<CVegInstance>;

/// Deletes the object at the index and removes its slot; outside the array nothing.
template <class T>
void PtrArrayDeleteAt(COwningPtrArray<T>& array, int index) {
    array.DeleteAt(index);
}

/// Removes the first slot holding the pointer; its index, or the size when it is absent.
template <class T>
int PtrArrayRemove(RArray<T*>& array, const T* item) {
    for (int i = 0; i < array.GetSize(); ++i) {
        if (array[i] == item) {
            array.RemoveAt(i);
            return i;
        }
    }
    return array.GetSize();
}
