// Tests of the registration table: lookup by exact name, the kind chosen by the signature,
// and the kind filter that keeps a Code from binding as a function of another kind.
#include "framework/catalog/fn_registry.h"

#include <gtest/gtest.h>

namespace {
// The four functions have different signatures, and the signature alone picks the kind. This one
// differs from TestInterlock only in its return type. The 7 lets a test recognise a call made
// through the table.
int TestCalc(CAttr*, CSubObj*) { return 7; }
int TestValidate(CAttr*, const char* text, int, int) { return text && *text ? 1 : 0; }
void TestInterlock(CAttr*, CSubObj*) {}
void TestCleanup(CSubObj*) {}
ORVIX_REGISTER_FN(TestCalc);
ORVIX_REGISTER_FN(TestValidate);
ORVIX_REGISTER_FN(TestInterlock);
ORVIX_REGISTER_FN(TestCleanup);
}  // namespace

TEST(FnRegistry, KindFollowsSignatureAndOnlyItsPointerIsSet) {
    struct Case { const char* name; FnKind kind; void* address; };
    const Case cases[] = {
        {"TestCalc", FN_KIND_CALC, reinterpret_cast<void*>(&TestCalc)},
        {"TestValidate", FN_KIND_VALIDATE, reinterpret_cast<void*>(&TestValidate)},
        {"TestInterlock", FN_KIND_INTERLOCK, reinterpret_cast<void*>(&TestInterlock)},
        {"TestCleanup", FN_KIND_CLEANUP, reinterpret_cast<void*>(&TestCleanup)},
    };
    for (const Case& c : cases) {
        const FnExport* entry = LookupExport(c.name);
        ASSERT_NE(entry, nullptr) << c.name;
        EXPECT_EQ(entry->kind, c.kind) << c.name;
        EXPECT_EQ(entry->Address(), c.address) << c.name;
        // Each non-null pointer counts as 1, so a sum of 1 means that the entry holds the pointer
        // of its own kind and no other.
        int set = (entry->calc != nullptr) + (entry->validate != nullptr) + (entry->interlock != nullptr) +
                  (entry->cleanup != nullptr);
        EXPECT_EQ(set, 1) << c.name;
    }
    // Calls through the typed pointers show that they still reach the functions: 7 from the
    // calculation, and 1 from the validation because "x" is not empty.
    EXPECT_EQ(LookupExport("TestCalc")->calc(nullptr, nullptr), 7);
    EXPECT_EQ(LookupExport("TestValidate")->validate(nullptr, "x", 0, 0), 1);
}

TEST(FnRegistry, NamesAreExactAndKindsAreChecked) {
    EXPECT_EQ(LookupExport(nullptr), nullptr);
    EXPECT_EQ(LookupExport(""), nullptr);
    // Neither case nor a trailing blank is forgiven.
    EXPECT_EQ(LookupExport("testcalc"), nullptr);
    EXPECT_EQ(LookupExport("TestCalc "), nullptr);
    EXPECT_NE(LookupExport("TestCalc", FN_KIND_CALC), nullptr);
    // The name is registered, but the requested kind does not match, so the result is null, just
    // as for an unknown name.
    EXPECT_EQ(LookupExport("TestCalc", FN_KIND_VALIDATE), nullptr);
    EXPECT_EQ(LookupExport("TestCleanup", FN_KIND_INTERLOCK), nullptr);
}
