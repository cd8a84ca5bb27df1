// CPtrAttr, the attribute of object-pointer parameters: each entry text names another file
// object (or an entry kind such as "#ENTRY_NONE"), and beside the texts the attribute keeps the
// object each text resolved to. It opens targets on demand, keeps the target files' bags of
// referring attributes exact and copies objects for parameters with unique pointers.
#pragma once
#include <string>

#include "framework/catalog/str_attr.h"
#include "framework/util/containers.h"

/// One walk of SaveWalk over the attributes of a file being saved and of the temporary files
/// they reach: a No is remembered, and each file is walked once.
class CSaveWalkScope {
public:
    CSaveWalkScope();
    ~CSaveWalkScope();
    CSaveWalkScope(const CSaveWalkScope&) = delete;
    CSaveWalkScope& operator=(const CSaveWalkScope&) = delete;
};

class CPtrAttr : public CStrAttr {
public:
    /// Marks the attribute an upward pointer when its owner's file type ranks before (or
    /// without) the target type in the type order.
    CPtrAttr(COrvixCore* core, const std::string& name, CSubObj* owner, const char* dim0 = nullptr,
             const char* dim1 = nullptr);
    /// Clears every entry's object, so the target files' bags forget the attribute.
    ~CPtrAttr() override;

    const char* GetClassName() const override { return "CPtrAttr"; }

    /// After the base: the remote attributes that follow this pointer through a shared
    /// dimension pass the change to their targets.
    void Changed(int flags) override;
    /// Opens the files of entries whose text is not valid and takes their full names.
    void Bind() override;
    /// Copies the texts; every object is resolved again from them.
    void CopyFrom(CAttr* other, bool keepBound) override;
    int LoadFromFile(int index, const char* fileName) override;
    /// Asks to save, under a name of the user's choice, each temporary file an entry holds
    /// (once per walk after a No); each such file then walks its own attributes.
    void SaveWalk(const char* ownerName) override;
    /// The object at an index without opening anything.
    CSubObj* GetLoadedObj(int index) override;
    /// The value text in lower case.
    std::string GetDisplayText(int index) override;
    /// The entry's object, opening the target file when needed.
    CSubObj* GetObj(int index) override;
    int GetCount() override;
    /// The stored text; a folder before "#ENTRY_CUSTOM", "#ENTRY_INTERNAL", "#ENTRY_NONE" or
    /// "#ENTRY_NULL" is dropped.
    std::string GetStr(int index) override;
    /// The text after its folder, encoded between apostrophes.
    std::string GetValueText(int index) override;
    bool HasDropDown() override { return true; }
    /// Inserts a row: a clone under the next numbered name with unique pointers, else the
    /// source row's object shared.
    void InsertValue(int index, int flags) override;
    bool HasDropDownList() override { return true; }
    /// Entry kinds by the listing's flags, names of the target type's folder that exist; a
    /// name of another type is reported (flag 4: silently) and refused.
    bool IsValidValue(const char* text, int index, int flags, const char* unit = nullptr) override;
    /// Nothing is saved for a target type without name or one that is never saved.
    int CompareWithCatalog(int mask) override;
    /// Removes an entry; the last one is never removed.
    void RemoveValue(int index, int flags) override;
    void AdjustToSize(bool fill) override;
    void SetToDefault(int index, int flags) override;
    /// 1 changed, 0 unchanged, -1 refused ("#ENTRY_MIXED" or not valid).
    int SetStr(const char* text, int col, int row, int variant, const char* unit) override;
    /// Stores the text as it stands; an entry whose text changes lets go of the object it had
    /// opened, so that the next GetObj opens the one the text names.
    int StoreStr(const char* text, int index) override;
    /// Asks the interface (code 515) to show the entry's object.
    int OpenObjView(int index) override;
    /// The stored text of a shown text (entry-kind titles back to their kinds).
    std::string TextToValue(const std::string& text) override;
    /// Pointer values are chosen from lists: typed partial input is never accepted.
    bool ValidateSubstring(const char*, int) override { return false; }
    /// The shown text: entry kinds by their titles, a modified open file with "*".
    std::string ValueToText(const std::string& text, int index) override;
    /// Unit, Var, Data with each entry text after its folder, and Type (the target type).
    void WriteXmlData(CXmlNode* element) override;
    /// The Type child with the target type name.
    void WriteXmlKindChildren(CFile& file, bool saved) override;
    /// The entry texts of the Data items, given the folder of the Type child's type.
    void ReadXmlData(const CXmlNode* element) override;

    /// Sets the object of an entry, keeping the bags of the old and new target files exact.
    void SetEntryObj(int index, CSubObj* object) override;
    /// Walks the objects of the entries (opened when needed) that are not the closing file
    /// and not yet visited.
    void WalkDependencies(const std::string& name, CStringArray& visited) override;
    /// Makes entry index an internal copy of an object given as object XML of a type.
    virtual int MakeEntryInternal(int index, const char* objectXml, const char* typeName);
    /// Reads the entry texts of a Data element's items for a target of the named type.
    void ReadEntries(const CStringArray& items, const std::string& typeName);
    /// The first entry holding the object gets none (no bookkeeping); its index, or the
    /// count when none matched.
    int ClearObj(CSubObj* object);
    /// The entry at the index gets no object (no bookkeeping).
    void ClearObjAt(int index);

    bool IsUpward() const { return IsSet(ASF_UPWARD_POINTER); }
    /// The listing's target object type; empty without listing.
    std::string TargetType() const;
    /// The folder of the target type.
    std::string TargetFolder() const;
    RArray<CSubObj*>& EntryObjs() { return m_objs; }

protected:
    /// The parameter holding internal objects: the name followed by ":INTERNAL".
    std::string CompanionName() const;
    bool AllowsInternal() const;
    /// "NAME:KIND" looked up with the title flags that fall back to the kind's own title.
    std::string KindTitle(const std::string& kind) const;

    RArray<CSubObj*> m_objs;
};

/// The part of an entry text after its first backslash; the whole text without one.
std::string PtrEntryTail(const std::string& text);
/// Clears every pointer entry that refers to the file (it is closing or going), those of
/// upward pointers too, which its bag does not list.
void DropReferences(CSubObj* file);
/// The full name of the file that holds an object, climbing at most 20 owners; empty for a
/// null or destroyed object.
std::string ObjFileName(CSubObj* object);
/// Splits "NAME[i]" into name and index ("NaN" gives -100000000); a text without "]" is the
/// name with index 0.
void ParseIndexedName(const std::string& text, int& index, std::string& name);
