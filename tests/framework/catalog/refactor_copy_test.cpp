// Refactor copies: attached by the lookup to parameters of FNF_REFACTOR functions, they share
// the attribute's values; the first read and the first write check kind, variant and unit in
// one message and set up the conversion between the catalog unit and the caller's unit.
#include "framework/catalog/refactor_copy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "framework/catalog/catalog_flags.h"
#include "framework/catalog/float_attr.h"
#include "framework/core/sub_obj.h"
#include "framework/util/exceptions.h"
#include "framework/util/text_helpers.h"
#include "framework/catalog/fn_registry.h"
#include "framework/core/orvix_core.h"
#include "tests/support/catalog_core.h"
#include "tests/support/message_capture.h"

namespace {

using testenv::MessageCapture;

// Exercises the copies through the parameters they hang on. Term stores values while a parameter
// has no copy yet, then repeats the lookup with GA_REFACT_TERM, after which ordinary GetFloat and
// SetFloat calls on the same CAttr go through the copy. What a call returns therefore depends on
// the calls before it: a copy's first read and first write settle checks and units, and later
// accesses inherit the outcome. Tests that need another first access call Fresh beforehand. Failed
// checks show up in MessageCapture::asked, and the numbers really held in CFloat::Values().
constexpr double kFeetPerMeter = 3.280839895013123;
constexpr int kBoundLookup = GA_CREATE | GA_BOUND;

// Stands behind both catalog functions, so FnRefactored and FnPlain differ in the FNF_REFACTOR
// flag and not in their code. It touches neither argument, which leaves the values stored by the
// tests as they are.
int RefactorNoScience(CAttr*, CSubObj*) { return 1; }
ORVIX_REGISTER_FN(RefactorNoScience);

// Parameters of every kind calculated by the FNF_REFACTOR function, and one of a plain one.
const char kCatalog[] = R"(
  <Obj Name="SLOPE">
    <Flt Name="DEPTH" Unit="U_METER" Fn="FnRefactored" d0="2" d1="2"/>
    <Flt Name="DEPTH_CM" Unit="U_CM" Fn="FnRefactored" d0="2" d1="2"/>
    <Flt Name="RATIO" Unit="U_NONE" Fn="FnRefactored" d0="2" d1="2"/>
    <Str Name="LABEL" Unit="U_NONE" Fn="FnRefactored" d0="2" d1="2"/>
    <Dte Name="SOWN" Unit="U_DAYS" Fn="FnRefactored" d0="2" d1="2"/>
    <Bol Name="GRAZED" Unit="U_NONE" Fn="FnRefactored" d0="2" d1="2"/>
    <Flt Name="PLAIN_DEPTH" Unit="U_METER" Fn="FnPlain" d0="2" d1="2"/>
  </Obj>
  <CalcFns>
    <Fn Name="FnRefactored" Code="RefactorNoScience" Flags="FNF_REFACTOR"/>
    <Fn Name="FnPlain" Code="RefactorNoScience"/>
  </CalcFns>)";

// Members are constructed in this order, so the core exists before the message capture starts and
// is destroyed after it ends.
struct RefactorCopyTest : ::testing::Test {
    testenv::CatalogCore catalog{kCatalog};
    MessageCapture messages;
    CSubObj* object = nullptr;

    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        catalog.core.SetNotifyCallback(testenv::RecordNotice);
        Fresh();
    }

    /// The parameter with the four values given, then looked up as a function's input.
    CAttr* Term(const char* name, double first = 2.0) {
        CAttr* attr = object->GetAttr(name, kBoundLookup);
        EXPECT_NE(attr, nullptr) << name;
        // Runs before the GA_REFACT_TERM lookup, so these writes reach the attribute itself and do
        // not use up the copy's first write. The first index runs over the flat count of 4, past
        // its own size of 2; with the default argument the values are 2, 3, 4 and 5.
        for (int i = 0; i < attr->GetCount(); ++i) attr->SetFloat(first + i, i, 0, kVariantInterval, "");
        // The lookup hands back the same attribute: the copy is attached to it and does not
        // replace it.
        EXPECT_EQ(object->GetAttr(name, kBoundLookup | GA_REFACT_TERM), attr);
        return attr;
    }
    void Fresh() { object = catalog.Obj("SLOPE"); }
};

