// The residue inputs of a slope: one row per residue-adding operation row of each distinct
// management, amounts by the residue's way of giving cover, an amount the user typed kept by
// row key, the cover of each row; and the look-ups of an operation's residue and amount by the
// day's add-residue processes.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "framework/util/model_date.h"
#include "framework/util/text_helpers.h"
#include "science/management/operation.h"
#include "science/residue/residue_inputs.h"
#include "science/common/seg_state.h"
#include "tests/science/management/management_core.h"

namespace {

using testenv::ManagementCore;
using Texts = std::vector<std::string>;
using Values = std::vector<double>;

// Builds small managements and a slope that uses them, then checks the residue inputs table row by
// row and the look-ups that read it. SetUp stores the operations and residues that the rows name,
// Management and Fill write the rows, and Slope assigns managements to layers and segments. Table
// comes after Slope, because it reaches the table through the slope, binds the calculated columns
// and runs the engine. After a change to a management the engine has to run again before the table
// is read. The look-up tests wrap slope, management and operation in a State.
constexpr double NV = kNoValueFloat;
constexpr const char* kByMass = "RES_MASS_COVER_CHOICE_BY_MASS";

CAttr* Param(CSubObj* object, const char* name) {
    return ManagementCore::Param(object, name);
}

// Gives the same text form as the table's date column, which the tests compare with it and which
// the look-ups receive as their date.
std::string Date(int day) {
    return DateIntToStr(day, "U_MMDDYY");
}

/// One operation row of a management: its day, operation, residue and amount (lb/ac).
struct OpRow {
    int day;
    const char* operation;
    const char* residue;
    double amount;
};

struct ResidueInputs : testenv::ManagementTest {
    CFileObj* slope = nullptr;
    std::set<std::string> made;  ///< the managements stored so far
    void SetUp() override {
        testenv::ManagementTest::SetUp();
        // Manure and compost carry an add-residue process and should give table rows. Plant has
        // none, so its rows must be left out of the table.
        ASSERT_TRUE(catalog.Operation("operations\\manure", {"OP_PROCESS_ADD_OTHER_RES"}) &&
                    catalog.Operation("operations\\compost", {"OP_PROCESS_ADD_OTHER_RES"}) &&
                    catalog.Operation("operations\\plant", {"OP_PROCESS_BEGIN_GROWTH"}));
        Residue("straw", kByMass);
        Residue("chaff", kByMass);
        // The mat gives its cover directly: 40 percent is expected back as the fraction 0.40, with
        // no amount.
        Residue("mat", "RES_MASS_COVER_CHOICE_BY_COVER", "RES_COVER_MASS_COVER_VAL", 40);
        Residue("gel", "RES_MASS_COVER_CHOICE_BY_EFFECT", "RES_COVER_MASS_EFFECT_VAL", 30);
    }
    // Without a value name just the choice is set, which is enough for the residues whose cover
    // comes from their mass.
    void Residue(const std::string& name, const char* choice, const char* value = nullptr,
                 double percent = 0) {
        CFileObj* residue = catalog.File("residues\\" + name);
        ASSERT_NE(residue, nullptr);
        Param(residue, "RES_MASS_COVER_CHOICE")->SetStr(choice, 0, 0, kVariantInterval, nullptr);
        if (value) catalog.Set(residue, value, percent, "U_PERCENT");
    }
    /// A stored management with the rows given.
    CFileObj* Management(const std::string& name, const std::vector<OpRow>& rows) {
        const std::string fullName = "managements\\" + name;
        // The insert succeeds the first time a name is seen, and the file is then created. A later
        // call with the same name opens that file again and Fill replaces its rows, so a test can
        // reorder a management that a slope already uses.
        CFileObj* management = made.insert(fullName).second ? catalog.File(fullName) : catalog.Open(fullName);
        Fill(management, rows);
        return management;
    }
    // Takes any management object, so it also fills one that lives inside a slope and has no file.
    static void Fill(CSubObj* management, const std::vector<OpRow>& rows) {
        std::vector<int> days;
        Texts operations;
        for (const OpRow& row : rows) days.push_back(row.day), operations.push_back(row.operation);
        ManagementCore::Rows(management, days, operations, Texts(rows.size(), ""));
        // Days and operations are laid down first for the whole list. Residue and amount are then
        // written by the same row index, so the four columns stay aligned.
        for (size_t i = 0; i < rows.size(); ++i) {
            const int r = static_cast<int>(i);
            Param(management, "EXT_RES_PTR")->SetStr(rows[i].residue, r, 0, kVariantInterval, nullptr);
            Param(management, "RES_ADDED")->SetFloat(rows[i].amount, r, 0, kVariantInterval, "U_POUND_P_AC");
        }
    }
    /// A slope whose own segments use the layers given.
    void Slope(const Texts& layers, const std::vector<int>& segments) {
        slope = catalog.Slope("residues", {});
        ASSERT_NE(slope, nullptr);
        Param(slope, "SLOPE_APPROACH")->SetStr("SLOPE_APPROACH_BY_SEGMENT", 0, 0, kVariantInterval, nullptr);
        // The layer count is set before the pointers are written by layer index. The segments
        // below follow the same order.
        Param(slope, "MAN_LAYER")->SetDimSize(static_cast<int>(layers.size()));
        for (size_t i = 0; i < layers.size(); ++i)
            Param(slope, "MAN_PTR")
                ->SetStr(layers[i].c_str(), static_cast<int>(i), 0, kVariantInterval, nullptr);
        Param(slope, "SEGMENT")->SetDimSize(static_cast<int>(segments.size()));
        // The segment list holds zero-based layer indexes, each of which must be below the number
        // of layers. With layers a, b, A and segments 0, 2, 1, 2 the segments use a, A, b, A.
        for (size_t s = 0; s < segments.size(); ++s) {
            const int segment = static_cast<int>(s);
            Param(slope, "SEG_MAN_LAYER")->SetFloat(segments[s], segment, 0, kVariantInterval, nullptr);
            Param(slope, "SEG_MAN")
                ->SetStr(layers[segments[s]].c_str(), segment, 0, kVariantInterval, nullptr);
        }
        // Announced after the loop, when the layer number and the management of each segment
        // already agree.
        for (const char* name : {"SEGMENT", "SEG_MAN", "SEG_MAN_LAYER"}) AnnounceChange(Param(slope, name));
    }
    // Binds the amount and cover columns before the run, so that the run has them to calculate.
    // The returned table can be kept and read again after later runs.
    CSubObj* Table() {
        CSubObj* table = Param(slope, "SLOPE_RES_INPUTS_PTR")->GetObj(0);
        for (const char* name : {"SLOPE_RES_INPUTS_RES_AMT", "SLOPE_RES_INPUTS_RES_COV"}) Param(table, name);
        catalog.Run();
        return table;
    }
    static Values Amounts(CSubObj* table, const char* name = "SLOPE_RES_INPUTS_RES_AMT") {
        return ManagementCore::Values(table, name, "U_POUND_P_AC");
    }
    static Values Covers(CSubObj* table) {
        return ManagementCore::Values(table, "SLOPE_RES_INPUTS_RES_COV", "U_FRACTION");
    }
    // Expected cover of a residue given by mass: 1 - exp(-k * mass), with k read from the stored
    // residue, so the tests check the curve and not a fixed coefficient. A mass of 0 gives a cover
    // of 0.
    double CoverOf(const char* residue, double mass) {
        const double k = ManagementCore::Value(catalog.Open(std::string("residues\\") + residue),
                                               "RES_COVER_MASS_COEFF", nullptr);
        return 1 - std::exp(-k * mass);
    }
};

void ExpectValues(const Values& actual, const Values& expected, const std::string& label) {
    // Stops on a size difference, since the loop would otherwise read past the end of a shorter
    // result. A missing value is expected as NV itself, not as 0.
    ASSERT_EQ(actual.size(), expected.size()) << label;
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-6) << label << " row " << i;
}

