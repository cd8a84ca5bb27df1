// The practice inputs of the treatment areas through the engine on the fixture's stand-alone
// design, with practices of the test's own stored beside the fixture's: the layer copies and
// the user's choices that survive them, the storage values by type, the surface storage depth
// with its check and interlock, the drain's invert depth and discharge number with the walk
// of the discharge chain, the options, the fixed material, the non-standard element inputs, a
// practice that is gone from the database, the preliminary run of the stored name, and an
// edit of an area's practice followed to its element and the design results.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn.h"
#include "framework/core/file_obj.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"
#include "science/common/outputs.h"
#include "framework/catalog/float_attr.h"
#include "science/stormwater/zt_element_network.h"
#include "science/stormwater/zt_layer_inputs.h"
#include "science/stormwater/zt_routing_records.h"
#include "tests/science/stormwater/stormwater_core.h"
#include "tests/support/message_capture.h"

namespace {

using testenv::StormwaterCore;

// The mark of a missing value. It comes back unchanged whatever unit is asked for, so the tests
// compare it exactly and not within a tolerance.
constexpr double N = kNoValueFloat;
// A list on the design with one inputs object for each area; index 0 belongs to area 1.
constexpr const char* kInputsPtr = "ZT_INFIL_PRACT_LAYER_INPUTS_OBJ_PTR";
constexpr const char* kPracticePtr = "ZT_INFIL_AREA_PRACT_OBJ_PTR";
constexpr const char* kLayerNum = "ZT_INFIL_PRACT_LAYER_INPUTS_LAYER_NUM";
constexpr const char* kMaterial = "ZT_INFIL_PRACT_LAYER_INPUTS_MATL_OBJ_PTR";
constexpr const char* kDesignDepth = "ZT_INFIL_PRACT_LAYER_INPUTS_DEPTH_DESIGN";
constexpr const char* kMinDepth = "ZT_INFIL_PRACT_LAYER_INPUTS_DEPTH_MIN";
constexpr const char* kMaxDepth = "ZT_INFIL_PRACT_LAYER_INPUTS_DEPTH_MAX";
constexpr const char* kDrain = "ZT_INFIL_PRACT_LAYER_INPUTS_HAS_DRAIN";
constexpr const char* kImpBottom = "ZT_INFIL_PRACT_LAYER_INPUTS_HAS_IMP_BOTTOM";
constexpr const char* kFixed = "ZT_INFIL_PRACT_LAYER_INPUTS_HAS_FIXED_MATL";
constexpr const char* kTreat = "ZT_INFIL_PRACT_LAYER_INPUTS_WATER_TREAT_PORTION";
constexpr const char* kInvert = "ZT_INFIL_PRACT_INPUTS_INVERT_DEPTH";
constexpr const char* kDrainNum = "ZT_INFIL_PRACT_INPUTS_DRAIN_DISCH_ELEMENT_NUM";
constexpr const char* kStorage = "ZT_INFIL_PRACT_INPUTS_STORAGE_VOLUME";
constexpr const char* kWithdrawal = "ZT_INFIL_PRACT_INPUTS_WITHDRAWAL_RATE";
constexpr const char* kTss = "ZT_INFIL_PRACT_INPUTS_TSS_REMOVAL_PORTION";
constexpr const char* kDischargeTss = "ZT_INFIL_PRACT_INPUTS_DISCHARGE_TSS_REMOVAL_PORTION";
constexpr const char* kAccept = "ZT_INFIL_PRACT_INPUTS_ACCEPT_INFLOW";
constexpr const char* kBypass = "ZT_INFIL_PRACT_INPUTS_BYPASS";
constexpr const char* kSurface = "ZT_INFIL_PRACT_INPUTS_SURFACE_STORAGE_DEPTH";
constexpr const char* kOptionNum = "ZT_INFIL_PRACT_INPUTS_CHAR_OPTION_NUM";
constexpr const char* kOptionName = "ZT_INFIL_PRACT_INPUTS_CHAR_OPTION_NAME";
constexpr const char* kOptionSelect = "ZT_INFIL_PRACT_INPUTS_CHAR_OPTION_SELECT";
// The practice the copies were made from. A change of practice replaces this name together with
// the layers, and it is saved with the design.
constexpr const char* kStoredName = "ZT_INFIL_PRACT_INPUTS_STORE_PRACT_NAME";

// Run and the test of the non-standard element ask for all of these before the engine runs.
// Another output of the inputs object belongs here if the tests are to have it calculated.
const char* const kOutputs[] = {kStoredName, kLayerNum,   kMaterial, kDesignDepth, kMinDepth, kMaxDepth,
                                kDrain,      kImpBottom,  kFixed,    kTreat,       kInvert,   kDrainNum,
                                kStorage,    kWithdrawal, kTss,      kDischargeTss, kAccept,  kBypass,
                                kSurface,    kOptionNum,  kOptionName, kOptionSelect};

constexpr const char* kStone = "zt-rrat-materials\\fixture-stone";
constexpr const char* kSealed = "zt-rrat-materials\\fixture-sealed";
constexpr const char* kThreeLayers = "zt-rrat-scms\\three-layers";

/// A practice file of the given body.
std::string PracticeXml(const std::string& name, const std::string& body) {
    // The name goes into the Filename element as well as to the catalog, and Store passes the same
    // one to both.
    return "<Obj><Science>20231213</Science><Filename>" + name + "</Filename>\n" + body + "</Obj>\n";
}

std::string TypeXml(const char* type) {
    return std::string("<Lst><Name>ZT_INFIL_PRACT_UNIT_TYPE</Name><Data>'ZT_INFIL_PRACT_UNIT_TYPE_") + type +
           "'</Data></Lst>\n";
}

/// An open 4 in layer (0 to 12 in), 6 in of stone with the drain (6 to 12 in) and a fixed
/// sealed 12 in layer (6 to 24 in); three options.
const std::string kThreeLayersBody = TypeXml("SURF_AND_SUB") + R"(
<Flt><Name>ZT_INFIL_PRACT_LAYER_NUM</Name><Dims>3</Dims><Data>1 2 3</Data></Flt>
<ObR><Name>ZT_INFIL_PRACT_LAYER_MATL_OBJ_PTR</Name><Dims>ZT_INFIL_PRACT_LAYER_NUM</Dims><Data>'#ENTRY_NONE' 'zt-rrat-materials\fixture-stone' 'zt-rrat-materials\fixture-sealed'</Data></ObR>
<Flt><Name>ZT_INFIL_PRACT_LAYER_DEPTH_DESIGN</Name><Dims>ZT_INFIL_PRACT_LAYER_NUM</Dims><Data>4 6 12</Data><Unit>U_INCH</Unit></Flt>
<Flt><Name>ZT_INFIL_PRACT_LAYER_DEPTH_MIN</Name><Dims>ZT_INFIL_PRACT_LAYER_NUM</Dims><Data>0 6 6</Data><Unit>U_INCH</Unit></Flt>
<Flt><Name>ZT_INFIL_PRACT_LAYER_DEPTH_MAX</Name><Dims>ZT_INFIL_PRACT_LAYER_NUM</Dims><Data>12 12 24</Data><Unit>U_INCH</Unit></Flt>
<Bol><Name>ZT_INFIL_PRACT_LAYER_HAS_DRAIN</Name><Dims>ZT_INFIL_PRACT_LAYER_NUM</Dims><Data>No Yes No</Data></Bol>
<Bol><Name>ZT_INFIL_PRACT_LAYER_HAS_IMP_BOTTOM</Name><Dims>ZT_INFIL_PRACT_LAYER_NUM</Dims><Data>No No No</Data></Bol>
<Bol><Name>ZT_INFIL_PRACT_LAYER_HAS_FIXED_MATL</Name><Dims>ZT_INFIL_PRACT_LAYER_NUM</Dims><Data>No No Yes</Data></Bol>
<Flt><Name>ZT_INFIL_PRACT_SPEC_TSS_REMOVAL</Name><Data>80</Data><Unit>U_PERCENT</Unit></Flt>
<Flt><Name>ZT_INFIL_PRACT_DISCHARGE_SPEC_TSS_REMOVAL</Name><Data>60</Data><Unit>U_PERCENT</Unit></Flt>
<Flt><Name>ZT_INFIL_PRACT_WITHDRAWAL_RATE</Name><Data>48</Data><Unit>U_GALLONS_P_DAY</Unit></Flt>
<Flt><Name>ZT_INFIL_PRACT_CURVE_NUMBER_A</Name><Data>50</Data><Unit>U_NONE</Unit></Flt>
<Flt><Name>ZT_INFIL_PRACT_CURVE_NUMBER_B</Name><Data>61</Data><Unit>U_NONE</Unit></Flt>
<Flt><Name>ZT_INFIL_PRACT_CURVE_NUMBER_C</Name><Data>70</Data><Unit>U_NONE</Unit></Flt>
<Flt><Name>ZT_INFIL_PRACT_CURVE_NUMBER_D</Name><Data>80</Data><Unit>U_NONE</Unit></Flt>
<SbR><Name>ZT_INFIL_PRACT_COMP_CHAR_OBJ_PTR</Name><Data>'ZT_INFIL_PRACT_COMP_CHAR_SUB_OBJ'</Data><Sub>
<Flt><Name>ZT_INFIL_PRACT_CHAR_OPTION_NUM</Name><Dims>3</Dims><Data>1 2 3</Data></Flt>
<Str><Name>ZT_INFIL_PRACT_CHAR_OPTION_NAME</Name><Dims>ZT_INFIL_PRACT_CHAR_OPTION_NUM</Dims><Data>'Turf' 'Gravel' 'Pavers'</Data></Str>
</Sub></SbR>
)";

