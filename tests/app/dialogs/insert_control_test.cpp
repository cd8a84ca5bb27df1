// The insert-control chooser without its window: the control types offered for each kind of
// parameter, the parameter list of an object type, and the walk through pointer parameters
// into a remote-name chain.
#include "app/dialogs/insert_control.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/catalog/attr_catalog.h"
#include "framework/catalog/listing.h"
#include "framework/core/listing_view.h"
#include "framework/util/titles.h"
#include "tests/framework/core/file_sys_core.h"

namespace {

// Keeps the order of the offer, so the comparisons below check the order of the control types as
// well as which ones are there.
std::vector<std::string> Labels(const std::vector<OfferedControl>& offered) {
    std::vector<std::string> labels;
    for (const OfferedControl& control : offered) labels.push_back(control.label);
    return labels;
}

TEST(OfferedControls, FollowTheKindTheControlBitsAndTheDimensionCheck) {
    using Labels_ = std::vector<std::string>;
    // Each case owns its listing through a unique_ptr, so a Case can be moved but not copied.
    struct Case {
        const char* what;
        std::unique_ptr<CListing> listing;
        int bits;
        int dimensionCheck;
        Labels_ offered;
    };
    // Filled by push_back because a braced initializer list would have to copy its elements, which
    // the unique_ptr forbids.
    std::vector<Case> cases;
    // The first three rows differ only in the dimension check. With 1 the Boolean is not offered
    // Table, with 0 it is not offered Horizontal, and with -1 nothing is held back and all four
    // labels come.
    cases.push_back({"Boolean, check 1", std::make_unique<CBoolListing>(), 16, 1, {"Horizontal", "Vertical", "Button"}});
    cases.push_back({"Boolean, check 0", std::make_unique<CBoolListing>(), 16, 0, {"Vertical", "Button", "Table"}});
    cases.push_back({"Boolean, check -1", std::make_unique<CBoolListing>(), 16, -1, {"Horizontal", "Vertical", "Button", "Table"}});
    cases.push_back({"Boolean without control bits", std::make_unique<CBoolListing>(), 0, -1, {"None"}});
    cases.push_back({"Picture", std::make_unique<CPictListing>(), 32, -1, {"Picture"}});
    cases.push_back({"Static", std::make_unique<CStaticListing>(), 512, -1, {"Static"}});
    cases.push_back({"Text", std::make_unique<CStrListing>(), 2, -1, {"Memo", "Table"}});
    cases.push_back({"Float, check 1", std::make_unique<CFloatListing>(), 8, 1, {"Horizontal", "Vertical"}});
    // The three Bit rows differ only in the bits of the default view: 4 gives Graphic, 8 gives
    // Horizontal and 64 gives Bitmap. The listing's class alone does not decide the offer.
    cases.push_back({"Bit drawn as a graphic", std::make_unique<CBitListing>(), 4, -1, {"Graphic"}});
    cases.push_back({"Bit in a grid", std::make_unique<CBitListing>(), 8, -1, {"Horizontal"}});
    cases.push_back({"Bit otherwise", std::make_unique<CBitListing>(), 64, -1, {"Bitmap"}});
    cases.push_back({"Sub-object reference", std::make_unique<CSubPtrListing>(), 1024, 0, {"Drill-down", "Table"}});
    for (Case& c : cases) {
        // OfferedControls takes no bits of its own; they reach it through the listing's default
        // view, so the view must be set before the offer is asked for.
        SetListingDefaultView(*c.listing, c.bits, 0, 0, 0);
        EXPECT_EQ(Labels(OfferedControls(*c.listing, c.dimensionCheck)), c.offered) << c.what;
    }
    // Index 4 is the Picture row, so a case inserted before it shifts the index. The loop compares
    // labels only; this checks that the offered control also carries its bit, 32, the same value
    // the view was given.
    const auto picture = OfferedControls(*cases[4].listing, -1);
    ASSERT_EQ(picture.size(), 1u);
    EXPECT_EQ(picture[0].bit, 32);
    // The default views go back to zero while the listings still exist, as the fixture below does
    // for the catalog's entries.
    for (Case& c : cases) SetListingDefaultView(*c.listing, 0, 0, 0, 0);
}

// Three object types in a chain: SLOPE points to SOIL and SOIL to MANAGEMENT, so a walk to
// TEST_DEPTH takes two steps down. TEST_FLAG is the parameter that leads nowhere, and d0="5" gives
// TEST_DEPTH its fixed size.
const char kParams[] = R"(
  <Obj Name="SLOPE">
    <ObR Name="TEST_SOIL_PTR" Obj="SOIL" Default="#ENTRY_NONE"/>
    <Bol Name="TEST_FLAG" Default="FALSE"/>
  </Obj>
  <Obj Name="SOIL">
    <ObR Name="TEST_MAN_PTR" Obj="MANAGEMENT" Default="#ENTRY_NONE"/>
  </Obj>
  <Obj Name="MANAGEMENT">
    <Flt Name="TEST_DEPTH" Unit="U_METER" Min="0" Default="0" Max="10" d0="5"/>
  </Obj>
)";

