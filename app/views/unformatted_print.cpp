// The unformatted print of an object's values.
#include "app/views/unformatted_print.h"

#include <algorithm>

#include "framework/catalog/attr.h"
#include "framework/core/sub_obj.h"
#include "framework/util/titles.h"

namespace {

/// The values of the first dimension.
int ValueCount(CAttr* attr) {
    return std::min(attr->Dims().GetSize(0), attr->GetCount());
}

}  // namespace

void CUnformattedPrint::Begin(CSubObj* object) {
    m_list.clear();
    m_index = -1;
    if (!CSubObj::IsLive(object)) return;
    RArray<CAttr*> sorted;
    object->GetAttrsSorted(sorted);
    for (int i = 0; i < sorted.GetSize(); ++i)
        if (sorted[i]) m_list.push_back(sorted[i]);
}

std::string CUnformattedPrint::ValueText(CAttr* attr, int index) {
    // As a grid shows it: in the template's unit and variant, with the shown digits.
    const std::string text =
        attr->ValueToText(attr->GetText(index, attr->GetVariant(-1), attr->GetTemplateUnit().c_str()), index);
    return text.empty() ? std::string("-") : text;
}

std::string CUnformattedPrint::TitleLine(CAttr* attr) {
    std::string line = AppTitle(attr->GetName(), TITLE_GET);
    const std::string unit = attr->GetTemplateUnit();
    if (!unit.empty() && unit != "U_NONE") line += ", " + AppTitle(unit, TITLE_GET);
    return line;
}

bool CUnformattedPrint::PrintPage(CPrintSurface& surface, int page, const std::string& viewTitle) {
    const int h = surface.LineHeight();
    const int width = surface.HorzRes() - 2 * kPrintMargin;
    surface.DrawText(kPrintMargin, 2 * h, viewTitle, 0);
    const std::string pageText = std::string(TitlesGet("STR_PAGE")) + " " + std::to_string(page);
    surface.DrawText(kPrintMargin + width - surface.TextWidth(pageText), 2 * h, pageText, 0);
    surface.DrawRule(kPrintMargin, kPrintMargin + width, 2 * h + 3 * h / 2);
    int y = 5 * h;
    while (!m_list.empty() && y < kPrintPageEnd) {
        CAttr* attr = m_list.front();
        if (!attr->IsShown()) {
            m_list.erase(m_list.begin());
            continue;
        }
        const int count = ValueCount(attr);
        int w = 0;
        for (int i = 0; i < count; ++i) w = std::max(w, surface.TextWidth(ValueText(attr, i)));
        if (w == 0) w = 20;
        const int step = w + 50;
        // A value wider than the page still takes a row of its own, clipped to the width:
        // otherwise no value would ever be printed and pages would follow without end.
        const int perLine = std::max(1, (width - 50) / step);
        const int clip = std::min(w, width - 100);
        bool complete = false;
        while (y < kPrintPageEnd && !complete) {
            if (m_index < 0) {
                surface.DrawText(kPrintMargin, y, TitleLine(attr), width);
                m_index = 0;
            } else {
                const int end = std::min(count, m_index + perLine);
                int x = kPrintMargin + 100;
                for (int i = m_index; i < end; ++i, x += step) surface.DrawText(x, y, ValueText(attr, i), clip);
                m_index = end;
            }
            y += h;
            complete = m_index >= count;
        }
        if (complete) {
            m_list.erase(m_list.begin());
            m_index = -1;
        }
    }
    return !m_list.empty();
}
