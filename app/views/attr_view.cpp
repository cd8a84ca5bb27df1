// The attribute view's window-free half.
#include "app/views/attr_view.h"

#include <algorithm>

#include "app/views/table_base.h"
#include "app/views/visual_base.h"
#include "framework/catalog/attr.h"
#include "framework/catalog/obj_type.h"
#include "framework/catalog/param_access.h"
#include "framework/core/command.h"
#include "framework/core/engine.h"
#include "framework/core/file_obj.h"
#include "framework/core/folder.h"
#include "framework/core/orvix_core.h"
#include "framework/core/preferences.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/titles.h"
#include "framework/util/xml_codec.h"
#include "platform/message_box/message_box.h"

namespace {

std::vector<CAttrView*>& ViewList() {
    static std::vector<CAttrView*> views;
    return views;
}

int g_cascade = 0;
CAttr* g_currentAttr = nullptr;
CAttrView* g_lastActivated = nullptr;
CSubObj* g_modalBackup = nullptr;

std::string Encoded(const std::string& text) {
    std::string out;
    XMLEncodeInto(text.c_str(), &out, 2);
    return out;
}

std::string TypeTitle(const std::string& typeName) {
    return AppTitle(typeName, TITLE_GET);
}

/// The object is the modal object or lies inside it, both alive.
/// How a view closes its object: a modified file is offered for saving, with Cancel, which
/// keeps the view open (closing without asking would drop the changes).
constexpr int kCloseAsking = CV_ASK_MODIFIED | 0x2;

bool IsInsideModal(CSubObj* object, CSubObj* modal) {
    if (!object || !modal || !object->IsAlive() || !modal->IsAlive()) return false;
    if (object == modal) return true;
    for (CEntity* owner = object->GetOwner(); owner; owner = owner->GetOwner())
        if (owner == modal) return true;
    return false;
}

void DeleteModalBackup() {
    delete g_modalBackup;
    g_modalBackup = nullptr;
}

}  // namespace

bool IsModalObject(const CSubObj* object) {
    return object && object->IsModal();
}

CAttrView::CAttrView() {
    ViewList().push_back(this);
}

CAttrView::~CAttrView() {
    Detach();
}

void CAttrView::Detach() {
    if (m_detached) return;
    m_detached = true;
    COrvixCore* core = OrvixCore();
    if (core) core->Commands().RemoveCommandsOfView(this);
    std::vector<CAttrView*>& views = ViewList();
    for (auto it = views.rbegin(); it != views.rend(); ++it) {
        if (*it != this) continue;
        views.erase(std::next(it).base());
        break;
    }
    if (g_lastActivated == this) g_lastActivated = nullptr;
    ReleaseViewTables(this);
    if (core && m_obj && core->modalObj == m_obj) {
        core->modalObj = nullptr;
        // A copy whose original went with its file (the program closing) may name owners that
        // are gone: it is let go of, not deleted.
        if (CSubObj::IsLive(m_obj))
            DeleteModalBackup();
        else
            g_modalBackup = nullptr;
    }
    if (CSubObj::IsLive(m_obj)) {
        m_obj->UpdateVisuals(this, 3);
        if (m_obj->GetView() == this) m_obj->SetView(nullptr);
    }
    DestroyVisuals(0);
    if (g_currentAttr == m_currentAttr) g_currentAttr = nullptr;
}

const std::vector<CAttrView*>& CAttrView::Views() {
    return ViewList();
}

bool CAttrView::IsLive(const void* view) {
    const std::vector<CAttrView*>& views = ViewList();
    return view && std::find(views.begin(), views.end(), view) != views.end();
}

CAttrView* CAttrView::ViewOf(const CSubObj* object) {
    if (!object) return nullptr;
    for (CAttrView* view : ViewList())
        if (view->m_obj == object) return view;
    return nullptr;
}

int CAttrView::NextCascadeOffset() {
    const int offset = g_cascade;
    g_cascade = offset <= 50 ? offset + 10 : 0;
    return offset;
}

void CAttrView::ResetCascade() {
    g_cascade = 0;
}

CAttr* CAttrView::CurrentAttr() {
    return g_currentAttr;
}

void CAttrView::SetCurrentAttr(CAttr* attr) {
    g_currentAttr = attr;
}

CSubObj* CAttrView::ModalBackup() {
    return g_modalBackup;
}

void CAttrView::SetObj(CSubObj* object) {
    m_obj = object;
    if (object) object->SetView(this);
}

