// Tests of the dependency-dump reader: the bits of each element, the current function and
// combination parameter, and a dump that does not parse.
#include "framework/catalog/fn_dep_dump.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "framework/catalog/catalog_loader.h"
#include "framework/util/resources.h"

namespace {

/// Records dependency calls; knows a fixed set of listings.
class DumpStore : public CCatalogStore {
public:
    // One line for each recorded call, so a single comparison checks both the content and the
    // order of the calls.
    std::vector<std::string> log;
    // KEY_2 and NOT_LISTED are left out on purpose: the combination test uses both to show which
    // names need a listing.
    std::set<std::string> listings = {"COMBO_A", "KEY_1"};

    // The overrides that build a catalog do nothing, so a call to one of them leaves no trace in
    // the log.
    void BeginCatalog(const std::string&, const std::string&) override {}
    void RaiseScienceVersion(int) override {}
    void LinkCatalog() override {}
    void CheckCatalog() override {}
    void AddObjType(const CatalogObjType&) override {}
    bool HasObjType(const std::string&) const override { return false; }
    void AddListing(const CatalogParam&) override {}
    bool HasListing(const std::string& name) const override { return listings.count(name) > 0; }
    bool AddCurrentListingFlags(unsigned) override { return false; }
    void ClearCurrentListing() override {}
    void AddChoice(const std::string&, const std::string&) override {}
    void AddAllowedCalcFn(const std::string&, const std::string&) override {}
    void SetUniquePointers(const std::string&) override {}
    void AllowParam(const std::string&, const std::string&) override {}
    void SetStartFn(const std::string&, const std::string&) override {}
    int RegisterFn(const std::string&, const FnExport&, unsigned) override { return 0; }
    void AddCleanupFn(const std::string&, const std::string&, CleanupFnPtr) override {}
    void SetInterlock(const std::string&, const std::string&, InterlockFnPtr) override {}
    void SetValidation(const std::string&, const std::string&, ValidateFnPtr) override {}
    // The bits are logged in decimal, so a plain term shows as 5.
    void AddDependency(const std::string& fn, const std::string& param, unsigned bits) override {
        log.push_back(fn + " " + param + " " + std::to_string(bits));
    }
    void DumpComboInit(const std::string& param) override { log.push_back("init " + param); }
    void DumpComboKey(const std::string& param, const std::string& key) override {
        log.push_back("key " + param + " " + key);
    }
};

// Returns the reader's own result: 1 when the text parsed and 0 when it did not.
int Load(DumpStore& store, const std::string& text) {
    return LoadDependencyText(store, text.data(), text.size(), "test dump");
}

}  // namespace

TEST(FnDepDump, RecordsBitsUnderTheCurrentFunction) {
    DumpStore store;
    // The dump mixes valid entries with ones to be passed over: parameters before and after a
    // function, an Affected without a name, and a Count of 9 above two elements. None of these
    // makes the load fail.
    ASSERT_EQ(Load(store, R"(<?xml version="1.0"?>
<!DOCTYPE Catalog SYSTEM "catalog-dependencies.dtd">
<!-- model 20231213 -->
<Catalog>
  <Affected Name="OUTSIDE_ANY_FUNCTION"/>
  <CalcFns>
    <CalcFn Name="FN_A">
      <Affecteds Count="9"><Affected Name="OUT"/><Affected/></Affecteds>
      <Terms Count="2"><Term Name="IN"/><Term Name="BOTH" Write=""/></Terms>
    </CalcFn>
    <Term Name="AFTER_THE_FUNCTION"/>
  </CalcFns>
  <InterlockFns><InterlockFn Name="FN_IL"><Params Count="1"><Param Name="P"/></Params></InterlockFn></InterlockFns>
  <ValidateFns><ValidateFn Name="VAL"/></ValidateFns>
  <CleanupFns><CleanupFn Name="ClimateCleanupFn"/></CleanupFns>
  <Obj Name="SLOPE"><Fn Name="FN_B"><Term Name="X"/></Fn></Obj>
</Catalog>)"), 1);
    // The element decides the bits: Affected gives 11, Term 5, Param 3, and a Term with a Write
    // attribute 7, even when its value is empty. OUTSIDE_ANY_FUNCTION and AFTER_THE_FUNCTION are
    // absent because no function is open where they stand. VAL and ClimateCleanupFn name no
    // parameter, so they log nothing.
    std::vector<std::string> expected = {"FN_A OUT 11", "FN_A IN 5", "FN_A BOTH 7", "FN_IL P 3", "FN_B X 5"};
    EXPECT_EQ(store.log, expected);
}

TEST(FnDepDump, ComboKeysOnlyUnderAListedComboParameter) {
    DumpStore store;
    ASSERT_EQ(Load(store, R"(<Catalog>
  <ComboInitSet Count="2"><ComboInit Name="KEY_1"/><ComboInit Name="KEY_2"/></ComboInitSet>
  <ComboAttrInit>
    <ComboAttr Name="COMBO_A" Count="2"><AttrInit Name="KEY_1"/><AttrInit Name="KEY_2"/></ComboAttr>
    <ComboAttr Name="NOT_LISTED"><AttrInit Name="KEY_1"/></ComboAttr>
    <AttrInit Name="KEY_1"/>
  </ComboAttrInit>
</Catalog>)"), 1);
    // KEY_2 has no listing but is still recorded, both as an init and as a key, so only the
    // enclosing ComboAttr is checked. NOT_LISTED loses its key for that reason, and the last
    // AttrInit is dropped because COMBO_A no longer applies once its element has closed.
    std::vector<std::string> expected = {"init KEY_1", "init KEY_2", "key COMBO_A KEY_1", "key COMBO_A KEY_2"};
    EXPECT_EQ(store.log, expected);
}

TEST(FnDepDump, TextThatDoesNotParseRecordsNothing) {
    DumpStore store;
    // The CalcFn element is never closed. The term X is complete before the error, yet it must not
    // reach the store: a bad dump is refused as a whole and leaves no partial dependencies.
    EXPECT_EQ(Load(store, "<Catalog><CalcFns><CalcFn Name=\"F\"><Term Name=\"X\"/></CalcFns>"), 0);
    EXPECT_TRUE(store.log.empty());
}

TEST(FnDepDump, BuiltInDumpParsesAndStartsEmpty) {
    ResourceBytes dump = ResourceFind("catalog", "catalog.dependencies.xml");
    // Checked first because the load below reads through this pointer.
    ASSERT_NE(dump.data, nullptr);
    DumpStore store;
    EXPECT_EQ(LoadDependencyText(store, reinterpret_cast<const char*>(dump.data), dump.size, "dump"), 1);
    // The built-in dump is well formed but holds no entries that the store would log.
    EXPECT_TRUE(store.log.empty());
}
