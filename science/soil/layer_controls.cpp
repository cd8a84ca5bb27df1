// The start functions of the layer control sub-objects.
#include "science/soil/layer_controls.h"

#include "science/common/layer_controls.h"

// Ties each of the three layer control sub-objects to the shared LayerControlsStart, passing the
// LayerControl value that tells it which kind was started.
int FnMASCObj(CAttr*, CSubObj* masc) { return LayerControlsStart(masc, LayerControl::Masc); }

int FnWaterBalanceObj(CAttr*, CSubObj* waterBalance) {
    return LayerControlsStart(waterBalance, LayerControl::WaterBalance);
}

int FnBulkDensityObj(CAttr*, CSubObj* bulkDensity) {
    return LayerControlsStart(bulkDensity, LayerControl::BulkDensity);
}
