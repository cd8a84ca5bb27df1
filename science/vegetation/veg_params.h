// Parameter reads and output look-ups that the vegetation object's calculation functions
// share: a value read as an input, a value read without becoming one, and the running
// function's output (or, outside a run, the object's own parameter).
#pragma once

class CAttr;
class CSubObj;

/// Row 0 of a parameter in unit (null: its catalog unit), recorded as an input; 0 when the
/// object or the parameter is missing.
double VegInputValue(const char* name, CSubObj* object, const char* unit);
/// Row 0 of a parameter in unit, created with its default when missing, not recorded; 0 when
/// the object is missing.
double VegPlainValue(CSubObj* object, const char* name, const char* unit);
/// The running function's output; called outside a run, the object's parameter found or
/// created. Reported ("Couldn't find or create parameter") when there is none.
CAttr* VegOutput(const char* name, CSubObj* object);
/// The vegetation that owns a sub-object: its live owner, else its file; null for null.
CSubObj* VegOwnerOf(CSubObj* object);
