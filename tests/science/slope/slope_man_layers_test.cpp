// A slope's management layers on the built-in catalogs: the base management entries after a
// layer edit, an internal or a named base management, a strip system's strip layers kept
// and its link broken, the segments' managements in step, the distinct-entry count, the
// rotation year offsets by the engine and the alignment texts split into six columns.
#include "science/slope/slope_man_layers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/util/text_helpers.h"
#include "tests/science/slope/slope_layers_core.h"

namespace {

using testenv::Layer;
using testenv::MessageCapture;
using testenv::SlopeLayersCore;
using Texts = std::vector<std::string>;

// Checks how an edit of a slope's management pointers spreads to its base entries, its segments
// and its link to a strip system. The fixture's Slope runs InterlockManPtrs once on the layers, so
// a test starts from base entries that fit them. Tests then either write a pointer with Text,
// which leaves the interlock to be called by hand, or edit through DoCmdSetStr and call nothing
// more. The last two tests do without the fixture: they load catalogs with some functions removed,
// so that their own inputs stand, and let Run work out the results.
struct SlopeManLayers : ::testing::Test {
    SlopeLayersCore catalog{std::string(ModelCatalogText())};
    // Shared by Slope and Strips, so the files of one test get different numbers: a first slope is
    // "layers 1" and a system made after it "strips 2".
    int files = 0;
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        // Slopes and strip systems name these files by path, so they are made before either. A
        // failed assertion here keeps the test body from running.
        for (const char* name : {"corn", "beans", "grass", "wheat"}) ASSERT_TRUE(catalog.File(std::string("managements\\") + name));
        // The list is static and outlives a test; a message left by an earlier one would spoil the
        // checks that nothing, or just one thing, was asked.
        MessageCapture::asked.clear();
    }
    static CAttr* Param(CSubObj* object, const char* name) { return SlopeLayersCore::Param(object, name); }
    // Takes management names without their folder, one per layer, and returns null if the slope
    // could not be made, which callers must assert before use.
    CFileObj* Slope(const std::vector<std::string>& managements) {
        std::vector<std::string> names;
        for (const std::string& m : managements) names.push_back("managements\\" + m);
        CFileObj* slope = catalog.Slope("layers " + std::to_string(++files), names);
        if (slope) InterlockManPtrs(Param(slope, "MAN_PTR"), slope);
        return slope;
    }
    /// A strip system of the type whose strips use the management.
    CFileObj* Strips(const char* type, const char* management) {
        CFileObj* system = catalog.File("strip-barrier-systems\\strips " + std::to_string(++files));
        Param(system, "STRIP_BARRIER_TYPE")->StoreStr(type, 0);
        SlopeLayersCore::Text(system, "STRIP_BARRIER_MANAGEMENT", std::string("managements\\") + management);
        return system;
    }
    // Only writes the pointer. The slope's layers and base entries take no notice of the system
    // until the next InterlockManPtrs call, so a test links first and edits afterwards.
    static void Link(CSubObj* slope, CSubObj* system) {
        SlopeLayersCore::Text(slope, "STRIP_BARRIER_SYSTEM_PTR", CSubObj::GetFilename(system));
    }
    static Texts Names(const std::vector<std::string>& managements) {
        Texts names;
        for (const std::string& m : managements) names.push_back("managements\\" + m);
        return names;
    }
};

TEST_F(SlopeManLayers, TheBaseHasOneEntryForOneManagementAndTwoForMore) {
    CFileObj* slope = Slope({"corn", "corn"});
    ASSERT_NE(slope, nullptr);
    EXPECT_EQ(SlopeLayersCore::Texts(slope, "MAN_BASE_PTR"), Names({"corn"}));
    // No interlock call follows, so the checks below show that the edit command itself brings the
    // base entries and the segments in step.
    ASSERT_EQ(Param(slope, "MAN_PTR")->DoCmdSetStr("managements\\beans", 1, 0, kVariantInterval, nullptr), 1);
    EXPECT_EQ(Param(slope, "MAN_BASE_PTR")->GetCount(), 2);
    EXPECT_EQ(SlopeLayersCore::Texts(slope, "SEG_MAN"), Names({"corn", "beans"})) << "the segments follow";
    EXPECT_EQ(Param(slope, "SLOPE_YIELD_LEVEL")->GetStr(0), "YIELD_NORMAL");
    // With both layers on corn again the second base entry has to go, not just change its text.
    ASSERT_EQ(Param(slope, "MAN_PTR")->DoCmdSetStr("managements\\corn", 1, 0, kVariantInterval, nullptr), 1);
    EXPECT_EQ(SlopeLayersCore::Texts(slope, "MAN_BASE_PTR"), Names({"corn"}));
}

