// A table of a folder: the parameters it shows side by side along their common dimensions,
// its two dimension names, data size, header size, flags, title and the visual preference of
// every parameter and dimension; read from and written to the template's "Table" element.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/visual_pref.h"

class CFile;
class CFolder;
class CPreferences;

/// Flags of a table.
enum TablePrefFlags : unsigned {
    TPF_HORIZONTAL = 0x1,    ///< the first dimension runs across the columns
    TPF_DIM0_SHOWN = 0x2,    ///< the first parameter is the first dimension
    TPF_DIM1_SHOWN = 0x4,    ///< the second dimension is shown as a parameter
    TPF_TITLE_BAR = 0x8,
    TPF_NEW = 0x10,          ///< set by the constructor, never saved
    TPF_NO_HEADER = 0x20,    ///< no header line of the first dimension; not widened
};

/// Bits of the template's parameter-use table.
enum ParamUseBits : unsigned {
    PU_NAMED = 0x1,
    PU_SHOWN = 0x2,
    PU_REMOTE = 0x4,
    PU_IN_TABLE = 0x8,
};

class CTablePref {
public:
    explicit CTablePref(CFolder& folder);
    virtual ~CTablePref();
    CTablePref(const CTablePref&) = delete;
    CTablePref& operator=(const CTablePref&) = delete;

    /// Takes over the other's parameters (appended), dimensions, visuals, sizes, flags, offsets,
    /// title and layout name; copying onto itself throws CInvalidArgException.
    void Copy(const CTablePref& other);

    int GetNumParams() const { return static_cast<int>(m_params.size()); }
    std::string GetParamFromIndex(int index) const;
    /// The first parameter equal to the name, also after removing remote prefixes; -1 for none.
    int FindParamIndex(const char* name) const;
    bool HasParam(const char* name) const;
    CVisualPref* GetPref(const char* name);
    const CVisualPref* GetPref(const char* name) const;
    CVisualPref* FindPref(const char* name) const;
    /// Enters the preference under the name's key; it is named after the name.
    void SetPref(const char* name, std::unique_ptr<CVisualPref> pref);
    bool MovePref(const char* oldName, const char* newName);
    /// The key of the preference; empty for none. Lives in the thread's slot until the next call.
    const char* GetKeyFromPref(const CVisualPref* pref) const;
    /// The title when one of the parameters is exactly the name; else empty.
    std::string FindParamInPref(const char* name) const;

    const std::string& GetDim(int which) const { return which == 0 ? m_dim0 : m_dim1; }
    const std::string& GetDim0() const { return m_dim0; }
    const std::string& GetDim1() const { return m_dim1; }
    bool HasDim0() const { return !m_dim0.empty(); }
    bool HasDim1() const { return !m_dim1.empty(); }
    CVisualPref* GetDim0Pref() const { return HasDim0() ? FindPref(m_dim0.c_str()) : nullptr; }
    CVisualPref* GetDim1Pref() const { return HasDim1() ? FindPref(m_dim1.c_str()) : nullptr; }
    int GetDim0NumCells() const { return IsHor() ? DataCols : DataRows; }
    int GetDim1NumCells() const { return IsHor() ? DataRows : DataCols; }
    int GetDim0Offset() const { return IsHor() ? colOffset : rowOffset; }
    int GetDim1Offset() const { return IsHor() ? rowOffset : colOffset; }

    const std::string& GetTitleName() const { return Title; }
    void SetTitleName(const std::string& title) { Title = title; }
    const std::string& GetLayoutName() const { return Name; }
    void SetLayoutName(const std::string& name) { Name = name; }

    void AddFlags(unsigned flags) { Flags |= flags; }
    void RemoveFlags(unsigned flags) { Flags &= ~flags; }
    void ToggleFlags(unsigned flags) { Flags ^= flags; }
    bool HasFlag(unsigned flags) const { return (Flags & flags) != 0; }
    bool IsHor() const { return HasFlag(TPF_HORIZONTAL); }
    bool IsVert() const { return !IsHor(); }
    bool HasTitleBar() const { return HasFlag(TPF_TITLE_BAR); }

    /// The flags of the name's visual preference; 0 for an empty name or none.
    unsigned GetFlags(const char* name) const;
    void SetFlags(const char* name, unsigned flags);
    void AddFlags(const char* name, unsigned flags);
    void RemoveFlags(const char* name, unsigned flags);

    int CalcFolderRows() const;
    int CalcFolderCols() const;
    int CalcExtraFolderRows() const { return HasTitleBar() ? 1 : 0; }
    int CalcExtraFolderCols() const { return 0; }
    void GetVisualRect(PixelRect& rect, int row, int col) const;

    /// Makes a table of a single visual.
    void Init(const CVisualPref* pref, const char* name, unsigned flags);
    void InsertParam(int index, const char* name, int digits, int colWidth, unsigned flags);
    void AppendParam(const char* name, int digits, int colWidth, unsigned flags);
    void RemoveParam(const char* name);
    bool ReplaceParamWithAnother(const char* oldName, const char* newName);
    CVisualPref* SetReplacementParam(const char* replacement, const char* shown);
    bool IsValidParameter(const char* name) const;
    void ValidateDims();
    void CreateDimPref(const char* dimName, CVisualPref* pref);
    void MakeCompatiblePref(CVisualPref* pref, bool secondDim);
    void MakeCompatiblePrefs();
    /// Records the table's names in the template's parameter-use table.
    void AddParams(CPreferences& preferences) const;

    /// Reads the element after its start tag "Table": the layout name, "BAD" for a table to
    /// drop, or empty when reading fails.
    std::string Load(CFile& file);
    bool Save(CFile& file) const;

    CFolder& Folder() const { return m_folder; }
    /// The visual preferences by key (parameter name without remote prefix).
    const std::map<std::string, std::unique_ptr<CVisualPref>>& Prefs() const { return m_prefs; }
    const std::vector<std::string>& Params() const { return m_params; }

    int DataRows = 0;
    int DataCols = 0;
    int ColsRes = 0;
    int RowsRes = 0;
    int HeaderSize = 0;
    unsigned Flags = TPF_NEW;
    int rowOffset = 0;
    int colOffset = 0;
    std::string Title;
    std::string Name;

private:
    CPreferences* Template() const;
    /// Sets RowsRes and ColsRes and gives the table's area in the folder that size.
    void PlaceInFolder();
    CVisualPref* NewPref();
    /// Keeps the visuals read that belong to the table: a parameter's (a name within one), a
    /// dimension's, and the partner of a kept replacement pair.
    void KeepReadPrefs(std::map<std::string, std::unique_ptr<CVisualPref>>& read);

    std::vector<std::string> m_params;
    std::string m_dim0;
    std::string m_dim1;
    std::map<std::string, std::unique_ptr<CVisualPref>> m_prefs;
    CFolder& m_folder;
};

/// The name without its remote prefix.
std::string TableKeyOf(const char* name);
