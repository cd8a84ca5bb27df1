// Rows of parameters read from a stored object: an insert, a removal or a new size of their
// root reaches every parameter it dimensions, also those nothing has read since the object
// was opened, exactly as on an object whose parameters were all read first.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/api/orvix.h"
#include "framework/catalog/attr.h"
#include "framework/catalog/fn_registry.h"
#include "framework/core/sub_obj.h"
#include "tests/framework/catalog/ptr_core.h"

namespace {

void InterlockStoredRows(CAttr*, CSubObj*) {}
ORVIX_REGISTER_FN(InterlockStoredRows);

// ROWS_LAYER roots three parameters of two kinds; ROWS_DROP is interlocked, so its values are
// stored with the object whatever they are.
const char kCatalog[] = R"(
  <Obj Name="SLOPE">
    <Flt Name="ROWS_LAYER" Min="0" Default="0" Max="100"/>
    <Flt Name="ROWS_LENGTH" Unit="U_FOOT" Min="0" Default="5" Max="1000" d0="ROWS_LAYER"/>
    <Flt Name="ROWS_DROP" Unit="U_FOOT" Min="-1000" Default="1" Max="1000" d0="ROWS_LAYER"/>
    <Str Name="ROWS_NOTE" d0="ROWS_LAYER"/>
    <InterlockFn Name="IL_STORED_ROWS" Code="InterlockStoredRows" Attr="ROWS_DROP"/>
  </Obj>
)";

// The dimensioned parameters come before their root, as the object writer orders them.
const char kStored[] = "<Obj><Type>SLOPE</Type>\n"
                       "<Flt><Name>ROWS_DROP</Name><Dims>ROWS_LAYER</Dims><Data>12 4</Data></Flt>\n"
                       "<Flt><Name>ROWS_LAYER</Name><Dims>2</Dims><Data>1 2</Data></Flt>\n"
                       "<Flt><Name>ROWS_LENGTH</Name><Dims>ROWS_LAYER</Dims><Data>150 100</Data></Flt>\n"
                       "<Str><Name>ROWS_NOTE</Name><Dims>ROWS_LAYER</Dims><Data>'top' 'toe'</Data></Str>\n"
                       "</Obj>\n";

const char* const kFollowers[] = {"ROWS_DROP", "ROWS_LENGTH", "ROWS_NOTE"};

struct StoredRows : ::testing::Test {
    testenv::PtrCore catalog{kCatalog};
    int opened = 0;

    void SetUp() override { ASSERT_TRUE(catalog.Started()); }
    static std::string LastError() {
        const char* text = OrvixGetLastError(nullptr);
        return text ? text : "";
    }
    /// The stored object under a name of its own, opened; with read, every parameter looked
    /// up and sized first, as a calculation reading them does.
    CFileObj* Open(bool read) {
        const std::string name = "profiles\\rows" + std::to_string(++opened);
        EXPECT_NE(DbSysNewNode(&catalog.Store(), "profiles", name.c_str(), 0, kStored), nullptr);
        CFileObj* file = OrvixFilesOpen(OrvixGetFiles(&catalog.core), name.c_str(), 0);
        if (file && read)
            for (const char* name : kFollowers) testenv::CatalogCore::Attr(file, name)->GetSize();
        return file;
    }
    /// Root size and the values texts of the followers.
    static std::vector<std::string> Rows(CFileObj* file) {
        std::vector<std::string> rows = {std::to_string(OrvixFileGetAttrSize(file, "ROWS_LAYER"))};
        for (const char* name : kFollowers) {
            CAttr* attr = file->GetAttr(name, GA_FIND_ONLY | GA_QUIET);
            rows.push_back(attr ? std::to_string(attr->GetCount()) + ":" + attr->GetValuesText() : "absent");
        }
        return rows;
    }
};

TEST_F(StoredRows, EveryStoredParameterFollowsItsRoot) {
    struct Case {
        const char* what;
        int (*resize)(CFileObj*);
        int size;
    } cases[] = {
        {"insert at the top", [](CFileObj* f) { return OrvixFileSetAttrValue(f, "ROWS_LAYER", "#INSERT", 0); }, 3},
        {"insert between", [](CFileObj* f) { return OrvixFileSetAttrValue(f, "ROWS_LAYER", "#INSERT", 1); }, 3},
        {"insert at the end", [](CFileObj* f) { return OrvixFileSetAttrValue(f, "ROWS_LAYER", "#INSERT", 2); }, 3},
        {"remove the top", [](CFileObj* f) { return OrvixFileSetAttrValue(f, "ROWS_LAYER", "#DELETE", 0); }, 1},
        {"grow to four", [](CFileObj* f) { return OrvixFileSetAttrSize(f, "ROWS_LAYER", 4); }, 4},
        {"shrink to one", [](CFileObj* f) { return OrvixFileSetAttrSize(f, "ROWS_LAYER", 1); }, 1},
    };
    for (const Case& c : cases) {
        CFileObj* read = Open(true);
        CFileObj* unread = Open(false);
        ASSERT_TRUE(read && unread) << c.what;
        ASSERT_EQ(c.resize(read), 1) << c.what << ": " << LastError();
        ASSERT_EQ(c.resize(unread), 1) << c.what << ": " << LastError();
        const std::vector<std::string> expected = Rows(read);
        EXPECT_EQ(Rows(unread), expected) << c.what;
        for (size_t k = 1; k < expected.size(); ++k)
            EXPECT_EQ(expected[k].substr(0, expected[k].find(':')), std::to_string(c.size)) << c.what << ", " << k;
        OrvixFileDelete(read);
        OrvixFileDelete(unread);
    }
}

// The values of the inserted row are those of an insert into a read object, and a save and
// reopen gives them back in their rows.
TEST_F(StoredRows, AnInsertedRowIsSavedInItsPlace) {
    CFileObj* file = Open(false);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(OrvixFileSetAttrValue(file, "ROWS_LAYER", "#INSERT", 1), 1);
    ASSERT_EQ(OrvixFileSetAttrValue(file, "ROWS_NOTE", "middle", 1), 1);
    ASSERT_EQ(OrvixFileSetAttrValue(file, "ROWS_DROP", "7", 1), 1);
    ASSERT_EQ(OrvixFileSave(file), 1);
    ASSERT_EQ(OrvixFileClose(file), 1);
    CFileObj* reopened = OrvixFilesOpen(OrvixGetFiles(&catalog.core), "profiles\\rows1", 0);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(OrvixFileGetAttrSize(reopened, "ROWS_LAYER"), 3);
    EXPECT_STREQ(OrvixFileGetAttrValue(reopened, "ROWS_NOTE", 0), "top");
    EXPECT_STREQ(OrvixFileGetAttrValue(reopened, "ROWS_NOTE", 1), "middle");
    EXPECT_STREQ(OrvixFileGetAttrValue(reopened, "ROWS_NOTE", 2), "toe");
    EXPECT_EQ(std::stod(OrvixFileGetAttrValue(reopened, "ROWS_DROP", 1)), 7);
    EXPECT_EQ(std::stod(OrvixFileGetAttrValue(reopened, "ROWS_DROP", 2)), 4);
    EXPECT_EQ(std::stod(OrvixFileGetAttrValue(reopened, "ROWS_LENGTH", 2)), 100);
}

}  // namespace
