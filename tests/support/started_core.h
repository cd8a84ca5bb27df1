// Test support: a core started on a fresh data root with the built-in catalogs, or with a
// model catalog from tests/fixtures/catalog in place of the built-in one.
#pragma once
#include <string>

class COrvixCore;

namespace testenv {

/// Runs the core's start-up with "/DirRoot=" the given folder; the core, or null on failure.
COrvixCore* StartCore(COrvixCore& core, const std::string& root);

/// Puts a fixture model catalog in place of the built-in one for its lifetime.
struct TestModelCatalog {
    explicit TestModelCatalog(const char* fixture = "links_model.xml");
    ~TestModelCatalog();
};

}  // namespace testenv
