// Test support: starting a core for tests and swapping in a fixture model catalog.
#include "tests/support/started_core.h"

#include <vector>

#include "framework/catalog/catalog_loader.h"
#include "framework/core/orvix_core.h"
#include "tests/support/test_env.h"

namespace testenv {

COrvixCore* StartCore(COrvixCore& core, const std::string& root) {
    std::vector<std::string> words = {"prog", "/DirRoot=" + root};
    std::vector<const char*> argv;
    for (const std::string& w : words) argv.push_back(w.c_str());
    return core.Init(static_cast<int>(argv.size()), argv.data());
}

TestModelCatalog::TestModelCatalog(const char* fixture) {
    CatalogSourceTexts().model = ReadFile(SourceDir() + "/tests/fixtures/catalog/" + fixture);
}

TestModelCatalog::~TestModelCatalog() { CatalogSourceTexts().Reset(); }

}  // namespace testenv
