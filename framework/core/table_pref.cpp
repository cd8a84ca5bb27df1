// Table preferences: queries, sizes in the folder, building from parameters and single
// visuals, dimension and replacement handling, and the "Table" element.
#include "framework/core/table_pref.h"
#include "framework/core/template_text.h"

#include <algorithm>
#include <exception>

#include "framework/catalog/attr_catalog.h"
#include "framework/catalog/file_elements.h"
#include "framework/catalog/listing.h"
#include "framework/catalog/param_access.h"
#include "framework/core/folder.h"
#include "framework/core/interface_metrics.h"
#include "framework/core/listing_view.h"
#include "framework/core/preferences.h"
#include "framework/util/exceptions.h"
#include "framework/util/file.h"
#include "framework/util/message.h"
#include "framework/util/orvix_thread.h"
#include "framework/util/text_helpers.h"

namespace {

/// Tables of templates older than this get at least five data rows.
constexpr int kWidenedScience = 20010823;
constexpr int kWidenedRows = 5;

// An empty name gives null without asking the catalog. A name the catalog does not know also gives
// null, so the callers test the result before they use it.
CListing* ListingOf(const std::string& name) { return name.empty() ? nullptr : AttrCatalog().Find(name); }

/// Equal, or equal without remote prefixes.
bool SameName(const std::string& a, const std::string& b) {
    // One remote prefix on either side is enough to compare both names by their table keys, so a
    // prefixed parameter matches its plain name, and two names that differ in the prefix alone
    // match as well.
    return a == b || ((HasRemoteNamePrefix(a.c_str()) || HasRemoteNamePrefix(b.c_str())) &&
                      TableKeyOf(a.c_str()) == TableKeyOf(b.c_str()));
}

/// A listing's dimension, a fixed size counting as none.
std::string ListingDim(const CListing& listing, int which) {
    // A dimension such as "10" comes back empty, so the callers treat it as if the listing had no
    // dimension there; a named one comes back unchanged.
    const std::string& dim = listing.Dim(which);
    return StrIsNumber(dim.c_str()) ? std::string() : dim;
}

// The wide type takes the signed sizes and the unsigned table flags alike, so a flag word with its
// top bit set is still written as a positive number.
void WriteNumber(CFile& file, const char* tag, long long value) {
    WriteTemplateElement(file, tag, std::to_string(value).c_str());
}

}  // namespace

// This is the key form of m_prefs: the name without its remote prefix. Null gives an empty key,
// and a name for which the stripping returns nothing is used whole.
std::string TableKeyOf(const char* name) {
    const char* stripped = StripRemoteNamePrefix(name ? name : "");
    return stripped ? stripped : (name ? name : "");
}

CTablePref::CTablePref(CFolder& folder) : m_folder(folder) {}

CTablePref::~CTablePref() = default;

CPreferences* CTablePref::Template() const { return m_folder.Template(); }

// The caller owns the raw pointer; the callers here wrap it in a unique_ptr at once.
CVisualPref* CTablePref::NewPref() { return new CVisualPref(&m_folder); }

// Parameters are appended behind those already here, while a preference replaces the one held
// under the same key. A self copy is refused because a vector cannot insert a range of its own
// elements.
void CTablePref::Copy(const CTablePref& other) {
    if (&other == this) throw CInvalidArgException("a table copied onto itself");
    m_params.insert(m_params.end(), other.m_params.begin(), other.m_params.end());
    m_dim0 = other.m_dim0;
    m_dim1 = other.m_dim1;
    for (const auto& [key, pref] : other.m_prefs) {
        auto copy = std::make_unique<CVisualPref>(*pref);
        // The copied preference still points to the source's folder, so it is turned to this
        // table's folder before it is stored.
        copy->folder = &m_folder;
        m_prefs[key] = std::move(copy);
    }
    DataRows = other.DataRows;
    DataCols = other.DataCols;
    ColsRes = other.ColsRes;
    RowsRes = other.RowsRes;
    HeaderSize = other.HeaderSize;
    Flags = other.Flags;
    rowOffset = other.rowOffset;
    colOffset = other.colOffset;
    Title = other.Title;
    Name = other.Name;
}

