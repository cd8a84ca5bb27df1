// A table the user fills, dimensioned by a numbering a function calculates (and so never stored):
// saved, closed and opened again it holds every value the user gave, not its first value
// copied over every row. Through the C API.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/api/orvix.h"
#include "framework/catalog/attr.h"
#include "framework/catalog/fn_registry.h"
#include "framework/catalog/param_access.h"
#include "framework/core/engine.h"
#include "framework/core/file_sys.h"
#include "tests/framework/catalog/ptr_core.h"

namespace {

/// COUNT numbers the rows from 1, one row for each hundred feet of LENGTH.
int CalcDimsCount(CAttr*, CSubObj* hill) {
    // Division by 100 and truncation to int give the row count: a LENGTH of 300 feet makes 3 rows,
    // 250 makes 2, and 99 makes 0, which the next check turns into a failed run.
    const int rows = static_cast<int>(GetParamFloat("LENGTH", hill, 0, 0, kVariantInterval, "U_FOOT") / 100);
    CAttr* count = GetOutputParam("COUNT");
    if (!count || rows < 1) return -1;
    // The dimension is changed only when the count differs, and under an update lock that ends
    // with this block, before the values are written.
    if (count->GetSize() != rows) {
        CEngineUpdateLock lock(count->CoreEngine());
        count->SetDimSize(rows);
    }
    // Row i holds i + 1, so three rows read 1, 2, 3.
    for (int i = 0; i < rows; ++i) count->SetFloat(i + 1, i, 0, kVariantInterval, nullptr);
    return 1;
}
// The Code attribute of FN_CALC_DIMS_COUNT in the catalog below names this function.
ORVIX_REGISTER_FN(CalcDimsCount);

// WEIGHT has one value for each row of COUNT through d0, while COUNT itself comes from a function.
// The size of the user's table therefore depends on a calculation.
const char kCatalog[] = R"(
  <Objects>
    <Obj Name="HILL" Table="hills" Flags="OBJT_ISFILE"/>
  </Objects>
  <Obj Name="HILL">
    <Flt Name="LENGTH" Unit="U_FOOT" Default="100"/>
    <Int Name="COUNT" Fn="FN_CALC_DIMS_COUNT" Min="1" Default="1" Max="100"/>
    <Flags>ACF_NO_USER_EDIT | ACF_NO_USER_SIZE</Flags>
    <Flt Name="WEIGHT" Unit="U_NONE" Default="0" d0="COUNT"/>
  </Obj>
  <CalcFns>
    <Fn Name="FN_CALC_DIMS_COUNT" Code="CalcDimsCount"/>
  </CalcFns>
)";

std::vector<double> Weights(CFileObj* hill) {
    double values[16];
    // Goes in as the capacity of the buffer and comes back as the number of values. A failed read
    // gives an empty vector, so a size or content check fails instead of reading unset doubles.
    int count = 16;
    if (OrvixFileGetFloatArray(hill, "WEIGHT", values, &count, 70, "") != 1) return {};
    return std::vector<double>(values, values + count);
}

TEST(CalcDimsReopen, ATableSizedByACalculatedCountKeepsItsValuesAfterASaveAndReopen) {
    testenv::PtrCore catalog{kCatalog};
    ASSERT_TRUE(catalog.Started());
    ASSERT_NE(DbSysNewNode(&catalog.Store(), "hills", "hills\\weighted", 0, "<Obj>\n</Obj>\n"), nullptr);
    CFileObj* hill = OrvixFilesOpen(OrvixGetFiles(&catalog.core), "hills\\weighted", 0);
    ASSERT_NE(hill, nullptr);
    CEngineBase* engine = OrvixGetEngine(&catalog.core);
    ASSERT_EQ(OrvixFileSetAttrValue(hill, "LENGTH", "300", 0), 1);
    // COUNT has to be recalculated from the new LENGTH first, since rows 1 and 2 of WEIGHT exist
    // only once it has grown to three.
    OrvixEngineFinishUpdates(engine);
    ASSERT_EQ(Weights(hill).size(), 3u) << "three rows";
    for (int i = 0; i < 3; ++i) ASSERT_EQ(OrvixFileSetAttrValue(hill, "WEIGHT", std::to_string(i + 1).c_str(), i), 1);
    OrvixEngineFinishUpdates(engine);
    ASSERT_EQ(Weights(hill), (std::vector<double>{1, 2, 3}));
    ASSERT_EQ(OrvixFileSave(hill), 1);
    ASSERT_EQ(OrvixFileClose(hill), 1);

    // The handle closed above must not be used again, so the object is opened anew from what the
    // save left in the store.
    hill = OrvixFilesOpen(OrvixGetFiles(&catalog.core), "hills\\weighted", 0);
    ASSERT_NE(hill, nullptr);
    // COUNT is calculated again here, and the stored weights have to survive that resizing.
    OrvixEngineFinishUpdates(engine);
    EXPECT_EQ(Weights(hill), (std::vector<double>{1, 2, 3})) << "the user's rows come back as they were stored";
    OrvixFileClose(hill);
}

}  // namespace
