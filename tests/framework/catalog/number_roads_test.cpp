// Texts that become numbers, on every road: the edit road, the function API's setter, the
// attribute's own store and object XML. A text that is no number is refused when typed and
// read as the no value (with one error-log line) when stored; the kind's check of a typed
// text runs before the validation function, which reads the number in the unit it asks for.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "framework/api/orvix.h"
#include "framework/catalog/attr.h"
#include "framework/catalog/date_attr.h"
#include "framework/catalog/float_attr.h"
#include "framework/catalog/fn_registry.h"
#include "framework/core/command.h"
#include "framework/core/orvix_core.h"
#include "framework/core/preferences.h"
#include "framework/core/sub_obj.h"
#include "framework/util/session_log.h"
#include "framework/util/xml_dom.h"
#include "tests/support/catalog_core.h"
#include "tests/support/message_capture.h"
#include "tests/support/test_env.h"

namespace {

using testenv::CatalogCore;
using testenv::MessageCapture;

int g_dateChecks = 0;               ///< calls of the dates' validation function
std::vector<double> g_typedInches;  ///< what the depth's validation function read, in inches

/// Answers Yes to a user's date out of order the way the management's check does: every date
/// moves a year before the answer.
int NumberRoadsMoveDates(CAttr* attr, const char*, int, int flags) {
    if (!(flags & 2)) return 1;
    ++g_dateChecks;
    for (int i = 0; i < attr->GetCount(); ++i) CAttr::SetIntAt(attr, attr->GetIntAt(i, 0) + 365, i, 0);
    return 1;
}
/// A plow's depth limits, 6 to 10 inches, whatever unit the depth is shown in.
int NumberRoadsDepthInInches(CAttr* attr, const char* text, int index, int) {
    const double inches = CAttr::TextToFloat(attr, text, index, "U_INCH");
    g_typedInches.push_back(inches);
    return inches >= 6 && inches <= 10 ? 1 : 0;
}
ORVIX_REGISTER_FN(NumberRoadsMoveDates);
ORVIX_REGISTER_FN(NumberRoadsDepthInInches);

const char kCatalog[] = R"(
  <Obj Name="SLOPE">
    <Flt Name="LEN" Unit="U_FOOT" Min="0" Max="1000" d0="3"/><Flags>ACF_NO_NAN</Flags>
    <Dte Name="OP_DATE" Unit="U_MMDDYY" d0="3"/><Flags>ACF_NO_NAN</Flags>
    <Flt Name="DEPTH" Unit="U_INCH" d0="2"/>
    <Flt Name="WIDTH" Unit="U_FOOT"/>
    <ValFn Attr="OP_DATE" Name="VAL_OP_DATE" Code="NumberRoadsMoveDates"/>
    <ValFn Attr="DEPTH" Name="VAL_DEPTH" Code="NumberRoadsDepthInInches"/>
  </Obj>
)";

/// Texts that are no numbers, none of which may reach a value.
const char* const kNotNumbers[] = {"abc", "fifty", "nan", "inf",  "-inf", "1e999", "0x10",
                                   "5abc", "12%",  "1_000", "3e", "28,5", "",      "- 5"};

struct NumberRoads : ::testing::Test {
    CatalogCore catalog{kCatalog};
    std::optional<MessageCapture> messages{std::in_place};  ///< reset where the error log is read
    CSubObj* slope = nullptr;
    CFloat* len = nullptr;

    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        slope = catalog.Obj("SLOPE");
        len = CatalogCore::Attr<CFloat>(slope, "LEN");
        ASSERT_NE(len, nullptr);
        for (int i = 0; i < 3; ++i) len->SetFloat(100.0 + i, i, 0, kVariantInterval, "");
        catalog.core.Commands().Clear();
        g_dateChecks = 0;
        g_typedInches.clear();
    }
    void TearDown() override { catalog.core.Commands().Clear(); }

    std::vector<double> Values(CFloat* attr) {
        std::vector<double> values;
        for (int i = 0; i < attr->GetCount(); ++i) values.push_back(attr->GetFloatAt(i, kVariantInterval, ""));
        return values;
    }
    std::string ErrorLog() { return testenv::ReadFile(catalog.core.Logs().Path(LOG_ERROR)); }
    /// A new LEN of the slope read from an object-XML element whose Data holds the texts
    /// (blank-separated).
    CFloat* ReadStored(const std::string& data) {
        CXmlDocument doc;
        const std::string xml = "<Flt><Name>LEN</Name><Data>" + data + "</Data><Unit>U_FOOT</Unit></Flt>";
        EXPECT_TRUE(doc.Parse(xml.data(), xml.size()));
        auto* stored = new CFloat(&catalog.core, "LEN", slope);  // owned by the slope
        EXPECT_TRUE(stored->LoadXml(doc.DocumentElement(), 0));
        return stored;
    }
};

