// The main frame: the MDI area, the bars and menus of resource 128 and the frame's and
// application's commands.
#include "app/qt/main_frame.h"

#include <QApplication>
#include <QBitmap>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QSocketNotifier>
#include <QStyle>
#include <QTimer>
#include <QToolBar>

#include "app/cmd_autocalc.h"
#include "app/main_menus.h"
#include "app/qt/app_commands_qt.h"
#include "app/qt/dialogs/small_dialogs.h"
#include "app/qt/help_window.h"
#include "app/qt/interface_qt.h"
#include "app/qt/main_statusbar.h"
#include "app/qt/views/attr_view_wnd.h"
#include "app/qt/window_helpers.h"
#include "app/title_refresh.h"
#include "app/views/web_dump.h"
#include "framework/api/orvix.h"
#include "framework/catalog/catalog_flags.h"
#include "framework/catalog/obj_type.h"
#include "framework/core/engine.h"
#include "framework/core/file_sys.h"
#include "framework/core/fileset.h"
#include "framework/core/orvix_core.h"
#include "framework/core/preferences.h"
#include "framework/database/access_profile.h"
#include "framework/database/accesses.h"
#include "framework/util/location_text.h"
#include "framework/util/titles.h"
#include "gui/templates/report_fileset.h"
#include "gui/templates/report_validate.h"
#include "platform/mfc/qt/command_ui_qt.h"

namespace {

// Asked again by each handler instead of being stored, because a command or a timer can still
// arrive when the core is gone or closed; null then means "do nothing" or "disabled".
COrvixCore* LiveCore() {
    COrvixCore* core = OrvixCore();
    return core && !core->IsClosed() ? core : nullptr;
}

// Passed as a callback to the menu building and to CommandAllowed, so both judge an item by the
// same access mode.
int GuiLevel(const std::string& name) { return AccessLevelOf(name, ACCESS_MODE_PARAM); }

QString Text(const std::string& text) { return QString::fromUtf8(text.c_str()); }

/// The catalog's object types as File > Open sees them.
std::vector<MenuObjType> CatalogMenuTypes() {
    // One entry per catalog type, none skipped, so an entry's position equals its index in
    // ObjTypes(). The indices in m_openMap are used on that catalog again when an Open item is
    // chosen.
    std::vector<MenuObjType> types;
    CObjTypes& all = ObjTypes();
    for (int i = 0; i < all.GetSize(); ++i) {
        const CObjType* type = all[i];
        types.push_back({type->GetName(), TitlesGet(type->GetName().c_str()), !type->GetExt().empty(),
                         AccessLevelOf(type->GetName(), ACCESS_MODE_OBJECT)});
    }
    return types;
}

// The first type with this button wins. Null means that the button stands for no type, and the
// toolbar code branches on that.
const CObjType* TypeOfButton(unsigned id) {
    CObjTypes& all = ObjTypes();
    for (int i = 0; i < all.GetSize(); ++i)
        if (all[i]->GetButton() == id) return all[i];
    return nullptr;
}

/// The style's image of the buttons that stand for no object type.
QIcon StandardIcon(QStyle* style, unsigned id) {
    switch (id) {
    case 57603: return style->standardIcon(QStyle::SP_DialogSaveButton);
    case 57604: return style->standardIcon(QStyle::SP_DriveFDIcon);
    case 3286: return style->standardIcon(QStyle::SP_FileDialogNewFolder);
    case 57635: return style->standardIcon(QStyle::SP_DialogDiscardButton);
    case 57634: return style->standardIcon(QStyle::SP_FileIcon);
    case 57637: return style->standardIcon(QStyle::SP_DialogApplyButton);
    case CMD_UNDO: return style->standardIcon(QStyle::SP_ArrowBack);
    case CMD_REDO: return style->standardIcon(QStyle::SP_ArrowForward);
    case CMD_TEMPLATE_LOAD: return style->standardIcon(QStyle::SP_DirOpenIcon);
    case CMD_TEMPLATE_EDIT: return style->standardIcon(QStyle::SP_FileDialogDetailedView);
    case CMD_TEMPLATE_SAVE: return style->standardIcon(QStyle::SP_DialogSaveButton);
    // The null icon is a signal: BuildToolbar then takes a bitmap, and UpdateToolbarImages treats
    // the button as one without a standard image.
    default: return {};
    }
}

}  // namespace

