// Residue records made from a RESIDUE object and the owner's coefficients (crop and root rules
// of the climate's frozen-soil switch, both owner types), begin growth with its CQESTR twins and
// the perennial model's root rates, residue removal and flattening.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "framework/catalog/param_access.h"
#include "science/residue/residue_records.h"
#include "science/vegetation/daily/veg_instance.h"
#include "tests/science/residue/residue_core.h"

namespace {

using testenv::ResidueCore;

// The method picks the buried-effect coefficient of a crop record: the new one reads
// ERV_COEFF_SLOPE_BUR_RES_EFF_COEFF_NEW, the old one the coefficient without that ending.
constexpr const char* kNew = "ERV_COEFF_TILLAGE_BIOMASS_REDIST_METHOD_NEW";
constexpr const char* kOld = "ERV_COEFF_TILLAGE_BIOMASS_REDIST_METHOD_OLD";

/// Calls of the soil-carbon hooks, recorded by the fakes below.
struct HookLog {
    std::vector<std::string> calls;
};
// The hooks are plain function pointers and carry no state of their own, so the fakes write to
// this global. SetUp clears it for each test.
HookLog g_hooks;
void FakeInit(CResidue& crop, CSegStateVars&, CResidue& twin) {
    g_hooks.calls.push_back("init " + crop.name + ">" + twin.name);
}
// Besides logging, this fake writes to the last age of the record, so the record must already hold
// at least one age when the hook is called.
void FakeDegreeDays(CSegStateVars&, CResidue& record) {
    g_hooks.calls.push_back("dd " + record.name);
    record.cqestrAge[record.cqestrAge.GetSize() - 1] = -12;
}

// Shared ground for the record tests: a slope and a combination with the same coefficients, one
// climate whose frozen-soil switch the cases set, the residue straw, and a segment state that
// points at the slope. Derived fixtures add a vegetation or a management on top.
struct ResidueRecords : ::testing::Test {
    ResidueCore catalog;
    CSubObj* slope = nullptr;
    CSubObj* combo = nullptr;
    CSubObj* climate = nullptr;
    CFileObj* straw = nullptr;
    CSegStateVars state;
    // The list owns its records, so pointers and references to them are good only as long as the
    // list lives.
    CResiduePtrArray residues;

    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        slope = catalog.Obj("SLOPE", "slopes\\records");
        combo = catalog.Obj("COMBO_OBJ", "combos\\records");
        climate = catalog.Obj("CLIMATE", "climates\\records");
        ASSERT_TRUE(slope && combo && climate);
        // Both owner types get the same values, and the three effect coefficients differ. An
        // expected effect therefore tells which one was read and whether the multiplier 2 was
        // applied: 0.003 is the new one alone, 0.006 the new one doubled.
        for (CSubObj* owner : {slope, combo}) {
            ResidueCore::SetCoeff(owner, "ERV_COEFF_SLOPE_BUR_RES_EFF_COEFF", 0.002);
            ResidueCore::SetCoeff(owner, "ERV_COEFF_SLOPE_BUR_RES_EFF_COEFF_NEW", 0.003);
            ResidueCore::SetCoeff(owner, "ERV_COEFF_SLOPE_ROOT_RES_EFF_COEFF", 0.005);
            ResidueCore::SetCoeff(owner, "ERV_COEFF_NWRR_BURIED_RES_EFF_MULT", 2);
            ResidueCore::SetCoeff(owner, "ERV_COEFF_RES_DEN_COEFF", 0.7);
        }
        // The subsurface coefficient is 0 on purpose, which makes a new record fall back on the
        // surface value 0.02. The 20 % for RothC must arrive in the record as the fraction 0.2.
        straw = catalog.Residue("straw", 20231213,
                                ResidueCore::Text("RES_CLASS", "RES_WHEAT") +
                                    ResidueCore::Number("RES_SURF_DECOMP_COEFF", "0.02", "U_P_DAY") +
                                    ResidueCore::Number("RES_SUB_DECOMP_COEFF", "0", "U_P_DAY") +
                                    ResidueCore::Number("STANDING_DECOMP_FRAC", "0.25", "U_FRACTION") +
                                    ResidueCore::Number("STEM_DECOMP_MULT", "0.6", "U_FRACTION") +
                                    ResidueCore::Number("ROTHC_PORTION_EROVAN_RES_TO_HUM", "20", "U_PERCENT"));
        ASSERT_NE(straw, nullptr);
        state.owner = slope;
        state.layerCount = 10;
        // The hook table is global to the program. It is reset here and again in TearDown, so that
        // fakes installed by one test do not stay for the next.
        ResCqestrCallsReset();
        g_hooks.calls.clear();
    }
    void TearDown() override { ResCqestrCallsReset(); }

