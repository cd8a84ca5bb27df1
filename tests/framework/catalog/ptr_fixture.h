// Test links for pointer, sub-object pointer and remote attributes: the fake catalog with
// pointer targets, choices, remote listings and object types, and a small file system of
// top-level objects with their bags of referring attributes, opened and cloned by name.
#pragma once
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "framework/catalog/obj_type.h"
#include "framework/catalog/ptr_attr.h"
#include "framework/core/sub_obj.h"
#include "framework/util/disk_file.h"
#include "framework/util/text_helpers.h"
#include "tests/support/fake_catalog.h"

namespace testenv {

// Stands in for the catalog's links with plain maps that a test fills or reads directly. File is
// the way objects enter it: it owns them, makes them findable by name and gives each a bag, and
// OpenFile, FindOpenFile and FileReferrers work from those maps. Calls are recorded on the way for
// tests to check.
class PtrCatalog : public FakeCatalog {
public:
    // References to every file are dropped before the first one is deleted, because files can
    // point at each other and a deleted one must not remain in another's entries or bag. The files
    // then go in reverse order of creation.
    ~PtrCatalog() override {
        for (auto& file : m_files) DropReferences(file.get());
        while (!m_files.empty()) m_files.pop_back();
    }

    /// A listed object type with its folder.
    CObjType* Type(const std::string& name, const std::string& table, unsigned flags = OBJT_ISFILE) {
        // A second call with the same name replaces the type and deletes the earlier object, so a
        // pointer returned before must no longer be used.
        auto& type = types[name];
        type = std::make_unique<CObjType>(name, "", "", 0, table, flags);
        typeFlags[name] = flags;
        return type.get();
    }
    /// An object-pointer listing of a type pointing at objects of the target type.
    FakeListing& Pointer(const std::string& name, const std::string& type, const std::string& target,
                         uint32_t flags = 0) {
        // The target type is kept apart from the listing, under its name, where ListingTargetType
        // looks it up.
        FakeListing& listing = Listing(name, type, KIND_OBR);
        listing.pointer = true;
        listing.flags = flags;
        targets[name] = target;
        return listing;
    }
    /// An open file object of the type under its full name.
    CSubObj* File(const std::string& type, const std::string& fullName) {
        // The object passes to m_files, which deletes it; the map of names and the returned
        // pointer only refer to it.
        auto* file = new CSubObj(nullptr, type, nullptr, nullptr, 0, OBJC_TOP_LEVEL | OBJC_NO_START_FN);
        file->SetFilename(fullName);
        m_files.emplace_back(file);
        files[StrToLower(fullName)] = file;
        // The lookup alone creates an empty bag, without which FileReferrers would answer null for
        // this file.
        referrers[file];
        return file;
    }
    /// The count of an attribute in a file's bag.
    unsigned BagCount(CSubObj* file, CAttr* attr) { return referrers[file].Count(attr); }
    // An object without a bag gets an empty one through this lookup, so the answer is 0 and never
    // an error.
    int BagSize(CSubObj* file) { return referrers[file].GetCount(); }

    // The notice is recorded before it is passed on, so it is in the list even while the base
    // class handles it.
    int Notify(int code, void* data) override {
        told.push_back({code, data});
        return FakeCatalog::Notify(code, data);
    }
    /// Whether an entity was told a notification code.
    bool WasTold(int code, const void* data) const {
        for (const auto& [c, d] : told)
            if (c == code && d == data) return true;
        return false;
    }
    std::string ListingTargetType(const CListing* listing) override {
        auto it = targets.find(ListingName(listing));
        return it == targets.end() ? std::string() : it->second;
    }
    bool ListingUniquePointers(const CListing* listing) override { return unique.count(ListingName(listing)) != 0; }
    // The info is written only when the listing is remote; otherwise the caller's value stays as
    // it was.
    bool ListingRemote(const CListing* listing, CRemoteInfo& info) override {
        auto it = remotes.find(ListingName(listing));
        if (it == remotes.end()) return false;
        info = it->second;
        return true;
    }
    CObjType* ObjType(std::string_view name) override {
        auto it = types.find(std::string(name));
        return it == types.end() ? nullptr : it->second.get();
    }
    // Each request is recorded, including one that finds nothing. An unknown name gives null and
    // no file is created. Flag 0x80 asks for a clone of the open file: it gets the next numbered
    // name that no open file has, so a second request skips the name of the first clone.
    CSubObj* OpenFile(const std::string& fullName, int flags) override {
        opened.push_back({fullName, flags});
        CSubObj* found = FindOpenFile(fullName);
        if (!found || !(flags & 0x80)) return found;
        std::string name = EntryNameNextFree(found->GetFilename().c_str(),
                                             [this](const std::string& n) { return FindOpenFile(n) != nullptr; });
        return CloneFileAs(found, name, 0x90);
    }
    // Names are compared in lower case, matching the key that File stores.
    CSubObj* FindOpenFile(const std::string& fullName) override {
        auto it = files.find(StrToLower(fullName));
        return it == files.end() ? nullptr : it->second;
    }
    // The argument is lowered but the set is not, so a test has to insert its names in lower case.
    bool IsStoredObject(const std::string& fullName) override { return stored.count(StrToLower(fullName)) != 0; }
    // The mapping is only recorded here; OpenFile and FindOpenFile do not follow it.
    void MapBadFile(const std::string& text, const std::string& fullName) override { badFiles[text] = fullName; }
    CBag<CAttr*>* FileReferrers(CSubObj* file) override {
        auto it = referrers.find(file);
        return it == referrers.end() ? nullptr : &it->second;
    }
    // The clone is made through File, so it is owned, has a bag and can be found by its name
    // before its attributes are copied. The flags are recorded and have no other effect.
    CSubObj* CloneFileAs(CSubObj* source, const std::string& fullName, int flags) override {
        CSubObj* clone = File(source->GetName(), fullName);
        CopyAttrs(source, clone);
        clones.push_back(clone);
        cloneFlags.push_back(flags);
        return clone;
    }
    // Without a new owner the clone goes under the owner of its source. Unlike a file it enters
    // none of the maps here, and m_files does not own it.
    CSubObj* CloneObj(CSubObj* source, CSubObj* owner) override {
        auto* clone = new CSubObj(source->GetCore(), source->GetName(), owner ? owner : static_cast<CSubObj*>(source->GetOwner()),
                                  source->GetOwnerAttr(), 0, OBJC_NO_START_FN);
        CopyAttrs(source, clone);
        return clone;
    }

    std::map<std::string, std::string> targets;
    std::set<std::string> unique;
    std::map<std::string, CRemoteInfo> remotes;
    std::map<std::string, std::unique_ptr<CObjType>> types;
    std::map<CSubObj*, CBag<CAttr*>> referrers;
    std::set<std::string> stored;  ///< lower-case full names in the database
    std::vector<std::pair<std::string, int>> opened;
    std::map<std::string, std::string> badFiles;
    std::vector<int> cloneFlags;
    std::vector<std::pair<int, void*>> told;  ///< notifications with their data

private:
    static void CopyAttrs(CSubObj* source, CSubObj* clone) {
        source->Attrs().ForEach([&](const std::string& name, CAttr* attr) {
            // An attribute that the clone cannot create is left out of the copy.
            if (CAttr* copy = clone->GetAttr(name.c_str(), GA_CREATE)) copy->CopyFrom(attr, false);
        });
    }

    // The only owner of the file objects; every other map holds plain pointers to them.
    std::vector<std::unique_ptr<CSubObj>> m_files;
};

}  // namespace testenv
