// The loader's second pass over remote listings: a remote parameter in one catalog fragment
// may name a pointer, a target and an index listing that another fragment declares, before
// or after it, and ends up the same either way.
#include <gtest/gtest.h>

#include <string>

#include "framework/api/orvix.h"
#include "framework/catalog/attr_catalog.h"
#include "framework/catalog/catalog_flags.h"
#include "framework/catalog/catalog_loader.h"
#include "framework/catalog/listing.h"
#include "framework/core/orvix_core.h"
#include "tests/support/started_core.h"
#include "tests/support/test_env.h"

namespace {

/// The fragment that shows a management's name on the slope through a pointer.
const char* const kRemoteFragment = R"(
  <Obj Name="SLOPE">
    <Rmt Name="PASS_MAN_NAME" RemAttr="PASS_NAME" PtrAttr="PASS_MAN_PTR"/>
  </Obj>)";

/// The fragment that declares the pointer (dimensioned by a row count), the name it shows
/// (not editable) and the remote's index listing.
const char* const kPointerFragment = R"(
  <Obj Name="SLOPE">
    <Flt Name="PASS_ROWS" Default="2"/>
    <ObR Name="PASS_MAN_PTR" Obj="MANAGEMENT" d0="PASS_ROWS"/>
    <Flt Name="PASS_MAN_NAME:IDX" Default="0"/>
  </Obj>
  <Obj Name="MANAGEMENT">
    <Str Name="PASS_NAME"/>
    <Flags>ACF_NO_USER_EDIT</Flags>
  </Obj>)";

/// What the remote listing took from the other fragment.
struct RemoteSeen {
    std::string d0;
    bool notEditable = false;
    bool hasIndex = false;
};

RemoteSeen LoadInOrder(const std::string& first, const std::string& second, const char* root) {
    CatalogSourceTexts().model = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
                                 "<Catalog Model=\"EROVAN2\" Science=\"20231213\">" +
                                 first + second + "\n</Catalog>\n";
    COrvixCore core;
    EXPECT_EQ(testenv::StartCore(core, testenv::MakeDir(root)), &core) << OrvixGetLastError(nullptr);
    CatalogSourceTexts().Reset();
    RemoteSeen seen;
    auto* remote = dynamic_cast<CRemoteListing*>(core.AttrCatalog().Find("PASS_MAN_NAME"));
    EXPECT_NE(remote, nullptr);
    if (!remote) return seen;
    seen.d0 = remote->d0;
    seen.notEditable = (remote->flags & ACF_NO_USER_EDIT) != 0;
    seen.hasIndex = remote->indexListing && remote->indexListing->name == "PASS_MAN_NAME:IDX";
    return seen;
}

TEST(RemotePass, ARemoteGetsItsPointerTargetAndIndexWhicheverFragmentComesFirst) {
    const struct {
        const char* order;
        const char* first;
        const char* second;
    } orders[] = {
        {"pointer first", kPointerFragment, kRemoteFragment},
        {"remote first", kRemoteFragment, kPointerFragment},
    };
    int round = 0;
    for (const auto& order : orders) {
        SCOPED_TRACE(order.order);
        RemoteSeen seen = LoadInOrder(order.first, order.second, ("remote-pass-" + std::to_string(++round)).c_str());
        EXPECT_EQ(seen.d0, "PASS_ROWS") << "dimensioned as its pointer is";
        EXPECT_TRUE(seen.notEditable) << "the flags of the parameter it shows";
        EXPECT_TRUE(seen.hasIndex);
    }
}

}  // namespace
