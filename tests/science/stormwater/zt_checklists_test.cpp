// The design checklists through the engine on the fixture's stand-alone design: the items an
// area's checklist shows by the rules of each item, the areas' done flags, the general item,
// the lock of the review history through the edit road, the review hash over every entry
// (checked with openssl), the requirement lists and the shipped item titles.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/core/orvix_core.h"
#include "science/common/outputs.h"
#include "framework/util/text_helpers.h"
#include "framework/util/titles.h"
#include "science/stormwater/stormwater_state.h"
#include "science/stormwater/zt_checklists.h"
#include "tests/external/organisation_key.h"
#include "tests/science/stormwater/stormwater_core.h"
#include "tests/support/message_capture.h"
#include "tests/support/test_env.h"

namespace {

using testenv::MessageCapture;
using testenv::StormwaterCore;

// The codes put into MessageCapture::answers to reply to the lock question.
constexpr int kYes = 6;
constexpr int kNo = 7;

CAttr* Param(CSubObj* object, const char* name) { return StormwaterCore::Param(object, name); }

/// Releases a parameter from its function, as a user may, so that what a test enters stays.
CAttr* Released(CSubObj* object, const char* name) {
    // The attribute is fetched with creation on, so a parameter that the object does not hold yet
    // can be released as well.
    object->GetAttr(name, GA_CREATE | GA_THIS_ONLY)->SetCalcFn("");
    return Param(object, name);
}

// A result of 0 passes as well as a positive one; only a negative one fails. The ASSERT leaves
// this helper, not the calling test, so the test goes on after a failed edit. Tests that expect an
// edit to be refused call DoCmdSetStr themselves and look at the value afterwards.
void Edit(CSubObj* object, const char* name, const std::string& text, int index = 0, const char* unit = nullptr) {
    ASSERT_GE(Param(object, name)->DoCmdSetStr(text.c_str(), index, 0, -2, unit), 0) << name << " " << text;
}

std::vector<std::string> Texts(CAttr* attr) {
    std::vector<std::string> texts;
    for (int i = 0; i < attr->GetSize(); ++i) texts.push_back(attr->GetStr(i));
    return texts;
}

/// The shipped checklist titles put into the core's program titles, as the program reads them.
void LoadShippedTitles(COrvixCore& core) {
    std::ifstream file(testenv::SourceDir() + "/resources/Text/en/titles_model_stormwater_checklists.txt");
    ASSERT_TRUE(file);
    std::string line;
    while (std::getline(file, line)) {
        // The key is the text before the first tab and the title is everything after it, later
        // tabs included. Lines without a tab and lines that begin with '*' are passed over. A tab
        // found means the line is not empty, so line[0] can be read.
        const size_t tab = line.find('\t');
        if (tab != std::string::npos && line[0] != '*')
            core.Titles().SetTitle(line.substr(0, tab).c_str(), line.substr(tab + 1).c_str(), TITLE_PROGRAM);
    }
}

class ZtChecklists : public ::testing::Test {
protected:
    StormwaterCore catalog;
    CSubObj* design = nullptr;
    CSubObj* requirements = nullptr;
    CSubObj* general = nullptr;

