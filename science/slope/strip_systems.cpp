// The strip/barrier and contour systems: which parameters a system's type uses, the strip
// numbers of a rotational system, the upgrade of stored systems and the row-grade check.
#include "science/slope/strip_systems.h"
#include "science/common/constants.h"

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn_catalog.h"
#include "framework/catalog/param_access.h"
#include "framework/core/engine.h"
#include "framework/core/file_obj.h"
#include "framework/core/file_sys.h"
#include "framework/core/orvix_core.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/notify.h"
#include "framework/util/text_helpers.h"
#include "platform/message_box/message_box.h"
#include "science/slope/row_grades.h"
#include "science/common/slope_params.h"

namespace {

constexpr const char* kType = "STRIP_BARRIER_TYPE";
constexpr const char* kCount = "NUM_STRIPS_BARRIERS";
constexpr const char* kSpecWidth = "STRIP_BARRIER_SPEC_WIDTH";
constexpr const char* kWidthAbs = "STRIP_BARRIER_WIDTH_ABS";
constexpr const char* kWidthRel = "STRIP_BARRIER_WIDTH_REL";
constexpr const char* kAtBottom = "STRIP_BARRIER_AT_BOTTOM";
constexpr const char* kForWq = "STRIP_BARRIER_FOR_WQ";
constexpr const char* kManagement = "STRIP_BARRIER_MANAGEMENT";
constexpr const char* kStripNum = "STRIP_BARRIER_OFFSET_STRIP_NUM";
constexpr const char* kOffset = "STRIP_BARRIER_ROT_YRS_OFFSET";
constexpr const char* kOffsetMethod = "STRIP_BARRIER_ROT_YRS_OFFSET_METHOD";
constexpr const char* kRotational = "STRIP_BARRIER_TYPE_ROT";
/// The last versions whose stored offsets each upgrade step converts.
constexpr int kMethodVersion = 20030703;
// Systems after kMethodVersion and up to this version keep their offsets in
// STRIP_BARRIER_ROT_YRS_OFFSET_VAL.
constexpr int kOffsetValVersion = 20030724;
constexpr int kStripNumVersion = 20030813;

// A parameter in use is an editable one. A name the system lacks is reported in a message box, and
// the caller goes on with the next.
void InUse(CSubObj* system, const char* name, bool used) {
    CAttr* attr = UnrecordedParam(system, name);
    if (attr)
        attr->SetEditable(used);
    else
        AppMessageBox(kParamNotFoundMessage, name);
}

/// The strip count truncated to an integer; 0 without the parameter.
int StripCount(CAttr* count) {
    const double n = count ? count->GetFloat(0, 0, kVariantInterval, nullptr) : 0;
    // The cap comes before the cast so that a huge stored count cannot overflow the integer. 2.9
    // gives 2, and anything below 1 gives 0.
    return n >= 1 ? static_cast<int>(std::min(n, 1.0e6)) : 0;
}

/// Gives the strip numbers size rows labelled from 1; whether the labels changed.
int SizeStripNumbers(CAttr* numbers, int size) {
    if (!numbers) return 0;
    // Rows are resized only when the count differs; the labels are written after that, so new rows
    // get theirs too.
    if (numbers->GetCount() != size) numbers->SetDimSize(size);
    return FnIndexFromOne(numbers) > 0 ? 1 : 0;
}

void EveryMethodStart(CSubObj* system) {
    CAttr* method = UnrecordedParam(system, kOffsetMethod);
    if (method) CAttr::SetAllStr(method, "STRIP_BARRIER_ROT_YRS_OFFSET_METHOD_START", kVariantInterval, "");
}

/// A strip/barrier or contour pointer's text that names no system.
bool NamesNoSystem(const std::string& text) {
    return StrEqualNoCase(text, "#ENTRY_NONE") || StrEqualNoCase(text, "#ENTRY_CUSTOM");
}

double SlopeSteepness(CSubObj* slope) {
    CAttr* steep = UnrecordedParam(slope, "SLOPE_STEEP");
    // A slope without a steepness reads as 0, which StripRowGradeCheck accepts without a check.
    return steep && steep->GetCount() > 0 ? steep->GetFloat(0, 0, kVariantInterval, "U_PERCENT_SLOPE") : 0;
}

/// The largest row grade that strips allow on a slope of steepness s (percent slope).
double RowGradeLimit(double s) {
    // The three pieces meet at 4 and at 20 percent, where each gives 2. A 3 percent slope allows
    // 1.5, a 10 percent slope 2 and a 30 percent slope 3.
    if (s <= 4) return 0.5 * s;
    if (s <= 20) return 2;
    return 0.1 * s;
}

}  // namespace

