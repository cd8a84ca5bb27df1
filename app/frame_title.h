// The main window's caption: the title of "STR_APP_TITLE" with "$BUILDDATE$" and "$VERSION$"
// replaced, set again only when the active access profile's name changes. Window-free.
#pragma once
#include <optional>
#include <string>

class CFrameTitle {
public:
    /// The caption to set when the profile differs from the one last seen; nothing otherwise.
    std::optional<std::string> Update(const std::string& activeProfile);
    /// The caption from the current titles.
    static std::string Caption();

private:
    std::string m_profile;
};
