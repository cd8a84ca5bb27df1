// The tillage intensity tables of a profile's soil conditioning index: the profile's
// managements, the STIR of each with the mean over the marked ones weighted by layer length,
// and the STIR of each crop year of each management.
#pragma once

class CAttr;
class CSubObj;

/// FN_SCI_STIR_MAN: SCI_STIR_MAN, the name of each management of the owning slope's MAN_PTR
/// ("" for an empty layer); -1 when the owner is not a slope.
int FnSTIRMan(CAttr* trigger, CSubObj* index);
/// FN_SCI_STIR_BY_MAN: SCI_STIR_MAN_STIR, each management's MAN_STIR, and
/// SCI_STIR_MAN_AVG_STIR, their mean weighted by MAN_HORIZ over the managements marked in
/// SCI_STIR_MAN_USE (the no value with none marked). -1, storing nothing, when the owner is not
/// a slope or the table is not yet sized to the slope's managements.
int FnSTIRByMan(CAttr* trigger, CSubObj* index);
/// FN_SCI_STIR_BY_CROP: the crop-year table of every management of SCI_STIR_MAN, copied from
/// the slope's CROP_YEAR_OBJ; a management column the crop years lack reads as missing (the no
/// value, or ""). -1 when the owner is not a slope or has no crop-year object.
int FnSTIRByCrop(CAttr* trigger, CSubObj* index);
