// The attribute catalog and its look-ups.
#include "framework/catalog/attr_catalog.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "framework/catalog/catalog_set.h"
#include "framework/catalog/listing.h"
#include "framework/catalog/obj_type.h"
#include "framework/catalog/param_access.h"
#include "framework/database/accesses.h"
#include "framework/util/compiler_warnings.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"

namespace {

constexpr size_t kChoiceCacheNameMax = 128;

// The third character is left open, so "#RD:" and any other "#R" form with a colon at index 3
// counts as remote.
bool HasRemotePrefix(std::string_view name) {
    return name.size() >= 4 && name[0] == '#' && name[1] == 'R' && name[3] == ':';
}

void ReportMissing(const char* what, const std::string& name) {
    AppMessageBox("MB_LISTING_SHOULD_EXIST", what, name.c_str(), MSG_ASSERT);
}

/// A dimension's form: empty for none or a number, else the name.
std::string DimForm(const std::string& text) {
    // Only the first character decides: "12" and "" both give an empty form, while "ROWS" stays
    // "ROWS". The cast keeps a negative char from reaching isdigit, where it would be undefined.
    return text.empty() || std::isdigit(static_cast<unsigned char>(text[0])) ? std::string() : text;
}

bool IsTypeListing(const CListing& listing, const std::string& type) {
    return listing.HasObjType(type) || listing.HasObjType("CONSTANTS");
}

}  // namespace

CAttrCatalog::CAttrCatalog() { InitHashTable(2048); }

CAttrCatalog::~CAttrCatalog() { Clear(); }

// A remote name is first reduced to what follows its prefix, and a name that cannot be reduced
// finds nothing. Nothing is inserted on a miss, so look-ups are possible while the map is being
// walked.
CListing* CAttrCatalog::Find(std::string_view name) const {
    std::string key(name);
    if (HasRemotePrefix(key)) {
        const char* stripped = StripRemoteNamePrefix(key.c_str());
        if (!stripped) return nullptr;
        key = stripped;
    }
    // The full key goes first, so a listing entered with its brackets wins over the shortened
    // name.
    if (CListing* const* listing = PLookup(key)) return *listing;
    size_t bracket = key.find('[');
    // "X:INTERNAL[3]" is retried as "X:INTERNAL". The closing bracket must come after the opening
    // one, and a bracketed name without INTERNAL gets no second try.
    if (key.find("INTERNAL") != std::string::npos && bracket != std::string::npos &&
        key.find(']', bracket) != std::string::npos) {
        if (CListing* const* listing = PLookup(std::string_view(key).substr(0, bracket))) return *listing;
    }
    return nullptr;
}

CListing* CAttrCatalog::Add(CListing* listing) {
    CListing*& slot = (*this)[listing->name];
    // Entering the same listing again must not free it, hence the pointer comparison.
    if (slot && slot != listing) {
        // The choice cache may point at the listing about to be deleted; without this reset, the
        // next AddChoice for that name would write to freed memory.
        if (m_choiceCacheListing == slot) m_choiceCacheListing = nullptr, m_choiceCacheName.clear();
        delete slot;
    }
    slot = listing;
    constexpr std::string_view kIndexSuffix = ":IDX";
    const std::string& name = listing->name;
    // The strict size comparison keeps a bare ":IDX" from yielding an empty owner name. "NAME:IDX"
    // leads to the owner "NAME".
    if (listing->kind == KIND_FLT && name.size() > kIndexSuffix.size() &&
        name.compare(name.size() - kIndexSuffix.size(), kIndexSuffix.size(), kIndexSuffix) == 0) {
        // This link works only when the remote listing is already entered; for the opposite order,
        // ResolveRemote looks up the index listing itself.
        CListing* owner = Find(name.substr(0, name.size() - kIndexSuffix.size()));
        if (owner && owner->IsRemote()) static_cast<CRemoteListing*>(owner)->indexListing = listing;
    }
    return listing;
}

