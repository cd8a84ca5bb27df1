// The crop years of a slope's management layers from stored simulation inputs (the day axis,
// segments and daily series entered as values): the flags each slope choice gives and a user's
// own, the per-occurrence and per-year figures, and the cases that give no figure.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/api/orvix.h"
#include "framework/util/text_helpers.h"
#include "science/common/day_columns.h"
#include "science/indices/crop_years.h"
#include "tests/science/management/management_core.h"

namespace {

using testenv::ManagementCore;
using testenv::MessageCapture;
using Texts = std::vector<std::string>;
using Ints = std::vector<int>;

/// The built-in catalog with the simulation's own functions of the inputs read here unbound,
/// so that the values a test stores stay.
std::string CatalogWithStoredSimulation() {
    std::string text(ModelCatalogText());
    // The leading space belongs to the removed text, so the whole attribute goes and the element
    // stays well formed. The closing quotation mark keeps a longer function name from being cut in
    // the middle.
    for (const char* fn : {" Fn=\"FN_SEG_FROM_PIECE\"", " Fn=\"FN_SIMULATION_DURATION\"",
                           " Fn=\"FN_SEG_SIM_DAY_SOIL_MOVE_PARAMETERS\"", " Fn=\"FN_SEG_SIM_DAYS_VEG_PARAMS\"",
                           " Fn=\"FN_MAN_DURATION\"", " Fn=\"FN_MAN_ROTATION_CHOICE\"", " Fn=\"FN_MAN_SIM_DAY_OP_FLAGS\""})
        StrReplace(text, fn, "");
    // Nor does the slope start: its start function would rebuild the segments from the layers.
    StrReplace(text, "<StartFn Name=\"FN_SLOPE_OBJ\"/>", "");
    return text;
}

// Two years of 365 days. The day axis and the columns written by Hold both use it and have to
// agree in length.
constexpr int kDays = 730;

// Lays out a slope with two management layers and three segments, runs it once, and leaves its
// crop year object in cropYears. Tests change an input, run the catalog again and read the results
// by layer with Column, Cells and Names.
struct CropYearOutputs : ::testing::Test {
    ManagementCore catalog{CatalogWithStoredSimulation()};
    CFileObj* slope = nullptr;
    CSubObj* cropYears = nullptr;

