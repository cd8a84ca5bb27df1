// Object XML, the one text form of an object: the writer and readers are members of CSubObj
// (declared in sub_obj.h, written in obj_xml.cpp); here are the export of an object to a
// file, the import of an object from a file or a text, and the depth counter of the writer.
#pragma once
#include <string_view>

class CFile;
class CFileObj;
class CSubObj;

/// Writes the skeleton of the management whose object XML is given into a file, named by its
/// full name; false when it is refused. Object XML has none until a writer is installed.
using SkeletonWriterFn = bool (*)(const char* objectXml, CFile* file, const char* fullName);
/// Installs the skeleton writer (the exchange formats install theirs as the library loads);
/// null removes it.
void ObjXmlSetSkeletonWriter(SkeletonWriterFn writer);

/// Write modes of WriteObjectXml.
enum ObjXmlExportMode : int {
    OBJXML_EXPORT_XML = 0,          ///< object XML with header and DOCTYPE
    OBJXML_EXPORT_SKELETON = 1,     ///< a management skeleton
    OBJXML_EXPORT_RECORD = 2,       ///< the stored record of the open database
    OBJXML_EXPORT_CALCULATED = 0x8, ///< with mode 0: calculated values too
};

/// Flags of ImportObjectXML and ImportObjectXmlFile.
enum ObjXmlImportFlags : int {
    OBJXML_IMPORT_TEMPORARY = 0x4,     ///< the file is temporary
    OBJXML_IMPORT_SHOW = 0x10,         ///< notification 515 shows the file
    OBJXML_IMPORT_CLONE = 0x200,       ///< the file's clone flag
    OBJXML_IMPORT_SKELETON = 0x1000,   ///< the text is a management skeleton
    OBJXML_IMPORT_UNREGISTERED = 0x2000, ///< the file system does not register the file
    OBJXML_IMPORT_NO_ACCESS = 0x8000,  ///< no access check of the type
};

/// Writes an object to a file at path (its folder made when missing; a file name that is not
/// yet a disk-name encoding is encoded). Nothing is created when the form cannot be made.
/// False for a null object, an empty path, a folder or file that cannot be made, a skeleton
/// that is refused, an object that the open database does not hold (mode 2) and mode 3.
bool WriteObjectXml(CSubObj* object, const char* path, int mode);

/// A new file object of the live core from object XML text, or from a management skeleton
/// with OBJXML_IMPORT_SKELETON; named by its Filename, else by name within the type's
/// folder, else by the next free "import" name there. Null, with a message, for a text that
/// names no importable type or cannot be read; nothing that was open changes then.
CFileObj* ImportObjectXML(const char* text, const char* name, int flags);
/// As above for a text that may hold any bytes (a NUL makes it unreadable, never shorter).
CFileObj* ImportObjectXML(std::string_view text, const char* name, int flags);
/// Reads a file and imports it, named after the file without folder and extension.
CFileObj* ImportObjectXmlFile(const char* path, int flags);

/// Above 0 exactly while an object writer writes attributes.
int ObjXmlWriteDepth();
/// Back to no write under way (the process-state reset).
void ObjXmlResetWriteDepth();
