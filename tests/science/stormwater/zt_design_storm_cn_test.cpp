// The design-storm curve numbers through the engine on the fixture site's main design: the
// no-value cases of the storm depths, the area runoff and its curve number against the
// curve-number relations, the extra retention over the surface-only copy following an edit on
// the edit road, the copy gone afterwards (also when its routing throws), and the weighting of
// the design's curve number.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/core/file_obj.h"
#include "framework/core/file_sys.h"
#include "framework/util/text_helpers.h"
#include "science/stormwater/zt_design_storm_cn.h"
#include "science/stormwater/zt_objects.h"
#include "science/stormwater/zt_star_test.h"
#include "science/stormwater/zt_time_area.h"
#include "tests/science/stormwater/stormwater_core.h"
#include "tests/science/stormwater/zt_objectives_support.h"

namespace {

using testenv::StormwaterCore;

// These three are indexed by storm and then area, and go without a value together when there is no
// runoff to compute.
constexpr const char* kRetPeriodOutputs[] = {"ZT_ELEM_RET_PERIOD_UNADJ_RO_VOL", "ZT_ELEM_RET_PERIOD_ADJ_RO_VOL",
                                             "ZT_ELEM_RET_PERIOD_ADJ_CN"};

// Holds the site's main design with its inputs stored but not yet run, because the tests choose
// the storm depths first. The usual order is GiveStormDepths, a lookup of the wanted result,
// catalog.Run(), the comparisons and then ExpectNoCopyLeft. The extra retention comes from a
// temporary copy of the design, and that copy must be gone once the run ends.
class ZtDesignStormCn : public ::testing::Test {
protected:
    StormwaterCore catalog;
    CSubObj* design = nullptr;

    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        // The limit lies above the depth of 30 that the layer edit test enters.
        StormwaterCore::StorePracticeMaxDepth(catalog.Open("zt-rrat-scms\\fixture-bioretention"), 36);
        design = catalog.MainDesign();
        ASSERT_NE(design, nullptr);
        StormwaterCore::StoreFixtureInputs(design);
    }
    /// The design storm depths given by the test (in), released from their functions.
    void GiveStormDepths(const std::vector<double>& depths) {
        // Both attributes lose their functions before values are stored, so the run does not
        // replace the given depths.
        for (const char* name : {"ZT_INFIL_DESIGN_STORM_RET_PERIOD", "ZT_INFIL_DESIGN_STORM_DEPTH"})
            design->GetAttr(name, GA_CREATE | GA_BOUND | GA_THIS_ONLY)->SetCalcFn("");
        CAttr* periods = StormwaterCore::Param(design, "ZT_INFIL_DESIGN_STORM_RET_PERIOD");
        // The return periods set the number of storms; the depths are then brought to the same
        // size before they are filled.
        periods->SetDimSize(static_cast<int>(depths.size()));
        CAttr* storm = StormwaterCore::Param(design, "ZT_INFIL_DESIGN_STORM_DEPTH");
        storm->OnSizeChanged(4);
        for (size_t k = 0; k < depths.size(); ++k) {
            // The periods are simply 1, 2, 3 and so on: they tell the storms apart, and the tests
            // compare by depth.
            periods->SetFloat(static_cast<double>(k + 1), static_cast<int>(k), 0, kVariantInterval, nullptr);
            storm->SetFloat(depths[k], static_cast<int>(k), 0, kVariantInterval, "U_INCH");
        }
        // Dependents are triggered once both lists are complete, so none is queued on a
        // half-filled pair.
        storm->AddParamsDepFnsToList(TRIGGER_CHANGE, 0);
        periods->AddParamsDepFnsToList(TRIGGER_CHANGE, 0);
    }
    // k is the storm and i the area, both counted from 0.
    double At(const char* name, int k, int i, const char* unit = nullptr) {
        return StormwaterCore::Param(design, name)->GetFloat(k, i, kVariantInterval, unit);
    }
    // For attributes with one value per area, or a single value: the area takes the first index
    // and the second stays 0.
    double One(const char* name, int i = 0, const char* unit = nullptr) { return At(name, i, 0, unit); }
    /// No copy open, none stored, no task of one queued.
    void ExpectNoCopyLeft() {
        // Tries the first three numbered copy names. Open and stored are checked apart because a
        // copy could be closed yet still stored, or open without having been stored. The queue is
        // checked too, since a task left there would belong to an object that is gone.
        CFileSys& files = catalog.core.FileSys();
        for (int n = 1; n <= 3; ++n) {
            const std::string name = "zt-rrat-runs\\tempCloneDesign#" + std::to_string(n);
            EXPECT_EQ(files.FindOpenFile(name.c_str()), nullptr) << name;
            EXPECT_FALSE(files.IsStoredObject(name.c_str())) << name;
        }
        EXPECT_TRUE(catalog.QueuedFns().empty()) << testing::PrintToString(catalog.QueuedFns());
    }
};

