// The surface cover of the residue a management's rows add.
#pragma once
#include <string>

class CAttr;
class CSubObj;

/// A residue's mass-cover choice: its text, the listing's default for a text it does not
/// offer, empty without the parameter.
std::string ResidueCoverChoice(CSubObj* residue);

/// RES_ADDED_COVER of each row with a process list: the added residue's cover by its
/// residue's choice (by mass, by cover, by effect), else the cover of the row's amount on the
/// cover coefficient of the crop in effect. An add-residue row without its residue keeps its
/// cover; the other rows are written.
int FnManOpResAddedCover(CAttr* trigger, CSubObj* management);
