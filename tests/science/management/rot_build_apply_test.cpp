// Applying a built rotation: the irrigation of the sources merged by kind, a slope's apply
// onto a copy of its base management (the same copy for the same slope), and the refusals that
// leave everything unchanged.
#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "framework/api/orvix.h"
#include "science/management/rotation_builder.h"
#include "tests/science/management/management_core.h"

namespace {

using testenv::Column;
using testenv::ManagementCore;
using testenv::MessageCapture;

constexpr const char* kIrrig = "MAN_IRRIG_SUB_OBJ_PTR";

/// A source's irrigation: its kind and the columns set on the schedule.
struct Irrigation {
    std::string kind;
    std::vector<std::pair<const char*, std::vector<double>>> columns;
    std::vector<std::string> labels;  ///< by-month labels
};

/// Management "rows" whose builder lists stored managements a (100, 150, 300) and b (10, 10, 50)
/// in the windows 465..700 and 800..900: block offsets 365 and 790.
struct RotationApply : testenv::ManagementTest {
    // Fetched in SetUp from the target management's own ROTATION_BUILDER_PTR, so an apply through
    // it writes into management itself. The slope test further down goes through a slope's
    // builder, which writes into a copy instead.
    CSubObj* builder = nullptr;
    CFileObj* a = nullptr;
    CFileObj* b = nullptr;
    // The base SetUp must run first, because the builder is taken out of management. A failed
    // check at the end stops the test body from running, so the tests use the three pointers
    // without checking them.
    void SetUp() override {
        testenv::ManagementTest::SetUp();
        builder = ManagementCore::Param(management, "ROTATION_BUILDER_PTR")->GetObj(0);
        a = catalog.Management("a", 20231213, {Column{"Dte", "OP_DATE", {"100", "150", "300"}, "U_DAYS"}});
        b = catalog.Management("b", 20231213, {Column{"Dte", "OP_DATE", {"10", "10", "50"}, "U_DAYS"}});
        ASSERT_TRUE(builder && a && b);
    }
    CAttr* Param(CSubObj* object, const char* name) { return ManagementCore::Param(object, name); }
    // Takes at most two names, one for each row of windows. Start and end are written to the
    // current and the stored columns alike, so the two never disagree here. Call it after the
    // sources are set up, since it ends by building the combined rows that Apply works from.
    void List(const std::vector<std::string>& names) {
        Param(builder, "NUM_ROTATION_BUILDER_MANS")->SetDimSize(static_cast<int>(names.size()));
        const int windows[][2] = {{465, 700}, {800, 900}};
        for (int i = 0; i < static_cast<int>(names.size()); ++i) {
            Param(builder, "ROTATION_BUILDER_MAN_PTRS")->SetStr(names[i].c_str(), i, 0, kVariantInterval, nullptr);
            for (const char* start : {"ROT_BUILD_START_DATE", "ROT_BUILD_START_DATE_STORE"})
                CAttr::SetIntAt(Param(builder, start), windows[i][0], i, 0);
            for (const char* end : {"ROT_BUILD_END_DATE", "ROT_BUILD_END_DATE_STORE"})
                CAttr::SetIntAt(Param(builder, end), windows[i][1], i, 0);
            Param(builder, "ROT_BUILD_CORRECTION_TYPE")->SetStr("ROT_BUILD_CORRECT_TYPE_NONE", i, 0, kVariantInterval, nullptr);
        }
        // Called directly, as no engine runs in these tests. Each combined date is the operation's
        // day plus an offset: a's 100 and 150 get 365 and become 465 and 515, while its last, 300,
        // is stretched by 400 to the window's end at 700.
        RotBuildCombineRows(Param(builder, "ROT_BUILD_OP_DATE"), builder, Param(builder, "ROT_BUILD_OP_PTR"),
                            Param(builder, "ROT_BUILD_VEG_PTR"), Param(builder, "ROT_BUILD_OP_MAN_PTR"),
                            Param(builder, "ROT_BUILD_OP_NUM_IN_MAN"), Param(builder, "ROT_BUILD_OP_DATE_OFFSET"));
    }
    // The kind is set before the schedule is fetched, because the schedule object belongs to the
    // chosen kind and the columns differ between kinds. The ASSERT leaves only this helper; the
    // calling test goes on.
    void Irrigate(CSubObj* source, const Irrigation& irrigation) {
        Param(source, kIrrig)->SetStr(irrigation.kind.c_str(), 0, 0, kVariantInterval, nullptr);
        CSubObj* schedule = Param(source, kIrrig)->GetObj(0);
        ASSERT_NE(schedule, nullptr) << irrigation.kind;
        for (const auto& [name, values] : irrigation.columns) {
            CAttr* attr = Param(schedule, name);
            // Each column is sized on its own, so columns of one schedule must be given equally
            // long to describe the same rows. Dates are passed as doubles like the amounts.
            if (attr->GetCount() != static_cast<int>(values.size())) attr->SetDimSize(static_cast<int>(values.size()));
            for (size_t i = 0; i < values.size(); ++i)
                attr->SetFloat(values[i], static_cast<int>(i), 0, kVariantInterval, nullptr);
        }
        // Nothing here sizes the label column, so labels go in after the amounts and rely on the
        // schedule having that many rows.
        for (size_t i = 0; i < irrigation.labels.size(); ++i)
            Param(schedule, "MAN_IRRIG_BY_MONTH_YR_MONTH_STR")
                ->SetStr(irrigation.labels[i].c_str(), static_cast<int>(i), 0, kVariantInterval, nullptr);
    }
    // Runs the interlock of the apply attribute directly, without setting the attribute to "Yes"
    // and running the engine.
    void Apply() { InterlockRotBuildApply(Param(builder, "ROT_BUILD_APPLY"), builder); }
    // Looked up again on each call, because an apply can change the irrigation kind and with it
    // the schedule object.
    CSubObj* TargetSchedule() { return Param(management, kIrrig)->GetObj(0); }
    std::vector<double> TargetValues(const char* name, const char* unit = nullptr) {
        return ManagementCore::Values(TargetSchedule(), name, unit);
    }
};

std::vector<double> Repeat(double value, int n) { return std::vector<double>(n, value); }

// Twelve labels "month/year" counting on from firstMonth, with the year going up after December.
// MonthLabels(4, 0) gives 4/0 to 12/0 for i = 0 to 8, then 1/1, 2/1 and 3/1.
std::vector<std::string> MonthLabels(int firstMonth, int year) {
    std::vector<std::string> labels;
    for (int i = 0; i < 12; ++i) {
        const int month = (firstMonth - 1 + i) % 12 + 1;
        labels.push_back(std::to_string(month) + "/" + std::to_string(year + (firstMonth - 1 + i) / 12));
    }
    return labels;
}

TEST_F(RotationApply, TwoApplicationDepthSourcesMergeWithEachBlocksOffset) {
    Irrigate(a, {"MAN_IRRIG_APPL_DEPTH_SUB_OBJ",
                 {{"MAN_IRRIG_BY_APPL_DEPTH_DATE", {120, 200}}, {"MAN_IRRIG_BY_APPL_DEPTH_DEPTH", {1, 2}}}});
    Irrigate(b, {"MAN_IRRIG_APPL_DEPTH_SUB_OBJ",
                 {{"MAN_IRRIG_BY_APPL_DEPTH_DATE", {20}}, {"MAN_IRRIG_BY_APPL_DEPTH_DEPTH", {3}}}});
    List({"managements\\a", "managements\\b"});
    Apply();
    EXPECT_EQ(Param(management, kIrrig)->GetStr(0), "MAN_IRRIG_APPL_DEPTH_SUB_OBJ");
    // Irrigation dates move by the block's offset, that of its first operation: 120 + 365 = 485,
    // 200 + 365 = 565 and 20 + 790 = 810. The larger offsets of the stretched last operations, 400
    // and 850, play no part.
    EXPECT_EQ(ManagementCore::Ints(TargetSchedule(), "MAN_IRRIG_BY_APPL_DEPTH_DATE"), (std::vector<int>{485, 565, 810}));
    EXPECT_EQ(TargetValues("MAN_IRRIG_BY_APPL_DEPTH_DEPTH", "U_INCH"), (std::vector<double>{1, 2, 3}));
    // The rows are the combined rows, the duration the least the dates need.
    EXPECT_EQ(ManagementCore::Ints(management, "OP_DATE"), (std::vector<int>{465, 515, 700, 800, 801, 900}));
    // Compared with the management's own minimum, not with a fixed number of years.
    EXPECT_EQ(ManagementCore::Value(management, "DURATION_IN_MAN", "U_YEARS"),
              ManagementCore::Value(management, "DURATION_IN_MAN_MIN", "U_YEARS"));
    EXPECT_EQ(Param(builder, "HAVE_SET_INITIAL_ROT_BUILD_MANS")->GetInt(0, 0), 0);
}

TEST_F(RotationApply, AMonthAndARateSourceMixIntoOneRowPerWetDay) {
    // One year each, so that the twelve monthly amounts of a stand for 365 days, which the row
    // count below relies on.
    ManagementCore::Set(a, "DURATION_IN_MAN", 1, "U_YEARS");
    ManagementCore::Set(b, "DURATION_IN_MAN", 1, "U_YEARS");
    Irrigate(a, {"MAN_IRRIG_BY_MONTH_SUB_OBJ", {{"MAN_IRRIG_BY_MONTH_AMT", Repeat(1, 12)}}, MonthLabels(4, 0)});
    Irrigate(b, {"MAN_IRRIG_APPL_RATE_SUB_OBJ",
                 {{"MAN_IRRIG_BY_APPL_RATE_DATE", {10, 50}}, {"MAN_IRRIG_BY_APPL_RATE_RATE", {0.1, 0.1}}}});
    List({"managements\\a", "managements\\b"});
    // Cleared after the set-up, so that the keys checked below come from the apply alone.
    MessageCapture::asked.clear();
    Apply();
    EXPECT_EQ(MessageCapture::Keys(), std::vector<std::string>{"MB_MERGE_MAN_IRRIG_MIXED"});
    // Fatal, because the lines below read columns that belong to this kind of schedule.
    ASSERT_EQ(Param(management, kIrrig)->GetStr(0), "MAN_IRRIG_DATE_DEPTH_SUB_OBJ");
    const std::vector<double> depths = TargetValues("MAN_IRRIG_BY_DATE_DEPTH_DEPTH", "U_INCH");
    // Every day of a's year is wet; b's 0.1 inch a day from its day 10 to day 50.
    EXPECT_EQ(depths.size(), 365u + 41u);
    // Twelve months of 1 inch give 12. Days 10 to 50 with both ends are 41 days, at 0.1 inch 4.1.
    // The tolerance absorbs the rounding of some 400 added fractions.
    EXPECT_NEAR(std::accumulate(depths.begin(), depths.end(), 0.0), 12 + 4.1, 1e-6);
    for (double depth : depths) EXPECT_GT(depth, 0);
    const std::vector<int> dates = ManagementCore::Ints(TargetSchedule(), "MAN_IRRIG_BY_DATE_DEPTH_DATE");
    // The first row falls on a's first operation, day 100, moved to 465, and the last on b's day
    // 50, moved to 840.
    EXPECT_EQ(dates.front(), 100 + 365);
    EXPECT_EQ(dates.back(), 50 + 790);
}

TEST_F(RotationApply, ConsumptiveUseNoneAndMonthsByTheirLabels) {
    // What a pair of unlike kinds becomes: consumptive use wins over application depth and is
    // reported, while a source without irrigation gives way to the other silently.
    struct Case {
        Irrigation first, second;
        const char* kind;
        std::vector<std::string> messages;
    } cases[] = {
        {{"MAN_IRRIG_CONSUMP_USE_SUB_OBJ"},
         {"MAN_IRRIG_APPL_DEPTH_SUB_OBJ", {{"MAN_IRRIG_BY_APPL_DEPTH_DATE", {20}}, {"MAN_IRRIG_BY_APPL_DEPTH_DEPTH", {3}}}},
         "MAN_IRRIG_CONSUMP_USE_SUB_OBJ",
         {"MB_MERGE_MAN_IRRIG CONSUMP"}},
        {{"MAN_IRRIG_NONE_SUB_OBJ"},
         {"MAN_IRRIG_APPL_DEPTH_SUB_OBJ", {{"MAN_IRRIG_BY_APPL_DEPTH_DATE", {20}}, {"MAN_IRRIG_BY_APPL_DEPTH_DEPTH", {3}}}},
         "MAN_IRRIG_APPL_DEPTH_SUB_OBJ",
         {}},
    };
    // Both cases run on the same a, b and target, each overwriting what the one before left.
    for (const Case& c : cases) {
        Irrigate(a, c.first);
        Irrigate(b, c.second);
        List({"managements\\a", "managements\\b"});
        MessageCapture::asked.clear();
        Apply();
        EXPECT_EQ(MessageCapture::Keys(), c.messages) << c.kind;
        EXPECT_EQ(Param(management, kIrrig)->GetStr(0), c.kind);
    }
    // Reads what the last case left in the target, so the application depth case has to stay last:
    // b's day 20 + 790 = 810.
    EXPECT_EQ(ManagementCore::Ints(TargetSchedule(), "MAN_IRRIG_BY_APPL_DEPTH_DATE"), std::vector<int>{810});

    // By month: a's May (block offset 365) and b's March (offset 790, late April of year 2);
    // months of 0 are not collected, and a label outside 1..12 is reported and left out.
    std::vector<double> first(12, 0.0), second(12, 0.0);
    // Index 1 is May, since a's labels start at 4/0. May 1 is day 121, and 365 days on it is still
    // May, a year later: 5/1.
    first[1] = 2;
    // Index 2 is March. The shift counts from the first of the month: March 1 is day 60, and 60 +
    // 790 = 850 is day 120 of year 2, April 30, hence 4/2. A count from March 2 would already land
    // in May.
    second[2] = 1;
    // Not zero, so that the bad label set below cannot be passed over as a dry month. The 4 must
    // then turn up nowhere in the result.
    second[5] = 4;
    std::vector<std::string> secondLabels = MonthLabels(1, 0);
    secondLabels[5] = "13/0";
    Irrigate(a, {"MAN_IRRIG_BY_MONTH_SUB_OBJ", {{"MAN_IRRIG_BY_MONTH_AMT", first}}, MonthLabels(4, 0)});
    Irrigate(b, {"MAN_IRRIG_BY_MONTH_SUB_OBJ", {{"MAN_IRRIG_BY_MONTH_AMT", second}}, secondLabels});
    List({"managements\\a", "managements\\b"});
    MessageCapture::asked.clear();
    Apply();
    EXPECT_EQ(MessageCapture::Keys(), std::vector<std::string>{"MB_MERGE_MAN_IRRIG_BAD_MONTH"});
    const std::vector<std::string> labels = ManagementCore::Texts(TargetSchedule(), "MAN_IRRIG_BY_MONTH_YR_MONTH_STR");
    const std::vector<double> amounts = TargetValues("MAN_IRRIG_BY_MONTH_AMT", "U_INCH");
    // Fatal, because the loop uses one index for both columns.
    ASSERT_EQ(amounts.size(), 24u);
    ASSERT_EQ(labels.size(), 24u);
    for (size_t i = 0; i < labels.size(); ++i) {
        // Expected amounts are found by label, not by position, so the check does not depend on
        // the month the merged schedule starts with.
        const double expected = labels[i] == "5/1" ? 2 : labels[i] == "4/2" ? 1 : 0;
        EXPECT_EQ(amounts[i], expected) << labels[i];
    }
}

TEST_F(RotationApply, AMissingSourceOrAnEmptyListChangesNothing) {
    List({"managements\\a", "managements\\b"});
    const std::vector<int> before = ManagementCore::Ints(management, "OP_DATE");
    // Combined rows held as they are, whose last block names a management that is not there.
    for (const char* name : {"ROT_BUILD_OP_DATE", "ROT_BUILD_OP_PTR", "ROT_BUILD_VEG_PTR", "ROT_BUILD_OP_MAN_PTR",
                             "ROT_BUILD_OP_NUM_IN_MAN", "ROT_BUILD_OP_DATE_OFFSET"})
        Param(builder, name)->SetCalcFn("");
    // Both the stored record and the open object are removed, so the name of b can be found in
    // neither place. The pointer is cleared because its object is gone.
    catalog.core.FileSys().DeleteStoredObject("managements\\b");
    catalog.core.FileSys().DeleteFile(b, CF_FORCE);
    b = nullptr;
    MessageCapture::asked.clear();
    Apply();
    // The framework reports the missing record first; the apply then refuses.
    ASSERT_FALSE(MessageCapture::Keys().empty());
    EXPECT_EQ(MessageCapture::Keys().back(), "MB_ROT_BUILD_APPLY_NO_SOURCE");
    // Block a could still be read, yet none of its rows are written: one missing source refuses
    // the whole rotation.
    EXPECT_EQ(ManagementCore::Ints(management, "OP_DATE"), before);

    // A list reset to none leaves combined rows of an earlier list: refused.
    List({"managements\\a"});
    Param(builder, "NUM_ROTATION_BUILDER_MANS")->SetDimSize(1);
    // The list is emptied after List has built the rows, and the combine is not run again, so rows
    // exist without a list behind them.
    Param(builder, "ROTATION_BUILDER_MAN_PTRS")->SetStr("#ENTRY_NONE", 0, 0, kVariantInterval, nullptr);
    MessageCapture::asked.clear();
    Apply();
    EXPECT_EQ(MessageCapture::Keys(), std::vector<std::string>{"MB_ROT_BUILD_APPLY_NO_LIST"});
    EXPECT_EQ(ManagementCore::Ints(management, "OP_DATE"), before);
}

TEST_F(RotationApply, ATargetListingItselfReadsItsOwnRowsAsTheyWere) {
    // Set before List, because a change to the management's rows can reset its own builder to a
    // single empty entry. The days equal those of a, so the offsets stay 365 and 790.
    ManagementCore::Rows(management, {100, 150, 300}, {"", "", ""}, {"", "", ""});
    // Depths 2, 4 and 6 differ from row to row, so a row read after the target was overwritten
    // would show.
    for (int i = 0; i < 3; ++i) ManagementCore::Set(management, "MAN_OP_DEPTH", 2.0 * (i + 1), "U_INCH", i);
    List({"managements\\rows", "managements\\b"});
    Apply();
    // Three rows of its own and three of b.
    EXPECT_EQ(ManagementCore::Values(management, "MAN_OP_DEPTH", "U_INCH").size(), 6u);
    const std::vector<double> depths = ManagementCore::Values(management, "MAN_OP_DEPTH", "U_INCH");
    EXPECT_EQ(std::vector<double>(depths.begin(), depths.begin() + 3), (std::vector<double>{2, 4, 6}));
}

/// A slope whose builder lists a and b, its base management "base".
TEST(RotationApplySlope, TheSameSlopeReusesItsCopyAndAnotherSlopeGetsANewOne) {
    ManagementCore catalog;
    ASSERT_TRUE(catalog.Started());
    ASSERT_TRUE(catalog.Management("a", 20231213, {Column{"Dte", "OP_DATE", {"100", "250"}, "U_DAYS"}}));
    ASSERT_TRUE(catalog.Management("b", 20231213, {Column{"Dte", "OP_DATE", {"120", "200", "280"}, "U_DAYS"}}));
    ASSERT_TRUE(catalog.Management("base", 20231213, {Column{"Dte", "OP_DATE", {"1"}, "U_DAYS"}}));
    int copies = 0;
    // Answers each request for a name with a new one, "copy 1", "copy 2" and so on, so a second
    // copy could not pass for the first.
    catalog.core.FileSys().SetDialog([&copies](DbDialogRequest&) { return "copy " + std::to_string(++copies); });
    // Sets up a slope on the stored base, applies the rotation and returns the slope with the name
    // its base pointer holds afterwards. The steps build on each other: list, windows, combined
    // rows, apply.
    auto applyFor = [&](const char* name) {
        CFileObj* slope = catalog.File(std::string("profiles\\") + name);
        // EXPECT and not ASSERT, as the lambda returns a value and a fatal check needs a void
        // function.
        EXPECT_NE(slope, nullptr);
        CAttr* basePtr = ManagementCore::Param(slope, "MAN_BASE_PTR");
        basePtr->SetStr("managements\\base", 0, 0, kVariantInterval, nullptr);
        CSubObj* builder = ManagementCore::Param(slope, "SLOPE_ROT_BUILD_SUB_OBJ_PTR")->GetObj(0);
        ManagementCore::Param(builder, "NUM_ROTATION_BUILDER_MANS")->SetDimSize(2);
        CAttr* list = ManagementCore::Param(builder, "ROTATION_BUILDER_MAN_PTRS");
        list->SetStr("managements\\a", 0, 0, kVariantInterval, nullptr);
        list->SetStr("managements\\b", 1, 0, kVariantInterval, nullptr);
        // Default windows are worked out from the current row on, so row 0 has to be current for
        // both rows to get one. With a ending on day 250, b's first operation on day 120 moves a
        // year to 485.
        list->SetCurIndex(0, 0, 0);
        RotBuildDefaultDates(builder, ManagementCore::Param(builder, "ROT_BUILD_START_DATE"),
                             ManagementCore::Param(builder, "ROT_BUILD_END_DATE"));
        auto param = [&](const char* p) { return ManagementCore::Param(builder, p); };
        RotBuildCombineRows(param("ROT_BUILD_OP_DATE"), builder, param("ROT_BUILD_OP_PTR"), param("ROT_BUILD_VEG_PTR"),
                            param("ROT_BUILD_OP_MAN_PTR"), param("ROT_BUILD_OP_NUM_IN_MAN"),
                            param("ROT_BUILD_OP_DATE_OFFSET"));
        InterlockRotBuildApply(param("ROT_BUILD_APPLY"), builder);
        return std::make_pair(slope, basePtr->GetStr(0));
    };
    const auto [field, copy] = applyFor("field");
    EXPECT_NE(copy, "managements\\base");
    CSubObj* copied = catalog.core.FileSys().FindOpenFile(copy.c_str());
    ASSERT_NE(copied, nullptr);
    // Two operations of a and three of b replace the single row copied from the base.
    EXPECT_EQ(ManagementCore::Ints(copied, "OP_DATE").size(), 5u);
    // The copy's own builder now lists the rotation.
    CSubObj* ownBuilder = ManagementCore::Param(copied, "ROTATION_BUILDER_PTR")->GetObj(0);
    EXPECT_EQ(ManagementCore::Texts(ownBuilder, "ROTATION_BUILDER_MAN_PTRS"),
              (std::vector<std::string>{"managements\\a", "managements\\b"}));
    // The stored base management is unchanged.
    EXPECT_EQ(ManagementCore::Ints(catalog.core.FileSys().FindOpenFile("managements\\base"), "OP_DATE"),
              std::vector<int>{1});

    // Applying again for the same slope (its base now the copy) writes into the same copy.
    CSubObj* builder = ManagementCore::Param(field, "SLOPE_ROT_BUILD_SUB_OBJ_PTR")->GetObj(0);
    // Only the apply is repeated, since the builder still holds its list, windows and combined
    // rows.
    InterlockRotBuildApply(ManagementCore::Param(builder, "ROT_BUILD_APPLY"), builder);
    EXPECT_EQ(ManagementCore::Param(field, "MAN_BASE_PTR")->GetStr(0), copy);

    const auto [other, otherCopy] = applyFor("other");
    // Base and rotation are the same as for the first slope, so it is the slope that decides which
    // copy is reused.
    EXPECT_NE(otherCopy, copy);
    EXPECT_NE(otherCopy, "managements\\base");
}

}  // namespace
