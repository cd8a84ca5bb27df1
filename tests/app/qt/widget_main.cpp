// The widget tests' main: one QApplication (the adaptor's, with its guard) on the offscreen
// platform unless another is asked for, then every test.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/mfc/qt/guarded_application.h"

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::testing::InitGoogleTest(&argc, argv);
    RApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
