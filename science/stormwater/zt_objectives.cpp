// Objectives and goals: the option scores of a goal over every stored practice, the objective
// of each main design of a site, the parent objective of a design's results object with a copy
// of its goals, and the checks of the integer score inputs.
#include "science/stormwater/zt_objectives.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn_catalog.h"
#include "framework/catalog/fn_registry.h"
#include "framework/catalog/param_access.h"
#include "framework/core/engine.h"
#include "framework/core/file_sys.h"
#include "framework/core/orvix_core.h"
#include "framework/core/sub_obj.h"
#include "framework/database/db_sys.h"
#include "framework/database/obj_store.h"
#include "framework/database/quelm_node.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"
#include "framework/util/xml_codec.h"
#include "science/common/constants.h"
#include "science/common/day_columns.h"
#include "science/common/outputs.h"
#include "science/common/values.h"
#include "science/stormwater/zt_objects.h"

namespace {

// Scores travel two ways here. For a goal, its weights are multiplied with the score tables of the
// stored practices, and the options come out ranked beside a list of forbidden practices. For a
// site, its objective passes to the entry of each main design, from there to the parent pointer of
// the design's results, and from that objective's goals into the results' own rows. Each output is
// sized through its count before rows are written, and the store helpers' results are or-ed into
// the return value.
constexpr int kFindObjectsBelow = 5;  ///< objects, recursively
constexpr int kSizeChangedFlags = 6;  ///< queue the readers, fill the new values
constexpr int kFindOrCreate = 0x1003;
constexpr const char* kSiteObjective = "ZT_SITE_COMPL_OBJECTIVE_OBJ_PTR";
constexpr const char* kDesignObjectives = "ZT_SITE_DESIGN_COMPL_OBJECTIVE_OBJ_PTR";
constexpr const char* kMainDesigns = "ZT_SITE_MAIN_DESIGN_OBJ_PTR";

/// A number's whole part; the no value stays as it is.
int Whole(double value) {
    // Casting a number outside the range of int is undefined, so NaN, infinities and anything
    // beyond 2e9 become the no value first. Other numbers are cut toward zero: 3.9 gives 3.
    if (!std::isfinite(value) || std::fabs(value) > 2e9) return static_cast<int>(kNoValueFloat);
    return static_cast<int>(value);
}

/// One scored option of a goal.
struct Candidate {
    std::string label;
    // The sum of weight times score over the goal's characteristics.
    double score;
};

/// A score check: the text's whole number in the attribute's unit must be in low .. high or
/// the one extra value; else the message and a refusal.
int CheckScore(CAttr* attr, const char* text, int index, int low, int high, int extra, const char* message) {
    // Without an attribute or a text there is nothing to refuse, so the entry passes.
    if (!attr || !text) return 1;
    const double value = CAttr::TextToFloat(attr, text, index, nullptr);
    const int v = value == kNoValueFloat ? static_cast<int>(kNoValueFloat) : Whole(value);
    // Since only the whole part is compared, 4.7 passes as 4 when high is 4. The no value lies far
    // below both score ranges and is refused.
    if ((v >= low && v <= high) || v == extra) return 1;
    // The message needs a running core; the refusal does not depend on it.
    if (OrvixCore()) AppMessageBox(message, "", "");
    return 0;
}

}  // namespace

std::string ZtShortName(const std::string& storedName) {
    // Cuts at the first backslash only, so "A\B\C" becomes "B\C"; a name without one is returned
    // whole.
    const size_t slash = storedName.find('\\');
    return slash == std::string::npos ? storedName : storedName.substr(slash + 1);
}

std::string ZtOptionLabel(const std::string& practice, const std::string& option) {
    // An option name of exactly two spaces counts as unnamed, like an empty one. "Basin" with
    // option "Grass" gives "Basin:Grass", without an option just "Basin".
    return option.empty() || option == "  " ? practice : practice + ":" + option;
}

// True for -99 within about 0.01, so a rounding error does not hide the mark. For -99 the test is
// 0.99 >= 0; for -98 it is 0.98 >= 100, which fails, so ordinary negative weights only lower a
// score.
bool ZtForbiddingWeight(double weight) { return std::fabs(weight) * 0.01 >= std::fabs(weight + 99) * 100; }

