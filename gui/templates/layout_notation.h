// The line notation of the built-in layouts: one layout operation per line, an operation word
// and named values ("row kind=8 name=R_FACTOR r=2 c=2 hdr=2 w=1 flags=65"), entries opened by
// "type name=..."; read into an operation list, or refused whole with the line at fault.
#pragma once
#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

enum class LayoutOpKind : unsigned char {
    Type,         ///< name: opens the entry of an object type
    Folder,       ///< name: the folder that the next items go into
    Group,        ///< the folder's group number goes up by one
    EndGroup,     ///< the folder's group number goes back to -1
    Row,          ///< a visual row (kind, name, digits, r, c, hdr, vr, vc, w, flags)
    Grid,         ///< a kind 8 row whose one-parameter table takes the follow-up changes
    Table,        ///< a table (r, c, rows, cols, hdr, flags) with an optional title
    Param,        ///< a parameter appended to the table (name, digits, w, flags)
    SetFlags,     ///< the flags of a table parameter's visual replaced
    AddFlags,     ///< flags OR-ed into a table parameter's visual
    RemoveFlags,  ///< flags cleared on a table parameter's visual
    Dim0Width,    ///< the column width of the table's first dimension visual
    Dim0Integer,  ///< bit 1 added to the table's first dimension parameter
    Replace,      ///< name replaces text in the table
    Digits,       ///< the digits of a parameter preference set directly
};

/// One operation; the values an operation does not take stay at their defaults.
struct LayoutOp {
    LayoutOpKind op = LayoutOpKind::Type;
    int kind = 0;
    int row = 0;
    int col = 0;
    int header = 0;
    int viewRows = 1;  ///< a table's data rows
    int viewCols = 1;  ///< a table's data columns
    int width = 1;
    int digits = 2;
    unsigned flags = 0;
    std::string name;  ///< parameter, folder or type name; the replacement of Replace
    std::string text;  ///< a table's title; the shown parameter of Replace
};

/// The operations of every entry, in the order read.
struct LayoutList {
    std::vector<LayoutOp> ops;
    /// Per type name: the first operation after its Type line and the end of its entry.
    std::map<std::string, std::pair<std::size_t, std::size_t>> entries;
};

/// Reads the notation. Refuses the whole text (false, with "line N: why" in error) at an
/// unknown operation or value name, a missing, repeated or malformed value, an operation out
/// of place, or an entry for a type outside knownTypes or given twice.
bool ReadLayoutNotation(const std::string& text, const std::vector<std::string>& knownTypes, LayoutList& list,
                        std::string& error);
