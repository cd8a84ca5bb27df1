// The controls of a site's designs: the site's control copied into the site-limitations design
// and into the main designs' entries, each design's control pointer by its role; the depth of
// first flush the site's ground captures in full and the adjustment fraction of the targets;
// and the site's summary of its main designs.
#include "science/stormwater/zt_site_controls.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn_registry.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/text_helpers.h"
#include "science/common/constants.h"
#include "science/common/day_columns.h"
#include "science/common/outputs.h"
#include "science/common/values.h"
#include "science/stormwater/zt_area_props.h"
#include "science/stormwater/zt_failures.h"
#include "science/stormwater/zt_objects.h"

namespace {

// Decides which control each design of a site works with, then computes how far the site's
// limitations soften the targets. The control's name travels from the site to the list of entries,
// from an entry to its main design, and from a main design to the designs embedded in it; the
// site-limitations design takes it from the site directly. A marker on the site tells the main
// designs whose entry to take again: one index, or kZtSiteControlChanged for all of them. The
// limitations design's capture depth feeds the site's adjustment fraction, and the summary copies
// main-design results into site columns, one row per design.
constexpr const char* kSiteControl = "ZT_SITE_CNTRL_OBJ_PTR";
constexpr const char* kEntries = "ZT_SITE_MAIN_DESIGN_CNTRL_OBJ_PTR";
constexpr const char* kMainDesigns = "ZT_SITE_MAIN_DESIGN_OBJ_PTR";
constexpr const char* kMarker = "ZT_SITE_CHANGED_DESIGN_INDEX";
constexpr const char* kLimitationsPtr = "ZT_SITE_LIMITATIONS_DESIGN_OBJ_PTR";
constexpr const char* kDesignControl = "ZT_INFIL_CNTRL_OBJ_PTR";
constexpr const char* kMaxCapture = "ZT_LIMITATIONS_DESIGN_MAX_FULL_CAPTURE_DEPTH";

constexpr int kFindOrCreate = GA_CREATE | GA_BOUND;

/// A parameter written outside the running function's outputs, found or created.
CAttr* Written(CSubObj* object, const char* name) { return object ? object->GetAttr(name, kFindOrCreate) : nullptr; }

/// Stores a text at an index and, outside the attribute's own function, tells its readers.
int PutText(CAttr* attr, const std::string& text, int index, bool announce) {
    // A store that returns 0 wakes no reader, so writing text that the store reports as no change
    // does not set off another round of calculation.
    const int result = ZtStoreTextAt(attr, text, index);
    if (announce && result) AnnounceChange(attr);
    return result;
}

/// Sets the marker of the changed main design and queues its readers, changed or not: every
/// main design checks its entry again.
void SetMarker(CSubObj* site, int value) {
    CAttr* marker = Written(site, kMarker);
    if (!marker) return;
    marker->SetFloat(value, 0, 0, kVariantInterval, nullptr);
    // The announcement does not depend on a difference: after two edits in a row to entry 2 the
    // marker is 2 both times, and the second edit would otherwise go unnoticed.
    AnnounceChange(marker);
}

// Matches parts of the text, but only in the spellings listed: "default", "DEFAULT" and "NONE". An
// empty text, "Default" or "none" does not match, so such an entry counts as chosen.
bool NamesDefaultOrNone(const std::string& text) {
    return text.find("default") != std::string::npos || text.find("DEFAULT") != std::string::npos ||
           text.find("NONE") != std::string::npos;
}

/// The index of the design among the site's main designs; its index in its owner when none is.
int MainDesignIndex(CSubObj* site, CSubObj* design) {
    // Designs are compared by object, not by name, and the first match wins when one is listed
    // twice.
    CAttr* designs = GetParam(kMainDesigns, site);
    for (int i = 0, n = designs ? designs->GetCount() : 0; i < n; ++i)
        if (designs->GetLoadedObj(i) == design) return i;
    return CSubObj::IndexInOwner(design);
}

// Makes the control read-only before storing it, because it is derived here and not picked by the
// user. No announcement is made, since the attribute is the running function's own output.
int StoreControl(CAttr* out, const std::string& text) {
    if (!out) return 0;
    out->SetEditable(false);
    return PutText(out, text, 0, false);
}

/// The cap of an area's infiltration depth by its special condition (in).
double CaptureCap(const std::string& special, double storm) {
    // With a storm of 1.2 in the cap is 0 for the first text, 1.2 in for the next two and 36 in
    // for anything else, an empty text included.
    if (special == "ZT_INFIL_AREA_PRACT_UNIT_SPECIAL_CONT_SOIL_WO_INFIL") return 0;
    if (special == "ZT_INFIL_AREA_PRACT_UNIT_SPECIAL_KARST" || special == "ZT_INFIL_AREA_PRACT_UNIT_SPECIAL_CONT_SOIL_W_INFIL")
        return storm;
    return 30 * storm;
}

// Tells a real number from the no value, which must be kept out of the sums below.
bool Plain(double value) { return value != kNoValueFloat; }

/// The site summary's outputs: four flags from the words, four numbers and the score.
constexpr std::array<std::array<const char*, 2>, 4> kSummaryFlags = {{
    {"ZT_SITE_DESIGN_ACCEPTABLE_OVERALL", "ZT_INFIL_ACCEPTABLE_OVERALL_WORD"},
    {"ZT_SITE_DESIGN_ACCEPTABLE_RETENTION", "ZT_INFIL_ACCEPTABLE_RETENTION_WORD"},
    {"ZT_SITE_DESIGN_ACCEPTABLE_TSS_REMOVAL", "ZT_INFIL_ACCEPTABLE_TSS_REMOVAL_WORD"},
    {"ZT_SITE_DESIGN_ACCEPTABLE_CAPTURE", "ZT_INFIL_ACCEPTABLE_CAPTURE_WORD"},
}};
// Pairs a site column with the main-design parameter it is copied from. The position in the table
// also links the output and its collected values in FnZTSiteDesignResults.
struct SummaryNumber {
    const char* output;
    const char* source;
    // Used both to read the source and to write the column, so the two sides agree.
    const char* unit;
};
constexpr std::array<SummaryNumber, 4> kSummaryNumbers = {{
    {"ZT_SITE_DESIGN_ACTIVE_TREATMENT_RATIO", "ZT_INFIL_ACTIVE_TREATMENT_RATIO", "U_NONE"},
    {"ZT_SITE_DESIGN_ACTON_VOL_CAPTURE", "ZT_INFIL_PORTION_FIRST_FLUSH_REMOVE_BY_REDUCTION", "U_PERCENT"},
    {"ZT_SITE_DESIGN_VOL_REDUCTION", "ZT_INFIL_NET_INFIL_DEPTH", "U_INCH"},
    {"ZT_SITE_DESIGN_POLLUTANT_REMOVED", "ZT_INFIL_PORTION_FIRST_FLUSH_RETAINED", "U_PERCENT"},
}};
constexpr const char* kScore = "ZT_SITE_DESIGN_COMPL_SCORE";

/// The compliance score of main design i: its objective results' portion score, or no value
/// when the site names no objective for it.
double ComplianceScore(CSubObj* site, CSubObj* design, int i) {
    const std::string objective = TextAt(GetParam("ZT_SITE_DESIGN_COMPL_OBJECTIVE_OBJ_PTR", site), i);
    if (objective.empty() || objective.find("NONE") != std::string::npos || objective.find("none") != std::string::npos)
        return kNoValueFloat;
    CSubObj* results = ZtFirstEntryObj(GetParam("ZT_DESIGN_OBJECTIVE_RESULTS_PTR", design));
    // A design that has an objective but no results object scores 0, which differs from the no
    // value given when there is no objective.
    return results ? ValueOr(GetParam("ZT_DESIGN_OBJECTIVE_PORTION_SCORE", results), 0, "U_PERCENT", 0) : 0.0;
}

}  // namespace

