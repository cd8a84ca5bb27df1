// The daily soil movement and degradation of combinations on the real catalog, run by the engine:
// a hillslope chain whose top takes the all-transport case, an external combination that passes
// its load on, a channel's delivery and degradation by its distance factor, a combination that is
// not ready, the drained area of 0, the combination's soil left as its cell set it, and an edit
// of a daily input against a chain built fresh with the edited value.
#include "science/erosion/combo_soil_move.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/combo_name.h"
#include "framework/core/file_sys.h"
#include "science/common/particles.h"
#include "science/common/seg_state.h"
#include "science/simulation/combo_links.h"
#include "tests/science/erosion/combo_move_inputs.h"
#include "tests/science/management/management_core.h"
#include "tests/support/message_capture.h"

namespace {

using testenv::ManagementCore;

constexpr int kDays = 4;
constexpr int kBins = 21;
constexpr double kLbPerFt2PerTonPerAcre = 2000.0 / 43560.0;
/// Day 1 has no erosivity.
const std::vector<double> kErosivity = {12, 0, 8, 20};

CAttr* Param(CSubObj* object, const char* name) { return ManagementCore::Param(object, name); }

/// Holds a parameter at the values given (in unit), sized to them.
void Hold(CSubObj* object, const char* name, const std::vector<double>& values, const char* unit, bool size = false) {
    CAttr* attr = Param(object, name);
    attr->SetCalcFn("");
    if (size) attr->SetDimSize(static_cast<int>(values.size()));
    for (size_t i = 0; i < values.size(); ++i) attr->SetFloat(values[i], static_cast<int>(i), 0, kVariantInterval, unit);
    AnnounceChange(attr);
}

std::vector<double> Values(CSubObj* object, const char* name, const char* unit) {
    return ManagementCore::Values(object, name, unit);
}

int Reports(const char* key) {
    int n = 0;
    for (const std::string& asked : testenv::MessageCapture::Keys()) n += asked == key;
    return n;
}

/// Every output of the two functions.
const std::vector<const char*> kOutputs = {
    "SIM_DAY_DESIGN_STORM_SED_LOAD_TOP", "SIM_DAY_DESIGN_STORM_SED_LOAD_BOTTOM", "SIM_DAY_DESIGN_STORM_NET_DEPOS",
    "SIM_DAY_SDR", "SIM_DAY_SED_LOAD_BOTTOM", "SIM_DAY_SED_DEL_PER_AREA", "SIM_DAY_SED_MASS_RATIO",
    "SIM_DAY_DESIGN_STORM_DETACHMENT_RATE_NET", "SIM_DAY_ERODING_FRACTION", "SIM_DAY_DEPOS_LENGTH_IN_CELL",
    "SIM_DAY_TOTAL_POTENTIAL_PRODUCTION", "SIM_DAY_DESIGN_STORM_SED_POTENTIAL",
    "SIM_DAY_DESIGN_STORM_POSITION_WT_DEPOS", "SIM_DAY_DEPOSITION", "SIM_DAY_SED_BIN_MASS", "SIM_DAY_SED_BIN_ORIG_CLAY",
    "SIM_DAY_SED_BIN_ORIG_SILT", "SIM_DAY_SED_BIN_ORIG_SAND", "SIM_DAY_SED_BIN_ORIG_OM", "SIM_DAY_SED_SA_DIA",
    "SIM_DAY_SED_LA_DIA", "SIM_DAY_DEGRAD_LOAD", "SIM_DAY_DEGRAD_PER_AREA"};

/// What one combination of a test chain is.
struct ComboSpec {
    const char* type = "COMBO_TYPE_HILLSLOPE";
    double length = 50, width = 3;
    double toBottom = 50, toSlopeBottom = 100;
    double area = 150;      ///< ft2 drained to its bottom
    double detach = 2;      ///< t/ac each day
    double rate = 4;        ///< lb/ft of the detachment rates
    double transport = 1e6; ///< lb/ft: more than any load
    const char* channelType = "CELL_CHANNEL_TYPE_CHANNEL";
    std::vector<double> detachDays;  ///< when given, SIM_DAY_DETACH by day
};

struct ComboSoilMove : ::testing::Test {
    ComboSoilMove() : catalog(testenv::CatalogWithComboMoveInputs()) {}
    ManagementCore catalog;
    testenv::MessageCapture messages;

    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        catalog.core.SetState(DLLSTATE_APPRUNNING);
        catalog.File("climates\\c");
        testenv::MessageCapture::asked.clear();
    }
    int m_combos = 0;

