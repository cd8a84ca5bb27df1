// The function-dependency dump: which parameters each calculation function calculates and
// reads, the parameters of interlock functions, and the combination keys, as recorded by a
// run of the model. Read at start-up right after both catalogs.
#pragma once
#include <cstddef>

class CCatalogStore;

/// Parses a dump text and reads it into the store. A text that does not parse is reported
/// ("ERR_CATALOG_LOAD_FAILURE" with `source` and the parser's error) and left out. Returns
/// the walk's result; callers do not decide anything on it.
int LoadDependencyText(CCatalogStore& store, const char* text, std::size_t length, const char* source);
