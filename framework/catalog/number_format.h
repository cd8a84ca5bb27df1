// Number formatting shared by the framework and the science: the display text behind every
// float display, and the clamp of an integer into bounds.
#pragma once

/// low when value < low, else high when value > high, else value.
int ClampInt(int value, int low, int high);

/// The display text of a value: empty for the no value; asInteger or 0 print no decimals;
/// digits >= 0 are significant digits, digits < 0 fixed decimals (clamped to -15..15).
/// Valid until the next call on the calling thread.
const char* FloatToText(int asInteger, int digits, double value);
