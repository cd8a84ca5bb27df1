// Building, escaping and parsing combination object names.
#include "framework/core/combo_name.h"

#include <cstdarg>
#include <cstring>
#include <vector>

#include "framework/catalog/attr_catalog.h"
#include "framework/catalog/listing.h"

#include "framework/util/text_helpers.h"

namespace {

constexpr std::string_view kComboPrefix = "combos\\";
const char* const kComboType = "COMBO_OBJ";

// The ampersand is in the set so that a value that already holds the text of an escape comes back
// unchanged. Comma and equals sign need no escape, because values are written in quotes.
bool IsComboEscaped(char c) { return c == '"' || c == '\\' || c == '/' || c == '.' || c == '&'; }

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Items re-formed with their values escaped again.
std::string ReformItem(const std::string& key, const std::string& value) {
    return ComboKeyValue(key.c_str(), value.c_str());
}

// Steps 2 to 5 of reading an item: key, "=", value, unescape.
bool ReadItem(const char*& cursor, std::string& key, std::string& value) {
    // Reading goes through a copy, so a failed item leaves the caller's cursor, key and value as
    // they were.
    const char* p = cursor;
    const char* keyEnd = p;
    while (*keyEnd && *keyEnd != '"' && *keyEnd != ',' && *keyEnd != '=') ++keyEnd;
    if (keyEnd == p || *keyEnd != '=') return false;
    key.assign(p, keyEnd);
    const char* afterEquals = keyEnd + 1;
    // The next quote can be taken as the closing one because ComboEscape writes quotes inside a
    // value as "&#x22;".
    const char* closing = *afterEquals == '"' ? std::strchr(afterEquals + 1, '"') : nullptr;
    if (closing) {
        value = ComboUnescape(std::string_view(afterEquals + 1, static_cast<size_t>(closing - afterEquals - 1)));
        cursor = closing + 1;
        return true;
    }
    // This reads an unquoted value up to a quote, a comma or the end. A quoted value without a
    // closing quote also lands here and stops at once: K="ab gives an empty value with the cursor
    // on the quote.
    const char* end = afterEquals;
    while (*end && *end != '"' && *end != ',') ++end;
    value = ComboUnescape(std::string_view(afterEquals, static_cast<size_t>(end - afterEquals)));
    cursor = end;
    return true;
}

}  // namespace

std::string ComboEscape(const char* value) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    if (!value) return out;
    for (const char* p = value; *p; ++p) {
        if (IsComboEscaped(*p)) {
            auto c = static_cast<unsigned char>(*p);
            // The byte becomes two upper-case hex digits, high half first: a full stop, 0x2E,
            // turns into "&#x2E;".
            out += "&#x";
            out += digits[c >> 4];
            out += digits[c & 0xF];
            out += ';';
        } else {
            out += *p;
        }
    }
    return out;
}

std::string ComboUnescape(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        if (text[i] == '&' && i + 2 < text.size() && text[i + 1] == '#' && (text[i + 2] == 'x' || text[i + 2] == 'X')) {
            int byte = 0;
            // At most two hex digits are read, so "&#x2E;" gives 2 * 16 + 14 = 46, the full stop.
            for (size_t k = i + 3; k < i + 5 && k < text.size() && HexDigit(text[k]) >= 0; ++k)
                byte = byte * 16 + HexDigit(text[k]);
            if (i + 3 < text.size()) out += static_cast<char>(byte);
            // The step is six characters whatever digits were found, so the form must be complete,
            // as ComboEscape writes it. A step past the end just finishes the loop.
            i += 6;
            continue;
        }
        out += text[i++];
    }
    return out;
}

std::string ComboKeyValue(const char* key, const char* value) {
    // A null value, unlike a missing key, still gives an item, with empty quotes.
    if (!key || !*key) return {};
    return std::string(key) + "=\"" + ComboEscape(value) + "\"";
}

bool ComboNameNextItem(const char*& cursor, std::string& key, std::string& value) {
    if (!cursor) return false;
    for (char c : kComboPrefix) {
        if (*cursor != c) break;
        ++cursor;
    }
    // At the end of the text the key is empty and this returns false, which is how a loop over the
    // items stops.
    if (!ReadItem(cursor, key, value)) return false;
    if (*cursor == ',') ++cursor;
    return true;
}

