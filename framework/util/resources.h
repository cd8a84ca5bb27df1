// Resources compiled into the program: the files under resources/ found by type and name.
// A resource of type T named N is the file resources/T/N (T and N compared ignoring ASCII
// case, folders in N separated by '/'), e.g. ("XML", "catalog.shared.xml").
#pragma once
#include <cstddef>
#include <string>
#include <vector>

struct ResourceBytes {
    const unsigned char* data;  ///< followed by a zero byte not counted in size
    std::size_t size;
};

/// The resource of that type and name; data is null when the program holds none.
ResourceBytes ResourceFind(const char* type, const char* name);
/// The names of the program's resources of a type, in the order they were compiled in.
std::vector<std::string> ResourceNames(const char* type);
