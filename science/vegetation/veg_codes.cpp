// Vegetation codes: the code table built from the title keys, the rebuild of one picker level
// from that table and the levels above it, and the code text combined from the four levels.
// The picker's choices live in the listing that every vegetation shares, so a selection is
// always tested against the code table, never against that listing.
#include "science/vegetation/veg_codes.h"

#include <algorithm>
#include <charconv>
#include <string_view>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn_catalog.h"
#include "framework/catalog/listing.h"
#include "framework/catalog/param_access.h"
#include "framework/core/orvix_core.h"
#include "framework/core/sub_obj.h"
#include "framework/util/number_text.h"
#include "framework/util/text_helpers.h"
#include "framework/util/titles.h"

namespace {

constexpr std::string_view kCodePrefix = "ICC_VEG_CODE_";
constexpr const char* kNotSet = "VEG_ICC_CODE_NOT_SET";
constexpr const char* kTablePtr = "#RD:VEG_COEFF_OBJ_PTR:#RD:COEFF_EROVAN_MODEL_PTR:ERV_COEFF_VEG_CODE_PTR";
constexpr const char* kIndex = "ERV_COEFF_VEG_CODE_INDEX";
constexpr const char* kText = "ERV_COEFF_VEG_TEXT";
constexpr const char* kCode = "ERV_COEFF_VEG_CODE";
constexpr const char* kNumberParams[4] = {"ERV_COEFF_VEG_CODE_GROUP", "ERV_COEFF_VEG_CODE_CLASS",
                                          "ERV_COEFF_VEG_CODE_SUBCLASS", "ERV_COEFF_VEG_CODE_ORDER"};

/// One level of the picker: its parameter and its two placeholder texts.
struct Level {
    const char* param;
    const char* need;
    const char* none;
};
constexpr Level kLevels[4] = {
    {"VEG_ICC_CODE_GROUP", "VEG_ICC_CODE_GROUP_NEED", "VEG_ICC_CODE_GROUP_NONE"},
    {"VEG_ICC_CODE_CLASS", "VEG_ICC_CODE_CLASS_NEED", "VEG_ICC_CODE_CLASS_NONE"},
    {"VEG_ICC_CODE_SUBCLASS", "VEG_ICC_CODE_SUBCLASS_NEED", "VEG_ICC_CODE_SUBCLASS_NONE"},
    {"VEG_ICC_CODE_ORDER", "VEG_ICC_CODE_ORDER_NEED", "VEG_ICC_CODE_ORDER_NONE"},
};
/// The names of a display text, by level: none reached, and an empty title.
constexpr const char* kNoName[4] = {"", "no class", "no subclass", "no order"};
constexpr const char* kMissingName[4] = {"Missing Group", "Missing Class", "Missing Subclass", "Missing Order"};

int NumberOf(std::string_view text) {
    if (text == "NaN") return kNoValueInt;
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() ? value : 0;
}

/// The title of a key as the code functions look it up: the key itself when there is none.
std::string Title(COrvixCore* core, const std::string& key) {
    const char* text = core ? core->Titles().Lookup(key.c_str(), TITLE_GET) : nullptr;
    return text ? text : key;
}

/// The code keys of the program's title map, in byte order.
std::vector<std::string> CodeKeys(COrvixCore* core) {
    std::vector<std::string> keys;
    if (!core) return keys;
    for (const auto& [key, text] : core->Titles().Program().Entries())
        if (key.find(kCodePrefix) != std::string::npos) keys.push_back(key);
    std::sort(keys.begin(), keys.end());
    return keys;
}

/// "group || class || subclass || order", each named by the title of its own key.
std::string DisplayText(COrvixCore* core, const std::array<int, 4>& numbers) {
    std::string key(kCodePrefix);
    std::string text;
    for (int level = 0; level < 4; ++level) {
        key += IntNumberText2Digits(numbers[level]);
        std::string name;
        if (level > 0 && numbers[level] <= 0) {
            name = kNoName[level];
        } else {
            std::string full = key;
            for (int rest = level + 1; rest < 4; ++rest) full += "_00";
            name = Title(core, full);
            if (name.empty()) name = kMissingName[level];
        }
        if (level > 0) text += " || ";
        text += name;
        key += "_";
    }
    return text;
}

/// The code table as a level function reads it: the seven parameters, recorded as inputs.
struct CodeTable {
    CAttr* code = nullptr;
    CAttr* numbers[4] = {};
    int count = 0;

