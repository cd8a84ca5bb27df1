// The statistics of a parameter and the drawing of its context.
#include "app/views/attr_context.h"

#include <cmath>
#include <cstdio>

#include "app/views/visual_base.h"
#include "framework/api/orvix.h"
#include "framework/catalog/attr.h"
#include "framework/catalog/float_array.h"
#include "framework/catalog/fn.h"
#include "framework/catalog/number_format.h"
#include "framework/core/orvix_core.h"
#include "framework/core/preferences.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"
#include "framework/util/titles.h"
#include "science/common/constants.h"

namespace {

// Both window pointers stay null until the windows install them; until then AttrStats returns
// false and ShowAttrContext only sets the focus.
StatisticsWindowFn g_statisticsWindow = nullptr;
ContextWindowFn g_contextWindow = nullptr;

// A missing core counts as automation, so no statistics or context window opens before the core
// exists.
bool Automated() {
    COrvixCore* core = OrvixCore();
    return !core || core->LaunchedByAutomation();
}

/// The name a box shows for an object's file.
std::string FileName(CSubObj* file) {
    if (!file) return {};
    return file->GetFilename().empty() ? file->GetName() : file->GetFilename();
}

}  // namespace

// These three start as the no-value so that a series without values can be told from one whose
// mean is really 0; the counts and the sum start at 0 instead.
SeriesStats::SeriesStats() : mean(kNoValueFloat), spread(kNoValueFloat), percent(kNoValueFloat) {}

// Indexes count the skipped entries too, so they still point into the caller's series. For {2,
// no-value, 4, 6} the count is 3, the sum 12 and the mean 4; the squares add up to 8, the spread
// is sqrt(8 / 2) = 2 and the percentage 50, with minIndex 0 and maxIndex 3.
SeriesStats ComputeSeriesStats(const std::vector<double>& values) {
    SeriesStats stats;
    for (size_t i = 0; i < values.size(); ++i) {
        const double x = values[i];
        if (x == kNoValueFloat) continue;
        const int index = static_cast<int>(i);
        // The first real value becomes maximum and minimum whatever its sign; otherwise the
        // initial 0 would win over a series of negative values. The strict comparisons keep the
        // first entry among equal ones.
        if (stats.count == 0 || x > stats.maximum) {
            stats.maximum = x;
            stats.maxIndex = index;
        }
        if (stats.count == 0 || x < stats.minimum) {
            stats.minimum = x;
            stats.minIndex = index;
        }
        ++stats.count;
        stats.sum += x;
        if (!FloatEqualTol(x, 0, -0.01)) ++stats.nonZero;
    }
    if (stats.count == 0) return stats;
    stats.mean = stats.sum / stats.count;
    // The sample standard deviation in two passes: the squared deviations from the mean are
    // never negative, whatever the rounding.
    double squares = 0;
    for (double x : values)
        if (x != kNoValueFloat) squares += (x - stats.mean) * (x - stats.mean);
    stats.spread = stats.count > 1 ? std::sqrt(squares / (stats.count - 1)) : 0.0;
    // The percentage keeps the sign of the mean: a mean of -4 with a spread of 2 gives -50.
    if (std::fabs(stats.mean) >= kZeroBelow) stats.percent = stats.spread * 100 / stats.mean;
    return stats;
}

bool AttrStatsTexts(CAttr* attr, StatisticsTexts& texts) {
    if (!attr) return false;
    CAttr* root = attr->Dims().Root(0);
    // Without a root for dimension 0 the attribute is its own root: its size sets the number of
    // rows and its own entries label the extremes.
    if (!root) root = attr;
    const int n = root->GetSize();
    if (n <= 1) return false;
    const int col = attr->GetCurIndex(1);
    const std::string unit = attr->GetTemplateUnit();
    const std::string rootUnit = root->GetTemplateUnit();
    std::vector<double> values;
    // One value is read per row of the root, at the current column and in the template's unit.
    // Position i in the vector is thus row i of the root, which lets minIndex and maxIndex be used
    // as entries of the root further down.
    for (int i = 0; i < n; ++i) values.push_back(attr->GetFloatAt(attr->FlatIndex(i, col), 70, unit.c_str()));
    const SeriesStats stats = ComputeSeriesStats(values);
    CPreferences* preferences = CurrentPreferences();
    const int digits = preferences ? preferences->GetParamDigits(attr->GetName().c_str()) : 2;
    const int integer = attr->ShowsAsInteger() ? 1 : 0;
    const std::string unitTitle = unit.empty() ? std::string() : " " + AppTitle(unit, TITLE_GET);
    auto number = [&](double value) { return std::string(FloatToText(integer, digits, value)) + unitTitle; };
    // A series of nothing but no-values still counts as a display: the figures become dashes, the
    // two entry texts are emptied, and the result is true.
    if (stats.count == 0) {
        for (int id : {6108, 6109, 6100, 6101, 6102, 6103, 6104, 6105}) texts.At(id) = "-";
        texts.At(6106).clear();
        texts.At(6107).clear();
        return true;
    }
    texts.At(6108) = std::to_string(stats.count);
    texts.At(6109) = std::to_string(stats.nonZero);
    texts.At(6100) = number(stats.sum);
    texts.At(6101) = number(stats.mean);
    texts.At(6102) = stats.spread == kNoValueFloat ? std::string("-") : number(stats.spread);
    // The buffer stays empty when the percentage is found to be the no-value, and the text is then
    // a lone "%".
    char percent[64] = "";
    if (!FloatEqualTol(stats.percent, kNoValueFloat, -1.0)) std::snprintf(percent, sizeof percent, "%.0f", stats.percent);
    texts.At(6103) = std::string(percent) + "%";
    texts.At(6104) = number(stats.minimum);
    texts.At(6105) = number(stats.maximum);
    auto entry = [&](int index) {
        const char* text = AttrGetStr(root, index, 70, rootUnit.c_str());
        return "for " + std::string(text ? text : "");
    };
    texts.At(6106) = entry(stats.minIndex);
    texts.At(6107) = entry(stats.maxIndex);
    return true;
}

