// The daily soil movement along a profile through the engine, on segments whose hydraulics and
// detachment are stored inputs: the section walk's mass balance over two segments that deposit
// at the toe, the zeros of a day without storm (load top, potential and production included),
// the network of input segments against the section it describes, a segment whose inputs carry
// no load, the sediment bins by approach, and the rotational strip whose reference n is 0.
#include "science/erosion/soil_move.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cstdint>
#include <cmath>
#include <fstream>
#include <functional>
#include <string>
#include <vector>


#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "science/common/particles.h"
#include "tests/science/erosion/erosion_days.h"
#include "tests/science/slope/day_inputs.h"
#include "tests/support/message_capture.h"
#include "tests/support/test_env.h"

namespace {

using testenv::FillInput;
using testenv::SlopeCore;

// Outputs without a value are compared with this exactly, by EXPECT_EQ on whole vectors read
// without a unit, so that no conversion can scale the number.
constexpr double kNoValue = -1.0e8;
constexpr double kTonsPerAcre = 43560.0 / 2000.0;  // lb/ft2 to ton/ac
// The day axis is held this short so that the tests can loop over whole runs. It is also the
// stride of the flat indexes below: day d of segment s stands at d + s * kDays, so the stride
// holds only where a test leaves dayCount alone.
constexpr int kDays = 6;

// The expected values follow degradation + r * (load - degradation), with r = n / reference held
// to at most 1. For 5, 3, 0.05 and 0.1, r is 0.5 and the result 5 - 0.5 * 2 = 4; for n = 0.5 the
// ratio 5 is cut to 1, which gives the load, 3.
TEST(RotationalStripDegradation, TheReferenceNSharesTheWayFromTheDegradationToTheLoad) {
    struct Case {
        const char* what;
        double degradation, load, n, reference;
        // The two walks part where the degradation starts below the load: from 2 towards 3 the
        // segment walk goes up to 3, while the section walk stays at 2. From 5 down to 3 they
        // agree.
        bool segmentWalk;
        double expected;
    } cases[] = {
        {"no reference n: r = 1, the load", 5, 3, 0.05, 0, true, 3},
        {"a reference below FLT_MIN: the load", 5, 3, 0.05, 1e-39, true, 3},
        {"half the reference: half the way", 5, 3, 0.05, 0.1, true, 4},
        {"above the reference: at most the load", 5, 3, 0.5, 0.1, true, 3},
        {"the segment walk raises a degradation below the load", 2, 3, 0.05, 0, true, 3},
        {"the section walk never raises it", 2, 3, 0.05, 0, false, 2},
        {"the section walk lowers it as the segment walk does", 5, 3, 0.05, 0.1, false, 4},
    };
    // One loop over a table, with the case's text streamed into the failure, since the line number
    // would be the same for each row.
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(RotationalStripDegradation(c.degradation, c.load, c.n, c.reference, c.segmentWalk), c.expected)
            << c.what;
}

/// A profile of segments of the lengths (ft) and steepnesses (%) in one section, whose storms and
/// hydraulics are inputs, capacities far above the load unless a test lowers them; held at six
/// days with the day's detachment an input of 2 ton/ac on every segment, or on its own days with
/// the detachment computed.
struct SoilMove : ::testing::Test {
    // Owns the engine's side of the test; slope is a bare pointer obtained from it in Profile and
    // is not released here.
    SlopeCore catalog;
    CFileObj* slope = nullptr;
    // Set by Profile from the number of lengths, which is also the size of TOPO_LAYER.
    int segments = 0;
    // Read once, when Profile holds the day axis, so a test that wants another number of days sets
    // it before calling Profile.
    int dayCount = kDays;  ///< the days Profile holds
    // Capacities at the top and the bottom of a segment in lb/ft, by day and segment. Profile
    // writes them to the slope, so a test assigns its own functions first; a later assignment has
    // no effect until Capacities is called again.
    std::function<double(int, int)> tcTop = [](int, int) { return 100.0; };
    std::function<double(int, int)> tcBottom = [](int, int) { return 200.0; };

