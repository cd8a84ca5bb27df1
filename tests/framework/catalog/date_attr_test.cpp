// Date attributes: texts of every unit form stored and read back, the checks of each form,
// day-of-year units, whole counts and variants of SetFloat, typed prefixes, the shown and
// stored forms, invalid-text reports, object-XML data with and without a unit, and the
// order check of date arrays.
#include "framework/catalog/attr_checks.h"
#include "framework/catalog/date_attr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "framework/catalog/fn_registry.h"
#include "framework/core/sub_obj.h"
#include "framework/util/notify.h"
#include "framework/util/text_helpers.h"
#include "framework/util/titles.h"
#include "framework/util/xml_dom.h"
#include "tests/framework/catalog/data_items.h"
#include "tests/support/catalog_core.h"
#include "tests/support/message_capture.h"

namespace {

using testenv::CatalogCore;
using testenv::DataItemsElement;
using testenv::MessageCapture;

// Checks date attributes against a small catalog that lists each unit form; the stored value is a
// whole count of days in years of 365 days. Each test gets its own core from DateFixture, builds
// attributes with Make and takes them out with Drop. ShownDate lets a test choose the template
// unit that typing, conversion and reports go by. Notify callbacks append to g_boxes and g_codes,
// which outlive a test, so they are cleared before the step being measured. The function here
// refuses every value by returning 0 and is registered so that CHECKED_DATE's catalog entry can
// name it.
int DateRefusesEverything(CAttr*, const char*, int, int) { return 0; }
ORVIX_REGISTER_FN(DateRefusesEverything);

// A date listing of each unit form; D and DAYS for the reports and object XML, D2 and D4 for
// arrays, and two listings whose catalog entry refuses what the form allows.
const char kCatalog[] = R"(
  <Obj Name="MAN">
    <Dte Name="DATE_MMDDYY" Unit="U_MMDDYY"/>
    <Dte Name="DATE_MMDD" Unit="U_MMDD"/>
    <Dte Name="DATE_DAYS" Unit="U_DAYS"/>
    <Dte Name="DATE_DAYS_SINCE" Unit="U_DAYS_SINCE"/>
    <Dte Name="DATE_JULIAN" Unit="U_JULIAN"/>
    <Dte Name="D" Unit="U_MMDDYY"/>
    <Dte Name="DAYS" Unit="U_DAYS"/>
    <Dte Name="D2" Unit="U_DAYS" d0="2"/>
    <Dte Name="D4" Unit="U_DAYS" d0="4"/>
    <Dte Name="NO_NAN_DATE" Unit="U_MMDDYY"/><Flags>ACF_NO_NAN</Flags>
    <Dte Name="CHECKED_DATE" Unit="U_MMDDYY"/>
    <ValFn Attr="CHECKED_DATE" Name="VAL_REFUSE" Code="DateRefusesEverything"/>
  </Obj>
)";

/// The message boxes the core's callback was asked to show: text, caption and type.
std::vector<std::string> g_boxes;
// Joins the three parts with bars so that one string comparison covers the whole box. Other
// notices are left out, which lets a test expect an empty list when no box was shown.
int RecordBox(int code, void* data) {
    if (code != NOTIFY_MESSAGE_BOX) return 0;
    const auto* box = static_cast<const NotifyMessageBox*>(data);
    g_boxes.push_back(std::string(box->text) + "|" + box->caption + "|" + std::to_string(box->type));
    return 0;
}

/// A date attribute whose template unit is set by the test.
class ShownDate : public CDate {
public:
    using CDate::CDate;
    // While this is empty the attribute falls back on the template unit CDate finds itself.
    std::string shown;
    std::string GetTemplateUnit() override { return shown.empty() ? CDate::GetTemplateUnit() : shown; }
};

