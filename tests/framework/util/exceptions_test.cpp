// File-exception causes from system errors.
#include "framework/util/exceptions.h"

#include <gtest/gtest.h>

#include <cerrno>

TEST(FileException, CauseFromErrno) {
    struct Case { int err; int cause; } cases[] = {
        {0, CFileException::none},           {ENOENT, CFileException::fileNotFound},
        {ENOTDIR, CFileException::badPath},  {EACCES, CFileException::accessDenied},
        {ENOSPC, CFileException::diskFull},  {EIO, CFileException::hardIO},
        {EINVAL, CFileException::genericException},
    };
    for (const auto& c : cases) EXPECT_EQ(CFileException::CauseFromErrno(c.err), c.cause) << c.err;
}

TEST(E2Exception, KeepsCode) {
    try {
        throw CE2Exception(E2_NOT_FINITE);
    } catch (const CException& e) {
        EXPECT_EQ(dynamic_cast<const CE2Exception&>(e).Code(), 4);
    }
}