CMainFrame::CMainFrame() {
    setWindowTitle(Text(CFrameTitle::Caption()));
    m_mdi = new QMdiArea(this);
    setCentralWidget(m_mdi);
    m_frame.OnCommand(ID_WINDOW_CASCADE, [this] { m_mdi->cascadeSubWindows(); });
    m_frame.OnCommand(ID_WINDOW_TILE_HORZ, [this] { m_mdi->tileSubWindows(); });
    m_frame.OnUpdate(ID_WINDOW_CASCADE, [this](RCmdUI& ui) { ui.Enable(!m_mdi->subWindowList().isEmpty()); });
    m_frame.OnUpdate(ID_WINDOW_TILE_HORZ, [this](RCmdUI& ui) { ui.Enable(!m_mdi->subWindowList().isEmpty()); });
    m_frame.OnCommand(ID_EDIT_COPY_PICTURE, [this] {
        QMdiSubWindow* active = m_mdi->activeSubWindow();
        // With no child window open, the frame itself is copied.
        WndCopyToClipboard(active ? active->widget() : static_cast<QWidget*>(this));
    });
    // Leaving goes through close(), so the menu command meets the same exit query in closeEvent as
    // the window's close button.
    OnAppCommand(ID_APP_EXIT, [this] { close(); });
    AddFrameCommands();
    InstallAppCommands(*this);
    m_status = new CMainStatusbar(this);
    setStatusBar(m_status);
    m_status->SetClickHandler([this](unsigned indicator) { PaneClicked(indicator); });
    m_status->SetMenuHandler([this](unsigned indicator, const QPoint& where) { OpenPaneMenu(indicator, where); });
    // The order matters from here: the menus, bars and keys create their actions first, then
    // UpdateToolbarImages walks the m_toolActions that BuildToolbar has filled. UpdateStatusPanes
    // needs m_status, made above.
    RebuildMenus();
    BuildToolbar();
    BuildDialogBar();
    BuildKeys();
    UpdateToolbarImages();
    UpdateStatusPanes();
    statusBar()->showMessage(Text(TitlesGet("STR_READY")));
    // A zero-interval timer fires whenever the event queue has been emptied: Qt's idle time.
    auto* idle = new QTimer(this);
    idle->setInterval(0);
    connect(idle, &QTimer::timeout, this, [this, idle] {
        UpdateAllCommands();
        // After the first pass the timer slows to 250 ms, about four updates a second; left at 0
        // it would fire on every turn of the loop and keep the processor busy.
        idle->setInterval(250);
    });
    idle->start();
}

CMainFrame::~CMainFrame() = default;

// Lists the targets for a command: the active child's view, then the frame, then the application.
// The actions receive it as a lambda and so build it anew each time, which makes them follow the
// active window. No child, or a child without a view, leaves the first place null.
RCmdChain CMainFrame::Chain() {
    auto* frame = dynamic_cast<CChildFrame*>(m_mdi ? m_mdi->activeSubWindow() : nullptr);
    RCmdTarget* view = frame && frame->View() ? &frame->View()->Target() : nullptr;
    return {view, nullptr, &m_frame, &m_app};
}

// Runs a command inside the guard of m_commandSite. The second lambda supplies the text that
// describes the call, for id 57664 "Args nID=57664, nCode=0.".
void CMainFrame::RouteGuarded(unsigned id) {
    GuardCall(
        m_commandSite, [&] { RouteCommand(Chain(), id); },
        [id] { return "Args nID=" + std::to_string(id) + ", nCode=0."; });
}

