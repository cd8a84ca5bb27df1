// Tests of the catalog loader: list texts, flag tables, the element kind table.
#include "framework/catalog/catalog_loader.h"
#include "tests/framework/catalog/recording_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "framework/api/orvix.h"
#include "framework/util/model_date.h"

namespace {
// Copies the split items into a std::vector, which gtest can compare and print as a whole.
std::vector<std::string> Split(std::string_view text) {
    CStringArray items;
    SplitCatalogList(text, items);
    std::vector<std::string> out;
    for (int i = 0; i < items.GetSize(); ++i) out.push_back(items[i]);
    return out;
}
}  // namespace

TEST(CatalogList, SplitsQuotedAndBareItems) {
    struct Case { const char* text; std::vector<std::string> items; };
    // Bars, commas and white space separate items, and a run of them yields no empty item. Quotes
    // keep separators inside an item, only the same mark closes them, and an unclosed quote runs
    // to the end of the text. An empty pair of quotes does give one empty item. A bare item ends
    // before a dash or a dot, which then starts the next one, so a-b.c becomes three items.
    const Case cases[] = {
        {"ACF_NO_USER_SIZE | ACF_NO_USER_EDIT", {"ACF_NO_USER_SIZE", "ACF_NO_USER_EDIT"}},
        {"A|B,C  D\n\tE", {"A", "B", "C", "D", "E"}},
        {"\"PERMEABILITY_RAPID\",\n  \"PERMEABILITY_MOD\"", {"PERMEABILITY_RAPID", "PERMEABILITY_MOD"}},
        {"'one, two' \"x|y\"", {"one, two", "x|y"}},
        {"\"open to the end", {"open to the end"}},
        {"'mixed\" marks'", {"mixed\" marks"}},
        {"\"\"", {""}},
        {"a-b.c", {"a", "-b", ".c"}},
        {"", {}},
        {" ,| ", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(Split(c.text), c.items) << c.text;
}

TEST(CatalogList, AppendsToWhatTheArrayHolds) {
    CStringArray items;
    items.Add("first");
    SplitCatalogList("second", items);
    ASSERT_EQ(items.GetSize(), 2);
    EXPECT_EQ(items[1], "second");
}

TEST(CatalogFlags, OrOfKnownNamesCaseMatters) {
    struct Case { const char* text; const CatalogFlagName* table; unsigned flags; };
    // The result is the OR of the values found in the given table; a name that the table lacks
    // adds nothing, and case counts. The same name can therefore matter in one table and not in
    // another: FNF_PROMOTABLE is part of 136 for calculations, yet the interlock row gives 1280,
    // which is 256 + 1024 from the other two names. One name may also carry several bits, as
    // OBJT_INTERNAL does with 26 = 2 + 8 + 16.
    const Case cases[] = {
        {"ACF_NO_USER_SIZE|ACF_NO_USER_EDIT", kParamFlagNames, 3},
        {"acf_no_user_size|acf_no_user_edit", kParamFlagNames, 0},
        {"ACF_ALLOW_NONE, ACF_UNKNOWN ACF_COMBO_INIT", kParamFlagNames, 8 | 1024},
        {"FNF_FORCE_AUTOUPDATE | FNF_PROMOTABLE", kFnFlagNames, 136},
        {"FNF_RUN_OBJ_FN_ON_SAVING", kFnFlagNames, 8192},
        {"FNF_INTERLOCK_NOTHROW | FNF_PROMOTABLE | FNF_INTERLOCK_NO_EXECUTE_ON_RESIZE", kInterlockFlagNames, 1280},
        {"FNF_CONCUR", kInterlockFlagNames, 0},
        {"OBJT_BUILTIN | OBJT_ISFILE", kObjTypeFlagNames, 30},
        {"OBJT_NOSAVE | OBJT_NOCLOSE_LAZY | OBJT_ISFILE", kObjTypeFlagNames, 38},
        {"OBJT_INTERNAL", kObjTypeFlagNames, 26},
        {"OBJT_NONE", kObjTypeFlagNames, 0},
        {"", kObjTypeFlagNames, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(CatalogFlagsFromText(c.text, c.table), c.flags) << c.text;
}

TEST(ElementKinds, TagsAndClassesInKindOrder) {
    // Kinds count from 1, so the tag of a kind sits at index kind - 1. The loop below runs to
    // kElementKindCount, so a new kind also needs its tag added here in the same position.
    const char* tags[] = {"Bit", "Bol", "Dte", "Flt", "Lst", "Pic", "ObR", "Rmt", "Sta", "Str", "SbR", "Ovr", "Int"};
    for (int kind = 1; kind <= kElementKindCount; ++kind) {
        EXPECT_EQ(kElementKinds[kind - 1].kind, kind);
        EXPECT_STREQ(ElementKindTag(kind), tags[kind - 1]);
        EXPECT_EQ(ElementKindFromTag(tags[kind - 1]), kind);
    }
    // Index 12 is kind 13, Int, and index 7 is kind 8, Rmt.
    EXPECT_STREQ(kElementKinds[12].className, "CFloat (Integer)");
    EXPECT_STREQ(kElementKinds[7].className, "CRemoteAttr");
    // Tags match by exact case, and zero means no such kind. RmtUp is no kind of its own: the
    // loader turns it into a parameter of kind 8.
    EXPECT_EQ(ElementKindFromTag("flt"), 0);
    EXPECT_EQ(ElementKindFromTag("RmtUp"), 0);
    EXPECT_EQ(ElementKindFromTag(""), 0);
    // The valid kinds are 1 to 13, and the numbers just outside that range give null.
    EXPECT_EQ(ElementKindTag(0), nullptr);
    EXPECT_EQ(ElementKindTag(14), nullptr);
}

namespace {

// The bodies do nothing of interest; what counts is the four different signatures. Registering
// them makes their names usable as Code in the catalog texts below, and the loader refuses a Code
// whose function is of another kind than the element asks for.
int LoaderCalc(CAttr*, CSubObj*) { return 1; }
int LoaderValidate(CAttr*, const char*, int, int) { return 1; }
void LoaderInterlock(CAttr*, CSubObj*) {}
void LoaderCleanup(CSubObj*) {}
ORVIX_REGISTER_FN(LoaderCalc);
ORVIX_REGISTER_FN(LoaderValidate);
ORVIX_REGISTER_FN(LoaderInterlock);
ORVIX_REGISTER_FN(LoaderCleanup);

// Wraps the body in a complete document, loads it into the recording store and returns 1 on
// success or 0 on failure. The DOCTYPE declares the entity BTN, so that a test can write &BTN; in
// an attribute and expect 305. The Model and Science attributes produce the log line "catalog test
// 20231213".
int Load(RecordingStore& store, const std::string& body) {
    std::string text = "<?xml version=\"1.0\"?>\n<!DOCTYPE Catalog [ <!ENTITY BTN \"305\"> ]>\n"
                       "<Catalog Model=\"test\" Science=\"20231213\">" + body + "</Catalog>";
    CCatalogLoader loader(store);
    return loader.LoadCatalogText(text.data(), text.size(), "test catalog");
}

}  // namespace

TEST(CatalogLoader, ObjectTypesWithAndWithoutFiles) {
    RecordingStore store;
    ASSERT_EQ(Load(store, R"(<Objects>
        <Obj Name="SLOPE" Ext="pro" Bit="res://bit_pro.bmp" Btn="&BTN;" Table="profiles"/>
        <Obj Name="GUI_ACCESS" Ext="x" Btn="9" Flags="OBJT_UNIQUE"/>
        <Sub Name="CELL_OBJ" Flags="OBJT_NONE"/>
        <Obj Name="COEFFICIENTS" Ext="coe" Table="no path coeff" Flags="OBJT_BUILTIN | OBJT_ISFILE"/>
      </Objects>)"), 1);
    EXPECT_TRUE(store.Logged("catalog test 20231213"));
    ASSERT_EQ(store.types.size(), 4u);
    // A type with a table gets a default file made of the table name and "\default", and without a
    // Flags attribute its flags come out as 4, the file bit.
    const CatalogObjType& slope = store.types[0];
    EXPECT_EQ(slope.ext, "pro");
    EXPECT_EQ(slope.bitmap, "res://bit_pro.bmp");
    EXPECT_EQ(slope.button, 305);
    EXPECT_EQ(slope.table, "profiles");
    EXPECT_EQ(slope.defaultFile, "profiles\\default");
    EXPECT_EQ(slope.flags, 4u);
    // Without a Table attribute the type gets the table "no path" and loses its extension and
    // button, although the element gives "x" and 9. Its explicit flags are kept.
    const CatalogObjType& gui = store.types[1];
    EXPECT_EQ(gui.table, "no path");
    EXPECT_EQ(gui.ext, "");
    EXPECT_EQ(gui.button, 0);
    EXPECT_EQ(gui.defaultFile, "");
    EXPECT_EQ(gui.flags, 16u);
    EXPECT_EQ(store.types[2].flags, 0u);
    EXPECT_EQ(store.types[3].flags, 30u);
    // A table that merely starts with "no path" still counts as a real table, so this type has a
    // default file.
    EXPECT_EQ(store.types[3].defaultFile, "no path coeff\\default");
}

TEST(CatalogLoader, ParametersByKind) {
    RecordingStore store;
    ASSERT_EQ(Load(store, R"(<Obj Name="SLOPE">
        <Flt Name="SLOPE_STEEP" Unit="U_PERCENT_SLOPE" Min="0.001" Default="6" Max="100"/>
        <Flt Name="NO_LIMITS" Min="NaN" Default=""/>
        <Int Name="MAN_SIM_DAY_THIS_OP" Fn="FN_X" Min="-1" Default="-1.7" Max="20000000" d0="MAN_MAX_NUM_OPS" d1="MAN_LAYER"/>
        <Bol Name="B_TRUE" Default="true"/><Bol Name="B_ONE" Default="1"/><Bol Name="B_FALSE" Default="FALSE"/>
        <Bol Name="B_EMPTY"/><Bol Name="B_NAN" Default="NaN"/>
        <Dte Name="D_ONE" Unit="U_MMDD" Default="1" Min="" Max="NaN"/>
        <Pic Name="SLOPE_LOGO" Default="154"/>
        <Sta Name="GUI_UNDO" Unit="U_INCH" Fn="FN_X" d0="5" Default="x"/>
        <SbR Name="SUBS" Unit="U_INCH" Default="CELL_OBJ"/>
        <ObR Name="CLIMATE_PTR" Default="#ENTRY_DEFAULT" Obj="CLIMATE"/>
        <Rmt Name="REMOTE" Unit="U_INCH" RemAttr="CLIMATE_PTR" PtrAttr="WORK_PTR" d1="4"/>
        <Sub Name="INNER"><RmtUp Name="MOD_NOMO_VERY_FINE_SAND" RemAttr="VERY_FINE_SAND" PtrAttr="X" d1="3"/></Sub>
        <Lst Name="PERMEABILITY" Default="PERMEABILITY_SLOW_TO_MOD"/>
      </Obj>)"), 1);
    const CatalogParam* steep = store.Param("SLOPE_STEEP");
    ASSERT_NE(steep, nullptr);
    EXPECT_EQ(steep->kind, 4);
    EXPECT_EQ(steep->type, "SLOPE");
    EXPECT_EQ(steep->unit, "U_PERCENT_SLOPE");
    EXPECT_DOUBLE_EQ(steep->minimum, 0.001);
    EXPECT_DOUBLE_EQ(steep->defaultValue, 6);
    EXPECT_EQ(steep->defaultText, "6") << "the shortest text that reads back as the default";
    EXPECT_EQ(steep->d0, "1");
    const CatalogParam* none = store.Param("NO_LIMITS");
    // A missing unit becomes U_NONE. A limit written as NaN (Min) and one left out (Max) both
    // become -1.0e8, and an empty default reads as NaN.
    EXPECT_EQ(none->unit, "U_NONE");
    EXPECT_DOUBLE_EQ(none->minimum, -1.0e8);
    EXPECT_DOUBLE_EQ(none->maximum, -1.0e8);
    EXPECT_EQ(none->defaultText, "NaN");
    const CatalogParam* day = store.Param("MAN_SIM_DAY_THIS_OP");
    // An Int element arrives as kind 4, the kind of Flt, and is told apart by the integral mark
    // alone. Its default is cut towards zero, so -1.7 becomes -1 and not -2.
    EXPECT_EQ(day->kind, 4);
    EXPECT_TRUE(day->integral);
    EXPECT_DOUBLE_EQ(day->defaultValue, -1);
    EXPECT_EQ(day->d0, "MAN_MAX_NUM_OPS");
    EXPECT_EQ(day->d1, "MAN_LAYER");
    EXPECT_EQ(day->fn, "FN_X");
    struct BoolCase { const char* name; const char* text; };
    // Both "true" and "1" give Yes. A missing default and NaN stay apart from No and give NaN.
    for (BoolCase c : {BoolCase{"B_TRUE", "Yes"}, {"B_ONE", "Yes"}, {"B_FALSE", "No"}, {"B_EMPTY", "NaN"}, {"B_NAN", "NaN"}})
        EXPECT_EQ(store.Param(c.name)->defaultText, c.text) << c.name;
    const CatalogParam* date = store.Param("D_ONE");
    // The default of a date is a day number, which is turned into text in the format of the
    // parameter's unit. The expected text is computed with the same unit so that the two must
    // agree.
    EXPECT_EQ(date->defaultText, DateIntToStr(1, "U_MMDD"));
    // An empty limit and a NaN limit both take the same whole-number marker.
    EXPECT_DOUBLE_EQ(date->minimum, -100000000);
    EXPECT_DOUBLE_EQ(date->maximum, -100000000);
    EXPECT_EQ(store.Param("SLOPE_LOGO")->defaultText, "154");
    // A Sta element keeps none of its Unit, Fn, d0 and Default, even though the element above sets
    // them all.
    const CatalogParam* sta = store.Param("GUI_UNDO");
    EXPECT_EQ(sta->unit, "");
    EXPECT_EQ(sta->fn, "");
    EXPECT_EQ(sta->d0, "1");
    EXPECT_EQ(sta->defaultText, "");
    // A sub-object reference drops its unit but keeps its default, which names an object type.
    EXPECT_EQ(store.Param("SUBS")->unit, "");
    EXPECT_EQ(store.Param("SUBS")->defaultText, "CELL_OBJ");
    EXPECT_EQ(store.Param("CLIMATE_PTR")->targetType, "CLIMATE");
    // The loader hands #ENTRY_DEFAULT on as it stands; the listing in the catalog resolves it
    // later through the target type.
    EXPECT_EQ(store.Param("CLIMATE_PTR")->defaultText, "#ENTRY_DEFAULT");
    const CatalogParam* remote = store.Param("REMOTE");
    EXPECT_EQ(remote->kind, 8);
    EXPECT_EQ(remote->unit, "");
    EXPECT_EQ(remote->ptrAttr, "WORK_PTR");
    EXPECT_EQ(remote->d1, "4");
    // RmtUp becomes a remote whose pointer is fixed to the parent object and whose d1 is fixed to
    // 1, whatever PtrAttr ("X") and d1 ("3") say. Its type is the enclosing Sub scope.
    const CatalogParam* up = store.Param("MOD_NOMO_VERY_FINE_SAND");
    EXPECT_EQ(up->kind, 8);
    EXPECT_EQ(up->type, "INNER");
    EXPECT_EQ(up->remAttr, "VERY_FINE_SAND");
    EXPECT_EQ(up->ptrAttr, "#OBJ_PARENT");
    EXPECT_EQ(up->d1, "1");
    // PERMEABILITY follows the closed Sub element, so this proves that the scope went back to
    // SLOPE.
    EXPECT_EQ(store.Param("PERMEABILITY")->type, "SLOPE");
}

TEST(CatalogLoader, ModifiersApplyToWhatPrecedesThem) {
    RecordingStore store;
    ASSERT_EQ(Load(store, R"(<Objects><Obj Name="SOIL" Table="soils"/></Objects>
      <Obj Name="SOIL">
        <Flags>ACF_NO_USER_EDIT</Flags>
        <Lst Name="PERMEABILITY"/>
        <Flags>ACF_NO_USER_SIZE|ACF_NO_USER_EDIT</Flags>
        <Choices Attr="PERMEABILITY">"PERMEABILITY_RAPID",
          'PERMEABILITY_MOD'</Choices>
        <Choices Attr="MISSING">A</Choices>
        <CalcFn Attr="PERMEABILITY" Name="FN_ALT"/>
        <ForceUniquePointers Attr="PERMEABILITY"/>
        <AllowAttr Attr="SLOPE_STEEP"/>
        <StartFn Name="FN_SOIL_OBJ"/>
        <Sub Name="NOT_A_TYPE"><AllowAttr Attr="X"/><StartFn Name="Y"/></Sub>
        <Flags>ACF_NO_NAN</Flags>
      </Obj>
      <Flags>ACF_NO_NAN</Flags>)"), 1);
    // The first Flags has no parameter before it, and the last two follow a closed scope, so those
    // three leave no line; the one after PERMEABILITY gives 3. Choices for MISSING is still
    // logged, because the loader passes the name on and leaves the lookup to the store. AllowAttr
    // and StartFn need a scope that is a declared type: SOIL is one, NOT_A_TYPE is not.
    std::vector<std::string> expected = {
        "catalog test 20231213", "flags PERMEABILITY 3", "choice PERMEABILITY PERMEABILITY_RAPID",
        "choice PERMEABILITY PERMEABILITY_MOD", "choice MISSING A", "calcfn PERMEABILITY FN_ALT",
        "unique PERMEABILITY", "allow SOIL SLOPE_STEEP", "start SOIL FN_SOIL_OBJ",
    };
    // Comparing the whole log catches calls that should not have been made as well as missing or
    // misplaced ones.
    EXPECT_EQ(store.log, expected);
}

TEST(CatalogLoader, FunctionsBindOnlyRegisteredCodesOfTheirKind) {
    RecordingStore store;
    ASSERT_EQ(Load(store, R"(<Objects><Obj Name="CLIMATE" Table="climates"/></Objects>
      <CalcFns><Group Obj="CLIMATE">
        <Fn Name="FN_INDEX" Code="LoaderCalc" Flags="FNF_FORCE_AUTOUPDATE | FNF_PROMOTABLE"/>
      </Group></CalcFns>
      <Obj Name="CLIMATE">
        <ObR Name="CLIMATE_PTR" Obj="CLIMATE"/>
        <InterlockFn Attr="CLIMATE_PTR" Name="FN_IL" Code="LoaderInterlock" Flags="FNF_INTERLOCK_NOTHROW | FNF_PROMOTABLE"/>
        <InterlockFn Attr="MISSING" Name="FN_IL2" Code="LoaderInterlock"/>
        <ValFn Attr="CLIMATE_PTR" Name="VAL" Code="LoaderValidate"/>
        <ValFn Attr="MISSING" Name="VAL2" Code="LoaderValidate"/>
        <CleanupFn Name="ClimateCleanupFn" Code="LoaderCleanup"/>
        <Sub Name="NO_SUCH_TYPE"><CleanupFn Name="C2" Code="LoaderCleanup"/></Sub>
      </Obj>
      <InterlockFns><InterlockFn Name="FN_FREE" Code="NotRegisteredAnywhere"><Param Name="X"/></InterlockFn></InterlockFns>)"),
              1);
    // A function is registered first and bound to its parameter or type next. FN_IL keeps 256
    // alone, since FNF_PROMOTABLE is not an interlock flag. Where the parameter or the type is
    // unknown, as with MISSING and NO_SUCH_TYPE, neither step is taken, but the load goes on.
    // FN_FREE sits in an InterlockFns list, where an unregistered Code is passed over without
    // failing the load.
    std::vector<std::string> expected = {
        "catalog test 20231213",
        "register FN_INDEX LoaderCalc 136",
        "register FN_IL LoaderInterlock 256",
        "interlock CLIMATE_PTR FN_IL",
        "register VAL LoaderValidate 0",
        "validate CLIMATE_PTR VAL",
        "register ClimateCleanupFn LoaderCleanup 0",
        "cleanup CLIMATE ClimateCleanupFn",
    };
    EXPECT_EQ(store.log, expected);
}

TEST(CatalogLoader, InterlockBindsOnlyWhenTheNameIsAnInterlock) {
    RecordingStore store;
    // SHARED_NAME is already taken by a calculation when the interlock asks for it. The load still
    // returns 1, but P must not be bound to a function of the wrong kind.
    ASSERT_EQ(Load(store, R"(<Fn Name="SHARED_NAME" Code="LoaderCalc"/>
      <Obj Name="T"><Flt Name="P"/><InterlockFn Attr="P" Name="SHARED_NAME" Code="LoaderInterlock"/></Obj>)"), 1);
    EXPECT_FALSE(store.Logged("interlock P SHARED_NAME"));
}

TEST(CatalogLoader, FailuresStopTheWalk) {
    struct Case { const char* what; const char* body; };
    // Each body places the valid parameter AFTER behind the faulty element, so its absence shows
    // that the walk stopped there and did not just report a failure at the end. The ValFn row
    // names a missing parameter as well, which shows that its Code is checked even when there is
    // nothing to bind. In the loop rows the first element names a parameter not yet declared,
    // which is allowed; the load fails once a later element closes the circle, as in D_A to R to P
    // and back to D_A.
    const Case cases[] = {
        {"unknown tag", "<Obj Name=\"T\"><Flt Name=\"A\"/><Unknown/><Flt Name=\"AFTER\"/></Obj>"},
        {"Ovr outside e2if", "<Obj Name=\"T\"><Ovr Name=\"O\"/><Flt Name=\"AFTER\"/></Obj>"},
        {"Fn with unregistered Code", "<Fn Name=\"F\" Code=\"NoSuchExport\"/><Obj Name=\"T\"><Flt Name=\"AFTER\"/></Obj>"},
        {"Fn without Code", "<Fn Name=\"F\"/><Obj Name=\"T\"><Flt Name=\"AFTER\"/></Obj>"},
        {"Fn bound to a function of another kind", "<Fn Name=\"F\" Code=\"LoaderCleanup\"/><Obj Name=\"T\"><Flt Name=\"AFTER\"/></Obj>"},
        {"ValFn with unregistered Code", "<Obj Name=\"T\"><ValFn Attr=\"MISSING\" Name=\"V\" Code=\"NoSuchExport\"/><Flt Name=\"AFTER\"/></Obj>"},
        {"InterlockFn without Code", "<InterlockFns><InterlockFn Name=\"I\"/></InterlockFns><Obj Name=\"T\"><Flt Name=\"AFTER\"/></Obj>"},
        {"CleanupFn outside a scope", "<CleanupFn Name=\"C\" Code=\"LoaderCleanup\"/><Obj Name=\"T\"><Flt Name=\"AFTER\"/></Obj>"},
        {"dimensions that name each other", "<Obj Name=\"T\"><Flt Name=\"D_A\" d0=\"D_B\"/><Flt Name=\"D_B\" d0=\"D_A\"/><Flt Name=\"AFTER\"/></Obj>"},
        {"a loop through d1 and a remote's pointer",
         "<Obj Name=\"T\"><Flt Name=\"D_A\" d1=\"R\"/><Rmt Name=\"R\" RemAttr=\"X\" PtrAttr=\"P\"/><ObR Name=\"P\" d0=\"D_A\"/><Flt Name=\"AFTER\"/></Obj>"},
        {"remotes that show each other",
         "<Obj Name=\"T\"><Rmt Name=\"R_A\" RemAttr=\"R_B\" PtrAttr=\"#OBJ_THIS\"/><Rmt Name=\"R_B\" RemAttr=\"R_A\" PtrAttr=\"#OBJ_THIS\"/><Flt Name=\"AFTER\"/></Obj>"},
    };
    for (const Case& c : cases) {
        // A new store for every row keeps parameters of one body from being found in the next.
        RecordingStore store;
        EXPECT_EQ(Load(store, c.body), 0) << c.what;
        EXPECT_EQ(store.Param("AFTER"), nullptr) << c.what;
    }
    // Chains that share names without a loop, and a parameter naming only itself, load.
    RecordingStore store;
    // R2 shows R, R shows B, and B leads to P both directly and through A. Reaching P again by a
    // second path must not be taken for a loop.
    EXPECT_EQ(Load(store, "<Obj Name=\"T\"><ObR Name=\"P\" d0=\"2\"/><Flt Name=\"A\" d0=\"P\" d1=\"P\"/>"
                          "<Flt Name=\"B\" d0=\"A\" d1=\"P\"/><Flt Name=\"SELF\" d0=\"SELF\"/>"
                          "<Rmt Name=\"R\" RemAttr=\"B\" PtrAttr=\"P\"/><Rmt Name=\"R2\" RemAttr=\"R\" PtrAttr=\"P\"/>"
                          "<Flt Name=\"AFTER\"/></Obj>"),
              1);
    EXPECT_NE(store.Param("AFTER"), nullptr);
}

TEST(CatalogLoader, SkipsCommentAndE2ifWithEverythingInside) {
    RecordingStore store;
    // Bogus is an unknown tag and would fail the load if it were visited, so the result 1 proves
    // that the contents of both elements are never looked at.
    ASSERT_EQ(Load(store, R"(<Comment><Flt Name="IN_COMMENT"/><Bogus/></Comment>
      <Obj Name="T"><e2if test="TEST_OVERRIDES"><Ovr Name="O"/><Flt Name="IN_E2IF"/></e2if><Flt Name="AFTER"/></Obj>)"),
              1);
    EXPECT_EQ(store.Param("IN_COMMENT"), nullptr);
    EXPECT_EQ(store.Param("IN_E2IF"), nullptr);
    EXPECT_NE(store.Param("AFTER"), nullptr);
}

TEST(CatalogLoader, TextThatDoesNotParseFails) {
    RecordingStore store;
    CCatalogLoader loader(store);
    // Obj is left open when Catalog closes. The loader is called directly because Load would put
    // its own wrapper around the text.
    std::string text = "<?xml version=\"1.0\"?><Catalog><Obj Name=\"T\"></Catalog>";
    EXPECT_EQ(loader.LoadCatalogText(text.data(), text.size(), "broken"), 0);
    EXPECT_TRUE(store.params.empty());
}

TEST(DefineModels, LoadsSharedThenModelThenLinksAndChecks) {
    RecordingStore store;
    ASSERT_EQ(DefineModels(store), 1);
    std::vector<std::string> order;
    // Keeps just the lines that mark the passes, so the expected order does not depend on the
    // contents of the catalogs.
    for (const std::string& line : store.log)
        if (line.rfind("version", 0) == 0 || line.rfind("catalog", 0) == 0 || line == "link" || line == "check")
            order.push_back(line);
    // Each version is raised right before its catalog is read. Link and check run once, after both
    // catalogs, since they need the complete set of parameters and types.
    std::vector<std::string> expected = {"version 20020221", "catalog shared 20090107", "version 20231213",
                                         "catalog EROVAN2 20231213", "link", "check"};
    EXPECT_EQ(order, expected);
    // Asserted first so that the fixed positions read below exist. Types keep their order of
    // loading, so a type inserted near the front of a catalog shifts these indexes.
    ASSERT_GE(store.types.size(), 11u + 25u + 89u);
    EXPECT_EQ(store.types[0].name, "COEFFICIENTS");
    EXPECT_EQ(store.types[10].name, "GUI_ACCESS");
    EXPECT_EQ(store.types[10].table, "no path");
    EXPECT_EQ(store.types[11].name, "COMBO_OBJ");
    EXPECT_EQ(store.types[11].button, 9017);
    EXPECT_EQ(store.types[11].flags, 38u);
    // Counts the Sta parameters (kind 9) of GUI_ACCESS whose names start with GUI_. The number is
    // exact, so adding or removing such a switch means changing it here.
    int switches = 0;
    for (const CatalogParam& p : store.params)
        if (p.type == "GUI_ACCESS" && p.kind == 9 && p.name.rfind("GUI_", 0) == 0) ++switches;
    EXPECT_EQ(switches, 40);
}
