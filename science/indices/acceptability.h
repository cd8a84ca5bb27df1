// The acceptability tests of a slope and their pictures: the slope's T value and its soil loss
// against it, the soil conditioning index test, the DALMO and WI accounting-period delivery
// tests, and the check that roll materials stay within the steepness their class allows. The
// science never draws: a picture is the bitmap parameter's colour and swatch.
#pragma once
#include <cstdint>

#include "framework/catalog/swatch.h"

class CAttr;
class CBitAttr;
class CSubObj;

/// The colours of the pictures.
constexpr uint32_t kPassGreen = RgbColour(41, 156, 57);
constexpr uint32_t kBetweenYellow = RgbColour(255, 255, 16);
constexpr uint32_t kFailRed = RgbColour(255, 0, 0);
constexpr uint32_t kNothingGrey = RgbColour(192, 192, 192);

/// The picture of the colour: the colour stored, a swatch of 64 pixels of it with a solid brush
/// of RGB 255, 127, 0, the change told (CHANGED_VALUE) and the parameter marked current. 1.
int PaintSwatch(CBitAttr* bitmap, uint32_t colour);
/// Paints the picture green (pass) or red (fail) when changed is set or when the swatch to show
/// differs from the one the picture holds; marks it current in any case. 1 when it painted.
int PaintPassFailGraphic(CBitAttr* bitmap, bool pass, int changed);
/// The breakpoint values of the slope's climate's limits object; null without one.
CSubObj* ClimateBreakpointLimitsObj(CSubObj* slope);
/// 1 when every roll material (a residue of class RES_BLANKET with a limiting organisation)
/// that a segment's management adds is within its class's steepness; else 0, and with show
/// MB_MAN_CHANGE_BAD_RESIDUE_TYPE_BY_STEEPNESS names every offending residue, management and
/// segment (from 1). 0 at once, without a message, for a segment without management. The lists
/// are a slope's SEG_MAN, SEG_STEEP and SEG_HORIZ; the lengths do not enter the test.
int RollMaterialClassCheck(CAttr* managements, CAttr* steepness, CAttr* lengths, bool show);

int FnSlopeTValue(CAttr* trigger, CSubObj* slope);
int FnSlopeAcceptableTValueGraphic(CAttr* trigger, CSubObj* slope);
int FnSlopeAcceptableSCIGraphic(CAttr* trigger, CSubObj* slope);
int FnDALMOAcceptableSedDelGraphic(CAttr* trigger, CSubObj* slope);
int FnSlopeWIDNRAcceptableSedDelGraphic(CAttr* trigger, CSubObj* slope);
