// The key text of combination objects.
#pragma once
#include <string>

class CSubObj;

/// The key text of a combination (or cell) object: its eighteen CELL_ parameters as
/// COMBO_ items of a combination name; recorded as inputs only when record is non-zero
/// (CELL_COMBO_TYPE never). Empty for a null object.
std::string ComboKeyText(CSubObj* object, int record);