double ZtScoreAtMinArea(const std::string& how, int base, double minScore, double portion) {
    if (how == "ZT_INFIL_GOAL_HOW_GET_MIN_SCORE") return minScore;
    // A base score of 99 counts as 4, the top of the ordinary range: with a portion of 0.5 it
    // gives 2, while a base of 3 gives 1.5.
    if (how == "ZT_INFIL_GOAL_HOW_GET_MIN_PORTION") return (base == 99 ? 4 : base) * portion;
    return 0;
}

void ZtOpenAllStoredPractices(CSubObj* anchor, std::vector<CSubObj*>& practices, std::vector<std::string>& names) {
    COrvixCore* core = anchor ? anchor->GetCore() : nullptr;
    QuelmDataStore* store = core ? core->FileSys().Store() : nullptr;
    if (!store) return;
    std::string pattern;
    // The store is searched by encoded names, so the folder is encoded here and each path found is
    // decoded again below.
    const char* encoded = XMLEncodeInto(kZtPracticeFolder, &pattern, XML_CODEC_OBJECT);
    if (!encoded) return;
    QuelmFindPtr find(store->Find(encoded, kFindObjectsBelow));
    if (!find) return;
    for (int i = 0, n = find->Count(); i < n; ++i) {
        if (find->Seek(i) < 0) continue;
        const char* info = find->GetInfo(0);
        if (!info) continue;
        const std::string path = DbDecodeName(info);
        const std::string name = ZtShortName(path);
        // Names are compared without their folder, and the first practice found under a name wins.
        // Names the caller already had in the list count as well.
        if (name == "default" || std::find(names.begin(), names.end(), name) != names.end()) continue;
        names.push_back(name);
        // Both lists grow together so that one index serves for both. A file that could not be
        // opened must keep its place, and the caller has to check for null.
        practices.push_back(anchor->CoreOpenFile(path, kZtOpenStoredFile));
    }
}

int ZtSizeCount(CAttr* count, int n, bool numbered) {
    if (!count) return 0;
    int result = 0;
    {
        // The lock covers the new size and the filling that goes with it as one step, and is
        // released before the numbering below runs.
        CEngineUpdateLock lock(count->CoreEngine());
        if (count->GetSize() != n) {
            count->SetDimSize(n);
            count->OnSizeChanged(kSizeChangedFlags);
            result = 1;
        }
    }
    // Numbering runs even if the size did not change, so wrong numbers in a list of the right
    // length are also put right.
    return numbered ? result | FnIndexFromOne(count) : result;
}

int ZtStoreText(CAttr* attr, const std::string& text, int index) {
    if (!attr) return 0;
    if (attr->GetCount() != attr->GetSize()) attr->OnSizeChanged(4);
    // Equal text is not stored again and reports no change. An index beyond the count cannot be
    // compared and goes on to the store.
    if (index < attr->GetCount() && attr->GetStr(index) == text) return 0;
    // A negative result must not leave here: callers combine results with |, and -1 would make the
    // whole run look changed.
    return std::max(0, attr->SetStr(text.c_str(), index, 0, kVariantInterval, ""));
}

int ZtStoreNumber(CAttr* attr, double value, int index, const char* unit) {
    if (!attr) return 0;
    if (attr->GetCount() != attr->GetSize()) attr->OnSizeChanged(4);
    // The value is handed over in the given unit, and Done reports the outcome to the caller.
    CBulkWrite write(attr, unit);
    write.Values(&value, 1, index);
    return write.Done();
}

