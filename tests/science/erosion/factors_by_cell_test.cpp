// The erosion factors of a slope calculated by cells, on the slope fragment and a small catalog
// of a simulation with two cells: each segment's days copied from its cell's combination with
// the combination's day offset, every other output of the function at the no value (none of
// an earlier approach left).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn.h"
#include "framework/core/sub_obj.h"
#include "science/common/constants.h"
#include "tests/science/slope/cell_catalog.h"
#include "tests/support/message_capture.h"

namespace {

CAttr* Param(CSubObj* object, const char* name) { return object->GetAttr(name, GA_CREATE | GA_BOUND); }

/// A daily output of the slope by (day, segment) or by segment, calculated by the function.
std::string SlopeOutput(const char* name, const char* unit, const char* fn, bool daily = true) {
    return std::string(R"(    <Flt Name=")") + name + R"(" Unit=")" + unit + R"(" Min="-1000" Default="0" Max="1000000" )" +
           (daily ? R"(d0="DAY_IN_SIM" d1="SEGMENT")" : R"(d0="SEGMENT")") + R"( Fn=")" + fn + "\"/>\n";
}

std::string ComboInput(const char* name, const char* unit, const char* days) {
    return std::string(R"(    <Flt Name=")") + name + R"(" Unit=")" + unit + R"(" Min="-1000" Default="0" Max="1000000" d0=")" +
           days + "\"/>\n";
}

std::string Catalog() {
    const std::string combo = ComboInput("SIM_DAY_EI_COMBO", "U_FRACTION", "6") + ComboInput("MAN_DAY_RILL_EXP", "U_NONE", "4") +
                              ComboInput("SIM_DAY_SLOPE_LENGTH_EXPON", "U_FRACTION", "6") +
                              ComboInput("SIM_DAY_BETA_LEFT_SIDE", "U_NONE", "6") + ComboInput("SIM_DAY_LS_TOP_VAL", "U_NONE", "6") +
                              ComboInput("SIM_DAY_LS_BOTTOM_VAL", "U_NONE", "6") + ComboInput("MAN_DAY_OP_DEPTH", "U_MM", "4") +
                              ComboInput("MAN_DAY_OP_PORTION_DIST", "U_PERCENT", "4");
    const char* ls = "FN_SEG_AND_SLOPE_SIM_DAY_LS";
    std::string slope = SlopeOutput("SEG_SIM_DAY_EI", "U_FRACTION", "FN_SEG_SIM_DAY_EI") +
                        SlopeOutput("SEG_SIM_DAY_RILL_EXP", "U_NONE", "FN_SEG_SIM_DAY_RILL_EXP") +
                        SlopeOutput("SEG_SIM_DAY_SLOPE_LENGTH_EXPON", "U_FRACTION", "FN_SEG_SIM_DAY_SLOPE_LENGTH_EXPON") +
                        SlopeOutput("SEG_SIM_DAY_BETA_LEFT_SIDE", "U_NONE", "FN_SEG_SIM_DAY_SLOPE_LENGTH_EXPON") +
                        SlopeOutput("SEG_SIM_DAY_LS_TOP_VAL", "U_NONE", ls) + SlopeOutput("SEG_SIM_DAY_LS_BOTTOM_VAL", "U_NONE", ls) +
                        SlopeOutput("SEG_SIM_DAY_LS_VAL", "U_NONE", ls) + SlopeOutput("SEG_SIM_DAY_S_VAL", "U_NONE", ls) +
                        SlopeOutput("SEG_SIM_DAY_L_VAL", "U_NONE", ls) + SlopeOutput("SLOPE_SIM_DAY_L_VAL", "U_NONE", ls) +
                        SlopeOutput("SEG_SIM_DAY_CENTROID_VAL", "U_FOOT", ls) + SlopeOutput("SEG_S_VAL", "U_NONE", ls, false) +
                        SlopeOutput("SEG_SIM_DAY_OP_DEPTH", "U_MM", "FN_SEG_SIM_DAY_OP_DEPTH") +
                        SlopeOutput("SEG_SIM_DAY_OP_PORTION_DIST", "U_PERCENT", "FN_SEG_SIM_DAY_OP_DEPTH") + R"(  </Obj>
  <CalcFns>
    <Fn Name="FN_SEG_SIM_DAY_EI" Code="FnSegSimDayEI"/>
    <Fn Name="FN_SEG_SIM_DAY_RILL_EXP" Code="FnSegSimDayRillExp"/>
    <Fn Name="FN_SEG_SIM_DAY_SLOPE_LENGTH_EXPON" Code="FnSegSimDaySlopeLengthExpon"/>
    <Fn Name="FN_SEG_AND_SLOPE_SIM_DAY_LS" Code="FnSegAndSlopeSimDayLS"/>
    <Fn Name="FN_SEG_SIM_DAY_OP_DEPTH" Code="FnSegSimDayOpDepth"/>
  </CalcFns>
  <Obj Name="SLOPE">
)";
    return testenv::SlopeCellCatalog({"", combo, slope});
}

/// Combination c's value of day k of a parameter: distinct for every parameter, day and cell.
double Source(int parameter, int c, int k) { return 0.01 * (parameter + 1) + 0.1 * c + 0.001 * k; }