    // A combination holds the redistribution method as a coefficient of its own. For a slope the
    // tests set it in the segment state instead.
    static void Method(CSubObj* owner, const char* method) {
        ResidueCore::Coeff(owner, "ERV_COEFF_TILLAGE_BIOMASS_REDIST_METHOD")->StoreStr(method, 0);
    }
    /// The climate with CHOOSE_FROZEN_EI stored (1 or 0), or no climate (-1).
    CSubObj* Climate(int frozen) {
        if (frozen < 0) return nullptr;
        // There is one climate object for the whole fixture, so each call changes the switch for
        // any state that already points to it. Cases must set it just before they make their
        // record.
        CAttr::SetIntAt(ResidueCore::Param(climate, "CHOOSE_FROZEN_EI"), frozen, 0, 0);
        return climate;
    }
    static void InstallFakeHooks() {
        ResCqestrCallsGet().initCqestr = FakeInit;
        ResCqestrCallsGet().degreeDaysOverPrecip = FakeDegreeDays;
    }
    // Builds a record by hand: mass[0] is the standing residue and mass[1] the flat residue on the
    // surface.
    CResidue& Record(const char* density, double standing, double flat, const char* kind = "NORMAL") {
        auto made = std::make_unique<CResidue>(kind, state.layerCount);
        made->densityClass = density;
        made->mass[0] = standing;
        made->mass[1] = flat;
        // The reference is taken before the move, because the pointer is empty afterwards. It
        // stays valid as more records are added, since the list holds pointers and the record
        // itself does not move.
        CResidue& record = *made;
        residues.Add(std::move(made));
        return record;
    }
};

// For a crop record the buried effect is multiplied only when a climate exists and its switch is
// on. The new method on a frozen slope gives 0.003 * 2 = 0.006, and the old method on a frozen
// combination 0.002 * 2 = 0.004. Without a climate the plain 0.002 remains, unlike the rule for
// roots.
TEST_F(ResidueRecords, ANewRecordTakesItsResidueAndTheOwnersCoefficients) {
    const struct {
        const char* label;
        bool onCombo;
        const char* method;
        int frozen;
        bool rothc;
        double effect;
    } cases[] = {
        {"slope, old method, no climate", false, kOld, -1, false, 0.002},
        {"slope, new method, frozen", false, kNew, 1, true, 0.006},
        {"slope, old method, not frozen", false, kOld, 0, false, 0.002},
        {"combination, new method, not frozen", true, kNew, 0, false, 0.003},
        {"combination, old method, frozen", true, kOld, 1, true, 0.004},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        CSegStateVars s;
        s.owner = c.onCombo ? combo : slope;
        s.layerCount = 12;
        s.climate = Climate(c.frozen);
        s.rothc = c.rothc;
        // The method must go where the owner type keeps it: into the combination's coefficient or
        // into the state of a slope segment.
        if (c.onCombo)
            Method(combo, c.method);
        else
            s.tillageRedistMethod = c.method;
        CResiduePtrArray list;
        CResidue* record = ResidueRecordNew(s, list, straw);
        ASSERT_EQ(list.GetSize(), 1);
        // The function returns the record it has just added, and the list keeps the ownership.
        EXPECT_EQ(list[0], record);
        EXPECT_EQ(record->name, "NORMAL");
        EXPECT_EQ(record->residue, straw);
        EXPECT_EQ(record->mass.GetSize(), 12);
        EXPECT_EQ(record->densityClass, "RES_DEN_NORMAL");
        EXPECT_EQ(record->residueClass, "RES_WHEAT");
        EXPECT_EQ(record->classIndex, 1);
        EXPECT_EQ(record->surfaceDecomp, 0.02);
        EXPECT_EQ(record->subsurfaceDecomp, 0.02) << "no subsurface coefficient: the surface one";
        EXPECT_EQ(record->decompInUse, 0.02);
        EXPECT_EQ(record->standingDecompFraction, 0.25);
        EXPECT_EQ(record->stemDecompMult, 0.6);
        EXPECT_EQ(record->useTempLimit, 1);
        EXPECT_NEAR(record->buriedEffectCoeff, c.effect, 1e-12);
        EXPECT_NEAR(record->densityCoeff, 0.7, 1e-12);
        EXPECT_NEAR(record->rothcPortionToHumus, c.rothc ? 0.2 : 0, 1e-12) << "read only with RothC on";
    }
}

