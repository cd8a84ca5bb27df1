// Containers: checked arrays, the key hash, map iteration order, sets, bags, flags.
#include "framework/util/containers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

TEST(KeyHash, KnownKeys) {
    struct Case { int32_t key; uint32_t hash; } cases[] = {
        {1, 16807u},
        {127773, static_cast<uint32_t>(-2836 + 0x7FFFFFFF)},  // negative branch
        {0, 0u},
        {-1, static_cast<uint32_t>(-16807 + 0x7FFFFFFF)},
        {2147483647, 2147483646u - 0x7FFFFFFF + 0x7FFFFFFF},  // 16807*1 - 2836*16807 < 0
    };
    for (const auto& c : cases) {
        // Division truncates toward zero, so -1 gives q = 0 and r = -1, hence h = -16807, which
        // the next line lifts into the positive range. For 127773, q = 1 and r = 0 give -2836,
        // lifted to 2147480811. The 64-bit type leaves room for the sign and the products.
        int64_t q = c.key / 127773, r = c.key % 127773, h = 16807 * r - 2836 * q;
        if (h < 0) h += 0x7FFFFFFF;
        EXPECT_EQ(KeyHash(c.key), static_cast<uint32_t>(h)) << c.key;
    }
    EXPECT_EQ(KeyHash(1), 16807u);
    EXPECT_EQ(KeyHash(127773), static_cast<uint32_t>(0x7FFFFFFF - 2836));
}

TEST(KeyHash, ParkMillerPublishedCheck) {
    // Park and Miller: from seed 1, the 10,000th value is 1043618065.
    int32_t value = 1;
    // Each hash becomes the next key, so one wrong step anywhere in the chain would spoil the
    // final value. The hash stays below 2^31 and fits the signed type.
    for (int i = 0; i < 10000; ++i) value = static_cast<int32_t>(KeyHash(value));
    EXPECT_EQ(value, 1043618065);
}

TEST(KeyHash, PointerKeysUseAllBits) {
    // The two addresses differ in bit 40 alone, so a hash that cut the pointer to 32 bits would
    // make them equal. They are never dereferenced, but the shift needs a 64-bit uintptr_t.
    auto* low = reinterpret_cast<int*>(uintptr_t{0x1000});
    auto* high = reinterpret_cast<int*>(uintptr_t{0x1000} | (uintptr_t{1} << 40));
    EXPECT_NE(RMapKeyTraits<int*>::Hash(low), RMapKeyTraits<int*>::Hash(high));
}

TEST(RArray, CheckedAccessAndCopy) {
    RArray<int> empty;
    // Copying an empty array must not allocate, which HasBlock shows.
    RArray<int> copy(empty);
    EXPECT_EQ(copy.GetSize(), 0);
    EXPECT_FALSE(copy.HasBlock());

    RArray<int> a(3);
    EXPECT_EQ(a.GetSize(), 3);
    a[2] = 7;
    // Valid indexes run from 0 to 2; the size itself and a negative index both throw instead of
    // touching memory.
    EXPECT_THROW(a[3], CInvalidArgException);
    EXPECT_THROW(a[-1], CInvalidArgException);
    RArray<int> b(a);
    EXPECT_EQ(b.GetSize(), 3);
    EXPECT_EQ(b[2], 7);
    // Puts the value 5 in twice, at indexes 1 and 2, and moves the old elements 1 and 2 up to 3
    // and 4, so the 7 ends at index 4.
    a.InsertAt(1, 5, 2);
    EXPECT_EQ(a.GetSize(), 5);
    EXPECT_EQ(a[1], 5);
    // Index 4 is valid, but two elements from there would reach index 5 in an array of 5. The
    // whole range is checked, not just its start.
    EXPECT_THROW(a.RemoveAt(4, 2), CInvalidArgException);
}

TEST(CPtrStack, LastIsTop) {
    CPtrStack<int*> stack;
    int x = 0, y = 0;
    stack.Push(&x);
    stack.Push(&y);
    EXPECT_EQ(stack[stack.GetUpperBound()], &y);
}

