// The catalog loader: list and flag texts, the element kind table, the walk over both
// catalog documents, the link and check passes, and DefineModels that runs them in order.
#include "framework/catalog/catalog_loader.h"

namespace {

bool IsListSeparator(char c) {
    return c == ',' || c == '|' || c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

bool IsNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

const CatalogFlagName kParamFlagNames[] = {
    {"ACF_NO_USER_SIZE", 1},       {"ACF_NO_USER_EDIT", 2},   {"ACF_INTEGRAL", 4},
    {"ACF_ALLOW_NONE", 8},         {"ACF_ALLOW_CUSTOM", 16},  {"ACF_NO_SET_CHANGED", 32},
    {"ACF_NO_NAN", 64},            {"ACF_ALLOW_INTERNAL", 128}, {"ACF_ALLOW_NULL", 256},
    {"ACF_ALLOW_COMBO_NO_FN", 512}, {"ACF_COMBO_INIT", 1024}, {nullptr, 0},
};

const CatalogFlagName kFnFlagNames[] = {
    {"FNF_NONE", 0},
    {"FNF_CONCUR", 1},
    {"FNF_RUN_ON_INDEX", 2},
    {"FNF_NORUN_RESIZE_AFFECTED", 4},
    {"FNF_FORCE_AUTOUPDATE", 8},
    {"FNF_NORUN_RESIZE_TERM", 16},
    {"FNF_BREAK_TERM_LOOP", 32},
    {"FNF_NO_RUN_INTERLOCKS", 64},
    {"FNF_PROMOTABLE", 128},
    {"FNF_INTERLOCK_NOTHROW", 256},
    {"FNF_DONT_ALLOW_SUBOBJ_TERMS", 512},
    {"FNF_INTERLOCK_NO_EXECUTE_ON_RESIZE", 1024},
    {"FNF_COMBO_FN", 2048},
    {"FNF_REFACTOR", 4096},
    {"FNF_RUN_OBJ_FN_ON_SAVING", 8192},
    {nullptr, 0},
};

const CatalogFlagName kInterlockFlagNames[] = {
    {"FNF_NONE", 0},
    {"FNF_INTERLOCK_NOTHROW", 256},
    {"FNF_INTERLOCK_NO_EXECUTE_ON_RESIZE", 1024},
    {nullptr, 0},
};

const CatalogFlagName kObjTypeFlagNames[] = {
    {"OBJT_NONE", 0},   {"OBJT_MODAL", 1},       {"OBJT_NOSAVE", 2},   {"OBJT_ISFILE", 4},
    {"OBJT_NOCLOSE", 8}, {"OBJT_UNIQUE", 16},    {"OBJT_NOCLOSE_LAZY", 32},
    {"OBJT_BUILTIN", 26}, {"OBJT_INTERNAL", 26}, {nullptr, 0},
};

void SplitCatalogList(std::string_view text, CStringArray& items) {
    size_t at = 0;
    while (at < text.size()) {
        if (IsListSeparator(text[at])) {
            ++at;
            continue;
        }
        char first = text[at];
        if (first == '"' || first == '\'') {
            size_t close = text.find(first, at + 1);
            size_t end = close == std::string_view::npos ? text.size() : close;
            items.Add(std::string(text.substr(at + 1, end - at - 1)));
            at = close == std::string_view::npos ? text.size() : close + 1;
            continue;
        }
        size_t end = at + 1;
        while (end < text.size() && IsNameChar(text[end])) ++end;
        items.Add(std::string(text.substr(at, end - at)));
        at = end;
    }
}

unsigned CatalogFlagsFromText(std::string_view text, const CatalogFlagName* table) {
    CStringArray items;
    SplitCatalogList(text, items);
    unsigned flags = 0;
    for (int i = 0; i < items.GetSize(); ++i) {
        for (const CatalogFlagName* entry = table; entry->name; ++entry) {
            if (items[i] == entry->name) {
                flags |= entry->value;
                break;
            }
        }
    }
    return flags;
}

const ElementKind kElementKinds[kElementKindCount] = {
    {1, "Bit", "CBitAttr"},      {2, "Bol", "CBoolean"},     {3, "Dte", "CDate"},
    {4, "Flt", "CFloat"},        {5, "Lst", "CListAttr"},    {6, "Pic", "CPictAttr"},
    {7, "ObR", "CPtrAttr"},      {8, "Rmt", "CRemoteAttr"},  {9, "Sta", "CStaticAttr"},
    {10, "Str", "CStrAttr"},     {11, "SbR", "CSubPtrAttr"}, {12, "Ovr", "COverrideAttr"},
    {13, "Int", "CFloat (Integer)"},
};

int ElementKindFromTag(std::string_view tag) {
    for (const ElementKind& row : kElementKinds)
        if (tag == row.tag) return row.kind;
    return 0;
}

const char* ElementKindTag(int kind) {
    return kind >= 1 && kind <= kElementKindCount ? kElementKinds[kind - 1].tag : nullptr;
}
