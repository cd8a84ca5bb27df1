// Object XML of pointer, sub-object pointer and remote parameters, written, read back into a
// fresh object and compared; xmllint accepts the written document and python's xml.etree
// reads the same entries and Sub elements from it.
#include <gtest/gtest.h>

#include <string>

#include "framework/catalog/ptr_attr.h"
#include "framework/catalog/remote_attr.h"
#include "framework/catalog/sub_ptr_attr.h"
#include "framework/core/orvix_core.h"
#include "framework/core/sub_obj.h"
#include "framework/util/mem_file.h"
#include "framework/util/text_helpers.h"
#include "tests/framework/catalog/ptr_core.h"
#include "tests/support/message_capture.h"
#include "tests/support/test_env.h"

namespace {

using testenv::PtrCore;

// Takes the XML of one object through a small catalog held in memory. The fixture opens a slope
// and a management, FillSlope gives the slope its pointers, layers and depths, and Xml turns it
// into text. One test loads that text into a second slope and compares values, ownership and a
// second writing; the other stores it as a file for xmllint and a python script. FillSlope has to
// run before Xml, since both tests expect the values it stores.
const char* const kStorm = "managements\\continuous fallow storm sequence";

// strip() drops the line break before the first quote and [1:-1] the outer quotes, so 'a' 'b'
// becomes a' 'b and splits into a and b. findtext gives None for an absent Type, which is printed
// as the word None.
const char kPythonEntries[] =
    "import sys, xml.etree.ElementTree as ET\n"
    "root = ET.parse(sys.argv[1]).getroot()\n"
    "for e in root:\n"
    "    if e.tag in ('ObR', 'SbR'):\n"
    "        items = e.findtext('Data').strip()[1:-1].split(\"' '\")\n"
    "        subs = [s.findtext('Str/Data') for s in e.findall('Sub')]\n"
    "        print(e.tag, e.findtext('Name'), '|'.join(items), e.findtext('Type'), '|'.join(map(str, subs)))\n";

const char kCatalog[] = R"(
  <Objects>
    <Sub Name="SEG_A" Flags="OBJT_NONE"/>
    <Sub Name="SEG_B" Flags="OBJT_NONE"/>
  </Objects>
  <Obj Name="SLOPE">
    <ObR Name="MAN_PTR" Obj="MANAGEMENT" d0="2"/>
    <Flags>ACF_ALLOW_NONE</Flags>
    <SbR Name="LAYERS" Default="SEG_A" d0="2"/>
    <Choices Attr="LAYERS">"SEG_A", "SEG_B"</Choices>
    <Rmt Name="SLOPE_MAN_NAME" RemAttr="MAN_NAME" PtrAttr="MAN_PTR" d0="MAN_PTR"/>
    <Sub Name="SEG_A"><Str Name="SEG_DEPTH"/></Sub>
    <Sub Name="SEG_B"><AllowAttr Attr="SEG_DEPTH"/></Sub>
  </Obj>
  <Obj Name="MANAGEMENT"><Str Name="MAN_NAME"/></Obj>
)";

struct PtrXmlFixture : ::testing::Test {
    PtrCore catalog{kCatalog};
    testenv::MessageCapture messages;
    CSubObj* slope = nullptr;
    CSubObj* storm = nullptr;

    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        slope = catalog.File("profiles\\a");
        storm = catalog.File(kStorm);
        ASSERT_TRUE(slope && storm);
    }
    template <class T>
    T* Attr(CSubObj* object, const char* name) {
        // The cast gives null when the attribute is of another class than T, and callers use the
        // result at once, so T has to match the catalog element: CPtrAttr for ObR, CSubPtrAttr for
        // SbR, CRemoteAttr for Rmt.
        return dynamic_cast<T*>(object->GetAttr(name, GA_CREATE | GA_BOUND));
    }
    static void SetDepth(CSubObj* segment, const char* depth) {
        // A failed ASSERT leaves only this helper, not the test that called it, and it needs a
        // function returning void.
        ASSERT_NE(segment, nullptr);
        CAttr* attr = segment->GetAttr("SEG_DEPTH", GA_CREATE);
        ASSERT_NE(attr, nullptr) << segment->GetName();
        ASSERT_EQ(attr->SetStr(depth, 0, 0, 70, ""), 1);
        attr->SetCustom(true);
    }
    static std::string Depth(CSubObj* segment) {
        // A missing segment gives a text that matches no depth, so the comparison fails readably
        // instead of dereferencing null.
        return segment ? segment->GetAttr("SEG_DEPTH", GA_CREATE)->GetStr(0) : "<none>";
    }
    static std::string Xml(CSubObj* object, int flags) {
        RMemFile out;
        object->WriteXml(&out, flags);
        return out.GetString();
    }
    /// A slope with two management entries, two layers with a depth each and a remote name.
    void FillSlope() {
        auto* man = Attr<CPtrAttr>(slope, "MAN_PTR");
        ASSERT_EQ(man->SetStr(kStorm, 0, 0, 70, ""), 1);
        ASSERT_EQ(man->SetStr("#ENTRY_NONE", 1, 0, 70, ""), 1);
        man->SetCustom(true);  // as an edit marks it
        auto* layers = Attr<CSubPtrAttr>(slope, "LAYERS");
        // Only entry 1 is set; entry 0 keeps the catalog's default, SEG_A.
        ASSERT_EQ(layers->SetStr("SEG_B", 1, 0, 70, ""), 1);
        SetDepth(layers->GetObj(0), "4 in");
        SetDepth(layers->GetObj(1), "7 in");
        ASSERT_EQ(storm->GetAttr("MAN_NAME", GA_CREATE)->SetStr("fallow", 0, 0, 70, ""), 1);
        // The name is stored in the management and read through the slope, so this holds only once
        // MAN_PTR points to storm.
        ASSERT_EQ(Attr<CRemoteAttr>(slope, "SLOPE_MAN_NAME")->GetStr(0), "fallow");
    }
};