// The owner has the same buried-effect coefficients as before, yet a polymer record must get 0:
// the coefficients apply by density class, not just by owner.
TEST_F(ResidueRecords, AnotherDensityClassHasNoBuriedEffect) {
    CFileObj* gel = catalog.Residue("gel", 20231213, ResidueCore::Text("RES_DENSITY", "RES_DEN_POLYMER"));
    CResidue* record = ResidueRecordNew(state, residues, gel);
    EXPECT_EQ(record->densityClass, "RES_DEN_POLYMER");
    EXPECT_EQ(record->buriedEffectCoeff, 0);
}

// The kind decides the density class and the rate in use. NORMAL takes the residue's surface
// coefficient 0.02, while ACTIVE and WOODY take the rates of the perennial state. An unknown kind
// still yields a record, with an empty density class and a rate of 0. The residue's own two
// coefficients are copied whatever the kind.
TEST_F(ResidueRecords, RootRecordsByKindWithTheirOwnFrozenRule) {
    CVegInstance instance;
    instance.perennState->Reset(nullptr);
    // The lines below write to the first entry, so the reset must have left at least one.
    ASSERT_GT(instance.perennState->EntryCount(), 0);
    instance.perennState->entries[0].activeRootDecompCoeff = 0.07;
    instance.perennState->entries[0].woodyRootDecompCoeff = 0.01;
    state.vegInstance = &instance;
    const struct {
        const char* kind;
        const char* density;
        double inUse;
    } kinds[] = {
        {"NORMAL", "RES_DEN_ROOTS_ACTIVE", 0.02},
        {"ACTIVE", "RES_DEN_ROOTS_ACTIVE", 0.07},
        {"WOODY", "RES_DEN_ROOTS_WOODY", 0.01},
        {"OTHER", "", 0},
    };
    // Multiplied unless the switch exists and is 0: also without a climate.
    const struct {
        int frozen;
        double effect;
    } climates[] = {{-1, 0.01}, {1, 0.01}, {0, 0.005}};
    for (const auto& k : kinds) {
        for (const auto& c : climates) {
            SCOPED_TRACE(std::string(k.kind) + ", frozen " + std::to_string(c.frozen));
            state.climate = Climate(c.frozen);
            CResidue* record = RootResidueRecordNew(state, residues, straw, k.kind);
            EXPECT_EQ(record->densityClass, k.density);
            EXPECT_EQ(record->decompInUse, k.inUse);
            EXPECT_EQ(record->surfaceDecomp, 0.02);
            EXPECT_EQ(record->subsurfaceDecomp, 0.02);
            EXPECT_NEAR(record->buriedEffectCoeff, c.effect, 1e-12);
            EXPECT_NEAR(record->densityCoeff, 0.7, 1e-12);
        }
    }
}

