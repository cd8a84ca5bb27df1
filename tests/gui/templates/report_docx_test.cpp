// The Word report writer on templates that python-docx and LibreOffice made: keys split over
// runs, tables grown from a key's cell, the report's properties and settings by the template's
// switches, text as UTF-8, the report saved to "Export", and packages from outside refused.
#include <gtest/gtest.h>

#include <cstring>

#include "framework/api/orvix.h"
#include "framework/catalog/attr.h"
#include "framework/util/disk_file.h"
#include "framework/util/signed_file.h"
#include "gui/templates/ooxml_package.h"
#include "gui/templates/report_docx.h"
#include "gui/templates/report_job.h"
#include "tests/gui/templates/report_fixture.h"

namespace {

using reporttest::DialogAnswer;
using reporttest::ReportCore;

/// The text of a node and its descendants (w:t texts, "\n" for w:br, "\t" for w:tab).
std::string TextOf(const CXmlNode& node) {
    std::string text;
    for (const CXmlNode* c = node.FirstChild(); c; c = c->NextSibling()) {
        if (c->Type() == XML_TEXT_NODE && node.Name() == "w:t") text += c->Data();
        if (c->Type() != XML_ELEMENT_NODE) continue;
        if (c->Name() == "w:br" && !c->GetAttribute("w:type")) text += "\n";
        if (c->Name() == "w:tab" && node.Name() == "w:r") text += "\t";
        text += TextOf(*c);
    }
    return text;
}

/// Every element of a name below a node, in document order.
void ElementsNamed(const CXmlNode& node, const std::string& name, std::vector<const CXmlNode*>& found) {
    for (const CXmlNode* c = node.FirstChild(); c; c = c->NextSibling()) {
        if (c->Type() != XML_ELEMENT_NODE) continue;
        if (c->Name() == name) found.push_back(c);
        ElementsNamed(*c, name, found);
    }
}
std::vector<const CXmlNode*> ElementsNamed(const CXmlNode& node, const std::string& name) {
    std::vector<const CXmlNode*> found;
    ElementsNamed(node, name, found);
    return found;
}

/// A table's rows as cell texts.
std::vector<std::vector<std::string>> Rows(const CXmlNode& table) {
    std::vector<std::vector<std::string>> rows;
    for (const CXmlNode* tr : ElementsNamed(table, "w:tr")) {
        rows.emplace_back();
        for (const CXmlNode* tc : ElementsNamed(*tr, "w:tc")) rows.back().push_back(TextOf(*tc));
    }
    return rows;
}

class ReportDocx : public ReportCore {
protected:
    ReportDocx() {
        catalog.core.Titles().Session().Store("STR_LINES", "one\ttwo");
        openRequests().clear();
        fixtureNotify() = catalog.core.NotifyCallback();
        catalog.core.SetNotifyCallback(NotifyWithOpen);
    }
    /// A fixture template copied into "Printing".
    std::string Fixture(const std::string& name, const std::string& as = "") {
        return Template(as.empty() ? name : as, testenv::ReadFile(testenv::SourceDir() + "/tests/fixtures/report/" + name));
    }
    /// Writes and saves a report of the profile; the saved package (empty when a step failed).
    COoxmlPackage Report(const std::string& templ, CReportToWord& writer) {
        if (!profile) profile = Profile();
        COoxmlPackage package;
        if (!writer.Init() || !writer.Open(profile, templ) || !writer.Write() || !writer.Save("")) return package;
        std::string bytes, error;
        EXPECT_TRUE(DiskFileReadNative(writer.OutputPath(), bytes)) << writer.OutputPath();
        EXPECT_TRUE(package.Read(bytes, error)) << error;
        writer.Close();
        return package;
    }
    COoxmlPackage Report(const std::string& templ) {
        CReportToWord writer;
        return Report(templ, writer);
    }
    static std::unique_ptr<CXmlDocument> Part(const COoxmlPackage& package, const char* name) {
        std::string error;
        std::unique_ptr<CXmlDocument> part = package.ParsePart(name, error);
        EXPECT_NE(part, nullptr) << error;
        return part;
    }
    static std::vector<std::string> PropertyNames(const COoxmlPackage& package) {
        std::vector<OoxmlCustomProperty> properties;
        std::string error;
        EXPECT_TRUE(OoxmlReadCustomProperties(package, properties, error)) << error;
        std::vector<std::string> names;
        for (const OoxmlCustomProperty& p : properties) names.push_back(p.name);
        return names;
    }
    static std::string Property(const COoxmlPackage& package, const std::string& name) {
        std::vector<OoxmlCustomProperty> properties;
        std::string error;
        OoxmlReadCustomProperties(package, properties, error);
        for (const OoxmlCustomProperty& p : properties)
            if (p.name == name) return p.type + ":" + p.value;
        return "<none>";
    }
    std::string ExportListing() {
        return testenv::Run("ls -A '" + std::string(catalog.core.GetPath("Export")) + "' 2>/dev/null; true").output;
    }
    static std::vector<std::string>& openRequests() {
        static std::vector<std::string> paths;
        return paths;
    }
    static OrvixNotifyFn& fixtureNotify() {
        static OrvixNotifyFn notify = nullptr;
        return notify;
    }
    static int NotifyWithOpen(int code, void* data) {
        if (code == NOTIFY_OPEN_DOCUMENT) {
            openRequests().push_back(static_cast<NotifyOpenDocument*>(data)->path);
            return 1;
        }
        return fixtureNotify()(code, data);
    }
    CSubObj* profile = nullptr;
};

TEST_F(ReportDocx, TheTemplateSwitchesChooseTheMarks) {
    const std::vector<std::string> textProperties = {"E2-Version", "E2-Science", "E2-Access", "E2-AppDate",
                                                     "E2-CurDate", "E2-Templ-Name"};
    struct Case {
        const char* templ;
        std::vector<std::string> properties;  ///< after the template's own and the six text ones
        bool depsTable, depsData, protection;
    } cases[] = {
        {"plain.pro.dotx", {"E2-Templ-HMAC"}, false, false, false},
        {"fullprot.pro.dotx", {"E2-DepsDataZip-HMAC", "E2-Templ-HMAC"}, true, true, true},
        {"ownversion.pro.dotx", {"E2-Templ-HMAC"}, true, false, false},
    };
    for (const Case& c : cases) {
        profile = nullptr;
        const std::string templ = Fixture(c.templ);
        const COoxmlPackage report = Report(templ);
        ASSERT_TRUE(report.Entry(ooxml::kDocumentPart)) << c.templ;
        std::vector<std::string> expected;
        std::vector<OoxmlCustomProperty> own;
        COoxmlPackage source;
        std::string error;
        ASSERT_TRUE(source.Read(testenv::ReadFile(templ), error));
        ASSERT_TRUE(OoxmlReadCustomProperties(source, own, error));
        for (const OoxmlCustomProperty& p : own) expected.push_back(p.name);
        for (const std::string& name : textProperties)
            if (name != "E2-Version" || std::string(c.templ) != "ownversion.pro.dotx") expected.push_back(name);
        expected.insert(expected.end(), c.properties.begin(), c.properties.end());
        EXPECT_EQ(PropertyNames(report), expected) << c.templ;
        EXPECT_EQ(Property(report, "E2-Templ-Name"), "lpwstr:" + templ) << c.templ;
        EXPECT_EQ(Property(report, "E2-Templ-HMAC"), "lpwstr:" + HmacBufferHex(testenv::ReadFile(templ).data(),
                                                                               static_cast<int>(testenv::ReadFile(templ).size())));

        const auto document = Part(report, ooxml::kDocumentPart);
        const auto tables = ElementsNamed(*document, "w:tbl");
        const bool hasDeps = !tables.empty() && !Rows(*tables.back()).empty() &&
                             Rows(*tables.back())[0] == std::vector<std::string>{"Date", "Group", "Owner", "Size", "Name"};
        EXPECT_EQ(hasDeps, c.depsTable) << c.templ;
        // The profile is not stored and refers to no stored object: the heading row alone.
        if (hasDeps) {
            EXPECT_EQ(Rows(*tables.back()).size(), 1u) << c.templ;
        }
        const auto settings = Part(report, ooxml::kSettingsPart);
        const auto vars = ElementsNamed(*settings, "w:docVar");
        EXPECT_EQ(!vars.empty() && *vars[0]->GetAttribute("w:name") == "E2-DepsDataZip", c.depsData) << c.templ;
        const auto protection = ElementsNamed(*settings, "w:documentProtection");
        ASSERT_EQ(protection.size(), c.protection ? 1u : 0u) << c.templ;
        if (c.protection) {
            EXPECT_EQ(*protection[0]->GetAttribute("w:edit"), "forms");
            EXPECT_EQ(*protection[0]->GetAttribute("w:enforcement"), "1");
            EXPECT_EQ(*protection[0]->GetAttribute("w:spinCount"), "100000");
        }
    }
    EXPECT_EQ(Property(Report(Fixture("ownversion.pro.dotx", "again.pro.dotx")), "E2-Version"), "lpwstr:template's own");
    EXPECT_EQ(testenv::Run("ls '" + DiskFileUserTempFolder() + "' | grep -c '^fileset'; true").output, "0\n")
        << "the dependents data's fileset is removed";
}

TEST_F(ReportDocx, ATemplateWithoutCustomPropertiesGetsThePart) {
    std::vector<ZipMemoryEntry> entries;
    std::string error;
    ASSERT_TRUE(ZipReadMemory(testenv::ReadFile(testenv::SourceDir() + "/tests/fixtures/report/plain.pro.dotx"), OoxmlLimits(),
                              entries, error));
    std::vector<ZipMemoryEntry> kept;
    auto cut = [](std::string& text, const std::string& from, const std::string& to) {
        const size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.erase(at, text.find(to, at) + to.size() - at);
    };
    for (ZipMemoryEntry& e : entries) {
        if (e.name == ooxml::kCustomPart) continue;
        if (e.name == ooxml::kContentTypesPart) cut(e.bytes, "<Override PartName=\"/docProps/custom.xml\"", "/>");
        if (e.name == ooxml::kPackageRelsPart) cut(e.bytes, "<Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/custom-properties\"", "/>");
        kept.push_back(e);
    }
    std::string bytes;
    ASSERT_TRUE(ZipWriteMemory(kept, bytes, error)) << error;
    const COoxmlPackage report = Report(Template("bare.pro.dotx", bytes));
    EXPECT_EQ(PropertyNames(report), (std::vector<std::string>{"E2-Version", "E2-Science", "E2-Access", "E2-AppDate",
                                                                "E2-CurDate", "E2-Templ-Name", "E2-Templ-HMAC"}));
    EXPECT_EQ(report.ContentType(ooxml::kCustomPart), ooxml::kCustomType);
    EXPECT_EQ(testenv::CountOf(*report.Entry(ooxml::kPackageRelsPart), "relationships/custom-properties\" Target=\"docProps/custom.xml\""), 1u)
        << *report.Entry(ooxml::kPackageRelsPart);
}

TEST_F(ReportDocx, KeysAcrossRunsAndTables) {
    const COoxmlPackage report = Report(Fixture("plain.pro.dotx"));
    EXPECT_EQ(report.ContentType(ooxml::kDocumentPart), ooxml::kDocumentMainType);
    const auto document = Part(report, ooxml::kDocumentPart);
    std::vector<std::string> paragraphs;
    for (const CXmlNode* body = OoxmlChild(*document->DocumentElement(), "body"), *c = body->FirstChild(); c;
         c = c->NextSibling())
        if (c->Name() == "w:p") paragraphs.push_back(TextOf(*c));
    EXPECT_EQ(paragraphs, (std::vector<std::string>{"", "Report of profiles\\North field on file", "Caf\xC3\xA9 name: plain",
                                                    "Lines: one\ttwo|", "Outside: ##Table:RPT_A##",
                                                    "End of report"}));
    // The name went into the key's first run, which is not bold; the bold middle run kept no text.
    for (const CXmlNode* run : ElementsNamed(*OoxmlChild(*document->DocumentElement(), "body"), "w:r")) {
        if (run->Parent()->Parent()->Name() != "w:body") continue;
        const std::string text = TextOf(*run);
        const CXmlNode* rPr = OoxmlChild(*run, "rPr");
        const bool bold = rPr && OoxmlChild(*rPr, "b");
        if (text.find("North field") != std::string::npos) EXPECT_FALSE(bold) << text;
        if (bold && !text.empty()) ADD_FAILURE() << "the bold run keeps " << text;
    }
    // LibreOffice joined the template's two tables: the values go in below the key's row,
    // above the row of the other table key.
    const auto tables = ElementsNamed(*document, "w:tbl");
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(Rows(*tables[0]), (std::vector<std::vector<std::string>>{{"Values", "A title, %", "B title", "RPT_SOIL_PTR Owner"},
                                                                        {"", "1.0", "2.0", "(N/A)"},
                                                                        {"", "1.0", "2.0", "(N/A)"},
                                                                        {"", "1.0", "2.0", "(N/A)"},
                                                                        {"Missing", "--"}}))
        << "a first column that cannot be had leaves -- and no table";
    EXPECT_EQ(ElementsNamed(*tables[0], "w:gridCol").size(), 4u) << "the key's column became three";
    const auto rows = ElementsNamed(*tables[0], "w:tr");
    const auto missingCells = ElementsNamed(*rows.back(), "w:tc");
    EXPECT_EQ(*OoxmlChild(*OoxmlChild(*missingCells.back(), "tcPr"), "gridSpan")->GetAttribute("w:val"), "3");
    for (const CXmlNode* run : ElementsNamed(*rows[0], "w:r"))
        if (!TextOf(*run).empty() && TextOf(*run) != "Values") EXPECT_TRUE(OoxmlChild(*OoxmlChild(*run, "rPr"), "b")) << TextOf(*run);
    for (const CXmlNode* run : ElementsNamed(*rows[1], "w:r"))
        EXPECT_FALSE(OoxmlChild(*run, "rPr") && OoxmlChild(*OoxmlChild(*run, "rPr"), "b")) << TextOf(*run);
    bool outsideTold = false, emptyTold = false;
    for (const auto& a : asked) {
        outsideTold |= a.key.find("does not stand in a cell") != std::string::npos && a.arg1 == "##Table:RPT_A##";
        emptyTold |= a.key.find("names no columns") != std::string::npos;
    }
    EXPECT_TRUE(outsideTold);
    EXPECT_FALSE(emptyTold);
}

TEST_F(ReportDocx, TablesWithoutColumnsOrOutsideCellsStayAsTheyAre) {
    // A package of our own making: a table cell that holds "##Table:##".
    COoxmlPackage package;
    std::string error;
    ASSERT_TRUE(package.Read(testenv::ReadFile(testenv::SourceDir() + "/tests/fixtures/report/plain.pro.dotx"), error));
    std::string document = *package.Entry(ooxml::kDocumentPart);
    const size_t at = document.find("##Table:RPT_A:ALL,RPT_B,RPT_SOIL_PTR:OWNER##");
    ASSERT_NE(at, std::string::npos);
    document.replace(at, std::strlen("##Table:RPT_A:ALL,RPT_B,RPT_SOIL_PTR:OWNER##"), "## Table: ##");
    package.SetEntry(ooxml::kDocumentPart, document);
    std::string bytes;
    ASSERT_TRUE(package.Write(bytes, error));
    const COoxmlPackage report = Report(Template("nocolumns.pro.dotx", bytes));
    const auto reportDocument = Part(report, ooxml::kDocumentPart);
    const auto tables = ElementsNamed(*reportDocument, "w:tbl");
    ASSERT_FALSE(tables.empty());
    EXPECT_EQ(Rows(*tables[0]), (std::vector<std::vector<std::string>>{{"Values", "## Table: ##"}, {"Missing", "--"}}));
    bool told = false;
    for (const auto& a : asked) told |= a.key.find("names no columns") != std::string::npos && a.arg1 == "## Table: ##";
    EXPECT_TRUE(told);
}

TEST_F(ReportDocx, TextsBecomeUtf8) {
    profile = Profile("profiles\\Pr\xC3\xA9 haut");
    // A Windows-1252 value of an older database.
    testenv::CatalogCore::Attr(profile, "RPT_NAME")->StoreStr("caf\xE9 \x80\nnext", 0);
    const COoxmlPackage report = Report(Fixture("plain.pro.dotx"));
    const std::string document = *report.Entry(ooxml::kDocumentPart);
    EXPECT_EQ(document.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"", 0), 0u);
    EXPECT_NE(document.find(">Report of profiles\\Pr\xC3\xA9 haut<"), std::string::npos);
    EXPECT_NE(document.find(">Caf\xC3\xA9 name: </w:t><w:t xml:space=\"preserve\">caf\xC3\xA9 \xE2\x82\xAC</w:t><w:br/>"
                            "<w:t xml:space=\"preserve\">next</w:t></w:r>"), std::string::npos);
    EXPECT_EQ(document.find("&#x"), std::string::npos);
    EXPECT_EQ(TextAsUtf8("\x01" "a\tb\xC0\xAF"), "a\tb\xC3\x80\xC2\xAF") << "controls dropped, an over-long form is no UTF-8";
}

