// The look-ups of the simulation's shared operations in their two modes: record mode reads
// through the recording look-up (the running calculation depends on what it read), quiet mode
// finds or creates the parameter without recording it.
#pragma once
#include <string>

class CAttr;
class CSubObj;

/// The parameter of the object, recorded or found quietly; null for a null object.
CAttr* ParamIn(const char* name, CSubObj* object, bool record);
/// The text at the index of a parameter; a stored text that fails its own validity check gives
/// the listing's default choice; empty when the parameter is missing.
std::string ChoiceIn(const char* name, CSubObj* object, bool record, int index = 0);
/// The object of the first entry of a pointer, without making a sub-object that is not there.
CSubObj* HeldObj(CAttr* pointer);
/// The object the first entry of an object pointer names; null for an empty, "#ENTRY_NONE" or
/// "#ENTRY_NULL" entry, which name nothing (never the type's default object).
CSubObj* NamedObj(CAttr* pointer);
/// The object's owner when that is a valid object (alive, not being destroyed); null otherwise.
CSubObj* ValidOwner(CSubObj* object);
/// "#ENTRY_NONE" or "#ENTRY_NULL", in any case: a name that names nothing.
bool IsNoneOrNull(const std::string& name);
/// A store's result as a change flag: 1 changed, 0 unchanged or refused.
inline int StoreChanged(int storeResult) { return storeResult > 0 ? 1 : 0; }
