// The rules of the main window's status panes, window-free: the texts of the access, template
// and database panes, the database pane's bitmap, the width rule that shares half the bar
// among the panes after the first, and the access pane's profile menu.
#pragma once
#include <functional>
#include <string>
#include <vector>

/// Indicators of the panes after the message pane.
enum StatusPane : unsigned { PANE_ACCESS = 5801, PANE_TEMPLATE = 5802, PANE_DATABASE = 5803 };

/// Bitmaps of the panes.
enum StatusBitmap : unsigned {
    BITMAP_NO_DATABASE = 6520,
    BITMAP_STORE_READ_ONLY = 6521,
    BITMAP_STORE_WRITABLE = 6522,
    BITMAP_FILE_READ_ONLY = 6523,
    BITMAP_FILE_WRITABLE = 6524,
    BITMAP_ACCESS = 6526,
    BITMAP_TEMPLATE = 6528,
};

/// Most profiles the access pane's menu lists.
inline constexpr int kProfileMenuMax = 20;

/// The access pane: the profile name without extension, the "Users" folder and its separator
/// cut from its start (no case); on updates also the text to the first backslash and again to
/// the next.
std::string AccessPaneText(const std::string& profile, const std::string& usersFolder, bool onUpdate);
/// The template pane: the file name after its last separator, without extension.
std::string TemplatePaneText(const std::string& templateFile);
/// The database pane: the location without credentials and extension, the program folder and
/// its separator cut from its start (no case).
std::string DatabasePaneText(const std::string& location, const std::string& programFolder);
/// The database pane's bitmap: none open, another store or a ".gdb"/".rpt" file, read-only or not.
unsigned DatabasePaneBitmap(const std::string& location, bool open, bool readOnly);

/// The text SetPane keeps: what follows the last backslash.
std::string PaneTextAfterBackslash(const std::string& text);

/// The widths of the panes after the first: each its text's measured width (a text under 5
/// characters measured with "..."), or the largest, half the bar divided among them, when
/// wider or measured as 0.
std::vector<int> PaneWidths(int barWidth, const std::vector<std::string>& texts,
                            const std::function<int(const std::string&)>& measure);

/// The access pane's menu: one item per profile, at most 20, commands 3600 + i.
struct ProfileMenuItem {
    unsigned id = 0;
    std::string text;
    bool checked = false;
};
std::vector<ProfileMenuItem> ProfileMenuItems(const std::vector<std::string>& profiles, const std::string& active);

struct NotifyProgress;

/// The progress control in pane 1, window-free: the answers of the five operations; the
/// desktop shows the state in a progress bar.
class CProgressPane {
public:
    /// barUsable: the status bar is a window and enabled (create answers 0 otherwise).
    int Apply(const NotifyProgress& request, bool barUsable);
    bool Exists() const { return m_exists; }
    int Lower() const { return m_lower; }
    int Upper() const { return m_upper; }
    int Step() const { return m_step; }
    int Position() const { return m_position; }

private:
    bool m_exists = false;
    int m_lower = 0;
    int m_upper = 100;
    int m_step = 10;
    int m_position = 0;
};
