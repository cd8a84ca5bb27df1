// Remote attributes: a worksheet's remote parameter that shows and sets a parameter of the
// slope its pointer names (interlock and readers of the target run), registration in both
// bags, "#ENTRY_MIXED" for arrays, index listings, missing targets, destroyed targets, and
// "#RD:" names followed through a chain of pointers.
#include "framework/catalog/remote_attr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/api/orvix.h"
#include "framework/catalog/fn.h"
#include "framework/catalog/listing.h"
#include "framework/catalog/param_access.h"
#include "framework/core/engine.h"
#include "framework/core/orvix_core.h"
#include "framework/core/preferences.h"
#include "framework/util/notify.h"
#include "framework/util/titles.h"
#include "tests/framework/catalog/ptr_core.h"

namespace {

using testenv::PtrCore;

// Builds a worksheet whose WORK_ remotes reach a slope through WORK_COMP_SLOPE_PTR, and checks
// that reads and writes made on the remote land on the slope's own attribute. A call on a remote
// picks a pointer entry, resolves it to the slope's attribute, registers the two with each other
// (Targets() on the remote, RemoteAttrs() on the target) and passes the call on. A test has to set
// the pointer first, through WorksheetPointer, or there is nothing to resolve. Interlocks leave
// their trace in g_interlocks, which the tests share.
std::vector<std::string> g_interlocks;
// Records the name of the attribute it is called with, which tells whether the interlock ran for
// the slope's CLIMATE_PTR or for the remote.
void RemoteClimateInterlock(CAttr* attr, CSubObj*) { g_interlocks.push_back("IL_CLIMATE:" + attr->GetName()); }
// Reads CLIMATE_PTR for the sake of the read: running it makes the function a dependent of that
// parameter, so a later change of the climate queues it again.
int RemoteReadsClimate(CAttr*, CSubObj* object) {
    GetParam("CLIMATE_PTR", object);
    return 1;
}
ORVIX_REGISTER_FN(RemoteClimateInterlock);
ORVIX_REGISTER_FN(RemoteReadsClimate);

// A worksheet points at two slopes; each remote shows a slope parameter through that
// pointer. WORK_SEG_AT has an index listing, WORK_SEG_LEN none.
const char kCatalog[] = R"(
  <Objects><Obj Name="WORKSHEET" Table="worksheets"/></Objects>
  <Obj Name="CLIMATE"><Str Name="CLIMATE_NAME"/></Obj>
  <Obj Name="SLOPE">
    <ObR Name="CLIMATE_PTR" Obj="CLIMATE"/>
    <InterlockFn Attr="CLIMATE_PTR" Name="IL_CLIMATE" Code="RemoteClimateInterlock"/>
    <Str Name="SLOPE_CLIMATE_READER" Fn="FN_READS_CLIMATE"/>
    <Flt Name="SEG_LEN" Unit="U_NONE" d0="3"/>
    <Bol Name="SLOPE_ON"/>
    <Flt Name="SLOPE_LEN" Unit="U_METER"/>
  </Obj>
  <Obj Name="WORKSHEET">
    <ObR Name="WORK_COMP_SLOPE_PTR" Obj="SLOPE" d0="2"/>
    <Flags>ACF_ALLOW_NONE</Flags>
    <Rmt Name="WORK_COMP_CLIMATE_PTR" RemAttr="CLIMATE_PTR" PtrAttr="WORK_COMP_SLOPE_PTR" d0="WORK_COMP_SLOPE_PTR"/>
    <RmtUp Name="UP_NAME" RemAttr="CLIMATE_NAME"/>
    <Rmt Name="WORK_SEG_LEN" RemAttr="SEG_LEN" PtrAttr="WORK_COMP_SLOPE_PTR" d0="WORK_COMP_SLOPE_PTR"/>
    <Rmt Name="WORK_SEG_AT" RemAttr="SEG_LEN" PtrAttr="WORK_COMP_SLOPE_PTR" d0="WORK_COMP_SLOPE_PTR"/>
    <Flt Name="WORK_SEG_AT:IDX" Unit="U_NONE" d0="WORK_COMP_SLOPE_PTR"/>
    <Rmt Name="WORK_ON" RemAttr="SLOPE_ON" PtrAttr="WORK_COMP_SLOPE_PTR" d0="WORK_COMP_SLOPE_PTR"/>
    <Rmt Name="WORK_LEN" RemAttr="SLOPE_LEN" PtrAttr="WORK_COMP_SLOPE_PTR" d0="WORK_COMP_SLOPE_PTR"/>
  </Obj>
  <CalcFns><Fn Name="FN_READS_CLIMATE" Code="RemoteReadsClimate"/></CalcFns>
)";

