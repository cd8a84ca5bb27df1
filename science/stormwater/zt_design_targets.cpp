// The targets a design is rated against: the target first-flush depth and the green and
// yellow levels of TSS removal, capture, retention and remaining first flush, from the
// requirement list of the design's controls, relaxed for site limitations where a level is
// flagged, and the first-flush depth reduced for incentives.
#include <algorithm>
#include <array>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn_registry.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/text_helpers.h"
#include "science/common/day_columns.h"
#include "science/common/outputs.h"
#include "science/common/values.h"
#include "science/stormwater/zt_area_props.h"
#include "science/stormwater/zt_objects.h"

namespace {

/// The targets in the order of the requirement list, with the unit each is stored in and
/// whether the level scales with the first-flush depth.
struct Target {
    const char* name;
    bool depth;
};
constexpr std::array<Target, 8> kTargets = {{
    {"ZT_DESIGN_TARGET_TSS_REMOVAL_FOR_YELLOW", false},
    {"ZT_DESIGN_TARGET_TSS_REMOVAL_FOR_GREEN", false},
    {"ZT_DESIGN_TARGET_CAPTURE_FOR_YELLOW", false},
    {"ZT_DESIGN_TARGET_CAPTURE_FOR_GREEN", false},
    {"ZT_DESIGN_TARGET_RETENTION_DEPTH_FOR_YELLOW", true},
    {"ZT_DESIGN_TARGET_RETENTION_DEPTH_FOR_GREEN", true},
    {"ZT_DESIGN_MAX_FIRST_FLUSH_DEPTH_FOR_YELLOW", true},
    {"ZT_DESIGN_MAX_FIRST_FLUSH_DEPTH_FOR_GREEN", true},
}};

/// The incentive portions of the design beside the control's reduction each is paired with.
constexpr std::array<std::array<const char*, 2>, 5> kIncentives = {{
    {"ZT_DESIGN_INCENTIVE_BUFFER_PORTION", "ZT_INFIL_CNTRL_BUFFER_REDUCTION"},
    {"ZT_DESIGN_INCENTIVE_REDEV_PORTION", "ZT_INFIL_CNTRL_REDEVELOPMENT_REDUCTION"},
    {"ZT_DESIGN_INCENTIVE_HIGH_DENS_PORTION", "ZT_INFIL_CNTRL_HIGH_DENSITY_REDUCTION"},
    {"ZT_DESIGN_INCENTIVE_VERT_DENS_PORTION", "ZT_INFIL_CNTRL_VERTICAL_DENSITY_REDUCTION"},
    {"ZT_DESIGN_INCENTIVE_MIXED_USE_PORTION", "ZT_INFIL_CNTRL_MIXED_TRANSIT_REDUCTION"},
}};

constexpr const char* kTargetDepth = "ZT_INFIL_TARGET_FIRST_FLUSH_DEPTH";

int Store(CSubObj* design, const char* name, double value, const char* unit) {
    return std::max(0, WriteValues(SizedOutput(name, design), &value, 1, unit));
}

const char* UnitOf(const Target& target) { return target.depth ? "U_INCH" : "U_FRACTION"; }

double Fraction(const char* name, CSubObj* object, int index = 0) {
    return ValueOr(GetParam(name, object), index, "U_FRACTION", 0);
}

}  // namespace

int FnZTInfilTargetFirstInfilDepth(CAttr*, CSubObj* design) {
    for (const Target& target : kTargets) SizedOutput(target.name, design);
    SizedOutput(kTargetDepth, design);
    if (!design) return -1;
    const double storm = ValueOr(GetParam("ZT_INFIL_STORM_DEPTH", design), 0, "U_INCH", 0);
    CSubObj* site = ZtFindSiteObj(design);
    if (site && ZtDesignRole(design) == ZtRole::SiteLimitations) {
        int result = Store(design, kTargetDepth, storm, "U_INCH");
        for (const Target& target : kTargets) result |= Store(design, target.name, kNoValueFloat, UnitOf(target));
        return result;
    }
    std::array<double, 8> levels = {1, 1, 1, 1, 0, 0, 1, 1};
    double controlDepth = 1, incentive = 0, maximum = 0;
    CSubObj* control = ZtFirstEntryObj(GetParam("ZT_INFIL_CNTRL_OBJ_PTR", design));
    if (!CSubObj::IsType(control, kZtControlType)) control = nullptr;
    if (control) {
        for (size_t k = 0; k < levels.size(); ++k) levels[k] = Fraction("ZT_REQ_LIST_REMOVAL_PORTION", control, static_cast<int>(k));
        maximum = Fraction("ZT_INFIL_CNTRL_MAX_REDUCTION", control);
        for (const auto& [portion, reduction] : kIncentives)
            incentive += Fraction(portion, design) * Fraction(reduction, control);
        controlDepth = ValueOr(GetParam("ZT_INFIL_CNTRL_FIRST_FLUSH_DEPTH", control), 0, "U_INCH", 0);
    }
    const double depth = std::min(controlDepth, storm);
    if (site && control) {
        const double adjust = Fraction("ZT_SITE_LIMITATIONS_ADJUST_FRAC", site);
        CAttr* flagged = GetParam("ZT_REQ_LIST_ADJ_FOR_LIMIT", control);
        for (size_t k = 0; k < levels.size(); ++k)
            if (IntAt(flagged, static_cast<int>(k), 0) == 1) levels[k] *= adjust;
    }
    int result = 0;
    for (size_t k = 0; k < kTargets.size(); ++k)
        result |= Store(design, kTargets[k].name, kTargets[k].depth ? depth * levels[k] : levels[k], UnitOf(kTargets[k]));
    return result | Store(design, kTargetDepth, (1 - std::min(maximum, incentive)) * depth, "U_INCH");
}

ORVIX_REGISTER_FN(FnZTInfilTargetFirstInfilDepth);
