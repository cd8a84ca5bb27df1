// Filesets: the document the writer produces (header, metadata, file elements, the empty
// files comment), a round trip through a database, and documents from outside that are
// refused: other versions, file names that leave the database's tables, unreadable XML.
#include "framework/api/orvix.h"
#include "framework/core/fileset.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/catalog/str_attr.h"
#include "framework/core/engine.h"
#include "framework/util/disk_file.h"
#include "framework/util/xml_doc.h"
#include "tests/framework/core/file_sys_core.h"

namespace {

using testenv::MessageCapture;

const char kParams[] = R"(
  <Obj Name="SOIL">
    <Str Name="SOIL_DESC"/>
  </Obj>
  <Obj Name="SLOPE">
    <Str Name="PROFILE_NOTE"/>
  </Obj>
)";

struct FilesetFixture : filesystest::FileSysCore {
    FilesetFixture() : FileSysCore(kParams) {}
    void SetUp() override {
        FileSysCore::SetUp();
        MessageCapture::asked.clear();
    }
    /// An open, never-stored file with one text parameter.
    CFileObj* OpenWithText(const char* type, const char* fullName, const char* param, const char* text) {
        CFileObj* file = files.NewFileObj(type, fullName, OBJC_FROM_LOAD);
        files.AddFile(file);
        auto* attr = static_cast<CStrAttr*>(file->GetAttr(param, GA_CREATE));
        attr->Texts().Add(text);
        attr->SetCustom(true);
        return file;
    }
    std::string Export(int flags, const char* attributes = "") {
        std::string path = testenv::Root() + "/export.xml";
        EXPECT_TRUE(ExportFileset(path.c_str(), flags, attributes));
        return testenv::ReadFile(path);
    }
    std::string WriteFileset(const std::string& body) {
        return testenv::WriteFile("in.fileset.xml", "<?xml version='1.0'?>\n" + body);
    }
    /// A fileset of version 1.0 whose files element holds the given file elements.
    std::string FilesetWithFiles(const std::string& fileElements) {
        return WriteFileset("<fileset version='1.0'><files source=''>" + fileElements + "</files></fileset>");
    }
};

constexpr int kFullExport = FILESET_METADATA | FILESET_FILE_METADATA | FILESET_OPEN_FILES | FILESET_OBJECT_XML;

TEST_F(FilesetFixture, AnExportWithNoFilesWritesTheEmptyFilesComment) {
    files.AttachStore(std::make_unique<CMemoryStore>(), "my & db");
    std::string text = Export(FILESET_OPEN_FILES);
    EXPECT_EQ(text,
              "<?xml version='1.0'?>\n\n<!-- Use an external DTD to validate this XML document. -->\n"
              "<!DOCTYPE fileset SYSTEM 'fileset.dtd' >\n\n"
              "<fileset version='1.0'>\n\t<files source='my &amp; db'>\n\t\t<!-- (no files) -->\n\t</files>\n"
              "</fileset>\n");
    EXPECT_EQ(Count(NOTIFY_BUSY_BEGIN), 1);
    EXPECT_EQ(Count(NOTIFY_BUSY_END), 1);
}

TEST_F(FilesetFixture, AnExportNamesItsSourceWithoutTheUserNameAndPassword) {
    files.AttachStore(std::make_unique<CMemoryStore>(), "http://alice:s3cret@host/db");
    std::string text = Export(FILESET_OPEN_FILES);
    EXPECT_NE(text.find("<files source='http://host/db'>"), std::string::npos) << text;
    EXPECT_EQ(text.find("s3cret"), std::string::npos);
    EXPECT_EQ(text.find("alice"), std::string::npos);
}

