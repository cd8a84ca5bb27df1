// The ratings of a design against its targets, the warning text of each area, the completion
// flags of the design's checklists and the swatches of the five ratings. The science keeps the
// colours only; the desktop program draws them.
#include "science/stormwater/zt_ratings.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn_registry.h"
#include "framework/catalog/bool_attr.h"
#include "framework/catalog/param_access.h"
#include "framework/catalog/swatch.h"
#include "framework/core/sub_obj.h"
#include "framework/util/text_helpers.h"
#include "science/common/outputs.h"
#include "science/common/values.h"
#include "science/stormwater/zt_area_props.h"
#include "science/stormwater/zt_objects.h"

namespace {

// Rates the results of a design against green and yellow targets, and stores each rating as a word
// and a coloured swatch, with a warning text per area and four completion flags. FnZTInfilGraphics
// drives the rest: it fetches its outputs, blanks the ratings of a site-limitations design and
// stops, or else gathers the checklist and area conditions and then rates the figures. The rating
// word links the helpers: the rate functions produce it, Severity ranks it to find the worst, and
// ZtRatingColour turns it into a colour.
constexpr const char* kGreen = "GREEN";
constexpr const char* kYellow = "YELLOW";
constexpr const char* kRed = "RED";
constexpr const char* kGrey = "BACKGROUND_GREY";
constexpr const char* kDone = "ZT_CHECK_DONE_YES";

/// The five ratings, word and swatch, in the order they are painted.
enum Rating { kOverall, kRetention, kTss, kCapture, kOther, kRatings };
// Indexed by Rating, so the rows must keep the order of the enum.
constexpr std::array<std::array<const char*, 2>, kRatings> kRatingOutputs = {{
    {"ZT_INFIL_ACCEPTABLE_OVERALL_WORD", "ZT_INFIL_ACCEPTABLE_OVERALL_GRAPHIC"},
    {"ZT_INFIL_ACCEPTABLE_RETENTION_WORD", "ZT_INFIL_ACCEPTABLE_RETENTION_GRAPHIC"},
    {"ZT_INFIL_ACCEPTABLE_TSS_REMOVAL_WORD", "ZT_INFIL_ACCEPTABLE_TSS_REMOVAL_GRAPHIC"},
    {"ZT_INFIL_ACCEPTABLE_CAPTURE_WORD", "ZT_INFIL_ACCEPTABLE_CAPTURE_GRAPHIC"},
    {"ZT_INFIL_ACCEPTABLE_OTHER_WORD", "ZT_INFIL_ACCEPTABLE_OTHER_GRAPHIC"},
}};
// FnZTInfilGraphics addresses these by position: 0 and 1 for the design's own checks, 2 and 3 for
// the general checklist.
constexpr std::array<const char*, 4> kFlags = {"ZT_INFIL_CHECK_DESIGN_DONE", "ZT_INFIL_CHECK_REVIEW_DONE",
                                               "ZT_INFIL_CHECK_GENERAL_DESIGN_DONE",
                                               "ZT_INFIL_CHECK_GENERAL_REVIEW_DONE"};
constexpr const char* kWarning = "ZT_INFIL_AREA_INFIL_OVERALL_WARNING";

/// The value in every entry of a boolean output.
int StoreFlag(CAttr* out, int value) {
    int result = 0;
    for (int i = 0, n = out ? out->GetCount() : 0; i < n; ++i) result |= ZtStoreFlagAt(out, value, i);
    return result;
}

// The tolerance scales with the value, not the target. A value of 0.99995 against a target of 1
// differs by 0.00005, inside its tolerance of about 0.0001, and passes; a value of 0 matches only
// a target of 0.
bool Within(double value, double target) { return std::fabs(value - target) <= 0.0001 * std::fabs(value); }

// Ranks the words so that the largest number is the worst rating; a word other than red or yellow
// counts as 0.
int Severity(const std::string& word) { return word == kRed ? 2 : word == kYellow ? 1 : 0; }

// A missing figure reads as 0. When both a value and its green target are missing, Within(0, 0)
// holds and the rating is green.
double One(const char* name, CSubObj* design, const char* unit) { return ValueOr(GetParam(name, design), 0, unit, 0); }

/// Whether each of the first m entries of a checklist's done column reads done.
bool AllDone(CAttr* column, int m) {
    // With m at 0 the loop does not run and the list counts as done.
    for (int k = 0; k < m; ++k)
        if (TextAt(column, k) != kDone) return false;
    return true;
}

}  // namespace

