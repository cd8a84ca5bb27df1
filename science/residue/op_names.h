// The day texts of operation and vegetation names: "name|name", prefixed "k||" when a day holds
// k operations, taken apart one field at a time.
#pragma once
#include <string>

/// Removes a leading count (the digits before a "||" that is not at the start, with the "||")
/// and gives it; 0 when the text begins with no count.
int StrPopCount(std::string& text);
/// Removes a leading count, then gives the text before the first "|" and removes it with that
/// "|" (the whole text, emptying it, without "|"). A field of an operation or vegetation
/// folder ("operations\...", "vegetations\...") loses the folder. The field is not trimmed.
std::string StrPopBarField(std::string& text);
