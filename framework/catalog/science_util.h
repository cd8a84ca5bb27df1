// Utilities shared by the framework and the science: the number formatter behind every
// float display, the tokenizer of stored value lists, the dimension text of object XML.
#pragma once
#include <string>

class CException;
class CFile;
class CFileException;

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

/// Reads the text up to the next end tag and consumes that tag; trailing white space is
/// removed. No end tag: "MB_CANT_FIND_END_TAG" and CE2Exception code 3.
std::string CFileReadElement(CFile& file);
/// Reads the next tag's text between "<" and ">"; empty at the end of the file.
std::string CFileReadTag(CFile& file);
/// Writes <name>text</name>, the end tag holding the name up to its first blank; texts
/// are written as they are. Nothing for an empty name.
void CFileWriteElement(CFile& file, const char* name, const char* text);

/// The text between the first <name> and the next </name> (or the end); empty when the
/// start tag is missing.
std::string XmlTagExtract(const char* text, const char* name);

/// The value of attribute name="..." in an XML text, decoded; false and the needed length
/// when it does not fit (see XmlStringGetAttributeValue in orvix.h).
std::string XmlStringGetAttribute(const char* xml, const char* name);

/// Reports a file error by its cause through the message routine; returns 0.
int FileExceptionReport(const CFileException& error);
/// The exception's own message, at most 512 characters.
std::string ExceptionText(const CException& error);
