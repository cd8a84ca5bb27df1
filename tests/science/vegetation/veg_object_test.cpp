// The vegetation's start function and type interlock through the edit road and the engine,
// and the clean-up of vegetations stored by older science versions, read through object XML:
// each repair by its version, the retired parameters used and dropped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/obj_xml.h"
#include "framework/util/text_helpers.h"
#include "science/vegetation/veg_object.h"
#include "tests/science/vegetation/vegetation_core.h"
#include "tests/support/test_env.h"

namespace {

using testenv::VegetationCore;

/// A catalog name as stored texts write it.
std::string Encoded(std::string text) {
    // The search goes on from the place just replaced. That ends, because the replacement holds no
    // underscore itself: A_B becomes A&und;B.
    for (size_t at = text.find('_'); at != std::string::npos; at = text.find('_', at))
        text.replace(at, 1, "&und;");
    return text;
}
// One number parameter as XML. The data may hold several values parted by blanks, as the canopy
// column does, and a null unit leaves the unit element out altogether.
std::string Number(const char* name, const std::string& data, const char* unit = nullptr) {
    return "<Flt><Name>" + Encoded(name) + "</Name>" +
           (unit ? "<Unit>" + std::string(unit) + "</Unit>" : "") + "<Data>" + data + "</Data></Flt>";
}
// One text parameter, with the tag given by the caller since lists are stored as Lst and plain
// texts as Str. Name and value are both encoded, as the value is often a catalog name too.
std::string Choice(const char* tag, const char* name, const std::string& text) {
    return std::string("<") + tag + "><Name>" + Encoded(name) + "</Name><Data>'" + Encoded(text) +
           "'</Data></" + tag + ">";
}
// Wraps parameters in the sub-object that a pointer parameter holds, so a record can carry values
// below the vegetation itself.
std::string Holder(const char* pointer, const char* type, const std::string& inside) {
    return "<SbR><Name>" + Encoded(pointer) + "</Name><Data>'" + Encoded(type) + "'</Data><Sub>" + inside +
           "</Sub></SbR>";
}
// A whole stored vegetation. The science version written here decides which clean-up repairs run
// when the record is loaded.
std::string Record(int version, const std::string& inside) {
    return "<Obj><Type>VEGETATION</Type><Science>" + std::to_string(version) + "</Science>" + inside +
           "</Obj>";
}

// Puts the unit before the row, the other way round from VegetationCore::Value, because most calls
// here name a unit and read row 0.
double Value(CSubObj* object, const char* name, const char* unit = nullptr, int row = 0) {
    return VegetationCore::Value(object, name, row, unit);
}
std::string Text(CSubObj* object, const char* name, int row = 0) {
    return VegetationCore::Param(object, name)->GetStr(row);
}

// Gives each test a new catalog, so vegetations and messages do not carry over. Each test, or a
// derived SetUp, has to call Started before opening anything.
class VegObject : public ::testing::Test {
protected:
    VegetationCore catalog{testenv::CatalogWithoutModelRuns()};
};

TEST_F(VegObject, TheDeathToFlatPortionIsNoValueAndLockedForAnAnnualOnly) {
    ASSERT_TRUE(catalog.Started());
    CFileObj* vegetation = catalog.Vegetation("corn");
    ASSERT_NE(vegetation, nullptr);
    vegetation->RunObjFn();
    CAttr* portion = VegetationCore::Param(vegetation, "VEG_DEATH_TO_FLAT_PORTION");
    EXPECT_EQ(portion->GetValueText(0), "NaN") << "the default type is annual";
    // An annual locks the parameter, and the edit is turned away with -1 where an accepted one
    // gives 1.
    EXPECT_EQ(VegetationCore::Edit(vegetation, "VEG_DEATH_TO_FLAT_PORTION", "0.4"), -1);

    ASSERT_EQ(VegetationCore::Edit(vegetation, "VEG_TYPE", "VEG_TYPE_PERRENIAL"), 1);
    // Changing to a perennial replaces the missing value by 0 and opens the parameter for editing.
    EXPECT_EQ(portion->GetFloat(0, 0, kVariantInterval, nullptr), 0);
    ASSERT_EQ(VegetationCore::Edit(vegetation, "VEG_DEATH_TO_FLAT_PORTION", "0.4", 0, "U_FRACTION"), 1);
    EXPECT_DOUBLE_EQ(portion->GetFloat(0, 0, kVariantInterval, "U_FRACTION"), 0.4);

    // Going back to annual overwrites the 0.4 just entered. Nothing remembers it, which is why the
    // next perennial type starts from 0 again.
    ASSERT_EQ(VegetationCore::Edit(vegetation, "VEG_TYPE", "VEG_TYPE_ANNUAL"), 1);
    EXPECT_EQ(portion->GetValueText(0), "NaN");
    EXPECT_FALSE(portion->CanUserEdit());
    ASSERT_EQ(VegetationCore::Edit(vegetation, "VEG_TYPE", "VEG_TYPE_PERENNIAL_ESTABLISHED"), 1);
    EXPECT_EQ(portion->GetFloat(0, 0, kVariantInterval, nullptr), 0) << "the value entered before is lost";
    EXPECT_TRUE(portion->CanUserEdit());
}

TEST_F(VegObject, TheDecompositionLimitFollowsTheAssumedClimateThroughTheEngine) {
    ASSERT_TRUE(catalog.Started());
    // The climate must exist before the vegetation can be pointed at it further down.
    ASSERT_NE(catalog.File("climates\\assumed"), nullptr);
    CFileObj* vegetation = catalog.Vegetation("corn");
    ASSERT_NE(vegetation, nullptr);
    CAttr* limit = VegetationCore::Param(vegetation, "VEG_DECOMP_LIMIT");
    // Starts from a value that is neither of the expected results, so the 0.5 read below must have
    // been written by the vegetation's function.
    limit->SetFloat(0, 0, 0, kVariantInterval, nullptr);
    vegetation->RunObjFn();  // started when it was opened: the run is queued
    catalog.Run();
    EXPECT_DOUBLE_EQ(limit->GetFloat(0, 0, kVariantInterval, nullptr), 0.5) << "no climate: the default";

    ASSERT_EQ(VegetationCore::Edit(vegetation, "VEG_ASSUMED_CLIMATE_PTR", "climates\\assumed"), 1);
    catalog.Run();
    // With a climate assigned the limit holds no value of its own, not 0.
    EXPECT_EQ(limit->GetFloat(0, 0, kVariantInterval, nullptr), kNoValueFloat);

    // Choosing the none entry takes the climate away, and the default must come back without any
    // other edit.
    ASSERT_EQ(VegetationCore::Edit(vegetation, "VEG_ASSUMED_CLIMATE_PTR", "#ENTRY_NONE"), 1);
    catalog.Run();
    EXPECT_DOUBLE_EQ(limit->GetFloat(0, 0, kVariantInterval, nullptr), 0.5);
}

/// A vegetation holding one marker of each observable repair: retired harvest values (step 1),
/// a retired row spacing (2), a retired senescing fraction too small to move the minimum
/// canopy (3), an empty harvest-unit text (4), a minimum canopy above 90 % of the chart's
/// largest (5), the retired perennial-apply choice (6), a retired forage portion (8), a
/// negative starting storage (9), negative ideal dates and the retired maximum-biomass choice
/// (11).
std::string MarkedRecord(int version) {
    // The numbers are chosen so that each repair leaves a distinct mark. 150 units of 56 lb make
    // 8400 lb/ac, the same as the residue, so the ratio is 1. The largest canopy is 80 %, so the
    // minimum of 95 has to come down to 0.9 * 80 = 72.
    return Record(
        version,
        Number("VEG_NUM_HARV_UNITS", "150", "U_NUM_P_ACRE") +
            Number("VEG_MASS_PER_HARV_UNIT", "56", "U_POUND") +
            Number("VEG_RES_MASS_AT_HARV", "8400", "U_POUND_P_AC") +
            Number("VEG_BIOMASS_FRAC_FOR_SENES", "0.00005") +
            "<Str><Name>VEG&und;HARV&und;UNITS</Name><Data>''</Data></Str>" +
            "<Dte><Name>VEG&und;DATE</Name><Dims>4</Dims><Unit>U_DAYS_SINCE</Unit><Data>0 30 60 "
            "90</Data></Dte>" +
            Number("CANOPY_COVER", "10 80 50 60", "U_PERCENT") +
            Choice("Lst", "VEG_CHOICE_WHERE_GET_VALUES",
                   "VEG_CHOICE_WHERE_GET_VALUES_PERENNIAL_APPLY_WITH_OPS") +
            Number("VEG_PERENN_TRAMPLING_PORTION", "0.3") + Number("VEG_PERENN_FORAGE_LIVE_RES_RATIO", "0") +
            Holder("VEG_ADJUST_RETARDANCE_PTR", "VEG_ADJUST_RETARDANCE",
                   Choice("Str", "ROW_SPACING_TYPE", "NARROW_ROW_SPACING")) +
            Holder("VEG_SENESCE_PTR", "VEG_SENESCENCE",
                   Number("VEG_SENESCE_MIN_CANOPY", "95", "U_PERCENT") +
                       "<Dte><Name>VEG&und;IDEAL&und;DATE</Name><Dims>3</Dims><Unit>U_DAYS_SINCE</Unit>"
                       "<Data>-1 -365 10</Data></Dte>" +
                       Choice("Lst", "VEG_SENES_MAX_BIOMASS_CHOICE",
                              "VEG_SENES_MAX_BIOMASS_CHOICE_ENTER_BY_HAND")) +
            Holder("VEG_PERENNIAL_PTR", "VEG_PERENNIAL",
                   Number("MODVEG_START_STORAGE_BIOMASS", "-5", "U_POUND_P_AC")));
}

// Each repair has a bit of its own, so that expected sets can be joined with | and reduced with &
// ~ in the version table.
enum Repair : unsigned {
    HARVEST = 1,
    ROW_SPACING = 2,
    SENES_FRACTION = 4,
    HARVEST_UNITS = 8,
    MIN_CANOPY = 16,
    CHOICE = 32,
    FORAGE = 64,
    STORAGE = 128,
    IDEAL_DATES = 256,
};

/// The markers of MarkedRecord that show a repair, one bit each.
unsigned RepairsSeen(CSubObj* vegetation) {
    CSubObj* biomassYield = VegetationCore::Sub(vegetation, "VEG_BIOMASS_YIELD_PTR");
    CSubObj* retardance = VegetationCore::Sub(vegetation, "VEG_ADJUST_RETARDANCE_PTR");
    CSubObj* senescence = VegetationCore::Sub(vegetation, "VEG_SENESCE_PTR");
    CSubObj* perennial = VegetationCore::Sub(vegetation, "VEG_PERENNIAL_PTR");
    unsigned seen = 0;
    // Exact comparison is enough where the stored number is carried over; results that are
    // calculated or converted are compared with a tolerance below.
    if (Value(biomassYield, "VEG_ALT_YIELD_BIOMASS_1", "U_POUND_P_AC") == 8400) seen |= HARVEST;
    if (Text(retardance, "VEG_ADJUST_ROW_SPACING") == "NARROW_ROW_SPACING") seen |= ROW_SPACING;
    if (Value(senescence, "VEG_SENESCE_BIOMASS_FRAC", "U_FRACTION") == 0.00005) seen |= SENES_FRACTION;
    // The repair turns the empty text into a single blank, so an empty text here means that it did
    // not run.
    if (Text(vegetation, "VEG_HARV_UNITS") == " ") seen |= HARVEST_UNITS;
    if (std::fabs(Value(senescence, "VEG_SENESCE_MIN_CANOPY", "U_PERCENT") - 72) < 1e-9) seen |= MIN_CANOPY;
    // Stored as the choice with operations, repaired to the one without.
    if (Text(vegetation, "VEG_CHOICE_WHERE_GET_VALUES") ==
        "VEG_CHOICE_WHERE_GET_VALUES_PERENNIAL_APPLY_WO_OPS")
        seen |= CHOICE;
    // The forage repair counts only if both of its results are there: the trampling portion 0.3
    // carried over, and the live ratio of 0 turned into -100 percent.
    if (std::fabs(Value(perennial, "VEG_PERENN_PORTION_AFFECTED_TO_SURF_RES", "U_FRACTION") - 0.3) < 1e-9 &&
        Value(perennial, "VEG_PERENN_PORTION_LIVE_REQUIRED", "U_PERCENT") == -100)
        seen |= FORAGE;
    if (Value(perennial, "MODVEG_START_STORAGE_BIOMASS", "U_POUND_P_AC") == 0) seen |= STORAGE;
    CAttr* dates = VegetationCore::Param(senescence, "VEG_IDEAL_DATE");
    // Shows -1 moved to 364 and -365 to 0, while the valid date 10 must stay untouched.
    if (dates->GetIntAt(0, 0) == 364 && dates->GetIntAt(1, 0) == 0 && dates->GetIntAt(2, 0) == 10)
        seen |= IDEAL_DATES;
    return seen;
}

TEST_F(VegObject, EachRepairRunsBelowItsOwnVersion) {
    ASSERT_TRUE(catalog.Started());
    const unsigned all = HARVEST | ROW_SPACING | SENES_FRACTION | HARVEST_UNITS | MIN_CANOPY | CHOICE |
                         FORAGE | STORAGE | IDEAL_DATES;
    // A record gets the repairs whose version limit lies above its own version, so the sets shrink
    // as the versions rise. The harvest conversion and the last two repairs are tried on both
    // sides of their limit, at neighbouring versions. When a limit changes, the rows from there on
    // change with it.
    const struct {
        int version;
        unsigned repairs;
    } cases[] = {
        {20010101, all},
        {20010212, all},
        {20010213, all & ~HARVEST},
        {20010220, all & ~(HARVEST | ROW_SPACING)},
        {20010629, CHOICE | HARVEST_UNITS | MIN_CANOPY | FORAGE | STORAGE | IDEAL_DATES},
        {20030215, CHOICE | MIN_CANOPY | FORAGE | STORAGE | IDEAL_DATES},
        {20040204, CHOICE | FORAGE | STORAGE | IDEAL_DATES},
        {20090115, CHOICE | STORAGE | IDEAL_DATES},
        {20090519, CHOICE | IDEAL_DATES},
        {20121022, CHOICE | IDEAL_DATES},
        {20121023, 0},
    };
    for (const auto& c : cases) {
        // Each record needs its own name, and the name must not contain "default", or the harvest
        // conversion would be skipped.
        const std::string name = "marked " + std::to_string(c.version);
        CFileObj* vegetation = catalog.Vegetation(name, MarkedRecord(c.version));
        ASSERT_NE(vegetation, nullptr) << c.version;
        EXPECT_EQ(RepairsSeen(vegetation), c.repairs) << c.version;
        // Only the harvest conversion drops the retired residue. A record too new for that step
        // keeps the parameter it was stored with.
        const bool retiredKept = !(c.repairs & HARVEST);
        EXPECT_EQ(vegetation->FindOwnAttr("VEG_RES_MASS_AT_HARV") != nullptr, retiredKept) << c.version;
    }
}

TEST_F(VegObject, ANameWithDefaultSkipsOnlyTheHarvestConversion) {
    ASSERT_TRUE(catalog.Started());
    // The version is old enough for every repair, so only the name can hold one back. "Default
    // maize" has a capital D, does not match and is converted.
    for (const char* name : {"default corn", "Default maize"}) {
        CFileObj* vegetation = catalog.Vegetation(name, MarkedRecord(20010212));
        ASSERT_NE(vegetation, nullptr);
        const unsigned harvest =
            std::string(name).find("default") != std::string::npos ? 0u : unsigned{HARVEST};
        EXPECT_EQ(RepairsSeen(vegetation) & HARVEST, harvest) << name << ": the test is case-sensitive";
        // The row spacing is repaired under either name, so the exemption does not reach the other
        // steps.
        EXPECT_NE(RepairsSeen(vegetation) & ROW_SPACING, 0u) << name;
    }
}

TEST_F(VegObject, TheHarvestConversionTakesWhatTheOldVegetationHolds) {
    ASSERT_TRUE(catalog.Started());
    // The harvested mass is 150 * 56 = 8400 lb/ac. A usable residue is taken as the biomass and
    // divided by that mass for the ratio; otherwise the biomass is the ratio times that mass, 0.5
    // giving 4200 and 2 giving 16800. With neither, the points get 0, the normal biomass is 5000
    // and a message is asked.
    const struct {
        const char* label;
        std::string retired;
        const char* unitMass;
        double biomass, ratio, normalBiomass, normalRatio;
        bool reported;
    } cases[] = {
        {"residue at harvest", Number("VEG_RES_MASS_AT_HARV", "8400"), "56", 8400, 1.0, 8400, 1.0, false},
        {"residue of 0.01 or less takes the ratio",
         Number("VEG_RES_MASS_AT_HARV", "0.01") + Number("VEG_MASS_RES_PER_MASS_HARV", "0.5"), "56", 4200,
         0.5, 4200, 0.5, false},
        {"ratio only", Number("VEG_MASS_RES_PER_MASS_HARV", "2"), "56", 16800, 2, 16800, 2, false},
        // No mass per harvest unit: the ratio has no divisor and is 0, so the catalog default stands.
        {"no unit mass", Number("VEG_RES_MASS_AT_HARV", "8400"), "0", 8400, 0, 8400, 1, false},
        {"nothing usable", "", "56", 0, 0, 5000, 1, true},
    };
    for (const auto& c : cases) {
        // The capture lives as long as the catalog, so without this a message from an earlier case
        // could count for this one.
        catalog.messages.asked.clear();
        CFileObj* vegetation = catalog.Vegetation(
            c.label,
            Record(20010101, Number("VEG_NUM_HARV_UNITS", "150", "U_NUM_P_ACRE") +
                                 Number("VEG_MASS_PER_HARV_UNIT", c.unitMass, "U_POUND") + c.retired));
        ASSERT_NE(vegetation, nullptr) << c.label;
        CSubObj* biomassYield = VegetationCore::Sub(vegetation, "VEG_BIOMASS_YIELD_PTR");
        // The old record knows a single yield, so both points of the yield line must come out the
        // same.
        for (const char* point : {"1", "2"}) {
            EXPECT_DOUBLE_EQ(
                Value(biomassYield, (std::string("VEG_ALTERNATE_YIELD_") + point).c_str(), "U_NUM_P_ACRE"),
                150)
                << c.label;
            EXPECT_DOUBLE_EQ(
                Value(biomassYield, (std::string("VEG_ALT_YIELD_BIOMASS_") + point).c_str(), "U_POUND_P_AC"),
                c.biomass)
                << c.label;
            EXPECT_DOUBLE_EQ(
                Value(biomassYield, (std::string("VEG_ALT_YIELD_BIOMASS_YIELD_RATIO_") + point).c_str()),
                c.ratio)
                << c.label;
        }
        EXPECT_DOUBLE_EQ(Value(vegetation, "VEG_NORMAL_YIELD_BIOMASS", "U_POUND_P_AC"), c.normalBiomass)
            << c.label;
        EXPECT_DOUBLE_EQ(Value(vegetation, "VEG_NORMAL_BIOMASS_YIELD_RATIO"), c.normalRatio) << c.label;
        const auto& asked = catalog.messages.asked;
        // Looks for the message by its text, because loading may ask others before or after it.
        const auto bad =
            std::find_if(asked.begin(), asked.end(), [](const auto& a) { return a.text == "MB_BAD_VEG"; });
        // Stops the test on a mismatch, so that the iterator is dereferenced below only when it
        // points at a message.
        ASSERT_EQ(bad != asked.end(), c.reported) << c.label;
        if (c.reported) {
            EXPECT_EQ(bad->arg1, std::string("vegetations\\") + c.label);
            EXPECT_EQ(bad->arg2, "VegetationCleanupFn()");
            EXPECT_EQ(bad->type, 1u) << "OK and Cancel";
        }
        // The retired parameters go in every case, also when nothing usable was found in them.
        for (const char* retired : {"VEG_RES_MASS_AT_HARV", "VEG_MASS_RES_PER_MASS_HARV"})
            EXPECT_EQ(vegetation->FindOwnAttr(retired), nullptr) << c.label << " " << retired;
    }
}

TEST_F(VegObject, AMinimumCanopyAboveTheChartIsLoweredAndTheFallReported) {
    ASSERT_TRUE(catalog.Started());
    // Both charts peak at 80 %, so the minimum drops to 0.9 * 80 = 72 either way, and not to the
    // 50 the first chart falls to. Only the message depends on whether the canopy falls after its
    // peak.
    const struct {
        const char* label;
        const char* canopy;
        const char* fallsTo;  ///< null: no message
    } cases[] = {
        {"falls after its peak", "10 80 50 60", " 50%"},
        {"never falls", "10 40 60 80", nullptr},
    };
    // The records carry a version just below the limit of the minimum-canopy repair, too new for
    // the harvest, row-spacing, fraction and harvest-unit steps, so these cannot disturb the
    // result.
    for (const auto& c : cases) {
        catalog.messages.asked.clear();
        CFileObj* vegetation = catalog.Vegetation(
            c.label,
            Record(20040203,
                   "<Dte><Name>VEG&und;DATE</Name><Dims>4</Dims><Unit>U_DAYS_SINCE</Unit><Data>0 30 60 90"
                   "</Data></Dte>" +
                       Number("CANOPY_COVER", c.canopy, "U_PERCENT") +
                       Holder("VEG_SENESCE_PTR", "VEG_SENESCENCE",
                              Number("VEG_SENESCE_MIN_CANOPY", "95", "U_PERCENT"))));
        ASSERT_NE(vegetation, nullptr) << c.label;
        EXPECT_DOUBLE_EQ(
            Value(VegetationCore::Sub(vegetation, "VEG_SENESCE_PTR"), "VEG_SENESCE_MIN_CANOPY", "U_PERCENT"),
            72)
            << c.label;
        // Collects only the reports in question, so their number can be checked whatever else was
        // asked while loading.
        std::vector<testenv::MessageCapture::Asked> reports;
        for (const auto& asked : catalog.messages.asked)
            if (asked.text == "MB_BAD_SENES_MIN_CANOPY") reports.push_back(asked);
        ASSERT_EQ(reports.size(), c.fallsTo ? 1u : 0u) << c.label;
        // The message names the vegetation by its full name and gives the canopy as text, with a
        // leading blank and a percent sign.
        if (c.fallsTo) {
            EXPECT_EQ(reports[0].arg1, std::string("vegetations\\") + c.label);
            EXPECT_EQ(reports[0].arg2, c.fallsTo);
        }
    }
}

TEST_F(VegObject, NegativeIdealDatesComeIntoTheYear) {
    ASSERT_TRUE(catalog.Started());
    CFileObj* vegetation = catalog.Vegetation(
        "dates",
        Record(20121022, Holder("VEG_SENESCE_PTR", "VEG_SENESCENCE",
                                "<Dte><Name>VEG&und;IDEAL&und;DATE</Name><Dims>6</Dims><Unit>U_DAYS_SINCE"
                                "</Unit><Data>-1 -365 -366 -730 0 200</Data></Dte>")));
    ASSERT_NE(vegetation, nullptr);
    CAttr* dates =
        VegetationCore::Param(VegetationCore::Sub(vegetation, "VEG_SENESCE_PTR"), "VEG_IDEAL_DATE");
    // Negative dates are brought into 0 to 364 by whole years of 365 days: -366 + 730 = 364 and
    // -730 + 730 = 0. Exact multiples become 0 and not 365, and dates from 0 up stay as they are.
    const int expected[] = {364, 0, 364, 0, 0, 200};
    ASSERT_EQ(dates->GetCount(), 6);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(dates->GetIntAt(i, 0), expected[i]) << i;
}

/// The old vegetation of the fixture, an object XML file as an older version exported it:
/// what it holds once imported, and what exporting it again writes.
class OldVegetationFixture : public VegObject {
protected:
    // Replaces the start that the tests of VegObject make themselves, so the tests of this class
    // must not repeat it. A failed assertion here keeps the test body from running with a null
    // vegetation.
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        const std::string path =
            testenv::SourceDir() + "/tests/fixtures/science/vegetation/old_corn_20010101.xml";
        // The repairs run as part of this import, so the tests see the vegetation already cleaned
        // up.
        vegetation = ImportObjectXmlFile(path.c_str(), OBJXML_IMPORT_NO_ACCESS);
        ASSERT_NE(vegetation, nullptr);
        ASSERT_EQ(vegetation->GetFullName(), "vegetations\\old corn");
    }
    CFileObj* vegetation = nullptr;
};

