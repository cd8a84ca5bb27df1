// Showing objects in views, the view notifications and the requests about visuals and views.
#include "app/views/view_services.h"

#include <string>
#include <vector>

#include "app/views/attr_view.h"
#include "app/views/visual_base.h"
#include "framework/catalog/attr.h"
#include "framework/core/command.h"
#include "framework/core/orvix_core.h"
#include "framework/core/sub_obj.h"
#include "framework/database/accesses.h"
#include "framework/util/message.h"
#include "framework/util/notify.h"
#include "framework/util/session_log.h"
#include "framework/util/titles.h"
#include "framework/util/xml_codec.h"

namespace {

/// Access kind of object types.
constexpr int kAccessObjType = 8;

// Null until the desktop installs one; OpenView answers 0 while it is null.
ViewFactory g_factory = nullptr;

// The result goes between single quotes in the command log's user tag, so text such as an object
// title must be encoded before it is put there.
std::string Encoded(const std::string& text) {
    std::string out;
    XMLEncodeInto(text.c_str(), &out, 2);
    return out;
}

/// The views alive now (a step may close some).
std::vector<CAttrView*> ViewsNow() {
    // The list is returned by value, so closing a view while walking it does not disturb the loop.
    // The pointers in it can go stale, though: a loop whose steps close views has to ask IsLive
    // before using the next one.
    return CAttrView::Views();
}


// The visual is looked up among the live ones before it is used, so a request for a deleted visual
// gets 0. Requests for an object put it in request.answer and return 1 only when it is not null.
int AnswerVisual(int code, NotifyVisual& request) {
    CVisualBase* visual = request.visual;
    if (!CVisualBase::IsLive(visual)) return 0;
    switch (code) {
        case NOTIFY_VISUAL_LINK_ATTR:
            // Only the visual's own list is updated. LinkAttr would also call AddVisual on the
            // attribute, which is not wanted when the notice reports a link already being made.
            visual->NoteLinked(request.attr);
            return 1;
        case NOTIFY_VISUAL_UNLINK_ATTR:
            return visual->NoteUnlinked(request.attr) ? 1 : 0;
        case NOTIFY_VISUAL_HAS_WINDOW:
            return visual->HasWindow() ? 1 : 0;
        case NOTIFY_VISUAL_INVALIDATE:
            visual->DoInvalidate(request.text, request.amount);
            return 1;
        case NOTIFY_VISUAL_ADJUST_SIZE:
            visual->AdjustSize(request.amount);
            return 1;
        case NOTIFY_VISUAL_SCROLL:
            visual->Scroll(request.text, request.amount);
            return 1;
        case NOTIFY_VISUAL_IN_LARGE_TABLE:
            return visual->IsInLargeTable() ? 1 : 0;
        case NOTIFY_VISUAL_FOLDER:
            request.answer = visual->Folder();
            return request.answer ? 1 : 0;
        case NOTIFY_VISUAL_VIEW:
            request.answer = visual->GetView();
            return request.answer ? 1 : 0;
        case NOTIFY_VISUAL_SHOWS_REPLACEMENT:
            return visual->IsReplacementVisible(request.text) ? 1 : 0;
        case NOTIFY_VISUAL_DESTROY:
            // The base version deletes the visual, so request.visual must not be used after this
            // returns.
            visual->DestroyElement();
            return 1;
        default:
            return 0;
    }
}

// The first three requests fetch a pointer and share the return at the end, where null becomes 0.
// The others act on the view and return 1 at once.
int AnswerView(int code, NotifyVisual& request) {
    if (!CAttrView::IsLive(request.view)) return 0;
    CAttrView* view = static_cast<CAttrView*>(request.view);
    switch (code) {
        case NOTIFY_VIEW_FIRST_FOLDER:
            request.answer = view->GetFirstFolder();
            break;
        case NOTIFY_VIEW_CURRENT_FOLDER:
            request.answer = view->GetCurrentFolder();
            break;
        case NOTIFY_VIEW_OBJECT:
            request.answer = view->GetObj();
            break;
        case NOTIFY_VIEW_DROP_VISUAL:
            view->RemoveVisualOf(request.text ? request.text : "");
            return 1;
        case NOTIFY_VIEW_CLOSE:
            view->DestroyFrame();
            return 1;
        case NOTIFY_VIEW_REFRESH:
            view->InvalidateView();
            return 1;
        default:
            return 0;
    }
    return request.answer ? 1 : 0;
}

/// A preference that is a grid of a live visual showing the attribute.
int AnswerPrefGrid(const NotifyVisual& request) {
    // For this one request the view field carries a CVisualPref, not a view. IsGridShowing reads
    // the preference, so the sender must pass one that still exists.
    const auto* pref = static_cast<const CVisualPref*>(request.view);
    return CVisualBase::IsGridShowing(pref, request.attr) ? 1 : 0;
}

int AnswerScrollPosition(NotifyInterface& request) {
    if (!CAttrView::IsLive(request.view)) return 0;
    static_cast<CAttrView*>(request.view)->ScrollPosition(request.x, request.y);
    return 1;
}

int AnswerViewTitle(NotifyViewTitle& request) {
    // The request gets a pointer into this string, so the text must outlive the call. It holds
    // until the next title request on the same thread overwrites it.
    static thread_local std::string title;
    CAttrView* view = CAttrView::ViewOf(static_cast<CSubObj*>(request.object));
    if (!view) return 0;
    title = view->GetTitle();
    request.title = title.c_str();
    return 1;
}

/// Every view of an object of the file goes, frame and all.
void CloseViewsOfFile(CSubObj* file) {
    for (CAttrView* view : ViewsNow()) {
        // Destroying an earlier frame may have closed views further down the list.
        if (!CAttrView::IsLive(view)) continue;
        CSubObj* object = view->GetObj();
        if (CSubObj::IsLive(object) && object->GetFile() == file) view->DestroyFrame();
    }
}

void RetitleViewsOf(CSubObj* object) {
    for (CAttrView* view : ViewsNow())
        if (view->GetObj() == object) view->SetFrameTitle();
}

// The entity is compared by address and not followed, so one that no view shows simply matches
// nothing.
void InvalidateViewsOf(void* entity) {
    for (CAttrView* view : ViewsNow())
        if (view->GetObj() == entity) view->InvalidateView();
}

/// The template is going: the visuals of every view go, then every view forgets its layout.
void DropTemplateFromViews() {
    // Two passes are needed because visuals keep bare pointers to their layout preferences. All
    // views lose their visuals before the first one drops its preferences.
    for (CAttrView* view : ViewsNow()) {
        CSubObj* object = view->GetObj();
        if (CSubObj::IsLive(object)) object->UpdateVisuals(view, 5);
    }
    for (CAttrView* view : ViewsNow()) view->DropObjectPrefs();
}

}  // namespace