    /// A combination of the name's key items, with every input held.
    CSubObj* Combo(const std::string& key, const ComboSpec& spec) {
        // Each combination of a test its own steepness in its name.
        const std::string steepItem = "COMBO_INITIAL_STEEP=\"" + std::to_string(++m_combos) + "\"";
        const std::string typeItem = std::string("COMBO_TYPE=\"") + spec.type + "\"";
        const std::string name = ComboNameFormat("COMBO_CLIMATE_PTR=\"climates\\c\"", typeItem.c_str(), steepItem.c_str(), nullptr);
        CSubObj* combo = catalog.core.FileSys().OpenByRefName(name.c_str());
        EXPECT_NE(combo, nullptr) << key;
        if (!combo) return nullptr;
        CAttr* days = Param(combo, "COMBO_DAY_IN_SIM");
        days->SetCalcFn("");
        days->SetDimSize(kDays);
        AnnounceChange(days);
        CAttr* manDays = Param(combo, "COMBO_MAN_INSTANCE_DAY_IN_MAN");
        manDays->SetCalcFn("");
        manDays->SetDimSize(kDays);
        AnnounceChange(manDays);
        CAttr* type = Param(combo, "COMBO_TYPE");
        type->SetStr(spec.type, 0, 0, kVariantInterval, nullptr);
        Param(combo, "COMBO_CHANNEL_TYPE")->SetStr(spec.channelType, 0, 0, kVariantInterval, nullptr);
        Hold(combo, "COMBO_LENGTH", {spec.length}, "U_FOOT");
        Hold(combo, "COMBO_INITIAL_WIDTH", {spec.width}, "U_FOOT");
        Hold(combo, "COMBO_LENGTH_TO_BOTTOM", {spec.toBottom}, "U_FOOT");
        Hold(combo, "COMBO_LENGTH_TO_SLOPE_BOTTOM", {spec.toSlopeBottom}, "U_FOOT");
        Hold(combo, "SIM_DAY_EROSIVITY_COMBO", kErosivity, "U_ENGLISH_EROS_STORM");
        const auto every = [](double v) { return std::vector<double>(kDays, v); };
        Hold(combo, "SIM_DAY_STEEP", every(6), "U_PERCENT_SLOPE");
        Hold(combo, "SIM_DAY_CHANNEL_STEEP", every(2), "U_PERCENT_SLOPE");
        Hold(combo, "SIM_DAY_DESIGN_STORM_DISCHARGE_TOP", every(0.001), "U_FT3_P_FT_P_SEC");
        Hold(combo, "SIM_DAY_DESIGN_STORM_DISCHARGE_BOTTOM", every(0.002), "U_FT3_P_FT_P_SEC");
        Hold(combo, "SIM_DAY_DESIGN_STORM_RAINFALL_EXCESS", every(2e-5), "U_FT_P_SEC");
        for (const char* name : {"SIM_DAY_DESIGN_STORM_TRANSPORT_TOP", "SIM_DAY_DESIGN_STORM_TRANSPORT_BOTTOM",
                                 "SIM_DAY_DESIGN_STORM_TRANSPORT_UNIT_PLOT"})
            Hold(combo, name, every(spec.transport), "U_POUND_P_FT");
        Hold(combo, "SIM_DAY_DESIGN_STORM_DTCDX", every(1e3), "U_LB_P_FT2");  // dTc/dx does not limit the rate
        for (const char* name : {"SIM_DAY_DESIGN_STORM_DETACH_RATE_AVG", "SIM_DAY_DESIGN_STORM_POINT_DETACH_RATE_TOP",
                                 "SIM_DAY_DESIGN_STORM_POINT_DETACH_RATE_BOTTOM",
                                 "SIM_DAY_DESIGN_STORM_UNIT_PLOT_DETACHMENT_RATE_AVG", "SIM_DAY_DESIGN_STORM_INTERRILL_RATE"})
            Hold(combo, name, every(spec.rate), "U_POUND_P_FT");
        Hold(combo, "SIM_DAY_AREA_TO_BOTTOM", every(spec.area), "U_FT2");
        Hold(combo, "SIM_DAY_DETACH", spec.detachDays.empty() ? every(spec.detach) : spec.detachDays, "U_TON_P_AC");
        Hold(combo, "SIM_DAY_SLOPE_LENGTH_EXPON", every(0.5), nullptr);
        Hold(combo, "MAN_DAY_TRANSPORT_FACTOR", every(1), nullptr);
        // The bins of the ladder and the five classes of a soil of 20 % clay, 60 % silt, 20 % sand.
        std::vector<double> velocity, diameter, gravity;
        for (int j = 0; j < kBins; ++j) {
            const SedBin bin = SedBinLadder(j, kBins);
            velocity.push_back(bin.fallVelocity);
            diameter.push_back(bin.diameter);
            gravity.push_back(bin.gravity);
        }
        Hold(combo, "COMBO_SED_BIN_FALL_VEL", velocity, "U_FT_P_SEC");
        Hold(combo, "COMBO_SED_BIN_DIA", diameter, "U_MM");
        Hold(combo, "COMBO_SED_BIN_SPEC_GRAV", gravity, nullptr);
        const std::vector<double> dia = {0.002, 0.010, 0.200, 0.030, 0.40}, sg = {2.60, 2.65, 2.65, 1.80, 1.60};
        std::vector<double> fall;
        for (int i = 0; i < 5; ++i) fall.push_back(ParticleFallVelocity(sg[i], dia[i] / 304.8));
        Hold(combo, "COMBO_NATIVE_PART_CLASS_MASS_FRAC", {0.052, 0.240, 0.0655, 0.360, 0.2825}, "U_FRACTION");
        Hold(combo, "COMBO_NATIVE_PART_CLASS_DIAMETER", dia, "U_MM");
        Hold(combo, "COMBO_NATIVE_PART_CLASS_FALL_VEL", fall, "U_FT_P_SEC");
        Hold(combo, "COMBO_NATIVE_PART_CLASS_SPECIFIC_GRAV", sg, nullptr);
        Hold(combo, "COMBO_NATIVE_PART_CLASS_CLAY_FRAC", {1, 0, 0, 0.3, 0.2}, "U_FRACTION");
        Hold(combo, "COMBO_NATIVE_PART_CLASS_SILT_FRAC", {0, 1, 0, 0.5, 0.5}, "U_FRACTION");
        Hold(combo, "COMBO_NATIVE_PART_CLASS_SAND_FRAC", {0, 0, 1, 0.2, 0.3}, "U_FRACTION");
        Hold(combo, "COMBO_NATIVE_PART_CLASS_OM_FRAC", {0, 0, 0, 0.02, 0.03}, "U_FRACTION");
        Uphill(combo, {});
        for (const char* output : kOutputs) Param(combo, output);
        return combo;
    }
    /// The combination's uphill links as the links hold them.
    static void Uphill(CSubObj* combo, const std::vector<CSubObj*>& uphill) {
        CAttr* pointers = Param(combo, "COMBO_UPHILL_COMBO_PTR");
        CAttr* portions = Param(combo, "COMBO_UPHILL_COMBO_PORTION");
        pointers->SetCalcFn("");
        portions->SetCalcFn("");
        pointers->SetDimSize(std::max<int>(1, static_cast<int>(uphill.size())));
        for (size_t j = 0; j < uphill.size(); ++j) {
            pointers->SetStr(CSubObj::GetFilename(uphill[j]).c_str(), static_cast<int>(j), 0, kVariantInterval, nullptr);
            portions->SetFloat(1, static_cast<int>(j), 0, kVariantInterval, "U_FRACTION");
        }
        if (uphill.empty()) pointers->SetStr("", 0, 0, kVariantInterval, nullptr);
        AnnounceChange(pointers);
        AnnounceChange(portions);
    }
    std::vector<double> Day(CSubObj* combo, const char* name) { return Values(combo, name, nullptr); }
};

