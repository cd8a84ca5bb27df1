// A slope computed by cells: the build of its simulation's cells from its segments (or from its
// sections with the hydraulic elements below them and an outlet each), their links and path
// states, the combinations of the cells, and the cell counts of the sections.
#pragma once

class CAttr;
class CSubObj;

/// The initial rock cover (fraction) of a slope's segment; the residue provides it.
using SimRockCoverForSegFn = double (*)(int segment, CSubObj* slope);
/// Installs the rock cover a segment cell takes; null removes it, and segment cells then keep
/// the rock cover they hold.
void SimSetRockCoverForSeg(SimRockCoverForSegFn rockCover);

/// A segment cell of segment s: climate, soil, length, steepness, row grade, width, rock cover
/// and type (top or general). Every value of the cell's concurrent defaults is marked custom,
/// so that their next run keeps it. The OR of the change results; -1 without a cell.
int CellSetFromSegment(CSubObj* slope, CSubObj* cell, int s, CAttr* segSoil, const char* climate, bool top);
/// A channel cell of element e of the flow path (-1 or the smallest integer: the path's
/// current element): its type, the element's channel type with its grade or trap efficiency,
/// 0.01 ft long and wide, 0.01 % row grade. The OR of the change results.
int CellSetFromHydElement(CSubObj* flowPath, CSubObj* cell, int e, const char* climate);
/// The outlet cell: the climate (marked custom) and the external type.
int CellSetExternal(CSubObj* cell, const char* climate);

/// FN_CELL_FROM_PIECE: builds the slope's simulation, its cells and their combinations when
/// the slope is computed by cells; 0 when it is not or nothing changed, 1 when something
/// changed (SLOPE_SIM_HAS_CHANGED flips), -1 on failure.
int FnCellFromPiece(CAttr* trigger, CSubObj* slope);
/// FN_MAX_NUM_CELLS_IN_SECTION: the increment, segment and channel cell counts of every section
/// and, as the size of MAX_NUM_CELLS_IN_SECTION, the largest cell count of a section; 1, or -1
/// for a section without a flow path.
int FnNumCellsInSection(CAttr* trigger, CSubObj* slope);