// Covers what decides whether a copy appears (the function's flag and a GA_REFACT_ lookup flag),
// which mode it gets and which class. When both lookup flags are given, affected wins over term.
TEST_F(RefactorCopyTest, TheLookupAttachesOneCopyOfTheKindsClassAndMode) {
    struct Case {
        const char* name;
        int lookup;
        bool attached;
        const char* mode;
    } cases[] = {
        {"DEPTH", GA_REFACT_TERM, true, kRefactTerm},
        {"LABEL", GA_REFACT_AFFECTED, true, kRefactAffected},
        {"SOWN", GA_REFACT_TERM | GA_REFACT_AFFECTED, true, kRefactAffected},
        {"GRAZED", GA_REFACT_TERM, true, kRefactTerm},
        {"PLAIN_DEPTH", GA_REFACT_TERM, false, ""},
        {"RATIO", 0, false, ""},
    };
    for (const Case& c : cases) {
        CAttr* attr = object->GetAttr(c.name, kBoundLookup | c.lookup);
        ASSERT_NE(attr, nullptr) << c.name;
        CAttrRefact* copy = attr->GetRefact();
        ASSERT_EQ(copy != nullptr, c.attached) << c.name;
        if (!copy) continue;
        EXPECT_EQ(copy->GetMode(), c.mode) << c.name;
        EXPECT_EQ(copy->GetAttr(), attr);
        EXPECT_EQ(copy->GetSize(0), 2);
        EXPECT_EQ(copy->GetSize(1), 2);
        // Asks in the affected mode even where the copy was made as a term; the existing copy must
        // stay, since its checks and units would be lost with a new one.
        object->GetAttr(c.name, kBoundLookup | GA_REFACT_AFFECTED);
        EXPECT_EQ(attr->GetRefact(), copy) << "a later lookup attaches none";
    }
    // These four rely on the copies attached in the loop above; RATIO and PLAIN_DEPTH got none
    // there.
    EXPECT_NE(dynamic_cast<CAttrRefactFloat*>(object->FindAttr("DEPTH")->GetRefact()), nullptr);
    EXPECT_NE(dynamic_cast<CAttrRefactString*>(object->FindAttr("LABEL")->GetRefact()), nullptr);
    EXPECT_NE(dynamic_cast<CAttrRefactDate*>(object->FindAttr("SOWN")->GetRefact()), nullptr);
    EXPECT_NE(dynamic_cast<CAttrRefactBoolean*>(object->FindAttr("GRAZED")->GetRefact()), nullptr);
    object->FindAttr("DEPTH")->Reset();
    EXPECT_EQ(object->FindAttr("DEPTH")->GetRefact(), nullptr) << "Reset forgets (and frees) the copy";
}

// An empty unit, U_NONE and #U_CATALOG all mean the catalog unit here, so the 2 m held read as 2,
// while U_FOOT gives about 6.56.
TEST_F(RefactorCopyTest, TheFirstReadChoosesTheUnitOfEveryLaterRead) {
    struct Case {
        const char* unit;
        double first;
    } cases[] = {{"U_FOOT", 2.0 * kFeetPerMeter}, {"", 2.0}, {"U_NONE", 2.0}, {"#U_CATALOG", 2.0}, {"U_METER", 2.0}};
    for (const Case& c : cases) {
        // A copy settles its read unit once, so each case needs a DEPTH that has not been read
        // yet.
        Fresh();
        CAttr* attr = Term("DEPTH");
        EXPECT_DOUBLE_EQ(attr->GetFloat(0, 0, kVariantInterval, c.unit), c.first) << c.unit;
        // The unit passed here is ignored in favor of the first one. The second value is 3 m, 1.5
        // times the first, so after a first read in feet this gives about 9.84 although meters are
        // asked for.
        EXPECT_DOUBLE_EQ(attr->GetFloatAt(1, kVariantInterval, "U_METER"), c.first * 1.5) << "still in " << c.unit;
    }
    EXPECT_TRUE(MessageCapture::asked.empty());
}

