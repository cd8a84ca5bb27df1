// The file-system and file entries of the function API, reached through orvix.h alone: the
// open refusals and prefixes, reference counts, value texts set, read, inserted and deleted,
// resizing, the size getters, the buffer variants, dependencies, deletion and the command
// log's well-formed attributes.
#include <gtest/gtest.h>

#include <climits>

#include <cstring>
#include <string>

#include "framework/api/orvix.h"
#include "framework/catalog/attr.h"
#include "framework/catalog/fn_registry.h"
#include "framework/catalog/param_access.h"
#include "framework/core/file_obj.h"
#include "framework/core/file_sys.h"
#include "tests/framework/catalog/ptr_core.h"
#include "tests/support/message_capture.h"

namespace {

/// API_DOUBLE_X: twice API_X.
int ApiFilesDoubleX(CAttr*, CSubObj* slope) {
    // Reads the first value of API_X from the slope it is given and writes the double to the first
    // value of the output parameter, so a stored 21 yields 42.
    const double x = GetParam("API_X", slope)->GetFloat(0, 0, kVariantInterval, nullptr);
    GetOutputParam("API_DOUBLE_X")->SetFloat(2 * x, 0, 0, kVariantInterval, nullptr);
    return 1;
}
// The catalog below finds this function through Code="ApiFilesDoubleX", and API_DOUBLE_X reaches
// that entry through FN_API_DOUBLE_X. Renaming one of them means changing the text that refers to
// it as well.
ORVIX_REGISTER_FN(ApiFilesDoubleX);

// API_ROW_VALUE takes its row count from API_ROWS, so the tests start with three rows holding the
// default 5 and resize them through API_ROWS. MANAGEMENT can point to another MANAGEMENT, which
// lets the dependency test build a chain.
const char kCatalog[] = R"(
  <Obj Name="SLOPE">
    <Int Name="API_ROWS" Min="1" Default="1" Max="1000" d0="3"/>
    <Flt Name="API_ROW_VALUE" Min="-1000" Default="5" Max="1000" d0="API_ROWS"/>
    <Flt Name="API_X" Min="-1000" Default="1" Max="1000"/>
    <Flt Name="API_DOUBLE_X" Fn="FN_API_DOUBLE_X" Min="-10000" Default="0" Max="10000"/>
    <Str Name="API_NOTE"/>
    <ObR Name="API_MAN_PTR" Obj="MANAGEMENT"/><Flags>ACF_ALLOW_NONE</Flags>
  </Obj>
  <Obj Name="MANAGEMENT"><ObR Name="API_NEXT_PTR" Obj="MANAGEMENT"/><Flags>ACF_ALLOW_NONE</Flags></Obj>
  <CalcFns><Fn Name="FN_API_DOUBLE_X" Code="ApiFilesDoubleX"/></CalcFns>
)";

// Each test gets its own core, catalog and store with one slope already stored, so open-file
// counts start from zero. The files pointer is borrowed from the core and is not freed here. Since
// messages is declared after catalog, the capture is destroyed before the core.
struct ApiFileSys : ::testing::Test {
    testenv::PtrCore catalog{kCatalog};
    testenv::MessageCapture messages;
    CFileSys* files = nullptr;

    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        files = OrvixGetFiles(&catalog.core);
        ASSERT_NE(files, nullptr);
        Store("profiles\\hill");
        // Start-up may leave an error text behind, so it is cleared before the test body compares
        // any.
        OrvixSetLastError(nullptr, nullptr);
    }
    void Store(const std::string& fullName, const char* xml = "<Obj>\n</Obj>\n") {
        // The table is the part before the backslash: "profiles\\hill" goes into "profiles". A
        // name without a backslash would be used whole, because find then returns npos.
        const std::string table = fullName.substr(0, fullName.find('\\'));
        ASSERT_NE(DbSysNewNode(&catalog.Store(), table.c_str(), fullName.c_str(), 0, xml), nullptr);
    }
    // A null text becomes an empty string, because a std::string must not be built from a null
    // pointer. The tests therefore see no error and an empty error as the same thing.
    static std::string LastError() {
        const char* text = OrvixGetLastError(nullptr);
        return text ? text : "";
    }
};