    // The titles are loaded before the first run because the item descriptions calculated in it
    // are title texts, which the tests later compare with TitlesGet. StormwaterState is reached
    // through a shared accessor and outlives a single test, so it is reset for each one.
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        ASSERT_TRUE(catalog.imported);
        LoadShippedTitles(catalog.core);
        StormwaterState::Get().Reset();
        design = catalog.StandAloneDesign();
        ASSERT_NE(design, nullptr);
        // Layer limits deep enough for the depths the tests type into the areas' copies.
        for (const char* practice : {"zt-rrat-scms\\fixture-impervious", "zt-rrat-scms\\fixture-bioretention"})
            StormwaterCore::StorePracticeMaxDepth(catalog.Open(practice), 36);
        StormwaterCore::StoreFixtureInputs(design);
        CSubObj* controls = catalog.Open("zt-rrat-controls\\fixture");
        ASSERT_NE(controls, nullptr);
        requirements = StormwaterCore::Sub(controls, "ZT_REQ_CHECK_OBJ_PTR");
        general = StormwaterCore::Sub(design, "ZT_GENERAL_CHECK_OBJ_PTR");
        ASSERT_NE(requirements, nullptr);
        ASSERT_NE(general, nullptr);
        Param(requirements, "ZT_REQ_CHECK_ELEM_ITEM_DESC");
        Param(requirements, "ZT_REQ_CHECK_GENERAL_ITEM_DESC");
        catalog.Run();
        // NeedAll and the item numbers used in the tests assume these nine entries, so a different
        // count stops every test here instead of giving misleading failures later.
        ASSERT_EQ(Param(requirements, "ZT_REQ_CHECK_ELEM_ITEM_DESC")->GetSize(), 9);
    }
    CSubObj* AreaCheck(int area) { return Param(design, "ZT_INFIL_TABLE_ELEM_CHECK_OBJ_PTR")->GetObj(area); }
    /// Switches the need of every element and general item on, through the edit road.
    void NeedAll() {
        // Only enters the edits. The checklists follow at the next run, which Shown and Hash do
        // themselves; a test that reads parameters directly has to call catalog.Run() first.
        for (int i = 0; i < 9; ++i) Edit(requirements, "ZT_REQ_CHECK_ELEM_NEED", "Yes", i);
        Edit(requirements, "ZT_REQ_CHECK_GENERAL_NEED", "Yes", 0);
    }
    /// The element items the area's checklist shows, as indices of the item list; none for the
    /// one empty item.
    std::vector<int> Shown(int area) {
        // Runs the engine, so edits made before the call count. An item is recognised by its full
        // text in the requirement list, not by position, because a checklist holds only the items
        // that apply. A text found nowhere is kept as -1 instead of being dropped, so a check that
        // nothing is shown fails on it.
        CSubObj* check = AreaCheck(area);
        Param(check, "ZT_ELEM_CHECK_ITEM_DESC");
        Param(check, "ZT_ELEM_CHECK_NUM_ITEMS");
        catalog.Run();
        const std::vector<std::string> items = Texts(Param(requirements, "ZT_REQ_CHECK_ELEM_ITEM_DESC"));
        std::vector<int> shown;
        for (const std::string& text : Texts(Param(check, "ZT_ELEM_CHECK_ITEM_DESC"))) {
            if (text.empty()) continue;
            int at = -1;
            for (size_t i = 0; i < items.size(); ++i)
                if (items[i] == text) at = static_cast<int>(i);
            shown.push_back(at);
        }
        return shown;
    }
    static bool Has(const std::vector<int>& shown, int item) {
        for (int s : shown)
            if (s == item) return true;
        return false;
    }
    // Looks the hash up, runs the engine and reads the result, so each call includes the edits
    // made since the last one. Code that needs the hash as it stood earlier must keep the returned
    // string.
    std::string Hash() {
        Param(general, "ZT_GENERAL_HIST_HASH_STR");
        catalog.Run();
        return Param(general, "ZT_GENERAL_HIST_HASH_STR")->GetStr(0);
    }
};

TEST_F(ZtChecklists, AnAreaShowsTheNeededItemsWhoseRuleHolds) {
    CSubObj* open = catalog.Open("zt-rrat-scms\\fixture-impervious");
    CSubObj* layered = catalog.Open("zt-rrat-scms\\fixture-bioretention");
    ASSERT_NE(open, nullptr);
    ASSERT_NE(layered, nullptr);
    // The three practice figures that the cases type in are released first, or their functions
    // could put calculated values back during the run in Shown.
    Released(open, "ZT_INFIL_PRACT_VEG_EXTRACT_DEPTH");
    Released(open, "ZT_INFIL_PRACT_AFFECT_INFIL_DEPTH");
    Released(open, "ZT_INFIL_PRACT_VEG_TYPE");
    EXPECT_TRUE(Shown(0).empty()) << "nothing is needed yet";
    // With no item to show, the number list holds no value, which is not the same as 0. The
    // general checklist differs: its one empty item is still numbered 1, as the test of the
    // embedded design expects.
    EXPECT_EQ(Param(AreaCheck(0), "ZT_ELEM_CHECK_NUM_ITEMS")->GetFloat(0, 0, kVariantInterval, nullptr), kNoValueFloat);
    NeedAll();
    // A null object stands for the design itself. The numeric rules come in pairs around a limit:
    // a soil depth of 24 in hides item 0 and 30 shows it, an extraction depth of 3 hides item 6
    // and 3.5 shows it. Values stay in place from case to case, so each case checks its own item
    // and no other.
    const struct {
        const char* name;
        CSubObj* object;
        const char* value;
        int item;
        bool shown;
    } cases[] = {
        {"ZT_INFIL_AREA_DEPTH_SOIL_TO_IMPERVIOUS", nullptr, "30", 0, true},
        {"ZT_INFIL_AREA_DEPTH_SOIL_TO_IMPERVIOUS", nullptr, "24", 0, false},
        {"ZT_INFIL_PRACT_VEG_EXTRACT_DEPTH", open, "3", 6, false},
        {"ZT_INFIL_PRACT_VEG_EXTRACT_DEPTH", open, "3.5", 6, true},
        {"ZT_INFIL_PRACT_AFFECT_INFIL_DEPTH", open, "24", 7, false},
        {"ZT_INFIL_PRACT_AFFECT_INFIL_DEPTH", open, "30", 7, true},
        {"ZT_INFIL_PRACT_VEG_TYPE", open, "ZT_INFIL_PRACT_VEG_TYPE_NORMAL", 5, false},
        {"ZT_INFIL_PRACT_VEG_TYPE", open, "ZT_INFIL_PRACT_VEG_TYPE_HYDROPHILLIC", 5, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.value);
        // The condition covers both tests before the question mark: a value for a practice goes in
        // without a unit, and only the soil depth of the design, item 0, is given in inches.
        Edit(c.object ? c.object : design, c.name, c.value, 0, c.object || c.item != 0 ? nullptr : "U_INCH");
        EXPECT_EQ(Has(Shown(0), c.item), c.shown);
    }
    // The layered practice of area 2 with two layers needs its specifications.
    EXPECT_TRUE(Has(Shown(1), 4));
}

