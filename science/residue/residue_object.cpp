// The residue object's functions: in-use flags by the cover choice and residue class, the
// cover table's labels and its repair by science version, the three ways to the cover-mass
// coefficient, the density effect coefficient and the decomposition interlock.
#include "science/residue/residue_object.h"
#include "science/common/constants.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn_catalog.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/notify.h"

namespace {

// Keeps 1 - cover at 0.0001 or more, so the logarithms below stay finite: the largest -log(1 -
// cover) is about 9.21.
constexpr double kMaxCover = 0.9999;
// Table rows at or below this mass are left out of the mean, which also keeps the division by mass
// away from zero.
constexpr double kMinMass = 1e-6;
/// Versions of the stored cover tables that the clean-up repairs.
constexpr int kFixedCoverTableVersion = 20010625;
// The newest version the clean-up touches. It has to stay above kFixedCoverTableVersion, because
// the clean-up tests it first and returns for anything newer.
constexpr int kUnusedRowsVersion = 20030311;
// ResidueCleanupFn counts a row as used only when its mass is above this.
constexpr double kUsedRowMass = 0.1;

/// The parameter on the residue, found or created; null when neither works.
CAttr* ResidueAttr(CSubObj* residue, const char* name) {
    return residue ? residue->GetAttr(name, GA_CREATE | GA_BOUND | GA_QUIET) : nullptr;
}

void SetInUse(CAttr* attr, bool inUse) {
    if (attr) attr->SetEditable(inUse);
}

/// k when no row of the table gives one: 60 % cover at 3000 lb/ac.
double FallbackCoverMassCoeff() {
    // Solves 0.6 = 1 - exp(-3000 k) for k, which gives about 0.000305.
    return -std::log(0.4) / 3000;
}

/// The by-mass way: the mean of the rows' coefficients; the fall-back, reported, when no row
/// has a mass or the mean is not positive.
double CoverMassCoeffByMass(CSubObj* residue) {
    CAttr* cover = GetParam("RES_COVER_VALS", residue);
    CAttr* mass = GetParam("RES_COVER_MASS", residue);
    double sum = 0;
    int count = 0;
    const int coverRows = cover ? cover->GetSize() : 0;
    for (int i = 0, n = mass ? mass->GetSize() : 0; i < n; ++i) {
        const double m = mass->GetFloat(i, 0, kVariantInterval, "U_POUND_P_AC");
        // Written as a negated comparison so that a mass that is not a number is skipped too.
        if (!(m > kMinMass)) continue;
        // A mass without a cover beside it counts as 0 cover. Its coefficient is 0, but the row is
        // still counted and lowers the mean.
        const double c = i < coverRows ? cover->GetFloat(i, 0, kVariantInterval, "U_PERCENT") / 100 : 0;
        sum += CoverMassCoeffOfRow(c, m);
        ++count;
    }
    // The count is tested first, so an empty table does not lead to a division by zero. For
    // example, 30 % at 1000 lb/ac gives 0.000357 and 60 % at 3000 gives 0.000305, so the mean is
    // 0.000331.
    if (count > 0 && sum >= kZeroBelow) return sum / count;
    AppMessageBox("MB_RESIDUE_BAD_COVER_VALS", residue->GetTitle().c_str(), "", 0, 0);
    return FallbackCoverMassCoeff();
}

/// The flags of the three cover tables and the two single values by the cover choice, each
/// applying parameter recorded as an input.
void CoverChoiceInUse(CSubObj* residue, const std::string& choice) {
    // These attributes are fetched only to set their flags. The dependency is recorded separately
    // by the GetParam calls below, for the parameters the choice really uses.
    CAttr* tableParams[] = {ResidueAttr(residue, "NUM_RES_COVER_VALS"),
                            ResidueAttr(residue, "RES_COVER_VALS"), ResidueAttr(residue, "RES_COVER_MASS")};
    CAttr* coverVal = ResidueAttr(residue, "RES_COVER_MASS_COVER_VAL");
    CAttr* effectVal = ResidueAttr(residue, "RES_COVER_MASS_EFFECT_VAL");
    const bool byMass = choice == "RES_MASS_COVER_CHOICE_BY_MASS";
    const bool byCover = choice == "RES_MASS_COVER_CHOICE_BY_COVER";
    const bool byEffect = choice == "RES_MASS_COVER_CHOICE_BY_EFFECT";
    // An unknown choice leaves every flag as it was.
    if (!byMass && !byCover && !byEffect) return;
    if (byMass)
        for (const char* name : {"NUM_RES_COVER_VALS", "RES_COVER_VALS", "RES_COVER_MASS"})
            GetParam(name, residue);
    if (byCover) GetParam("RES_COVER_MASS_COVER_VAL", residue);
    if (byEffect) GetParam("RES_COVER_MASS_EFFECT_VAL", residue);
    for (CAttr* attr : tableParams) SetInUse(attr, byMass);
    SetInUse(coverVal, byCover);
    SetInUse(effectVal, byEffect);
}

/// The roll-material organisation and its class parameters: in use only for a blanket, the
/// chosen organisation's class shown and the other two set to their NONE texts.
void RollMaterialInUse(CSubObj* residue, const std::string& residueClass) {
    // Read before the class is tested, so the organisation is an input for residues of every
    // class.
    GetParam("ROLL_MATERIAL_LIMIT_ORG", residue);
    struct ClassParam {
        const char* organisation;
        const char* name;
        const char* none;
        CAttr* attr;
    };
    ClassParam classes[] = {
        {"ROLL_MATERIAL_LIMIT_ORG_FHWA", "FHWA_CLASS", "FHWA_CLASS_NONE", nullptr},
        {"ROLL_MATERIAL_LIMIT_ORG_ECTC", "ECTC_CLASS", "ECTC_CLASS_NONE", nullptr},
        {"ROLL_MATERIAL_LIMIT_ORG_WISDOT", "WISDOT_CLASS", "WISDOT_CLASS_NONE", nullptr},
    };
    // All three classes are switched off first, so each early return below leaves them off and
    // only the chosen one has to be switched on again.
    for (ClassParam& param : classes) {
        param.attr = ResidueAttr(residue, param.name);
        if (!param.attr) AppMessageBox(kParamNotFoundMessage, param.name);
        SetInUse(param.attr, false);
    }
    CAttr* organisation = ResidueAttr(residue, "ROLL_MATERIAL_LIMIT_ORG");
    SetInUse(organisation, false);
    // For other residue classes the flags are off, but the class texts keep what they held.
    if (residueClass != "RES_BLANKET") return;
    SetInUse(organisation, true);
    const std::string chosen = GetParamStr("ROLL_MATERIAL_LIMIT_ORG", residue, 0);
    const ClassParam* shown = nullptr;
    for (const ClassParam& param : classes)
        if (chosen == param.organisation) shown = &param;
    // An organisation outside the table leaves the three classes off and their texts unchanged.
    if (!shown) return;
    for (const ClassParam& param : classes) {
        if (!param.attr) continue;
        // Compares addresses, which works because shown points into this same array.
        if (&param == shown) {
            SetInUse(param.attr, true);
            GetParam(param.name, residue);
        } else {
            param.attr->SetStr(param.none, 0, 0, kVariantInterval, nullptr);
        }
    }
}

/// Sets the size of the cover table (the index parameter and its columns).
void SetCoverTableSize(CSubObj* residue, int rows) {
    if (CAttr* index = ResidueAttr(residue, "NUM_RES_COVER_VALS")) index->SetDimSize(rows);
}

/// Stores the counterpart of a changed coefficient or half life; nothing for other names.
void StoreDecompCounterpart(CSubObj* residue, CAttr* changed) {
    const std::string& name = changed->GetName();
    const bool coeff = name == "RES_SUB_DECOMP_COEFF" || name == "RES_SURF_DECOMP_COEFF";
    const bool halfLife = name == "RES_SUB_DECOMP_HALF_LIFE" || name == "RES_SURF_DECOMP_HALF_LIFE";
    if (!coeff && !halfLife) return;
    // True only when the name begins with the prefix; the names accepted above that fail this are
    // the surface ones.
    const bool sub = name.rfind("RES_SUB_", 0) == 0;
    const char* counterpart = coeff ? (sub ? "RES_SUB_DECOMP_HALF_LIFE" : "RES_SURF_DECOMP_HALF_LIFE")
                                    : (sub ? "RES_SUB_DECOMP_COEFF" : "RES_SURF_DECOMP_COEFF");
    CAttr* target = GetParamEx(counterpart, residue, 3);
    if (!target) return;
    // Half lives are read and written in days, coefficients without a unit.
    if (coeff)
        target->SetFloat(HalfLifeOfDecompCoeff(changed->GetFloat(0, 0, kVariantInterval, nullptr)), 0, 0,
                         kVariantInterval, "U_DAYS");
    else
        target->SetFloat(DecompCoeffOfHalfLife(changed->GetFloat(0, 0, kVariantInterval, "U_DAYS")), 0, 0,
                         kVariantInterval, nullptr);
}

}  // namespace