TEST_F(NumberRoads, TypedTextsThatAreNoNumbersAreRefusedOnEveryRoad) {
    const std::vector<double> before = Values(len);
    for (const char* text : kNotNumbers) {
        MessageCapture::asked.clear();
        EXPECT_EQ(len->DoCmdSetStr(text, 0, 1, -2, ""), -1) << "edit road: '" << text << "'";
        EXPECT_EQ(MessageCapture::Keys(), std::vector<std::string>{"MB_BAD_VALUE_BEING_SET"}) << text;
        EXPECT_EQ(AttrSetStr(len, text, 1, 70, ""), -1) << "API: '" << text << "'";
        EXPECT_EQ(AttrSetStr(len, text, 1, 70, "U_METER"), -1) << "API in metres: '" << text << "'";
        EXPECT_EQ(len->SetStr(text, 2, 0, kVariantInterval, ""), -1) << "store: '" << text << "'";
        EXPECT_EQ(Values(len), before) << text;
    }
    // A length takes no "no value": typed, through the API, the attribute's store and the
    // views' store of a cleared cell alike.
    EXPECT_EQ(len->DoCmdSetStr("NaN", 0, 1, -2, ""), -1);
    EXPECT_EQ(AttrSetStr(len, "NaN", 0, 70, ""), -1);
    EXPECT_EQ(len->SetStr("NaN", 0, 0, kVariantInterval, ""), -1);
    EXPECT_FALSE(len->SetStrFromText("", 0));
    EXPECT_FALSE(len->SetStrFromText("5abc", 0));
    EXPECT_EQ(Values(len), before);
    EXPECT_EQ(catalog.core.Commands().GetSize(), 0) << "no refused edit is recorded";

    // Numbers go through, blanks around them aside.
    struct Good { const char* text; double value; } goods[] = {{"12", 12}, {" 7 ", 7}, {"+3.5", 3.5}, {".5", 0.5},
                                                                {"1e2", 100}, {"2.5E-1", 0.25}};
    for (const Good& good : goods) {
        EXPECT_GE(len->DoCmdSetStr(good.text, 0, 1, -2, ""), 0) << good.text;
        EXPECT_DOUBLE_EQ(len->GetFloatAt(0, kVariantInterval, ""), good.value) << good.text;
    }
    EXPECT_EQ(AttrSetStr(len, "0.3048", 1, 70, "U_METER"), 1);
    EXPECT_NEAR(len->GetFloatAt(1, kVariantInterval, ""), 1.0, 1e-12);
    // Where the listing allows it, "NaN" is the no value.
    auto* depth = CatalogCore::Attr<CFloat>(slope, "DEPTH");
    ASSERT_EQ(depth->SetFloat(3.0, 0, 0, kVariantInterval, ""), 1);
    EXPECT_EQ(depth->SetStr("NaN", 0, 0, kVariantInterval, ""), 1);
    EXPECT_DOUBLE_EQ(depth->GetFloatAt(0, kVariantInterval, ""), -1.0e8);
    // Typed, it is no number; an undo, which records no command, may store it back.
    auto* width = CatalogCore::Attr<CFloat>(slope, "WIDTH");
    EXPECT_EQ(width->DoCmdSetStr("4", 0, 1, -2, ""), 1);
    EXPECT_EQ(width->DoCmdSetStr("NaN", 0, 1, -2, ""), -1);
    EXPECT_DOUBLE_EQ(width->GetFloatAt(0, kVariantInterval, ""), 4.0);
    EXPECT_EQ(width->DoCmdSetStr("NaN", 0, 2, -2, ""), 1);
    EXPECT_DOUBLE_EQ(width->GetFloatAt(0, kVariantInterval, ""), -1.0e8);
    EXPECT_EQ(depth->SetStr("5abc", 0, 0, kVariantInterval, ""), -1);
}