EROVAN2_FALSE_RESTRICT_OFF
CRemoteListing* CAttrCatalog::AddRemote(const std::string& name, const std::string& fn,
                                        const std::string& remoteName, const std::string& pointerName,
                                        const std::string& d1, CObjType* type) {
    auto* listing = static_cast<CRemoteListing*>(ListingMake(KIND_RMT));
    std::string pointer = pointerName;
    std::string d0 = "1";
    if (pointerName == "#OBJ_THIS") {
        pointer = "1";
        listing->relation = REMOTE_THIS;
    } else if (pointerName == "#OBJ_PARENT") {
        pointer = "1";
        listing->relation = REMOTE_PARENT;
        if (type) ++type->listingCount;
    } else {
        d0 = pointerName;  // until the second pass: dimensioned by the pointer's name
    }
    listing->Init(name, type ? type->GetName() : std::string(), "", fn, d0, d1);
    listing->remoteName = remoteName;
    listing->pointerName = pointer;
    Add(listing);
    // Takes over whatever is already in the catalog. A pointer, shown parameter or index listing
    // that arrives later is picked up by ResolveRemotes.
    ResolveRemote(*listing);
    return listing;
}

// May run more than once on a listing: the dimension is worked out afresh from the pointer, flags
// are only added, and an index listing already set is kept.
void CAttrCatalog::ResolveRemote(CRemoteListing& listing) {
    if (listing.relation == REMOTE_THROUGH_POINTER)
        if (CListing* pointer = Find(listing.pointerName))
            listing.d0 = StrIsNumber(pointer->d0.c_str()) ? listing.pointerName : pointer->d0;
    if (CListing* remote = Find(listing.remoteName)) {
        // Must be read before the flags are merged, since afterwards a newly gained flag could not
        // be told from an old one. Only a newly gained flag enters the name in comboKeys.
        bool hadComboInit = listing.flags & ACF_COMBO_INIT;
        listing.flags |= remote->flags;
        if (!hadComboInit && (remote->flags & ACF_COMBO_INIT)) comboKeys.Add(listing.name);
    }
    if (!listing.indexListing)
        if (CListing* index = PLookupListing(listing.name + ":IDX"); index && index->kind == KIND_FLT)
            listing.indexListing = index;
}

void CAttrCatalog::ResolveRemotes() {
    ForEach([this](const std::string&, CListing* listing) {
        if (listing->IsRemote()) ResolveRemote(*static_cast<CRemoteListing*>(listing));
    });
}
EROVAN2_FALSE_RESTRICT_ON

void CAttrCatalog::AddChoice(const std::string& name, const std::string& choice) {
    // A failed search is not remembered: while the cached listing is null, each call searches
    // again, so a listing entered in the meantime is found.
    if (!m_choiceCacheListing || name != m_choiceCacheName) {
        m_choiceCacheName = name.substr(0, kChoiceCacheNameMax);
        m_choiceCacheListing = Find(name);
    }
    if (m_choiceCacheListing) m_choiceCacheListing->AddChoice(choice);
}

void CAttrCatalog::MarkListed(const std::string& name) {
    CListing* listing = Find(name);
    if (!listing || !listing->IsComboParam()) return;
    // The count shows whether the name was new to the set; a name already there leaves the
    // listing's flags untouched.
    int before = comboKeys.GetCount();
    comboKeys.Add(name);
    if (comboKeys.GetCount() > before) listing->flags |= ACF_COMBO_INIT;
}

int CAttrCatalog::CheckDim(const std::string& text) const {
    // Has to precede the number test, which would otherwise answer 0 for "1".
    if (text == "1" || text == "#OBJ_THIS" || text == "#OBJ_PARENT") return 1;
    if (StrIsNumber(text.c_str())) return 0;
    CListing* listing = Find(text);
    return listing ? listing->CheckDims() : 0;
}

void CAttrCatalog::ForceUniquePointers(const std::string& name) {
    if (CListing* listing = Find(name))
        listing->SetUniquePointers();
    else
        ReportMissing("param", name);
}

void CAttrCatalog::Clear() {
    // The listings are freed while the map still holds them; the entries, current and the choice
    // cache are then dropped because they would dangle.
    ForEach([](const std::string&, CListing* listing) { delete listing; });
    RemoveAll();
    comboKeys.RemoveAll();
    current = nullptr;
    m_choiceCacheName.clear();
    m_choiceCacheListing = nullptr;
}

CAttrCatalog& AttrCatalog() { return CurrentCatalogs().attrs; }

