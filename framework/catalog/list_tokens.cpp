// Tokens of stored value lists (quoted or up to white space) and the Dims text of object XML.
#include "framework/catalog/list_tokens.h"

#include "framework/util/exceptions.h"
#include "framework/util/message.h"

namespace {

bool IsListSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

// A closing quote ends the text or begins "' '", "'\n'", "'\n\r'" or "'\n\n'".
bool IsClosingQuote(std::string_view text, size_t at) {
    // The caller has already cut text at its trimmed end, so an empty rest means the last quote of
    // the list. A quote followed by anything else stays part of the item: in 'it's' 'b' the quote
    // at 3 is kept, the one at 5 closes, and the token is it's.
    std::string_view rest = text.substr(at + 1);
    return rest.empty() || rest.starts_with(" '") || rest.starts_with("\n'") || rest.starts_with("\n\r'") ||
           rest.starts_with("\n\n'");
}

}  // namespace

size_t ListTextEnd(std::string_view text) {
    size_t end = text.size();
    while (end > 0 && IsListSpace(text[end - 1])) --end;
    return end;
}

size_t ListTextTokenAt(std::string_view text, size_t pos, size_t end, std::string& token) {
    // Without this cut, white space after the last item would keep its closing quote from being
    // recognised.
    text = text.substr(0, end);
    while (pos < end && IsListSpace(text[pos])) ++pos;
    token.clear();
    // An empty token alone does not mean the list has ended, because a quoted empty item gives one
    // too.
    if (pos >= end) return end;
    if (text[pos] == '\'') {
        for (size_t at = text.find('\'', pos + 1); at != std::string_view::npos; at = text.find('\'', at + 1)) {
            if (IsClosingQuote(text, at)) {
                token.assign(text.substr(pos + 1, at - pos - 1));
                return at + 1;
            }
        }
        AppMessageBox("MB_BAD_STRING_TOKEN", nullptr, nullptr, MSG_SILENT, 0);
        throw CE2Exception(E2_BAD_STRING_TOKEN, "unterminated quoted item");
    }
    size_t stop = pos;
    while (stop < end && !IsListSpace(text[stop])) ++stop;
    token.assign(text.substr(pos, stop - pos));
    return stop;
}

void ListTextNextToken(std::string& token, std::string& text) {
    size_t end = ListTextEnd(text);
    // If this throws, text keeps its old value, though token is already cleared.
    size_t next = ListTextTokenAt(text, 0, end, token);
    // The separator before the next item stays in text and is skipped by the next call. Copying
    // the rest each time is what makes ListTextTokenAt the better choice for long lists.
    text = text.substr(next, end - next);
}

void DimsText(const std::string& dim1, const std::string& defaultDim, std::string& out, const std::string& dim0) {
    // With default "1", dims "1" and "5" give ",5", and dims "3" and "1" give "3".
    out = dim0 == defaultDim ? std::string() : dim0;
    if (!dim1.empty() && dim1 != defaultDim) out += "," + dim1;
}