void CMainFrame::AddFrameCommands() {
    for (const bool undo : {true, false}) {
        const unsigned id = undo ? CMD_UNDO : CMD_REDO;
        // Undo and redo share this code; undo is captured by value because the loop variable is
        // gone when the command runs.
        m_frame.OnCommand(id, [undo] {
            if (COrvixCore* core = LiveCore()) UndoRedoRun(core->Commands(), undo);
        });
        m_frame.OnUpdate(id, [this, id, undo](RCmdUI& ui) {
            COrvixCore* core = LiveCore();
            if (!core) return ui.Enable(false);
            const UndoRedoUI state = UndoRedoState(core->Commands(), undo);
            // While the list is busy the item stays as it is.
            if (state.unchanged) return ui.Enable(MenuAction(id)->isEnabled());
            ui.Enable(state.enabled);
            ui.SetText(state.text);
        });
    }
    m_frame.OnCommand(CMD_AUTO_UPDATE, [] {
        // The kind is worked out from the engine's state at the moment of the command, so the same
        // command switches automatic calculation both ways.
        if (COrvixCore* core = LiveCore())
            ExecuteAutocalc(core->Commands(), core->Engine(), AutoUpdateToggleKind(core->Engine()));
    });
    m_frame.OnUpdate(CMD_AUTO_UPDATE, [](RCmdUI& ui) {
        COrvixCore* core = LiveCore();
        // Without a live core the item is both disabled and unchecked.
        ui.Enable(core != nullptr);
        ui.SetCheck(core && core->Engine().AutoUpdate());
    });
    m_frame.OnCommand(CMD_CALC, [] {
        if (COrvixCore* core = LiveCore())
            ExecuteAutocalc(core->Commands(), core->Engine(), CCmdAutocalc::AUTOCALC_RUN_ONCE);
    });
    m_frame.OnCommand(CMD_REFRESH, [this] {
        COrvixCore* core = LiveCore();
        if (!core) return;
        // The titles and fonts are renewed before the widgets are asked to paint, so that the
        // painting uses the new ones. update() only queues a paint event.
        ReloadTitleTables(*core, true);
        InterfaceUpdateFonts();
        UpdateStatusPanes();
        for (QWidget* child : findChildren<QWidget*>()) child->update();
    });
    m_frame.OnCommand(CMD_REDRAW, [this] {
        // Unlike CMD_REFRESH, this reloads nothing and uses repaint(), which paints at once
        // instead of waiting for the event loop.
        for (QWidget* child : findChildren<QWidget*>()) child->repaint();
        repaint();
    });
    m_frame.OnCommand(CMD_RELOAD_TITLES, [] {
        if (COrvixCore* core = LiveCore()) ReloadTitleTables(*core, false);
    });
    m_frame.OnCommand(CMD_OPEN_FILESET, [this] { OpenFileDependencyList(); });
    // Help > the developer's dump of the calculation web.
    m_frame.OnCommand(CMD_DUMP_WEB, [] {
        if (LiveCore()) OnDumpFnWeb();
    });
    // Help > About.
    m_frame.OnCommand(57664, [] {
        CAboutDlg about(QApplication::activeWindow());
        about.DoModal();
    });
    for (unsigned id : {CMD_HELP_FILE, CMD_CONTEXT_HELP, CMD_DEFAULT_HELP}) m_frame.OnCommand(id, [this] { ShowHelp(); });
    // Tools: the validation of reports and the filesets they carry.
    m_frame.OnCommand(CMD_VALIDATE_REPORTS, [] { ValidateReportFiles(); });
    m_frame.OnCommand(CMD_VALIDATE_FOLDER, [] { ValidateReportFolder(); });
    m_frame.OnCommand(CMD_REPORT_OPEN_FILESET, [] { ReportOpenFileset(); });
    m_frame.OnCommand(CMD_REPORT_EXTRACT_FILESET, [] { ReportExtractFilesetToDatabase(); });
    // The whole id range is registered once, and m_openMap is read only when a command runs,
    // because RebuildMenus replaces it. For example CMD_OPEN_TYPE_FIRST + 2 reads m_openMap[2]; if
    // that holds 5, the button command of catalog type 5 is routed.
    for (unsigned id = CMD_OPEN_TYPE_FIRST; id <= CMD_OPEN_TYPE_LAST; ++id) {
        const size_t item = id - CMD_OPEN_TYPE_FIRST;
        m_frame.OnCommand(id, [this, item] {
            // The range can be longer than the map, and an index can lie outside the catalog; both
            // cases end without action.
            if (item >= m_openMap.size()) return;
            CObjTypes& all = ObjTypes();
            const int index = m_openMap[item];
            if (index < 0 || index >= all.GetSize()) return;
            const CObjType* type = all[index];
            if (OpenableFromMenu(type->GetFlags(), !type->GetExt().empty())) RouteGuarded(type->GetButton());
        });
    }
    // The distance from CMD_PROFILE_FIRST is the profile's index, so CMD_PROFILE_FIRST + 3 opens
    // the profile NameAt(3).
    for (unsigned id = CMD_PROFILE_FIRST; id <= CMD_PROFILE_LAST; ++id)
        m_frame.OnCommand(id, [this, id] { SwitchProfile(static_cast<int>(id - CMD_PROFILE_FIRST)); });
}

