// Test support of the checks against python: numbers written into a script as python literals
// with every digit a double holds.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

namespace testenv {

inline std::string PythonNumber(double value) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.17g", value);
    return buffer;
}

/// A python list of the values.
inline std::string PythonList(const std::vector<double>& values) {
    std::string text = "[";
    for (double value : values) text += PythonNumber(value) + ",";
    return text + "]";
}

}  // namespace testenv
