// Vegetation pool texts applied to residue records: the search from the last record by
// vegetation and density class, amounts that are no number, the CQESTR twin's share, standing
// and flat additions with their factors, geometry and cohorts, roots by the depth curve and
// exponentially, the last value of a text, and a text of the perennial model applied back.
#include "science/residue/veg_pools.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "framework/catalog/param_access.h"
#include "science/residue/residue_records.h"
#include "science/residue/soil_pools.h"
#include "science/vegetation/daily/veg_instance.h"
#include "science/vegetation/perennial/modveg.h"
#include "tests/science/residue/residue_core.h"
#include "tests/science/slope/day_inputs.h"
#include "science/common/seg_day_helpers.h"

namespace {

using testenv::ResidueCore;

constexpr const char* kCorn = "vegetations\\corn";
constexpr const char* kWheat = "vegetations\\wheat";

/// The residue catalog with pool texts of 3 days by 2 segments on a slope and of 3 days on a
/// combination, and the combination's day geometry when the catalog lacks it.
std::string PoolCatalog() {
    // Extends the residue catalog by text: the extra objects go in just before the closing tag, so
    // that tag has to be there; without it rfind gives npos and insert throws.
    std::string text = ResidueCore::Catalog();
    std::string extra =
        "<Obj Name=\"SLOPE\"><Str Name=\"TEST_POOL_TEXT\" Default=\"\" d0=\"3\" d1=\"2\"/></Obj>\n"
        "<Obj Name=\"COMBO_OBJ\"><Str Name=\"TEST_COMBO_POOL_TEXT\" Default=\"\" d0=\"3\"/></Obj>\n";
    // The day geometry of the combination is added only when its first attribute is absent, so
    // that it is not declared twice.
    if (text.find("Name=\"MAN_DAY_VEGETATION_N\"") == std::string::npos)
        extra +=
            "<Obj Name=\"COMBO_OBJ\"><Flt Name=\"MAN_DAY_VEGETATION_N\" Unit=\"U_NONE\" Min=\"0\" Default=\"0\" "
            "Max=\"1\" d0=\"3\"/><Flt Name=\"MAN_DAY_VEG_RIDGE_HEIGHT\" Unit=\"U_INCH\" Min=\"0\" Default=\"0\" "
            "Max=\"20\" d0=\"3\"/><Flt Name=\"MAN_DAY_CANOPY_HEIGHT\" Unit=\"U_FOOT\" Min=\"0\" Default=\"0\" "
            "Max=\"100\" d0=\"3\"/></Obj>\n";
    text.insert(text.rfind("</Catalog>"), extra);
    return text;
}

class PoolCore : public testenv::PtrCore {
public:
    PoolCore() : PtrCore(PoolCatalog()) {}
    testenv::MessageCapture messages;
};

// Counts the calls of FakeLag; a global because the hook is a plain function. SetUp sets it back
// to 0.
int g_lagCalls = 0;
// Stands in for the lag hook and stamps the newest cohort with -30. The caller must have added
// that cohort already, as an empty age list would give index -1.
void FakeLag(CSegStateVars&, CResidue& record) {
    ++g_lagCalls;
    record.cqestrAge[record.cqestrAge.GetSize() - 1] = -30;
}

// Adds up positions from and to inclusive; positions 2 to 5 are thus the top four inches of soil.
double Sum(const CResidue& record, int from, int to) {
    double sum = 0;
    for (int i = from; i <= to; ++i) sum += record.mass[i];
    return sum;
}

// Shares one slope, one combination and a management of three rows among the tests. Each test adds
// its own records, writes a text into the state's cell and applies it; the order in which records
// are added matters, because the search starts from the last one.
struct VegPools : ::testing::Test {
    PoolCore catalog;
    CSubObj* slope = nullptr;
    CSubObj* combo = nullptr;
    CAttr* vegetations = nullptr;  ///< rows: corn, wheat, corn
    CAttr* poolText = nullptr;
    CSegStateVars state;
    CResiduePtrArray residues;
    CVegInstance instance;

    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        slope = catalog.Obj("SLOPE", "slopes\\pools");
        combo = catalog.Obj("COMBO_OBJ", "combos\\pools");
        CSubObj* management = catalog.Obj("MANAGEMENT", "managements\\pools");
        ASSERT_TRUE(slope && combo && management);
        ASSERT_TRUE(catalog.File(kCorn) && catalog.File(kWheat));
        // The dates give the management its three rows, so they are sized before the vegetation
        // names are written into rows 0 to 2.
        ResidueCore::Param(management, "OP_DATE")->SetDimSize(3);
        vegetations = ResidueCore::Param(management, "VEG_PTR");
        // Corn stands in rows 0 and 2, so two records of different rows can carry the same name,
        // and the search by name has to choose between them.
        for (int row : {0, 1, 2})
            vegetations->SetStr(row == 1 ? kWheat : kCorn, row, 0, kVariantInterval, nullptr);
        ASSERT_EQ(vegetations->GetStr(2), kCorn);
        poolText = ResidueCore::Param(slope, "TEST_POOL_TEXT");
        ASSERT_EQ(poolText->GetCount(), 6);
        state.owner = slope;
        state.layerCount = 26;
        // Day 1 and segment 1 are the cell that Text writes. A test that moves the state to
        // another cell has to write that cell itself.
        state.dayIndex = 1;
        state.segment = 1;
        state.vegInstance = &instance;
        // The CQESTR hooks are global, so they are cleared before and after each test; a FakeLag
        // left in place would stamp the cohorts of the next one.
        ResCqestrCallsReset();
        g_lagCalls = 0;
    }
    void TearDown() override { ResCqestrCallsReset(); }

