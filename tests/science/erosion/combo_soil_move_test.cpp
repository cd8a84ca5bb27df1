// The daily soil movement and degradation of combinations on the real catalog, run by the engine:
// a hillslope chain whose top takes the all-transport case, an external combination that passes
// its load on, a channel's delivery and degradation by its distance factor, a combination that is
// not ready, the drained area of 0, the combination's soil left as its cell set it, and an edit
// of a daily input against a chain built fresh with the edited value; and a chain of three
// combinations against the three-segment slope they make, walked by its segments.
#include "science/erosion/combo_soil_move.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/combo_name.h"
#include "framework/core/file_sys.h"
#include "science/common/particles.h"
#include "science/common/seg_state.h"
#include "science/simulation/combo_links.h"
#include "tests/science/erosion/combo_move_inputs.h"
#include "tests/science/erosion/erosion_days.h"
#include "tests/science/management/management_core.h"
#include "tests/science/slope/day_inputs.h"
#include "tests/support/message_capture.h"

namespace {

using testenv::ManagementCore;

// kErosivity has exactly this many entries, and so must a detachDays list. Changing the number
// means changing those lists, and the day indices written as literals in the tests, along with it.
constexpr int kDays = 4;
// The ladder, the bin arrays read back and the slope's class count in the last test all have to
// agree on this number. A day's bins lie kDays apart, so a bin output holds 4 * 21 = 84 values.
constexpr int kBins = 21;
// Pounds in a ton over square feet in an acre, about 0.0459. A detachment of 2 t/ac on a
// combination of 50 by 3 ft is therefore 2 * 150 * 0.0459 = 13.77 lb.
constexpr double kLbPerFt2PerTonPerAcre = 2000.0 / 43560.0;
/// Day 1 has no erosivity.
const std::vector<double> kErosivity = {12, 0, 8, 20};

CAttr* Param(CSubObj* object, const char* name) { return ManagementCore::Param(object, name); }

/// Holds a parameter at the values given (in unit), sized to them.
void Hold(CSubObj* object, const char* name, const std::vector<double>& values, const char* unit, bool size = false) {
    // Without the size flag the parameter keeps the size it has, which is why Combo sets both day
    // axes before it holds the first daily series.
    CAttr* attr = Param(object, name);
    attr->SetCalcFn("");
    if (size) attr->SetDimSize(static_cast<int>(values.size()));
    for (size_t i = 0; i < values.size(); ++i) attr->SetFloat(values[i], static_cast<int>(i), 0, kVariantInterval, unit);
    // The change is announced once, after the last value is in, so what depends on the parameter
    // is not told of a half-written series.
    AnnounceChange(attr);
}

std::vector<double> Values(CSubObj* object, const char* name, const char* unit) {
    return ManagementCore::Values(object, name, unit);
}

// Counts exact matches of the key among the captured messages; each comparison adds 0 or 1. The
// capture is static, so the result covers what was asked since the list was last cleared.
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
    // The defaults describe a combination at the very top of its hillslope that drains nothing but
    // itself. Tests copy a spec and change single fields, so a new default reaches nearly all
    // expected values below.
    const char* type = "COMBO_TYPE_HILLSLOPE";
    // Length times width is 50 * 3 = 150 ft2, the same as the default area. With that match the
    // delivery per area of a top combination comes out as its own detachment in t/ac.
    double length = 50, width = 3;
    // A toBottom equal to the length means the path starts at the hillslope's top. A combination
    // placed below another 50 ft one takes 100 instead: 50 ft above it plus its own 50.
    double toBottom = 50, toSlopeBottom = 100;
    double area = 150;      ///< ft2 drained to its bottom
    double detach = 2;      ///< t/ac each day
    double rate = 4;        ///< lb/ft of the detachment rates
    double transport = 1e6; ///< lb/ft: more than any load
    const char* channelType = "CELL_CHANNEL_TYPE_CHANNEL";
    double trapEfficiency = 0;  ///< percent
    // A parameter that is part of the name identifies the combination and refuses edits, so the
    // edit test has to leave the width out of the name to be able to change it.
    bool widthInName = true;    ///< false: the default combination's width, which the edit road edits
    // Replaces detach altogether when it is not empty, so it needs a value for each of the kDays
    // days, as in {2, 2, 7, 2}.
    std::vector<double> detachDays;  ///< when given, SIM_DAY_DETACH by day
};

