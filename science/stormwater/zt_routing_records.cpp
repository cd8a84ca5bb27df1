// The routing's working records: sizing and derived fractions of a layer set, the copy of a
// column set, and the split of a text list.
#include "science/stormwater/zt_routing_records.h"

// Sizes and fills the arrays that the routing works on, copies a column set and takes tokens off a
// text. SetLayerCount keeps numLayers and the listed arrays at one length, which DeriveFractions
// relies on when it indexes up to numLayers. The stores and thicknesses must be filled between
// those two calls.
void CZtInfilAreaLayersObj::SetLayerCount(int count) {
    numLayers = count;
    for (CFloatArray* array :
         {&layerTop, &layerBottom, &layerThickness, &voidStore, &fcStore, &wpStore, &reuseRate, &minStore, &voidFrac,
          &minFrac, &fcFrac, &fillFromFc, &fillFromMin, &intakeExp, &intakeCoef, &basicIntake, &suction, &flowDepthIn,
          &flowDepthInPrev, &waterTotal, &fracFirstFlush, &fracFirstInch, &fracHotspot})
        array->SetSize(count);
    for (CIntArray* array : {&drainSpanFlag, &hasDrain, &atOutletInvert, &noFlowLayer, &isRestrictive, &isVoidLayer,
                             &isFastIntake, &firstBelowStorage, &onOpenStorage})
        array->SetSize(count);
    layerNames.SetSize(count);
}

void CZtInfilAreaLayersObj::SetNumLayers(int n) {
    // Passing through 0 drops the old entries, so values of an earlier layer set do not carry
    // over.
    SetLayerCount(0);
    SetLayerCount(n);
}

void CZtInfilAreaLayersObj::DeriveFractions() {
    for (int j = 0; j < numLayers; ++j) {
        const double thickness = layerThickness[j];
        // A layer without thickness gets fractions of 0 instead of a division by zero. Thickness
        // 10 with void store 4 and fcStore 2 gives 0.4 and 0.2, so fillFromFc is 0.2.
        const bool thick = thickness > kZtTiny;
        voidFrac[j] = thick ? voidStore[j] / thickness : 0;
        minFrac[j] = thick ? minStore[j] / thickness : 0;
        fcFrac[j] = thick ? fcStore[j] / thickness : 0;
        fillFromFc[j] = voidFrac[j] - fcFrac[j];
        fillFromMin[j] = voidFrac[j] - minFrac[j];
    }
}

void CElemWCValsObj::CopyTo(const CElemWCValsObj& from, CElemWCValsObj& to) {
    if (&from == &to) return;
    to.lastId = from.lastId;
    to.maxCount = from.maxCount;
    to.tableColumns = from.tableColumns;
    to.colId.Copy(from.colId);
    to.topLayer.Copy(from.topLayer);
    to.bottomLayer.Copy(from.bottomLayer);
    to.zTop.Copy(from.zTop);
    to.zBot.Copy(from.zBot);
    to.waterPassed.Copy(from.waterPassed);
    to.stepMove.Copy(from.stepMove);
    to.rateLimit.Copy(from.rateLimit);
    to.oppTime.Copy(from.oppTime);
    to.isNew.Copy(from.isNew);
    to.createdStep.Copy(from.createdStep);
    // The outer array needs its rows before each can be copied.
    to.layerRate.SetSize(from.layerRate.GetSize());
    for (int row = 0; row < from.layerRate.GetSize(); ++row) to.layerRate[row].Copy(from.layerRate[row]);
}

std::string ZtSplitNextToken(std::string& text, char separator) {
    const size_t at = text.find(separator);
    // Without a separator the text stays untouched, so the last piece remains with the caller:
    // "a;b" yields "a", then an empty token with "b" left.
    if (at == std::string::npos || at == 0) return {};
    std::string token = text.substr(0, at);
    text.erase(0, at + 1);
    return token;
}
