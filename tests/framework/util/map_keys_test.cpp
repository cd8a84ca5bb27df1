// The key listing of name-keyed maps: keys appended after what the array holds, one per entry,
// in the map's walking order.
#include "framework/util/map_keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

TEST(MapKeys, KeysAreAppendedAfterTheTextsAlreadyThere) {
    RMapNameToValue<CObjectPref*> objects;
    objects.SetAt("SOIL", nullptr);
    objects.SetAt("SLOPE", nullptr);
    objects.SetAt("CLIMATE", nullptr);
    CStringArray keys;
    keys.Add("first");
    keys.Add("second");
    RMapNameGetKeys(objects, keys);
    ASSERT_EQ(keys.GetSize(), 5);
    EXPECT_EQ(keys[0], "first");
    EXPECT_EQ(keys[1], "second");
    std::vector<std::string> listed(keys.begin() + 2, keys.end());
    std::vector<std::string> walked;
    objects.ForEach([&](const std::string& key, CObjectPref*) { walked.push_back(key); });
    EXPECT_EQ(listed, walked);
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{"CLIMATE", "SLOPE", "SOIL"}));
}

TEST(MapKeys, AnEmptyMapAddsNothing) {
    RMapNameToValue<CVisualPref*> visuals;
    CStringArray keys;
    keys.Add("kept");
    CMapStringGetKeys(visuals, keys);
    ASSERT_EQ(keys.GetSize(), 1);
    EXPECT_EQ(keys[0], "kept");
}

}  // namespace
