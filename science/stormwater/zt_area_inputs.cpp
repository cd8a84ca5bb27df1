// The inputs of a design's treatment areas by the design's role (site limitations, embedded,
// main or stand-alone), the fit of an included design into its host area, and the design's
// total area.
#include "science/stormwater/zt_area_inputs.h"

#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/attr_catalog.h"
#include "framework/catalog/fn.h"
#include "framework/catalog/fn_registry.h"
#include "framework/catalog/listing.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"
#include "science/common/constants.h"
#include "science/common/outputs.h"
#include "science/common/values.h"
#include "science/stormwater/zt_design_areas.h"
#include "science/stormwater/zt_embedded.h"
#include "science/stormwater/zt_objects.h"

namespace {

// Fills the soil, depth, restrictive layer, size and special condition of a design's areas and
// works out the design's total area. The inputs function first balances the adjusting area, then
// collects the outputs it still computes and picks a path by role: defaults where values are
// missing, the host area's values for an embedded design, or sizes taken from included designs.
// The embedded path may lower the multiplier that the main path later uses to size the host area.
// Stores report 1 only for a changed value, so the ORed results tell whether anything changed.
constexpr const char* kArea = "ZT_INFIL_AREA_AREA";
constexpr const char* kSoil = "ZT_INFIL_AREA_SOIL_PTR";
constexpr const char* kDepth = "ZT_INFIL_AREA_DEPTH_SOIL_TO_IMPERVIOUS";
constexpr const char* kLayer = "ZT_INFIL_AREA_TYPE_RESTRICTIVE_LAYER";
constexpr const char* kSpecial = "ZT_INFIL_AREA_PRACT_UNIT_SPECIAL";
constexpr const char* kUnitType = "ZT_INFIL_AREA_PRACT_UNIT_TYPE";
constexpr const char* kAdjust = "ZT_INFIL_DESIGN_AREA_ADJUST_ELEM";
constexpr const char* kTotal = "ZT_INFIL_DESIGN_TOTAL_AREA";
constexpr const char* kInputsList = "ZT_INFIL_PRACT_LAYER_INPUTS_OBJ_PTR";
constexpr const char* kMult = "ZT_INFIL_PRACT_INCLUDED_DESIGN_MULT";
constexpr const char* kInclude = "ZT_INFIL_PRACT_UNIT_TYPE_INCLUDE";
constexpr const char* kSpread = "ZT_INFIL_PRACT_UNIT_TYPE_SURF_AND_SUB_W_SPREAD";
constexpr int kCreateUnbound = 1;
/// The share of the parent's adjusting area an included design may take.
constexpr double kRoomOfAdjustingArea = 0.95;

std::string DefaultText(const char* name) {
    CListing* listing = AttrCatalog().Find(name);
    return listing ? listing->GetDefaultText() : std::string();
}

// Both volume unit types take the same branch in MainInputs, where the area's size, depth and
// texts are blanked instead of being filled with catalog defaults.
bool IsVolume(const std::string& unit) {
    return unit == "ZT_INFIL_PRACT_UNIT_TYPE_VOL_USE" || unit == "ZT_INFIL_PRACT_UNIT_TYPE_VOL_TREAT";
}

CSubObj* InputsOf(CSubObj* design, int i) { return ObjectAt(design ? GetParam(kInputsList, design) : nullptr, i); }

/// An area output of the function, sized to the areas; none when it was taken off the
/// function, whose values are then left as they are.
CAttr* AreaOutput(const char* name, CSubObj* design) {
    // The output is sized before the function name is checked, so an output taken off the function
    // still gets its entries. The null returned for it turns the later stores into no-ops.
    CAttr* attr = SizedOutput(name, design);
    return attr && attr->GetCalcFnName() == "FN_ZT_INFIL_AREA_INPUTS" ? attr : nullptr;
}

/// The area outputs of the running function.
struct AreaOutputs {
    // Any of the five may be null, independently of the others; StoreFloat and StoreText skip a
    // null output, so callers need no test.
    CAttr* size;
    CAttr* soil;
    CAttr* depth;
    CAttr* layer;
    CAttr* special;
    explicit AreaOutputs(CSubObj* design)
        : size(AreaOutput(kArea, design)),
          soil(AreaOutput(kSoil, design)),
          depth(AreaOutput(kDepth, design)),
          layer(AreaOutput(kLayer, design)),
          special(AreaOutput(kSpecial, design)) {}
    // Counts from the area number and not from an output, since each output may be null. The loops
    // can therefore run past an output's own count, which the range checks in the stores absorb.
    int Count(CSubObj* design) const {
        CAttr* areas = GetParam("ZT_INFIL_AREA_NUM", design);
        return areas ? areas->GetSize() : 0;
    }
};

int StoreFloat(CAttr* attr, int i, double value, const char* unit) {
    if (!attr || i < 0 || i >= attr->GetCount()) return 0;
    // The comparison is exact and in the unit of the write, so storing the same value again
    // returns 0 and does not report a change.
    if (attr->GetFloat(i, 0, kVariantInterval, unit) == value) return 0;
    // The no value is a marker and not a measurement, so it is passed without a unit.
    return attr->SetFloat(value, i, 0, kVariantInterval, value == kNoValueFloat ? nullptr : unit) > 0 ? 1 : 0;
}

int StoreText(CAttr* attr, int i, const std::string& text) {
    if (!attr || i < 0 || i >= attr->GetCount() || attr->GetStr(i) == text) return 0;
    return attr->StoreStr(text.c_str(), i) > 0 ? 1 : 0;
}

/// A missing size or depth, and an empty soil, special condition or restrictive layer, become
/// the catalog defaults; a soil naming none or null too where noneToo says so.
int FillDefaults(AreaOutputs& out, int i, bool noneToo) {
    int result = 0;
    // The negated comparison also catches a NaN, for which a plain "less than or equal" test would
    // be false and leave the size as it is.
    if (!(ValueAt(out.size, i, "U_FT2", kNoValueFloat) > kZeroBelow))
        result |= StoreFloat(out.size, i, CatalogDefaultOf(kArea, "U_FT2"), "U_FT2");
    if (!(ValueAt(out.depth, i, "U_INCH", kNoValueFloat) > kZeroBelow))
        result |= StoreFloat(out.depth, i, CatalogDefaultOf(kDepth, "U_INCH"), "U_INCH");
    const std::string soil = TextAt(out.soil, i);
    // The two words are matched anywhere in the soil text and in upper case only. The main path
    // asks for this, while site limitations keep a soil that names none.
    if (soil.empty() || (noneToo && (soil.find("NULL") != std::string::npos || soil.find("NONE") != std::string::npos)))
        result |= StoreText(out.soil, i, DefaultText(kSoil));
    if (TextAt(out.special, i).empty()) result |= StoreText(out.special, i, DefaultText(kSpecial));
    if (TextAt(out.layer, i).empty()) result |= StoreText(out.layer, i, DefaultText(kLayer));
    return result;
}

// Unlike FillDefaults, this overwrites values that are already there. It serves an embedded design
// that no area of a parent holds, so that nothing from an earlier host stays behind.
int SetAllDefaults(CSubObj* design, AreaOutputs& out) {
    int result = 0;
    for (int i = 0; i < out.Count(design); ++i) {
        result |= StoreFloat(out.size, i, CatalogDefaultOf(kArea, "U_FT2"), "U_FT2");
        result |= StoreFloat(out.depth, i, CatalogDefaultOf(kDepth, "U_INCH"), "U_INCH");
        result |= StoreText(out.soil, i, DefaultText(kSoil));
        result |= StoreText(out.special, i, DefaultText(kSpecial));
        result |= StoreText(out.layer, i, DefaultText(kLayer));
    }
    return result;
}

int SiteLimitationsInputs(CSubObj* design, AreaOutputs& out) {
    int result = 0;
    for (int i = 0; i < out.Count(design); ++i) result |= FillDefaults(out, i, false);
    return result;
}

int EmbeddedInputs(CSubObj* design, AreaOutputs& out) {
    ZtLinkMainDesign(design, design);
    CSubObj* parent = ZtFindParentInfilObj(design);
    CAttr* parentInputs = parent ? GetParam(kInputsList, parent) : nullptr;
    // The index of the host area in the parent's per-area lists; -1 means not found. The search
    // stops at the first inputs entry that holds this design.
    int j = -1;
    {
        // The pointers as they stand: no build starts here that could remove this design.
        const ZtEmbeddedBuildScope asTheyStand;
        for (int i = 0; parentInputs && i < parentInputs->GetCount() && j < 0; ++i)
            if (ZtGetEmbeddedDesign(parentInputs->GetObj(i)) == design) j = i;
    }
    if (j < 0) return SetAllDefaults(design, out);
    // The host's values are read once and given to every area of the embedded design, so its areas
    // all share one soil, depth and layer. A depth missing in the host becomes 0, not the catalog
    // default.
    const std::string soil = TextAt(GetParam(kSoil, parent), j);
    const double depth = ValueOr(GetParam(kDepth, parent), j, "U_INCH", 0);
    const std::string layer = ZtChoiceAt(kLayer, parent, j);
    int result = 0;
    for (int i = 0; i < out.Count(design); ++i) {
        result |= StoreText(out.soil, i, soil);
        result |= StoreFloat(out.depth, i, depth, "U_INCH");
        result |= StoreText(out.special, i, "");
        result |= StoreText(out.layer, i, layer);
    }
    // Only these two unit types go on to change sizes, after the loop has stored the ground
    // values. The single | matters: it always makes the call, where || would skip it once
    // something had changed.
    const std::string unit = TextAt(GetParam(kUnitType, parent), j);
    if (unit == kSpread) return result | ZtSplitEmbeddedAreas(parentInputs->GetObj(j), parent, j, design);
    if (unit == kInclude) return result | ZtFitIncludedDesign(design, parent, j);
    return result;
}

int MainInputs(CSubObj* design, AreaOutputs& out) {
    int result = 0;
    for (int i = 0; i < out.Count(design); ++i) {
        const std::string unit = TextAt(GetParam(kUnitType, design), i);
        if (IsVolume(unit)) {
            result |= StoreFloat(out.size, i, kNoValueFloat, "U_FT2");
            result |= StoreFloat(out.depth, i, kNoValueFloat, "U_INCH");
            result |= StoreText(out.soil, i, "") | StoreText(out.special, i, "") | StoreText(out.layer, i, "");
            // The size was just cleared, so the adjusting area is worked out again before the next
            // area. The continue then keeps FillDefaults from putting defaults back into the
            // blanked entries.
            ZtApplyAdjustElemArea(design);
            continue;
        }
        if (unit == kInclude) {
            CSubObj* inputs = InputsOf(design, i);
            // The result is dropped on purpose: the look-up records the parent pointer as an input
            // of this function.
            if (inputs) GetParam("ZT_INFIL_PRACT_EMBED_PARENT_DESIGN_PTR", inputs);
            if (CSubObj* included = ZtGetEmbeddedDesign(inputs)) {
                ZtLinkMainDesign(design, included);
                const double total = ValueOr(GetParam(kTotal, included), 0, "U_FT2", 0);
                int m = WholeOr(GetParam(kMult, inputs), 0, nullptr, 0);
                // A missing, zero or negative multiplier falls back to the catalog default.
                if (m < 1) m = static_cast<int>(CatalogDefaultOf(kMult, nullptr));
                // The host area takes the size of all copies: 3 copies of a design of 200 square
                // feet give 600. The interlock runs only when that size changed, with the current
                // index already on this area, so a repeated run with equal inputs does not trigger
                // it again.
                if (StoreFloat(out.size, i, m * total, "U_FT2")) {
                    result = 1;
                    out.size->SetCurIndex(i, 0, 0);
                    out.size->RunInterlockFn();
                }
            }
        }
        // Areas with an included design pass through here too, so a computed size at or below
        // kZeroBelow ends as the catalog default.
        result |= FillDefaults(out, i, true);
    }
    return result;
}

/// Records what makes the areas' inputs run again, the embedded designs of the main design,
/// without building any: the reads are on record only.
void RecordMainDesignReads(CSubObj* main) {
    CAttr* list = main ? GetParam(kInputsList, main) : nullptr;
    // This object works through its lifetime and must stay alive for the whole loop, although
    // nothing refers to it; without it ZtGetEmbeddedDesign could start a build.
    const ZtEmbeddedBuildScope recordOnly;
    for (int i = 0; list && i < list->GetCount(); ++i) {
        CSubObj* inputs = list->GetObj(i);
        if (!inputs) continue;
        ZtGetEmbeddedDesign(inputs);
        for (const char* name : {kMult, "ZT_INFIL_PRACT_EMBED_PARENT_DESIGN_PTR"})
            FnRecordInput(GetParamEx(name, inputs, kCreateUnbound));
    }
}

}  // namespace

