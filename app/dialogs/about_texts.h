// The About box (dialog 100) and the statistics display (dialog 121) without their windows:
// the version, build and science dates, the texts of the Credits, License and Versions tabs,
// and the ten statistics labels.
#pragma once
#include <array>
#include <string>

/// The texts of the About box.
struct AboutTexts {
    std::string version;      ///< label 10012
    std::string buildDate;    ///< label 1705
    std::string scienceDate;  ///< label 1749
    std::array<std::string, 3> tabTitles;  ///< Credits, License, Versions
    std::array<std::string, 3> tabTexts;
};

/// The science date of a yyyymmdd number in the pattern of string 1749: month, day and the
/// two-digit year in place of its %d, %d and %02d.
std::string ScienceDateText(int scienceVersion);
/// A text file of the program folder as raw bytes; for a missing file (or a name holding a
/// backslash, which is not read) the missing-file message with its name.
std::string AboutFileText(const char* name);
/// "Version information:\r\n" and the four component lines.
std::string AboutVersionsText();
/// Everything the About box shows, for the running program.
AboutTexts MakeAboutTexts();

/// The labels of the statistics display, by control id 6100 to 6109; all start empty.
struct StatisticsTexts {
    static constexpr int kFirstId = 6100;
    std::array<std::string, 10> labels;
    std::string& At(int id) { return labels[static_cast<size_t>(id - kFirstId)]; }
};