TEST_F(ReportDocx, SavedToExportAndShown) {
    CReportToWord writer;
    const COoxmlPackage report = Report(Fixture("plain.pro.dotx"), writer);
    ASSERT_TRUE(report.Entry(ooxml::kDocumentPart));
    const std::string expected = NativePath(std::string(catalog.core.GetPath("Export")) + "\\profiles&bs;North field.pro.docx");
    EXPECT_EQ(ExportListing(), "profiles&bs;North field.pro.docx\n");
    EXPECT_EQ(openRequests(), std::vector<std::string>{expected});
    EXPECT_EQ(writer.MakeKey("x").size(), 15u);
    EXPECT_TRUE(writer.IsAvailable(true) && writer.Exit());
}

TEST_F(ReportDocx, TheReportJobPicksTheWordWriterAndRefusesABinaryTemplate) {
    profile = Profile();
    const std::string templ = Fixture("plain.pro.dotx");
    dialogAnswers = {DialogAnswer{1, templ, 3}};
    CReportJob job;
    EXPECT_STREQ(job.WriterFor(templ)->KindName(), "Word");
    ASSERT_TRUE(job.SetObject(profile) && job.TemplateExists() && job.Run()) << testing::PrintToString(Keys());
    EXPECT_NE(dialogsAsked.at(0).filter.find("Word Report Templates (*.pro.dotx)|*.pro.dotx|"), std::string::npos);
    EXPECT_EQ(catalog.core.RegistryRead("LastReport\\SLOPE:Type"), "Word");
    EXPECT_EQ(ExportListing(), "profiles&bs;North field.pro.docx\n");

    testenv::Run("rm -rf '" + std::string(catalog.core.GetPath("Export")) + "'");
    asked.clear();
    const std::string binary = Template("old.pro.dot", "\xD0\xCF\x11\xE0 a binary template");
    CReportJob old;
    old.SetTemplatePath(binary);
    ASSERT_TRUE(old.SetObject(profile));
    EXPECT_FALSE(old.Run());
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].key, kWordBinaryTemplateMessage);
    EXPECT_NE(asked[0].key.find("soffice --headless --convert-to dotx %s"), std::string::npos);
    EXPECT_EQ(asked[0].arg1, binary);
    CReportToWord writer;
    asked.clear();
    EXPECT_FALSE(writer.Init() && writer.Open(profile, binary));
    EXPECT_EQ(asked.at(0).key, kWordBinaryTemplateMessage);
    EXPECT_EQ(ExportListing(), "");
}

