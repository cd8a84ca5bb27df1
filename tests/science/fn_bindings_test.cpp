// The model catalog binds each of these calculation functions to the outputs it calculates, and
// the function registered under its Code name is the science's own. Their results are tested
// where the objects they calculate are: the segment cover functions in
// residue/seg_cover_engine_test.cpp, the soil layer functions in soil/soil_survey_test.cpp and
// soil/soil_density_engine_test.cpp, the management row functions and the management's clean-up
// in management/management_cleanup_test.cpp and management/management_engine_test.cpp.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/catalog/attr_catalog.h"
#include "framework/catalog/catalog_loader.h"
#include "framework/catalog/fn_catalog.h"
#include "framework/catalog/fn_registry.h"
#include "framework/catalog/listing.h"
#include "framework/core/orvix_core.h"
#include "science/management/management.h"
#include "science/residue/consolidation.h"
#include "science/residue/roughness.h"
#include "science/residue/seg_canopy.h"
#include "science/residue/soil_moisture.h"
#include "science/soil/soil.h"
#include "tests/support/catalog_core.h"

namespace {

// Three identities that have to agree for one calculation function: the element name in the
// catalog, the Code it is registered under, and the address the science headers declare. A renamed
// Code or a swapped function breaks one of the comparisons in the loop below.
struct Binding {
    const char* name;  ///< the function element
    const char* code;  ///< its Code
    CalcFnPtr function;
    // Parameters whose listing must name this element as their function. Only the names given here
    // are looked up, so a new output is covered once it is added to its row.
    std::vector<const char*> outputs;
};

TEST(FnBindings, EachOutputNamesItsFunctionAndTheCodeIsTheSciencesOwn) {
    // Both catalogs searched below are filled from the built-in model catalog text, so a failed
    // start ends the test before any lookup.
    testenv::CatalogCore catalog{std::string(ModelCatalogText())};
    ASSERT_TRUE(catalog.Started());
    const Binding bindings[] = {
        {"FN_SEG_SIM_DAY_NET_CANOPY", "FnSegSimDayNetCanopy", &FnSegSimDayNetCanopy,
         {"SEG_SIM_DAY_NET_CANOPY_COVER", "SEG_SIM_DAY_NET_CANOPY_HEIGHT"}},
        {"FN_SEG_SIM_DAY_CC_CALC", "FnSegSimDayCCCalc", &FnSegSimDayCCCalc, {"SEG_SIM_DAY_CC"}},
        {"FN_SIM_DAY_DATE_STRING", "FnSimDayDateString", &FnSimDayDateString, {"SIM_DAY_DATE_STRING"}},
        {"FN_SEG_SIM_DAY_ROUGH_CALC", "FnSegSimDayRoughCalc", &FnSegSimDayRoughCalc,
         {"SEG_SIM_DAY_ROUGHNESS", "SEG_SIM_DAY_ROUGHNESS_END", "SEG_SIM_DAY_SR"}},
        {"FN_SEG_SIM_DAY_SOIL_MOISTURE", "FnSegSimDaySoilMoisture", &FnSegSimDaySoilMoisture,
         {"SEG_SIM_DAY_SOIL_MOISTURE"}},
        {"FN_SEG_SIM_DAYS_DENSITY", "FnSegSimDaysDensity", &FnSegSimDaysDensity,
         {"SEG_SIM_DAY_DENSITY", "SEG_CONSOL_TIME_USED", "SEG_INIT_DENSITY"}},
        {"FN_SLOPE_SOIL_CONSOL", "FnSlopeSoilConsol", &FnSlopeSoilConsol, {"SLOPE_SOIL_CONSOL_YEARS"}},
        {"FN_CHEN_LAYER_STUFF", "FnChenLayerStuff", &FnChenLayerStuff,
         {"CHEN_LAYER_NUM", "CHEN_LAYER_CLAY", "CHEN_LAYER_SAND"}},
        {"FN_SOIL_LAYER_BASE_CRITICAL_SHEAR", "FnSoilLayerBaseCriticalShear", &FnSoilLayerBaseCriticalShear,
         {"VOSK_SOIL_LAYER_BASE_CRITICAL_SHEAR", "VOSK_SOIL_LAYER_D75"}},
        {"FN_CLEAN_OP_PARAMS_ARRAY", "FnCleanOpParamsArray", &FnCleanOpParamsArray,
         {"MAN_OP_DEPTH", "MAN_OP_SPEED", "MAN_OP_FLAT_RES_REMOVE"}},
        {"FN_MAN_OP_VEG_UNIQUE_INDEX", "FnManOpVegUniqueIndex", &FnManOpVegUniqueIndex,
         {"MAN_OP_VEG_UNIQUE_INDEX", "MAN_OP_VEG_MAX_INDEX"}},
    };
    for (const Binding& b : bindings) {
        SCOPED_TRACE(b.code);
        // The registry is searched by Code, the function catalog further down by element name. The
        // two lookups take different keys and must still arrive at the same function.
        const FnExport* registered = LookupExport(b.code, FN_KIND_CALC);
        ASSERT_NE(registered, nullptr);
        EXPECT_EQ(registered->calc, b.function);
        CFnListing* listing = catalog.core.FnCatalog().Find(b.name, FN_KIND_CALC);
        ASSERT_NE(listing, nullptr) << b.name;
        // The listing hands out an untyped pointer, hence the cast. Equality shows that the
        // catalog element was bound to the registered function while the catalog was loaded.
        EXPECT_EQ(listing->GetFunction(), reinterpret_cast<void*>(b.function));
        for (const char* output : b.outputs) {
            CListing* param = catalog.core.AttrCatalog().Find(output);
            ASSERT_NE(param, nullptr) << output;
            // A parameter refers to the element name and not to the Code: SEG_SIM_DAY_CC must hold
            // FN_SEG_SIM_DAY_CC_CALC, not FnSegSimDayCCCalc.
            EXPECT_EQ(param->fn, b.name) << output;
        }
    }

    // The clean-up stays out of the table because its pointer is held in the cleanup field and is
    // not a CalcFnPtr. It is found under one name in both the registry and the function catalog,
    // and no outputs are checked for it.
    const FnExport* cleanup = LookupExport("ManagementCleanupFn", FN_KIND_CLEANUP);
    ASSERT_NE(cleanup, nullptr);
    EXPECT_EQ(cleanup->cleanup, &ManagementCleanupFn);
    CFnListing* listing = catalog.core.FnCatalog().Find("ManagementCleanupFn", FN_KIND_CLEANUP);
    ASSERT_NE(listing, nullptr);
    EXPECT_EQ(listing->GetFunction(), reinterpret_cast<void*>(&ManagementCleanupFn));
}

}  // namespace