    /// A record of the density class for the management row's vegetation (-1: none).
    CResidue& Record(const char* density, int row, const char* kind = "NORMAL") {
        auto made = std::make_unique<CResidue>(kind, state.layerCount);
        made->densityClass = density;
        if (row >= 0) {
            made->vegetation = vegetations;
            made->vegetationRow = row;
        }
        CResidue& record = *made;
        residues.Add(std::move(made));
        return record;
    }
    /// The text of the state's cell.
    void Text(const std::string& text) { poolText->SetStr(text.c_str(), 1, 1, kVariantInterval, nullptr); }
};

// ----- Finding the record of an entry

TEST_F(VegPools, AnAmountGoesToTheLastRecordOfItsVegetationAndClass) {
    CResidue& early = Record("RES_DEN_NORMAL", 0);
    CResidue& later = Record("RES_DEN_NORMAL", 2);  // corn again, a later crop
    CResidue& wheat = Record("RES_DEN_NORMAL", 1);
    CResidue& roots = Record("RES_DEN_ROOTS_ACTIVE", 0);
    CResidue& unnamed = Record("RES_DEN_NORMAL", -1);
    CResidue& unclassed = Record("", 0);

    // The unnamed and the unclassed record were added last, so the search meets them first and has
    // to pass over both before it reaches the second corn record.
    Text(std::string(kCorn) + "|:120.5|;" + kWheat + "|:0|;");
    // The result tells whether the last entry found a record to add to; it is no count. Here
    // corn's 120.5 is added and the result is still 0, because wheat with 0 comes last.
    EXPECT_EQ(ResApplyVegPoolText(poolText, "STANDING", state, residues), 0) << "the last entry had no amount";
    EXPECT_EQ(later.mass[0], 120.5);
    EXPECT_EQ(early.mass[0], 0);
    EXPECT_EQ(roots.mass[0], 0) << "the right name in another class does not stop the search";
    EXPECT_EQ(wheat.mass[0], 0);
    EXPECT_EQ(unnamed.mass[0], 0);

    // The same two vegetations in the other order: the 0 comes first, corn's 30 is last, and the
    // result is 1.
    Text(std::string(kWheat) + "|:0|;" + kCorn + "|:30|;");
    EXPECT_EQ(ResApplyVegPoolText(poolText, "FLAT", state, residues), 1);
    EXPECT_EQ(later.mass[1], 30);

    Text(std::string(kCorn) + "|:100|;");
    EXPECT_EQ(ResApplyVegPoolText(poolText, "ACTIVE_ROOTS", state, residues), 1);
    // An amount of 100 becomes 1.65 x 100 = 165 over the full curve, of which 24 inches hold only
    // a part.
    EXPECT_NEAR(Sum(roots, 2, 25), 165 * CumulativeDepthFraction(24), 1e-9) << "26 positions: 24 in";
    EXPECT_EQ(ResApplyVegPoolText(poolText, "WOODY_ROOTS", state, residues), 0) << "no woody-root record";
    EXPECT_EQ(ResApplyVegPoolText(nullptr, "STANDING", state, residues), 0);
    EXPECT_EQ(ResApplyVegPoolText(poolText, "ROOTS", state, residues), 0) << "no pool of that name";
    EXPECT_EQ(Sum(unclassed, 0, 25), 0) << "not even for a record without a class";
}

