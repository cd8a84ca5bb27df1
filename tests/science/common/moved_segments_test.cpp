// The segments a rerun computes: a daily series moves the segment of its column, a value per
// segment its own segment, positions every segment from the moved entry down, and an input
// that is not listed every segment.
#include "science/common/moved_segments.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/catalog/float_attr.h"
#include "tests/framework/core/engine_core.h"

namespace {

// The catalog below spells these sizes out as "3", so the two have to change together.
constexpr int kDays = 3, kSegments = 3;
// The engine calls the function and takes only its status, so the list of computed segments leaves
// through this global. It holds the last call only.
std::vector<int> g_moved;

/// OUT is the sum of the segment's series, its steepness, its position and SCALE.
int FnMovedSegmentsProbe(CAttr*, CSubObj* object) {
    CAttr* series = object->GetAttr("SERIES", GA_FIND_ONLY);
    CAttr* steep = object->GetAttr("STEEP", GA_FIND_ONLY);
    CAttr* horiz = object->GetAttr("HORIZ", GA_FIND_ONLY);
    CAttr* scale = object->GetAttr("SCALE", GA_FIND_ONLY);
    // SCALE is recorded as an input but never named to MovedSegments below. That is how the test
    // reaches the case of a changed input whose segments are unknown, where all of them have to be
    // computed.
    for (CAttr* input : {series, steep, horiz, scale}) FnRecordInput(input);
    auto* out = dynamic_cast<CFloat*>(object->GetAttr("OUT", GA_FIND_ONLY));
    MovedSegments moved(kSegments);
    moved.Daily(series).PerSegment(steep).Positions(horiz);
    g_moved.clear();
    for (int s = 0; s < kSegments; ++s) {
        // A skipped segment keeps the value that OUT holds from the run before. This is correct
        // only if every input that affects a segment also marks it as moved.
        if (!moved.Moved(s)) continue;
        g_moved.push_back(s);
        // HORIZ is read as a cumulative value, so a change of entry 1 alters what segments 1 and 2
        // read but not segment 0. This is why it is listed under Positions and STEEP under
        // PerSegment.
        double sum = steep->GetFloat(s, 0, kVariantInterval, nullptr) +
                     horiz->GetFloat(s, 0, kVariantCumulative, nullptr) + scale->GetFloat(0, 0, kVariantInterval, nullptr);
        for (int d = 0; d < kDays; ++d) sum += series->GetFloat(d, s, kVariantInterval, nullptr);
        out->SetFloat(sum, s, 0, kVariantInterval, nullptr);
    }
    return 1;
}
ORVIX_REGISTER_KEEPING_FN(FnMovedSegmentsProbe);

const char kCatalog[] = R"(
  <Obj Name="SLOPE">
    <Flt Name="SERIES" d0="3" d1="3"/>
    <Flt Name="STEEP" d0="3"/>
    <Flt Name="HORIZ" d0="3"/>
    <Flt Name="SCALE"/>
    <Flt Name="OUT" Fn="FN_PROBE" d0="3"/>
  </Obj>
  <CalcFns>
    <Fn Name="FN_PROBE" Code="FnMovedSegmentsProbe"/>
  </CalcFns>
)";

struct MovedSegmentsFixture : enginetest::EngineCore {
    MovedSegmentsFixture() : EngineCore(kCatalog) {}
    CSubObj* slope = nullptr;

    // The suite computes each partial run again in full; these tests look at the partial one.
    void SetUp() override {
        EngineCore::SetUp();
        // With the check on, the full computation would call the probe again and overwrite g_moved
        // with all three segments.
        CFn::SetKeptRunCheck(nullptr);
    }
    // The setting belongs to CFn and not to this fixture, so it has to be put back for the tests
    // that run afterwards.
    void TearDown() override { CFn::SetKeptRunCheck(testenv::KeptRunCheck()); }
    CAttr* Sized(const char* name) {
        CAttr* attr = slope->GetAttr(name, GA_CREATE | GA_BOUND);
        attr->AdjustToSize(true);
        return attr;
    }
    void MakeSlope() {
        slope = NewObject("SLOPE");
        CAttr* series = Sized("SERIES");
        for (int s = 0; s < kSegments; ++s)
            for (int d = 0; d < kDays; ++d) series->SetFloat(d + 10 * s, d, s, kVariantInterval, nullptr);
        for (const char* name : {"STEEP", "HORIZ"})
            for (int s = 0; s < kSegments; ++s) Sized(name)->SetFloat(s + 1, s, 0, kVariantInterval, nullptr);
        Sized("SCALE")->SetFloat(2, 0, 0, kVariantInterval, nullptr);
        Sized("OUT");
        engine.Run();
    }
    /// One value stored, its readers queued.
    void Store(const char* name, int col, int row, double value) {
        CAttr* attr = slope->GetAttr(name, GA_FIND_ONLY);
        attr->SetFloat(value, col, row, kVariantInterval, nullptr);
        attr->AddParamsDepFnsToList(TRIGGER_CHANGE, 0);
    }
};

TEST_F(MovedSegmentsFixture, EachReadingMovesTheSegmentsThatReadTheChangedValue) {
    struct Case {
        const char* what;
        std::function<void(MovedSegmentsFixture&)> change;
        std::vector<int> moved;
    };
    const Case cases[] = {
        {"a day of segment 2's series", [](MovedSegmentsFixture& f) { f.Store("SERIES", 1, 2, 99); }, {2}},
        {"segment 1's steepness", [](MovedSegmentsFixture& f) { f.Store("STEEP", 1, 0, 9); }, {1}},
        {"segment 1's length, read as positions", [](MovedSegmentsFixture& f) { f.Store("HORIZ", 1, 0, 9); }, {1, 2}},
        {"the first length", [](MovedSegmentsFixture& f) { f.Store("HORIZ", 0, 0, 9); }, {0, 1, 2}},
        {"an input not listed", [](MovedSegmentsFixture& f) { f.Store("SCALE", 0, 0, 3); }, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a new slope, so changes made by an earlier case cannot add to its list.
        // The first run has no earlier results to keep and computes everything.
        MakeSlope();
        EXPECT_EQ(g_moved, (std::vector<int>{0, 1, 2})) << "the first run computes every segment";
        c.change(*this);
        engine.Run();
        EXPECT_EQ(g_moved, c.moved);
    }
}

TEST(MovedSegments, OutsideARunEverySegmentMoves) {
    // No run is active here, so nothing tells which inputs changed and the answer is every
    // segment. Segment 5 counts as moved even though only two were announced.
    MovedSegments moved(2);
    EXPECT_TRUE(moved.All());
    EXPECT_TRUE(moved.Moved(0));
    EXPECT_TRUE(moved.Moved(5));
}

}  // namespace
