// The preferences document: what a template writes, what reading accepts and refuses, the
// parameter preferences' units and digits, the built-in layouts through the installed builder,
// the parameter-use table, texts with markup characters, and the documents checked by xmllint
// and python's xml.etree.
#include "framework/core/preferences.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "framework/catalog/catalog_flags.h"
#include "framework/catalog/obj_type.h"
#include "framework/core/folder.h"
#include "framework/util/mem_file.h"
#include "tests/support/catalog_core.h"
#include "tests/support/message_capture.h"
#include "tests/support/no_layout_builder.h"
#include "tests/support/test_env.h"

namespace {

// Save writes the start tag itself, so the text returned here is a complete document and can go
// straight back into Loaded, which strips that tag again.
std::string Saved(const CPreferences& preferences) {
    RMemFile file;
    preferences.Save(file);
    return file.GetString();
}

/// Reads a document the way the core does: after its start tag.
bool Loaded(CPreferences& preferences, const std::string& document) {
    // Load expects the file to stand just behind the start tag. The read takes exactly the 13
    // characters of "<Preferences>", so every document given here must begin with that tag and
    // nothing before it. The buffer has no room for a terminator and is never used as a string.
    RMemFile file(document.c_str());
    char tag[13] = {};
    file.Read(tag, 13);  // "<Preferences>"
    return preferences.Load(file);
}

// The body is inserted as it stands, so a test must escape markup itself, or leave it raw when
// that is what it checks.
std::string Document(const std::string& body) { return "<Preferences>" + body + "</Preferences>"; }

TEST(Preferences, AnEmptyTemplateWritesTheDocumentInItsOrder) {
    // Without a builder a new object preference has no folders, so each Object element below holds
    // only its name.
    testenv::NoLayoutBuilder none;
    CPreferences preferences(nullptr);
    // SOIL is asked for before CLIMATE, yet CLIMATE is expected first: objects are written by name
    // and not in the order they were made.
    preferences.GetObjectPref("SOIL");
    preferences.GetObjectPref("CLIMATE");
    preferences.GetParamPref("UNTOUCHED");  // default preferences are not written
    EXPECT_EQ(Saved(preferences),
              "<Preferences><Science>20000517</Science><FontSize>8</FontSize><ParamPrefs></ParamPrefs>"
              "\r\n<Object><Name>CLIMATE</Name></Object>\r\n\r\n<Object><Name>SOIL</Name></Object>\r\n"
              "<StartupObj></StartupObj><StartupType>None</StartupType><StartupFile>New</StartupFile></Preferences>");
}

// The two Science cases sit on either side of the limit: 20000327 is refused and 20000328 is the
// oldest accepted. HighlightTab is on only for exactly "T", neither "t" nor "TRUE". Of two
// StartupType elements the last one counts, and an unknown element is passed over without failing
// the load.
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
        // A fresh object for each case keeps a setting read by one case from showing up in the
        // next.
        CPreferences preferences(nullptr);
        EXPECT_EQ(Loaded(preferences, Document(c.body)), c.loads) << c.body;
        // After a refused document the settings are not compared; only the return value is
        // checked.
        if (!c.loads) continue;
        EXPECT_EQ(preferences.highlightTab, c.highlight) << c.body;
        EXPECT_EQ(preferences.startupType, c.startupType) << c.body;
    }
    CPreferences cut(nullptr);
    EXPECT_FALSE(Loaded(cut, "<Preferences><FontSize>10")) << "an element without its end tag";
}

