// The object-load bracket: LoadBracketBegin clears an object's loaded bit and pushes it on
// the core's loading stack; the ends take the innermost object off and finish it. None
// throws: a failure gives -1 with the reason in the last error under the entry's name
// (ObjLoadBegin, ObjLoadEnd, ObjLoadEndEx), as the function API reports it.
#pragma once

class CSubObj;

/// -1 for a null or unknown object or once the core is closed; 1 otherwise.
int LoadBracketBegin(CSubObj* object) noexcept;
/// Sets the loaded bit, runs the science clean-up functions of a top-level object, starts the
/// objects of the outermost load (each that never started) and clears the modified flag of
/// the object's file; -1 also for an empty stack.
int LoadBracketEnd(CSubObj* object) noexcept;
/// As LoadBracketEnd without touching the modified flag, running the clean-up functions of
/// any object, then with flag 4 the object's start function; flag 8 on a file object runs
/// nothing (its reader finishes it).
int LoadBracketEndEx(CSubObj* object, int flags) noexcept;
/// True while the start functions of the objects of an ended outermost load run: what they
/// read is what was stored, which a start function there keeps as it is.
bool LoadedObjStarting() noexcept;
