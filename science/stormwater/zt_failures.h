// The failure rule of the stormwater calculations: a state that ordinary user data reaches (no
// controls, a practice pointer naming a deleted practice, an area without practice inputs, a
// time step of 0) gives no -1. The function stores the no value in every output it covers,
// goes on with the other entries, shows one message and returns the OR of its stores; -1
// stays for an object that is not where it belongs.
#pragma once

class CAttr;
class CSubObj;

/// Stores the no value at every index of an output: -1.0e8 for a float or a date,
/// -100000000 for an integer or a boolean, the empty text for a text, a choice or an object
/// pointer. The OR of
/// the stores; 0 for a null output or another kind.
int ZtStoreNoValue(CAttr* output);
/// Shows the message key once per arguments: the object's file name (or its title when it
/// has none) and the 1-based number of the area or row (none below 1).
void ZtShowStateOnce(const char* key, CSubObj* object, int number);