// Holds one worksheet, one slope and two climates, each opened as a file object of the same core.
// Nothing is linked yet; tests set the pointers they need.
struct RemoteFixture : ::testing::Test {
    PtrCore catalog{kCatalog};
    CSubObj* worksheet = nullptr;
    CSubObj* slope = nullptr;
    CSubObj* dry = nullptr;
    CSubObj* wet = nullptr;

    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        // The list is global and would otherwise carry entries over from an earlier test.
        g_interlocks.clear();
        worksheet = catalog.File("worksheets\\w");
        slope = catalog.File("profiles\\a");
        dry = catalog.File("climates\\dry");
        wet = catalog.File("climates\\wet");
        ASSERT_TRUE(worksheet && slope && dry && wet);
    }
    // Creates the attribute on first use. The result is null if the name is unknown or its
    // attribute is not a remote, so callers that doubt it check first.
    CRemoteAttr* RemoteAttr(const char* name) {
        return dynamic_cast<CRemoteAttr*>(worksheet->GetAttr(name, GA_CREATE | GA_BOUND));
    }
    // Points entry 0 at the slope and leaves entry 1 of the two unset, which other tests use as
    // the entry without a target. The expected 1 means a change, so the pointer must not hold
    // profiles\a already.
    CPtrAttr* WorksheetPointer() {
        auto* pointer = dynamic_cast<CPtrAttr*>(worksheet->GetAttr("WORK_COMP_SLOPE_PTR", GA_CREATE | GA_BOUND));
        EXPECT_EQ(pointer->SetStr("profiles\\a", 0, 0, 70, ""), 1);
        return pointer;
    }
};

