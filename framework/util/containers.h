// The framework's containers: checked arrays, chained hash maps whose iteration order
// (bucket order, newest first within a bucket) later code relies on and whose lookups stay
// constant-time however full they get, sets and bags built
// on the maps, a flag word and a pointer stack. Containers of pointers never delete the
// pointed-to objects; owners do.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <sanitizer/asan_interface.h>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "framework/util/exceptions.h"

/// An iteration position of a map: null ends, kBeforeStartPosition starts.
using POSITION = void*;
inline POSITION const kBeforeStartPosition = reinterpret_cast<POSITION>(static_cast<intptr_t>(-1));

/// One step of the Park-Miller minimal standard generator (Schrage's method): the hash
/// of integer and pointer keys.
inline uint32_t KeyHash(int32_t key) {
    int64_t q = key / 127773;
    int64_t r = key % 127773;
    int64_t h = 16807 * r - 2836 * q;
    if (h < 0) h += 0x7FFFFFFF;
    return static_cast<uint32_t>(h);
}

/// Hash of text keys: h = h * 33 + byte, from 0, over the unsigned bytes.
inline uint32_t TextKeyHash(std::string_view text) {
    uint32_t h = 0;
    for (unsigned char c : text) h = (h << 5) + h + c;
    return h;
}

/// How a map hashes and compares its keys; text keys are looked up by view without copying.
template <class KEY, class Enable = void>
struct RMapKeyTraits {
    using View = KEY;
    static uint32_t Hash(const KEY& key) {
        if constexpr (std::is_pointer_v<KEY>) {
            auto bits = reinterpret_cast<uint64_t>(key);
            return KeyHash(static_cast<int32_t>(static_cast<uint32_t>(bits ^ (bits >> 32))));
        } else {
            return KeyHash(static_cast<int32_t>(key));
        }
    }
    static bool Equal(const KEY& stored, const KEY& key) { return stored == key; }
};

template <>
struct RMapKeyTraits<std::string> {
    using View = std::string_view;
    static uint32_t Hash(std::string_view key) { return TextKeyHash(key); }
    static bool Equal(const std::string& stored, std::string_view key) { return stored == key; }
};

/// An array with checked element access (an index outside [0, size) throws).
template <class TYPE>
class RArray {
public:
    RArray() = default;
    explicit RArray(int size) : m_data(size > 0 ? static_cast<size_t>(size) : 0) {}
    RArray(const RArray&) = default;
    RArray(RArray&&) noexcept = default;
    RArray& operator=(const RArray&) = default;
    RArray& operator=(RArray&&) noexcept = default;

    int GetSize() const { return static_cast<int>(m_data.size()); }
    int GetCount() const { return GetSize(); }
    int GetUpperBound() const { return GetSize() - 1; }
    bool IsEmpty() const { return m_data.empty(); }
    void SetSize(int size) { m_data.resize(size > 0 ? static_cast<size_t>(size) : 0); }

    TYPE& operator[](int index) { return m_data[Checked(index)]; }
    const TYPE& operator[](int index) const { return m_data[Checked(index)]; }
    TYPE& ElementAt(int index) { return m_data[Checked(index)]; }
    const TYPE& GetAt(int index) const { return m_data[Checked(index)]; }
    void SetAt(int index, const TYPE& value) { m_data[Checked(index)] = value; }
    /// Sets the element, growing the array when the index is past its end.
    void SetAtGrow(int index, const TYPE& value) {
        if (index < 0) throw CInvalidArgException("negative array index");
        if (index >= GetSize()) SetSize(index + 1);
        m_data[static_cast<size_t>(index)] = value;
    }

    int Add(const TYPE& value) {
        m_data.push_back(value);
        return GetUpperBound();
    }
    int Append(const RArray& other) {
        int first = GetSize();
        m_data.insert(m_data.end(), other.m_data.begin(), other.m_data.end());
        return first;
    }
    void Copy(const RArray& other) { m_data = other.m_data; }
    /// Inserts count copies at the index; an index at or past the end appends after growing.
    void InsertAt(int index, const TYPE& value, int count = 1) {
        if (index < 0 || count < 0) throw CInvalidArgException("bad insert position");
        if (index > GetSize()) SetSize(index);
        m_data.insert(m_data.begin() + index, static_cast<size_t>(count), value);
    }
    void RemoveAt(int index, int count = 1) {
        if (index < 0 || count < 0 || index + count > GetSize()) throw CInvalidArgException("bad remove range");
        m_data.erase(m_data.begin() + index, m_data.begin() + index + count);
    }
    void RemoveAll() { m_data.clear(); }

