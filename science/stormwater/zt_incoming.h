// The incoming elements of a routing element and the handles of the routing's outputs: the
// runoff and drain elements that feed an element, with their multipliers, names and the
// outputs the routing reads from them; and the table of the element's own outputs. The
// handles do not own what they point at and hold for one calculation.
#pragma once
#include <string>

#include "framework/catalog/float_array.h"
#include "framework/util/containers.h"

class CAttr;
class CSubObj;

/// The outputs read from each incoming element, in their order.
inline constexpr int kZtIncomingHandles = 19;

class CStarElemIncomingValsObj {
public:
    virtual ~CStarElemIncomingValsObj() = default;

    RArray<CSubObj*> elems;
    CFloatArray mults;
    CIntArray isRunoff;
    CIntArray lastDisplayIndex;
    CStringArray names;
    CFloatArray nameMults;
    /// Per incoming element, the handle of each output (null where a drain element has none).
    RArray<CAttr*> handles[kZtIncomingHandles];

    /// Fills the record for the element: runoff elements, then drain elements (a drain
    /// element named once however often it comes). count receives the elements, names the
    /// names, maxDisplay the largest last display index. Every read of the element and of
    /// each incoming element's calculation-done switch is recorded.
    void Load(CSubObj* element, int& count, int& nameCount, int& maxDisplay);
};

/// The output handles of the element routing, in their order.
inline constexpr int kZtTimeAreaHandles = 71;

class CStarElemTimeAreaAffectedsObj {
public:
    /// Looks every handle up among the running function's outputs: the first 23 found or
    /// created on the function's object (reported and left empty when neither works), the
    /// rest through the output look-up.
    CStarElemTimeAreaAffectedsObj();
    virtual ~CStarElemTimeAreaAffectedsObj() = default;

    CAttr* handles[kZtTimeAreaHandles] = {};
    /// The parameter name of each handle.
    static const char* Name(int index);
    /// The handle of the name; null when the table has no such name.
    CAttr* Find(const std::string& name) const;
};
