// The attribute base: a new attribute's state, function instances released with their
// last output, binding, titles, value-text forms, units and variants, copying.
#include "framework/catalog/attr.h"

#include <gtest/gtest.h>


#include "framework/api/orvix.h"
#include "framework/catalog/fn.h"
#include "framework/catalog/fn_catalog.h"
#include "framework/catalog/fn_registry.h"
#include "framework/catalog/menu.h"
#include "framework/catalog/str_attr.h"
#include "framework/core/engine.h"
#include "framework/core/engine_task.h"
#include "framework/core/preferences.h"
#include "framework/core/sub_obj.h"
#include "framework/util/notify.h"
#include "framework/util/titles.h"
#include "tests/support/catalog_core.h"
#include "tests/support/message_capture.h"
#include "tests/support/test_env.h"

namespace {

using testenv::CatalogCore;

std::vector<std::string> g_ran;  ///< the function runs, in order
// Update lock depth that AttrTestRunFnA saw. It stays 0 when that function has not run, so a check
// for at least 1 proves both the run and the lock.
int g_lockDuringRun = 0;
// One entry per interlock run, built as "IL_SWITCH:" plus the name of the attribute passed in, so
// a test sees which attribute triggered it.
std::vector<std::string> g_interlocks;
int g_lockDuringInterlock = 0;

// Samples the lock while it runs, because the lock is back at 0 by the time Bind returns and a
// test can look.
int AttrTestRunFnA(CAttr*, CSubObj*) {
    g_ran.push_back("FN_A");
    g_lockDuringRun = AppEngine()->UpdateLock();
    return 1;
}
// Body for the functions whose run is of no interest. It does not write to g_ran, so FN_LEN,
// FN_TWO, F_AB and the others that use it never show up in a run list.
int AttrTestNothing(CAttr*, CSubObj*) { return 1; }
int AttrTestRunFn1(CAttr*, CSubObj*) {
    g_ran.push_back("FN_1");
    return 1;
}
int AttrTestRunFn2(CAttr*, CSubObj*) {
    g_ran.push_back("FN_2");
    return 1;
}
void AttrTestInterlock(CAttr* attr, CSubObj*) {
    g_interlocks.push_back("IL_SWITCH:" + attr->GetName());
    g_lockDuringInterlock = AppEngine()->UpdateLock();
}
// The catalog text below names these functions in its Code attributes, so a renamed function must
// be renamed there as well.
ORVIX_REGISTER_FN(AttrTestRunFnA);
ORVIX_REGISTER_FN(AttrTestNothing);
ORVIX_REGISTER_FN(AttrTestRunFn1);
ORVIX_REGISTER_FN(AttrTestRunFn2);
ORVIX_REGISTER_FN(AttrTestInterlock);

// HILL lists A and B as SLOPE does and starts with F_AB. The chain FN_1 -> FN_2 reads IN.
const char kCatalog[] = R"(
  <Objects>
    <Obj Name="HILL" Table="hills"/>
    <Sub Name="SEG" Flags="OBJT_NONE"/>
  </Objects>
  <Obj Name="SLOPE">
    <Str Name="LEN" Fn="FN_LEN"/>
    <Str Name="OUT_A" Fn="FN_TWO"/>
    <Str Name="OUT_B" Fn="FN_TWO"/>
    <Str Name="IN"/>
    <Str Name="OUT_X" Fn="FN_X"/>
    <Str Name="A" Fn="F_BA"/>
    <Str Name="B" Fn="F_AB"/>
    <Str Name="FN_A_OUT" Fn="FN_A"/>
    <Str Name="DFLT" Default="dflt"/>
    <Str Name="CUSTOM_OUT" Fn="FN_A"/>
    <Str Name="WITH_TITLE" Unit="U_PERCENT"/>
    <Str Name="NO_TITLE"/>
    <Str Name="NONE_UNIT" Unit="U_NONE"/>
    <Str Name="LENGTH" Unit="U_METER"/>
    <Str Name="P" Unit="U_FT"/>
    <ObR Name="PTR" Obj="SLOPE"/>
    <Str Name="S"/>
    <Str Name="RATE" Unit="U_P_SEC"/>
    <Str Name="ODD" Unit="U_NO_SUCH_UNIT"/>
    <Str Name="MID_A" Fn="FN_1"/>
    <Str Name="MID_B" Fn="FN_1"/>
    <Str Name="CHAIN_OUT" Fn="FN_2"/>
    <Str Name="QUIET"/><Flags>ACF_NO_SET_CHANGED</Flags>
    <Str Name="REMOTE"/>
    <Str Name="SWITCH"/>
    <Str Name="NOT_THERE"/>
    <InterlockFn Attr="SWITCH" Name="IL_SWITCH" Code="AttrTestInterlock"/>
    <Str Name="DEPTH" Unit="U_METER"/>
    <Str Name="FN_RATE" Fn="FN_A" Unit="U_P_SEC"/>
    <CalcFn Attr="FN_RATE" Name="FN_B"/><CalcFn Attr="FN_RATE" Name="FN_C"/><CalcFn Attr="FN_RATE" Name="FN_D"/>
    <CalcFn Attr="FN_RATE" Name="FN_E"/><CalcFn Attr="FN_RATE" Name="FN_F"/>
    <Str Name="PLAIN"/>
  </Obj>
  <Obj Name="HILL">
    <AllowAttr Attr="A"/>
    <AllowAttr Attr="B"/>
    <StartFn Name="F_AB"/>
  </Obj>
  <Sub Name="SEG">
    <Str Name="X"/>
  </Sub>
  <CalcFns>
    <Fn Name="FN_LEN" Code="AttrTestNothing"/>
    <Fn Name="FN_TWO" Code="AttrTestNothing"/>
    <Fn Name="FN_X" Code="AttrTestNothing"/>
    <Fn Name="F_AB" Code="AttrTestNothing"/>
    <Fn Name="F_BA" Code="AttrTestNothing"/>
    <Fn Name="FN_A" Code="AttrTestRunFnA"/>
    <Fn Name="FN_B" Code="AttrTestNothing"/>
    <Fn Name="FN_C" Code="AttrTestNothing"/>
    <Fn Name="FN_D" Code="AttrTestNothing"/>
    <Fn Name="FN_E" Code="AttrTestNothing"/>
    <Fn Name="FN_F" Code="AttrTestNothing"/>
    <Fn Name="FN_1" Code="AttrTestRunFn1"/>
    <Fn Name="FN_2" Code="AttrTestRunFn2"/>
  </CalcFns>
)";