int FnZTGoalSCMScore(CAttr*, CSubObj* goal) {
    CAttr* numbers = FnOutput("ZT_INFIL_GOAL_NUM_SCM_OPTION_SHOW", goal);
    CAttr* labels = FnOutput("ZT_INFIL_GOAL_SCM_OPTION_NAME", goal);
    CAttr* scores = FnOutput("ZT_INFIL_GOAL_SCM_OPTION_SCORE", goal);
    CAttr* forbidden = FnOutput("ZT_INFIL_GOAL_DISALLOWED_SCM_NAME", goal);
    if (!goal) return 0;
    CAttr* weightAttr = GetParam("ZT_INFIL_GOAL_CHAR_SCORE_INT", goal);
    std::vector<double> weights;
    // A missing weight counts as 0, so that characteristic adds nothing and cannot forbid an
    // option.
    for (int j = 0, n = weightAttr ? weightAttr->GetSize() : 0; j < n; ++j)
        weights.push_back(ValueOr(weightAttr, j, nullptr, 0));

    std::vector<CSubObj*> practices;
    std::vector<std::string> names;
    ZtOpenAllStoredPractices(goal, practices, names);
    std::vector<Candidate> found;
    std::vector<std::string> disallowed;
    for (size_t p = 0; p < practices.size(); ++p) {
        CSubObj* characteristics =
            practices[p] ? ZtFirstEntryObj(GetParam("ZT_INFIL_PRACT_COMP_CHAR_OBJ_PTR", practices[p])) : nullptr;
        CAttr* options = characteristics ? GetParam("ZT_INFIL_PRACT_CHAR_OPTION_NAME", characteristics) : nullptr;
        CAttr* table = characteristics ? GetParam("ZT_INFIL_PRACT_CHAR_SCORE_INT", characteristics) : nullptr;
        // A table without a second dimension is read as a single column. Without a table there are
        // no rows, so the options of that practice score 0 and are not listed.
        const int rows = table ? table->Dims().GetSize(0) : 0, cols = table ? std::max(1, table->Dims().GetSize(1)) : 0;
        for (int o = 0, n = options ? options->GetCount() : 0; o < n; ++o) {
            double score = 0;
            bool allowed = true;
            for (size_t j = 0; j < weights.size(); ++j) {
                // A characteristic beyond the practice's table scores nothing.
                const int at = static_cast<int>(j);
                double s = at < rows && o < cols ? table->GetFloat(at, o, kVariantInterval, nullptr) : 0;
                // An unset score must count as 0; the large negative no value would otherwise
                // swamp the sum.
                if (!std::isfinite(s) || s == kNoValueFloat) s = 0;
                // A forbidding weight acts only if the option scores above 0 on that
                // characteristic. The practice's name, without the option, goes on the list once
                // for each option forbidden, so it can appear more than once.
                if (ZtForbiddingWeight(weights[j]) && s > 0) {
                    disallowed.push_back(names[p]);
                    allowed = false;
                    // One forbidding characteristic is enough; going on could list the same option
                    // again.
                    break;
                }
                // Weights 3 and -2 with scores 4 and 1 give 12 - 2 = 10.
                score += s * weights[j];
            }
            if (allowed && score > kZeroBelow) found.push_back({ZtOptionLabel(names[p], options->GetStr(o)), score});
        }
    }
    // Best first; among equal scores the option found later comes first.
    std::reverse(found.begin(), found.end());
    // The sort must be stable or the reversal above would be lost. Options found as A 5, B 7, C 5
    // are reversed to C, B, A and end as B, C, A.
    std::stable_sort(found.begin(), found.end(), [](const Candidate& a, const Candidate& b) { return a.score > b.score; });

    const int k = static_cast<int>(found.size());
    // The count keeps at least one row, which is numbered only when there is an option to show.
    // Sizing comes before the stores, which write by row.
    int result = ZtSizeCount(numbers, std::max(k, 1), k > 0);
    // With no scoring option, the one row left is blanked so that it does not show the result of
    // an earlier run.
    if (k == 0) {
        result |= ZtStoreText(labels, "", 0);
        result |= ZtStoreNumber(scores, kNoValueFloat, 0, nullptr);
    }
    for (int i = 0; i < k; ++i) {
        result |= ZtStoreText(labels, found[static_cast<size_t>(i)].label, i);
        result |= ZtStoreNumber(scores, found[static_cast<size_t>(i)].score, i, nullptr);
    }
    // The forbidden list is rewritten on every run, also when no option scores.
    const int d = static_cast<int>(disallowed.size());
    result |= ZtSizeCount(forbidden, std::max(d, 1), false);
    if (d == 0) result |= ZtStoreText(forbidden, "", 0);
    for (int i = 0; i < d; ++i) result |= ZtStoreText(forbidden, disallowed[static_cast<size_t>(i)], i);
    return result;
}

