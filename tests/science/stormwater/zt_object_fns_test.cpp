// The object functions of the stormwater types on the fixture (a site design's adjusting
// area, its discharge numbers checked, the site-limitations design's read-only entries, an
// embedded design left alone) and the clean-ups of files stored by older versions, loaded as
// a user opens them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/core/file_obj.h"
#include "framework/core/sub_obj.h"
#include "framework/util/text_helpers.h"
#include "tests/science/stormwater/stormwater_core.h"
#include "tests/support/message_capture.h"

// Puts stormwater designs, practices, goals and objectives into a known state, runs the code that
// reacts to it, and checks the values, the editability and the messages that result. Some tests
// write attributes and call one of the functions declared here, or edit a value and run the
// catalog; others open a file text whose version and entries were altered, mostly through
// StoredBy, and read what loading made of it. Each test has its own catalog and message capture,
// and messages pile up there until a test clears them. Table rows run in order on shared objects,
// so a row can start from what the row before it left.
int FnZTInfilObj(CAttr* trigger, CSubObj* design);
// The parameter types must stay those of the definitions: a differing list declares another
// overload, which compiles here and shows up only when linking.
int FnZTInfilPractObj(CAttr* trigger, CSubObj* practice);
int FnZTGoalObjFn(CAttr* trigger, CSubObj* goal);

namespace {

using testenv::StormwaterCore;

constexpr const char* kAdjust = "ZT_INFIL_DESIGN_AREA_ADJUST_ELEM";
// Holds, per area, the number of the area it discharges to. Numbers count from 1 while indexes
// count from 0, and 0 means no receiving area: a 2 at index 0 sends area 1 to area 2.
constexpr const char* kDischarge = "ZT_INFIL_AREA_DISCH_AREA_NUM";
constexpr const char* kUnit = "ZT_INFIL_AREA_PRACT_UNIT_TYPE";
constexpr const char* kAllow = "ZT_INFIL_AREA_PRACT_ALLOW_INFLOW";
constexpr const char* kSurf = "ZT_INFIL_PRACT_UNIT_TYPE_JUST_SURF";
constexpr const char* kVol = "ZT_INFIL_PRACT_UNIT_TYPE_VOL_USE";

class ZtObjectFns : public ::testing::Test {
protected:
    StormwaterCore catalog;
    testenv::MessageCapture messages;

