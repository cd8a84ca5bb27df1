// CSubObj: one instance of a catalog object type. It owns its attributes by name and the
// function instances that compute them, knows the pointer attributes that hold it, and
// answers the central parameter lookup GetAttr with its flags.
#pragma once
#include <string>

#include "framework/catalog/entity.h"
#include "framework/catalog/fn.h"
#include "framework/util/containers.h"

class CAttr;
class CAttrView;
class CFileObj;
class CFile;
class CFn;
class CFolder;
class CVisualPref;
class CXmlDocument;
class CXmlNode;

/// Object state bits.
enum ObjState : uint32_t {
    OBJ_LOADED = 0x01,
    OBJ_CLEANED = 0x02,  ///< the science clean-up functions have run on it
    OBJ_START_FN_MADE = 0x04,
    OBJ_DESTROYING = 0x08,
    OBJ_MODIFIED_LOADING = 0x10,
    OBJ_TOP_LEVEL = 0x20,
    OBJ_COMBO = 0x40,
    OBJ_SCRATCH = 0x80,  ///< filled by a reader before its contents move on; no clean-up runs on it
    OBJ_APPLY_PENDING = 0x100,  ///< the Okay or Apply of its modal view asks for it to be applied
};

/// Construction flags of CSubObj.
enum ObjCreateFlags : int {
    OBJC_NO_START_FN = 0x1,
    OBJC_LOADED = 0x2,
    OBJC_TOP_LEVEL = 0x20,
};

/// Lookup flags of CSubObj::GetAttr.
enum GetAttrFlags : int {
    GA_CREATE = 0x1,        ///< create when not found (dropped with GA_FIND_ONLY)
    GA_BOUND = 0x2,         ///< only a bound attribute; an unbound one is bound first
    GA_NO_BIND = 0x4,       ///< with GA_BOUND: do not bind
    GA_FIND_ONLY = 0x8,     ///< never create; unlisted names searched silently in this object
    GA_THIS_ONLY = 0x10,    ///< this object only, no redirection
    GA_ASK_OWNER = 0x20,    ///< look the name up in the owner
    GA_QUIET = 0x80,        ///< no message
    GA_CREATE_HERE = 0x200, ///< create directly here, marked created on demand
    GA_REFACT_AFFECTED = 0x400,
    GA_REFACT_TERM = 0x800,
};

class CSubObj : public CEntity, public CFlags<ObjState> {
public:
    CSubObj(COrvixCore* core, const std::string& typeName, CSubObj* owner, CAttr* ownerAttr, int index,
            int flags);
    ~CSubObj() override;

    // Virtual operations.
    /// Deletes the attributes this object owns and the start function; COMBO_CELL_PTR first lets
    /// go of the objects that other attributes also hold.
    void DeleteChildren() override;
    /// The owner's file; this object when top-level; else null.
    CSubObj* GetFile() override;
    /// 0x400 marks the file modified; 0x20 has the view refresh its caption (code 513).
    virtual void Changed(int flags);
    /// Has the interface destroy the view's frame window; the object is left without view.
    virtual int CloseView(int flags);
    virtual std::string GetTitle();
    virtual int GetDataScience();
    virtual bool IsFile() const;
    /// Sets the modified flag.
    virtual void SetModified(int modified);

    // Object XML (obj_xml.cpp).
    /// Writes the object's element; flags 0x20 root "Obj" with Type, Science and Filename
    /// (else "Sub"), with 0x20: 0x200 the header, 0x80 the DOCTYPE; 0x100 calculated values
    /// too; the rest passes to the attributes. 1.
    virtual int WriteXml(CFile* file, int flags);
    /// Fills the object from its "Obj" or "Sub" element (read flags pass to the attributes).
    virtual bool ReadXmlElement(CXmlNode* element, int flags);
    /// The stored form (flags 0x28) from the start of an emptied file, under the update lock.
    bool GetXML(CFile* file);
    bool GetXMLString(std::string& out);
    /// Fills the object from object XML text (flag 0x8: root "Obj", else "Sub"). The text is
    /// read into a scratch object first; only a complete read changes this object.
    bool LoadXML(const std::string& text, int flags);
    /// Reads one attribute element; the attribute that stays, null when none does.
    CAttr* ReadAttrElement(CXmlNode* element, int flags);
    /// The parameters of owners that this object's type shares, for a sub-object written alone.
    void WritePromoted(CFile* file, int flags);
    /// Fills a MANAGEMENT object from a management skeleton document.
    bool ReadSkeleton(CXmlDocument* document);
    /// Writes the object as a management skeleton made from its object XML; false when the
    /// XML cannot be made or the skeleton is refused.
    virtual bool WriteSkeleton(CFile* file);

