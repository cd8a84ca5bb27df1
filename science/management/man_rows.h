// What the management's functions share about its rows: a row's object, its operation's
// processes and the kinds among them.
#pragma once
#include <string>

class CAttr;
class CSubObj;

/// The object a row's pointer names (read as an input); null when none.
CSubObj* RowObject(CSubObj* management, const char* pointer, int row);
/// The process list of an operation (read as an input); null without the operation.
CAttr* RowProcesses(CSubObj* operation);
/// How many entries of the list are of the kind, and the sub-object of the first.
int ProcessCount(CAttr* processes, const char* kind);
CSubObj* FirstProcess(CAttr* processes, const char* kind);
/// True for a pointer text that is neither empty nor "#ENTRY_NONE".
bool PtrTextNamesOne(const std::string& text);
