// The canopy relation of standing residue from the senescence canopy-mass values of its
// vegetation: the period of the residue's day, the step back below the minimum canopy, the
// three pieces of the curve, the instance's scale, and the cases that fix nothing.
#include "science/soil/standing_canopy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "science/common/seg_state.h"
#include "science/vegetation/daily/veg_instance.h"
#include "tests/science/management/management_core.h"
#include "tests/science/vegetation/vegetation_core.h"

namespace {

using testenv::VegetationCore;

// Checks VegCanopyFromBiomass, which fixes on a standing residue record the numbers of its
// relation between mass and canopy cover. SetUp enters canopy-mass values for three periods on a
// corn vegetation and ties it to a management row, and Record makes residues that point to that
// row and carry a growth day. A test passes such a record, a biomass and a holder of values
// already read, then inspects the record's canopyCurve. Both the record and the holder keep state
// between calls, so a fresh start needs new ones.
constexpr const char* kForce = "#RD:VEG_COEFF_OBJ_PTR:#RD:COEFF_EROVAN_MODEL_PTR:ERV_COEFF_FORCE_RES_CANOPY";

// The three pointers lead to objects got through the catalog: the corn, its canopy-mass values,
// and the management attribute through which a record finds its vegetation.
struct StandingCanopy : ::testing::Test {
    VegetationCore catalog;
    CFileObj* corn = nullptr;
    CSubObj* values = nullptr;
    CAttr* vegetations = nullptr;

    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        corn = catalog.Vegetation("corn");
        ASSERT_NE(corn, nullptr);
        CSubObj* senescence = VegetationCore::Sub(corn, "VEG_SENESCE_PTR");
        ASSERT_NE(senescence, nullptr);
        values = VegetationCore::Sub(senescence, "VEG_SENES_CANOPY_MASS_VALUES_PTR");
        ASSERT_NE(values, nullptr);
        testenv::ManagementCore::HoldCanopyMassValues(values);  // entered values, not the fit's
        Set("VEG_CANOPY_MASS_SENES_MAX_CANOPY", {60}, "U_PERCENT");
        Set("VEG_CANOPY_MASS_MASS_AT_SENES_MAX_CANOPY", {2000}, "U_POUND_P_AC");
        Set("VEG_CANOPY_MASS_OVERALL_MAX_CANOPY", {90}, "U_PERCENT");
        Set("VEG_CANOPY_MASS_OVERALL_BIOMASS_AT_MAX_CANOPY", {6000}, "U_POUND_P_AC");
        CAttr* starts = VegetationCore::Param(values, "VEG_CANOPY_MASS_STARTING_DAYS");
        starts->SetDimSize(3);
        // Entry i of the C0, B0, C1 and B1 arrays belongs to the period that starts on
        // startDays[i]. From day 60, for example, cover goes from 40 percent at 3000 to 80 percent
        // at 5000.
        const int startDays[] = {10, 30, 60};
        for (int i = 0; i < 3; ++i) CAttr::SetIntAt(starts, startDays[i], i, 0);
        Set("VEG_CANOPY_MASS_C0_VALS", {10, 15, 40}, "U_PERCENT");
        Set("VEG_CANOPY_MASS_B0_VALS", {500, 1000, 3000}, "U_POUND_P_AC");
        Set("VEG_CANOPY_MASS_C1_VALS", {30, 50, 80}, "U_PERCENT");
        Set("VEG_CANOPY_MASS_B1_VALS", {1500, 2500, 5000}, "U_POUND_P_AC");
        // The senescence start may lower the minimum to what its maxima allow; the cases use 20.
        VegetationCore::Param(senescence, "VEG_SENESCE_MIN_CANOPY")->SetFloat(20, 0, 0, kVariantInterval, "U_PERCENT");
        CSubObj* management = catalog.Obj("MANAGEMENT", "managements\\canopy");
        ASSERT_NE(management, nullptr);
        // Two rows are made and the corn is put in the second, so a lookup that ignored the
        // record's row would not find it.
        VegetationCore::Param(management, "OP_DATE")->SetDimSize(2);
        vegetations = VegetationCore::Param(management, "VEG_PTR");
        vegetations->SetStr("vegetations\\corn", 1, 0, kVariantInterval, nullptr);
        ASSERT_EQ(vegetations->GetObj(1), corn);
    }
    void Set(const char* name, const std::vector<double>& numbers, const char* unit) {
        CAttr* attr = VegetationCore::Param(values, name);
        for (size_t i = 0; i < numbers.size(); ++i)
            attr->SetFloat(numbers[i], static_cast<int>(i), 0, kVariantInterval, unit);
    }
    /// A standing record of the corn's row stamped with a growth day.
    std::unique_ptr<CResidue> Record(int day) {
        auto record = std::make_unique<CResidue>("NORMAL", 26);
        record->vegetation = vegetations;
        record->vegetationRow = 1;
        record->growthDay = day;
        return record;
    }
};