// Makes the action for an id on first use and then returns the same one. The menus, the pane's
// database menu and the window buttons on the toolbar therefore share one enabled, checked and
// text state per command.
QAction* CMainFrame::MenuAction(unsigned id) {
    auto found = m_menuActions.find(id);
    if (found != m_menuActions.end()) return found->second;
    QAction* action = RCommandAction(this, id, {}, [this] { return Chain(); }, m_commandSite);
    m_menuActions[id] = action;
    return action;
}

// Knows only the buttons made from the toolbar resource. The cascade and tile buttons are menu
// actions, so null comes back for them.
QAction* CMainFrame::ToolbarAction(unsigned id) const {
    auto found = m_toolActions.find(id);
    return found == m_toolActions.end() ? nullptr : found->second;
}

// Copies the model into a Qt menu, calling itself for nested popups. Each nested popup is set to
// update its items before it opens; the caller has to do this for target itself.
void CMainFrame::FillMenu(QMenu* target, const CMenu& model) {
    for (int i = 0; i < model.GetCount(); ++i) {
        const CMenuEntry& entry = model.GetEntry(i);
        if (entry.flags & MF_SEPARATOR) {
            target->addSeparator();
        } else if (entry.popup) {
            QMenu* popup = target->addMenu(Text(entry.text));
            FillMenu(popup, *entry.popup);
            RUpdateBeforeShow(popup, [this] { return Chain(); });
        } else {
            QAction* action = MenuAction(entry.id);
            // Set on every fill, since the action may be an old one that still carries the text of
            // an earlier build.
            action->setText(Text(entry.text));
            target->addAction(action);
        }
    }
}

void CMainFrame::RebuildMenus() {
    std::unique_ptr<CMenu> model = LoadMenuResource(128);
    // If the resource does not load, the present menu bar and m_openMap stay in use.
    if (!model) return;
    AddHelpItems(*model, GuiLevel);
    m_openMap = RebuildMainMenu(*model, CatalogMenuTypes(), GuiLevel);
    // deleteLater puts the deletion off to the event loop, so a menu whose own command led to this
    // rebuild is not destroyed while its code is still running. clear() then takes the entries off
    // the bar.
    for (QAction* action : menuBar()->actions())
        if (QMenu* menu = action->menu()) menu->deleteLater();
    menuBar()->clear();
    for (int i = 0; i < model->GetCount(); ++i) {
        const CMenuEntry& entry = model->GetEntry(i);
        // Only popups go on the bar; a plain top-level item is left out.
        if (!entry.popup) continue;
        QMenu* menu = menuBar()->addMenu(Text(entry.text));
        FillMenu(menu, *entry.popup);
        RUpdateBeforeShow(menu, [this] { return Chain(); });
    }
    // Kept because OpenPaneMenu takes the "&Database" popup from it. It is moved only now, as the
    // loop above still reads the local pointer.
    m_model = std::move(model);
    menuBar()->update();
    m_menusBuilt = true;
}

void CMainFrame::BuildToolbar() {
    m_tools = addToolBar(Text(TitlesGet("STR_MENU_WINDOW")));
    m_tools->setObjectName("standard");
    m_tools->setIconSize(QSize(16, 15));
    for (unsigned id : LoadToolbarResource(128)) {
        // Id 0 in the resource stands for a separator.
        if (id == 0) {
            m_tools->addSeparator();
            continue;
        }
        QAction* button = RCommandAction(this, id, {}, [this] { return Chain(); }, m_commandSite);
        const std::string first = TitlesFromUINT(id, 0);
        const CObjType* type = TypeOfButton(id);
        // The first text available wins: the command's title, the object type's title, then the
        // bare number, so a button is never without a text unless a type's title is empty. The tip
        // below follows the same order but ends empty.
        button->setText(Text(!first.empty() ? first : type ? TitlesGet(type->GetName().c_str()) : std::to_string(id)));
        const std::string tip = ToolTipText(id);
        button->setToolTip(Text(!tip.empty() ? tip : type ? TitlesGet(type->GetName().c_str()) : ""));
        const QIcon standard = StandardIcon(style(), id);
        // The shared object bitmap is a stand-by for buttons without a standard icon;
        // UpdateToolbarImages replaces it when the type's own bitmap loads.
        button->setIcon(!standard.isNull() ? standard : QIcon(BitmapMasked(LoadBitmapRes("res://toolbar_object.bmp"))));
        m_tools->addAction(button);
        m_toolActions[id] = button;
    }
    // The window commands stay on the bar after the resource's buttons.
    m_tools->addSeparator();
    for (unsigned id : {ID_WINDOW_CASCADE, ID_WINDOW_TILE_HORZ}) m_tools->addAction(MenuAction(id));
}

