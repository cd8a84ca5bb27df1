// Numeric attributes: the store rules of SetFloat, variants and units, the value texts,
// validation with its once-per-parameter range message, growing, the values text and
// the number's part of object XML, the bulk write and the destruction notice.
#include "framework/catalog/float_attr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "framework/api/orvix.h"
#include "framework/catalog/fn.h"
#include "framework/catalog/fn_registry.h"
#include "framework/catalog/list_tokens.h"
#include "framework/core/engine.h"
#include "framework/core/orvix_core.h"
#include "framework/core/preferences.h"
#include "framework/core/sub_obj.h"
#include "framework/util/exceptions.h"
#include "framework/util/mem_file.h"
#include "framework/util/notify.h"
#include "framework/util/session_log.h"
#include "framework/util/titles.h"
#include "framework/util/xml_dom.h"
#include "tests/support/catalog_core.h"
#include "tests/support/message_host.h"
#include "tests/support/test_env.h"

namespace {

using testenv::CatalogCore;
using testenv::TextHost;

// The no value is an ordinary finite double, not an IEEE NaN, so == works on it and whole vectors
// holding it can be compared. A real NAN is something else: SetFloat is expected to throw for it.
constexpr double kNaN = -1.0e8;

// Returns 1 without touching its attribute. FN_B, FN_DEPTH and FN_DEPTH_ALT all run it, because
// their tests need a function that is bound or listed, not one that computes.
int FnFloatCalc(CAttr*, CSubObj*) {
    return 1;
}
/// OUT's function: reads IN.
int FnFloatReadIn(CAttr*, CSubObj* object) {
    FnRecordInput(object->GetAttr("IN", GA_CREATE));
    return 1;
}
/// WRITER's function: writes IN in bulk and notes what its readers' queue holds then.
CatalogCore* g_catalog = nullptr;
// Global, so runs in other tests may leave entries behind; the test that reads it clears it first.
std::vector<int> g_writtenInside;  ///< SetFloats' result in each run
std::vector<std::string> g_queuedInside;
int FnFloatWriteIn(CAttr*, CSubObj* object) {
    // These differ from the 1, 2, 3 the test stores in IN beforehand, so the write inside the
    // function has to report a change.
    const double values[] = {4, 5, 6};
    g_writtenInside.push_back(dynamic_cast<CFloat*>(object->GetAttr("IN", GA_CREATE))
                                  ->SetFloats(values, 3, 0, kVariantInterval, ""));
    // Only the first run takes the snapshot: the result was pushed just above, so a size of 1
    // means the first run. Later runs would overwrite what the queue held at that moment. Outside
    // the one test that sets g_catalog the pointer is null and nothing is noted.
    if (g_catalog && g_writtenInside.size() == 1) g_queuedInside = g_catalog->QueuedFns();
    return 1;
}
// The Code attributes in the catalog text name these functions, so renaming one means changing the
// catalog string as well.
ORVIX_REGISTER_FN(FnFloatCalc);
ORVIX_REGISTER_FN(FnFloatReadIn);
ORVIX_REGISTER_FN(FnFloatWriteIn);

/// The bulk-write listings: LONG<n> and LONG<n>S for each special index n - 1.
const int kSpecials[] = {-1, 0, 63, 64, 511, 512, 1023, 1024, 1279, 1280, 1299};
// Adding 1 keeps a minus sign out of the name: -1, which stands for no special index, gives LONG0,
// 63 gives LONG64 and 1299 gives LONG1300.
std::string LongName(int special) {
    return "LONG" + std::to_string(special + 1);
}

// Lengths in metres unless a unit is given; the sizes come from the tests.
std::string FloatCatalog() {
    // Each Flags element follows the parameter it applies to, so a pair has to be moved together.
    // Where d0 is given the attribute starts with that size, as DEPTH does with 3; SEGMENTED names
    // a dimension instead of a number. Parameters that are alike, such as NONAN and SINGLE or
    // RANGED and RANGED_B, let a test hold two independent attributes with the same rules.
    std::string params = R"(
    <Flt Name="DEPTH" Unit="U_METER" d0="3"/>
    <Flt Name="A" Unit="U_METER"/>
    <Flt Name="B" Unit="U_METER" d0="2"/>
    <CalcFn Attr="B" Name="FN_B"/>
    <Flt Name="C" Unit="U_METER" d0="3"/>
    <Flt Name="NONAN" Unit="U_METER"/><Flags>ACF_NO_NAN</Flags>
    <Flt Name="SINGLE" Unit="U_METER"/><Flags>ACF_NO_NAN</Flags>
    <Flt Name="I" Unit="U_METER"/><Flags>ACF_INTEGRAL</Flags>
    <Flt Name="LIMITED" Unit="U_METER" Min="0" Max="10"/>
    <Flt Name="RANGED" Unit="U_METER" Min="0.5" Max="10"/>
    <Flt Name="RANGED_B" Unit="U_METER" Min="0.5" Max="10"/>
    <Flt Name="DEFAULTED" Unit="U_METER" Default="7.5"/>
    <Flt Name="F" Unit="U_METER" d0="5"/>
    <Flt Name="F2" Unit="U_METER" d0="5"/>
    <Flt Name="SEGMENTED" Unit="U_METER" d0="SEG"/>
    <Flt Name="G" Unit="U_METER" d0="2" d1="3"/>
    <Flt Name="ZEROS" Unit="U_METER"/>
    <Flt Name="IN" Unit="U_METER" d0="3"/>
    <Flt Name="OUT" Unit="U_METER" Fn="FN_READ"/>
    <Flt Name="WRITER" Unit="U_METER" Fn="FN_WRITE_IN"/>
    <Flt Name="VOL" Unit="U_M3"/>
    <Flt Name="V0" Unit="U_METER"/>
    <Flt Name="V1" Unit="U_METER"/>
    <Flt Name="V2" Unit="U_METER"/>
    <Flt Name="V3" Unit="U_METER"/>
    <Flt Name="COUNT" Unit="U_NONE"/><Flags>ACF_INTEGRAL</Flags>
    <Flt Name="CALC" Unit="U_METER" d0="2" Fn="FN_DEPTH"/>
    <CalcFn Attr="CALC" Name="FN_DEPTH_ALT"/>
    <Flt Name="ENTRY" Unit="U_METER"/>
    <Flt Name="LOCKED" Unit="U_METER"/><Flags>ACF_NO_USER_EDIT</Flags>
    <Flt Name="GAPS" Unit="U_METER"/>
    <Flt Name="GAPS_SINGLE" Unit="U_METER"/>
)";
    // Two listings for each special index: the plain name takes the bulk write and the one ending
    // in S the single stores it is compared with. Both refuse the no value, which is what makes a
    // special value show in the result.
    for (int special : kSpecials)
        for (const std::string& name : {LongName(special), LongName(special) + "S"})
            params += "    <Flt Name=\"" + name + "\" Unit=\"U_METER\"/><Flags>ACF_NO_NAN</Flags>\n";
    // Closes the object and adds the functions. Name is what the Fn and CalcFn entries above refer
    // to, Code the registered C++ function; several names may share one Code.
    return "<Obj Name=\"SLOPE\">" + params + R"(</Obj>
  <CalcFns>
    <Fn Name="FN_B" Code="FnFloatCalc"/>
    <Fn Name="FN_READ" Code="FnFloatReadIn"/>
    <Fn Name="FN_WRITE_IN" Code="FnFloatWriteIn"/>
    <Fn Name="FN_DEPTH" Code="FnFloatCalc"/>
    <Fn Name="FN_DEPTH_ALT" Code="FnFloatCalc"/>
  </CalcFns>)";
}

/// An attribute whose own variant is cumulative (the variant a template preference should give).
class CumulativeFloat : public CFloat {
public:
    using CFloat::CFloat;
    // An argument of -1 asks for the attribute's own variant; only that answer is replaced, and
    // explicit variants go to the base class unchanged.
    int GetVariant(int variant) override { return variant == -1 ? kVariantCumulative : CFloat::GetVariant(variant); }
};

/// What the core's notification callback was told: the codes, and the message boxes as
/// TextHost describes them, answered in turn from answers (0 when none are left).
std::vector<int> g_told;
std::vector<std::string> g_shown;
std::vector<int> g_answers;
/// The layout element the interface calls a grid showing the parameter; null for none.
const void* g_grid = nullptr;
// Every notice is recorded before any early return, so Told counts notices whatever is answered.
// Grid questions are answered from g_grid and message boxes from the queue of answers; other codes
// get 0.
int RecordNotice(int code, void* data) {
    g_told.push_back(code);
    // Testing g_grid first keeps a null view from matching a null g_grid, which would make every
    // menu without a layout element look like one for a grid.
    if (code == NOTIFY_VISUAL_PREF_GRID)
        return g_grid && static_cast<NotifyVisual*>(data)->view == g_grid ? 1 : 0;
    if (code != NOTIFY_MESSAGE_BOX) return 0;
    g_shown.push_back(TextHost::Describe(data));
    if (g_answers.empty()) return 0;
    // Answers are used up from the front, so a test lists them in the order in which the boxes
    // will appear.
    int answer = g_answers.front();
    g_answers.erase(g_answers.begin());
    return answer;
}

