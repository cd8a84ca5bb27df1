// Test support: a core started on a fresh data root.
#pragma once
#include <string>

class COrvixCore;

namespace testenv {

/// Runs the core's start-up with "/DirRoot=" the given folder; the core, or null on failure.
COrvixCore* StartCore(COrvixCore& core, const std::string& root);
/// Writes the signed default permissions file (E2 and E2_VOSK with every flag on the root)
/// into a root's "Users" folder, as a new root gets it: for tests that fill that folder
/// themselves. Returns its path.
std::string WriteDefaultPermissions(const std::string& root);

}  // namespace testenv
