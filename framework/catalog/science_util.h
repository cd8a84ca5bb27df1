// Utilities shared by the framework and the science: the number formatter behind every
// float display, the tokenizer of stored value lists, the dimension text of object XML.
#pragma once
#include <string>

/// The display text of a value: empty for the no value; asInteger or 0 print no decimals;
/// digits >= 0 are significant digits, digits < 0 fixed decimals (clamped to -15..15).
/// Valid until the next call on the calling thread.
const char* FloatToText(int asInteger, int digits, double value);

/// Cuts the next token off the front of text (a quoted token, or up to white space);
/// an unclosed quote gives "MB_BAD_STRING_TOKEN" and throws CE2Exception code 2.
void ListTextNextToken(std::string& token, std::string& text);

/// The Dims text of object XML: dim0 unless it is the default, then ",dim1" unless dim1
/// is empty or the default.
void DimsText(const std::string& dim1, const std::string& defaultDim, std::string& out, const std::string& dim0);
