// The report of the desktop's exception guard: a failure is recorded silently in the message
// log; then, unless a report of the same entry is in progress, the error log gets a line
// naming the entry and its arguments and the show-once dialog shows the entry's error key.
#pragma once

/// Installs the report into the adaptor's guard (at start-up).
void GuardReportInstall();
