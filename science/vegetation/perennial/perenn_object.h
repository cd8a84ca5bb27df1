// The perennial sub-object outside its model runs: its start function, its clean-up after a
// load, the keyed digest of the values that identify its stored results, the balance of a
// twelve-month percent series, the production-value interlock that keeps its two production
// pairs in step, and the presets of its vegetation type.
#pragma once
#include <cstdint>
#include <string>

class CAttr;
class CSubObj;

inline constexpr int kPerennMonths = 12;

/// Object-state bits of the perennial sub-object beyond the framework's own (ObjState ends at
/// 0x80): the start function has set it up; the production-value interlock has updated it.
inline constexpr uint32_t kPerennObjSetUp = 0x100;
inline constexpr uint32_t kPerennObjUpdated = 0x200;

/// Queues the readers of a changed attribute and tells its change.
void PerennAnnounce(CAttr* attr);
/// The sum of the first 12 values of a monthly series in U_PERCENT, months without a value
/// counting 0.
double PerennMonthTotal(CAttr* monthly);

/// Start function of VEG_PERENNIAL: offers or withholds inputs by the sub-object's choices,
/// repairs missing inputs with their defaults, blanks meaningless ones and balances the monthly
/// portions, under the engine update lock; always 0.
int FnVegPerennGrowthObj(CAttr* trigger, CSubObj* perennial);
/// Makes a 12-month percent series add up to 100, changing months of lower priority first and,
/// among equal ones, December first: 0 when it already does, 1 when it tried.
int PerennMonthPortionsBalance(const int priority[kPerennMonths], CAttr* monthly);
/// Clean-up of a loaded VEG_PERENNIAL: refreshes a stale hash string of a perennial-applied
/// vegetation and renames the forage choice retired in 20121023.
void VegPerennCleanupFn(CSubObj* perennial);
/// HMAC-SHA-256 (64 upper-case hexadecimal digits) of the last values of the 19 parameters
/// that identify the stored results, each read as an input; "" when the digest fails.
std::string VegPerennHashText(CSubObj* perennial);
/// VEG_PERENN_HASH_STR from VegPerennHashText; the store's result.
int FnVegPerennHashStr(CAttr* trigger, CSubObj* perennial);
/// Keeps the entered production pair and the derived one in step, and a monthly series at
/// 100 % after one of its months is edited.
void InterlockVegPerennProdValue(CAttr* changed, CSubObj* perennial);
/// Presets the monthly root to shoot ratios when PERENN_VEG_TYPE changes; accepts every text.
int ValidateModVegType(CAttr* attr, const char* text, int index, int flags);