TEST_F(ReportDocx, PackagesFromOutsideAreRefusedWithTheirReason) {
    COoxmlPackage good;
    std::string error;
    ASSERT_TRUE(good.Read(testenv::ReadFile(testenv::SourceDir() + "/tests/fixtures/report/plain.pro.dotx"), error));
    std::vector<ZipMemoryEntry> entries;
    for (const char* name : {ooxml::kContentTypesPart, ooxml::kPackageRelsPart, ooxml::kDocumentPart})
        entries.push_back({name, *good.Entry(name)});
    auto with = [&](std::vector<ZipMemoryEntry> extra, const char* drop = "") {
        std::vector<ZipMemoryEntry> all;
        for (const ZipMemoryEntry& e : entries)
            if (e.name != drop) all.push_back(e);
        all.insert(all.end(), extra.begin(), extra.end());
        std::string bytes, why;
        EXPECT_TRUE(ZipWriteMemory(all, bytes, why)) << why;
        return bytes;
    };
    std::string noOverride = *good.Entry(ooxml::kContentTypesPart);
    const size_t override = noOverride.find("<Override PartName=\"/word/document.xml\"");
    noOverride.erase(override, noOverride.find("/>", override) + 2 - override);
    noOverride.replace(noOverride.find("Extension=\"xml\""), 15, "Extension=\"xsl\"");
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"an entry name with ..", with({{"word/../../escape.xml", "x"}}), "leads outside the package"},
        {"an absolute entry name", with({{"/etc/escape.xml", "x"}}), "leads outside the package"},
        {"an entry that inflates beyond the bound", with({{"word/media/bomb.bin", std::string(65u << 20, '\0')}}),
         "beyond the bound of a package"},
        {"no content types", with({}, ooxml::kContentTypesPart), "has no content types"},
        {"no content type for the main part", with({{ooxml::kContentTypesPart, noOverride}}, ooxml::kContentTypesPart),
         "has no content type"},
        {"a DOCTYPE in the main part",
         with({{ooxml::kDocumentPart, "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY a \"aaaa\">]><w:document/>"}},
              ooxml::kDocumentPart),
         "holds a DOCTYPE"},
        {"not a zip archive", "PK\x03\x04 but nothing more", "is not a zip archive"},
    };
    profile = Profile();
    for (const Case& c : cases) {
        asked.clear();
        const std::string templ = Template("outside.pro.dotx", c.bytes);
        CReportToWord writer;
        ASSERT_TRUE(writer.Init());
        EXPECT_FALSE(writer.Open(profile, templ)) << c.name;
        EXPECT_FALSE(writer.IsOpen()) << c.name;
        ASSERT_EQ(asked.size(), 1u) << c.name;
        EXPECT_NE(asked[0].arg2.find(c.reason), std::string::npos) << c.name << ": " << asked[0].arg2;
        EXPECT_FALSE(writer.Write() || writer.Save("")) << c.name;
        EXPECT_EQ(ExportListing(), "") << c.name;
    }
}

TEST(ReportDocxDate, FormZeroHasLeadingZeros) {
    // 5 March 2024 at 9:05:07: 45356 days after 30 December 1899, and 32707 seconds.
    EXPECT_STREQ(DateTimeFormat(45356.0 + 32707.0 / 86400.0, 0), "2024-03-05 09:05:07");
}

}  // namespace
