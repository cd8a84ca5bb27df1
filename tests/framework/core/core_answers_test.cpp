// What a started core answers from its catalogs and its database: a listing's allowed
// calculation functions, the parameters an interlock changes, and a read-only database.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/api/orvix.h"
#include "framework/catalog/attr.h"
#include "framework/catalog/fn.h"
#include "framework/catalog/fn_registry.h"
#include "framework/core/engine.h"
#include "framework/core/file_obj.h"
#include "framework/core/file_sys.h"
#include "framework/core/orvix_core.h"
#include "framework/core/sub_obj.h"
#include "framework/database/db_sys.h"
#include "framework/database/memory_store.h"
#include "tests/support/catalog_core.h"
#include "tests/support/test_env.h"

namespace {

using testenv::CatalogCore;

// The functions and interlocks that ran, in order. Tests clear it just before the step they check,
// so earlier runs do not count.
std::vector<std::string> g_ran;

// Used inside the calculation functions. FnRecordInput notes the parameter as an input of the
// running function, which makes that function one of its readers.
double Read(CSubObj* object, const char* name) {
    CAttr* attr = object->GetAttr(name, GA_CREATE);
    FnRecordInput(attr);
    return attr->GetFloat(0, 0, kVariantInterval, "");
}
void Write(CSubObj* object, const char* name, double value) {
    object->GetAttr(name, GA_CREATE)->SetFloat(value, 0, 0, kVariantInterval, "");
}
// The three functions for DEPTH give different results, so the value tells which one ran: with
// BASE 2 this one gives 3, FN_ALT gives 4 and FN_STRAY gives -1.
int FnAnswersOwn(CAttr*, CSubObj* object) {
    g_ran.push_back("FN_OWN");
    Write(object, "DEPTH", Read(object, "BASE") + 1);
    return 1;
}
int FnAnswersAlt(CAttr*, CSubObj* object) {
    g_ran.push_back("FN_ALT");
    Write(object, "DEPTH", Read(object, "BASE") + 2);
    return 1;
}
int FnAnswersStray(CAttr*, CSubObj* object) {
    g_ran.push_back("FN_STRAY");
    // The listing of DEPTH has a minimum of -10, so -1 is within its range and would show up in
    // the value.
    Write(object, "DEPTH", -1);
    return 1;
}
int FnAnswersFromWidth(CAttr*, CSubObj* object) {
    g_ran.push_back("FN_FROM_WIDTH");
    Write(object, "AREA", Read(object, "WIDTH") * 10);
    return 1;
}
// Only notes the call and changes no value. Any function queued afterwards is therefore queued
// because of the shared interlock, not because a number changed.
void InterlockAnswersSize(CAttr* attr, CSubObj*) { g_ran.push_back("IL_SIZE:" + attr->GetName()); }
ORVIX_REGISTER_FN(FnAnswersOwn);
ORVIX_REGISTER_FN(FnAnswersAlt);
ORVIX_REGISTER_FN(FnAnswersStray);
ORVIX_REGISTER_FN(FnAnswersFromWidth);
ORVIX_REGISTER_FN(InterlockAnswersSize);

// DEPTH is calculated by FN_OWN or its alternative FN_ALT; FN_STRAY is registered but allowed
// to no parameter. LENGTH and WIDTH share an interlock; AREA is calculated from WIDTH.
const char kCatalog[] = R"(
  <Obj Name="SLOPE">
    <Flt Name="BASE" Unit="U_NONE" Min="0" Default="1" Max="1000"/>
    <Flt Name="DEPTH" Fn="FN_OWN" Unit="U_NONE" Min="-10" Default="0" Max="1000"/>
    <CalcFn Attr="DEPTH" Name="FN_ALT"/>
    <Flt Name="LENGTH" Unit="U_NONE" Min="0" Default="1" Max="1000"/>
    <Flt Name="WIDTH" Unit="U_NONE" Min="0" Default="1" Max="1000"/>
    <Flt Name="AREA" Fn="FN_FROM_WIDTH" Unit="U_NONE" Min="0" Default="0" Max="100000"/>
    <InterlockFn Attr="LENGTH" Name="IL_SIZE" Code="InterlockAnswersSize"/>
    <InterlockFn Attr="WIDTH" Name="IL_SIZE" Code="InterlockAnswersSize"/>
    <Str Name="NOTE"/>
  </Obj>
  <CalcFns>
    <Fn Name="FN_OWN" Code="FnAnswersOwn"/>
    <Fn Name="FN_ALT" Code="FnAnswersAlt"/>
    <Fn Name="FN_STRAY" Code="FnAnswersStray"/>
    <Fn Name="FN_FROM_WIDTH" Code="FnAnswersFromWidth"/>
  </CalcFns>
)";