    explicit CodeTable(CSubObj* vegetation) {
        CSubObj* table = vegetation ? GetParamPtr(kTablePtr, vegetation) : nullptr;
        if (!table) return;
        CAttr* index = GetParam(kIndex, table);
        code = GetParam(kCode, table);
        for (int level = 0; level < 4; ++level) numbers[level] = GetParam(kNumberParams[level], table);
        if (!index || !code || std::any_of(numbers, numbers + 4, [](CAttr* a) { return !a; })) return;
        count = std::min({index->GetSize(), code->GetCount(), numbers[0]->GetCount(), numbers[1]->GetCount(),
                          numbers[2]->GetCount(), numbers[3]->GetCount()});
    }
    /// The first entry whose code is the text; -1 when none.
    int Find(const std::string& text) const {
        for (int i = 0; i < count; ++i)
            if (code->GetStr(i) == text) return i;
        return -1;
    }
    /// The integer part of a number of an entry; the no-value integer for the no-value.
    int Number(int entry, int level) const {
        const double value = numbers[level]->GetFloat(entry, 0, kVariantInterval, nullptr);
        return value == kNoValueFloat ? kNoValueInt : static_cast<int>(value);
    }
};

CSubObj* VegetationOf(CSubObj* picker) {
    auto* owner = dynamic_cast<CSubObj*>(picker->GetOwner());
    return owner && CSubObj::IsLive(owner) ? owner : picker->GetFile();
}

std::string TextOf(CSubObj* picker, int level) {
    CAttr* attr = GetParam(kLevels[level].param, picker);
    return attr ? attr->GetStr(0) : kLevels[level].need;
}

/// The codes offered at the level under the entry of the nearest parent, in ascending number of
/// the level, equal numbers in table order; none when the parent is no entry of the table.
std::vector<std::string> Offered(const CodeTable& table, int level, int parentEntry) {
    std::vector<std::pair<int, std::string>> found;
    if (level > 0 && parentEntry < 0) return {};
    for (int i = 0; i < table.count; ++i) {
        bool qualifies = table.Number(i, level) >= 1;
        for (int p = 0; qualifies && p < level; ++p) qualifies = table.Number(i, p) == table.Number(parentEntry, p);
        for (int lower = level + 1; qualifies && lower < 4; ++lower) qualifies = table.Number(i, lower) < 1;
        if (qualifies) found.emplace_back(table.Number(i, level), table.code->GetStr(i));
    }
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> codes;
    for (auto& entry : found) codes.push_back(std::move(entry.second));
    return codes;
}

/// Stores the level's value and, when it changed, tells the functions that read it.
void Select(CAttr* attr, const std::string& text) {
    if (attr->SetStr(text.c_str(), 0, 0, kVariantInterval, nullptr) <= 0) return;
    attr->RunInterlockFn();
    attr->AddParamsDepFnsToList(0, 0);
}

/// One level: the choices under its parents, and a selection that stays while it is still
/// offered (the code table is rebuilt in every program run, so each run would otherwise wipe it).
int RebuildLevel(CSubObj* picker, int level) {
    const Level& own = kLevels[level];
    CAttr* attr = picker ? GetOutputParam(own.param) : nullptr;
    if (!attr) return picker ? -1 : 0;
    CListing* listing = attr->GetListing();
    if (!listing) return -1;
    const std::string current = attr->GetStr(0);

    std::vector<std::string> parents;
    bool parentNeeded = false;
    for (int p = 0; p < level; ++p) {
        parents.push_back(TextOf(picker, p));
        parentNeeded = parentNeeded || parents.back() == kLevels[p].need;
    }
    if (parentNeeded) {
        listing->choices.RemoveAll();
        listing->choices.Add(own.need);
        listing->choices.Add(own.none);
        Select(attr, own.need);
        return 1;
    }

    const CodeTable table(VegetationOf(picker));
    const int parentEntry = level > 0 ? table.Find(parents.back()) : -1;
    const std::vector<std::string> codes = Offered(table, level, parentEntry);
    listing->choices.RemoveAll();
    listing->choices.Add(own.need);
    if (codes.empty()) listing->choices.Add(own.none);
    for (const std::string& code : codes) listing->choices.Add(code);
    if (codes.empty())
        Select(attr, own.none);
    else
        Select(attr, std::find(codes.begin(), codes.end(), current) != codes.end() ? current : own.need);
    return 1;
}

}  // namespace