TEST_F(RemoteFixture, RemoteShowsAndSetsTheTargetThroughThePointer) {
    WorksheetPointer();
    auto* climate = dynamic_cast<CPtrAttr*>(slope->GetAttr("CLIMATE_PTR", GA_CREATE | GA_BOUND));
    ASSERT_EQ(climate->SetStr("climates\\dry", 0, 0, 70, ""), 1);
    CAttr* reader = slope->GetAttr("SLOPE_CLIMATE_READER", GA_CREATE | GA_BOUND);
    ASSERT_NE(reader, nullptr);
    // Lets the reader function run once, so that it is registered as a dependent of the climate
    // pointer and the queue is empty. An entry found in the queue after the write below is then
    // due to that write.
    OrvixEngineRun(&catalog.Engine());
    ASSERT_TRUE(catalog.QueuedFns().empty());
    ASSERT_TRUE(climate->Dependents().Has(reader->GetFn()));

    CRemoteAttr* remote = RemoteAttr("WORK_COMP_CLIMATE_PTR");
    ASSERT_NE(remote, nullptr);
    // The remote takes its size from the pointer it goes through, which has two entries, though
    // CLIMATE_PTR itself holds one value.
    EXPECT_EQ(remote->GetCount(), 2);
    EXPECT_EQ(remote->ResolveAttr(0, 3), climate);
    EXPECT_EQ(climate->RemoteAttrs().Count(remote), 2u);  // the first registration counts twice there
    // The two sides count differently: the target's count for the remote rises with each
    // resolution, while the remote's count for the target stays at 1.
    EXPECT_EQ(remote->Targets().Count(climate), 1u);
    EXPECT_EQ(remote->GetStr(0), "climates\\dry");
    EXPECT_EQ(climate->RemoteAttrs().Count(remote), 3u);  // each resolution raises it
    EXPECT_EQ(remote->Targets().Count(climate), 1u);
    EXPECT_EQ(remote->GetObj(0), dry);

    // Forgets what the setup caused, so the interlock and the notification checked below belong to
    // the write through the remote.
    PtrCore::told().clear();
    g_interlocks.clear();
    EXPECT_EQ(remote->SetStr("climates\\wet", 0, 0, 70, ""), 1);
    EXPECT_EQ(climate->GetStr(0), "climates\\wet");
    EXPECT_EQ(climate->GetObj(0), wet);
    // The interlock got the slope's attribute, not the remote, just as if the slope had been
    // edited directly.
    EXPECT_EQ(g_interlocks, std::vector<std::string>{"IL_CLIMATE:CLIMATE_PTR"});
    EXPECT_EQ(catalog.QueuedFns(), std::vector<std::string>{"FN_READS_CLIMATE"});
    EXPECT_TRUE(PtrCore::WasTold(NOTIFY_ATTR_CHANGED, remote));  // the remote's views refresh
    // Writing the value already held returns 0 and stops before the interlock.
    EXPECT_EQ(remote->SetStr("climates\\wet", 0, 0, 70, ""), 0);
    EXPECT_EQ(g_interlocks.size(), 1u);  // no change, no interlock

    PtrCore::told().clear();
    climate->Changed(0);  // a change of the target reaches the remote
    EXPECT_TRUE(PtrCore::WasTold(NOTIFY_ATTR_CHANGED, remote));
}

// Without a target, reads give the empty text or -1.0e8, a write returns 0 and no value is valid.
// An index beyond the pointer's two entries reads the same way.
TEST_F(RemoteFixture, PointerEntryWithoutObjectGivesNoTarget) {
    CPtrAttr* pointer = WorksheetPointer();
    ASSERT_EQ(pointer->SetStr("#ENTRY_NONE", 1, 0, 70, ""), 1);
    CRemoteAttr* remote = RemoteAttr("WORK_COMP_CLIMATE_PTR");
    EXPECT_EQ(remote->GetStr(1), "");
    EXPECT_EQ(remote->SetStr("climates\\dry", 1, 0, 70, ""), 0);
    EXPECT_FALSE(remote->IsValidValue("climates\\dry", 1, 0));
    EXPECT_EQ(remote->GetFloat(1, 0, 70, ""), -1.0e8);
    // Entry 0 does have a target, yet this is refused with -1: the mixed entry is something a
    // remote shows, not a value that can be stored.
    EXPECT_EQ(remote->SetStr("#ENTRY_MIXED", 0, 0, 70, ""), -1);
    EXPECT_EQ(remote->GetStr(5), "");  // outside the count

    EXPECT_EQ(RemoteAttr("UP_NAME")->ResolveAttr(0, 3), nullptr);  // a file has no owner
}

