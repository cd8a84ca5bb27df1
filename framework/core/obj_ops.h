// Object-level operations: the texts the science functions build from parameters. The
// members implemented with them (CSubObj::CloneAs, CFileObj::DeleteAsk and the small object
// queries) are declared with their classes.
#pragma once
#include <string>

#include "framework/util/containers.h"

class CSubObj;

/// The values at the last index of each named parameter of the object, read as inputs of
/// the running function, joined without separator: floats as FloatNumberText of the interval value,
/// other kinds as their text.
std::string ParamsLastValuesText(CSubObj* object, const CStringArray& names);
