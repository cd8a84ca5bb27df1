// Names of combination objects: "combos\" and items KEY="value" sorted by their text,
// with the double quote, backslash, slash, full stop and ampersand of values escaped as
// "&#xHH;", so a name holds one backslash and no full stop.
#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "framework/util/containers.h"

/// The value with its five special characters escaped.
std::string ComboEscape(const char* value);
/// The value with every "&#xHH;" form turned back into its byte.
std::string ComboUnescape(std::string_view text);
/// One item KEY="escaped value"; empty for an empty key.
std::string ComboKeyValue(const char* key, const char* value);

/// Reads the next item at the cursor (a leading "combos\" skipped, one "," after it
/// consumed); the value comes back unescaped. False for an item without key or "=".
bool ComboNameNextItem(const char*& cursor, std::string& key, std::string& value);
/// Reads a whole item list; false unless every item parses and the text ends after them.
bool ComboNameParse(const char*& cursor, CStringArray& keys, CStringArray& values);

/// Tells whether a key (remote prefix already stripped) is a parameter of combination objects.
using ComboKeyCheck = std::function<bool(std::string_view key)>;
/// The combination name of the items (first, then more up to a null entry), each checked
/// with isComboKey; empty when an item does not parse or its key is not one of them.
std::string ComboNameBuildChecked(const char* first, const char* const* more, const ComboKeyCheck& isComboKey);
/// The combination name of the items, each key listed in the catalog for COMBO_OBJ (a
/// remote prefix stripped); empty when one is not.
std::string ComboNameBuild(const char* first, const char* const* more);
/// ComboNameBuild of the item texts given as arguments, the list ending with a null entry.
std::string ComboNameFormat(const char* first, ...);
/// Strips a remote prefix ("#R", one character and ":") from a key.
std::string_view ComboKeyStripRemote(std::string_view key);
/// The value of the last item of a name whose text holds the key; empty when none.
void ComboNameGetValue(const char* name, std::string& key);
