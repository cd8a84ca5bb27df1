// The operations of a management by the day of a run: the daily state models (rock cover,
// non-erodible cover) step a run day by day, apply on run day t every operation dated t days
// after the management's first operation, and end their spin-up by the same test.
#pragma once
#include <vector>

class CSubObj;

/// One row of a management's operations.
struct ResOpDay {
    int day = 0;                   ///< days after the first operation's date
    int row = 0;                   ///< the row of OP_DATE and OP_PTR
    CSubObj* operation = nullptr;  ///< null when the row names no operation
};

/// The rows of OP_DATE in date order (rows of one date in row order), each with its day after
/// the earliest date; empty without a management or dates. The inputs are recorded.
std::vector<ResOpDay> ResOpsByDay(CSubObj* management);

/// The processes of an operation (OP_PROCESS_PTR) whose kind is the text, in order.
std::vector<CSubObj*> ResOpProcessesOfKind(CSubObj* operation, const char* kind);

/// The spin-up test of a state model: 100 |current - previous| / previous > 5, or
/// 100 |current - previous| > 5 when the previous value is at most smallest.
bool ResRunEndChanged(double previous, double current, double smallest);

/// What the management-day form of a combination steps: the count of its management days
/// (COMBO_MAN_INSTANCE_DAY_IN_MAN), the management of its instance and whether it rotates.
struct ComboManagementDays {
    int days = 0;
    CSubObj* management = nullptr;
    bool rotation = false;  ///< MAN_INSTANCE_MAN_ROTATION_CHOICE reads "YES"
};
ComboManagementDays ComboManagementDaysOf(CSubObj* combo);