// Builds a fresh core, catalog and SLOPE object for each test, so a test may change listings,
// titles and flags without affecting the next one. The globals above outlive the fixture and are
// therefore cleared in SetUp.
struct AttrFixture : ::testing::Test {
    CatalogCore catalog{kCatalog};
    // References into the catalog member, which has to stay declared first because members are
    // initialised in declaration order.
    COrvixCore& core = catalog.core;
    CEngine& engine = catalog.Engine();
    CSubObj* slope = nullptr;
    void SetUp() override {
        // A failed assertion here ends SetUp before slope is set, and the test framework then
        // skips the test body.
        ASSERT_TRUE(catalog.Started());
        core.SetNotifyCallback(testenv::RecordNotice);
        g_ran.clear();
        g_lockDuringRun = 0;
        testenv::Notices().clear();
        g_interlocks.clear();
        g_lockDuringInterlock = 0;
        slope = catalog.Obj("SLOPE");
    }
    CAttr* Bound(CSubObj* object, const char* name) { return CatalogCore::Attr(object, name); }
    void SetTitle(const char* key, const char* text) { core.Titles().SetTitle(key, text, TITLE_SESSION); }
    // Returns the live listing, not a copy: tests write flags and dependencies through it to
    // change how the function behaves.
    CFnListing* FnListing(const char* name) { return core.FnCatalog().Find(name, 1); }
    /// Makes active a signed access profile of the group with the lines after "[#Objects]".
    void ActivateProfile(const std::string& group, const std::string& objects) {
        testenv::ActivateProfile(core, group, objects);
    }
};

// No owner and no listing: this pins the values that hold before anything binds. Both dimensions
// have the text "1", which makes the size 1 x 1 = 1.
TEST_F(AttrFixture, NewAttributeState) {
    CAttr attr(&core, "FREE", nullptr);
    EXPECT_EQ(attr.Dims().Text(0), "1");
    EXPECT_EQ(attr.Dims().Text(1), "1");
    EXPECT_EQ(attr.GetSize(), 1);
    EXPECT_EQ(attr.GetCount(), 1);
    EXPECT_EQ(attr.GetState(), 0);
    EXPECT_FALSE(attr.IsCustom());
    EXPECT_TRUE(attr.IsEditable());
    EXPECT_FALSE(attr.IsBound());
    EXPECT_EQ(attr.Get(), 0u);
    EXPECT_EQ(attr.GetListing(), nullptr);
    EXPECT_EQ(attr.GetCatalogUnit(), "U_NONE");
}

// The constructor alone puts the attribute in its owner's list and finds its listing, with no bind
// needed. Dimensions "3" and "2" give a size of 3 x 2 = 6.
TEST_F(AttrFixture, ConstructionRegistersAndTakesTheDefaultFunction) {
    CStrAttr attr(&core, "LEN", slope, "3", "2");
    EXPECT_EQ(slope->FindAttr("LEN"), &attr);
    EXPECT_NE(attr.GetListing(), nullptr);
    EXPECT_EQ(attr.GetCalcFnName(), "FN_LEN");
    EXPECT_EQ(attr.Dims().Text(0), "3");
    EXPECT_EQ(attr.GetSize(), 6);
    // The owner holds a plain pointer to this stack attribute, so it must be unlisted before the
    // scope ends. RemoveKey does not delete; tests with heap attributes call delete themselves
    // afterwards.
    slope->Attrs().RemoveKey("LEN");
}

