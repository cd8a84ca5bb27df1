// Filesets: one XML document that carries several objects with their database metadata.
// The writer exports the open files or a base file with its dependents; the readers put a
// fileset's objects into an object database or open them as files; the program carries one
// fileset of its own with example objects.
#pragma once
#include <string>

class CFile;
class CFileObj;
class CXmlDocument;
class CXmlNode;
class QuelmDataStore;

/// Writer flags of ExportFileset.
enum FilesetFlags : int {
    FILESET_METADATA = 0x4,         ///< the fileset's metadata
    FILESET_FILE_METADATA = 0x8,    ///< each file's metadata
    FILESET_OPEN_FILES = 0x10,      ///< the open files
    FILESET_DEPENDENTS = 0x40,      ///< the base file and its dependents
    FILESET_OBJECT_XML = 0x400,     ///< each object's XML
    FILESET_HAS_DATA = 0x800,       ///< marks hasdata without the objects' XML
    FILESET_CALCULATED = 0x1000,    ///< object XML with calculated values
};

/// Flags of WriteFilesetTag.
enum FilesetTagFlags : int {
    FILESET_TAG_EMPTY = 0x1,    ///< an empty element: "<name .../>"
    FILESET_TAG_NEWLINE = 0x2,  ///< a line break follows
    FILESET_TAG_END = 0x4,      ///< the end tag "</name>"
};

/// The name of the built-in fileset resource (type "XML").
inline constexpr const char* kBuiltinFilesetResource = "fileset.builtin.xml";

/// Writes a fileset file (flags: FilesetFlags). attributes is an XML attribute text from
/// which basefile, purpose, locked, owner and group are taken. False for an empty path, a
/// file that cannot be written, or a failure while writing.
bool ExportFileset(const char* path, int flags, const char* attributes);
/// Writes one file element (flags as ExportFileset's); false when the object could not be
/// written, in which case nothing was appended.
bool WriteFilesetFile(std::string& out, CFileObj* file, int flags);
/// Appends a tag: the indentation (tabs), the name and up to two attributes, values encoded
/// for XML text; attributes with an empty name are left out.
void WriteFilesetTag(std::string& out, int indent, int flags, const char* name, const char* attr1 = "",
                     const std::string& value1 = "", const char* attr2 = "", const std::string& value2 = "");
/// Appends the comment that stands for an empty files element.
void WriteFilesetNoFiles(std::string& out);

/// Opens a fileset file as a new database that replaces the open one, and opens its base
/// file. False when files stay open, the file does not read or the import fails.
bool ReadFileset(const char* path);
/// Reads a fileset file into a database; false with a message for a file that does not
/// parse, a document of another version, or a file element that cannot be stored (the
/// database may then hold part of the fileset and is to be discarded).
bool ReadFilesetFile(const char* path, QuelmDataStore* database);
/// ReadFilesetFile on a parsed document; path names it in messages.
bool ReadFilesetDocument(const CXmlDocument& document, const std::string& path, QuelmDataStore& database);
/// Opens the objects of a fileset file as files (no database); flags pass to ImportObjectXML.
/// A basefile in the metadata becomes the setting "App.Files.FilesetOpen.basefile". False
/// for a file that does not parse or holds no fileset.
bool OpenFileset(const char* path, int flags);
/// Opens every object of one files element through ImportObjectXML; each one whose name
/// does not hold "storm sequence" gets its node in the open database. False when one fails.
bool ImportFilesetFiles(const CXmlNode* files, int flags);
/// Opens the example objects of the program's built-in fileset (no access check, marked as
/// clones); false when one does not open.
bool ImportBuiltinFileset();