uint32_t ZtRatingColour(const std::string& word) {
    if (word == kRed) return RgbColour(255, 0, 0);
    if (word == kGreen) return RgbColour(41, 156, 57);
    if (word == kYellow) return RgbColour(255, 255, 16);
    return RgbColour(192, 192, 192);
}

// The yellow target is tried only after green has failed, so green is expected to be the higher
// one. With targets 0.9 and 0.5, a value of 0.8 gives YELLOW and 0.4 gives RED.
std::string ZtRateAtLeast(double value, double green, double yellow) {
    if (value > green || Within(value, green)) return kGreen;
    if (value > yellow || Within(value, yellow)) return kYellow;
    return kRed;
}

std::string ZtRateAtMost(double value, double green, double yellow) {
    if (value < green || Within(value, green)) return kGreen;
    if (value < yellow || Within(value, yellow)) return kYellow;
    return kRed;
}

int ZtPaintRatingGraphic(const std::string& word, CAttr* bitmap) {
    // A null pointer or an attribute of another class gives null here, and nothing is painted.
    auto* graphic = dynamic_cast<CBitAttr*>(bitmap);
    if (!graphic) return 0;
    const int changed = graphic->SetSwatch(PlainSwatch(ZtRatingColour(word), RgbColour(255, 127, 0)));
    graphic->SetCurrent(1);
    // Inside a run this marks no file modified: the swatch is drawn again, never saved.
    graphic->Changed(CHANGED_VALUE);
    return changed;
}