struct DateFixture : ::testing::Test {
    CatalogCore catalog{kCatalog};
    CSubObj* file = nullptr;
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        file = catalog.Obj("MAN");
    }
    /// Deletes an attribute of the file and its entry.
    void Drop(CAttr* attr) {
        // The entry goes first, while the attribute can still give its name; deleting it first
        // would leave the object holding a dangling pointer.
        file->Attrs().RemoveKey(attr->GetName());
        delete attr;
    }
    /// A date of a listing with count values, all 0; the count is the listing's size.
    ShownDate* Make(const char* name, int count = 1) {
        // The count given here sets the size, whatever d0 the catalog lists: D2 is listed with 2
        // but can be made with 4.
        const std::string dim0 = std::to_string(count);
        auto* date = new ShownDate(&catalog.core, name, file, dim0.c_str(), "1");
        date->AdjustToSize(false);
        return date;
    }
    void SetTitle(const char* key, const char* text) { catalog.core.Titles().SetTitle(key, text, TITLE_SESSION); }
};

TEST_F(DateFixture, TextsOfEveryUnitFormStoreAndReadBack) {
    struct Case {
        const char* unit;
        const char* text;
        // 1 means the value changed, 0 that the same value was already stored, and -1 that the
        // text was refused and the old value kept.
        int result;     // of SetStr
        // The count is year * 365 plus the day of the year: 3/1/2005 gives 2005 * 365 + 31 + 28 +
        // 1, and 12/31/1 gives 365 + 365 = 730.
        int day;        // stored count after the store (0 when refused)
        const char* back;
    } cases[] = {
        {"U_MMDDYY", "1/1/0", 1, 1, "1/1/0"},
        {"U_MMDDYY", "12/31/1", 1, 730, "12/31/1"},
        {"U_MMDDYY", "3/1/2005", 1, 2005 * 365 + 60, "3/1/2005"},
        {"U_MMDDYY", "1/0/0", 0, 0, "1/0/0"},  // day 0 of year 0, already stored
        {"U_MMDDYY", "2/30/5", -1, 0, "1/0/0"},  // February has 28 days
        {"U_MMDDYY", "2/29/4", -1, 0, "1/0/0"},  // no leap years
        {"U_MMDDYY", "13/1/5", -1, 0, "1/0/0"},
        {"U_MMDDYY", "1/5", -1, 0, "1/0/0"},
        {"U_MMDDYY", "-1/5/5", -1, 0, "1/0/0"},
        {"U_MMDDYY", "NaN", 1, kNoValueInt, ""},
        {"U_MMDDYY", "", 1, kNoValueInt, ""},
        {"U_MMDD", "1/0", 0, 0, "1/0"},
        {"U_MMDD", "2/0", -1, 0, "1/0"},
        {"U_MMDD", "2/28", 1, 59, "2/28"},
        {"U_MMDD", "12/31", 1, 365, "12/31"},
        {"U_MMDD", "12/32", -1, 0, "1/0"},
        {"U_DAYS", "400", 1, 400, "400"},
        {"U_DAYS", "x", -1, 0, "0"},
        {"U_DAYS_SINCE", "12", 1, 12, "12"},
        {"U_JULIAN", "400", 1, 400, "35"},  // stored as it is, shown as the day of the year
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.unit) + " " + c.text);
        // Skipping the two characters of "U_" turns U_MMDD into DATE_MMDD, the listing with that
        // same unit, so the text read back without naming a unit comes in the form under test.
        ShownDate* date = Make((std::string("DATE_") + (c.unit + 2)).c_str());
        EXPECT_EQ(date->SetStr(c.text, 0, 0, kVariantInterval, c.unit), c.result);
        EXPECT_EQ(date->GetIntAt(0, 0), c.day);
        EXPECT_EQ(date->GetStr(0), c.back);
        // Storing an equal value returns 0 but the text is still valid; only -1 goes with an
        // invalid one.
        EXPECT_EQ(date->IsValidValue(c.text, 0, 0, c.unit), c.result != -1);
        Drop(date);
    }
}

