// The notification callback: the one road from the core to whatever interface hosts it
// (the desktop program, a headless run, a test). Its type, the codes and their payloads;
// the hosts the framework brings itself are in framework/core/notify_host.h.
#pragma once

/// int callback(int code, void* data): the interface's answer to one notification.
using OrvixNotifyFn = int (*)(int code, void* data);

/// The notification codes and what their data points at.
enum NotifyCode : int {
    NOTIFY_APP_NAME = 0,             ///< NotifyText: value out, the application's name
    NOTIFY_MODULE_NAME = 1,          ///< NotifyText: value out, the program's module name
    NOTIFY_FILE_CLOSE_VIEWS = 512,   ///< a file object: close its views
    NOTIFY_OBJ_REFRESH_TITLES = 513, ///< an object: refresh its view titles
    NOTIFY_ENTITY_INVALIDATE = 514,  ///< an entity: repaint the views that show it
    NOTIFY_OBJ_SHOW = 515,           ///< an object: show it in a view; the answer is passed back
    NOTIFY_REGISTRY_GET = 768,       ///< NotifyText: name in, value out; 1 when found
    NOTIFY_REGISTRY_SET = 769,       ///< NotifyText: name and value in; 1 when stored
    NOTIFY_REGISTRY_DELETE = 770,    ///< NotifyText: name in; 1 when deleted
    NOTIFY_TEMPLATE_LOADED = 1024,   ///< template path (text)
    NOTIFY_REFRESH_ALL = 1025,       ///< no data
    NOTIFY_TEMPLATE_SAVED = 1026,    ///< template path (text)
    NOTIFY_SESSION_EVENT = 1280,     ///< event name (text); answered 1
    NOTIFY_SYSTEM_ERROR = 1281,      ///< no data: show the system's text of the last error
    NOTIFY_UNIT_SYSTEM = 1536,       ///< unit-system name (text)
    NOTIFY_BUSY_BEGIN = 1792,        ///< no data
    NOTIFY_BUSY_END = 1793,          ///< no data
    NOTIFY_STATUS_TEXT = 1794,       ///< NotifyStatusText
    NOTIFY_AUTOCALC_BAR = 1795,      ///< int*: automatic update on (1) or off (0); the main
                                     ///< window ticks "Auto update" and shows "Calc" when off
    NOTIFY_MESSAGE_BOX = 2048,       ///< NotifyMessageBox; the answer is the button pressed
    NOTIFY_XML_COMPARE = 2304,       ///< the compare key (text); 1 when the files are equal
    NOTIFY_ATTR_CHANGED = 4097,      ///< an attribute
    NOTIFY_ATTR_DESTROYED = 4098,    ///< a numeric attribute being destroyed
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
