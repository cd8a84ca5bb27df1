// The stored values of an output of a concurrent function (FNF_CONCUR): binding keeps them in
// the file, the function's next successful run computes and then reads them back, once.
#include <gtest/gtest.h>

#include <string>

#include "framework/api/orvix.h"
#include "framework/catalog/attr.h"
#include "framework/catalog/catalog_loader.h"
#include "framework/catalog/fn.h"
#include "framework/catalog/fn_registry.h"
#include "framework/core/file_obj.h"
#include "framework/core/file_sys.h"
#include "framework/core/orvix_core.h"
#include "framework/core/sub_obj.h"
#include "tests/support/started_core.h"
#include "tests/support/test_env.h"

namespace {

// Counts the runs, so a test can tell that binding started exactly one. SetUp sets it back to 0
// for each test.
int g_concurRuns = 0;

/// The science of the test: the output computes as 99.
int FnConcurTest(CAttr*, CSubObj* object) {
    ++g_concurRuns;
    object->GetAttr("CONCUR_OUT", GA_CREATE)->SetFloat(99, 0, 0, kVariantInterval, "");
    return 1;
}
ORVIX_REGISTER_FN(FnConcurTest);

// FNF_CONCUR on the function is what makes a stored value of its output wait for the run instead
// of being dropped.
const char* const kConcurCatalog = R"(<?xml version="1.0" encoding="ISO-8859-1"?>
<Catalog Model="EROVAN2" Science="20231213">
  <Obj Name="SLOPE">
    <Flt Name="CONCUR_OUT" Fn="FN_CONCUR_TEST" Unit="U_NONE" Default="0"/>
  </Obj>
  <CalcFns>
    <Fn Name="FN_CONCUR_TEST" Code="FnConcurTest" Flags="FNF_CONCUR"/>
  </CalcFns>
</Catalog>
)";

double Value(CAttr* attr) { return attr->GetFloat(0, 0, kVariantInterval, ""); }

struct ConcurFixture : ::testing::Test {
    COrvixCore core;
    CFileObj* file = nullptr;
    void SetUp() override {
        g_concurRuns = 0;
        // The source text is shared by all cores of the process, so it is set just before the
        // start, which reads it, and reset right after.
        CatalogSourceTexts().model = kConcurCatalog;
        ASSERT_EQ(testenv::StartCore(core, testenv::MakeDir("concur-root")), &core) << OrvixGetLastError(nullptr);
        CatalogSourceTexts().Reset();
        file = core.FileSys().NewFileObj("SLOPE", "slopes\\concur", OBJC_TOP_LEVEL);
        core.FileSys().AddFile(file);
    }
    // The files are deleted while the core, a member of the fixture, is still alive.
    void TearDown() override { core.FileSys().DeleteAllFiles(); }

    /// The output as the object reader leaves it: a user's value 7 read, not yet bound.
    CAttr* StoredOutput() {
        EXPECT_TRUE(file->LoadXML("<Obj><Flt><Name>CONCUR_OUT</Name><Fn>FN_CONCUR_TEST</Fn><Data>7</Data></Flt></Obj>",
                                  0x28));
        CAttr* attr = file->FindAttr("CONCUR_OUT");
        EXPECT_NE(attr, nullptr);
        // The checks here are EXPECTs because an ASSERT cannot be used in a function that returns
        // a value. Testing attr first keeps a null pointer from being followed.
        EXPECT_TRUE(attr && attr->IsCustom() && attr->HasStoredData() && !attr->IsBound());
        return attr;
    }
};

TEST_F(ConcurFixture, AUsersStoredValuesComeBackAfterTheRunThatBindingStarts) {
    CAttr* out = StoredOutput();
    ASSERT_NE(out, nullptr);
    // The run writes 99 and then the stored 7 is read back over it, so the order of these two
    // steps decides the final value.
    out->Bind();
    EXPECT_EQ(g_concurRuns, 1) << "binding runs the concurrent function";
    EXPECT_EQ(Value(out), 7) << "the user's stored value replaced the computed one";
    EXPECT_EQ(file->ConcurDataElement(out), nullptr) << "read back once, then forgotten";
    ASSERT_NE(out->GetFn(), nullptr);
    // The stored element is gone after the first run, so nothing replaces the 99 this time.
    out->GetFn()->Calc(nullptr, 0);
    EXPECT_EQ(Value(out), 99) << "a later run keeps what it computes";
}

TEST_F(ConcurFixture, AStoredValueThatIsNoUsersGivesWayToTheComputedOne) {
    CAttr* out = StoredOutput();
    ASSERT_NE(out, nullptr);
    // With the custom flag cleared before binding, the same stored 7 no longer counts as the
    // user's and the computed 99 stays.
    out->SetCustom(false);
    out->Bind();
    EXPECT_EQ(g_concurRuns, 1);
    EXPECT_EQ(Value(out), 99);
}

}  // namespace
