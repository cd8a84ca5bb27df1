// The MASC aggregate pools: class set-up and clearing, component reads through a parsed selector
// (no allocation per read), and the portion moves between large- and small-aggregate classes.
#include "science/common/masc_pools.h"
#include "science/common/constants.h"

#include <algorithm>
#include <array>
#include <utility>

#include "framework/util/exceptions.h"

namespace {

constexpr uint8_t kMascMinerals = kMascClay | kMascSilt | kMascSand;
constexpr uint8_t kMascLargePools = kMascMinerals | kMascOA | kMascOB | kMascOY;

// The match is a case-sensitive substring test, so one name can satisfy several of the tests built
// on it.
bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

/// The pools of a small-aggregate class that a name on the exact list adds; 0 for any other name.
uint8_t SmallPoolsOf(std::string_view name) {
    // The match must be exact: a name such as "SAND_ALL" is not here, so it selects no small pool
    // even though its "ALL" asks a large class to include its small ones. "OM_SUM" and "OM_OO"
    // both end up as the single organic pool OO.
    static constexpr std::array<std::string_view, 10> kNames = {
        "MINERAL",  "MINERAL_ALL", "CLAY",      "CLAY_ALL", "SILT",
        "SILT_ALL", "OM_OO",       "OM_OO_ALL", "OM_SUM",   "OM_SUM_ALL"};
    if (std::find(kNames.begin(), kNames.end(), name) == kNames.end()) return 0;
    uint8_t pools = 0;
    if (Contains(name, "CLAY") || Contains(name, "MINERAL")) pools |= kMascClay;
    if (Contains(name, "SILT") || Contains(name, "MINERAL")) pools |= kMascSilt;
    if (Contains(name, "OM_OO") || Contains(name, "OM_SUM")) pools |= kMascOO;
    return pools;
}

// Expects first <= last, since only the lower bound of first and the upper bound of last are
// tested. The sum functions return 0 for an empty range before they get here. A pool of size 0
// refuses any layer.
void CheckLayers(const CFloatArray& pool, int first, int last) {
    if (first < 0 || last >= pool.GetSize()) throw CInvalidArgException("MASC pool layer out of range");
}

/// The pools a component reads in a class, checked once for the layers first to last and then
/// read without checks: the large class's own pools, then each referred small class's, added up
/// as MascLAComponentAt adds them (each small class's value on its own, then to the total).
class SelectedPools {
public:
    SelectedPools(const CMascLAClass& la, const MascComponent& component, int first, int last)
        : m_first(first), m_last(last) {
        // Masking with the pools the class holds keeps an absent pool, which has size 0, from
        // failing the layer check. "OM_SUM" selects 8 + 16 + 32 = 56; a VARLEN class holds 7 + 32
        // = 39, so only OM_OY (32) is read.
        uint8_t pools = component.largePools & la.PresentPools();
        Add(0, pools, kMascClay, la.clay);
        Add(0, pools, kMascSilt, la.silt);
        Add(0, pools, kMascSand, la.sand);
        Add(0, pools, kMascOA, la.omOA);
        Add(0, pools, kMascOB, la.omOB);
        Add(0, pools, kMascOY, la.omOY);
        if (!component.all) return;
        // Group 0 holds the class's own pools, 1 the excess and 2 the free small class. The groups
        // stay apart so that At can subtotal each small class first.
        if (la.excessSmall) AddSmall(1, *la.excessSmall, component.smallPools);
        if (la.freeSmall) AddSmall(2, *la.freeSmall, component.smallPools);
    }
    SelectedPools(const CMascSAClass& sa, const MascComponent& component, int first, int last)
        : m_first(first), m_last(last) {
        // A small class read on its own goes into group 0, so its pools are added straight to the
        // total, in the order SmallLayerValue uses.
        AddSmall(0, sa, component.smallPools);
    }

