// Tests of the catalog store over the process's catalogs: what each catalog element leaves in
// the listings, functions and object types, the science version and its titles, the link
// and check passes, the dependency dump read into and written from the catalogs, and the
// index functions on a started core.
#include "framework/catalog/catalog_store.h"

#include <algorithm>
#include <limits>
#include <string>

#include "framework/catalog/fn_dep_dump.h"
#include "framework/catalog/str_attr.h"
#include "framework/util/model_date.h"
#include "framework/core/sub_obj.h"
#include "tests/framework/catalog/catalog_fixture.h"
#include "tests/support/catalog_core.h"
#include "tests/support/test_env.h"

namespace {

// The bodies do not matter, but the addresses do: tests compare the pointers bound into the
// catalogs with these functions.
int StoreCalc(CAttr*, CSubObj*) { return 1; }
int StoreValidate(CAttr*, const char*, int, int) { return 1; }
void StoreInterlock(CAttr*, CSubObj*) {}
void StoreCleanup(CSubObj*) {}
ORVIX_REGISTER_FN(StoreCalc);
ORVIX_REGISTER_FN(StoreValidate);
ORVIX_REGISTER_FN(StoreInterlock);
ORVIX_REGISTER_FN(StoreCleanup);

// Each helper builds a short-lived store over the process's catalogs, so several calls in one test
// add to the same tables until TearDown of the base class empties them. The version member
// outlives the stores and carries the science version from one to the next.
class CatalogStoreTest : public CatalogTest {
protected:
    // Returns the loader's result, 1 or 0. The science text becomes the Science attribute, which
    // can raise the version member.
    int Load(const std::string& body, const char* science = "20231213") {
        CCatalogTablesStore store(version);
        CCatalogLoader loader(store);
        std::string text = std::string("<Catalog Model=\"test\" Science=\"") + science + "\">" + body + "</Catalog>";
        return loader.LoadCatalogText(text.data(), text.size(), "test catalog");
    }
    // Kept apart from Load so that a test can read further documents, such as a dependency dump,
    // before the two passes run.
    void LinkAndCheck() {
        CCatalogTablesStore store(version);
        store.LinkCatalog();
        store.CheckCatalog();
    }
    int LoadDump(const std::string& body) {
        CCatalogTablesStore store(version);
        std::string text = "<Catalog>" + body + "</Catalog>";
        return LoadDependencyText(store, text.data(), text.size(), "test dump");
    }
    // A missing name is recorded as a failure, and one shared empty listing is returned so that
    // the caller still gets a valid reference.
    CListing& Listing(const char* name) {
        CListing* listing = AttrCatalog().Find(name);
        EXPECT_NE(listing, nullptr) << name;
        static CStrListing none;
        return listing ? *listing : none;
    }

    int version = 0;
};

// Put in front of most bodies, because scoped modifiers and object references need their types
// declared. SLOPE has no Flags and takes the file bit by default, while SEG states OBJT_NONE and
// has no bits at all.
const char* const kTypes = R"(<Objects>
    <Obj Name="SLOPE" Ext="pro" Bit="res://bit_pro.bmp" Btn="305" Table="profiles"/>
    <Obj Name="GUI_ACCESS" Flags="OBJT_UNIQUE"/>
    <Obj Name="COMBO_OBJ" Ext="cmb" Table="combos" Flags="OBJT_NOSAVE | OBJT_NOCLOSE_LAZY | OBJT_ISFILE"/>
    <Sub Name="SEG" Flags="OBJT_NONE"/>
  </Objects>)";

