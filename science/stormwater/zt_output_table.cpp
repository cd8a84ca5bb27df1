// The printed output table of a design: one line per practice layer of each area, the area's
// practice, TSS, drain, storage and reuse figures on the first line of the area only, the
// layer's material and design depth on every line. The table is rebuilt whole on each run.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn_registry.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/text_helpers.h"
#include "science/common/day_columns.h"
#include "science/common/outputs.h"
#include "science/common/values.h"
#include "science/stormwater/zt_area_props.h"
#include "science/stormwater/zt_failures.h"
#include "science/stormwater/zt_objects.h"
#include "science/stormwater/zt_ratings.h"

namespace {

constexpr const char* kLineNum = "ZT_INFIL_PRINT_OUTPUT_LINE_NUM";
constexpr const char* kPractice = "ZT_INFIL_PRINT_OUTPUT_SCM_NAME";
constexpr const char* kMaterial = "ZT_INFIL_PRINT_OUTPUT_LAYER_MATL_NAME";
constexpr const char* kLayerDepths = "ZT_INFIL_PRACT_LAYER_INPUTS_DEPTH_DESIGN";

/// The numeric columns of a line, with the unit each is written in.
enum Column {
    kElementIndex, kLayerIndex, kAreaNumber, kTssSurface, kTssDrain, kInvert, kDrainArea, kStorage, kReuse,
    kLayerNumber, kLayerDepth, kColumns
};
struct ColumnOutput {
    const char* name;
    const char* unit;
    const char* source;  ///< the practice inputs' parameter of an area column; null for the others
};
constexpr std::array<ColumnOutput, kColumns> kColumnOutputs = {{
    {"ZT_INFIL_PRINT_OUTPUT_ELEMENT_INDEX_THIS_LINE", nullptr, nullptr},
    {"ZT_INFIL_PRINT_OUTPUT_LAYER_INDEX_THIS_LINE", nullptr, nullptr},
    {"ZT_INFIL_PRINT_OUTPUT_DESIGN_ELEMENT_NUM", nullptr, nullptr},
    {"ZT_INFIL_PRINT_OUTPUT_TSS_SURF_REM_EFF", "U_PERCENT", "ZT_INFIL_PRACT_INPUTS_TSS_REMOVAL_PORTION"},
    {"ZT_INFIL_PRINT_OUTPUT_TSS_DRAIN_REM_EFF", "U_PERCENT", "ZT_INFIL_PRACT_INPUTS_DISCHARGE_TSS_REMOVAL_PORTION"},
    {"ZT_INFIL_PRINT_OUTPUT_DRAIN_INVERT_DEPTH", "U_INCH", "ZT_INFIL_PRACT_INPUTS_INVERT_DEPTH"},
    {"ZT_INFIL_PRINT_OUTPUT_DRAIN_DISCH_ELEMENT_NUM", nullptr, "ZT_INFIL_PRACT_INPUTS_DRAIN_DISCH_ELEMENT_NUM"},
    {"ZT_INFIL_PRINT_OUTPUT_STORAGE_VOL", "U_GALLONS", "ZT_INFIL_PRACT_INPUTS_STORAGE_VOLUME"},
    {"ZT_INFIL_PRINT_OUTPUT_REUSE_RATE", "U_GALLONS_P_DAY", "ZT_INFIL_PRACT_INPUTS_WITHDRAWAL_RATE"},
    {"ZT_INFIL_PRINT_OUTPUT_LAYER_NUM", nullptr, nullptr},
    {"ZT_INFIL_PRINT_OUTPUT_LAYER_DESIGN_DEPTH", "U_INCH", nullptr},
}};

/// One line of the table: the numbers (the no value where the line shows none) and the texts.
struct Line {
    std::array<double, kColumns> numbers;
    std::string practice, material;
    Line(int area, int layer) {
        numbers.fill(kNoValueFloat);
        numbers[kElementIndex] = area;
        numbers[kLayerIndex] = layer;
    }
};

/// The lines of one area: its figures on the first, one line per layer (at least one line).
void AddAreaLines(std::vector<Line>& lines, CSubObj* design, CSubObj* inputs, int area) {
    const std::string practice = TextAt(GetParam("ZT_INFIL_AREA_PRACT_OBJ_PTR", design), area);
    if (!inputs) {
        Line line(area, 0);
        line.numbers[kAreaNumber] = area + 1;
        line.practice = practice;
        lines.push_back(line);
        return;
    }
    CAttr* depths = GetParam(kLayerDepths, inputs);
    CAttr* materials = GetParam("ZT_INFIL_PRACT_LAYER_INPUTS_MATL_OBJ_PTR", inputs);
    const int layers = std::max(1, depths ? depths->GetCount() : 0);
    for (int k = 0; k < layers; ++k) {
        Line line(area, k);
        if (k == 0) {
            line.numbers[kAreaNumber] = area + 1;
            line.practice = practice;
            for (int c = kTssSurface; c <= kReuse; ++c) {
                const double value = ValueOr(GetParam(kColumnOutputs[c].source, inputs), 0, kColumnOutputs[c].unit, 0);
                line.numbers[c] = c == kDrainArea ? static_cast<int>(value) : value;
            }
        }
        if (depths && k < depths->GetCount()) {
            line.numbers[kLayerNumber] = k + 1;
            line.numbers[kLayerDepth] = ValueOr(depths, k, "U_INCH", 0);
            const std::string material = TextAt(materials, k);
            line.material = material.find("ENTRY_NONE") != std::string::npos ? "(none)" : material;
        }
        lines.push_back(line);
    }
}

int StoreTexts(CAttr* out, const std::vector<std::string>& texts) {
    int result = 0;
    for (int i = 0, n = out ? std::min(out->GetCount(), static_cast<int>(texts.size())) : 0; i < n; ++i)
        result |= ZtStoreTextAt(out, texts[i], i);
    return result;
}

}  // namespace