TEST_F(ComboSoilMove, AHillslopeAtTheTopOfItsHillslopeTakesTheAllTransportCase) {
    ComboSpec spec;
    spec.transport = 0.5;  // less than the detachment: a path below the top would deposit
    CSubObj* top = Combo("top", spec);
    ASSERT_NE(top, nullptr);
    catalog.Run();
    const std::vector<double> bottom = Values(top, "SIM_DAY_DESIGN_STORM_SED_LOAD_BOTTOM", "U_POUND_P_FT");
    const std::vector<double> production = Values(top, "SIM_DAY_TOTAL_POTENTIAL_PRODUCTION", "U_POUND_P_FT");
    const std::vector<double> eroding = Day(top, "SIM_DAY_ERODING_FRACTION");
    const std::vector<double> load = Values(top, "SIM_DAY_SED_LOAD_BOTTOM", "U_POUND_P_FT");
    const std::vector<double> sdr = Values(top, "SIM_DAY_SDR", "U_FRACTION");
    ASSERT_EQ(bottom.size(), static_cast<size_t>(kDays));
    for (int d = 0; d < kDays; ++d) {
        if (kErosivity[d] == 0) {
            EXPECT_EQ(bottom[d], 0) << d;
            EXPECT_EQ(load[d], 0) << d;
            EXPECT_EQ(eroding[d], 0) << d;
            continue;
        }
        EXPECT_GT(bottom[d], 0) << d;
        EXPECT_NEAR(bottom[d], production[d], 1e-9 * production[d]) << "g_out = D on day " << d;
        EXPECT_NEAR(bottom[d], spec.rate, 1e-6 * spec.rate) << "the detachment over the combination's length";
        EXPECT_DOUBLE_EQ(eroding[d], 1) << d;
        EXPECT_NEAR(sdr[d], 1, 1e-12) << d;
        // The combination's own detachment is counted over its whole width.
        EXPECT_NEAR(load[d], spec.detach * spec.length * spec.width * kLbPerFt2PerTonPerAcre, 1e-9) << d;
        EXPECT_NEAR(Values(top, "SIM_DAY_SED_DEL_PER_AREA", "U_TON_P_AC")[d],
                    load[d] / (spec.area * kLbPerFt2PerTonPerAcre), 1e-9) << d;
    }
    // The bins leaving hold the day's detachment.
    const std::vector<double> bins = Values(top, "SIM_DAY_SED_BIN_MASS", "U_POUND_P_FT");
    ASSERT_EQ(bins.size(), static_cast<size_t>(kDays * kBins));
    double sum = 0;
    for (int j = 0; j < kBins; ++j) sum += bins[static_cast<size_t>(j) * kDays];
    EXPECT_NEAR(sum, bottom[0], 1e-6 * bottom[0]);
}

