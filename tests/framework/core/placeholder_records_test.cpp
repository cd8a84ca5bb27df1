// The placeholder record of a never-stored file: made only when no record holds the name,
// removed when the file closes, takes another name or the core shuts down, and never taken
// for a stored object of the same name; records of types the profile hides are not read;
// and elements of object XML that name no parameter of the object's type are reported.
#include <gtest/gtest.h>

#include <functional>

#include "framework/core/obj_xml.h"
#include "framework/util/session_log.h"
#include "tests/framework/core/file_sys_core.h"

using testenv::MessageCapture;

namespace {

const char kParams[] = R"(
  <Obj Name="SLOPE">
    <Str Name="PROFILE_NAME"/>
  </Obj>
  <Obj Name="SOIL">
    <Str Name="SOIL_NAME"/>
  </Obj>
)";

const char kTypes[] = R"(    <Obj Name="SIMULATION" Table="simulations" Flags="OBJT_ISFILE"/>
)";

const char kStoredHill[] = "<Obj>\n<Str><Name>PROFILE_NAME</Name><Data>'kept'</Data></Str>\n</Obj>\n";

}  // namespace

struct PlaceholderRecords : filesystest::FileSysCore {
    PlaceholderRecords() : FileSysCore(kParams, kTypes) {}
    /// The records of the database whose data are empty.
    std::vector<std::string> EmptyRecords() {
        std::vector<std::string> empty;
        for (const char* name : {"profiles\\hill", "profiles\\fresh", "simulations\\model", "simulations\\abc"})
            if (store->HasObject(name) && store->Data(name).empty()) empty.push_back(name);
        return empty;
    }
};

// Every road to a never-stored file under the name of a stored object: closing it, forced
// or not, leaves the stored object as it was.
TEST_F(PlaceholderRecords, ClosingANeverStoredFileKeepsTheStoredObjectOfItsName) {
    const std::string xml = "<Obj><Filename>profiles\\hill</Filename>"
                            "<Str><Name>PROFILE_NAME</Name><Data>'from xml'</Data></Str></Obj>";
    struct Road {
        const char* what;
        std::function<CFileObj*(CFileSys&)> open;
    } roads[] = {
        {"a new file under the name", [](CFileSys& files) {
             CFileObj* file = files.NewFileObj("SLOPE", "profiles\\hill", OBJC_FROM_LOAD);
             files.AddFile(file);
             file->SyncNode();
             return file;
         }},
        {"an internal open of the name", [](CFileSys& files) { return files.FileOpen("profiles\\hill", 0x4001, nullptr); }},
        {"object XML naming it", [&xml](CFileSys&) { return ImportObjectXML(xml.c_str(), nullptr, 0); }},
    };
    for (const Road& road : roads) {
        for (int flags : {0, int(CF_FORCE)}) {
            if (!store->HasObject("profiles\\hill")) Store("profiles\\hill", kStoredHill);
            CFileObj* file = road.open(files);
            ASSERT_NE(file, nullptr) << road.what;
            EXPECT_TRUE(file->IsNeverStored()) << road.what;
            EXPECT_EQ(file->PlaceholderName(), "") << road.what;
            files.DeleteFile(file, flags);
            ASSERT_EQ(files.FindOpenFile("profiles\\hill"), nullptr) << road.what;
            EXPECT_EQ(store->Data("profiles\\hill"), kStoredHill) << road.what << ", flags " << flags;
        }
    }
}

TEST_F(PlaceholderRecords, ThePlaceholderGoesWhateverTheMarksAndASavedOneStays) {
    CFileObj* clone = files.FileOpen("profiles\\fresh", 0x4001, nullptr);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->PlaceholderName(), "profiles\\fresh");
    EXPECT_EQ(EmptyRecords(), std::vector<std::string>{"profiles\\fresh"});
    clone->SetClone(true);
    clone->SetTemporary(true);
    files.DeleteFile(clone, CF_FORCE);
    EXPECT_FALSE(store->HasObject("profiles\\fresh"));

    CFileObj* saved = files.FileOpen("profiles\\fresh", 0x4001, nullptr);
    ASSERT_NE(saved, nullptr);
    ASSERT_EQ(Edit(saved, "PROFILE_NAME", "typed"), 1);
    ASSERT_TRUE(files.SaveFile(saved, "profiles\\fresh", SF_CLEAR_MODIFIED));  // not marked stored
    EXPECT_EQ(saved->PlaceholderName(), "");
    files.DeleteFile(saved, CF_FORCE);
    ASSERT_TRUE(store->HasObject("profiles\\fresh"));
    EXPECT_NE(store->Data("profiles\\fresh").find("typed"), std::string::npos);
}

// The model simulation given another name, as a slope by cells does: its placeholder follows
// the name, and nothing with empty data is left once the files are closed.
TEST_F(PlaceholderRecords, ReKeyingMovesThePlaceholderAndClosingLeavesNoEmptyRecord) {
    CFileObj* model = files.FileOpen("simulations\\#ENTRY_MODEL", FO_REUSE, nullptr);
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->GetFullName(), "simulations\\model");
    EXPECT_EQ(EmptyRecords(), std::vector<std::string>{"simulations\\model"});
    ASSERT_TRUE(files.ReplaceReferences("simulations\\abc", "simulations\\model", 0x11));
    EXPECT_EQ(EmptyRecords(), std::vector<std::string>{"simulations\\abc"});
    model->SetClone(true);
    files.CloseAllFiles(CF_TEMPORARY | CF_IN_USE);
    EXPECT_EQ(files.FindOpenFile("simulations\\abc"), nullptr);
    EXPECT_EQ(EmptyRecords(), std::vector<std::string>{});
    EXPECT_FALSE(store->HasObject("simulations\\model"));
}