TEST_F(DateFixture, DayOfYearUnitsAndOutOfRangeTexts) {
    ShownDate* date = Make("D2", 2);
    // 400 is one full year of 365 days plus 35, and day 35 is 31 days of January plus 4, hence
    // 2/4/1 and a day of the year of 35.
    ASSERT_EQ(date->SetFloat(400, 0, 0, kVariantInterval, "U_DAYS"), 1);
    EXPECT_EQ(date->GetFloatAt(0, kVariantInterval, "U_JULIAN"), 35);
    EXPECT_EQ(date->GetFloatAt(0, kVariantInterval, "U_MMDD"), 35);
    EXPECT_EQ(date->GetFloatAt(0, kVariantInterval, "U_DAYS"), 400);
    EXPECT_EQ(date->GetText(0, kVariantInterval, "U_MMDDYY"), "2/4/1");
    EXPECT_EQ(date->GetText(0, kVariantInterval, "U_JULIAN"), "35");
    EXPECT_EQ(date->GetDisplayText(0), "2/4/1");
    // Column 5 is past the two values. Without a unit the missing value reads as "NaN", with a
    // named unit as an empty text.
    EXPECT_EQ(date->GetText(5, kVariantInterval, ""), "NaN");
    EXPECT_EQ(date->GetText(5, kVariantInterval, "U_DAYS"), "");
    EXPECT_EQ(date->GetIntAt(5, 0), kNoValueInt);
    // The no value must bypass the reduction to a day of the year; otherwise it would turn into an
    // ordinary day between 0 and 365.
    ASSERT_EQ(date->SetFloat(kNoValueInt, 1, 0, kVariantInterval, "U_JULIAN"), 1);
    EXPECT_EQ(date->GetFloatAt(1, kVariantInterval, "U_JULIAN"), kNoValueInt) << "the no value stays";
    Drop(date);
}