TEST(Preferences, ParameterElementsReadAndWriteBack) {
    CPreferences preferences(nullptr);
    // The first name carries a path, and only its last part, A, becomes the key. The second
    // element is therefore a duplicate, and its Digits 5 is dropped. B and C show that Integer
    // wins over Digits in either order, and that an empty Integer element is enough.
    ASSERT_TRUE(Loaded(preferences, Document(
        "<ParamPrefs>\r\n  <Parameter><Name>#RD:SOIL_PTR:A</Name><Var>monthly</Var></Parameter>\n"
        "<Parameter><Name>A</Name><Digits>5</Digits></Parameter>"
        "<Parameter><Name>B</Name><Integer>1</Integer><Digits>3</Digits></Parameter>"
        "<Parameter><Name>C</Name><Digits>3</Digits><Integer></Integer></Parameter>"
        "<Parameter><Name>D</Name><Digits>40</Digits><Var>cumulative</Var></Parameter></ParamPrefs>")));
    EXPECT_EQ(preferences.GetParamPref("A")->variant, 0) << "the first of two names read stays";
    // Two is what a parameter without digits of its own answers; 5 here would mean the duplicate
    // had been merged in.
    EXPECT_EQ(preferences.GetParamDigits("A"), 2);
    EXPECT_TRUE(preferences.IsParamInteger("B"));
    EXPECT_TRUE(preferences.IsParamInteger("C"));
    EXPECT_EQ(preferences.GetParamDigits("D"), 40) << "only SetParamDigits clamps";
    // 359 is the length of the expected text up to the end of the empty StartupObj element, so the
    // number must change together with that text. A's "monthly" is variant 0 and is written as an
    // empty Var, while B and C lose their Digits and come out with Integer 1.
    EXPECT_EQ(Saved(preferences).substr(0, 359),
              "<Preferences><Science>20000517</Science><FontSize>8</FontSize><ParamPrefs>"
              "\r\n<Parameter><Name>A</Name><Var></Var></Parameter>"
              "\r\n<Parameter><Name>B</Name><Integer>1</Integer></Parameter>"
              "\r\n<Parameter><Name>C</Name><Integer>1</Integer></Parameter>"
              "\r\n<Parameter><Name>D</Name><Var>cumulative</Var><Digits>40</Digits></Parameter></ParamPrefs>"
              "<StartupObj></StartupObj>");
}

TEST(Preferences, UnitsAndDigitsOfParameters) {
    // Both parameters are given a slope unit. SOIL_MASS has it in spite of its name, which makes
    // U_METER a unit of the wrong kind for it further down.
    testenv::CatalogCore catalog(R"(
      <Obj Name="SLOPE"><Flt Name="SLOPE_STEEP" Unit="U_PERCENT_SLOPE"/></Obj>
      <Obj Name="SOIL"><Flt Name="SOIL_MASS" Unit="U_PERCENT_SLOPE"/></Obj>)");
    ASSERT_TRUE(catalog.Started());
    CPreferences preferences(nullptr);
    EXPECT_EQ(preferences.GetParamUnit("SLOPE_STEEP"), "U_PERCENT_SLOPE");
    // A unit that is not known is refused before anything changes: the catalog's unit still
    // answers and the template is not marked as modified.
    EXPECT_FALSE(preferences.SetParamUnit("SLOPE_STEEP", "U_NOT_A_UNIT"));
    EXPECT_EQ(preferences.GetParamUnit("SLOPE_STEEP"), "U_PERCENT_SLOPE");
    EXPECT_FALSE(preferences.modified);
    EXPECT_TRUE(preferences.SetParamUnit("SLOPE_STEEP", "U_DEGREES"));
    // The return value tells whether something changed, so setting the same unit a second time
    // gives false although the unit is valid.
    EXPECT_FALSE(preferences.SetParamUnit("SLOPE_STEEP", "U_DEGREES"));
    // A name with a path finds the preference of its last part, so the unit set for SLOPE_STEEP
    // also holds where it is reached through a pointer.
    EXPECT_EQ(preferences.GetParamUnit("#RD:X_PTR:SLOPE_STEEP"), "U_DEGREES");
    EXPECT_TRUE(preferences.modified);

    // Digits are limited to 15 on the positive side and -15 on the negative side: 99 is stored as
    // 15 and -40 as -15. Zero is not kept either and becomes 1, while 4 is inside the range and
    // passes unchanged.
    struct Digits {
        int asked, stored;
    } digits[] = {{0, 1}, {99, 15}, {-40, -15}, {4, 4}};
    for (const Digits& d : digits) {
        preferences.SetParamDigits("SLOPE_STEEP", d.asked);
        EXPECT_EQ(preferences.GetParamDigits("SLOPE_STEEP"), d.stored) << d.asked;
    }

    // Here the unit comes from a document instead of SetParamUnit, so reading has to compare it
    // with the catalog itself.
    CPreferences read(nullptr);
    ASSERT_TRUE(Loaded(read, Document("<ParamPrefs><Parameter><Name>SOIL_MASS</Name><Unit>U_METER</Unit></Parameter>"
                                      "<Parameter><Name>FREE</Name><Unit>U_METER</Unit></Parameter></ParamPrefs>")));
    EXPECT_NE(read.GetParamPref("SOIL_MASS")->unit, "U_METER") << "a length unit on a slope is replaced";
    EXPECT_EQ(read.GetParamPref("FREE")->unit, "U_METER") << "a parameter the catalog lacks keeps it";
}

