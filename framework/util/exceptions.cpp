// Mapping of system errors to file-exception causes.
#include "framework/util/exceptions.h"

#include <cerrno>

int CFileException::CauseFromErrno(int err) {
    switch (err) {
        case 0: return none;
        case ENOENT: return fileNotFound;
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP: return badPath;
        case EMFILE:
        case ENFILE: return tooManyOpenFiles;
        case EACCES:
        case EPERM:
        case EROFS:
        case EEXIST:
        case EISDIR: return accessDenied;
        case EBADF: return invalidFile;
        case EBUSY: return sharingViolation;
        case ESPIPE: return badSeek;
        case EIO: return hardIO;
        case ENOSPC:
        case EDQUOT: return diskFull;
        default: return genericException;
    }
}