TEST_F(ApiFileSys, OpenRefusesTheEntryNamesAndBadHandles) {
    struct Case {
        CFileSys* handle;
        const char* name;
        const char* error;
    };
    // Its address serves as a handle that is not null and yet is no file system, so the entry has
    // to turn it down without using it as one.
    int foreign = 0;
    // The reserved names are matched without regard to case and reported in capitals:
    // "#entry_none" is refused as '#ENTRY_NONE'.
    const Case cases[] = {
        {nullptr, "profiles\\hill", "OrvixFilesOpen: NULL file system pointer."},
        {files, nullptr, "OrvixFilesOpen: NULL filename pointer."},
        {files, "#entry_none", "OrvixFilesOpen: attempt to open file '#ENTRY_NONE'."},
        {files, "#Entry_Custom", "OrvixFilesOpen: attempt to open file '#ENTRY_CUSTOM'."},
        {files, "#ENTRY_NULL", "OrvixFilesOpen: attempt to open file '#ENTRY_NULL'."},
        {files, "", "OrvixFilesOpen: attempt to open empty filename."},
        {reinterpret_cast<CFileSys*>(&foreign), "profiles\\hill", "OrvixFilesOpen: invalid file system pointer."},
    };
    for (const Case& c : cases) {
        // Without this reset, a case that set no text of its own could be judged by the text of
        // the case before it.
        OrvixSetLastError(nullptr, nullptr);
        EXPECT_EQ(OrvixFilesOpen(c.handle, c.name, 0), nullptr) << c.error;
        EXPECT_EQ(LastError(), c.error);
    }
    // None of the refused calls may leave a file open behind it.
    EXPECT_EQ(OrvixFilesGetCount(files), 0);
    // Flags 0 open with 0xC03, quietly: a missing record opens nothing. Flags 1 open with
    // 0xC01, which makes the missing file anew.
    EXPECT_EQ(OrvixFilesOpen(files, "profiles\\missing", 0), nullptr);
    EXPECT_EQ(LastError(), "OrvixFilesOpen: could not open 'profiles\\missing': no such file is stored or open.");
    EXPECT_TRUE(messages.asked.empty());
    CFileObj* made = OrvixFilesOpen(files, "profiles\\missing", 1);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->ApiRefCount(), 1);
    OrvixFileDelete(made);
}

TEST_F(ApiFileSys, AHandleOpenedTwiceNeedsTwoCloses) {
    CFileObj* first = OrvixFilesOpen(files, "profiles\\hill", 0);
    // The second open finds the file already open and returns the same object with its count
    // raised to 2, so edits made through one handle show through the other.
    CFileObj* second = OrvixFilesOpen(files, "profiles\\hill", 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->ApiRefCount(), 2);
    EXPECT_EQ(OrvixFilesGetCount(files), 1);
    // Fetching an item takes a reference as well. The count goes from 2 to 3, which is why three
    // closes follow, giving 0, 0 and then 1.
    CFileObj* item = OrvixFilesGetItem(files, 0);
    EXPECT_EQ(item, first);
    EXPECT_EQ(OrvixFilesGetItem(files, 1), nullptr);
    EXPECT_EQ(OrvixFilesGetItem(files, -1), nullptr);
    EXPECT_EQ(LastError(), "OrvixFilesGetItem: invalid (negative) item index.");
    EXPECT_EQ(OrvixFileClose(item), 0);
    EXPECT_EQ(OrvixFileClose(first), 0);  // still held once
    EXPECT_EQ(OrvixFileClose(first), 1);
    // The pointer now refers to a closed file. The entries must still answer for it, so they have
    // to recognise the handle before using what it points to.
    EXPECT_EQ(OrvixFileIsValid(first), 0);
    EXPECT_EQ(OrvixFileClose(first), -1);
    EXPECT_EQ(LastError(), "OrvixFileClose: invalid file system pointer.");
}

