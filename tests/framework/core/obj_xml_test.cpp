// Object XML: the document an object writes (root children, attributes sorted by name), reading
// it back for every attribute kind, the preparation of stored records, the tags the reader
// passes on, skips or stops at, and documents from outside that fail without changing the
// object they were read into.
#include "framework/core/obj_xml.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/catalog/float_attr.h"
#include "framework/catalog/str_attr.h"
#include "framework/core/orvix_core.h"
#include "framework/core/sub_obj.h"
#include "framework/util/mem_file.h"
#include "framework/util/xml_doc.h"
#include "framework/catalog/attr_catalog.h"
#include "framework/catalog/fn_registry.h"
#include "framework/catalog/listing.h"
#include "tests/support/catalog_core.h"
#include "tests/support/message_capture.h"
#include "tests/support/test_env.h"

namespace {

using testenv::MessageCapture;

// This is an ordinary finite double, so it equals itself and the vectors in the round trip can be
// compared with ==. A real IEEE NaN would make that comparison fail even when reading is right.
constexpr double kNaN = -1.0e8;

// Both catalog functions share this code, so FN_OWN and FN_OTHER differ only in name and in which
// attribute lists them.
int ObjXmlNoScience(CAttr*, CSubObj*) { return 1; }
ORVIX_REGISTER_FN(ObjXmlNoScience);

// The Str names are out of order and mixed in case for the sorting test. CALC lists only FN_OWN
// although FN_OTHER exists as well, so a refusal of FN_OTHER comes from CALC's listing and not
// from an unknown function.
const char kCatalog[] = R"(
  <Obj Name="SLOPE">
    <Str Name="DESC"/><Str Name="alpha"/><Str Name="ZETA"/><Str Name="Beta"/>
    <Flt Name="DEPTH" Unit="U_METER"/>
    <Int Name="ROWS"/>
    <Dte Name="SOW_DATE"/>
    <Lst Name="PICK" Default="A_ONE" d0="3"/>
    <Choices Attr="PICK">"A_ONE", "A_TWO"</Choices>
    <Flt Name="CALC" Fn="FN_OWN"/>
  </Obj>
  <CalcFns>
    <Fn Name="FN_OWN" Code="ObjXmlNoScience"/>
    <Fn Name="FN_OTHER" Code="ObjXmlNoScience"/>
  </CalcFns>)";

// Members are initialised in the order they are declared, so catalog has to stay above core, which
// refers into it. TearDown deletes file while the catalog and its core still exist.
struct ObjXmlFixture : ::testing::Test {
    testenv::CatalogCore catalog{kCatalog};
    COrvixCore& core = catalog.core;  // the loading stack of the readers
    CSubObj* file = nullptr;

    void SetUp() override {
        // If this assertion fails, SetUp returns with file still null, and the delete in TearDown
        // then does nothing.
        ASSERT_TRUE(catalog.Started());
        file = NewFile();
    }
    void TearDown() override { delete file; }

    // The caller owns the object. Its filename holds '_' and '%', the two characters that are
    // written as &und; and &per;.
    CSubObj* NewFile() {
        auto* object = new CSubObj(&core, "SLOPE", nullptr, nullptr, 0, OBJC_TOP_LEVEL | OBJC_NO_START_FN);
        object->SetFilename("profiles\\my_field 50%");
        return object;
    }
    // Texts are appended to what the attribute already holds. The custom mark is what gets it
    // written, since an attribute without it counts as equal to the catalog.
    CStrAttr* Text(CSubObj* object, const char* name, std::initializer_list<const char*> texts) {
        auto* attr = static_cast<CStrAttr*>(object->GetAttr(name, GA_CREATE));
        for (const char* t : texts) attr->Texts().Add(t);
        attr->SetCustom(true);
        return attr;
    }
    CFloat* Numbers(CSubObj* object, const char* name, std::vector<double> values) {
        // The size is set in the shared catalog entry before the attribute is created, and
        // AdjustToSize then makes room for SetFloat. The new d0 stays for the rest of the test, so
        // an object read back later is checked against the same size. The name must exist in the
        // catalog, as the result of Find is used directly.
        core.AttrCatalog().Find(name)->d0 = std::to_string(values.size());
        auto* attr = static_cast<CFloat*>(object->GetAttr(name, GA_CREATE));
        attr->AdjustToSize(false);
        for (size_t i = 0; i < values.size(); ++i) attr->SetFloat(values[i], static_cast<int>(i), 0, kVariantInterval, "");
        attr->SetCustom(true);
        return attr;
    }
    static std::string Xml(CSubObj* object, int flags) {
        RMemFile out;
        object->WriteXml(&out, flags);
        return out.GetString();
    }
    static std::vector<std::string> TextsOf(CSubObj* object, const char* name) {
        auto* attr = dynamic_cast<CStrAttr*>(object->FindAttr(name));
        if (!attr) return {"<none>"};
        return std::vector<std::string>(attr->Texts().begin(), attr->Texts().end());
    }
};

