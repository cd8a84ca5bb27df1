// The import of an older version's data files: five optional stages (erosivity, city list,
// operations, vegetations, profile files), each started by a Yes/No question, with its file
// dialog, its scratch object and counters, and the routines that read the files through one
// replaceable table; "INF_E1_IMPORT_FINISHED" at the end whatever was imported. Window-free:
// the desktop gives the questions and the file dialogs.
#pragma once
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

class CFileObj;
class COrvixCore;

/// The routines that read the older files; an empty one makes its stage do nothing.
struct OlderImportRoutines {
    /// Erosivity, city list and operations: the file's text, the scratch object and the record
    /// counter (from 1); called until it returns 0.
    using RecordFn = std::function<int(const std::string& text, CFileObj* scratch, int& record)>;
    RecordFn erosivity, climate, operation;
    /// Vegetations: the open file.
    std::function<int(FILE* file)> vegetations;
    /// A profile file: the open file, its path and three running counters (from 1); 0 a
    /// problem with this file, -1 stop.
    std::function<int(FILE* file, const std::string& path, int& profiles, int& managements, int& soils)> profile;
};
/// The table the command uses; empty until the data exchange routines are built.
OlderImportRoutines& OlderImportTable();
/// True once every routine of the table is set (the command is enabled then).
bool OlderImportAvailable();

/// The questions and dialogs of the import.
struct OlderImportAsk {
    /// Yes to the question of the key.
    std::function<bool(const char* questionKey)> yes;
    /// The chosen files of an open dialog (filter, title key, several allowed); none on Cancel.
    std::function<std::vector<std::string>(const char* filter, const char* titleKey, bool several)> files;
};

/// The five stages in order with the routines of the table.
void RunOlderVersionImport(COrvixCore& core, const OlderImportRoutines& routines, const OlderImportAsk& ask);