TEST_F(ComboSoilMove, AnExternalCombinationPassesTheLoadAndItsBinsOnUnchanged) {
    ComboSpec hill;
    CSubObj* top = Combo("ext-top", hill);
    ComboSpec below = hill;
    below.toBottom = 100;
    CSubObj* middle = Combo("ext-middle", below);
    ComboSpec external;
    external.type = "COMBO_TYPE_EXTERNAL";
    CSubObj* outlet = Combo("ext-outlet", external);
    ASSERT_TRUE(top && middle && outlet);
    Uphill(middle, {top});
    Uphill(outlet, {middle});
    catalog.Run();
    const auto lb = [&](CSubObj* c, const char* name) { return Values(c, name, "U_POUND_P_FT"); };
    for (int d = 0; d < kDays; ++d) {
        EXPECT_NEAR(lb(middle, "SIM_DAY_DESIGN_STORM_SED_LOAD_TOP")[d], lb(top, "SIM_DAY_DESIGN_STORM_SED_LOAD_BOTTOM")[d], 1e-9);
        EXPECT_NEAR(lb(outlet, "SIM_DAY_DESIGN_STORM_SED_LOAD_TOP")[d], lb(middle, "SIM_DAY_DESIGN_STORM_SED_LOAD_BOTTOM")[d], 1e-9);
        EXPECT_NEAR(lb(outlet, "SIM_DAY_DESIGN_STORM_SED_LOAD_BOTTOM")[d], lb(middle, "SIM_DAY_DESIGN_STORM_SED_LOAD_BOTTOM")[d], 1e-9);
        EXPECT_NEAR(lb(outlet, "SIM_DAY_SED_LOAD_BOTTOM")[d], lb(middle, "SIM_DAY_SED_LOAD_BOTTOM")[d], 1e-9);
        EXPECT_EQ(lb(outlet, "SIM_DAY_DESIGN_STORM_NET_DEPOS")[d], 0) << d;
        if (kErosivity[d] > 0) {
            EXPECT_DOUBLE_EQ(Day(outlet, "SIM_DAY_SDR")[d], 1) << d;
            EXPECT_GT(lb(middle, "SIM_DAY_DESIGN_STORM_SED_LOAD_TOP")[d], 0) << d;
            // The middle one adds its own detachment to what arrives.
            EXPECT_NEAR(lb(middle, "SIM_DAY_TOTAL_POTENTIAL_PRODUCTION")[d],
                        2 * lb(top, "SIM_DAY_TOTAL_POTENTIAL_PRODUCTION")[d], 1e-6);
        }
    }
    for (const char* bin : {"SIM_DAY_SED_BIN_MASS", "SIM_DAY_SED_BIN_ORIG_CLAY", "SIM_DAY_SED_BIN_ORIG_OM"}) {
        const std::vector<double> in = lb(middle, bin), out = lb(outlet, bin);
        ASSERT_EQ(in.size(), out.size()) << bin;
        for (size_t i = 0; i < in.size(); ++i) EXPECT_NEAR(out[i], in[i], 1e-9) << bin << " " << i;
    }
}

