// Utilities shared by the framework and the science: the number formatter behind every
// float display, the tokenizer of stored value lists, the dimension text of object XML,
// element reading and writing on open files, XML text extraction, the key text of
// combination objects, file and math error reports, ancestry tests, file listings and the
// order check of dates.
#pragma once
#include <string>
#include <string_view>

#include "framework/util/containers.h"

class CAttr;
class CEntity;
class CException;
class CFile;
class CFileException;
class CSubObj;

/// low when value < low, else high when value > high, else value.
int ClampInt(int value, int low, int high);

/// The display text of a value: empty for the no value; asInteger or 0 print no decimals;
/// digits >= 0 are significant digits, digits < 0 fixed decimals (clamped to -15..15).
/// Valid until the next call on the calling thread.
const char* FloatToText(int asInteger, int digits, double value);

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

/// The value of attribute name="..." in an XML text, decoded; empty when the name does not
/// occur or an argument is null or empty.
std::string XmlStringGetAttribute(const char* xml, const char* name);

/// Reports a file error by its cause through the message routine; returns 0.
int FileExceptionReport(const CFileException& error);
/// The exception's own message, at most 512 characters.
std::string ExceptionText(const CException& error);

/// The key text of a combination (or cell) object: its eighteen CELL_ parameters as
/// COMBO_ items of a combination name; recorded as inputs only when record is non-zero
/// (CELL_COMBO_TYPE never). Empty for a null object.
std::string ComboKeyText(CSubObj* object, int record);

/// A math error of the run time: its kind (1 domain ... 6 partial loss), function, arguments
/// and proposed result.
struct MathErrorRecord {
    int type;
    const char* name;
    double arg1;
    double arg2;
    double retval;
};
/// Writes the record to the errors log; 0, so the default handling applies.
int MatherrLog(const MathErrorRecord* record);

/// True when the attribute is alive and entity is its owner or one of the owner's owners.
bool AttrIsWithin(CAttr* attr, CEntity* entity);

/// Flags of DiskFileList.
enum DiskFileListFlags : int {
    DFL_EMPTY_FIRST = 0x1,   ///< empty the array first
    DFL_NO_EXTENSION = 0x2,  ///< drop the text from the last '.'
    DFL_FULL_PATH = 0x4,     ///< full paths, else the names only
};
/// Appends every file matching the pattern.
void DiskFileList(int flags, CStringArray& files, const char* pattern);

/// Reports every index of a date attribute whose count is below the previous one
/// ("ERR_DATE_INVALID") and then switches automatic update off; true when all are in order.
bool AttrCheckDateOrder(CAttr* attr);