TEST_F(ZtChecklists, AnIncludedDesignNotSignedOffShowsItsItems) {
    CSubObj* practice = catalog.Open("zt-rrat-scms\\fixture-impervious");
    Released(practice, "ZT_INFIL_PRACT_UNIT_TYPE")->StoreStr("ZT_INFIL_PRACT_UNIT_TYPE_INCLUDE", 0);
    CSubObj* inputs = Param(design, "ZT_INFIL_PRACT_LAYER_INPUTS_OBJ_PTR")->GetObj(0);
    // The embedded design and what describes it are released together, so that the run in Shown
    // does not replace the design made by hand below.
    for (const char* name : {"ZT_INFIL_PRACT_NEW_EMBED_INTERNAL_DESIGN_OBJ_PTR", "ZT_INFIL_PRACT_NEW_EMBED_INTERNAL_DESIGN_STORE_TYPE",
                             "ZT_INFIL_PRACT_EMBED_PARENT_DESIGN_PTR", "ZT_INFIL_PRACT_INCLUDED_DESIGN_MULT"})
        Released(inputs, name);
    CSubObj* included = StormwaterCore::MakeSub(inputs, "ZT_INFIL_PRACT_NEW_EMBED_INTERNAL_DESIGN_OBJ_PTR", "ZT_INFIL_OBJ");
    ASSERT_NE(included, nullptr);
    Param(inputs, "ZT_INFIL_PRACT_NEW_EMBED_INTERNAL_DESIGN_STORE_TYPE")->StoreStr("EMBED_INCLUDE", 0);
    Param(inputs, "ZT_INFIL_PRACT_INPUTS_STORE_PARENT_DESIGN_NAME")->StoreStr("zt-rrat-runs\\fixture", 0);
    // Both sign-offs start at No, so both items show. Item 1 follows the designer's flag and item
    // 2 the reviewer's; turning only the first to Yes must remove item 1 and leave item 2, which
    // shows that the two are judged apart.
    Released(included, "ZT_INFIL_CHECK_DESIGN_DONE")->StoreStr("No", 0);
    Released(included, "ZT_INFIL_CHECK_REVIEW_DONE")->StoreStr("No", 0);
    NeedAll();
    std::vector<int> shown = Shown(0);
    EXPECT_TRUE(Has(shown, 1));
    EXPECT_TRUE(Has(shown, 2));
    // Computed by the design's own checks, not entered: stored as they would be.
    Param(included, "ZT_INFIL_CHECK_DESIGN_DONE")->StoreStr("Yes", 0);
    // The flag was stored past the edit road, so the change is announced by hand; Shown then runs
    // the engine and the checklist can follow it.
    AnnounceChange(Param(included, "ZT_INFIL_CHECK_DESIGN_DONE"));
    shown = Shown(0);
    EXPECT_FALSE(Has(shown, 1)) << "signed off by its designer";
    EXPECT_TRUE(Has(shown, 2));
}

