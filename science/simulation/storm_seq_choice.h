// Whether a daily erosivity follows the storm sequence of a storm-days object: the one rule the
// erosivity of a profile and of a combination share.
#pragma once

class CAttr;
class CSubObj;

/// The storm-days object's overall erosivity that the daily erosivity follows; null, and the
/// erosivity is then each day's share of the annual one, with the frozen-soil choice, without
/// the single-storm object, under its normal model, or without the storm-days object or its
/// erosivity. The model choices are read as inputs.
CAttr* FollowedStormSequence(CSubObj* singleStorm, CSubObj* stormDays, bool frozen);
