// Test support of the desktop tests: a data root holding the program's core title files (the
// framework's, its messages and the desktop's), as a seeded root has them, and a core started
// on it with the desktop's notification callback.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "app/desktop_notify.h"
#include "framework/core/orvix_core.h"

#include "tests/support/test_env.h"

namespace testenv {

inline std::string DesktopDataRoot(const std::string& name) {
    const std::string root = MakeDir(name);
    const std::filesystem::path language = root + "/Text/en";
    std::filesystem::create_directories(language);
    for (const auto& entry : std::filesystem::directory_iterator(SourceDir() + "/resources/Text/en"))
        if (entry.path().filename().string().rfind("titles_core", 0) == 0)
            std::filesystem::copy_file(entry.path(), language / entry.path().filename(),
                                       std::filesystem::copy_options::overwrite_existing);
    return root;
}

/// Starts the core on the root with the desktop's callback and the extra switches; the core,
/// or null on failure.
inline COrvixCore* StartDesktopCore(COrvixCore& core, const std::string& root, const std::vector<std::string>& extra) {
    core.SetNotifyCallback(DesktopNotify);
    std::vector<std::string> words = {"erovan2", "/DirRoot=" + root};
    words.insert(words.end(), extra.begin(), extra.end());
    std::vector<const char*> argv;
    for (const std::string& w : words) argv.push_back(w.c_str());
    return core.Init(static_cast<int>(argv.size()), argv.data());
}

}  // namespace testenv
