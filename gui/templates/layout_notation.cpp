// Reads the line notation of the built-in layouts into an operation list.
#include "gui/templates/layout_notation.h"

#include <algorithm>
#include <charconv>
#include <initializer_list>
#include <set>
#include <string_view>

namespace {

// Turns text into operations in two stages. ReadLine splits a line into words, finds its operation
// in kOps, stores the named values and checks that the required ones are there. ReadLayoutNotation
// then tests the line's place against what is open at that point (entry, folder, table) and
// appends the operation. The Needs value from the matching kOps row is what ReadLine passes up for
// that test. Everything gathers in a local list that is handed over only after the last line, so a
// refusal leaves the caller's list as it was.
enum class Needs { Nothing, Entry, Folder, Table };

// A new operation needs a row in kOps. A new value name also needs a branch in StoreValue, because
// a number under a name without one lands in digits. An operation that opens or ends a folder or
// table needs a case in the switch of ReadLayoutNotation too.
struct OpSpec {
    const char* word;
    LayoutOpKind op;
    Needs needs;
    const char* required;  ///< value names, space separated
    const char* optional;
};

constexpr OpSpec kOps[] = {
    {"type", LayoutOpKind::Type, Needs::Nothing, "name", ""},
    {"folder", LayoutOpKind::Folder, Needs::Entry, "name", ""},
    {"group", LayoutOpKind::Group, Needs::Folder, "", ""},
    {"endgroup", LayoutOpKind::EndGroup, Needs::Folder, "", ""},
    {"row", LayoutOpKind::Row, Needs::Folder, "kind name r c hdr w flags", "vr vc d"},
    {"grid", LayoutOpKind::Grid, Needs::Folder, "kind name r c hdr w flags", "vr vc d"},
    {"table", LayoutOpKind::Table, Needs::Folder, "r c rows cols hdr flags", "title"},
    {"param", LayoutOpKind::Param, Needs::Table, "name w flags", "d"},
    {"setflags", LayoutOpKind::SetFlags, Needs::Table, "name flags", ""},
    {"addflags", LayoutOpKind::AddFlags, Needs::Table, "name flags", ""},
    {"removeflags", LayoutOpKind::RemoveFlags, Needs::Table, "name flags", ""},
    {"dim0width", LayoutOpKind::Dim0Width, Needs::Table, "w", ""},
    {"dim0int", LayoutOpKind::Dim0Integer, Needs::Table, "", ""},
    {"replace", LayoutOpKind::Replace, Needs::Table, "new shown", ""},
    {"digits", LayoutOpKind::Digits, Needs::Entry, "name d", ""},
};

constexpr int kKinds[] = {2, 4, 8, 16, 32, 64, 128, 512, 1024, 2048};

// Compares whole words, so "r" is not found in "rows cols". An empty list matches nothing, which
// is how "group" refuses every value.
bool HasWord(std::string_view words, std::string_view word) {
    while (!words.empty()) {
        const size_t cut = words.find(' ');
        if (words.substr(0, cut) == word) return true;
        if (cut == std::string_view::npos) break;
        words.remove_prefix(cut + 1);
    }
    return false;
}

bool ToInt(std::string_view text, int& value) {
    const char* end = text.data() + text.size();
    // from_chars accepts a minus sign but no plus sign or leading space, and it stops at the first
    // character that is no digit. Without the test of last, "12x" would pass as 12. A number
    // outside the range of int sets fault.
    auto [last, fault] = std::from_chars(text.data(), end, value);
    return fault == std::errc() && last == end && !text.empty();
}

/// Stores one named value into the operation; false with the reason in why.
bool StoreValue(LayoutOp& op, const std::string& key, const std::string& value, std::string& why) {
    if (key == "name" || key == "new") {
        op.name = value;
    } else if (key == "title" || key == "shown") {
        op.text = value;
    } else {
        int number = 0;
        if (!ToInt(value, number)) {
            why = "value " + key + " is not a whole number: '" + value + "'";
            return false;
        }
        if (key == "flags") {
            // Must come before the cast, which would turn -1 into a value with every bit set.
            if (number < 0) {
                why = "flags below 0";
                return false;
            }
            op.flags = static_cast<unsigned>(number);
        } else if (key == "kind") {
            op.kind = number;
        } else if (key == "r") {
            op.row = number;
        } else if (key == "c") {
            op.col = number;
        } else if (key == "hdr") {
            op.header = number;
        } else if (key == "vr" || key == "rows") {
            op.viewRows = number;
        } else if (key == "vc" || key == "cols") {
            op.viewCols = number;
        } else if (key == "w") {
            op.width = number;
        } else {
            // Only "d" gets here; every other numeric name in kOps has its branch above.
            op.digits = number;
        }
    }
    // The value is already stored by now, but the caller drops the operation on false. A title is
    // left out of the test, so title="" is accepted.
    if ((key == "name" || key == "new" || key == "shown") && value.empty()) {
        why = "value " + key + " is empty";
        return false;
    }
    return true;
}

/// Splits a line into its words; a value may be quoted ("...") to hold spaces.
bool SplitWords(std::string_view line, std::vector<std::string>& words, std::string& why) {
    size_t at = 0;
    while (at < line.size()) {
        if (line[at] == ' ' || line[at] == '\t') {
            ++at;
            continue;
        }
        std::string word;
        // A quote may open inside a word: title="Big table" gives the single word title=Big table.
        // The quotes themselves are dropped, and there is no escape, so a value cannot contain
        // one.
        while (at < line.size() && line[at] != ' ' && line[at] != '\t') {
            if (line[at] == '"') {
                const size_t close = line.find('"', at + 1);
                if (close == std::string_view::npos) {
                    why = "unclosed quote";
                    return false;
                }
                word.append(line.substr(at + 1, close - at - 1));
                at = close + 1;
            } else {
                word += line[at++];
            }
        }
        words.push_back(std::move(word));
    }
    return true;
}

/// Reads one operation line; false with the reason in why.
bool ReadLine(std::string_view line, LayoutOp& op, Needs& needs, std::string& why) {
    std::vector<std::string> words;
    if (!SplitWords(line, words, why)) return false;
    const OpSpec* spec = nullptr;
    // Relies on at least one word, which holds because ReadLayoutNotation passes only lines that
    // have a non-blank character.
    for (const OpSpec& candidate : kOps)
        if (words.front() == candidate.word) spec = &candidate;
    if (!spec) {
        why = "unknown operation '" + words.front() + "'";
        return false;
    }
    op.op = spec->op;
    needs = spec->needs;
    // Serves the test for repeats and the one for required values. The operation itself cannot
    // show a gap: a forgotten r would look just like r=0.
    std::set<std::string> given;
    for (size_t i = 1; i < words.size(); ++i) {
        // Splits at the first "=", so a value may contain more of them. A word without any becomes
        // a key as a whole and is refused.
        const size_t equals = words[i].find('=');
        const std::string key = words[i].substr(0, equals);
        if (equals == std::string::npos || !(HasWord(spec->required, key) || HasWord(spec->optional, key))) {
            why = "unknown value '" + key + "' of " + spec->word;
            return false;
        }
        if (!given.insert(key).second) {
            why = "value " + key + " given twice";
            return false;
        }
        if (!StoreValue(op, key, words[i].substr(equals + 1), why)) return false;
    }
    std::string_view required = spec->required;
    while (!required.empty()) {
        const size_t cut = required.find(' ');
        const std::string key(required.substr(0, cut));
        if (!given.count(key)) {
            why = spec->word + std::string(" lacks value ") + key;
            return false;
        }
        if (cut == std::string_view::npos) break;
        required.remove_prefix(cut + 1);
    }
    if (op.op == LayoutOpKind::Row && std::find(std::begin(kKinds), std::end(kKinds), op.kind) == std::end(kKinds)) {
        why = "unknown control kind " + std::to_string(op.kind);
        return false;
    }
    if (op.op == LayoutOpKind::Grid && op.kind != 8 && op.kind != 16) {
        why = "a grid is of kind 8 or 16";
        return false;
    }
    return true;
}

}  // namespace

