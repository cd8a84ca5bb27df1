// CFile: the one abstract file of the framework. Memory files and disk files implement it,
// so readers and writers of object XML, title files and archives work on either.
// Failures are CFileException with their causes (framework/util/exceptions.h).
#pragma once
#include <cstddef>
#include <cstdint>

class CFile {
public:
    /// Origins of Seek.
    enum SeekPosition { begin = 0, current = 1, end = 2 };

    virtual ~CFile() = default;

    /// Reads up to count bytes at the position; returns how many were read (0 at the end).
    virtual size_t Read(void* buffer, size_t count) = 0;
    /// Writes count bytes at the position, extending the file when needed.
    virtual void Write(const void* buffer, size_t count) = 0;
    /// Moves the position; a position before the start is CFileException::badSeek.
    virtual uint64_t Seek(int64_t offset, SeekPosition from) = 0;
    virtual uint64_t GetLength() const = 0;
    virtual uint64_t GetPosition() const = 0;
    /// Cuts or extends (with zero bytes) the file to the given length.
    virtual void SetLength(uint64_t length) = 0;
    /// Releases what the file holds: a disk file is closed, a memory file frees its buffer.
    virtual void Close() = 0;

    void SeekToBegin() { Seek(0, begin); }
    uint64_t SeekToEnd() { return Seek(0, end); }
};