int FnStripBarrierSystemObj(CAttr*, CSubObj* system) {
    if (!system) return 0;
    // The type, the count and the width choice are read through GetParam and so become inputs of
    // this function; the parameters it adjusts are reached through UnrecordedParam.
    const std::string type = ChoiceOrDefault(GetParam(kType, system));
    CAttr* count = GetParam(kCount, system);
    const bool relative = ChoiceOrDefault(GetParam(kSpecWidth, system)) == "STRIP_BARRIER_SPEC_WIDTH_REL";
    const bool buffer = type == "STRIP_BARRIER_TYPE_BUFFER";
    const bool rotational = type == kRotational;
    const int strips = StripCount(count);
    InUse(system, kType, true);
    InUse(system, kCount, buffer || rotational);
    // Rotational strips divide the slope equally, so no width applies to them. For the other types
    // exactly one of the two widths is editable, as the width choice says.
    InUse(system, kSpecWidth, !rotational);
    InUse(system, kWidthRel, !rotational && relative);
    InUse(system, kWidthAbs, !rotational && !relative);
    InUse(system, kAtBottom, buffer);
    InUse(system, kForWq, buffer);
    InUse(system, kManagement, !rotational);
    // Strip numbers are labels made by SizeStripNumbers, so they are not editable for any type.
    InUse(system, kStripNum, false);
    // Offsets belong to single strips, so they need a rotational system with at least one.
    InUse(system, kOffset, rotational && strips > 0);
    InUse(system, kOffsetMethod, rotational && strips > 0);
    CAttr* numbers = UnrecordedParam(system, kStripNum);
    if (rotational) {
        if (strips > 0) SizeStripNumbers(numbers, strips);
        CAttr* management = UnrecordedParam(system, kManagement);
        // The text is compared first so that the custom entry is stored only when it is not there
        // yet.
        if (management && management->GetStr(0) != "#ENTRY_CUSTOM") management->StoreStr("#ENTRY_CUSTOM", 0);
    } else if (numbers && numbers->GetCount() != 1) {
        // Other types go back to a single strip number. The resize is made under the update lock,
        // and only when the count is not already 1.
        CEngineUpdateLock lock(system->CoreEngine());
        numbers->SetDimSize(1);
    }
    // The notices come last, after the flags, strip numbers and management are settled, and they
    // are sent on every run, whether or not something changed.
    system->CoreNotify(NOTIFY_ENTITY_INVALIDATE, system);
    if (CAttr* holder = system->GetOwnerAttr()) holder->NotifyViews();
    return 0;
}

int FnStripBarrierOffsetStripNum(CAttr*, CSubObj* system) {
    if (!system) return 0;
    const bool rotational = ChoiceOrDefault(GetParam(kType, system)) == kRotational;
    const int strips = StripCount(GetParam(kCount, system));
    CAttr* numbers = GetOutputParam(kStripNum);
    // When the running function has no such output, the system's own parameter is used instead.
    if (!numbers) numbers = UnrecordedParam(system, kStripNum);
    // A rotational system without strips still keeps one row, so the list is never empty.
    return SizeStripNumbers(numbers, rotational ? std::max(strips, 1) : 1);
}

void StripBarrierCleanupFn(CSubObj* system) {
    if (!system) return;
    // The version selects at most one step: the ranges exclude each other, and a system newer than
    // kStripNumVersion is left as it is.
    const int version = system->GetDataScience();
    if (version <= kMethodVersion) {
        EveryMethodStart(system);
    } else if (version <= kOffsetValVersion) {
        CAttr* old = system->FindAttr("STRIP_BARRIER_ROT_YRS_OFFSET_VAL");
        if (!old) return;
        const int n = old->GetCount();
        // The strip numbers get their rows before the offsets are copied. The copy then stops at
        // the shorter of the two lists, so an old offset without a row is not carried over.
        SizeStripNumbers(UnrecordedParam(system, kStripNum), n);
        if (CAttr* offset = UnrecordedParam(system, kOffset))
            for (int i = 0; i < n && i < offset->GetCount(); ++i)
                offset->SetFloat(old->GetFloat(i, 0, kVariantInterval, nullptr), i, 0, kVariantInterval, nullptr);
        EveryMethodStart(system);
    } else if (version <= kStripNumVersion) {
        CAttr* offset = UnrecordedParam(system, kOffset);
        // Here the offsets are already in their present parameter, and their count tells how many
        // strip numbers there must be.
        if (offset) SizeStripNumbers(UnrecordedParam(system, kStripNum), offset->GetCount());
    }
}

