// The soil under a slope's segments in one-inch residue layers: how many there are (the
// slope's layer dimension SEG0_RES_LAYER and the count of each segment), the deepest soil
// disturbance of each segment's management, and the daily adjustment of the PLU subfactor by
// the death of excess large aggregates that the MASC accounting finds in the tilled layer.
#pragma once

class CAttr;
class CSubObj;

/// The common start of the slope's layer functions: reads the approach (an invalid text as
/// the default choice) and the change mark of the slope's build, which only makes the function
/// rerun after a build; true for "SLOPE_APPROACH_BY_CELL".
bool SlopeByCell(CSubObj* slope);
/// The slope's simulation when it is a SIMULATION_OBJ; null otherwise.
CSubObj* CellSimulation(CSubObj* slope);

/// The most residue layers a slope follows: the listing maximum of SEG0_RES_LAYER.
inline constexpr int kMaxSegResLayers = 48;

/// The residue-layer count of every segment into perSegment, and the layer dimension (index)
/// sized to the largest count and labelled "1", "2", ...: by cell the size of MAN_RES_LAYERS
/// of each segment cell's combination; else 3 more than the deepest of the management's
/// operation depth, the roots depth of the coefficients and the MASC bottom layer, rounded.
/// Counts are capped at kMaxSegResLayers (reported once). The OR of the stores, 1 included
/// when the dimension was resized or relabelled; -1 by cell without a simulation.
int SegResLayerDepths(CAttr* index, CSubObj* slope, CAttr* perSegment);

int FnIndexSegResLayer(CAttr* trigger, CSubObj* slope);
/// The deepest incorporation of the surface-disturbing processes of each segment's
/// management, in inches; each distinct management is scanned once.
int FnSegMaxManDepth(CAttr* trigger, CSubObj* slope);
/// SEG_SIM_DAY_PLU from SEG_SIM_DAY_PLU_NO_MASC times exp(-(1 - sc)(1 - cc) c e) on days with
/// aggregate death e, c the MASC PLU impact coefficient; the factor is 1 while MASC is off.
int FnSegSimDayPLU_MASC_Adj(CAttr* trigger, CSubObj* slope);