TEST(Preferences, DefaultFilesAndFoldersRoundTrip) {
    // The types are registered by hand because this test starts no catalog. Only SOIL has the file
    // flag, and that flag decides which Default entries are kept.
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
    // The saved text is searched and not compared with the input as a whole, since the Default
    // entries dropped while reading are not written again.
    std::string saved = Saved(preferences);
    EXPECT_NE(saved.find("<Folder>" + folder + "</Folder>"), std::string::npos) << saved;
    EXPECT_NE(saved.find("<Default>\"SOIL\" \"soils\\sandy &amp; loam\"</Default>"), std::string::npos) << saved;

    // From the first save on the text must be stable: reading it and saving once more gives the
    // same bytes.
    CPreferences again(nullptr);
    ASSERT_TRUE(Loaded(again, saved));
    EXPECT_EQ(Saved(again), saved);
    // The type table is shared by the whole program, so the two types are removed before another
    // test sees them.
    ObjTypes().Clear();
}

// NUM_LAYERS is the dimension of THICK and CLAY, which lets the template below show both as
// columns of one table.
const char* const kLayoutCatalog = R"(
  <Obj Name="SLOPE">
    <Flt Name="NUM_LAYERS"/>
    <Flt Name="THICK" d0="NUM_LAYERS"/>
    <Flt Name="CLAY" d0="NUM_LAYERS"/>
    <Flt Name="WIDTH"/>
    <Flt Name="LENGTH"/>
  </Obj>
  <Obj Name="SOIL"><Flt Name="SOIL_DEPTH"/></Obj>)";

/// The test's built-in layout: one folder with the type's name as key and one cell.
int g_builds = 0;
// Asking for a folder that does not exist creates it, so each call adds one folder to a new object
// preference. The counter lets a test tell a second build from a second lookup.
void BuildOneFolder(std::string typeName, CObjectPref* pref) {
    ++g_builds;
    pref->GetFolder("BUILT_" + typeName)->SetArea("WIDTH", 0, 0, 1, 1);
}

/// Installs the test builder while it lives.
struct InstalledBuilder {
    // Installing returns the builder that was there before, and the destructor puts it back, so a
    // test that ends early does not leave its builder to the following ones. The counter starts at
    // zero for each installation.
    InstalledBuilder() : previous(SetDefaultLayoutBuilder(&BuildOneFolder)) { g_builds = 0; }
    ~InstalledBuilder() { SetDefaultLayoutBuilder(previous); }
    DefaultLayoutBuilder previous;
};

