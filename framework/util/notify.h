// The notification callback: the one road from the core to whatever interface hosts it
// (the desktop program, a headless run, a test). Its type, the codes and their payloads;
// the hosts the framework brings itself are in framework/core/notify_host.h.
#pragma once

class CAttr;
class CVisualBase;

/// int callback(int code, void* data): the interface's answer to one notification.
using OrvixNotifyFn = int (*)(int code, void* data);

/// The notification codes and what their data points at.
enum NotifyCode : int {
    NOTIFY_APP_NAME = 0,              ///< NotifyText: value out, the application's name
    NOTIFY_MODULE_NAME = 1,           ///< NotifyText: value out, the program's module name
    NOTIFY_FILE_CLOSE_VIEWS = 512,    ///< a file object: close its views
    NOTIFY_OBJ_REFRESH_TITLES = 513,  ///< an object: refresh its view titles
    NOTIFY_ENTITY_INVALIDATE = 514,   ///< an entity: repaint the views that show it
    NOTIFY_OBJ_SHOW = 515,            ///< an object: show it in a view; the answer is passed back
    NOTIFY_REGISTRY_GET = 768,        ///< NotifyText: name in, value out; 1 when found
    NOTIFY_REGISTRY_SET = 769,        ///< NotifyText: name and value in; 1 when stored
    NOTIFY_REGISTRY_DELETE = 770,     ///< NotifyText: name in; 1 when deleted
    NOTIFY_TEMPLATE_LOADED = 1024,    ///< template path (text)
    NOTIFY_REFRESH_ALL = 1025,        ///< no data
    NOTIFY_TEMPLATE_SAVED = 1026,     ///< template path (text)
    NOTIFY_SESSION_EVENT = 1280,      ///< event name (text); answered 1
    NOTIFY_SYSTEM_ERROR = 1281,       ///< no data: show the system's text of the last error
    NOTIFY_UNIT_SYSTEM = 1536,        ///< unit-system name (text)
    NOTIFY_UNITS_CHANGED = 1537,      ///< no data: the units shown were changed
    NOTIFY_BUSY_BEGIN = 1792,         ///< no data
    NOTIFY_BUSY_END = 1793,           ///< no data
    NOTIFY_STATUS_TEXT = 1794,        ///< NotifyStatusText
    NOTIFY_AUTOCALC_BAR = 1795,       ///< int*: automatic update on (1) or off (0); the main
                                      ///< window ticks "Auto update" and shows "Calc" when off
    NOTIFY_MESSAGE_BOX = 2048,        ///< NotifyMessageBox; the answer is the button pressed
    NOTIFY_COLOUR_DIALOG = 2049,      ///< int*: the colour (0x00BBGGRR) in, the chosen one out;
                                      ///< 1 on OK, 0 when cancelled
    NOTIFY_FILE_DIALOG = 2052,        ///< NotifyFileDialog: an open or save dialog; 1 on OK with
                                      ///< path and filter out, 0 when cancelled (a host without
                                      ///< dialogs), -1 when the dialog failed (error out)
    NOTIFY_OPEN_DOCUMENT = 2054,      ///< NotifyOpenDocument: show a written document with the
                                      ///< desktop's default application; 1 when shown, 0 from a
                                      ///< host without a desktop
    NOTIFY_XML_COMPARE = 2304,        ///< the compare key (text); 1 when the files are equal
    NOTIFY_ATTR_CHANGED = 4097,       ///< an attribute
    NOTIFY_ATTR_DESTROYED = 4098,     ///< a numeric attribute being destroyed
};