// Each test gets its own catalog core and one SLOPE object. What is not per test is the file's
// globals and the messages CFloat remembers, so SetUp has to reset both. Tests build attributes
// with Make, act on them, then look at Values, the return value, and the notices in g_told and
// g_shown.
struct FloatFixture : ::testing::Test {
    CatalogCore catalog{FloatCatalog()};
    CSubObj* file = nullptr;
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        // Which messages were already shown is kept by the class, not by one attribute. Without
        // this reset a message shown in an earlier test could be silent here.
        CFloat::ResetRemembered();
        file = catalog.Obj("SLOPE", "profiles\\a");
        g_told.clear();
        g_shown.clear();
        g_answers.clear();
        g_grid = nullptr;
        // Installed after the object is created and the records are cleared, so notices from the
        // set-up itself are not counted.
        catalog.core.SetNotifyCallback(RecordNotice);
    }
    void SetTitle(const char* key, const char* text) {
        catalog.core.Titles().SetTitle(key, text, TITLE_SESSION);
    }
    /// A float of the listing holding the values, sized by them.
    CFloat* Make(const char* name, std::initializer_list<double> values) {
        return Make(name, std::vector<double>(values));
    }
    // Sizes the attribute through its dimension text, then stores value by value. Each store that
    // changes something sends notice 4097, so tests that count notices clear g_told after calling
    // this.
    CFloat* Make(const char* name, const std::vector<double>& values) {
        auto* attr = dynamic_cast<CFloat*>(file->GetAttr(name, GA_CREATE));
        EXPECT_NE(attr, nullptr) << name;
        if (!attr) return nullptr;
        // The dimension is at least 1, so an empty vector still leaves an attribute with one
        // value.
        attr->Dims().SetText(0, std::to_string(std::max<size_t>(values.size(), 1)));
        attr->AdjustToSize(false);
        int i = 0;
        // The results are dropped: a value the listing refuses, such as the no value under
        // ACF_NO_NAN, is simply not stored. A test that needs one there has to bring it in another
        // way, as the one using CopyFrom does.
        for (double v : values) attr->SetFloat(v, i++, 0, kVariantInterval, "");
        return attr;
    }
    static int Told(int code) { return static_cast<int>(std::count(g_told.begin(), g_told.end(), code)); }
};

/// An object-XML element after the reader's pre-pass: one text node per Data item.
std::unique_ptr<CXmlNode> Element(CXmlDocument& doc, const std::vector<const char*>& items, const char* var,
                                  const char* unit, bool withDims = false) {
    // A null var or unit leaves that element out, which is how the tests cover data without a
    // stated variant or unit. The Dims element is there for its presence: AfterXmlRead is tested
    // with and without it.
    auto element = doc.CreateElement("Flt");
    CXmlNode* data = element->AppendChild(doc.CreateElement("Data"));
    for (const char* item : items) data->AppendChild(doc.CreateTextNode(item));
    if (var) element->AppendChild(doc.CreateElement("Var"))->AppendChild(doc.CreateTextNode(var));
    if (unit) element->AppendChild(doc.CreateElement("Unit"))->AppendChild(doc.CreateTextNode(unit));
    if (withDims) element->AppendChild(doc.CreateElement("Dims"))->AppendChild(doc.CreateTextNode("3"));
    return element;
}

// Copies the values so they compare as a vector. Since 0 == -0, such a comparison can't see the
// sign of a zero; tests that care about it use signbit as well.
std::vector<double> Values(CFloat* attr) { return {attr->Values().begin(), attr->Values().end()}; }

TEST_F(FloatFixture, CreatedForFloatListings) {
    CAttr* attr = file->GetAttr("DEPTH", GA_CREATE);
    ASSERT_NE(dynamic_cast<CFloat*>(attr), nullptr);
    EXPECT_EQ(attr->GetSize(), 3);
}

TEST_F(FloatFixture, SetFloatResults) {
    CFloat* attr = Make("A", {1.0, kNaN});
    CFloat* noNan = Make("NONAN", {2.0});
    // The results are 1 for a changed value, 0 for an equal one and -1 for a refused one. The rows
    // run in order on the same attribute and build on each other: row four leaves 2.5 at index 0,
    // row six replaces it with the no value, and so the refused store in row nine finds kNaN
    // there. Reordering rows changes the expected stored values.
    struct Case { CFloat* attr; double value; int col; int variant; const char* unit; int result; double stored; } cases[] = {
        {attr, 1.0, 0, kVariantInterval, "", 0, 1.0},             // equal
        {attr, 100.0, 0, kVariantInterval, "U_CM", 0, 1.0},       // equal once converted
        {attr, 1.0 + 1e-12, 0, kVariantInterval, "", 1, 1.0 + 1e-12},
        {attr, 250.0, 0, -2, "U_CM", 1, 2.5},                     // stored in the catalog unit
        {attr, kNaN, 1, kVariantInterval, "", 0, kNaN},           // already no value
        {attr, kNaN, 0, kVariantInterval, "U_CM", 1, kNaN},       // the no value is never converted
        {attr, 3.0, 2, kVariantInterval, "", -1, 0},              // beyond the count
        {attr, 3.0, -2, kVariantInterval, "", -1, 0},             // -1 would be the current index
        {attr, 3.0, 0, 5, "", -1, kNaN},                          // unknown variant
        {noNan, kNaN, 0, kVariantInterval, "", -1, 2.0},
    };
    for (const Case& c : cases) {
        // Cleared for each row so that the count below belongs to this one store.
        g_told.clear();
        EXPECT_EQ(c.attr->SetFloat(c.value, c.col, 0, c.variant, c.unit), c.result) << c.value << " " << c.unit;
        // The rows with index 2 and -2 have no stored value to look at.
        if (c.col >= 0 && c.col < c.attr->GetCount()) {
            EXPECT_DOUBLE_EQ(c.attr->Values()[c.col], c.stored);
        }
        // Notice 4097 goes out exactly when the store reports 1, not for equal or refused values.
        EXPECT_EQ(Told(4097), c.result == 1 ? 1 : 0);
    }
    EXPECT_THROW(attr->SetFloat(INFINITY, 0, 0, kVariantInterval, ""), CE2Exception);
    try {
        attr->SetFloat(NAN, 0, 0, kVariantInterval, "");
    } catch (const CE2Exception& e) {
        EXPECT_EQ(e.Code(), E2_NOT_FINITE);
    }
    EXPECT_EQ(attr->GetState(), 1);
}

// A cumulative value is the sum of the intervals up to and including its index. A store subtracts
// the intervals before it, a read adds them up, and both convert units, so the stored values stay
// intervals in the catalog unit.
TEST_F(FloatFixture, CumulativeValues) {
    CFloat* attr = Make("A", {1.0, 2.0, 3.0});
    EXPECT_EQ(attr->SetFloat(10.0, 2, 0, kVariantCumulative, ""), 1);  // 10 - (1 + 2)
    EXPECT_DOUBLE_EQ(attr->Values()[2], 7.0);
    EXPECT_EQ(attr->SetFloat(1000.0, 2, 0, kVariantCumulative, "U_CM"), 0);  // 10 m again
    EXPECT_EQ(attr->SetFloat(1100.0, 2, 0, kVariantCumulative, "U_CM"), 1);  // 11 m - 3 m
    EXPECT_DOUBLE_EQ(attr->Values()[2], 8.0);
    EXPECT_DOUBLE_EQ(attr->GetFloatAt(2, kVariantCumulative, ""), 11.0);
    EXPECT_DOUBLE_EQ(attr->GetFloatAt(1, kVariantCumulative, "U_CM"), 300.0);
    // Index -1 is the sum before the first value, hence 0, while an index past the end gives the
    // no value.
    EXPECT_DOUBLE_EQ(attr->GetFloatAt(-1, kVariantCumulative, ""), 0.0);
    EXPECT_DOUBLE_EQ(attr->GetFloatAt(3, kVariantInterval, ""), kNaN);
    // The given interval takes the place of the stored one: 1 + 2 + 5 = 8, although index 2 holds
    // 8.0 itself and its own cumulative value is 11.
    EXPECT_DOUBLE_EQ(attr->CumulativeAt(5.0, 2), 8.0);
    EXPECT_DOUBLE_EQ(attr->CumulativeAt(5.0, 3), kNaN);
    // The result stays in the unit passed in: 500 cm less the 1 m before index 1 is 400 cm, not 4.
    EXPECT_DOUBLE_EQ(attr->CumulativeToInterval(500.0, 1, "U_CM"), 400.0);
}