TEST_F(ResidueInputs, AManagementNamedInTwoLetterCasesIsListedOnce) {
    Management("a",
               {{100, "operations\\manure", "residues\\straw", 2000}, {120, "operations\\plant", "", 0}});
    Management("b", {{150, "operations\\compost", "residues\\chaff", 300}});
    // Layers 0 and 2 name the same management in different letter case, and segments use both.
    Slope({"managements\\a", "managements\\b", "managements\\A"}, {0, 2, 1, 2});
    CSubObj* table = Table();
    // The rows carry layers 0 and 1. Layer 2 adds none, as its management is already listed under
    // layer 0, and the plant operation of management a is absent too.
    EXPECT_EQ(ManagementCore::Ints(table, "SLOPE_RES_INPUTS_LAYER_NUM"), (std::vector<int>{0, 1}));
    EXPECT_EQ(ManagementCore::Texts(table, "SLOPE_RES_INPUTS_MAN_STRING"),
              (Texts{"managements\\a", "managements\\b"}));
    EXPECT_EQ(ManagementCore::Texts(table, "SLOPE_RES_INPUTS_NEW_MAN_STRING"),
              (Texts{"managements\\a", "managements\\b"}));
    EXPECT_EQ(ManagementCore::Texts(table, "SLOPE_RES_INPUTS_DATE_STRING"), (Texts{Date(100), Date(150)}));
    EXPECT_EQ(ManagementCore::Texts(table, "SLOPE_RES_INPUTS_OP_NAME"),
              (Texts{"operations\\manure", "operations\\compost"}));
    EXPECT_EQ(ManagementCore::Texts(table, "SLOPE_RES_INPUTS_RES_PTR"),
              (Texts{"residues\\straw", "residues\\chaff"}));
    ExpectValues(Amounts(table), {2000, 300}, "amounts");
    // The stored column holds the management's own amount beside the amount in use. The two agree
    // here because nobody has typed over a row.
    ExpectValues(Amounts(table, "SLOPE_RES_INPUTS_STORE_CORRES_RES_AMT"), {2000, 300}, "stored amounts");
    EXPECT_TRUE(Param(table, "SLOPE_RES_INPUTS_STORE_CORRES_RES_AMT")->IsCustom());
    ExpectValues(Covers(table), {CoverOf("straw", 2000), CoverOf("chaff", 300)}, "covers");
}

