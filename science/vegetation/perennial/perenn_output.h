// The output lookup of the perennial sub-object's calculation functions.
#pragma once

class CAttr;
class CSubObj;

/// The running function's output, else found or created on the object and bound; reported
/// ("Couldn't find or create parameter") and null when neither.
CAttr* PerennOutput(const char* name, CSubObj* object);
