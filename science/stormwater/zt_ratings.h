// The acceptability of a design: the ratings "GREEN", "YELLOW" and "RED" of retention, TSS
// removal, capture, other conditions and overall, their swatches, the warning text per area
// and the completion flags of the checklists; and the printed output table of a design.
#pragma once
#include <cstdint>
#include <string>

class CAttr;
class CSubObj;

/// The colour of a rating's swatch (0x00BBGGRR): red, green, yellow, grey for any other word.
uint32_t ZtRatingColour(const std::string& word);
/// "GREEN" when the value is above the green target or within 0.0001 of the value's size of
/// it, else "YELLOW" likewise against the yellow target, else "RED"; at most with below.
std::string ZtRateAtLeast(double value, double green, double yellow);
std::string ZtRateAtMost(double value, double green, double yellow);
/// Paints the swatch of a word into a bitmap parameter and marks it current and changed; 1
/// when the swatch changed.
int ZtPaintRatingGraphic(const std::string& word, CAttr* bitmap);

int FnZTInfilGraphics(CAttr* trigger, CSubObj* design);
int FnZTOutputVals(CAttr* trigger, CSubObj* print);