// Keeps a design and three practices of its own in a test database. A test picks a practice with
// ChoosePractice, which edits the area and runs the engine, then reads the copied inputs through
// Value, Flag and Text. Area arguments are indices from 0, while the messages and discharge
// numbers count areas from 1.
class ZtLayerInputs : public ::testing::Test {
protected:
    StormwaterCore catalog;
    testenv::MessageCapture messages;
    // The design that the helpers work on. The reopening test points it at the reopened copy,
    // after which Inputs and Run follow that one.
    CSubObj* design = nullptr;

    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        ASSERT_TRUE(catalog.imported);
        // The practices are stored before the design is made, so they can be found as soon as an
        // area names them.
        Store(kThreeLayers, kThreeLayersBody);
        // The volume is 100 ft3 at 7.48051948 gallons a cubic foot, and 24 gallons a day is 1
        // gallon an hour; the storage test expects those converted figures.
        Store("zt-rrat-scms\\cistern", TypeXml("VOL_USE") + R"(
<Flt><Name>ZT_INFIL_PRACT_STORAGE_VOLUME</Name><Data>748.051948</Data><Unit>U_GALLONS</Unit></Flt>
<Flt><Name>ZT_INFIL_PRACT_WITHDRAWAL_RATE</Name><Data>24</Data><Unit>U_GALLONS_P_DAY</Unit></Flt>
)");
        Store("zt-rrat-scms\\treatment-tank", TypeXml("VOL_TREAT") + R"(
<Flt><Name>ZT_INFIL_PRACT_DISCHARGE_SPEC_TSS_REMOVAL</Name><Data>40</Data><Unit>U_PERCENT</Unit></Flt>
)");
        design = catalog.StandAloneDesign();
        ASSERT_NE(design, nullptr);
        StormwaterCore::DropAdjustingArea(design);
    }
    void Store(const std::string& name, const std::string& body) {
        ASSERT_NE(catalog.File(name, PracticeXml(name, body).c_str()), nullptr) << name;
    }
    static CAttr* Param(CSubObj* object, const char* name) { return StormwaterCore::Param(object, name); }
    CSubObj* Inputs(int k) { return Param(design, kInputsPtr)->GetObj(k); }
    /// Asks for every output of the areas' inputs and runs the engine.
    void Run() {
        // The outputs are asked for first and calculated by the one Run below, for as many areas
        // as the design has at that moment.
        for (int k = 0, n = Param(design, kInputsPtr)->GetCount(); k < n; ++k)
            for (const char* name : kOutputs) Param(Inputs(k), name);
        // These two are results of the design itself, asked for so that a run goes on from the
        // inputs to the routing.
        for (const char* name : {"ZT_INFIL_NET_RUNOFF_VOL", "ZT_INFIL_AREA_INFLOW_VOL"}) Param(design, name);
        catalog.Run();
    }
    /// An edit through the edit road: 1 stored, 0 nothing stored, -1 refused.
    static int Type(CSubObj* object, const char* name, const char* text, int index = 0) {
        return Param(object, name)->DoCmdSetStr(text, index, 0, -2, nullptr);
    }
    void ChoosePractice(int k, const char* practice) {
        // Demands 1, meaning that the edit was stored, before the engine runs on it.
        ASSERT_EQ(Type(design, kPracticePtr, practice, k), 1) << practice;
        Run();
    }
    static double Value(CSubObj* object, const char* name, int index = 0, const char* unit = "U_INCH") {
        // Inches unless the caller names another unit. The tests pass a null unit for counts,
        // numbers and missing values.
        return Param(object, name)->GetFloat(index, 0, kVariantInterval, unit);
    }
    static int Flag(CSubObj* object, const char* name, int index = 0) { return Param(object, name)->GetInt(index, 0); }
    static std::string Text(CSubObj* object, const char* name, int index = 0) { return Param(object, name)->GetStr(index); }
    static bool Editable(CSubObj* object, const char* name) { return Param(object, name)->IsEditable(); }
    /// The count of the message key asked since the last clear.
    static int Asked(const std::string& key) {
        int count = 0;
        for (const std::string& asked : testenv::MessageCapture::Keys()) count += asked == key ? 1 : 0;
        return count;
    }
};

