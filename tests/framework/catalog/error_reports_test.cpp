// Exception texts and math errors written to the errors log.
#include "framework/catalog/error_reports.h"

#include <gtest/gtest.h>

#include <string>

#include "framework/util/exceptions.h"
#include "framework/core/orvix_core.h"
#include "framework/util/session_log.h"
#include "tests/support/catalog_core.h"
#include "tests/support/test_env.h"

namespace {

// The cut only shortens: 600 characters come back as 512, while "short" returns unchanged, neither
// padded nor marked.
TEST(ExceptionText, CutAt512) {
    EXPECT_EQ(ExceptionText(CException(std::string(600, 'x'))).size(), 512u);
    EXPECT_EQ(ExceptionText(CException("short")), "short");
}

TEST(ErrorReports, MathErrorsGoToTheErrorsLog) {
    // The core must have started before anything is reported, because the log read back below is
    // found through its Logs().
    testenv::CatalogCore catalog{""};
    ASSERT_TRUE(catalog.Started());
    MathErrorRecord record{3, "exp", 710.0, 0.0, 1.5};
    EXPECT_EQ(MatherrLog(&record), 0);
    // Type 9 has no name in the log and is written as "(unknown)", yet the record is still logged
    // in full.
    MathErrorRecord unknown{9, "log", -1.0, 2.25, 0.0};
    EXPECT_EQ(MatherrLog(&unknown), 0);
    // A null record returns 0 like the others.
    EXPECT_EQ(MatherrLog(nullptr), 0);
    std::string log = testenv::ReadFile(catalog.core.Logs().Path(LOG_ERROR));
    // Numbers are written with six decimals, so 710.0 is searched for as 710.000000.
    EXPECT_NE(log.find("Matherr: type=3 typestr=_OVERFLOW fnname=exp arg1=710.000000 arg2=0.000000 retval=1.500000\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Matherr: type=9 typestr=(unknown) fnname=log arg1=-1.000000 arg2=2.250000 retval=0.000000\n"),
              std::string::npos)
        << log;
}

}  // namespace
