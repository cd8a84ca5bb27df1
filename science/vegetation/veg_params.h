// Parameter reads that the vegetation object's calculation functions share: a value read as
// an input and a value read without becoming one; their outputs come from the kit's FnOutput.
#pragma once

#include "science/common/outputs.h"

class CAttr;
class CSubObj;

/// Row 0 of a parameter in unit (null: its catalog unit), recorded as an input; 0 when the
/// object or the parameter is missing.
double VegInputValue(const char* name, CSubObj* object, const char* unit);
/// Row 0 of a parameter in unit, created with its default when missing, not recorded; 0 when
/// the object is missing.
double VegPlainValue(CSubObj* object, const char* name, const char* unit);
/// The vegetation that owns a sub-object: its live owner, else its file; null for null.
CSubObj* VegOwnerOf(CSubObj* object);
