// The catalogs one core owns: the parameter listings, the function catalog, the object types
// and the units table. The live core's set is the one every look-up by name reads.
#pragma once
#include "framework/catalog/attr_catalog.h"
#include "framework/catalog/fn_catalog.h"
#include "framework/catalog/obj_type.h"
#include "framework/catalog/units.h"

struct CCatalogSet {
    /// Empty catalogs and the units table loaded.
    CCatalogSet() { units.LoadTable(); }
    CCatalogSet(const CCatalogSet&) = delete;
    CCatalogSet& operator=(const CCatalogSet&) = delete;

    CAttrCatalog attrs;
    CFnCatalog fns;
    CObjTypes objTypes;
    CUnits units;
};

/// The live core's catalogs; without a live core, a spare set that the next core to become
/// live empties, so that nothing read without a core reaches it.
CCatalogSet& CurrentCatalogs();
/// Empties the spare set (the units table back to its loaded state).
void ResetSpareCatalogs();