    // Builds the slope, runs the catalog once so that its dimensions exist, then writes the
    // inputs. It does not run again afterwards: the caller first adds its own changes and then
    // calls catalog.Run(). Its ASSERTs return from this method alone, which is why the tests wrap
    // the call in ASSERT_NO_FATAL_FAILURE.
    void Profile(const std::vector<double>& lengths, const std::vector<double>& steep, bool holdDays = true) {
        ASSERT_TRUE(catalog.Started());
        segments = static_cast<int>(lengths.size());
        std::string data;
        // One steepness per layer, parted by blanks, in the order of the lengths; std::to_string
        // writes six decimals, so 6 becomes "6.000000".
        for (double s : steep) data += std::to_string(s) + " ";
        slope = catalog.Slope("move", 20231213,
                              SlopeCore::Dimension("TOPO_LAYER", segments) +
                                  SlopeCore::Layers("TOPO_HORIZ", "TOPO_LAYER", lengths) +
                                  "<Flt><Name>TOPO_STEEP</Name><Dims>TOPO_LAYER</Dims><Data>" + data +
                                  "</Data><Unit>U_PERCENT_SLOPE</Unit></Flt>");
        ASSERT_NE(slope, nullptr);
        for (const char* name : {"SEGMENT", "SEG_SIM_DAY_SED_LOAD", "SEG_SIM_DAY_SOIL_LOSS", "NUM_SECTIONS"})
            SlopeCore::Param(slope, name);
        catalog.Run();
        // Confirms one segment per layer, in the given order and with unaltered lengths. The tests
        // rest on this when they take the segment index s as an index into their own lengths.
        ASSERT_EQ(SlopeCore::Values(slope, "SEG_HORIZ"), lengths);
        // Comes before the daily inputs are written, because those are filled over the day axis as
        // it then stands.
        if (holdDays) testenv::HoldDayAxis(slope, dayCount);
        // With a single section, the second index of a section input is 0 throughout, and one walk
        // passes through the whole profile.
        ASSERT_EQ(GetParamSize("NUM_SECTIONS", slope), 1);
        // A test on its own days leaves here with no daily input written: it fills the
        // detachment's inputs itself and calls Hydraulics later.
        if (!holdDays) return;
        Fill("SEG_SIM_DAY_EROSIVITY", [](int, int) { return 1.0; });
        // A detachment of 2 ton/ac on a segment of 75 ft is 2 / 21.78 * 75 = 6.887 lb/ft, the load
        // that leaves it if nothing settles.
        Fill("SEG_SIM_DAY_DETACH", [](int, int) { return 2.0; }, "U_TON_P_AC");
        Hydraulics();
    }
    /// The storms and hydraulics of every day, which only the soil movement reads.
    void Hydraulics() {
        // The second argument is the section here, not the segment. A dry day in the tests below
        // is made with this flag, in most cases together with SEG_SIM_DAY_EROSIVITY.
        Fill("SECTION_SIM_DAY_HAVE_EROSIVITY", [](int, int) { return 1; });
        // The discharge grows down the slope, 0.01 on the first segment and 0.02 on the second, so
        // neighbouring segments do not share the same flow.
        Fill("SEG_SIM_DAY_DESIGN_STORM_DISCHARGE", [](int, int s) { return 0.01 * (s + 1); }, "U_FT3_P_FT_P_SEC");
        Fill("SEG_SIM_DAY_DESIGN_STORM_RAINFALL_EXCESS", [](int, int) { return 1e-4; }, "U_RATE_FT_P_SEC");
        Fill("SEG_SIM_DAY_DESIGN_STORM_DTCDX", [](int, int) { return 10.0; }, "U_LB_P_FT2");
        // Called from here so that the functions a test has put into tcTop and tcBottom go in with
        // the other hydraulics.
        Capacities();
        Fill("SEG_SIM_DAY_DESIGN_STORM_TRANSPORT_UNIT_PLOT", [](int, int) { return 100.0; }, "U_POUND_P_FT");
        Fill("SEG_SIM_DAY_DESIGN_STORM_DETACHMENT_RATE_AVG", [](int, int) { return 0.5; }, "U_POUND_P_FT");
        Fill("SEG_SIM_DAY_DESIGN_STORM_POINT_DETACH_RATE", [](int, int) { return 0.6; }, "U_POUND_P_FT");
        Fill("SEG_SIM_DAY_UNIT_PLOT_DESIGN_STORM_DETACHMENT_RATE_AVG", [](int, int) { return 0.5; },
             "U_POUND_P_FT");
        Fill("SEG_SIM_DAY_DESIGN_STORM_INTERRILL_RATE", [](int, int) { return 0.1; }, "U_POUND_P_FT");
        Fill("SEG_SIM_DAY_SLOPE_LENGTH_EXPON", [](int, int) { return 0.5; });
        Fill("SEG_SIM_DAY_TRANSPORT_FACTOR", [](int, int) { return 1.0; });
        Fill("SEG_SIM_DAY_MANNINGS_N", [](int, int) { return 0.05; });
        Fill("SEG_SIM_DAY_STRIP_ADD_WIDTH", [](int, int) { return 0.0; }, "U_FOOT");
        Fill("SEG_SIM_DAY_WEDGE_DEPOS_MASS", [](int, int) { return 0.0; }, "U_POUND_P_FT");
    }
    // Writes both ends of the segments together, so the top and bottom capacities on the slope
    // come from the same pair of functions.
    void Capacities() {
        Fill("SEG_SIM_DAY_DESIGN_STORM_TRANSPORT_TOP", tcTop, "U_POUND_P_FT");
        Fill("SEG_SIM_DAY_DESIGN_STORM_TRANSPORT_BOTTOM", tcBottom, "U_POUND_P_FT");
    }
    // The two arguments of value are the attribute's own indexes: day and segment for the daily
    // inputs, but segment and slot for SEG_INPUT_SEG_NUM, and class and segment for
    // SED_NATIVE_FALL_VEL. The unit names what the returned numbers are in; null leaves it
    // unnamed.
    void Fill(const char* name, const std::function<double(int, int)>& value, const char* unit = nullptr) {
        FillInput(slope, name, value, unit);
    }
    // Sets a choice by its name and expects the command to report 1. The new choice shows in the
    // outputs after the next catalog.Run(). A failed ASSERT ends this helper but not the calling
    // test, unless the call is wrapped as it is for Network.
    void Choose(const char* name, const char* choice) {
        ASSERT_EQ(SlopeCore::Param(slope, name)->DoCmdSetStr(choice, 0, 0, kVariantInterval, nullptr), 1) << choice;
    }
    /// The flat toe of a two-segment profile: little detachment and a capacity below the load
    /// that the upper segment sends it.
    void Toe() {
        // Call this after Profile, which writes the same two inputs uniformly and would overwrite
        // these. It lowers the detachment alone; the low capacity of the toe comes from tcTop and
        // tcBottom, set before Profile. The index test suits two segments: anything below the
        // first counts as toe.
        Fill("SEG_SIM_DAY_DESIGN_STORM_DETACHMENT_RATE_AVG", [](int, int s) { return s == 0 ? 0.5 : 0.02; },
             "U_POUND_P_FT");
        Fill("SEG_SIM_DAY_DETACH", [](int, int s) { return s == 0 ? 2.0 : 0.2; }, "U_TON_P_AC");
    }
    /// The input segments of a chain: each segment fed wholly by the one above.
    void Network() {
        // Switches from the section walk to the walk by segment, which takes the order of flow
        // from the two inputs that follow instead of from the section.
        Choose("SLOPE_APPROACH", "SLOPE_APPROACH_BY_SEGMENT");
        // Slot 0 names the segment above and -1 means no input. On three segments slot 0 holds -1,
        // 0 and 1, so the first segment receives nothing, and the further slots stay at -1.
        Fill("SEG_INPUT_SEG_NUM", [](int s, int j) { return j == 0 ? s - 1 : -1; });
        // The portion is 1 in each slot, also beside a -1, where there is no segment to take it
        // from.
        Fill("SEG_INPUT_SEG_PORTION", [](int, int) { return 1.0; }, "U_FRACTION");
    }
    // Reads by day and segment; All below reads the same attributes by flat position.
    double At(const char* name, int d, int s, const char* unit = nullptr) {
        return SlopeCore::Param(slope, name)->GetFloat(d, s, kVariantInterval, unit);
    }
    // Returns the values in flat order: the days of segment 0, then those of segment 1, and so on.
    // With six days, element 7 is day 1 of segment 1. The count is taken from the attribute, so
    // outputs with a further dimension are read whole as well.
    std::vector<double> All(const char* name, const char* unit = nullptr) {
        CAttr* attr = SlopeCore::Param(slope, name);
        std::vector<double> values;
        for (int i = 0; i < attr->GetCount(); ++i) values.push_back(attr->GetFloat(i, 0, kVariantInterval, unit));
        return values;
    }
};

/// The day-by-segment outputs that a day without storm sets to 0.
constexpr const char* kDayOutputs[] = {
    "SEG_SIM_DAY_ERODING_FRACTION",           "SEG_SIM_DAY_DETACHMENT_RATE_NET",
    "SEG_SIM_DAY_DESIGN_STORM_SED_LOAD",      "SEG_SIM_DAY_SDR",
    "SEG_SIM_DAY_SED_LOAD",                   "SEG_SIM_DAY_SED_DEL",
    "SEG_SIM_DAY_SOIL_LOSS",                  "SEG_SIM_DAY_DEGRAD_LOAD",
    "SEG_SIM_DAY_DEGRAD",                     "SEG_SIM_DAY_DESIGN_STORM_SED_LOAD_TOP",
    "SEG_SIM_DAY_DESIGN_STORM_SED_POTENTIAL", "SEG_SIM_DAY_TOTAL_POTENTIAL_PRODUCTION",
    "SEG_SIM_DAY_DEPOS_LENGTH_IN_SEG",        "SEG_SIM_DAY_DESIGN_STORM_NET_DEPOS",
};

// Checks the balance from both sides: the load at the foot of the slope, and the sum of the
// segments' soil losses, in which the toe's gain counts as negative.
TEST_F(SoilMove, TheToeDepositsAndTheSoilLossesAddUpToTheLoadLeavingTheSlope) {
    // The toe's capacity falls to 0.2 lb/ft at its top and 0.3 at its bottom, while the upper
    // segment keeps far more than it needs, so the deposit forms on the toe alone.
    tcTop = [](int, int s) { return s == 0 ? 100.0 : 0.2; };
    tcBottom = [](int, int s) { return s == 0 ? 200.0 : 0.3; };
    ASSERT_NO_FATAL_FAILURE(Profile({75, 75}, {6, 1}));
    Toe();
    catalog.Run();
    // 2 / 21.78 * 75 = 6.887 lb/ft. The upper segment's capacity does not limit it, so this is
    // both what it detaches and what it passes on.
    const double upper = 2.0 / kTonsPerAcre * 75;  // lb/ft detached on the upper segment
    for (int d = 0; d < kDays; ++d) {
        EXPECT_NEAR(At("SEG_SIM_DAY_SED_LOAD", d, 0, "U_POUND_P_FT"), upper, 1e-12) << "all of it moves";
        EXPECT_NEAR(At("SEG_SIM_DAY_SOIL_LOSS", d, 0, "U_TON_P_AC"), 2.0, 1e-12);
        // The load is continuous across the boundary: what leaves the upper segment's bottom
        // enters the toe's top, with nothing gained or lost between them.
        EXPECT_NEAR(At("SEG_SIM_DAY_DESIGN_STORM_SED_LOAD_TOP", d, 1, "U_POUND_P_FT"),
                    At("SEG_SIM_DAY_DESIGN_STORM_SED_LOAD", d, 0, "U_POUND_P_FT"), 1e-12);
        // Strictly between 0 and 1 means that part of the sediment passes and part stays. A ratio
        // of exactly 1 would make the deposit checks below pointless, and 0 would leave no load
        // for the relative tolerance further down.
        const double sdr = At("SEG_SIM_DAY_SDR", d, 1);
        EXPECT_GT(sdr, 0);
        EXPECT_LT(sdr, 1) << "the toe deposits";
        EXPECT_GT(At("SEG_SIM_DAY_DESIGN_STORM_NET_DEPOS", d, 1, "U_POUND_P_FT"), 0);
        EXPECT_LT(At("SEG_SIM_DAY_SOIL_LOSS", d, 1, "U_TON_P_AC"), 0) << "the toe gains soil";
        const double bottom = At("SEG_SIM_DAY_SED_LOAD", d, 1, "U_POUND_P_FT");
        double balance = 0;
        // Each soil loss in ton/ac is brought back to lb/ft over the segment's 75 ft. The upper
        // segment adds 2 * 75 / 21.78 = 6.887, and the toe's negative loss takes off what it
        // keeps.
        for (int s = 0; s < 2; ++s) balance += At("SEG_SIM_DAY_SOIL_LOSS", d, s, "U_TON_P_AC") * 75 / kTonsPerAcre;
        EXPECT_NEAR(balance, bottom, 1e-9 * bottom) << d;
        // The delivery is spread over the 150 ft from the top of the slope, not over the toe's own
        // 75 ft: 1 lb/ft leaving would read as 1 / 150 * 21.78 = 0.1452 ton/ac.
        EXPECT_NEAR(At("SEG_SIM_DAY_SED_DEL", d, 1, "U_TON_P_AC"), bottom / 150 * kTonsPerAcre, 1e-12);
        // The potential production is a running sum down the slope: the value of the segment above
        // plus the net rate per ft2 times this segment's length. Deposition does not reduce it
        // here.
        EXPECT_NEAR(At("SEG_SIM_DAY_TOTAL_POTENTIAL_PRODUCTION", d, 1, "U_POUND_P_FT"),
                    At("SEG_SIM_DAY_TOTAL_POTENTIAL_PRODUCTION", d, 0, "U_POUND_P_FT") +
                        At("SEG_SIM_DAY_DETACHMENT_RATE_NET", d, 1, "U_LB_P_FT2") * 75,
                    1e-12);
        // Without the deposit the bound would be met: 6.887 from above and 0.2 / 21.78 * 75 =
        // 0.689 of the toe's own make 7.576 lb/ft.
        EXPECT_LT(At("SEG_SIM_DAY_DEGRAD_LOAD", d, 1, "U_POUND_P_FT"), upper + 0.2 / kTonsPerAcre * 75)
            << "the deposit weighs against the degradation";
    }
    // The size composition leaving each segment is whole.
    CAttr* fraction = SlopeCore::Param(slope, "SEG_SIM_DAY_PARTICLE_FRAC");
    // This attribute folds day and segment into its first dimension, twelve rows for six days and
    // two segments, and has the size classes as its second.
    const int flats = fraction->Dims().GetSize(0), slots = fraction->Dims().GetSize(1);
    ASSERT_EQ(flats, kDays * 2);
    for (int f = 0; f < flats; ++f) {
        double sum = 0;
        for (int j = 0; j < slots; ++j) sum += fraction->GetFloat(f, j, kVariantInterval, nullptr);
        // The fractions must add up to 1 on the depositing toe too, where the settling changes the
        // mix of sizes, and not just on the eroding segment.
        EXPECT_NEAR(sum, 1, 1e-9) << f;
    }
}

// The stormy run comes first so that the outputs hold something else than 0. A walk that merely
// skipped the dry day would leave those old values standing and fail here.
TEST_F(SoilMove, ADayWithoutStormIsZeroEverywhereAfterAStormyRun) {
    tcTop = [](int, int s) { return s == 0 ? 100.0 : 0.2; };
    tcBottom = [](int, int s) { return s == 0 ? 200.0 : 0.3; };
    ASSERT_NO_FATAL_FAILURE(Profile({75, 75}, {6, 1}));
    Toe();
    catalog.Run();
    for (const char* name : kDayOutputs) {
        if (std::string(name) == "SEG_SIM_DAY_DEPOS_LENGTH_IN_SEG") continue;
        // Makes sure that the zeros found later are written by the dry day; an output that was 0
        // from the start would prove nothing.
        EXPECT_NE(At(name, 0, 1), 0) << name << " before the dry day";
    }
    EXPECT_NE(At("SEG_SIM_DAY_DEPOS_LENGTH_IN_SEG", 0, 1), 0);
    // Day 0 is made dry in both places: the section's flag and the segments' erosivity. The other
    // days keep their storm.
    Fill("SECTION_SIM_DAY_HAVE_EROSIVITY", [](int d, int) { return d == 0 ? 0 : 1; });
    Fill("SEG_SIM_DAY_EROSIVITY", [](int d, int) { return d == 0 ? 0.0 : 1.0; });
    catalog.Run();
    for (const char* name : kDayOutputs)
        for (int s = 0; s < 2; ++s) {
            EXPECT_EQ(At(name, 0, s), 0) << name << " at segment " << s;
            // Guards against clearing too much: day 1 has the same inputs as before and must keep
            // its load.
            EXPECT_NE(At("SEG_SIM_DAY_SED_LOAD", 1, s), 0) << "the stormy day stays";
        }
    CAttr* fraction = SlopeCore::Param(slope, "SEG_SIM_DAY_PARTICLE_FRAC");
    // Row 0 is day 0 of the upper segment; its fractions are 0 and do not add up to 1, as there is
    // no sediment to divide.
    for (int j = 0; j < fraction->Dims().GetSize(1); ++j) EXPECT_EQ(fraction->GetFloat(0, j, kVariantInterval, nullptr), 0);

    // The segment walk too: a dry segment passes 0 to the next, which starts afresh.
    ASSERT_NO_FATAL_FAILURE(Network());
    // Day 0 is dry on both segments, and on day 1 the upper one alone. The section's flag still
    // says that day 1 has a storm, so here it is the segment's own erosivity that makes it dry.
    Fill("SEG_SIM_DAY_EROSIVITY", [](int d, int s) { return d == 0 || (d == 1 && s == 0) ? 0.0 : 1.0; });
    catalog.Run();
    for (const char* name : kDayOutputs) EXPECT_EQ(At(name, 0, 0), 0) << name << " by segment";
    EXPECT_EQ(At("SEG_SIM_DAY_SED_LOAD_CRUDE", 1, 0), 0);
    EXPECT_EQ(At("SEG_SIM_DAY_DESIGN_STORM_SED_LOAD_TOP", 1, 1), 0) << "nothing enters";
    // 0.2 / 21.78 * 75 = 0.689 lb/ft. The same toe deposits on the days when the upper segment
    // feeds it; with nothing coming in it loses its whole detachment.
    EXPECT_NEAR(At("SEG_SIM_DAY_SED_LOAD", 1, 1, "U_POUND_P_FT"), 0.2 / kTonsPerAcre * 75, 1e-12)
        << "its own detachment alone, all of it transported";
    EXPECT_NEAR(At("SEG_SIM_DAY_SOIL_LOSS", 1, 1, "U_TON_P_AC"), 0.2, 1e-12);
}

// Covers the outputs that have one value per size class, where clearing a dry day means clearing a
// row of slots instead of a single number.
TEST_F(SoilMove, ADayWithoutStormLeavesEveryBinSlotZero) {
    ASSERT_NO_FATAL_FAILURE(Profile({75, 75}, {6, 1}));
    Choose("SLOPE_SEDIMENT_APPROACH_CHOICE", "SLOPE_SEDIMENT_APPROACH_CHOICE_BY_BIN");
    // A run with storms on all six days fills the slots first, so the zeros on the even days must
    // replace real values.
    catalog.Run();
    // Even days are dry and odd days stormy, which puts a wet day directly before and after a dry
    // one; values carried over from the neighbour would show.
    Fill("SECTION_SIM_DAY_HAVE_EROSIVITY", [](int d, int) { return d % 2; });
    Fill("SEG_SIM_DAY_EROSIVITY", [](int d, int) { return d % 2 * 1.0; });
    catalog.Run();
    // The test sets the choice, and the engine derives the approach from it during the run; this
    // confirms that the bins are really in use.
    ASSERT_EQ(GetParamStr("SLOPE_SEDIMENT_APPROACH", slope, 0), "SEDIMENT_APPROACH_BY_BIN");
    CAttr* fraction = SlopeCore::Param(slope, "SEG_SIM_DAY_PARTICLE_FRAC");
    const int slots = fraction->Dims().GetSize(1);
    // Requires more than five slots, so that the loops below cover the longer row of the bins.
    ASSERT_GT(slots, 5);
    for (const char* name : {"SEG_SIM_DAY_PARTICLE_FRAC", "SEG_SIM_DAY_SED_CLASS_CLAY_FRAC", "SEG_SIM_DAY_SED_CLASS_SILT_FRAC",
                             "SEG_SIM_DAY_SED_CLASS_SAND_FRAC", "SEG_SIM_DAY_SED_CLASS_OM_FRAC",
                             "SEG_SIM_DAY_SED_CLASS_FALL_VEL"}) {
        CAttr* output = SlopeCore::Param(slope, name);
        for (int s = 0; s < 2; ++s)
            for (int d = 0; d < 4; ++d) {
                double sum = 0;
                for (int j = 0; j < slots; ++j) {
                    // The row is day plus segment times kDays: day 2 of the second segment is row
                    // 8.
                    const double value = output->GetFloat(d + s * kDays, j, kVariantInterval, nullptr);
                    if (d % 2 == 0) {
                        EXPECT_EQ(value, 0) << name << " on dry day " << d << " at " << s << ", slot " << j;
                    }
                    sum += value;
                }
                if (d % 2 == 1) {
                    // A stormy day must hold something in at least one slot. Without this the test
                    // would pass on outputs that are never filled.
                    EXPECT_GT(sum, 0) << name << " on stormy day " << d << " at " << s;
                }
            }
    }
    // The classes added on a segment and day: a dry day's column holds 0 in every row.
    for (const char* name : {"SEG_SIM_DAY_SIZE_CLASS_DETACH_MASS", "SEG_SIM_DAY_SIZE_CLASS_DETACH_FALL_VEL",
                             "SEG_SIM_DAY_SIZE_CLASS_DETACH_DIA"}) {
        CAttr* output = SlopeCore::Param(slope, name);
        // The first dimension again folds day and segment, so the rows 0 to 3 read below are the
        // first four days of the upper segment.
        ASSERT_EQ(output->Dims().GetSize(0), 2 * kDays) << name;
        for (int d = 0; d < 4; ++d) {
            double sum = 0;
            for (int i = 0; i < output->Dims().GetSize(1); ++i) {
                const double value = output->GetFloat(d, i, kVariantInterval, nullptr);
                if (d % 2 == 0) {
                    EXPECT_EQ(value, 0) << name << " on dry day " << d << ", class " << i;
                }
                sum += value;
            }
            if (d % 2 == 1) {
                EXPECT_GT(sum, 0) << name << " on stormy day " << d;
            }
        }
    }
}

// Follows a text output: the loads at the steps along a deposit, joined by "; ". An empty text
// stands for a segment that has none.
TEST_F(SoilMove, TheLoadsAlongTheToesDepositStandAtItsDayAndADryDayClearsThem) {
    tcTop = [](int, int s) { return s == 0 ? 100.0 : 0.2; };
    tcBottom = [](int, int s) { return s == 0 ? 200.0 : 0.3; };
    ASSERT_NO_FATAL_FAILURE(Profile({75, 75}, {6, 1}));
    Toe();
    // The steps are stored when this switch of the model's coefficients says so. It is reached
    // from the slope through the two object pointers named in the path.
    CAttr* store = slope->GetAttr("#RD:SLOPE_COEFF_OBJ_PTR:#RD:COEFF_EROVAN_MODEL_PTR:ERV_COEFF_STORE_SUB_SEG_SED_VALUES",
                                  GA_CREATE | GA_BOUND);
    ASSERT_NE(store, nullptr);
    ASSERT_EQ(store->SetStr("Yes", 0, 0, kVariantInterval, nullptr), 1);
    // SetStr writes the value directly, so the change is announced separately before the run that
    // has to see it.
    AnnounceChange(store);
    catalog.Run();
    CAttr* texts = SlopeCore::Param(slope, "SEG_SIM_DAY_SUB_SEG_SED_VALS");
    // GetStr takes one flat index here, which FlatIndex works out from the day and the segment.
    auto text = [&](int d, int s) { return texts->GetStr(texts->FlatIndex(d, s)); };
    for (int d = 0; d < kDays; ++d) {
        EXPECT_EQ(text(d, 0), "") << "the upper segment carries all it detaches";
        EXPECT_NE(text(d, 1).find("; "), std::string::npos) << "the toe's step loads on day " << d;
    }
    // The flag alone is changed, and the segments' erosivity stays at 1: in the section walk the
    // section's flag is enough to make the day dry.
    Fill("SECTION_SIM_DAY_HAVE_EROSIVITY", [](int d, int) { return d == 2 ? 0 : 1; });
    catalog.Run();
    EXPECT_EQ(text(2, 1), "") << "a dry day";
    // The inputs are the same on each stormy day, so day 3 must give the text of day 1, and the
    // dry day 2 between them must leave no trace in it.
    EXPECT_EQ(text(3, 1), text(1, 1)) << "the days around it stay";
}

// Two ways of describing one slope: a section of three segments in a row, and a network in which
// each segment is fed by the one above. The walks must agree on loads, losses, size fractions and
// the make-up of the bins.
TEST_F(SoilMove, TheNetworkOfAChainMovesWhatTheSectionMoves) {
    // The middle segment has the low capacity, so the comparison covers erosion, deposition, and
    // erosion again from a load whose sizes the deposit has sorted.
    tcTop = [](int, int s) { return s == 1 ? 0.2 : 100.0; };
    tcBottom = [](int, int s) { return s == 1 ? 0.3 : 200.0; };
    ASSERT_NO_FATAL_FAILURE(Profile({50, 60, 40}, {6, 2, 8}));
    Choose("SLOPE_SEDIMENT_APPROACH_CHOICE", "SLOPE_SEDIMENT_APPROACH_CHOICE_BY_BIN");  // as the network has it
    catalog.Run();
    const char* compared[] = {"SEG_SIM_DAY_SED_LOAD", "SEG_SIM_DAY_DESIGN_STORM_SED_LOAD", "SEG_SIM_DAY_SOIL_LOSS",
                              "SEG_SIM_DAY_DEGRAD_LOAD", "SEG_SIM_DAY_SDR", "SEG_SIM_DAY_ERODING_FRACTION",
                              "SEG_SIM_DAY_TOTAL_POTENTIAL_PRODUCTION", "SEG_SIM_DAY_PARTICLE_FRAC",
                              "SEG_SIM_DAY_SED_CLASS_CLAY_FRAC", "SEG_SIM_DAY_SED_CLASS_OM_FRAC"};
    // The section's results are copied before the switch, because the network's run writes to the
    // same attributes.
    std::vector<std::vector<double>> section;
    for (const char* name : compared) section.push_back(All(name));
    // Element 0 is the load and element 4 the delivery ratio, by their places in compared; keep
    // those places if the list grows. The index kDays + 1 is day 1 of the middle segment.
    ASSERT_GT(section[0][kDays + 1], 0);
    ASSERT_LT(section[4][kDays + 1], 1) << "the middle segment deposits";
    ASSERT_NO_FATAL_FAILURE(Network());
    catalog.Run();
    // A tolerance is allowed, since the two walks may add up in a different order and need not
    // agree to the last bit.
    for (size_t k = 0; k < std::size(compared); ++k)
        testenv::ExpectNear(All(compared[k]), section[k], compared[k], 1e-9);
}

/// Every output of the soil movement.
constexpr const char* kAllOutputs[] = {
    "SEG_SIM_DAY_ERODING_FRACTION",
    "SEG_SIM_DAY_DETACHMENT_RATE_NET",
    "SEG_SIM_DAY_DESIGN_STORM_SED_LOAD",
    "SEG_SIM_DAY_SDR",
    "SEG_SIM_DAY_SED_LOAD",
    "SEG_SIM_DAY_SED_LOAD_CRUDE",
    "SEG_SIM_DAY_SED_DEL",
    "SEG_SIM_DAY_SOIL_LOSS",
    "SEG_SIM_DAY_DEGRAD_LOAD",
    "SEG_SIM_DAY_DEGRAD",
    "SEG_SIM_DAY_DESIGN_STORM_SED_LOAD_TOP",
    "SEG_SIM_DAY_DESIGN_STORM_SED_POTENTIAL",
    "SEG_SIM_DAY_TOTAL_POTENTIAL_PRODUCTION",
    "SEG_SIM_DAY_DEPOS_LENGTH_IN_SEG",
    "SEG_SIM_DAY_DESIGN_STORM_NET_DEPOS",
    "SEG_SIM_DAY_SED_SA_DIA",
    "SEG_SIM_DAY_SED_LA_DIA",
    "SEG_SIM_DAY_PARTICLE_FRAC",
    "SEG_SIM_DAY_SED_CLASS_CLAY_FRAC",
    "SEG_SIM_DAY_SED_CLASS_SILT_FRAC",
    "SEG_SIM_DAY_SED_CLASS_SAND_FRAC",
    "SEG_SIM_DAY_SED_CLASS_OM_FRAC",
    "SEG_SIM_DAY_SED_CLASS_FALL_VEL",
    "SEG_SIM_DAY_SIZE_CLASS_DETACH_MASS",
    "SEG_SIM_DAY_SIZE_CLASS_DETACH_FALL_VEL",
    "SEG_SIM_DAY_SIZE_CLASS_DETACH_DIA",
};

/// An edit of one segment's daily input on a profile whose lower half deposits: the run after it
/// computes that segment and those below from the state the walk had above them (the suite's
/// check compares it with a full run); the segments above keep their results.
struct EditCase {
    // Becomes the last part of the test's name, so it must be letters and digits without blanks.
    const char* what;
    // The input to scale. The test knows the base values of two inputs, the top capacity and the
    // average detachment rate; a case with another name would be filled from the detachment rate,
    // so a new input needs its own base there.
    const char* input;
    const char* unit;
    // Counted from 0 at the top; 0 and 1 erode, 2 and 3 deposit.
    int segment;
    // Runs the case with the sediment bins, whose state passed from segment to segment is larger.
    bool bins;
};
// Joins the fixture's helpers with the parameter that TEST_P reads through GetParam.
struct SoilMoveEdits : SoilMove, ::testing::WithParamInterface<EditCase> {};

// Runs once, scales the input of one segment by 1.5, runs again, and compares the loads before and
// after, exactly above the edit and for a difference at it.
TEST_P(SoilMoveEdits, TheSegmentsFromTheEditedOneDownGetWhatTheWholeRunGives) {
    const EditCase& edit = GetParam();
    // The first two segments carry what they detach, the last two cannot. An edit can thus fall
    // above the deposit, at its start or within it.
    tcTop = [](int, int s) { return s < 2 ? 100.0 : 0.2; };
    tcBottom = [](int, int s) { return s < 2 ? 200.0 : 0.3; };
    ASSERT_NO_FATAL_FAILURE(Profile({40, 35, 40, 35}, {6, 6, 1, 1}));
    if (edit.bins) Choose("SLOPE_SEDIMENT_APPROACH", "SEDIMENT_APPROACH_BY_BIN");
    // The rate rises with the day, from 0.5 on day 0 to 0.5 * 1.5 = 0.75 on day 5, so a walk
    // resumed from the state of a wrong day would give other loads.
    const std::function<double(int, int)> rate = [](int d, int s) { return (s < 2 ? 0.5 : 0.02) * (1 + 0.1 * d); };
    Fill("SEG_SIM_DAY_DESIGN_STORM_DETACHMENT_RATE_AVG", rate, "U_POUND_P_FT");
    Fill("SEG_SIM_DAY_DETACH", [](int, int s) { return s < 2 ? 2.0 : 0.2; }, "U_TON_P_AC");
    catalog.Run();
    const std::vector<double> before = All("SEG_SIM_DAY_DESIGN_STORM_SED_LOAD", "U_POUND_P_FT");
    // The edit must scale the values that the first run had. Starting from another function would
    // change the other segments too, and the equality above the edit would fail.
    const std::function<double(int, int)> base =
        std::string(edit.input) == "SEG_SIM_DAY_DESIGN_STORM_TRANSPORT_TOP" ? tcTop : rate;
    // The whole input is written again, but with factor 1 outside the edited segment, so the
    // values change there alone: on segment 3 the rate of day 0 goes from 0.02 to 0.03.
    Fill(edit.input, [&](int d, int s) { return base(d, s) * (s == edit.segment ? 1.5 : 1.0); }, edit.unit);
    catalog.Run();
    const std::vector<double> after = All("SEG_SIM_DAY_DESIGN_STORM_SED_LOAD", "U_POUND_P_FT");
    ASSERT_EQ(after.size(), before.size());
    for (int d = 0; d < kDays; ++d)
        for (int s = 0; s < edit.segment; ++s) EXPECT_EQ(after[d + s * kDays], before[d + s * kDays]) << d << " " << s;
    // Day 0 of the edited segment must move; otherwise the edit would have been lost and the
    // equalities above would say nothing.
    EXPECT_NE(after[edit.segment * kDays], before[edit.segment * kDays]) << "the edit moves its segment";
}

// The cases place the edit at the top, at the first depositing segment, below a deposit, on the
// capacity instead of the detachment, and once with bins.
INSTANTIATE_TEST_SUITE_P(
    Edits, SoilMoveEdits,
    ::testing::Values(
        EditCase{"TopSegment", "SEG_SIM_DAY_DESIGN_STORM_DETACHMENT_RATE_AVG", "U_POUND_P_FT", 0, false},
        EditCase{"BelowTheEroding", "SEG_SIM_DAY_DESIGN_STORM_DETACHMENT_RATE_AVG", "U_POUND_P_FT", 2, false},
        EditCase{"BelowADeposit", "SEG_SIM_DAY_DESIGN_STORM_DETACHMENT_RATE_AVG", "U_POUND_P_FT", 3, false},
        EditCase{"CapacityOfTheToe", "SEG_SIM_DAY_DESIGN_STORM_TRANSPORT_TOP", "U_POUND_P_FT", 3, false},
        EditCase{"ByBin", "SEG_SIM_DAY_DESIGN_STORM_DETACHMENT_RATE_AVG", "U_POUND_P_FT", 3, true}),
    [](const ::testing::TestParamInfo<EditCase>& info) { return std::string(info.param.what); });

/// A profile of three segments whose inputs repeat every week, each input changed on a day of
/// a later week (on every segment, or on the middle one alone): every output holds, bit for
/// bit, what it holds when the period is broken by the discharge of the first day, a day
/// without storm that nothing reads, so that no day repeats another. The changed days and the
/// days a week after them are calculated; by the network with bins, the lower segments dry on
/// the second day of each week and faster native classes below, the bins' fall velocities that
/// a day starts from are those the last wet lower segment left, which the first week has not.
struct RepeatCase {
    // Used as the last part of the test's name, as in EditCase.
    const char* what;
    // The network is run with bins; the sections are run both with and without them.
    bool network, bins;
};
struct SoilMoveRepeats : SoilMove, ::testing::WithParamInterface<RepeatCase> {};

// Runs the profile twice, once with weekly inputs and once with day 0 altered, and compares the
// outputs bit by bit. A result reused from an earlier day must be the one that a calculation
// gives.
TEST_P(SoilMoveRepeats, ADayWhoseInputsRepeatAnEarlierDaysGetsWhatItsCalculationGives) {
    // Inputs repeat every 7 days, and the first change comes on day 24, after three whole weeks
    // and three days without one.
    constexpr int kPeriod = 7, kFirstChange = 24;
    // Eight weeks, set before Profile, which holds the day axis at this length.
    dayCount = 56;
    struct Input {
        const char* name;
        const char* unit;
        std::function<double(int, int)> value;  ///< at the day of the week and the segment
    };
    // The order matters: position k sets the day of an input's change and, by being odd or even,
    // the segments it touches, and fill picks out the discharge by its position 2. Append new
    // inputs at the end.
    const std::vector<Input> inputs = {
        {"SEG_SIM_DAY_EROSIVITY", nullptr,
         [](int c, int s) { return c == 0 || (c == 1 && s > 0) ? 0.0 : 1.0 + 0.1 * c; }},
        {"SECTION_SIM_DAY_HAVE_EROSIVITY", nullptr, [](int c, int) { return c == 0 ? 0 : 1; }},
        {"SEG_SIM_DAY_DESIGN_STORM_DISCHARGE", "U_FT3_P_FT_P_SEC",
         [](int c, int s) { return 0.01 * (s + 1) * (1 + 0.1 * c); }},
        {"SEG_SIM_DAY_DESIGN_STORM_RAINFALL_EXCESS", "U_RATE_FT_P_SEC",
         [](int c, int) { return 1e-4 * (1 + 0.05 * c); }},
        {"SEG_SIM_DAY_DESIGN_STORM_DTCDX", "U_LB_P_FT2", [](int c, int) { return 10.0 + c; }},
        {"SEG_SIM_DAY_DESIGN_STORM_TRANSPORT_TOP", "U_POUND_P_FT",
         [](int c, int s) { return s == 1 ? 0.2 + 0.01 * c : 100.0; }},
        {"SEG_SIM_DAY_DESIGN_STORM_TRANSPORT_BOTTOM", "U_POUND_P_FT",
         [](int c, int s) { return s == 1 ? 0.3 + 0.01 * c : 200.0; }},
        {"SEG_SIM_DAY_DESIGN_STORM_TRANSPORT_UNIT_PLOT", "U_POUND_P_FT",
         [](int c, int) { return 100.0 + c; }},
        {"SEG_SIM_DAY_DESIGN_STORM_DETACHMENT_RATE_AVG", "U_POUND_P_FT",
         [](int c, int) { return 0.5 + 0.02 * c; }},
        {"SEG_SIM_DAY_DESIGN_STORM_POINT_DETACH_RATE", "U_POUND_P_FT",
         [](int c, int) { return 0.6 + 0.02 * c; }},
        {"SEG_SIM_DAY_UNIT_PLOT_DESIGN_STORM_DETACHMENT_RATE_AVG", "U_POUND_P_FT",
         [](int c, int) { return 0.5 + 0.01 * c; }},
        {"SEG_SIM_DAY_DESIGN_STORM_INTERRILL_RATE", "U_POUND_P_FT",
         [](int c, int) { return 0.1 + 0.01 * c; }},
        {"SEG_SIM_DAY_SLOPE_LENGTH_EXPON", nullptr, [](int c, int) { return 0.5 + 0.01 * c; }},
        {"SEG_SIM_DAY_TRANSPORT_FACTOR", nullptr, [](int c, int) { return 1.0 + 0.01 * c; }},
        {"SEG_SIM_DAY_DETACH", "U_TON_P_AC", [](int c, int) { return 2.0 + 0.1 * c; }},
        {"SEG_SIM_DAY_MANNINGS_N", nullptr, [](int c, int) { return 0.05 + 0.001 * c; }},
        {"SEG_SIM_DAY_STRIP_ADD_WIDTH", "U_FOOT", [](int c, int) { return 0.1 * c; }},
        {"SEG_SIM_DAY_WEDGE_DEPOS_MASS", "U_POUND_P_FT", [](int c, int) { return 0.01 * c; }},
    };
    // With 18 inputs this is 24 + 18 + 7 = 49 against 56 days: the last position falls on day 41,
    // and the day a week later, 48, is still inside the run.
    ASSERT_LE(kFirstChange + static_cast<int>(inputs.size()) + kPeriod, dayCount);
    ASSERT_GE(kFirstChange, kPeriod + 17) << "the weeks that find the period stay unchanged";
    // Input k changes on day kFirstChange + k, on the middle segment alone for odd k; broken,
    // the discharge of day 0 holds a value of no other day.
    auto fill = [&](bool broken) {
        for (size_t k = 0; k < inputs.size(); ++k) {
            // Position 2, the discharge, falls on day 26, which is day 5 of its week; its values
            // there are halved on the three segments.
            const int changed = kFirstChange + static_cast<int>(k);
            Fill(
                inputs[k].name,
                [&, k, changed](int d, int s) {
                    // Taking the day modulo 7 makes the inputs repeat; days 3, 10 and 17 get
                    // identical values.
                    const double value = inputs[k].value(d % kPeriod, s);
                    // Day 0 is dry, as its erosivity is 0, so this odd discharge changes no
                    // result. That lets the two runs be compared on all days, day 0 included.
                    if (broken && d == 0 && k == 2) return 0.123;
                    // Halving would leave an input of 0 as it is, so 1.5 is used for that case to
                    // make sure the change is one. Erosivity on day 24, day 3 of its week, goes
                    // from 1.3 to 0.65.
                    return d == changed && (k % 2 == 0 || s == 1) ? (value == 0 ? 1.5 : value * 0.5) : value;
                },
                inputs[k].unit);
        }
    };
    using Outputs = std::vector<std::vector<std::uint64_t>>;
    // Takes a copy of the outputs in the order of kAllOutputs, because the second run overwrites
    // the attributes.
    auto outputs = [&] {
        Outputs values;
        for (const char* name : kAllOutputs) {
            CAttr* attr = SlopeCore::Param(slope, name);
            values.emplace_back();
            for (int i = 0; i < attr->GetCount(); ++i)
                values.back().push_back(
                    std::bit_cast<std::uint64_t>(attr->GetFloat(i, 0, kVariantInterval, nullptr)));
        }
        return values;
    };
    auto texts = [&] {
        CAttr* attr = SlopeCore::Param(slope, "SEG_SIM_DAY_SUB_SEG_SED_VALS");
        std::vector<std::string> values;
        for (int i = 0; i < attr->GetCount(); ++i) values.push_back(attr->GetStr(i));
        return values;
    };
    const RepeatCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Profile({50, 60, 40}, {6, 2, 8}));
    // The strides and the modulo count on this length, so the test stops if the day axis was not
    // held at 56.
    ASSERT_EQ(GetParamSize("DAY_IN_SIM", slope), dayCount);
    if (c.bins) Choose("SLOPE_SEDIMENT_APPROACH_CHOICE", "SLOPE_SEDIMENT_APPROACH_CHOICE_BY_BIN");
    if (c.network) {
        ASSERT_NO_FATAL_FAILURE(Network());
    }
    CAttr* store = slope->GetAttr(
        "#RD:SLOPE_COEFF_OBJ_PTR:#RD:COEFF_EROVAN_MODEL_PTR:ERV_COEFF_STORE_SUB_SEG_SED_VALUES",
        GA_CREATE | GA_BOUND);
    ASSERT_NE(store, nullptr);
    ASSERT_EQ(store->SetStr("Yes", 0, 0, kVariantInterval, nullptr), 1);
    AnnounceChange(store);
    // This run gives the native fall velocities their values, which the network case reads next
    // and scales.
    catalog.Run();
    if (c.network) {
        // The lower segments' native classes settle faster, into bins of their own.
        CAttr* native = SlopeCore::Param(slope, "SED_NATIVE_FALL_VEL");
        // The velocities are copied out before the filling starts, because Fill writes to the
        // attribute they are read from.
        std::vector<std::vector<double>> velocity(native->Dims().GetSize(0));
        for (int i = 0; i < native->Dims().GetSize(0); ++i)
            for (int s = 0; s < native->Dims().GetSize(1); ++s)
                velocity[i].push_back(native->GetFloat(i, s, kVariantInterval, "U_FT_P_SEC") * (1 + 2 * s));
        Fill(
            "SED_NATIVE_FALL_VEL", [&](int i, int s) { return velocity[i][s]; }, "U_FT_P_SEC");
    }
    // First the weekly inputs, then, after the results are saved, the same inputs with day 0
    // altered. Nothing else differs between the two runs.
    fill(false);
    catalog.Run();
    const Outputs repeated = outputs();
    const std::vector<std::string> repeatedTexts = texts();
    fill(true);
    catalog.Run();
    const Outputs calculated = outputs();
    for (size_t k = 0; k < std::size(kAllOutputs); ++k) {
        ASSERT_EQ(repeated[k].size(), calculated[k].size()) << kAllOutputs[k];
        int differ = 0, first = -1;
        // Counts the differences and keeps the position of the first: differ++ == 0 is true just
        // once. For a day-by-segment output, position i is day i % 56 of segment i / 56.
        for (size_t i = 0; i < repeated[k].size(); ++i)
            if (repeated[k][i] != calculated[k][i] && differ++ == 0) first = static_cast<int>(i);
        EXPECT_EQ(differ, 0) << kAllOutputs[k] << ", first at " << first;
    }
    EXPECT_EQ(repeatedTexts, texts());
    if (!c.network) {
        // Day 2 of the middle segment, at 56 + 2, must hold step loads; two empty lists would also
        // be equal, and this shows that there was something to compare.
        EXPECT_NE(repeatedTexts[dayCount + 2].find("; "), std::string::npos) << "the middle segment's step loads";
    }
}