// Tries whole copies first and touches the included areas only when not even one copy fits.
// Without inputs, sizes, an adjusting area in the parent or a positive sum of sizes it returns 0
// and changes nothing.
int ZtFitIncludedDesign(CSubObj* included, CSubObj* parent, int area) {
    CSubObj* inputs = InputsOf(parent, area);
    CAttr* sizes = included ? GetParam(kArea, included) : nullptr;
    if (!inputs || !sizes) return 0;
    int m = WholeOr(GetParam(kMult, inputs), 0, nullptr, 0);
    const int kP = WholeOr(GetParam(kAdjust, parent), 0, nullptr, 0);
    const int n = sizes->GetCount();
    double S = 0;
    for (int i = 0; i < n; ++i) S += ValueOr(sizes, i, "U_FT2", 0);
    if (kP <= 0 || !(S > kZeroBelow)) return 0;
    CAttr* parentSizes = GetParam(kArea, parent);
    // The adjusting area is stored as a one-based number, hence kP - 1. With a host area of 300
    // and an adjusting area of 600, the room is 300 + 0.95 * 600 = 870.
    const double room = ValueOr(parentSizes, area, "U_FT2", 0) + kRoomOfAdjustingArea * ValueOr(parentSizes, kP - 1, "U_FT2", 0);
    const char* message = nullptr;
    // With a sum of 400, a multiplier of 3 and room for 870, 1200 is too much and 800 fits, so the
    // multiplier ends at 2.
    while (m > 0 && m * S > room) {
        --m;
        message = "MB_INCLUDED_DESIGN_REDUCE_MULT";
    }
    int result = 0;
    // With areas of 400 and 600, the second adjusting, and room for 600, the factor is 0.6: the
    // first area becomes 240 and the second takes the remaining 360.
    if (m <= 0) {
        // One copy scaled into the room; the included adjusting area takes what the others leave.
        const double f = room / S;
        const int k = WholeOr(GetParam(kAdjust, included), 0, nullptr, 0) - 1;
        double scaled = 0;
        for (int i = 0; i < n; ++i) {
            // A lone area is scaled even if it is the adjusting one. When no adjusting area is
            // set, k is -1 and every area is scaled.
            if (n > 1 && i == k) continue;
            const double v = ValueOr(sizes, i, "U_FT2", 0) * f;
            scaled += v;
            result |= StoreFloat(sizes, i, v, "U_FT2");
        }
        if (n > 1 && k >= 0 && k < n) result |= StoreFloat(sizes, k, room - scaled, "U_FT2");
        message = "MB_INCLUDED_DESIGN_REDUCE_INCLUDED_AREA";
        m = 1;
    }
    if (message) AppMessageBox(message, "", "");
    CAttr* mult = GetParamEx(kMult, inputs, 3);
    // By now m is at least 1, so the fallback of -1 makes a missing multiplier count as different
    // and get written.
    if (mult && WholeOr(mult, 0, nullptr, -1) != m) {
        mult->SetFloat(m, 0, 0, kVariantInterval, nullptr);
        // The mark keeps the reduced multiplier as a custom value, the opposite of the total area
        // below, which clears it. The announcement follows once both value and mark are in place.
        mult->SetCustom(true);
        AnnounceChange(mult);
        result = 1;
    }
    return result;
}

