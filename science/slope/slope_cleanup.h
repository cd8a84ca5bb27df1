// The clean-up of a slope read from storage: the links between its approach, break list,
// strip/barrier and hydraulic-element systems and flow paths repaired, and the data of older
// science versions converted step by step.
#pragma once

class CSubObj;

/// The break list as older versions stored it brought into the current form: internal
/// management names resolved (their breaks marked as a barrier set), the list repaired and
/// written back into the management layers, then the layers built again.
void ManNewUseBreaksConvert(CSubObj* slope);
/// SlopeCleanupFn: every step in order, each by its version threshold (inclusive); a step that
/// fails is reported and skipped, the later steps still run.
void SlopeCleanupFn(CSubObj* slope);
