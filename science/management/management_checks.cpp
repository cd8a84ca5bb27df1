// The checks of typed management values: an operation date out of order with its
// neighbours, and a depth or speed outside the row's operation limits; the subsystem's state.
#include <cfloat>
#include "science/common/constants.h"
#include <climits>
#include <cstdio>
#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/model_date.h"
#include "framework/util/number_text.h"
#include "framework/util/text_helpers.h"
#include "framework/util/titles.h"
#include "science/management/man_rows.h"
#include "science/management/management.h"
#include "science/management/operation.h"
#include "science/common/veg_rows.h"
#include "framework/core/process_state.h"

namespace {

// Decides whether a typed operation date, depth or speed may stand in its row, answering 1 to
// accept and 0 to refuse. A date is compared with its neighbours, and the user may still accept
// one that is out of order. A depth or speed is compared with limits taken from the row's
// operation or its first surface-disturbing process, and StoreLimit puts the crossed limit in the
// row before the refusal. One flag in ManagementState carries over from one date check to the
// next.
constexpr int kAnswerYes = 6;
constexpr unsigned kYesNoQuestion = 0x24;

ManagementState& State() { return ManagementState::Get(); }

// The variable exists for its initializer: AddReset registers the lambda, and the comma operator
// then yields true.
const bool s_reset = (CProcessState::AddReset([] { ManagementState::Get().Reset(); }), true);

/// Shows the reset message, stores the limit at the row and refuses the typed value.
int StoreLimit(CAttr* attr, int row, const char* key, double limit, const char* format, const char* unit) {
    const std::string shown = FloatNumberText(limit, format);
    AppMessageBox("MB_VALUE_DATA_OUT_OF_RANGE_RESET", TitlesGet(key), shown.c_str(), 0, 0);
    attr->SetCustom(true);
    attr->SetFloat(limit, row, 0, kVariantInterval, unit);
    AnnounceChange(attr);
    return 0;
}

}  // namespace

ManagementState& ManagementState::Get() {
    // Never destroyed: a core that ends while the program exits still resets it.
    static ManagementState* const state = new ManagementState();
    return *state;
}

// A missing neighbour becomes 0 before the first row and INT_MAX after the last, so row 0 refuses
// a negative day. Equal dates fit: between neighbours 100 and 200, day 100 passes and day 99
// fails.
bool OpDateFitsNeighbours(CAttr* dates, int day, int row) {
    const int before = row > 0 ? dates->GetIntAt(row - 1, 0) : 0;
    const int after = row + 1 < dates->GetCount() ? dates->GetIntAt(row + 1, 0) : INT_MAX;
    return before <= day && day <= after;
}

int ValidateOpDate(CAttr* attr, const char* text, int row, int) {
    if (!attr) return 0;
    const int day = DateStrToInt(text, attr->GetTemplateUnit().c_str());
    if (OpDateFitsNeighbours(attr, day, row)) return 1;
    ManagementState& state = State();
    // The question is put only while the flag is armed. A yes disarms it, so the next date out of
    // order is refused without a question and arms it again; a no leaves it armed.
    if (state.dateQuestionArmed) {
        CSubObj* owner = attr->GetOwnerObj();
        const std::string number = std::to_string(row + 1);
        const std::string name = owner ? CSubObj::GetFilename(owner) : std::string();
        if (AppMessageBox("MB_BAD_OP_DATE", number.c_str(), name.c_str(), 0, kYesNoQuestion) == kAnswerYes) {
            state.dateQuestionArmed = false;
            attr->SetCustom(true);
            CAttr::SetIntAt(attr, day, row, 0);
            // The accepted day must be in the list before this call, since the ordering works on
            // the stored dates.
            DateListMakeAscending(attr);
            AnnounceChange(attr);
            return 1;
        }
    }
    state.dateQuestionArmed = true;
    return 0;
}

int ValidateManOpStuff(CAttr* attr, const char* text, int row, int) {
    CSubObj* management = attr ? attr->GetOwnerObj() : nullptr;
    CAttr* operations = management ? GetParamEx("OP_PTR", management, 3) : nullptr;
    CSubObj* operation =
        operations && row >= 0 && row < operations->GetCount() ? operations->GetObj(row) : nullptr;
    CAttr* processes = operation ? GetParamEx(kOpProcessPtr, operation, 3) : nullptr;
    // Without an operation or a surface-disturbing process there are no limits to apply, so the
    // typed value stands.
    if (!processes || processes->FindChoice(kProcessDisturbSurf) < 0) return 1;
    if (attr->GetName() == "MAN_OP_SPEED") {
        const double value = CAttr::TextToFloat(attr, text, row, "U_MILES_P_HR");
        const double low = OpFloat(operation, "OP_SPEED_MIN", "U_MILES_P_HR");
        const double high = OpFloat(operation, "OP_SPEED_MAX", "U_MILES_P_HR");
        // A value equal to a limit passes. With a range of 2 to 8, a typed 10 fails the second
        // test and 8 is stored instead.
        if (low > value) return StoreLimit(attr, row, "OUT_OF_RANGE_SPEED_LOW", low, "%4.1f", "U_MILES_P_HR");
        if (value > high)
            return StoreLimit(attr, row, "OUT_OF_RANGE_SPEED_HIGH", high, "%4.1f", "U_MILES_P_HR");
        return 1;
    }
    const double value = CAttr::TextToFloat(attr, text, row, "U_INCH");
    // The negated test refuses NaN as well as a depth at or below the threshold; nothing is stored
    // here.
    if (!(value > kZeroBelow)) return 0;
    CSubObj* disturbance = FirstProcess(processes, kProcessDisturbSurf);
    const double low = OpFloat(disturbance, "TILL_DEPTH_MIN", "U_INCH");
    const double high = OpFloat(disturbance, "TILL_DEPTH_MAX", "U_INCH");
    if (low > value) return StoreLimit(attr, row, "OUT_OF_RANGE_DEPTH_LOW", low, "%4.2f", "U_INCH");
    if (value > high) return StoreLimit(attr, row, "OUT_OF_RANGE_DEPTH_HIGH", high, "%4.2f", "U_INCH");
    return 1;
}
