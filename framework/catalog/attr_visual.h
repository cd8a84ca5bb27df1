// The requests the attribute core makes of the visuals that show attributes and of their
// views. The core never calls a window: each request is a notification through the callback
// (code and NotifyVisual payload), which the interface answers for its visual objects; a host
// without views answers 0 to all of them, so its visuals have no window.
#pragma once

class CAttr;
class CVisualBase;

enum VisualRequestCode : int {
    NOTIFY_VISUAL_LINK_ATTR = 4352,      ///< add attr to the visual's attributes unless it is there
    NOTIFY_VISUAL_UNLINK_ATTR = 4353,    ///< remove the visual's last entry of attr; 1 when there was one
    NOTIFY_VISUAL_HAS_WINDOW = 4354,     ///< 1 when the visual has a window
    NOTIFY_VISUAL_INVALIDATE = 4355,     ///< text: repaint the cells showing that parameter
    NOTIFY_VISUAL_ADJUST_SIZE = 4356,    ///< lay the visual out again after its attribute's size changed
    NOTIFY_VISUAL_SCROLL = 4357,         ///< text and amount: a scroll request
    NOTIFY_VISUAL_IN_LARGE_TABLE = 4358, ///< 1 when the visual sits inside a large table
    NOTIFY_VISUAL_FOLDER = 4359,         ///< answer: the visual's folder (null when none)
    NOTIFY_VISUAL_VIEW = 4360,           ///< answer: the visual's view (null when none)
    NOTIFY_VISUAL_SHOWS_REPLACEMENT = 4361, ///< text: 1 when the visual shows that name as a replacement
    NOTIFY_VISUAL_DESTROY = 4362,        ///< amount: destroy the visual with that mode
    NOTIFY_VIEW_FIRST_FOLDER = 4363,     ///< view: answer its first folder of the object layout
    NOTIFY_VIEW_CURRENT_FOLDER = 4364,   ///< view: answer the folder it shows now
    NOTIFY_VIEW_OBJECT = 4365,           ///< view: answer the object it shows (a CSubObj)
    NOTIFY_VIEW_DROP_VISUAL = 4366,      ///< view and text: remove its map entry of that parameter name
    NOTIFY_VIEW_CLOSE = 4367,            ///< view: destroy its frame window
    NOTIFY_VIEW_REFRESH = 4368,          ///< view: refresh after visuals of its object were removed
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