// A single remote entry cannot show the three values 10, 20 and 30, so its text is the mixed entry
// until a ":IDX" parameter says which one is meant.
TEST_F(RemoteFixture, TargetOfSeveralValuesIsMixedUnlessAnIndexListingExists) {
    WorksheetPointer();
    CAttr* lengths = slope->GetAttr("SEG_LEN", GA_CREATE | GA_BOUND);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(lengths->SetFloat(10.0 * (i + 1), i, 0, 70, ""), 1);

    // The title is filed under the target's name, SEG_LEN, and is still found when WORK_SEG_LEN is
    // asked; the way back from text ignores case.
    catalog.core.Titles().SetTitle("SEG_LEN:#ENTRY_MIXED", "(several)", TITLE_SESSION);
    CRemoteAttr* remote = RemoteAttr("WORK_SEG_LEN");
    EXPECT_EQ(remote->GetStr(0), "#ENTRY_MIXED");
    EXPECT_EQ(remote->ValueToText("#ENTRY_MIXED", 0), "(several)");
    EXPECT_EQ(remote->TextToValue("(SEVERAL)"), "#ENTRY_MIXED");
    // The first index chooses the pointer entry and the second the value inside the target, so (0,
    // 2) is the third length, 30.
    EXPECT_DOUBLE_EQ(remote->GetFloat(0, 2, 70, ""), 30.0);  // the row picks the target's index

    CAttr* at = worksheet->GetAttr("WORK_SEG_AT:IDX", GA_CREATE | GA_BOUND);
    ASSERT_NE(at, nullptr);
    // Entry 0 of the index parameter now selects value 2 of the slope's lengths, so WORK_SEG_AT
    // reads and writes the third one.
    ASSERT_EQ(at->SetFloat(2, 0, 0, 70, ""), 1);
    CRemoteAttr* indexed = RemoteAttr("WORK_SEG_AT");
    EXPECT_EQ(indexed->ResolveIndex(0), 2);
    EXPECT_EQ(indexed->GetStr(0), lengths->GetStr(2));
    EXPECT_EQ(indexed->SetStr("35", 0, 0, 70, ""), 1);
    EXPECT_DOUBLE_EQ(lengths->GetFloat(2, 0, 70, ""), 35.0);
}

// An index is usable from 0 up to the target's count less one, here 2. Anything else counts as no
// target, so a write through the remote cannot enlarge the slope's array.
TEST_F(RemoteFixture, AnIndexOutsideTheTargetReadsAsNoValueAndTakesNoWrite) {
    WorksheetPointer();
    CAttr* lengths = slope->GetAttr("SEG_LEN", GA_CREATE | GA_BOUND);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(lengths->SetFloat(10.0 * (i + 1), i, 0, 70, ""), 1);
    CAttr* at = worksheet->GetAttr("WORK_SEG_AT:IDX", GA_CREATE | GA_BOUND);
    ASSERT_NE(at, nullptr);
    CRemoteAttr* indexed = RemoteAttr("WORK_SEG_AT");
    // Takes in the no value, a number well past the end, the first index past it (3), the one just
    // before the start, and a number too large for a 32-bit integer.
    for (double outside : {-1.0e8, 7.0, 3.0, -1.0, 1.0e12}) {
        // Accepts 0 as well as 1, because storing a value that is already there is no change.
        ASSERT_GE(at->SetFloat(outside, 0, 0, 70, ""), 0) << outside;
        EXPECT_EQ(indexed->ResolveAttr(0, 3), nullptr) << outside;
        EXPECT_EQ(indexed->GetStr(0), "") << outside;
        EXPECT_EQ(indexed->GetFloat(0, 0, 70, ""), -1.0e8) << outside;
        EXPECT_FALSE(indexed->IsValidValue("35", 0, 0)) << outside;
        EXPECT_EQ(indexed->SetStr("35", 0, 0, 70, ""), 0) << outside;
        // Both calls refuse the write, but with different results: SetStr returns 0 and
        // DoCmdSetStr -1.
        EXPECT_EQ(indexed->DoCmdSetStr("35", 0, 0, 70, ""), -1) << outside;
        EXPECT_EQ(lengths->GetCount(), 3) << outside << ": the target did not grow";
    }
    // Shows that the refusals leave no lasting mark: the remote works again as soon as the index
    // is back in range.
    ASSERT_EQ(at->SetFloat(2, 0, 0, 70, ""), 1);
    EXPECT_EQ(indexed->GetStr(0), lengths->GetStr(2)) << "inside again";
}