int FnZTInfilAreaInputs(CAttr*, CSubObj* design) {
    if (!design) return 0;
    // These look-ups drop their results; they put on record the inputs whose change must run this
    // function again, whichever role is chosen below.
    GetParam("ZT_DESIGN_CHANGED_EMBEDDED", design);
    CAttr* areaNum = GetParam("ZT_INFIL_AREA_NUM", design);
    if (areaNum) areaNum->GetSize();
    GetParam(kUnitType, design);
    // The adjusting area first, so that the sizes below start from a balanced design.
    ZtApplyAdjustElemArea(design);
    CSubObj* main = ZtFindSiteDesign(design);
    if (main) {
        GetParam("ZT_INFIL_AREA_NUM", main);
        GetParam(kUnitType, main);
    }
    if (main == design) RecordMainDesignReads(main);
    AreaOutputs out(design);
    switch (ZtDesignRole(design)) {
        case ZtRole::SiteLimitations:
            return SiteLimitationsInputs(design, out);
        case ZtRole::Embedded:
            return EmbeddedInputs(design, out);
        default:
            return MainInputs(design, out);
    }
}

int FnZTInfilDesignTotalArea(CAttr*, CSubObj* design) {
    CAttr* output = FnOutput(kTotal, design);
    if (!output || !design) return 0;
    CSubObj* site = ZtFindSiteObj(design);
    double total = 0;
    // A site's main design takes the site's area as its total, even if its own areas add up to
    // something else or an adjusting area is set.
    if (site && ZtFindSiteDesign(design) == design) {
        total = ValueOr(GetParam("ZT_SITE_TOTAL_AREA", site), 0, "U_FT2", 0);
    } else if (WholeOr(GetParam(kAdjust, design), 0, nullptr, 0) != 0) {
        // With an adjusting area the total is the user's to enter, so the field is opened and its
        // value left alone.
        output->SetEditable(true);
        return 0;
    } else {
        CAttr* sizes = GetParam(kArea, design);
        // Areas that ZtAreaInSum leaves out add nothing, and a missing size counts as 0.
        for (int i = 0; sizes && i < sizes->GetCount(); ++i)
            if (ZtAreaInSum(design, i)) total += ValueOr(sizes, i, "U_FT2", 0);
    }
    output->SetEditable(false);
    // Computed here, not the user's: a value stored with the file does not stand for it.
    output->SetCustom(false);
    return StoreFloat(output, 0, total, "U_FT2");
}

ORVIX_REGISTER_FN(FnZTInfilAreaInputs);
ORVIX_REGISTER_FN(FnZTInfilDesignTotalArea);