TEST_F(FilesetFixture, MetadataAndFileElementsInTheirOrder) {
    OpenWithText("SOIL", "soils\\b_clay 5%", "SOIL_DESC", "it's a & b <c>")->SetModified(1);
    CFileObj* temporary = OpenWithText("SLOPE", "profiles\\A hill", "PROFILE_NOTE", "x");
    temporary->SetTemporary(true);
    temporary->SetClone(true);
    std::string text = Export(kFullExport, "basefile=\"soils\\b_clay 5%\" purpose=\"dependents\" locked=\"1\" group=\"g1\"");

    // Fileset metadata: the ones the writer knows, then those of the caller with more than
    // one character.
    std::vector<std::string> names;
    for (size_t at = text.find("<meta name='"); at != std::string::npos; at = text.find("<meta name='", at + 1))
        names.push_back(text.substr(at + 12, text.find('\'', at + 12) - at - 12));
    std::vector<std::string> expected = {"date", "generator"};
    if (*UserGetActiveName()) expected.push_back("author");
    for (const char* name : {"hasdata", "basefile", "purpose", "group", "memory", "temporary", "internal", "memory",
                             "modified"})
        expected.push_back(name);
    EXPECT_EQ(names, expected);
    EXPECT_NE(text.find("\t\t<meta name='hasdata' content='true'/>\n"), std::string::npos);
    EXPECT_NE(text.find("<meta name='generator' content='Erovan2 " + core.ProgramVersion() + "'/>"),
              std::string::npos);
    // Files sorted by full name, case-sensitive: "profiles\A hill" before "soils\...".
    size_t profile = text.find("\t\t<file name='profiles\\A hill'>\n\t\t\t<metadata>\n");
    size_t soil = text.find("\t\t<file name='soils\\b_clay 5%'>");
    ASSERT_NE(profile, std::string::npos);
    ASSERT_NE(soil, std::string::npos);
    EXPECT_LT(profile, soil);
    // Object XML with the object entities written out and apostrophes kept for the reader.
    EXPECT_EQ(text.find("&und;"), std::string::npos);
    EXPECT_EQ(text.find("&per;"), std::string::npos);
    EXPECT_NE(text.find("<Name>SOIL_DESC</Name>"), std::string::npos);
    EXPECT_NE(text.find("it$apos;s a &amp; b &lt;c&gt;"), std::string::npos);
    EXPECT_NE(text.find("<Filename>soils\\b_clay 5%</Filename>"), std::string::npos);
    EXPECT_EQ(Count(NOTIFY_BUSY_BEGIN), Count(NOTIFY_BUSY_END));
}

TEST_F(FilesetFixture, WithoutObjectXmlOrMetadataOnlyTheNamesAreWritten) {
    OpenWithText("SOIL", "soils\\clay", "SOIL_DESC", "x");
    std::string text = Export(FILESET_OPEN_FILES | FILESET_HAS_DATA);
    EXPECT_NE(text.find("\t\t<file name='soils\\clay'>\n\t\t</file>\n"), std::string::npos);
    EXPECT_EQ(text.find("<metadata>"), std::string::npos);
    EXPECT_EQ(text.find("<Obj>"), std::string::npos);
}

TEST_F(FilesetFixture, TheEngineStatusTextsAreHeldBackDuringAnExport) {
    std::vector<std::string> texts;
    static std::vector<std::string>* seen;
    seen = &texts;
    core.SetNotifyCallback([](int code, void* data) {
        if (code == NOTIFY_STATUS_TEXT) seen->push_back(static_cast<NotifyStatusText*>(data)->text);
        return 0;
    });
    OpenWithText("SOIL", "soils\\clay", "SOIL_DESC", "x");
    Export(FILESET_OPEN_FILES);
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ(texts.front(), "#LOCK_ENGINE_MESSAGES");
    EXPECT_NE(std::find(texts.begin(), texts.end(), core.Titles().Format("STR_MSG_FILESET_EXPORT", "soils\\clay", nullptr)),
              texts.end());
    EXPECT_EQ(texts[texts.size() - 2], "#UNLOCK_ENGINE_MESSAGES");
    EXPECT_EQ(texts.back(), "STR_MSG_FILESET_EXPORT_DONE");
}

TEST_F(FilesetFixture, AFileThatCannotBeWrittenFailsWithTheWaitCursorEnded) {
    std::string path = testenv::Root() + "/no such folder/out.xml";
    EXPECT_FALSE(ExportFileset(path.c_str(), FILESET_OPEN_FILES, ""));
    EXPECT_FALSE(ExportFileset("", FILESET_OPEN_FILES, ""));
    EXPECT_EQ(Count(NOTIFY_BUSY_BEGIN), Count(NOTIFY_BUSY_END));
}

