// Importing objects from object XML and skeleton texts and files into the file system: the
// type and full name an import takes, its flags, the messages of texts and files that cannot
// be imported (leaving every open file as it was), and the export forms of a skeleton and a
// stored record.
#include "framework/core/obj_xml.h"

#include <algorithm>
#include <string>
#include <vector>

#include "framework/catalog/str_attr.h"
#include "framework/util/mem_file.h"
#include "tests/framework/core/file_sys_core.h"

namespace {

// A NUL sits between two root elements, so a reader that stops there would see one complete,
// well-formed document. The case that uses this text passes sizeof - 1 bytes, which keeps the
// inner NUL and drops only the terminator.
const char kWithNul[] = "<Obj><Filename>profiles\\field</Filename></Obj>\0<Obj/>";

// Both pointer columns take d0 from OP_DATE, so the three attributes run in parallel with one row
// per date. The skeleton tests count on this: two operations give two dates, two OP_PTR texts and
// two VEG_PTR texts.
const char kParams[] = R"(
  <Obj Name="SLOPE">
    <Str Name="DESC"/>
  </Obj>
  <Obj Name="MANAGEMENT">
    <Dte Name="OP_DATE" Unit="U_MMDDYY"/>
    <ObR Name="OP_PTR" Obj="OPERATION" d0="OP_DATE"/>
    <ObR Name="VEG_PTR" Obj="VEGETATION" d0="OP_DATE"/>
  </Obj>
)";

// CROP_LIST is listed with OBJT_NONE so that crops\x points at a known table whose type still
// cannot be imported as a file. The core, the file list and the captured messages come from the
// base fixture.
struct ObjXmlImport : filesystest::FileSysCore {
    ObjXmlImport() : FileSysCore(kParams, R"(<Obj Name="CROP_LIST" Table="crops" Flags="OBJT_NONE"/>)") {}

    /// The object XML of a profile named fullName whose DESC holds the texts.
    std::string ProfileXml(const std::string& fullName, std::initializer_list<const char*> texts) {
        // The source object lives only for this call and the caller keeps nothing but its text, so
        // a later import under the same name does not meet it as an open file.
        CFileObj object(&core, "SLOPE", fullName, OBJC_TOP_LEVEL);
        auto* desc = static_cast<CStrAttr*>(object.GetAttr("DESC", GA_CREATE));
        for (const char* t : texts) desc->Texts().Add(t);
        // An attribute without the custom mark counts as equal to the catalog and is left out of
        // the text, so DESC would be missing from the export.
        desc->SetCustom(true);
        std::string xml;
        EXPECT_TRUE(object.GetXMLString(xml));
        return xml;
    }
    static std::vector<std::string> Texts(CSubObj* object, const char* name) {
        auto* attr = object ? dynamic_cast<CStrAttr*>(object->FindAttr(name)) : nullptr;
        if (!attr) return {"<none>"};
        return std::vector<std::string>(attr->Texts().begin(), attr->Texts().end());
    }
    // Comparing the whole list, in its own order, catches a file left behind by a failed import as
    // well as an open file that was dropped.
    std::vector<std::string> OpenNames() const {
        std::vector<std::string> names;
        for (int i = 0; i < files.GetItemCount(); ++i) names.push_back(files.GetItem(i)->GetFullName());
        return names;
    }
};

