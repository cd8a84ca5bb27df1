// The curve numbers of a main design's areas for its design storms: the area-weighted curve
// number, the extra retention of each area over a surface-only copy of the design, and per
// return period the curve-number runoff, the runoff less that retention and its curve number.
// The copy is computed through the on-demand look-up and deleted on every way out.
#include "science/stormwater/zt_design_storm_cn.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn_registry.h"
#include "framework/catalog/param_access.h"
#include "framework/core/file_obj.h"
#include "framework/core/file_sys.h"
#include "framework/core/orvix_core.h"
#include "framework/core/sub_obj.h"
#include "framework/util/text_helpers.h"
#include "science/common/constants.h"
#include "science/common/day_columns.h"
#include "science/common/finite_guard.h"
#include "science/common/outputs.h"
#include "science/common/values.h"
#include "science/stormwater/zt_embedded.h"
#include "science/stormwater/zt_objects.h"
#include "science/stormwater/zt_star_test.h"

namespace {

constexpr int kFindOrCreate = 0x1003;
constexpr int kCloneFlags = 0x180;
constexpr int kOpenCopy = 3;

/// The outputs, the contributing curve number last (found, never written).
constexpr const char* kOutputs[] = {
    "ZT_INFIL_AREA_WT_CN",           "ZT_INFIL_DESIGN_STORM_DEPTH_ADD_RETENTION_VOL",
    "ZT_ELEM_RET_PERIOD_DESIGN_STORM_DEPTH", "ZT_ELEM_RET_PERIOD_UNADJ_RO_VOL",
    "ZT_ELEM_RET_PERIOD_ADJ_RO_VOL", "ZT_ELEM_RET_PERIOD_ADJ_CN",
    "ZT_ELEM_ADD_RET_VOL",           "ZT_ELEM_CONTRIB_CN",
};
// The enumerators index kOutputs, so the two lists must keep the same order. kContribCn has to
// stay last before the count, because the no-value loop runs up to it and thereby leaves that
// output alone.
enum Output { kWeightedCn, kAddRetention, kStormDepth, kUnadjRunoff, kAdjRunoff, kAdjCn, kAreaAddRet, kContribCn, kOutputCount };

/// Deletes the copies named on every way out of the function.
class CopyDeleter {
public:
    // A null design leaves the core null, and the destructor then does nothing.
    explicit CopyDeleter(CSubObj* design) : m_core(design ? design->GetCore() : nullptr) {}
    ~CopyDeleter() {
        if (!m_core) return;
        CFileSys& files = m_core->FileSys();
        // The files are opened by name again rather than through kept pointers, so a name that no
        // longer opens is passed over.
        for (const std::string& name : names)
            if (CFileObj* copy = files.FileOpen(name.c_str(), kOpenCopy, nullptr)) files.DeleteFile(copy, CF_FORCE);
    }
    // Copying is barred because two holders of the same names would both try to delete the files.
    CopyDeleter(const CopyDeleter&) = delete;
    CopyDeleter& operator=(const CopyDeleter&) = delete;
    std::vector<std::string> names;

private:
    COrvixCore* m_core;
};

/// A value of a copy through the on-demand look-up, which computes what it needs in place and
/// records nothing (the copy is gone before the function returns); 0 where missing.
double CopyValue(CSubObj* copy, const char* name, int index, const char* unit) {
    CAttr* attr = copy ? GetParamEx(name, copy, GA_CREATE | GA_BOUND) : nullptr;
    return ValueOr(attr, index, unit, 0);
}

/// A whole number of an index text; "NaN" and what is no number read as the no value.
int IndexNumber(const std::string& text) {
    // The end pointer tells a real 0 from text without a number: "0" moves it forward, "NaN"
    // leaves it at the start. Parsing stops at the first character that is not a digit, so
    // trailing text after a number is ignored.
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    return end == text.c_str() ? static_cast<int>(kNoValueFloat) : static_cast<int>(value);
}

/// The copy's contributing runoff (ft3) of one area from its "d:e|d:e" index text.
double ContributingRunoff(CSubObj* copy, const std::string& indices) {
    // Each entry names a design d and an area e in it, and the runoffs to the next area are
    // summed. With "-1:2|0:3" the sum takes area 2 of the copy itself plus area 3 of the design
    // embedded in the copy's layer input 0.
    double sum = 0;
    size_t start = 0;
    // The last entry has no bar, so its end is clamped to the text size and the next start lies
    // one past it, which ends the loop. For "0:1|2:3", 7 characters long, start goes 0, 4, 8. An
    // empty text makes one pass, whose entry has no colon and is skipped.
    while (start <= indices.size()) {
        const size_t bar = std::min(indices.find('|', start), indices.size());
        const std::string entry = indices.substr(start, bar - start);
        start = bar + 1;
        const size_t colon = entry.find(':');
        if (colon == std::string::npos) continue;
        const int d = IndexNumber(entry.substr(0, colon)), e = IndexNumber(entry.substr(colon + 1));
        if (e < 0) continue;
        CSubObj* holder = copy;
        // -1 stands for the copy itself. From 0 up, d picks a layer input, whose embedded design
        // then holds the area; an input that is not found leaves no holder, and the entry adds 0.
        if (d != -1) {
            CAttr* inputs = d >= 0 ? GetParamEx("ZT_INFIL_PRACT_LAYER_INPUTS_OBJ_PTR", copy, GA_CREATE | GA_BOUND) : nullptr;
            CSubObj* input = ObjectAt(inputs, d);
            holder = input ? ObjectAt(GetParamEx("ZT_INFIL_PRACT_NEW_EMBED_INTERNAL_DESIGN_OBJ_PTR", input, GA_CREATE | GA_BOUND), 0)
                           : nullptr;
        }
        sum += CopyValue(holder, "ZT_INFIL_AREA_SURFACE_RUNOFF_TO_NEXT", e, "U_FT3");
    }
    return sum;
}

double Read(CSubObj* object, const char* name, int index, const char* unit) {
    return object ? ValueOr(GetParam(name, object), index, unit, 0) : 0;
}

}  // namespace

