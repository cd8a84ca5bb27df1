// The attribute catalog: parameter name to listing (owned), the set of combination-key
// names, the loader's current listing, and the look-ups built on them.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "framework/util/containers.h"

class CAttr;
class CListing;
class CObjType;
class CRemoteListing;

class CAttrCatalog : public RMapNameToValue<CListing*> {
public:
    CAttrCatalog();
    ~CAttrCatalog();
    CAttrCatalog(const CAttrCatalog&) = delete;
    CAttrCatalog& operator=(const CAttrCatalog&) = delete;

    /// The listing of a name (a remote name finds its final parameter; "X:INTERNAL[i]"
    /// also tries the part before "["); null when none, reporting nothing.
    CListing* Find(std::string_view name) const;
    /// Enters a listing under its name (owned; one already there is freed). A float
    /// listing "NAME:IDX" becomes the index listing of a remote listing NAME.
    CListing* Add(CListing* listing);
    /// The remote listing of an Rmt element (RmtUp passes "#OBJ_PARENT" and d1 "1") for the
    /// current type, entered in the catalog.
    CRemoteListing* AddRemote(const std::string& name, const std::string& fn, const std::string& remoteName,
                              const std::string& pointerName, const std::string& d1, CObjType* type);
    /// The second pass over the remote listings, once every fragment is read: each takes the
    /// dimension of its pointer, the flags of the parameter it shows and its index listing,
    /// whichever fragment declared them.
    void ResolveRemotes();
    /// Appends a choice to a listing; consecutive choices of one name skip the search.
    void AddChoice(const std::string& name, const std::string& choice);
    /// A COMBO_OBJ parameter enters the combination keys (and gains flag 1024).
    void MarkListed(const std::string& name);
    /// 1 for "1", "#OBJ_THIS", "#OBJ_PARENT"; 0 for other numbers; else the named
    /// listing's CheckDims (0 without one).
    int CheckDim(const std::string& text) const;
    /// Tells a listing to keep unique pointers; reports a missing one.
    void ForceUniquePointers(const std::string& name);
    void Clear();

    /// The candidate parameters of a table's context menu, into the process-wide list: the
    /// listings of the object type or of CONSTANTS whose two dimensions are the table's (a
    /// numeric dimension counting as none; a remote dimension is followed to the type its
    /// pointer shows, and the names found carry the same remote prefix) whose access level is
    /// above 0, sorted.
    void ListParamsForMenu(const char* type, const char* dim0, const char* dim1) const;
    static std::vector<std::string>& MenuCandidates();

    CSetEx<std::string> comboKeys;
    CListing* current = nullptr;  ///< the listing the loader made last

private:
    void ResolveRemote(CRemoteListing& listing);
    /// The listing entered under exactly the name; null when none.
    CListing* PLookupListing(const std::string& name) const {
        CListing* const* found = PLookup(name);
        return found ? *found : nullptr;
    }

    std::string m_choiceCacheName;
    CListing* m_choiceCacheListing = nullptr;
};

/// The live core's listings (framework/catalog/catalog_set.h).
CAttrCatalog& AttrCatalog();

/// Whether a parameter belongs to an object type (a CONSTANTS parameter belongs to every
/// attribute's object); a remote name through its pointer's target types.
bool ParamBelongsToType(std::string_view name, std::string_view type, CAttr* attr);
/// The drop-down editor of a parameter kind: 4 calendar, 1 list, 2 tree, 3 memo, 0 none.
int DropKindOfAttrType(int kind);