TEST_F(VegPools, EntriesWithoutANumberOrARecordAreSkipped) {
    Record("RES_DEN_NORMAL", 0);
    struct Case {
        const char* text;
        const char* pool;
        double value;  ///< what the search gives back
        bool found;
    };
    const double none = kNoValueFloat;
    // The cases fall into three groups. Text that is not wholly a finite decimal number gives
    // kNoValueFloat; an unknown vegetation or a pool without a record gives 0; and a number that
    // reads but is negative or as tiny as 1e-40 comes back unchanged without a record. In the
    // entry with a doubled separator the empty piece is passed over and 7 is read.
    const Case cases[] = {
        {"vegetations\\corn|:12.5|;", "STANDING", 12.5, true},
        {"vegetations\\corn|:|;", "STANDING", none, false},
        {"vegetations\\corn|:NaN|;", "STANDING", none, false},
        {"vegetations\\corn|:nan|;", "STANDING", none, false},
        {"vegetations\\corn|:inf|;", "STANDING", none, false},
        {"vegetations\\corn|:0x10|;", "STANDING", none, false},
        {"vegetations\\corn|:12abc|;", "STANDING", none, false},
        {"vegetations\\corn|:1e999|;", "STANDING", none, false},
        {"vegetations\\corn|: 5|;", "STANDING", none, false},
        {"vegetations\\corn|:|:7|;", "STANDING", 7, true},
        {"vegetations\\corn|:-4|;", "STANDING", -4, false},
        {"vegetations\\corn|:1e-40|;", "STANDING", 1e-40, false},
        {"vegetations\\oats|:12.5|;", "STANDING", 0, false},
        {"vegetations\\corn|:12.5|;", "WOODY_ROOTS", 0, false},
        {"vegetations\\corn|:12.5|;", "ROOTS", 0, false},
        {"vegetations\\corn", "STANDING", none, false},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        // Starts at 1, which no case expects, so a search that left the value untouched would
        // fail.
        double value = 1;
        CResidue* record = ResFindVegPoolEntry(text, residues, value, c.pool);
        EXPECT_EQ(value, c.value) << c.text << " " << c.pool;
        EXPECT_EQ(record != nullptr, c.found) << c.text << " " << c.pool;
        // The entry has to come off even when nothing is found, or a loop that runs until the text
        // is empty would never end.
        EXPECT_EQ(text, "") << "the entry is taken off";
    }
    // An amount that does not read is never added, not even as 0 with a factor change.
    residues[0]->coverFactor[0] = 0.5;
    Text("vegetations\\corn|:12abc|;vegetations\\corn|:NaN|;");
    EXPECT_EQ(ResApplyVegPoolText(poolText, "STANDING", state, residues), 0);
    EXPECT_EQ(residues[0]->mass[0], 0);
    EXPECT_EQ(residues[0]->coverFactor[0], 0.5);
}

