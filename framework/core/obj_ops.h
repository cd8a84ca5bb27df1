// Object-level operations: the texts the science functions build from parameters. The
// members implemented with them (CSubObj::CloneAs, CFileObj::DeleteAsk and the small object
// queries) are declared with their classes.
#pragma once
#include <string>

#include "framework/util/containers.h"

class COrvixCore;
class CSubObj;

/// The question before the stored object of a name is overwritten: 1 overwrite, 0 skip, -1
/// stop. answer carries the last choice between calls: after Yes to all or No to all nothing
/// more is asked. A name the open database does not hold is overwritten without a question.
int DialogAskOverwrite(COrvixCore& core, const char* name, int& answer);

/// The values at the last index of each named parameter of the object, read as inputs of
/// the running function, joined without separator: floats as FloatNumberText of the interval value,
/// other kinds as their text.
std::string ParamsLastValuesText(CSubObj* object, const CStringArray& names);
