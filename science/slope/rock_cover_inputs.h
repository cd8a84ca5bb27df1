// Surface rock cover of a slope: one value for the whole slope and a table with one row per
// distinct pair of segment management and soil, kept consistent both ways.
#pragma once

class CAttr;
class CSubObj;

/// Builds the rows of the rock cover table (its owner the slope) and fills their values from
/// the soils or from the slope's single stored value; the OR of the change flags.
int FnSlopeRockCoverInputs(CAttr* trigger, CSubObj* rockCover);
/// SIMPLE_ROCK_COVER changed: its value (0 or more) goes to every row. A row value changed:
/// the single value becomes the rows' common value, or no value when they differ by more
/// than 0.1 percentage points.
void InterlockRockCover(CAttr* attr, CSubObj* owner);
