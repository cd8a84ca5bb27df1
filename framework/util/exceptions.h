// The framework's exceptions: CE2Exception with its codes, file errors with their causes,
// and the invalid-argument failure of checked element access. Thrown inside the framework,
// caught at its boundaries (exported functions, engine tasks, interface handlers).
#pragma once
#include <exception>
#include <string>

/// Base of the framework's own exceptions; GetErrorMessage gives the text for reports.
class CException : public std::exception {
public:
    explicit CException(std::string message = {}) : m_message(std::move(message)) {}
    const char* what() const noexcept override { return m_message.c_str(); }
    const std::string& GetErrorMessage() const { return m_message; }

protected:
    std::string m_message;
};

/// Codes of CE2Exception.
enum E2ExceptionCode {
    E2_BAD_STRING_TOKEN = 2,  ///< unterminated quoted item in a list text
    E2_MISSING_END_TAG = 3,   ///< no end tag where one was expected
    E2_NOT_FINITE = 4,        ///< a value that is not finite was stored
    E2_CALC_EXCEPTION = 5,    ///< an exception inside a calculation function
};

class CE2Exception : public CException {
public:
    explicit CE2Exception(int code, std::string message = {})
        : CException(message.empty() ? "CE2Exception code " + std::to_string(code) : std::move(message)),
          m_code(code) {}
    int Code() const { return m_code; }

private:
    int m_code;
};

/// A file error with the cause numbers of the file-exception report (0 none ... 14 end of file).
class CFileException : public CException {
public:
    enum Cause {
        none = 0,
        genericException = 1,
        fileNotFound = 2,
        badPath = 3,
        tooManyOpenFiles = 4,
        accessDenied = 5,
        invalidFile = 6,
        removeCurrentDir = 7,
        directoryFull = 8,
        badSeek = 9,
        hardIO = 10,
        sharingViolation = 11,
        lockViolation = 12,
        diskFull = 13,
        endOfFile = 14,
    };
    CFileException(int cause, std::string fileName, int osError = 0)
        : CException("file error " + std::to_string(cause) + ": " + fileName),
          m_cause(cause), m_fileName(std::move(fileName)), m_osError(osError) {}
    int Cause() const { return m_cause; }
    const std::string& FileName() const { return m_fileName; }
    int OsError() const { return m_osError; }
    /// The cause for an errno value.
    static int CauseFromErrno(int err);

private:
    int m_cause;
    std::string m_fileName;
    int m_osError;
};

/// Raised by checked element access (an index below 0 or not below the size).
class CInvalidArgException : public CException {
public:
    explicit CInvalidArgException(std::string message = "invalid argument") : CException(std::move(message)) {}
};
