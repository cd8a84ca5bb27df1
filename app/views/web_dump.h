// The developer dump of the calculation web: every open file with the calculation functions of
// its objects, the attributes each read (its terms) and those it writes (its affecteds), as an
// XML file in the session folder.
#pragma once
#include <string>

class CFn;
class CSubObj;

/// Writes the dump of every open file to the path; the number of functions written (0 for a
/// null path or a file that cannot be created).
int DumpFnWeb(const char* path);
/// Appends one object's element (nested sub-objects included); the number of functions in it.
int DumpObjFns(CSubObj* object, std::string& out);
/// Appends one function's element with its terms and affecteds sorted by name; 1.
int DumpFn(CFn* fn, std::string& out);
/// 1717: the dump to the session folder's "web.xml" and the message with the count.
void OnDumpFnWeb();