// OUT_A and OUT_B both name FN_TWO, so the object keeps one shared instance under that function
// name. The test removes the outputs one at a time and watches when the instance goes.
TEST_F(AttrFixture, FunctionInstanceGoesWithItsLastOutput) {
    CAttr* a = Bound(slope, "OUT_A");
    CAttr* b = Bound(slope, "OUT_B");
    CAttr* in = Bound(slope, "IN");
    ASSERT_TRUE(a && b && in);
    CFn* fn = a->GetFn();
    ASSERT_NE(fn, nullptr);
    EXPECT_EQ(b->GetFn(), fn);
    EXPECT_EQ(fn->Outputs().GetCount(), 2);
    // Adding an input links both ways: the function lists the attribute, and the attribute lists
    // the function among its dependents.
    fn->AddInput(in);
    EXPECT_EQ(in->Dependents().Has(fn), 1);

    slope->Attrs().RemoveKey("OUT_A");
    delete a;
    // PLookup gives a pointer to the stored pointer, or null when the key is absent, hence the
    // extra dereference below.
    CFn* const* still = slope->FnInstances().PLookup("FN_TWO");
    ASSERT_NE(still, nullptr);  // one output left: the instance stays
    EXPECT_EQ(*still, fn);
    EXPECT_EQ(fn->Outputs().GetCount(), 1);

    slope->Attrs().RemoveKey("OUT_B");
    delete b;
    EXPECT_EQ(slope->FnInstances().PLookup("FN_TWO"), nullptr);  // last output gone: deleted
    EXPECT_TRUE(in->Dependents().IsEmpty());  // and the input no longer lists it
}

// The opposite direction to the test above: here the attribute dies first, and the surviving
// function must not keep a pointer to it.
TEST_F(AttrFixture, InputGoingLeavesTheFunctionsInputs) {
    CAttr* out = Bound(slope, "OUT_X");
    CAttr* in = slope->GetAttr("IN", GA_CREATE);
    out->GetFn()->AddInput(in);
    slope->Attrs().RemoveKey("IN");
    delete in;
    EXPECT_TRUE(out->GetFn()->Inputs().IsEmpty());
}

// A feeds F_AB, which writes B, and B feeds F_BA, which writes A. A walk from reader to output
// would go round this ring for ever unless it stops at functions it has already visited. SLOPE and
// HILL get the same ring and differ only in HILL's start function, which is what makes A wanted
// there.
TEST_F(AttrFixture, ReferencedThroughFunctionsThatReadEachOtherEnds) {
    CSubObj* hill = catalog.Obj("HILL");
    for (CSubObj* object : {slope, hill}) {
        CAttr* a = Bound(object, "A");
        CAttr* b = Bound(object, "B");
        // The function of an attribute is the one that writes it, so B's function is F_AB and it
        // takes A as input.
        b->GetFn()->AddInput(a);  // F_AB reads A and writes B
        a->GetFn()->AddInput(b);  // F_BA the reverse
    }
    CAttr* onSlope = slope->FindAttr("A");
    EXPECT_FALSE(onSlope->IsReferenced(0x20000000)) << "neither output is wanted by anything";
    EXPECT_TRUE(onSlope->IsReferenced(0)) << "without the output walk any reader counts";
    EXPECT_TRUE(hill->FindAttr("A")->IsReferenced(0x20000000)) << "read by the type's start function";
}

TEST_F(AttrFixture, BindRunsTheFunctionUnderTheLockAndKeepsTheModifiedFlag) {
    CAttr* dflt = slope->GetAttr("DFLT", GA_CREATE);
    // Cleared after the attribute is created, so the check below sees only what Bind does to the
    // flag.
    slope->SetModified(0);
    dflt->Bind();
    EXPECT_EQ(dflt->GetStr(0), "dflt");  // no function: set to default
    EXPECT_EQ(slope->GetModified(), 0);
    CAttr* a = Bound(slope, "FN_A_OUT");
    EXPECT_EQ(a->GetState(), 1);
    EXPECT_EQ(g_ran, std::vector<std::string>{"FN_A"});
    EXPECT_EQ(engine.UpdateLock(), 0);
    // Tests for at least 1, not an exact depth, so an extra nested lock does not break it. The
    // check above shows that the lock is balanced again.
    EXPECT_GE(g_lockDuringRun, 1);
    // A custom value keeps its function from running at bind.
    CAttr* c = slope->GetAttr("CUSTOM_OUT", GA_CREATE);
    // Must come before Bind, since Bind decides whether to run the function. CUSTOM_OUT also uses
    // FN_A, so a wrong run would add a second entry to g_ran.
    c->SetCustom(true);
    c->Bind();
    EXPECT_EQ(g_ran.size(), 1u);
}

// FREE has neither an owner nor a catalog entry. Bind must then return without setting the bound
// flag or the state, and without leaving the lock held.
TEST_F(AttrFixture, UnlistedBindDoesNothing) {
    CStrAttr free(&core, "FREE", nullptr);
    free.Bind();
    EXPECT_FALSE(free.IsBound());
    EXPECT_EQ(free.GetState(), 0);
    EXPECT_EQ(engine.UpdateLock(), 0);
}

// A title is the text for the name, then a comma and the text for the unit. LENGTH has two texts,
// and the one keyed with the unit system, "LENGTH:UNITS_SI", wins over the plain one.
TEST_F(AttrFixture, TitleForms) {
    // Only the first entry spells out std::pair: it fixes the element type of the list, and the
    // other braces convert to it.
    for (auto [key, text] : {std::pair{"WITH_TITLE", "Steepness"}, {"U_PERCENT", "%"}, {"LENGTH", "Length"},
                             {"LENGTH:UNITS_SI", "Length (metric)"}, {"U_METER", "m"}})
        SetTitle(key, text);
    struct Case { const char* name; const char* title; } cases[] = {
        {"FREE", "(FREE)"},                       // no listing, no unit part
        {"WITH_TITLE", "Steepness, %"},
        {"LENGTH", "Length (metric), m"},         // the unit system's own title
    };
    for (const Case& c : cases) {
        CStrAttr attr(&core, c.name, slope);
        EXPECT_EQ(attr.GetTitle(), c.title) << c.name;
        // Each round's attribute dies at the end of the loop body, so it leaves the owner's list
        // first.
        slope->Attrs().RemoveKey(c.name);
    }
}