TEST_F(NumberRoads, TypedValuesOutsideTheLimitsAreRefused) {
    EXPECT_EQ(len->DoCmdSetStr("1001", 0, 1, -2, ""), -1);
    ASSERT_FALSE(MessageCapture::Keys().empty());
    EXPECT_EQ(MessageCapture::Keys().back(), "MB_BAD_VALUE_BEING_SET");
    EXPECT_EQ(AttrSetStr(len, "-1", 0, 70, ""), -1);
    EXPECT_EQ(AttrSetStr(len, "305", 0, 70, "U_METER"), -1) << "1000.7 ft";
    EXPECT_DOUBLE_EQ(len->GetFloatAt(0, kVariantInterval, ""), 100.0);
}

TEST_F(NumberRoads, StoredTextsThatAreNoNumbersReadAsTheNoValueWithOneErrorLine) {
    messages.reset();
    CFloat* stored = ReadStored("12 abc fifty nan inf -inf 1e999 0x10 5abc 12% 1_000 3e 28,5 NaN 1e2");
    std::vector<double> expected(15, -1.0e8);
    expected[0] = 12;
    expected[14] = 100;
    EXPECT_EQ(Values(stored), expected);
    const std::string log = ErrorLog();
    EXPECT_EQ(testenv::CountOf(log, "attr 'LEN'"), 1u) << log;
    EXPECT_NE(log.find("Stored values of attr 'LEN' that are no numbers, read as no value: 12 of 15, the first "
                       "'abc'."),
              std::string::npos)
        << log;
}

TEST_F(NumberRoads, StoredValuesOutsideTheLimitsAreKeptAndReported) {
    messages.reset();
    EXPECT_EQ(Values(ReadStored("-150 5 2000")), (std::vector<double>{-150, 5, 2000}));
    const std::string log = ErrorLog();
    EXPECT_EQ(testenv::CountOf(log, "attr 'LEN'"), 1u) << log;
    EXPECT_NE(log.find("Stored values of attr 'LEN' outside its limits: 2 of 3, the first -150."), std::string::npos)
        << log;
    // A good list writes nothing.
    ReadStored("1 2 3");
    EXPECT_EQ(testenv::CountOf(ErrorLog(), "attr 'LEN'"), 1u);
}

TEST_F(NumberRoads, ALongListIsReadInOnePass) {
    std::string data;
    const int count = 200000;
    for (int i = 0; i < count; ++i) data += std::to_string(i % 1000) + (i % 10 == 9 ? "\n" : " ");
    const auto start = std::chrono::steady_clock::now();
    CFloat* stored = ReadStored(data);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_EQ(stored->GetCount(), count);
    EXPECT_DOUBLE_EQ(stored->GetFloatAt(count - 1, kVariantInterval, ""), 999.0);
    EXPECT_LT(seconds, 5.0) << "a walk from the first item for each item takes minutes here";
}

// The management's date check asks and moves every date before it answers; a text that is
// no date must not get that far.
TEST_F(NumberRoads, ARefusedEditChangesNothingBeforeTheValidationFunctionRuns) {
    auto* dates = CatalogCore::Attr<CDate>(slope, "OP_DATE");
    ASSERT_NE(dates, nullptr);
    const char* rows[] = {"1/10/1", "5/1/1", "10/1/1"};
    for (int i = 0; i < 3; ++i) ASSERT_EQ(dates->SetStr(rows[i], i, 0, kVariantInterval, "U_MMDDYY"), 1);
    const std::vector<std::string> before = {dates->GetStr(0), dates->GetStr(1), dates->GetStr(2)};
    for (const char* text : {"2/29/2", "NaN", "", "2/30/1", "13/1/1", "5abc", "1/10/1x", "abc"}) {
        MessageCapture::asked.clear();
        EXPECT_EQ(dates->DoCmdSetStr(text, 0, 1, -2, ""), -1) << text;
        EXPECT_EQ(MessageCapture::Keys(), std::vector<std::string>{"MB_BAD_VALUE_BEING_SET"}) << text;
        EXPECT_EQ(AttrSetStr(dates, text, 0, 70, ""), -1) << text;
        EXPECT_EQ(g_dateChecks, 0) << text;
        EXPECT_EQ((std::vector<std::string>{dates->GetStr(0), dates->GetStr(1), dates->GetStr(2)}), before) << text;
    }
    // A date checks, and its validation function acts.
    EXPECT_EQ(dates->DoCmdSetStr("2/28/2", 0, 1, -2, ""), 1);
    EXPECT_EQ(g_dateChecks, 1);
    EXPECT_EQ(dates->GetStr(1), "5/1/2");

    // The same for a number whose validation function changes values: it never sees "abc".
    auto* depth = CatalogCore::Attr<CFloat>(slope, "DEPTH");
    EXPECT_EQ(depth->DoCmdSetStr("abc", 0, 1, -2, ""), -1);
    EXPECT_TRUE(g_typedInches.empty());
}

