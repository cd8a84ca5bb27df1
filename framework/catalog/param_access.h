// Parameter access for calculation functions: the look-ups by name that record what the
// running function reads (GetParam), read without recording (GetParamEx) or find its
// outputs (GetOutputParam), the typed getters built on them, and the remote names
// "#RD:pointer[index]:rest" that reach parameters of other objects.
#pragma once
#include <string>

class CAttr;
class CFn;
class CObjType;
class CSubObj;

/// Lookup flags of GetParam: create when listed, bind, "term" refactor copy.
inline constexpr int kGetParamFlags = 0x1903;
/// Lookup flags of GetOutputParam: create when listed, bind, "affected" refactor copy.
inline constexpr int kGetOutputParamFlags = 0x1503;
/// The message of a parameter that is neither found nor created.
inline constexpr const char* kParamNotFoundMessage = "Couldn't find or create parameter: %s\n";

/// The attribute of a parameter of the object, its values sized to its dimensions; while a
/// calculation function runs, it is recorded as an input of that function.
CAttr* GetParam(const char* name, CSubObj* object);
/// The attribute found with the lookup flags (and 0x1000), without recording or resizing;
/// flag 0x80 or a remote name fail silently.
CAttr* GetParamEx(const char* name, CSubObj* object, int flags);
/// An output of the running function: from its output map, else found or created in its
/// object; null when no function runs. Outputs are never recorded as inputs.
CAttr* GetOutputParam(const char* name);
/// The function whose output GetOutputParam is finding or creating right now (an output it
/// creates is bound without running that function again); null otherwise.
CFn* OutputLookupFn();

// Typed getters: each reads through GetParam, so each read is recorded.
double GetParamFloat(const char* name, CSubObj* object, int col, int row, int variant, const char* unit);
int GetParamInt(const char* name, CSubObj* object, int col, int row, int variant, const char* unit);
/// The text at the index; a text the attribute no longer accepts gives the listing's
/// default choice.
std::string GetParamStr(const char* name, CSubObj* object, int index);
/// The text of column col of row 0; recorded only when record is non-zero.
std::string GetParamStrAt(const char* name, CSubObj* object, int col, int row, int record);
/// GetInt of a boolean (0 for other kinds); -1 when not found.
int GetParamBool(const char* name, CSubObj* object, int index);
/// The day count at index 0; 0 when not found.
int GetParamDate(const char* name, CSubObj* object);
CSubObj* GetParamPtr(const char* name, CSubObj* object);
CSubObj* GetParamPtrAt(const char* name, CSubObj* object, int index);
int GetParamSize(const char* name, CSubObj* object);

/// True for a name whose first character is '#', second 'R' and fourth ':'.
bool HasRemoteNamePrefix(const char* name);
/// Splits "#RD:" pointer, optional "[index]", optional ":INTERNAL", ":" and the rest into
/// its parts; false for any other form. The pointer keeps ":INTERNAL", the catalog's name
/// of the sub-object pointer that holds an internal object.
bool RemoteNameSplitTo(const char* name, std::string& pointer, std::string& rest, int* index);
/// The name up to and including its last ':' for a name beginning with '#'; else empty.
std::string RemoteNamePrefix(const char* name);

/// A remote name's final parameter: each leading "#RD:pointer:" skipped (a pointer name keeps
/// ":INTERNAL"); null for null or a remote prefix other than "#RD:"; the name itself when it
/// has no remote prefix. Points into name.
const char* StripRemoteNamePrefix(const char* name);
/// True when the catalog lists the parameter (remote prefix stripped) and, with a type, lists
/// it for that object type.
bool ParamIsListed(const char* name, CObjType* type);

/// RemoteNameSplitTo into buffers that hold at least the name's length plus one; *index
/// (when given) receives the address of the process-wide index, valid until the next split.
int RemoteNameSplit(const char* name, char* pointer, char* rest, int** index);
