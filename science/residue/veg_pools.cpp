// Vegetation pool texts applied to residue records. The texts are the vegetation science's
// (KeyValueTextAppend writes them, KeyValueTextTakeEntry reads an entry back); the additions
// follow the residue record's roles: mass by position, cover factors, standing geometry and
// CQESTR cohorts.
#include "science/residue/veg_pools.h"
#include "science/common/constants.h"

#include <cfloat>
#include <cmath>
#include <string_view>

#include "framework/catalog/attr.h"
#include "framework/catalog/float_array.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "science/residue/buried_effect.h"
#include "science/residue/residue_records.h"
#include "science/residue/soil_pools.h"
#include "science/soil/standing_canopy.h"
#include "science/vegetation/daily/veg_instance.h"
#include "science/vegetation/perennial/modveg.h"
#include "science/common/seg_day_helpers.h"

namespace {

constexpr const char* kPerennialWithoutOps = "VEG_CHOICE_WHERE_GET_VALUES_PERENNIAL_APPLY_WO_OPS";
/// Standing and flat additions at or below this (lb/ac) change nothing.
constexpr double kLeastAddition = 0.001;
/// Depth (in) to which the distributions of the roots are scaled.
constexpr double kRootDepth = 24;
/// Depth (in) of the roots that an addition stands for.
constexpr double kRootInputDepth = 4;
/// Scale of the root depth curve: the roots of the whole profile over those of the top 4 in.
constexpr double kCurveRootScale = 1.65;

bool IsCombination(const CSegStateVars& state) { return CSubObj::IsType(state.owner, "COMBO_OBJ"); }

/// Whether (col, row) is a cell of the attribute.
bool HasCell(CAttr* attr, int col, int row) {
    return attr && col >= 0 && row >= 0 && col < attr->Dims().GetSize(0) &&
           (row == 0 || row < attr->Dims().GetSize(1));
}

/// The text of the attribute at the state's day: (day, segment) on a slope, the combination
/// day on a combination; empty outside the attribute.
std::string CellText(const CSegStateVars& state, CAttr* attr) {
    const bool combination = IsCombination(state);
    const int col = combination ? state.comboDay : state.dayIndex, row = combination ? 0 : state.segment;
    return HasCell(attr, col, row) ? attr->GetStr(attr->FlatIndex(col, row)) : std::string();
}

/// The density class that receives a pool; empty for an unknown pool.
std::string_view PoolDensityClass(const std::string& pool) {
    if (pool == "STANDING" || pool == "FLAT") return "RES_DEN_NORMAL";
    if (pool == "ACTIVE_ROOTS") return "RES_DEN_ROOTS_ACTIVE";
    if (pool == "WOODY_ROOTS") return "RES_DEN_ROOTS_WOODY";
    return {};
}

bool RecordOfVegetation(const CResidue& record, const std::string& name) {
    return record.vegetation && record.vegetation->GetStr(record.vegetationRow) == name;
}

/// A value of a daily attribute; 0 for a missing attribute, a cell outside it or the no value.
double CellValue(CAttr* attr, int col, int row, const char* unit) {
    if (!HasCell(attr, col, row)) return 0;
    const double value = attr->GetFloat(col, row, kVariantInterval, unit);
    return value == kNoValueFloat ? 0 : value;
}

struct PlantGeometry {
    double n = 0;
    double ridgeHeight = 0;   ///< in
    double canopyHeight = 0;  ///< ft
};

/// The vegetation's roughness, ridge and canopy height of the day before the state's day.
PlantGeometry PreviousDayGeometry(const CSegStateVars& state) {
    PlantGeometry geometry;
    CSubObj* owner = state.owner;
    if (CSubObj::IsType(owner, "SLOPE")) {
        const int day = state.dayIndex, segment = state.segment;
        if (day > 0) {
            geometry.n = CellValue(GetParam("SEG_SIM_DAY_VEGETATION_N", owner), day - 1, segment, nullptr);
            geometry.ridgeHeight =
                CellValue(GetParam("SEG_SIM_DAY_VEG_RIDGE_HEIGHT", owner), day - 1, segment, "U_INCH");
            geometry.canopyHeight =
                CellValue(GetParam("SEG_SIM_DAY_CANOPY_HEIGHT", owner), day - 1, segment, "U_FOOT");
        } else {
            geometry.n = CellValue(GetParam("SEG_INIT_VEGETATION_N", owner), segment, 0, nullptr);
            geometry.ridgeHeight = CellValue(GetParam("SEG_INIT_VEG_RIDGE_HEIGHT", owner), segment, 0, "U_INCH");
            geometry.canopyHeight = CellValue(GetParam("SEG_INIT_CANOPY_HEIGHT", owner), segment, 0, "U_FOOT");
        }
        return geometry;
    }
    if (!IsCombination(state)) return geometry;
    // The combination's day values are found as its outputs are, without being read as inputs.
    CAttr* n = GetParamEx("MAN_DAY_VEGETATION_N", owner, kGetOutputParamFlags);
    CAttr* ridge = GetParamEx("MAN_DAY_VEG_RIDGE_HEIGHT", owner, kGetOutputParamFlags);
    CAttr* canopy = GetParamEx("MAN_DAY_CANOPY_HEIGHT", owner, kGetOutputParamFlags);
    int day = state.comboDay - 1;
    if (state.comboDay <= 0) {
        if (!state.rotation || !n) return geometry;
        day = n->GetCount() - 1;
    }
    geometry.n = CellValue(n, day, 0, nullptr);
    geometry.ridgeHeight = CellValue(ridge, day, 0, "U_INCH");
    geometry.canopyHeight = CellValue(canopy, day, 0, "U_FOOT");
    return geometry;
}

/// The instance's CQESTR root-distribution number (per metre); 0 without an instance.
double RootDistributionNumber(const CSegStateVars& state) {
    return state.vegInstance ? state.vegInstance->rootDistCode : 0;
}

bool PerennialWithoutOps(const CSegStateVars& state) {
    return state.vegInstance && state.vegInstance->whereGetValues == kPerennialWithoutOps;
}

}  // namespace

