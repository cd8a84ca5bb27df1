// The operation object and its process sub-objects: the names of the process kinds and the
// helpers that the operation's functions (object functions, interlocks, builder, clean-up)
// share for reading, storing and announcing values.
#pragma once
#include <string>
#include "science/common/outputs.h"

class CAttr;
class CSubObj;
class CSubPtrAttr;

inline constexpr const char* kOpProcessPtr = "OP_PROCESS_PTR";
inline constexpr const char* kProcessNoEffect = "OP_PROCESS_NO_EFFECT";
inline constexpr const char* kProcessBeginGrowth = "OP_PROCESS_BEGIN_GROWTH";
inline constexpr const char* kProcessKillCrop = "OP_PROCESS_KILL_CROP";
inline constexpr const char* kProcessFlattenRes = "OP_PROCESS_FLATTEN_RES";
inline constexpr const char* kProcessDisturbSurf = "OP_PROCESS_DISTURB_SURF";
inline constexpr const char* kProcessBiomassRemoval = "OP_PROCESS_BIOMASS_REMOVAL";
inline constexpr const char* kProcessRemoveRes = "OP_PROCESS_REMOVE_RES";
inline constexpr const char* kProcessAddOtherRes = "OP_PROCESS_ADD_OTHER_RES";

/// The object's attribute of a listed parameter, found or created and bound; null when none.
CAttr* OpAttr(CSubObj* object, const char* name);
/// OpAttr for a parameter a step needs: reported when it can be neither found nor created.
CAttr* NeededAttr(CSubObj* object, const char* name);
/// A value at index 0 in variant 70 and the unit; the no value without the attribute.
double OpFloat(CSubObj* object, const char* name, const char* unit);
/// Stores a value at an index (variant 70, the unit) with the entered flag; the store's result.
int OpStoreFloat(CSubObj* object, const char* name, double value, const char* unit, int index = 0);
/// Gives a process entry a new sub-object of the kind, filled from object XML when there is
/// any; the sub-object, null when none could be made.
CSubObj* PutProcess(CSubPtrAttr* processes, int index, const std::string& kind, const std::string& xml);

/// The process-list check: a biomass removal without begin-growth or kill-crop gets a
/// kill-crop process appended, after "MB_BAD_OP_VEG_REMOVE". True when the list grew.
bool CheckOperationProcesses(CSubObj* operation);

int FnOperationObj(CAttr* trigger, CSubObj* operation);
void InterlockOpProcessPtr(CAttr* attr, CSubObj* operation);
int FnOpProcessDisturbSurfObj(CAttr* trigger, CSubObj* process);
int FnOpProcessNewBiomassRemoval(CAttr* trigger, CSubObj* process);
int FnOpProcessAddOtherRes(CAttr* trigger, CSubObj* process);
int FnOpProcessBiomassRemoval(CAttr* trigger, CSubObj* process);
int FnOpProcessRemoveRes(CAttr* trigger, CSubObj* process);
int FnOpProcessFlattenRes(CAttr* trigger, CSubObj* process);
int FnOpProcessAddNonErodCover(CAttr* trigger, CSubObj* process);
int FnOpProcessRemoveNonErodCover(CAttr* trigger, CSubObj* process);
int FnSetFlattenResOpResClassNames(CAttr* trigger, CSubObj* process);
int FnSetDistSurfOpResClassNames(CAttr* trigger, CSubObj* process);
int ValidateOpPerennForageAffected(CAttr* attr, const char* text, int index, int flags);
/// The three portions of the affected forage: to the surface residue, to the standing residue
/// and away from the field.
using ForageAffectedPortions = const char* const[3];
/// A typed portion of the affected forage (in the edit's unit) checked against the room the
/// other two portions of its owner leave, read at othersAt as fractions (a no value as none):
/// 1 within it; else "MB_BAD_FORAGE_AFFECTED_VAL", the value at the index set to the room, and 0.
int ForageAffectedWithinRoom(CAttr* attr, const char* text, int index, const ForageAffectedPortions& portions,
                             int othersAt);
/// VALIDATE_MAN_OP_PERENN_FORAGE_AFFECTED: a row's affected portion within the room its
/// other two leave.
int ValidateManOpPerennForageAffected(CAttr* attr, const char* text, int index, int flags);

void InterlockFireOtherOpBuilder(CAttr* attr, CSubObj* operation);
void InterlockOperationBuilderApply(CAttr* attr, CSubObj* builder);
/// The removal process's apply switch is only a trigger: set, it queues its readers.
void InterlockOpProcessNewBiomassRemovalApply(CAttr* attr, CSubObj* process);

void OperationCleanupFn(CSubObj* operation);