/// A vegetation whose residue is straw, with its where-get-values choice and root type.
struct BeginGrowth : ResidueRecords {
    CFileObj* corn = nullptr;
    CAttr* vegetations = nullptr;
    CVegInstance instance;
    // The base SetUp has to run first: it starts the catalogue and makes straw, to which the
    // vegetation made here refers.
    void SetUp() override {
        ResidueRecords::SetUp();
        corn = catalog.File("vegetations\\corn");
        ASSERT_NE(corn, nullptr);
        ResidueCore::Param(corn, "VEG_RES")->SetStr("residues\\straw", 0, 0, kVariantInterval, nullptr);
        CSubObj* management = catalog.Obj("MANAGEMENT", "managements\\growth");
        // Two dates make two rows, and the vegetation goes into row 1 while row 0 stays without
        // one. A record that lost its row number and kept 0 would thus be noticed.
        ResidueCore::Param(management, "OP_DATE")->SetDimSize(2);
        vegetations = ResidueCore::Param(management, "VEG_PTR");
        vegetations->SetStr("vegetations\\corn", 1, 0, kVariantInterval, nullptr);
        state.vegInstance = &instance;
    }
    void Where(const char* choice) { ResidueCore::Param(corn, "VEG_CHOICE_WHERE_GET_VALUES")->StoreStr(choice, 0); }
};

// Beginning growth adds the crop's residue record first and its root record second, and the state
// keeps a pointer to each. Without CQESTR and the perennial model there are no twins and no woody
// roots.
TEST_F(BeginGrowth, ACropStartsItsResidueAndRootRecords) {
    // A value other than 0, so that the check below shows that growth starts the count again.
    instance.daysGrowing = 40;
    ResBeginGrowth(state, 1, residues, vegetations);
    EXPECT_EQ(state.vegetation, corn);
    ASSERT_EQ(residues.GetSize(), 2);
    EXPECT_EQ(state.newCropRecord, residues[0]);
    EXPECT_EQ(state.rootRecord, residues[1]);
    EXPECT_EQ(residues[0]->densityClass, "RES_DEN_NORMAL");
    EXPECT_EQ(residues[0]->vegetation, vegetations);
    EXPECT_EQ(residues[1]->densityClass, "RES_DEN_ROOTS_ACTIVE");
    EXPECT_EQ(residues[1]->vegetation, vegetations);
    EXPECT_EQ(residues[0]->vegetationRow, 1) << "the record names the vegetation of its row";
    EXPECT_EQ(residues[1]->vegetationRow, 1);
    EXPECT_EQ(state.newCropTwin, nullptr);
    EXPECT_EQ(state.woodyRootRecord, nullptr);
    EXPECT_EQ(instance.whereGetValues, "VEG_CHOICE_WHERE_GET_VALUES_ENTER_DIRECT");
    EXPECT_EQ(instance.daysGrowing, 0);
    EXPECT_EQ(instance.rootDistCode, 0) << "set only with CQESTR on";

    CResiduePtrArray none;
    // Row 5 lies beyond the two dates, and the second call has no vegetation parameter at all.
    // Both must return without adding a record.
    CSegStateVars other;
    ResBeginGrowth(other, 5, none, vegetations);
    ResBeginGrowth(other, 0, none, nullptr);
    EXPECT_EQ(none.GetSize(), 0) << "a row without a vegetation starts nothing";
}

