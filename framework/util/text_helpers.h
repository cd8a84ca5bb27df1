// Small helpers on byte strings and text arrays: the "NaN" no-value marker, yes/no texts,
// splitting, line ends, tabs, hex output, ASCII case folding, CString-style replace and
// the text-array operations.
#pragma once
#include <string>
#include <string_view>

#include "framework/util/containers.h"

inline constexpr int kNoValueInt = -100000000;
inline constexpr double kNoValueFloat = -1.0e8;

/// null or "NaN": the integer no value; otherwise the leading integer of the text (0 if none).
int StrToIntNaN(const char* text);
/// null or "NaN": the floating no value; otherwise the leading number of the text (0 if none).
double StrToDoubleNaN(const char* text);
/// "Yes"/"TRUE" in any case or exactly "1": 1; null, empty or "NaN": no value; else 0.
int StrToBoolInt(const char* text);
/// "NaN", "Yes" for 1, "No" for anything else.
const char* BoolIntToStr(int value);
/// An optional sign, digits, and optionally "." followed only by zeros.
bool StrIsNumber(const char* text);

/// Leading integer / number of a text as the C library's atoi/atof read it, without the
/// process locale; "nan", "inf" and hexadecimal forms read as 0.
int TextToInt(std::string_view text);
double TextToDouble(std::string_view text);
/// As TextToDouble, but a number too large for a double gives plus or minus infinity, so that
/// a caller can refuse or clamp it (a text like "1e999" is not the number 0).
double TextToDoubleOrInfinity(std::string_view text);
/// The strict reader of a text that becomes a number: the whole text, blanks around it aside,
/// is one finite decimal number in the C locale ("12", "-3.5", ".5", "1e-3"). Anything else
/// ("abc", "5abc", "28,5", "nan", "inf", "0x10", "1e999", "12%", "") is not a number: false,
/// and `value` is left as it was.
bool ParseNumberText(std::string_view text, double& value);

/// Returns the part before the first `separator` and leaves the rest in `text`;
/// without one returns the whole text and empties it.
std::string StrSplitAtFirst(std::string& text, char separator);
/// Returns the part after the last `separator` and leaves the part before it in `text`;
/// without one returns the whole text and empties it.
std::string StrSplitAtLast(std::string& text, char separator);
/// Makes every line end CR LF; returns the replacements of the last step.
int StrNormalizeNewlines(std::string& text);
std::string StrTabs(int count);
std::string BytesToHex(const unsigned char* bytes, int length);

char AsciiToUpper(char c);
char AsciiToLower(char c);
std::string StrToUpper(std::string_view text);
std::string StrToLower(std::string_view text);
/// Compares ignoring ASCII case: negative, zero or positive.
int StrCompareNoCase(std::string_view a, std::string_view b);
bool StrEqualNoCase(std::string_view a, std::string_view b);
/// Position of `needle` in `text` ignoring ASCII case, or npos.
size_t StrFindNoCase(std::string_view text, std::string_view needle, size_t from = 0);
/// Replaces every non-overlapping match, left to right, without rescanning inserted text;
/// returns the number of replacements. An empty `from` replaces nothing.
int StrReplace(std::string& text, std::string_view from, std::string_view to);

int StrArrayFind(const CStringArray& array, std::string_view text);
std::string StrArrayLast(const CStringArray& array);
std::string StrArrayPop(CStringArray& array);
/// Reverses the first `count` elements in place.
void StrArrayReverse(CStringArray& array, int count);
/// Stable insertion sort in ascending order of `compare` (negative, zero, positive).
void StrArraySort(CStringArray& array, int (*compare)(const std::string&, const std::string&));
