// The memory file: doubling growth, reads and writes at the position, text-backed files.
#include "framework/util/mem_file.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

// Keeps a file's contents in one heap block, described by a used length, an allocated size and a
// position that Read, Write and Seek share. Write and SetLength call GrowFile before touching any
// bytes, so the block has room by the time they copy or clear. A file laid over a text borrows the
// caller's bytes instead; the ownership flag then makes writes throw and keeps the destructor and
// Close from freeing them.
RMemFile::RMemFile(size_t growBytes) : m_growBytes(growBytes) {}

RMemFile::RMemFile(const char* text) : m_growBytes(0), m_ownsBuffer(false) {
    // The text is never written: every write to this file is refused.
    m_buffer = const_cast<char*>(text ? text : "");
    m_length = m_bufferSize = std::strlen(m_buffer);
}

RMemFile::~RMemFile() {
    if (m_ownsBuffer) std::free(m_buffer);
}

void RMemFile::GrowFile(size_t newLength) {
    if (newLength <= m_bufferSize) return;
    if (m_growBytes == 0 || !m_ownsBuffer) throw CMemoryException("memory file cannot grow: it is read-only");
    size_t newSize = 1024;
    // The size doubles until it covers both the request and the growth minimum: with the default
    // of 1024, a request for 3000 bytes gives 4096.
    while (newSize < newLength || newSize < m_growBytes) {
        // Tested before doubling, because a wrapped size would drop to 0 and the loop would never
        // end.
        if (newSize > std::numeric_limits<size_t>::max() / 2) throw CMemoryException("memory file too large");
        newSize *= 2;
    }
    // The result goes to a separate pointer because a failed realloc leaves the old block
    // allocated, and m_buffer must still own it when the exception leaves.
    char* grown = static_cast<char*>(std::realloc(m_buffer, newSize));
    if (!grown) throw CMemoryException("out of memory growing a memory file");
    m_buffer = grown;
    m_bufferSize = newSize;
}

size_t RMemFile::Read(void* buffer, size_t count) {
    // Seek may leave the position past the end, where the subtraction below would wrap to a huge
    // count.
    if (m_position >= m_length || count == 0) return 0;
    size_t n = std::min(count, m_length - m_position);
    std::memcpy(buffer, m_buffer + m_position, n);
    m_position += n;
    return n;
}

void RMemFile::Write(const void* buffer, size_t count) {
    if (!m_ownsBuffer) throw CMemoryException("memory file is read-only");
    if (count == 0) return;
    if (count > std::numeric_limits<size_t>::max() - m_position) throw CMemoryException("memory file too large");
    size_t end = m_position + count;
    GrowFile(end);
    // A position sought past the end leaves a gap of zero bytes.
    if (m_position > m_length) std::memset(m_buffer + m_length, 0, m_position - m_length);
    std::memcpy(m_buffer + m_position, buffer, count);
    m_position = end;
    if (end > m_length) m_length = end;
}

uint64_t RMemFile::Seek(int64_t offset, SeekPosition from) {
    int64_t base = from == begin ? 0 : from == current ? static_cast<int64_t>(m_position) : static_cast<int64_t>(m_length);
    // Both tests avoid forming a sum that overflows. With base 10, offset -11 is refused and -10
    // reaches 0; a position past the end is accepted.
    if ((offset < 0 && offset < -base) || (offset > 0 && offset > std::numeric_limits<int64_t>::max() - base))
        throw CFileException(CFileException::badSeek, "memory file");
    m_position = static_cast<size_t>(base + offset);
    return m_position;
}

void RMemFile::SetLength(uint64_t length) {
    if (!m_ownsBuffer) throw CMemoryException("memory file is read-only");
    if (length > std::numeric_limits<size_t>::max()) throw CMemoryException("memory file too large");
    size_t newLength = static_cast<size_t>(length);
    GrowFile(newLength);
    if (newLength > m_length) std::memset(m_buffer + m_length, 0, newLength - m_length);
    m_length = newLength;
    if (m_position > m_length) m_position = m_length;
}

void RMemFile::Close() {
    if (m_ownsBuffer) std::free(m_buffer);
    m_buffer = nullptr;
    m_bufferSize = m_length = m_position = 0;
    m_ownsBuffer = true;
}

RMemFile& RMemFile::WriteString(const char* text) {
    if (text) Write(text, std::strlen(text));
    return *this;
}

std::string RMemFile::GetString() const {
    return m_buffer ? std::string(m_buffer, m_length) : std::string();
}
