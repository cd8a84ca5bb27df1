// Partial runs: where an attribute's values changed since a version (known by range for bulk
// and value-by-value stores, everywhere for any other change), and what the running function
// learns of its last run: which ranges of a listed input moved, whether anything else did, the
// inputs a partial run keeps and the check that computes a partial run again in full.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "framework/catalog/float_attr.h"
#include "tests/framework/core/engine_core.h"

namespace {

using enginetest::g_runs;

// The values lie column after column: day d of segment s is value d + 4 x s, and a segment takes
// the half-open range from s x 4 to (s + 1) x 4, such as 4 to 8 for segment 1.
constexpr int kDays = 4, kSegments = 3;

/// The segments the last run of FN_DOUBLED computed, and one it skips though it moved.
std::vector<int> g_computed;
// No segment has the number -1, so by default none is skipped wrongly.
int g_skipWrongly = -1;

/// DOUBLED is SERIES times SCALE, a column per segment; segment 0 adds EXTRA, read only there.
int FnPartialDoubled(CAttr*, CSubObj* object) {
    g_runs.push_back("DOUBLED");
    g_computed.clear();
    CFn* fn = GetCurrentCalcFn();
    // GetAttr does not record what it finds, so the function records its inputs itself below.
    CAttr* series = object->GetAttr("SERIES", GA_FIND_ONLY);
    CAttr* scale = object->GetAttr("SCALE", GA_FIND_ONLY);
    auto* doubled = dynamic_cast<CFloat*>(object->GetAttr("DOUBLED", GA_FIND_ONLY));
    FnRecordInput(series);
    FnRecordInput(scale);
    // True when something other than a change of SERIES asks for this run, and then each segment
    // is computed. SCALE is not listed because it affects all columns.
    const bool all = fn->InputsMovedBesides({series});
    const double factor = scale->GetFloat(0, 0, kVariantInterval, nullptr);
    for (int s = 0; s < kSegments; ++s) {
        // The wrong skip applies to a partial run only, so a full run still computes that segment
        // and can show the difference.
        if (!all && (s == g_skipWrongly || !fn->InputMovedIn(series, s * kDays, (s + 1) * kDays))) continue;
        double extra = 0;
        if (s == 0) {
            CAttr* added = object->GetAttr("EXTRA", GA_FIND_ONLY);
            // Recorded only when segment 0 is computed. A partial run that leaves segment 0 does
            // not record EXTRA, which must remain an input from the earlier run.
            FnRecordInput(added);
            extra = added->GetFloat(0, 0, kVariantInterval, nullptr);
        }
        double values[kDays];
        for (int d = 0; d < kDays; ++d) values[d] = series->GetFloat(d, s, kVariantInterval, nullptr) * factor + extra;
        // One column is stored at a time, so the columns of skipped segments keep what the last
        // run gave them.
        doubled->SetFloats(values, kDays, s, kVariantInterval, nullptr);
        g_computed.push_back(s);
    }
    return 1;
}
// The body relies on its earlier output being kept for the segments it skips, hence the keeping
// form of the registration.
ORVIX_REGISTER_KEEPING_FN(FnPartialDoubled);

const char kCatalog[] = R"(
  <Obj Name="SLOPE">
    <Flt Name="SERIES" Unit="U_METER" d0="4" d1="3"/>
    <Flt Name="SCALE"/>
    <Flt Name="EXTRA"/>
    <Flt Name="DOUBLED" Fn="FN_DOUBLED" d0="4" d1="3"/>
  </Obj>
  <CalcFns>
    <Fn Name="FN_DOUBLED" Code="FnPartialDoubled"/>
  </CalcFns>
)";

std::vector<std::string> g_differences;
// The check calls this with the function and a text, giving entries such as "FN_DOUBLED:partial
// run: DOUBLED".
void RecordDifference(const CFn& fn, const std::string& what) { g_differences.push_back(fn.GetName() + ":" + what); }

struct PartialRunFixture : enginetest::EngineCore {
    PartialRunFixture() : EngineCore(kCatalog) {}
    CSubObj* slope = nullptr;
    CFloat* series = nullptr;