// The names that must be gone after loading and must not be written again. Some are the beginnings
// of current names, such as VEG_ALTERNATE_YIELD of VEG_ALTERNATE_YIELD_1, so searches have to
// compare whole names.
const char* const kRetiredNames[] = {
    "VEG_RES_MASS_AT_HARV",  "VEG_MASS_RES_PER_MASS_HARV",        "VEG_ALTERNATE_YIELD",
    "VEG_ALT_YIELD_BIOMASS", "VEG_ALT_YIELD_BIOMASS_YIELD_RATIO", "VEG_BIOMASS_FRAC_FOR_SENES",
    "ROW_SPACING_TYPE"};

/// The repaired values of the fixture in the vegetation given.
void ExpectRepaired(CSubObj* vegetation) {
    // Shared by the first import and the re-import of the exported file, so both are held to the
    // same values.
    CSubObj* biomassYield = VegetationCore::Sub(vegetation, "VEG_BIOMASS_YIELD_PTR");
    // The points fit a unit mass of 56 lb: 150 * 56 * 1.0 = 8400 and 100 * 56 * 1.1 = 6160. Unlike
    // the single-yield records above, the two points differ, which shows that both stored rows
    // were used.
    const struct {
        const char* name;
        const char* unit;
        double value;
    } points[] = {
        {"VEG_ALTERNATE_YIELD_1", "U_NUM_P_ACRE", 150},
        {"VEG_ALT_YIELD_BIOMASS_1", "U_POUND_P_AC", 8400},
        {"VEG_ALT_YIELD_BIOMASS_YIELD_RATIO_1", nullptr, 1.0},
        {"VEG_ALTERNATE_YIELD_2", "U_NUM_P_ACRE", 100},
        {"VEG_ALT_YIELD_BIOMASS_2", "U_POUND_P_AC", 6160},
        {"VEG_ALT_YIELD_BIOMASS_YIELD_RATIO_2", nullptr, 1.1},
    };
    for (const auto& p : points) EXPECT_NEAR(Value(biomassYield, p.name, p.unit), p.value, 1e-9) << p.name;
    EXPECT_EQ(Text(VegetationCore::Sub(vegetation, "VEG_ADJUST_RETARDANCE_PTR"), "VEG_ADJUST_ROW_SPACING"),
              "NARROW_ROW_SPACING");
    CSubObj* senescence = VegetationCore::Sub(vegetation, "VEG_SENESCE_PTR");
    // A real fraction, unlike the tiny one of MarkedRecord, so its repair lowers the minimum
    // canopy as well.
    EXPECT_DOUBLE_EQ(Value(senescence, "VEG_SENESCE_BIOMASS_FRAC", "U_FRACTION"), 0.25);
    // The smaller of 90 % of the largest canopy (80) and the canopy it falls to (60).
    EXPECT_DOUBLE_EQ(Value(senescence, "VEG_SENESCE_MIN_CANOPY", "U_PERCENT"), 60);
    EXPECT_EQ(Text(vegetation, "VEG_HARV_UNITS"), " ");
}

