// The MASC aggregate pools of a residue: large-aggregate classes (free, excess, VARLEN) with their
// mineral and organic pools per residue layer, the small-aggregate classes they hold, reading named
// components of a layer or of a run of layers, and moving a portion of a layer between classes.
#pragma once
#include <cstdint>
#include "science/common/constants.h"
#include <string>
#include <string_view>

#include "framework/catalog/float_array.h"

/// Bits of the pools a component name selects.
enum MascPoolBits : uint8_t {
    kMascClay = 1,
    kMascSilt = 2,
    kMascSand = 4,
    kMascOA = 8,
    kMascOB = 16,
    kMascOY = 32,
    kMascOO = 64,
};

/// A component name parsed once: the pools it adds in a large-aggregate class, those it adds in
/// a small-aggregate class, and whether a large-aggregate class adds its small-aggregate classes.
struct MascComponent {
    uint8_t largePools = 0;
    uint8_t smallPools = 0;
    bool all = false;
};

/// The selector of a component name ("MINERAL_ALL", "OM_SUM", "CLAY" ...).
MascComponent MascComponentFromName(std::string_view name);

/// One small-aggregate class: clay, silt and organic pool OO per layer.
class CMascSAClass {
public:
    CMascSAClass() = default;
    CMascSAClass(const CMascSAClass&) = delete;
    CMascSAClass& operator=(const CMascSAClass&) = delete;

    /// Sets the ratio and every entry of clay, silt and OM_OO to 0.
    void Clear();

    std::string name;
    double ratio = 0;  ///< organic-to-mineral mass ratio of the class's aggregates
    CFloatArray clay;
    CFloatArray silt;
    CFloatArray omOO;
};

/// Which large-aggregate class a name makes; every class-dependent rule follows it.
enum class MascLAKind { Free, Excess, VarLen, Other };

/// One large-aggregate class with its two small-aggregate classes (free and excess classes only).
class CMascLAClass {
public:
    CMascLAClass() = default;
    CMascLAClass(const CMascLAClass&) = delete;
    CMascLAClass& operator=(const CMascLAClass&) = delete;

    /// Names the class, sizes the pools its name uses to n layers and empties the others, names,
    /// sizes and zeroes the small-aggregate classes of the free and excess classes (the references
    /// of other names are null), then clears.
    void Init(std::string_view name, int layers);
    /// Sets the ratio and every pool but OM_OB to 0, and clears the referred small classes.
    void Clear();

    const std::string& Name() const { return m_name; }
    MascLAKind Kind() const { return m_kind; }
    /// The pools the class holds (kMasc... bits), by its kind.
    uint8_t PresentPools() const;

    double ratio = 0;  ///< organic-to-mineral mass ratio of the class's large aggregates
    CFloatArray clay;
    CFloatArray silt;
    CFloatArray sand;
    CFloatArray omOA;  ///< free class only
    CFloatArray omOB;  ///< free and excess classes
    CFloatArray omOY;
    CFloatArray omDecomposed;             ///< organic matter the class decomposed on the day
    CFloatArray omOAChange;               ///< the day's change of OM_OA (free class only)
    CMascSAClass* excessSmall = nullptr;  ///< the "MASC_ESA[...]" class, or null
    CMascSAClass* freeSmall = nullptr;    ///< the "MASC_FSA[...]" class, or null

private:
    std::string m_name;
    MascLAKind m_kind = MascLAKind::Other;
    CMascSAClass m_excessSmallClass;
    CMascSAClass m_freeSmallClass;
};

/// The three large-aggregate classes of one residue and their references.
class CResMASCValsObj {
public:
    CResMASCValsObj() = default;
    CResMASCValsObj(const CResMASCValsObj&) = delete;
    CResMASCValsObj& operator=(const CResMASCValsObj&) = delete;

    /// Initialises free, excess and VARLEN, in that order, for n layers and sets the references.
    void Init(int layers);

    CMascLAClass* freeClass = nullptr;
    CMascLAClass* excessClass = nullptr;
    CMascLAClass* varLenClass = nullptr;

private:
    CMascLAClass m_free;
    CMascLAClass m_excess;
    CMascLAClass m_varLen;
};

// Reads. A layer outside a pool the component reads raises CInvalidArgException.
double MascLAComponentAt(const CMascLAClass& la, int layer, const MascComponent& component);
double MascLAComponentAt(const CMascLAClass& la, int layer, std::string_view name);
/// Sum over layers first to last, both included; 0 when first > last.
double MascLAComponentSum(const CMascLAClass& la, int first, int last, const MascComponent& component);
double MascLAComponentSum(const CMascLAClass& la, int first, int last, std::string_view name);
/// Sum over the soil layers: index 2 to the last index of the clay pool.
double MascLAComponentSumSoil(const CMascLAClass& la, std::string_view name);
double MascSAComponentAt(const CMascSAClass& sa, int layer, const MascComponent& component);
double MascSAComponentAt(const CMascSAClass& sa, int layer, std::string_view name);
double MascSAComponentSum(const CMascSAClass& sa, int first, int last, const MascComponent& component);
double MascSAComponentSum(const CMascSAClass& sa, int first, int last, std::string_view name);
double MascSAComponentSumSoil(const CMascSAClass& sa, std::string_view name);

// Moves of the portion p = min(M, amount) / M of a layer, M the source's "MINERAL_ALL" there;
// nothing moves when M or the amount is not above kZeroBelow. Every index a move touches is checked
// before any pool changes: a refused move changes nothing.
/// Clay, silt, sand, the small-aggregate classes both refer to, and the organic pools by the pair
/// of classes. Free to VARLEN is refused with CInvalidArgException.
void MascLATransferLayer(int layer, CMascLAClass& from, double amount, CMascLAClass& to);
/// Clay, silt and OM_OO to their counterparts.
void MascSAToSATransferLayer(int layer, CMascSAClass& from, double amount, CMascSAClass& to);
/// Clay and silt to clay and silt, OM_OO to the target's OM_OY.
void MascSATransferLayer(int layer, CMascSAClass& from, double amount, CMascLAClass& to);
/// Clay and silt to clay and silt, OM_OB and OM_OY to the target's OM_OO; sand and OM_OA stay.
void MascLAToSATransferLayer(int layer, CMascLAClass& from, double amount, CMascSAClass& to);