TEST_F(PtrXmlFixture, ObjectWithPointersReadsBackAsItWasWritten) {
    FillSlope();
    std::string written = Xml(slope, 0x28);
    EXPECT_NE(written.find("<ObR><Name>MAN_PTR</Name><Dims>2</Dims><Data>\r\n'continuous fallow storm sequence' "
                           "'#ENTRY&und;NONE'</Data><Type>MANAGEMENT</Type></ObR>"),
              std::string::npos)
        << written;
    EXPECT_EQ(testenv::CountOf(written, "<Sub>"), 2u);
    EXPECT_EQ(written.find("<Rmt>"), std::string::npos) << "a remote parameter holds nothing of its own";

    CSubObj* copy = catalog.File("profiles\\copy");
    ASSERT_TRUE(copy->LoadXML(written, 0x8)) << testenv::MessageCapture::Keys().size();
    auto* man = Attr<CPtrAttr>(copy, "MAN_PTR");
    ASSERT_EQ(man->GetCount(), 2);
    EXPECT_EQ(man->GetStr(0), kStorm);
    EXPECT_EQ(man->GetStr(1), "#ENTRY_NONE");
    EXPECT_EQ(man->GetObj(0), storm);
    // Of the two entries only the first names storm, hence one count.
    EXPECT_EQ(catalog.BagCount(storm, man), 1u);

    auto* layers = Attr<CSubPtrAttr>(copy, "LAYERS");
    ASSERT_EQ(layers->GetCount(), 2);
    EXPECT_EQ(layers->GetStr(1), "SEG_B");
    for (int i = 0; i < 2; ++i) {
        CSubObj* segment = layers->GetLoadedObj(i);
        ASSERT_NE(segment, nullptr) << i;
        EXPECT_EQ(segment->GetOwner(), copy) << "the sub-objects moved with their attribute";
        EXPECT_EQ(segment->GetOwnerAttr(), layers);
        EXPECT_EQ(segment->GetFile(), copy);
    }
    EXPECT_EQ(Depth(layers->GetLoadedObj(0)), "4 in");
    EXPECT_EQ(Depth(layers->GetLoadedObj(1)), "7 in");
    EXPECT_EQ(layers->GetLoadedObj(1)->GetName(), "SEG_B");

    // The document held no Rmt element, so this value has to come through the copy's own MAN_PTR.
    EXPECT_EQ(Attr<CRemoteAttr>(copy, "SLOPE_MAN_NAME")->GetStr(0), "fallow");

    std::string again = Xml(copy, 0x28);
    // The text carries the object's own name, the one difference allowed between the two writings,
    // which therefore use the same flags.
    StrReplace(again, "profiles\\copy", "profiles\\a");
    EXPECT_EQ(again, written);
}

TEST_F(PtrXmlFixture, XmllintAcceptsAndPythonReadsTheEntries) {
    if (!testenv::HaveTool("xmllint") || !testenv::HaveTool("python3")) GTEST_SKIP() << "xmllint or python3 missing";
    FillSlope();
    std::string path = testenv::WriteFile("pointers/slope.xml", Xml(slope, 0x2A8));
    testenv::CommandResult lint = testenv::Run("xmllint --noout '" + path + "'");
    EXPECT_EQ(lint.exitCode, 0) << lint.output;

    std::string script = testenv::WriteFile("pointers/entries.py", kPythonEntries);
    testenv::CommandResult python = testenv::Run("python3 '" + script + "' '" + path + "'");
    ASSERT_EQ(python.exitCode, 0) << python.output;
    // LAYERS has no Type, hence None, and its depths keep their quotes because the script strips
    // only the entries. MAN_PTR has no Sub elements, so its line ends in the space before an empty
    // field.
    EXPECT_EQ(python.output,
              "SbR LAYERS SEG_A|SEG_B None '4 in'|'7 in'\n"
              "ObR MAN_PTR continuous fallow storm sequence|#ENTRY_NONE MANAGEMENT \n");
}

}  // namespace
