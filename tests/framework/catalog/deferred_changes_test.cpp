// Changes held back while a calculation function runs: many stores into an output tell the
// views and the interface once, when the run ends, and still queue each dependant once; an
// edit outside a function tells at once. The row writer stores as SetFloat does and tells
// once.
#include "framework/catalog/attr.h"

#include "framework/catalog/float_attr.h"
#include "framework/util/exceptions.h"
#include "framework/util/notify.h"
#include "tests/framework/core/engine_core.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using enginetest::ReadParam;
using enginetest::WriteParam;

constexpr int kDays = 50;
int g_storedDays = kDays;

/// Writes the first g_storedDays days of a series one value at a time: the day's number
/// plus the input's length.
int DeferredFnSeries(CAttr*, CSubObj* object) {
    const double base = static_cast<double>(ReadParam(object, "IN").size());
    auto* series = static_cast<CFloat*>(object->GetAttr("SERIES", GA_FIND_ONLY));
    for (int day = 0; day < g_storedDays; ++day) series->SetFloat(base + day, day, 0, kVariantInterval, "");
    return 1;
}
ORVIX_REGISTER_FN(DeferredFnSeries);

/// What the series had told when FnTotal began: changes, then repaints.
const int* g_seriesChanges = nullptr;
const int* g_seriesRepaints = nullptr;
std::pair<int, int> g_toldBeforeTotal;

int DeferredFnTotal(CAttr*, CSubObj* object) {
    if (g_seriesChanges) g_toldBeforeTotal = {*g_seriesChanges, *g_seriesRepaints};
    CAttr* series = object->GetAttr("SERIES", GA_FIND_ONLY);
    FnRecordInput(series);
    double total = 0;
    for (int day = 0; day < kDays; ++day) total += series->GetFloat(day, 0, kVariantInterval, "");
    WriteParam(object, "TOTAL", std::to_string(static_cast<int>(total)));
    return 1;
}
ORVIX_REGISTER_FN(DeferredFnTotal);

const char kCatalog[] = R"(
  <Obj Name="SLOPE">
    <Str Name="IN"/>
    <Flt Name="SERIES" Fn="FN_SERIES" Unit="U_NONE" d0="50"/>
    <Str Name="TOTAL" Fn="FN_TOTAL"/>
    <Flt Name="STRICT" Unit="U_NONE" d0="5"/><Flags>ACF_NO_NAN</Flags>
  </Obj>
  <CalcFns>
    <Fn Name="FN_SERIES" Code="DeferredFnSeries"/>
    <Fn Name="FN_TOTAL" Code="DeferredFnTotal"/>
  </CalcFns>
)";

/// NOTIFY_ATTR_CHANGED per attribute, and the repaints asked of the one visual per name.
std::map<const CAttr*, int> g_changes;
std::map<std::string, int> g_invalidated;

int CountChanges(int code, void* data) {
    if (code == NOTIFY_ATTR_CHANGED) ++g_changes[static_cast<CAttr*>(data)];
    if (code == NOTIFY_VISUAL_HAS_WINDOW) return 1;
    if (code == NOTIFY_VISUAL_INVALIDATE) ++g_invalidated[static_cast<NotifyVisual*>(data)->text];
    if (code >= NOTIFY_VISUAL_LINK_ATTR && code <= NOTIFY_VIEW_REFRESH) return 0;
    return HeadlessNotify(code, data);
}

struct DeferredFixture : enginetest::EngineCore {
    DeferredFixture() : EngineCore(kCatalog) {}
    CSubObj* slope = nullptr;
    CAttr *in = nullptr, *total = nullptr;
    CFloat* series = nullptr;
    std::map<const CAttr*, int>& changes = g_changes;
    std::map<std::string, int>& invalidated = g_invalidated;
    int visual = 0;  ///< the address stands for a visual

