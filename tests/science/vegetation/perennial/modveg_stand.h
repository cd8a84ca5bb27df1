// Test support of the perennial growth model: a state of one growing perennial grass with
// plain settings and day tables, built by hand without a vegetation object.
#pragma once
#include <string>

#include "science/vegetation/perennial/modveg.h"

namespace testenv {

/// Settings of the hand-built stand (lb/ac, days, fractions).
struct StandSettings {
    double netProd = 30;  ///< every day of the year
    double rootShoot = 0.5;
    int shootLifespan = 45;
    double activeToWoody = 0.1;
    double deathToExternal = 0;
};

/// An established, growing perennial of one entry named "grass" with no mass yet.
inline void MakeGrassStand(CModVegObj& state, const StandSettings& settings = {}) {
    state.Reset(nullptr);
    state.InitState();
    state.entries[0].entryName = "grass";
    state.growing = state.growthStarted = state.runFlag = 1;
    state.isPerennial = state.treatAsMature = 1;
    state.startDay = -1;
    state.yearsToMaturity = 1;
    state.growthJ = 0.2;
    state.growthG = 0.6;
    state.growthKb = 150;
    state.growthKc = 1.2;
    state.minStructureMass = state.minStorageMass = 1;
    state.maxBiomassHeight = 24;
    state.idealProdMaxBiomass = 3000;
    state.maxIdealNetProd = settings.netProd;
    state.minShadingAdjust = state.minLifespanAdjust = 0.5;
    state.envMidptFactor = 1.0;
    state.respirationAsBirth = 0;

    CModVegEntry& grass = state.entries[0];
    grass.activeRootLifespan = 45;
    grass.woodyRootLifespan = 300;
    grass.lifespanSpread = 0.4;
    grass.maxRespiration = 0.01;
    grass.flatDecompCoeff = 0.016;
    grass.activeRootDecompCoeff = grass.woodyRootDecompCoeff = 0.01;
    grass.standingDecompFrac = 0.3;
    grass.stemDecompMult = 1;
    grass.standingStemRatio = 1;
    grass.deathToFlatPortion = 0.3;
    grass.heightPerMass = state.maxBiomassHeight / state.idealProdMaxBiomass;

    state.netProdSeries.SetSize(kModVegDaysInYear, settings.netProd);
    state.rootShootSeries.SetSize(kModVegDaysInYear, settings.rootShoot);
    state.insolationSeries.SetSize(kModVegDaysInYear, 1);
    for (int day = 0; day < kModVegDaysInYear; ++day) {
        state.shootLifespanTable.At(day, 0) = settings.shootLifespan;
        state.activeToWoodyTable.At(day, 0) = settings.activeToWoody;
        state.deathToExternalTable.At(day, 0) = settings.deathToExternal;
    }
}

/// Archives entry 0 under its name and opens a new entry 0 named name with entry 0's settings.
inline void OpenEntry(CModVegObj& state, const std::string& name) {
    CModVegEntry settings = state.entries[0];
    state.Step(nullptr);
    CModVegEntry& fresh = state.entries[0];
    fresh = settings;
    fresh.entryName = name;
    fresh.liveMass = fresh.protectedLiveMass = fresh.standingMass = fresh.flatMass = 0;
    fresh.activeRootMass = fresh.woodyRootMass = 0;
    fresh.standingAdd = fresh.flatAdd = fresh.activeRootResAdd = fresh.woodyRootResAdd = 0;
    for (int day = 0; day < kModVegDaysInYear; ++day) {
        state.activeToWoodyTable.At(day, 0) = state.activeToWoodyTable.At(day, state.EntryCount() - 1);
        state.deathToExternalTable.At(day, 0) = state.deathToExternalTable.At(day, state.EntryCount() - 1);
    }
}

}  // namespace testenv