int ResApplyVegPoolText(CAttr* poolText, const std::string& pool, CSegStateVars& state,
                        CResiduePtrArray& residues) {
    std::string text = CellText(state, poolText);
    CResidue* twin = state.cqestr ? state.cropTwin : nullptr;
    int applied = 0;
    while (!text.empty()) {
        double value = 0;
        CResidue* record = ResFindVegPoolEntry(text, residues, value, pool);
        applied = record && value > kZeroBelow;
        if (!applied) continue;
        for (CResidue* target : {record, twin}) {
            if (!target) continue;
            if (pool == "STANDING")
                ResChangeStanding(state, *target, value);
            else if (pool == "FLAT")
                ResAddFlat(state, *target, value);
            else
                ResAddRootsByDepth(state, *target, value);
        }
    }
    return applied;
}

CResidue* ResFindVegPoolEntry(std::string& text, CResiduePtrArray& residues, double& value,
                              const std::string& pool) {
    std::string name;
    value = KeyValueTextTakeEntry(text, name);
    if (!(value > kZeroBelow)) return nullptr;
    const std::string_view density = PoolDensityClass(pool);
    if (density.empty()) {
        value = 0;
        return nullptr;
    }
    // A CQESTR twin shadows its record and takes its share from the caller, never by name.
    for (int i = residues.GetSize() - 1; i >= 0; --i) {
        CResidue& record = *residues[i];
        if (record.name != "CQESTR" && record.densityClass == density && RecordOfVegetation(record, name))
            return &record;
    }
    value = 0;
    return nullptr;
}

void ResChangeStanding(CSegStateVars& state, CResidue& record, double mass) {
    if (!(mass > kLeastAddition)) return;
    const double old = record.mass[0], oldFactor = record.coverFactor[0];
    const double now = old + mass;
    record.mass[0] = now;
    if (record.name != "CQESTR") VegCanopyFromBiomass(state.vegInstance, record, now, state.canopyMassValues);
    record.coverFactor[0] = now + old < 1e-5 ? 1 : (old * oldFactor + now) / (now + old);
    if (now > kZeroBelow) record.standingFactor = (record.standingFactor * old + mass) / now;

    const PlantGeometry geometry = PreviousDayGeometry(state);
    record.stemCount = geometry.n;
    record.ridgeHeight = geometry.ridgeHeight;
    record.canopyHeight = geometry.canopyHeight;
    record.referenceStandingMass = now;
    if (record.vegetation) record.growthDay = state.dayCount;
    if (state.cqestr && record.name == "CQESTR") ResCqestrCohortAppend(state, record, mass);
}

void ResAddFlat(CSegStateVars& state, CResidue& record, double mass) {
    if (!(mass > kLeastAddition)) return;
    const double old = record.mass[1], oldFactor = record.coverFactor[1];
    const double now = old + mass;
    record.mass[1] = now;
    record.coverFactor[1] = now + old < kZeroBelow ? 1 : (old * oldFactor + now) / (now + old);
    if (record.name == "CQESTR" && mass > kZeroBelow) ResCqestrCohortAppend(state, record, mass);
}

void ResAddRootsByDepth(CSegStateVars& state, CResidue& record, double mass) {
    const int layers = state.layerCount;
    const bool cqestr = state.cqestr && record.name == "CQESTR";
    const double beta = RootDistributionNumber(state);
    const bool exponential = cqestr && beta > kZeroBelow;
    const double k = -beta * 2.54 / 100;  // per inch
    auto fraction = [&](double depth) {
        return exponential ? 1 - std::exp(k * depth) : CumulativeDepthFraction(depth);
    };
    double scale = kCurveRootScale;
    if (PerennialWithoutOps(state))
        scale = 1;
    else if (exponential)
        scale = fraction(kRootDepth) / fraction(kRootInputDepth);
    const double total = scale * mass;
    const double full = exponential ? fraction(kRootDepth) : 1;

    CFloatArray layered(layers);
    double added = 0, above = 0;
    for (int i = 2; i < layers; ++i) {
        const double below = fraction(i - 1) * full;
        const double increment = total * (below - above);
        layered[i] = record.mass[i] + increment;
        added += increment;
        above = below;
    }
    ResLayersMixPartial(layers, record, state, 1.0, layered);
    if (cqestr && added > kZeroBelow) {
        record.cqestrMass.Add(added);
        record.cqestrAge.Add(0);
    }
}

double KeyValueTextLastValue(const CSegStateVars& state, CAttr* text) {
    std::string rest = CellText(state, text);
    double last = 0;
    while (!rest.empty()) {
        const size_t end = rest.find(';');
        const std::string entry = rest.substr(0, end);
        rest.erase(0, end == std::string::npos ? std::string::npos : end + 1);
        const size_t colon = entry.find(':');
        std::string_view value;
        if (colon != std::string::npos) value = std::string_view(entry).substr(colon + 1);
        while (!value.empty() && value.front() == ':') value.remove_prefix(1);
        last = KeyValueTextAmount(value.substr(0, value.find('|')));
    }
    return last;
}