    void SetUp() override {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use the
        // catalog's objects without checking again that it started and imported.
        ASSERT_TRUE(catalog.Started());
        ASSERT_TRUE(catalog.imported);
    }
    static CAttr* Param(CSubObj* object, const char* name) { return StormwaterCore::Param(object, name); }
    static double Number(CSubObj* object, const char* name, int index = 0, const char* unit = nullptr) {
        return Param(object, name)->GetFloat(index, 0, kVariantInterval, unit);
    }
    /// The design's areas as a file holds them: unit types, all accepting inflow but those named.
    static void Areas(CSubObj* design, const std::vector<const char*>& units, const std::vector<int>& refusing = {}) {
        // The order matters: the count and the area numbers 1 to n come first, then the per-area
        // attributes are told of the new size, and the values are written last, when indexes 0 to
        // n - 1 are there to take them. Discharge numbers are not written here, so a test that
        // depends on them sets them afterwards.
        const int n = static_cast<int>(units.size());
        CAttr* numbers = Param(design, "ZT_INFIL_AREA_NUM");
        numbers->SetDimSize(n);
        for (int k = 0; k < n; ++k) numbers->SetFloat(k + 1, k, 0, kVariantInterval, nullptr);
        for (const char* name : {kUnit, kDischarge, kAllow, "ZT_INFIL_AREA_AREA", "ZT_INFIL_PRACT_LAYER_INPUTS_OBJ_PTR"})
            Param(design, name)->OnSizeChanged(4);
        for (int k = 0; k < n; ++k) {
            Param(design, kUnit)->SetStr(units[k], k, 0, kVariantInterval, "");
            Param(design, kAllow)->StoreStr("Yes", k);
        }
        // Runs after the loop that stores Yes for each area, so a No here wins. The entries are
        // indexes, not area numbers: {1} makes area 2 refuse.
        for (int k : refusing) Param(design, kAllow)->StoreStr("No", k);
    }
    static std::vector<double> Discharges(CSubObj* design) {
        std::vector<double> v;
        // Goes by the attribute's own count rather than the number of areas, so comparing the
        // whole vector also catches an attribute left at the wrong size.
        for (int k = 0; k < Param(design, kDischarge)->GetCount(); ++k) v.push_back(Number(design, kDischarge, k));
        return v;
    }
    int Count(const char* key) {
        int count = 0;
        // Adds 1 for each captured message whose text equals the key exactly. The total covers
        // everything since the capture was last cleared, so a test with several cases clears it
        // before each one.
        for (const auto& asked : messages.asked) count += asked.text == key;
        return count;
    }
    /// A file of the fixture saved and opened again under another name as stored by the version,
    /// with lines added to its object.
    CFileObj* StoredBy(CSubObj* file, const std::string& name, int version, const std::string& lines,
                       const std::string& dropped = "") {
        std::string xml;
        // An ASSERT macro returns without a value and would not compile in a function that returns
        // a pointer, so a failed export is recorded here and the search for the version further
        // down yields null.
        EXPECT_TRUE(dynamic_cast<CFileObj*>(file)->GetXMLString(xml));
        // Removes the first exact match, so that an entry supplied in the added lines does not
        // stand beside the one already saved. Text that is not found is skipped without notice, so
        // the argument has to match the saved form character for character.
        if (!dropped.empty() && xml.find(dropped) != std::string::npos) xml.erase(xml.find(dropped), dropped.size());
        const std::string science = "<Science>20231213</Science>";
        const size_t at = xml.find(science);
        // The fixture's files must carry exactly this version for the swap to work. Otherwise the
        // result is null, which the callers assert against.
        if (at == std::string::npos) return nullptr;
        xml.replace(at, science.size(), "<Science>" + std::to_string(version) + "</Science>");
        const std::string own = CSubObj::GetFilename(file);
        // Only the first occurrence of the object's own name is replaced. It must be present,
        // since replacing at npos throws std::out_of_range.
        xml.replace(xml.find(own), own.size(), name);
        // The last closing tag belongs to the outermost object, so the lines become its own
        // entries and not those of an object nested in it.
        xml.insert(xml.rfind("</Obj>"), lines);
        return catalog.File(name, xml.c_str());
    }
};

TEST_F(ZtObjectFns, ASiteDesignGetsTheAdjustingAreaItsSurfaceAreasChoose) {
    CSubObj* design = catalog.MainDesign();
    const struct {
        std::vector<const char*> units;
        int expected;
    } cases[] = {
        {{kSurf}, 1},
        {{kVol}, 0},
        {{kSurf, kSurf, kSurf, kSurf, kSurf}, 5},
        {{kSurf, kSurf, kSurf, kVol, kVol}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        Areas(design, c.units);
        // The same design serves all the rows, so the element is reset to 0 first. Without this,
        // the 1 chosen for the first row could still be there when the volume row expects 0.
        Param(design, kAdjust)->SetFloat(0, 0, 0, kVariantInterval, nullptr);
        FnZTInfilObj(nullptr, design);
        EXPECT_EQ(Number(design, kAdjust), c.expected);
    }
}

TEST_F(ZtObjectFns, DischargeNumbersAreClearedWhereWaterCannotGo) {
    CSubObj* design = catalog.MainDesign();
    const struct {
        const char* what;
        std::vector<double> numbers;
        std::vector<int> refusing;
        std::vector<double> expected;
        int clear, notAllowed;
    } cases[] = {
        {"a cycle", {2, 3, 1}, {}, {0, 0, 0}, 1, 0},
        {"a chain", {2, 3, 0}, {}, {2, 3, 0}, 0, 0},
        {"into an area refusing inflow", {2, 0, 0}, {1}, {0, 0, 0}, 0, 1},
        {"its own area", {1, 0, 0}, {}, {0, 0, 0}, 0, 0},
        {"above the count", {5, 0, -1}, {}, {0, 0, -1}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Areas(design, {kSurf, kSurf, kSurf}, c.refusing);
        // Written after Areas has sized the attribute, and for all three indexes, so no number
        // cleared or kept in the previous row carries over.
        for (int k = 0; k < 3; ++k) Param(design, kDischarge)->SetFloat(c.numbers[k], k, 0, kVariantInterval, nullptr);
        messages.asked.clear();
        FnZTInfilObj(nullptr, design);
        EXPECT_EQ(Discharges(design), c.expected);
        EXPECT_EQ(Count("MB_BAD_ZT_INFIL_DISCHARGE_AREAS_CLEAR"), c.clear);
        EXPECT_EQ(Count("MB_BAD_ZT_INFIL_DISCHARGE_AREAS_NOT_ALLOWED"), c.notAllowed);
        if (c.notAllowed) {
            // The message arguments are area numbers counted from 1, with the receiver first:
            // index 0 discharging to index 1 gives "2" and then "1".
            EXPECT_EQ(messages.asked[0].arg1, "2") << "the receiving area";
            EXPECT_EQ(messages.asked[0].arg2, "1") << "the discharging area";
        }
    }
    // A design file stored with a cycle is opened without it.
    messages.asked.clear();
    // The entry as the stand-alone design saves it, area 1 to area 2 and area 2 to none. It is
    // taken out so that the added line, with area 2 pointing back to area 1, is the only one.
    const std::string stored = "<Flt><Name>ZT_INFIL_AREA_DISCH_AREA_NUM</Name><Dims>ZT_INFIL_AREA_NUM</Dims><Data>2 0</Data></Flt>";
    CFileObj* opened =
        StoredBy(catalog.StandAloneDesign(), "zt-rrat-runs\\cycle", 20231213,
                 "<Flt><Name>ZT_INFIL_AREA_DISCH_AREA_NUM</Name><Dims>ZT_INFIL_AREA_NUM</Dims><Data>2 1</Data></Flt>\n", stored);
    ASSERT_NE(opened, nullptr);
    // Nothing calls the object function here; opening the file is enough to clear both links and
    // to raise the message once.
    EXPECT_EQ(Discharges(opened), (std::vector<double>{0, 0}));
    EXPECT_EQ(Count("MB_BAD_ZT_INFIL_DISCHARGE_AREAS_CLEAR"), 1);
}

TEST_F(ZtObjectFns, TheSiteLimitationsDesignShowsItsIncentivesTargetsAndLimitsAsNoValueReadOnly) {
    CSubObj* limits = StormwaterCore::Sub(catalog.Site(), "ZT_SITE_LIMITATIONS_DESIGN_OBJ_PTR");
    ASSERT_NE(limits, nullptr);
    catalog.Run();
    FnZTInfilObj(nullptr, limits);
    // Both halves are needed for each entry: a "NaN" alone could still be typed over, and a
    // read-only entry could still show a number.
    for (const char* name : {"ZT_DESIGN_INCENTIVE_REDEV_PORTION", "ZT_DESIGN_TARGET_TSS_REMOVAL_FOR_GREEN",
                             "ZT_DESIGN_MAX_FIRST_FLUSH_DEPTH_FOR_YELLOW"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Param(limits, name)->GetStr(0), "NaN");
        EXPECT_FALSE(Param(limits, name)->CanUserEdit());
    }
    EXPECT_FALSE(Param(limits, kDischarge)->CanUserEdit());
    // The discharge number differs from the entries above: it is read-only too, but it shows 0, no
    // receiving area, rather than no value.
    EXPECT_EQ(Number(limits, kDischarge), 0);
    // The main design keeps its own.
    EXPECT_TRUE(Param(catalog.MainDesign(), "ZT_DESIGN_INCENTIVE_REDEV_PORTION")->CanUserEdit());
}

TEST_F(ZtObjectFns, AnEmbeddedDesignIsNeverTouched) {
    CSubObj* inputs = Param(catalog.StandAloneDesign(), "ZT_INFIL_PRACT_LAYER_INPUTS_OBJ_PTR")->GetObj(0);
    inputs->GetAttr("ZT_INFIL_PRACT_NEW_EMBED_INTERNAL_DESIGN_OBJ_PTR", GA_CREATE | GA_THIS_ONLY)->SetCalcFn("");
    CSubObj* embedded = StormwaterCore::MakeSub(inputs, "ZT_INFIL_PRACT_NEW_EMBED_INTERNAL_DESIGN_OBJ_PTR", "ZT_INFIL_OBJ");
    ASSERT_NE(embedded, nullptr);
    Areas(embedded, {kSurf, kSurf});
    // Area 1 discharging to itself is a link the function clears in a site design, as the row "its
    // own area" shows. Finding the 1 still there afterwards therefore proves that the embedded
    // design was passed over, which a valid number would not.
    Param(embedded, kDischarge)->SetFloat(1, 0, 0, kVariantInterval, nullptr);
    EXPECT_EQ(FnZTInfilObj(nullptr, embedded), 0);
    EXPECT_EQ(Number(embedded, kDischarge), 1);
}

TEST_F(ZtObjectFns, APracticeShowsWhatItsUnitTypeUses) {
    CSubObj* practice = catalog.Open("zt-rrat-scms\\fixture-bioretention");
    ASSERT_NE(practice, nullptr);
    const struct {
        const char* unit;
        const char* accept;
        const char* frac;
        bool characteristics;
    } cases[] = {
        {"ZT_INFIL_PRACT_UNIT_TYPE_INCLUDE", "NaN", "NaN", false},
        // Back to another type: what has no value takes its default again.
        {"ZT_INFIL_PRACT_UNIT_TYPE_SURF_AND_SUB", "Yes", "100", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unit);
        Param(practice, "ZT_INFIL_PRACT_UNIT_TYPE")->StoreStr(c.unit, 0);
        FnZTInfilPractObj(nullptr, practice);
        EXPECT_EQ(Param(practice, "ZT_INFIL_PRACT_ACCEPT_INFLOW")->GetStr(0), c.accept);
        // Compares three characters at most, so "100" matches whatever decimals the text of the
        // number may carry, while "NaN" is still compared whole.
        EXPECT_EQ(Param(practice, "ZT_INFIL_PRACT_POLLUTANT_FRAC")->GetStr(0).substr(0, 3), std::string(c.frac).substr(0, 3));
        EXPECT_EQ(Param(practice, "ZT_INFIL_PRACT_COMP_CHAR_OBJ_PTR")->CanUserEdit(), c.characteristics);
    }
}

TEST_F(ZtObjectFns, AGoalShowsTheMinimumItIsGivenBy) {
    CSubObj* goal = catalog.Open("zt-rrat-goals\\fixture");
    ASSERT_NE(goal, nullptr);
    const struct {
        const char* how;
        const char* shown;
        const char* hidden;
    } cases[] = {
        {"ZT_INFIL_GOAL_HOW_GET_MIN_PORTION", "ZT_INFIL_GOAL_MIN_SCORE_PORTION", "ZT_INFIL_GOAL_MIN_SCORE"},
        {"ZT_INFIL_GOAL_HOW_GET_MIN_SCORE", "ZT_INFIL_GOAL_MIN_SCORE", "ZT_INFIL_GOAL_MIN_SCORE_PORTION"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        Param(goal, "ZT_INFIL_GOAL_HOW_GET_MIN")->StoreStr(c.how, 0);
        FnZTGoalObjFn(nullptr, goal);
        EXPECT_EQ(Param(goal, c.hidden)->GetStr(0), "NaN");
        EXPECT_FALSE(Param(goal, c.hidden)->CanUserEdit());
        EXPECT_EQ(Number(goal, c.shown), 0) << "no value gives the default";
        EXPECT_TRUE(Param(goal, c.shown)->CanUserEdit());
    }
}

TEST_F(ZtObjectFns, APracticeStoredBeforeTheWithdrawalRateKeepsItOnlyForAVolumeUse) {
    CSubObj* practice = catalog.Open("zt-rrat-scms\\fixture-impervious");
    const struct {
        int version;
        const char* unit;
        double rate;
    } cases[] = {
        {20140708, "ZT_INFIL_PRACT_UNIT_TYPE_VOL_USE", 50},
        {20140708, "ZT_INFIL_PRACT_UNIT_TYPE_JUST_SURF", kNoValueFloat},
    };
    // The unit type the fixture itself saves. StoredBy drops it so that the file holds one unit
    // type, the one of the row.
    const std::string storedUnit =
        "<Lst><Name>ZT_INFIL_PRACT_UNIT_TYPE</Name><Data>'ZT_INFIL_PRACT_UNIT_TYPE_JUST_SURF'</Data></Lst>";
    int copy = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.version) + " " + c.unit);
        const std::string lines =
            std::string("<Flt><Name>ZT_INFIL_PRACT_WITHDRAWAL_RATE</Name><Data>50</Data><Unit>U_GALLONS_P_DAY</Unit></Flt>\n") +
            "<Lst><Name>ZT_INFIL_PRACT_UNIT_TYPE</Name><Data>'" + c.unit + "'</Data></Lst>\n";
        // The counter gives each copy its own file name, so a row opens a new file instead of
        // meeting the one opened for the row before.
        CFileObj* loaded = StoredBy(practice, "zt-rrat-scms\\old-" + std::to_string(++copy), c.version, lines, storedUnit);
        ASSERT_NE(loaded, nullptr);
        // Looks the attribute up in the loaded object itself, so the check is on what loading left
        // there.
        CAttr* rate = loaded->GetAttr("ZT_INFIL_PRACT_WITHDRAWAL_RATE", GA_FIND_ONLY | GA_THIS_ONLY);
        ASSERT_NE(rate, nullptr);
        EXPECT_EQ(rate->GetFloat(0, 0, kVariantInterval, "U_GALLONS_P_DAY"), c.rate);
    }
}

TEST_F(ZtObjectFns, APracticeStoredWithoutAVersionGetsItsCurveNumbersPollutantFractionAndVolumeTreatmentUpToDate) {
    CSubObj* practice = catalog.Open("zt-rrat-scms\\fixture-bioretention");
    ASSERT_NE(practice, nullptr);
    const std::string storedUnit =
        "<Lst><Name>ZT_INFIL_PRACT_UNIT_TYPE</Name><Data>'ZT_INFIL_PRACT_UNIT_TYPE_SURF_AND_SUB'</Data></Lst>";
    const struct {
        const char* what;
        int version;
        const char* unit;
        double affects;  // in
        double cnA, cnB;  // as loaded: cnA stored 0, cnB stored 61
        double storage, tss;
        const char* bypass;
    } cases[] = {
        // The curve numbers are looked at only for a practice without a stored version.
        {"no version, affecting the depth", 0, "ZT_INFIL_PRACT_UNIT_TYPE_SURF_AND_SUB", 24, 98, 61, 30, 80, "Yes"},
        {"no version, not affecting it", 0, "ZT_INFIL_PRACT_UNIT_TYPE_JUST_SUB", 0, kNoValueFloat, kNoValueFloat, 30, 80, "Yes"},
        {"a surface practice", 0, "ZT_INFIL_PRACT_UNIT_TYPE_JUST_SURF", 0, 0, 61, 30, 80, "Yes"},
        {"a version stored before 20210818", 20140728, "ZT_INFIL_PRACT_UNIT_TYPE_SURF_AND_SUB", 0, 0, 61, 30, 80, "Yes"},
        {"a volume treatment", 20231213, "ZT_INFIL_PRACT_UNIT_TYPE_VOL_TREAT", 24, 0, 61, kNoValueFloat, kNoValueFloat, "NaN"},
    };
    int copy = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string lines =
            std::string("<Lst><Name>ZT_INFIL_PRACT_UNIT_TYPE</Name><Data>'") + c.unit + "'</Data></Lst>\n" +
            "<Flt><Name>ZT_INFIL_PRACT_AFFECT_INFIL_DEPTH</Name><Data>" + std::to_string(c.affects) +
            "</Data><Unit>U_INCH</Unit></Flt>\n"
            "<Flt><Name>ZT_INFIL_PRACT_CURVE_NUMBER_A</Name><Data>0</Data></Flt>\n"
            "<Flt><Name>ZT_INFIL_PRACT_CURVE_NUMBER_B</Name><Data>61</Data></Flt>\n"
            "<Bol><Name>ZT_INFIL_PRACT_POLLUTANT_AREA</Name><Data>Yes</Data></Bol>\n"
            "<Flt><Name>ZT_INFIL_PRACT_POLLUTANT_FRAC</Name><Data>20</Data><Unit>U_PERCENT</Unit></Flt>\n"
            "<Flt><Name>ZT_INFIL_PRACT_STORAGE_VOLUME</Name><Data>30</Data><Unit>U_GALLONS</Unit></Flt>\n"
            "<Flt><Name>ZT_INFIL_PRACT_SPEC_TSS_REMOVAL</Name><Data>80</Data><Unit>U_PERCENT</Unit></Flt>\n"
            "<Bol><Name>ZT_INFIL_PRACT_BYPASS_WHEN_FULL</Name><Data>Yes</Data></Bol>\n";
        CFileObj* loaded = StoredBy(practice, "zt-rrat-scms\\old-" + std::to_string(++copy), c.version, lines, storedUnit);
        ASSERT_NE(loaded, nullptr);
        const auto stored = [&](const char* name, const char* unit = nullptr) {
            CAttr* attr = loaded->GetAttr(name, GA_FIND_ONLY | GA_THIS_ONLY);
            // A missing attribute reads as -999, so the check reports a number and no null pointer
            // is dereferenced.
            return attr ? attr->GetFloat(0, 0, kVariantInterval, unit) : -999.0;
        };
        EXPECT_EQ(stored("ZT_INFIL_PRACT_CURVE_NUMBER_A"), c.cnA);
        EXPECT_EQ(stored("ZT_INFIL_PRACT_CURVE_NUMBER_B"), c.cnB);
        EXPECT_EQ(stored("ZT_INFIL_PRACT_POLLUTANT_FRAC", "U_PERCENT"), 100) << "a pollutant area carries all its load";
        EXPECT_EQ(stored("ZT_INFIL_PRACT_STORAGE_VOLUME", "U_GALLONS"), c.storage);
        EXPECT_EQ(stored("ZT_INFIL_PRACT_SPEC_TSS_REMOVAL", "U_PERCENT"), c.tss);
        CAttr* bypass = loaded->GetAttr("ZT_INFIL_PRACT_BYPASS_WHEN_FULL", GA_FIND_ONLY | GA_THIS_ONLY);
        ASSERT_NE(bypass, nullptr);
        EXPECT_EQ(bypass->GetStr(0), c.bypass);
        // "NaN" alone does not settle it, since a user's own entry could hold no value as well.
        // The custom flag must be off too for the entry to follow the general inputs.
        if (std::string(c.bypass) == "NaN") {
            EXPECT_FALSE(bypass->IsCustom()) << "a volume treatment's entries are the general inputs' again";
            EXPECT_FALSE(loaded->GetAttr("ZT_INFIL_PRACT_SPEC_TSS_REMOVAL", GA_FIND_ONLY | GA_THIS_ONLY)->IsCustom());
        }
    }
}