    void SetUp() override {
        EngineCore::SetUp();
        slope = NewObject("SLOPE");
        in = Param(slope, "IN", "x");
        series = static_cast<CFloat*>(testenv::CatalogCore::Attr(slope, "SERIES"));
        ASSERT_EQ(series->GetCount(), kDays);
        total = Param(slope, "TOTAL");
        series->GetFn()->Calc(nullptr, 0);
        total->GetFn()->Calc(nullptr, 0);
        engine.Reset(ENGINE_RESET_DROP_TASKS);  // the runs the bindings queued are done
        core.SetNotifyCallback(CountChanges);
        series->Visuals().Add(reinterpret_cast<CVisualBase*>(&visual));
    }
    void TearDown() override {
        g_seriesChanges = g_seriesRepaints = nullptr;
        g_storedDays = kDays;
        if (series) series->Visuals().RemoveAll();
        core.SetNotifyCallback(enginetest::RecordNotice);
        g_changes.clear();
        g_invalidated.clear();
    }
};

TEST_F(DeferredFixture, StoresInARunTellOnceAndQueueEachDependantOnce) {
    // What the series tells in a run that stores every day, and in one that stores one day.
    auto toldInRun = [&](const char* edit, int days) {
        g_storedDays = days;
        Edit(in, edit);
        std::vector<CFn*> queued;
        for (CEngineTask* task : engine.Tasks()) queued.push_back(task->GetTaskFn());
        EXPECT_EQ(queued, (std::vector<CFn*>{series->GetFn(), total->GetFn()}));
        changes.clear();
        invalidated.clear();
        g_seriesChanges = &changes[series];
        g_seriesRepaints = &invalidated["SERIES"];
        engine.Run();
        EXPECT_TRUE(engine.IsIdle()) << "no dependant queued again by the stores";
        EXPECT_EQ(series->GetState(), 1);
        return g_toldBeforeTotal;
    };
    const std::pair<int, int> everyDay = toldInRun("four", kDays);
    EXPECT_EQ(series->GetFloat(kDays - 1, 0, kVariantInterval, ""), 4 + kDays - 1);
    EXPECT_EQ(total->GetStr(0), std::to_string(kDays * 4 + kDays * (kDays - 1) / 2));
    const std::pair<int, int> oneDay = toldInRun("fives", 1);
    EXPECT_EQ(series->GetFloat(0, 0, kVariantInterval, ""), 5.0);
    EXPECT_EQ(everyDay, oneDay) << kDays << " stores tell what one store tells";
    EXPECT_GT(everyDay.first, 0);
    EXPECT_GT(everyDay.second, 0);
}

TEST_F(DeferredFixture, AnEditOutsideARunTellsAtOnce) {
    changes.clear();
    invalidated.clear();
    EXPECT_EQ(series->SetFloat(7.0, 3, 0, kVariantInterval, ""), 1);
    EXPECT_EQ(changes[series], 1);
    EXPECT_EQ(invalidated["SERIES"], 1);
    EXPECT_EQ(series->GetState(), 1) << "a value stored outside a run is current";
    EXPECT_EQ(series->SetFloat(8.0, 4, 0, kVariantInterval, ""), 1);
    EXPECT_EQ(changes[series], 2);
}

TEST_F(DeferredFixture, AnAttributeThatGoesDuringTheRunIsToldNothing) {
    CDeferredChanges run;
    auto* gone = new CFloat(&core, "GONE", nullptr, "3");
    gone->AdjustToSize(true);
    changes.clear();
    gone->SetFloat(1.0, 0, 0, kVariantInterval, "");
    series->SetFloat(99.0, 0, 0, kVariantInterval, "");
    series->SetFloat(98.0, 1, 0, kVariantInterval, "");
    EXPECT_TRUE(changes.empty()) << "held back";
    delete gone;
    run.Send();
    EXPECT_EQ(changes.count(gone), 0u);
    EXPECT_EQ(changes[series], 1);
}

