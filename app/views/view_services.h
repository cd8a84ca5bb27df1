// The program's services around the attribute views: showing an object (an existing view
// brought to the front, else a new one opened through the window factory), the view steps of
// the refreshes, the notifications that close, retitle, repaint and show views, and the answers
// to the core's requests about visuals and views, given for live ones only.
#pragma once

class CAttrView;
class COrvixCore;
class CSubObj;
struct NotifyVisual;

/// Makes the window of a new view of the object (its frame included); null when it fails.
using ViewFactory = CAttrView* (*)(CSubObj* object, bool modal);
/// Installs the factory (the desktop does, once its main window exists); null removes it.
void SetViewFactory(ViewFactory factory);

/// 1 when the object's view is shown or made, 0 otherwise (no access, none could be made).
int ShowView(CSubObj* object);
/// 1 when a new view was made.
int OpenView(CSubObj* object);
/// Every view fetches its object preferences again and is marked for a rebuild.
void RefreshAllViews();

/// The notifications about views (512, 513, 514, 515, 1025, 4379) and the visual and view
/// requests (4352 to 4370): handled says whether the code is one of them; the answer.
int AnswerViewNotice(int code, void* data, bool& handled);

/// The core's wait cursor: busy-begin (1792) now, busy-end (1793) on the way out.
class BusyScope {
public:
    explicit BusyScope(COrvixCore* core);
    ~BusyScope();
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    COrvixCore* m_core;
};
