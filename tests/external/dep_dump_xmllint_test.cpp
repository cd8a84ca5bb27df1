// xmllint accepts the function-dependency dump that the developer command writes.
#include <gtest/gtest.h>

#include <string>

#include "framework/catalog/catalog_store.h"
#include "framework/catalog/fn_catalog.h"
#include "framework/catalog/fn_dep_dump.h"
#include "tests/support/test_env.h"

TEST(DepDumpExternal, XmllintAcceptsTheWrittenDump) {
    if (!testenv::HaveTool("xmllint")) GTEST_SKIP() << "xmllint is not installed";
    int version = 0;
    CCatalogTablesStore store(version);
    ASSERT_EQ(DefineModels(store), 1);
    // One term carries Write="1" and the other has no such attribute, so the dump is written from
    // both kinds.
    std::string dump = R"(<Catalog><CalcFns><CalcFn Name="FN_INDEX_FROM_ONE"><Terms>
      <Term Name="OP_SPEED_MIN" Write="1"/><Term Name="PERMEABILITY"/></Terms></CalcFn></CalcFns></Catalog>)";
    ASSERT_EQ(LoadDependencyText(store, dump.data(), dump.size(), "test dump"), 1);
    std::string path = testenv::Root() + "/dependencies.xml";
    ASSERT_TRUE(WriteDependencyDump(path, version));
    std::string text = testenv::ReadFile(path);
    // A dump without terms could still be well-formed, so this checks that the written term and
    // its flag survived loading and writing.
    EXPECT_NE(text.find("<Term Name=\"OP_SPEED_MIN\" Write=\"1\"/>"), std::string::npos);
    testenv::CommandResult lint = testenv::Run("xmllint --noout '" + path + "'");
    EXPECT_EQ(lint.exitCode, 0) << lint.output;
    // The call takes no store, so the tables it clears outlive the local variable and would
    // otherwise remain for later tests in the process.
    CatalogTablesClear();
}