TEST_F(DeferredFixture, TheRowWriterStopsAtANonFiniteValueAndTellsOnce) {
    for (double bad : {INFINITY, -INFINITY, NAN}) {
        for (int day = 0; day < kDays; ++day) series->SetFloat(1.0, day, 0, kVariantInterval, "");
        engine.Reset(ENGINE_RESET_DROP_TASKS);
        changes.clear();
        const double values[] = {100.0, 101.0, bad, 103.0};
        int written = 0;
        {
            CFloatRowWriter row(*series, 0);
            ASSERT_EQ(row.Size(), kDays);
            EXPECT_THROW(
                for (double value : values) {
                    row.Set(written, value);
                    ++written;
                },
                CE2Exception);
            EXPECT_EQ(written, 2);
            EXPECT_TRUE(changes.empty()) << "told when the writer is done";
            EXPECT_EQ(row.Set(0, 100.0), 0) << "the same value";
            EXPECT_EQ(row.Set(kDays, 5.0), -1) << "past the row";
            EXPECT_EQ(row.Set(-1, 5.0), -1);
        }
        EXPECT_EQ(changes[series], 1);
        EXPECT_EQ(engine.Tasks().GetSize(), 1) << "the reader queued once";
        const double expected[] = {100.0, 101.0, 1.0, 1.0};
        for (int day = 0; day < 4; ++day) EXPECT_EQ(series->GetFloat(day, 0, kVariantInterval, ""), expected[day]) << day;
    }
}

// The span write stores what the same Set calls store: those before a value that is not
// finite, nothing from it on; a span running past the row gives -1 for the part outside.
TEST_F(DeferredFixture, TheRowWritersSpanWriteStopsAtANonFiniteValue) {
    struct Case {
        int badAt;  ///< the column of the non-finite value; -1 for none
        int firstCol, count;
    };
    std::vector<Case> cases = {{-1, 0, kDays}, {0, 0, kDays}, {20, 0, kDays}, {kDays - 1, 0, kDays}, {-1, 45, 10}};
    // Spans from each column of a cache line, the value after the first not finite: it falls
    // before, on and after the first cache line of the stored values.
    for (int firstCol = 1; firstCol <= 8; ++firstCol) cases.push_back({firstCol + 1, firstCol, 12});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.badAt) + " from " + std::to_string(c.firstCol));
        for (int day = 0; day < kDays; ++day) series->SetFloat(1.0, day, 0, kVariantInterval, "");
        engine.Reset(ENGINE_RESET_DROP_TASKS);
        changes.clear();
        std::vector<double> values(c.count);
        for (int i = 0; i < c.count; ++i) values[i] = 100.0 + i;
        if (c.badAt >= 0) values[c.badAt - c.firstCol] = INFINITY;
        {
            CFloatRowWriter row(*series, 0);
            if (c.badAt >= 0) {
                EXPECT_THROW(row.Set(c.firstCol, values.data(), c.count), CE2Exception);
            } else {
                const bool pastTheRow = c.firstCol + c.count > kDays;
                EXPECT_EQ(row.Set(c.firstCol, values.data(), c.count), pastTheRow ? -1 : 1);
            }
            EXPECT_TRUE(changes.empty()) << "told when the writer is done";
        }
        const int stored = c.badAt >= 0 ? c.badAt - c.firstCol : std::min(c.count, kDays - c.firstCol);
        EXPECT_EQ(changes[series], stored > 0 ? 1 : 0);
        for (int day = 0; day < kDays; ++day) {
            const int i = day - c.firstCol;
            const double expected = i >= 0 && i < stored ? 100.0 + i : 1.0;
            EXPECT_EQ(series->GetFloat(day, 0, kVariantInterval, ""), expected) << day;
        }
    }
}

TEST_F(DeferredFixture, TheRowWriterKeepsTheNoValueRule) {
    CFloatRowWriter row(*series, 0);
    EXPECT_EQ(row.Set(1, kNoValueFloat), 1);
    EXPECT_EQ(row.Set(1, kNoValueFloat), 0);
    EXPECT_EQ(series->GetFloat(1, 0, kVariantInterval, ""), kNoValueFloat);
    auto* strict = static_cast<CFloat*>(testenv::CatalogCore::Attr(slope, "STRICT"));
    ASSERT_EQ(strict->GetCount(), 5);
    CFloatRowWriter strictRow(*strict, 0);
    EXPECT_EQ(strictRow.Set(2, 4.0), 1);
    EXPECT_EQ(strictRow.Set(2, kNoValueFloat), -1) << "the listing refuses the no value";
    EXPECT_EQ(strict->GetFloat(2, 0, kVariantInterval, ""), 4.0);
}

}  // namespace