TEST_F(ZtObjectFns, AnOldDesignGetsItsIncentivePortionDepthsAndVolumeAreasBroughtUpToDate) {
    CSubObj* source = catalog.StandAloneDesign();
    Areas(source, {kSurf, kVol});
    // Index 1 is the volume area, and its 400 square feet must be gone after loading.
    Param(source, "ZT_INFIL_AREA_AREA")->SetFloat(400, 1, 0, kVariantInterval, "U_FT2");
    CAttr* depths = Param(source, "ZT_INFIL_AREA_DEPTH_SOIL_TO_IMPERVIOUS");
    depths->OnSizeChanged(4);
    // Half an inch at index 0 must load as 1 in, while the missing value at index 1 must not be
    // raised with it. Both copies are expected to show this, so it does not hang on the version
    // difference tested here.
    depths->SetFloat(0.5, 0, 0, kVariantInterval, "U_INCH");
    depths->SetFloat(kNoValueFloat, 1, 0, kVariantInterval, nullptr);
    depths->SetCustom(true);  // the user's, saved with the file
    const std::string oldYes = "<Bol><Name>ZT_INFIL_SPECIAL_REDEVELOPMENT</Name><Data>Yes</Data></Bol>\n";
    // Neighbouring versions on either side of the cut-off: 20160418 turns the stored Yes into 100
    // percent, while 20160419 ignores it and reads 0. Both copies are made from the same source,
    // which is therefore filled in before the loop.
    for (int version : {20160418, 20160419}) {
        SCOPED_TRACE(version);
        CFileObj* design = StoredBy(source, "zt-rrat-runs\\old-" + std::to_string(version), version, oldYes);
        ASSERT_NE(design, nullptr);
        EXPECT_EQ(Number(design, "ZT_DESIGN_INCENTIVE_REDEV_PORTION", 0, "U_PERCENT"), version < 20160419 ? 100 : 0)
            << "an old yes means the whole design";
        EXPECT_EQ(Number(design, "ZT_INFIL_AREA_DEPTH_SOIL_TO_IMPERVIOUS", 0, "U_INCH"), 1);
        EXPECT_EQ(Number(design, "ZT_INFIL_AREA_DEPTH_SOIL_TO_IMPERVIOUS", 1), kNoValueFloat) << "no value stays";
        EXPECT_EQ(Number(design, "ZT_INFIL_AREA_AREA", 1), kNoValueFloat) << "a volume area has no size";
        EXPECT_EQ(Number(design, "ZT_INFIL_DESIRED_NUM_AREAS"), 2) << "the number of areas recorded first";
    }
}