    void SetUp() override {
        EngineCore::SetUp();
        // With the check on, a partial run would be computed again in full, and g_computed would
        // then show all segments. It has to be off before MakeSlope starts the first run.
        CFn::SetKeptRunCheck(nullptr);
        g_differences.clear();
        g_skipWrongly = -1;
        MakeSlope();
    }
    void TearDown() override {
        // Both settings belong to CFn and not to one engine, so they are put back for the tests
        // that follow.
        CFn::SetKeptRunCheck(testenv::KeptRunCheck());
        CFn::SetPartialRuns(true);
    }
    /// A new slope: SERIES day + 10 x segment, SCALE 2, EXTRA 0, DOUBLED calculated.
    void MakeSlope() {
        slope = NewObject("SLOPE");
        series = dynamic_cast<CFloat*>(slope->GetAttr("SERIES", GA_CREATE));
        series->AdjustToSize(true);
        for (int s = 0; s < kSegments; ++s) {
            double values[kDays];
            // Segment 2, for example, holds 20, 21, 22 and 23, so no two columns share their
            // values.
            for (int d = 0; d < kDays; ++d) values[d] = d + 10 * s;
            series->SetFloats(values, kDays, s, kVariantInterval, nullptr);
        }
        // The attributes are sized before they are given values.
        for (const char* name : {"SCALE", "EXTRA"}) slope->GetAttr(name, GA_CREATE)->AdjustToSize(true);
        Param(slope, "SCALE", "2");
        Param(slope, "EXTRA", "0");
        slope->GetAttr("DOUBLED", GA_CREATE | GA_BOUND)->AdjustToSize(true);
        // This first full run records the inputs and gives later runs something to keep. Its entry
        // is then cleared from g_runs so that tests see only their own runs.
        engine.Run();
        g_runs.clear();
    }
    /// A segment's column of SERIES stored in one bulk write, its readers queued.
    void EditColumn(int segment, double value) {
        const double values[kDays] = {value, value, value, value};
        // The store notes which range moved and the next call queues the readers; a partial run
        // needs both.
        series->SetFloats(values, kDays, segment, kVariantInterval, nullptr);
        series->AddParamsDepFnsToList(TRIGGER_CHANGE, 0);
    }
    // No attribute is given as the cause, so the run cannot count on SERIES being all that changed
    // and computes everything.
    void QueueWithoutTrigger() { engine.AddRunFnTask(slope->GetAttr("DOUBLED", GA_FIND_ONLY)->GetFn(), nullptr, 0); }
    double Doubled(int day, int segment) {
        return slope->GetAttr("DOUBLED", GA_FIND_ONLY)->GetFloat(day, segment, kVariantInterval, nullptr);
    }
    /// DOUBLED holds what a full run gives.
    void ExpectFull(const std::string& what) {
        // The expected values are worked out from the present inputs and not from earlier output,
        // so a column wrongly left alone shows up.
        const double factor = slope->GetAttr("SCALE", GA_FIND_ONLY)->GetFloat(0, 0, kVariantInterval, nullptr);
        const double extra = slope->GetAttr("EXTRA", GA_FIND_ONLY)->GetFloat(0, 0, kVariantInterval, nullptr);
        for (int s = 0; s < kSegments; ++s)
            for (int d = 0; d < kDays; ++d)
                EXPECT_EQ(Doubled(d, s), series->GetFloat(d, s, kVariantInterval, nullptr) * factor + (s == 0 ? extra : 0))
                    << what << ": day " << d << ", segment " << s;
    }
};

