// Scratch names for fuzz targets that read from disk, under $TMPDIR (else /tmp), so that a
// long run can keep them in memory. What a process made goes when it exits.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

/// The scratch files and folders this process made, removed at its exit.
inline void FuzzTempKeep(const std::string& name) {
    struct Made {
        std::vector<std::string> names;
        ~Made() {
            std::error_code ignored;
            for (const std::string& made : names) std::filesystem::remove_all(made, ignored);
        }
    };
    static Made made;
    made.names.push_back(name);
}

/// The mkstemp pattern of a scratch name after the prefix.
inline std::string FuzzTempPattern(const char* prefix) {
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp && *tmp ? tmp : "/tmp") + "/" + prefix + "-XXXXXX";
}

/// A fresh empty file named after the prefix; the name is returned.
inline std::string FuzzTempFile(const char* prefix) {
    std::string name = FuzzTempPattern(prefix);
    int fd = mkstemp(name.data());
    if (fd < 0) std::abort();
    close(fd);
    FuzzTempKeep(name);
    return name;
}

/// A fresh empty folder named after the prefix; the name is returned.
inline std::string FuzzTempFolder(const char* prefix) {
    std::string name = FuzzTempPattern(prefix);
    if (!mkdtemp(name.data())) std::abort();
    FuzzTempKeep(name);
    return name;
}
