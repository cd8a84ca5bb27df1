// Test support of the daily vegetation walks: the stored two-segment profile, the planting,
// kill and disk operations and the empty management the engine cases start from.
#pragma once
#include <string>

#include <gtest/gtest.h>

#include "framework/core/file_obj.h"
#include "tests/science/management/management_core.h"
#include "tests/science/slope/profile_record.h"

namespace testenv {

/// Stores a profile of two 75 ft segments at 8 %, the operations "operations\\plant" (begin
/// growth), "operations\\kill" (kill) and "operations\\disk" (surface disturbance) and an empty
/// "managements\\m". Call it under ASSERT_NO_FATAL_FAILURE.
inline void StoreWalkProfile(ManagementCore& catalog, const std::string& profile, CFileObj*& slope,
                             CFileObj*& management) {
    const std::string record =
        "<Obj><Type>SLOPE</Type><Science>20231213</Science>" + ProfileRecord({75, 75}, {8, 8}) + "</Obj>";
    slope = catalog.File(profile, record.c_str());
    ASSERT_NE(slope, nullptr);
    ASSERT_TRUE(catalog.Operation("operations\\plant", {"OP_PROCESS_BEGIN_GROWTH"}));
    ASSERT_TRUE(catalog.Operation("operations\\kill", {"OP_PROCESS_KILL_CROP"}));
    ASSERT_TRUE(catalog.Operation("operations\\disk", {"OP_PROCESS_DISTURB_SURF"}));
    management = catalog.File("managements\\m");
    ASSERT_NE(management, nullptr);
}

}  // namespace testenv
