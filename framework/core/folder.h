// A folder (tab) of an object preference: its grid of names (visuals and table keys), its own
// visual preferences and its table preferences; the layout operations that the default
// layouts and the views use; the template's "Folder" element.
#pragma once
#include <map>
#include <memory>
#include <string>

#include "framework/core/folder_grid.h"
#include "framework/core/table_pref.h"
#include "framework/core/visual_pref.h"
#include "framework/util/containers.h"

class CFile;
class CObjectPref;
class CPreferences;

/// At most this many cells over all folders of one template.
inline constexpr long long kTemplateMaxCells = 2'000'000;

class CFolder {
public:
    using VisualMap = std::map<std::string, std::unique_ptr<CVisualPref>>;
    using TableMap = std::map<std::string, std::unique_ptr<CTablePref>>;

    explicit CFolder(CObjectPref* owner = nullptr, std::string key = {});
    CFolder(const CFolder&) = delete;
    CFolder& operator=(const CFolder&) = delete;

    CObjectPref* Owner() const { return m_owner; }
    CPreferences* Template() const;
    /// Raises the object preference's and the template's marks unless suppressed.
    void Mark();

    // Grid queries.
    const std::string& GetCellName(int row, int col) const { return m_grid.GetCellName(row, col); }
    bool IsCellEmpty(int row, int col) const { return m_grid.IsCellEmpty(row, col); }
    void FindCell(const std::string& name, int& row, int& col) const { m_grid.FindCell(name, row, col); }
    void GetSpan(int row, int col, int& height, int& width) const { m_grid.GetSpan(row, col, height, width); }
    bool IsAreaFree(const std::string& name, int row, int col, int height, int width) const {
        return m_grid.IsAreaFree(name, row, col, height, width);
    }
    int FindFreeRow(const std::string& name, int row, int col, int width) const {
        return m_grid.FindFreeRow(name, row, col, width);
    }
    void FindFreeCell(int& row, int& col) { m_grid.FindFreeCell(row, col); }
    int Rows() const { return m_grid.Rows(); }
    int Cols() const { return m_grid.Cols(); }
    const CFolderGrid& Grid() const { return m_grid; }

    // Grid changes; false (changing nothing) past the grid's or the template's bounds.
    bool SetArea(const std::string& name, int row, int col, int height, int width);
    void RemoveName(const std::string& name, const std::string& replacement);
    bool PlaceName(const std::string& name, int row, int col, int height, int width, bool mark);
    bool ResizeName(const std::string& name, int heightChange, int widthChange);
    /// Fills RowsRes x ColsRes cells at the cell with the name of a visual it finds; false for none.
    bool PlaceVisual(const std::string& name, int row, int col);

    // Visual and table preferences.
    CVisualPref* FindVisualPref(const char* name, int flags) const;
    CVisualPref* SetVisualPref(const std::string& name, std::unique_ptr<CVisualPref> pref, bool mark);
    std::unique_ptr<CVisualPref> RemoveVisualPref(const std::string& name);
    std::string NextTableNumber() const;
    CTablePref* NewTablePref(int row, int col, int dataRows, int dataCols, int headerSize, unsigned flags);
    CTablePref* AddTablePref(const std::string& key, std::unique_ptr<CTablePref> table);
    std::unique_ptr<CTablePref> RemoveTablePref(const std::string& key);
    /// The table of the key; none (with ERR_TEMPLATE_INVALID_TABLEPREF) when the folder lacks it.
    CTablePref* CheckTablePref(const std::string& key) const;
    CTablePref* FindTablePref(const std::string& key) const;
    void CollectVisualPrefs(RMapNameToValue<CVisualPref*>& prefs) const;
    const VisualMap& Visuals() const { return m_visuals; }
    const TableMap& Tables() const { return m_tables; }
    /// Back to one free cell without visuals or tables.
    void Clear();

    // Default-layout operations.
    void NextTableNum() { ++tableNum; }
    void ClearTableNum() { tableNum = -1; }
    CVisualPref* AddParamVisual(int kind, const char* name, int digits, int row, int col, int headerSize,
                                int viewRows, int viewCols, int colWidth, unsigned flags);
    CTablePref* AddGridTable(int kind, const char* name, int digits, int row, int col, int headerSize,
                             int viewRows, int viewCols, int colWidth, unsigned flags);

    /// Reads the element after its start tag "Folder"; false when a Visual fails or a failure
    /// is thrown while reading. Throws CException when the element has no end tag.
    bool Load(CFile& file);
    bool Save(CFile& file) const;

    /// Mark suppression: while above 0 changes raise no marks.
    int& MarkSuppression() { return m_grid.markSuppression; }
    std::string name;
    int tableNum = -1;

private:
    /// The cells this folder may hold within the template's total.
    long long CellsLeft() const;
    void LoadElement(CFile& file);

    CObjectPref* m_owner;
    CFolderGrid m_grid;
    VisualMap m_visuals;
    TableMap m_tables;
};