// Adds to the caller's sums without clearing them, so they must start at 0; the recursion relies
// on this to gather all levels into one pair. Areas of 1000 ft2 at 80 and 3000 ft2 at 60 give 4000
// and 260000, a weighted number of 65. The depth bound ends the descent if designs embed each
// other in a circle.
void ZtSumAreaWeightedCN(CSubObj* design, double& areaSum, double& cnAreaSum, int depth) {
    if (!design || depth > kZtOwnerChainBound) return;
    CAttr* areas = GetParam("ZT_INFIL_AREA_AREA", design);
    CAttr* elements = GetParam("ZT_INFIL_TABLE_ELEMENT_OBJ_PTR", design);
    CAttr* inputs = GetParam("ZT_INFIL_PRACT_LAYER_INPUTS_OBJ_PTR", design);
    for (int i = 0, n = areas ? areas->GetCount() : 0; i < n; ++i) {
        const double area = ValueOr(areas, i, "U_FT2", 0);
        if (area <= kZeroBelow) continue;
        CSubObj* element = ObjectAt(elements, i);
        if (!element) continue;
        // An include row stands for a whole embedded design: that design's own areas are added at
        // their own sizes, in place of the row's area.
        if (TextAt(GetParam("ZT_RRAT_ELEM_UNIT_TYPE", element), 0) == "ZT_INFIL_PRACT_UNIT_TYPE_INCLUDE") {
            CSubObj* input = ObjectAt(inputs, i);
            CSubObj* embedded = input ? ZtGetEmbeddedDesign(input) : nullptr;
            if (embedded && embedded->IsAlive() && CSubObj::IsType(embedded, kZtDesignType))
                ZtSumAreaWeightedCN(embedded, areaSum, cnAreaSum, depth + 1);
            // The row is finished even when no live embedded design was found, so an include
            // element's own curve number is never counted.
            continue;
        }
        const double cn = ValueOr(GetParam("ZT_RRAT_ELEM_CN_VAL", element), 0, nullptr, 0);
        // An element without a curve number stays out of both sums; counting its area alone would
        // pull the average down.
        if (cn <= kZeroBelow) continue;
        areaSum += area;
        cnAreaSum += cn * area;
    }
}

