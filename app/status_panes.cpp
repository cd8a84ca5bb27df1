// The status panes' texts, bitmaps, widths and profile menu.
#include "app/status_panes.h"

#include <algorithm>
#include <cctype>

#include "framework/util/disk_file.h"
#include "framework/util/location_text.h"
#include "framework/util/notify.h"

namespace {

bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
    // An empty prefix counts as no match, so an empty folder cuts nothing from a path.
    if (prefix.empty() || text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

/// The text without the folder and the separator after it, when it begins with the folder.
std::string WithoutFolder(const std::string& text, std::string folder) {
    while (!folder.empty() && IsSeparator(folder.back())) folder.pop_back();
    // The folder has lost its trailing separators by now, so "C:\Users\" and "C:\Users" act alike.
    if (!StartsWithNoCase(text, folder)) return text;
    size_t cut = folder.size();
    // The match must end at a separator or at the text's end: with "C:\Users", "C:\Users\ann" is
    // cut at 9 and gives "ann", while "C:\UsersOld\x" is returned whole.
    if (cut < text.size() && IsSeparator(text[cut])) ++cut;
    else if (cut < text.size()) return text;
    return text.substr(cut);
}

std::string CutToBackslash(const std::string& text) {
    const size_t at = text.find('\\');
    return at == std::string::npos ? text : text.substr(at + 1);
}

bool EndsWithNoCase(const std::string& text, const std::string& suffix) {
    // The size test comes first because the subtraction would wrap round for a text shorter than
    // the suffix.
    return text.size() >= suffix.size() && StartsWithNoCase(text.substr(text.size() - suffix.size()), suffix);
}

}  // namespace

std::string AccessPaneText(const std::string& profile, const std::string& usersFolder, bool onUpdate) {
    std::string text = WithoutFolder(PathWithoutExtension(profile.c_str()), usersFolder);
    // Two leading parts go: "firm\group\ann" becomes "ann". With a single backslash the second cut
    // finds nothing and leaves the text as it is. Forward slashes do not count here.
    if (onUpdate) text = CutToBackslash(CutToBackslash(text));
    return text;
}

std::string TemplatePaneText(const std::string& templateFile) {
    const size_t cut = templateFile.find_last_of("\\/");
    const std::string name = cut == std::string::npos ? templateFile : templateFile.substr(cut + 1);
    return PathWithoutExtension(name.c_str());
}

std::string DatabasePaneText(const std::string& location, const std::string& programFolder) {
    // Credentials are removed before any other step, so the later cuts work on the text meant for
    // display.
    const std::string shown = LocationWithoutCredentials(location);
    return WithoutFolder(PathWithoutExtension(shown.c_str()), programFolder);
}

unsigned DatabasePaneBitmap(const std::string& location, bool open, bool readOnly) {
    // Tested first, so the location and the read-only flag do not matter while no database is
    // open.
    if (!open) return BITMAP_NO_DATABASE;
    const bool file = EndsWithNoCase(location, ".gdb") || EndsWithNoCase(location, ".rpt");
    if (file) return readOnly ? BITMAP_FILE_READ_ONLY : BITMAP_FILE_WRITABLE;
    return readOnly ? BITMAP_STORE_READ_ONLY : BITMAP_STORE_WRITABLE;
}

std::string PaneTextAfterBackslash(const std::string& text) {
    // Searches from the end, unlike CutToBackslash: "a\b\c" gives "c" here and "b\c" there. A text
    // ending in a backslash gives an empty one.
    const size_t at = text.rfind('\\');
    return at == std::string::npos ? text : text.substr(at + 1);
}

std::vector<int> PaneWidths(int barWidth, const std::vector<std::string>& texts,
                            const std::function<int(const std::string&)>& measure) {
    std::vector<int> widths;
    // Also keeps the division below from dividing by zero.
    if (texts.empty()) return widths;
    // Both divisions round down: a bar of 801 with three texts gives 400 / 3 = 133 for each pane
    // at most.
    const int largest = barWidth / 2 / static_cast<int>(texts.size());
    for (const std::string& text : texts) {
        // Length is counted in bytes. The dots are for measuring alone, so "ann" gets the width of
        // "ann..." and the text itself is unchanged.
        const int measured = measure(text.size() < 5 ? text + "..." : text);
        widths.push_back(measured <= 0 || measured > largest ? largest : measured);
    }
    return widths;
}

std::vector<ProfileMenuItem> ProfileMenuItems(const std::vector<std::string>& profiles, const std::string& active) {
    std::vector<ProfileMenuItem> items;
    const size_t count = std::min<size_t>(profiles.size(), kProfileMenuMax);
    // Ids follow the list order, 3600 to 3619 at most, so a command's profile is at index id -
    // 3600. The comparison with the active name is case-sensitive.
    for (size_t i = 0; i < count; ++i)
        items.push_back({static_cast<unsigned>(3600 + i), profiles[i], profiles[i] == active});
    return items;
}

// Applies one request to the stored state. The answer for a missing control depends on the
// operation: -1 for range, step and destroy, but 0 for stepping, which otherwise answers the
// previous position.
int CProgressPane::Apply(const NotifyProgress& request, bool barUsable) {
    switch (request.op) {
    case PROGRESS_CREATE:
        if (!barUsable) return 0;
        // Creating again keeps the current position and replaces the range and step; the clamp
        // below then brings the position into the new range.
        if (!m_exists) {
            m_exists = true;
            m_position = request.lower;
        }
        m_lower = request.lower;
        m_upper = request.upper;
        m_step = request.step;
        m_position = std::clamp(m_position, m_lower, m_upper);
        return 1;
    case PROGRESS_SET_RANGE:
        if (!m_exists) return -1;
        m_lower = request.lower;
        m_upper = request.upper;
        // std::clamp needs ordered bounds, so an upper limit below the lower one is raised for
        // this call, which puts the position at the lower limit. m_upper keeps the requested
        // value.
        m_position = std::clamp(m_position, m_lower, std::max(m_lower, m_upper));
        return 1;
    case PROGRESS_SET_STEP:
        if (!m_exists) return -1;
        m_step = request.step;
        return 1;
    case PROGRESS_STEP_IT: {
        if (!m_exists) return 0;
        const int previous = m_position;
        m_position += m_step;
        // Past the end the control starts over from the beginning.
        if (m_position > m_upper) m_position = m_lower + (m_position - m_upper);
        // Catches a step longer than the range: in 0 to 100, position 50 and step 250 give 300,
        // then 200, then 0. An ordinary wrap from 95 by 10 ends at 5 and answers 95.
        if (m_position > m_upper) m_position = m_lower;
        return previous;
    }
    case PROGRESS_DESTROY:
        if (!m_exists) return -1;
        // Range, step and position stay readable after this; the next create starts at its own
        // lower limit.
        m_exists = false;
        return 1;
    default:
        return 0;
    }
}
