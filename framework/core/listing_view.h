// What layouts record on a catalog listing (the record lives on the listing itself).
#pragma once
#include "framework/catalog/listing.h"

/// The layout record of a listing.
ListingLayout& LayoutOfListing(const CListing& listing);
/// Records the default view of a listing.
void SetListingDefaultView(CListing& listing, int kind, int headerSize, int viewRows, int viewCols);
