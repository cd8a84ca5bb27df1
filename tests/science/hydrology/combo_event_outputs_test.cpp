// A combination's runoff event outputs through the engine on the real catalog: the delivery
// read in its own dimension, the concentration without a runoff threshold, the no value where
// the net depth has none, class masses from the bins, and the operation before each storm.
#include "science/hydrology/combo_event_outputs.h"

#include "tests/science/hydrology/combo_events_core.h"

namespace {

using namespace testenv::combo_events;

// Mg/ha in one t/ac, so the 2 Mg/ha of day 1 is held as 0.892 t/ac.
constexpr double kMgPerHaInTonPerAc = 2.2417;

/// A hillslope combination with user-entered storms on days 1 and 3 (dates 1001 and 1003),
/// whose management set's control holds the same choice.
struct ComboEventOutputs : ComboEvents {
    CSubObj* combo = nullptr;

    void SetUp() override {
        // The base fixture must go first, as the catalog and the management set used below come
        // from it.
        ComboEvents::SetUp();
        ASSERT_NE(catalog.File("sim-controls\\ctl"), nullptr);
        HoldText(set, "MAN_SET_SIM_CNTRL_OBJ_PTR", "sim-controls\\ctl");
        CSubObj* control = GetParamPtr("MAN_SET_SIM_CNTRL_OBJ_PTR", set);
        // The null check on control lets the assertion below report a missing object, where a
        // direct call would pass a null on.
        CSubObj* storm = control ? GetParamPtr("SIM_CNTRL_STORM_SEQUENCE_PTR", control) : nullptr;
        ASSERT_NE(storm, nullptr);
        // The choice is held on the storm sequence that the set's control points to. The test for
        // the normal choice follows the same pointers to change it.
        HoldText(storm, "SINGLE_STORM_MODEL_CHOICE", "SINGLE_STORM_MODEL_CHOICE_USER_ENTERED");
        combo = Combo("COMBO_TYPE_HILLSLOPE");
        ASSERT_NE(combo, nullptr);
        HoldDays(combo);
    }