TEST_F(ZtLayerInputs, APracticeOfThreeLayersIsCopiedAndTheUsersMaterialSurvives) {
    Run();
    ChoosePractice(1, kThreeLayers);
    CSubObj* inputs = Inputs(1);
    ASSERT_EQ(Param(inputs, kLayerNum)->GetCount(), 3);
    // The expected copies, in the order of the practice file: the open layer, the drained stone
    // and the fixed sealed layer.
    const struct {
        const char* material;
        double design, minimum, maximum;
        int drain, impBottom, fixed;
    } layers[] = {{"#ENTRY_NONE", 4, 0, 12, 0, 0, 0}, {kStone, 6, 6, 12, 1, 0, 0}, {kSealed, 12, 6, 24, 0, 0, 1}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE("layer " + std::to_string(i + 1));
        EXPECT_EQ(Value(inputs, kLayerNum, i, nullptr), i + 1);
        EXPECT_TRUE(StrEqualNoCase(Text(inputs, kMaterial, i), layers[i].material)) << Text(inputs, kMaterial, i);
        EXPECT_DOUBLE_EQ(Value(inputs, kDesignDepth, i), layers[i].design);
        EXPECT_DOUBLE_EQ(Value(inputs, kMinDepth, i), layers[i].minimum);
        EXPECT_DOUBLE_EQ(Value(inputs, kMaxDepth, i), layers[i].maximum);
        EXPECT_EQ(Flag(inputs, kDrain, i), layers[i].drain);
        EXPECT_EQ(Flag(inputs, kImpBottom, i), layers[i].impBottom);
        EXPECT_EQ(Flag(inputs, kFixed, i), layers[i].fixed);
        EXPECT_DOUBLE_EQ(Value(inputs, kTreat, i, "U_FRACTION"), 0);
    }
    EXPECT_TRUE(StrEqualNoCase(Text(inputs, kStoredName), kThreeLayers));
    EXPECT_EQ(Flag(Inputs(0), kImpBottom), 1) << "area 1's sealed layer over its impervious bottom";
    // With both limits at 0 there is no range to choose from, so the design depth is closed to
    // edits; the three-layer practice has ranges and leaves it open.
    EXPECT_FALSE(Editable(Inputs(0), kDesignDepth)) << "one layer whose limits are both 0";
    EXPECT_TRUE(Editable(inputs, kDesignDepth));
    EXPECT_FALSE(Param(inputs, kMinDepth)->CanUserEdit());

    // The user's material and design depth for layer 2 survive the recalculation.
    ASSERT_EQ(Type(inputs, kMaterial, kSealed, 1), 1);
    // 10 in lies within layer 2's limits of 6 to 12 in, so the edit is stored.
    ASSERT_EQ(Type(inputs, kDesignDepth, "10", 1), 1);
    // Makes the inputs recalculate although the practice is still the same one, which is the case
    // in which the user's choices have to stay.
    AnnounceChange(Param(design, kPracticePtr));
    Run();
    EXPECT_TRUE(StrEqualNoCase(Text(inputs, kMaterial, 1), kSealed));
    EXPECT_DOUBLE_EQ(Value(inputs, kDesignDepth, 1), 10);
    // The material and depth are the user's, but the drain flag is copied from the practice again.
    EXPECT_EQ(Flag(inputs, kDrain, 1), 1) << "the flags follow the practice";

    // Another practice replaces the user's choices by its own layers.
    ChoosePractice(1, "zt-rrat-scms\\fixture-bioretention");
    ASSERT_EQ(Param(inputs, kLayerNum)->GetCount(), 2);
    EXPECT_TRUE(StrEqualNoCase(Text(inputs, kMaterial, 1), kStone));
    // The 12 in of the new practice replaces the 10 in typed for the old one. Choices belong to a
    // practice and not to a layer position.
    EXPECT_DOUBLE_EQ(Value(inputs, kDesignDepth, 1), 12);
    EXPECT_TRUE(StrEqualNoCase(Text(inputs, kStoredName), "zt-rrat-scms\\fixture-bioretention"));
}

