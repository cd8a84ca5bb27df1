// The management's row functions and checks: depth, speed and residue removal per process
// combination, the limits of a typed depth or speed, out-of-order dates and their question,
// and row parameters copied by name.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/catalog/param_access.h"
#include "framework/util/model_date.h"
#include "framework/util/text_helpers.h"
#include "science/common/veg_rows.h"
#include "tests/science/management/management_core.h"

namespace {

using testenv::ManagementCore;
using testenv::MessageCapture;
using Texts = std::vector<std::string>;

// Builds a small management in a test catalog, names one operation per row, and checks the columns
// and checks that depend on those operations. The fixture first stores operations with known
// depths, speeds and removal shares, then lays out dated rows that point at them. From there a
// test either runs the engine and reads the calculated columns, or hands typed text to a check and
// looks at its result, the stored value and the questions asked. Those questions and their
// prepared answers sit in the static members of MessageCapture, so a test clears them before each
// step whose messages it counts.
struct ManagementRows : testenv::ManagementTest {
    /// Gives the management one row per operation, on days 10, 20, ...
    void Rows(const Texts& operations) {
        // The other row columns are dimensioned on OP_DATE, so it is sized before any row is
        // written.
        CAttr* dates = ManagementCore::Param(management, "OP_DATE");
        dates->SetDimSize(static_cast<int>(operations.size()));
        for (size_t i = 0; i < operations.size(); ++i) {
            CAttr::SetIntAt(dates, 10 * static_cast<int>(i + 1), static_cast<int>(i), 0);
            ManagementCore::Param(management, "OP_PTR")
                ->SetStr(operations[i].c_str(), static_cast<int>(i), 0, kVariantInterval, nullptr);
        }
    }
    /// An operation of the kinds with each disturbance at the depth and each removal at the share.
    CFileObj* Operation(const std::string& name, const Texts& kinds, double depth = 5, double removed = 40) {
        CFileObj* operation = catalog.Operation("operations\\" + name, kinds);
        for (size_t j = 0; operation && j < kinds.size(); ++j) {
            CSubObj* process = ManagementCore::Process(operation, static_cast<int>(j));
            if (kinds[j] == "OP_PROCESS_DISTURB_SURF")
                ManagementCore::Set(process, "OP_INCORP_DEPTH", depth, "U_INCH");
            // Standing residue gets half the flat share, 20 for the default 40, so a mix-up of the
            // two columns shows in the results.
            if (kinds[j] == "OP_PROCESS_REMOVE_RES") {
                ManagementCore::Set(process, "OP_RES_REM_FLAT_RES_REM", removed, "U_PERCENT");
                ManagementCore::Set(process, "OP_RES_REM_STAND_RES_REM", removed / 2, "U_PERCENT");
            }
        }
        // The speed is set whatever the processes are. A row that ends without a speed therefore
        // lost it because of its process kinds, not because the operation had none.
        if (operation) ManagementCore::Set(operation, "OP_SPEED", 6, "U_MILES_P_HR");
        return operation;
    }
    double Value(const char* name, const char* unit, int row = 0) {
        return ManagementCore::Value(management, name, unit, row);
    }
};

TEST_F(ManagementRows, DepthSpeedAndRemovalFollowEachProcessCombination) {
    ASSERT_TRUE(Operation("plow", {"OP_PROCESS_DISTURB_SURF"}));
    ASSERT_TRUE(Operation("twice", {"OP_PROCESS_DISTURB_SURF", "OP_PROCESS_DISTURB_SURF"}));
    ASSERT_TRUE(Operation("rake", {"OP_PROCESS_REMOVE_RES", "OP_PROCESS_REMOVE_RES"}));
    // the last removal wins
    CFileObj* rake = catalog.Open("operations\\rake");
    // Only the flat share of the second removal changes, so the row expects 70 flat and still 20
    // standing. A result of 40 flat would mean the first removal was taken.
    ManagementCore::Set(ManagementCore::Process(rake, 1), "OP_RES_REM_FLAT_RES_REM", 70, "U_PERCENT");
    // Depth 3 instead of the default 5 shows that the value comes from this operation's own
    // disturbance, which here is its second process.
    ASSERT_TRUE(Operation("both", {"OP_PROCESS_REMOVE_RES", "OP_PROCESS_DISTURB_SURF"}, 3));
    ASSERT_TRUE(Operation("spray", {"OP_PROCESS_ADD_PESTICIDE"}));
    Rows({"operations\\plow", "operations\\twice", "operations\\rake", "operations\\both",
          "operations\\spray"});
    struct Expected {
        double depth, speed, flat, stand;
    };
    const double no = kNoValueFloat;
    // Entries stand in the order of the rows above. One disturbance gives its depth, two give no
    // depth but keep the operation's speed, and without a disturbance both stay at the no value,
    // even where residue is removed.
    const Expected expected[] = {
        {5, 6, no, no}, {no, 6, no, no}, {no, no, 70, 20}, {3, 6, 40, 20}, {no, no, no, no},
    };
    // The row columns are calculated, so they can be read only after the engine has run.
    catalog.Run();
    for (int row = 0; row < 5; ++row) {
        EXPECT_DOUBLE_EQ(Value("MAN_OP_DEPTH", "U_INCH", row), expected[row].depth) << row;
        EXPECT_DOUBLE_EQ(Value("MAN_OP_SPEED", "U_MILES_P_HR", row), expected[row].speed) << row;
        EXPECT_DOUBLE_EQ(Value("MAN_OP_FLAT_RES_REMOVE", "U_PERCENT", row), expected[row].flat) << row;
        EXPECT_DOUBLE_EQ(Value("MAN_OP_STAND_RES_REMOVE", "U_PERCENT", row), expected[row].stand) << row;
    }
}

TEST_F(ManagementRows, ATypedSpeedOrDepthOutsideTheOperationsLimitsStoresTheLimit) {
    CFileObj* plow = Operation("plow", {"OP_PROCESS_DISTURB_SURF"});
    ASSERT_TRUE(plow);
    // The message shows this limit rounded, as 7.2, while the value stored is the full 7.25; the
    // two are checked separately.
    ManagementCore::Set(plow, "OP_SPEED_MAX", 7.25, "U_MILES_P_HR");
    ManagementCore::Set(ManagementCore::Process(plow, 0), "TILL_DEPTH_MIN", 1.5, "U_INCH");
    ASSERT_TRUE(Operation("spray", {"OP_PROCESS_ADD_PESTICIDE"}));
    Rows({"operations\\plow", "operations\\spray"});
    CAttr* speed = ManagementCore::Param(management, "MAN_OP_SPEED");
    CAttr* depth = ManagementCore::Param(management, "MAN_OP_DEPTH");
    struct Case {
        CAttr* attr;
        const char* text;
        int row, accepted;
        // An empty text also means that the stored value is not read, so the -1 in those cases is
        // only a filler.
        const char* shown;  // the limit in the message, none when empty
        double stored;
        const char* unit;
    };
    const Case cases[] = {
        {speed, "9", 0, 0, " 7.2", 7.25, "U_MILES_P_HR"},
        {speed, "5", 0, 1, "", -1, "U_MILES_P_HR"},
        {depth, "1", 0, 0, "1.50", 1.5, "U_INCH"},
        {depth, "0", 0, 0, "", -1, "U_INCH"},
        {depth, "0", 1, 1, "", -1, "U_INCH"},  // no disturbance: anything goes
    };
    for (const Case& c : cases) {
        // Captured messages pile up across calls; without this a later case would see the question
        // of an earlier one.
        MessageCapture::asked.clear();
        EXPECT_EQ(ValidateManOpStuff(c.attr, c.text, c.row, 2), c.accepted) << c.text;
        if (*c.shown) {
            ASSERT_EQ(MessageCapture::Keys(), Texts{"MB_VALUE_DATA_OUT_OF_RANGE_RESET"});
            EXPECT_EQ(MessageCapture::asked[0].arg2, c.shown);
            EXPECT_DOUBLE_EQ(c.attr->GetFloat(c.row, 0, kVariantInterval, c.unit), c.stored);
        } else {
            EXPECT_TRUE(MessageCapture::asked.empty()) << c.text;
        }
    }
}

TEST_F(ManagementRows, ATypedDepthOrSpeedIsCheckedInTheUnitItWasTypedIn) {
    CFileObj* plow = Operation("plow", {"OP_PROCESS_DISTURB_SURF"});
    ASSERT_TRUE(plow);
    CSubObj* disturbance = ManagementCore::Process(plow, 0);
    ManagementCore::Set(disturbance, "TILL_DEPTH_MIN", 6, "U_INCH");
    ManagementCore::Set(disturbance, "TILL_DEPTH_MAX", 10, "U_INCH");
    ManagementCore::Set(plow, "OP_SPEED_MIN", 3, "U_MILES_P_HR");
    ManagementCore::Set(plow, "OP_SPEED_MAX", 8, "U_MILES_P_HR");
    Rows({"operations\\plow"});
    catalog.Run();
    CAttr* depth = ManagementCore::Param(management, "MAN_OP_DEPTH");
    CAttr* speed = ManagementCore::Param(management, "MAN_OP_SPEED");
    // Only the unit of typed text changes; the limits were given in inches and miles an hour. In
    // typed units they are 15.24 to 25.4 cm and about 4.83 to 12.87 km/h, so 20 cm and 10 km/h fit
    // while 5 cm and 3 km/h fall below.
    depth->SetTemplateUnit("U_CM");
    speed->SetTemplateUnit("U_KM_P_HR");
    // Read as inches or miles an hour, 20 would be refused and 3 accepted. A refused value
    // is reset to the limit it passed (6 in, 3 mph).
    const struct {
        CAttr* attr;
        const char* text;
        bool accepted;
        const char* unit;
        double stored;
    } cases[] = {
        {depth, "20", true, "U_CM", 20},
        {depth, "5", false, "U_CM", 6 * 2.54},
        {speed, "10", true, "U_KM_P_HR", 10},
        {speed, "3", false, "U_KM_P_HR", 3 * 1.609344},
    };
    for (const auto& c : cases) {
        MessageCapture::asked.clear();
        // This goes through the attribute's own edit command instead of calling the check
        // directly; a negative result means the text was refused.
        const int result = c.attr->DoCmdSetStr(c.text, 0, 1, -2, "");
        EXPECT_EQ(result >= 0, c.accepted) << c.text << " " << c.unit;
        EXPECT_NEAR(c.attr->GetFloat(0, 0, kVariantInterval, c.unit), c.stored, 1e-9) << c.text << " " << c.unit;
        const Texts keys = MessageCapture::Keys();
        // Only this key is counted, so other messages raised by the edit do not disturb the case.
        EXPECT_EQ(std::count(keys.begin(), keys.end(), "MB_VALUE_DATA_OUT_OF_RANGE_RESET"), c.accepted ? 0 : 1)
            << c.text << " " << c.unit;
    }
}

TEST_F(ManagementRows, AnOutOfOrderDateIsAskedAboutOnceAndMovesTheLaterDatesOnByWholeYears) {
    ASSERT_TRUE(Operation("plow", {"OP_PROCESS_DISTURB_SURF"}));
    Rows({"operations\\plow", "operations\\plow", "operations\\plow"});
    CAttr* dates = ManagementCore::Param(management, "OP_DATE");
    const std::string unit = dates->GetTemplateUnit();
    // The check takes text, so day numbers are first written in the unit the column reads.
    auto text = [&](int day) { return std::string(DateIntToStr(day, unit.c_str())); };
    EXPECT_EQ(ValidateOpDate(dates, text(15).c_str(), 1, 2), 1) << "between its neighbours";
    EXPECT_TRUE(MessageCapture::asked.empty());

    MessageCapture::answers = {7};  // No
    // Day 5 lies before the first row's day 10. The answer No refuses it and leaves all three
    // dates alone.
    EXPECT_EQ(ValidateOpDate(dates, text(5).c_str(), 1, 2), 0);
    EXPECT_EQ(MessageCapture::Keys(), Texts{"MB_BAD_OP_DATE"});
    // The message counts rows from one, so row index 1 is named as 2.
    EXPECT_EQ(MessageCapture::asked[0].arg1, "2");
    // 0x24 is the Windows combination of Yes and No buttons with the question icon.
    EXPECT_EQ(MessageCapture::asked[0].type, 0x24u);
    EXPECT_EQ(ManagementCore::Ints(management, "OP_DATE"), (std::vector<int>{10, 20, 30}));

    MessageCapture::asked.clear();
    MessageCapture::answers = {6};  // Yes
    // Day 40 passes the third row's day 30. After Yes the check itself stores 40 and moves the
    // later row by one year of 365 days, 30 + 365 = 395.
    EXPECT_EQ(ValidateOpDate(dates, text(40).c_str(), 1, 2), 1);
    EXPECT_EQ(ManagementCore::Ints(management, "OP_DATE"), (std::vector<int>{10, 40, 395}));
    MessageCapture::asked.clear();
    // Day 5 is again too early, now against 40 in the row before. The earlier Yes still has effect
    // here, so this step must stay after it.
    EXPECT_EQ(ValidateOpDate(dates, text(5).c_str(), 2, 2), 0) << "refused without a question after a Yes";
    EXPECT_TRUE(MessageCapture::asked.empty());
}

TEST_F(ManagementRows, RowParametersCopyByNameAsNumbersDatesAndTexts) {
    std::vector<std::string> names;
    ASSERT_EQ(ManRowParamNames(names), 48);
    ASSERT_EQ(names.size(), 48u);
    EXPECT_EQ(names.front(), "OP_PTR");
    EXPECT_EQ(names[40], "MAN_OP_VEG_RETARD_CLASS");
    EXPECT_EQ(names.back(), "MAN_OP_VEG_RETARD_Y_INT");

    ASSERT_TRUE(Operation("plow", {"OP_PROCESS_DISTURB_SURF"}));
    Rows({"operations\\plow", "operations\\plow"});
    // Only the second row gets a speed and a class, so the copy must keep values on their own row.
    ManagementCore::Set(management, "MAN_OP_SPEED", 4.5, "U_MILES_P_HR", 1);
    ManagementCore::Param(management, "MAN_OP_VEG_RETARD_CLASS")
        ->SetStr("HIGH_RETARD", 1, 0, kVariantInterval, nullptr);
    CFileObj* target = catalog.File("managements\\target");
    ASSERT_NE(target, nullptr);
    // The list mixes dates, operation names, a number and a list choice. The target starts as an
    // empty management and must also take over the two rows; the result is 1 when something
    // changed and 0 when nothing did.
    EXPECT_EQ(AttrsCopyByNames(management, target,
                               {"OP_DATE", "OP_PTR", "MAN_OP_SPEED", "MAN_OP_VEG_RETARD_CLASS"}, true),
              1);
    EXPECT_EQ(ManagementCore::Ints(target, "OP_DATE"), (std::vector<int>{10, 20}));
    EXPECT_EQ(ManagementCore::Texts(target, "OP_PTR"), ManagementCore::Texts(management, "OP_PTR"));
    EXPECT_DOUBLE_EQ(ManagementCore::Value(target, "MAN_OP_SPEED", "U_MILES_P_HR", 1), 4.5);
    EXPECT_EQ(ManagementCore::Param(target, "MAN_OP_VEG_RETARD_CLASS")->GetStr(1), "HIGH_RETARD");
    EXPECT_TRUE(ManagementCore::Param(target, "MAN_OP_SPEED")->IsCustom()) << "marked as set";
    EXPECT_EQ(AttrsCopyByNames(management, target, {"MAN_OP_SPEED"}, true), 0)
        << "nothing changes the second time";
}

}  // namespace
