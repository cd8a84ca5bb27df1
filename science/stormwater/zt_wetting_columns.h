// The wetting-column soil-water engine of one element: the layer queries and the inverses of
// a layer's intake equation, and the column operations that the routing calls within a time
// step (columns inserted and removed, their water, their rate limits and the advance a
// sub-step allows them). Depths in inches downward, times in minutes; the intake equation of a
// layer is F(t) = 12 (k t^a + f0 t) inches, r(t) = k a t^(a-1) + f0.
#pragma once
#include <string>
#include <string_view>

#include "science/stormwater/zt_routing_records.h"

// Layer queries.

/// The layer that holds depth z; mode "TOP", "BOT" or "BOT_UP" (a front on a boundary belongs
/// with "BOT" to the layer below unless that is open storage, with "BOT_UP" to the layer
/// above). 0 for a negative depth, a depth that is no number, or another mode.
int LayerAtDepth(const CZtInfilAreaLayersObj& layers, std::string_view mode, double z);
/// True when z is not negative and is exactly some layer's bottom.
bool IsLayerBottom(const CZtInfilAreaLayersObj& layers, double z);
/// A void or fast-intake layer; false beyond the profile.
bool IsOpenStorageLayer(const CZtInfilAreaLayersObj& layers, int i);
/// The cumulative intake F(t) (in) and the intake rate r(t) of layer i.
double IntakeDepth(const CZtInfilAreaLayersObj& layers, int i, double minutes);
double IntakeRate(const CZtInfilAreaLayersObj& layers, int i, double minutes);
/// The opportunity time at which layer i's intake rate is r (a rate below f0 raised to 1.001
/// f0); 0 when the rate is constant (k a not above zero, a equal to 1), f0 is 0 or the no
/// value, or the time is not finite.
double IntakeTimeForRate(const CZtInfilAreaLayersObj& layers, int i, double rate);
/// The opportunity time at which layer i has taken F inches: a bracketed search of 20 rounds
/// on [0, voidStore / f0], or the closed form (F / 12k)^(1/a) when f0 is 0; 0 for no depth, f0
/// the no value, or missing coefficients.
double IntakeTimeForDepth(const CZtInfilAreaLayersObj& layers, int i, double depth);

// Column operations.

/// Inserts a column of no height at depth z before position in cols and savedCols; the new
/// count, stored in numCols.
int InsertColumn(CElementValsObj& elem, int& numCols, int topLayer, int bottomLayer, double z, int position);
/// Removes column i from both sets; the new count, stored in numCols.
int RemoveColumn(CElementValsObj& elem, int i, int& numCols);
/// Empties both column sets.
void ClearColumns(CElementValsObj& elem);
/// The water column i holds (in).
double ColumnWaterDepth(const CElementValsObj& elem, int i);
/// Whether a layer of column i has hasDrain.
bool WcSpansDrainLayer(const CElementValsObj& elem, int i);
/// Whether column i's bottom lies on its bottom layer's bottom above open storage.
bool WcOnDumpBoundary(const CElementValsObj& elem, int i);
/// Room in the open storage below layer r for water dumped from column i.
double DumpCapacityBelow(const CElementValsObj& elem, int numCols, int i, int r);
/// Recomputes column i's rate limit and its row of layer rates.
void ColumnRateLimit(CElementValsObj& elem, int i);
/// The water column i (top c, bottom d) may take of w in the sub-step; limitName receives
/// the limit that cut it, or stays empty. A layer without fillable pores takes nothing and
/// names no limit.
double LimitColumnAdvance(CElementValsObj& elem, int numCols, std::string& limitName, double w, double c, double d,
                          int i);

/// Places water into the open-storage layers from fromLayer up to upTo, each above the depth
/// limit (zLimit; with useTop the first column's top, else the next deeper column's top),
/// filling from the bottom up: below deepestWet at fillFromMin, above at fillFromFc. The height
/// the water fills is added to heightAdded, the placed water taken from water and added to
/// the layers' flowDepthIn; drainMet receives the hasDrain of the first layer that takes
/// water. The total placed.
double FillOpenStorage(CElementValsObj& elem, double& heightAdded, double& water, int fromLayer, int upTo,
                       bool& drainMet, double zLimit, bool useTop, int i);
/// Water reaching the top of the open storage under startLayer (the surface, or column i's
/// bottom) fills it and feeds the column above its bottom (one made there when none is);
/// the water placed.
double AddWaterAtTop(CElementValsObj& elem, bool atSurface, int i, int& numCols, int startLayer, double& water,
                     bool& drainMet);
/// The water withdrawn for reuse from column i in layer reuseLayer at rate (ft3/h) over the
/// minutes; depthTaken receives the thickness the column's top moves down.
double WithdrawForReuse(CElementValsObj& elem, int i, int reuseLayer, double& depthTaken, double rate,
                        double minutes);
/// Drains the part of column i inside the outlet span (spanTop to spanBottom and the drained
/// layers above spanBottom); the column's top moves down, outletLayer receives spanTop and
/// drained the water drained.
void DrainColumnInDrainLayers(CElementValsObj& elem, int i, int& outletLayer, int spanTop, int spanBottom,
                              double& drained);
/// Where a sub-step ends the time step (stepDone), what MoveColumns takes out of the profile.
struct ZtStepOutflow {
    double reusedWater = 0;
    double surfaceExcess = 0;
    double spanDrained = 0;  ///< the sum over the columns in the drain span
    int outletLayer = -1;
};
/// Applies the sub-step's moves from the deepest column up, adding each move to layerFlow of
/// the layers it passes; then merges or removes the limited column as its limit says.
void MoveColumns(CElementValsObj& elem, CFloatArray& layerFlow, int reuseLayer, ZtStepOutflow& outflow, int spanTop,
                 int spanBottom, const std::string& limitName, int limitedCol, double stepMinutes, int& numCols);

/// The surface water of a sub-step that a limit cut short, split into its rain and runon parts.
struct ZtSubstepWater {
    double surface = 0;
    double rain = 0;
    double runon = 0;
};
/// Recomputes a sub-step that the limit of column limitedCol cut to shortMinutes: the columns
/// restored from savedCols, the sub-step's share of the rain (over the area factor) and runon
/// placed again, the limited column (and the next one for a merge or dump) keeping its move,
/// every other column taking its intake over the shorter time from the opportunity time the
/// sub-step found, capped by its earlier move and by LimitColumnAdvance. Nothing when the
/// shorter time equals the sub-step's.
void ApplyLimitedSubstep(CElementValsObj& elem, int limitedCol, const std::string& limitName, double& subMinutes,
                         ZtSubstepWater& water, double stepMinutes, double shortMinutes, double areaFactor,
                         double rainWater, double runonWater, int& numCols);