/// The requests of the attribute core to the visuals that show attributes and to their views.
/// The core never calls a window: the interface answers each for its visual objects; a host
/// without views answers 0 to all of them, so its visuals have no window.
enum VisualRequestCode : int {
    NOTIFY_VISUAL_LINK_ATTR = 4352,          ///< add attr to the visual's attributes unless it is there
    NOTIFY_VISUAL_UNLINK_ATTR = 4353,        ///< remove the visual's last entry of attr; 1 when there was one
    NOTIFY_VISUAL_HAS_WINDOW = 4354,         ///< 1 when the visual has a window
    NOTIFY_VISUAL_INVALIDATE = 4355,         ///< text: repaint the cells showing that parameter
    NOTIFY_VISUAL_ADJUST_SIZE = 4356,        ///< lay the visual out again after its attribute's size changed
    NOTIFY_VISUAL_SCROLL = 4357,             ///< text and amount: a scroll request
    NOTIFY_VISUAL_IN_LARGE_TABLE = 4358,     ///< 1 when the visual sits inside a large table
    NOTIFY_VISUAL_FOLDER = 4359,             ///< answer: the visual's folder (null when none)
    NOTIFY_VISUAL_VIEW = 4360,               ///< answer: the visual's view (null when none)
    NOTIFY_VISUAL_SHOWS_REPLACEMENT = 4361,  ///< text: 1 when the visual shows that name as a replacement
    NOTIFY_VISUAL_DESTROY = 4362,            ///< amount: destroy the visual with that mode
    NOTIFY_VIEW_FIRST_FOLDER = 4363,         ///< view: answer its first folder of the object layout
    NOTIFY_VIEW_CURRENT_FOLDER = 4364,       ///< view: answer the folder it shows now
    NOTIFY_VIEW_OBJECT = 4365,               ///< view: answer the object it shows (a CSubObj)
    NOTIFY_VIEW_DROP_VISUAL = 4366,          ///< view and text: remove its map entry of that parameter name
    NOTIFY_VIEW_CLOSE = 4367,                ///< view: destroy its frame window
    NOTIFY_VIEW_REFRESH = 4368,              ///< view: refresh after visuals of its object were removed
    NOTIFY_VISUAL_PREF_GRID = 4369,          ///< view (a visual preference) and attr: 1 when the
                                             ///< preference is a grid that shows the attribute
    NOTIFY_VIEW_TITLE = 4379,                ///< NotifyViewTitle: the title of the object's open
                                             ///< attribute view; 1 when a view gave it
};

/// Payload of the name and registry codes. For the codes that answer a text the host sets
/// value to a text of its own, valid until its next answer on the same thread.
struct NotifyText {
    const char* name = nullptr;
    const char* value = nullptr;
};

/// Payload of NOTIFY_STATUS_TEXT: the text (or title key) and whether to repaint at once.
struct NotifyStatusText {
    const char* text = nullptr;
    int update = 1;
};

/// Payload of NOTIFY_MESSAGE_BOX: the message as the message routine built it.
struct NotifyMessageBox {
    const char* text = nullptr;
    const char* caption = nullptr;
    unsigned type = 0;  ///< Win32 message-box type (buttons, icon, default button)
};

/// Payload of NOTIFY_FILE_DIALOG. The filter list is "|"-separated pairs of a text and its
/// patterns, closed by an extra "|"; filter indexes count from 1. The host sets path to a text
/// of its own, valid until its next answer on the same thread.
struct NotifyFileDialog {
    int save = 0;                      ///< 1 a save dialog, 0 an open dialog
    const char* title = nullptr;
    const char* filter = nullptr;
    const char* defaultExt = nullptr;
    const char* folder = nullptr;      ///< the start folder (a disk path); null or empty: any
    const char* file = nullptr;        ///< the start file name; null or empty: none
    int filterIndex = 1;               ///< in: the filter selected at start; out: the one chosen
    unsigned flags = 0;                ///< the Win32 OFN_* bits
    const char* path = nullptr;        ///< out: the chosen path
    unsigned error = 0;                ///< out: the dialog's extended error code on failure
};

/// Payload of NOTIFY_OPEN_DOCUMENT.
struct NotifyOpenDocument {
    const char* path = nullptr;  ///< a native path
};

/// Payload of NOTIFY_VIEW_TITLE: the object in, the title of its view out (a text of the
/// host's own, valid until its next answer on the same thread).
struct NotifyViewTitle {
    void* object = nullptr;  ///< a CSubObj
    const char* title = nullptr;
};

/// Payload of the visual requests.
struct NotifyVisual {
    CVisualBase* visual = nullptr;
    CAttr* attr = nullptr;
    void* view = nullptr;        ///< the view of the NOTIFY_VIEW_* requests
    const char* text = nullptr;  ///< a parameter name or the scroll text
    int amount = 0;              ///< scroll amount or destroy mode
    void* answer = nullptr;      ///< the folder, view or object given back
};

