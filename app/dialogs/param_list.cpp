// Parameter lists and their filling from the active access profile.
#include "app/dialogs/param_list.h"

#include <algorithm>

#include "framework/catalog/attr_catalog.h"
#include "framework/catalog/listing.h"
#include "framework/database/access_profile.h"
#include "framework/database/accesses.h"
#include "framework/util/text_helpers.h"
#include "framework/util/titles.h"

namespace {

/// A dimension as the list shows it: a non-zero integer unchanged, anything else by its title.
std::string DimensionText(const std::string& dimension) {
    // "0" fails the second test and goes through AppTitle as a name does, while "12" is returned
    // as it stands.
    if (StrIsNumber(dimension.c_str()) && TextToInt(dimension) != 0) return dimension;
    return AppTitle(dimension, TITLE_GET);
}

}  // namespace

void CParamList::Add(const std::string& text, const std::string& name) {
    // upper_bound stops behind the lines equal to the text, so equal titles keep the order they
    // were added in. The search relies on m_lines already being in this order, which holds because
    // lines enter only here.
    auto at = std::upper_bound(m_lines.begin(), m_lines.end(), text,
                               [](const std::string& t, const Line& line) { return StrCompareNoCase(t, line.text) < 0; });
    m_lines.insert(at, Line{text, name});
}

std::string CParamList::GetParam(int i) const {
    return i >= 0 && i < Count() ? m_lines[static_cast<size_t>(i)].name : std::string();
}

void FillAccessParamList(CParamList* list, const char* objectType, int flags) {
    if (!list) return;
    // Cleared before the profile is looked up, so without an active profile the list ends empty
    // and does not keep its former lines.
    list->Clear();
    CAccesses* accesses = AccessesLive();
    CAccess* access = accesses ? accesses->Active() : nullptr;
    if (!access) return;
    size_t position = 0;
    while (const char* found = access->FindNextName(position, objectType, flags | 0x20)) {
        const std::string name = found;
        CListing* listing = AttrCatalog().Find(name);
        const std::string title = AppTitle(name, TITLE_FIND);
        if (!listing || title.empty()) continue;
        std::string line = title;
        // One dimension other than "1" is enough to show both: d0 "3" with d1 "1" appends " [ 3 ,
        // 1 ]".
        if (listing->d0 != "1" || listing->d1 != "1")
            line += " [ " + DimensionText(listing->d0) + " , " + DimensionText(listing->d1) + " ]";
        list->Add(line + "  (" + name + ")", name);
    }
}
