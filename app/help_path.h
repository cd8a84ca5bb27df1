// The help window's addresses, window-free: a help request's file text ("file" or
// "file::/topic") split into the file and its topic, and a link or image of a page resolved
// to a path inside the help file. A page is outside input: a link to another scheme, an
// absolute path or a ".." that leaves the file resolves to nothing.
#pragma once
#include <optional>
#include <string>

struct HelpTarget {
    std::string file;
    std::string topic;  ///< "/page.htm"; empty for the file's first page
};
HelpTarget HelpSplitFileText(const std::string& fileText);

/// The path inside the help file of a link on the page at currentTopic ("/a/b.htm"); a
/// "#fragment" and "?query" dropped; nothing for a refused link.
std::optional<std::string> HelpResolveLink(const std::string& currentTopic, const std::string& link);