    double At(int layer) const {
        double value = 0;
        for (int i = 0; i < m_counts[0]; ++i) value += m_pools[0][i][layer];
        for (int group = 1; group < 3; ++group) {
            if (!m_counts[group]) continue;
            // The subtotal fixes the order of the floating-point additions. Adding these pools
            // directly to value could round differently from LargeLayerValue, and a sum over
            // layers would then differ from the single-layer reads.
            double small = 0;
            for (int i = 0; i < m_counts[group]; ++i) small += m_pools[group][i][layer];
            value += small;
        }
        return value;
    }
    double Sum() const {
        double sum = 0;
        for (int layer = m_first; layer <= m_last; ++layer) sum += At(layer);
        return sum;
    }

private:
    void Add(int group, uint8_t pools, uint8_t bit, const CFloatArray& pool) {
        if (!(pools & bit)) return;
        CheckLayers(pool, m_first, m_last);
        // Only the raw data pointer is kept, so the pools must not be resized while this object is
        // in use. Six slots per group are enough: a large class adds at most six pools and a small
        // class three.
        m_pools[group][m_counts[group]++] = pool.GetData();
    }
    void AddSmall(int group, const CMascSAClass& sa, uint8_t pools) {
        Add(group, pools, kMascClay, sa.clay);
        Add(group, pools, kMascSilt, sa.silt);
        Add(group, pools, kMascOO, sa.omOO);
    }

    int m_first;
    int m_last;
    const double* m_pools[3][6] = {};
    int m_counts[3] = {};
};

/// One layer's value of the pools of a small class that a component selects, checked.
double SmallLayerValue(const CMascSAClass& sa, uint8_t pools, int layer) {
    double value = 0;
    for (const auto& [bit, pool] : {std::pair<uint8_t, const CFloatArray*>{kMascClay, &sa.clay},
                                    {kMascSilt, &sa.silt}, {kMascOO, &sa.omOO}}) {
        if (!(pools & bit)) continue;
        CheckLayers(*pool, layer, layer);
        value += pool->GetData()[layer];
    }
    return value;
}

/// One layer's value of a component as SelectedPools::At adds it, without collecting the pools.
double LargeLayerValue(const CMascLAClass& la, const MascComponent& component, int layer) {
    // The same mask as in the SelectedPools constructor; the two readers must select the same
    // pools in the same order to give identical values.
    const uint8_t pools = component.largePools & la.PresentPools();
    double value = 0;
    for (const auto& [bit, pool] : {std::pair<uint8_t, const CFloatArray*>{kMascClay, &la.clay},
                                    {kMascSilt, &la.silt}, {kMascSand, &la.sand}, {kMascOA, &la.omOA},
                                    {kMascOB, &la.omOB}, {kMascOY, &la.omOY}}) {
        if (!(pools & bit)) continue;
        CheckLayers(*pool, layer, layer);
        value += pool->GetData()[layer];
    }
    // Without small pools the referred classes would add only 0, so they are skipped. For
    // "OM_OO_ALL" the large selection is empty and the result comes from the small classes alone.
    if (!component.all || !component.smallPools) return value;
    for (const CMascSAClass* small : {la.excessSmall, la.freeSmall})
        if (small) value += SmallLayerValue(*small, component.smallPools, layer);
    return value;
}

/// "MINERAL_ALL": every mineral pool, with the clay and silt of the small-aggregate classes.
constexpr MascComponent kMineralAll = {kMascMinerals, kMascClay | kMascSilt, true};

/// One pool that a move changes: the source's entry and the target's entry of one layer.
struct PoolMove {
    CFloatArray* from;
    CFloatArray* to;
};

/// Up to the twelve pool pairs of one move, collected before anything changes.
class PoolMoves {
public:
    // There is no bounds check. The longest list is free to free: three minerals, three pools for
    // each of two small classes and three organic pools, which fills all twelve entries. Another
    // pair in that move needs a larger array.
    void Add(CFloatArray& from, CFloatArray& to) { m_moves[m_count++] = {&from, &to}; }
    void AddSmall(CMascSAClass& from, CMascSAClass& to) {
        Add(from.clay, to.clay);
        Add(from.silt, to.silt);
        Add(from.omOO, to.omOO);
    }
    /// Raises CInvalidArgException when the layer is outside any pool of the list.
    void Check(int layer) const {
        for (int i = 0; i < m_count; ++i) {
            CheckLayers(*m_moves[i].from, layer, layer);
            CheckLayers(*m_moves[i].to, layer, layer);
        }
    }
    /// The source keeps v - v p of each value v and the target gains v p; nothing for p = 0.
    void Apply(int layer, double portion, int first = 0, int end = -1) const {
        // The range first to end, with end excluded, lets a caller move part of the list; a
        // negative end means the whole rest.
        if (portion == 0) return;
        if (end < 0) end = m_count;
        for (int i = first; i < end; ++i) {
            double& source = (*m_moves[i].from)[layer];
            // The moved mass is computed once and used on both sides, so what the source loses is
            // what the target is given. With 8 in the source and a portion of 0.25, 2 moves and 6
            // stays.
            double moved = source * portion;
            source -= moved;
            (*m_moves[i].to)[layer] += moved;
        }
    }
    int Count() const { return m_count; }

private:
    std::array<PoolMove, 12> m_moves{};
    int m_count = 0;
};

/// min(M, amount) / M, or 0 when M or the amount is not above kZeroBelow.
double Portion(double mineral, double amount) {
    // The negated comparisons also turn a NaN into 0, which a plain <= test would let through.
    // They keep the division away from a zero M as well. With M = 4, an amount of 1 gives 0.25,
    // and an amount of 10 is capped to 4 and gives 1.
    if (!(mineral > kZeroBelow) || !(amount > kZeroBelow)) return 0;
    return std::min(mineral, amount) / mineral;
}

/// Adds the organic pools that move between the pair of classes.
void AddOrganicMoves(CMascLAClass& from, CMascLAClass& to, PoolMoves& moves) {
    MascLAKind source = from.Kind();
    MascLAKind target = to.Kind();
    bool organicSource = source == MascLAKind::Free || source == MascLAKind::Excess;
    bool organicTarget = target == MascLAKind::Free || target == MascLAKind::Excess;
    if (organicSource && organicTarget) {
        // An excess class has no OM_OA, so the source's OM_OA joins its OM_OB. With OM_OA 4, OM_OB
        // 2 and a portion of 0.5, the target's OM_OB gains 2 + 1 = 3. An excess source has no
        // OM_OA to give.
        if (source == MascLAKind::Free) moves.Add(from.omOA, target == MascLAKind::Free ? to.omOA : to.omOB);
        moves.Add(from.omOB, to.omOB);
        moves.Add(from.omOY, to.omOY);
    } else if (source == MascLAKind::VarLen && target == MascLAKind::VarLen) {
        moves.Add(from.omOY, to.omOY);
    }
}

}  // namespace

