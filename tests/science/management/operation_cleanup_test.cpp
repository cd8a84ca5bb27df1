// The clean-up of operations stored by early science versions: effects become processes
// with their values and mapped tillage types, old parameters go, a disturbance is split
// around a residue flattening with a single kill crop before it, the residue-class
// coefficient lists move into the processes, and later operations pass unchanged.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "science/management/operation.h"
#include "tests/science/management/operation_core.h"

namespace {

using testenv::MessageCapture;
using testenv::OperationCore;

using Kinds = std::vector<std::string>;

/// An element of a stored text list.
std::string TextList(const char* name, const std::vector<std::string>& items) {
    // Each item is quoted and followed by a blank, so two items give 'A' 'B' plus a trailing
    // space, while Dims carries the item count. Items go in unescaped, so callers pass plain
    // identifiers.
    std::string data;
    for (const std::string& item : items) data += "'" + item + "' ";
    return std::string("<Str><Name>") + name + "</Name><Dims>" + std::to_string(items.size()) +
           "</Dims><Data>" + data + "</Data></Str>";
}
// The numbers arrive as finished text and the count separately, and nothing here compares them.
// Change both together: "0 5 0 0 0 0 0 0" goes with 8.
std::string NumberList(const char* name, const char* unit, const std::string& numbers, int count) {
    return std::string("<Flt><Name>") + name + "</Name><Dims>" + std::to_string(count) + "</Dims><Data>" +
           numbers + "</Data><Unit>" + unit + "</Unit></Flt>";
}
/// A stored operation of a science version with the given parameter elements.
std::string Record(int science, const std::string& elements) {
    // The science number decides which clean-up steps the tests expect: 20010210 gets a
    // disturbance split, 20010301 does not.
    return "<Obj><Type>OPERATION</Type><Science>" + std::to_string(science) + "</Science>" + elements +
           "</Obj>";
}
/// A stored process list with a disturbance of the depth (in) at each "D" of the pattern.
std::string ProcessList(const std::vector<std::string>& kinds, double depth) {
    // The text list is reused by rewriting its wrapper: the opening tag becomes SbR and the
    // closing tag is cut off, so the Sub elements can be appended inside. The 5 and 6 are the
    // lengths of the two tags replaced.
    std::string text = TextList("OP_PROCESS_PTR", kinds);
    text.replace(text.find("<Str>"), 5, "<SbR>");
    text.replace(text.rfind("</Str>"), 6, "");
    // Every kind gets a Sub, even an empty one, because the sub-objects match the kinds by
    // position. {F, D} with depth 4 gives an empty Sub and then one holding 4.000000 inches.
    for (const std::string& kind : kinds)
        text += kind == "OP_PROCESS_DISTURB_SURF"
                    ? "<Sub><Flt><Name>OP_INCORP_DEPTH</Name><Data>" + std::to_string(depth) +
                          "</Data><Unit>U_INCH</Unit></Flt></Sub>"
                    : "<Sub></Sub>";
    return text + "</SbR>";
}

// Each test builds its own core, and a failed start in SetUp keeps the test body from running
// against it.
struct OperationCleanup : ::testing::Test {
    OperationCore catalog;
    void SetUp() override { ASSERT_TRUE(catalog.Started()); }
    // The tests expect the clean-up to be done when this returns, so they inspect the operation
    // without calling the clean-up themselves. The result is checked for null first.
    CFileObj* Load(const std::string& name, const std::string& record) {
        return catalog.File("operations\\" + name, record.c_str());
    }
};

TEST_F(OperationCleanup, PlantAndHarvestEffectsOf2000BecomeOneBeginGrowth) {
    // Two stored effects shrink to one process, so the process count need not equal the effect
    // count. Neither effect is reported as unrecognized.
    CFileObj* operation =
        Load("planter", Record(20000101, TextList("OP_EFFECTS", {"OP_PLANT_CROP", "OP_HARVEST"})));
    ASSERT_NE(operation, nullptr);
    EXPECT_EQ(OperationCore::Kinds(operation), Kinds{"OP_PROCESS_BEGIN_GROWTH"});
    EXPECT_EQ(operation->FindOwnAttr("OP_EFFECTS"), nullptr);
    EXPECT_TRUE(MessageCapture::asked.empty());
}

TEST_F(OperationCleanup, EffectsBecomeProcessesWithTheOldValuesAndTheOldListsGo) {
    // The numeric lists run parallel to the effects: entry i belongs to effect i. The 5 and 40 at
    // index 1 therefore go to the disturbance, 60 at index 2 to the biomass removal, 25 at index 4
    // to the residue removal and 70 at index 5 to the added residue.
    const std::string record = Record(
        20000101,
        TextList("OP_EFFECTS", {"OP_NO_EFFECT", "OP_DISTURB_SURF", "OP_BIOMASS_REMOVAL", "OP_KILL_CROP",
                                "OP_REMOVE_RES", "OP_ADD_OTHER_RES", "OP_REGROW", "OP_WHATEVER"}) +
            NumberList("OP_INCORP_DEPTH", "U_INCH", "0 5 0 0 0 0 0 0", 8) +
            NumberList("OP_PERC_SURF_DIST", "U_PERCENT", "0 40 0 0 0 0 0 0", 8) +
            NumberList("OP_BIOMASS_REM_AMOUNT", "U_PERCENT", "0 0 60 0 0 0 0 0", 8) +
            NumberList("OP_RES_REM_FLAT_RES_REM", "U_PERCENT", "0 0 0 0 25 0 0 0", 8) +
            NumberList("OP_PERC_EXT_RES_SURF", "U_PERCENT", "0 0 0 0 0 70 0 0", 8));
    CFileObj* operation = Load("old", record);
    // Eight effects giving eight processes is a coincidence. OP_NO_EFFECT and OP_WHATEVER yield
    // nothing, which leaves six; the split then adds a flattening and a second disturbance. The
    // kill crop, stored after the disturbance, moves in front of it.
    ASSERT_NE(operation, nullptr);
    // The effects' order, then the disturbance split with the kill crop before it.
    EXPECT_EQ(OperationCore::Kinds(operation),
              (Kinds{"OP_PROCESS_KILL_CROP", "OP_PROCESS_DISTURB_SURF", "OP_PROCESS_FLATTEN_RES",
                     "OP_PROCESS_DISTURB_SURF", "OP_PROCESS_BIOMASS_REMOVAL", "OP_PROCESS_REMOVE_RES",
                     "OP_PROCESS_ADD_OTHER_RES", "OP_PROCESS_BEGIN_GROWTH"}));
    // The reads below use positions in the cleaned list, not in the stored effects, so a wrong
    // length has to stop the test here.
    ASSERT_EQ(OperationCore::Kinds(operation).size(), 8u);
    CSubObj* disturb = OperationCore::Process(operation, 1);
    EXPECT_DOUBLE_EQ(OperationCore::Value(disturb, "OP_INCORP_DEPTH", "U_INCH"), 5);
    EXPECT_DOUBLE_EQ(OperationCore::Value(disturb, "OP_PERC_SURF_DIST", "U_PERCENT"), 40);
    EXPECT_DOUBLE_EQ(OperationCore::Value(disturb, "OP_RIDGE_HEIGHT", "U_INCH"), 3)
        << "no old list: the default";
    // The record holds no tillage type list, so this is the type a disturbance ends up with when
    // none was stored.
    EXPECT_EQ(OperationCore::Param(disturb, "OP_TILLAGE_TYPE")->GetStr(0), "TILLAGE_TYPE_MIX_INV");
    // Entry 3 is the second half of the split and must carry the same depth as entry 1.
    EXPECT_DOUBLE_EQ(OperationCore::Value(OperationCore::Process(operation, 3), "OP_INCORP_DEPTH", "U_INCH"),
                     5);
    EXPECT_DOUBLE_EQ(
        OperationCore::Value(OperationCore::Process(operation, 4), "OP_BIOMASS_REM_AMOUNT", "U_PERCENT"), 60);
    EXPECT_DOUBLE_EQ(
        OperationCore::Value(OperationCore::Process(operation, 5), "OP_RES_REM_FLAT_RES_REM", "U_PERCENT"),
        25);
    EXPECT_DOUBLE_EQ(
        OperationCore::Value(OperationCore::Process(operation, 6), "OP_PERC_EXT_RES_SURF", "U_PERCENT"), 70);
    // FindOwnAttr is used instead of Param, because Param passes GA_CREATE and could bring a
    // removed parameter back.
    for (const char* old : {"OP_EFFECTS", "OP_INCORP_DEPTH", "OP_PERC_SURF_DIST", "OP_BIOMASS_REM_AMOUNT",
                            "OP_RES_REM_FLAT_RES_REM", "OP_PERC_EXT_RES_SURF"})
        EXPECT_EQ(operation->FindOwnAttr(old), nullptr) << old;
    // One message for eight effects: the known ones, OP_NO_EFFECT included, pass quietly, and only
    // the unknown OP_WHATEVER is reported.
    ASSERT_EQ(MessageCapture::Keys(), std::vector<std::string>{"MB_UNRECOGNIZED_GENERAL"});
    EXPECT_EQ(MessageCapture::asked[0].arg1, "opEffect");
    EXPECT_EQ(MessageCapture::asked[0].arg2, "OperationCleanupFn()");
}

TEST_F(OperationCleanup, OldTillageTypesMapOntoTheFiveOfToday) {
    struct Case {
        const char* old;
        const char* type;
    };
    // Three old names become MIX_INV and ROTARY becomes MIXING, the five present names map to
    // themselves, and HARROW, which is in neither group, falls back to MIX_INV.
    const Case cases[] = {
        {"TILLAGE_TYPE_SHOVEL", "TILLAGE_TYPE_MIX_INV"},
        {"TILLAGE_TYPE_SHANK", "TILLAGE_TYPE_MIX_INV"},
        {"TILLAGE_TYPE_DISK", "TILLAGE_TYPE_MIX_INV"},
        {"TILLAGE_TYPE_ROTARY", "TILLAGE_TYPE_MIXING"},
        {"TILLAGE_TYPE_INVERSION", "TILLAGE_TYPE_INVERSION"},
        {"TILLAGE_TYPE_MIXING", "TILLAGE_TYPE_MIXING"},
        {"TILLAGE_TYPE_MIX_INV", "TILLAGE_TYPE_MIX_INV"},
        {"TILLAGE_TYPE_LIFT", "TILLAGE_TYPE_LIFT"},
        {"TILLAGE_TYPE_COMPRESSION", "TILLAGE_TYPE_COMPRESSION"},
        {"TILLAGE_TYPE_HARROW", "TILLAGE_TYPE_MIX_INV"},
    };
    for (const Case& c : cases) {
        // The old type also serves as the record name, so each row must have a different one to
        // get its own operation.
        CFileObj* operation = Load(c.old, Record(20000101, TextList("OP_EFFECTS", {"OP_DISTURB_SURF"}) +
                                                               TextList("OP_TILLAGE_TYPE", {c.old})));
        ASSERT_NE(operation, nullptr);
        // Only entry 0 is checked. With no kill crop among the effects, nothing is placed before
        // the first disturbance, and the split adds its entries after it.
        ASSERT_EQ(OperationCore::Kinds(operation)[0], "OP_PROCESS_DISTURB_SURF") << c.old;
        EXPECT_EQ(OperationCore::Param(OperationCore::Process(operation, 0), "OP_TILLAGE_TYPE")->GetStr(0),
                  c.type)
            << c.old;
    }
}

TEST_F(OperationCleanup, ADisturbanceIsSplitAroundAFlatteningWithOneKillCropBeforeIt) {
    struct Case {
        Kinds stored, cleaned;
    };
    const char* D = "OP_PROCESS_DISTURB_SURF";
    const char* F = "OP_PROCESS_FLATTEN_RES";
    const char* K = "OP_PROCESS_KILL_CROP";
    const char* B = "OP_PROCESS_BIOMASS_REMOVAL";
    // A lone D gains no kill crop. A kill after D moves directly before it, and with kills on both
    // sides of D just one remains, in that place. The last row shows that repeated kills merge
    // even without a disturbance to split.
    const Case cases[] = {
        {{D}, {D, F, D}},
        {{B, D, K}, {B, K, D, F, D}},
        {{K, B, D, K}, {B, K, D, F, D}},
        {{B, K, K}, {B, K}},
    };
    // The counter gives every row its own record name, "split 1" to "split 4", and identifies the
    // row in a failure.
    int n = 0;
    for (const Case& c : cases) {
        CFileObj* operation =
            Load("split " + std::to_string(++n), Record(20010210, ProcessList(c.stored, 5)));
        ASSERT_NE(operation, nullptr);
        const Kinds kinds = OperationCore::Kinds(operation);
        EXPECT_EQ(kinds, c.cleaned) << n;
        // The second half sits two places after the first disturbance, past the flattening: in {B,
        // K, D, F, D} that is entry 4 for i = 2. Writing i + 2 < size avoids an unsigned
        // subtraction that would wrap on a list shorter than two.
        for (size_t i = 0; i + 2 < kinds.size(); ++i) {
            if (kinds[i] != D) continue;
            CSubObj* second = OperationCore::Process(operation, static_cast<int>(i) + 2);
            EXPECT_DOUBLE_EQ(OperationCore::Value(second, "OP_INCORP_DEPTH", "U_INCH"), 5)
                << n << " copies the depth";
            break;
        }
    }
}

TEST_F(OperationCleanup, CoefficientListsComeFromTheOldListsOrTheirFixedValues) {
    const char* D = "OP_PROCESS_DISTURB_SURF";
    const char* F = "OP_PROCESS_FLATTEN_RES";
    // An operation of 20010301 is past the split but still gets its lists moved on loading.
    CFileObj* copied =
        Load("copied",
             Record(20010301, ProcessList({F, D}, 4) +
                                  NumberList("OP_FLATTEN_COEFF", "U_FRACTION", "0.1 0.2 0.3 0.4 0.5", 5) +
                                  NumberList("OP_RES_BURIED", "U_FRACTION", "0.9 0.8 0.7 0.6 0.4", 5)));
    ASSERT_NE(copied, nullptr);
    // This record has no old coefficient lists, so it shows the fixed values. Its science number
    // is also early enough for the split, which leaves entries 0 and 1 in place and appends
    // another F and D.
    CFileObj* fixed = Load("fixed", Record(20010211, ProcessList({F, D}, 4)));
    ASSERT_NE(fixed, nullptr);
    struct Case {
        CSubObj* operation;
        int process;
        const char* list;
        double values[5];
    };
    // The fallback works per list, not per operation: "copied" brings flattening and burial values
    // but no surface list, so its surface coefficients are the fixed 0.05.
    const Case cases[] = {
        {copied, 0, "OP_FLATTEN_RES_FLATTEN_COEFF", {0.1, 0.2, 0.3, 0.4, 0.5}},
        {copied, 1, "OP_DIST_SURF_BURIAL_COEFF", {0.9, 0.8, 0.7, 0.6, 0.4}},
        {copied, 1, "OP_DIST_SURF_SURFACE_COEFF", {0.05, 0.05, 0.05, 0.05, 0.05}},
        {fixed, 0, "OP_FLATTEN_RES_FLATTEN_COEFF", {0.05, 0.05, 0.05, 0.05, 0.05}},
        {fixed, 1, "OP_DIST_SURF_BURIAL_COEFF", {0.5, 0.5, 0.5, 0.5, 0.5}},
    };
    for (const Case& c : cases) {
        CSubObj* process = OperationCore::Process(c.operation, c.process);
        for (int k = 0; k < 5; ++k)
            EXPECT_NEAR(OperationCore::Value(process, c.list, "U_FRACTION", k), c.values[k], 1e-12)
                << c.list << k;
    }
    // Only "copied" was stored with these lists, so only there does their absence prove a removal.
    for (const char* old : {"OP_FLATTEN_COEFF", "OP_RES_BURIED"})
        EXPECT_EQ(copied->FindOwnAttr(old), nullptr) << old;
    // Both records store the same {F, D}, so the science number alone makes the difference. The
    // result for "fixed" also shows that a flattening standing before the disturbance does not
    // prevent the split.
    EXPECT_EQ(OperationCore::Kinds(copied), (Kinds{F, D})) << "no split after 20010212";
    EXPECT_EQ(OperationCore::Kinds(fixed), (Kinds{F, D, F, D}));
}

TEST_F(OperationCleanup, AnOperationOfLaterScienceIsLeftAsItWas) {
    const char* D = "OP_PROCESS_DISTURB_SURF";
    // The record holds both things an older science would have changed, a lone disturbance and an
    // old coefficient list, so skipping the split is a real result.
    CFileObj* operation =
        Load("recent", Record(20010303, ProcessList({D}, 4) + NumberList("OP_FLATTEN_COEFF", "U_FRACTION",
                                                                         "0.1 0.2 0.3 0.4 0.5", 5)));
    ASSERT_NE(operation, nullptr);
    EXPECT_EQ(OperationCore::Kinds(operation), Kinds{D});
    EXPECT_NEAR(
        OperationCore::Value(OperationCore::Process(operation, 0), "OP_DIST_SURF_BURIAL_COEFF", "U_FRACTION"),
        0.5, 1e-12);
    // The direct call repeats the clean-up on an operation that is already open, and the list must
    // still hold its single disturbance.
    OperationCleanupFn(operation);
    EXPECT_EQ(OperationCore::Kinds(operation), Kinds{D}) << "run again, still nothing";
}

}  // namespace
