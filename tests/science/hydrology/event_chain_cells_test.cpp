// A slope of three cells on the real catalog, switched to cells through the edit road after an
// earlier approach left its values: the event dates of its first cell's combination, each
// segment's event values, yearly event values, event runoff depths, adjusted depths,
// irrigation and decomposition limits from its cell's combination, and the no value wherever no
// combination gives one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/combo_name.h"
#include "framework/core/file_sys.h"
#include "science/common/constants.h"
#include "tests/science/management/management_core.h"
#include "tests/support/message_capture.h"

namespace {

using testenv::ManagementCore;

constexpr int kCells = 3;
constexpr int kEvents = 3;
constexpr int kDays = 4;
constexpr double kEarlier = 7;  ///< what the earlier approach left in every output

CAttr* Param(CSubObj* object, const char* name) { return ManagementCore::Param(object, name); }

void HoldSize(CSubObj* object, const char* name, int size) {
    CAttr* attr = Param(object, name);
    attr->SetCalcFn("");
    attr->SetDimSize(size);
    AnnounceChange(attr);
}

/// A combination series and the slope output it fills.
struct Copy {
    const char* source;
    const char* output;
    const char* unit;
    bool byDay;          ///< a management-day series, else one of the events
    bool whole = false;  ///< a whole-number series
};
const Copy kCopies[] = {
    {"COMBO_RUNOFF_EVENT_SIM_DAY_INDEX", "SEG_RUNOFF_EVENT_SIM_DAY_INDEX", nullptr, false, true},
    {"COMBO_RUNOFF_EVENT_PPT_DEPTH", "SEG_RUNOFF_EVENT_PPT_DEPTH", "U_MM", false},
    {"COMBO_RUNOFF_EVENT_PPT_DURATION", "SEG_RUNOFF_EVENT_DURATION", "U_HOURS", false},
    {"COMBO_RUNOFF_EVENT_RAIN_DATA_DURATION", "SEG_RUNOFF_EVENT_RAIN_DATA_DURATION", "U_HOURS", false},
    {"COMBO_RUNOFF_EVENT_NORMAL_RUNOFF_DEPTH", "SEG_RUNOFF_EVENT_NORMAL_RUNOFF_DEPTH", "U_MM", false},
    {"COMBO_RUNOFF_EVENT_START_TIME_HRS", "SEG_RUNOFF_EVENT_PPT_START_TIME_HRS", "U_HOURS", false},
    {"COMBO_RUNOFF_EVENT_TIME_TO_PEAK", "SEG_RUNOFF_EVENT_PPT_TIME_TO_PEAK", "U_HOURS", false},
    {"COMBO_RUNOFF_EVENT_NUM_EVENTS", "SEG_RUNOFF_EVENT_NUM_EVENTS", nullptr, false, true},
    {"COMBO_RUNOFF_EVENT_RUNOFF_DEPTH", "SEG_RUNOFF_EVENT_RUNOFF_DEPTH", "U_MM", false},
    {"COMBO_EVENT_ADJUST_NET_INFIL_DEPTH", "SEG_EVENT_ADJUST_NET_INFIL_DEPTH", "U_MM", false},
    {"COMBO_RUNOFF_EVENT_ADJUST_RUNOFF_DEPTH", "SEG_EVENT_ADJUST_RUNOFF_DEPTH", "U_MM", false},
    {"COMBO_RUNOFF_EVENT_ADJUST_NET_RUNOFF_DEPTH", "SEG_EVENT_ADJUST_NET_RUNOFF_DEPTH", "U_MM", false},
    {"COMBO_RUNOFF_EVENT_ADJUST_DISCHARGE", "SEG_EVENT_ADJUST_DISCHARGE", "U_FT3_P_FT", false},
    {"MAN_DAY_IRRIG_DEPTH", "SEG_SIM_DAY_IRRIG_DEPTH", "U_INCH", true},
    {"MAN_DAY_DECOMP_LIMIT", "SEG_SIM_DAY_DECOMP_LIMIT", "U_FRACTION", true},
    {"MAN_DAY_DECOMP_LIMIT_TEMP", "SEG_SIM_DAY_DECOMP_LIMIT_TEMP", "U_FRACTION", true},
    {"MAN_DAY_DECOMP_LIMIT_PPT", "SEG_SIM_DAY_DECOMP_LIMIT_PPT", "U_FRACTION", true},
    {"MAN_DAY_RUNOFF_ADJUSTMENT", "SEG_SIM_DAY_RUNOFF_ADJUSTMENT", nullptr, true},
};
constexpr int kCopyCount = sizeof kCopies / sizeof kCopies[0];
/// Outputs no combination gives under the cell approach: the no value.
constexpr const char* kNoValueOutputs[] = {"SLOPE_RUNOFF_EVENT_PPT_DEPTH", "SLOPE_RUNOFF_EVENT_NORMAL_RUNOFF_DEPTH",
                                           "SLOPE_RUNOFF_EVENT_DURATION", "SLOPE_EVENT_ADJUST_NET_RUNOFF_DEPTH"};
/// A combination's one yearly event value and the segment output that takes it; cell c's is
/// base + c.
struct Yearly {
    const char* source;
    const char* output;
    double base;
};
const Yearly kYearly[] = {{"COMBO_RUNOFF_EVENT_YEARLY_SR", "SEG_RUNOFF_EVENT_YEARLY_SR", 40},
                          {"COMBO_RUNOFF_EVENT_YEARLY_RUNOFF_ADJUST_RATIO", "SEG_RUNOFF_EVENT_YEARLY_RUNOFF_ADJUST_RATIO", 0.5}};

/// Combination c's value of index i of copy p: distinct for every copy, cell and index, a
/// fraction for the daily series and a whole number for the whole-number ones.
double Source(int p, int c, int i) {
    return kCopies[p].whole ? 100 * (p + 1) + 10 * c + i : 0.01 * (p + 1) + 0.1 * c + 0.001 * i;
}
std::string CellName(int c) { return "events-cells-" + std::to_string(c + 1); }

struct EventChainCells : ::testing::Test {
    ManagementCore catalog;
    testenv::MessageCapture messages;
    CFileObj* slope = nullptr;
    std::vector<CSubObj*> combos;

    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        catalog.core.SetState(DLLSTATE_APPRUNNING);
        catalog.File("climates\\c");
        CFileObj* simulation = catalog.File("simulations\\events-cells");
        slope = catalog.File("profiles\\events-cells");
        ASSERT_TRUE(simulation && slope);
        HoldSize(simulation, "SIM_CELL_INDEX", kCells);
        CAttr* names = Param(simulation, "SIM_CELL_NAME");
        names->SetCalcFn("");
        for (int c = 0; c < kCells; ++c) {
            names->SetStr(CellName(c).c_str(), c, 0, kVariantInterval, nullptr);
            CSubObj* cell = Param(simulation, "SIM_CELL_PTR")->GetObj(c);
            ASSERT_NE(cell, nullptr);
            combos.push_back(Combo(c));
            CAttr* pointer = Param(cell, "CELL_COMBO_PTR");
            pointer->SetCalcFn("");
            pointer->SetEntryObj(0, combos.back());
        }
        AnnounceChange(names);
        HoldSize(slope, "SEGMENT", kCells);
        HoldSize(slope, "DAY_IN_SIM", kDays);
        CAttr* segmentCells = Param(slope, "HILLSLOPE_SEG_CELL_NAMES");
        segmentCells->SetCalcFn("");
        for (int c = 0; c < kCells; ++c) segmentCells->SetStr(CellName(c).c_str(), c, 0, kVariantInterval, nullptr);
        AnnounceChange(segmentCells);
        CAttr* simPointer = Param(slope, "SLOPE_SIMULATION_OBJ_PTR");
        simPointer->SetCalcFn("");
        simPointer->SetEntryObj(0, simulation);
        AnnounceChange(simPointer);
    }

