// Scratch names for fuzz targets that read from disk, under $TMPDIR (else /tmp), so that a
// long run can keep them in memory.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <string>

/// A fresh empty file named after the prefix; the name is returned.
inline std::string FuzzTempFile(const char* prefix) {
    const char* tmp = std::getenv("TMPDIR");
    std::string name = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + prefix + "-XXXXXX";
    int fd = mkstemp(name.data());
    if (fd < 0) std::abort();
    close(fd);
    return name;
}

/// A fresh empty folder named after the prefix; the name is returned.
inline std::string FuzzTempFolder(const char* prefix) {
    const char* tmp = std::getenv("TMPDIR");
    std::string name = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + prefix + "-XXXXXX";
    if (!mkdtemp(name.data())) std::abort();
    return name;
}