// A named base reaches the first layer alone: corn, beans, corn becomes wheat, beans, corn, and
// the third layer stays although it held the same management as the first.
TEST_F(SlopeManLayers, AnInternalBaseGoesToEveryLayerANamedOneToTheFirst) {
    CFileObj* named = Slope({"corn", "beans", "corn"});
    ASSERT_NE(named, nullptr);
    SlopeLayersCore::Text(named, "MAN_BASE_PTR", "managements\\wheat");
    InterlockManPtrs(Param(named, "MAN_BASE_PTR"), named);
    EXPECT_EQ(SlopeLayersCore::Texts(named, "MAN_PTR"), Names({"wheat", "beans", "corn"}));

    CFileObj* internal = Slope({"corn", "beans"});
    ASSERT_NE(internal, nullptr);
    SlopeLayersCore::Text(internal, "MAN_BASE_PTR", "#ENTRY_INTERNAL");
    InterlockManPtrs(Param(internal, "MAN_BASE_PTR"), internal);
    for (const std::string& text : SlopeLayersCore::Texts(internal, "MAN_PTR"))
        EXPECT_NE(text.find("INTERNAL"), std::string::npos) << text;
}

// Layers holding the system's own management count as strips. With grass strips, grass, corn,
// grass, corn and a wheat base give grass, wheat, grass, wheat: both corn layers change, unlike on
// a slope without a system, where only the first layer does.
TEST_F(SlopeManLayers, AFilterOrBufferBaseReplacesTheFirstNonStripManagementAndLeavesTheStrips) {
    for (const char* type : {"STRIP_BARRIER_TYPE_FILTER", "STRIP_BARRIER_TYPE_BUFFER"}) {
        // A new slope for each type, because the interlock rewrites the layers and the second type
        // would otherwise start from wheat.
        CFileObj* slope = Slope({"grass", "corn", "grass", "corn"});
        ASSERT_NE(slope, nullptr);
        Link(slope, Strips(type, "grass"));
        SlopeLayersCore::Text(slope, "MAN_BASE_PTR", "managements\\wheat");
        InterlockManPtrs(Param(slope, "MAN_BASE_PTR"), slope);
        EXPECT_EQ(SlopeLayersCore::Texts(slope, "MAN_PTR"), Names({"grass", "wheat", "grass", "wheat"})) << type;
    }
}

TEST_F(SlopeManLayers, LayersThatLeaveTheSystemBreakItsLink) {
    CFileObj* slope = Slope({"grass", "corn", "grass"});
    ASSERT_NE(slope, nullptr);
    CFileObj* system = Strips("STRIP_BARRIER_TYPE_FILTER", "grass");
    Link(slope, system);
    // Slope ran the interlock before the link existed, so it runs again here to let the base
    // entries leave out the strips' grass.
    InterlockManPtrs(Param(slope, "MAN_PTR"), slope);
    EXPECT_EQ(SlopeLayersCore::Texts(slope, "MAN_BASE_PTR"), Names({"corn"})) << "the strips' management skipped";
    EXPECT_EQ(Param(slope, "STRIP_BARRIER_SYSTEM_PTR")->GetStr(0), CSubObj::GetFilename(system));
    EXPECT_TRUE(MessageCapture::asked.empty());

    CAttr* breaks = Param(slope, "MAN_NEW_USE_BREAK");
    // Three layers have four boundaries: 0, 50, 100 and 150 ft.
    breaks->SetDimSize(4);
    for (int i = 0; i < 4; ++i) breaks->SetFloat(50.0 * i, i, 0, kVariantInterval, "U_FOOT");
    // The last layer was a grass strip; with beans in it the layers no longer fit the system, and
    // the interlock drops the link and reports it once.
    SlopeLayersCore::Text(slope, "MAN_PTR", "managements\\beans", 2);
    InterlockManPtrs(Param(slope, "MAN_PTR"), slope);
    EXPECT_EQ(Param(slope, "STRIP_BARRIER_SYSTEM_PTR")->GetStr(0), "#ENTRY_NONE");
    EXPECT_EQ(MessageCapture::Keys(), Texts{"MB_BREAKING_LINK_TO_STRIP_SYSTEM"});
    EXPECT_EQ(Param(slope, "MAN_BASE_PTR")->GetCount(), 2);
    std::vector<int> kinds;
    for (int i = 0; i < Param(slope, "MAN_NEW_USE_TYPE")->GetCount(); ++i)
        kinds.push_back(static_cast<int>(Param(slope, "MAN_NEW_USE_TYPE")->GetFloat(i, 0, kVariantInterval, nullptr)));
    // Fewer than three kinds would leave no break between the first and the last to check.
    ASSERT_GE(kinds.size(), 3u);
    // Starting at 1 and ending at 2 with 3 between them, four breaks are expected to read 1, 3, 3,
    // 2.
    std::vector<int> unlinked(kinds.size(), 3);
    unlinked.front() = 1;
    unlinked.back() = 2;
    EXPECT_EQ(kinds, unlinked) << "the first break starts, the last ends, the others both";
}