TEST_F(CatalogStoreTest, ParametersOfEveryKindBecomeListings) {
    ASSERT_EQ(Load(std::string(kTypes) + R"(<Obj Name="SLOPE">
      <Flt Name="SLOPE_STEEP" Unit="U_PERCENT_SLOPE" Min="0.001" Default="6" Max="100"/>
      <Flags>ACF_NO_USER_SIZE|ACF_NO_USER_EDIT</Flags>
      <Int Name="SEG_COUNT" Min="" Default="NaN" Max="20" d0="SLOPE_STEEP"/>
      <Flags>acf_no_user_size</Flags>
      <Dte Name="DAY_ONE" Unit="U_MMDD" Default="1"/>
      <Bol Name="FLAG_OFF" Default="FALSE"/>
      <Bol Name="FLAG_ON" Default="true"/>
      <ObR Name="SLOPE_PTR" Default="#ENTRY_DEFAULT" Obj="SLOPE"/>
      <Rmt Name="REMOTE_STEEP" RemAttr="SLOPE_STEEP" PtrAttr="SLOPE_PTR" d1="3"/>
      <SbR Name="SEG_PTR" Unit="U_METERS" Default="SEG"/>
      <Choices Attr="SEG_PTR">"SEG"</Choices>
      <Sub Name="SEG">
        <RmtUp Name="SEG_STEEP" RemAttr="SLOPE_STEEP" d1="7"/>
        <Flags>ACF_NO_NAN</Flags>
      </Sub>
      <Flags>ACF_NO_NAN</Flags>
      <Sta Name="GUI_UNDO" Unit="U_METERS" Fn="FN_X" d0="5"/>
    </Obj>)"), 1);

    // The casts in this test rest on the element's tag: Flt and Int make a CFloatListing, Dte a
    // CDateListing, ObR a CPtrListing, and Rmt and RmtUp a CRemoteListing.
    auto& steep = static_cast<CFloatListing&>(Listing("SLOPE_STEEP"));
    EXPECT_EQ(steep.unit, "U_PERCENT_SLOPE");
    EXPECT_DOUBLE_EQ(steep.minimum, 0.001);
    EXPECT_DOUBLE_EQ(steep.maximum, 100);
    EXPECT_EQ(steep.defaultText, "6");  // the shortest text that reads back as the default
    EXPECT_EQ(steep.flags, 3u);  // the bar joins two names; a lower-case name adds nothing

    auto& count = static_cast<CFloatListing&>(Listing("SEG_COUNT"));
    EXPECT_TRUE(count.IsIntegral());
    // The integral mark is itself a flag. The lower-case Flags element after SEG_COUNT adds
    // nothing to it.
    EXPECT_EQ(count.flags, unsigned(ACF_INTEGRAL));
    EXPECT_EQ(count.unit, "U_NONE");
    EXPECT_EQ(count.defaultText, "NaN");
    EXPECT_DOUBLE_EQ(count.minimum, -1.0e8);
    EXPECT_EQ(count.d0, "SLOPE_STEEP");
    EXPECT_EQ(count.d1, "1");

    EXPECT_EQ(Listing("DAY_ONE").defaultText, DateIntToStr(1, "U_MMDD"));
    EXPECT_EQ(static_cast<CDateListing&>(Listing("DAY_ONE")).minimum, -100000000);
    EXPECT_EQ(Listing("FLAG_OFF").defaultText, "No");
    EXPECT_EQ(Listing("FLAG_ON").defaultText, "Yes");
    EXPECT_EQ(static_cast<CPtrListing&>(Listing("SLOPE_PTR")).target, "SLOPE");
    // #ENTRY_DEFAULT is resolved here through the target type: SLOPE has the table profiles, which
    // gives its default file.
    EXPECT_EQ(Listing("SLOPE_PTR").GetDefaultText(), "profiles\\default");

    auto& remote = static_cast<CRemoteListing&>(Listing("REMOTE_STEEP"));
    EXPECT_EQ(remote.kind, KIND_RMT);
    EXPECT_EQ(remote.relation, REMOTE_THROUGH_POINTER);
    // A remote through a pointer takes the pointer's name as its d0 and keeps its own d1. The
    // flags of SLOPE_STEEP are already there after the load, without the link pass.
    EXPECT_EQ(remote.d0, "SLOPE_PTR");
    EXPECT_EQ(remote.d1, "3");
    EXPECT_EQ(remote.flags, 3u);  // the remote parameter's flags
    auto& up = static_cast<CRemoteListing&>(Listing("SEG_STEEP"));
    EXPECT_EQ(up.relation, REMOTE_PARENT);
    // For a remote to the parent, the pointer name and both dimensions are 1, and the d1 of 7 in
    // the element is ignored.
    EXPECT_EQ(up.pointerName, "1");
    EXPECT_EQ(up.d0, "1");
    EXPECT_EQ(up.d1, "1");
    EXPECT_EQ(up.objTypes[0], "SEG");
    // The Flags element after SEG_STEEP adds to the 3 taken over from SLOPE_STEEP and does not
    // replace it.
    EXPECT_EQ(up.flags, 3u | ACF_NO_NAN);

    EXPECT_EQ(Listing("SEG_PTR").unit, "");
    EXPECT_EQ(Listing("SEG_PTR").GetChoice(0), "SEG");
    CListing& undo = Listing("GUI_UNDO");
    EXPECT_EQ(undo.kind, KIND_STA);
    EXPECT_EQ(undo.unit, "");
    EXPECT_EQ(undo.fn, "");
    EXPECT_EQ(undo.d0, "1");
    EXPECT_EQ(undo.flags, 0u);  // the Flags after the closed SEG scope had no listing

    // The nine are SLOPE_STEEP, SEG_COUNT, DAY_ONE, FLAG_OFF, FLAG_ON, SLOPE_PTR, REMOTE_STEEP,
    // SEG_PTR and GUI_UNDO. Parameters inside the nested SEG scope count for SEG alone.
    EXPECT_EQ(ObjTypeFindByName("SLOPE")->listingCount, 9);
    EXPECT_EQ(ObjTypeFindByName("SEG")->listingCount, 2);  // a RmtUp counts twice
    // No listing may stay current after the load, or a later Flags element could change a
    // parameter of an earlier document.
    EXPECT_EQ(AttrCatalog().current, nullptr);
}

TEST_F(CatalogStoreTest, ADateLimitBeyondTheDaysAnIntHoldsIsTheIntsEnd) {
    // Both limits lie outside a 32-bit int, which ends near 2.1 billion either way. Converting
    // such a double to int is undefined in C++, so the limit has to be clamped first.
    ASSERT_EQ(Load(std::string(kTypes) + R"(<Obj Name="SLOPE">
      <Dte Name="FAR_DAY" Unit="U_MMDDYY" Min="-20000000000" Default="1" Max="30000000000"/>
    </Obj>)"), 1);
    auto& day = static_cast<CDateListing&>(Listing("FAR_DAY"));
    EXPECT_EQ(day.minimum, std::numeric_limits<int>::min());
    EXPECT_EQ(day.maximum, std::numeric_limits<int>::max());
}

TEST_F(CatalogStoreTest, LoopsOfDimensionsOrRemotesAreRefusedAndLeaveWalksThatEnd) {
    for (const char* input : {"dims_loop.xml", "remote_loop.xml"}) {
        std::string text =
            testenv::ReadFile(testenv::SourceDir() + "/tests/fuzz/corpus/catalog_loader_fuzz/" + input);
        // An empty text could be refused for the wrong reason and let the test pass without having
        // tried a loop.
        ASSERT_FALSE(text.empty()) << input;
        CCatalogTablesStore store(version);
        CCatalogLoader loader(store);
        EXPECT_EQ(loader.LoadCatalogText(text.data(), text.size(), input), 0) << input;
        EXPECT_EQ(AttrCatalog().Find("AFTER"), nullptr) << input;
        // The passes run although the load was refused, because the parameters read before the
        // loop closed are still in the catalog and the passes must come to an end on them.
        store.LinkCatalog();
        store.CheckCatalog();
        AttrCatalog().ForEach([&](const std::string& name, CListing* listing) {
            // CheckDims gives 0 when a dimension fails and -1 when both hold; D_A is the one
            // listing expected to fail.
            EXPECT_EQ(listing->CheckDims(), name == "D_A" ? 0 : -1) << input << " " << name;
            // The results of these two calls are ignored. The point is that they return at all,
            // since each may follow remotes from listing to listing.
            listing->GetTitle();
            listing->GetChoiceCount();
        });
        // TearDown runs once per test, not once per input, so the tables are emptied here before
        // the second file reuses the same names.
        CatalogTablesClear();
    }
}

TEST_F(CatalogStoreTest, ObjectTypesWithAndWithoutFiles) {
    ASSERT_EQ(Load(kTypes), 1);
    ASSERT_EQ(ObjTypes().GetSize(), 4);
    CObjType* slope = ObjTypes()[0];
    EXPECT_EQ(slope->GetName(), "SLOPE");
    EXPECT_EQ(slope->GetExt(), "pro");
    EXPECT_EQ(slope->GetButton(), 305u);
    // This type has no Flags attribute, so the file bit is the default.
    EXPECT_EQ(slope->GetFlags(), unsigned(OBJT_ISFILE));
    EXPECT_EQ(slope->GetBitmap(1), "res://bit_pro.bmp");
    // The order index is not the position in the array: SLOPE is at position 0 of four and has
    // index 3.
    EXPECT_EQ(slope->GetOrderIndex(), 3);
    CObjType* gui = ObjTypeFindByName("GUI_ACCESS");
    EXPECT_EQ(gui->GetTable(), "no path");
    EXPECT_EQ(gui->GetFlags(), unsigned(OBJT_UNIQUE));
    EXPECT_EQ(gui->GetExt(), "");
    // The answer is a number and not a plain yes or no; the three flags of COMBO_OBJ give 2.
    EXPECT_EQ(ObjTypeIsNoSave("COMBO_OBJ"), 2);
    EXPECT_EQ(ObjTypeFindByName("SEG")->GetFlags(), 0u);
}

TEST_F(CatalogStoreTest, FunctionsAndModifiersBindIntoTheCatalogs) {
    ASSERT_EQ(Load(std::string(kTypes) + R"(
      <CalcFns><Fn Name="FN_STEEP" Code="StoreCalc" Flags="FNF_FORCE_AUTOUPDATE | FNF_PROMOTABLE"/></CalcFns>
      <Obj Name="SLOPE">
        <Flt Name="STEEP" Fn="FN_STEEP"/>
        <CalcFn Attr="STEEP" Name="FN_OTHER"/>
        <CalcFn Attr="MISSING" Name="FN_OTHER"/>
        <ObR Name="SLOPE_PTR" Obj="SLOPE"/>
        <InterlockFn Attr="SLOPE_PTR" Name="FN_IL" Code="StoreInterlock" Flags="FNF_INTERLOCK_NOTHROW | FNF_PROMOTABLE"/>
        <ValFn Attr="STEEP" Name="VALIDATE_STEEP" Code="StoreValidate"/>
        <ValFn Attr="MISSING" Name="VALIDATE_MISSING" Code="StoreValidate"/>
        <ForceUniquePointers Attr="SLOPE_PTR"/>
        <CleanupFn Name="SlopeCleanupFn" Code="StoreCleanup"/>
        <StartFn Name="FN_SLOPE_OBJ"/>
        <AllowAttr Attr="SEG_ONLY"/>
      </Obj>
      <InterlockFns><InterlockFn Name="FN_FREE" Code="NotRegistered"><Param Name="STEEP"/></InterlockFn></InterlockFns>)"),
              1);
    CFnListing* steep = FnCatalog().Find("FN_STEEP", 1);
    ASSERT_NE(steep, nullptr);
    EXPECT_EQ(steep->GetKind(), FN_KIND_CALC);
    EXPECT_EQ(steep->flags, unsigned(FNF_FORCE_AUTOUPDATE | FNF_PROMOTABLE));
    EXPECT_EQ(steep->GetFunction(), reinterpret_cast<void*>(&StoreCalc));

    CListing& steepListing = Listing("STEEP");
    // The value tells where a function came from: 1 for the one named by the parameter's Fn
    // attribute, 0 for one added by a CalcFn element. FN_OTHER is never registered and is accepted
    // all the same.
    EXPECT_EQ(*steepListing.allowedFns.PLookup("FN_STEEP"), 1u);
    EXPECT_EQ(*steepListing.allowedFns.PLookup("FN_OTHER"), 0u);
    // The listing keeps both the name and the address of its validate function. VALIDATE_MISSING
    // is not even registered, because its parameter has no listing.
    EXPECT_EQ(steepListing.validateName, "VALIDATE_STEEP");
    EXPECT_EQ(steepListing.validateFn, &StoreValidate);
    EXPECT_EQ(FnCatalog().Find("VALIDATE_STEEP", 1)->GetKind(), FN_KIND_VALIDATE);
    EXPECT_EQ(FnCatalog().Find("VALIDATE_MISSING", 1), nullptr);

    CListing& pointer = Listing("SLOPE_PTR");
    EXPECT_EQ(pointer.interlockName, "FN_IL");
    EXPECT_EQ(pointer.interlockFn, &StoreInterlock);
    EXPECT_EQ(pointer.IsUniquePointers(), 1);
    CFnListing* interlock = FnCatalog().Find("FN_IL", 1);
    // FNF_PROMOTABLE is dropped since it is not among the interlock flags.
    EXPECT_EQ(interlock->flags, unsigned(FNF_INTERLOCK_NOTHROW));
    // Binding an interlock also records a dependency on the parameter it is bound to.
    EXPECT_EQ(interlock->GetDep("SLOPE_PTR"), 3u);
    EXPECT_EQ(FnCatalog().Find("FN_FREE", 1), nullptr);

    CObjType* slope = ObjTypeFindByName("SLOPE");
    EXPECT_EQ(slope->startFn, "FN_SLOPE_OBJ");
    ASSERT_NE(slope->cleanupFns.PLookup("SlopeCleanupFn"), nullptr);
    EXPECT_EQ(*slope->cleanupFns.PLookup("SlopeCleanupFn"), &StoreCleanup);
    EXPECT_EQ(FnCatalog().Find("SlopeCleanupFn", 1)->GetKind(), FN_KIND_CLEANUP);
    EXPECT_NE(slope->allowedParams.PLookup("SEG_ONLY"), nullptr);

    // One message comes from the CalcFn element and one from the ValFn element that name MISSING.
    // Allowing SEG_ONLY, which has no listing either, gives no message during the load.
    std::vector<std::string> expected = {"MB_LISTING_SHOULD_EXIST|param|MISSING",
                                         "MB_LISTING_SHOULD_EXIST|param|MISSING"};
    EXPECT_EQ(messages(), expected);
}

TEST_F(CatalogStoreTest, ComboParameterMarksItsRegisteredFunction) {
    // The order of the three parts is what is tested. The function is marked while its COMBO_OBJ
    // parameter is being added, so it has to be registered by then, and registering it later does
    // not make up for that.
    ASSERT_EQ(Load(std::string(kTypes) + R"(<CalcFns><Fn Name="FN_CMB" Code="StoreCalc"/></CalcFns>
      <Obj Name="COMBO_OBJ"><Flt Name="CMB_OUT" Fn="FN_CMB"/><Flt Name="CMB_LATER" Fn="FN_LATER"/></Obj>
      <CalcFns><Fn Name="FN_LATER" Code="StoreCalc"/></CalcFns>)"), 1);
    EXPECT_TRUE(FnCatalog().Find("FN_CMB", 1)->flags & FNF_COMBO_FN);
    EXPECT_FALSE(FnCatalog().Find("FN_LATER", 1)->flags & FNF_COMBO_FN);  // registered after its parameter
}

TEST_F(CatalogStoreTest, ScienceVersionRisesAndNamesItsModels) {
    ASSERT_EQ(Load("", "20090107"), 1);
    EXPECT_EQ(version, 20090107);
    // The title under the key with the model's name is set by loading a catalog; the key without a
    // model is set by RaiseScienceVersion below.
    EXPECT_STREQ(titles.Lookup("#SCIENCEVERSION:test", TITLE_SESSION | TITLE_WHOLE_TEXT | TITLE_NO_REPORT), "20090107");
    ASSERT_EQ(Load("", "20020101"), 1);
    EXPECT_EQ(version, 20090107);  // the larger stays

    // A new store over the same member goes on from 20090107, so the next call counts as a rise,
    // while 20020221 further down changes neither the version nor its title.
    CCatalogTablesStore store(version);
    store.RaiseScienceVersion(20231213);
    EXPECT_EQ(version, 20231213);
    EXPECT_STREQ(titles.Lookup("#SCIENCEVERSION", TITLE_SESSION | TITLE_NO_REPORT), "20231213");
    store.RaiseScienceVersion(20020221);
    EXPECT_EQ(version, 20231213);
    EXPECT_STREQ(titles.Lookup("#SCIENCEVERSION", TITLE_SESSION | TITLE_NO_REPORT), "20231213");
}

TEST_F(CatalogStoreTest, LinkPassJoinsAllowedParentAndTermFunctions) {
    ASSERT_EQ(Load(std::string(kTypes) + R"(<CalcFns><Fn Name="FN_SEG" Code="StoreCalc"/></CalcFns>
      <Obj Name="SLOPE">
        <Flt Name="STEEP"/>
        <SbR Name="SEG_PTR" Default="SEG"/><Choices Attr="SEG_PTR">"SEG", "NO_SUCH_TYPE"</Choices>
      </Obj>
      <Obj Name="COMBO_OBJ"><AllowAttr Attr="SEG_PTR"/><AllowAttr Attr="NOT_LISTED"/></Obj>
      <Obj Name="SEG"><AllowAttr Attr="STEEP"/><Flt Name="SEG_LEN" Fn="FN_SEG"/></Obj>)"), 1);
    // FN_SEG calculates SEG_LEN, reads STEEP and writes SEG_PTR. The dump has to be in before the
    // link pass, which builds the termFns of the parameters from it.
    ASSERT_EQ(LoadDump(R"(<CalcFns><CalcFn Name="FN_SEG"><Affecteds><Affected Name="SEG_LEN"/></Affecteds>
      <Terms><Term Name="STEEP"/><Term Name="SEG_PTR" Write="1"/></Terms></CalcFn></CalcFns>)"), 1);
    LinkAndCheck();

    // The declaring type comes first, and the type that allows the parameter is added behind it by
    // the link pass.
    EXPECT_EQ(Listing("SEG_PTR").objTypes.GetSize(), 2);
    EXPECT_EQ(Listing("SEG_PTR").objTypes[1], "COMBO_OBJ");
    EXPECT_EQ(Listing("STEEP").objTypes[1], "SEG");
    CObjType* seg = ObjTypeFindByName("SEG");
    // SEG_PTR offers SEG among its choices, so the types that hold SEG_PTR become parents of SEG:
    // SLOPE declares it and COMBO_OBJ allows it. The choice NO_SUCH_TYPE is passed over.
    ASSERT_EQ(seg->parentTypes.GetSize(), 2);
    EXPECT_EQ(seg->parentTypes[0], "SLOPE");
    EXPECT_EQ(seg->parentTypes[1], "COMBO_OBJ");
    // Read and written terms both lead back to the function. SEG_LEN is affected but not a term,
    // so its table stays empty.
    EXPECT_NE(Listing("STEEP").termFns.PLookup("FN_SEG"), nullptr);
    EXPECT_NE(Listing("SEG_PTR").termFns.PLookup("FN_SEG"), nullptr);
    EXPECT_EQ(Listing("SEG_LEN").termFns.GetCount(), 0);
    // Neither the allowed name NOT_LISTED nor the choice NO_SUCH_TYPE may cause a message.
    EXPECT_TRUE(messages().empty());
}

TEST_F(CatalogStoreTest, CheckPassReportsUnregisteredSharedFunctionsAndUniqueTypeDefaults) {
    ASSERT_EQ(Load(std::string(kTypes) + R"(<Obj Name="SLOPE">
        <Flt Name="SHARED_CALC" Fn="FN_NOT_REGISTERED"/>
        <Flt Name="OWN_CALC" Fn="FN_ALSO_NOT_REGISTERED"/>
        <Str Name="GUI_ACCESS" Default="gui\default"/>
      </Obj>
      <Obj Name="SEG"><AllowAttr Attr="SHARED_CALC"/></Obj>)"), 1);
    LinkAndCheck();
    // FN_NOT_REGISTERED is reported because SHARED_CALC belongs to two types, SLOPE and SEG.
    // OWN_CALC has an unregistered function too, but it belongs to SLOPE alone and stays
    // unreported. The second message is for a parameter that bears the name of a unique type and
    // has a default.
    std::vector<std::string> expected = {"ERR_FN_NOT_FOUND|FN_NOT_REGISTERED|",
                                         "MB_UNIQUE_OBJT_WITH_DEF_FILE|GUI_ACCESS|"};
    // Sorted in place so that the order in which the check visits listings does not matter; the
    // expected texts above must be in sorted order as well.
    std::sort(messages().begin(), messages().end());
    EXPECT_EQ(messages(), expected);
}

TEST_F(CatalogStoreTest, DumpBitsAndCombinationKeys) {
    ASSERT_EQ(Load(std::string(kTypes) + R"(<CalcFns><Fn Name="FN_CMB" Code="StoreCalc"/></CalcFns>
      <Obj Name="COMBO_OBJ">
        <Str Name="KEY_A"/><Str Name="KEY_B"/><Str Name="KEY_CALC" Fn="FN_CMB"/>
        <Flt Name="CMB_OUT" Fn="FN_CMB"/><Flt Name="CMB_IN"/>
      </Obj>)"), 1);
    // The dump names an unlisted term, an unregistered function and an unlisted key. They are
    // skipped, and the load still returns 1.
    ASSERT_EQ(LoadDump(R"(<CalcFns><CalcFn Name="FN_CMB">
        <Terms><Term Name="CMB_OUT" Write="1"/><Term Name="CMB_IN"/><Term Name="NOT_LISTED"/></Terms>
        <Affecteds><Affected Name="CMB_OUT"/></Affecteds></CalcFn>
        <CalcFn Name="FN_NOT_REGISTERED"><Terms><Term Name="CMB_IN"/></Terms></CalcFn></CalcFns>
      <ComboInitSet><ComboInit Name="KEY_A"/><ComboInit Name="KEY_CALC"/><ComboInit Name="NOT_LISTED"/></ComboInitSet>
      <ComboAttrInit><ComboAttr Name="CMB_IN"><AttrInit Name="KEY_A"/><AttrInit Name="KEY_B"/></ComboAttr></ComboAttrInit>)"),
              1);
    CFnListing* fn = FnCatalog().Find("FN_CMB", 1);
    // The numbers are sums of bits: a term that is read gives 5 = 4 + 1, and an affected parameter
    // gives 11 = 8 + 2 + 1, whether or not it is also a written term.
    EXPECT_EQ(fn->GetDep("CMB_OUT"), 11u);  // a written term that is also affected
    EXPECT_EQ(fn->GetDep("CMB_IN"), 5u);
    EXPECT_EQ(fn->GetDep("NOT_LISTED"), 0u);
    EXPECT_NE(AttrCatalog().comboKeys.PLookup("KEY_A"), nullptr);
    EXPECT_EQ(AttrCatalog().comboKeys.PLookup("KEY_CALC"), nullptr);  // calculated: not a key
    EXPECT_TRUE(Listing("KEY_A").flags & ACF_COMBO_INIT);
    // CMB_IN asks for KEY_A and KEY_B, but only names that are in the ComboInitSet are taken as
    // its keys.
    const CStringArray& keys = Listing("CMB_IN").GetComboKeys();
    ASSERT_EQ(keys.GetSize(), 1);  // KEY_B is not in the key set
    EXPECT_EQ(keys[0], "KEY_A");
}

TEST_F(CatalogStoreTest, WrittenDumpReadsBackIntoFreshCatalogs) {
    // The same text is loaded twice, because a dump holds names and dependencies but neither
    // parameters nor function addresses. Those must be in the catalogs before a dump is read.
    const std::string catalog = std::string(kTypes) + R"(<CalcFns><Fn Name="FN_CMB" Code="StoreCalc"/></CalcFns>
      <Obj Name="COMBO_OBJ">
        <Str Name="KEY_A"/><Flt Name="CMB_OUT" Fn="FN_CMB"/><Flt Name="CMB_IN"/><Flt Name="CMB_RW"/>
        <InterlockFn Attr="CMB_IN" Name="FN_IL" Code="StoreInterlock"/>
        <ValFn Attr="CMB_IN" Name="VALIDATE_IN" Code="StoreValidate"/>
        <CleanupFn Name="ComboCleanup" Code="StoreCleanup"/>
      </Obj>)";
    const char* dump = R"(<CalcFns><CalcFn Name="FN_CMB"><Affecteds><Affected Name="CMB_OUT"/></Affecteds>
        <Terms><Term Name="CMB_IN"/><Term Name="CMB_RW" Write="1"/></Terms></CalcFn></CalcFns>
      <ComboInitSet><ComboInit Name="KEY_A"/></ComboInitSet>
      <ComboAttrInit><ComboAttr Name="CMB_IN"><AttrInit Name="KEY_A"/></ComboAttr></ComboAttrInit>)";
    ASSERT_EQ(Load(catalog), 1);
    ASSERT_EQ(LoadDump(dump), 1);
    std::string written = DependencyDumpText(version);
    EXPECT_NE(written.find("<!DOCTYPE Catalog SYSTEM \"catalog-dependencies.dtd\">"), std::string::npos);
    EXPECT_NE(written.find("<ValidateFn Name=\"VALIDATE_IN\"/>"), std::string::npos);
    EXPECT_NE(written.find("<CleanupFn Name=\"ComboCleanup\"/>"), std::string::npos);
    EXPECT_NE(written.find("<Param Name=\"CMB_IN\"/>"), std::string::npos);

    // Empties the tables so that the terms and keys checked below can come only from the written
    // text.
    CatalogTablesClear();
    ASSERT_EQ(Load(catalog), 1);
    CCatalogTablesStore store(version);
    ASSERT_EQ(LoadDependencyText(store, written.data(), written.size(), "written dump"), 1);
    CFnListing* fn = FnCatalog().Find("FN_CMB", 1);
    EXPECT_EQ(fn->GetDep("CMB_OUT"), 11u);
    EXPECT_EQ(fn->GetDep("CMB_IN"), 5u);
    // A term that is written but not affected gives 7, the 5 of a read term plus the bit 2.
    EXPECT_EQ(fn->GetDep("CMB_RW"), 7u);
    // Loading the catalog already records this dependency, and reading the dump must leave it at
    // 3.
    EXPECT_EQ(FnCatalog().Find("FN_IL", 1)->GetDep("CMB_IN"), 3u);
    EXPECT_TRUE(Listing("KEY_A").flags & ACF_COMBO_INIT);
    ASSERT_EQ(Listing("CMB_IN").GetComboKeys().GetSize(), 1);
    // A second dump from the reloaded catalogs must equal the first from the root element on. Both
    // texts are cut at the offset found in the first one, which requires their prologs to be
    // equally long.
    EXPECT_EQ(DependencyDumpText(version).substr(written.find("<Catalog>")), written.substr(written.find("<Catalog>")));

}

TEST(CatalogStoreIndexFns, IndexFunctionsCountFromOneOrZero) {
    // Values are stored only into an attribute with a listing.
    testenv::CatalogCore catalog(R"(<Obj Name="SLOPE"><Str Name="INDEXES" d0="52"/></Obj>)");
    ASSERT_TRUE(catalog.Started());
    CSubObj* slope = catalog.Obj("SLOPE");
    CStrAttr& attr = *new CStrAttr(&catalog.core, "INDEXES", slope, "52", "1");  // the object owns it
    // Checked before the elements are read, since index 51 needs all 52 of them.
    ASSERT_EQ(attr.GetSize(), 52);
    EXPECT_EQ(FnIndexFromOne(&attr), 1);
    EXPECT_EQ(attr.GetStr(0), "1");
    // Values are the index plus one, so index 48 holds "49"; the samples cover the start, the
    // inside and the end of the array.
    EXPECT_EQ(attr.GetStr(48), "49");
    EXPECT_EQ(attr.GetStr(51), "52");
    EXPECT_EQ(FnIndexFromZero(&attr), 1);
    EXPECT_EQ(attr.GetStr(0), "0");
    EXPECT_EQ(attr.GetStr(51), "51");
    // A null attribute is answered with 0, where a completed run gives 1.
    EXPECT_EQ(FnIndexFromOne(nullptr), 0);
    // Both functions must also be found by name as calculations, since that is how a Code
    // attribute in a catalog reaches them.
    EXPECT_EQ(LookupExport("FnIndexFromOne", FN_KIND_CALC)->calc, &FnIndexFromOne);
    EXPECT_EQ(LookupExport("FnIndexFromZero", FN_KIND_CALC)->calc, &FnIndexFromZero);
}

}  // namespace