TEST_F(StandingCanopy, TheCoverOfTheBiomassByThePeriodOfTheResiduesDay) {
    const double twoThirds = 2.0 / 3;
    struct Case {
        const char* label;
        int day;
        double biomass, scale;
        double c0, c1, b0, b1;  ///< the period used
        double cover;
    };
    // Inside a period the cover rises from c0 to c1 with the two-thirds power of the way from b0
    // to b1: 1000 is halfway from 500 to 1500, giving 10 + 20 * 0.63, about 22.6. Below b0 and
    // above b1 the curve starts from zero and is scaled by the senescence or the overall maximum.
    // In the last case 2000 is doubled to 4000, halfway from 3000 to 5000, giving about 65.2.
    const Case cases[] = {
        {"before the first start: the first period, between its points", 5, 1000, 1, 10, 30, 500, 1500,
         10 + 20 * std::pow(0.5, twoThirds)},
        {"day 45: period 1, whose c0 15 is below the minimum 20, steps back", 45, 1000, 1, 10, 30, 500, 1500,
         10 + 20 * std::pow(0.5, twoThirds)},
        {"day 70, below the period: the senescence curve", 70, 1000, 1, 40, 80, 3000, 5000,
         60 * std::pow(1000.0 / 2000, twoThirds)},
        {"day 70, above the period: the overall curve", 70, 5400, 1, 40, 80, 3000, 5000,
         90 * std::pow(5400.0 / 6000, twoThirds)},
        {"the instance's biomass scale doubles the mass", 70, 2000, 2, 40, 80, 3000, 5000,
         40 + 40 * std::pow(1000.0 / 2000, twoThirds)},
    };
    for (const Case& c : cases) {
        CVegInstance instance;
        instance.biomassScale = c.scale;
        // A new record and a new holder for each case, because a relation once fixed on a record
        // stays as it is.
        auto record = Record(c.day);
        CCanopyMassValues known;
        VegCanopyFromBiomass(&instance, *record, c.biomass, known);
        const double mass = c.scale * c.biomass;
        const double* curve = record->canopyCurve;
        EXPECT_NEAR(curve[3], c.cover, 1e-9) << c.label;
        EXPECT_EQ(curve[0], 6000) << c.label;
        EXPECT_EQ(curve[1], 2000) << c.label;
        EXPECT_EQ(curve[2], 20) << c.label;
        EXPECT_EQ(curve[4], 20) << c.label;
        EXPECT_EQ(curve[5], 90) << c.label;
        // The mass at the minimum canopy is the residue's mass scaled by cover: in the first case
        // 20 / 22.6 * 1000, about 885.
        EXPECT_NEAR(curve[6], 20 / c.cover * mass, 1e-9) << c.label;
        EXPECT_EQ(curve[7], mass) << c.label;
        // The relation rises to the residue's cover as the standing mass comes up to the residue's.
        EXPECT_NEAR(CurveTwoThirdsPower(curve[0], curve[1], curve[2], curve[3], curve[4], curve[5], 0,
                                        mass * (1 - 1e-12), curve[6], curve[7]),
                    c.cover, 1e-6)
            << c.label;
    }
}