TEST_F(ZtDesignStormCn, ASingleStormDepthOfZeroGivesNoValuesButTheContributingCurveNumber) {
    // With 0 as the sole depth there is no storm to compute for, so even the results without a
    // storm index have no value.
    GiveStormDepths({0});
    StormwaterCore::Param(design, "ZT_ELEM_ADD_RET_VOL");
    catalog.Run();
    for (const char* name : {"ZT_INFIL_AREA_WT_CN", "ZT_INFIL_DESIGN_STORM_DEPTH_ADD_RETENTION_VOL"})
        EXPECT_EQ(One(name), kNoValueFloat) << name;
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(One("ZT_ELEM_ADD_RET_VOL", i), kNoValueFloat);
        for (const char* name : kRetPeriodOutputs) EXPECT_EQ(At(name, 0, i), kNoValueFloat) << name;
        // Here the storm depth itself has no value. When a depth of 0 stands beside real storms,
        // as in the next test, it is given back as 0.
        EXPECT_EQ(At("ZT_ELEM_RET_PERIOD_DESIGN_STORM_DEPTH", 0, i), kNoValueFloat);
        EXPECT_EQ(One("ZT_ELEM_CONTRIB_CN", i), 0) << "never written";
    }
    ExpectNoCopyLeft();
}

TEST_F(ZtDesignStormCn, EachReturnPeriodRunsOffByTheCurveNumberLessTheExtraRetention) {
    // The zero comes first on purpose: storm 0 must go without runoff values while storms 1 and 2
    // are computed as usual.
    GiveStormDepths({0, 2.5, 4});
    StormwaterCore::Param(design, "ZT_ELEM_ADD_RET_VOL");
    catalog.Run();
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE("area " + std::to_string(i + 1));
        const double cn = One("ZT_INFIL_AREA_CONTRIBUTING_CN", i);
        const double area = One("ZT_INFIL_AREA_CONTRIBUTING_AREA", i, "U_FT2");
        // One extra retention volume per area serves all the storms; it is subtracted from each
        // storm's runoff below.
        const double added = One("ZT_ELEM_ADD_RET_VOL", i, "U_FT3");
        EXPECT_GE(added, 0);
        if (i == 0) ASSERT_EQ(cn, 0) << "area 1 passes its runoff on: area 2 counts it";
        // Area 1 takes this branch because its curve number is 0, and area 2 is left for the
        // relations below. The negated form also sends a value that compares false with 0 this
        // way.
        if (!(cn > 0 && area > 0)) {
            // Without a curve number or an area there is no runoff to give: no values.
            for (int k = 0; k < 3; ++k)
                for (const char* name : kRetPeriodOutputs) EXPECT_EQ(At(name, k, i), kNoValueFloat) << name;
            continue;
        }
        for (const char* name : kRetPeriodOutputs) EXPECT_EQ(At(name, 0, i), kNoValueFloat) << "a depth of 0: " << name;
        EXPECT_EQ(At("ZT_ELEM_RET_PERIOD_DESIGN_STORM_DEPTH", 0, i, "U_INCH"), 0);
        for (int k = 1; k < 3; ++k) {
            // Repeats the depths given at the top for storms 1 and 2; the two places have to
            // agree.
            const double p = k == 1 ? 2.5 : 4;
            // The curve-number relation with an initial abstraction of 0.2 S, where S = 1000 / cn
            // - 10. For cn 90, S is 1.11 in, and a storm of 2.5 in runs off 2.278 squared over
            // 3.389, about 1.53 in.
            const double q = ZtCurveNumberRunoff(p, cn, 0.2);
            // The retained volume becomes inches over the contributing area: 25 ft3 on 1500 ft2 is
            // 0.2 in, taking 1.53 in down to 1.33 in. When more is retained than runs off, the
            // runoff stops at 0.
            const double qa = std::max(0.0, q - added * 12 / area);
            EXPECT_EQ(At("ZT_ELEM_RET_PERIOD_DESIGN_STORM_DEPTH", k, i, "U_INCH"), p);
            EXPECT_NEAR(At("ZT_ELEM_RET_PERIOD_UNADJ_RO_VOL", k, i, "U_FT3"), q * area / 12, 1e-6);
            EXPECT_NEAR(At("ZT_ELEM_RET_PERIOD_ADJ_RO_VOL", k, i, "U_FT3"), qa * area / 12, 1e-6);
            // The adjusted curve number is the one that would give the reduced runoff for the same
            // storm, so the relation is solved backwards from p and qa.
            EXPECT_NEAR(At("ZT_ELEM_RET_PERIOD_ADJ_CN", k, i), ZtRunoffCurveNumber(p, qa), 1e-6);
            // The curve number can be recovered only when the storm exceeds the initial
            // abstraction. For cn 40 that is 3 in: a storm of 2.5 in gives no runoff, as it does
            // for many other curve numbers, while 4 in gives some.
            if (added == 0 && p > 0.2 * (1000 / cn - 10))
                EXPECT_NEAR(At("ZT_ELEM_RET_PERIOD_ADJ_CN", k, i), cn, 1e-6) << "no extra retention: its own curve number";
        }
    }
    ExpectNoCopyLeft();
}

