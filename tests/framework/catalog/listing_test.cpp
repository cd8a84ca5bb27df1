// Tests of listings of every kind.
#include "framework/catalog/listing.h"

#include "framework/catalog/bool_attr.h"
#include "framework/catalog/float_attr.h"
#include "framework/core/orvix_core.h"
#include "framework/core/preferences.h"
#include "framework/core/sub_obj.h"
#include "tests/framework/catalog/catalog_fixture.h"

namespace {

using ListingTest = CatalogTest;

// An integer element gets no kind of its own: ListingMake answers a CFloatListing whose kind reads
// KIND_FLT, so afterwards only IsIntegral() tells it from a plain float. KIND_OVR makes no listing
// at all, so a caller has to expect null.
TEST_F(ListingTest, IntElementMakesAnIntegralFloatListing) {
    CListing* listing = ListingMake(KIND_INT);
    auto* asFloat = dynamic_cast<CFloatListing*>(listing);
    ASSERT_NE(asFloat, nullptr);
    EXPECT_EQ(listing->kind, KIND_FLT);
    EXPECT_TRUE(asFloat->IsIntegral());
    EXPECT_FALSE(dynamic_cast<CFloatListing*>(AddListing(KIND_FLT, "F"))->IsIntegral());
    EXPECT_EQ(ListingMake(KIND_OVR), nullptr);
    // ListingMake alone puts nothing in the catalog, so the test deletes this one itself, unlike
    // the listings that come from AddListing.
    delete listing;
}

TEST_F(ListingTest, ChoicesOutOfRangeAreEmptyAndResizeRepeatsTheLast) {
    CListing* list = AddListing(KIND_LST, "PERMEABILITY");
    list->AddChoice("SLOW");
    list->AddChoice("FAST");
    EXPECT_EQ(list->GetChoice(-1), "");
    EXPECT_EQ(list->GetChoice(2), "");
    EXPECT_EQ(list->GetChoice(1), "FAST");
    // Growing from two choices to four fills the new places with the last one, so index 3 reads
    // "FAST" and not the empty text.
    list->SetChoiceCount(4);
    EXPECT_EQ(list->GetChoiceCount(), 4);
    EXPECT_EQ(list->GetChoice(3), "FAST");
    // A count of 0 is raised to 1. Shrinking cuts from the end, so "SLOW", the first choice, is
    // the one that stays.
    list->SetChoiceCount(0);
    EXPECT_EQ(list->GetChoiceCount(), 1);
    EXPECT_EQ(list->GetChoice(0), "SLOW");
}

TEST_F(ListingTest, DefaultChoiceOnlyWithChoices) {
    CListing* str = AddListing(KIND_STR, "NOTE");
    str->defaultText = "text";
    // The default text is set, but without a choice to pick there is no default choice. It appears
    // once "text" is added as a choice below.
    EXPECT_EQ(str->GetDefaultChoice(), "");
    str->AddChoice("text");
    EXPECT_EQ(str->GetDefaultChoice(), "text");
}

// A search by title answers the choice's name, not the title. Only "SLOW" has a title here, so the
// two listings differ just on the text "SLOW": the list kind also accepts the name, while the
// string kind finds nothing.
TEST_F(ListingTest, FindChoiceMatchesTitlesAndForAListTheNameItself) {
    titles.Session().Store("SLOW", "Slow");
    CListing* list = AddListing(KIND_LST, "PERMEABILITY");
    CListing* str = AddListing(KIND_STR, "LABELS");
    for (CListing* listing : {list, str}) {
        listing->AddChoice("SLOW");
        listing->AddChoice("FAST");
    }
    EXPECT_EQ(list->FindChoice("Slow"), "SLOW");
    EXPECT_EQ(list->FindChoice("SLOW"), "SLOW");
    EXPECT_EQ(list->FindChoice("FAST"), "FAST");  // no title: the name is its title
    EXPECT_EQ(list->FindChoice("Medium"), "");
    EXPECT_EQ(str->FindChoice("SLOW"), "");
    EXPECT_EQ(str->FindChoice("Slow"), "SLOW");
}

TEST_F(ListingTest, DefaultFloatReadsNaNAndConverts) {
    CListing* steep = AddListing(KIND_FLT, "SLOPE_STEEP", "SLOPE", "U_FOOT");
    steep->defaultText = "6";
    EXPECT_DOUBLE_EQ(steep->GetDefaultFloat(), 6.0);
    // The default is kept in the listing's own unit and converted on request: 6 feet times 12 is
    // 72 inches.
    EXPECT_DOUBLE_EQ(steep->GetDefaultFloat("U_INCH"), 72.0);
    // Feet do not convert to kilograms, and the number then comes back unconverted, not as the no
    // value.
    EXPECT_DOUBLE_EQ(steep->GetDefaultFloat("U_KG"), 6.0);
    steep->defaultText = "NaN";
    // The no value has to skip the conversion. Multiplied by 12 it would become -1.2e9, which
    // would no longer compare equal to -1.0e8.
    EXPECT_EQ(steep->GetDefaultFloat("U_INCH"), -1.0e8);
    steep->defaultText = "";
    EXPECT_EQ(steep->GetDefaultFloat("U_INCH"), -1.0e8);
}

// The target type's folder is put before a plain entry name, and the default entry becomes the
// name "default" in that folder. The none and internal entries stay exactly as written, and the
// marker words match in either case. A type that is not registered gives an empty text.
TEST_F(ListingTest, PointerDefaultBecomesAFullName) {
    ObjTypes().AddType(new CObjType("CLIMATE", "cli", "", 306, "climates", OBJT_ISFILE));
    struct Case {
        const char* defaultText;
        const char* target;
        const char* full;
    } cases[] = {
        {"#entry_default", "CLIMATE", "climates\\default"},
        {"#ENTRY_NONE", "CLIMATE", "#ENTRY_NONE"},
        {"#Entry_Internal", "CLIMATE", "#Entry_Internal"},
        {"Iowa", "CLIMATE", "climates\\Iowa"},
        {"#ENTRY_DEFAULT", "NO_SUCH_TYPE", ""},
    };
    for (const Case& c : cases) {
        // Each row gets a new listing, so a name worked out for one row cannot answer for the
        // next.
        auto* ptr = static_cast<CPtrListing*>(ListingMake(KIND_OBR));
        ptr->Init("CLIMATE_PTR", "SLOPE", "U_NONE", "", "1", "1");
        ptr->defaultText = c.defaultText;
        ptr->target = c.target;
        EXPECT_EQ(ptr->GetDefaultText(), c.full) << c.defaultText;
        // A pointer's single choice is its target type, and it answers that even for index 5,
        // where a list would answer the empty text.
        EXPECT_EQ(ptr->GetChoice(5), c.target);
        EXPECT_EQ(ptr->GetChoiceCount(), 1);
        delete ptr;
    }
}

TEST_F(ListingTest, PointerDefaultOfAMissingTypeIsNotCached) {
    auto* ptr = static_cast<CPtrListing*>(AddListing(KIND_OBR, "SOIL_PTR"));
    ptr->defaultText = "#ENTRY_DEFAULT";
    ptr->target = "SOIL";
    // SOIL is not registered yet, so the answer is empty. Were that kept, the second question
    // below, asked after AddType, would still be empty.
    EXPECT_EQ(ptr->GetDefaultText(), "");
    ObjTypes().AddType(new CObjType("SOIL", "soi", "", 301, "soils", OBJT_ISFILE));
    EXPECT_EQ(ptr->GetDefaultText(), "soils\\default");
}

TEST_F(ListingTest, PointerIsUsableOnlyWithAccessToItsTarget) {
    auto* ptr = static_cast<CPtrListing*>(AddListing(KIND_OBR, "SOIL_PTR"));
    ptr->target = "SOIL";
    EXPECT_EQ(ptr->IsPointer(), 0);
    // Access is granted for the object type SOIL alone. The same listing therefore turns from
    // usable to unusable when its target changes to CLIMATE, which shows that the answer is worked
    // out at each question.
    ObjTypeServices().accessLevel = [](const char* name, int kind) {
        return kind == kAccessKindObjType && std::string(name) == "SOIL" ? 1 : 0;
    };
    EXPECT_EQ(ptr->IsPointer(), 1);
    ptr->target = "CLIMATE";
    EXPECT_EQ(ptr->IsPointer(), 0);
    // A sub-object listing counts as a pointer with no target set and no access granted to it.
    EXPECT_EQ(AddListing(KIND_SBR, "SUB")->IsPointer(), 1);
    EXPECT_EQ(ptr->IsUniquePointers(), 0);
    ptr->SetUniquePointers();
    EXPECT_EQ(ptr->IsUniquePointers(), 1);
}

// Choices and title are asked of the target, so with "NOT_LISTED" absent from the catalog they are
// empty, even though the remote holds a choice itself. Only the default text falls back to the
// remote's own.
TEST_F(ListingTest, RemoteWithoutTargetAnswersItsOwnDefaultOnly) {
    CRemoteListing* remote = AttrCatalog().AddRemote("WORK_CLIMATE", "", "NOT_LISTED", "#OBJ_THIS", "1", nullptr);
    remote->defaultText = "own";
    remote->AddChoice("ignored");
    EXPECT_EQ(remote->GetTarget(), nullptr);
    EXPECT_EQ(remote->GetChoiceCount(), 0);
    EXPECT_EQ(remote->GetChoice(0), "");
    EXPECT_EQ(remote->GetDefaultChoice(), "");
    EXPECT_EQ(remote->GetTitle(), "");
    EXPECT_EQ(remote->GetDefaultText(), "own");
}

TEST_F(ListingTest, RemoteAnswersThroughItsTarget) {
    CListing* list = AddListing(KIND_LST, "PERMEABILITY");
    list->AddChoice("SLOW");
    list->defaultText = "SLOW";
    // The title has two lines, and the remote shows just the first. Its own title, stored further
    // down, takes precedence over the target's.
    titles.Session().Store("PERMEABILITY", "Permeability\nsecond line");
    CRemoteListing* remote = AttrCatalog().AddRemote("MOD_PERM", "", "PERMEABILITY", "#OBJ_THIS", "1", nullptr);
    EXPECT_EQ(remote->GetTarget(), list);
    EXPECT_EQ(remote->GetChoiceCount(), 1);
    EXPECT_EQ(remote->GetDefaultChoice(), "SLOW");
    EXPECT_EQ(remote->GetDefaultText(), "SLOW");
    EXPECT_EQ(remote->GetTitle(), "Permeability");
    titles.Session().Store("MOD_PERM", "Modified");
    EXPECT_EQ(remote->GetTitle(), "Modified");
}

TEST_F(ListingTest, FloatTitleLineFollowsTheTemplatesDisplayVariant) {
    CListing* runoff = AddListing(KIND_FLT, "RUNOFF");
    EXPECT_EQ(runoff->GetTitle(), "RUNOFF") << "no core, no template: the interval line";
    titles.Session().Store("RUNOFF", "Runoff\nCumulative runoff");
    EXPECT_EQ(runoff->GetTitle(), "Runoff");
    COrvixCore core;
    core.SetDefaultTemplate();
    CListing* own = AddListing(KIND_FLT, "RUNOFF");
    EXPECT_EQ(own->GetTitle(), "Runoff") << "no preference for the parameter";
    // The variant picks a line of the stored title: 70 the first, 71 the second. The title has no
    // line for 72, so the result is empty and does not fall back to the name or to another line.
    struct Case {
        int variant;
        const char* title;
    } cases[] = {{70, "Runoff"}, {71, "Cumulative runoff"}, {72, ""}};
    for (const Case& c : cases) {
        core.CurrentTemplate()->GetParamPref("RUNOFF")->variant = c.variant;
        EXPECT_EQ(own->GetTitle(), c.title) << c.variant;
    }
    EXPECT_EQ(AddListing(KIND_STR, "RUNOFF_NOTE")->GetTitle(), "RUNOFF_NOTE");
}

TEST_F(ListingTest, AllowInternalAddsTheCompanionSubObjectPointer) {
    titles.Session().Store("MAN_PTR", "Management");
    auto* ptr = static_cast<CPtrListing*>(AddListing(KIND_OBR, "MAN_PTR", "SLOPE", "U_NONE", "", "SEG_COUNT", "1"));
    ptr->target = "MANAGEMENT";
    auto* numbered = static_cast<CPtrListing*>(AddListing(KIND_OBR, "OP_PTR", "SLOPE", "U_NONE", "", "3", "2"));
    numbered->target = "OPERATION";
    AddListing(KIND_STR, "PLAIN");
    // Making a companion adds a listing, which moves the catalog's current one. Afterwards current
    // is the pointer whose flags were set, so it ends at numbered; PLAIN is no pointer, gets no
    // companion and leaves current alone.
    AttrCatalog().current = ptr;
    ptr->SetFlags(ACF_ALLOW_INTERNAL | ACF_ALLOW_NONE);
    numbered->SetFlags(ACF_ALLOW_INTERNAL);
    AttrCatalog().Find("PLAIN")->SetFlags(ACF_ALLOW_INTERNAL);

    CListing* companion = AttrCatalog().Find("MAN_PTR:INTERNAL");
    ASSERT_NE(companion, nullptr);
    EXPECT_EQ(companion->kind, KIND_SBR);
    EXPECT_EQ(companion->defaultText, "MANAGEMENT");
    EXPECT_EQ(companion->GetChoiceCount(), 1);
    EXPECT_EQ(companion->GetChoice(0), "MANAGEMENT");
    // A dimension that names an attribute is taken over as it is. For OP_PTR the first dimension
    // is the number "3", so its companion is sized by the pointer's own name instead and follows
    // the pointer's rows; the second dimension stays "2".
    EXPECT_EQ(companion->d0, "SEG_COUNT");
    EXPECT_EQ(companion->unit, "");
    EXPECT_EQ(companion->GetTitle(), "Management (:INTERNAL)");
    EXPECT_EQ(AttrCatalog().current, numbered);
    EXPECT_EQ(ptr->flags, unsigned(ACF_ALLOW_INTERNAL | ACF_ALLOW_NONE));
    CListing* numberedCompanion = AttrCatalog().Find("OP_PTR:INTERNAL");
    ASSERT_NE(numberedCompanion, nullptr);
    EXPECT_EQ(numberedCompanion->d0, "OP_PTR");
    EXPECT_EQ(numberedCompanion->d1, "2");
    EXPECT_EQ(AttrCatalog().Find("PLAIN:INTERNAL"), nullptr);
}

TEST_F(ListingTest, ComboInitFlagMarksTheNameOnce) {
    CListing* key = AddListing(KIND_STR, "CMB_KEY", "COMBO_OBJ");
    key->SetFlags(ACF_COMBO_INIT);
    EXPECT_TRUE(AttrCatalog().comboKeys.Has("CMB_KEY"));
    AttrCatalog().comboKeys.Remove("CMB_KEY");
    // The flag is already set, so this call marks nothing, and a name once taken off the marks
    // stays off.
    key->SetFlags(ACF_COMBO_INIT);
    EXPECT_FALSE(AttrCatalog().comboKeys.Has("CMB_KEY"));
}

TEST_F(ListingTest, CheckDimsFollowsRootDimensionsAndType) {
    AddListing(KIND_FLT, "SEG_COUNT");
    AddListing(KIND_FLT, "CONST_ROOT", "CONSTANTS");
    // SELF is its own first dimension, so following it never arrives at a root. CheckDims has to
    // answer 0 for it and not go round forever.
    AddListing(KIND_FLT, "SELF", "SLOPE", "U_NONE", "", "SELF", "1");
    // The results fall into three groups: 1 for constants whose dimensions hold, -1 for dimensions
    // accepted on an ordinary object, 0 for refused ones. A plain "5" on SLOPE and an unlisted
    // name are both refused, while a listed root such as SEG_COUNT or an object marker passes.
    struct Case {
        const char* type;
        const char* d0;
        const char* d1;
        int result;
    } cases[] = {
        {"CONSTANTS", "1", "1", 1},        {"SLOPE", "1", "#OBJ_THIS", -1}, {"SLOPE", "SEG_COUNT", "1", -1},
        {"SLOPE", "5", "1", 0},            {"SLOPE", "1", "MISSING", 0},    {"CONSTANTS", "CONST_ROOT", "1", 1},
        {"SLOPE", "SELF", "1", 0},         {"SLOPE", "#OBJ_PARENT", "1", -1},
    };
    for (const Case& c : cases) {
        CListing* listing = AddListing(KIND_FLT, "PROBE", c.type, "U_NONE", "", c.d0, c.d1);
        EXPECT_EQ(listing->CheckDims(), c.result) << c.type << " " << c.d0 << " " << c.d1;
    }
}

TEST_F(ListingTest, ComboKeysStaySortedUniqueAndValid) {
    CListing* combo = AddListing(KIND_FLT, "CMB_RESULT", "COMBO_OBJ");
    for (const char* key : {"CMB_B", "CMB_A", "CMB_C"}) AddListing(KIND_STR, key, "COMBO_OBJ");
    AddListing(KIND_STR, "NOT_COMBO", "SLOPE");
    AddListing(KIND_STR, "CMB_BAD_DIMS", "COMBO_OBJ", "U_NONE", "", "7", "1");
    // Of these nine, four name valid keys and one of them is a repeat, which leaves three. The
    // others are refused for another object type, for being the listing itself, for being a
    // number, for failing dimensions, and for not being listed.
    for (const char* key : {"CMB_C", "CMB_A", "CMB_B", "CMB_A", "NOT_COMBO", "CMB_RESULT", "12", "CMB_BAD_DIMS",
                            "UNLISTED"})
        combo->AddComboKey(key);
    ASSERT_EQ(combo->GetComboKeys().GetSize(), 3);
    EXPECT_EQ(combo->GetComboKeys()[0], "CMB_A");
    EXPECT_EQ(combo->GetComboKeys()[1], "CMB_B");
    EXPECT_EQ(combo->GetComboKeys()[2], "CMB_C");
    CListing* other = AddListing(KIND_FLT, "CMB_OTHER", "COMBO_OBJ");
    other->MergeComboKeys(*combo);
    EXPECT_EQ(other->GetComboKeys().GetSize(), 3);
}

TEST_F(ListingTest, InitRecordsTypeFunctionAndComboFunctionFlag) {
    int dummy = 0;
    // The function is registered with no flags. It gains FNF_COMBO_FN only when a COMBO_OBJ
    // listing names it, so the registration comes before AddListing.
    CFnListing* fn = FnCatalog().Register("FN_COMBO", &dummy, FN_KIND_CALC, 0);
    CListing* listing = AddListing(KIND_FLT, "CMB_X", "COMBO_OBJ", "U_NONE", "FN_COMBO");
    EXPECT_TRUE(fn->flags & FNF_COMBO_FN);
    EXPECT_TRUE(listing->IsComboParam());
    EXPECT_TRUE(listing->HasObjType("COMBO_OBJ"));
    EXPECT_FALSE(listing->HasObjType("SLOPE"));
    EXPECT_EQ(*listing->allowedFns.PLookup("FN_COMBO"), 1u);
    EXPECT_EQ(AttrCatalog().current, listing);
    // Assigning the field replaces all flags without going through SetFlags. Barring user edits
    // leaves resizing allowed.
    listing->flags = ACF_NO_USER_EDIT;
    EXPECT_EQ(listing->CanUserEdit(), 0);
    EXPECT_EQ(listing->CanUserSize(), 1);
}

TEST_F(ListingTest, CreateAttrMakesTheKindsClassWithTheListedDimensions) {
    // The core is declared before the slope, so it is destroyed after it and outlives the object
    // built on it.
    COrvixCore core;
    CSubObj slope(&core, "SLOPE", nullptr, nullptr, 0, OBJC_TOP_LEVEL | OBJC_NO_START_FN);
    CAttr* number = AddListing(KIND_FLT, "A", "SLOPE", "U_NONE", "", "SEG", "2")->CreateAttr("A", &slope);
    auto* floats = dynamic_cast<CFloat*>(number);
    ASSERT_NE(floats, nullptr);
    EXPECT_EQ(floats->GetOwner(), &slope);
    // "SEG" is listed nowhere, yet it arrives unchanged: CreateAttr hands the dimension texts over
    // and does not need them to resolve.
    EXPECT_EQ(floats->Dims().Text(0), "SEG");
    EXPECT_EQ(floats->Dims().Text(1), "2");
    CAttr* bits = AddListing(KIND_BIT, "B", "SLOPE", "U_NONE", "", "SEG", "2")->CreateAttr("B", &slope);
    ASSERT_NE(dynamic_cast<CBitAttr*>(bits), nullptr);
    EXPECT_EQ(bits->Dims().Text(0), "1") << "a bit attribute takes no dimension texts";
    EXPECT_EQ(AddListing(KIND_STR, "C")->CreateAttr("C", nullptr), nullptr) << "no object";
}

}  // namespace
