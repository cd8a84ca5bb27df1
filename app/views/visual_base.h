// The window-free half of the layout elements that show a parameter in an attribute view: the
// element's attribute, view and layout record, the attributes that list it among their
// visuals, the process-wide count and focus element, the default answers of each kind, and the
// context commands that change the template or the view (flags, digits, variant, unit,
// calculation function, sizes, header size, replacement parameter, delete). The windows
// derive from it and supply the window operations.
#pragma once
#include <string>

#include "app/views/layout_menu.h"
#include "framework/util/containers.h"

class CAttr;
class CAttrView;
class CFolder;
class CPreferences;
class CSubObj;
class CVisualPref;

/// Command numbers of the element's own context commands.
enum VisualCommand : unsigned {
    CMD_DIGITS_ONE = 2911,
    CMD_DIGITS_TWO = 2912,
    CMD_VARIANT_INTERVAL = 70,
    CMD_VARIANT_CUMULATIVE = 71,
    /// A picture of the element on the clipboard (the graphic's, a picture's).
    CMD_COPY_BITMAP = 1733,
};

class CVisualBase : public CLayoutMenuHandler {
public:
    CVisualBase();
    ~CVisualBase() override;
    CVisualBase(const CVisualBase&) = delete;
    CVisualBase& operator=(const CVisualBase&) = delete;

    /// The elements alive.
    static int nRefCount;
    /// The element of a view that last took the keyboard focus.
    static CVisualBase* pFocusVisual;
    /// Whether the pointer names an element alive now.
    static bool IsLive(const CVisualBase* visual);
    /// Whether the preference is a grid's and a live element shows the attribute with it.
    static bool IsGridShowing(const CVisualPref* pref, const CAttr* attr);

    /// 1720 needs a preference that is neither a graphic nor a bit picture; 1760 is offered
    /// for a vertical grid and a table.
    unsigned MenuFlags(unsigned id, const CVisualPref* pref, CAttr* attr) override;
    using CLayoutMenuHandler::CreateMenu;
    /// The element's context menu over its own preference and attribute; the graph item stays
    /// out while no graph window can open.
    virtual void CreateMenu(CMenu& menu);

    // Default answers of each kind.
    virtual void AdjustSize(int) {}
    virtual void CancelVisualSel(int) {}
    virtual void Display() {}
    virtual CFolder* Folder() const;
    virtual std::string GetLayoutName() const;
    /// Repaints the whole window (when there is one); the name is not used.
    virtual void DoInvalidate(const char* name, int erase);
    virtual bool IsGrid() const { return false; }
    virtual bool IsTable() const { return false; }
    virtual bool IsInLargeTable() const { return false; }
    /// The element shows the name, and its preference names another parameter to stand in.
    virtual bool IsReplacementVisible(const char* name) const;
    virtual bool IsUnusedVisual() const { return false; }
    virtual void Scroll(const char*, int) {}
    virtual void SetFocusToCurrentElement() {}
    virtual void SetText(int, const std::string&) {}
    /// Whether the element has a window; the window-free half has none.
    virtual bool HasWindow() const { return false; }
    virtual bool Cut() { return false; }
    virtual bool Copy() { return false; }
    virtual bool Paste() { return false; }
    virtual bool CanCut() const { return false; }
    virtual bool CanCopy() const { return false; }
    virtual bool CanPaste() const { return false; }
    /// Rows of the element's parameter: a row before or after the current one, the current
    /// row deleted.
    virtual bool Insert() { return false; }
    virtual bool InsertAfter() { return false; }
    virtual bool Delete() { return false; }
    virtual bool CanInsert() const { return false; }
    virtual bool CanDelete() const { return false; }

    // The window operations the commands need; nothing without a window.
    virtual void InvalidateWindow(bool) {}
    /// Recomputes the label area after a change of size.
    virtual void SetLabelRect() {}
    /// Resizes the window in place (its top-left corner kept).
    virtual void ResizeWindow(int, int) {}
    /// Destroys the element; a window goes once the event that asked for it is handled. The
    /// caller touches nothing of the element afterwards.
    virtual void DestroyElement();

