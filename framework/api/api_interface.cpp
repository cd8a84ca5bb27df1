// The view, interface and dialog entries of the function API that the table views use. Views,
// the interface object and its drop-down editors belong to the interface: each entry asks it
// through the notification callback, so a host without windows answers nothing and every
// entry gives its result for a NULL handle.
#include <cstdint>

#include "framework/api/api_frame.h"
#include "framework/api/orvix.h"
#include "framework/catalog/attr.h"
#include "framework/catalog/attr_catalog.h"
#include "framework/catalog/catalog_flags.h"
#include "framework/catalog/listing.h"
#include "framework/core/obj_ops.h"
#include "framework/core/orvix_core.h"
#include "framework/core/sub_obj.h"
#include "framework/util/notify.h"

namespace {

/// The interface's answer to a request; 0 without a live core.
int Ask(int code, void* data) {
    COrvixCore* core = OrvixCore();
    // A closed core is not notified, so 0 may mean no core, a closing one or the interface's own
    // answer of 0.
    return core && !core->IsClosed() ? core->Notify(code, data) : 0;
}

/// The listing of an attribute followed to its remote target; null without one.
CListing* TargetListing(CAttr* attr) {
    CListing* listing = attr->GetListing();
    return listing ? listing->GetTarget() : nullptr;
}

}  // namespace

extern "C" {

void ViewRectLPtoDP(void* view, OrvixRect* rect) {
    ApiQuiet(0, [&] {
        if (!view || !rect) return 0;
        NotifyInterface request;
        request.view = view;
        if (Ask(NOTIFY_VIEW_SCROLL_POS, &request) != 1) return 0;
        // The scroll position is subtracted from both edges, which keeps the size: with x = 100,
        // left 120 and right 180 become 20 and 80. The rectangle is left as it was unless the
        // interface answers 1.
        rect->left -= request.x;
        rect->right -= request.x;
        rect->top -= request.y;
        rect->bottom -= request.y;
        return 1;
    });
}

CSubObj* ViewGetObj(void* view) {
    return ApiQuiet<CSubObj*>(nullptr, [&]() -> CSubObj* {
        if (!view) return nullptr;
        NotifyVisual request;
        request.view = view;
        Ask(NOTIFY_VIEW_OBJECT, &request);
        auto* object = static_cast<CSubObj*>(request.answer);
        // The answer comes from outside the core as a plain pointer, so it is handed on only after
        // the check that it is a live object.
        return CSubObj::IsLive(object) ? object : nullptr;
    });
}

// A view that yields no object passes null on, and the live check in ObjGetFile turns that into a
// null file.
CSubObj* ViewGetFile(void* view) { return ObjGetFile(ViewGetObj(view)); }

void* InterfaceGetPalette(void) {
    return ApiQuiet<void*>(nullptr, [] {
        NotifyInterface request;
        Ask(NOTIFY_INTERFACE_PALETTE, &request);
        return request.answer;
    });
}

void* InterfaceGetFont(void) {
    return ApiQuiet<void*>(nullptr, [] {
        NotifyInterface request;
        Ask(NOTIFY_INTERFACE_FONT, &request);
        return request.answer;
    });
}

int InterfaceGetMetrics(int which) {
    return ApiQuiet(0, [&] {
        // Any other selector is refused here, before the interface is asked.
        if (which != 0 && which != 1) return 0;
        NotifyInterface request;
        request.which = which;
        return Ask(NOTIFY_INTERFACE_METRIC, &request) == 1 ? request.value : 0;
    });
}

// The fixed colours are answered without a core or an interface; only 4 and 8 to 11 are asked for.
// Failure is -1 because 0 is a real answer, the colour of indices 0 and 7.
int InterfaceGetColor(int index) {
    switch (index) {
    case 0:
    case 7: return 0x000000;
    case 1: return 0xFFFFFF;
    case 2: return 0x404040;
    case 3:
    case 5: return 0x808080;
    case 6: return 0x0000FF;
    case 4:
    case 8:
    case 9:
    case 10:
    case 11:
        return ApiQuiet(-1, [&] {
            NotifyInterface request;
            request.which = index;
            return Ask(NOTIFY_INTERFACE_COLOR, &request) == 1 ? request.value : -1;
        });
    default: return -1;
    }
}

int InterfaceDropMetrics(CAttr* attr, int which) {
    return ApiOnAttr(attr, 0, [&](CAttr& a) {
        // This metric depends only on the kind of the target listing, so it is answered here
        // without the interface: 179 for a string listing, 178 for other kinds, 0 when there is no
        // target or its kind is KIND_NONE.
        if (which == 1) {
            CListing* target = TargetListing(&a);
            if (!target || target->kind == KIND_NONE) return 0;
            return target->kind == KIND_STR ? 179 : 178;
        }
        if (which != 0 && which != 2) return 0;
        NotifyInterface request;
        request.attr = &a;
        request.which = which;
        return Ask(NOTIFY_DROP_METRIC, &request) == 1 ? request.value : 0;
    });
}

void InterfaceDropCtrlShow(void* window, intptr_t argument) {
    ApiQuiet(0, [&] {
        if (!window) return 0;
        NotifyInterface request;
        request.window = window;
        request.argument = argument;
        return Ask(NOTIFY_DROP_CTRL_SHOW, &request);
    });
}

void* InterfaceDropCtrlGet(CAttr* attr) {
    return ApiOnAttr<void*>(attr, nullptr, [](CAttr& a) -> void* {
        CListing* target = TargetListing(&a);
        // The kind is taken from the target listing, so a remote attribute gets the editor that
        // suits what it points to. Kind 0 means no drop-down, and the interface is then not asked.
        const int kind = target ? DropKindOfAttrType(target->kind) : 0;
        if (kind == 0) return nullptr;
        NotifyInterface request;
        request.attr = &a;
        request.which = kind;
        Ask(NOTIFY_DROP_CTRL_GET, &request);
        return request.answer;
    });
}

void InterfaceDropCtrlCreate(const OrvixRect* rect, void* parent, CAttr* attr, void* target, int flags) {
    ApiOnAttr(attr, 0, [&](CAttr& a) {
        // The corners are passed on in the order left, top, right, bottom. The array lives only as
        // long as this call, so the receiver has to copy what it wants to keep.
        const int corners[4] = {rect ? rect->left : 0, rect ? rect->top : 0, rect ? rect->right : 0,
                                rect ? rect->bottom : 0};
        NotifyInterface request;
        // A missing rectangle goes on as null, not as four zeros, so the receiver can tell it from
        // an empty one at the origin.
        request.rect = rect ? corners : nullptr;
        request.window = parent;
        request.attr = &a;
        request.target = target;
        request.flags = flags;
        return Ask(NOTIFY_DROP_CTRL_CREATE, &request);
    });
}

int DialogOverwrite(const char* name, int* state) {
    return ApiQuiet(0, [&] {
        COrvixCore* core = OrvixCore();
        // The state is passed on by reference below, so a null pointer has to be refused before
        // that.
        if (!core || core->IsClosed() || !state) return 0;
        return DialogAskOverwrite(*core, name, *state);
    });
}

int DialogCDError(unsigned code) {
    return ApiQuiet(0, [&] {
        // The request carries the address of this local copy, so the code is converted to int
        // first.
        int error = static_cast<int>(code);
        return Ask(NOTIFY_COMMDLG_ERROR, &error);
    });
}

}  // extern "C"