// Takes values through a full round trip for an attribute whose own variant is cumulative: stored
// as intervals, written as sums, read back as intervals by a second attribute.
TEST_F(FloatFixture, CumulativeWriteAndRead) {
    auto& attr = *new CumulativeFloat(&catalog.core, "C", file, "3", "1");  // owned by the object
    attr.AdjustToSize(false);
    // In the second case the text passes over the no value and goes on summing: 1, NaN, then 1 + 3
    // = 4. GetFloatAt behaves differently and gives the no value from index 1 on, as the checks
    // after the loop show.
    for (auto [values, text] : {std::pair{std::vector<double>{1, 2, 3}, "\r\n1 3 6"},
                                std::pair{std::vector<double>{1, kNaN, 3}, "\r\n1 NaN 4"}}) {
        for (int i = 0; i < 3; ++i) attr.SetFloat(values[i], i, 0, kVariantInterval, "");
        EXPECT_EQ(attr.GetValuesText(), text);
        RMemFile out;
        attr.WriteUnitAndVariant(out, true);
        EXPECT_EQ(out.GetString(), "<Unit>U_METER</Unit><Var>cumulative</Var>");

        CumulativeFloat back(&catalog.core, "C", nullptr);
        CXmlDocument doc;
        std::vector<std::string> items;
        std::string rest = text;
        // Each call takes one token off the front of rest, and an empty token ends the loop. The
        // line break at the start of the text yields no token, so three values give three items.
        for (std::string token; ListTextNextToken(token, rest), !token.empty();) items.push_back(token);
        std::vector<const char*> itemTexts;
        // The pointers are taken only once items is complete; another push_back could move the
        // strings and leave them dangling.
        for (const std::string& item : items) itemTexts.push_back(item.c_str());
        // The variant is passed as the number 71, the same number the cumulative menu item
        // carries, whereas the writer above puts out the word.
        auto element = Element(doc, itemTexts, "71", "U_METER");
        back.ReadXmlData(element.get());
        // The sums are turned back into intervals: 1 3 6 becomes 1 2 3, and 1 NaN 4 becomes 1, no
        // value, 3.
        EXPECT_EQ(Values(&back), values);
        EXPECT_EQ(back.GetState(), 1);
    }
    EXPECT_DOUBLE_EQ(attr.GetFloatAt(0, kVariantCumulative, ""), 1.0);
    EXPECT_DOUBLE_EQ(attr.GetFloatAt(1, kVariantCumulative, ""), kNaN);  // stops at the first no value
    EXPECT_DOUBLE_EQ(attr.GetFloatAt(2, kVariantCumulative, ""), kNaN);
    // Index 2 holds the interval 3, but GetStr follows the attribute's own variant, and the
    // cumulative value there has a no value before it.
    EXPECT_EQ(attr.GetStr(2), "NaN");
}

// The template's variant is how the parameter is shown; its own variant, which stored values
// and edits follow, is its listing's.
TEST_F(FloatFixture, ACumulativeTemplatePreferenceLeavesTheAttributesOwnVariant) {
    CFloat* attr = Make("C", {1, 2, 3});
    attr->SetVariant(kVariantCumulative);
    ASSERT_NE(catalog.core.CurrentTemplate(), nullptr);
    const CParamPref* pref = catalog.core.CurrentTemplate()->FindParamPref("C");
    ASSERT_NE(pref, nullptr);
    ASSERT_EQ(pref->variant, kVariantCumulative);
    EXPECT_EQ(attr->GetVariant(-1), kVariantInterval);
    EXPECT_EQ(attr->GetValuesText(), "\r\n1 2 3");
    // With the cumulative rule the result would be 10 - (1 + 2) = 7; the expected 10 shows that
    // kVariantOwn means the listing's interval variant.
    EXPECT_EQ(attr->SetStr("10", 2, 0, kVariantOwn, ""), 1);
    EXPECT_DOUBLE_EQ(attr->Values()[2], 10.0) << "stored as an interval value";
}

TEST_F(FloatFixture, ReadXmlDataUnitsAndCounts) {
    CFloat* attr = Make("A", {0.0});
    CXmlDocument doc;
    // An attribute that is not bound takes its size from the data, here growing from 1 to 5
    // values. 12 cm is stored as 0.12 m, and each item that can't be read still takes its place,
    // so later values keep their index.
    attr->ReadXmlData(Element(doc, {"12", "NaN", "x", "KORVEL", "1e999"}, nullptr, "U_CM").get());
    EXPECT_EQ(Values(attr), (std::vector<double>{0.12, kNaN, kNaN, kNaN, kNaN}));  // no numbers: no value
    EXPECT_TRUE(attr->IsCustom());
    // Data without items empties the attribute and takes its state back to 0.
    attr->ReadXmlData(Element(doc, {}, nullptr, nullptr).get());
    EXPECT_EQ(attr->GetCount(), 0);
    EXPECT_EQ(attr->GetState(), 0);

    CFloat* bound = Make("B", {1.0, 2.0});
    bound->Bind();
    bound->ReadXmlData(Element(doc, {"5", "6", "7"}, nullptr, nullptr).get());
    EXPECT_EQ(Values(bound), (std::vector<double>{5.0, 6.0}));  // bound: its own size
    // From here on the values belong to the function, so the element with the single item 8
    // changes neither the values nor the size.
    ASSERT_EQ(bound->SetCalcFn("FN_B"), 1);
    bound->ReadXmlData(Element(doc, {"8"}, nullptr, nullptr).get());
    EXPECT_EQ(Values(bound), (std::vector<double>{5.0, 6.0}));  // calculated: data ignored
    EXPECT_EQ(bound->GetState(), 0);
}

// The size texts 7 and 2 given to the constructors match no listing, so whatever AfterXmlRead sets
// stands out. Without a Dims element, F takes the three data items as its first dimension and 1 as
// its second, SEGMENTED goes back to its listing's named dimension, and an element with Dims
// leaves the 7 alone.
TEST_F(FloatFixture, AfterXmlReadTakesTheCountOfAFixedDimension) {
    auto* attr = new CFloat(&catalog.core, "F", file, "7", "2");
    CXmlDocument doc;
    auto element = Element(doc, {"1", "2", "3"}, nullptr, nullptr);
    attr->ReadXmlData(element.get());
    attr->AfterXmlRead(element.get());
    EXPECT_EQ(attr->Dims().Text(0), "3");
    EXPECT_EQ(attr->Dims().Text(1), "1");

    auto* named = new CFloat(&catalog.core, "SEGMENTED", file, "7", "2");
    named->AfterXmlRead(element.get());
    EXPECT_EQ(named->Dims().Text(0), "SEG");
    auto* withDims = new CFloat(&catalog.core, "F2", file, "7", "2");
    withDims->AfterXmlRead(Element(doc, {"1"}, nullptr, nullptr, true).get());
    EXPECT_EQ(withDims->Dims().Text(0), "7");
}

// Three texts of one value: GetStr gives it at full length with 15 significant digits,
// GetValueText in its short form, and GetText as shown to the user. They differ on the no value
// and on a bad index too: the first two answer NaN, GetText an empty string.
TEST_F(FloatFixture, ValueTexts) {
    CFloat* attr = Make("A", {2.5, kNaN, 1234567.0, -0.0});
    EXPECT_EQ(attr->GetStr(0), "2.50000000000000");
    EXPECT_EQ(attr->GetValueText(0), "2.5");
    EXPECT_EQ(attr->GetText(0, kVariantInterval, "U_CM"), "250.000000000000");
    EXPECT_EQ(attr->GetStr(1), "NaN");
    EXPECT_EQ(attr->GetValueText(1), "NaN");
    EXPECT_EQ(attr->GetText(1, kVariantInterval, ""), "");
    EXPECT_EQ(attr->GetStr(9), "NaN");
    EXPECT_EQ(attr->GetValueText(-1), "NaN");
    EXPECT_EQ(attr->GetText(9, kVariantInterval, ""), "");
    EXPECT_EQ(attr->GetValueText(2), "1234567");

    // Empty input means the no value. A minus sign is dropped when the number is zero or rounds to
    // zero at the digits written, so neither -0 nor a tiny negative number comes back as a
    // negative zero.
    struct Case { const char* in; const char* value; } toValue[] = {
        {"", "NaN"}, {"2.5", "2.50000000000000"}, {"-0", "0"}, {"-0.0000000000000001", "0.000000000000000"},
        {"abc", "abc"}, {"inf", "inf"}, {"0x10", "0x10"},  // no numbers: left for the check to refuse
    };
    for (const Case& c : toValue) EXPECT_EQ(attr->TextToValue(c.in), c.value) << c.in;

    // Shown texts are rounded to the display digits, here 2 significant ones, so 2.345 becomes
    // 2.3. Text that is no number passes through unchanged, and an index past the values gives an
    // empty text.
    struct Shown { const char* in; int index; const char* shown; } toText[] = {
        {"2.345", 0, "2.3"}, {"NaN", 0, ""}, {"abc", 0, "abc"}, {"0", 0, "0"}, {"1", 9, ""},
    };
    for (const Shown& c : toText) EXPECT_EQ(attr->ValueToText(c.in, c.index), c.shown) << c.in;
}

