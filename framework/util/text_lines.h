// Splitting the bytes of a text file into its lines.
#pragma once
#include <string>
#include <vector>

/// The lines of a file's bytes: split at LF, a CR before the LF dropped; no line after a
/// final LF.
std::vector<std::string> TextSplitLines(const std::string& bytes);
