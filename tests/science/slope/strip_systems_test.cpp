// The strip/barrier and contour systems: the row-grade check by steepness (its refusal, its
// question and its information), the validations of the slope's two pointers, which
// parameters a system's type uses, the strip numbers of a rotational system and the upgrade
// of stored systems by their science version.
#include "science/slope/strip_systems.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "platform/message_box/message_box.h"
#include "tests/science/slope/profile_record.h"
#include "tests/science/slope/slope_core.h"
#include "tests/support/message_capture.h"

namespace {

using testenv::MessageCapture;
using testenv::SlopeCore;

// Written into the slope's steepness below to stand for a missing value.
constexpr double kNoValue = -1.0e8;

// Builds slopes, contour systems and strip systems as separate catalog files and captures the
// messages that the checks show, so a test can pair any grade with any steepness.
struct StripSystems : ::testing::Test {
    SlopeCore catalog;
    MessageCapture messages;
    // Numbers the file names, so that every helper call makes a new object instead of meeting one
    // from an earlier case.
    int files = 0;

    void SetUp() override { ASSERT_TRUE(catalog.Started()); }
    /// A slope of one 100 ft layer of the steepness (percent slope).
    CFileObj* Slope(double steep) {
        CFileObj* slope = catalog.Slope("strips " + std::to_string(++files), 20231213,
                                        testenv::ProfileRecord({100}, {steep}));
        // The row-grade tests do not run the engine before the check, so the steepness it reads is
        // set here as well as in the layer record.
        SlopeCore::Param(slope, "SLOPE_STEEP")->SetFloat(steep, 0, 0, kVariantInterval, "U_PERCENT_SLOPE");
        return slope;
    }
    /// A contour system whose rows run at a fixed grade (percent slope).
    CFileObj* Contour(double grade) {
        CFileObj* system = catalog.File("contour-systems\\at " + std::to_string(++files));
        // The type has to be the absolute one for the grade in CONTOUR_ABS to be the grade that
        // applies.
        SlopeCore::Param(system, "CONTOUR_TYPE")->SetStr("CONTOUR_TYPE_ABS", 0, 0, kVariantInterval, nullptr);
        SlopeCore::Param(system, "CONTOUR_ABS")->SetFloat(grade, 0, 0, kVariantInterval, "U_PERCENT_SLOPE");
        return system;
    }
    CFileObj* Strips(const char* type, int count = 0) {
        CFileObj* system = catalog.File("strip-barrier-systems\\strips " + std::to_string(++files));
        SlopeCore::Param(system, "STRIP_BARRIER_TYPE")->StoreStr(type, 0);
        SlopeCore::Param(system, "NUM_STRIPS_BARRIERS")->SetFloat(count, 0, 0, kVariantInterval, nullptr);
        return system;
    }
};

// Three outcomes hang on the row grade against the steepness. Up to a tenth of the steepness the
// system passes silently, above that it asks, and above the limit it is refused. The limit is half
// the steepness on the gentle slopes here (1.5 on 3 %, 2 on 4 %) and 2 on 20 % or 2.5 on 25 %.
// Rows at 90 % of the steepness, such as 2.7 on 3 %, are past the limit yet accepted with an
// information.
TEST_F(StripSystems, TheRowGradeCheckRefusesAsksOrInformsByTheSteepness) {
    struct Case {
        const char* what;
        double steep, grade;
        // Handed to the message capture as the user's replies. With none left, the caution
        // question counts as accepted.
        std::vector<int> answers;
        int accepted;
        const char* asked;  ///< the key shown, empty for none
        // The refusal shows the grade as a whole percentage of the steepness, padded to four
        // characters: 1.6 / 3 is 53.3 %, shown as 53 after two blanks.
        const char* arg;
    } cases[] = {
        {"1.6 % on 3 %: above the limit 1.5", 3, 1.6, {}, 0, "MB_STRIP_SYSTEM_FORCE_ROW_GRADE", "  53"},
        {"0.5 % on 3 %: above 0.3, Yes", 3, 0.5, {IDYES}, 1, "MB_STRIP_SYSTEM_CAUTION_ROW_GRADE", ""},
        {"0.5 % on 3 %: No", 3, 0.5, {IDNO}, 0, "MB_STRIP_SYSTEM_CAUTION_ROW_GRADE", ""},
        {"0.5 % on 3 %: no answer accepts", 3, 0.5, {}, 1, "MB_STRIP_SYSTEM_CAUTION_ROW_GRADE", ""},
        {"0.2 % on 3 %: silent", 3, 0.2, {}, 1, "", ""},
        {"2.7 % on 3 %: 90 % informs", 3, 2.7, {}, 1, "MB_STRIP_SYSTEM_CAUTION_HIGH_ROW_GRADE", ""},
        {"2.1 % on 4 %: limit 2", 4, 2.1, {}, 0, "MB_STRIP_SYSTEM_FORCE_ROW_GRADE", "  52"},
        {"1.9 % on 4 %: asks", 4, 1.9, {IDYES}, 1, "MB_STRIP_SYSTEM_CAUTION_ROW_GRADE", ""},
        {"2.1 % on 20 %: limit 2", 20, 2.1, {}, 0, "MB_STRIP_SYSTEM_FORCE_ROW_GRADE", "  10"},
        {"1.9 % on 20 %: within a tenth", 20, 1.9, {}, 1, "", ""},
        {"2.4 % on 25 %: within a tenth", 25, 2.4, {}, 1, "", ""},
        {"2.6 % on 25 %: above 2.5", 25, 2.6, {}, 0, "MB_STRIP_SYSTEM_FORCE_ROW_GRADE", "  10"},
    };
    for (const Case& c : cases) {
        CFileObj* slope = Slope(c.steep);
        CFileObj* contour = Contour(c.grade);
        // Emptied only after the slope and the contour system exist, so that nothing shown while
        // building them counts. The record is static and would also carry over from the previous
        // case.
        MessageCapture::asked.clear();
        MessageCapture::answers = c.answers;
        EXPECT_EQ(StripRowGradeCheck(contour, slope), c.accepted) << c.what;
        if (!*c.asked) {
            EXPECT_TRUE(MessageCapture::asked.empty()) << c.what;
            continue;
        }
        // Exactly one message: a refused grade must not raise the caution question too, although
        // it also lies above a tenth.
        ASSERT_EQ(MessageCapture::asked.size(), 1u) << c.what;
        EXPECT_EQ(MessageCapture::asked[0].text, c.asked) << c.what;
        EXPECT_EQ(MessageCapture::asked[0].arg1, c.arg) << c.what;
    }
}

TEST_F(StripSystems, AMissingSteepnessAcceptsWithoutAMessage) {
    CFileObj* slope = Slope(3);
    // The same 1.6 % grade is refused on a 3 % slope, so the acceptance below can only come from
    // the missing steepness.
    SlopeCore::Param(slope, "SLOPE_STEEP")->SetFloat(kNoValue, 0, 0, kVariantInterval, "U_PERCENT_SLOPE");
    MessageCapture::asked.clear();
    EXPECT_EQ(StripRowGradeCheck(Contour(1.6), slope), 1);
    EXPECT_TRUE(MessageCapture::asked.empty());
}

TEST_F(StripSystems, TheValidationsCheckOnlyWithBitTwoAndANamedSystem) {
    CFileObj* slope = Slope(3);
    CFileObj* steep = Contour(1.6);
    CFileObj* gentle = Contour(0.2);
    CFileObj* strips = Strips("STRIP_BARRIER_TYPE_BUFFER", 2);
    CAttr* stripPtr = SlopeCore::Param(slope, "STRIP_BARRIER_SYSTEM_PTR");
    CAttr* contourPtr = SlopeCore::Param(slope, "CONTOUR_SYSTEM_PTR");
    // The slope starts with the steep contour system, which is the one a new strip system is
    // checked against.
    contourPtr->SetStr(steep->GetFilename().c_str(), 0, 0, kVariantInterval, nullptr);
    const std::string stripName = strips->GetFilename();
    // The last argument carries the flags. With bit 2 set the row grade is checked, and 0 means
    // refused; without it the same pair is accepted.
    EXPECT_EQ(ValidateStripSystemPtr(stripPtr, stripName.c_str(), 0, 2), 0) << "the slope's contour system is too steep";
    EXPECT_EQ(ValidateStripSystemPtr(stripPtr, stripName.c_str(), 0, 0), 1) << "without bit 2";
    // The reserved entries name no system to check, so they pass even though the contour system is
    // too steep.
    EXPECT_EQ(ValidateStripSystemPtr(stripPtr, "#ENTRY_NONE", 0, 2), 1);
    // Written in lower case to show that the reserved names match regardless of case.
    EXPECT_EQ(ValidateStripSystemPtr(stripPtr, "#entry_custom", 0, 2), 1);

    // The contour validation opens the system the new text names, not the slope's current one.
    EXPECT_EQ(ValidateContourSystemPtr(contourPtr, gentle->GetFilename().c_str(), 0, 2), 1) << "no strip system";
    // From here on the slope has a strip system, so the contour validation has something to check
    // against.
    stripPtr->SetStr(stripName.c_str(), 0, 0, kVariantInterval, nullptr);
    MessageCapture::asked.clear();
    // The slope still points to the steep system, so a check of the current contour instead of the
    // named one would return 0 here.
    EXPECT_EQ(ValidateContourSystemPtr(contourPtr, gentle->GetFilename().c_str(), 0, 2), 1);
    EXPECT_TRUE(MessageCapture::asked.empty()) << "0.2 % passes silently";
    contourPtr->SetStr(gentle->GetFilename().c_str(), 0, 0, kVariantInterval, nullptr);
    // The reverse pairing: the current system is gentle and the named one steep, so only a check
    // of the named one refuses.
    EXPECT_EQ(ValidateContourSystemPtr(contourPtr, steep->GetFilename().c_str(), 0, 2), 0);
    EXPECT_EQ(ValidateContourSystemPtr(contourPtr, steep->GetFilename().c_str(), 0, 0), 1) << "without bit 2";
}

TEST_F(StripSystems, TheEditRoadRefusesAStripSystemOnRowsTooSteep) {
    CFileObj* slope = Slope(3);
    CAttr* contourPtr = SlopeCore::Param(slope, "CONTOUR_SYSTEM_PTR");
    // The same 1.6 % rows that block the strip system below are accepted here, because the check
    // needs both systems.
    ASSERT_EQ(contourPtr->DoCmdSetStr(Contour(1.6)->GetFilename().c_str(), 0, 0, kVariantInterval, nullptr), 1)
        << "no strip system yet";
    CAttr* stripPtr = SlopeCore::Param(slope, "STRIP_BARRIER_SYSTEM_PTR");
    const std::string strips = Strips("STRIP_BARRIER_TYPE_BUFFER", 2)->GetFilename();
    MessageCapture::asked.clear();
    // The edit reports a refusal as -1, where the validation itself returns 0, and the pointer
    // must keep its former entry.
    EXPECT_EQ(stripPtr->DoCmdSetStr(strips.c_str(), 0, 0, kVariantInterval, nullptr), -1);
    EXPECT_EQ(stripPtr->GetStr(0), "#ENTRY_NONE");
    ASSERT_FALSE(MessageCapture::asked.empty());
    EXPECT_EQ(MessageCapture::asked[0].text, "MB_STRIP_SYSTEM_FORCE_ROW_GRADE");

    // The contour system is replaced first; then the strip system refused a moment ago is accepted
    // with the same text.
    ASSERT_EQ(contourPtr->DoCmdSetStr(Contour(0.2)->GetFilename().c_str(), 0, 0, kVariantInterval, nullptr), 1);
    EXPECT_EQ(stripPtr->DoCmdSetStr(strips.c_str(), 0, 0, kVariantInterval, nullptr), 1);
    catalog.Run();
    // Read after a run to show that the engine leaves the accepted pointer in place.
    EXPECT_EQ(stripPtr->GetStr(0), strips);
}

TEST_F(StripSystems, TheTypeDecidesWhichParametersAreInUse) {
    // The used flags of the cases are matched to these names by position, so a name added or moved
    // here needs the same change in every case.
    const std::vector<const char*> names = {
        "NUM_STRIPS_BARRIERS",      "STRIP_BARRIER_SPEC_WIDTH",     "STRIP_BARRIER_WIDTH_ABS",
        "STRIP_BARRIER_WIDTH_REL",  "STRIP_BARRIER_AT_BOTTOM",      "STRIP_BARRIER_FOR_WQ",
        "STRIP_BARRIER_MANAGEMENT", "STRIP_BARRIER_ROT_YRS_OFFSET", "STRIP_BARRIER_ROT_YRS_OFFSET_METHOD"};
    struct Case {
        const char* what;
        const char* type;
        // Three in every case, so that the single strip number of the filter and buffer types
        // comes from the type and not from the count.
        int count;
        // Chooses which of the two width parameters is in use; the rotational type uses neither.
        const char* width;
        std::vector<bool> used;  ///< in the order of names
        int strips;
    } cases[] = {
        {"filter", "STRIP_BARRIER_TYPE_FILTER", 3, "STRIP_BARRIER_SPEC_WIDTH_ABS",
         {false, true, true, false, false, false, true, false, false}, 1},
        {"filter, relative width", "STRIP_BARRIER_TYPE_FILTER", 3, "STRIP_BARRIER_SPEC_WIDTH_REL",
         {false, true, false, true, false, false, true, false, false}, 1},
        {"buffer", "STRIP_BARRIER_TYPE_BUFFER", 3, "STRIP_BARRIER_SPEC_WIDTH_ABS",
         {true, true, true, false, true, true, true, false, false}, 1},
        {"rotational", "STRIP_BARRIER_TYPE_ROT", 3, "STRIP_BARRIER_SPEC_WIDTH_ABS",
         {true, false, false, false, false, false, false, true, true}, 3},
    };
    for (const Case& c : cases) {
        CFileObj* system = Strips(c.type, c.count);
        SlopeCore::Param(system, "STRIP_BARRIER_SPEC_WIDTH")->StoreStr(c.width, 0);
        // Four is a length that no case expects, so the counts below show that the function
        // resized the numbers itself.
        SlopeCore::Param(system, "STRIP_BARRIER_OFFSET_STRIP_NUM")->SetDimSize(4);
        EXPECT_EQ(FnStripBarrierSystemObj(nullptr, system), 0) << c.what;
        for (size_t i = 0; i < names.size(); ++i)
            EXPECT_EQ(SlopeCore::Param(system, names[i])->IsEditable(), c.used[i]) << c.what << ": " << names[i];
        // The type stays editable throughout, or a system could not be changed to another type
        // again.
        EXPECT_TRUE(SlopeCore::Param(system, "STRIP_BARRIER_TYPE")->IsEditable()) << c.what;
        CAttr* numbers = SlopeCore::Param(system, "STRIP_BARRIER_OFFSET_STRIP_NUM");
        // The strip numbers are worked out from the type and the count, so no type lets the user
        // edit them.
        EXPECT_FALSE(numbers->IsEditable()) << c.what;
        EXPECT_EQ(numbers->GetCount(), c.strips) << c.what;
        // Strips are numbered from 1, so the last entry equals the count: with three strips index
        // 2 holds 3.
        EXPECT_EQ(numbers->GetFloat(c.strips - 1, 0, kVariantInterval, nullptr), c.strips) << c.what;
        if (std::string(c.type) == "STRIP_BARRIER_TYPE_ROT") {
            // A rotational system has no strip management of its own to choose; the entry is set
            // to custom and is not editable.
            EXPECT_EQ(SlopeCore::Param(system, "STRIP_BARRIER_MANAGEMENT")->GetStr(0), "#ENTRY_CUSTOM");
        }
    }
}

TEST_F(StripSystems, TheEngineNumbersTheStripsOfARotationalSystem) {
    // The record stores four strips but no type, so the system starts with the default type, a
    // filter strip.
    CFileObj* system = catalog.File("strip-barrier-systems\\four",
                                    "<Obj><Type>STRIP_BARRIER_SYSTEM</Type><Science>20231213</Science>"
                                    "<Int><Name>NUM_STRIPS_BARRIERS</Name><Data>4 </Data></Int></Obj>");
    ASSERT_NE(system, nullptr);
    system->RunObjFn();
    catalog.Run();
    CAttr* numbers = SlopeCore::Param(system, "STRIP_BARRIER_OFFSET_STRIP_NUM");
    // The stored count of four has no effect on a filter strip, which keeps a single number.
    EXPECT_EQ(numbers->GetCount(), 1);
    EXPECT_FALSE(SlopeCore::Param(system, "STRIP_BARRIER_ROT_YRS_OFFSET")->IsEditable()) << "a filter strip";
    // The type is changed as a user would change it. The run after it has to lengthen the year
    // offsets along with the strip numbers.
    ASSERT_EQ(SlopeCore::Param(system, "STRIP_BARRIER_TYPE")->DoCmdSetStr("STRIP_BARRIER_TYPE_ROT", 0, 0,
                                                                          kVariantInterval, nullptr),
              1);
    catalog.Run();
    ASSERT_EQ(numbers->GetCount(), 4);
    EXPECT_EQ(numbers->GetFloat(3, 0, kVariantInterval, nullptr), 4);
    EXPECT_EQ(SlopeCore::Param(system, "STRIP_BARRIER_ROT_YRS_OFFSET")->GetCount(), 4);
    EXPECT_TRUE(SlopeCore::Param(system, "STRIP_BARRIER_ROT_YRS_OFFSET")->IsEditable());
    EXPECT_EQ(SlopeCore::Param(system, "STRIP_BARRIER_MANAGEMENT")->GetStr(0), "#ENTRY_CUSTOM");

    // Zero strips would mean an empty list of numbers; the length is held at one at least.
    ASSERT_EQ(SlopeCore::Param(system, "NUM_STRIPS_BARRIERS")->DoCmdSetStr("0", 0, 0, kVariantInterval, nullptr), 1);
    catalog.Run();
    EXPECT_EQ(numbers->GetCount(), 1) << "a rotational system without strips keeps one number";
}

TEST_F(StripSystems, StoredSystemsAreUpgradedByTheirVersion) {
    // Offsets per strip are a rotational system's, which its start function keeps.
    auto rotational = [](int strips) {
        return "<Lst><Name>STRIP_BARRIER_TYPE</Name><Data>'STRIP_BARRIER_TYPE_ROT'</Data></Lst>"
               "<Int><Name>NUM_STRIPS_BARRIERS</Name><Data>" +
               std::to_string(strips) + "</Data></Int>";
    };
    // Five strip numbers but only two offsets, to show which of the two lengths wins in the
    // upgrade.
    const std::string offsets =
        "<Int><Name>STRIP_BARRIER_OFFSET_STRIP_NUM</Name><Dims>5</Dims><Data>'1' '2' '3' '4' '5'</Data></Int>"
        "<Flt><Name>STRIP_BARRIER_ROT_YRS_OFFSET</Name><Dims>2</Dims><Data>1 2 </Data></Flt>";
    // The lengths already agree and every method is DELAY, so the one visible effect of an upgrade
    // is a method turned into START.
    const std::string three =
        "<Int><Name>STRIP_BARRIER_OFFSET_STRIP_NUM</Name><Dims>3</Dims><Data>'1' '2' '3'</Data></Int>"
        "<Flt><Name>STRIP_BARRIER_ROT_YRS_OFFSET</Name><Dims>3</Dims><Data>1 2 3 </Data></Flt>"
        "<Lst><Name>STRIP_BARRIER_ROT_YRS_OFFSET_METHOD</Name><Dims>3</Dims><Data>"
        "'STRIP_BARRIER_ROT_YRS_OFFSET_METHOD_DELAY' 'STRIP_BARRIER_ROT_YRS_OFFSET_METHOD_DELAY' "
        "'STRIP_BARRIER_ROT_YRS_OFFSET_METHOD_DELAY'</Data></Lst>";
    // Holds only the retired parameter; the strip numbers, offsets and methods have to come from
    // the upgrade.
    const std::string retired =
        "<Flt><Name>STRIP_BARRIER_ROT_YRS_OFFSET_VAL</Name><Dims>2</Dims><Data>4 5 </Data></Flt>";
    struct Case {
        const char* what;
        // The first three versions are the dates at which the rules change, so the cases pin down
        // which side each boundary belongs to: 20030703 still resets the methods, 20030724 no
        // longer does.
        int version;
        std::string elements;
        int strips;
        const char* method;  ///< every method entry after the upgrade
    } cases[] = {
        {"20030703: every method starts", 20030703, three, 3, "STRIP_BARRIER_ROT_YRS_OFFSET_METHOD_START"},
        {"20030724 without the retired offsets", 20030724, three, 3, "STRIP_BARRIER_ROT_YRS_OFFSET_METHOD_DELAY"},
        {"20030813: strips follow the offsets", 20030813, three, 3, "STRIP_BARRIER_ROT_YRS_OFFSET_METHOD_DELAY"},
        {"later: nothing", 20040101, three, 3, "STRIP_BARRIER_ROT_YRS_OFFSET_METHOD_DELAY"},
    };
    for (const Case& c : cases) {
        // The version goes into the Science element, which the upgrade reads to choose its steps.
        const std::string record = "<Obj><Type>STRIP_BARRIER_SYSTEM</Type><Science>" + std::to_string(c.version) +
                                   "</Science>" + rotational(c.strips) + c.elements + "</Obj>";
        CFileObj* system = catalog.File("strip-barrier-systems\\v" + std::to_string(++files), record.c_str());
        ASSERT_NE(system, nullptr) << c.what;
        // Loading already upgrades a record, as the two files at the end show without this call,
        // so the expected values must also hold after a repeat.
        StripBarrierCleanupFn(system);
        EXPECT_EQ(SlopeCore::Param(system, "STRIP_BARRIER_OFFSET_STRIP_NUM")->GetCount(), c.strips) << c.what;
        CAttr* method = SlopeCore::Param(system, "STRIP_BARRIER_ROT_YRS_OFFSET_METHOD");
        for (int i = 0; i < method->GetCount(); ++i) EXPECT_EQ(method->GetStr(i), c.method) << c.what << " at " << i;
    }

    // Above 20030724 up to 20030813 the strip numbers take the length of the offsets: five
    // numbers stored with two offsets become two.
    CFileObj* short_ = catalog.File("strip-barrier-systems\\short",
                                    ("<Obj><Type>STRIP_BARRIER_SYSTEM</Type><Science>20030801</Science>" + rotational(2) + offsets +
                                     "</Obj>")
                                        .c_str());
    CAttr* numbers = SlopeCore::Param(short_, "STRIP_BARRIER_OFFSET_STRIP_NUM");
    EXPECT_EQ(numbers->GetCount(), 2);
    // The numbers are cut at the end, not renumbered from elsewhere: 1 and 2 stay, and 3 to 5 go.
    EXPECT_EQ(numbers->GetFloat(1, 0, kVariantInterval, nullptr), 2);
    EXPECT_EQ(SlopeCore::Values(short_, "STRIP_BARRIER_ROT_YRS_OFFSET", "U_YEARS"), (std::vector<double>{1, 2}));

    // Between 20030703 and 20030724 the retired offsets are taken over.
    CFileObj* old = catalog.File("strip-barrier-systems\\retired",
                                 ("<Obj><Type>STRIP_BARRIER_SYSTEM</Type><Science>20030710</Science>" + rotational(2) + retired +
                                  "</Obj>")
                                     .c_str());
    // The retired parameter can still be found on the object after its values have been taken
    // over.
    ASSERT_NE(old->FindAttr("STRIP_BARRIER_ROT_YRS_OFFSET_VAL"), nullptr);
    {
        // The record stores no strip numbers; their length of two comes from the two retired
        // offsets.
        EXPECT_EQ(SlopeCore::Param(old, "STRIP_BARRIER_OFFSET_STRIP_NUM")->GetCount(), 2);
        EXPECT_EQ(SlopeCore::Values(old, "STRIP_BARRIER_ROT_YRS_OFFSET", "U_YEARS"), (std::vector<double>{4, 5}));
        // The retired form stored no methods, so the entries made for its offsets are START; the
        // second one shows that the list was lengthened too.
        EXPECT_EQ(SlopeCore::Param(old, "STRIP_BARRIER_ROT_YRS_OFFSET_METHOD")->GetStr(1),
                  "STRIP_BARRIER_ROT_YRS_OFFSET_METHOD_START");
    }
}

}  // namespace