void CMainFrame::BuildDialogBar() {
    m_dialogBar = addToolBar("dialog bar");
    m_dialogBar->setObjectName("dialogbar");
    m_autoUpdate = new QCheckBox(Text(TitlesGet("Auto update")), m_dialogBar);
    m_autoUpdate->setObjectName(QString::number(CMD_AUTO_UPDATE));
    m_calc = new QPushButton(Text(TitlesGet("Calc")), m_dialogBar);
    m_calc->setObjectName(QString::number(CMD_CALC));
    m_dialogBar->addWidget(m_autoUpdate);
    // The returned action is kept because a widget placed in a QToolBar is shown and hidden
    // through its action, not through its own setVisible.
    m_calcAction = m_dialogBar->addWidget(m_calc);
    // clicked comes only from the user, not from setChecked. After the command the box is set from
    // the engine's real state, so it goes back if the command did not take effect.
    connect(m_autoUpdate, &QCheckBox::clicked, this, [this] {
        RouteGuarded(CMD_AUTO_UPDATE);
        COrvixCore* core = LiveCore();
        SetAutocalcBar(core && core->Engine().AutoUpdate());
    });
    connect(m_calc, &QPushButton::clicked, this, [this] { RouteGuarded(CMD_CALC); });
    // The toolbar beside it gives way first: "Calc" never goes into an overflow.
    m_dialogBar->setMinimumWidth(m_dialogBar->sizeHint().width());
    COrvixCore* core = LiveCore();
    // Without a live core the bar starts with the box checked and "Calc" hidden.
    SetAutocalcBar(!core || core->Engine().AutoUpdate());
}

// "Calc" is shown only while automatic calculation is off. The blocker keeps the box from sending
// signals when the program, not the user, changes it.
void CMainFrame::SetAutocalcBar(bool on) {
    if (!m_autoUpdate) return;
    QSignalBlocker blocked(m_autoUpdate);
    m_autoUpdate->setChecked(on);
    m_calcAction->setVisible(!on);
}

bool CMainFrame::CalcShown() const { return m_calcAction && m_calcAction->isVisible(); }

void CMainFrame::BuildKeys() {
    std::map<unsigned, QList<QKeySequence>> keys;
    // Grouped by command first, because setShortcuts replaces the whole list: a command with two
    // accelerators needs both in a single call.
    for (const MenuAccelerator& key : LoadAcceleratorResource(128))
        keys[key.id].append(QKeySequence(Text(key.keys)));
    for (const auto& [id, sequences] : keys) {
        QAction* action = RCommandAction(this, id, {}, [this] { return Chain(); }, m_commandSite);
        action->setObjectName("key" + QString::number(id));
        action->setShortcuts(sequences);
        action->setShortcutContext(Qt::WindowShortcut);
    }
}

// The chain is built once and used for the whole pass, so every action is judged against the same
// active view.
void CMainFrame::UpdateAllCommands() { RUpdateActions(actions(), Chain()); }

void CMainFrame::UpdateToolbarImages() {
    for (const auto& [id, button] : m_toolActions) {
        const CObjType* type = TypeOfButton(id);
        if (type) {
            // A type's button needs at least level 1 for that type under the active profile; level
            // 0 hides it.
            button->setVisible(AccessLevelOf(type->GetName(), ACCESS_MODE_OBJECT) >= 1);
            // The template's bitmap when it exists, else the type's own.
            const QPixmap image = LoadBitmapRes(type->GetBitmap(3));
            if (!image.isNull()) button->setIcon(QIcon(BitmapMasked(image)));
        } else if (id >= 300 && id < 9200 && StandardIcon(style(), id).isNull()) {
            // An object type's button that the catalog does not declare.
            button->setVisible(false);
        }
        // This check comes last and overrides the choices above, so a forbidden command is hidden
        // even if its type is visible. The else branch brings a standard button back that an
        // earlier profile had hidden.
        if (!CommandAllowed(id, GuiLevel)) button->setVisible(false);
        else if (!type && !StandardIcon(style(), id).isNull()) button->setVisible(true);
    }
    if (m_tools) m_tools->update();
    UpdateAllCommands();
}