TEST_F(ObjXmlImport, ExportedTextComesBackAsARegisteredFile) {
    // The name holds '_' and '%' because the writer turns them into &und; and &per;, so the full
    // name only matches if the import decodes the Filename again. The quote and the underscore in
    // the texts check the same round trip for the data.
    std::string xml = ProfileXml("profiles\\north_field 10%", {"it's", "a_b"});
    CFileObj* file = ImportObjectXML(xml.c_str(), "ignored", 0);
    ASSERT_NE(file, nullptr) << xml;
    EXPECT_EQ(file->GetFullName(), "profiles\\north_field 10%") << "the Filename is decoded";
    EXPECT_EQ(file->GetName(), "SLOPE");
    EXPECT_EQ(Texts(file, "DESC"), (std::vector<std::string>{"it's", "a_b"}));
    EXPECT_EQ(files.FindOpenFile("profiles\\north_field 10%"), file);
    // The file has no stored record yet, but it does not count as modified either: an import alone
    // is no edit.
    EXPECT_TRUE(file->IsNeverStored());
    EXPECT_EQ(file->GetModified(), 0);
    EXPECT_FALSE(file->IsTemporary() || file->IsClone());
    EXPECT_TRUE(messages.Keys().empty());
    EXPECT_EQ(Count(NOTIFY_OBJ_SHOW), 0);
}

TEST_F(ObjXmlImport, FullNameChoices) {
    // One name is taken by an open file and its first numbered variant by a stored record. The
    // last row has to pass both: taken is open, taken#2 is stored, so the result is taken#3.
    CFileObj* open = files.NewFileObj("SLOPE", "profiles\\taken", OBJC_FROM_LOAD);
    files.AddFile(open);
    Store("profiles\\taken#2");
    // A well-formed Filename is used as it stands. If its path is malformed, its folder still
    // decides the type and only the given name is joined to that folder. If the given name is
    // empty or malformed too, the name becomes import with a number that starts at #2. A
    // well-formed name that is already taken gets a number and does not fall back to the given
    // name.
    struct Case { const char* filename; const char* name; const char* fullName; } cases[] = {
        {"profiles\\sub\\field", "given", "profiles\\sub\\field"},
        {"Profiles\\case", "given", "Profiles\\case"},                 // folders compare without case
        {"profiles\\..\\soils\\x", "given", "profiles\\given"},       // no "..": the given name instead
        {"profiles\\a\\\\b", "given", "profiles\\given"},              // no empty part
        {"profiles\\a/b", "", "profiles\\import#2"},                   // no "/"; no name: a free import name
        {"profiles\\tab\t", "bad\\..\\name", "profiles\\import#2"},   // no control character
        {"profiles\\taken", "given", "profiles\\taken#3"},             // never the name of an open file
    };
    for (const Case& c : cases) {
        std::string xml = "<Obj><Filename>" + std::string(c.filename) + "</Filename></Obj>";
        // An unregistered file never enters the file list, so the test owns it and deletes it. Its
        // name is free again afterwards, which is why two rows can both expect profiles\import#2.
        CFileObj* file = ImportObjectXML(xml.c_str(), c.name, OBJXML_IMPORT_UNREGISTERED);
        ASSERT_NE(file, nullptr) << c.filename;
        EXPECT_EQ(file->GetFullName(), c.fullName) << c.filename;
        delete file;
    }
    EXPECT_EQ(files.FindOpenFile("profiles\\taken"), open);
    EXPECT_EQ(OpenNames(), std::vector<std::string>{"profiles\\taken"}) << "unregistered imports stay out";
}

TEST_F(ObjXmlImport, FlagsOfTheNewFile) {
    std::string xml = ProfileXml("profiles\\flags", {"x"});
    // The three flags act together without changing the name or the registration. One show notice
    // is expected here, whereas an import with flags 0 sends none.
    CFileObj* file = ImportObjectXML(xml.c_str(), "", OBJXML_IMPORT_TEMPORARY | OBJXML_IMPORT_CLONE | OBJXML_IMPORT_SHOW);
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->IsTemporary());
    EXPECT_TRUE(file->IsClone());
    EXPECT_EQ(Count(NOTIFY_OBJ_SHOW), 1);
    EXPECT_EQ(files.FindOpenFile("profiles\\flags"), file);
}

