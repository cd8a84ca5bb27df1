// Remote attributes: a worksheet's remote parameter that shows and sets a parameter of the
// slope its pointer names (interlock and readers of the target run), registration in both
// bags, "#ENTRY_MIXED" for arrays, index listings, missing targets, destroyed targets, and
// "#RD:" names followed through a chain of pointers.
#include "framework/catalog/remote_attr.h"

#include <gtest/gtest.h>

#include "framework/catalog/fn.h"
#include "framework/catalog/listing.h"
#include "framework/util/notify.h"
#include "tests/framework/catalog/ptr_fixture.h"

namespace {

using testenv::PtrCatalog;

struct RemoteFixture : ::testing::Test {
    PtrCatalog catalog;
    CSubObj* worksheet = nullptr;
    CSubObj* slope = nullptr;
    CSubObj* dry = nullptr;
    CSubObj* wet = nullptr;

    void SetUp() override {
        catalog.Type("WORKSHEET", "worksheets");
        catalog.Type("SLOPE", "profiles");
        catalog.Type("CLIMATE", "climates");
        worksheet = catalog.File("WORKSHEET", "worksheets\\w");
        slope = catalog.File("SLOPE", "profiles\\a");
        dry = catalog.File("CLIMATE", "climates\\dry");
        wet = catalog.File("CLIMATE", "climates\\wet");
        catalog.Pointer("WORK_COMP_SLOPE_PTR", "WORKSHEET", "SLOPE", ACF_ALLOW_NONE).dim0 = "2";
        testenv::FakeListing& climate = catalog.Pointer("CLIMATE_PTR", "SLOPE", "CLIMATE");
        climate.interlock = true;
        climate.interlockFn = "IL_CLIMATE";
        Remote("WORK_COMP_CLIMATE_PTR", "CLIMATE_PTR", REMOTE_THROUGH_POINTER);
        catalog.Listing("CLIMATE_NAME", "CLIMATE");
    }
    testenv::FakeListing& Remote(const std::string& name, const std::string& target, int relation,
                                 const std::string& indexName = "") {
        testenv::FakeListing& listing = catalog.Listing(name, "WORKSHEET", KIND_RMT);
        listing.remote = true;
        listing.target = target;
        listing.dim0 = "WORK_COMP_SLOPE_PTR";
        catalog.remotes[name] = {target, "WORK_COMP_SLOPE_PTR", relation, indexName};
        return listing;
    }
    CRemoteAttr* RemoteAttr(const char* name) {
        return dynamic_cast<CRemoteAttr*>(worksheet->GetAttr(name, GA_CREATE | GA_BOUND));
    }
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
    catalog.Fn("FN_READS_CLIMATE");
    CFn* reader = catalog.FindOrCreateFnInstance(slope, "FN_READS_CLIMATE");
    climate->Dependents().Add(reader);

    CRemoteAttr* remote = RemoteAttr("WORK_COMP_CLIMATE_PTR");
    ASSERT_NE(remote, nullptr);
    EXPECT_EQ(remote->GetCount(), 2);
    EXPECT_EQ(remote->ResolveAttr(0, 3), climate);
    EXPECT_EQ(climate->RemoteAttrs().Count(remote), 2u);  // the first registration counts twice there
    EXPECT_EQ(remote->Targets().Count(climate), 1u);
    EXPECT_EQ(remote->GetStr(0), "climates\\dry");
    EXPECT_EQ(climate->RemoteAttrs().Count(remote), 3u);  // each resolution raises it
    EXPECT_EQ(remote->Targets().Count(climate), 1u);
    EXPECT_EQ(remote->GetObj(0), dry);

    catalog.told.clear();
    EXPECT_EQ(remote->SetStr("climates\\wet", 0, 0, 70, ""), 1);
    EXPECT_EQ(climate->GetStr(0), "climates\\wet");
    EXPECT_EQ(climate->GetObj(0), wet);
    EXPECT_EQ(catalog.interlocks, std::vector<std::string>{"IL_CLIMATE:CLIMATE_PTR"});
    EXPECT_EQ(catalog.TaskNames(), std::vector<std::string>{"FN_READS_CLIMATE"});
    EXPECT_TRUE(catalog.WasTold(NOTIFY_ATTR_CHANGED, remote));  // the remote's views refresh
    EXPECT_EQ(remote->SetStr("climates\\wet", 0, 0, 70, ""), 0);
    EXPECT_EQ(catalog.interlocks.size(), 1u);  // no change, no interlock

