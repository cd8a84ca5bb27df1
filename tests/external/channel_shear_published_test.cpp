// The void-ratio correction of the critical shear checked against the published relation for
// the allowable shear of cohesive soils in earth and grass-lined channels (Temple et al.,
// Stability Design of Grass-Lined Open Channels, USDA Agriculture Handbook 667, 1987):
// tau = tau_b Ce^2 with Ce linear in the void ratio e by soil group. Outside the published
// table: the organic soils (OH, OL, PT), which take no correction here, and the dual
// symbols (CL-ML, GC-GM, SC-SM), which the survey import stores as their first half.
#include <gtest/gtest.h>

#include <string>

#include "science/soil/channel_erod.h"

namespace {

TEST(ChannelShearPublished, TheVoidRatioFactorsFollowThePublishedGroups) {
    struct Group {
        const char* classes[4];
        double a, b;  // Ce = a - b e
    };
    const Group published[] = {
        {{"GM", "GC", "SM", "SC"}, 1.42, 0.61},
        {{"ML", "CL", nullptr, nullptr}, 1.48, 0.57},
        {{"MH", "CH", nullptr, nullptr}, 1.38, 0.373},
    };
    const double base = 0.05;  // lb/ft2
    for (const Group& g : published)
        for (const char* unifiedClass : g.classes) {
            if (!unifiedClass) continue;
            for (double e : {0.3, 0.6, 0.9, 1.2, 1.5}) {
                const double ce = g.a - g.b * e;
                EXPECT_NEAR(CriticalShearVoidRatioAdjust(unifiedClass, base, e), base * ce * ce, 1e-12)
                    << unifiedClass << " e " << e;
            }
        }
    // Coarse soils without fines are not cohesive: no correction.
    for (const char* clean : {"GW", "GP", "SW", "SP"})
        EXPECT_EQ(CriticalShearVoidRatioAdjust(clean, base, 1.0), base) << clean;
}

TEST(ChannelShearPublished, ClassesOutsideThePublishedTableTakeNoCorrection) {
    for (const char* organic : {"OH", "OL", "PT", "Pt"})
        EXPECT_EQ(CriticalShearVoidRatioAdjust(organic, 0.05, 1.0), 0.05) << organic;
    // A dual symbol reaches the function as its first half, so CL-ML is corrected as CL.
    EXPECT_EQ(CriticalShearVoidRatioAdjust("CL-ML", 0.05, 1.0), 0.05);
    EXPECT_NEAR(CriticalShearVoidRatioAdjust("CL", 0.05, 1.0), 0.05 * 0.91 * 0.91, 1e-12);
}

}  // namespace
