// The slope approach and the input segments: the changes of approach allowed, the first
// approach recorded by the interlock and by the calculation, the segments a switch to by
// segment takes over from the pieces, and the check of an input number.
#include "science/slope/slope_approach.h"

#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn.h"
#include "framework/catalog/param_access.h"
#include "framework/core/engine.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"
#include "framework/util/titles.h"
#include "science/management/operation.h"
#include "science/common/slope_params.h"
#include "science/slope/segments.h"

namespace {

constexpr const char* kUnset = "SLOPE_APPROACH_UNSET";
constexpr const char* kPieceBased = "SLOPE_APPROACH_LINEAR_PIECE_BASED";
constexpr const char* kSegmentBased = "SLOPE_APPROACH_LINEAR_SEGMENT_BASED";
constexpr const char* kBySegment = "SLOPE_APPROACH_BY_SEGMENT";
constexpr const char* kByCell = "SLOPE_APPROACH_BY_CELL";
/// The state of an attribute whose values are current.
constexpr int kCurrent = 1;
/// The message-box type of a refused approach.
constexpr unsigned kRefusedApproachType = 22;

/// Whether a slope whose initial approach is initial may take the approach wanted.
bool ApproachAllowed(const std::string& initial, const std::string& wanted) {
    if (wanted == initial || initial == kUnset || wanted == kByCell) return true;
    return wanted == kBySegment && (initial == kPieceBased || initial == kSegmentBased);
}


/// Stores the initial approach of a slope that starts with the approach, as the program's own
/// value kept with the slope. A slope never starts by cells: its cells are built from its
/// pieces, so a first approach by cells records the piece-based one (recorded by cells, the
/// segment build would link none of its segments, whose inputs only a slope by segment gives).
int RecordInitial(CAttr* initial, std::string approach) {
    if (approach == kByCell) approach = kPieceBased;
    if (initial->SetStr(approach.c_str(), 0, 0, kVariantInterval, nullptr) <= 0) return 0;
    initial->SetCustom(true);
    return 1;
}

/// Whether a switch to the approach wanted hands the segments to the user while the build from
/// the pieces has still to make them: by segment, on a slope that started from its pieces (or
/// has not started and stores no segments of its own), whose segments are not current (a
/// stored slope reads them only once a run asks). Such a slope's first segments of the user's
/// are then its pieces', not the catalog's default segment.
bool TakesOverPendingSegments(CSubObj* slope, const std::string& initial, const std::string& wanted) {
    if (wanted != kBySegment || (initial != kPieceBased && initial != kUnset)) return false;
    CAttr* segments = slope->GetAttr("SEG_HORIZ", GA_FIND_ONLY | GA_QUIET);
    if (!segments) return true;
    if (initial == kUnset && segments->HasStoredData()) return false;
    return segments->GetState() != kCurrent;
}

}  // namespace

std::string InitialApproach(CSubObj* slope, CAttr** attr) {
    CAttr* initial = slope->GetAttr("SLOPE_APPROACH_INITIAL", GA_CREATE | GA_QUIET);
    if (attr) *attr = initial;
    return initial ? ChoiceOrDefault(initial) : std::string(kUnset);
}

int ValidateSlopeApproach(CAttr* attr, const char* text, int, int flags) {
    CSubObj* slope = attr ? attr->GetOwnerObj() : nullptr;
    const CFn* running = GetCurrentCalcFn();
    // What the program stores itself (no validation mode) and what a run started to build
    // without checks stores pass; the edit road's texts are checked.
    if (!slope || !text || flags == 0 || (running && running->IsPreliminary())) return 1;
    const std::string initial = InitialApproach(slope);
    if (ApproachAllowed(initial, text)) return 1;
    AppMessageBox("MB_BAD_SLOPE_APPROACH", initial.c_str(), text, 0, kRefusedApproachType);
    return 0;
}

bool IsPieceBasedForm(const std::string& approach, const std::string& initial) {
    return approach == kPieceBased || (approach == kByCell && initial == kPieceBased);
}

void InterlockSlopeApproach(CAttr* edited, CSubObj* owner) {
    CSubObj* slope = owner ? owner : edited ? edited->GetOwnerObj() : nullptr;
    if (!slope || edited->GetName() != "SLOPE_APPROACH") return;
    CAttr* initial = nullptr;
    const std::string first = InitialApproach(slope, &initial);
    if (TakesOverPendingSegments(slope, first, ChoiceOrDefault(edited))) SlopeBuildSegmentsFromLayers(slope);
    if (first != kUnset || !initial) return;
    if (RecordInitial(initial, edited->GetStr(0))) AnnounceChange(initial);
}

int FnSlopeApproachInitial(CAttr*, CSubObj* slope) {
    CAttr* initial = GetOutputParam("SLOPE_APPROACH_INITIAL");
    if (!initial) {
        AppMessageBox(kParamNotFoundMessage, "SLOPE_APPROACH_INITIAL");
        return 0;
    }
    if (!slope || ChoiceOrDefault(initial) != kUnset) return 0;
    return RecordInitial(initial, ChoiceOrDefault(GetParam("SLOPE_APPROACH", slope)));
}

int ValidateSegInputSegNum(CAttr* attr, const char* text, int index, int) {
    CSubObj* slope = attr ? attr->GetOwnerObj() : nullptr;
    if (!slope || !text) return 1;
    const double n = CAttr::TextToFloat(attr, text, index, "U_NONE");
    if (n != kNoValueFloat && n < 0) return 1;
    const int segments = attr->Dims().GetSize(0);
    const int s = segments > 0 && index >= 0 ? index % segments : -1;
    if (n != kNoValueFloat && n < s) return 1;
    AppMessageBox("MB_VALUE_DATA_OUT_OF_RANGE_RESET", TitlesGet("OUT_OF_RANGE_INDEX"), "-1", 0, 0);
    if (attr->SetFloat(-1, index, 0, kVariantInterval, nullptr) > 0) AnnounceChange(attr);
    return 0;
}
