// CRemoteAttr, the attribute of remote parameters: it holds no values of its own but shows and
// edits a parameter of another object, reached through a pointer parameter of its own object,
// the object itself or its owner. It registers with every target it reaches, so that the
// target's changes reach the views that show the remote parameter.
#pragma once
#include <string>

#include "framework/catalog/attr.h"
#include "framework/util/containers.h"

class CRemoteListing;

class CRemoteAttr : public CAttr {
public:
    /// Takes the relation from the listing.
    CRemoteAttr(COrvixCore* core, const std::string& name, CSubObj* owner, const char* dim0 = nullptr,
                const char* dim1 = nullptr);
    /// Every target forgets the remote attribute.
    ~CRemoteAttr() override;

    const char* GetClassName() const override { return "CRemoteAttr"; }

    bool IsObjectEntry(int index, int flags = 0) override;
    bool CanDropDownAt(int index) override;
    /// The menu of the first target found from index 0.
    void BuildContextMenu(CMenu& menu, const CVisualPref* pref) override;
    /// The target's click (a boolean shown here toggles); 0 without target.
    int OnClick(int flags, int index) override;
    /// The own preference, then the target of index 0's.
    void SetTemplateUnit(const std::string& unit) override;
    void SetVariant(int variant) override;
    /// The root parameter of the first dimension renames its entries.
    int RenameEntry(const std::string& oldText, const std::string& newText) override;
    void OnUserValue(int index) override;
    /// A remote attribute copies nothing.
    void CopyFrom(CAttr*, bool) override {}
    CSubObj* GetLoadedObj(int index) override;
    std::string GetDisplayText(int index) override;
    std::string GetCatalogUnit() override;
    /// The column chooses the target, the row the index in the target; -1.0e8 without target.
    double GetFloat(int col, int row, int variant, const char* unit) override;
    /// The index in the target: the index parameter's value at the index, else 0.
    int ResolveIndex(int index) override;
    /// The target attribute of an index, registered with this attribute; null without one,
    /// and null when the index parameter points outside the target's values (such a cell
    /// reads as no value and takes no write).
    CAttr* ResolveAttr(int index, int flags) override;
    CSubObj* GetObj(int index) override;
    int GetCount() override { return GetSize(); }
    /// The target's text; "#ENTRY_MIXED" for a target of several values without index listing.
    std::string GetStr(int index) override;
    std::string GetText(int index, int variant, const char* unit) override;
    bool HasDropDown() override;
    /// A remote attribute holds nothing of its own, so it is never written.
    bool DiffersFromCatalog(int) override { return false; }
    bool HasDropDownList() override;
    bool IsValidValue(const char* text, int index, int flags, const char* unit = nullptr) override;
    /// Sets the target's value; a change runs the target's interlock and queues its readers.
    int SetStr(const char* text, int col, int row, int variant, const char* unit) override;
    int SetStrFromText(const char* text, int index) override;
    int OpenObjView(int index) override;
    std::string TextToValue(const std::string& text) override;
    bool ValidateSubstring(const char* text, int index) override;
    std::string ValueToText(const std::string& text, int index) override;
    /// Also forgets the attribute as a target.
    void DropRemoteAttr(CAttr* attr) override;

    /// Only refreshes the relation from the listing: a remote attribute reads no data.
    void ReadXmlData(const CXmlNode*) override { RefreshRelation(); }
    /// Takes the relation from the listing again (object XML of the attribute was read).
    void RefreshRelation();
    int GetRelation() const { return m_relation; }
    /// The target attributes this remote attribute is registered with.
    CBag<CAttr*>& Targets() { return m_targets; }

private:
    /// The target of an index with the ordinary lookup flags and the index in it.
    CAttr* Forward(int& index);
    /// Forward for reads: also says whether the target holds more values than a cell shows.
    CAttr* ReadTarget(int& index, bool& mixed);
    /// The shown text of "#ENTRY_MIXED".
    std::string MixedTitle() const;
    bool HasIndexListing() const;
    /// The index parameter's value at an index inside the values.
    int IndexParamValue(const CRemoteListing& remote, int index);
    /// The listing as a remote listing; null for another kind or none.
    const CRemoteListing* RemoteListing() const;

    int m_relation = 0;
    CBag<CAttr*> m_targets;
};

/// Registers a remote attribute with a target; nothing for a null remote or the target itself.
void AddRemoteAttr(CAttr* target, CAttr* remote);