// Two parabolas meet at half the limit, where both give 0.5. With a limit of 2 and a first flush
// of 1 in, a depth of 0.5 in gives 0.5 x 0.5 x 0.5 = 0.125 and a depth of 1.5 in gives 1 - 0.125 =
// 0.875.
double ZtLimitationsAdjustFraction(double fullCaptureDepth, double firstFlushDepth, double ratioLimit) {
    if (firstFlushDepth <= kZeroBelow) return 1;
    const double r = fullCaptureDepth / firstFlushDepth;
    // For a depth of zero or more this also catches a limit of 0, so h below is above zero when it
    // divides.
    if (ratioLimit <= r) return 1;
    const double h = ratioLimit / 2;
    if (r < h) return 0.5 * (r / h) * (r / h);
    return 1 - 0.5 * ((ratioLimit - r) / h) * ((ratioLimit - r) / h);
}

void InterlockZTSiteControlObj(CAttr*, CSubObj* site) {
    CAttr* limitationsPtr = site ? site->GetAttr(kLimitationsPtr, GA_BOUND) : nullptr;
    CSubObj* limitations = limitationsPtr ? limitationsPtr->GetLoadedObj(0) : nullptr;
    if (!CSubObj::IsType(limitations, kZtDesignType)) return;
    // The limitations design's control is written from outside its own function, so its readers
    // have to be told here.
    PutText(Written(limitations, kDesignControl), TextAt(Written(site, kSiteControl), 0), 0, true);
}