TEST_F(ZtDesignStormCn, ALayerEditOfArea2ChangesItsExtraRetentionAndNoCopyStays) {
    GiveStormDepths({2.5});
    CAttr* added = StormwaterCore::Param(design, "ZT_ELEM_ADD_RET_VOL");
    catalog.Run();
    // Index 1 is area 2; the value is kept as a plain number because the next run rewrites the
    // attribute.
    const double before = added->GetFloat(1, 0, kVariantInterval, "U_FT3");
    ExpectNoCopyLeft();
    CSubObj* inputs = StormwaterCore::Param(design, "ZT_INFIL_PRACT_LAYER_INPUTS_OBJ_PTR")->GetObj(1);
    // The depth goes in as a user's edit, and 1 means it was accepted. The test triggers nothing
    // itself, so the edit alone has to lead to a new copy and a new extra retention.
    ASSERT_EQ(StormwaterCore::Param(inputs, "ZT_INFIL_PRACT_LAYER_INPUTS_DEPTH_DESIGN")->DoCmdSetStr("30", 1, 0, -2, "U_INCH"), 1);
    catalog.Run();
    // Asks for a change without fixing its direction.
    EXPECT_NE(added->GetFloat(1, 0, kVariantInterval, "U_FT3"), before);
    EXPECT_GE(One("ZT_INFIL_DESIGN_STORM_DEPTH_ADD_RETENTION_VOL", 0, "U_FT3"), 0);
    ExpectNoCopyLeft();
}

// Run hook that fails the routing of temporary copies alone. An element without an owner gets an
// empty name, and elements of the real design do not match, so both pass.
void ThrowInCopies(CSubObj* element) {
    CSubObj* owner = ZtFindInfilObj(element);
    const std::string name = owner ? CSubObj::GetFilename(ZtFindSiteDesign(owner)) : std::string();
    if (name.find("tempCloneDesign") != std::string::npos) throw std::runtime_error("routing failed");
}

TEST_F(ZtDesignStormCn, ACopyWhoseRoutingThrowsIsDeletedAllTheSame) {
    GiveStormDepths({2.5});
    // The first run completes the design without asking for the extra retention. The second run,
    // with the hook in place, is then the one that needs the copy.
    StormwaterCore::Param(design, "ZT_INFIL_NET_RUNOFF_VOL");
    catalog.Run();
    StormwaterCore::Param(design, "ZT_ELEM_ADD_RET_VOL");
    ZtSetElementRunHook(ThrowInCopies);
    // The test holds whether or not the exception gets out of Run. Catching it lets the hook be
    // removed and the checks be made.
    try {
        catalog.Run();
    } catch (const std::exception&) {
    }
    // The hook is set through a free function and not on this catalog, so it is taken out before
    // anything else is run.
    ZtSetElementRunHook(nullptr);
    CFileSys& files = catalog.core.FileSys();
    // Looks at the files alone and not at the task queue, which ExpectNoCopyLeft would also
    // require to be empty after this interrupted run.
    for (int n = 1; n <= 3; ++n) {
        const std::string name = "zt-rrat-runs\\tempCloneDesign#" + std::to_string(n);
        EXPECT_EQ(files.FindOpenFile(name.c_str()), nullptr) << name;
        EXPECT_FALSE(files.IsStoredObject(name.c_str())) << name;
    }
}

