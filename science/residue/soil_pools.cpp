// Soil pool records: their fixed identity, the buried-residue effect coefficient by the owner's
// coefficient object and redistribution method, and the root depth curve.
#include "science/residue/soil_pools.h"

#include <cmath>
#include <memory>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "science/common/model_coeffs.h"

namespace {

// Builds the soil pool records of a residue list and reads model coefficients for their owner. The
// public Add functions all go through AddPoolRecord, which sets the fixed classes and decay rates,
// lets SetPoolCoefficients replace the effect and density values, and moves the record into the
// list. The coefficient reads choose the combination or slope form by the owner's type. For RothC
// and CQESTR the state also keeps plain pointers to records that the list holds.
constexpr const char* kNewRedistMethod = "ERV_COEFF_TILLAGE_BIOMASS_REDIST_METHOD_NEW";
constexpr double kPoolDecompCoeff = 0.0046;  ///< per day, surface and buried
constexpr double kPoolStandingDecompFraction = 0.1;
constexpr int kGravelClassIndex = 4;

/// The effect and density coefficients from the owner's coefficient object; a record of an
/// owner that is neither a combination nor a slope keeps the constructor's values.
void SetPoolCoefficients(CResidue& record, const CSegStateVars& state) {
    CSubObj* owner = state.owner;
    if (!ResHasModelCoeffs(owner)) return;
    // Any method other than the new one, an unknown text included, takes the older coefficient.
    record.buriedEffectCoeff =
        ResCoeff(owner, ResRedistMethod(state) == kNewRedistMethod ? "ERV_COEFF_SLOPE_BUR_RES_EFF_COEFF_NEW"
                                                                   : "ERV_COEFF_SLOPE_BUR_RES_EFF_COEFF");
    record.densityCoeff = ResCoeff(owner, "ERV_COEFF_RES_DEN_COEFF");
    const double multiplier = ResCoeff(owner, "ERV_COEFF_NWRR_BURIED_RES_EFF_MULT");
    // The multiplier is left out only when a climate is present and its choice is 0. It scales the
    // buried effect alone, not the density: 0.05 with a multiplier of 2 becomes 0.1.
    if (!state.climate || GetParamBool("CHOOSE_FROZEN_EI", state.climate, 0) != 0)
        record.buriedEffectCoeff *= multiplier;
}

CResidue* AddPoolRecord(CResiduePtrArray& residues, const CSegStateVars& state, const std::string& kind) {
    auto record = std::make_unique<CResidue>(kind, state.layerCount);
    record->densityClass = "RES_DEN_HUMUS";
    record->residueClass = "RES_GRAVEL";
    record->classIndex = kGravelClassIndex;
    record->surfaceDecomp = kPoolDecompCoeff;
    record->subsurfaceDecomp = kPoolDecompCoeff;
    record->standingDecompFraction = kPoolStandingDecompFraction;
    SetPoolCoefficients(*record, state);
    if (record->masc) record->masc->Init(state.layerCount);
    // Taken before the move, which leaves record empty; the pointer is good only while the list
    // keeps the record.
    CResidue* added = record.get();
    residues.Add(std::move(record));
    return added;
}

bool IsCombo(CSubObj* owner) { return CSubObj::IsType(owner, "COMBO_OBJ"); }
bool IsSlope(CSubObj* owner) { return CSubObj::IsType(owner, "SLOPE"); }

}  // namespace

// Lets a caller tell an owner without coefficients from a coefficient that is really 0, as
// ResCoeff returns 0 for both.
bool ResHasModelCoeffs(CSubObj* owner) { return IsCombo(owner) || IsSlope(owner); }

double ResCoeff(CSubObj* owner, const char* name, const char* unit) {
    if (IsCombo(owner)) return ComboModelCoeff(owner, name, unit);
    if (IsSlope(owner)) return SlopeModelCoeff(owner, name, unit);
    return 0;
}

int ResCoeffInt(CSubObj* owner, const char* name) {
    if (IsCombo(owner)) return ComboModelCoeffInt(owner, name);
    if (IsSlope(owner)) return SlopeModelCoeffInt(owner, name);
    return 0;
}

std::string ResCoeffChoice(CSubObj* owner, const char* name) {
    if (IsCombo(owner)) return ComboModelCoeffChoice(owner, name);
    if (IsSlope(owner)) return SlopeModelCoeffChoice(owner, name);
    return std::string();
}

// Only a combination reads its coefficient object; any other owner, not just a slope, gets the
// state's text.
std::string ResRedistMethod(const CSegStateVars& state) {
    if (IsCombo(state.owner)) return ComboModelCoeffChoice(state.owner, "ERV_COEFF_TILLAGE_BIOMASS_REDIST_METHOD");
    return state.tillageRedistMethod;
}

CResidue* AddHumusPoolRecord(CResiduePtrArray& residues, const CSegStateVars& state,
                             const std::string& kind) {
    return AddPoolRecord(residues, state, kind);
}

// Both records have the same kind, so the state's two pointers are what tells them apart. A second
// call would append two more and point the state at those.
void AddRothCPoolRecords(CSegStateVars& state, CResiduePtrArray& residues) {
    state.rothcHumusRecord = AddPoolRecord(residues, state, "ROTH_C");
    state.rothcBiomassRecord = AddPoolRecord(residues, state, "ROTH_C");
}

CResidue* AddCqestrPoolRecord(CSegStateVars& state, CResiduePtrArray& residues) {
    state.cqestrRecord = AddPoolRecord(residues, state, "CQESTR");
    return state.cqestrRecord;
}