    /// Cell c's combination with its events (dates 1001 + 10 c + j) and series held.
    CSubObj* Combo(int c) {
        const std::string steep = "COMBO_INITIAL_STEEP=\"" + std::to_string(c + 1) + "\"";
        const std::string name = ComboNameFormat("COMBO_CLIMATE_PTR=\"climates\\c\"", steep.c_str(), nullptr);
        CSubObj* combo = catalog.core.FileSys().OpenByRefName(name.c_str());
        EXPECT_NE(combo, nullptr);
        if (!combo) return nullptr;
        HoldSize(combo, "COMBO_DAY_IN_SIM", kDays);
        HoldSize(combo, "COMBO_MAN_INSTANCE_DAY_IN_MAN", kDays);
        CAttr* dates = Param(combo, "COMBO_RUNOFF_EVENT_DATE");
        dates->SetCalcFn("");
        dates->SetDimSize(kEvents);
        for (int j = 0; j < kEvents; ++j) CAttr::SetIntAt(dates, 1001 + 10 * c + j, j, 0);
        AnnounceChange(dates);
        for (int p = 0; p < kCopyCount; ++p) {
            CAttr* attr = Param(combo, kCopies[p].source);
            attr->SetCalcFn("");
            for (int i = 0, n = kCopies[p].byDay ? kDays : kEvents; i < n; ++i)
                attr->SetFloat(Source(p, c, i), i, 0, kVariantInterval, kCopies[p].unit);
            AnnounceChange(attr);
        }
        for (const Yearly& yearly : kYearly) {
            CAttr* attr = Param(combo, yearly.source);
            attr->SetCalcFn("");
            attr->SetFloat(yearly.base + c, 0, 0, kVariantInterval, nullptr);
            AnnounceChange(attr);
        }
        return combo;
    }
};