TEST_F(FilesetFixture, ExportThenImportRoundTripsEveryObject) {
    Store("soils\\stored one", "<Obj><Str><Name>SOIL_DESC</Name><Data>kept</Data></Str></Obj>");
    store->SetUserInfo(DbEncodeName("soils\\stored one"), {"o_wner", "grp", "RW--", "2013-09-04 17:24:07"});
    CFileObj* stored = files.FileOpen("soils\\stored one", 1, nullptr);
    ASSERT_NE(stored, nullptr);
    ASSERT_NE(stored->FindAttr("SOIL_DESC"), nullptr);  // read from its record
    OpenWithText("SOIL", "soils\\b_clay 5%", "SOIL_DESC", "it's 50% & more");
    OpenWithText("SLOPE", "profiles\\hill", "PROFILE_NOTE", "note");
    std::string path = testenv::Root() + "/round.xml";
    ASSERT_TRUE(ExportFileset(path.c_str(), kFullExport, "basefile=\"profiles\\hill\""));

    CMemoryStore imported;
    ASSERT_TRUE(ReadFilesetFile(path.c_str(), &imported));
    EXPECT_EQ(imported.ObjectPaths(),
              (std::vector<std::string>{"profiles\\hill", "soils\\b&und;clay 5&per;", "soils\\stored one"}));
    EXPECT_EQ(imported.Table("profiles\\hill"), "profiles");
    EXPECT_TRUE(imported.IsTypeKnown("soils"));
    EXPECT_EQ(imported.GetInfo("basefile"), "profiles\\hill");
    DbUserInfo user;
    ASSERT_TRUE(imported.GetUserInfo(DbEncodeName("soils\\stored one"), user));
    EXPECT_EQ(user.owner, "o&und;wner");  // the owner as the fileset holds it, encoded
    EXPECT_EQ(user.group, "grp");
    EXPECT_EQ(user.perms, "RW--");
    EXPECT_EQ(user.date, "2013-09-04 17:24:07");

    struct Expect {
        const char* name;
        const char* type;
        const char* param;
        const char* text;
    } objects[] = {{"soils\\b_clay 5%", "SOIL", "SOIL_DESC", "it's 50% & more"},
                   {"profiles\\hill", "SLOPE", "PROFILE_NOTE", "note"},
                   {"soils\\stored one", "SOIL", "SOIL_DESC", "kept"}};
    for (const Expect& e : objects) {
        CSubObj object(&core, e.type, nullptr, nullptr, 0, OBJC_TOP_LEVEL | OBJC_NO_START_FN);
        ASSERT_TRUE(object.LoadXML(imported.Data(DbEncodeName(e.name)), 0x8)) << e.name;
        auto* read = dynamic_cast<CStrAttr*>(object.FindAttr(e.param));
        ASSERT_NE(read, nullptr) << e.name;
        ASSERT_EQ(read->Texts().GetSize(), 1) << e.name;
        EXPECT_EQ(read->Texts()[0], e.text);
    }
}

TEST_F(FilesetFixture, OnlyVersionOneIsRead) {
    struct Case {
        const char* version;
        bool read;
    } cases[] = {{"1.0", true}, {"1", true}, {"1.7", true}, {"2.0", false}, {"10.0", false},
                 {"", false},   {" 1", false}, {"01.0", false}};
    for (const Case& c : cases) {
        std::string path = WriteFileset(std::string("<fileset version='") + c.version +
                                        "'><metadata><meta name='purpose' content='p'/></metadata>"
                                        "<files><file name='soils\\a'><Obj/></file></files></fileset>");
        MessageCapture::asked.clear();
        CMemoryStore database;
        EXPECT_EQ(ReadFilesetFile(path.c_str(), &database), c.read) << c.version;
        EXPECT_EQ(database.HasObject("soils\\a"), c.read) << c.version;
        EXPECT_EQ(database.Infos().empty(), !c.read) << c.version;
        if (!c.read) {
            ASSERT_EQ(MessageCapture::Keys(), std::vector<std::string>{"ERR_FILESET_VERSION"}) << c.version;
            EXPECT_EQ(MessageCapture::asked[0].arg2, c.version);
        }
    }
}

TEST_F(FilesetFixture, FileNamesThatLeaveTheTablesAreRefused) {
    struct Case {
        const char* name;
        bool stored;
    } cases[] = {
        {"soils\\a", true},
        {"soils\\by texture\\silt/loam", true},
        {"ditches\\x", false},  // no type of the catalog has that table
        {"soils\\..\\profiles\\x", false},
        {"soils\\a\\..", false},
        {"soils\\.\\a", false},
        {"soils\\a/../../b", false},
        {"\\soils\\a", false},
        {"/soils/a", false},
        {"soils\\", false},
        {"soils", false},
        {"soils\\a&#x0A;b", false},
        {"soils\\a&#x09;b", false},
    };
    for (const Case& c : cases) {
        std::string path = FilesetWithFiles(std::string("<file name='") + c.name + "'><Obj/></file>");
        MessageCapture::asked.clear();
        CMemoryStore database;
        EXPECT_EQ(ReadFilesetFile(path.c_str(), &database), c.stored) << c.name;
        EXPECT_EQ(database.ObjectPaths().size(), c.stored ? 1u : 0u) << c.name;
        if (!c.stored) {
            EXPECT_EQ(MessageCapture::Keys(), std::vector<std::string>{"ERR_FILESET_BAD_NAME"}) << c.name;
        }
    }
}

