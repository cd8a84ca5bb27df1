// The vegetation's catalog: a new vegetation with one sub-object of each kind, the defaults,
// limits and choices that matter, the growth chart on VEG_DATE, the remote harvest units,
// the perennial's day index through the engine and the functions the fragment binds.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "framework/catalog/attr_catalog.h"
#include "framework/catalog/fn_catalog.h"
#include "framework/catalog/fn_registry.h"
#include "framework/catalog/listing.h"
#include "framework/catalog/obj_type.h"
#include "science/vegetation/perennial.h"
#include "science/vegetation/veg_codes.h"
#include "science/vegetation/veg_tools.h"
#include "tests/science/vegetation/vegetation_core.h"

namespace {

using testenv::VegetationCore;

// Checks what the built-in catalog gives a new vegetation and which functions the science binds.
// For each fixture test, a fresh core starts, an empty record named corn is stored and opened, and
// the tests reach its sub-objects and parameters by name through Sub and Param. Some tests read
// catalog facts as they stand, others set a value and look for it where it should follow, and one
// runs the engine. The function test stands outside the fixture: it compares registry and catalog
// first and then opens a vegetation of its own.
struct NewVegetation : ::testing::Test {
    VegetationCore catalog;
    CFileObj* vegetation = nullptr;
    // Fatal assertions here keep the test body from running after a failed start or open, so the
    // tests use the vegetation without checking it for null.
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        vegetation = catalog.Vegetation("corn");
        ASSERT_NE(vegetation, nullptr);
    }
    // Gives the catalog's description of a parameter, which holds limits, choices and the default,
    // as opposed to the value that Param reaches on one object.
    CListing* Listing(const char* name) { return catalog.core.AttrCatalog().Find(name); }
};

TEST_F(NewVegetation, OwnsOneSubObjectOfEachKind) {
    struct Case {
        const char* pointer;
        const char* type;
    };
    const Case cases[] = {{"VEG_ALT_GROWTH_CHART_PTR", "VEG_ALT_GROWTH_CHART"},
                          {"VEG_ADJUST_FALL_HEIGHT_PTR", "VEG_ADJUST_FALL_HEIGHT"},
                          {"VEG_BIOMASS_YIELD_PTR", "VEG_BIOMASS_YIELD"},
                          {"VEG_ADJUST_RETARDANCE_PTR", "VEG_ADJUST_RETARDANCE"},
                          {"VEG_CONSUMP_USE_PTR", "VEG_CONSUMPTIVE_WATER_USE"},
                          {"VEG_SENESCE_PTR", "VEG_SENESCENCE"},
                          {"VEG_PERENNIAL_PTR", "VEG_PERENNIAL"},
                          {"VEGETATION_VERSION_SUB_OBJ_PTR", "VERSION_SUB_OBJ"},
                          {"VEG_ICC_CODE_SUB_OBJ_PTR", "VEG_ICC_CODE_SUB_OBJ"}};
    for (const Case& c : cases) {
        // Sub gives null both when the parameter is not a sub-object pointer and when it holds
        // nothing, so this one check covers a wrong kind of parameter and an empty one.
        CSubObj* sub = VegetationCore::Sub(vegetation, c.pointer);
        ASSERT_NE(sub, nullptr) << c.pointer;
        EXPECT_TRUE(CSubObj::IsType(sub, c.type)) << c.pointer << " holds " << sub->GetName();
        // A count of 1 rules out a pointer that holds further sub-objects behind the one at index
        // 0, which is the one Sub reads.
        EXPECT_EQ(VegetationCore::Param(vegetation, c.pointer)->GetCount(), 1) << c.pointer;
    }
    for (const char* holder : {"VEG_SENESCE_PTR", "VEG_PERENNIAL_PTR"}) {
        // Both holders were found non-null by the loop above, so their nested pointers can be
        // looked up directly.
        CSubObj* owner = VegetationCore::Sub(vegetation, holder);
        // Index 4 is the first letter after "VEG_": S in VEG_SENESCE_PTR and P in
        // VEG_PERENNIAL_PTR. A third holder would need another test here, as any letter but S
        // selects the perennial's pointer.
        const char* pointer =
            holder[4] == 'S' ? "VEG_SENES_CANOPY_MASS_VALUES_PTR" : "VEG_PERENN_CANOPY_MASS_VALUES_PTR";
        EXPECT_TRUE(CSubObj::IsType(VegetationCore::Sub(owner, pointer), "VEG_CANOPY_MASS_VALUES"))
            << pointer;
    }
}

