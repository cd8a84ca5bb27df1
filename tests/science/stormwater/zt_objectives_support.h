// Test support of the objectives and scoring: the fixture's site held in a SQLite database
// (the practices a goal scores are found there), practice characteristics stored as a
// practice file holds them, and a goal's option list released from its function so that a
// test gives it.
#pragma once
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn_catalog.h"
#include "framework/core/file_sys.h"
#include "framework/core/fileset.h"
#include "framework/database/sqlite_store.h"
#include "framework/util/titles.h"
#include "tests/science/stormwater/stormwater_core.h"

namespace testenv {

/// One option of a practice: its name and its scores by characteristic index.
struct PracticeOption {
    std::string name;
    std::vector<std::pair<int, int>> scores;  ///< (characteristic, score 0 .. 4)
};

/// The tables of the stormwater fixture.
inline const std::vector<std::string>& ObjectivesTables() {
    static const std::vector<std::string> tables{"zt-rrat-sites",      "zt-rrat-runs",  "zt-rrat-scms",
                                                 "zt-rrat-materials",  "zt-rrat-controls",
                                                 "zt-rrat-objectives", "zt-rrat-goals", "soils"};
    return tables;
}

/// The fixture imported into a fresh SQLite database (in a folder named after the running
/// test) that the core holds open.
inline std::string OpenFixtureDatabase(StormwaterCore& catalog) {
    CFileSys& files = catalog.core.FileSys();
    files.AttachStore(nullptr, "");
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string path = MakeDir(std::string(test->test_suite_name()) + "-" + test->name()) + "/objectives.gdb";
    EXPECT_TRUE(SqliteCreateDatabaseFile(path, ObjectivesTables()));
    EXPECT_TRUE(files.DBOpen(path.c_str()));
    EXPECT_TRUE(ReadFilesetFile(StormwaterFixturePath().c_str(), files.Store()));
    return path;
}

/// The characteristics sub-object of a practice, created when missing.
inline CSubObj* PracticeCharacteristics(CSubObj* practice) {
    return StormwaterCore::MakeSub(practice, "ZT_INFIL_PRACT_COMP_CHAR_OBJ_PTR", "ZT_INFIL_PRACT_COMP_CHAR_SUB_OBJ");
}

/// Stores a practice's options with their scores, as its file holds them (kept when it is saved).
inline void StorePracticeOptions(CSubObj* practice, const std::vector<PracticeOption>& options) {
    CSubObj* characteristics = PracticeCharacteristics(practice);
    const int n = static_cast<int>(options.size());
    CAttr* numbers = StormwaterCore::Param(characteristics, "ZT_INFIL_PRACT_CHAR_OPTION_NUM");
    numbers->SetDimSize(n);
    FnIndexFromOne(numbers);
    CAttr* names = StormwaterCore::Param(characteristics, "ZT_INFIL_PRACT_CHAR_OPTION_NAME");
    CAttr* table = StormwaterCore::Param(characteristics, "ZT_INFIL_PRACT_CHAR_SCORE_INT");
    StormwaterCore::Param(characteristics, "ZT_INFIL_PRACT_CHAR_NAME");
    names->OnSizeChanged(4);
    table->OnSizeChanged(4);
    CAttr::SetAllFloat(table, 0, nullptr);
    for (int o = 0; o < n; ++o) {
        names->StoreStr(options[static_cast<size_t>(o)].name.c_str(), o);
        for (const auto& [j, score] : options[static_cast<size_t>(o)].scores)
            table->SetFloat(score, j, o, kVariantInterval, nullptr);
    }
    for (CAttr* attr : {numbers, names, table}) {
        attr->SetCustom(true);
        attr->AddParamsDepFnsToList(TRIGGER_CHANGE, 0);
    }
}

/// Stores one cost of a practice's option in the unit.
inline void StoreOptionCost(CSubObj* practice, const char* name, int option, double value, const char* unit) {
    CAttr* cost = StormwaterCore::Param(PracticeCharacteristics(practice), name);
    cost->OnSizeChanged(4);
    cost->SetFloat(value, option, 0, kVariantInterval, unit);
    cost->SetCustom(true);
    cost->AddParamsDepFnsToList(TRIGGER_CHANGE, 0);
}

/// A goal's option list released from its function and given: labels with scores, and the
/// forbidden practices.
inline void GiveGoalOptions(CSubObj* goal, const std::vector<std::pair<std::string, double>>& options,
                            const std::vector<std::string>& forbidden = {}) {
    for (const char* name : {"ZT_INFIL_GOAL_NUM_SCM_OPTION_SHOW", "ZT_INFIL_GOAL_SCM_OPTION_NAME",
                             "ZT_INFIL_GOAL_SCM_OPTION_SCORE", "ZT_INFIL_GOAL_DISALLOWED_SCM_NAME"})
        goal->GetAttr(name, GA_CREATE | GA_BOUND | GA_THIS_ONLY)->SetCalcFn("");
    CAttr* count = StormwaterCore::Param(goal, "ZT_INFIL_GOAL_NUM_SCM_OPTION_SHOW");
    count->SetDimSize(static_cast<int>(options.size()));
    FnIndexFromOne(count);
    CAttr* labels = StormwaterCore::Param(goal, "ZT_INFIL_GOAL_SCM_OPTION_NAME");
    CAttr* scores = StormwaterCore::Param(goal, "ZT_INFIL_GOAL_SCM_OPTION_SCORE");
    labels->OnSizeChanged(4);
    scores->OnSizeChanged(4);
    for (size_t i = 0; i < options.size(); ++i) {
        labels->StoreStr(options[i].first.c_str(), static_cast<int>(i));
        scores->SetFloat(options[i].second, static_cast<int>(i), 0, kVariantInterval, nullptr);
    }
    CAttr* disallowed = StormwaterCore::Param(goal, "ZT_INFIL_GOAL_DISALLOWED_SCM_NAME");
    disallowed->SetDimSize(std::max<int>(1, static_cast<int>(forbidden.size())));
    disallowed->StoreStr("", 0);
    for (size_t i = 0; i < forbidden.size(); ++i) disallowed->StoreStr(forbidden[i].c_str(), static_cast<int>(i));
    for (CAttr* attr : {labels, scores, disallowed}) attr->AddParamsDepFnsToList(TRIGGER_CHANGE, 0);
}

/// A shipped title file of resources/Text/en put into the core's program titles, as the program
/// reads them.
inline void LoadShippedTitles(COrvixCore& core, const std::string& file) {
    std::ifstream in(SourceDir() + "/resources/Text/en/" + file);
    ASSERT_TRUE(in) << file;
    std::string line;
    while (std::getline(in, line)) {
        const size_t tab = line.find('\t');
        if (tab != std::string::npos && line[0] != '*')
            core.Titles().SetTitle(line.substr(0, tab).c_str(), line.substr(tab + 1).c_str(), TITLE_PROGRAM);
    }
}

/// The texts of an attribute.
inline std::vector<std::string> Texts(CSubObj* object, const char* name) {
    CAttr* attr = StormwaterCore::Param(object, name);
    std::vector<std::string> texts;
    for (int i = 0; i < attr->GetCount(); ++i) texts.push_back(attr->GetStr(i));
    return texts;
}

}  // namespace testenv