TEST_F(ZtChecklists, OneOpenLayerShowsTheSurfaceStorageItemInsteadOfTheLayerSpecifications) {
    CSubObj* layered = catalog.Open("zt-rrat-scms\\fixture-bioretention");
    // Layer count and layer materials are both released, then the count is cut to one, so the
    // practice keeps the single layer set here. With its two layers the same practice shows item
    // 4, as the first test of the checklists expects.
    CAttr* layers = Released(layered, "ZT_INFIL_PRACT_LAYER_NUM");
    Released(layered, "ZT_INFIL_PRACT_LAYER_MATL_OBJ_PTR");
    layers->SetDimSize(1);
    StormwaterCore::StoreInputLayers(design, 1, {{"#ENTRY_NONE", 6, false, false}});
    CSubObj* inputs = Param(design, "ZT_INFIL_PRACT_LAYER_INPUTS_OBJ_PTR")->GetObj(1);
    CAttr* storage = Released(inputs, "ZT_INFIL_PRACT_INPUTS_SURFACE_STORAGE_DEPTH");
    // Item 8 depends on the depth of surface storage: 0 in hides it, 2 in shows it. Item 4 stays
    // hidden both times, so the storage depth does not bring the layer specifications back.
    storage->SetFloat(0, 0, 0, kVariantInterval, "U_INCH");
    NeedAll();
    std::vector<int> shown = Shown(1);
    EXPECT_FALSE(Has(shown, 4));
    EXPECT_FALSE(Has(shown, 8)) << "no surface storage";
    storage->SetFloat(2, 0, 0, kVariantInterval, "U_INCH");
    // Shown has already calculated with a depth of 0, so the new depth has to be announced or the
    // checklist could keep its old answer.
    AnnounceChange(storage);
    shown = Shown(1);
    EXPECT_FALSE(Has(shown, 4));
    EXPECT_TRUE(Has(shown, 8));
}

TEST_F(ZtChecklists, AnAreaIsDoneWhenEveryShownItemIsDoneOnItsSide) {
    NeedAll();
    // Area 1 is the empty case: with every need switched on it still shows no item, and an area
    // with nothing to do counts as done on both sides. Area 2 has items nobody has marked, so it
    // starts as not done.
    ASSERT_TRUE(Shown(0).empty()) << "area 1 shows no item";
    ASSERT_FALSE(Shown(1).empty());
    CAttr* designDone = Param(design, "ZT_INFIL_TABLE_ELEM_CHECK_DESIGN_DONE");
    CAttr* reviewDone = Param(design, "ZT_INFIL_TABLE_ELEM_CHECK_REVIEW_DONE");
    catalog.Run();
    EXPECT_EQ(designDone->GetInt(0, 0), 1);
    EXPECT_EQ(reviewDone->GetInt(0, 0), 1);
    EXPECT_EQ(designDone->GetInt(1, 0), 0);
    CSubObj* check = AreaCheck(1);
    const int n = Param(check, "ZT_ELEM_CHECK_NUM_ITEMS")->GetSize();
    // Every item is marked done by the designer, while the reviewer sends just the last one back.
    // One item that is not "yes" is enough to keep the review flag at 0, and it must not pull the
    // design flag down with it.
    for (int j = 0; j < n; ++j) {
        Edit(check, "ZT_ELEM_CHECK_DESIGN_CHECK_DONE", "ZT_CHECK_DONE_YES", j);
        Edit(check, "ZT_ELEM_CHECK_REVIEW_CHECK_DONE", j == n - 1 ? "ZT_CHECK_DONE_RETURN_TO_DESIGN" : "ZT_CHECK_DONE_YES", j);
    }
    catalog.Run();
    EXPECT_EQ(designDone->GetInt(1, 0), 1);
    EXPECT_EQ(reviewDone->GetInt(1, 0), 0);
}

TEST_F(ZtChecklists, TheGeneralItemNeedsAnIncentive) {
    NeedAll();
    Param(general, "ZT_GENERAL_CHECK_ITEM_DESC");
    catalog.Run();
    // The need is already switched on here, so the blank comes from the incentive alone. A
    // checklist without items still holds one entry with an empty text, not zero entries.
    EXPECT_EQ(Texts(Param(general, "ZT_GENERAL_CHECK_ITEM_DESC")), std::vector<std::string>{""});
    Edit(design, "ZT_DESIGN_INCENTIVE_REDEV_PORTION", "5");
    catalog.Run();
    EXPECT_EQ(Texts(Param(general, "ZT_GENERAL_CHECK_ITEM_DESC")),
              std::vector<std::string>{TitlesGet(kZtGeneralItemKey)});
    EXPECT_EQ(Param(general, "ZT_GENERAL_CHECK_NUM_ITEMS")->GetFloat(0, 0, kVariantInterval, nullptr), 1);
}

