// Daily climate series of a whole year, and the outputs of a run without them.
#include "science/hydrology/climate_year.h"

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"
#include "science/common/day_columns.h"
#include "science/common/layer_controls.h"

// Supplies the daily climate input of the functions that work through a year and the fallback for
// a run without it. A null climate and a series too short for the year both come back empty, so
// one emptiness test covers both before a caller indexes by day.
std::vector<double> ClimateYearSeries(CSubObj* climate, const char* name, const char* unit) {
    std::vector<double> values = climate ? AttrSeries(GetParamIfListed(name, climate), unit) : std::vector<double>();
    // A longer series is kept whole.
    if (static_cast<int>(values.size()) < kClimateYearDays) values.clear();
    return values;
}

int StoreNoClimate(std::initializer_list<CAttr*> outputs, const char* message, CSubObj* object) {
    AppMessageBox(message, CSubObj::GetFilename(object).c_str(), nullptr, MSG_ONCE_PER_ARGS, 0);
    int result = 0;
    for (CAttr* output : outputs) result |= CAttr::SetAllFloat(output, kNoValueFloat, nullptr);
    return result;
}