TEST_F(ObjXmlImport, TextsThatCannotBeImportedChangeNothingOpen) {
    // Most of the bad texts below use the name of this open file. Its 'keep' text would change if
    // a failing import loaded into the open object or replaced it.
    std::string good = ProfileXml("profiles\\field", {"keep"});
    CFileObj* open = ImportObjectXML(good.c_str(), "", 0);
    ASSERT_NE(open, nullptr);
    // The profile is activated after the good import. SOIL=1 makes the soils row fail, while
    // SLOPE=2 and MANAGEMENT=2 let the other rows get far enough to reach their parse and tag
    // errors.
    ActivateProfile("E2_SOIL_READER", "SLOPE=2\r\nSOIL=1\r\nMANAGEMENT=2\r\n");
    // The keys stand in the order the messages appear: the precise cause, then the note from
    // CSubObj::LoadXML, then ERR_FILE_CORRUPTED. A type that cannot be found and XML that is not
    // well formed each give a single message. In the <Foo/> row 'new' comes before the unknown
    // tag, so it would show in the open file if values were applied while reading.
    struct Case { std::string text; int flags; std::vector<std::string> keys; } cases[] = {
        {"<Obj><Str><Name>DESC</Name><Data>'x'</Data></Str></Obj>", 0, {"ERR_IMPORT_XML_OBJ_UNKNOWN"}},
        {"<Obj><Filename>nowhere\\x</Filename></Obj>", 0, {"ERR_IMPORT_XML_OBJ_UNKNOWN"}},
        {"<Obj><Filename>crops\\x</Filename></Obj>", 0, {"ERR_IMPORT_XML_OBJ_UNKNOWN"}},  // not a file type
        {"<Obj><Filename>soils\\x</Filename></Obj>", 0, {"ERR_IMPORT_XML_OBJ_UNKNOWN"}},  // may not edit soils
        {"<Obj><Filename>profiles\\field</Filename><Str><Name>DESC</Name><Data>'new'</Data></Str><Foo/></Obj>", 0,
         {"MB_UNRECOG_TAG_IN", "Failure in CSubObj::LoadXML;\nfile = %s;\ncause = %s", "ERR_FILE_CORRUPTED"}},
        {"<Obj><Filename>profiles\\field</Filename><Str><Name>DESC</Name><Data>'new' 'open</Data></Str></Obj>", 0,
         {"MB_BAD_STRING_TOKEN", "Exception in CSubObj::LoadXML;\nfile = %s;\ncause = %s", "ERR_FILE_CORRUPTED"}},
        {"<Obj><Filename>profiles\\field</Filename><Str>", 0, {"ERR_XML_LOAD_FAILURE"}},
        {std::string(kWithNul, sizeof kWithNul - 1), 0, {"ERR_XML_LOAD_FAILURE"}},
        {"<Sub><Filename>profiles\\field</Filename></Sub>", 0,
         {"Failure in CSubObj::LoadXML;\nfile = %s;\ncause = %s", "ERR_FILE_CORRUPTED"}},
        {"<management><operations/></management>", OBJXML_IMPORT_SKELETON, {"ERR_FILE_TAG_MISSING"}},
        {"<management name='x'>", OBJXML_IMPORT_SKELETON, {"ERR_XML_LOAD_FAILURE"}},
    };
    for (const Case& c : cases) {
        // Messages pile up over the whole test, so they are cleared before each import to let a
        // row see only its own.
        messages.asked.clear();
        // The view carries the string's length, so the NUL and the element behind it reach the
        // parser. With c_str() that row would shrink to a valid document.
        EXPECT_EQ(ImportObjectXML(std::string_view(c.text), "", c.flags), nullptr) << c.text;
        EXPECT_EQ(messages.Keys(), c.keys) << c.text;
        EXPECT_EQ(OpenNames(), std::vector<std::string>{"profiles\\field"}) << c.text;
        EXPECT_EQ(files.FindOpenFile("profiles\\field"), open) << c.text;
        EXPECT_EQ(Texts(open, "DESC"), std::vector<std::string>{"keep"}) << c.text;
        // A failed load must take its entry off the loading stack again, or later loads would
        // start with a stale one.
        EXPECT_TRUE(core.LoadingStack().empty()) << c.text;
    }
    // This is the text the profile refused above, so only the flag makes the difference. The file
    // is registered here, so the test does not delete it.
    EXPECT_NE(ImportObjectXML("<Obj><Filename>soils\\x</Filename></Obj>", "", OBJXML_IMPORT_NO_ACCESS), nullptr)
        << "the access check can be skipped";
}

