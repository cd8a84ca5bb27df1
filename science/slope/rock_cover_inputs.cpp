// The rock cover table of a slope and its single value.
#include "science/slope/rock_cover_inputs.h"

#include <cmath>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn_catalog.h"
#include "framework/catalog/param_access.h"
#include "framework/core/engine.h"
#include "framework/core/sub_obj.h"
#include "framework/util/text_helpers.h"
#include "science/management/operation.h"
#include "science/slope/man_rotation_segs.h"
#include "science/common/slope_params.h"

namespace {

/// Rows whose values lie this close (percentage points) to the first share its value.
constexpr double kSameCover = 0.1;

CSubObj* OwnerOf(CSubObj* object) { return object ? dynamic_cast<CSubObj*>(object->GetOwner()) : nullptr; }

/// The rock cover table of a slope.
CSubObj* RockCoverTable(CSubObj* slope) {
    CAttr* pointer = UnrecordedParam(slope, "SLOPE_ROCK_COVER_INPUTS_PTR");
    return pointer ? pointer->GetObj(0) : nullptr;
}

/// The single value of a table's rows: the first row's with fewer than two rows or when
/// every row lies within kSameCover of it; no value otherwise and for an empty table.
double CommonCover(CAttr* values) {
    const int rows = values->GetCount();
    if (rows == 0) return kNoValueFloat;
    const double first = values->GetFloat(0, 0, kVariantInterval, "U_PERCENT");
    for (int row = 1; row < rows; ++row)
        if (std::fabs(values->GetFloat(row, 0, kVariantInterval, "U_PERCENT") - first) > kSameCover)
            return kNoValueFloat;
    return first;
}

/// The segments whose (management, soil) pair is the first of its kind, texts compared
/// without regard to case.
std::vector<int> DistinctPairSegments(CAttr* managements, CAttr* soils) {
    // A line break never occurs in an object name, so it keeps the two texts of a pair apart.
    std::vector<std::string> pairs;
    for (int s = 0; s < managements->GetCount(); ++s)
        pairs.push_back(managements->GetStr(s) + "\n" + (s < soils->GetCount() ? soils->GetStr(s) : std::string()));
    return FirstOfEachName(pairs);
}

bool IsReloadTrigger(CAttr* trigger) {
    if (!trigger) return false;
    const std::string& name = trigger->GetName();
    return name == "ROCK_COVER" || name == "SOIL_PTR" || name == "SLOPE_ROCK_COVER_INPUTS_RESET";
}

}  // namespace

int FnSlopeRockCoverInputs(CAttr* trigger, CSubObj* rockCover) {
    CAttr* rows = GetOutputParam("ROCK_COVER_INPUTS_SEGMENT");
    CAttr* manNames = GetOutputParam("SLOPE_ROCK_COVER_INPUTS_MAN_NAME");
    CAttr* soilNames = GetOutputParam("SLOPE_ROCK_COVER_INPUTS_SOIL_NAME");
    CAttr* values = GetOutputParam("SLOPE_ROCK_COVER_INPUTS_VAL");
    CSubObj* slope = OwnerOf(rockCover);
    if (!rows || !manNames || !soilNames || !values || !slope) return -1;
    CAttr* reset = GetParam("SLOPE_ROCK_COVER_INPUTS_RESET", rockCover);
    GetParam("SOIL_PTR", slope);
    CAttr* segManagements = GetParam("SEG_MAN", slope);
    CAttr* segSoils = GetParam("SEG_SOIL", slope);
    CAttr* simple = UnrecordedParam(slope, "SIMPLE_ROCK_COVER");
    if (!segManagements || !segSoils || !simple) return -1;
    const std::vector<int> segments = DistinctPairSegments(segManagements, segSoils);
    int result = 0;
    {
        CEngineUpdateLock lock(slope->CoreEngine());
        result |= rows->GetSize() != static_cast<int>(segments.size()) ? 1 : 0;
        rows->SetDimSize(static_cast<int>(segments.size()));
    }
    FnIndexFromOne(rows);
    const bool reload = IsReloadTrigger(trigger);
    const double single = simple->GetFloat(0, 0, kVariantInterval, "U_PERCENT");
    const bool keepSingle = !reload && simple->HasStoredData() && single >= 0;
    int valuesChanged = 0;
    for (int j = 0; j < static_cast<int>(segments.size()); ++j) {
        const int s = segments[j];
        result |= manNames->SetStr(segManagements->GetStr(s).c_str(), j, 0, kVariantInterval, nullptr) > 0;
        result |= soilNames->SetStr(segSoils->GetStr(s).c_str(), j, 0, kVariantInterval, nullptr) > 0;
        double cover = single;
        if (!keepSingle) {
            CSubObj* soil = segSoils->GetObj(s);
            CAttr* soilCover = soil ? GetParam("ROCK_COVER", soil) : nullptr;
            cover = soilCover ? soilCover->GetFloat(0, 0, kVariantInterval, "U_PERCENT") : 0;
        }
        valuesChanged |= values->SetFloat(cover, j, 0, kVariantInterval, "U_PERCENT") > 0;
    }
    result |= valuesChanged;
    if (reload || valuesChanged) InterlockRockCover(keepSingle ? simple : values, keepSingle ? slope : rockCover);
    if (reload && reset) result |= CAttr::SetIntAt(reset, 0, 0, 0) > 0;
    return result;
}

void InterlockRockCover(CAttr* attr, CSubObj* owner) {
    if (!attr || !owner) return;
    const std::string& name = attr->GetName();
    if (name == "SIMPLE_ROCK_COVER") {
        const double single = attr->GetFloat(0, 0, kVariantInterval, "U_PERCENT");
        CSubObj* table = single >= 0 ? RockCoverTable(owner) : nullptr;
        CAttr* values = table ? UnrecordedParam(table, "SLOPE_ROCK_COVER_INPUTS_VAL") : nullptr;
        if (!values) return;
        CAttr::SetAllFloat(values, single, "U_PERCENT");
        AnnounceChange(values);
    } else if (name == "SLOPE_ROCK_COVER_INPUTS_VAL") {
        CAttr* simple = UnrecordedParam(OwnerOf(owner), "SIMPLE_ROCK_COVER");
        if (!simple) return;
        const double common = CommonCover(attr);
        simple->SetFloat(common, 0, 0, kVariantInterval, common == kNoValueFloat ? nullptr : "U_PERCENT");
        simple->SetStoredData(false);
    }
}
