// Parameter access: recording of inputs by GetParam and not by GetParamEx, the parent rule
// of FNF_BREAK_TERM_LOOP, the running function's outputs, not-found messages and values of
// the typed getters, and remote names split, stripped and followed through pointers
// (":INTERNAL" pointers included).
#include "framework/catalog/param_access.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "framework/api/orvix.h"
#include "framework/catalog/fn.h"
#include "framework/catalog/str_attr.h"
#include "framework/core/engine.h"
#include "framework/core/sub_obj.h"
#include "tests/framework/catalog/catalog_fixture.h"
#include "tests/support/catalog_core.h"
#include "tests/support/message_capture.h"

namespace {

using testenv::CatalogCore;

// A text attribute whose entries point at fixed objects, as a pointer parameter does.
struct PointerStub : CStrAttr {
    // Entry i of the pointer leads to targets[i], and an empty list makes an empty pointer.
    std::vector<CSubObj*> targets;
    PointerStub(COrvixCore* core, const char* name, CSubObj* owner, std::vector<CSubObj*> t)
        : CStrAttr(core, name, owner), targets(std::move(t)) {
        SetCurrent(1);
    }
    CSubObj* GetObj(int index) override {
        // An index outside the list gives null instead of reading past the end, which is how the
        // stub with no targets answers for entry 0.
        return index >= 0 && index < static_cast<int>(targets.size()) ? targets[index] : nullptr;
    }
};

TEST(RemoteNames, SplitTable) {
    // The pointer is the part between "#RD:" and the next separator, together with a directly
    // following ":INTERNAL" mark, and the rest may itself be a remote name. The mark must be a
    // whole part, so "INTERNALS" belongs to the rest. The prefix is case-sensitive, and a name
    // with no rest, such as "#RD:A", does not split.
    struct Case {
        const char* name;
        int result;
        const char* pointer;
        const char* rest;
        int index;
    } cases[] = {
        {"#RD:MAN_PTR[2]:X", 1, "MAN_PTR", "X", 2},
        {"#RD:SOIL_PTR:INTERNAL:X", 1, "SOIL_PTR:INTERNAL", "X", 0},
        {"#RD:SOIL_PTR:INTERNAL[3]:X", 1, "SOIL_PTR:INTERNAL", "X", 3},
        {"#RD:SOIL_PTR[3]:INTERNAL:X", 1, "SOIL_PTR", "X", 3},  // an index drops the mark
        {"#RD:A:#RD:B:X", 1, "A", "#RD:B:X", 0},
        {"#RD:A:INTERNALS:X", 1, "A", "INTERNALS:X", 0},
        {"#RX:A:B", 0, "", "", 0},
        {"#RD:A", 0, "", "", 0},
        {"#rd:A:B", 0, "", "", 0},
        {"A:B", 0, "", "", 0},
    };
    for (const Case& c : cases) {
        char pointer[64] = "", rest[64] = "";
        // The index comes back as a pointer to the number. It is set even when the split fails,
        // and then it points at 0, as it does for a pointer without brackets.
        int* index = nullptr;
        EXPECT_EQ(RemoteNameSplit(c.name, pointer, rest, &index), c.result) << c.name;
        ASSERT_NE(index, nullptr);
        EXPECT_EQ(*index, c.index) << c.name;
        // After a failed split only the result and the index are defined for this test; the two
        // buffers are not looked at.
        if (!c.result) continue;
        EXPECT_STREQ(pointer, c.pointer) << c.name;
        EXPECT_STREQ(rest, c.rest) << c.name;
        std::string p, r;
        // Starting from -1 shows that the string form writes the index itself, since most rows
        // expect 0.
        int i = -1;
        EXPECT_TRUE(RemoteNameSplitTo(c.name, p, r, &i));
        EXPECT_EQ(p + "|" + r + "|" + std::to_string(i), std::string(c.pointer) + "|" + c.rest + "|" + std::to_string(c.index));
    }
    char buffer[8];
    // A null name or a null buffer is refused with 0, even when the name would otherwise split, as
    // "#RD:A:B" does.
    EXPECT_EQ(RemoteNameSplit(nullptr, buffer, buffer, nullptr), 0);
    EXPECT_EQ(RemoteNameSplit("#RD:A:B", nullptr, buffer, nullptr), 0);
}

TEST(RemoteNames, StripAgreesWithSplitOnEveryChain) {
    // Null and empty differ here. Null means a link of the chain is not an "#RD:" one, even when
    // it comes second, while "#RD:A" gives an empty string because nothing follows its pointer. A
    // plain name comes back as it is.
    struct Case {
        const char* name;
        const char* stripped;  // null: no result
    } cases[] = {
        {"#RD:A:#RD:B:X", "X"},
        {"#RD:SOIL_PTR:INTERNAL:X", "X"},
        {"#RD:SLOPE_COEFF_OBJ_PTR:#RD:COEFF_EROVAN_MODEL_PTR:ERV_COEFF_RES_DEN_COEFF", "ERV_COEFF_RES_DEN_COEFF"},
        {"#RD:MAN_PTR[1]:#RD:OP_PTR:INTERNAL[2]:OP_SPEED", "OP_SPEED"},
        {"X", "X"},
        {"#RX:A:B", nullptr},
        {"#RD:A:#RX:B:X", nullptr},
        {"#RD:A", ""},
    };
    for (const Case& c : cases) {
        const char* stripped = RemoteNameStripPrefix(c.name);
        if (!c.stripped) {
            EXPECT_EQ(stripped, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(stripped, nullptr) << c.name;
        EXPECT_STREQ(stripped, c.stripped) << c.name;
        // Following the splits ends at the same parameter.
        std::string name = c.name, pointer, rest;
        while (RemoteNameSplitTo(name.c_str(), pointer, rest, nullptr)) name = rest;
        // "#RD:A" is left out of the comparison: stripping gives an empty string, but the split
        // refuses the name, so the loop leaves it at "#RD:A".
        if (*c.stripped) {
            EXPECT_EQ(name, c.stripped) << c.name;
        }
    }
    EXPECT_EQ(RemoteNameStripPrefix(nullptr), nullptr);
}

TEST(RemoteNames, PrefixTests) {
    // The two functions answer different questions. "#RX:A:B" has a prefix although it does not
    // split as "#RD:" does. "#RDA:" has none, yet its prefix text is the whole name, because that
    // text runs to the last colon of a name starting with "#". Without the "#" or without a colon
    // the text is empty.
    struct Case {
        const char* name;
        int hasPrefix;
        const char* prefix;
    } cases[] = {
        {"#RD:A:B", 1, "#RD:A:"},
        {"#RX:A:B", 1, "#RX:A:"},
        {"#RD:A:#RD:B:X", 1, "#RD:A:#RD:B:"},
        {"#R", 0, ""},
        {"#RDA:", 0, "#RDA:"},
        {"SOIL_PTR:X", 0, ""},
        {"#ENTRY_NONE", 0, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RemoteNameHasPrefix(c.name), c.hasPrefix) << c.name;
        EXPECT_EQ(RemoteNamePrefix(c.name), c.prefix) << c.name;
    }
    EXPECT_EQ(RemoteNameHasPrefix(nullptr), 0);
}

using HasListingTest = CatalogTest;

TEST_F(HasListingTest, StripsTheRemotePrefixAndAsksTheType) {
    // SLOPE_STEEP is listed for SLOPE only, so a null type accepts it, SLOPE accepts it and SOIL
    // does not.
    AddListing(KIND_FLT, "SLOPE_STEEP", "SLOPE");
    CObjType* slope = ObjTypes().AddType(new CObjType("SLOPE", "slp", "", 300, "slopes", OBJT_ISFILE));
    CObjType* soil = ObjTypes().AddType(new CObjType("SOIL", "soi", "", 301, "soils", OBJT_ISFILE));
    EXPECT_EQ(HasListing("SLOPE_STEEP", nullptr), 1);
    EXPECT_EQ(HasListing("#RD:PROFILE_PTR:SLOPE_STEEP", slope), 1);
    EXPECT_EQ(HasListing("SLOPE_STEEP", soil), 0);
    // Stripping an "#RX:" name gives null, so the look-up finds nothing even though the last part
    // is listed.
    EXPECT_EQ(HasListing("#RX:P:SLOPE_STEEP", nullptr), 0);
    EXPECT_EQ(HasListing("NOT_LISTED", nullptr), 0);
    EXPECT_EQ(HasListing(nullptr, nullptr), 0);
    int notAType = 0;  // refused by address, never read
    EXPECT_EQ(HasListing("SLOPE_STEEP", reinterpret_cast<CObjType*>(&notAType)), 0);
}

// Science functions of the recording tests.
int ParamReadsBoth(CAttr*, CSubObj* object) {
    // The output is asked for first, so a run without it ends with -1 before any input is
    // recorded.
    CAttr* out = GetOutputParam("OUT");
    if (!out) return -1;
    // Both reads give a value, but only GetParam makes the attribute an input of the running
    // function. That difference is what the recording test checks.
    std::string a = GetParam("IN", object)->GetStr(0);
    std::string b = GetParamEx("IN_EX", object, GA_CREATE | GA_BOUND)->GetStr(0);
    out->StoreStr((a + b).c_str(), 0);
    return 1;
}

// Reads from the segment: the parent's calculated and user-entered parameters.
int ParamReadsParent(CAttr*, CSubObj* object) {
    // The returned attributes are not used; the calls are made for what they record as inputs.
    GetParam("PARENT_CALC", object);
    GetParam("PARENT_USER", object);
    GetParam("SEG_IN", object);
    return 1;
}

// The function leaves here what GetOutputParam gave it, because its own return value tells only
// whether the run worked.
CAttr* g_outputSeen = nullptr;
CAttr* g_missingSeen = nullptr;
int ParamAsksOutputs(CAttr*, CSubObj*) {
    g_outputSeen = GetOutputParam("OUT");
    g_missingSeen = GetOutputParam("NOT_LISTED");
    return 1;
}
int g_threeOutputRuns = 0;
int ParamFillsThreeOutputs(CAttr*, CSubObj*) {
    ++g_threeOutputRuns;
    // Asking for an output by name creates it when the object does not have it yet, so one run can
    // make all three attributes.
    for (const char* name : {"OUT_A", "OUT_B", "OUT_C"})
        if (CAttr* out = GetOutputParam(name)) out->StoreStr(name, 0);
    return 1;
}
// The Code entries of the catalog name these functions, so each one has to be registered before a
// catalog using it starts.
ORVIX_REGISTER_FN(ParamReadsBoth);
ORVIX_REGISTER_FN(ParamFillsThreeOutputs);
ORVIX_REGISTER_FN(ParamReadsParent);
ORVIX_REGISTER_FN(ParamAsksOutputs);

/// A catalog of the slope's parameters, the segment's and the soil's, with every function of
/// the tests.
std::string ParamCatalog(const std::string& slopeParams, const std::string& segParams) {
    // FN_READS_PARENT and FN_READS_PARENT_BREAK run the same code and differ only in the flag, so
    // a difference in their inputs comes from the flag. FN_PARENT_CALC is there to give
    // PARENT_CALC a function, which makes it a calculated parameter rather than a user's.
    return R"(<Objects><Sub Name="SEG" Flags="OBJT_NONE"/></Objects>
      <Obj Name="SLOPE">)" + slopeParams + R"(
        <Sub Name="SEG">)" + segParams + R"(
          <Str Name="SEG_IN"/>
          <Str Name="SEG_OUT" Fn="FN_READS_PARENT"/>
          <Str Name="SEG_OUT_BREAK" Fn="FN_READS_PARENT_BREAK"/>
        </Sub>
      </Obj>
      <Obj Name="SOIL"><Str Name="SOIL_CLAY"/></Obj>
      <CalcFns>
        <Fn Name="FN_READS_BOTH" Code="ParamReadsBoth"/>
        <Fn Name="FN_READS_PARENT" Code="ParamReadsParent"/>
        <Fn Name="FN_READS_PARENT_BREAK" Code="ParamReadsParent" Flags="FNF_BREAK_TERM_LOOP"/>
        <Fn Name="FN_OUTPUTS" Code="ParamAsksOutputs"/>
        <Fn Name="FN_PARENT_CALC" Code="ParamAsksOutputs"/>
        <Fn Name="FN_THREE_OUTPUTS" Code="ParamFillsThreeOutputs"/>
      </CalcFns>)";
}

struct ParamFixture : ::testing::Test {
    // The core must outlive the objects made on it. The slope is a plain pointer into this core,
    // so it is valid only while the catalog is held.
    std::unique_ptr<CatalogCore> catalog;
    CSubObj* slope = nullptr;
    /// Starts the core on the slope's parameters and makes a slope.
    void Start(const std::string& slopeParams, const std::string& segParams = "") {
        catalog = std::make_unique<CatalogCore>(ParamCatalog(slopeParams, segParams));
        // A failed assertion here leaves Start only, not the test that called it, and the slope
        // then stays null.
        ASSERT_TRUE(catalog->Started());
        slope = catalog->Obj("SLOPE");
    }
    CEngine& Engine() { return catalog->Engine(); }
    /// The object's parameter, holding the value when one is given, current.
    static CAttr* Param(CSubObj* object, const char* name, const char* value = nullptr) {
        // With no value given the attribute is made and marked current but its content is left
        // alone. The store comes first, so the mark applies to the new value.
        CAttr* attr = CatalogCore::Attr(object, name);
        if (attr && value) attr->StoreStr(value, 0);
        if (attr) attr->SetCurrent(1);
        return attr;
    }
    /// A user edit of a value: store, then queue what depends on it.
    static void Edit(CAttr* attr, const char* value) {
        // Storing alone queues nothing. The second call queues the functions that have recorded
        // this attribute as an input, so an attribute read without recording has no reader to
        // queue.
        attr->StoreStr(value, 0);
        attr->AddParamsDepFnsToList(0, 0);
    }
};

TEST_F(ParamFixture, GetParamRecordsAnInputAndGetParamExDoesNot) {
    Start(R"(<Str Name="IN"/><Str Name="IN_EX"/><Str Name="OUT" Fn="FN_READS_BOTH"/>)");
    CAttr* in = Param(slope, "IN", "a");
    CAttr* inEx = Param(slope, "IN_EX", "b");
    CAttr* out = Param(slope, "OUT");
    CFn* fn = out->GetFn();
    // The function is run directly here, without the engine, so its inputs can be looked at right
    // after one run.
    ASSERT_EQ(fn->Calc(nullptr, 0), 1);
    EXPECT_EQ(out->GetStr(0), "ab");
    EXPECT_TRUE(fn->Inputs().Has(in));
    EXPECT_FALSE(fn->Inputs().Has(inEx));
    EXPECT_FALSE(fn->Inputs().Has(out)) << "outputs are never inputs";
    OrvixEngineRun(&Engine());  // the run queued when OUT was made
    EXPECT_EQ(out->GetStr(0), "ab");

    // OUT is now out of date, "ab" while IN_EX holds "c", and nothing will bring it up to date
    // until something else queues the function.
    Edit(inEx, "c");
    EXPECT_EQ(catalog->QueuedFns(), std::vector<std::string>{}) << "an unrecorded read queues nothing";
    Edit(in, "d");
    ASSERT_EQ(catalog->QueuedFns(), std::vector<std::string>{"FN_READS_BOTH"});
    OrvixEngineRun(&Engine());
    // The run queued by IN reads both parameters again, so it also picks up the "c" that queued
    // nothing: "d" + "c".
    EXPECT_EQ(out->GetStr(0), "dc");
    EXPECT_FALSE(Engine().IsLocked());
}

TEST_F(ParamFixture, BreakTermLoopSkipsOnlyCalculatedParametersOfTheParent) {
    Start(R"(<Str Name="PARENT_CALC" Fn="FN_PARENT_CALC"/><Str Name="PARENT_USER"/>)",
          R"(<AllowAttr Attr="PARENT_CALC"/><AllowAttr Attr="PARENT_USER"/>)");
    CAttr* parentCalc = Param(slope, "PARENT_CALC", "1");
    CAttr* parentUser = Param(slope, "PARENT_USER", "2");
    // Each round makes its own segment under the same slope, and the segment goes at the end of
    // the round before the next one is made.
    for (const char* outName : {"SEG_OUT", "SEG_OUT_BREAK"}) {
        SCOPED_TRACE(outName);
        // OBJC_NO_START_FN is passed so that the test starts the function itself through Calc.
        auto seg = std::make_unique<CSubObj>(&catalog->core, "SEG", slope, nullptr, 0, OBJC_NO_START_FN);
        CAttr* segIn = Param(seg.get(), "SEG_IN", "3");
        CAttr* segOut = Param(seg.get(), outName);
        CFn* fn = segOut->GetFn();
        ASSERT_NE(fn, nullptr);
        ASSERT_EQ(fn->Calc(nullptr, 0), 1);
        bool breaks = std::string(outName) == "SEG_OUT_BREAK";
        // Expected true for SEG_OUT and false for SEG_OUT_BREAK. The user-entered parameter of the
        // parent and the segment's own parameter are inputs in both rounds.
        EXPECT_EQ(fn->Inputs().Has(parentCalc) != 0, !breaks);
        EXPECT_TRUE(fn->Inputs().Has(parentUser));
        EXPECT_TRUE(fn->Inputs().Has(segIn)) << "the rule is about the parent only";
    }
}

TEST_F(ParamFixture, OutputsComeFromTheRunningFunctionOnly) {
    Start(R"(<Str Name="OUT" Fn="FN_OUTPUTS"/>)");
    testenv::MessageCapture capture;
    EXPECT_EQ(GetOutputParam("OUT"), nullptr) << "no function runs";
    CAttr* out = Param(slope, "OUT");
    // Filled with a non-null value beforehand, so a null in g_missingSeen afterwards can only have
    // been written by the run.
    g_outputSeen = g_missingSeen = out;
    ASSERT_EQ(out->GetFn()->Calc(nullptr, 0), 1);
    EXPECT_EQ(g_outputSeen, out);
    EXPECT_EQ(g_missingSeen, nullptr);
    // Asking for an output records no input, whether it was found or not.
    EXPECT_TRUE(out->GetFn()->Inputs().IsEmpty());
    auto keys = testenv::MessageCapture::Keys();
    EXPECT_NE(std::find(keys.begin(), keys.end(), kParamNotFoundMessage), keys.end());
}

TEST_F(ParamFixture, OutputsARunCreatesForItselfDoNotRunItAgain) {
    Start(R"(<Str Name="OUT_A" Fn="FN_THREE_OUTPUTS"/><Str Name="OUT_B" Fn="FN_THREE_OUTPUTS"/>
             <Str Name="OUT_C" Fn="FN_THREE_OUTPUTS"/>)");
    g_threeOutputRuns = 0;
    // Attr also binds the attribute to its function, and this alone causes the first run.
    CAttr* a = CatalogCore::Attr(slope, "OUT_A");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(g_threeOutputRuns, 1) << "binding the first output runs the function once";
    // The look-up goes straight to the slope's attribute table. Attr would create OUT_C itself and
    // so hide whether the run had made it.
    CAttr* const* c = slope->Attrs().PLookup(std::string_view("OUT_C"));
    ASSERT_NE(c, nullptr) << "the run made its other outputs";
    EXPECT_EQ((*c)->GetStr(0), "OUT_C");
    // Creating OUT_B and OUT_C within the run must not queue further runs: the count goes from 1
    // to 2 and not to one run per output.
    Engine().Update();
    EXPECT_EQ(g_threeOutputRuns, 2) << "and its queued full run follows, once";
    EXPECT_EQ(a->GetStr(0), "OUT_A");
}

TEST_F(ParamFixture, NotFoundMessagesAndValues) {
    Start(R"(<Str Name="IN"/><Str Name="EMPTY_PTR"/>)");
    testenv::MessageCapture capture;
    // Of the six reads up to the empty pointer, this one alone leaves a message. GA_QUIET silences
    // the second, and a null name, an empty name, a null object and an empty pointer are silent by
    // themselves.
    EXPECT_EQ(GetParam("NOT_LISTED", slope), nullptr);
    EXPECT_EQ(GetParamEx("NOT_LISTED", slope, GA_QUIET), nullptr);
    EXPECT_EQ(GetParam(nullptr, slope), nullptr);
    EXPECT_EQ(GetParam("", slope), nullptr);
    EXPECT_EQ(GetParam("IN", nullptr), nullptr);
    new PointerStub(&catalog->core, "EMPTY_PTR", slope, {});
    EXPECT_EQ(GetParam("#RD:EMPTY_PTR:X", slope), nullptr) << "an empty pointer fails silently";
    auto count = [](const char* key) {
        auto keys = testenv::MessageCapture::Keys();
        return std::count(keys.begin(), keys.end(), key);
    };
    // Counted before the typed getters below, which look up the same missing name and are checked
    // for their values only.
    EXPECT_EQ(count(kParamNotFoundMessage), 1);

    EXPECT_EQ(GetParamFloat("NOT_LISTED", slope, 0, 0, 70, ""), 0.0);
    EXPECT_EQ(GetParamInt("NOT_LISTED", slope, 0, 0, 70, ""), 0);
    EXPECT_EQ(GetParamStr("NOT_LISTED", slope, 0), "");
    EXPECT_EQ(GetParamStrAt("NOT_LISTED", slope, 0, 0, 0), "");
    // A yes-or-no parameter that is missing gives -1, which a caller can tell from 0. The number
    // getters give 0, which looks the same as a stored zero.
    EXPECT_EQ(GetParamBool("NOT_LISTED", slope, 0), -1);
    EXPECT_EQ(GetParamDate("NOT_LISTED", slope), 0);
    EXPECT_EQ(GetParamPtr("NOT_LISTED", slope), nullptr);
    EXPECT_EQ(GetParamSize("NOT_LISTED", slope), 0);
}

TEST_F(ParamFixture, GetParamSizesTheValuesToTheDimensions) {
    Start(R"(<Str Name="ROWS" d0="3"/>)");
    // Made directly with the dimensions 3 and 1, so it has no values yet. The look-up by GetParam
    // is what brings the count from 0 to 3.
    CAttr* rows = new CStrAttr(&catalog->core, "ROWS", slope, "3", "1");
    rows->SetCurrent(1);
    EXPECT_EQ(rows->GetCount(), 0);
    EXPECT_EQ(GetParam("ROWS", slope), rows);
    EXPECT_EQ(rows->GetCount(), 3);
    EXPECT_EQ(GetParamSize("ROWS", slope), 3);
    // Index 2 is the last of the three values, and a value that was only sized reads as empty
    // text.
    EXPECT_EQ(GetParamStrAt("ROWS", slope, 2, 0, 1), "");
}

TEST_F(ParamFixture, RemoteNamesReachThroughInternalAndIndexedPointers) {
    Start(R"(<ObR Name="SOIL_PTR" Obj="SOIL"/><Flags>ACF_ALLOW_INTERNAL</Flags><Str Name="SOIL_PTRS" d0="2"/>)");
    CSubObj* soil = catalog->Obj("SOIL");
    CSubObj* other = catalog->Obj("SOIL");
    // The mark is part of the attribute's name: this pointer is found as "SOIL_PTR:INTERNAL".
    new PointerStub(&catalog->core, "SOIL_PTR:INTERNAL", slope, {soil});
    // Entry 0 leads to the first soil and entry 1 to the second, so "[1]" has to reach the clay of
    // 30 and not the 12.
    new PointerStub(&catalog->core, "SOIL_PTRS", slope, {soil, other});
    CAttr* ownClay = Param(soil, "SOIL_CLAY", "12");
    CAttr* otherClay = Param(other, "SOIL_CLAY", "30");
    EXPECT_EQ(GetParam("#RD:SOIL_PTR:INTERNAL:SOIL_CLAY", slope), ownClay);
    EXPECT_EQ(GetParam("#RD:SOIL_PTRS[1]:SOIL_CLAY", slope), otherClay);
    EXPECT_EQ(GetParamStr("#RD:SOIL_PTRS[1]:SOIL_CLAY", slope, 0), "30");
    EXPECT_STREQ(RemoteNameStripPrefix("#RD:SOIL_PTR:INTERNAL:SOIL_CLAY"), "SOIL_CLAY");
}

}  // namespace