double CoverMassCoeffOfRow(double cover, double mass) {
    // Takes the cover as a fraction and needs a mass above zero, which CoverMassCoeffByMass
    // ensures. A cover of 0.6 at 3000 lb/ac gives 0.916 / 3000, about 0.000305.
    return -std::log(1 - std::min(cover, kMaxCover)) / mass;
}

double CoverMassCoeffByCover(double cover) {
    // The same as CoverMassCoeffOfRow with a mass of 2: a cover of 0.6 gives about 0.458.
    return -0.5 * std::log(1 - std::min(cover, kMaxCover));
}

double CoverMassCoeffByEffect(double effect) {
    // The effect is first turned into a cover as in RowCover: 0.5 gives a cover of 0.198 and a
    // coefficient of about 0.110. At an effect of 1 the logarithm is infinite and the cap takes
    // over, giving about 4.61.
    return CoverMassCoeffByCover(std::min(kMaxCover, -std::log(1 - effect) / 3.5));
}

double HalfLifeOfDecompCoeff(double coeff) {
    // Zero maps to zero in both directions, which also avoids a division by zero.
    if (coeff == 0) return 0;
    // The half life is capped, then rounded to whole days: 0.016 gives 43.3 and so 43, if the cap
    // is higher. Turning 43 back gives 0.01612, so a round trip does not restore the coefficient
    // exactly.
    return std::floor(std::min(-std::log(0.5) / coeff, kMaxResHalfLife) + 0.5);
}

