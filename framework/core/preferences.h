// The template (preferences document): the settings, the parameter preferences (unit,
// variant, digits) and the object preferences by type, read from and written to the
// preferences document's tag stream. Folder layouts of object preferences are kept as the
// document gave them until the layout model reads them.
#pragma once
#include <map>
#include <memory>
#include <vector>
#include <string>

class CFile;
class COrvixCore;
class CPreferences;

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

/// One object type's preferences: its bitmap and its folders (kept as read).
class CObjectPref {
public:
    CObjectPref(CPreferences* owner, std::string name) : m_owner(owner), name(std::move(name)) {}

    /// Reads the element after its start tag "Object"; false when a failure is thrown.
    bool Load(CFile& file);
    bool Save(CFile& file, const std::string& typeName) const;

    CPreferences* Owner() const { return m_owner; }

private:
    CPreferences* m_owner;

public:
    std::string name;
    bool modified = false;
    std::string bitmap;
    /// Each "Folder" element's inner text, in order.
    std::vector<std::string> folders;
};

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

    /// The object preference of a type, made when missing.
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

    COrvixCore* Core() const { return m_core; }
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
};