    static CAttr* Param(CSubObj* object, const char* name) { return ManagementCore::Param(object, name); }
    // The three lists run in parallel, one entry per row, and an empty vegetation marks a row
    // without one. Returns null if the file could not be made, so SetUp asserts on it.
    CFileObj* Management(const std::string& name, const Ints& days, const Texts& operations, const Texts& vegetations) {
        CFileObj* made = catalog.File("managements\\" + name);
        if (made) ManagementCore::Rows(made, days, operations, vegetations);
        return made;
    }
    /// Fills a day-by-segment series with one value per segment.
    static void Hold(CSubObj* slope, const char* name, const std::vector<double>& perSegment, const char* unit) {
        CBulkWrite write(Param(slope, name), unit);
        for (size_t s = 0; s < perSegment.size(); ++s)
            write.Column(static_cast<int>(s), std::vector<double>(kDays, perSegment[s]));
        // Closes the bulk write after the last segment's column, so the series is finished as one
        // change.
        write.Done();
    }
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        ASSERT_TRUE(catalog.Operation("operations\\plant", {"OP_PROCESS_BEGIN_GROWTH"}) &&
                    catalog.Operation("operations\\harvest", {"OP_PROCESS_KILL_CROP"}) &&
                    catalog.Operation("operations\\pass", {"OP_PROCESS_NO_EFFECT"}) && catalog.Vegetation("corn", 50, 150) &&
                    catalog.File("vegetations\\beans"));
        // Corn and beans over two years (5 rows); corn with passes after it (9 rows).
        ASSERT_TRUE(Management("a", {100, 250, 300, 465, 615},
                               {"operations\\plant", "operations\\harvest", "operations\\pass", "operations\\plant",
                                "operations\\harvest"},
                               {"vegetations\\corn", "", "", "vegetations\\beans", ""}));
        Texts operations = {"operations\\plant", "operations\\harvest"};
        Texts vegetations = {"vegetations\\corn", ""};
        Ints days = {100, 250};
        // Adds passes on days 260, 270 and so on to 320. With the two rows above that makes nine,
        // all within the first year, whereas the first management reaches day 615 and needs two
        // years.
        for (int i = 0; i < 7; ++i) {
            operations.push_back("operations\\pass");
            vegetations.push_back("");
            days.push_back(260 + 10 * i);
        }
        ASSERT_TRUE(Management("b", days, operations, vegetations));
        slope = catalog.Slope("p", {"managements\\a", "managements\\b"});
        ASSERT_NE(slope, nullptr);
        // Held as the test lays them out: the slope's own functions would compute them.
        for (const char* name : {"SEGMENT", "SEG_HORIZ", "SEG_MAN_LAYER", "MAN_DURATION", "MAN_ROTATION_CHOICE",
                                 "MAN_MAX_NUM_OPS", "DAY_IN_SIM", "SEG_SIM_DAY_SOIL_LOSS", "SEG_SIM_DAY_SED_DEL",
                                 "SEG_SIM_DAY_PERENN_VEG_TOTAL_HARVEST_RATE",
                                 "SEG_SIM_DAY_PERENN_VEG_FORAGE_REMOVAL_SHORTFALL"}) {
            Param(slope, name)->SetCalcFn("");
            Param(slope, name)->SetCustom(true);
        }
        // Three segments, the first two on layer 0; two years of simulated days 0 .. 729.
        Param(slope, "SEGMENT")->SetDimSize(3);
        // Layer 0 gets 50 + 50 = 100 ft and layer 1 gets 100 ft. As the segments of a layer hold
        // equal daily rates, the mean over its length is that same rate.
        const double lengths[] = {50, 50, 100};
        for (int s = 0; s < 3; ++s) {
            ManagementCore::Set(slope, "SEG_HORIZ", lengths[s], "U_FOOT", s);
            ManagementCore::Set(slope, "SEG_MAN_LAYER", s < 2 ? 0 : 1, nullptr, s);
        }
        // Over the two simulated years the rotation of layer 0 occurs once and that of layer 1
        // twice, which is what separates totals from figures per occurrence.
        ManagementCore::Set(slope, "MAN_DURATION", 2, "U_YEARS", 0);
        ManagementCore::Set(slope, "MAN_DURATION", 1, "U_YEARS", 1);
        for (int w = 0; w < 2; ++w) Param(slope, "MAN_ROTATION_CHOICE")->SetStr("YES", w, 0, kVariantInterval, nullptr);
        // The longer management sets the number of rows. Layer 0 has only five, so its last four
        // cells hold no value.
        Param(slope, "MAN_MAX_NUM_OPS")->SetDimSize(9);
        CAttr* simDays = Param(slope, "DAY_IN_SIM");
        simDays->SetDimSize(kDays);
        // Day v holds the number v, so the axis runs without gaps from 0 to 729.
        for (int v = 0; v < kDays; ++v) CAttr::SetIntAt(simDays, v, v, 0);
        Hold(slope, "SEG_SIM_DAY_SOIL_LOSS", {0.01, 0.01, 0.01}, "U_TON_P_AC");
        Hold(slope, "SEG_SIM_DAY_SED_DEL", {0.005, 0.005, 0.005}, "U_TON_P_AC");
        // Only layer 1 harvests: 2 lb/ac a day over 730 days is 1460, or 730 for each of its two
        // occurrences.
        Hold(slope, "SEG_SIM_DAY_PERENN_VEG_TOTAL_HARVEST_RATE", {0, 0, 2}, "U_LB_P_AC_DAY");
        // On layer 1 a shortfall of 0.0099 lb/ac per occurrence.
        Hold(slope, "SEG_SIM_DAY_PERENN_VEG_FORAGE_REMOVAL_SHORTFALL", {0, 0, 0.0099 / 365}, "U_LB_P_AC_DAY");
        cropYears = Param(slope, "CROP_YEAR_PTR")->GetObj(0);
        ASSERT_NE(cropYears, nullptr);
        for (const char* name : {"CROP_YEAR_SOIL_LOSS", "CROP_YEAR_OP_NAME", "CROP_YEAR_MAN"}) Param(cropYears, name);
        catalog.Run();
        // Drops the messages of the first run, so that a test sees only its own.
        MessageCapture::asked.clear();
    }
    // The length is the attribute's first dimension, shared by both layers. Layer 1 with its
    // single crop year therefore still gives two entries, the second without a value.
    std::vector<double> Column(const char* name, int layer, const char* unit) {
        CAttr* attr = Param(cropYears, name);
        return DayColumn(attr, layer, attr->Dims().GetSize(0), unit, kNoValueFloat);
    }
    Ints Cells(const char* name, int layer) {
        Ints cells;
        CAttr* attr = Param(cropYears, name);
        // Flags are CBoolean attributes and are read with GetInt; the dates and other integers are
        // read with GetIntAt. Rows past the end of a layer's management come back as N.
        for (int i = 0; i < attr->Dims().GetSize(0); ++i)
            cells.push_back(attr->GetClassName() == std::string("CBoolean") ? attr->GetInt(i, layer) : attr->GetIntAt(i, layer));
        return cells;
    }
    Texts Names(int layer) {
        Texts texts;
        CAttr* attr = Param(cropYears, "CROP_YEAR_CROP_NAME");
        // GetStr takes one flat index, so the row and layer have to be combined first.
        for (int i = 0; i < attr->Dims().GetSize(0); ++i) texts.push_back(attr->GetStr(attr->FlatIndex(i, layer)));
        return texts;
    }
    void Choose(CSubObj* object, const char* name, const char* choice) {
        // A failed assertion leaves only this helper, and the test goes on. A result of 0 is
        // accepted as well, unlike the direct flag edits in the tests, which require 1.
        ASSERT_GE(AttrSetStr(Param(object, name), choice, 0, 0, ""), 0) << choice;
        catalog.Run();
    }
};

