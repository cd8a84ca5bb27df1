// The window-free half of the interface resources.
#include "app/interface_res.h"

#include <algorithm>

#include "framework/catalog/attr.h"
#include "framework/catalog/catalog_flags.h"
#include "framework/catalog/listing.h"
#include "framework/core/interface_metrics.h"
#include "framework/core/orvix_core.h"
#include "framework/core/preferences.h"

namespace {

/// The scheme colours: 8 and 11 silver; 9 and 10 light grey (palette-relative colours are
/// given as plain RGB: there is no palette to realise them in).
constexpr int kColour8 = 0xC0C0C0;
constexpr int kColour9 = 0xDCDCDC;
constexpr int kColour10 = 0xDCDCDC;
constexpr int kColour11 = 0xC0C0C0;

/// The value kind of the attribute's listing, its remote target's for a remote attribute;
/// KIND_NONE without a listing.
int ValueKind(CAttr* attr) {
    // A null attribute, a missing listing and a missing target all fall through to KIND_NONE, so
    // callers need no null check of their own.
    CListing* listing = attr ? attr->GetListing() : nullptr;
    CListing* target = listing ? listing->GetTarget() : nullptr;
    return target ? target->kind : KIND_NONE;
}

}  // namespace

CInterface& CInterface::Get() {
    static CInterface interface;
    return interface;
}

CInterface::CInterface() { Reset(); }

// Also run by the constructor, so the first Get() resets the metrics record, which lives outside
// this object. The font pointer is only forgotten, not freed; the object does not own it.
void CInterface::Reset() {
    m_buttonShadow = 0x808080;
    m_cascade = 0;
    m_listItemHeight = m_treeItemHeight = 0;
    m_font = nullptr;
    // The first sixteen entries hold the standard colours; 253 and 254 the light grey.
    static constexpr int kStandard[16] = {0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080,
                                          0x808000, 0xC0C0C0, 0x808080, 0x0000FF, 0x00FF00, 0x00FFFF,
                                          0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
    m_palette.fill(0);
    // Entries 16 to 252 and 255 keep the 0 from the fill, which is black.
    for (int i = 0; i < 16; ++i) m_palette[i] = kStandard[i];
    m_palette[253] = m_palette[254] = 0xDCDCDC;
    Metrics() = InterfaceMetrics();
}

int CInterface::GetColor(int index) const {
    switch (index) {
    case 0:
    case 7: return 0x000000;
    case 1: return 0xFFFFFF;
    case 2: return 0x404040;
    case 3:
    case 5: return 0x808080;
    case 4: return m_buttonShadow;
    case 6: return 0x0000FF;
    case 8: return kColour8;
    case 9: return kColour9;
    case 10: return kColour10;
    case 11: return kColour11;
    default: return -1;
    }
}

int CInterface::NextCascadeOffset() {
    const int offset = m_cascade;
    // The test looks at the offset just handed out, so 60 is still given once before the cascade
    // returns to 0.
    m_cascade = m_cascade >= 60 ? 0 : m_cascade + 10;
    return offset;
}

int CInterface::TemplateFontSize() {
    COrvixCore* core = OrvixCore();
    CPreferences* preferences = core ? core->CurrentTemplate() : nullptr;
    return preferences ? preferences->fontSize : 8;
}

int CInterface::DropCtrlWidth(CAttr* attr) const {
    switch (ValueKind(attr)) {
    case KIND_NONE: return 0;
    // Each point above or below size 8 changes the width by 25: size 8 gives 200, size 10 gives
    // 250, size 7 gives 175.
    case KIND_DTE: return (TemplateFontSize() - 8) * 50 / 2 + 200;
    case KIND_STR: return 215;
    default: return 200;
    }
}

int CInterface::DropCtrlItemHeight(CAttr* attr) const {
    switch (ValueKind(attr)) {
    case KIND_NONE: return 0;
    // The height set by the open list editor wins; 20 stands in while it is 0.
    case KIND_LST: return m_listItemHeight > 0 ? m_listItemHeight : 20;
    case KIND_OBR: return m_treeItemHeight > 0 ? static_cast<short>(m_treeItemHeight) : 20;
    case KIND_STR: return 1;
    default: return 20;
    }
}

InterfaceMetrics& CInterface::Metrics() { return InterfaceMetricsRecord(); }

void CInterface::SetFontMetrics(int averageCharWidth, int height, int leading) {
    InterfaceMetrics& metrics = Metrics();
    metrics.cellWidth = averageCharWidth * 12;
    metrics.lineHeight = height + leading + 1;
}

BitmapSource CInterface::FindBitmap(const std::string& name, const std::string& usersFolder) {
    constexpr const char kResource[] = "res://";
    const bool resource = name.rfind(kResource, 0) == 0;
    // sizeof counts the terminating zero, hence the 1 taken off to skip exactly the six characters
    // of the prefix.
    const std::string rest = resource ? name.substr(sizeof kResource - 1) : name;
    if (rest.empty()) return {};
    // Tested after the prefix is cut, so a resource name with a leading slash or a drive is
    // refused as well.
    if (rest.front() == '/' || rest.front() == '\\' || (rest.size() > 1 && rest[1] == ':')) return {};
    // A template written on another system may separate folders with backslashes.
    size_t start = 0;
    while (start <= rest.size()) {
        const size_t end = std::min(rest.find_first_of("/\\", start), rest.size());
        // Compares whole components only: "a/../b" is refused, while "a..b" passes. The last
        // component ends at the string's size, and the step past it ends the loop.
        if (rest.compare(start, end - start, "..") == 0) return {};
        start = end + 1;
    }
    if (resource) return {BitmapSource::RESOURCE, rest};
    // Only file names need the users folder, so resources are answered before this test. The file
    // itself is not looked for.
    if (usersFolder.empty()) return {};
    return {BitmapSource::FILE, usersFolder + "/" + rest};
}

// Returns 1 when the request was filled and 0 when the code or its index is not served.
int CInterface::Answer(int code, NotifyInterface& request) {
    switch (code) {
    case NOTIFY_INTERFACE_PALETTE:
        // The answer points at this object's own array, not at a copy, so a write through it would
        // change the palette.
        request.answer = const_cast<int*>(m_palette.data());
        return 1;
    case NOTIFY_INTERFACE_FONT:
        request.answer = m_font;
        return m_font ? 1 : 0;
    case NOTIFY_INTERFACE_METRIC:
        if (request.which != 0 && request.which != 1) return 0;
        request.value = request.which == 0 ? Metrics().cellWidth : Metrics().lineHeight;
        return 1;
    case NOTIFY_INTERFACE_COLOR:
        // Narrower than GetColor: only the button shadow and the four scheme colours are answered,
        // though the table knows 0 to 11.
        if (request.which != 4 && (request.which < 8 || request.which > 11)) return 0;
        request.value = GetColor(request.which);
        return 1;
    case NOTIFY_DROP_METRIC:
        // 0 asks for the width and 2 for the item height; any other index, 1 included, is refused.
        if (request.which == 0) request.value = DropCtrlWidth(request.attr);
        else if (request.which == 2) request.value = DropCtrlItemHeight(request.attr);
        else return 0;
        return 1;
    default: return 0;
    }
}