TEST_F(NewVegetation, SubObjectTypesCarryTheirFlags) {
    for (const char* modal : {"VEG_ADJUST_FALL_HEIGHT", "VEG_ADJUST_RETARDANCE", "VEG_ALT_GROWTH_CHART",
                              "VEG_BIOMASS_YIELD", "VEG_CONSUMPTIVE_WATER_USE"}) {
        ASSERT_NE(ObjTypeFindByName(modal), nullptr) << modal;
        // The whole flag word is compared, so a type that gains any flag besides OBJT_MODAL fails
        // as well as one that loses it.
        EXPECT_EQ(ObjTypeFindByName(modal)->GetFlags(), unsigned(OBJT_MODAL)) << modal;
    }
    for (const char* plain :
         {"VEG_ICC_CODE_SUB_OBJ", "VEG_CANOPY_MASS_VALUES", "VEG_PERENNIAL", "VEG_SENESCENCE"}) {
        ASSERT_NE(ObjTypeFindByName(plain), nullptr) << plain;
        EXPECT_EQ(ObjTypeFindByName(plain)->GetFlags(), unsigned(OBJT_NONE)) << plain;
    }
}

TEST_F(NewVegetation, ShowsItsDefaults) {
    // The perennial has its own type parameter, PERENN_VEG_TYPE, so it can read as perennial while
    // the vegetation's VEG_TYPE defaults to annual.
    CSubObj* perennial = VegetationCore::Sub(vegetation, "VEG_PERENNIAL_PTR");
    EXPECT_EQ(VegetationCore::Param(vegetation, "PLANT_DATE")->GetText(0, kVariantInterval, ""), "NaN");
    EXPECT_EQ(VegetationCore::Param(vegetation, "VEG_ASSUMED_CLIMATE_PTR")->GetStr(0), "#ENTRY_NONE");
    EXPECT_EQ(VegetationCore::Param(vegetation, "VEG_TYPE")->GetStr(0), "VEG_TYPE_ANNUAL");
    EXPECT_EQ(VegetationCore::Param(perennial, "PERENN_VEG_TYPE")->GetStr(0), "VEG_TYPE_PERRENIAL");
    for (const char* monthly :
         {"VEG_PERENN_MONTHLY_PROD_PORTION", "VEG_PERENN_MONTHLY_INPUT_POT_FORAGE_PROD_PORTION"}) {
        CAttr* portions = VegetationCore::Param(perennial, monthly);
        // Twelve equal portions that sum to 100 are 100 / 12 = 8.33333... each. A default text of
        // 8.333333 is off by about 3.3e-7, which the tolerance of 1e-6 lets through. The count is
        // asserted first so that each month's index exists.
        ASSERT_EQ(portions->GetCount(), 12) << monthly;
        // The catalog's default text keeps six decimals.
        for (int month = 0; month < 12; ++month)
            EXPECT_NEAR(portions->GetFloat(month, 0, kVariantInterval, nullptr), 8.333333333333, 1e-6)
                << monthly;
    }
    EXPECT_EQ(Listing("VEG_PERENN_HARV_PERIOD_MASS")->GetDefaultText(), "NaN");
}

