// The layout of one visual of a folder or one column of a table: control kind, flags, header
// cells, data rows and columns shown, column width and the cells it occupies; read from and
// written to the template's "Visual" element. Also the integer-flag rule of new visuals.
#pragma once
#include <string>

class CFile;
class CFolder;
class CPreferences;
struct InterfaceMetrics;

/// Flags of a visual preference.
enum VisualPrefFlags : unsigned {
    VPF_INTEGER = 0x1,             ///< show as integer; turned into digits 0, never saved
    VPF_SINGLE = 0x2,              ///< one data column wide (vertical) or two rows high (horizontal)
    VPF_ALWAYS_SHOWN = 0x40,
    VPF_SHOWN_WHEN_NEEDED = 0x80,
    VPF_KEEP_ACROSS = 0x1000,      ///< keeps VPF_ACROSS from being added
    VPF_ACROSS = 0x2000,           ///< a single visual that lies across its table's direction
    VPF_DIMENSION = 0x42,          ///< the flags of a table's dimension visual
};

/// Search flags of CFolder::FindVisualPref.
enum FindVisualFlags : int {
    FVP_OWN = 0x1,           ///< the folder's own visuals, by exact name
    FVP_TABLES = 0x2,        ///< the parameters of its tables, by the name without remote prefix
    FVP_OWNING_TYPE = 0x4,   ///< a remote name: the existing object preference of the type owning it
};

/// Control kinds that decide a visual's size.
enum VisualKind : int {
    VK_MEMO = 2,
    VK_GRAPHIC = 4,
    VK_HOR_GRID = 8,
    VK_VERT_GRID = 16,
    VK_PICTURE = 32,
    VK_BUTTON = 128,
    VK_STATIC = 512,
    VK_DRILL = 1024,
};

/// A pixel rectangle.
struct PixelRect {
    int left = 0, top = 0, right = 0, bottom = 0;
};

class CVisualPref {
public:
    /// The defaults of a new preference of the folder (null for none).
    explicit CVisualPref(CFolder* owner);
    CVisualPref(const CVisualPref&) = default;
    CVisualPref& operator=(const CVisualPref&) = default;

    /// Stores the values and derives ColsRes and RowsRes from the kind; digits other than 2 go
    /// to the template's digits of the name.
    void Set(int kind, const std::string& paramName, int digits, int headerSize, int viewRows, int viewCols,
             int colWidth, unsigned flags);
    /// The pixel rectangle of the visual placed at the grid cell.
    PixelRect CalcRect(int row, int col) const;
    PixelRect CalcRect(int row, int col, const InterfaceMetrics& metrics) const;
    bool IsGrid() const { return CtrlType == VK_HOR_GRID || CtrlType == VK_VERT_GRID; }
    /// Control kinds 2, 32 and 512 are shown whatever the parameter's state.
    bool IsAlwaysShownKind() const { return CtrlType == VK_MEMO || CtrlType == VK_PICTURE || CtrlType == VK_STATIC; }

    /// Reads the element after its start tag "Visual"; false when the tag reader fails.
    bool Load(CFile& file);
    /// Writes the "Visual" element under the key.
    bool Save(CFile& file, const std::string& key) const;

    /// The template of the owning folder; null without one.
    CPreferences* Template() const;

    unsigned Flags = 0;
    CFolder* folder;
    int ViewCols = 0;
    int ViewRows = 0;
    int HeaderSize = 3;
    int ColWidth = 1;
    int ColsRes = 1;
    int RowsRes = 0;
    int CtrlType = 0;
    int TableNum = -1;
    std::string ReplaceParam;
    int rowOffset = 0;
    int colOffset = 0;
    std::string name;
};

/// The integer rule of a new visual: the template's parameter preference of the name gets
/// digits 0 when the flags ask for an integer, 2 when it was an integer and they do not;
/// returns the flags without VPF_INTEGER. Without a template only the flags change.
unsigned ApplyIntegerFlag(CPreferences* preferences, const std::string& name, unsigned flags);