TEST(RMap, IterationFromStartOverOneEntryEndsAtNull) {
    RMapNameToValue<int> map;
    EXPECT_EQ(map.GetStartPosition(), nullptr);
    map["a"] = 1;
    // A filled map starts with a marker that stands before the first association, not with the
    // association itself, and an empty one starts with null. GetNextAssoc resolves the marker,
    // fills key and value, then moves the position on, to null after the last.
    POSITION pos = map.GetStartPosition();
    EXPECT_EQ(pos, kBeforeStartPosition);
    std::string key;
    int value = 0;
    map.GetNextAssoc(pos, key, value);
    EXPECT_EQ(key, "a");
    EXPECT_EQ(value, 1);
    EXPECT_EQ(pos, nullptr);
}

TEST(RMap, BucketOrderNewestFirstInChain) {
    // With one bucket every key shares the chain, so iteration is newest first.
    RMap<unsigned, int> one;
    // The bucket count is set before the first insertion, so all three keys land in the one chain.
    one.InitHashTable(1);
    for (unsigned k = 1; k <= 3; ++k) one[k] = static_cast<int>(k);
    std::vector<unsigned> order;
    for (POSITION pos = one.GetStartPosition(); pos;) order.push_back(one.GetNextKey(pos));
    EXPECT_EQ(order, (std::vector<unsigned>{3, 2, 1}));

    // With 17 buckets the order follows hash modulo 17, not insertion.
    RMap<unsigned, int> map;
    std::vector<unsigned> keys = {5, 1, 9, 2};
    for (unsigned k : keys) map[k] = 0;
    std::vector<unsigned> seen;
    for (POSITION pos = map.GetStartPosition(); pos;) seen.push_back(map.GetNextKey(pos));
    std::vector<unsigned> expected = keys;
    // KeyHash modulo 17 gives 4 for key 5, 5 for key 2, 11 for key 1 and 14 for key 9, so the
    // order is 5, 2, 1, 9. The keys must fall in different buckets: within one bucket the stable
    // sort keeps the oldest first, the reverse of the map's chain.
    std::stable_sort(expected.begin(), expected.end(),
                     [](unsigned a, unsigned b) { return KeyHash(a) % 17 < KeyHash(b) % 17; });
    EXPECT_EQ(seen, expected);
}

TEST(RMap, LookupRemoveCopy) {
    RMapStringToString map;
    map.SetAt("k", "v");
    std::string v;
    EXPECT_TRUE(map.Lookup("k", v));
    EXPECT_EQ(v, "v");
    EXPECT_FALSE(map.Lookup("K", v));  // case-sensitive
    ASSERT_NE(map.PLookup("k"), nullptr);
    EXPECT_EQ(map.PLookup("x"), nullptr);
    // The copy owns its associations, so removing the key from the source leaves it in the copy.
    RMapStringToString copy(map);
    EXPECT_TRUE(map.RemoveKey("k"));
    EXPECT_FALSE(map.Has("k"));
    EXPECT_TRUE(copy.Has("k"));
    RMapStringToValue<int> texts;
    texts["a"] = 4;
    // This map's Lookup returns a pointer to the value, or null for a miss, unlike the form above
    // that fills an argument.
    ASSERT_NE(texts.Lookup("a"), nullptr);
    EXPECT_EQ(*texts.Lookup("a"), 4);
}

TEST(RMap, RehashKeepsEntries) {
    RMap<int, int> map;
    for (int i = 0; i < 100; ++i) map[i] = i * 2;
    // Changing the bucket count of a filled map must relink its associations; dropping them or
    // leaving them in their old buckets would make the lookups below miss.
    map.InitHashTable(997);
    EXPECT_EQ(map.GetCount(), 100);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(*map.PLookup(i), i * 2);
}

