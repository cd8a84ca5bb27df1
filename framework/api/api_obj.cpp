// The object-load bracket of the function API: ObjLoadBegin pushes an object on the core's
// loading stack, ObjLoadEnd and ObjLoadEndEx take the innermost one off and finish it. The
// core's bracket never throws and records its failures itself, so each entry only calls it.
#include "framework/api/orvix.h"
#include "framework/core/obj_load.h"

extern "C" {

int ObjLoadBegin(CSubObj* object) { return LoadBracketBegin(object); }

int ObjLoadEnd(CSubObj* object) { return LoadBracketEnd(object); }

int ObjLoadEndEx(CSubObj* object, int flags) { return LoadBracketEndEx(object, flags); }

}  // extern "C"
