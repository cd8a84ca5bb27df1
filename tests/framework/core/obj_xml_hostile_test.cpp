// Object XML from outside that once left stale pointers, leaks or unbounded allocations:
// repeated elements of a dimension root, old parameter names on elements whose read fails,
// elements with two names, and fixed sizes far beyond any real parameter. Each document is read
// into a fresh object that is then deleted; a stale pointer or a leak shows under the sanitizers.
#include <gtest/gtest.h>

#include <string>

#include "framework/catalog/attr.h"
#include "framework/core/obj_xml.h"
#include "framework/core/orvix_core.h"
#include "framework/core/sub_obj.h"
#include "tests/support/catalog_core.h"
#include "tests/support/message_capture.h"

namespace {

// A profile with a text, a float row following it, a pointer to layer sub-objects and a
// static text; GUI_NOTE is read in tests as an element of another kind.
const char kCatalog[] = R"(
  <Objects>
    <Obj Name="PROFILE" Table="profiles" Flags="OBJT_ISFILE"/>
    <Sub Name="LAYER" Flags="OBJT_NONE"/>
  </Objects>
  <Obj Name="PROFILE">
    <Str Name="DESC"/>
    <Flt Name="DEPTH" d0="DESC"/>
    <SbR Name="LAYER_PTR" Default="LAYER"/>
    <Choices Attr="LAYER_PTR">"LAYER"</Choices>
    <Sta Name="GUI_NOTE"/>
  </Obj>
  <Sub Name="LAYER">
    <Flt Name="LAYER_THICK"/>
  </Sub>
)";

struct HostileXmlFixture : ::testing::Test {
    testenv::CatalogCore catalog{kCatalog};
    testenv::MessageCapture silent;

    void SetUp() override { ASSERT_TRUE(catalog.Started()); }

    CSubObj* Fresh() {
        auto* object = new CSubObj(&catalog.core, "PROFILE", nullptr, nullptr, 0, OBJC_TOP_LEVEL | OBJC_NO_START_FN);
        object->SetFilename("profiles\\fresh");
        return object;
    }
};

TEST_F(HostileXmlFixture, ReadsLeaveNoStalePointers) {
    const char* documents[] = {
        // A follower read twice before its dimension root.
        "<Obj><Flt><Name>DEPTH</Name><Dims>DESC</Dims><Data>1 2</Data></Flt>"
        "<Flt><Name>DEPTH</Name><Dims>DESC</Dims><Data>1 2</Data></Flt>"
        "<Str><Name>DESC</Name><Data>'a' 'b'</Data></Str></Obj>",
        // An old name whose sub-objects fail to read.
        "<Obj><SbR><Name>KORVEL_JD</Name><Data>'LAYER' 'LAYER'</Data><Sub><Flt><Name>LAYER_THICK</Name>"
        "<Data>1 'open</Data></Flt></Sub></SbR></Obj>",
        // A sub-object pointer read twice: the second copies its sub-objects into the first.
        "<Obj><SbR><Name>LAYER_PTR</Name><Data>'LAYER'</Data><Sub><Flt><Name>LAYER_THICK</Name><Data>1</Data>"
        "</Flt></Sub></SbR><SbR><Name>LAYER_PTR</Name><Data>'LAYER'</Data><Sub><Flt><Name>LAYER_THICK</Name>"
        "<Data>2</Data></Flt></Sub></SbR></Obj>",
        // An element with two names.
        "<Obj><Str><Name>DESC</Name><Data>'a'</Data></Str>"
        "<Flt><Name>DEPTH</Name><Dims>DESC</Dims><Name>DESC</Name><Data>1</Data></Flt></Obj>",
        // An old name read in full.
        "<Obj><SbR><Name>KORVEL_JD</Name><Data>'LAYER'</Data><Sub><Flt><Name>LAYER_THICK</Name>"
        "<Data>1</Data></Flt></Sub></SbR></Obj>",
    };
    for (const char* text : documents) {
        CSubObj* object = Fresh();
        object->LoadXML(text, 0x8);
        object->Attrs().ForEach([&](const std::string& key, CAttr* attr) {
            EXPECT_EQ(key, attr->GetName()) << text;
        });
        delete object;
    }
}

