// The attribute element of object XML: values texts split into items, Var and tag texts,
// what CompareWithCatalog says is to be saved, the elements the text, static and float
// attributes write, the pre-pass over an element read, and the document-node form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/float_attr.h"
#include "framework/catalog/str_attr.h"
#include "framework/core/sub_obj.h"
#include "framework/util/exceptions.h"
#include "framework/util/mem_file.h"
#include "framework/util/xml_doc.h"
#include "framework/catalog/attr_catalog.h"
#include "framework/catalog/fn_registry.h"
#include "framework/catalog/listing.h"
#include "framework/core/orvix_core.h"
#include "tests/support/catalog_core.h"
#include "tests/support/message_capture.h"

namespace {


// Copies the decoded items into a vector so that EXPECT_EQ can compare them and print the
// difference. The result of StrListDecode is dropped here, so the tests of refused or empty texts
// call it directly.
std::vector<std::string> Items(const char* text) {
    CStringArray items;
    StrListDecode(text, items);
    return std::vector<std::string>(items.begin(), items.end());
}

// Covers both item forms: bare words end at a blank, tab or line break, while quoted items may
// hold these. A quote closes an item only at the end of the text or when a separator and another
// quote follow, so the doubled quote inside 'it''s' stays in the item as it is. Entities are
// decoded after the split, as in x&und;y giving x_y.
TEST(StrListDecode, SplitsAndDecodesItems) {
    struct Case { const char* text; std::vector<std::string> items; } cases[] = {
        {"1 2 3", {"1", "2", "3"}},
        {" \r\n1\t2\n", {"1", "2"}},
        {"'a b' 'c'", {"a b", "c"}},
        {"'it''s'", {"it''s"}},                         // inner quotes not followed by a separator and a quote
        {"'e'\n'f'", {"e", "f"}},                        // a line break as the parser leaves it
        {"'one\ntwo' ''", {"one\ntwo", ""}},             // a text over lines, an empty text
        {"'x&und;y' 'p&per;q' 'r$apos;s'", {"x_y", "p%q", "r's"}},
        {"a&amp;b", {"a&b"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Items(c.text), c.items) << c.text;
    // Null and empty texts are no error: the result is false, nothing is thrown and the array gets
    // no item. This differs from the text '' inside a list, which does give one empty item.
    CStringArray none;
    EXPECT_FALSE(StrListDecode(nullptr, none));
    EXPECT_FALSE(StrListDecode("", none));
    EXPECT_TRUE(none.IsEmpty());
}

// In 'a' b the quote after a is followed by a blank but not by another quote, so it does not close
// the item and the text runs out while still open. The other two texts simply never close their
// quote.
TEST(StrListDecode, UnclosedQuoteIsReportedAndThrown) {
    testenv::MessageCapture messages;
    for (const char* text : {"'a' b", "'open", "1 'two"}) {
        CStringArray items;
        try {
            StrListDecode(text, items);
            ADD_FAILURE() << text;
        } catch (const CE2Exception& e) {
            EXPECT_EQ(e.Code(), E2_BAD_STRING_TOKEN) << text;
        }
    }
    // Three texts and three equal keys: each failure reports its message exactly once, besides
    // throwing.
    EXPECT_EQ(messages.Keys(), std::vector<std::string>(3, "MB_BAD_STRING_TOKEN"));
}

TEST(AttrXmlTexts, VariantAndTagNumbers) {
    // Only the exact word or the exact number is accepted. A capital, a leading blank, another
    // number, an empty text and null all give 0, which stands for no variant.
    struct Variant { const char* text; int variant; } variants[] = {
        {"interval", 70}, {"70", 70}, {"cumulative", 71}, {"71", 71},
        {"Interval", 0}, {" 70", 0}, {"72", 0}, {"", 0}, {nullptr, 0},
    };
    for (const Variant& v : variants) EXPECT_EQ(VariantFromText(v.text), v.variant) << (v.text ? v.text : "null");
    // Tags are matched with their case, so Int gives 13 but int gives 0. Null is allowed and gives
    // 0 as well.
    struct Tag { const char* tag; int kind; } tags[] = {
        {"Bit", 1}, {"Flt", 4}, {"Sta", 9}, {"SbR", 11}, {"Ovr", 12}, {"Int", 13},
        {"int", 0}, {"LPc", 0}, {"", 0}, {nullptr, 0},
    };
    for (const Tag& t : tags) EXPECT_EQ(NameIndex(t.tag), t.kind) << (t.tag ? t.tag : "null");
}

// Stubs without effect. The Code attributes in kCatalog refer to them by name, so renaming one
// means changing the registration and the catalog text together.
int AttrXmlNoScience(CAttr*, CSubObj*) { return 1; }
void AttrXmlNoInterlock(CAttr*, CSubObj*) {}
ORVIX_REGISTER_FN(AttrXmlNoScience);
ORVIX_REGISTER_FN(AttrXmlNoInterlock);

// Each listing sets up one situation: PLAIN has a default function, LOCKED has an interlock, DESC
// has neither. UNLISTED is left out on purpose, because CompareWithCatalogBits needs a name the
// catalog does not know.
const char kCatalog[] = R"(
  <Obj Name="SLOPE">
    <Flt Name="OP_INCORP_DEPTH" Unit="U_INCH"/>
    <Int Name="ROWS" Unit="U_NONE"/>
    <Flt Name="DEPTH" Unit="U_METER"/>
    <Str Name="DESC"/>
    <Str Name="PLAIN" Fn="FN_PLAIN"/>
    <Str Name="LOCKED"/>
    <InterlockFn Attr="LOCKED" Name="IL_LOCKED" Code="AttrXmlNoInterlock"/>
  </Obj>
  <CalcFns>
    <Fn Name="FN_PLAIN" Code="AttrXmlNoScience"/>
  </CalcFns>)";

struct AttrXmlFixture : ::testing::Test {
    testenv::CatalogCore catalog{kCatalog};
    CSubObj* file = nullptr;
    // A failed ASSERT here makes gtest skip the test body, so no test goes on to use the null file
    // pointer.
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        file = catalog.Obj("SLOPE", "profiles\\a");
    }

    /// The float parameter (its listing sized to the values) holding the values.
    CFloat* Float(const char* name, std::initializer_list<double> values) {
        // The listing must get its size before the attribute is created and adjusted, since the
        // values are stored by index afterwards. Three values give d0 the text 3; an empty list
        // still asks for one.
        catalog.core.AttrCatalog().Find(name)->d0 = std::to_string(values.size() ? values.size() : 1);
        auto* attr = static_cast<CFloat*>(file->GetAttr(name, GA_CREATE));
        attr->AdjustToSize(false);
        int i = 0;
        // The values go along the first index, with the second kept at 0. A value of -1.0e8 is the
        // missing number and is written as NaN.
        for (double v : values) attr->SetFloat(v, i++, 0, kVariantInterval, "");
        return attr;
    }
    // With flags 0 the element has its outer tag; 0x40 leaves the tag off and gives the children
    // alone. Adding 0x100 asks for calculated values too.
    static std::string Written(CAttr& attr, int flags = 0) {
        RMemFile out;
        attr.WriteXml(out, flags);
        return out.GetString();
    }
};

TEST_F(AttrXmlFixture, DimsTextOfTheElement) {
    // A size of 1 is left out, and so is an empty second size. When only the first is 1 the comma
    // stays, as in ,SOIL_LAYER, so that a reader can still tell which of the two sizes is meant.
    struct Case { const char* dim0; const char* dim1; const char* dims; } cases[] = {
        {"1", "1", ""}, {"1", "SOIL_LAYER", ",SOIL_LAYER"}, {"3", "2", "3,2"}, {"MAN_LAYER", "1", "MAN_LAYER"},
        {"4", "", "4"},
    };
    for (const Case& c : cases) {
        CStrAttr attr(nullptr, "DESC", nullptr, c.dim0, c.dim1);
        std::string xml = Written(attr, 0x40);
        // An empty expected text means that no Dims element is written at all, not an empty one.
        std::string expected = *c.dims ? std::string("<Dims>") + c.dims + "</Dims>" : "";
        EXPECT_EQ(xml, "<Name>DESC</Name>" + expected) << c.dim0 << "," << c.dim1;
    }
}

TEST_F(AttrXmlFixture, CompareWithCatalogBits) {
    // The result is a sum of bits: 1 for the values, 2 for the function, 4 for the calculated
    // values, limited to those in the mask. UNLISTED with FN_X and mask 7 gives 2 + 4 = 6. PLAIN
    // with an empty function gives bit 2 as well, because it differs from the default FN_PLAIN.
    struct Case { const char* name; bool custom; const char* fn; int mask; int bits; } cases[] = {
        {"PLAIN", false, "FN_PLAIN", 3, 0},
        {"PLAIN", true, "FN_PLAIN", 3, 1},   // custom values are saved even with the default function
        {"PLAIN", false, "FN_OTHER", 3, 2},
        {"PLAIN", true, "", 3, 3},
        {"PLAIN", false, "FN_PLAIN", 7, 0},  // a listing never asks for its calculated values
        {"LOCKED", false, "", 3, 1},         // an interlocked parameter always saves its values
        {"LOCKED", false, "", 4, 0},
        {"UNLISTED", false, "", 3, 0},
        {"UNLISTED", false, "FN_X", 7, 6},
        {"UNLISTED", true, "", 7, 1},
    };
    for (const Case& c : cases) {
        CAttr* attr = file->FindAttr(c.name);
        if (!attr) attr = file->GetAttr(c.name, GA_CREATE);
        // Reached only when neither the lookup nor the creation gives an attribute, so that a name
        // without a listing can be compared as well.
        if (!attr) attr = new CStrAttr(nullptr, c.name, file);
        // Both settings are made for every row, because rows sharing a name can meet the same
        // attribute with the state of the row before.
        attr->SetCustom(c.custom);
        attr->SetCalcFn(c.fn);
        EXPECT_EQ(attr->CompareWithCatalog(c.mask), c.bits) << c.name << " " << c.fn << " mask " << c.mask;
    }
}

TEST_F(AttrXmlFixture, FloatElementsAsStored) {
    // A single value shows the short form: no Dims, no Var and no line break before the number.
    // SetCustom(true) is what brings Data and Unit into the element, as the later step without it
    // shows.
    CFloat* depth = Float("OP_INCORP_DEPTH", {2});
    depth->SetCustom(true);
    EXPECT_EQ(Written(*depth), "<Flt><Name>OP_INCORP_DEPTH</Name><Data>2</Data><Unit>U_INCH</Unit></Flt>");
    EXPECT_EQ(Written(*depth, 0x40), "<Name>OP_INCORP_DEPTH</Name><Data>2</Data><Unit>U_INCH</Unit>");

    depth->SetCustom(false);  // neither custom nor interlocked, default function: nothing to save
    EXPECT_EQ(Written(*depth), "<Flt><Name>OP_INCORP_DEPTH</Name></Flt>");

    CFloat* rows = Float("ROWS", {1, 2, -1.0e8});  // integral numbers use the Flt tag
    rows->SetCustom(true);
    EXPECT_EQ(Written(*rows),
              "<Flt><Name>ROWS</Name><Dims>3</Dims><Data>\r\n1 2 NaN</Data><Unit>U_NONE</Unit><Var>interval</Var></Flt>");
}

TEST_F(AttrXmlFixture, CalculatedValuesAllEqualWriteNoCalc) {
    // Built without a file, so no listing supplies a default function and FN_MAKES_IT has to be
    // written.
    CFloat same(nullptr, "CALCULATED", nullptr, "5", "1");
    same.AdjustToSize(false);
    same.SetCalcFn("FN_MAKES_IT");
    for (int i = 0; i < 5; ++i) same.SetFloat(4.5, i, 0, kVariantInterval, "");
    EXPECT_EQ(Written(same, 0x140), "<Name>CALCULATED</Name><Dims>5</Dims><Fn>FN_MAKES_IT</Fn><Unit>U_NONE</Unit>"
                                    "<Var>interval</Var>");
    // Index 4 is the last of the five. One value that differs is enough to have all five written,
    // the equal ones included.
    same.SetFloat(5, 4, 0, kVariantInterval, "");
    std::string differing = Written(same, 0x140);
    EXPECT_NE(differing.find("<Calc>\r\n4.5 4.5 4.5 4.5 5</Calc>"), std::string::npos) << differing;
    EXPECT_EQ(Written(same, 0x40).find("<Calc>"), std::string::npos) << "mask 3 saves no calculated values";
}

TEST_F(AttrXmlFixture, TextAndStaticElements) {
    auto* desc = static_cast<CStrAttr*>(file->GetAttr("DESC", GA_CREATE));
    desc->Texts().Add("it's 50%");
    desc->Texts().Add("a_b <c>");
    desc->SetCustom(true);
    // Two kinds of escape meet here: &per; and &und; belong to the item texts, while &lt; and &gt;
    // keep the XML well formed. The quotes around each item are literal, so an apostrophe inside
    // one has to become &apos;.
    EXPECT_EQ(Written(*desc), "<Str><Name>DESC</Name><Data>\r\n'it&apos;s 50&per;' 'a&und;b &lt;c&gt;'</Data></Str>");

    desc->SetCalcFn("FN_<bad>&");  // a function text from outside cannot break the element
    EXPECT_NE(Written(*desc).find("<Fn>FN_&lt;bad&gt;&amp;</Fn>"), std::string::npos);

    // A static attribute has nothing to store: writing succeeds with no output, and loading
    // succeeds without even looking at a node, hence the null.
    CStaticAttr access(nullptr, "GUI_UNDO", nullptr);
    RMemFile out;
    EXPECT_EQ(access.WriteXml(out, 0), 1);
    EXPECT_EQ(out.GetLength(), 0u);
    EXPECT_TRUE(access.LoadXml(nullptr, 0));
}

TEST_F(AttrXmlFixture, HeaderPrePassPreparesTheElement) {
    CXmlDocument doc;
    // The second item is escaped twice. The XML parser turns c&amp;und;d into c&und;d, and
    // splitting the items then turns that into c_d.
    const char* xml = "<Str><Name>DESC</Name><Dims>3,2</Dims><Fn>FN_DESC</Fn><Data>'a b' 'c&amp;und;d' 'e'</Data>"
                      "<Var>cumulative</Var><Unit>U_NONE</Unit><Type>X</Type></Str>";
    ASSERT_EQ(XML_ParseBuffer(&doc, xml, -1), 0);
    CXmlNode* element = doc.DocumentElement();
    CStrAttr attr(nullptr, "OTHER", nullptr);
    EXPECT_TRUE(attr.ReadXmlHeader(element));
    EXPECT_EQ(attr.GetName(), "DESC");
    EXPECT_EQ(attr.Dims().Text(0), "3");
    EXPECT_EQ(attr.Dims().Text(1), "2");
    EXPECT_EQ(attr.GetCalcFnName(), "FN_DESC");
    // The pre-pass changes the element as well as the attribute: the word cumulative is now the
    // number 71, and the Data text has become one child node per item.
    EXPECT_EQ(XML_GetChildInt(element, "Var"), 71);
    // Data is the fourth child, after Name, Dims and Fn. The walk depends on that order in the
    // text above.
    CXmlNode* data = element->FirstChild()->NextSibling()->NextSibling()->NextSibling();
    ASSERT_EQ(data->Name(), "Data");
    ASSERT_EQ(data->ChildNodes().Length(), 3u);
    EXPECT_EQ(XML_GetChildTextAt(data, 1), std::string("c_d"));

    // Runs after the pre-pass because it reads the separate item nodes made there. The count
    // follows the three items, although Dims says 3,2, and the attribute ends up custom.
    attr.ReadXmlData(element);
    EXPECT_EQ(attr.GetCount(), 3);
    EXPECT_EQ(attr.GetStr(0), "a b");
    EXPECT_TRUE(attr.IsCustom());

    CXmlDocument other;
    // Fn stands behind the unknown Foo on purpose: the false result comes with a function name
    // that was never reached.
    ASSERT_EQ(XML_ParseBuffer(&other, "<Str><Name>A</Name><Foo/><Fn>LATE</Fn></Str>", -1), 0);
    CStrAttr stopped(nullptr, "A", nullptr);
    EXPECT_FALSE(stopped.ReadXmlHeader(other.DocumentElement()));
    EXPECT_EQ(stopped.GetCalcFnName(), "") << "the pre-pass stops at the unknown child";
}

TEST_F(AttrXmlFixture, DocumentNodeForm) {
    CFloat* depth = Float("DEPTH", {1.5, -1.0e8});
    CXmlDocument doc;
    CXmlNode* element = doc.AppendChild(doc.CreateElement("Flt"));
    // An old unit is put in first to show that writing replaces the child's text in place instead
    // of adding a second Unit.
    XML_SetChildText(element, "Unit", "U_OLD");
    depth->WriteXmlData(element);
    depth->WriteXmlData(element);  // written again: the Data child is emptied first
    std::string out;
    XML_SaveToString(element, out);
    // This form keeps the variant as the number 70, not the word interval. The items are separate
    // child nodes, so the saved text runs them together as 1.5NaN; the check below reads the
    // second one on its own.
    EXPECT_EQ(out, "<Flt><Unit>U_METER</Unit><Var>70</Var><Data>1.5NaN</Data></Flt>");
    EXPECT_EQ(XML_GetChildTextAt(XML_GetOrAddChild(element, "Data"), 1), std::string("NaN"));

    auto* desc = static_cast<CStrAttr*>(file->GetAttr("DESC", GA_CREATE));
    desc->Texts().Add("it's");
    CXmlNode* text = doc.DocumentElement()->AppendChild(doc.CreateElement("Str"));
    desc->WriteXmlData(text);
    // Items in nodes need no quoting or escaping, so the apostrophe comes back as it was entered.
    EXPECT_EQ(XML_GetChildTextAt(XML_GetOrAddChild(text, "Data"), 0), std::string("it's"));
}

}  // namespace
