// The layout records of catalog listings, keyed by the listing; a record made for a listing
// of another name at the same address (a catalog read again) starts afresh.
#include "framework/core/listing_view.h"

#include <map>
#include <mutex>

#include "framework/catalog/listing.h"

namespace {

struct Entry {
    std::string name;
    ListingLayout layout;
};

std::mutex g_lock;
std::map<const CListing*, Entry>& Records() {
    static std::map<const CListing*, Entry> records;
    return records;
}

}  // namespace

ListingLayout& LayoutOfListing(const CListing& listing) {
    std::lock_guard<std::mutex> hold(g_lock);
    Entry& entry = Records()[&listing];
    if (entry.name != listing.name) entry = Entry{listing.name, {}};
    return entry.layout;
}

void SetListingDefaultView(CListing& listing, int kind, int headerSize, int viewRows, int viewCols) {
    LayoutOfListing(listing).defaultView = ListingView{kind, headerSize, viewRows, viewCols};
}

void ForgetListingLayouts() {
    std::lock_guard<std::mutex> hold(g_lock);
    Records().clear();
}