TEST_F(RefactorCopyTest, ValuesConvertBetweenTheCatalogUnitAndTheCallersUnit) {
    CAttr* attr = Term("DEPTH_CM", 250.0);
    EXPECT_DOUBLE_EQ(attr->GetFloat(0, 0, kVariantInterval, "U_METER"), 2.5) << "250 cm held, read in meters";
    object->GetAttr("DEPTH_CM", kBoundLookup | GA_REFACT_AFFECTED);
    // Entry (1, 1) lies at flat index 1 + 1 x 2 = 3, and 0.5 m becomes 50 cm there.
    attr->SetFloat(0.5, 1, 1, kVariantInterval, "U_METER");
    EXPECT_DOUBLE_EQ(static_cast<CFloat*>(attr)->Values()[3], 50.0) << "written in meters, held in cm";
    // Neither the variant 0 nor the empty unit matters any more, because the read side was settled
    // by the first read in meters: 50 cm come back as 0.5.
    EXPECT_DOUBLE_EQ(attr->GetFloatAt(3, 0, ""), 0.5);
    attr->SetFloat(kNoValueFloat, 0, 0, kVariantInterval, "U_METER");
    EXPECT_EQ(static_cast<CFloat*>(attr)->Values()[0], kNoValueFloat) << "the no value passes unchanged";
}

// A failed check returns -1 for that one access and is not repeated. The next read, though still
// in the wrong variant, returns the stored 2 without conversion to feet, because the failed setup
// left no converter.
TEST_F(RefactorCopyTest, AFirstReadInAnotherVariantFailsAloneWithOneMessage) {
    CAttr* attr = Term("DEPTH");
    EXPECT_EQ(attr->GetFloat(0, 0, kVariantCumulative, "U_METER"), -1.0);
    ASSERT_EQ(MessageCapture::asked.size(), 1u);
    EXPECT_EQ(MessageCapture::asked[0].text, "Refactoring error for DEPTH:\n- variant must be 70");
    EXPECT_EQ(MessageCapture::asked[0].arg1, "");
    EXPECT_EQ(MessageCapture::asked[0].options, 0);
    EXPECT_EQ(MessageCapture::asked[0].type, 0u);
    EXPECT_DOUBLE_EQ(attr->GetFloat(0, 0, kVariantCumulative, "U_FOOT"), 2.0) << "not checked again, not converted";
    EXPECT_EQ(MessageCapture::asked.size(), 1u);
}

TEST_F(RefactorCopyTest, AUnitOfAnotherDimensionIsRefusedAndLeavesReadsUnconverted) {
    CAttr* attr = Term("DEPTH");
    EXPECT_EQ(attr->GetFloat(0, 0, kVariantInterval, "U_KG"), -1.0);
    ASSERT_EQ(MessageCapture::Keys(), std::vector<std::string>{
        "Refactoring error for DEPTH:\n- desired unit type is currently D_MASS but must be D_LENGTH"});
    EXPECT_DOUBLE_EQ(attr->GetFloat(1, 0, kVariantInterval, "U_FOOT"), 3.0);
    // The argument true selects the read side. After a refused unit that side has no converter and
    // keeps the catalog unit, which is why the read above gave the stored 3 and not 9.84.
    EXPECT_EQ(attr->GetRefact()->GetConverter(true), nullptr);
    EXPECT_EQ(attr->GetRefact()->GetUnit(true), "U_METER");
}