// The listing's own title is its name when the title table has none, so only an unlisted
// parameter shows its name in brackets.
TEST_F(AttrFixture, AListedParameterWithoutTitleTextShowsItsBareName) {
    struct Case { const char* name; const char* title; } cases[] = {
        {"NO_TITLE", "NO_TITLE"},    // listed without title text
        {"NONE_UNIT", "NONE_UNIT"},  // U_NONE adds no unit part
    };
    for (const Case& c : cases) {
        CStrAttr attr(&core, c.name, slope);
        EXPECT_EQ(attr.GetTitle(), c.title) << c.name;
        slope->Attrs().RemoveKey(c.name);
    }
}

// A single value stands alone in quotes. Several values start on a new line, and another break
// follows each group of five: six values give a line of five and a line holding '6'. No values
// give an empty text.
TEST_F(AttrFixture, ValuesTextBreaksEveryFifthValue) {
    struct Case { std::vector<std::string> values; const char* text; } cases[] = {
        {{"a"}, "'a'"},
        {{"a", "b", "c"}, "\r\n'a' 'b' 'c'"},
        {{"1", "2", "3", "4", "5", "6"}, "\r\n'1' '2' '3' '4' '5'\r\n'6'"},
        {{}, ""},
    };
    for (const Case& c : cases) {
        CStrAttr attr(&core, "S", nullptr);
        for (size_t i = 0; i < c.values.size(); ++i) attr.Texts().Add(c.values[i]);
        EXPECT_EQ(attr.GetValuesText(), c.text);
    }
    CAttr base(&core, "B", nullptr);
    EXPECT_EQ(base.GetValuesText(), "");  // one empty value
    // Index 1 lies past the single value of the attribute and gives an empty text, not an error.
    EXPECT_EQ(base.GetValueText(1), "");
}

// The two "#" keywords are matched here in lower and upper case, and both lead to the listing's
// U_FT; other texts come back unchanged. For variants, negative numbers become 70, while 70 and 71
// stay as they are and 5 and 0 come out as 0.
TEST_F(AttrFixture, UnitsAndVariants) {
    CStrAttr attr(&core, "P", slope);
    struct Case { const char* unit; const char* resolved; } units[] = {
        {"#u_catalog", "U_FT"}, {"#U_TEMPLATE", "U_FT"}, {"U_M", "U_M"}, {"", ""},
    };
    for (const auto& c : units) EXPECT_EQ(attr.ResolveUnit(c.unit), c.resolved) << c.unit;
    struct VCase { int in, out; } variants[] = {{-1, 70}, {-2, 70}, {70, 70}, {71, 71}, {5, 0}, {0, 0}};
    for (const auto& c : variants) EXPECT_EQ(attr.GetVariant(c.in), c.out) << c.in;
    slope->Attrs().RemoveKey("P");
}

// Index 0 is the object path "soils\a" and counts as an entry. The empty text at 1 and the
// keywords at 2 to 4 do not, but "#ENTRY_MIXED" at 5 does. Index -1 is accepted for a pointer
// listing and -2 is not.
TEST_F(AttrFixture, EntryAndDropDownTests) {
    CStrAttr ptr(&core, "PTR", slope);
    for (const char* text : {"soils\\a", "", "#entry_custom", "#ENTRY_NONE", "#ENTRY_NULL", "#ENTRY_MIXED"})
        ptr.Texts().Add(text);
    struct Case { int index; bool entry; } cases[] = {
        {-2, false}, {-1, true}, {0, true}, {1, false}, {2, false}, {3, false}, {4, false}, {5, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ptr.IsObjectEntry(c.index), c.entry) << c.index;
        // The qualified call picks the version in CAttr even where CStrAttr overrides it.
        EXPECT_FALSE(ptr.CAttr::CanDropDownAt(c.index)) << c.index;  // the base has no drop-down
    }
    CStrAttr plain(&core, "PLAIN", nullptr);
    plain.Texts().Add("x");
    // The same index -1 that is accepted for PTR above is refused here, because this attribute has
    // no owner and so no pointer listing.
    EXPECT_FALSE(plain.IsObjectEntry(-1));  // not a pointer listing
    slope->Attrs().RemoveKey("PTR");
}

// Custom flag and dimension texts are copied in both rounds; only the bound flag depends on the
// second argument.
TEST_F(AttrFixture, CopyFromKeepsOrDropsBound) {
    CAttr* source = Bound(slope, "S");
    source->SetCustom(true);
    source->Dims().SetText(0, "4");
    for (bool keep : {false, true}) {
        CStrAttr copy(&core, "S", nullptr);
        copy.Bind();
        copy.CopyFrom(source, keep);
        EXPECT_TRUE(copy.IsCustom());
        EXPECT_EQ(copy.Dims().Text(0), "4");
        // GetListing is asked after the copy, so the expectation follows whatever listing the copy
        // ends up with: bound needs both the keep argument and a listing.
        EXPECT_EQ(copy.IsBound(), keep && copy.GetListing());
        EXPECT_EQ(copy.GetCount(), source->GetCount());
    }
}

