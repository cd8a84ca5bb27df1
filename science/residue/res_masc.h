// MASC, the aggregate and soil-carbon accounting of the daily residue calculation, and the
// bulk-density accounting without it: their set-up in a segment's or combination's residue
// state (the coefficients, the soil's masses in the three large-aggregate classes and their
// small-aggregate classes), the daily aggregate turnover, the live-root part of the per-layer
// biomass term without MASC, and the MASC sums of a day.
#pragma once

#include <string>

#include "science/common/seg_state.h"

class CSubObj;
class CMASCControlsClass;
class CBDControlsClass;
struct ResDecompDay;
struct ResLayerColumn;

/// How the bulk-density accounting takes the large-aggregate fraction of a layer, by the text
/// of its method ("..._METHOD_A" to "..._C").
enum class ResAggMethod { kNone, kA, kB, kC };
ResAggMethod ResAggMethodOf(const std::string& text);

/// What the set-up of MASC and of the bulk-density accounting keeps for the days; fractions
/// are fractions, rates per day, depths in inches unless named.
struct ResMascParams {
    double coeffA = 0, coeffB = 0, coeffC = 0, coeffD = 0, coeffE = 0, coeffF = 0;
    double coeffH = 0, coeffHMin = 0, coeffI = 0, coeffJ = 0, coeffK = 0, coeffOA = 0;
    double rateG = 0;   ///< k_G, per day
    double rateOY = 0;  ///< k_OY, per day
    int impactLayers = 0;  ///< n, the surface-residue impact depth in whole layers
    double smallSizeMult = 0, largeSizeMult = 0;
    double smallDiameter = 0, largeDiameter = 0;  ///< native diameters of the aggregates, mm
    double maxManDepth = 4;
    int rotationEquil = 0;
    ResAggMethod aggMethod = ResAggMethod::kNone;
    /// The large-aggregate fraction every layer 2 .. L - 1 starts each step with (bulk density
    /// on, MASC off).
    double initialLargeFraction = 0;
};

/// The inputs of a MASC set-up that the two forms read from different places.
struct ResMascSource {
    CSubObj* soil = nullptr;
    double smallDiameter = 0, largeDiameter = 0;  ///< native diameters of classes 3 and 4, mm
    double maxManDepth = 4;                       ///< inches
};

/// The daily rate 1 / ((slope min(clay, 50) + offset years) 365); 0 when the denominator is not
/// positive (the pool does not turn over).
double ResMascDailyRate(double slope, double clay, double offsetYears);
/// The soil mass (lb/ac) of a one-inch layer at a bulk density in g/cm3; 1.35 stands for a
/// density below 1 or above 2.65.
double ResMascLayerSoilMass(double bulkDensity);

/// The segment form's MASC set-up from the loaded controls (on when its switch is 1): the
/// state's coefficients, accounting layers and depth weights, the MASC record made and filled;
/// false (nothing changed) when MASC is off.
bool ResMascSetUp(CSegStateVars& state, CResiduePtrArray& residues, const CMASCControlsClass& controls,
                  const ResMascSource& source, ResMascParams& params);
/// The combination form's MASC set-up from the simulation control's MASC object, read directly
/// (bulk density is not used by the combination).
bool ResMascSetUpCombo(CSegStateVars& state, CResiduePtrArray& residues, CSubObj* mascObject,
                       const ResMascSource& source, ResMascParams& params);
/// The bulk-density accounting's set-up (on when its switch is 1): the state's flag, the depth
/// weights and, without MASC, the biomass-term weights c_A to c_C (from the MASC controls when
/// MASC is on, else from the model coefficients of the owner) and the initial large-aggregate
/// fraction of its method; false when it is off.
bool ResBulkDensitySetUp(CSegStateVars& state, const CBDControlsClass& controls, CSubObj* soil,
                         ResMascParams& params);

/// The accounting-depth organic matter of the MASC record as a percent of its mineral and
/// organic mass (the equilibrium value); 0 without a record or mass.
double ResMascOrganicPercent(const CSegStateVars& state);

// The daily turnover, the live-root part without MASC and the MASC sums of a day are the
// carbon calls of res_daily_decomp.h.