    /// True for an object that has been constructed and not yet destroyed (any pointer may
    /// be asked, so the function API can refuse foreign handles).
    static bool IsLive(const CSubObj* object);

    // Object-level operations (obj_ops.cpp).
    /// A copy of the source as a new open file object under fullName (flags: CloneFlags; 0x1,
    /// 0x20 and 0x100 pass to its creation); null when the name dialog is cancelled or the
    /// file cannot be made.
    static CFileObj* CloneAs(CSubObj* source, const std::string& fullName, int flags);
    /// Copies the stored object of a full name into this object: 1 loaded, 0 when the open
    /// database holds no such object or its record does not read.
    int LoadObjectFile(const char* fullName);
    /// The object's full name; empty for a null object.
    static std::string GetFilename(const CSubObj* object);
    /// The object is alive and of the type (exact compare).
    static bool IsType(const CSubObj* object, const char* typeName);
    /// The object's position among the objects of the attribute that owns it; 0 without one.
    static int IndexInOwner(const CSubObj* object);
    /// For an object with an owner: records the attribute as its owning attribute when none
    /// is, and binds the attribute when it is not bound.
    static void SetOwnerAttr(CSubObj* object, CAttr* attr);
    /// A file object that only upward pointers, or none, refer to.
    static bool IsTopLevelComplete(const CSubObj* object);

    /// The attribute of a parameter, found or created; null when none.
    CAttr* GetAttr(const char* name, int flags);
    /// The map entry of a name; for a combination object without one, the entry of the open
    /// combination file that holds the parameter.
    CAttr* FindAttr(const std::string& name);
    /// The map entry of a name only.
    CAttr* FindOwnAttr(const std::string& name) const;
    /// Runs (first time) or queues the type's start function; 1 done, 0 missing function.
    int RunObjFn();
    void DetachFromOwners();
    /// The Okay or Apply of the object's modal view: the object is marked to be applied and
    /// every pointer attribute that holds it reports the change, so the functions that read
    /// the pointer run with it as their trigger.
    void ConfirmModal();
    /// Whether the object was marked to be applied, the mark cleared.
    bool TakeApplyPending();
    /// A copy of the object under the same type and owner attribute, owned by owner (this
    /// object's owner when null), titled with "(clone)", its file not modified. The copy's
    /// origin name is this object's full name; its start function is queued once the copy is
    /// complete, so it runs where the caller puts the copy.
    CSubObj* Clone(CSubObj* owner);
    /// The combination file that holds a parameter for this object; empty when none.
    std::string GetComboFileName(const char* name);
    /// Whether the view shows the visual of a parameter on this object (flags: bit 31 skips
    /// the type test, 0x40000000 counts the object as unreferenced, 0x8000000 asks no
    /// interlock function).
    bool NeedToDisplayVisual(const CVisualPref* pref, const char* name, int flags);
    /// Under the update lock, removes every entry whose visual is shown, creating its
    /// attribute, pass after pass until a pass removes none; 1. The view empties the file's
    /// referenced cache before and after.
    int ResolveShownParams(RMapNameToValue<CVisualPref*>& prefs);
    /// The visual preference of a name in the view's first folder, else in the folder it
    /// shows now; null without a view or preference.
    CVisualPref* FindViewVisualPref(const char* name, int flags) const;
    /// Appends the attributes in order of their display titles.
    void GetAttrsSorted(RArray<CAttr*>& out);
    /// Passes the name of the file being saved to every listed attribute's SaveWalk.
    void NotifyAttrs(const char* name);
    /// Replaces entry texts of pointer attributes; true when any changed.
    bool SetAttrTexts(const char* from, const char* to, int flag);
    /// Every listed attribute walks its references before the file named name closes.
    void CollectRefFiles(const std::string& name, CStringArray& visited);
    /// Finishes loading an object filled outside the object reader: attributes the owner
    /// provides as well go, the sub-objects finish likewise, then the object's functions
    /// run (LoadBracketEndEx with 6). False for a null object.
    static bool LoadEnd(CSubObj* object);
    /// Rebuilds the title from an owner-attribute name and 0-based index.
    void UpdateTitle(const char* attrName, int index);
    std::string GetOpenedFromName() const;
    int GetCurIndex() const;