INSTANTIATE_TEST_SUITE_P(Walks, SoilMoveRepeats,
                         ::testing::Values(RepeatCase{"SectionsBySegment", false, false},
                                           RepeatCase{"SectionsByBin", false, true},
                                           RepeatCase{"NetworkByBin", true, true}),
                         [](const auto& info) { return std::string(info.param.what); });

// Looks at the bins' own properties under both approaches on a profile of one segment, where no
// second segment's classes come into play.
TEST_F(SoilMove, TheBinsAreTheLadderByBinAndWithoutAValueBySegment) {
    ASSERT_NO_FATAL_FAILURE(Profile({150}, {6}));
    catalog.Run();
    ASSERT_EQ(GetParamStr("SLOPE_SEDIMENT_APPROACH", slope, 0), "SEDIMENT_APPROACH_BY_SEGMENT");
    for (const char* name : {"SLOPE_SIZE_CLASS_BIN_DIA", "SLOPE_SIZE_CLASS_BIN_FALL_VEL", "SLOPE_SIZE_CLASS_BIN_SPEC_GRAV"}) {
        const std::vector<double> values = All(name);
        ASSERT_FALSE(values.empty()) << name;
        // By segment, the bins exist as an attribute with a size, but each slot reads as without a
        // value. The make-up fractions below hold 0 instead.
        EXPECT_EQ(values, std::vector<double>(values.size(), kNoValue)) << name;
    }
    EXPECT_EQ(All("SEG_SIM_DAY_SED_CLASS_CLAY_FRAC"), std::vector<double>(All("SEG_SIM_DAY_SED_CLASS_CLAY_FRAC").size(), 0.0))
        << "no bin make-up by segment";

    // The same slope is switched over, so this run must replace the missing values of the run
    // before.
    Choose("SLOPE_SEDIMENT_APPROACH_CHOICE", "SLOPE_SEDIMENT_APPROACH_CHOICE_BY_BIN");
    catalog.Run();
    ASSERT_EQ(GetParamStr("SLOPE_SEDIMENT_APPROACH", slope, 0), "SEDIMENT_APPROACH_BY_BIN");
    const std::vector<double> gravity = All("SLOPE_SIZE_CLASS_BIN_SPEC_GRAV");
    // Stops the test before index 13 is read from a list that is too short.
    ASSERT_GT(gravity.size(), 13u);
    EXPECT_EQ(std::vector<double>(gravity.begin(), gravity.begin() + 3), (std::vector<double>{2.6, 2.65, 2.65}));
    EXPECT_DOUBLE_EQ(gravity[3], 1.8);
    EXPECT_DOUBLE_EQ(gravity[13], 1.6);
    const std::vector<double> velocity = All("SLOPE_SIZE_CLASS_BIN_FALL_VEL", "U_FT_P_SEC");
    // Two neighbouring ratios of fall velocity are equal, so each bin there is faster than the one
    // before by a constant factor and not by a constant step.
    EXPECT_NEAR(velocity[4] / velocity[3], velocity[5] / velocity[4], 1e-9) << "a geometric ladder";
    // The default 21 bins: the top one falls faster than a particle of 2.5 mm, and its diameter
    // is the one that falls at its velocity.
    ASSERT_EQ(gravity.size(), 21u);
    EXPECT_NEAR(velocity[20], 0.81245, 1e-5);
    const double top = All("SLOPE_SIZE_CLASS_BIN_DIA", "U_MM")[20];
    EXPECT_NEAR(top, 3.9459, 1e-3);
    // Closes the circle: 3.9459 mm over 304.8 mm per ft is 0.01295 ft, and a particle of that size
    // and specific gravity 1.6 must fall at the velocity of the top bin, to within one part in ten
    // thousand.
    EXPECT_NEAR(ParticleFallVelocity(1.6, top / 304.8), velocity[20], 1e-4 * velocity[20]);
    CAttr* fraction = SlopeCore::Param(slope, "SEG_SIM_DAY_PARTICLE_FRAC");
    CAttr* clay = SlopeCore::Param(slope, "SEG_SIM_DAY_SED_CLASS_CLAY_FRAC");
    double sum = 0;
    for (int j = 0; j < fraction->Dims().GetSize(1); ++j) sum += fraction->GetFloat(0, j, kVariantInterval, nullptr);
    EXPECT_NEAR(sum, 1, 1e-9);
    EXPECT_NEAR(clay->GetFloat(0, 0, kVariantInterval, nullptr), 1, 1e-9) << "the primary clay bin is all clay";
    EXPECT_NEAR(At("SEG_SIM_DAY_SOIL_LOSS", 0, 0, "U_TON_P_AC"), 2.0, 1e-12) << "the bins move the same soil";
}

