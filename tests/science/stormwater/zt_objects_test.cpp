// The owner-chain look-ups of the stormwater module on the fixture's site and designs: the
// design found within the bound of 20 objects, the role and main design of every kind of
// design (a design file named like a site-limitations design stays a design file), the link
// of a main design with the target's bag of referring pointers, the storm of the controls
// with and without a default controls file, and the practice-inputs accessors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/database/db_sys.h"
#include "science/stormwater/zt_objects.h"
#include "science/stormwater/zt_pract_inputs.h"
#include "tests/science/stormwater/stormwater_core.h"

namespace {

using testenv::StormwaterCore;

// GoogleTest builds a new fixture object for every test, so each test works on its own catalog
// member. Pointers taken from it must not be kept beyond the test that took them.
class ZtObjects : public ::testing::Test {
protected:
    StormwaterCore catalog;

    // A failed ASSERT in SetUp keeps the test body from running, so the tests below use the
    // catalog without checking the import again.
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        ASSERT_TRUE(catalog.imported);
    }
    /// A chain of routing elements below the design, each held by the one above: chain[k] lies
    /// k + 1 levels below the design.
    std::vector<CSubObj*> ElementChain(CSubObj* design, int length) {
        // The vector starts with one element already made, so a length of 0 or 1 both give a chain
        // of one.
        std::vector<CSubObj*> chain{StormwaterCore::MakeSub(design, "ZT_INFIL_TABLE_ELEMENT_OBJ_PTR", kZtElementType)};
        // Each round hangs the new element under the last one, which makes the index grow with the
        // depth. A length of 21 gives chain[0] to chain[20], the last one 21 levels below the
        // design.
        while (static_cast<int>(chain.size()) < length)
            chain.push_back(
                StormwaterCore::MakeSub(chain.back(), "ZT_RRAT_ELEM_INCOMING_RUNOFF_ELEM_PTR", kZtElementType));
        return chain;
    }
    /// A practice-inputs object's embedded design.
    static CSubObj* Embedded(CSubObj* inputs) {
        return StormwaterCore::MakeSub(inputs, "ZT_INFIL_PRACT_NEW_EMBED_INTERNAL_DESIGN_OBJ_PTR", kZtDesignType);
    }
};

// Both searches are pinned on each side of their bound. ZtFindInfilObj counts the object it is
// given, while ZtFindParentInfilObj starts at the owner, so its reach is one level deeper.
TEST_F(ZtObjects, TheDesignIsFoundWithinTwentyObjectsTheObjectItselfCounted) {
    CSubObj* design = catalog.MainDesign();
    ASSERT_NE(design, nullptr);
    // 21 elements are the fewest that serve here: chain[20] is the first element from which even
    // the owner search must give up.
    const std::vector<CSubObj*> chain = ElementChain(design, 21);
    // The null results expected below mean something only if the whole chain was really built. A
    // missing element would also give null, but for the wrong reason.
    for (CSubObj* element : chain) ASSERT_TRUE(CSubObj::IsType(element, kZtElementType));
    EXPECT_EQ(ZtFindInfilObj(design), design);
    EXPECT_EQ(ZtFindInfilObj(chain[0]), design);
    // Counted out: chain[18] is object 1, chain[17] up to chain[0] are objects 2 to 19, and the
    // design is object 20, just inside the bound.
    EXPECT_EQ(ZtFindInfilObj(chain[18]), design) << "19 levels below: the design is the 20th object";
    EXPECT_EQ(ZtFindInfilObj(chain[19]), nullptr) << "20 levels below: the design would be the 21st";
    EXPECT_EQ(ZtFindParentInfilObj(design), nullptr) << "the main design's owners hold no design";
    // The same element that failed above succeeds here because it is not counted itself: chain[18]
    // to chain[0] are 19 owners and the design is the 20th.
    EXPECT_EQ(ZtFindParentInfilObj(chain[19]), design) << "the design is the 20th owner";
    EXPECT_EQ(ZtFindParentInfilObj(chain[20]), nullptr) << "the design would be the 21st owner";

    // An embedded design is a design that also lies below one, so it tells the two searches apart:
    // one stops at the object itself, the other skips it and reaches the outer design.
    CSubObj* embedded = Embedded(StormwaterCore::Sub(design, "ZT_INFIL_PRACT_LAYER_INPUTS_OBJ_PTR"));
    EXPECT_EQ(ZtFindParentInfilObj(embedded), design);
    EXPECT_EQ(ZtFindInfilObj(embedded), embedded);
}