struct InsertControl : filesystest::FileSysCore {
    InsertControl() : FileSysCore(kParams) {}
    // The base SetUp comes first because this one needs the core's titles and the catalog entries
    // of kParams: the result of Find is dereferenced without a check.
    void SetUp() override {
        FileSysCore::SetUp();
        for (const char* name : {"TEST_SOIL_PTR", "TEST_FLAG", "TEST_MAN_PTR", "TEST_DEPTH"})
            core.Titles().SetTitle(name, (std::string("Title of ") + name).c_str(), TITLE_SESSION);
        // TEST_FLAG is left out on purpose: without control bits it must be offered None, which
        // the test below expects.
        for (const char* name : {"TEST_SOIL_PTR", "TEST_MAN_PTR", "TEST_DEPTH"})
            SetListingDefaultView(*AttrCatalog().Find(name), 8, 0, 0, 0);
    }
    // Resets the views before the base TearDown, while the entries can still be looked up by name.
    void TearDown() override {
        for (const char* name : {"TEST_SOIL_PTR", "TEST_MAN_PTR", "TEST_DEPTH"})
            SetListingDefaultView(*AttrCatalog().Find(name), 0, 0, 0, 0);
        FileSysCore::TearDown();
    }
    // Finds a parameter's line by its name, so the tests do not depend on the order of the list.
    // It gives -1 for a name the list does not hold, which also serves to prove that a parameter
    // is absent.
    static int LineOf(const CInsertControlDlg& dialog, const std::string& name) {
        for (int i = 0; i < dialog.Params().Count(); ++i)
            if (dialog.Params().GetParam(i) == name) return i;
        return -1;
    }
};

TEST_F(InsertControl, DownThroughTwoPointersGivesTheRemoteChainAndUpWalksBack) {
    CInsertControlDlg dialog("SLOPE");
    dialog.Open();
    EXPECT_TRUE(dialog.SelectedName().empty());
    EXPECT_EQ(dialog.ControlBit(), 0);
    // Nothing has been entered yet, so there is no level to return to and the type must stay
    // SLOPE.
    dialog.Up();
    EXPECT_EQ(dialog.CurrentType(), "SLOPE") << "Up at the top does nothing";
    EXPECT_FALSE(dialog.UpEnabled());

    dialog.SelectParam(LineOf(dialog, "TEST_FLAG"));
    EXPECT_EQ(dialog.ClassLabel(), "CBoolean");
    EXPECT_TRUE(Labels(dialog.Offered()) == std::vector<std::string>{"None"}) << "no control bits yet";
    EXPECT_FALSE(dialog.DownEnabled());
    dialog.Down();
    EXPECT_EQ(dialog.CurrentType(), "SLOPE") << "Down into a Boolean does nothing";

    dialog.SelectParam(LineOf(dialog, "TEST_SOIL_PTR"));
    EXPECT_TRUE(dialog.DownEnabled());
    EXPECT_EQ(dialog.ClassLabel(), "CPtrAttr");
    // Down follows the selected pointer to the type named in its Obj attribute: TEST_SOIL_PTR
    // leads to SOIL, and TEST_MAN_PTR then leads to MANAGEMENT. The list is refilled at each step,
    // so the next line must be looked up anew.
    dialog.Down();
    EXPECT_EQ(dialog.CurrentType(), "SOIL");
    dialog.SelectParam(LineOf(dialog, "TEST_MAN_PTR"));
    dialog.Down();
    EXPECT_EQ(dialog.CurrentType(), "MANAGEMENT");
    EXPECT_EQ(dialog.PathLabel(), "TEST_SOIL_PTR->TEST_MAN_PTR->");
    const int depth = LineOf(dialog, "TEST_DEPTH");
    // Must stop the test on -1, since the line is used as an index below and the cast to size_t
    // would turn -1 into a huge number.
    ASSERT_GE(depth, 0);
    EXPECT_EQ(dialog.Params().Lines()[static_cast<size_t>(depth)].text, "Title of TEST_DEPTH [ 5 , 1 ]  (TEST_DEPTH)");
    dialog.SelectParam(depth);
    EXPECT_EQ(dialog.ClassLabel(), "CFloat");
    // The view bits are 8, as in the Float row of the table test, but that row has check 1 and
    // gets Horizontal and Vertical. The size of 5 checks as 0, so Horizontal drops out and Table
    // comes in.
    EXPECT_EQ(Labels(dialog.Offered()), (std::vector<std::string>{"Vertical", "Table"})) << "a fixed size checks as 0";
    EXPECT_EQ(dialog.ControlBit(), 16) << "the first offered type is chosen";
    // The argument is the position in the offered list, not a bit: position 1 is Table, whose bit
    // is 2048.
    dialog.SelectControl(1);
    EXPECT_EQ(dialog.ControlBit(), 2048);
    // Each pointer passed on the way down adds "#RD:", its name and a colon, and the selected
    // parameter ends the chain. Two steps down therefore give two prefixes before TEST_DEPTH.
    EXPECT_EQ(dialog.GetParamList(), "#RD:TEST_SOIL_PTR:#RD:TEST_MAN_PTR:TEST_DEPTH");

    // Two steps up undo the two steps down and lead back to the type the dialog was made with.
    dialog.Up();
    dialog.Up();
    EXPECT_EQ(dialog.CurrentType(), "SLOPE");
    EXPECT_FALSE(dialog.UpEnabled());
    EXPECT_EQ(dialog.GetParamList(), "") << "a refilled list has no selection";
    EXPECT_EQ(LineOf(dialog, "TEST_DEPTH"), -1) << "the list is the slope's again";
}

}  // namespace
