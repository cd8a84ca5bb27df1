// Test support for the run of every test in one process: after each test the core that the
// function API started goes, and a test suite that leaves another live core behind fails the
// run, since every later test would see its state.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "framework/api/api_frame.h"
#include "framework/core/orvix_core.h"

namespace {

class CoreLeftBehind : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override { ApiDropCore(); }
    void OnTestSuiteEnd(const ::testing::TestSuite& suite) override {
        if (!OrvixCore()) return;
        std::fprintf(stderr, "[  STATE   ] %s left a live core behind\n", suite.name());
        m_leaks = true;
    }
    void OnTestProgramEnd(const ::testing::UnitTest&) override {
        if (!m_leaks) return;
        std::fflush(nullptr);
        std::_Exit(1);
    }
    bool m_leaks = false;
};

const bool g_installed = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new CoreLeftBehind);
    return true;
}();

}  // namespace
