// The filter converter: filter strings to a file dialog's name filters, the chosen one back to
// its 1-based index, and the default extension of a bare name.
#include "platform/mfc/file_filter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(FileFilter, FilterStringsBecomeNameFilters) {
    const struct {
        const char* filter;
        std::vector<std::string> names;
    } cases[] = {
        {"User templates|*.xml||", {"User templates (*.xml)"}},
        {"Reports|*.txt;*.utf8|All files|*.*||", {"Reports (*.txt *.utf8)", "All files (*.*)"}},
        {"Databases|*.gdb", {"Databases (*.gdb)"}},       // no closing "||"
        {"Odd|*.a|Trailing||", {"Odd (*.a)"}},            // a description without patterns is dropped
        {"||", {}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(NameFilters(c.filter), c.names) << c.filter;
}

TEST(FileFilter, ChosenNameFilterGivesItsOneBasedIndex) {
    const std::string filter = "User templates|*.xml|All files|*.*||";
    EXPECT_EQ(NameFilterIndex(filter, "User templates (*.xml)"), 1);
    EXPECT_EQ(NameFilterIndex(filter, "All files (*.*)"), 2);
    EXPECT_EQ(NameFilterIndex(filter, "Something else (*.x)"), 0);
}

TEST(FileFilter, DefaultExtensionOnlyForABareName) {
    const struct {
        const char* path;
        const char* extension;
        const char* result;
    } cases[] = {
        {"/home/u/mine", "xml", "/home/u/mine.xml"},
        {"/home/u/mine", ".xml", "/home/u/mine.xml"},
        {"/home/u/mine.txt", "xml", "/home/u/mine.txt"},
        {"/home/u.d/mine", "xml", "/home/u.d/mine.xml"},  // a dot in a folder is no extension
        {"mine", "", "mine"},
        {"", "xml", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(WithDefaultExtension(c.path, c.extension), c.result) << c.path;
}