constexpr int N = kNoValueInt;

TEST_F(CropYearOutputs, EachCropYearGetsItsDatesCropsAndFiguresPerOccurrenceAndPerYear) {
    // The flags fall on the harvest rows 1 and 4; rows 5 to 8 do not exist in the first
    // management.
    EXPECT_EQ(Cells("CROP_YEAR_END_START", 0), (Ints{0, 1, 0, 0, 1, N, N, N, N}));
    EXPECT_EQ(Cells("CROP_YEAR_END_START", 1), (Ints{0, 1, 0, 0, 0, 0, 0, 0, 0}));
    // The numbering follows the layer with the most crop years: layer 0 has two, layer 1 only one.
    EXPECT_EQ(ManagementCore::Ints(cropYears, "CROP_YEAR_NUM_YRS"), (Ints{1, 2}));
    // The first crop year starts the day after the last flag, day 616, taken back by the rotation
    // of 730 days to -114. From there to day 250 is 365 days, as is 251 to 615.
    EXPECT_EQ(Cells("CROP_YEAR_START_DATE", 0), (Ints{616 - 730, 251}));
    EXPECT_EQ(Cells("CROP_YEAR_END_DATE", 0), (Ints{250, 615}));
    EXPECT_EQ(Names(0), (Texts{"vegetations\\corn", "vegetations\\corn+vegetations\\beans"}));
    EXPECT_EQ(Names(1), (Texts{"vegetations\\corn", ""})) << "the one crop year skips the repeat of its name";
    // Nine rows less the flagged harvest leave eight passes of 0.15, together 1.2.
    const std::vector<double> stir = Column("CROP_YEAR_STIR", 1, nullptr);
    EXPECT_NEAR(stir[0], 8 * 0.15, 1e-9) << "every row but the flagged one";

    // Layer 0: 100 ft, 2 years a rotation, 2 simulated years, 365 days in each crop year.
    const struct {
        const char* name;
        const char* unit;
        int layer;
        std::vector<double> values;
    } figures[] = {
        {"CROP_YEAR_SOIL_LOSS", "U_TON_P_AC", 0, {3.65, 3.65}},
        {"CROP_YEAR_SED_DEL", "U_TON_P_AC", 0, {1.825, 1.825}},
        {"CROP_YEAR_SOIL_LOSS_RATE", "U_TON_P_AC_YR", 0, {3.65, 3.65}},
        {"CROP_YEAR_FORAGE_HARVEST", "U_POUND_P_AC", 0, {0, 0}},
        // Layer 1: one crop year of all 730 days, 1 year a rotation.
        {"CROP_YEAR_SOIL_LOSS", "U_TON_P_AC", 1, {3.65, kNoValueFloat}},
        {"CROP_YEAR_FORAGE_HARVEST", "U_POUND_P_AC", 1, {730, kNoValueFloat}},
        {"CROP_YEAR_FORAGE_HARVEST_RATE", "U_LB_P_AC_YR", 1, {730, kNoValueFloat}},
        {"CROP_YEAR_FORAGE_SHORTFALL", "U_POUND_P_AC", 1, {0, kNoValueFloat}},
    };
    // Soil loss on layer 0 is 0.01 x 365 = 3.65 per crop year. On layer 1 it is 7.3 over all 730
    // days, halved for two occurrences. The shortfall of 0.0099 is expected as exactly 0, so an
    // amount that small does not show.
    for (const auto& f : figures) {
        const std::vector<double> got = Column(f.name, f.layer, f.unit);
        ASSERT_EQ(got.size(), f.values.size()) << f.name;
        for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], f.values[i], 1e-9) << f.name << " " << f.layer << " " << i;
    }
}