TEST_F(ZtObjectFns, ObjectivesAndGoalsStoredUpToTheIntegerScoresTakeTheDigitsOfTheirChoices) {
    CSubObj* objective = catalog.Open("zt-rrat-objectives\\fixture");
    ASSERT_NE(objective, nullptr);
    const std::string choice = "<Lst><Name>ZT_INFIL_LANDSCAPE_GOAL_SCORE</Name><Dims>ZT_INFIL_LANDUSE_GOAL_NUM</Dims>"
                               "<Data>'ZT_INFIL_COMP_SCORE_3'</Data></Lst>\n";
    // The cut-off includes 20140727: that version takes 3 from the choice ending in 3, and the
    // next one reads 0 although the same choice is in its file.
    for (int version : {20140727, 20140728}) {
        SCOPED_TRACE(version);
        CFileObj* old = StoredBy(objective, "zt-rrat-objectives\\old-" + std::to_string(version), version, choice);
        ASSERT_NE(old, nullptr);
        EXPECT_EQ(Number(old, "ZT_INFIL_LANDSCAPE_GOAL_SCORE_INT"), version == 20140727 ? 3 : 0);
    }
}

TEST_F(ZtObjectFns, GoalsStoredUpToTheIntegerScoresTakeTheDigitsOfTheirChoices) {
    CSubObj* goal = catalog.Open("zt-rrat-goals\\fixture");
    ASSERT_NE(goal, nullptr);
    // Two characteristics scored by choice, as a goal of those versions stored them.
    const std::string goalLines =
        "<Flt><Name>ZT_INFIL_GOAL_CHAR_NUM</Name><Dims>2</Dims><Data>1 2</Data></Flt>\n"
        "<Str><Name>ZT_INFIL_GOAL_CHAR_NAME</Name><Dims>ZT_INFIL_GOAL_CHAR_NUM</Dims><Data>'Lawn' 'Trees'</Data></Str>\n"
        "<Lst><Name>ZT_INFIL_GOAL_CHAR_SCORE</Name><Dims>ZT_INFIL_GOAL_CHAR_NUM</Dims>"
        "<Data>'ZT_INFIL_COMP_SCORE_3' 'ZT_INFIL_COMP_SCORE_1'</Data></Lst>\n";
    // The same two versions as for objectives, here with a list: the choices ending in 3 and 1
    // must land at indexes 0 and 1 in that order.
    for (int version : {20140727, 20140728}) {
        SCOPED_TRACE(version);
        CFileObj* loaded = StoredBy(goal, "zt-rrat-goals\\old-" + std::to_string(version), version, goalLines);
        ASSERT_NE(loaded, nullptr);
        CAttr* scores = loaded->GetAttr("ZT_INFIL_GOAL_CHAR_SCORE_INT", GA_FIND_ONLY | GA_THIS_ONLY);
        if (version == 20140727) {
            ASSERT_NE(scores, nullptr);
            EXPECT_EQ(scores->GetFloat(0, 0, kVariantInterval, nullptr), 3);
            EXPECT_EQ(scores->GetFloat(1, 0, kVariantInterval, nullptr), 1);
        } else if (scores) {
            EXPECT_EQ(scores->GetFloat(1, 0, kVariantInterval, nullptr), 0) << "a newer goal keeps its own scores";
        }
    }
}