TEST_F(NewVegetation, PerennialLimitsAndChoicesAreTheCatalogs) {
    // Zero equals neither expected limit, so a Limits call that left its outputs untouched would
    // fail the checks below.
    double minimum = 0, maximum = 0;
    CListing* live = Listing("VEG_PERENN_PORTION_LIVE_REQUIRED");
    ASSERT_NE(live, nullptr);
    live->Limits(minimum, maximum);
    EXPECT_EQ(minimum, -100);
    EXPECT_EQ(maximum, 100);
    // The default of -1 lies inside the limits of -100 to 100, so negative values are part of this
    // parameter's range.
    EXPECT_EQ(live->GetDefaultFloat(), -1);

    CSubObj* perennial = VegetationCore::Sub(vegetation, "VEG_PERENNIAL_PTR");
    CAttr* maxCanopy = VegetationCore::Param(perennial, "VEG_PERENN_MAX_CANOPY");
    CAttr* minCanopy = VegetationCore::Param(perennial, "VEG_PERENN_MIN_CANOPY");
    // Each limit is probed on both sides: the bound itself is accepted and the next whole number
    // refused. The maximum canopy goes up to 1000 percent while the minimum canopy stops at 100,
    // so the two must not share one limit.
    EXPECT_TRUE(maxCanopy->IsValidValue("1000", 0, 0, "U_PERCENT"));
    EXPECT_FALSE(maxCanopy->IsValidValue("1001", 0, 0, "U_PERCENT"));
    EXPECT_TRUE(minCanopy->IsValidValue("100", 0, 0, "U_PERCENT"));
    EXPECT_FALSE(minCanopy->IsValidValue("101", 0, 0, "U_PERCENT"));

    CListing* forage = Listing("VEG_PERENN_FORAGE_CHOICE");
    ASSERT_NE(forage, nullptr);
    // The exact size is asserted before the first and last choices are read. Together the three
    // checks catch a choice added, dropped or moved at either end of the list.
    ASSERT_EQ(forage->choices.GetSize(), 12);
    EXPECT_EQ(forage->choices[0], "VEG_PERENN_FORAGE_CHOICE_ENDHT_RATE");
    EXPECT_EQ(forage->choices[11], "VEG_PERENN_FORAGE_CHOICE_SEASON_STARTMASS_USE_PORTION_DURON");
    EXPECT_EQ(forage->GetDefaultText(), "VEG_PERENN_FORAGE_CHOICE_SEASON_DURON_DUROFF_RATE");
    ASSERT_EQ(Listing("VEG_TYPE")->choices.GetSize(), 4);
    EXPECT_EQ(Listing("VEG_TYPE")->choices[1], "VEG_TYPE_PERRENIAL");
}

TEST_F(NewVegetation, RatiosAreMassPerAreaInOtherUnitSystems) {
    // Both points give the same ratio: 5600 / 100 = 56 and 11200 / 200 = 56. The slope between
    // them is also (11200 - 5600) / (200 - 100) = 56, so the line passes through zero and no
    // constant part disturbs the ratios.
    CSubObj* biomassYield = VegetationCore::Sub(vegetation, "VEG_BIOMASS_YIELD_PTR");
    // Points on the line of 56 lb/ac a bushel: the normal yield's biomass is its own mass.
    for (const auto& [name, value] : {std::pair{"VEG_ALTERNATE_YIELD_1", 100.0}, {"VEG_ALT_YIELD_BIOMASS_1", 5600.0},
                                      {"VEG_ALTERNATE_YIELD_2", 200.0}, {"VEG_ALT_YIELD_BIOMASS_2", 11200.0}})
        VegetationCore::Param(biomassYield, name)->SetFloat(value, 0, 0, kVariantInterval, nullptr);
    CAttr* ratio = VegetationCore::Param(vegetation, "VEG_NORMAL_BIOMASS_YIELD_RATIO");
    for (CAttr* attr : {ratio, VegetationCore::Param(biomassYield, "VEG_ALT_YIELD_BIOMASS_YIELD_RATIO_1"),
                        VegetationCore::Param(biomassYield, "VEG_ALT_YIELD_BIOMASS_YIELD_RATIO_2")}) {
        EXPECT_EQ(attr->GetCatalogUnit(), "U_POUND_P_AC") << attr->GetName();
        // A ratio of 1 in the catalog unit is one pound per acre, which is 0.45359 kg over 0.40469
        // ha, or about 1.12085 kg/ha. A ratio treated as a plain number would stay at 1 here and
        // fail.
        EXPECT_NEAR(attr->GetFloat(0, 0, kVariantInterval, "U_KG_P_HA"), 1.12085, 1e-4) << attr->GetName();
    }
}

