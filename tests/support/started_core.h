// Test support: a core started on a fresh data root.
#pragma once
#include <string>

class COrvixCore;

namespace testenv {

/// Runs the core's start-up with "/DirRoot=" the given folder; the core, or null on failure.
COrvixCore* StartCore(COrvixCore& core, const std::string& root);

}  // namespace testenv