void InterlockZTSiteDesignObj(CAttr* attr, CSubObj* site) {
    if (!attr || !site) return;
    // Only the main design at this index then takes its entry again in FnDesignLocationInputs; the
    // others keep their control unless it names NONE.
    SetMarker(site, attr->GetCurIndex(0));
}

// Refills the entries in one of two ways. When the site's control itself triggered the run, it
// replaces every entry, choices made per design included; otherwise it fills only those that name
// a default or none. With site control A, the entries NONE and B become A and A in the first case,
// A and B in the second.
int FnZTSiteDesignCntrlObjPtr(CAttr* trigger, CSubObj* site) {
    CAttr* out = SizedOutput(kEntries, site);
    if (!site || !out) return site ? 0 : -1;
    const std::string control = TextAt(GetParam(kSiteControl, site), 0);
    CAttr* designs = GetParam(kMainDesigns, site);
    if (trigger && trigger->GetName() == kSiteControl) {
        const int result = std::max(0, CAttr::SetAllStr(out, control.c_str(), kVariantInterval, ""));
        // Comes after the entries are rewritten, so that the main designs it wakes find the new
        // control there.
        SetMarker(site, kZtSiteControlChanged);
        return result;
    }
    int result = 0;
    // The smaller of the two counts bounds the loop, as the entries and the designs may differ in
    // number.
    for (int i = 0, n = designs ? std::min(designs->GetCount(), out->GetCount()) : 0; i < n; ++i)
        if (NamesDefaultOrNone(out->GetStr(i))) result |= PutText(out, control, i, false);
    return result;
}