    /// The daily results the outputs read: 2 Mg/ha on day 1, 1 t/ac on day 3; an operation
    /// disturbing 60 % on management day 2, between the two storms.
    static void HoldDays(CSubObj* c) {
        // Each list has one entry per day, so index 1 and index 3 are the storm days. The entries
        // of the other days differ from these in most lists, so a result read from the wrong day
        // shows up.
        Hold(c, "SIM_DAY_SED_DEL_PER_AREA", {0, 2 / kMgPerHaInTonPerAc, 0, 1, 0}, "U_TON_P_AC");
        Hold(c, "SIM_DAY_EROSIVITY_COMBO", {0, 30, 0, 10, 0}, "U_METRIC_EROS_STORM");
        Hold(c, "SIM_DAY_SED_MASS_RATIO", {1, 0.5, 1, 2, 1}, nullptr);
        Hold(c, "MAN_DAY_MANNINGS_N", {0.01, 0.02, 0.03, 0.04, 0.05}, nullptr);
        // A depth of -1 with a portion of 0 stands for a day without an operation; day 2 has the
        // one operation, 50 mm deep.
        Hold(c, "MAN_DAY_OP_DEPTH", {-1, -1, 50, -1, -1}, "U_MM");
        Hold(c, "MAN_DAY_OP_PORTION_DIST", {0, 0, 60, 0, 0}, "U_PERCENT");
        CAttr* bins = Param(c, "SIM_DAY_SED_BIN_MASS");
        // The calculation function is removed so that a run does not replace the values written by
        // hand below.
        bins->SetCalcFn("");
        bins->SetCustom(true);
        // Each mass encodes its place as 10 x day + bin + 1: day 1, bin 0 holds 11 and day 3, bin
        // 1 holds 32. A mixed-up day or bin thus gives a recognizable number.
        for (int d = 0; d < kDays; ++d)
            for (int k = 0; k < bins->Dims().GetSize(1); ++k) bins->SetFloat(k + 1 + 10 * d, d, k, kVariantInterval, "U_POUND_P_FT");
        AnnounceChange(bins);
    }
};

TEST_F(ComboEventOutputs, RatesConcentrationAndDeliveryOfEachEvent) {
    // Only the net depth is held here; the other inputs come from HoldDays. The 0.4 mm lies below
    // the 0.5 mm threshold that must not be applied.
    Hold(combo, "COMBO_RUNOFF_EVENT_ADJUST_NET_RUNOFF_DEPTH", {0.4, 5}, "U_MM");
    catalog.Run();
    ASSERT_EQ(Values(combo, "COMBO_RUNOFF_EVENT_DATE", nullptr), (std::vector<double>{1001, 1003}));
    struct Row { const char* name; const char* unit; std::vector<double> expected; double tolerance; };
    // 0.4 mm carrying 2 Mg/ha: 2 / (0.4 x 10) x 10^6 ppm, no 0.5 mm threshold; 1 t/ac is 2.2417
    // Mg/ha, not 1; the storms last 6 and 2 hours.
    for (const Row& row : {Row{"COMBO_RUNOFF_EVENT_SED_CONC", "U_PPM", {500000, 2.2417 / 50 * 1e6}, 10},
                           Row{"COMBO_RUNOFF_EVENT_SED_DEL", "U_MG_P_HA_DAY", {2, 2.2417}, 1e-3},
                           Row{"COMBO_RUNOFF_EVENT_RUNOFF_DEL_RATE", "U_MG_P_HA_DAY", {2, 2.2417}, 1e-3},
                           Row{"COMBO_RUNOFF_EVENT_RUNOFF_RATE", "U_RATE_MM_P_HR", {0.4 / 6, 2.5}, 1e-6},
                           Row{"COMBO_RUNOFF_EVENT_MANNINGS_N", nullptr, {0.02, 0.04}, 1e-6},
                           Row{"COMBO_RUNOFF_EVENT_EVENT_EROSIVITY", "U_METRIC_EROS_STORM", {30, 10}, 1e-3},
                           Row{"COMBO_RUNOFF_EVENT_SED_LOAD", nullptr, {kNoValueFloat, kNoValueFloat}, 0}}) {
        const std::vector<double> values = Values(combo, row.name, row.unit);
        ASSERT_EQ(values.size(), 2u) << row.name;
        for (size_t j = 0; j < 2; ++j) EXPECT_NEAR(values[j], row.expected[j], row.tolerance) << row.name << " " << j;
    }
    // Class masses: the day's bin masses times its mass ratio (days 1 and 3).
    CAttr* classes = Param(combo, "COMBO_RUNOFF_EVENT_SED_CLASS_MASS");
    // The check of the second storm reads class 1, so there must be more than one class.
    ASSERT_GT(classes->Dims().GetSize(1), 1);
    // 11 x 0.5 = 5.5 for the first storm, and 32 x 2 = 64 for the second in the next line.
    EXPECT_NEAR(classes->GetFloat(0, 0, kVariantInterval, "U_POUND_P_FT"), 11 * 0.5, 1e-6);
    EXPECT_NEAR(classes->GetFloat(1, 1, kVariantInterval, "U_POUND_P_FT"), 32 * 2, 1e-6);

    // A net depth without a value: no runoff rate, and nothing delivered.
    Hold(combo, "COMBO_RUNOFF_EVENT_ADJUST_NET_RUNOFF_DEPTH", {kNoValueFloat, 5}, nullptr);
    catalog.Run();
    // The rate passes the missing depth on as a no value, but the delivery and the concentration
    // become 0. Whoever reads these outputs has to tell the two apart.
    EXPECT_EQ(Values(combo, "COMBO_RUNOFF_EVENT_RUNOFF_RATE", nullptr).at(0), kNoValueFloat);
    for (const char* name : {"COMBO_RUNOFF_EVENT_SED_DEL", "COMBO_RUNOFF_EVENT_RUNOFF_DEL_RATE", "COMBO_RUNOFF_EVENT_SED_CONC"})
        EXPECT_EQ(Values(combo, name, nullptr).at(0), 0) << name;
}

// Checks which operation counts as the one before a storm, by the portion of the surface it
// disturbs, and whether the soil was tilled since the previous storm.
TEST_F(ComboEventOutputs, TheOperationBeforeEachStorm) {
    Hold(combo, "COMBO_RUNOFF_EVENT_ADJUST_NET_RUNOFF_DEPTH", {1, 1}, "U_MM");
    CSubObj* external = Combo("COMBO_TYPE_EXTERNAL");
    ASSERT_NE(external, nullptr);
    Hold(external, "MAN_DAY_OP_DEPTH", std::vector<double>(kDays, -1), "U_MM");
    Hold(external, "MAN_DAY_OP_PORTION_DIST", std::vector<double>(kDays, 0), "U_PERCENT");
    struct Case { double portion; std::vector<double> depth; std::vector<double> tilled; };
    // The reset portion is 50 %: an operation of 60 % counts, one of exactly 50 % does not. The
    // first storm takes the operation carried over from the end of the simulation.
    for (const Case& c : {Case{60, {50, 50}, {0, 1}}, Case{50, {0, 0}, {0, 0}}}) {
        Hold(combo, "MAN_DAY_OP_PORTION_DIST", {0, 0, c.portion, 0, 0}, "U_PERCENT");
        catalog.Run();
        EXPECT_EQ(Values(combo, "COMBO_RUNOFF_EVENT_OP_DEPTH", "U_MM"), c.depth) << c.portion;
        EXPECT_EQ(Values(combo, "COMBO_RUNOFF_EVENT_TILL_SINCE_LAST", nullptr), c.tilled) << c.portion;
    }
    // An external combination (its events held, as its own event list is all zeros) starts
    // every storm at depth 0, not tilled.
    CAttr* dates = Param(external, "COMBO_RUNOFF_EVENT_DATE");
    // The size must be set by hand before the two dates are held, and the calculation removed
    // first, so that the run does not bring back the combination's own list.
    dates->SetCalcFn("");
    dates->SetDimSize(2);
    Hold(external, "COMBO_RUNOFF_EVENT_DATE", {1001, 1003}, nullptr);
    Param(external, "COMBO_RUNOFF_EVENT_OP_DEPTH");
    catalog.Run();
    for (const char* name : {"COMBO_RUNOFF_EVENT_OP_DEPTH", "COMBO_RUNOFF_EVENT_TILL_SINCE_LAST"})
        for (double v : Values(external, name, nullptr)) EXPECT_EQ(v, 0) << name;
}

// Two ways to get no value: a combination that is not ready, which must also raise a message, and
// a ready one whose storm sequence is switched to the normal choice.
TEST_F(ComboEventOutputs, NoValueUnderTheNormalChoiceAndForACombinationNotReady) {
    const char* outputs[] = {"COMBO_RUNOFF_EVENT_RUNOFF_RATE", "COMBO_RUNOFF_EVENT_SED_DEL", "COMBO_RUNOFF_EVENT_SED_CONC",
                             "COMBO_RUNOFF_EVENT_SED_CLASS_MASS", "COMBO_RUNOFF_EVENT_MANNINGS_N", "COMBO_RUNOFF_EVENT_OP_DEPTH",
                             "COMBO_RUNOFF_EVENT_TILL_SINCE_LAST", "COMBO_RUNOFF_EVENT_EVENT_EROSIVITY"};
    const std::string name = ComboNameFormat("COMBO_CELL_NAME=\"outputs-not-ready\"", "COMBO_CLIMATE_PTR=\"climates\\c\"",
                                             "COMBO_MAN_SET_PTR=\"management-sets\\set\"", nullptr);
    CSubObj* notReady = catalog.core.FileSys().OpenByRefName(name.c_str());
    ASSERT_NE(notReady, nullptr);
    // The outputs are asked for before the run, so that the engine has them to compute.
    for (const char* output : outputs) Param(notReady, output);
    catalog.Run();
    for (const char* output : outputs) {
        const std::vector<double> values = Values(notReady, output, nullptr);
        // Without this an empty output would pass, as the loop below would check nothing.
        ASSERT_FALSE(values.empty()) << output;
        // The list mixes kinds of output, so the no value of either number type is accepted.
        for (double v : values) EXPECT_TRUE(v == kNoValueFloat || v == kNoValueInt) << output << " " << v;
    }
    EXPECT_GE(MessagesShown("MB_SIM_OBJ_NOT_READY"), 1);

    // This changes the storm sequence shared through the management set, the same one on which
    // SetUp held the user-entered choice.
    HoldText(GetParamPtr("SIM_CNTRL_STORM_SEQUENCE_PTR", GetParamPtr("MAN_SET_SIM_CNTRL_OBJ_PTR", set)), "SINGLE_STORM_MODEL_CHOICE",
             "SINGLE_STORM_MODEL_CHOICE_NORMAL");
    for (const char* output : outputs) Param(combo, output);
    catalog.Run();
    for (const char* output : outputs)
        for (double v : Values(combo, output, nullptr))
            EXPECT_TRUE(v == kNoValueFloat || v == kNoValueInt) << output << " " << v;
}

/// Every output of a combination's runoff events, their chain and their outputs.
constexpr const char* kChainOutputs[] = {
    "COMBO_RUNOFF_EVENT_DATE", "COMBO_RUNOFF_EVENT_SIM_DAY_INDEX", "COMBO_RUNOFF_EVENT_PPT_DEPTH",
    "COMBO_RUNOFF_EVENT_PPT_DURATION", "COMBO_RUNOFF_EVENT_NORMAL_RUNOFF_DEPTH", "COMBO_RUNOFF_EVENT_NUM_EVENTS",
    "COMBO_LENGTH_TO_BOTTOM", "COMBO_RUNOFF_EVENT_ADJUST_RUNOFF_DEPTH", "COMBO_RUNOFF_EVENT_ADJUST_NET_RUNOFF_DEPTH",
    "COMBO_RUNOFF_EVENT_ADJUST_DISCHARGE", "COMBO_RUNOFF_EVENT_RET_PERIOD_RUNOFF", "COMBO_RUNOFF_EVENT_RUNOFF_DEPTH",
    "COMBO_EVENT_ADJUST_NET_INFIL_DEPTH", "COMBO_RUNOFF_EVENT_RUNOFF_RATE", "COMBO_RUNOFF_EVENT_SED_DEL",
    "COMBO_RUNOFF_EVENT_RUNOFF_DEL_RATE", "COMBO_RUNOFF_EVENT_SED_CONC", "COMBO_RUNOFF_EVENT_MANNINGS_N",
    "COMBO_RUNOFF_EVENT_OP_DEPTH", "COMBO_RUNOFF_EVENT_TILL_SINCE_LAST", "COMBO_RUNOFF_EVENT_EVENT_EROSIVITY"};

// Compares two ways to a length of 80 feet: editing a combination already computed at 50, and
// opening a new one whose name gives 80. Equal results show that the edit leaves no stale value in
// the chain.
TEST_F(ComboEventOutputs, AnEditedLengthGivesWhatAFreshCombinationOfThatLengthGives) {
    Hold(combo, "COMBO_LENGTH", {50}, "U_FOOT");
    Hold(combo, "SIM_DAY_EROSION_LENGTH_TO_BOTTOM", std::vector<double>(kDays, 50), "U_FOOT");
    // All chain outputs are computed once at 50 feet, so the edit has old results to replace.
    for (const char* name : kChainOutputs) Param(combo, name);
    catalog.Run();
    const std::vector<double> before = Values(combo, "COMBO_RUNOFF_EVENT_ADJUST_NET_RUNOFF_DEPTH", "U_MM");
    // The combination's length through the edit road.
    ASSERT_EQ(Param(combo, "COMBO_LENGTH")->DoCmdSetStr("80", 0, 0, kVariantOwn, "U_FOOT"), 1);
    catalog.Run();
    // Without this check the comparison below could also pass if the length had no effect on the
    // chain.
    EXPECT_NE(Values(combo, "COMBO_RUNOFF_EVENT_ADJUST_NET_RUNOFF_DEPTH", "U_MM"), before) << "the edit reaches the chain";

    const std::string name = ComboNameFormat("COMBO_CLIMATE_PTR=\"climates\\c\"", "COMBO_MAN_SET_PTR=\"management-sets\\set\"",
                                             "COMBO_TYPE=\"COMBO_TYPE_HILLSLOPE\"", "COMBO_LENGTH=\"80\"", nullptr);
    CSubObj* fresh = catalog.core.FileSys().OpenByRefName(name.c_str());
    ASSERT_NE(fresh, nullptr);
    // If the name led back to the edited object, the test would compare it with itself and prove
    // nothing.
    ASSERT_NE(fresh, combo);
    CAttr* manDays = Param(fresh, "COMBO_MAN_INSTANCE_DAY_IN_MAN");
    manDays->SetCalcFn("");
    // The new combination's management days are set to the same count as the held daily lists.
    manDays->SetDimSize(kDays);
    AnnounceChange(manDays);
    HoldText(fresh, "COMBO_SIM_GENERAL_TYPE", "SIM_GENERAL_TYPE_NORMAL");
    HoldText(GetParamPtr("SIM_CNTRL_STORM_SEQUENCE_PTR", GetParamPtr("COMBO_SIM_CNTRL_PTR", fresh)), "SINGLE_STORM_MODEL_CHOICE",
             "SINGLE_STORM_MODEL_CHOICE_USER_ENTERED");
    // The daily inputs are copied from the edited combination, so that the two differ only in how
    // they came by their length.
    Hold(fresh, "SIM_DAY_ADJUSTED_CN", Values(combo, "SIM_DAY_ADJUSTED_CN", "U_NONE"), "U_NONE");
    Hold(fresh, "MAN_DAY_IRRIG_DEPTH", Values(combo, "MAN_DAY_IRRIG_DEPTH", "U_INCH"), "U_INCH");
    HoldDays(fresh);
    // This stays at 50 feet, as held on the edited combination above; the edit changed
    // COMBO_LENGTH alone.
    Hold(fresh, "SIM_DAY_EROSION_LENGTH_TO_BOTTOM", std::vector<double>(kDays, 50), "U_FOOT");
    // Both inputs are held at zero on both sides, so that neither can cause a difference between
    // the two.
    for (const char* held : {"SIM_DAY_STRIP_ADD_WIDTH", "SIM_DAY_SED_LOAD_BOTTOM"}) {
        Hold(combo, held, std::vector<double>(kDays, 0), nullptr);
        Hold(fresh, held, std::vector<double>(kDays, 0), nullptr);
    }
    for (const char* output : kChainOutputs) Param(fresh, output);
    catalog.Run();
    // Confirms that the length in the name was taken over, before the results are compared.
    ASSERT_NEAR(Values(fresh, "COMBO_LENGTH", "U_FOOT").at(0), 80, 1e-9) << "its name gives the length";
    for (const char* output : kChainOutputs) {
        const std::vector<double> edited = Values(combo, output, nullptr), built = Values(fresh, output, nullptr);
        // The sizes must agree first, as the loop indexes both lists by the length of one.
        ASSERT_EQ(edited.size(), built.size()) << output;
        for (size_t j = 0; j < built.size(); ++j) EXPECT_NEAR(edited[j], built[j], 1e-9) << output << " " << j;
    }
}

}  // namespace