/// xmllint accepts the document; skipped without the tool.
void ExpectWellFormed(const std::string& document, const char* name) {
    // Without the tool the check passes silently, so the calling test still runs its other
    // comparisons.
    if (!testenv::HaveTool("xmllint")) return;
    const std::string path = testenv::WriteFile(std::string("templates/") + name + ".xml", document);
    // Error output is joined to the normal output so that the failure message below can show what
    // xmllint complained about.
    const testenv::CommandResult lint = testenv::Run("xmllint --noout '" + path + "' 2>&1");
    EXPECT_EQ(lint.exitCode, 0) << name << ": " << lint.output;
}

TEST(PreferencesLayouts, ANewObjectPreferenceGetsItsBuiltInLayoutOnce) {
    testenv::CatalogCore catalog(kLayoutCatalog);
    ASSERT_TRUE(catalog.Started());
    {
        // The inner block limits the state without a builder to this one check; the counting
        // builder is installed only after it has ended.
        testenv::NoLayoutBuilder none;
        CPreferences bare(nullptr);
        EXPECT_TRUE(bare.GetObjectPref("SLOPE")->folders.empty()) << "no builder, no folders";
    }
    InstalledBuilder builder;
    CPreferences preferences(nullptr);
    // The first request for a type creates its object preference and runs the builder on it. The
    // second request below must return the same pointer and leave the counter at 1.
    CObjectPref* slope = preferences.GetObjectPref("SLOPE");
    EXPECT_EQ(g_builds, 1);
    ASSERT_EQ(slope->folders.size(), 1u);
    EXPECT_EQ(slope->folders[0]->name, "BUILT_SLOPE");
    EXPECT_FALSE(slope->modified) << "the new object preference's own mark is cleared";
    EXPECT_TRUE(preferences.modified) << "the template's mark stays as the build left it";
    EXPECT_EQ(preferences.GetObjectPref("SLOPE"), slope);
    EXPECT_EQ(g_builds, 1) << "built once";

    // Unlike the template above, the built-in one ends up unmodified as a whole, although the same
    // builder filled its objects.
    catalog.core.SetDefaultTemplate();
    CPreferences* built = catalog.core.CurrentTemplate();
    ASSERT_NE(built, nullptr);
    EXPECT_FALSE(built->modified);
    EXPECT_EQ(built->fileName, "*default*");
    ASSERT_EQ(built->ObjectPrefs().count("SOIL"), 1u);
    const CObjectPref* soil = built->ObjectPrefs().at("SOIL").get();
    EXPECT_FALSE(soil->modified);
    ASSERT_EQ(soil->folders.size(), 1u);
    EXPECT_EQ(soil->folders[0]->name, "BUILT_SOIL");
}

TEST(PreferencesLayouts, TheBuiltInTemplateOfASmallCatalogSavedAtOnce) {
    // Declared ahead of the catalog, so no builder is in place while the catalog starts either.
    testenv::NoLayoutBuilder none;
    testenv::CatalogCore catalog(kLayoutCatalog);
    ASSERT_TRUE(catalog.Started());
    catalog.core.SetDefaultTemplate();
    // The map serves only to sort the names, because the document lists its objects by name while
    // the type table has an order of its own.
    std::map<std::string, int> types;
    for (int i = 0; i < ObjTypes().GetSize(); ++i) types[ObjTypes()[i]->GetName()] = 1;
    std::string expected = "<Preferences><Science>20000517</Science><FontSize>8</FontSize><ParamPrefs></ParamPrefs>";
    for (const auto& [name, one] : types) expected += "\r\n<Object><Name>" + name + "</Name></Object>\r\n";
    expected += "<StartupObj></StartupObj><StartupType>None</StartupType><StartupFile>New</StartupFile></Preferences>";
    // Guards the comparison against passing on an empty type table, where the expected text would
    // hold no Object at all.
    ASSERT_GE(types.count("SLOPE") + types.count("SOIL"), 2u);
    const std::string saved = Saved(*catalog.core.CurrentTemplate());
    EXPECT_EQ(saved, expected);
    ExpectWellFormed(saved, "builtin");
}