TEST_F(ApiFileSys, DeleteGivesTheReferenceBackOnce) {
    CFileObj* file = OrvixFilesOpen(files, "profiles\\hill", 0);
    // The returned pointer can be dropped because it equals file; the call is made to raise the
    // count to 2.
    OrvixFilesOpen(files, "profiles\\hill", 0);
    // Like a close, a delete gives back one reference and reports 0 while others remain. Here the
    // count goes 2, 1, and the second call ends the file with 1.
    EXPECT_EQ(OrvixFileDelete(file), 0);  // still held
    EXPECT_EQ(file->ApiRefCount(), 1);
    EXPECT_EQ(OrvixFileDelete(file), 1);
    EXPECT_EQ(OrvixFileIsValid(file), 0);
    EXPECT_EQ(OrvixFileDelete(file), -1);

    CFileObj* held = OrvixFilesOpen(files, "profiles\\hill", 0);
    ASSERT_EQ(OrvixFileClose(held), 1);
    CFileObj* again = OrvixFilesOpen(files, "profiles\\hill", 0);
    // ApiRefCount returns a reference, so the test can write the counter directly and imitate a
    // client that has given back too much.
    again->ApiRefCount() = 0;  // given back already
    OrvixSetLastError(nullptr, nullptr);
    EXPECT_EQ(OrvixFileDelete(again), -1);
    EXPECT_EQ(LastError(), "OrvixFileDelete: invalid file reference count.");
    // The refused delete must leave the count at 0 and not carry it on to -1.
    EXPECT_EQ(again->ApiRefCount(), 0);
}

TEST_F(ApiFileSys, ValuesSetReadAndDerived) {
    CFileObj* file = OrvixFilesOpen(files, "profiles\\hill", 0);
    ASSERT_NE(file, nullptr);
    // Values travel as text. Setting API_X to 21 makes the next read of API_DOUBLE_X yield the
    // result of ApiFilesDoubleX, 42. The text is turned back into a number so that the check does
    // not depend on its count of decimals.
    EXPECT_EQ(OrvixFileSetAttrValue(file, "API_X", "21", 0), 1);
    EXPECT_EQ(std::stod(OrvixFileGetAttrValue(file, "API_DOUBLE_X", 0)), 42);
    // Index -1 is accepted but is not a row: it answers "0" while the rows hold 5. From -2 on the
    // index is refused.
    EXPECT_STREQ(OrvixFileGetAttrValue(file, "API_ROW_VALUE", -1), "0");
    EXPECT_EQ(OrvixFileGetAttrValue(file, "API_ROW_VALUE", -2), nullptr);
    EXPECT_EQ(LastError(), "OrvixFileGetAttrValue: invalid index.");

    // 2048 characters is the longest text accepted. One more is refused as a whole, not cut short,
    // and the value stored before stays, as the read below shows.
    const std::string longest(2048, 'a');
    EXPECT_EQ(OrvixFileSetAttrValue(file, "API_NOTE", longest.c_str(), 0), 1);
    EXPECT_EQ(OrvixFileSetAttrValue(file, "API_NOTE", (longest + "a").c_str(), 0), -1);
    EXPECT_EQ(LastError(), "OrvixFileSetAttrValue: value string exceeds MAX_SETSTR_SIZE.");
    EXPECT_EQ(OrvixFileGetAttrValue(file, "API_NOTE", 0), longest);

    // Two different failures: the first name is in no object type, while the second exists but
    // belongs to MANAGEMENT and is asked of a SLOPE.
    const std::pair<const char*, const char*> lookups[] = {
        {"NO_SUCH_PARAMETER", "OrvixFileGetAttrValue: no Erovan2 parameter of that name."},
        {"API_NEXT_PTR", "OrvixFileGetAttrValue: Erovan2 parameter asked for in wrong object type."},
    };
    for (const auto& [name, error] : lookups) {
        // The error is not reset between the two names, so each failure has to replace the earlier
        // text and not add to it.
        EXPECT_EQ(OrvixFileGetAttrValue(file, name, 0), nullptr) << name;
        EXPECT_EQ(LastError(), error);
    }

    double values[3] = {};
    // The count works both ways: it goes in as the room in the array and comes back as the number
    // of values there are.
    int count = 3;
    // Just the middle row changes, so the sum is 5 + 7 + 5 = 17.
    ASSERT_EQ(OrvixFileSetAttrValue(file, "API_ROW_VALUE", "7", 1), 1);
    EXPECT_EQ(OrvixFileGetFloatArray(file, "API_ROW_VALUE", values, &count, 70, ""), 1);
    EXPECT_EQ(values[0] + values[1] + values[2], 17);
    // With room for two of three values the call fails but sets count to 3, so a client can
    // allocate that many and ask again.
    count = 2;
    EXPECT_EQ(OrvixFileGetFloatArray(file, "API_ROW_VALUE", values, &count, 70, ""), 0);
    EXPECT_EQ(count, 3);
    count = 0;
    EXPECT_EQ(OrvixFileGetFloatArray(file, "API_ROW_VALUE", values, &count, 70, ""), 0);
    EXPECT_EQ(LastError(), "OrvixFileGetFloatArray: non-positive size.");
    OrvixFileClose(file);
}

