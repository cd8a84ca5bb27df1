// Test support of the residue: the example database's object tables read from their folder,
// lines added to them, stored in a core and the corn profile opened as the main job opens it.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "science/common/day_columns.h"
#include "app/headless/object_tables.h"
#include "framework/api/orvix.h"
#include "tests/science/management/management_core.h"
#include "tests/support/test_env.h"

namespace testenv {

inline constexpr const char* kCornProfile = "profiles\\Example data\\Corn, silt loam, 150 ft at 6 % (example)";

/// The example tables by file name, as the example database is built from them.
inline std::map<std::string, std::string> ExampleTableTexts() {
    std::map<std::string, std::string> texts;
    for (const auto& entry : std::filesystem::directory_iterator(SourceDir() + "/examples/database"))
        if (entry.path().extension() == ".txt") texts[entry.path().filename().string()] = ReadFile(entry.path().string());
    return texts;
}

/// Builds a copy of the example database from its tables (with the added lines: file name to
/// lines, a new file name a new table), opens it in the core and opens the profile as the main
/// job does. Call it under ASSERT_NO_FATAL_FAILURE.
inline void OpenExampleProfile(COrvixCore* core, const std::map<std::string, std::string>& added,
                               const std::string& profile, CFileObj*& slope) {
    std::map<std::string, std::string> texts = ExampleTableTexts();
    for (const auto& [file, lines] : added) texts[file] += lines;
    static int copies = 0;
    const std::string folder = MakeDir("example-tables-" + std::to_string(++copies));
    for (const auto& [file, text] : texts) WriteFile(folder.substr(Root().size() + 1) + "/" + file, text);
    std::vector<ObjectTable> tables;
    std::string error;
    ASSERT_TRUE(ReadObjectTables(folder, tables, error)) << error;
    const std::string path = folder + ".gdb";
    ASSERT_TRUE(BuildObjectDatabase(core, tables, path, error)) << error;
    ASSERT_EQ(OrvixDatabaseOpen(OrvixGetDatabase(core), path.c_str()), 1) << path;
    slope = OrvixFilesOpen(OrvixGetFiles(core), profile.c_str(), 0);
    ASSERT_NE(slope, nullptr) << profile;
}

/// Every value of a float series in the unit.
inline std::vector<double> SeriesValues(CSubObj* object, const char* name, const char* unit) {
    CAttr* attr = object->GetAttr(name, GA_CREATE | GA_BOUND);
    std::vector<double> values;
    if (!attr) return values;
    const int rows = attr->Dims().GetSize(0), columns = std::max(1, attr->Dims().GetSize(1));
    for (int column = 0; column < columns; ++column) {
        const std::vector<double> part = DayColumn(attr, column, rows, unit);
        values.insert(values.end(), part.begin(), part.end());
    }
    return values;
}

/// Holds the three decomposition-limit series at one value on every day and segment, as entered
/// inputs (no function writes them).
inline void HoldDecompLimits(CSubObj* slope, double value) {
    for (const char* name : {"SEG_SIM_DAY_DECOMP_LIMIT", "SEG_SIM_DAY_DECOMP_LIMIT_TEMP", "SEG_SIM_DAY_DECOMP_LIMIT_PPT"}) {
        CAttr* attr = slope->GetAttr(name, GA_CREATE | GA_BOUND);
        ASSERT_NE(attr, nullptr) << name;
        attr->SetCalcFn("");
        attr->SetCustom(true);
        const int days = attr->Dims().GetSize(0), segments = std::max(1, attr->Dims().GetSize(1));
        ASSERT_GT(days, 0) << name;
        CBulkWrite write(attr, "U_FRACTION");
        for (int s = 0; s < segments; ++s)
            write.Column(s, std::vector<double>(static_cast<size_t>(days), value));
        ASSERT_GE(write.Done(), 0) << name;
    }
}

}  // namespace testenv
