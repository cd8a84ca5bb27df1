// Making attributes by class name: the classes of the element kind table.
#pragma once
#include <string>
#include <string_view>

class CAttr;
class COrvixCore;
class CSubObj;

/// A new attribute of a class of the element kind table ("CFloat", "CStrAttr", ...) in the
/// object, with the two dimension texts (the defaults when either is null); null for a class
/// that is not built.
CAttr* MakeAttrOfClass(std::string_view className, COrvixCore* core, const std::string& name, CSubObj* object,
                       const char* dim0, const char* dim1);
