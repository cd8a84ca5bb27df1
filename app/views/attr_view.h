// The attribute view's window-free half: one view per shown object, the program's list of
// views, the title, the current folder, the layout engine (the general folder, the tab strip's
// band and the current folder turned into tables and placeholders, the layout's size, the
// modal buttons' places), the view's tables and table frames, activation, closing and
// destruction in their fixed order, and the modal-view protocol (Apply, Close, Cancel over a
// backup copy of the object). The window (a scrollable child of a child frame) derives from it
// and supplies the window operations.
#pragma once
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/views/grid.h"
#include "app/views/layout_menu.h"
#include "app/views/tab_order.h"

class CAttr;
class CFolder;
class CFolderTabs;
class CObjectPref;
class CSubObj;
class CTableBase;
class CTableFrameBase;
class CTablePref;
class CUnusedVisual;
class CVisualBase;
class CVisualPref;

/// The tab strip's height in lines while the type has tabs.
inline constexpr int kTabStripLines = 2;

/// Commands of a modal view's buttons.
enum ModalCommand : unsigned {
    CMD_MODAL_APPLY = 300,
    CMD_MODAL_CLOSE = 350,
    CMD_MODAL_CANCEL = 400,
};
/// The main frame's timer that raises the modal view again, and its period.
inline constexpr int kModalRaiseTimer = 777;
inline constexpr int kModalRaiseMs = 300;

class CAttrView : public CLayoutMenuHandler {
public:
    enum ViewFlags : int { VIEW_REBUILD = 1, VIEW_ACTIVATED = 2 };

    /// Enters the view in the program's list of views.
    CAttrView();
    /// The commands that refer to the view go, the view leaves the list, a modal object and its
    /// backup are let go, the visuals of this view are removed, and the object forgets it.
    ~CAttrView() override;
    CAttrView(const CAttrView&) = delete;
    CAttrView& operator=(const CAttrView&) = delete;

    /// The views alive, oldest first.
    static const std::vector<CAttrView*>& Views();
    static bool IsLive(const void* view);
    /// The view of an object; null when it has none alive.
    static CAttrView* ViewOf(const CSubObj* object);
    /// The frame offset of the next view, 0 to 60 in steps of 10, and the step to the next.
    static int NextCascadeOffset();
    static void ResetCascade();
    /// The attribute made current by the last view that set one (or being painted).
    static CAttr* CurrentAttr();
    static void SetCurrentAttr(CAttr* attr);

    CSubObj* GetObj() const { return m_obj; }
    /// Links view and object both ways.
    void SetObj(CSubObj* object);

    /// The type title of the object's file, ":  ", the object's own (or its modal type's)
    /// title and " of " for a sub-object, the file's name after its first backslash, "*" when
    /// the file is modified.
    std::string GetTitle() const;
    void SetFrameTitle() { SetWindowTitle(GetTitle()); }

    /// The object preferences of the object's type, fetched on first use; null without a
    /// template or object.
    CObjectPref* GetObjectPrefs();
    void DropObjectPrefs() { m_prefs = nullptr; }
    bool HasObjectPrefs() const { return m_prefs != nullptr; }
    /// Folder 0; null without preferences or folders.
    CFolder* GetFirstFolder();
    /// The folder of the remembered name, else folder 1 (whose name is then remembered); null
    /// when the type has fewer than two folders.
    CFolder* GetCurrentFolder();
    const std::string& CurrentFolderName() const { return m_folderName; }
    void SetCurrentFolderName(std::string name) { m_folderName = std::move(name); }
    /// Rows of the general folder plus one; 0 without preferences or folders.
    int GeneralAreaLines();
    /// Whether the type has tabs (a folder after the general one).
    bool HasTabs();
    /// The tab strip's height in lines: 0 without tabs; before the strip is first laid out,
    /// kTabStripLines.
    int TabLines();