TEST_F(ZtObjectFns, CharacteristicsStoredUpToTheIntegerScoresTakeTheDigitsOfTheirChoices) {
    CSubObj* practice = catalog.Open("zt-rrat-scms\\fixture-bioretention");
    ASSERT_NE(practice, nullptr);
    // Two characteristics by two options; the choices run down the characteristics first.
    const std::string lines =
        "<SbR><Name>ZT_INFIL_PRACT_COMP_CHAR_OBJ_PTR</Name><Data>'ZT_INFIL_PRACT_COMP_CHAR_SUB_OBJ'</Data><Sub>\n"
        "<Flt><Name>ZT_INFIL_PRACT_CHAR_OPTION_NUM</Name><Dims>2</Dims><Data>1 2</Data></Flt>\n"
        "<Str><Name>ZT_INFIL_PRACT_CHAR_OPTION_NAME</Name><Dims>ZT_INFIL_PRACT_CHAR_OPTION_NUM</Dims><Data>'Turf' 'Gravel'</Data></Str>\n"
        "<Str><Name>ZT_INFIL_PRACT_CHAR_NAME</Name><Dims>2</Dims><Data>'Lawn' 'Trees'</Data></Str>\n"
        "<Lst><Name>ZT_INFIL_PRACT_CHAR_SCORE</Name><Dims>ZT_INFIL_PRACT_CHAR_NAME,ZT_INFIL_PRACT_CHAR_OPTION_NUM</Dims>"
        "<Data>'ZT_INFIL_COMP_SCORE_1' 'ZT_INFIL_COMP_SCORE_2' 'ZT_INFIL_COMP_SCORE_3' 'ZT_INFIL_COMP_SCORE_4'</Data></Lst>\n"
        "</Sub></SbR>\n";
    // The fixture's own entry for the characteristics, which is exchanged for the one above with
    // its nested object. It must be spelled exactly as saved, or StoredBy leaves it in beside the
    // new one.
    const std::string stored = "<SbR><Name>ZT_INFIL_PRACT_COMP_CHAR_OBJ_PTR</Name><Data>"
                               "'ZT&und;INFIL&und;PRACT&und;COMP&und;CHAR&und;SUB&und;OBJ'</Data></SbR>";
    for (int version : {20140727, 20140728}) {
        SCOPED_TRACE(version);
        CFileObj* loaded = StoredBy(practice, "zt-rrat-scms\\scored-" + std::to_string(version), version, lines, stored);
        ASSERT_NE(loaded, nullptr);
        CAttr* holder = loaded->GetAttr("ZT_INFIL_PRACT_COMP_CHAR_OBJ_PTR", GA_FIND_ONLY | GA_THIS_ONLY);
        ASSERT_NE(holder, nullptr);
        CSubObj* characteristics = holder->GetObj(0);
        ASSERT_NE(characteristics, nullptr);
        CAttr* scores = characteristics->GetAttr("ZT_INFIL_PRACT_CHAR_SCORE_INT", GA_FIND_ONLY | GA_THIS_ONLY);
        if (version == 20140728) {
            // The last cell is the telling one: converting the choices would put 4 there, so a 0
            // shows that they were left alone.
            if (scores) EXPECT_EQ(scores->GetFloat(1, 1, kVariantInterval, nullptr), 0) << "newer characteristics keep theirs";
            continue;
        }
        ASSERT_NE(scores, nullptr);
        // The choice at position j + 2 * b belongs to characteristic j and option b. The third
        // choice, 3, is position 2 and so lands at characteristic 0, option 1; reading the list
        // option by option would wrongly put the 2 there.
        const double expected[2][2] = {{1, 3}, {2, 4}};  // [characteristic][option]
        for (int j = 0; j < 2; ++j)
            for (int b = 0; b < 2; ++b) EXPECT_EQ(scores->GetFloat(j, b, kVariantInterval, nullptr), expected[j][b]) << j << " " << b;
    }
}