// GoogleTest builds a new fixture for each test, so each one starts with its own core, and the
// combination counter starts again at 0.
struct ComboSoilMove : ::testing::Test {
    ComboSoilMove() : catalog(testenv::CatalogWithComboMoveInputs()) {}
    ManagementCore catalog;
    testenv::MessageCapture messages;

    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        catalog.core.SetState(DLLSTATE_APPRUNNING);
        // This climate is the one that Combo writes into each combination's name, so it is made
        // before any combination is opened.
        catalog.File("climates\\c");
        // The captured list is static and outlives a test. Clearing it here keeps messages of
        // earlier tests and of the start-up out of the counts.
        testenv::MessageCapture::asked.clear();
    }
    // Raised before use, so the first combination gets steepness 1, the next 2 and so on. The
    // daily steepness is held separately at 6 percent and does not follow this number.
    int m_combos = 0;

    /// A combination of the name's key items, with every input held.
    CSubObj* Combo(const std::string& key, const ComboSpec& spec) {
        // The key rows are the combination's name, each combination of a test its own steepness:
        // a key row left out of the name is the default combination's, which all share.
        const auto item = [](const char* key, const std::string& value) { return std::string(key) + "=\"" + value + "\""; };
        // Two combinations with equal specs would otherwise share one name, and opening the second
        // would give the first again. The key argument cannot prevent that, since it appears just
        // in the failure message.
        const std::string steepItem = item("COMBO_INITIAL_STEEP", std::to_string(++m_combos));
        const std::string typeItem = item("COMBO_TYPE", spec.type);
        // std::to_string writes a double with six decimals, so a length of 50 stands in the name
        // as 50.000000.
        const std::string lengthItem = item("COMBO_LENGTH", std::to_string(spec.length));
        const std::string widthItem = item("COMBO_INITIAL_WIDTH", std::to_string(spec.width));
        const std::string channelItem = item("COMBO_CHANNEL_TYPE", spec.channelType);
        const std::string trapItem = item("COMBO_INITIAL_TRAP_EFFICIENCY", std::to_string(spec.trapEfficiency));
        // The null pointer ends the list of items. When the width is left out, its place holds a
        // null and the list ends one item early, which works because the width is the last item;
        // an item added after it would be lost too.
        const std::string name =
            ComboNameFormat("COMBO_CLIMATE_PTR=\"climates\\c\"", typeItem.c_str(), steepItem.c_str(), lengthItem.c_str(),
                            channelItem.c_str(), trapItem.c_str(), spec.widthInName ? widthItem.c_str() : nullptr, nullptr);
        CSubObj* combo = catalog.core.FileSys().OpenByRefName(name.c_str());
        // An ASSERT macro returns without a value and cannot be used in a function that returns a
        // pointer. The failure is recorded here, a null goes back, and the tests assert on the
        // pointer before using it.
        EXPECT_NE(combo, nullptr) << key;
        if (!combo) return nullptr;
        CAttr* days = Param(combo, "COMBO_DAY_IN_SIM");
        days->SetCalcFn("");
        days->SetDimSize(kDays);
        AnnounceChange(days);
        // The management day axis gets the same length as the simulation's, because
        // MAN_DAY_TRANSPORT_FACTOR is held below with one value for each simulation day.
        CAttr* manDays = Param(combo, "COMBO_MAN_INSTANCE_DAY_IN_MAN");
        manDays->SetCalcFn("");
        manDays->SetDimSize(kDays);
        AnnounceChange(manDays);
        CAttr* type = Param(combo, "COMBO_TYPE");
        type->SetStr(spec.type, 0, 0, kVariantInterval, nullptr);
        Param(combo, "COMBO_CHANNEL_TYPE")->SetStr(spec.channelType, 0, 0, kVariantInterval, nullptr);
        Hold(combo, "COMBO_LENGTH", {spec.length}, "U_FOOT");
        // When the width is not in the name, this is where the spec's width reaches the
        // combination. For the items that are in the name, the held value repeats what the name
        // says.
        Hold(combo, "COMBO_INITIAL_WIDTH", {spec.width}, "U_FOOT");
        Hold(combo, "COMBO_INITIAL_TRAP_EFFICIENCY", {spec.trapEfficiency}, "U_PERCENT");
        Hold(combo, "COMBO_LENGTH_TO_BOTTOM", {spec.toBottom}, "U_FOOT");
        Hold(combo, "COMBO_LENGTH_TO_SLOPE_BOTTOM", {spec.toSlopeBottom}, "U_FOOT");
        Hold(combo, "SIM_DAY_EROSIVITY_COMBO", kErosivity, "U_ENGLISH_EROS_STORM");
        // Builds a series with the same value on each day, so that differences between days come
        // from the erosivity or from a detachDays list.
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
        // All five rates get the same value, so the average rate and the point rates at top and
        // bottom agree. The load of a top combination is then simply spec.rate, 4 lb/ft by
        // default, which the first test relies on.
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
        // The three lists are filled in step, so index j means the same bin in velocity, diameter
        // and gravity.
        for (int j = 0; j < kBins; ++j) {
            const SedBin bin = SedBinLadder(j, kBins);
            velocity.push_back(bin.fallVelocity);
            diameter.push_back(bin.diameter);
            gravity.push_back(bin.gravity);
        }
        Hold(combo, "COMBO_SED_BIN_FALL_VEL", velocity, "U_FT_P_SEC");
        Hold(combo, "COMBO_SED_BIN_DIA", diameter, "U_MM");
        Hold(combo, "COMBO_SED_BIN_SPEC_GRAV", gravity, nullptr);
        // Diameters are in millimetres, and both lists run in the same class order as the mass and
        // composition fractions held below. Reordering one list alone would mix up the classes.
        const std::vector<double> dia = {0.002, 0.010, 0.200, 0.030, 0.40}, sg = {2.60, 2.65, 2.65, 1.80, 1.60};
        std::vector<double> fall;
        // The fall velocity is calculated from a diameter in feet, hence the division by 304.8 mm
        // per foot: 0.002 mm becomes about 6.56e-6 ft.
        for (int i = 0; i < 5; ++i) fall.push_back(ParticleFallVelocity(sg[i], dia[i] / 304.8));
        // The five fractions add up to 1: 0.052 + 0.240 + 0.0655 + 0.360 + 0.2825. The check that
        // the bins leaving sum to the load needs them to stay complete.
        Hold(combo, "COMBO_NATIVE_PART_CLASS_MASS_FRAC", {0.052, 0.240, 0.0655, 0.360, 0.2825}, "U_FRACTION");
        Hold(combo, "COMBO_NATIVE_PART_CLASS_DIAMETER", dia, "U_MM");
        Hold(combo, "COMBO_NATIVE_PART_CLASS_FALL_VEL", fall, "U_FT_P_SEC");
        Hold(combo, "COMBO_NATIVE_PART_CLASS_SPECIFIC_GRAV", sg, nullptr);
        // Within each class the clay, silt and sand shares add up to 1, for example 0.3 + 0.5 +
        // 0.2 in the fourth. The organic matter share is given on top of that and is not part of
        // the sum.
        Hold(combo, "COMBO_NATIVE_PART_CLASS_CLAY_FRAC", {1, 0, 0, 0.3, 0.2}, "U_FRACTION");
        Hold(combo, "COMBO_NATIVE_PART_CLASS_SILT_FRAC", {0, 1, 0, 0.5, 0.5}, "U_FRACTION");
        Hold(combo, "COMBO_NATIVE_PART_CLASS_SAND_FRAC", {0, 0, 1, 0.2, 0.3}, "U_FRACTION");
        Hold(combo, "COMBO_NATIVE_PART_CLASS_OM_FRAC", {0, 0, 0, 0.02, 0.03}, "U_FRACTION");
        // A new combination starts without uphill links. Tests link it afterwards, because a link
        // takes the name of a combination that must already be open.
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
        // At least one row is kept even without links, so an empty list still has a row 0, which
        // is written further down.
        pointers->SetDimSize(std::max<int>(1, static_cast<int>(uphill.size())));
        for (size_t j = 0; j < uphill.size(); ++j) {
            pointers->SetStr(CSubObj::GetFilename(uphill[j]).c_str(), static_cast<int>(j), 0, kVariantInterval, nullptr);
            // A portion of 1 sends the whole load of the uphill combination down this link, so a
            // chain passes on exactly what left the combination above.
            portions->SetFloat(1, static_cast<int>(j), 0, kVariantInterval, "U_FRACTION");
        }
        if (uphill.empty()) pointers->SetStr("", 0, 0, kVariantInterval, nullptr);
        // Both changes are announced after pointers and portions are complete, so the two lists
        // are not seen out of step.
        AnnounceChange(pointers);
        AnnounceChange(portions);
    }
    // Reads without naming a unit. This suits fractions, checks against fixed marks and
    // comparisons of one output between two combinations, where both sides are read the same way.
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
        // The comparison with 0 is exact because the list holds a literal 0. On that day the
        // outputs must be exactly 0 as well, not merely small, and the ratio checks below would
        // have no load to work on.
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
        // With the defaults the 13.77 lb are spread over 150 ft2, which gives back the 2 t/ac that
        // was put in.
        EXPECT_NEAR(Values(top, "SIM_DAY_SED_DEL_PER_AREA", "U_TON_P_AC")[d],
                    load[d] / (spec.area * kLbPerFt2PerTonPerAcre), 1e-9) << d;
    }
    // The bins leaving hold the day's detachment.
    const std::vector<double> bins = Values(top, "SIM_DAY_SED_BIN_MASS", "U_POUND_P_FT");
    ASSERT_EQ(bins.size(), static_cast<size_t>(kDays * kBins));
    double sum = 0;
    // Days vary fastest in the bin array: day d of bin j is at d + j * kDays. This adds up day 0,
    // that is elements 0, 4, 8 and so on up to 80.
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
    // The links make a chain from top through middle to outlet. The outlet then has one source, so
    // its incoming load can be compared directly with what leaves the middle one.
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
        // The delivery ratio and the doubled production are checked just on days with erosivity,
        // since nothing moves on day 1. With equal rates the middle one reaches 4 + 4 = 8 lb/ft
        // against 4 at the top.
        if (kErosivity[d] > 0) {
            EXPECT_DOUBLE_EQ(Day(outlet, "SIM_DAY_SDR")[d], 1) << d;
            EXPECT_GT(lb(middle, "SIM_DAY_DESIGN_STORM_SED_LOAD_TOP")[d], 0) << d;
            // The middle one adds its own detachment to what arrives.
            EXPECT_NEAR(lb(middle, "SIM_DAY_TOTAL_POTENTIAL_PRODUCTION")[d],
                        2 * lb(top, "SIM_DAY_TOTAL_POTENTIAL_PRODUCTION")[d], 1e-6);
        }
    }
    // The total alone could match while the sorting changed, so the bins and two of their origin
    // shares are compared element by element, over all days and bins.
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
    // The distance factor uses these two lengths as 300 / (300 + 100) = 0.75, so h is 1 -
    // 0.75^1.5, about 0.35.
    channel.toBottom = 300;
    channel.toSlopeBottom = 100;
    // An impoundment that traps half of what settles.
    channel.channelType = "CELL_CHANNEL_TYPE_IMPOUNDMENT";
    channel.trapEfficiency = 50;
    CSubObj* ditch = Combo("ch-ditch", channel);
    ComboSpec flat = channel;
    flat.trapEfficiency = 0;
    // A drained area of 0 would be a division by zero in the outputs per area. The test expects 0
    // from them.
    flat.area = 0;
    flat.toBottom = 301;
    CSubObj* undrained = Combo("ch-undrained", flat);
    ASSERT_TRUE(top && ditch && undrained);
    Uphill(ditch, {top});
    Uphill(undrained, {top});
    catalog.Run();
    double k = 0, h = 0;
    // The function returns the factor and also fills k and h, which are checked against their
    // closed forms: k is about 0.0499. The returned c then enters the expected degradation below.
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
        // The part of the load that the channel keeps, 1 - sdr, lowers the degradation in
        // proportion to c. For instance sdr = 0.6 and c = 0.2 would leave 1 - 0.4 * 0.2 = 0.92 of
        // the uphill value. On day 1 the uphill value is 0, so the equation holds there too.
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
    // A mark that is not the no-value is written first. Finding kNoValueFloat afterwards then
    // shows that the run itself wrote it.
    for (const char* output : kOutputs) Param(cellCombo, output)->SetFloat(5, 0, 0, kVariantInterval, nullptr);
    // The first run may have asked messages of its own, so the count starts afresh for the run
    // under test.
    testenv::MessageCapture::asked.clear();
    catalog.Run();
    for (const char* output : kOutputs) {
        const std::vector<double> values = Day(cellCombo, output);
        // Without this check an output with no elements would pass, because the loop over its
        // values would compare nothing.
        ASSERT_FALSE(values.empty()) << output;
        for (double v : values) EXPECT_EQ(v, kNoValueFloat) << output;
    }
    // The number of requests has just a lower bound. That the message is shown once rests on the
    // option flag, which is checked for each captured request with this key.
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
    // The uphill combination now has 5 days against the 4 of the one below, so its daily values
    // cannot be matched day by day.
    AnnounceChange(Param(uphill, "COMBO_DAY_IN_SIM"));
    Uphill(combo, {uphill});
    // The mark must survive the run, unlike the not-ready case, where the outputs are overwritten
    // with the no-value. 0.25 is exact in binary, so the check can use plain equality.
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
    // Days 0 and 1 lie on the first soil and days 2 and 3 on the second, so the soil changes in
    // the middle of the run.
    for (int d = 0; d < kDays; ++d) soils->SetStr(d < 2 ? "soils\\first" : "soils\\second", d, 0, kVariantInterval, nullptr);
    AnnounceChange(soils);
    CAttr* current = Param(combo, "COMBO_CURRENT_SOIL_PTR");
    // Kept as a std::string copy, so a change to the parameter during the run cannot change the
    // value it is compared with.
    const std::string before = current->GetStr(0);
    catalog.Run();
    EXPECT_EQ(current->GetStr(0), before);
    // Shows that the run did calculate. A run that did nothing would also leave the soil pointer
    // as it was.
    EXPECT_GT(Values(combo, "SIM_DAY_DESIGN_STORM_SED_LOAD_BOTTOM", "U_POUND_P_FT")[0], 0);
}

