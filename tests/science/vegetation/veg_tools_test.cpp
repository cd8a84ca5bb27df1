// The retardance adjustment's start function, whose inputs follow its switch, and the day rows
// of the obsolete rangeland sub-object on a catalog of the test's own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/catalog/fn.h"
#include "framework/util/text_helpers.h"
#include "science/vegetation/veg_tools.h"
#include "tests/science/vegetation/vegetation_core.h"

namespace {

using testenv::VegetationCore;

/// True when the named function has recorded the attribute as one of its inputs.
bool ReadBy(CAttr* attr, const char* fnName) {
    bool found = false;
    for (POSITION pos = attr->Dependents().GetStartPosition(); pos;)
        found = found || attr->Dependents().GetNext(pos)->GetName() == fnName;
    return found;
}

TEST(RetardanceTool, ItsStartFunctionReadsWhatTheSwitchPutsInUse) {
    VegetationCore catalog;
    ASSERT_TRUE(catalog.Started());
    CFileObj* vegetation = catalog.Vegetation("grass");
    CSubObj* tool = VegetationCore::Sub(vegetation, "VEG_ADJUST_RETARDANCE_PTR");
    ASSERT_NE(tool, nullptr);
    // The inputs are recorded by running the function, so the dependents are looked at only after
    // a run; the same holds after each edit below.
    catalog.Run();
    CAttr* apply = VegetationCore::Param(tool, "VEG_ADJ_RET_APPLY_GT_ZERO");
    CAttr* noRetardYield = VegetationCore::Param(tool, "VEG_ADJ_RET_NO_RET_YIELD");
    CAttr* zeroYieldClass = VegetationCore::Param(tool, "VEG_ADJ_RET_ZERO_YIELD_CLASS");
    const char* start = "FN_VEG_ADJUST_RETARDANCE_OBJ";
    EXPECT_TRUE(ReadBy(apply, start));
    EXPECT_TRUE(ReadBy(zeroYieldClass, start));
    EXPECT_FALSE(ReadBy(noRetardYield, start));
    EXPECT_NE(tool->FindOwnAttr("VEG_ADJ_HARV_UNITS"), nullptr);

    ASSERT_EQ(VegetationCore::Edit(tool, "VEG_ADJ_RET_APPLY_GT_ZERO", "Yes"), 1);
    catalog.Run();
    EXPECT_TRUE(ReadBy(noRetardYield, start));
    EXPECT_FALSE(ReadBy(zeroYieldClass, start));

    // Switching back shows that a run also drops the input no longer in use, rather than only
    // adding the new one.
    ASSERT_EQ(VegetationCore::Edit(tool, "VEG_ADJ_RET_APPLY_GT_ZERO", "No"), 1);
    catalog.Run();
    EXPECT_FALSE(ReadBy(noRetardYield, start));
    EXPECT_TRUE(ReadBy(zeroYieldClass, start));
    // The message text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(catalog.messages.asked.empty()) << catalog.messages.Keys().front();
}

// Only VEG_RANGE_DATE_WITH_OP has a function, bound to its code by the CalcFns entry. The other
// two dates are plain inputs that the test fills by hand.
const char kRangeCatalog[] = R"(
  <Objects><Obj Name="RANGE_TEST" Flags="OBJT_NONE"/></Objects>
  <Obj Name="RANGE_TEST">
    <Dte Name="VEG_RANGE_OP_DATE" Unit="U_DAYS_SINCE" Min="0" Default="0" Max="200000000"/>
    <Dte Name="VEG_RANGE_DATE" Unit="U_DAYS_SINCE" Min="0" Default="0" Max="200000000"/>
    <Dte Name="VEG_RANGE_DATE_WITH_OP" Fn="FN_RANGE_DAYS" Unit="U_DAYS_SINCE" Min="0" Default="0" Max="200000000"/>
  </Obj>
  <CalcFns><Fn Name="FN_RANGE_DAYS" Code="FnVegRangeDateWithOp"/></CalcFns>
)";

TEST(RangeDays, OneRowPerDayOfTheRangeOrOneWithoutValue) {
    testenv::CatalogCore catalog(kRangeCatalog);
    ASSERT_TRUE(catalog.Started());
    testenv::MessageCapture messages;
    CSubObj* range = catalog.Obj("RANGE_TEST");
    // The row count is set before the values are written, so a shorter list also replaces a longer
    // one from an earlier call.
    auto days = [&](const char* name, const std::vector<int>& values) {
        CAttr* attr = testenv::CatalogCore::Attr(range, name);
        attr->SetDimSize(static_cast<int>(values.size()));
        for (size_t i = 0; i < values.size(); ++i) CAttr::SetIntAt(attr, values[i], static_cast<int>(i), 0);
    };
    auto rows = [&] {
        std::vector<int> values;
        CAttr* attr = testenv::CatalogCore::Attr(range, "VEG_RANGE_DATE_WITH_OP");
        for (int i = 0; i < attr->GetCount(); ++i) values.push_back(attr->GetIntAt(i, 0));
        return values;
    };
    days("VEG_RANGE_OP_DATE", {3});
    // The dates 10, 12 and 14 have gaps, and the result fills them: one row for each day from 10
    // to 14. The operation date 3 gets no row of its own.
    days("VEG_RANGE_DATE", {10, 12, 14});
    catalog.Engine().Run();
    EXPECT_EQ(rows(), (std::vector<int>{10, 11, 12, 13, 14}));

    // Only the operation date changes here. The range still holds 10, 12 and 14, so it is the 0
    // alone that reduces the result to a single row without a value.
    days("VEG_RANGE_OP_DATE", {0});
    catalog.Engine().Run();
    EXPECT_EQ(rows(), std::vector<int>{kNoValueInt});
    EXPECT_TRUE(messages.asked.empty()) << messages.Keys().front();
}

}  // namespace
