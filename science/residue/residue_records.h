// The residue records of a day state's list and the operation processes that change them: a
// new crop's records at begin growth, residue added from outside, residue removed and residue
// flattened. The CQESTR cohort set-up belongs to the soil-carbon science.
#pragma once
#include <string>

#include "science/common/seg_state.h"
#include "science/soil/cqestr.h"

class CAttr;
class CSubObj;

/// What the records call of the soil-carbon science: CQESTR's own services, which a test may
/// replace; a null call is skipped. A CQESTR twin keeps what the record maker gave it and a new
/// cohort its age 0 while its call is null.
struct ResCqestrCalls {
    /// Sizes the twin's arrays, copies the crop record's identity and sets its CQESTR factors.
    void (*initCqestr)(CResidue& crop, CSegStateVars& state, CResidue& twin) = &CqestrInitTwin;
    /// Dates the start of the record's newest cohort by the degree days until the state's
    /// precipitation threshold has fallen.
    void (*degreeDaysOverPrecip)(CSegStateVars& state, CResidue& record) = &CqestrDegreeDaysOverPrecip;
};
ResCqestrCalls& ResCqestrCallsGet();
/// Every call back to CQESTR's own (for tests).
void ResCqestrCallsReset();
/// Appends a CQESTR cohort of the mass, age 0, its start dated by the soil-carbon science.
void ResCqestrCohortAppend(CSegStateVars& state, CResidue& record, double mass);

/// A "NORMAL" record of the residue, filled from its parameters and the owner's coefficients,
/// appended to the list.
CResidue* ResidueRecordNew(CSegStateVars& state, CResiduePtrArray& residues, CSubObj* residue);
/// A root record of the kind ("NORMAL", "ACTIVE", "WOODY") of the residue, appended to the list.
CResidue* RootResidueRecordNew(CSegStateVars& state, CResiduePtrArray& residues, CSubObj* residue,
                               const std::string& rootKind);

/// Begin growth: the vegetation of the row becomes the current one, and its records are made.
void ResBeginGrowth(CSegStateVars& state, int row, CResiduePtrArray& residues, CAttr* vegetations);
/// Add other residue: the residue entered for the ordinal-th add process of the day on the
/// operation's date, on the surface and into the disturbed layers.
void ResAddOther(CSegStateVars& state, CResiduePtrArray& residues, const std::string& date, int ordinal);
/// Remove residue: the flat and standing mass (lb/ac) removed from "NORMAL" records.
double ResRemove(CSegStateVars& state, CResiduePtrArray& residues);
/// Multiplies the record's CQESTR cohort masses by the factor.
void ResCqestrListScale(CResidue& record, double factor);
/// Flatten residue: the process's share of each record's standing residue falls flat.
void ResFlatten(CSegStateVars& state, CResiduePtrArray& residues);