TEST_F(DateFixture, SetFloatTakesWholeCountsInEitherVariant) {
    ShownDate* date = Make("D2", 2);
    // The rows run in order on one attribute: the second 10 returns 0 because the first stored it.
    // The refusals cover a fraction, an unknown variant, columns on either side of the two that
    // exist, and a number too large for an int.
    struct Case {
        double value;
        int variant, col;
        int result;
    } cases[] = {
        {10, kVariantInterval, 0, 1}, {10, kVariantInterval, 0, 0},   {11, kVariantCumulative, 0, 1},
        {2.5, kVariantInterval, 0, -1}, {12, 72, 0, -1},              {12, kVariantInterval, 2, -1},
        {1e12, kVariantInterval, 0, -1}, {12, kVariantInterval, -5, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(date->SetFloat(c.value, c.col, 0, c.variant, ""), c.result) << c.value << " " << c.variant;
    // 11 was the last accepted value, so none of the refused stores after it left a trace.
    EXPECT_EQ(date->GetIntAt(0, 0), 11);
    EXPECT_EQ(date->SetStr("12", 0, 0, 72, "U_DAYS"), -1);
    Drop(date);
}

std::vector<int> g_codes;
// Keeps the codes alone, since the bulk test asks how often something was told and not what came
// with it.
int RecordCode(int code, void*) {
    g_codes.push_back(code);
    return 0;
}
int CodesTold(int code) {
    return static_cast<int>(std::count(g_codes.begin(), g_codes.end(), code));
}

TEST_F(DateFixture, BulkWriteTellsOnceWithTheResultsOfSingleStores) {
    // The two attributes need different names, because Drop takes each out of the object by its
    // name.
    ShownDate* bulk = Make("D4", 4);
    ShownDate* single = Make("D2", 4);
    catalog.core.SetNotifyCallback(RecordCode);
    g_codes.clear();
    single->SetFloat(3, 3, 0, kVariantInterval, nullptr);
    // Measures what one store tells instead of assuming a number, so the bulk write is held to the
    // same count.
    const int toldByOneStore = CodesTold(4097);
    ASSERT_GT(toldByOneStore, 0);
    // Puts the column back to 0 so that both attributes start the comparison with equal values.
    single->SetFloat(0, 3, 0, kVariantInterval, nullptr);
    const int days[] = {0, 400, 7, 9, 11};  // the last is past the end
    g_codes.clear();
    const int bulkResult = bulk->SetDates(days, 5, 0, kVariantInterval, "U_JULIAN");
    EXPECT_EQ(CodesTold(4097), toldByOneStore) << "one change for the array";
    int singleResult = 0;
    // Combining with a bitwise or keeps any refusal, because -1 has all bits set: 0 | 1 | 1 | 1 |
    // -1 is -1. The four columns inside the array are stored all the same.
    for (int i = 0; i < 5; ++i) singleResult |= single->SetFloat(days[i], i, 0, kVariantInterval, "U_JULIAN");
    EXPECT_EQ(bulkResult, singleResult);
    EXPECT_EQ(bulkResult, -1);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(bulk->GetIntAt(i, 0), single->GetIntAt(i, 0)) << i;
    EXPECT_EQ(bulk->GetIntAt(1, 0), 35) << "a day of the year for U_JULIAN";
    g_codes.clear();
    // Leaves out the fifth value, so nothing is refused. The comparison must use the reduced day:
    // 400 becomes the 35 already stored and counts as no change.
    EXPECT_EQ(bulk->SetDates(days, 4, 0, kVariantInterval, "U_JULIAN"), 0);
    EXPECT_TRUE(g_codes.empty()) << "nothing changed: nothing told";
    // The last argument is the first column to write: 7 and 9 go to columns 2 and 3, which hold
    // them already.
    EXPECT_EQ(bulk->SetDates(days + 2, 2, 0, kVariantInterval, nullptr, 2), 0) << "from a column on";
    EXPECT_EQ(bulk->SetDates(days, 2, 0, 72, nullptr), -1);
    catalog.core.SetNotifyCallback(nullptr);
    Drop(bulk);
    Drop(single);
}

TEST_F(DateFixture, NoValueIsRefusedWhereTheListingSaysSo) {
    ShownDate* plain = Make("D");
    EXPECT_TRUE(plain->IsValidValue("NaN", 0, 0, "U_MMDDYY"));
    EXPECT_TRUE(plain->IsValidValue("1/1/1", 0, 0, "U_MMDDYY"));
    ShownDate* noNaN = Make("NO_NAN_DATE");
    EXPECT_FALSE(noNaN->IsValidValue("NaN", 0, 0, "U_MMDDYY"));
    // An empty text stands for the no value just as "NaN" does, so the flag has to refuse both.
    EXPECT_FALSE(noNaN->IsValidValue("", 0, 0, "U_MMDDYY"));
    EXPECT_TRUE(noNaN->IsValidValue("1/1/1", 0, 0, "U_MMDDYY"));
    ShownDate* checked = Make("CHECKED_DATE");
    EXPECT_FALSE(checked->IsValidValue("1/1/1", 0, 0, "U_MMDDYY")) << "the catalog's check has its say";
    // With no catalog entry under this name, even a well-formed date is not valid.
    CDate unlisted(&catalog.core, "UNLISTED", nullptr);
    EXPECT_FALSE(unlisted.IsValidValue("1/1/1", 0, 0, "U_MMDDYY"));
    Drop(checked);
    Drop(noNaN);
    Drop(plain);
}

TEST_F(DateFixture, TypedPrefixesByTemplateUnit) {
    ShownDate* date = Make("DATE_DAYS");
    // A text passes if it could still grow into a date of the shown unit, so "12/" is fine
    // although it is not yet a date. Three digits in a part or one slash too many can no longer be
    // completed.
    struct Case {
        const char* shown;
        const char* text;
        bool ok;
    } cases[] = {
        {"U_MMDDYY", "1", true},     {"U_MMDDYY", "12/", true},   {"U_MMDDYY", "12/3", true},
        {"U_MMDDYY", "12/31/2", true}, {"U_MMDDYY", "123", false}, {"U_MMDDYY", "1//", false},
        {"U_MMDDYY", "1/2/3/", false}, {"U_MMDD", "1/123", false}, {"U_MMDDYY", "a", false},
        {"U_DAYS", "123", true},     {"U_DAYS", "1/2", false},    {"U_DAYS", "", true},
    };
    for (const Case& c : cases) {
        date->shown = c.shown;
        EXPECT_EQ(date->ValidateSubstring(c.text, 0), c.ok) << c.shown << " " << c.text;
    }
    EXPECT_FALSE(date->ValidateSubstring(nullptr, 0));
    // The last case left U_DAYS as the shown unit, where digits are allowed, so it is the length
    // that gets this text refused.
    EXPECT_FALSE(date->ValidateSubstring(std::string(2049, '1').c_str(), 0));
    Drop(date);
}

TEST_F(DateFixture, ShownAndTypedFormsConvertBetweenUnits) {
    ShownDate* date = Make("DATE_DAYS");
    date->shown = "U_MMDDYY";
    EXPECT_EQ(date->ValueToText("400", 0), "2/4/1");
    EXPECT_EQ(date->ValueToText("2/4/1", 0), "2/4/1") << "already in the shown form";
    // The way back gives the stored form, a count of days: 365 + 31 + 4 = 400.
    EXPECT_EQ(date->TextToValue("2/4/1"), "400");
    EXPECT_EQ(date->TextToValue(""), "");
    date->shown = "U_DAYS_SINCE";
    EXPECT_EQ(date->ValueToText("400", 0), "400");
    EXPECT_TRUE(date->CanDropDownAt(0) == false) << "no calendar without the template's setting";
    Drop(date);
}

TEST_F(DateFixture, InvalidTextsAreReportedByTheTemplateUnit) {
    SetTitle("STR_DATE_MONTH_RANGE", "month 1-12");
    SetTitle("STR_DATE_DAYS_RANGE", "day 1-31");
    SetTitle("ERR_DATE_REQUIRED_FORMAT_MMDDYY", "use m/d/y");
    SetTitle("ERR_DATE_REQUIRED_FORMAT_MMDD", "use m/d");
    // The %s is filled with the attribute's title, "Planting date", whereas the messages about the
    // date form begin with its name, D.
    catalog.core.Titles().SetTitle("ERR_ATTR_INVALID_VALUE", "No valid value for %s.", TITLE_PROGRAM);  // a message text
    SetTitle("D", "Planting date");
    ShownDate* date = Make("D");
    catalog.core.SetNotifyCallback(RecordBox);
    // Month and day are checked separately, so 13/32/5 collects two lines in one box, while a text
    // that does not split into the parts of the unit gets the required form instead.
    struct Case {
        const char* shown;
        const char* text;
        const char* box;  // the text of the message box, shown with the stop icon; empty: none
    } cases[] = {
        {"U_MMDDYY", "13/32/5", "D:\nmonth 1-12\nday 1-31"},
        {"U_MMDDYY", "0/3/5", "D:\nmonth 1-12"},
        {"U_MMDDYY", "2/30/5", ""},  // in range, so nothing to say
        {"U_MMDDYY", "abc", "D:use m/d/y"},
        {"U_MMDD", "4", "D:use m/d"},
        {"U_MMDDYY", "NaN", ""},
        {"U_DAYS", "x", "No valid value for Planting date."},
        {"U_DAYS", "12", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.shown) + " " + c.text);
        g_boxes.clear();
        date->shown = c.shown;
        date->ReportInvalidValue(c.text);
        if (!*c.box) {
            EXPECT_TRUE(g_boxes.empty());
            continue;
        }
        // Comparing the whole vector also proves that exactly one box was shown. The caption is
        // empty, which leaves the two bars side by side.
        EXPECT_EQ(g_boxes, std::vector<std::string>{std::string(c.box) + "||16"});
    }
    catalog.core.SetNotifyCallback(nullptr);
    Drop(date);
}

TEST_F(DateFixture, ObjectXmlDataWithAndWithoutUnit) {
    ShownDate* date = Make("D");
    CXmlDocument doc;
    {
        MessageCapture capture;
        // Without a Unit child the reader asks about the missing unit, and the texts are then read
        // in the listed form, month/day/year. The attribute grows from one value to the three
        // items.
        date->ReadXmlData(DataItemsElement(doc, "Dte", {"1/2/0", "NaN", "3/1/1"}, nullptr, nullptr).get());
        ASSERT_EQ(MessageCapture::Keys(), std::vector<std::string>{"MB_NO_UNITS_SUPPLIED"});
        EXPECT_EQ(MessageCapture::asked[0].arg1, "D");
    }
    ASSERT_EQ(date->GetCount(), 3);
    EXPECT_EQ(date->GetIntAt(0, 0), 2);
    EXPECT_EQ(date->GetIntAt(1, 0), kNoValueInt);
    EXPECT_EQ(date->GetIntAt(2, 0), 365 + 60);
    EXPECT_EQ(date->GetState(), 1);
    EXPECT_TRUE(date->IsCustom());

    ShownDate* days = Make("DAYS");
    // The Var text "71" marks the counts as cumulative, so each is stored as its distance from the
    // last real count: 10, 25 - 10 = 15, the no value, then 40 - 25 = 15.
    days->ReadXmlData(DataItemsElement(doc, "Dte", {"10", "25", "NaN", "40"}, "71", "U_DAYS").get());
    ASSERT_EQ(days->GetCount(), 4);
    EXPECT_EQ(days->GetIntAt(0, 0), 10);
    EXPECT_EQ(days->GetIntAt(1, 0), 15) << "cumulative counts become interval counts";
    EXPECT_EQ(days->GetIntAt(2, 0), kNoValueInt);
    EXPECT_EQ(days->GetIntAt(3, 0), 15) << "no values are left out of the sum";
    // An element without items has to take back the current state that the read before it had set.
    days->ReadXmlData(DataItemsElement(doc, "Dte", {}, nullptr, nullptr).get());
    EXPECT_EQ(days->GetState(), 0) << "current only when something was read";
    Drop(days);
    Drop(date);
}

TEST_F(DateFixture, ResizingCopiesTheLastValue) {
    ShownDate* date = Make("D2", 2);
    date->SetFloat(7, 1, 0, kVariantInterval, "");
    // The values go from 0, 7 to 0, 0, 7: the new column 1 repeats column 0 and pushes the 7
    // along.
    date->InsertValue(1, 0);
    EXPECT_EQ(date->GetCount(), 3);
    EXPECT_EQ(date->GetIntAt(1, 0), 0) << "a copy of the value before";
    // Two removals leave only the 7; the third finds a single value and does nothing.
    date->RemoveValue(0, 0);
    date->RemoveValue(0, 0);
    date->RemoveValue(0, 0);
    EXPECT_EQ(date->GetCount(), 1) << "the last value is never removed";
    EXPECT_EQ(date->GetIntAt(0, 0), 7);
    // Changing the dimension's text does not resize by itself; AdjustToSize applies it and fills
    // the new columns with the last value, giving 7, 7, 7.
    date->Dims().SetText(0, "3");
    date->AdjustToSize(true);
    EXPECT_EQ(date->GetIntAt(2, 0), 7);
    CDate copy(&catalog.core, "D2", nullptr);
    copy.CopyFrom(date, false);
    EXPECT_EQ(copy.GetCount(), 3);
    EXPECT_EQ(copy.GetIntAt(2, 0), 7);
    Drop(date);
}

TEST_F(DateFixture, DateOrderCheckReportsEveryIndexOutOfOrder) {
    ShownDate* date = Make("D4", 4);
    // 3 comes after 5 and 6 after 7, so the entries at indexes 1 and 3 are out of order. The
    // messages count from one and name them 2 and 4.
    int days[] = {5, 3, 7, 6};
    for (int i = 0; i < 4; ++i) date->SetFloat(days[i], i, 0, kVariantInterval, "");
    MessageCapture capture;
    EXPECT_FALSE(AttrCheckDateOrder(date));
    ASSERT_EQ(MessageCapture::asked.size(), 2u);
    EXPECT_EQ(MessageCapture::asked[0].text, "ERR_DATE_INVALID");
    EXPECT_EQ(MessageCapture::asked[0].arg1, "2");
    EXPECT_EQ(MessageCapture::asked[0].arg2, "D4");
    EXPECT_EQ(MessageCapture::asked[1].arg1, "4");
    date->SetFloat(8, 3, 0, kVariantInterval, "");
    // The days are now 5, 5, 7, 8: equal neighbours count as being in order.
    date->SetFloat(5, 1, 0, kVariantInterval, "");
    EXPECT_TRUE(AttrCheckDateOrder(date));
    Drop(date);
}

}  // namespace