TEST_F(ComboSoilMove, AnEditedInputGivesWhatAChainBuiltWithTheEditedValueGives) {
    ComboSpec spec;
    CSubObj* top = Combo("edit-top", spec);
    ComboSpec below = spec;
    below.toBottom = 100;
    below.widthInName = false;
    CSubObj* bottom = Combo("edit-bottom", below);
    ASSERT_TRUE(top && bottom);
    Uphill(bottom, {top});
    catalog.Run();
    // One day of the top's detachment and the bottom's width, edited through the edit road (a
    // key row in a combination's name is the combination itself, which no edit changes).
    EXPECT_EQ(Param(top, "COMBO_INITIAL_WIDTH")->DoCmdSetStr("5", 0, 0, kVariantOwn, "U_FOOT"), -1);
    // Index 2 is the third day, which matches the 7 in the fresh chain's list {2, 2, 7, 2}. An
    // accepted edit returns 1, while the refused one on a name item returns -1.
    ASSERT_EQ(Param(top, "SIM_DAY_DETACH")->DoCmdSetStr("7", 2, 0, kVariantOwn, "U_TON_P_AC"), 1);
    ASSERT_EQ(Param(bottom, "COMBO_INITIAL_WIDTH")->DoCmdSetStr("5", 0, 0, kVariantOwn, "U_FOOT"), 1);
    // The edit of the top has to reach the bottom as well, since the bottom's load includes what
    // arrives from above. The comparison therefore covers both combinations.
    catalog.Run();

    ComboSpec freshTop = spec;
    freshTop.detachDays = {2, 2, 7, 2};
    CSubObj* top2 = Combo("fresh-top", freshTop);
    ComboSpec freshBottom = below;
    freshBottom.width = 5;
    // The fresh bottom can carry its width of 5 in the name, because nothing edits it. The results
    // must not depend on which way the width was given.
    freshBottom.widthInName = true;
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
    // Day 2 has the raised detachment of 7 t/ac and day 0 the unchanged 2, so the load must be
    // larger even though day 0 has more erosivity. This confirms that the edit had an effect on
    // the result.
    EXPECT_GT(Values(bottom, "SIM_DAY_SED_LOAD_BOTTOM", "U_POUND_P_FT")[2],
              Values(bottom, "SIM_DAY_SED_LOAD_BOTTOM", "U_POUND_P_FT")[0]);
}

