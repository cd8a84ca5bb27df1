// Construction and reset of the slope science's work records.
#include "science/common/seg_state.h"

#include <algorithm>

// Sizes the per-slot arrays once and clears the day's values between days, so a path calculation
// reuses its storage. The constructor ends in Reset, so a new record is ready for its first day; a
// negative slot count becomes 0 and gives empty arrays.
CSegStuff::CSegStuff(int slots) : slotCount(slots > 0 ? slots : 0) {
    for (CFloatArray* array : {&slotFraction, &slotFallVelocity, &slotDiameter, &binFallVelocity, &binDiameter,
                               &binLoad, &binDetachedFraction, &binClay, &binSilt, &binSand, &binOrganic})
        array->SetSize(slotCount);
    pathWork.resize(static_cast<size_t>(slotCount) * kPathWorkPerSlot);
    pathActive.resize(static_cast<size_t>(slotCount));
    Reset();
}

void CSegStuff::Reset() {
    segment = -1;
    layerCount = kSegDefaultLayers;
    // binFallVelocity and binDiameter are left out, so they keep their values from day to day.
    for (CFloatArray* array : {&classDetachedFraction, &classClay, &classSilt, &classSand, &classOrganic,
                               &slotFraction, &slotFallVelocity, &slotDiameter, &binLoad, &binDetachedFraction,
                               &binClay, &binSilt, &binSand, &binOrganic})
        std::fill(array->begin(), array->end(), 0.0);
}

// masc points into this same object, which holds because a CResidue cannot be copied.
CResidue::CResidue(const std::string& residueName, int layers)
    : name(residueName),
      mass(layers),
      coverFactor(layers),
      masc(residueName == "MASC" ? &mascVals : nullptr) {
    FloatArrayFill(coverFactor, 1.0);
}
