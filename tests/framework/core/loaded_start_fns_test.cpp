// Start functions of loaded objects: a stored file and the sub-objects it holds start once the
// outermost load ends, after every value is read, once each; the start function reruns when
// what it read changes; object XML read into an open object and a sub-object made from stored
// text start as well.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn_registry.h"
#include "framework/catalog/param_access.h"
#include "framework/catalog/sub_ptr_attr.h"
#include "framework/core/engine.h"
#include "framework/core/file_obj.h"
#include "framework/core/file_sys.h"
#include "framework/core/sub_obj.h"
#include "tests/framework/catalog/ptr_core.h"

namespace {

/// Each start function run: its object's type and the choice it read then.
std::vector<std::string> g_started;

// The entry holds the value seen at the moment of the run, so a start before the stored values
// were read would show as "HILL:LOW", the default, instead of "HILL:HIGH".
int LoadedHillStart(CAttr*, CSubObj* hill) {
    g_started.push_back("HILL:" + GetParamStr("HILL_CHOICE", hill, 0));
    return 0;
}
ORVIX_REGISTER_FN(LoadedHillStart);

int LoadedPartStart(CAttr*, CSubObj* part) {
    g_started.push_back("PART:" + GetParamStr("PART_CHOICE", part, 0));
    return 0;
}
ORVIX_REGISTER_FN(LoadedPartStart);

// Both defaults, LOW and NEAR, differ from the stored HIGH and FAR, so a recorded entry tells
// whether the function ran on a default or on a loaded value.
const char kCatalog[] = R"(
  <Objects>
    <Obj Name="HILL" Table="hills" Flags="OBJT_ISFILE"/>
    <Sub Name="PART" Flags="OBJT_NONE"/>
  </Objects>
  <Obj Name="HILL">
    <StartFn Name="FN_HILL_START"/>
    <Lst Name="HILL_CHOICE" Default="LOW"/>
    <Choices Attr="HILL_CHOICE">"LOW", "HIGH"</Choices>
    <SbR Name="HILL_PART_PTR" Default="PART"/>
    <Choices Attr="HILL_PART_PTR">"PART"</Choices>
  </Obj>
  <Sub Name="PART">
    <StartFn Name="FN_PART_START"/>
    <Lst Name="PART_CHOICE" Default="NEAR"/>
    <Choices Attr="PART_CHOICE">"NEAR", "FAR"</Choices>
  </Sub>
  <CalcFns>
    <Fn Name="FN_HILL_START" Code="LoadedHillStart"/>
    <Fn Name="FN_PART_START" Code="LoadedPartStart"/>
  </CalcFns>
)";

// The part is nested in the pointer attribute that holds it, after the hill's own choice, so one
// load covers both objects and both start functions.
constexpr const char* kStoredHill =
    "<Obj><Type>HILL</Type>"
    "<Lst><Name>HILL_CHOICE</Name><Data>'HIGH'</Data></Lst>"
    "<SbR><Name>HILL_PART_PTR</Name><Data>'PART'</Data><Sub>"
    "<Lst><Name>PART_CHOICE</Name><Data>'FAR'</Data></Lst>"
    "</Sub></SbR></Obj>";

// Each test gets its own catalog, but g_started is global and outlives the fixture, so SetUp
// empties it once the catalog has started.
struct LoadedStartFns : ::testing::Test {
    testenv::PtrCore catalog{kCatalog};
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        g_started.clear();
    }
    static CSubObj* Part(CSubObj* hill) {
        // Looks the holder up with GA_FIND_ONLY, not GA_CREATE; a hill without the attribute gives
        // nullptr, which callers must check before using the part.
        auto* holder = dynamic_cast<CSubPtrAttr*>(hill->GetAttr("HILL_PART_PTR", GA_FIND_ONLY));
        return holder ? holder->GetLoadedObj(0) : nullptr;
    }
};