// Gives a design its control according to its role. Derived controls are stored read-only, while a
// design outside the three site roles keeps its own and stays editable.
int FnDesignLocationInputs(CAttr*, CSubObj* design) {
    CAttr* out = SizedOutput(kDesignControl, design);
    if (!design || !out) return design ? 0 : -1;
    GetParam("ZT_DESIGN_CHANGED_EMBEDDED", design);
    CSubObj* site = ZtFindSiteObj(design);
    switch (ZtDesignRole(design)) {
        case ZtRole::SiteLimitations:
            return StoreControl(out, site ? TextAt(GetParam(kSiteControl, site), 0) : std::string());
        case ZtRole::Embedded: {
            CSubObj* main = ZtFindSiteDesign(design);
            // An embedded design follows its main design, whose control may differ from the
            // site's. A design that turns out to be its own main design would read the very output
            // being computed, hence the -1.
            if (!main || main == design) return -1;
            return StoreControl(out, TextAt(GetParam(kDesignControl, main), 0));
        }
        case ZtRole::Main: {
            if (!site) return 0;
            const int i = MainDesignIndex(site, design);
            const std::string current = out->GetStr(0);
            // A marker that cannot be read counts as 0, which matches main design 0.
            const int marker = WholeOr(GetParam(kMarker, site), 0, nullptr, 0);
            CAttr* entries = GetParam(kEntries, site);
            out->SetEditable(false);
            // Keeps the present control unless it names NONE, the site's control changed, or the
            // marker is this design's index. With marker 2, design 2 goes on to its entry and
            // design 0 with a real control stops here. The test for zero or more keeps a negative
            // index from matching a negative marker.
            if (current.find("NONE") == std::string::npos && marker != kZtSiteControlChanged && !(marker >= 0 && marker == i))
                return 0;
            CSubObj* control = ZtStoredEntryObj(entries, i, kZtControlType);
            // The file name of a stored control object is preferred; without such an object the
            // entry's text is copied as it is.
            return StoreControl(out, control ? CSubObj::GetFilename(control) : TextAt(entries, i));
        }
        default:
            // A design file, whatever site it names: the user's choice stands.
            out->SetEditable(true);
            return 0;
    }
}

// Averages the capped infiltration depth over the areas, weighted by size. With a 1 in storm, 100
// ft2 at 2 in under the general cap and 300 ft2 at 3 in capped to the storm give (200 + 300) / 400
// = 1.25 in.
int FnZTLimitationsDesign(CAttr*, CSubObj* design) {
    CAttr* out = SizedOutput(kMaxCapture, design);
    if (!design) return -1;
    // Negative results are raised to 0 before they are combined, because -1 joined by OR with
    // another result stays -1.
    if (ZtDesignRole(design) != ZtRole::SiteLimitations) return std::max(0, WriteEvery(out, 0, "U_INCH"));
    int result = PutText(Written(design, "ZT_DESIGN_INIT_TYPE"), "ZT_DESIGN_INIT_TYPE_LIMITATIONS", 0, true);
    CSubObj* site = ZtFindSiteObj(design);
    const double storm = site ? ValueOr(GetParam("ZT_SITE_STORM_DEPTH", site), 0, "U_INCH", 0) : 0.0;
    GetParam("ZT_INFIL_NET_RUNOFF_DEPTH", design);
    CAttr* sizes = GetParam("ZT_INFIL_AREA_AREA", design);
    CAttr* depths = GetParam("ZT_INFIL_AREA_INFIL_DEPTH", design);
    double captured = 0, total = 0;
    for (int i = 0, n = sizes ? sizes->GetCount() : 0; i < n; ++i) {
        const double size = ValueAt(sizes, i, "U_FT2", kNoValueFloat);
        if (!Plain(size)) continue;
        // Size is added before the depth is checked, so an area without a depth counts as
        // capturing nothing and lowers the average, while one without a size is left out entirely.
        total += size;
        const double depth = ValueAt(depths, i, "U_INCH", kNoValueFloat);
        if (Plain(depth)) captured += std::min(CaptureCap(ZtChoiceAt("ZT_INFIL_AREA_PRACT_UNIT_SPECIAL", design, i), storm), depth) * size;
    }
    const double depth = total > kZeroBelow ? captured / total : 0.0;
    return result | std::max(0, WriteEvery(out, depth, "U_INCH"));
}