std::string CAttrView::GetTitle() const {
    if (!CSubObj::IsLive(m_obj)) return {};
    CSubObj* file = m_obj->GetFile();
    std::string title = TypeTitle(file ? file->GetName() : m_obj->GetName()) + ":  ";
    if (m_obj != file) title += (m_obj->IsModal() ? TypeTitle(m_obj->GetName()) : m_obj->GetTitle()) + " of ";
    if (!file) return title;
    const std::string& name = file->GetFilename();
    const size_t slash = name.find('\\');
    title += slash == std::string::npos ? name : name.substr(slash + 1);
    if (file->GetModified() != 0) title += "*";
    return title;
}

CObjectPref* CAttrView::GetObjectPrefs() {
    if (m_prefs || !CSubObj::IsLive(m_obj)) return m_prefs;
    CPreferences* preferences = CurrentPreferences();
    if (preferences) m_prefs = preferences->GetObjectPref(m_obj->GetName().c_str());
    return m_prefs;
}

CFolder* CAttrView::GetFirstFolder() {
    CObjectPref* prefs = GetObjectPrefs();
    return prefs && !prefs->folders.empty() ? prefs->folders.front().get() : nullptr;
}

CFolder* CAttrView::GetCurrentFolder() {
    CObjectPref* prefs = GetObjectPrefs();
    if (!prefs || prefs->folders.size() < 2) return nullptr;
    const int index = prefs->FindFolderIndex(m_folderName);
    if (index >= 0) return prefs->folders[index].get();
    m_folderName = prefs->folders[1]->name;
    return prefs->folders[1].get();
}

int CAttrView::GeneralAreaLines() {
    CFolder* general = GetFirstFolder();
    return general ? general->Rows() + 1 : 0;
}

void CAttrView::InvalidateView() {
    m_flags |= VIEW_REBUILD;
    InvalidateWindow();
}

void CAttrView::PaintStep() {
    if (NeedsRebuild()) ShuffleGrids();
}

void CAttrView::ShuffleGrids() {
    if (IsModalObject(m_obj)) RecordModal();
    m_flags &= ~VIEW_REBUILD;
}

void CAttrView::SetCurrentVisual(CAttr* attr, int column, int row) {
    m_currentAttr = attr;
    g_currentAttr = attr;
    if (!attr) return;
    if (column >= 0) attr->SetCurIndex(column, 0, 0);
    if (row >= 0) attr->SetCurIndex(row, 1, 0);
}

void CAttrView::AddPlaceholder(const std::string& name, CVisualBase* visual) {
    RemoveVisualOf(name);
    m_placeholders[name] = visual;
}

CVisualBase* CAttrView::FindPlaceholder(const std::string& name) const {
    auto it = m_placeholders.find(name);
    return it == m_placeholders.end() ? nullptr : it->second;
}

void CAttrView::RemoveVisualOf(const std::string& name) {
    auto it = m_placeholders.find(name);
    if (it == m_placeholders.end()) return;
    CVisualBase* visual = it->second;
    m_placeholders.erase(it);
    if (CVisualBase::IsLive(visual)) visual->DestroyElement();
}

void CAttrView::DestroyVisuals(int) {
    std::map<std::string, CVisualBase*> placeholders;
    placeholders.swap(m_placeholders);
    for (auto& [name, visual] : placeholders)
        if (CVisualBase::IsLive(visual)) visual->DestroyElement();
}

void CAttrView::Create() {
    COrvixCore* core = OrvixCore();
    CSubObj* modal = core ? core->modalObj : nullptr;
    if (!modal || IsInsideModal(m_obj, modal)) return;
    CSubObj* owner = CSubObj::IsLive(modal) ? dynamic_cast<CSubObj*>(modal->GetOwner()) : nullptr;
    const std::string text = (owner ? owner->GetTitle() : std::string("NULL")) + " : " +
                             (CSubObj::IsLive(modal) ? modal->GetTitle() : std::string());
    AppMessageBox("MB_MODAL_VIEW_ALREADY_INFORM", text.c_str());
}

void CAttrView::InitialUpdate() {
    SetFrameTitle();
    const int offset = NextCascadeOffset();
    PlaceFrame(3 * offset, 2 * offset, 640, 480);
    m_prefs = nullptr;
    GetObjectPrefs();
    InvalidateView();
    if (COrvixCore* core = OrvixCore(); core && CSubObj::IsLive(m_obj)) core->ActivateObj(m_obj);
}

void CAttrView::OnActivateView(bool activate, CAttrView* activated) {
    COrvixCore* core = OrvixCore();
    if (!core) return;
    if (core->modalObj && activate && activated != ViewOf(core->modalObj)) {
        StartModalRaise();
        return;
    }
    if (!activate) return;
    if (!(m_flags & VIEW_ACTIVATED)) {
        m_flags |= VIEW_ACTIVATED;
    } else if (g_lastActivated != this) {
        g_lastActivated = this;
        CommandLogPrint("<user name='ActivateView' obj='" + Encoded(m_obj ? m_obj->GetTitle() : "") +
                        "'/>\n");
    }
    if (CSubObj::IsLive(m_obj)) core->ActivateObj(m_obj);
}