// Typing into the row after the last grows the rows first; a text refused grows nothing.
TEST_F(NumberRoads, ATextRefusedInTheRowAfterTheLastAddsNoRow) {
    auto* dates = CatalogCore::Attr<CDate>(slope, "OP_DATE");
    const int rows = dates->GetCount();
    for (const char* text : {"2/29/2", "NaN", "abc"}) {
        EXPECT_EQ(dates->DoCmdSetStr(text, rows, 1, -2, ""), -1) << text;
        EXPECT_EQ(dates->GetCount(), rows) << text;
    }
    for (const char* text : {"abc", "1001", "NaN"}) {
        EXPECT_EQ(len->DoCmdSetStr(text, 3, 1, -2, ""), -1) << text;
        EXPECT_EQ(len->GetCount(), 3) << text;
    }
    EXPECT_EQ(catalog.core.Commands().GetSize(), 0) << "nothing to undo";
    EXPECT_EQ(g_dateChecks, 0);
}

// With the depth shown in cm, the check reads inches: 20 cm is 7.87 in (inside 6-10 in),
// 5 cm is 1.97 in (below), 30 cm 11.8 in (above). A text given in another unit through the
// API is read in that unit.
TEST_F(NumberRoads, TheValidationFunctionReadsTheTypedNumberInTheUnitItAsksFor) {
    ASSERT_NE(catalog.core.CurrentTemplate(), nullptr);
    catalog.core.CurrentTemplate()->GetParamPref("DEPTH")->unit = "U_CM";
    auto* depth = CatalogCore::Attr<CFloat>(slope, "DEPTH");
    ASSERT_EQ(depth->GetTemplateUnit(), "U_CM");
    struct Case { const char* text; const char* unit; int result; double inches; } cases[] = {
        {"20", "", 1, 20 / 2.54},   {"5", "", -1, 5 / 2.54},      {"30", "", -1, 30 / 2.54},
        {"8", "U_INCH", 1, 8},      {"0.2", "U_METER", 1, 20 / 2.54}, {"50", "U_MM", -1, 5 / 2.54},
    };
    for (const Case& c : cases) {
        g_typedInches.clear();
        EXPECT_EQ(AttrSetStr(depth, c.text, 0, 70, c.unit), c.result) << c.text << " " << c.unit;
        ASSERT_EQ(g_typedInches.size(), 1u) << c.text;
        EXPECT_NEAR(g_typedInches[0], c.inches, 1e-9) << c.text << " " << c.unit;
    }
    g_typedInches.clear();
    EXPECT_EQ(depth->DoCmdSetStr("25", 1, 1, -2, ""), 1);
    ASSERT_EQ(g_typedInches.size(), 1u);
    EXPECT_NEAR(g_typedInches[0], 25 / 2.54, 1e-9);
    EXPECT_NEAR(depth->GetFloatAt(1, kVariantInterval, ""), 25 / 2.54, 1e-9);
    // Outside an edit a text is in the unit the attribute is shown in.
    EXPECT_NEAR(CAttr::TextToFloat(depth, "2.54", 0, "U_INCH"), 1.0, 1e-12);
    EXPECT_NEAR(CAttr::TextToFloat(depth, "1", 0, "#U_TEMPLATE"), 1.0, 1e-12);
    EXPECT_DOUBLE_EQ(CAttr::TextToFloat(depth, "5abc", 0, "U_INCH"), -1.0e8);
}

}  // namespace