std::string CTablePref::GetParamFromIndex(int index) const {
    return index >= 0 && index < GetNumParams() ? m_params[index] : std::string();
}

int CTablePref::FindParamIndex(const char* name) const {
    if (!name) return -1;
    for (int i = 0; i < GetNumParams(); ++i)
        if (SameName(m_params[i], name)) return i;
    return -1;
}

bool CTablePref::HasParam(const char* name) const { return name && *name && FindPref(name); }

CVisualPref* CTablePref::GetPref(const char* name) { return name && *name ? FindPref(name) : nullptr; }

const CVisualPref* CTablePref::GetPref(const char* name) const { return name && *name ? FindPref(name) : nullptr; }

// The lookup ignores a remote prefix, since keys are stored without one. The table keeps
// ownership, and the pointer dies when the entry is replaced or erased.
CVisualPref* CTablePref::FindPref(const char* name) const {
    auto found = m_prefs.find(TableKeyOf(name));
    return found == m_prefs.end() ? nullptr : found->second.get();
}

// The preference keeps the full name, prefix included, while the key drops it. A preference
// already held under that key is destroyed, so pointers to it must not be used afterwards.
void CTablePref::SetPref(const char* name, std::unique_ptr<CVisualPref> pref) {
    if (!name || !pref) return;
    pref->name = name;
    m_prefs[TableKeyOf(name)] = std::move(pref);
}

bool CTablePref::MovePref(const char* oldName, const char* newName) {
    auto found = m_prefs.find(TableKeyOf(oldName));
    if (found == m_prefs.end() || !newName) return false;
    // The preference is taken out and its entry erased before the new one is stored. Old and new
    // name can share a key when they differ in the prefix alone, and erasing last would then
    // delete the entry just stored.
    std::unique_ptr<CVisualPref> pref = std::move(found->second);
    m_prefs.erase(found);
    SetPref(newName, std::move(pref));
    return true;
}

const char* CTablePref::GetKeyFromPref(const CVisualPref* pref) const {
    // The result points into a string kept outside this object, which the next lookup through the
    // same slot clears; copy it if it must last. It is empty when the table does not hold the
    // preference.
    std::string& slot = ThreadGetString("CTablePref::GetKeyFromPref");
    slot.clear();
    for (const auto& [key, held] : m_prefs)
        if (held.get() == pref) slot = key;
    return slot.c_str();
}

std::string CTablePref::FindParamInPref(const char* name) const {
    if (!name) return {};
    // The compare is exact, unlike FindParamIndex, so a remote prefix makes a difference here. An
    // empty result can also mean that the parameter is listed but the table has no title.
    return std::find(m_params.begin(), m_params.end(), name) != m_params.end() ? Title : std::string();
}

unsigned CTablePref::GetFlags(const char* name) const {
    const CVisualPref* pref = GetPref(name);
    return pref ? pref->Flags : 0;
}

void CTablePref::SetFlags(const char* name, unsigned flags) {
    if (CVisualPref* pref = GetPref(name)) pref->Flags = flags;
}

void CTablePref::AddFlags(const char* name, unsigned flags) {
    if (CVisualPref* pref = GetPref(name)) pref->Flags |= flags;
}

void CTablePref::RemoveFlags(const char* name, unsigned flags) {
    if (CVisualPref* pref = name ? FindPref(name) : nullptr) pref->Flags &= ~flags;
}