// The result is the index of the text with the same letter case: "Corn" is 0, "corn" is 1 and the
// empty text is 2. "CORN" matches nothing, and null gives -1 instead of matching the empty text.
TEST_F(AttrFixture, FindChoiceIsExact) {
    CStrAttr attr(&core, "S", nullptr);
    for (const char* t : {"Corn", "corn", ""}) attr.Texts().Add(t);
    EXPECT_EQ(attr.FindChoice("corn"), 1);
    EXPECT_EQ(attr.FindChoice(""), 2);
    EXPECT_EQ(attr.FindChoice("CORN"), -1);
    EXPECT_EQ(attr.FindChoice(nullptr), -1);
    EXPECT_TRUE(attr.HasChoiceText("Corn"));
}

TEST_F(AttrFixture, NotifyViewsTellsEveryOwnerUp) {
    auto* seg = new CSubObj(&core, "SEG", slope, nullptr, 0, OBJC_NO_START_FN);
    CStrAttr attr(&core, "X", seg);
    // Cleared after both objects are built, so that only notices sent by NotifyViews are compared.
    testenv::Notices().clear();
    attr.NotifyViews();
    EXPECT_EQ(testenv::Notices(), (std::vector<int>{514, 514, 514}));
    // The attribute is on the stack, so it must be off the segment's list before the segment is
    // deleted.
    seg->Attrs().RemoveKey("X");
    delete seg;
}

}  // namespace

namespace {

// RATE is in U_P_SEC, whose dimension has five units, so 0 to 4 are valid and both 5 and -1 give
// an empty text. ODD names a unit that the table lacks and therefore has no choices at all.
TEST_F(AttrFixture, UnitChoicesFollowTheUnitsTable) {
    CStrAttr rate(&core, "RATE", slope);
    CStrAttr odd(&core, "ODD", slope);
    EXPECT_EQ(rate.GetUnitChoice(0), "U_P_DAY");  // the dimension's units in table order
    EXPECT_EQ(rate.GetUnitChoice(1), "U_P_SEC");
    EXPECT_EQ(rate.GetUnitChoice(4), "U_P_YR");
    EXPECT_EQ(rate.GetUnitChoice(5), "");
    EXPECT_EQ(rate.GetUnitChoice(-1), "");
    EXPECT_EQ(odd.GetUnitChoice(0), "");
    slope->Attrs().RemoveAll();
}

}  // namespace