TEST_F(ZtDesignStormCn, TheWeightedCurveNumberCountsOnlyElementsWithACurveNumber) {
    catalog.Run();
    CAttr* elements = StormwaterCore::Param(design, "ZT_INFIL_TABLE_ELEMENT_OBJ_PTR");
    ASSERT_EQ(elements->GetCount(), 2);
    // Area 1 gets curve number 90 and area 2 gets 0, which stands for having none.
    const double cns[] = {90, 0};
    for (int i = 0; i < 2; ++i) {
        CAttr* cn = elements->GetObj(i)->GetAttr("ZT_RRAT_ELEM_CN_VAL", GA_CREATE | GA_BOUND | GA_THIS_ONLY);
        // Frees the value from its function so that the number stored next is the one read.
        cn->SetCalcFn("");
        cn->SetFloat(cns[i], 0, 0, kVariantInterval, nullptr);
    }
    double areaSum = 0, cnAreaSum = 0;
    // Gives back the plain sums, area and curve number times area, and leaves the division to the
    // caller: 90 times 1000 is 90000.
    ZtSumAreaWeightedCN(design, areaSum, cnAreaSum);
    EXPECT_EQ(areaSum, 1000) << "area 2's curve number 0 does not count";
    EXPECT_EQ(cnAreaSum, 90000);
    // No run follows: the sums are taken from the curve numbers as they stand in the elements at
    // the time of the call.
    elements->GetObj(1)->GetAttr("ZT_RRAT_ELEM_CN_VAL", GA_THIS_ONLY)->SetFloat(70, 0, 0, kVariantInterval, nullptr);
    // Both sums start from 0 again, so nothing of the first call can enter the second result.
    areaSum = cnAreaSum = 0;
    ZtSumAreaWeightedCN(design, areaSum, cnAreaSum);
    EXPECT_EQ(areaSum, 1500);
    // 90000 plus 35000 over 1500 ft2 is about 83.33.
    EXPECT_NEAR(cnAreaSum / areaSum, (90.0 * 1000 + 70 * 500) / 1500, 1e-9);
}