TEST_F(ObjXmlFixture, ObjectWithNothingToSave) {
    // The science version is taken from the core, so the expected text follows it when it changes.
    std::string expected = "\r\n<Obj><Science>" + std::to_string(core.ScienceVersion()) +
                           "</Science><Filename>profiles\\my&und;field 50&per;</Filename>\r\n</Obj>";
    std::string stored;
    EXPECT_TRUE(file->GetXMLString(stored));
    EXPECT_EQ(stored, expected) << "a memory file gets no Type";
    // With flags 0 the same object is written with a Sub root and without the Science and Filename
    // children.
    EXPECT_EQ(Xml(file, 0), "<Sub>\r\n</Sub>");
}

TEST_F(ObjXmlFixture, AttributesSortedByNameWithoutCase) {
    Text(file, "ZETA", {"z"});
    Text(file, "alpha", {"a"});
    Text(file, "Beta", {"b"});
    file->GetAttr("DESC", GA_CREATE);  // not custom: nothing differs from the catalog
    std::string xml = Xml(file, 0x10);
    // The order ignores case: alpha, Beta, ZETA. A plain byte comparison would put the capitals
    // first and give Beta, ZETA, alpha. DESC exists on the object but is missing here because it
    // was never marked custom.
    EXPECT_EQ(xml, "<Sub>\r\n<Str><Name>alpha</Name><Data>'a'</Data></Str>"
                   "\r\n<Str><Name>Beta</Name><Data>'b'</Data></Str>"
                   "\r\n<Str><Name>ZETA</Name><Data>'z'</Data></Str>\r\n</Sub>");
    // The writer counts its nesting, and the count must be back at zero when the outermost object
    // is done.
    EXPECT_EQ(ObjXmlWriteDepth(), 0);
}

TEST_F(ObjXmlFixture, WriteThenReadGivesEqualValuesForEveryKind) {
    // Each text strains a different part of the quoting: quotes, ampersand, angle brackets, the
    // two entity characters and a line break. The empty text stands between two others, so
    // dropping it would shift the last one and show up.
    std::initializer_list<const char*> texts = {"it's", "a & b", "<tag>", "under_score", "50%",
                                                "two\nlines", "", "six 'quoted' words"};
    Text(file, "DESC", texts);
    // The very small and the long value would change if the writer rounded to a few digits.
    Numbers(file, "DEPTH", {1.25, kNaN, -3e-7, 12345678.5});
    Numbers(file, "ROWS", {1, 2, 3});
    std::string stored;
    ASSERT_TRUE(file->GetXMLString(stored));
    EXPECT_NE(stored.find("<Flt><Name>ROWS</Name>"), std::string::npos) << "integral numbers use the Flt tag";

    MessageCapture messages;
    CSubObj* back = NewFile();
    ASSERT_TRUE(back->LoadXML(stored, 0x8)) << stored;
    EXPECT_TRUE(messages.Keys().empty());
    EXPECT_EQ(TextsOf(back, "DESC"), std::vector<std::string>(texts.begin(), texts.end()));
    auto* depth = dynamic_cast<CFloat*>(back->FindAttr("DEPTH"));
    auto* rows = dynamic_cast<CFloat*>(back->FindAttr("ROWS"));
    ASSERT_TRUE(depth && rows);
    EXPECT_EQ(std::vector<double>(depth->Values().GetData(), depth->Values().GetData() + depth->GetCount()),
              (std::vector<double>{1.25, kNaN, -3e-7, 12345678.5}));
    EXPECT_EQ(rows->GetCount(), 3);
    EXPECT_EQ(rows->GetFloatAt(2, kVariantInterval, ""), 3);
    EXPECT_EQ(depth->GetOwner(), back);
    EXPECT_TRUE(depth->HasStoredData());
    EXPECT_TRUE(back->IsSet(OBJ_LOADED));
    EXPECT_EQ(back->GetModified(), 0);
    std::string again;
    // Writing the copy again must give the identical text, which also covers whatever the single
    // checks above do not look at.
    ASSERT_TRUE(back->GetXMLString(again));
    EXPECT_EQ(again, stored);
    delete back;
}