    TYPE* GetData() { return m_data.data(); }
    const TYPE* GetData() const { return m_data.data(); }
    /// True when storage is allocated (an empty copy has none).
    bool HasBlock() const { return m_data.capacity() > 0; }

    auto begin() { return m_data.begin(); }
    auto end() { return m_data.end(); }
    auto begin() const { return m_data.begin(); }
    auto end() const { return m_data.end(); }

private:
    size_t Checked(int index) const {
        if (index < 0 || index >= GetSize()) throw CInvalidArgException("array index out of range");
        return static_cast<size_t>(index);
    }
    std::vector<TYPE> m_data;
};

/// Texts in an array, and pointers to texts.
using CStringArray = RArray<std::string>;
using CStringPtrArray = RArray<std::string*>;

/// A stack over an array: Push appends, the last element is the top.
template <class TYPE>
class CPtrStack : public RArray<TYPE> {
public:
    void Push(TYPE value) { this->Add(value); }
};

/// A hash map with chained buckets. New associations go to the head of their bucket's
/// chain; iteration runs bucket by bucket. Starts with 17 buckets; InitHashTable before
/// the first insertion sets another count. The buckets only fix the iteration order, which
/// callers rely on (the first output of a function, the order dependants are queued in):
/// lookups go through a separate index that doubles as the map fills, and the bucket chains
/// are linked both ways, so removal does not walk them.
/// Most maps hold one association (a function's output, an input's one reader): the first
/// lives inside the map, and the buckets are made only for a second. Further associations
/// come from blocks the map keeps, so that an association removed and added again (the
/// inputs of every run) reuses its place and allocates nothing. An association keeps its
/// address while it is in the map, unless the map itself is moved.
template <class KEY, class VALUE>
class RMap {
    using Traits = RMapKeyTraits<KEY>;
    using KeyView = typename Traits::View;

    struct CAssoc {
        CAssoc* pNext;
        CAssoc* pPrev;
        CAssoc* pIndexNext;
        uint32_t nHashValue;
        KEY key;
        VALUE value;
    };
    /// Raw room for one association.
    struct alignas(CAssoc) CSlot {
        unsigned char bytes[sizeof(CAssoc)];
    };
    /// A block of slots the map carves associations from; blocks are kept until the map goes.
    struct CBlock {
        CBlock* next;
        unsigned capacity;
        unsigned used;
        CSlot* Slots() { return reinterpret_cast<CSlot*>(this + 1); }
    };
    static_assert(sizeof(CBlock) % alignof(CAssoc) == 0, "slots follow the block header");
    /// A slot freed for reuse, linked to the next free one.
    struct CFreeSlot {
        CFreeSlot* next;
    };

public:
    RMap() = default;
    explicit RMap(unsigned hashSize) : m_hashTableSize(hashSize ? hashSize : 17) {}
    RMap(const RMap& other) : m_hashTableSize(other.m_hashTableSize) { CopyFrom(other); }
    RMap& operator=(const RMap& other) {
        if (this != &other) {
            RemoveAll();
            // Buckets kept from before serve only a map of the same bucket count.
            if (m_hashTableSize != other.m_hashTableSize) m_buckets.clear();
            m_hashTableSize = other.m_hashTableSize;
            CopyFrom(other);
        }
        return *this;
    }
    RMap(RMap&& other) noexcept { Swap(other); }
    RMap& operator=(RMap&& other) noexcept {
        if (this != &other) {
            RemoveAll();
            Swap(other);
        }
        return *this;
    }
    ~RMap() {
        RemoveAll();
        FreeBlocks();
    }