bool AttrStats(CAttr* attr) {
    StatisticsTexts texts;
    // Automation is tested first, so no texts are worked out for a window that may not open.
    if (Automated() || !AttrStatsTexts(attr, texts) || !g_statisticsWindow) return false;
    g_statisticsWindow(texts);
    return true;
}

void StatisticsSetWindow(StatisticsWindowFn window) {
    g_statisticsWindow = window;
}

CAttr* CAttrContext::Focus() {
    COrvixCore* core = OrvixCore();
    return core ? static_cast<CAttr*>(core->viewsContext) : nullptr;
}

void CAttrContext::SetFocus(CAttr* attr) {
    // The core keeps it, so that an engine reset clears it.
    if (COrvixCore* core = OrvixCore()) core->viewsContext = attr;
}

void CAttrContext::Text(int x, int y, const std::string& text) {
    m_strokes.push_back({ContextStroke::TEXT, x, y, x, y, text});
}

// Puts down the frame and the text as strokes and the same rectangle as a click area, so that what
// is drawn and what Click tests agree. With a line height of 14, a box at (320, 187) covers x from
// 270 to 370 and y from 187 to 202.
void CAttrContext::Box(int x, int y, const std::string& text, ContextTarget target, CAttr* attr) {
    const CellRect rect{x - 50, y, x + 50, y + m_h + 1};
    m_strokes.push_back({ContextStroke::FRAME, rect.left, rect.top, rect.right, rect.bottom, {}});
    Text(x, y, text);
    m_boxes.push_back({target, attr, rect});
}

// Meant for vertical and horizontal lines: the head is two short strokes going back from the end
// point. From (380, 226) to (370, 226) they end at (375, 221) and (375, 231).
void CAttrContext::Arrow(int x1, int y1, int x2, int y2) {
    m_strokes.push_back({ContextStroke::LINE, x1, y1, x2, y2, {}});
    if (x1 == x2) {
        const int back = y2 > y1 ? -5 : 5;
        m_strokes.push_back({ContextStroke::LINE, x2, y2, x2 - 5, y2 + back, {}});
        m_strokes.push_back({ContextStroke::LINE, x2, y2, x2 + 5, y2 + back, {}});
    } else {
        const int back = x2 > x1 ? -5 : 5;
        m_strokes.push_back({ContextStroke::LINE, x2, y2, x2 + back, y2 - 5, {}});
        m_strokes.push_back({ContextStroke::LINE, x2, y2, x2 + back, y2 + 5, {}});
    }
}

