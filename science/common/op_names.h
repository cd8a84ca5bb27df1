// The list texts of operation and vegetation names by day: a count, "||", then the fields
// separated by "|" ("2||operations\disk|operations\plant"), and the readers that take them
// apart one field at a time.
#pragma once
#include <string>

/// Removes a leading count with its "||" (when "||" stands after at least one character) and
/// returns it; 0 when the text has none.
int StrPopCount(std::string& text);
/// Removes and returns the next field: a leading count is removed first; the field is the text
/// before the first "|" (the whole text when there is none). A field of more than 9 characters
/// beginning with "operations" loses its folder up to the first backslash, then one of more
/// than 10 characters beginning with "vegetations" likewise. The field is not trimmed.
std::string StrPopBarField(std::string& text);
