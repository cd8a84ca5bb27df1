// Reports of errors: file errors by their cause, the text of an exception and the math
// errors of the run time.
#pragma once
#include <string>

class CException;
class CFileException;

/// Reports a file error by its cause through the message routine; returns 0.
int FileExceptionReport(const CFileException& error);
/// The exception's own message, at most 512 characters.
std::string ExceptionText(const CException& error);

/// A math error of the run time: its kind (1 domain ... 6 partial loss), function, arguments
/// and proposed result.
struct MathErrorRecord {
    int type;
    const char* name;
    double arg1;
    double arg2;
    double retval;
};
/// Writes the record to the errors log; 0, so the default handling applies.
int MatherrLog(const MathErrorRecord* record);
