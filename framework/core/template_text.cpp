// Template element texts with "&", "<" and ">" as entities.
#include "framework/core/template_text.h"

#include <cstring>

#include "framework/catalog/file_elements.h"
#include "framework/util/file.h"

namespace {

struct Entity {
    char character;
    const char* text;
};
// Both directions read this one table, so an entry added here is encoded and decoded alike.
constexpr Entity kEntities[] = {{'&', "&amp;"}, {'<', "&lt;"}, {'>', "&gt;"}};

}  // namespace

// Looks at each source character once and never at its own output, so the "&" of an inserted
// entity is not encoded again: "a<b" becomes "a&lt;b", and a literal "&lt;" becomes "&amp;lt;".
std::string EncodeTemplateText(const std::string& text) {
    std::string encoded;
    encoded.reserve(text.size());
    for (char c : text) {
        const char* entity = nullptr;
        for (const Entity& e : kEntities)
            if (c == e.character) entity = e.text;
        if (entity)
            encoded += entity;
        else
            encoded += c;
    }
    return encoded;
}

// A single pass that does not rescan what it produced, so "&amp;lt;" yields the text "&lt;" and
// not "<".
std::string DecodeTemplateText(const std::string& text) {
    std::string decoded;
    decoded.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        bool replaced = false;
        if (text[i] == '&')
            for (const Entity& e : kEntities)
                if (text.compare(i, std::strlen(e.text), e.text) == 0) {
                    decoded += e.character;
                    i += std::strlen(e.text);
                    replaced = true;
                    break;
                }
        // An "&" that starts none of the three entities is kept as it stands.
        if (!replaced) decoded += text[i++];
    }
    return decoded;
}

void WriteTemplateElement(CFile& file, const char* tag, const std::string& text) {
    WriteFileElement(file, tag, EncodeTemplateText(text).c_str());
}

std::string ReadTemplateElement(CFile& file) { return DecodeTemplateText(ReadFileElement(file)); }