TEST_F(SlopeManLayers, DistinctEntriesAreCountedWithoutCaseAndWithoutTheGivenText) {
    CFileObj* slope = Slope({"corn", "beans", "corn", "grass"});
    ASSERT_NE(slope, nullptr);
    CAttr* managements = Param(slope, "MAN_PTR");
    // Corn stands in two layers but counts once, which leaves corn, beans and grass.
    EXPECT_EQ(PtrAttrDistinctCount(managements, ""), 3);
    // The text left out is in capitals while the entries are in small letters; the result of 2
    // therefore shows that case is ignored.
    EXPECT_EQ(PtrAttrDistinctCount(managements, "MANAGEMENTS\\GRASS"), 2);
}

TEST(SlopeManLayerOffsets, YearOffsetsFollowTheRotStripSystemAndTheLayersRotations) {
    // LayeredSlope writes durations and rotation choices itself. With these two functions left in
    // the catalog, Run could replace them by values taken from the corn management.
    SlopeLayersCore layers{testenv::CatalogWithoutFns({"FN_MAN_DURATION", "FN_MAN_ROTATION_CHOICE"})};
    ASSERT_TRUE(layers.Started());
    ASSERT_TRUE(layers.File("managements\\corn"));
    struct Case {
        const char* method;  ///< of a ROT strip system, or none
        // Read only in rows with a method; the other rows take their offset from the layer.
        int systemOffset;
        Layer layer;
        // Expected results in years. For a kept offset the inverse is the rest of the rotation: a
        // delay of 1 in 4 years gives 1 and 3, a start of 1 gives 3 and 1. A delay of a whole
        // rotation, 4 of 4, gives 0 and 0, as does a negative layer offset. Without repetition, or
        // with a one-year rotation, both are the no-value number.
        double offset, inverse;
    } cases[] = {
        {"STRIP_BARRIER_ROT_YRS_OFFSET_METHOD_DELAY", 1, {"managements\\corn", "NO", 4, 0}, 1, 3},
        {"STRIP_BARRIER_ROT_YRS_OFFSET_METHOD_START", 1, {"managements\\corn", "NO", 4, 0}, 3, 1},
        {"STRIP_BARRIER_ROT_YRS_OFFSET_METHOD_DELAY", 4, {"managements\\corn", "YES", 4, 0}, 0, 0},
        {nullptr, 0, {"managements\\corn", "NO", 3, 2}, kNoValueFloat, kNoValueFloat},
        {nullptr, 0, {"managements\\corn", "YES", 1, 2}, kNoValueFloat, kNoValueFloat},
        {nullptr, 0, {"managements\\corn", "YES", 3, -2}, 0, 0},
        {nullptr, 0, {"managements\\corn", "YES", 3, 2}, 2, 1},
    };
    int n = 0;
    for (const Case& c : cases) {
        CFileObj* slope = layers.LayeredSlope("offsets " + std::to_string(++n), {c.layer}, 365);
        ASSERT_NE(slope, nullptr);
        // The system is filled in and linked before the first Run, so that run already works with
        // its offset and method.
        if (c.method) {
            CFileObj* system = layers.File("strip-barrier-systems\\rot " + std::to_string(n));
            SlopeLayersCore::Param(system, "STRIP_BARRIER_TYPE")->StoreStr("STRIP_BARRIER_TYPE_ROT", 0);
            SlopeLayersCore::Set(system, "STRIP_BARRIER_ROT_YRS_OFFSET", c.systemOffset, "U_YEARS");
            SlopeLayersCore::Text(system, "STRIP_BARRIER_ROT_YRS_OFFSET_METHOD", c.method);
            SlopeLayersCore::Text(slope, "STRIP_BARRIER_SYSTEM_PTR", CSubObj::GetFilename(system));
        }
        layers.Run();
        if (!c.method) {
            // The layer's stored offset as the function finds it on its next run.
            SlopeLayersCore::Param(slope, "SLOPE_MAN_YRS_OFFSET")
                ->SetFloat(c.layer.offset, 0, 0, kVariantInterval, "U_YEARS");
            // Queues the functions that depend on the duration, so the second Run works from the
            // offset just written and not from what the first one left.
            SlopeLayersCore::Param(slope, "MAN_DURATION")->AddParamsDepFnsToList(TRIGGER_EDIT, 0);
            layers.Run();
        }
        const std::string what = std::string(c.method ? c.method : c.layer.rotation) + " " + std::to_string(n);
        EXPECT_EQ(SlopeLayersCore::Param(slope, "SLOPE_MAN_YRS_OFFSET")->GetFloat(0, 0, kVariantInterval, "U_YEARS"), c.offset) << what;
        EXPECT_EQ(SlopeLayersCore::Param(slope, "SLOPE_MAN_YRS_OFFSET_INVERSE")->GetFloat(0, 0, kVariantInterval, "U_YEARS"), c.inverse)
            << what;
        // The first two rows start with NO, so YES here shows that a ROT system makes its layer
        // repeat.
        if (c.method) {
            EXPECT_EQ(SlopeLayersCore::Param(slope, "MAN_ROTATION_CHOICE")->GetStr(0), "YES") << what;
        }
    }
}