TEST_F(ObjXmlImport, SkeletonsInBothForms) {
    // The same plan is written twice, once with attributes and once with child elements, and must
    // give the same object. The harvest operation has no veg in either form.
    const char* attributes =
        "<management name='corn&amp;beans'><operations>"
        "<op date='4/15/1' name='plow'><veg name='corn'/></op><op date='10/1/1' name='harvest'/>"
        "</operations></management>";
    const char* elements =
        "<?xml version='1.0'?>\n<management ver='1.1' prog='EROVAN2'>\n\t<name>corn&amp;beans</name>\n"
        "\t<duration>1</duration>\n\t<operations>\n"
        "\t\t<op>\n\t\t\t<date>4/15/1</date>\n\t\t\t<name>plow</name>\n\t\t\t<veg><name>corn</name></veg>\n\t\t</op>\n"
        "\t\t<op>\n\t\t\t<date>10/1/1</date>\n\t\t\t<name>harvest</name>\n\t\t</op>\n"
        "\t</operations>\n</management>\n";
    for (const char* text : {attributes, elements}) {
        CFileObj* file = ImportObjectXML(text, "ignored", OBJXML_IMPORT_SKELETON | OBJXML_IMPORT_UNREGISTERED);
        ASSERT_NE(file, nullptr) << text;
        EXPECT_EQ(file->GetName(), "MANAGEMENT");
        EXPECT_EQ(file->GetFullName(), "managements\\corn&beans");
        EXPECT_EQ(Texts(file, "OP_PTR"), (std::vector<std::string>{"operations\\plow", "operations\\harvest"})) << text;
        // The missing veg leaves an empty text in its row. If it were skipped, later vegetations
        // would move up to the wrong operation.
        EXPECT_EQ(Texts(file, "VEG_PTR"), (std::vector<std::string>{"vegetations\\corn", ""})) << text;
        CAttr* dates = file->FindAttr("OP_DATE");
        ASSERT_NE(dates, nullptr);
        EXPECT_EQ(dates->GetCount(), 2);
        EXPECT_EQ(file->GetModified(), 0);
        delete file;
    }
    // &#x5C; is a backslash, so the parsed name is ..\soils\x. It is rejected as a name, and the
    // given name "plan" is used inside the managements folder.
    CFileObj* escaping = ImportObjectXML("<management name='..&#x5C;soils&#x5C;x'><operations/></management>", "plan",
                                         OBJXML_IMPORT_SKELETON | OBJXML_IMPORT_UNREGISTERED);
    ASSERT_NE(escaping, nullptr);
    EXPECT_EQ(escaping->GetFullName(), "managements\\plan") << "a skeleton's name never leaves its folder";
    delete escaping;
}