// The status bar and its progress control: the core asks the interface for its status bar
// and drives the progress control in pane 1 through them.
enum NotifyStatusbarCode : int {
    NOTIFY_STATUSBAR_GET = 1796,  ///< void**: the main window's status bar out; null when none
    NOTIFY_PROGRESS = 1797,       ///< NotifyProgress; the answer is the operation's result
};

/// Operations of NOTIFY_PROGRESS on the progress control in pane 1 of the status bar.
enum NotifyProgressOp : int {
    PROGRESS_CREATE = 1,     ///< create it unless it exists, then range and step: 1, or 0 when the
                             ///< status bar is no window, disabled, or the control fails
    PROGRESS_SET_RANGE = 2,  ///< lower and upper: the control's answer, -1 without a control
    PROGRESS_SET_STEP = 3,   ///< step: the control's answer, -1 without a control
    PROGRESS_STEP_IT = 4,    ///< the previous position, 0 without an enabled control
    PROGRESS_DESTROY = 5,    ///< 1, or -1 without a control
};

/// Payload of NOTIFY_PROGRESS.
struct NotifyProgress {
    void* statusbar = nullptr;
    int op = 0;
    int lower = 0;
    int upper = 0;
    int step = 0;
};

// The interface object, its drop-down editors and the attribute views: the table views ask
// for them through these codes; a host without windows answers 0 and gives nothing back.
enum NotifyInterfaceCode : int {
    NOTIFY_COMMDLG_ERROR = 2050,     ///< int*: a common-dialog error code; the answer is the box's result
    NOTIFY_SHOW_ONCE = 2051,         ///< NotifyShowOnce: the show-once warning; the answer is the
                                     ///< button pressed, 0 when nothing was shown
    NOTIFY_YES_ALL_NO = 2053,        ///< NotifyYesAllNo: a yes-to-all question; Yes 6, No 7, Cancel
                                     ///< 2, Yes to all 262, No to all 263; 0 without a dialog, which
                                     ///< overwrites nothing
    NOTIFY_VIEW_SCROLL_POS = 4370,   ///< NotifyInterface: view in; x and y its device scroll
                                     ///< position out; 1 when the view is one of the interface's
    NOTIFY_INTERFACE_PALETTE = 4371, ///< NotifyInterface: answer the palette handle
    NOTIFY_INTERFACE_FONT = 4372,    ///< NotifyInterface: answer the font handle
    NOTIFY_INTERFACE_METRIC = 4373,  ///< NotifyInterface: which 0 cell column width, 1 line
                                     ///< height; value out; 1 when given
    NOTIFY_INTERFACE_COLOR = 4374,   ///< NotifyInterface: which 4 the system's button shadow,
                                     ///< 8 to 11 the scheme colours; value (0x00BBGGRR) out; 1 when given
    NOTIFY_DROP_METRIC = 4375,       ///< NotifyInterface: attr, which 0 editor width, 2 item
                                     ///< height; value out; 1 when given
    NOTIFY_DROP_CTRL_SHOW = 4376,    ///< NotifyInterface: window and argument: show and focus the
                                     ///< drop-down editor that fits
    NOTIFY_DROP_CTRL_GET = 4377,     ///< NotifyInterface: which the editor kind (1 list, 2 object
                                     ///< tree, 3 memo, 4 calendar); answer its window, null when not made
    NOTIFY_DROP_CTRL_CREATE = 4378,  ///< NotifyInterface: rect, window (parent), attr, target and flags
};

/// Payload of NOTIFY_SHOW_ONCE. An interface that shows the warning itself sets handled;
/// remembered goes in as the warning's flag and comes out as the dialog left it.
struct NotifyShowOnce {
    const char* captionKey = nullptr;  ///< null: the program's caption
    const char* messageKey = nullptr;
    int remembered = 0;
    int handled = 0;
};

/// Payload of NOTIFY_YES_ALL_NO: the question's text and caption, and whether it offers No to all.
struct NotifyYesAllNo {
    const char* text = nullptr;
    const char* caption = nullptr;
    int noToAll = 0;
};

/// Payload of the interface codes; each code reads and fills the members it names.
struct NotifyInterface {
    void* view = nullptr;
    CAttr* attr = nullptr;
    void* window = nullptr;
    void* target = nullptr;
    const int* rect = nullptr;  ///< left, top, right, bottom
    long long argument = 0;
    int which = 0;
    int flags = 0;
    int x = 0, y = 0;
    int value = 0;
    void* answer = nullptr;
};
