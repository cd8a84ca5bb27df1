// The operations of a management by the day of a run.
#include "science/residue/op_days.h"

#include <algorithm>
#include <cmath>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/catalog/param_access.h"

std::vector<ResOpDay> ResOpsByDay(CSubObj* management) {
    std::vector<ResOpDay> ops;
    CAttr* dates = management ? GetParam("OP_DATE", management) : nullptr;
    CAttr* pointers = management ? GetParam("OP_PTR", management) : nullptr;
    const int rows = dates ? dates->GetCount() : 0;
    for (int row = 0; row < rows; ++row) {
        ResOpDay op;
        op.day = dates->GetIntAt(row, 0);
        op.row = row;
        // A row beyond the end of the pointers keeps a null operation but still counts as a dated
        // row, so it can set day 0.
        op.operation = pointers && row < pointers->GetCount() ? pointers->GetObj(row) : nullptr;
        ops.push_back(op);
    }
    // The sort must be stable: operations of one date act in row order, and a removal before an
    // addition leaves a different cover than after it.
    std::stable_sort(ops.begin(), ops.end(), [](const ResOpDay& a, const ResOpDay& b) { return a.day < b.day; });
    const int first = ops.empty() ? 0 : ops.front().day;
    // Dates 100, 130 and 95 become days 5, 35 and 0, listed in ascending order.
    for (ResOpDay& op : ops) op.day -= first;
    return ops;
}

std::vector<CSubObj*> ResOpProcessesOfKind(CSubObj* operation, const char* kind) {
    std::vector<CSubObj*> found;
    CAttr* processes = operation ? GetParam("OP_PROCESS_PTR", operation) : nullptr;
    for (int p = 0, n = processes ? processes->GetCount() : 0; p < n; ++p)
        if (processes->GetStr(p) == kind)
            if (CSubObj* process = processes->GetObj(p)) found.push_back(process);
    return found;
}

bool ResRunEndChanged(double previous, double current, double smallest) {
    // From 40 to 41.5 the change is 150 / 40 = 3.75 percent, which counts as settled; from 40 to
    // 43 it is 7.5, so another run is needed. The absolute branch avoids dividing by a previous
    // value of zero.
    const double change = 100 * std::fabs(current - previous);
    return previous <= smallest ? change > 5 : change / previous > 5;
}

ComboManagementDays ComboManagementDaysOf(CSubObj* combo) {
    ComboManagementDays of;
    CAttr* dayIndex = GetParam("COMBO_MAN_INSTANCE_DAY_IN_MAN", combo);
    // A missing day index gives 0 days, on which FnManDayNonErodCover returns without storing.
    of.days = dayIndex ? dayIndex->GetSize() : 0;
    CSubObj* instance = GetParamPtr("COMBO_MAN_INSTANCE_OBJ_PTR", combo);
    of.management = instance ? GetParamPtr("MAN_INSTANCE_MAN_PTR", instance) : nullptr;
    of.rotation = instance && GetParamStr("MAN_INSTANCE_MAN_ROTATION_CHOICE", instance, 0) == "YES";
    return of;
}