TEST_F(ObjXmlFixture, StoredRecordEntitiesAndOlderTags) {
    // The first row needs its entities replaced before parsing because XML itself does not know
    // und or per; the second declares them, and that must work too. In the last row the LPc
    // element names DESC as well, but it is passed over like Type, Filename and the comment, so
    // only the Str text remains.
    struct Case { const char* text; const char* desc; } cases[] = {
        // a stored record: object entities without a DOCTYPE are replaced before parsing
        {"<Obj><Str><Name>DESC</Name><Data>'a&und;b 5&per;'</Data></Str></Obj>", "a_b 5%"},
        {"<!DOCTYPE Obj [<!ENTITY und '&#x5F;'><!ENTITY per '&#x25;'>]>"
         "<Obj><Str><Name>DESC</Name><Data>'x&und;y'</Data></Str></Obj>", "x_y"},
        {"<Obj><Str><Name>DESC</Name><Data>'it&apos;s'</Data></Str></Obj>", "it's"},
        {"<Obj><LPc><Name>DESC</Name><Data>'no'</Data></LPc><Type>SLOPE</Type><Filename>x</Filename>"
         "<!-- c --><Str><Name>DESC</Name><Data>'skipped the rest'</Data></Str></Obj>", "skipped the rest"},
    };
    for (const Case& c : cases) {
        CSubObj* object = NewFile();
        EXPECT_TRUE(object->LoadXML(c.text, 0x8)) << c.text;
        EXPECT_EQ(TextsOf(object, "DESC"), std::vector<std::string>{c.desc}) << c.text;
        delete object;
    }

    CSubObj* object = NewFile();
    // The catalog's kind decides over the tag: DEPTH arrives as Dte and becomes a float attribute,
    // while SOW_DATE arrives as Flt and must not. The line break before "4 5" is only white space,
    // so ROWS gets two values.
    ASSERT_TRUE(object->LoadXML("<Obj><Science>20200101</Science><Int><Name>ROWS</Name><Data>\r\n4 5</Data></Int>"
                                "<Dte><Name>DEPTH</Name><Data>7</Data><Unit>U_METER</Unit></Dte>"
                                "<Flt><Name>SOW_DATE</Name><Data>40000</Data></Flt></Obj>",
                                0x8));
    EXPECT_EQ(object->GetDataScienceVersion(), 20200101);
    auto* rows = dynamic_cast<CFloat*>(object->FindAttr("ROWS"));
    ASSERT_NE(rows, nullptr) << "files with Int elements reopen";
    EXPECT_EQ(rows->GetCount(), 2);
    auto* depth = dynamic_cast<CFloat*>(object->FindAttr("DEPTH"));
    ASSERT_NE(depth, nullptr) << "a Dte element of a float parameter is read as Flt";
    EXPECT_EQ(depth->GetFloatAt(0, kVariantInterval, ""), 7);
    EXPECT_EQ(dynamic_cast<CFloat*>(object->FindAttr("SOW_DATE")), nullptr)
        << "a Flt element of a date parameter is read as Dte, never as a float";
    delete object;
}

TEST_F(ObjXmlFixture, ReadingMergesIntoTheAttributeAlreadyHeld) {
    CStrAttr* held = Text(file, "DESC", {"old"});
    ASSERT_TRUE(file->LoadXML("<Obj><Str><Name>DESC</Name><Data>'new' 'two'</Data></Str></Obj>", 0x8));
    // The attribute object itself stays and only its texts are replaced, so a pointer taken before
    // loading remains usable. 'old' is gone, not joined by the new texts.
    EXPECT_EQ(file->FindAttr("DESC"), held);
    EXPECT_EQ(TextsOf(file, "DESC"), (std::vector<std::string>{"new", "two"}));
    // Flags 0 expect a Sub root, while 0x8 goes with Obj. The bad documents below include an Obj
    // read with 0, which fails.
    ASSERT_TRUE(file->LoadXML("<Sub><Str><Name>DESC</Name><Data>'sub'</Data></Str></Sub>", 0));
    EXPECT_EQ(TextsOf(file, "DESC"), std::vector<std::string>{"sub"});
}

