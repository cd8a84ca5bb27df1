// The template editors' window-free rules: captions, the typed font size, the defaults
// page's stored file text, the bitmap choices of a type, and the start-up labels.
#include <gtest/gtest.h>

#include "framework/api/orvix.h"
#include "framework/catalog/obj_type.h"
#include "framework/core/orvix_core.h"
#include "framework/core/preferences.h"
#include "framework/util/registry.h"
#include "gui/templates/template_editor.h"
#include "tests/support/started_core.h"
#include "tests/support/test_env.h"

namespace {

// Checks small helpers of the template editors, first against tables of texts and then against a
// started core. The core test is one sequence on the SOIL type: a default file is stored in the
// current template and read back through the type, then bitmaps, the type list and the start-up
// labels follow. Its expectations build on the stores made before them, so the order of the steps
// matters.
TEST(TemplateEditorRules, CaptionsShowTheFileNameWithoutFoldersOrXml) {
    // Both kinds of slash end a folder, and a doubled extension goes entirely, so
    // "Users\a.xml.xml" shows "a".
    const struct {
        const char* fileName;
        const char* shown;
    } cases[] = {{"/data/Users/my.xml", "my"}, {"Users\\a.xml.xml", "a"}, {"*default*", "*default*"}, {"", ""}};
    for (const auto& c : cases) EXPECT_EQ(TemplateNameShown(c.fileName), c.shown) << c.fileName;
}

TEST(TemplateEditorRules, AFontSizeIsAWholeNumberFromOneTo72) {
    // A size of 0 means the text is refused: 73 is out of range and "10pt" has letters after the
    // number, while blanks around " 12 " do no harm.
    const struct {
        const char* text;
        int size;
    } cases[] = {{"8", 8}, {" 12 ", 12}, {"72", 72}, {"73", 0}, {"0", 0}, {"-3", 0}, {"10pt", 0}, {"", 0}, {"big", 0}};
    for (const auto& c : cases) EXPECT_EQ(TemplateFontSizeOf(c.text), c.size) << '"' << c.text << '"';
}

TEST(TemplateEditorRules, TheDefaultsAndBitmapsOfATypeOnACore) {
    COrvixCore core;
    ASSERT_EQ(testenv::StartCore(core, testenv::MakeDataRoot("template-editor-rules")), &core);
    CPreferences& prefs = *core.CurrentTemplate();
    CObjType* soil = ObjTypeFindByName("SOIL");
    ASSERT_NE(soil, nullptr);
    // Must come before the first TemplateApplyDefault, because "default" is shown only while no
    // file is stored for the type.
    EXPECT_EQ(TemplateDefaultShown(*soil), "default");
    TemplateApplyDefault(prefs, "SOIL", "Mine\\Loam");
    // The caller passes "Mine\Loam" alone; the stored text has the type's table and a backslash
    // put in front.
    EXPECT_EQ(prefs.defaultFiles["SOIL"], soil->GetTable() + "\\Mine\\Loam");
    EXPECT_EQ(soil->GetDefaultFile(), soil->GetTable() + "\\Mine\\Loam") << "the type reads the template's";
    TemplateApplyDefault(prefs, "SOIL", "res://bit_soi.bmp");
    EXPECT_EQ(prefs.defaultFiles["SOIL"], soil->GetTable() + "\\Mine\\Loam") << "a bitmap is no default file";
    TemplateApplyDefault(prefs, "NO_SUCH_TYPE", "x");
    // Asked with count, since operator[] of a standard map would itself insert the name.
    EXPECT_EQ(prefs.defaultFiles.count("NO_SUCH_TYPE"), 0u);

    EXPECT_EQ(TemplateBitmapChoices("soi"), std::vector<std::string>{"res://bit_soi.bmp"});
    EXPECT_TRUE(TemplateBitmapChoices("zzz").empty());
    EXPECT_TRUE(TemplateChooseBitmap(prefs, "SOIL", "res://bit_soi.bmp"));
    EXPECT_EQ(soil->GetBitmap(3), "res://bit_soi.bmp");
    EXPECT_FALSE(TemplateChooseBitmap(prefs, "SOIL", ""));

    // Only file types the user may see, in catalog order.
    const std::vector<TemplateObjType> types = CollectTemplateObjTypes();
    ASSERT_FALSE(types.empty());
    for (const TemplateObjType& type : types) EXPECT_TRUE(type.type->HasFlags(OBJT_ISFILE)) << type.name;
    auto position = [](const CObjType* type) {
        for (int i = 0; i < ObjTypes().GetSize(); ++i)
            if (ObjTypes()[i] == type) return i;
        return -1;
    };
    // Comparing neighbours proves the whole order, and the strict less-than also rules out a type
    // listed twice.
    for (size_t i = 1; i < types.size(); ++i) EXPECT_LT(position(types[i - 1].type), position(types[i].type));

    // Deleted first, so that a value left from earlier cannot decide the label for "nothing
    // remembered".
    RegistryDeleteStr("last SOIL");
    EXPECT_EQ(TemplateStartupLastLabel("SOIL"), "&Last file: '--'");
    RegistryWriteStr("last SOIL", "soils\\Mine\\Loam");
    EXPECT_EQ(TemplateStartupLastLabel("SOIL"), "&Last file: 'Mine\\Loam'");
    RegistryDeleteStr("last SOIL");
}

}  // namespace