// A vertical table with HeaderSize 3, 10 data rows and a title bar takes 14 rows. Otherwise each
// listed parameter that has a preference takes one row below the header row, so four of them with
// a title bar take 6.
int CTablePref::CalcFolderRows() const {
    const int titleBar = HasTitleBar() ? 1 : 0;
    long long rows = 0;
    if (IsVert())
        rows = static_cast<long long>(HeaderSize) + DataRows + titleBar;
    else if (HasFlag(TPF_NO_HEADER))
        rows = titleBar + 1;
    else
        rows = titleBar + 1 + std::count_if(m_params.begin(), m_params.end(),
                                            [&](const std::string& p) { return FindPref(p.c_str()) != nullptr; });
    // The sum is made in a wide type and cut to one above the grid's limit, so a table that is too
    // large stays distinguishable from one that just fits.
    return static_cast<int>(std::clamp<long long>(rows, 0, kFolderGridMaxRows + 1LL));
}

int CTablePref::CalcFolderCols() const {
    long long cols = 0;
    if (IsHor()) {
        // One width serves all data columns of a horizontal table: that of the first parameter,
        // else of the first dimension, else 1. Width 2 with 5 data columns and HeaderSize 3 gives
        // 13.
        const CVisualPref* first = m_params.empty() ? nullptr : FindPref(m_params.front().c_str());
        if (!first) first = GetDim0Pref();
        cols = static_cast<long long>(first ? first->ColWidth : 1) * DataCols + HeaderSize;
    } else if (!m_params.empty()) {
        // A single visual counts its width once, others once per data column. A single of width 2
        // beside a grid of width 1 with DataCols 4 gives 6, and the header column makes it 7.
        for (const std::string& param : m_params)
            if (const CVisualPref* pref = FindPref(param.c_str()))
                cols += (pref->Flags & VPF_SINGLE) ? pref->ColWidth : static_cast<long long>(pref->ColWidth) * DataCols;
        if (!HasFlag(TPF_NO_HEADER)) ++cols;
    }
    return static_cast<int>(std::clamp<long long>(cols, 0, kFolderGridMaxCols + 1LL));
}

// The size is computed afresh from the current parameters instead of being taken from RowsRes and
// ColsRes, so it holds even when those have not been updated.
void CTablePref::GetVisualRect(PixelRect& rect, int row, int col) const {
    const InterfaceMetrics& metrics = InterfaceMetricsRecord();
    rect.left = metrics.ColumnX(col);
    rect.top = metrics.RowY(row);
    rect.right = rect.left + CalcFolderCols() * metrics.cellWidth;
    rect.bottom = rect.top + CalcFolderRows() * metrics.lineHeight;
}

void CTablePref::PlaceInFolder() {
    RowsRes = CalcFolderRows();
    ColsRes = CalcFolderCols();
    // The row starts at -1, so a table whose name is not found in the folder gets its new size but
    // is not placed.
    int row = -1, col = -1;
    m_folder.FindCell(Name, row, col);
    if (row >= 0) m_folder.PlaceName(Name, row, col, RowsRes, ColsRes, true);
}

bool CTablePref::IsValidParameter(const char* name) const {
    CListing* listing = name ? ListingOf(name) : nullptr;
    if (!listing) return false;
    // The first parameter decides the dimensions, so anything listed is accepted into an empty
    // table. The first dimension itself is accepted as well, since its own listing need not have
    // the table's dimensions.
    if (m_params.empty() || SameName(name, m_dim0)) return true;
    return ListingDim(*listing, 0) == TableKeyOf(m_dim0.c_str()) && ListingDim(*listing, 1) == TableKeyOf(m_dim1.c_str());
}

