// Python's datetime agrees with date attributes in the month/day/year form: the same days of
// every month are valid (in a year without 29 February, as the model calendar has none),
// a stored text is the model year times 365 plus Python's day of the year, and it reads
// back as the text it was stored from.
#include "framework/catalog/date_attr.h"

#include <gtest/gtest.h>

#include <sstream>

#include "framework/core/sub_obj.h"
#include "tests/support/catalog_core.h"
#include "tests/support/test_env.h"

TEST(DateAttrExternal, MonthDayYearTextsRoundTripAsPythonCountsDays) {
    if (!testenv::HaveTool("python3")) GTEST_SKIP() << "python3 missing";
    const std::string script = testenv::WriteFile("dates/model_days.py",
        "from datetime import date\n"
        "for year in (1, 7, 1999, 2023):\n"
        "    for month in range(0, 14):\n"
        "        for day in range(0, 33):\n"
        "            try:\n"
        "                yday = date(2001, month, day).timetuple().tm_yday\n"
        "            except ValueError:\n"
        "                yday = -1\n"
        "            print(year, month, day, yday)\n");
    testenv::CommandResult result = testenv::Run("python3 '" + script + "'");
    ASSERT_EQ(result.exitCode, 0) << result.output;

    testenv::CatalogCore catalog(R"(<Obj Name="OPERATION"><Dte Name="TEST_DATE" Unit="U_MMDDYY"/></Obj>)");
    ASSERT_TRUE(catalog.Started());
    auto* date = catalog.Attr<CDate>(catalog.Obj("OPERATION"), "TEST_DATE");
    ASSERT_NE(date, nullptr);
    std::istringstream lines(result.output);
    int year, month, day, yday, valid = 0, checked = 0;
    while (lines >> year >> month >> day >> yday) {
        std::string text = std::to_string(month) + "/" + std::to_string(day) + "/" + std::to_string(year);
        ++checked;
        ASSERT_EQ(date->IsValidValue(text.c_str(), 0, 0, "U_MMDDYY"), yday > 0) << text;
        if (yday < 0) {
            EXPECT_EQ(date->SetStr(text.c_str(), 0, 0, kVariantInterval, "U_MMDDYY"), -1) << text;
            continue;
        }
        ++valid;
        ASSERT_GE(date->SetStr(text.c_str(), 0, 0, kVariantInterval, "U_MMDDYY"), 0) << text;
        ASSERT_EQ(date->GetIntAt(0, 0), year * 365 + yday) << text;
        ASSERT_EQ(date->GetStr(0), text);
    }
    EXPECT_EQ(checked, 4 * 14 * 33);
    EXPECT_EQ(valid, 4 * 365);
}