bool ReadLayoutNotation(const std::string& text, const std::vector<std::string>& knownTypes, LayoutList& list,
                        std::string& error) {
    LayoutList read;
    bool inEntry = false, inFolder = false, inTable = false;
    std::string entry;
    size_t number = 0;
    std::string_view rest = text;
    // An entry is a half-open index range into ops. With three operations under a first type and
    // two under a second, the ranges are 0 to 3 and 3 to 5.
    auto closeEntry = [&] {
        if (inEntry) read.entries[entry].second = read.ops.size();
    };
    while (!rest.empty()) {
        // Counted before blank and comment lines are skipped, so the number in an error matches
        // the line in the text.
        ++number;
        const size_t cut = rest.find('\n');
        std::string_view line = rest.substr(0, cut);
        rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string_view::npos || line[start] == '#') continue;
        LayoutOp op;
        Needs needs = Needs::Nothing;
        std::string why;
        bool good = ReadLine(line.substr(start), op, needs, why);
        if (good && ((needs == Needs::Entry && !inEntry) || (needs == Needs::Folder && !inFolder) ||
                     (needs == Needs::Table && !inTable))) {
            why = std::string("operation out of place: it needs ") +
                  (needs == Needs::Entry ? "a type" : needs == Needs::Folder ? "a folder" : "a table") + " before it";
            good = false;
        }
        if (good && op.op == LayoutOpKind::Type) {
            if (std::find(knownTypes.begin(), knownTypes.end(), op.name) == knownTypes.end()) {
                why = "type '" + op.name + "' is not in the type table";
                good = false;
            } else if (read.entries.count(op.name)) {
                why = "type '" + op.name + "' has an entry already";
                good = false;
            }
        }
        if (!good) {
            error = "line " + std::to_string(number) + ": " + why;
            return false;
        }
        switch (op.op) {
        case LayoutOpKind::Type:
            // Has to run before entry takes the new name, or the end index would go to the wrong
            // type. The type line itself is not appended to ops; the map alone records it.
            closeEntry();
            entry = op.name;
            read.entries[entry] = {read.ops.size(), read.ops.size()};
            inEntry = true;
            inFolder = inTable = false;
            continue;
        case LayoutOpKind::Folder:
            inFolder = true;
            // A new folder ends the open table, so a following "param" cannot attach to a table of
            // the folder before.
            inTable = false;
            break;
        case LayoutOpKind::Grid:
        case LayoutOpKind::Table:
            inTable = true;
            break;
        case LayoutOpKind::Row:
        case LayoutOpKind::Group:
        case LayoutOpKind::EndGroup:
            inTable = false;
            break;
        // Table changes and "digits" leave the state alone, so any number of them can follow one
        // grid or table.
        default:
            break;
        }
        read.ops.push_back(std::move(op));
    }
    // No further type line ends the last entry, so it is closed here.
    closeEntry();
    list = std::move(read);
    error.clear();
    return true;
}