TEST_F(ZtObjectFns, CharacteristicsOfAVolumePracticeHaveNoCostsPerAreaAndTakeThemBackOtherwise) {
    CSubObj* practice = catalog.Open("zt-rrat-scms\\fixture-bioretention");
    ASSERT_NE(practice, nullptr);
    CSubObj* characteristics = StormwaterCore::Sub(practice, "ZT_INFIL_PRACT_COMP_CHAR_OBJ_PTR");
    ASSERT_NE(characteristics, nullptr);
    constexpr const char* kInstall = "ZT_INFIL_PRACT_CHAR_OPTION_INSTALL_COST_PER_AREA";
    constexpr const char* kMaintain = "ZT_INFIL_PRACT_CHAR_OPTION_ANNUAL_MAINTAIN_COST_PER_AREA";
    // Values unlike the -1 expected as default, so the rows can tell a user's cost that was kept
    // from one that was filled in again.
    Param(characteristics, kInstall)->SetFloat(12, 0, 0, kVariantInterval, "U_US_DOLLARS_P_FT2");
    Param(characteristics, kMaintain)->SetFloat(2, 0, 0, kVariantInterval, "U_US_DOLLARS_P_FT2");
    const struct {
        const char* unit;
        double install, maintain;
    } cases[] = {
        {"ZT_INFIL_PRACT_UNIT_TYPE_SURF_AND_SUB", 12, 2},  // the user's stay
        {"ZT_INFIL_PRACT_UNIT_TYPE_VOL_USE", kNoValueFloat, kNoValueFloat},
        {"ZT_INFIL_PRACT_UNIT_TYPE_VOL_TREAT", kNoValueFloat, kNoValueFloat},
        {"ZT_INFIL_PRACT_UNIT_TYPE_JUST_SURF", -1, -1},  // back to a surface type: the defaults
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unit);
        StormwaterCore::Edit(practice, "ZT_INFIL_PRACT_UNIT_TYPE", c.unit);
        // The edit is made on the practice but the costs sit in its characteristics, so they are
        // read only after the catalog has run. The pointer to the characteristics is taken once
        // and used for all the rows.
        catalog.Run();
        EXPECT_EQ(Number(characteristics, kInstall, 0, "U_US_DOLLARS_P_FT2"), c.install);
        EXPECT_EQ(Number(characteristics, kMaintain, 0, "U_US_DOLLARS_P_FT2"), c.maintain);
    }
}