TEST_F(ZtDesignStormCn, AHundredAreasInAChainComputeTheirCopyOnDemand) {
    // The stand-alone design: areas 1 .. 99 of sealed pavement each discharge into the next,
    // area 100 is a bioretention.
    constexpr int kAreas = 100;
    design = catalog.StandAloneDesign();
    ASSERT_NE(design, nullptr);
    // Done while the design still has its original areas, before the list grows to a hundred.
    StormwaterCore::DropAdjustingArea(design);
    CAttr* areas = StormwaterCore::Param(design, "ZT_INFIL_AREA_NUM");
    areas->SetDimSize(kAreas);
    for (int k = 0; k < kAreas; ++k) areas->SetFloat(k + 1, k, 0, kVariantInterval, nullptr);
    // Every attribute filled per area below, and the layer inputs, must follow the new number of
    // areas before index 99 is written.
    for (const char* name : {"ZT_INFIL_AREA_AREA", "ZT_INFIL_AREA_PRACT_OBJ_PTR", "ZT_INFIL_AREA_SOIL_PTR",
                             "ZT_INFIL_AREA_DISCH_AREA_NUM", "ZT_INFIL_AREA_PRACT_UNIT_TYPE", "ZT_INFIL_AREA_PRACT_ALLOW_INFLOW",
                             "ZT_INFIL_AREA_INTERCEPTION", "ZT_INFIL_AREA_DEPRESSION_STORAGE", "ZT_INFIL_AREA_POLLUTANT_FRAC",
                             "ZT_INFIL_PRACT_LAYER_INPUTS_OBJ_PTR"})
        StormwaterCore::Param(design, name)->OnSizeChanged(4);
    for (int k = 0; k < kAreas; ++k) {
        const bool last = k == kAreas - 1;
        StormwaterCore::Param(design, "ZT_INFIL_AREA_AREA")->SetFloat(100, k, 0, kVariantInterval, "U_FT2");
        StormwaterCore::Param(design, "ZT_INFIL_AREA_SOIL_PTR")->StoreStr("soils\\fixture silt loam", k);
        // Area numbers count from 1 and k from 0, so the next area is k + 2: index 0 discharges
        // into area 2 and index 98 into area 100. The last gets 0 and ends the chain.
        StormwaterCore::Param(design, "ZT_INFIL_AREA_DISCH_AREA_NUM")->SetFloat(last ? 0 : k + 2, k, 0, kVariantInterval, nullptr);
        StormwaterCore::SetPractice(design, k, last ? "zt-rrat-scms\\fixture-bioretention" : "zt-rrat-scms\\fixture-impervious",
                                    last ? "ZT_INFIL_PRACT_UNIT_TYPE_SURF_AND_SUB" : "ZT_INFIL_PRACT_UNIT_TYPE_JUST_SURF");
    }
    catalog.Run();
    for (int k = 0; k < kAreas - 1; ++k)
        StormwaterCore::StoreInputLayers(design, k, {{"zt-rrat-materials\\fixture-sealed", 6, false, true}});
    StormwaterCore::StoreInputLayers(design, kAreas - 1,
                                     {{"#ENTRY_NONE", 6, false, false}, {"zt-rrat-materials\\fixture-stone", 12, true, false}});
    GiveStormDepths({2.5});
    CAttr* added = StormwaterCore::Param(design, "ZT_ELEM_ADD_RET_VOL");
    catalog.Run();
    // The result has an entry for each of the hundred areas, so the loop below reads no index past
    // its end.
    ASSERT_EQ(added->GetCount(), kAreas);
    for (int k = 0; k < kAreas; ++k) EXPECT_GE(added->GetFloat(k, 0, kVariantInterval, "U_FT3"), 0) << k;
    EXPECT_NE(One("ZT_INFIL_DESIGN_STORM_DEPTH_ADD_RETENTION_VOL"), kNoValueFloat);
    ExpectNoCopyLeft();
}

// Looks at the database from outside the program, because the catalog's own lookups could miss a
// row left behind. It builds its own catalog instead of using the fixture, since the database has
// to be opened before the design is run.
TEST(ZtDesignStormCnDatabase, TheSqliteClientFindsNoCopyAfterARunAndASave) {
    if (!testenv::HaveTool("sqlite3")) GTEST_SKIP() << "sqlite3 missing";
    StormwaterCore catalog;
    ASSERT_TRUE(catalog.Started());
    // Opened ahead of the run, so that a copy stored during it would be in the tables queried
    // below.
    const std::string path = testenv::OpenFixtureDatabase(catalog);
    CFileObj* site = catalog.Site();
    CSubObj* design = catalog.MainDesign();
    StormwaterCore::StoreFixtureInputs(design);
    CAttr* added = StormwaterCore::Param(design, "ZT_ELEM_ADD_RET_VOL");
    catalog.Run();
    ASSERT_EQ(added->GetCount(), 2);
    CFileSys& files = catalog.core.FileSys();
    // The site is saved after the run, when a leftover reference to a copy would be written out
    // with it.
    ASSERT_TRUE(files.SaveFile(site, "zt-rrat-sites\\fixture", SF_CLEAR_MODIFIED | SF_STORED | SF_FORCE));
    // The hyphens in the table name make the quotes around it necessary; the outer double quotes
    // keep the whole statement one shell argument.
    const testenv::CommandResult rows = testenv::Run(
        "sqlite3 '" + path + "' \"SELECT count(*) FROM 'zt-rrat-runs' WHERE name LIKE '%tempCloneDesign%'\"");
    EXPECT_EQ(rows.output, "0\n");
    // Searches the saved content and not just the names: a deleted copy could still be referred to
    // from within the site.
    const testenv::CommandResult sites =
        testenv::Run("sqlite3 '" + path + "' \"SELECT count(*) FROM 'zt-rrat-sites' WHERE data LIKE '%tempCloneDesign%'\"");
    EXPECT_EQ(sites.output, "0\n") << "the saved site names no copy";
    // Closed after both queries have read the file.
    files.DBClose();
}

}  // namespace