    int GetCount() const { return m_count; }
    int GetSize() const { return m_count; }
    bool IsEmpty() const { return m_count == 0; }
    unsigned GetHashTableSize() const { return m_hashTableSize; }

    /// Sets the bucket count; existing associations are rehashed into the new buckets.
    void InitHashTable(unsigned hashSize) {
        if (hashSize == 0) hashSize = 1;
        std::vector<CAssoc*> old;
        old.swap(m_buckets);
        m_hashTableSize = hashSize;
        if (old.empty()) return;  // one association at most: its order does not change
        m_buckets.assign(m_hashTableSize, nullptr);
        for (CAssoc* head : old) {
            while (head) {
                CAssoc* next = head->pNext;
                LinkInBucket(head);
                head = next;
            }
        }
    }

    bool Lookup(const KeyView& key, VALUE& value) const {
        const CAssoc* a = Find(key);
        if (!a) return false;
        value = a->value;
        return true;
    }
    VALUE* PLookup(const KeyView& key) {
        CAssoc* a = Find(key);
        return a ? &a->value : nullptr;
    }
    const VALUE* PLookup(const KeyView& key) const {
        const CAssoc* a = Find(key);
        return a ? &a->value : nullptr;
    }
    int Has(const KeyView& key) const { return Find(key) ? 1 : 0; }

    /// The value under the key, created with a default value when absent.
    VALUE& operator[](const KeyView& key) {
        uint32_t hash = Traits::Hash(key);
        if (CAssoc* a = FindHashed(key, hash)) return a->value;
        return NewAssoc(KEY(key), hash)->value;
    }
    void SetAt(const KeyView& key, const VALUE& value) { (*this)[key] = value; }

    bool RemoveKey(const KeyView& key) {
        CAssoc* a = Find(key);
        if (!a) return false;
        Unlink(a);
        FreeAssoc(a);
        --m_count;
        return true;
    }

    /// Keeps the buckets and the blocks: a map emptied is usually filled again (a function's
    /// inputs on every run).
    void RemoveAll() {
        if (m_buckets.empty() && m_count == 1) FreeAssoc(InlineAssoc());
        for (CAssoc*& head : m_buckets) {
            while (head) {
                CAssoc* next = head->pNext;
                FreeAssoc(head);
                head = next;
            }
        }
        m_index.clear();
        m_indexBits = 0;
        m_count = 0;
    }

    POSITION GetStartPosition() const { return m_count == 0 ? nullptr : kBeforeStartPosition; }

    /// Returns the association at the position and advances the position.
    void GetNextAssoc(POSITION& pos, KEY& key, VALUE& value) const {
        const CAssoc* a = Step(pos);
        key = a->key;
        value = a->value;
    }
    /// Returns the key at the position and advances the position.
    const KEY& GetNextKey(POSITION& pos) const { return Step(pos)->key; }
    /// Returns the value at the position and advances the position.
    VALUE& GetNextValue(POSITION& pos) { return const_cast<CAssoc*>(Step(pos))->value; }

    /// Calls f(key, value) for every association in iteration order.
    template <class F>
    void ForEach(F&& f) const {
        if (m_buckets.empty()) {
            if (m_count == 1) f(InlineAssoc()->key, InlineAssoc()->value);
            return;
        }
        for (const CAssoc* head : m_buckets)
            for (const CAssoc* a = head; a; a = a->pNext) f(a->key, a->value);
    }

private:
    /// Up to this many associations per bucket on average the buckets serve lookups alone.
    static constexpr int kMaxChainWithoutIndex = 2;