// Each start adds four records in the order crop, crop twin, root, root twin, so three starts make
// 12. The last start fills places 8 to 11, which is why the state's twins are records 9 and 11.
// The hooks are called twice in each start, six times in all.
TEST_F(BeginGrowth, WithCqestrEveryRecordHasATwinSetUpByTheSoilCarbonScience) {
    InstallFakeHooks();
    state.cqestr = 1;
    const struct {
        const char* type;
        double number;
    } types[] = {{"CQESTR_VEG_ROOT_DIST_TYPE_LEGUME", 12}, {"CQESTR_VEG_ROOT_DIST_TYPE_MAIZE", 8},
                 {"CQESTR_VEG_ROOT_DIST_TYPE_EROVAN", 0}};
    // The type that expects 0 comes last, after 12 and 8, so its 0 must be written by the call and
    // cannot be left over from the start.
    for (const auto& t : types) {
        ResidueCore::Param(corn, "CQESTR_VEG_ROOT_DIST_TYPE")->StoreStr(t.type, 0);
        ResBeginGrowth(state, 1, residues, vegetations);
        EXPECT_EQ(instance.rootDistCode, t.number) << t.type;
    }
    ASSERT_EQ(residues.GetSize(), 12);
    EXPECT_EQ(residues[1]->name, "CQESTR");
    EXPECT_EQ(state.newCropTwin, residues[9]);
    EXPECT_EQ(state.rootTwin, residues[11]);
    EXPECT_EQ(state.rootTwin->densityClass, "RES_DEN_ROOTS_ACTIVE");
    EXPECT_EQ(state.rootTwin->vegetationRow, 1);
    EXPECT_EQ(g_hooks.calls.size(), 6u);
    EXPECT_EQ(g_hooks.calls[0], "init NORMAL>CQESTR");
}

TEST_F(BeginGrowth, APerennialWithoutOperationsTakesItsRootRatesFromHalfLives) {
    Where("VEG_CHOICE_WHERE_GET_VALUES_PERENNIAL_APPLY_WO_OPS");
    CSubObj* perennial = GetParamPtr("VEG_PERENNIAL_PTR", corn);
    ASSERT_NE(perennial, nullptr);
    const struct {
        double active, woody;          ///< half lives, days
        double activeRate, woodyRate;  ///< per day
    } cases[] = {
        {10, 50, std::log(2.0) / 10, std::log(2.0) / 50},
        {0.5, 1, 0.02, std::log(2.0)},  // under a day: the residue's surface coefficient
    };
    for (const auto& c : cases) {
        ResidueCore::Param(perennial, "RES_ACTIVE_ROOTS_RES_DECOMP_HALF_LIFE")
            ->SetFloat(c.active, 0, 0, kVariantInterval, "U_DAYS");
        ResidueCore::Param(perennial, "RES_WOODY_ROOTS_RES_DECOMP_HALF_LIFE")
            ->SetFloat(c.woody, 0, 0, kVariantInterval, "U_DAYS");
        // Each case has its own instance and list, so neither rates nor records of the case before
        // can satisfy the checks. The state points at this local object only until the next pass
        // sets it again.
        CVegInstance fresh;
        state.vegInstance = &fresh;
        CResiduePtrArray list;
        ResBeginGrowth(state, 1, list, vegetations);
        ASSERT_EQ(fresh.perennState->EntryCount(), 1) << "reset for the vegetation";
        EXPECT_NEAR(fresh.perennState->entries[0].activeRootDecompCoeff, c.activeRate, 1e-15);
        EXPECT_NEAR(fresh.perennState->entries[0].woodyRootDecompCoeff, c.woodyRate, 1e-15);
        // The order is crop, active roots, woody roots, each root record with the rate of its own
        // kind in use.
        ASSERT_EQ(list.GetSize(), 3);
        EXPECT_EQ(state.rootRecord, list[1]);
        EXPECT_EQ(state.woodyRootRecord, list[2]);
        EXPECT_EQ(list[1]->densityClass, "RES_DEN_ROOTS_ACTIVE");
        EXPECT_NEAR(list[1]->decompInUse, c.activeRate, 1e-15);
        EXPECT_EQ(list[2]->densityClass, "RES_DEN_ROOTS_WOODY");
        EXPECT_NEAR(list[2]->decompInUse, c.woodyRate, 1e-15);
        EXPECT_EQ(fresh.whereGetValues, "VEG_CHOICE_WHERE_GET_VALUES_PERENNIAL_APPLY_WO_OPS");
    }
}

// ----- Remove and flatten