struct CoreAnswers : ::testing::Test {
    CatalogCore catalog{kCatalog};
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        g_ran.clear();
    }
    // Unlike Read, this records no input, as tests look at values outside a running function.
    static double Value(CAttr* attr) { return attr->GetFloat(0, 0, kVariantInterval, ""); }
};

TEST_F(CoreAnswers, ObjectXmlNamingAFunctionTheListingDoesNotAllowGetsTheListingsOwn) {
    // The function named in the XML, the one that should be bound instead, and the DEPTH it
    // calculates from a BASE of 2.
    struct Case {
        const char* fn;
        const char* bound;
        double depth;
    } cases[] = {
        {"FN_STRAY", "FN_OWN", 3},  // registered, but not allowed for DEPTH
        {"FN_NOWHERE", "FN_OWN", 3},
        {"FN_ALT", "FN_ALT", 4},  // the listed alternative stays
    };
    for (const Case& c : cases) {
        g_ran.clear();
        CSubObj* slope = catalog.Obj("SLOPE", "profiles\\a");
        const std::string xml = std::string("<Obj><Flt><Name>BASE</Name><Data>2</Data></Flt><Flt><Name>DEPTH</Name><Fn>") +
                                c.fn + "</Fn></Flt></Obj>";
        ASSERT_TRUE(slope->LoadXML(xml, 0x28)) << c.fn;
        CAttr* depth = CatalogCore::Attr(slope, "DEPTH");
        ASSERT_NE(depth, nullptr);
        EXPECT_EQ(depth->GetCalcFnName(), c.bound) << c.fn;
        // The name the parameter reports and the function object it is bound to are checked
        // separately, since both have to follow the fallback.
        ASSERT_NE(depth->GetFn(), nullptr) << c.fn;
        EXPECT_EQ(depth->GetFn()->GetName(), c.bound) << c.fn;
        OrvixEngineRun(&catalog.Engine());
        EXPECT_DOUBLE_EQ(Value(depth), c.depth) << c.fn;
        // The right final value is not enough: the stray function must not have run even once
        // before another result replaced its own.
        EXPECT_EQ(std::count(g_ran.begin(), g_ran.end(), "FN_STRAY"), 0) << c.fn;
    }
}