/// The slope outputs of the walk by segment and the combination outputs they match, in one unit.
struct Twin {
    const char* slopeOutput;
    const char* comboOutput;
    const char* unit;
};
// Each pair is compared for 3 segments on 4 days, 12 values, so the ten pairs give 120
// comparisons.
const Twin kTwins[] = {
    {"SEG_SIM_DAY_DESIGN_STORM_SED_LOAD", "SIM_DAY_DESIGN_STORM_SED_LOAD_BOTTOM", "U_POUND_P_FT"},
    {"SEG_SIM_DAY_DESIGN_STORM_SED_LOAD_TOP", "SIM_DAY_DESIGN_STORM_SED_LOAD_TOP", "U_POUND_P_FT"},
    {"SEG_SIM_DAY_DESIGN_STORM_NET_DEPOS", "SIM_DAY_DESIGN_STORM_NET_DEPOS", "U_POUND_P_FT"},
    {"SEG_SIM_DAY_SED_LOAD", "SIM_DAY_SED_LOAD_BOTTOM", "U_POUND_P_FT"},
    {"SEG_SIM_DAY_SDR", "SIM_DAY_SDR", "U_FRACTION"},
    {"SEG_SIM_DAY_ERODING_FRACTION", "SIM_DAY_ERODING_FRACTION", nullptr},
    {"SEG_SIM_DAY_TOTAL_POTENTIAL_PRODUCTION", "SIM_DAY_TOTAL_POTENTIAL_PRODUCTION", "U_POUND_P_FT"},
    {"SEG_SIM_DAY_DESIGN_STORM_SED_POTENTIAL", "SIM_DAY_DESIGN_STORM_SED_POTENTIAL", "U_POUND_P_FT"},
    {"SEG_SIM_DAY_DETACHMENT_RATE_NET", "SIM_DAY_DESIGN_STORM_DETACHMENT_RATE_NET", "U_LB_P_FT2"},
    {"SEG_SIM_DAY_SED_DEL", "SIM_DAY_SED_DEL_PER_AREA", "U_TON_P_AC"},
};

