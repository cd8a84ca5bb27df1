// Listings of every kind.
#include "framework/catalog/listing.h"

#include "framework/catalog/attr_catalog.h"
#include "framework/catalog/attr_factory.h"
#include "framework/catalog/catalog_loader.h"
#include "framework/catalog/fn_catalog.h"
#include "framework/catalog/obj_type.h"
#include "framework/catalog/units.h"
#include "framework/core/orvix_core.h"
#include "framework/core/preferences.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"
#include "framework/util/titles.h"

namespace {

// CFloatListing::GetTitle shows the first line of the title for the interval variant and the
// second for the cumulative one.
constexpr int kVariantInterval = 70;
constexpr int kVariantCumulative = 71;

// Null while there is no message host, so callers test the result before using it.
CTitleTables* AppTitles() {
    const MessageHost* host = MessageAppHost();
    return host ? host->titles : nullptr;
}

// The title of a key without reporting; "" when the table has none.
std::string TitleText(const std::string& key, int flags) {
    CTitleTables* titles = AppTitles();
    const char* text = titles ? titles->Lookup(key.c_str(), flags | TITLE_EMPTY_IF_MISSING | TITLE_NO_REPORT) : nullptr;
    return text ? text : "";
}

std::string FirstLineTitle(const std::string& key) { return TitleText(key, TITLE_FIND); }

std::string TitleLine(const std::string& text, int line) {
    size_t start = 0;
    for (int i = 0; i < line; ++i) {
        start = text.find('\n', start);
        if (start == std::string::npos) return {};
        ++start;
    }
    std::string result = text.substr(start, text.find('\n', start) - start);
    if (!result.empty() && result.back() == '\r') result.pop_back();
    return result;
}

}  // namespace

// The caller receives a raw pointer from new and must test it for null. KIND_INT yields a listing
// whose kind is KIND_FLT, so afterwards only IsIntegral tells the two apart.
CListing* ListingMake(int kind) {
    switch (kind) {
    case KIND_BIT: return new CBitListing;
    case KIND_BOL: return new CBoolListing;
    case KIND_DTE: return new CDateListing;
    case KIND_FLT: return new CFloatListing;
    case KIND_INT: return new CFloatListing(true);
    case KIND_LST: return new CListListing;
    case KIND_PIC: return new CPictListing;
    case KIND_OBR: return new CPtrListing;
    case KIND_RMT: return new CRemoteListing;
    case KIND_STA: return new CStaticListing;
    case KIND_STR: return new CStrListing;
    case KIND_SBR: return new CSubPtrListing;
    default: return nullptr;
    }
}

// The kind stays as the class set it: a listing never changes its kind.
void CListing::Init(const std::string& nameIn, const std::string& owningType, const std::string& unitIn,
                    const std::string& fnIn, const std::string& d0In, const std::string& d1In) {
    name = nameIn;
    unit = unitIn;
    fn = fnIn;
    d0 = d0In;
    d1 = d1In;
    interlockName.clear();
    interlockFn = nullptr;
    validateName.clear();
    validateFn = nullptr;
    defaultText.clear();
    flags = 0;
    // The type is added to the list, not put in place of it. IsComboParam and CheckDims look only
    // at the first entry, so the type given in the first Init decides their answers.
    objTypes.Add(owningType);
    if (!fn.empty()) allowedFns.SetAt(fn, 1u);
    // Any Init moves the catalog's current listing, so code that makes a helper listing midway has
    // to set it back, as AddInternalCompanion does.
    AttrCatalog().current = this;
    if (owningType == "COMBO_OBJ" && !fn.empty())
        if (CFnListing* function = FnCatalog().Find(fn, 1)) function->flags |= FNF_COMBO_FN;
}

void CListing::AddChoice(const std::string& choice) { choices.Add(choice); }

CStringArray CListing::FnNames() const {
    CStringArray names;
    if (!fn.empty()) names.Add(fn);
    // Init also enters the listing's own function in allowedFns, so it is skipped here to keep it
    // from appearing twice.
    allowedFns.ForEach([&](const std::string& name, unsigned) {
        if (name != fn) names.Add(name);
    });
    return names;
}

// Both calls are virtual: a pointer listing gives its target type, and a remote one gives the
// choices of its target.
CStringArray CListing::Choices() {
    CStringArray keys;
    for (int i = 0, count = GetChoiceCount(); i < count; ++i) keys.Add(GetChoice(i));
    return keys;
}

CAttr* CListing::CreateAttr(const std::string& attrName, CSubObj* object) {
    // The table is indexed by kind - 1, so the range check must come before the lookup. The object
    // is needed for its core.
    if (kind < KIND_BIT || kind > kElementKindCount || !object) return nullptr;
    return MakeAttrOfClass(kElementKinds[kind - 1].className, object->GetCore(), attrName, object, d0.c_str(),
                           d1.c_str());
}