TEST_F(ApiFileSys, RowsInsertedDeletedAndResized) {
    CFileObj* file = OrvixFilesOpen(files, "profiles\\hill", 0);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(OrvixFileGetAttrSize(file, "API_ROW_VALUE"), 3);
    // These value texts are commands and not values: the insert takes the rows from 3 to 4 and the
    // delete takes them back to 3. One is given in small letters and the other in capitals.
    EXPECT_EQ(OrvixFileSetAttrValue(file, "API_ROW_VALUE", "#insert", 1), 1);
    EXPECT_EQ(OrvixFileGetAttrSize(file, "API_ROW_VALUE"), 4);
    EXPECT_EQ(OrvixFileSetAttrValue(file, "API_ROW_VALUE", "#DELETE", 0), 1);
    EXPECT_EQ(OrvixFileGetAttrSize(file, "API_ROW_VALUE"), 3);

    // Resizing the dimension parameter resizes what depends on it. The result is 1 for a change, 0
    // when the size is already the one asked for, and -1 for a refusal.
    EXPECT_EQ(OrvixFileSetAttrSize(file, "API_ROWS", 5), 1);
    EXPECT_EQ(OrvixFileGetAttrSize(file, "API_ROW_VALUE"), 5);
    EXPECT_EQ(OrvixFileSetAttrSize(file, "API_ROWS", 3), 1);
    EXPECT_EQ(OrvixFileGetAttrSizeEx(file, "API_ROW_VALUE"), 3);
    EXPECT_EQ(OrvixFileSetAttrSize(file, "API_ROWS", 3), 0);
    // The first dimension has the three rows, the second counts as 1, and the third does not exist
    // and gives 0.
    EXPECT_EQ(OrvixFileGetAttrDimSize(file, "API_ROW_VALUE", 0), 3);
    EXPECT_EQ(OrvixFileGetAttrDimSize(file, "API_ROW_VALUE", 1), 1);
    EXPECT_EQ(OrvixFileGetAttrDimSize(file, "API_ROW_VALUE", 2), 0);
    // The size of API_ROW_VALUE follows from API_ROWS, so it cannot be set on its own.
    EXPECT_EQ(OrvixFileSetAttrSize(file, "API_ROW_VALUE", 4), -1);
    EXPECT_EQ(LastError(), "OrvixFileSetAttrSize: cannot resize a non-dimension attr.");
    EXPECT_EQ(OrvixFileSetAttrSize(file, "API_ROWS", 0), -1);
    EXPECT_EQ(LastError(), "OrvixFileSetAttrSize: zero size.");
    // A size beyond the setting is refused before any memory is taken; the size stays.
    for (int size : {INT_MAX, 10'000'001}) {
        // 10000001 is one above the limit and tests the edge, while INT_MAX tests the largest
        // request an int can carry.
        EXPECT_EQ(OrvixFileSetAttrSize(file, "API_ROWS", size), -1) << size;
        EXPECT_EQ(LastError(), "OrvixFileSetAttrSize: size " + std::to_string(size) +
                                   " is above the most values a parameter may hold (10000000, the setting "
                                   "App.Api.MaxValuesPerParameter).");
    }
    // The limit is looked up when a resize is asked for, so lowering it takes effect on a running
    // core. It is inclusive: with 4 set, 5 is refused and 4 goes through.
    ASSERT_EQ(OrvixSetTitle(&catalog.core, "App.Api.MaxValuesPerParameter", "4", 0x400), 1);
    EXPECT_EQ(OrvixFileSetAttrSize(file, "API_ROWS", 5), -1);
    EXPECT_EQ(OrvixFileSetAttrSize(file, "API_ROWS", 4), 1);
    OrvixSetTitle(&catalog.core, "App.Api.MaxValuesPerParameter", nullptr, 0x400);
    EXPECT_EQ(OrvixFileGetAttrSize(file, "API_ROW_VALUE"), 4);

    // The size getters add their line to the last error; the Ex form replaces it.
    OrvixSetLastError(nullptr, "earlier");
    EXPECT_EQ(OrvixFileGetAttrSize(file, "NO_SUCH_PARAMETER"), -1);
    EXPECT_EQ(LastError(), "earlier\nOrvixFileGetAttrSize: failed to create attr.");
    EXPECT_EQ(OrvixFileGetAttrSizeEx(file, "NO_SUCH_PARAMETER"), -1);
    EXPECT_EQ(LastError(), "OrvixFileGetAttrSizeEx: failed to create attr.");
    OrvixFileClose(file);
}