    /// The folder tabs, made on first use with their items.
    CFolderTabs* FolderTabs();
    bool HasFolderTabs() const { return m_tabs != nullptr; }
    /// Remembers the name of the folder at the index; the empty name when it names none.
    void SetCurrentFolderIndex(int index);
    /// Shows a tab: a negative index changes nothing (0); as a command through the core's
    /// list (its result); otherwise the tab selected, folder index + 1 made current, other
    /// folders dropped and the view rebuilt (1).
    int ChangeTab(int index, bool asCommand);
    /// The tabs anew from the folders after the general one (their titles); a refused tab is
    /// reported and the next follows; the strip is resized at the next layout.
    void ReinsertTabs();
    /// The strip's selection changed: the folder of the selected tab's title (else of that
    /// name) is shown through a command.
    void OnTabSelChange();
    /// 1703 and 1704: the next (previous) tab, cyclic, as a command; nothing without tabs.
    void StepTab(bool forward);
    /// 1729: the template's highlighting of the selected tab switched.
    void OnHighlightTab();
    /// 2953: a folder of the title entered after the menu tab (else the selected one).
    void OnAddTab();
    /// 2954: the menu tab renamed through a command, by title or by "KEY=" and a new key.
    void OnRenameTab();
    /// 2952: the menu tab's folder removed, asking first when it holds rows.
    void OnDeleteTab();
    /// A dragged tab dropped on another: its folder moves there and the view switches to it.
    void MoveTab(int from, int to);
    /// The layout row of a folder's row: below the general area and the tab strip for a
    /// folder that is not the general one of a view with tabs.
    int LayoutRowOf(const CFolder* folder, int row);
    /// The folder and its grid cell at a point in layout coordinates (client plus scroll): the
    /// current folder below the general area and the tab strip, else the general folder; null
    /// when the type has no folders.
    CFolder* FolderAtPoint(int x, int y, int& row, int& col);

    /// The view's tables and the frames its tables and grids show enlarged in, newest last.
    std::vector<CTableBase*>& Tables() { return m_tables; }
    std::vector<CTableFrameBase*>& TableFrames() { return m_tableFrames; }

    /// Marks the layout for a rebuild at the next paint and repaints the window.
    void InvalidateView();
    bool NeedsRebuild() const { return (m_flags & VIEW_REBUILD) != 0; }
    /// The paint's step: a marked layout is rebuilt (ShuffleGrids) and the mark cleared.
    void PaintStep();
    /// Rebuilds the layout: nothing while the engine is locked or calculating or the window is
    /// hidden (the mark stays, a later paint retries); a failure to resolve the shown
    /// parameters is reported and leaves the view unbuilt and unmarked, every file open.
    virtual void ShuffleGrids();

    // The layout's steps.
    /// The shown names of the general and the current folder: the object creates their
    /// parameters. Throws what the object throws.
    virtual void ResolveShown();
    /// Places the names of a folder's grid from the layout row given.
    void PlaceFolder(CFolder* folder, int rowOffset);
    /// The visual of a preference at a layout cell, by its control type: grids, buttons and
    /// drill-downs become a one-parameter table; other kinds go to their installed maker; the
    /// kinds without one make nothing.
    CVisualBase* CreateVisual(CVisualPref* pref, CAttr* attr, int row, int column);
    /// The table of a preference at a layout cell; a dimension of another type drops the table
    /// from its folder (null).
    CTableBase* CreateTable(CTablePref* pref, int row, int column);
    /// The placeholder of a parameter the layout names but the object does not show.
    CVisualBase* CreateUnusedVisual(CVisualPref* pref, CAttr* attr, int row, int column);
    /// Moves every table of the view to its folder cell; one without a window is passed over.
    void RepositionVisuals();
    /// The layout's size; with apply the window takes it.
    void CalcLayoutSize(bool apply);
    /// The modal buttons at the bottom of the layout.
    void PlaceModalButtons();
    /// The current folder changed: the tables and visuals of other folders go, and the
    /// placeholders.
    void DropOtherFolders();
    /// The tab-order group of a table number, empty groups appended up to it.
    CTabOrder& GetTabOrderGroup(int number);
    int LayoutWidth() const { return m_layoutWidth; }
    int LayoutHeight() const { return m_layoutHeight; }
    /// The rectangles of the Apply, Close and Cancel buttons for the layout's height.
    static void ModalButtonRects(int layoutHeight, CellRect rects[3]);

    /// The view's and the program's current attribute; column and row (when not negative) its
    /// current indexes of dimension 0 and 1.
    virtual void SetCurrentVisual(CAttr* attr, int column, int row);
    /// Placeholders of the layout by parameter name; the view owns them.
    void AddPlaceholder(const std::string& name, CVisualBase* visual);
    CVisualBase* FindPlaceholder(const std::string& name) const;
    void RemoveVisualOf(const std::string& name);
    void DestroyVisuals(int);

    /// Before the window exists: the note that a modal object is open, unless the object is
    /// that object or lies inside it. The window is made in every case.
    void Create();
    /// The first update: the frame's title and place, the object preferences, the object made
    /// active.
    void InitialUpdate();
    /// Activation: while a modal object is open another view sends the user back to it.
    void OnActivateView(bool activate, CAttrView* activated);
    /// Closes the sub-views, logs, and has the object close its view; false when refused.
    virtual bool CloseView();

