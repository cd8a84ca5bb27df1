// CSubPtrAttr, the attribute of sub-object pointer parameters: each entry text is the type
// name of a sub-object that the attribute owns and that is stored with its object (an
// operation's processes, a soil's erodibility option). Changing the text replaces the
// sub-object; growing clones the last one. It also holds the internal copies of pointer
// parameters that allow internal entries (the parameter "NAME:INTERNAL").
#pragma once
#include <string>

#include "framework/catalog/ptr_attr.h"

class CSubPtrAttr : public CPtrAttr {
public:
    CSubPtrAttr(COrvixCore* core, const std::string& name, CSubObj* owner, const char* dim0 = nullptr,
                const char* dim1 = nullptr);
    /// Deletes every sub-object.
    ~CSubPtrAttr() override;

    const char* GetClassName() const override { return "CSubPtrAttr"; }

    /// Lets go of every entry as a release does (StoreObj with null): what this attribute owns
    /// is deleted in every holder, what another holder owns stays with it; every entry's
    /// object becomes null.
    void DeleteChildren() override;
    /// Every existing sub-object closes its view.
    void CloseViews() override;
    /// Empties every entry: an object that another attribute also holds, or that is being
    /// destroyed, stays alive; one that only this attribute held is deleted.
    void ReleaseHeldObjs();
    /// True for an entry whose sub-object exists, may be seen by the user and has parameters
    /// (any type with OBJECT_ENTRY_ANY_TYPE).
    bool IsObjectEntry(int index, int flags = 0) override;
    /// True inside the count when the listing offers more than one choice.
    bool CanDropDownAt(int index) override;
    /// After the pointer's propagation, a changed function (0x20) refreshes every sub-object.
    void Changed(int flags) override;
    /// Renames the entry texts and inside every sub-object.
    int RenameEntry(const std::string& oldText, const std::string& newText) override;
    /// Copies the texts and clones the other attribute's sub-objects.
    void CopyFrom(CAttr* other, bool keepBound) override;
    /// The base, then every existing sub-object updates its visuals on the view.
    void RemoveVisuals(void* where, int mode) override;
    /// Every existing sub-object walks its attributes with the same name.
    void SaveWalk(const char* ownerName) override;
    CSubObj* GetLoadedObj(int index) override;
    /// Replaces an entry's sub-object by a copy of a stored object (the one of fileName, or
    /// one the user chooses): 1 replaced, 0 refused, failed or cancelled (the old one kept).
    int LoadFromFile(int index, const char* fileName) override;
    /// The entry's sub-object, created from the entry text when it does not exist.
    CSubObj* GetObj(int index) override;
    /// Inserts a row holding a clone of the source row's sub-object.
    void InsertValue(int index, int flags) override;
    /// Also true when an attribute of a sub-object differs from its catalog.
    bool DiffersFromCatalog(int mask) override;
    bool HasDropDownList() override { return false; }
    /// Valid inside the count for one of the listing's choices (any text without choices).
    bool IsValidValue(const char* text, int index, int flags, const char* unit = nullptr) override;
    /// 0 for a default type that is empty or never saved; otherwise always something to save.
    int CompareWithCatalog(int mask) override;
    /// Deletes the entry's sub-object and removes the entry; the last entry stays.
    void RemoveValue(int index, int flags) override;
    /// Growing clones the sub-object of the entry before each new one; shrinking deletes.
    void AdjustToSize(bool fill) override;
    /// A changed type name replaces the sub-object by a new one of that type.
    int StoreStr(const char* text, int index) override;
    int SetStr(const char* text, int col, int row, int variant, const char* unit) override;
    int OpenObjView(int index) override;
    /// The choice whose title is the text; empty when none.
    std::string TextToValue(const std::string& text) override;
    /// The title of the type name.
    std::string ValueToText(const std::string& text, int index) override;
    /// Each sub-object walks its attributes; an entry is released when the closing file
    /// holds the sub-object but not the holder, or the holder but not the sub-object.
    void WalkDependencies(const std::string& name, CStringArray& visited) override;
    /// A new sub-object of the type at the entry, filled from the object XML and finished
    /// loading; 1 when one was made.
    int MakeEntryInternal(int index, const char* objectXml, const char* typeName) override;
    /// The base content, then one Sub element per entry ("<Sub></Sub>" for an entry without
    /// sub-object among several). 1.
    int WriteXml(CFile& file, int flags) override;
    /// No Type child: the Sub elements follow in WriteXml.
    void WriteXmlKindChildren(CFile&, bool) override {}
    /// Nothing: sub-object data never goes into concurrent-data documents.
    void WriteXmlData(CXmlNode*) override {}
    /// Every entry of the Data items; the Sub children fill the first sub-objects, the
    /// others are made on demand.
    void ReadXmlData(const CXmlNode* element) override;
    /// The sub-objects move with the attribute to their new owner.
    void MoveToObject(CSubObj* object) override;

    /// Reads the entries of a Data element's items: the first sub-objects from the Sub
    /// elements (subCount of them), the others made on demand by GetObj. The new sub-objects
    /// that Sub elements fill come back in order.
    RArray<CSubObj*> ReadSubEntries(const CStringArray& items, int subCount);
    /// The type name of the entry's sub-object (created when needed); empty without one.
    std::string GetSubObjType(int index);
    /// Puts an object into an entry. The entry lets go of the object it held: a replaced one
    /// is deleted when no other holder keeps it; a released one (the new object null) is
    /// deleted, and cleared in every holder, unless another attribute that still holds it
    /// owns it (is its owner attribute), which keeps it alive.
    void StoreObj(int index, CSubObj* object);
    /// StoreObj unless the object is stored at the index already: false then, else true.
    bool SetObj(CSubObj* object, int index);
    /// Gives an entry a new sub-object of a type (flag 4 even for the same type name): 1
    /// changed, 0 unchanged, -1 refused. An empty type name empties the entry: a reset to the
    /// default releases it as StoreObj does, any other clear deletes the sub-object in every
    /// holder.
    int CreateSubObj(const char* typeName, int col, int row, int flags);
    /// Renumbers the titles of the sub-objects from an index on.
    void ReindexFrom(int index);
    /// The default type: the listing's default choice; empty without choices.
    std::string DefaultType() const;

private:
    /// How an entry lets go of its object: replaced by another object, released (emptied),
    /// or deleted whoever else holds it.
    enum class LetGoMode { Replace, Release, Delete };
    /// Deletes a sub-object after clearing it from every attribute that holds it.
    static void DeleteSubObj(CSubObj* object);
    /// Whether the object's owner attribute is another attribute that still holds it.
    bool KeptByItsOwner(CSubObj* object) const;
    /// Empties an entry: the object loses this entry's hold and is deleted (detached from
    /// every holder) when no holder is left, always with Delete, and with Release unless
    /// another holder owns it.
    void LetGo(int index, LetGoMode mode);
};
