// The preferences document: what a template writes, what reading accepts and refuses, and
// the parameter preferences' units and digits.
#include "framework/core/preferences.h"

#include <gtest/gtest.h>

#include <string>

#include "framework/catalog/catalog_flags.h"
#include "framework/catalog/obj_type.h"
#include "framework/util/mem_file.h"
#include "tests/support/catalog_core.h"

namespace {

std::string Saved(const CPreferences& preferences) {
    RMemFile file;
    preferences.Save(file);
    return file.GetString();
}

/// Reads a document the way the core does: after its start tag.
bool Loaded(CPreferences& preferences, const std::string& document) {
    RMemFile file(document.c_str());
    char tag[13] = {};
    file.Read(tag, 13);  // "<Preferences>"
    return preferences.Load(file);
}

std::string Document(const std::string& body) { return "<Preferences>" + body + "</Preferences>"; }

TEST(Preferences, AnEmptyTemplateWritesTheDocumentInItsOrder) {
    CPreferences preferences(nullptr);
    preferences.GetObjectPref("SOIL");
    preferences.GetObjectPref("CLIMATE");
    preferences.GetParamPref("UNTOUCHED");  // default preferences are not written
    EXPECT_EQ(Saved(preferences),
              "<Preferences><Science>20000517</Science><FontSize>8</FontSize><ParamPrefs></ParamPrefs>"
              "\r\n<Object><Name>CLIMATE</Name></Object>\r\n\r\n<Object><Name>SOIL</Name></Object>\r\n"
              "<StartupObj></StartupObj><StartupType>None</StartupType><StartupFile>New</StartupFile></Preferences>");
}

TEST(Preferences, ReadingSettings) {
    struct Case {
        const char* body;
        bool loads;
        bool highlight;
        int startupType;
    } cases[] = {
        {"<Science>20000327</Science>", false, false, 0},
        {"<Science>20000328</Science>", true, false, 0},
        {"<HighlightTab>T</HighlightTab>", true, true, 0},
        {"<HighlightTab>t</HighlightTab>", true, false, 0},
        {"<HighlightTab>TRUE</HighlightTab>", true, false, 0},
        {"<StartupType>Type</StartupType><StartupType>Wizard</StartupType>", true, false, 2},
        {"<Unknown>x</Unknown><StartupType>Intro</StartupType>", true, false, 1},
    };
    for (const Case& c : cases) {
        CPreferences preferences(nullptr);
        EXPECT_EQ(Loaded(preferences, Document(c.body)), c.loads) << c.body;
        if (!c.loads) continue;
        EXPECT_EQ(preferences.highlightTab, c.highlight) << c.body;
        EXPECT_EQ(preferences.startupType, c.startupType) << c.body;
    }
    CPreferences cut(nullptr);
    EXPECT_FALSE(Loaded(cut, "<Preferences><FontSize>10")) << "an element without its end tag";
}

TEST(Preferences, ParameterElementsReadAndWriteBack) {
    CPreferences preferences(nullptr);
    ASSERT_TRUE(Loaded(preferences, Document(
        "<ParamPrefs>\r\n  <Parameter><Name>#RD:SOIL_PTR:A</Name><Var>monthly</Var></Parameter>\n"
        "<Parameter><Name>A</Name><Digits>5</Digits></Parameter>"
        "<Parameter><Name>B</Name><Integer>1</Integer><Digits>3</Digits></Parameter>"
        "<Parameter><Name>C</Name><Digits>3</Digits><Integer></Integer></Parameter>"
        "<Parameter><Name>D</Name><Digits>40</Digits><Var>cumulative</Var></Parameter></ParamPrefs>")));
    EXPECT_EQ(preferences.GetParamPref("A")->variant, 0) << "the first of two names read stays";
    EXPECT_EQ(preferences.GetParamDigits("A"), 2);
    EXPECT_TRUE(preferences.IsParamInteger("B"));
    EXPECT_TRUE(preferences.IsParamInteger("C"));
    EXPECT_EQ(preferences.GetParamDigits("D"), 40) << "only SetParamDigits clamps";
    EXPECT_EQ(Saved(preferences).substr(0, 359),
              "<Preferences><Science>20000517</Science><FontSize>8</FontSize><ParamPrefs>"
              "\r\n<Parameter><Name>A</Name><Var></Var></Parameter>"
              "\r\n<Parameter><Name>B</Name><Integer>1</Integer></Parameter>"
              "\r\n<Parameter><Name>C</Name><Integer>1</Integer></Parameter>"
              "\r\n<Parameter><Name>D</Name><Var>cumulative</Var><Digits>40</Digits></Parameter></ParamPrefs>"
              "<StartupObj></StartupObj>");
}

TEST(Preferences, UnitsAndDigitsOfParameters) {
    testenv::CatalogCore catalog(R"(
      <Obj Name="SLOPE"><Flt Name="SLOPE_STEEP" Unit="U_PERCENT_SLOPE"/></Obj>
      <Obj Name="SOIL"><Flt Name="SOIL_MASS" Unit="U_PERCENT_SLOPE"/></Obj>)");
    ASSERT_TRUE(catalog.Started());
    CPreferences preferences(nullptr);
    EXPECT_EQ(preferences.GetParamUnit("SLOPE_STEEP"), "U_PERCENT_SLOPE");
    EXPECT_FALSE(preferences.SetParamUnit("SLOPE_STEEP", "U_NOT_A_UNIT"));
    EXPECT_EQ(preferences.GetParamUnit("SLOPE_STEEP"), "U_PERCENT_SLOPE");
    EXPECT_FALSE(preferences.modified);
    EXPECT_TRUE(preferences.SetParamUnit("SLOPE_STEEP", "U_DEGREES"));
    EXPECT_FALSE(preferences.SetParamUnit("SLOPE_STEEP", "U_DEGREES"));
    EXPECT_EQ(preferences.GetParamUnit("#RD:X_PTR:SLOPE_STEEP"), "U_DEGREES");
    EXPECT_TRUE(preferences.modified);

    struct Digits {
        int asked, stored;
    } digits[] = {{0, 1}, {99, 15}, {-40, -15}, {4, 4}};
    for (const Digits& d : digits) {
        preferences.SetParamDigits("SLOPE_STEEP", d.asked);
        EXPECT_EQ(preferences.GetParamDigits("SLOPE_STEEP"), d.stored) << d.asked;
    }

    CPreferences read(nullptr);
    ASSERT_TRUE(Loaded(read, Document("<ParamPrefs><Parameter><Name>SOIL_MASS</Name><Unit>U_METER</Unit></Parameter>"
                                      "<Parameter><Name>FREE</Name><Unit>U_METER</Unit></Parameter></ParamPrefs>")));
    EXPECT_NE(read.GetParamPref("SOIL_MASS")->unit, "U_METER") << "a length unit on a slope is replaced";
    EXPECT_EQ(read.GetParamPref("FREE")->unit, "U_METER") << "a parameter the catalog lacks keeps it";
}

TEST(Preferences, DefaultFilesAndFoldersRoundTrip) {
    ObjTypes().AddType(new CObjType("SOIL", "soi", "", 0, "soils", OBJT_ISFILE));
    ObjTypes().AddType(new CObjType("SEG", "", "", 0, "", OBJT_NONE));
    const std::string folder =
        "<Name>GENERAL</Name>\r\n<Element><Name>SOIL_NAME</Name><Location>R0 C0 H1 W4</Location></Element>";
    const std::string document = Document(
        "<Science>20231213</Science><FontSize>10</FontSize><ParamPrefs></ParamPrefs>\r\n<Object><Name>SOIL</Name>"
        "<Folder>" + folder + "</Folder>\r\n</Object>\r\n\r\n<Object><Name>SEG</Name></Object>\r\n"
        "<Defaults><Default>\"SOIL\" \"soils\\sandy &amp; loam\"</Default>\r\n<Default>\"SEG\" \"x\\y\"</Default>\r\n"
        "<Default>\"SOIL\" \"res://bit_soi\"</Default>\r\n<Default>\"SOIL\"</Default>\r\n</Defaults>\r\n"
        "<StartupObj>SOIL</StartupObj><StartupType>Type</StartupType><StartupFile>Last</StartupFile>");
    CPreferences preferences(nullptr);
    ASSERT_TRUE(Loaded(preferences, document));
    EXPECT_EQ(preferences.defaultFiles.size(), 1u) << "only a file type holds a default file";
    EXPECT_EQ(preferences.defaultFiles["SOIL"], "soils\\sandy & loam");
    ASSERT_EQ(preferences.GetObjectPref("SOIL")->folders.size(), 1u);
    std::string saved = Saved(preferences);
    EXPECT_NE(saved.find("<Folder>" + folder + "</Folder>"), std::string::npos) << saved;
    EXPECT_NE(saved.find("<Default>\"SOIL\" \"soils\\sandy &amp; loam\"</Default>"), std::string::npos) << saved;

    CPreferences again(nullptr);
    ASSERT_TRUE(Loaded(again, saved));
    EXPECT_EQ(Saved(again), saved);
    ObjTypes().Clear();
}

}  // namespace