std::string CListing::GetChoice(int index) {
    return index >= 0 && index < choices.GetSize() ? choices[index] : std::string();
}

// Without choices the answer is "" even when defaultText is set.
std::string CListing::GetDefaultChoice() { return choices.IsEmpty() ? std::string() : defaultText; }

double CListing::GetDefaultFloat(const char* toUnit) const {
    // No default, "NaN" and a default that is no number are the no value.
    double value = kNoValueFloat;
    // The value is set again after a failed parse, so nothing depends on what the parser left in
    // it.
    if (defaultText != "NaN" && !ParseNumberText(defaultText, value)) value = kNoValueFloat;
    // A null or empty toUnit leaves the number in the listing's own unit.
    if (toUnit && *toUnit && unit != toUnit) value = UnitConvertValue(value, unit.c_str(), toUnit);
    return value;
}

std::string CListing::GetDefaultText() { return defaultText; }

// A choice without a title is matched by its key. A list also accepts the key of a choice that has
// a title. When several choices share a title, the first one wins.
std::string CListing::FindChoice(const std::string& text) {
    for (const std::string& choice : choices) {
        std::string title = FirstLineTitle(choice);
        if ((title.empty() ? choice : title) == text) return choice;
        if (kind == KIND_LST && choice == text) return choice;
    }
    return {};
}

int CListing::GetChoiceCount() { return choices.GetSize(); }

// Not virtual, so AddInternalCompanion gets the plain title whatever a class does in GetTitle.
std::string CListing::OwnTitle() const {
    std::string title = FirstLineTitle(name);
    return title.empty() ? name : title;
}

std::string CListing::GetTitle() { return OwnTitle(); }

void CListing::SetFlags(unsigned newFlags) {
    // Read before the new flags are merged, so that the name enters the catalog's comboKeys only
    // when the flag is first set. Flags are only added here, never cleared.
    bool hadComboInit = flags & ACF_COMBO_INIT;
    flags |= newFlags;
    if ((newFlags & ACF_ALLOW_INTERNAL) && kind == KIND_OBR) AddInternalCompanion();
    if (!hadComboInit && (newFlags & ACF_COMBO_INIT)) AttrCatalog().comboKeys.Add(name);
}

// A pointer that may hold an internal object gets a sub-object pointer "NAME:INTERNAL".
void CListing::AddInternalCompanion() {
    std::string companionName = name + ":INTERNAL";
    // A pointer with a numeric first dimension becomes the dimension of its companion: "GRID" with
    // d0 "1" gives "GRID:INTERNAL" dimensioned by "GRID". Otherwise the companion takes over d0
    // itself.
    std::string companionD0 = StrIsNumber(d0.c_str()) ? name : d0;
    CListing* companion = ListingMake(KIND_SBR);
    companion->Init(companionName, objTypes.IsEmpty() ? std::string() : objTypes[0], "", "", companionD0, d1);
    // This has to follow Init, which clears the default. In a CPtrListing, GetChoice(0) is the
    // target type, so target must be set before ACF_ALLOW_INTERNAL is.
    companion->defaultText = GetChoice(0);
    companion->AddChoice(GetChoice(0));
    AttrCatalog().Add(companion);
    CTitleTables* titles = AppTitles();
    // A title already in the table is kept, and names that begin with # get none.
    if (titles && companionName[0] != '#' && TitleText(companionName, TITLE_FIND | TITLE_NO_TAIL_FALLBACK).empty())
        titles->SetTitle(companionName.c_str(), (OwnTitle() + " (:INTERNAL)").c_str(), TITLE_SESSION);
    // The companion's Init made it the current listing. Without this line, later work on the
    // current listing would reach the companion instead.
    AttrCatalog().current = this;
}

bool CListing::IsComboParam() const { return !objTypes.IsEmpty() && objTypes[0] == "COMBO_OBJ"; }

bool CListing::HasObjType(std::string_view type) const { return StrArrayFind(objTypes, type) >= 0; }

void CListing::SetChoiceCount(int n) {
    if (n < 1) n = 1;
    // Copied before the resize, which may drop that entry. Choices A, B resized to 4 become A, B,
    // B, B, and resized to 1 leave A. An empty list is filled with empty texts.
    std::string last = choices.IsEmpty() ? std::string() : choices[choices.GetUpperBound()];
    int old = choices.GetSize();
    choices.SetSize(n);
    for (int i = old; i < n; ++i) choices[i] = last;
}

int CListing::CheckDims() const {
    // A listing dimensioned by itself would never end the check: invalid.
    if (d0 == name || d1 == name) return 0;
    if (!AttrCatalog().CheckDim(d0) || !AttrCatalog().CheckDim(d1)) return 0;
    // Both valid answers are non-zero, so a caller that only needs validity can test for zero, as
    // AddComboKey does.
    return !objTypes.IsEmpty() && objTypes[0] == "CONSTANTS" ? 1 : -1;
}

