// The operation table beside the by-season irrigation inputs: its size follows the owning
// management's rows, its cells their dates, operations and vegetations.
#include "science/management/irrig_by_season.h"

#include "science/management/irrigation_schedules.h"

namespace {

constexpr IrrigOpTable kSeasonTable{"MAN_IRRIG_BY_SEASON_TABLE_ROWS", "MAN_IRRIG_BY_SEASON_OP_DATE",
                                    "MAN_IRRIG_BY_SEASON_OP_NAME", "MAN_IRRIG_BY_SEASON_VEG_NAME"};

}  // namespace

int FnIrrigBySeasonTableRows(CAttr*, CSubObj* season) { return IrrigOpTableRows(season, kSeasonTable); }

int FnIrrigBySeasonBaseTable(CAttr*, CSubObj* season) { return IrrigOpTableBase(season, kSeasonTable); }