TEST_F(CropYearOutputs, ASimulationShorterThanAYearOrALayerWithoutSegmentsGivesNoFigure) {
    // Makes sure layer 1 has a figure to begin with, so that its loss below is the effect of the
    // edit.
    ASSERT_GT(Column("CROP_YEAR_SOIL_LOSS_RATE", 1, nullptr)[0], 0);
    // Moves the last segment to layer 0, which leaves layer 1 without length to average over. The
    // edit is then passed on to the dependent functions, so that the run recalculates them.
    ManagementCore::Set(slope, "SEG_MAN_LAYER", 0, nullptr, 2);
    Param(slope, "SEG_MAN_LAYER")->AddParamsDepFnsToList(TRIGGER_EDIT, 0);
    catalog.Run();
    for (const char* name : {"CROP_YEAR_SOIL_LOSS", "CROP_YEAR_SED_DEL", "CROP_YEAR_FORAGE_SHORTFALL",
                             "CROP_YEAR_SOIL_LOSS_RATE", "CROP_YEAR_FORAGE_SHORTFALL_RATE"})
        EXPECT_EQ(Column(name, 1, nullptr)[0], kNoValueFloat) << name << ": layer 1 has no segment";
    EXPECT_NE(Column("CROP_YEAR_SOIL_LOSS", 0, nullptr)[0], kNoValueFloat);

    // Cuts the simulation to 300 days, less than one year, while the management rows stay as they
    // are.
    Param(slope, "DAY_IN_SIM")->SetDimSize(300);
    Param(slope, "DAY_IN_SIM")->AddParamsDepFnsToList(TRIGGER_EDIT, 0);
    catalog.Run();
    for (const char* name : {"CROP_YEAR_SOIL_LOSS", "CROP_YEAR_SED_DEL_RATE", "CROP_YEAR_FORAGE_HARVEST_RATE"})
        EXPECT_EQ(Column(name, 0, nullptr)[1], kNoValueFloat) << name << ": fewer than 365 days";
    // The dates come from the management's rows and not from the simulated days, so a short
    // simulation does not affect them.
    EXPECT_EQ(Cells("CROP_YEAR_END_DATE", 0), (Ints{250, 615})) << "the dates stay";
}

