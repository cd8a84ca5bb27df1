// The vegetation helpers of the other sciences: the daily curve number by hydrologic class.
#include <gtest/gtest.h>

#include "science/vegetation/veg_helpers.h"
#include "tests/support/message_capture.h"

namespace {

using testenv::MessageCapture;

struct CurveNumberCase {
    const char* what;
    int pullman;
    double cover, roughness, biomass, density;
    const char* hydClass;
    const char* tiledClass;
    double wellDrained;
    double expected;
};

TEST(CurveNumberByHydClass, RowsConsolidationCoverAndDrainage) {
    const CurveNumberCase cases[] = {
        {"smooth bare consolidated: N0", 0, 0, 0.24, 0, 1, "HYDROLOGIC_CLASS_HIGH_RO", "HYDROLOGIC_CLASS_HIGH_RO", 0, 94},
        {"density 0.45: the upper curve A", 0, 0, 0.24, 0, 0.45, "HYDROLOGIC_CLASS_HIGH_RO",
         "HYDROLOGIC_CLASS_HIGH_RO", 0, 98.7},
        {"well-drained 1: the tiled row only", 0, 0, 0.24, 0, 1, "HYDROLOGIC_CLASS_HIGH_RO", "HYDROLOGIC_CLASS_LOW_RO",
         1, 87},
        {"well-drained 0: the class row only", 0, 0, 0.24, 0, 1, "HYDROLOGIC_CLASS_LOW_RO", "HYDROLOGIC_CLASS_HIGH_RO",
         0, 87},
        {"loose and smooth: cut to 100", 0, 0, 0, 0, 0, "HYDROLOGIC_CLASS_HIGH_RO", "HYDROLOGIC_CLASS_HIGH_RO", 0, 100},
        {"Pullman row", 1, 0, 0.24, 0, 1, "HYDROLOGIC_CLASS_MOD_LOW_RO", "HYDROLOGIC_CLASS_MOD_LOW_RO", 0, 98},
        // Computed outside the program from the coefficient rows.
        {"rough, covered, buried biomass, mixed drainage", 0, 0.5, 0.5, 100, 0.8, "HYDROLOGIC_CLASS_LOW_RO",
         "HYDROLOGIC_CLASS_HIGH_RO", 0.25, 79.68740280299164},
        {"smooth Pullman with biomass", 1, 0.3, 0.1, 400, 0.7, "HYDROLOGIC_CLASS_MOD_HIGH_RO",
         "HYDROLOGIC_CLASS_MOD_HIGH_RO", 0, 89.13972339972544},
    };
    MessageCapture messages;
    for (const CurveNumberCase& c : cases)
        EXPECT_NEAR(CurveNumberByHydClass(c.pullman, c.cover, c.roughness, c.biomass, c.density, c.hydClass,
                                          c.tiledClass, c.wellDrained),
                    c.expected, 1e-9)
            << c.what;
    EXPECT_TRUE(messages.asked.empty());
}

TEST(CurveNumberByHydClass, UnknownClassGivesMinusOneReportedOncePerSession) {
    MessageCapture messages;
    EXPECT_EQ(CurveNumberByHydClass(0, 0, 0.24, 0, 1, "hydrologic_class_high_ro", "HYDROLOGIC_CLASS_HIGH_RO", 0), -1)
        << "case matters";
    EXPECT_EQ(CurveNumberByHydClass(0, 0, 0.24, 0, 1, "HYDROLOGIC_CLASS_HIGH_RO", "", 0), -1)
        << "the tiled class counts even when nothing is tiled";
    ASSERT_EQ(messages.asked.size(), 2u);
    for (const MessageCapture::Asked& asked : messages.asked) {
        EXPECT_EQ(asked.text, "MB_BAD_HYDROLOGIC_CLASS");
        EXPECT_EQ(asked.arg1, "");
        EXPECT_EQ(asked.arg2, "");
        EXPECT_TRUE(asked.options & MSG_ONCE_PER_KEY) << "the daily callers would report it every day";
    }
}

}  // namespace