    /// The modal protocol's buttons.
    void OnModalApply();
    void OnModalOkay();
    void OnModalCancel();
    bool OnCommand(unsigned id);

    // The view's file and edit commands (view_commands.cpp).
    /// 57603: the engine runs and the object's file is saved under its name.
    void OnFileSave();
    /// 57604: the file's save-as; for a sub-object of a type that may be a file, asked first.
    void OnFileSaveAs();
    /// 3286: the file cloned under a name the user gives in its folder, shown in a view.
    void OnFileClone();
    /// 5809: the file deleted after the question.
    void OnFileDelete();
    /// 5804: the selected value stored into the files the user picks in the type's folder.
    void OnApplyParamToFiles();
    /// Whether a grid holds the selection, with an attribute of at most one value; with
    /// messages the refusal says why.
    bool CheckApplyParamSelection(bool messages);
    /// 5836: the report of the object.
    void OnPrintReport();
    /// 5860 and 5861: the file as a fileset, full or as a list.
    void OnExportFileset(bool full);
    /// The first layout of a modal object's view: the object and a copy of it recorded.
    void RecordModal();
    /// The backup copy of the modal object; null when none.
    static CSubObj* ModalBackup();

    // The window operations; nothing without a window.
    virtual void SetWindowTitle(const std::string&) {}
    virtual void InvalidateWindow() {}
    virtual void PlaceFrame(int, int, int, int) {}
    virtual void TakeFocus() {}
    /// Destroys the frame window (and with it the view).
    virtual void DestroyFrame();
    /// Brings the frame to the front.
    virtual void BringToFront() {}
    /// The device scroll position; false without a window.
    virtual bool ScrollPosition(int& x, int& y) const;
    /// Starts the main frame's timer that raises the modal view.
    virtual void StartModalRaise() {}
    /// Whether the window exists and is shown; the window-free half counts as shown.
    virtual bool IsWindowShown() const { return true; }
    /// A placeholder for the view; the window-free half makes one without a window.
    virtual CUnusedVisual* NewUnusedVisual();
    /// The layout's size as the scroll sizes, the frame fitted to it within the MDI area.
    virtual void ApplyLayoutSize(int, int) {}
    /// The Apply, Close and Cancel buttons at their rectangles (made on first use).
    virtual void PlaceButtons(const CellRect*) {}
    /// The tab strip out of sight, or resized to the layout's width.
    virtual void PlaceTabStrip(bool shown, int width);
    /// The strip the view's tabs live in; the window-free half makes one without a window.
    virtual CFolderTabs* NewFolderTabs();

    int Flags() const { return m_flags; }

protected:
    /// The destruction's steps, once: the commands that refer to the view, the list of views,
    /// the modal object and its backup, the view's visuals, the object's link. A window whose
    /// deletion waits calls it when it is asked to go.
    void Detach();

private:
    /// The apply parameter of the object's type: its interlock function runs. None for Okay on
    /// a crop-kill process.
    void RunApplyParam(bool okay);
    void ConfirmModal();
    void LogModal(const char* name, bool closed) const;

    /// The tab strip's items follow the folders' titles; the current folder's tab selected.
    void SyncTabs();

    std::string m_folderName;
    std::unique_ptr<CFolderTabs> m_tabs;
    int m_flags = VIEW_REBUILD;
    CAttr* m_currentAttr = nullptr;
    CSubObj* m_obj = nullptr;
    CObjectPref* m_prefs = nullptr;
    /// The report of a layout that failed to resolve its parameters.
    void ReportLayoutFailure(const std::string& cause);

    std::map<std::string, CVisualBase*> m_placeholders;
    std::vector<CTableBase*> m_tables;
    std::vector<CTableFrameBase*> m_tableFrames;
    /// Held apart, so that a grid's pointer to its group stays valid as groups are added.
    std::vector<std::unique_ptr<CTabOrder>> m_tabOrder;
    std::set<std::string> m_handled;
    int m_layoutWidth = 0;
    int m_layoutHeight = 0;
    bool m_detached = false;
};

/// Makes the visual of a control type that is not a table at a layout cell (notes, pictures, the
/// slope graphic); null when it cannot. The view owns what it returns, by parameter name.
using VisualMaker = CVisualBase* (*)(CAttrView& view, CVisualPref* pref, CAttr* attr, int row, int column);
/// Installs the maker of a control type; a later install replaces it, null removes it.
void RegisterVisualMaker(int kind, VisualMaker maker);

/// A text for an attribute of the command log: the entity codec's mode 2.
std::string LogEncoded(const std::string& text);

/// Whether the object's type is modal.
bool IsModalObject(const CSubObj* object);