// Nothing happens for a parameter already in the table or for a listed one whose dimensions do not
// fit. A name without a listing is accepted, but it sets no dimensions and no default view.
void CTablePref::InsertParam(int index, const char* nameText, int digits, int colWidth, unsigned flags) {
    if (!nameText || FindParamIndex(nameText) >= 0) return;
    const std::string name = nameText;
    CListing* listing = ListingOf(name);
    if (listing && !IsValidParameter(nameText)) return;
    const std::string remotePath = RemoteNamePrefix(nameText);
    CPreferences* preferences = Template();
    if (listing && m_params.empty()) {
        const std::string d0 = ListingDim(*listing, 0), d1 = ListingDim(*listing, 1);
        // The first listed parameter gives the table its dimensions, which inherit its remote
        // prefix. If both are fixed sizes or absent, the parameter becomes its own first
        // dimension.
        m_dim0 = d0.empty() ? std::string() : remotePath + d0;
        m_dim1 = d1.empty() ? std::string() : remotePath + d1;
        if (m_dim0.empty() && m_dim1.empty()) m_dim0 = name;
        if (!m_dim0.empty()) {
            if (!FindPref(m_dim0.c_str())) {
                SetPref(m_dim0.c_str(), std::unique_ptr<CVisualPref>(NewPref()));
                CreateDimPref(m_dim0.c_str(), FindPref(m_dim0.c_str()));
            }
            // A shown first dimension goes to the front of the list, and the index moves with it:
            // a request for position 0 becomes 1, so the parameter lands behind its dimension.
            if (FindParamIndex(m_dim0.c_str()) < 0 && HasFlag(TPF_DIM0_SHOWN)) {
                m_params.insert(m_params.begin(), m_dim0);
                ++index;
            }
            CVisualPref* dimPref = FindPref(m_dim0.c_str());
            // A parameter that is its own dimension already has a preference by now, so the
            // general creation step further down is skipped for it. The caller's flags, width and
            // digits therefore have to be applied here.
            if (m_dim0 == name) {
                dimPref->Flags = flags;
                dimPref->ColWidth = colWidth;
                if (digits != 2 && preferences) preferences->SetParamDigits(nameText, digits);
            }
            if (CListing* dimListing = ListingOf(m_dim0))
                SetListingDefaultView(*dimListing, IsHor() ? VK_HOR_GRID : VK_VERT_GRID, dimPref->HeaderSize, 1, 1);
        }
        if (!m_dim1.empty()) {
            if (!FindPref(m_dim1.c_str())) {
                SetPref(m_dim1.c_str(), std::unique_ptr<CVisualPref>(NewPref()));
                CreateDimPref(m_dim1.c_str(), FindPref(m_dim1.c_str()));
            }
            // The second dimension runs across the first, so its default grid is of the opposite
            // kind to the table's.
            if (CListing* dimListing = ListingOf(m_dim1))
                SetListingDefaultView(*dimListing, IsHor() ? VK_VERT_GRID : VK_HOR_GRID, 1, 1, 1);
        }
    }
    if (!FindPref(nameText)) {
        auto pref = std::unique_ptr<CVisualPref>(NewPref());
        const int kind = IsHor() ? VK_HOR_GRID : VK_VERT_GRID;
        pref->Set(kind, name, digits, HeaderSize, DataRows, DataCols, colWidth, flags);
        if (listing) SetListingDefaultView(*listing, kind, HeaderSize, DataRows, DataCols);
        SetPref(nameText, std::move(pref));
    }
    if (FindParamIndex(nameText) < 0) {
        // A second dimension is not added to the parameter list here; the flag alone marks it as
        // shown. For other names the index is clamped, so -1 inserts at the front and a value past
        // the end appends.
        if (SameName(name, m_dim1)) {
            AddFlags(TPF_DIM1_SHOWN);
        } else {
            index = std::clamp(index, 0, GetNumParams());
            m_params.insert(m_params.begin() + index, name);
        }
    }
    // This comes last because the size depends on the parameters and preferences just added.
    PlaceInFolder();
}

void CTablePref::AppendParam(const char* name, int digits, int colWidth, unsigned flags) {
    if (!name) return;
    const unsigned visualFlags = ApplyIntegerFlag(Template(), name, flags);
    InsertParam(GetNumParams(), name, digits, colWidth, visualFlags);
}

