// File errors reported by cause, exception texts and math errors written to the errors log.
#include "framework/catalog/error_reports.h"

#include <charconv>

#include "framework/util/exceptions.h"
#include "framework/util/message.h"
#include "framework/util/session_log.h"

// Turns errors into a message box, a text or a log line. The cause of a file error selects a
// message key, while a math error record becomes one line of the errors log, with its type named
// and its numbers formatted by local helpers. Both reporters return 0 on every path.
int FileExceptionReport(const CFileException& error) {
    // Indexed by cause, so the order must follow the cause numbers; slot 0 is a filler that the
    // lookup never picks.
    static const char* const keys[] = {
        nullptr,
        "ERR_FILE_UNSPECIFIED_ERROR",
        "ERR_FILE_NOT_FOUND",
        "ERR_FILE_BAD_PATH",
        "ERR_FILE_TOO_MANY_OPEN_FILES",
        "ERR_FILE_ACCESS_DENIED",
        "ERR_FILE_INVALID_FILE",
        "ERR_FILE_REMOVE_CUR_DIR",
        "ERR_FILE_DIR_FULL",
        "ERR_FILE_BAD_SEEK",
        "ERR_FILE_HARD_IO",
        "ERR_FILE_SHARING_VIOLATION",
        "ERR_FILE_LOCK_VIOLATION",
        "ERR_FILE_DISK_FULL",
        "ERR_FILE_END_OF_FILE",
    };
    int cause = error.Cause();
    if (cause == CFileException::none) return 0;
    // A negative cause or one past endOfFile reads as the unspecified error instead of indexing
    // outside the table.
    const char* key = cause > 0 && cause <= CFileException::endOfFile ? keys[cause] : keys[1];
    AppMessageBox(key, "", "", 0, 0);
    return 0;
}

std::string ExceptionText(const CException& error) { return error.GetErrorMessage().substr(0, 512); }

namespace {

const char* MathErrorName(int type) {
    static const char* const names[] = {"_DOMAIN", "_SING", "_OVERFLOW", "_UNDERFLOW", "_TLOSS", "_PLOSS"};
    // Types count from 1 and slots from 0: type 3 gives "_OVERFLOW".
    return type >= 1 && type <= 6 ? names[type - 1] : "(unknown)";
}

/// "%lf" of a double without the process locale.
std::string FixedText(double value) {
    // The longest fixed text, a sign, 309 digits, a point and 6 decimals, is 317 characters and
    // fits.
    char buf[400];
    auto result = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 6);
    return result.ec == std::errc() ? std::string(buf, result.ptr) : std::string("0.000000");
}

}  // namespace

int MatherrLog(const MathErrorRecord* record) {
    if (!record) return 0;
    if (CSessionLogs* logs = AppLogs())
        logs->Printf(LOG_ERROR, "Matherr: type=%d typestr=%s fnname=%s arg1=%s arg2=%s retval=%s\n", record->type,
                     MathErrorName(record->type), record->name ? record->name : "", FixedText(record->arg1).c_str(),
                     FixedText(record->arg2).c_str(), FixedText(record->retval).c_str());
    return 0;
}