// The text is compared byte for byte with what Save writes, so a change must follow the writer's
// order. Objects, parameter preferences, elements and visuals stand by key: "#RD:" before "1"
// before "WIDTH". The table's Parameter list keeps its column order instead, THICK before CLAY.
// Element 1 places the table named 1, and the empty folder TAB_2 must survive as well.
const char* const kTemplateFixture =
    "<Preferences><Science>20231213</Science><FontSize>10</FontSize><HighlightTab>T</HighlightTab><ParamPrefs>"
    "\r\n<Parameter><Name>LENGTH</Name><Digits>4</Digits></Parameter>"
    "\r\n<Parameter><Name>NUM_LAYERS</Name><Integer>1</Integer></Parameter></ParamPrefs>"
    "\r\n<Object><Name>PROFILE_FILE</Name></Object>\r\n"
    "\r\n<Object><Name>SLOPE</Name><Folder><Name>GENERAL</Name>"
    "\r\n<Element><Name>#RD:SOIL_PTR:SOIL_DEPTH</Name><Location>R1 C0 H1 W2</Location></Element>"
    "\r\n<Element><Name>1</Name><Location>R2 C0 H7 W3</Location></Element>"
    "\r\n<Element><Name>WIDTH</Name><Location>R0 C0 H1 W4</Location></Element>"
    "\r\n<Visual><Name>#RD:SOIL_PTR:SOIL_DEPTH</Name><ColsRes>2</ColsRes><HeaderSize>1</HeaderSize><CtrlType>2</CtrlType>"
    "<Flags>0</Flags></Visual>"
    "\r\n<Visual><Name>WIDTH</Name><ColsRes>4</ColsRes><HeaderSize>3</HeaderSize><CtrlType>128</CtrlType>"
    "<Flags>64</Flags></Visual>"
    "\r\n<Table><Name>1</Name><Parameter>THICK</Parameter><Parameter>CLAY</Parameter><Dims>NUM_LAYERS</Dims>"
    "<Visual><Name>CLAY</Name><RowsRes>6</RowsRes><ViewRows>5</ViewRows><HeaderSize>1</HeaderSize>"
    "<CtrlType>16</CtrlType><Flags>0</Flags></Visual>"
    "<Visual><Name>NUM_LAYERS</Name><RowsRes>6</RowsRes><ViewRows>5</ViewRows><HeaderSize>1</HeaderSize>"
    "<CtrlType>16</CtrlType><Flags>66</Flags></Visual>"
    "<Visual><Name>THICK</Name><RowsRes>6</RowsRes><ViewRows>5</ViewRows><HeaderSize>1</HeaderSize>"
    "<CtrlType>16</CtrlType><Flags>0</Flags></Visual>"
    "<DataRows>5</DataRows><DataCols>1</DataCols><ColsRes>3</ColsRes><RowsRes>7</RowsRes><HeaderSize>1</HeaderSize>"
    "<Flags>8</Flags><Title>a&lt;/b &amp; c&gt;d</Title></Table></Folder>\r\n"
    "<Folder><Name>TAB_2</Name></Folder>\r\n</Object>\r\n"
    "<Defaults><Default>\"PROFILE_FILE\" \"profiles\\one &amp; two\"</Default>\r\n</Defaults>\r\n"
    "<StartupObj>SLOPE</StartupObj><StartupType>Type</StartupType><StartupFile>Last</StartupFile></Preferences>";

