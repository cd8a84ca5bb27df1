// The template (preferences document): the settings, the parameter preferences (unit,
// variant, digits), the object preferences by type with their folders, and the table of the
// parameters the template uses; read from and written to the preferences document's tag
// stream.
#pragma once
#include <map>
#include <memory>
#include <vector>
#include <string>

class CFile;
class CFolder;
class COrvixCore;
class CPreferences;
class CVisualPref;

/// How one parameter's values are shown: unit (empty: the catalog's), variant, digits.
class CParamPref {
public:

    /// Reads the element after its start tag "Parameter"; the name read goes to name.
    /// False when the tag reader fails.
    bool Load(CFile& file, std::string& name);
    /// Writes the "Parameter" element of the name.
    bool Save(CFile& file, const std::string& name) const;
    /// No unit, variant 70 and 2 digits: not written.
    bool IsDefault() const { return unit.empty() && variant == 70 && digits == 2; }

    std::string unit;
    int variant = 70;
    int digits = 2;
};

/// One object type's preferences: its bitmap and its folders (the first is the general one).
class CObjectPref {
public:
    CObjectPref(CPreferences* owner, std::string name);
    ~CObjectPref();
    CObjectPref(const CObjectPref&) = delete;
    CObjectPref& operator=(const CObjectPref&) = delete;

    /// Reads the element after its start tag "Object"; a folder that fails to read is dropped;
    /// false when a failure is thrown.
    bool Load(CFile& file);
    bool Save(CFile& file, const std::string& typeName) const;

    /// The index of the folder with exactly the key; -1 for none.
    int FindFolderIndex(const std::string& key) const;
    /// The index of the first folder whose key's title is exactly the text; -1 for none.
    int FindFolder(const std::string& title) const;
    /// The folder of the key, appended when missing (a key without title is reported).
    CFolder* GetFolder(const std::string& key);
    /// A new folder after the position, keyed by the typed title (or TAB_n); none when the key
    /// is taken or not valid.
    CFolder* NewFolder(int position, const char* title);
    /// The first folder is emptied and kept; another is removed with its user title.
    bool RemoveFolder(CFolder* folder);
    CVisualPref* FindVisualPref(const char* name, int flags) const;
    /// Raises this object preference's and the template's modified marks.
    void Mark();

    CPreferences* Owner() const { return m_owner; }

private:
    CPreferences* m_owner;

public:
    std::string name;
    bool modified = false;
    std::string bitmap;
    std::vector<std::unique_ptr<CFolder>> folders;
};

/// Fills a new object preference with the built-in layout of its type (given as a copy).
using DefaultLayoutBuilder = void (*)(std::string typeName, CObjectPref* pref);
/// Installs the builder that GetObjectPref uses (null: new object preferences stay empty);
/// returns the one installed before.
DefaultLayoutBuilder SetDefaultLayoutBuilder(DefaultLayoutBuilder builder);

class CPreferences {
public:
    explicit CPreferences(COrvixCore* core);
    /// Tells the application (code 1025) and clears the core's pointer when this is the
    /// core's current template.
    ~CPreferences();
    CPreferences(const CPreferences&) = delete;
    CPreferences& operator=(const CPreferences&) = delete;

    /// Reads the document after its start tag "Preferences"; false for a Science below
    /// 20000328, an Object that cannot be read, or any failure thrown while reading.
    bool Load(CFile& file);
    /// Writes the whole document.
    bool Save(CFile& file) const;

    /// The object preference of a type; a missing one is made, filled by the installed
    /// builder, and its own mark cleared (the template's stays as the build left it).
    CObjectPref* GetObjectPref(const char* typeName);
    /// The preference of a parameter (remote prefix removed), made when missing.
    CParamPref* GetParamPref(const char* name);
    /// The preference or null; never makes one.
    const CParamPref* FindParamPref(const char* name) const;
    /// Stores a unit of the units table; true when it differs from the former one.
    bool SetParamUnit(const char* name, const char* unit);
    /// Stores digits clamped to -15..15, 0 becoming 1; true when they changed.
    bool SetParamDigits(const char* name, int digits);
    /// 2 without a preference.
    int GetParamDigits(const char* name) const;
    bool IsParamInteger(const char* name) const;
    /// The preference's unit when set, else the catalog unit of the parameter, else empty.
    std::string GetParamUnit(const char* name) const;

    /// Rebuilds the parameter-use table from the parameter preferences and every folder.
    void CollectParamNames();
    /// Adds usage bits (ParamUseBits) to the name's entry (remote prefix removed).
    void AddParamUse(const char* name, unsigned bits);
    /// The usage bits of a name; 0 when not used.
    unsigned GetParamUse(const char* name) const;
    const std::map<std::string, unsigned>& ParamUse() const { return m_paramUse; }

    COrvixCore* Core() const { return m_core; }
    const std::map<std::string, std::unique_ptr<CObjectPref>>& ObjectPrefs() const { return m_objectPrefs; }
    std::map<std::string, std::unique_ptr<CParamPref>>& ParamPrefs() { return m_paramPrefs; }
    std::map<std::string, std::unique_ptr<CObjectPref>>& ObjectPrefs() { return m_objectPrefs; }

    int fontSize = 8;
    int science = 20000517;
    bool highlightTab = false;
    bool showCalendar = false;
    bool modified = false;
    std::string fileName;
    std::map<std::string, std::string> defaultFiles;
    std::string startupObj;
    int startupType = 0;  ///< 0 "None", 1 "Intro", 2 "Type"
    int startupFile = 2;  ///< 0 "Default", 1 "Last", 2 "New"

private:
    void LoadParamPrefs(CFile& file);
    void LoadDefault(const std::string& text);

    COrvixCore* m_core;
    std::map<std::string, std::unique_ptr<CParamPref>> m_paramPrefs;
    std::map<std::string, std::unique_ptr<CObjectPref>> m_objectPrefs;
    std::map<std::string, unsigned> m_paramUse;
};