    const CAssoc* Find(const KeyView& key) const { return FindHashed(key, Traits::Hash(key)); }
    CAssoc* Find(const KeyView& key) { return FindHashed(key, Traits::Hash(key)); }
    CAssoc* FindHashed(const KeyView& key, uint32_t hash) const {
        if (!m_index.empty()) {
            for (CAssoc* a = m_index[IndexSlot(hash)]; a; a = a->pIndexNext)
                if (a->nHashValue == hash && Traits::Equal(a->key, key)) return a;
            return nullptr;
        }
        if (m_buckets.empty()) {
            CAssoc* single = m_count == 1 ? const_cast<CAssoc*>(InlineAssoc()) : nullptr;
            return single && single->nHashValue == hash && Traits::Equal(single->key, key) ? single : nullptr;
        }
        for (CAssoc* a = m_buckets[hash % m_hashTableSize]; a; a = a->pNext)
            if (a->nHashValue == hash && Traits::Equal(a->key, key)) return a;
        return nullptr;
    }
    CAssoc* NewAssoc(KEY&& key, uint32_t hash) {
        if (m_buckets.empty()) {
            if (m_count == 0) {
                CAssoc* single = MakeAssoc(std::move(key), hash);
                ++m_count;
                return single;
            }
            m_buckets.assign(m_hashTableSize, nullptr);
            LinkInBucket(InlineAssoc());
        }
        CAssoc* a = MakeAssoc(std::move(key), hash);
        LinkInBucket(a);
        ++m_count;
        if (!m_index.empty()) {
            LinkInIndex(a);
            if (static_cast<size_t>(m_count) > m_index.size()) BuildIndex(m_indexBits + 1);
        } else if (static_cast<size_t>(m_count) > kMaxChainWithoutIndex * static_cast<size_t>(m_hashTableSize)) {
            unsigned bits = 4;
            while ((size_t{1} << bits) < static_cast<size_t>(m_count)) ++bits;
            BuildIndex(bits + 1);
        }
        return a;
    }
    void LinkInBucket(CAssoc* a) {
        CAssoc*& bucket = m_buckets[a->nHashValue % m_hashTableSize];
        a->pPrev = nullptr;
        a->pNext = bucket;
        if (bucket) bucket->pPrev = a;
        bucket = a;
    }
    /// Fibonacci hashing spreads keys whose hashes differ only in high bits.
    size_t IndexSlot(uint32_t hash) const { return (hash * 0x9E3779B1u) >> (32 - m_indexBits); }
    void LinkInIndex(CAssoc* a) {
        CAssoc*& slot = m_index[IndexSlot(a->nHashValue)];
        a->pIndexNext = slot;
        slot = a;
    }
    void BuildIndex(unsigned bits) {
        m_indexBits = bits;
        m_index.assign(size_t{1} << bits, nullptr);
        for (CAssoc* head : m_buckets)
            for (CAssoc* a = head; a; a = a->pNext) LinkInIndex(a);
    }
    const CAssoc* Step(POSITION& pos) const {
        const CAssoc* a = static_cast<const CAssoc*>(pos);
        if (m_buckets.empty()) {
            if (pos != kBeforeStartPosition || m_count != 1) throw CInvalidArgException("map position past the end");
            pos = nullptr;
            return InlineAssoc();
        }
        if (pos == kBeforeStartPosition) {
            a = nullptr;
            for (const CAssoc* head : m_buckets)
                if (head) {
                    a = head;
                    break;
                }
        }
        if (!a) throw CInvalidArgException("map position past the end");
        const CAssoc* next = a->pNext;
        for (size_t b = a->nHashValue % m_hashTableSize + 1; !next && b < m_buckets.size(); ++b)
            next = m_buckets[b];
        pos = const_cast<CAssoc*>(next);
        return a;
    }
    void CopyFrom(const RMap& other) {
        if (other.m_buckets.empty() && other.m_count == 1) {
            const CAssoc* single = other.InlineAssoc();
            NewAssoc(KEY(single->key), single->nHashValue)->value = single->value;
            return;
        }
        // Re-inserting each bucket's chain from its tail keeps the chain order of the source.
        for (const CAssoc* head : other.m_buckets) {
            std::vector<const CAssoc*> chain;
            for (const CAssoc* a = head; a; a = a->pNext) chain.push_back(a);
            for (auto it = chain.rbegin(); it != chain.rend(); ++it)
                NewAssoc(KEY((*it)->key), (*it)->nHashValue)->value = (*it)->value;
        }
    }
    void Swap(RMap& other) noexcept {
        // The association inside each map moves out first: it stays with its map's blocks.
        MoveOutInline();
        other.MoveOutInline();
        std::swap(m_buckets, other.m_buckets);
        std::swap(m_hashTableSize, other.m_hashTableSize);
        std::swap(m_index, other.m_index);
        std::swap(m_indexBits, other.m_indexBits);
        std::swap(m_count, other.m_count);
        std::swap(m_blocks, other.m_blocks);
        std::swap(m_free, other.m_free);
    }