bool ParamBelongsToType(std::string_view name, std::string_view type, CAttr* attr) {
    std::string text(name);
    if (!HasRemotePrefix(text)) {
        CListing* listing = AttrCatalog().Find(text);
        if (!listing) return false;
        // The attr argument is only tested for null: without one, a CONSTANTS parameter gets no
        // special treatment and must list the type itself.
        return (attr && listing->objTypes[0] == "CONSTANTS") || listing->HasObjType(type);
    }
    if (text.compare(0, 4, "#RD:") != 0) return false;
    // "#RD:" pointer ":" rest; an index in brackets belongs to the pointer, not its name.
    std::string pointerAndRest = text.substr(4);
    size_t colon = pointerAndRest.find(':');
    if (colon == std::string::npos) return false;
    std::string pointer = pointerAndRest.substr(0, colon);
    std::string rest = pointerAndRest.substr(colon + 1);
    // "#RD:PTR[2]:VALUE" splits into "PTR[2]" and "VALUE", and this leaves "PTR". Without a
    // bracket, find returns npos and the whole name stays.
    pointer = pointer.substr(0, pointer.find('['));
    // Success here also proves that the pointer has a listing, which is why the next look-up is
    // used without a null check.
    if (!ParamBelongsToType(pointer, type, attr)) return false;
    CListing* pointerListing = AttrCatalog().Find(pointer);
    // The pointer's choices serve as its target types, and one match is enough. The rest may be
    // remote again, as in "#RD:A:#RD:B:C", and is then followed one pointer further by recursion.
    for (int i = 0; i < pointerListing->GetChoiceCount(); ++i)
        if (ParamBelongsToType(rest, pointerListing->GetChoice(i), attr)) return true;
    return false;
}

int DropKindOfAttrType(int kind) {
    switch (kind) {
    case KIND_DTE: return 4;
    case KIND_LST:
    case KIND_SBR: return 1;
    case KIND_OBR: return 2;
    case KIND_STR: return 3;
    default: return 0;
    }
}

// One list is shared by all catalogs, so a reference obtained here shows new contents after the
// next ListParamsForMenu.
std::vector<std::string>& CAttrCatalog::MenuCandidates() {
    static std::vector<std::string> candidates;
    return candidates;
}

void CAttrCatalog::ListParamsForMenu(const char* type, const char* dim0, const char* dim1) const {
    std::vector<std::string>& list = MenuCandidates();
    list.clear();
    std::string wanted[2] = {dim0 ? dim0 : "", dim1 ? dim1 : ""};
    std::string searched = type ? type : "";
    std::string prefix;
    // A remote dimension: the type its pointer shows, the names found under the same prefix.
    for (std::string& dim : wanted) {
        std::string pointer, rest;
        if (!HasRemoteNamePrefix(dim.c_str()) || !RemoteNameSplitTo(dim.c_str(), pointer, rest, nullptr)) continue;
        CListing* pointerListing = Find(pointer);
        const std::string target =
            pointerListing && pointerListing->IsPointer() ? pointerListing->GetChoice(0) : std::string();
        // Without a target type the dimension keeps its remote prefix, and the type searched stays
        // as it was.
        if (target.empty()) continue;
        // Taken before the dimension is overwritten with its stripped form, which no longer holds
        // the prefix.
        prefix = RemoteNamePrefix(dim.c_str());
        searched = target;
        dim = StripRemoteNamePrefix(dim.c_str());
    }
    // Computed after the loop so that stripped names are compared. Table dimensions "ROWS" and "3"
    // match a listing with "ROWS" and "1", as both numbers reduce to an empty form.
    const std::string form0 = DimForm(wanted[0]), form1 = DimForm(wanted[1]);
    std::vector<std::string> found;
    POSITION position = GetStartPosition();
    while (position) {
        std::string name;
        CListing* listing = nullptr;
        GetNextAssoc(position, name, listing);
        if (!listing || !IsTypeListing(*listing, searched)) continue;
        if (DimForm(listing->Dim(0)) != form0 || DimForm(listing->Dim(1)) != form1) continue;
        // Access is checked on the plain catalog name; the remote prefix is added only to the name
        // handed to the menu.
        if (AccessLevelOf(name, 0) <= 0) continue;
        found.push_back(prefix + name);
    }
    std::sort(found.begin(), found.end());
    list = std::move(found);
}
