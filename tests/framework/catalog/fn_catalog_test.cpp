// Tests of the function catalog, dependency maps and function instances.
#include "framework/catalog/fn_catalog.h"

#include "framework/catalog/fn.h"
#include "framework/core/orvix_core.h"
#include "framework/core/sub_obj.h"
#include "tests/framework/catalog/catalog_fixture.h"

namespace {

using FnCatalogTest = CatalogTest;

// The catalog takes a function as a plain pointer, so the address of an int is enough here. The
// tests compare this address and never call through it.
int g_function = 0;
void* const kFn = &g_function;

TEST_F(FnCatalogTest, RegisterKeepsTheFirstFunctionAndSetsFlagsOnce) {
    CFnListing* first = FnCatalog().Register("FN_A", kFn, FN_KIND_CALC, 0);
    ASSERT_NE(first, nullptr);
    int other = 0;
    // This second registration differs in pointer, kind and flags. The existing entry comes back
    // with its pointer and kind unchanged, and it takes the 8 only because its flags were still 0.
    EXPECT_EQ(FnCatalog().Register("FN_A", &other, FN_KIND_INTERLOCK, 8), first);
    EXPECT_EQ(first->flags, 8u);
    EXPECT_EQ(first->GetKind(), FN_KIND_CALC);
    EXPECT_EQ(first->GetFunction(), kFn);
    // The flags are no longer 0, so this 2 is neither stored nor merged; merging would have given
    // 10.
    FnCatalog().Register("FN_A", kFn, FN_KIND_CALC, 2);
    EXPECT_EQ(first->flags, 8u);
    // An empty name or a null function yields no entry, so the count below stays at 1.
    EXPECT_EQ(FnCatalog().Register("", kFn, FN_KIND_CALC, 0), nullptr);
    EXPECT_EQ(FnCatalog().Register("FN_NONE", nullptr, FN_KIND_CALC, 0), nullptr);
    EXPECT_EQ(FnCatalog().GetCount(), 1);
}

TEST_F(FnCatalogTest, FindReportsAMissingNameUnlessAskedNotTo) {
    FnCatalog().Register("FN_A", kFn, FN_KIND_CALC, 0);
    EXPECT_NE(FnCatalog().Find("FN_A"), nullptr);
    // The second argument of 1 silences the report. The same kind of miss without it adds one
    // message.
    EXPECT_EQ(FnCatalog().Find("FN_B", 1), nullptr);
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(FnCatalog().Find("FN_B"), nullptr);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0], "ERR_FN_NOT_FOUND|FN_B|");
}

TEST_F(FnCatalogTest, DependencyBitsMerge) {
    AddListing(KIND_FLT, "P");
    struct Case {
        unsigned first;
        unsigned second;
        unsigned merged;
    } cases[] = {
        {5, 11, 11}, {5, 3, 7}, {3, 5, 7}, {11, 5, 11}, {11, 4, 11}, {5, 5, 5}, {1, 8, 8}, {11, 3, 11}, {7, 8, 11},
    };
    // Merging is not a plain OR. 5 and 3 give 7, but 5 and 11 give 11 rather than 15, and 1 and 8
    // give 8 rather than 9. No row whose merged value has bit 8 keeps bit 4.
    for (const Case& c : cases) {
        // A new listing for each row keeps the bits of the previous row out of the result.
        CFnListing fn("FN_P", kFn, FN_KIND_CALC, 0);
        EXPECT_EQ(fn.AddDep("P", c.first), 1);
        EXPECT_EQ(fn.AddDep("P", c.second), 1);
        EXPECT_EQ(fn.GetDep("P"), c.merged) << c.first << " then " << c.second;
        EXPECT_EQ(fn.GetDep("P", c.merged), c.merged);
        // The second argument is not a mask: 99 & 11 is 3, yet asking for 99 returns 0.
        EXPECT_EQ(fn.GetDep("P", 99), 0u);
    }
}