TEST_F(ZtLayerInputs, TheUsersChoicesSurviveASaveAndReopen) {
    Run();
    ChoosePractice(1, kThreeLayers);
    // Four edits of different kinds follow: a layer's material, a layer's depth, a removal
    // percentage and the invert depth. None of them equals the value the practice would give.
    CSubObj* inputs = Inputs(1);
    ASSERT_EQ(Type(inputs, kMaterial, kSealed, 1), 1);
    ASSERT_EQ(Type(inputs, kDesignDepth, "10", 1), 1);
    ASSERT_EQ(Type(inputs, kTss, "50"), 1);
    ASSERT_EQ(Type(inputs, kInvert, "18"), 1);
    Run();
    std::string xml;
    ASSERT_TRUE(dynamic_cast<CFileObj*>(design)->GetXMLString(xml));
    const std::string reopenedName = "zt-rrat-runs\\reopened";
    // The first occurrence of the design's name is replaced, so the text is stored as a second
    // file and does not overwrite the first. The name must occur in the text, since replace throws
    // when find returns npos.
    xml.replace(xml.find("zt-rrat-runs\\fixture"), std::string("zt-rrat-runs\\fixture").size(), reopenedName);
    design = catalog.File(reopenedName, xml.c_str());
    ASSERT_NE(design, nullptr);
    Run();
    // Fetched again, because the earlier pointer belongs to the design that was saved and not to
    // the reopened one.
    inputs = Inputs(1);
    EXPECT_TRUE(StrEqualNoCase(Text(inputs, kStoredName), kThreeLayers)) << "the copy's practice is saved";
    EXPECT_TRUE(StrEqualNoCase(Text(inputs, kMaterial, 1), kSealed));
    EXPECT_DOUBLE_EQ(Value(inputs, kDesignDepth, 1), 10);
    EXPECT_DOUBLE_EQ(Value(inputs, kTss, 0, "U_PERCENT"), 50);
    EXPECT_DOUBLE_EQ(Value(inputs, kInvert), 18);
    // Not edited by the user: the limit of the third layer comes from the practice.
    EXPECT_DOUBLE_EQ(Value(inputs, kMaxDepth, 2), 24);
}

