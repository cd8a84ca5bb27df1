// The measured storm records of a KOLVA storm type: the import switch (a button), the file the
// user chooses in "Import", the comma-separated records read and checked, and what is stored.
#pragma once
#include <string>
#include <vector>

class CAttr;
class CSubObj;

/// The bounds of an import: the file's size, the storms of line 1 and the data lines.
inline constexpr size_t kKolvaMaxFileBytes = 4 * 1024 * 1024;
inline constexpr int kKolvaMaxStorms = 1000;
inline constexpr int kKolvaMaxLines = 720;

/// The records of a file: per storm its data interval, line count, peak and peak line, and
/// its pairs compacted (the storm's n-th pair at row n; storm-major, lines rows of each).
struct KolvaRecords {
    std::vector<double> intervals;
    int lines = 0;
    std::vector<double> counts, peaks, peakLines;
    std::vector<double> times, intensities;  ///< [storm * lines + row]
};

/// A text read: its records, or the message key of what is wrong and the line it names.
struct KolvaParse {
    bool ok = false;
    std::string error;
    int line = 0;
    KolvaRecords records;
};

/// Reads the text of a records file.
KolvaParse ZtParseKolvaStormText(const std::string& text);
/// Stores the records in the storm type, each parameter marked custom and its readers queued.
void ZtStoreKolvaRecords(CSubObj* storm, const KolvaRecords& records);
/// The import: the file asked in "Import", read, checked and stored; what failed is reported
/// and nothing changes then; a cancelled choice ends it quietly. True when stored.
bool ZtImportKolvaStormFile(CSubObj* storm);
/// The interlock of KOLVA_REAL_DATA_IMPORT: yes imports and switches it back to no; nothing
/// during a preliminary run of the current calculation function.
void InterlockZTKolvaStorm(CAttr* trigger, CSubObj* storm);