TEST_F(NewVegetation, ResizingTheDatesResizesTheWholeGrowthChart) {
    // VEG_DATE alone is resized; the series below are not touched by the test, so their new count
    // must come from sharing its dimension.
    VegetationCore::Param(vegetation, "VEG_DATE")->SetDimSize(4);
    for (const char* chart :
         {"CANOPY_COVER", "FALL_HEIGHT", "LIVE_SURF_COVER", "VEG_BIOMASS", "FLAT_RES",
          "SURF_RES_ADD_BY_DEATH_RATE", "SURF_RES_ADD_BY_MECH_RATE", "STAND_RES_ADD_RATE", "STANDING_RES",
          "ROOT_MASS", "ROOTMASS_ADD_BY_DEATH_RATE", "VEG_GEN_CONS_USE_RATE"})
        EXPECT_EQ(VegetationCore::Param(vegetation, chart)->GetCount(), 4) << chart;
    // Shrinking is checked as well as growing, with ROOT_MASS standing for the other series.
    VegetationCore::Param(vegetation, "VEG_DATE")->SetDimSize(2);
    EXPECT_EQ(VegetationCore::Param(vegetation, "ROOT_MASS")->GetCount(), 2);
}

TEST_F(NewVegetation, ToolsShowTheVegetationsHarvestUnits) {
    // The unit is set on the vegetation alone. The two tools are read through their own
    // parameters, so they can show Tons only by following the vegetation's value.
    VegetationCore::Param(vegetation, "VEG_HARV_UNITS")->SetStr("Tons", 0, 0, kVariantInterval, nullptr);
    CSubObj* biomassYield = VegetationCore::Sub(vegetation, "VEG_BIOMASS_YIELD_PTR");
    CSubObj* retardance = VegetationCore::Sub(vegetation, "VEG_ADJUST_RETARDANCE_PTR");
    EXPECT_EQ(VegetationCore::Param(biomassYield, "VEG_BIOMASS_YIELD_HARV_UNITS")->GetStr(0), "Tons");
    EXPECT_EQ(VegetationCore::Param(retardance, "VEG_ADJ_HARV_UNITS")->GetStr(0), "Tons");
}

TEST_F(NewVegetation, TheEngineNumbersThePerennialsDaysOfTheYear) {
    CSubObj* perennial = VegetationCore::Sub(vegetation, "VEG_PERENNIAL_PTR");
    // Param creates and binds the attribute before the run, and the same pointer is read
    // afterwards.
    CAttr* days = VegetationCore::Param(perennial, "VEG_PERENN_DAY_IN_YEAR");
    catalog.Run();
    ASSERT_EQ(days->GetCount(), 365);
    // The index starts at 0 and the day number at 1, so index 0 holds 1 and index 364 holds 365.
    // ASSERT stops at the first wrong day instead of reporting each one after it.
    for (int day = 0; day < 365; ++day) ASSERT_EQ(days->GetIntAt(day, 0), day + 1) << day;
    // The production rate is expected to have one value for each numbered day, so its size must
    // match the day index.
    EXPECT_EQ(VegetationCore::Param(perennial, "VEG_PERENN_NET_PROD_RATE")->GetCount(), 365);
}

