// Tests of object types and their look-ups by name, folder and path.
#include "framework/catalog/obj_type.h"

#include <gtest/gtest.h>

#include "tests/support/test_env.h"

namespace {

// A few types in declaration order, shared catalog first.
class ObjTypeTest : public ::testing::Test {
protected:
    // Several tests compare results with fixed catalog positions, such as ObjTypes()[1] for
    // CLIMATE, [2] for SOIL and [5] for COMBO_OBJ, so a type added here must go at the end.
    void SetUp() override {
        ObjTypes().AddType(new CObjType("CONSTANTS", "", "", 0, "constants", OBJT_BUILTIN | OBJT_ISFILE));
        ObjTypes().AddType(new CObjType("CLIMATE", "cli", "res://bit_cli.bmp", 306, "climates", OBJT_ISFILE));
        ObjTypes().AddType(new CObjType("SOIL", "soi", "res://bit_soi.bmp", 301, "soils", OBJT_ISFILE));
        ObjTypes().AddType(new CObjType("GUI_ACCESS", "x", "y", 5, "", OBJT_UNIQUE));
        ObjTypes().AddType(new CObjType("SLOPE", "pro", "res://bit_pro.bmp", 305, "profiles", OBJT_ISFILE));
        ObjTypes().AddType(new CObjType("COMBO_OBJ", "cmb", "res://bit_cmb.bmp", 9017, "combos",
                                        OBJT_NOSAVE | OBJT_NOCLOSE_LAZY | OBJT_ISFILE));
        ObjTypes().AddType(new CObjType("CELL_OBJ", "", "", 0, "", OBJT_NONE));
    }
    void TearDown() override {
        // Both the catalog and the services outlast a test. Resetting the services also drops the
        // lambdas set by a test, one of which refers to a local variable of its test body.
        ObjTypes().Clear();
        ObjTypeServices() = CObjTypeServices();
    }
};

TEST_F(ObjTypeTest, FromPathTakesTheTypeOfTheFirstFolder) {
    // An empty type means that no type was found. The whole first folder has to match, so
    // "profiles2" is not "profiles", and a type's folder name further along the path counts for
    // nothing. The last two rows have no folder at all and must not match GUI_ACCESS or CELL_OBJ,
    // whose folders are empty.
    struct Case {
        const char* path;
        const char* type;
    } cases[] = {
        {"\\climates\\Iowa", "CLIMATE"},
        {"soils\\default", "SOIL"},
        {"SOILS\\x", "SOIL"},
        {"climates", "CLIMATE"},
        {"\\profiles\\my climates slope", "SLOPE"},
        {"profiles\\climates\\x", "SLOPE"},
        {"profiles2\\x", ""},
        {"nosuchfolder\\name", ""},
        {"word", ""},
        {"\\", ""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(ObjTypeFromPath(c.path), c.type) << c.path;
}

TEST_F(ObjTypeTest, FindByNameIsExactAndByFolderIgnoresCase) {
    EXPECT_EQ(ObjTypeFindByName("SOIL"), ObjTypes()[2]);
    EXPECT_EQ(ObjTypeFindByName("soil"), nullptr);
    EXPECT_EQ(ObjTypeFindByName(""), nullptr);
    EXPECT_EQ(ObjTypeFindByFolder("\\Climates\\x"), ObjTypes()[1]);
    EXPECT_EQ(ObjTypeFindByFolder("combos"), ObjTypes()[5]);
    // One leading backslash is skipped. After a second one the first folder is empty, and that
    // finds nothing although two declared types have an empty folder.
    EXPECT_EQ(ObjTypeFindByFolder("\\\\climates"), nullptr);
    EXPECT_EQ(ObjTypeFindByFolder(""), nullptr);
    EXPECT_EQ(ObjTypeGetFolder("CLIMATE"), "climates");
    EXPECT_EQ(ObjTypeGetFolder("NOPE"), "");
}

TEST_F(ObjTypeTest, TypeWithoutFilesHasNoPathAndNoBitmap) {
    CObjType* gui = ObjTypeFindByName("GUI_ACCESS");
    // GUI_ACCESS was declared with extension "x", bitmap "y" and button 5 but without OBJT_ISFILE,
    // and the getters give none of these back.
    EXPECT_EQ(gui->GetTable(), "no path");
    EXPECT_EQ(gui->GetExt(), "");
    EXPECT_EQ(gui->GetButton(), 0u);
    EXPECT_EQ(gui->GetBitmap(1), "");
    EXPECT_EQ(ObjTypeFindByName("CLIMATE")->GetDefaultFile(), "climates\\default");
}

TEST_F(ObjTypeTest, NoSaveAndOrderIndex) {
    // The result has three values: 1 for an empty name, 2 for a type declared OBJT_NOSAVE and 0
    // for the rest, undeclared names included.
    EXPECT_EQ(ObjTypeIsNoSave(""), 1);
    EXPECT_EQ(ObjTypeIsNoSave("COMBO_OBJ"), 2);
    EXPECT_EQ(ObjTypeIsNoSave("SOIL"), 0);
    EXPECT_EQ(ObjTypeIsNoSave("UNDECLARED"), 0);
    // PLAN and TEST are not in this catalog and still have an index, while the declared CELL_OBJ
    // has 0, so the index does not come from the catalog position.
    EXPECT_EQ(ObjTypeOrderIndex("PLAN"), 1);
    EXPECT_EQ(ObjTypeOrderIndex("TEST"), 35);
    EXPECT_EQ(ObjTypeOrderIndex("CELL_OBJ"), 0);
    EXPECT_EQ(ObjTypeFindByName("SLOPE")->GetOrderIndex(), 3);
}

TEST_F(ObjTypeTest, TemplateGivesDefaultFileAndBitmapWhenItHasThem) {
    // The file has to exist: SOIL's template bitmap is used because it is on disk, while CLIMATE's
    // names a missing resource and gives way to the type's own bitmap.
    std::string bitmapFile = testenv::WriteFile("bitmaps/soil.bmp", "BM");
    ObjTypeServices().templateDefaultFile = [](const std::string& type) {
        return type == "SOIL" ? std::string("soils\\mine") : std::string();
    };
    ObjTypeServices().templateBitmap = [&](const std::string& type) {
        return type == "SOIL" ? bitmapFile : std::string("res://no_such_bitmap.bmp");
    };
    EXPECT_EQ(ObjTypeFindByName("SOIL")->GetDefaultFile(), "soils\\mine");
    EXPECT_EQ(ObjTypeFindByName("CLIMATE")->GetDefaultFile(), "climates\\default");
    EXPECT_EQ(ObjTypeFindByName("SOIL")->GetBitmap(3), bitmapFile);
    EXPECT_EQ(ObjTypeFindByName("CLIMATE")->GetBitmap(3), "res://bit_cli.bmp");
    EXPECT_EQ(ObjTypeFindByName("CLIMATE")->GetBitmap(2), "");
}

TEST_F(ObjTypeTest, AnyAccessNeedsAnActiveProfileWithALevel) {
    EXPECT_FALSE(ObjTypeAnyAccess());
    ObjTypeServices().accessLevel = [](const char*, int) { return 0; };
    EXPECT_FALSE(ObjTypeAnyAccess());
    // One type with a level above 0 is enough, and SOIL gets it only when asked with the object
    // type kind.
    ObjTypeServices().accessLevel = [](const char* name, int kind) {
        return kind == kAccessKindObjType && std::string(name) == "SOIL" ? 1 : 0;
    };
    EXPECT_TRUE(ObjTypeAnyAccess());
}

}  // namespace
