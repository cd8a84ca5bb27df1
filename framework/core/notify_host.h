// The notification hosts the framework brings itself: the headless host that answers when
// no interface has registered, and a scripted host for tests.
#pragma once
#include <string>
#include <vector>

#include "framework/util/notify.h"

/// The host used when no interface registers one: names, the per-user registry, nothing for
/// views, and message boxes and yes-to-all questions written to standard error (silent when
/// started by automation) and answered 0, so that a question overwrites nothing.
int HeadlessNotify(int code, void* data);

/// A host for tests: message boxes and yes-to-all questions are answered from a queue of
/// scripted answers (0 once it is empty) and recorded; every other code goes to the headless host.
class CScriptedHost {
public:
    struct Asked {
        std::string text;
        std::string caption;
        unsigned type = 0;  ///< a message box's type
        int code = NOTIFY_MESSAGE_BOX;
        bool noToAll = false;  ///< a yes-to-all question that offers No to all
    };
    static int Notify(int code, void* data);
    static void Reset();
    static void QueueAnswer(int button);
    static const std::vector<Asked>& MessageBoxes();
};
