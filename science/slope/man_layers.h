// The management layers of a slope derived from its break list (the list rebuilt from the
// layers, the strip/barrier system and the barrier management sets, stored, and walked into
// MAN_LAYER, MAN_HORIZ and MAN_PTR), or replaced by a strip build.
#pragma once

#include "science/slope/man_breaks.h"

class CSubObj;

/// Gives each stored break the management text of the layer above it (an internal one its
/// display text); 1 when a name changed.
int ManNewUseNamesRefresh(CSubObj* slope, const ManDisplayText& display);
/// Replaces the management layers by the strip build after asking the user: its rows of
/// managements and widths repeated from the top or the bottom of the slope until the slope
/// is used up. A build with a row of no management, a row width not above 0 or more strips
/// than a slope can hold is refused and changes nothing.
void ManStripBuildApply(CSubObj* slope, CSubObj* build);
/// Whether the slope's strip/barrier system pointer names a system (not none, not custom).
bool SlopeNamesStripSystem(CSubObj* slope);
/// Rebuilds the break list and the management layers of the slope, with the engine update
/// lock held throughout.
void ManLayersBuild(CSubObj* slope, const ManDisplayText& display);
