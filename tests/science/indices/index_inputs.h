// Test support of the indices: a text stored as a user's entry of an object's parameter, its
// readers queued, without the edit road's checks (for the setup of a test's objects).
#pragma once

#include "framework/catalog/attr.h"
#include "framework/core/sub_obj.h"
#include "science/common/outputs.h"
#include "tests/science/management/management_core.h"

namespace testenv {

inline void StoreText(CSubObj* object, const char* name, const char* text, int index = 0) {
    CAttr* attr = ManagementCore::Param(object, name);
    attr->SetCustom(true);
    attr->SetStr(text, index, 0, kVariantInterval, nullptr);
    AnnounceChange(attr);
}

}  // namespace testenv
