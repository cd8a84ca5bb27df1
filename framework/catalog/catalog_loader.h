// The catalog loader: reads the built-in shared and model catalogs (object types, parameter
// listings, functions bound through the registration table), then the function-dependency
// dump, then links and checks what was read. Also the list and flag texts of the grammar
// and the element kind table that object XML shares.
#pragma once
#include <string>
#include <string_view>

#include "framework/util/containers.h"

/// One name of a flag table and its value.
struct CatalogFlagName {
    const char* name;
    unsigned value;
};
/// The tables of flag names: parameters, functions, interlock functions, object types.
extern const CatalogFlagName kParamFlagNames[];
extern const CatalogFlagName kFnFlagNames[];
extern const CatalogFlagName kInterlockFlagNames[];
extern const CatalogFlagName kObjTypeFlagNames[];

/// Appends the items of a list text: commas, bars and white space separate; an item is
/// quoted (up to the same mark or the end; the marks dropped) or bare (its first character,
/// then letters, digits and underscores).
void SplitCatalogList(std::string_view text, CStringArray& items);
/// The OR of the values of the items of a list text found in a table (case matters; others
/// add nothing). The table ends with a null name.
unsigned CatalogFlagsFromText(std::string_view text, const CatalogFlagName* table);

/// One row of the element kind table: the parameter kinds, their object-XML tags and the
/// attribute classes that instances use.
struct ElementKind {
    int kind;
    const char* tag;
    const char* className;
};
/// Rows for kinds 1 to 13 (index = kind - 1).
extern const ElementKind kElementKinds[];
inline constexpr int kElementKindCount = 13;
/// The kind of an exact tag, searched in kind order; 0 when none.
int ElementKindFromTag(std::string_view tag);
/// The tag of a kind, null outside 1..13.
const char* ElementKindTag(int kind);

/// The text of the model catalog assembled at build time.
std::string_view ModelCatalogText();