TEST_F(ApiFileSys, BufferVariantsPadAndLeaveTheBufferOnFailure) {
    CFileObj* file = OrvixFilesOpen(files, "profiles\\hill", 0);
    char buffer[24];
    // The filler makes each byte that a call leaves alone visible afterwards.
    std::memset(buffer, '#', sizeof buffer);
    // The name has 13 characters, so a field of 16 gets three blanks. No terminating zero is
    // written: the byte after the field is still '#'.
    OrvixFileGetFullnameF(buffer, 16, file);
    EXPECT_EQ(std::string(buffer, 17), "profiles\\hill   #");
    // Four characters, "prof", are written over the earlier result. The "i" behind them is left
    // from the first call, which proves that nothing is written past the length.
    OrvixFileGetFullnameF(buffer, 4, file);
    EXPECT_EQ(std::string(buffer, 5), "profi");  // four characters, nothing after them
    std::memset(buffer, '#', sizeof buffer);
    for (int length : {0, -1}) {
        OrvixFileGetFullnameF(buffer, length, file);
        EXPECT_EQ(LastError(), "OrvixFileGetFullnameF: non-positive buffer length.");
    }
    OrvixFileGetFullnameF(nullptr, 4, file);
    EXPECT_EQ(LastError(), "OrvixFileGetFullnameF: NULL buffer pointer.");
    // The error names OrvixFileGetAttrValue without the F, because the failure is reported by the
    // plain entry that the buffer form relies on.
    OrvixFileGetAttrValueF(buffer, 8, file, "API_ROW_VALUE", -2);
    EXPECT_EQ(LastError(), "OrvixFileGetAttrValue: invalid index.");
    EXPECT_EQ(std::string(buffer, 8), "########");
    // The field takes the first three characters of the value text for the default 5, and the
    // fourth byte keeps its '#'.
    OrvixFileGetAttrValueF(buffer, 3, file, "API_ROW_VALUE", 0);
    EXPECT_EQ(std::string(buffer, 4), "5.0#");
    OrvixFileClose(file);
}

