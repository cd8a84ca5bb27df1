// Copying an object into another through its object XML, and the first tag of a record.
#include "framework/core/obj_clone.h"

#include <gtest/gtest.h>

#include "framework/catalog/str_attr.h"
#include "framework/core/orvix_core.h"
#include "framework/core/sub_obj.h"
#include "framework/util/exceptions.h"
#include "tests/support/fake_catalog.h"

namespace {

using testenv::FakeCatalog;

struct CloneFixture : ::testing::Test {
    COrvixCore core;
    FakeCatalog catalog;

    void SetUp() override {
        catalog.Listing("DESC", "SLOPE");
        catalog.Listing("NOTES", "SLOPE");
    }
    CSubObj* NewFile(const char* name) {
        auto* object = new CSubObj(&core, "SLOPE", nullptr, nullptr, 0, OBJC_TOP_LEVEL | OBJC_NO_START_FN);
        object->SetFilename(name);
        return object;
    }
    static void SetText(CSubObj* object, const char* name, const char* text) {
        auto* attr = static_cast<CStrAttr*>(object->GetAttr(name, GA_CREATE));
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
    std::unique_ptr<CSubObj> source(NewFile("profiles\\a"));
    std::unique_ptr<CSubObj> destination(NewFile("profiles\\b"));
    SetText(source.get(), "DESC", "steep & short <field>");
    SetText(destination.get(), "NOTES", "kept until the copy");

    EXPECT_EQ(CloneXML(destination.get(), source.get()), 1);
    EXPECT_EQ(TextOf(destination.get(), "DESC"), "steep & short <field>");
    EXPECT_EQ(TextOf(source.get(), "DESC"), "steep & short <field>");
    EXPECT_EQ(catalog.locks, 0) << "the update lock is lowered again";
}

TEST_F(CloneFixture, NullObjectsCopyNothing) {
    std::unique_ptr<CSubObj> source(NewFile("profiles\\a"));
    EXPECT_EQ(CloneXML(nullptr, source.get()), 0);
    EXPECT_EQ(CloneXML(source.get(), nullptr), 0);
}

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
    EXPECT_THROW(ObjXmlFirstTag("<Obj"), CE2Exception);
    EXPECT_EQ(testenv::MessageCapture::Keys(), std::vector<std::string>{"MB_CANT_FIND_END_TAG"});
}

}  // namespace