bool CAttrView::CloseView() {
    if (!CSubObj::IsLive(m_obj)) {
        DestroyFrame();
        return true;
    }
    TakeFocus();
    if (m_obj->GetView()) {
        RArray<CAttr*> attrs;
        m_obj->Attrs().ForEach([&](const std::string&, CAttr* attr) {
            if (attr) attrs.Add(attr);
        });
        for (CAttr* attr : attrs) attr->CloseViews();
    }
    CommandLogPrint("<user name='CloseView' obj='" + Encoded(m_obj->GetTitle()) + "'></user>\n");
    return m_obj->CloseView(kCloseAsking) != IDCANCEL;
}

void CAttrView::DestroyFrame() {
    delete this;
}

bool CAttrView::ScrollPosition(int& x, int& y) const {
    x = y = 0;
    return false;
}

void CAttrView::RecordModal() {
    COrvixCore* core = OrvixCore();
    if (!core || !IsModalObject(m_obj) || core->modalObj) return;
    core->modalObj = m_obj;
    DeleteModalBackup();
    g_modalBackup = m_obj->Clone(nullptr);
}

void CAttrView::RunApplyParam(bool okay) {
    const std::string type = m_obj->GetName();
    if (okay && type == "OP_PROCESS_KILL_CROP") return;
    CAttr* param = nullptr;
    if (type == "ROTATION_BUILDER")
        param = GetParamEx("ROT_BUILD_APPLY", m_obj, GA_CREATE | GA_BOUND);
    else if (type == "BARRIER_MAN_SET_BUILD_OBJ")
        param = GetParamEx("BARRIER_MAN_SET_APPLY", m_obj, GA_CREATE | GA_BOUND);
    else
        param = m_obj->GetAttr((type + "_APPLY_PARAM").c_str(), GA_CREATE | GA_BOUND | GA_QUIET);
    if (param) param->RunInterlockFn();
}

void CAttrView::ConfirmModal() {
    m_obj->ConfirmModal();
    if (CAttr* holder = m_obj->GetOwnerAttr(); holder && holder->IsAlive()) {
        holder->AddParamsDepFnsToList(0, 0);
        holder->Changed(0);
    }
}

void CAttrView::LogModal(const char* name, bool closed) const {
    CommandLogPrint(std::string("<user name='") + name + "' obj='" + Encoded(m_obj->GetTitle()) + "'>" +
                    (closed ? "</user>\n" : ""));
}

void CAttrView::OnModalApply() {
    COrvixCore* core = OrvixCore();
    if (!core || !CSubObj::IsLive(m_obj)) return;
    RunApplyParam(false);
    LogModal("ModalApply", false);
    ConfirmModal();
    core->Engine().Run();
    CommandLogPrint("</user>\n");
    DeleteModalBackup();
    g_modalBackup = m_obj->Clone(nullptr);
}

void CAttrView::OnModalOkay() {
    if (!CSubObj::IsLive(m_obj)) return;
    RunApplyParam(true);
    LogModal("ModalOkay", false);
    ConfirmModal();
    CommandLogPrint("</user>\n");
    CloseView();
}

void CAttrView::OnModalCancel() {
    COrvixCore* core = OrvixCore();
    if (!core || !CSubObj::IsLive(m_obj)) return;
    LogModal("ModalCancel", true);
    if (CSubObj* backup = g_modalBackup) {
        CEngineUpdateLock lock(&core->Engine());
        core->Commands().RemoveCommandsOf(m_obj);
        RArray<CAttr*> attrs;
        m_obj->Attrs().ForEach([&](const std::string&, CAttr* attr) {
            if (attr && attr->GetOwner() == m_obj) attrs.Add(attr);
        });
        for (CAttr* attr : attrs) {
            CAttr* saved = backup->GetAttr(attr->GetName().c_str(), GA_FIND_ONLY);
            if (!saved) continue;
            attr->CopyFrom(saved, true);
            attr->AddParamsDepFnsToList(0, 0);
        }
        if (m_obj->IsFile()) m_obj->SetModified(backup->GetModified());
        m_obj->RunObjFn();
    }
    CloseView();
}

bool CAttrView::OnCommand(unsigned id) {
    switch (id) {
        case CMD_MODAL_APPLY:
            OnModalApply();
            return true;
        case CMD_MODAL_CLOSE:
            OnModalOkay();
            return true;
        case CMD_MODAL_CANCEL:
            OnModalCancel();
            return true;
        default:
            return false;
    }
}
