// The function-dependency dump: which parameters each calculation function calculates and
// reads, the parameters of interlock functions, and the combination keys, as recorded by a
// run of the model. Read at start-up right after both catalogs; the developer command writes
// what the catalogs know now in the same form.
#pragma once
#include <cstddef>
#include <string>

class CCatalogStore;

/// Parses a dump text and reads it into the store. A text that does not parse is reported
/// ("ERR_CATALOG_LOAD_FAILURE" with `source` and the parser's error) and left out. Returns
/// the walk's result; callers do not decide anything on it.
int LoadDependencyText(CCatalogStore& store, const char* text, std::size_t length, const char* source);

/// The dump text of the process's catalogs: every registered function with its dependency
/// map, the combination-key set and the combination keys of each combination parameter,
/// names in byte order. The header comments name the science version, build and time.
std::string DependencyDumpText(int scienceVersion);
/// Writes DependencyDumpText to a file (temporary file renamed over it); false on failure.
bool WriteDependencyDump(const std::string& nativePath, int scienceVersion);