double DecompCoeffOfHalfLife(double halfLife) {
    return halfLife == 0 ? 0 : -std::log(0.5) / halfLife;
}

int FnResidueObj(CAttr*, CSubObj* residue) {
    CoverChoiceInUse(residue, GetParamStr("RES_MASS_COVER_CHOICE", residue, 0));
    RollMaterialInUse(residue, GetParamStr("RES_CLASS", residue, 0));
    // The notices follow the flag changes, so whoever reads the flags in response finds the new
    // ones.
    residue->CoreNotify(NOTIFY_ENTITY_INVALIDATE, residue);
    if (CAttr* holder = residue->GetOwnerAttr()) holder->NotifyViews();
    return 1;
}

int FnIndexNumResVal(CAttr*, CSubObj* residue) {
    CAttr* index = GetOutputParam("NUM_RES_COVER_VALS");
    CAttr* done = GetOutputParam("RES_ALREADY_DONE");
    if (residue->GetDataScience() <= kFixedCoverTableVersion && done && !done->GetInt(0, 0)) {
        // The resize comes before the index is numbered below, so the numbering works on the new
        // size.
        SetCoverTableSize(residue, 3);
        // Marks the resize as done, so that later runs leave the table's size alone.
        CAttr::SetIntAt(done, 1, 0, 0);
    }
    if (index) FnIndexFromOne(index);
    return 1;
}

