// Tests of the attribute catalog and its look-ups.
#include "framework/api/orvix.h"
#include "framework/catalog/attr_catalog.h"

#include "tests/framework/catalog/catalog_fixture.h"

namespace {

using AttrCatalogTest = CatalogTest;

// Each "#RD:" prefix is taken off together with the pointer name after it, again and again:
// "#RD:A:#RD:B:X" becomes "#RD:B:X" and then "X". An INTERNAL part goes too, and any "#RX:" on the
// way ends the search with null.
TEST_F(AttrCatalogTest, RemoteNameStripPrefix) {
    struct Case {
        const char* name;
        // "#RD:A" has a prefix but no name behind it, which gives an empty text and not null;
        // callers have to tell the two apart.
        const char* rest;  // null: no result
    } cases[] = {
        {"#RD:A:#RD:B:X", "X"}, {"#RD:A:INTERNAL:X", "X"}, {"X", "X"},
        {"#RX:A:B", nullptr},   {"#RD:A:#RX:B:X", nullptr},         {"#RD:A", ""},
    };
    for (const Case& c : cases) {
        const char* rest = RemoteNameStripPrefix(c.name);
        if (c.rest)
            EXPECT_STREQ(rest, c.rest) << c.name;
        else
            EXPECT_EQ(rest, nullptr) << c.name;
    }
    EXPECT_EQ(RemoteNameStripPrefix(nullptr), nullptr);
}

// The names reach the same listing whether plain or behind one or two pointers. The index in
// brackets is dropped only for an INTERNAL name, so "SLOPE_STEEP[3]" finds nothing. A failed
// look-up must not report a message.
TEST_F(AttrCatalogTest, FindResolvesRemoteNamesAndInternalIndexesSilently) {
    CListing* steep = AddListing(KIND_FLT, "SLOPE_STEEP");
    CListing* internal = AddListing(KIND_SBR, "MAN_PTR:INTERNAL");
    EXPECT_EQ(AttrCatalog().Find("SLOPE_STEEP"), steep);
    EXPECT_EQ(AttrCatalog().Find("#RD:WORK_SLOPE_PTR:SLOPE_STEEP"), steep);
    EXPECT_EQ(AttrCatalog().Find("#RD:A:#RD:B:SLOPE_STEEP"), steep);
    EXPECT_EQ(AttrCatalog().Find("#RX:A:SLOPE_STEEP"), nullptr);
    EXPECT_EQ(AttrCatalog().Find("MAN_PTR:INTERNAL[3]"), internal);
    EXPECT_EQ(AttrCatalog().Find("SLOPE_STEEP[3]"), nullptr);
    EXPECT_EQ(AttrCatalog().Find("NOT_LISTED"), nullptr);
    EXPECT_TRUE(messages().empty());
}

TEST_F(AttrCatalogTest, RemoteListingsTakeRelationDimensionAndFlags) {
    ObjTypes().AddType(new CObjType("WORKSHEET", "wrk", "", 309, "worksheets", OBJT_ISFILE));
    CObjType* worksheet = ObjTypeFindByName("WORKSHEET");
    CListing* climatePtr = AddListing(KIND_OBR, "CLIMATE_PTR", "SLOPE");
    // Set before the remote is added, because AddRemote takes the flags over from the target
    // listing at that moment.
    climatePtr->flags = ACF_ALLOW_NONE | ACF_COMBO_INIT;
    AddListing(KIND_OBR, "WORK_SLOPE_PTR", "WORKSHEET", "U_NONE", "", "WORK_COMP_COUNT", "1");
    AddListing(KIND_OBR, "ONE_PTR", "WORKSHEET", "U_NONE", "", "3", "1");

    // The remote takes its first dimension from the pointer it goes through: WORK_SLOPE_PTR has
    // WORK_COMP_COUNT, so that becomes d0 here too.
    CRemoteListing* through =
        AttrCatalog().AddRemote("WORK_COMP_CLIMATE_PTR", "", "CLIMATE_PTR", "WORK_SLOPE_PTR", "1", worksheet);
    EXPECT_EQ(through->relation, REMOTE_THROUGH_POINTER);
    EXPECT_EQ(through->pointerName, "WORK_SLOPE_PTR");
    EXPECT_EQ(through->d0, "WORK_COMP_COUNT");
    EXPECT_EQ(through->unit, "");
    EXPECT_EQ(through->kind, KIND_RMT);
    EXPECT_EQ(through->flags, unsigned(ACF_ALLOW_NONE | ACF_COMBO_INIT));
    EXPECT_TRUE(AttrCatalog().comboKeys.Has("WORK_COMP_CLIMATE_PTR"));
    EXPECT_EQ(AttrCatalog().Find("WORK_COMP_CLIMATE_PTR"), through);

    // ONE_PTR has the plain number 3 as its dimension, so there is no root to name; the remote is
    // dimensioned by the pointer itself, and the "2" passed in stays as d1.
    CRemoteListing* numbered = AttrCatalog().AddRemote("ONE_CLIMATE", "", "CLIMATE_PTR", "ONE_PTR", "2", worksheet);
    EXPECT_EQ(numbered->d0, "ONE_PTR");
    EXPECT_EQ(numbered->d1, "2");

    // The count is compared before and after: a remote to the parent adds one listing to the type,
    // while a remote to the object itself adds none.
    int before = worksheet->listingCount;
    CRemoteListing* up = AttrCatalog().AddRemote("MOD_SAND", "", "VERY_FINE_SAND", "#OBJ_PARENT", "1", worksheet);
    EXPECT_EQ(up->relation, REMOTE_PARENT);
    EXPECT_EQ(up->pointerName, "1");
    EXPECT_EQ(up->d0, "1");
    EXPECT_EQ(worksheet->listingCount, before + 1);
    CRemoteListing* self = AttrCatalog().AddRemote("SELF_SAND", "", "VERY_FINE_SAND", "#OBJ_THIS", "1", worksheet);
    EXPECT_EQ(self->relation, REMOTE_THIS);
    EXPECT_EQ(worksheet->listingCount, before + 1);
}

// A float named after a remote with ":IDX" added becomes that remote's index listing, so the
// remote has to be in the catalog first.
TEST_F(AttrCatalogTest, IndexFloatBecomesTheRemoteIndexListing) {
    CRemoteListing* remote = AttrCatalog().AddRemote("SEG_SOIL", "", "SOIL_NAME", "#OBJ_THIS", "1", nullptr);
    CListing* index = AddListing(KIND_FLT, "SEG_SOIL:IDX");
    EXPECT_EQ(remote->indexListing, index);
    AddListing(KIND_FLT, "SEG_OTHER");
    AddListing(KIND_FLT, "SEG_OTHER:IDX");  // not a remote: nothing to attach
    // Two base listings and two ":IDX" ones: an index listing still counts as a listing of its own
    // after it is attached.
    EXPECT_EQ(AttrCatalog().GetCount(), 4);
}

// The calls go back and forth between A, B and a missing name, so a remembered last listing must
// be matched by name each time and not just reused.
TEST_F(AttrCatalogTest, AddChoiceGoesToTheNamedListingOnly) {
    CListing* a = AddListing(KIND_LST, "A");
    CListing* b = AddListing(KIND_LST, "B");
    AttrCatalog().AddChoice("A", "A1");
    AttrCatalog().AddChoice("A", "A2");
    AttrCatalog().AddChoice("B", "B1");
    AttrCatalog().AddChoice("MISSING", "X");
    AttrCatalog().AddChoice("A", "A3");
    EXPECT_EQ(a->GetChoiceCount(), 3);
    EXPECT_EQ(b->GetChoiceCount(), 1);
    AddListing(KIND_LST, "A");  // replaced: the cache must not reach the freed listing
    AttrCatalog().AddChoice("A", "new");
    EXPECT_EQ(AttrCatalog().Find("A")->GetChoice(0), "new");
}

// CMB_KEY belongs to COMBO_OBJ and gets both the key and the flag. A listing of another type and a
// missing name are passed over.
TEST_F(AttrCatalogTest, MarkListedAddsOnlyComboParameters) {
    CListing* combo = AddListing(KIND_STR, "CMB_KEY", "COMBO_OBJ");
    AddListing(KIND_STR, "SLOPE_NAME", "SLOPE");
    AttrCatalog().MarkListed("CMB_KEY");
    AttrCatalog().MarkListed("SLOPE_NAME");
    AttrCatalog().MarkListed("MISSING");
    EXPECT_TRUE(AttrCatalog().comboKeys.Has("CMB_KEY"));
    EXPECT_FALSE(AttrCatalog().comboKeys.Has("SLOPE_NAME"));
    EXPECT_TRUE(combo->flags & ACF_COMBO_INIT);
}

// There are three outcomes: 1 for the text "1" and the two object keywords, -1 for the name of a
// listing, and 0 for any other number or an unknown name.
TEST_F(AttrCatalogTest, CheckDimTexts) {
    AddListing(KIND_FLT, "ROOT");
    struct Case {
        const char* text;
        int result;
    } cases[] = {{"1", 1}, {"#OBJ_THIS", 1}, {"#OBJ_PARENT", 1}, {"2", 0}, {"ROOT", -1}, {"MISSING", 0}};
    for (const Case& c : cases) EXPECT_EQ(AttrCatalog().CheckDim(c.text), c.result) << c.text;
}

// A listing that exists is changed without a message; a missing one is reported once, with its
// name as the parameter.
TEST_F(AttrCatalogTest, ForceUniquePointersReportsAMissingListing) {
    auto* ptr = static_cast<CPtrListing*>(AddListing(KIND_OBR, "OP_PTR"));
    AttrCatalog().ForceUniquePointers("OP_PTR");
    EXPECT_EQ(ptr->IsUniquePointers(), 1);
    EXPECT_TRUE(messages().empty());
    AttrCatalog().ForceUniquePointers("NO_PTR");
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0], "MB_LISTING_SHOULD_EXIST|param|NO_PTR");
}

