// The help window's addresses.
#include "app/help_path.h"

#include <vector>

// Splits a help request at its first "::" and resolves a page's link to a path inside the help
// file, working on text alone, so whether the target exists is not tested here. The split gives
// the topic a leading slash when it lacks one: "a.chm::b.htm" becomes "a.chm" and "/b.htm".
HelpTarget HelpSplitFileText(const std::string& fileText) {
    const size_t split = fileText.find("::");
    if (split == std::string::npos) return {fileText, {}};
    std::string topic = fileText.substr(split + 2);
    if (!topic.empty() && topic[0] != '/') topic = "/" + topic;
    return {fileText.substr(0, split), topic};
}

std::optional<std::string> HelpResolveLink(const std::string& currentTopic, const std::string& link) {
    std::string path = link.substr(0, link.find_first_of("#?"));
    if (path.empty()) return std::nullopt;
    // A scheme ("http:", "file:", "mk:") or a drive, an absolute path, a backslash path.
    const size_t colon = path.find(':');
    if (colon != std::string::npos || path[0] == '/' || path.find('\\') != std::string::npos) return std::nullopt;
    std::vector<std::string> parts;
    // Without a slash in the topic, rfind gives npos, which wraps to 0 when 1 is added, so the
    // base is empty.
    const std::string base = currentTopic.substr(0, currentTopic.rfind('/') + 1);
    const std::string joined = base + path;
    size_t start = 0;
    while (start <= joined.size()) {
        const size_t end = std::min(joined.find('/', start), joined.size());
        const std::string part = joined.substr(start, end - start);
        // From "/a/b.htm" the link "../c.htm" joins to "/a/../c.htm": a is pushed, then popped,
        // leaving "/c.htm".
        if (part == "..") {
            if (parts.empty()) return std::nullopt;  // leaves the file
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    if (parts.empty()) return std::nullopt;
    std::string resolved;
    for (const std::string& part : parts) resolved += "/" + part;
    return resolved;
}