// A map filled far past its buckets, with removals between the insertions, keeps the
// iteration order of buckets with newest-first chains, and finds, misses and removes exactly.
TEST(RMap, FilledMapKeepsBucketOrderAndLookups) {
    RMap<int, int> map;
    std::vector<std::vector<int>> model(17);  // each bucket's chain, newest first
    // Expects the key to be in its chain, since erasing at the end iterator is undefined. Both
    // callers make sure of that.
    auto modelRemove = [&](int key) {
        auto& chain = model[KeyHash(key) % 17];
        chain.erase(std::find(chain.begin(), chain.end(), key));
    };
    for (int k = 0; k < 5000; ++k) {
        map[k] = k + 1;
        auto& chain = model[KeyHash(k) % 17];
        chain.insert(chain.begin(), k);
        // Removes the key before each k of the form 3m+2, so 1 goes when 2 is added and 4 when 5
        // is added. Key 4999 would go at 5000, which the loop does not reach, so it stays.
        if (k % 3 == 2) {
            ASSERT_TRUE(map.RemoveKey(k - 1));
            modelRemove(k - 1);
        }
    }
    for (int k = 0; k < 5000; k += 7) {
        // Keys with remainder 1 are already gone, so removing them must report false. The
        // exception, 4999, is no multiple of 7 and does not come up here.
        ASSERT_EQ(map.RemoveKey(k), k % 3 != 1) << k;
        if (k % 3 != 1) modelRemove(k);
    }
    std::vector<int> expected;
    // Joining the chains from bucket 0 to 16 gives the order in which the map must iterate.
    for (const auto& chain : model) expected.insert(expected.end(), chain.begin(), chain.end());
    std::vector<int> seen;
    for (POSITION pos = map.GetStartPosition(); pos;) seen.push_back(map.GetNextKey(pos));
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(map.GetCount(), static_cast<int>(expected.size()));
    for (int k = 0; k < 5000; ++k) {
        bool present = std::find(expected.begin(), expected.end(), k) != expected.end();
        ASSERT_EQ(map.Has(k), present ? 1 : 0) << k;
        if (present) {
            EXPECT_EQ(*map.PLookup(k), k + 1);
        }
    }
    RMap<int, int> copy(map);
    std::vector<int> copied;
    // Inserting the source's associations one by one in iteration order would reverse every chain,
    // so an equal order shows that the copy keeps the chains as they were.
    copy.ForEach([&](int key, int) { copied.push_back(key); });
    EXPECT_EQ(copied, expected);
}

// A map assigned from one of another bucket count takes that count with buckets of its own
// size: lookups, the iteration order and later insertions agree with a copy of the source.
TEST(RMap, AssignedFromAnotherBucketCountKeepsOrderAndLookups) {
    auto orderOf = [](const RMap<int, int>& map) {
        std::vector<int> keys;
        map.ForEach([&](int key, int) { keys.push_back(key); });
        return keys;
    };
    // Covers taking on more buckets, fewer buckets and the same number.
    for (auto [targetSize, sourceSize] : {std::pair{17u, 997u}, std::pair{997u, 17u}, std::pair{5u, 5u}}) {
        SCOPED_TRACE(std::to_string(targetSize) + " from " + std::to_string(sourceSize));
        RMap<int, int> source(sourceSize);
        for (int k = 0; k < 3000; ++k) source[k] = k + 1;
        RMap<int, int> target(targetSize);
        // The keys run from -1 to -40 and do not occur in the source, so any that survived the
        // assignment would show up in the order and in the check for -1.
        for (int k = 0; k < 40; ++k) target[-k - 1] = k;  // buckets in use before the assignment
        target = source;
        RMap<int, int> copy(source);
        EXPECT_EQ(target.GetHashTableSize(), sourceSize);
        EXPECT_EQ(orderOf(target), orderOf(copy));
        for (int k = 0; k < 3000; ++k) ASSERT_EQ(*target.PLookup(k), k + 1) << k;
        EXPECT_FALSE(target.Has(-1));
        // Each new key goes into both maps. Were the target's bucket array and its count out of
        // step, the new associations would land elsewhere than in the copy.
        for (int k = 3000; k < 3100; ++k) target[k] = copy[k] = k + 1;
        EXPECT_EQ(orderOf(target), orderOf(copy));
    }
}

