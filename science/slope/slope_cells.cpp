// The slope's simulation object and the copies of segment outputs from the cells' combinations.
#include "science/slope/slope_cells.h"

#include <algorithm>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/file_obj.h"
#include "framework/core/file_sys.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"
#include "science/simulation/sim_cells.h"
#include "science/common/day_columns.h"
#include "science/common/seg_state.h"
#include "science/common/seg_day_helpers.h"
#include "science/common/values.h"

namespace {

SlopeResLayersRebuild& ResLayersRebuild() {
    static SlopeResLayersRebuild rebuild = nullptr;
    return rebuild;
}

/// The combination of the cell that stands for segment i; null when the cell or its
/// combination is missing (the segment is skipped).
CSubObj* SegmentCombo(CSubObj* simulation, CAttr* cellNames, int i) {
    CSubObj* cell = SimFindCellByName(simulation, cellNames->GetStr(i).c_str(), true);
    return cell ? GetParamPtr("CELL_COMBO_PTR", cell) : nullptr;
}

/// The cell name of every segment, and the slope's simulation; null without either.
CAttr* SegmentCellNames(CSubObj* slope, CSubObj*& simulation) {
    simulation = slope ? GetParamPtr("SLOPE_SIMULATION_OBJ_PTR", slope) : nullptr;
    return simulation ? GetParam("HILLSLOPE_SEG_CELL_NAMES", slope) : nullptr;
}

/// Copies the combination parameter of every segment cell into the output's segment column,
/// each from the row its offset gives, as far as the output has columns; -1 without a
/// simulation or cell list.
template <class Offset>
int CopyFromCells(const char* comboParam, CAttr* output, const char* sourceUnit, const char* targetUnit,
                  double scale, RArray<CAttr*>& outputs, CSubObj* slope, Offset offsetOf) {
    CSubObj* simulation = nullptr;
    CAttr* cellNames = SegmentCellNames(slope, simulation);
    if (!cellNames || !output) return -1;
    int result = 0;
    bool unresolved = false;
    // An output of one column (a slope's own series) takes the first segment cell's only.
    const int columns = std::min(cellNames->GetCount(), std::max(1, output->Dims().GetSize(1)));
    for (int i = 0; i < columns; ++i) {
        CSubObj* combo = SegmentCombo(simulation, cellNames, i);
        CAttr* source = combo ? GetParam(comboParam, combo) : nullptr;
        if (!source) {
            // A segment without its cell or combination holds the no value, not an earlier run's.
            CBulkWrite write(output, nullptr);
            write.Column(i, std::vector<double>(output->Dims().GetSize(0), kNoValueFloat));
            result |= write.Done();
            unresolved = true;
            continue;
        }
        result |= AttrCopyScaled(source, output, sourceUnit, targetUnit, 0, i, offsetOf(combo), scale);
    }
    if (unresolved)
        AppMessageBox("MB_SLOPE_SEGMENT_CELL_UNRESOLVED", CSubObj::GetFilename(slope).c_str(), nullptr,
                      MSG_ONCE_PER_ARGS, 0);
    PtrArrayRemove(outputs, output);
    return result;
}

}  // namespace

int SlopeCellsSetDaily(const char* comboParam, CAttr* output, const char* sourceUnit, const char* targetUnit,
                       int dayOffset, double scale, RArray<CAttr*>& outputs, CSubObj* slope) {
    return CopyFromCells(comboParam, output, sourceUnit, targetUnit, scale, outputs, slope,
                         [dayOffset](CSubObj* combo) {
                             if (dayOffset >= 0) return dayOffset;
                             int manDay = ComboManDayIndex(combo, 0);
                             return manDay < 0 ? 0 : manDay;
                         });
}

int SlopeCellsSetResLayers(const char* comboParam, CAttr* output, const char* sourceUnit,
                           const char* targetUnit, int day, double scale, RArray<CAttr*>& outputs,
                           CSubObj* slope, int segment) {
    CSubObj* simulation = nullptr;
    CAttr* cellNames = SegmentCellNames(slope, simulation);
    if (!cellNames || !output) return -1;
    CSubObj* combo =
        segment >= 0 && segment < cellNames->GetCount() ? SegmentCombo(simulation, cellNames, segment) : nullptr;
    CAttr* source = combo ? GetParam(comboParam, combo) : nullptr;
    if (!source) return 0;
    int result = 0;
    CAttr* index = GetParamEx("SEG0_RES_LAYER", slope, GA_CREATE | GA_BOUND);
    CAttr* perSegment = GetParamEx("SEG_NUM_RES_LAYERS", slope, GA_CREATE | GA_BOUND);
    if (index && perSegment && index->Dims().GetSize(0) != GetParamSize("MAN_RES_LAYERS", combo)) {
        const int rebuilt = ResLayersRebuild() ? ResLayersRebuild()(index, slope, perSegment) : 0;
        if (rebuilt > 0) result |= rebuilt;
    }
    const int manDay = std::max(0, ComboManDayIndex(combo, day));
    const int sourceLayers = source->Dims().GetSize(1);
    for (int layer = 0, layers = output->Dims().GetSize(1); layer < layers; ++layer) {
        if (layer < sourceLayers) {
            result |= AttrCopyScaled(source, output, sourceUnit, targetUnit, layer, layer, manDay, scale);
            continue;
        }
        for (int row = 0, days = output->Dims().GetSize(0); row < days; ++row)
            result |= output->SetFloat(kNoValueFloat, row, layer, kVariantInterval, nullptr);
    }
    PtrArrayRemove(outputs, output);
    return result;
}

int SlopeCellsRunoffEvent(const char* comboParam, CAttr* output, const char* sourceUnit,
                          const char* targetUnit, double scale, RArray<CAttr*>& outputs, CSubObj* slope) {
    return CopyFromCells(comboParam, output, sourceUnit, targetUnit, scale, outputs, slope,
                         [](CSubObj*) { return 0; });
}

int SlopeCellsSegRunoffEvent(CSubObj* slope, const char* comboParam, CAttr* output, double scale,
                             RArray<CAttr*>& outputs) {
    CSubObj* simulation = nullptr;
    CAttr* cellNames = SegmentCellNames(slope, simulation);
    if (!cellNames || !output) return -1;
    // Each segment its own cell's combination's value; a segment without one holds the no value.
    std::vector<double> values(static_cast<size_t>(std::max(0, output->Dims().GetSize(0))), kNoValueFloat);
    bool unresolved = false;
    for (int i = 0, n = std::min(cellNames->GetCount(), static_cast<int>(values.size())); i < n; ++i) {
        CSubObj* combo = SegmentCombo(simulation, cellNames, i);
        CAttr* source = combo ? GetParam(comboParam, combo) : nullptr;
        if (!source || source->GetCount() < 1) {
            unresolved = true;
            continue;
        }
        const double value = ValueAt(source, 0, nullptr, kNoValueFloat);
        values[static_cast<size_t>(i)] = value == kNoValueFloat ? kNoValueFloat : value * scale;
    }
    if (unresolved)
        AppMessageBox("MB_SLOPE_SEGMENT_CELL_UNRESOLVED", CSubObj::GetFilename(slope).c_str(), nullptr,
                      MSG_ONCE_PER_ARGS, 0);
    PtrArrayRemove(outputs, output);
    return WriteValues(output, values, nullptr);
}

void SlopeCellsSetResLayersRebuild(SlopeResLayersRebuild rebuild) { ResLayersRebuild() = rebuild; }
