// The function catalog, dependency maps, per-object function instances and the index
// functions that the catalog binds.
#include "framework/catalog/fn_catalog.h"

#include "framework/catalog/attr.h"
#include "framework/catalog/attr_catalog.h"
#include "framework/catalog/catalog_set.h"
#include "framework/catalog/fn.h"
#include "framework/catalog/fn_registry.h"
#include "framework/catalog/listing.h"
#include "framework/core/orvix_core.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/number_text.h"

// Keeps named functions with their dependency bits, and makes function instances for an object on
// demand. Register creates a listing, and AddDep then merges bits into it parameter by parameter.
// For calculation functions AddDep goes on to pass combination keys between the term and affected
// parameters recorded so far. The catalog owns its listings through raw pointers, while
// FindOrCreate asks the catalog of the owner's core before it makes an instance.
CFnListing::CFnListing(const std::string& name, void* function, int kind, unsigned flagsIn)
    : flags(flagsIn), m_name(name), m_function(function), m_kind(kind) {}

namespace {

constexpr int kVariantInterval = 70;

// The size is asked for once, so three values with first = 1 become "1", "2", "3". The results of
// SetStr are not looked at, and an attribute of size 0 still gives 1.
int StoreIndexTexts(CAttr* attr, int first) {
    if (!attr) return 0;
    int size = attr->GetSize();
    for (int i = 0; i < size; ++i) attr->SetStr(IntNumberText(i + first), i, 0, kVariantInterval, nullptr);
    return 1;
}

// Listed/written/term unions stay; affected wins over term; anything else is replaced.
unsigned MergeDep(unsigned old, unsigned bits) {
    // Term 5 followed by parameter 3 gives 7, a written term. Adding affected 11 to that makes 15,
    // which is stored as 11, and a later 5 leaves the 11 in place.
    unsigned both = old | bits;
    if (both == 3 || both == 5 || both == 7) return both;
    if (both == 11 || both == 15) return 11;
    return bits;
}

}  // namespace

int CFnListing::AddDep(const std::string& param, unsigned bits) {
    if (param.empty()) return 0;
    if (!AttrCatalog().Find(param) && m_kind != FN_KIND_CLEANUP) return 0;
    unsigned* recorded = m_deps.PLookup(param);
    unsigned merged = MergeDep(recorded ? *recorded : 0, bits);
    // Unchanged bits end here, so a repeated dependency does not share its keys again.
    if (recorded && *recorded == merged) return 1;
    m_deps.SetAt(param, merged);
    if (m_kind == FN_KIND_CALC) ShareComboKeys(param, bits);
    return 1;
}

// A combination function's affected parameters are keyed by the keys of its terms.
void CFnListing::ShareComboKeys(const std::string& param, unsigned bits) {
    CListing* listing = AttrCatalog().Find(param);
    if (!listing || !listing->IsComboParam()) return;
    // The map already holds the parameter itself by now, hence the test against listing.
    auto eachComboDep = [&](unsigned bit, auto&& f) {
        m_deps.ForEach([&](const std::string& name, unsigned depBits) {
            if (!(depBits & bit)) return;
            CListing* other = AttrCatalog().Find(name);
            if (other && other != listing && other->IsComboParam()) f(*other);
        });
    };
    if (bits & FNDEP_AFFECTED) {
        flags |= FNF_COMBO_FN;
        eachComboDep(FNDEP_TERM, [&](CListing& term) { listing->MergeComboKeys(term); });
    }
    // Covers a term recorded after its affected parameter, as the branch above covers the other
    // order.
    if ((bits & FNDEP_TERM) && !listing->GetComboKeys().IsEmpty())
        eachComboDep(FNDEP_AFFECTED, [&](CListing& affected) { affected.MergeComboKeys(*listing); });
}

unsigned CFnListing::GetDep(std::string_view param, unsigned expected) const {
    const unsigned* bits = m_deps.PLookup(param);
    if (!bits) return 0;
    // Compares the whole value, not single bits: 7 recorded with 5 expected gives 0.
    if (expected && *bits != expected) return 0;
    return *bits;
}

CFnCatalog::CFnCatalog() { InitHashTable(1024); }

CFnCatalog::~CFnCatalog() { Clear(); }

CFnListing* CFnCatalog::Register(const std::string& name, void* function, int kind, unsigned flags) {
    if (name.empty() || !function) return nullptr;
    if (CFnListing* existing = Find(name, 1)) {
        if (existing->flags == 0 && flags != 0) existing->flags = flags;
        return existing;
    }
    CFnListing* listing = new CFnListing(name, function, kind, flags);
    SetAt(name, listing);
    return listing;
}

CFnListing* CFnCatalog::Find(std::string_view name, int flags) const {
    CFnListing* const* listing = PLookup(name);
    if (listing) return *listing;
    if (!(flags & 1)) AppMessageBox("ERR_FN_NOT_FOUND", std::string(name).c_str(), nullptr, MSG_SILENT);
    return nullptr;
}

void CFnCatalog::Clear() {
    // The map holds plain pointers, so the listings are deleted before it forgets them. Pointers
    // handed out by Register or Find must not be used afterwards.
    ForEach([](const std::string&, CFnListing* listing) { delete listing; });
    RemoveAll();
}

CFnCatalog& FnCatalog() { return CurrentCatalogs().fns; }

CFn* CFnInstances::FindOrCreate(const std::string& name) {
    if (CFn* const* fn = PLookup(name)) return *fn;
    if (!m_owner || !m_owner->GetCore() || !m_owner->GetCore()->FnCatalog().Find(name, 1)) return nullptr;
    // The new instance enters itself here.
    return new CFn(m_owner->GetCore(), name, m_owner);
}

int FnIndexFromOne(CAttr* attr, CSubObj*) { return StoreIndexTexts(attr, 1); }
int FnIndexFromZero(CAttr* attr, CSubObj*) { return StoreIndexTexts(attr, 0); }

ORVIX_REGISTER_FN(FnIndexFromOne);
ORVIX_REGISTER_FN(FnIndexFromZero);