int CMainFrame::UpdateStatusPanes() {
    COrvixCore* core = LiveCore();
    if (!core || !m_status) return 0;
    const char* users = OrvixGetDirectory(core, "Users");
    const char* root = OrvixGetDirectory(core, "#ROOT");
    CPreferences* preferences = core->CurrentTemplate();
    CFileSys& files = core->FileSys();
    const bool open = files.Db() != nullptr;
    const std::string& location = files.DatabaseLocation();
    int changed = m_status->SetPane(1, AccessPaneText(core->Accesses().ActiveName(), users ? users : "", true), BITMAP_ACCESS);
    changed |= m_status->SetPane(2, TemplatePaneText(preferences ? preferences->fileName : ""), BITMAP_TEMPLATE);
    // With no database open the pane's text is empty, and IsDBReadOnly is not asked.
    changed |= m_status->SetPane(3, open ? DatabasePaneText(location, root ? root : "") : std::string(),
                                 DatabasePaneBitmap(location, open, open && files.IsDBReadOnly()));
    // The widths are worked out again only if at least one of the three panes changed.
    if (changed) m_status->ApplyWidths();
    return 0;
}

void CMainFrame::UpdateFrameTitle() {
    COrvixCore* core = LiveCore();
    if (!core) return;
    // An empty result means that the caption needs no change, so the window title is left alone.
    if (std::optional<std::string> caption = m_title.Update(core->Accesses().ActiveName())) setWindowTitle(Text(*caption));
}

void CMainFrame::PaneClicked(unsigned indicator) {
    if (indicator == PANE_ACCESS) RouteGuarded(CMD_ACCESS_EDIT);
    else if (indicator == PANE_TEMPLATE) RouteGuarded(CMD_TEMPLATE_EDIT);
    else if (indicator == PANE_DATABASE)
        GuardCall(
            m_commandSite, [] { if (COrvixCore* core = LiveCore()) core->FileSys().DBRearrange(); },
            [] { return std::string("Args nID=5803, nCode=0."); });
}

void CMainFrame::OpenPaneMenu(unsigned indicator, const QPoint& where) {
    COrvixCore* core = LiveCore();
    if (!core) return;
    // A local menu is enough, because exec() below returns only after the menu has closed.
    QMenu popup(this);
    popup.setObjectName("paneMenu" + QString::number(indicator));
    if (indicator == PANE_ACCESS) {
        std::vector<std::string> names;
        for (int i = 0; i < core->Accesses().Count(); ++i) names.emplace_back(core->Accesses().NameAt(i));
        for (const ProfileMenuItem& item : ProfileMenuItems(names, core->Accesses().ActiveName())) {
            QAction* action = popup.addAction(Text(item.text));
            action->setCheckable(true);
            action->setChecked(item.checked);
            // The id is copied into the lambda, since item ends with its loop turn, long before
            // the user chooses.
            connect(action, &QAction::triggered, this, [this, id = item.id] { RouteGuarded(id); });
        }
    } else if (indicator == PANE_TEMPLATE) {
        // The commands' own texts: "STR_EDIT" names an access level.
        for (unsigned id : {CMD_TEMPLATE_LOAD, CMD_TEMPLATE_EDIT, CMD_TEMPLATE_SAVE}) {
            QAction* action = popup.addAction(Text(TitlesFromUINT(id, 0)));
            connect(action, &QAction::triggered, this, [this, id] { RouteGuarded(id); });
        }
    } else if (indicator == PANE_DATABASE && m_model) {
        if (const CMenu* database = static_cast<const CMenu*>(m_model.get())->FindPopup("&Database")) {
            FillMenu(&popup, *database);
            // FillMenu arranges updates for nested popups only, so the items of the top level are
            // brought up to date here, just before they are shown.
            RUpdateActions(popup.actions(), Chain());
        }
    }
    // Nothing opens for an unknown indicator or when the database popup was not found.
    if (!popup.isEmpty()) popup.exec(where);
}

