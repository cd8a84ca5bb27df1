// The results of a routed design over its final event: per-step series of every treatment
// area, the areas' event totals, peak rates, times and warnings, and the design's net totals.
#pragma once

class CAttr;
class CSubObj;

/// The warnings of an area result, joined with " + " into its warning text.
inline constexpr const char* kZtWarnInfilTime = "Exceeds allowed infil time";
inline constexpr const char* kZtWarnReuseTime = "Exceeds allowed reuse or dischrge time";
inline constexpr const char* kZtWarnVegTime = "Exceeds max veg reten time";
inline constexpr const char* kZtWarnInitialStorage = "Have initial storage depth / volume";
inline constexpr const char* kZtWarnKarst = "Insufficient treatment of flow entering permitted karst area";

int FnTimeAreaDesignResults(CAttr* trigger, CSubObj* design);
int FnAreaDesignResults(CAttr* trigger, CSubObj* design);
int FnNetDesignResults(CAttr* trigger, CSubObj* design);