TEST_F(ApiFileSys, DependenciesAreEveryFileReachedAndLeaveOpenFilesAlone) {
    Store("managements\\corn");
    Store("managements\\wheat");
    // Both outputs start with values the call must overwrite, so a file without dependencies is
    // shown to set a null list and a zero count, not to leave them as they were.
    char** names = reinterpret_cast<char**>(1);
    int count = -1;
    ASSERT_EQ(OrvixFilesGetDependencies(files, "profiles\\hill", &names, &count), 1);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(names, nullptr);

    // hill -> corn -> wheat, with corn open and edited by the client.
    CFileObj* hill = OrvixFilesOpen(files, "profiles\\hill", 0);
    CFileObj* corn = OrvixFilesOpen(files, "managements\\corn", 0);
    // This edit is not saved. The stored corn has no such pointer, so the walk can reach wheat
    // just through the open copy.
    ASSERT_EQ(OrvixFileSetAttrValue(corn, "API_NEXT_PTR", "managements\\wheat", 0), 1);
    ASSERT_EQ(OrvixFileSetAttrValue(hill, "API_MAN_PTR", "managements\\corn", 0), 1);
    // Hill is saved and closed so that the walk has to open it from the store itself. Had it
    // stayed open, the check that the walk closes what it opened would fail.
    ASSERT_EQ(OrvixFileSave(hill), 1);
    ASSERT_EQ(OrvixFileClose(hill), 1);
    ASSERT_TRUE(corn->GetModified() != 0);
    const int cornRefs = corn->ApiRefCount();
    ASSERT_EQ(OrvixFilesGetDependencies(files, "profiles\\hill", &names, &count), 1);
    // The starting file is not part of its own list: hill leads to corn and wheat, which makes
    // two.
    ASSERT_EQ(count, 2);
    EXPECT_STREQ(names[0], "managements\\corn");
    EXPECT_STREQ(names[1], "managements\\wheat");
    // The caller owns the result, both the single names and the array. The names must be freed
    // first, since the array holds the pointers to them.
    for (int i = 0; i < count; ++i) DBFree(names[i]);
    DBFree(names);
    EXPECT_EQ(OrvixFileIsValid(corn), 1);
    EXPECT_TRUE(corn->GetModified() != 0);
    EXPECT_EQ(corn->ApiRefCount(), cornRefs);
    EXPECT_STREQ(OrvixFileGetAttrValue(corn, "API_NEXT_PTR", 0), "managements\\wheat");
    EXPECT_EQ(files->FindOpenFile("profiles\\hill"), nullptr) << "the walk closed what it opened";
    EXPECT_EQ(OrvixFilesGetDependencies(files, nullptr, &names, &count), 0);
    EXPECT_EQ(LastError(), "OrvixFilesGetDependecies: NULL filename pointer.");
}

TEST_F(ApiFileSys, AddedFilesAndCloseAll) {
    // A file added to the list is open at once and carries one reference, which the delete below
    // gives back.
    CFileObj* added = OrvixFilesAdd(files, "SLOPE", "profiles\\new");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->ApiRefCount(), 1);
    EXPECT_STREQ(OrvixFileGetFullname(added), "profiles\\new");
    EXPECT_EQ(OrvixFilesAdd(files, nullptr, "profiles\\x"), nullptr);
    EXPECT_EQ(LastError(), "OrvixFilesAdd: NULL object name.");
    EXPECT_EQ(OrvixFilesPragma(files, 9, nullptr), 0);
    OrvixFileDelete(added);
    OrvixFilesCloseAll(files, 0);
    EXPECT_EQ(OrvixFilesGetCount(files), 0);
}