namespace {

/// Two functions in a chain: FN_1 reads IN and writes MID_A and MID_B; FN_2 reads both and
/// writes CHAIN_OUT.
struct PropagationFixture : AttrFixture {
    // Plain pointers to attributes that slope lists. They are set in SetUp and valid for one test.
    CAttr *in = nullptr, *midA = nullptr, *midB = nullptr, *out = nullptr;
    void SetUp() override {
        AttrFixture::SetUp();
        in = Bound(slope, "IN");
        midA = Bound(slope, "MID_A");
        midB = Bound(slope, "MID_B");
        out = Bound(slope, "CHAIN_OUT");
        // The inputs are linked by hand because the catalog functions here declare none. MID_A and
        // MID_B share the FN_1 instance, so linking through MID_A is enough for both.
        midA->GetFn()->AddInput(in);
        out->GetFn()->AddInput(midA);
        out->GetFn()->AddInput(midB);
        // Binding has already run the functions, so the queue and the run list are emptied to let
        // each test count from zero.
        ClearTasks();
        g_ran.clear();
    }
    // Purges just the tasks of FN_1 and FN_2. Tasks of other functions would stay in the queue.
    void ClearTasks() {
        engine.PurgeFnTasks(midA->GetFn());
        engine.PurgeFnTasks(out->GetFn());
    }
    // Gives null when the task at that position is not a function run, so a test must check the
    // result before using it.
    const CEngineTask_RunFn* Task(int position) {
        return dynamic_cast<const CEngineTask_RunFn*>(engine.Tasks()[position]);
    }
    // Counts over the whole log file, which may already hold earlier entries, so callers compare
    // with a count taken beforehand.
    int CountInCommandLog(const std::string& text) {
        return static_cast<int>(testenv::CountOf(testenv::ReadFile(core.Logs().Path(LOG_HIST)), text));
    }
};

// The edit of IN queues FN_1 and marks its outputs not current, and those outputs in turn queue
// their reader FN_2. FN_2's trigger is MID_A because that output is reached first; MID_B then
// finds FN_2 already queued. IN itself stays current, as its value is what was edited.
TEST_F(PropagationFixture, EachDependantQueuedOnceAndMarkedNotCurrent) {
    in->AddParamsDepFnsToList(TRIGGER_EDIT, 5);
    EXPECT_EQ(catalog.QueuedFns(), (std::vector<std::string>{"FN_1", "FN_2"}));  // FN_2 read twice, queued once
    ASSERT_TRUE(Task(0) && Task(1));
    EXPECT_EQ(Task(0)->GetTrigger(), in);
    EXPECT_EQ(Task(0)->Get(), 5u);
    EXPECT_EQ(Task(1)->GetTrigger(), midA);
    for (CAttr* a : {midA, midB, out}) EXPECT_EQ(a->GetState(), 0) << a->GetName();
    EXPECT_EQ(in->GetState(), 1);
    EXPECT_TRUE(g_ran.empty());  // queued, not run
}

// MID_B is now both written and read by FN_1. Marking it not current would make the function's own
// input out of date, so only MID_A is marked.
TEST_F(PropagationFixture, AnOutputThatIsAlsoAnInputStaysCurrent) {
    midA->GetFn()->AddInput(midB);
    in->AddParamsDepFnsToList(TRIGGER_EDIT, 0);
    EXPECT_EQ(midA->GetState(), 0);
    EXPECT_EQ(midB->GetState(), 1);
}

// An index change runs a function only if the function asks for it with FNF_RUN_ON_INDEX. A resize
// runs it unless FNF_NORUN_RESIZE_TERM is set, and that flag leaves edits alone.
TEST_F(PropagationFixture, TriggersFilterTheFunctions) {
    struct Case { uint32_t flags; int trigger; bool queued; } cases[] = {
        {0, TRIGGER_INDEX, false},
        {FNF_RUN_ON_INDEX, TRIGGER_INDEX, true},
        {FNF_NORUN_RESIZE_TERM, TRIGGER_RESIZE, false},
        {FNF_NORUN_RESIZE_TERM, TRIGGER_EDIT, true},
        {0, TRIGGER_RESIZE, true},
    };
    for (const Case& c : cases) {
        FnListing("FN_1")->flags = c.flags;
        // A task left from the previous case would make the queue look filled, so it is emptied
        // before each trigger.
        ClearTasks();
        in->AddParamsDepFnsToList(c.trigger, 0);
        EXPECT_EQ(!engine.Tasks().IsEmpty(), c.queued) << c.flags << " " << c.trigger;
    }
}

// After Shutdown the engine takes no tasks. The outputs must then stay current, since no run is
// coming that would set them current again.
TEST_F(PropagationFixture, RefusedTasksStopThePropagation) {
    midA->SetCurrent(1);
    engine.Shutdown();
    in->AddParamsDepFnsToList(TRIGGER_EDIT, 0);
    EXPECT_TRUE(engine.Tasks().IsEmpty());
    EXPECT_EQ(midA->GetState(), 1);
}

TEST_F(PropagationFixture, StoredValueMakesCurrentAndModifiesTheFileOutsideARunningFunction) {
    midA->SetCurrent(0);
    slope->SetModified(0);
    // Poses as the engine in the middle of running FN_1, the function that writes MID_A, without
    // really running it.
    engine.SetCurrentCalcFn(midA->GetFn());
    midA->Changed(CHANGED_VALUE);
    EXPECT_EQ(midA->GetState(), 0);  // written by its running function: current when it ends
    EXPECT_EQ(slope->GetModified(), 0);
    engine.SetCurrentCalcFn(nullptr);
    testenv::Notices().clear();
    midA->Changed(CHANGED_VALUE);
    EXPECT_EQ(midA->GetState(), 1);
    EXPECT_EQ(slope->GetModified(), 1);
    EXPECT_EQ(testenv::Notices(), (std::vector<int>{4097, 4097}));  // the state change, then the value

    // The catalog gives QUIET the flag ACF_NO_SET_CHANGED: a stored value still makes it current
    // but does not mark the object modified.
    CAttr* quiet = Bound(slope, "QUIET");
    quiet->SetCurrent(0);
    slope->SetModified(0);
    quiet->Changed(CHANGED_VALUE);
    EXPECT_EQ(quiet->GetState(), 1);
    EXPECT_EQ(slope->GetModified(), 0);
}

TEST_F(PropagationFixture, RemoteAttributesHearTheChangeWithoutTheStoreFlag) {
    CAttr* remote = Bound(slope, "REMOTE");
    // Set to not current first, so that a wrong switch to current would show in the check below.
    remote->SetCurrent(0);
    in->RemoteAttrs().Add(remote);
    slope->SetModified(0);
    in->Changed(CHANGED_VALUE);
    EXPECT_EQ(remote->GetState(), 0);  // told, but not made current
    EXPECT_EQ(slope->GetModified(), 1);
    in->RemoteAttrs().RemoveAll();
}

// A trace needs both logging switched on and a real change of state. The three calls after the
// first count cover a change with logging off, a repeat with logging on, and a change with logging
// on; only the last adds one trace and one notice.
TEST_F(PropagationFixture, SetCurrentTracesAndTellsOnlyAChange) {
    const std::string trace = "<app name='CAttr::SetCurrent'";
    SetTitle("App.Engine.Logging", "0");
    const int before = CountInCommandLog(trace);
    midA->SetCurrent(0);
    EXPECT_EQ(CountInCommandLog(trace), before) << "no trace while engine logging is off";
    testenv::Notices().clear();
    SetTitle("App.Engine.Logging", "1");
    midA->SetCurrent(0);
    EXPECT_EQ(CountInCommandLog(trace), before) << "no change";
    midA->SetCurrent(1);
    EXPECT_EQ(CountInCommandLog(trace), before + 1);
    EXPECT_EQ(testenv::Notices(), std::vector<int>{4097});
}

// Running the interlock of SWITCH queues the readers of IN, which is FN_1 and through its outputs
// FN_2. With FNF_INTERLOCK_NOTHROW the interlock still runs under the lock, but nothing is queued.
TEST_F(PropagationFixture, InterlockQueuesTheReadersOfItsOtherParametersUnlessNothrow) {
    CAttr* sw = Bound(slope, "SWITCH");
    CFnListing* interlock = FnListing("IL_SWITCH");
    ASSERT_NE(interlock, nullptr);
    // NOT_THERE is in the catalog but was never created on slope, so the interlock has to pass
    // over it.
    for (const char* param : {"IN", "NOT_THERE"}) interlock->AddDep(param, FNDEP_LISTED);
    for (uint32_t flags : {0u, static_cast<uint32_t>(FNF_INTERLOCK_NOTHROW)}) {
        interlock->flags = flags;
        ClearTasks();
        g_interlocks.clear();
        sw->RunInterlockFn();
        EXPECT_EQ(g_interlocks, std::vector<std::string>{"IL_SWITCH:SWITCH"});
        EXPECT_EQ(g_lockDuringInterlock, 1);
        std::vector<std::string> expected;
        if (!flags) expected = {"FN_1", "FN_2"};
        EXPECT_EQ(catalog.QueuedFns(), expected);
    }
    EXPECT_EQ(slope->FindAttr("NOT_THERE"), nullptr);  // looked up without creating
    g_interlocks.clear();
    in->RunInterlockFn();  // no interlock function: nothing
    EXPECT_TRUE(g_interlocks.empty());
}

// FN_1 is the only reader of IN, so removing it leaves no dependents and sends one notice. The
// same step on MID_A sends nothing while the closing state is set.
TEST_F(PropagationFixture, RemovingTheLastDependentTellsUnreferenced) {
    testenv::Notices().clear();
    in->RemoveDependent(midA->GetFn());
    EXPECT_TRUE(in->Dependents().IsEmpty());
    EXPECT_EQ(testenv::Notices(), std::vector<int>{4097});
    core.SetState(DLLSTATE_CLOSING);
    testenv::Notices().clear();
    midA->RemoveDependent(out->GetFn());
    core.ClearState(DLLSTATE_CLOSING);
    EXPECT_TRUE(testenv::Notices().empty());  // nothing told while closing
    // RemoveDependent cut only the attribute's side. The functions still list these inputs, so the
    // other side is unlinked by hand to leave no half link for the teardown.
    midA->GetFn()->Inputs().Remove(in);
    out->GetFn()->Inputs().Remove(midA);
}

}  // namespace

