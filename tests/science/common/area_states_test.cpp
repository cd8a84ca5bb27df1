// The science areas' process-wide states end with the core: a second core started in the same
// process sees none of what the first one remembered, whether it came through the edit road
// (a texture edit's remembered fraction) or was kept by a calculation (edit histories, shown
// messages, remembered answers, the generator's place in its sequence).
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "science/hydrology/hydrology_state.h"
#include "science/management/management.h"
#include "science/residue/residue_state.h"
#include "science/slope/slope_state.h"
#include "science/soil/soil.h"
#include "science/vegetation/veg_state.h"
#include "tests/science/soil/soil_core.h"
#include "tests/support/message_capture.h"

namespace {

using testenv::SoilCore;

// Starts two cores one after the other and checks that the state objects reached through Get() are
// back at their starting values. The first core lives in an inner block, where the states are
// given values that differ from those at the start; the closing brace destroys it before the
// second one is built. Draws advances the generator it is given, so the expected numbers come from
// a separate, fresh one. A new piece of state needs both a store in the block and a check after
// it.
std::vector<double> Draws(CScienceRandom& random, int count) {
    std::vector<double> draws;
    for (int i = 0; i < count; ++i) draws.push_back(random.Next());
    return draws;
}

TEST(AreaStates, ASecondCoreSeesNoneOfTheFirstCoresScienceState) {
    CScienceRandom fresh;
    const std::vector<double> firstDraws = Draws(fresh, 3);
    {
        SoilCore first;
        ASSERT_TRUE(first.Started());
        CFileObj* soil = first.Soil("loam");
        ASSERT_NE(soil, nullptr);
        SoilCore::Texture(soil, 41, 41, 18, 5, 36);
        SoilCore::PutStr(soil, "VERY_FINE_SAND_METHOD", "VERY_FINE_SAND_METHOD_SEY_BY_USER");
        ASSERT_EQ(SoilCore::Edit(soil, "CLAY", "28"), 1);
        // Proves that the edit moved the remembered fraction away from "SAND", the starting value
        // expected of the second core.
        ASSERT_EQ(SoilState::Get().RememberedFraction(), "CLAY");

        // The second core asks with the same name and 91, so only a forgotten answer can give
        // nullopt there.
        HydrologyState::Get().RememberLatitudeAnswer("climates\\north", 91, 6);
        SlopeState::Get().RecordLayerEdit(LayerFamily::Topo, 3);
        SlopeState::Get().SetSegLengthEdited("SEG_HYPOT");
        SlopeState::Get().SetClimateSourceFilled(true);
        ManagementState::Get().dateQuestionArmed = false;
        ManagementState::Get().implausibleYieldNames.insert("vegetations\\corn");
        ManagementState::Get().mergedFiles[{"profiles\\a", 1}] = "managements\\merged";
        // Moves the generator on by two numbers; if it were not started again, the second core's
        // first draw would be the third of the sequence.
        Draws(VegetationState::Get().random, 2);
        VegetationState::Get().forageForNormalShown.insert("corn");
        VegetationState::Get().productionMonthEdits.order[4] = 7;
        // FirstTime also marks the text as seen, so a true answer for the same text later means
        // the mark is gone.
        ResidueState::Get().messages.FirstTime("removal");
        ResidueState::Get().runNotes.insert("note");
        ResidueState::Get().lastStats.computed = 5;
        // The list is static and outlives this block, so it is emptied by hand.
        testenv::MessageCapture::asked.clear();
    }

    SoilCore second;
    ASSERT_TRUE(second.Started());
    EXPECT_EQ(SoilState::Get().RememberedFraction(), "SAND");
    EXPECT_EQ(HydrologyState::Get().LatitudeAnswer("climates\\north", 91), std::nullopt);
    EXPECT_EQ(SlopeState::Get().History(LayerFamily::Topo), LayerEditHistory{});
    EXPECT_EQ(SlopeState::Get().SegLengthEdited(), "");
    EXPECT_FALSE(SlopeState::Get().ClimateSourceFilled());
    EXPECT_TRUE(ManagementState::Get().dateQuestionArmed);
    EXPECT_TRUE(ManagementState::Get().implausibleYieldNames.empty());
    EXPECT_TRUE(ManagementState::Get().mergedFiles.empty());
    EXPECT_TRUE(VegetationState::Get().forageForNormalShown.empty());
    EXPECT_EQ(VegetationState::Get().productionMonthEdits.order[4], 0);
    EXPECT_EQ(Draws(VegetationState::Get().random, 3), firstDraws) << "the generator starts its sequence again";
    EXPECT_TRUE(ResidueState::Get().messages.FirstTime("removal")) << "a message shown by the first core";
    EXPECT_TRUE(ResidueState::Get().runNotes.empty());
    EXPECT_EQ(ResidueState::Get().lastStats.computed, 0);
}

}  // namespace
