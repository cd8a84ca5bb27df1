// Folders: the grid changes within the folder's and the template's bounds, visual and table
// preferences, the default-layout operations and the "Folder" element.
#include "framework/core/folder.h"
#include "framework/core/template_text.h"

#include <algorithm>
#include <exception>
#include <set>

#include "framework/catalog/attr_catalog.h"
#include "framework/catalog/file_elements.h"
#include "framework/catalog/listing.h"
#include "framework/catalog/param_access.h"
#include "framework/core/listing_view.h"
#include "framework/core/preferences.h"
#include "framework/util/exceptions.h"
#include "framework/util/file.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"
#include "framework/util/titles.h"

namespace {

// Ties a grid of names to two maps, visuals by parameter name and tables by decimal number. Area
// changes go to the grid under a cell budget worked out from the template's other folders, and
// marks pass up to the owner unless the grid's suppression counter is above zero. The
// default-layout calls make a preference and claim its cells together, leaving the maps as they
// were when the area does not fit. Saving writes the cells before the visuals and tables, an order
// that loading relies on.
const char* const kCrLf = "\r\n";

/// Table keys are decimal numbers.
bool IsTableKey(const std::string& name) {
    // The empty test matters because all_of is true for an empty range, which would turn a free
    // cell into a table key.
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

/// The integer after the first occurrence of the letter in a location text; 0 without it.
int LocationPart(const std::string& location, char letter) {
    const size_t at = location.find(letter);
    // The whole rest of the text goes to TextToInt: for "R2 C0 H3 W4" and 'C' that is "0 H3 W4".
    return at == std::string::npos ? 0 : TextToInt(std::string_view(location).substr(at + 1));
}

std::string FolderKeyOf(std::string text) {
    text = StrToUpper(text);
    std::replace(text.begin(), text.end(), ' ', '_');
    return text;
}

/// Raises the grid's cell budget to what the template leaves for this folder while alive.
class CellBudget {
public:
    CellBudget(CFolderGrid& grid, long long cells) : m_grid(grid) { m_grid.maxCells = cells; }
    // Sets the fixed default, not the value found at construction, so a second budget nested on
    // the same grid would end the outer limit early.
    ~CellBudget() { m_grid.maxCells = kFolderGridMaxCells; }

private:
    CFolderGrid& m_grid;
};

}  // namespace

// The grid's callback captures this folder's address, so the object must stay where it was built;
// the deleted copy operations rule out implicit moves as well.
CFolder::CFolder(CObjectPref* owner, std::string key) : name(std::move(key)), m_owner(owner) {
    m_grid.SetMarkFn([this] { Mark(); });
}

CPreferences* CFolder::Template() const { return m_owner ? m_owner->Owner() : nullptr; }

void CFolder::Mark() {
    if (m_grid.markSuppression > 0 || !m_owner) return;
    m_owner->Mark();
}

// Adds up rows times columns of the template's other folders and leaves this one the rest: with
// 1,999,990 cells elsewhere, at most 10. Even at 0 the folder can change cells inside its present
// size, since the grid tests the budget only when it grows.
long long CFolder::CellsLeft() const {
    const CPreferences* preferences = Template();
    if (!preferences) return kFolderGridMaxCells;
    long long others = 0;
    for (const auto& [type, objectPref] : preferences->ObjectPrefs())
        for (const auto& folder : objectPref->folders)
            if (folder.get() != this) others += static_cast<long long>(folder->Rows()) * folder->Cols();
    return std::clamp(kTemplateMaxCells - others, 0LL, kFolderGridMaxCells);
}

bool CFolder::SetArea(const std::string& cellName, int row, int col, int height, int width) {
    CellBudget budget(m_grid, CellsLeft());
    return m_grid.SetArea(cellName, row, col, height, width);
}

void CFolder::RemoveName(const std::string& cellName, const std::string& replacement) {
    m_grid.RemoveName(cellName, replacement);
}

bool CFolder::PlaceName(const std::string& cellName, int row, int col, int height, int width, bool mark) {
    CellBudget budget(m_grid, CellsLeft());
    return m_grid.PlaceName(cellName, row, col, height, width, mark);
}

bool CFolder::ResizeName(const std::string& cellName, int heightChange, int widthChange) {
    CellBudget budget(m_grid, CellsLeft());
    return m_grid.ResizeName(cellName, heightChange, widthChange);
}

// The size comes from the visual, so the visual must be entered before it is placed. Parameters
// held by the folder's tables are not searched.
bool CFolder::PlaceVisual(const std::string& cellName, int row, int col) {
    const CVisualPref* pref = FindVisualPref(cellName.c_str(), FVP_OWN | FVP_OWNING_TYPE);
    return pref && SetArea(cellName, row, col, pref->RowsRes, pref->ColsRes);
}

CVisualPref* CFolder::FindVisualPref(const char* paramName, int flags) const {
    if (!paramName) return nullptr;
    if (flags & FVP_OWN) {
        auto found = m_visuals.find(paramName);
        if (found != m_visuals.end()) return found->second.get();
    }
    if (flags & FVP_TABLES)
        for (const auto& [key, table] : m_tables)
            if (CVisualPref* pref = table->FindPref(paramName)) return pref;
    if ((flags & FVP_OWNING_TYPE) && HasRemoteNamePrefix(paramName)) {
        // The owning type's layout holds the parameter under its own name.
        const std::string plain = TableKeyOf(paramName);
        CListing* listing = AttrCatalog().Find(plain);
        CPreferences* preferences = Template();
        if (!listing || !preferences || listing->objTypes.GetSize() == 0) return nullptr;
        // Only the listing's first object type counts as the owner. The owning-type flag is
        // cleared below, so the inner search is not asked to move on to another layout.
        auto owner = preferences->ObjectPrefs().find(listing->objTypes[0]);
        if (owner != preferences->ObjectPrefs().end())
            return owner->second->FindVisualPref(plain.c_str(), flags & ~FVP_OWNING_TYPE);
    }
    return nullptr;
}

// Takes ownership and destroys a visual already held under the key, so earlier pointers to that
// one become invalid. The grid is not touched.
CVisualPref* CFolder::SetVisualPref(const std::string& key, std::unique_ptr<CVisualPref> pref, bool mark) {
    if (!pref) return nullptr;
    pref->name = key;
    CVisualPref* entered = pref.get();
    m_visuals[key] = std::move(pref);
    if (mark) Mark();
    return entered;
}

std::unique_ptr<CVisualPref> CFolder::RemoveVisualPref(const std::string& key) {
    auto found = m_visuals.find(key);
    if (found == m_visuals.end()) return nullptr;
    std::unique_ptr<CVisualPref> pref = std::move(found->second);
    m_visuals.erase(found);
    Mark();
    return pref;
}

// Compares as numbers, since the map sorts keys as text and puts "10" before "9". Tables "1" and
// "3" give "4": gaps are not refilled, and an empty folder starts at "1".
std::string CFolder::NextTableNumber() const {
    long long largest = 0;
    for (const auto& [key, table] : m_tables) largest = std::max<long long>(largest, TextToInt(key));
    return std::to_string(largest + 1);
}

CTablePref* CFolder::NewTablePref(int row, int col, int dataRows, int dataCols, int headerSize, unsigned flags) {
    const std::string key = NextTableNumber();
    auto table = std::make_unique<CTablePref>(*this);
    table->Name = key;
    table->HeaderSize = headerSize;
    table->AddFlags(flags);
    table->DataRows = dataRows;
    table->DataCols = dataCols;
    // Cells are claimed before the table enters the map, so a refused area leaves the folder
    // unchanged. Names already in the area are overwritten.
    if (!SetArea(key, row, col, dataRows, dataCols)) return nullptr;
    CTablePref* made = table.get();
    m_tables[key] = std::move(table);
    Mark();
    return made;
}

// Neither claims cells nor raises a mark, unlike NewTablePref. A table already under the key is
// destroyed.
CTablePref* CFolder::AddTablePref(const std::string& key, std::unique_ptr<CTablePref> table) {
    if (!table) return nullptr;
    table->SetLayoutName(key);
    CTablePref* entered = table.get();
    m_tables[key] = std::move(table);
    return entered;
}

std::unique_ptr<CTablePref> CFolder::RemoveTablePref(const std::string& key) {
    auto found = m_tables.find(key);
    if (found == m_tables.end()) return nullptr;
    std::unique_ptr<CTablePref> table = std::move(found->second);
    m_tables.erase(found);
    Mark();
    return table;
}

CTablePref* CFolder::FindTablePref(const std::string& key) const {
    auto found = m_tables.find(key);
    return found == m_tables.end() ? nullptr : found->second.get();
}

CTablePref* CFolder::CheckTablePref(const std::string& key) const {
    if (CTablePref* table = FindTablePref(key)) return table;
    const std::string tableTitle = TitlesGet(key.c_str());
    const std::string folderTitle = TitlesGet(name.c_str());
    AppMessageBox("ERR_TEMPLATE_INVALID_TABLEPREF", tableTitle.c_str(), folderTitle.c_str(), 15);
    return nullptr;
}

// Walks the grid, not the maps, so only what is laid out is collected. A table's key adds the
// table's parameters instead of itself; a name without a visual of its own is entered with a null
// pointer, which users of the map must expect.
void CFolder::CollectVisualPrefs(RMapNameToValue<CVisualPref*>& prefs) const {
    std::set<std::string> tablesDone;
    for (int r = 0; r < Rows(); ++r)
        for (int c = 0; c < Cols(); ++c) {
            const std::string& cell = GetCellName(r, c);
            if (cell.empty() || prefs.Has(cell) || tablesDone.count(cell)) continue;
            if (IsTableKey(cell)) {
                tablesDone.insert(cell);
                if (const CTablePref* table = FindTablePref(cell))
                    for (const std::string& param : table->Params()) prefs.SetAt(param, table->FindPref(param.c_str()));
                continue;
            }
            auto own = m_visuals.find(cell);
            prefs.SetAt(cell, own == m_visuals.end() ? nullptr : own->second.get());
        }
}

void CFolder::Clear() {
    m_grid.Clear();
    m_visuals.clear();
    m_tables.clear();
    Mark();
}

// Goes one of three ways by kind: VK_HOR_GRID to AddGridTable, a button or drill into a table
// without a header, and the other kinds into a visual of the folder itself.
CVisualPref* CFolder::AddParamVisual(int kind, const char* paramName, int digits, int row, int col, int headerSize,
                                     int viewRows, int viewCols, int colWidth, unsigned flags) {
    CListing* listing = paramName ? AttrCatalog().Find(paramName) : nullptr;
    if (!listing) return nullptr;
    if (kind == VK_HOR_GRID) {
        CTablePref* table =
            AddGridTable(kind, paramName, digits, row, col, headerSize, viewRows, viewCols, colWidth, flags);
        return table ? table->FindPref(paramName) : nullptr;
    }
    if (kind == VK_BUTTON || kind == VK_DRILL) {
        CTablePref* table = NewTablePref(row, col, viewRows, viewCols, headerSize, TPF_HORIZONTAL | TPF_NO_HEADER);
        if (!table) return nullptr;
        table->Title = std::string(kind == VK_BUTTON ? "BUTTON" : "DRILL") + ":" + paramName;
        table->AppendParam(paramName, digits, colWidth, flags);
        CVisualPref* pref = table->FindPref(paramName);
        if (pref) pref->CtrlType = kind;
        return pref;
    }
    const unsigned visualFlags = ApplyIntegerFlag(Template(), paramName, flags);
    auto pref = std::make_unique<CVisualPref>(this);
    pref->Set(kind, paramName, digits, headerSize, viewRows, viewCols, colWidth, visualFlags);
    // The running number is -1 until NextTableNum is called, then 0, 1 and so on, until
    // ClearTableNum sets it back.
    pref->TableNum = tableNum;
    std::unique_ptr<CVisualPref> former;
    // Set aside because SetVisualPref would destroy it, while a refused area must bring it back.
    if (auto found = m_visuals.find(paramName); found != m_visuals.end()) former = std::move(found->second);
    // Entered before it is placed, as PlaceVisual looks up the size by name.
    CVisualPref* entered = SetVisualPref(paramName, std::move(pref), true);
    if (!PlaceVisual(paramName, row, col)) {
        // Past the bounds: the folder stays as it was.
        if (former)
            m_visuals[paramName] = std::move(former);
        else
            m_visuals.erase(paramName);
        return nullptr;
    }
    SetListingDefaultView(*listing, kind, headerSize, viewRows, viewCols);
    Mark();
    return entered;
}

CTablePref* CFolder::AddGridTable(int kind, const char* paramName, int digits, int row, int col, int headerSize,
                                  int viewRows, int viewCols, int colWidth, unsigned flags) {
    if (!paramName || !AttrCatalog().Find(paramName)) return nullptr;
    const unsigned tableFlags = 48 | (kind == VK_HOR_GRID ? TPF_HORIZONTAL : 0u);
    CTablePref* table = NewTablePref(row, col, viewRows, viewCols, headerSize, tableFlags);
    if (!table) return nullptr;
    table->Title = std::string(kind == VK_HOR_GRID ? "V_GRID" : "H_GRID") + ":" + paramName;
    const unsigned visualFlags = ApplyIntegerFlag(Template(), paramName, flags);
    table->InsertParam(table->GetNumParams(), paramName, digits, colWidth, visualFlags);
    // A leading parameter equal to Dim0 is taken out once another stands beside it; a single
    // parameter stays, so this step cannot empty the table.
    if (table->GetNumParams() > 1 && table->GetParamFromIndex(0) == table->GetDim0())
        table->RemoveParam(table->GetDim0().c_str());
    CVisualPref* pref = table->FindPref(paramName);
    if (pref && !(pref->Flags & VPF_SINGLE)) table->RemoveFlags(table->GetDim0().c_str(), VPF_SINGLE);
    if (pref) pref->CtrlType = kind;
    int tableRow = -1, tableCol = -1;
    FindCell(table->Name, tableRow, tableCol);
    // The parameters now decide the table's size, so the area reserved from viewRows and viewCols
    // is refitted. PlaceName pushes neighbours aside where SetArea would overwrite them, but it
    // needs the name in the grid. With viewRows or viewCols 0 no cell was filled, FindCell gives
    // -1, and the area is set directly.
    if (tableRow >= 0)
        PlaceName(table->Name, tableRow, tableCol, table->CalcFolderRows(), table->CalcFolderCols(), false);
    else
        SetArea(table->Name, row, col, table->CalcFolderRows(), table->CalcFolderCols());
    return table;
}

// Goes by position, not by tag name: first the cell name, then the location. "R2 C0 H3 W4" fills
// rows 2 to 4 and columns 0 to 3. A missing letter counts as 0, so without H or W no cell is
// filled.
void CFolder::LoadElement(CFile& file) {
    ReadFileTag(file);
    const std::string cellName = ReadTemplateElement(file);
    ReadFileTag(file);
    const std::string location = ReadTemplateElement(file);
    const int row = LocationPart(location, 'R'), col = LocationPart(location, 'C');
    const int height = LocationPart(location, 'H'), width = LocationPart(location, 'W');
    if (row < 0 || col < 0 || height < 0 || width < 0) return;
    if (!SetArea(cellName, row, col, height, width))
        AppMessageBox("The template's folder '%s' places '%s' beyond the layout's bounds; it was left out.\n",
                      name.c_str(), cellName.c_str(), MSG_SILENT);
}

bool CFolder::Load(CFile& file) {
    ++m_grid.markSuppression;
    // Lowers the counter on every way out, the early returns and the final throw included;
    // otherwise the folder could no longer raise marks.
    struct Restore {
        int& count;
        ~Restore() { --count; }
    } restore{m_grid.markSuppression};
    bool closed = false;
    try {
        for (std::string tag = ReadFileTag(file); !tag.empty(); tag = ReadFileTag(file)) {
            if (tag == "/Folder") {
                closed = true;
                break;
            }
            if (tag == "/Object" || tag == "/Preferences") break;
            if (tag == "Name") {
                name = FolderKeyOf(ReadTemplateElement(file));
            } else if (tag == "Element") {
                LoadElement(file);
            } else if (tag == "Visual") {
                auto pref = std::make_unique<CVisualPref>(this);
                if (!pref->Load(file)) return false;
                const std::string key = pref->name;
                // A parameter the catalog does not know loses both its visual and its cells. This
                // works because the Element entries come first in the saved text, so the cells are
                // already there to be freed.
                if (AttrCatalog().Find(key))
                    SetVisualPref(key, std::move(pref), false);
                else
                    RemoveName(key, std::string());
            } else if (tag == "Table") {
                auto table = std::make_unique<CTablePref>(*this);
                const std::string key = table->Load(file);
                // An empty or "BAD" key drops the table and reading goes on, whereas a visual that
                // does not load fails the whole folder.
                if (!key.empty() && key != "BAD") m_tables[key] = std::move(table);
            } else if (tag[0] != '/' && tag != "Folder") {
                ReadTemplateElement(file);
            }
        }
    } catch (const std::exception&) {
        return false;
    }
    // A folder that runs into its object's end has lost its end tag: what follows cannot be
    // told apart, so the object fails.
    if (!closed) throw CException("a Folder element without its end tag");
    return true;
}

bool CFolder::Save(CFile& file) const {
    auto write = [&](const std::string& text) { file.Write(text.data(), text.size()); };
    write("<Folder>");
    WriteTemplateElement(file, "Name", name.c_str());
    // A name fills many cells but needs one Element; the set also gives a sorted, repeatable
    // order.
    std::set<std::string> names;
    for (int r = 0; r < Rows(); ++r)
        for (int c = 0; c < Cols(); ++c)
            if (!IsCellEmpty(r, c)) names.insert(GetCellName(r, c));
    for (const std::string& cellName : names) {
        // One rectangle stands for the name, so its cells must form a single block. A block from
        // row 2, column 0 to row 4, column 3 becomes "R2 C0 H3 W4", which LoadElement takes apart
        // again.
        const GridRect rect = m_grid.NameRect(cellName);
        const std::string location = "R" + std::to_string(rect.row) + " C" + std::to_string(rect.col) + " H" +
                                     std::to_string(rect.height) + " W" + std::to_string(rect.width);
        write(kCrLf);
        write("<Element>");
        WriteTemplateElement(file, "Name", cellName.c_str());
        WriteTemplateElement(file, "Location", location.c_str());
        write("</Element>");
    }
    for (const auto& [key, pref] : m_visuals) {
        write(kCrLf);
        pref->Save(file, key);
    }
    for (const auto& [key, table] : m_tables) {
        write(kCrLf);
        table->Save(file);
    }
    write("</Folder>");
    return true;
}