TEST_F(CropYearOutputs, TheSlopeChoicesAndAUsersFlagsDecideTheCropYears) {
    CSubObj* a = Param(slope, "MAN_PTR")->GetObj(0);
    ASSERT_NE(a, nullptr);
    // The management's own flags set by hand: the "MAN_WITH" choice copies them.
    ASSERT_EQ(AttrSetStr(Param(a, "MAN_OP_VEG_CROP_YEAR_END_START"), "Yes", 2, 0, ""), 1);
    catalog.Run();
    // Row 2, the pass on day 300, now ends a crop year too, so layer 0 has three instead of two.
    EXPECT_EQ(Cells("CROP_YEAR_END_START", 0), (Ints{0, 1, 1, 0, 1, N, N, N, N}));
    EXPECT_EQ(ManagementCore::Ints(cropYears, "CROP_YEAR_NUM_YRS"), (Ints{1, 2, 3}));

    Choose(cropYears, "CROP_YEAR_END_START_SET_CHOICE", "CROP_YEAR_END_START_SET_CHOICE_KILL");
    // The flag set by hand in the management is ignored under this choice, and only the harvest
    // rows remain.
    EXPECT_EQ(Cells("CROP_YEAR_END_START", 0), (Ints{0, 1, 0, 0, 1, N, N, N, N})) << "the slope's own rule";
    // Takes the management's own flags away first, so that the combined choice set next has
    // nothing to copy and has to fall back on the rule.
    Choose(a, "MAN_OP_VEG_CROP_YEAR_END_START_SET_CHOICE", "CROP_YEAR_END_START_SET_CHOICE_NONE");
    Choose(cropYears, "CROP_YEAR_END_START_SET_CHOICE", "CROP_YEAR_END_START_SET_CHOICE_MAN_WITH_KILL");
    EXPECT_EQ(Cells("CROP_YEAR_END_START", 0), (Ints{0, 1, 0, 0, 1, N, N, N, N}))
        << "a management without flags of its own: the slope's rule";

    // A user's flag below the last row of the 5-row management delimits nothing.
    ASSERT_EQ(AttrSetStr(Param(cropYears, "CROP_YEAR_END_START"), "Yes", 7, 0, ""), 1);
    catalog.Run();
    // Editing a single flag has switched the choice to the user's by itself; nothing here selected
    // it.
    EXPECT_EQ(ManagementCore::Texts(cropYears, "CROP_YEAR_END_START_SET_CHOICE"),
              (Texts{"CROP_YEAR_END_START_SET_CHOICE_USER"}));
    // The edit adds to the flags already there: rows 1 and 4 keep theirs, and row 7 holds a flag
    // although the management has no such row.
    EXPECT_EQ(Cells("CROP_YEAR_END_START", 0), (Ints{0, 1, 0, 0, 1, N, N, 1, N})) << "the user's flag stays";
    // Row 7 has no date to end a crop year on, so the number and the end dates stay as before.
    EXPECT_EQ(ManagementCore::Ints(cropYears, "CROP_YEAR_NUM_YRS"), (Ints{1, 2}));
    EXPECT_EQ(Cells("CROP_YEAR_END_DATE", 0), (Ints{250, 615}));

    // Stored and opened again, the user's choice and flag come back.
    std::string xml;
    slope->GetXMLString(xml);
    // Opened under another name, so the values have to come from the stored text and not from the
    // slope already loaded.
    CFileObj* reopened = catalog.File("profiles\\again", xml.c_str());
    ASSERT_NE(reopened, nullptr);
    // The run comes before the checks, so a recalculation that overwrote the user's flags would be
    // noticed.
    catalog.Run();
    CSubObj* again = Param(reopened, "CROP_YEAR_PTR")->GetObj(0);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(ManagementCore::Texts(again, "CROP_YEAR_END_START_SET_CHOICE"), (Texts{"CROP_YEAR_END_START_SET_CHOICE_USER"}));
    // Row 7 lies beyond the five rows of the management, so no rule could have set this flag; it
    // has to come from the stored text.
    EXPECT_EQ(Param(again, "CROP_YEAR_END_START")->GetInt(7, 0), 1);

    // The choice is already the user's, so the test goes through another one first to make
    // selecting it a real change.
    Choose(cropYears, "CROP_YEAR_END_START_SET_CHOICE", "CROP_YEAR_END_START_SET_CHOICE_KILL");
    Choose(cropYears, "CROP_YEAR_END_START_SET_CHOICE", "CROP_YEAR_END_START_SET_CHOICE_USER");
    // Layer 1 had a flag on row 1 under the kill rule just before, so nine zeros show that the
    // flags were cleared and not carried over.
    EXPECT_EQ(Cells("CROP_YEAR_END_START", 1), Ints(9, 0)) << "the user's choice from the list clears every flag";
}

TEST_F(CropYearOutputs, EntriesOnTheSlopeFillEachRowsYieldAndResidueAmount) {
    // The residue science's look-up replaced by one of known answers for this test only.
    struct Restore {
        // The table of calls is shared by the whole program. The copy is put back by the
        // destructor, so it is restored even when an assertion ends the test early.
        CropYearCalls saved = CropYearCallsGet();
        ~Restore() { CropYearCallsGet() = saved; }
    } restore;
    // Answers only for the first residue of the first management, counting occurrences from 1, and
    // gives 0 for anything else.
    CropYearCallsGet().residueAmount = [](const std::string& management, CSubObj*, const std::string&, int occurrence) {
        return management == "managements\\a" && occurrence == 1 ? 1234.0 : 0.0;
    };
    CSubObj* a = Param(slope, "MAN_PTR")->GetObj(0);
    ASSERT_TRUE(catalog.File("residues\\straw"));
    // Adds the residue to row 2, the pass on day 300, which had none. It is the first in that
    // management, so the look-up is asked for occurrence 1.
    ASSERT_EQ(AttrSetStr(Param(a, "EXT_RES_PTR"), "residues\\straw", 2, 0, ""), 1);
    catalog.Run();
    const std::vector<double> amounts = Column("CROP_YEAR_EXT_RES_AMT", 0, "U_POUND_P_AC");
    EXPECT_EQ(amounts[2], 1234.0);
    // The replaced look-up would answer 0 here, so having no value shows that the row was left out
    // and not looked up.
    EXPECT_EQ(amounts[0], kNoValueFloat) << "a row without an added residue";
    CAttr* residues = Param(cropYears, "CROP_YEAR_EXT_RES_NAME");
    EXPECT_EQ(residues->GetStr(2), "residues\\straw");
    CAttr* yields = Param(cropYears, "CROP_YEAR_YIELD_STR");
    EXPECT_EQ(yields->GetStr(0), "7500.0") << "150 units of 50 lb entered for the corn row";
    EXPECT_EQ(yields->GetStr(1), "") << "a row without a vegetation";
}

}  // namespace
