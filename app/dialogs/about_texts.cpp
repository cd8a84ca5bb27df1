// The About box's texts.
#include "app/dialogs/about_texts.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "framework/core/orvix_core.h"
#include "framework/util/disk_file.h"
#include "framework/util/titles.h"

namespace {

/// The pattern with each "%d" or "%02d" replaced by the next number, in order; other text and
/// any other "%" stay as they are.
std::string FormatNumbers(const std::string& pattern, std::initializer_list<int> numbers) {
    std::string out;
    auto next = numbers.begin();
    for (size_t i = 0; i < pattern.size(); ++i) {
        // The length of compare is cut at the end of the pattern, so a trailing "%" or "%0"
        // matches neither form and is copied as it stands.
        const bool plain = pattern.compare(i, 2, "%d") == 0;
        const bool padded = pattern.compare(i, 4, "%02d") == 0;
        // Once the numbers run out, further placeholders are copied literally instead of reading
        // past the list.
        if ((plain || padded) && next != numbers.end()) {
            char digits[16];
            std::snprintf(digits, sizeof digits, padded ? "%02d" : "%d", *next++);
            out += digits;
            // The loop's own ++i takes the last character, so only 3 of the 4 characters of
            // "%02d", or 1 of the 2 of "%d", are skipped here.
            i += padded ? 3 : 1;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

std::string Title(const char* key) { return AppTitle(key, TITLE_GET); }

/// The whole title of a key (any map, the session's built-in texts too) with its first "%s"
/// replaced by the argument; other "%" stay as they are.
std::string TitleWith(const char* key, const std::string& argument) {
    std::string pattern = AppTitle(key, TITLE_GET | TITLE_WHOLE_TEXT);
    // The slot is filled by text replacement, not by printf, so a "%" elsewhere in the title or in
    // the argument is never read as a format.
    const size_t slot = pattern.find("%s");
    return slot == std::string::npos ? pattern : pattern.replace(slot, 2, argument);
}

}  // namespace

std::string ScienceDateText(int scienceVersion) {
    std::string pattern = TitlesFromUINT(1749, 0);
    if (pattern.empty()) pattern = "Science date: %d/%d/%02d";
    // The order is month, day, two-digit year. 20240315 gives 202403 % 100 = 3, then 15, then 2024
    // % 100 = 24, so the default pattern reads "Science date: 3/15/24".
    return FormatNumbers(pattern, {scienceVersion / 100 % 100, scienceVersion % 100, scienceVersion / 10000 % 100});
}

std::string AboutFileText(const char* name) {
    const std::string fileName = name ? name : "";
    COrvixCore* core = OrvixCore();
    // A null path, whether from a missing core, a backslash in the name or GetPath itself, leads
    // to the missing-file message below.
    const char* path = core && fileName.find('\\') == std::string::npos ? core->GetPath(fileName.c_str()) : nullptr;
    if (path) {
        // Binary mode keeps the file's own line ends. A path that does not open falls through to
        // the message, while an empty file gives an empty text.
        std::ifstream in(path, std::ios::binary);
        if (in) {
            std::ostringstream bytes;
            bytes << in.rdbuf();
            return bytes.str();
        }
    }
    return TitleWith("ERR_FILE_MISSING", fileName);
}

std::string AboutVersionsText() {
    std::string text = "Version information:\r\n";
    const std::pair<const char*, const char*> lines[] = {{"#APPVERSION", "EROVAN2"},
                                                         {"#DORVEL_VERSION_SQLITE", "SQLite (Dorvel)"},
                                                         {"#VERSION_TOMCRYPT", "TOMCRYPT"},
                                                         {"#VERSION_ZLIB", "ZLIB"}};
    for (const auto& [key, component] : lines) text += Title(key) + "\t" + component + "\r\n";
    return text;
}

// Works without a core too: the version becomes "(no version note)", the build text is empty and
// the science version is 0, which the default pattern shows as 0/0/00.
AboutTexts MakeAboutTexts() {
    AboutTexts texts;
    COrvixCore* core = OrvixCore();
    const char* version = core ? DiskFileGetFileversionStr(core->ProgramPath().c_str()) : nullptr;
    texts.version = TitleWith("DLG_STR_EROVAN2_VERSION", version ? version : "(no version note)");
    const std::string built = core ? core->BuildDate() + ", " + core->BuildTime() : std::string();
    std::string buildPattern = TitlesFromUINT(1705, 0);
    if (buildPattern.empty()) buildPattern = "Build date: %s";
    const size_t slot = buildPattern.find("%s");
    // A pattern without "%s" is shown unchanged, without the build date and time.
    texts.buildDate = slot == std::string::npos ? buildPattern : buildPattern.replace(slot, 2, built);
    texts.scienceDate = ScienceDateText(core ? core->ScienceVersion() : 0);
    texts.tabTitles = {Title("Credits"), Title("License"), Title("Versions")};
    // Titles and texts are parallel arrays, so a tab's text must stand at the same index as its
    // title above.
    texts.tabTexts = {AboutFileText("credits.txt"), AboutFileText("license.txt"), AboutVersionsText()};
    return texts;
}