void CMainFrame::SwitchProfile(int index) {
    COrvixCore* core = LiveCore();
    if (!core || index < 0 || index >= core->Accesses().Count()) return;
    // The name is copied first, so the profile to open is fixed before SaveActive runs. The old
    // profile must be saved before OpenGroup puts another in its place.
    const std::string group = core->Accesses().NameAt(index);
    core->Accesses().SaveActive(nullptr, ACCESS_SAVE_ASK | ACCESS_SAVE_IF_EDITED | ACCESS_SAVE_LOG_USER);
    core->Accesses().OpenGroup(group.c_str(), 0);
    CloseAllAndRefresh();
}

void CMainFrame::CloseAllAndRefresh() {
    // An installed m_refreshAll takes over the whole refresh; without one the frame refreshes only
    // its own parts.
    if (m_refreshAll) m_refreshAll();
    else RefreshFromProfile();
}

void CMainFrame::RefreshFromProfile() {
    // The active profile decides what is visible, so the menus and buttons are built again and the
    // panes and title follow. Open child windows are not touched here.
    RebuildMenus();
    UpdateToolbarImages();
    UpdateStatusPanes();
    UpdateFrameTitle();
}

void CMainFrame::OpenFileDependencyList() {
    COrvixCore* core = LiveCore();
    if (!core) return;
    const char* folder = OrvixGetDirectory(core, "Export");
    QFileDialog dialog(this, Text(TitlesGet("STR_FILESET_OPEN_TITLE")), Text(folder ? folder : ""),
                       "Fileset (*.fileset.xml)");
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix("xml");
    // The path stays as the user chose it: a symbolic link is passed on as the link, not as its
    // target.
    dialog.setOption(QFileDialog::DontResolveSymlinks);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    OpenFileset(dialog.selectedFiles().front().toUtf8().constData(), 0);
}

void CMainFrame::ShowHelp() {
    COrvixCore* core = LiveCore();
    const char* folder = core ? OrvixGetDirectory(core, "Erovan2.chm") : nullptr;
    // Without a live core or a known path an empty text is passed, and ShowHtmlHelp handles the
    // missing file.
    ShowHtmlHelp(this, folder ? folder : "");
}

void CMainFrame::ShowDatabase(const std::string& location) {
    // The message uses only what LocationWithoutCredentials returns; if that is empty, just the
    // ready text appears.
    const std::string shown = LocationWithoutCredentials(location);
    QString text = Text(TitlesGet("STR_READY"));
    if (!shown.empty()) text += "  " + QString::fromStdString(shown);
    statusBar()->showMessage(text);
    UpdateStatusPanes();
}

void CMainFrame::ListenForRequests(int fd, std::function<void()> onRequest) {
    // The notifier is a child of the frame and ends with it, but it does not close fd. onRequest
    // has to read the waiting data, or the notifier fires again on the next turn.
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [onRequest = std::move(onRequest)] { onRequest(); });
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    // The frame takes the focus first: an open cell editor loses it and commits its text.
    setFocus();
    // Stays true when no exit query is installed, so the frame then closes without asking.
    bool mayClose = true;
    GuardCall(m_messageSite, [&] { mayClose = !m_mayClose || m_mayClose(); }, [] { return std::string("WM_CLOSE"); });
    if (mayClose) event->accept();
    else event->ignore();
}

void CMainFrame::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // The event comes both on gaining and on losing activation; isActiveWindow() lets only the
    // gain through, and then every child is queued for painting.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        for (QWidget* child : findChildren<QWidget*>()) child->update();
        update();
    }
}

// Wraps the handler in a guard of its own at m_appCommandSite, so a failure in an application
// command is kept apart from those at m_commandSite. The handler is moved into the stored lambda
// and lives as long as it.
void CMainFrame::OnAppCommand(unsigned id, std::function<void()> handler) {
    m_app.OnCommand(id, [this, id, handler = std::move(handler)] {
        GuardCall(m_appCommandSite, handler, [id] { return "Args nID=" + std::to_string(id) + ", nCode=0."; });
    });
}
