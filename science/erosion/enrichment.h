// Enrichment of the sediment leaving a slope: the particle make-up of the soil detached on the
// slope, weighted over its segments, and the specific surface areas of that soil and of the
// sediment that leaves, with their ratio.
#pragma once

class CAttr;
class CSubObj;

/// The clay, silt, sand and organic-matter fractions of the soil detached on the slope: each
/// segment's native make-up weighted by its length, or with "DETACH" by its length times the
/// sum of its daily detachment rates. The no value when nothing weighs.
int FnSedNativeNetSedStuff(CAttr* trigger, CSubObj* slope);
/// The specific surface areas of the detached soil and of the sediment leaving the slope and
/// the ratio of the second to the first; the no value where a make-up or the native area is
/// missing.
int FnSlopeEnrichment(CAttr* trigger, CSubObj* slope);
