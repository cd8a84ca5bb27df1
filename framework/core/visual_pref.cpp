// Visual preferences: construction, the cell span by control kind, the pixel rectangle, and
// the "Visual" element.
#include "framework/core/visual_pref.h"
#include "framework/core/template_text.h"

#include <algorithm>
#include <exception>
#include <limits>

#include "framework/catalog/file_elements.h"
#include "framework/core/folder.h"
#include "framework/core/interface_metrics.h"
#include "framework/core/preferences.h"
#include "framework/util/file.h"
#include "framework/util/text_helpers.h"

CVisualPref::CVisualPref(CFolder* owner) : folder(owner) {}

CPreferences* CVisualPref::Template() const { return folder ? folder->Template() : nullptr; }

// Replaces the kind, name, sizes and flags, then recomputes the occupied cells; TableNum,
// ReplaceParam and the offsets keep their values.
void CVisualPref::Set(int kind, const std::string& paramName, int digits, int headerSize, int viewRows,
                      int viewCols, int colWidth, unsigned flags) {
    CtrlType = kind;
    name = paramName;
    HeaderSize = headerSize;
    ViewRows = viewRows;
    ViewCols = viewCols;
    ColWidth = colWidth;
    Flags = flags;
    // With digits 2 nothing is written, so digits the template already holds for this name stay.
    // The name must be stored before this point, as it selects the entry.
    if (digits != 2)
        if (CPreferences* preferences = Template()) preferences->SetParamDigits(name.c_str(), digits);
    const bool single = Flags & VPF_SINGLE;
    switch (kind) {
    case VK_HOR_GRID:
        // The header lies beside the data and counts as columns: header 3 with 4 columns of width
        // 2 gives 3 + 4 * 2 = 11. A single one takes two rows whatever ViewRows says.
        ColsRes = HeaderSize + ViewCols * ColWidth;
        RowsRes = single ? 2 : ViewRows;
        break;
    case VK_PICTURE:
        ColsRes = ViewCols;
        RowsRes = ViewRows;
        break;
    case VK_BUTTON:
    case VK_DRILL:
        ColsRes = HeaderSize + ViewCols * ColWidth;
        RowsRes = ViewRows;
        break;
    case VK_STATIC:
        ColsRes = HeaderSize;
        RowsRes = ViewRows;
        break;
    default:
        // Here the header lies above the data and counts as rows: header 1 and 10 data rows give
        // 11 rows. A single visual is one ColWidth wide, whatever ViewCols says.
        ColsRes = single ? ColWidth : ViewCols * ColWidth;
        RowsRes = HeaderSize + ViewRows;
        break;
    }
}

PixelRect CVisualPref::CalcRect(int row, int col) const { return CalcRect(row, col, InterfaceMetricsRecord()); }

PixelRect CVisualPref::CalcRect(int row, int col, const InterfaceMetrics& metrics) const {
    // The sizes may come from a template file: summed in 64 bits and kept within int.
    auto within = [](long long value) {
        return static_cast<int>(std::clamp<long long>(value, std::numeric_limits<int>::min(),
                                                      std::numeric_limits<int>::max()));
    };
    PixelRect rect;
    const long long left = static_cast<long long>(col) * metrics.cellWidth + metrics.gridLeft;
    const long long top = static_cast<long long>(row) * metrics.lineHeight + metrics.gridTop;
    rect.left = within(left);
    rect.top = within(top);
    // Built on the unclamped left edge, so clamping happens once, on the final sum. With cell
    // width 10, grid left 5 and border 1, column 2 and ColsRes 3 give left 25 and right 25 + 30 +
    // 1 = 56.
    rect.right = within(left + static_cast<long long>(ColsRes) * metrics.cellWidth + metrics.border);
    rect.bottom = within(top + static_cast<long long>(RowsRes) * metrics.lineHeight + metrics.border);
    return rect;
}

// Presets the values that Save leaves out, so a missing element means its default. HeaderSize,
// CtrlType and Flags are not reset and keep their old values when absent. After an exception the
// fields read so far stay changed.
bool CVisualPref::Load(CFile& file) {
    name.clear();
    ReplaceParam.clear();
    ColsRes = RowsRes = ViewCols = ViewRows = ColWidth = 1;
    TableNum = -1;
    try {
        for (std::string tag = ReadFileTag(file); !tag.empty() && tag != "/Visual"; tag = ReadFileTag(file)) {
            // Picks the field for a numeric tag; null sends the tag on to the text branches below.
            int* number = tag == "ColsRes"      ? &ColsRes
                          : tag == "RowsRes"    ? &RowsRes
                          : tag == "ViewCols"   ? &ViewCols
                          : tag == "ViewRows"   ? &ViewRows
                          : tag == "HeaderSize" ? &HeaderSize
                          : tag == "CtrlType"   ? &CtrlType
                          : tag == "ColWidth"   ? &ColWidth
                          : tag == "TableNum"   ? &TableNum
                                                : nullptr;
            if (number) {
                *number = TextToInt(ReadTemplateElement(file));
            } else if (tag == "Flags") {
                Flags = static_cast<unsigned>(TextToInt(ReadTemplateElement(file)));
            } else if (tag == "Name") {
                name = ReadTemplateElement(file);
            } else if (tag == "ReplaceParam") {
                ReplaceParam = ReadTemplateElement(file);
            } else if (tag[0] != '/') {
                // The text of an unknown element is read and dropped so that the next ReadFileTag
                // starts behind it. End tags carry no text and are passed over.
                ReadTemplateElement(file);
            }
        }
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

// Writes the given key as the name, not the member. A size of 1 and a TableNum of -1 are left out,
// which must match the presets in Load, or a reloaded visual would differ.
bool CVisualPref::Save(CFile& file, const std::string& key) const {
    auto number = [&](const char* tag, int value) { WriteTemplateElement(file, tag, std::to_string(value).c_str()); };
    // The count is the tag's length without the terminating null and must change with the text.
    file.Write("<Visual>", 8);
    WriteTemplateElement(file, "Name", key.c_str());
    if (ColsRes != 1) number("ColsRes", ColsRes);
    if (RowsRes != 1) number("RowsRes", RowsRes);
    if (ViewCols != 1) number("ViewCols", ViewCols);
    if (ViewRows != 1) number("ViewRows", ViewRows);
    number("HeaderSize", HeaderSize);
    number("CtrlType", CtrlType);
    WriteTemplateElement(file, "Flags", std::to_string(Flags & ~static_cast<unsigned>(VPF_INTEGER)).c_str());
    if (ColWidth != 1) number("ColWidth", ColWidth);
    if (TableNum != -1) number("TableNum", TableNum);
    if (!ReplaceParam.empty()) WriteTemplateElement(file, "ReplaceParam", ReplaceParam.c_str());
    file.Write("</Visual>", 9);
    return true;
}

// Moves the integer property from the visual's flags to the parameter's digits, where 0 stands for
// integer. Without the flag only digits 0 change, to 2; a parameter with 3 digits keeps them.
unsigned ApplyIntegerFlag(CPreferences* preferences, const std::string& name, unsigned flags) {
    if (preferences) {
        CParamPref* pref = preferences->GetParamPref(name.c_str());
        if (flags & VPF_INTEGER)
            pref->digits = 0;
        else if (pref->digits == 0)
            pref->digits = 2;
    }
    return flags & ~static_cast<unsigned>(VPF_INTEGER);
}
