// The canopy relation of standing residue, fixed once per residue record from the senescence
// canopy-mass values of the vegetation that made it.
#pragma once
#include <vector>

class CResidue;
class CSubObj;
class CVegInstance;

/// The canopy-mass values of the vegetations of one residue run, each read once: the values
/// are outputs of the vegetation's own functions, which a look-up from within the running
/// calculation runs again every time.
class CCanopyMassValues {
public:
    /// What VegCanopyFromBiomass reads of a vegetation, covers in percent, masses in lb/ac.
    struct Values {
        bool usable = false;  ///< senescence values and a forced residue canopy
        double senesMaxCanopy = 0, senesMaxMass = 0, overallMaxCanopy = 0, overallMaxMass = 0;
        double minCanopy = 0;                ///< VEG_SENESCE_MIN_CANOPY
        std::vector<double> c0, b0, c1, b1;  ///< by period; the no value read as 0
        std::vector<double> startingDays;
    };
    /// The values of the vegetation as the instance reaches them, read at the first call.
    const Values& Find(const CVegInstance* instance, CSubObj* vegetation);

private:
    struct Entry {
        CSubObj* vegetation;
        bool perennial;
        Values values;
    };
    std::vector<Entry> m_entries;
};

/// Fixes the record's standing canopy relation (CResidue::canopyCurve) for a standing biomass
/// in lb/ac, scaled by the instance's biomass scale (1 without an instance), from the
/// senescence canopy-mass values of the record's vegetation, as known holds them. Nothing when
/// the relation is already fixed, the record has no vegetation, the biomass is not above
/// 2^-126, the values are not the senescence ones or the vegetation's
/// ERV_COEFF_FORCE_RES_CANOPY is false.
void VegCanopyFromBiomass(const CVegInstance* instance, CResidue& record, double biomass, CCanopyMassValues& known);