TEST_F(ZtChecklists, ConfirmingALockAsksOnceOpensTheNextEntryAndKeepsTheHash) {
    MessageCapture messages;
    // The hash is taken before the name and date are entered, and the test does not run the engine
    // again. Confirming the lock must therefore store the hash as it was last calculated, which
    // the check of the stored hash below relies on.
    const std::string hash = Hash();
    ASSERT_EQ(hash.size(), 64u);
    Edit(general, "ZT_GENERAL_HIST_DESIGNER_NAME", "Ann Designer");
    Edit(general, "ZT_GENERAL_HIST_DESIGNER_DATE", "03/04/2025");
    // Read back after the edit instead of reusing the typed text, so the later comparison with
    // entry 1 holds in whatever form the date is stored.
    const std::string date = Param(general, "ZT_GENERAL_HIST_DESIGNER_DATE")->GetStr(0);
    // No: the switch stays open and the history unchanged.
    MessageCapture::answers = {kNo};
    CAttr* lock = Param(general, "ZT_GENERAL_HIST_DESIGNER_CHECK");
    // Called directly, because a declined lock is no failed edit to the test; what counts is the
    // state afterwards: the switch still 0 and the name list still one entry long.
    lock->DoCmdSetStr("Yes", 0, 0, -2, nullptr);
    EXPECT_EQ(lock->GetInt(0, 0), 0);
    EXPECT_EQ(Param(general, "ZT_GENERAL_HIST_DESIGNER_NAME")->GetSize(), 1);
    ASSERT_FALSE(MessageCapture::asked.empty());
    EXPECT_EQ(MessageCapture::asked.front().text, "MB_GEN_CHECK_HISTORY_WANT_TO_LOCK");
    EXPECT_EQ(MessageCapture::asked.front().type, 0x24u) << "yes/no with a question";
    // Yes: entry 1 opens with a blank name and entry 0's date; the hash is kept.
    MessageCapture::asked.clear();
    MessageCapture::answers = {kYes};
    lock->DoCmdSetStr("Yes", 0, 0, -2, nullptr);
    EXPECT_EQ(lock->GetInt(0, 0), 1);
    // Compares the whole list of messages, so a second question, or some other message during the
    // lock, would fail.
    EXPECT_EQ(MessageCapture::Keys(), std::vector<std::string>{"MB_GEN_CHECK_HISTORY_WANT_TO_LOCK"});
    CAttr* names = Param(general, "ZT_GENERAL_HIST_DESIGNER_NAME");
    ASSERT_EQ(names->GetSize(), 2);
    // The new entry's name is a single space, not an empty text. Code that looks for an unused
    // entry has to allow for that.
    EXPECT_EQ(names->GetStr(1), " ");
    EXPECT_EQ(Param(general, "ZT_GENERAL_HIST_DESIGNER_DATE")->GetStr(1), date);
    EXPECT_EQ(lock->GetInt(1, 0), 0);
    EXPECT_EQ(Param(general, "ZT_GENERAL_HIST_HASH_STR_STORE")->GetStr(0), hash);
    // Entry 0 is locked in all four fields; entry 1 is open.
    MessageCapture::asked.clear();
    for (const char* name : {"ZT_GENERAL_HIST_DESIGNER_NAME", "ZT_GENERAL_HIST_DESIGNER_NOTES",
                             "ZT_GENERAL_HIST_DESIGNER_DATE", "ZT_GENERAL_HIST_DESIGNER_CHECK"}) {
        const std::string before = Param(general, name)->GetStr(0);
        // The date field gets another well-formed date, so that it is the lock and not the format
        // that turns it down. "No" in the check field is an attempt to open the lock again, which
        // must fail like the others.
        Param(general, name)->DoCmdSetStr(std::string(name).find("DATE") != std::string::npos ? "05/06/2025" : "No", 0, 0, -2,
                                          nullptr);
        EXPECT_EQ(Param(general, name)->GetStr(0), before) << name;
    }
    // Counts only the lock message, one for each of the four refused edits, so other messages in
    // between do not disturb the result.
    int locked = 0;
    for (const std::string& asked : MessageCapture::Keys()) locked += asked == "MB_GEN_CHECK_HISTORY_LOCKED";
    EXPECT_EQ(locked, 4);
    Edit(general, "ZT_GENERAL_HIST_DESIGNER_NAME", "Ben Designer", 1);
    EXPECT_EQ(names->GetStr(1), "Ben Designer");
    // The reviewer side keeps its own list: its entry 0 asks as well.
    MessageCapture::asked.clear();
    MessageCapture::answers = {kNo};
    Param(general, "ZT_GENERAL_HIST_REVIEWER_CHECK")->DoCmdSetStr("Yes", 0, 0, -2, nullptr);
    ASSERT_FALSE(MessageCapture::asked.empty());
    EXPECT_EQ(MessageCapture::asked.front().text, "MB_GEN_CHECK_HISTORY_WANT_TO_LOCK");
}

