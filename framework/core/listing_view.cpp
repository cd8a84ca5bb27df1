// The layout records of catalog listings.
#include "framework/core/listing_view.h"

// Gives writable access to the record inside the listing, even through a const reference to a
// non-const listing.
ListingLayout& LayoutOfListing(const CListing& listing) { return const_cast<CListing&>(listing).layout; }

void SetListingDefaultView(CListing& listing, int kind, int headerSize, int viewRows, int viewCols) {
    listing.layout.defaultView = ListingView{kind, headerSize, viewRows, viewCols};
}