int FnZTSiteDesignCompObjectiveObjPtr(CAttr* trigger, CSubObj* site) {
    CAttr* entries = SizedOutput(kDesignObjectives, site);
    if (!site || !entries) return 0;
    const std::string objective = TextAt(GetParam(kSiteObjective, site), 0);
    CAttr* designs = GetParam(kMainDesigns, site);
    // A new site objective replaces the entries of every design, also those chosen individually.
    // Other triggers take the path below, which fills only unset entries.
    if (trigger && trigger->GetName() == kSiteObjective) {
        const int result = CAttr::SetAllStr(entries, objective.c_str(), kVariantInterval, nullptr);
        // The index is reset and announced even if the entries already held this objective, as the
        // result of the store is not looked at first.
        if (CAttr* changed = GetParamEx("ZT_SITE_CHANGED_DESIGN_INDEX", site, kFindOrCreate)) {
            changed->SetFloat(-999, 0, 0, kVariantInterval, nullptr);
            AnnounceChange(changed);
        }
        return std::max(0, result);
    }
    int result = 0;
    for (int i = 0, n = designs ? designs->GetCount() : 0; i < n; ++i) {
        // An entry counts as unset if it contains one of these words, so "ENTRY_NONE" is filled
        // with the site's objective while an individual choice stays. The comparison depends on
        // case.
        const std::string text = TextAt(entries, i);
        if (text.find("default") != std::string::npos || text.find("DEFAULT") != std::string::npos ||
            text.find("NONE") != std::string::npos)
            result |= ZtStoreText(entries, objective, i);
    }
    return result;
}

int FnZTObjectiveParentPtr(CAttr*, CSubObj* results) {
    CAttr* parent = FnOutput("ZT_DESIGN_OBJECTIVE_PARENT_PTR", results);
    if (!results || !parent) return 0;
    CSubObj* design = ZtFindInfilObj(results);
    const ZtRole role = ZtDesignRole(design);
    // Designs in these two roles have no objective of their own: the pointer says none and is
    // locked.
    if (role == ZtRole::SiteLimitations || role == ZtRole::Embedded) {
        parent->SetEditable(false);
        return ZtStoreText(parent, "ENTRY_NONE", 0);
    }
    CSubObj* site = ZtFindSiteObj(results);
    // Outside a site the choice belongs to the user, so the pointer is opened for editing and its
    // value left as it is.
    if (!CSubObj::IsType(site, kZtSiteType)) {
        parent->SetEditable(true);
        return 0;
    }
    CAttr* designs = GetParam(kMainDesigns, site);
    CAttr* objectives = GetParam(kDesignObjectives, site);
    // The site's lists of main designs and of objectives run in parallel: the place of this design
    // in the first picks its objective from the second.
    int i = 0;
    const int n = designs ? designs->GetCount() : 0;
    while (i < n && designs->GetObj(i) != design) ++i;
    // Within a site the objective is chosen in the site's list; an edit made here would be
    // overwritten on the next run, hence the lock.
    parent->SetEditable(false);
    return ZtStoreText(parent, TextAt(objectives, i), 0);
}