    catalog.told.clear();
    climate->Changed(0);  // a change of the target reaches the remote
    EXPECT_TRUE(catalog.WasTold(NOTIFY_ATTR_CHANGED, remote));
}

TEST_F(RemoteFixture, PointerEntryWithoutObjectGivesNoTarget) {
    CPtrAttr* pointer = WorksheetPointer();
    ASSERT_EQ(pointer->SetStr("#ENTRY_NONE", 1, 0, 70, ""), 1);
    CRemoteAttr* remote = RemoteAttr("WORK_COMP_CLIMATE_PTR");
    EXPECT_EQ(remote->GetStr(1), "");
    EXPECT_EQ(remote->SetStr("climates\\dry", 1, 0, 70, ""), 0);
    EXPECT_FALSE(remote->IsValidValue("climates\\dry", 1, 0));
    EXPECT_EQ(remote->GetFloat(1, 0, 70, ""), -1.0e8);
    EXPECT_EQ(remote->SetStr("#ENTRY_MIXED", 0, 0, 70, ""), -1);
    EXPECT_EQ(remote->GetStr(5), "");  // outside the count

    Remote("UP_NAME", "CLIMATE_NAME", REMOTE_PARENT);
    EXPECT_EQ(RemoteAttr("UP_NAME")->ResolveAttr(0, 3), nullptr);  // a file has no owner
}

TEST_F(RemoteFixture, TargetOfSeveralValuesIsMixedUnlessAnIndexListingExists) {
    WorksheetPointer();
    catalog.Listing("SEG_LEN", "SLOPE", KIND_FLT).dim0 = "3";
    CAttr* lengths = slope->GetAttr("SEG_LEN", GA_CREATE | GA_BOUND);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(lengths->SetFloat(10.0 * (i + 1), i, 0, 70, ""), 1);

    Remote("WORK_SEG_LEN", "SEG_LEN", REMOTE_THROUGH_POINTER);
    catalog.titles["SEG_LEN:#ENTRY_MIXED"] = "(several)";
    CRemoteAttr* remote = RemoteAttr("WORK_SEG_LEN");
    EXPECT_EQ(remote->GetStr(0), "#ENTRY_MIXED");
    EXPECT_EQ(remote->ValueToText("#ENTRY_MIXED", 0), "(several)");
    EXPECT_EQ(remote->TextToValue("(SEVERAL)"), "#ENTRY_MIXED");
    EXPECT_DOUBLE_EQ(remote->GetFloat(0, 2, 70, ""), 30.0);  // the row picks the target's index

    catalog.Listing("WORK_SEG_LEN:IDX", "WORKSHEET", KIND_FLT).dim0 = "WORK_COMP_SLOPE_PTR";
    Remote("WORK_SEG_AT", "SEG_LEN", REMOTE_THROUGH_POINTER, "WORK_SEG_LEN:IDX");
    CAttr* at = worksheet->GetAttr("WORK_SEG_LEN:IDX", GA_CREATE | GA_BOUND);
    ASSERT_EQ(at->SetFloat(2, 0, 0, 70, ""), 1);
    CRemoteAttr* indexed = RemoteAttr("WORK_SEG_AT");
    EXPECT_EQ(indexed->ResolveIndex(0), 2);
    EXPECT_EQ(indexed->GetStr(0), lengths->GetStr(2));
    EXPECT_EQ(indexed->SetStr("35", 0, 0, 70, ""), 1);
    EXPECT_DOUBLE_EQ(lengths->GetFloat(2, 0, 70, ""), 35.0);
}

TEST_F(RemoteFixture, AnIndexOutsideTheTargetReadsAsNoValueAndTakesNoWrite) {
    WorksheetPointer();
    catalog.Listing("SEG_LEN", "SLOPE", KIND_FLT).dim0 = "3";
    CAttr* lengths = slope->GetAttr("SEG_LEN", GA_CREATE | GA_BOUND);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(lengths->SetFloat(10.0 * (i + 1), i, 0, 70, ""), 1);
    catalog.Listing("WORK_SEG_LEN:IDX", "WORKSHEET", KIND_FLT).dim0 = "WORK_COMP_SLOPE_PTR";
    Remote("WORK_SEG_AT", "SEG_LEN", REMOTE_THROUGH_POINTER, "WORK_SEG_LEN:IDX");
    CAttr* at = worksheet->GetAttr("WORK_SEG_LEN:IDX", GA_CREATE | GA_BOUND);
    CRemoteAttr* indexed = RemoteAttr("WORK_SEG_AT");
    for (double outside : {-1.0e8, 7.0, 3.0, -1.0, 1.0e12}) {
        ASSERT_GE(at->SetFloat(outside, 0, 0, 70, ""), 0) << outside;
        EXPECT_EQ(indexed->ResolveAttr(0, 3), nullptr) << outside;
        EXPECT_EQ(indexed->GetStr(0), "") << outside;
        EXPECT_EQ(indexed->GetFloat(0, 0, 70, ""), -1.0e8) << outside;
        EXPECT_FALSE(indexed->IsValidValue("35", 0, 0)) << outside;
        EXPECT_EQ(indexed->SetStr("35", 0, 0, 70, ""), 0) << outside;
        EXPECT_EQ(indexed->DoCmdSetStr("35", 0, 0, 70, ""), -1) << outside;
        EXPECT_EQ(lengths->GetCount(), 3) << outside << ": the target did not grow";
    }
    ASSERT_EQ(at->SetFloat(2, 0, 0, 70, ""), 1);
    EXPECT_EQ(indexed->GetStr(0), lengths->GetStr(2)) << "inside again";
}

TEST_F(RemoteFixture, ClicksMenusUnitsAndVariantsReachTheTarget) {
    WorksheetPointer();
    catalog.Listing("SLOPE_ON", "SLOPE", KIND_BOL);
    CAttr* on = slope->GetAttr("SLOPE_ON", GA_CREATE | GA_BOUND);
    ASSERT_GE(on->SetStr("No", 0, 0, 70, ""), 0);
    ASSERT_EQ(on->GetStr(0), "No");
    Remote("WORK_ON", "SLOPE_ON", REMOTE_THROUGH_POINTER);
    CRemoteAttr* remote = RemoteAttr("WORK_ON");
    EXPECT_EQ(remote->OnClick(1, 0), 1);
    EXPECT_EQ(on->GetStr(0), "Yes") << "a boolean shown through a remote toggles";
    EXPECT_EQ(remote->OnClick(1, 1), 0) << "no object at the second entry";

    catalog.Listing("SLOPE_LEN", "SLOPE", KIND_FLT).unit = "U_METER";
    Remote("WORK_LEN", "SLOPE_LEN", REMOTE_THROUGH_POINTER);
    CRemoteAttr* length = RemoteAttr("WORK_LEN");
    catalog.hasTemplate = true;
    length->SetTemplateUnit("U_FOOT");
    length->SetVariant(kVariantCumulative);
    for (const char* name : {"WORK_LEN", "SLOPE_LEN"}) {
        ParamPref pref;
        ASSERT_TRUE(catalog.GetParamPref(name, pref, false)) << name;
        EXPECT_EQ(pref.unit, "U_FOOT") << name;
        EXPECT_EQ(pref.variant, kVariantCumulative) << name;
    }
}

TEST_F(RemoteFixture, DestroyedTargetOrRemoteLeavesNoStaleRegistration) {
    WorksheetPointer();
    CRemoteAttr* remote = RemoteAttr("WORK_COMP_CLIMATE_PTR");
    CAttr* first = remote->ResolveAttr(0, 3);
    ASSERT_NE(first, nullptr);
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
    CAttr* name = worksheet->GetAttr("#RD:WORK_COMP_SLOPE_PTR:#RD:CLIMATE_PTR:CLIMATE_NAME", GA_CREATE | GA_BOUND);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->GetOwner(), wet);
    EXPECT_EQ(name->SetStr("Wet year", 0, 0, 70, ""), 1);
    EXPECT_EQ(wet->GetAttr("CLIMATE_NAME", GA_BOUND)->GetStr(0), "Wet year");
}

}  // namespace