// Practice and site files are both tried, as neither is a design nor has one above it. The
// searches must answer null for them, and ZtFindInfilObj also for a null argument.
TEST_F(ZtObjects, ACompleteFileThatIsNoDesignEndsTheSearch) {
    CFileObj* practice = catalog.Open("zt-rrat-scms\\fixture-bioretention");
    CFileObj* site = catalog.Site();
    ASSERT_TRUE(CSubObj::IsTopLevelComplete(practice));
    EXPECT_EQ(ZtFindInfilObj(practice), nullptr);
    EXPECT_EQ(ZtFindParentInfilObj(practice), nullptr);
    EXPECT_EQ(ZtFindInfilObj(site), nullptr);
    EXPECT_EQ(ZtFindInfilObj(nullptr), nullptr);
    EXPECT_EQ(ZtFindSiteDesign(practice), nullptr);
}

// One design of each kind goes through the same two checks, role and main design. Only the
// embedded design has a main design other than itself.
TEST_F(ZtObjects, EachDesignHasItsRoleAndItsMainDesign) {
    CFileObj* site = catalog.Site();
    CSubObj* main = catalog.MainDesign();
    CSubObj* limitations = StormwaterCore::Sub(site, "ZT_SITE_LIMITATIONS_DESIGN_OBJ_PTR");
    CFileObj* standAlone = catalog.StandAloneDesign();
    CSubObj* inputs = StormwaterCore::Sub(main, "ZT_INFIL_PRACT_LAYER_INPUTS_OBJ_PTR");
    CSubObj* embedded = Embedded(inputs);
    // This file carries the title text of a site-limitations design without being held by a site's
    // limitations pointer, so a role decided by title alone would come out wrong.
    CFileObj* namedLikeLimitations = catalog.File("zt-rrat-runs\\Site limitations design 2");
    // The content passed here fills the site pointer of a design file. The file names a site but
    // is not owned by it, so its role must stay StandAlone although the site look-up below finds
    // the site.
    CFileObj* namingSite = catalog.File(
        "zt-rrat-runs\\names a site",
        "<Obj><ObR><Name>ZT_INFIL_SITE_OBJ_PTR</Name><Data>'zt-rrat-sites\\fixture'</Data></ObR></Obj>\n");
    ASSERT_TRUE(main && limitations && standAlone && embedded && namedLikeLimitations && namingSite);
    // Confirms that the name really reached the title; otherwise the StandAlone case for this file
    // would prove nothing.
    ASSERT_NE(namedLikeLimitations->GetTitle().find("Site limitations design"), std::string::npos);

    struct Case {
        const char* what;
        CSubObj* design;
        ZtRole role;
        CSubObj* mainDesign;
    };
    const Case cases[] = {
        {"a site's main design", main, ZtRole::Main, main},
        {"the site-limitations design", limitations, ZtRole::SiteLimitations, limitations},
        {"a design file", standAlone, ZtRole::StandAlone, standAlone},
        {"an embedded design", embedded, ZtRole::Embedded, main},
        {"a design file named like a site-limitations design", namedLikeLimitations, ZtRole::StandAlone,
         namedLikeLimitations},
        {"a design file that names a site", namingSite, ZtRole::StandAlone, namingSite},
    };
    for (const Case& c : cases) {
        // All cases fail on the same source lines, so the trace adds the case's text to tell which
        // one it was.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ZtDesignRole(c.design), c.role);
        EXPECT_EQ(ZtFindSiteDesign(c.design), c.mainDesign);
    }
    EXPECT_EQ(ZtDesignRole(inputs), ZtRole::NotADesign);
    EXPECT_EQ(ZtFindSiteDesign(inputs), main) << "anything below a design gets its main design";
    // From an element of the embedded design the search must not stop at that nearest design but
    // go on to the outer one.
    EXPECT_EQ(ZtFindSiteDesign(StormwaterCore::Sub(embedded, "ZT_INFIL_TABLE_ELEMENT_OBJ_PTR")), main);
    // The search stores its answer in the top design.
    EXPECT_EQ(StormwaterCore::Param(main, "ZT_INFIL_MAIN_DESIGN_OBJ_PTR")->GetObj(0), main);
    EXPECT_EQ(StormwaterCore::Param(standAlone, "ZT_INFIL_MAIN_DESIGN_OBJ_PTR")->GetObj(0), standAlone);

    // The site is found in two ways: through the owners for the main design and its inputs, and
    // through the site pointer for the design file that names one. With neither, the answer is
    // null.
    EXPECT_EQ(ZtFindSiteObj(main), site);
    EXPECT_EQ(ZtFindSiteObj(inputs), site);
    EXPECT_EQ(ZtFindSiteObj(namingSite), site) << "named by the design's site pointer";
    EXPECT_EQ(ZtFindSiteObj(standAlone), nullptr);
}