// The first association lives inside the map and the rest in blocks the map reuses: moving a
// map of any size (none, the inside one alone, both kinds, past the index) keeps its order and
// lookups, an association keeps its address while others come and go, and a map emptied and
// filled again iterates as a new one.
TEST(RMap, MovedEmptiedAndRefilledMapsKeepOrderAndPlaces) {
    auto orderOf = [](const RMap<std::string, int>& map) {
        std::vector<std::string> keys;
        map.ForEach([&](const std::string& key, int) { keys.push_back(key); });
        return keys;
    };
    auto fill = [](RMap<std::string, int>& map, int count) {
        for (int k = 0; k < count; ++k) map["key " + std::to_string(k)] = k;
    };
    for (int count : {0, 1, 2, 40}) {
        SCOPED_TRACE(count);
        RMap<std::string, int> map;
        fill(map, count);
        const std::vector<std::string> order = orderOf(map);
        ASSERT_EQ(static_cast<int>(order.size()), count);

        // Taken before the churn to compare addresses later; with no entries there is no
        // association to watch, and the check is skipped.
        int* first = count ? map.PLookup("key 0") : nullptr;
        for (int k = 0; k < 100; ++k) map["other " + std::to_string(k)] = -k;
        for (int k = 0; k < 100; k += 2) map.RemoveKey("other " + std::to_string(k));
        if (first) EXPECT_EQ(map.PLookup("key 0"), first) << "an association keeps its place";
        // The even keys were just removed, so adding them again makes the map use places that were
        // freed in between.
        for (int k = 0; k < 100; k += 2) map["other " + std::to_string(k)] = -k;
        for (int k = 0; k < 100; ++k) map.RemoveKey("other " + std::to_string(k));
        EXPECT_EQ(orderOf(map), order);

        RMap<std::string, int> moved(std::move(map));
        EXPECT_EQ(orderOf(moved), order);
        // The map promises to be empty after the move, and the refill further down relies on it.
        EXPECT_TRUE(map.IsEmpty());
        RMap<std::string, int> assigned;
        // Three old entries must give way to the moved ones; with a count of 0 the result has to
        // be empty.
        fill(assigned, 3);
        assigned = std::move(moved);
        EXPECT_EQ(orderOf(assigned), order);
        for (int k = 0; k < count; ++k) EXPECT_EQ(*assigned.PLookup("key " + std::to_string(k)), k);

        fill(map, count);  // the moved-from map takes associations again
        EXPECT_EQ(orderOf(map), order);
        // Emptying must reset the map far enough that the same insertions give the same order as
        // in a new one.
        assigned.RemoveAll();
        fill(assigned, count);
        EXPECT_EQ(orderOf(assigned), order);
    }
}

TEST(CSet, AddTwiceRemove) {
    int x = 0;
    CSet<int*> set;
    set.Add(&x);
    // Adding a member again changes nothing, so a single Remove is enough to take it out.
    set.Add(&x);
    EXPECT_EQ(set.GetCount(), 1);
    EXPECT_TRUE(set.Remove(&x));
    EXPECT_EQ(set.Has(&x), 0);
}

TEST(CBag, CountsOneMemberThreeTimes) {
    int x = 0;
    CBag<int*> bag;
    // Add returns the count of that member after the addition, so it also tells a first addition
    // from a repeated one.
    EXPECT_EQ(bag.Add(&x), 1u);
    EXPECT_EQ(bag.Add(&x), 2u);
    EXPECT_EQ(bag.Add(&x), 3u);
    EXPECT_EQ(bag.Count(&x), 3u);
    int members = 0;
    // The walk visits each distinct member once whatever its count, so three additions of one
    // pointer make one step.
    for (POSITION pos = bag.GetStartPosition(); pos; ++members) EXPECT_EQ(bag.GetNext(pos), &x);
    EXPECT_EQ(members, 1);
    int y = 0;
    EXPECT_EQ(bag.Count(&y), 0u);
}

TEST(CFlags, Bits) {
    enum class State { A = 0x2, B = 0x4 };
    CFlags<State> flags(0x6);
    EXPECT_TRUE(flags.IsSet(0x2));
    // IsSet needs all the bits asked for: 0x6 lacks bit 0x1 of 0x3, so it is false. IsAnySet
    // returns the bits in common, here 0x6 & 0x3 = 0x2.
    EXPECT_FALSE(flags.IsSet(0x3));
    EXPECT_EQ(flags.IsAnySet(0x3), 0x2u);
    flags.Clear(0x4);
    EXPECT_EQ(flags.Get(), 0x2u);
    // Set returns the bits just set and not the whole value, which would be 0x12 with the 0x2
    // still there.
    EXPECT_EQ(flags.Set(0x10), 0x10u);
    EXPECT_TRUE(flags.HasAny(0x11));
    flags.Reset();
    EXPECT_EQ(flags.Get(), 0u);
}