TEST(VegetationFunctions, BindWithTheirFlagsAndTheRetiredOnesTouchNothing) {
    VegetationCore catalog;
    ASSERT_TRUE(catalog.Started());
    // One binding as seen from both sides: the name the catalog uses, the name the code registers,
    // the function itself and the flags of the listing. The two names need not resemble each
    // other, as FN_INDEX_DAY_IN_YEAR and FnIndexFromOne show.
    struct Case {
        const char* name;
        const char* code;
        CalcFnPtr function;
        unsigned flags;
    };
    const Case cases[] = {
        {"FN_VEG_PERENN_BIRTH_DEATH", "FnVegPerennBirthDeath", &FnVegPerennBirthDeath, FNF_FORCE_AUTOUPDATE},
        {"FN_VEG_PERENN_SUMS", "FnVegPerennSums", &FnVegPerennSums, FNF_FORCE_AUTOUPDATE},
        {"FN_VEG_PERENN_BIRTH_FROM_MONTHLY_FORAGE", "FnVegPerennBirthDeathFromMonthlyForage",
         &FnVegPerennBirthDeathFromMonthlyForage, 0},
        {"FN_INDEX_DAY_IN_YEAR", "FnIndexFromOne", &FnIndexFromOne,
         FNF_FORCE_AUTOUPDATE | FNF_PROMOTABLE | FNF_NO_RUN_INTERLOCKS},
        {"FN_ADJUSTED_FALL_HEIGHT", "FnAdjustedFallHeight", &FnAdjustedFallHeight,
         FNF_CONCUR | FNF_BREAK_TERM_LOOP},
        {"FN_VEG_ADJUST_RETARDANCE_OBJ", "FnVegAdjustRetardanceObj", &FnVegAdjustRetardanceObj, 0},
        {"FN_ERV_COEFF_VEG_CODE", "FnErvCoeffVegCode", &FnErvCoeffVegCode, 0},
        {"FN_VEG_ICC_CODE_GROUP", "FnVegICCCodeGroup", &FnVegICCCodeGroup, FNF_CONCUR},
        {"FN_VEG_ICC_CODE_CLASS", "FnVegICCCodeClass", &FnVegICCCodeClass, FNF_CONCUR},
        {"FN_VEG_ICC_CODE_SUBCLASS", "FnVegICCCodeSubclass", &FnVegICCCodeSubclass, FNF_CONCUR},
        {"FN_VEG_ICC_CODE_ORDER", "FnVegICCCodeOrder", &FnVegICCCodeOrder, FNF_CONCUR},
        {"FN_VEG_ICC_CODE", "FnVegICCCode", &FnVegICCCode, 0}};
    for (const Case& c : cases) {
        // The registered name must lead to the function, and below the catalog name must lead to
        // that same address. Checking both ends catches a catalog entry bound to the wrong code
        // even when each name exists on its own.
        const FnExport* registered = LookupExport(c.code, FN_KIND_CALC);
        ASSERT_NE(registered, nullptr) << c.code;
        EXPECT_EQ(registered->calc, c.function) << c.code;
        CFnListing* listing = catalog.core.FnCatalog().Find(c.name, 1);
        ASSERT_NE(listing, nullptr) << c.name;
        EXPECT_EQ(listing->GetFunction(), reinterpret_cast<void*>(c.function)) << c.name;
        // Flags are compared for equality, so a case with 0 demands a listing with no flags at
        // all.
        EXPECT_EQ(listing->flags, c.flags) << c.name;
    }
    EXPECT_EQ(ObjTypeFindByName("VEG_ADJUST_RETARDANCE")->startFn, "FN_VEG_ADJUST_RETARDANCE_OBJ");
    // Registration and catalog entry are independent: this function can be looked up by its code
    // name although the catalog lists no function for it.
    EXPECT_NE(LookupExport("FnVegRangeDateWithOp", FN_KIND_CALC), nullptr);
    EXPECT_EQ(catalog.core.FnCatalog().Find("FN_VEG_RANGE_DATE_WITH_OP", 1), nullptr);  // no element binds it

    CFileObj* vegetation = catalog.Vegetation("retired");
    CSubObj* perennial = VegetationCore::Sub(vegetation, "VEG_PERENNIAL_PTR");
    // The object's XML serves as a snapshot of its state, taken before the calls and compared as a
    // whole afterwards, so no list of parameters has to be kept here.
    const std::string before = [&] {
        std::string text;
        perennial->GetXMLString(text);
        return text;
    }();
    // The functions are called directly, without the engine and with a null CFn, so they must
    // return before using that argument. A result of 0 and unchanged XML together show that they
    // do nothing to the perennial.
    for (CalcFnPtr retired :
         {&FnVegPerennBirthDeath, &FnVegPerennSums, &FnVegPerennBirthDeathFromMonthlyForage})
        EXPECT_EQ(retired(nullptr, perennial), 0);
    std::string after;
    perennial->GetXMLString(after);
    EXPECT_EQ(after, before);
}

}  // namespace