TEST_F(OldVegetationFixture, LoadsWithBothYieldPointsTheRowSpacingAndTheSenescingFraction) {
    ExpectRepaired(vegetation);
    // Looks in the retardance object too, because the retired row spacing is stored there and not
    // on the vegetation.
    for (const char* name : kRetiredNames) {
        EXPECT_EQ(vegetation->FindOwnAttr(name), nullptr) << name;
        EXPECT_EQ(VegetationCore::Sub(vegetation, "VEG_ADJUST_RETARDANCE_PTR")->FindOwnAttr(name), nullptr)
            << name;
    }
    for (const auto& asked : catalog.messages.asked) EXPECT_NE(asked.text, "MB_BAD_VEG");
    // The normal yield biomass is worked out by the engine, not by the import, so it can be
    // checked only after a run.
    catalog.Run();
    // The line through (100, 6160) and (150, 8400) rises 44.8 lb per unit and reaches 8400 at a
    // yield of 150.
    EXPECT_NEAR(Value(vegetation, "VEG_NORMAL_YIELD_BIOMASS", "U_POUND_P_AC"), 8400, 1e-6)
        << "the line through the two points at the normal yield";
}

TEST_F(OldVegetationFixture, ExportingWritesNoRetiredNameAndReadsBackRepaired) {
    const std::string path = testenv::MakeDir("veg_object_export") + "/old corn.xml";
    ASSERT_TRUE(WriteObjectXml(vegetation, path.c_str(), OBJXML_EXPORT_XML));
    const std::string xml = testenv::ReadFile(path);
    for (const char* name : kRetiredNames) {
        // The closing tag makes this match whole names only, so VEG_ALTERNATE_YIELD_1 does not
        // count as the retired name. The encoded spelling is searched as well, as a name may be
        // written either way.
        EXPECT_EQ(xml.find("<Name>" + std::string(name) + "</Name>"), std::string::npos) << name;
        EXPECT_EQ(xml.find("<Name>" + Encoded(name) + "</Name>"), std::string::npos) << name;
    }
    // This version lies above every limit in the repair table, so reading the file back does not
    // repeat those repairs; the copy's values must have been written out.
    EXPECT_NE(xml.find("<Science>20231213</Science>"), std::string::npos) << "written as the current version";
    // A second name makes the import a new object beside the first, which the pointer comparison
    // below confirms; otherwise the last check could be reading the original.
    CFileObj* copy = ImportObjectXML(xml, "old corn again", OBJXML_IMPORT_NO_ACCESS);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, vegetation);
    ExpectRepaired(copy);
}

}  // namespace
