// RMemFile: a file in memory, through which object XML is written and read. The buffer
// doubles from 1024 bytes as it grows; a file laid over a text reads it in place and is
// read-only.
#pragma once
#include "framework/util/exceptions.h"
#include "framework/util/file.h"

#include <string>

/// Raised when a memory file cannot grow (a read-only file, or no memory).
class CMemoryException : public CException {
public:
    explicit CMemoryException(std::string message) : CException(std::move(message)) {}
};

class RMemFile : public CFile {
public:
    /// An empty file that grows by doubling, at least to growBytes at a time.
    explicit RMemFile(size_t growBytes = 1024);
    /// A read-only file over the bytes of text (without its terminator); text must outlive it.
    explicit RMemFile(const char* text);
    ~RMemFile() override;
    RMemFile(const RMemFile&) = delete;
    RMemFile& operator=(const RMemFile&) = delete;

    size_t Read(void* buffer, size_t count) override;
    void Write(const void* buffer, size_t count) override;
    uint64_t Seek(int64_t offset, SeekPosition from) override;
    uint64_t GetLength() const override { return m_length; }
    uint64_t GetPosition() const override { return m_position; }
    void SetLength(uint64_t length) override;
    void Close() override;

    /// Writes the bytes of text at the position; a null text writes nothing.
    RMemFile& WriteString(const char* text);
    /// The whole contents, whatever the position.
    std::string GetString() const;
    /// Bytes the buffer holds room for.
    size_t GetBufferSize() const { return m_bufferSize; }

private:
    /// Makes room for newLength bytes: 1024 doubled until large enough, or CMemoryException.
    void GrowFile(size_t newLength);

    size_t m_growBytes;
    char* m_buffer = nullptr;
    size_t m_bufferSize = 0;
    size_t m_length = 0;
    size_t m_position = 0;
    bool m_ownsBuffer = true;
};