int FnZTInfilGraphics(CAttr*, CSubObj* design) {
    std::array<CAttr*, kRatings> words{}, graphics{};
    for (int r = 0; r < kRatings; ++r) {
        // The outputs are fetched ahead of both early returns, so each path through the function
        // has asked for them.
        words[r] = SizedOutput(kRatingOutputs[r][0], design);
        graphics[r] = SizedOutput(kRatingOutputs[r][1], design);
    }
    std::array<CAttr*, kFlags.size()> flags{};
    for (size_t f = 0; f < kFlags.size(); ++f) flags[f] = SizedOutput(kFlags[f], design);
    CAttr* warnings = SizedOutput(kWarning, design);
    if (!design) return -1;
    int result = 0;
    // Such a design is not rated: the words are emptied, the swatches turn grey and the flags get
    // no value instead of 0, which would read as unfinished.
    if (ZtFindSiteObj(design) && ZtDesignRole(design) == ZtRole::SiteLimitations) {
        for (int r = 0; r < kRatings; ++r) {
            for (int i = 0, n = words[r] ? words[r]->GetCount() : 0; i < n; ++i) result |= ZtStoreTextAt(words[r], "", i);
            result |= ZtPaintRatingGraphic(kGrey, graphics[r]);
        }
        for (CAttr* flag : flags) result |= StoreFlag(flag, kNoValueInt);
        return result;
    }
    GetParam("ZT_INFIL_DESIGN_TOTAL_AREA", design);
    GetParam("ZT_INFIL_AREA_AREA", design);
    CAttr* practices = GetParam("ZT_INFIL_AREA_PRACT_OBJ_PTR", design);
    // The practice column sets the number of areas for the loop below.
    const int n = practices ? practices->GetCount() : 0;
    // A missing entry counts as acceptable; only a stored 0 turns the other rating red.
    const bool hydroOk = IntAt(GetParam("ZT_INFIL_OTHER_HYDRO_OK", design), 0, 1) != 0;

    // Both start as done, so a design without a general checklist, or with a blank one, is not
    // held back by it.
    bool generalDesign = true, generalReview = true;
    CSubObj* general = ZtFirstEntryObj(GetParam("ZT_GENERAL_CHECK_OBJ_PTR", design));
    if (general) {
        CAttr* items = GetParam("ZT_GENERAL_CHECK_NUM_ITEMS", general);
        const int m = items ? items->GetCount() : 0;
        // A single item without a description is an empty list, not an unfinished task.
        const bool noItems = m == 1 && TextAt(GetParam("ZT_GENERAL_CHECK_ITEM_DESC", general), 0).empty();
        if (!noItems) {
            generalDesign = AllDone(GetParam("ZT_GENERAL_CHECK_DESIGN_CHECK_DONE", general), m);
            generalReview = AllDone(GetParam("ZT_GENERAL_CHECK_REVIEW_CHECK_DONE", general), m);
        }
    }
    result |= StoreFlag(flags[2], generalDesign ? 1 : 0) | StoreFlag(flags[3], generalReview ? 1 : 0);

    CAttr* designDone = GetParam("ZT_INFIL_TABLE_ELEM_CHECK_DESIGN_DONE", design);
    CAttr* reviewDone = GetParam("ZT_INFIL_TABLE_ELEM_CHECK_REVIEW_DONE", design);
    CAttr* timeWarnings = GetParam("ZT_INFIL_AREA_INFIL_TIME_WARNING", design);
    CAttr* notAllowed = GetParam("ZT_INFIL_AREA_INFIL_NOT_ALLOWED_WARNING", design);
    CAttr* hotspots = GetParam("ZT_INFIL_AREA_ACCEPTABLE_HOTSPOT", design);
    bool designUndone = false, reviewUndone = false, notAllowedMark = false, hotspotMark = false;
    for (int i = 0; i < n; ++i) {
        // The fallback of 1 treats a missing flag as done; only a stored 0 marks the area as
        // unfinished.
        designUndone |= IntAt(designDone, i, 1) == 0;
        reviewUndone |= IntAt(reviewDone, i, 1) == 0;
        std::string text;
        // The order of this list is the order in the joined text: pieces A and B become "A + B",
        // and empty ones leave no separator behind.
        for (CAttr* part : {timeWarnings, notAllowed, hotspots}) {
            const std::string piece = TextAt(part, i);
            if (piece.empty()) continue;
            // A time warning appears in the text only, while the other two kinds also set a mark
            // that turns the other rating red.
            notAllowedMark |= part == notAllowed;
            hotspotMark |= part == hotspots;
            text += text.empty() ? piece : " + " + piece;
        }
        // Stored even when empty, so a warning from an earlier run disappears once its cause is
        // gone.
        result |= ZtStoreTextAt(warnings, text, i);
    }

    std::array<std::string, kRatings> rated;
    rated[kRetention] = ZtRateAtLeast(One("ZT_INFIL_NET_INFIL_DEPTH", design, "U_INCH"),
                                      One("ZT_DESIGN_TARGET_RETENTION_DEPTH_FOR_GREEN", design, "U_INCH"),
                                      One("ZT_DESIGN_TARGET_RETENTION_DEPTH_FOR_YELLOW", design, "U_INCH"));
    const std::string tss = ZtRateAtLeast(One("ZT_INFIL_PORTION_FIRST_FLUSH_RETAINED", design, "U_FRACTION"),
                                          One("ZT_DESIGN_TARGET_TSS_REMOVAL_FOR_GREEN", design, "U_FRACTION"),
                                          One("ZT_DESIGN_TARGET_TSS_REMOVAL_FOR_YELLOW", design, "U_FRACTION"));
    const std::string left = ZtRateAtMost(One("ZT_INFIL_NET_FIRST_FLUSH_RUNOFF_DEPTH", design, "U_INCH"),
                                          One("ZT_DESIGN_MAX_FIRST_FLUSH_DEPTH_FOR_GREEN", design, "U_INCH"),
                                          One("ZT_DESIGN_MAX_FIRST_FLUSH_DEPTH_FOR_YELLOW", design, "U_INCH"));
    rated[kCapture] = ZtRateAtLeast(One("ZT_INFIL_PORTION_FIRST_FLUSH_REMOVE_BY_REDUCTION", design, "U_FRACTION"),
                                    One("ZT_DESIGN_TARGET_CAPTURE_FOR_GREEN", design, "U_FRACTION"),
                                    One("ZT_DESIGN_TARGET_CAPTURE_FOR_YELLOW", design, "U_FRACTION"));
    // The TSS rating is the worse of two tests, the portion retained and the runoff left over:
    // GREEN and YELLOW give YELLOW.
    rated[kTss] = Severity(left) > Severity(tss) ? left : tss;
    // This rating has no yellow; one failed condition in one area is enough for red.
    rated[kOther] = notAllowedMark || hotspotMark || !hydroOk || designUndone || reviewUndone ? kRed : kGreen;
    // The overall rating is the worst single one, not an average: one YELLOW among GREEN ratings
    // gives a worst of 1 and so YELLOW.
    const int worst = std::max({Severity(rated[kRetention]), Severity(tss), Severity(rated[kCapture]),
                                Severity(rated[kOther]), Severity(left)});
    rated[kOverall] = worst == 2 ? kRed : worst == 1 ? kYellow : kGreen;

    for (int r = 0; r < kRatings; ++r) {
        result |= ZtPaintRatingGraphic(rated[r], graphics[r]);
        result |= ZtStoreTextAt(words[r], rated[r], 0);
    }
    return result | StoreFlag(flags[0], designUndone ? 0 : 1) | StoreFlag(flags[1], reviewUndone ? 0 : 1);
}

ORVIX_REGISTER_FN(FnZTInfilGraphics);