int FnZTSiteLimitationsMaxCaptureDepth(CAttr*, CSubObj* site) {
    CAttr* depthOut = SizedOutput("ZT_SITE_LIMITATIONS_MAX_FULL_CAPTURE_DEPTH", site);
    CAttr* fractionOut = SizedOutput("ZT_SITE_LIMITATIONS_ADJUST_FRAC", site);
    if (!site) return -1;
    CAttr* limitationsPtr = GetParam(kLimitationsPtr, site);
    CSubObj* limitations = limitationsPtr ? limitationsPtr->GetLoadedObj(0) : nullptr;
    // Without a limitations design the depth is 0, and a control with a positive first flush and
    // limit then gives a fraction of 0.
    const double depth =
        CSubObj::IsType(limitations, kZtDesignType) ? ValueOr(GetParam(kMaxCapture, limitations), 0, "U_INCH", 0) : 0.0;
    // Stays 1, leaving the targets unreduced, when the site has no control object.
    double fraction = 1;
    CSubObj* control = ZtFirstEntryObj(GetParam(kSiteControl, site));
    if (CSubObj::IsType(control, kZtControlType)) {
        const double firstFlush = ValueOr(GetParam("ZT_INFIL_CNTRL_FIRST_FLUSH_DEPTH", control), 0, "U_INCH", 0);
        const double limit = ValueOr(GetParam("ZT_INFIL_CNTRL_LIMITATIONS_EFFECT_MAX_RATIO", control), 0, nullptr, 0);
        fraction = ZtLimitationsAdjustFraction(depth, firstFlush, limit);
    }
    return std::max(0, WriteEvery(depthOut, depth, "U_INCH")) | std::max(0, WriteEvery(fractionOut, fraction, "U_FRACTION"));
}

int FnZTSiteDesignResults(CAttr*, CSubObj* site) {
    std::array<CAttr*, kSummaryFlags.size()> flags{};
    for (size_t f = 0; f < flags.size(); ++f) flags[f] = SizedOutput(kSummaryFlags[f][0], site);
    std::array<CAttr*, kSummaryNumbers.size()> numbers{};
    for (size_t k = 0; k < numbers.size(); ++k) numbers[k] = SizedOutput(kSummaryNumbers[k].output, site);
    CAttr* score = SizedOutput(kScore, site);
    if (!site) return -1;
    CAttr* designs = GetParam(kMainDesigns, site);
    const int n = designs ? designs->GetCount() : 0;
    // With no main designs the function ends before any value is written.
    if (n < 1) return 0;
    std::array<std::vector<double>, kSummaryNumbers.size()> values;
    // Columns start as the no value, so a row whose design is not loaded shows no numbers,
    // although its flags are stored as 0.
    for (auto& column : values) column.assign(static_cast<size_t>(n), kNoValueFloat);
    std::vector<double> scores(static_cast<size_t>(n), kNoValueFloat);
    int result = 0;
    for (int i = 0; i < n; ++i) {
        CSubObj* design = designs->GetLoadedObj(i);
        const bool held = CSubObj::IsType(design, kZtDesignType);
        // The message counts rows from 1, the loop from 0.
        if (!held) ZtShowStateOnce("MB_ZT_SITE_DESIGN_ROW_EMPTY", site, i + 1);
        for (size_t f = 0; f < flags.size(); ++f) {
            const bool green = held && TextAt(GetParam(kSummaryFlags[f][1], design), 0) == "GREEN";
            result |= ZtStoreFlagAt(flags[f], green ? 1 : 0, i);
        }
        if (!held) continue;
        for (size_t k = 0; k < numbers.size(); ++k)
            values[k][i] = ValueOr(GetParam(kSummaryNumbers[k].source, design), 0, kSummaryNumbers[k].unit, 0);
        scores[i] = ComplianceScore(site, design, i);
    }
    // Numbers are written a whole column at a time once the rows are collected; the flags were
    // already stored row by row.
    for (size_t k = 0; k < numbers.size(); ++k)
        result |= numbers[k] ? std::max(0, WriteValues(numbers[k], values[k], kSummaryNumbers[k].unit)) : 0;
    return result | (score ? std::max(0, WriteValues(score, scores, "U_PERCENT")) : 0);
}

ORVIX_REGISTER_FN(InterlockZTSiteControlObj);
ORVIX_REGISTER_FN(InterlockZTSiteDesignObj);
ORVIX_REGISTER_FN(FnZTSiteDesignCntrlObjPtr);
ORVIX_REGISTER_FN(FnDesignLocationInputs);
ORVIX_REGISTER_FN(FnZTLimitationsDesign);
ORVIX_REGISTER_FN(FnZTSiteLimitationsMaxCaptureDepth);
ORVIX_REGISTER_FN(FnZTSiteDesignResults);