TEST_F(ObjXmlImport, FilesNamedAfterTheirFileName) {
    // This Filename has no folder that points to a type. It serves only the last bad row, where
    // the file reads well but its type stays unknown.
    std::string xml = "<Obj><Filename>elsewhere</Filename><Str><Name>DESC</Name><Data>'from disk'</Data></Str></Obj>";
    // The disk name is decoded like a Filename, so &amp; becomes '&'. Only the last extension is
    // cut off: a&amp;b.v2.xml gives a&b.v2, and a name without a dot stays whole.
    struct Case { const char* file; const char* fullName; } cases[] = {
        {"north field.xml", "profiles\\north field"},
        {"a&amp;b.v2.xml", "profiles\\a&b.v2"},
        {"noextension", "profiles\\noextension"},
    };
    for (const Case& c : cases) {
        // The Filename is a bare folder, which gives the type but no name, so the name has to come
        // from the file on disk.
        std::string text = "<Obj><Filename>profiles</Filename><Str><Name>DESC</Name><Data>'from disk'</Data></Str></Obj>";
        std::string path = testenv::WriteFile(std::string("import/") + c.file, text);
        CFileObj* file = ImportObjectXmlFile(path.c_str(), OBJXML_IMPORT_UNREGISTERED);
        ASSERT_NE(file, nullptr) << c.file;
        EXPECT_EQ(file->GetFullName(), c.fullName);
        EXPECT_EQ(Texts(file, "DESC"), std::vector<std::string>{"from disk"});
        delete file;
    }
    std::string empty = testenv::WriteFile("import/empty.xml", "");
    // A missing file, a directory and an empty path share one key, while a file that opens but
    // holds no bytes has its own.
    struct Bad { std::string path; const char* key; } bad[] = {
        {testenv::MakeDir("import") + "/missing.xml", "ERR_IMPORT_XML_FILE_FAILED"},
        {testenv::MakeDir("import"), "ERR_IMPORT_XML_FILE_FAILED"},
        {"", "ERR_IMPORT_XML_FILE_FAILED"},
        {empty, "ERR_IMPORT_XML_FILE_EMPTY"},
        {testenv::WriteFile("import/other.xml", xml), "ERR_IMPORT_XML_OBJ_UNKNOWN"},
    };
    for (const Bad& b : bad) {
        messages.asked.clear();
        EXPECT_EQ(ImportObjectXmlFile(b.path.c_str(), 0), nullptr) << b.path;
        EXPECT_EQ(messages.Keys(), std::vector<std::string>{b.key}) << b.path;
        // When the disk file is at fault the message names the path, but for an unknown type it
        // names the Filename found in the text.
        EXPECT_EQ(messages.asked[0].arg1, b.key == std::string("ERR_IMPORT_XML_OBJ_UNKNOWN") ? "elsewhere" : b.path);
    }
    EXPECT_EQ(ImportObjectXmlFile(nullptr, 0), nullptr);
    // The bad imports ran with flags 0, which would register a file, so an empty list shows that
    // no half-made object was added.
    EXPECT_EQ(files.GetItemCount(), 0);
}