// Large pools are found by substring, small pools by the exact list. "MINERAL_ALL" gives clay,
// silt and sand, all = true, and clay and silt in the small classes. "OM_OO" selects nothing in a
// large class, and an unknown name gives an empty selector that reads as 0 rather than an error.
MascComponent MascComponentFromName(std::string_view name) {
    MascComponent component;
    if (Contains(name, "CLAY") || Contains(name, "MINERAL")) component.largePools |= kMascClay;
    if (Contains(name, "SILT") || Contains(name, "MINERAL")) component.largePools |= kMascSilt;
    if (Contains(name, "SAND") || Contains(name, "MINERAL")) component.largePools |= kMascSand;
    if (Contains(name, "OM_OA") || Contains(name, "OM_SUM")) component.largePools |= kMascOA;
    if (Contains(name, "OM_OB") || Contains(name, "OM_SUM")) component.largePools |= kMascOB;
    if (Contains(name, "OM_OY") || Contains(name, "OM_SUM")) component.largePools |= kMascOY;
    component.all = Contains(name, "ALL");
    component.smallPools = SmallPoolsOf(name);
    return component;
}

void CMascSAClass::Clear() {
    ratio = 0;
    FloatArrayFill(clay, 0);
    FloatArrayFill(silt, 0);
    FloatArrayFill(omOO, 0);
}

// Init sizes the pools from this answer and the reads and moves mask with it, so a pool added to a
// kind here must also be sized in Init.
uint8_t CMascLAClass::PresentPools() const {
    switch (m_kind) {
        case MascLAKind::Free:
            return kMascLargePools;
        case MascLAKind::Excess:
            return kMascLargePools & ~kMascOA;
        case MascLAKind::VarLen:
            return kMascMinerals | kMascOY;
        case MascLAKind::Other:
            break;
    }
    return kMascMinerals;
}

