// Test support: starting a core for tests.
#include "tests/support/started_core.h"

#include <vector>

#include "framework/core/orvix_core.h"

namespace testenv {

COrvixCore* StartCore(COrvixCore& core, const std::string& root) {
    std::vector<std::string> words = {"prog", "/DirRoot=" + root};
    std::vector<const char*> argv;
    for (const std::string& w : words) argv.push_back(w.c_str());
    return core.Init(static_cast<int>(argv.size()), argv.data());
}

}  // namespace testenv