void CTablePref::Init(const CVisualPref* pref, const char* name, unsigned flags) {
    if (!pref || !name) return;
    // Header size, flags and data counts must be set before MakeCompatiblePref, which reads them
    // from the table. A header size of 6 becomes 4, and 0 becomes 1.
    HeaderSize = std::clamp(pref->HeaderSize, 1, 4);
    Flags = flags;
    DataRows = pref->ViewRows;
    DataCols = pref->ViewCols;
    // The fitting is done on a copy, so the caller's preference stays as it is.
    CVisualPref copy(*pref);
    copy.TableNum = -1;
    MakeCompatiblePref(&copy, false);
    CPreferences* preferences = Template();
    const int digits = preferences ? preferences->GetParamDigits(name) : 2;
    const unsigned visualFlags = ApplyIntegerFlag(preferences, name, copy.Flags);
    InsertParam(GetNumParams(), name, digits, copy.ColWidth, visualFlags);
    // Without a header, the leading dimension is dropped from the list, but not when it is the
    // sole parameter, so the table is not left empty.
    if ((flags & TPF_NO_HEADER) && GetNumParams() > 1 && m_params.front() == m_dim0) m_params.erase(m_params.begin());
    DataRows = pref->ViewRows;
    DataCols = pref->ViewCols;
    rowOffset = pref->rowOffset;
    colOffset = pref->colOffset;
    RowsRes = std::max(RowsRes, 1);
    ColsRes = std::max(ColsRes, 1);
}

void CTablePref::RemoveParam(const char* nameText) {
    if (!nameText) return;
    const std::string name = nameText;
    const bool dim0 = SameName(name, m_dim0), dim1 = !dim0 && SameName(name, m_dim1);
    if (dim0)
        RemoveFlags(TPF_DIM0_SHOWN);
    else if (dim1)
        RemoveFlags(TPF_DIM1_SHOWN);
    const int index = FindParamIndex(nameText);
    if (index >= 0) m_params.erase(m_params.begin() + index);
    // The preference of a dimension stays, because the table still refers to it through m_dim0 or
    // m_dim1; removing a dimension just hides it.
    if (!dim0 && !dim1) m_prefs.erase(TableKeyOf(nameText));
    if (CPreferences* preferences = Template()) preferences->CollectParamNames();
}

// Both names must already have preferences. The new one takes over the list position, and the old
// preference stays in the table.
bool CTablePref::ReplaceParamWithAnother(const char* oldName, const char* newName) {
    if (!oldName || !newName || !FindPref(oldName) || !FindPref(newName)) return false;
    const int index = FindParamIndex(oldName);
    if (index < 0) return false;
    m_params[index] = newName;
    if (HasFlag(TPF_NO_HEADER) && m_dim0 == oldName) m_dim0 = newName;
    if (CPreferences* preferences = Template()) preferences->CollectParamNames();
    return true;
}

CVisualPref* CTablePref::SetReplacementParam(const char* replacement, const char* shown) {
    if (!shown || !*shown || !replacement || !*replacement) return nullptr;
    CVisualPref* shownPref = FindPref(shown);
    if (!shownPref) return nullptr;
    CVisualPref* replacementPref = FindPref(replacement);
    if (!replacementPref) {
        // A replacement without a preference starts as a copy of the shown one, so it has the same
        // size and flags. The two are then linked to each other by name.
        SetPref(replacement, std::make_unique<CVisualPref>(*shownPref));
        replacementPref = FindPref(replacement);
    }
    replacementPref->name = replacement;
    replacementPref->ReplaceParam = shown;
    shownPref->ReplaceParam = replacement;
    CListing* shownListing = ListingOf(shown);
    CListing* replacementListing = ListingOf(replacement);
    // The catalog layouts are linked, and the default view shared, when both listings have the
    // same kind and dimensions, because a view made for one shape would not suit another.
    if (shownListing && replacementListing && shownListing->kind == replacementListing->kind &&
        shownListing->d0 == replacementListing->d0 && shownListing->d1 == replacementListing->d1) {
        ListingLayout& shownLayout = LayoutOfListing(*shownListing);
        ListingLayout& replacementLayout = LayoutOfListing(*replacementListing);
        shownLayout.replacementParam = replacement;
        replacementLayout.replacementParam = shown;
        replacementLayout.defaultView = shownLayout.defaultView;
    }
    return replacementPref;
}