TEST_F(FilesetFixture, AFailingFileStopsTheImport) {
    std::string path = FilesetWithFiles(
        "<file name='soils\\first'><Obj/></file><file name='soils\\first'><Obj/></file>"
        "<file name='soils\\after'><Obj/></file>");
    CMemoryStore database;
    EXPECT_FALSE(ReadFilesetFile(path.c_str(), &database));
    EXPECT_EQ(MessageCapture::Keys(), std::vector<std::string>{"ERR_FILESET_NOT_STORED"});
    EXPECT_FALSE(database.HasObject("soils\\after"));
}

TEST_F(FilesetFixture, MetadataBecomesInformationValues) {
    std::string path = WriteFileset(
        "<fileset version='1.0'><metadata>"
        "<meta name='Comment' content='a note'/><meta name='DATE' content='2013-09-04T17:24:07'/>"
        "<meta name='base_file' content='x' scheme='s'/><meta name='empty' content=''/>"
        "<meta name='#VERSION_SQLITE' content='2.8'/></metadata>"
        "<files><file name='soils\\no object'><metadata><meta name='owner' content='me'/></metadata></file>"
        "</files></fileset>");
    CMemoryStore database;
    ASSERT_TRUE(ReadFilesetFile(path.c_str(), &database));
    EXPECT_EQ(database.Infos(), (std::map<std::string, std::string>{
                                    {"info", "a note"}, {"date", "2013-09-04 17:24:07"}, {"base&und;file", "x"}}));
    EXPECT_TRUE(database.ObjectPaths().empty());  // a file without Obj stores nothing and succeeds
}

TEST_F(FilesetFixture, ADocumentThatDoesNotParseIsReported) {
    CMemoryStore database;
    std::string broken = testenv::WriteFile("broken.xml", "<fileset version='1.0'><files>");
    EXPECT_FALSE(ReadFilesetFile(broken.c_str(), &database));
    EXPECT_EQ(MessageCapture::Keys(), std::vector<std::string>{"ERR_CATALOG_LOAD_FAILURE"});
    std::string other = testenv::WriteFile("other.xml", "<catalog version='1.0'/>");
    EXPECT_FALSE(ReadFilesetFile(other.c_str(), &database));
    EXPECT_FALSE(ReadFilesetFile((testenv::Root() + "/missing.xml").c_str(), &database));
    EXPECT_EQ(Count(NOTIFY_BUSY_BEGIN), Count(NOTIFY_BUSY_END));
}

TEST_F(FilesetFixture, ReadFilesetMakesTheFilesetTheDatabaseAndOpensItsBaseFile) {
    std::string path = WriteFileset(
        "<fileset version='1.0'><metadata><meta name='basefile' content='soils\\base'/></metadata>"
        "<files><file name='soils\\base'><Obj><Filename>soils\\base</Filename></Obj></file></files></fileset>");
    ASSERT_TRUE(ReadFileset(path.c_str()));
    const std::string location = files.DatabaseLocation();
    EXPECT_EQ(location.rfind(DiskFileUserTempFolder() + "/in.fileset", 0), 0u) << location;
    EXPECT_EQ(location.substr(location.size() - 4), ".gdb");
    ASSERT_NE(files.Store(), nullptr);
    EXPECT_EQ(files.Store()->GetInfo("basefile"), "soils\\base");
    EXPECT_TRUE(files.Store()->IsTypeKnown("soils")) << "opened as a database";
    EXPECT_NE(files.FindOpenFile("soils\\base"), nullptr);
    EXPECT_TRUE(database->journal.empty()) << "the fileset's records are not in the database it replaced";
    const std::string log = CommandLog();
    const size_t closed = log.find("name='DBClose' file='memory'");
    EXPECT_NE(closed, std::string::npos) << log;
    EXPECT_LT(closed, log.find("name='DBOpen' file='" + location + "'")) << log;
}

