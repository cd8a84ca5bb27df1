// Vegetation classification codes: the code table that the coefficients' model sub-object
// builds from the "ICC_VEG_CODE_" title keys, and the four-level picker of a vegetation whose
// choices are rebuilt from that table.
#pragma once
#include <array>
#include <string>

class CAttr;
class CSubObj;

/// The group, class, subclass and order numbers of a code key ("ICC_VEG_CODE_g_c_s_o"); a
/// part "NaN" gives the no-value integer, a part without digits 0, a missing "_" 0 for that
/// part with the whole rest left for the next.
std::array<int, 4> VegCodeNumbers(const std::string& key);

/// Fills ERV_COEFF_VEG_CODE_SUB_OBJ from the program's title map; 0 when no key names a code.
int FnErvCoeffVegCode(CAttr* trigger, CSubObj* table);
/// The choices and selection of one level of VEG_ICC_CODE_SUB_OBJ; 1.
int FnVegICCCodeGroup(CAttr* trigger, CSubObj* picker);
int FnVegICCCodeClass(CAttr* trigger, CSubObj* picker);
int FnVegICCCodeSubclass(CAttr* trigger, CSubObj* picker);
int FnVegICCCodeOrder(CAttr* trigger, CSubObj* picker);
/// VEG_ICC_CODE: the most detailed chosen code; the store's result.
int FnVegICCCode(CAttr* trigger, CSubObj* picker);
