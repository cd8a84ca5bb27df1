// Elements on open files (a tag, the text up to its end tag, a written element), XML text
// extraction and the listing of files that match a pattern.
#pragma once
#include <string>

#include "framework/util/containers.h"

class CFile;

/// Reads the text up to the next end tag and consumes that tag; trailing white space is
/// removed. No end tag: "MB_CANT_FIND_END_TAG" and CE2Exception code 3.
std::string ReadFileElement(CFile& file);
/// Reads the next tag's text between "<" and ">"; empty at the end of the file.
std::string ReadFileTag(CFile& file);
/// Writes <name>text</name>, the end tag holding the name up to its first blank; texts
/// are written as they are. Nothing for an empty name.
void WriteFileElement(CFile& file, const char* name, const char* text);

/// The text between the first <name> and the next </name> (or the end); empty when the
/// start tag is missing.
std::string XmlTagExtract(const char* text, const char* name);

/// The value of attribute name="..." in an XML text, decoded; empty when the name does not
/// occur or an argument is null or empty.
std::string XmlStringGetAttribute(const char* xml, const char* name);

/// Flags of DiskFileList.
enum DiskFileListFlags : int {
    DFL_EMPTY_FIRST = 0x1,   ///< empty the array first
    DFL_NO_EXTENSION = 0x2,  ///< drop the text from the last '.'
    DFL_FULL_PATH = 0x4,     ///< full paths, else the names only
};
/// Appends every file matching the pattern.
void DiskFileList(int flags, CStringArray& files, const char* pattern);
