// The main window's caption rule.
#include "app/frame_title.h"

#include "framework/util/titles.h"

namespace {

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    // The search resumes behind the inserted text, so a replacement that itself contains the
    // placeholder is not expanded again and the loop ends.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

}  // namespace

std::optional<std::string> CFrameTitle::Update(const std::string& activeProfile) {
    // m_profile starts empty, so a first call with an empty name gives no caption.
    if (activeProfile == m_profile) return std::nullopt;
    m_profile = activeProfile;
    return Caption();
}

std::string CFrameTitle::Caption() {
    std::string caption = TitlesGet("STR_APP_TITLE");
    ReplaceAll(caption, "$BUILDDATE$", TitlesGet("#BUILDDATE"));
    ReplaceAll(caption, "$VERSION$", TitlesGet("#APPVERSION"));
    return caption;
}
