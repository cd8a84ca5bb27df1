// Copying an object into another through its object XML, and the first tag of a record.
#include "framework/core/obj_clone.h"

#include <gtest/gtest.h>

#include "framework/catalog/str_attr.h"
#include "framework/core/engine.h"
#include "framework/core/sub_obj.h"
#include "framework/util/exceptions.h"
#include "tests/support/catalog_core.h"
#include "tests/support/message_capture.h"

namespace {

struct CloneFixture : ::testing::Test {
    testenv::CatalogCore catalog{R"(<Obj Name="SLOPE"><Str Name="DESC"/><Str Name="NOTES"/></Obj>)"};

    // A fatal assertion in SetUp keeps the test body from running, so the tests may use the
    // catalog without checking it again.
    void SetUp() override { ASSERT_TRUE(catalog.Started()); }
    CSubObj* NewFile(const char* name) { return catalog.Obj("SLOPE", name); }
    static void SetText(CSubObj* object, const char* name, const char* text) {
        // The cast is unchecked and relies on the name being declared as a Str in the catalog
        // above, as DESC and NOTES are.
        auto* attr = static_cast<CStrAttr*>(object->GetAttr(name, GA_CREATE));
        // Emptying the list first makes the new text element 0, the one TextOf reads.
        attr->Texts().RemoveAll();
        attr->Texts().Add(text);
        attr->SetCustom(true);
    }
    static std::string TextOf(CSubObj* object, const char* name) {
        auto* attr = dynamic_cast<CStrAttr*>(object->FindAttr(name));
        return attr && attr->Texts().GetSize() ? attr->Texts()[0] : "<none>";
    }
};

TEST_F(CloneFixture, CopiesTheValuesThatDifferFromTheCatalog) {
    CSubObj* source = NewFile("profiles\\a");
    CSubObj* destination = NewFile("profiles\\b");
    // The ampersand and angle brackets are XML markup, so the text survives only if it is escaped
    // on writing and restored on reading.
    SetText(source, "DESC", "steep & short <field>");
    SetText(destination, "NOTES", "kept until the copy");

    EXPECT_EQ(CloneXML(destination, source), 1);
    EXPECT_EQ(TextOf(destination, "DESC"), "steep & short <field>");
    EXPECT_EQ(TextOf(source, "DESC"), "steep & short <field>");
    EXPECT_FALSE(catalog.Engine().IsLocked()) << "the update lock is lowered again";
}

TEST_F(CloneFixture, NullObjectsCopyNothing) {
    CSubObj* source = NewFile("profiles\\a");
    EXPECT_EQ(CloneXML(nullptr, source), 0);
    EXPECT_EQ(CloneXML(source, nullptr), 0);
}

// Leading white space is skipped and the name ends at a blank, a slash or the closing bracket: "
// <Sub a='1'>" gives "Sub". Text without a tag gives an empty name and no error.
TEST(ObjXmlFirstTag, Cases) {
    struct Case {
        const char* text;
        const char* tag;
    } cases[] = {
        {"\r\n<Obj><Science>1</Science></Obj>", "Obj"},
        {"  <Sub a='1'>", "Sub"},
        {"<Obj/>", "Obj"},
        {" \t\r\n", ""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(ObjXmlFirstTag(c.text), c.tag) << c.text;
    testenv::MessageCapture messages;
    // A tag that is opened but not closed is an error: it is reported as a message and also
    // thrown.
    EXPECT_THROW(ObjXmlFirstTag("<Obj"), CE2Exception);
    EXPECT_EQ(testenv::MessageCapture::Keys(), std::vector<std::string>{"MB_CANT_FIND_END_TAG"});
}

}  // namespace
