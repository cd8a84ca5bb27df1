// The listing of the keys of a name-keyed map into an array of texts, as the template writer
// lists its preference maps: appended in the map's walking order, not sorted.
#pragma once
#include <string>

#include "framework/util/containers.h"

class CVisualPref;
class CObjectPref;

/// Appends every key of the map to the array, after the texts already there.
template <class VALUE>
void MapAppendKeys(const RMapNameToValue<VALUE>& map, CStringArray& keys) {
    POSITION position = map.GetStartPosition();
    while (position) keys.Add(map.GetNextKey(position));
}

/// The keys of the visual preferences of a folder or table.
inline void CMapStringGetKeys(const RMapNameToValue<CVisualPref*>& map, CStringArray& keys) {
    MapAppendKeys(map, keys);
}

/// The keys of a template's object preferences.
inline void RMapNameGetKeys(const RMapNameToValue<CObjectPref*>& map, CStringArray& keys) {
    MapAppendKeys(map, keys);
}