TEST_F(LoadedStartFns, AStoredFileAndItsSubObjectStartOnceWithTheValuesTheyStoredAndTheFileStaysUnmodified) {
    CFileObj* hill = catalog.File("hills\\stored", kStoredHill);
    ASSERT_NE(hill, nullptr);
    // Compared unsorted and before any engine run, so both the order and the start within the load
    // itself are checked.
    EXPECT_EQ(g_started, (std::vector<std::string>{"HILL:HIGH", "PART:FAR"}))
        << "each after the whole object was read, the file before what it holds";
    EXPECT_TRUE(hill->IsSet(OBJ_START_FN_MADE));
    ASSERT_NE(Part(hill), nullptr);
    EXPECT_TRUE(Part(hill)->IsSet(OBJ_START_FN_MADE));
    EXPECT_EQ(hill->GetModified(), 0);

    // A start still queued after the load would run here and raise the count above 2.
    catalog.Engine().Run();
    EXPECT_EQ(g_started.size(), 2u) << "nothing queued them again";
    EXPECT_EQ(catalog.Open("hills\\stored"), hill);
    EXPECT_EQ(g_started.size(), 2u) << "an open file is not loaded again";
}

TEST_F(LoadedStartFns, AStartFunctionOfALoadedObjectRerunsWhenWhatItReadChanges) {
    CFileObj* hill = catalog.File("hills\\stored", kStoredHill);
    ASSERT_NE(hill, nullptr);
    // Drops the two entries of the load, so that what is compared below comes from the reruns
    // alone.
    g_started.clear();
    ASSERT_EQ(hill->GetAttr("HILL_CHOICE", GA_CREATE | GA_BOUND)->DoCmdSetStr("LOW", 0, 1, kVariantInterval, nullptr), 1);
    ASSERT_EQ(Part(hill)->GetAttr("PART_CHOICE", GA_CREATE | GA_BOUND)->DoCmdSetStr("NEAR", 0, 1, kVariantInterval, nullptr),
              1);
    catalog.Engine().Run();
    // The order of the two reruns is not part of the check; sorting puts "HILL:LOW" before
    // "PART:NEAR" whichever ran first.
    std::sort(g_started.begin(), g_started.end());
    EXPECT_EQ(g_started, (std::vector<std::string>{"HILL:LOW", "PART:NEAR"}));
}

TEST_F(LoadedStartFns, ObjectXmlReadIntoAFileAndASubObjectMadeFromStoredTextStart) {
    CFileObj* hill = catalog.File("hills\\empty");
    ASSERT_NE(hill, nullptr);
    g_started.clear();
    // The test deletes this object itself at the end of the check, unlike the hill opened through
    // the catalog.
    CFileObj* read = catalog.core.FileSys().NewFileObj("HILL", "hills\\read", OBJC_TOP_LEVEL);
    ASSERT_TRUE(read->LoadXML(kStoredHill, 0x8));
    EXPECT_EQ(g_started, (std::vector<std::string>{"HILL:HIGH", "PART:FAR"}));
    delete read;

    g_started.clear();
    auto* holder = dynamic_cast<CSubPtrAttr*>(hill->GetAttr("HILL_PART_PTR", GA_CREATE | GA_BOUND));
    ASSERT_NE(holder, nullptr);
    ASSERT_EQ(holder->MakeEntryInternal(0, "<Obj><Lst><Name>PART_CHOICE</Name><Data>'FAR'</Data></Lst></Obj>", "PART"),
              1);
    // Must stay an ASSERT: front() on an empty vector is undefined. Only the first entry is
    // compared, so further runs would not fail the test.
    ASSERT_FALSE(g_started.empty());
    EXPECT_EQ(g_started.front(), "PART:FAR") << "started with the text it was made from";
    EXPECT_TRUE(holder->GetLoadedObj(0)->IsSet(OBJ_START_FN_MADE));
}

}  // namespace