TEST_F(ResidueInputs, AmountsAndCoversFollowTheResiduesWayOfGivingCover) {
    // A negative amount of -50 becomes 0 and gives no cover. The mat and the gel show no amount
    // although 2000 was added, because their cover comes from the residue itself. For the gel an
    // effect of 30 percent gives -ln(0.7) / 3.5, about 0.1019.
    const struct {
        const char* residue;
        double added;
        double amount;
        double cover;  ///< NV: from the residue's coefficient and the amount
    } cases[] = {
        {"residues\\straw", 2000, 2000, NV},
        {"residues\\straw", -50, 0, 0},
        {"residues\\mat", 2000, NV, 0.40},
        {"residues\\gel", 2000, NV, -std::log(1 - 0.30) / 3.5},
    };
    // The day grows with the rows already listed, so the four cases fall on days 100 to 103 and
    // their order in the table is settled by date.
    std::vector<OpRow> rows;
    for (const auto& c : cases)
        rows.push_back({100 + static_cast<int>(rows.size()), "operations\\manure", c.residue, c.added});
    Management("a", rows);
    Slope({"managements\\a"}, {0});
    CSubObj* table = Table();
    const Values amounts = Amounts(table), covers = Covers(table);
    ASSERT_EQ(amounts.size(), std::size(cases));
    ASSERT_EQ(covers.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_NEAR(amounts[i], cases[i].amount, 1e-6) << cases[i].residue << " " << cases[i].added;
        // NV in the cover column means that the cover is worked out from the amount. It stands in
        // the first straw case alone, so the straw coefficient is the right one.
        const double cover = cases[i].cover == NV ? CoverOf("straw", cases[i].amount) : cases[i].cover;
        EXPECT_NEAR(covers[i], cover, 1e-9) << cases[i].residue << " " << cases[i].added;
    }
}

TEST_F(ResidueInputs, WithoutResidueAddingOperationsOneEmptyRowHasNoCover) {
    Management("a", {{100, "operations\\plant", "", 0}});
    Slope({"managements\\a"}, {0});
    CSubObj* table = Table();
    // The table keeps one row even when there is nothing to list. Its texts are empty and its
    // numbers are missing rather than 0, so an empty row can be told from a row with a zero
    // amount.
    EXPECT_EQ(ManagementCore::Texts(table, "SLOPE_RES_INPUTS_MAN_STRING"), Texts{""});
    for (const char* name : {"SLOPE_RES_INPUTS_NEW_MAN_STRING", "SLOPE_RES_INPUTS_DATE_STRING",
                             "SLOPE_RES_INPUTS_OP_NAME", "SLOPE_RES_INPUTS_RES_PTR"})
        EXPECT_EQ(ManagementCore::Texts(table, name), Texts{""}) << name;
    ExpectValues(Amounts(table), {NV}, "amount");
    ExpectValues(Amounts(table, "SLOPE_RES_INPUTS_STORE_CORRES_RES_AMT"), {NV}, "stored amount");
    ExpectValues(Covers(table), {NV}, "cover");
}