TEST_F(VegPools, WithCqestrTheCropTwinTakesEachAdditionAndIsNeverFoundByName) {
    ResCqestrCallsGet().degreeDaysOverPrecip = FakeLag;
    CResidue& crop = Record("RES_DEN_NORMAL", 0);
    // The twin shadows the crop: same vegetation and class, later in the list.
    CResidue& twin = Record("RES_DEN_NORMAL", 0, "CQESTR");
    // The twin is reached through the state and not by the search. It is the last record with a
    // matching name and class, so a search that did not skip it would give it the crop's amounts.
    state.cropTwin = &twin;
    Text(std::string(kCorn) + "|:50|;");
    // The text is applied twice with 50. The crop gets both, 100 in all, while the twin gets only
    // the second. The loop ends with CQESTR on, which the flat addition below needs.
    for (int cqestr : {0, 1}) {
        state.cqestr = cqestr;
        EXPECT_EQ(ResApplyVegPoolText(poolText, "STANDING", state, residues), 1);
    }
    EXPECT_EQ(crop.mass[0], 100);
    EXPECT_EQ(twin.mass[0], 50) << "only while CQESTR is on";
    ASSERT_EQ(twin.cqestrMass.GetSize(), 1);
    EXPECT_EQ(twin.cqestrMass[0], 50);
    EXPECT_EQ(twin.cqestrAge[0], -30) << "the start lag of standing residue";
    EXPECT_EQ(crop.cqestrMass.GetSize(), 0);

    EXPECT_EQ(ResApplyVegPoolText(poolText, "FLAT", state, residues), 1);
    EXPECT_EQ(crop.mass[1], 50);
    EXPECT_EQ(twin.mass[1], 50);
    // The flat addition becomes a cohort of its own beside the standing one, and it asks for the
    // lag as well, hence two calls in all.
    EXPECT_EQ(twin.cqestrMass.GetSize(), 2);
    EXPECT_EQ(g_lagCalls, 2);
}

// ----- Standing and flat additions

TEST_F(VegPools, SmallAdditionsChangeNothing) {
    // A CQESTR record with the switch on is the strictest choice here: any amount let through
    // would also leave a cohort behind.
    CResidue& record = Record("RES_DEN_NORMAL", 0, "CQESTR");
    state.cqestr = 1;
    record.coverFactor[0] = record.coverFactor[1] = 0.5;
    // The limit itself is left out: 0.001 adds nothing, just like zero, a negative amount or the
    // value that means no number.
    for (double mass : {0.001, 0.0005, 0.0, -5.0, kNoValueFloat}) {
        ResChangeStanding(state, record, mass);
        ResAddFlat(state, record, mass);
    }
    EXPECT_EQ(record.mass[0], 0);
    EXPECT_EQ(record.mass[1], 0);
    EXPECT_EQ(record.coverFactor[0], 0.5);
    EXPECT_EQ(record.coverFactor[1], 0.5);
    EXPECT_EQ(record.referenceStandingMass, 0);
    EXPECT_EQ(record.cqestrMass.GetSize(), 0);
}