TEST_F(FnCatalogTest, DependenciesNeedAListingExceptForCleanUps) {
    CFnListing calc("FN_P", kFn, FN_KIND_CALC, 0);
    EXPECT_EQ(calc.AddDep("UNLISTED", 5), 0);
    EXPECT_EQ(calc.AddDep("", 5), 0);
    EXPECT_EQ(calc.GetDep("UNLISTED"), 0u);
    // Only the kind and name differ from the case above. A clean-up function records the parameter
    // although no listing has that name.
    CFnListing cleanup("CleanupFn", kFn, FN_KIND_CLEANUP, 0);
    EXPECT_EQ(cleanup.AddDep("UNLISTED", 5), 1);
    EXPECT_EQ(cleanup.GetDep("UNLISTED"), 5u);
}

TEST_F(FnCatalogTest, ComboFunctionsShareTheirTermsKeys) {
    for (const char* key : {"CMB_KEY_A", "CMB_KEY_B"}) AddListing(KIND_STR, key, "COMBO_OBJ");
    CListing* term = AddListing(KIND_FLT, "CMB_TERM", "COMBO_OBJ");
    term->AddComboKey("CMB_KEY_B");
    CListing* result = AddListing(KIND_FLT, "CMB_RESULT", "COMBO_OBJ");
    CListing* late = AddListing(KIND_FLT, "CMB_LATE_TERM", "COMBO_OBJ");
    late->AddComboKey("CMB_KEY_A");
    // This term belongs to another object type and has no combination key, so it adds nothing to
    // the result's keys.
    AddListing(KIND_FLT, "SLOPE_TERM", "SLOPE");

    CFnListing* fn = FnCatalog().Register("FN_CMB", kFn, FN_KIND_CALC, 0);
    fn->AddDep("CMB_TERM", FNDEP_LISTED | FNDEP_TERM);
    fn->AddDep("SLOPE_TERM", FNDEP_LISTED | FNDEP_TERM);
    // Terms alone do not make a combination function, even when one of them is on COMBO_OBJ. The
    // affected parameter added next does.
    EXPECT_FALSE(fn->flags & FNF_COMBO_FN);
    fn->AddDep("CMB_RESULT", FNDEP_LISTED | FNDEP_WRITTEN | FNDEP_AFFECTED);
    EXPECT_TRUE(fn->flags & FNF_COMBO_FN);
    ASSERT_EQ(result->GetComboKeys().GetSize(), 1);
    EXPECT_EQ(result->GetComboKeys()[0], "CMB_KEY_B");
    // Sharing works in either order: the key of a term added after the result still reaches the
    // result, where it is found at index 0.
    fn->AddDep("CMB_LATE_TERM", FNDEP_LISTED | FNDEP_TERM);
    ASSERT_EQ(result->GetComboKeys().GetSize(), 2);
    EXPECT_EQ(result->GetComboKeys()[0], "CMB_KEY_A");

    // The same dependency bits leave the flag clear here, because the function is an interlock and
    // not a calculation.
    CFnListing* interlock = FnCatalog().Register("FN_IL", kFn, FN_KIND_INTERLOCK, 0);
    interlock->AddDep("CMB_RESULT", FNDEP_LISTED | FNDEP_WRITTEN | FNDEP_AFFECTED);
    EXPECT_FALSE(interlock->flags & FNF_COMBO_FN);
}

TEST_F(FnCatalogTest, InstancesAreMadeOnceForRegisteredFunctionsOnly) {
    COrvixCore core;
    core.FnCatalog().Register("FN_A", kFn, FN_KIND_CALC, 0);
    // The owner is declared after the core, so it is destroyed first, while the core it points to
    // still exists.
    CSubObj owner(&core, "SLOPE", nullptr, nullptr, 0, OBJC_TOP_LEVEL | OBJC_NO_START_FN);
    CFnInstances& instances = owner.FnInstances();
    CFn* fn = instances.FindOrCreate("FN_A");
    ASSERT_NE(fn, nullptr);
    EXPECT_EQ(fn->GetObject(), &owner);
    EXPECT_EQ(instances.FindOrCreate("FN_A"), fn);
    EXPECT_EQ(instances.GetCount(), 1);
    // An unregistered name gives null without a message, as the check of messages() at the end
    // confirms.
    EXPECT_EQ(instances.FindOrCreate("FN_UNREGISTERED"), nullptr);
    CFnInstances unowned(nullptr);
    EXPECT_EQ(unowned.FindOrCreate("FN_A"), nullptr) << "no object, no core to make it in";
    EXPECT_TRUE(messages().empty());
}

}  // namespace