void CMascLAClass::Init(std::string_view name, int layers) {
    m_name = name;
    if (name == "MASC_LA_FREE") {
        m_kind = MascLAKind::Free;
    } else if (name == "MASC_LA_EXCESS") {
        m_kind = MascLAKind::Excess;
    } else if (name == "MASC_LA_VARLEN") {
        m_kind = MascLAKind::VarLen;
    } else {
        m_kind = MascLAKind::Other;
    }
    // Depends on m_kind, so the kind has to be settled first.
    uint8_t present = PresentPools();
    auto size = [layers](CFloatArray& pool, bool used) { pool.SetSize(used ? layers : 0); };
    size(clay, true);
    size(silt, true);
    size(sand, true);
    size(omOA, present & kMascOA);
    size(omOB, present & kMascOB);
    size(omOY, present & kMascOY);
    size(omDecomposed, m_kind != MascLAKind::Other);
    size(omOAChange, m_kind == MascLAKind::Free);
    // Dropped before the kind is looked at, so a class initialised again under another name does
    // not keep references to its earlier small classes.
    excessSmall = nullptr;
    freeSmall = nullptr;
    if (m_kind == MascLAKind::Free || m_kind == MascLAKind::Excess) {
        m_excessSmallClass.name = "MASC_ESA[" + m_name + "]";
        m_freeSmallClass.name = "MASC_FSA[" + m_name + "]";
        for (CMascSAClass* small : {&m_excessSmallClass, &m_freeSmallClass}) {
            small->clay.SetSize(layers);
            small->silt.SetSize(layers);
            small->omOO.SetSize(layers);
            small->Clear();
        }
        // The references point at this object's own members, so they are valid only as long as the
        // object itself.
        excessSmall = &m_excessSmallClass;
        freeSmall = &m_freeSmallClass;
    }
    // Comes after the sizing because a fill only reaches entries that already exist.
    Clear();
}

void CMascLAClass::Clear() {
    ratio = 0;
    for (CFloatArray* pool : {&clay, &silt, &sand, &omOA, &omOY, &omDecomposed, &omOAChange})
        FloatArrayFill(*pool, 0);
    if (excessSmall) excessSmall->Clear();
    if (freeSmall) freeSmall->Clear();
}

// The three references are null until this has run; afterwards they point into this object.
void CResMASCValsObj::Init(int layers) {
    m_free.Init("MASC_LA_FREE", layers);
    m_excess.Init("MASC_LA_EXCESS", layers);
    m_varLen.Init("MASC_LA_VARLEN", layers);
    freeClass = &m_free;
    excessClass = &m_excess;
    varLenClass = &m_varLen;
}

double MascLAComponentAt(const CMascLAClass& la, int layer, const MascComponent& component) {
    return LargeLayerValue(la, component, layer);
}

// Parses the name on each call; a loop over layers does better to parse it once and use the
// overload that takes a MascComponent.
double MascLAComponentAt(const CMascLAClass& la, int layer, std::string_view name) {
    return MascLAComponentAt(la, layer, MascComponentFromName(name));
}

double MascLAComponentSum(const CMascLAClass& la, int first, int last, const MascComponent& component) {
    // Answered before any layer check, so an empty range gives 0 even when its bounds lie outside
    // the pools.
    if (first > last) return 0;
    return SelectedPools(la, component, first, last).Sum();
}

double MascLAComponentSum(const CMascLAClass& la, int first, int last, std::string_view name) {
    return MascLAComponentSum(la, first, last, MascComponentFromName(name));
}

double MascLAComponentSumSoil(const CMascLAClass& la, std::string_view name) {
    // Clay supplies the layer count because Init sizes it for every kind of class. With two layers
    // or fewer the last index is below 2 and the sum is 0.
    return MascLAComponentSum(la, 2, la.clay.GetSize() - 1, name);
}

double MascSAComponentAt(const CMascSAClass& sa, int layer, const MascComponent& component) {
    return SmallLayerValue(sa, component.smallPools, layer);
}

double MascSAComponentAt(const CMascSAClass& sa, int layer, std::string_view name) {
    return MascSAComponentAt(sa, layer, MascComponentFromName(name));
}

double MascSAComponentSum(const CMascSAClass& sa, int first, int last, const MascComponent& component) {
    if (first > last) return 0;
    return SelectedPools(sa, component, first, last).Sum();
}

double MascSAComponentSum(const CMascSAClass& sa, int first, int last, std::string_view name) {
    return MascSAComponentSum(sa, first, last, MascComponentFromName(name));
}