TEST_F(FloatFixture, ValidateSubstring) {
    CFloat* real = Make("A", {0.0});
    CFloat* integral = Make("I", {0.0});
    // The check judges text while it is being typed, so unfinished input such as an empty text, a
    // lone minus or 12. has to pass. It is stricter than IsValidValue about exponents: 1e5 is
    // refused here although IsValidValue accepts 1e300. An integral listing also refuses the
    // decimal point.
    struct Case { const char* text; bool real, integral; } cases[] = {
        {"", true, true}, {"-", true, true}, {"12.", true, false}, {"+1.25", true, false},
        {"1e5", false, false}, {"1.2.3", false, false}, {" 1", false, false}, {"12", true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(real->ValidateSubstring(c.text, 0), c.real) << c.text;
        EXPECT_EQ(integral->ValidateSubstring(c.text, 0), c.integral) << c.text;
    }
    EXPECT_FALSE(real->ValidateSubstring(nullptr, 0));
}

TEST_F(FloatFixture, IsValidValueTable) {
    CFloat* attr = Make("LIMITED", {1.0});
    CFloat* noNan = Make("NONAN", {1.0});
    CFloat* integral = Make("I", {1.0});
    std::string tooLong(2049, '1');
    // LIMITED runs from 0 to 10 m. With a unit the value is converted before the limits apply: 500
    // cm is 5 m and passes, 1500 cm is 15 m and fails, 30 ft is about 9.1 m and passes.
    // #U_TEMPLATE is the metre here, so 500 fails.
    struct Case { CFloat* attr; const char* text; const char* unit; bool valid; } cases[] = {
        {attr, "5", nullptr, true},
        {attr, "NaN", nullptr, true},
        {noNan, "NaN", nullptr, false},
        {attr, "nan", nullptr, false},
        {attr, "+inf", nullptr, false},
        {attr, "-NaN", nullptr, false},
        {attr, "0x5", nullptr, false},
        {attr, "abc", nullptr, false},
        {attr, ".5", nullptr, true},
        {attr, nullptr, nullptr, false},
        {attr, tooLong.c_str(), nullptr, false},
        {integral, "2.0", nullptr, true},
        {integral, "2.5", nullptr, false},
        {noNan, "1e300", nullptr, true},  // no limits given: nothing bounds
        {noNan, "1e999", nullptr, false},  // too large for a double: not a number
        {noNan, "-1e999", nullptr, false},
        {attr, "1e999", nullptr, false},
        {attr, "1e-999", nullptr, true},  // too small reads as 0
        // Validated in the unit the value is to be stored in.
        {attr, "500", "U_CM", true},
        {attr, "1500", "U_CM", false},
        {attr, "30", "U_FOOT", true},
        {attr, "500", "#U_TEMPLATE", false},
        {attr, "5", "#U_CATALOG", true},
    };
    for (const Case& c : cases) {
        // The range message is remembered per parameter, so each row starts as if nothing had been
        // reported yet.
        CFloat::ResetRemembered();
        EXPECT_EQ(c.attr->IsValidValue(c.text, 0, 0, c.unit), c.valid) << (c.text ? c.text : "(null)") << " "
                                                                     << (c.unit ? c.unit : "");
    }
}

// The message is limited, the check is not: a value out of range is refused each time, but the box
// appears only for the first one of a parameter. A valid value in between doesn't change that, and
// RANGED_B, with the same limits, has its own first message.
TEST_F(FloatFixture, OutOfRangeMessageOncePerParameter) {
    SetTitle("MB_VALUE_DATA_OUT_OF_RANGE_INFO", "$VALUE$ is not between $MIN$ and $MAX$.");
    SetTitle("U_METER", "m");
    SetTitle("RANGED", "Depth");
    CFloat* a = Make("RANGED", {1.0});
    CFloat* b = Make("RANGED_B", {1.0});
    EXPECT_FALSE(a->IsValidValue("12", 0, 0));
    ASSERT_EQ(g_shown.size(), 1u);
    // The value appears as it was typed and both limits carry the unit's title, so the titles have
    // to be set before the check.
    EXPECT_NE(g_shown[0].find("12 is not between 0.5 m and 10 m."), std::string::npos) << g_shown[0];
    EXPECT_NE(g_shown[0].find("Depth"), std::string::npos);
    EXPECT_FALSE(a->IsValidValue("-3", 0, 0));  // same parameter: silent
    EXPECT_EQ(g_shown.size(), 1u);
    EXPECT_TRUE(a->IsValidValue("3", 0, 0));
    EXPECT_FALSE(b->IsValidValue("12", 0, 0));
    EXPECT_EQ(g_shown.size(), 2u);
    EXPECT_FALSE(a->IsValidValue("12", 0, 4));  // detailed and silent: logged only
    EXPECT_EQ(g_shown.size(), 2u);
    EXPECT_NE(testenv::ReadFile(catalog.core.Logs().Path(LOG_MSSG)).find("Index: 0 of 1"), std::string::npos);
}

// The method works out from the text what is wrong: nothing is shown for a value inside the
// limits, the allowed range for one outside them, and the integer format message for a fraction on
// an integral listing.
TEST_F(FloatFixture, ReportInvalidValue) {
    SetTitle("ERR_ATTR_INVALID_VALUE", "Bad value for %s.");
    SetTitle("STR_ATTR_INVALID_RANGE", "Use @min to @max");
    SetTitle("U_METER", "m");
    SetTitle("RANGED", "Depth");
    CFloat* attr = Make("RANGED", {1.0});
    CFloat* integral = Make("I", {1.0});
    attr->ReportInvalidValue("3");
    EXPECT_TRUE(g_shown.empty());  // inside the limits
    attr->ReportInvalidValue("12");
    ASSERT_EQ(g_shown.size(), 1u);
    // The limits are written with the display digits, so 0.5 reads 0.50, and the unit follows once
    // in brackets. The range message of IsValidValue writes 0.5 m instead.
    EXPECT_NE(g_shown[0].find("Bad value for Depth.\nUse 0.50 to 10 (m)"), std::string::npos) << g_shown[0];
    EXPECT_NE(g_shown[0].find("flags=16"), std::string::npos);
    integral->ReportInvalidValue("2.5");
    ASSERT_EQ(g_shown.size(), 2u);
    EXPECT_NE(g_shown[1].find("MB_INVALID_FORMAT_INT"), std::string::npos) << g_shown[1];
}

// Growing repeats the last value, or fills with 0 when there is none to repeat; shrinking cuts
// from the end.
TEST_F(FloatFixture, SizesInsertAndRemove) {
    CFloat empty(&catalog.core, "E", nullptr, "3", "1");
    empty.AdjustToSize(true);
    EXPECT_EQ(Values(&empty), (std::vector<double>{0.0, 0.0, 0.0}));
    CFloat* attr = Make("A", {4.0, 5.0});
    attr->Dims().SetText(0, "4");
    attr->AdjustToSize(true);
    EXPECT_EQ(Values(attr), (std::vector<double>{4.0, 5.0, 5.0, 5.0}));
    attr->Dims().SetText(0, "1");
    attr->AdjustToSize(true);
    EXPECT_EQ(Values(attr), (std::vector<double>{4.0}));
    // Traced from {4}: inserting at 0 and at the end, 2, gives {4, 4, 4}; storing 6 at index 1
    // gives {4, 6, 4}; inserting at 2 puts a copy of the value before it there, {4, 6, 6, 4}.
    attr->InsertValue(0, 0);
    attr->InsertValue(2, 0);
    attr->SetFloat(6.0, 1, 0, kVariantInterval, "");
    attr->InsertValue(2, 0);
    EXPECT_EQ(Values(attr), (std::vector<double>{4.0, 6.0, 6.0, 4.0}));
    // Indices outside the values are ignored by both calls, so only the removal at 1 takes effect
    // and leaves {4, 6, 4}.
    attr->InsertValue(9, 0);
    attr->RemoveValue(1, 0);
    attr->RemoveValue(7, 0);
    EXPECT_EQ(Values(attr), (std::vector<double>{4.0, 6.0, 4.0}));
    attr->RemoveValue(0, 0);
    attr->RemoveValue(0, 0);
    attr->RemoveValue(0, 0);  // the last value stays
    EXPECT_EQ(Values(attr), (std::vector<double>{4.0}));
}

// Several values begin on a new line, ten to a line, while a single value stands alone without a
// break. The variant is likewise written only when there is more than one value.
TEST_F(FloatFixture, ValuesTextTenALine) {
    CFloat* attr = Make("A", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
    EXPECT_EQ(attr->GetValuesText(), "\r\n0 1 2 3 4 5 6 7 8 9\r\n10 11");
    RMemFile out;
    attr->WriteUnitAndVariant(out, true);
    EXPECT_EQ(out.GetString(), "<Unit>U_METER</Unit><Var>interval</Var>");
    CFloat* one = Make("B", {2.0});
    EXPECT_EQ(one->GetValuesText(), "2");
    RMemFile single, none;
    one->WriteUnitAndVariant(single, true);
    EXPECT_EQ(single.GetString(), "<Unit>U_METER</Unit>");
    one->WriteUnitAndVariant(none, false);
    EXPECT_EQ(none.GetString(), "");
}

TEST_F(FloatFixture, SetStrAndDefaults) {
    CFloat* attr = Make("DEFAULTED", {1.0, 2.0});
    // NaN as text stores the no value and counts as a change. The null text after it returns 0 and
    // leaves that no value in place.
    EXPECT_EQ(attr->SetStr("NaN", 0, 0, kVariantInterval, ""), 1);
    EXPECT_EQ(attr->SetStr(nullptr, 0, 0, kVariantInterval, ""), 0);
    EXPECT_EQ(attr->SetStr("150", 1, 0, kVariantInterval, "U_CM"), 1);
    EXPECT_EQ(Values(attr), (std::vector<double>{kNaN, 1.5}));
    // Index -1 means every index. The default 7.5 is in the catalog unit.
    attr->SetToDefault(-1, 0);
    EXPECT_EQ(Values(attr), (std::vector<double>{7.5, 7.5}));
    EXPECT_EQ(attr->SetAllNum(3), 1);
    EXPECT_EQ(Values(attr), (std::vector<double>{3.0, 3.0}));
    EXPECT_EQ(attr->SetAllNum(3), 0);
}

// The default and one value at every index go in runs, past a run's length too, with one
// change told; the store's rules hold (unit, no value refused, not finite thrown).
TEST_F(FloatFixture, DefaultsAndOneValueEverywhereFillLongArraysAndTellOnce) {
    // The count is far above the handful of values the other default test uses, so the fill can't
    // finish in one short run.
    constexpr int kCount = 600;
    CFloat* attr = Make("DEFAULTED", std::vector<double>(kCount, 1.0));
    // Make has stored 600 values one by one and told each change, so the records are cleared
    // before the fill is counted.
    g_told.clear();
    attr->SetToDefault(-1, 0);
    EXPECT_EQ(Values(attr), std::vector<double>(kCount, 7.5));
    EXPECT_EQ(Told(4097), 1);
    g_told.clear();
    EXPECT_EQ(attr->SetEvery(150, "U_CM"), 1);
    EXPECT_EQ(Values(attr), std::vector<double>(kCount, 1.5));
    EXPECT_EQ(Told(4097), 1);
    // 150 cm was stored as 1.5, and a null unit means no conversion, so this is the same value
    // again.
    EXPECT_EQ(attr->SetEvery(1.5, nullptr), 0);
    CFloat* refusing = Make("NONAN", std::vector<double>(kCount, 2.0));
    EXPECT_EQ(refusing->SetEvery(kNaN, nullptr), -1);
    EXPECT_EQ(Values(refusing), std::vector<double>(kCount, 2.0));
    EXPECT_THROW(refusing->SetEvery(INFINITY, nullptr), CE2Exception);
}

// A fill of the value the last fill stored is free while nothing changed since; any store,
// resize or other fill in between makes the next fill store again.
TEST_F(FloatFixture, RepeatedFillStoresAgainAfterAnyChangeInBetween) {
    constexpr int kCount = 600;
    struct Case {
        const char* name;
        std::function<void(CFloat*)> change;
    };
    // Each entry changes the array by a different road after a fill of 0, and each must make the
    // next fill of 0 store again and return 1. A new way of writing values belongs in this table
    // too, since one that doesn't end the remembered fill would leave its values standing.
    const Case cases[] = {
        {"one value", [](CFloat* attr) { attr->SetFloat(3, 17, 0, kVariantInterval, ""); }},
        {"a bulk write",
         [](CFloat* attr) {
             const double values[] = {1, 2, 3};
             // The last argument is the first index to write, so this changes indices 400 to 402
             // in the middle of the run.
             attr->SetFloats(values, 3, 0, kVariantInterval, "", 400);
         }},
        {"a row writer",
         [](CFloat* attr) {
             CFloatRowWriter writer(*attr, 0);
             writer.Set(599, 4);
         }},
        {"the default", [](CFloat* attr) { attr->SetToDefault(-1, 0); }},
        {"another fill", [](CFloat* attr) { attr->SetEvery(2, nullptr); }},
        {"a longer array",
         [](CFloat* attr) {
             attr->Dims().SetText(0, std::to_string(kCount + 10));
             attr->AdjustToSize(true);
             // Growing repeats the last value, which is 0 after the fill, so the longer array
             // alone would already hold zeros. Storing 5 at the new end gives the next fill
             // something to change.
             attr->SetFloat(5, kCount + 9, 0, kVariantInterval, "");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFloat* attr = Make("DEFAULTED", std::vector<double>(kCount, 1.0));
        EXPECT_EQ(attr->SetEvery(0, nullptr), 1);
        g_told.clear();
        // 0 cm is 0 m, so the fill counts as repeated even though the unit differs from the last
        // call.
        EXPECT_EQ(attr->SetEvery(0, "U_CM"), 0);
        EXPECT_EQ(Told(4097), 0);
        c.change(attr);
        EXPECT_EQ(attr->SetEvery(0, nullptr), 1);
        // The count is read from the attribute because one case has made it longer than kCount.
        EXPECT_EQ(Values(attr), std::vector<double>(attr->GetCount(), 0.0));
    }
}

// Every register width of the bulk store's kernel stores what the rule says: a new plain value
// replaces a stored one unless equal (or the stored one is infinite; not against the no
// value), chunk by chunk up to the first value that is not plain; past what it stored it
// leaves the values alone. Lengths on and off the chunks, repeats, changes and special values.
TEST(FloatStoreKernel, EveryWidthStoresByTheSameRule) {
    const double inf = INFINITY;
    struct Case {
        const char* name;
        int count;
        std::function<double(int)> stored, values;
    };
    // Multiples of 0.25 of this size are exact in a double, so equal values are equal to the bit
    // and no rounding passes for a change.
    auto same = [](int i) { return 0.25 * i; };
    const Case cases[] = {
        {"all the same", 37, same, same},
        {"all changed", 37, same, [](int i) { return 0.25 * i + 1; }},
        {"one change in a long run", 100, same, [](int i) { return i == 61 ? -3.0 : 0.25 * i; }},
        {"zero of the other sign", 24, [](int) { return 0.0; }, [](int i) { return i % 3 ? -0.0 : 0.0; }},
        {"infinite stored", 20, [&](int i) { return i % 5 ? 1.0 : inf; }, [](int) { return 2.0; }},
        {"the no value", 30, same, [](int i) { return i % 7 ? 0.25 * i : kNoValueFloat; }},
        {"the no value over infinity", 16, [&](int) { return -inf; }, [](int) { return kNoValueFloat; }},
        {"not finite late", 40, same, [&](int i) { return i == 29 ? inf : 1.0; }},
        {"not a number first", 12, same, [](int i) { return i == 0 ? NAN : 1.0; }},
        {"short", 5, same, [](int) { return 9.0; }},
        {"none", 0, same, same},
    };
    for (const Case& c : cases)
        for (const bool noValuePlain : {true, false})
            for (const int lanes : {1, 4, 8}) {
                SCOPED_TRACE(std::string(c.name) + (noValuePlain ? ", the no value plain" : "") + ", lanes " +
                             std::to_string(FloatStoreLanes(lanes)));
                // Three more stored values than new ones: the kernel gets only count, so those at
                // the end must come out untouched, which the element loop checks.
                std::vector<double> stored(c.count + 3), values(c.count);
                for (int i = 0; i < c.count + 3; ++i) stored[i] = c.stored(i);
                for (int i = 0; i < c.count; ++i) values[i] = c.values(i);
                const std::vector<double> before = stored;
                bool changed = false;
                FloatStoreSpan span;
                const int done =
                    FloatStorePlainValues(lanes, stored.data(), values.data(), c.count, noValuePlain, changed, &span);
                auto plain = [&](double v) { return std::isfinite(v) && (noValuePlain || v != kNoValueFloat); };
                // Equals the count when all values are plain.
                const int firstNotPlain = static_cast<int>(
                    std::find_if(values.begin(), values.end(), [&](double v) { return !plain(v); }) - values.begin());
                // The kernel may stop early but must not pass the first value that isn't plain. It
                // may fall short by up to 15 values, so a caller can't take done as the exact
                // place of the special value and has to handle the rest itself. A short run of 5
                // may even store nothing.
                EXPECT_LE(done, firstNotPlain);
                EXPECT_GT(done, firstNotPlain - 16) << "stops within a chunk or two of the first value not plain";
                bool anyChanged = false;
                for (int i = 0; i < c.count + 3; ++i) {
                    double expected = before[i];
                    if (i < done) {
                        // An infinite stored value counts as equal to any new value but the no
                        // value. In the case with infinities, index 0 keeps its infinity against
                        // 2.0 while index 1 goes from 1.0 to 2.0; over -infinity the no value is
                        // stored if it counts as plain.
                        const bool keep = before[i] == values[i] || (std::isinf(before[i]) && values[i] != kNoValueFloat);
                        if (!keep) expected = values[i];
                        anyChanged |= !keep;
                        // The span holds every change, within what was stored.
                        if (!keep) EXPECT_TRUE(span.first <= i && i < span.end) << "span misses " << i;
                    }
                    // Needed besides the comparison below, since 0 and -0 compare equal: a stored
                    // zero must keep its sign when a zero of the other sign is written.
                    EXPECT_EQ(std::signbit(stored[i]), std::signbit(expected)) << i;
                    EXPECT_TRUE(stored[i] == expected || (std::isnan(stored[i]) && std::isnan(expected))) << i;
                }
                EXPECT_EQ(changed, anyChanged);
                EXPECT_EQ(span.Any(), anyChanged);
                // The bounds are checked only for a span that holds something.
                if (span.Any()) {
                    EXPECT_GE(span.first, 0);
                    EXPECT_LE(span.end, done);
                }
            }
}

TEST_F(FloatFixture, BulkWriteTellsOnceWithTheResultsOfSingleStores) {
    CFloat* bulk = Make("NONAN", {1, 2, 3, 4});
    CFloat* single = Make("SINGLE", {1, 2, 3, 4});
    // One value for each outcome on {1, 2, 3, 4}: 1 is equal, 5 changes, the no value is refused,
    // 6 changes and 7 is past the end. The result is {1, 5, 3, 6}.
    const double values[] = {1, 5, kNaN, 6, 7};
    g_told.clear();
    int bulkResult = bulk->SetFloats(values, 5, 0, kVariantInterval, "");
    EXPECT_EQ(Told(4097), 1);
    int singleResult = 0;
    // Combining with | works because -1 has all bits set: one refusal makes the whole result -1,
    // otherwise any change makes it 1. SetFloats has to return the same.
    for (int i = 0; i < 5; ++i) singleResult |= single->SetFloat(values[i], i, 0, kVariantInterval, "");
    EXPECT_EQ(bulkResult, singleResult);
    EXPECT_EQ(bulkResult, -1);
    EXPECT_EQ(Values(bulk), Values(single));

    g_told.clear();
    EXPECT_EQ(bulk->SetFloats(values, 2, 0, kVariantInterval, ""), 0);
    EXPECT_EQ(Told(4097), 0);  // nothing changed: nothing told

    // Plain values (the vectorised path) follow the same rules: -0 equals 0.
    CFloat* zeros = Make("ZEROS", {0, 0, 0});
    const double plain[] = {-0.0, 2, 0};
    EXPECT_EQ(zeros->SetFloats(plain, 3, 0, kVariantInterval, ""), 1);
    EXPECT_EQ(Values(zeros), (std::vector<double>{0, 2, 0}));
    EXPECT_FALSE(std::signbit(zeros->Values()[0]));
    EXPECT_EQ(zeros->SetFloats(plain, 3, 0, kVariantInterval, ""), 0);
    // Starting at index 1, -0 replaces the 2, the 2 goes to index 2 and the last zero has no
    // place. The result is -1, yet the values that fit are stored.
    EXPECT_EQ(zeros->SetFloats(plain, 3, 0, kVariantInterval, "", 1), -1);  // the last one is past the end
    EXPECT_EQ(Values(zeros), (std::vector<double>{0, -0.0, 2}));
    const double cumulative[] = {1, 3, 3, 10};
    // The sums 1, 3, 3, 10 cm are the intervals 1, 2, 0 and 7 cm, stored in metres. The check
    // allows a tiny difference, as subtraction and conversion round.
    EXPECT_EQ(bulk->SetFloats(cumulative, 4, 0, kVariantCumulative, "U_CM"), 1);
    std::vector<double> expected{0.01, 0.02, 0.0, 0.07};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(bulk->Values()[i], expected[i], 1e-15);
    const double bad[] = {9, INFINITY};
    g_told.clear();
    EXPECT_THROW(bulk->SetFloats(bad, 2, 0, kVariantInterval, ""), CE2Exception);
    // The write isn't undone when it throws: the 9 before the infinity stays stored.
    EXPECT_EQ(bulk->Values()[0], 9.0);
    EXPECT_EQ(Told(4097), 1);  // what was stored before the failure is told
}

// A bulk write is checked and stored chunk by chunk; a special value in any chunk, at either
// side of a chunk border or in the tail after the last whole chunk, gives what single stores
// give.
TEST_F(FloatFixture, LongBulkWriteWithASpecialValueMatchesSingleStores) {
    // 1300 leaves a tail of 20 values after index 1280, so the last special indices fall just
    // before, at the start of and at the end of the tail.
    constexpr int kCount = 1300;
    for (int special : kSpecials) {
        SCOPED_TRACE(special);
        std::string name = LongName(special);
        CFloat* bulk = Make(name.c_str(), std::vector<double>(kCount, 0.0));
        CFloat* single = Make((name + "S").c_str(), std::vector<double>(kCount, 0.0));
        std::vector<double> values(kCount);
        // The pattern holds a zero at every seventh index, which equals what is stored, so changed
        // and unchanged values are mixed within the run.
        for (int i = 0; i < kCount; ++i) values[i] = (i % 7) * 0.5;
        if (special >= 0) values[special] = kNaN;
        int bulkResult = bulk->SetFloats(values.data(), kCount, 0, kVariantInterval, "");
        int singleResult = 0;
        for (int i = 0; i < kCount; ++i) singleResult |= single->SetFloat(values[i], i, 0, kVariantInterval, "");
        EXPECT_EQ(bulkResult, singleResult);
        // The special value is refused at whatever index it stands, while the run with special -1
        // holds plain values only and reports a change.
        EXPECT_EQ(bulkResult, special >= 0 ? -1 : 1);
        EXPECT_EQ(Values(bulk), Values(single));
        // The infinity takes the place of the refused value. The run without a special index uses
        // 700, which lies inside the array.
        values[special >= 0 ? special : 700] = INFINITY;
        EXPECT_THROW(bulk->SetFloats(values.data(), kCount, 0, kVariantInterval, ""), CE2Exception);
    }
}

// On a listing that takes the no value, a bulk write holding no values anywhere (alone in a
// chunk, filling chunks, in the tail) stores and answers what single stores do, over stored
// values that are plain or no values, and tells nothing when written again.
TEST_F(FloatFixture, LongBulkWriteWithNoValuesMatchesSingleStores) {
    constexpr int kCount = 1300;
    // The patterns differ in how the no values fall: scattered, filling a long stretch, rare but
    // at both ends, or everywhere.
    auto gaps = [](int i, int pattern) {
        switch (pattern) {
        case 0: return i % 3 == 0;               // in every chunk
        case 1: return i >= 256 && i < 800;      // whole chunks of them
        case 2: return i == 9 || i >= 1290;      // one early, and the tail
        default: return true;                    // nothing else
        }
    };
    for (int pattern = 0; pattern < 4; ++pattern) {
        SCOPED_TRACE(pattern);
        std::vector<double> before(kCount), values(kCount);
        for (int i = 0; i < kCount; ++i) {
            // Every fifth stored value is a no value already, so the write meets both plain values
            // and no values beneath its own.
            before[i] = i % 5 == 0 ? kNaN : i * 0.25;
            values[i] = gaps(i, pattern) ? kNaN : (i % 7) * 0.5;
        }
        CFloat* bulk = Make("GAPS", before);
        CFloat* single = Make("GAPS_SINGLE", before);
        const int bulkResult = bulk->SetFloats(values.data(), kCount, 0, kVariantInterval, "");
        int singleResult = 0;
        for (int i = 0; i < kCount; ++i) singleResult |= single->SetFloat(values[i], i, 0, kVariantInterval, "");
        EXPECT_EQ(bulkResult, singleResult);
        EXPECT_EQ(Values(bulk), Values(single));
        g_told.clear();
        // Writing the same values again finds them all equal, the no values too: nothing changes
        // and nothing is told.
        EXPECT_EQ(bulk->SetFloats(values.data(), kCount, 0, kVariantInterval, ""), 0);
        EXPECT_EQ(Told(4097), 0);
    }
}

// Over whole chunks too, a value equal to the stored one is the same value (-0 and 0 alike):
// a write that changes nothing stores and tells nothing and leaves the stored sign.
TEST_F(FloatFixture, LongBulkWriteOfEqualValuesStoresAndTellsNothing) {
    constexpr int kCount = 100;
    CFloat* attr = Make("ENTRY", std::vector<double>(kCount, 1.0));
    ASSERT_EQ(attr->GetCount(), kCount);
    std::vector<double> negativeZeros(kCount, -0.0), zeros(kCount, 0.0);
    g_told.clear();
    // -0 differs from the stored 1.0, so it is stored with its sign. That sign is what the next
    // write of plain zeros has to leave alone.
    EXPECT_EQ(attr->SetFloats(negativeZeros.data(), kCount, 0, kVariantInterval, ""), 1);
    EXPECT_EQ(Told(4097), 1);
    g_told.clear();
    EXPECT_EQ(attr->SetFloats(zeros.data(), kCount, 0, kVariantInterval, ""), 0);
    EXPECT_EQ(Told(4097), 0);
    for (int i = 0; i < kCount; ++i) EXPECT_TRUE(std::signbit(attr->Values()[i])) << i;
    zeros[37] = 2.0;
    EXPECT_EQ(attr->SetFloats(zeros.data(), kCount, 0, kVariantInterval, ""), 1);
    EXPECT_EQ(attr->Values()[37], 2.0);
    // Index 36 sits beside the changed one; had the neighbours been rewritten as well, its sign
    // would be gone.
    EXPECT_TRUE(std::signbit(attr->Values()[36])) << "only the changed value is stored";
}

// A chunk that equals the stored values is passed over only where its store would change
// nothing: a listing that refuses the no value refuses it also where it is stored already.
TEST_F(FloatFixture, LongBulkWriteRefusesTheNoValueAlsoWhereItIsStored) {
    constexpr int kCount = 64;
    std::vector<double> values(kCount, 1.5);
    values[20] = kNaN;
    CFloat* refusing = Make(LongName(-1).c_str(), std::vector<double>(kCount, 0.0));
    // SetFloat would refuse the no value on this listing, so it can't be put there by Make.
    // Copying from GAPS, which accepts it, brings it in.
    refusing->CopyFrom(Make("GAPS", values), false);
    ASSERT_EQ(Values(refusing), values);
    g_told.clear();
    EXPECT_EQ(refusing->SetFloats(values.data(), kCount, 0, kVariantInterval, ""), -1);
    EXPECT_EQ(Values(refusing), values);
    EXPECT_EQ(Told(4097), 0);
}

TEST_F(FloatFixture, BulkWriteQueuesTheReadersOnceOutsideARunningFunction) {
    auto* in = CatalogCore::Attr<CFloat>(file, "IN");
    ASSERT_NE(in, nullptr);
    ASSERT_EQ(in->GetCount(), 3);
    CAttr* out = CatalogCore::Attr(file, "OUT");
    ASSERT_TRUE(out && out->GetFn());
    // Makes FN_READ a reader of IN before anything is counted. The engine run that follows empties
    // the queue, so whatever is queued later comes from the writes below.
    out->GetFn()->AddInput(in);
    OrvixEngineRun(&catalog.Engine());
    ASSERT_TRUE(catalog.QueuedFns().empty());
    const double values[] = {1, 2, 3};
    EXPECT_EQ(in->SetFloat(5.0, 0, 0, kVariantInterval, ""), 1);
    EXPECT_TRUE(catalog.QueuedFns().empty());  // a single store leaves queuing to the edit road
    EXPECT_EQ(in->SetFloats(values, 3, 0, kVariantInterval, ""), 1);
    EXPECT_EQ(catalog.QueuedFns(), std::vector<std::string>{"FN_READ"});
    OrvixEngineRun(&catalog.Engine());

    // Written by a function the engine runs: its outputs' readers are the run's to queue.
    g_catalog = &catalog;
    // The marker shows whether the function took its snapshot: if it is still there at the end,
    // the count for FN_READ would prove nothing.
    g_queuedInside = {"not run"};
    g_writtenInside.clear();
    // Getting the attribute creates it, and the run that follows is expected to call its function.
    ASSERT_NE(CatalogCore::Attr(file, "WRITER"), nullptr);
    OrvixEngineRun(&catalog.Engine());
    // The catalog belongs to this test, so the global must not outlive it and point to a destroyed
    // object.
    g_catalog = nullptr;
    ASSERT_FALSE(g_writtenInside.empty());
    EXPECT_EQ(g_writtenInside[0], 1);
    EXPECT_EQ(std::count(g_queuedInside.begin(), g_queuedInside.end(), "FN_READ"), 0);
    EXPECT_EQ(std::count(g_queuedInside.begin(), g_queuedInside.end(), "not run"), 0);
    EXPECT_DOUBLE_EQ(in->Values()[2], 6.0);
}

TEST_F(FloatFixture, Sums) {
    CFloat* attr = Make("A", {1.0, kNaN, 2.0, 4.0});
    EXPECT_DOUBLE_EQ(CFloat::GetSum(attr, nullptr), 7.0);
    EXPECT_DOUBLE_EQ(CFloat::GetSum(attr, "U_CM"), 700.0);
    EXPECT_DOUBLE_EQ(CFloat::GetSum(nullptr, ""), 0.0);
    CFloat* volume = Make("VOL", {1.0, kNaN, 2.0, 4.0});
    const double ft3 = 35.314666721488585;
    // Both ends are inclusive and clamped to the values, with -1 as the end meaning the last one.
    // {1, 2} adds only 2 because the no value is skipped, {2, 99} gives 2 + 4 = 6, and a range
    // whose end lies before its start gives 0.
    struct Case { int from, to; double m3; } cases[] = {{0, -1, 7.0}, {-5, 1, 1.0}, {1, 2, 2.0}, {2, 99, 6.0}, {3, 2, 0.0}};
    for (const Case& c : cases) EXPECT_NEAR(CFloat::SumRangeInFt3(volume, c.from, c.to), c.m3 * ft3, 1e-9) << c.from;
}

TEST_F(FloatFixture, DestructionTellsTheGraph) {
    auto* attr = new CFloat(&catalog.core, "A", nullptr);
    // Cleared after the construction, so the list holds only what the destructor tells. Without an
    // owning object the test deletes the attribute itself.
    g_told.clear();
    delete attr;
    EXPECT_EQ(g_told, std::vector<int>{NOTIFY_ATTR_DESTROYED});
}

TEST_F(FloatFixture, CopyFromTakesTheValues) {
    CFloat* source = Make("A", {1.0, 2.0, 3.0});
    CFloat copy(&catalog.core, "A", nullptr, "3", "1");
    copy.CopyFrom(source, false);
    EXPECT_EQ(Values(&copy), (std::vector<double>{1.0, 2.0, 3.0}));
}

TEST_F(FloatFixture, ArrayTransfers) {
    CFloat* attr = Make("A", {1.0, kNaN, 3.0});
    CFloatArray read;
    EXPECT_EQ(read.ReadAttr(attr, "U_CM"), 3);
    EXPECT_EQ(std::vector<double>(read.begin(), read.end()), (std::vector<double>{100.0, kNaN, 300.0}));
    CFloat empty(&catalog.core, "E", nullptr, "SEG", "1");  // sized by a dimension that has no rows
    // Reading an attribute without values also empties the array, which still held three from the
    // read before.
    EXPECT_EQ(read.ReadAttr(&empty, ""), 0);
    EXPECT_TRUE(read.IsEmpty());

    // Read in one pass, the values are what GetFloat gives index by index, to the bit, in any
    // unit and past the stored values.
    for (const char* unit : {static_cast<const char*>(nullptr), "", "#U_CATALOG", "U_CM", "U_FOOT", "U_KG"})
        for (int count : {0, 2, 3, 5}) {
            // Filled with 7 beforehand so that an entry AttrReadValues failed to write would stand
            // out. A count of 5 runs past the three stored values, where the result must still
            // match GetFloat.
            std::vector<double> values(count, 7.0);
            AttrReadValues(attr, unit, values.data(), count);
            for (int i = 0; i < count; ++i)
                EXPECT_EQ(values[i], attr->GetFloat(i, 0, kVariantInterval, unit)) << (unit ? unit : "null") << " " << i;
        }

    CFloatArray write(4);
    write[0] = 1.0;
    write[1] = 2.0;
    write[2] = 3.0;
    write[3] = 4.0;
    g_told.clear();
    EXPECT_EQ(write.WriteAttr(write.GetSize(), attr, 0, kVariantInterval, ""), -1);  // the fourth does not fit
    EXPECT_EQ(Values(attr), (std::vector<double>{1.0, 2.0, 3.0}));
    EXPECT_EQ(Told(4097), 1);
    // Nine are asked for but the array has four elements; the limit is the array's own size, and
    // the fourth still doesn't fit the attribute.
    EXPECT_EQ(write.WriteAttr(9, attr, 0, kVariantInterval, ""), -1);  // n is at most the element count

    auto* grid = dynamic_cast<CFloat*>(file->GetAttr("G", GA_CREATE));
    grid->AdjustToSize(true);
    // The current index is moved off 0 on purpose: the expected values below still start at the
    // first cell.
    grid->SetCurrent(1);
    CFloat2DArray cells(2, 3);
    for (int j = 0; j < 2; ++j)
        for (int k = 0; k < 3; ++k) cells[j][k] = 10 * j + k;
    g_told.clear();
    EXPECT_EQ(cells.WriteAttr(grid, ""), 1);
    // The first index runs fastest. With dimension 0 of size 2, cells[1][2] = 12 lands at 1 + 2 x
    // 2 = 5, the last place.
    EXPECT_EQ(Values(grid), (std::vector<double>{0, 10, 1, 11, 2, 12}));  // column + row x size of dimension 0
    EXPECT_EQ(Told(4097), 1);
    // One row can't cover the grid's two, and this throws instead of writing part of it.
    CFloat2DArray small(1, 3);
    EXPECT_THROW(small.WriteAttr(grid, ""), CInvalidArgException);
}

}  // namespace

namespace {

/// The ids of a menu's items in order, 0 for a separator and -1 for a popup.
std::vector<int> Ids(const CMenu& menu) {
    std::vector<int> ids;
    for (int i = 0; i < menu.GetCount(); ++i) {
        const CMenuEntry& entry = menu.GetEntry(i);
        // The popup is tested first, so a submenu always shows as -1 whatever its flags and id
        // hold.
        ids.push_back(entry.popup ? -1 : (entry.flags & MF_SEPARATOR) ? 0 : static_cast<int>(entry.id));
    }
    return ids;
}

/// The ids of a menu's checked items.
std::vector<int> Checked(const CMenu& menu) {
    std::vector<int> ids;
    for (int i = 0; i < menu.GetCount(); ++i)
        if (!menu.GetEntry(i).popup && (menu.GetEntry(i).flags & MF_CHECKED)) ids.push_back(menu.GetEntry(i).id);
    return ids;
}

/// A stand-in for a layout element's preference; only its address is used.
struct PrefStandIn {};

}  // namespace

TEST_F(FloatFixture, ContextMenuOfAFloat) {
    // The first title line is the name, and the lines after it name the variants from 70 on. Here
    // the second line gives 70, the empty third one leaves out 71, and the fourth gives 72.
    SetTitle("DEPTH", "Depth\nDepth of each layer\n\nDepth from the surface");
    SetTitle("U_METER", "metre");
    CFloat* attr = Make("DEPTH", {1.0, 2.0, 3.0});
    CMenu menu;
    attr->BuildContextMenu(menu, nullptr);
    // Help, the units of length, the variants, the digits, graph and statistics; no
    // calculation functions, since the listing allows none.
    EXPECT_EQ(Ids(menu), (std::vector<int>{2951, -1, -1, -1, 2932, 2933}));
    EXPECT_EQ(menu.GetEntry(0).text, "&Help");
    const CMenu* units = menu.GetEntry(1).popup.get();
    ASSERT_GT(units->GetCount(), 1);
    EXPECT_EQ(units->GetEntry(0).id, 3151u);
    std::vector<int> checkedUnits = Checked(*units);
    ASSERT_EQ(checkedUnits.size(), 1u);  // the template unit, here the catalog unit
    // Unit items are numbered from 3151 in menu order, so subtracting that gives the checked
    // item's place in the submenu.
    EXPECT_EQ(units->GetEntry(checkedUnits[0] - 3151).text, "metre");

    const CMenuEntry& variants = menu.GetEntry(2);
    EXPECT_EQ(variants.text, "&Show as");
    EXPECT_EQ(Ids(*variants.popup), (std::vector<int>{70, 72}));  // the empty line names none
    EXPECT_EQ(variants.popup->GetEntry(1).text, "Depth from the surface");
    EXPECT_EQ(Checked(*variants.popup), (std::vector<int>{70}));

    const CMenuEntry& digits = menu.GetEntry(3);
    EXPECT_EQ(digits.text, "&Visible digits");
    EXPECT_EQ(Ids(*digits.popup), (std::vector<int>{2911, 2912, 2913, 2914, 2915, 0, 2920, 0, 2921, 2922, 2923, 2924}));
    EXPECT_EQ(Checked(*digits.popup), (std::vector<int>{2912}));  // 2 digits without a preference
    EXPECT_EQ(digits.popup->GetEntry(0).text, "Show &1 significant digit");
    EXPECT_EQ(digits.popup->GetEntry(11).text, "Show &4 fixed decimal digits");
}

TEST_F(FloatFixture, ContextMenuVariants) {
    // In the third title only one variant line has text: the eighth line lies beyond those that
    // name variants, so it doesn't count as a second choice. The checked item follows the
    // attribute's own variant, 71 for the cumulative one.
    struct Case { const char* title; bool cumulative; std::vector<int> items; int checked; } cases[] = {
        {"Depth\nInterval\nCumulative", false, {70, 71}, 70},
        {"Depth\nInterval\nCumulative", true, {70, 71}, 71},
        {"Depth\n\nCumulative\n\n\n\n\nEighth line", false, {}, 0},  // one variant only: no submenu
        {"Depth", false, {}, 0},
    };
    SetTitle("U_METER", "m");
    int n = 0;
    for (const Case& c : cases) {
        // Each case has its own listing, so neither its title nor its attribute is left over from
        // the case before.
        std::string name = "V" + std::to_string(n++);
        SetTitle(name.c_str(), c.title);
        // Owned by the object from here on.
        CFloat* attr = c.cumulative ? new CumulativeFloat(&catalog.core, name, file)
                                    : new CFloat(&catalog.core, name, file);
        CMenu menu;
        attr->BuildContextMenu(menu, nullptr);
        const CMenu* variants = menu.FindPopup("&Show as");
        if (c.items.empty()) {
            EXPECT_EQ(variants, nullptr) << c.title;
        } else {
            ASSERT_NE(variants, nullptr) << c.title;
            EXPECT_EQ(Ids(*variants), c.items);
            EXPECT_EQ(Checked(*variants), (std::vector<int>{c.checked}));
        }
    }
}

TEST_F(FloatFixture, ContextMenuOfIntegersAndSingleValues) {
    SetTitle("STR_INTEGER", "Integer");
    CFloat* count = Make("COUNT", {4.0});
    CMenu menu;
    count->BuildContextMenu(menu, nullptr);
    // No units for U_NONE, the digits replaced by a grayed note, no graph for one value.
    EXPECT_EQ(Ids(menu), (std::vector<int>{2951, 2910}));
    EXPECT_EQ(menu.GetEntry(1).text, "Integer");
    EXPECT_EQ(menu.GetEntry(1).flags, MF_GRAYED);
}

TEST_F(FloatFixture, ShowAsIntegerHeadsTheDigitsOfGridVisuals) {
    CFloat* attr = Make("A", {1.0, 2.0});
    auto offered = [&](const CVisualPref* pref) {
        CMenu menu;
        attr->BuildContextMenu(menu, pref);
        const CMenu* digits = menu.FindPopup("&Visible digits");
        EXPECT_NE(digits, nullptr);
        if (!digits) return false;
        std::vector<int> ids = Ids(*digits);
        // 14 items are the usual 12 of the digits submenu plus the integer item and a separator at
        // the top.
        bool first = ids.size() == 14 && ids[0] == 1707 && ids[1] == 0;
        if (first) {
            EXPECT_EQ(digits->GetEntry(0).text, "&Show as integer");
            EXPECT_EQ(digits->GetEntry(0).flags & MF_CHECKED, 0u);
        }
        return first;
    };
    EXPECT_FALSE(offered(nullptr)) << "no layout element";
    // Two objects have two addresses, and the address is all the callback compares. The cast
    // pointers below must not be used as real preferences.
    PrefStandIn grid, other;
    g_grid = &grid;
    // Goes through the notification callback: RecordNotice answers 1 only when the view asked
    // about is g_grid, so offering the item is the interface's decision, not the attribute's.
    EXPECT_TRUE(offered(reinterpret_cast<CVisualPref*>(&grid)));
    EXPECT_FALSE(offered(reinterpret_cast<CVisualPref*>(&other))) << "the interface says it is no such grid";
}

TEST_F(FloatFixture, ContextMenuCalculationFunctions) {
    SetTitle("FN_DEPTH", "Depth from layers");
    CFloat* calc = Make("CALC", {1.0, 2.0});
    CMenu menu;
    calc->BuildContextMenu(menu, nullptr);
    ASSERT_GT(menu.GetCount(), 0);
    const CMenuEntry& functions = menu.GetEntry(0);
    EXPECT_EQ(functions.text, "&Calculate from");
    ASSERT_NE(functions.popup, nullptr);
    EXPECT_EQ(Ids(*functions.popup), (std::vector<int>{1748, 3211, 3212}));
    EXPECT_EQ(functions.popup->GetEntry(0).text, "&(user entry)");
    EXPECT_EQ(functions.popup->GetEntry(1).text, "Depth from layers");
    bool bound = calc->GetFn() != nullptr;
    // Either state is accepted, but the check mark must agree with it: bound means the first
    // function is checked, otherwise nothing is.
    EXPECT_EQ(Checked(*functions.popup), bound ? std::vector<int>{3211} : std::vector<int>{});

    // The flags of the two items by edit right and function.
    EXPECT_EQ(calc->MenuFlags(1748, nullptr, calc), 0u);
    EXPECT_EQ(calc->MenuFlags(3216, nullptr, calc), MF_POPUP);
    CFloat* entry = Make("ENTRY", {1.0});
    EXPECT_EQ(entry->MenuFlags(1748, nullptr, entry), MF_CHECKED);
    EXPECT_EQ(entry->MenuFlags(3216, nullptr, entry), kMenuNotOffered);
    CFloat* locked = Make("LOCKED", {1.0});
    EXPECT_EQ(locked->MenuFlags(1748, nullptr, locked), kMenuNotOffered);
}

TEST_F(FloatFixture, HiddenDigitsWarning) {
    ASSERT_NE(catalog.core.CurrentTemplate(), nullptr);
    CFloat* attr = Make("A", {1.0, 2.0, 3.0});
    auto warnings = [] {
        return std::count_if(g_shown.begin(), g_shown.end(), [](const std::string& s) {
            return s.find("WRN_ATTR_DIGITS_HIDDEN") != std::string::npos;
        });
    };
    // Display digits are 2: texts of more significant digits warn.
    struct Case { const char* text; bool warns; } cases[] = {
        {"1.2", false},  {"0.0012", false}, {"-0.0012", false}, {"120000", false}, {"12.000", false},
        {"1.25", true},  {"-0.00125", true}, {"12.30", true},   {"123", true},     {"0", false},
    };
    for (const Case& c : cases) {
        CFloat::ResetRemembered();
        g_shown.clear();
        EXPECT_TRUE(attr->IsValidValue(c.text, 0, 2));
        EXPECT_EQ(warnings(), c.warns ? 1 : 0) << c.text;
    }
    CFloat::ResetRemembered();
    g_shown.clear();
    EXPECT_TRUE(attr->IsValidValue("1.25", 0, 0));  // not typed
    EXPECT_TRUE(attr->IsValidValue("1.25", 0, 6));  // quiet
    EXPECT_EQ(warnings(), 0);
    // The quiet check has still marked this index as dealt with, so typing the same value there
    // shows nothing.
    EXPECT_TRUE(attr->IsValidValue("1.25", 0, 2));  // the same listing and index as the quiet one
    EXPECT_EQ(warnings(), 0);
    // Index 1 hasn't been reported yet, so the warning appears; g_answers is empty and the box
    // returns 0. The repeat at the same index is silent, which leaves the count at 1.
    EXPECT_TRUE(attr->IsValidValue("1.25", 1, 2));  // closed without an answer: shown again elsewhere
    EXPECT_TRUE(attr->IsValidValue("1.25", 1, 2));
    EXPECT_EQ(warnings(), 1);
    // Index 2 brings the second box, which gets the answer 1. After that the warning is off for
    // every index, so the count stays at 2.
    g_answers = {1};  // acknowledged: never again
    EXPECT_TRUE(attr->IsValidValue("1.25", 2, 2));
    EXPECT_TRUE(attr->IsValidValue("1.25", 0, 2));
    EXPECT_EQ(warnings(), 2);
    ASSERT_FALSE(g_shown.empty());
    EXPECT_NE(g_shown.back().find("flags=48"), std::string::npos) << g_shown.back();

    delete catalog.core.CurrentTemplate();  // no template: nothing to warn about
    ASSERT_EQ(catalog.core.CurrentTemplate(), nullptr);
    // Lifts the acknowledgement given above; otherwise the silence that follows could come from
    // that and not from the missing template.
    CFloat::ResetRemembered();
    EXPECT_TRUE(attr->IsValidValue("1.25", 0, 2));
    EXPECT_EQ(warnings(), 2);
    // Puts a template back before the fixture is torn down.
    catalog.core.SetDefaultTemplate();
}

// Changes in a long run are told where they lie, from the first to the last, by every width.
TEST(FloatStoreKernel, TheSpanRunsFromTheFirstChangeToTheLast) {
    for (const int lanes : {1, 4, 8}) {
        SCOPED_TRACE("lanes " + std::to_string(FloatStoreLanes(lanes)));
        // Each list is in ascending order, since front and back serve as the first and last change
        // below.
        for (const std::vector<int>& changes : {std::vector<int>{61}, {3, 44}, {0, 95}, {17, 18, 23}}) {
            std::vector<double> stored(100, 1.0), values(100, 1.0);
            for (int i : changes) values[i] = 2.0;
            bool changed = false;
            FloatStoreSpan span;
            // All 100 values are plain, so even the widest store has to get through the first 96,
            // twelve groups of eight. The highest change is at 95, so every change lies in the
            // part the kernel must handle.
            ASSERT_GE(FloatStorePlainValues(lanes, stored.data(), values.data(), 100, true, changed, &span), 96);
            EXPECT_EQ(span.first, changes.front());
            // The end is exclusive: changes at 3 and 44 give the span 3 to 45, which also covers
            // the unchanged values between them.
            EXPECT_EQ(span.end, changes.back() + 1);
        }
    }
}