TEST_F(ApiFileSys, CoreEntriesAndTheirBufferForms) {
    // Both entries hand out the same file system, so handles from one work with the other.
    EXPECT_EQ(OrvixGetDatabase(&catalog.core), files);
    EXPECT_EQ(OrvixGetFiles(nullptr), nullptr);
    EXPECT_EQ(LastError(), "OrvixGetFiles: NULL Orvix app pointer.");
    EXPECT_EQ(OrvixGetStatusbar(&catalog.core), nullptr);
    EXPECT_EQ(OrvixGetScienceVersion(&catalog.core), catalog.core.ScienceVersion());
    EXPECT_EQ(OrvixGetPropertyStr(&catalog.core, 10), nullptr);
    EXPECT_EQ(LastError(), "OrvixGetPropertyStr: unknown property value.");
    EXPECT_STREQ(OrvixGetPropertyStr(&catalog.core, 3), catalog.core.GetPath("Binaries"));
    EXPECT_EQ(OrvixGetPropertyStr(&catalog.core, 2), nullptr);  // no interface gives a name

    EXPECT_EQ(OrvixSetTitle(&catalog.core, "", "x", 1), 0);
    EXPECT_EQ(LastError(), "OrvixSetTitle: empty key string.");
    EXPECT_EQ(OrvixSetTitle(&catalog.core, nullptr, "x", 1), 0);
    EXPECT_EQ(LastError(), "OrvixSetTitle: NULL key string.");
    // The title has exactly ten characters, so the buffer form below, called with length 10, fills
    // its field without a blank and leaves the eleventh byte alone.
    ASSERT_EQ(OrvixSetTitle(&catalog.core, "STR_API_TITLE", "Hill slope", 1), 1);
    EXPECT_STREQ(OrvixGetTitle(&catalog.core, "STR_API_TITLE"), "Hill slope");
    EXPECT_EQ(OrvixGetTitle(&catalog.core, "UnitTestCanRun:x"), nullptr);
    OrvixSetLastError(nullptr, nullptr);
    EXPECT_EQ(OrvixGetTitle(nullptr, "STR_API_TITLE"), nullptr);
    EXPECT_EQ(LastError(), "OrvixGetTitle: NULL Orvix app pointer.");
    // An ordinary key needs a core, but this comparison request is answered with "No" even when
    // the core pointer is null.
    EXPECT_STREQ(OrvixGetTitle(nullptr, "a.xml:b.xml:#XML_FILE_COMPARE"), "No");  // no interface

    char buffer[12];
    std::memset(buffer, '#', sizeof buffer);
    OrvixGetTitleF(buffer, 10, &catalog.core, "STR_API_TITLE");
    EXPECT_EQ(std::string(buffer, 11), "Hill slope#");
    OrvixGetTitleF(buffer, 0, &catalog.core, "STR_API_TITLE");
    EXPECT_EQ(LastError(), "OrvixGetTitleF: non-positive buffer length.");
    // Property 10 is unknown, so nothing is copied and the title written earlier must still be
    // there in full, not blanked for four characters.
    OrvixGetPropertyStrF(buffer, 4, &catalog.core, 10);
    EXPECT_EQ(std::string(buffer, 11), "Hill slope#") << "a failed entry leaves the buffer";
    OrvixGetDirectoryF(buffer, -1, &catalog.core, "Binaries");
    EXPECT_EQ(LastError(), "OrvixGetDirectoryF: non-positive buffer length.");

    EXPECT_EQ(Orvix_Listener(3, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(Orvix_Listener(4, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(LastError(), "Orvix_Listener: NULL target argument.");
    EXPECT_EQ(OrvixObj_Listener(nullptr, 1), 0);
    EXPECT_EQ(LastError(), "OrvixObj_Listener: NULL object pointer.");
}

}  // namespace