// Calls SetUnits directly so that kind, variant and unit can all be wrong at once; the checks go
// on after the first mismatch and report in that order. An unknown unit has no dimension name,
// hence the gap after "currently" in the expected text.
TEST_F(RefactorCopyTest, EveryMismatchOfOneAccessGoesIntoOneMessageInOrder) {
    CAttr* attr = Term("DEPTH");
    EXPECT_EQ(attr->GetRefact()->SetUnits(KIND_DTE, 71, "U_NOT_A_UNIT", "SET"), -1);
    ASSERT_EQ(MessageCapture::asked.size(), 1u);
    EXPECT_EQ(MessageCapture::asked[0].text,
              "Refactoring error for DEPTH:\n- type must be ATTR_FLT\n- variant must be 70\n"
              "- desired unit type is currently  but must be D_LENGTH");
    // The "SET" access marked the write side (false) as checked even though it failed; the read
    // side (true) still awaits its own first access.
    EXPECT_TRUE(attr->GetRefact()->IsChecked(false));
    EXPECT_FALSE(attr->GetRefact()->IsChecked(true));
}

// With U_NONE in the catalog there is no dimension to compare against, so even a unit name that
// does not exist passes, and values go in and out as they are.
TEST_F(RefactorCopyTest, ADimensionlessParameterAcceptsAnyUnitWithoutConverting) {
    for (const char* unit : {"U_NOT_A_UNIT", "U_FOOT"}) {
        Fresh();
        CAttr* attr = Term("RATIO", 0.25);
        EXPECT_DOUBLE_EQ(attr->GetFloat(0, 0, kVariantInterval, unit), 0.25) << unit;
        object->GetAttr("RATIO", kBoundLookup | GA_REFACT_AFFECTED);
        attr->SetFloat(0.75, 1, 0, kVariantInterval, unit);
        EXPECT_DOUBLE_EQ(static_cast<CFloat*>(attr)->Values()[1], 0.75) << unit;
    }
    EXPECT_TRUE(MessageCapture::asked.empty());
}

TEST_F(RefactorCopyTest, EachDirectionKeepsTheUnitOfItsOwnFirstAccess) {
    CAttr* attr = Term("DEPTH");
    EXPECT_DOUBLE_EQ(attr->GetFloat(0, 0, kVariantInterval, "U_FOOT"), 2.0 * kFeetPerMeter);
    attr->SetFloat(5.0, 0, 0, kVariantInterval, "U_METER");
    EXPECT_DOUBLE_EQ(static_cast<CFloat*>(attr)->Values()[0], 5.0) << "written as given";
    // The write in meters did not disturb the read side: the 5 m now held read as about 16.4 feet,
    // whatever unit this call names.
    EXPECT_DOUBLE_EQ(attr->GetFloat(0, 0, kVariantInterval, "U_METER"), 5.0 * kFeetPerMeter) << "reads stay in feet";
}

// A write through the copy returns 0 where a changing write to a parameter without one returns 1,
// and it bypasses the change handling: state and notifications stay untouched.
TEST_F(RefactorCopyTest, AWriteChangesTheStoredValueAlone) {
    CAttr* attr = Term("DEPTH");
    attr->SetCurrent(0);
    // Drops what the setup and SetCurrent may have recorded, so that a notice seen below could
    // come from the write alone.
    testenv::Notices().clear();
    EXPECT_EQ(attr->SetFloat(7.0, 1, 0, kVariantInterval, ""), 0);
    EXPECT_DOUBLE_EQ(static_cast<CFloat*>(attr)->Values()[1], 7.0);
    EXPECT_EQ(attr->GetState(), 0) << "currentness as it was";
    EXPECT_TRUE(testenv::Notices().empty()) << "no Changed, so nothing told";
    // A NaN raises an exception, unlike a failed kind, variant or unit check, which returns -1.
    EXPECT_THROW(attr->SetFloat(std::nan(""), 0, 0, kVariantInterval, ""), CE2Exception);
}