std::array<int, 4> VegCodeNumbers(const std::string& key) {
    std::array<int, 4> numbers{};
    std::string_view rest(key);
    rest.remove_prefix(std::min(rest.size(), kCodePrefix.size()));
    for (int level = 0; level < 3; ++level) {
        const size_t cut = rest.find('_');
        if (cut == std::string_view::npos) continue;
        numbers[level] = NumberOf(rest.substr(0, cut));
        rest.remove_prefix(cut + 1);
    }
    numbers[3] = NumberOf(rest);
    return numbers;
}

int FnErvCoeffVegCode(CAttr*, CSubObj* table) {
    if (!table) return 0;
    CAttr* index = GetOutputParam(kIndex);
    CAttr* text = GetOutputParam(kText);
    CAttr* code = GetOutputParam(kCode);
    CAttr* numbers[4];
    for (int level = 0; level < 4; ++level) numbers[level] = GetOutputParam(kNumberParams[level]);
    if (!index || !text || !code || std::any_of(numbers, numbers + 4, [](CAttr* a) { return !a; })) return -1;

    COrvixCore* core = table->GetCore();
    const std::vector<std::string> keys = CodeKeys(core);
    if (keys.empty()) {
        FnIndexFromOne(index, table);
        return 0;
    }
    const int n = static_cast<int>(keys.size());
    if (index->GetSize() != n) index->SetDimSize(n);
    int result = FnIndexFromOne(index, table);
    for (int i = 0; i < n; ++i) {
        const std::array<int, 4> entry = VegCodeNumbers(keys[i]);
        result |= code->SetStr(keys[i].c_str(), i, 0, kVariantInterval, nullptr);
        for (int level = 0; level < 4; ++level) {
            const double value = entry[level] == kNoValueInt ? kNoValueFloat : entry[level];
            result |= numbers[level]->SetFloat(value, i, 0, kVariantInterval, nullptr);
        }
        result |= text->SetStr(DisplayText(core, entry).c_str(), i, 0, kVariantInterval, nullptr);
    }
    return result;
}

int FnVegICCCodeGroup(CAttr*, CSubObj* picker) { return RebuildLevel(picker, 0); }
int FnVegICCCodeClass(CAttr*, CSubObj* picker) { return RebuildLevel(picker, 1); }
int FnVegICCCodeSubclass(CAttr*, CSubObj* picker) { return RebuildLevel(picker, 2); }
int FnVegICCCodeOrder(CAttr*, CSubObj* picker) { return RebuildLevel(picker, 3); }

int FnVegICCCode(CAttr*, CSubObj* picker) {
    if (!picker) return 0;
    CAttr* out = GetOutputParam("VEG_ICC_CODE");
    if (!out) return -1;
    std::string texts[4];
    for (int level = 0; level < 4; ++level) texts[level] = TextOf(picker, level);
    const CodeTable table(VegetationOf(picker));
    std::string code;
    for (int level = 3; level >= 0 && code.empty(); --level) {
        const std::string& text = texts[level];
        if (text != kLevels[level].need && text != kLevels[level].none && table.Find(text) >= 0) code = text;
    }
    if (code.empty()) code = Title(picker->GetCore(), kNotSet);
    return out->SetStr(code.c_str(), 0, 0, kVariantInterval, nullptr);
}
