// The look-ups of the simulation's shared operations in their two modes: record mode reads
// through the recording look-up (the running calculation depends on what it read), quiet mode
// finds or creates the parameter without recording it; the quiet stores of a build on other
// objects, and the engine's run flag.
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
/// The parameter found or created quietly; reported ("Couldn't find or create parameter")
/// and null when it can be neither.
CAttr* QuietParam(const char* name, CSubObj* object);
/// The stores of a build on other objects than the running function's: each parameter found or
/// created quietly (a missing one reported and remembered as a failure), the changes of the
/// stores that count ORed into changed and told to their readers.
struct QuietStores {
    int changed = 0;
    bool failed = false;

    /// The parameter of the object; null (a failure) when it can be had neither way.
    CAttr* Param(const char* name, CSubObj* object);
    /// A plain store that tells nobody; its change flag.
    int Text(const char* name, CSubObj* object, const std::string& text, int index = 0);
    int Number(const char* name, CSubObj* object, double value, const char* unit, int index = 0);
    /// Stores that count; custom: the value is marked custom, so that its default keeps it.
    void CountText(const char* name, CSubObj* object, const std::string& text, bool custom = false, int index = 0);
    void CountNumber(const char* name, CSubObj* object, double value, const char* unit, bool custom = false,
                     int index = 0);
    /// A boolean stored as true or false; it counts.
    void CountFlag(const char* name, CSubObj* object, bool on);
    /// A change result of another operation that counts (a failure of -1 included).
    void Count(int result) {
        if (result < 0) failed = true;
        if (result > 0) changed = 1;
    }

private:
    void Counted(CAttr* attr, int storeResult, bool custom);
};
/// Whether the running calculation carries the engine's run flag.
bool EngineRunFlag();