TEST(PreferencesLayouts, AFullTemplateLoadsSavesByteForByteAndReloadsEqual) {
    testenv::CatalogCore catalog(kLayoutCatalog);
    ASSERT_TRUE(catalog.Started());
    CPreferences preferences(nullptr);
    ASSERT_TRUE(Loaded(preferences, kTemplateFixture));
    // Filling the template from a document does not count as a change by the user.
    EXPECT_FALSE(preferences.modified);
    const CFolder& general = *preferences.GetObjectPref("SLOPE")->folders.at(0);
    ASSERT_NE(general.FindTablePref("1"), nullptr);
    EXPECT_EQ(general.FindTablePref("1")->Title, "a</b & c>d") << "the title holds markup characters";
    EXPECT_EQ(preferences.defaultFiles["PROFILE_FILE"], "profiles\\one & two");
    const std::string saved = Saved(preferences);
    EXPECT_EQ(saved, kTemplateFixture);
    // Equal text alone would not show that the parameter-use table is rebuilt alike, so both are
    // compared for the reloaded template.
    CPreferences again(nullptr);
    ASSERT_TRUE(Loaded(again, saved));
    EXPECT_EQ(Saved(again), saved);
    EXPECT_EQ(again.ParamUse(), preferences.ParamUse());
    ExpectWellFormed(saved, "full");

    // python's xml.etree counts what the model holds.
    if (!testenv::HaveTool("python3")) GTEST_SKIP() << "python3 is not installed";
    const std::string path = testenv::WriteFile("templates/counted.xml", saved);
    // Each path counts only direct children, so visuals inside a table are not mixed with those of
    // the folder. The fixture gives 2 objects, 2 folders, 2 folder visuals and 3 table visuals,
    // followed by the title as an independent parser decodes it.
    const testenv::CommandResult counted = testenv::Run(
        "python3 -c \"import sys, xml.etree.ElementTree as E\n"
        "root = E.parse(sys.argv[1]).getroot()\n"
        "print(len(root.findall('Object')), len(root.findall('Object/Folder')), "
        "len(root.findall('Object/Folder/Visual')), len(root.findall('Object/Folder/Table/Visual')), "
        "root.find('Object/Folder/Table/Title').text)\" '" +
        path + "' 2>&1");
    // The same counts are taken from the loaded model, so they follow the fixture when it changes.
    size_t objects = preferences.ObjectPrefs().size(), folders = 0, visuals = 0, tableVisuals = 0;
    for (const auto& [type, pref] : preferences.ObjectPrefs())
        for (const auto& folder : pref->folders) {
            ++folders;
            visuals += folder->Visuals().size();
            for (const auto& [key, table] : folder->Tables()) tableVisuals += table->Prefs().size();
        }
    EXPECT_EQ(counted.output, std::to_string(objects) + " " + std::to_string(folders) + " " + std::to_string(visuals) +
                                  " " + std::to_string(tableVisuals) + " a</b & c>d\n");
}

