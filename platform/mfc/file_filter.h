// The filter converter of the desktop adaptor: file-dialog filter strings of the form
// "User templates|*.xml|All files|*.*||" become the name filters of a file dialog, the
// chosen filter becomes its 1-based index again, and a bare name gets the default extension.
#pragma once
#include <string>
#include <vector>

/// One filter: its description and its patterns as given ("*.xml;*.txt").
struct RFileFilter {
    std::string description;
    std::string patterns;
};

/// The pairs of a filter string; a trailing description without patterns is dropped.
std::vector<RFileFilter> ParseFileFilter(const std::string& filter);
/// The dialog's name filter of a pair: "User templates (*.xml)", patterns separated by spaces.
std::string NameFilterText(const RFileFilter& filter);
/// The name filters of a whole filter string, in order.
std::vector<std::string> NameFilters(const std::string& filter);
/// The 1-based index of the chosen name filter among those of the filter string; 0 when
/// it is not one of them.
int NameFilterIndex(const std::string& filter, const std::string& chosen);
/// The file name with ".ext" added when its last component has no extension; an empty
/// extension or a name that already has one leaves it as it is.
std::string WithDefaultExtension(const std::string& path, const std::string& extension);
