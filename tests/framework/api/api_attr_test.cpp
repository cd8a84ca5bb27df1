// The attribute entries of the function API: the texts a client may not type, handle checks
// and the edit-rights wrappers.
#include <gtest/gtest.h>

#include "framework/api/orvix.h"
#include "framework/catalog/attr.h"
#include "framework/catalog/str_attr.h"
#include "framework/core/command.h"
#include "framework/core/engine.h"
#include "framework/core/orvix_core.h"
#include "framework/core/sub_obj.h"
#include "framework/util/notify.h"
#include "tests/support/catalog_core.h"

namespace {

struct ApiAttrFixture : ::testing::Test {
    testenv::CatalogCore catalog{R"(
      <Obj Name="SLOPE">
        <Str Name="P"/>
        <Str Name="FIXED"/>
        <Flags>ACF_NO_USER_EDIT</Flags>
      </Obj>)"};
    CSubObj* slope = nullptr;
    CAttr* attr = nullptr;
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        slope = catalog.Obj("SLOPE");
        attr = testenv::CatalogCore::Attr(slope, "P");
        ASSERT_NE(attr, nullptr);
    }
    void TearDown() override { catalog.core.Commands().Clear(); }
    static std::string LastError() {
        const char* text = OrvixGetLastError(nullptr);
        return text ? text : "";
    }
};

TEST_F(ApiAttrFixture, ClientsCannotTypeTheNoValueOrTheCustomEntry) {
    struct Case { const char* text; int result; const char* error; } cases[] = {
        {"NaN", -1, "CAttr::DoCmdSetStr: 'NaN' cannot be set through the API."},
        {"#entry_Custom", -1, "CAttr::DoCmdSetStr: '#ENTRY_CUSTOM' cannot be set through the API."},
        {"nan", 1, ""},  // only the exact no-value text is refused
        {"x", 1, ""},
    };
    for (const Case& c : cases) {
        OrvixSetLastError(nullptr, nullptr);
        EXPECT_EQ(AttrSetStr(attr, c.text, 0, 0, ""), c.result) << c.text;
        EXPECT_EQ(LastError(), c.error) << c.text;
    }
    EXPECT_EQ(attr->GetStr(0), "x");
    EXPECT_EQ(catalog.core.Commands().GetSize(), 2);  // recorded for undo
}

TEST_F(ApiAttrFixture, HandlesAreCheckedAgainstLiveAttributes) {
    int notAnAttribute = 0;
    CAttr* bogus = reinterpret_cast<CAttr*>(&notAnAttribute);
    OrvixSetLastError(nullptr, nullptr);
    EXPECT_EQ(AttrSetStr(bogus, "x", 0, 0, ""), -1);
    EXPECT_EQ(AttrCanUserEdit(nullptr), 0);
    EXPECT_EQ(AttrGetFlatIndex(bogus, 0, 0), 0);
    auto* gone = new CStrAttr(nullptr, "GONE", nullptr);
    EXPECT_EQ(AttrIsRemote(gone), 0);
    delete gone;
    EXPECT_EQ(AttrIsValidValue(gone, "x", 0, 0), 0);
    EXPECT_EQ(LastError(), "") << "the thin entries set no last-error text";
}

TEST_F(ApiAttrFixture, WrappersAnswerTheAttributesQuestions) {
    EXPECT_EQ(AttrCanUserEdit(attr), 1);
    EXPECT_EQ(AttrCanUserEditIndex(attr, 1), 0);
    EXPECT_EQ(AttrCanUserResize(attr), 1);
    EXPECT_EQ(AttrCanUserChangeFn(attr, 0), 0);
    EXPECT_EQ(AttrIsValidValue(attr, "x", 0, 0), 1);
    EXPECT_EQ(AttrIsInterlocked(attr), 0);
    EXPECT_EQ(AttrGetFlatIndex(attr, 0, 0), 0);
    EXPECT_EQ(AttrGetFlatIndex(attr, INT_MAX, INT_MAX), -1);
    EXPECT_EQ(AttrCanUserEdit(testenv::CatalogCore::Attr(slope, "FIXED")), 0);
}

}  // namespace

namespace {

TEST_F(ApiAttrFixture, VisualsAreLinkedUnlessTheUpdateLockIsHeld) {
    catalog.core.SetNotifyCallback([](int code, void*) { return code == NOTIFY_VISUAL_HAS_WINDOW ? 1 : 0; });
    int visual = 0;
    EXPECT_EQ(AttrAddVisual(attr, nullptr), 0);
    catalog.Engine().LockUpdate();
    EXPECT_EQ(AttrAddVisual(attr, &visual), 0);
    catalog.Engine().UnlockUpdate();
    EXPECT_TRUE(attr->Visuals().IsEmpty());
    EXPECT_EQ(AttrAddVisual(attr, &visual), 1);
    EXPECT_EQ(attr->Visuals().GetSize(), 1);
    EXPECT_EQ(AttrRemoveVisual(attr, &visual), 1);
    EXPECT_TRUE(attr->Visuals().IsEmpty());
    EXPECT_EQ(AttrRemoveVisual(nullptr, &visual), 0);
    catalog.core.SetNotifyCallback([](int, void*) { return 0; });
    EXPECT_EQ(AttrAddVisual(attr, &visual), 0) << "not a visual of the interface";
    EXPECT_TRUE(attr->Visuals().IsEmpty());
    EXPECT_EQ(AttrCanFileSave(attr, 0), 0);  // a text parameter holds no files
    EXPECT_EQ(AttrCanFileSave(nullptr, 0), 0);
}

}  // namespace
