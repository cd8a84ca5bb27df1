// Parameter access that the slope science shares: looking a parameter up without recording
// it as an input of the running function, keeping an input it writes with the slope, and a
// choice read as its listing's default when the text is not one of its choices.
#pragma once
#include <string>

class CAttr;
class CSubObj;

/// The parameter of the object, found or created and bound, not recorded as an input; null
/// (reported) when it can be neither.
CAttr* UnrecordedParam(CSubObj* object, const char* name);
/// Marks an input that the science writes as the slope's own value, kept with the slope
/// when it is stored; a parameter that a function calculates is left as it is.
void KeepAsInput(CAttr* attr);
/// The choice at the index, or the listing's default choice when the text is not one of them.
std::string ChoiceOrDefault(CAttr* attr, int index = 0);