TEST_F(ComboSoilMove, AChannelDeliversThroughItsImpoundmentAndDegradesByItsDistanceFactor) {
    ComboSpec hill;
    CSubObj* top = Combo("ch-top", hill);
    ComboSpec channel;
    channel.type = "COMBO_TYPE_CHANNEL";
    channel.toBottom = 300;
    channel.toSlopeBottom = 100;
    // An impoundment that traps half of what settles.
    channel.channelType = "CELL_CHANNEL_TYPE_IMPOUNDMENT";
    CSubObj* ditch = Combo("ch-ditch", channel);
    ASSERT_NE(ditch, nullptr);
    Hold(ditch, "COMBO_INITIAL_TRAP_EFFICIENCY", {50}, "U_PERCENT");
    ComboSpec flat = channel;
    flat.area = 0;
    flat.toBottom = 301;
    CSubObj* undrained = Combo("ch-undrained", flat);
    ASSERT_TRUE(top && ditch && undrained);
    Uphill(ditch, {top});
    Uphill(undrained, {top});
    catalog.Run();
    double k = 0, h = 0;
    const double c = ChannelDegradationFactor(300, 100, k, h);
    EXPECT_NEAR(k, 0.45 * std::exp(-2.2), 1e-12);
    EXPECT_NEAR(h, 1 - std::pow(300.0 / 400.0, 1.5), 1e-12);
    const std::vector<double> upDegrad = Values(top, "SIM_DAY_DEGRAD_LOAD", "U_POUND_P_FT");
    const std::vector<double> sdr = Values(ditch, "SIM_DAY_SDR", "U_FRACTION");
    const std::vector<double> degrad = Values(ditch, "SIM_DAY_DEGRAD_LOAD", "U_POUND_P_FT");
    const std::vector<double> perArea = Values(ditch, "SIM_DAY_DEGRAD_PER_AREA", "U_TON_P_AC");
    for (int d = 0; d < kDays; ++d) {
        if (kErosivity[d] > 0) {
            EXPECT_GT(upDegrad[d], 0) << d;
            EXPECT_LT(sdr[d], 1) << "the impoundment keeps part of the load on day " << d;
            EXPECT_NEAR(Values(ditch, "SIM_DAY_DESIGN_STORM_SED_LOAD_BOTTOM", "U_POUND_P_FT")[d],
                        sdr[d] * Values(ditch, "SIM_DAY_DESIGN_STORM_SED_LOAD_TOP", "U_POUND_P_FT")[d], 1e-9);
        }
        EXPECT_NEAR(degrad[d], upDegrad[d] * (1 - (1 - sdr[d]) * c), 1e-9) << d;
        // The day's value per area, without a factor 365.
        EXPECT_NEAR(perArea[d], degrad[d] / (150 * kLbPerFt2PerTonPerAcre), 1e-9) << d;
        EXPECT_EQ(Values(undrained, "SIM_DAY_SED_DEL_PER_AREA", "U_TON_P_AC")[d], 0) << d;
        EXPECT_EQ(Values(undrained, "SIM_DAY_DEGRAD_PER_AREA", "U_TON_P_AC")[d], 0) << d;
    }
    // The hillslope's own degradation: a day without production writes 0.
    EXPECT_EQ(upDegrad[1], 0);
    const double detached = hill.detach * hill.length * hill.width * kLbPerFt2PerTonPerAcre;
    EXPECT_NEAR(upDegrad[0], detached, 1e-9) << "nothing deposits: all that is detached degrades";
}

