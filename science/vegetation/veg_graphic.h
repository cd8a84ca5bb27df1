// The vegetation graphic: the model of the 100 x 250 picture of a canopy (background, frame,
// the canopy region of the shape, and stems and leaves at seeded points inside the region)
// for the row in view of a fall-height tool, held by VEG_GRAPHIC.
#pragma once
#include <string>

#include "framework/catalog/drawing.h"

class CAttr;
class CScienceRandom;
class CSubObj;

/// The canopy region of a shape text ("ROUND" ... "DIAMOND"), drawn with neither pen nor
/// brush; false for any other text.
bool VegCanopyRegion(const std::string& shape, CDrawShape& region);
/// The depth below the canopy top, 0 to 70, of a draw u in [0, 1) by a density text ("TOP" ...
/// "BOTTOM"); -1 for any other text.
double VegCanopyDepth(const std::string& density, double u);
/// The picture of a canopy: background (first interface brush), frame (first interface pen,
/// cyan), the region, 400 draws of stems (device pen) and 400 of leaves (first interface pen,
/// green), each kept when it falls inside the region. 1; -1 with "MB_BAD_CANOPY_SHAPE" or
/// "MB_BAD_CANOPY_DENS_DIST" for a text outside the tables.
int VegGraphicDrawing(const std::string& shape, const std::string& density, CScienceRandom& random,
                      CDrawing& drawing);
/// VEG_GRAPHIC for the current row of the canopy description, the points drawn from the
/// science's generator; 1, or -1 with the model cleared for a text outside the tables.
int FnVegGraphic(CAttr* trigger, CSubObj* tool);