// Follows one main-design pointer through being emptied, linked, kept, emptied again and linked to
// its own file, and checks the site's bag of referrers after the changes.
TEST_F(ZtObjects, LinkingAMainDesignKeepsTheTargetsReferrers) {
    CFileObj* site = catalog.Site();
    CSubObj* main = catalog.MainDesign();
    CFileObj* standAlone = catalog.StandAloneDesign();
    // An element rather than the design is passed as the source, so the link has to work out the
    // main design itself.
    CSubObj* element = StormwaterCore::Sub(main, "ZT_INFIL_TABLE_ELEMENT_OBJ_PTR");
    CAttr* pointer = StormwaterCore::Param(standAlone, "ZT_INFIL_MAIN_DESIGN_OBJ_PTR");
    // The load linked the design file to itself (its areas' inputs ran): let go of it first.
    EXPECT_EQ(pointer->GetObj(0), standAlone);
    // Without this step the first link would change nothing, since a pointer that already names a
    // design is kept.
    pointer->SetEntryObj(0, nullptr);

    ZtLinkMainDesign(element, standAlone);
    EXPECT_EQ(pointer->GetObj(0), main);
    // The main design lies inside the site's file, so the referrer is counted in the site's bag
    // and not in one of the design's own.
    EXPECT_EQ(StormwaterCore::BagCount(site, pointer), 1u) << "the site's file now has a referrer";
    ZtLinkMainDesign(standAlone, standAlone);
    EXPECT_EQ(pointer->GetObj(0), main) << "a pointer that names a design is kept";

    // A pointer that lets go of its entry lets the site's bag forget it.
    pointer->SetEntryObj(0, nullptr);
    EXPECT_EQ(StormwaterCore::BagCount(site, pointer), 0u);
    ZtLinkMainDesign(standAlone, standAlone);
    EXPECT_EQ(pointer->GetObj(0), standAlone);
    // A link from the design file to itself does not concern the site, so its bag stays empty.
    EXPECT_EQ(StormwaterCore::BagCount(site, pointer), 0u);
    // Nothing is compared after this call; it only has to return when there is no target.
    ZtLinkMainDesign(element, nullptr);
}

// The order matters: the missing default must be checked before the default controls file is
// created further down, as that file changes the answer for the same object.
TEST_F(ZtObjects, TheStormIsTheControlsOwnAndWithoutControlsTheDefaults) {
    CSubObj* fixtureStorm = StormwaterCore::Sub(catalog.Open("zt-rrat-controls\\fixture"), "ZT_RRAT_STORM_OBJ_PTR");
    ASSERT_TRUE(CSubObj::IsType(fixtureStorm, kZtStormType));
    EXPECT_EQ(ZtGetControlStormObj(catalog.StandAloneDesign()), fixtureStorm);
    EXPECT_EQ(ZtGetControlStormObj(catalog.Site()), fixtureStorm);
    EXPECT_EQ(StormwaterCore::Param(fixtureStorm, "ZT_RRAT_STORM_TYPE_CHOICE")->GetStr(0), "ZT_RRAT_STORM_TYPE_TYPE2_OBJ");

    CFileObj* bare = catalog.File("zt-rrat-runs\\no controls");
    EXPECT_EQ(ZtGetControlStormObj(bare), nullptr) << "no controls file stored as the default";
    EXPECT_EQ(ZtGetControlStormObj(nullptr), nullptr);
    CFileObj* defaults = catalog.File("zt-rrat-controls\\default");
    // The same object is asked again, so the null answer given before must not have been
    // remembered.
    CSubObj* defaultStorm = ZtGetControlStormObj(bare);
    EXPECT_TRUE(CSubObj::IsType(defaultStorm, kZtStormType));
    EXPECT_EQ(defaultStorm, StormwaterCore::Sub(defaults, "ZT_RRAT_STORM_OBJ_PTR"));
    EXPECT_EQ(ZtGetControlStormObj(catalog.Open("zt-rrat-scms\\fixture-impervious")), defaultStorm)
        << "an object that is no design or site has the defaults";
}