// No "combos\" is skipped here, so the text must start at its first key; a leading prefix would be
// read as part of that key.
bool ComboNameParse(const char*& cursor, CStringArray& keys, CStringArray& values) {
    if (!cursor) return false;
    // A failure after the first item leaves the cursor at the comma that follows it.
    const char* firstComma = nullptr;
    while (true) {
        std::string key, value;
        if (!ReadItem(cursor, key, value)) break;
        // Items read before a failure stay in the arrays, so a caller that gets false may still
        // find entries there.
        keys.Add(key);
        values.Add(value);
        if (*cursor != ',') {
            // Only an item that ends the text is a success; a trailing comma leads to another
            // read, which fails on the empty key.
            if (*cursor == '\0') return true;
            break;
        }
        if (!firstComma) firstComma = cursor;
        ++cursor;
    }
    if (firstComma) cursor = firstComma;
    return false;
}

std::string_view ComboKeyStripRemote(std::string_view key) {
    // The third character may be anything: "#R1:KEY" gives "KEY".
    if (key.size() >= 4 && key[0] == '#' && key[1] == 'R' && key[3] == ':') return key.substr(4);
    return key;
}

std::string ComboNameBuildChecked(const char* first, const char* const* more, const ComboKeyCheck& isComboKey) {
    std::string key, value;
    const char* cursor = first;
    if (!cursor || !ComboNameNextItem(cursor, key, value) || !isComboKey(ComboKeyStripRemote(key))) return {};
    CStringArray items;
    std::string item = ReformItem(key, value);
    if (!item.empty()) items.Add(item);
    std::string previousKey = key;
    for (; more && *more; ++more) {
        cursor = *more;
        if (!ComboNameNextItem(cursor, key, value) || !isComboKey(ComboKeyStripRemote(key))) return {};
        // A key equal to the one just before it is skipped and the first value stays: A=1, A=2,
        // B=3 keeps A=1 and B=3. Only neighbours in argument order are compared, remote prefix
        // included.
        if (key != previousKey) items.Add(ReformItem(key, value));
        previousKey = key;
    }
    if (items.IsEmpty()) return {};
    // Sorting makes the name independent of the argument order: B="2" and A="1" give
    // combos\A="1",B="2" either way round.
    StrArraySort(items, [](const std::string& a, const std::string& b) { return a.compare(b); });
    std::string name(kComboPrefix);
    for (int i = 0; i < items.GetSize(); ++i) {
        if (i) name += ',';
        name += items[i];
    }
    return name;
}

std::string ComboNameBuild(const char* first, const char* const* more) {
    return ComboNameBuildChecked(first, more, [](std::string_view key) {
        // The key arrives with its remote prefix already stripped by ComboNameBuildChecked, so
        // remote and local keys find the same listing.
        CListing* listing = AttrCatalog().Find(key);
        return listing && StrArrayFind(listing->objTypes, kComboType) >= 0;
    });
}

std::string ComboNameFormat(const char* first, ...) {
    if (!first || !*first) return {};
    std::vector<const char*> more;
    va_list items;
    va_start(items, first);
    while (const char* item = va_arg(items, const char*)) more.push_back(item);
    va_end(items);
    // The loop above consumed the caller's null entry, and ComboNameBuild needs one to find the
    // end.
    more.push_back(nullptr);
    return ComboNameBuild(first, more.data());
}

void ComboNameGetValue(const char* name, std::string& key) {
    std::string wanted;
    // The argument carries the wanted key in and the value out. Swapping it empties the result, so
    // the early return and a search without a match both leave it empty.
    wanted.swap(key);
    if (!name || std::strlen(name) <= 2 || wanted.empty()) return;
    std::string_view text(name);
    size_t start = 0;
    while (start <= text.size()) {
        // Cutting at ",COMBO" instead of at a bare comma keeps a value such as "x,y" in one piece;
        // an item whose key starts otherwise stays attached to the part before it.
        size_t cut = text.find(",COMBO", start);
        std::string_view part = text.substr(start, cut == std::string_view::npos ? std::string_view::npos : cut - start);
        size_t equals = part.find('=');
        // The wanted text may stand anywhere in the part, its value included, and the search goes
        // on after a match, so a later one replaces the result.
        if (part.find(wanted) != std::string_view::npos && equals != std::string_view::npos) {
            std::string_view value = part.substr(equals + 1);
            if (!value.empty() && value.front() == '"') value.remove_prefix(1);
            // The last character is dropped as the closing quote without being looked at, so
            // values have to be quoted. The result keeps its "&#xHH;" forms.
            if (!value.empty()) value.remove_suffix(1);
            key.assign(value);
        }
        if (cut == std::string_view::npos) break;
        start = cut + 1;
    }
}
