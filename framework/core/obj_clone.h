// Copying one object into another through its object XML, and the first tag of a stored
// record's text.
#pragma once
#include <string>

class CSubObj;

/// The first tag of a record's text: after leading white space, the text between "<" and
/// the next ">", cut at the first blank. A text without ">" throws.
std::string ObjXmlFirstTag(const std::string& text);

/// Copies the source's contents into the destination under the engine update lock: 1 when
/// done, 0 when the source gave no "Obj" element or the destination could not read it (told).
/// The destination's loading is finished in every case.
int CloneXML(CSubObj* destination, CSubObj* source);
