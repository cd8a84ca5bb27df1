// The template editors' window-free half: the object types the pages list, the captions, and
// what each page and the template dialog write into the current template and the registry.
#pragma once
#include <functional>
#include <string>
#include <vector>

class CObjType;
class CPreferences;

/// A type the template pages list: a file type the current user may see, in catalog order.
struct TemplateObjType {
    CObjType* type = nullptr;
    std::string name;
    std::string title;
    /// The template's bitmap when set and existing, else the catalog's.
    std::string bitmap;
    bool noSave = false;
};

/// Every file type of the catalog, in catalog order, whose object access level is above 0.
std::vector<TemplateObjType> CollectTemplateObjTypes();

/// The template's file name without its folders, less every ".xml".
std::string TemplateNameShown(const std::string& fileName);
/// The caption of the property sheet: "STR_TEMPLATE_EDITOR" with the name shown for "%s".
std::string TemplateSheetCaption(const std::string& fileName);
/// The caption of the template dialog: the name shown and the title of "MB_TEMPLATE".
std::string TemplateDialogCaption(const std::string& fileName);
/// The text after its first backslash; the whole text without one.
std::string AfterFirstBackslash(const std::string& text);

/// The font size a typed text gives: a whole number from 1 to 72; 0 for any other text.
int TemplateFontSizeOf(const std::string& text);
/// A new font size: the log line written, the mark raised when the size changed.
void TemplateSetFontSize(CPreferences& prefs, int size);
/// The general page's OK: both switches, the mark, the font size when the text gives one.
void TemplateApplyGeneral(CPreferences& prefs, bool highlightTab, bool showCalendar, const std::string& fontText);

/// The defaults page's column text of a type: its default file after the folder.
std::string TemplateDefaultShown(CObjType& type);
/// The defaults page's OK for one row: the type's table, "\" and the shown text, stored for a
/// file type unless it names a bitmap resource.
void TemplateApplyDefault(CPreferences& prefs, const std::string& typeName, const std::string& shown);

/// The program's bitmap resources for a type's extension: "res://bit_<ext>...", lower-cased.
std::vector<std::string> TemplateBitmapChoices(const std::string& extension);
/// A bitmap chosen for a type: stored at once on the type's existing object preference; false
/// (nothing stored) when the text is empty, the type unknown or it has no object preference.
bool TemplateChooseBitmap(CPreferences& prefs, const std::string& typeName, const std::string& bitmap);

/// The start-up page's labels of a type: its default file, and the last file opened ("--").
std::string TemplateStartupDefaultLabel(CObjType& type);
std::string TemplateStartupLastLabel(const std::string& typeName);
/// Whether the registry's start-up template is this template.
bool TemplateIsStartup(const CPreferences& prefs);

/// Saves the template under a proposed name (the application's save-as, which may be
/// cancelled and leave the file name as it was).
using TemplateSaveAs = std::function<void(const char* proposed)>;

/// The start-up page's OK: the start-up type, file and object, then the registry value.
struct TemplateStartupChoice {
    int startupType = 0;
    int startupFile = 2;
    std::string startupObj;  ///< empty keeps the template's
    bool useOnStartup = false;
};
void TemplateApplyStartup(CPreferences& prefs, const TemplateStartupChoice& choice, const TemplateSaveAs& saveAs);

/// "Use on start-up" switched: off empties the registry value; on saves first when the file
/// name is askName (the sheet: "*default*"; the dialog: empty), then writes the file name.
void TemplateSetUseOnStartup(CPreferences& prefs, bool on, const std::string& askName, const TemplateSaveAs& saveAs);
