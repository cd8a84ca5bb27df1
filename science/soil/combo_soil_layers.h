// A combination's one-inch soil layers by management day: how many there are, the daily
// bulk-density ratio its management and weather give them, and the Chen and surveyed
// densities that ratio scales. The walks are those of a slope's segments.
#pragma once
#include <string>
#include <vector>

class CAttr;
class CSubObj;

/// The distinct soils of a combination's management days, in day order, and the row of each day.
struct ComboDaySoils {
    std::vector<CSubObj*> soils;
    std::vector<int> rowOfDay;
};
/// Reads MAN_DAY_SOIL_PTR over the days: a name equal to the previous day's is the same row, a
/// name not yet seen opens its soil once and adds a row.
ComboDaySoils ReadComboDaySoils(CSubObj* combo, int days);

/// Maps one horizon series of a soil into its row of a soils x layers table: the layers from
/// index 2 on take the mapped values, the row keeps 0 where the mapping found nothing. Gives
/// the mapping's result (0: nothing found).
int MapNasisLayersToResLayerRow(int row, int layers, std::vector<std::vector<double>>& table, double fallback,
                                CAttr* depth, CAttr* value);

/// FN_INDEX_MAN_RES_LAYER: MAN_RES_LAYERS sized to 3 for an external combination, 26 for a
/// channel one, and for a hillslope one to the deepest of operation depth, root-summing depth
/// and MASC bottom layer plus three, at most 30 (told once per combination). 1 when resized.
int FnIndexManResLayer(CAttr* trigger, CSubObj* combo);
/// FN_RES_LAYER_MAN_DAY_BULK_DENSITY_ADJ: the daily ratio of every soil layer over the
/// management days; the no value everywhere without a live bulk-density object, with its switch
/// off, or without the daily inputs (told once).
int FnResLayerManDayDBAdj(CAttr* trigger, CSubObj* combo);
/// FN_RES_LAYER_MAN_DAY_CHEN_BULK_DENSITY: the Chen density of the day's soil, times the ratio
/// while the bulk-density object is on.
int FnManDayResLayerChenBulkDensity(CAttr* trigger, CSubObj* combo);
/// FN_RES_LAYER_MAN_DAY_BULK_DENSITY: the surveyed density of the day's soil and the same times
/// the ratio while the bulk-density object is on; the method text of the last soil stored.
int FnManDayResLayerBulkDensity(CAttr* trigger, CSubObj* combo);
