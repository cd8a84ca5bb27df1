// Dimensions: sizes of fixed and rooted texts, flat and current indexes, and inserting and
// removing rows of a root with the attributes it dimensions.
#include <gtest/gtest.h>

#include "framework/catalog/attr.h"
#include "framework/catalog/str_attr.h"
#include "framework/core/sub_obj.h"
#include "tests/support/fake_catalog.h"

namespace {

using testenv::FakeCatalog;
using testenv::MessageCapture;

struct DimsFixture : ::testing::Test {
    FakeCatalog catalog;
    MessageCapture messages;
    CSubObj* slope = nullptr;
    void SetUp() override { slope = new CSubObj(nullptr, "SLOPE", nullptr, nullptr, 0, OBJC_TOP_LEVEL); }
    void TearDown() override {
        catalog.commands.Clear();
        delete slope;
    }
    /// A root of rows and an attribute dimensioned by it, both bound.
    CAttr* Root(const char* name, const char* rows) {
        catalog.Listing(name, "SLOPE").dim0 = rows;
        return slope->GetAttr(name, GA_CREATE | GA_BOUND);
    }
    CStrAttr* Dimensioned(const char* name, const char* root) {
        catalog.Listing(name, "SLOPE").dim0 = root;
        return static_cast<CStrAttr*>(slope->GetAttr(name, GA_CREATE | GA_BOUND));
    }
};

TEST_F(DimsFixture, SizesOfDimensionTexts) {
    struct Case { const char* text; int size; } cases[] = {{"", 0}, {"12abc", 12}, {"3", 3}, {"0", 0}};
    for (const Case& c : cases) {
        CDimensions dims;
        dims.SetText(0, c.text);
        EXPECT_EQ(dims.GetSize(0), c.size) << c.text;
        EXPECT_EQ(dims.GetSize(2), 0);
    }
    CDimensions fresh;
    EXPECT_EQ(fresh.GetCount(), 2);
    EXPECT_EQ(fresh.GetRootName(0), "");
    fresh.SetText(1, "SOIL_LAYER");
    EXPECT_EQ(fresh.GetRootName(1), "SOIL_LAYER");
    EXPECT_EQ(fresh.GetSize(1), 0);  // a root that cannot be found
}

TEST_F(DimsFixture, DimensionTextsAndFlatIndexes) {
    CStrAttr attr(nullptr, "GRID", nullptr, "4", "3");
    EXPECT_EQ(attr.GetSize(), 12);
    ASSERT_TRUE(attr.SetCurIndex(2, 0, 0));
    ASSERT_TRUE(attr.SetCurIndex(1, 1, 0));
    EXPECT_EQ(attr.FlatIndex(-1, -1), 2 + 1 * 4);
    EXPECT_EQ(attr.FlatIndex(static_cast<int>(0x80000000u), 0), 2);
    EXPECT_EQ(attr.FlatIndex(3, 0), 3);
    EXPECT_EQ(attr.FlatIndex(1, 2), 9);
    EXPECT_EQ(attr.FlatIndex(INT_MAX, INT_MAX), -1);  // beyond an int: refused, no overflow
    EXPECT_EQ(attr.FlatIndex(INT_MAX - 4, 1), INT_MAX);
    EXPECT_FALSE(attr.SetCurIndex(4, 0, 0));  // equal to the size
    EXPECT_FALSE(attr.SetCurIndex(-1, 0, 0));
    EXPECT_FALSE(attr.SetCurIndex(0, 2, 0));
    attr.SetDimsText("5,SOIL_LAYER");
    EXPECT_EQ(attr.Dims().Text(0), "5");
    EXPECT_EQ(attr.Dims().Text(1), "SOIL_LAYER");
    attr.SetDimsText("7");
    EXPECT_EQ(attr.Dims().Text(0), "7");
    EXPECT_EQ(attr.Dims().Text(1), "SOIL_LAYER");
    attr.SetDimsText(nullptr);
    EXPECT_EQ(attr.Dims().Text(0), "7");
}

TEST_F(DimsFixture, SetSizeOfAFixedDimensionPullsTheCurrentIndexIn) {
    CStrAttr attr(nullptr, "ROWS", nullptr, "8", "1");
    ASSERT_TRUE(attr.SetCurIndex(5, 0, 0));
    EXPECT_TRUE(attr.Dims().SetSize(0, 2));
    EXPECT_EQ(attr.Dims().Text(0), "2");
    EXPECT_EQ(attr.GetCurIndex(0), 1);
    EXPECT_FALSE(attr.Dims().SetSize(0, -1));
    attr.Dims().SetText(0, "MISSING_ROOT");
    EXPECT_FALSE(attr.Dims().SetSize(0, 3));
    EXPECT_EQ(MessageCapture::Keys(), std::vector<std::string>{"ERR_ATTR_NO_ROOT_DIM"});
}

TEST_F(DimsFixture, ARootedDimensionFollowsItsRoot) {
    CAttr* layer = Root("LAYER", "3");
    CStrAttr* name = Dimensioned("NAME", "LAYER");
    EXPECT_EQ(name->GetCount(), 3);
    EXPECT_EQ(layer->DimensionedAttrs().GetSize(), 1);
    EXPECT_TRUE(name->SetCurIndex(2, 0, 0));
    EXPECT_EQ(layer->GetCurIndex(0), 2);  // moves the root's index
    EXPECT_TRUE(layer->IsDimension());
    EXPECT_FALSE(name->IsDimension());

    name->Texts()[1] = "kept";
    EXPECT_EQ(layer->Remove(0, 0), 1);
    EXPECT_EQ(layer->GetCount(), 2);
    EXPECT_EQ(name->GetCount(), 2);
    EXPECT_EQ(name->GetStr(0), "kept");
    EXPECT_EQ(layer->Insert(2, 0), 1);
    EXPECT_EQ(name->GetCount(), 3);
    EXPECT_EQ(layer->GetCurIndex(0), 2);
    EXPECT_EQ(catalog.commands.GetSize(), 0);  // without flag 1 nothing is recorded

    layer->ResetSize();
    EXPECT_EQ(layer->GetCount(), 1);
    EXPECT_EQ(name->GetCount(), 1);
}

TEST_F(DimsFixture, DimensionsNamingTheirOwnAttributeOrEachOtherMakeNoLoopOfRoots) {
    // Named after itself (as some catalog parameters are): sized by its own values.
    CStrAttr* breaks = Dimensioned("FLOW_PATH_BREAK", "FLOW_PATH_BREAK");
    ASSERT_NE(breaks, nullptr);
    EXPECT_TRUE(breaks->IsBound());
    EXPECT_EQ(breaks->Dims().Root(0), nullptr);
    EXPECT_EQ(breaks->Dims().GetSize(0), 0);
    EXPECT_EQ(breaks->GetSize(), breaks->GetCount());

    // Two naming each other: the one bound second roots on the other, which keeps no root.
    catalog.Listing("LOOP_A", "SLOPE").dim0 = "LOOP_B";
    catalog.Listing("LOOP_B", "SLOPE").dim0 = "LOOP_A";
    CAttr* a = slope->GetAttr("LOOP_A", GA_CREATE | GA_BOUND);
    ASSERT_NE(a, nullptr);
    CAttr* b = slope->GetAttr("LOOP_B", GA_BOUND);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->Dims().Root(0), nullptr);
    EXPECT_EQ(b->Dims().Root(0), a);
    EXPECT_EQ(a->GetSize(), a->GetCount());
    EXPECT_EQ(b->GetSize(), a->GetSize());
    EXPECT_TRUE(a->DimensionedAttrs().GetSize() == 1 && a->DimensionedAttrs()[0] == b);
    EXPECT_EQ(b->DimensionedAttrs().GetSize(), 0);
}