TEST_F(PartialRunFixture, ARangeStoreMovesOnlyItsRangeAndAnyOtherChangeMovesAll) {
    struct Case {
        const char* what;
        std::function<void(CFloat&)> change;
        std::vector<bool> moved;  ///< per segment column
    };
    // A store through SetFloat or SetFloats is known by its range: day 2 of segment 2 is value 10,
    // so only the range 8 to 12 moved. Storing the value already there moves nothing. The fill,
    // the default and the cumulative store have no known range and count as a change everywhere.
    const Case cases[] = {
        {"a bulk store of one column",
         [](CFloat& a) {
             const double v[kDays] = {7, 7, 7, 7};
             a.SetFloats(v, kDays, 1, kVariantInterval, nullptr);
         },
         {false, true, false}},
        {"one value", [](CFloat& a) { a.SetFloat(5, 2, 2, kVariantInterval, nullptr); }, {false, false, true}},
        {"one value in another unit", [](CFloat& a) { a.SetFloat(5, 0, 0, kVariantInterval, "U_CENTIMETER"); },
         {true, false, false}},
        {"a store of the same values", [](CFloat& a) { a.SetFloat(a.GetFloat(1, 1, kVariantInterval, nullptr), 1, 1, kVariantInterval, nullptr); },
         {false, false, false}},
        {"a fill", [](CFloat& a) { a.SetEvery(3, nullptr); }, {true, true, true}},
        {"the default", [](CFloat& a) { a.SetToDefault(-1, 0); }, {true, true, true}},
        {"one value read cumulatively", [](CFloat& a) { a.SetFloat(50, 1, 1, kVariantCumulative, nullptr); },
         {true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh slope for each case keeps the changes of one case out of the next one's answer.
        MakeSlope();
        const uint64_t before = series->ValueVersion();
        c.change(*series);
        for (int s = 0; s < kSegments; ++s)
            EXPECT_EQ(series->MovedSince(before, s * kDays, (s + 1) * kDays), c.moved[s]) << "segment " << s;
    }
}

TEST_F(PartialRunFixture, OnlyTheLastChangesAreKnownByRange) {
    const uint64_t before = series->ValueVersion();
    // Single values far apart, one change each: more than the ranges held.
    auto store = [&](int k) { series->SetFloat(100 + k, k % 2 == 0 ? 0 : 2, k % 2 == 0 ? 0 : 2, kVariantInterval, nullptr); };
    for (int k = 0; k < 18; ++k) store(k);
    const uint64_t late = series->ValueVersion();
    store(18);
    store(19);
    // Segment 1 did not move, but the answer is true: when the record no longer reaches back to
    // the version asked about, the change may have been anywhere. Since the later version there
    // were only two stores, and those are still known.
    EXPECT_TRUE(series->MovedSince(before, kDays, 2 * kDays)) << "the first changes are no longer known";
    EXPECT_FALSE(series->MovedSince(late, kDays, 2 * kDays));
    EXPECT_TRUE(series->MovedSince(late, 0, kDays));
    // Changes held back while a function runs and told after it keep their ranges.
    const uint64_t held = series->ValueVersion();
    {
        // The changes are told when this object goes out of scope, so the inner block has to end
        // before MovedSince is asked.
        CDeferredChanges changes;
        const double v[kDays] = {1, 2, 3, 4};
        series->SetFloats(v, kDays, 1, kVariantInterval, nullptr);
    }
    EXPECT_FALSE(series->MovedSince(held, 0, kDays));
    EXPECT_TRUE(series->MovedSince(held, kDays, 2 * kDays));
}

TEST_F(PartialRunFixture, ARunComputesOnlyTheSegmentsWhoseListedInputMoved) {
    struct Case {
        const char* what;
        std::function<void(PartialRunFixture&)> change;
        std::vector<int> computed;
    };
    const Case cases[] = {
        {"one column", [](PartialRunFixture& f) { f.EditColumn(1, 50); }, {1}},
        {"one value", [](PartialRunFixture& f) {
             f.series->SetFloat(9, 3, 2, kVariantInterval, nullptr);
             f.series->AddParamsDepFnsToList(TRIGGER_CHANGE, 0);
         }, {2}},
        {"an input that is not listed", [](PartialRunFixture& f) { Edit(f.slope->GetAttr("SCALE", GA_FIND_ONLY), "3"); },
         {0, 1, 2}},
        {"the input read by one segment only", [](PartialRunFixture& f) { Edit(f.slope->GetAttr("EXTRA", GA_FIND_ONLY), "1"); },
         {0, 1, 2}},
        {"its output stored by someone else", [](PartialRunFixture& f) {
             // SERIES moves in segment 1 only, but DOUBLED for day 0 of segment 2 is now -1
             // instead of 20 x 2 = 40. A partial run would leave the -1 standing, so the run has
             // to be a full one.
             f.slope->GetAttr("DOUBLED", GA_FIND_ONLY)->SetFloat(-1, 0, 2, kVariantInterval, nullptr);
             f.EditColumn(1, 50);
         }, {0, 1, 2}},
        {"a fill of the listed input", [](PartialRunFixture& f) {
             // A fill has no range, so each segment counts as moved although SERIES is the only
             // input that changed.
             f.series->SetEvery(4, nullptr);
             f.series->AddParamsDepFnsToList(TRIGGER_CHANGE, 0);
         }, {0, 1, 2}},
        {"a run asked without a trigger", [](PartialRunFixture& f) {
             f.series->SetFloat(9, 3, 2, kVariantInterval, nullptr);
             f.QueueWithoutTrigger();
         }, {0, 1, 2}},
        {"partial runs off", [](PartialRunFixture& f) {
             CFn::SetPartialRuns(false);
             f.EditColumn(1, 50);
         }, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakeSlope();
        c.change(*this);
        engine.Run();
        // Set back only after the run, because the setting has to be off while the function works.
        CFn::SetPartialRuns(true);
        EXPECT_EQ(g_computed, c.computed);
        ExpectFull(c.what);
    }
}

TEST_F(PartialRunFixture, WhatAPartialRunDidNotReadStaysAnInput) {
    // Only segment 2 is computed, so this run never reads EXTRA.
    EditColumn(2, 30);
    engine.Run();
    ASSERT_EQ(g_computed, std::vector<int>{2});
    // EXTRA was read by segment 0 alone, which this run left.
    g_runs.clear();
    Edit(slope->GetAttr("EXTRA", GA_FIND_ONLY), "5");
    engine.Run();
    // Had the partial run dropped EXTRA from the inputs, this edit would queue nothing and segment
    // 0 would miss the 5.
    EXPECT_EQ(g_runs, std::vector<std::string>{"DOUBLED"});
    ExpectFull("after EXTRA");
}

TEST_F(PartialRunFixture, TheCheckComputesAPartialRunAgainInFullAndTellsWhatDiffered) {
    CFn::SetKeptRunCheck(RecordDifference);
    EditColumn(1, 50);
    engine.Run();
    // A partial run that skipped rightly gives the same values as the full one, so nothing is
    // reported.
    EXPECT_TRUE(g_differences.empty());
    // Segment 2 is now skipped although its input moves. The partial run leaves the old 40 to 46
    // there, the full run gives 60 x 2 = 120, and the check reports DOUBLED.
    g_skipWrongly = 2;
    EditColumn(2, 60);
    engine.Run();
    EXPECT_EQ(g_differences, std::vector<std::string>{"FN_DOUBLED:partial run: DOUBLED"});
    ExpectFull("the full run's values stay");
}

}  // namespace
