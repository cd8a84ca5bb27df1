// The operation table beside the by-season irrigation inputs: its size follows the owning
// management's rows, its cells their dates, operations and vegetations.
#include "science/management/irrig_by_season.h"

#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/text_helpers.h"
#include "science/common/outputs.h"
#include "science/common/values.h"
#include "science/management/sized_labels.h"

namespace {

CSubObj* ManagementOf(CSubObj* season) {
    return season ? dynamic_cast<CSubObj*>(season->GetOwner()) : nullptr;
}

}  // namespace

int FnIrrigBySeasonTableRows(CAttr*, CSubObj* season) {
    CAttr* rows = FnOutput("MAN_IRRIG_BY_SEASON_TABLE_ROWS");
    CSubObj* management = ManagementOf(season);
    if (!management) return -1;
    const int count = DimRows(GetParam("OP_DATE", management));
    SizeAndNumber(rows, count);
    return 1;
}

int FnIrrigBySeasonBaseTable(CAttr*, CSubObj* season) {
    CAttr* dates = SizedOutput("MAN_IRRIG_BY_SEASON_OP_DATE");
    CAttr* operations = SizedOutput("MAN_IRRIG_BY_SEASON_OP_NAME");
    CAttr* vegetations = SizedOutput("MAN_IRRIG_BY_SEASON_VEG_NAME");
    CSubObj* management = ManagementOf(season);
    if (!season || !management) return -1;
    const int count = DimRows(GetParam("MAN_IRRIG_BY_SEASON_TABLE_ROWS", season));
    CAttr* opDates = GetParam("OP_DATE", management);
    CAttr* opNames = GetParam("OP_PTR", management);
    CAttr* vegNames = GetParam("VEG_PTR", management);
    int result = 0;
    for (int row = 0; row < count; ++row) {
        if (dates) {
            const int day = IntAt(opDates, row, kNoValueInt);
            result |= dates->SetFloat(day, row, 0, kVariantInterval, nullptr);
        }
        if (operations) result |= operations->SetStr(TextAt(opNames, row).c_str(), row, 0, kVariantInterval, nullptr);
        if (vegetations) result |= vegetations->SetStr(TextAt(vegNames, row).c_str(), row, 0, kVariantInterval, nullptr);
    }
    return result;
}