struct RemoveFlatten : ResidueRecords {
    // The shares come from the management's row, not from the process: 40 % of the flat and 10 %
    // of the standing residue. They stand in row 1, which the state names as its operation row, so
    // reading row 0 would give other amounts.
    CSubObj* management = nullptr;
    CSubObj* remove = nullptr;
    void SetUp() override {
        ResidueRecords::SetUp();
        management = catalog.Obj("MANAGEMENT", "managements\\remove");
        ResidueCore::Param(management, "OP_DATE")->SetDimSize(2);
        ResidueCore::Param(management, "MAN_OP_FLAT_RES_REMOVE")->SetFloat(40, 1, 0, kVariantInterval, "U_PERCENT");
        ResidueCore::Param(management, "MAN_OP_STAND_RES_REMOVE")->SetFloat(10, 1, 0, kVariantInterval, "U_PERCENT");
        remove = catalog.Obj("OP_PROCESS_REMOVE_RES", "");
        ASSERT_NE(remove, nullptr);
        state.management = management;
        state.operationRow = 1;
        state.process = remove;
    }
    // With 1 the removal goes through all records of the list; with 0 it touches only the state's
    // current crop record and its twin.
    void AllRecords(int all) { CAttr::SetIntAt(ResidueCore::Param(remove, "OP_ALL_RES_REM"), all, 0, 0); }
};

// The crop loses 500 * 0.4 + 100 * 0.1 = 210, which is the returned amount. The twin loses as much
// but is not added, since it describes the same residue a second time.
TEST_F(RemoveFlatten, RemovalTakesItsSharesFromEveryRecordAndCountsTheNormalOnes) {
    CResidue& crop = Record("RES_DEN_NORMAL", 100, 500);
    CResidue& twin = Record("RES_DEN_NORMAL", 100, 500, "CQESTR");
    twin.cqestrMass.Add(300);
    twin.cqestrMass.Add(60);
    CResidue& humus = Record("RES_DEN_HUMUS", 0, 0, "ROTH_C");
    AllRecords(1);
    EXPECT_NEAR(ResRemove(state, residues), 500 * 0.4 + 100 * 0.1, 1e-9);
    EXPECT_NEAR(crop.mass[1], 300, 1e-9);
    EXPECT_NEAR(crop.mass[0], 90, 1e-9);
    EXPECT_NEAR(twin.mass[1], 300, 1e-9);
    // The twin's CQESTR masses shrink by the share of surface mass that remains: (300 + 90) / 600
    // = 0.65, so 300 becomes 195 and 60 becomes 39.
    const double ratio = 390.0 / 600;
    EXPECT_NEAR(twin.cqestrMass[0], 300 * ratio, 1e-9);
    EXPECT_NEAR(twin.cqestrMass[1], 60 * ratio, 1e-9);
    EXPECT_EQ(humus.mass[1], 0);
}

// Without a current crop record nothing is taken, even though the list holds a normal record. With
// one, the amount is 1000 * 0.4 + 200 * 0.1 = 420, and the other record keeps its 500.
TEST_F(RemoveFlatten, RemovalFromTheCurrentCropOnly) {
    AllRecords(0);
    CResidue& other = Record("RES_DEN_NORMAL", 100, 500);
    EXPECT_EQ(ResRemove(state, residues), 0) << "no current crop record";
    EXPECT_EQ(other.mass[1], 500);

    CResidue& crop = Record("RES_DEN_NORMAL", 200, 1000);
    CResidue& twin = Record("RES_DEN_NORMAL", 200, 1000, "CQESTR");
    twin.cqestrMass.Add(1200);
    state.cropRecord = &crop;
    state.cropTwin = &twin;
    state.cqestr = 1;
    EXPECT_NEAR(ResRemove(state, residues), 1000 * 0.4 + 200 * 0.1, 1e-9);
    EXPECT_NEAR(crop.mass[1], 600, 1e-9);
    EXPECT_EQ(other.mass[1], 500);
    // The twin follows its crop: 180 standing and 600 flat are left of 1200, so its CQESTR mass
    // falls to 780.
    EXPECT_NEAR(twin.mass[0], 180, 1e-9);
    EXPECT_NEAR(twin.cqestrMass[0], 1200 * 780.0 / 1200, 1e-9);

    // The state still points to a crop record here, but an empty list alone is enough to make the
    // removal return 0.
    CResiduePtrArray empty;
    EXPECT_EQ(ResRemove(state, empty), 0);
}

