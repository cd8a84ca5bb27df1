// The user's rain data: the interlock that keeps its number of events and the length of its
// list of storm dates equal.
#pragma once

class CAttr;
class CSubObj;

/// FN_INTERLOCK_RAIN_DATA_EVENTS: a new number of events cuts the date list to it or appends
/// dates until it is reached; a date list of a new length stores its length as the number.
void InterlockRainDataEvents(CAttr* trigger, CSubObj* object);
