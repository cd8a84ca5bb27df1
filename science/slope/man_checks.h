// The checks of an edit of the slope's management layers: a management that a strip/barrier
// system or barrier management sets placed, and a change of the layer count.
#pragma once

class CAttr;

/// VALIDATE_MAN_PTR: a user's new management for a layer that an internal management of a
/// strip/barrier system or barrier set ends or neighbours is accepted only on the user's Yes;
/// the question is asked once per distinct text. 1 accepts, 0 refuses.
int ValidateManPtr(CAttr* attr, const char* text, int index, int flags);
/// VALIDATE_MAN_LAYER: refused without flag bit 2; with it, accepted on the user's Yes when
/// barrier sets or a named strip system are in use, else refused.
int ValidateManLayer(CAttr* attr, const char* text, int index, int flags);