TEST_F(VegPools, StandingAdditionsKeepTheFactorsAsMassWeightedMeans) {
    CResidue& record = Record("RES_DEN_NORMAL", 0);
    state.dayCount = 1095;
    // On an empty record the old mass is 0, so both means come out as 200 / 200 = 1, whatever the
    // factors were before.
    ResChangeStanding(state, record, 200);
    EXPECT_EQ(record.mass[0], 200);
    EXPECT_EQ(record.coverFactor[0], 1.0) << "an empty record";
    EXPECT_EQ(record.standingFactor, 1.0);
    EXPECT_EQ(record.referenceStandingMass, 200);
    EXPECT_EQ(record.growthDay, 1095);

    record.coverFactor[0] = 0.4;
    record.standingFactor = 0.5;
    // The two factors are weighted differently. Cover uses the new total of 300, not the 100
    // added: (80 + 300) / 500 = 0.76. The standing factor uses only the addition: (100 + 100) /
    // 300 = 0.667.
    ResChangeStanding(state, record, 100);
    EXPECT_EQ(record.mass[0], 300);
    // (h e + m) / (m + h) with the old mass 200 and the new 300.
    EXPECT_NEAR(record.coverFactor[0], (200 * 0.4 + 300) / 500, 1e-15);
    EXPECT_NEAR(record.standingFactor, (0.5 * 200 + 100) / 300, 1e-15);
    EXPECT_EQ(record.referenceStandingMass, 300);

    CResidue& pool = Record("RES_DEN_NORMAL", -1);
    pool.growthDay = 7;
    ResChangeStanding(state, pool, 10);
    // The mass is still added; only the day stamp depends on the record having a vegetation.
    EXPECT_EQ(pool.growthDay, 7) << "a record without a vegetation keeps its stamp";

    CResidue& flat = Record("RES_DEN_NORMAL", 0, "CQESTR");
    ResAddFlat(state, flat, 40);
    EXPECT_EQ(flat.mass[1], 40);
    EXPECT_EQ(flat.coverFactor[1], 1.0);
    flat.coverFactor[1] = 0.2;
    ResAddFlat(state, flat, 60);
    // The same rule as for standing cover, with old mass 40 and new mass 100: (8 + 100) / 140,
    // about 0.771.
    EXPECT_NEAR(flat.coverFactor[1], (40 * 0.2 + 100) / 140, 1e-15);
    EXPECT_EQ(flat.cqestrMass.GetSize(), 2) << "a CQESTR record takes flat cohorts whatever the switch";
    // Each addition is kept as a cohort of its own in the order it came, so the second holds 60
    // and not the total of 100.
    EXPECT_EQ(flat.cqestrMass[1], 60);
}