void CAttrContext::Build(int h) {
    m_h = h;
    m_strokes.clear();
    m_boxes.clear();
    CAttr* attr = Focus();
    // The focus is a bare pointer kept in the core and may outlast its attribute, so it is checked
    // before use. The lists are already cleared here, which leaves the drawing empty.
    if (!attr || !CAttr::IsLiveHandle(attr) || !attr->IsAlive()) return;
    // The parameter.
    m_strokes.push_back({ContextStroke::FRAME, 270, 240 - 2 * h, 370, 240 + 2 * h, {}});
    Text(320, 240, attr->GetName());
    // Its file.
    Text(320, 240 - 2 * h - 37, AppTitle("STR_FILE", TITLE_GET));
    CSubObj* file = attr->GetFile();
    Box(320, 240 - 2 * h - 25, FileName(file), CT_FILE, nullptr);
    Arrow(320, 240 - 2 * h - 10, 320, 240 - 2 * h);
    // Its dimensions.
    Arrow(380, 240 - h, 370, 240 - h);
    // This equals 240 - 4 * h. For h = 14 the heading is at 184 and the dimension boxes follow at
    // 198, 212 and so on.
    const int dimTop = 4 * (60 - h);
    Text(430, dimTop, AppTitle("STR_DIMENSIONS", TITLE_GET));
    CDimensions& dims = attr->Dims();
    for (int i = 0; i < dims.GetCount(); ++i) {
        const std::string& text = dims.Text(i);
        const std::string name = CDimensions::IsFixedText(text) ? std::string() : text;
        CAttr* root = dims.Root(i);
        // A dimension without a root, or one whose root is the attribute itself, has nowhere to
        // lead to. Its box carries no attribute, and a click on it gives a message instead of a
        // new focus.
        const bool self = !root || root == attr;
        Box(430, dimTop + (i + 1) * h, name + "  " + std::to_string(dims.GetSize(i)), self ? CT_SELF : CT_ATTR,
            self ? nullptr : root);
    }
    // Its spatial dependents.
    Arrow(370, 240 + h, 380, 240 + h);
    const RArray<CAttr*>& dependents = attr->DimensionedAttrs();
    if (dependents.GetSize() > 0) {
        Text(430, 240 + h, AppTitle("STR_SPATIAL_DEPENDENTS", TITLE_GET));
        for (int i = 0; i < dependents.GetSize(); ++i)
            Box(430, 240 + h + (i + 1) * h, dependents[i]->GetName(), CT_ATTR, dependents[i]);
    }
    // Its calculation function.
    if (CFn* fn = attr->GetFn()) {
        Arrow(260, 260, 270, 260);
        m_strokes.push_back({ContextStroke::FRAME, 160, 260 - h, 260, 260 + h, {}});
        Text(210, 260, fn->GetName());
        Text(100, 260, AppTitle("STR_AFFECTED_PARAMETERS", TITLE_GET));
        Arrow(160, 260, 150, 260);
        int i = 1;
        fn->Outputs().ForEach([&](const std::string&, CAttr* output) {
            // The counter moves on only when a box is drawn, so a null output leaves no gap in the
            // column.
            if (output) Box(100, 260 + i++ * h, output->GetName(), CT_ATTR, output);
        });
        Arrow(210, 260 + h + 10, 210, 260 + h);
        CSet<CAttr*>& inputs = fn->Inputs();
        if (inputs.GetCount() > 0) {
            Text(210, 260 + h + 10, AppTitle("STR_CONTRIBUTING_TERMS", TITLE_GET));
            i = 1;
            for (POSITION pos = inputs.GetStartPosition(); pos;) {
                CAttr* input = inputs.GetNext(pos);
                if (input) Box(210, 260 + h + 10 + i++ * h, FileName(input->GetFile()) + ":" + input->GetName(), CT_ATTR, input);
            }
        }
    }
    // The functions that read it, upward.
    Arrow(270, 230, 260, 230);
    CSet<CFn*>& readers = attr->Dependents();
    int n = 0;
    for (POSITION pos = readers.GetStartPosition(); pos;) {
        CFn* reader = readers.GetNext(pos);
        ++n;
        // The list grows upward from the parameter. For h = 14 the first two readers are at 212
        // and 198, and the heading, one line further up, at 184. A null reader still takes its
        // line, with an empty text.
        Box(210, 240 - h - n * h, reader ? reader->GetName() : std::string(), CT_FUNCTION, nullptr);
    }
    if (n > 0) Text(210, 240 - h - (n + 1) * h, AppTitle("STR_FN_DEPS", TITLE_GET));
}

bool CAttrContext::Click(int x, int y) {
    bool moved = false;
    // The loop works on a copy and the rebuild waits until after it, so each box is tested against
    // the drawing that was clicked. When several parameter boxes lie under the point, the last one
    // becomes the focus.
    const std::vector<ContextBox> boxes = m_boxes;
    for (const ContextBox& box : boxes) {
        if (x < box.rect.left || x >= box.rect.right || y < box.rect.top || y >= box.rect.bottom) continue;
        switch (box.target) {
            case CT_FUNCTION:
                AppMessageBox("MB_CANT_EXAMINE_FNS");
                break;
            case CT_SELF:
                AppMessageBox("MB_REMOTE_TERM");
                break;
            case CT_ATTR:
                SetFocus(box.attr);
                moved = true;
                break;
            case CT_FILE:
                break;
        }
    }
    if (moved) Build(m_h);
    return moved;
}

void ShowAttrContext(CAttr* attr) {
    // The focus is set even when no window may open, so a context drawing built later shows this
    // attribute.
    CAttrContext::SetFocus(attr);
    if (!Automated() && g_contextWindow) g_contextWindow();
}

void ContextSetWindow(ContextWindowFn window) {
    g_contextWindow = window;
}
