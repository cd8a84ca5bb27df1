// End to end: a numeric input set through the edit road makes OrvixEngineRun recompute a
// chain of two functions; the command log shows the task comments and CFn::Calc elements;
// a failing function leaves a stack dump; xmllint reads the command log and the dump.
#include <gtest/gtest.h>

#include "framework/api/orvix.h"
#include "tests/framework/core/engine_core.h"
#include "tests/support/test_env.h"

namespace {

// Records the attribute as an input of the running function before reading it; the engine relies
// on such records to know what to recompute after an edit. The attribute must already exist, since
// GA_FIND_ONLY does not create it.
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
// Reads OUT before failing, so that LAST depends on the end of the chain and an edit of IN reaches
// it.
int FnFails(CAttr*, CSubObj* object) {
    ReadFloat(object, "OUT");
    return -1;
}
ORVIX_REGISTER_FN(FnDouble);
ORVIX_REGISTER_FN(FnAddOne);
ORVIX_REGISTER_FN(FnFails);

// An attribute's Fn names an entry under CalcFns, whose Code is the name of a function registered
// above. IN has no Fn, so it is the plain input of the chain IN, MID, OUT, LAST.
const char kCatalog[] = R"(
  <Obj Name="SLOPE">
    <Flt Name="IN" Unit="U_NONE" Min="-1000" Default="0" Max="1000"/>
    <Flt Name="MID" Fn="FN_DOUBLE" Unit="U_NONE" Min="-1000" Default="0" Max="1000"/>
    <Flt Name="OUT" Fn="FN_ADD_ONE" Unit="U_NONE" Min="-1000" Default="0" Max="1000"/>
    <Flt Name="LAST" Fn="FN_FAILS" Unit="U_NONE" Min="-1000" Default="0" Max="1000"/>
  </Obj>
  <CalcFns>
    <Fn Name="FN_DOUBLE" Code="FnDouble"/>
    <Fn Name="FN_ADD_ONE" Code="FnAddOne"/>
    <Fn Name="FN_FAILS" Code="FnFails"/>
  </CalcFns>
)";

struct EngineXmllint : enginetest::EngineCore {
    EngineXmllint() : EngineCore(kCatalog) {}
};

TEST_F(EngineXmllint, AnEditRecomputesAChainAndTheLogsAreWellFormed) {
    SetLogging(true);
    CSubObj* file = NewObject("SLOPE");
    // The apostrophe, angle brackets and ampersand are special in XML, so a log that wrote this
    // name unescaped could fail xmllint.
    file->SetFilename("profiles\\Tom's <a&b>");
    // Gives the attribute a size and the value 0, binds its function if it has one, and marks it
    // current, so that a later recomputation comes from the edit. A null result is left for the
    // caller to assert on.
    auto numeric = [&](const char* name) {
        CAttr* attr = file->GetAttr(name, GA_CREATE);
        if (!attr) return attr;
        attr->AdjustToSize(true);
        attr->SetStrFromText("0", 0);
        attr->BindCalcFn();
        attr->SetCurrent(1);
        return attr;
    };
    CAttr* in = numeric("IN");
    CAttr* mid = numeric("MID");
    CAttr* out = numeric("OUT");
    ASSERT_TRUE(in && mid && out && mid->GetFn() && out->GetFn());
    // The first calculations run by hand in chain order, MID then OUT, so that each function
    // records its input before IN is edited.
    mid->GetFn()->Calc(nullptr, 0);
    out->GetFn()->Calc(nullptr, 0);

    // With IN at 2.5, MID becomes 2 * 2.5 = 5 and OUT becomes 5 + 1 = 6.
    ASSERT_EQ(in->SetStrFromText("2.5", 0), 1);
    CEngineBase* handle = OrvixGetEngine(&core);
    EXPECT_EQ(OrvixEngineRun(handle), 1);
    EXPECT_DOUBLE_EQ(mid->GetFloat(0, 0, kVariantInterval, ""), 5.0);
    EXPECT_DOUBLE_EQ(out->GetFloat(0, 0, kVariantInterval, ""), 6.0);
    std::string log = CommandLog();
    EXPECT_NE(log.find("<!-- task-begin task='FN&und;DOUBLE'"), std::string::npos);
    EXPECT_NE(log.find("<!-- task-end task='FN&und;ADD&und;ONE'"), std::string::npos);
    EXPECT_NE(log.find("<app name='CFn::Calc' fn='FN&und;ADD&und;ONE'"), std::string::npos);

    CAttr* last = numeric("LAST");
    ASSERT_TRUE(last && last->GetFn());
    // This call records OUT as the input of LAST, although the function then returns -1.
    last->GetFn()->Calc(nullptr, 0);
    ASSERT_EQ(in->SetStrFromText("3", 0), 1);
    EXPECT_EQ(OrvixEngineRun(handle), 1);
    ASSERT_NE(StackDump().find("FN_FAILS"), std::string::npos);
    // With IN at 3, MID is 6 and OUT is 7: the failure of LAST neither changes the run's result of
    // 1 nor disturbs the values before it.
    EXPECT_DOUBLE_EQ(out->GetFloat(0, 0, kVariantInterval, ""), 7.0);

    if (!testenv::HaveTool("xmllint")) GTEST_SKIP() << "xmllint is not installed";
    // The logs are closed first so that xmllint reads complete files.
    core.Logs().CloseAll();
    for (int log : {LOG_HIST, LOG_STACK}) {
        testenv::CommandResult result = testenv::Run("xmllint --noout '" + LogPath(log) + "' 2>&1");
        EXPECT_EQ(result.exitCode, 0) << LogPath(log) << ":\n" << result.output;
    }
}

}  // namespace