TEST_F(DimsFixture, RemovingTheOnlyRowTakesTheSizeToZero) {
    CAttr* layer = Root("LAYER", "1");
    EXPECT_EQ(layer->Remove(0, 0), 1);
    EXPECT_EQ(layer->Dims().Text(0), "0");
    EXPECT_EQ(layer->GetCount(), 1);  // the text array keeps its last value
}

TEST_F(DimsFixture, AnAttributeThatIsNotARootRefusesToResize) {
    CStrAttr grid(nullptr, "GRID", nullptr, "2", "3");
    EXPECT_EQ(grid.Insert(0, 0), -1);
    EXPECT_EQ(catalog.lastError, "CAttr::Insert: cannot resize non-dimension parameter 'GRID'.");
    EXPECT_EQ(MessageCapture::Keys(), std::vector<std::string>{"ERR_ATTR_NOT_ROOT_DIM"});
    EXPECT_EQ(grid.Remove(0, 4), -1);  // flag 4: no message
    EXPECT_EQ(catalog.lastError, "CAttr::Remove: cannot resize non-dimension parameter 'GRID'.");
    EXPECT_EQ(MessageCapture::asked.size(), 1u);
    EXPECT_EQ(grid.GetSize(), 6);
}

TEST_F(DimsFixture, ResizesQueueTheReadersAndTheOwnFunction) {
    catalog.Fn("FN_READ");
    CAttr* layer = Root("LAYER", "2");
    catalog.Listing("SUM", "SLOPE").fn = "FN_READ";
    slope->GetAttr("SUM", GA_CREATE | GA_BOUND)->GetFn()->AddInput(layer);
    catalog.tasks.clear();
    layer->SetDimSize(4);
    EXPECT_EQ(layer->GetCount(), 4);
    EXPECT_EQ(catalog.TaskNames(), std::vector<std::string>{"FN_READ"});
    catalog.fns["FN_READ"].flags = FNF_NORUN_RESIZE_TERM;
    catalog.tasks.clear();
    layer->SetDimSize(5);
    EXPECT_TRUE(catalog.tasks.empty());
    layer->SetDimSize(5);  // the same size: nothing
    layer->SetDimSize(0);  // not a size
    EXPECT_EQ(layer->GetCount(), 5);
}