int RunFnOf(CSubObj* slope, const char* output) {
    CFn* fn = Param(slope, output)->GetFn();
    return fn ? fn->Calc(nullptr, 0) : -2;
}

TEST(ErosionFactorsByCell, EachSegmentTakesItsCombinationsDaysAndTheRestHoldsTheNoValue) {
    testenv::PtrCore catalog{Catalog()};
    ASSERT_TRUE(catalog.Started());
    catalog.core.SetState(DLLSTATE_APPRUNNING);
    testenv::MessageCapture messages;
    CSubObj* slope = catalog.Obj("SLOPE", "profiles\\s");
    struct Copy {
        const char* source;
        const char* output;
        const char* unit;
        bool managementDays;  ///< a series by management day, copied from each combination's own offset
    };
    const Copy copies[] = {
        {"SIM_DAY_EI_COMBO", "SEG_SIM_DAY_EI", "U_FRACTION", false},
        {"MAN_DAY_RILL_EXP", "SEG_SIM_DAY_RILL_EXP", "U_NONE", true},
        {"SIM_DAY_SLOPE_LENGTH_EXPON", "SEG_SIM_DAY_SLOPE_LENGTH_EXPON", "U_FRACTION", false},
        {"SIM_DAY_BETA_LEFT_SIDE", "SEG_SIM_DAY_BETA_LEFT_SIDE", "U_NONE", false},
        {"SIM_DAY_LS_TOP_VAL", "SEG_SIM_DAY_LS_TOP_VAL", "U_NONE", false},
        {"SIM_DAY_LS_BOTTOM_VAL", "SEG_SIM_DAY_LS_BOTTOM_VAL", "U_NONE", false},
        {"MAN_DAY_OP_DEPTH", "SEG_SIM_DAY_OP_DEPTH", "U_MM", true},
        {"MAN_DAY_OP_PORTION_DIST", "SEG_SIM_DAY_OP_PORTION_DIST", "U_PERCENT", true},
    };
    // The outputs first hold values of an earlier approach.
    const char* kept[] = {"SEG_SIM_DAY_LS_VAL", "SEG_SIM_DAY_S_VAL", "SEG_SIM_DAY_L_VAL", "SLOPE_SIM_DAY_L_VAL",
                          "SEG_SIM_DAY_CENTROID_VAL"};
    CAttr* cells = testenv::SetTwoCellSlope(catalog, slope, [&](CSubObj* combo, int c) {
        for (int p = 0; p < 8; ++p) {
            const int days = copies[p].managementDays ? 4 : 6;
            for (int k = 0; k < days; ++k)
                Param(combo, copies[p].source)->SetFloat(Source(p, c, k), k, 0, kVariantInterval, copies[p].unit);
        }
    });
    for (const Copy& copy : copies) Param(slope, copy.output)->SetFloat(7, 0, 0, kVariantInterval, copy.unit);
    for (const char* name : kept) Param(slope, name)->SetFloat(7, 0, 0, kVariantInterval, nullptr);
    Param(slope, "SEG_S_VAL")->SetFloat(7, 0, 0, kVariantInterval, nullptr);

    // Without a management set of the simulation the shares are copied and the function fails.
    EXPECT_EQ(RunFnOf(slope, "SEG_SIM_DAY_EI"), -1);
    for (const char* output : {"SEG_SIM_DAY_RILL_EXP", "SEG_SIM_DAY_SLOPE_LENGTH_EXPON", "SEG_SIM_DAY_LS_TOP_VAL",
                               "SEG_SIM_DAY_OP_DEPTH"})
        EXPECT_GE(RunFnOf(slope, output), 0) << output;
    for (int p = 0; p < 8; ++p) {
        CAttr* output = Param(slope, copies[p].output);
        for (int day = 0; day < 6; ++day) {
            // Segment 0 is on cell c1, whose combination starts at its management day 2;
            // segment 1 on c0, from management day 1; a simulation-day series from day 0.
            const int k0 = copies[p].managementDays ? (2 + day) % 4 : day;
            const int k1 = copies[p].managementDays ? (1 + day) % 4 : day;
            EXPECT_NEAR(output->GetFloat(day, 0, kVariantInterval, copies[p].unit), Source(p, 1, k0), 1e-6)
                << copies[p].output << " day " << day;
            EXPECT_NEAR(output->GetFloat(day, 1, kVariantInterval, copies[p].unit), Source(p, 0, k1), 1e-6)
                << copies[p].output << " day " << day;
        }
    }
    for (const char* name : kept) {
        CAttr* output = Param(slope, name);
        for (int i = 0; i < output->GetCount(); ++i)
            EXPECT_EQ(output->GetFloatAt(i, kVariantInterval, nullptr), kNoValueFloat) << name << " " << i;
    }
    EXPECT_EQ(Param(slope, "SEG_S_VAL")->GetFloat(0, 0, kVariantInterval, nullptr), kNoValueFloat);

    for (int c = 0; c < 2; ++c) Param(cells->GetObj(c), "CELL_COMBO_PTR")->SetEntryObj(0, nullptr);
    Param(slope, "SLOPE_SIMULATION_OBJ_PTR")->SetEntryObj(0, nullptr);
}

}  // namespace