// Forces a class count that does not fit two segments and checks both the outputs and the number
// of messages.
TEST_F(SoilMove, TooFewSlotsForTheSegmentsGiveNoValueAndAreToldOnce) {
    ASSERT_NO_FATAL_FAILURE(Profile({75, 75}, {6, 1}));
    catalog.Run();
    // Ten classes for two segments, so five for each; the test then leaves room for five in total.
    ASSERT_EQ(SlopeCore::Param(slope, "SLOPE_NUM_SED_CLASSES")->GetSize(), 10);
    CAttr* classes = SlopeCore::Param(slope, "SLOPE_NUM_SED_CLASSES");
    classes->SetCalcFn("");
    // The count is marked as custom and then resized by hand, and the announcement lets the next
    // run see it.
    classes->SetCustom(true);
    classes->SetDimSize(5);
    AnnounceChange(classes);
    // Created after the first run, so the count below covers the run with the misfit alone.
    testenv::MessageCapture messages;
    catalog.Run();
    int told = 0;
    // Adds 1 for each matching key. The misfit concerns two segments on six days, but one message
    // is expected.
    for (const std::string& key : testenv::MessageCapture::Keys()) told += key == "MB_SOIL_MOVE_SIZES_MISFIT";
    EXPECT_EQ(told, 1);
    // The first run left real loads here. They must be replaced by the no-value number, so that
    // nobody reads old results as current ones.
    const std::vector<double> loads = All("SEG_SIM_DAY_SED_LOAD");
    EXPECT_EQ(loads, std::vector<double>(loads.size(), kNoValue)) << "no load of an earlier run stays";
}