TEST_F(ZtChecklists, TheHashCoversEveryEntryOfEveryChecklist) {
    NeedAll();
    CSubObj* check = AreaCheck(1);
    ASSERT_GE(Shown(1).size(), 1u);
    // Three rows of notes on the area's checklist, as a user resizes it.
    CAttr* count = Param(check, "ZT_ELEM_CHECK_NUM_ITEMS");
    // The count is released from its function before it is set to 3, otherwise the next run could
    // return it to the number of items shown. The notes are then told of the new size before rows
    // 0 to 2 are typed.
    count->SetCalcFn("");
    count->SetDimSize(3);
    CAttr* notes = Param(check, "ZT_ELEM_CHECK_ITEM_DESIGN_NOTES");
    notes->OnSizeChanged(4);
    for (int i = 0; i < 3; ++i) Edit(check, "ZT_ELEM_CHECK_ITEM_DESIGN_NOTES", "note " + std::to_string(i), i);
    const std::string signedHash = Hash();
    ASSERT_EQ(signedHash.size(), 64u);
    EXPECT_EQ(Hash(), signedHash) << "recomputing without a change";
    // Stands in for a confirmed lock: the signed hash is put in the store by hand, so the loop can
    // compare later hashes with it without going through the question.
    Param(general, "ZT_GENERAL_HIST_HASH_STR_STORE")->StoreStr(signedHash.c_str(), 0);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        Edit(check, "ZT_ELEM_CHECK_ITEM_DESIGN_NOTES", "changed", i);
        const std::string changed = Hash();
        EXPECT_NE(changed, signedHash);
        EXPECT_NE(changed, Param(general, "ZT_GENERAL_HIST_HASH_STR_STORE")->GetStr(0));
        // Putting the old text back must give the signed hash again: it depends on what the
        // entries hold, not on how often they were edited. It also lets the next round change one
        // row alone.
        Edit(check, "ZT_ELEM_CHECK_ITEM_DESIGN_NOTES", "note " + std::to_string(i), i);
        EXPECT_EQ(Hash(), signedHash);
    }
    // A text moved from one entry to the next: "ab" + "" against "a" + "b" against "" + "ab".
    Edit(check, "ZT_ELEM_CHECK_ITEM_DESIGN_NOTES", "ab", 1);
    Edit(check, "ZT_ELEM_CHECK_ITEM_DESIGN_NOTES", "", 2);
    // The three hashes must all differ. If the entries were simply joined, each arrangement would
    // read "ab" and hash alike, so a text could move between entries unnoticed.
    const std::string first = Hash();
    Edit(check, "ZT_ELEM_CHECK_ITEM_DESIGN_NOTES", "a", 1);
    Edit(check, "ZT_ELEM_CHECK_ITEM_DESIGN_NOTES", "b", 2);
    const std::string split = Hash();
    Edit(check, "ZT_ELEM_CHECK_ITEM_DESIGN_NOTES", "", 1);
    Edit(check, "ZT_ELEM_CHECK_ITEM_DESIGN_NOTES", "ab", 2);
    const std::string second = Hash();
    EXPECT_NE(first, split);
    EXPECT_NE(first, second);
    EXPECT_NE(split, second);
}

