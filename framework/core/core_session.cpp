// Named folders and the resolution of folder-relative names into disk paths. Names use
// backslashes ("Text\en"); the results are native paths with '/'.
#include "framework/core/core_session.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "framework/util/orvix_thread.h"
#include "framework/util/text_helpers.h"

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

/// A relative name: no '|', '/', '<', '>' or '"', no trailing white space, no doubled
/// backslash, and no ".." component (a name never leaves its folder).
bool RelativeNameValid(std::string_view name) {
    if (name.find_first_of("|/<>\"") != std::string_view::npos) return false;
    if (!name.empty() && IsSpace(name.back())) return false;
    if (name.find("\\\\") != std::string_view::npos) return false;
    size_t start = 0;
    // The bound is inclusive so that the component after the last backslash is tested too, even an
    // empty one. For "Text\.." the second round starts at 5 and finds "..", while "a..b" passes
    // because whole components are compared. The last round sets start to size + 1, which ends the
    // loop.
    while (start <= name.size()) {
        size_t end = name.find('\\', start);
        if (end == std::string_view::npos) end = name.size();
        if (name.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

/// The relative name in native form.
std::string NativeTail(std::string_view name) {
    std::string out(name);
    for (char& c : out)
        if (c == '\\') c = '/';
    return out;
}

}  // namespace

std::string SystemTempFolder() {
    const char* dir = std::getenv("TMPDIR");
    // An unset, empty or relative value falls through to the default.
    if (dir && dir[0] == '/') return dir;
    return "/tmp";
}

bool CCoreSession::FolderPathValid(const std::string& path) {
    if (path.find_first_of("|<>*?\"") != std::string::npos) return false;
    if (!path.empty() && IsSpace(path.back())) return false;
    return path.find("//") == std::string::npos && path.find("\\\\") == std::string::npos;
}

bool CCoreSession::SetFolder(const std::string& name, const std::string& path) {
    if (!FolderPathValid(path)) return false;
    // Keys are stored in upper case, and the look-ups here upper-case their argument to match.
    std::string key = StrToUpper(name);
    if (path.empty()) {
        m_folders.erase(key);
        return true;
    }
    // Separators are converted before trimming, so a trailing backslash goes too: "/srv/data\" is
    // stored as "/srv/data". A lone "/" stays, so a stored path is never empty.
    std::string native = NativeTail(path);
    while (native.size() > 1 && native.back() == '/') native.pop_back();
    m_folders[key] = native;
    return true;
}

std::string CCoreSession::Folder(const std::string& name) const {
    auto it = m_folders.find(StrToUpper(name));
    return it == m_folders.end() ? std::string() : it->second;
}

bool CCoreSession::HasFolder(const std::string& name) const { return m_folders.count(StrToUpper(name)) != 0; }

const char* CCoreSession::GetPath(const char* relative) const {
    std::string& result = ThreadGetString("CCoreSession::GetPath");
    // Empty here means that no root is set, since SetFolder erases a folder rather than storing an
    // empty path.
    const std::string root = Folder("#ROOT");
    if (!relative || !*relative || std::strcmp(relative, "#ROOT") == 0) {
        if (root.empty()) return nullptr;
        result = root;
        return result.c_str();
    }
    std::string_view rel(relative);
    if (root.empty()) {
        // Without a root the other named folders are not consulted.
        if (rel != "Temp") return nullptr;
        result = SystemTempFolder();
        return result.c_str();
    }
    if (!RelativeNameValid(rel)) return nullptr;
    // An exact folder name is settled first, because the prefix search below requires text after
    // the name.
    auto whole = m_folders.find(StrToUpper(rel));
    if (whole != m_folders.end()) {
        result = whole->second;
        return result.c_str();
    }
    // The longest folder name that heads the relative name, followed by its end or '\'.
    const std::string upper = StrToUpper(rel);
    const std::pair<const std::string, std::string>* best = nullptr;
    for (const auto& entry : m_folders) {
        const std::string& name = entry.first;
        // With TEXT set to "/a/text", "Text\en" has its backslash at index 4 and gives
        // "/a/text/en"; "Textual\en" has 'u' there and does not match.
        if (upper.size() > name.size() && upper.compare(0, name.size(), name) == 0 && rel[name.size()] == '\\' &&
            (!best || name.size() > best->first.size()))
            best = &entry;
    }
    if (best) {
        // The tail keeps its leading backslash, which becomes the joining '/'.
        result = best->second + NativeTail(rel.substr(best->first.size()));
        return result.c_str();
    }
    // The name is not empty here, so front() is valid; dropping the backslash avoids a second '/'
    // after the root.
    if (rel.front() == '\\') rel.remove_prefix(1);
    result = root + "/" + NativeTail(rel);
    return result.c_str();
}