void CTablePref::ValidateDims() {
    if (m_params.empty()) return;
    // The last parameter serves as the reference because the first may be the dimension itself.
    const std::string last = m_params.back();
    CListing* listing = ListingOf(last);
    if (!listing) return;
    const std::string remotePath = RemoteNamePrefix(last.c_str());
    std::string dims[2];
    for (int which = 0; which < 2; ++which) {
        dims[which] = ListingDim(*listing, which);
        if (!dims[which].empty() && !HasRemoteNamePrefix(dims[which].c_str())) dims[which] = remotePath + dims[which];
    }
    // When the last parameter is the first dimension, its own listing would not name it as such,
    // so the current value is kept.
    if (SameName(last, m_dim0)) dims[0] = m_dim0;
    if (dims[0] != m_dim0) {
        if (m_params.front() == m_dim0 && !m_dim0.empty()) m_params.front() = dims[0];
        if (!dims[0].empty()) MovePref(m_dim0.c_str(), dims[0].c_str());
    }
    if (dims[1] != m_dim1 && !m_dim1.empty() && !dims[1].empty() && FindPref(m_dim1.c_str()))
        MovePref(m_dim1.c_str(), dims[1].c_str());
    // The new names are stored last, since the moves above still need the old ones to find the
    // preferences.
    m_dim0 = dims[0];
    m_dim1 = dims[1];
}

void CTablePref::CreateDimPref(const char* dimName, CVisualPref* pref) {
    if (!dimName || !pref) return;
    // The flags are replaced as a whole, so a dimension does not stay single. Flags and width must
    // be set before the fitting call, which computes the sizes from them.
    pref->Flags = VPF_DIMENSION;
    pref->HeaderSize = 3;
    pref->ColWidth = 1;
    pref->ReplaceParam.clear();
    pref->HeaderSize = HeaderSize;
    MakeCompatiblePref(pref, m_dim1 == dimName);
}

void CTablePref::MakeCompatiblePref(CVisualPref* pref, bool secondDim) {
    if (!pref) return;
    // True when the visual runs downwards: ordinary parameters and the first dimension in a
    // vertical table, the second dimension in a horizontal one.
    const bool along = secondDim ? IsHor() : IsVert();
    if (pref->IsGrid()) pref->CtrlType = along ? VK_VERT_GRID : VK_HOR_GRID;
    pref->HeaderSize = along || !secondDim ? HeaderSize : 1;
    pref->TableNum = -1;
    const bool single = pref->Flags & VPF_SINGLE;
    if (!single) {
        pref->ViewCols = DataCols;
        pref->ViewRows = DataRows;
    } else if (along) {
        pref->ViewCols = 1;
        pref->ViewRows = DataRows;
    } else {
        if (!(pref->Flags & VPF_KEEP_ACROSS)) pref->Flags |= VPF_ACROSS;
        pref->ViewCols = DataCols;
        pref->ViewRows = 1;
    }
    // With HeaderSize 2, DataRows 10, DataCols 4 and ColWidth 2, a downward grid gets 12 rows by 8
    // columns, and a single one 2 columns. A grid running across gets 10 columns.
    if (along) {
        pref->RowsRes = pref->ViewRows + pref->HeaderSize;
        pref->ColsRes = single ? pref->ColWidth : pref->ColWidth * pref->ViewCols;
    } else {
        pref->ColsRes = pref->ViewCols * pref->ColWidth + pref->HeaderSize;
        pref->RowsRes = single ? 2 : DataRows;
    }
    // A second dimension spans the whole table in its own direction, so this overrides the extent
    // computed just above.
    if (secondDim) {
        if (along)
            pref->RowsRes = CalcFolderRows();
        else
            pref->ColsRes = CalcFolderCols();
    }
    // A single visual follows the table's scroll position in its running direction alone; its
    // other offset is left unchanged.
    if (!single) {
        pref->rowOffset = rowOffset;
        pref->colOffset = colOffset;
    } else if (along) {
        pref->rowOffset = rowOffset;
    } else {
        pref->colOffset = colOffset;
    }
}

