// What the vegetation object's calculation functions share besides the kit: the vegetation
// that owns a sub-object. Their single values come from the kit's readers and their outputs
// from its FnOutput.
#pragma once

#include "science/common/outputs.h"

class CAttr;
class CSubObj;

/// The vegetation that owns a sub-object: its live owner, else its file; null for null.
CSubObj* VegOwnerOf(CSubObj* object);