TEST_F(ComboSoilMove, ACombinationThatIsNotReadyHoldsTheNoValueAndSaysSoOnce) {
    // A cell's combination without its cell: its simulation cannot be calculated.
    ComboSpec spec;
    CSubObj* combo = Combo("not-ready", spec);
    ASSERT_NE(combo, nullptr);
    catalog.Run();
    const std::string name = ComboNameFormat("COMBO_CELL_NAME=\"soil-move-not-ready\"", nullptr);
    CSubObj* cellCombo = catalog.core.FileSys().OpenByRefName(name.c_str());
    ASSERT_NE(cellCombo, nullptr);
    Param(cellCombo, "COMBO_DAY_IN_SIM")->SetCalcFn("");
    Param(cellCombo, "COMBO_DAY_IN_SIM")->SetDimSize(kDays);
    for (const char* output : kOutputs) Param(cellCombo, output)->SetFloat(5, 0, 0, kVariantInterval, nullptr);
    testenv::MessageCapture::asked.clear();
    catalog.Run();
    for (const char* output : kOutputs) {
        const std::vector<double> values = Day(cellCombo, output);
        ASSERT_FALSE(values.empty()) << output;
        for (double v : values) EXPECT_EQ(v, kNoValueFloat) << output;
    }
    EXPECT_GE(Reports("MB_SIM_OBJ_NOT_READY"), 1);
    for (const auto& asked : testenv::MessageCapture::asked)
        if (asked.text == "MB_SIM_OBJ_NOT_READY") EXPECT_NE(asked.options & MSG_ONCE_PER_ARGS, 0);
}