int FnZTObjectiveInputVals(CAttr*, CSubObj* results) {
    CAttr* count = FnOutput("ZT_DESIGN_OBJECTIVE_GOAL_NUM", results);
    CAttr* goals = FnOutput("ZT_DESIGN_OBJECTIVE_GOAL_PTR", results);
    CAttr* bases = FnOutput("ZT_DESIGN_OBJECTIVE_GOAL_BASE_SCORE", results);
    CAttr* minAreas = FnOutput("ZT_DESIGN_OBJECTIVE_GOAL_MIN_AREA", results);
    CAttr* minScores = FnOutput("ZT_DESIGN_OBJECTIVE_GOAL_SCORE_AT_MIN_AREA", results);
    CAttr* maxAreas = FnOutput("ZT_DESIGN_OBJECTIVE_GOAL_MAX_AREA", results);
    CSubObj* objective = results ? ObjectAt(GetParam("ZT_DESIGN_OBJECTIVE_PARENT_PTR", results), 0) : nullptr;
    if (!objective) {
        // Without an objective one unnumbered row remains, with an empty goal and the no value in
        // each number, replacing the copy of an earlier objective.
        int result = ZtSizeCount(count, 1, false);
        result |= ZtStoreText(goals, "", 0);
        for (CAttr* out : {bases, minAreas, minScores, maxAreas}) result |= ZtStoreNumber(out, kNoValueFloat, 0, nullptr);
        return result;
    }
    CAttr* list = GetParam("ZT_INFIL_LANDUSE_GOAL_PTR", objective);
    CAttr* baseScores = GetParam("ZT_INFIL_LANDSCAPE_GOAL_SCORE_INT", objective);
    // An objective whose goal list is empty still gets one row, as the outputs keep at least one
    // entry.
    const int n = std::max(1, list ? list->GetCount() : 0);
    int result = ZtSizeCount(count, n, true);
    for (int i = 0; i < n; ++i) {
        // The goal may be null, for instance in the single row of an empty list; its areas and
        // score then become 0, not the no value.
        CSubObj* goal = ObjectAt(list, i);
        result |= ZtStoreText(goals, TextAt(list, i), i);
        const int base = WholeOr(baseScores, i, nullptr, 0);
        result |= ZtStoreNumber(bases, base, i, nullptr);
        const auto read = [&](const char* name, const char* unit) {
            return goal ? ValueOr(GetParam(name, goal), 0, unit, 0) : 0.0;
        };
        // Areas are read and stored in the same unit, so no factor may be applied between the two.
        result |= ZtStoreNumber(minAreas, read("ZT_INFIL_GOAL_MIN_AREA", "U_FT2"), i, "U_FT2");
        result |= ZtStoreNumber(maxAreas, read("ZT_INFIL_GOAL_MAX_AREA", "U_FT2"), i, "U_FT2");
        const std::string how = goal ? ZtChoiceAt("ZT_INFIL_GOAL_HOW_GET_MIN", goal, 0) : std::string();
        // Only the input that belongs to the choice is read, because FnZTGoalObjFn keeps the other
        // one at the no value. A base of 99 with a portion of 0.25 gives 4 * 0.25 = 1; any other
        // choice leaves 0.
        double atMin = 0;
        if (how == "ZT_INFIL_GOAL_HOW_GET_MIN_SCORE")
            atMin = ZtScoreAtMinArea(how, base, read("ZT_INFIL_GOAL_MIN_SCORE", nullptr), 0);
        else if (how == "ZT_INFIL_GOAL_HOW_GET_MIN_PORTION")
            atMin = ZtScoreAtMinArea(how, base, 0, read("ZT_INFIL_GOAL_MIN_SCORE_PORTION", "U_FRACTION"));
        result |= ZtStoreNumber(minScores, atMin, i, nullptr);
    }
    return result;
}

int ValidateZtInfilObjectiveGoalScoreInt(CAttr* attr, const char* text, int index, int) {
    // Accepts 0 to 4 and 99, the score that ZtScoreAtMinArea counts as 4.
    return CheckScore(attr, text, index, 0, 4, 99, "MB_BAD_ZT_INFIL_OBJECTIVE_GOAL_SCORE");
}

int ValidateZtInfilGoalCharScoreInt(CAttr* attr, const char* text, int index, int) {
    // Accepts -4 to 4 and -99, the weight that ZtForbiddingWeight recognises; a positive 99 is
    // refused here.
    return CheckScore(attr, text, index, -4, 4, -99, "MB_BAD_ZT_INFIL_GOAL_CHAR_SCORE");
}

// The object functions and checks are registered; the Zt helpers above are called directly and
// need no entry.
ORVIX_REGISTER_FN(FnZTGoalSCMScore);
ORVIX_REGISTER_FN(FnZTSiteDesignCompObjectiveObjPtr);
ORVIX_REGISTER_FN(FnZTObjectiveParentPtr);
ORVIX_REGISTER_FN(FnZTObjectiveInputVals);
ORVIX_REGISTER_FN(ValidateZtInfilObjectiveGoalScoreInt);
ORVIX_REGISTER_FN(ValidateZtInfilGoalCharScoreInt);