TEST_F(ResidueInputs, ATypedAmountStaysWithItsRowUntilTheManagementsAmountChanges) {
    CFileObj* a = Management("a", {{100, "operations\\manure", "residues\\straw", 2000}});
    Slope({"managements\\a"}, {0});
    CSubObj* table = Table();
    CAttr* amounts = Param(table, "SLOPE_RES_INPUTS_RES_AMT");
    // Typed through the edit command, as a user would do it, and not set directly like the amounts
    // in Fill.
    ASSERT_EQ(amounts->DoCmdSetStr("5000", 0, 0, -2, "U_POUND_P_AC"), 1);
    catalog.Run();
    ExpectValues(Covers(table), {CoverOf("straw", 5000)}, "the cover follows the typed amount");

    // An operation added before it moves the row; the typed amount moves with it.
    Fill(a, {{50, "operations\\compost", "residues\\chaff", 700},
             {100, "operations\\manure", "residues\\straw", 2000}});
    catalog.Run();
    EXPECT_EQ(ManagementCore::Texts(table, "SLOPE_RES_INPUTS_OP_NAME"),
              (Texts{"operations\\compost", "operations\\manure"}));
    ExpectValues(Amounts(table), {700, 5000}, "the typed amount kept by key");
    // The stored amount of the manure row is still 2000 beside the typed 5000. Since the row's key
    // is made from the management's amount and not from the typed one, the key is unchanged when
    // the row moves from index 0 to 1.
    ExpectValues(Amounts(table, "SLOPE_RES_INPUTS_STORE_CORRES_RES_AMT"), {700, 2000},
                 "the management's amounts");

    // The management's own amount changes: the row takes it.
    ASSERT_EQ(Param(a, "RES_ADDED")->DoCmdSetStr("2500", 1, 0, -2, "U_POUND_P_AC"), 1);
    catalog.Run();
    // The key of the manure row now ends in 2500.000000 instead of 2000.000000, so the typed 5000
    // no longer belongs to it. The compost row keeps its 700.
    ExpectValues(Amounts(table), {700, 2500}, "the management's new amount");
}

/// A day state of the slope's layer 0 for an operation.
struct State {
    // The owner is the slope whose table is searched, and management and operation tell which rows
    // belong to the state. The other members stay as the type initializes them.
    CSegStateVars vars;
    State(CSubObj* owner, CSubObj* management, CSubObj* operation) {
        vars.owner = owner;
        vars.management = management;
        vars.operation = operation;
    }
};

TEST_F(ResidueInputs, EachAddResidueProcessTakesResidueAndAmountFromOneRow) {
    // The ordinals number the add-residue processes of the day, starting at 1, and are independent
    // of the row order in the table. The cases vary both to show when the two orders agree and
    // when they do not.
    const struct {
        const char* label;
        bool aFirst;             ///< A's row before B's in the management, and so in the table
        int aOrdinal, bOrdinal;  ///< the day's add-residue processes of A and of B
        const char* aResidue;    ///< "" : none
        double aAmount;
        const char* bResidue;
        double bAmount;
    } cases[] = {
        {"table A, B; processes A, B", true, 1, 2, "residues\\straw", 1000, "residues\\chaff", 3000},
        {"table B, A; processes B, A", false, 2, 1, "residues\\straw", 1000, "residues\\chaff", 3000},
        // Out of order, A passes B's row first and adds nothing; B takes its own amount, not A's.
        {"table B, A; processes A, B", false, 1, 2, "", 0, "residues\\chaff", 3000},
    };
    const OpRow a{100, "operations\\manure", "residues\\straw", 1000};
    const OpRow b{100, "operations\\compost", "residues\\chaff", 3000};
    for (const auto& c : cases) {
        CFileObj* management =
            Management("a", c.aFirst ? std::vector<OpRow>{a, b} : std::vector<OpRow>{b, a});
        // Made once and shared by the later cases, since the slope names the management by file
        // and the file stays the same when its rows are reordered.
        if (!slope) Slope({"managements\\a"}, {0});
        // Called for its run, which brings the table up to date with the reordered rows. The
        // returned pointer is not needed.
        Table();
        State onA(slope, management, catalog.Open("operations\\manure"));
        State onB(slope, management, catalog.Open("operations\\compost"));
        const ResInputsEntry forA = SlopeResInputsEntryForOp(onA.vars, Date(100), c.aOrdinal);
        const ResInputsEntry forB = SlopeResInputsEntryForOp(onB.vars, Date(100), c.bOrdinal);
        EXPECT_EQ(CSubObj::GetFilename(forA.residue), c.aResidue) << c.label;
        EXPECT_EQ(forA.amount, c.aAmount) << c.label;
        EXPECT_EQ(CSubObj::GetFilename(forB.residue), c.bResidue) << c.label;
        EXPECT_EQ(forB.amount, c.bAmount) << c.label;
        // The look-up for the residue alone must return the very object that the full entry holds,
        // so the two can't disagree about the row.
        EXPECT_EQ(SlopeResInputsResidueForOp(onB.vars, Date(100), c.bOrdinal), forB.residue) << c.label;
        // Ordinals start at 1, so 0 names no process and gives a null residue.
        EXPECT_EQ(SlopeResInputsResidueForOp(onA.vars, Date(100), 0), nullptr) << c.label << ": ordinal 0";
    }
}

