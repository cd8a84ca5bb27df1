// Elements read from and written to open files byte by byte, tags and attribute values taken
// out of XML texts, and file listings by pattern.
#include "framework/catalog/file_elements.h"

#include <cstring>
#include <string_view>

#include "framework/util/compiler_warnings.h"
#include "framework/util/disk_file.h"
#include "framework/util/exceptions.h"
#include "framework/util/file.h"
#include "framework/util/message.h"
#include "framework/util/xml_codec.h"

namespace {

// Reads and writes simple tagged text on an open file, takes elements and attribute values out of
// XML held in memory, and lists files by pattern. The file readers share only the file position,
// so each must leave it where the next one starts: SkipSpace on the first byte that is not blank,
// ReadUpTo on its marker, ReadFileTag just past the ">". ReadFileElement chains them and expects
// the start tag to be consumed already. The functions on memory texts are plain searches that take
// the first match and do not track nesting.
bool IsFileSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

// Reads one byte at the position; false at the end.
bool ReadByte(CFile& file, char& c) { return file.Read(&c, 1) == 1; }

void SkipSpace(CFile& file) {
    char c;
    while (ReadByte(file, c)) {
        if (!IsFileSpace(c)) {
            // The byte that ended the blanks belongs to the next reader, so it is given back.
            file.Seek(-1, CFile::current);
            return;
        }
    }
}

// The bytes from the position up to (not including) the next occurrence of marker;
// the position is left at the marker. Missing marker: the end-tag failure.
std::string ReadUpTo(CFile& file, std::string_view marker) {
    std::string text;
    char c;
    while (ReadByte(file, c)) {
        text += c;
        // Comparing the tail after every byte finds the marker at its first occurrence. With
        // "ab</" and the marker "</", the match comes at the fourth byte, the file steps back 2
        // and "ab" is returned.
        if (text.size() >= marker.size() && std::string_view(text).substr(text.size() - marker.size()) == marker) {
            file.Seek(-static_cast<int64_t>(marker.size()), CFile::current);
            text.resize(text.size() - marker.size());
            return text;
        }
    }
    AppMessageBox("MB_CANT_FIND_END_TAG", nullptr, nullptr, MSG_SILENT, 0);
    throw CE2Exception(E2_MISSING_END_TAG, "missing end tag");
}

}  // namespace

std::string ReadFileTag(CFile& file) {
    SkipSpace(file);
    char c;
    // Takes the byte in the place of "<". An end of file here gives an empty tag, while one inside
    // the tag makes ReadUpTo throw.
    if (!ReadByte(file, c)) return {};
    std::string tag = ReadUpTo(file, ">");
    file.Seek(1, CFile::current);
    return tag;
}

std::string ReadFileElement(CFile& file) {
    SkipSpace(file);
    std::string text = ReadUpTo(file, "</");
    // The position is on "</", so this reads the end tag as "/name"; the name is not compared with
    // the start tag.
    ReadFileTag(file);
    while (!text.empty() && IsFileSpace(text.back())) text.pop_back();
    return text;
}

EROVAN2_FALSE_RESTRICT_OFF
void WriteFileElement(CFile& file, const char* name, const char* text) {
    if (!name || !*name) return;
    std::string_view tag(name);
    // The name "Item id=1" with text "x" gives "<Item id=1>x</Item>". Without a blank, find
    // returns npos and substr keeps the whole name.
    std::string out = "<" + std::string(tag) + ">" + (text ? text : "") + "</" +
                      std::string(tag.substr(0, tag.find(' '))) + ">";
    file.Write(out.data(), out.size());
}
EROVAN2_FALSE_RESTRICT_ON

EROVAN2_FALSE_RESTRICT_OFF
std::string XmlTagExtract(const char* text, const char* name) {
    if (!text || !*text || !name || !*name) return {};
    std::string_view all(text);
    std::string open = "<" + std::string(name) + ">";
    size_t start = all.find(open);
    if (start == std::string_view::npos) return {};
    start += open.size();
    size_t end = all.find("</" + std::string(name) + ">", start);
    return std::string(all.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
}
EROVAN2_FALSE_RESTRICT_ON

namespace {

// The decoded value after the first `name="`; false when the name does not occur.
bool FindAttributeValue(const char* xml, const char* name, std::string& value) {
    std::string_view text(xml);
    size_t at = text.find(std::string(name) + "=\"");
    if (at == std::string_view::npos) return false;
    // The 2 skips the equals sign and the quote. In <a id="7"> the name "id" is found at 3, so the
    // value starts at 7 and ends before the quote at 8.
    size_t start = at + std::strlen(name) + 2;
    size_t end = text.find('"', start);
    std::string raw(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    const char* decoded = XMLDecodeInto(raw.c_str(), &value, XML_CODEC_TEXT | XML_CODEC_FORCE);
    // The decoder's result may point elsewhere than into value; it is copied only then, and null
    // becomes an empty text.
    if (decoded != value.c_str()) value = decoded ? decoded : "";
    return true;
}

}  // namespace

std::string XmlStringGetAttribute(const char* xml, const char* name) {
    std::string value;
    if (!xml || !*xml || !name || !*name || !FindAttributeValue(xml, name, value)) return {};
    return value;
}

void DiskFileList(int flags, CStringArray& files, const char* pattern) {
    if (flags & DFL_EMPTY_FIRST) files.RemoveAll();
    for (const std::string& path : DiskFileMatches(pattern)) {
        // Without a separator find_last_of gives npos, and npos + 1 wraps to 0, so the whole path
        // is kept.
        std::string entry = flags & DFL_FULL_PATH ? path : path.substr(path.find_last_of("/\\") + 1);
        if (flags & DFL_NO_EXTENSION) {
            size_t dot = entry.rfind('.');
            if (dot != std::string::npos) entry.erase(dot);
        }
        files.Add(entry);
    }
}