TEST_F(RefactorCopyTest, FlatIndexesKeepTheFirstSizeOfConstructionAndAreBounded) {
    CAttr* attr = Term("DEPTH");
    // Grows the attribute from 2 x 2 to 3 x 2 after its copy was made; the copy goes on
    // multiplying the second index by the 2 it saw at construction.
    attr->SetDimSize(3);
    ASSERT_EQ(attr->GetCount(), 6);
    auto* values = static_cast<CFloat*>(attr);
    EXPECT_DOUBLE_EQ(attr->GetFloat(1, 1, kVariantInterval, ""), values->Values()[3]) << "1 + 1 x 2, not 1 + 1 x 3";
    // Index 6 is the first one past the six values.
    EXPECT_THROW(attr->GetRefact()->GetFloatAt(6, kVariantInterval, ""), CInvalidArgException);
    // The copy's own SetFloat takes the indexes first and the value last, the reverse of the
    // attribute's. Here 0 + 3 x 2 = 6 is again one past the end.
    EXPECT_THROW(attr->GetRefact()->SetFloat(0, 3, kVariantInterval, "", 1.0), CInvalidArgException);
}

TEST_F(RefactorCopyTest, IntegerAndTextCopiesReadAndWriteTheSharedValues) {
    CAttr* sown = object->GetAttr("SOWN", kBoundLookup);
    // No copy is attached yet, so the result is 1 for a change; the same kind of call through the
    // copy returns 0 below.
    ASSERT_EQ(sown->SetFloat(100, 1, 1, kVariantInterval, "U_DAYS"), 1);
    object->GetAttr("SOWN", kBoundLookup | GA_REFACT_AFFECTED);
    EXPECT_EQ(sown->GetIntAt(1, 1), 100);
    EXPECT_EQ(sown->SetFloat(200, 0, 1, kVariantInterval, "U_DAYS"), 0);
    EXPECT_EQ(sown->GetIntAt(0, 1), 200);

    CAttr* grazed = object->GetAttr("GRAZED", kBoundLookup);
    ASSERT_EQ(grazed->SetStr("Yes", 1, 0, kVariantInterval, ""), 1);
    object->GetAttr("GRAZED", kBoundLookup | GA_REFACT_TERM);
    EXPECT_EQ(grazed->GetInt(1, 0), 1);
    EXPECT_EQ(CAttr::SetIntAt(grazed, 0, 1, 0), 0) << "into the copy";
    EXPECT_EQ(grazed->GetInt(1, 0), 0);
    EXPECT_EQ(CAttr::SetAllInt(grazed, 1), 0);
    // Walks all four values as flat indexes with the second index at 0, as Term does.
    for (int i = 0; i < grazed->GetCount(); ++i) EXPECT_EQ(grazed->GetInt(i, 0), 1) << i;

    CAttr* label = object->GetAttr("LABEL", kBoundLookup | GA_REFACT_AFFECTED);
    EXPECT_EQ(label->StoreStr("north ridge", 2), 0);
    EXPECT_EQ(label->GetStr(2), "north ridge");
    EXPECT_TRUE(MessageCapture::asked.empty());
}

// A kind mismatch is harder than a wrong variant or unit: the second read gives -1 again and not a
// stored value, and a float write leaves the text alone.
TEST_F(RefactorCopyTest, FloatAccessToACopyOfAnotherKindFailsItsCheckAndTouchesNothing) {
    CAttr* label = object->GetAttr("LABEL", kBoundLookup);
    label->StoreStr("kept", 0);
    object->GetAttr("LABEL", kBoundLookup | GA_REFACT_TERM);
    CAttrRefact* copy = label->GetRefact();
    EXPECT_EQ(copy->GetFloatAt(0, kVariantInterval, ""), -1.0);
    EXPECT_EQ(MessageCapture::Keys(), std::vector<std::string>{"Refactoring error for LABEL:\n- type must be ATTR_STR"});
    EXPECT_EQ(copy->GetFloatAt(0, kVariantInterval, ""), -1.0);
    copy->SetFloat(0, 0, kVariantInterval, "", 3.0);
    EXPECT_EQ(label->GetStr(0), "kept");
}

}  // namespace