void CTablePref::MakeCompatiblePrefs() {
    // The dimensions are brought up to date first, because the loop compares each parameter with
    // them.
    ValidateDims();
    const size_t count = m_params.size();
    for (size_t i = 0; i < count && i < m_params.size(); ++i) {
        const std::string param = m_params[i];
        const bool dim0 = SameName(param, m_dim0), dim1 = SameName(param, m_dim1);
        if ((dim0 && !HasFlag(TPF_DIM0_SHOWN)) || (dim1 && !HasFlag(TPF_DIM1_SHOWN))) continue;
        if (param.empty() || !(count < 2 || IsValidParameter(param.c_str()))) continue;
        if (CVisualPref* pref = FindPref(param.c_str())) MakeCompatiblePref(pref, dim1);
    }
}

void CTablePref::AddParams(CPreferences& preferences) const {
    auto remote = [](const std::string& name) { return HasRemoteNamePrefix(name.c_str()) ? PU_REMOTE : 0u; };
    for (const std::string& param : m_params)
        preferences.AddParamUse(param.c_str(), PU_NAMED | PU_SHOWN | PU_IN_TABLE | remote(param));
    // This pass also reaches preferences that are not in the parameter list, such as a hidden
    // dimension or a replacement partner; they count as used but not as shown.
    for (const auto& [key, pref] : m_prefs) preferences.AddParamUse(key.c_str(), PU_NAMED | PU_IN_TABLE | remote(key));
}

// The opening tag must already have been read. An empty result means that a visual failed to load
// or an exception was thrown, and the table may then be partly filled.
std::string CTablePref::Load(CFile& file) {
    std::map<std::string, std::unique_ptr<CVisualPref>> read;
    try {
        for (std::string tag = ReadFileTag(file); !tag.empty() && tag != "/Table"; tag = ReadFileTag(file)) {
            int* number = tag == "DataRows"     ? &DataRows
                          : tag == "DataCols"   ? &DataCols
                          : tag == "ColsRes"    ? &ColsRes
                          : tag == "RowsRes"    ? &RowsRes
                          : tag == "HeaderSize" ? &HeaderSize
                                                : nullptr;
            if (tag == "Name") {
                Name = ReadTemplateElement(file);
            } else if (tag == "Parameter") {
                const std::string param = ReadTemplateElement(file);
                // Parameters unknown to the catalog and repeated ones are dropped. Until one is
                // accepted, other elements except the name are read and discarded, so the
                // parameters have to come before the rest.
                if (ListingOf(param) && FindParamIndex(param.c_str()) < 0) m_params.push_back(param);
            } else if (m_params.empty()) {
                if (tag[0] != '/') ReadTemplateElement(file);
            } else if (tag == "Dims") {
                const std::string dims = ReadTemplateElement(file);
                const size_t comma = dims.find(',');
                // "X,Y" gives both dimensions, "X" just the first, and "1,Y" just the second,
                // since "1" stands for none.
                m_dim0 = dims.substr(0, comma);
                m_dim1 = comma == std::string::npos ? std::string() : dims.substr(comma + 1);
                if (m_dim0 == "1") m_dim0.clear();
                if (m_dim1 == "1") m_dim1.clear();
                ValidateDims();
            } else if (tag == "Visual") {
                auto pref = std::unique_ptr<CVisualPref>(NewPref());
                if (!pref->Load(file)) return {};
                // Visuals are held aside until the whole element is read, because the final
                // parameters and dimensions decide which of them belong to the table.
                if (ListingOf(pref->name)) read[TableKeyOf(pref->name.c_str())] = std::move(pref);
            } else if (number) {
                *number = TextToInt(ReadTemplateElement(file));
            } else if (tag == "Flags") {
                Flags = static_cast<unsigned>(TextToInt(ReadTemplateElement(file)));
            } else if (tag == "Title") {
                Title = ReadTemplateElement(file);
            } else {
                AppMessageBox("MB_BAD_XML_IN_TABLE");
                if (tag[0] != '/') ReadTemplateElement(file);
            }
        }
    } catch (const std::exception&) {
        return {};
    }
    if (m_params.empty()) {
        Name = "BAD";
        return Name;
    }
    KeepReadPrefs(read);
    const CPreferences* preferences = Template();
    if (preferences && preferences->science < kWidenedScience && DataRows < kWidenedRows && !HasFlag(TPF_NO_HEADER)) {
        // The stored height grows by the added rows, so it must be changed before DataRows: 3 data
        // rows in a height of 7 become 5 in 9.
        RowsRes += kWidenedRows - DataRows;
        DataRows = kWidenedRows;
    }
    for (const std::string& param : std::vector<std::string>(m_params)) {
        CVisualPref* pref = FindPref(param.c_str());
        CListing* listing = ListingOf(param);
        if (!pref || !listing) continue;
        // The catalog's replacement pairing takes precedence over the one read from the file.
        const std::string replacement = LayoutOfListing(*listing).replacementParam;
        if (!replacement.empty() && pref->ReplaceParam != replacement)
            SetReplacementParam(replacement.c_str(), param.c_str());
    }
    // The flag is derived from the list, whatever the stored flags said about it.
    if (m_params.front() == m_dim0)
        AddFlags(TPF_DIM0_SHOWN);
    else
        RemoveFlags(TPF_DIM0_SHOWN);
    return Name;
}

