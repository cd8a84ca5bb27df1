// The soil detached on each segment over the whole simulation, summarised by the classes in
// which the slope reports size results.
#pragma once

class CAttr;
class CSubObj;

/// The reporting size class (0 clay .. 4 large aggregate) of native class c of n: classes 0
/// to 4 their own, with seven classes 5 with the small and 6 with the large aggregates; -1 for
/// any other.
int NativeReportClass(int c, int n);

/// By the slope's view: in the segment view the share of each of the five reporting classes in
/// the detached mass with its mass-weighted mean fall velocity and diameter and the native
/// specific gravity; in the bin view the share of each bin with the bin's own properties.
/// Nothing for a view that is neither.
int FnSegSizeClassDetachResults(CAttr* trigger, CSubObj* slope);