    CAssoc* InlineAssoc() { return reinterpret_cast<CAssoc*>(&m_inline); }
    const CAssoc* InlineAssoc() const { return reinterpret_cast<const CAssoc*>(&m_inline); }

    /// An association in the map's own slot when that is free, else in a free slot of the
    /// blocks, else in a new block twice the size of the last (up to kMaxBlock slots).
    CAssoc* MakeAssoc(KEY&& key, uint32_t hash) {
        enum { kInline, kFree, kCarved } from;
        void* place;
        if (!m_inlineUsed) {
            from = kInline;
            place = &m_inline;
        } else if (m_free) {
            from = kFree;
            place = m_free;
            ASAN_UNPOISON_MEMORY_REGION(place, sizeof(CSlot));
        } else {
            if (!m_blocks || m_blocks->used == m_blocks->capacity) {
                const unsigned capacity = m_blocks ? std::min(2 * m_blocks->capacity, kMaxBlock) : 2;
                void* memory = ::operator new(sizeof(CBlock) + capacity * sizeof(CSlot));
                m_blocks = new (memory) CBlock{m_blocks, capacity, 0};
            }
            from = kCarved;
            place = &m_blocks->Slots()[m_blocks->used];
        }
        CFreeSlot* nextFree = from == kFree ? m_free->next : nullptr;
        CAssoc* a;
        try {
            a = new (place) CAssoc{nullptr, nullptr, nullptr, hash, std::move(key), VALUE()};
        } catch (...) {
            if (from == kFree) PoisonFree(m_free);
            throw;
        }
        if (from == kInline)
            m_inlineUsed = true;
        else if (from == kFree)
            m_free = nextFree;
        else
            ++m_blocks->used;
        return a;
    }
    /// Destroys an association and keeps its slot for the next one.
    void FreeAssoc(CAssoc* a) {
        a->~CAssoc();
        if (a == InlineAssoc()) {
            m_inlineUsed = false;
            return;
        }
        auto* slot = reinterpret_cast<CFreeSlot*>(a);
        slot->next = m_free;
        m_free = slot;
        PoisonFree(slot);
    }
    /// A free slot is poisoned for AddressSanitizer past its link, so that use of a removed
    /// association is still caught.
    static void PoisonFree(CFreeSlot* slot) {
        ASAN_POISON_MEMORY_REGION(reinterpret_cast<char*>(slot) + sizeof(CFreeSlot), sizeof(CSlot) - sizeof(CFreeSlot));
    }
    void FreeBlocks() {
        while (m_blocks) {
            CBlock* next = m_blocks->next;
            ASAN_UNPOISON_MEMORY_REGION(m_blocks->Slots(), m_blocks->capacity * sizeof(CSlot));
            ::operator delete(m_blocks);
            m_blocks = next;
        }
        m_free = nullptr;
    }
    /// Takes an association out of its bucket's chain and out of the index.
    void Unlink(CAssoc* a) {
        if (m_buckets.empty()) return;
        if (a->pPrev)
            a->pPrev->pNext = a->pNext;
        else
            m_buckets[a->nHashValue % m_hashTableSize] = a->pNext;
        if (a->pNext) a->pNext->pPrev = a->pPrev;
        if (!m_index.empty()) {
            CAssoc** link = &m_index[IndexSlot(a->nHashValue)];
            while (*link != a) link = &(*link)->pIndexNext;
            *link = a->pIndexNext;
        }
    }
    /// Moves the association held inside the map into a slot of the blocks, in the same
    /// place of its chain and of the index.
    void MoveOutInline() {
        if (!m_inlineUsed) return;
        CAssoc* inner = InlineAssoc();
        CAssoc* outer = MakeAssoc(std::move(inner->key), inner->nHashValue);  // the room inside is taken
        outer->value = std::move(inner->value);
        if (!m_buckets.empty()) {
            outer->pNext = inner->pNext;
            outer->pPrev = inner->pPrev;
            if (outer->pPrev)
                outer->pPrev->pNext = outer;
            else
                m_buckets[outer->nHashValue % m_hashTableSize] = outer;
            if (outer->pNext) outer->pNext->pPrev = outer;
            if (!m_index.empty()) {
                CAssoc** link = &m_index[IndexSlot(outer->nHashValue)];
                while (*link != inner) link = &(*link)->pIndexNext;
                *link = outer;
                outer->pIndexNext = inner->pIndexNext;
            }
        } else {
            // One association without buckets: it needs them once it is no longer inside.
            m_buckets.assign(m_hashTableSize, nullptr);
            LinkInBucket(outer);
        }
        FreeAssoc(inner);
    }

