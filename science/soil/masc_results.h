// The aggregate accounting's results of a slope: the order of the accounting layers, the net
// shares of free particles and aggregate classes, the log-normal aggregate-size fit, the
// residue of each layer by type, and the order of the RothC interpolation limits.
#pragma once

class CAttr;
class CSubObj;

/// Keeps the top accounting layer at or above the bottom one: an edit of either moves the
/// other to it when they cross; the edited value stands.
void InterlockMASCAcctLayers(CAttr* changed, CSubObj* masc);
/// The shares of the seven aggregate amounts in the accounting depth of every segment and in
/// each residue layer of the first segment (layers 0 and 1, above the soil, hold the no
/// value); a place without soil mass holds the no value. 1 when a value changed.
int FnSegSimDayNetMASCResults(CAttr* trigger, CSubObj* slope);
/// The same shares of a combination by management day: its accounting depth and its layers; 0
/// and nothing written without management days.
int FnManDayNetMASCResults(CAttr* trigger, CSubObj* combo);
/// The log-normal size fit of the same places: slope, intercept, median diameter and the
/// share coarser than the check diameter; the no value where MASC is off, a place has no mass
/// or no class to fit, or the slope has too few particle classes for the list. 1 when a value
/// changed.
int FnLayerSimDayAggFit(CAttr* trigger, CSubObj* slope);
/// The same fit of a combination by management day, its controls read from its simulation
/// control's MASC object, its classes and native diameters its own.
int FnManDayAggFit(CAttr* trigger, CSubObj* combo);
/// The six residue and carbon amounts of each of the first 26 residue layers by day and type;
/// the tables of layers the slope does not have hold the no value. 1 when a value changed.
int FnLayerSimDayResTypeCalc(CAttr* trigger, CSubObj* slope);
/// Refuses a RothC lower limit above its upper one, or an upper limit below its lower one,
/// with the relation and the bound; 1 to accept.
int ValidateRothCVals(CAttr* attr, const char* text, int index, int flags);