TEST_F(CoreAnswers, SetCalcFnToAFunctionTheListingDoesNotAllowIsRefused) {
    CSubObj* slope = catalog.Obj("SLOPE", "profiles\\a");
    ASSERT_TRUE(slope->LoadXML("<Obj><Flt><Name>BASE</Name><Data>2</Data></Flt></Obj>", 0x28));
    CAttr* depth = CatalogCore::Attr(slope, "DEPTH");
    ASSERT_NE(depth, nullptr);
    ASSERT_NE(depth->GetFn(), nullptr);
    OrvixEngineRun(&catalog.Engine());
    EXPECT_DOUBLE_EQ(Value(depth), 3);

    g_ran.clear();
    // A refusal answers 0 and leaves the present function bound. It also queues nothing, as the
    // engine run below finds no function to call.
    EXPECT_EQ(depth->SetCalcFn("FN_STRAY"), 0);
    EXPECT_EQ(depth->GetCalcFnName(), "FN_OWN");
    ASSERT_NE(depth->GetFn(), nullptr);
    EXPECT_EQ(depth->GetFn()->GetName(), "FN_OWN");
    OrvixEngineRun(&catalog.Engine());
    EXPECT_TRUE(g_ran.empty());
    EXPECT_DOUBLE_EQ(Value(depth), 3);

    // DEPTH is 4 below without another engine run, so the accepted change calculates the new value
    // within the call itself.
    EXPECT_EQ(depth->SetCalcFn("FN_ALT"), 1);  // an allowed alternative is taken and run
    ASSERT_NE(depth->GetFn(), nullptr);
    EXPECT_EQ(depth->GetFn()->GetName(), "FN_ALT");
    EXPECT_DOUBLE_EQ(Value(depth), 4);
}

TEST_F(CoreAnswers, AnInterlockQueuesTheReadersOfTheOtherParametersItChanges) {
    CSubObj* slope = catalog.Obj("SLOPE", "profiles\\a");
    ASSERT_TRUE(slope->LoadXML("<Obj><Flt><Name>WIDTH</Name><Data>1</Data></Flt></Obj>", 0x28));
    CAttr* length = CatalogCore::Attr(slope, "LENGTH");
    CAttr* area = CatalogCore::Attr(slope, "AREA");
    ASSERT_TRUE(length && area);
    // This run makes FN_FROM_WIDTH read WIDTH and so become its reader; AREA is 1 * 10.
    OrvixEngineRun(&catalog.Engine());
    EXPECT_DOUBLE_EQ(Value(area), 10);
    // The queue must be empty before the edit, so that whatever is in it afterwards was put there
    // by the edit.
    ASSERT_TRUE(catalog.QueuedFns().empty());

    g_ran.clear();
    // The engine is not run after this, since a run would empty the queue that is checked below.
    ASSERT_EQ(length->SetStrFromText("5", 0), 1);
    EXPECT_EQ(g_ran, std::vector<std::string>{"IL_SIZE:LENGTH"});
    // No function reads LENGTH. The queued one reads WIDTH, the other parameter that shares
    // IL_SIZE.
    EXPECT_EQ(catalog.QueuedFns(), std::vector<std::string>{"FN_FROM_WIDTH"}) << "WIDTH's reader, not LENGTH's";
}

TEST_F(CoreAnswers, AReadOnlyDatabaseRefusesEditsExceptOfClones) {
    CFileSys& files = catalog.core.FileSys();
    // The object is stored and opened while the database still accepts writes.
    ASSERT_NE(DbSysNewNode(&catalog.Store(), "profiles", "profiles\\stored", 0, "<Obj>\n</Obj>\n"), nullptr);
    CFileObj* stored = files.FileOpen("profiles\\stored", FO_REUSE, nullptr);
    ASSERT_NE(stored, nullptr);
    CAttr* note = CatalogCore::Attr(stored, "NOTE");
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(AttrCanUserEdit(note), 1);

    catalog.Store().SetReadOnly(true);
    // The parameter was editable a moment ago and the object is still open, so the answer follows
    // the present state of the store, not the state at opening.
    EXPECT_EQ(AttrCanUserEdit(note), 0);
    CFileObj* clone = files.CloneFile(stored, "profiles\\copy", 0);
    ASSERT_NE(clone, nullptr);
    // Marked as a clone explicitly before the check, because that mark is what exempts it from the
    // read-only rule.
    clone->SetClone(true);
    EXPECT_EQ(AttrCanUserEdit(CatalogCore::Attr(clone, "NOTE")), 1) << "a clone stays editable";

    // Editing comes back without opening the object again.
    catalog.Store().SetReadOnly(false);
    EXPECT_EQ(AttrCanUserEdit(note), 1);
}

}  // namespace