TEST(PreferencesLayouts, TheParameterUseTable) {
    testenv::CatalogCore catalog(kLayoutCatalog);
    ASSERT_TRUE(catalog.Started());
    CPreferences preferences(nullptr);
    ASSERT_TRUE(Loaded(preferences, kTemplateFixture));
    // LENGTH stands only among the parameter preferences, so it is named but not shown. NUM_LAYERS
    // is the table's dimension and no column, which puts it in the table without being shown.
    // SOIL_DEPTH is reached through SOIL_PTR and counts as remote under its last name, while the
    // pointer on the way is not counted at all.
    struct Case {
        const char* name;
        unsigned bits;
    } cases[] = {
        {"LENGTH", PU_NAMED},
        {"NUM_LAYERS", PU_NAMED | PU_IN_TABLE},
        {"THICK", PU_NAMED | PU_SHOWN | PU_IN_TABLE},
        {"CLAY", PU_NAMED | PU_SHOWN | PU_IN_TABLE},
        {"WIDTH", PU_NAMED | PU_SHOWN},
        {"SOIL_DEPTH", PU_NAMED | PU_SHOWN | PU_REMOTE},
        {"SOIL_PTR", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(preferences.GetParamUse(c.name), c.bits) << c.name;
    // This points into the live template, so the removal below has to reach the use table that the
    // loop above has already queried.
    CTablePref* table = preferences.GetObjectPref("SLOPE")->folders[0]->FindTablePref("1");
    // CLAY appears nowhere but in this table, as a column and as a visual. A result of 0 therefore
    // means that neither of them counts any longer.
    table->RemoveParam("CLAY");
    EXPECT_EQ(preferences.GetParamUse("CLAY"), 0u) << "removing a parameter collects the names again";
}

TEST(PreferencesLayouts, MarkupInTextsAndOlderDocuments) {
    CPreferences preferences(nullptr);
    CFolder* folder = preferences.GetObjectPref("SLOPE")->GetFolder("GENERAL");
    // The table preference is handed over to the folder, and the returned pointer is used only
    // while the template lives.
    CTablePref* table = folder->AddTablePref("1", std::make_unique<CTablePref>(*folder));
    table->SetPref("THICK", std::make_unique<CVisualPref>(folder));
    table->Title = "a</b & c>d";
    // No catalog lists THICK, so the table reads as BAD; its title is what this test reads.
    const std::string saved = Saved(preferences);
    EXPECT_NE(saved.find("<Title>a&lt;/b &amp; c&gt;d</Title>"), std::string::npos) << saved;
    ExpectWellFormed(saved, "markup");

    // A bare ampersand is accepted and reads like the escaped one. Escapes are decoded once:
    // "&amp;lt;" becomes "&lt;" and is not decoded further to "<". The entity for a quotation mark
    // is left as written.
    struct Case {
        const char* written;
        const char* read;
    } cases[] = {
        {"<StartupObj>A & B</StartupObj>", "A & B"},
        {"<StartupObj>A &amp; B</StartupObj>", "A & B"},
        {"<StartupObj>&amp;lt;</StartupObj>", "&lt;"},
        {"<StartupObj>x&quot;y</StartupObj>", "x&quot;y"},
    };
    for (const Case& c : cases) {
        CPreferences read(nullptr);
        ASSERT_TRUE(Loaded(read, Document(c.written))) << c.written;
        EXPECT_EQ(read.startupObj, c.read) << c.written;
    }
}

TEST(PreferencesLayouts, DocumentsThatFailKeepTheCurrentTemplate) {
    testenv::CatalogCore catalog(kLayoutCatalog);
    ASSERT_TRUE(catalog.Started());
    CPreferences unclosed(nullptr);
    EXPECT_FALSE(Loaded(unclosed, Document("<Object><Name>SLOPE</Name><Folder><Name>A</Name></Object>")))
        << "an Object whose Folder lacks its end tag";

    // Only SLOPE gets an object preference here, so the default file of PROFILE_FILE stays in
    // memory but Save leaves it out.
    CPreferences written(nullptr);
    written.GetObjectPref("SLOPE");
    written.defaultFiles["PROFILE_FILE"] = "profiles\\one";
    EXPECT_EQ(Saved(written).find("<Default>"), std::string::npos) << "a Default of a type without object preference";

    // The pointer is kept to show later that the failed load did not even swap in another template
    // object.
    CPreferences* current = catalog.core.CurrentTemplate();
    ASSERT_NE(current, nullptr);
    // FontSize 10 stands before the broken Object, so it is read before the failure. If a
    // half-read template were taken over, the font size would be 10 and not 8.
    testenv::WriteFile("templates/unclosed.xml",
                       Document("<FontSize>10</FontSize><Object><Name>SLOPE</Name><Folder><Name>A</Name></Object>"));
    // Must exist before the load, since the message is raised during it.
    testenv::MessageCapture messages;
    catalog.core.LoadTemplate((testenv::Root() + "/templates/unclosed.xml").c_str());
    EXPECT_EQ(catalog.core.CurrentTemplate(), current);
    EXPECT_EQ(catalog.core.CurrentTemplate()->fontSize, 8);
    const std::vector<std::string> keys = testenv::MessageCapture::Keys();
    // A document broken in its structure is reported with the same message key as an obsolete one.
    EXPECT_NE(std::find(keys.begin(), keys.end(), "ERR_TEMPLATE_OBSOLETE"), keys.end());
}

}  // namespace