TEST_F(FilesetFixture, TheBuiltInFilesetHoldsTheExampleObjects) {
    CXmlDocument document;
    ASSERT_EQ(XML_Load(&document, (std::string("res://*/") + kBuiltinFilesetResource).c_str(), -1), 0);
    CMemoryStore database;
    ASSERT_TRUE(ReadFilesetDocument(document, "built-in", database));
    EXPECT_EQ(database.GetInfo("basefile"), "managements\\continuous fallow storm sequence");
    EXPECT_EQ(database.GetInfo("purpose"), "dependents");
    EXPECT_EQ(database.GetInfo("hasdata"), "true");
    const char* operations[] = {"operations\\Cropland\\harrows\\harrow, spike tooth storm sequence",
                                "operations\\basic\\general\\no operation storm sequence",
                                "operations\\Cropland\\disks\\disk, tandem secondary op. storm sequence",
                                "operations\\Cropland\\moldboard plows\\moldboard plow storm sequence"};
    EXPECT_EQ(database.ObjectPaths().size(), 6u);
    for (const char* name : operations) EXPECT_TRUE(database.HasObject(DbEncodeName(name))) << name;
    EXPECT_TRUE(database.HasObject(DbEncodeName("soils\\By texture\\silt loam\\silt loam (l-m OM, m perm) storm sequence")));
    std::string management = database.Data(DbEncodeName("managements\\continuous fallow storm sequence"));
    for (const char* name : operations) EXPECT_NE(management.find(std::string("'") + name + "'"), std::string::npos) << name;
    DbUserInfo user;
    ASSERT_TRUE(database.GetUserInfo(DbEncodeName(operations[0]), user));
    EXPECT_EQ(user.perms, "R---");
}

TEST_F(FilesetFixture, OpenFilesetOpensTheObjectsAsFiles) {
    std::string path = WriteFileset(
        "<fileset version='7.0'><metadata><meta name='BaseFile' content='soils\\a'/></metadata><files>"
        "<file name='soils\\a'><Obj><Filename>soils\\a</Filename>"
        "<Str><Name>SOIL_DESC</Name><Data>'it$apos;s'</Data></Str></Obj></file>"
        "<file name='soils\\no object'/>"
        "<file name='soils\\b storm sequence'><Obj><Filename>soils\\b storm sequence</Filename></Obj></file>"
        "</files></fileset>");
    ASSERT_TRUE(OpenFileset(path.c_str(), 0));  // the version is not looked at here
    CFileObj* a = files.FindOpenFile("soils\\a");
    ASSERT_NE(a, nullptr);
    auto* desc = dynamic_cast<CStrAttr*>(a->FindAttr("SOIL_DESC"));
    ASSERT_NE(desc, nullptr);
    EXPECT_EQ(desc->Texts()[0], "it's");
    EXPECT_NE(files.FindOpenFile("soils\\b storm sequence"), nullptr);
    EXPECT_EQ(files.FindOpenFile("soils\\no object"), nullptr);
    EXPECT_TRUE(store->HasObject("soils\\a"));  // its placeholder node
    EXPECT_FALSE(store->HasObject("soils\\b storm sequence"));
    EXPECT_STREQ(core.Titles().Lookup("App.Files.FilesetOpen.basefile", TITLE_SESSION), "soils\\a");
}

TEST_F(FilesetFixture, ImportFilesetFilesStopsAtAnObjectThatDoesNotRead) {
    CXmlDocument document;
    ASSERT_EQ(XML_ParseBuffer(&document,
                              "<files><file name='soils\\a'><Obj><Filename>soils\\a</Filename><Bad/></Obj></file>"
                              "<file name='soils\\c'><Obj><Filename>soils\\c</Filename></Obj></file></files>",
                              -1),
              0);
    EXPECT_FALSE(ImportFilesetFiles(document.DocumentElement(), 0));
    EXPECT_EQ(files.FindOpenFile("soils\\a"), nullptr);
    EXPECT_EQ(files.FindOpenFile("soils\\c"), nullptr);
    EXPECT_FALSE(ImportFilesetFiles(&document, 0));  // not a files element
    EXPECT_FALSE(OpenFileset(WriteFileset("<other/>").c_str(), 0));
}

TEST_F(FilesetFixture, TheBuiltInFilesetOpensItsExamplesAsClonesWithoutNodes) {
    ASSERT_TRUE(ImportBuiltinFileset());
    EXPECT_EQ(files.GetItemCount(), 6);
    CFileObj* management = files.FindOpenFile("managements\\continuous fallow storm sequence");
    ASSERT_NE(management, nullptr);
    EXPECT_TRUE(management->IsClone());
    EXPECT_TRUE(store->ObjectPaths().empty());
}

}  // namespace
