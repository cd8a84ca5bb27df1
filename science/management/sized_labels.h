// A label dimension a calculation sizes itself: resized under the engine's update lock and
// numbered "1".."n".
#pragma once

class CAttr;

/// Sizes the labels to count (at least 0) and numbers them from 1; 1, or 0 without labels.
int SizeAndNumber(CAttr* labels, int count);
