// The bulk density of a slope's one-inch soil layers by segment and day: the base densities of
// the segment's soil (the Chen estimate and the surveyed third-bar density) and the daily
// adjustment ratio that operations, rain, freezing and thawing, biomass and raindrop impact
// move up and down. The walk works on plain arrays; the functions read and write the slope.
#pragma once
#include <functional>
#include <string>
#include <vector>

class CAttr;
class CSubObj;
class CBDControlsClass;

/// One surface disturbance of an operation row: surface share (fraction), depth (inches),
/// tillage type text and intensity (fraction).
struct BdDisturbance {
    double share = 0, depth = 0;
    std::string type;
    double intensity = 0;
};

/// An operation row of a management as the adjustment sees it.
struct BdOperation {
    int offset = 0;         ///< days after the management's first operation
    bool noEffect = false;  ///< no processes, or only "OP_PROCESS_NO_EFFECT"
    double diesel = 0;      ///< US gallons per acre
    std::vector<BdDisturbance> disturbances;
};

/// A management's operation rows, ordered by their day (rows of one day keep their order):
/// each surface disturbance with its share, and its depth from the row's MAN_OP_DEPTH or, where
/// that has no value, the process's OP_INCORP_DEPTH.
std::vector<BdOperation> SoilLayerOperations(CSubObj* management);

/// The weather and cover of one simulation day for one segment, and the layer inputs of its
/// day-by-segment column.
struct BdDay {
    double ppt = 0;        ///< inches
    double erosivity = 0;  ///< U_ENGLISH_EROS_STORM
    double temp = 0;       ///< degrees Fahrenheit
    double canopy = 0;     ///< canopy-cover subfactor
    double surfCover = 0;  ///< fraction
    const double* biomass = nullptr;  ///< per layer, U_LB_P_AC_P_IN; null: 0
    double largeAggTop = 0;           ///< large-aggregate fraction of the top soil layer
    bool freezeThawEverywhere = false;  ///< freeze-thaw without the relaxation factor of depth
};

/// The relaxation factor of layer index k (mid depth k - 1.5 inches): exp(ln 0.5 / half depth x
/// mid depth) above ground 24 inches, else 0; 0 for a half depth not above the smallest float.
double BdRelaxFactor(int k, double halfDepth);
/// The share of the full freeze-thaw relaxation at temperature t (degrees F): rising from Tmin
/// to Topt, falling to Tmax, 0 outside and for a span not above the smallest float.
double BdFreezeThawShare(double t, const CBDControlsClass& bd);
/// Applies one operation to the ratios of layers 2 .. n - 1: traffic, then every disturbance.
void BdApplyOperation(const BdOperation& op, const CBDControlsClass& bd, std::vector<double>& r);
/// Applies one day's settling, biomass, wetting and drying, freeze-thaw and raindrop impact.
void BdApplyDay(const BdDay& day, const CBDControlsClass& bd, const std::vector<double>& relax,
                std::vector<double>& r);

/// One management cycle walked over the simulation days: operations by offset and the inputs
/// of every simulation day (indexed by day). start is the cycle's first day, days its length.
struct BdCycle {
    int start = 0, days = 0;
    bool rotation = false;
    const std::vector<BdOperation>* ops = nullptr;
    const std::vector<BdDay>* simDays = nullptr;
};
/// Walks the cycle (a rotation silently until the top layer changes by less than 5 % over a
/// pass, at most five passes) and once more calling write(t, r) for every day t walked.
/// Returns whether the rotation settled (a non-rotation always does).
bool BdWalkCycle(const BdCycle& cycle, const CBDControlsClass& bd, const std::vector<double>& relax,
                 std::vector<double>& r, const std::function<void(int, const std::vector<double>&)>& write);

/// The days of one cycle, written from start on, copied forward over the rest of the
/// simulation, the last partial cycle too: day start + i (wrapped at simDays) takes the value
/// of day start + i mod cycle. Nothing for a cycle below 1 or not shorter than the simulation.
void CopyCycleForward(double* values, int start, int cycle, int simDays);

/// The Chen base density of every layer of a soil (the no value for layers 0 and 1 and where a
/// value is missing); false when a horizon mapping found nothing.
bool ChenLayerDensities(CSubObj* soil, int n, std::vector<double>& density);
/// The surveyed third-bar density of every layer of a soil (the representative value, or the
/// Chen estimate of the surface where it has none, in its place) and the method text it shows;
/// false when the mapping found nothing.
bool VoskLayerDensities(CSubObj* soil, int n, std::vector<double>& density, std::string& method);

int FnSegSimDaysBulkDensityAdj(CAttr* trigger, CSubObj* slope);
int FnSimDaySoilLayerChenBulkDensity(CAttr* trigger, CSubObj* slope);
int FnSegSimDaySoilLayerVOSKBulkDensity(CAttr* trigger, CSubObj* slope);