TEST_F(RemoteFixture, ClicksMenusUnitsAndVariantsReachTheTarget) {
    WorksheetPointer();
    CAttr* on = slope->GetAttr("SLOPE_ON", GA_CREATE | GA_BOUND);
    // The parameter may hold "No" already, so 0 is accepted; the click below needs this known
    // start to show a toggle.
    ASSERT_GE(on->SetStr("No", 0, 0, 70, ""), 0);
    ASSERT_EQ(on->GetStr(0), "No");
    CRemoteAttr* remote = RemoteAttr("WORK_ON");
    EXPECT_EQ(remote->OnClick(1, 0), 1);
    EXPECT_EQ(on->GetStr(0), "Yes") << "a boolean shown through a remote toggles";
    EXPECT_EQ(remote->OnClick(1, 1), 0) << "no object at the second entry";

    CRemoteAttr* length = RemoteAttr("WORK_LEN");
    CPreferences* preferences = catalog.core.CurrentTemplate();
    ASSERT_NE(preferences, nullptr);
    // Unit and variant set on the remote are stored in the current template under both names, so
    // the slope's own parameter is shown the same way.
    length->SetTemplateUnit("U_FOOT");
    length->SetVariant(kVariantCumulative);
    for (const char* name : {"WORK_LEN", "SLOPE_LEN"}) {
        const CParamPref* pref = preferences->FindParamPref(name);
        ASSERT_NE(pref, nullptr) << name;
        EXPECT_EQ(pref->unit, "U_FOOT") << name;
        EXPECT_EQ(pref->variant, kVariantCumulative) << name;
    }
}

// Each side removes itself from the other's bag when it is destroyed. If the target did not, the
// remote would keep a pointer to a deleted attribute.
TEST_F(RemoteFixture, DestroyedTargetOrRemoteLeavesNoStaleRegistration) {
    WorksheetPointer();
    CRemoteAttr* remote = RemoteAttr("WORK_COMP_CLIMATE_PTR");
    CAttr* first = remote->ResolveAttr(0, 3);
    ASSERT_NE(first, nullptr);
    // Taken out of the slope's collection before the delete, so the collection does not go on
    // holding a dead pointer and the next lookup creates a new attribute.
    slope->Attrs().RemoveKey("CLIMATE_PTR");
    delete first;
    EXPECT_EQ(remote->Targets().GetCount(), 0);
    CAttr* second = remote->ResolveAttr(0, 3);  // the next read registers with the new target
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(remote->Targets().Count(second), 1u);

    worksheet->Attrs().RemoveKey("WORK_COMP_CLIMATE_PTR");
    delete remote;
    EXPECT_EQ(second->RemoteAttrs().GetCount(), 0);
}

TEST_F(RemoteFixture, RemoteNamesFollowAChainOfPointers) {
    WorksheetPointer();
    auto* climate = dynamic_cast<CPtrAttr*>(slope->GetAttr("CLIMATE_PTR", GA_CREATE | GA_BOUND));
    ASSERT_EQ(climate->SetStr("climates\\wet", 0, 0, 70, ""), 1);
    // Reads from left to right: the worksheet's pointer leads to the slope, the slope's
    // CLIMATE_PTR to the wet climate, and the last part names the parameter there.
    CAttr* name = worksheet->GetAttr("#RD:WORK_COMP_SLOPE_PTR:#RD:CLIMATE_PTR:CLIMATE_NAME", GA_CREATE | GA_BOUND);
    ASSERT_NE(name, nullptr);
    // The result is the climate's own attribute, not a remote on the worksheet, so the write below
    // goes straight into the climate.
    EXPECT_EQ(name->GetOwner(), wet);
    EXPECT_EQ(name->SetStr("Wet year", 0, 0, 70, ""), 1);
    EXPECT_EQ(wet->GetAttr("CLIMATE_NAME", GA_BOUND)->GetStr(0), "Wet year");
}

}  // namespace
