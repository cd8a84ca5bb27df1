// The containment test of fuzz targets that turn outside paths into disk paths.
#pragma once

#include <string>

/// True when a disk path (either separator) is the folder or lies below it: the folder, a
/// separator, then parts none of which is ".." (empty parts, doubled separators, are one).
inline bool FuzzPathBelow(const std::string& folder, std::string path) {
    for (char& c : path)
        if (c == '\\') c = '/';
    if (path.compare(0, folder.size() + 1, folder + "/") != 0) return false;
    for (size_t start = folder.size() + 1;;) {
        const size_t next = path.find('/', start);
        if (path.compare(start, next == std::string::npos ? std::string::npos : next - start, "..") == 0) return false;
        if (next == std::string::npos) return true;
        start = next + 1;
    }
}
