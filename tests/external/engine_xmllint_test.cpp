// End to end: a numeric input set through the edit road makes OrvixEngineRun recompute a
// chain of two functions; the command log shows the task comments and CFn::Calc elements;
// a failing function leaves a stack dump; xmllint reads the command log and the dump.
#include <gtest/gtest.h>

#include "framework/api/orvix.h"
#include "framework/catalog/float_attr.h"
#include "tests/framework/core/engine_fixture.h"
#include "tests/support/test_env.h"

namespace {

using enginetest::EngineFixture;

double ReadFloat(CSubObj* object, const char* name) {
    CAttr* attr = object->GetAttr(name, GA_FIND_ONLY);
    FnRecordInput(attr);
    return attr->GetFloat(0, 0, kVariantInterval, "");
}
int FnDouble(CAttr*, CSubObj* object) {
    return object->GetAttr("MID", GA_FIND_ONLY)->SetFloat(2 * ReadFloat(object, "IN"), 0, 0, kVariantInterval, "") ? 1 : -1;
}
int FnAddOne(CAttr*, CSubObj* object) {
    return object->GetAttr("OUT", GA_FIND_ONLY)->SetFloat(ReadFloat(object, "MID") + 1, 0, 0, kVariantInterval, "") ? 1 : -1;
}
int FnFails(CAttr*, CSubObj* object) {
    ReadFloat(object, "OUT");
    return -1;
}

TEST_F(EngineFixture, AnEditRecomputesAChainAndTheLogsAreWellFormed) {
    SetLogging(true);
    Register("FN_DOUBLE", FnDouble);
    Register("FN_ADD_ONE", FnAddOne);
    CSubObj* file = NewObject("SLOPE");
    file->SetFilename("profiles\\Tom's <a&b>");
    auto numeric = [&](const char* name, const char* fn) {
        testenv::FakeListing& listing = links.Listing(name, "SLOPE", KIND_FLT);
        listing.fn = fn;
        CAttr* attr = new CFloat(&core, name, file);
        attr->AdjustToSize(true);
        attr->SetStrFromText("0", 0);
        attr->BindCalcFn();
        attr->SetCurrent(1);
        return attr;
    };
    CAttr* in = numeric("IN", "");
    CAttr* mid = numeric("MID", "FN_DOUBLE");
    CAttr* out = numeric("OUT", "FN_ADD_ONE");
    mid->GetFn()->Calc(nullptr, 0);
    out->GetFn()->Calc(nullptr, 0);

    ASSERT_EQ(in->SetStrFromText("2.5", 0), 1);
    CEngineBase* handle = OrvixGetEngine(&core);
    EXPECT_EQ(OrvixEngineRun(handle), 1);
    EXPECT_DOUBLE_EQ(mid->GetFloat(0, 0, kVariantInterval, ""), 5.0);
    EXPECT_DOUBLE_EQ(out->GetFloat(0, 0, kVariantInterval, ""), 6.0);
    std::string log = CommandLog();
    EXPECT_NE(log.find("<!-- task-begin task='FN&und;DOUBLE'"), std::string::npos);
    EXPECT_NE(log.find("<!-- task-end task='FN&und;ADD&und;ONE'"), std::string::npos);
    EXPECT_NE(log.find("<app name='CFn::Calc' fn='FN&und;ADD&und;ONE'"), std::string::npos);

    Register("FN_FAILS", FnFails);
    CAttr* last = numeric("LAST", "FN_FAILS");
    last->GetFn()->Calc(nullptr, 0);
    ASSERT_EQ(in->SetStrFromText("3", 0), 1);
    EXPECT_EQ(OrvixEngineRun(handle), 1);
    ASSERT_NE(StackDump().find("FN_FAILS"), std::string::npos);
    EXPECT_DOUBLE_EQ(out->GetFloat(0, 0, kVariantInterval, ""), 7.0);

    if (!testenv::HaveTool("xmllint")) GTEST_SKIP() << "xmllint is not installed";
    texts.logs.CloseAll();
    for (const char* name : {"commands.xml", "stack.xml"}) {
        testenv::CommandResult result = testenv::Run("xmllint --noout '" + texts.SessionFile(name) + "' 2>&1");
        EXPECT_EQ(result.exitCode, 0) << name << ":\n" << result.output;
    }
}

}  // namespace