TEST_F(ZtLayerInputs, EachTypeGivesItsStorageValues) {
    struct Case {
        const char* practice;
        int layers;
        double storage, withdrawal, tss, dischargeTss;  // ft3, gal/hr, %, %
        int tssEditable, dischargeEditable, bypassEditable;  // -1: the type leaves it alone
    };
    // The values are the practice files' in other units: 48 gallons a day in the three-layer file
    // is 2 gallons an hour. The cistern's removal of 100 % is not in its file; it comes with the
    // type, which is also why it cannot be edited.
    const Case cases[] = {
        {"zt-rrat-scms\\cistern", 1, 100, 1, 100, N, 0, -1, -1},
        {"zt-rrat-scms\\treatment-tank", 1, N, N, N, 40, -1, 1, -1},
        {"zt-rrat-scms\\fixture-impervious", 1, N, N, N, N, -1, -1, 0},
        {kThreeLayers, 3, N, 2, 80, 60, 1, 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.practice);
        ChoosePractice(1, c.practice);
        CSubObj* inputs = Inputs(1);
        const auto near = [&](const char* name, const char* unit, double expected) {
            const double value = Value(inputs, name, 0, unit);
            // A missing value has to match exactly, while converted values are allowed a rounding
            // error.
            if (expected == N) EXPECT_EQ(value, N) << name;
            else EXPECT_NEAR(value, expected, 1e-6) << name;
        };
        near(kStorage, "U_FT3", c.storage);
        near(kWithdrawal, "U_GALLONS_P_HR", c.withdrawal);
        near(kTss, "U_PERCENT", c.tss);
        near(kDischargeTss, "U_PERCENT", c.dischargeTss);
        const auto editable = [&](const char* name, int expected) {
            // A case marked -1 is skipped, as that type does not decide whether the field can be
            // edited.
            if (expected >= 0) EXPECT_EQ(Editable(inputs, name), expected == 1) << name;
        };
        editable(kTss, c.tssEditable);
        editable(kDischargeTss, c.dischargeEditable);
        editable(kBypass, c.bypassEditable);
        EXPECT_FALSE(Editable(inputs, kAccept)) << "the inflow follows the practice";
        EXPECT_EQ(Flag(inputs, kAccept), 1) << "the practice accepts inflow";
        ASSERT_EQ(Param(inputs, kLayerNum)->GetCount(), c.layers);
        // A volume still has one layer entry, so a count of 1 does not tell it from the impervious
        // practice, whose single layer is real. That one is told apart by its name.
        if (c.layers == 1 && std::string(c.practice).find("impervious") == std::string::npos) {
            EXPECT_EQ(Text(inputs, kMaterial), "") << "a volume has no layers";
            for (const char* name : {kDesignDepth, kMinDepth, kMaxDepth}) EXPECT_EQ(Value(inputs, name), N) << name;
            EXPECT_EQ(Value(inputs, kTreat, 0, "U_FRACTION"), N);
            EXPECT_EQ(Value(inputs, kInvert), N);
        }
    }
    // The inflow follows the practice without a change of practice.
    CSubObj* tank = catalog.Open("zt-rrat-scms\\treatment-tank");
    ChoosePractice(1, "zt-rrat-scms\\treatment-tank");
    // The edit is made on the practice and not on the area. A run alone carries it to the area's
    // inputs, without the practice being chosen again.
    ASSERT_EQ(Type(tank, "ZT_INFIL_PRACT_ACCEPT_INFLOW", "No"), 1);
    Run();
    EXPECT_EQ(Flag(Inputs(1), kAccept), 0);
    // A later storage edit of the cistern survives the recalculation.
    ChoosePractice(1, "zt-rrat-scms\\cistern");
    // The text is read in gallons. The edited 1000 must not fall back to the practice's 748.051948
    // when the inputs recalculate.
    ASSERT_EQ(Type(Inputs(1), kStorage, "1000"), 1);
    AnnounceChange(Param(design, kPracticePtr));
    Run();
    EXPECT_NEAR(Value(Inputs(1), kStorage, 0, "U_GALLONS"), 1000, 1e-6);
}

TEST_F(ZtLayerInputs, TheSurfaceStorageDepthMovesWithTheFirstDesignDepth) {
    ChoosePractice(1, kThreeLayers);
    CSubObj* inputs = Inputs(1);
    EXPECT_DOUBLE_EQ(Value(inputs, kSurface), 4) << "the open first layer's design depth";
    // Inside the first layer's limits of 0 to 12 in. The surface storage follows the depth after
    // the run.
    ASSERT_EQ(Type(inputs, kDesignDepth, "6", 0), 1);
    Run();
    EXPECT_DOUBLE_EQ(Value(inputs, kSurface), 6);

    // The opposite direction: typing the surface storage moves the first design depth too, so the
    // two are equal whichever one was edited.
    ASSERT_EQ(Type(inputs, kSurface, "8"), 1);
    Run();
    EXPECT_DOUBLE_EQ(Value(inputs, kSurface), 8);
    EXPECT_DOUBLE_EQ(Value(inputs, kDesignDepth, 0), 8) << "the interlock moves the design depth";

    // Cleared so that the first message recorded below is the one of this edit.
    testenv::MessageCapture::asked.clear();
    // 14 in is beyond the first layer's 12 in. The message carries the two limits as text with six
    // decimals, and the stored 8 in stays.
    EXPECT_EQ(Type(inputs, kSurface, "14"), -1);
    ASSERT_GE(testenv::MessageCapture::asked.size(), 1u) << "then the edit road's own refusal";
    EXPECT_EQ(testenv::MessageCapture::asked[0].text, "MB_BAD_ZT_INFIL_PRACT_SURF_STORAGE_DEPTH");
    EXPECT_EQ(testenv::MessageCapture::asked[0].arg1, "0.000000");
    EXPECT_EQ(testenv::MessageCapture::asked[0].arg2, "12.000000");
    EXPECT_DOUBLE_EQ(Value(inputs, kSurface), 8);
    EXPECT_EQ(Type(inputs, kSurface, "NaN"), 1) << "no value is accepted";

    // A first layer that holds a material stores nothing on its surface.
    ASSERT_EQ(Type(inputs, kMaterial, kStone, 0), 1);
    Run();
    EXPECT_EQ(Value(inputs, kSurface), N);
}

TEST_F(ZtLayerInputs, TheDesignDepthStaysWithinTheLayersLimits) {
    ChoosePractice(1, kThreeLayers);
    // Layer 2 allows 6 to 12 in. 5 and 13 are refused, each with its own message, and 12 shows
    // that the limit itself is accepted.
    const struct {
        const char* text;
        int result;
        const char* message;
    } cases[] = {{"5", -1, "MB_ZT_DESIGN_DEPTH_LT_MIN_DEPTH"}, {"13", -1, "MB_ZT_DESIGN_DEPTH_GT_MAX_DEPTH"},
                 {"12", 1, nullptr}};
    for (const auto& c : cases) {
        testenv::MessageCapture::asked.clear();
        EXPECT_EQ(Type(Inputs(1), kDesignDepth, c.text, 1), c.result) << c.text;
        EXPECT_EQ(Asked(c.message ? c.message : ""), c.message ? 1 : 0) << c.text;
    }
    // The last case is the one that was stored, so the refused depths left no trace.
    EXPECT_DOUBLE_EQ(Value(Inputs(1), kDesignDepth, 1), 12);
}