TEST_F(ZtChecklists, ALayerDepthEditedAfterSigningChangesTheNetResultsAndTheHash) {
    MessageCapture messages;
    CAttr* netRunoff = Param(design, "ZT_INFIL_NET_RUNOFF_VOL");
    CAttr* netFirstFlush = Param(design, "ZT_INFIL_NET_FIRST_FLUSH_RUNOFF_VOL");
    Edit(general, "ZT_GENERAL_HIST_DESIGNER_NAME", "Ann Designer");
    const std::string signedHash = Hash();
    const double runoff = netRunoff->GetFloat(0, 0, kVariantInterval, "U_FT3");
    const double firstFlush = netFirstFlush->GetFloat(0, 0, kVariantInterval, "U_FT3");
    MessageCapture::answers = {kYes};
    // The name was entered before the hash was taken, so confirming the lock is the only step in
    // between. The hash must be the same after a fresh run, or each signature would make itself
    // out of date.
    Edit(general, "ZT_GENERAL_HIST_DESIGNER_CHECK", "Yes");
    ASSERT_EQ(Param(general, "ZT_GENERAL_HIST_HASH_STR_STORE")->GetStr(0), signedHash);
    EXPECT_EQ(Hash(), signedHash) << "the lock itself changes nothing signed";
    // Area 2's stone layer made deeper through the edit road.
    CSubObj* inputs = Param(design, "ZT_INFIL_PRACT_LAYER_INPUTS_OBJ_PTR")->GetObj(1);
    Edit(inputs, "ZT_INFIL_PRACT_LAYER_INPUTS_DEPTH_DESIGN", "20", 1, "U_INCH");
    const std::string changed = Hash();
    // Either net result may be the one that moves, so a change in one of them is enough.
    EXPECT_TRUE(netRunoff->GetFloat(0, 0, kVariantInterval, "U_FT3") != runoff ||
                netFirstFlush->GetFloat(0, 0, kVariantInterval, "U_FT3") != firstFlush)
        << "the net results follow the layer";
    EXPECT_NE(changed, signedHash);
    // The second comparison is not a repeat: if the edit also refreshed the stored hash, the two
    // would agree and a change after signing would not show.
    EXPECT_NE(changed, Param(general, "ZT_GENERAL_HIST_HASH_STR_STORE")->GetStr(0));
}

TEST_F(ZtChecklists, ADesignThatIsNotItsOwnMainDesignHasNoHashAndOneEmptyItem) {
    CSubObj* inputs = Param(design, "ZT_INFIL_PRACT_LAYER_INPUTS_OBJ_PTR")->GetObj(0);
    inputs->GetAttr("ZT_INFIL_PRACT_NEW_EMBED_INTERNAL_DESIGN_OBJ_PTR", GA_CREATE | GA_THIS_ONLY)->SetCalcFn("");
    CSubObj* embedded = StormwaterCore::MakeSub(inputs, "ZT_INFIL_PRACT_NEW_EMBED_INTERNAL_DESIGN_OBJ_PTR", "ZT_INFIL_OBJ");
    ASSERT_NE(embedded, nullptr);
    CSubObj* check = StormwaterCore::Sub(embedded, "ZT_GENERAL_CHECK_OBJ_PTR");
    ASSERT_NE(check, nullptr);
    // Looked up before the run, so that both are asked for when the engine calculates.
    CAttr* hash = Param(check, "ZT_GENERAL_HIST_HASH_STR");
    CAttr* items = Param(check, "ZT_GENERAL_CHECK_ITEM_DESC");
    catalog.Run();
    EXPECT_EQ(hash->GetStr(0), "");
    EXPECT_EQ(Texts(items), std::vector<std::string>{""});
    EXPECT_EQ(Param(check, "ZT_GENERAL_CHECK_NUM_ITEMS")->GetFloat(0, 0, kVariantInterval, nullptr), 1);
    // The text to be hashed is empty as well, so the design is turned away before any entry is
    // gathered, not just at the last step.
    EXPECT_EQ(ZtDesignCheckHashText(check), "");
}

