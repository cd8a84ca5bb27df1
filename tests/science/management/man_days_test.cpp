// Management days (the day dimension and the julian day of the first operation) and the
// rotation length of a slope's management layers, which keeps a user's entry until the
// management's own length changes past it; end to end through the engine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/api/orvix.h"
#include "tests/science/management/management_core.h"

namespace {

using testenv::ManagementCore;
using Texts = std::vector<std::string>;

// Writes operation dates into managements, runs the engine and checks what follows from them: the
// julian day of the first operation, the list of management days and the duration each slope layer
// shows. Dated creates a management with one operation on each given day, and MoveLast shifts its
// last operation and reruns the engine. The duration tests then read both the management and a
// slope that points to it, since a change of dates has to travel from the one to the other.
CAttr* Param(CSubObj* object, const char* name) {
    return ManagementCore::Param(object, name);
}

// The index picks the row, which on a slope is the management layer; the value is read in years
// and cut to a whole number.
int Years(CSubObj* object, const char* name, int index = 0) {
    return static_cast<int>(ManagementCore::Value(object, name, "U_YEARS", index));
}

struct ManDays : testenv::ManagementTest {
    // Each row gets the default operation and no vegetation, so the dates alone decide the
    // results. Returns null if the management could not be created.
    CFileObj* Dated(const std::string& name, const std::vector<int>& days) {
        CFileObj* dated = catalog.File("managements\\" + name);
        if (dated)
            ManagementCore::Rows(dated, days, Texts(days.size(), "operations\\default"),
                                 Texts(days.size(), ""));
        return dated;
    }
    /// Moves the last operation of a management to a day and lets the engine follow.
    void MoveLast(CSubObj* dated, int day) {
        CAttr* dates = Param(dated, "OP_DATE");
        // The last row is found from the count, so the management needs at least one operation.
        CAttr::SetIntAt(dates, day, dates->GetCount() - 1, 0);
        // The date was written directly, so the functions that depend on it are queued here for
        // the run that follows.
        dates->AddParamsDepFnsToList(TRIGGER_EDIT, 0);
        catalog.Run();
    }
};

TEST_F(ManDays, TheJulianDayOfTheFirstOperationRunsFromOneTo365) {
    // Days wrap every 365 and stay within 1 to 365: 365 remains 365 while 366 becomes 1, and 800
    // is 800 - 2 x 365 = 70.
    const struct {
        int day;
        double julian;
    } cases[] = {{1, 1}, {365, 365}, {366, 1}, {730, 365}, {800, 70}};
    for (const auto& c : cases) {
        CFileObj* dated = Dated("first" + std::to_string(c.day), {c.day});
        ASSERT_NE(dated, nullptr);
        catalog.Run();
        EXPECT_DOUBLE_EQ(ManagementCore::Value(dated, "JULIAN_DAY_FIRST_OP", "U_NONE"), c.julian) << c.day;
    }
    CFileObj* empty = catalog.File("managements\\empty");
    // With no operation to read, the first day falls back to 1 and the management still spans one
    // whole year.
    Param(empty, "OP_DATE")->SetDimSize(0);
    catalog.Run();
    EXPECT_DOUBLE_EQ(ManagementCore::Value(empty, "JULIAN_DAY_FIRST_OP", "U_NONE"), 1) << "no operations";
    EXPECT_EQ(Param(empty, "DAY_IN_MAN")->GetCount(), 365);
}

TEST_F(ManDays, TheDaysOfAManagementSpanItsWholeYearsLabelledFromOne) {
    CFileObj* dated = Dated("two", {10, 400});
    ASSERT_NE(dated, nullptr);
    catalog.Run();
    ASSERT_EQ(Years(dated, "DURATION_IN_MAN"), 2);
    CAttr* days = Param(dated, "DAY_IN_MAN");
    ASSERT_EQ(days->GetCount(), 730);
    const std::vector<int> labels = ManagementCore::Ints(dated, "DAY_IN_MAN");
    for (int day : {0, 364, 729}) EXPECT_EQ(labels[day], day + 1) << "labelled from 1";
    // From day 10 to day 100 is 91 days, which fits in one year, so the list shrinks from 730 to
    // 365 entries.
    MoveLast(dated, 100);
    EXPECT_EQ(Param(dated, "DAY_IN_MAN")->GetCount(), 365) << "one year again";
}

TEST_F(ManDays, AnEnteredLayerDurationHoldsUntilTheManagementsMinimumPassesIt) {
    CFileObj* dated = Dated("two", {10, 400});
    CFileObj* slope = catalog.Slope("profile", {"managements\\two"});
    ASSERT_TRUE(dated && slope);
    catalog.Run();
    ASSERT_EQ(Years(slope, "MAN_DURATION"), 2) << "without an entry: the management's own length";
    // The typed value is kept as the hand value, which then takes the place of the management's
    // own 2 years.
    ASSERT_EQ(AttrSetStr(Param(slope, "MAN_DURATION"), "4", 0, 0, ""), 1);
    catalog.Run();
    EXPECT_EQ(Years(slope, "MAN_DURATION_HAND"), 4);
    EXPECT_EQ(Years(slope, "MAN_DURATION"), 4);

    // Days 10 to 800 span 791 days, hence 3 years. That is still below the entry of 4, so only the
    // stored management length moves.
    MoveLast(dated, 800);
    ASSERT_EQ(Years(dated, "DURATION_IN_MAN"), 3);
    EXPECT_EQ(Years(slope, "MAN_DURATION"), 4) << "a length of 3 leaves the entry of 4";
    EXPECT_EQ(Years(slope, "STORE_DURATION_IN_MAN"), 3);
    EXPECT_EQ(Years(slope, "MAN_DURATION_HAND"), 4);

    // Days 10 to 1500 span 1491 days, more than 4 x 365 = 1460, hence 5 years.
    MoveLast(dated, 1500);
    ASSERT_EQ(Years(dated, "DURATION_IN_MAN"), 5);
    EXPECT_EQ(Years(slope, "MAN_DURATION"), 5) << "a minimum of 5 clears the entry";
    EXPECT_EQ(Years(slope, "MAN_DURATION_HAND"), 0);
    EXPECT_EQ(Years(slope, "STORE_DURATION_IN_MAN"), 5);

    // Days 10 to 400 need 2 years again. The entry of 4 does not come back, since it was cleared
    // and not just overridden.
    MoveLast(dated, 400);
    EXPECT_EQ(Years(slope, "MAN_DURATION"), 2) << "without an entry it follows the management at once";
}

TEST_F(ManDays, ASlopeWithTwoManagementsGivesTheirDaysAndEachLayerItsDuration) {
    // Spring spans 401 days and needs 2 years; autumn spans 821 days and needs 3.
    CFileObj* spring = Dated("spring", {100, 500});
    CFileObj* autumn = Dated("autumn", {280, 650, 1100});
    CFileObj* slope = catalog.Slope("two-layers", {"managements\\spring", "managements\\autumn"});
    ASSERT_TRUE(spring && autumn && slope);
    catalog.Run();
    EXPECT_EQ(Param(spring, "DAY_IN_MAN")->GetCount(), 730);
    EXPECT_EQ(Param(autumn, "DAY_IN_MAN")->GetCount(), 1095);
    EXPECT_DOUBLE_EQ(ManagementCore::Value(spring, "JULIAN_DAY_FIRST_OP", "U_NONE"), 100);
    EXPECT_DOUBLE_EQ(ManagementCore::Value(autumn, "JULIAN_DAY_FIRST_OP", "U_NONE"), 280);
    EXPECT_EQ(Years(slope, "MAN_DURATION", 0), 2);
    EXPECT_EQ(Years(slope, "MAN_DURATION", 1), 3);
    EXPECT_EQ(ManagementCore::Texts(slope, "MAN_ROTATION_CHOICE"), (Texts{"YES", "YES"}));
}

}  // namespace
