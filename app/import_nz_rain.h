// The import of a New Zealand rainfall data file: the chosen path opened as chosen (a path
// with capitals names its own file) and read inside the busy notifications by the routine of
// a replaceable slot; "INF_NZ_RAIN_IMPORT_FINISHED" when it succeeds.
#pragma once
#include <cstdio>
#include <functional>
#include <string>

class COrvixCore;

/// The routine that reads the file; empty until the data exchange routines are built.
std::function<bool(FILE* file)>& NzRainImportRoutine();

/// Reads the file at path; a file that does not open ends silently. True when imported.
bool ImportNzRainFile(COrvixCore& core, const std::string& path);