// A chain of three hillslope combinations 1 ft wide against the three-segment slope they make,
// walked by its segments (its network, whose sediment goes by bin): the same path solver on the
// same daily inputs. Where the two forms differ by design the inputs are set alike: the sorting
// switch (the combination's simulation control, the slope's own switch; both off here), the
// path length X (the combination's length to the slope bottom plus its length to its hillslope
// top), the combination's own detachment counted over its width (1 ft), and the outputs only one
// form has (the slope's soil loss and degradation, the combination's weighted deposition and the
// deposition length, which the walk by segments does not give) left out.
TEST_F(ComboSoilMove, ThreeCombinationsOneFootWideMoveWhatTheirThreeSegmentSlopeMovesBySegment) {
    // The lengths add up to 150 ft, with segment bottoms at 50, 110 and 150 ft. The chain below
    // uses the same bottoms, and its total of 150 is written there as a number.
    const std::vector<double> lengths = {50, 60, 40}, steep = {6, 2, 8};
    std::string steepData;
    for (double s : steep) steepData += std::to_string(s) + " ";
    CFileObj* slope = catalog.File(
        "profiles\\equivalent",
        ("<Obj><Type>SLOPE</Type><Science>20231213</Science>" + testenv::SlopeCore::Dimension("TOPO_LAYER", 3) +
         testenv::SlopeCore::Layers("TOPO_HORIZ", "TOPO_LAYER", lengths) +
         "<Flt><Name>TOPO_STEEP</Name><Dims>TOPO_LAYER</Dims><Data>" + steepData +
         "</Data><Unit>U_PERCENT_SLOPE</Unit></Flt><Lst><Name>SLOPE_APPROACH</Name><Data>'SLOPE_APPROACH_BY_SEGMENT'</Data></Lst></Obj>")
            .c_str());
    ASSERT_NE(slope, nullptr);
    for (const char* name : {"SEGMENT", "SEG_SIM_DAY_SED_LOAD", "NUM_SECTIONS"}) Param(slope, name);
    catalog.Run();
    ASSERT_EQ(testenv::HoldDayAxis(slope, kDays), kDays);
    // The daily inputs, by (day, segment): the middle segment's capacity is below what reaches it.
    using Input = std::function<double(int, int)>;
    // Discharge grows down the slope and by day: on day 2 the middle segment gets 0.01 * 2 * 1.2 =
    // 0.024.
    const Input discharge = [](int d, int s) { return 0.01 * (s + 1) * (1 + 0.1 * d); };
    // Deposition is forced in the middle segment. On day 0 its capacity is 0.2 at the top and 0.3
    // at the bottom, while the first segment's detachment rate is already 0.5; the other segments
    // have 100 and 200.
    const Input tcTop = [](int d, int s) { return s == 1 ? 0.2 + 0.05 * d : 100.0; };
    const Input tcBottom = [](int d, int s) { return s == 1 ? 0.3 + 0.05 * d : 200.0; };
    const Input rate = [](int d, int s) { return 0.5 + 0.1 * d + 0.2 * s; };
    const Input detach = [](int d, int s) { return 2.0 + 0.5 * d - 0.4 * s; };
    // One function serves both forms, so the slope and the chain cannot drift apart when an input
    // is changed.
    struct Series {
        const char* slopeInput;
        const char* comboInput;
        Input value;
        const char* unit;
    };
    // Some of these functions capture rate by reference, so the list must not outlive this test
    // body.
    const std::vector<Series> series = {
        {"SEG_SIM_DAY_EROSIVITY", "SIM_DAY_EROSIVITY_COMBO", [](int d, int) { return kErosivity[d]; }, nullptr},
        {"SEG_SIM_DAY_DESIGN_STORM_DISCHARGE", "SIM_DAY_DESIGN_STORM_DISCHARGE_BOTTOM", discharge, "U_FT3_P_FT_P_SEC"},
        {"SEG_SIM_DAY_DESIGN_STORM_RAINFALL_EXCESS", "SIM_DAY_DESIGN_STORM_RAINFALL_EXCESS",
         [](int d, int) { return 1e-4 * (1 + 0.1 * d); }, "U_FT_P_SEC"},
        {"SEG_SIM_DAY_DESIGN_STORM_DTCDX", "SIM_DAY_DESIGN_STORM_DTCDX", [](int, int) { return 10.0; }, "U_LB_P_FT2"},
        {"SEG_SIM_DAY_DESIGN_STORM_TRANSPORT_TOP", "SIM_DAY_DESIGN_STORM_TRANSPORT_TOP", tcTop, "U_POUND_P_FT"},
        {"SEG_SIM_DAY_DESIGN_STORM_TRANSPORT_BOTTOM", "SIM_DAY_DESIGN_STORM_TRANSPORT_BOTTOM", tcBottom, "U_POUND_P_FT"},
        {"SEG_SIM_DAY_DESIGN_STORM_TRANSPORT_UNIT_PLOT", "SIM_DAY_DESIGN_STORM_TRANSPORT_UNIT_PLOT",
         [](int, int) { return 100.0; }, "U_POUND_P_FT"},
        {"SEG_SIM_DAY_DESIGN_STORM_DETACHMENT_RATE_AVG", "SIM_DAY_DESIGN_STORM_DETACH_RATE_AVG", rate, "U_POUND_P_FT"},
        {"SEG_SIM_DAY_DESIGN_STORM_POINT_DETACH_RATE", "SIM_DAY_DESIGN_STORM_POINT_DETACH_RATE_BOTTOM",
         [&](int d, int s) { return 1.2 * rate(d, s); }, "U_POUND_P_FT"},
        {"SEG_SIM_DAY_UNIT_PLOT_DESIGN_STORM_DETACHMENT_RATE_AVG", "SIM_DAY_DESIGN_STORM_UNIT_PLOT_DETACHMENT_RATE_AVG", rate,
         "U_POUND_P_FT"},
        {"SEG_SIM_DAY_DESIGN_STORM_INTERRILL_RATE", "SIM_DAY_DESIGN_STORM_INTERRILL_RATE",
         [&](int d, int s) { return 0.2 * rate(d, s); }, "U_POUND_P_FT"},
        {"SEG_SIM_DAY_SLOPE_LENGTH_EXPON", "SIM_DAY_SLOPE_LENGTH_EXPON", [](int, int) { return 0.5; }, nullptr},
        {"SEG_SIM_DAY_TRANSPORT_FACTOR", "MAN_DAY_TRANSPORT_FACTOR", [](int, int) { return 1.0; }, nullptr},
        {"SEG_SIM_DAY_STRIP_ADD_WIDTH", "SIM_DAY_STRIP_ADD_WIDTH", [](int, int) { return 0.0; }, "U_FOOT"},
        {"SEG_SIM_DAY_DETACH", "SIM_DAY_DETACH", detach, "U_TON_P_AC"},
    };
    for (const Series& input : series) testenv::FillInput(slope, input.slopeInput, input.value, input.unit);
    // The flag comes from the same erosivity list, so the slope treats day 1 as the day without
    // erosivity, just as the chain does.
    testenv::FillInput(slope, "SECTION_SIM_DAY_HAVE_EROSIVITY", [](int d, int) { return kErosivity[d] > 0; });
    testenv::FillInput(slope, "SEG_SIM_DAY_MANNINGS_N", [](int, int) { return 0.05; });
    testenv::FillInput(slope, "SEG_SIM_DAY_WEDGE_DEPOS_MASS", [](int, int) { return 0.0; }, "U_POUND_P_FT");
    // Here the arguments are the segment and its input slot, not day and segment. Slot 0 names the
    // segment above, s - 1, and the other slots hold -1; for the first segment slot 0 becomes -1
    // too, meaning no input.
    testenv::FillInput(slope, "SEG_INPUT_SEG_NUM", [](int s, int j) { return j == 0 ? s - 1 : -1; });
    testenv::FillInput(slope, "SEG_INPUT_SEG_PORTION", [](int, int) { return 1.0; }, "U_FRACTION");
    Param(slope, "SLOPE_USE_NEW_SED_SORTING")->DoCmdSetStr("No", 0, 0, kVariantInterval, nullptr);
    for (const Twin& twin : kTwins) Param(slope, twin.slopeOutput);
    Param(slope, "SEG_SIM_DAY_PARTICLE_FRAC");
    catalog.Run();
    // These are conditions for a fair comparison: sediment must go by bin and in the same number
    // of bins as the combinations hold. The check on the delivery ratio then makes sure that the
    // deposition path is really exercised.
    ASSERT_EQ(Param(slope, "SLOPE_SEDIMENT_APPROACH")->GetStr(0), "SEDIMENT_APPROACH_BY_BIN");
    ASSERT_EQ(GetParamSize("SLOPE_NUM_SED_CLASSES", slope), kBins);
    ASSERT_LT(Param(slope, "SEG_SIM_DAY_SDR")->GetFloat(0, 1, kVariantInterval, "U_FRACTION"), 1) << "the middle deposits";

    // The chain: each combination the segment of its length, its bottom at the segment's bottom.
    std::vector<CSubObj*> chain;
    double bottom = 0;
    for (int s = 0; s < 3; ++s) {
        ComboSpec spec;
        spec.length = lengths[s];
        spec.width = 1;
        bottom += lengths[s];
        spec.toBottom = bottom;
        // The two lengths of each combination add up to 150: 50 + 100, 110 + 40 and 150 + 0. All
        // three thus see the same path length as the slope.
        spec.toSlopeBottom = 150 - bottom;
        spec.area = bottom * spec.width;
        CSubObj* combo = Combo("equivalent-" + std::to_string(s), spec);
        ASSERT_NE(combo, nullptr);
        const auto column = [&](const Input& value) {
            std::vector<double> values;
            for (int d = 0; d < kDays; ++d) values.push_back(value(d, s));
            return values;
        };
        // Replaces the constant series that Combo has just held, so this has to come after the
        // call to Combo.
        for (const Series& input : series) Hold(combo, input.comboInput, column(input.value), input.unit);
        Hold(combo, "SIM_DAY_STEEP", std::vector<double>(kDays, steep[s]), "U_PERCENT_SLOPE");
        // What enters a segment at its top is what left the one above at its bottom, and the first
        // segment receives nothing. On day 0 the middle one gets 0.01 at the top and 0.02 at the
        // bottom.
        Hold(combo, "SIM_DAY_DESIGN_STORM_DISCHARGE_TOP",
             column([&](int d, int e) { return e > 0 ? discharge(d, e - 1) : 0.0; }), "U_FT3_P_FT_P_SEC");
        // The segment's native classes, as its soil gives them.
        const int classes = GetParamSize("COMBO_NUM_PART_CLASSES", combo);
        // The class counts must agree before the values are copied by index; otherwise the chain
        // would take a different set of classes than the slope.
        ASSERT_EQ(GetParamInt("SLOPE_ADJ_NUM_PARTICLE_SIZE_CLASSES", slope, 0, 0, kVariantInterval, nullptr), classes);
        for (auto [native, twin, unit] :
             {std::tuple{"SED_NATIVE_MASS_FRAC", "COMBO_NATIVE_PART_CLASS_MASS_FRAC", "U_FRACTION"},
              std::tuple{"SED_NATIVE_DIAMETER", "COMBO_NATIVE_PART_CLASS_DIAMETER", "U_MM"},
              std::tuple{"SED_NATIVE_FALL_VEL", "COMBO_NATIVE_PART_CLASS_FALL_VEL", "U_FT_P_SEC"},
              std::tuple{"SED_NATIVE_PART_CLAY_FRAC", "COMBO_NATIVE_PART_CLASS_CLAY_FRAC", "U_FRACTION"},
              std::tuple{"SED_NATIVE_PART_SILT_FRAC", "COMBO_NATIVE_PART_CLASS_SILT_FRAC", "U_FRACTION"},
              std::tuple{"SED_NATIVE_PART_SAND_FRAC", "COMBO_NATIVE_PART_CLASS_SAND_FRAC", "U_FRACTION"},
              std::tuple{"SED_NATIVE_PART_OM_FRAC", "COMBO_NATIVE_PART_CLASS_OM_FRAC", "U_FRACTION"}}) {
            std::vector<double> values;
            for (int i = 0; i < classes; ++i) values.push_back(Param(slope, native)->GetFloat(i, s, kVariantInterval, unit));
            Hold(combo, twin, values, unit);
        }
        // The new combination is appended after this, so the last one in the chain is still its
        // uphill neighbour. In the other order it would be linked to itself.
        if (s > 0) Uphill(combo, {chain.back()});
        chain.push_back(combo);
    }
    catalog.Run();

    double largest = 0;
    for (const Twin& twin : kTwins)
        for (int s = 0; s < 3; ++s) {
            const std::vector<double> combo = Values(chain[s], twin.comboOutput, twin.unit);
            ASSERT_EQ(combo.size(), static_cast<size_t>(kDays)) << twin.comboOutput;
            for (int d = 0; d < kDays; ++d) {
                const double expected = Param(slope, twin.slopeOutput)->GetFloat(d, s, kVariantInterval, twin.unit);
                // The difference is relative for values above 1 and absolute below. An expected
                // 200 divides by 200, while an expected 0.3 or 0 divides by 1, so days without
                // load cause no division by zero.
                const double difference = std::fabs(combo[d] - expected) / std::max(1.0, std::fabs(expected));
                largest = std::max(largest, difference);
                EXPECT_LE(difference, 1e-9) << twin.comboOutput << " segment " << s << " day " << d << ": " << combo[d]
                                            << " by combination, " << expected << " by segment";
            }
        }
    // The bins leaving each combination make up the segment's class shares.
    for (int s = 0; s < 3; ++s) {
        const std::vector<double> mass = Values(chain[s], "SIM_DAY_SED_BIN_MASS", "U_POUND_P_FT");
        for (int d = 0; d < kDays; ++d) {
            double total = 0;
            for (int j = 0; j < kBins; ++j) total += mass[static_cast<size_t>(d) + static_cast<size_t>(j) * kDays];
            for (int j = 0; j < kBins; ++j) {
                // On a day without load the total is 0 and the share is set to 0 instead of
                // dividing; the slope's class fraction is expected to be 0 on such a day too.
                const double share = total > 0 ? mass[static_cast<size_t>(d) + static_cast<size_t>(j) * kDays] / total : 0;
                // The slope keeps segment and day in one row index, d + s * kDays, so the last day
                // of the third segment is row 3 + 2 * 4 = 11. The bin is the column.
                EXPECT_NEAR(share, Param(slope, "SEG_SIM_DAY_PARTICLE_FRAC")->GetFloat(d + s * kDays, j, kVariantInterval, "U_FRACTION"),
                            1e-9) << "segment " << s << " day " << d << " bin " << j;
            }
        }
    }
    // Two forms that both gave nothing but zeros would also agree, so a real load at the foot of
    // the chain is required.
    EXPECT_GT(Values(chain[2], "SIM_DAY_DESIGN_STORM_SED_LOAD_BOTTOM", "U_POUND_P_FT")[0], 0);
    // Goes into GoogleTest's result report, where it shows how close the agreement is even when
    // the test passes.
    RecordProperty("largest_relative_difference", std::to_string(largest));
}

}  // namespace