// The share moved is looked up by the record's class index. Wheat at index 1 moves 100 * 0.3 = 30
// from standing to flat, giving 70 and 80; corn at index 2 moves 200 * 0.8 = 160. No mass is lost.
// Root and humus records keep their standing mass whatever their index.
TEST_F(RemoveFlatten, FlatteningMovesTheClassShareOfStandingResidue) {
    CSubObj* flatten = catalog.Obj("OP_PROCESS_FLATTEN_RES", "");
    ASSERT_NE(flatten, nullptr);
    CAttr* coeffs = ResidueCore::Param(flatten, "OP_FLATTEN_RES_FLATTEN_COEFF");
    // Places 1 and 2 are written next, so the table needs at least three entries.
    ASSERT_GE(coeffs->GetCount(), 3);
    coeffs->SetFloat(0.3, 1, 0, kVariantInterval, "U_FRACTION");
    coeffs->SetFloat(0.8, 2, 0, kVariantInterval, "U_FRACTION");
    state.process = flatten;
    CResidue& wheat = Record("RES_DEN_NORMAL", 100, 50);
    wheat.classIndex = 1;
    CResidue& corn = Record("RES_DEN_NORMAL", 200, 0);
    corn.classIndex = 2;
    CResidue& little = Record("RES_DEN_NORMAL", 0.01, 0);
    little.classIndex = 2;
    CResidue& roots = Record("RES_DEN_ROOTS_WOODY", 100, 0);
    roots.classIndex = 2;
    CResidue& humus = Record("RES_DEN_HUMUS", 100, 0);
    humus.classIndex = 2;
    ResFlatten(state, residues);
    EXPECT_NEAR(wheat.mass[0], 70, 1e-12);
    EXPECT_NEAR(wheat.mass[1], 80, 1e-12);
    EXPECT_NEAR(corn.mass[0], 40, 1e-12);
    EXPECT_NEAR(corn.mass[1], 160, 1e-12);
    EXPECT_EQ(little.mass[0], 0.01) << "0.01 lb/ac or less stays standing";
    EXPECT_EQ(roots.mass[0], 100);
    EXPECT_EQ(humus.mass[0], 100);
}

}  // namespace

namespace {

// After a reset the hook table holds CQESTR's own functions, and this test runs them in place of
// the fakes. The first factor of a twin comes from the residue type and the second from the
// nitrogen class. For the root twin the first is 0.35 instead of 0.6, while the second is shared.
TEST_F(BeginGrowth, CqestrsOwnServicesGiveTheTwinsTheFactorsOfTheirResidue) {
    EXPECT_EQ(ResCqestrCallsGet().initCqestr, &CqestrInitTwin);
    EXPECT_EQ(ResCqestrCallsGet().degreeDaysOverPrecip, &CqestrDegreeDaysOverPrecip);
    straw->GetAttr("CQESTR_RES_TYPE", GA_CREATE | GA_BOUND)->StoreStr("CQESTR_RES_TYPE_PRE_DECOMP_OM", 0);
    straw->GetAttr("CQESTR_N_CONTENT_CLASS", GA_CREATE | GA_BOUND)->StoreStr("CQESTR_N_CONTENT_CLASS_HIGH", 0);
    state.cqestr = 1;
    ResBeginGrowth(state, 1, residues, vegetations);
    ASSERT_NE(state.newCropTwin, nullptr);
    ASSERT_NE(state.rootTwin, nullptr);
    EXPECT_EQ(state.newCropTwin->cqestrRate[0], 0.6);
    EXPECT_EQ(state.newCropTwin->cqestrRate[1], 3.407);
    // A root twin is a root whatever its residue's type.
    EXPECT_EQ(state.rootTwin->cqestrRate[0], 0.35);
    EXPECT_EQ(state.rootTwin->cqestrRate[1], 3.407);
    EXPECT_EQ(state.newCropTwin->residue, straw);
    EXPECT_EQ(state.newCropTwin->mass.GetSize(), state.layerCount);
}

}  // namespace