TEST_F(ZtChecklists, TheHashIsTheKeyedDigestOfTheEntryTextAsOpensslGivesIt) {
    // The key has to be in place before Hash() runs, because openssl is given the same one below
    // and the digests agree only under one key.
    const externaltest::OrganisationKey key("Checklist.Test.Signing.Key.0001", "checklists/signing.key");
    if (!key.Usable()) GTEST_SKIP() << "a root-owned key file cannot be made here";
    Edit(general, "ZT_GENERAL_CHECK_ITEM_DESIGN_NOTES", "signed note", 0);
    const std::string hash = Hash();
    const std::string text = ZtDesignCheckHashText(general);
    // Each entry's text follows its length, as here: "signed note" has 11 characters. The prefix
    // marks where an entry ends, which is what keeps "ab" and "" apart from "a" and "b" in the
    // test of moved text.
    ASSERT_NE(text.find("11:signed note"), std::string::npos) << text;
    const std::string path = testenv::WriteFile("checklists/hash_text.bin", text);
    // With -r openssl prints the digest first and the file name after it, so the first 64
    // characters of the line are the SHA-256 digest in hex. Error output is thrown away; if
    // openssl cannot run, no line arrives and the ASSERT on the read fails the test.
    const std::string command =
        "openssl dgst -sha256 -mac HMAC -macopt key:Checklist.Test.Signing.Key.0001 -r '" + path + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[256] = {};
    const bool read = fgets(line, sizeof line, pipe) != nullptr;
    pclose(pipe);
    ASSERT_TRUE(read) << "openssl gave nothing";
    std::string digest(line, 64);
    // openssl writes its hex digits in lower case and the checklist's hash uses upper case. The
    // cast to unsigned char is needed because toupper is undefined for negative values.
    for (char& c : digest) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(hash, digest);
}

TEST_F(ZtChecklists, TheRequirementListHoldsTheEightLevelTitles) {
    CSubObj* controls = catalog.Open("zt-rrat-controls\\fixture");
    CAttr* list = Param(controls, "ZT_REQ_LIST");
    catalog.Run();
    ASSERT_EQ(list->GetSize(), 8);
    EXPECT_EQ(list->GetStr(0), TitlesGet("STR_ZT_REQ_LIST_MIN_TSS_FOR_YELLOW"));
    EXPECT_EQ(list->GetStr(7), TitlesGet("STR_ZT_REQ_LIST_MAX_POLL_DEPTH_FOR_GREEN"));
    // Without this check the comparison above would also pass if both sides held only the key,
    // with no title loaded for it.
    EXPECT_NE(list->GetStr(7), "STR_ZT_REQ_LIST_MAX_POLL_DEPTH_FOR_GREEN") << "a title of the shipped file";
    // The item numbers count from 1, so index 8, the ninth item, reads 9.
    EXPECT_EQ(Param(requirements, "ZT_REQ_CHECK_ELEM_NUM_ITEMS")->GetFloat(8, 0, kVariantInterval, nullptr), 9);
    // Each element item is recognised as itself: the first key title it contains is its own.
    const std::vector<std::string> items = Texts(Param(requirements, "ZT_REQ_CHECK_ELEM_ITEM_DESC"));
    // For each item the search takes the first key whose title occurs in its text, so an earlier
    // title contained in a later item would win and give the wrong index. If no title matches,
    // first ends at the number of keys and the check fails too.
    for (size_t i = 0; i < items.size(); ++i) {
        size_t first = 0;
        while (first < std::size(kZtElemItemKeys) && items[i].find(TitlesGet(kZtElemItemKeys[first])) == std::string::npos)
            ++first;
        EXPECT_EQ(first, i) << items[i];
    }
}

TEST(ZtChecklistTitles, NoShippedItemTitleContainsAnother) {
    std::ifstream file(testenv::SourceDir() + "/resources/Text/en/titles_model_stormwater_checklists.txt");
    ASSERT_TRUE(file);
    std::vector<std::string> keys(std::begin(kZtElemItemKeys), std::end(kZtElemItemKeys));
    keys.push_back(kZtGeneralItemKey);
    // Kept in step with keys: titles[k] belongs to keys[k], with the general item last. A key that
    // the file does not hold leaves its title empty.
    std::vector<std::string> titles(keys.size());
    std::string line;
    while (std::getline(file, line)) {
        const size_t tab = line.find('\t');
        if (tab == std::string::npos) continue;
        for (size_t k = 0; k < keys.size(); ++k)
            if (line.substr(0, tab) == keys[k]) titles[k] = line.substr(tab + 1);
    }
    for (size_t a = 0; a < keys.size(); ++a) {
        // Has to stop the test before the inner loop: an empty text is found in every string, so
        // one title left empty would be reported as contained in all the others.
        ASSERT_FALSE(titles[a].empty()) << keys[a];
        // Each pair is tried in both directions, since a short title can sit inside a long one but
        // not the other way round.
        for (size_t b = 0; b < keys.size(); ++b)
            if (a != b) EXPECT_EQ(titles[a].find(titles[b]), std::string::npos) << keys[a] << " holds " << keys[b];
    }
}

}  // namespace
