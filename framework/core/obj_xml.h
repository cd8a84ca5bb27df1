// Object XML, the one text form of an object: the writer and readers are members of CSubObj
// (declared in sub_obj.h, written in obj_xml.cpp); here are the export of an object to a
// file and the depth counter of the writer.
#pragma once

class CSubObj;

/// Write modes of WriteObjectXml.
enum ObjXmlExportMode : int {
    OBJXML_EXPORT_XML = 0,          ///< object XML with header and DOCTYPE
    OBJXML_EXPORT_SKELETON = 1,     ///< a management skeleton
    OBJXML_EXPORT_RECORD = 2,       ///< the stored record of the open database
    OBJXML_EXPORT_CALCULATED = 0x8, ///< with mode 0: calculated values too
};

/// Writes an object to a new file at path (its folder made when missing; a file name that is
/// not yet a disk-name encoding is encoded). False for a null object, an empty path, a
/// folder or file that cannot be made, and the modes that need parts not built here.
bool WriteObjectXml(CSubObj* object, const char* path, int mode);

/// Above 0 exactly while an object writer writes attributes.
int ObjXmlWriteDepth();
