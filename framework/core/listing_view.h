// What layouts record on a catalog listing: the default view (control kind, header size,
// view rows, view columns; all 0 until a layout places the parameter) and the replacement
// parameter that a table pairs it with. Kept beside the catalog, one record per listing.
#pragma once
#include <string>

class CListing;

struct ListingView {
    int kind = 0;
    int headerSize = 0;
    int viewRows = 0;
    int viewCols = 0;
};

struct ListingLayout {
    ListingView defaultView;
    std::string replacementParam;
};

/// The record of a listing, made (all defaults) when missing.
ListingLayout& LayoutOfListing(const CListing& listing);
/// Records the default view of a listing.
void SetListingDefaultView(CListing& listing, int kind, int headerSize, int viewRows, int viewCols);
/// Forgets every record (a test that reads catalogs anew starts from none).
void ForgetListingLayouts();
