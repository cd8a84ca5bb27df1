// The soil tillage intensity rating: 0.5 x speed (mph) x 3.25 x tillage-type factor x depth
// (in) x disturbed surface share, summed over an operation's surface disturbances; a
// management's sum over its rows and its yearly average.
#include "science/indices/stir.h"

#include <algorithm>
#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/float_array.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"
#include "science/common/day_columns.h"
#include "science/common/outputs.h"
#include "science/common/values.h"
#include "science/management/sized_labels.h"

namespace {

// Builds the rating upwards: ProcessStir rates one surface disturbance, OpStirValue adds those of
// an operation, ManSTIRSum adds the operations of a management, and StirPerWholeYear divides by
// its duration. The management and row travel down the same path, so one operation can be rated
// with a row's depth and speed or, without a management, with its own. The two Fn functions at the
// end store the results.
constexpr const char* kDisturbSurf = "OP_PROCESS_DISTURB_SURF";
/// The STIR of an operation that disturbs no surface but moves over the field.
constexpr double kStirWithoutDisturbance = 0.15;

double TillageFactor(const std::string& type) {
    struct Factor {
        const char* type;
        double factor;
    };
    static const Factor kFactors[] = {
        {"TILLAGE_TYPE_INVERSION", 1.0}, {"TILLAGE_TYPE_MIX_INV", 0.8},      {"TILLAGE_TYPE_MIXING", 0.7},
        {"TILLAGE_TYPE_LIFT", 0.4},      {"TILLAGE_TYPE_COMPRESSION", 0.15},
    };
    for (const Factor& row : kFactors)
        if (type == row.type) return row.factor;
    // A tillage type that is not listed, an empty text included, counts as 0.5.
    return 0.5;
}

double ProcessStir(CSubObj* operation, CSubObj* management, int row, CSubObj* process) {
    const double share = GetParamFloat("OP_PERC_SURF_DIST", process, 0, 0, kVariantInterval, "U_FRACTION");
    const double factor = TillageFactor(GetParamStr("OP_TILLAGE_TYPE", process, 0));
    double depth = 0.0, speed = 0.0;
    if (management) {
        depth = GetParamFloat("MAN_OP_DEPTH", management, row, 0, kVariantInterval, "U_INCH");
        // Only the depth falls back to the process's own value when the row holds the no value;
        // the speed has no such fallback.
        if (depth == kNoValueFloat)
            depth = GetParamFloat("OP_INCORP_DEPTH", process, 0, 0, kVariantInterval, "U_INCH");
        speed = GetParamFloat("MAN_OP_SPEED", management, row, 0, kVariantInterval, "U_MILES_P_HR");
    } else {
        depth = GetParamFloat("OP_INCORP_DEPTH", process, 0, 0, kVariantInterval, "U_INCH");
        speed = GetParamFloat("OP_SPEED", operation, 0, 0, kVariantInterval, "U_MILES_P_HR");
    }
    // Negative speeds and depths count as 0, so a disturbance cannot lower the sum through them.
    // Inversion at 5 mph and 6 in over the full surface gives 0.5 x 5 x 3.25 x 1.0 x 6 x 1 =
    // 48.75.
    return 0.5 * std::max(speed, 0.0) * (3.25 * factor) * std::max(depth, 0.0) * share;
}

}  // namespace

double OpStirValue(CSubObj* operation, CSubObj* management, int row) {
    if (!operation) return 0.0;
    CAttr* processes = GetParam("OP_PROCESS_PTR", operation);
    // Without a surface disturbance the formula has no depth or share to work with, so a fixed
    // small rating applies. It depends on the operation's own speed, even when a management row is
    // given.
    if (!processes || processes->FindChoice(kDisturbSurf) < 0) {
        const double speed = GetParamFloat("OP_SPEED", operation, 0, 0, kVariantInterval, "U_MILES_P_HR");
        return FloatEqualTol(speed, 0.0, -0.01) ? 0.0 : kStirWithoutDisturbance;
    }
    double sum = 0.0;
    for (int p = 0, count = processes->GetCount(); p < count; ++p) {
        // The process list also holds other kinds of process. An operation may disturb the surface
        // more than once, and each such process adds its own rating.
        if (processes->GetStr(p) != kDisturbSurf) continue;
        if (CSubObj* process = processes->GetObj(p)) sum += ProcessStir(operation, management, row, process);
    }
    return sum;
}

double ManSTIRSum(CSubObj* management) {
    if (!management) return 0.0;
    CAttr* operations = GetParam("OP_PTR", management);
    if (!operations) return 0.0;
    double sum = 0.0;
    // The index is passed on as the management row, so depth and speed come from the row of the
    // operation. Rows without an operation are skipped without shifting the later ones.
    for (int i = 0, count = DimRows(operations); i < count; ++i)
        if (CSubObj* operation = operations->GetObj(i)) sum += OpStirValue(operation, management, i);
    return sum;
}

double StirPerWholeYear(CSubObj* management, double sum) {
    if (!management) return 0.0;
    const int years = WholeOr(GetParam("DURATION_IN_MAN", management), 0, "U_YEARS", 0);
    // A sum of 240 over 3 years gives 80. A duration below one year, or a missing one, gives 0
    // instead of a division by 0.
    return years < 1 ? 0.0 : sum / years;
}

int FnOpSTIR(CAttr*, CSubObj* operation) {
    CAttr* stir = GetOutputParam("OP_STIR");
    if (!stir) {
        AppMessageBox(kParamNotFoundMessage, "OP_STIR");
        return -1;
    }
    // Without a management, the depth and speed come from the operation and its processes; a null
    // operation stores 0.
    return stir->SetFloat(OpStirValue(operation, nullptr, 0), 0, 0, kVariantInterval, "U_NONE");
}

int FnManSTIR(CAttr*, CSubObj* management) {
    CAttr* total = FnOutput("MAN_STIR");
    CAttr* average = FnOutput("AVG_ANNUAL_MAN_STIR");
    if (!management) return -1;
    // Summed once and used for both the total and the yearly average, which keeps the two
    // consistent.
    const double sum = ManSTIRSum(management);
    int result = 0;
    if (total) result |= WriteValues(total, {sum}, nullptr);
    if (average) result |= WriteValues(average, {StirPerWholeYear(management, sum)}, nullptr);
    return result;
}
