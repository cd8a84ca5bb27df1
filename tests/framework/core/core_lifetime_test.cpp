// Cores made one after another in one process: each starts as the first did, with the
// catalogs and stores of its own, and leaves nothing behind when it goes.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/api/orvix.h"
#include "framework/catalog/attr_catalog.h"
#include "framework/catalog/fn_catalog.h"
#include "framework/catalog/obj_type.h"
#include "framework/catalog/units.h"
#include "framework/core/file_sys.h"
#include "framework/core/orvix_core.h"
#include "framework/database/db_sys.h"
#include "framework/database/memory_store.h"
#include "tests/support/started_core.h"
#include "tests/support/test_env.h"

namespace {

/// What a started core holds, and whether a record stored by an earlier core is seen.
struct CoreCounts {
    int objTypes = 0;
    int listings = 0;
    int functions = 0;
    int units = 0;
    bool sawEarlierRecord = false;
    bool operator==(const CoreCounts&) const = default;
};

/// Starts a core on the built-in catalogs, counts, stores a record in "memory://lifetime"
/// and closes the core.
CoreCounts StartCountAndClose(int round) {
    CoreCounts counts;
    COrvixCore core;
    EXPECT_EQ(testenv::StartCore(core, testenv::MakeDir("lifetime-" + std::to_string(round))), &core)
        << OrvixGetLastError(nullptr);
    counts.objTypes = core.ObjTypes().GetSize();
    counts.listings = core.AttrCatalog().GetCount();
    counts.functions = core.FnCatalog().GetCount();
    counts.units = core.Units().GetCount();
    // The memory store is there without a test registering it.
    EXPECT_TRUE(core.FileSys().DBOpen("memory://lifetime"));
    if (QuelmDataStore* store = core.FileSys().Store()) {
        std::string data;
        counts.sawEarlierRecord = DbSysFindData(store, "soils\\kept", data);
        EXPECT_NE(DbSysNewNode(store, "soils", "soils\\kept", 0, "<Obj>\n</Obj>\n"), nullptr);
    }
    core.CloseOrvix();
    return counts;
}

TEST(CoreLifetime, TwoCoresStartedAndClosedInTurnSeeTheSameCounts) {
    const CoreCounts first = StartCountAndClose(1);
    const CoreCounts second = StartCountAndClose(2);
    EXPECT_GT(first.objTypes, 0);
    EXPECT_GT(first.listings, 0);
    EXPECT_GT(first.functions, 0);
    EXPECT_EQ(second, first) << "the second core saw " << second.objTypes << " object types, " << second.listings
                             << " listings, " << second.functions << " functions";
    EXPECT_FALSE(second.sawEarlierRecord) << "the first core's memory database outlived it";
}

TEST(CoreLifetime, AClosedCoreLeavesNoCatalogsOrSchemesBehind) {
    {
        COrvixCore core;
        ASSERT_EQ(testenv::StartCore(core, testenv::MakeDir("lifetime-leaves")), &core) << OrvixGetLastError(nullptr);
        ASSERT_GT(AttrCatalog().GetCount(), 0) << "the free look-ups answer the live core's catalogs";
    }
    EXPECT_EQ(OrvixCore(), nullptr);
    EXPECT_EQ(AttrCatalog().GetCount(), 0);
    EXPECT_EQ(FnCatalog().GetCount(), 0);
    EXPECT_EQ(ObjTypes().GetSize(), 0);
    EXPECT_EQ(QuelmCreateDataStore("lifetime", "memory", nullptr), nullptr)
        << "the memory store belongs to a core";
}

}  // namespace
