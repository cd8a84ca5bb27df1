// The slope science's work records: sizing and reset of the path state, the day state's
// defaults, residues and their MASC pools, and the arrays that own residues.
#include "science/common/seg_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <vector>

namespace {

// Builds the path state, the day state, residues and pointer arrays directly, with no engine or
// catalog, and compares their fields with literal values. Two helpers group the path state's
// arrays by what sizes them, the slot count or the classes, and return pointers into the caller's
// record, so the reset test can size, fill and check whole groups in loops. Those pointers are
// good only while that record lives. The last tests count live residues and follow list positions
// to show what removing an element does.
std::vector<CFloatArray*> SizedBySlots(CSegStuff& s) {
    return {&s.slotFraction, &s.slotFallVelocity,    &s.slotDiameter, &s.binFallVelocity, &s.binDiameter,
            &s.binLoad,      &s.binDetachedFraction, &s.binClay,  &s.binSilt,         &s.binSand,
            &s.binOrganic};
}
// These arrays start empty whatever the slot count, so a test has to size them before filling
// them.
std::vector<CFloatArray*> ClassArrays(CSegStuff& s) {
    return {&s.classDetachedFraction,
            &s.classDiameter,
            &s.classFallVelocity,
            &s.classClay,
            &s.classSilt,
            &s.classSand,
            &s.classOrganic};
}

// The two fresh cases show that Reset copes with empty and untouched arrays; the worked case
// separates what it clears from what it keeps.
TEST(SegStuff, ResetZeroesTheDayArraysAndKeepsSizes) {
    struct Case {
        int slots;
        bool dayOfWork;
    };
    for (const Case& c : {Case{0, false}, Case{5, false}, Case{5, true}}) {
        SCOPED_TRACE(::testing::Message() << c.slots << " slots, worked " << c.dayOfWork);
        CSegStuff s(c.slots);
        EXPECT_EQ(s.slotCount, c.slots);
        EXPECT_EQ(s.segment, -1);
        EXPECT_EQ(s.layerCount, 26);
        for (CFloatArray* array : SizedBySlots(s)) EXPECT_EQ(array->GetSize(), c.slots);
        for (CFloatArray* array : ClassArrays(s)) EXPECT_EQ(array->GetSize(), 0);
        EXPECT_EQ(s.dayRoughness.GetSize(), 0);
        if (c.dayOfWork) {  // a day's work: every array filled with 7, the class arrays sized 3
            for (CFloatArray* array : ClassArrays(s)) array->SetSize(3);
            // In neither helper's group, so it is sized and filled on its own.
            s.dayRoughness.SetSize(4);
            // Loops over pointers to the two helper functions, which share one signature. The fill
            // value is nonzero so that a cleared element can be told from a kept one.
            for (auto* arrays : {&SizedBySlots, &ClassArrays})
                for (CFloatArray* array : (*arrays)(s)) FloatArrayFill(*array, 7);
            FloatArrayFill(s.dayRoughness, 7);
            s.segment = 3;
            s.layerCount = 12;
            s.dischargeTop = 2;
        }
        s.Reset();
        EXPECT_EQ(s.segment, -1);
        EXPECT_EQ(s.layerCount, 26);
        // Kept: the class diameters and fall velocities, the bins' fall velocities and diameters,
        // the critical-length arrays and the scalars.
        std::vector<const CFloatArray*> kept = {&s.classDiameter, &s.classFallVelocity, &s.binFallVelocity,
                                                &s.binDiameter, &s.dayRoughness};
        for (auto* arrays : {&SizedBySlots, &ClassArrays}) {
            for (CFloatArray* array : (*arrays)(s)) {
                // Matched by address, not by content: after a day's work classDiameter must still
                // read 7 while classClay reads 0. In the fresh cases both read 0 or are empty.
                bool keeps = std::find(kept.begin(), kept.end(), array) != kept.end();
                for (double v : *array) EXPECT_EQ(v, keeps && c.dayOfWork ? 7 : 0);
            }
        }
        for (double v : s.dayRoughness) EXPECT_EQ(v, 7);
        EXPECT_EQ(s.dischargeTop, c.dayOfWork ? 2 : 0);
        if (c.dayOfWork) {
            // The value loops would also pass on emptied arrays, so the sizes are checked
            // separately.
            EXPECT_EQ(s.classClay.GetSize(), 3);
            EXPECT_EQ(s.binLoad.GetSize(), c.slots);
        }
    }
}

TEST(SegStateVars, DefaultsOfTheDayState) {
    CSegStateVars state;
    EXPECT_EQ(state.layerCount, 26);
    EXPECT_EQ(state.equilFlatCover, 0.5);
    EXPECT_EQ(state.equilBuriedResidue, 100.0);
    EXPECT_EQ(state.rothcHumusRate, 0.02);
    EXPECT_EQ(state.rothcBiomassRate, 0.66);
    EXPECT_EQ(state.rothcPortionToHumus, 0.54);
    EXPECT_EQ(state.rothcCo2Ratio, 4.3070337);
    EXPECT_EQ(state.cqestrConstant, 0.0061);
    EXPECT_EQ(state.cqestrA3, -1.0e8);
    EXPECT_EQ(state.mascTopLayer, 2);
    EXPECT_EQ(state.mascBottomLayer, 22);
    // Unlike the path state, whose segment starts at -1.
    EXPECT_EQ(state.segment, 0);
    EXPECT_EQ(state.depthWeights.GetSize(), 0);
}

// The name match is case sensitive: "masc" leaves the pointer null.
TEST(Residue, OnlyAResidueNamedMascReachesItsPools) {
    struct Case {
        const char* name;
        bool masc;
    };
    for (const Case& c :
         {Case{"MASC", true}, Case{"NORMAL", false}, Case{"CQESTR", false}, Case{"masc", false}}) {
        SCOPED_TRACE(c.name);
        CResidue residue(c.name, 26);
        EXPECT_EQ(residue.mass.GetSize(), 26);
        EXPECT_EQ(residue.coverFactor.GetSize(), 26);
        // Index 25 is the last of the 26 layers, so the defaults must reach the end.
        EXPECT_EQ(residue.mass[25], 0.0);
        EXPECT_EQ(residue.coverFactor[25], 1.0);
        EXPECT_EQ(residue.rothcCarbonPortion, 0.5);
        EXPECT_EQ(residue.useTempLimit, 1);
        EXPECT_EQ(residue.stemFractionRemaining, 1.0);
        EXPECT_EQ(residue.masc != nullptr, c.masc);
        // The pointer is null for the other names, and the lines below dereference it.
        if (!c.masc) continue;
        // The pointer leads into the residue itself, so it is valid only as long as the residue.
        EXPECT_EQ(residue.masc, &residue.mascVals);
        // Init runs before the classes are read; it takes the layer count from mass, which is why
        // clay is 26 long below.
        residue.masc->Init(residue.mass.GetSize());
        CMascLAClass& free = *residue.masc->freeClass;
        EXPECT_EQ(free.excessSmall->name, "MASC_ESA[MASC_LA_FREE]");
        EXPECT_EQ(free.freeSmall->name, "MASC_FSA[MASC_LA_FREE]");
        EXPECT_EQ(residue.masc->excessClass->freeSmall->name, "MASC_FSA[MASC_LA_EXCESS]");
        EXPECT_EQ(residue.masc->varLenClass->excessSmall, nullptr);
        EXPECT_EQ(free.clay.GetSize(), 26);
    }
}

/// Counts the residues alive, to show that the owning array deletes them.
struct Counted : CResidue {
    static inline int alive = 0;
    explicit Counted(const char* name) : CResidue(name, 2) { ++alive; }
    ~Counted() { --alive; }
};

TEST(ResiduePtrArray, OwnsItsResidues) {
    {
        COwningPtrArray<Counted> residues;
        for (const char* name : {"a", "b", "c"}) residues.Add(std::make_unique<Counted>(name));
        EXPECT_EQ(Counted::alive, 3);
        // Below the range, one past the last element and the largest int: each must leave the
        // array as it is.
        for (int outside : {-1, 3, INT_MAX}) PtrArrayDeleteAt(residues, outside);
        EXPECT_EQ(residues.GetSize(), 3);
        // Removing the middle one deletes it and closes the gap, so "c" moves from index 2 to 1.
        PtrArrayDeleteAt(residues, 1);
        EXPECT_EQ(Counted::alive, 2);
        ASSERT_EQ(residues.GetSize(), 2);
        EXPECT_EQ(residues[1]->name, "c");
    }
    // The array went out of scope with the block and must have deleted the two residues left.
    EXPECT_EQ(Counted::alive, 0);
}

TEST(PtrArrayRemove, RemovesTheFirstOccurrence) {
    int a = 0, b = 0, c = 0;
    RArray<int*> list;
    for (int* p : {&a, &b, &a, &c}) list.Add(p);
    // The result is the index removed. The list b, a, c remains, with the second &a now at index
    // 1.
    EXPECT_EQ(PtrArrayRemove(list, &a), 0);
    ASSERT_EQ(list.GetSize(), 3);
    EXPECT_EQ(list[1], &a);
    // Holds the same value as a, b and c, so only its address makes it absent. The result 3 is
    // then the list's size, not a usable index.
    int absent = 0;
    EXPECT_EQ(PtrArrayRemove(list, &absent), 3);
    EXPECT_EQ(list.GetSize(), 3);
}

}  // namespace