// A standing addition also stamps the record with the plant's geometry. Where it is read depends
// on the owner: a slope uses its segment's values and, on day 0, the start values, while a
// combination uses its own days and goes back to its last day when it repeats.
TEST_F(VegPools, TheGeometryOfThePlantOnTheDayBeforeByOwnerAndDay) {
    // The days and segments are held, with every output of their functions.
    for (const char* name : {"DAY_IN_SIM", "SEGMENT"}) testenv::HoldFnOutputs(slope, name);
    CAttr* days = ResidueCore::Param(slope, "DAY_IN_SIM");
    days->SetDimSize(3);
    ResidueCore::Param(slope, "SEGMENT")->SetDimSize(2);
    testenv::HoldFnOutputs(combo, "COMBO_MAN_INSTANCE_DAY_IN_MAN");
    ResidueCore::Param(combo, "COMBO_MAN_INSTANCE_DAY_IN_MAN")->SetDimSize(3);
    // Holds an attribute, cuts it off from its function and writes one cell. The ASSERT inside
    // leaves only this lambda, so after a failure the test goes on with the next call.
    auto set = [&](CSubObj* owner, const char* name, double value, int col, int row, const char* unit) {
        testenv::HoldFnOutputs(owner, name);  // held with its siblings: their function never runs over them
        CAttr* attr = GetParam(name, owner);
        ASSERT_NE(attr, nullptr) << name;
        attr->SetCalcFn("");  // held: a later bind of a sibling output runs their function again
        attr->SetFloat(value, col, row, kVariantInterval, unit);
    };
    set(slope, "SEG_SIM_DAY_VEGETATION_N", 0.2, 1, 1, nullptr);
    set(slope, "SEG_SIM_DAY_VEG_RIDGE_HEIGHT", 1.5, 1, 1, "U_INCH");
    set(slope, "SEG_SIM_DAY_CANOPY_HEIGHT", 3, 1, 1, "U_FOOT");
    set(slope, "SEG_INIT_VEGETATION_N", 0.1, 1, 0, nullptr);
    set(slope, "SEG_INIT_VEG_RIDGE_HEIGHT", 0.5, 1, 0, "U_INCH");
    set(slope, "SEG_INIT_CANOPY_HEIGHT", 2, 1, 0, "U_FOOT");
    set(combo, "MAN_DAY_VEGETATION_N", 0.3, 0, 0, nullptr);
    set(combo, "MAN_DAY_VEGETATION_N", 0.4, 2, 0, nullptr);
    set(combo, "MAN_DAY_VEG_RIDGE_HEIGHT", 2.5, 2, 0, "U_INCH");
    set(combo, "MAN_DAY_CANOPY_HEIGHT", 4, 2, 0, "U_FOOT");
    // An object that is neither slope nor combination and so has no plant geometry to give.
    CSubObj* other = catalog.Obj("RESIDUE", "residues\\other");
    struct Case {
        const char* label;
        CSubObj* owner;
        int day, repeat;
        double n, ridge, height;
    };
    // The combination has a stem count on day 0 but no ridge or canopy height there, so the case
    // that reads day 0 expects 0.3, 0 and 0. Its day 2 is fully set and is the last of three, the
    // one a repeating combination reads from day 0.
    const Case cases[] = {
        {"slope, day 2: day 1 of the segment", slope, 2, 0, 0.2, 1.5, 3},
        {"slope, day 0: the segment's start values", slope, 0, 0, 0.1, 0.5, 2},
        {"combination, day 1: day 0", combo, 1, 0, 0.3, 0, 0},
        {"combination, day 0 repeating: the last day", combo, 0, 1, 0.4, 2.5, 4},
        {"combination, day 0 not repeating: nothing", combo, 0, 0, 0, 0, 0},
        {"another owner: nothing", other, 2, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        CResidue& record = Record("RES_DEN_NORMAL", 0);
        // Preset to -1, so the cases that expect nothing prove that 0 is written and not that the
        // old values were kept.
        record.stemCount = record.ridgeHeight = record.canopyHeight = -1;
        state.owner = c.owner;
        // A slope goes by dayIndex and a combination by comboDay; both are set so that one table
        // serves every owner.
        state.dayIndex = state.comboDay = c.day;
        state.rotation = c.repeat;
        // Any amount above 0.001 would do, as a smaller one returns before the geometry is set.
        ResChangeStanding(state, record, 25);
        EXPECT_NEAR(record.stemCount, c.n, 1e-12) << c.label;
        EXPECT_NEAR(record.ridgeHeight, c.ridge, 1e-12) << c.label;
        EXPECT_NEAR(record.canopyHeight, c.height, 1e-12) << c.label;
    }
}

// ----- Roots by depth

TEST_F(VegPools, RootsByTheDepthCurveFillTheTopThirtyInches) {
    // 48 positions reach 46 inches deep, well past the end of the curve, so the test can see both
    // that the whole 165 arrives and that nothing lands below.
    state.layerCount = 48;
    CResidue& roots = Record("RES_DEN_ROOTS_ACTIVE", 0);
    // Mass already in the soil has to stay, so the sums below take these 10 off again.
    roots.mass[3] = 10;
    roots.coverFactor[3] = 0.3;
    ResAddRootsByDepth(state, roots, 100);
    // The total 1.65 x 100; the top four inches hold C(4) of it (the curve at u = 4/15).
    const double u = 4.0 / 15;
    const double c4 = u * (0.778 + 24.24 * u * std::exp(-5.5 * u));
    EXPECT_NEAR(165 * c4, 99.84, 0.01);
    EXPECT_NEAR(Sum(roots, 2, 5) - 10, 165 * c4, 1e-9);
    EXPECT_NEAR(Sum(roots, 2, 47) - 10, 165, 1e-9);
    for (int i = 33; i < 48; ++i) EXPECT_EQ(roots.mass[i], 0) << "position " << i << ", below 31 in";
    // Position i holds inch i - 1, so position 31 is the 30th inch, the last one the curve fills.
    EXPECT_GT(roots.mass[31], 0);
    EXPECT_EQ(roots.coverFactor[3], 1.0) << "mixed over the whole area";
    EXPECT_EQ(roots.mass[0] + roots.mass[1], 0);
    EXPECT_EQ(roots.cqestrMass.GetSize(), 0);

    // A perennial applied without operations is not scaled.
    instance.whereGetValues = "VEG_CHOICE_WHERE_GET_VALUES_PERENNIAL_APPLY_WO_OPS";
    CResidue& perennial = Record("RES_DEN_ROOTS_ACTIVE", 0);
    ResAddRootsByDepth(state, perennial, 100);
    // Without the factor the whole profile holds the given 100 instead of 165.
    EXPECT_NEAR(Sum(perennial, 2, 47), 100, 1e-9);
}

TEST_F(VegPools, CqestrRootsFollowTheExponentialDistributionWithoutLag) {
    ResCqestrCallsGet().degreeDaysOverPrecip = FakeLag;
    state.cqestr = 1;
    instance.rootDistCode = 12;  // per metre: k = -0.3048 per inch
    // The shares of the exponential curve above 24 and above 4 inches. The first is about 0.9993
    // and the second about 0.7045; the rate is 12 x 0.0254 = 0.3048 per inch.
    const double f24 = 1 - std::exp(-0.3048 * 24), f4 = 1 - std::exp(-0.3048 * 4);
    EXPECT_NEAR(f24, 0.9993, 1e-4);
    CResidue& twin = Record("RES_DEN_NORMAL", 0, "CQESTR");
    ResAddRootsByDepth(state, twin, 100);
    // F(4) cancels between the total and the increments, so the top four inches get 100 F(24)
    // F(24), about 99.87. As with the depth curve, the given amount is that of the top four
    // inches.
    EXPECT_NEAR(Sum(twin, 2, 5), 100 * f24 * f24, 1e-9);
    // Increments T (G_i - G_{i-1}) with G = F(z) F(24) and T = 100 F(24) / F(4).
    const double total = 100 * f24 / f4 * f24 * f24;
    EXPECT_NEAR(Sum(twin, 2, 25), total, 1e-9);
    ASSERT_EQ(twin.cqestrMass.GetSize(), 1);
    // The cohort takes the mass that went into the soil, not the 100 that was passed in.
    EXPECT_NEAR(twin.cqestrMass[0], total, 1e-9);
    EXPECT_EQ(twin.cqestrAge[0], 0) << "roots get no lag";
    // The hook is installed, so a count of 0 shows that root additions do not call it at all.
    EXPECT_EQ(g_lagCalls, 0);

    // Without a distribution number, or for a record that is not CQESTR, the curve.
    const struct {
        const char* kind;
        int cqestr;
        double number;
    } curves[] = {{"CQESTR", 1, 0}, {"NORMAL", 1, 12}, {"CQESTR", 0, 12}};
    // Each case breaks one of the three conditions for the exponential form: a distribution
    // number, a CQESTR record and the switch being on.
    for (const auto& c : curves) {
        state.cqestr = c.cqestr;
        instance.rootDistCode = c.number;
        CResidue& record = Record("RES_DEN_NORMAL", 0, c.kind);
        ResAddRootsByDepth(state, record, 100);
        EXPECT_NEAR(Sum(record, 2, 25), 165 * CumulativeDepthFraction(24), 1e-9) << c.kind << c.cqestr;
        // The cohort depends on the record's kind and the switch but not on the curve used, so the
        // first case still gets one. Flat additions differ here: they add a cohort to a CQESTR
        // record even with the switch off.
        EXPECT_EQ(record.cqestrMass.GetSize(), c.cqestr && std::string(c.kind) == "CQESTR" ? 1 : 0);
    }
}

// ----- The last value of a text

TEST_F(VegPools, TheLastValueOfAText) {
    // Only the last entry counts. If it has no readable number the answer is kNoValueFloat, with
    // no fall back to the 12.5 or 1 before it. An empty text gives 0, the closing separator may be
    // left out, and a plain colon, single or doubled, separates as well.
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"", 0},
        {"A|:12.5|;B|:3|;", 3},
        {"A|:12.5|;B|:NaN|;", kNoValueFloat},
        {"A|:12.5|;B|:3", 3},
        {"A:7;", 7},
        {"A::7;", 7},
        {"A|:1|;B|;", kNoValueFloat},
        {"A|:1|;B|:nan|;", kNoValueFloat},
        {"A|:1|;B|:0x10|;", kNoValueFloat},
        {"A|:1|;B|:-2.25|;", -2.25},
    };
    for (const auto& c : cases) {
        Text(c.text);
        EXPECT_EQ(KeyValueTextLastValue(state, poolText), c.value) << c.text;
    }
    // A day beyond the attribute is no cell, not the next segment's first day.
    poolText->SetStr("A|:9|;", 0, 1, kVariantInterval, nullptr);
    // Day 3 is one past the three days of the attribute. Counted on flatly from segment 0 it would
    // land on day 0 of segment 1, where the 9 was just stored, so a result of 0 shows that the day
    // is checked on its own.
    state.dayIndex = 3;
    state.segment = 0;
    EXPECT_EQ(KeyValueTextLastValue(state, poolText), 0);
    // A combination reads its day; a cell outside the attribute is an empty text.
    CAttr* comboText = ResidueCore::Param(combo, "TEST_COMBO_POOL_TEXT");
    comboText->SetStr("A|:4|;", 2, 0, kVariantInterval, nullptr);
    state.owner = combo;
    state.comboDay = 2;
    EXPECT_EQ(KeyValueTextLastValue(state, comboText), 4);
    // One past the last of the combination's three days.
    state.comboDay = 3;
    EXPECT_EQ(KeyValueTextLastValue(state, comboText), 0);
    EXPECT_EQ(KeyValueTextLastValue(state, nullptr), 0);
}