    // Links.
    /// Both ways: the element lists the attribute, and the attribute the element.
    void LinkAttr(CAttr* attr);
    void UnlinkAttr(CAttr* attr);
    void UnlinkAttrs();
    /// The element's side of a link the attribute asks for: appended unless there.
    void NoteLinked(CAttr* attr);
    /// The element's side of an unlink: its last entry of the attribute removed; false when
    /// there was none.
    bool NoteUnlinked(CAttr* attr);
    const RArray<CAttr*>& LinkedAttrs() const { return m_linked; }

    // Accessors.
    CAttr* GetAttr() const { return m_attr; }
    void SetAttr(CAttr* attr) { m_attr = attr; }
    CAttrView* GetView() const { return m_view; }
    CAttrView* GetAttrView() const { return m_view; }
    void SetView(CAttrView* view) { m_view = view; }
    CSubObj* GetObj() const;
    CSubObj* GetFile() const;
    CVisualPref* GetVisualPref() const { return m_pref; }
    void SetVisualPref(CVisualPref* pref) { m_pref = pref; }
    CFolder* GetFolder() const { return Folder(); }
    unsigned GetFlags() const;
    bool IsHighlit() const;
    int GetCurDim0() const;
    int GetCurDim1() const;
    static int GetRowSize(CAttr* attr, bool horizontal);
    static int GetColSize(CAttr* attr, bool horizontal);
    bool CanUserEdit() const;
    bool CanResize(unsigned id, const CVisualPref* pref, CAttr* attr) { return HasMenu(id, pref, attr); }
    /// Whether the element offers the command.
    bool IsCommandOffered(unsigned id) { return HasMenu(id, m_pref, m_attr); }
    /// Stores a typed text at a value index as the user's entry: the store's answer.
    int StoreAndUpdateDeps(const char* text, int index);
    void DoSetFocus();
    void DoKillFocus();

    // Context commands.
    void OnDeleteVisual();
    void ShowAttrNotes();
    void OnParamName();
    void ToggleInteger();
    void ToggleHighlight() { ToggleFlag(LF_HIGHLIGHT); }
    void ToggleHideToplevel() { ToggleFlag(LF_HIDE_TOPLEVEL); }
    void ToggleDisable() { ToggleFlag(LF_DISABLE); }
    void ToggleDimension() { ToggleFlag(LF_DIMENSION); }
    void ToggleAlways();
    void ChangeUnit(unsigned id);
    int ChangeFunctionFromMenu(unsigned id);
    void ChangeFunction(const char* name);
    void SetRoundDigits(unsigned id);
    int SetAndShowPreferredVariant(unsigned id);
    /// Width (1851 to 1859) or height (1871 to 1885) in cells.
    void ChangeSize(unsigned id);
    /// Header size of 1 to 8 cells (1721 to 1728).
    void ChangeHeaderSize(unsigned id);
    /// Puts the replacement parameter in the element's place.
    int ReplaceParam();
    /// What a graph of the attribute needs first: a visual preference of the x-axis parameter
    /// in the folder, and a warning when the x axis's steps are uneven (more than 5 percent
    /// apart). False without a preference or attribute.
    bool PrepareGraph();
    /// Runs one of the commands above by its id; false for an id that is none of them.
    bool OnCommand(unsigned id);

protected:
    CAttr* m_attr = nullptr;
    CAttrView* m_view = nullptr;
    CVisualPref* m_pref = nullptr;
    RArray<CAttr*> m_linked;
    int m_spare = 0;

private:
    void ToggleFlag(unsigned flag);
    /// Marks the template of the preference's folder modified.
    void MarkTemplate() const;
    void MarkViewForRebuild() const;
};

/// The digits of a visible-digits command: 2911 to 2915 significant, 2920 all, 2921 to 2924
/// fixed decimals (negative); any other 2.
int DigitsOfCommand(unsigned id);
/// The current template of the running core; null without one.
CPreferences* CurrentPreferences();