TEST_F(EventChainCells, SwitchedToCellsTheSlopeHoldsItsCellsValuesAndNoneOfTheEarlierApproach) {
    // The earlier approach's values in every output, at the sizes it left.
    CAttr* slopeDates = Param(slope, "SLOPE_RUNOFF_EVENT_DATE");
    slopeDates->SetDimSize(kEvents);
    for (int j = 0; j < kEvents; ++j) CAttr::SetIntAt(slopeDates, 5000 + j, j, 0);
    for (const Copy& copy : kCopies) {
        CAttr* output = Param(slope, copy.output);
        for (int i = 0, n = copy.byDay ? kDays : kEvents; i < n; ++i)
            for (int s = 0; s < kCells; ++s) output->SetFloat(kEarlier, i, s, kVariantInterval, nullptr);
    }
    for (const char* name : kNoValueOutputs) {
        CAttr* output = Param(slope, name);
        for (int i = 0; i < output->Dims().GetSize(0); ++i)
            for (int s = 0; s < std::max(1, output->Dims().GetSize(1)); ++s) output->SetFloat(kEarlier, i, s, kVariantInterval, nullptr);
    }
    for (const char* name : {"SLOPE_RUNOFF_EVENT_RUNOFF_DEPTH", "SLOPE_EVENT_ADJUST_NET_INFIL_DEPTH"})
        for (int j = 0; j < kEvents; ++j) Param(slope, name)->SetFloat(kEarlier, j, 0, kVariantInterval, nullptr);
    for (const Yearly& yearly : kYearly)
        for (int s = 0; s < kCells; ++s) Param(slope, yearly.output)->SetFloat(kEarlier, s, 0, kVariantInterval, nullptr);

    ASSERT_EQ(Param(slope, "SLOPE_APPROACH")->DoCmdSetStr("SLOPE_APPROACH_BY_CELL", 0, 0, kVariantOwn, ""), 1);
    catalog.Run();

    ASSERT_EQ(slopeDates->GetCount(), kEvents);
    for (int j = 0; j < kEvents; ++j) EXPECT_EQ(slopeDates->GetIntAt(j, 0), 1001 + j) << "the first cell's events";
    for (int p = 0; p < kCopyCount; ++p) {
        CAttr* output = Param(slope, kCopies[p].output);
        for (int i = 0, n = kCopies[p].byDay ? kDays : kEvents; i < n; ++i)
            for (int s = 0; s < kCells; ++s) {
                const double expected = Source(p, s, i);
                const double got = output->GetFloat(i, s, kVariantInterval, kCopies[p].unit);
                EXPECT_NEAR(got, expected, 1e-6) << kCopies[p].output << " " << i << " " << s;
            }
    }
    for (const char* name : kNoValueOutputs) {
        CAttr* output = Param(slope, name);
        for (int i = 0; i < output->GetCount(); ++i) EXPECT_EQ(output->GetFloatAt(i, kVariantInterval, nullptr), kNoValueFloat) << name << " " << i;
    }
    // Each segment its own cell's yearly values.
    for (const Yearly& yearly : kYearly)
        for (int s = 0; s < kCells; ++s)
            EXPECT_NEAR(Param(slope, yearly.output)->GetFloat(s, 0, kVariantInterval, nullptr), yearly.base + s, 1e-9)
                << yearly.output << " " << s;
    // The slope's event depths: what the cell copy stores in one column, the first cell's.
    for (int j = 0; j < kEvents; ++j) {
        EXPECT_NEAR(Param(slope, "SLOPE_RUNOFF_EVENT_RUNOFF_DEPTH")->GetFloat(j, 0, kVariantInterval, "U_MM"), Source(8, 0, j), 1e-6);
        EXPECT_NEAR(Param(slope, "SLOPE_EVENT_ADJUST_NET_INFIL_DEPTH")->GetFloat(j, 0, kVariantInterval, "U_MM"), Source(9, 0, j), 1e-6);
    }
}

}  // namespace