TEST_F(ZtLayerInputs, TheInvertDepthFollowsTheDrainLayerUntilTheUserSetsOne) {
    ChoosePractice(1, kThreeLayers);
    CSubObj* inputs = Inputs(1);
    EXPECT_DOUBLE_EQ(Value(inputs, kInvert), 10) << "4 in and the 6 in of the drain layer";
    EXPECT_EQ(Value(inputs, kDrainNum, 0, nullptr), 0) << "the drain discharges where the area does";

    testenv::MessageCapture::asked.clear();
    // The three design depths add up to 4 + 6 + 12 = 22 in, and 25 in would put the invert below
    // the last layer.
    EXPECT_EQ(Type(inputs, kInvert, "25"), -1);
    EXPECT_EQ(Asked("MB_ZT_INVERT_DEPTH_GT_DESIGN_DEPTH"), 1);
    // 18 in lies in the third layer, below the drain layer's bottom at 10 in. Once typed it is
    // kept, and the recalculation does not go back to 10.
    ASSERT_EQ(Type(inputs, kInvert, "18"), 1);
    AnnounceChange(Param(design, kPracticePtr));
    Run();
    EXPECT_DOUBLE_EQ(Value(inputs, kInvert), 18) << "within the 22 in of the layers";

    // Area 1 discharges onto area 2: a drain without its number takes that.
    ChoosePractice(0, kThreeLayers);
    EXPECT_DOUBLE_EQ(Value(Inputs(0), kInvert), 10);
    EXPECT_EQ(Value(Inputs(0), kDrainNum, 0, nullptr), 2);
}

TEST_F(ZtLayerInputs, ADrainNeverDischargesBackIntoItsArea) {
    // Four areas; each case stores the others' discharge numbers and types area 2's number.
    CAttr* areas = Param(design, "ZT_INFIL_AREA_NUM");
    // The list of area numbers is enlarged first and the discharge list after it, so that the
    // cases can store a number for four areas. No engine run follows; the edit check reads the
    // stored numbers directly.
    areas->SetDimSize(4);
    for (int k = 0; k < 4; ++k) areas->SetFloat(k + 1, k, 0, kVariantInterval, nullptr);
    CAttr* discharge = Param(design, "ZT_INFIL_AREA_DISCH_AREA_NUM");
    discharge->OnSizeChanged(4);
    struct Case {
        const char* what;
        std::vector<const char*> numbers;  // of areas 1, 3 and 4
        const char* typed;
        bool accepted;
    };
    // A number is refused when the walk from it comes back to area 2: typing 3 with area 3 to 1
    // and area 1 to 2 closes the ring. The stored cycle of 3 and 4 never reaches area 2 but is
    // refused too, so the walk has to end on a chain that never does. 0 and -1 name no area and
    // pass.
    const Case cases[] = {
        {"its own area", {"0", "0", "0"}, "2", false},
        {"area 3 discharges to area 2", {"0", "2", "0"}, "3", false},
        {"area 3 discharges nowhere", {"0", "0", "0"}, "3", true},
        {"area 3 to area 1, area 1 to area 2", {"2", "1", "0"}, "3", false},
        {"area 3 to area 1, which discharges nowhere", {"0", "1", "0"}, "3", true},
        {"no area", {"0", "0", "0"}, "0", true},
        {"discharges where the area does", {"0", "0", "0"}, "-1", true},
        {"a stored cycle of areas 3 and 4", {"0", "4", "3"}, "3", false},
        {"a stored self-discharge of area 3", {"0", "3", "0"}, "3", false},
        {"an area the design does not have", {"0", "0", "0"}, "7", false},
    };
    CSubObj* inputs = Param(design, kInputsPtr)->GetObj(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        discharge->StoreStr(c.numbers[0], 0);
        // Area 2 itself discharges nowhere by its area number, so the outcome of a case rests on
        // the other three areas and the typed number.
        discharge->StoreStr("0", 1);
        discharge->StoreStr(c.numbers[1], 2);
        discharge->StoreStr(c.numbers[2], 3);
        testenv::MessageCapture::asked.clear();
        const int stored = Type(inputs, kDrainNum, c.typed);
        if (c.accepted) {
            // 0 is allowed as well as 1, because an accepted edit may find nothing to store.
            EXPECT_GE(stored, 0);
            EXPECT_TRUE(testenv::MessageCapture::asked.empty());
        } else {
            EXPECT_EQ(stored, -1);
            // Checked before the argument is read, so that asked[0] exists.
            ASSERT_EQ(Asked("MB_BAD_ZT_INFIL_PRACT_DRAIN_DISCH_ELEMENT"), 1);
            EXPECT_EQ(testenv::MessageCapture::asked[0].arg1, c.typed);
        }
    }
}

TEST_F(ZtLayerInputs, ExactlyOneOptionStaysSelected) {
    ChoosePractice(1, kThreeLayers);
    CSubObj* inputs = Inputs(1);
    ASSERT_EQ(Param(inputs, kOptionNum)->GetCount(), 3);
    const char* names[] = {"Turf", "Gravel", "Pavers"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Value(inputs, kOptionNum, i, nullptr), i + 1);
        EXPECT_EQ(Text(inputs, kOptionName, i), names[i]);
    }
    const auto selected = [&] {
        // The flags are put together as text, one digit for each option, so one comparison shows
        // both which option is selected and that no other is.
        std::string flags;
        for (int i = 0; i < 3; ++i) flags += std::to_string(Flag(inputs, kOptionSelect, i));
        return flags;
    };
    EXPECT_EQ(selected(), "100") << "new options come selected; the first stays";
    // Selecting the third option clears the first one in the run that follows.
    ASSERT_EQ(Type(inputs, kOptionSelect, "Yes", 2), 1);
    Run();
    EXPECT_EQ(selected(), "001");
    // Deselecting the only selected option does not leave none: the first one is selected again.
    ASSERT_EQ(Type(inputs, kOptionSelect, "No", 2), 1);
    Run();
    EXPECT_EQ(selected(), "100");
}