/// One uniform segment of 150 ft at 6 %, rows up and down the slope, a year's erosivity of 100
/// spread evenly over the days: the day's soil loss is its detachment, and the sum of the soil
/// losses is K x EI x LS x C x ponding x ridge summed over the erosive days, LS computed by hand
/// from the published steepness and length factors (the python check beside the test).
TEST_F(SoilMove, OneUniformSegmentLosesWhatTheFactorsDetach) {
    // The false keeps the catalog's own days, a year or more, and leaves the detachment to be
    // calculated from the factors filled below.
    ASSERT_NO_FATAL_FAILURE(Profile({150}, {6}, false));
    for (const char* name : {"SEG_SIM_DAY_LS_BOTTOM_VAL", "SEG_SIM_DAY_DETACH", "SEG_SOIL_LOSS", "SLOPE_SOIL_LOSS"})
        SlopeCore::Param(slope, name);
    const int days = GetParamSize("DAY_IN_SIM", slope);
    ASSERT_GE(days, 365);
    // At 6 % the sine is 0.0599, the ratio beta 0.668 / 0.876 = 0.763, and the exponent m = 0.763
    // / 1.763 = 0.433.
    const double sine = std::sin(std::atan(0.06)), beta = sine / 0.0896 / (3 * std::pow(sine, 0.8) + 0.56);
    const double erosivity = 100.0 / 365, m = beta / (1 + beta);
    Fill("SEG_LENGTH_TO_BOTTOM", [](int, int) { return 150.0; }, "U_FOOT");
    Fill("SEG_TILE_DRAIN_DETACH_ADJUST", [](int, int) { return 1.0; }, "U_FRACTION");
    Fill("SEG_SIM_DAY_EROSIVITY", [&](int, int) { return erosivity; }, "U_ENGLISH_EROS_STORM");
    Fill("SEG_SIM_DAY_EROSION_LENGTH_TO_BOTTOM", [](int, int) { return 150.0; }, "U_FOOT");
    // The fallow year's cover after its one tillage, its ponding and ridges, day by day.
    Fill("SEG_SIM_DAY_ERODIBILITY", [](int d, int) { return 0.28 + 0.04 * std::sin(d / 58.0); }, "U_ENGLISH_EROD");
    for (const char* name : {"SEG_SIM_DAY_C_FACTOR_TOP", "SEG_SIM_DAY_C_FACTOR_BOTTOM", "SEG_SIM_DAY_C_FACTOR_CRIT"})
        Fill(name, [](int d, int) { return d % 365 < 120 ? 0.35 : 0.9; }, "U_FRACTION");
    Fill("SEG_SIM_DAY_PONDING_ADJUSTMENT", [](int d, int) { return d % 7 == 0 ? 0.95 : 1.0; });
    Fill("SEG_SIM_DAY_RIDGE_EFFECT", [](int d, int) { return d % 365 < 120 ? 1.1 : 1.0; });
    Fill("SEG_SIM_DAY_CONTOUR_FACTOR", [](int, int) { return 1.0; });
    // A critical length of 1000 ft lies far beyond the 150 ft of the segment, so the slope does
    // not reach it.
    Fill("SEG_SIM_DAY_CRITICAL_LENGTH", [](int, int) { return 1000.0; }, "U_FOOT");
    Fill("SEG_SIM_DAY_SLOPE_LENGTH_EXPON", [&](int, int) { return m; });
    catalog.Run();
    // The soil movement's own inputs once the detachment's chain has settled.
    Hydraulics();
    catalog.Run();

    // The values go to a file that the script at the end reads for its own calculation.
    const std::string dump = testenv::Root() + "/uniform_segment.tsv";
    {
        std::ofstream out(dump);
        // Seventeen significant digits let a double be read back unchanged, so the file adds no
        // rounding to the comparison.
        out.precision(17);
        out << "days\t" << days << "\nannual\t" << SlopeCore::Value(slope, "SEG_SOIL_LOSS", "U_TON_P_AC_YR")
            << "\nlength\t150\nsteepness\t6\n";
        // The order of these rows is the order of the columns in the file, after the word "day";
        // changing it changes what the script is given.
        const char* columns[][2] = {{"SEG_SIM_DAY_EROSIVITY", "U_ENGLISH_EROS_STORM"},
                                    {"SEG_SIM_DAY_ERODIBILITY", "U_ENGLISH_EROD"},
                                    {"SEG_SIM_DAY_C_FACTOR_BOTTOM", "U_FRACTION"},
                                    {"SEG_SIM_DAY_PONDING_ADJUSTMENT", nullptr},
                                    {"SEG_SIM_DAY_RIDGE_EFFECT", nullptr},
                                    {"SEG_SIM_DAY_SLOPE_LENGTH_EXPON", nullptr},
                                    {"SEG_SIM_DAY_DETACH", "U_TON_P_AC"},
                                    {"SEG_SIM_DAY_SOIL_LOSS", "U_TON_P_AC"}};
        for (int d = 0; d < days; ++d) {
            out << "day";
            for (const auto& column : columns) out << '\t' << At(column[0], d, 0, column[1]);
            out << '\n';
        }
    }
    double sum = 0;
    for (int d = 0; d < days; ++d) {
        const double loss = At("SEG_SIM_DAY_SOIL_LOSS", d, 0, "U_TON_P_AC");
        // Also makes the next check meaningful, as its tolerance is a fraction of the loss.
        ASSERT_GT(loss, 0) << d;
        EXPECT_NEAR(loss, At("SEG_SIM_DAY_DETACH", d, 0, "U_TON_P_AC"), 1e-12 * loss) << d;
        sum += loss;
    }
    // The yearly value is the sum over the run scaled to 365 days: over two years of 365 days it
    // would be half the sum.
    EXPECT_NEAR(SlopeCore::Value(slope, "SEG_SOIL_LOSS", "U_TON_P_AC_YR"), sum * 365 / days, 1e-9);

    // Read after the chain: the slope's net factors are the erosivity-weighted means of the
    // segment's daily ones, and each day's delivered sediment splits into size fractions summing to 1.
    const char* nets[][3] = {{"NET_K_FACTOR", "SEG_SIM_DAY_ERODIBILITY", "U_ENGLISH_EROD"},
                             {"NET_LS_FACTOR", "SEG_SIM_DAY_LS_BOTTOM_VAL", nullptr},
                             {"NET_C_FACTOR", "SEG_SIM_DAY_C_FACTOR", nullptr},
                             {"NET_C_PLUS_FACTOR", "SEG_SIM_DAY_C_PLUS", nullptr}};
    for (const auto& net : nets) {
        double weights = 0, weighted = 0;
        for (int d = 0; d < days; ++d) {
            const double ei = At("SIM_DAY_EI", d, 0, "U_FRACTION");
            weights += ei;
            weighted += ei * At(net[1], d, 0, net[2]);
        }
        // A run without erosivity would divide by 0 in the mean below.
        ASSERT_GT(weights, 0);
        const double expected = weighted / weights;
        EXPECT_NEAR(SlopeCore::Value(slope, net[0], net[2]), expected, 1e-9 * std::fabs(expected)) << net[0];
    }
    const char* sizes[5] = {"SEG_SIM_DAY_CLAY_SIZE_FRAC", "SEG_SIM_DAY_SILT_SIZE_FRAC", "SEG_SIM_DAY_SAND_SIZE_FRAC",
                            "SEG_SIM_DAY_SM_AGG_SIZE_FRAC", "SEG_SIM_DAY_LG_AGG_SIZE_FRAC"};
    // Every 37th day is enough of a sample, ten days in a year, and keeps the number of reads
    // small.
    for (int d = 0; d < days; d += 37) {
        double total = 0;
        for (const char* size : sizes) total += At(size, d, 0, "U_FRACTION");
        EXPECT_NEAR(total, 1, 1e-9) << "day " << d;
    }
    // Stands last because a skip leaves the test: the checks above have run by then, and just the
    // comparison with the script is left out.
    if (!testenv::HaveTool("python3")) GTEST_SKIP() << "python3 missing";
    const testenv::CommandResult run =
        testenv::Run("python3 '" + testenv::SourceDir() + "/tests/external/soil_loss_hand.py' '" + dump + "'");
    // The script reports through its exit code, and its output is shown when that is not 0.
    EXPECT_EQ(run.exitCode, 0) << run.output;
}

}  // namespace