TEST_F(ComboSoilMove, UphillValuesThatCannotBeGatheredLeaveTheOutputsAsTheyWere) {
    ComboSpec spec;
    CSubObj* uphill = Combo("gather-up", spec);
    ComboSpec below = spec;
    below.toBottom = 100;
    CSubObj* combo = Combo("gather-down", below);
    ASSERT_TRUE(uphill && combo);
    // An uphill combination of another number of days.
    Param(uphill, "COMBO_DAY_IN_SIM")->SetDimSize(kDays + 1);
    AnnounceChange(Param(uphill, "COMBO_DAY_IN_SIM"));
    Uphill(combo, {uphill});
    for (const char* output : {"SIM_DAY_SDR", "SIM_DAY_DEGRAD_LOAD"}) Param(combo, output)->SetFloat(0.25, 0, 0, kVariantInterval, nullptr);
    catalog.Run();
    for (const char* output : {"SIM_DAY_SDR", "SIM_DAY_DEGRAD_LOAD"}) EXPECT_EQ(Day(combo, output)[0], 0.25) << output;
}

TEST_F(ComboSoilMove, ARunLeavesTheCombinationsSoilAsItsCellSetItUnderTwoSoils) {
    ComboSpec spec;
    CSubObj* combo = Combo("two-soils", spec);
    ASSERT_NE(combo, nullptr);
    CAttr* soils = Param(combo, "MAN_DAY_SOIL_PTR");
    soils->SetCalcFn("");
    for (int d = 0; d < kDays; ++d) soils->SetStr(d < 2 ? "soils\\first" : "soils\\second", d, 0, kVariantInterval, nullptr);
    AnnounceChange(soils);
    CAttr* current = Param(combo, "COMBO_CURRENT_SOIL_PTR");
    const std::string before = current->GetStr(0);
    catalog.Run();
    EXPECT_EQ(current->GetStr(0), before);
    EXPECT_GT(Values(combo, "SIM_DAY_DESIGN_STORM_SED_LOAD_BOTTOM", "U_POUND_P_FT")[0], 0);
}

TEST_F(ComboSoilMove, AnEditedInputGivesWhatAChainBuiltWithTheEditedValueGives) {
    ComboSpec spec;
    CSubObj* top = Combo("edit-top", spec);
    ComboSpec below = spec;
    below.toBottom = 100;
    CSubObj* bottom = Combo("edit-bottom", below);
    ASSERT_TRUE(top && bottom);
    Uphill(bottom, {top});
    catalog.Run();
    // One day of the top's detachment and the bottom's width, edited through the edit road.
    ASSERT_EQ(Param(top, "SIM_DAY_DETACH")->DoCmdSetStr("7", 2, 0, kVariantOwn, "U_TON_P_AC"), 1);
    ASSERT_EQ(Param(bottom, "COMBO_INITIAL_WIDTH")->DoCmdSetStr("5", 0, 0, kVariantOwn, "U_FOOT"), 1);
    catalog.Run();

    ComboSpec freshTop = spec;
    freshTop.detachDays = {2, 2, 7, 2};
    CSubObj* top2 = Combo("fresh-top", freshTop);
    ComboSpec freshBottom = below;
    freshBottom.width = 5;
    CSubObj* bottom2 = Combo("fresh-bottom", freshBottom);
    ASSERT_TRUE(top2 && bottom2);
    Uphill(bottom2, {top2});
    catalog.Run();
    for (const char* output : kOutputs)
        for (const auto& pair : {std::make_pair(top, top2), std::make_pair(bottom, bottom2)}) {
            const std::vector<double> edited = Day(pair.first, output), fresh = Day(pair.second, output);
            ASSERT_EQ(edited.size(), fresh.size()) << output;
            for (size_t i = 0; i < edited.size(); ++i) EXPECT_NEAR(edited[i], fresh[i], 1e-9) << output << " " << i;
        }
    EXPECT_GT(Values(bottom, "SIM_DAY_SED_LOAD_BOTTOM", "U_POUND_P_FT")[2],
              Values(bottom, "SIM_DAY_SED_LOAD_BOTTOM", "U_POUND_P_FT")[0]);
}

}  // namespace