// An element of another kind than its parameter's listing is read into the class of its
// tag; what is then written reads back into the same class, and writes the same again.
TEST_F(HostileXmlFixture, ElementOfAnotherKindReadsBack) {
    const struct {
        const char* text;
        const char* name;
        const char* className;
    } cases[] = {
        {"<Obj><ObR><Name>GUI_NOTE</Name><Dims>2</Dims><Data>'a' 'b'</Data><Type>PROFILE</Type></ObR></Obj>",
         "GUI_NOTE", "CPtrAttr"},
        {"<Obj><Flt><Name>DESC</Name><Data>1.5</Data></Flt></Obj>", "DESC", "CFloat"},
        {"<Obj><Str><Name>DEPTH</Name><Data>'deep'</Data></Str></Obj>", "DEPTH", "CStrAttr"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CSubObj* first = Fresh();
        ASSERT_TRUE(first->LoadXML(c.text, 0x8));
        std::string written;
        ASSERT_TRUE(first->GetXMLString(written));
        CSubObj* again = Fresh();
        EXPECT_TRUE(again->LoadXML(written, 0x8)) << written;
        CAttr* attr = again->FindAttr(c.name);
        ASSERT_NE(attr, nullptr) << written;
        EXPECT_STREQ(attr->GetClassName(), c.className);
        std::string rewritten;
        EXPECT_TRUE(again->GetXMLString(rewritten));
        EXPECT_EQ(rewritten, written);
        delete again;
        delete first;
    }
}

TEST_F(HostileXmlFixture, OldNameFiledUnderItsNewName) {
    CSubObj* object = Fresh();
    ASSERT_TRUE(object->LoadXML("<Obj><Str><Name>KORVEL_JD</Name><Data>'x'</Data></Str></Obj>", 0x8));
    CAttr* attr = object->FindAttr("MODVEG_JD");
    ASSERT_NE(attr, nullptr);
    EXPECT_EQ(attr->GetName(), "MODVEG_JD");
    EXPECT_EQ(object->FindAttr("KORVEL_JD"), nullptr);
    delete object;
}

TEST_F(HostileXmlFixture, FixedSizesBeyondBoundsKeepTheCatalogDimensions) {
    struct Case {
        const char* dims;
        bool kept;
    } cases[] = {
        {"3", true},
        {"10000", true},
        {"10001", false},
        {"77777777777777777777", false},
        {"666666666666-'3", false},  // a digit first makes a fixed size, whatever follows
        {"79311z3", false},
        {"3x", true},
        {"2000,2000", false},
        {"1000,1000", false},
        {"101,100", false},
        {"100,100", true},
    };
    // The dimensions read from Dims elements, as one text.
    auto readDims = [&](const std::string& dimsElements) {
        CSubObj* object = Fresh();
        object->LoadXML("<Obj><SbR><Name>LAYER_PTR</Name>" + dimsElements +
                            "<Data>'LAYER' 'LAYER'</Data><Sub></Sub><Sub></Sub></SbR></Obj>",
                        0x8);
        CAttr* layers = object->FindAttr("LAYER_PTR");
        std::string dims = layers ? layers->Dims().Text(0) : "no attribute";
        const std::string rows = layers ? layers->Dims().Text(1) : "";
        if (!rows.empty() && rows != "1") dims += "," + rows;
        delete object;
        return dims;
    };
    for (const Case& c : cases) {
        std::string dims = readDims(std::string("<Dims>") + c.dims + "</Dims>");
        EXPECT_EQ(dims == c.dims, c.kept) << c.dims << " read as " << dims;
    }
    // A later Dims without a comma keeps the second dimension that an earlier one set.
    struct Pair {
        const char* first;
        const char* second;
        const char* read;
    } pairs[] = {
        {"3,1000", "6048", "3,1000"},
        {"3,100", "100", "100,100"},
        {"3,100", "101", "3,100"},
    };
    for (const Pair& p : pairs)
        EXPECT_EQ(readDims(std::string("<Dims>") + p.first + "</Dims><Dims>" + p.second + "</Dims>"), p.read)
            << p.first << " then " << p.second;
}

}  // namespace