TEST_F(AttrCatalogTest, ParamBelongsToTypeForPlainAndRemoteNames) {
    AddListing(KIND_FLT, "SLOPE_STEEP", "SLOPE");
    AddListing(KIND_FLT, "GRAVITY", "CONSTANTS");
    auto* ptr = static_cast<CPtrListing*>(AddListing(KIND_OBR, "WORK_SLOPE_PTR", "WORKSHEET"));
    // Ties the pointer to SLOPE, so a name behind it can be looked for among that type's listings.
    ptr->target = "SLOPE";
    CAttr* someAttr = reinterpret_cast<CAttr*>(ptr);  // only tested for null
    struct Case {
        const char* name;
        const char* type;
        CAttr* attr;
        bool belongs;
    } cases[] = {
        {"SLOPE_STEEP", "SLOPE", nullptr, true},
        {"SLOPE_STEEP", "SOIL", nullptr, false},
        {"GRAVITY", "SOIL", someAttr, true},
        {"GRAVITY", "SOIL", nullptr, false},
        {"MISSING", "SLOPE", nullptr, false},
        {"#RD:WORK_SLOPE_PTR:SLOPE_STEEP", "WORKSHEET", nullptr, true},
        {"#RD:WORK_SLOPE_PTR[2]:SLOPE_STEEP", "WORKSHEET", nullptr, true},
        {"#RD:WORK_SLOPE_PTR:SLOPE_STEEP", "SLOPE", nullptr, false},
        {"#RD:WORK_SLOPE_PTR:NOT_THERE", "WORKSHEET", nullptr, false},
        {"#RX:WORK_SLOPE_PTR:SLOPE_STEEP", "WORKSHEET", nullptr, false},
    };
    for (const Case& c : cases) EXPECT_EQ(ParamBelongsToType(c.name, c.type, c.attr), c.belongs) << c.name;
}

TEST_F(AttrCatalogTest, DropKinds) {
    // The position is the attribute kind. Kind 7 gives 2, for example, while kinds 4 and 8 give 0
    // and so have no drop-down.
    const int expected[] = {0, 0, 0, 4, 0, 1, 0, 2, 0, 0, 3, 1, 0, 0};
    for (int kind = 0; kind <= 13; ++kind) EXPECT_EQ(DropKindOfAttrType(kind), expected[kind]) << kind;
}

}  // namespace