TEST_F(ZtLayerInputs, AFixedMaterialIsRefusedUnlessItStaysTheSame) {
    ChoosePractice(1, kThreeLayers);
    CSubObj* inputs = Inputs(1);
    testenv::MessageCapture::asked.clear();
    // The third layer's material is marked fixed in the practice, and stone is not the material it
    // holds.
    EXPECT_EQ(Type(inputs, kMaterial, kStone, 2), -1);
    EXPECT_EQ(Asked("MB_ZT_MATL_FIXED_IN_BASE"), 1);
    EXPECT_GE(Type(inputs, kMaterial, kSealed, 2), 0);
    // The count is not cleared between the two edits, so 1 means that the second one showed no
    // message.
    EXPECT_EQ(Asked("MB_ZT_MATL_FIXED_IN_BASE"), 1) << "the same material again";
    EXPECT_TRUE(StrEqualNoCase(Text(inputs, kMaterial, 2), kSealed));
}

TEST_F(ZtLayerInputs, NonStandardElementInputsHoldOneLayerOfNoValues) {
    // This object is not in the areas' list that Run goes through, so its outputs are asked for
    // here by hand.
    CSubObj* inputs = StormwaterCore::Sub(design, "ZT_INFIL_NON_STANDARD_ELEMENT_LAYER_INPUTS_OBJ_PTR");
    ASSERT_NE(inputs, nullptr);
    for (const char* name : kOutputs) Param(inputs, name);
    catalog.Run();
    // The list is not empty but holds one entry, and that entry, its layer number included, is a
    // missing value.
    EXPECT_EQ(Param(inputs, kLayerNum)->GetCount(), 1);
    EXPECT_EQ(Text(inputs, kMaterial), "");
    for (const char* name : {kLayerNum, kDesignDepth, kMinDepth, kMaxDepth, kTreat, kInvert, kDrainNum, kStorage,
                             kWithdrawal, kTss, kDischargeTss, kSurface, kOptionNum})
        EXPECT_EQ(Value(inputs, name, 0, nullptr), N) << name;
    for (const char* name : {kDrain, kImpBottom, kFixed, kAccept, kBypass, kOptionSelect})
        EXPECT_EQ(Flag(inputs, name), kNoValueInt) << name;
    EXPECT_EQ(Text(inputs, kStoredName), "");
}

TEST_F(ZtLayerInputs, APracticeGoneFromTheDatabaseLeavesTheAreaWithoutLayers) {
    Run();
    // Area 2 names the default practice, which this database does not hold; calculated twice,
    // it shows its message once.
    testenv::MessageCapture::asked.clear();
    const char* gone = "#ENTRY_DEFAULT";
    // Stored directly and not through the edit road, which ChoosePractice uses, so the name of a
    // practice that cannot be found gets into the design.
    ASSERT_EQ(Param(design, kPracticePtr)->StoreStr(gone, 1), 1);
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        AnnounceChange(Param(design, kPracticePtr));
        Run();
        CSubObj* inputs = Inputs(1);
        ASSERT_EQ(Param(inputs, kLayerNum)->GetCount(), 1);
        EXPECT_EQ(Text(inputs, kMaterial), "");
        // The layer values and the volume values are all cleared, so nothing of the practice the
        // area had before is left.
        for (const char* name : {kDesignDepth, kMinDepth, kMaxDepth, kTreat, kInvert, kDrainNum, kStorage, kWithdrawal,
                                 kTss, kDischargeTss, kSurface, kOptionNum})
            EXPECT_EQ(Value(inputs, name, 0, nullptr), N) << name;
        // Flags are read as integers and have their own mark of a missing value.
        for (const char* name : {kDrain, kImpBottom, kFixed, kAccept, kBypass, kOptionSelect})
            EXPECT_EQ(Flag(inputs, name), kNoValueInt) << name;
        // The capture keeps a message whenever it is asked for, also when the same one was asked
        // before, so at least one is expected and not exactly one. The once-per-arguments option
        // is checked below instead.
        ASSERT_GE(Asked("MB_ZT_AREA_PRACTICE_MISSING"), 1);
        for (const auto& asked : testenv::MessageCapture::asked) {
            if (asked.text != "MB_ZT_AREA_PRACTICE_MISSING") continue;
            // The arguments are the design's name and the area's number counted from 1. Together
            // they make the message differ between areas.
            EXPECT_EQ(asked.arg1, "zt-rrat-runs\\fixture");
            EXPECT_EQ(asked.arg2, "2");
            EXPECT_NE(asked.options & MSG_ONCE_PER_ARGS, 0) << "shown once for the area";
        }
        // The calculation reports the missing practice and leaves the pointer's text alone.
        EXPECT_EQ(Text(design, kPracticePtr, 1), gone) << "nothing made in its place";
        EXPECT_TRUE(StrEqualNoCase(Text(Inputs(0), kMaterial), kSealed)) << "area 1 keeps its practice's layer";
        EXPECT_DOUBLE_EQ(Value(Inputs(0), kDesignDepth), 6);
    }
    // Choosing a practice that exists brings the layers back in full, with the practice's own
    // material and an invert of 4 + 6 = 10 in.
    ChoosePractice(1, kThreeLayers);
    EXPECT_EQ(Param(Inputs(1), kLayerNum)->GetCount(), 3);
    EXPECT_TRUE(StrEqualNoCase(Text(Inputs(1), kMaterial, 1), kStone));
    EXPECT_DOUBLE_EQ(Value(Inputs(1), kInvert), 10);
}