int FnContourSystemObj(CAttr*, CSubObj* contourSystem) {
    if (!contourSystem) return 0;
    // Only the grade that the type uses is read, and its value is dropped: the read itself makes
    // it an input of this function, and the other grade does not become one.
    const std::string type = GetParamStr("CONTOUR_TYPE", contourSystem, 0);
    if (type == "CONTOUR_TYPE_ABS")
        GetParam("CONTOUR_ABS", contourSystem);
    else if (type == "CONTOUR_TYPE_REL")
        GetParam("CONTOUR_REL", contourSystem);
    return 0;
}

int StripRowGradeCheck(CSubObj* contourSystem, CSubObj* slope) {
    if (!slope) return 1;
    const double s = SlopeSteepness(slope);
    // Written as a negation so that a steepness that is not a number is accepted as well; past
    // this line the divisions by s are defined.
    if (!(s > kZeroBelow)) return 1;
    std::vector<double> grades;
    double g = 0;
    SlopeRowGrades(contourSystem, slope, grades, g);
    // This test must come before the limit, since rows that run nearly straight down the slope
    // would exceed the limit and be refused. On a 10 percent slope a grade of 9.5 only informs, 5
    // is refused, 1.5 asks and 0.8 passes silently.
    if (g / s >= 0.9) {
        AppMessageBox("MB_STRIP_SYSTEM_CAUTION_HIGH_ROW_GRADE", nullptr, nullptr, 0, MB_OK | MB_ICONINFORMATION);
        return 1;
    }
    if (g > RowGradeLimit(s)) {
        char percent[32];
        // The message shows the grade as a percentage of the steepness: 5 on a 10 percent slope
        // reads 50.
        std::snprintf(percent, sizeof percent, "%4.0f", g * 100 / s);
        AppMessageBox("MB_STRIP_SYSTEM_FORCE_ROW_GRADE", percent, nullptr, 0, MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    // Above 20 percent steepness the limit is itself a tenth of the steepness, so this question
    // can arise only on flatter slopes. Any answer but No accepts.
    if (g > 0.1 * s)
        return AppMessageBox("MB_STRIP_SYSTEM_CAUTION_ROW_GRADE", nullptr, nullptr, 0, MB_YESNO | MB_ICONQUESTION) ==
                       IDNO
                   ? 0
                   : 1;
    return 1;
}

int ValidateStripSystemPtr(CAttr* attr, const char* text, int, int flags) {
    // The check needs flag value 2 and a text that names a system; otherwise the text is accepted
    // at once. The strip system itself is not opened, as only the contour system and the slope
    // decide the row grade.
    if (!attr || !text || NamesNoSystem(text) || !(flags & 2)) return 1;
    CSubObj* slope = attr->GetOwnerObj();
    CAttr* contour = UnrecordedParam(slope, "CONTOUR_SYSTEM_PTR");
    return StripRowGradeCheck(contour ? contour->GetObj(0) : nullptr, slope);
}

int ValidateContourSystemPtr(CAttr* attr, const char* text, int, int flags) {
    if (!attr || !text || !(flags & 2)) return 1;
    CSubObj* slope = attr->GetOwnerObj();
    CAttr* strips = UnrecordedParam(slope, "STRIP_BARRIER_SYSTEM_PTR");
    // Without strips on the slope there is nothing for the contouring to agree with.
    if (!strips || NamesNoSystem(strips->GetStr(0))) return 1;
    COrvixCore* core = attr->GetCore();
    CSubObj* contourSystem = nullptr;
    // The system is opened from the new text, not taken from the pointer, because the text is what
    // is being validated. A text that names no system leaves null, so removing the contouring is
    // checked too, as rows up and down the slope.
    if (core && !NamesNoSystem(text)) contourSystem = core->FileSys().FileOpen(text, FO_REUSE | FO_QUIET, nullptr);
    return StripRowGradeCheck(contourSystem, slope);
}
