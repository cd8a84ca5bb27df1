// The writes of the science outside the running function's own outputs: a change made by an
// interlock or a rebuild is announced once, so that its readers run again.
#pragma once

class CAttr;

/// Queues the readers of an attribute written outside its own function and tells its change.
void AnnounceChange(CAttr* attr);