TEST_F(ResidueInputs, TheAmountLookUpCountsRowsOfTheManagementAndDate) {
    Management("a", {{100, "operations\\manure", "residues\\straw", 1000},
                     {100, "operations\\compost", "residues\\chaff", 3000},
                     {200, "operations\\manure", "residues\\straw", 500}});
    Slope({"managements\\a"}, {0});
    Table();
    // The occurrence counts rows of one management on one date, whatever their operation. On day
    // 100 the second row is the compost with 3000, a third does not exist and gives 0, and day 200
    // starts again at 1 with 500. Letter case in the management name makes no difference, and an
    // unknown management or occurrence 0 gives 0.
    const struct {
        const char* management;
        int day;
        int occurrence;
        double amount;
    } cases[] = {
        {"managements\\a", 100, 1, 1000}, {"managements\\a", 100, 2, 3000}, {"MANAGEMENTS\\A", 100, 2, 3000},
        {"managements\\a", 100, 3, 0},    {"managements\\a", 200, 1, 500},  {"managements\\a", 100, 0, 0},
        {"managements\\b", 100, 1, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SlopeResInputsForOp(c.management, slope, Date(c.day), c.occurrence), c.amount)
            << c.management << " " << c.day << " #" << c.occurrence;
    // A residue object has no residue inputs table, and the look-up answers 0 for it instead of
    // failing.
    EXPECT_EQ(SlopeResInputsForOp("managements\\a", catalog.Open("residues\\straw"), Date(100), 1), 0)
        << "an owner without a table";
}

TEST_F(ResidueInputs, AnUntitledManagementsRowsAreFoundByTheLookUps) {
    Slope({"MAN_PTR:INTERNAL[1]"}, {0});
    // The management exists only inside the slope, so it is fetched through the slope's pointer
    // and filled afterwards, the reverse of the order in the other tests.
    CSubObj* internal = Param(slope, "MAN_PTR")->GetObj(0);
    ASSERT_NE(internal, nullptr);
    // With no file name to compare, the rows can't be matched by file. This confirms that the test
    // really covers that case.
    ASSERT_TRUE(CSubObj::GetFilename(internal).empty());
    Fill(internal, {{100, "operations\\manure", "residues\\straw", 1200}});
    CSubObj* table = Table();
    // Reads the text back from the pointer, so the table and the state are both compared with what
    // the slope itself reports.
    const std::string text = Param(slope, "MAN_PTR")->GetStr(0);
    EXPECT_EQ(ManagementCore::Texts(table, "SLOPE_RES_INPUTS_NEW_MAN_STRING"), Texts{text});
    State state(slope, internal, catalog.Open("operations\\manure"));
    EXPECT_EQ(ResInputsStateManText(state.vars), text);
    const ResInputsEntry entry = SlopeResInputsEntryForOp(state.vars, Date(100), 1);
    EXPECT_EQ(CSubObj::GetFilename(entry.residue), "residues\\straw");
    EXPECT_EQ(entry.amount, 1200);
    // This form takes management and owner from the state, and must find the same row as the entry
    // look-up.
    EXPECT_EQ(SlopeResInputsForOp(state.vars, Date(100), 1), 1200);
}

// The parts are joined without separators and the amount is written with six decimals, so 2000
// ends the key as 2000.000000. A missing amount becomes NaN and stays distinct from a zero.
// Differences below the sixth decimal vanish: 0.0000004 gives 0.000000.
TEST(ResidueInputsKey, JoinsTheTextsAndTheStoredAmountOrNaN) {
    EXPECT_EQ(ResInputsRowKey("m", "1/2/3", "op", "res", 2000), "m1/2/3opres2000.000000");
    EXPECT_EQ(ResInputsRowKey("m", "", "", "", NV), "mNaN");
    EXPECT_EQ(ResInputsRowKey("", "", "", "", 0.0000004), "0.000000");
}

}  // namespace