void ResidueCleanupFn(CSubObj* residue) {
    const int version = residue->GetDataScience();
    if (version > kUnusedRowsVersion) return;
    if (version <= kFixedCoverTableVersion) {
        // The table is given three rows before the three covers are written into it.
        SetCoverTableSize(residue, 3);
        if (CAttr* cover = ResidueAttr(residue, "RES_COVER_VALS")) {
            const double covers[] = {30, 60, 90};
            for (int i = 0; i < 3; ++i) cover->SetFloat(covers[i], i, 0, kVariantInterval, "U_PERCENT");
            cover->SetCustom(true);
        }
    }
    CAttr* mass = ResidueAttr(residue, "RES_COVER_MASS");
    const int rows = mass ? mass->GetSize() : 0;
    // An empty table is brought up to one row.
    if (rows < 1) {
        SetCoverTableSize(residue, 1);
        return;
    }
    int used = 0;
    for (int i = 0; i < rows; ++i)
        if (mass->GetFloat(i, 0, kVariantInterval, nullptr) > kUsedRowMass) ++used;
    // The count becomes the new size: masses of 500, 1200 and 0 leave two rows. With no used row
    // the size stays as it is, so the table is not reduced to nothing.
    SetCoverTableSize(residue, used > 0 ? used : rows);
}

int FnResCoverMass(CAttr*, CSubObj* residue) {
    const std::string choice = GetParamStr("RES_MASS_COVER_CHOICE", residue, 0);
    // Stays 0, and is stored as 0, when the choice is none of the three.
    double k = 0;
    if (choice == "RES_MASS_COVER_CHOICE_BY_MASS")
        k = CoverMassCoeffByMass(residue);
    else if (choice == "RES_MASS_COVER_CHOICE_BY_COVER")
        k = CoverMassCoeffByCover(
            GetParamFloat("RES_COVER_MASS_COVER_VAL", residue, 0, 0, kVariantInterval, "U_PERCENT") / 100);
    else if (choice == "RES_MASS_COVER_CHOICE_BY_EFFECT")
        k = CoverMassCoeffByEffect(
            GetParamFloat("RES_COVER_MASS_EFFECT_VAL", residue, 0, 0, kVariantInterval, "U_PERCENT") / 100);
    CAttr* coeff = GetOutputParam("RES_COVER_MASS_COEFF");
    return coeff ? coeff->SetFloat(k, 0, 0, kVariantInterval, nullptr) : 0;
}

int FnResEffectCoeff(CAttr*, CSubObj* residue) {
    const std::string density = GetParamStr("RES_DENSITY", residue, 0);
    double coeff;
    if (density == "RES_DEN_NORMAL")
        coeff = 0.000416;
    else if (density == "RES_DEN_ROOTS_ACTIVE" || density == "RES_DEN_ROOTS_WOODY" ||
             density == "RES_DEN_HUMUS" || density == "RES_DEN_POLYMER")
        coeff = 0.00199;
    else
        return 0;
    CAttr* output = GetOutputParam("RES_EFFECT_COEFF");
    return output ? output->SetFloat(coeff, 0, 0, kVariantInterval, nullptr) : 0;
}

void FnInterlockResDecompCoeff(CAttr* changed, CSubObj* residue) {
    if (!changed || !residue) return;
    // The counterpart is stored first, so that after a change of the surface half life the
    // functions listed below work from the new surface coefficient.
    StoreDecompCounterpart(residue, changed);
    // Done whichever parameter changed: the functions that depend on the surface coefficient are
    // listed before the change is announced.
    if (CAttr* surface = GetParamEx("RES_SURF_DECOMP_COEFF", residue, 3)) {
        surface->AddParamsDepFnsToList(TRIGGER_CHANGE, 0);
        surface->Changed(0);
    }
}
