// The practice notes of the stormwater print outputs: a printed value that differs from the
// design value of its practice carries that value in brackets; text tables carry no notes.
#include <gtest/gtest.h>

#include "framework/catalog/attr.h"
#include "gui/templates/report_text.h"
#include "tests/gui/templates/report_fixture.h"

namespace {

/// A design with two print lines on element 0 and one practice; the practice's material
/// pointer is left out, so that its note is reported missing.
const char* kPracticeCatalog = R"(
  <Objects>
    <Obj Name="ZT_INFIL_OBJ" Ext="zti" Table="zt-rrat-runs"/>
    <Obj Name="ZT_INFIL_PRACT_OBJ" Ext="ztp" Table="zt-rrat-scms"/>
  </Objects>
  <Obj Name="ZT_INFIL_OBJ">
    <Flt Name="ZT_INFIL_PRINT_OUTPUT_ELEMENT_INDEX_THIS_LINE" Unit="U_NONE" Min="0" Default="0" Max="100" d0="2"/>
    <Flt Name="ZT_INFIL_PRINT_OUTPUT_LAYER_INDEX_THIS_LINE" Unit="U_NONE" Min="0" Default="0" Max="100" d0="2"/>
    <Flt Name="ZT_INFIL_PRINT_OUTPUT_TSS_SURF_REM_EFF" Unit="U_PERCENT" Min="0" Default="80" Max="100" d0="2"/>
    <Str Name="ZT_INFIL_PRINT_OUTPUT_LAYER_MATL_NAME" Default="gravel" d0="2"/>
    <SbR Name="ZT_INFIL_AREA_PRACT_OBJ_PTR" Default="ZT_INFIL_PRACT_OBJ" d0="1"/>
    <Choices Attr="ZT_INFIL_AREA_PRACT_OBJ_PTR">"ZT_INFIL_PRACT_OBJ"</Choices>
  </Obj>
  <Obj Name="ZT_INFIL_PRACT_OBJ">
    <Flt Name="ZT_INFIL_PRACT_SPEC_TSS_REMOVAL" Unit="U_PERCENT" Min="0" Default="80" Max="100" d0="2"/>
  </Obj>
)";

// Builds its own small catalog in place of the shared report fixture, because the practice notes
// need the ZT_INFIL types and a parameter that is left out on purpose.
class ReportPractice : public ::testing::Test {
protected:
    ReportPractice() : catalog(kPracticeCatalog) {
        // The hook is a lambda without captures, so it can reach only static data; that is why
        // messages is static. Null arguments become empty text, and an entry reads "text|arg1".
        catalog.core.SetMessageHook([](const char* text, const char* arg1, const char*, int, unsigned, const char*) {
            messages.push_back(std::string(text ? text : "") + "|" + (arg1 ? arg1 : ""));
            return 0;
        });
        // The list outlives a single fixture object, so it is emptied here before a test starts to
        // collect.
        messages.clear();
    }
    testenv::CatalogCore catalog;
    static inline std::vector<std::string> messages;
};

TEST_F(ReportPractice, NotesShowTheDesignValueWhereItDiffers) {
    CSubObj* design = catalog.Obj("ZT_INFIL_OBJ", "zt-rrat-runs\\run");
    CAttr* printed = testenv::CatalogCore::Attr(design, "ZT_INFIL_PRINT_OUTPUT_TSS_SURF_REM_EFF");
    // Nothing is stored into the pointer: its default names ZT_INFIL_PRACT_OBJ, and GetObj(0)
    // gives the practice for that.
    CSubObj* practice = testenv::CatalogCore::Attr(design, "ZT_INFIL_AREA_PRACT_OBJ_PTR")->GetObj(0);
    ASSERT_NE(practice, nullptr);
    // Line 1 prints layer 1 of the practice, whose design value is 65.
    testenv::CatalogCore::Attr(design, "ZT_INFIL_PRINT_OUTPUT_LAYER_INDEX_THIS_LINE")->StoreStr("1", 1);
    testenv::CatalogCore::Attr(practice, "ZT_INFIL_PRACT_SPEC_TSS_REMOVAL")->StoreStr("65", 1);
    printed->StoreStr("50", 0);
    CReportToText writer;
    EXPECT_EQ(writer.PracticeNote(printed, 0), " [80]") << "printed 50, designed 80";
    EXPECT_EQ(writer.PracticeNote(printed, 1), " [65]") << "printed 80, designed 65 on layer 1";
    printed->StoreStr("65", 1);
    EXPECT_EQ(writer.PracticeNote(printed, 1), "") << "the two agree";

    // The same parameter is written once as a key and once as a table, so a single report shows
    // the difference between them. The type key at the front gives no text of its own.
    const std::string templ = testenv::WriteFile("report-practice/run.zti.txt",
                                                 "##ZT_INFIL_OBJ:TemplateObjectType##[##ZT_INFIL_PRINT_OUTPUT_TSS_SURF_REM_EFF:TEXT##]\n"
                                                 "##Table:ZT_INFIL_PRINT_OUTPUT_TSS_SURF_REM_EFF##\n"
                                                 "[##ZT_INFIL_PRINT_OUTPUT_LAYER_MATL_NAME:TEXT##]\n");
    ASSERT_TRUE(writer.Init() && writer.Open(design, templ) && writer.Write());
    // The key reads value 0 and gives "50 [80]"; the table lists both values, 50 and 65, without
    // brackets. The material name stays "gravel" with nothing after it.
    EXPECT_EQ(writer.OutputText(), "[50 [80]]\n[[ZT_INFIL_PRINT_OUTPUT_TSS_SURF_REM_EFF]]\n50\n65\n[gravel]\n")
        << "keys carry notes, text tables none";
    // The whole list is compared, so the lookup of the material pointer must be logged exactly
    // once and nothing else may be logged, the earlier PracticeNote calls included.
    EXPECT_EQ(messages, std::vector<std::string>{"Couldn't find or create parameter: %s\n|ZT_INFIL_PRACT_LAYER_MATL_OBJ_PTR"})
        << "the practice has no material pointer: no note, a logged message";
}

}  // namespace