TEST_F(PlaceholderRecords, ReKeyingOntoAStoredNameLeavesThatRecordAlone) {
    Store("simulations\\abc", "<Obj>\n</Obj>\n");
    CFileObj* model = files.FileOpen("simulations\\#ENTRY_MODEL", FO_REUSE, nullptr);
    ASSERT_NE(model, nullptr);
    ASSERT_TRUE(files.ReplaceReferences("simulations\\abc", "simulations\\model", 0x11));
    EXPECT_FALSE(store->HasObject("simulations\\model"));
    files.DeleteFile(model, CF_FORCE);
    EXPECT_EQ(store->Data("simulations\\abc"), "<Obj>\n</Obj>\n");
}

TEST_F(PlaceholderRecords, FilesStillOpenAtShutDownTakeTheirPlaceholdersAlong) {
    ASSERT_NE(files.FileOpen("profiles\\fresh", 0x4001, nullptr), nullptr);
    ASSERT_TRUE(store->HasObject("profiles\\fresh"));
    files.DeleteAllFiles();
    EXPECT_FALSE(store->HasObject("profiles\\fresh"));
}

TEST_F(PlaceholderRecords, ARecordOfAHiddenTypeIsNotRead) {
    Store("profiles\\hill", kStoredHill);
    Store("profiles\\open", kStoredHill);
    Store("soils\\clay", "<Obj>\n</Obj>\n");
    ASSERT_NE(files.FileOpen("profiles\\open", FO_REUSE, nullptr), nullptr);
    CFileObj* target = files.FileOpen("profiles\\fresh", 0x4001, nullptr);
    ASSERT_NE(target, nullptr);
    ActivateProfile("E2_HIDDEN", "SLOPE=0\r\nSOIL=2\r\n");
    // Loading into an object copies the data of the named object, open or not.
    for (const char* name : {"profiles\\open", "profiles\\hill"}) {
        MessageCapture::asked.clear();
        EXPECT_EQ(target->LoadObjectFile(name), 0) << name;
        EXPECT_EQ(MessageCapture::Keys(), std::vector<std::string>{"ERR_FILE_ACCESS_NOREAD"}) << name;
        EXPECT_EQ(target->GetAttr("PROFILE_NAME", GA_CREATE)->GetStr(0), "") << name;
    }
    MessageCapture::asked.clear();
    EXPECT_EQ(files.FileOpen("profiles\\hill", FO_REUSE, nullptr), nullptr);
    ASSERT_EQ(MessageCapture::Keys(), std::vector<std::string>{"ERR_FILE_ACCESS_NOREAD"});
    EXPECT_EQ(MessageCapture::asked[0].arg1, "profiles\\hill");
    EXPECT_EQ(MessageCapture::asked[0].options & MSG_LAST_ERROR, MSG_LAST_ERROR);
    EXPECT_NE(files.FileOpen("soils\\clay", FO_REUSE, nullptr), nullptr);
}

// A misspelt element, twice, and a parameter of another type: each name is told once, on
// the message routine and in the error log; the rest of the object is read. Data of an older
// science version may hold the parameters of that version: they are not told.
TEST_F(PlaceholderRecords, ElementsThatNameNoParameterOfTheTypeAreReportedOncePerName) {
    const std::string elements = "<Str><Name>PROFILE_NAM</Name><Data>'a'</Data></Str>"
                                 "<Str><Name>PROFILE_NAM</Name><Data>'b'</Data></Str>"
                                 "<Str><Name>SOIL_NAME</Name><Data>'c'</Data></Str>"
                                 "<Str><Name>PROFILE_NAME</Name><Data>'read'</Data></Str></Obj>";
    MessageCapture::asked.clear();
    ASSERT_NE(ImportObjectXML(("<Obj><Science>20000101</Science><Filename>profiles\\old</Filename>" + elements).c_str(),
                              nullptr, 0),
              nullptr);
    EXPECT_EQ(MessageCapture::Keys(), std::vector<std::string>{});

    const std::string xml = "<Obj><Science>" + std::to_string(core.ScienceVersion()) +
                            "</Science><Filename>profiles\\typo</Filename>" + elements;
    MessageCapture::asked.clear();
    CFileObj* file = ImportObjectXML(xml.c_str(), nullptr, 0);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->GetAttr("PROFILE_NAME", GA_CREATE)->GetStr(0), "read");
    std::vector<std::string> reported;
    for (const MessageCapture::Asked& asked : MessageCapture::asked) {
        ASSERT_EQ(asked.text, "WRN_XML_UNKNOWN_PARAM");
        EXPECT_EQ(asked.arg2, "profiles\\typo");
        reported.push_back(asked.arg1);
    }
    EXPECT_EQ(reported, (std::vector<std::string>{"PROFILE_NAM", "SOIL_NAME"}));
    const std::string errors = testenv::ReadFile(core.Logs().Path(LOG_ERROR));
    EXPECT_NE(errors.find("'PROFILE_NAM' is no parameter of SLOPE"), std::string::npos);

    // The next read of the same text tells it again.
    MessageCapture::asked.clear();
    ASSERT_NE(ImportObjectXML(xml.c_str(), "again", 0), nullptr);
    EXPECT_EQ(MessageCapture::asked.size(), 2u);
}
