// The tokenizer of stored value lists, and the dimension text of object XML.
#pragma once
#include <string>
#include <string_view>

/// Cuts the next token off the front of text (a quoted token, or up to white space);
/// an unclosed quote gives "MB_BAD_STRING_TOKEN" and throws CE2Exception code 2.
void ListTextNextToken(std::string& token, std::string& text);
/// The length of a list text without its trailing white space.
size_t ListTextEnd(std::string_view text);
/// Reads the token at pos of a list text cut at end (from ListTextEnd), by the rules of
/// ListTextNextToken; the position after it. Reading a long list this way takes time in
/// proportion to its length.
size_t ListTextTokenAt(std::string_view text, size_t pos, size_t end, std::string& token);

/// The Dims text of object XML: dim0 unless it is the default, then ",dim1" unless dim1
/// is empty or the default.
void DimsText(const std::string& dim1, const std::string& defaultDim, std::string& out, const std::string& dim0);
