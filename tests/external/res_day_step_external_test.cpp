// The residue day step against python: residue laid flat by an operation without a disturbing
// process decays by first-order decay over the day's limits, M0 * prod exp(-k L_d), and the
// soil moisture sum is the running sum of P - m ET clipped at 0, with the climate day counted
// from the first operation's date.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "science/management/operation.h"
#include "science/residue/res_day_step.h"
#include "tests/science/management/management_core.h"
#include "tests/external/python_numbers.h"
#include "tests/support/test_env.h"

namespace {

using testenv::ManagementCore;
using testenv::PythonList;

constexpr int kDays = 40;
constexpr int kLayers = 10;
// Day d reads climate index (350 + d - 1) % 365: day 0 reads 349, day 15 reads 364 and day 16
// wraps to 0.
constexpr int kFirstDate = 350;  // the climate days run over the year's end

CAttr* Param(CSubObj* object, const char* name) { return ManagementCore::Param(object, name); }

struct ResDayStepExternal : testenv::ManagementTest {};

TEST_F(ResDayStepExternal, AFlatAdditionDecaysByTheDailyLimitsAndTheMoistureSumIsClipped) {
    if (!testenv::HaveTool("python3")) GTEST_SKIP() << "python3 missing";
    CFileObj* straw = catalog.File("residues\\straw");
    ASSERT_NE(straw, nullptr);
    Param(straw, "RES_MASS_COVER_CHOICE")->SetStr("RES_MASS_COVER_CHOICE_BY_MASS", 0, 0, kVariantInterval, nullptr);
    // This coefficient is the k of the python script, and the 1500 added below its starting mass;
    // change them together.
    catalog.Set(straw, "RES_SURF_DECOMP_COEFF", 0.015, "U_P_DAY");
    ASSERT_NE(catalog.Operation("operations\\manure", {"OP_PROCESS_ADD_OTHER_RES"}), nullptr);
    CFileObj* man = catalog.File("managements\\manure");
    ManagementCore::Rows(man, {kFirstDate}, {"operations\\manure"}, {""});
    Param(man, "EXT_RES_PTR")->SetStr("residues\\straw", 0, 0, kVariantInterval, nullptr);
    Param(man, "RES_ADDED")->DoCmdSetStr("1500", 0, 0, -2, "U_POUND_P_AC");
    CFileObj* slope = catalog.Slope("manure", {"managements\\manure"});
    Param(slope, "SLOPE_APPROACH")->SetStr("SLOPE_APPROACH_BY_SEGMENT", 0, 0, kVariantInterval, nullptr);
    Param(slope, "SEGMENT")->SetDimSize(1);
    Param(slope, "SEG_MAN_LAYER")->SetFloat(0, 0, 0, kVariantInterval, nullptr);
    Param(slope, "SEG_MAN")->SetStr("managements\\manure", 0, 0, kVariantInterval, nullptr);
    // Announced only after all three are set, so the segment, its management and its layer are
    // complete when the change is made known.
    for (const char* p : {"SEGMENT", "SEG_MAN", "SEG_MAN_LAYER"}) AnnounceChange(Param(slope, p));
    Param(Param(slope, "SLOPE_RES_INPUTS_PTR")->GetObj(0), "SLOPE_RES_INPUTS_RES_AMT");
    catalog.Run();

    CSegStateVars state;
    state.owner = slope;
    state.management = man;
    state.layerCount = kLayers;
    state.depthToSumRoots = 10;
    state.depthToSumBuriedRes = 4;
    state.etMultiplier = 0.8;
    CResiduePtrArray residues;
    // The removal rates are zero, so decay alone lowers the mass. The temperature and rain limits
    // stay at 0.9, unlike the combined limit, so a decay that used them instead would miss the
    // expected values.
    std::vector<double> limit(kDays), other(kDays, 0.9), density(kDays, 1.0), zero(kDays, 0);
    // The limits jump between 0.05 and 0.95 from day to day (0.05, 0.68, 0.32, ...), so a shift by
    // one day would show in the mass.
    for (int d = 0; d < kDays; ++d) limit[d] = 0.05 + 0.9 * ((d * 7) % 11) / 10.0;
    std::vector<double> precip(365), et(365);
    for (int c = 0; c < 365; ++c) {
        // Large rain every fourth day and little between makes the sum both rise and hit zero.
        // Index 349 gives 0.25 - 0.8 * 4.99, clipped to 0; index 352 gives 8.5 - 0.8 * 5.02 =
        // 4.484.
        precip[c] = c % 4 == 0 ? 7.5 + c % 3 : 0.25 * (c % 2);
        // Every fifth value is negative, which must count as no evapotranspiration and not add
        // water.
        et[c] = c % 5 == 0 ? -1.0 : 1.5 + 0.01 * c;
    }
    ResDayInputs in;
    in.days = kDays;
    // The inputs hold bare pointers into these vectors, which must stay alive and keep their size
    // until the step has run.
    in.decompLimit = limit.data();
    in.decompLimitTemp = in.decompLimitPpt = other.data();
    in.density = density.data();
    in.standardRemovalRate = in.perennRemovalRate = zero.data();
    in.precipitation = precip.data();
    in.et = et.data();
    in.opDate = Param(man, "OP_DATE");
    in.opPtr = Param(man, "OP_PTR");
    in.vegPtr = Param(man, "VEG_PTR");
    // Neither a mass nor a clipped sum can be -7, so a slot that still holds it was not written.
    std::vector<std::vector<double>> columns(kOutCount, std::vector<double>(kDays, -7));
    ResDayOutputs out;
    for (int slot = 0; slot < kOutCount; ++slot) out.day[slot] = columns[slot].data();
    ResInitialValues initial;
    ASSERT_EQ(SegSimDayResStep(state, residues, in, out, kDays - 1, 1, 0, initial), 1);
    ASSERT_EQ(residues.GetSize(), 1);

    // Repeats the calculation from the same inputs, printed exactly. The mass decays on the first
    // day already: 1500 * exp(-0.015 * 0.05) is about 1498.88.
    const std::string script = testenv::WriteFile(
        "residue/day_step.py",
        "import math\n"
        "L = " + PythonList(limit) + "\n"
        "P = " + PythonList(precip) + "\n"
        "ET = " + PythonList(et) + "\n"
        "m, s = 1500.0, 0.0\n"
        "for d in range(len(L) - 1):\n"
        "    m *= math.exp(-0.015 * L[d])\n"
        "    c = (" + std::to_string(kFirstDate) + " + d - 1) % 365\n"
        "    s = max(0.0, s + P[c] - 0.8 * max(0.0, ET[c]))\n"
        "    print('%.17g %.17g' % (m, s))\n");
    const testenv::CommandResult result = testenv::Run("python3 '" + script + "'");
    ASSERT_EQ(result.exitCode, 0) << result.output;
    std::istringstream lines(result.output);
    int checked = 0;
    for (int d = 0; d < kDays - 1; ++d) {
        double mass = 0, sum = 0;
        ASSERT_TRUE(lines >> mass >> sum) << result.output;
        EXPECT_NEAR(columns[kOutCoverMassSum][d], mass, 1e-9 * mass) << "day " << d;
        // The sum is exactly 0 on clipped days, where a purely relative tolerance would be 0 too;
        // the floor of 1 keeps it usable.
        EXPECT_NEAR(columns[kOutNetSoilMoisture][d], sum, 1e-9 * std::max(1.0, sum)) << "day " << d;
        ++checked;
    }
    EXPECT_EQ(checked, kDays - 1);
    EXPECT_EQ(columns[kOutCoverMassSum][kDays - 1], -7) << "the last day runs its operations only";
}

}  // namespace