TEST_F(ObjXmlFixture, ReadValuesAreCheckedAgainstTheCatalog) {
    // Every entry keeps its place: 'a_two' matches without regard to case, and BOGUS is replaced
    // instead of dropped, so the count stays 3.
    ASSERT_TRUE(file->LoadXML("<Obj><Lst><Name>PICK</Name><Data>'a_two' 'BOGUS' 'A_TWO'</Data></Lst>"
                              "<Flt><Name>CALC</Name><Fn>FN_OTHER</Fn><Data>1</Data></Flt></Obj>",
                              0x8));
    CAttr* read = file->FindAttr("PICK");
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->GetCount(), 3);
    EXPECT_EQ(read->GetStr(0), "A_TWO") << "the choice as the catalog writes it";
    EXPECT_EQ(read->GetStr(1), "A_ONE") << "an unknown choice becomes the default";
    EXPECT_EQ(read->GetStr(2), "A_TWO");
    // The path is fetched first and the log closed before the file is read, so the test sees
    // finished contents. A count of 1 shows that the two valid choices were not reported.
    const std::string errorLog = core.Logs().Path(LOG_ERROR);
    core.Logs().Close(LOG_ERROR);
    EXPECT_EQ(testenv::CountOf(testenv::ReadFile(errorLog), "Invalid choice 'BOGUS' in attr 'PICK'. Replacing with default.\n"), 1u);
    ASSERT_NE(file->FindAttr("CALC"), nullptr);
    EXPECT_EQ(file->FindAttr("CALC")->GetCalcFnName(), "FN_OWN") << "a function the listing does not allow";
}

TEST_F(ObjXmlFixture, BadDocumentsFailAndChangeNothing) {
    // In the first two rows 'new' is met before the fault, so 'keep' survives only if LoadXML
    // holds back what it reads until the whole document is good. The Obj row with flags 0 is a
    // sound document that fails on its root alone.
    struct Case { const char* text; int flags; std::vector<std::string> keys; } cases[] = {
        {"<Obj><Str><Name>DESC</Name><Data>'new'</Data></Str><Int2/></Obj>", 0x8,
         {"MB_UNRECOG_TAG_IN", "Failure in CSubObj::LoadXML;\nfile = %s;\ncause = %s", "ERR_FILE_CORRUPTED"}},
        {"<Obj><Str><Name>DESC</Name><Data>'new' 'open</Data></Str></Obj>", 0x8,
         {"MB_BAD_STRING_TOKEN", "Exception in CSubObj::LoadXML;\nfile = %s;\ncause = %s", "ERR_FILE_CORRUPTED"}},
        {"<Obj><Str><Name>DESC</Name>", 0x8, {"ERR_XML_LOAD_FAILURE"}},
        {"<Obj>&undefined;</Obj>", 0x8, {"ERR_XML_LOAD_FAILURE"}},
        {"", 0x8, {"ERR_XML_LOAD_FAILURE"}},
        {"<Obj><Str><Name>DESC</Name><Data>'new'</Data></Str></Obj>", 0,
         {"Failure in CSubObj::LoadXML;\nfile = %s;\ncause = %s", "ERR_FILE_CORRUPTED"}},  // no Sub root
        {"<Other/>", 0x8, {"Failure in CSubObj::LoadXML;\nfile = %s;\ncause = %s", "ERR_FILE_CORRUPTED"}},
    };
    Text(file, "DESC", {"keep"});
    for (const Case& c : cases) {
        MessageCapture messages;
        EXPECT_FALSE(file->LoadXML(c.text, c.flags)) << c.text;
        EXPECT_EQ(messages.Keys(), c.keys) << c.text;
        EXPECT_EQ(TextsOf(file, "DESC"), std::vector<std::string>{"keep"}) << c.text;
        // DESC is the only attribute before each load, so a count of 1 means that no attribute was
        // created along the way.
        EXPECT_EQ(file->Attrs().GetCount(), 1) << c.text;
        EXPECT_TRUE(core.LoadingStack().empty()) << c.text;
    }
    MessageCapture messages;
    file->LoadXML("<Obj><Int2/></Obj>", 0x8);
    ASSERT_FALSE(MessageCapture::asked.empty());
    // The first message names the unknown tag and the reader that met it, while the last names the
    // object's file, with its name in plain, decoded form.
    EXPECT_EQ(MessageCapture::asked[0].arg1, "Int2");
    EXPECT_EQ(MessageCapture::asked[0].arg2, "CSubObj::LoadXML()");
    EXPECT_EQ(MessageCapture::asked.back().arg1, "profiles\\my_field 50%");
}