TEST_F(DimsFixture, InsertingIntoManLayerAsksAboutTheStripSystemFirst) {
    CAttr* manLayer = Root("MAN_LAYER", "2");
    catalog.Listing("USE_SLOPE_BARRIER_MAN_SET", "SLOPE");
    catalog.Listing("STRIP_BARRIER_SYSTEM_PTR", "SLOPE").defaultText = "strips\\one";
    for (int answer : {7, 6}) {
        MessageCapture::answers = {answer};
        MessageCapture::asked.clear();
        int result = UserCmdResizeDim(manLayer, "", 1, false);
        EXPECT_EQ(MessageCapture::Keys(), std::vector<std::string>{"MB_DESTROYING_STRIP_SYSTEM"});
        EXPECT_EQ(MessageCapture::asked[0].type, 4u);
        EXPECT_EQ(result, answer == 6 ? 1 : 0);
        EXPECT_EQ(manLayer->GetCount(), answer == 6 ? 3 : 2);
        EXPECT_EQ(catalog.commands.GetSize(), answer == 6 ? 1 : 0);
    }
    slope->FindAttr("STRIP_BARRIER_SYSTEM_PTR")->SetStr("#entry_none", 0, 0, 70, "");
    MessageCapture::asked.clear();
    EXPECT_EQ(UserCmdResizeDim(manLayer, "", 0, true), 1);
    EXPECT_TRUE(MessageCapture::asked.empty());
    EXPECT_EQ(manLayer->GetCount(), 2);
}

TEST_F(DimsFixture, UserResizeRunsTheInterlocksOfTheRootAndItsDimensionedAttributes) {
    CAttr* layer = Root("LAYER", "2");
    catalog.listings["LAYER"].interlock = true;
    catalog.listings["LAYER"].interlockFn = "IL_LAYER";
    catalog.Fn("IL_LAYER", 0, FN_KIND_INTERLOCK);
    Dimensioned("A", "LAYER");
    Dimensioned("B", "LAYER");
    Dimensioned("C", "LAYER");
    for (auto [name, fn] : {std::pair{"A", "IL_A"}, std::pair{"B", "IL_LAYER"}, std::pair{"C", "IL_C"}}) {
        catalog.listings[name].interlock = true;
        catalog.listings[name].interlockFn = fn;
    }
    catalog.Fn("IL_A", 0, FN_KIND_INTERLOCK);
    catalog.Fn("IL_C", FNF_INTERLOCK_NO_EXECUTE_ON_RESIZE, FN_KIND_INTERLOCK);
    EXPECT_EQ(UserCmdResizeDim(layer, "", 1, false), 1);
    EXPECT_EQ(catalog.interlocks, (std::vector<std::string>{"IL_LAYER:LAYER", "IL_A:A"}));
    EXPECT_EQ(catalog.lastEditName, "LAYER");
    EXPECT_EQ(catalog.lastEditIndex, 1);
}

}  // namespace

namespace {

/// A command that counts its runs and answers as told.
class PasteCommand : public CCommand {
public:
    explicit PasteCommand(int* deleted) : m_deleted(deleted) {}
    ~PasteCommand() override { ++*m_deleted; }
    const char* GetName() override { return "CmdPaste"; }
    const char* GetTitle() override { return "Paste"; }
    bool Undo() override { return true; }
    bool Do() override { return true; }
    bool RefersTo(CEntity*) override { return false; }
    void WriteXml(std::string&) override {}
    bool CheckUndo() override { return true; }
    bool CheckDo() override { return true; }

private:
    int* m_deleted;
};

TEST(UserCmdPaste, RunsThroughTheCommandListUnlessTheEngineHasWork) {
    FakeCatalog catalog;
    int deleted = 0;
    EXPECT_EQ(UserCmdPaste(nullptr), 0);
    catalog.engineBusy = true;
    EXPECT_EQ(UserCmdPaste(new PasteCommand(&deleted)), -1);
    EXPECT_EQ(deleted, 1);
    catalog.engineBusy = false;
    catalog.LockUpdate();
    EXPECT_EQ(UserCmdPaste(new PasteCommand(&deleted)), -1);
    EXPECT_EQ(deleted, 2);
    catalog.UnlockUpdate();
    EXPECT_EQ(UserCmdPaste(new PasteCommand(&deleted)), 1);
    EXPECT_EQ(catalog.commands.GetSize(), 1);
    EXPECT_EQ(deleted, 2);
    catalog.commands.Clear();
}

}  // namespace