/// One area's practice inputs as a design file holds them: an open or stone first layer of
/// 6 in (at most 12 in), no surface storage depth or drain element yet, and an embedded design
/// pointer with or without the name of the design it was stored for.
std::string StoredInputs(const char* material, const char* parent) {
    std::string sub = std::string("<Sub>\n") +
                      "<Flt><Name>ZT_INFIL_PRACT_LAYER_INPUTS_LAYER_NUM</Name><Dims>1</Dims><Data>1</Data></Flt>\n"
                      "<ObR><Name>ZT_INFIL_PRACT_LAYER_INPUTS_MATL_OBJ_PTR</Name><Dims>ZT_INFIL_PRACT_LAYER_INPUTS_LAYER_NUM</Dims>"
                      "<Data>'" + material + "'</Data></ObR>\n"
                      "<Flt><Name>ZT_INFIL_PRACT_LAYER_INPUTS_DEPTH_DESIGN</Name><Dims>ZT_INFIL_PRACT_LAYER_INPUTS_LAYER_NUM</Dims>"
                      "<Data>6</Data><Unit>U_INCH</Unit></Flt>\n"
                      "<Flt><Name>ZT_INFIL_PRACT_LAYER_INPUTS_DEPTH_MAX</Name><Dims>ZT_INFIL_PRACT_LAYER_INPUTS_LAYER_NUM</Dims>"
                      "<Data>12</Data><Unit>U_INCH</Unit></Flt>\n"
                      "<Flt><Name>ZT_INFIL_PRACT_INPUTS_SURFACE_STORAGE_DEPTH</Name><Data>NaN</Data><Unit>U_INCH</Unit></Flt>\n"
                      "<Flt><Name>ZT_INFIL_PRACT_INPUTS_DRAIN_DISCH_ELEMENT_NUM</Name><Data>NaN</Data></Flt>\n"
                      "<SbR><Name>ZT_INFIL_PRACT_NEW_EMBED_INTERNAL_DESIGN_OBJ_PTR</Name><Data>'ZT_INFIL_OBJ'</Data></SbR>\n";
    // The name entry is left out entirely for an empty parent, rather than written with no text.
    // The pointer itself must not be null, since it is dereferenced here.
    if (*parent)
        sub += std::string("<Str><Name>ZT_INFIL_PRACT_INPUTS_STORE_PARENT_DESIGN_NAME</Name><Data>'") + parent + "'</Data></Str>\n";
    return sub + "</Sub>";
}

