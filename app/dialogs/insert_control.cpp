// The insert-control chooser without its window.
#include "app/dialogs/insert_control.h"

#include "framework/catalog/attr_catalog.h"
#include "framework/catalog/catalog_flags.h"
#include "framework/catalog/listing.h"
#include "framework/core/listing_view.h"
#include "framework/core/visual_pref.h"

namespace {

constexpr int kBitmap = 64;
constexpr int kTable = 2048;

// Shared by several kinds in OfferedControls, so a change of bit or label here reaches each list
// that uses them.
const OfferedControl kHorizontal{VK_HOR_GRID, "Horizontal"};
const OfferedControl kVertical{VK_VERT_GRID, "Vertical"};
const OfferedControl kTableControl{kTable, "Table"};

}  // namespace

const char* KindClassName(int kind) {
    static const char* const names[] = {"",         "CBitAttr",   "CBoolean",    "CDate",       "CFloat",
                                        "CListAttr", "CPictAttr", "CPtrAttr",    "CRemoteAttr", "CStaticAttr",
                                        "CStrAttr",  "CSubPtrAttr", "COverrideAttr", "CFloat (Integer)"};
    // The empty entry at index 0 lets the kind serve directly as the index: 4 gives "CFloat" and
    // 13 gives "CFloat (Integer)".
    return kind >= 1 && kind <= 13 ? names[kind] : "";
}

std::vector<OfferedControl> OfferedControls(const CListing& listing, int dimensionCheck) {
    // A default view of 0 means nothing but "None" is offered. Beyond that test, only KIND_BIT
    // uses the view to pick its control.
    const int bits = LayoutOfListing(listing).defaultView.kind;
    const std::vector<OfferedControl> none{{0, "None"}};
    if (bits == 0) return none;
    std::vector<OfferedControl> offered;
    switch (listing.kind) {
    case KIND_BIT:
        if (bits == VK_GRAPHIC)
            offered = {{VK_GRAPHIC, "Graphic"}};
        else if (bits == VK_HOR_GRID)
            offered = {kHorizontal};
        else
            offered = {{kBitmap, "Bitmap"}};
        break;
    case KIND_BOL: offered = {kHorizontal, kVertical, {VK_BUTTON, "Button"}, kTableControl}; break;
    case KIND_DTE:
    case KIND_FLT:
    case KIND_LST:
    case KIND_OBR: offered = {kHorizontal, kVertical, kTableControl}; break;
    case KIND_PIC: offered = {{VK_PICTURE, "Picture"}}; break;
    case KIND_RMT:
    case KIND_SBR:
    case KIND_OVR: offered = {kHorizontal, {VK_DRILL, "Drill-down"}, kTableControl}; break;
    case KIND_STA: offered = {{VK_STATIC, "Static"}}; break;
    case KIND_STR: offered = {{VK_MEMO, "Memo"}, kTableControl}; break;
    default: return none;
    }
    // Dimension check 0 removes Horizontal and 1 removes Table. A KIND_FLT listing thus offers
    // Vertical and Table at 0, Horizontal and Vertical at 1, and all three at any other value. A
    // KIND_BIT listing with only Horizontal ends with an empty list at 0.
    std::erase_if(offered, [dimensionCheck](const OfferedControl& control) {
        return (control.bit == VK_HOR_GRID && dimensionCheck == 0) || (control.bit == kTable && dimensionCheck == 1);
    });
    return offered;
}

// The root type stays at the bottom of m_types, which holds one entry more than m_path. Down and
// Up change both together, so CurrentType always has an entry to return. The list itself is filled
// only by Open.
CInsertControlDlg::CInsertControlDlg(const std::string& objectType) : m_types{objectType} {}

void CInsertControlDlg::Open() { Refill(); }

void CInsertControlDlg::Refill() {
    FillAccessParamList(&m_params, CurrentType().c_str(), kListFlags);
    // The old line number belonged to the previous list, so the selection is dropped before the
    // step that derives the other fields from it.
    m_line = -1;
    SelectionStep();
}

CListing* CInsertControlDlg::SelectedListing() const {
    return m_selected.empty() ? nullptr : AttrCatalog().Find(m_selected);
}

void CInsertControlDlg::SelectionStep() {
    // Everything derived from the selection is reset first, so a name without a listing leaves no
    // offers, label or Down permission behind.
    m_offered.clear();
    m_downKind = false;
    m_selected = m_params.GetParam(m_line);
    m_classLabel.clear();
    if (CListing* listing = SelectedListing()) {
        m_offered = OfferedControls(*listing, AttrCatalog().CheckDim(m_selected));
        m_classLabel = KindClassName(listing->kind);
        m_downKind = listing->kind == KIND_OBR || listing->kind == KIND_SBR;
    }
    // The first offered control becomes the choice, so each new parameter selection discards an
    // earlier SelectControl.
    m_bit = m_offered.empty() ? 0 : m_offered.front().bit;
}

void CInsertControlDlg::SelectParam(int line) {
    // A line outside the list counts as no selection, and the step still runs to clear what the
    // previous line had set.
    m_line = line >= 0 && line < m_params.Count() ? line : -1;
    SelectionStep();
}

void CInsertControlDlg::SelectControl(int index) {
    m_bit = index >= 0 && index < static_cast<int>(m_offered.size()) ? m_offered[static_cast<size_t>(index)].bit : 0;
}

void CInsertControlDlg::Down() {
    CListing* listing = SelectedListing();
    if (!listing || (listing->kind != KIND_OBR && listing->kind != KIND_SBR)) return;
    // The first choice of a pointer listing is taken as the name of its target type; when it is
    // empty, both stacks stay as they are.
    const std::string target = listing->GetChoice(0);
    if (target.empty()) return;
    // Pushed before Refill, which replaces m_selected.
    m_path.push_back(m_selected);
    m_types.push_back(target);
    Refill();
}

void CInsertControlDlg::Up() {
    if (m_path.empty()) return;
    m_path.pop_back();
    m_types.pop_back();
    // The list of the upper type opens with no line selected; the pointer parameter that was
    // followed is not selected again.
    Refill();
}

std::string CInsertControlDlg::PathLabel() const {
    std::string label;
    for (const std::string& name : m_path) label += name + "->";
    return label;
}

std::string CInsertControlDlg::GetParamList() const {
    if (m_selected.empty()) return {};
    std::string chain;
    // With the path A, B and the selected name C the result is "#RD:A:#RD:B:C".
    for (const std::string& name : m_path) chain += "#RD:" + name + ":";
    return chain + m_selected;
}
