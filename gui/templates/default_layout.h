// The built-in default layouts of the object types: the table of the 121 types that have one,
// the operation list read once from the layouts resource, and the builder that the template
// uses for an object preference it makes (installed when the library loads).
#pragma once
#include <string>
#include <vector>

#include "gui/templates/layout_notation.h"

class CObjectPref;

/// The names of the type table, in their order.
const std::vector<std::string>& DefaultLayoutTypes();
/// The operations of the built-in layouts, read from the resource on first use. Empty (and
/// reported once) when the resource is missing or refused.
const LayoutList& DefaultLayoutList();
/// Replays the entry of a type from a list into an empty object preference; a name outside the
/// type table, or one the list holds no entry for, leaves it without folders.
void ReplayDefaultLayout(const LayoutList& list, const std::string& typeName, CObjectPref* pref);
/// Fills a new object preference with the built-in layout of its type.
void BuildDefaultLayout(std::string typeName, CObjectPref* pref);