TEST_F(ZtObjectFns, AStoredDesignsPracticeInputsAreBroughtUpToDateOnLoad) {
    // Added before the design because the design's second area refers to it by name. The text is a
    // raw string, which keeps the backslash in the path; in an ordinary literal the sequence
    // before "reat" would become a tab.
    catalog.File("zt-rrat-scms\\treat", R"(<Obj><Science>20231213</Science><Filename>zt-rrat-scms\treat</Filename>
<Lst><Name>ZT_INFIL_PRACT_UNIT_TYPE</Name><Data>'ZT_INFIL_PRACT_UNIT_TYPE_VOL_TREAT'</Data></Lst>
</Obj>
)");
    // Area 1 the fixture's impervious practice, area 2 a volume treatment.
    const std::string xml = std::string(R"(<Obj><Science>20231213</Science><Filename>zt-rrat-runs\inputs</Filename>
<Flt><Name>ZT_INFIL_AREA_NUM</Name><Dims>2</Dims><Data>1 2</Data></Flt>
<Flt><Name>ZT_INFIL_AREA_AREA</Name><Dims>ZT_INFIL_AREA_NUM</Dims><Data>1000 500</Data><Unit>U_FT2</Unit></Flt>
<ObR><Name>ZT_INFIL_AREA_PRACT_OBJ_PTR</Name><Dims>ZT_INFIL_AREA_NUM</Dims><Data>'zt-rrat-scms\fixture-impervious' 'zt-rrat-scms\treat'</Data></ObR>
<Lst><Name>ZT_DESIGN_INIT_TYPE</Name><Data>'ZT_DESIGN_INIT_TYPE_NORMAL'</Data></Lst>
<SbR><Name>ZT_INFIL_PRACT_LAYER_INPUTS_OBJ_PTR</Name><Dims>ZT_INFIL_AREA_NUM</Dims><Data>'ZT_INFIL_PRACT_LAYER_INPUTS_OBJ' 'ZT_INFIL_PRACT_LAYER_INPUTS_OBJ'</Data>
)") + StoredInputs("#ENTRY_NONE", "") + "\n" + StoredInputs("zt-rrat-materials\\fixture-stone", "zt-rrat-runs\\fixture") +
                            "\n</SbR>\n</Obj>\n";
    CFileObj* design = catalog.File("zt-rrat-runs\\inputs", xml.c_str());
    ASSERT_NE(design, nullptr);
    CAttr* holder = design->GetAttr("ZT_INFIL_PRACT_LAYER_INPUTS_OBJ_PTR", GA_FIND_ONLY | GA_THIS_ONLY);
    ASSERT_NE(holder, nullptr);
    const struct {
        double surface;  // in
        double drain;
        const char* embedded;
    } expected[] = {
        // An open first layer: its design depth is the surface storage; no parent: no link.
        {6, kNoValueFloat, ""},
        // A volume treatment's drain goes to no element; the link of a named design stays.
        {kNoValueFloat, 0, "ZT_INFIL_OBJ"},
    };
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k + 1);
        // Index k picks the inputs of area k + 1, so the rows of the expected table have to stay
        // in the order of the areas in the file.
        CSubObj* inputs = holder->GetObj(k);
        ASSERT_NE(inputs, nullptr);
        const auto stored = [&](const char* name, const char* unit = nullptr) {
            CAttr* attr = inputs->GetAttr(name, GA_FIND_ONLY | GA_THIS_ONLY);
            return attr ? attr->GetFloat(0, 0, kVariantInterval, unit) : -999.0;
        };
        EXPECT_EQ(stored("ZT_INFIL_PRACT_INPUTS_SURFACE_STORAGE_DEPTH", "U_INCH"), expected[k].surface);
        // Both areas were stored without a drain element. Area 1 must still have none, while area
        // 2 must read 0, so a missing value and 0 are kept apart here.
        EXPECT_EQ(stored("ZT_INFIL_PRACT_INPUTS_DRAIN_DISCH_ELEMENT_NUM"), expected[k].drain);
        CAttr* link = inputs->GetAttr("ZT_INFIL_PRACT_NEW_EMBED_INTERNAL_DESIGN_OBJ_PTR", GA_FIND_ONLY | GA_THIS_ONLY);
        ASSERT_NE(link, nullptr);
        EXPECT_EQ(link->GetStr(0), expected[k].embedded);
    }
}

}  // namespace