void CTablePref::KeepReadPrefs(std::map<std::string, std::unique_ptr<CVisualPref>>& read) {
    auto inTable = [&](const std::string& name) {
        return !name.empty() && (name == m_dim0 || name == m_dim1 ||
                                 std::any_of(m_params.begin(), m_params.end(), [&](const std::string& param) {
                                     // A preference is kept when its name occurs inside a
                                     // parameter's name, so a plain name also matches a parameter
                                     // that carries a remote prefix.
                                     return param.find(name) != std::string::npos;
                                 }));
    };
    for (auto& [key, pref] : read)
        if (inTable(pref->name)) m_prefs[key] = std::move(pref);
    // The partner of a kept replacement pair stays with it.
    for (auto& [key, pref] : read) {
        // Entries moved in the first pass are null by now.
        if (!pref) continue;
        const CVisualPref* partner = FindPref(pref->ReplaceParam.c_str());
        if (partner && partner->ReplaceParam == pref->name) m_prefs[key] = std::move(pref);
    }
}

bool CTablePref::Save(CFile& file) const {
    file.Write("<Table>", 7);
    WriteTemplateElement(file, "Name", Name.c_str());
    for (const std::string& param : m_params) WriteTemplateElement(file, "Parameter", param.c_str());
    // A table with nothing but a first dimension writes it as a parameter, because Load rejects a
    // table without one and skips the dimensions until one has been read.
    if (m_params.empty() && HasDim0() && !StrIsNumber(m_dim0.c_str()) && !HasDim1())
        WriteTemplateElement(file, "Parameter", m_dim0.c_str());
    if (HasDim0() || HasDim1()) {
        const std::string dims = (HasDim0() ? m_dim0 : std::string("1")) + (HasDim1() ? "," + m_dim1 : std::string());
        WriteTemplateElement(file, "Dims", dims.c_str());
    }
    for (const auto& [key, pref] : m_prefs) pref->Save(file, key);
    WriteNumber(file, "DataRows", DataRows);
    WriteNumber(file, "DataCols", DataCols);
    WriteNumber(file, "ColsRes", ColsRes);
    WriteNumber(file, "RowsRes", RowsRes);
    WriteNumber(file, "HeaderSize", HeaderSize);
    // The new mark belongs to the running session and is left out of the stored flags.
    WriteNumber(file, "Flags", Flags & ~static_cast<unsigned>(TPF_NEW));
    WriteTemplateElement(file, "Title", Title.c_str());
    file.Write("</Table>", 8);
    return true;
}