double MascSAComponentSumSoil(const CMascSAClass& sa, std::string_view name) {
    return MascSAComponentSum(sa, 2, sa.clay.GetSize() - 1, name);
}

void MascLATransferLayer(int layer, CMascLAClass& from, double amount, CMascLAClass& to) {
    // Refused before anything is collected or changed. The opposite direction, VARLEN to free, is
    // allowed.
    if (from.Kind() == MascLAKind::Free && to.Kind() == MascLAKind::VarLen)
        throw CInvalidArgException("no MASC move from the free to the VARLEN class");
    PoolMoves moves;
    moves.Add(from.clay, to.clay);
    moves.Add(from.silt, to.silt);
    moves.Add(from.sand, to.sand);
    int mineralEnd = moves.Count();
    // A small class moves only when both sides have one; from excess to VARLEN, for example, the
    // small classes stay with the source.
    bool excessSmall = from.excessSmall && to.excessSmall;
    bool freeSmall = from.freeSmall && to.freeSmall;
    if (excessSmall) moves.AddSmall(*from.excessSmall, *to.excessSmall);
    if (freeSmall) moves.AddSmall(*from.freeSmall, *to.freeSmall);
    int smallEnd = moves.Count();
    AddOrganicMoves(from, to, moves);
    // The list includes the small pools although they are moved by separate calls below. Those
    // calls check again, but by then the large minerals have changed, so a bad layer has to be
    // caught here.
    moves.Check(layer);
    // Taken once, before the first Apply lowers the minerals it is derived from. M includes the
    // clay and silt of the source's small classes.
    double portion = Portion(MascLAComponentAt(from, layer, kMineralAll), amount);
    if (portion == 0) return;
    moves.Apply(layer, portion, 0, mineralEnd);
    // The amount is chosen so that the callee arrives at the same portion: with 0.25 and a small M
    // of 2 it receives 0.5, and 0.5 / 2 is 0.25 again. When that small M or amount is not above
    // kZeroBelow, the small class stays whole, its OM_OO included.
    if (excessSmall)
        MascSAToSATransferLayer(layer, *from.excessSmall,
                                portion * MascSAComponentAt(*from.excessSmall, layer, kMineralAll),
                                *to.excessSmall);
    if (freeSmall)
        MascSAToSATransferLayer(layer, *from.freeSmall,
                                portion * MascSAComponentAt(*from.freeSmall, layer, kMineralAll),
                                *to.freeSmall);
    // Starts after the small pairs, which the calls above have already moved; applying them here
    // would move them twice.
    moves.Apply(layer, portion, smallEnd);
}

void MascSAToSATransferLayer(int layer, CMascSAClass& from, double amount, CMascSAClass& to) {
    PoolMoves moves;
    moves.AddSmall(from, to);
    moves.Check(layer);
    moves.Apply(layer, Portion(MascSAComponentAt(from, layer, kMineralAll), amount));
}

void MascSATransferLayer(int layer, CMascSAClass& from, double amount, CMascLAClass& to) {
    PoolMoves moves;
    moves.Add(from.clay, to.clay);
    moves.Add(from.silt, to.silt);
    // A target of kind Other has no OM_OY, so OM_OO then stays in the source while clay and silt
    // move.
    if (to.PresentPools() & kMascOY) moves.Add(from.omOO, to.omOY);
    moves.Check(layer);
    moves.Apply(layer, Portion(MascSAComponentAt(from, layer, kMineralAll), amount));
}

void MascLAToSATransferLayer(int layer, CMascLAClass& from, double amount, CMascSAClass& to) {
    PoolMoves moves;
    moves.Add(from.clay, to.clay);
    moves.Add(from.silt, to.silt);
    uint8_t present = from.PresentPools();
    // Both organic pools feed the one OM_OO, which works because Apply adds to the target instead
    // of replacing it.
    if (present & kMascOB) moves.Add(from.omOB, to.omOO);
    if (present & kMascOY) moves.Add(from.omOY, to.omOO);
    moves.Check(layer);
    // M counts sand and the source's small classes, which do not move, so less mineral than the
    // amount can arrive. With clay 2, silt 3, sand 5 and empty small classes, an amount of 2 gives
    // 0.2 and moves 0.4 clay and 0.6 silt.
    moves.Apply(layer, Portion(MascLAComponentAt(from, layer, kMineralAll), amount));
}