TEST_F(ObjXmlFixture, ElementReaderStopsAtAnUnknownTag) {
    CXmlDocument doc;
    ASSERT_EQ(XML_ParseBuffer(&doc, "<Obj><Str><Name>DESC</Name><Data>'first'</Data></Str><Foo/>"
                                    "<Str><Name>Beta</Name><Data>'later'</Data></Str></Obj>", -1), 0);
    MessageCapture messages;
    // Unlike LoadXML, the element reader works straight on the object and undoes nothing. DESC is
    // already set when <Foo/> stops it, and Beta, which comes later, is never reached. A caller
    // that needs all or nothing has to go through LoadXML.
    EXPECT_FALSE(file->ReadXmlElement(doc.DocumentElement(), 0x28));
    EXPECT_EQ(TextsOf(file, "DESC"), std::vector<std::string>{"first"}) << "what came before stays";
    EXPECT_EQ(file->FindAttr("Beta"), nullptr);
    EXPECT_FALSE(file->ReadXmlElement(nullptr, 0));
}

TEST_F(ObjXmlFixture, SkeletonWithoutNameOrOperations) {
    // The name is checked first and only one message is given: the second row lacks operations too
    // but reports only <name>. Its name attribute does not count because the root is not
    // management.
    struct Case { const char* text; const char* missing; } cases[] = {
        {"<management><operations/></management>", "<name>"},
        {"<other name='x'/>", "<name>"},
        {"<management name='corn&#x2F;beans'/>", "<operations>"},
    };
    for (const Case& c : cases) {
        CXmlDocument doc;
        ASSERT_EQ(XML_ParseBuffer(&doc, c.text, -1), 0);
        CSubObj management(&core, "MANAGEMENT", nullptr, nullptr, 0, OBJC_TOP_LEVEL | OBJC_NO_START_FN);
        MessageCapture messages;
        EXPECT_FALSE(management.ReadSkeleton(&doc));
        ASSERT_EQ(messages.Keys(), std::vector<std::string>{"ERR_FILE_TAG_MISSING"});
        EXPECT_EQ(MessageCapture::asked[0].arg1, c.missing);
    }
    CXmlDocument doc;
    // Here the name is decoded twice. The parser turns &amp;#x2F; into the text &#x2F;, and
    // decoding that as a disk name gives '/'.
    ASSERT_EQ(XML_ParseBuffer(&doc, "<management name='corn&amp;#x2F;beans'/>", -1), 0);
    CSubObj management(&core, "MANAGEMENT", nullptr, nullptr, 0, OBJC_TOP_LEVEL | OBJC_NO_START_FN);
    MessageCapture messages;
    // The result is ignored because the document has no operations and cannot succeed. The
    // filename is set before that check, so it can still be examined.
    management.ReadSkeleton(&doc);
    EXPECT_EQ(management.GetFilename(), "managements\\corn/beans") << "the name is decoded as a disk name";
}

TEST_F(ObjXmlFixture, PromotedBlockOnlyForASubObjectWrittenAlone) {
    Text(file, "DESC", {"x"});
    EXPECT_EQ(Xml(file, 0x20).find("Promoted"), std::string::npos);
    // The first object has no owner, so there is nothing to promote from. This one has an owner,
    // but the DESC held there is not a shared parameter, so the block is left out again. As a
    // local object it is destroyed before TearDown deletes its owner.
    CSubObj part(&core, "SLOPE", file, nullptr, 0, OBJC_NO_START_FN);
    EXPECT_EQ(Xml(&part, 0x20).find("Promoted"), std::string::npos) << "no shared parameter is held by the owner";
}

}  // namespace