namespace {

// With no template the listing supplies unit and digits and the setters store nothing. With a
// template its entry for DEPTH takes over, and the title follows the template's unit.
TEST_F(AttrFixture, PreferencesOfTheTemplateGiveUnitDigitsAndVariant) {
    for (auto [key, text] : {std::pair{"DEPTH", "Depth"}, {"U_METER", "m"}, {"U_CM", "cm"}}) SetTitle(key, text);
    // Deleting the template also clears the core's pointer to it, as the next line checks; the
    // rest of this part relies on that.
    delete core.CurrentTemplate();
    ASSERT_EQ(core.CurrentTemplate(), nullptr);
    CStrAttr depth(&core, "DEPTH", slope);
    // Without a template: the listing decides and nothing is stored.
    depth.SetTemplateUnit("U_CM");
    depth.SetVariant(kVariantCumulative);
    EXPECT_EQ(depth.GetTemplateUnit(), "U_METER");
    EXPECT_EQ(depth.GetTitle(), "Depth, m");
    EXPECT_EQ(depth.GetDisplayDigits(), 2);
    EXPECT_FALSE(depth.ShowsAsInteger());

    core.SetDefaultTemplate();
    CPreferences* preferences = core.CurrentTemplate();
    ASSERT_NE(preferences, nullptr);
    // No entry exists in the fresh template, so the two setter calls made without a template were
    // not kept for later.
    EXPECT_EQ(preferences->FindParamPref("DEPTH"), nullptr);
    EXPECT_FALSE(preferences->modified);
    depth.SetTemplateUnit("U_CM");
    EXPECT_EQ(depth.GetTemplateUnit(), "U_CM");
    EXPECT_EQ(depth.GetTitle(), "Depth, cm");
    // Zero digits in the entry replace the 2 seen before, and zero digits is also what makes the
    // value show as an integer.
    preferences->GetParamPref("DEPTH")->digits = 0;
    EXPECT_EQ(depth.GetDisplayDigits(), 0);
    EXPECT_TRUE(depth.ShowsAsInteger());

    depth.SetVariant(kVariantCumulative);
    EXPECT_EQ(preferences->FindParamPref("DEPTH")->variant, kVariantCumulative);
    EXPECT_TRUE(preferences->modified);
    depth.SetVariant(kVariantCumulative);
    EXPECT_FALSE(preferences->modified);
    // Set by hand so that the check after the refused variant 5 can tell a cleared flag from one
    // left alone. The stored variant is not touched.
    preferences->modified = true;
    depth.SetVariant(5);
    EXPECT_FALSE(preferences->modified);
    EXPECT_EQ(preferences->FindParamPref("DEPTH")->variant, kVariantCumulative);
    slope->Attrs().RemoveKey("DEPTH");
}

// FN_RATE has FN_A as its own function and five more from CalcFn lines, six in all. The popup
// takes five, with ids 3211 to 3215, so FN_F is left out. The user-value item 1748 stands before
// them.
TEST_F(AttrFixture, ContextMenuOffersFunctionsAndUnits) {
    for (const char* fn : {"FN_A", "FN_B", "FN_C", "FN_D", "FN_E", "FN_F"}) SetTitle(fn, (std::string("t") + fn).c_str());
    CAttr* rate = Bound(slope, "FN_RATE");
    ASSERT_NE(rate->GetFn(), nullptr);

    CMenu menu;
    rate->BuildContextMenu(menu, nullptr);
    ASSERT_EQ(menu.GetCount(), 3);
    const CMenuEntry& fns = menu.GetEntry(0);
    ASSERT_TRUE(fns.popup);
    std::vector<unsigned> ids;
    for (int i = 0; i < fns.popup->GetCount(); ++i) ids.push_back(fns.popup->GetEntry(i).id);
    EXPECT_EQ(ids, (std::vector<unsigned>{1748, 3211, 3212, 3213, 3214, 3215}));  // five functions at most
    EXPECT_EQ(fns.popup->GetEntry(0).flags, 0u);            // editable, a function set
    EXPECT_EQ(fns.popup->GetEntry(1).flags, MF_CHECKED);  // the bound function
    EXPECT_EQ(fns.popup->GetEntry(1).text, "tFN_A");
    EXPECT_EQ(fns.popup->GetEntry(2).flags, 0u);
    EXPECT_EQ(menu.GetEntry(1).id, 2951u);
    const CMenuEntry& units = menu.GetEntry(2);
    ASSERT_TRUE(units.popup);
    ASSERT_EQ(units.popup->GetCount(), 5);
    EXPECT_EQ(units.popup->GetEntry(0).id, 3151u);
    // The units come in table order, U_P_DAY first, so U_P_SEC is entry 1 and carries the check
    // mark.
    EXPECT_EQ(units.popup->GetEntry(1).flags, MF_CHECKED);  // U_P_SEC, the template unit

    // The user may not edit: greyed, no user-value item.
    const std::string defaultGroup = AccessGetActive();
    ActivateProfile("E2_RATE_READ", "SLOPE=2\r\n\r\n[SLOPE]\r\nFN_RATE=1\r\n");
    CMenu locked;
    rate->BuildContextMenu(locked, nullptr);
    // Goes back to the earlier group before the remaining checks, so a failing one cannot leave
    // the restricted profile active for later tests.
    ASSERT_EQ(AccessSetActive(defaultGroup.c_str()), 1);
    ASSERT_TRUE(locked.GetEntry(0).popup);
    const CMenu& lockedFns = *locked.GetEntry(0).popup;
    // With the user-value item gone, the bound function moves up to entry 0. It keeps its check
    // mark and is greyed as well.
    EXPECT_EQ(lockedFns.GetEntry(0).id, 3211u);
    EXPECT_EQ(lockedFns.GetEntry(0).flags, MF_CHECKED | MF_GRAYED);
}

// Without a function the value is the user's own, so that item is checked. Once the attribute is
// not editable, the item and the function id are not offered, while item 2951 stays available with
// no flags.
TEST_F(AttrFixture, UserValueItemAndFunctionPopupFlags) {
    CStrAttr plain(&core, "PLAIN", slope);
    EXPECT_EQ(plain.MenuFlags(1748, nullptr, &plain), MF_CHECKED);  // no function: the user's value
    plain.SetEditable(false);
    EXPECT_EQ(plain.MenuFlags(1748, nullptr, &plain), kMenuNotOffered);
    EXPECT_EQ(plain.MenuFlags(3216, nullptr, &plain), kMenuNotOffered);
    EXPECT_EQ(plain.MenuFlags(2951, nullptr, &plain), 0u);
    CMenu menu;
    plain.BuildContextMenu(menu, nullptr);
    ASSERT_EQ(menu.GetCount(), 1);  // U_NONE: no units popup
    EXPECT_EQ(menu.GetEntry(0).id, 2951u);
    slope->Attrs().RemoveKey("PLAIN");
}

// U_P_SEC shares its dimension with four other units, so the menu holds five entries, well below
// the limit of twenty, and no message is raised.
TEST_F(AttrFixture, UnitMenuListsEveryUnitOfTheDimensionUpToTwenty) {
    testenv::MessageCapture messages;
    CStrAttr rate(&core, "RATE", slope);
    CMenu menu;
    rate.BuildUnitMenu(menu, "U_P_SEC");
    ASSERT_EQ(menu.GetCount(), 5);
    EXPECT_EQ(menu.GetEntry(0).id, 3151u);
    EXPECT_EQ(menu.GetEntry(1).flags, MF_CHECKED);
    EXPECT_TRUE(testenv::MessageCapture::asked.empty()) << "within twenty: nothing to say";
    slope->Attrs().RemoveKey("RATE");
}

}  // namespace
