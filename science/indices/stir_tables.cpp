// The tillage intensity per management and per crop year of a profile, on its soil
// conditioning index object.
#include "science/indices/stir_tables.h"

#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/text_helpers.h"
#include "science/common/constants.h"
#include "science/common/day_columns.h"
#include "science/common/outputs.h"
#include "science/common/values.h"
#include "science/indices/index_params.h"
#include "science/management/sized_labels.h"
#include "science/simulation/sim_params.h"

namespace {

// Fills an index object's STIR tables from the slope that owns it: the management names, the STIR
// of each management with a length-weighted mean, and the crop-year table. The names come first,
// because FnSTIRMan sizes SCI_STIR_MAN to the rows of MAN_PTR and the other two read it back, one
// to check its size against the slope and the other for its number of columns. A missing owner
// gives -1; otherwise the functions OR together the change results of their writes.
int ManagementCount(CSubObj* slope) {
    return DimRows(GetParam("MAN_PTR", slope));
}

/// The text at [row, column] of a two-dimensional attribute; "" outside it.
std::string TextAtCell(CAttr* attr, int row, int column) {
    // Each index is checked on its own, since a row past the end would land in the next column:
    // with 3 rows, row 3 of column 0 would read row 0 of column 1.
    if (!attr || row < 0 || column < 0 || row >= attr->Dims().GetSize(0) || column >= attr->Dims().GetSize(1))
        return {};
    // Cells lie column by column: with 3 rows, row 1 of column 2 is at 1 + 2 * 3 = 7.
    return attr->GetStr(row + column * attr->Dims().GetSize(0));
}

}  // namespace

int FnSTIRMan(CAttr*, CSubObj* index) {
    CSubObj* slope = OwnerSlope(index);
    if (!slope) return -1;
    CAttr* names = FnOutput("SCI_STIR_MAN", index);
    if (!names) return 0;
    CAttr* pointers = GetParam("MAN_PTR", slope);
    const int count = ManagementCount(slope);
    int result = SizeRoot(names, count);
    for (int i = 0; i < count; ++i)
        result |= StoreChanged(
            names->SetStr(CSubObj::GetFilename(ObjectAt(pointers, i)).c_str(), i, 0, kVariantInterval, nullptr));
    return result;
}

int FnSTIRByMan(CAttr*, CSubObj* index) {
    CSubObj* slope = OwnerSlope(index);
    if (!slope) return -1;
    const int count = ManagementCount(slope);
    CAttr* names = GetParam("SCI_STIR_MAN", index);
    CAttr* stirs = SizedOutput("SCI_STIR_MAN_STIR", index);
    CAttr* average = FnOutput("SCI_STIR_MAN_AVG_STIR", index);
    // Nothing is written unless the names and the output both have one row per management, as the
    // values are indexed by the slope's layers. A missing average output is tolerated.
    if (DimRows(names) != count || !stirs || DimRows(stirs) != count) return -1;
    CAttr* pointers = GetParam("MAN_PTR", slope);
    CAttr* lengths = GetParam("MAN_HORIZ", slope);
    CAttr* marks = GetParam("SCI_STIR_MAN_USE", index);
    std::vector<double> values(count);
    double weight = 0, weighted = 0;
    for (int i = 0; i < count; ++i) {
        CSubObj* management = ObjectAt(pointers, i);
        // An empty layer has STIR 0, and if it is marked its length still counts in the weight and
        // lowers the mean.
        values[i] = management ? ValueAt(GetParam("MAN_STIR", management), 0, nullptr, 0) : 0;
        if (marks && i < marks->GetCount() && marks->GetInt(i, 0) == 1) {
            const double length = ValueOr(lengths, i, "U_FOOT", 0);
            weight += length;
            weighted += length * values[i];
        }
    }
    int result = WriteValues(stirs, values, nullptr);
    // Marked lengths of 100 and 50 ft with STIR 30 and 60 give (3000 + 3000) / 150 = 40.
    if (average) result |= WriteValues(average, {weight > kZeroBelow ? weighted / weight : kNoValueFloat}, nullptr);
    return result;
}

int FnSTIRByCrop(CAttr*, CSubObj* index) {
    CSubObj* slope = OwnerSlope(index);
    CSubObj* cropYears = slope ? ObjectAt(GetParam("CROP_YEAR_PTR", slope), 0) : nullptr;
    if (!CSubObj::IsType(cropYears, "CROP_YEAR_OBJ")) return -1;
    const int years = DimRows(GetParam("CROP_YEAR_NUM_YRS", cropYears));
    // Crop years are the rows and managements the columns of this table, so the root is sized by
    // the years before the two-dimensional outputs are fetched.
    int result = SizeRoot(FnOutput("SCI_STIR_NUM_CROPS", index), years);
    const int managements = DimRows(GetParam("SCI_STIR_MAN", index));
    CAttr* starts = SizedOutput("SCI_STIR_BY_CROP_START_DATE", index);
    CAttr* ends = SizedOutput("SCI_STIR_BY_CROP_END_DATE", index);
    CAttr* crops = SizedOutput("SCI_STIR_BY_CROP_VEG_NAME", index);
    CAttr* stirs = SizedOutput("SCI_STIR_BY_CROP_STIR", index);
    CAttr* startIn = GetParam("CROP_YEAR_START_DATE", cropYears);
    CAttr* endIn = GetParam("CROP_YEAR_END_DATE", cropYears);
    CAttr* cropIn = GetParam("CROP_YEAR_CROP_NAME", cropYears);
    CAttr* stirIn = GetParam("CROP_YEAR_STIR", cropYears);
    CBulkWrite stirOut(stirs, nullptr);
    for (int column = 0; column < managements; ++column) {
        const std::vector<double> startDays = DayColumn(startIn, column, years, nullptr, kNoValueFloat);
        const std::vector<double> endDays = DayColumn(endIn, column, years, nullptr, kNoValueFloat);
        for (int i = 0; i < years; ++i) {
            if (starts) result |= StoreChanged(CAttr::SetIntAt(starts, static_cast<int>(startDays[i]), i, column));
            if (ends) result |= StoreChanged(CAttr::SetIntAt(ends, static_cast<int>(endDays[i]), i, column));
            if (crops)
                result |= StoreChanged(
                    crops->SetStr(TextAtCell(cropIn, i, column).c_str(), i, column, kVariantInterval, nullptr));
        }
        stirOut.Column(column, DayColumn(stirIn, column, years, nullptr, kNoValueFloat));
    }
    // The STIR column goes through the bulk writer, whose result is joined here after the last
    // column.
    return result | stirOut.Done();
}
