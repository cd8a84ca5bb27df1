// Per-user values of the program: a text file in place of the user's registry key. Value
// names are opaque keys ("LastDir\soils"); the part before the last backslash is the key path.
#pragma once
#include <string>

/// The file that holds the values: $EROVAN2_REGISTRY, else $XDG_CONFIG_HOME/erovan2/registry,
/// else ~/.config/erovan2/registry.
std::string RegistryFilePath();

/// Stores a value; false for a null or empty name or when the file cannot be written.
bool RegistryWriteStr(const char* name, const char* text);
/// The stored value, whole; "" for a null or empty name or a missing value.
std::string RegistryReadStr(const char* name);
/// Removes a value; true when it is no longer stored.
bool RegistryDeleteStr(const char* name);
