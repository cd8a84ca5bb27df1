// The data, title and services of a parameter's graph window.
#include "app/views/graph_services.h"

#include "framework/catalog/attr.h"
#include "framework/catalog/float_attr.h"
#include "framework/core/orvix_core.h"
#include "framework/core/preferences.h"
#include "framework/core/sub_obj.h"
#include "framework/util/notify.h"
#include "framework/util/titles.h"

namespace {

GraphWindowHooks g_hooks;

// A key without a title is shown as it stands, so a missing translation still leaves a readable
// text. An empty key returns before any lookup.
std::string Translated(const std::string& key) {
    if (key.empty()) return {};
    std::string title = AppTitle(key, TITLE_GET);
    return title.empty() ? key : title;
}

/// The label of an index: the value the first-dimension parameter shows there (a number
/// with its display digits), the index counted from 1 for a fixed dimension.
std::string IndexLabel(CAttr* root, int index) {
    if (!root) return std::to_string(index + 1);
    if (auto* number = dynamic_cast<CFloat*>(root)) return number->ValueToText(number->GetStr(index), index);
    return root->GetDisplayText(index);
}

}  // namespace

CNum* GraphableAttr(CAttr* attr) {
    return dynamic_cast<CNum*>(attr);
}

GraphData ReadGraphData(CAttr* attr) {
    GraphData data;
    if (!attr) return data;
    COrvixCore* core = OrvixCore();
    CPreferences* prefs = core ? core->CurrentTemplate() : nullptr;
    const std::string& name = attr->GetName();
    data.unit = prefs ? prefs->GetParamUnit(name.c_str()) : std::string();
    if (data.unit.empty()) data.unit = attr->GetCatalogUnit();
    if (const CParamPref* pref = prefs ? prefs->FindParamPref(name.c_str()) : nullptr) data.variant = pref->variant;
    data.unitText = Translated(data.unit);
    CDimensions& dims = attr->Dims();
    // The first dimension may be empty, but there is at least one series, so a parameter without a
    // second dimension still gets one row of values.
    data.indexCount = std::max(0, dims.GetSize(0));
    data.seriesCount = std::max(1, dims.GetSize(1));
    const int count = attr->GetCount();
    data.values.assign(data.seriesCount, std::vector<double>(data.indexCount, -1.0e8));
    for (int r = 0; r < data.seriesCount; ++r)
        for (int j = 0; j < data.indexCount; ++j) {
            // The first dimension runs fastest: with 12 indexes, series 2 and index 3 is element
            // 27. Places at or past the attribute's count keep the -1.0e8 they were filled with.
            const int flat = r * data.indexCount + j;
            if (flat < count) data.values[r][j] = attr->GetFloatAt(flat, data.variant, data.unit.c_str());
        }
    const double low = CAttr::GetMinFloat(attr, data.variant, data.unit.c_str());
    const double high = CAttr::GetMaxFloat(attr, data.variant, data.unit.c_str());
    // Without a present value the axis is that of zero values, not of the no value.
    data.anyValue = count > 0 && low != -1.0e8;
    if (data.anyValue) {
        data.vmin = low;
        data.vmax = high;
    }
    CAttr* root = dims.Root(0);
    data.indexLabels.resize(data.indexCount);
    // An attribute that is its own first dimension is labelled 1, 2, 3 and so on, not with the
    // values the graph itself draws.
    for (int j = 0; j < data.indexCount; ++j) data.indexLabels[j] = IndexLabel(root && root != attr ? root : nullptr, j);
    data.firstDimName = Translated(dims.GetRootName(0));
    data.secondDimName = Translated(dims.GetRootName(1));
    return data;
}

std::string GraphTitle(CAttr* attr) {
    if (!attr) return {};
    std::string title = attr->GetTitle();
    if (title.empty()) title = "(" + attr->GetName() + ")";
    title += " - ";
    if (CSubObj* file = attr->GetFile()) {
        const std::string& name = file->GetFilename();
        // The first backslash decides, so "a\b\c" is shown as "b\c" and a name without one is
        // shown whole.
        const size_t slash = name.find('\\');
        title += (slash == std::string::npos ? name : name.substr(slash + 1)) + " " + Translated(file->GetName());
    }
    return title;
}

std::string GraphLegend(const GraphData& data) {
    const std::string first = data.indexLabels.empty() ? std::string() : data.indexLabels.front();
    const std::string last = data.indexLabels.empty() ? std::string() : data.indexLabels.back();
    return data.firstDimName + " (" + first + " - " + last + ")";
}

// Until this is called all four hooks are null, which is why each caller tests its hook and the
// services also run without a desktop.
void SetGraphWindowHooks(const GraphWindowHooks& hooks) { g_hooks = hooks; }

bool GraphWindowsAvailable() { return g_hooks.open != nullptr; }

// The frame is brought forward before the core is notified. AnswerGraphNotice does the retitling
// when it receives that code. False covers both an attribute that can't be graphed and one without
// an open graph.
bool ShowOpenGraph(CAttr* attr) {
    CNum* number = GraphableAttr(attr);
    if (!number || !number->GraphFrame()) return false;
    if (g_hooks.activate) g_hooks.activate(number);
    if (COrvixCore* core = OrvixCore()) core->Notify(NOTIFY_ATTR_CHANGED, attr);
    return true;
}

void OpenGraph(CAttr* attr, CVisualPref* pref) {
    if (g_hooks.open) g_hooks.open(attr, pref);
}

// handled is set before data is looked at, so a known code with null data is still claimed
// although the result is 0. The pointer must have been turned into void* from a CAttr*, because
// the cast back assumes exactly that type. An attribute without an open graph still answers 1.
int AnswerGraphNotice(int code, void* data, bool& handled) {
    handled = code == NOTIFY_ATTR_CHANGED || code == NOTIFY_ATTR_DESTROYED;
    if (!handled) return 0;
    if (!data) return 0;
    CNum* number = GraphableAttr(static_cast<CAttr*>(data));
    if (number && number->GraphFrame()) {
        if (code == NOTIFY_ATTR_CHANGED && g_hooks.retitle) g_hooks.retitle(number);
        if (code == NOTIFY_ATTR_DESTROYED && g_hooks.close) g_hooks.close(number);
    }
    return 1;
}