TEST_F(ObjXmlImport, ExportAsSkeletonAndReadItBack) {
    // The pointer names carry no folder here. The reader adds it from the element's Type, so
    // 'plow' with OPERATION becomes operations\plow, while '' stays empty.
    std::string text = "<Obj><Filename>managements\\corn</Filename>"
                       "<ObR><Name>OP_PTR</Name><Data>'plow' 'harvest'</Data><Type>OPERATION</Type></ObR>"
                       "<ObR><Name>VEG_PTR</Name><Data>'corn' ''</Data><Type>VEGETATION</Type></ObR>"
                       "<Dte><Name>OP_DATE</Name><Data>4/15/1 10/1/1</Data><Unit>U_MMDDYY</Unit></Dte></Obj>";
    CFileObj* management = ImportObjectXML(text.c_str(), "", OBJXML_IMPORT_UNREGISTERED);
    ASSERT_NE(management, nullptr);
    EXPECT_EQ(Texts(management, "OP_PTR"), (std::vector<std::string>{"operations\\plow", "operations\\harvest"}));
    std::string path = testenv::MakeDir("export") + "/corn.man.skel";
    ASSERT_TRUE(WriteObjectXml(management, path.c_str(), OBJXML_EXPORT_SKELETON));
    std::string skeleton = testenv::ReadFile(path);
    EXPECT_EQ(skeleton.rfind("<?xml version='1.0'?>\r\n<management ver='1.1' prog='EROVAN2'>\r\n\t<name>corn</name>\r\n", 0),
              0u)
        << skeleton;
    EXPECT_NE(skeleton.find("\t\t\t<veg><name>corn</name></veg>\r\n"), std::string::npos) << skeleton;

    CFileObj* back = ImportObjectXmlFile(path.c_str(), OBJXML_IMPORT_SKELETON | OBJXML_IMPORT_UNREGISTERED);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetFullName(), "managements\\corn");
    EXPECT_EQ(Texts(back, "OP_PTR"), Texts(management, "OP_PTR"));
    EXPECT_EQ(Texts(back, "VEG_PTR"), Texts(management, "VEG_PTR"));
    // The dates are compared with those of the source object, not with a literal, so the check
    // does not depend on how the attribute formats them.
    EXPECT_EQ(back->FindAttr("OP_DATE")->GetValuesText(), management->FindAttr("OP_DATE")->GetValuesText());
    delete back;

    // An object with an empty full name and no operations cannot become a skeleton. The refusal
    // must report one message and leave no file at the path.
    CFileObj nameless(&core, "MANAGEMENT", "", OBJC_TOP_LEVEL);
    std::string refused = testenv::MakeDir("export") + "/refused.skel";
    messages.asked.clear();
    EXPECT_FALSE(WriteObjectXml(&nameless, refused.c_str(), OBJXML_EXPORT_SKELETON));
    EXPECT_EQ(messages.Keys(), std::vector<std::string>{"MB_FAILED_TO_SAVE_ARCHIVE"});
    EXPECT_FALSE(DiskFileExists(refused.c_str())) << "a refused skeleton leaves no file";
    delete management;
}

TEST_F(ObjXmlImport, ExportOfTheStoredRecord) {
    // The record has no Type and holds its characters as entities. The export adds the Type,
    // writes '5&per; a&und;b' as '5% a_b' and keeps the record's own Science number.
    Store("profiles\\stored_one", "<Obj><Science>20200101</Science><Str><Name>DESC</Name>"
                                  "<Data>'5&per; a&und;b'</Data></Str></Obj>");
    // DESC is never set on this object, so the exported text has to come from the stored record
    // found by its full name. An object without a record fails with ERR_DB_OBJ_NOT_FOUND below.
    CFileObj stored(&core, "SLOPE", "profiles\\stored_one", OBJC_TOP_LEVEL);
    std::string path = testenv::MakeDir("export") + "/record.xml";
    ASSERT_TRUE(WriteObjectXml(&stored, path.c_str(), OBJXML_EXPORT_RECORD));
    EXPECT_EQ(testenv::ReadFile(path), "<?xml version='1.0'?>\n<Obj><Type>SLOPE</Type><Science>20200101</Science>"
                                       "<Str><Name>DESC</Name><Data>'5% a_b'</Data></Str></Obj>");

    CFileObj unsaved(&core, "SLOPE", "profiles\\never_saved", OBJC_TOP_LEVEL);
    std::string missing = testenv::MakeDir("export") + "/missing.xml";
    messages.asked.clear();
    EXPECT_FALSE(WriteObjectXml(&unsaved, missing.c_str(), OBJXML_EXPORT_RECORD));
    EXPECT_EQ(messages.Keys(), std::vector<std::string>{"ERR_DB_OBJ_NOT_FOUND"});
    EXPECT_FALSE(DiskFileExists(missing.c_str()));
    // An export form of 3 is refused too. The three calls in this test, two of them failing, must
    // still send three begin and three end notices, so each way out closes the busy state it
    // opened.
    EXPECT_FALSE(WriteObjectXml(&stored, (testenv::MakeDir("export") + "/three.xml").c_str(), 3));
    EXPECT_EQ(Count(NOTIFY_BUSY_BEGIN), 3);
    EXPECT_EQ(Count(NOTIFY_BUSY_END), 3);
}

}  // namespace