    /// Attributes by name.
    RMapNameToValue<CAttr*>& Attrs() { return m_attrs; }
    CFnInstances& FnInstances() { return m_fnInstances; }
    RMapStringToString& ComboFiles() { return m_comboFiles; }
    RMapStringToString& ComboKeys() { return m_comboKeys; }
    RArray<CAttr*>& OwnerAttrs() { return m_ownerAttrs; }
    CAttr* GetOwnerAttr() const { return m_ownerAttr; }
    void SetOwnerAttr(CAttr* attr) { m_ownerAttr = attr; }
    /// Gives the object another owner (its holding attribute moved to that object).
    void SetOwnerObj(CSubObj* owner) { m_owner = owner; }
    /// Records one more sub-object pointer attribute that holds the object, at an index.
    void AddOwnerAttr(CAttr* attr, int index);
    /// Removes every occurrence of the attribute from the holders; how many were removed.
    int RemoveOwnerAttr(CAttr* attr);
    const std::string& GetFilename() const { return m_fileName; }
    void SetFilename(const std::string& name) { m_fileName = name; }
    int GetModified() const { return m_modified; }
    bool IsModal() const { return m_modal != 0; }
    /// 0 while a view of a modal type is open on the object.
    bool IsViewClosed() const { return m_viewClosed != 0; }
    bool IsDestroying() const { return m_destroying != 0; }
    bool HasObjType() const { return m_hasType; }
    CFn* GetStartFn() const { return m_startFn; }
    void SetTitle(const std::string& title) { m_title = title; }
    CAttrView* GetView() const { return m_view; }
    /// For a live object with a view: every attribute removes its visuals on the view with
    /// the mode (mode 4 spares parameters of an access level above 0); then the view refreshes.
    void UpdateVisuals(void* view, int mode);
    /// The view that opened on the object (null when it closes).
    void SetView(CAttrView* view) { m_view = view; }
    void SetOpenedFrom(CSubObj* object, CAttr* attr, int index);
    /// The object and the pointer attribute through which this object was opened; null when none.
    CSubObj* GetOpenedFrom() const { return m_openedFrom; }
    CAttr* GetOpenedFromAttr() const { return m_openedFromAttr; }
    int GetDataScienceVersion() const { return m_dataScience; }
    void SetDataScienceVersion(int version) { m_dataScience = version; }
    /// The full name of the object this one was made as a copy of; empty unless it was.
    const std::string& GetOriginName() const { return m_originName; }
    void SetOriginName(const std::string& name) { m_originName = name; }
    /// The mark of an object about to be dropped or replaced; 0 when created.
    int GetPendingRemoval() const { return m_pendingRemoval; }
    void SetPendingRemoval(int mark) { m_pendingRemoval = mark; }

protected:
    void DeleteOwnedAttrs();
    /// Takes the attributes a scratch object read over into this object, merging each into
    /// an attribute of the same name already held, within this object's load bracket.
    void TakeOverReadAttrs(CSubObj& scratch, bool hasScience);
    /// The type title, or "%s (%s[%s])" for an object held by a pointer attribute.
    std::string BuildTitle(const char* attrName, int index) const;
    /// Tells the interface to destroy the frame window of the object's view.
    void CloseViewWindow();

    CAttrView* m_view = nullptr;
    int m_modified = 0;
    int m_modal = 0;
    int m_viewClosed = 1;
    std::string m_title;
    CAttr* m_ownerAttr;
    std::string m_fileName;
    CSubObj* m_openedFrom = nullptr;
    CAttr* m_openedFromAttr = nullptr;
    int m_openedFromIndex = static_cast<int>(0x80000000u);
    std::string m_originName;
    CFn* m_startFn = nullptr;
    RMapNameToValue<CAttr*> m_attrs;
    CFnInstances m_fnInstances{this};
    bool m_hasType = false;
    std::string m_startFnName;
    RMapStringToString m_comboFiles;
    RMapStringToString m_comboKeys;
    RArray<CAttr*> m_ownerAttrs;
    RArray<int> m_ownerIndexes;
    int m_destroying = 0;
    int m_dataScience = 0;
    int m_pendingRemoval = 0;

private:
    /// The start function made once, without running it; null when the type names none the
    /// catalog knows (reported once).
    CFn* MakeStartFn();
};
