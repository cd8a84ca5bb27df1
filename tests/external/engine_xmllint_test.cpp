// xmllint reads the command log and the stack dump that a logged engine run with a failing
// function leaves behind, names with quotes and ampersands included.
#include <gtest/gtest.h>

#include "tests/framework/core/engine_fixture.h"
#include "tests/support/test_env.h"

namespace {

using enginetest::EngineFixture;
using enginetest::ReadParam;
using enginetest::WriteParam;

int FnReads(CAttr*, CSubObj* object) {
    WriteParam(object, "OUT", ReadParam(object, "IN") + "!");
    return 1;
}
int FnFails(CAttr*, CSubObj* object) {
    ReadParam(object, "OUT");
    return -1;
}

TEST_F(EngineFixture, XmllintAcceptsTheCommandLogAndTheStackDump) {
    if (!testenv::HaveTool("xmllint")) GTEST_SKIP() << "xmllint is not installed";
    SetLogging(true);
    Register("FN_READS", FnReads);
    Register("FN_FAILS", FnFails);
    CSubObj* file = NewObject("SLOPE");
    file->SetFilename("profiles\\Tom's <a&b>");
    CAttr* in = Param(file, "IN", "", "x");
    CAttr* out = Param(file, "OUT", "FN_READS");
    CAttr* last = Param(file, "LAST", "FN_FAILS");
    out->GetFn()->Calc(nullptr, 0);
    last->GetFn()->Calc(nullptr, 0);
    Edit(in, "y");
    engine.Run();
    ASSERT_NE(StackDump().find("FN_FAILS"), std::string::npos);
    texts.logs.CloseAll();
    for (const char* log : {"commands.xml", "stack.xml"}) {
        testenv::CommandResult result = testenv::Run("xmllint --noout '" + texts.SessionFile(log) + "' 2>&1");
        EXPECT_EQ(result.exitCode, 0) << log << ":\n" << result.output;
    }
}

}  // namespace
