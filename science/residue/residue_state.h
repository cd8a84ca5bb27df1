// The process-wide state of the residue science, behind one object: the biomass-removal
// messages already shown, the notes of the running residue calculation and what its last run
// did. The framework's process reset puts it back, so a core that ends leaves nothing to the
// next one.
#pragma once
#include <set>
#include <string>

#include "science/residue/res_day_step.h"
#include "science/residue/res_seg_calc.h"

class ResidueState {
public:
    static ResidueState& Get();
    /// Back to the start of the program.
    void Reset() { *this = ResidueState(); }

    CResidueMessageMemory messages;    ///< the removal messages shown
    std::set<std::string> runNotes;    ///< the notes of the running residue calculation
    ResSegCalcStats lastStats;         ///< what the last residue calculation did
    long runs = 0;                     ///< residue calculations since the start
};