// Keys that are numbers, the listing's own name, absent from the catalog, not combo parameters or
// wrongly dimensioned are silently ignored. The keyed parameter must therefore be in the catalog
// before this call.
void CListing::AddComboKey(const std::string& key) {
    if (key == name || StrIsNumber(key.c_str())) return;
    CListing* keyed = AttrCatalog().Find(key);
    if (!keyed || !keyed->IsComboParam() || !keyed->CheckDims()) return;
    // Finds the insertion point that keeps the keys sorted: B added to A, C goes in at 1. The key
    // at that point is also the only place a duplicate can be.
    int at = 0;
    while (at < comboKeys.GetSize() && comboKeys[at] < key) ++at;
    if (at < comboKeys.GetSize() && comboKeys[at] == key) return;
    comboKeys.InsertAt(at, key);
}

void CListing::MergeComboKeys(const CListing& other) {
    // Each key passes through AddComboKey again, so this listing's own name is left out even if
    // the other listing holds it.
    for (const std::string& key : other.comboKeys) AddComboKey(key);
}

std::string CFloatListing::GetTitle() {
    // The live core's catalogs hold the listing; its current template gives the variant.
    COrvixCore* core = OrvixCore();
    CPreferences* current = core ? core->CurrentTemplate() : nullptr;
    const CParamPref* pref = current ? current->FindParamPref(name.c_str()) : nullptr;
    // Without a core, a current template or a preference for this parameter, the interval variant
    // applies.
    const int variant = pref ? pref->variant : kVariantInterval;
    if (variant != kVariantInterval && variant != kVariantCumulative) return {};
    std::string title = TitleText(name, TITLE_FIND | TITLE_WHOLE_TEXT);
    // Only the interval variant falls back to the name; the cumulative one stays empty.
    if (title.empty()) return variant == kVariantInterval ? name : std::string();
    // For the title "Flow\nTotal flow" the interval variant shows "Flow" and the cumulative one
    // "Total flow". A title of one line gives "" for the cumulative variant.
    return TitleLine(title, variant == kVariantInterval ? 0 : 1);
}

int CPtrListing::IsPointer() const {
    // The access service may not be set, and the listing then counts as no pointer.
    const auto& level = ObjTypeServices().accessLevel;
    return level && level(target.c_str(), kAccessKindObjType) > 0 ? 1 : 0;
}

std::string CPtrListing::GetDefaultText() {
    // The first non-empty result is kept for good, so target and defaultText must be final before
    // the first call.
    if (!m_fullDefault.empty()) return m_fullDefault;
    for (const char* entry : {"#ENTRY_NONE", "#ENTRY_NULL", "#ENTRY_INTERNAL"})
        if (StrEqualNoCase(defaultText, entry)) return m_fullDefault = defaultText;
    CObjType* type = ObjTypeFindByName(target);
    if (StrEqualNoCase(defaultText, "#ENTRY_DEFAULT")) {
        // Nothing is stored while the type is unknown, so a later call looks it up again.
        if (!type) return {};
        return m_fullDefault = type->GetDefaultFile();
    }
    // A type whose table is "WELLS" and a default "W1" give "WELLS\W1".
    return m_fullDefault = (type ? type->GetTable() : std::string()) + "\\" + defaultText;
}

CListing* CRemoteListing::GetTarget() {
    // The name is looked up on every call, so the target may join the catalog after this listing.
    // A listing that names itself gets null, since the forwarding methods would otherwise call
    // themselves without end.
    CListing* target = AttrCatalog().Find(remoteName);
    return target == this ? nullptr : target;
}

std::string CRemoteListing::GetChoice(int index) {
    CListing* target = GetTarget();
    return target ? target->GetChoice(index) : std::string();
}

std::string CRemoteListing::GetDefaultChoice() {
    CListing* target = GetTarget();
    return target ? target->GetDefaultChoice() : std::string();
}

std::string CRemoteListing::GetDefaultText() {
    CListing* target = GetTarget();
    // Unlike the choices, the default falls back to the listing's own text when there is no
    // target.
    return target ? target->GetDefaultText() : defaultText;
}

int CRemoteListing::GetChoiceCount() {
    CListing* target = GetTarget();
    return target ? target->GetChoiceCount() : 0;
}

std::string CRemoteListing::GetTitle() {
    // OwnTitle would not do here: it falls back to the name, and the target's title would never be
    // reached.
    std::string own = FirstLineTitle(name);
    if (!own.empty()) return own;
    CListing* target = GetTarget();
    return target ? target->GetTitle() : std::string();
}
