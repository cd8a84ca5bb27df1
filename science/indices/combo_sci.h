// The soil conditioning index of a combination of a cell simulation: its mean detachment, its
// three subfactors and the index. While the combination may not be calculated every output
// holds the no value and the simulation's not-ready message is shown once.
#pragma once

class CAttr;
class CSubObj;

/// COMBO_DETACH: the mean SIM_DAY_DETACH over the combination's days; 0 for an external
/// combination; the no value, reported once, without days.
int FnComboDetach(CAttr* trigger, CSubObj* combo);
/// COMBO_SCI_STIR_VAL and COMBO_SCI_FO_SUBFACTOR of the management of the combination's
/// management instance; the no value for an external combination.
int FnComboSCIFOSubfactor(CAttr* trigger, CSubObj* combo);
/// COMBO_SCI_ER_SUBFACTOR of COMBO_DETACH plus COMBO_SCI_WIND_EROSION; 0 for an external
/// combination.
int FnComboSCIERSubfactor(CAttr* trigger, CSubObj* combo);
/// COMBO_SCI_OM_SUBFACTOR of the mean organic mass over the management days against the mean
/// texture threshold of their soils; the no value, reported once, without days.
int FnComboSCIOMSubfactor(CAttr* trigger, CSubObj* combo);
/// COMBO_SCI_RESULT from the three subfactors; the no value when one of them is (an external
/// combination's FO).
int FnComboSCIResult(CAttr* trigger, CSubObj* combo);
