// The texts of a template's elements: "&", "<" and ">" are written as entities and read back,
// so that every saved template is well-formed XML and a text holding "</" stays whole.
#pragma once
#include <string>

class CFile;

/// Writes the element with its text's "&", "<" and ">" as "&amp;", "&lt;" and "&gt;".
void WriteTemplateElement(CFile& file, const char* tag, const std::string& text);
/// Reads an element's text (after its start tag) with exactly those three entities decoded.
std::string ReadTemplateElement(CFile& file);
/// The two directions on a text.
std::string EncodeTemplateText(const std::string& text);
std::string DecodeTemplateText(const std::string& text);
