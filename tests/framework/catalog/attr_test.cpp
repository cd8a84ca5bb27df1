// The attribute base: a new attribute's state, function instances released with their
// last output, binding, titles, value-text forms, units and variants, copying.
#include "framework/catalog/attr.h"

#include <gtest/gtest.h>

#include "framework/catalog/fn.h"
#include "framework/catalog/str_attr.h"
#include "framework/core/sub_obj.h"
#include "tests/support/fake_catalog.h"

namespace {

using testenv::FakeCatalog;

struct AttrFixture : ::testing::Test {
    FakeCatalog catalog;
    CSubObj* slope = nullptr;
    void SetUp() override { slope = new CSubObj(nullptr, "SLOPE", nullptr, nullptr, 0, OBJC_TOP_LEVEL); }
    void TearDown() override { delete slope; }
};

TEST_F(AttrFixture, NewAttributeState) {
    CAttr attr(nullptr, "FREE", nullptr);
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

TEST_F(AttrFixture, ConstructionRegistersAndTakesTheDefaultFunction) {
    catalog.Listing("LEN", "SLOPE").fn = "FN_LEN";
    CStrAttr attr(nullptr, "LEN", slope, "3", "2");
    EXPECT_EQ(slope->FindAttr("LEN"), &attr);
    EXPECT_NE(attr.GetListing(), nullptr);
    EXPECT_EQ(attr.GetCalcFnName(), "FN_LEN");
    EXPECT_EQ(attr.Dims().Text(0), "3");
    EXPECT_EQ(attr.GetSize(), 6);
    slope->Attrs().RemoveKey("LEN");
}

TEST_F(AttrFixture, FunctionInstanceGoesWithItsLastOutput) {
    catalog.Fn("FN_TWO");
    catalog.Listing("OUT_A", "SLOPE").fn = "FN_TWO";
    catalog.Listing("OUT_B", "SLOPE").fn = "FN_TWO";
    catalog.Listing("IN", "SLOPE");
    CAttr* a = slope->GetAttr("OUT_A", GA_CREATE | GA_BOUND);
    CAttr* b = slope->GetAttr("OUT_B", GA_CREATE | GA_BOUND);
    CAttr* in = slope->GetAttr("IN", GA_CREATE | GA_BOUND);
    ASSERT_TRUE(a && b && in);
    CFn* fn = a->GetFn();
    ASSERT_NE(fn, nullptr);
    EXPECT_EQ(b->GetFn(), fn);
    EXPECT_EQ(fn->Outputs().GetCount(), 2);
    fn->AddInput(in);
    EXPECT_EQ(in->Dependents().Has(fn), 1);

    slope->Attrs().RemoveKey("OUT_A");
    delete a;
    CFn* const* still = slope->FnInstances().PLookup("FN_TWO");
    ASSERT_NE(still, nullptr);  // one output left: the instance stays
    EXPECT_EQ(*still, fn);
    EXPECT_EQ(fn->Outputs().GetCount(), 1);

    slope->Attrs().RemoveKey("OUT_B");
    delete b;
    EXPECT_EQ(slope->FnInstances().PLookup("FN_TWO"), nullptr);  // last output gone: deleted
    EXPECT_TRUE(in->Dependents().IsEmpty());  // and the input no longer lists it
}

TEST_F(AttrFixture, InputGoingLeavesTheFunctionsInputs) {
    catalog.Fn("FN_X");
    catalog.Listing("OUT", "SLOPE").fn = "FN_X";
    catalog.Listing("IN", "SLOPE");
    CAttr* out = slope->GetAttr("OUT", GA_CREATE | GA_BOUND);
    CAttr* in = slope->GetAttr("IN", GA_CREATE);
    out->GetFn()->AddInput(in);
    slope->Attrs().RemoveKey("IN");
    delete in;
    EXPECT_TRUE(out->GetFn()->Inputs().IsEmpty());
}

TEST_F(AttrFixture, ReferencedThroughFunctionsThatReadEachOtherEnds) {
    catalog.Fn("F_AB");
    catalog.Fn("F_BA");
    catalog.Listing("A", "SLOPE").fn = "F_BA";
    catalog.Listing("B", "SLOPE").fn = "F_AB";
    CAttr* a = slope->GetAttr("A", GA_CREATE | GA_BOUND);
    CAttr* b = slope->GetAttr("B", GA_CREATE | GA_BOUND);
    b->GetFn()->AddInput(a);  // F_AB reads A and writes B
    a->GetFn()->AddInput(b);  // F_BA the reverse
    EXPECT_FALSE(a->IsReferenced(0x20000000)) << "neither output is wanted by anything";
    EXPECT_TRUE(a->IsReferenced(0)) << "without the output walk any reader counts";
    catalog.startFns["SLOPE"] = "F_AB";
    EXPECT_TRUE(a->IsReferenced(0x20000000)) << "read by the type's start function";
}

TEST_F(AttrFixture, BindRunsTheFunctionUnderTheLockAndKeepsTheModifiedFlag) {
    catalog.Fn("FN_A");
    catalog.Listing("A", "SLOPE").fn = "FN_A";
    catalog.Listing("B", "SLOPE").defaultText = "dflt";
    CAttr* b = slope->GetAttr("B", GA_CREATE);
    slope->SetModified(0);
    b->Bind();
    EXPECT_EQ(b->GetStr(0), "dflt");  // no function: set to default
    EXPECT_EQ(slope->GetModified(), 0);
    CAttr* a = slope->GetAttr("A", GA_CREATE | GA_BOUND);
    EXPECT_EQ(a->GetState(), 1);
    EXPECT_EQ(catalog.ran, std::vector<std::string>{"FN_A"});
    EXPECT_EQ(catalog.locks, 0);
    EXPECT_GE(catalog.maxLocks, 1);
    // A custom value keeps its function from running at bind.
    catalog.Listing("C", "SLOPE").fn = "FN_A";
    CAttr* c = slope->GetAttr("C", GA_CREATE);
    c->SetCustom(true);
    c->Bind();
    EXPECT_EQ(catalog.ran.size(), 1u);
}

TEST_F(AttrFixture, UnlistedBindDoesNothing) {
    CStrAttr free(nullptr, "FREE", nullptr);
    free.Bind();
    EXPECT_FALSE(free.IsBound());
    EXPECT_EQ(free.GetState(), 0);
    EXPECT_EQ(catalog.locks, 0);
}

TEST_F(AttrFixture, TitleForms) {
    catalog.titles = {{"WITH_TITLE", "Steepness"}, {"U_PERCENT", "%"}, {"LEN", "Length"},
                      {"LEN:UNITS_SI", "Length (metric)"}, {"U_M", "m"}};
    catalog.unitSystems["U_M"] = "SI";
    catalog.Listing("WITH_TITLE", "SLOPE").unit = "U_PERCENT";
    catalog.Listing("NO_TITLE", "SLOPE");
    catalog.Listing("NONE_UNIT", "SLOPE").unit = "U_NONE";
    catalog.Listing("LEN", "SLOPE").unit = "U_M";
    struct Case { const char* name; const char* title; } cases[] = {
        {"FREE", "(FREE)"},                       // no listing, no unit part
        {"NO_TITLE", "(NO_TITLE)"},               // listed without title text
        {"NONE_UNIT", "(NONE_UNIT)"},             // U_NONE adds no unit part
        {"WITH_TITLE", "Steepness, %"},
        {"LEN", "Length (metric), m"},            // the unit system's own title
    };
    for (const Case& c : cases) {
        CStrAttr attr(nullptr, c.name, slope);
        EXPECT_EQ(attr.GetTitle(), c.title) << c.name;
        slope->Attrs().RemoveKey(c.name);
    }
}

TEST_F(AttrFixture, ValuesTextBreaksEveryFifthValue) {
    struct Case { std::vector<std::string> values; const char* text; } cases[] = {
        {{"a"}, "'a'"},
        {{"a", "b", "c"}, "\r\n'a' 'b' 'c'"},
        {{"1", "2", "3", "4", "5", "6"}, "\r\n'1' '2' '3' '4' '5'\r\n'6'"},
        {{}, ""},
    };
    for (const Case& c : cases) {
        CStrAttr attr(nullptr, "S", nullptr);
        for (size_t i = 0; i < c.values.size(); ++i) attr.Texts().Add(c.values[i]);
        EXPECT_EQ(attr.GetValuesText(), c.text);
    }
    CAttr base(nullptr, "B", nullptr);
    EXPECT_EQ(base.GetValuesText(), "");  // one empty value
    EXPECT_EQ(base.GetValueText(1), "");
}

TEST_F(AttrFixture, UnitsAndVariants) {
    catalog.Listing("P", "SLOPE").unit = "U_FT";
    CStrAttr attr(nullptr, "P", slope);
    struct Case { const char* unit; const char* resolved; } units[] = {
        {"#u_catalog", "U_FT"}, {"#U_TEMPLATE", "U_FT"}, {"U_M", "U_M"}, {"", ""},
    };
    for (const auto& c : units) EXPECT_EQ(attr.ResolveUnit(c.unit), c.resolved) << c.unit;
    struct VCase { int in, out; } variants[] = {{-1, 70}, {-2, 70}, {70, 70}, {71, 71}, {5, 0}, {0, 0}};
    for (const auto& c : variants) EXPECT_EQ(attr.GetVariant(c.in), c.out) << c.in;
    slope->Attrs().RemoveKey("P");
}

TEST_F(AttrFixture, EntryAndDropDownTests) {
    catalog.Listing("PTR", "SLOPE").pointer = true;
    CStrAttr ptr(nullptr, "PTR", slope);
    for (const char* text : {"soils\\a", "", "#entry_custom", "#ENTRY_NONE", "#ENTRY_NULL", "#ENTRY_MIXED"})
        ptr.Texts().Add(text);
    struct Case { int index; bool entry; } cases[] = {
        {-2, false}, {-1, true}, {0, true}, {1, false}, {2, false}, {3, false}, {4, false}, {5, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ptr.IsObjectEntry(c.index), c.entry) << c.index;
        EXPECT_FALSE(ptr.CAttr::CanDropDownAt(c.index)) << c.index;  // the base has no drop-down
    }
    CStrAttr plain(nullptr, "PLAIN", nullptr);
    plain.Texts().Add("x");
    EXPECT_FALSE(plain.IsObjectEntry(-1));  // not a pointer listing
    slope->Attrs().RemoveKey("PTR");
}

TEST_F(AttrFixture, CopyFromKeepsOrDropsBound) {
    catalog.Listing("S", "SLOPE");
    CAttr* source = slope->GetAttr("S", GA_CREATE | GA_BOUND);
    source->SetCustom(true);
    source->Dims().SetText(0, "4");
    for (bool keep : {false, true}) {
        CStrAttr copy(nullptr, "S", nullptr);
        copy.Bind();
        copy.CopyFrom(source, keep);
        EXPECT_TRUE(copy.IsCustom());
        EXPECT_EQ(copy.Dims().Text(0), "4");
        EXPECT_EQ(copy.IsBound(), keep && copy.GetListing());
        EXPECT_EQ(copy.GetCount(), source->GetCount());
    }
}

TEST_F(AttrFixture, FindChoiceIsExact) {
    CStrAttr attr(nullptr, "S", nullptr);
    for (const char* t : {"Corn", "corn", ""}) attr.Texts().Add(t);
    EXPECT_EQ(attr.FindChoice("corn"), 1);
    EXPECT_EQ(attr.FindChoice(""), 2);
    EXPECT_EQ(attr.FindChoice("CORN"), -1);
    EXPECT_EQ(attr.FindChoice(nullptr), -1);
    EXPECT_TRUE(attr.HasChoiceText("Corn"));
}

TEST_F(AttrFixture, NotifyViewsTellsEveryOwnerUp) {
    CSubObj* seg = new CSubObj(nullptr, "SEG", slope, nullptr, 0, OBJC_NO_START_FN);
    CStrAttr attr(nullptr, "X", seg);
    catalog.notified.clear();
    attr.NotifyViews();
    EXPECT_EQ(catalog.notified, (std::vector<int>{514, 514, 514}));
    seg->Attrs().RemoveKey("X");
    delete seg;
}

}  // namespace

namespace {

TEST_F(AttrFixture, UnitChoicesFollowTheUnitsTable) {
    catalog.Listing("RATE", "SLOPE").unit = "U_P_SEC";
    catalog.Listing("ODD", "SLOPE").unit = "U_NO_SUCH_UNIT";
    CStrAttr rate(nullptr, "RATE", slope);
    CStrAttr odd(nullptr, "ODD", slope);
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
/// writes OUT.
struct PropagationFixture : AttrFixture {
    CAttr *in = nullptr, *midA = nullptr, *midB = nullptr, *out = nullptr;
    void SetUp() override {
        AttrFixture::SetUp();
        catalog.Fn("FN_1");
        catalog.Fn("FN_2");
        catalog.Listing("IN", "SLOPE");
        catalog.Listing("MID_A", "SLOPE").fn = "FN_1";
        catalog.Listing("MID_B", "SLOPE").fn = "FN_1";
        catalog.Listing("OUT", "SLOPE").fn = "FN_2";
        in = slope->GetAttr("IN", GA_CREATE | GA_BOUND);
        midA = slope->GetAttr("MID_A", GA_CREATE | GA_BOUND);
        midB = slope->GetAttr("MID_B", GA_CREATE | GA_BOUND);
        out = slope->GetAttr("OUT", GA_CREATE | GA_BOUND);
        midA->GetFn()->AddInput(in);
        out->GetFn()->AddInput(midA);
        out->GetFn()->AddInput(midB);
        catalog.ran.clear();
    }
};

TEST_F(PropagationFixture, EachDependantQueuedOnceAndMarkedNotCurrent) {
    in->AddParamsDepFnsToList(TRIGGER_EDIT, 5);
    EXPECT_EQ(catalog.TaskNames(), (std::vector<std::string>{"FN_1", "FN_2"}));  // FN_2 read twice, queued once
    EXPECT_EQ(catalog.tasks[0].trigger, in);
    EXPECT_EQ(catalog.tasks[0].flags, 5);
    EXPECT_EQ(catalog.tasks[1].trigger, midA);
    for (CAttr* a : {midA, midB, out}) EXPECT_EQ(a->GetState(), 0) << a->GetName();
    EXPECT_EQ(in->GetState(), 1);
    EXPECT_TRUE(catalog.ran.empty());  // queued, not run
}

TEST_F(PropagationFixture, AnOutputThatIsAlsoAnInputStaysCurrent) {
    midA->GetFn()->AddInput(midB);
    in->AddParamsDepFnsToList(TRIGGER_EDIT, 0);
    EXPECT_EQ(midA->GetState(), 0);
    EXPECT_EQ(midB->GetState(), 1);
}

TEST_F(PropagationFixture, TriggersFilterTheFunctions) {
    struct Case { uint32_t flags; int trigger; bool queued; } cases[] = {
        {0, TRIGGER_INDEX, false},
        {FNF_RUN_ON_INDEX, TRIGGER_INDEX, true},
        {FNF_NORUN_RESIZE_TERM, TRIGGER_RESIZE, false},
        {FNF_NORUN_RESIZE_TERM, TRIGGER_EDIT, true},
        {0, TRIGGER_RESIZE, true},
    };
    for (const Case& c : cases) {
        catalog.fns["FN_1"].flags = c.flags;
        catalog.tasks.clear();
        in->AddParamsDepFnsToList(c.trigger, 0);
        EXPECT_EQ(!catalog.tasks.empty(), c.queued) << c.flags << " " << c.trigger;
    }
}

TEST_F(PropagationFixture, RefusedTasksStopThePropagation) {
    catalog.engineShutDown = true;
    in->AddParamsDepFnsToList(TRIGGER_EDIT, 0);
    EXPECT_TRUE(catalog.tasks.empty());
    EXPECT_EQ(midA->GetState(), 1);
}

TEST_F(PropagationFixture, StoredValueMakesCurrentAndModifiesTheFileOutsideARunningFunction) {
    midA->SetCurrent(0);
    slope->SetModified(0);
    catalog.currentFn = midA->GetFn();
    midA->Changed(CHANGED_VALUE);
    EXPECT_EQ(midA->GetState(), 0);  // written by its running function: current when it ends
    EXPECT_EQ(slope->GetModified(), 0);
    catalog.currentFn = nullptr;
    catalog.notified.clear();
    midA->Changed(CHANGED_VALUE);
    EXPECT_EQ(midA->GetState(), 1);
    EXPECT_EQ(slope->GetModified(), 1);
    EXPECT_EQ(catalog.notified, (std::vector<int>{4097, 4097}));  // the state change, then the value

    catalog.listings["IN"].flags = ACF_NO_SET_CHANGED;
    in->SetCurrent(0);
    slope->SetModified(0);
    in->Changed(CHANGED_VALUE);
    EXPECT_EQ(in->GetState(), 1);
    EXPECT_EQ(slope->GetModified(), 0);
}

TEST_F(PropagationFixture, RemoteAttributesHearTheChangeWithoutTheStoreFlag) {
    catalog.Listing("REMOTE", "SLOPE");
    CAttr* remote = slope->GetAttr("REMOTE", GA_CREATE | GA_BOUND);
    remote->SetCurrent(0);
    in->RemoteAttrs().Add(remote);
    slope->SetModified(0);
    in->Changed(CHANGED_VALUE);
    EXPECT_EQ(remote->GetState(), 0);  // told, but not made current
    EXPECT_EQ(slope->GetModified(), 1);
    in->RemoteAttrs().RemoveAll();
}

TEST_F(PropagationFixture, SetCurrentTracesAndTellsOnlyAChange) {
    catalog.traces.clear();
    catalog.notified.clear();
    midA->SetCurrent(0);
    EXPECT_TRUE(catalog.traces.empty()) << "no trace while engine logging is off";
    catalog.notified.clear();
    catalog.titles["App.Engine.Logging"] = "1";
    midA->SetCurrent(0);
    EXPECT_TRUE(catalog.traces.empty()) << "no change";
    midA->SetCurrent(1);
    EXPECT_EQ(catalog.traces, std::vector<std::string>{"CAttr::SetCurrent"});
    EXPECT_EQ(catalog.notified, std::vector<int>{4097});
}

TEST_F(PropagationFixture, InterlockQueuesTheReadersOfItsOtherParametersUnlessNothrow) {
    catalog.Listing("SWITCH", "SLOPE").interlock = true;
    catalog.listings["SWITCH"].interlockFn = "IL_SWITCH";
    CAttr* sw = slope->GetAttr("SWITCH", GA_CREATE | GA_BOUND);
    int lockDuringCall = 0;
    catalog.onInterlock = [&](CAttr*) { lockDuringCall = catalog.locks; };
    for (uint32_t flags : {0u, static_cast<uint32_t>(FNF_INTERLOCK_NOTHROW)}) {
        catalog.Fn("IL_SWITCH", flags, FN_KIND_INTERLOCK).params = {"SWITCH", "IN", "NOT_THERE"};
        catalog.tasks.clear();
        catalog.interlocks.clear();
        sw->RunInterlockFn();
        EXPECT_EQ(catalog.interlocks, std::vector<std::string>{"IL_SWITCH:SWITCH"});
        EXPECT_EQ(lockDuringCall, 1);
        std::vector<std::string> expected;
        if (!flags) expected = {"FN_1", "FN_2"};
        EXPECT_EQ(catalog.TaskNames(), expected);
    }
    EXPECT_EQ(slope->FindAttr("NOT_THERE"), nullptr);  // looked up without creating
    catalog.interlocks.clear();
    in->RunInterlockFn();  // no interlock function: nothing
    EXPECT_TRUE(catalog.interlocks.empty());
}

TEST_F(PropagationFixture, RemovingTheLastDependentTellsUnreferenced) {
    catalog.notified.clear();
    in->RemoveDependent(midA->GetFn());
    EXPECT_TRUE(in->Dependents().IsEmpty());
    EXPECT_EQ(catalog.notified, std::vector<int>{4097});
    catalog.closing = true;
    catalog.notified.clear();
    midA->RemoveDependent(out->GetFn());
    EXPECT_TRUE(catalog.notified.empty());  // nothing told while closing
    midA->GetFn()->Inputs().Remove(in);
    out->GetFn()->Inputs().Remove(midA);
}

}  // namespace

namespace {

TEST_F(AttrFixture, PreferencesOfTheTemplateGiveUnitDigitsAndVariant) {
    catalog.Listing("DEPTH", "SLOPE").unit = "U_METER";
    catalog.titles["DEPTH"] = "Depth";
    catalog.titles["U_METER"] = "m";
    catalog.titles["U_CM"] = "cm";
    CStrAttr depth(nullptr, "DEPTH", slope);
    // Without a template: the listing decides and nothing is stored.
    depth.SetTemplateUnit("U_CM");
    depth.SetVariant(kVariantCumulative);
    EXPECT_EQ(depth.GetTemplateUnit(), "U_METER");
    EXPECT_EQ(depth.GetTitle(), "Depth, m");
    EXPECT_EQ(depth.GetDisplayDigits(), 2);
    EXPECT_FALSE(depth.ShowsAsInteger());
    EXPECT_TRUE(catalog.prefs.empty());
    EXPECT_EQ(catalog.prefsChanged, -1);

    catalog.hasTemplate = true;
    depth.SetTemplateUnit("U_CM");
    EXPECT_EQ(depth.GetTemplateUnit(), "U_CM");
    EXPECT_EQ(depth.GetTitle(), "Depth, cm");
    catalog.prefs["DEPTH"].digits = 0;
    EXPECT_EQ(depth.GetDisplayDigits(), 0);
    EXPECT_TRUE(depth.ShowsAsInteger());

    depth.SetVariant(kVariantCumulative);
    EXPECT_EQ(catalog.prefs["DEPTH"].variant, kVariantCumulative);
    EXPECT_EQ(catalog.prefsChanged, 1);
    depth.SetVariant(kVariantCumulative);
    EXPECT_EQ(catalog.prefsChanged, 0);
    catalog.prefsChanged = 1;
    depth.SetVariant(5);
    EXPECT_EQ(catalog.prefsChanged, 0);
    EXPECT_EQ(catalog.prefs["DEPTH"].variant, kVariantCumulative);
    slope->Attrs().RemoveKey("DEPTH");
}

TEST_F(AttrFixture, ContextMenuOffersFunctionsAndUnits) {
    catalog.Fn("FN_A");
    testenv::FakeListing& listing = catalog.Listing("RATE", "SLOPE");
    listing.fn = "FN_A";
    listing.alternativeFns = {"FN_B", "FN_C", "FN_D", "FN_E", "FN_F"};
    listing.unit = "U_P_SEC";
    for (const char* fn : {"FN_A", "FN_B", "FN_C", "FN_D", "FN_E", "FN_F"}) catalog.titles[fn] = std::string("t") + fn;
    CAttr* rate = slope->GetAttr("RATE", GA_CREATE | GA_BOUND);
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
    EXPECT_EQ(units.popup->GetEntry(1).flags, MF_CHECKED);  // U_P_SEC, the template unit

    catalog.accessLevels["RATE"] = 1;  // the user may not edit: greyed, no user-value item
    CMenu locked;
    rate->BuildContextMenu(locked, nullptr);
    ASSERT_TRUE(locked.GetEntry(0).popup);
    const CMenu& lockedFns = *locked.GetEntry(0).popup;
    EXPECT_EQ(lockedFns.GetEntry(0).id, 3211u);
    EXPECT_EQ(lockedFns.GetEntry(0).flags, MF_CHECKED | MF_GRAYED);
}

TEST_F(AttrFixture, UserValueItemAndFunctionPopupFlags) {
    catalog.Listing("PLAIN", "SLOPE");
    CStrAttr plain(nullptr, "PLAIN", slope);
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

TEST_F(AttrFixture, UnitMenuListsTwentyUnitsAndSaysSoOnce) {
    testenv::MessageCapture messages;
    catalog.Listing("MANY", "SLOPE").unit = "U_ONE";
    for (int i = 0; i < 21; ++i) catalog.unitChoices.push_back("U_" + std::to_string(i));
    CStrAttr many(nullptr, "MANY", slope);
    CMenu menu;
    many.BuildUnitMenu(menu, "U_3");
    ASSERT_EQ(menu.GetCount(), 20);
    EXPECT_EQ(menu.GetEntry(menu.GetCount() - 1).id, 3170u);
    EXPECT_EQ(menu.GetEntry(3).flags, MF_CHECKED);
    ASSERT_EQ(testenv::MessageCapture::Keys(), std::vector<std::string>{"MB_ONLY_20_UNITS"});
    EXPECT_EQ(testenv::MessageCapture::asked[0].options, 12);
    slope->Attrs().RemoveKey("MANY");
}

}  // namespace