BusyScope::BusyScope(COrvixCore* core) : m_core(core) {
    // A null core is accepted; begin and end are then both left out, so the two notifications stay
    // paired.
    if (m_core) m_core->Notify(NOTIFY_BUSY_BEGIN);
}

BusyScope::~BusyScope() {
    if (m_core) m_core->Notify(NOTIFY_BUSY_END);
}

void SetViewFactory(ViewFactory factory) {
    g_factory = factory;
}

// Access is checked before an existing view is looked for, so an open view is not brought forward
// either when access is refused.
int ShowView(CSubObj* object) {
    if (!object) return 0;
    COrvixCore* core = OrvixCore();
    BusyScope busy(core);
    CommandLogPrint("<user name='ShowView' obj='" + Encoded(object->GetTitle()) + "'>\n");
    // The closing tag is handed over right after the opening one is written, so the early returns
    // below need no closing tag of their own.
    SessionLogScope closing(AppLogs(), "</user>\n", true);
    if (AccessLevelOf(object->GetName(), kAccessObjType) < 1) {
        const std::string type = AppTitle(object->GetName(), TITLE_GET);
        AppMessageBox("MB_NO_ACCESS_THIS_OBJ", type.c_str());
        return 0;
    }
    if (CAttrView* view = CAttrView::ViewOf(object)) {
        view->BringToFront();
        return 1;
    }
    return OpenView(object);
}

// This neither checks access nor looks for a view the object already has; ShowView does both
// before calling it.
int OpenView(CSubObj* object) {
    COrvixCore* core = OrvixCore();
    if (!object || !core || !g_factory) return 0;
    const bool modal = IsModalObject(object);
    // A second modal view is refused only while the current modal object really has a view; a
    // modalObj without one does not block.
    if (modal && core->modalObj && CAttrView::ViewOf(core->modalObj)) {
        AppMessageBox("MB_MODAL_VIEW_ALREADY");
        return 0;
    }
    CAttrView* view = g_factory(object, modal);
    if (!view) {
        AppMessageBox("ERR_FRAME_LOAD_FAILURE");
        return 0;
    }
    view->SetObj(object);
    view->Create();
    view->InitialUpdate();
    view->PaintStep();
    view->BringToFront();
    return 1;
}

void RefreshAllViews() {
    for (CAttrView* view : ViewsNow()) {
        // Dropping comes first so that the next call fetches the preferences anew instead of
        // keeping the old ones.
        view->DropObjectPrefs();
        view->GetObjectPrefs();
        view->InvalidateView();
    }
}

int AnswerViewNotice(int code, void* data, bool& handled) {
    // Set first and taken back only at the end, so a known code that comes with null data counts
    // as handled and answers 0.
    handled = true;
    switch (code) {
        case NOTIFY_FILE_CLOSE_VIEWS:
            CloseViewsOfFile(static_cast<CSubObj*>(data));
            return 1;
        case NOTIFY_OBJ_REFRESH_TITLES:
            RetitleViewsOf(static_cast<CSubObj*>(data));
            return 1;
        case NOTIFY_ENTITY_INVALIDATE:
            InvalidateViewsOf(data);
            return 1;
        case NOTIFY_OBJ_SHOW:
            return ShowView(static_cast<CSubObj*>(data));
        case NOTIFY_REFRESH_ALL:
            // This only takes the old layout away; fetching the new one is left to
            // RefreshAllViews.
            DropTemplateFromViews();
            return 1;
        case NOTIFY_VIEW_TITLE:
            return data ? AnswerViewTitle(*static_cast<NotifyViewTitle*>(data)) : 0;
        case NOTIFY_VIEW_SCROLL_POS:
            return data ? AnswerScrollPosition(*static_cast<NotifyInterface*>(data)) : 0;
        case NOTIFY_VISUAL_PREF_GRID:
            return data ? AnswerPrefGrid(*static_cast<NotifyVisual*>(data)) : 0;
        default:
            break;
    }
    // The two range tests rely on the visual codes and the view codes each being numbered in one
    // run. Codes whose data has another type or meaning are answered in the switch above, before a
    // range could claim them.
    if (code >= NOTIFY_VISUAL_LINK_ATTR && code <= NOTIFY_VISUAL_DESTROY)
        return data ? AnswerVisual(code, *static_cast<NotifyVisual*>(data)) : 0;
    if (code >= NOTIFY_VIEW_FIRST_FOLDER && code <= NOTIFY_VIEW_REFRESH)
        return data ? AnswerView(code, *static_cast<NotifyVisual*>(data)) : 0;
    handled = false;
    return 0;
}