// Compares three kinds of inputs: an area's, those of the non-standard element and a routing
// element's own. The holding pointer and the list used for indexing are the same attribute for the
// first two and differ for the third.
TEST_F(ZtObjects, PracticeInputsKnowTheirPointerListAndArea) {
    CSubObj* design = catalog.MainDesign();
    CAttr* areaInputs = StormwaterCore::Param(design, "ZT_INFIL_PRACT_LAYER_INPUTS_OBJ_PTR");
    // Two areas are needed so that the second entry has index 1, which a constant 0 could not pass
    // for.
    ASSERT_EQ(areaInputs->GetCount(), 2);
    CSubObj* second = areaInputs->GetObj(1);
    CSubObj* nonStandard = StormwaterCore::Sub(design, "ZT_INFIL_NON_STANDARD_ELEMENT_LAYER_INPUTS_OBJ_PTR");
    CSubObj* element = StormwaterCore::Sub(design, "ZT_INFIL_TABLE_ELEMENT_OBJ_PTR");
    CSubObj* elementInputs = StormwaterCore::Sub(element, "ZT_RRAT_ELEM_INPUT_OBJ_PTR");
    ASSERT_TRUE(second && nonStandard && elementInputs);

    EXPECT_EQ(ZtPractInputsPtrAttr(second), areaInputs);
    EXPECT_EQ(ZtPractInputsListAttr(second), areaInputs);
    EXPECT_EQ(ZtPractInputsIndex(second), 1);
    EXPECT_FALSE(ZtIsNonStandardElementInputs(second));

    CAttr* nonStandardPtr = StormwaterCore::Param(design, "ZT_INFIL_NON_STANDARD_ELEMENT_LAYER_INPUTS_OBJ_PTR");
    EXPECT_EQ(ZtPractInputsPtrAttr(nonStandard), nonStandardPtr);
    EXPECT_EQ(ZtPractInputsListAttr(nonStandard), nonStandardPtr);
    EXPECT_TRUE(ZtIsNonStandardElementInputs(nonStandard));
    EXPECT_EQ(ZtPractInputsIndex(nonStandard), 0);

    // The holder here is the element's own pointer, while the list is still the one of the design
    // above it.
    EXPECT_EQ(ZtPractInputsPtrAttr(elementInputs), StormwaterCore::Param(element, "ZT_RRAT_ELEM_INPUT_OBJ_PTR"));
    EXPECT_EQ(ZtPractInputsListAttr(elementInputs), areaInputs) << "indexed against the design's areas";
    EXPECT_EQ(ZtPractInputsIndex(element), 0) << "any other object: its place in its holder";
    EXPECT_EQ(ZtPractInputsIndex(nullptr), -1);
}

// Reads the title resource directly and needs no catalog, hence a plain TEST without the fixture.
TEST(ZtTitles, TheHoldersOfTheTwoRecognisedDesignsHaveDistinctiveTitles) {
    // A design's title is built from its holder's title: the site-limitations design's holds
    // "Site limitations design", the embedded design's a text no other holder has.
    const std::string titles =
        testenv::ReadFile(testenv::SourceDir() + "/resources/Text/en/titles_model_stormwater.txt");
    // The line break before the key and the one after the title make this match a whole entry, not
    // the tail of a longer key or the start of a longer title.
    EXPECT_NE(titles.find("\nZT_SITE_LIMITATIONS_DESIGN_OBJ_PTR\tSite limitations design\n"), std::string::npos);
    const std::string key = "\nZT_INFIL_PRACT_NEW_EMBED_INTERNAL_DESIGN_OBJ_PTR\t";
    const size_t at = titles.find(key);
    // Must stop the test here, because the position arithmetic below would wrap around on npos.
    ASSERT_NE(at, std::string::npos);
    const size_t start = at + key.size();
    const std::string embedded = titles.substr(start, titles.find('\n', start) - start);
    // The key ends in a tab, so its last character is where the match must begin. With at = 100
    // and a key of 10 characters, that is 109.
    EXPECT_EQ(titles.find("\t" + embedded + "\n"), at + key.size() - 1) << "used by one key only";
}

// A digit counts only when it is a single one within the range, right after the exact upper-case
// prefix: 3 gives 3, while 9, 33, X, a missing digit and a lower-case prefix give 0.
TEST(ZtScoreChoiceDigit, TheDigitOfAScoreChoiceElseZero) {
    const std::pair<const char*, int> cases[] = {
        {"ZT_INFIL_COMP_SCORE_0", 0}, {"ZT_INFIL_COMP_SCORE_3", 3}, {"ZT_INFIL_COMP_SCORE_4", 4},
        {"", 0},  {"ZT_INFIL_COMP_SCORE_9", 0}, {"ZT_INFIL_COMP_SCORE_", 0}, {"ZT_INFIL_COMP_SCORE_33", 0},
        {"ZT_INFIL_COMP_SCORE_X", 0}, {"zt_infil_comp_score_2", 0},
    };
    for (const auto& [text, digit] : cases) EXPECT_EQ(ZtScoreChoiceDigit(text), digit) << text;
}

}  // namespace