int FnZTOutputVals(CAttr*, CSubObj* print) {
    CAttr* lineNum = FnOutput(kLineNum, print);
    CSubObj* design = print ? ZtFindInfilObj(print) : nullptr;
    if (!design || !lineNum) return -1;
    std::vector<Line> lines;
    CAttr* pointer = GetParam("ZT_INFIL_PRACT_LAYER_INPUTS_OBJ_PTR", design);
    for (int a = 0, n = pointer ? pointer->GetCount() : 0; a < n; ++a) {
        CSubObj* inputs = ZtAreaInputs(design, a);
        if (!inputs) ZtShowStateOnce("MB_ZT_AREA_INPUTS_MISSING", design, a + 1);
        AddAreaLines(lines, design, inputs, a);
    }
    // A design without areas keeps one line, of no values.
    const int count = static_cast<int>(lines.size()), rows = std::max(1, count);
    int result = 0;
    if (lineNum->GetCount() != rows) {
        lineNum->SetDimSize(rows);
        result = 1;
    }
    std::vector<double> numbers(static_cast<size_t>(rows));
    for (int l = 0; l < rows; ++l) numbers[l] = l + 1;
    result |= std::max(0, WriteValues(lineNum, numbers, nullptr));
    for (int c = 0; c < kColumns; ++c) {
        for (int l = 0; l < rows; ++l) numbers[l] = l < count ? lines[l].numbers[c] : kNoValueFloat;
        result |= std::max(0, WriteValues(SizedOutput(kColumnOutputs[c].name, print), numbers, kColumnOutputs[c].unit));
    }
    std::vector<std::string> practices(static_cast<size_t>(rows)), materials(static_cast<size_t>(rows));
    for (int l = 0; l < count; ++l) {
        practices[l] = lines[l].practice;
        materials[l] = lines[l].material;
    }
    return result | StoreTexts(SizedOutput(kPractice, print), practices) | StoreTexts(SizedOutput(kMaterial, print), materials);
}

ORVIX_REGISTER_FN(FnZTOutputVals);