TEST_F(ZtLayerInputs, APreliminaryRunOfTheStoredNameStoresNothing) {
    Run();
    CSubObj* inputs = Inputs(1);
    CAttr* stored = Param(inputs, kStoredName);
    ASSERT_TRUE(StrEqualNoCase(stored->GetStr(0), "zt-rrat-scms\\fixture-bioretention"));
    // Stored without an engine run, so the practice and the stored name differ while the function
    // is called by hand.
    Param(design, kPracticePtr)->StoreStr(kThreeLayers, 1);
    ASSERT_NE(stored->GetFn(), nullptr);
    // In a preliminary run the function must leave its output alone. The ordinary call below, with
    // no options, then stores the new name, which shows that there was something to store.
    stored->GetFn()->Calc(stored, FN_CALC_PRELIMINARY);
    EXPECT_TRUE(StrEqualNoCase(stored->GetStr(0), "zt-rrat-scms\\fixture-bioretention"));
    stored->GetFn()->Calc(stored, 0);
    EXPECT_TRUE(StrEqualNoCase(stored->GetStr(0), kThreeLayers));
}

TEST_F(ZtLayerInputs, AnEditedPracticeReachesTheElementAndTheResultsInOneRun) {
    Run();
    // Index 1 is the element of area 2, the area whose practice is changed.
    CSubObj* element = Param(design, "ZT_INFIL_TABLE_ELEMENT_OBJ_PTR")->GetObj(1);
    // Both figures are read before the change, because the run inside ChoosePractice calculates
    // them again.
    const double inflowBefore = Value(design, "ZT_INFIL_AREA_INFLOW_VOL", 1, "U_FT3");
    const uint64_t resultsBefore = Param(design, "ZT_INFIL_AREA_INFLOW_VOL")->ValueVersion();
    ChoosePractice(1, kThreeLayers);
    CElementValsObj loaded;
    loaded.LoadElement(element);
    ASSERT_EQ(loaded.layers->numLayers, 6) << "surface, the three practice layers, soil, restrictive";
    EXPECT_EQ(std::string(loaded.layers->layerNames[2]), std::string("SCM--") + kStone);
    // Layer 0 is the surface and 1 to 3 are the practice's open, stone and sealed layers, so index
    // 3 is the sealed layer of 12 in.
    EXPECT_DOUBLE_EQ(loaded.layers->layerThickness[3], 12);
    // The practice gives 50, 61, 70 and 80 for groups A to D, and group B picks 61.
    EXPECT_DOUBLE_EQ(loaded.cnVal, 61) << "the silt loam is group B of the new practice";
    // The inflow itself stays the same within 1e-6, so the value cannot show that it was
    // calculated again; the version can.
    EXPECT_GT(Param(design, "ZT_INFIL_AREA_INFLOW_VOL")->ValueVersion(), resultsBefore);
    EXPECT_NEAR(Value(design, "ZT_INFIL_AREA_INFLOW_VOL", 1, "U_FT3"), inflowBefore, 1e-6)
        << "area 2 receives what area 1 passes on either way";
    // The net runoff of the design must equal the runoff of the offsite element summed in cubic
    // feet, with 0 and -1 taking in the whole range.
    EXPECT_NEAR(Value(design, "ZT_INFIL_NET_RUNOFF_VOL", 0, "U_FT3"),
                CFloat::SumRangeInFt3(Param(StormwaterCore::Sub(design, "ZT_INFIL_OFFSITE_ELEMENT_OBJ_PTR"),
                                            "ZT_RRAT_ELEM_FULL_RUNOFF_VOL"),
                                      0, -1),
                0.01);
}

TEST_F(ZtLayerInputs, APracticeTurnedLayeredWithoutCurveNumbersGivesTheElement98) {
    CSubObj* practice = catalog.Open("zt-rrat-scms\\fixture-bioretention");
    // The type is first changed away from the layered one and run, so that the change back below
    // is a real edit with a calculation of its own.
    ASSERT_EQ(Type(practice, "ZT_INFIL_PRACT_UNIT_TYPE", "ZT_INFIL_PRACT_UNIT_TYPE_JUST_SUB"), 1);
    Run();
    // The number is removed by a direct store between the two type edits, so the second run finds
    // the layered type with it missing.
    Param(practice, "ZT_INFIL_PRACT_CURVE_NUMBER_A")->SetFloat(N, 0, 0, kVariantInterval, nullptr);
    ASSERT_EQ(Type(practice, "ZT_INFIL_PRACT_UNIT_TYPE", "ZT_INFIL_PRACT_UNIT_TYPE_SURF_AND_SUB"), 1);
    Run();
    CElementValsObj loaded;
    loaded.LoadElement(Param(design, "ZT_INFIL_TABLE_ELEMENT_OBJ_PTR")->GetObj(1));
    // The element gets 98 in place of a number from the practice.
    EXPECT_DOUBLE_EQ(loaded.cnVal, 98);
}

TEST(ZtDrainDischargeChain, WithoutADesignOnlyNoAreaIsValid) {
    // Without a design there are no areas to walk through, and both calls return false.
    EXPECT_FALSE(ZtDrainDischargeChainValid(nullptr, 1, 1));
    EXPECT_FALSE(ZtDrainDischargeChainValid(nullptr, 2, 1));
}

}  // namespace