// ----- A text of the perennial model applied back

TEST_F(VegPools, APoolTextOfThePerennialModelAddsEachAmountToItsRecord) {
    CResidue& corn = Record("RES_DEN_NORMAL", 0);
    CResidue& wheat = Record("RES_DEN_NORMAL", 1);
    CResidue& cornRoots = Record("RES_DEN_ROOTS_ACTIVE", 0);
    CResidue& wheatWoody = Record("RES_DEN_ROOTS_WOODY", 1);
    CModVegObj model;
    model.Reset(nullptr);
    // Names and amounts are filled in after Reset and Step and directly before the texts are
    // taken, so the texts hold exactly what is set here.
    model.Step(nullptr);
    model.entries[0].entryName = kCorn;
    model.entries[1].entryName = kWheat;
    model.entries[0].standingAdd = 12.25;
    model.entries[1].standingAdd = 7.5;
    // A third has no exact form in six decimals: it is written as 0.333333, about 3e-7 off. The
    // other amounts are short decimals that come back exactly.
    model.entries[1].flatAdd = 1.0 / 3;
    model.entries[0].activeRootResAdd = 30;
    model.entries[1].woodyRootResAdd = 5;
    const struct {
        const char* pool;
        // For ACTIVE_ROOTS this holds although wheat, the second entry, has no such roots: a text
        // ending in wheat with 0 would give 0, so the model must not write that entry last.
        int last;  ///< what applying gives: the last entry has an amount
    } pools[] = {{"STANDING", 1}, {"FLAT", 1}, {"ACTIVE_ROOTS", 1}, {"WOODY_ROOTS", 1}};
    for (const auto& p : pools) {
        std::string text;
        model.TakePoolText(text, p.pool);
        Text(text);
        EXPECT_EQ(ResApplyVegPoolText(poolText, p.pool, state, residues), p.last) << p.pool << ": " << text;
    }
    EXPECT_EQ(corn.mass[0], 12.25);
    EXPECT_EQ(wheat.mass[0], 7.5);
    EXPECT_NEAR(wheat.mass[1], 1.0 / 3, 1e-6) << "six decimals in the text";
    // Corn had no flat amount, so its flat position stays empty although the same record took the
    // standing 12.25.
    EXPECT_EQ(corn.mass[1], 0);
    // The 30 and the 5 each reach only the root class they were set for, scaled and cut at 24
    // inches like every other root addition.
    EXPECT_NEAR(Sum(cornRoots, 2, 25), 1.65 * 30 * CumulativeDepthFraction(24), 1e-9);
    EXPECT_NEAR(Sum(wheatWoody, 2, 25), 1.65 * 5 * CumulativeDepthFraction(24), 1e-9);
}

}  // namespace
