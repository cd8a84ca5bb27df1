// The outputs of the science: the one look-up of the running function's output (sized to its
// dimensions by one rule), and the announcement of a change made outside the running
// function's outputs, so that its readers run again.
#pragma once

class CAttr;
class CSubObj;

/// The running function's output of the name; without one (a call from outside a run), with
/// an object, the object's own parameter found or created and bound; reported and null when
/// neither.
CAttr* FnOutput(const char* name, CSubObj* object = nullptr);
/// FnOutput holding as many values as its dimensions give: a count that differs is brought to
/// the size, new places filled.
CAttr* SizedOutput(const char* name, CSubObj* object = nullptr);

/// Queues the readers of an attribute written outside its own function and tells its change.
void AnnounceChange(CAttr* attr);
