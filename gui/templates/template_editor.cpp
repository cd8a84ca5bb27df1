// The template editors' window-free half.
#include "gui/templates/template_editor.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "framework/catalog/obj_type.h"
#include "framework/core/command.h"
#include "framework/core/preferences.h"
#include "framework/database/accesses.h"
#include "framework/database/access_profile.h"
#include "framework/util/registry.h"
#include "framework/util/resources.h"
#include "framework/util/titles.h"

namespace {

// Plain text substitution, not a printf call: only the first "%s" is replaced, a percent sign in
// the inserted name stays literal, and a format without "%s" comes back unchanged.
std::string ReplacePercentS(std::string format, const std::string& text) {
    const size_t at = format.find("%s");
    if (at != std::string::npos) format.replace(at, 2, text);
    return format;
}

std::string Lower(std::string text) {
    // The character is taken as unsigned char because std::tolower is undefined for the negative
    // values a plain char may hold.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// Each search starts again from the front, so an ".xml" formed by an erase goes too: "a.x.xmlml"
// becomes "a.xml" and then "a". The match is case-sensitive, so "A.XML" stays.
std::string WithoutXml(std::string text) {
    for (size_t at; (at = text.find(".xml")) != std::string::npos;) text.erase(at, 4);
    return text;
}

}  // namespace

std::vector<TemplateObjType> CollectTemplateObjTypes() {
    std::vector<TemplateObjType> types;
    CObjTypes& all = ObjTypes();
    for (int i = 0; i < all.GetSize(); ++i) {
        CObjType* type = all[i];
        if (!type->HasFlags(OBJT_ISFILE)) continue;
        // Access is looked up by type name, and a level of 0 or below drops the type from the
        // pages altogether.
        if (AccessLevelOf(type->GetName(), ACCESS_MODE_OBJECT) <= 0) continue;
        TemplateObjType entry;
        entry.type = type;
        entry.name = type->GetName();
        entry.title = TitlesGet(entry.name.c_str());
        entry.bitmap = type->GetBitmap(3);
        entry.noSave = type->HasFlags(OBJT_NOSAVE);
        types.push_back(std::move(entry));
    }
    return types;
}

std::string TemplateNameShown(const std::string& fileName) {
    // Both separators count and the last one wins, so "x/y\a.xml" is shown as "a".
    const size_t cut = fileName.find_last_of("\\/");
    return WithoutXml(cut == std::string::npos ? fileName : fileName.substr(cut + 1));
}

std::string TemplateSheetCaption(const std::string& fileName) {
    return ReplacePercentS(TitlesGet("STR_TEMPLATE_EDITOR"), TemplateNameShown(fileName));
}

std::string TemplateDialogCaption(const std::string& fileName) {
    // The ".xml" removal runs again over the joined text, so it reaches the translated title as
    // well as the name.
    return WithoutXml(TemplateNameShown(fileName) + " " + TitlesGet("MB_TEMPLATE"));
}

// Only the first folder is cut: "a\b\c" gives "b\c". TemplateApplyDefault relies on this, since it
// puts just the type's table back in front.
std::string AfterFirstBackslash(const std::string& text) {
    const size_t cut = text.find('\\');
    return cut == std::string::npos ? text : text.substr(cut + 1);
}

int TemplateFontSizeOf(const std::string& text) {
    const size_t begin = text.find_first_not_of(" \t");
    const size_t end = text.find_last_not_of(" \t");
    // An empty or blank text must leave here, before its npos position is used for pointer
    // arithmetic.
    if (begin == std::string::npos) return 0;
    int size = 0;
    const char* first = text.data() + begin;
    const char* last = text.data() + end + 1;
    const auto [stop, error] = std::from_chars(first, last, size);
    // Requiring the parse to stop at the last character rejects "12pt", while " 12 " still gives
    // 12 because the blanks were trimmed. A number too large for int sets the error and also ends
    // as 0.
    if (error != std::errc() || stop != last || size < 1 || size > 72) return 0;
    return size;
}

void TemplateSetFontSize(CPreferences& prefs, int size) {
    CommandLogPrint("<user name='ChangeFontSize' new='" + std::to_string(size) + "' />\n");
    // The comparison has to come before the assignment below, which overwrites the old size. An
    // unchanged size is still logged but raises no mark.
    if (size != prefs.fontSize) prefs.modified = true;
    prefs.fontSize = size;
}

void TemplateApplyGeneral(CPreferences& prefs, bool highlightTab, bool showCalendar, const std::string& fontText) {
    prefs.showCalendar = showCalendar;
    prefs.highlightTab = highlightTab;
    prefs.modified = true;
    // A text that is no font size keeps the size the template has.
    if (const int size = TemplateFontSizeOf(fontText)) TemplateSetFontSize(prefs, size);
}

std::string TemplateDefaultShown(CObjType& type) { return AfterFirstBackslash(type.GetDefaultFile()); }

void TemplateApplyDefault(CPreferences& prefs, const std::string& typeName, const std::string& shown) {
    CObjType* type = ObjTypes().FindByName(typeName);
    if (typeName.empty() || !type) return;
    // Reverses TemplateDefaultShown: with the table "t", the shown text "b\c" is stored as
    // "t\b\c".
    const std::string file = type->GetTable() + "\\" + shown;
    // The table stands in front of the shown text, so the resource name is searched for anywhere
    // in the result, not just at its start.
    if (file.find("res://bit") != std::string::npos) return;
    if (!type->HasFlags(OBJT_ISFILE)) return;
    prefs.defaultFiles[typeName] = file;
}

std::vector<std::string> TemplateBitmapChoices(const std::string& extension) {
    std::vector<std::string> choices;
    const std::string prefix = Lower("bit_" + extension);
    for (const std::string& name : ResourceNames("Bitmap")) {
        const std::string lower = Lower(name);
        if (lower.compare(0, prefix.size(), prefix) == 0) choices.push_back("res://" + lower);
    }
    return choices;
}

bool TemplateChooseBitmap(CPreferences& prefs, const std::string& typeName, const std::string& bitmap) {
    if (bitmap.empty() || !ObjTypes().FindByName(typeName)) return false;
    // Uses find rather than operator[], so a type without an object preference is refused and no
    // empty entry is added.
    auto found = prefs.ObjectPrefs().find(typeName);
    if (found == prefs.ObjectPrefs().end() || !found->second) return false;
    found->second->bitmap = bitmap;
    found->second->Mark();
    return true;
}

std::string TemplateStartupDefaultLabel(CObjType& type) {
    return ReplacePercentS(TitlesGet("STR_USER_DEFAULT"), AfterFirstBackslash(type.GetDefaultFile()));
}

std::string TemplateStartupLastLabel(const std::string& typeName) {
    const std::string last = RegistryReadStr(("last " + typeName).c_str());
    return ReplacePercentS("&Last file: '%s'", last.empty() ? "--" : AfterFirstBackslash(last));
}

bool TemplateIsStartup(const CPreferences& prefs) { return RegistryReadStr("template") == prefs.fileName; }

void TemplateSetUseOnStartup(CPreferences& prefs, bool on, const std::string& askName, const TemplateSaveAs& saveAs) {
    if (!on) {
        RegistryWriteStr("template", "");
        return;
    }
    // Saving comes before the registry write because it may give the template a new file name, and
    // the line below must read that one. The callback is tested first, as calling an empty
    // std::function throws.
    if (prefs.fileName == askName && saveAs) saveAs("default.xml");
    RegistryWriteStr("template", prefs.fileName.c_str());
}

void TemplateApplyStartup(CPreferences& prefs, const TemplateStartupChoice& choice, const TemplateSaveAs& saveAs) {
    prefs.startupType = choice.startupType;
    prefs.startupFile = choice.startupFile;
    if (!choice.startupObj.empty()) prefs.startupObj = choice.startupObj;
    // Comes last because it may save the template, which should already hold the start-up values
    // set above.
    TemplateSetUseOnStartup(prefs, choice.useOnStartup, "*default*", saveAs);
}
