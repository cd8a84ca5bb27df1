// Test support: the fixture's designs hold stored copies of what the area, target and rating
// functions calculate, entered before those functions were bound, and stored copies count as
// the user's, let go of their functions. Here they go back to their functions, as a design
// saved with them calculated loads: the mark of a user's value cleared, the function bound
// again, kept values let go and each function queued.
#pragma once
#include "framework/catalog/attr.h"
#include "framework/catalog/fn.h"
#include "framework/catalog/listing.h"
#include "framework/core/engine.h"
#include "framework/core/sub_obj.h"
#include "tests/science/stormwater/stormwater_core.h"

namespace testenv {

/// The outputs of the area and target functions that the fixture's designs store.
inline constexpr const char* kZtStoredCalculated[] = {
    "ZT_INFIL_AREA_PRACT_UNIT_TYPE",   "ZT_INFIL_AREA_PRACT_ALLOW_INFLOW", "ZT_INFIL_AREA_INTERCEPTION",
    "ZT_INFIL_AREA_DEPRESSION_STORAGE", "ZT_INFIL_AREA_POLLUTANT_FRAC",     "ZT_INFIL_TARGET_FIRST_FLUSH_DEPTH"};

inline void CalculateStoredOutputs(StormwaterCore& core, CSubObj* design) {
    for (const char* name : kZtStoredCalculated) {
        CAttr* attr = StormwaterCore::Param(design, name);
        attr->SetCustom(false);
        // Stored without a function element, the copy was let go of its function.
        if (!attr->GetFn() && attr->GetListing()) {
            attr->SetCalcFn(attr->GetListing()->fn);
            attr->Bind();
        }
        if (CFn* fn = attr->GetFn()) {
            fn->ConcurrentData().Remove(attr);
            core.core.Engine().AddRunFnTask(fn, nullptr, 0);
        }
    }
}

}  // namespace testenv