int FnElementDesignStormCN(CAttr*, CSubObj* design) {
    CAttr* out[kOutputCount];
    for (int o = 0; o < kOutputCount; ++o) out[o] = SizedOutput(kOutputs[o], design);
    if (!design) return 0;
    CAttr* stormDepths = GetParam("ZT_INFIL_DESIGN_STORM_DEPTH", design);
    const std::vector<double> depths = [&] {
        std::vector<double> values;
        for (int k = 0, m = stormDepths ? stormDepths->GetCount() : 0; k < m; ++k)
            values.push_back(ValueOr(stormDepths, k, "U_INCH", 0));
        return values;
    }();
    int result = 0;
    // Only a single depth of 0 counts as having no storm. A list such as 0 and 2 goes on, and its
    // zero entry is handled storm by storm further down.
    if (ZtDesignRole(design) == ZtRole::SiteLimitations || (depths.size() == 1 && depths[0] == 0)) {
        for (int o = 0; o < kContribCn; ++o) result |= WriteEvery(out[o], kNoValueFloat, nullptr);
        return result;
    }
    // Only the design that is its own site design is computed; for any other one the function
    // returns with nothing written.
    if (ZtFindSiteDesign(design) != design) return 0;

    CAttr* units = GetParam("ZT_INFIL_AREA_PRACT_UNIT_TYPE", design);
    const int n = units ? units->GetCount() : 0;
    CAttr* indexTexts = GetParam("ZT_INFIL_AREA_CONTRIB_ELEM_DESIGN_INDICES", design);
    std::vector<double> runoff(static_cast<size_t>(n)), cn(static_cast<size_t>(n)), area(static_cast<size_t>(n));
    // These are the figures of the real design, against which the surface-only copy is compared
    // below. An area's runoff is what it passes on plus what it discharges directly.
    for (int i = 0; i < n; ++i) {
        runoff[static_cast<size_t>(i)] = Read(design, "ZT_INFIL_AREA_SURFACE_RUNOFF_TO_NEXT", i, "U_FT3") +
                                         Read(design, "ZT_INFIL_AREA_DIRECT_DISCHARGE", i, "U_FT3");
        cn[static_cast<size_t>(i)] = Read(design, "ZT_INFIL_AREA_CONTRIBUTING_CN", i, nullptr);
        area[static_cast<size_t>(i)] = Read(design, "ZT_INFIL_AREA_CONTRIBUTING_AREA", i, "U_FT2");
    }
    const double netRunoff = Read(design, "ZT_INFIL_NET_RUNOFF_VOL", 0, "U_FT3");
    Read(design, "ZT_INFIL_DESIGN_TOTAL_AREA", 0, "U_FT2");

    double areaSum = 0, cnAreaSum = 0;
    ZtSumAreaWeightedCN(design, areaSum, cnAreaSum);
    CFiniteGuard guard;
    result |= WriteValues(out[kWeightedCn], {areaSum > kZeroBelow ? guard(cnAreaSum / areaSum) : kNoValueFloat}, nullptr);

    CSubObj* controls = ObjectAt(GetParam("ZT_INFIL_CNTRL_OBJ_PTR", design), 0);
    // Without a controls object the choice falls back to the 0.2 ratio.
    const std::string lambda =
        controls ? ZtChoiceAt("ZT_INFIL_CNTRL_DESIGN_STORM_LAMBDA", controls, 0) : std::string("ZT_INFIL_DESIGN_STORM_LAMBDA_2");
    for (const char* name : {"ZT_INFIL_CNTRL_MAX_RETENTION_TIME", "ZT_INFIL_CNTRL_MAX_VEG_RETENTION_TIME", "ZT_INFIL_CNTRL_TIME_INC"})
        Read(controls, name, 0, "U_HOURS");

    // The surface-only copy, computed in place and deleted on every way out.
    std::vector<double> added(static_cast<size_t>(n), 0.0);
    // These stay 0 when no copy could be made, so the results then show no extra retention instead
    // of failing.
    double addedNet = 0;
    {
        // The inner block ends before the outputs are written, so the copies are already deleted
        // by then.
        CopyDeleter copies(design);
        const std::string name = ZtNextFreeCopyName(design, "zt-rrat-runs\\tempCloneDesign");
        CFileObj* copy = name.empty() ? nullptr : CSubObj::CloneAs(design, name, kCloneFlags);
        if (copy) {
            // The name is recorded before any work on the copy, so that a later early exit would
            // still delete it.
            copies.names.push_back(name);
            CSubObj* site = ZtFindSiteObj(design);
            const std::string siteName = site ? CSubObj::GetFilename(site) : std::string();
            // The copy is pointed at the same site object by file name, before it is prepared and
            // any value is computed from it.
            if (site && siteName.find("ENTRY_NONE") == std::string::npos) {
                if (CAttr* sitePtr = GetParamEx("ZT_INFIL_SITE_OBJ_PTR", copy, kFindOrCreate)) {
                    sitePtr->StoreStr(siteName.c_str(), 0);
                    sitePtr->AddParamsDepFnsToList(TRIGGER_CHANGE, 0);
                }
            }
            ZtPrepareCloneDesign("ZT_DESIGN_INIT_TYPE_SURFACE", copy, CSubObj::GetFilename(design), copies.names);
            for (int i = 0; i < n; ++i) {
                const double contributing = ContributingRunoff(copy, TextAt(indexTexts, i));
                // The extra retention is the runoff the surface-only copy yields beyond the real
                // design: 500 ft3 against 320 ft3 gives 180 ft3. Where the real design yields
                // more, the result is held at 0.
                added[static_cast<size_t>(i)] = std::max(0.0, contributing - runoff[static_cast<size_t>(i)]);
            }
            // The net figure compares the two designs' net runoff directly, so it need not equal
            // the sum of the areas' values.
            addedNet = std::max(0.0, CopyValue(copy, "ZT_INFIL_NET_RUNOFF_VOL", 0, "U_FT3") - netRunoff);
        }
    }
    result |= WriteValues(out[kAreaAddRet], added, "U_FT3");
    result |= WriteValues(out[kAddRetention], {addedNet}, "U_FT3");

    const double ratio = lambda == "ZT_INFIL_DESIGN_STORM_LAMBDA_05" ? 0.05 : 0.2;
    const int m = static_cast<int>(depths.size());
    for (int i = 0; i < n; ++i) {
        const double a = area[static_cast<size_t>(i)], c = cn[static_cast<size_t>(i)];
        const bool usable = a > kZeroBelow && c > kZeroBelow;
        // Spreads the retained ft3 over the contributing ft2 and turns feet into inches, to match
        // the storm depths: 500 ft3 over 6000 ft2 is 1 inch.
        const double retainedDepth = usable ? added[static_cast<size_t>(i)] * 12 / a : kNoValueFloat;
        std::vector<double> stormColumn(static_cast<size_t>(m)), unadj(static_cast<size_t>(m), kNoValueFloat),
            adj(static_cast<size_t>(m), kNoValueFloat), adjCn(static_cast<size_t>(m), kNoValueFloat);
        for (int k = 0; k < m; ++k) {
            const double p = depths[static_cast<size_t>(k)];
            // The depth is stored before the checks, so every storm shows its depth even where the
            // area or curve number is unusable and the other three columns keep the no value.
            stormColumn[static_cast<size_t>(k)] = p;
            if (!(p > kZeroBelow) || !usable) continue;
            const double q = ZtCurveNumberRunoff(p, c, ratio);
            // A design retains at most the runoff there is.
            const double qa = std::max(0.0, q - retainedDepth);
            // Depths in inches become volumes over the contributing area. With q at 2 inches, 0.5
            // inch retained and 6000 ft2, the unadjusted volume is 1000 ft3 and the adjusted one
            // 750 ft3.
            unadj[static_cast<size_t>(k)] = guard(q * a / 12);
            adj[static_cast<size_t>(k)] = guard(qa * a / 12);
            // The adjusted number is derived back from the storm depth and the reduced runoff
            // depth, not from the volumes.
            adjCn[static_cast<size_t>(k)] = guard(ZtRunoffCurveNumber(p, qa));
        }
        // Writes one area's storm values as column i, so each output holds a column per area and a
        // row per storm. An output that was not found is skipped and adds nothing to the result.
        const auto put = [&](CAttr* attr, const std::vector<double>& values, const char* unit) {
            if (!attr) return 0;
            CBulkWrite write(attr, unit);
            write.Column(i, values);
            return write.Done();
        };
        result |= put(out[kStormDepth], stormColumn, "U_INCH");
        result |= put(out[kUnadjRunoff], unadj, "U_FT3");
        result |= put(out[kAdjRunoff], adj, "U_FT3");
        result |= put(out[kAdjCn], adjCn, nullptr);
    }
    return result;
}

ORVIX_REGISTER_FN(FnElementDesignStormCN);