    /// The most slots of one block.
    static constexpr unsigned kMaxBlock = 256;

    std::vector<CAssoc*> m_buckets;  ///< empty while the map holds one association at most
    unsigned m_hashTableSize = 17;
    std::vector<CAssoc*> m_index;  ///< empty until the buckets' chains grow long
    unsigned m_indexBits = 0;
    int m_count = 0;
    bool m_inlineUsed = false;
    CSlot m_inline;  ///< the first association's room
    CBlock* m_blocks = nullptr;  ///< the newest block first
    CFreeSlot* m_free = nullptr;  ///< slots of the blocks freed for reuse
};

/// Values by name (the base of the catalogs and of the per-object function table).
template <class VALUE>
using RMapNameToValue = RMap<std::string, VALUE>;

/// Values by text; Lookup(text) also answers a pointer to the value.
template <class VALUE>
class RMapStringToValue : public RMap<std::string, VALUE> {
public:
    using RMap<std::string, VALUE>::RMap;
    using RMap<std::string, VALUE>::Lookup;
    VALUE* Lookup(std::string_view text) { return this->PLookup(text); }
    const VALUE* Lookup(std::string_view text) const { return this->PLookup(text); }
};

/// Texts by value (reverse maps such as file object to name).
template <class VALUE>
using RMapValueToString = RMap<VALUE, std::string>;

using RMapStringToString = RMap<std::string, std::string>;

/// A set: members are the keys of a map with the value 1.
template <class KEY>
class CSetEx : public RMap<KEY, unsigned> {
    using Base = RMap<KEY, unsigned>;
    using KeyView = typename RMapKeyTraits<KEY>::View;

public:
    using Base::Base;
    void Add(const KeyView& member) { this->SetAt(member, 1u); }
    bool Remove(const KeyView& member) { return this->RemoveKey(member); }
    /// Returns the member at the position and advances the position.
    const KEY& GetNext(POSITION& pos) const { return this->GetNextKey(pos); }
};

template <class KEY>
using CSet = CSetEx<KEY>;

/// A multiset: each member carries a count.
template <class KEY>
class CBagEx : public CSetEx<KEY> {
    using KeyView = typename RMapKeyTraits<KEY>::View;

public:
    using CSetEx<KEY>::CSetEx;
    /// Raises the member's count by one and returns the new count.
    unsigned Add(const KeyView& member) {
        unsigned& count = (*this)[member];
        return ++count;
    }
    unsigned Count(const KeyView& member) const {
        const unsigned* count = this->PLookup(member);
        return count ? *count : 0;
    }
};

template <class KEY>
using CBag = CBagEx<KEY>;

/// A 32-bit flag word whose bits are the values of an enumeration.
template <class ENUM>
class CFlags {
public:
    explicit CFlags(uint32_t word = 0) : m_word(word) {}
    uint32_t Set(uint32_t mask) {
        m_word |= mask;
        return mask;
    }
    void Clear(uint32_t mask) { m_word &= ~mask; }
    bool IsSet(uint32_t mask) const { return (m_word & mask) == mask; }
    uint32_t IsAnySet(uint32_t mask) const { return m_word & mask; }
    bool HasAny(uint32_t mask) const { return (m_word & mask) != 0; }
    uint32_t Get() const { return m_word; }
    void Reset() { m_word = 0; }

private:
    uint32_t m_word;
};