TEST_F(StandingCanopy, NothingIsFixedTwiceOrWithoutItsSenescenceValues) {
    CVegInstance instance;
    instance.biomassScale = 1;
    auto record = Record(70);
    CCanopyMassValues known;
    VegCanopyFromBiomass(&instance, *record, 1000, known);
    const double fixed = record->canopyCurve[3];
    // On day 70 a mass of 5400 would give a cover of about 83.9, so an unchanged 37.8 shows that
    // the second call did nothing.
    VegCanopyFromBiomass(&instance, *record, 5400, known);
    EXPECT_EQ(record->canopyCurve[3], fixed) << "fixed once";
    EXPECT_EQ(record->canopyCurve[7], 1000);

    auto noVegetation = Record(70);
    noVegetation->vegetation = nullptr;
    auto noBiomass = Record(70);
    VegCanopyFromBiomass(&instance, *noVegetation, 1000, known);
    // A biomass this close to zero is treated as none.
    VegCanopyFromBiomass(&instance, *noBiomass, 1e-39, known);
    CVegInstance perennial;
    perennial.whereGetValues = "VEG_CHOICE_WHERE_GET_VALUES_PERENNIAL_APPLY_WO_OPS";
    auto perennialRecord = Record(70);
    VegCanopyFromBiomass(&perennial, *perennialRecord, 1000, known);
    // The whole array must still be zero, including the maxima at its start, so these cases leave
    // before anything is written.
    for (const CResidue* r : {noVegetation.get(), noBiomass.get(), perennialRecord.get()})
        for (double number : r->canopyCurve) EXPECT_EQ(number, 0);

    // The model coefficient can switch the relation off.
    CAttr* force = VegetationCore::Param(corn, kForce);
    ASSERT_NE(force, nullptr);
    CAttr::SetIntAt(force, 0, 0, 0);
    auto off = Record(70);
    // A new holder is needed to see the switch, as the one used above keeps what it has read.
    CCanopyMassValues switchedOff;
    VegCanopyFromBiomass(&instance, *off, 1000, switchedOff);
    EXPECT_EQ(off->canopyCurve[3] + off->canopyCurve[7], 0);
    auto readBefore = Record(70);
    VegCanopyFromBiomass(&instance, *readBefore, 1000, known);
    EXPECT_EQ(readBefore->canopyCurve[3], fixed) << "a run keeps the values it read first";
    CAttr::SetIntAt(force, 1, 0, 0);
    CCanopyMassValues switchedOn;
    // The record left unfixed while the relation was off can still be fixed now, again with a new
    // holder.
    VegCanopyFromBiomass(nullptr, *off, 1000, switchedOn);
    EXPECT_NEAR(off->canopyCurve[3], 60 * std::pow(0.5, 2.0 / 3), 1e-9) << "without an instance: scale 1";
}

TEST_F(StandingCanopy, AResidueWithoutCoverHasNoMassAtTheMinimumCanopy) {
    for (const char* name : {"VEG_CANOPY_MASS_SENES_MAX_CANOPY", "VEG_CANOPY_MASS_OVERALL_MAX_CANOPY"})
        Set(name, {0}, "U_PERCENT");
    // With the maxima and the period covers at zero, each piece of the curve gives zero cover.
    Set("VEG_CANOPY_MASS_C0_VALS", {0, 0, 0}, "U_PERCENT");
    Set("VEG_CANOPY_MASS_C1_VALS", {0, 0, 0}, "U_PERCENT");
    auto record = Record(70);
    CCanopyMassValues known;
    VegCanopyFromBiomass(nullptr, *record, 1000, known);
    EXPECT_EQ(record->canopyCurve[3], 0);
    // Scaling the minimum canopy by the cover would divide by zero here, so the mass is set to 0
    // instead, while the residue's own mass is still recorded.
    EXPECT_EQ(record->canopyCurve[6], 0);
    EXPECT_EQ(record->canopyCurve[7], 1000);
}

}  // namespace