TEST(SlopeManLayerColumns, MoreThanSixLayersFillSixTemporaryColumns) {
    // Without this function in the catalog, Run leaves the hand-written texts below in place as
    // the input of the column split.
    SlopeLayersCore layers{testenv::CatalogWithoutFns({"FN_MAN_ALIGN"})};
    ASSERT_TRUE(layers.Started());
    ASSERT_TRUE(layers.File("managements\\corn"));
    CFileObj* slope = layers.LayeredSlope("seven", std::vector<Layer>(7, Layer{"managements\\corn"}), 365);
    ASSERT_NE(slope, nullptr);
    SlopeLayersCore::Param(slope, "SLOPE_MAN_ALIGN_DATE")->SetDimSize(2);
    CAttr* strings = SlopeLayersCore::Param(slope, "SLOPE_ALIGN_TEMP_STRINGS");
    // Two dates by seven layers; the count also confirms that the texts' size followed the date
    // parameter before cells are written by flat index.
    ASSERT_EQ(strings->GetCount(), 14);
    for (int layer = 0; layer < 7; ++layer)
        for (int date = 0; date < 2; ++date)
            SlopeLayersCore::Text(slope, "SLOPE_ALIGN_TEMP_STRINGS",
                                  "L" + std::to_string(layer) + "D" + std::to_string(date), strings->FlatIndex(date, layer));
    strings->AddParamsDepFnsToList(TRIGGER_EDIT, 0);
    layers.Run();
    // Columns count from 1 and layers from 0, so column 6 shows layer 5. The seventh layer's
    // texts, L6D0 and L6D1, have no column.
    for (int column = 1; column <= 6; ++column) {
        const std::string name = "SLOPE_ALIGN_TEMP_" + std::to_string(column);
        const std::string layer = "L" + std::to_string(column - 1);
        EXPECT_EQ(SlopeLayersCore::Texts(slope, name.c_str()), (Texts{layer + "D0", layer + "D1"})) << name;
    }
}

}  // namespace
